#!/usr/bin/env bash
# Configures and builds what the README's run command runs: camera_main with its kernel
# modules and scenario files, and the host tools the README names (blogdump, testcmd,
# cardimg, mp4remux, kshell), in build/release, RelWithDebInfo with warnings as errors.
# Clang and lld, as the test build: the two builds see the same warnings, and Clang at -O2
# compiles in about two thirds of GCC's processor time (README "CI times"). A build folder
# made with another compiler starts again (CMake would, without the options below).
# scripts/run.sh builds with it before it starts the camera, and scripts/test.sh (CI) too,
# so that the run command cannot break unseen. The compiler cache serves both, as it does
# any checkout. Unity batches, as in the test build: a cold build takes a quarter less
# processor time (README "CI times"). Debug information at level 1 (functions and line
# tables: a backtrace names its lines), which takes a quarter less compile time than the
# full level. JOBS: parallel jobs (default: every processor).
set -euo pipefail
cd "$(dirname "$0")/.."
build=build/release
if [ -f "$build/CMakeCache.txt" ] && ! grep -q '^CMAKE_CXX_COMPILER:[A-Z]*=.*clang++$' "$build/CMakeCache.txt"; then
  rm -rf "$build/CMakeCache.txt" "$build/CMakeFiles"
fi
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DCAMERA_TESTS=OFF -DCAMERA_WERROR=ON -DCAMERA_UNITY=ON >/dev/null
cmake --build "$build" -j "${JOBS:-$(nproc)}" --target camera_main blogdump testcmd cardimg mp4remux kshell
