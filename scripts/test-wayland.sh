#!/usr/bin/env bash
# Boots a virtual machine with Debian's kernel and this machine's own files (shared read-only,
# with a memory layer on top), and there runs the Pressiva built in build/ on a real Wayland
# compositor against the real kernel: sway on a headless output reading input through libinput,
# the project's key recorder as the focused window, uinput loaded by the project's modules-load
# file and udevd with the project's rule. Prints a PASS or FAIL line per check and exits non-zero
# when any check fails or the machine does not finish.
#   usage: scripts/test-wayland.sh [build-dir]
set -euo pipefail
cd "$(dirname "$0")/.."
checkout=$(pwd)
build_dir=$(realpath "${1:-build}")
vm_dir=$checkout/scripts/wayland-vm

# PRESSIVA_WAYLAND_VM_KEEP=1 keeps the machine's console and logs for a look afterwards.
# Far more than a run takes (a few minutes in QEMU's emulator): only a machine that hangs meets it.
VM_TIMEOUT_S=${PRESSIVA_WAYLAND_VM_TIMEOUT_S:-1200}
VM_MEMORY_MB=2048

fail() { echo "test-wayland: $*" >&2; exit 1; }

for program in src/app/pressiva tests/keyboard/linux/wayland_key_recorder tests/keyboard/linux/wayland_keyboard_probe; do
  [[ -x $build_dir/$program ]] || fail "no $build_dir/$program: build Pressiva first (scripts/setup.sh)"
done

# The newest kernel whose modules are installed.
kernel_version=
for image in /boot/vmlinuz-*; do
  [[ -e $image ]] || continue
  version=${image#/boot/vmlinuz-}
  [[ -d /lib/modules/$version ]] && kernel_version=$version
done
[[ -n $kernel_version ]] ||
  fail "no kernel image with modules in /boot: apt-get install linux-image-amd64"
kernel=/boot/vmlinuz-$kernel_version
[[ -r $kernel ]] || fail "$kernel is not readable"
modules=/lib/modules/$kernel_version

# The initramfs: busybox, and the modules that mounting the shared root needs, in load order.
# Built once for each kernel, busybox and init script, and kept outside the checkout.
command -v modprobe >/dev/null || fail "modprobe is missing: apt-get install kmod"
mapfile -t module_files < <(for module in virtio_pci 9pnet_virtio 9p overlay; do
  modprobe --set-version "$kernel_version" --show-depends "$module"
done | awk '$1 == "insmod" && !seen[$2]++ { print $2 }')
((${#module_files[@]})) || fail "kernel $kernel_version lacks the virtio, 9p or overlay modules"
busybox=$(command -v busybox) || fail "busybox is missing: apt-get install busybox"
mapfile -t libraries < <(ldd "$busybox" | grep -o '/[^ ]*' | sort -u)
key=$(cat "$vm_dir/initramfs-init" "$busybox" "${libraries[@]}" "${module_files[@]}" |
        sha256sum | cut -c1-16)
cache_dir=${XDG_CACHE_HOME:-$HOME/.cache}/pressiva/wayland-vm
initramfs=$cache_dir/initramfs-$kernel_version-$key.cpio.gz
if [[ ! -s $initramfs ]]; then
  echo "test-wayland: building $initramfs"
  mkdir -p "$cache_dir"
  staging=$(mktemp -d)
  trap 'rm -rf "$staging"' EXIT
  mkdir -p "$staging"/{bin,modules,proc,sys,dev}
  cp "$busybox" "$staging/bin/busybox"
  for applet in sh mount umount insmod mkdir cat switch_root; do
    ln -s busybox "$staging/bin/$applet"
  done
  for library in "${libraries[@]}"; do
    mkdir -p "$staging$(dirname "$library")"
    cp -L "$library" "$staging$library"
  done
  for file in "${module_files[@]}"; do
    cp "$file" "$staging/modules/"
    basename "$file" .ko >>"$staging/modules/order"
  done
  install -m 755 "$vm_dir/initramfs-init" "$staging/init"
  (cd "$staging" && find . | LC_ALL=C sort | cpio -o -H newc --quiet | gzip -1) >"$initramfs.tmp"
  mv "$initramfs.tmp" "$initramfs"
  rm -rf "$staging"
  trap - EXIT
  # Older builds of the initramfs are of no more use.
  find "$cache_dir" -name 'initramfs-*.cpio.gz' ! -path "$initramfs" -delete
fi

# The kernel unpacked, booted through its PVH entry: QEMU's emulator takes most of a minute to
# unpack the compressed image at every boot.
vmlinux=$cache_dir/vmlinux-$kernel_version-$(sha256sum "$kernel" | cut -c1-16)
if [[ ! -s $vmlinux ]]; then
  echo "test-wayland: unpacking $kernel into $vmlinux"
  mkdir -p "$cache_dir"
  # The compressed kernel sits at payload_offset (0x248 in the boot header) past the setup
  # sectors (their count at 0x1f1, plus the boot sector).
  payload=$(python3 -c 'import struct, sys
image = open(sys.argv[1], "rb").read()
print((image[0x1f1] + 1) * 512 + struct.unpack_from("<I", image, 0x248)[0])' "$kernel")
  tail -c +$((payload + 1)) "$kernel" | xz -dc --single-stream >"$vmlinux.tmp" 2>/dev/null ||
    [[ -s $vmlinux.tmp ]] || fail "could not unpack $kernel"
  mv "$vmlinux.tmp" "$vmlinux"
  find "$cache_dir" -name 'vmlinux-*' ! -path "$vmlinux" -delete
fi

# KVM where the processor and /dev/kvm allow it, QEMU's emulator otherwise.
if [[ -r /dev/kvm && -w /dev/kvm ]] && grep -qwE 'vmx|svm' /proc/cpuinfo; then
  accel=(-accel kvm -cpu host)
  accel_name=KVM
else
  accel=(-accel tcg,thread=multi -cpu max)
  accel_name="QEMU's emulator (no usable KVM)"
fi

results=$(mktemp -d "${TMPDIR:-/tmp}/pressiva-wayland-vm.XXXXXX")
chmod 777 "$results"
qemu_pid=
cleanup() {
  [[ -n $qemu_pid ]] && kill "$qemu_pid" 2>/dev/null && wait "$qemu_pid" 2>/dev/null
  if [[ ${PRESSIVA_WAYLAND_VM_KEEP:-0} == 1 ]]; then
    echo "test-wayland: the machine's logs are kept in $results"
  else
    rm -rf "$results"
  fi
}
trap cleanup EXIT

# The guest finds the checkout and the build on the shared root by these.
kernel_arguments=(console=ttyS0 panic=-1 "pressiva.guest=$vm_dir/guest.sh"
                  "pressiva.checkout=$checkout" "pressiva.build=$build_dir")
echo "test-wayland: booting kernel $kernel_version with $accel_name"
started=$SECONDS
qemu-system-x86_64 "${accel[@]}" -machine q35 -smp 2 -m "$VM_MEMORY_MB" \
  -nodefaults -display none -monitor none -no-reboot \
  -serial "file:$results/console.log" \
  -kernel "$vmlinux" -initrd "$initramfs" \
  -append "${kernel_arguments[*]}" \
  -virtfs "local,path=/,mount_tag=host,security_model=none,readonly=on,multidevs=remap" \
  -virtfs "local,path=$results,mount_tag=results,security_model=none" &
qemu_pid=$!

# The checks' lines as they come; the machine powers itself off when they are done.
tail -n +1 -F --pid="$qemu_pid" "$results/console.log" 2>/dev/null |
  grep --line-buffered -E '^(PASS|FAIL|NOTE|wayland-vm)' &
follower=$!
deadline=$((SECONDS + VM_TIMEOUT_S))
while kill -0 "$qemu_pid" 2>/dev/null && ((SECONDS < deadline)); do sleep 1; done
if kill -0 "$qemu_pid" 2>/dev/null; then
  echo "FAIL the machine did not finish within $VM_TIMEOUT_S s"
  kill "$qemu_pid"
fi
wait "$qemu_pid" 2>/dev/null || true
qemu_pid=
wait "$follower" 2>/dev/null || true

console=$(tr -d "\r" <"$results/console.log")
summary=$(grep -aE '^wayland-vm: [0-9]+ passed, [0-9]+ failed' <<<"$console" | tail -1 || true)
echo "test-wayland: the machine ran for $((SECONDS - started)) s"
if [[ -z $summary || $summary != *" 0 failed" ]] || grep -aq '^FAIL' <<<"$console"; then
  echo "test-wayland: FAILED; the machine's console and the logs of its programs follow" >&2
  for log in "$results"/*; do
    [[ -f $log ]] || continue
    echo "----- $(basename "$log") (last 60 lines)" >&2
    tail -n 60 "$log" >&2
  done
  exit 1
fi
echo "test-wayland: all checks passed"
