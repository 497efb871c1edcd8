# Turns the front panel's page (IN) into a C++ source (OUT) that holds it as kPanelPage.
file(READ "${IN}" page)
string(FIND "${page}" ")panel_page\"" clash)
if(NOT clash EQUAL -1)
  message(FATAL_ERROR "${IN} holds the raw string's closing sequence )panel_page\"")
endif()
file(WRITE "${OUT}.new" "// Made by sim/panel/embed_page.cmake from sim/panel/page.html: edit that file.\n"
  "#include \"sim/panel/page.h\"\n\nnamespace sim {\n\nconst char kPanelPage[] = R\"panel_page(${page})panel_page\";\n\n}  // namespace sim\n")
# Written only when it changes, so a rebuild compiles nothing new.
file(COPY_FILE "${OUT}.new" "${OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUT}.new")
