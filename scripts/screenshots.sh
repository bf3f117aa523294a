#!/usr/bin/env bash
# Retakes the users guide's pictures of the log window, the response-time graph,
# the About box and the Tools window from the real program under Xvfb:
#   docs/log-window.png, docs/graph-window.png, docs/about-box.png,
#   docs/tools-window.png (the tools log), and the tool tabs after a run each:
#   docs/tools-portscan.png, docs/tools-discover.png, docs/tools-ping.png,
#   docs/tools-trace.png, docs/tools-snmp.png (an SNMP agent in the trace's
#   target), docs/tools-graph.png (the bandwidth graph of an SNMP agent's
#   link), docs/tools-txrate.png (a transfer-rate test between two
#   directories), docs/tools-script.png and docs/tools-script-all.png (a terminal
#   session with a small console on loopback)
#
# Run as root from anywhere: ./scripts/screenshots.sh
# With --setup, only docs/screenshots/setup-notification.png is retaken (the
# Setup dialog's Error Notification tab; no root needed).
# With --tools-first [DIR], only the Tools window as it first opens, at scales
# 1 and 2: docs/screenshots/tools-first-1x.png and tools-first-2x.png, or into
# DIR (no root needed).
# With --tools-pages [DIR], only the nine Tools pages as they open are taken,
# each at the window's first size and at 920 x 520 pixels:
# docs/screenshots/tools-<n>-<page>.png and tools-<n>-<page>-wide.png, or into
# DIR (no root needed). KOX_PROGRAM names another build of the program to
# photograph, so that two builds' pictures can be compared pixel by pixel.
# Installs what is missing (xvfb-run, xdotool, imagemagick, iproute2, unshare)
# and builds the program first.
#
# The program runs in a private network namespace of its own, so every check it
# makes stays on that namespace's loopback. Loopback answers in well under a
# millisecond, which would draw a flat graph; the namespace's lo is therefore
# rate-limited, and just before each pass a few discarded datagrams are queued
# on it, so the first host's echo waits behind them for a while that differs
# from pass to pass.
#
# The trace goes through two routers to a target, each in a network namespace
# of its own that the script makes and deletes again; their addresses (10.77.x)
# exist only on the links between those namespaces and the program's. The SNMP
# browser reads an agent (Debian's snmpd) that runs in the target's namespace.
#
# The bandwidth graph reads an SNMP agent (Debian's snmpd) in a namespace of
# its own as well, on a link of its own (10.77.4.1 to 10.77.4.2), while pings
# over that link give its counters something to count.
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
# A build named by KOX_PROGRAM is photographed as it is.
if [[ -z ${KOX_PROGRAM:-} ]]; then
    "$repo/scripts/install-deps.sh" --docs
    "$repo/scripts/build.sh"
fi
program=${KOX_PROGRAM:-$repo/build/korvane-ox}
docs=$repo/docs
screen='-screen 0 1280x800x24'

# shellcheck source=lib/xwindows.sh
source "$repo/scripts/lib/xwindows.sh"
# shellcheck source=lib/netlab.sh
source "$repo/scripts/lib/netlab.sh"

# An SNMP agent in the trace's target namespace, answering version 1 on
# 10.77.3.2 for the community "public". Prints its PID.
start_agent() {
    local work=$1 target=$2
    write_agent_conf "$work/snmpd.conf" 10.77.3.2 'Korvane-OX demo agent' target 'Trace target, two routers away'
    start_snmpd "$target" "$work/snmpd.conf" "$work/target-agent"
}

# The graph's agent: snmpd on the far end of graph0 (interface 2 there, its
# speed pinned to 100 Mbit/s). Prints the agent's PID.
start_graph_agent() {
    make_agent_host "$1"
    write_agent_conf "$2/graph-snmpd.conf" 10.77.4.2
    start_snmpd "$1-agent" "$2/graph-snmpd.conf" "$2/graph-agent"
}

delete_graph_net() {
    delete_agent_host "$1"
}

# Steps inside the namespace, with the X display of xvfb-run.
drive() {
    local work=$1 monitor log graph about tools queued host target
    # Global: the exit trap needs them.
    netns=$2 pid='' listeners='' agent='' graph_agent='' pings=''
    trap 'kill $pid $listeners $agent $graph_agent $pings 2>/dev/null || true; delete_trace_net "$netns"; delete_graph_net "$netns"' EXIT

    # 16 kB/s: each queued 1400-byte datagram holds the next packet about 90 ms.
    ip link set lo mtu 1500 up
    tc qdisc add dev lo root tbf rate 128kbit burst 1600 limit 30000
    make_trace_net "$netns"

    "$program" --app-dir "$work/app" >"$work/program.log" 2>&1 &
    pid=$!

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

    # The toolbar's Tools button. The window is widened so that every tab and
    # all of the ping list's columns show; the tabs' places below are for this
    # width. A port scan of 127.0.0.2, typed into the host box, over ports 1 to
    # 25 finds the three listeners and logs them.
    listeners=$(start_listeners 127.0.0.2 7 13 22)
    sleep 0.5
    xdotool windowraise "$monitor"
    sleep 0.5
    xdotool mousemove --window "$monitor" 317 39 click 1
    tools=$(window_named 'Korvane-OX Tools')
    xdotool windowsize "$tools" 920 420
    sleep 1
    xdotool mousemove --window "$tools" 180 75 click 1
    xdotool type 127.0.0.2
    xdotool mousemove --window "$tools" 256 101 click 1 key ctrl+a
    xdotool type 25
    xdotool key alt+s
    sleep 16
    capture "$tools" "$docs/tools-portscan.png"
    kill "$listeners" 2>/dev/null || true
    listeners=''

    # The Log tab is the last one (Ctrl+Shift+Tab goes round to it).
    xdotool key ctrl+shift+Tab
    sleep 0.5
    capture "$tools" "$docs/tools-window.png"

    # Discover-OX: an ICMP scan of 127.0.0.1 to 127.0.0.10 with host names.
    xdotool mousemove --window "$tools" 146 40 click 1
    sleep 0.5
    xdotool mousemove --window "$tools" 204 90 click 1
    xdotool type 127.0.0.1
    xdotool mousemove --window "$tools" 204 115 click 1
    xdotool type 127.0.0.10
    xdotool mousemove --window "$tools" 34 165 click 1 # Find Hostnames
    xdotool key alt+s
    sleep 6
    capture "$tools" "$docs/tools-discover.png"

    # Ping-OX: a loopback address, a name that resolves and one that cannot.
    xdotool mousemove --window "$tools" 226 40 click 1
    sleep 0.5
    for host in 127.0.0.1 localhost nowhere.invalid; do
        xdotool mousemove --window "$tools" 150 79 click 1 key ctrl+a
        xdotool type "$host"
        xdotool key alt+p
        sleep 3
    done
    capture "$tools" "$docs/tools-ping.png"

    # Trace-OX: the route through the two routers to the target.
    xdotool mousemove --window "$tools" 296 40 click 1
    sleep 0.5
    xdotool mousemove --window "$tools" 185 75 click 1
    xdotool type 10.77.3.2
    xdotool key alt+t
    sleep 5
    capture "$tools" "$docs/tools-trace.png"

    # SNMP-OX, the next tab: the agent's description, a walk of its interface
    # names, and the pop-up's Get If Info on the target's link. The window is
    # made taller so that the list shows all three.
    read -r _ _ target <<<"$(trace_namespaces "$netns")"
    agent=$(start_agent "$work" "$target")
    xdotool windowsize "$tools" 920 520
    xdotool key ctrl+Tab
    sleep 1
    xdotool mousemove --window "$tools" 200 75 click 1
    xdotool type 10.77.3.2
    # "System-" of the MIB list, then Get Current.
    xdotool mousemove --window "$tools" 754 101 click 1
    sleep 0.5
    xdotool key Down Down Down Down Return
    sleep 0.5
    xdotool key alt+g
    sleep 1
    # "IFTable-", then Get All.
    xdotool mousemove --window "$tools" 754 101 click 1
    sleep 0.5
    xdotool key Down Return
    sleep 0.5
    xdotool key alt+a
    sleep 2
    # The top row is the link's: the pop-up's one item, just below the pointer.
    xdotool mousemove --window "$tools" 100 186 click 3
    sleep 0.5
    xdotool mousemove --window "$tools" 130 198 click 1
    sleep 3
    capture "$tools" "$docs/tools-snmp.png"
    # Back to the size the other tabs' places below are for.
    xdotool windowsize "$tools" 920 420

    # Graph-OX: the agent's interfaces (Get IF), then a run on
    # its link at the 10-second ticks. Pings of changing size cross the link
    # both ways, some 1 to 12 % of its 100 Mbit/s, and a stream of datagrams
    # that rises and falls goes in only (to the discard port: the agent's side
    # answers hardly any of them). The window is moved up and made taller for
    # the chart while it runs, and put back afterwards.
    graph_agent=$(start_graph_agent "$netns" "$work")
    (
        for size in 1400 400 1000 200 1400 700 1200 300 1400 900 500 1400 600 1000 800; do
            [[ -e $work/pings-done ]] && break
            ping -q -i 0.001 -s "$size" -w 10 10.77.4.2 >/dev/null 2>&1 || true
        done
    ) &
    pings=$!
    python3 -c '
import math, os, socket, sys, time
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
start = time.time()
while time.time() - start < 160 and not os.path.exists(sys.argv[1]):
    rate = 300 + 250 * math.sin((time.time() - start) / 12)
    s.sendto(bytes(1400), ("10.77.4.2", 9))
    time.sleep(1 / rate)
' "$work/pings-done" &
    pings="$pings $!"
    local place
    place=$(xdotool getwindowgeometry --shell "$tools" | grep -E '^[XY]=' | tr '\n' ' ')
    xdotool mousemove --window "$tools" 447 40 click 1
    xdotool windowmove "$tools" x 60
    xdotool windowsize "$tools" 920 600
    sleep 2
    xdotool mousemove --window "$tools" 120 112 click 1 key ctrl+a
    xdotool type 10.77.4.2
    xdotool key alt+g
    sleep 2
    # The agent's link is its second interface.
    xdotool mousemove --window "$tools" 440 112 click 1 key Down Down
    xdotool key alt+r
    sleep 125
    capture "$tools" "$docs/tools-graph.png"
    touch "$work/pings-done"
    xdotool key alt+s
    xdotool windowsize "$tools" 920 420
    eval "$place"
    xdotool windowmove "$tools" "$X" "$Y"
    sleep 1

    # TX Rate-OX: a test between two directories of this run. Find Files lists
    # the local directory's files of 0 to 300 kB (the 2 MB one stays out); the
    # fourth entry, report.pdf, is chosen and the test goes through its warning
    # box (OK) to both rates.
    local txlocal=$work/txlocal txshare=$work/txshare warning
    mkdir -p "$txlocal" "$txshare"
    head -c 2100 /dev/urandom >"$txlocal/readme.md"
    head -c 12300 /dev/urandom >"$txlocal/notes.txt"
    head -c 86500 /dev/urandom >"$txlocal/photo.jpg"
    head -c 240000 /dev/urandom >"$txlocal/report.pdf"
    head -c 2000000 /dev/urandom >"$txlocal/backup.zip"
    xdotool mousemove --window "$tools" 530 40 click 1
    sleep 0.5
    xdotool mousemove --window "$tools" 480 73 click 1 key ctrl+a
    xdotool type "$txlocal"
    xdotool mousemove --window "$tools" 480 98 click 1 key ctrl+a
    xdotool type "$txshare"
    xdotool key alt+f
    sleep 1
    xdotool mousemove --window "$tools" 180 181 click 1
    sleep 0.3
    xdotool key alt+g
    warning=$(window_named WARNING)
    xdotool windowfocus "$warning" key Return
    sleep 2
    capture "$tools" "$docs/tools-txrate.png"

    # Script-OX: a terminal session with a small console on port 2323 of every
    # loopback address: it asks for a user and a password, then answers a few
    # commands after its prompt. Connect to 127.0.0.1, play router.txt from the
    # program directory (Script Host: log in, two commands), then one command
    # typed on the terminal itself.
    local question chooser
    listeners=$(start_console 2323)
    printf '"admin"\r\n"secret"\r\n"show version"\r\n"show interfaces"\r\n' >"$work/app/router.txt"
    sleep 0.5
    xdotool mousemove --window "$tools" 610 40 click 1
    sleep 0.5
    xdotool mousemove --window "$tools" 230 74 click 1 key ctrl+a
    xdotool type 127.0.0.1
    xdotool mousemove --window "$tools" 487 74 click 1 key ctrl+a
    xdotool type 2323
    xdotool key alt+c
    sleep 1
    xdotool key alt+h
    chooser=$(window_named Open)
    sleep 0.5
    xdotool windowfocus "$chooser"
    xdotool type "$work/app/router.txt"
    xdotool key Return
    sleep 2
    xdotool windowfocus "$tools"
    xdotool type 'show users'
    xdotool key Return
    sleep 1
    capture "$tools" "$docs/tools-script.png"

    # Script All: Disconnect, open the panel, tick every host of the host file
    # and run the same script on each in turn; nowhere.invalid cannot be
    # reached. The panel's buttons sit along its foot.
    xdotool key alt+d
    sleep 0.5
    xdotool key alt+a
    sleep 0.5
    xdotool mousemove --window "$tools" 73 353 click 1 # Chk ALL
    sleep 0.3
    xdotool mousemove --window "$tools" 264 353 click 1 # Run Script
    # The question has the program's name for its title, as the hidden main
    # window has: the visible one is the question.
    question=''
    for _ in $(seq 50); do
        question=$(xdotool search --onlyvisible --name '^Korvane-OX$' 2>/dev/null | head -1 || true)
        [[ -n $question ]] && break
        sleep 0.1
    done
    xdotool windowfocus "$question" key Return
    chooser=$(window_named Open)
    sleep 0.5
    xdotool windowfocus "$chooser"
    xdotool type "$work/app/router.txt"
    xdotool key Return
    sleep 8
    capture "$tools" "$docs/tools-script-all.png"
    kill "$listeners" 2>/dev/null || true
    listeners=''
}

# The Setup dialog's Error Notification tab, filled in as for a mail provider
# (submission port with STARTTLS and a login) and an SMS modem.
drive_setup() {
    local work=$1 monitor setup
    pid=''
    trap 'kill $pid 2>/dev/null || true' EXIT
    "$program" --app-dir "$work/app" >"$work/program.log" 2>&1 &
    pid=$!
    monitor=$(window_named 'Korvane-OX Monitor')
    sleep 1
    xdotool windowfocus "$monitor" key alt+o
    sleep 0.5
    xdotool key s # Options > Setup
    setup=$(window_named 'Korvane-OX Setup')
    sleep 1
    xdotool mousemove --window "$setup" 222 23 click 1 # the Error Notification tab
    sleep 1
    capture "$setup" "$docs/screenshots/setup-notification.png"
}

# Every Tools page as it opens, with nothing run: the same picture from one
# build to the next unless a page's look has changed.
drive_tools_pages() {
    local work=$1 out=$2 monitor tools n name
    pid=''
    trap 'kill $pid 2>/dev/null || true' EXIT
    "$program" --app-dir "$work/app" >"$work/program.log" 2>&1 &
    pid=$!
    monitor=$(window_named 'Korvane-OX Monitor')
    sleep 1
    xdotool mousemove --window "$monitor" 317 39 click 1 # the toolbar's Tools button
    tools=$(window_named 'Korvane-OX Tools')
    sleep 1
    for size in first wide; do
        if [[ $size == wide ]]; then
            xdotool windowsize "$tools" 920 520
            sleep 1
        fi
        n=1
        for name in portscan discover ping trace snmp graph txrate script log; do
            local file=$out/tools-$n-$name.png
            [[ $size == wide ]] && file=$out/tools-$n-$name-wide.png
            capture "$tools" "$file"
            focus_keys "$tools" ctrl+Tab
            sleep 0.5
            n=$((n + 1))
        done
    done
}

# The Tools window as it first opens, at the scale $3: all its tabs in sight.
drive_tools_first() {
    local work=$1 out=$2 scale=$3 monitor tools
    pid=''
    trap 'kill $pid 2>/dev/null || true' EXIT
    QT_SCALE_FACTOR=$scale "$program" --app-dir "$work/app" >"$work/program.log" 2>&1 &
    pid=$!
    monitor=$(window_named 'Korvane-OX Monitor')
    sleep 1
    # The toolbar's Tools button
    xdotool mousemove --window "$monitor" $((317 * scale)) $((39 * scale)) click 1
    tools=$(window_named 'Korvane-OX Tools')
    sleep 1
    capture "$tools" "$out/tools-first-${scale}x.png"
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    pid=''
}

if [[ ${1:-} == --drive ]]; then
    drive "$2" "$3"
    exit 0
fi
if [[ ${1:-} == --drive-tools-pages ]]; then
    drive_tools_pages "$2" "$3"
    exit 0
fi
if [[ ${1:-} == --drive-tools-first ]]; then
    drive_tools_first "$2" "$3" "$4"
    exit 0
fi
if [[ ${1:-} == --drive-setup ]]; then
    drive_setup "$2"
    exit 0
fi

# Only the Setup dialog's Error Notification tab: ./scripts/screenshots.sh --setup
if [[ ${1:-} == --setup ]]; then
    for tool in xvfb-run xdotool import convert; do
        command -v "$tool" >/dev/null || { echo "screenshots: $tool is missing" >&2; exit 1; }
    done
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    mkdir -m 700 "$work/app" "$work/runtime"
    printf '%s=%s\r\n' Ping True Log True Schedule 1 Email 1 Page 1 MyName alerts@example.com \
        SMTPserv smtp.example.com SMTPml 587 SMTPsec 1 SMTPuser alerts@example.com PageMode 1 \
        'Dial#' +15551234567 Recover 1 Notify 1 | { printf '[Setup]\r\n'; cat; } >"$work/app/Korvane.ini"
    printf '"%s","%s"\r\n' 127.0.0.1 'Loopback' >"$work/app/Host.dat"
    # No session bus: the picture does not depend on a keyring of the machine's.
    DBUS_SESSION_BUS_ADDRESS=unix:path=$work/no-bus XDG_RUNTIME_DIR=$work/runtime timeout 120 \
        xvfb-run -a -s "$screen" bash "$0" --drive-setup "$work"
    exit 0
fi

if [[ ${1:-} == --tools-pages ]]; then
    out=${2:-$docs/screenshots}
    mkdir -p "$out"
    out=$(cd "$out" && pwd)
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    mkdir -m 700 "$work/app" "$work/runtime"
    printf '[Setup]\r\nPing=True\r\nLog=True\r\nSchedule=1\r\nEmail=0\r\nPage=0\r\n' >"$work/app/Korvane.ini"
    printf '"%s","%s"\r\n' 127.0.0.1 'Loopback' localhost 'This machine' >"$work/app/Host.dat"
    DBUS_SESSION_BUS_ADDRESS=unix:path=$work/no-bus XDG_RUNTIME_DIR=$work/runtime timeout 180 \
        xvfb-run -a -s "$screen" bash "$0" --drive-tools-pages "$work" "$out"
    exit 0
fi

# Only the Tools window as it first opens, at scales 1 and 2:
# docs/screenshots/tools-first-1x.png and tools-first-2x.png, or into DIR.
if [[ ${1:-} == --tools-first ]]; then
    out=${2:-$docs/screenshots}
    mkdir -p "$out"
    out=$(cd "$out" && pwd)
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    mkdir -m 700 "$work/app" "$work/runtime"
    printf '[Setup]\r\nPing=True\r\nLog=True\r\nSchedule=1\r\nEmail=0\r\nPage=0\r\n' >"$work/app/Korvane.ini"
    printf '"%s","%s"\r\n' 127.0.0.1 'Loopback' localhost 'This machine' >"$work/app/Host.dat"
    for scale in 1 2; do
        DBUS_SESSION_BUS_ADDRESS=unix:path=$work/no-bus XDG_RUNTIME_DIR=$work/runtime timeout 120 \
            xvfb-run -a -s "-screen 0 $((1280 * scale))x$((800 * scale))x24" \
            bash "$0" --drive-tools-first "$work" "$out" "$scale"
    done
    exit 0
fi

if [[ $(id -u) -ne 0 ]]; then
    echo "screenshots: run as root (private network namespace, raw ICMP)" >&2
    exit 1
fi
for tool in xvfb-run xdotool import convert unshare ip tc snmpd; do
    command -v "$tool" >/dev/null || { echo "screenshots: $tool is missing" >&2; exit 1; }
done
if [[ ! -x $program ]]; then
    (cd "$repo" && ./scripts/build.sh)
fi

work=$(mktemp -d)
# Names unique to this run; the namespaces are deleted whatever happens inside.
netns=koxshots-$$
trap 'delete_trace_net "$netns"; delete_graph_net "$netns"; rm -rf "$work"' EXIT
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

XDG_RUNTIME_DIR=$work/runtime timeout 480 \
    xvfb-run -a -s "$screen" unshare -n bash "$0" --drive "$work" "$netns"
