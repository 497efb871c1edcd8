#!/usr/bin/env python3
"""Writes item_tables.cpp: the six item tables of the backup store.

Each table is its area's named items (the ones the camera's software reads and writes,
with their sizes) and, between them, the one-byte items of the area's rest in offset
order, up to the table's row count. Run it again after a change to the lists below:
    python3 libs/vaultmap/gen_tables.py > libs/vaultmap/item_tables.cpp
"""

# name, category, offset range, rows, named items {offset: (size, bit size, mask, kind)}
TABLES = [
    ("HOST_COM_REG", 0, 0x0000, 0x0EFC, 786, {
        **{o: (256, 0, 0, 1) for o in range(0x000, 0x700, 0x100)},  # seven register pages
        0xEFC: (4, 0, 0, 1),
    }),
    ("HOST_PROD_REG", 0, 0x1000, 0x13FF, 433, {
        0x1150: (1, 0, 0, 1),    # auto power off enabled
        0x1160: (16, 0, 0, 2),   # model name
        0x13FF: (1, 0, 0, 1),
    }),
    ("HOST_COM_SYS", 1, 0x00D0, 0x0EFC, 900, {
        0x222: (0, 1, 0x80, 1),  # a one-bit flag
        0xEFA: (1, 0, 0, 1),     # system code
        0xEFC: (4, 0, 0, 1),
    }),
    ("HOST_PROD_SYS", 1, 0x1000, 0x14FF, 461, {
        0x1000: (1, 0, 0, 1),    # first product system item
        0x1013: (16, 0, 0, 2),   # product name text
        # The capture storage's shot sizes in bytes: JPEG fine and standard (3:2 L, M, S,
        # 16:9 L, M, S), the two RAW files and the screennail; the margin's denominator and
        # numerator and the exact-count threshold; the panoramas' and the S3 panoramas'
        # JPEGs and the panorama screennail.
        **{o: (4, 0, 0, 1) for o in range(0x1040, 0x107C, 4)},
        **{o: (1, 0, 0, 1) for o in range(0x107C, 0x107F)},
        **{o: (4, 0, 0, 1) for o in range(0x1090, 0x10B4, 4)},
        **{o: (4, 0, 0, 1) for o in range(0x1208, 0x1220, 4)},
        **{o: (1, 0, 0, 1) for o in range(0x108A, 0x1090)},  # stored base date
        0x10D2: (2, 0, 0, 1),    # largest picture height
        0x10F0: (2, 0, 0, 1),    # largest picture width
        0x1204: (1, 0, 0, 1),    # key-bit layout
        0x1364: (1, 0, 0, 1),    # host-communication keep-alive
        0x1370: (1, 0, 0, 1),    # operating mode
        0x14FF: (1, 0, 0, 1),
    }),
    ("HOST_COM_USR", 2, 0x0200, 0x0EF0, 1052, {
        0x0202: (2, 0, 0, 1),
        0x0300: (5, 0, 0, 1),
        0x0400: (12, 0, 0, 1),
        0x0EF0: (4, 0, 0, 1),    # the area's last item: its reset pattern
    }),
    ("HOST_PROD_USR", 2, 0x1000, 0x1C9D, 1186, {
        0x12E0: (2, 0, 0, 1),    # connectivity: USB connection setting word
        0x12E2: (1, 0, 0, 1),    # connectivity: HDMI setting
        0x1302: (1, 0, 0, 1),    # application debug level
        0x1C9D: (1, 0, 0, 1),
    }),
]


def rows_of(category, first, last, count, named):
    taken = set()
    for offset, (size, *_rest) in named.items():
        span = max(size, 1)
        for b in range(offset, offset + span):
            assert b not in taken, hex(offset)
            taken.add(b)
    rows = dict(named)
    offset = first
    while len(rows) < count:
        assert offset <= last, "area too small"
        if offset not in taken:
            rows[offset] = (1, 0, 0, 1)
            taken.add(offset)
        offset += 1
    ordered = sorted(rows.items())
    assert len(ordered) == count and ordered[0][0] == first and ordered[-1][0] == last, (hex(ordered[0][0]), hex(ordered[-1][0]))
    return [((category << 24) | (o << 8), s, bs, m, k) for o, (s, bs, m, k) in ordered]


def main():
    print("// The backup store's item tables, written by gen_tables.py: do not edit by hand.")
    print('#include "libs/vaultmap/vaultmap.h"')
    print()
    for name, category, first, last, count, named in TABLES:
        rows = rows_of(category, first, last, count, named)
        print(f"extern \"C\" const BkupItem {name}[{count}] = {{")
        line = []
        for r in rows:
            line.append("{0x%08X, %d, %d, 0x%X, %d}" % r)
            if len(line) == 4:
                print("    " + ", ".join(line) + ",")
                line = []
        if line:
            print("    " + ", ".join(line) + ",")
        print("};")
        print(f"extern \"C\" const uint32_t {name}_NUM = {count};")
        print()


main()
