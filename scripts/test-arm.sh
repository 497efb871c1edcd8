#!/usr/bin/env bash
# Builds the product and every test for the camera's own 32-bit ARM processor (armhf, GCC,
# warnings as errors, no sanitizers) and runs the whole suite under qemu-arm: CTest runs each
# program through the emulator (CMAKE_CROSSCOMPILING_EMULATOR in cmake/toolchain-armhf.cmake),
# and the programs the cases start (camera_main, adjcmd, the tools) go through it too, by the
# launchers the build writes beside them. Nothing is handed to a host-wide handler. The output
# ends with CTest's summary; the exit status is the tests'.
#   scripts/test-arm.sh              all of it (docs/ci.md: 45-90 minutes on 2 cores)
#   scripts/test-arm.sh -R REGEX     only the CTest tests REGEX names
#   scripts/test-arm.sh --ci         CI's part (scripts/test.sh runs it): only the programs of the
#                                    set below are built, and only their cases run
# JOBS (default: the processors) sets the build's parallelism, CTEST_JOBS (default: twice the
# processors on a machine of up to four, as scripts/test.sh's) CTest's; CAMERA_TEST_TIME_SCALE
# (default 5) how many times longer the tests' time limits are under the emulator, and
# CAMERA_CODEC_PRESET (default ultrafast) the simulated encoder's preset.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh arm

jobs=${JOBS:-$(nproc)}
ctest_jobs=${CTEST_JOBS:-$jobs}
if [ -z "${CTEST_JOBS:-}" ] && [ "$jobs" -le 4 ]; then
  ctest_jobs=$((2 * jobs))
fi
build=${CAMERA_ARM_BUILD:-build/armhf}
mkdir -p "$build"

# GoogleTest: Debian's armhf build of it where the set-up installed it (libgtest-dev:armhf,
# of the host's libgtest-dev's version, which dpkg keeps equal for the two), found in the
# multiarch folder as the other armhf libraries are; else from Debian's sources,
# cross-compiled once into the build folder, without GoogleMock, which no case uses (its
# compile was a third of the library's, docs/ci.md). Debian's build has 32-bit offsets and
# times, ours the 64-bit ones the product's sources take (cmake/camera.cmake): no record of
# GoogleTest's interface holds either (its file checks and clock stay inside the library),
# so the two mix; a fresh clone saves the 15 s of the library's compile (docs/ci.md).
gtest_prefix=()
if [ ! -f /usr/lib/arm-linux-gnueabihf/cmake/GTest/GTestConfig.cmake ]; then
  gtest=$PWD/$build/googletest
  if [ ! -f "$gtest/lib/cmake/GTest/GTestConfig.cmake" ]; then
    cmake -S /usr/src/googletest -B "$build/googletest-build" -G Ninja \
      -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/toolchain-armhf.cmake" -DCMAKE_BUILD_TYPE=Release -DBUILD_GMOCK=OFF \
      -DCMAKE_CXX_FLAGS="-D_FILE_OFFSET_BITS=64 -D_TIME_BITS=64" -DCMAKE_INSTALL_PREFIX="$gtest" >/dev/null
    cmake --build "$build/googletest-build" -j "$jobs" >/dev/null
    cmake --install "$build/googletest-build" >/dev/null
    rm -rf "$build/googletest-build"
  fi
  gtest_prefix=(-DCMAKE_PREFIX_PATH="$gtest")
fi

# Every test time limit five times as long under the emulator, CTest's and the cases' own
# real-time ones (a camera that must have ended, a console answer that must have come): a
# case takes some five times its time in the x86-64 test build, whose limits they are.
time_scale=${CAMERA_TEST_TIME_SCALE:-5}

# The product's libraries and modules optimised (under the emulator a case's time is its
# instructions'), at -O2: GCC 12's -O1 for ARM drops the upper half of a 32-bit constant it
# moves into a conditional return (the scene engine's surface check answered 0x2001 for
# 0x80f12001; docs/ci.md). The test sources at -O0 -g0, as in the x86-64 test build, where GCC
# also makes none of the bounds warnings its optimiser draws wrongly from the C++ library's
# inlined string and vector copies.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/toolchain-armhf.cmake" "${gtest_prefix[@]}" \
  -DCMAKE_C_FLAGS="-O0 -g0" -DCMAKE_CXX_FLAGS="-O0 -g0" -DCMAKE_C_FLAGS_DEBUG="" -DCMAKE_CXX_FLAGS_DEBUG="" \
  -DCAMERA_LIBRARY_OPTIONS=-O2 -DCAMERA_TEST_TIME_SCALE="$time_scale" \
  -DCAMERA_SANITIZE=OFF -DCAMERA_WERROR=ON -DCAMERA_TESTS=ON -DCAMERA_UNITY=ON >/dev/null

# The simulated codec's encoder at x264's ultrafast preset (the test programs' own default
# too; a case that names a preset keeps it): Debian's armhf libx264 carries none of its
# ARM assembly, so under the emulator the encoder's C code was most of a movie recording
# case's time. The streams keep their structure (the GOP, two B pictures, the profile and
# level, the rate control's ceiling); only the coding tools differ, which no case looks at.
export CAMERA_CODEC_PRESET=${CAMERA_CODEC_PRESET:-ultrafast}

# Death tests fork and run their statement in the child (the default style starts the test
# program again, which the host cannot run without the emulator).
export GTEST_DEATH_TEST_STYLE=${GTEST_DEATH_TEST_STYLE:-fast}
# What the emulator cannot run (docs/ci.md, "What the emulator cannot run"): left out by name,
# here only. A program that starts itself again (the host runs no ARM program without the
# emulator; a death test in the "threadsafe" style does too); a forked child of a threaded program (qemu-user's own assertion ends it); the
# front panel in a browser, whose page and camera run on real time; a movie recorded on real
# time, whose emulated camera takes some 250 ms from the movie key to the encoder's start
# (the case allows the 100 ms of three pictures); a full card's recording at veryfast's rate,
# the lowest, so the longest before the card is full, which the emulated encoder did not end
# within the case's 600 s (its ultrafast and superfast rows run).
emulator_skips=(TestFolder.GoesWhenItsProgramIsKilled FuzzRoot.GoesWhenItsTargetIsEndedInTheMiddleOfItsRun
                Nand.ADmaChannelThatCannotBeHaltedStopsTheMachine
                HdmiModelLifetime.AThreadThatReachesTheModelWhileTheProgramEndsFindsItThere
                ForkedChild.KeepsNoWaitOfTheThreadsThatStayedInTheParent
                MovieRecording.OnRealTimeAMovieLastsFromKeyToKeyAsOnVirtualTime
                'PresetsAndCards/FullCardRecording.TheRecordingStopsWithRoomForItsClosing/veryfast*')
export CAMERA_TEST_SKIP=$(IFS=':'; echo "${emulator_skips[*]}")
emulator_excluded='^FrontPanel[.]ShootPlayAndReplayInABrowser$'

# CI's part (docs/ci.md "The set CI runs"): the parsers and engines where a record's bytes, a
# size or a shift meets the 32-bit processor (the platform, the FAT and exFAT engine, the file
# system, MP4, stills, AVCHD, the AV index, the scene engine's base and text, the flash
# services and libraries), the scene engine's own golden pictures, and camera_main scenarios
# whose card, panel pictures and backup store are compared byte for byte with what the x86-64
# build writes (the cases hold the x86-64 run's sizes, digests and golden pictures), two of
# them screens whose text once came out a coverage level apart on the 32-bit processor, and
# the movie play, whose picture the ARM build's converters once left black.
ci_programs=(platform_tests platform_prfile_tests fs_fsys_tests mp4lib_tests mpr_filter_still_tests
             ifo_hdavc_tests avchd_reader_tests avindex_lib_tests gui_base_tests gui_text_tests
             flashbackup_engine_tests flashbackup_backuplib_tests flashbackup_store_tests gui_engine_tests)
ci_scenarios=(Capture.TheReadmesFirstRunLeavesTheSameCardOnEveryProcessor
              CameraMain.BootsAllTasksAndEndsWithTheScenario
              PlayScreens.ThePlayKeyOnAnEmptyCardsDialogReturnsToShooting
              DateTime.AZoneOutsideTheListStartsOnTheFirstAndLeftWrapsToTheLast
              SettingsScreen.TheFunctionMenuStepsTheDriveModeWithTheDial
              MovieList.TheMoviePlayShowsTheMoviePausedPlaysItAndDeletesIt)
# Left out for time (each some 40 to 60 s under the emulator): the FAT and exFAT engine's
# second and third batches, the flash engine's second.
ci_excluded='^(platform_prfile_tests[.]batch-[23]-of-3|flashbackup_engine_tests[.]batch-2-of-2)$'

ci=0
ctest_args=()
while [ $# -gt 0 ]; do
  case "$1" in
    -R) ctest_args+=(-R "$2"); shift 2 ;;
    --ci) ci=1; shift ;;
    *) echo "test-arm: unknown argument $1 (known: -R REGEX, --ci)" >&2; exit 2 ;;
  esac
done
if [ "$ci" -eq 1 ] && [ ${#ctest_args[@]} -gt 0 ]; then
  echo "test-arm: --ci runs its own set; -R goes with the whole suite" >&2
  exit 2
fi
status=0
if [ "$ci" -eq 1 ]; then
  cmake --build "$build" -j "$jobs" --target "${ci_programs[@]}" camera_main_tests
  labels="^($(IFS='|'; echo "${ci_programs[*]}"))\$"
  scenarios="^($(IFS='|'; echo "${ci_scenarios[*]}" | sed 's/[.]/[.]/g'))\$"
  # The scenarios by name, then the programs by their label (an entry's label is its
  # program's name; CTest takes a name and a label only together).
  ctest --test-dir "$build" -j "$ctest_jobs" --output-on-failure --timeout 900 \
    -R "$scenarios" -L "^camera_main_tests$" "${ctest_args[@]}" || status=$?
  ctest --test-dir "$build" -j "$ctest_jobs" --output-on-failure --timeout 900 \
    -L "$labels" -E "$ci_excluded" "${ctest_args[@]}" || status=$?
  exit "$status"
fi
cmake --build "$build" -j "$jobs"
echo "test-arm: left out under the emulator: ${emulator_skips[*]} FrontPanel.ShootPlayAndReplayInABrowser"
ctest --test-dir "$build" -j "$ctest_jobs" --output-on-failure --timeout 900 -E "$emulator_excluded" \
  "${ctest_args[@]}" || status=$?
exit "$status"
