# Build conventions shared by every module folder.

set(CAMERA_WARNINGS -Wall -Wextra)
if(CAMERA_WERROR)
  list(APPEND CAMERA_WARNINGS -Werror)
endif()

if(CAMERA_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# camera_library(NAME SOURCES a.cpp b.cpp DEPS other_lib ...)
# One static library per module folder; headers are included from the repository root
# ("platform/sys/sys.h").
function(camera_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${CAMERA_WARNINGS})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  if(CAMERA_UNITY)
    # GCC takes a source included into the unity file for a header and would warn of a
    # struct there holding a type of the file's anonymous namespace; the unity file is one
    # translation unit, so that is no fault here (the normal build still checks it).
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(${name} PRIVATE -Wno-subobject-linkage)
    endif()
  endif()
endfunction()

# camera_test(PROGRAM SOURCES t.cpp ... DEPS lib ... [TIMEOUT seconds])
# Adds test sources to the GoogleTest program PROGRAM, made on its first mention; later
# calls from other module folders add their sources and DEPS to the same program, so the
# modules of one group share one link (see the README's "Adding a module"). Each case is
# found at test time and runs as a CTest test of its own, in a process of its own. The
# per-case time-out is the largest any call gives (default 120 s).
function(camera_test name)
  if(NOT CAMERA_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;DEPS" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  if(NOT TARGET camera_test_main)
    add_library(camera_test_main STATIC ${PROJECT_SOURCE_DIR}/cmake/test_main.cpp)
    target_include_directories(camera_test_main PUBLIC ${PROJECT_SOURCE_DIR})
    target_compile_options(camera_test_main PRIVATE ${CAMERA_WARNINGS})
    target_link_libraries(camera_test_main PUBLIC GTest::gtest)
  endif()
  list(TRANSFORM ARG_SOURCES PREPEND "${CMAKE_CURRENT_SOURCE_DIR}/")
  if(NOT TARGET ${name})
    add_executable(${name} ${ARG_SOURCES})
    # All test programs in one place: build/<kind>/tests/<program>.
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
    target_compile_options(${name} PRIVATE ${CAMERA_WARNINGS})
    target_link_libraries(${name} PRIVATE camera_test_main GTest::gtest)
    set_property(TARGET ${name} PROPERTY CAMERA_TEST_TIMEOUT ${ARG_TIMEOUT})
    set_property(TARGET ${name} PROPERTY CAMERA_TEST_DIR ${CMAKE_CURRENT_BINARY_DIR})
    # The cases are registered once every module has added its part.
    # (The deferred call's arguments would be read only when it runs: EVAL puts the name in now.)
    cmake_language(EVAL CODE
      "cmake_language(DEFER DIRECTORY [[${PROJECT_SOURCE_DIR}]] CALL _camera_discover_tests [[${name}]])")
  else()
    target_sources(${name} PRIVATE ${ARG_SOURCES})
    get_property(timeout TARGET ${name} PROPERTY CAMERA_TEST_TIMEOUT)
    if(ARG_TIMEOUT GREATER timeout)
      set_property(TARGET ${name} PROPERTY CAMERA_TEST_TIMEOUT ${ARG_TIMEOUT})
    endif()
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
endfunction()

# camera_test_built_path(VAR TARGET_FILE_RELATIVE_TO_BUILD)
# The path of a file the build makes ("main/camera_main") as seen from the test programs'
# folder, for a definition that camera_test_built() resolves at run time.
function(camera_test_built_path var path)
  file(RELATIVE_PATH relative ${CMAKE_BINARY_DIR}/tests ${CMAKE_BINARY_DIR}/${path})
  set(${var} ${relative} PARENT_SCOPE)
endfunction()

# Parameterised cases keep the names their INSTANTIATE line gives them (NO_PRETTY_VALUES):
# the printed parameter, which may hold addresses, stays out of the CTest name.
function(_camera_discover_tests name)
  get_property(timeout TARGET ${name} PROPERTY CAMERA_TEST_TIMEOUT)
  get_property(dir TARGET ${name} PROPERTY CAMERA_TEST_DIR)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES
    WORKING_DIRECTORY ${dir} PROPERTIES TIMEOUT ${timeout})
endfunction()

# Adds every immediate subfolder that has a CMakeLists.txt.
macro(camera_subdirs)
  file(GLOB _children RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT _children)
  foreach(_child ${_children})
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${_child} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${_child}/CMakeLists.txt)
      add_subdirectory(${_child})
    endif()
  endforeach()
endmacro()
