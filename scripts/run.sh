#!/usr/bin/env bash
# Builds camera_main and the host tools and runs the camera on the simulated hardware, as a
# camera a person can hold: a card in the Vexa Card slot ($CAMERA_ROOT/media/card.img, a
# 1 GiB FAT32 card made on the first run), real time, and the front panel on
# 127.0.0.1:8640 (the next free port when that one is taken), whose address comes first.
# CAMERA_ROOT, CAMERA_SCENARIO, CAMERA_TIME and CAMERA_PANEL pass through (see docs/host.md):
# CAMERA_PANEL chooses the port (0: any free one; off: no panel), CAMERA_SCENARIO replaces
# the start's card insertion by that scenario, CAMERA_TIME=virtual turns the panel off.
# Relative paths are taken from the folder this script was started in. Standard output is
# the camera's own console; what this script says goes to standard error, the panel's
# address last before the camera's own lines (both kept in $CAMERA_ROOT/sim/run-*.txt).
set -euo pipefail
caller=$PWD
cd "$(dirname "$0")/.."
repo=$PWD

# The camera's own checks, before the build: it refuses any other value, an empty one too.
case "${CAMERA_TIME-real}" in
  real|virtual) ;;
  *) echo "run.sh: CAMERA_TIME is \"$CAMERA_TIME\"; it takes real or virtual (unset: real)" >&2
     exit 2 ;;
esac
panel_default=8640
if [ "${CAMERA_TIME-real}" = virtual ] && [ -z "${CAMERA_PANEL+set}" ]; then
  echo "run.sh: CAMERA_TIME=virtual: no front panel (it runs on a person's time)" >&2
  export CAMERA_PANEL=off
fi
case "${CAMERA_PANEL-$panel_default}" in
  off) ;;
  ''|*[!0-9]*) echo "run.sh: CAMERA_PANEL is \"$CAMERA_PANEL\"; it takes a port (1 to 65535, 0: a free one) or off" >&2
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

# The card, once: what a new camera comes with.
card=$CAMERA_ROOT/media/card.img
if [ ! -e "$card" ]; then
  mkdir -p "$CAMERA_ROOT/media"
  truncate -s 1G "$card"
  mkfs.fat -F 32 -n CARD "$card" >/dev/null
  echo "run.sh: made $card (a 1 GiB FAT32 card)" >&2
fi
if [ -z "${CAMERA_SCENARIO:-}" ]; then
  mkdir -p "$CAMERA_ROOT/sim"
  start=$CAMERA_ROOT/sim/run-start.txt
  printf '# scripts/run.sh: the card in the Vexa Card slot at the start\ninsert card vx card.img\n' >"$start"
  export CAMERA_SCENARIO=$start
  scenario="$start (the card in the Vexa Card slot)"
else
  scenario=$CAMERA_SCENARIO
fi

# The panel's port: the one asked for, else the first free one from 8640 on.
port_taken() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }
if [ -z "${CAMERA_PANEL+set}" ]; then
  port=$panel_default
  while port_taken "$port"; do
    port=$((port + 1))
    if [ "$port" -gt $((panel_default + 100)) ]; then
      echo "run.sh: 127.0.0.1:$panel_default to $((port - 1)) are taken; set CAMERA_PANEL" >&2
      exit 2
    fi
  done
  [ "$port" = "$panel_default" ] || echo "run.sh: 127.0.0.1:$panel_default is taken; the front panel takes $port" >&2
  export CAMERA_PANEL=$port
fi

tools=$repo/$build/tools
banner() {
  cat >&2 <<BANNER

camera_main on simulated hardware (CAMERA_TIME=${CAMERA_TIME-real})
  CAMERA_ROOT      $CAMERA_ROOT
  scenario         $scenario
  marks            $CAMERA_ROOT/proc/sched_clock
  binary logs      $tools/blogdump/blogdump $CAMERA_ROOT/dev/blog_event
  test command     CAMERA_ROOT=$CAMERA_ROOT $tools/testcmd/testcmd cmnsrv thread
  card images      $tools/cardimg/cardimg ls $card
  console          socat - $CAMERA_ROOT/dev/monitor   (the "MON>" console, a line at a time; its SYS runs host commands as you)
  stop             Ctrl-C (or SIGTERM): the camera ends with status 0
  the camera's console follows on standard output
  front panel      $1
BANNER
}
if [ "$CAMERA_PANEL" = off ]; then
  banner "off (CAMERA_PANEL=off)"
  exec "$build/main/camera_main"
fi

# The camera says its panel's address as soon as it holds the port; its output waits in two
# files of the root until this script has said the address, which so comes last before the
# camera's own lines (standard error, then standard output, each in its order). A camera that
# ends before (another one holds the root, a bad setting) ends this script with its status.
url_file=$CAMERA_ROOT/sim/panel.url
out_file=$CAMERA_ROOT/sim/run-stdout.txt
err_file=$CAMERA_ROOT/sim/run-stderr.txt
mkdir -p "$CAMERA_ROOT/sim"
: >"$out_file"
: >"$err_file"
before=$(cat "$url_file" 2>/dev/null || true)
"$build/main/camera_main" <&0 >"$out_file" 2>"$err_file" &  # the terminal stays its standard input
camera=$!
trap 'kill -TERM "$camera" 2>/dev/null || true' TERM
trap 'kill -INT "$camera" 2>/dev/null || true' INT
address=
while kill -0 "$camera" 2>/dev/null; do
  now=$(cat "$url_file" 2>/dev/null || true)
  if [ -n "$now" ] && [ "$now" != "$before" ]; then
    address=$now
    break
  fi
  sleep 0.05
done
[ -n "$address" ] && banner "$address (open it in a browser on this machine)"
# The copies follow the files until the camera ends; a Ctrl-C is the camera's, not theirs.
(trap '' INT; exec tail -n +1 -s 0.1 -f --pid="$camera" "$err_file" >&2) &
err_copy=$!
(trap '' INT; exec tail -n +1 -s 0.1 -f --pid="$camera" "$out_file") &
out_copy=$!
status=0
while :; do
  status=0
  wait "$camera" || status=$?
  kill -0 "$camera" 2>/dev/null || break  # a signal ended the wait, not the camera
done
wait "$err_copy" "$out_copy" 2>/dev/null || true
exit "$status"
