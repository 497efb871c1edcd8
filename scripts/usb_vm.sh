#!/usr/bin/env bash
# A virtual machine with a real Linux kernel on the camera's USB cable: Debian's QEMU and
# kernel, and a small system in the initramfs (busybox, lsusb, gphoto2 and the libraries they
# load, copied from this machine). The camera's end is `usb plug vm PORT` (docs/host.md).
#   scripts/usb_vm.sh initramfs OUT [PROGRAM...]
#                                     makes the initramfs OUT (gzip'd newc cpio), with each
#                                     (static) PROGRAM in its /bin
#   scripts/usb_vm.sh boot PORT [INITRAMFS [STATE]]
#                                     boots the machine with its xHCI's usb-redir device on
#                                     127.0.0.1:PORT ("none": no USB) and its serial console here
#                                     (Ctrl-A X ends it); with STATE, the machine goes on from
#                                     the saved state instead of booting (no "guest: ready"
#                                     then: its shell is already reading the console);
#                                     CAMERA_VM_ACCEL=kvm|tcg overrides the choice of KVM
#   scripts/usb_vm.sh state OUT INITRAMFS
#                                     boots the machine on INITRAMFS with no device on its
#                                     xHCI and saves its state at "guest: ready"
#                                     to OUT (QEMU's migration stream, some 150 MB), for boot's
#                                     STATE on the same QEMU, kernel, INITRAMFS and accelerator
#   scripts/usb_vm.sh accel OUT INITRAMFS
#                                     writes "kvm" to OUT when /dev/kvm boots the machine (a nested
#                                     one may boot nothing) within 15 s, its kernel's first lines
#                                     within 5 s, else "tcg"
# The guest's init loads the USB, SCSI and file-system modules and prints "guest: ready"; then
# its console runs each line it reads as a shell command and answers "@@end STATUS" after it.
set -euo pipefail

kernel_image() { ls /boot/vmlinuz-* 2>/dev/null | sort -V | tail -n 1; }

# Every shared library a program loads, and the loader.
libraries_of() { ldd "$@" 2>/dev/null | awk '$2 == "=>" && $3 ~ /^\// {print $3} $1 ~ /^\/.*[^:]$/ {print $1}' | sort -u; }

# The scratch folder of this run, removed however it ends, and the machine it started in the
# background, ended with it.
scratch=""
background=""
trap '[ -z "$background" ] || kill -9 "$background" 2>/dev/null; [ -z "$scratch" ] || rm -rf "$scratch"' EXIT

make_initramfs() {
  local out=$1 image version
  shift
  image=$(kernel_image)
  [ -n "$image" ] || { echo "usb_vm: no kernel in /boot (scripts/setup.sh installs linux-image-amd64)" >&2; exit 1; }
  version=${image#/boot/vmlinuz-}
  scratch=$(mktemp -d "${TMPDIR:-/tmp}/camera-test-usbvm.XXXXXX")
  local work=$scratch
  mkdir -p "$work"/{bin,dev,proc,sys,mnt,tmp,lib/modules}
  cp /bin/busybox "$work/bin/busybox"
  # The host controller, the mass-storage class drivers (bulk-only and UAS), SCSI disks and the
  # card's file systems, in the order their dependencies load.
  local module
  for module in xhci-pci usb-storage uas sd_mod vfat exfat nls_ascii nls_cp437 nls_iso8859-1 nls_utf8; do
    modprobe --show-depends -S "$version" "$module"
  done | awk '$1 == "insmod" && !seen[$2]++ {print $2}' | while read -r module; do
    cp "$module" "$work/lib/modules/"
    basename "$module" >>"$work/modules.order"
  done
  # lsusb and gphoto2 with the libraries they link and those libgphoto2 opens itself (its
  # still-image camera driver and its USB port).
  local plugins programs file
  plugins=$(ls /usr/lib/x86_64-linux-gnu/libgphoto2/*/ptp2.so /usr/lib/x86_64-linux-gnu/libgphoto2_port/*/usb1.so)
  programs="$(command -v lsusb) $(command -v gphoto2)"
  for file in $programs $plugins $(libraries_of $programs $plugins); do
    mkdir -p "$work$(dirname "$file")"
    cp -L "$file" "$work$file"
  done
  local extra
  for extra in "$@"; do cp "$extra" "$work/bin/"; done
  mkdir -p "$work/lib64"
  [ -e "$work/lib64/ld-linux-x86-64.so.2" ] || cp -L /lib64/ld-linux-x86-64.so.2 "$work/lib64/"
  cat >"$work/init" <<'EOF'
#!/bin/busybox sh
/bin/busybox --install -s /bin
export PATH=/bin:/usr/bin HOME=/tmp
mount -t proc proc /proc
mount -t sysfs sysfs /sys
mount -t devtmpfs devtmpfs /dev
for module in $(cat /modules.order); do insmod /lib/modules/$module; done
stty -F /dev/ttyS0 -echo
echo "guest: ready" >/dev/ttyS0
while read -r line; do
  eval "$line"
  echo "@@end $?"
done </dev/ttyS0 >/dev/ttyS0 2>&1
poweroff -f
EOF
  chmod +x "$work/init"
  (cd "$work" && find . | cpio -o -H newc --quiet | gzip -1) >"$out"
  rm -rf "$work"
  scratch=""
}

# The accelerator's options: KVM where /dev/kvm is there, else software emulation;
# CAMERA_VM_ACCEL=kvm or tcg chooses.
accel_options() {
  local choice=${CAMERA_VM_ACCEL:-}
  if [ -z "$choice" ]; then
    choice=tcg
    [ -r /dev/kvm ] && [ -w /dev/kvm ] && choice=kvm
  fi
  if [ "$choice" = kvm ]; then echo "-accel kvm -cpu host"; else echo "-accel tcg -cpu max"; fi
}

# The machine's options but its accelerator and its USB, the same for a boot and a saved
# state (a state goes on only on the machine it was saved from).
machine_options() {
  local initramfs=$1
  machine=(-machine q35 -m 512 -smp 1 -nodefaults -no-reboot -display none
    -kernel "$(kernel_image)" -initrd "$initramfs" -append "console=ttyS0 quiet loglevel=3 panic=-1")
}

# Plugs the usb-redir device on 127.0.0.1:PORT into the xHCI of the machine whose QMP socket
# is the abstract one NAME, once the machine runs: a device plugged while its state still
# loads would have the loaded (unplugged) state put over what the camera had told it.
plug_when_running() {
  python3 - "$1" "$2" <<'QMP'
import json, socket, sys, time
name, port = sys.argv[1], sys.argv[2]
qmp = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
for _ in range(1200):
    try:
        qmp.connect("\0" + name)
        break
    except OSError:
        time.sleep(0.05)
else:
    sys.exit("usb_vm: the machine's QMP socket did not open")
stream = qmp.makefile("rw")
stream.readline()  # the greeting

def ask(command, **arguments):
    stream.write(json.dumps({"execute": command, "arguments": arguments}) + "\n")
    stream.flush()
    while True:
        line = stream.readline()
        if not line:
            sys.exit("usb_vm: the machine ended")
        answer = json.loads(line)
        if "error" in answer:
            sys.exit("usb_vm: %s: %s" % (command, answer["error"]))
        if "return" in answer:
            return answer["return"]

ask("qmp_capabilities")
while ask("query-status")["status"] != "running":
    time.sleep(0.05)
for line in ("chardev-add socket,id=camera,host=127.0.0.1,port=%s,reconnect=1" % port,
             "device_add usb-redir,chardev=camera,bus=xhci.0,id=camera-usb"):
    said = ask("human-monitor-command", **{"command-line": line})
    if said.strip():
        sys.exit("usb_vm: %s: %s" % (line, said.strip()))
QMP
}

boot() {
  local port=$1 initramfs=${2:-} state=${3:-}
  if [ -z "$initramfs" ]; then
    local made
    made=$(mktemp -d "${TMPDIR:-/tmp}/camera-test-usbvm-boot.XXXXXX")
    make_initramfs "$made/initramfs.gz"
    scratch=$made
    initramfs=$made/initramfs.gz
  fi
  local accel machine
  read -r -a accel <<<"$(accel_options)"
  machine_options "$initramfs"
  local usb=(-device qemu-xhci,id=xhci -chardev "socket,id=camera,host=127.0.0.1,port=$port,reconnect=1"
    -device usb-redir,chardev=camera,bus=xhci.0)
  [ "$port" = none ] && usb=()
  local incoming=()
  if [ -n "$state" ]; then
    [ -r "$state" ] || { echo "usb_vm: no saved state $state" >&2; exit 1; }
    # The saved machine has its xHCI but no device on it: the camera's is plugged once the
    # machine goes on, through a QMP socket of this process's own (its id is QEMU's below).
    local qmp=camera-usb-vm-$$
    usb=(-device qemu-xhci,id=xhci -chardev "socket,id=qmp,path=$qmp,abstract=on,server=on,wait=off"
      -mon chardev=qmp,mode=control)
    incoming=(-incoming "exec:cat '$state'")
    [ "$port" = none ] || plug_when_running "$qmp" "$port" >&2 &
  fi
  local run=()
  # Without a scratch initramfs to remove afterwards, qemu takes this process's place: whoever
  # started the script ends the machine by ending it.
  [ -n "$scratch" ] || run=(exec)
  "${run[@]}" qemu-system-x86_64 "${accel[@]}" "${machine[@]}" "${usb[@]}" -serial mon:stdio "${incoming[@]}"
}

# Boots the machine with its serial console in a file and its monitor on a pipe, and at
# "guest: ready" migrates it into OUT. Its xHCI has no device: boot plugs the camera's.
save_state() {
  local out=$1 initramfs=$2 accel machine
  read -r -a accel <<<"$(accel_options)"
  machine_options "$initramfs"
  scratch=$(mktemp -d "${TMPDIR:-/tmp}/camera-test-usbvm-state.XXXXXX")
  mkfifo "$scratch/monitor"
  qemu-system-x86_64 "${accel[@]}" "${machine[@]}" -device qemu-xhci,id=xhci \
    -serial "file:$scratch/console.txt" -monitor stdio \
    <"$scratch/monitor" >"$scratch/monitor.txt" 2>&1 &
  background=$!
  exec 3>"$scratch/monitor"
  local i status=failed
  for ((i = 0; i < 2400; ++i)); do
    grep -q "guest: ready" "$scratch/console.txt" 2>/dev/null && break
    kill -0 "$background" 2>/dev/null || break
    sleep 0.1
  done
  if grep -q "guest: ready" "$scratch/console.txt" 2>/dev/null; then
    echo "migrate \"exec:cat >'$scratch/state'\"" >&3
    for ((i = 0; i < 1200; ++i)); do
      echo "info migrate" >&3
      sleep 0.1
      if grep -q "^Migration status: completed" "$scratch/monitor.txt"; then status=completed; break; fi
      grep -q "^Migration status: failed" "$scratch/monitor.txt" && break
    done
  fi
  echo quit >&3
  exec 3>&-
  wait "$background" || true
  background=""
  if [ "$status" != completed ] || [ ! -s "$scratch/state" ]; then
    echo "usb_vm: the machine's state was not saved" >&2
    cat "$scratch/console.txt" "$scratch/monitor.txt" >&2 2>/dev/null || true
    exit 1
  fi
  mv "$scratch/state" "$out"
}

probe_accel() {
  local out=$1 initramfs=$2 choice=tcg machine i
  machine_options "$initramfs"
  # Without "quiet" a kernel that runs has its first lines on the console within a second or
  # so; a /dev/kvm that boots nothing shows none, and is given up after 5 s instead of 15.
  machine[${#machine[@]}-1]="console=ttyS0 panic=-1"
  if [ -r /dev/kvm ] && [ -w /dev/kvm ]; then
    scratch=$(mktemp -d "${TMPDIR:-/tmp}/camera-test-usbvm-accel.XXXXXX")
    qemu-system-x86_64 -accel kvm -cpu host "${machine[@]}" -serial "file:$scratch/console.txt" \
      </dev/null >/dev/null 2>&1 &
    background=$!
    for ((i = 0; i < 150; ++i)); do
      if grep -q "guest: ready" "$scratch/console.txt" 2>/dev/null; then choice=kvm; break; fi
      kill -0 "$background" 2>/dev/null || break
      [ "$i" -ge 50 ] && [ ! -s "$scratch/console.txt" ] && break
      sleep 0.1
    done
    kill -9 "$background" 2>/dev/null || true
    wait "$background" 2>/dev/null || true
    background=""
  fi
  echo "$choice" >"$out"
}

case "${1:-}" in
  initramfs) [ $# -ge 2 ] || { echo "usage: $0 initramfs OUT [PROGRAM...]" >&2; exit 2; }; shift; make_initramfs "$@" ;;
  boot) [ $# -ge 2 ] || { echo "usage: $0 boot PORT [INITRAMFS [STATE]]" >&2; exit 2; }; boot "$2" "${3:-}" "${4:-}" ;;
  state) [ $# -eq 3 ] || { echo "usage: $0 state OUT INITRAMFS" >&2; exit 2; }; save_state "$2" "$3" ;;
  accel) [ $# -eq 3 ] || { echo "usage: $0 accel OUT INITRAMFS" >&2; exit 2; }; probe_accel "$2" "$3" ;;
  --help) sed -n '2,25p' "$0" | sed 's/^# \{0,1\}//' ;;
  *) echo "usage: $0 initramfs OUT [PROGRAM...] | boot PORT [INITRAMFS [STATE]] | state OUT INITRAMFS | accel OUT INITRAMFS" >&2; exit 2 ;;
esac
