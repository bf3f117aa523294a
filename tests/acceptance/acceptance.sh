#!/usr/bin/env bash
# End-to-end acceptance: installs a build into a staging folder, starts the
# installed program on a virtual display (Xvfb) and uses it as a user would,
# with the keyboard and by window titles: Run Once over a small host file,
# View Log, About, Setup -> Save, and one real action on every tab of the
# Tools window. It checks what the program writes (the saved event log and
# tools log, Korvane.ini, the console's transcript, the SNMP agent's request
# count) and takes a picture of every window.
#
#   tests/acceptance/acceptance.sh [--build DIR] [--shots DIR]
#
# --build: the build folder to install from (default: build/ of the checkout).
# --shots: where the pictures go (default: a temporary folder, removed again).
#          The users guide's pictures: --shots docs/acceptance
#
# Run as root: the program runs in a private network namespace of its own,
# with routers, a silent host and an SNMP agent in namespaces this script makes
# and deletes again; every address it reaches is on loopback or in 10.77.x on
# those links. A missing tool or privilege is a failure.
set -euo pipefail

repo=$(cd "$(dirname "$0")/../.." && pwd)
# shellcheck source=../../scripts/lib/xwindows.sh
source "$repo/scripts/lib/xwindows.sh"
# shellcheck source=../../scripts/lib/netlab.sh
source "$repo/scripts/lib/netlab.sh"

fail() {
    echo "acceptance: FAIL: $*" >&2
    if [[ -n ${program_log:-} && -s $program_log ]]; then
        echo "--- the program's output:" >&2
        tail -20 "$program_log" >&2
    fi
    if [[ -n ${DISPLAY:-} && -n ${work:-} && -d $work/out ]]; then
        import -window root "$work/out/failure.png" 2>/dev/null &&
            echo "--- the screen at the failure: $work/out/failure.png" >&2
    fi
    exit 1
}

step() {
    echo "acceptance: $*"
}

# ---------------------------------------------------------------------------
# Inside: the private namespace and the display. Arguments: work folder,
# shots folder, namespace prefix, program.

# Saves the event log window's list through its Save to File command into a
# new file, named in $event_log. The log window must be shown.
saved_logs=0
save_event_log() {
    local log file dialog
    saved_logs=$((saved_logs + 1))
    file=$work/out/eventlog-$saved_logs.log
    event_log=$file
    log=$(window_named 'Korvane-OX LOG')
    menu_command "$log" alt+m s || fail "the log window's Menu did not open"
    dialog=$(window_named 'Save Log to File')
    fill_field "$dialog" "$file"
    focus_keys "$dialog" Return
    window_gone "$dialog" || fail "the save dialog stayed open"
    file_appears "$file" || fail "the log window's Save to File wrote nothing"
}

# The same for the tools log (Log Menu > Save Log to File), from any tab,
# into $tools_log.
saved_tools_logs=0
save_tools_log() {
    local file dialog
    saved_tools_logs=$((saved_tools_logs + 1))
    file=$work/out/toolslog-$saved_tools_logs.log
    tools_log=$file
    menu_command "$tools" alt+l s || fail "the Log Menu did not open"
    dialog=$(window_named 'Save Log to File')
    fill_field "$dialog" "$file"
    focus_keys "$dialog" Return
    window_gone "$dialog" || fail "the save dialog stayed open"
    # An empty tools log writes an empty file.
    for _ in $(seq 50); do
        [[ -e $file ]] && break
        sleep 0.1
    done
    [[ -e $file ]] || fail "the tools log was not saved to $file"
}

# Saves the tools log until the awk program $2 (run over the saved lines,
# fields split at TAB) exits 0, at most $1 times; the last file is left in
# $tools_log. Each save is a new file: the command overwrites without asking.
tools_log_until() {
    local tries=$1 check=$2
    for _ in $(seq "$tries"); do
        save_tools_log
        if tr -d '\r' <"$tools_log" | awk -F'\t' "$check"; then
            return 0
        fi
        sleep 0.5
    done
    echo "--- tools log:" >&2
    cat "$tools_log" >&2
    return 1
}

# Rows of the last saved tools log written by tool $1, without the CR.
tool_rows() {
    tr -d '\r' <"$tools_log" | awk -F'\t' -v code="$1" '$1 == code { sub(/^    /, "", $2); print $2 }'
}

# The message box the program shows (its title is the program's name, as the
# hidden main window's is: the visible one is the box); answered with Return.
answer_message() {
    local box
    box=$(window_named 'Korvane-OX')
    capture "$box" "$shots/message-$1.png" >/dev/null
    focus_keys "$box" Return
    window_gone "$box"
}

drive() {
    work=$1 shots=$2 netns=$3 program=$4
    program_log=$work/program.log
    local monitor log about setup file rows
    # The program and the peers: global, as the exit trap runs after drive.
    pid='' peers=''
    trap 'stop_pids ${pid:-} ${peers:-}; delete_trace_net "$netns"; delete_silent_host "$netns"' EXIT
    mkdir -p "$work/out"

    ip link set lo up
    make_trace_net "$netns"
    make_silent_host "$netns"

    step "starting $program"
    "$program" --app-dir "$work/app" >"$work/program.log" 2>&1 &
    pid=$!
    monitor=$(window_named 'Korvane-OX Monitor') || fail "the Monitor window did not open"
    capture "$monitor" "$shots/monitor-waiting.png"

    # --- Run Once (Menu > Run Once), then View Log (Menu > View Log).
    step "Run Once over $(wc -l <"$work/app/Host.dat") hosts"
    menu_command "$monitor" alt+m o || fail "the Monitor window's Menu did not open"
    # The Menu stays disabled while the pass runs.
    for _ in $(seq 50); do
        menu_command "$monitor" alt+m v && break
        sleep 0.2
    done
    log=$(window_named 'Korvane-OX LOG') || fail "View Log did not show the log window"
    # The pass is over when the log holds a row for every host (the silent
    # one waits out the 2000 ms timeout).
    for _ in $(seq 20); do
        save_event_log
        file=$event_log
        rows=$(tr -d '\r' <"$file" | tail -n +4)
        [[ $(grep -c . <<<"$rows") -ge 3 ]] && break
        sleep 0.5
    done
    echo "$rows" | sed 's/^/    /'
    grep -q $'^\\. Successful     \t    127\\.0\\.0\\.1 ' <<<"$rows" ||
        fail "the log has no success row for 127.0.0.1"
    grep -q $'^X[^\t]*\t    10\\.77\\.5\\.2 ' <<<"$rows" ||
        fail "the log has no failure row for the silent host 10.77.5.2"
    grep -q $'^~ HostName unresolved..\t    nowhere\\.invalid ' <<<"$rows" ||
        fail "the log has no unresolved row for nowhere.invalid"
    [[ $(grep -c . <<<"$rows") -eq 3 ]] || fail "one pass over three hosts logged $(grep -c . <<<"$rows") rows"
    head -3 "$file" | tr -d '\r' | sed -n 2p | grep -q '^\* Connection Status         Host' ||
        fail "the saved log has no heading line"
    capture "$log" "$shots/log-window.png"
    focus_keys "$log" alt+e
    window_gone "$log" || fail "the log window's Exit did not hide it"
    # Photographed once the log window no longer covers it.
    focus_window "$monitor"
    capture "$monitor" "$shots/monitor-window.png"

    # --- Help > About.
    step "Help > About"
    menu_command "$monitor" alt+h a || fail "the Help menu did not open"
    about=$(window_named 'About Korvane') || fail "Help > About showed no About box"
    capture "$about" "$shots/about-box.png"
    focus_keys "$about" Return
    window_gone "$about" || fail "the About box did not close"

    # --- Options > Setup: a new interval, Save; Korvane.ini holds it.
    step "Setup > Save"
    menu_command "$monitor" alt+o s || fail "the Options menu did not open"
    setup=$(window_named 'Korvane-OX Setup') || fail "Options > Setup showed no Setup dialog"
    # The interval box follows the tab strip and the on-start box.
    focus_keys "$setup" Tab Tab
    fill_field "$setup" 7 || fail "could not type the interval into the Setup dialog"
    capture "$setup" "$shots/setup-dialog.png"
    focus_keys "$setup" alt+s
    answer_message setup-saved
    tr -d '\r' <"$work/app/Korvane.ini" | grep -qx 'RunInt=7' ||
        fail "Setup > Save did not write RunInt=7 to Korvane.ini: $(cat "$work/app/Korvane.ini")"
    tr -d '\r' <"$work/app/Korvane.ini" | grep -qx 'Ping=True' || fail "Korvane.ini lost Ping=True"
    focus_keys "$setup" alt+x
    window_gone "$setup" || fail "the Setup dialog's Exit did not close it"

    drive_tools
    step "Exit"
    focus_keys "$tools" alt+e
    local status=0
    for _ in $(seq 100); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$pid" 2>/dev/null && fail "the program did not end on the Tools window's Exit"
    wait "$pid" || status=$?
    pid=''
    [[ $status -eq 0 ]] || fail "the program ended with status $status"
    if grep -Ei 'critical|fatal|segmentation' "$work/program.log"; then
        fail "the program reported errors (above)"
    fi
    step "PASS"
}

drive_tools() {
    local target agent transcript before after i
    read -r _ _ target <<<"$(trace_namespaces "$netns")"

    # --- Menu > Tools: the Monitor window hides, the Tools window shows. The
    # Tools item shares its access key with Show in Tray: Return takes it.
    step "Menu > Tools"
    menu_command "$monitor" alt+m t Return || fail "the Monitor window's Menu did not open"
    tools=$(window_named 'Korvane-OX Tools') || fail "Menu > Tools did not show the Tools window"
    window_gone "$monitor" || fail "the Monitor window stayed shown beside the Tools window"
    # Wide enough for every tab.
    xdotool windowsize "$tools" 920 440

    # --- PortScan-OX: 127.0.0.3, ports 1 to 30, three of them listening.
    step "PortScan-OX"
    peers="$peers $(start_listeners 127.0.0.3 7 13 22)"
    port_listening 127.0.0.3 22 || fail "the port scan's listeners did not start"
    # The window opens with no focus: Tab goes to the first box, the host.
    focus_keys "$tools" Tab
    fill_field "$tools" 127.0.0.3 || fail "could not type the port scan's host"
    focus_keys "$tools" Tab
    fill_field "$tools" 1 || fail "could not type the first port"
    focus_keys "$tools" Tab
    fill_field "$tools" 30 || fail "could not type the last port"
    focus_keys "$tools" alt+s
    tools_log_until 20 '$1 == "PS" { n++ } END { exit !(n >= 3) }' ||
        fail "the port scan logged no rows for the three listeners"
    [[ $(tool_rows PS | wc -l) -eq 3 ]] || fail "the port scan logged $(tool_rows PS | wc -l) open ports, not 3"
    for port in 7 13 22; do
        tr -d '\r' <"$tools_log" | awk -F'\t' -v p="$port" '$1 == "PS" && $2 ~ ("(^|[^0-9])" p "([^0-9]|$)")' |
            grep -q . || fail "the port scan did not log port $port open"
    done
    # The scan goes on to port 30: the picture waits for its end.
    capture "$tools" "$shots/tools-portscan.png" 150

    # --- Discover-OX: ICMP over 127.0.0.1 to 127.0.0.5. Ctrl+Tab moves on to
    # the next tab, the focus to its first box.
    step "Discover-OX"
    focus_keys "$tools" ctrl+Tab
    fill_field "$tools" 127.0.0.1 || fail "could not type the discovery's start address"
    focus_keys "$tools" Tab
    fill_field "$tools" 127.0.0.5 || fail "could not type the discovery's end address"
    focus_keys "$tools" alt+s
    tools_log_until 30 '$1 == "DS" { n++ } END { exit !(n >= 5) }' ||
        fail "the discovery did not log five hosts"
    for i in 1 2 3 4 5; do
        tr -d '\r' <"$tools_log" | awk -F'\t' -v h="127.0.0.$i" '$1 == "DS" && index($0, h)' | grep -q . ||
            fail "the discovery did not log 127.0.0.$i"
    done
    capture "$tools" "$shots/tools-discover.png"

    # --- Ping-OX: 127.0.0.1.
    step "Ping-OX"
    focus_keys "$tools" ctrl+Tab
    fill_field "$tools" 127.0.0.1 || fail "could not type the ping's host"
    focus_keys "$tools" alt+p
    tools_log_until 20 '$1 == "PG" && index($0, "127.0.0.1") { n++ } END { exit !n }' ||
        fail "the ping of 127.0.0.1 logged no row"
    tool_rows PG | grep -q '^\. ' || fail "the ping of 127.0.0.1 did not succeed: $(tool_rows PG)"
    capture "$tools" "$shots/tools-ping.png"

    # --- Trace-OX: through the two routers to 10.77.3.2.
    step "Trace-OX"
    focus_keys "$tools" ctrl+Tab
    fill_field "$tools" 10.77.3.2 || fail "could not type the trace's host"
    focus_keys "$tools" alt+t
    tools_log_until 30 '$1 == "TR" && index($0, "10.77.3.2") { n++ } END { exit !n }' ||
        fail "the trace to 10.77.3.2 logged no row"
    capture "$tools" "$shots/tools-trace.png"

    # --- SNMP-OX: Get Current of sysDescr from the agent in the target.
    step "SNMP-OX"
    write_agent_conf "$work/snmpd.conf" 10.77.3.2 'Korvane-OX acceptance agent' target 'Two routers away'
    count_snmp_requests "$target"
    agent=$(start_snmpd "$target" "$work/snmpd.conf" "$work/agent")
    peers="$peers $agent"
    agent_ready 10.77.3.2 >/dev/null || fail "the SNMP agent did not start"
    focus_keys "$tools" ctrl+Tab
    fill_field "$tools" 10.77.3.2 || fail "could not type the SNMP host"
    # Community (public), the version ("1"), then the current OID.
    focus_keys "$tools" Tab Tab Tab
    fill_field "$tools" 1.3.6.1.2.1.1.1.0 || fail "could not type the OID"
    focus_keys "$tools" alt+g
    tools_log_until 20 '$1 == "SN" && index($0, "Korvane-OX acceptance agent") { n++ } END { exit !n }' ||
        fail "SNMP Get Current logged no row with the agent's sysDescr"
    capture "$tools" "$shots/tools-snmp.png"

    # --- Graph-OX: the agent's interfaces, the link's (index 2), run at the
    # 10-second ticks until two samples have been asked for.
    step "Graph-OX"
    focus_keys "$tools" ctrl+Tab
    fill_field "$tools" 10.77.3.2 || fail "could not type the graph's host"
    focus_keys "$tools" alt+g
    # Past the community and the version ("1") to the interface box.
    focus_keys "$tools" Tab Tab Tab
    # The interface box fills with the interfaces once Get IF has read them.
    for _ in $(seq 50); do
        focus_keys "$tools" Down Down
        [[ $(field_text "$tools") == *ea* ]] && break
        sleep 0.2
    done
    before=$(snmp_requests "$target")
    focus_keys "$tools" alt+r
    for _ in $(seq 300); do
        after=$(snmp_requests "$target")
        [[ $((after - before)) -ge 7 ]] && break
        sleep 0.1
    done
    [[ $((after - before)) -ge 7 ]] ||
        fail "the graph asked the agent $((after - before)) times in 30 s (speed and two samples need 7)"
    capture "$tools" "$shots/tools-graph.png"
    focus_keys "$tools" alt+s

    # --- TX Rate-OX: one file between two folders of this run.
    step "TX Rate-OX"
    mkdir -p "$work/txlocal" "$work/txshare"
    head -c 120000 /dev/urandom >"$work/txlocal/sample.bin"
    focus_keys "$tools" ctrl+Tab
    fill_field "$tools" "$work/txlocal" || fail "could not type the local folder"
    focus_keys "$tools" Tab Tab
    fill_field "$tools" "$work/txshare" || fail "could not type the share folder"
    focus_keys "$tools" alt+f
    # From the share box Tab passes its browse button, the two size boxes and
    # Find Files to the file list; Space picks the entry that the focus marks
    # (the first). Copy in the list copies that entry.
    focus_keys "$tools" Tab Tab Tab Tab Tab
    for _ in $(seq 20); do
        [[ $(field_text "$tools") == sample.bin ]] && break
        sleep 0.2
    done
    [[ $(field_text "$tools") == sample.bin ]] || fail "Find Files did not list sample.bin where Tab leads"
    focus_keys "$tools" space
    # Then Get TX Rate and the warning's OK.
    focus_keys "$tools" alt+g
    local warning
    warning=$(window_named WARNING) || fail "Get TX Rate showed no warning"
    capture "$warning" "$shots/txrate-warning.png" >/dev/null
    focus_keys "$warning" Return
    window_gone "$warning"
    tools_log_until 30 '$1 == "TX" { n++ } END { exit !(n >= 2) }' ||
        fail "the transfer-rate test logged no rates"
    for what in 'TX Rate OUT' 'TX Rate IN'; do
        tr -d '\r' <"$tools_log" | awk -F'\t' -v d="$what" -v share="$work/txshare/" \
            '$1 == "TX" && $2 ~ / Kbps/ && index($0, d) && index($0, share)' | grep -q . ||
            fail "the transfer-rate test logged no \"$what\" row with a rate and the share"
    done
    [[ ! -e $work/txshare/ScrapTX && ! -e $work/txlocal/ScrapTX ]] ||
        fail "the transfer-rate test left a ScrapTX file behind"
    capture "$tools" "$shots/tools-txrate.png"

    # --- Script-OX: connect to the console on 127.0.0.1:2323 and play a script.
    step "Script-OX"
    transcript=$work/out/console.txt
    peers="$peers $(start_console 2323 "$transcript")"
    port_listening 0.0.0.0 2323 || fail "the test console did not start"
    printf '"admin"\r\n"secret"\r\n"show version"\r\n"show interfaces"\r\n' >"$work/app/router.txt"
    focus_keys "$tools" ctrl+Tab
    fill_field "$tools" 127.0.0.1 || fail "could not type the terminal's host"
    focus_keys "$tools" Tab
    fill_field "$tools" 2323 || fail "could not type the terminal's port"
    focus_keys "$tools" alt+c
    file_appears "$transcript" 1 2>/dev/null || true
    focus_keys "$tools" alt+h
    local chooser
    chooser=$(window_named Open) || fail "Script Host showed no file chooser"
    fill_field "$chooser" "$work/app/router.txt"
    focus_keys "$chooser" Return
    window_gone "$chooser"
    for _ in $(seq 100); do
        grep -qx 'show interfaces' "$transcript" 2>/dev/null && break
        sleep 0.1
    done
    grep -qx 'show interfaces' "$transcript" 2>/dev/null ||
        fail "the console did not receive the script's commands: $(cat "$transcript" 2>/dev/null)"
    [[ $(head -4 "$transcript" | tr '\n' ' ') == 'admin secret show version show interfaces ' ]] ||
        fail "the console received the script out of order: $(tr '\n' ' ' <"$transcript")"
    capture "$tools" "$shots/tools-script.png"
    focus_keys "$tools" alt+d

    # --- Log-OX, the last tab: a row of every tool that logs. Disconnect
    # leaves the focus in the terminal, which takes Tab and Ctrl+Tab as keys
    # to send: Shift+Tab goes back to the buttons first.
    step "Log-OX"
    focus_keys "$tools" shift+Tab ctrl+Tab
    tools_log_until 5 'BEGIN { split("PS DS PG TR SN TX", want, " ") } { seen[$1] = 1 }
        END { for (i in want) if (!(want[i] in seen)) exit 1 }' ||
        fail "the tools log lacks rows of some tool"
    capture "$tools" "$shots/tools-log.png"
}

if [[ ${1:-} == --drive ]]; then
    shift
    drive "$@"
    exit 0
fi

# ---------------------------------------------------------------------------
# Outside: options, checks, the staged install, the display.

build=$repo/build
shots=''
while (($#)); do
    case $1 in
        --build) build=$(cd "$2" && pwd); shift 2 ;;
        --shots) mkdir -p "$2"; shots=$(cd "$2" && pwd); shift 2 ;;
        *) echo "usage: $0 [--build DIR] [--shots DIR]" >&2; exit 2 ;;
    esac
done

[[ $(id -u) -eq 0 ]] || fail "run as root (private network namespaces, raw ICMP)"
for tool in cmake xvfb-run xdotool xclip xwininfo import convert unshare ip nft ss snmpd snmpget; do
    command -v "$tool" >/dev/null || fail "$tool is missing (scripts/install-deps.sh --test installs it)"
done
[[ -x $build/korvane-ox ]] || fail "no program in $build (build it first)"

work=$(mktemp -d /tmp/kox-acceptance.XXXXXX)
netns=koxacc-$$
keep_shots=1
if [[ -z $shots ]]; then
    shots=$work/shots
    keep_shots=0
    mkdir -p "$shots"
fi
cleanup() {
    delete_trace_net "$netns"
    delete_silent_host "$netns"
    if ((keep_shots)) || [[ ${KOX_KEEP:-} == 1 ]]; then
        rm -rf "$work/stage"
        echo "acceptance: work folder $work"
    else
        rm -rf "$work"
    fi
}
trap cleanup EXIT

# The installed program: the build's install rules, staged under $work/stage
# as a package would lay them out under /usr.
DESTDIR=$work/stage cmake --install "$build" --prefix /usr >"$work/install.log" ||
    fail "cmake --install failed: $(cat "$work/install.log")"
program=$work/stage/usr/bin/korvane-ox
[[ -x $program ]] || fail "the install put no program at /usr/bin/korvane-ox"

mkdir -m 700 "$work/app" "$work/runtime"
# Settings: ICMP checks, every result to the log, no alerts, no automatic runs.
printf '[Setup]\r\nPing=True\r\nLog=True\r\nSchedule=1\r\nEmail=0\r\nPage=0\r\n' >"$work/app/Korvane.ini"
printf '"%s","%s"\r\n' \
    127.0.0.1 'Loopback' \
    10.77.5.2 'Silent host' \
    nowhere.invalid 'No such name' >"$work/app/Host.dat"

XDG_RUNTIME_DIR=$work/runtime QT_LOGGING_RULES='qt.qpa.*=false' timeout 300 \
    xvfb-run -a -s '-screen 0 1280x800x24' unshare -n bash "$0" --drive "$work" "$shots" "$netns" "$program" ||
    fail "see above; the program's output is in $work/program.log$( ((keep_shots)) || echo ' (removed)')"
