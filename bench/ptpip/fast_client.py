#!/usr/bin/env python3
"""A PTP/IP initiator of a few lines that reads a picture as fast as the loopback allows.

    python3 bench/ptpip/fast_client.py PORT ORIGINAL [ROUNDS [PART]]

It opens the command and event connections and a session, finds the picture whose name and
size are ORIGINAL's among the object handles, and downloads it ROUNDS times (default 1):
with one GetObject, or with PART > 0 as GetPartialObject requests of PART bytes each (what
gphoto2 asks, 1 MiB). A round is timed from the first request sent to the last response read,
the packets read into one buffer without a copy; each round's bytes are compared with
ORIGINAL's. It prints one line a round, "ROUND MS", and ends with status 0 when every round
was byte for byte the original, 1 otherwise. This is the camera's side of a download with
next to nothing of the PC's own cost (bench/ptpip/README.md).
"""
import os, socket, struct, sys, time

port = int(sys.argv[1])
original = open(sys.argv[2], 'rb').read()
name = os.path.basename(sys.argv[2])
rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 1
part = int(sys.argv[4]) if len(sys.argv) > 4 else 0


def pkt(t, b=b''):
    return struct.pack('<II', 8 + len(b), t) + b


def read_exact(c, view):
    got = 0
    while got < len(view):
        n = c.recv_into(view[got:])
        if n == 0:
            raise EOFError('the camera closed the connection')
        got += n


head = bytearray(8)
headview = memoryview(head)


def read_packet(c, into=None):
    """A packet's type and payload; a Data or End Data payload past its transaction goes to
    `into` (a memoryview the size of what is left of the phase), the rest returned."""
    read_exact(c, headview)
    length, kind = struct.unpack('<II', head)
    if into is not None and kind in (10, 12):
        tid = bytearray(4)
        read_exact(c, memoryview(tid))
        n = length - 12
        read_exact(c, into[:n])
        return kind, n
    body = bytearray(length - 8)
    read_exact(c, memoryview(body))
    return kind, bytes(body)


tid = 0


def request(c, code, params, into=None):
    """One operation: its response code and parameters, and the data phase's bytes (into
    `into` when given)."""
    global tid
    tid += 1
    c.sendall(pkt(6, struct.pack('<IHI', 1, code, tid) + b''.join(struct.pack('<I', p) for p in params)))
    data = bytearray()
    at = 0
    while True:
        kind, body = read_packet(c, into[at:] if into is not None else None)
        if kind == 9:
            continue
        if kind in (10, 12):
            if into is not None:
                at += body
            else:
                data += body[4:]
            continue
        if kind == 7:
            rc, _ = struct.unpack('<HI', body[:6])
            rest = body[6:]
            return rc, [struct.unpack('<I', rest[i:i + 4])[0] for i in range(0, len(rest) - 3, 4)], (at if into is not None else bytes(data))
        raise RuntimeError('unexpected packet %d' % kind)


def ptp_string(b, at):
    n = b[at]
    return b[at + 1:at + 1 + 2 * n].decode('utf-16-le').rstrip('\0')


cmd = socket.create_connection(('127.0.0.1', port))
cmd.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
cmd.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4 << 20)
cmd.sendall(pkt(1, bytes(16) + 'fast client\0'.encode('utf-16-le') + struct.pack('<I', 0x10000)))
kind, body = read_packet(cmd)
if kind != 2:
    sys.exit('the camera refused the command connection')
connection = struct.unpack('<I', body[:4])[0]
ev = socket.create_connection(('127.0.0.1', port))
ev.sendall(pkt(3, struct.pack('<I', connection)))
kind, _ = read_packet(ev)
if kind != 4:
    sys.exit('the camera refused the event connection')

rc, _, _ = request(cmd, 0x1002, [1])
if rc != 0x2001:
    sys.exit('OpenSession: 0x%04x' % rc)
handle = None
for attempt in range(100):  # the camera lists its card once its file manager has it
    rc, _, data = request(cmd, 0x1007, [0xFFFFFFFF, 0, 0])
    if rc == 0x2001 and len(data) >= 4:
        for i in range(struct.unpack('<I', data[:4])[0]):
            h = struct.unpack('<I', data[4 + 4 * i:8 + 4 * i])[0]
            rc, _, info = request(cmd, 0x1008, [h])
            if rc == 0x2001 and struct.unpack('<I', info[8:12])[0] == len(original) and ptp_string(info, 52) == name:
                handle = h
    if handle is not None:
        break
    time.sleep(0.1)
if handle is None:
    sys.exit('%s is not among the camera\'s objects' % name)

buffer = bytearray(len(original))
view = memoryview(buffer)
good = True
for r in range(rounds):
    if r:
        view[:] = bytes(len(buffer))
    t0 = time.perf_counter()
    if part <= 0:
        rc, _, n = request(cmd, 0x1009, [handle], view)
        ok = rc == 0x2001 and n == len(original)
    else:
        ok = True
        at = 0
        while ok and at < len(original):
            rc, _, n = request(cmd, 0x101B, [handle, at, min(part, len(original) - at)], view[at:])
            ok = rc == 0x2001 and n > 0
            at += n
    ms = (time.perf_counter() - t0) * 1000
    ok = ok and buffer == original
    good = good and ok
    print('%d %.3f%s' % (r, ms, '' if ok else ' differs'), flush=True)
request(cmd, 0x1003, [])
cmd.close()
ev.close()
sys.exit(0 if good else 1)
