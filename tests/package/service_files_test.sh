#!/usr/bin/env bash
# The files of the headless monitor's service, checked by the tools that read
# them:
#
#   service_files_test.sh BUILD_DIR SOURCE_DIR
#
# - systemd-analyze verify accepts korvane-ox-headless.service without a word
#   (its ExecStart pointed at the build's program, its manual page at the
#   source's), and its security analysis rates it well;
# - the unit runs as the system user with CAP_NET_RAW alone, reading
#   /etc/korvane-ox;
# - systemd-sysusers makes that user from the package's sysusers.d file, in a
#   root of the test's own;
# - promtool accepts the example Prometheus configuration and the alerting
#   rules, and the rules' own tests pass (HostDown, MonitorSilent).
set -euo pipefail

build=$(cd "$1" && pwd)
source_dir=$(cd "$2" && pwd)
unit=$source_dir/packaging/headless/korvane-ox-headless.service

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

for tool in systemd-analyze systemd-sysusers promtool; do
    command -v "$tool" >/dev/null || fail "$tool is missing: run scripts/install-deps.sh --test"
done

work=$(mktemp -d /tmp/kox-service.XXXXXX)
trap 'rm -rf "$work"' EXIT

# The unit as installed, but with the build's program.
mkdir -p "$work/man/man1"
cp "$source_dir/packaging/korvane-ox.1" "$work/man/man1/"
sed "s|/usr/bin/korvane-ox|$build/korvane-ox|g" "$unit" >"$work/korvane-ox-headless.service"
grep -q "^ExecStart=$build/korvane-ox --headless --app-dir /etc/korvane-ox$" "$work/korvane-ox-headless.service" ||
    fail "ExecStart does not run the headless monitor on /etc/korvane-ox"
if ! said=$(MANPATH=$work/man systemd-analyze verify "$work/korvane-ox-headless.service" 2>&1); then
    fail "systemd-analyze verify refuses the unit: $said"
fi
[[ -z $said ]] || fail "systemd-analyze verify has objections: $said"
echo "systemd-analyze verify: accepted"
if ! rating=$(systemd-analyze security --offline=yes --threshold=30 "$work/korvane-ox-headless.service" 2>&1); then
    fail "the unit's exposure is above 3.0: $(tail -1 <<<"$rating")"
fi
echo "$(tail -1 <<<"$rating")"

# Settings systemd reads, by their values.
setting() {
    sed -n "s/^$1=//p" "$unit"
}
[[ $(setting User) == korvane-ox ]] || fail "User is not korvane-ox"
[[ $(setting AmbientCapabilities) == CAP_NET_RAW ]] || fail "AmbientCapabilities is not CAP_NET_RAW alone"
[[ $(setting CapabilityBoundingSet) == CAP_NET_RAW ]] || fail "CapabilityBoundingSet is not CAP_NET_RAW alone"
[[ $(setting NoNewPrivileges) == yes ]] || fail "NoNewPrivileges is not set"
[[ $(setting ProtectSystem) == strict ]] || fail "ProtectSystem is not strict"
echo "runs as korvane-ox with CAP_NET_RAW alone"

# The system user, made in a root of the test's own.
mkdir -p "$work/root/etc"
systemd-sysusers --root="$work/root" "$source_dir/packaging/headless/korvane-ox.sysusers" >/dev/null 2>&1 ||
    fail "systemd-sysusers refuses korvane-ox.sysusers"
entry=$(grep '^korvane-ox:' "$work/root/etc/passwd" || true)
[[ -n $entry ]] || fail "systemd-sysusers made no user korvane-ox"
uid=$(cut -d: -f3 <<<"$entry")
((uid < 1000)) || fail "korvane-ox is no system user (uid $uid)"
[[ $(cut -d: -f7 <<<"$entry") == /usr/sbin/nologin ]] || fail "korvane-ox can log in: $entry"
grep -q '^korvane-ox:' "$work/root/etc/group" || fail "no group korvane-ox"
echo "system user: $entry"

# The examples for Prometheus, checked where they would be used side by side.
mkdir "$work/prometheus"
cp "$source_dir"/docs/prometheus/*.yml "$source_dir/tests/package/korvane_ox_rules_test.yml" "$work/prometheus/"
# The files the TLS job names are the administrator's.
touch "$work/prometheus/korvane-ox-branch.crt" "$work/prometheus/korvane-ox-branch.password"
(cd "$work/prometheus" && promtool check rules korvane-ox-rules.yml) || fail "promtool check rules refuses the rules"
(cd "$work/prometheus" && promtool check config prometheus.yml) || fail "promtool check config refuses the example"
(cd "$work/prometheus" && promtool test rules korvane_ox_rules_test.yml) || fail "the rules' tests fail"
echo "PASS"
