# Small networks and peers for scripts that drive the real program: routers,
# a silent host and SNMP agents in network namespaces of the script's own,
# listeners and a test console on loopback. Sourced by the screenshot and
# acceptance scripts; run as root inside a private network namespace (unshare
# -n), so that the links made here exist only beside the program.
#
# Every address used lies in 10.77.0.0/16, which is made unreachable first;
# only the links below have more specific routes. Every namespace is named
# after a prefix unique to the run, and deleted again by its delete_* helper.

# Debian's interpreter: the one first on PATH may be another installation.
NETLAB_PYTHON=/usr/bin/python3

# Stops the processes whose PIDs are given (those the script started) and
# waits (bounded) until they are gone.
stop_pids() {
    local pid
    for pid in "$@"; do
        kill "$pid" 2>/dev/null || true
    done
    for pid in "$@"; do
        for _ in $(seq 50); do
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.1
        done
    done
}

# Deletes the namespaces given that exist; nothing may run inside them.
delete_namespaces() {
    local ns
    for ns in "$@"; do
        if [[ -e /run/netns/$ns ]]; then
            ip netns del "$ns" || true
        fi
    done
}

# The catch-all for the test addresses: no 10.77 address leaves by a default
# route. Harmless when it exists already.
unreachable_testnet() {
    ip route replace unreachable 10.77.0.0/16
}

# The namespaces of the trace's two routers and its target.
trace_namespaces() {
    echo "$1-r1" "$1-r2" "$1-target"
}

# Deletes what exists of the trace's namespaces.
delete_trace_net() {
    # shellcheck disable=SC2046
    delete_namespaces $(trace_namespaces "$1")
}

# The trace's route, from this namespace (10.77.1.1) through r1 (10.77.1.2 /
# 10.77.2.1) and r2 (10.77.2.2 / 10.77.3.1) to the target (10.77.3.2), whose
# link is interface 2 there.
make_trace_net() {
    local r1 r2 target ns
    read -r r1 r2 target <<<"$(trace_namespaces "$1")"
    unreachable_testnet
    for ns in "$r1" "$r2" "$target"; do
        ip netns add "$ns"
        ip -n "$ns" link set lo up
    done
    ip link add trace0 type veth peer name ea netns "$r1"
    ip -n "$r1" link add eb type veth peer name ea netns "$r2"
    ip -n "$r2" link add eb type veth peer name ea netns "$target"
    ip addr add 10.77.1.1/24 dev trace0
    ip link set trace0 up
    ip -n "$r1" addr add 10.77.1.2/24 dev ea
    ip -n "$r1" addr add 10.77.2.1/24 dev eb
    ip -n "$r2" addr add 10.77.2.2/24 dev ea
    ip -n "$r2" addr add 10.77.3.1/24 dev eb
    ip -n "$target" addr add 10.77.3.2/24 dev ea
    ip -n "$r1" link set ea up
    ip -n "$r1" link set eb up
    ip -n "$r2" link set ea up
    ip -n "$r2" link set eb up
    ip -n "$target" link set ea up
    ip route add 10.77.2.0/24 via 10.77.1.2
    ip route add 10.77.3.0/24 via 10.77.1.2
    ip -n "$r1" route add 10.77.3.0/24 via 10.77.2.2
    ip -n "$r2" route add 10.77.1.0/24 via 10.77.2.1
    ip -n "$target" route add default via 10.77.3.1
    for ns in "$r1" "$r2"; do
        ip netns exec "$ns" sysctl -qw net.ipv4.ip_forward=1 net.ipv4.icmp_ratelimit=0
    done
}

# A host that drops everything it is sent: 10.77.5.2 in the namespace
# "$1-silent", on the link silent0 (10.77.5.1).
make_silent_host() {
    local ns=$1-silent
    unreachable_testnet
    ip netns add "$ns"
    ip -n "$ns" link set lo up
    ip link add silent0 type veth peer name ea netns "$ns"
    ip addr add 10.77.5.1/24 dev silent0
    ip link set silent0 up
    ip -n "$ns" addr add 10.77.5.2/24 dev ea
    ip -n "$ns" link set ea up
    ip netns exec "$ns" nft add table inet silent
    ip netns exec "$ns" nft add chain inet silent input '{ type filter hook input priority 0; policy drop; }'
}

delete_silent_host() {
    delete_namespaces "$1-silent"
}

# A device on a link of its own: 10.77.4.2 in the namespace "$1-agent" (its
# link is interface 2 there), reached over graph0 (10.77.4.1).
make_agent_host() {
    local ns=$1-agent
    unreachable_testnet
    ip netns add "$ns"
    ip -n "$ns" link set lo up
    ip link add graph0 type veth peer name ea netns "$ns"
    ip addr add 10.77.4.1/24 dev graph0
    ip link set graph0 up
    ip -n "$ns" addr add 10.77.4.2/24 dev ea
    ip -n "$ns" link set ea up
}

delete_agent_host() {
    delete_namespaces "$1-agent"
}

# Writes an SNMP agent's configuration to $1: version 1 on udp:$2 for the
# community "public", limited to the system group, the interface tables, the
# address table and the CPU object; interface 2's speed pinned to 100 Mbit/s
# (veth links report none). $3 to $5: sysDescr, sysName, sysLocation.
write_agent_conf() {
    cat >"$1" <<CONF
agentaddress  udp:$2:161
view          labview included .1.3.6.1.2.1.1
view          labview included .1.3.6.1.2.1.2
view          labview included .1.3.6.1.2.1.4.20
view          labview included .1.3.6.1.2.1.31.1.1
view          labview included .1.3.6.1.4.1.9.2.1.57
rocommunity   public default -V labview
sysDescr      ${3:-Korvane-OX test agent}
sysName       ${4:-agent}
sysLocation   ${5:-Test network}
override      .1.3.6.1.2.1.2.2.1.5.2 uinteger 100000000
override      .1.3.6.1.4.1.9.2.1.57.0 integer 37
CONF
}

# Starts Debian's snmpd in the namespace $1 with the configuration $2, its
# log and state in the directory $3. Prints its PID.
start_snmpd() {
    local ns=$1 conf=$2 dir=$3
    mkdir -p "$dir/state"
    ip netns exec "$ns" env MIBS= SNMP_PERSISTENT_DIR="$dir/state" \
        snmpd -f -C -c "$conf" -Lf "$dir/snmpd.log" -p "$dir/snmpd.pid" </dev/null >/dev/null 2>&1 &
    echo $!
}

# Waits (bounded) until the agent at $1 answers a get of sysDescr; prints it.
agent_ready() {
    local reply
    for _ in $(seq 50); do
        reply=$(MIBS= snmpget -v1 -c public -On -Ov -t 0.2 -r 0 "$1" .1.3.6.1.2.1.1.1.0 2>/dev/null || true)
        if [[ -n $reply ]]; then
            echo "$reply"
            return 0
        fi
        sleep 0.1
    done
    echo "the SNMP agent at $1 does not answer" >&2
    return 1
}

# Counts the SNMP requests that reach the namespace $1 (an nft counter on
# its input); snmp_requests prints the count so far.
count_snmp_requests() {
    ip netns exec "$1" nft add table inet count
    ip netns exec "$1" nft add chain inet count input '{ type filter hook input priority 0; policy accept; }'
    ip netns exec "$1" nft add rule inet count input udp dport 161 counter
}

snmp_requests() {
    ip netns exec "$1" nft list chain inet count input | sed -n 's/.*counter packets \([0-9]*\).*/\1/p'
}

# TCP listeners on address $1, ports $2... (held until the process is
# stopped). Prints the PID.
start_listeners() {
    local address=$1
    shift
    "$NETLAB_PYTHON" -c '
import signal, socket, sys
held = []
for port in sys.argv[2:]:
    s = socket.socket()
    s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    s.bind((sys.argv[1], int(port)))
    s.listen()
    held.append(s)
signal.pause()
' "$address" "$@" </dev/null >/dev/null 2>&1 &
    echo $!
}

# Waits (bounded) until something listens on TCP address $1 port $2.
port_listening() {
    for _ in $(seq 50); do
        if ss -Hltn "src $1:$2" 2>/dev/null | grep -q .; then
            return 0
        fi
        sleep 0.1
    done
    echo "nothing listens on $1:$2" >&2
    return 1
}

# A small router console on TCP port $1 of every loopback address: it asks for
# a user and a password, then answers a few commands after its prompt. Every
# line it receives is appended to the file $2 (when given). Prints the PID.
start_console() {
    "$NETLAB_PYTHON" -c '
import signal, socketserver, sys, threading

NAME = "lab-rtr1"
TRANSCRIPT = sys.argv[2] if len(sys.argv) > 2 else ""
ANSWERS = {
    "show version": "Lab router software 2.4 (test build)\r\nUptime: 3 days, 4 hours",
    "show interfaces": "Interface  Address        State\r\n"
                       "eth0       192.0.2.1/24   up\r\n"
                       "eth1       198.51.100.1   up\r\n"
                       "eth2       -              down",
    "show users": "admin     console   since 09:12",
}

def note(text):
    if TRANSCRIPT:
        with open(TRANSCRIPT, "a") as f:
            f.write(text + "\n")

class Console(socketserver.BaseRequestHandler):
    def handle(self):
        s = self.request
        s.settimeout(60)
        s.sendall(f"\r\n{NAME} test console\r\n\r\nUsername: ".encode())
        state, line, last = "user", b"", 0
        while data := s.recv(256):
            for b in data:
                if b not in (10, 13):
                    line += bytes([b])
                elif not (b == 10 and last == 13):
                    text = line.decode(errors="replace").strip()
                    line = b""
                    note(text)
                    if state == "user":
                        s.sendall(f"{text}\r\nPassword: ".encode())
                        state = "password"
                    elif state == "password":
                        s.sendall(f"\r\n\r\n{NAME}> ".encode())
                        state = "prompt"
                    elif text:
                        answer = ANSWERS.get(text, "% Unknown command: " + text)
                        s.sendall(f"{text}\r\n{answer}\r\n{NAME}> ".encode())
                    else:
                        s.sendall(f"\r\n{NAME}> ".encode())
                last = b

socketserver.ThreadingTCPServer.allow_reuse_address = True
server = socketserver.ThreadingTCPServer(("", int(sys.argv[1])), Console)
server.daemon_threads = True
threading.Thread(target=server.serve_forever, daemon=True).start()
signal.pause()
' "$@" </dev/null >/dev/null 2>&1 &
    echo $!
}
