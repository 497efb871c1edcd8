// Directories: slot addressing over the fixed root, cluster chains and contiguous exFAT
// directories; FAT short and long entries, exFAT entry sets; names, patterns, up-case
// table and stamps; kit paths.
#include <cstring>

#include "platform/bytes/byte_order.h"
#include "platform/prfile/pf_internal.h"

namespace {

// 65536 slots of 32 bytes make 2 MiB, the most a FAT directory may hold. extend_dir refuses to
// grow past it and the FAT scans stop at it, so a damaged directory cannot keep a scan running.
constexpr uint32_t kFatDirMaxSlots = 65536;
// One file entry, one stream entry and up to 17 name entries: 255 characters at 15 a slot need 17,
// so 2 + 17 = 19.
constexpr uint32_t kExfatMaxSetSlots = 19;
// Shared by extend_dir and pf_dir_init_cluster, which clear a cluster in steps of at most 32
// sectors. A longer step would read past the end of this array.
constexpr uint8_t kZeroSectors[32 * PF_SECTOR_SIZE] = {};

uint16_t upper_ascii(uint16_t c) { return c >= 'a' && c <= 'z' ? uint16_t(c - 32) : c; }

// Standard up-case mapping for the ranges a camera meets; used when the volume's table is
// missing, too large for the area or fails its checksum.
uint16_t builtin_upcase(uint16_t c) {
    if (c >= 'a' && c <= 'z') return uint16_t(c - 32);
    // Between 0x80 and 0xDF only the micro sign changes; it goes to the Greek capital mu, outside
    // the Latin block.
    if (c < 0xE0) return c == 0xB5 ? 0x39C : c;
    // 0xF7 is the division sign, which sits among the small letters but has no capital.
    if (c <= 0xFE) return c == 0xF7 ? c : uint16_t(c - 32);
    if (c == 0xFF) return 0x178;
    // From here to 0x17E capitals and small letters alternate, but which of a pair is odd changes
    // by range: 0x101 goes down to 0x100 here, while in the next range 0x13A goes down to 0x139.
    // Hence the parity test flips from line to line.
    if (c >= 0x100 && c <= 0x137) return c & 1 ? uint16_t(c - 1) : c;
    if (c >= 0x139 && c <= 0x148) return c & 1 ? c : uint16_t(c - 1);
    if (c >= 0x14A && c <= 0x177) return c & 1 ? uint16_t(c - 1) : c;
    if (c >= 0x179 && c <= 0x17E) return c & 1 ? c : uint16_t(c - 1);
    // 0x3C2, the final sigma, is left out between the two ranges and maps to itself.
    if ((c >= 0x3B1 && c <= 0x3C1) || (c >= 0x3C3 && c <= 0x3CB)) return uint16_t(c - 32);
    if (c >= 0x430 && c <= 0x44F) return uint16_t(c - 32);
    // These Cyrillic letters lie 80 below, not 32: 0x451 becomes 0x401.
    if (c >= 0x450 && c <= 0x45F) return uint16_t(c - 80);
    if (c >= 0xFF41 && c <= 0xFF5A) return uint16_t(c - 32);
    return c;
}

uint32_t table_checksum(const uint8_t* p, uint64_t n, uint32_t sum) {
    // Rotates the 32-bit sum right by one bit, then adds the byte. The volume keeps its checksum
    // made the same way, so the order of the bytes counts as well as their values.
    for (uint64_t i = 0; i < n; ++i) sum = ((sum & 1) ? 0x80000000u : 0) + (sum >> 1) + p[i];
    return sum;
}

// ---- slot addressing ------------------------------------------------------------------

struct Cursor {
    // Borrowed, not copied: the reference must outlive the cursor, and a change to it (extend_dir
    // makes one) calls for a fresh cursor_init.
    const PF_DIR_REF* dir;
    uint32_t ci;        // cluster index of `cluster`
    uint32_t cluster;   // 0: not positioned
    uint32_t clusters;  // clusters of a chained directory, once its chain is walked (0: not yet)
};

void cursor_init(Cursor* cur, const PF_DIR_REF* dir) {
    // Nothing is read here. A fixed root starts with cluster 0 because it lies outside the cluster
    // area; a chained directory starts at its first cluster, index 0.
    cur->dir = dir;
    cur->ci = 0;
    cur->cluster = dir->fixed_root ? 0 : dir->first_cluster;
    cur->clusters = 0;
}

// Clusters of a directory's chain. The chain is walked once for each change of the FAT's
// links, so that a chain that loops or breaks fails every access to the directory at once,
// before any of its entries is read.
int32_t dir_chain_clusters(PF_VOLUME* vol, uint32_t first, uint32_t* clusters) {
    uint32_t last;
    return pf_chain_walk_kept(vol, first, clusters, &last);
}

// Sector of the si-th sector of a directory: 0, PF_ERR_ENOENT past its end, or a failure.
int32_t cursor_sector(PF_VOLUME* vol, Cursor* cur, uint32_t si, uint32_t* sector) {
    const PF_DIR_REF* dir = cur->dir;
    // The root of FAT12 and FAT16 is a fixed run of sectors ahead of the clusters, so no chain is
    // asked for and its end is simply root_sectors.
    if (dir->fixed_root) {
        if (si >= vol->root_sectors) return PF_ERR_ENOENT;
        *sector = vol->root_start + si;
        return 0;
    }
    uint32_t ci = si / vol->sectors_per_cluster;
    // A cap of 32 MiB for any directory in clusters, whatever its size or chain claims: with 32
    // KiB clusters, cluster index 1024 is refused. The product is taken in 64 bits so that a large
    // index cannot wrap round under the cap.
    if (uint64_t(ci) * pf_cluster_bytes(vol) >= uint64_t(kFatDirMaxSlots) * 32 * 16)
        return PF_ERR_ENOENT;
    // An exFAT directory ends with its data length, whatever its chain holds.
    if (dir->size && ci >= (dir->size + pf_cluster_bytes(vol) - 1) >> vol->cluster_shift)
        return PF_ERR_ENOENT;
    // A contiguous directory has no links on the FAT to follow: the cluster is plain arithmetic
    // from the first. Its data length is then the one thing that says where it ends, so a length
    // of 0 means no sectors at all.
    if (dir->contiguous) {
        if (!dir->size) return PF_ERR_ENOENT;
        if (!pf_valid_cluster(vol, dir->first_cluster + ci)) return PF_ERR_EIO;
        *sector = pf_cluster_sector(vol, dir->first_cluster + ci) + si % vol->sectors_per_cluster;
        return 0;
    }
    if (!pf_valid_cluster(vol, dir->first_cluster)) return PF_ERR_EIO;
    // The length is asked for once a cursor and then kept in it. It gives a clean end of directory
    // below, and a broken chain turns into PF_ERR_EIO before a single slot is handed out.
    if (!cur->clusters && dir_chain_clusters(vol, dir->first_cluster, &cur->clusters) != 0)
        return PF_ERR_EIO;
    if (ci >= cur->clusters) return PF_ERR_ENOENT;
    // Links lead forward only, so a step back has to start again from the first cluster.
    if (ci < cur->ci || cur->cluster == 0) {
        cur->ci = 0;
        cur->cluster = dir->first_cluster;
    }
    // Searches read a directory one entry a call: continue where the last walk stood.
    auto& pos = vol->dir_pos;
    // The saved place serves only the same directory, with the FAT's links unchanged since (the
    // generation), and only when it lies ahead of the cursor but not past the target. With the
    // cursor at 0, the saved place at 5 and the target at 7, two links are followed instead of
    // seven. Without the generation test a freed or relinked cluster could be read as part of the
    // directory.
    if (pos.first_cluster == dir->first_cluster && pos.generation == vol->fat_generation &&
        pos.index <= ci && pos.index > cur->ci) {
        cur->ci = pos.index;
        cur->cluster = pos.cluster;
    }
    while (cur->ci < ci) {
        uint32_t next;
        if (pf_next_cluster(vol, cur->cluster, &next) != 0) return PF_ERR_EIO;
        if (next == PF_CLUSTER_EOC) return PF_ERR_ENOENT;
        cur->cluster = next;
        ++cur->ci;
    }
    // Kept in the volume, not in the cursor, because pf_dir_read makes a new cursor at each call.
    // The fixed root and contiguous directories return earlier and leave it alone.
    pos = {dir->first_cluster, cur->ci, cur->cluster, vol->fat_generation};
    vol->last_dir.hint.chain_index = cur->ci;
    vol->last_dir.hint.cluster = cur->cluster;
    *sector = pf_cluster_sector(vol, cur->cluster) + si % vol->sectors_per_cluster;
    return 0;
}

}  // namespace

int32_t pf_dir_check(PF_VOLUME* vol, const PF_DIR_REF* dir) {
    Cursor cur;
    cursor_init(&cur, dir);
    uint32_t sector;
    // Locating sector 0 of a chained directory has its whole chain checked, so a looped or broken
    // one is reported here without reading any entry. A directory without sectors counts as sound.
    int32_t rc = cursor_sector(vol, &cur, 0, &sector);
    return rc == PF_ERR_ENOENT ? 0 : rc;
}

namespace {

// Pointer to slot `index` in the cache.
int32_t slot_ptr(PF_VOLUME* vol, Cursor* cur, uint32_t index, uint8_t** slot, uint32_t* sector) {
    uint32_t s;
    // A sector holds 16 slots of 32 bytes: slot 35 is in the directory's sector 2, at byte 96.
    int32_t rc = cursor_sector(vol, cur, index / 16, &s);
    if (rc != 0) return rc;
    // The caller gets a pointer into the cache's page, not a copy. The callers here finish with
    // it, or copy what they need, before they ask for another slot or build a location.
    uint8_t* page = pf_cache_get(vol, s, PF_PAGE_DATA, false);
    if (!page) return PF_ERR_EIO;
    *slot = page + (index % 16) * 32;
    if (sector) *sector = s;
    return 0;
}

// Notes the sectors an entry lies in, so that it can be read, rewritten or removed later without
// walking the directory. Slot 30 with 3 slots gives offset 448 and the directory's sectors 1 and
// 2. `slots` must be at least 1, since the last sector is found from index + slots - 1.
int32_t make_loc(PF_VOLUME* vol, Cursor* cur, uint32_t index, uint32_t slots, PF_ENT_LOC* loc) {
    memset(loc, 0, sizeof *loc);
    loc->offset = uint16_t((index % 16) * 32);
    loc->slots = uint8_t(slots);
    uint32_t first_si = index / 16, last_si = (index + slots - 1) / 16;
    for (uint32_t si = first_si; si <= last_si; ++si) {
        int32_t rc = cursor_sector(vol, cur, si, &loc->sector[si - first_si]);
        // An entry that runs past the end of its directory is damage. PF_ERR_ENOENT would reach
        // the callers as an ordinary end of the listing, so it is turned into an I/O error.
        if (rc != 0) return rc == PF_ERR_ENOENT ? PF_ERR_EIO : rc;
    }
    // Set last: a location whose sectors were not all found stays invalid, and pf_dir_write_entry
    // and pf_dir_delete_entry refuse it.
    loc->valid = 1;
    return 0;
}

int32_t loc_read(PF_VOLUME* vol, const PF_ENT_LOC* loc, uint8_t* buf) {
    for (uint32_t j = 0; j < loc->slots; ++j) {
        // Counted from the start of the first sector, so that a slot past byte 511 falls into the
        // next noted sector: with offset 448, slot 2 is at 512, which is sector[1], byte 0.
        uint32_t pos = loc->offset + j * 32;
        uint8_t* page = pf_cache_get(vol, loc->sector[pos / PF_SECTOR_SIZE], PF_PAGE_DATA, false);
        if (!page) return PF_ERR_EIO;
        memcpy(buf + j * 32, page + pos % PF_SECTOR_SIZE, 32);
    }
    return 0;
}

int32_t loc_write(PF_VOLUME* vol, const PF_ENT_LOC* loc, const uint8_t* buf, uint32_t first,
                  uint32_t count) {
    // `buf` is the whole entry even when only some slots are written: slot j comes from buf + j *
    // 32, not from the start of the buffer. The pages are only marked dirty, so the change waits
    // in the cache.
    for (uint32_t j = first; j < first + count; ++j) {
        uint32_t pos = loc->offset + j * 32;
        uint8_t* page = pf_cache_get(vol, loc->sector[pos / PF_SECTOR_SIZE], PF_PAGE_DATA, false);
        if (!page) return PF_ERR_EIO;
        memcpy(page + pos % PF_SECTOR_SIZE, buf + j * 32, 32);
        pf_cache_mark_dirty(vol, page);
    }
    return 0;
}

// ---- FAT entries ------------------------------------------------------------------------

uint8_t lfn_checksum(const uint8_t* name11) {
    uint8_t sum = 0;
    // Eight-bit rotate and add over the name's 11 bytes as they are stored, blanks and a leading
    // 0x05 included. Each long-name slot carries this sum, which ties it to its short entry.
    for (int i = 0; i < 11; ++i) sum = uint8_t(((sum & 1) << 7) + (sum >> 1) + name11[i]);
    return sum;
}

void short_to_text(const uint8_t* raw, uint8_t nt, char* out, bool apply_case) {
    // `out` needs 13 bytes: 8, the dot, 3 and the terminator. With apply_case, "README  TXT" and
    // flags 0x18 give "readme.txt". Without it the stored capitals stay, which is the form
    // ent->short_name keeps.
    int n = 0;
    for (int i = 0; i < 8 && raw[i] != ' '; ++i) {
        // A first byte of 0xE5 would mark the slot deleted, so a name that really starts with 0xE5
        // is stored with 0x05. encode_short does the reverse.
        char c = char(i == 0 && raw[0] == 0x05 ? 0xE5 : raw[i]);
        if (apply_case && (nt & 0x08) && c >= 'A' && c <= 'Z') c = char(c + 32);
        out[n++] = c;
    }
    if (raw[8] != ' ') {
        out[n++] = '.';
        for (int i = 8; i < 11 && raw[i] != ' '; ++i) {
            char c = char(raw[i]);
            if (apply_case && (nt & 0x10) && c >= 'A' && c <= 'Z') c = char(c + 32);
            out[n++] = c;
        }
    }
    out[n] = 0;
}

void decode_short(PF_VOLUME* vol, const uint8_t* e, PF_DIR_ENT* ent) {
    short_to_text(e, e[12], ent->short_name, false);
    ent->attr = e[11];
    ent->nt_flags = e[12];
    // The high half of the cluster number exists on FAT32 only; on FAT12 and FAT16 those two bytes
    // are left out of the number.
    ent->first_cluster = ByteOrder_ReadLE16(e + 26) | (vol->fs_type == PF_FMT_FAT32 ? uint32_t(ByteOrder_ReadLE16(e + 20)) << 16 : 0);
    ent->size = ByteOrder_ReadLE32(e + 28);
    // FAT keeps no separate valid length, so all of the size counts as valid.
    ent->valid_size = ent->size;
    ent->no_fat_chain = 0;
    PF_STAMPS& s = ent->stamps;
    s.create_10ms = e[13];
    s.create_time = ByteOrder_ReadLE16(e + 14);
    s.create_date = ByteOrder_ReadLE16(e + 16);
    s.access_date = ByteOrder_ReadLE16(e + 18);
    s.modify_time = ByteOrder_ReadLE16(e + 22);
    s.modify_date = ByteOrder_ReadLE16(e + 24);
    // 0xFFFF stands for a stamp with no value: a FAT entry keeps no such fields. The encoders take
    // it as "leave what is stored".
    s.modify_10ms = 0xFFFF;
    s.access_time = 0xFFFF;
    s.create_utc = s.modify_utc = s.access_utc = 0;
}

// `e` is read as well as written: a stamp of 0xFFFF keeps the bytes already there. The caller
// therefore passes the stored entry, or zeros for a new one, not an uninitialised buffer.
void encode_short(PF_VOLUME* vol, const PF_DIR_ENT* ent, uint8_t* e) {
    uint8_t name[11];
    pf_name_to_83(ent->short_name, uint32_t(strlen(ent->short_name)), name);
    if (name[0] == 0xE5) name[0] = 0x05;
    memcpy(e, name, 11);
    e[11] = ent->attr;
    e[12] = ent->nt_flags & 0x18;
    const PF_STAMPS& s = ent->stamps;
    auto pick = [](uint16_t v, uint16_t old) { return v == 0xFFFF ? old : v; };
    // This field counts hundredths within the two seconds that a FAT time can tell apart, so 199
    // is its top value.
    e[13] = uint8_t(s.create_10ms == 0xFFFF ? e[13] : (s.create_10ms > 199 ? 199 : s.create_10ms));
    ByteOrder_WriteLE16(e + 14, pick(s.create_time, ByteOrder_ReadLE16(e + 14)));
    ByteOrder_WriteLE16(e + 16, pick(s.create_date, ByteOrder_ReadLE16(e + 16)));
    ByteOrder_WriteLE16(e + 18, pick(s.access_date, ByteOrder_ReadLE16(e + 18)));
    ByteOrder_WriteLE16(e + 20, vol->fs_type == PF_FMT_FAT32 ? uint16_t(ent->first_cluster >> 16) : 0);
    ByteOrder_WriteLE16(e + 22, pick(s.modify_time, ByteOrder_ReadLE16(e + 22)));
    ByteOrder_WriteLE16(e + 24, pick(s.modify_date, ByteOrder_ReadLE16(e + 24)));
    ByteOrder_WriteLE16(e + 26, uint16_t(ent->first_cluster));
    // FAT wants a size of 0 in a directory's entry; its length is that of its chain.
    ByteOrder_WriteLE32(e + 28, (ent->attr & ATTR_DIR) ? 0 : uint32_t(ent->size));
}

// ---- exFAT entry sets --------------------------------------------------------------------

int32_t decode_exfat_set(PF_VOLUME* vol, const uint8_t* set, uint32_t slots, PF_DIR_ENT* ent) {
    // The least a set can be is a file entry, a stream entry and one name entry, and the stream
    // entry must come second.
    if (slots < 3 || set[32] != 0xC0) return PF_ERR_EIO;
    // Checked before any field is used, so that a set torn by a cut write is reported, not read as
    // a file with mixed fields.
    if (pf_exfat_set_checksum(set, slots) != ByteOrder_ReadLE16(set + 2)) return PF_ERR_EIO;
    const uint8_t* st = set + 32;
    uint32_t name_len = st[3];
    // The name must fit the slots that follow the first two: 16 characters need 2 name slots, so a
    // set of 3 slots that claims them is refused before the loop below could read past it.
    if (name_len == 0 || (name_len + 14) / 15 > slots - 2) return PF_ERR_EIO;
    memset(ent->short_name, 0, sizeof ent->short_name);
    ent->attr = uint8_t(ByteOrder_ReadLE16(set + 4));
    ent->nt_flags = 0;
    ent->secondary_flags = st[1];
    ent->no_fat_chain = (st[1] & 2) ? 1 : 0;
    ent->valid_size = ByteOrder_ReadLE64(st + 8);
    ent->first_cluster = ByteOrder_ReadLE32(st + 20);
    ent->size = ByteOrder_ReadLE64(st + 24);
    // A valid length beyond the data length would let a reader run past the file's end.
    if (ent->valid_size > ent->size) ent->valid_size = ent->size;
    for (uint32_t i = 0; i < name_len; ++i) {
        const uint8_t* ne = set + 64 + (i / 15) * 32;
        if (ne[0] != 0xC1) return PF_ERR_EIO;
        ent->long_name[i] = ByteOrder_ReadLE16(ne + 2 + (i % 15) * 2);
    }
    ent->long_name[name_len] = 0;
    ent->long_len = uint8_t(name_len);
    PF_STAMPS& s = ent->stamps;
    s.create_time = ByteOrder_ReadLE16(set + 8);
    s.create_date = ByteOrder_ReadLE16(set + 10);
    s.modify_time = ByteOrder_ReadLE16(set + 12);
    s.modify_date = ByteOrder_ReadLE16(set + 14);
    s.access_time = ByteOrder_ReadLE16(set + 16);
    s.access_date = ByteOrder_ReadLE16(set + 18);
    s.create_10ms = set[20];
    s.modify_10ms = set[21];
    s.create_utc = set[22];
    s.modify_utc = set[23];
    s.access_utc = set[24];
    (void)vol;
    return 0;
}

// 15 characters still take 3 slots, 16 take 4, and the longest name takes 19.
uint32_t exfat_set_slots(uint32_t name_len) { return 2 + (name_len + 14) / 15; }

// Builds the whole set afresh from `ent`; of the old bytes only stamps can survive. `slots` must
// be what exfat_set_slots gives for the name, because the slot count, the name entries and the
// checksum all follow from it.
void encode_exfat_set(PF_VOLUME* vol, const PF_DIR_ENT* ent, uint8_t* set, uint32_t slots,
                      bool keep_stamps) {
    uint32_t name_len = ent->long_len;
    uint8_t old[32];
    // The old file entry is copied before the buffer is cleared, since the stamps without a value
    // are taken from it further down.
    memcpy(old, set, 32);
    memset(set, 0, slots * 32);
    set[0] = 0x85;
    set[1] = uint8_t(slots - 1);
    ByteOrder_WriteLE16(set + 4, ent->attr);
    const PF_STAMPS& s = ent->stamps;
    // With keep_stamps, 0xFFFF leaves the stored stamp; for a new entry there is none, and it
    // becomes 0.
    auto put = [&](int off, uint16_t v) { ByteOrder_WriteLE16(set + off, v == 0xFFFF && keep_stamps ? ByteOrder_ReadLE16(old + off) : (v == 0xFFFF ? 0 : v)); };
    put(8, s.create_time);
    put(10, s.create_date);
    put(12, s.modify_time);
    put(14, s.modify_date);
    put(16, s.access_time);
    put(18, s.access_date);
    auto put8 = [&](int off, uint16_t v, uint8_t maxv) {
        set[off] = v == 0xFFFF ? (keep_stamps ? old[off] : 0) : uint8_t(v > maxv ? maxv : v);
    };
    put8(20, s.create_10ms, 199);
    put8(21, s.modify_10ms, 199);
    put8(22, s.create_utc, 0xFF);
    put8(23, s.modify_utc, 0xFF);
    put8(24, s.access_utc, 0xFF);
    uint8_t* st = set + 32;
    st[0] = 0xC0;
    bool has_clusters = ent->first_cluster != 0;
    // Bit 0 says that clusters are allocated, bit 1 that they are one contiguous run not linked on
    // the FAT. decode_exfat_set reads bit 1 back into no_fat_chain.
    st[1] = uint8_t((has_clusters ? 1 : 0) | (ent->no_fat_chain ? 2 : 0));
    st[3] = uint8_t(name_len);
    ByteOrder_WriteLE16(st + 4, pf_exfat_name_hash(vol, ent->long_name, name_len));
    ByteOrder_WriteLE64(st + 8, ent->valid_size);
    ByteOrder_WriteLE32(st + 20, ent->first_cluster);
    ByteOrder_WriteLE64(st + 24, ent->size);
    for (uint32_t i = 0; i < slots - 2; ++i) {
        uint8_t* ne = set + 64 + i * 32;
        ne[0] = 0xC1;
        for (uint32_t k = 0; k < 15; ++k) {
            uint32_t n = i * 15 + k;
            // The units after the name in its last slot are written as zeros: a name of 16
            // characters leaves 14 of them in the second name slot.
            ByteOrder_WriteLE16(ne + 2 + k * 2, n < name_len ? ent->long_name[n] : 0);
        }
    }
    // Must stay the last step, as the sum covers every other byte of the set.
    ByteOrder_WriteLE16(set + 2, pf_exfat_set_checksum(set, slots));
}

// ---- names -------------------------------------------------------------------------------

bool valid_83_char(uint8_t c) {
    if (c >= 'A' && c <= 'Z') return true;
    // Small letters pass because pf_name_to_83 raises them when the name is stored or compared.
    if (c >= 'a' && c <= 'z') return true;
    if (c >= '0' && c <= '9') return true;
    return c >= 0x80 || strchr("!#$%&'()-@^_`{}~", c) != nullptr;
}

// One character of the code set as a UTF-16 unit; false when the code set cannot carry it
// faithfully (the ASCII set reads every byte from 0x80 up as its stand-in '#').
bool code_unit(const char* c, uint16_t* u) {
    g_pf.code.oem2unicode(c, u);
    char back[4] = {};
    g_pf.code.unicode2oem(u, back);
    // The trip there and back is the test: where 0xE9 reads as '#', it comes back as '#', not
    // 0xE9, and fails. A zero unit fails too, since zero ends a name. *u is written either way.
    return *u != 0 && back[0] == *c;
}

}  // namespace

bool pf_name_utf16(const char* name, uint32_t len, uint16_t* out) {
    // Each byte gives one unit, so `out` needs len + 1 units. A character that fails does not stop
    // the loop: the whole name is converted, and the answer tells whether it may be trusted for a
    // comparison.
    bool faithful = true;
    for (uint32_t i = 0; i < len; ++i)
        if (!code_unit(name + i, &out[i])) faithful = false;
    out[len] = 0;
    return faithful;
}

namespace {

// The long form of a short name, for listing: a byte the code set cannot read becomes
// kStandIn, which the code set shows as its stand-in and which no caller's character is.
constexpr uint16_t kStandIn = 0xFFFD;
void short_to_utf16(const char* text, uint32_t len, uint16_t* out) {
    for (uint32_t i = 0; i < len; ++i)
        if (!code_unit(text + i, &out[i])) out[i] = kStandIn;
    out[len] = 0;
}

bool long_equal(PF_VOLUME* vol, const uint16_t* a, uint32_t alen, const uint16_t* b,
                uint32_t blen) {
    if (alen != blen) return false;
    for (uint32_t i = 0; i < alen; ++i)
        if (pf_upcase(vol, a[i]) != pf_upcase(vol, b[i])) return false;
    return true;
}

// A caller's pattern against a stored name: '*' and '?' stand for any characters, every
// other pattern character only for itself (through the up-case table); a pattern
// character outside the code set matches nothing.
bool glob(PF_VOLUME* vol, const char* p, const uint16_t* s, uint32_t n) {
    // Walks name and pattern side by side and goes back only to the latest '*', which takes one
    // more character at each failure. "*AB" against "AAB": A matches, B fails on the second A, the
    // star takes the first A, and AB then matches the rest.
    uint32_t si = 0;
    const char* star = nullptr;
    uint32_t resume = 0;
    while (si < n) {
        uint16_t pu = 0;
        bool literal = *p && *p != '*' && *p != '?';
        bool same = literal && code_unit(p, &pu) && pf_upcase(vol, pu) == pf_upcase(vol, s[si]);
        if (*p == '*') {
            star = p++;
            resume = si;
        } else if (*p == '?' || same) {
            ++p;
            ++si;
        } else if (star) {
            p = star + 1;
            // `resume` is where the text after the star was last tried; it moves on by one each
            // time, so the loop must end.
            si = ++resume;
        } else {
            return false;
        }
    }
    while (*p == '*') ++p;
    // Trailing stars may stand for nothing. Anything else left in the pattern, a '?' included,
    // still wants a character, so the match fails.
    return *p == 0;
}

// Whether a FAT entry was read with long-name slots (its long name is stored, not derived
// from the short name).
bool has_long_slots(const PF_VOLUME* vol, const PF_DIR_ENT* ent) {
    return vol->fs_type != PF_FMT_EXFAT && ent->loc.slots > 1;
}

bool fcb_form(const char* pattern, uint8_t out[11]) {
    memset(out, ' ', 11);
    int pos = 0;
    const char* p = pattern;
    for (; *p && *p != '.'; ++p) {
        if (pos >= 8) return false;
        if (*p == '*') {
            while (pos < 8) out[pos++] = '?';
        } else {
            out[pos++] = uint8_t(upper_ascii(uint8_t(*p)));
        }
    }
    if (*p == '.') {
        ++p;
        pos = 8;
        for (; *p; ++p) {
            if (pos >= 11 || *p == '.') return false;
            if (*p == '*') {
                while (pos < 11) out[pos++] = '?';
            } else {
                out[pos++] = uint8_t(upper_ascii(uint8_t(*p)));
            }
        }
    }
    return true;
}

}  // namespace

// ---- public helpers ------------------------------------------------------------------------

uint16_t pf_exfat_set_checksum(const uint8_t* set, uint32_t slots) {
    uint16_t sum = 0;
    for (uint32_t i = 0; i < slots * 32; ++i) {
        // Bytes 2 and 3 hold the checksum itself.
        if (i == 2 || i == 3) continue;
        sum = uint16_t(((sum & 1) ? 0x8000 : 0) + (sum >> 1) + set[i]);
    }
    return sum;
}

uint16_t pf_exfat_name_hash(PF_VOLUME* vol, const uint16_t* name, uint32_t len) {
    uint16_t hash = 0;
    for (uint32_t i = 0; i < len; ++i) {
        // The hash is taken of the up-cased name, low byte before high byte, so names that differ
        // only in case get the same hash.
        uint16_t c = pf_upcase(vol, name[i]);
        hash = uint16_t(((hash & 1) ? 0x8000 : 0) + (hash >> 1) + (c & 0xFF));
        hash = uint16_t(((hash & 1) ? 0x8000 : 0) + (hash >> 1) + (c >> 8));
    }
    return hash;
}

int32_t pf_load_upcase(PF_VOLUME* vol) {
    // State 2 is the built-in mapping. It is set, and its first 256 units filled, before anything
    // can fail, so that every early return below leaves a volume whose names can be compared.
    // State 1 is set only at the very end.
    vol->upcase_loaded = 2;
    for (uint32_t c = 0; c < 256; ++c) vol->upcase_low[c] = builtin_upcase(uint16_t(c));
    // A table that cannot be used is no error: the answer is 0 and the built-in mapping stays.
    // Only a sector that cannot be read gives PF_ERR_EIO.
    if (vol->fs_type != PF_FMT_EXFAT || !vol->upcase_area || vol->upcase_cluster == 0 ||
        vol->upcase_size == 0 || vol->upcase_size > vol->upcase_area_size ||
        (vol->upcase_size & 1) || !pf_valid_cluster(vol, vol->upcase_cluster))
        return 0;
    uint8_t* area = reinterpret_cast<uint8_t*>(vol->upcase_area);
    uint64_t left = vol->upcase_size;
    uint32_t c = vol->upcase_cluster;
    uint64_t done = 0;
    while (left) {
        if (!pf_valid_cluster(vol, c)) return 0;
        for (uint32_t s = 0; s < vol->sectors_per_cluster && left; ++s) {
            uint8_t* page = pf_cache_get(vol, pf_cluster_sector(vol, c) + s, PF_PAGE_DATA, false);
            if (!page) return PF_ERR_EIO;
            // The last sector may be filled only in part; copying no more than the rest keeps the
            // copy within the area, whose size was checked above.
            uint32_t n = left < PF_SECTOR_SIZE ? uint32_t(left) : PF_SECTOR_SIZE;
            memcpy(area + done, page, n);
            done += n;
            left -= n;
        }
        if (left && pf_next_cluster(vol, c, &c) != 0) return 0;
    }
    // Nothing of the table is used until all of it has been read and its sum agrees.
    if (table_checksum(area, vol->upcase_size, 0) != vol->upcase_checksum) return 0;
    vol->upcase_len = uint32_t(vol->upcase_size / 2);
    // Expand the first 256 units.
    uint32_t pos = 0;
    for (uint32_t i = 0; i < vol->upcase_len && pos < 256; ++i) {
        uint16_t v = ByteOrder_ReadLE16(area + i * 2);
        // The table is packed: 0xFFFF and a count stand for that many units that map to
        // themselves. If it starts 0xFFFF, 0x0061, 0x0041, units 0 to 0x60 are unchanged and 0x61
        // becomes 0x41. A 0xFFFF with nothing after it is an ordinary value.
        if (v == 0xFFFF && i + 1 < vol->upcase_len) {
            uint32_t run = ByteOrder_ReadLE16(area + (++i) * 2);
            for (uint32_t k = 0; k < run && pos < 256; ++k, ++pos) vol->upcase_low[pos] = uint16_t(pos);
        } else {
            vol->upcase_low[pos++] = v;
        }
    }
    // Units that a short table does not reach map to themselves, which also replaces the built-in
    // values filled in at the start.
    for (; pos < 256; ++pos) vol->upcase_low[pos] = uint16_t(pos);
    vol->upcase_loaded = 1;
    return 0;
}

uint16_t pf_upcase(PF_VOLUME* vol, uint16_t c) {
    // The table is loaded by the first name that needs it. The result can be passed over because
    // the load leaves a usable mapping even when it fails.
    if (!vol->upcase_loaded) pf_load_upcase(vol);
    if (c < 256) return vol->upcase_low[c];
    if (vol->upcase_loaded != 1) return builtin_upcase(c);
    const uint8_t* area = reinterpret_cast<const uint8_t*>(vol->upcase_area);
    // `pos` is the unit that the table's next value is for. The packed table has no index, so each
    // unit from 256 up is found by a walk from its start; the first 256 are answered above without
    // one.
    uint32_t pos = 0;
    for (uint32_t i = 0; i < vol->upcase_len; ++i) {
        uint16_t v = ByteOrder_ReadLE16(area + i * 2);
        if (v == 0xFFFF && i + 1 < vol->upcase_len) {
            uint32_t run = ByteOrder_ReadLE16(area + (++i) * 2);
            // Within a run of unchanged units the answer is the unit itself.
            if (c < pos + run) return c;
            pos += run;
        } else {
            if (pos == c) return v;
            ++pos;
        }
    }
    return c;
}

bool pf_name_is_83(const char* name, uint32_t len) {
    uint32_t base = 0, ext = 0;
    bool dot = false;
    // A leading dot leaves no base name, and this also keeps "." and ".." out. "IMG_0001.JPG"
    // passes; "A.B.C" and "NAME." do not.
    if (len == 0 || name[0] == '.') return false;
    for (uint32_t i = 0; i < len; ++i) {
        uint8_t c = uint8_t(name[i]);
        if (c == '.') {
            if (dot) return false;
            dot = true;
            continue;
        }
        if (!valid_83_char(c)) return false;
        if (dot) ++ext;
        else ++base;
    }
    if (dot && ext == 0) return false;
    return base >= 1 && base <= 8 && ext <= 3;
}

void pf_name_to_83(const char* name, uint32_t len, uint8_t out[11]) {
    memset(out, ' ', 11);
    // The dot moves on to byte 8, where the extension starts: "AB.C" gives "AB", six blanks, "C"
    // and two blanks. A base of more than eight characters would run on into the extension, so
    // callers here pass names already in 8.3 form.
    uint32_t pos = 0;
    for (uint32_t i = 0; i < len; ++i) {
        uint8_t c = uint8_t(name[i]);
        if (c == '.') {
            pos = 8;
            continue;
        }
        if (pos < 11) out[pos++] = uint8_t(upper_ascii(c));
    }
}

void pf_ent_long_name(const PF_DIR_ENT* ent, char* out, uint32_t size) {
    uint32_t n = 0;
    // The text is cut to fit and then terminated, so `size` must be at least 1.
    for (uint32_t i = 0; i < ent->long_len && n + 1 < size; ++i) {
        char tmp[2];
        g_pf.code.unicode2oem(&ent->long_name[i], tmp);
        out[n++] = tmp[0];
    }
    out[n] = 0;
}

bool pf_match_pattern(PF_VOLUME* vol, const char* pattern, const PF_DIR_ENT* ent) {
    // "*.*" means every entry by old custom, names without a dot included, which glob on its own
    // would not match.
    if (strcmp(pattern, "*") == 0 || strcmp(pattern, "*.*") == 0) return true;
    if (ent->short_name[0]) {
        uint8_t pat[11], name[11];
        // The short form is tried first and the long name after it. "IMG*" has no extension in the
        // short form and so misses IMG1.JPG there, but glob then finds it by its long name.
        if (fcb_form(pattern, pat)) {
            pf_name_to_83(ent->short_name, uint32_t(strlen(ent->short_name)), name);
            bool ok = true;
            for (int i = 0; i < 11 && ok; ++i) ok = pat[i] == '?' || pat[i] == name[i];
            if (ok) return true;
        }
    }
    return ent->long_len && glob(vol, pattern, ent->long_name, ent->long_len);
}

// ---- paths ---------------------------------------------------------------------------------

int32_t pf_parse_path(const char* path, PF_PATH* out) {
    memset(out, 0, sizeof *out);
    if (!path || !path[0] || path[1] != ':') return PF_ERR_EINVAL;
    PF_VOLUME* vol = pf_vol_by_drive(path[0]);
    if (!vol) return PF_ERR_EINVAL;
    if (!vol->mounted) return PF_ERR_EIO;
    out->vol = vol;
    const char* p = path + 2;
    if (strlen(p) > PF_PATH_MAX) return PF_ERR_EINVAL;
    // Takes one leading separator at most. A second one gives an empty component, which is refused
    // below.
    while (*p == '\\' || *p == '/') {
        ++p;
        break;
    }
    while (*p) {
        const char* start = p;
        while (*p && *p != '\\' && *p != '/') ++p;
        uint32_t len = uint32_t(p - start);
        if (len == 0 || len > PF_LFN_MAX || out->count >= 64) return PF_ERR_EINVAL;
        // Dot names are refused, so a path from here cannot climb towards the root.
        if ((len == 1 && start[0] == '.') || (len == 2 && start[0] == '.' && start[1] == '.'))
            return PF_ERR_EINVAL;
        for (uint32_t i = 0; i < len; ++i) {
            uint8_t c = uint8_t(start[i]);
            if (c < 0x20 || strchr("\"*/:<>?|", c)) {
                // Wildcards are allowed in the last component only (searches).
                if ((c == '*' || c == '?') && (*p == 0)) continue;
                return PF_ERR_EINVAL;
            }
        }
        // The component points into the caller's string and has no terminator: the string must
        // outlive the PF_PATH, and the length must go with each use. A path of the drive alone, or
        // of its root, leaves count at 0.
        out->comps[out->count] = start;
        out->lens[out->count] = uint16_t(len);
        ++out->count;
        if (*p) {
            ++p;
            if (!*p) break;   // a trailing separator
        }
    }
    return 0;
}

void pf_root_ref(PF_VOLUME* vol, PF_DIR_REF* dir) {
    memset(dir, 0, sizeof *dir);
    dir->is_root = 1;
    if (vol->fs_type == PF_FMT_FAT12 || vol->fs_type == PF_FMT_FAT16) {
        dir->fixed_root = 1;
    } else {
        // Size and self stay zero here: the chain alone tells where this root ends, and extend_dir
        // finds no entry of its own to update.
        dir->first_cluster = vol->root_cluster;
    }
}

void pf_dir_of_entry(PF_VOLUME* vol, const PF_DIR_ENT* ent, PF_DIR_REF* dir) {
    if (ent->first_cluster == 0 && vol->fs_type != PF_FMT_EXFAT) {
        pf_root_ref(vol, dir);   // ".." of a first-level directory
        return;
    }
    memset(dir, 0, sizeof *dir);
    dir->first_cluster = ent->first_cluster;
    dir->contiguous = ent->no_fat_chain;
    // For exFAT the size bounds the directory in cursor_sector; for FAT, 0 leaves that to the
    // chain.
    dir->size = vol->fs_type == PF_FMT_EXFAT ? ent->size : 0;
    // The entry's own place goes along so that extend_dir can write the new length into it when
    // the directory grows.
    dir->self = ent->loc;
    if (vol->fs_type != PF_FMT_EXFAT && ent->first_cluster == vol->root_cluster) dir->is_root = 1;
}

int32_t pf_walk_parent(PF_PATH* path, PF_DIR_REF* dir) {
    PF_VOLUME* vol = path->vol;
    pf_root_ref(vol, dir);
    // Stops before the last component, which may not exist yet. With no component, or only one,
    // the answer is the root itself.
    for (uint32_t i = 0; i + 1 < path->count; ++i) {
        PF_DIR_ENT ent;
        int32_t rc = pf_dir_lookup(vol, dir, path->comps[i], path->lens[i], &ent);
        if (rc != 0) return rc;
        if (!(ent.attr & ATTR_DIR)) return PF_ERR_EINVAL;
        // On FAT a first cluster of 0 leads to the root, but an exFAT directory without a cluster
        // has nothing to read.
        if (vol->fs_type == PF_FMT_EXFAT && ent.first_cluster == 0) return PF_ERR_EIO;
        pf_dir_of_entry(vol, &ent, dir);
    }
    return 0;
}

// ---- reading -------------------------------------------------------------------------------

int32_t pf_dir_read(PF_VOLUME* vol, const PF_DIR_REF* dir, uint32_t* index, PF_DIR_ENT* ent) {
    Cursor cur;
    cursor_init(&cur, dir);
    // *index is the slot to start from, and on success the slot after the entry found; on any
    // failure it is left as it was. Callers begin at 0 and pass it back unchanged until
    // PF_ERR_ENOENT.
    uint32_t i = *index;
    if (vol->fs_type != PF_FMT_EXFAT) {
        // Room for the 20 slots of 13 units a long name may take, 260 in all.
        uint16_t lfn[PF_LFN_MAX + 1 + 13];
        int lfn_next = 0;     // expected ordinal of the next LFN slot (0: none pending)
        uint8_t lfn_sum = 0;
        uint32_t lfn_start = 0;
        uint32_t lfn_total = 0;
        for (;; ++i) {
            if (i >= kFatDirMaxSlots) return PF_ERR_ENOENT;
            uint8_t* e;
            int32_t rc = slot_ptr(vol, &cur, i, &e, nullptr);
            if (rc != 0) return rc;
            if (e[0] == 0x00) return PF_ERR_ENOENT;
            if (e[0] == 0xE5) {
                // A deleted slot in between breaks the sequence, so the parts gathered so far
                // cannot belong to the next short entry.
                lfn_next = 0;
                continue;
            }
            if ((e[11] & 0x3F) == ATTR_LFN) {
                uint8_t ord = e[0];
                // The parts are stored last one first, and the 0x40 bit marks that one. A name of
                // 20 characters comes as 0x42, 0x01 and then the short entry: the first fills
                // units 13 to 25, the second units 0 to 12.
                if (ord & 0x40) {
                    uint32_t n = ord & 0x1F;
                    if (n == 0 || n > 20) {
                        lfn_next = 0;
                        continue;
                    }
                    lfn_total = n;
                    lfn_next = int(n);
                    lfn_sum = e[13];
                    lfn_start = i;
                    memset(lfn, 0, sizeof lfn);
                } else if (lfn_next == 0 || ord != lfn_next || e[13] != lfn_sum) {
                    lfn_next = 0;
                    continue;
                }
                static const int kOff[13] = {1, 3, 5, 7, 9, 14, 16, 18, 20, 22, 24, 28, 30};
                for (int k = 0; k < 13; ++k) lfn[(lfn_next - 1) * 13 + k] = ByteOrder_ReadLE16(e + kOff[k]);
                --lfn_next;
                if (lfn_next == 0) lfn_next = -1;   // complete, waiting for the short entry
                continue;
            }
            memset(ent, 0, sizeof *ent);
            decode_short(vol, e, ent);
            uint32_t first = i;
            // The long name counts only if it is complete and its checksum fits this short entry.
            // A system that knows short names alone can replace the entry and leave the old
            // long-name slots in front of it.
            if (lfn_next == -1 && lfn_checksum(e) == lfn_sum && !(e[11] & ATTR_VOLUME)) {
                uint32_t n = 0;
                while (n < lfn_total * 13 && n < PF_LFN_MAX && lfn[n] != 0 && lfn[n] != 0xFFFF) {
                    ent->long_name[n] = lfn[n];
                    ++n;
                }
                ent->long_len = uint8_t(n);
                // The entry starts at its first long-name slot, so that deleting it takes those
                // slots along.
                first = lfn_start;
            } else if (!(e[11] & ATTR_VOLUME)) {
                // With no stored long name, one is made from the short name, with the case flags
                // applied. loc.slots stays 1, which is how has_long_slots tells the two apart.
                char text[13];
                short_to_text(e, e[12], text, true);
                uint32_t n = uint32_t(strlen(text));
                short_to_utf16(text, n, ent->long_name);
                ent->long_len = uint8_t(n);
            }
            lfn_next = 0;
            ent->index = first;
            rc = make_loc(vol, &cur, first, i - first + 1, &ent->loc);
            if (rc != 0) return rc;
            *index = i + 1;
            return 0;
        }
    }
    for (;; ++i) {
        if (i >= 0x200000) return PF_ERR_ENOENT;
        uint8_t* e;
        int32_t rc = slot_ptr(vol, &cur, i, &e, nullptr);
        if (rc != 0) return rc;
        if (e[0] == 0x00) return PF_ERR_ENOENT;
        // Passes over unused slots, the label, the bitmap and up-case entries, and secondaries
        // without their file entry.
        if (e[0] != 0x85) continue;
        uint32_t slots = uint32_t(e[1]) + 1;
        if (slots < 3 || slots > kExfatMaxSetSlots) {
            // A set that does not hold together ends the listing with an error; *index has not
            // moved, so another call meets the same set.
            pf_set_error(PF_ERR_EIO);
            return PF_ERR_EIO;
        }
        uint8_t set[kExfatMaxSetSlots * 32];
        PF_ENT_LOC loc;
        // The set may cross a sector boundary, so it is gathered into one buffer before it is
        // decoded.
        rc = make_loc(vol, &cur, i, slots, &loc);
        if (rc != 0) return rc;
        if (loc_read(vol, &loc, set) != 0) return PF_ERR_EIO;
        memset(ent, 0, sizeof *ent);
        if (decode_exfat_set(vol, set, slots, ent) != 0) {
            pf_set_error(PF_ERR_EIO);
            return PF_ERR_EIO;
        }
        ent->index = i;
        ent->loc = loc;
        *index = i + slots;
        return 0;
    }
}

int32_t pf_dir_lookup(PF_VOLUME* vol, const PF_DIR_REF* dir, const char* name, uint32_t len,
                      PF_DIR_ENT* ent) {
    uint16_t wname[PF_LFN_MAX + 1];
    // Must come before the conversion, which writes len + 1 units into wname.
    if (len > PF_LFN_MAX) return PF_ERR_EINVAL;
    // A name matches only the entry whose stored name it is: a short name byte for byte
    // (ASCII case folded), a stored long name through the up-case table. A name with a
    // character outside the code set can equal no long name; the stand-in the code set
    // shows for an unreadable character equals nothing either.
    const bool in_code_set = pf_name_utf16(name, len, wname);
    const bool exfat = vol->fs_type == PF_FMT_EXFAT;
    // exFAT keeps names as UTF-16 only, so a name that cannot be converted faithfully equals none
    // of them.
    if (exfat && !in_code_set) return PF_ERR_ENOENT;
    uint8_t want83[11];
    const bool is83 = !exfat && pf_name_is_83(name, len);
    if (is83) pf_name_to_83(name, len, want83);
    uint32_t index = 0;
    for (;;) {
        int32_t rc = pf_dir_read(vol, dir, &index, ent);
        if (rc != 0) return rc;
        bool hit = false;
        if (exfat) {
            hit = ent->long_len == len && long_equal(vol, ent->long_name, len, wname, len);
        } else if (!(ent->attr & ATTR_VOLUME)) {
            if (is83) {
                uint8_t have[11];
                pf_name_to_83(ent->short_name, uint32_t(strlen(ent->short_name)), have);
                hit = memcmp(have, want83, 11) == 0;
            }
            if (!hit && in_code_set && has_long_slots(vol, ent))
                hit = ent->long_len == len && long_equal(vol, ent->long_name, len, wname, len);
        }
        if (hit) {
            // The byte offset of the entry's first slot: slot 5 gives 160.
            vol->last_dir.ppos = ent->index * 32;
            return 0;
        }
    }
}

int32_t pf_dir_is_empty(PF_VOLUME* vol, const PF_DIR_REF* dir, bool* empty) {
    uint32_t index = 0;
    PF_DIR_ENT ent;
    *empty = true;
    for (;;) {
        int32_t rc = pf_dir_read(vol, dir, &index, &ent);
        if (rc == PF_ERR_ENOENT) return 0;
        if (rc != 0) return rc;
        // "." and ".." are in every FAT subdirectory and do not make it full; exFAT keeps no such
        // entries.
        if (vol->fs_type != PF_FMT_EXFAT && ent.short_name[0] == '.') continue;
        if (ent.attr & ATTR_VOLUME) continue;
        *empty = false;
        return 0;
    }
}

int32_t pf_root_free_entries(PF_VOLUME* vol, uint32_t* count) {
    PF_DIR_REF root;
    pf_root_ref(vol, &root);
    Cursor cur;
    cursor_init(&cur, &root);
    uint32_t n = 0;
    for (uint32_t i = 0;; ++i) {
        uint8_t* e;
        int32_t rc = slot_ptr(vol, &cur, i, &e, nullptr);
        if (rc == PF_ERR_ENOENT) break;
        if (rc != 0) return rc;
        // 0x00 does not end this scan: the slots after the end mark are free as well and must be
        // counted, so the loop runs to the directory's last sector.
        if (e[0] == 0x00 || e[0] == 0xE5) ++n;
    }
    *count = n;
    return 0;
}

int32_t pf_find_label(PF_VOLUME* vol, PF_DIR_ENT* ent, uint8_t raw[32]) {
    PF_DIR_REF root;
    pf_root_ref(vol, &root);
    Cursor cur;
    cursor_init(&cur, &root);
    for (uint32_t i = 0; i < kFatDirMaxSlots; ++i) {
        uint8_t* e;
        int32_t rc = slot_ptr(vol, &cur, i, &e, nullptr);
        if (rc == PF_ERR_ENOENT) return PF_ERR_ENOENT;
        if (rc != 0) return rc;
        if (e[0] == 0x00) return PF_ERR_ENOENT;
        // Long-name slots carry the volume bit too, so they have to be ruled out by their whole
        // attribute.
        bool hit = vol->fs_type == PF_FMT_EXFAT
                 ? e[0] == 0x83
                 : (e[0] != 0xE5 && (e[11] & 0x3F) != ATTR_LFN && (e[11] & ATTR_VOLUME) &&
                    !(e[11] & ATTR_DIR));
        if (!hit) continue;
        // Only the index and the location are filled in; the label's text and attributes are in
        // `raw`, copied before make_loc can bring other pages into the cache.
        memset(ent, 0, sizeof *ent);
        ent->index = i;
        memcpy(raw, e, 32);
        return make_loc(vol, &cur, i, 1, &ent->loc);
    }
    return PF_ERR_ENOENT;
}

// ---- writing -------------------------------------------------------------------------------

namespace {

// Adds one zeroed cluster to a directory; the directory's chain (and, on exFAT, its size)
// grow. Answers the slot index of the first new slot.
int32_t extend_dir(PF_VOLUME* vol, PF_DIR_REF* dir, uint32_t slots_now) {
    // The fixed root of FAT12 and FAT16 has no chain to lengthen: once full, it stays full.
    if (dir->fixed_root) {
        pf_set_error(PF_ERR_ENOSPC);
        return PF_ERR_ENOSPC;
    }
    uint32_t slots_per_cluster = pf_cluster_bytes(vol) / 32;
    if (vol->fs_type != PF_FMT_EXFAT && slots_now + slots_per_cluster > kFatDirMaxSlots) {
        pf_set_error(PF_ERR_ENOSPC);
        return PF_ERR_ENOSPC;
    }
    // Last cluster of the directory.
    uint32_t last = dir->first_cluster, count = 1;
    if (dir->contiguous) {
        count = uint32_t((dir->size + pf_cluster_bytes(vol) - 1) >> vol->cluster_shift);
        if (count == 0) count = 1;
        last = dir->first_cluster + count - 1;
    } else {
        for (;;) {
            uint32_t next;
            if (pf_next_cluster(vol, last, &next) != 0) return PF_ERR_EIO;
            if (next == PF_CLUSTER_EOC) break;
            last = next;
            // A chain longer than the volume has clusters must loop; without the count this walk
            // would not end.
            if (++count > vol->num_clusters) {
                pf_set_error(PF_ERR_EIO);
                return PF_ERR_EIO;
            }
        }
    }
    uint32_t fresh, got;
    // The new cluster need not follow the run, so the run is first written out as a chain on the
    // FAT. From here on the directory is an ordinary linked one.
    if (dir->contiguous && pf_write_contiguous_chain(vol, dir->first_cluster, count) != 0)
        return PF_ERR_EIO;
    int32_t rc = pf_alloc_run(vol, last, 1, false, &fresh, &got);
    if (rc != 0) return rc;
    // Zero the new cluster before the chain or size that reaches it are written.
    uint32_t sector = pf_cluster_sector(vol, fresh);
    // Zeros are also the end mark: whatever the cluster held before would otherwise be read as
    // entries.
    for (uint32_t s = 0; s < vol->sectors_per_cluster; s += 32) {
        uint32_t n = vol->sectors_per_cluster - s < 32 ? vol->sectors_per_cluster - s : 32;
        if (pf_write_sectors(vol, kZeroSectors, sector + s, n) != 0) return PF_ERR_EIO;
    }
    if (vol->fs_type == PF_FMT_EXFAT && dir->self.valid) {
        uint8_t set[kExfatMaxSetSlots * 32];
        if (loc_read(vol, &dir->self, set) != 0) return PF_ERR_EIO;
        // Three clusters of 4 KiB growing to four give 4 << 12 = 16384. Both lengths take it, as
        // the new cluster is already zeroed and so all valid.
        uint64_t size = uint64_t(count + 1) << vol->cluster_shift;
        uint8_t* st = set + 32;
        // Clears the contiguous bit to agree with the chain just written; left set, readers would
        // take the clusters after the first as neighbours.
        st[1] = uint8_t(st[1] & ~2);
        ByteOrder_WriteLE64(st + 8, size);
        ByteOrder_WriteLE64(st + 24, size);
        ByteOrder_WriteLE16(set + 2, pf_exfat_set_checksum(set, dir->self.slots));
        if (loc_write(vol, &dir->self, set, 0, dir->self.slots) != 0) return PF_ERR_EIO;
        dir->size = size;
    } else if (vol->fs_type == PF_FMT_EXFAT) {
        dir->size = uint64_t(count + 1) << vol->cluster_shift;
    }
    // The caller's reference now follows the chain. A second copy of it made earlier would still
    // hold the old length and the contiguous mark.
    dir->contiguous = 0;
    return 0;
}

// Finds `slots` consecutive free slots, growing the directory when needed. On exFAT a set
// that fits in one sector (up to 16 slots, names up to 210 characters) is kept within one:
// a set across two sectors is written, renamed or removed by two sector writes, and a power
// cut between them leaves a set whose checksum fails or secondaries without their primary.
// Longer sets cannot avoid that window.
int32_t find_free_slots(PF_VOLUME* vol, PF_DIR_REF* dir, uint32_t slots, uint32_t* index) {
    const bool one_sector = vol->fs_type == PF_FMT_EXFAT && slots <= PF_SECTOR_SIZE / 32;
    // Two rounds: one over the directory as it is and, after growing it by a cluster, one more
    // from the start. The second can find a run that begins in the old last slots and ends in the
    // new ones.
    for (int attempt = 0; attempt < 2; ++attempt) {
        Cursor cur;
        cursor_init(&cur, dir);
        uint32_t run = 0, start = 0;
        uint32_t i = 0;
        for (;; ++i) {
            if (vol->fs_type != PF_FMT_EXFAT && i >= kFatDirMaxSlots) {
                pf_set_error(PF_ERR_ENOSPC);
                return PF_ERR_ENOSPC;
            }
            uint8_t* e;
            int32_t rc = slot_ptr(vol, &cur, i, &e, nullptr);
            if (rc == PF_ERR_ENOENT) break;
            if (rc != 0) return rc;
            // On exFAT the top bit of the type says "in use", so 0x05 is as free as 0x00.
            bool free = vol->fs_type == PF_FMT_EXFAT ? !(e[0] & 0x80) : (e[0] == 0 || e[0] == 0xE5);
            // Starting afresh at each sector keeps a run inside one. With slots 14 to 19 free and
            // 4 wanted, the answer is 16, not 14.
            if (one_sector && i % (PF_SECTOR_SIZE / 32) == 0) run = 0;
            if (free) {
                if (run == 0) start = i;
                if (++run == slots) {
                    *index = start;
                    return 0;
                }
            } else {
                run = 0;
            }
        }
        if (attempt == 1) break;
        int32_t rc = extend_dir(vol, dir, i);
        if (rc != 0) return rc;
    }
    pf_set_error(PF_ERR_ENOSPC);
    return PF_ERR_ENOSPC;
}

}  // namespace

bool pf_new_name_ok(PF_VOLUME* vol, const char* name, uint32_t len) {
    uint16_t wname[PF_LFN_MAX + 1];
    // The length is tested before the conversion so that the name fits wname. On FAT a new name
    // must be 8.3, which is why one slot is enough there and no long-name slots are written.
    if (len == 0 || len > PF_LFN_MAX || !pf_name_utf16(name, len, wname)) return false;
    return vol->fs_type == PF_FMT_EXFAT || pf_name_is_83(name, len);
}

int32_t pf_dir_reserve(PF_VOLUME* vol, PF_DIR_REF* dir, const char* name, uint32_t len,
                       uint32_t* index) {
    if (!pf_new_name_ok(vol, name, len)) return PF_ERR_EINVAL;
    // The slots are found, and the directory grown if need be, but nothing marks them taken: a
    // second reservation before pf_dir_add_at can give the same index.
    return find_free_slots(vol, dir, vol->fs_type == PF_FMT_EXFAT ? exfat_set_slots(len) : 1,
                           index);
}

int32_t pf_dir_add(PF_VOLUME* vol, PF_DIR_REF* dir, const char* name, uint32_t len,
                   PF_DIR_ENT* ent) {
    uint32_t index;
    int32_t rc = pf_dir_reserve(vol, dir, name, len, &index);
    return rc != 0 ? rc : pf_dir_add_at(vol, dir, name, len, index, ent);
}

int32_t pf_dir_add_at(PF_VOLUME* vol, PF_DIR_REF* dir, const char* name, uint32_t len,
                      uint32_t index, PF_DIR_ENT* ent) {
    // The caller fills in attributes, first cluster, sizes and stamps; the name fields, index and
    // location are set here.
    if (!pf_new_name_ok(vol, name, len)) return PF_ERR_EINVAL;
    uint32_t slots;
    if (vol->fs_type == PF_FMT_EXFAT) {
        memset(ent->short_name, 0, sizeof ent->short_name);
        pf_name_utf16(name, len, ent->long_name);
        ent->long_len = uint8_t(len);
        slots = exfat_set_slots(len);
    } else {
        uint8_t raw[11];
        pf_name_to_83(name, len, raw);
        // The text is made back from the 11 stored bytes, so that `ent` holds the name in
        // capitals, as the next pf_dir_read will show it.
        short_to_text(raw, 0, ent->short_name, false);
        uint32_t n = uint32_t(strlen(ent->short_name));
        pf_name_utf16(ent->short_name, n, ent->long_name);
        ent->long_len = uint8_t(n);
        ent->nt_flags = 0;
        slots = 1;
    }
    int32_t rc;
    Cursor cur;
    cursor_init(&cur, dir);
    if (vol->fs_type == PF_FMT_EXFAT && index >= 16 && index % 16 == 0) {
        // A set kept within its sector may leave never-used slots (0x00, the end of the
        // directory) at the end of the sector before; they become unused entries, else
        // readers would stop before the new set.
        for (uint32_t j = index - 16; j < index; ++j) {
            uint8_t* e;
            uint32_t sector;
            rc = slot_ptr(vol, &cur, j, &e, &sector);
            if (rc != 0) return rc == PF_ERR_ENOENT ? PF_ERR_EIO : rc;
            if (e[0] != 0x00) continue;
            e[0] = 0x05;
            // The cache is told of the page, so the pointer goes back from the slot to the page's
            // start.
            pf_cache_mark_dirty(vol, e - (j % 16) * 32);
        }
    }
    rc = make_loc(vol, &cur, index, slots, &ent->loc);
    if (rc != 0) return rc;
    ent->index = index;
    uint8_t set[kExfatMaxSetSlots * 32];
    // The encoders look at the old bytes for stamps without a value; zeros make those stamps 0 in
    // a new entry.
    memset(set, 0, sizeof set);
    if (vol->fs_type == PF_FMT_EXFAT) encode_exfat_set(vol, ent, set, slots, false);
    else encode_short(vol, ent, set);
    return loc_write(vol, &ent->loc, set, 0, slots);
}

int32_t pf_dir_write_entry(PF_VOLUME* vol, const PF_DIR_ENT* ent) {
    if (!ent->loc.valid) return PF_ERR_EIO;
    uint8_t set[kExfatMaxSetSlots * 32];
    if (loc_read(vol, &ent->loc, set) != 0) return PF_ERR_EIO;
    if (vol->fs_type == PF_FMT_EXFAT) {
        uint32_t slots = exfat_set_slots(ent->long_len);
        // An entry is rewritten where it lies. A name that needs more slots than the entry has
        // must be added elsewhere.
        if (slots > ent->loc.slots) return PF_ERR_EIO;
        encode_exfat_set(vol, ent, set, slots, true);
        // A shorter name leaves slots over, and the new checksum no longer covers them. They lose
        // their in-use bit: a set cut from 5 slots to 3 turns the type 0xC1 of slots 3 and 4 into
        // 0x41.
        for (uint32_t j = slots; j < ent->loc.slots; ++j) set[j * 32] &= 0x7F;
        return loc_write(vol, &ent->loc, set, 0, ent->loc.slots);
    }
    // On FAT the short entry is the last slot, and it alone is written. Long-name slots keep the
    // checksum of the old short name, so after a change of short_name they no longer fit;
    // pf_dir_drop_lfn removes them.
    uint8_t* e = set + (ent->loc.slots - 1) * 32;
    encode_short(vol, ent, e);
    return loc_write(vol, &ent->loc, set, ent->loc.slots - 1, 1);
}

int32_t pf_dir_delete_entry(PF_VOLUME* vol, const PF_DIR_ENT* ent) {
    if (!ent->loc.valid) return PF_ERR_EIO;
    uint8_t set[kExfatMaxSetSlots * 32];
    if (loc_read(vol, &ent->loc, set) != 0) return PF_ERR_EIO;
    for (uint32_t j = 0; j < ent->loc.slots; ++j) {
        // exFAT marks a slot unused by its top bit, 0x85 becoming 0x05, while FAT overwrites the
        // first byte of the name. The clusters are not freed here; that is the caller's part.
        if (vol->fs_type == PF_FMT_EXFAT) set[j * 32] &= 0x7F;
        else set[j * 32] = 0xE5;
    }
    return loc_write(vol, &ent->loc, set, 0, ent->loc.slots);
}

// Drops the long-name slots of a FAT entry, keeping the short entry where it is.
int32_t pf_dir_drop_lfn(PF_VOLUME* vol, PF_DIR_ENT* ent) {
    if (vol->fs_type == PF_FMT_EXFAT || ent->loc.slots <= 1) return 0;
    uint8_t set[kExfatMaxSetSlots * 32 + 64];
    if (loc_read(vol, &ent->loc, set) != 0) return PF_ERR_EIO;
    for (uint32_t j = 0; j + 1 < ent->loc.slots; ++j) set[j * 32] = 0xE5;
    if (loc_write(vol, &ent->loc, set, 0, ent->loc.slots - 1) != 0) return PF_ERR_EIO;
    // The short entry alone: shift the location to its slot.
    uint32_t pos = ent->loc.offset + (ent->loc.slots - 1) * 32;
    PF_ENT_LOC loc{};
    loc.sector[0] = ent->loc.sector[pos / PF_SECTOR_SIZE];
    loc.offset = uint16_t(pos % PF_SECTOR_SIZE);
    loc.slots = 1;
    loc.valid = 1;
    // Index and location move together, so that later writes and searches through `ent` reach the
    // short entry.
    ent->index += ent->loc.slots - 1;
    ent->loc = loc;
    return 0;
}

// The new directory's cluster reaches the medium here, before any entry that publishes
// it is written (its parent's entry waits in the cache): a power cut never leaves a listed
// directory without its "." and ".." entries.
int32_t pf_dir_init_cluster(PF_VOLUME* vol, uint32_t cluster, uint32_t parent_cluster,
                            const PF_DIR_ENT* self) {
    uint32_t sector = pf_cluster_sector(vol, cluster);
    uint32_t first = 0;
    if (vol->fs_type != PF_FMT_EXFAT) {
        uint8_t page[PF_SECTOR_SIZE] = {};
        // The dot entries take the new directory's own stamps.
        PF_DIR_ENT dot = *self;
        strcpy(dot.short_name, ".");
        dot.first_cluster = cluster;
        dot.attr = ATTR_DIR;
        uint8_t e[32] = {};
        encode_short(vol, &dot, e);
        // The 8.3 conversion reads a dot as the start of the extension and leaves 11 blanks, so
        // the name is put in by hand after the encoding.
        memset(e, ' ', 11);
        e[0] = '.';
        memcpy(page, e, 32);
        // FAT writes a parent that is the root as cluster 0, also on FAT32, where the root does
        // have a cluster. pf_dir_of_entry turns the 0 back into the root.
        dot.first_cluster = parent_cluster == vol->root_cluster && vol->fs_type == PF_FMT_FAT32
                          ? 0 : parent_cluster;
        encode_short(vol, &dot, e);
        memset(e, ' ', 11);
        e[0] = '.';
        e[1] = '.';
        memcpy(page + 32, e, 32);
        if (pf_write_sectors(vol, page, sector, 1) != 0) return PF_ERR_EIO;
        first = 1;
    }
    // On FAT the first sector is already written. A cluster of 64 sectors then takes 32 from
    // sector 1 and 31 from sector 33.
    for (uint32_t s = first; s < vol->sectors_per_cluster; s += 32) {
        uint32_t n = vol->sectors_per_cluster - s < 32 ? vol->sectors_per_cluster - s : 32;
        if (pf_write_sectors(vol, kZeroSectors, sector + s, n) != 0) return PF_ERR_EIO;
    }
    return 0;
}

int32_t pf_fix_dotdot(PF_VOLUME* vol, uint32_t dir_cluster, uint32_t new_parent) {
    if (vol->fs_type == PF_FMT_EXFAT) return 0;
    uint8_t* page = pf_cache_get(vol, pf_cluster_sector(vol, dir_cluster), PF_PAGE_DATA, false);
    if (!page) return PF_ERR_EIO;
    // ".." is the second slot of a directory's first cluster. If something else is there, nothing
    // is changed and the answer is still 0.
    uint8_t* e = page + 32;
    if (e[0] != '.' || e[1] != '.') return 0;
    // The same rule as in pf_dir_init_cluster: a parent that is the root is written as 0.
    if (vol->fs_type == PF_FMT_FAT32 && new_parent == vol->root_cluster) new_parent = 0;
    ByteOrder_WriteLE16(e + 26, uint16_t(new_parent));
    if (vol->fs_type == PF_FMT_FAT32) ByteOrder_WriteLE16(e + 20, uint16_t(new_parent >> 16));
    pf_cache_mark_dirty(vol, page);
    return 0;
}

int32_t pf_label_write_raw(PF_VOLUME* vol, const PF_ENT_LOC* loc, const uint8_t raw[32]) {
    return loc_write(vol, loc, raw, 0, 1);
}

int32_t pf_label_add_raw(PF_VOLUME* vol, const uint8_t raw[32]) {
    PF_DIR_REF root;
    pf_root_ref(vol, &root);
    uint32_t index;
    // May lengthen a chained root to make room; a full fixed root gives PF_ERR_ENOSPC.
    int32_t rc = find_free_slots(vol, &root, 1, &index);
    if (rc != 0) return rc;
    Cursor cur;
    // Set up only now, because growing the root changes the reference the cursor reads from.
    cursor_init(&cur, &root);
    PF_ENT_LOC loc;
    rc = make_loc(vol, &cur, index, 1, &loc);
    if (rc != 0) return rc;
    return loc_write(vol, &loc, raw, 0, 1);
}
