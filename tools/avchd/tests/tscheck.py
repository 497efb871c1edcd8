#!/usr/bin/env python3
"""Checks an AVCHD transport stream (192-byte source packets) and the records the
multiplexer printed for it.

    tscheck.py STREAM LOG [--divide] [--pal] [--mpeg2] [--pg] [--progressive]

STREAM is what `avchd mux` wrote, LOG what it printed ("ep N: ..." and "ruv N: ..." lines).
--progressive: the stream's pictures are whole frames (the camera's recorder), not fields.
Prints one line per failed rule and "ok N packets" at the end; exit status 1 on a failure."""
import re
import struct
import sys

SLOT = 2256
PSI_SLOTS = 1077
SIT_SLOTS = 10771
WRAP = 1 << 30
ALIGN = 0x18000

failures = []


def fail(text):
    if len(failures) < 40:
        print("FAIL " + text)
    failures.append(text)


def crc32_mpeg2(data):
    crc = 0xFFFFFFFF
    for b in data:
        crc ^= b << 24
        for _ in range(8):
            crc = ((crc << 1) ^ 0x04C11DB7) if crc & 0x80000000 else crc << 1
            crc &= 0xFFFFFFFF
    return crc


def pes_ts(b):
    return (((b[0] >> 1) & 7) << 30) | (b[1] << 22) | ((b[2] >> 1) << 15) | (b[3] << 7) | (b[4] >> 1)


def section_ok(payload, name, index):
    pointer = payload[0]
    sec = payload[1 + pointer:]
    length = ((sec[1] & 0x0F) << 8) | sec[2]
    if crc32_mpeg2(sec[:3 + length]) != 0:
        fail("%s at packet %d: CRC-32 of its section is wrong" % (name, index))
    return sec, length


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    opts = set(a for a in sys.argv[1:] if a.startswith("--"))
    data = open(args[0], "rb").read()
    log = open(args[1]).read().splitlines()
    eps = [dict(re.findall(r"(\w+) (\d+)", l.split(":", 1)[1])) for l in log if l.startswith("ep ")]
    ruvs = [dict(re.findall(r"(\w+) (\d+|0x[0-9A-F]+)", l.split(":", 1)[1])) for l in log if l.startswith("ruv ")]
    if len(data) % 192:
        fail("the stream is not a whole number of 192-byte packets")
    n = len(data) // 192
    if n % 512:
        fail("%d packets, not a multiple of 512" % n)
    if not ruvs or ruvs[-1].get("last") != "1":
        fail("the last recording unit does not have lastRuv 1")
    # Arrival times unwrapped, tied to the 27 MHz clock by the first PCR.
    arrival, last, base = [], None, 0
    pids, cc_last = [], {}
    for i in range(n):
        p = data[i * 192:(i + 1) * 192]
        if p[4] != 0x47:
            fail("packet %d has no sync byte at byte 4" % i)
            return
        ats = struct.unpack(">I", p[:4])[0] & (WRAP - 1)
        if last is not None and ats < last:
            base += WRAP
        last = ats
        arrival.append(base + ats)
        pids.append(((p[5] & 0x1F) << 8) | p[6])
    sys0 = None
    for i in range(n):
        p = data[i * 192 + 4:(i + 1) * 192]
        if pids[i] == 0x1001 and p[3] & 0x20 and p[4] >= 7 and p[5] & 0x10:
            b = p[6:12]
            pcr_base = (b[0] << 25) | (b[1] << 17) | (b[2] << 9) | (b[3] << 1) | (b[4] >> 7)
            pcr = pcr_base * 300 + (((b[4] & 1) << 8) | b[5])
            sys0 = pcr - (arrival[i] - arrival[0])
            if (pcr - arrival[i]) % WRAP:
                fail("packet %d: the PCR does not match its arrival stamp" % i)
            break
    if sys0 is None:
        fail("no PCR packet")
        return
    clock = [sys0 + a - arrival[0] for a in arrival]
    if pids[:4] != [0, 0x100, 0x1F, 0x1001]:
        fail("the first four packets are PIDs %s" % [hex(x) for x in pids[:4]])
    # Division points: packet numbers where a new part starts.
    points, at, since = set(), 0, 0
    for r in ruvs:
        at += int(r["ruvSize"])
        since += int(r["ruvSize"])
        if r.get("divide") == "1":
            if since % ALIGN:
                fail("a divided recording unit ends %d bytes after the last point" % since)
            points.add(at // 192)
            since = 0
    if "--divide" in opts and not points:
        fail("no recording unit has divideRuv")
    for pt in sorted(points):
        if pids[pt:pt + 4] != [0, 0x100, 0x1F, 0x1001]:
            fail("after the division point at packet %d come PIDs %s" % (pt, [hex(x) for x in pids[pt:pt + 4]]))
        for j in range(pt - 1, -1, -1):
            if clock[pt] - clock[j] > 50 * SLOT:
                break
            if pids[j] in (0, 0x100, 0x1F):
                fail("a PSI packet %d lies within 50 slots of the division point %d" % (j, pt))
    # PSI packets turned into null packets before a division point: a null packet within
    # 50 slots of the point where a PAT was due.
    rewritten = 0
    for pt in sorted(points):
        pats = [j for j in range(pt) if pids[j] == 0]
        if not pats:
            continue
        for j in range(pt - 1, pats[-1], -1):
            if clock[pt] - clock[j] > 50 * SLOT:
                break
            if pids[j] == 0x1FFF and clock[j] - clock[pats[-1]] >= PSI_SLOTS * SLOT:
                rewritten += 1
                break
    last_pat, last_sit, pes_open = None, None, {}
    audio_last = None
    pmt_ok = False
    for i in range(n):
        p = data[i * 192 + 4:(i + 1) * 192]
        pid, pusi, prio = pids[i], p[1] & 0x40, p[1] & 0x20
        afc, cc = (p[3] >> 4) & 3, p[3] & 0x0F
        if pid == 0x1FFF:
            if cc != 0:
                fail("null packet %d has continuity counter %d" % (i, cc))
        elif afc & 1:
            if pid in cc_last and cc != (cc_last[pid] + 1) % 16:
                fail("PID 0x%X packet %d: continuity %d after %d" % (pid, i, cc, cc_last[pid]))
            cc_last[pid] = cc
        at = 4 + (1 + p[4] if afc & 2 else 0)
        payload = p[at:]
        if pid == 0:
            restart = i in points
            if last_pat is not None and not restart and clock[i] - clock[last_pat] < PSI_SLOTS * SLOT:
                fail("PAT %d only %d ticks after the last" % (i, clock[i] - clock[last_pat]))
            last_pat = i
            if i + 1 >= n or pids[i + 1] != 0x100:
                fail("PAT %d is not followed by the PMT" % i)
            section_ok(payload, "PAT", i)
        elif pid == 0x1F:
            if last_sit is not None and i not in [q + 2 for q in points] and \
                    clock[i] - clock[last_sit] < SIT_SLOTS * SLOT:
                fail("SIT %d only %d ticks after the last" % (i, clock[i] - clock[last_sit]))
            last_sit = i
            section_ok(payload, "SIT", i)
        elif pid == 0x100:
            sec, length = section_ok(payload, "PMT", i)
            want = 0x39 + (5 if "--pg" in opts else 0)
            if length != want:
                fail("PMT section_length 0x%X" % length)
            body = bytes(sec[:3 + length])
            if b"\x1b\xf0\x11\xf0\x0a" not in body and b"\x02\xf0\x11\xf0\x0a" not in body:
                fail("PMT without the video entry")
            if b"\x81\xf1\x00\xf0\x0c" not in body:
                fail("PMT without the audio entry")
            vfmt = 0x14 if "--mpeg2" in opts and "--pal" not in opts else (0x63 if "--pal" in opts else 0x44)
            if "--mpeg2" in opts and "--pal" in opts:
                vfmt = 0x23
            if "--progressive" in opts and "--mpeg2" not in opts and "--pal" not in opts:
                vfmt = 0x64
            if body.find(b"HDMV\xff") < 0 or body[body.find(b"HDMV\xff") + 6] != vfmt:
                fail("PMT video-format byte is not 0x%02X" % vfmt)
            pmt_ok = True
        elif pid == 0x1011 and pusi:
            hl = 9 + payload[8]
            if hl not in (14, 19):
                fail("video PES header of %d bytes at packet %d" % (hl, i))
            if 184 - (at - 4) - hl not in (165, 170) and afc & 2 == 0:
                fail("first video packet %d carries %d bytes" % (i, 184 - (at - 4) - hl))
        elif pid == 0x1100:
            if not prio:
                fail("audio packet %d without transport_priority" % i)
            if audio_last is not None and clock[i] - clock[audio_last] < 32 * SLOT:
                fail("audio packets %d and %d closer than 32 slots" % (audio_last, i))
            audio_last = i
            if pusi:
                pts = pes_ts(payload[9:14])
                if pts * 300 - clock[i] >= 7776000:
                    fail("audio packet %d leaves %d ms before its PTS" % (i, (pts * 300 - clock[i]) // 27000))
    if not pmt_ok:
        fail("no PMT")
    # Entry points: each EP's intra picture starts at (earlier units' packets + firstVideoPacketOffset).
    spn = 0
    for k, e in enumerate(eps):
        first = spn + int(e["firstVideoPacketOffset"])
        if first >= n or pids[first] != 0x1011 or not data[first * 192 + 5] & 0x40:
            fail("EP %d: packet %d is not a picture start" % (k, first))
        spn += int(e["size"])
    if spn != n:
        fail("the EP units cover %d packets of %d" % (spn, n))
    if sum(int(r["ruvSize"]) for r in ruvs) != len(data):
        fail("the recording units cover %d bytes of %d" % (sum(int(r["ruvSize"]) for r in ruvs), len(data)))
    print("ok %d packets, %d division points, %d with a PAT made a null packet" % (n, len(points), rewritten)
          if not failures else "%d failures" % len(failures))
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
