#!/usr/bin/env bash
# A PC's download of one 24 MiB JPEG over PTP/IP (gphoto2 --get-file through the camera's
# PTP responder and `usb plug ptpip`) against mcopy of the same file from the card image.
# Not a test and not run by ctest; see README.md beside this file.
#   bench/ptpip/ptpip_bench.sh [CAMERA_MAIN] [WORK_DIR]
set -euo pipefail
camera_main=${1:-build/release/main/camera_main}
work=${2:-/tmp/ptpip-bench}
port=15740  # gphoto2 opens its event connection on the standard port
rounds=5
for tool in gphoto2 mkfs.fat mmd mcopy cjpeg python3; do
  command -v "$tool" >/dev/null || { echo "ptpip_bench: $tool is missing (scripts/setup.sh installs it)" >&2; exit 2; }
done
[ -x "$camera_main" ] || { echo "ptpip_bench: no $camera_main (JOBS=4 bash scripts/release_build.sh)" >&2; exit 2; }
camera_main=$(cd "$(dirname "$camera_main")" && pwd)/$(basename "$camera_main")
python3 -c "
import socket
s = socket.socket()
s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
s.bind(('127.0.0.1', $port))" 2>/dev/null || { echo "ptpip_bench: 127.0.0.1:$port is taken" >&2; exit 2; }
rm -rf "$work"
mkdir -p "$work/root/media" "$work/got"
pid=
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
[ -n "${PTPIP_BENCH_KEEP:-}" ] && trap - EXIT
cd "$work"
# Noise compresses badly: 4140 x 3080 pixels at quality 100 make about 24 MiB.
python3 -c "
import os
w, h = 4140, 3080
open('noise.ppm', 'wb').write(b'P6\n%d %d\n255\n' % (w, h) + os.urandom(w * h * 3))"
cjpeg -quality 100 noise.ppm >DSC00001.JPG
rm noise.ppm
size=$(stat -c %s DSC00001.JPG)
mkfs.fat -C -F 32 root/media/card.img 262144 >/dev/null
mmd -i root/media/card.img ::DCIM ::DCIM/100VXDCF
mcopy -i root/media/card.img DSC00001.JPG ::DCIM/100VXDCF/
# A second picture of a few kilobytes: its download is gphoto2's own cost (start, session,
# listing) with next to nothing of the camera's file path.
python3 -c "
w, h = 64, 48
open('small.ppm', 'wb').write(b'P6\n%d %d\n255\n' % (w, h) + bytes((x * 4) % 256 for x in range(w * h * 3)))"
cjpeg -quality 90 small.ppm >DSC00002.JPG
rm small.ppm
mcopy -i root/media/card.img DSC00002.JPG ::DCIM/100VXDCF/
printf 'insert card vx card.img\nwait mark "App Changed" 60\nsetting USB_CONNECTION 2\nusb plug ptpip %s\nwait 3600\n' \
  "$port" >scenario.txt
CAMERA_ROOT=$work/root CAMERA_TIME=real CAMERA_SCENARIO=$work/scenario.txt "$camera_main" >camera.out 2>camera.err &
pid=$!
gp() { gphoto2 --port "ptpip:127.0.0.1:$port" --camera "PTP/IP Camera" "$@"; }
for _ in $(seq 300); do gp --summary >/dev/null 2>&1 && break; sleep 0.2; done
gp --summary >/dev/null 2>&1 || { echo "ptpip_bench: the camera's PTP/IP bridge did not answer" >&2; exit 1; }
# Milliseconds of one command, wall clock.
ms() { local a b; a=$(date +%s%N); "$@" >/dev/null 2>&1; b=$(date +%s%N); echo $(((b - a) / 1000000)); }
median() { sort -n | awk '{v[NR]=$1} END {print v[int((NR + 1) / 2)]}'; }
gp_times=$(for _ in $(seq $rounds); do (cd got && rm -f DSC00001.JPG && ms gp --get-file 1); done | median)
cmp -s got/DSC00001.JPG DSC00001.JPG || { echo "ptpip_bench: the downloaded file differs" >&2; exit 1; }
small_times=$(for _ in $(seq $rounds); do (cd got && rm -f DSC00002.JPG && ms gp --get-file 2); done | median)
cmp -s got/DSC00002.JPG DSC00002.JPG || { echo "ptpip_bench: the small file differs (is it file 2?)" >&2; exit 1; }
mc_times=$(for _ in $(seq $rounds); do rm -f copy.jpg; ms mcopy -n -i root/media/card.img ::DCIM/100VXDCF/DSC00001.JPG copy.jpg; done | median)
echo "file: $size bytes; gphoto2 --get-file median $gp_times ms; mcopy median $mc_times ms (of $rounds rounds)"
awk -v g="$gp_times" -v m="$mc_times" 'BEGIN {printf "gphoto2 / mcopy: %.2f (the requirement: at most 2)\n", (m > 0 ? g / m : 0)}'
# What is the camera's: the big download less the small one (gphoto2's start and session).
echo "gphoto2 --get-file of the $(stat -c %s DSC00002.JPG)-byte picture median $small_times ms"
awk -v g="$gp_times" -v s="$small_times" -v m="$mc_times" 'BEGIN {
  printf "the camera part (big less small): %d ms; against mcopy: %.2f\n", g - s, (m > 0 ? (g - s) / m : 0) }'
