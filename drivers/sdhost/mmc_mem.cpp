// The MMC card layer: detection with CMD1, identification of up to two cards on the fixed
// slot's bus, the EXT_CSD, bus width and high-speed timing by CMD6, sector or byte
// addressing, block transfers and erase groups. Only one card of a bus is selected at a
// time, so every operation first selects its card through the bus's shared cell.
#include "drivers/sdhost/mmc_local.h"
#include "platform/bytes/byte_order.h"
#include "platform/klib/delay.h"

#include <string.h>

#define MMC_STATE_STBY 3u
#define MMC_STATE_TRAN 4u
#define MMC_STATE_PRG 7u

static int mmc_mem_check_r1(const u32* resp) { return (resp[0] & 0xFD3FA080u) != 0; }

static void mmc_mem_log(struct mmc_hw* hw, const struct mmc_cmd* cmd, int code) {
    mmc_trc_log(hw->slot, 1, code, cmd->resp_type == 0 ? 0xFFFFFFFFu : cmd->resp[0]);
}

// A command without data: three attempts, each failure logged and followed by the
// controller's recovery (a failed recovery ends them).
static int mmc_mem_exec(struct mmc_hw* hw, struct mmc_cmd* cmd) {
    int r = MMC_ERR_FAIL;
    for (int attempt = 0; attempt < 3; ++attempt) {
        if ((r = mmc_hw_exec_command(hw, cmd)) == 0) return 0;
        mmc_mem_log(hw, cmd, r);
        if (r == MMC_ERR_REJECTED || mmc_hw_err_recovery(hw, NULL) != 0) return r;
    }
    return r;
}

// A data command (or a switch) and then CMD13: three attempts; a response-check failure
// that reports an address error is not tried again. A multi-block transfer whose data
// phase failed leaves the card in its data state, so the recovery stops it with CMD12 (a
// failed stop is logged and ends the attempts); a single block, a command the card did not
// take, or one whose status read failed after it, leaves no data state.
static int mmc_mem_exec_data(struct mmc_mem_card* card, struct mmc_cmd* cmd) {
    struct mmc_hw* hw = card->hw;
    int r = MMC_ERR_FAIL;
    struct mmc_cmd stop;
    for (int attempt = 0; attempt < 3; ++attempt) {
        r = mmc_hw_exec_command(hw, cmd);
        // Only a transfer whose data phase failed leaves the card sending or receiving.
        int in_data = (cmd->kind == 3 || cmd->kind == 4) && cmd->block_count > 1 &&
                      (r == MMC_ERR_DATA || r == MMC_ERR_STATE || r == MMC_ERR_TIMEOUT);
        if (r == 0) {
            struct mmc_cmd status;
            mmc_hw_set_cmd(&status, 13, 1, card->rca << 16);
            status.check = mmc_mem_check_r1;
            if ((r = mmc_hw_exec_command(hw, &status)) == 0) return 0;
            mmc_mem_log(hw, &status, r);
        } else {
            mmc_mem_log(hw, cmd, r);
        }
        if (r == MMC_ERR_REJECTED) return r;
        if (r == MMC_ERR_RESPONSE && cmd->resp[0] >= 0x20000000u) return r;
        if (in_data) mmc_hw_set_cmd(&stop, 12, 2, 0);
        int rec = mmc_hw_err_recovery(hw, in_data ? &stop : NULL);
        if (rec != 0) {
            if (in_data && rec != MMC_ERR_REJECTED) mmc_mem_log(hw, &stop, rec);
            return r;
        }
    }
    return r;
}

static u32 mmc_mem_spec(const struct mmc_mem_card* card) { return mmc_reg_bits(card->csd, 125, 122); }

static u32 mmc_mem_ext_u32(const struct mmc_mem_card* card, int at) {
    return ByteOrder_ReadLE32(card->ext_csd + at);
}

int mmc_mem_detect(struct mmc_hw* hw, int removable, u32* window) {
    struct mmc_cmd cmd;
    u32 ocr = 0x00FF8000u;
    int r;
    *window = 0;
    if (!removable) {
        mmc_hw_set_cmd(&cmd, 1, 4, 0x40000000u);
        if ((r = mmc_hw_exec_command(hw, &cmd)) != 0) return r;
        ocr = cmd.resp[0];
    }
    u32 w = mmc_search_supported_volt(mmc_hw_get_volt(hw), ocr);
    if (w == 0) return MMC_ERR_FAIL;
    unsigned long deadline = jiffies + msecs_to_jiffies(1000);
    for (;;) {
        mmc_hw_set_cmd(&cmd, 1, 4, w | 0x40000000u);
        if ((r = mmc_hw_exec_command(hw, &cmd)) != 0) return r;
        if (cmd.resp[0] & 0x80000000u) break;
        if (time_after(jiffies, deadline)) return MMC_ERR_INIT_TIMEOUT;
        msleep(10);
    }
    *window = w;
    return 0;
}

// Card `rca` of the bus: CMD2 gives its CID, CMD3 its address. -1 when no card answers.
int mmc_mem_detect_each(struct mmc_hw* hw, u32 rca, struct mmc_mem_card* card, struct mmc_mem_card* first) {
    struct mmc_cmd cmd;
    memset(card, 0, sizeof *card);
    card->hw = hw;
    card->width = 1;
    card->clock = 20000;
    mmc_hw_set_cmd(&cmd, 2, 3, 0);
    if (mmc_hw_exec_command(hw, &cmd) != 0) {
        (void)mmc_hw_err_recovery(hw, NULL);
        return MMC_ERR_FAIL;
    }
    memcpy(card->cid, cmd.resp, sizeof card->cid);
    mmc_hw_set_cmd(&cmd, 3, 1, rca << 16);
    int r = mmc_mem_exec(hw, &cmd);
    if (r) return r;
    card->rca = rca;
    card->selected_ref = first ? first->selected_ref : &card->selected;
    return 0;
}

int mmc_mem_detect_get_csd(struct mmc_mem_card* card) {
    struct mmc_cmd cmd;
    mmc_hw_set_cmd(&cmd, 9, 3, card->rca << 16);
    int r = mmc_mem_exec(card->hw, &cmd);
    if (r == 0) memcpy(card->csd, cmd.resp, sizeof card->csd);
    return r;
}

static int mmc_mem_read_ext_csd(struct mmc_mem_card* card);

static int mmc_mem_state(struct mmc_mem_card* card, u32* state) {
    struct mmc_cmd cmd;
    mmc_hw_set_cmd(&cmd, 13, 1, card->rca << 16);
    int r = mmc_hw_exec_command(card->hw, &cmd);
    if (r) {
        (void)mmc_hw_err_recovery(card->hw, NULL);
        return r;
    }
    *state = (cmd.resp[0] >> 9) & 0xF;
    return 0;
}

// CMD5: the card to sleep (from standby) or awake again.
static int mmc_mem_sleep_awake(struct mmc_mem_card* card, int sleep) {
    struct mmc_cmd cmd;
    mmc_hw_set_cmd(&cmd, 5, 2, card->rca << 16 | (sleep ? 0x8000u : 0));
    return mmc_mem_exec(card->hw, &cmd);
}

// The card selected on its bus (CMD7), with the host set to its width and clock; a card
// put to sleep is woken first.
int mmc_mem_select(struct mmc_mem_card* card) {
    struct mmc_cmd cmd;
    u32 state = 0;
    if (*card->selected_ref == card->rca) return 0;
    (void)mmc_hw_set_trans_width(card->hw, card->width);
    (void)mmc_hw_set_clk_freq(card->hw, card->clock);
    mmc_hw_set_high_speed_mode(card->hw, card->clock > 20000);
    mmc_hw_set_cmd(&cmd, 7, 2, card->rca << 16);
    int r = mmc_hw_exec_command(card->hw, &cmd);
    if (r != 0 && r != MMC_ERR_REJECTED) {
        (void)mmc_hw_err_recovery(card->hw, NULL);
        if (mmc_mem_state(card, &state) == 0 && state == MMC_STATE_TRAN) r = 0;
        else if (!card->ext_csd_valid) r = MMC_ERR_FAIL;
        else if (card->ext_csd[192] < 3) r = MMC_ERR_UNSUPPORTED;
        else if ((r = mmc_mem_sleep_awake(card, 0)) == 0) {
            if (mmc_mem_state(card, &state) != 0 || state != MMC_STATE_STBY) r = 3;
            else {
                card->asleep = 0;
                mmc_hw_set_cmd(&cmd, 7, 2, card->rca << 16);
                r = mmc_mem_exec(card->hw, &cmd);
            }
        }
    }
    if (r) {
        *card->selected_ref = 0;
        return r;
    }
    *card->selected_ref = card->rca;
    return 0;
}

int mmc_mem_goto_sleep(struct mmc_mem_card* card) {
    struct mmc_cmd cmd;
    u32 state = 0;
    int r = 0;
    if (!card->ext_csd_valid) return MMC_ERR_FAIL;
    if (card->ext_csd[192] < 3) return MMC_ERR_UNSUPPORTED;
    if (mmc_mem_state(card, &state) != 0) {
        card->asleep = 1;  // no answer: it sleeps already
    } else {
        if (state == MMC_STATE_TRAN) {
            mmc_hw_set_cmd(&cmd, 7, 0, 0);  // deselected
            (void)mmc_hw_exec_command(card->hw, &cmd);
            r = mmc_mem_state(card, &state);
        }
        if (r == 0 && state == MMC_STATE_STBY) {
            r = mmc_mem_sleep_awake(card, 1);
            if (r == 0) card->asleep = 1;
        } else if (r == 0) {
            r = 3;
        }
    }
    *card->selected_ref = 0;
    return r;
}

int mmc_mem_goto_standby(struct mmc_mem_card* card) {
    u32 state = 0;
    if (!card->ext_csd_valid) return MMC_ERR_FAIL;
    if (card->ext_csd[192] < 3) return MMC_ERR_UNSUPPORTED;
    (void)mmc_mem_sleep_awake(card, 0);
    int r = mmc_mem_state(card, &state);
    if (r == 0 && (state == MMC_STATE_STBY || state == MMC_STATE_TRAN)) card->asleep = 0;
    else if (r == 0) r = 3;
    *card->selected_ref = 0;
    return r;
}

int mmc_mem_get_ext_csd(struct mmc_mem_card* card, u8* out512) {
    if (mmc_reg_bits(card->csd, 125, 122) < 4) return MMC_ERR_UNSUPPORTED;
    int r = mmc_mem_read_ext_csd(card);
    if (r == 0 && !card->ext_csd_valid) r = MMC_ERR_FAIL;  // a card without one
    if (r == 0) memcpy(out512, card->ext_csd, 512);
    return r;
}

int mmc_mem_set_basefreq(struct mmc_mem_card* card, unsigned int mhz, unsigned int khz) {
    unsigned int most = mmc_mem_max_freq(card);
    if (khz > most) {
        printk("mmc_mem_max_freq(mmc) = %d < freq = %d?\n", (int)most, (int)khz);
        return MMC_ERR_FAIL;
    }
    int r = mmc_mem_select(card);
    if (r) return r;
    if (mmc_hwconf_check_basefreq(card->hw, mhz) != 0 || mmc_hwconf_set_basefreq(card->hw, mhz) != 0) {
        printk("mmc_set_basefreq_helper err?\n");
        return MMC_ERR_FAIL;
    }
    return mmc_mem_set_freq(card, khz);
}

static int mmc_mem_switch(struct mmc_mem_card* card, u32 access, u32 index, u32 value) {
    struct mmc_cmd cmd;
    int r = mmc_mem_select(card);
    if (r) return r;
    mmc_hw_set_cmd(&cmd, 6, 2, access << 24 | index << 16 | value << 8);
    cmd.check = mmc_mem_check_r1;
    return mmc_mem_exec_data(card, &cmd);
}

// The EXT_CSD read into the card record. A card that does not answer CMD8 but stays in its
// transfer state has none: 0 with `ext_csd_valid` as it was.
static int mmc_mem_read_ext_csd(struct mmc_mem_card* card) {
    struct mmc_cmd cmd;
    u8* buffer = (u8*)mmc_os_alloc_io_buffer(512);
    if (buffer == NULL) return MMC_ERR_BUSY;
    mmc_hw_set_cmd(&cmd, 8, 1, 0);
    cmd.check = mmc_mem_check_r1;
    cmd.kind = 3;
    cmd.block_size = 512;
    cmd.block_count = 1;
    cmd.single = buffer;
    int r = mmc_mem_exec_data(card, &cmd);
    if (r == 0) {
        memcpy(card->ext_csd, buffer, 512);
        card->ext_csd_valid = 1;
    }
    mmc_os_free_io_buffer(buffer);
    u32 state = 0;
    if (r != 0 && r != MMC_ERR_REJECTED && mmc_mem_state(card, &state) == 0 && state == MMC_STATE_TRAN) r = 0;
    return r;
}

int mmc_mem_set_highcapa_mode(struct mmc_mem_card* card, int on) {
    if (!card->ext_csd_valid || card->ext_csd[192] < 3) return MMC_ERR_UNSUPPORTED;
    int r = mmc_mem_switch(card, on ? 1 : 2, 175, 1);
    if (r == 0) card->hc_erase = on;
    return r;
}

int mmc_mem_open(struct mmc_mem_card* card) {
    struct mmc_cmd cmd;
    int r = mmc_mem_select(card);
    if (r) return r;
    mmc_hw_set_cmd(&cmd, 16, 1, 512);
    if ((r = mmc_mem_exec(card->hw, &cmd)) != 0) return r;
    if (mmc_mem_spec(card) >= 4 && (r = mmc_mem_read_ext_csd(card)) != 0) return r;
    card->sector_mode = card->ext_csd_valid && mmc_mem_ext_u32(card, 212) != 0;
    if (card->ext_csd_valid && card->ext_csd[192] > 2) {
        if ((r = mmc_mem_set_highcapa_mode(card, 1)) != 0) return r;
    } else {
        card->hc_erase = 0;
    }
    return 0;
}

unsigned int mmc_mem_max_freq(const struct mmc_mem_card* card) {
    if (mmc_mem_spec(card) < 4) return 20000;
    return card->ext_csd_valid && (card->ext_csd[196] & 2) ? 52000 : 26000;
}

int mmc_set_freq_helper(void* ctx, unsigned int khz, struct mmc_hw* hw, int (*card_step)(void* ctx, unsigned int khz)) {
    int r = card_step(ctx, khz);
    return r ? r : mmc_hw_set_clk_freq(hw, khz);
}

int mmc_set_buswidth_helper(void* ctx, int width, struct mmc_hw* hw, int (*card_step)(void* ctx, int width)) {
    int old = mmc_hw_get_trans_width(hw);
    if (mmc_hw_check_trans_width(hw, width) != 0) return MMC_ERR_FAIL;
    mmc_hw_lock_card_int(hw);
    int r = card_step(ctx, width);
    if (r) {
        (void)card_step(ctx, old);
    } else if ((r = mmc_hw_set_trans_width(hw, width)) != 0) {
        (void)mmc_hw_set_trans_width(hw, old);
        (void)card_step(ctx, old);
    }
    mmc_hw_unlock_card_int(hw);
    return r;
}

// The card's timing (HS_TIMING) changes only when the clock crosses 20 MHz.
static int mmc_mem_set_card_freq(void* ctx, unsigned int khz) {
    struct mmc_mem_card* card = (struct mmc_mem_card*)ctx;
    if (mmc_mem_spec(card) >= 4 && (card->clock <= 20000) != (khz <= 20000))
        return mmc_mem_switch(card, 3, 185, khz > 20000 ? 1 : 0);
    return 0;
}

int mmc_mem_set_freq(struct mmc_mem_card* card, unsigned int khz) {
    if (khz > mmc_mem_max_freq(card)) return MMC_ERR_FAIL;
    int r = mmc_mem_select(card);
    if (r) return r;
    if ((r = mmc_set_freq_helper(card, khz, card->hw, mmc_mem_set_card_freq)) != 0) return r;
    card->clock = khz;
    mmc_hw_set_high_speed_mode(card->hw, khz > 20000);
    return 0;
}

// The card's bus (BUS_WIDTH); a card before version 4 has one bit only.
static int mmc_mem_set_card_buswidth(void* ctx, int width) {
    struct mmc_mem_card* card = (struct mmc_mem_card*)ctx;
    if (width == card->width) return 0;
    if (mmc_mem_spec(card) < 4) return width == 1 ? 0 : MMC_ERR_FAIL;
    return mmc_mem_switch(card, 3, 183, width == 1 ? 0 : width == 4 ? 1 : 2);
}

int mmc_mem_set_buswidth(struct mmc_mem_card* card, int width) {
    if (width != 1 && width != 4 && width != 8) return MMC_ERR_FAIL;
    if (width != 1 && mmc_mem_spec(card) < 4) return MMC_ERR_FAIL;
    int r = mmc_mem_select(card);
    if (r) return r;
    if ((r = mmc_set_buswidth_helper(card, width, card->hw, mmc_mem_set_card_buswidth)) != 0) return r;
    card->width = width;
    return 0;
}

u32 mmc_mem_get_capacity(const struct mmc_mem_card* card) {
    if (card->sector_mode) return mmc_mem_ext_u32(card, 212);
    u64 bytes = (u64)(mmc_reg_bits(card->csd, 73, 62) + 1) << (mmc_reg_bits(card->csd, 49, 47) + 2);
    return (u32)((bytes << mmc_reg_bits(card->csd, 83, 80)) / 512);
}

u32 mmc_mem_get_erase_unit(const struct mmc_mem_card* card) {
    if (card->hc_erase && card->ext_csd_valid && card->ext_csd[224] != 0) return card->ext_csd[224] * 1024u;
    return (mmc_reg_bits(card->csd, 46, 42) + 1) * (mmc_reg_bits(card->csd, 41, 37) + 1);
}

static int mmc_mem_rw(struct mmc_mem_card* card, u32 sector, u32 count, const struct mmc_segments* segs, int write) {
    struct mmc_cmd cmd;
    if (count == 0 || sector + count < sector || sector + count > mmc_mem_get_capacity(card)) return MMC_ERR_FAIL;
    int r = mmc_mem_select(card);
    if (r) return r;
    mmc_trc_set_sector_info(card->hw->trc, sector, count);
    mmc_hw_set_cmd(&cmd, count == 1 ? (write ? 24 : 17) : (write ? 25 : 18), 1, card->sector_mode ? sector : sector * 512);
    cmd.check = mmc_mem_check_r1;
    cmd.kind = write ? 4 : 3;
    cmd.auto_cmd12 = count > 1;
    cmd.block_size = 512;
    cmd.block_count = (u16)count;
    cmd.segments = segs;
    return mmc_mem_exec_data(card, &cmd);
}

int mmc_mem_read(struct mmc_mem_card* card, u32 sector, u32 count, const struct mmc_segments* segs) {
    return mmc_mem_rw(card, sector, count, segs, 0);
}

int mmc_mem_write(struct mmc_mem_card* card, u32 sector, u32 count, const struct mmc_segments* segs) {
    return mmc_mem_rw(card, sector, count, segs, 1);
}

int mmc_mem_erase(struct mmc_mem_card* card, u32 sector, u32 count) {
    struct mmc_cmd cmd;
    if (count == 0 || sector + count < sector || sector + count > mmc_mem_get_capacity(card)) return MMC_ERR_FAIL;
    int r = mmc_mem_select(card);
    if (r) return r;
    u32 start = card->sector_mode ? sector : sector * 512;
    u32 end = card->sector_mode ? sector + count - 1 : (sector + count) * 512 - 1;
    mmc_trc_set_sector_info(card->hw->trc, sector, count);
    const u8 steps[3] = {35, 36, 38};
    const u32 args[3] = {start, end, 0};
    for (int i = 0; i < 3; ++i) {
        mmc_hw_set_cmd(&cmd, steps[i], i == 2 ? 2 : 1, args[i]);
        cmd.check = mmc_mem_check_r1;
        if ((r = mmc_mem_exec(card->hw, &cmd)) != 0) return r;
    }
    // Polls of 10 ms while the card programs: from the EXT_CSD's erase time-out with
    // high-capacity erase groups, else 1000.
    u32 unit = mmc_mem_get_erase_unit(card), polls = 1000;
    if (card->hc_erase && card->ext_csd_valid && card->ext_csd[224] != 0 && unit != 0)
        polls = (u32)((u64)card->ext_csd[223] * 300 * (count / unit) / 10);
    for (u32 n = 0;; ++n) {
        mmc_hw_set_cmd(&cmd, 13, 1, card->rca << 16);
        cmd.check = mmc_mem_check_r1;
        if ((r = mmc_mem_exec(card->hw, &cmd)) != 0) return r;
        if (((cmd.resp[0] >> 9) & 0xF) != MMC_STATE_PRG) return 0;
        if (n + 1 >= polls) return 3;  // `polls` polls in all (at least one)
        msleep(10);
    }
}

unsigned int mmc_mem_get_basefreq(const struct mmc_mem_card* card) { return mmc_hwconf_get_basefreq(card->hw); }

void mmc_mem_release(struct mmc_mem_card* card) { memset(card, 0, sizeof *card); }

int mmc_mem_supp_cardnum(void) { return MMC_MMC_CARDS; }

void mmc_mem_get_cid(const struct mmc_mem_card* card, struct mmc_cid_info* out) {
    out->mid = (u8)mmc_reg_bits(card->cid, 127, 120);
    out->oid = (u16)mmc_reg_bits(card->cid, 119, 104);
    for (int i = 0; i < 6; ++i) out->name[i] = (char)mmc_reg_bits(card->cid, 103 - 8 * i, 96 - 8 * i);
    out->prv = (u8)mmc_reg_bits(card->cid, 55, 48);
    out->psn = mmc_reg_bits(card->cid, 47, 16);
    out->mdt = (u16)mmc_reg_bits(card->cid, 15, 8);
}

static void mmc_mem_raw_register(const u32* words, u8* out16) {
    memcpy(out16, words, 16);
    out16[15] = 0;  // the responses carry register bits 127-8 only
}

void mmc_mem_get_csd(const struct mmc_mem_card* card, u8* out16) { mmc_mem_raw_register(card->csd, out16); }
void mmc_mem_get_real_cid(const struct mmc_mem_card* card, u8* out16) { mmc_mem_raw_register(card->cid, out16); }

u32 mmc_mem_get_spec_version(const struct mmc_mem_card* card) { return mmc_mem_spec(card); }

int mmc_mem_get_card_type(const struct mmc_mem_card* card, u8* out) {
    if (!card->ext_csd_valid) return MMC_ERR_FAIL;
    *out = card->ext_csd[196];
    return 0;
}

int mmc_mem_get_perf_info(const struct mmc_mem_card* card, u8* out6) {
    if (!card->ext_csd_valid) return MMC_ERR_FAIL;
    memcpy(out6, card->ext_csd + 205, 6);
    return 0;
}

int mmc_mem_get_protect_info(const struct mmc_mem_card* card, u8* out3) {
    int pin = 0;
    out3[0] = (u8)mmc_reg_bits(card->csd, 13, 13);
    out3[1] = (u8)mmc_reg_bits(card->csd, 12, 12);
    (void)mmc_hw_get_protect_state(card->hw, &pin);
    out3[2] = (u8)pin;
    return 0;
}

// ---- saved settings and the layer's operations ------------------------------------------------

// A card's settings kept across a suspend or a remount: what the open does not set itself.
struct mmc_state_t {
    int in_use;
    int width;
    unsigned int clock, base;
    int hc_erase, asleep;
    struct mmc_hw_state hw;
};
static struct mmc_state_t mmc_mem_states[2];

void mmc_mem_init(void) { memset(mmc_mem_states, 0, sizeof mmc_mem_states); }

static void mmc_mem_free_state(void* state) { ((struct mmc_state_t*)state)->in_use = 0; }

static void* mmc_mem_get_state(void* ctx, void (**free_state)(void*)) {
    const struct mmc_mem_card* card = (const struct mmc_mem_card*)ctx;
    for (struct mmc_state_t& st : mmc_mem_states) {
        if (st.in_use) continue;
        st.in_use = 1;
        st.width = card->width;
        st.clock = card->clock;
        st.base = mmc_hwconf_get_basefreq(card->hw);
        st.hc_erase = card->hc_erase;
        st.asleep = card->asleep;
        mmc_hw_get_state(card->hw, &st.hw);
        *free_state = mmc_mem_free_state;
        return &st;
    }
    return NULL;
}

// The base clock, clock, width, erase groups and sleep the card had, then the controller's
// handler.
static int mmc_mem_set_state(void* ctx, const void* saved) {
    struct mmc_mem_card* card = (struct mmc_mem_card*)ctx;
    const struct mmc_state_t* st = (const struct mmc_state_t*)saved;
    int r = 0;
    if (st->base != mmc_hwconf_get_basefreq(card->hw)) r = mmc_mem_set_basefreq(card, st->base, st->clock);
    if (r == 0 && st->clock != card->clock) r = mmc_mem_set_freq(card, st->clock);
    if (r == 0 && st->width != card->width) r = mmc_mem_set_buswidth(card, st->width);
    if (r == 0 && st->hc_erase != card->hc_erase) r = mmc_mem_set_highcapa_mode(card, st->hc_erase);
    if (r == 0 && st->asleep && !card->asleep) r = mmc_mem_goto_sleep(card);
    if (r == 0) mmc_hw_set_state(card->hw, &st->hw);
    return r;
}

static int mem_open(void* c) { return mmc_mem_open((struct mmc_mem_card*)c); }
static void mem_release(void* c) { mmc_mem_release((struct mmc_mem_card*)c); }
static int mem_set_buswidth(void* c, int w) { return mmc_mem_set_buswidth((struct mmc_mem_card*)c, w); }
static unsigned int mem_max_freq(const void* c) { return mmc_mem_max_freq((const struct mmc_mem_card*)c); }
static int mem_set_freq(void* c, unsigned int khz) { return mmc_mem_set_freq((struct mmc_mem_card*)c, khz); }
static int mem_set_basefreq(void* c, unsigned int mhz, unsigned int khz) {
    return mmc_mem_set_basefreq((struct mmc_mem_card*)c, mhz, khz);
}
static unsigned int mem_get_basefreq(const void* c) { return mmc_mem_get_basefreq((const struct mmc_mem_card*)c); }
static int mem_read(void* c, u32 sector, u32 count, const struct mmc_segments* segs) {
    return mmc_mem_read((struct mmc_mem_card*)c, sector, count, segs);
}
static int mem_write(void* c, u32 sector, u32 count, const struct mmc_segments* segs) {
    return mmc_mem_write((struct mmc_mem_card*)c, sector, count, segs);
}
static int mem_erase(void* c, u32 sector, u32 count) { return mmc_mem_erase((struct mmc_mem_card*)c, sector, count); }
static int mem_get_capacity(const void* c, u32* out) {
    *out = mmc_mem_get_capacity((const struct mmc_mem_card*)c);
    return 0;
}
static int mem_get_erase_unit(const void* c, u32* out) {
    *out = mmc_mem_get_erase_unit((const struct mmc_mem_card*)c);
    return 0;
}

const struct mmc_card_ops mmc_mem_card_ops = {mem_open,         mem_release,       mem_set_buswidth,
                                              mem_max_freq,     mem_set_freq,      mem_set_basefreq,
                                              mem_get_basefreq, mmc_mem_get_state, mmc_mem_set_state};
const struct mmc_storage_ops mmc_mem_storage_ops = {mem_read, mem_write, mem_erase, mem_get_capacity,
                                                    mem_get_erase_unit};
