#!/usr/bin/env bash
# Checks the library graph's floors (scripts/check_layers.py), builds every test with
# warnings as errors under AddressSanitizer and UndefinedBehaviorSanitizer, builds what
# scripts/run.sh builds with its flags (the release build, scripts/release_build.sh: no run),
# says the compiler cache's hit rate for this run, builds and runs CI's part of the 32-bit ARM
# build under its emulator (scripts/test-arm.sh --ci), and runs the tests. The output ends with
# CTest's summary; the exit status is the tests', or 1 when the release build or the ARM part
# failed.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
# The floors of the library graph first (a fraction of a second): a ground library that came
# to depend on a library above it fails the run before anything is built.
python3 scripts/check_layers.py

jobs=$(nproc)
build=build/test
mkdir -p "$build"
# This run's own cache counts (the cache itself is shared with every build on the machine).
export CCACHE_STATSLOG="$PWD/$build/ccache-stats.log"
rm -f "$CCACHE_STATSLOG"

# Clang and lld: Clang compiles the sanitized sources in about half GCC's processor time
# (the release build below is GCC's, so that CI compiles the product with both). -O0 -g0 alone: the
# Debug type's own -g would otherwise follow and undo the -g0; the product's libraries and
# modules at -O1 (CAMERA_LIBRARY_OPTIONS), where the cases run in a third to a half of the
# time, but for those no case runs hot (CAMERA_LIBRARY_PLAIN in cmake/camera.cmake: at -O0
# they compile in half the time), the test sources at -O0. Unity builds: each library compiles in batches of its
# sources, which takes a third off a cold build's time (docs/ci.md; docs/layout.md says what it
# asks of file-private names). A build folder made with another compiler starts
# from an empty cache (CMake would start it again itself, without the options below).
if [ -f "$build/CMakeCache.txt" ] && ! grep -q '^CMAKE_CXX_COMPILER:[A-Z]*=.*clang++$' "$build/CMakeCache.txt"; then
  rm -rf "$build/CMakeCache.txt" "$build/CMakeFiles"
fi
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_C_FLAGS="-O0 -g0" -DCMAKE_CXX_FLAGS="-O0 -g0" -DCMAKE_C_FLAGS_DEBUG="" -DCMAKE_CXX_FLAGS_DEBUG="" \
  -DCAMERA_LIBRARY_OPTIONS=-O1 \
  -DCAMERA_SANITIZE=ON -DCAMERA_WERROR=ON -DCAMERA_TESTS=ON -DCAMERA_UNITY=ON >/dev/null
# A build that fails for want of disk or memory (a linker ends on a full disk, the kernel
# ends a compiler) says little itself: the free space of the build folder's disk and the
# free memory follow its failure.
show_resources() {
  echo "disk of $1 and memory, after the failure:"
  df -h "$1" || true
  free -m || head -n 3 /proc/meminfo || true
}
# The compilers and the linker take their heap in huge pages where the host hands them out on
# request (transparent huge pages in "madvise" mode; glibc 2.35 or later, which ignores the
# setting otherwise): a sanitized compile then takes a fifth of the page faults and half the
# system time, a few percent of the build's processor time (docs/ci.md). For the builds
# alone: the cases run as they would anywhere.
build_env=("GLIBC_TUNABLES=${GLIBC_TUNABLES:+$GLIBC_TUNABLES:}glibc.malloc.hugetlb=1")
build_status=0
env "${build_env[@]}" cmake --build "$build" -j "$jobs" || build_status=$?
if [ "$build_status" -ne 0 ]; then
  echo "the test build failed (status $build_status)"
  show_resources "$build"
  exit "$build_status"
fi
# The run command builds at -O2 with GCC, where the compiler sees warnings that Clang at -O0
# and -O1 does not.
release_status=0
env "${build_env[@]}" JOBS=$jobs bash scripts/release_build.sh || release_status=$?
if [ "$release_status" -ne 0 ]; then
  echo "the release build of scripts/run.sh failed (status $release_status)"
  show_resources build
fi

if ! command -v ccache >/dev/null; then
  echo "ccache: not installed (scripts/setup.sh installs it)"
elif [ -f "$CCACHE_STATSLOG" ]; then
  hits=$(grep -cxE '(direct|preprocessed)_cache_hit' "$CCACHE_STATSLOG" || true)
  misses=$(grep -cx 'cache_miss' "$CCACHE_STATSLOG" || true)
  compiled=$((hits + misses))
  if [ "$compiled" -gt 0 ]; then
    echo "ccache: $hits of $compiled compilations came from the cache ($((100 * hits / compiled)) %)"
  fi
else
  echo "ccache: nothing was compiled"
fi

# The camera's own processor: the product and CI's set of test programs built for 32-bit ARM
# (armhf) and run under qemu-arm (scripts/test-arm.sh --ci; docs/ci.md "The 32-bit ARM
# build" lists the set and what it costs). Its own block, before the x86-64 cases, so that
# their summary ends the output; its failure fails the run. Without the cross compiler or the
# emulator the part is skipped with a word, but not in CI (CI=true), where scripts/setup.sh
# arm installs them.
arm_status=0
if [ "${CI:-}" != true ] && ! { command -v arm-linux-gnueabihf-g++ && command -v qemu-arm; } >/dev/null; then
  echo "the 32-bit ARM part skipped: no cross compiler or no qemu-arm (scripts/setup.sh arm installs them)"
else
  env -u CCACHE_STATSLOG JOBS="$jobs" bash scripts/test-arm.sh --ci || arm_status=$?
  if [ "$arm_status" -ne 0 ]; then
    echo "the 32-bit ARM part failed (status $arm_status)"
  fi
fi

# The sanitizers' run-time options are their defaults but these. AddressSanitizer's quarantine
# of freed blocks (256 MiB: a use after free is caught while less than that has been freed
# since) at 64, 16 or 4 MiB gave six of the heaviest kinds of entry (a camera boot, a card-cut
# sweep, a found scenario, a movie cut, a full card, a batch of tool runs) the same processor
# time, 44.3 s against 45.5, 44.2 and 44.9 s (2 pinned cores, medians of three interleaved
# rounds, load 19 to 28), and at most 7 % fewer page faults: keep the longest window. The leak
# check at each sanitized process's end (some 11 ms of a tool's 23 ms start that only prints its
# usage: it reads all of the program's data) is a check of its own and stays.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
# On a machine of up to four processors, twice as many cases at a time as there are
# processors: a case's simulated machine hands over between its threads all the time and
# leaves its processor idle at each hand-over, and the cases start host tools and wait for
# them; a second case per processor fills those gaps (docs/ci.md: on 2 cores of a busy
# machine the cases took an eighth to three tenths less wall time, for the same processor
# time). A bigger machine has enough cases in flight to fill its gaps: there, thirty cases at
# a time on 15 processors failed a shared-process batch once in five whole runs.
ctest_jobs=$jobs
if [ "$jobs" -le 4 ]; then
  ctest_jobs=$((2 * jobs))
fi
# The cases start python3 by its name 292 times a run (the card readers' scripts, the small
# `python3 -c` checks of a file). Where the python3 on PATH is a launcher that picks an
# interpreter and starts it (a version manager's shell script: 121 ms of processor time a
# start, against 47 ms for the interpreter it starts), the cases start that interpreter
# themselves: a folder of the build folder holding only a link python3 to it goes first on
# PATH, so every other command is found as before and the same Python runs (some 21 s of
# processor time a run). Where python3 is the interpreter itself, nothing changes.
use_python_directly() {
  local folder="$1/python-direct" named interpreter
  rm -rf "$folder"
  named=$(command -v python3) || return 0
  interpreter=$(python3 -c 'import sys; print(sys.executable)' 2>/dev/null) || return 0
  [ -x "$interpreter" ] || return 0
  if [ "$(readlink -f "$named")" != "$(readlink -f "$interpreter")" ]; then
    mkdir -p "$folder"
    ln -s "$interpreter" "$folder/python3"
    export PATH="$PWD/$folder:$PATH"
  fi
}
use_python_directly "$build"
status=0
ctest --test-dir "$build" -j "$ctest_jobs" --output-on-failure --timeout 300 || status=$?
if [ "$status" -eq 0 ] && [ "$release_status" -ne 0 ]; then
  status=1
fi
if [ "$status" -eq 0 ] && [ "$arm_status" -ne 0 ]; then
  status=1
fi
exit "$status"
