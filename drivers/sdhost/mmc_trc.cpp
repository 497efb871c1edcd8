// The trace of a slot's card traffic: the running front-end call, the last eight commands,
// the last error with the card's response, the current transfer's sectors and, after a
// failed command, a snapshot of the host controller's registers. Error events go as
// 64-byte records into a ring behind a 16-byte header in the memory area user space gave
// the slot; the area outlives a reload of the driver and is checked when it is attached.
#include "drivers/sdhost/mmc_local.h"
#include "platform/klib/io.h"
#include "platform/klib/slab.h"
#include "platform/klib/timer.h"

#include <string.h>

// Setters deposit the state of a slot's traffic in its mmc_trc, and mmc_trc_write_log_data packs
// whatever stands there at that moment into a record, so the state must be set before the write. A
// slot's area is also kept apart from its trace, in trc_default: it can be set before
// mmc_trc_open, which then adopts it. The trace made by the first open stays until mmc_trc_exit,
// so a later mount of the slot continues the same history and count.
static struct {
    u8* area;
    u32 phys, size;
} trc_default[MMC_SLOTS];
static struct mmc_trc* trc_record[MMC_SLOTS];
// Traces that may still be created: one is taken once the allocation and the register mapping have
// both succeeded, and given back in mmc_trc_exit.
static int trc_budget;

static const u32 slot_phys[MMC_SLOTS] = {SDHC_SLOT0_PHYS, SDHC_SLOT1_PHYS};

int mmc_trc_init(void) {
    trc_budget = MMC_SLOTS;
    memset(trc_default, 0, sizeof trc_default);
    memset(trc_record, 0, sizeof trc_record);
    return 0;
}

// The area is only forgotten here, neither freed nor cleared, so its records remain for the next
// load. Mounted slots hold pointers to these traces, so they must be unmounted first, as mmc_exit
// does through mmcd_exit.
void mmc_trc_exit(void) {
    for (int slot = 0; slot < MMC_SLOTS; ++slot) {
        struct mmc_trc* trc = trc_record[slot];
        if (trc) {
            iounmap(trc->regs);
            kfree(trc);
            ++trc_budget;
        }
        trc_record[slot] = NULL;
        trc_default[slot].area = NULL;
        trc_default[slot].phys = trc_default[slot].size = 0;
    }
}

// A header naming a record that cannot be one is repaired by clearing the whole area.
static void mmc_trc_check_area(struct mmc_trc* trc) {
    if (trc->area == NULL) return;
    u32 w;
    memcpy(&w, trc->area, 4);
    // The word is 0 for an empty area or the offset of the newest record, so valid values are 16,
    // 80, 144 and so on below the area's size.
    if (w != 0 && (w < MMC_TRC_HEADER || w >= trc->area_size || (w - MMC_TRC_HEADER) % MMC_TRC_RECORD != 0)) {
        memset(trc->area, 0, trc->area_size);
        w = 0;
    }
    // The result may lie past the last place that fits; mmc_trc_append wraps it before use.
    trc->write_off = w == 0 ? MMC_TRC_HEADER : w + MMC_TRC_RECORD;
}

struct mmc_trc* mmc_trc_open(int slot) {
    if (slot < 0 || slot >= MMC_SLOTS) return NULL;
    if (trc_record[slot]) return trc_record[slot];
    if (trc_budget <= 0) return NULL;
    struct mmc_trc* trc = (struct mmc_trc*)kzalloc(sizeof *trc, GFP_KERNEL);
    if (trc == NULL) return NULL;
    trc->regs = ioremap(slot_phys[slot], SDHC_WINDOW);
    if (trc->regs == NULL) {
        kfree(trc);
        return NULL;
    }
    --trc_budget;
    trc->area = trc_default[slot].area;
    trc->area_phys = trc_default[slot].phys;
    trc->area_size = trc_default[slot].size;
    // Needs the area fields copied above. Without an area it returns at once and write_off stays
    // 0.
    mmc_trc_check_area(trc);
    trc_record[slot] = trc;
    return trc;
}

// Keeps the trace: trc_record still owns it and the next mmc_trc_open returns it again.
void mmc_trc_release(struct mmc_trc* trc) { (void)trc; }

struct mmc_trc* mmc_trc_get(int slot) { return slot >= 0 && slot < MMC_SLOTS ? trc_record[slot] : NULL; }

int mmc_trc_set_area(int slot, u32 phys, u32 size) {
    if (slot < 0 || slot >= MMC_SLOTS) return MMC_ERR_FAIL;
    // The header and one record must fit: 0 or 64 bytes pass "a multiple of 64" but the
    // first record would overrun them.
    if (size % MMC_TRC_RECORD != 0 || size < MMC_TRC_HEADER + MMC_TRC_RECORD || phys + size < phys)
        return MMC_ERR_STATE;
    u8* area = (u8*)phys_to_virt(phys);
    // Both the first and the last byte must have a kernel mapping.
    if (area == NULL || phys_to_virt(phys + size - 1) == NULL) return MMC_ERR_STATE;
    struct mmc_trc* trc = trc_record[slot];
    trc_default[slot].area = area;
    trc_default[slot].phys = phys;
    trc_default[slot].size = size;
    if (trc) {
        trc->area = area;
        trc->area_phys = phys;
        trc->area_size = size;
        mmc_trc_check_area(trc);
    } else {
        // With no trace open yet, a temporary one lets the same check clear a bad header now; its
        // write offset is dropped, and mmc_trc_open works it out again.
        struct mmc_trc probe;
        memset(&probe, 0, sizeof probe);
        probe.area = area;
        probe.area_size = size;
        mmc_trc_check_area(&probe);
    }
    return 0;
}

int mmc_trc_get_area(int slot, u32* phys, u32* size) {
    if (slot < 0 || slot >= MMC_SLOTS) return MMC_ERR_FAIL;
    const struct mmc_trc* trc = trc_record[slot];
    *phys = trc ? trc->area_phys : trc_default[slot].phys;
    *size = trc ? trc->area_size : trc_default[slot].size;
    return 0;
}

// A valid slot without an area gives null with a size of 0; a bad slot number leaves the size
// unwritten.
const u8* mmc_trc_area(int slot, u32* size) {
    u32 phys;
    if (mmc_trc_get_area(slot, &phys, size) != 0) return NULL;
    const struct mmc_trc* trc = trc_record[slot];
    return trc ? trc->area : trc_default[slot].area;
}

void mmc_trc_set_api_no(struct mmc_trc* trc, u8 api_no) {
    if (trc) trc->api_no = api_no;
}

void mmc_trc_set_cmd_history(struct mmc_trc* trc, u8 index) {
    if (trc == NULL) return;
    // history_pos names the next place to fill, which is also the oldest entry once eight commands
    // have been stored.
    trc->history[trc->history_pos] = index;
    trc->history_pos = (u8)((trc->history_pos + 1) % 8);
}

void mmc_trc_set_int_status(struct mmc_trc* trc, u32 status) {
    if (trc) trc->int_status = status;
}

void mmc_trc_set_sector_info(struct mmc_trc* trc, u32 sector, u32 count) {
    if (trc == NULL) return;
    trc->sector = sector;
    trc->sectors = count;
}

void mmc_trc_set_err_status(struct mmc_trc* trc, int code, u32 value) {
    if (trc == NULL) return;
    // Codes are negative and stored by magnitude: -1033 is recorded as 1033.
    trc->err_code = (u16)(-code);
    trc->err_value = value;
}

// 40 bytes: the transfer, command and state registers, the interrupt status accumulated
// over the command, the enable registers and the ADMA address.
void mmc_trc_rec_current_host_reg(struct mmc_trc* trc) {
    if (trc == NULL) return;
    const volatile u8* r = (const volatile u8*)trc->regs;
    u8* s = trc->snapshot;
    u16 v16;
    u32 v32;
#define SNAP16(at, off) (v16 = readw(r + (off)), memcpy(s + (at), &v16, 2))
#define SNAP32(at, off) (v32 = readl(r + (off)), memcpy(s + (at), &v32, 4))
    SNAP16(0, SDHC_BLOCK_SIZE);
    SNAP16(2, SDHC_BLOCK_COUNT);
    SNAP32(4, SDHC_ARGUMENT);
    SNAP16(8, SDHC_TRANSFER_MODE);
    SNAP16(10, SDHC_COMMAND);
    SNAP32(12, SDHC_PRESENT_STATE);
    s[16] = readb(r + SDHC_HOST_CONTROL);
    s[17] = readb(r + SDHC_POWER_CONTROL);
    s[18] = readb(r + SDHC_ADMA_ERROR);
    s[19] = readb(r + 0x2B);
    SNAP16(20, SDHC_CLOCK_CONTROL);
    s[22] = readb(r + SDHC_TIMEOUT_CONTROL);
    s[23] = readb(r + SDHC_SOFTWARE_RESET);
    // Taken from the value given to mmc_trc_set_int_status, not read from the controller.
    memcpy(s + 24, &trc->int_status, 4);
    SNAP16(28, 0x34);
    SNAP16(30, 0x36);
    SNAP16(32, 0x38);
    SNAP16(34, 0x3A);
    SNAP32(36, SDHC_ADMA_ADDRESS);
#undef SNAP16
#undef SNAP32
}

void mmc_trc_get_usr_param(struct mmc_trc* trc, struct mmc_trc_usr_param* out) {
    (void)trc;  // no front end fills the list
    memset(out, 0, sizeof *out);
}


u32 mmc_trc_time_stamp(void) {
    struct rtc_time tm;
    u32 w = 0;
    rtc_time_to_tm(get_seconds(), &tm);
    // The fields fill the word from the top: 6 + 4 + 5 + 5 + 6 + 6 = 32 bits. tm_year counts from
    // 1900, so 2009 gives 109 and is stored as 9.
    mmc_bit_store32(&w, 31, 6, (u32)(tm.tm_year % 100));
    mmc_bit_store32(&w, 25, 4, (u32)(tm.tm_mon + 1));
    mmc_bit_store32(&w, 21, 5, (u32)tm.tm_mday);
    mmc_bit_store32(&w, 16, 5, (u32)tm.tm_hour);
    mmc_bit_store32(&w, 11, 6, (u32)tm.tm_min);
    mmc_bit_store32(&w, 5, 6, (u32)tm.tm_sec);
    return w;
}

static void mmc_trc_append(struct mmc_trc* trc, const u8* record, u32 length) {
    // The size test comes before the subtraction, which would wrap for an offset past the end. In
    // a 4096-byte area the last record starts at 3984; the next offset, 4048, leaves only 48
    // bytes, so writing returns to 16 and overwrites the oldest record.
    if (trc->write_off == 0 || trc->write_off > trc->area_size || trc->area_size - trc->write_off < length)
        trc->write_off = MMC_TRC_HEADER;
    u8 header[MMC_TRC_HEADER];
    u32 stamp = mmc_trc_time_stamp();
    memset(header, 0, sizeof header);
    // The header names the record being written, not the next free place; mmc_trc_check_area
    // relies on this to resume behind it.
    memcpy(header, &trc->write_off, 4);
    memcpy(header + 4, &stamp, 4);
    memcpy(trc->area, header, sizeof header);
    memcpy(trc->area + trc->write_off, record, length);
    trc->write_off += length;
}

void mmc_trc_write_log_data(struct mmc_trc* trc, int type) {
    if (trc == NULL || trc->area == NULL) return;
    // Type 0 only advances the count, so such events show as gaps between the counts in byte 0 of
    // successive records.
    if (type == 0) {
        trc->count++;
    } else if (type == 1 || type == 3 || type == 4) {
        u8 rec[MMC_TRC_RECORD];
        rec[0] = trc->count;
        rec[1] = trc->api_no;
        memcpy(rec + 2, &trc->err_code, 2);
        memcpy(rec + 4, &trc->err_value, 4);
        // Newest command first: with history_pos 3, byte 8 takes history[2] and byte 15 takes
        // history[3].
        for (int i = 0; i < 8; ++i) rec[8 + i] = trc->history[(trc->history_pos + 7 - i) % 8];
        memcpy(rec + 16, trc->snapshot, sizeof trc->snapshot);
        memcpy(rec + 56, &trc->sector, 4);
        memcpy(rec + 60, &trc->sectors, 4);
        // A type 4 record carries no response or register snapshot; both are filled with 0xFF so
        // that older values left in the trace are not taken for this error's.
        if (type == 4) {
            memset(rec + 4, 0xFF, 4);
            memset(rec + 16, 0xFF, 40);
        }
        mmc_trc_append(trc, rec, sizeof rec);
        trc->count++;
    }
    trc->usr_cursor = 0;
}

void mmc_trc_log(int slot, int type, int code, u32 value) {
    struct mmc_trc* trc = mmc_trc_get(slot);
    if (trc == NULL) return;
    mmc_trc_set_err_status(trc, code, value);
    mmc_trc_write_log_data(trc, type);
}

void mmc_trc_error(int slot, int code, u32 location) {
    struct mmc_trc* trc = mmc_trc_get(slot);
    if (trc == NULL) return;
    // The sector fields are reused: bytes 56-59 of the record hold 7 and bytes 60-63 the location.
    // This replaces the transfer noted in the trace until the next mmc_trc_set_sector_info.
    mmc_trc_set_sector_info(trc, 7, location);
    mmc_trc_set_err_status(trc, code, 0xFFFFFFFFu);
    mmc_trc_write_log_data(trc, 4);
}
