// The SDIO card layer: detection with CMD5, direct register access with CMD52, block and
// byte transfers with CMD53, the CCCR and FBR registers, function and interrupt enables,
// the 4-bit bus and high-speed timing.
#include "drivers/sdhost/mmc_local.h"
#include "platform/klib/delay.h"

#include <string.h>

#define SDIO_CIS_TUPLES 256  // a common CIS holds a handful: a chain longer than this is broken

static int mmc_io_check_r6(const u32* resp) { return (resp[0] & 0x2008u) != 0; }
static int mmc_io_check_r1(const u32* resp) { return (resp[0] & 0xFD3FA088u) != 0; }

// The R5 flags of a CMD52/CMD53 answer: -1 for a function or range error, -1026 for others.
static int mmc_io_r5(const u32* resp) {
    u32 flags = (resp[0] >> 20) & 0xF;
    if (flags == 0) return 0;
    return (flags & 3) ? MMC_ERR_FAIL : MMC_ERR_RESPONSE;
}

static void mmc_io_set_cmd52(struct mmc_cmd* cmd, int write, int function, u32 address, u8 data) {
    mmc_hw_set_cmd(cmd, 52, 6, (write ? 0x80000000u : 0) | (u32)function << 28 | address << 9 | (write ? data : 0));
}

static int mmc_io_check_r5(const u32* resp) { return mmc_io_r5(resp) != 0; }

// A failed command's record in the trace: the negated code and the card's response.
static void mmc_io_log_error(struct mmc_hw* hw, int code, u32 response) { mmc_trc_log(hw->slot, 0, code, response); }

// At most four attempts; a failure is logged, and for time-outs and command, data and
// response errors the controller's recovery runs before the next attempt, for CMD53 with
// the abort of the function's transfer (CMD52 writing the function to CCCR 6). A failed
// recovery is logged with the abort's response and ends the attempts.
static int mmc_io_exec_retry(struct mmc_hw* hw, struct mmc_cmd* cmd) {
    int r = MMC_ERR_FAIL;
    for (int attempt = 0; attempt < 4; ++attempt) {
        r = mmc_hw_exec_command(hw, cmd);
        if (r == 0 && (cmd->index == 52 || cmd->index == 53)) r = mmc_io_r5(cmd->resp);
        if (r == 0) return 0;
        mmc_io_log_error(hw, r, cmd->resp_type ? cmd->resp[0] : 0xFFFFFFFFu);
        if (r != MMC_ERR_TIMEOUT && r != MMC_ERR_CMD && r != MMC_ERR_DATA && r != MMC_ERR_RESPONSE) return r;
        struct mmc_cmd abort;
        int function = (int)((cmd->arg >> 28) & 7);
        mmc_io_set_cmd52(&abort, 1, 0, 0x06, (u8)function);
        abort.check = mmc_io_check_r5;
        int rec = mmc_hw_err_recovery(hw, cmd->index == 53 ? &abort : NULL);
        if (rec != 0) {
            mmc_io_log_error(hw, rec, cmd->index == 53 ? abort.resp[0] : 0xFFFFFFFFu);
            return r;
        }
    }
    return r;
}

int mmc_io_reset_mmcio_card(struct mmc_hw* hw) {
    struct mmc_cmd cmd;
    mmc_hw_set_cmd(&cmd, 52, 0, 0x80000000u | 6u << 9 | 0x08);  // RES, without a response
    int r = mmc_hw_exec_command(hw, &cmd);
    if (r) mmc_io_log_error(hw, r, 0xFFFFFFFFu);
    return r;
}

int mmc_io_detect(struct mmc_hw* hw, u32* window) {
    struct mmc_cmd cmd;
    *window = 0;
    mmc_hw_set_cmd(&cmd, 5, 5, 0);
    int r = mmc_hw_exec_command(hw, &cmd);
    if (r) return r;
    if ((cmd.resp[0] & 0x00FFFFFFu) == 0 || ((cmd.resp[0] >> 28) & 7) == 0) return MMC_ERR_FAIL;
    u32 w = mmc_search_supported_volt(mmc_hw_get_volt(hw), cmd.resp[0]);
    if (w == 0) return MMC_ERR_FAIL;
    unsigned long deadline = jiffies + msecs_to_jiffies(1000);
    for (;;) {
        mmc_hw_set_cmd(&cmd, 5, 5, w);
        if ((r = mmc_hw_exec_command(hw, &cmd)) != 0) return r;
        if (cmd.resp[0] & 0x80000000u) break;
        if (time_after(jiffies, deadline)) return MMC_ERR_INIT_TIMEOUT;
        msleep(10);
    }
    *window = w;
    return 0;
}

// The card's address (CMD3 until it gives one, within a second) and its selection, each
// command with three attempts.
int mmc_io_address(struct mmc_io_card* card) {
    struct mmc_cmd cmd;
    int r;
    unsigned long deadline = jiffies + msecs_to_jiffies(1000);
    for (;;) {
        mmc_hw_set_cmd(&cmd, 3, 8, 0);
        cmd.check = mmc_io_check_r6;
        if ((r = mmc_card_exec_retry(card->hw, &cmd, 3)) != 0) return r;
        if ((card->rca = cmd.resp[0] >> 16) != 0) break;
        if (time_after(jiffies, deadline)) return MMC_ERR_INIT_TIMEOUT;
        msleep(10);
    }
    mmc_hw_set_cmd(&cmd, 7, 2, card->rca << 16);
    cmd.check = mmc_io_check_r1;
    return mmc_card_exec_retry(card->hw, &cmd, 3);
}

// Each register call holds the controller's lock: the SDIO client's calls may come from
// several threads, and a read-modify-write of a CCCR byte must not interleave.
int mmc_io_rw_direct(struct mmc_io_card* card, int write, int function, u32 address, u8* data) {
    struct mmc_cmd cmd;
    int r = mmc_hw_lock_sem(card->hw);
    if (r) return r;
    mmc_io_set_cmd52(&cmd, write, function, address, *data);
    r = mmc_io_exec_retry(card->hw, &cmd);
    if (r == 0 && !write) *data = (u8)cmd.resp[0];
    mmc_hw_unlock_sem(card->hw);
    return r;
}

static int mmc_io_read_cccr(struct mmc_io_card* card, u32 address, u8* out) {
    return mmc_io_rw_direct(card, 0, 0, address, out);
}

// CCCR byte `address` with the bits of `mask` set to `value`'s.
static int mmc_io_update_cccr(struct mmc_io_card* card, u32 address, u8 mask, u8 value) {
    u8 old = 0;
    int r = mmc_hw_lock_sem(card->hw);
    if (r) return r;
    r = mmc_io_read_cccr(card, address, &old);
    if (r == 0) {
        u8 now = (u8)((value & mask) | (old & ~mask));
        r = mmc_io_rw_direct(card, 1, 0, address, &now);
    }
    mmc_hw_unlock_sem(card->hw);
    return r;
}

int mmc_io_simple_open(struct mmc_io_card* card) {
    u8 cis[3];
    int r;
    if ((r = mmc_io_read_cccr(card, 0x08, &card->capability)) != 0) return r;
    if ((r = mmc_io_read_cccr(card, 0x13, &card->high_speed)) != 0) return r;
    for (int i = 0; i < 3; ++i)
        if ((r = mmc_io_read_cccr(card, 0x09 + (u32)i, &cis[i])) != 0) return r;
    card->cis = (u32)cis[0] | (u32)cis[1] << 8 | (u32)cis[2] << 16;
    card->clock = (card->capability & 0x40) ? 400 : 25000;
    card->width = 1;
    return 0;
}

// The common CIS walked for the manufacturer tuple; the walk ends at the end tuple, at a
// broken tuple, past the register space or after more tuples than a CIS holds (-1).
int mmc_io_open(struct mmc_io_card* card) {
    u32 at = card->cis;
    int r;
    for (int tuples = 0;; ++tuples) {
        u8 code = 0, link = 0;
        if (tuples >= SDIO_CIS_TUPLES || at + 1 > 0x1FFFFu) return MMC_ERR_FAIL;
        if ((r = mmc_io_read_cccr(card, at, &code)) != 0) return r;
        if (code == 0 || code > 0xFE) return MMC_ERR_FAIL;
        if (code == 0x20) {
            u8 id[4];
            for (u32 i = 0; i < 4; ++i)
                if ((r = mmc_io_read_cccr(card, at + 2 + i, &id[i])) != 0) return r;
            card->manufacturer = (u16)(id[0] | id[1] << 8);
            card->card_id = (u16)(id[2] | id[3] << 8);
            break;
        }
        if ((r = mmc_io_read_cccr(card, at + 1, &link)) != 0) return r;
        at += (u32)link + 2;
    }
    return mmc_io_ctrl_irq_master(card, 1);
}

// The master interrupt enable (CCCR 4 bit 0).
int mmc_io_ctrl_irq_master(struct mmc_io_card* card, int on) {
    return mmc_io_update_cccr(card, 0x04, 0x01, on ? 0x01 : 0);
}

unsigned int mmc_io_max_freq(const struct mmc_io_card* card) {
    if (card->capability & 0x40) return 400;
    return (card->high_speed & 0x01) ? 50000 : 25000;
}

// The card's high-speed timing (EHS) follows the clock across 25 MHz, and the host's with it.
static int mmc_io_set_card_freq(void* ctx, unsigned int khz) {
    struct mmc_io_card* card = (struct mmc_io_card*)ctx;
    int r = mmc_io_update_cccr(card, 0x13, 0x02, khz > 25000 ? 0x02 : 0);
    if (r == 0) mmc_hw_set_high_speed_mode(card->hw, khz > 25000);
    return r;
}

int mmc_io_set_freq(struct mmc_io_card* card, unsigned int khz) {
    if (khz > mmc_io_max_freq(card)) return MMC_ERR_FAIL;
    int r = mmc_set_freq_helper(card, khz, card->hw, mmc_io_set_card_freq);
    if (r) return r;
    card->clock = khz;
    return 0;
}

// A base clock the controller has, then the card clock at it.
int mmc_io_set_basefreq(struct mmc_io_card* card, unsigned int mhz, unsigned int khz) {
    if (khz > mmc_io_max_freq(card)) return MMC_ERR_FAIL;
    if (mmc_hwconf_check_basefreq(card->hw, mhz) != 0 || mmc_hwconf_set_basefreq(card->hw, mhz) != 0)
        return MMC_ERR_FAIL;
    return mmc_io_set_freq(card, khz);
}

unsigned int mmc_io_get_basefreq(const struct mmc_io_card* card) { return mmc_hwconf_get_basefreq(card->hw); }

// The card's bus width (CCCR 7 bits 1-0).
static int mmc_io_set_card_buswidth(void* ctx, int width) {
    return mmc_io_update_cccr((struct mmc_io_card*)ctx, 0x07, 0x03, width == 4 ? 2 : 0);
}

int mmc_io_set_buswidth(struct mmc_io_card* card, int width) {
    if (width != 1 && width != 4) return MMC_ERR_FAIL;
    if (width == 4 && (card->capability & 0x40) && !(card->capability & 0x80)) return MMC_ERR_FAIL;
    int r = mmc_io_ctrl_irq_master(card, 0);
    if (r == 0) r = mmc_set_buswidth_helper(card, width, card->hw, mmc_io_set_card_buswidth);
    int e = mmc_io_ctrl_irq_master(card, 1);  // on again, also after a failure
    if (r == 0) card->width = width;
    return r ? r : e;
}

int mmc_io_control_func(struct mmc_io_card* card, int function, int on) {
    return mmc_io_update_cccr(card, 0x02, (u8)(1u << function), on ? 0xFF : 0);
}

int mmc_io_control_irq(struct mmc_io_card* card, int function, int on) {
    return mmc_io_update_cccr(card, 0x04, (u8)(1u << function), on ? 0xFF : 0);
}

void mmc_io_get_vendor_id(const struct mmc_io_card* card, u8* out4) {
    out4[0] = (u8)card->manufacturer;
    out4[1] = (u8)(card->manufacturer >> 8);
    out4[2] = (u8)card->card_id;
    out4[3] = (u8)(card->card_id >> 8);
}

// CMD53 over `segs`: `count` bytes in byte mode, else `count` blocks of `block_size` (the
// function's block size is written to its FBR first when it differs).
int mmc_io_rw_extend(struct mmc_io_card* card, int write, int function, u32 address, int block_mode, int op_code,
                     u32 count, u32 block_size, const struct mmc_segments* segs) {
    struct mmc_cmd cmd;
    int r = mmc_hw_lock_sem(card->hw);
    if (r) return r;
    if (block_mode && card->block_size[function] != block_size) {
        u8 lo = (u8)block_size, hi = (u8)(block_size >> 8);
        if ((r = mmc_io_rw_direct(card, 1, 0, (u32)function * 0x100 + 0x10, &lo)) == 0)
            r = mmc_io_rw_direct(card, 1, 0, (u32)function * 0x100 + 0x11, &hi);
        if (r) {
            mmc_hw_unlock_sem(card->hw);
            return r;
        }
        card->block_size[function] = (u16)block_size;
    }
    mmc_hw_set_cmd(&cmd, 53, 6,
                   (write ? 0x80000000u : 0) | (u32)function << 28 | (u32)(block_mode ? 1 : 0) << 27 |
                       (u32)(op_code == 1 ? 1 : 0) << 26 | address << 9 | (count == 512 ? 0 : count));
    cmd.kind = write ? 4 : 3;
    cmd.block_size = (u16)(block_mode ? block_size : count);
    cmd.block_count = (u16)(block_mode ? count : 1);
    cmd.segments = segs;
    r = mmc_io_exec_retry(card->hw, &cmd);
    mmc_hw_unlock_sem(card->hw);
    return r;
}

void mmc_io_release(struct mmc_io_card* card) {
    if (card->hw) mmc_hw_deregister_mmcio_handler(card->hw);
    memset(card, 0, sizeof *card);
}

int mmc_io_register_mmcio_handler(struct mmc_io_card* card, mmc_cardint_handler handler, void* arg) {
    return mmc_hw_register_mmcio_handler(card->hw, handler, arg);
}

void mmc_io_deregister_mmcio_handler(struct mmc_io_card* card) { mmc_hw_deregister_mmcio_handler(card->hw); }

void mmc_io_start_irq(struct mmc_io_card* card) { mmc_hw_lock_card_int(card->hw); }
void mmc_io_complete_irq(struct mmc_io_card* card) { mmc_hw_unlock_card_int(card->hw); }

// ---- saved settings and the layer's operations ------------------------------------------------

// An SDIO card's settings kept across a suspend, with its client's interrupt handler.
struct mmc_io_state_t {
    int in_use;
    int width;
    unsigned int clock, base;
    struct mmc_hw_state hw;
};
// One a slot: either slot may hold an SDIO card across a suspend.
static struct mmc_io_state_t mmc_io_states[MMC_SLOTS];

void mmc_io_init(void) { memset(mmc_io_states, 0, sizeof mmc_io_states); }

static void mmc_io_free_state(void* state) { ((struct mmc_io_state_t*)state)->in_use = 0; }

static void* mmc_io_get_state(void* ctx, void (**free_state)(void*)) {
    const struct mmc_io_card* card = (const struct mmc_io_card*)ctx;
    struct mmc_io_state_t* st = NULL;
    for (struct mmc_io_state_t& free_one : mmc_io_states)
        if (!free_one.in_use && st == NULL) st = &free_one;
    if (st == NULL) return NULL;
    st->in_use = 1;
    st->width = card->width;
    st->clock = card->clock;
    st->base = mmc_io_get_basefreq(card);
    mmc_hw_get_state(card->hw, &st->hw);
    *free_state = mmc_io_free_state;
    return st;
}

static int mmc_io_set_state(void* ctx, const void* saved) {
    struct mmc_io_card* card = (struct mmc_io_card*)ctx;
    const struct mmc_io_state_t* st = (const struct mmc_io_state_t*)saved;
    int r = 0;
    if (st->base != mmc_io_get_basefreq(card)) r = mmc_io_set_basefreq(card, st->base, st->clock);
    else if (st->clock != card->clock) r = mmc_io_set_freq(card, st->clock);
    if (r == 0 && st->width != card->width) r = mmc_io_set_buswidth(card, st->width);
    if (r == 0) mmc_hw_set_state(card->hw, &st->hw);
    return r;
}

static int io_open(void* c) { return mmc_io_open((struct mmc_io_card*)c); }
static void io_release(void* c) { mmc_io_release((struct mmc_io_card*)c); }
static int io_set_buswidth(void* c, int w) { return mmc_io_set_buswidth((struct mmc_io_card*)c, w); }
static unsigned int io_max_freq(const void* c) { return mmc_io_max_freq((const struct mmc_io_card*)c); }
static int io_set_freq(void* c, unsigned int khz) { return mmc_io_set_freq((struct mmc_io_card*)c, khz); }
static int io_set_basefreq(void* c, unsigned int mhz, unsigned int khz) {
    return mmc_io_set_basefreq((struct mmc_io_card*)c, mhz, khz);
}
static unsigned int io_get_basefreq(const void* c) { return mmc_io_get_basefreq((const struct mmc_io_card*)c); }

const struct mmc_card_ops mmc_io_card_ops = {io_open,         io_release,       io_set_buswidth,
                                             io_max_freq,     io_set_freq,      io_set_basefreq,
                                             io_get_basefreq, mmc_io_get_state, mmc_io_set_state};
