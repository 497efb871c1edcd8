#!/usr/bin/env bash
# Installs the Debian packages the build and the tests use. Idempotent: asks apt only
# when something is missing, and then needs root or sudo.
#   scripts/setup.sh          what scripts/run.sh and scripts/test.sh need
#   scripts/setup.sh fuzz     the same (clang, which the fuzz build needs, is always installed)
#   scripts/setup.sh arm      the same, and what the 32-bit ARM build (scripts/test-arm.sh) needs:
#                             the cross compiler, qemu-user and the armhf libraries (multiarch)
set -euo pipefail

# cmake, ninja, g++, GoogleTest and ccache build; clang and lld build and link the tests
# (scripts/test.sh); dosfstools, exfatprogs and mtools read and check the card images the
# tests write.
packages=(cmake ninja-build g++ clang lld libgtest-dev ccache dosfstools exfatprogs mtools)
# zlib: the decompressor's model; jpeg tools, exiftool and exiv2 write and read the stills the
# parser's tests check.
packages+=(zlib1g-dev libjpeg-turbo-progs libimage-exiftool-perl exiv2)
# libjpeg-turbo encodes the companion's stills and decodes those it draws; jpeginfo checks them.
packages+=(libjpeg62-turbo-dev jpeginfo)
# ffmpeg makes the movies the MP4 library reads; ffprobe and AtomicParsley check what it writes.
packages+=(ffmpeg atomicparsley)
# bd_info reads the navigation files the AVCHD database writes.
packages+=(libbluray-bin)
# tsreport -b (tstools) times each picture's arrival against its decoding in a recording.
packages+=(tstools)
# FreeType and the DejaVu faces: the scene engine's text layout; libpng: the panel's snapshots.
packages+=(libfreetype-dev fonts-dejavu-core libpng-dev)
# sg3-utils decodes the mass-storage function's SCSI answers (sg_inq, sg_vpd, sg_decode_sense).
packages+=(sg3-utils)
# swfparser (python3-yaswfp) reads the SWF movies the scene generator writes for the player.
packages+=(python3-yaswfp)
# edid-decode checks the EDIDs the simulated TV offers against the HDMI driver's parse.
packages+=(edid-decode)
# xmllint (libxml2-utils) checks every direct-print text the camera writes.
packages+=(libxml2-utils)
# cec-ctl (v4l-utils) reads the simulated CEC line's pin trace (--analyze-pin).
packages+=(v4l-utils)
# gphoto2 is the PC's picture-transfer program that reads the camera's pictures over PTP/IP.
packages+=(gphoto2)
# The camera's USB device on a real kernel: the usbredir protocol's parser (the camera's side
# of the bridge, sim/usb), Debian's QEMU and kernel for the virtual machine the tests boot, and
# busybox-static and usbutils (lsusb) for the small system the tests put in its initramfs.
packages+=(libusbredirparser-dev qemu-system-x86 linux-image-amd64 busybox-static usbutils)
# socat opens the "MON>" console's terminal ($CAMERA_ROOT/dev/monitor) from a shell.
packages+=(socat)
# tesseract reads the panel's snapshots for the random user's screens-clean check (tools/monkey).
packages+=(tesseract-ocr tesseract-ocr-eng)
# libavcodec, libavformat, libavutil, libswscale and libswresample: the simulated companion's movie
# codec decodes H.264 and MPEG-2 and encodes H.264 (its libx264 encoder) and AAC; the scene reads
# the user's pictures, movies and sounds (sim/libav).
packages+=(libavcodec-dev libavformat-dev libavutil-dev libswscale-dev libswresample-dev pkg-config)
# cpp-httplib serves the front panel (sim/panel); headless Chromium, its driver and Selenium
# are the real browser its tests load the page in, Pillow reads the pictures they compare,
# and pidstat (sysstat) measures what the open panel costs.
packages+=(libcpp-httplib-dev chromium chromium-driver python3-selenium python3-pil sysstat)
# valgrind runs camera_main under another thread schedule (--tool=none) and counts its
# instructions (--tool=callgrind), a measure that does not depend on the machine's load.
packages+=(valgrind)
# The 32-bit ARM build: GCC's cross compiler, qemu-user that runs its programs (without
# qemu-user-binfmt: the cases name the emulator themselves, nothing on the host is handed to it),
# GoogleTest's armhf build (libgtest-dev:armhf, of the host's libgtest-dev's version: the ARM
# build links it instead of compiling GoogleTest's sources itself) and the armhf twins of the
# libraries the product and its tests link.
arm_packages=(g++-arm-linux-gnueabihf qemu-user googletest libgtest-dev:armhf)
arm_packages+=(libc6-dev:armhf zlib1g-dev:armhf libjpeg62-turbo-dev:armhf libpng-dev:armhf libfreetype-dev:armhf)
arm_packages+=(libavcodec-dev:armhf libavformat-dev:armhf libavutil-dev:armhf libswscale-dev:armhf libswresample-dev:armhf)
arm_packages+=(libcpp-httplib-dev:armhf)
arm_packages+=(libbenchmark-dev:armhf libusbredirparser-dev:armhf)
arm=0
for wish in "$@"; do
  case "$wish" in
    fuzz) packages+=(clang) ;;
    arm) arm=1 ;;
    *) echo "setup: unknown argument $wish (known: fuzz, arm)" >&2; exit 2 ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
missing_arm=()
if [ "$arm" -eq 1 ]; then
  for p in "${arm_packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing_arm+=("$p")
  done
fi
[ ${#missing[@]} -eq 0 ] && [ ${#missing_arm[@]} -eq 0 ] && exit 0

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null; then
    echo "setup: these Debian packages are missing: ${missing[*]} ${missing_arm[*]}" >&2
    echo "setup: installing them needs root or sudo; run as root:" >&2
    [ "$arm" -eq 1 ] && echo "  dpkg --add-architecture armhf" >&2
    echo "  apt-get install ${missing[*]} ${missing_arm[*]}" >&2
    exit 1
  fi
  sudo_cmd=(sudo)
fi
if [ ${#missing_arm[@]} -gt 0 ] && ! dpkg --print-foreign-architectures | grep -qx armhf; then
  echo "setup: adding the armhf architecture (multiarch)" >&2
  "${sudo_cmd[@]}" dpkg --add-architecture armhf
fi
echo "setup: installing ${missing[*]} ${missing_arm[*]}" >&2
"${sudo_cmd[@]}" apt-get update -qq
if [ ${#missing[@]} -gt 0 ]; then
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "${missing[@]}" >/dev/null
fi
[ ${#missing_arm[@]} -eq 0 ] && exit 0
# An armhf library and its amd64 twin must be of one version (multiarch), and apt would
# rather upgrade the installed amd64 one than take an older armhf one. Where the archive
# still has the version of the installed twin, the armhf one is asked for at that version,
# so that the host's own libraries, and the builds that use them, stay as they are; only a
# twin the archive no longer has is upgraded (a point release's or a security update).
# Recommendations stay out: qemu-user's would register a host-wide handler for ARM programs.
pins=()
for _ in 1 2 3 4 5 6; do
  plan=$(apt-get -s --no-install-recommends install "${missing_arm[@]}" "${pins[@]}" 2>/dev/null) || break
  new=()
  while read -r name installed; do
    [ -n "$name" ] || continue
    grep -q "^Inst $name:armhf " <<<"$plan" || continue
    apt-cache madison "$name:armhf" | awk -F'|' '{gsub(/ /, "", $2); print $2}' | grep -qxF "$installed" || continue
    new+=("$name:armhf=$installed")
  done < <(sed -nE 's/^Inst ([^ :]+) \[([^]]+)\] .*\[amd64\].*/\1 \2/p' <<<"$plan")
  [ ${#new[@]} -eq 0 ] && break
  pins+=("${new[@]}")
done
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends \
  "${missing_arm[@]}" "${pins[@]}" >/dev/null
