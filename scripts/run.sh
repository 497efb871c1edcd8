#!/usr/bin/env bash
# Builds camera_main and runs it on the simulated hardware. CAMERA_ROOT, CAMERA_SCENARIO
# and CAMERA_TIME pass through (see the README).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

build=build/release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCAMERA_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target camera_main
export CAMERA_ROOT=${CAMERA_ROOT:-$PWD/camera-root}
exec "$build/main/camera_main"
