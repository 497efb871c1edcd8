#!/usr/bin/env python3
"""An independent reader of AV index property files, written from the file format's
tables (not from the library). Prints what `avidx dump` prints, so the two can be
compared line for line. Further entry-area files are read from beside the property file.
Exit status 1 with a message on a file that breaks the format's rules."""
import os
import struct
import sys


class Damaged(Exception):
    pass


def u16(b, at):
    return struct.unpack_from(">H", b, at)[0]


def u32(b, at):
    return struct.unpack_from(">I", b, at)[0]


def file_id(raw):
    text = raw.split(b"\0", 1)[0]
    return "".join(chr(c) if 0x20 <= c < 0x7F else "?" for c in text)


def read_section(data):
    if len(data) < 12:
        raise Damaged("shorter than the section header")
    capacity, used, major, minor = struct.unpack_from(">IIHH", data, 0)
    if capacity < used or len(data) < capacity:
        raise Damaged("capacity")
    records, at, last = [], 12, 0
    while at < used:
        length, rid = struct.unpack_from(">IH", data, at)
        if length < 6 or rid <= last or at + length > used:
            raise Damaged("record at %d" % at)
        records.append((rid, data[at + 6:at + length]))
        last, at = rid, at + length
    return capacity, used, major, minor, records


# Extension data tables: {u32 table length, u16 count, items}; an item of tag 296 begins
# {u32 length, u32 owner, u16 flag and type, u16 sub-type}, one of tag 294 the same with a
# u16 length. The length counts the item's header.
def ext_items(table, short):
    items, at, width = {}, 6, 2 if short else 4
    end = u32(table, 0) if len(table) >= 6 else 0
    while at + width + 8 <= end:
        length = u16(table, at) if short else u32(table, at)
        if length < width + 8:
            raise Damaged("extension item")
        owner, type_word, sub = struct.unpack_from(">IHH", table, at + width)
        items[(owner, type_word & 0x7FFF, sub)] = table[at + width + 8:at + length]
        at += length
    return items


MARK_DATA = {t: 4 for t in (1, 21, 41, 42, 101, 119, 0x10000001, 0x10000002, 0x10010001, 0x10010002, 0x10010003)}
MARK_DATA.update({0x30000001: 8, 0x30000002: 8, 0x30010001: 12, 0x30010002: 12})


def section_offset(block, section):
    at, flags = u16(block, 0), u16(block, 14)
    for n in range(1, section):
        if flags & (1 << (n - 1)):
            at += u32(block, at)
    return at


def block205(number, block):
    out, flags = [], u16(block, 14)
    if flags & 4:
        at = section_offset(block, 3)
        count, nxt = u32(block, at + 6), u32(block, at + 10)
        marks, p = [], at + 14
        for _ in range(count):
            length, mark_id, _flag, mtype, dl = struct.unpack_from(">IIBII", block, p)
            need = MARK_DATA.get(mtype, 0)
            marks.append("%d:%d" % (mark_id, mtype if dl != 0 and need != 0 and dl >= need else 0))
            p += length
        out.append("entry %d marks count=%d next=%d at=%d ids=%s" % (number, count, nxt, at, ",".join(marks)))
    if flags & 8:
        at = section_offset(block, 4)
        tables, p = {}, at + 8
        for _ in range(u16(block, at + 6)):
            length, ttype = u32(block, p), u16(block, p + 4)
            tables.setdefault(ttype, p)
            p += length
        for ttype in (1, 2, 0x8001, 0x8002):
            if ttype not in tables:
                continue
            p = tables[ttype]
            length, _, entries, next_entry, next_record = struct.unpack_from(">IHIII", block, p)
            out.append("entry %d segments type=%d length=%d entries=%d next=%d,%d"
                       % (number, ttype, length, entries, next_entry, next_record))
            e = p + 18
            for _ in range(entries):
                elength, eid = u32(block, e), u32(block, e + 4)
                records, ids, r = u32(block, e + 14), [], e + 59
                for _ in range(records):
                    ids.append(str(u32(block, r + 4)))
                    r += u32(block, r)
                out.append("entry %d segment %d records=%d ids=%s" % (number, eid, records, ",".join(ids)))
                e += elength
    return out


def extension_blocks(number, subs):
    long_items = ext_items(subs.get(296, b""), False)
    short_items = ext_items(subs.get(294, b""), True)
    out = []
    for owner, items, key in ((0x205, long_items, (0x205, 0x55C4, 0)), (0x204, long_items, (0x204, 0x55C4, 0)),
                              (0x203, long_items, (0x203, 0x55C4, 0)), (0x202, long_items, (0x202, 0x55C4, 0)),
                              (0x201, short_items, (0x201, 0, 0))):
        if key in items:
            out.append("entry %d block 0x%03X length=%d" % (number, owner, len(items[key])))
    if (0x205, 0x55C4, 0) in long_items:
        out.extend(block205(number, long_items[(0x205, 0x55C4, 0)]))
    return out


def main(path):
    data = open(path, "rb").read()
    capacity, used, major, minor, records = read_section(data)
    out = ["section capacity=%d used=%d version=%d minor=%d" % (capacity, used, major, minor)]
    by_id = dict(records)
    for rid, p in records:
        out.append("record %d length=%d" % (rid, len(p) + 6))
        if rid == 1:
            out.append("record 1 creator=%d modifier=%d created=%d modified=%d flags=0x%08X area_capacity=%d "
                       "word20=%d root=%d serial=%d:%d" % struct.unpack_from(">HHIIIIIIII", p, 0))
        elif rid == 3:
            out.append("record 3 label_code=%d option=0x%08X pairs=%d" % (u16(p, 0), u32(p, 18), u16(p, 22)))
        elif rid == 6:
            n = u16(p, 12)
            out.append("record 6 block_size=%d high_water=%d map=%d files=%d" % (u32(p, 0), u32(p, 4), u32(p, 8), n))
            for f in range(n):
                e = 14 + 16 * f
                out.append("record 6 file %d id=%s blocks=%d" % (f, file_id(p[e:e + 12]), u32(p, e + 12)))
        elif rid == 33:
            areas, at = u16(p, 0), 2
            out.append("record 33 areas=%d" % areas)
            for a in range(areas):
                n = u16(p, at + 18)
                out.append("record 33 area %d block_size=%d high_water=%d map=%d files=%d"
                           % (a + 1, u32(p, at + 6), u32(p, at + 10), u32(p, at + 14), n))
                for f in range(n):
                    e = at + 20 + 16 * f
                    out.append("record 33 area file %d id=%s blocks=%d" % (f, file_id(p[e:e + 12]), u32(p, e + 12)))
                at += 20 + 16 * n
    for need in range(1, 7):
        if need not in by_id:
            raise Damaged("no record %d" % need)
    # The entry area: blocks numbered from 1 through the files of record 6, the first one
    # in the property file from the section capacity on.
    six = by_id[6]
    block_size = u32(six, 0)
    blocks = []
    folder = os.path.dirname(path)
    for f in range(u16(six, 12)):
        e = 14 + 16 * f
        count = u32(six, e + 12)
        if f == 0:
            source, start = data, capacity
        else:
            source, start = open(os.path.join(folder, file_id(six[e:e + 12])), "rb").read(), 0
        for i in range(count):
            blocks.append(source[start + i * block_size:start + (i + 1) * block_size])
    d = block_size - 14
    tree = {}  # entry: (kind, parent, creation time, children of its link lists in order)
    for number, block in enumerate(blocks, start=1):
        if block[0] & 3 != 1:
            continue
        record, b, seen = b"", number, 0
        while b != 0 and seen < len(blocks):
            record += blocks[b - 1][14:]
            b, seen = u32(blocks[b - 1], 10), seen + 1
        allocated, used_length, type_word, parent = struct.unpack_from(">IIHI", record, 0)
        kind = type_word & 0xFF
        fixed = {1: 76, 2: 16}.get(kind >> 4, 24)
        tags, subs, at, children = [], {}, fixed, []
        while at < used_length:
            length, tag = struct.unpack_from(">IH", record, at)
            if length < 6:
                raise Damaged("sub-record of entry %d" % number)
            tags.append(str(tag))
            subs.setdefault(tag, record[at + 6:at + length])
            if tag == 257:  # a link list: {code, 0} and the children's ids
                children.extend(u32(record, p) for p in range(at + 8, at + length - 3, 4))
            at += length
        tree[number] = (kind, parent, u32(record, 16), children)
        out.append("entry %d kind=%d parent=%d blocks=%d tags=%s" % (number, kind, parent, allocated // d, ",".join(tags)))
        if kind == 50:
            out.extend(extension_blocks(number, subs))
    # The tree from the root (record 1's root id), parents first, children in list order.
    seen, stack = set(), [u32(by_id[1], 24)]
    while stack:
        e = stack.pop()
        if e in seen or e not in tree:
            continue
        seen.add(e)
        kind, parent, created, children = tree[e]
        out.append("entry %d kind %d parent %d created %d" % (e, kind, parent, created))
        stack.extend(reversed(children))
    print("\n".join(out))


if __name__ == "__main__":
    try:
        main(sys.argv[1])
    except (Damaged, struct.error) as e:
        print("damaged: %s" % e, file=sys.stderr)
        sys.exit(1)
