#!/usr/bin/env bash
# The Debian package from the build tree, installed with apt on this machine
# and run by a normal user:
#
#   package_install_test.sh BUILD_DIR SOURCE_DIR
#
# - cpack builds korvane-ox_<version>_amd64.deb from BUILD_DIR (no second
#   build), and its control fields name the run packages;
# - `cmake --install --prefix` puts every file under that prefix;
# - `apt-get install ./korvane-ox_*.deb` installs it; the files are where the
#   desktop looks for them, the desktop entry validates, and the program has
#   the cap_net_raw capability;
# - as the normal user koxuser (made by the test when missing) under Xvfb, the
#   desktop entry's command starts the program, which keeps its files in the
#   user's data directory, opens the installed help, and turns 127.0.0.1
#   green in a Run Once pass (tests/package/run_once_as_user.sh).
#
# Needs root. It changes the machine: a package that was not installed before
# is purged again at the end, and a user the test made is deleted again; a
# korvane-ox package that was installed before is left installed, at the
# version built here. KOX_PACKAGE_TEST_KEEP=1 keeps the work folder (the saved
# log, a screenshot of the Monitor window when imagemagick is there).
#
# Because of those changes it runs only where they are wanted: under CI
# (CI=true) or when asked for with KOX_PACKAGE_TEST=1. Otherwise it changes
# nothing and exits with 77, which ctest reports as skipped; under CI a missing
# privilege or tool is a failure.
set -euo pipefail

if [[ ${CI:-} != true && ${KOX_PACKAGE_TEST:-} != 1 ]]; then
    echo "SKIP: the package test installs korvane-ox system-wide and adds the user koxuser;" \
        "it runs only with KOX_PACKAGE_TEST=1 or under CI=true"
    exit 77
fi

build=$(cd "$1" && pwd)
source_dir=$(cd "$2" && pwd)
user=koxuser

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

[[ $(id -u) -eq 0 ]] || fail "run as root: the test installs a package and runs the program as another user"
for tool in cpack dpkg-deb dpkg-shlibdeps apt-get desktop-file-validate appstreamcli getcap runuser \
    useradd xvfb-run xdotool; do
    command -v "$tool" >/dev/null || fail "$tool is missing: run scripts/install-deps.sh --test"
done

work=$(mktemp -d /tmp/kox-package.XXXXXX)
chmod 755 "$work"
installed_by_test=0
user_made_by_test=0
cleanup() {
    local status=$?
    if ((installed_by_test)); then
        apt-get purge -y -qq -o DPkg::Lock::Timeout=120 korvane-ox >/dev/null 2>&1 ||
            echo "could not purge korvane-ox again" >&2
    fi
    if ((user_made_by_test)); then
        # The X server of the user's run may still be ending (slowly on a busy
        # machine), and userdel refuses a user with processes. Every process
        # of this user was started by the test.
        local pids
        for _ in $(seq 50); do
            pids=$(pgrep -u "$user" || true)
            [[ -n $pids ]] || break
            sleep 0.2
        done
        for p in $pids; do kill "$p" 2>/dev/null || true; done
        for _ in $(seq 25); do
            userdel "$user" 2>/dev/null && break
            sleep 0.2
        done
        if id "$user" >/dev/null 2>&1; then echo "could not delete the user $user again" >&2; fi
    fi
    if ((status == 0)) && [[ -z ${KOX_PACKAGE_TEST_KEEP:-} ]]; then
        rm -rf "$work"
    else
        echo "left for inspection: $work" >&2
    fi
}
trap cleanup EXIT

# The package, from the build tree as it is.
version=$("$build/korvane-ox" --version | awk '{print $2}')
if ! (cd "$build" && cpack -G DEB -B "$work/pkg") >"$work/cpack.log" 2>&1; then
    cat "$work/cpack.log" >&2
    fail "cpack failed"
fi
deb=$work/pkg/korvane-ox_${version}_amd64.deb
[[ -f $deb ]] || fail "no $(basename "$deb"); cpack made: $(ls "$work/pkg")"
echo "package: $(basename "$deb"), $(du -k "$deb" | cut -f1) KiB"
depends=$(dpkg-deb -f "$deb" Depends)
for p in libqt6widgets6 libqt6network6 qt6-qpa-plugins libqt6svg6 fonts-liberation iputils-ping traceroute \
    telnet net-tools xdg-utils libqt6keychain1 libqt6httpserver6 ca-certificates libcap2-bin; do
    grep -Eq "(^|, )$p( |,|$)" <<<"$depends" || fail "Depends lacks $p: $depends"
done
[[ $(dpkg-deb -f "$deb" Section) == net ]] || fail "section is not net"
[[ -n $(dpkg-deb -f "$deb" Homepage) ]] || fail "no Homepage field"
dpkg-deb -I "$deb" postinst >/dev/null || fail "no postinst in the package"
echo "depends: $depends"

# Any prefix: every installed file lands below it.
cmake --install "$build" --prefix "$work/prefix" >"$work/install.log"
for f in bin/korvane-ox share/korvane-ox/Help.txt share/korvane-ox/Help2.txt share/korvane-ox/Korvane.htm \
    share/applications/korvane-ox.desktop share/icons/hicolor/16x16/apps/korvane-ox.png \
    share/icons/hicolor/256x256/apps/korvane-ox.png share/man/man1/korvane-ox.1.gz; do
    [[ -f $work/prefix/$f ]] || fail "cmake --install --prefix put no $f"
done
compgen -G "$work/prefix/share/metainfo/*.metainfo.xml" >/dev/null || fail "cmake --install --prefix put no metainfo"
outside=$(sed -n 's/^-- \(Installing\|Up-to-date\): //p' "$work/install.log" | grep -v "^$work/prefix/" || true)
[[ -z $outside ]] || fail "installed outside the prefix: $outside"
echo "cmake --install --prefix: every file under the prefix"

# Installed with apt, as a user installs a downloaded package.
if ! dpkg-query -W -f='${Status}' korvane-ox 2>/dev/null | grep -q 'install ok installed'; then
    installed_by_test=1
fi
if ! DEBIAN_FRONTEND=noninteractive apt-get install -y -q -o DPkg::Lock::Timeout=120 "$deb" \
    >"$work/apt.log" 2>&1; then
    cat "$work/apt.log" >&2
    fail "apt-get install failed"
fi
grep -a 'korvane-ox:' "$work/apt.log" || true # what the postinst said, if anything
echo "apt-get install: $(dpkg-query -W -f='${Package} ${Version} ${Status}' korvane-ox)"
for f in /usr/bin/korvane-ox /usr/share/applications/korvane-ox.desktop /usr/share/korvane-ox/Help.txt \
    /usr/share/icons/hicolor/48x48/apps/korvane-ox.png /usr/share/man/man1/korvane-ox.1.gz; do
    dpkg -S "$f" >/dev/null 2>&1 || fail "the package does not own $f"
done
desktop-file-validate /usr/share/applications/korvane-ox.desktop || fail "the desktop entry does not validate"
metainfo=$(dpkg -L korvane-ox | grep '^/usr/share/metainfo/.*\.metainfo\.xml$' || true)
[[ -n $metainfo ]] || fail "the package has no metainfo"
appstreamcli validate --no-net "$metainfo" >"$work/appstream.log" 2>&1 ||
    { cat "$work/appstream.log" >&2; fail "the metainfo does not validate"; }
caps=$(getcap /usr/bin/korvane-ox)
grep -q 'cap_net_raw[=+]ep' <<<"$caps" || fail "the installed program lacks cap_net_raw: '$caps'"
echo "installed files in place; desktop entry and metainfo valid; $caps"

# The normal user, with a home of the test's own so every start is a first one.
if ! id "$user" >/dev/null 2>&1; then
    useradd --no-create-home --home-dir "$work/home" --shell /bin/bash "$user"
    user_made_by_test=1
fi
install -d -o "$user" -m 700 "$work/home" "$work/run"
install -d -o "$user" "$work/out"
install -m 755 "$source_dir/tests/package/run_once_as_user.sh" "$work/run_once_as_user.sh"
echo "user: $user ($(id -u "$user")); net.ipv4.ping_group_range = $(sysctl -n net.ipv4.ping_group_range | tr '\t' ' ')"
runuser -u "$user" -- test ! -w /usr/bin || fail "$user may write to /usr/bin"
cd "$work"
if ! timeout 120 runuser -u "$user" -- env -i HOME="$work/home" PATH=/usr/bin:/bin LANG=C.UTF-8 \
    XDG_RUNTIME_DIR="$work/run" QT_LOGGING_RULES='qt.qpa.*=false' \
    xvfb-run -a -s '-screen 0 1280x800x24' "$work/run_once_as_user.sh" \
    /usr/share/applications/korvane-ox.desktop "$work/out"; then
    fail "the program did not pass as $user"
fi
appdir=$work/home/.local/share/korvane-ox
for f in Host.dat Korvane.log; do
    [[ $(stat -c %U "$appdir/$f" 2>/dev/null) == "$user" ]] || fail "no $f of $user's in $appdir"
done
for f in Host.dat Korvane.ini Korvane.log; do
    [[ ! -e /usr/bin/$f ]] || fail "the program wrote /usr/bin/$f"
done
echo "per-user files: $(cd "$appdir" && ls | tr '\n' ' ')"
echo "PASS"
