#!/usr/bin/env bash
# Builds camera_main and the host tools and runs the camera on the simulated hardware.
# CAMERA_ROOT, CAMERA_SCENARIO and CAMERA_TIME pass through (see the README); relative
# paths are taken from the folder this script was started in. Standard output is the
# camera's own console; what this script says goes to standard error.
set -euo pipefail
caller=$PWD
cd "$(dirname "$0")/.."
repo=$PWD

# The camera's own check, before the build: it refuses any other value, an empty one too.
case "${CAMERA_TIME-real}" in
  real|virtual) ;;
  *) echo "run.sh: CAMERA_TIME is \"$CAMERA_TIME\"; it takes real or virtual (unset: real)" >&2
     exit 2 ;;
esac
bash scripts/setup.sh

absolute() {  # a path as given, taken from the caller's folder when relative
  case "$1" in
    /*) printf '%s\n' "$1" ;;
    *) printf '%s\n' "$caller/$1" ;;
  esac
}
export CAMERA_ROOT=$(absolute "${CAMERA_ROOT:-$repo/camera-root}")
if [ -n "${CAMERA_SCENARIO:-}" ]; then
  export CAMERA_SCENARIO=$(absolute "$CAMERA_SCENARIO")
fi

build=build/release
bash scripts/release_build.sh >&2

tools=$repo/$build/tools
if [ -n "${CAMERA_SCENARIO:-}" ]; then
  scenario=$CAMERA_SCENARIO
else
  scenario="none: without a key pressed, auto power off shuts the camera down after a minute
                   of camera time and the run ends with status 0; the line 00115000 00 in
                   $CAMERA_ROOT/nv/bkup.txt keeps it on (README \"Host settings\")"
fi
cat >&2 <<BANNER

camera_main on simulated hardware (CAMERA_TIME=${CAMERA_TIME-real})
  CAMERA_ROOT      $CAMERA_ROOT
  scenario         $scenario
  marks            $CAMERA_ROOT/proc/sched_clock
  binary logs      $tools/blogdump/blogdump $CAMERA_ROOT/dev/blog_event
  test command     CAMERA_ROOT=$CAMERA_ROOT $tools/testcmd/testcmd cmnsrv thread
  card images      $tools/cardimg/cardimg ls IMAGE
  console          socat - $CAMERA_ROOT/dev/monitor   (the "MON>" console, a line at a time; its SYS runs host commands as you)
  stop             Ctrl-C (or SIGTERM): the camera ends with status 0
  the camera's console follows on standard output

BANNER
exec "$build/main/camera_main"
