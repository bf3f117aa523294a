#!/usr/bin/env bash
# Runs the installed program as the user who calls it, the way the desktop
# starts it, on the X display given by DISPLAY (the caller starts xvfb-run):
#
#   run_once_as_user.sh [DESKTOP_FILE [OUT_DIR]]
#
# 1. First start, with no program directory yet: the command of the desktop
#    entry's Exec= line starts the program; it must pick the per-user data
#    directory ($XDG_DATA_HOME/korvane-ox, else ~/.local/share/korvane-ox)
#    and make Host.dat there (after its message about the missing host file).
#    Help -> Notes must open the installed Help.txt (a stand-in xdg-open on the
#    PATH records what it is asked to open). Menu -> Exit ends it.
# 2. Second start on a host file holding 127.0.0.1: Menu -> Run Once, then View
#    Log and the log window's Save to File (the dialog's proposed name, in the
#    program directory); the saved log must hold 127.0.0.1 as ". Successful",
#    the green row. ICMP from a normal user proves the raw-socket capability
#    (or datagram ICMP sockets allowed for the user's group).
#
# Everything is driven by window names and keys; each wait is bounded. Prints
# one line per step; exits non-zero at the first step that fails.
set -euo pipefail

desktop=${1:-/usr/share/applications/korvane-ox.desktop}
out=${2:-$(mktemp -d)}
mkdir -p "$out"
appdir=${XDG_DATA_HOME:-$HOME/.local/share}/korvane-ox
pid=

fail() {
    echo "FAIL: $*" >&2
    if [[ -s $out/program.log ]]; then
        echo "--- program output" >&2
        tail -20 "$out/program.log" >&2
    fi
    exit 1
}

cleanup() {
    if [[ -n $pid ]] && kill -0 "$pid" 2>/dev/null; then
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    fi
}
trap cleanup EXIT

# Waits (bounded, 10 s) for a window whose whole title is $1; prints its id.
window_named() {
    local id
    for _ in $(seq 100); do
        id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1 || true)
        if [[ -n $id ]]; then
            echo "$id"
            return 0
        fi
        if [[ -n $pid ]] && ! kill -0 "$pid" 2>/dev/null; then
            fail "the program ended while waiting for the window \"$1\""
        fi
        sleep 0.1
    done
    fail "no window \"$1\" appeared"
}

# Keys to a window: it gets the input focus first (there is no window manager).
keys_to() {
    local id=$1
    shift
    xdotool windowfocus --sync "$id"
    xdotool key --delay 80 "$@"
}

# Waits (bounded, 10 s) until the program has ended.
wait_for_end() {
    for _ in $(seq 100); do
        if ! kill -0 "$pid" 2>/dev/null; then
            wait "$pid" 2>/dev/null || true
            pid=
            return 0
        fi
        sleep 0.1
    done
    fail "the program did not end after Menu -> Exit"
}

# The desktop entry's command, with its field codes dropped.
exec_line=$(sed -n 's/^Exec=//p' "$desktop" | head -1)
[[ -n $exec_line ]] || fail "no Exec= line in $desktop"
exec_line=${exec_line//%[fFuUick]/}
read -r -a command <<<"$exec_line"
resolved=$(command -v "${command[0]}" || true)
[[ -n $resolved ]] || fail "the desktop entry's command ${command[0]} is not on the PATH"
echo "desktop entry: Exec=$exec_line -> $resolved"

start_program() {
    (cd "$HOME" && exec "${command[@]}") >>"$out/program.log" 2>&1 &
    pid=$!
}

# A stand-in for the desktop's opener: records the document asked for.
mkdir -p "$out/bin"
cat >"$out/bin/xdg-open" <<EOF
#!/bin/sh
printf '%s\n' "\$1" >>"$out/opened.txt"
EOF
chmod +x "$out/bin/xdg-open"
export PATH="$out/bin:$PATH"

# 1. First start.
[[ ! -e $appdir ]] || fail "$appdir exists before the first start"
start_program
monitor=$(window_named "Korvane-OX Monitor")
box=$(window_named "Korvane-OX")
keys_to "$box" Return
for _ in $(seq 50); do
    [[ -f $appdir/Host.dat ]] && break
    sleep 0.1
done
[[ -f $appdir/Host.dat ]] || fail "no Host.dat in $appdir after the first start"
echo "first start: program directory $appdir, Host.dat made there"
keys_to "$monitor" alt+h n
for _ in $(seq 50); do
    [[ -s $out/opened.txt ]] && break
    sleep 0.1
done
opened=$(head -1 "$out/opened.txt" 2>/dev/null || true)
[[ -n $opened ]] || fail "Help -> Notes opened nothing"
case $opened in
    "$appdir"/* | "$(dirname "$resolved")"/*) fail "Notes opened $opened, not the installed document" ;;
esac
[[ -f $opened && $(basename "$opened") == Help.txt ]] || fail "Notes opened $opened"
echo "help documents: Notes opens $opened"
keys_to "$monitor" alt+m e
wait_for_end
echo "first start: ended by Menu -> Exit"

# 2. Run Once on 127.0.0.1.
printf '"127.0.0.1","Loopback"\r\n' >"$appdir/Host.dat"
start_program
monitor=$(window_named "Korvane-OX Monitor")
sleep 0.5 # the list fills from the host file after the window shows
keys_to "$monitor" alt+m o
sleep 1
keys_to "$monitor" alt+m v
log=$(window_named "Korvane-OX LOG")
saved=$appdir/Korvane.log
row=
for attempt in $(seq 10); do
    keys_to "$log" alt+m s
    dialog=$(window_named "Save Log to File")
    keys_to "$dialog" Return
    for _ in $(seq 30); do
        [[ -s $saved ]] && break
        sleep 0.1
    done
    row=$(grep -a '127\.0\.0\.1' "$saved" 2>/dev/null | grep -a '^\. Successful' | head -1 || true)
    [[ -z $row ]] || break
    echo "run once: no success row yet (save $attempt)"
    sleep 0.5
done
cp "$saved" "$out/Korvane.log" 2>/dev/null || true
if [[ -z $row ]]; then
    echo "--- saved log" >&2
    cat "$saved" >&2 2>/dev/null || true
    fail "127.0.0.1 did not turn green"
fi
echo "run once: 127.0.0.1 green; saved log row: $(tr -s ' \t\r' ' ' <<<"$row")"
if command -v import >/dev/null; then
    xdotool windowraise "$monitor"
    sleep 0.3
    import -window "$monitor" "$out/monitor.png" 2>/dev/null && echo "screenshot: $out/monitor.png"
fi
keys_to "$monitor" alt+m e
wait_for_end
echo "second start: ended by Menu -> Exit"
