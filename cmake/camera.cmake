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
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON)
  endif()
endfunction()

# camera_test(NAME SOURCES t.cpp DEPS lib ...)
# A GoogleTest executable whose cases are found at test time.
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
    target_compile_options(camera_test_main PRIVATE ${CAMERA_WARNINGS})
    target_link_libraries(camera_test_main PUBLIC GTest::gtest)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${CAMERA_WARNINGS})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} camera_test_main GTest::gtest)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT ${ARG_TIMEOUT})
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
