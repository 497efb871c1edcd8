// The SD memory card layer (detection, identification, open, sector read and write, erase)
// and the card detection that brings a slot's card from power-up to the transfer state.
#include "drivers/sdhost/mmc_local.h"
#include "platform/klib/delay.h"
#include "platform/klib/dma.h"

#include <string.h>

int mmc_mmcp_hs_permitted;

// Limits {base clock MHz, maximum card clock kHz}: [0] MMC cards, [1] SD memory cards.
static u32 mmc_freq_limits[2][2];
// Power waits {on, off} in ms: [0] MMC cards, [1] SD memory cards.
static unsigned int mmc_power_waits[2][2] = {{100, 500}, {500, 500}};

void mmc_card_init(void) {
    memset(mmc_freq_limits, 0, sizeof mmc_freq_limits);
    mmc_mem_setWaitTime(100, 500);
    mmc_mmcp_setWaitTime(500, 500);
}

void mmc_card_setFreqParam(int slot, const u32* limits) {
    memcpy(mmc_freq_limits[mmc_hwconf_get_rmvblflg(slot) ? 1 : 0], limits, sizeof mmc_freq_limits[0]);
}

void mmc_mmcp_setWaitTime(unsigned int on_ms, unsigned int off_ms) {
    mmc_power_waits[1][0] = on_ms;
    mmc_power_waits[1][1] = off_ms;
}

void mmc_mem_setWaitTime(unsigned int on_ms, unsigned int off_ms) {
    mmc_power_waits[0][0] = on_ms;
    mmc_power_waits[0][1] = off_ms;
}

void mmc_mem_waitPower(int on) { msleep(mmc_power_waits[0][on ? 0 : 1]); }

void mmc_mmcp_media_poweroff_suspend(int slot) {
    (void)mmc_hwconf_mmc_power_off(slot);
    msleep(mmc_power_waits[1][1]);
}

unsigned int mmc_card_power_on_wait(int slot) { return mmc_power_waits[mmc_hwconf_get_rmvblflg(slot) ? 1 : 0][0]; }
unsigned int mmc_card_power_off_wait(int slot) { return mmc_power_waits[mmc_hwconf_get_rmvblflg(slot) ? 1 : 0][1]; }

// The SD card's clock held to the board's limits: the maximum caps it, and a base clock the
// controller accepts is selected first.
static unsigned int mmcp_limit_clock(struct mmc_hw* hw, unsigned int khz) {
    const u32* limit = mmc_freq_limits[1];
    if (limit[0] == 0 && limit[1] == 0) return khz;
    if (limit[1] != 0 && limit[1] < khz) khz = limit[1];
    if (limit[0] != 0) {
        if (mmc_hwconf_check_basefreq(hw, limit[0]) == 0) (void)mmc_hwconf_set_basefreq(hw, limit[0]);
        else printk("base_freq param invalid %d\n", (int)limit[0]);
    }
    return khz;
}

u32 mmc_reg_bits(const u32* resp, int hi, int lo) {
    u32 v = 0;
    for (int bit = hi; bit >= lo; --bit) {
        int at = bit - 8;  // the response words carry register bits 127-8
        v = (v << 1) | (at >= 0 ? (resp[at / 32] >> (at % 32)) & 1u : 0u);
    }
    return v;
}

u32 mmc_block_bits(const u8* reversed, int hi, int lo) {
    u32 v = 0;
    for (int bit = hi; bit >= lo; --bit) v = (v << 1) | ((reversed[bit / 8] >> (bit % 8)) & 1u);
    return v;
}

static int mmcp_check_r1(const u32* resp) { return (resp[0] & 0xFD3F8080u) != 0; }

// Every failed attempt of the card layer leaves a record with the card's response.
static void mmcp_log_error(struct mmc_hw* hw, const struct mmc_cmd* cmd, int code) {
    mmc_trc_log(hw->slot, 3, code, cmd->resp_type == 0 ? 0xFFFFFFFFu : cmd->resp[0]);
}

// The end of a command's attempts: an error record without a command at the location of
// the exhausted retries or, `recovery_failed`, of the failed recovery. A pulled card
// leaves none.
static int mmcp_end_attempts(struct mmc_hw* hw, int r, int recovery_failed, const u32* locations) {
    if (r != 0 && r != MMC_ERR_REJECTED && locations != NULL)
        mmc_trc_error(hw->slot, r, recovery_failed ? locations[0] : locations[1]);
    return r;
}
static const u32 mmcp_at_exec_retry[2] = {459, 464}, mmcp_at_exec_data[2] = {563, 568},
                 mmcp_at_exec_acmd[2] = {635, 640}, mmcp_at_exec_acmd_data[2] = {717, 723};

// One command, at most three attempts, each failure followed by the controller's recovery.
static int mmcp_exec_retry(struct mmc_hw* hw, struct mmc_cmd* cmd) {
    int r = MMC_ERR_FAIL;
    for (int attempt = 0; attempt < 3; ++attempt) {
        r = mmc_hw_exec_command(hw, cmd);
        if (r == 0) return r;
        mmcp_log_error(hw, cmd, r);
        if (r == MMC_ERR_REJECTED) return r;
        if (r == MMC_ERR_RESPONSE && cmd->resp[0] > 0x1FFFFFFFu) break;
        if (mmc_hw_err_recovery(hw, NULL) != 0) return mmcp_end_attempts(hw, r, 1, mmcp_at_exec_retry);
    }
    return mmcp_end_attempts(hw, r, 0, mmcp_at_exec_retry);
}

static int mmcp_recover(struct mmc_sd_card* card, int level, unsigned int clock);

// A transfer's command and then CMD13 (an error the card found while it worked on the
// data shows in that status), at most three attempts; after each failure the controller's
// recovery and then the recovery ladder: the card initialised again (level 1) and, when
// that fails, after a power cycle of the slot (level 2). A pulled card ends it at once.
static int mmcp_exec_data_recover(struct mmc_sd_card* card, struct mmc_cmd* cmd) {
    const unsigned int clock = card->clock;  // the one the card runs at, for the ladder
    int r = MMC_ERR_FAIL;
    for (int attempt = 0; attempt < 3; ++attempt) {
        struct mmc_cmd status;
        const struct mmc_cmd* failed = cmd;
        r = mmc_hw_exec_command(card->hw, cmd);
        if (r == 0) {
            mmc_hw_set_cmd(&status, 13, 1, card->rca << 16);
            status.check = mmcp_check_r1;
            if ((r = mmc_hw_exec_command(card->hw, &status)) == 0) return 0;
            failed = &status;
        }
        mmcp_log_error(card->hw, failed, r);
        if (r == MMC_ERR_REJECTED) return r;
        if (r == MMC_ERR_RESPONSE && failed->resp[0] > 0x1FFFFFFFu) break;
        if (r != MMC_ERR_TIMEOUT) {
            // The card is stopped out of its data state (CMD12) with the controller's recovery.
            struct mmc_cmd stop;
            mmc_hw_set_cmd(&stop, 12, 2, 0);
            int rec = mmc_hw_err_recovery(card->hw, &stop);
            if (rec == MMC_ERR_REJECTED) return r;
            if (rec != 0 && rec != MMC_ERR_STATE) mmcp_log_error(card->hw, &stop, rec);
        }
        if (attempt == 2) break;  // no attempt is left to recover for
        int rec = mmcp_recover(card, 1, clock);
        if (rec != 0 && rec != MMC_ERR_REJECTED) rec = mmcp_recover(card, 2, clock);
        if (rec != 0) return mmcp_end_attempts(card->hw, r, 1, mmcp_at_exec_data);
    }
    return mmcp_end_attempts(card->hw, r, 0, mmcp_at_exec_data);
}

// An application command after CMD55, at most three attempts. The detection's commands
// leave no end record (`locations` null): a card that does not answer them is no SD card.
static int mmcp_app_at(struct mmc_hw* hw, u32 rca, struct mmc_cmd* cmd, const u32* locations) {
    struct mmc_cmd app;
    int r = MMC_ERR_FAIL;
    for (int attempt = 0; attempt < 3; ++attempt) {
        mmc_hw_set_cmd(&app, 55, 1, rca << 16);
        app.check = mmcp_check_r1;
        r = mmc_hw_exec_command(hw, &app);
        if (r) mmcp_log_error(hw, &app, r);
        else if ((r = mmc_hw_exec_command(hw, cmd)) != 0) mmcp_log_error(hw, cmd, r);
        if (r == 0 || r == MMC_ERR_REJECTED) return r;
        if (mmc_hw_err_recovery(hw, NULL) != 0) return mmcp_end_attempts(hw, r, 1, locations);
    }
    return mmcp_end_attempts(hw, r, 0, locations);
}
static int mmcp_app(struct mmc_hw* hw, u32 rca, struct mmc_cmd* cmd) {
    return mmcp_app_at(hw, rca, cmd, mmcp_at_exec_acmd);
}

// The card made the selected one (CMD7) before its traffic; it stays selected until it is
// given its address again. An opened card has the host at its own width and clock first;
// during the open the host keeps the settings of the identification.
static int mmcp_lock_select(struct mmc_sd_card* card) {
    struct mmc_cmd cmd;
    if (card->selected) return 0;
    if (card->opened) {
        (void)mmc_hw_set_trans_width(card->hw, card->width);
        (void)mmc_hw_set_clk_freq(card->hw, card->clock);
        mmc_hw_set_high_speed_mode(card->hw, card->clock > 25000);
    }
    printk("mmc_lockcard?\n");
    mmc_hw_set_cmd(&cmd, 7, 2, card->rca << 16);
    cmd.check = mmcp_check_r1;
    int r = mmcp_exec_retry(card->hw, &cmd);
    card->selected = r == 0;
    return r;
}

int mmc_mmcp_detect(struct mmc_hw* hw, u32* ocr) {
    struct mmc_cmd cmd;
    int v2;
    unsigned long deadline;
    mmc_hw_set_cmd(&cmd, 8, 9, 0x1AA);
    v2 = mmc_hw_exec_command(hw, &cmd) == 0 && (cmd.resp[0] & 0xFFF) == 0x1AA;
    if (!v2) (void)mmc_hw_err_recovery(hw, NULL);
    mmc_hw_set_cmd(&cmd, 41, 4, 0x50000000u);
    int r = mmcp_app_at(hw, 0, &cmd, NULL);
    if (r) return r;
    u32 window = mmc_search_supported_volt(mmc_hw_get_volt(hw), cmd.resp[0]);
    if (window == 0) return MMC_ERR_FAIL;
    deadline = jiffies + msecs_to_jiffies(2000);
    for (;;) {
        mmc_hw_set_cmd(&cmd, 41, 4, (v2 ? 0x50000000u : 0) | window);
        r = mmcp_app_at(hw, 0, &cmd, NULL);
        if (r) return r;
        if (cmd.resp[0] & SD_OCR_BUSY_DONE) break;
        if (time_after(jiffies, deadline)) {
            mmc_trc_error(hw->slot, MMC_ERR_INIT_TIMEOUT, 896);
            return MMC_ERR_INIT_TIMEOUT;
        }
        msleep(10);
    }
    *ocr = cmd.resp[0];
    return 0;
}

int mmc_mmcp_detect_each(struct mmc_hw* hw, struct mmc_sd_card* card) {
    struct mmc_cmd cmd;
    int r;
    card->hw = hw;
    card->width = 1;
    card->clock = card->max_clock = 25000;
    mmc_hw_set_cmd(&cmd, 2, 3, 0);
    if ((r = mmcp_exec_retry(hw, &cmd)) != 0) return r;
    memcpy(card->cid, cmd.resp, sizeof card->cid);
    mmc_hw_set_cmd(&cmd, 3, 8, 0);
    if ((r = mmcp_exec_retry(hw, &cmd)) != 0) return r;
    card->rca = cmd.resp[0] >> 16;
    card->selected = 0;  // addressed anew: in its stand-by state
    mmc_hw_set_cmd(&cmd, 9, 3, card->rca << 16);
    if ((r = mmcp_exec_retry(hw, &cmd)) != 0) return r;
    memcpy(card->csd, cmd.resp, sizeof card->csd);
    u32 version = mmc_reg_bits(card->csd, 127, 126);
    if (version == 0) {
        u64 c_size = mmc_reg_bits(card->csd, 73, 62), mult = mmc_reg_bits(card->csd, 49, 47);
        u64 bl = mmc_reg_bits(card->csd, 83, 80);
        card->capacity = (u32)(((c_size + 1) << (mult + 2) << bl) / 512);
    } else if (version == 1) {
        card->capacity = (mmc_reg_bits(card->csd, 69, 48) + 1) * 1024;
    } else {
        mmc_trc_error(hw->slot, MMC_ERR_UNSUPPORTED, 1031);
        return MMC_ERR_UNSUPPORTED;
    }
    return 0;
}

// A read of one small block (SD Status, SCR, switch status) into `out`, byte-reversed.
static int mmcp_read_block(struct mmc_sd_card* card, int app, u8 index, u32 arg, u16 size, u8* out) {
    struct mmc_cmd cmd;
    int r;
    mmc_hw_set_cmd(&cmd, index, 1, arg);
    cmd.kind = 3;
    cmd.block_size = size;
    cmd.block_count = 1;
    cmd.single = card->hw->bounce;
    r = app ? mmcp_app_at(card->hw, card->rca, &cmd, mmcp_at_exec_acmd_data) : mmcp_exec_retry(card->hw, &cmd);
    if (r) return r;
    for (int i = 0; i < size; ++i) out[i] = card->hw->bounce[size - 1 - i];
    return 0;
}

int mmc_mmcp_open(struct mmc_sd_card* card) {
    struct mmc_cmd cmd;
    struct mmc_hw* hw = card->hw;
    int r;
    if ((r = mmcp_lock_select(card)) != 0) return r;
    mmc_hw_set_cmd(&cmd, 7, 2, card->rca << 16);
    if ((r = mmcp_exec_retry(hw, &cmd)) != 0) return r;
    mmc_hw_set_cmd(&cmd, 16, 1, 512);
    if ((r = mmcp_exec_retry(hw, &cmd)) != 0) return r;
    if (cmd.resp[0] & SD_STATUS_CARD_IS_LOCKED) {
        mmc_trc_error(hw->slot, MMC_ERR_LOCKED, 1118);
        return MMC_ERR_LOCKED;
    }
    card->high_capacity = (card->ocr & SD_OCR_CCS) != 0;
    if ((r = mmcp_read_block(card, 1, 13, 0, 64, card->ssr)) != 0) return r;
    if ((r = mmcp_read_block(card, 1, 51, 0, 8, card->scr)) != 0) return r;
    u32 structure = mmc_block_bits(card->scr, 63, 60), spec = mmc_block_bits(card->scr, 59, 56);
    if (structure != 0 || spec >= 3) {
        mmc_trc_error(hw->slot, MMC_ERR_UNSUPPORTED, structure ? 1198 : 1210);
        return MMC_ERR_UNSUPPORTED;
    }
    card->max_clock = 25000;
    if (spec >= 1) {
        u8 status[64];
        if ((r = mmcp_read_block(card, 0, 6, 0x00FFFF01u, 64, status)) != 0) return r;
        if ((mmc_block_bits(status, 415, 400) & 2) && mmc_block_bits(status, 379, 376) == 1) card->max_clock = 50000;
    }
    // Four-bit bus when the card offers it (a card that refuses stays at one bit).
    if (mmc_block_bits(card->scr, 51, 48) & 4) (void)mmc_mmcp_set_buswidth(card, 4);
    if ((r = mmc_mmcp_set_freq(card, mmcp_limit_clock(hw, card->max_clock))) != 0) return r;
    int groups = 0;
    if ((r = mmc_mmcp_get_entire_gwp(card, &groups)) != 0) return r;
    card->gwp_state = groups ? 2 : 1;
    card->opened = 1;
    return 0;
}

// The card's clock step: its high-speed state (CMD6 set mode, function 1 of group 1) follows
// the clock across 25 MHz; a card of SD_SPEC 0 has no high speed. 2: the card answered
// another function than the one asked.
static int mmc_mmcp_set_card_freq(struct mmc_sd_card* card, unsigned int khz) {
    u8 status[64];
    if (mmc_block_bits(card->scr, 59, 56) == 0) return khz > 25000 ? MMC_ERR_FAIL : 0;
    if ((card->clock > 25000) == (khz > 25000)) return 0;
    u32 function = khz > 25000 ? 1 : 0;
    int r = mmcp_read_block(card, 0, 6, 0x80FFFF00u | function, 64, status);
    if (r) return r;
    return mmc_block_bits(status, 379, 376) == function ? 0 : 2;
}

static int mmcp_card_freq_step(void* ctx, unsigned int khz) {
    return mmc_mmcp_set_card_freq((struct mmc_sd_card*)ctx, khz);
}

// Without the high-speed permission the clock stays at 25 MHz at most.
int mmc_mmcp_set_freq(struct mmc_sd_card* card, unsigned int khz) {
    if (khz > card->max_clock) return MMC_ERR_FAIL;
    int r = mmcp_lock_select(card);
    if (r) return r;
    if (khz > 25000 && !mmc_mmcp_hs_permitted) khz = 25000;
    if ((r = mmc_set_freq_helper(card, khz, card->hw, mmcp_card_freq_step)) != 0) return r;
    card->clock = khz;
    mmc_hw_set_high_speed_mode(card->hw, khz > 25000);
    return 0;
}

// A base clock the controller has, then the card clock at it.
int mmc_mmcp_set_basefreq(struct mmc_sd_card* card, unsigned int mhz, unsigned int khz) {
    if (khz > card->max_clock) return MMC_ERR_FAIL;
    int r = mmcp_lock_select(card);
    if (r) return r;
    if (mmc_hwconf_check_basefreq(card->hw, mhz) != 0 || mmc_hwconf_set_basefreq(card->hw, mhz) != 0) {
        printk("mmc_set_basefreq_helper err?\n");
        return MMC_ERR_FAIL;
    }
    return mmc_mmcp_set_freq(card, khz);
}

// The card's width step: ACMD6 for a width its SCR offers, then its DAT3 pull-up let go.
static int mmc_mmcp_set_card_buswidth(struct mmc_sd_card* card, int width) {
    struct mmc_cmd cmd;
    if (width == card->width) return 0;
    u32 widths = mmc_block_bits(card->scr, 51, 48);
    if ((width != 1 && width != 4) || !(widths & (width == 1 ? 1u : 4u))) return MMC_ERR_FAIL;
    mmc_hw_set_cmd(&cmd, 6, 1, width == 4 ? 2 : 0);
    cmd.check = mmcp_check_r1;
    int r = mmcp_app(card->hw, card->rca, &cmd);
    if (r) return r;
    mmc_hw_set_cmd(&cmd, 42, 1, 0);
    (void)mmcp_app(card->hw, card->rca, &cmd);
    return 0;
}

static int mmcp_card_buswidth_step(void* ctx, int width) {
    return mmc_mmcp_set_card_buswidth((struct mmc_sd_card*)ctx, width);
}

int mmc_mmcp_set_buswidth(struct mmc_sd_card* card, int width) {
    if (width != 1 && width != 4) return MMC_ERR_FAIL;
    int r = mmcp_lock_select(card);
    if (r) return r;
    if ((r = mmc_set_buswidth_helper(card, width, card->hw, mmcp_card_buswidth_step)) != 0) return r;
    card->width = width;
    return 0;
}

unsigned int mmc_mmcp_max_freq(const struct mmc_sd_card* card) { return card->max_clock; }

// The high-speed permission: 0 or 1; another value is refused (1) and changes nothing.
int mmc_mmcp_setHiSpeedFlg(int flag) {
    if (flag != 0 && flag != 1) {
        printk("mmc_mmcp_setHSFlg %d invalid\n", flag);
        return 1;
    }
    mmc_mmcp_hs_permitted = flag;
    return 0;
}

// Whether any write-protect group of the card is set: CMD30 answers the bits of 32 groups
// at a time, from byte address 0 to the card's end (as its version-1 fields give it).
int mmc_mmcp_get_entire_gwp(struct mmc_sd_card* card, int* out) {
    *out = 0;
    if (mmc_reg_bits(card->csd, 31, 31) == 0) return 0;
    u64 group = (u64)(1u << mmc_reg_bits(card->csd, 25, 22)) * (mmc_reg_bits(card->csd, 45, 39) + 1) *
                (mmc_reg_bits(card->csd, 38, 32) + 1);
    u64 end = (u64)(mmc_reg_bits(card->csd, 73, 62) + 1) << (mmc_reg_bits(card->csd, 49, 47) + 2);
    end <<= mmc_reg_bits(card->csd, 83, 80);
    if (end > 0xFFFFFFFFull) end = 0x100000000ull;  // byte addresses of 32 bits
    for (u64 a = 0; a < end; a += 32 * group) {
        u8 word[4];
        int r = mmcp_read_block(card, 0, 30, (u32)a, 4, word);
        if (r) return r;
        u32 value = (u32)word[0] | (u32)word[1] << 8 | (u32)word[2] << 16 | (u32)word[3] << 24;
        if (value != 0) {
            printk("[MMCP] GWP. sec_adr = 0x%.8x value = 0x%.8x\n", (unsigned int)(a / 512), (unsigned int)value);
            *out = 1;
            return 0;
        }
    }
    return 0;
}

// How long an erase of `count` sectors from `sector` may keep the card busy, in ms: from the
// SD Status's erase fields where the card gives them, else 250 ms an erase unit; at least a
// second, and a quarter second more for each end off a unit's boundary.
u32 mmc_mmcp_erase_timeout(const struct mmc_sd_card* card, u32 sector, u32 count) {
    u32 unit = mmc_mmcp_get_erase_unit(card);
    u32 size = mmc_block_bits(card->ssr, 423, 408), timeout = mmc_block_bits(card->ssr, 407, 402);
    u32 offset = mmc_block_bits(card->ssr, 401, 400), au = mmc_block_bits(card->ssr, 431, 428);
    u64 t;
    if (size != 0) t = (u64)count * timeout * 1000 / ((u64)(16u << au) * size) + offset * 1000u;
    else t = (u64)((count + unit - 1) / (unit ? unit : 1)) * 250;
    if (t < 1000) t = 1000;
    if (unit && sector % unit) t += 250;
    if (unit && (sector + count) % unit) t += 250;
    return t > 0xFFFFFFFFull ? 0xFFFFFFFFu : (u32)t;
}

static int mmcp_rw(struct mmc_sd_card* card, u32 sector, u32 count, const struct mmc_segments* segs, int write) {
    struct mmc_cmd cmd;
    if (count == 0 || sector + count < sector || sector + count > card->capacity) return MMC_ERR_FAIL;
    int r = mmcp_lock_select(card);
    if (r) return r;
    mmc_hw_set_cmd(&cmd, count == 1 ? (write ? 24 : 17) : (write ? 25 : 18), 1,
                   card->high_capacity ? sector : sector * 512);
    cmd.check = mmcp_check_r1;
    cmd.kind = write ? 4 : 3;
    cmd.auto_cmd12 = count > 1;
    cmd.block_size = 512;
    cmd.block_count = (u16)count;
    cmd.segments = segs;
    mmc_trc_set_sector_info(card->hw->trc, sector, count);
    return mmcp_exec_data_recover(card, &cmd);
}

// The card brought back to the transfer state after a failed command: level 1 from the
// card's reset, level 2 after a power cycle of the slot and the controller's set-up. The
// card keeps its identity; it gets its bus width and the clock it ran at (`clock`) again.
static int mmcp_recover(struct mmc_sd_card* card, int level, unsigned int clock) {
    struct mmc_hw* hw = card->hw;
    struct mmc_cmd cmd;
    int r;
    printk("mmc_mmcp_recover?\n");
    card->width = 1;
    card->opened = 0;  // until the open below ends
    if (level == 1) {
        (void)mmc_hw_set_trans_width(hw, 1);
        (void)mmc_hw_set_clk_freq(hw, 400);
        (void)mmc_hw_sw_reset(hw, 3);
    } else if (level == 2) {
        if ((r = mmc_hw_media_power_off(hw)) != 0) return r;
        if ((r = mmc_hw_media_power_on(hw)) != 0) return r;
        if ((r = mmc_hw_init_host_ctrl(hw)) != 0) return r;
        (void)mmc_hw_set_trans_width(hw, 1);
        (void)mmc_hw_set_clk_freq(hw, 400);
        mmc_hw_supply_bus_power(hw, 1);
    } else {
        return MMC_ERR_STATE;
    }
    mmc_hw_set_cmd(&cmd, 0, 0, 0);
    if ((r = mmc_hw_exec_command(hw, &cmd)) != 0) return r;
    if ((r = mmc_mmcp_detect(hw, &card->ocr)) != 0) return r == MMC_ERR_INIT_TIMEOUT ? MMC_ERR_TIMEOUT : r;
    if ((r = mmc_mmcp_detect_each(hw, card)) != 0) return r;
    // The open takes the card to its fastest clock; it goes back to the one it had (within
    // what the card offers now).
    if ((r = mmc_mmcp_open(card)) != 0) return r;
    unsigned int khz = clock < card->max_clock ? clock : card->max_clock;
    return khz != card->clock ? mmc_mmcp_set_freq(card, khz) : 0;
}

int mmc_mmcp_read(struct mmc_sd_card* card, u32 sector, u32 count, const struct mmc_segments* segs) {
    return mmcp_rw(card, sector, count, segs, 0);
}

int mmc_mmcp_write(struct mmc_sd_card* card, u32 sector, u32 count, const struct mmc_segments* segs) {
    int protected_ = 0;
    (void)mmc_hw_get_protect_state(card->hw, &protected_);
    if (protected_) {
        mmc_trc_error(card->hw->slot, MMC_ERR_PROTECTED, 1667);
        return MMC_ERR_PROTECTED;
    }
    return mmcp_rw(card, sector, count, segs, 1);
}

u32 mmc_mmcp_get_erase_unit(const struct mmc_sd_card* card) {
    static const u32 au_bytes[16] = {0, 16384, 32768, 65536, 131072, 262144, 524288, 1048576, 2097152, 4194304,
                                     8388608, 12582912, 16777216, 16777216, 16777216, 16777216};
    if (mmc_reg_bits(card->csd, 127, 126) == 1) {
        u32 au = mmc_block_bits(card->ssr, 431, 428);
        if (au != 0) return au_bytes[au] / 512;
        if (card->capacity > 0x3FFFFFFu) return 8192;
    }
    return (1u << mmc_reg_bits(card->csd, 25, 22)) * (mmc_reg_bits(card->csd, 45, 39) + 1) / 512;
}

int mmc_mmcp_erase(struct mmc_sd_card* card, u32 sector, u32 count) {
    struct mmc_cmd cmd;
    int protected_ = 0, r;
    if (count == 0 || sector + count < sector || sector + count > card->capacity) return MMC_ERR_FAIL;
    (void)mmc_hw_get_protect_state(card->hw, &protected_);
    if (protected_) {
        mmc_trc_error(card->hw->slot, MMC_ERR_PROTECTED, 1705);
        return MMC_ERR_PROTECTED;
    }
    if ((r = mmcp_lock_select(card)) != 0) return r;
    u32 start = card->high_capacity ? sector : sector * 512;
    u32 end = card->high_capacity ? sector + count - 1 : (sector + count) * 512 - 1;
    u32 limit = mmc_mmcp_erase_timeout(card, sector, count);
    mmc_trc_set_sector_info(card->hw->trc, sector, count);
    for (int attempt = 0; attempt < 3; ++attempt) {
        mmc_hw_set_cmd(&cmd, 32, 1, start);
        cmd.check = mmcp_check_r1;
        r = mmc_hw_exec_command(card->hw, &cmd);
        if (r == 0) {
            mmc_hw_set_cmd(&cmd, 33, 1, end);
            cmd.check = mmcp_check_r1;
            r = mmc_hw_exec_command(card->hw, &cmd);
        }
        if (r == 0) {
            mmc_hw_set_cmd(&cmd, 38, 2, 0);
            cmd.check = mmcp_check_r1;
            r = mmc_hw_exec_command(card->hw, &cmd);
        }
        // The card erases in its programming state: ask its status every 10 ms until it
        // leaves it or the erase's time is up.
        unsigned long deadline = jiffies + msecs_to_jiffies(limit);
        while (r == 0) {
            mmc_hw_set_cmd(&cmd, 13, 1, card->rca << 16);
            cmd.check = mmcp_check_r1;
            r = mmc_hw_exec_command(card->hw, &cmd);
            if (r || ((cmd.resp[0] >> 9) & 0xF) != SD_STATE_PRG) break;
            if (time_after(jiffies, deadline)) {
                mmcp_log_error(card->hw, &cmd, MMC_ERR_TIMEOUT);
                (void)mmc_hw_err_recovery(card->hw, NULL);
                return MMC_ERR_TIMEOUT;
            }
            msleep(10);
        }
        if (r == 0) return r;
        mmcp_log_error(card->hw, &cmd, r);
        if (r == MMC_ERR_REJECTED) return r;
        if (mmc_hw_err_recovery(card->hw, NULL) != 0) break;
    }
    return r;
}

int mmc_mmcp_get_perf_info(struct mmc_sd_card* card, struct mmc_sd_perf_info* out) {
    static const u32 au_kib[16] = {0, 16, 32, 64, 128, 256, 512, 1024, 2048, 4096, 8192, 12288, 16384, 24576, 32768, 65536};
    if (!card->opened) return MMC_ERR_FAIL;
    int r = mmcp_lock_select(card);
    if (r == 0) r = mmcp_read_block(card, 1, 13, 0, 64, card->ssr);
    if (r) return r;
    memset(out, 0, sizeof *out);
    out->speed_class = (u8)mmc_block_bits(card->ssr, 447, 440);
    out->performance_move = (u8)mmc_block_bits(card->ssr, 439, 432);
    out->au_size = (u8)mmc_block_bits(card->ssr, 431, 428);
    out->au_sectors = au_kib[out->au_size] * 2;
    out->erase_size = (u16)mmc_block_bits(card->ssr, 423, 408);
    out->erase_timeout = (u8)mmc_block_bits(card->ssr, 407, 402);
    out->erase_offset = (u8)mmc_block_bits(card->ssr, 401, 400);
    return 0;
}

int mmc_mmcp_get_mmcpinfo(struct mmc_sd_card* card, u8* out) {
    int r = mmcp_lock_select(card);
    if (r == 0) r = mmcp_read_block(card, 1, 13, 0, 64, card->ssr);
    if (r) return r;
    memcpy(out, &card->ocr, 4);
    memcpy(out + 4, card->cid, 16);
    out[4 + 15] = 0;  // register bits 127-8 only
    memcpy(out + 20, card->csd, 16);
    out[20 + 15] = 0;
    memcpy(out + 36, card->ssr, 64);
    memcpy(out + 100, card->scr, 8);
    return 0;
}

unsigned int mmc_mmcp_get_basefreq(const struct mmc_sd_card* card) { return mmc_hwconf_get_basefreq(card->hw); }

u32 mmc_mmcp_get_capacity(const struct mmc_sd_card* card) { return card->capacity; }

void mmc_mmcp_release(struct mmc_sd_card* card) { memset(card, 0, sizeof *card); }

void mmc_mmcp_get_cid(const struct mmc_sd_card* card, struct mmc_cid_info* out) {
    memset(out, 0, sizeof *out);
    out->mid = (u8)mmc_reg_bits(card->cid, 127, 120);
    out->oid = (u16)mmc_reg_bits(card->cid, 119, 104);
    for (int i = 0; i < 5; ++i) out->name[i] = (char)mmc_reg_bits(card->cid, 103 - 8 * i, 96 - 8 * i);
    out->prv = (u8)mmc_reg_bits(card->cid, 63, 56);
    out->psn = mmc_reg_bits(card->cid, 55, 24);
    out->mdt = (u16)mmc_reg_bits(card->cid, 19, 8);
}

int mmc_mmcp_get_protect_info(struct mmc_sd_card* card, u8* out4) {
    if (card->gwp_state == 0) {
        int groups = 0;
        int r = mmc_mmcp_get_entire_gwp(card, &groups);
        if (r) return r;
        card->gwp_state = groups ? 2 : 1;
    }
    int on = 0;
    int r = mmc_hwconf_get_rmvblflg(card->hw->slot) ? mmc_hw_get_protect_state(card->hw, &on) : MMC_ERR_FAIL;
    out4[0] = (u8)mmc_reg_bits(card->csd, 13, 13);
    out4[1] = (u8)mmc_reg_bits(card->csd, 12, 12);
    out4[2] = card->gwp_state == 2;
    out4[3] = (u8)on;
    return r;
}

// ---- saved settings and the layer's operations ------------------------------------------------

// An SD card's settings kept across a suspend: the card it was (its CID) with them.
struct mmc_mmcp_state {
    int in_use;
    int width;
    unsigned int clock;
    struct mmc_hw_state hw;
    u32 cid[4];
};
// One a slot: either slot may hold an SD card across a suspend.
static struct mmc_mmcp_state mmc_mmcp_states[MMC_SLOTS];

void mmc_mmcp_init(void) { memset(mmc_mmcp_states, 0, sizeof mmc_mmcp_states); }

static void mmc_mmcp_free_state(void* state) { ((struct mmc_mmcp_state*)state)->in_use = 0; }

static void* mmc_mmcp_get_state(void* ctx, void (**free_state)(void*)) {
    const struct mmc_sd_card* card = (const struct mmc_sd_card*)ctx;
    struct mmc_mmcp_state* st = NULL;
    for (struct mmc_mmcp_state& free_one : mmc_mmcp_states)
        if (!free_one.in_use && st == NULL) st = &free_one;
    if (st == NULL) return NULL;
    st->in_use = 1;
    st->width = card->width;
    st->clock = card->clock;
    mmc_hw_get_state(card->hw, &st->hw);
    memcpy(st->cid, card->cid, sizeof st->cid);
    *free_state = mmc_mmcp_free_state;
    return st;
}

// Another card than the one saved: -1033. Then its clock, width and the controller's handler.
static int mmc_mmcp_set_state(void* ctx, const void* saved) {
    struct mmc_sd_card* card = (struct mmc_sd_card*)ctx;
    const struct mmc_mmcp_state* st = (const struct mmc_mmcp_state*)saved;
    int r = 0;
    if (memcmp(card->cid, st->cid, sizeof st->cid) != 0) return MMC_ERR_CHANGED;
    if (st->clock != card->clock) r = mmc_mmcp_set_freq(card, st->clock);
    if (r == 0 && st->width != card->width) r = mmc_mmcp_set_buswidth(card, st->width);
    if (r == 0) mmc_hw_set_state(card->hw, &st->hw);
    return r;
}

static int mmcp_open(void* c) { return mmc_mmcp_open((struct mmc_sd_card*)c); }
static void mmcp_release(void* c) { mmc_mmcp_release((struct mmc_sd_card*)c); }
static int mmcp_set_buswidth(void* c, int w) { return mmc_mmcp_set_buswidth((struct mmc_sd_card*)c, w); }
static unsigned int mmcp_max_freq(const void* c) { return mmc_mmcp_max_freq((const struct mmc_sd_card*)c); }
static int mmcp_set_freq(void* c, unsigned int khz) { return mmc_mmcp_set_freq((struct mmc_sd_card*)c, khz); }
static int mmcp_set_basefreq(void* c, unsigned int mhz, unsigned int khz) {
    return mmc_mmcp_set_basefreq((struct mmc_sd_card*)c, mhz, khz);
}
static unsigned int mmcp_get_basefreq(const void* c) { return mmc_mmcp_get_basefreq((const struct mmc_sd_card*)c); }
static int mmcp_read(void* c, u32 sector, u32 count, const struct mmc_segments* segs) {
    return mmc_mmcp_read((struct mmc_sd_card*)c, sector, count, segs);
}
static int mmcp_write(void* c, u32 sector, u32 count, const struct mmc_segments* segs) {
    return mmc_mmcp_write((struct mmc_sd_card*)c, sector, count, segs);
}
static int mmcp_erase(void* c, u32 sector, u32 count) { return mmc_mmcp_erase((struct mmc_sd_card*)c, sector, count); }
static int mmcp_get_capacity(const void* c, u32* out) {
    *out = mmc_mmcp_get_capacity((const struct mmc_sd_card*)c);
    return 0;
}
static int mmcp_get_erase_unit(const void* c, u32* out) {
    *out = mmc_mmcp_get_erase_unit((const struct mmc_sd_card*)c);
    return 0;
}

const struct mmc_card_ops mmc_mmcp_card_ops = {mmcp_open,         mmcp_release,       mmcp_set_buswidth,
                                               mmcp_max_freq,     mmcp_set_freq,      mmcp_set_basefreq,
                                               mmcp_get_basefreq, mmc_mmcp_get_state, mmc_mmcp_set_state};
const struct mmc_storage_ops mmc_mmcp_storage_ops = {mmcp_read, mmcp_write, mmcp_erase, mmcp_get_capacity,
                                                     mmcp_get_erase_unit};

// Node `n` of the slot's list: card `ctx` of the layer of `type`.
static void mmc_card_set_node(struct mmc_cards* cards, int n, int type, void* ctx) {
    struct mmc_card_node* node = &cards->node[n];
    node->type = type;
    node->io = ctx;
    node->ops = type == MMC_CARD_SD ? &mmc_mmcp_card_ops : type == MMC_CARD_MMC ? &mmc_mem_card_ops : &mmc_io_card_ops;
    node->storage_ops = type == MMC_CARD_SD ? &mmc_mmcp_storage_ops : type == MMC_CARD_MMC ? &mmc_mem_storage_ops : NULL;
}

int mmc_card_count(const struct mmc_cards* cards) { return cards->count; }

void mmc_card_release(struct mmc_hw* hw, struct mmc_cards* cards) {
    for (int n = 0; n < cards->count; ++n) cards->node[n].ops->release(cards->node[n].io);
    if (hw) mmc_hw_supply_bus_power(hw, 0);
    memset(cards, 0, sizeof *cards);
}

int mmc_card_exec_retry(struct mmc_hw* hw, struct mmc_cmd* cmd, int attempts) {
    int r = MMC_ERR_FAIL;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        if ((r = mmc_hw_exec_command(hw, cmd)) == 0) return 0;
        mmc_trc_log(hw->slot, 0, r, cmd->resp_type == 0 ? 0xFFFFFFFFu : cmd->resp[0]);
        if (r == MMC_ERR_REJECTED || mmc_hw_err_recovery(hw, NULL) != 0) return r;
    }
    return r;
}

// A card's clock and width brought to the best the card and the board's limits allow:
// its fastest clock (at the limits' base clock where the controller has it), then the
// widest bus of 8, 4 and 1 bits the card takes.
static int optimize_freq_and_width(struct mmc_card_node* node) {
    const struct mmc_card_ops* ops = node->ops;
    unsigned int khz = ops->max_freq(node->io), base = ops->get_basefreq(node->io), now = base;
    const u32* limit = node->type == MMC_CARD_SD ? mmc_freq_limits[1] : node->type == MMC_CARD_MMC ? mmc_freq_limits[0] : NULL;
    if (limit && (limit[0] != 0 || limit[1] != 0)) {
        if (limit[1] != 0 && limit[1] < khz) khz = limit[1];
        if (limit[0] != 0) {
            struct mmc_hw* hw = node->type == MMC_CARD_SD ? ((struct mmc_sd_card*)node->io)->hw
                                                          : ((struct mmc_mem_card*)node->io)->hw;
            if (mmc_hwconf_check_basefreq(hw, limit[0]) == 0) base = limit[0];
            else printk("base_freq param invalid %d\n", (int)limit[0]);
        }
    }
    if ((base != now ? ops->set_basefreq(node->io, base, khz) : ops->set_freq(node->io, khz)) != 0) {
        printk("card_ops->set_basefreq NG\n");
        return MMC_ERR_STATE;
    }
    for (int width : {8, 4, 1})
        if (ops->set_buswidth(node->io, width) == 0) return 0;
    return MMC_ERR_STATE;
}

// The tuning of every node in list order: tuned, opened by its layer (bit 16 + n), and
// tuned again, since the open may have raised the card's limits (bit 24 + n).
static int mmc_card_tune(struct mmc_cards* cards, u32* progress) {
    int r;
    for (int n = 0; n < cards->count; ++n) {
        struct mmc_card_node* node = &cards->node[n];
        if ((r = optimize_freq_and_width(node)) != 0) {
            printk("optimize_freq_and_width 1[NG]\n");
            return r;
        }
        if ((r = node->ops->open(node->io)) != 0) {
            printk("card_ops->open [NG]\n");
            return r;
        }
        *progress |= 1u << (16 + n);
        if ((r = optimize_freq_and_width(node)) != 0) {
            printk("optimize_freq_and_width 2[NG]\n");
            return r;
        }
        *progress |= 1u << (24 + n);
    }
    return 0;
}

// The cards of the fixed slot's bus: CMD1 until they are ready, then RCA 1, 2 ... while a
// card answers CMD2 (progress bit 8 + RCA - 1), and each card's CSD.
static int mmc_card_open_mmc(struct mmc_hw* hw, struct mmc_cards* cards, u32* progress, int* detect_failed) {
    u32 window;
    int r = mmc_mem_detect(hw, mmc_hwconf_get_rmvblflg(hw->slot), &window);
    *detect_failed = r != 0;
    if (r) return r;
    if (mmc_hwconf_get_rmvblflg(hw->slot)) return MMC_ERR_SLOT_TYPE;
    for (u32 rca = 1; rca <= (u32)mmc_mem_supp_cardnum(); ++rca) {
        struct mmc_mem_card* card = &cards->mmc[rca - 1];
        r = mmc_mem_detect_each(hw, rca, card, rca == 1 ? NULL : &cards->mmc[0]);
        if (r == MMC_ERR_FAIL && rca > 1) break;  // no further card
        if (r) return r;
        *progress |= 1u << (8 + rca - 1);
        mmc_card_set_node(cards, (int)rca - 1, MMC_CARD_MMC, card);
        cards->count = (int)rca;
    }
    cards->type = MMC_CARD_MMC;
    for (int n = 0; n < cards->count; ++n)
        if ((r = mmc_mem_detect_get_csd(&cards->mmc[n])) != 0) return r;
    return mmc_hw_set_volt(hw, window);
}

// An SDIO card: its address and selection within a second of its detection, and its
// registers (bit 8).
static int mmc_card_open_sdio(struct mmc_hw* hw, struct mmc_cards* cards, u32* progress, u32 window) {
    struct mmc_io_card* card = &cards->io;
    memset(card, 0, sizeof *card);
    card->hw = hw;
    int r = mmc_io_address(card);
    if (r == 0) r = mmc_io_simple_open(card);
    if (r) return r;
    cards->type = MMC_CARD_SDIO;
    cards->count = 1;
    mmc_card_set_node(cards, 0, MMC_CARD_SDIO, card);
    *progress |= 1u << 8;
    return mmc_hw_set_volt(hw, window);
}

// The slot's cards from power-up to the transfer state: an SD memory card, else an SDIO
// card, else the MMC cards of the bus.
int mmc_card_open(struct mmc_hw* hw, struct mmc_cards* cards, u32* progress) {
    struct mmc_cmd cmd;
    int r;
    *progress = 0;
    memset(cards, 0, sizeof *cards);
    (void)mmc_hw_set_trans_width(hw, 1);
    (void)mmc_hw_set_clk_freq(hw, 400);
    mmc_hw_set_max_volt(hw);
    mmc_hw_supply_bus_power(hw, 1);
    msleep(1);
    // An SDIO card's I/O part starts afresh (no card answers this command).
    if ((r = mmc_io_reset_mmcio_card(hw)) != 0) return r;
    mmc_hw_set_cmd(&cmd, 0, 0, 0);
    r = mmc_hw_exec_command(hw, &cmd);
    if (r) return r;
    *progress |= 3;
    r = mmc_mmcp_detect(hw, &cards->sd.ocr);
    if (r == 0) {
        r = mmc_mmcp_detect_each(hw, &cards->sd);
        if (r == 0) r = mmc_hw_set_volt(hw, mmc_search_supported_volt(mmc_hw_get_volt(hw), cards->sd.ocr));
        // The SD layer's open tunes the card itself (its clock and bus from its SCR and
        // switch status).
        if (r == 0) r = mmc_mmcp_open(&cards->sd);
        if (r) {
            printk("card_ops->open [NG]\n");
            mmc_hw_supply_bus_power(hw, 0);
            memset(cards, 0, sizeof *cards);
            return r;
        }
        cards->type = MMC_CARD_SD;
        cards->count = 1;
        mmc_card_set_node(cards, 0, MMC_CARD_SD, &cards->sd);
        *progress |= (1u << 16) | (1u << 24);
        return 0;
    }
    printk("mmc_mmcp_detect err= 0x%X\n", (unsigned int)r);
    int detect_failed = 0;
    if (r != MMC_ERR_INIT_TIMEOUT && r != MMC_ERR_REJECTED) {
        (void)mmc_hw_err_recovery(hw, NULL);
        u32 window;
        r = mmc_io_detect(hw, &window);
        if (r == 0) {
            r = mmc_card_open_sdio(hw, cards, progress, window);
            if (r == 0) r = mmc_card_tune(cards, progress);
            if (r == 0) return 0;
        } else if (r != MMC_ERR_INIT_TIMEOUT && r != MMC_ERR_REJECTED) {
            (void)mmc_hw_err_recovery(hw, NULL);
            r = mmc_card_open_mmc(hw, cards, progress, &detect_failed);
            if (r == 0) r = mmc_card_tune(cards, progress);
            if (r == 0) return 0;
        }
    }
    if ((r == MMC_ERR_INIT_TIMEOUT || detect_failed) && hw->trc) {
        mmc_trc_set_sector_info(hw->trc, 1, 421);
        mmc_trc_set_err_status(hw->trc, r, 0xFFFFFFFFu);
        mmc_trc_write_log_data(hw->trc, 4);
    }
    mmc_card_release(hw, cards);
    return r;
}

int mmc_translate_status(int code) {
    switch (code) {
    case 0: return MMCD_ST_OK;
    case MMC_ERR_TIMEOUT: case MMC_ERR_REJECTED: case MMC_ERR_CMD: case MMC_ERR_DATA: case MMC_ERR_RESPONSE:
        return MMCD_ST_CARD;
    case MMC_ERR_UNSUPPORTED: case MMC_ERR_SLOT_TYPE: return MMCD_ST_UNSUPPORTED;
    case MMC_ERR_INIT_TIMEOUT: return MMCD_ST_INIT_TIMEOUT;
    case MMC_ERR_LOCKED: return MMCD_ST_LOCKED;
    case MMC_ERR_PROTECTED: return MMCD_ST_PROTECTED;
    default: return MMCD_ST_FAIL;
    }
}
