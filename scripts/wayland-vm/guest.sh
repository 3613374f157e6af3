#!/bin/sh
# The test machine's first program once the shared root is in place (run as process 1 by the
# initramfs): mounts the kernel's file systems, runs the checks, and powers the machine off.
export PATH=/usr/sbin:/usr/bin:/sbin:/bin
mount -t proc proc /proc
mount -t sysfs sysfs /sys
mount -t tmpfs -o mode=755 run /run
mkdir -p /dev/pts /dev/shm
mount -t devpts devpts /dev/pts
mount -t tmpfs -o mode=1777 shm /dev/shm
mkdir -p /run/pressiva-vm
mount -t 9p -o trans=virtio,version=9p2000.L,msize=524288 results /run/pressiva-vm

argument() { tr ' ' '\n' </proc/cmdline | sed -n "s/^pressiva\.$1=//p"; }
checkout=$(argument checkout)
build=$(argument build)
# A fresh /tmp, unless the checkout or the build lies in the host's /tmp (a clone made there by
# CI), which a memory file system mounted over it would hide; the shared root's /tmp is
# writable through the memory layer as it is.
case "$checkout $build" in
  /tmp/* | *" /tmp/"*) ;;
  *) mount -t tmpfs -o mode=1777 tmp /tmp ;;
esac

echo "wayland-vm: up after $(cut -d' ' -f1 /proc/uptime) s"
python3 "$checkout/scripts/wayland-vm/checks.py" --checkout "$checkout" --build "$build" \
  --logs /run/pressiva-vm 2>>/run/pressiva-vm/checks.log
echo "wayland-vm: checks ended after $(cut -d' ' -f1 /proc/uptime) s"
sync
echo o >/proc/sysrq-trigger
sleep 10
