#!/usr/bin/env bash
# The package on a truly fresh Debian 12: a new minimal bookworm system made
# by debootstrap in .fresh/ (not committed; remade on every run), the .deb
# installed there with apt (its Depends alone, no recommends), then, as a new
# normal user of that system under Xvfb, the desktop entry's command started
# and Run Once over 127.0.0.1 turned green (tests/package/run_once_as_user.sh).
#
#   sudo ./scripts/check-fresh-install.sh [PACKAGE.deb]
#
# Without an argument the package is built first (scripts/package.sh). Needs
# root and Debian's mirror (debootstrap's default one, or $KOX_DEBIAN_MIRROR).
# Downloaded packages are kept in .fresh/cache/ for the next run. The chroot's
# mounts live in a mount namespace of this script's own and vanish with it.
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
fresh=$repo/.fresh
root=$fresh/bookworm

[[ $(id -u) -eq 0 ]] || { echo "run as root" >&2; exit 1; }
if [[ $# -ge 1 ]]; then
    deb=$(realpath "$1")
else
    deb=$("$repo/scripts/package.sh" | tail -1)
fi
[[ -f $deb ]] || { echo "no package $deb" >&2; exit 1; }

if ! command -v debootstrap >/dev/null; then
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends debootstrap
fi

# A mount left in the old tree would take the host's files with it: refuse.
if findmnt -rn -o TARGET | grep -q "^$root\(/\|$\)"; then
    echo "something is mounted below $root: unmount it first" >&2
    exit 1
fi
rm -rf "$root"
mkdir -p "$fresh/cache"
echo "== debootstrap --variant=minbase bookworm $root"
start=$SECONDS
# shellcheck disable=SC2086 # the mirror is one optional word
debootstrap --variant=minbase --cache-dir="$fresh/cache" bookworm "$root" ${KOX_DEBIAN_MIRROR:-} \
    >"$fresh/debootstrap.log" 2>&1 || { tail -20 "$fresh/debootstrap.log" >&2; exit 1; }
echo "fresh system made in $((SECONDS - start)) s: $(cat "$root/etc/debian_version"), $(chroot "$root" dpkg-query -W | wc -l) packages"

cp /etc/resolv.conf "$root/etc/resolv.conf"
cp "$deb" "$root/tmp/"
install -m 755 "$repo/tests/package/run_once_as_user.sh" "$root/tmp/run_once_as_user.sh"

inside=$(
    cat <<'EOF'
set -euo pipefail
export DEBIAN_FRONTEND=noninteractive LANG=C.UTF-8
deb=$(ls /tmp/korvane-ox_*_amd64.deb)
echo "== apt-get install --no-install-recommends ./$(basename "$deb")"
apt-get update -qq
apt-get install -y --no-install-recommends "$deb" >/tmp/apt.log 2>&1 || { tail -30 /tmp/apt.log; exit 1; }
grep -E '^[0-9]+ upgraded, [0-9]+ newly installed' /tmp/apt.log
grep -a 'korvane-ox:' /tmp/apt.log || true
dpkg-query -W -f='${Package} ${Version} ${Status}\n' korvane-ox
getcap /usr/bin/korvane-ox
# Before any test tool comes in: every library the program and its window
# system plugin load is there from the package's dependencies alone.
missing=$(ldd /usr/bin/korvane-ox /usr/bin/korvane-ox-desktop /usr/lib/x86_64-linux-gnu/qt6/plugins/platforms/libqxcb.so | grep 'not found' || true)
if [[ -n $missing ]]; then echo "missing libraries: $missing"; exit 1; fi
echo "libraries: all found"
fc-match Arial
korvane-ox --version
echo "== test tools (xvfb xauth xdotool) and the user koxuser"
apt-get install -y -qq --no-install-recommends xvfb xauth xdotool >/dev/null
useradd --create-home --shell /bin/bash koxuser
echo "net.ipv4.ping_group_range = $(cat /proc/sys/net/ipv4/ping_group_range | tr '\t' ' ')"
install -d -o koxuser -m 700 /tmp/koxuser-run
echo "== as koxuser under Xvfb"
cd /home/koxuser
runuser -u koxuser -- env -i HOME=/home/koxuser PATH=/usr/bin:/bin LANG=C.UTF-8 \
    XDG_RUNTIME_DIR=/tmp/koxuser-run QT_LOGGING_RULES='qt.qpa.*=false' \
    timeout 120 xvfb-run -a -s '-screen 0 1280x800x24' /tmp/run_once_as_user.sh \
    /usr/share/applications/korvane-ox.desktop /home/koxuser/check
ls -l /home/koxuser/.local/share/korvane-ox
EOF
)

unshare --mount --propagation private bash -c '
    set -e
    root=$1
    mount -t proc proc "$root/proc"
    mount -t devpts -o newinstance,ptmxmode=0666 devpts "$root/dev/pts"
    mount -t tmpfs tmpfs "$root/dev/shm"
    mount -t tmpfs tmpfs "$root/tmp/.X11-unix" 2>/dev/null || true
    chroot "$root" /bin/bash -c "$2"
' unshare "$root" "$inside"
echo "== fresh install: PASS"
