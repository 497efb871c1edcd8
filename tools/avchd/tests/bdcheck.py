#!/usr/bin/env python3
"""bdcheck: an independent reader of AVCHD navigation files, written from their byte
layouts alone. `bdcheck.py clpi FILE` reads a clip information file, `bdcheck.py mobj FILE`
a movie object file, `bdcheck.py mpls FILE` a playlist file, `bdcheck.py index FILE` an index file, and prints what it holds as JSON; a file that does not follow the
layout ends with status 1 and the reason."""
import json
import struct
import sys


class Bad(Exception):
    pass


def u8(b, o):
    return b[o]


def u16(b, o):
    return struct.unpack_from(">H", b, o)[0]


def u32(b, o):
    if o + 4 > len(b):
        raise Bad("field at %d beyond the end of the file (%d bytes)" % (o, len(b)))
    return struct.unpack_from(">I", b, o)[0]


def block(b, start, name):
    if start + 4 > len(b):
        raise Bad("%s at %d beyond the end" % (name, start))
    length = u32(b, start)
    if start + 4 + length > len(b):
        raise Bad("%s of length %d at %d runs past the end" % (name, length, start))
    return length


def clip_info(b):
    length = block(b, 40, "ClipInfo")
    out = {
        "length": length,
        "clip_stream_type": u8(b, 46),
        "application_type": u8(b, 47),
        "is_cc5": u32(b, 48) & 1,
        "ts_recording_rate": u32(b, 52),
        "src_packets": u32(b, 56),
        "ts_type_info": {"length": u16(b, 188), "validity": u8(b, 190), "format_id": b[191:195].decode("latin-1")},
    }
    if out["is_cc5"]:
        count = u8(b, 221)
        out["cc5"] = []
        for i in range(count):
            at = 222 + 14 * i
            out["cc5"].append({"atc_delta": u32(b, at), "following_clip": b[at + 4:at + 9].decode("latin-1"),
                               "codec": b[at + 9:at + 13].decode("latin-1")})
    return out


def sequence_info(b, at):
    length = block(b, at, "SequenceInfo")
    atc = []
    n_atc = u8(b, at + 5) & 1
    p = at + 6
    for _ in range(n_atc):
        spn_atc = u32(b, p)
        n_stc = u8(b, p + 4)
        offset = u8(b, p + 5)
        p += 6
        stc = []
        for _ in range(n_stc):
            stc.append({"pcr_pid": u16(b, p), "spn_stc_start": u32(b, p + 2),
                        "presentation_start": u32(b, p + 6), "presentation_end": u32(b, p + 10)})
            p += 14
        atc.append({"spn_atc_start": spn_atc, "offset_stc_id": offset, "stc": stc})
    if p > at + 4 + length:
        raise Bad("SequenceInfo entries run past its length")
    return {"length": length, "atc": atc}


def program_info(b, at):
    length = block(b, at, "ProgramInfo")
    programs = []
    n = u8(b, at + 5) & 1
    p = at + 6
    for _ in range(n):
        spn = u32(b, p)
        pmt = u16(b, p + 4)
        n_streams = u8(b, p + 6)
        p += 8
        streams = []
        for _ in range(n_streams):
            pid = u16(b, p)
            info_len = u8(b, p + 2)
            stream = {"pid": pid, "coding_type": u8(b, p + 3)}
            # An audio stream's presentation type (channels) and sampling frequency.
            if stream["coding_type"] in (0x80, 0x81) and info_len >= 2:
                stream["format"], stream["rate"] = u8(b, p + 4) >> 4, u8(b, p + 4) & 15
            streams.append(stream)
            p += 3 + info_len
        programs.append({"spn_program_sequence_start": spn, "program_map_pid": pmt, "streams": streams})
    if p > at + 4 + length:
        raise Bad("ProgramInfo streams run past its length")
    return {"length": length, "programs": programs}


def cpi(b, at):
    length = block(b, at, "CPI")
    if length == 0:
        return {"length": 0, "streams": []}
    cpi_type = u8(b, at + 5) & 0x0F
    ep_map = at + 6
    n = u8(b, ep_map + 1)
    streams = []
    p = ep_map + 2
    heads = []
    for _ in range(n):
        pid = u16(b, p)
        bits = int.from_bytes(b[p + 2:p + 8], "big")
        heads.append((pid, (bits >> 34) & 0xF, (bits >> 18) & 0xFFFF, bits & 0x3FFFF, u32(b, p + 8)))
        p += 12
    for pid, ep_type, n_coarse, n_fine, start in heads:
        s = ep_map + start
        fine_start = s + u32(b, s)
        coarse = []
        for i in range(n_coarse):
            w = u32(b, s + 4 + 8 * i)
            coarse.append({"ref_to_fine_id": w >> 14, "pts_ep": w & 0x3FFF, "spn_ep": u32(b, s + 8 + 8 * i)})
        fine = []
        for i in range(n_fine):
            w = u32(b, fine_start + 4 * i)
            fine.append({"angle": w >> 31, "i_end_offset": (w >> 28) & 7, "pts_ep": (w >> 17) & 0x7FF,
                         "spn_ep": w & 0x1FFFF})
        streams.append({"pid": pid, "ep_stream_type": ep_type, "coarse": coarse, "fine": fine})
    return {"length": length, "cpi_type": cpi_type, "streams": streams}


def extension_data(b, at):
    length = block(b, at, "ExtensionData")
    if length == 0:
        return {"length": 0, "entries": []}
    n = u8(b, at + 11)
    entries = []
    for i in range(n):
        e = at + 12 + 12 * i
        start, elen = u32(b, e + 4), u32(b, e + 8)
        entry = {"id1": u16(b, e), "id2": u16(b, e + 2), "start": start, "length": elen}
        if at + start + elen > len(b):
            raise Bad("extension entry %d runs past the end" % i)
        entry["tag"] = b[at + start:at + start + 4].decode("latin-1")
        entries.append(entry)
    return {"length": length, "data_block_start": u32(b, at + 4), "entries": entries}


def clpi(path):
    b = open(path, "rb").read()
    if len(b) < 40 or b[0:4] != b"HDMV":
        raise Bad("not a clip information file (type indicator %r)" % b[0:4])
    addresses = [u32(b, 8 + 4 * i) for i in range(5)]
    last = 40
    for a in addresses[:4]:
        if a < last:
            raise Bad("start address %d before the previous block ends (%d)" % (a, last))
        last = a + 4 + block(b, a, "block")
    out = {"version": b[4:8].decode("latin-1"), "start_addresses": addresses, "file_length": len(b)}
    out["clip_info"] = clip_info(b)
    out["src_packets"] = out["clip_info"]["src_packets"]
    out["sequence_info"] = sequence_info(b, addresses[0])
    out["program_info"] = program_info(b, addresses[1])
    out["cpi"] = cpi(b, addresses[2])
    out["clip_mark_length"] = u32(b, addresses[3])
    if addresses[4]:
        out["extension_data"] = extension_data(b, addresses[4])
    return out


BRANCH = {0: ["Nop", "GoTo", "Break"], 1: ["JumpObject", "JumpTitle", "CallObject", "CallTitle", "Resume"],
          2: ["PlayPL", "PlayPLatPI", "PlayPLatMK", "TerminatePL", "LinkPI", "LinkMK"]}
COMPARE = ["BC", "EQ", "NE", "GE", "GT", "LE", "LT"]
SET = ["Move", "Swap", "Add", "Sub", "Mul", "Div", "Mod", "Rnd", "And", "Or", "Xor", "BitSet", "BitClear",
       "ShiftLeft", "ShiftRight"]
SET_SYSTEM = ["SetStream", "SetNVTimer", "SetButtonPage"]


def command(op, dst, src):
    """The mnemonic of a navigation command and its two operand words."""
    count, group, sub = op >> 29, (op >> 27) & 3, (op >> 24) & 7
    name = None
    if group == 0 and sub in BRANCH and ((op >> 16) & 15) < len(BRANCH[sub]):
        name = BRANCH[sub][(op >> 16) & 15]
    elif group == 1 and 1 <= ((op >> 8) & 15) <= 7:
        name = COMPARE[((op >> 8) & 15) - 1]
    elif group == 2 and sub == 0 and 1 <= (op & 31) <= 15:
        name = SET[(op & 31) - 1]
    elif group == 2 and sub == 1 and 1 <= (op & 31) <= 3:
        name = SET_SYSTEM[(op & 31) - 1]
    if name is None or count > 2:
        raise Bad("no navigation command: %08x" % op)
    return {"op": name, "operands": count, "dst": dst, "src": src,
            "imm_dst": (op >> 23) & 1, "imm_src": (op >> 22) & 1}


def mobj(path):
    b = open(path, "rb").read()
    if len(b) < 50 or b[0:4] != b"MOBJ":
        raise Bad("not a movie object file (type indicator %r)" % b[0:4])
    ext = u32(b, 8)
    length = block(b, 40, "MovieObjects")
    count = u16(b, 48)
    at = 50
    objects = []
    for i in range(count):
        if at + 4 > len(b):
            raise Bad("movie object %d beyond the end" % i)
        flags, n = u16(b, at), u16(b, at + 2)
        at += 4
        if at + 12 * n > len(b):
            raise Bad("commands of movie object %d run past the end" % i)
        cmds = [command(u32(b, at + 12 * k), u32(b, at + 12 * k + 4), u32(b, at + 12 * k + 8)) for k in range(n)]
        at += 12 * n
        objects.append({"resume_intention": flags >> 15, "commands": cmds})
    if at != 44 + length:
        raise Bad("MovieObjects length %d, objects end at %d" % (length, at))
    return {"version": b[4:8].decode("latin-1"), "extension_data_start": ext, "length": length,
            "file_length": len(b), "trailing": len(b) - at, "objects": objects}


def stn(b, at):
    length = u16(b, at)
    counts = [u8(b, at + 4 + k) for k in range(4)]
    streams, p = [], at + 16
    for kind, n in zip(("video", "audio", "pg", "ig"), counts):
        for _ in range(n):
            elen = u8(b, p)
            etype = u8(b, p + 1)
            pid = u16(b, p + 2) if etype == 1 else u16(b, p + 4)
            p += 1 + elen
            alen, coding = u8(b, p), u8(b, p + 1)
            stream = {"kind": kind, "entry_type": etype, "pid": pid, "coding_type": coding}
            if kind in ("video", "audio"):
                stream["format"], stream["rate"] = u8(b, p + 2) >> 4, u8(b, p + 2) & 15
            if kind != "video":
                stream["language"] = b[p + 3 if kind == "audio" else p + 2:][:3].decode("latin-1")
            p += 1 + alen
            streams.append(stream)
    if p > at + 2 + length:
        raise Bad("streams of the STN table at %d run past its length %d" % (at, length))
    return {"length": length, "counts": counts, "streams": streams}


def play_list(b, at):
    length = block(b, at, "PlayList")
    n_items, n_sub = u16(b, at + 6), u16(b, at + 8)
    items, p = [], at + 10
    for i in range(n_items):
        ilen = u16(b, p)
        if p + 2 + ilen > at + 4 + length:
            raise Bad("play item %d runs past the PlayList block" % i)
        field = u16(b, p + 11)
        item = {"length": ilen, "clip": b[p + 2:p + 7].decode("latin-1"), "codec": b[p + 7:p + 11].decode("latin-1"),
                "multi_angle": (field >> 4) & 1, "connection_condition": field & 15, "stc_id": u8(b, p + 13),
                "in_time": u32(b, p + 14), "out_time": u32(b, p + 18), "random_access": u8(b, p + 30) >> 7,
                "still_mode": u8(b, p + 31), "still_time": u16(b, p + 32)}
        if item["multi_angle"]:
            raise Bad("play item %d: multi-angle items are not read here" % i)
        item["stn"] = stn(b, p + 34)
        if 34 + 2 + item["stn"]["length"] != 2 + ilen:
            raise Bad("play item %d: length %d, STN table ends at %d" % (i, ilen, 34 + item["stn"]["length"]))
        items.append(item)
        p += 2 + ilen
    subs = []
    for i in range(n_sub):
        slen = block(b, p, "SubPath")
        subs.append({"length": slen, "type": u8(b, p + 5), "sub_play_items": u8(b, p + 9)})
        p += 4 + slen
    if p != at + 4 + length:
        raise Bad("PlayList length %d, its items end at %d" % (length, p - at - 4))
    return {"length": length, "play_items": items, "sub_paths": subs}


def marks(b, at):
    length = block(b, at, "PlayListMark")
    n = u16(b, at + 4)
    if 2 + 14 * n != length:
        raise Bad("PlayListMark length %d for %d marks" % (length, n))
    out = []
    for i in range(n):
        m = at + 6 + 14 * i
        out.append({"type": u8(b, m + 1), "play_item": u16(b, m + 2), "time": u32(b, m + 4),
                    "pid": u16(b, m + 8), "duration": u32(b, m + 10)})
    return out


def bcd(x):
    return (x >> 4) * 10 + (x & 15)


def plex(b, at, end):
    if b[at:at + 4] != b"PLEX":
        raise Bad("no PLEX block at %d" % at)
    mark_start, maker_start = u32(b, at + 8), u32(b, at + 12)
    meta = at + 40
    mlen = block(b, meta, "PlayListMeta")
    d = b[meta + 15:meta + 22]
    out = {"meta_length": mlen, "maker_id": u16(b, meta + 4), "model_code": u16(b, meta + 6),
           "thumbnail": u16(b, meta + 12), "record_time": "%02d%02d-%02d-%02d %02d:%02d:%02d" % tuple(bcd(x) for x in d),
           "name": b[meta + 25:meta + 25 + u8(b, meta + 24)].decode("latin-1"),
           "mark_ext_start": mark_start, "makers_private_start": maker_start}
    if mark_start:
        if mark_start < 44 + mlen:
            raise Bad("mark extension at %d inside the metadata" % mark_start)
        ext = at + mark_start
        elen, count = block(b, ext, "mark extension"), u16(b, ext + 4)
        if elen != 2 + 66 * count:
            raise Bad("mark extension length %d for %d records" % (elen, count))
        out["mark_ext"] = [{"maker_id": u16(b, ext + 6 + 66 * i), "pulldown": (u8(b, ext + 6 + 66 * i + 7) >> 1) & 3}
                           for i in range(count)]
    if maker_start:
        mp = at + maker_start
        block(b, mp, "MakersPrivateData")
        out["makers_private_entries"] = u8(b, mp + 11)
    if at + max(mark_start, maker_start) > end:
        raise Bad("PLEX parts beyond its entry")
    return out


def mpls(path):
    b = open(path, "rb").read()
    if len(b) < 58 or b[0:4] != b"MPLS":
        raise Bad("not a playlist file (type indicator %r)" % b[0:4])
    pl_start, mark_start, ext_start = u32(b, 8), u32(b, 12), u32(b, 16)
    if block(b, 40, "AppInfoPlayList") < 14 or pl_start < 58:
        raise Bad("AppInfoPlayList overlaps the PlayList block")
    out = {"version": b[4:8].decode("latin-1"), "start_addresses": [pl_start, mark_start, ext_start],
           "file_length": len(b), "playback_type": u8(b, 45), "random_access": u8(b, 56) >> 7}
    out["play_list"] = play_list(b, pl_start)
    if mark_start < pl_start + 4 + out["play_list"]["length"]:
        raise Bad("PlayListMark at %d inside the PlayList block" % mark_start)
    out["marks"] = marks(b, mark_start)
    for m in out["marks"]:
        items = out["play_list"]["play_items"]
        if m["play_item"] >= len(items):
            raise Bad("mark on play item %d of %d" % (m["play_item"], len(items)))
        it = items[m["play_item"]]
        if not it["in_time"] <= m["time"] <= it["out_time"]:
            raise Bad("mark at %d outside its play item" % m["time"])
    if ext_start:
        if ext_start < mark_start + 6 + 14 * len(out["marks"]):
            raise Bad("ExtensionData inside the PlayListMark block")
        out["extension_data"] = extension_data(b, ext_start)
        for e in out["extension_data"]["entries"]:
            if e["tag"] == "PLEX":
                out["plex"] = plex(b, ext_start + e["start"], ext_start + e["start"] + e["length"])
    return out


def index_entry(b, at):
    return {"object_type": b[at] >> 6, "playback_type": b[at + 4] >> 6, "id": u16(b, at + 6)}


def idex(b, at, end):
    if b[at:at + 4] != b"IDEX":
        raise Bad("no IDEX block at %d" % at)
    table, maker = u32(b, at + 8), u32(b, at + 12)
    ui = at + 40
    ulen = block(b, ui, "UIAppInfo")
    out = {"ui_length": ulen, "ui_flags": u8(b, ui + 41) & 15, "table_start": table, "makers_private_start": maker}
    if table:
        if table < 44 + ulen:
            raise Bad("table of playlists at %d inside the UI information" % table)
        t = at + table
        block(b, t, "TableOfPlayLists")
        p, lists = t + 4, []
        for _ in range(2):
            n = u16(b, p + 4)
            lists.append([b[p + 6 + 6 * i:p + 11 + 6 * i].decode("latin-1") for i in range(n)])
            p += 4 + u32(b, p)
        n = u16(b, p)
        titles = [{"name": b[p + 2 + 10 * i:p + 7 + 10 * i].decode("latin-1"), "type": u8(b, p + 7 + 10 * i) & 3,
                   "number": u16(b, p + 10 + 10 * i)} for i in range(n)]
        if p + 2 + 10 * n != t + 4 + u32(b, t):
            raise Bad("table of playlists length %d, its titles end at %d" % (u32(b, t), p + 2 + 10 * n - t - 4))
        out.update({"first_playback": lists[0], "top_menu": lists[1], "titles": titles})
    if maker:
        mp = at + maker
        block(b, mp, "MakersPrivateData")
        if u8(b, mp + 11):
            d = mp + u32(b, mp + 4)
            out["summaries"] = {"clips": u16(b, d + 8), "playlists": u16(b, d + 10),
                                "invalid_clips": u16(b, d + 12), "invalid_playlists": u16(b, d + 14)}
    if at + max(table, maker) > end:
        raise Bad("IDEX parts beyond its entry")
    return out


def index(path):
    b = open(path, "rb").read()
    if len(b) < 108 or b[0:4] != b"INDX":
        raise Bad("not an index file (type indicator %r)" % b[0:4])
    indexes, ext = u32(b, 8), u32(b, 12)
    if block(b, 40, "AppInfoBDMV") < 34 or indexes < 78:
        raise Bad("AppInfoBDMV overlaps the Indexes block")
    length = block(b, indexes, "Indexes")
    n = u16(b, indexes + 28)
    if length != 26 + 12 * n:
        raise Bad("Indexes length %d for %d titles" % (length, n))
    out = {"version": b[4:8].decode("latin-1"), "indexes_start": indexes, "extension_data_start": ext,
           "file_length": len(b), "app_info_length": u32(b, 40), "first_playback": index_entry(b, indexes + 4),
           "top_menu": index_entry(b, indexes + 16),
           "titles": [index_entry(b, indexes + 30 + 12 * i) for i in range(n)]}
    if ext:
        if ext < indexes + 4 + length:
            raise Bad("ExtensionData inside the Indexes block")
        out["extension_data"] = extension_data(b, ext)
        for e in out["extension_data"]["entries"]:
            if e["tag"] == "IDEX":
                out["idex"] = idex(b, ext + e["start"], ext + e["start"] + e["length"])
    return out


READERS = {"clpi": clpi, "mobj": mobj, "mpls": mpls, "index": index}


def main(argv):
    if len(argv) != 3 or argv[1] not in READERS:
        sys.stderr.write("usage: bdcheck.py clpi|mobj|mpls|index FILE\n")
        return 2
    try:
        print(json.dumps(READERS[argv[1]](argv[2]), indent=1))
    except (Bad, struct.error, IndexError, OSError) as e:
        sys.stderr.write("bdcheck: %s: %s\n" % (argv[2], e))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
