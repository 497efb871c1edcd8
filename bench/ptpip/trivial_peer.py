#!/usr/bin/env python3
"""A PTP/IP peer of a few lines that serves two JPEGs from memory, for gphoto2's own floor.

    python3 bench/ptpip/trivial_peer.py BIG.JPG SMALL.JPG [PORT [ADDRESS]]

It answers what `gphoto2 --get-file N` asks (the device information, one storage, a folder
DCIM/100VXDCF holding the two files, GetObject and GetPartialObject), each data phase as one
Start Data and one End Data packet, and refuses everything else. gphoto2 against it is what
gphoto2 itself costs: its start, the session, reading the packets and writing the file
(bench/ptpip/README.md). Not the camera; stop it with Ctrl-C.
"""
import socket, struct, sys, threading
big = open(sys.argv[1], 'rb').read(); small = open(sys.argv[2], 'rb').read()
port = int(sys.argv[3]) if len(sys.argv) > 3 else 15740
address = sys.argv[4] if len(sys.argv) > 4 else '127.0.0.1'  # another loopback address beside a camera
def s(t):  # PTP string
    if not t: return b'\0'
    u = (t + '\0').encode('utf-16-le'); return bytes([len(t) + 1]) + u
def a16(v): return struct.pack('<I', len(v)) + b''.join(struct.pack('<H', x) for x in v)
def a32(v): return struct.pack('<I', len(v)) + b''.join(struct.pack('<I', x) for x in v)
ops = [0x1001, 0x1002, 0x1003, 0x1004, 0x1005, 0x1006, 0x1007, 0x1008, 0x1009, 0x100A, 0x101B]
devinfo = struct.pack('<HIH', 100, 0, 0) + s('') + struct.pack('<H', 0) + a16(ops) + a16([0x4002]) + a16([]) + a16([]) + a16([0x3801]) + s('Peer') + s('Peer') + s('1.0') + s('1')
storageinfo = struct.pack('<HHHQQI', 4, 2, 0, 256 << 20, 200 << 20, 100) + s('') + s('CARD')
def objinfo(h):
    if h in (1, 2):
        return struct.pack('<IHHIHIIIIIIIHII', 0x10001, 0x3001, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 if h == 1 else 1, 1, 0, 0) + s('DCIM' if h == 1 else '100VXDCF') + s('') + s('') + s('')
    d = big if h == 3 else small
    return struct.pack('<IHHIHIIIIIIIHII', 0x10001, 0x3801, 0, len(d), 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0) + s('DSC0000%d.JPG' % (h - 2)) + s('20261230T000000') + s('20261230T000000') + s('')
def pkt(t, b): return struct.pack('<II', 8 + len(b), t) + b
def rd(c, n):
    b = b''
    while len(b) < n:
        x = c.recv(n - len(b))
        if not x: raise EOFError
        b += x
    return b
def rp(c):
    l, t = struct.unpack('<II', rd(c, 8)); return t, rd(c, l - 8)
ls = socket.socket(); ls.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1); ls.bind((address, port)); ls.listen(4)
def serve(c):
    c.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
    t, b = rp(c)
    if t == 3:  # the event connection
        c.sendall(pkt(4, b''))
        try:
            while c.recv(4096): pass
        except OSError: pass
        return
    c.sendall(pkt(2, struct.pack('<I', 1) + bytes(16) + 'Peer\0'.encode('utf-16-le') + struct.pack('<I', 0x10000)))
    try:
        while True:
            t, b = rp(c)
            if t != 6: continue
            code, tid = struct.unpack('<HI', b[4:10]); p = list(struct.unpack('<%dI' % ((len(b) - 10) // 4), b[10:10 + 4 * ((len(b) - 10) // 4)]))
            data = None; rc = 0x2001
            if code == 0x1001: data = devinfo
            elif code == 0x1004: data = a32([0x10001])
            elif code == 0x1005: data = storageinfo
            elif code == 0x1007: data = a32({0: [1, 2, 3, 4], 0xFFFFFFFF: [1], 1: [2], 2: [3, 4]}.get(p[2] if len(p) > 2 else 0, []))
            elif code == 0x1008: data = objinfo(p[0])
            elif code == 0x1009: data = big if p[0] == 3 else small
            elif code == 0x101B:
                d = big if p[0] == 3 else small; data = d[p[1]:p[1] + p[2]]
            elif code in (0x1002, 0x1003): pass
            else: rc = 0x2005
            if data is not None:
                c.sendall(pkt(9, struct.pack('<IQ', tid, len(data))))
                c.sendall(struct.pack('<III', 12 + len(data), 12, tid)); c.sendall(data)
            r = struct.pack('<HI', rc, tid)
            if code == 0x101B: r += struct.pack('<I', len(data))
            c.sendall(pkt(7, r))
    except (EOFError, OSError): pass
    c.close()
while True:
    c, _ = ls.accept(); threading.Thread(target=serve, args=(c,), daemon=True).start()
