#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need. Idempotent: asks apt only
# when something is missing.
set -euo pipefail

packages=(cmake ninja-build g++ clang libgtest-dev libgmock-dev libbenchmark-dev ccache
          dosfstools exfatprogs mtools libjpeg62-turbo-dev zlib1g-dev
          libjpeg-turbo-progs libimage-exiftool-perl exiv2 ffmpeg atomicparsley)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  echo "setup: installing ${missing[*]}"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq "${missing[@]}" >/dev/null
fi
