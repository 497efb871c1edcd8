# Build conventions shared by every module folder.

set(CAMERA_WARNINGS -Wall -Wextra)
if(CAMERA_WERROR)
  list(APPEND CAMERA_WARNINGS -Werror)
endif()

# The static libraries are thin archives: an index and the paths of their objects, which stay
# in the build folder, instead of a copy of every object, and the index comes with the archive's
# making (GNU ar writes it at each "q" anyway, so the toolchain's ranlib after it read the whole
# archive again for nothing). The linkers read the objects where they are. The old archive goes
# first (a "q" would add to it) by rm, where CMake's own rule starts a cmake process for that.
foreach(_lang C CXX)
  set(CMAKE_${_lang}_CREATE_STATIC_LIBRARY "rm -f <TARGET>" "<CMAKE_AR> qcTs <TARGET> <LINK_FLAGS> <OBJECTS>")
endforeach()

# A 32-bit build (the camera's own ARM processor) takes 64-bit file offsets and times, as the
# 64-bit one has them: card and flash images reach past 2 GiB, device files take 32-bit
# physical addresses as offsets, and the clock's dates (to 2099) and the card's time stamps
# pass 2038. The C library gives both (glibc 2.34 on); no library the product links takes a
# time_t or an off_t, and GoogleTest is built with the same (scripts/test-arm.sh).
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  add_compile_definitions(_FILE_OFFSET_BITS=64 _TIME_BITS=64)
endif()
# GCC for ARM notes each function that passes a structure whose calling convention changed in
# GCC 7.1: nothing here links against code that old.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_SYSTEM_PROCESSOR MATCHES "^arm")
  add_compile_options(-Wno-psabi)
endif()

# A fuzzing build instruments every library too, so that a fault inside the code under test
# is caught where it happens, not only where the target's own code touches memory.
if(CAMERA_SANITIZE OR CAMERA_FUZZ)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# gold (binutils') links the sanitized test programs in under half the processor time of
# the default linker (app_mode_tests: 1.6 s against 4.1 s); LLVM's lld in every build where
# it is installed (gold cannot export the local symbols of Clang's AddressSanitizer from the
# loadable modules; GCC's release build links in a fifteenth less processor time with it).
include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=lld CAMERA_HAVE_LLD)
if(CAMERA_HAVE_LLD)
  add_link_options(-fuse-ld=lld)
  # lld writes its output through a mapping of the file by default: on a full disk the
  # write to the mapping fails and lld dies of a bus error, its message a stack dump. Written
  # from memory instead (as much memory as the program's size), it ends with "LLVM ERROR: IO
  # failure on output stream: No space left on device" (lld 14; still followed by its stack
  # dump, as every fatal error of this version).
  set(CMAKE_REQUIRED_FLAGS -fuse-ld=lld)
  check_linker_flag(CXX -Wl,--no-mmap-output-file CAMERA_HAVE_LLD_NO_MMAP)
  unset(CMAKE_REQUIRED_FLAGS)
  if(CAMERA_HAVE_LLD_NO_MMAP)
    add_link_options(-Wl,--no-mmap-output-file)
  endif()
elseif(CAMERA_SANITIZE)
  check_linker_flag(CXX -fuse-ld=gold CAMERA_HAVE_GOLD)
  if(CAMERA_HAVE_GOLD)
    add_link_options(-fuse-ld=gold)
  endif()
endif()
# The test build's programs start once a case: linked as position-dependent executables,
# they start without the loader's relocation pass over their data (679,000 relocations and
# 4,000 written pages for app_mode_tests), which took a sixth of a short case's time. The
# release build keeps the toolchain's default (position-independent) executables.
if(CAMERA_SANITIZE)
  add_link_options($<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:-no-pie>)
endif()

# Programs linked without shared objects (camera_static_program): a host tool whose commands
# are short processes spends much of each in the loader (mapping, relocating and binding
# nine objects, the C++ library's symbol look-ups first). Such a program takes the static twin
# of each library it links (a target's choice reads the program's CAMERA_STATIC_PROGRAM
# property: camera_if_static) and the host libraries from their archives (camera_png,
# camera_jpeg, camera_zlib instead of the packages' targets). Not under the sanitizers, which
# need the shared C library, nor without the archives (each program then links as before).
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)
find_package(ZLIB REQUIRED)
find_library(CAMERA_PNG_ARCHIVE NAMES libpng16.a libpng.a)
find_library(CAMERA_JPEG_ARCHIVE NAMES libjpeg.a)
find_library(CAMERA_ZLIB_ARCHIVE NAMES libz.a)
set(CAMERA_STATIC_PROGRAMS OFF)
if(NOT CAMERA_SANITIZE AND NOT CAMERA_FUZZ AND CAMERA_PNG_ARCHIVE AND CAMERA_JPEG_ARCHIVE AND CAMERA_ZLIB_ARCHIVE)
  set(CAMERA_STATIC_PROGRAMS ON)
endif()
# camera_if_static(VAR STATIC_ITEM SHARED_ITEM): VAR names STATIC_ITEM in a program linked
# without shared objects, else SHARED_ITEM (for a target's link libraries).
function(camera_if_static var static_item shared_item)
  set(${var} "$<IF:$<BOOL:$<TARGET_PROPERTY:CAMERA_STATIC_PROGRAM>>,${static_item},${shared_item}>" PARENT_SCOPE)
endfunction()
add_library(camera_zlib INTERFACE)
add_library(camera_png INTERFACE)
add_library(camera_jpeg INTERFACE)
if(CAMERA_STATIC_PROGRAMS)
  camera_if_static(_zlib ${CAMERA_ZLIB_ARCHIVE} ZLIB::ZLIB)
  camera_if_static(_png ${CAMERA_PNG_ARCHIVE} PNG::PNG)
  camera_if_static(_jpeg ${CAMERA_JPEG_ARCHIVE} JPEG::JPEG)
  target_link_libraries(camera_zlib INTERFACE ${_zlib})
  target_link_libraries(camera_png INTERFACE ${_png} camera_zlib)
  target_link_libraries(camera_jpeg INTERFACE ${_jpeg})
else()
  target_link_libraries(camera_zlib INTERFACE ZLIB::ZLIB)
  target_link_libraries(camera_png INTERFACE PNG::PNG)
  target_link_libraries(camera_jpeg INTERFACE JPEG::JPEG)
endif()
# camera_static_program(TARGET): TARGET (an executable) linked without shared objects where
# the build allows it, else position-dependent.
function(camera_static_program target)
  if(CAMERA_STATIC_PROGRAMS)
    set_target_properties(${target} PROPERTIES CAMERA_STATIC_PROGRAM ON)
    target_link_options(${target} PRIVATE -static)
  else()
    target_link_options(${target} PRIVATE -no-pie)
  endif()
endfunction()

# Unity builds (-DCAMERA_UNITY=ON): each library compiles its sources in batches of
# CAMERA_UNITY_BATCH, one translation unit a batch, so the headers they share are read once.
# The batch files include the sources by their path from the checkout, so their text, and the
# compiler cache's entries for them, are the same in every clone.
set(CAMERA_UNITY_BATCH 8 CACHE STRING "Sources per translation unit of a unity build")
# A test program's sources (each camera_test call's) in larger batches: a test source spends
# a good part of its time on GoogleTest's and the tested code's inline functions, which a
# batch compiles once (docs/ci.md).
set(CAMERA_TEST_UNITY_BATCH 32 CACHE STRING "Test sources per translation unit of a unity build")
# Libraries whose sources still share file-private names: they compile file by file in a
# unity build until those names are their files' own.
set(CAMERA_UNITY_EXCLUDED)
# Sources that compile alone in a unity build, by their path from the checkout: a test that
# plays a loadable module declares the module's parameters and entry points, once a unit.
set(CAMERA_UNITY_ALONE platform/klib/tests/device_test.cpp)

# Options for the product's own code alone (camera_library, camera_unity_add_sources), after
# the build's flags: the test build compiles the libraries with -O1, where the code runs in
# less than half the time it takes at -O0, and the test sources, most of its compile time,
# at -O0.
set(CAMERA_LIBRARY_OPTIONS "" CACHE STRING "Compile options for the product's libraries and modules only")
# How many times longer every test's time limits are (CTest's and the cases' real-time ones):
# scripts/test-arm.sh sets it for the cases it runs under the emulator.
set(CAMERA_TEST_TIME_SCALE 1 CACHE STRING "Factor of every test time limit (an emulated build's)")
# Libraries that no case runs hot take the build's own flags instead (the test build's -O0,
# the release build's -O2): under the sanitizers a batch takes about twice as long to compile
# at -O1 as at -O0, and the cases spend next to nothing in these (a profile of the whole
# suite: the application, the movie road, the index and backup stores, the connections
# together well under 1 % of its processor time, docs/ci.md). The boot's hot path
# (the scene engine, the simulated machine, the kernel layer, the drivers and modules, the
# file system) and the movie road's utilities stay at -O1. CAMERA_LIBRARY_PLAIN holds
# regular expressions for library names, CAMERA_LIBRARY_HOT the names they match that keep
# the options; a library whose cases come to run it hot goes into CAMERA_LIBRARY_HOT.
# The drivers of the HDMI link, the SD host, the card slot, the mailbox hub and the USB disk
# (with their loadable twins), the codec's glue, the file server's pieces, the USB, HDMI,
# printer, index, SD, memory-stick, updater, GPS and service-tool models, the service library
# and the card tool's library are cold too: at -O0 they compile in about half the time, and
# the whole suite's processor time does not grow beside the noise (docs/ci.md). The flash
# driver, the card slot model, the file system's mount and manager, the scenario runner and
# the panel (on real time) stay at -O1, and so does the MP4 library: its sample tables go
# through its byte-order words for every recovery record a recording writes. So does the
# media filter framework (mpr_filter): a recording's multiplexer has the writer lend it its
# vacant record slots, one list entry each, at every check for a unit. The scene
# compiler (tools_scenegen) and the updater library (libs_fwrenew) stay at -O1 too: at -O0
# their three compile steps take a third of the processor time (4.4 s against 13.4 s), but
# the screen and engine cases, which compile their scenes with it, and the updater host's
# cases then take 5.6 s more (36.7 s against 31.1 s for their 24 entries, fwhost_tests 4.3 s
# against 2.9 s), and every build folder compiles its scenarios with it.
set(CAMERA_LIBRARY_PLAIN ^app_ ^avchd_ ^avindex_ ^connect_ ^flashbackup_ ^ifo_ ^mp4 ^mpr_ ^mprsrv_ ^recsrv_
  ^drivers_avlink$ ^avlink_drv$ ^drivers_sdhost$ ^sdhost_drv$ ^drivers_cardslot$ ^cardslot_drv$
  ^drivers_corehub$ ^corehub_drv$ ^drivers_usbg$ ^drivers_usbdisk_gadget$ ^usbdisk_gadget$
  ^sim_avcodec$ ^fs_file_ctrl$ ^fs_dfm$ ^fs_eyefi$ ^fs_efsrv$ ^platform_usb$ ^platform_usbcmd$ ^platform_updsup$
  ^platform_gps$ ^platform_varsel$ ^sim_usb$ ^sim_hdmi$ ^sim_printer$ ^sim_mprindex$ ^sim_sdcard$ ^sim_vxcard$
  ^sim_updater ^sim_gps$ ^sim_varselhost$ ^libs_hostlink$ ^tools_cardhost$)
set(CAMERA_LIBRARY_HOT mpr_utils mp4lib mpr_filter)

# _camera_unity_sources(NAME OUT_VAR SOURCES...): the batch files that stand for the C++
# sources in the checkout, and the other sources as they are. A batch holds one folder's
# sources: a library that gathers the sources of several folders (a subsystem whose modules
# call each other) compiles each folder's as they compile alone, and two folders' file-private
# names never meet in one translation unit (a test program's batches, with
# CAMERA_UNITY_ACROSS_FOLDERS set, may cross folders; CAMERA_UNITY_DIR, when set, is where the
# batch files go).
function(_camera_unity_sources name out)
  set(result)
  set(batch)
  set(batch_folder "")
  set(index 0)
  # The batch so far as one translation unit (a lone source as itself).
  macro(_camera_unity_flush)
    list(LENGTH batch size)
    if(size EQUAL 1)
      list(APPEND result ${PROJECT_SOURCE_DIR}/${batch})
    elseif(size GREATER 1)
      set(text "/* ${name}: sources compiled as one translation unit (CAMERA_UNITY) */\n")
      foreach(file ${batch})
        string(APPEND text "#include \"${file}\"\n")
      endforeach()
      set(unity_dir ${CMAKE_CURRENT_BINARY_DIR})
      if(CAMERA_UNITY_DIR)
        set(unity_dir ${CAMERA_UNITY_DIR})
      endif()
      set(unity_file ${unity_dir}/${name}_unity_${index}.cpp)
      # Written only when it changes, so a new configure step recompiles nothing.
      file(CONFIGURE OUTPUT ${unity_file} CONTENT "${text}" @ONLY)
      list(APPEND result ${unity_file})
      math(EXPR index "${index} + 1")
    endif()
    set(batch)
  endmacro()
  foreach(source ${ARGN})
    get_filename_component(path ${source} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${path})
    string(FIND "${path}" "${PROJECT_BINARY_DIR}/" in_build)
    if(source MATCHES "\\.cpp$" AND NOT relative MATCHES "^\\.\\." AND NOT in_build EQUAL 0
       AND NOT relative IN_LIST CAMERA_UNITY_ALONE)
      get_filename_component(folder ${relative} DIRECTORY)
      if(batch AND NOT folder STREQUAL batch_folder AND NOT CAMERA_UNITY_ACROSS_FOLDERS)
        _camera_unity_flush()
      endif()
      set(batch_folder ${folder})
      list(APPEND batch ${relative})
      list(LENGTH batch size)
      if(size EQUAL CAMERA_UNITY_BATCH)
        _camera_unity_flush()
      endif()
    else()
      list(APPEND result ${source})
    endif()
  endforeach()
  _camera_unity_flush()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# _camera_library_options(NAME OPTIONS_VAR PCH_VAR): the options of NAME's own code
# (CAMERA_LIBRARY_OPTIONS, none for a library of CAMERA_LIBRARY_PLAIN) and the target that
# makes the libraries' precompiled header for those options.
function(_camera_library_options name options_var pch_var)
  set(${options_var} ${CAMERA_LIBRARY_OPTIONS} PARENT_SCOPE)
  set(${pch_var} camera_library_pch PARENT_SCOPE)
  if(NOT CAMERA_LIBRARY_OPTIONS OR name IN_LIST CAMERA_LIBRARY_HOT)
    return()
  endif()
  foreach(pattern ${CAMERA_LIBRARY_PLAIN})
    if(name MATCHES "${pattern}")
      set(${options_var} "" PARENT_SCOPE)
      set(${pch_var} camera_library_plain_pch PARENT_SCOPE)
      return()
    endif()
  endforeach()
endfunction()

# _camera_library_use_pch(TARGET PCH OPTIONS): TARGET's C++ sources take the libraries'
# precompiled header made with OPTIONS (CAMERA_LIBRARY_OPTIONS or none) by the target PCH,
# which is made at its first use. The header is made with its users' options (Clang refuses
# one made at another optimisation level, or for position-independent code when its user
# is not, and the other way round): a loadable module or shared library (position-independent,
# with its visibility) takes a header of its own kind, PCH_pic or PCH_pic_hidden.
function(_camera_library_use_pch target pch options)
  if(NOT CAMERA_PCH OR NOT CMAKE_CXX_COMPILER_ID MATCHES "^(Clang|GNU)$" OR CAMERA_FUZZ)
    return()
  endif()
  get_target_property(type ${target} TYPE)
  get_target_property(pic ${target} POSITION_INDEPENDENT_CODE)
  get_target_property(visibility ${target} CXX_VISIBILITY_PRESET)
  set(kind "")
  if(type MATCHES "^(SHARED|MODULE)_LIBRARY$" OR pic)
    set(kind _pic)
    if(visibility)
      string(APPEND kind _${visibility})
    endif()
  endif()
  set(donor ${pch}${kind})
  if(NOT TARGET ${donor})
    add_library(${donor} STATIC ${PROJECT_SOURCE_DIR}/cmake/pch_only.cpp)
    target_compile_options(${donor} PRIVATE ${CAMERA_WARNINGS} ${options})
    if(kind)
      set_target_properties(${donor} PROPERTIES POSITION_INDEPENDENT_CODE ON)
      if(visibility)
        set_target_properties(${donor} PROPERTIES CXX_VISIBILITY_PRESET ${visibility})
      endif()
    endif()
    _camera_pch(${donor} ${CAMERA_LIBRARY_PCH_HEADERS})
  endif()
  _camera_use_pch(${target} ${donor})
endfunction()

# camera_library(NAME SOURCES a.cpp b.cpp DEPS other_lib ...)
# One static library per module folder; headers are included from the repository root
# ("platform/sys/sys.h").
function(camera_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  set(sources ${ARG_SOURCES})
  set(unity OFF)
  if(CAMERA_UNITY AND NOT name IN_LIST CAMERA_UNITY_EXCLUDED)
    set(unity ON)
    _camera_unity_sources(${name} sources ${ARG_SOURCES})
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  _camera_library_options(${name} options pch)
  target_compile_options(${name} PRIVATE ${CAMERA_WARNINGS} ${options})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  _camera_library_use_pch(${name} ${pch} "${options}")
  if(unity AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # GCC takes a source included into a batch file for a header and would warn of a struct
    # there holding a type of the file's anonymous namespace; a batch is one translation unit,
    # so that is no fault here (the normal build still checks it).
    target_compile_options(${name} PRIVATE -Wno-subobject-linkage)
  endif()
endfunction()

# camera_unity_add_sources(TARGET SOURCES...): adds sources to a target made with add_library
# or add_executable (a loadable module, a shared library), in unity batches in a unity build
# as camera_library's are, so that a module compiling the same sources as its library twin
# pays for them as the library does. Each call batches its own sources.
# camera_headers(NAME HEADERS a.h b.h DEPS other ...)
# Headers of a module that others use without its code: a layout two sides read (a driver's
# registers or ioctl records and the device model, the messages both ends of a link build),
# the ids and codes of a service's requests. NAME is an interface target: who names it in
# its DEPS gets the include path and what the headers need themselves, never the module's
# library, so a lower floor (or the simulated machine) uses the vocabulary of a higher one
# without a link to it. The headers hold declarations and constants alone; DEPS names only
# other header targets (scripts/check_layers.py reads HEADERS to know whose headers they are).
function(camera_headers name)
  cmake_parse_arguments(ARG "" "" "HEADERS;DEPS" ${ARGN})
  add_library(${name} INTERFACE)
  target_sources(${name} INTERFACE FILE_SET HEADERS BASE_DIRS ${PROJECT_SOURCE_DIR} FILES ${ARG_HEADERS})
  target_link_libraries(${name} INTERFACE ${ARG_DEPS})
endfunction()

function(camera_unity_add_sources target)
  _camera_library_options(${target} options pch)
  target_compile_options(${target} PRIVATE ${options})
  # Its precompiled header comes at the end of the configure step (camera_pch_programs), when
  # the target's own properties (its visibility) are set.
  set_property(TARGET ${target} PROPERTY CAMERA_PCH_BASE ${pch})
  set_property(TARGET ${target} PROPERTY CAMERA_PCH_OPTIONS "${options}")
  camera_program_sources(${target} ${ARGN})
endfunction()

# camera_program_sources(TARGET SOURCES...): adds sources to a program of its own (a host
# tool with the build's own flags, no library options) in unity batches in a unity build, so
# that a tool of several sources reads its headers and compiles their inline functions once.
# Each call batches its own sources.
function(camera_program_sources target)
  set(sources ${ARGN})
  if(CAMERA_UNITY AND NOT target IN_LIST CAMERA_UNITY_EXCLUDED)
    get_property(calls TARGET ${target} PROPERTY CAMERA_UNITY_CALLS)
    if(NOT calls)
      set(calls 0)
      if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
      endif()
    endif()
    math(EXPR next "${calls} + 1")
    set_property(TARGET ${target} PROPERTY CAMERA_UNITY_CALLS ${next})
    _camera_unity_sources(${target}_${calls} sources ${ARGN})
  endif()
  target_sources(${target} PRIVATE ${sources})
endfunction()

# _camera_build_targets(VAR): every target of every folder of the build, folder by folder.
function(_camera_build_targets var)
  set(all)
  set(folders ${PROJECT_SOURCE_DIR})
  while(folders)
    list(POP_FRONT folders folder)
    get_property(children DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
    list(APPEND folders ${children})
    get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
    list(APPEND all ${targets})
  endwhile()
  set(${var} ${all} PARENT_SCOPE)
endfunction()

# camera_pch_programs(): every target of the build that compiles C++ sources with the
# build's own flags (or a library's, CAMERA_LIBRARY_OPTIONS) and has no precompiled header of
# its own yet takes the libraries' one: the host tools, camera_main, the benchmarks, the
# loadable modules and the shared libraries (their sources spent a quarter to a half of their
# compile time on the standard headers, docs/ci.md). Called once, after the last folder.
function(camera_pch_programs)
  if(NOT CAMERA_PCH OR NOT CMAKE_CXX_COMPILER_ID MATCHES "^(Clang|GNU)$" OR CAMERA_FUZZ)
    return()
  endif()
  get_directory_property(build_options DIRECTORY ${PROJECT_SOURCE_DIR} COMPILE_OPTIONS)
  set(plain_pch camera_library_pch)
  if(CAMERA_LIBRARY_OPTIONS)
    set(plain_pch camera_library_plain_pch)
  endif()
  _camera_build_targets(targets)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
      continue()
    endif()
    get_target_property(own ${target} PRECOMPILE_HEADERS)
    get_target_property(reused ${target} PRECOMPILE_HEADERS_REUSE_FROM)
    get_target_property(sources ${target} SOURCES)
    list(FILTER sources INCLUDE REGEX "\\.cpp$")
    if(own OR reused OR NOT sources)
      continue()
    endif()
    get_target_property(base ${target} CAMERA_PCH_BASE)
    get_target_property(options ${target} CAMERA_PCH_OPTIONS)
    if(NOT base)
      # A target of its own: only with the build's flags and the warnings.
      get_target_property(options ${target} COMPILE_OPTIONS)
      if(NOT options)
        set(options)
      endif()
      list(REMOVE_ITEM options ${build_options} ${CAMERA_WARNINGS})
      list(FILTER options EXCLUDE REGEX "^-Wno-")
      if(options)
        continue()
      endif()
      set(base ${plain_pch})
    endif()
    if(NOT options)
      set(options "")
    endif()
    _camera_library_use_pch(${target} ${base} "${options}")
  endforeach()
endfunction()

# Precompiled headers: the standard headers (and GoogleTest) that most sources include, parsed
# once a build instead of once a translation unit, which took a quarter to a half of each
# compile (docs/ci.md). One header for the product's libraries (camera_library's, with
# their options; made by camera_library_pch) and one for the test programs (camera_test_main's).
# Only headers of the system: one of the checkout's would change the header, and so miss the
# compiler cache for every source that uses it, at each edit of that header. A source still
# includes what it uses (the header only comes first). The libraries' header is made by Clang
# and by GCC (the release build: a tenth less processor time for its compile steps, docs/ci.md)
# and is left out of a fuzzing build, whose libraries carry options of their own.
# CAMERA_PCH=OFF builds without either (to check a source's own includes).
option(CAMERA_PCH "Precompiled standard headers for the libraries and test programs" ON)
# The libraries' header also holds the thread and stream headers (<atomic>, <condition_variable>,
# <thread>, <chrono>, <ostream>, <sstream>) and <memory>, <set>, <list>: platform/sys/sys.h brings
# <atomic> and <condition_variable> into three of four library batches, where they and the
# stream headers were a fifth to a quarter of a batch's compile (docs/ci.md). In C++20 <atomic>
# and <memory> bring <unistd.h>, whose macros (R_OK, SEEK_SET, ...) so stand in every library
# source, as they did in each that includes sys.h; CAMERA_PCH=OFF still checks a source's own
# includes.
set(CAMERA_LIBRARY_PCH_HEADERS <algorithm> <array> <atomic> <cerrno> <chrono> <condition_variable>
  <cstdarg> <cstddef> <cstdint> <cstdio> <cstdlib> <cstring> <ctime> <deque> <functional> <list> <map>
  <memory> <mutex> <new> <ostream> <set> <sstream> <string> <thread> <utility> <vector>)
set(CAMERA_TEST_PCH_HEADERS <gtest/gtest.h> <algorithm> <array> <atomic> <chrono> <cstdint> <cstdio>
  <cstdlib> <cstring> <filesystem> <fstream> <functional> <map> <memory> <mutex> <set> <sstream>
  <string> <thread> <vector>)

# A precompiled header holds the absolute paths of this build folder, so its bytes differ
# from clone to clone, and the compiler cache, which hashes it for every source that uses it,
# would compile every such source again in a fresh clone. With the cache's external checksum
# (CCACHE_PCH_EXTSUM, set beside the launcher) the cache hashes the file "<header>.sum"
# instead: made after the header from what the header holds (the contents of every file it
# includes, which no path changes). The header itself is made without the cache: a header from
# the cache would name another clone's paths, which the compiler checks whenever it reads it.
# -fno-pch-timestamp: no time of making in Clang's either (the cache asks for it).
# The users name the header by -include-pch alone: CMake's own flags for Clang also give its
# source with "-Xclang -include" and an absolute path that the cache does not make relative,
# so each clone's command lines would differ (the header itself is the same prefix).
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  set(CMAKE_CXX_COMPILE_OPTIONS_USE_PCH -Xclang -include-pch -Xclang <PCH_FILE>)
endif()

# _camera_pch(TARGET HEADERS...): TARGET (made in the current folder) makes the precompiled
# header of HEADERS for the targets that name it in camera_use_pch; with Clang and GCC also its
# checksum, the custom target TARGET_sum.
function(_camera_pch target)
  target_precompile_headers(${target} PRIVATE ${ARGN})
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    target_compile_options(${target} PRIVATE -Xclang -fno-pch-timestamp)
    set(pch_file cmake_pch.hxx.pch)
  elseif(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    set(pch_file cmake_pch.hxx.gch)
  else()
    return()
  endif()
  set_property(TARGET ${target} PROPERTY CXX_COMPILER_LAUNCHER "")
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/CMakeFiles/${target}.dir)
  add_custom_command(OUTPUT ${dir}/${pch_file}.sum
    COMMAND ${CMAKE_COMMAND} -DCOMPILER=${CMAKE_CXX_COMPILER} -DHEADER=${dir}/cmake_pch.hxx
      -DOUT=${dir}/${pch_file}.sum
      "-DFLAGS=$<TARGET_PROPERTY:${target},COMPILE_OPTIONS>"
      "-DDEFINES=$<TARGET_PROPERTY:${target},COMPILE_DEFINITIONS>"
      "-DINCLUDES=$<TARGET_PROPERTY:${target},INCLUDE_DIRECTORIES>"
      "-DKIND=$<TARGET_PROPERTY:${target},CAMERA_PCH_KIND>"
      -P ${PROJECT_SOURCE_DIR}/cmake/pch_sum.cmake
    DEPENDS ${dir}/${pch_file} ${PROJECT_SOURCE_DIR}/cmake/pch_sum.cmake
    COMMENT "Checksum of ${target}'s precompiled header" VERBATIM)
  add_custom_target(${target}_sum DEPENDS ${dir}/${pch_file}.sum)
  add_dependencies(${target}_sum ${target})
endfunction()

# _camera_use_pch(TARGET DONOR): TARGET's sources take DONOR's precompiled header (the same
# compile options), after its checksum.
function(_camera_use_pch target donor)
  target_precompile_headers(${target} REUSE_FROM ${donor})
  if(TARGET ${donor}_sum)
    add_dependencies(${target} ${donor}_sum)
  endif()
endfunction()

# _camera_folder_watch(): the folder that goes with its process (cmake/folder_watch.h), which the
# test programs' main and the fuzz targets' roots use; made at its first use.
function(_camera_folder_watch)
  if(TARGET camera_folder_watch)
    return()
  endif()
  add_library(camera_folder_watch STATIC ${PROJECT_SOURCE_DIR}/cmake/folder_watch.cpp)
  target_include_directories(camera_folder_watch PUBLIC ${PROJECT_SOURCE_DIR})
  target_compile_options(camera_folder_watch PRIVATE ${CAMERA_WARNINGS})
endfunction()

# _camera_test_main(): the library with the main of every test program (cmake/test_main.cpp),
# made at its first use.
function(_camera_test_main)
  if(TARGET camera_test_main)
    return()
  endif()
  _camera_folder_watch()
  add_library(camera_test_main STATIC ${PROJECT_SOURCE_DIR}/cmake/test_main.cpp ${PROJECT_SOURCE_DIR}/cmake/test_regex.cpp)
  target_include_directories(camera_test_main PUBLIC ${PROJECT_SOURCE_DIR})
  target_compile_options(camera_test_main PRIVATE ${CAMERA_WARNINGS})
  if(CAMERA_UNITY AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(camera_test_main PRIVATE -Wno-subobject-linkage)
  endif()
  target_link_libraries(camera_test_main PUBLIC GTest::gtest camera_folder_watch)
  # GoogleTest and the standard headers the tests use most, parsed once for every test
  # program: parsing them was most of a test source's compile time (two thirds of a
  # typical one's). The programs compile with the same flags as this library, so they
  # take its precompiled header as it is (-Winvalid-pch with the warnings as errors says
  # so if one does not). Only headers of the system: one of the checkout's would change
  # the header, and so miss the compiler cache for every test source, at each edit of it.
  if(CAMERA_PCH)
    _camera_pch(camera_test_main ${CAMERA_TEST_PCH_HEADERS})
    _camera_test_pch_code()
  endif()
endfunction()

# _camera_test_pch_code(): with Clang, the code of the test programs' precompiled header made
# once, in an object of its own (-fpch-codegen), instead of in every batch that uses it: a
# sanitized test batch at -O0 spends most of its time making machine code, and it made the
# header's inline functions (GoogleTest's, the standard library's) and the templates the
# header instantiates again in each. The object holds every inline function of the header,
# also those no program calls and some that name what no library defines (GoogleTest's
# char8_t printers, built into its library without them), so it is compiled a function a
# section and the programs that take it (camera_test_pch_code, which every test program
# links) are linked with --gc-sections: what no case reaches goes, with its missing names.
# Its functions stay the program's own (--exclude-libs) where the program exports its
# symbols (a module host, a fuzz target's replay): exported, each would be kept.
# A batch compiled against such a header names the header's functions without making them,
# so the header's checksum (the compiler cache's key for it) says which kind it is.
function(_camera_test_pch_code)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang" OR TARGET camera_test_pch_code)
    return()
  endif()
  target_compile_options(camera_test_main PRIVATE -fpch-codegen)
  set_property(TARGET camera_test_main PROPERTY CAMERA_PCH_KIND code)
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/CMakeFiles/camera_test_main.dir)
  set(object ${CMAKE_CURRENT_BINARY_DIR}/camera_test_pch_code.o)
  string(TOUPPER "${CMAKE_BUILD_TYPE}" config)
  separate_arguments(flags UNIX_COMMAND "${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${config}}")
  add_custom_command(OUTPUT ${object}
    COMMAND ${CMAKE_CXX_COMPILER} ${flags} "$<TARGET_PROPERTY:camera_test_main,COMPILE_OPTIONS>"
      -ffunction-sections -fdata-sections -c ${dir}/cmake_pch.hxx.pch -o ${object}
    DEPENDS ${dir}/cmake_pch.hxx.pch
    COMMENT "Code of camera_test_main's precompiled header" COMMAND_EXPAND_LISTS VERBATIM)
  set_source_files_properties(${object} PROPERTIES EXTERNAL_OBJECT ON GENERATED ON)
  add_library(camera_test_pch_code STATIC ${object})
  set_target_properties(camera_test_pch_code PROPERTIES LINKER_LANGUAGE CXX)
  add_dependencies(camera_test_pch_code camera_test_main)
  target_link_libraries(camera_test_pch_code PUBLIC GTest::gtest)
  target_link_options(camera_test_pch_code INTERFACE LINKER:--gc-sections
    LINKER:--exclude-libs=libcamera_test_pch_code.a)
  # The programs' link, not the library's: camera_test_main's own build must not wait for it.
  target_link_libraries(camera_test_main INTERFACE camera_test_pch_code)
endfunction()

# camera_test_library(NAME SOURCES fixture.cpp ... DEPS lib ...)
# A test helper that several test programs share (a fixture the tests of many modules use),
# compiled once, as the test sources are (the build's own flags, the test programs' precompiled
# header), and linked by the programs that name it in their DEPS: as a source of each
# program it was compiled again in each program's batch (the card fixture in 42 programs).
# An object library, so that each program links all of its objects, as it did the sources:
# a helper that installs itself at the program's start (the AV index's file layer over Fsys)
# would not be taken from an archive by a program that names none of its functions. Its
# objects go only to the programs that name it: a program names each helper it uses, also
# one that another helper uses.
function(camera_test_library name)
  if(NOT CAMERA_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  _camera_test_main()
  add_library(${name} OBJECT ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${CAMERA_WARNINGS})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} GTest::gtest)
  if(CAMERA_PCH)
    _camera_use_pch(${name} camera_test_main)
  endif()
endfunction()

# camera_test(PROGRAM SOURCES t.cpp ... DEPS lib ... [TIMEOUT seconds]
#             [SHARE_PROCESS Suite ...] [SHARE_ALL] [BATCHES n] [COST n])
# Adds test sources to the GoogleTest program PROGRAM, made on its first mention; later
# calls from other module folders add their sources and DEPS to the same program, so the
# modules of one group share one link (docs/layout.md, "Adding a module"). Each case is
# found at test time and runs as a CTest test of its own, in a process of its own, as the
# cases that start the camera's tasks need. The suites named by SHARE_PROCESS (the names in
# their TEST lines) keep no process-wide state from case to case: their cases run together,
# GoogleTest's own runner going through them in one process, as BATCHES CTest tests
# (default 1; the largest any call gives) that divide the program's shared cases between
# them. SHARE_ALL (in any call) shares every suite of the program: each of its cases leaves
# the machine as it found it (a fixture's tear-down, the test kit's machine end), so that
# the whole program passes in one process, shuffled. The time-out, the largest any call
# gives (default 120 s), holds for each case, in a batch too (CAMERA_TEST_CASE_TIMEOUT,
# cmake/test_main.cpp). COST (the largest any call gives) is CTest's for each of the
# program's own-process cases: a run with no times of its own yet (a fresh clone, CI) starts
# the higher first, so the longest cases do not start last and hold up the end of the run
# (the shared batches are 1000, the others 0).
function(camera_test name)
  if(NOT CAMERA_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "SHARE_ALL" "TIMEOUT;BATCHES;COST" "SOURCES;DEPS;SHARE_PROCESS" ${ARGN})
  if(NOT ARG_COST)
    set(ARG_COST 0)
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  if(NOT ARG_BATCHES)
    set(ARG_BATCHES 1)
  endif()
  _camera_test_main()
  list(TRANSFORM ARG_SOURCES PREPEND "${CMAKE_CURRENT_SOURCE_DIR}/")
  # In a unity build the test sources compile in batches too, all of a program's calls
  # together (a program gathers the tests of several folders, each call often one source):
  # a test source spends most of its time on GoogleTest's and the tested code's headers and
  # inline functions, which a batch compiles once. The sources wait in
  # CAMERA_TEST_UNITY_PENDING_<program> for _camera_test_unity_batches, after the last folder.
  set(unity OFF)
  if(CAMERA_UNITY AND NOT name IN_LIST CAMERA_UNITY_EXCLUDED)
    set(unity ON)
    set_property(GLOBAL APPEND PROPERTY CAMERA_TEST_UNITY_PENDING_${name} ${ARG_SOURCES})
    set(ARG_SOURCES)
  endif()
  if(NOT TARGET ${name})
    add_executable(${name} ${ARG_SOURCES})
    # All test programs in one place: build/<kind>/tests/<program>.
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
    target_compile_options(${name} PRIVATE ${CAMERA_WARNINGS})
    target_link_libraries(${name} PRIVATE camera_test_main GTest::gtest)
    if(CAMERA_PCH)
      _camera_use_pch(${name} camera_test_main)
    endif()
    if(unity AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(${name} PRIVATE -Wno-subobject-linkage)
    endif()
    set_property(TARGET ${name} PROPERTY CAMERA_TEST_TIMEOUT ${ARG_TIMEOUT})
    set_property(TARGET ${name} PROPERTY CAMERA_TEST_BATCHES ${ARG_BATCHES})
    set_property(TARGET ${name} PROPERTY CAMERA_TEST_COST ${ARG_COST})
    set_property(TARGET ${name} PROPERTY CAMERA_TEST_DIR ${CMAKE_CURRENT_BINARY_DIR})
    # The batches are made and the cases registered once every module has added its part.
    # (The deferred call's arguments would be read only when it runs: EVAL puts the name in now.)
    if(unity)
      cmake_language(EVAL CODE
        "cmake_language(DEFER DIRECTORY [[${PROJECT_SOURCE_DIR}]] CALL _camera_test_unity_batches [[${name}]])")
    endif()
    cmake_language(EVAL CODE
      "cmake_language(DEFER DIRECTORY [[${PROJECT_SOURCE_DIR}]] CALL _camera_discover_tests [[${name}]])")
  else()
    target_sources(${name} PRIVATE ${ARG_SOURCES})
    get_property(timeout TARGET ${name} PROPERTY CAMERA_TEST_TIMEOUT)
    if(ARG_TIMEOUT GREATER timeout)
      set_property(TARGET ${name} PROPERTY CAMERA_TEST_TIMEOUT ${ARG_TIMEOUT})
    endif()
    get_property(batches TARGET ${name} PROPERTY CAMERA_TEST_BATCHES)
    if(ARG_BATCHES GREATER batches)
      set_property(TARGET ${name} PROPERTY CAMERA_TEST_BATCHES ${ARG_BATCHES})
    endif()
    get_property(cost TARGET ${name} PROPERTY CAMERA_TEST_COST)
    if(ARG_COST GREATER cost)
      set_property(TARGET ${name} PROPERTY CAMERA_TEST_COST ${ARG_COST})
    endif()
  endif()
  set_property(TARGET ${name} APPEND PROPERTY CAMERA_TEST_SHARED_SUITES ${ARG_SHARE_PROCESS})
  if(ARG_SHARE_ALL)
    set_property(TARGET ${name} PROPERTY CAMERA_TEST_SHARE_ALL ON)
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
endfunction()

# camera_module_host(TARGET [MODULES NAME...])
# A program that loads the kernel modules' loadable twins (klib::insmod_file): it exports the
# whole kernel layer, from which each module takes the kernel symbols it calls, as the target
# kernel exports them to its modules. Each module NAME ("corehub_drv") is built with the
# program, and its path from the program's folder is the definition NAME_MODULE in capitals
# (relative, so that every checkout compiles the program alike and ccache hits in a fresh
# clone): sys::program_file finds it there, or beside the program when installed so.
function(camera_module_host target)
  cmake_parse_arguments(ARG "" "" "MODULES" ${ARGN})
  set_target_properties(${target} PROPERTIES ENABLE_EXPORTS ON)
  target_link_libraries(${target} PRIVATE platform_klib)
  target_link_options(${target} PRIVATE
    "LINKER:--whole-archive" "$<TARGET_FILE:platform_klib>" "LINKER:--no-whole-archive")
  get_target_property(folder ${target} BINARY_DIR)
  foreach(module ${ARG_MODULES})
    add_dependencies(${target} ${module})
    get_target_property(module_folder ${module} BINARY_DIR)
    file(RELATIVE_PATH relative ${folder} ${module_folder}/${module}.so)
    string(TOUPPER ${module} upper)
    target_compile_definitions(${target} PRIVATE ${upper}_MODULE="${relative}")
  endforeach()
endfunction()

# camera_test_built_path(VAR TARGET_FILE_RELATIVE_TO_BUILD)
# The path of a file the build makes ("main/camera_main") as seen from the test programs'
# folder, for a definition that camera_test_built() resolves at run time.
# In a build for another processor (cmake/toolchain-armhf.cmake) a program the cases start
# runs under the build's emulator as the test programs do: the path then names a launcher of
# the same name under emulated/ that hands the program and its arguments to the emulator
# (no host-wide handler is asked to). A file name with a dot (a module, a library) or a
# folder of the sources is no program and keeps its path.
function(camera_test_built_path var path)
  set(built ${path})
  get_filename_component(file_name ${path} NAME)
  if(CMAKE_CROSSCOMPILING AND CMAKE_CROSSCOMPILING_EMULATOR AND NOT file_name MATCHES "[.]"
     AND NOT IS_DIRECTORY ${PROJECT_SOURCE_DIR}/${path})
    set(built emulated/${path})  # camera_emulated_launchers() writes it
  endif()
  file(RELATIVE_PATH relative ${CMAKE_BINARY_DIR}/tests ${CMAKE_BINARY_DIR}/${built})
  set(${var} ${relative} PARENT_SCOPE)
endfunction()

# camera_emulated_launchers(): in a build for another processor, a launcher for every program
# of the build at emulated/<its path in the build folder>, which runs it under the build's
# emulator (a case may also reach a program by a path it derives from another's). Called once,
# after every folder.
function(camera_emulated_launchers)
  if(NOT (CMAKE_CROSSCOMPILING AND CMAKE_CROSSCOMPILING_EMULATOR))
    return()
  endif()
  list(JOIN CMAKE_CROSSCOMPILING_EMULATOR "' '" emulator)
  _camera_build_targets(targets)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE")
      file(GENERATE
        OUTPUT "${CMAKE_BINARY_DIR}/emulated/$<PATH:RELATIVE_PATH,$<TARGET_FILE:${target}>,${CMAKE_BINARY_DIR}>"
        CONTENT "#!/bin/sh\nexec '${emulator}' '$<TARGET_FILE:${target}>' \"$@\"\n"
        FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    endif()
  endforeach()
endfunction()

# camera_program(VAR TARGET)
# What a case or a script runs to start the program TARGET: its file ($<TARGET_FILE:TARGET>),
# or, in a build for another processor, a launcher under emulated/ that runs it under the
# build's emulator, as camera_test_built_path's.
function(camera_program var target)
  if(CMAKE_CROSSCOMPILING AND CMAKE_CROSSCOMPILING_EMULATOR)
    list(JOIN CMAKE_CROSSCOMPILING_EMULATOR "' '" emulator)
    set(launcher ${CMAKE_BINARY_DIR}/emulated/programs/${target})
    # One launcher a program, whichever folders ask for it.
    get_property(made GLOBAL PROPERTY CAMERA_EMULATED_PROGRAMS)
    if(NOT target IN_LIST made)
      set_property(GLOBAL APPEND PROPERTY CAMERA_EMULATED_PROGRAMS ${target})
      file(GENERATE OUTPUT ${launcher}
        CONTENT "#!/bin/sh\nexec '${emulator}' '$<TARGET_FILE:${target}>' \"$@\"\n"
        FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    endif()
    set(${var} ${launcher} PARENT_SCOPE)
  else()
    set(${var} "$<TARGET_FILE:${target}>" PARENT_SCOPE)
  endif()
endfunction()

# Parameterised cases keep the names their INSTANTIATE line gives them (NO_PRETTY_VALUES):
# the printed parameter, which may hold addresses, stays out of the CTest name.
# The cases of the shared suites run as the CTest tests PROGRAM.batch-<i>-of-<n>: GoogleTest's
# sharding gives each every n-th of them, in the program's order. A batch's own time-out
# only stops a batch whose cases all stay within theirs and that still does not end; the
# batches are started first (COST), as the longest tests of a run. Every entry is labelled with
# its program's name, so that a run can pick programs (ctest -L), as the ARM build's CI part does.
function(_camera_discover_tests name)
  get_property(timeout TARGET ${name} PROPERTY CAMERA_TEST_TIMEOUT)
  # Under an emulator every limit is CAMERA_TEST_TIME_SCALE times longer, CTest's and the
  # cases' own real-time ones alike (camera_test_seconds, cmake/test_main.h).
  math(EXPR timeout "${timeout} * ${CAMERA_TEST_TIME_SCALE}")
  set(scaled)
  set(scaled_environment)
  if(CAMERA_TEST_TIME_SCALE GREATER 1)
    set(scaled ";CAMERA_TEST_TIME_SCALE=${CAMERA_TEST_TIME_SCALE}")
    set(scaled_environment ENVIRONMENT "CAMERA_TEST_TIME_SCALE=${CAMERA_TEST_TIME_SCALE}")
  endif()
  get_property(dir TARGET ${name} PROPERTY CAMERA_TEST_DIR)
  get_property(batches TARGET ${name} PROPERTY CAMERA_TEST_BATCHES)
  get_property(shared TARGET ${name} PROPERTY CAMERA_TEST_SHARED_SUITES)
  get_property(share_all TARGET ${name} PROPERTY CAMERA_TEST_SHARE_ALL)
  get_property(cost TARGET ${name} PROPERTY CAMERA_TEST_COST)
  set(filter)
  if(share_all)
    set(filter "*")
  elseif(shared)
    list(REMOVE_DUPLICATES shared)
    set(patterns)
    foreach(suite ${shared})
      # Suite.Case, Instance/Suite.Case/n (value-parameterised), Suite/n.Case (typed).
      list(APPEND patterns "${suite}.*" "*/${suite}.*" "${suite}/*")
    endforeach()
    list(JOIN patterns ":" filter)
  endif()
  set(own_process)
  if(filter)
    set(own_process TEST_FILTER "-${filter}")
  endif()
  if(NOT share_all)
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES
      WORKING_DIRECTORY ${dir} ${own_process} PROPERTIES TIMEOUT ${timeout} COST ${cost} LABELS ${name}
      ${scaled_environment})
  endif()
  if(filter)
    math(EXPR batch_timeout "${timeout} * 10")
    foreach(index RANGE 1 ${batches})
      math(EXPR shard "${index} - 1")
      set(test ${name}.batch-${index}-of-${batches})
      add_test(NAME ${test} COMMAND ${name} --gtest_filter=${filter} WORKING_DIRECTORY ${dir})
      set_tests_properties(${test} PROPERTIES TIMEOUT ${batch_timeout} COST 1000 LABELS ${name}
        ENVIRONMENT "GTEST_TOTAL_SHARDS=${batches};GTEST_SHARD_INDEX=${shard};CAMERA_TEST_CASE_TIMEOUT=${timeout}${scaled}")
    endforeach()
  endif()
endfunction()

# _camera_test_unity_batches(NAME): the test program's sources, gathered from all its
# camera_test calls, the checkout's C++ ones in batches of CAMERA_TEST_UNITY_BATCH (made in
# the folder of its first call), the others as they are.
function(_camera_test_unity_batches name)
  get_property(pending GLOBAL PROPERTY CAMERA_TEST_UNITY_PENDING_${name})
  if(NOT pending)
    return()
  endif()
  get_property(CAMERA_UNITY_DIR TARGET ${name} PROPERTY CAMERA_TEST_DIR)
  set(CAMERA_UNITY_BATCH ${CAMERA_TEST_UNITY_BATCH})
  # A test program's cases gather from several folders; their file-private names are kept
  # apart by name, so its batches may cross folders.
  set(CAMERA_UNITY_ACROSS_FOLDERS ON)
  _camera_unity_sources(${name} sources ${pending})
  target_sources(${name} PRIVATE ${sources})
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

# camera_fuzz_target(NAME SOURCES files... DEPS libraries... [INSTRUMENT libraries...]
#                    [CORPUS folders...]): a libFuzzer target (docs/fuzzing.md).
# In a -DCAMERA_FUZZ=ON build with clang: the program under the sanitizers with libFuzzer's
# main, and the libraries named INSTRUMENT compiled with the fuzzer's coverage, so that it
# steers by what their code does.
# In a test build: the same sources with the replay case's main instead (cmake/fuzz_replay.cpp),
# under the test build's sanitizers, and the CTest case NAME.replay, which runs every file of
# the CORPUS folders (relative to the calling folder; the seeds and the inputs kept from the
# target's findings) through the target once.
function(camera_fuzz_target name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;INSTRUMENT;CORPUS" ${ARGN})
  if(CAMERA_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
      message(WARNING "${name} needs clang; not built")
      return()
    endif()
    foreach(_lib ${ARG_INSTRUMENT})
      target_compile_options(${_lib} PRIVATE -fsanitize=fuzzer-no-link)
    endforeach()
    _camera_folder_watch()
    add_executable(${name} ${ARG_SOURCES})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
    target_compile_options(${name} PRIVATE ${CAMERA_WARNINGS} -fsanitize=fuzzer,address,undefined)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_libraries(${name} PRIVATE ${ARG_DEPS} camera_folder_watch)
    return()
  endif()
  if(NOT CAMERA_TESTS)
    return()
  endif()
  if(NOT ARG_CORPUS)
    message(FATAL_ERROR "${name}: a fuzz target names the corpus folders its replay runs")
  endif()
  _camera_test_main()
  # The replay case is the same code for every target (it calls the target's entry points by
  # name): compiled once, its object goes into each target's program.
  if(NOT TARGET camera_fuzz_replay)
    add_library(camera_fuzz_replay OBJECT ${PROJECT_SOURCE_DIR}/cmake/fuzz_replay.cpp)
    target_include_directories(camera_fuzz_replay PRIVATE ${PROJECT_SOURCE_DIR})
    target_compile_options(camera_fuzz_replay PRIVATE ${CAMERA_WARNINGS})
    target_link_libraries(camera_fuzz_replay PRIVATE GTest::gtest)
    if(CAMERA_PCH)
      _camera_use_pch(camera_fuzz_replay camera_test_main)
    endif()
  endif()
  add_executable(${name} ${ARG_SOURCES} $<TARGET_OBJECTS:camera_fuzz_replay>)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${CAMERA_WARNINGS})
  target_link_libraries(${name} PRIVATE camera_test_main GTest::gtest ${ARG_DEPS})
  if(CAMERA_PCH)
    _camera_use_pch(${name} camera_test_main)
  endif()
  set(folders)
  foreach(_folder ${ARG_CORPUS})
    list(APPEND folders ${CMAKE_CURRENT_SOURCE_DIR}/${_folder})
  endforeach()
  list(JOIN folders ":" folders)
  add_test(NAME ${name}.replay COMMAND ${name} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  set_tests_properties(${name}.replay PROPERTIES TIMEOUT 120
    ENVIRONMENT "CAMERA_FUZZ_REPLAY=${folders};CAMERA_TEST_CASE_TIMEOUT=120")
endfunction()

# The libraries TARGET links, directly or through the libraries it links (their PUBLIC and
# INTERFACE dependencies), in OUT; each library's set is worked out once a configure.
function(_camera_reached target out)
  get_property(known GLOBAL PROPERTY CAMERA_REACHED_${target} SET)
  if(known)
    get_property(reached GLOBAL PROPERTY CAMERA_REACHED_${target})
    set(${out} "${reached}" PARENT_SCOPE)
    return()
  endif()
  set_property(GLOBAL PROPERTY CAMERA_REACHED_${target} "")
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE")
    get_target_property(links ${target} LINK_LIBRARIES)
  else()
    get_target_property(links ${target} INTERFACE_LINK_LIBRARIES)
  endif()
  set(reached)
  if(links)
    foreach(link ${links})
      if(NOT link MATCHES "[$:]" AND TARGET ${link})
        _camera_reached(${link} below)
        list(APPEND reached ${link} ${below})
      endif()
    endforeach()
    list(REMOVE_DUPLICATES reached)
  endif()
  set_property(GLOBAL PROPERTY CAMERA_REACHED_${target} "${reached}")
  set(${out} "${reached}" PARENT_SCOPE)
endfunction()

# The test kit's machines hold the OS objects of the mailbox numbering in each program that
# links app_core: camera_testkit_mailboxes, the object that registers their creation, goes
# to every program of the build that links camera_testkit and app_core, once every folder
# has added its programs.
function(_camera_testkit_mailboxes)
  if(NOT TARGET camera_testkit_mailboxes)
    return()
  endif()
  _camera_build_targets(targets)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE")
      _camera_reached(${target} reached)
      if("camera_testkit" IN_LIST reached AND "app_core" IN_LIST reached
         AND NOT "camera_testkit_mailboxes" IN_LIST reached)
        target_link_libraries(${target} PRIVATE camera_testkit_mailboxes)
      endif()
    endif()
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL _camera_testkit_mailboxes)
