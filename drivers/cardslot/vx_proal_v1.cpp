// The older generation of the Vexa Card: raw flash whose blocks the host addresses
// physically. The boot block gives the geometry and the factory-disabled blocks; at mount
// the extra data of every block builds the logical/physical table (with the tie-breaks of
// an interrupted update), and every sector write is a copy-on-write of the whole block into
// a free one. The format lays down the FAT volume of the card's geometry.
#include "drivers/cardslot/vx_local.h"
#include "platform/bytes/byte_order.h"
#include "platform/klib/dma.h"
#include "platform/klib/io.h"

#include <stdio.h>
#include <string.h>

#define V1_WR16(h, off, v) writew((u16)(v), (volatile u8*)(h)->regs + (off))
#define V1_RD16(h, off) readw((const volatile u8*)(h)->regs + (off))
#define V1_WR32(h, off, v) writel((u32)(v), (volatile u8*)(h)->regs + (off))

// Internal codes of this generation.
#define V1_IERR_DISABLED (-101)
#define V1_IERR_UNCORRECTABLE (-107)
#define V1_IERR_WRITE (-110)
#define V1_IERR_ERASE (-111)

// The work buffer while a card of this generation is mounted: the extra data of one segment
// (mount and full format only), or two halves of per-block descriptor lists (transfers);
// then a sector buffer, the extra data of a block's pages and two single descriptors.
#define V1_SEGMENT_IMAGE 0
// Each half takes V1_LIST_MAX descriptors of three 32-bit words, 64 * 12 = 768 bytes, so half B
// ends at 1536, exactly where the run list begins.
#define V1_LIST_A 0
#define V1_LIST_B 768
#define V1_LIST_MAX 64
#define V1_RUN_LIST 1536
// 42 descriptors of 12 bytes take 504 bytes and end at 2040, just short of the sector buffer at
// 2048; a 43rd would run into it.
#define V1_RUN_MAX 42
#define V1_SECTOR 2048
// Four bytes for each page of the largest block: 32 pages give 128 bytes, which ends at V1_DESC.
#define V1_EXTRA 2560
#define V1_DESC 2688
static_assert(V1_DESC + 24 <= VX_WORK_SIZE, "the work layout fits");
static_assert(V1_SEGMENT_IMAGE + 512 * 4 <= V1_SECTOR, "a segment's extra data fits before the sector buffer");

// Marks an unassigned table entry and an unused list slot. It cannot collide with a real block,
// since the largest geometry ends at block 8191.
#define V1_EMPTY 0xFFFFu

// Stands in for the extra data of a block that must not be used, so that building the table passes
// over it without touching the card.
static const u8 v1_marker[4] = {0xFF, 0xFE, 0xFF, 0xFE};

// The valid geometries: block size, blocks; and what the format lays down on each.
static const struct {
    u16 kib;
    u16 blocks;
    u8 entry[16];
    // The start inside the entry must agree with this one, because the mount finds the boot sector
    // through the entry. The start also aligns the data area to a block: in the first row 27 + 1
    // boot sector + 2 * 2 FAT sectors + 32 root sectors = 64, four blocks of 16 pages.
    u32 start, sectors, fat_sectors, heads;
} v1_rows[6] = {
    {8, 512, {0x80, 0x01, 0x0C, 0x00, 0x01, 0x01, 0x10, 0xF5, 0x1B, 0, 0, 0, 0xA5, 0x1E, 0, 0}, 27, 7845, 2, 2},
    {8, 1024, {0x80, 0x01, 0x0A, 0x00, 0x01, 0x01, 0x50, 0xED, 0x19, 0, 0, 0, 0xA7, 0x3D, 0, 0}, 25, 15783, 3, 2},
    {16, 1024, {0x80, 0x01, 0x0A, 0x00, 0x01, 0x03, 0x50, 0xED, 0x19, 0, 0, 0, 0x67, 0x7B, 0, 0}, 25, 31591, 3, 4},
    {16, 2048, {0x80, 0x01, 0x04, 0x00, 0x01, 0x03, 0xD0, 0xDD, 0x13, 0, 0, 0, 0x6D, 0xF7, 0, 0}, 19, 63341, 6, 4},
    {16, 4096, {0x80, 0x02, 0x08, 0x00, 0x01, 0x07, 0xD0, 0xDD, 0x27, 0, 0, 0, 0xD9, 0xEE, 0x01, 0}, 39, 126681, 12, 8},
    {16, 8192, {0x80, 0x02, 0x02, 0x00, 0x06, 0x0F, 0xD0, 0xDD, 0x21, 0, 0, 0, 0xDF, 0xDD, 0x03, 0}, 33, 253407, 31, 16},
};
// Sectors reported for the card, in the order of v1_rows. For the first row this is 494 logical
// blocks * 16 pages = 7904.
static const u32 v1_capacity[6] = {7904, 15840, 31680, 63424, 126848, 253696};

// The free blocks of one segment while its table is built (more than a list holds).
static u16 v1_free_work[512];

// The block size is kept in KiB and a page is 512 bytes, so 16 KiB gives 32 pages.
static u32 v1_pages(const struct vx_handle* h) { return ByteOrder_ReadBE16(h->card_info + 418) * 2; }
static u32 v1_blocks(const struct vx_handle* h) { return ByteOrder_ReadBE16(h->card_info + 420); }
static u32 v1_segments(const struct vx_handle* h) { return v1_blocks(h) / 512; }

// The geometry's row, or -1 when the boot block names none.
static int v1_row(const struct vx_handle* h) {
    u32 kib = ByteOrder_ReadBE16(h->card_info + 418), blocks = v1_blocks(h), index = 0;
    if (blocks < 512 || blocks % 512 != 0) return -1;
    // The index is the base-two logarithm of the segment count, plus one for 16 KiB blocks. 2048
    // blocks of 16 KiB are 4 segments: two shifts and one more give row 3. The comparison with the
    // row afterwards rejects combinations that merely land on an index, such as 1536 blocks.
    for (u32 s = blocks / 512; s > 1; s >>= 1) ++index;
    if (kib == 16) ++index;
    if (index >= ARRAY_SIZE(v1_rows) || v1_rows[index].kib != kib || v1_rows[index].blocks != blocks) return -1;
    return (int)index;
}

// Logical blocks of a segment: segment 0 holds 0 to 493, segment s 496 s - 2 to 496 s + 493.
static u32 v1_first_logical(u32 segment) { return segment == 0 ? 0 : 496 * segment - 2; }
static u32 v1_logical_count(u32 segment) { return segment == 0 ? 494 : 496; }
// The inverse of v1_first_logical: 493 is still in segment 0, 494 gives 496 / 496 = 1, and 990
// gives 992 / 496 = 2.
static u32 v1_segment_of(u32 logical) { return logical < 494 ? 0 : (logical + 2) / 496; }
static u32 v1_total_logical(const struct vx_handle* h) { return 496 * v1_segments(h) - 2; }
// Free blocks that must stay untouched: one in the card's last segment, none in the others.
static int v1_reserve(const struct vx_handle* h, u32 segment) { return segment + 1 == v1_segments(h) ? 1 : 0; }

// ---- table functions -------------------------------------------------------------------------

void vxproal_sort(u16* list, int count) {
    // Bubble sort, ascending and in place: after pass i the i + 1 largest entries are at the end.
    // A count of 0 or 1 changes nothing.
    for (int i = 0; i + 1 < count; ++i)
        for (int j = 0; j + 1 < count - i; ++j)
            if (list[j] > list[j + 1]) {
                u16 t = list[j];
                list[j] = list[j + 1];
                list[j + 1] = t;
            }
}

// Empties the segment's part of the logical table and its free list. Both must be clean before a
// scan, which takes an address that is not V1_EMPTY for one already claimed by another block.
static void vxproal_tbl_init_tbl(struct vx_handle* h, u32 segment) {
    u32 first = v1_first_logical(segment);
    for (u32 l = first; l < first + v1_logical_count(segment) && l < VX_V1_LOGICAL_MAX; ++l) h->lptbl[l] = V1_EMPTY;
    for (int i = 0; i < VX_V1_FREE_MAX; ++i) h->free_list[segment][i] = V1_EMPTY;
    h->free_count[segment] = 0;
}

// The segment has to be the one the address belongs to; a mismatch is a parameter error and not an
// empty result.
int vxproal_tbl_log_to_phy(struct vx_handle* h, u32 segment, u32 logical, u32* physical) {
    if (segment >= VX_V1_SEGMENTS || logical >= VX_V1_LOGICAL_MAX || v1_segment_of(logical) != segment)
        return VX_ERR_PARAM;
    // An address without a block is reported by its own code, which the partition check at mount
    // turns into a card without a volume.
    if (h->lptbl[logical] == V1_EMPTY) return VX_ERR_NO_PARTITION;
    *physical = h->lptbl[logical];
    return 0;
}

static void vxproal_tbl_update_lptbl(struct vx_handle* h, u32 logical, u32 physical) {
    if (logical < VX_V1_LOGICAL_MAX) h->lptbl[logical] = (u16)physical;
}

// Takes the segment's first free block; with no more than the reserve left the card turns
// read-only (-10).
static int vxproal_tbl_get_freeblock(struct vx_handle* h, u32* physical, u32 segment) {
    // The list is a queue: blocks leave at the front here and come back at the end through
    // vxproal_tbl_update_freeblock, so successive updates rotate through the segment's free
    // blocks.
    int n = h->free_count[segment];
    if (n <= v1_reserve(h, segment)) {
        h->write_enable = 0;
        return VX_ERR_WRITE;
    }
    *physical = h->free_list[segment][0];
    memmove(h->free_list[segment], h->free_list[segment] + 1, (size_t)(n - 1) * 2);
    // Slots past the count are kept at V1_EMPTY, as vxproal_tbl_init_tbl left them.
    h->free_list[segment][n - 1] = V1_EMPTY;
    h->free_count[segment] = n - 1;
    return 0;
}

// Appends blocks that are already erased. The limit is checked before the copy, so a list that
// does not fit leaves the table unchanged.
static int vxproal_tbl_update_freeblock(struct vx_handle* h, u32 segment, const u16* list, int count) {
    int n = h->free_count[segment];
    if (n + count > VX_V1_FREE_MAX) return VX_ERR_PARAM;
    // With a reserve of 0 this is reached only when the segment has no free block at all. Without
    // a free block no copy-on-write is possible, so writing is turned off for the whole card and
    // not just for this segment.
    if (n + count <= v1_reserve(h, segment)) {
        h->write_enable = 0;
        return 0;
    }
    memcpy(h->free_list[segment] + n, list, (size_t)count * 2);
    h->free_count[segment] = n + count;
    return 0;
}

// Looks the block up among those the boot block declared disabled. A block retired later is not
// found here; that state is in its extra data on the card.
int vxproal_tbl_check_useblock(struct vx_handle* h, u32 physical) {
    u32 segment = physical / 512;
    if (segment >= VX_V1_SEGMENTS) return 0;
    for (int i = 0; i < h->disabled_count[segment]; ++i)
        if (h->disabled_list[segment][i] == physical) return V1_IERR_DISABLED;
    return 0;
}

// ---- register and block sequences ------------------------------------------------------------

static int v1_cmd(struct vx_handle* h, u8 command, unsigned int ms) {
    u8 intreg = 0;
    return vxproal_msif_set_cmd(h, command, ms, &intreg);
}

// Block, access mode and page at register 0x11; with the extra data (or the overwrite flag
// alone in mode 0x80).
static int v1_set_para_extra(struct vx_handle* h, u32 block, u32 page, u8 mode, const u8* extra) {
    // The block goes out as three bytes, high byte first, then mode and page. Block 0x0203, page 5
    // is sent as 00 02 03, mode, 05. Registers are written in one run, so the order of this array
    // is the register order.
    u8 d[9] = {(u8)(block >> 16), (u8)(block >> 8), (u8)block, mode, (u8)page, 0xFF, 0xFF, 0xFF, 0xFF};
    unsigned int size = 5;
    if (extra != NULL) {
        // Without extra data 5 bytes go out, with the overwrite flag 6 and with full extra data 9.
        // The overwrite case reads a single byte from the pointer, which lets callers pass the
        // address of one flag.
        size = mode == VX_V1_MODE_OVERWRITE ? 6 : 9;
        memcpy(d + 5, extra, size - 5);
    }
    return vxproal_msif_write_reg(h, VX_V1_REG_BLOCK, size, d);
}

static int vxproal_seq_v1_clear_buffer(struct vx_handle* h) { return v1_cmd(h, VX_V1_CLEAR_BUFFER, 1000); }

// Clears the flag's zero bits in the first extra byte of a page: 0x7F retires the block, 0xBF
// takes the page status from 3 to 1, and 0xEF marks the block as being updated.
static int vxproal_seq_v1_overwrite_extradata(struct vx_handle* h, u32 block, u32 page, u8 flag) {
    int r;
    if (!h->write_enable) return VX_ERR_NOT_WRITABLE;
    r = v1_set_para_extra(h, block, page, VX_V1_MODE_OVERWRITE, &flag);
    if (r) return r;
    r = v1_cmd(h, VX_V1_BLOCK_WRITE, 1000);
    // An error reported by the card here counts as done. The marks are made on blocks that may
    // already be failing, and the caller has to go on.
    if (r == VX_IERR_ERR) return 0;
    if (r == VX_IERR_CMDNK) return VX_ERR_PARAM;
    return r;
}

// Retires a block by clearing bit 0x80 on its page 0, which later scans take as not usable. The
// result is dropped because callers already have a failure to report or are passing over the
// block.
static void v1_mark_bad(struct vx_handle* h, u32 block) { (void)vxproal_seq_v1_overwrite_extradata(h, block, 0, 0x7F); }

// A block read of one page (mode 0x40: its extra data only, 0x20: the page into the card's
// buffer too) and its extra data into `extra` when given: 0, or -107 when the card reported
// an uncorrectable error (the buffer still holds what it read). An error the status does not
// explain passes for the extra data and is a rejected command for a page.
static int v1_block_read(struct vx_handle* h, u32 block, u32 page, u8 mode, u8* extra) {
    int bad = 0, r = v1_set_para_extra(h, block, page, mode, NULL);
    if (r) return r;
    r = v1_cmd(h, VX_V1_BLOCK_READ, 1000);
    if (r == VX_IERR_ERR) {
        u8 status = 0;
        r = vxproal_msif_read_reg(h, VX_REG_STATUS1, 1, &status);
        if (r) return r;
        // Different status bits count in the two modes. When none of them is set, r is 0 from the
        // status read, so in extra-data mode the function carries on as after a clean read.
        bad = (status & (mode == VX_V1_MODE_EXTRA ? 0x05 : VX_V1_STATUS1_UNCORRECTABLE)) != 0;
        if (!bad && mode != VX_V1_MODE_EXTRA) return VX_ERR_REJECTED;
    }
    if (r == VX_IERR_CMDNK) return VX_ERR_PARAM;
    if (r) return r;
    // The extra data is fetched even after an uncorrectable error, so callers can look at the page
    // status that goes with the damaged page.
    if (extra != NULL) {
        r = vxproal_msif_read_reg(h, VX_V1_REG_EXTRA, 4, extra);
        if (r) return r;
    }
    return bad ? V1_IERR_UNCORRECTABLE : 0;
}

static int vxproal_seq_v1_read_extradata(struct vx_handle* h, u32 block, u32 page, u8* out) {
    return v1_block_read(h, block, page, VX_V1_MODE_EXTRA, out);
}

// Programs the extra data alone. On page 0 this gives an erased block its logical address without
// writing any sector.
static int vxproal_seq_v1_write_extradata(struct vx_handle* h, u32 block, u32 page, const u8* data) {
    int r;
    if (!h->write_enable) return VX_ERR_NOT_WRITABLE;
    r = v1_set_para_extra(h, block, page, VX_V1_MODE_EXTRA, data);
    if (r) return r;
    r = v1_cmd(h, VX_V1_BLOCK_WRITE, 1000);
    if (r == VX_IERR_ERR) {
        // A failed program retires the block at once. Callers rely on this: on V1_IERR_WRITE they
        // take another block and never offer this one again.
        v1_mark_bad(h, block);
        return V1_IERR_WRITE;
    }
    if (r == VX_IERR_CMDNK) return VX_ERR_PARAM;
    return r;
}

// Page 0 is sent although the whole block is erased. A block that fails to erase is retired here,
// so callers treat V1_IERR_ERASE as one block fewer and not as a failure of the card.
static int vxproal_seq_v1_erase_block(struct vx_handle* h, u32 block) {
    int r;
    if (!h->write_enable) return VX_ERR_NOT_WRITABLE;
    r = v1_set_para_extra(h, block, 0, VX_V1_MODE_PAGE, NULL);
    if (r) return r;
    r = v1_cmd(h, VX_V1_BLOCK_ERASE, 3000);
    if (r == VX_IERR_ERR) {
        v1_mark_bad(h, block);
        return V1_IERR_ERASE;
    }
    if (r == VX_IERR_CMDNK) return VX_ERR_PARAM;
    return r;
}

static int v1_load_page(struct vx_handle* h, u32 block, u32 page, u8* extra) {
    return v1_block_read(h, block, page, VX_V1_MODE_PAGE, extra);
}

// One page read out through the host (boot block, attribute pages).
static int v1_read_page(struct vx_handle* h, u32 block, u32 page, u8* out) {
    int r = v1_load_page(h, block, page, NULL);
    // After an uncorrectable error the page is still taken out of the card's buffer, so the caller
    // has the data as read along with the -107. A transfer failure takes precedence over that
    // code.
    if (r != 0 && r != V1_IERR_UNCORRECTABLE) return r;
    int s = vxproal_tpc_read(h, VX_TPC_READ_PAGE, 512, out);
    return s ? s : r;
}

// The card's buffer written to a page with its extra data.
static int v1_store_page(struct vx_handle* h, u32 block, u32 page, const u8* extra) {
    // Expects the data in the card's buffer already, put there by v1_load_page. With source and
    // target on the same card, the sector never has to pass through the host.
    int r = v1_set_para_extra(h, block, page, VX_V1_MODE_PAGE, extra);
    if (r) return r;
    r = v1_cmd(h, VX_V1_BLOCK_WRITE, 1000);
    if (r == VX_IERR_ERR) {
        v1_mark_bad(h, block);
        return V1_IERR_WRITE;
    }
    if (r == VX_IERR_CMDNK) {
        (void)vxproal_seq_v1_clear_buffer(h);
        return VX_ERR_PARAM;
    }
    return r;
}

// The page programs, padded to their lengths.
static u16 vxproal_mc_seq_v1_read_block[109];
static u16 vxproal_mc_seq_v1_write_block[97];

// The programs hold nothing that depends on a card; block, page and count are given in registers
// before each run. One build therefore serves for as long as the code is loaded.
static void v1_build_programs(void) {
    static int built;
    if (built) return;
    memset(vxproal_mc_seq_v1_read_block, 0, sizeof vxproal_mc_seq_v1_read_block);
    memset(vxproal_mc_seq_v1_write_block, 0, sizeof vxproal_mc_seq_v1_write_block);
    vxproal_mc_seq_v1_read_block[107] = VX_OP_PAGES_IN;
    vxproal_mc_seq_v1_read_block[108] = VX_OP_END | 0;
    vxproal_mc_seq_v1_write_block[95] = VX_OP_PAGES_OUT;
    vxproal_mc_seq_v1_write_block[96] = VX_OP_END | 0;
    built = 1;
}

static void v1_set_channel2(struct vx_handle* h, u32 list_bus) {
    // The first descriptor is copied into the channel's registers, and the rest of the list is
    // reached through the next address in its second word. The bus address must map to memory,
    // which the callers check before they come here.
    const u32* d = (const u32*)phys_to_virt(list_bus);
    V1_WR32(h, VX_DMA2_ADRS, d[0]);
    V1_WR32(h, VX_DMA2_NEXT, d[1]);
    V1_WR32(h, VX_DMA2_CTRL, d[2]);
}

// Pages first..last of a block into the list, their extra data into `extra` (4 bytes a page,
// from page `first`). A page with an uncorrectable error is passed over and the rest read;
// such pages, when their status said good, are marked erroneous on the card and in `extra`,
// and the result is -107.
static int vxproal_seq_v1_read_block(struct vx_handle* h, u32 block, u32 first, u32 last, u32 list_bus, u8* extra) {
    // `noted` has one bit per page number, enough for the 32 pages of the largest block; `at` is
    // the page where the next run of the program starts.
    u32 noted = 0, at = first;
    u32 list = list_bus;
    int half = 0;
    v1_build_programs();
    if (phys_to_virt(list_bus) == NULL) return VX_ERR_PARAM;
    while (at <= last) {
        int r = vxproal_icon_load(h, vxproal_mc_seq_v1_read_block, ARRAY_SIZE(vxproal_mc_seq_v1_read_block));
        if (r) return r;
        V1_WR16(h, VX_ICON_CTRL, 0x60);
        // Each run asks only for what is left, since the program stops at a page it cannot
        // correct.
        V1_WR16(h, VX_ICON_COUNT, last - at + 1);
        V1_WR16(h, VX_ICON_BLOCK, block);
        V1_WR16(h, VX_ICON_PAGE, at);
        v1_set_channel2(h, list);
        // The offset counts from `first` and not from `at`, so after a restart the extra data of
        // the remaining pages still lands in its own place.
        V1_WR32(h, VX_DMA1_ADRS, virt_to_bus(extra + 4 * (at - first)));
        V1_WR32(h, VX_DMA1_NEXT, 0);
        V1_WR32(h, VX_DMA1_CTRL, VX_LL_VALID | (last - at + 1));
        r = vxproal_icon_execute(h, 0x60);
        // Just the page error leads to a restart. A clean end leaves the loop, and other failures
        // go to the caller without marking anything.
        if (r != -VX_END_PAGE_ERROR) {
            if (r) return r;
            break;
        }
        u32 page = V1_RD16(h, VX_ICON_PARAM1);
        // The page number comes from the controller and is used below as a shift and as an index
        // into `extra`, so one outside the current run is refused.
        if (page < at || page > last) return VX_ERR_REJECTED;
        noted |= 1u << page;
        memset(extra + 4 * (page - first), 0xFF, 4);
        extra[4 * (page - first)] = 0x9F;  // not read: its status is not good
        if (vxproal_icon_reset_icon(h) != 0) return VX_ERR_TIMEOUT;
        // The list past the pages done and the failed one, cut into the other half.
        struct vx_ll_cursor c;
        // For pages 0 to 15 with a failure at page 5, skip is 6 * 512 = 3072 bytes, rest is 10 *
        // 512 = 5120, and the next run starts at page 6. The failed page's place in the target is
        // skipped too, so later pages keep their positions.
        u32 skip = (page - at + 1) * 512, rest = (last - page) * 512, scratch;
        if (vx_ll_start(&c, list) != 0) return VX_ERR_PARAM;
        at = page + 1;
        if (rest == 0) break;
        // The source list may itself lie in one half: callers in this driver cut theirs into A.
        // The first restart therefore builds in B, and later ones alternate, so a list is never
        // overwritten while it is being read.
        u32* out = (u32*)(h->work + (half ? V1_LIST_A : V1_LIST_B));
        half = !half;
        // Passing over the done bytes: cut them into the target area, then cut the rest after.
        if (vx_ll_cut(&c, skip, out, V1_LIST_MAX, &scratch) != 0) return VX_ERR_PARAM;
        if (vx_ll_cut(&c, rest, out, V1_LIST_MAX, &list) != 0) return VX_ERR_PARAM;
    }
    if (noted == 0) return 0;
    for (u32 p = first; p <= last; ++p) {
        u8 status[4];
        if (!(noted & (1u << p))) continue;
        // Marking waits until the other pages have been transferred. The extra data is read
        // afresh, and only status 3 is changed to 1; a page already marked needs no further write.
        if (vxproal_seq_v1_read_extradata(h, block, p, status) == 0 && ((status[0] >> 5) & 3) == 3)
            (void)vxproal_seq_v1_overwrite_extradata(h, block, p, 0xBF);
    }
    return V1_IERR_UNCORRECTABLE;
}

// Writes consecutive pages from the list into an erased block. Unlike the read, it does not
// resume: a page that cannot be programmed ends the run and retires the block, and the caller
// starts over with another one.
static int vxproal_seq_v1_write_block(struct vx_handle* h, u32 block, u32 first, u32 last, u32 list_bus,
                                      const u8* extra) {
    int r;
    v1_build_programs();
    if (phys_to_virt(list_bus) == NULL) return VX_ERR_PARAM;
    r = vxproal_icon_load(h, vxproal_mc_seq_v1_write_block, ARRAY_SIZE(vxproal_mc_seq_v1_write_block));
    if (r) return r;
    V1_WR16(h, VX_ICON_CTRL, 0x90);
    V1_WR16(h, VX_ICON_COUNT, last - first + 1);
    V1_WR16(h, VX_ICON_BLOCK, block);
    V1_WR16(h, VX_ICON_PAGE, first);
    // The four bytes are set once and serve for the whole run. For logical block 5 the two
    // registers get 0xF8FF and 0x0005.
    V1_WR16(h, VX_ICON_EXTRA_HI, ByteOrder_ReadBE16(extra));
    V1_WR16(h, VX_ICON_EXTRA_LO, ByteOrder_ReadBE16(extra + 2));
    v1_set_channel2(h, list_bus);
    r = vxproal_icon_execute(h, 0x90);
    if (r == -VX_END_PAGE_WRITE) {
        v1_mark_bad(h, block);
        return V1_IERR_WRITE;
    }
    return r;
}

// Pages first..last copied inside the card, each with `extra` and the page status of its
// source; -107 when a source page was damaged.
static int vxproal_trans_copy_block(struct vx_handle* h, u32 from, u32 to, u32 first, u32 last, const u8* extra) {
    int damaged = 0;
    for (u32 p = first; p <= last; ++p) {
        u8 source[4], dest[4];
        int r = v1_load_page(h, from, p, source);
        int good = r == 0;
        if (r == V1_IERR_UNCORRECTABLE) {
            u8 e[4];
            damaged = 1;
            // The source page is marked as well, so that its damage stays recorded if the update
            // is interrupted before the copy replaces it.
            if (vxproal_seq_v1_read_extradata(h, from, p, e) == 0 && ((e[0] >> 5) & 3) == 3)
                (void)vxproal_seq_v1_overwrite_extradata(h, from, p, 0xBF);
            // The page is loaded again into the card's buffer as it reads.
            r = v1_load_page(h, from, p, source);
            if (r == V1_IERR_UNCORRECTABLE) r = 0;
        }
        if (r) return r;
        u32 status = (source[0] >> 5) & 3;
        // A page that reads without error can still carry an earlier damage mark. It counts as
        // damage of the source block just like a fresh failure.
        if (status == 1 || status == 2) damaged = 1;
        memcpy(dest, extra, 4);
        // The status goes along with the data. From 0xF8 a good page keeps 0xF8, while a damaged
        // one gets 0x98, status 0, so vxproal_trans_read_lba refuses it later and does not pass
        // bad data off as good.
        dest[0] = (u8)((dest[0] & ~0x60u) | (good && status == 3 ? 0x60u : 0));
        r = v1_store_page(h, to, p, dest);
        if (r) return r;
    }
    return damaged ? V1_IERR_UNCORRECTABLE : 0;
}

// ---- boot block ------------------------------------------------------------------------------

static int vxproal_seq_v1_read_bootblock(struct vx_handle* h) {
    // Searches the first 12 blocks for up to two boot blocks, the first as primary and the second
    // as backup. A backup that is not found stays -1, which later code tests for; without a
    // primary the mount ends.
    u8* page = h->work + V1_SECTOR;
    h->boot_block[0] = h->boot_block[1] = -1;
    for (u32 b = 0; b < 12; ++b) {
        u8 e[4];
        int r = vxproal_seq_v1_read_extradata(h, b, 0, e);
        // A missing or silent card ends the search at once. Other errors concern this block alone,
        // and the next one is tried.
        if (r == VX_ERR_GONE || r == VX_ERR_TIMEOUT) return r;
        // The cheap test comes first: the page is read only when the extra data shows a usable
        // block with bit 0x04 of the second byte clear.
        if (r == 0 && (e[0] & 0x80) && !(e[1] & 0x04)) {
            r = v1_read_page(h, b, 0, page);
            if (r == VX_ERR_GONE || r == VX_ERR_TIMEOUT) return r;
            if (r == 0 && page[0] == 0x00 && page[1] == 0x01) {
                if (h->boot_block[0] < 0) {
                    h->boot_block[0] = (int)b;
                    memcpy(h->card_info, page, 512);
                    continue;
                }
                h->boot_block[1] = (int)b;
                break;
            }
        }
        (void)vxproal_seq_v1_clear_buffer(h);
    }
    return h->boot_block[0] < 0 ? VX_ERR_NO_BOOT : 0;
}

// A page of the boot block, from the backup when the first reports an uncorrectable error.
static int v1_read_boot_page(struct vx_handle* h, u32 page, u8* out) {
    int r = v1_read_page(h, (u32)h->boot_block[0], page, out);
    if (r == V1_IERR_UNCORRECTABLE && h->boot_block[1] >= 0) {
        (void)vxproal_seq_v1_clear_buffer(h);
        r = v1_read_page(h, (u32)h->boot_block[1], page, out);
    }
    return r == V1_IERR_UNCORRECTABLE ? VX_ERR_NO_BOOT : r;
}

// Reads the boot page again through the path with the backup, then settles what the card is, how
// it is connected and which blocks are disabled. The geometry has to be accepted before the
// disabled list, whose checks use the page and block counts.
static int vxproal_drv_v1_bootblock_confirmation(struct vx_handle* h) {
    u8* bp = h->work + V1_SECTOR;
    int r = v1_read_boot_page(h, 0, bp);
    if (r) return r;
    memcpy(h->card_info, bp, 512);
    // The low four bits of media_flags are the class found earlier, one bit per type. The checks
    // below compare it with the type given in the boot block, and contradictory pairs are refused.
    u32 d = bp[472], cls = h->media_flags & 0xF;
    if (bp[416] != 1 || d > 3) {
        h->media_flags = 0;
        return VX_ERR_UNSUPPORTED;
    }
    if ((cls & 1) && d == 2) return VX_ERR_UNSUPPORTED;
    if ((cls & 2) && (d == 0 || d == 2)) return VX_ERR_UNSUPPORTED;
    if ((cls & 4) && d == 0) return VX_ERR_UNSUPPORTED;
    // With none of the three lower class bits set, types 1 to 3 are all recorded as 3, while type
    // 0 is refused.
    if (!(cls & 7)) {
        if (d == 0) return VX_ERR_UNSUPPORTED;
        d = 3;
    }
    // The boot block's type replaces the class as a single bit, so type 1 leaves 2 in the low four
    // bits. Types other than 0 also lose write access, which the write and erase sequences check
    // before they send anything.
    h->media_flags = (h->media_flags & ~0xFu) | (1u << d);
    if (d != 0) h->write_enable = 0;
    if (bp[467] == 0) {
        h->media_flags &= ~VX_MT_PAR4;
    } else if (bp[467] == 1) {
        // The interface is switched only when both sides agree: the boot block announces the
        // parallel mode and the flags already allow it.
        if (!(h->media_flags & VX_MT_PAR4)) return VX_ERR_UNSUPPORTED;
        r = vxproal_msif_change_ifmode(h, 3);
        if (r) return r;
    } else {
        return VX_ERR_UNSUPPORTED;
    }
    if (bp[470] != 1 || v1_row(h) < 0) return VX_ERR_NO_BOOT;
    // Position and length in bytes of the disabled-block list, counted from the page after the
    // boot page. A start of 0 means page 1 and 1024 means page 3; a position past the block's end
    // is refused.
    u32 start = ByteOrder_ReadBE32(bp + 368), size = ByteOrder_ReadBE32(bp + 372);
    if (bp[376] != 1 || size == 0 || start % 512 != 0 || start / 512 + 1 >= v1_pages(h)) return VX_ERR_NO_BOOT;
    r = v1_read_boot_page(h, start / 512 + 1, h->disabled_page);
    if (r) return r;
    for (int s = 0; s < VX_V1_SEGMENTS; ++s) {
        for (int i = 0; i < VX_V1_DISABLED_MAX; ++i) h->disabled_list[s][i] = V1_EMPTY;
        h->disabled_count[s] = 0;
    }
    // Entries until 0xFFFF, within the page; a segment holds at most 15.
    u32 taken = 0, blocks = v1_blocks(h);
    for (u32 i = 0; i < 256; ++i) {
        u32 e = ByteOrder_ReadBE16(h->disabled_page + 2 * i);
        if (e == V1_EMPTY) break;
        ++taken;
        // A number beyond the card is not stored, but it has been counted, since the comparison
        // with the stated length below covers the list as it is written.
        if (e >= blocks) continue;
        u32 s = e / 512;
        if (h->disabled_count[s] >= VX_V1_DISABLED_MAX) return VX_ERR_NO_BOOT;
        h->disabled_list[s][h->disabled_count[s]++] = (u16)e;
    }
    // The length is in bytes and an entry takes two, so a size of 20 requires exactly 10 entries
    // before the terminator. A list that disagrees is not relied on, and the mount ends.
    if (taken != size / 2) return VX_ERR_NO_BOOT;
    for (int s = 0; s < VX_V1_SEGMENTS; ++s) vxproal_sort(h->disabled_list[s], h->disabled_count[s]);
    return 0;
}

// ---- the table of a segment ------------------------------------------------------------------

// Page 0's extra data of blocks first..last (at most 512) into `out` by one program: 0, or
// the program's failure (-13: a block could not be read).
static int vxproal_drv_v1_read_nextradata(struct vx_handle* h, u32 first, u32 last, u8* out) {
    static u16 program[24];
    // The range limit keeps the transfer within 512 * 4 = 2048 bytes, the space before the sector
    // buffer.
    if (last < first || last - first >= 512) return VX_ERR_PARAM;
    memset(program, 0, sizeof program);
    program[22] = VX_OP_EXTRA_IN;
    program[23] = VX_OP_END | 0;
    int r = vxproal_icon_load(h, program, ARRAY_SIZE(program));
    if (r) return r;
    V1_WR16(h, VX_ICON_CTRL, 0x60);
    V1_WR16(h, VX_ICON_COUNT, last - first + 1);
    V1_WR16(h, VX_ICON_BLOCK, first);
    V1_WR32(h, VX_DMA1_ADRS, virt_to_bus(out));
    V1_WR32(h, VX_DMA1_NEXT, 0);
    V1_WR32(h, VX_DMA1_CTRL, VX_LL_VALID | (last - first + 1));
    r = vxproal_icon_execute(h, 0x60);
    // The channel is disarmed whether or not the program succeeded, so it holds no valid
    // descriptor for `out` once the function returns.
    V1_WR32(h, VX_DMA1_CTRL, 0);
    return r;
}

// The extra data of a segment's blocks: by one program, or block by block when a block
// cannot be read (that block is marked bad); disabled blocks get the marker.
static int vxproal_drv_v1_read_1seg_extradata(struct vx_handle* h, u32 segment, u8* out) {
    int r = vxproal_drv_v1_read_nextradata(h, segment * 512, segment * 512 + 511, out);
    if (r == VX_ERR_GONE || r == VX_ERR_TIMEOUT) return r;
    if (r == 0) {
        for (u32 i = 0; i < 512; ++i)
            if (vxproal_tbl_check_useblock(h, segment * 512 + i) == V1_IERR_DISABLED) memcpy(out + 4 * i, v1_marker, 4);
        return 0;
    }
    // The stopped program has to be reset before the card can be addressed block by block.
    if (vxproal_icon_reset_icon(h) != 0) return VX_ERR_TIMEOUT;
    for (u32 i = 0; i < 512; ++i) {
        u32 b = segment * 512 + i;
        u8* e = out + 4 * i;
        if (vxproal_tbl_check_useblock(h, b) == V1_IERR_DISABLED) {
            memcpy(e, v1_marker, 4);
            continue;
        }
        int r = vxproal_seq_v1_read_extradata(h, b, 0, e);
        // These codes speak about one block, which is retired and replaced by the marker so the
        // scan can continue. Anything else ends the scan and goes to the caller.
        if (r == V1_IERR_UNCORRECTABLE || r == VX_ERR_PARAM || r == VX_ERR_REJECTED) {
            v1_mark_bad(h, b);
            memcpy(e, v1_marker, 4);
        } else if (r) {
            return r;
        }
    }
    return 0;
}

// The backup may lie before or after the primary, or be -1, and the larger number is right in each
// case.
static int v1_last_boot_block(const struct vx_handle* h) {
    return h->boot_block[1] > h->boot_block[0] ? h->boot_block[1] : h->boot_block[0];
}

// Erases a block and adds it to the segment's list under construction.
static int v1_erase_to_free(struct vx_handle* h, u32 b, u16* list, int* count) {
    int r = vxproal_seq_v1_erase_block(h, b);
    if (r == 0) {
        if (*count < 512) list[(*count)++] = (u16)b;
        return 0;
    }
    // A block that failed to erase, or a card that cannot be written, leaves the block out of the
    // free list but does not stop the mount. A read-only card can therefore still be mounted and
    // read.
    return r == V1_IERR_ERASE || r == VX_ERR_NOT_WRITABLE ? 0 : r;
}

// Builds the segment's table from the extra data of page 0 of each block. Blocks with a valid
// address enter the table; usable blocks without one are erased and collected in `list`. The image
// stays in the work buffer for vxproal_drv_v1_protect_bootarea.
static int vxproal_drv_v1_generate_lptbl(struct vx_handle* h, u32 segment, u16* list, int* count) {
    u8* image = h->work + V1_SEGMENT_IMAGE;
    u32 base = segment * 512, from = base, l0 = v1_first_logical(segment), ln = v1_logical_count(segment);
    int last_segment = segment + 1 == v1_segments(h);
    // In segment 0 the blocks up to the last boot block must not be erased, so the scan begins
    // after it.
    if (segment == 0) from = (u32)v1_last_boot_block(h) + 1;
    vxproal_tbl_init_tbl(h, segment);
    *count = 0;
    int r = vxproal_drv_v1_read_1seg_extradata(h, segment, image);
    if (r) return r;
    for (u32 b = from; b < base + 512; ++b) {
        const u8* e = image + 4 * (b - base);
        u32 c = e[0], m = e[1], l = ByteOrder_ReadBE16(e + 2);
        if (memcmp(e, v1_marker, 4) == 0) continue;
        // A cleared bit 0x80 means the block was retired earlier; it is neither used nor erased.
        if (c != 0xFF && !(c & 0x80)) continue;
        u32 page_status = (c >> 5) & 3;
        // A first page marked as damaged makes the block unfit to hold an address, so it is
        // retired and not returned to the free blocks.
        if (page_status == 1 || page_status == 2) {
            v1_mark_bad(h, b);
            continue;
        }
        int take = 0;
        // The address must belong to this segment: segment 1 accepts 494 to 989. An erased block
        // reads 0xFFFF here and falls through to the free list. In the last segment a clear bit
        // 0x08 also keeps a block out of the table.
        if (!(last_segment && !(m & 0x08)) && l >= l0 && l < l0 + ln) {
            // Two blocks with one address are left by an interrupted update. If the later block
            // has bit 0x10 clear, or the earlier one has it set, the later takes over and the
            // earlier is erased. With 0xF8 in block 600 and 0xE8 in 700, block 700 wins. If
            // neither is marked, the higher number wins.
            u32 p = h->lptbl[l];
            if (p == V1_EMPTY) {
                take = 1;
            } else if (!(c & 0x10) || (image[4 * (p - base)] & 0x10)) {
                // The block under update keeps the address; the unfinished copy goes.
                h->lptbl[l] = (u16)b;
                r = v1_erase_to_free(h, p, list, count);
                if (r) return r;
                continue;
            }
        }
        if (take) {
            h->lptbl[l] = (u16)b;
            continue;
        }
        r = v1_erase_to_free(h, b, list, count);
        if (r) return r;
    }
    return 0;
}

// Segment 0's blocks before the last boot block hold no data: an address found there moves
// into a free block, and the block is retired.
static int vxproal_drv_v1_protect_bootarea(struct vx_handle* h, u16* list, int* count) {
    u8* image = h->work + V1_SEGMENT_IMAGE;
    // The loop stops before the last boot block and passes over the primary, so neither boot block
    // can be retired here.
    for (int b = 0; b < v1_last_boot_block(h); ++b) {
        if (b == h->boot_block[0] || vxproal_tbl_check_useblock(h, (u32)b) == V1_IERR_DISABLED) continue;
        const u8* e = image + 4 * b;
        u32 l = ByteOrder_ReadBE16(e + 2);
        if (memcmp(e, v1_marker, 4) == 0 || !(e[0] & 0x80)) continue;
        // Data moves only when no regular block holds the address, because the table already
        // filled by the scan takes precedence.
        if (l < v1_logical_count(0) && h->lptbl[l] == V1_EMPTY) {
            u8 extra[4] = {0xF8, 0xFF, (u8)(l >> 8), (u8)l};
            // Blocks are taken from the end of the list until one accepts the copy; one that fails
            // to program has been retired by v1_store_page. A copy with damaged pages is kept,
            // since those pages carry their status with them.
            while (*count > 0) {
                u32 to = list[--*count];
                // The pages travel through the card's own buffer, so the segment image in the work
                // buffer survives and can be used for the next block.
                int r = vxproal_trans_copy_block(h, (u32)b, to, 0, v1_pages(h) - 1, extra);
                if (r == 0 || r == V1_IERR_UNCORRECTABLE) {
                    h->lptbl[l] = (u16)to;
                    break;
                }
                if (r != V1_IERR_WRITE) return r;
            }
        }
        v1_mark_bad(h, (u32)b);
    }
    return 0;
}

// Every logical address of the segment gets a block while more than the reserve is free.
static int vxproal_drv_v1_ladrs_confirmation(struct vx_handle* h, u32 segment, u16* list, int* count) {
    u32 l0 = v1_first_logical(segment), ln = v1_logical_count(segment);
    int reserve = v1_reserve(h, segment);
    // On a read-only card the missing addresses stay empty, and reading them gives
    // VX_ERR_NO_PARTITION.
    if (!h->write_enable) return 0;
    for (u32 l = l0; l < l0 + ln; ++l) {
        if (h->lptbl[l] != V1_EMPTY) continue;
        for (;;) {
            // Running out is not an error: the remaining addresses stay empty and get a block at
            // their first write, if one can be had.
            if (*count <= reserve) return 0;
            u32 b = list[--*count];
            u8 extra[4] = {0xF8, 0xFF, (u8)(l >> 8), (u8)l};
            int r = vxproal_seq_v1_write_extradata(h, b, 0, extra);
            if (r == 0) {
                h->lptbl[l] = (u16)b;
                break;
            }
            if (r != V1_IERR_WRITE) return r;
        }
    }
    return 0;
}

// ---- sectors -----------------------------------------------------------------------------------

static int vxproal_drv_v1_check_mpbr(struct vx_handle* h);

// The boot block comes first because it gives the segment count. Within a segment the boot area is
// handled before the missing addresses are filled, or an address whose data still lies there would
// get an empty block. The volume check reads through the finished table and overwrites the segment
// image, so it is last.
int vxproal_drv_v1_mount(struct vx_handle* h) {
    int r = vxproal_seq_v1_read_bootblock(h);
    if (r == 0) r = vxproal_drv_v1_bootblock_confirmation(h);
    if (r) return r;
    // Clears the table for the largest card and not just for this one, so nothing of a previously
    // mounted card remains beyond this card's segments.
    for (u32 s = 0; s < VX_V1_SEGMENTS; ++s) vxproal_tbl_init_tbl(h, s);
    for (u32 s = 0; s < v1_segments(h); ++s) {
        int count = 0;
        r = vxproal_drv_v1_generate_lptbl(h, s, v1_free_work, &count);
        if (r == 0 && s == 0) r = vxproal_drv_v1_protect_bootarea(h, v1_free_work, &count);
        if (r == 0) r = vxproal_drv_v1_ladrs_confirmation(h, s, v1_free_work, &count);
        // Publishes the free blocks after the earlier steps have taken theirs. Until then the
        // transfer functions find no free block for this segment.
        if (r == 0) r = vxproal_tbl_update_freeblock(h, s, v1_free_work, count);
        if (r) return r;
    }
    return vxproal_drv_v1_check_mpbr(h);
}

// The pieces of a transfer, one per logical block: {logical, first page, last page}.
static int v1_piece(struct vx_handle* h, u32* sector, u32* count, u32* logical, u32* first, u32* last) {
    // With 32 pages a block, sector 70 and count 100 give logical block 2, pages 6 to 31, and
    // leave sector 96 with count 74. On an address past the card's end, sector and count are not
    // advanced.
    u32 pages = v1_pages(h);
    *logical = *sector / pages;
    *first = *sector % pages;
    u32 n = pages - *first < *count ? pages - *first : *count;
    *last = *first + n - 1;
    if (*logical >= v1_total_logical(h)) return VX_ERR_PARAM;
    *sector += n;
    *count -= n;
    return 0;
}

// Reads block by block. Pieces before a failing one have already reached the caller's memory when
// the error is returned.
int vxproal_trans_read_lba(struct vx_handle* h, u32 sector, u32 count, u32 list_bus) {
    struct vx_ll_cursor c;
    if (count == 0 || vx_ll_start(&c, list_bus) != 0) return VX_ERR_PARAM;
    while (count > 0) {
        u32 logical, first, last, physical, piece;
        int r = v1_piece(h, &sector, &count, &logical, &first, &last);
        if (r == 0) r = vxproal_tbl_log_to_phy(h, v1_segment_of(logical), logical, &physical);
        if (r) return r;
        // The cursor keeps its place in the caller's list between pieces. List half A can be
        // reused each time because the previous piece has been transferred by then.
        r = vx_ll_cut(&c, (last - first + 1) * 512, (u32*)(h->work + V1_LIST_A), V1_LIST_MAX, &piece);
        if (r) return r;
        u8* extra = h->work + V1_EXTRA;
        r = vxproal_seq_v1_read_block(h, physical, first, last, piece, extra);
        if (r == V1_IERR_UNCORRECTABLE) return VX_ERR_READ;
        if (r) return r;
        // A transfer without an error is not enough: a page copied from a damaged source reads
        // cleanly but does not have status 3, and it must fail here.
        for (u32 p = 0; p <= last - first; ++p)
            if (((extra[4 * p] >> 5) & 3) != 3) return VX_ERR_READ;
    }
    return 0;
}

// Replaces a logical block: pages before and after the range come from the old block, and the
// range itself from the list. The old block is marked before anything is written and erased after
// the new one is complete, so an interruption leaves at least one full copy.
static int vxproal_trans_update_block(struct vx_handle* h, u32 logical, u32 first, u32 last, u32 list_bus) {
    u32 segment = v1_segment_of(logical), old = h->lptbl[logical], pages = v1_pages(h), fresh = 0;
    int damaged = 0, r;
    if (old != V1_EMPTY) {
        u8 e[4];
        r = vxproal_seq_v1_read_extradata(h, old, 0, e);
        if (r == V1_IERR_UNCORRECTABLE) {
            if (((e[0] >> 5) & 3) == 3) (void)vxproal_seq_v1_overwrite_extradata(h, old, 0, 0xBF);
            damaged = 1;
        } else if (r) {
            return r;
        }
        // Clearing bit 0x10, for example 0xF8 to 0xE8, tells the next mount that this block holds
        // the complete data if a second one with the same address turns up. If the mark cannot be
        // set, the update stops before a free block is taken.
        if (r == 0 && (e[0] & 0x10)) {
            r = vxproal_seq_v1_overwrite_extradata(h, old, 0, 0xEF);
            if (r) return r;
        }
    }
    for (;;) {
        // When the segment has no block to spare this ends the update with the old block still in
        // the table, so its data remains readable.
        r = vxproal_tbl_get_freeblock(h, &fresh, segment);
        if (r) return r;
        u8 extra[4] = {0xF8, 0xFF, (u8)(logical >> 8), (u8)logical};
        r = 0;
        if (old != V1_EMPTY && first > 0) r = vxproal_trans_copy_block(h, old, fresh, 0, first - 1, extra);
        // A block's address lives in its first page's extra data.
        if (old == V1_EMPTY && first > 0) r = vxproal_seq_v1_write_extradata(h, fresh, 0, extra);
        // Damage in the old block does not stop the update: the affected pages are carried over
        // with a bad status, and the code is cleared so that the write goes on.
        if (r == V1_IERR_UNCORRECTABLE) damaged = 1, r = 0;
        if (r == 0) r = vxproal_seq_v1_write_block(h, fresh, first, last, list_bus, extra);
        if (r == 0 && old != V1_EMPTY && last + 1 < pages)
            r = vxproal_trans_copy_block(h, old, fresh, last + 1, pages - 1, extra);
        if (r == V1_IERR_UNCORRECTABLE) damaged = 1, r = 0;
        if (r == V1_IERR_WRITE) continue;  // the block was retired: another one
        if (r) return r;
        break;
    }
    // The table is switched only now, with the new block complete. From here on reads find the new
    // data even if the old block fails to erase.
    vxproal_tbl_update_lptbl(h, logical, fresh);
    if (old == V1_EMPTY) return 0;
    if (damaged) {
        // A block that showed damaged pages is retired and not reused, which costs the segment one
        // spare block.
        v1_mark_bad(h, old);
        return 0;
    }
    r = vxproal_seq_v1_erase_block(h, old);
    if (r == 0) {
        u16 back = (u16)old;
        // The erased block goes to the end of the queue, so the number of free blocks is the same
        // before and after an ordinary update.
        return vxproal_tbl_update_freeblock(h, segment, &back, 1);
    }
    return r == V1_IERR_ERASE ? 0 : r;
}

// Each piece rewrites a complete block, even for one sector, so long aligned transfers cost far
// fewer erases. The pieces are independent: after an error the earlier ones are already on the
// card.
int vxproal_trans_write_lba(struct vx_handle* h, u32 sector, u32 count, u32 list_bus) {
    struct vx_ll_cursor c;
    if (count == 0 || vx_ll_start(&c, list_bus) != 0) return VX_ERR_PARAM;
    while (count > 0) {
        u32 logical, first, last, piece;
        int r = v1_piece(h, &sector, &count, &logical, &first, &last);
        if (r) return r;
        r = vx_ll_cut(&c, (last - first + 1) * 512, (u32*)(h->work + V1_LIST_A), V1_LIST_MAX, &piece);
        if (r) return r;
        r = vxproal_trans_update_block(h, logical, first, last, piece);
        // Codes below -100 are internal to this generation and are translated before they leave
        // the driver.
        if (r == V1_IERR_WRITE || r == V1_IERR_ERASE) r = VX_ERR_WRITE;
        if (r) return r;
    }
    return 0;
}

// A single descriptor over the sector buffer, repeated `count` times (a run of one content).
static u32 v1_sector_list(struct vx_handle* h, u32 count) {
    u32* d = (u32*)(h->work + V1_RUN_LIST);
    for (u32 i = 0; i < count; ++i) {
        d[3 * i] = virt_to_bus(h->work + V1_SECTOR);
        d[3 * i + 1] = i + 1 < count ? virt_to_bus(d + 3 * (i + 1)) : 0;
        // Each descriptor moves 512 / 4 = 128 words and chains to the next, except the last, which
        // has no chain bit and a next address of 0. `count` must not exceed V1_RUN_MAX.
        d[3 * i + 2] = VX_LL_VALID | (i + 1 < count ? VX_LL_CHAIN : 0) | (7u << VX_LL_BURST_SHIFT) | (512 / 4);
    }
    return virt_to_bus(d);
}

static int v1_read_sector(struct vx_handle* h, u32 sector) {
    return vxproal_trans_read_lba(h, sector, 1, v1_sector_list(h, 1));
}

// `count` sectors from `sector`, each the sector buffer's content.
static int v1_write_run(struct vx_handle* h, u32 sector, u32 count) {
    while (count > 0) {
        // The list is rebuilt for each part. Its place at V1_RUN_LIST lies clear of half A, where
        // vxproal_trans_write_lba cuts the pieces from it.
        u32 n = count < V1_RUN_MAX ? count : V1_RUN_MAX;
        int r = vxproal_trans_write_lba(h, sector, n, v1_sector_list(h, n));
        if (r) return r;
        sector += n;
        count -= n;
    }
    return 0;
}

// Looks for a volume at the end of the mount. A card whose sectors cannot be read is reported as
// having no partition, which leaves the table in place so that the card can still be formatted.
static int vxproal_drv_v1_check_mpbr(struct vx_handle* h) {
    const u8* s = h->work + V1_SECTOR;
    u32 start = 0;
    int r = v1_read_sector(h, 0);
    if (r == VX_ERR_READ || r == -8 || r == VX_ERR_NO_PARTITION) return VX_ERR_NO_PARTITION;
    if (r) return r;
    // A plausible partition entry leads to the boot sector it names, which then replaces the table
    // in the sector buffer. Otherwise sector 0 itself is tested as a boot sector, with a partition
    // start of 0.
    if (s[446] == 0x80 && s[510] == 0x55 && s[511] == 0xAA && s[450] != 0 && ByteOrder_ReadLE32(s + 454) != 0 &&
        ByteOrder_ReadLE32(s + 458) != 0) {
        start = ByteOrder_ReadLE32(s + 454);
        r = v1_read_sector(h, start);
        if (r == VX_ERR_READ || r == -8 || r == VX_ERR_NO_PARTITION || r == VX_ERR_PARAM) return VX_ERR_NO_PARTITION;
        if (r) return r;
    }
    // Both usual jump opcodes are accepted; the format here writes 0xE9.
    if ((s[0] != 0xEB && s[0] != 0xE9) || s[510] != 0x55 || s[511] != 0xAA) return VX_ERR_NO_PARTITION;
    h->partition_start = start;
    return 0;
}

// ---- format ------------------------------------------------------------------------------------

static int v1_format_segment(struct vx_handle* h, u32 segment) {
    // Rebuilds a segment from nothing: usable blocks are erased, the first ones get the logical
    // addresses in ascending order, and the rest become free. Former contents are lost, so no tie
    // between two blocks has to be settled.
    u32 base = segment * 512, from = base, l0 = v1_first_logical(segment), ln = v1_logical_count(segment), next = l0;
    int count = 0, r;
    if (segment == 0) from = (u32)v1_last_boot_block(h) + 1;
    vxproal_tbl_init_tbl(h, segment);
    for (u32 b = from; b < base + 512; ++b) {
        u8 e[4];
        if (vxproal_tbl_check_useblock(h, b) == V1_IERR_DISABLED) continue;
        r = vxproal_seq_v1_read_extradata(h, b, 0, e);
        if (r == VX_ERR_GONE || r == VX_ERR_TIMEOUT) return r;
        if (r != 0 || ((e[0] >> 5) & 3) == 1) {
            v1_mark_bad(h, b);
            continue;
        }
        // Retired blocks stay retired through a format.
        if (!(e[0] & 0x80)) continue;
        r = vxproal_seq_v1_erase_block(h, b);
        if (r == V1_IERR_ERASE) continue;
        if (r) return r;
        if (next < l0 + ln) {
            u8 extra[4] = {0xF8, 0xFF, (u8)(next >> 8), (u8)next};
            r = vxproal_seq_v1_write_extradata(h, b, 0, extra);
            // The address is not used up when the block fails, because `next` advances only after
            // success; the following good block gets it.
            if (r == V1_IERR_WRITE) continue;
            if (r) return r;
            h->lptbl[next++] = (u16)b;
        } else if (count < 512) {
            v1_free_work[count++] = (u16)b;
        }
    }
    r = vxproal_tbl_update_freeblock(h, segment, v1_free_work, count);
    if (r) return r;
    // If the good blocks do not cover the addresses, none is free, vxproal_tbl_update_freeblock
    // turns writing off, and the format ends here with VX_ERR_WRITE.
    return h->write_enable ? 0 : VX_ERR_WRITE;
}

int vxproal_trans_format(struct vx_handle* h, int mode) {
    int row = v1_row(h), r;
    u8* s = h->work + V1_SECTOR;
    if (row < 0) return VX_ERR_NO_BOOT;
    u32 segments = v1_segments(h);
    // Progress is counted in steps: one per segment and one for the volume in mode 1, and a single
    // step otherwise, where the existing block table is kept.
    h->v1_progress[0] = mode == 1 ? segments + 1 : 1;
    h->v1_progress[1] = 0;
    if (mode == 1) {
        for (u32 seg = 0; seg < segments; ++seg) {
            r = v1_format_segment(h, seg);
            if (r) return r;
            h->v1_progress[1] = seg + 1;
        }
    }
    // The partition table.
    memset(s, 0, 512);
    memcpy(s + 446, v1_rows[row].entry, 16);
    s[510] = 0x55;
    s[511] = 0xAA;
    r = v1_write_run(h, 0, 1);
    if (r) return r;
    // The boot sector.
    u32 start = v1_rows[row].start, total = v1_rows[row].sectors, spf = v1_rows[row].fat_sectors;
    memset(s, 0, 512);
    s[0] = 0xE9;
    memset(s + 3, ' ', 8);
    ByteOrder_WriteLE16(s + 11, 512);
    // A cluster is as large as a block. With the data area aligned by the row's start, writing one
    // cluster touches one logical block and not two.
    s[13] = (u8)(v1_pages(h));
    ByteOrder_WriteLE16(s + 14, 1);
    s[16] = 2;
    ByteOrder_WriteLE16(s + 17, 512);
    // The 16-bit total holds the first four rows, up to 63341 sectors. The last two exceed 65535
    // and use the 32-bit field, while the short one stays 0 as the FAT format requires.
    if (total < 0x10000) ByteOrder_WriteLE16(s + 19, total);
    else ByteOrder_WriteLE32(s + 32, total);
    s[21] = 0xF8;
    ByteOrder_WriteLE16(s + 22, spf);
    ByteOrder_WriteLE16(s + 24, 16);
    ByteOrder_WriteLE16(s + 26, v1_rows[row].heads);
    ByteOrder_WriteLE32(s + 28, start);
    s[38] = 0x29;
    memcpy(s + 43, "NO NAME    ", 11);
    // The label must agree with the cluster count: 4096 blocks give (126681 - 57) / 32 = 3957
    // clusters, below the FAT12 limit of 4085, while 8192 blocks give 7916 and need FAT16.
    memcpy(s + 54, v1_blocks(h) <= 4096 ? "FAT12   " : "FAT16   ", 8);
    s[510] = 0x55;
    s[511] = 0xAA;
    r = v1_write_run(h, start, 1);
    if (r) return r;
    h->partition_start = start;
    // The two FATs.
    for (u32 fat = 0; fat < 2; ++fat) {
        u32 at = start + 1 + fat * spf;
        memset(s, 0, 512);
        s[0] = 0xF8;
        s[1] = 0xFF;
        s[2] = 0xFF;
        // The two reserved entries take three bytes in FAT12 and four in FAT16.
        if (v1_blocks(h) > 4096) s[3] = 0xFF;
        r = v1_write_run(h, at, 1);
        if (r == 0 && spf > 1) {
            // The rest of each FAT is cleared, so that entries of an earlier volume do not show up
            // as allocated clusters.
            memset(s, 0, 512);
            r = v1_write_run(h, at + 1, spf - 1);
        }
        if (r) return r;
    }
    // The root directory with the card's index entry, dated by the card's assembly.
    u32 root = start + 1 + 2 * spf;
    const u8* bb = h->card_info;
    memset(s, 0, 512);
    memcpy(s, "VEXACARDIND", 11);
    s[11] = 0x03;
    u32 year = ByteOrder_ReadBE16(bb + 429);
    // FAT packs the time as hours, minutes and seconds halved: 14:30:20 gives 28672 + 960 + 10 =
    // 29642. Years before 1980 cannot be expressed and become 0 in the date.
    u32 time = (u32)bb[433] << 11 | (u32)bb[434] << 5 | bb[435] / 2;
    u32 date = (year >= 1980 ? year - 1980 : 0) << 9 | (u32)bb[431] << 5 | bb[432];
    ByteOrder_WriteLE16(s + 22, time);
    ByteOrder_WriteLE16(s + 24, date);
    r = v1_write_run(h, root, 1);
    if (r == 0) {
        memset(s, 0, 512);
        // 512 root entries of 32 bytes fill 32 sectors; the first is written above, and the other
        // 31 are cleared.
        r = v1_write_run(h, root + 1, 31);
    }
    if (r) return r;
    h->v1_progress[1] = h->v1_progress[0];
    return 0;
}

// ---- attribute pages, information, power -----------------------------------------------------------

int vxproal_drv_v1_read_atrb_info(struct vx_handle* h, u32 first, u32 count, u32 list_bus) {
    const u32* d = (const u32*)phys_to_virt(list_bus);
    u32 pages = v1_pages(h);
    if (d == NULL || first >= pages || count == 0) return VX_ERR_PARAM;
    // A request past the block's end is shortened and not refused: with 16 pages, first 14 and
    // count 5 give 2 pages. The buffer size is checked against the shortened count.
    if (count > pages - first) count = pages - first;
    // The pages go into the first descriptor's buffer: it must hold them all.
    if (vx_ll_bytes(d[2]) < count * 512) return VX_ERR_PARAM;
    u8* out = (u8*)phys_to_virt(d[0]);
    if (out == NULL) return VX_ERR_PARAM;
    for (u32 i = 0; i < count; ++i) {
        // Pages come from the primary boot block alone and pass through the sector buffer, so a
        // page that fails does not reach the caller's memory.
        int r = v1_read_page(h, (u32)h->boot_block[0], first + i, h->work + V1_SECTOR);
        if (r == V1_IERR_UNCORRECTABLE) {
            (void)vxproal_seq_v1_clear_buffer(h);
            return VX_ERR_READ;
        }
        if (r) return r;
        memcpy(out + 512 * i, h->work + V1_SECTOR, 512);
    }
    return 0;
}

// Without a valid row the capacity is 0 and an error is returned, but the pages per block are
// filled in either way.
int vxproal_drv_v1_get_info(struct vx_handle* h, u32* capacity, u32* per_block) {
    int row = v1_row(h);
    *capacity = row < 0 ? 0 : v1_capacity[row];
    *per_block = v1_pages(h);
    return row < 0 ? VX_ERR_NO_BOOT : 0;
}

int vxproal_drv_v1_get_model_name(struct vx_handle* h, u8* out) {
    static const char* const sizes[6] = {"   4", "   8", "  16", "  32", "  64", " 128"};
    int row = v1_row(h);
    const char* name = (h->media_flags & 4) ? "VX Card ROM" : (h->media_flags & 2) ? "VX Card Read-Only" : "VX Card";
    char text[49];
    // The text is 24 + 9 + 14 = 47 characters, which with the final zero fills the 48 bytes `out`
    // must provide.
    snprintf(text, sizeof text, "%-24s (%sMB)%14s", name, sizes[row < 0 ? 5 : row], "");
    memset(out, ' ', 48);
    memcpy(out, text, 47);
    out[47] = 0;
    return 0;
}

int vxproal_drv_v1_change_power(struct vx_handle* h, int power_class) {
    (void)h;
    (void)power_class;
    return VX_ERR_PARAM;  // power classes are not supported
}

// Codes below -100 are internal and become a rejected command; the others pass unchanged.
int vxproal_seq_v1_sleep(struct vx_handle* h) {
    int r = v1_cmd(h, VX_V1_SLEEP, 1000);
    if (r == VX_IERR_CMDNK) return VX_ERR_REJECTED;
    if (r < -100) return VX_ERR_REJECTED;
    return r;
}

int vxproal_drv_v1_wakeup(struct vx_handle* h) {
    u8 zero = 0;
    int r = vxproal_msif_write_reg(h, VX_V1_REG_PAGE, 1, &zero);
    return r < -100 ? VX_ERR_REJECTED : r;
}

// Brings the card to a known state: the stop commands are sent as far as the status read at the
// start asks for them, and then the reset follows in each case.
int vxproal_drv_v1_stop(struct vx_handle* h) {
    u8 status = 0;
    int r = vxproal_msif_read_reg(h, VX_REG_STATUS0, 1, &status);
    if (r) return r < -100 ? VX_ERR_REJECTED : r;
    if (status & 0x80) {
        r = v1_cmd(h, VX_V1_STOP_PAGE, 1000);
        if (r == VX_IERR_CMDNK) return VX_ERR_REJECTED;
    }
    if (status & 0x40) {
        r = v1_cmd(h, VX_V1_STOP, 1000);
        if (r == VX_IERR_CMDNK) return VX_ERR_REJECTED;
    }
    r = v1_cmd(h, VX_V1_RESET, 0);
    if (r) return r < -100 ? VX_ERR_REJECTED : r;
    if (h->ifmode != 1) {
        // After a reset the host returns to mode 1 first, and mode 3 is then set up again from
        // there. If mode 1 was already in use nothing has to be restored.
        vxproal_tpc_change_ifmode(h, 1);
        h->ifmode = 1;
        r = vxproal_msif_change_ifmode(h, 3);
    }
    return r < -100 ? VX_ERR_REJECTED : r;
}

// Restarts the card by a power cycle. The block tables in memory are left as they are, since their
// contents come from the flash.
int vxproal_drv_v1_recovery(struct vx_handle* h) {
    int r;
    vxproal_user_ctrl_mspower(0);
    // The host is reset while the card is without power. Power is restored even if that reset
    // fails, and the failure is returned afterwards.
    r = vxproal_tpc_reset_host(h);
    vxproal_user_ctrl_mspower(1);
    if (r == 0 && h->ifmode != 1) {
        vxproal_tpc_change_ifmode(h, 1);
        h->ifmode = 1;
        r = vxproal_msif_change_ifmode(h, 3);
    }
    return r < -100 ? VX_ERR_REJECTED : r;
}

// ---- entries for other kernel code ---------------------------------------------------------------

static struct vx_handle* vxal_handle(void) {
    struct vx_handle* h = vxproal_handle();
    // Yields the handle only with state bit 1 set and a card of the older generation present,
    // because the calls below address its physical blocks directly.
    return h && (h->state_flags & 1) && (h->media_flags & VX_MT_OLDER) ? h : NULL;
}

int vxal_read_extradata(u32 block, u32 page, u16* out2) {
    struct vx_handle* h = vxal_handle();
    u8 e[4];
    if (h == NULL) return VX_ERR_NO_HANDLE;
    int r = vxproal_seq_v1_read_extradata(h, block, page, e);
    if (r == 0) {
        // The result is written only on success; after an error the caller's two words are
        // unchanged.
        out2[0] = ByteOrder_ReadBE16(e);
        out2[1] = ByteOrder_ReadBE16(e + 2);
    }
    return r;
}

int vxal_read_block(u32 block, u32 first, u32 last, u32 list_bus, u16* out) {
    struct vx_handle* h = vxal_handle();
    if (h == NULL) return VX_ERR_NO_HANDLE;
    u8* extra = h->work + V1_EXTRA;  // the controller's DMA writes the extra data there
    // Bounds the pages by the space from V1_EXTRA to the end of the work buffer, since the
    // controller writes four bytes there for each page.
    if (first > last || last - first + 1 > (VX_WORK_SIZE - V1_EXTRA) / 4) return VX_ERR_PARAM;
    int r = vxproal_seq_v1_read_block(h, block, first, last, list_bus, extra);
    // The extra data is handed over after an uncorrectable error too, so the caller can tell from
    // the status 0 of an entry which page was not read.
    for (u32 p = 0; p <= last - first && (r == 0 || r == V1_IERR_UNCORRECTABLE); ++p) {
        out[2 * p] = ByteOrder_ReadBE16(extra + 4 * p);
        out[2 * p + 1] = ByteOrder_ReadBE16(extra + 4 * p + 2);
    }
    return r;
}
