# cmake -DCOMPILER=... -DHEADER=... -DOUT=... -DFLAGS=... -DDEFINES=... -DINCLUDES=... [-DKIND=...]
#   -P pch_sum.cmake
# Writes OUT: a checksum of what the precompiled header HEADER holds, the same in every
# clone: the SHA-256 of the contents of every file the header includes, in their order (the
# compiler's own list, with the header's flags), each file by its content, not its path, and
# of KIND where the header is not a plain one ("code": its users leave its code to an object
# of its own, so what they compile differs from what a plain header's users compile).
# The compiler cache hashes it in place of the header's bytes (cmake/camera.cmake).
set(arguments)
foreach(flag ${FLAGS})
  list(APPEND arguments ${flag})
endforeach()
foreach(define ${DEFINES})
  list(APPEND arguments -D${define})
endforeach()
foreach(include ${INCLUDES})
  list(APPEND arguments -I${include})
endforeach()
execute_process(COMMAND ${COMPILER} ${arguments} -std=c++20 -M -MT pch -x c++-header ${HEADER}
  OUTPUT_VARIABLE dependencies RESULT_VARIABLE result ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "could not list the files of ${HEADER}: ${errors}")
endif()
string(REPLACE "\\\n" " " dependencies "${dependencies}")
string(REGEX REPLACE "^pch:" "" dependencies "${dependencies}")
separate_arguments(files UNIX_COMMAND "${dependencies}")
set(sums)
foreach(file ${files})
  file(SHA256 ${file} sum)
  string(APPEND sums "${sum}\n")
endforeach()
if(KIND)
  string(APPEND sums "kind ${KIND}\n")
endif()
string(SHA256 total "${sums}")
file(WRITE ${OUT} "${total}\n")
