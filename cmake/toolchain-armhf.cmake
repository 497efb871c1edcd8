# The camera's own processor: 32-bit ARM Linux, hard-float (Debian's armhf: ARMv7-A, VFPv3-D16,
# Thumb-2), with Debian's cross compiler and the armhf libraries installed beside the host's
# by multiarch (scripts/setup.sh arm). Programs the build runs (the tests, and the programs the
# tests start) run under qemu-user; docs/ci.md says what the build targets and what it costs.
#   cmake -S . -B build/armhf -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-armhf.cmake ...
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)
set(CMAKE_LIBRARY_ARCHITECTURE arm-linux-gnueabihf)

set(CMAKE_C_COMPILER arm-linux-gnueabihf-gcc)
set(CMAKE_CXX_COMPILER arm-linux-gnueabihf-g++)

# Multiarch: the armhf libraries and their pkg-config files live beside the host's, under
# /usr/lib/arm-linux-gnueabihf; the host's own (x86-64) must never be found.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(ENV{PKG_CONFIG_LIBDIR} "/usr/lib/arm-linux-gnueabihf/pkgconfig:/usr/share/pkgconfig")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")

# Without -L: the cross package's loader beside multiarch's newer C library ends every
# threaded program in pthread_create; the interpreter the programs name
# (/lib/ld-linux-armhf.so.3) is multiarch's own.
# The programs' symbols bound at their start (LD_BIND_NOW): under qemu-user 7.2 a lazy binding
# made while the exception monitor names a faulting task's call stack ended the program
# ("symbol lookup error: undefined symbol: , version GLIBC_2.4"; docs/ci.md).
find_program(CAMERA_QEMU_ARM qemu-arm)
if(CAMERA_QEMU_ARM)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CAMERA_QEMU_ARM} -E LD_BIND_NOW=1)
endif()

# LLVM's lld links here too where it is installed, as in the host's builds (cmake/camera.cmake
# takes it when the compiler finds it): the cross compiler looks for it only among its own
# programs or under the target's prefix, so a folder of the build holds a link to it. Its
# output is the same program; binutils' linker warned that the tools linked without shared
# objects call dlopen (they open the codec's libraries at their first use, from this machine).
find_program(CAMERA_ARM_LLD ld.lld)
if(CAMERA_ARM_LLD)
  set(_camera_lld_dir "${CMAKE_BINARY_DIR}/camera-lld")
  file(MAKE_DIRECTORY "${_camera_lld_dir}")
  file(CREATE_LINK "${CAMERA_ARM_LLD}" "${_camera_lld_dir}/ld.lld" SYMBOLIC)
  foreach(_kind EXE SHARED MODULE)
    string(APPEND CMAKE_${_kind}_LINKER_FLAGS_INIT " -B${_camera_lld_dir}/")
  endforeach()
endif()
