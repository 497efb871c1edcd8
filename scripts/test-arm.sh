#!/usr/bin/env bash
# Builds the product and every test for the camera's own 32-bit ARM processor (armhf, GCC,
# warnings as errors, no sanitizers) and runs the whole suite under qemu-arm: CTest runs each
# program through the emulator (CMAKE_CROSSCOMPILING_EMULATOR in cmake/toolchain-armhf.cmake),
# and the programs the cases start (camera_main, adjcmd, the tools) go through it too, by the
# launchers the build writes beside them. Nothing is handed to a host-wide handler. The output
# ends with CTest's summary; the exit status is the tests'.
#   scripts/test-arm.sh              all of it (docs/ci.md: 45-90 minutes on 2 cores)
#   scripts/test-arm.sh -R REGEX     only the CTest tests REGEX names
# JOBS (default: the processors) sets the build's and CTest's parallelism.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh arm

jobs=${JOBS:-$(nproc)}
build=${CAMERA_ARM_BUILD:-build/armhf}
mkdir -p "$build"

# GoogleTest from Debian's sources, cross-compiled once into the build folder (Debian ships
# no armhf build of it that matches the host's libgtest-dev), with the 64-bit offsets and
# times the build's own sources take (cmake/camera.cmake).
gtest=$PWD/$build/googletest
if [ ! -f "$gtest/lib/cmake/GTest/GTestConfig.cmake" ]; then
  cmake -S /usr/src/googletest -B "$build/googletest-build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/toolchain-armhf.cmake" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_CXX_FLAGS="-D_FILE_OFFSET_BITS=64 -D_TIME_BITS=64" -DCMAKE_INSTALL_PREFIX="$gtest" >/dev/null
  cmake --build "$build/googletest-build" -j "$jobs" >/dev/null
  cmake --install "$build/googletest-build" >/dev/null
  rm -rf "$build/googletest-build"
fi

# The product's libraries and modules optimised (under the emulator a case's time is its
# instructions'), at -O2: GCC 12's -O1 for ARM drops the upper half of a 32-bit constant it
# moves into a conditional return (the scene engine's surface check answered 0x2001 for
# 0x80f12001; docs/ci.md). The test sources at -O0 -g0, as in the x86-64 test build, where GCC
# also makes none of the bounds warnings its optimiser draws wrongly from the C++ library's
# inlined string and vector copies.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/toolchain-armhf.cmake" -DCMAKE_PREFIX_PATH="$gtest" \
  -DCMAKE_C_FLAGS="-O0 -g0" -DCMAKE_CXX_FLAGS="-O0 -g0" -DCMAKE_C_FLAGS_DEBUG="" -DCMAKE_CXX_FLAGS_DEBUG="" \
  -DCAMERA_LIBRARY_OPTIONS=-O2 \
  -DCAMERA_SANITIZE=OFF -DCAMERA_WERROR=ON -DCAMERA_TESTS=ON -DCAMERA_UNITY=ON >/dev/null

# Death tests fork and run their statement in the child (the default style starts the test
# program again, which the host cannot run without the emulator).
export GTEST_DEATH_TEST_STYLE=${GTEST_DEATH_TEST_STYLE:-fast}
ctest_args=()
while [ $# -gt 0 ]; do
  case "$1" in
    -R) ctest_args+=(-R "$2"); shift 2 ;;
    *) echo "test-arm: unknown argument $1 (known: -R REGEX)" >&2; exit 2 ;;
  esac
done
cmake --build "$build" -j "$jobs"
status=0
ctest --test-dir "$build" -j "$jobs" --output-on-failure --timeout 900 "${ctest_args[@]}" || status=$?
exit "$status"
