#!/usr/bin/env bash
# Configures and builds what the run command runs: camera_main with its kernel modules and
# scenario files, and every host tool under tools/ (the target camera_host_tools), in
# build/release, RelWithDebInfo with warnings as errors.
# GCC (the machine's default compiler), with lld: the test build is Clang's, so CI compiles
# the product once with each compiler and a plain `cmake` build with either stays
# warning-clean, for the price of one compile of the product (docs/ci.md has the figures).
# A build folder made with another compiler starts again (CMake would, without the
# options below).
# scripts/run.sh builds with it before it starts the camera, and scripts/test.sh (CI) too,
# so that the run command cannot break unseen. The compiler cache serves both, as it does
# any checkout. Unity batches, as in the test build (docs/ci.md). Debug information at
# level 1: functions and line tables, so that a backtrace names its lines.
# JOBS: parallel jobs (default: every processor).
set -euo pipefail
cd "$(dirname "$0")/.."
build=build/release
if [ -f "$build/CMakeCache.txt" ] && ! grep -q '^CMAKE_CXX_COMPILER:[A-Z]*=.*g++$' "$build/CMakeCache.txt"; then
  rm -rf "$build/CMakeCache.txt" "$build/CMakeFiles"
fi
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++ \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DCAMERA_TESTS=OFF -DCAMERA_WERROR=ON -DCAMERA_UNITY=ON >/dev/null
cmake --build "$build" -j "${JOBS:-$(nproc)}" --target camera_main camera_host_tools
