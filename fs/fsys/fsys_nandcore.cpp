// The SD/MMC partitioning and format writer: the layout from the medium's size and erase
// blocks, the choice of FAT12/16/32 or exFAT and cluster size, volumes whose data areas lie
// on erase-block boundaries, and every file-system structure written sector by sector
// through the drive's hooks (old boot sectors invalidated first, boot sectors last).
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "fs/fsys/fsys_dep.h"
#include "fs/fsys/fsys_upcase.h"
#include "fs/mediamount/mediamount.h"
#include "platform/bytes/byte_order.h"

// When not zero, its bits 4 to 11 replace the type and cluster codes of the first partition
// request. For example, 0x730 asks for FAT32 with 64 sectors per cluster.
uint32_t g_fsysNandFormatOverride = 0;
uint32_t g_fsysDependTrace = 0;

namespace {

// Flag bits of a partition request's entry. They share the word with the type code in bits 4 to 7
// and the cluster code in bits 8 to 11, which choose reads, so a new flag must stay out of 0x0FF0.
constexpr uint32_t kFlagRegion = 0x0004;
constexpr uint32_t kFlagToEnd = 0x2000;
constexpr uint32_t kFlagBoundary = 0x1000;
constexpr uint32_t kFlagClusterAlign = 0x0002;
constexpr uint32_t kFlagCluster2 = 0x0001;
// The other types are named by their FAT entry width (12, 16, 32); this value merely has to differ
// from those.
constexpr uint8_t kExfat = 255;

// Rows run from the largest threshold, in sectors, to the smallest, and the first one the size
// reaches wins. The closing 0 matches whatever is left. A size of 1,000,000 sectors stops at
// 262144 and gives FAT16 with 64 sectors per cluster.
struct FatRow {
    uint32_t threshold;
    uint8_t type;
    uint32_t spc;
};
const FatRow kFatTable[] = {
    {4195490, 32, 64}, {4194048, 32, 32}, {262144, 16, 64}, {131072, 16, 32}, {65536, 16, 16}, {32768, 16, 4},
    {16384, 16, 2},    {8192, 12, 8},     {4096, 12, 4},    {2048, 12, 2},    {0, 12, 1},
};
// Searched like the FAT table. The thresholds lie one above a power of two, so exactly 0x04000000
// sectors (32 GiB) still gets 128 sectors per cluster, and one sector more gets 256.
struct ExRow {
    uint32_t threshold;
    uint32_t spc;
};
const ExRow kExTable[] = {{0x40000001, 1024}, {0x10000001, 512}, {0x04000001, 256}, {0x01000001, 128},
                          {0x00400001, 64},   {0x00100001, 32},  {0x00040001, 16},  {0x00010001, 8},
                          {0x00004001, 4},    {0x00001001, 2},   {0, 1}};
// These rows run upwards and the limit is inclusive, the reverse of the two tables above. A medium
// of 60,000,000 sectors falls under 67108864 and gets a unit of 8192 sectors, or 4 MiB.
struct BoundaryRow {
    uint32_t up_to;
    uint32_t unit;
};
const BoundaryRow kBoundary[] = {{16384, 16},       {131072, 32},      {524288, 64},        {4194304, 128},
                                 {67108864, 8192},  {268435456, 32768}, {1073741824, 65536}};
constexpr uint32_t kBoundaryAbove = 131072;

void trace(const char* format, ...) __attribute__((format(printf, 1, 2)));
void trace(const char* format, ...) {
    if (!(g_fsysDependTrace & 0x10)) return;
    char line[300];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    fsys_TraceTag("[depend_nandcore]", "%s", line);
}


// Code 1 is one sector and each further code doubles it, so 7 is 64. Code 15 breaks the series and
// means 65536, and 0 means no size given.
uint32_t code_spc(uint32_t code) { return code == 15 ? 65536 : code == 0 ? 0 : 1u << (code - 1); }

// Type and sectors per cluster from the flags and the size.
void choose(uint32_t flags, uint32_t size, uint8_t* type, uint32_t* spc) {
    // Both codes given are taken as they are, whatever the size. A type without a cluster size
    // takes the cluster size from the table, and exFAT has a table of its own. Without a type the
    // table decides both, and a cluster code is ignored.
    uint32_t t = (flags >> 4) & 0xF, c = (flags >> 8) & 0xF;
    if (t == 4 && c == 0) {
        *type = kExfat;
        *spc = kExTable[sizeof kExTable / sizeof kExTable[0] - 1].spc;
        for (const ExRow& r : kExTable)
            if (size >= r.threshold) {
                *spc = r.spc;
                break;
            }
        return;
    }
    if (t != 0 && c != 0) {
        *type = t == 1 ? 12 : t == 2 ? 16 : t == 3 ? 32 : kExfat;
        *spc = code_spc(c);
        return;
    }
    // The row may not suit a type that was asked for. FAT32 on 1,000,000 sectors starts here with
    // 64 sectors per cluster, giving too few clusters, and fsysNand_Placement halves that until
    // the count fits, ending at 8.
    const FatRow* row = &kFatTable[sizeof kFatTable / sizeof kFatTable[0] - 1];
    for (const FatRow& r : kFatTable)
        if (size >= r.threshold) {
            row = &r;
            break;
        }
    *type = (t != 0 && c == 0) ? (t == 1 ? 12 : t == 2 ? 16 : t == 3 ? 32 : row->type) : row->type;
    *spc = row->spc;
}

uint32_t entry_bits(uint8_t type) { return type == 12 ? 12 : type == 16 ? 16 : 32; }

// Two entries are added for the reserved ones, and 4096 is the number of bits in a sector. With
// FAT16, 64,000 data sectors and 4 per cluster there are 16,000 clusters, 256,032 bits and 63
// sectors. The product is 64-bit because 32 bits per cluster would overflow on a large medium.
uint32_t fat_sectors_for(uint8_t type, uint32_t size, uint32_t data_start, uint32_t spc) {
    uint64_t clusters = size > data_start ? (size - data_start) / spc : 0;
    return uint32_t((uint64_t(entry_bits(type)) * (clusters + 2) + 4095) / 4096);
}

// Sector numbers here count from the start of the medium, so the drive's partition offset is set
// to 0 for the call and put back afterwards, also on failure. Other code that calls a drive
// operation directly must do the same, as fsysNand_FullFormat does around its fill.
int32_t write(FsysDrive* d, const void* data, uint32_t sector, uint32_t count) {
    uint32_t saved = d->part_offset;
    d->part_offset = 0;
    int32_t r = d->h_write ? d->h_write(d, data, sector, count) : FSYS_ERR_WRITE;
    d->part_offset = saved;
    return r;
}

// Turns sectors written into a percentage. The total is an estimate, so done is held at it and the
// figure cannot pass 100. The callback runs when the percentage changes; with last starting at -1,
// even 0 is reported. It is quiet in a full format, where the filling pass does the reporting.
struct Progress {
    FsysDrive* d;
    uint64_t done;
    uint64_t total;
    int32_t last;
    bool quiet;
    void add(uint64_t n) {
        done = std::min(done + n, total);
        if (quiet || total == 0 || d->progress == nullptr) return;
        int32_t percent = int32_t(done * 100 / total);
        if (percent != last) {
            d->progress(0, percent, d->progress_user);
            last = percent;
        }
    }
};

// Overwrites the whole work buffer, so anything a caller has built there is lost. Cancellation is
// checked before each piece, which can leave the area partly zeroed. A count of 0 writes nothing.
int32_t write_zeros(FsysDrive* d, uint32_t sector, uint32_t count, Progress* pr) {
    std::memset(d->work, 0, d->work_len);
    uint32_t chunk = d->work_len / 512;
    while (count > 0) {
        if (d->cancel && *d->cancel) return FSYS_ERR_CANCELLED;
        uint32_t n = std::min(chunk, count);
        int32_t r = write(d, d->work, sector, n);
        if (r < 0) return r;
        sector += n;
        count -= n;
        pr->add(n);
    }
    return 0;
}

// Turns a sector number into the packed cylinder, head and sector of a partition entry. With 255
// heads and 63 sectors per track, sector 8192 is cylinder 0, head 130, sector 3. Zero heads or
// sectors in the geometry fall back to these values, as both are divisors.
void chs_of(const FsysDeviceStatus* st, uint32_t sector, bool end, uint8_t out[3], bool* fits) {
    uint32_t heads = (st->flags & FSYS_DEV_GEOMETRY) ? st->heads : 255;
    uint32_t spt = (st->flags & FSYS_DEV_GEOMETRY) ? st->sectors_per_track : 63;
    uint32_t cyls = (st->flags & FSYS_DEV_GEOMETRY) ? st->cylinders : 1023;
    if (heads == 0 || spt == 0) heads = 255, spt = 63;
    uint32_t c = sector / (heads * spt);
    uint32_t h = (sector / spt) % heads;
    uint32_t s = sector % spt + 1;
    *fits = c < cyls && c <= 1023;
    // A sector beyond the reach of the 10-bit cylinder field gets a fixed marker, different for
    // the start and the end of the range. Readers then have to use the sector numbers at bytes 8
    // and 12 of the entry.
    if (!*fits) {
        c = 1023;
        h = end ? 254 : 0;
        s = end ? 63 : 1;
    }
    out[0] = uint8_t(h);
    // The top two bits of the cylinder share a byte with the sector. Cylinder 1023 with sector 63
    // gives 0xC0 | 0x3F = 0xFF, and the byte after it holds the low eight bits.
    out[1] = uint8_t(s | ((c >> 2) & 0xC0));
    out[2] = uint8_t(c);
}

// The start is relative to the sector that holds the table: the volume writers pass the offset
// within the region, fsysNand_Format the absolute sector. The count must be at least 1, as the
// last sector is computed from it. FAT32 gets 0x0B when its end can be expressed as cylinder, head
// and sector, else 0x0C.
void mbr_entry(const FsysDeviceStatus* st, const FsysNandPartInfo* p, uint32_t first, uint32_t count, uint8_t* e) {
    std::memset(e, 0, 16);
    bool fits_start, fits_end;
    chs_of(st, first, false, e + 1, &fits_start);
    chs_of(st, first + count - 1, true, e + 5, &fits_end);
    if (p->type == 12) e[4] = 0x01;
    else if (p->type == 16) e[4] = count < 65536 ? 0x04 : 0x06;
    else if (p->type == 32) e[4] = fits_end ? 0x0B : 0x0C;
    else e[4] = 0x07;
    ByteOrder_WriteLE32(e + 8, first);
    ByteOrder_WriteLE32(e + 12, count);
}

// ---- FAT writer ----------------------------------------------------------------------------------

int32_t write_fat(FsysDrive* d, const FsysDeviceStatus* st, const FsysNandPartInfo* p, Progress* pr) {
    // The boot sector is built first but written last. Until then the volume's first sector keeps
    // the 0xFF fill from fsysNand_Format, so an interrupted format does not leave something that
    // looks like a finished volume.
    uint8_t boot[512] = {};
    if (st->flags & FSYS_DEV_JUMP_EB) {
        boot[0] = 0xEB;
        boot[1] = 0x00;
        boot[2] = 0x90;
    } else {
        boot[0] = 0xE9;
    }
    ByteOrder_WriteLE16(boot + 11, 512);
    // The field is one byte wide, which is why fsysNand_Placement refuses more than 128 sectors
    // per cluster on FAT.
    boot[13] = uint8_t(p->spc);
    ByteOrder_WriteLE16(boot + 14, p->reserved);
    boot[16] = 2;
    // 512 root entries of 32 bytes make 32 sectors, the same figure used for the zeroed area below
    // and in fsysNand_Placement. The three must change together. FAT32 has no fixed root directory
    // and stores 0.
    ByteOrder_WriteLE16(boot + 17, p->type == 32 ? 0 : 512);
    if (p->total < 65536) ByteOrder_WriteLE16(boot + 19, p->total);
    else ByteOrder_WriteLE32(boot + 32, p->total);
    boot[21] = 0xF8;
    bool geo = (st->flags & FSYS_DEV_GEOMETRY) != 0;
    ByteOrder_WriteLE16(boot + 24, geo ? st->sectors_per_track : 63);
    ByteOrder_WriteLE16(boot + 26, geo ? st->heads : 255);
    // The sectors in front of the volume, counted from the partition table that describes it. With
    // a table in the region's own first sector that is the offset inside the region, otherwise the
    // absolute start.
    ByteOrder_WriteLE32(boot + 28, (st->flags & FSYS_DEV_PART_MBR) ? p->pbr_offset : p->start);
    fsys_BootSectorTail(boot, p->type, p->fat_sectors);
    if (st->flags & FSYS_DEV_PART_MBR) {
        uint8_t mbr[512] = {};
        mbr_entry(st, p, p->pbr_offset, p->total, mbr + 446);
        mbr[510] = 0x55;
        mbr[511] = 0xAA;
        // Start minus offset is the first sector of the region, so this table lies in front of the
        // volume and not in it.
        int32_t r = write(d, mbr, p->start - p->pbr_offset, 1);
        if (r < 0) return r;
    }
    if (p->type == 32) {
        uint8_t info[512];
        fsys_MakeFsInfo(info);
        // FAT32 keeps its information sector at 1, with copies of the boot and information sectors
        // at 6 and 7. The copy of the boot sector may go out early; the main one still waits for
        // the end.
        int32_t r = write(d, info, p->start + 1, 1);
        if (r == 0) r = write(d, boot, p->start + 6, 1);
        if (r == 0) r = write(d, info, p->start + 7, 1);
        if (r < 0) return r;
        pr->add(3);
    }
    // Covers both FATs and the root directory right behind them: one cluster on FAT32, the fixed
    // 32 sectors otherwise. The first sector of each FAT is then written over the zeros, so this
    // order matters.
    uint32_t area = 2 * p->fat_sectors + (p->type == 32 ? p->spc : 32);
    int32_t r = write_zeros(d, p->start + p->reserved, area, pr);
    if (r < 0) return r;
    uint8_t first[512];
    fsys_FirstFatSector(p->type, first);
    for (uint32_t f = 0; f < 2; ++f) {
        r = write(d, first, p->start + p->reserved + f * p->fat_sectors, 1);
        if (r < 0) return r;
    }
    return write(d, boot, p->start, 1);
}

// ---- exFAT writer ----------------------------------------------------------------------------------

uint32_t boot_checksum(const uint8_t* sectors, uint32_t bytes) {
    uint32_t sum = 0;
    for (uint32_t i = 0; i < bytes; ++i) {
        // Skips the volume flags and the percentage in use, which change while the volume is used
        // and would otherwise make the stored sum wrong.
        if (i == 106 || i == 107 || i == 112) continue;
        sum = ((sum & 1) ? 0x80000000u : 0) + (sum >> 1) + sectors[i];
    }
    return sum;
}

// The exFAT writer's structures need a work buffer of 6,144 bytes; a smaller one is said.
bool exfat_work_too_small(const FsysDrive* d, int line) {
    // The boot region is built in one piece of 12 sectors, and 12 * 512 is 6144.
    if (d->work_len >= 6144) return false;
    std::printf("%d: buffersize = %d\n", line, int(d->work_len));
    return true;
}

// Writes partition table, zeros, FAT chains, bitmap, up-case table and root directory, and then
// the two boot regions. The structures are built in the one work buffer, except the table and root
// sector, so each must be written out before the next is begun.
int32_t write_exfat(FsysDrive* d, const FsysDeviceStatus* st, const FsysNandPartInfo* p, Progress* pr) {
    if (exfat_work_too_small(d, __LINE__)) return FSYS_ERR_DEVICE;
    // Zero would be a divisor further down, and the shift loop would never find a set bit. For 64
    // sectors per cluster the loop gives a shift of 6.
    if (p->spc == 0) return FSYS_ERR_DEVICE;
    uint32_t shift = 0;
    while (!((p->spc >> shift) & 1)) ++shift;
    uint32_t fat_offset = p->reserved;
    uint32_t fat_length = p->fat_sectors;
    uint32_t heap = fat_offset + fat_length;
    uint32_t clusters = (p->total - heap) / p->spc;
    uint32_t erase_bytes = st->block_size;
    // Moves the FAT to the middle of the boundary unit if it fits in the upper half, without
    // moving the cluster heap. With a unit of 32768 and a FAT of 3100 sectors, the reserved area
    // of 29668 becomes 16384 and the FAT gets 16384 sectors. The erase block recorded later is
    // then half a unit, here 8 MiB.
    if (p->boundary) {
        uint32_t half = p->boundary / 2;
        if (fat_offset >= half && fat_length <= half && heap == p->boundary) {
            fat_offset = half;
            fat_length = half;
        }
        erase_bytes = half * 512;
    }
    uint32_t cluster_bytes = p->spc * 512;
    uint32_t bitmap_bytes = (clusters + 7) / 8;
    uint32_t bitmap_clusters = (bitmap_bytes + cluster_bytes - 1) / cluster_bytes;
    uint32_t upcase_clusters = (FSYS_EXFAT_UPCASE_BYTES + cluster_bytes - 1) / cluster_bytes;
    // The three system structures lie one after another from cluster 2, the first cluster of the
    // heap. That is why a cluster's sector is found by (number - 2) * spc, and why the used
    // clusters form one unbroken run.
    uint32_t bitmap_c = 2, upcase_c = bitmap_c + bitmap_clusters, root_c = upcase_c + upcase_clusters;
    uint32_t used = bitmap_clusters + upcase_clusters + 1;
    trace("CreateFormatInfo \n");
    if (st->flags & FSYS_DEV_PART_MBR) {
        uint8_t mbr[512] = {};
        mbr_entry(st, p, p->pbr_offset, p->total, mbr + 446);
        mbr[510] = 0x55;
        mbr[511] = 0xAA;
        int32_t r = write(d, mbr, p->start - p->pbr_offset, 1);
        if (r < 0) {
            std::printf("%d: WritePartitionMBR error. ret = %ld\n", __LINE__, static_cast<long>(r));
            return r;
        }
    }
    int32_t r = write_zeros(d, p->start + fat_offset, fat_length, pr);
    // Zeroing whole clusters lets the later steps write just the sectors that hold data. The rest
    // of the root cluster must read as zero, since that marks the end of the directory.
    if (r == 0) r = write_zeros(d, p->start + heap, used * p->spc, pr);
    if (r < 0) {
        std::printf("%d: WriteZeroData error. ret = %ld\n", __LINE__, static_cast<long>(r));
        return r;
    }
    // FAT: entries 0 and 1, then the chains of bitmap, up-case table and root directory.
    uint32_t entries = used + 2;
    uint32_t per_buffer = d->work_len / 4;
    trace("%d: WriteFatTable. NumOfFats = %d\n", __LINE__, 1);
    for (uint32_t base = 0; base < entries; base += per_buffer) {
        uint32_t n = std::min(per_buffer, entries - base);
        uint32_t bytes = (n * 4 + 511) / 512 * 512;
        std::memset(d->work, 0, bytes);
        // Each entry points to the next cluster unless it closes a chain. If the bitmap has
        // clusters 2 and 3, the up-case table 4 and the root 5, entry 2 holds 3, and entries 3, 4
        // and 5 hold the end mark.
        for (uint32_t j = base; j < base + n; ++j) {
            uint32_t v;
            if (j == 0) v = 0xFFFFFFF8;
            else if (j == 1) v = 0xFFFFFFFF;
            else if (j == upcase_c - 1 || j == root_c - 1 || j == root_c) v = 0xFFFFFFFF;
            else v = j + 1;
            ByteOrder_WriteLE32(d->work + (j % per_buffer) * 4, v);
        }
        r = write(d, d->work, p->start + fat_offset + base * 4 / 512, bytes / 512);
        if (r < 0) return r;
        pr->add(bytes / 512);
    }
    // Allocation bitmap.
    trace("%d: WriteAllocationBitmap. bitCount = %d\n", __LINE__, int(used));
    // One bit per used cluster from bit 0, over as many sectors as the bits need (a large
    // bitmap is itself longer than one sector's 4,096 bits), a work buffer at a time.
    uint32_t bitmap_sectors = (used + 4095) / 4096;
    uint32_t buffer_sectors = d->work_len / 512;
    for (uint32_t s = 0; s < bitmap_sectors; s += buffer_sectors) {
        uint32_t n = std::min(buffer_sectors, bitmap_sectors - s);
        std::memset(d->work, 0, size_t(n) * 512);
        uint32_t first_bit = s * 4096;
        // The first bit of a piece is a multiple of 4096, so i % 8 is the right bit within the
        // byte in later pieces too. Three used clusters give a first byte of 0x07.
        for (uint32_t i = first_bit; i < used && i < first_bit + n * 4096; ++i)
            d->work[(i - first_bit) / 8] |= uint8_t(1u << (i % 8));
        r = write(d, d->work, p->start + heap + (bitmap_c - 2) * p->spc + s, n);
        if (r < 0) return r;
        pr->add(n);
    }
    // Up-case table, zero-padded to whole sectors.
    uint32_t up_sectors = (FSYS_EXFAT_UPCASE_BYTES + 511) / 512;
    std::memset(d->work, 0, up_sectors * 512);
    std::memcpy(d->work, g_fsysExfatUpcase, FSYS_EXFAT_UPCASE_BYTES);
    r = write(d, d->work, p->start + heap + (upcase_c - 2) * p->spc, up_sectors);
    if (r < 0) return r;
    pr->add(up_sectors);
    // Root directory: an unused label entry first (a label set later takes its place, the
    // slot where every reader looks for it), then the bitmap and up-case entries.
    uint8_t root[512] = {};
    root[0] = 0x03;
    uint8_t* bitmap_entry = root + 32;
    bitmap_entry[0] = 0x81;
    ByteOrder_WriteLE32(bitmap_entry + 20, bitmap_c);
    ByteOrder_WriteLE64(bitmap_entry + 24, bitmap_bytes);
    uint8_t* upcase_entry = root + 64;
    upcase_entry[0] = 0x82;
    ByteOrder_WriteLE32(upcase_entry + 4, FSYS_EXFAT_UPCASE_CHECKSUM);
    ByteOrder_WriteLE32(upcase_entry + 20, upcase_c);
    ByteOrder_WriteLE64(upcase_entry + 24, FSYS_EXFAT_UPCASE_BYTES);
    r = write(d, root, p->start + heap + (root_c - 2) * p->spc, 1);
    if (r < 0) return r;
    pr->add(1);
    // Boot regions: the backup first, the main one last.
    uint8_t* region = d->work;
    // Twelve sectors: the boot sector, eight extended boot sectors, the flash parameters, an empty
    // one, and the checksum sector.
    std::memset(region, 0, 12 * 512);
    uint8_t* b = region;
    b[0] = 0xEB;
    b[1] = 0x76;
    b[2] = 0x90;
    std::memcpy(b + 3, "EXFAT   ", 8);
    ByteOrder_WriteLE64(b + 64, p->start);
    ByteOrder_WriteLE64(b + 72, p->total);
    ByteOrder_WriteLE32(b + 80, fat_offset);
    ByteOrder_WriteLE32(b + 84, fat_length);
    ByteOrder_WriteLE32(b + 88, heap);
    ByteOrder_WriteLE32(b + 92, clusters);
    ByteOrder_WriteLE32(b + 96, root_c);
    ByteOrder_WriteLE32(b + 100, 0);
    ByteOrder_WriteLE16(b + 104, 0x0100);
    ByteOrder_WriteLE16(b + 106, 0);
    // Sizes are stored as powers of two: 9 stands for 512 bytes per sector, and the shift for the
    // sectors per cluster. Further down, 0xFF says that the percentage in use is not known.
    b[108] = 9;
    b[109] = uint8_t(shift);
    b[110] = 1;
    b[111] = 0x80;
    b[112] = 0xFF;
    b[510] = 0x55;
    b[511] = 0xAA;
    for (int s = 1; s <= 8; ++s) {
        region[s * 512 + 510] = 0x55;
        region[s * 512 + 511] = 0xAA;
    }
    // Sector 9: the flash-parameters record, its GUID first, then the erase-block size.
    // {0A0C7E46-3399-4021-90C8-FA6D389C4BA2} as the record stores it.
    static const uint8_t kFlashGuid[16] = {0x46, 0x7E, 0x0C, 0x0A, 0x99, 0x33, 0x21, 0x40,
                                           0x90, 0xC8, 0xFA, 0x6D, 0x38, 0x9C, 0x4B, 0xA2};
    std::memcpy(region + 9 * 512, kFlashGuid, 16);
    ByteOrder_WriteLE32(region + 9 * 512 + 16, erase_bytes);
    // Must come after the first 11 sectors are complete, the flash parameters included, because it
    // covers them all. The last sector is then filled with 128 copies of the sum.
    uint32_t sum = boot_checksum(region, 11 * 512);
    for (int i = 0; i < 128; ++i) ByteOrder_WriteLE32(region + 11 * 512 + 4 * i, sum);
    r = write(d, region, p->start + 12, 12);
    if (r == 0) r = write(d, region, p->start, 12);
    if (r < 0) {
        std::printf("%d: WriteBootRegion error. ret = %ld\n", __LINE__, static_cast<long>(r));
        return r;
    }
    pr->add(24);
    return 0;
}

}  // namespace

uint32_t fsysNand_BoundaryUnit(uint32_t total) {
    uint32_t unit = kBoundaryAbove;
    for (const BoundaryRow& r : kBoundary)
        if (total <= r.up_to) {
            unit = r.unit;
            break;
        }
    trace("%d: getBoundaryUnit. total = %08X, block = %08X, ret = %08X\n", __LINE__, total, 0u, unit);
    return unit;
}

// Divides the medium into regions and returns them as pairs of start and size, entry i at bounds[2
// * i]. Entries 1 to 3 have requested sizes and are laid from the end backwards; entry 0 takes
// what is left in front. A region request yields a single range from sector 0 instead.
int32_t fsysNand_PartitionParameter(const FsysMediaInfo* m, FsysPartRequest* req, uint32_t* bounds) {
    uint32_t U = m->block_unit ? m->block_unit : 1;
    uint32_t P = m->block_start % U;
    uint32_t flags = req->entry[0].flags;
    // A region to the medium's end needs no whole unit; every other layout ends units
    // before the last whole-unit boundary.
    bool to_end = (flags & kFlagRegion) && (flags & kFlagToEnd);
    if (m->total_sectors == 0 || (!to_end && m->total_sectors <= P + U)) return FSYS_ERR_DEVICE;
    // The last block boundary on the medium. With U = 8192, P = 0 and 1,000,000 sectors it is 122
    // * 8192 = 999,424. The layouts that stop one unit earlier end at 991,232.
    uint32_t E = m->total_sectors > P ? P + U * ((m->total_sectors - P) / U) : 0;
    uint32_t count = 1;
    if (flags & kFlagRegion) {
        bounds[0] = 0;
        bounds[1] = to_end ? m->total_sectors : E - U;
    } else {
        uint32_t end = E;
        int highest = 0;
        for (int i = 3; i >= 1; --i) {
            if (req->entry[i].size == 0) continue;
            // Rounded up to whole units, so 10,000 sectors become 16,384 with U = 8192 and the
            // region's start stays on the block grid.
            uint32_t size = (req->entry[i].size + U - 1) / U * U;
            // Keeps the unsigned subtraction from wrapping and leaves sectors in front of the
            // region for entry 0 and the master boot record.
            if (end <= size + 1) return FSYS_ERR_DEVICE;
            uint32_t start = end - size;
            bounds[2 * i] = start;
            bounds[2 * i + 1] = size;
            end = start;
            if (i > highest) highest = i;
        }
        if (end < U + 2) return FSYS_ERR_DEVICE;
        // Sector 0 is left to the master boot record. If no other entry is used, an end of 999,424
        // gives a size of 991,231, so the region stops exactly at 991,232. The test above
        // guarantees at least one sector.
        bounds[0] = 1;
        bounds[1] = (end - U) - 1;
        count = uint32_t(highest + 1);
    }
    req->computed = count;
    if (count < req->required) return FSYS_ERR_DEVICE;
    trace("MediaInfo total %lu(0x%lx), block_start %lu(0x%lx), end %lu(0x%lx)\n", static_cast<unsigned long>(m->total_sectors),
          static_cast<unsigned long>(m->total_sectors), static_cast<unsigned long>(m->block_start),
          static_cast<unsigned long>(m->block_start), static_cast<unsigned long>(E), static_cast<unsigned long>(E));
    return 0;
}

// Places one volume in its region so that its data area meets the alignment grid, and settles type
// and cluster size on the way. Both affect the size of the FAT and so the layout, so a change to
// either starts the placement again. A layout that has not settled after twelve attempts is
// refused.
int32_t fsysNand_Placement(const FsysMediaInfo* m, const FsysPartRequest* req, int index, uint32_t part_start,
                           uint32_t part_size, FsysNandPartInfo* out) {
    uint32_t flags = req->entry[index].flags;
    uint32_t first_flags = req->entry[0].flags;
    uint8_t type = 0;
    uint32_t spc = 0;
    choose(flags, part_size, &type, &spc);
    // Taken from the first entry's flags and the size of the whole medium, so all volumes on it
    // share one unit.
    uint32_t boundary = (first_flags & kFlagBoundary) ? fsysNand_BoundaryUnit(m->total_sectors) : 0;
    // The type follows the cluster count it yields; the cluster size changes only where no
    // type fits (a FAT32 below 65,525 clusters).
    bool retyped = false;
    for (int attempt = 0; attempt < 12; ++attempt) {
        // The grid for the data area: the cluster size if that alignment is asked for, else the
        // boundary unit, else the erase block. A medium with no block size has a grid of 1, which
        // aligns nothing.
        uint32_t H = (flags & kFlagClusterAlign) ? spc : boundary ? boundary : (m->block_unit ? m->block_unit : 1);
        // Chooses what lies on the grid. For FAT it is by default the place cluster 0 would have,
        // so the data begins two clusters past a boundary. exFAT, the cluster-2 flag and cluster
        // alignment put cluster 2 itself there.
        bool cluster0 = !(flags & kFlagClusterAlign) && type != kExfat && !(flags & kFlagCluster2);
        uint32_t two = cluster0 ? 2 * spc : 0;
        // The region's position within a grid unit, measured from the block start. For a region at
        // 1, H = 8192, block start 0 and 64 sectors per cluster it is 1, so L = 8191 + 128 = 8319.
        // The data then begins at sector 8320, two clusters past 8192.
        uint32_t rel = (part_start + H - (m->block_start % H)) % H;
        uint32_t L = (H - rel) % H + two + (index == 0 ? req->extra_offset : 0);
        uint32_t reserved_base = type == 32 ? 32 : type == kExfat ? 24 : 1;
        uint32_t nfats = type == kExfat ? 1 : 2;
        uint32_t root = (type == 12 || type == 16) ? 32 : 0;
        uint32_t pbr = 0, reserved = reserved_base, fat = 0;
        bool placed = false;
        // L is the distance from the region's start to the data area. It grows by whole grid
        // units, which keeps the alignment, until the system area fits in front. The FAT is sized
        // anew each time, since a later start leaves fewer clusters.
        for (; L < part_size; L += H) {
            fat = fat_sectors_for(type, part_size, L, spc);
            uint32_t system = reserved_base + nfats * fat + root;
            if (L < system) continue;
            // FAT32 and exFAT put the boot sector exactly one boundary unit into the region and
            // take up the slack as reserved sectors. The other branch keeps the reserved area
            // minimal and moves the boot sector up to the system area instead. With L = 8319 and a
            // system area of 277 sectors, the offset is 8042.
            if ((type == 32 || type == kExfat) && boundary && !(flags & kFlagClusterAlign)) {
                if (L < boundary + reserved_base + nfats * fat) continue;
                pbr = boundary;
                reserved = L - boundary - nfats * fat;
            } else {
                pbr = L - system;
                reserved = reserved_base;
                // The boot sector must not lie within the first unit of the region, so the data
                // area moves on by another unit.
                if (boundary && pbr < boundary) continue;
            }
            placed = true;
            break;
        }
        if (!placed) return FSYS_ERR_DEVICE;
        uint32_t total = part_size - pbr;
        uint32_t data = reserved + nfats * fat + root;
        uint32_t clusters = (total - data) / spc;
        // Readers tell the FAT types apart by cluster count alone, so this is the type the volume
        // would be taken for, whatever was asked for.
        uint8_t fitting = type;
        if (type != kExfat) fitting = clusters < 4085 ? 12 : clusters < 65525 ? 16 : 32;
        if (type == 32 && fitting != 32 && spc > 1) {
            spc /= 2;
            continue;
        }
        if (type != kExfat && type != 32 && fitting != type) {
            // Too many clusters for FAT12 or FAT16: larger clusters reduce the count and keep the
            // type. Doubling stops at 128, the largest the boot sector can hold.
            if (fitting == 32 && spc < 128) {
                spc *= 2;
                continue;
            }
            if (fitting != 32) {
                // At a band edge the new type's own system area can push the count back
                // across it; then the smaller cluster keeps FAT16 clear of the edge.
                if (retyped && spc > 1) {
                    spc /= 2;
                    type = 16;
                } else {
                    type = fitting;
                }
                retyped = true;
                continue;
            }
        }
        // A FAT boot sector holds at most 128 sectors per cluster in its byte, a FAT16 of
        // 65,525 clusters or more reads as FAT32 to every other reader (a FAT16 asked for on
        // a card too large for it), and a FAT32 entry numbers at most 0x0FFFFFF5 clusters:
        // such a volume is not written at all.
        if (type != kExfat && (spc > 128 || (type == 16 && clusters >= 65525) || (type == 12 && clusters >= 4085) ||
                               (type == 32 && clusters > 0x0FFFFFF5u)))
            return FSYS_ERR_DEVICE;
        *out = FsysNandPartInfo{type, spc, fat, part_start + pbr, total, part_start, part_size, pbr, reserved, boundary};
        trace("Fsys:NandCore:createPartitionInfo[%d]\nfatType: %d, SectorPerCluster: %d, SectorPerFAT: %lu\nStartSector: %lu, "
              "TotalSector:%lu, pbrOffset: %lu rsvdSecCnt: %lu \n",
              index, int(type), int(spc), static_cast<unsigned long>(fat), static_cast<unsigned long>(out->start),
              static_cast<unsigned long>(total), static_cast<unsigned long>(pbr), static_cast<unsigned long>(reserved));
        return 0;
    }
    return FSYS_ERR_DEVICE;
}

// Overwrites the volumes with 0xFF. Without a fill operation everything goes through the write
// hook. With one, whole erase blocks are left to it, and the hook writes just the parts before and
// after them. The work buffer holds the pattern throughout, so the fill must not leave other data
// in it before the tail is written.
int32_t fsysNand_FullFormat(FsysDrive* d, const FsysNandPartInfo* parts, int n, const FsysMediaInfo* m,
                            FsysNandBlockFill fill) {
    uint32_t chunk = d->work_len / 512;
    uint32_t unit = m->block_unit ? m->block_unit : 1;
    if (chunk == 0) {
        std::printf("Fsys:NandCore:%d: FullFormat parameter Error.\n", __LINE__);
        return FSYS_ERR_PARAM;
    }
    // Fits the piece size to the erase block, so that writes starting on a block boundary also
    // meet the later ones. With a unit of 8192, a buffer of 20,000 sectors is used as 16,384, and
    // one of 100 as 64, the largest size that divides the unit.
    if (chunk > unit) chunk = chunk / unit * unit;
    else
        while (chunk > 1 && unit % chunk != 0) --chunk;
    std::memset(d->work, 0xFF, size_t(chunk) * 512);
    uint64_t total = 0, done = 0;
    // The volumes are filled, not their regions: a region that begins at sector 0 holds
    // the master boot record just written.
    for (int i = 0; i < n; ++i) total += parts[i].total;
    int32_t last = -1;
    // One piece through the write hook, buffer by buffer.
    auto buffered = [&](uint32_t sector, uint32_t left) -> int32_t {
        while (left > 0) {
            uint32_t c = std::min(chunk, left);
            int32_t r = write(d, d->work, sector, c);
            if (r < 0) {
                std::printf("%d: WriteFormatData. result = %d\n", __LINE__, int(r));
                return r;
            }
            if (d->cancel && *d->cancel) return FSYS_ERR_CANCELLED;
            sector += c;
            left -= c;
            done += c;
            // Held at 99, because the file-system structures are still to be written after the
            // filling. A total of 0 gives 99 as well and is never divided by.
            int32_t percent = total ? int32_t(std::min<uint64_t>(done * 100 / total, 99)) : 99;
            if (percent != last && d->progress) {
                d->progress(1, percent, d->progress_user);
                last = percent;
            }
        }
        return 0;
    };
    for (int i = 0; i < n; ++i) {
        uint32_t sector = parts[i].start, left = parts[i].total;
        if (fill == nullptr) {
            trace("NandCore FullFormat 1: Write from %ld, length %ld(blockstart %ld, blocksize %ld, partition %ld, %ld)\n",
                  static_cast<long>(sector), static_cast<long>(left), static_cast<long>(m->block_start),
                  static_cast<long>(unit), static_cast<long>(parts[i].part_start), static_cast<long>(parts[i].part_size));
            int32_t r = buffered(sector, left);
            if (r < 0) return r;
            continue;
        }
        // Head up to the first block boundary, the whole blocks through the fill operation,
        // then the tail. The phase of the blocks is the media's block start.
        uint32_t phase = m->block_start % unit;
        if (d->row && d->row->partitions >= 1 && d->partition >= 1) phase = (phase + unit - parts[i].part_start % unit) % unit;
        // With a unit of 8192, phase 0, a volume at 8043 and 20,000 sectors, the volume starts
        // 8043 into its block. The head is 149 sectors, then two blocks make 16,384, and the tail
        // is 3467. A volume that ends before the next boundary is all head.
        uint32_t into = (sector + unit - phase) % unit;
        uint32_t head = into == 0 ? 0 : std::min(left, unit - into);
        uint32_t blocks = (left - head) / unit * unit;
        uint32_t tail = left - head - blocks;
        trace("NandCore FullFormat 1: Write from %ld, length %ld(blockstart %ld, blocksize %ld, partition %ld, %ld)\n",
              static_cast<long>(sector), static_cast<long>(head), static_cast<long>(m->block_start), static_cast<long>(unit),
              static_cast<long>(parts[i].part_start), static_cast<long>(parts[i].part_size));
        int32_t r = buffered(sector, head);
        if (r < 0) return r;
        trace("NandCore FullFormat 2: Write from %ld, length %ld(blockstart %ld, blocksize %ld, partition %ld, %ld)\n",
              static_cast<long>(sector + head), static_cast<long>(blocks), static_cast<long>(m->block_start),
              static_cast<long>(unit), static_cast<long>(parts[i].part_start), static_cast<long>(parts[i].part_size));
        if (blocks > 0) {
            uint32_t saved = d->part_offset;
            d->part_offset = 0;
            // The running count goes in by address so that the fill can add to it, and the tail's
            // percentage continues from there.
            r = fill(d, sector + head, blocks, unit, &done, total);
            d->part_offset = saved;
            if (r < 0) {
                std::printf("%d: WriteFormatData. result = %d\n", __LINE__, int(r));
                return r;
            }
            if (d->cancel && *d->cancel) return FSYS_ERR_CANCELLED;
        }
        trace("NandCore FullFormat 3: Write from %ld, length %ld(blockstart %ld, blocksize %ld, partition %ld, %ld)\n",
              static_cast<long>(sector + head + blocks), static_cast<long>(tail), static_cast<long>(m->block_start),
              static_cast<long>(unit), static_cast<long>(parts[i].part_start), static_cast<long>(parts[i].part_size));
        r = buffered(sector + head + blocks, tail);
        if (r < 0) return r;
    }
    return 0;
}

// Works out the whole layout before the first write, so a request that cannot be met leaves the
// medium as it was. Then come the master boot record, the invalidated boot sectors, the optional
// full overwrite and the volumes. A failure after that point ends the format without restoring
// anything.
int32_t fsysNand_Format(FsysDrive* d, FsysDeviceStatus* st, int32_t full) {
    trace("Fsys:NandCore:createPartitionParameter\n");
    const char* name = d->row ? d->row->name : "";
    if (d->row == nullptr || std::strcmp(name, "/dev/mmca") != 0) {
        std::printf("Fsys:NandCore:%d: Not found target device info(%s).\n", __LINE__, name);
        return FSYS_ERR_PATH;
    }
    FsysMediaInfo m{};
    FsysPartRequest req{};
    if (int32_t r = fsysDepMmcp_GetMediaInfo(name, &m); r != 0) {
        std::printf("Fsys:NandCore:%d: Can not get MediaInfo(ret = %d).\n", __LINE__, int(r));
        return FSYS_ERR_DEVICE;
    }
    if (int32_t r = fsysDepMmcp_GetPartitionRequest(name, &req); r != 0) {
        std::printf("Fsys:NandCore:%d: Can not get PartitionInfo(ret = %d).\n", __LINE__, int(r));
        return FSYS_ERR_DEVICE;
    }
    if (g_fsysNandFormatOverride != 0)
        req.entry[0].flags = (req.entry[0].flags & ~0xFF0u) | (g_fsysNandFormatOverride & 0xFF0u);
    uint32_t bounds[8] = {};
    int32_t r = fsysNand_PartitionParameter(&m, &req, bounds);
    if (r != 0) {
        std::printf("Fsys:NandCore:%d: Can not get PartitionParameter(ret = %d).\n", __LINE__, int(r));
        return FSYS_ERR_DEVICE;
    }
    FsysNandPartInfo parts[4] = {};
    int n = int(req.computed);
    for (int i = 0; i < n; ++i) {
        r = fsysNand_Placement(&m, &req, i, bounds[2 * i], bounds[2 * i + 1], &parts[i]);
        if (r != 0) {
            std::printf("Fsys:NandCore:%d: Can not createPartitionInfo(ret = %d).\n", __LINE__, int(r));
            return FSYS_ERR_DEVICE;
        }
    }
    // All partitions are formatted when the drive stands for the whole medium and no region is
    // requested. Otherwise one is, picked by the drive's partition number, with numbers below 1
    // taken as 1. The layout is still computed for all of them, because the place of one depends
    // on the others.
    bool all = d->row->partitions == 0 && !(req.entry[0].flags & kFlagRegion);
    int first = 0, count = n;
    if (all) {
        // These flags steer the later steps: each volume gets a partition table in its region's
        // first sector, and sector 0 goes out without the signature. The other branch clears them,
        // since the status may still hold them from an earlier format.
        st->flags |= FSYS_DEV_PART_MBR | FSYS_DEV_MBR_NOSIG;
    } else {
        int pn = (req.entry[0].flags & kFlagRegion) ? 1 : std::max<int>(1, d->partition);
        first = pn - 1;
        count = 1;
        st->flags &= ~(FSYS_DEV_PART_MBR | FSYS_DEV_MBR_NOSIG);
    }
    // A work buffer too small for the exFAT writer fails the format before the old boot
    // sectors are invalidated.
    for (int i = 0; i < count; ++i)
        if (parts[first + i].type == kExfat && exfat_work_too_small(d, __LINE__)) return FSYS_ERR_DEVICE;
    uint8_t mbr[512] = {};
    // Table slots are filled from the first one, so a single formatted partition is described in
    // slot 0 whatever its number.
    for (int i = 0; i < count; ++i) mbr_entry(st, &parts[first + i], parts[first + i].start, parts[first + i].total, mbr + 446 + 16 * i);
    if (!(st->flags & FSYS_DEV_MBR_NOSIG)) {
        mbr[510] = 0x55;
        mbr[511] = 0xAA;
    }
    r = write(d, mbr, 0, 1);
    if (r < 0) return r;
    uint8_t ff[512];
    // With the first sector of each volume overwritten, an old file system is no longer recognised
    // there if the format is cancelled or fails before the new boot sector is written.
    std::memset(ff, 0xFF, sizeof ff);
    for (int i = 0; i < count; ++i) {
        r = write(d, ff, parts[first + i].start, 1);
        if (r < 0) return r;
    }
    if (full) {
        r = fsysDepMmcp_FullFormat(d, parts + first, count, &m);
        if (r < 0) return r;
    }
    Progress pr{d, 0, 0, -1, full != 0};
    for (int i = 0; i < count; ++i) {
        const FsysNandPartInfo& p = parts[first + i];
        if (p.type == kExfat) {
            // Repeats the cluster arithmetic of write_exfat to predict its writes, so a change
            // there needs one here. The closing 25 stands for the root sector and the two boot
            // regions of 12. The FAT may turn out longer when it is moved within a boundary unit,
            // and the limit in Progress::add absorbs that.
            uint32_t clusters = (p.total - p.reserved - p.fat_sectors) / p.spc;
            uint32_t cb = p.spc * 512;
            uint32_t used = ((clusters + 7) / 8 + cb - 1) / cb + (FSYS_EXFAT_UPCASE_BYTES + cb - 1) / cb + 1;
            pr.total += uint64_t(p.fat_sectors) + uint64_t(p.spc) * used + (used + 2 + 127) / 128 + (used + 4095) / 4096 + 12 + 25;
        } else {
            pr.total += 2ull * p.fat_sectors + (p.type == 32 ? p.spc : 32);
        }
        if (st->flags & FSYS_DEV_PART_MBR) pr.total += 1;
    }
    for (int i = 0; i < count; ++i) {
        const FsysNandPartInfo& p = parts[first + i];
        r = p.type == kExfat ? write_exfat(d, st, &p, &pr) : write_fat(d, st, &p, &pr);
        if (r < 0) {
            std::printf("Fsys:NandCore:%d: Format Error(ret = %d).\n", __LINE__, int(r));
            return r;
        }
        // Called once a volume is complete, its boot sector included. An error from the hook ends
        // the format, and the volumes after it stay without a boot sector.
        if (d->h_format_done) {
            FsysPartition done{p.type, p.spc, p.fat_sectors, p.start, p.total};
            r = d->h_format_done(d, &done);
            if (r < 0) return r;
        }
    }
    return 0;
}
