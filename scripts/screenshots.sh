#!/usr/bin/env bash
# Retakes the users guide's pictures of the log window, the response-time graph,
# the About box and the Tools window from the real program under Xvfb:
#   docs/log-window.png, docs/graph-window.png, docs/about-box.png,
#   docs/tools-window.png
#
# Run as root from anywhere: ./scripts/screenshots.sh
# Installs what is missing (xvfb-run, xdotool, imagemagick, iproute2, unshare)
# and builds the program first.
#
# The program runs in a private network namespace of its own, so every check it
# makes stays on that namespace's loopback. Loopback answers in well under a
# millisecond, which would draw a flat graph; the namespace's lo is therefore
# rate-limited, and just before each pass a few discarded datagrams are queued
# on it, so the first host's echo waits behind them for a while that differs
# from pass to pass.
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
"$repo/scripts/install-deps.sh" --docs
"$repo/scripts/build.sh"
program=$repo/build/korvane-ox
docs=$repo/docs
screen='-screen 0 1280x800x24'

# Waits (bounded) for a top-level window with exactly this title and prints its id.
window_named() {
    local id
    for _ in $(seq 100); do
        id=$(xdotool search --name "^$1\$" 2>/dev/null | head -1 || true)
        if [[ -n $id ]]; then
            echo "$id"
            return 0
        fi
        sleep 0.1
    done
    echo "screenshots: no window \"$1\" appeared" >&2
    return 1
}

# Saves one window, cut to its own size, as a small PNG.
capture() {
    local id=$1 file=$2
    import -window "$id" "png:$file.tmp"
    convert "png:$file.tmp" -strip -define png:compression-level=9 "png:$file"
    rm -f "$file.tmp"
    echo "wrote $file"
}

# Steps inside the namespace, with the X display of xvfb-run.
drive() {
    local work=$1 monitor log graph about tools listeners queued

    # 16 kB/s: each queued 1400-byte datagram holds the next packet about 90 ms.
    ip link set lo mtu 1500 up
    tc qdisc add dev lo root tbf rate 128kbit burst 1600 limit 30000

    "$program" --app-dir "$work/app" >"$work/program.log" 2>&1 &
    pid=$!
    trap 'kill "$pid" 2>/dev/null || true' EXIT

    monitor=$(window_named 'Korvane-OX Monitor')
    sleep 1

    # One pass with $1 datagrams queued ahead of it. The toolbar's first button
    # is Run Once; a pass over four loopback names ends well within the pause.
    run_once() {
        for _ in $(seq "$1"); do
            head -c 1400 /dev/zero >/dev/udp/127.0.0.1/9 2>/dev/null || true
        done
        xdotool mousemove --window "$monitor" 31 39 click 1
        sleep 3
    }

    # Two passes give the log a handful of rows, successes and failures.
    run_once 3
    run_once 1
    xdotool mousemove --window "$monitor" 270 39 click 1 # View Log
    log=$(window_named 'Korvane-OX LOG')
    sleep 1
    capture "$log" "$docs/log-window.png"

    # The log's Exit only hides it; then more passes for the graph.
    xdotool mousemove --window "$log" 68 8 click 1
    sleep 0.5
    for queued in 5 2 0 4 2 6; do run_once "$queued"; done
    xdotool mousemove --window "$monitor" 270 39 click 1
    sleep 1

    # The fourth row is the latest of 127.0.0.2, the first host of a pass:
    # select it, open the row menu and take its last entry, Graph.
    xdotool mousemove --window "$log" 200 100 click 1
    sleep 0.3
    xdotool click 3
    sleep 0.5
    xdotool key Up Return
    graph=$(window_named 'Graph-ox')
    sleep 2
    # A resize makes the chart paint afresh: the markers drawn while it grew
    # can leave specks behind.
    xdotool windowsize "$graph" 668 434
    sleep 0.5
    xdotool windowsize "$graph" 667 433
    sleep 1
    capture "$graph" "$docs/graph-window.png"

    # Help > About on the Monitor window, brought to the front first.
    xdotool windowraise "$monitor"
    sleep 0.5
    xdotool mousemove --window "$monitor" 172 8 click 1
    sleep 0.5
    xdotool key Down Return
    about=$(window_named 'About Korvane')
    sleep 1
    capture "$about" "$docs/about-box.png"
    xdotool key Return
    sleep 0.5

    # The toolbar's Tools button. A port scan of 127.0.0.2, typed into the
    # host box, with the scanner's preset ports 1 to 1000 finds three listeners
    # and logs them; the Log tab is the last one (Ctrl+Shift+Tab goes round to it).
    python3 -c '
import socket, time
held = []
for port in (7, 13, 22):
    s = socket.socket()
    s.bind(("127.0.0.2", port))
    s.listen()
    held.append(s)
time.sleep(60)
' &
    listeners=$!
    sleep 0.5
    xdotool windowraise "$monitor"
    sleep 0.5
    xdotool mousemove --window "$monitor" 317 39 click 1
    tools=$(window_named 'Korvane-OX Tools')
    sleep 1
    xdotool mousemove --window "$tools" 180 75 click 1
    xdotool type 127.0.0.2
    xdotool key alt+s
    sleep 15
    xdotool key ctrl+shift+Tab
    sleep 0.5
    capture "$tools" "$docs/tools-window.png"
    kill "$listeners" 2>/dev/null || true
}

if [[ ${1:-} == --drive ]]; then
    drive "$2"
    exit 0
fi

if [[ $(id -u) -ne 0 ]]; then
    echo "screenshots: run as root (private network namespace, raw ICMP)" >&2
    exit 1
fi
for tool in xvfb-run xdotool import convert unshare ip tc; do
    command -v "$tool" >/dev/null || { echo "screenshots: $tool is missing" >&2; exit 1; }
done
if [[ ! -x $program ]]; then
    (cd "$repo" && ./scripts/build.sh)
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -m 700 "$work/app" "$work/runtime"

# Settings: ICMP checks, every result to the log, no alerts, no automatic runs.
printf '[Setup]\r\nPing=True\r\nLog=True\r\nSchedule=1\r\nEmail=0\r\nPage=0\r\n' >"$work/app/Korvane.ini"
# Host file: the graph's host first, right behind the queued datagrams. The
# .invalid name is refused before any lookup is made.
printf '"%s","%s"\r\n' \
    127.0.0.2 'Second loopback' \
    nowhere.invalid 'No such name' \
    localhost 'This machine' \
    127.0.0.1 'Loopback' >"$work/app/Host.dat"

XDG_RUNTIME_DIR=$work/runtime timeout 180 \
    xvfb-run -a -s "$screen" unshare -n bash "$0" --drive "$work"
