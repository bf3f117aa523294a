#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need.
# Only what is missing is installed; a machine that has everything is left alone.
set -euo pipefail

build_pkgs=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-charts-dev qt6-serialport-dev qcoro-qt6-dev
  # The desktop's secret store for the SMTP password.
  qtkeychain-qt6-dev
  # SNMPv3's keys, digests and ciphers (libcrypto).
  libssl-dev
  # The MIB parser that reads the SNMP browser's names from the user's MIB files.
  libsmi2-dev
  # Qt's HTTP server module: the metrics endpoint; libcrypt's headers for its
  # bcrypt logins.
  qt6-httpserver-dev libcrypt-dev
  libgl-dev libqt6opengl6-dev libxkbcommon-dev libvulkan-dev
)
run_pkgs=(
  qt6-qpa-plugins libqt6svg6 iputils-ping traceroute telnet net-tools xdg-utils
  libqt6keychain1 libcap2-bin
  # libcrypto for SNMPv3, with the legacy provider that holds DES.
  libssl3
  # The MIB parser's library (the SNMP browser's MIB folder).
  libsmi2ldbl
  # The metrics endpoint (Qt's HTTP server module).
  libqt6httpserver6
  # The trust store mail servers' certificates are checked against.
  ca-certificates
  # The windows ask for Arial; fontconfig maps it to this face of the same
  # widths, so texts measured for Arial fit.
  fonts-liberation
)
test_pkgs=(
  googletest libgtest-dev libgmock-dev
  # The LeakSanitizer runtime the soak preloads into the suite's own build.
  liblsan0
  python3-aiosmtpd iproute2 nftables
  # The test CA and server certificates of the TLS mail tests.
  openssl
  snmpd snmp
  # A link that delays every packet, for the SNMP bulk-walk benchmark: a hub
  # and a delaying filter between two tap devices (the kernel has no netem).
  vde2
  # A real Prometheus server scraping the metrics endpoint, and promtool
  # checking its exposition.
  prometheus
  # A network share on loopback for the transfer-rate test: an SSH server of
  # the test's own and an SSHFS mount of it (needs /dev/fuse).
  openssh-server sshfs
  xvfb xauth xdotool poppler-utils trayer
  # The acceptance script: window pictures, window lookups, the clipboard.
  imagemagick x11-utils xclip
  # A Secret Service on a private session bus: the SMTP password's store, and
  # a second client that reads it back.
  gnome-keyring dbus libsecret-tools
  # A private session bus with a desktop notification service of the tests' own.
  dbus-daemon python3-dbus python3-gi
  clang-format
  # The package test: cpack's dependency scan, and the checks of the desktop
  # entry and the metainfo.
  dpkg-dev desktop-file-utils appstream
)
package_pkgs=(
  dpkg-dev
)
docs_pkgs=(
  xvfb xauth xdotool imagemagick x11-utils iproute2 util-linux snmpd snmp
)
fuzz_pkgs=(
  clang libclang-rt-14-dev
)

want=("${build_pkgs[@]}" "${run_pkgs[@]}")
case "${1:-}" in
  --test) want+=("${test_pkgs[@]}") ;;
  --fuzz) want+=("${fuzz_pkgs[@]}") ;;
  --docs) want+=("${docs_pkgs[@]}") ;;
  --package) want+=("${package_pkgs[@]}") ;;
esac

missing=()
for p in "${want[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  if [[ $(id -u) -ne 0 ]]; then
    echo "Missing packages: ${missing[*]}" >&2
    echo "Run this script as root (or install them with sudo apt-get install)." >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
