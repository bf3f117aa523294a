#!/usr/bin/python3
"""A hostile SNMP agent for tests: it answers every request on its own address,
port 161, with a flood of datagrams that are no reply, and then (unless told
not to) with the real reply, which it asks the real agent for.

The flood cycles through datagrams a program may take for the reply by
mistake: one cut off before its request-id (30 03 02 01 00), the request-id
in flight with the binding cut short, the real reply cut short, a whole reply
with a stranger's request-id, the request echoed back, and one sent from
another port of the same address. It is sent in bursts of 100 with a
millisecond between them, and the real reply 50 ms after it, so that the
receiving socket's buffer keeps the real reply.

    kox_snmp_flood_agent.py --listen ADDR --agent ADDR --flood N
                            [--no-reply] --ready FILE

FILE is written once the agent listens.

With --too-big N it answers a bulk request for more than N objects with
tooBig itself, and writes the count of every bulk request, one a line, to
the file --bulk-log names. With --flood 0 the real reply goes back at once.
"""

import argparse
import socket
import time


def read_length(data, pos):
    first = data[pos]
    pos += 1
    if first < 0x80:
        return first, pos
    count = first & 0x7F
    return int.from_bytes(data[pos:pos + count], "big"), pos + count


def skip_tlv(data, pos):
    length, pos = read_length(data, pos + 1)
    return pos + length


def pdu_position(message):
    """The position of the PDU tag and of the request-id's content."""
    _, pos = read_length(message, 1)  # the message SEQUENCE
    pos = skip_tlv(message, pos)  # version
    pos = skip_tlv(message, pos)  # community
    pdu = pos
    _, pos = read_length(message, pos + 1)
    _, content = read_length(message, pos + 1)  # the request-id's TLV
    return pdu, content


def integer_at(message, pos):
    """The content's position and length of the INTEGER at pos, and its value."""
    length, content = read_length(message, pos + 1)
    return content, length, int.from_bytes(message[content:content + length], "big")


def bulk_fields(message):
    """The non-repeaters' and max-repetitions' INTEGERs of a bulk request."""
    pdu, _ = pdu_position(message)
    _, pos = read_length(message, pdu + 1)  # into the PDU
    pos = skip_tlv(message, pos)  # past the request-id
    non_repeaters = integer_at(message, pos)
    pos = skip_tlv(message, pos)
    return non_repeaters, integer_at(message, pos)


def too_big_reply(request):
    """The request as a reply with error-status tooBig and error-index 0."""
    pdu, _ = pdu_position(request)
    (status, status_length, _), (index, index_length, _) = bulk_fields(request)
    reply = bytearray(request)
    reply[pdu] = 0xA2
    reply[status:status + status_length] = bytes(status_length - 1) + b"\x01"
    reply[index:index + index_length] = bytes(index_length)
    return bytes(reply)


def flood_of(request, reply):
    pdu, request_id = pdu_position(request)
    as_reply = bytearray(request)
    as_reply[pdu] = 0xA2
    cut_binding = bytearray(as_reply)
    cut_binding[-1] = 0x05  # NULL with five bytes of content that never come
    stranger = bytearray(as_reply)
    stranger[request_id] ^= 0x55
    kinds = [
        bytes.fromhex("3003020100"),
        bytes(cut_binding),
        bytes(stranger),
        bytes(request),
    ]
    if reply:
        kinds.append(reply[:-1])
    return kinds


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--listen", required=True)
    parser.add_argument("--agent", required=True)
    parser.add_argument("--flood", type=int, default=2000)
    parser.add_argument("--no-reply", action="store_true")
    parser.add_argument("--ready", required=True)
    parser.add_argument("--too-big", type=int, default=0)
    parser.add_argument("--bulk-log")
    args = parser.parse_args()

    listen = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    listen.bind((args.listen, 161))
    other = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    other.bind((args.listen, 0))
    other.settimeout(2.0)
    with open(args.ready, "w") as ready:
        ready.write("listening\n")

    while True:
        request, peer = listen.recvfrom(65535)
        if args.too_big and request[pdu_position(request)[0]] == 0xA5:
            count = bulk_fields(request)[1][2]
            with open(args.bulk_log, "a") as log:
                log.write("%d\n" % count)
            if count > args.too_big:
                listen.sendto(too_big_reply(request), peer)
                continue
        reply = None
        if not args.no_reply:
            other.sendto(request, (args.agent, 161))
            try:
                reply, _ = other.recvfrom(65535)
            except socket.timeout:
                reply = None
        kinds = flood_of(request, reply)
        for i in range(args.flood):
            datagram = kinds[i % len(kinds)]
            if i % 50 == 49:
                other.sendto(datagram, peer)  # from elsewhere
            else:
                listen.sendto(datagram, peer)
            if i % 100 == 99:
                time.sleep(0.001)
        if reply:
            if args.flood:
                time.sleep(0.05)
            listen.sendto(reply, peer)


if __name__ == "__main__":
    main()
