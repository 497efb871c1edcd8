// SD host controller access: one controller state per open slot, one command at a time
// with ADMA2 data phases, the interrupt path, error recovery, clock, width and power, and
// the reject mark user space sets when a card is pulled.
#include "drivers/sdhost/mmc_local.h"
#include "platform/klib/delay.h"
#include "platform/klib/dma.h"
#include "platform/klib/gpio.h"
#include "platform/klib/interrupt.h"
#include "platform/klib/io.h"
#include "platform/klib/slab.h"
#include "platform/klib/spinlock.h"

#include <string.h>

// Offsets are in bytes, since the base is cast to u8 first. Each access has to use the register's
// own width, and the WR forms cut the value to that width, so an int expression such as clock & ~4
// can be passed as it is.
#define RD32(hw, off) readl((const volatile u8*)(hw)->regs + (off))
#define WR32(hw, off, v) writel((u32)(v), (volatile u8*)(hw)->regs + (off))
#define RD16(hw, off) readw((const volatile u8*)(hw)->regs + (off))
#define WR16(hw, off, v) writew((u16)(v), (volatile u8*)(hw)->regs + (off))
#define RD8(hw, off) readb((const volatile u8*)(hw)->regs + (off))
#define WR8(hw, off, v) writeb((u8)(v), (volatile u8*)(hw)->regs + (off))

static const struct {
    u32 phys;
    unsigned int irq;
} mmc_slot[MMC_SLOTS] = {{SDHC_SLOT0_PHYS, SDHC_SLOT0_IRQ}, {SDHC_SLOT1_PHYS, SDHC_SLOT1_IRQ}};

// Kept per slot and outside mmc_hw, so a reject is remembered even while no controller is open on
// the slot. hw is set at the end of a successful open and cleared at the start of release.
static struct {
    struct mmc_hw* hw;
    int rejected;
} reject_info[MMC_SLOTS];
// Controllers that may still be opened. It is 0 until mmc_hw_init runs, so an open before that
// returns NULL.
static int mmc_hw_budget;
// Power waits a slot's new controllers take instead of their defaults (command 0xF6).
static struct {
    // Tells an override of 0 ms apart from no override.
    int valid;
    unsigned int on_ms, off_ms;
} mmc_wait_override[MMC_SLOTS];

// Forgets open controllers, reject marks and wait overrides, so it has to run before the first
// mmc_hw_open.
int mmc_hw_init(void) {
    mmc_hw_budget = 2;
    memset(reject_info, 0, sizeof reject_info);
    memset(mmc_wait_override, 0, sizeof mmc_wait_override);
    mmc_hwconf_init();
    mmc_os_init();
    return 0;
}

// The bits go into int_status before the flag wakes the waiter, which reads int_status to learn
// the outcome. Interrupts are off for the OR because both the interrupt handler and mmc_hw_reject
// come through here.
static void mmc_hw_set_events(struct mmc_hw* hw, u32 bits) {
    unsigned long flags;
    local_irq_save(flags);
    hw->int_status |= bits;
    local_irq_restore(flags);
    mmc_os_set_eventflag(&hw->flags, bits);
}

// 0 when a wanted event came, -4 on time-out, -3 on a signal.
static int mmc_hw_wait_events(struct mmc_hw* hw, u32 bits, unsigned int ms) {
    return mmc_os_wait_eventflag(&hw->flags, bits, ms);
}

static int mmc_hw_irq_handler(int irq, void* cookie) {
    struct mmc_hw* hw = (struct mmc_hw*)cookie;
    u32 status = RD32(hw, SDHC_INT_STATUS);
    if (status & SDHC_INT_CARD) {
        if (hw->cardint_handler) {
            hw->cardint_handler(irq, hw->cardint_arg);
        } else {
            // The card holds this interrupt up until it is served, so with no handler to serve it
            // the source is masked or it would fire again at once.
            WR32(hw, SDHC_INT_ENABLE, RD32(hw, SDHC_INT_ENABLE) & ~SDHC_INT_CARD);
            printk("[HW]no registered cardint hndl\n");
        }
    }
    // Writing back just the bits that were read acknowledges those and leaves any raised since
    // then pending.
    WR32(hw, SDHC_INT_STATUS, status);
    mmc_hw_set_events(hw, status);
    return 0;
}

// Type 0 resets the command line, 1 the data line, 2 the whole controller and 3 both lines. The
// reset bits clear themselves when done; they are polled every 10 ms, for about 100 ms at most.
int mmc_hw_sw_reset(struct mmc_hw* hw, int type) {
    static const u8 bits[4] = {0x02, 0x04, 0x01, 0x06};
    if (type < 0 || type > 3) return MMC_ERR_FAIL;
    WR8(hw, SDHC_SOFTWARE_RESET, bits[type]);
    for (int waited = 0; RD8(hw, SDHC_SOFTWARE_RESET) & 7; waited += 10) {
        if (waited >= 100) return MMC_ERR_TIMEOUT;
        msleep(10);
    }
    return 0;
}

int mmc_hw_init_host_ctrl(struct mmc_hw* hw) {
    int r = mmc_hw_sw_reset(hw, 2);
    if (r) return r;
    // Bit 0 starts the internal clock and bit 1 reports it stable. The card's clock, bit 2, stays
    // off until a command or a card interrupt handler needs it.
    WR16(hw, SDHC_CLOCK_CONTROL, 0x0001);
    for (int waited = 0; !(RD16(hw, SDHC_CLOCK_CONTROL) & 2); waited += 10) {
        if (waited >= 100) return MMC_ERR_TIMEOUT;  // a clock that never settles: bounded
        msleep(10);
    }
    // The voltage windows the controller offers, lowest first: 1.8 V, 3.0 V, 3.3 V.
    u32 caps = RD32(hw, SDHC_CAPABILITIES);
    int n = 0;
    // A zero entry ends the list, and mmc_hw_set_volt stops its search there.
    memset(hw->volt, 0, sizeof hw->volt);
    if (caps & (1u << 26)) hw->volt[n++] = 0x00000080u;
    if (caps & (1u << 25)) hw->volt[n++] = 0x00060000u;
    if (caps & (1u << 24)) hw->volt[n++] = 0x00300000u;
    // The whole register is written, so this also puts the bus back to 1 bit and normal speed.
    WR8(hw, SDHC_HOST_CONTROL, 0x10);
    // Set once. It covers every bit that the command masks use, so which interrupts arrive is then
    // decided by SDHC_INT_ENABLE alone.
    WR32(hw, SDHC_SIGNAL_ENABLE, 0x037F0103u);
    WR8(hw, SDHC_TIMEOUT_CONTROL, 4);
    mmc_hw_set_max_volt(hw);
    return 0;
}

// Picks the highest voltage offered, in the order 3.3 V, 3.0 V, 1.8 V, and keeps bit 0, so the bus
// power stays on or off as it was.
void mmc_hw_set_max_volt(struct mmc_hw* hw) {
    u32 caps = RD32(hw, SDHC_CAPABILITIES);
    u8 volt = (caps & (1u << 24)) ? 0x0E : (caps & (1u << 25)) ? 0x0C : 0x0A;
    WR8(hw, SDHC_POWER_CONTROL, (u8)((RD8(hw, SDHC_POWER_CONTROL) & 1) | volt));
}

// A window of `volt`; a change of voltage switches the bus power off first and gives it
// back as it was with the new voltage.
int mmc_hw_set_volt(struct mmc_hw* hw, u32 window) {
    int known = 0;
    // The search ends at the first zero entry before comparing it, so a window of 0 is refused
    // like one the controller does not offer.
    for (int i = 0; i < 4 && hw->volt[i] != 0; ++i) known |= hw->volt[i] == window;
    if (!known) return MMC_ERR_FAIL;
    u8 volt = window == 0x80u ? 0x0A : window == 0x60000u ? 0x0C : 0x0E;
    u8 power = RD8(hw, SDHC_POWER_CONTROL);
    // With the voltage already selected, the bus power is not interrupted.
    if ((power & 0x0E) == volt) return 0;
    WR8(hw, SDHC_POWER_CONTROL, (u8)(power & ~1));
    WR8(hw, SDHC_POWER_CONTROL, (u8)(volt | (power & 1)));
    return 0;
}

const u32* mmc_hw_get_volt(struct mmc_hw* hw) { return hw->volt; }

void mmc_hw_clock_enable(struct mmc_hw* hw, int on) {
    u16 clock = RD16(hw, SDHC_CLOCK_CONTROL);
    WR16(hw, SDHC_CLOCK_CONTROL, on ? (clock | 4) : (clock & ~4));
}

// 8 bits need capability bit 18. mmc_hw_set_trans_width does not look at it, so ask here first.
int mmc_hw_check_trans_width(struct mmc_hw* hw, int width) {
    if (width == 1 || width == 4) return 0;
    if (width == 8 && (RD32(hw, SDHC_CAPABILITIES) & (1u << 18))) return 0;
    return MMC_ERR_FAIL;
}

// Locks nest: the card interrupt stays masked until each lock has had its unlock. The count starts
// at 1 in mmc_hw_open, and registering a handler takes that one away.
void mmc_hw_lock_card_int(struct mmc_hw* hw) {
    unsigned long flags;
    local_irq_save(flags);
    WR32(hw, SDHC_INT_ENABLE, RD32(hw, SDHC_INT_ENABLE) & ~SDHC_INT_CARD);
    ++hw->cardint_lock;
    local_irq_restore(flags);
}

void mmc_hw_unlock_card_int(struct mmc_hw* hw) {
    unsigned long flags;
    local_irq_save(flags);
    // An unlock at count 0 does nothing, so the count never goes negative.
    if (hw->cardint_lock > 0 && --hw->cardint_lock == 0)
        WR32(hw, SDHC_INT_ENABLE, RD32(hw, SDHC_INT_ENABLE) | SDHC_INT_CARD);
    local_irq_restore(flags);
}

int mmc_hw_register_mmcio_handler(struct mmc_hw* hw, mmc_cardint_handler handler, void* arg) {
    if (hw->cardint_handler) return MMC_ERR_FAIL;
    // The argument is stored before the handler, and the interrupt is unmasked after both, so the
    // interrupt path never calls a handler with a stale argument.
    hw->cardint_arg = arg;
    hw->cardint_handler = handler;
    mmc_hw_unlock_card_int(hw);
    // The clock then keeps running between commands, because mmc_hw_exec_command puts the clock
    // bit back as it found it.
    mmc_hw_clock_enable(hw, 1);
    return 0;
}

void mmc_hw_deregister_mmcio_handler(struct mmc_hw* hw) {
    // Without a handler nothing is undone, which keeps the lock count balanced when this is called
    // twice.
    if (hw->cardint_handler == NULL) return;
    mmc_hw_clock_enable(hw, 0);
    // Masked before the handler is cleared, so the interrupt path does not find the pointer gone
    // halfway.
    mmc_hw_lock_card_int(hw);
    hw->cardint_handler = NULL;
    hw->cardint_arg = NULL;
}

// The functions here do not take this semaphore themselves; a caller that shares the controller
// has to hold it around its command sequence.
int mmc_hw_lock_sem(struct mmc_hw* hw) { return mmc_os_lock_sem_long(&hw->sem); }
void mmc_hw_unlock_sem(struct mmc_hw* hw) { mmc_os_unlock_sem_long(&hw->sem); }

void mmc_hw_get_state(struct mmc_hw* hw, struct mmc_hw_state* out) {
    out->handler = hw->cardint_handler;
    out->arg = hw->cardint_arg;
}

void mmc_hw_set_state(struct mmc_hw* hw, const struct mmc_hw_state* state) {
    // Registering fails while a handler is present, so the current one goes first. A saved state
    // without a handler leaves none registered.
    mmc_hw_deregister_mmcio_handler(hw);
    if (state->handler) (void)mmc_hw_register_mmcio_handler(hw, state->handler, state->arg);
}

struct mmc_hw* mmc_hw_open(int slot) {
    struct mmc_hw* hw;
    if (slot < 0 || slot >= MMC_SLOTS || mmc_hw_budget <= 0) return NULL;
    hw = (struct mmc_hw*)kzalloc(sizeof *hw, GFP_KERNEL);
    if (hw == NULL) return NULL;
    // A new open starts with the reject mark clear; otherwise its first command would be refused.
    reject_info[slot].rejected = 0;
    hw->slot = slot;
    hw->irq = mmc_slot[slot].irq;
    if (mmc_hwconf_system_on(hw, slot) != 0) {
        kfree(hw);
        return NULL;
    }
    // Flag and semaphore are set up before the interrupt handler is registered, since an interrupt
    // may set the flag right away.
    mmc_os_init_eventflag(&hw->flags);
    mmc_os_init_sem_long(&hw->sem);
    hw->regs = ioremap(mmc_slot[slot].phys, SDHC_WINDOW);
    hw->adma = (u32*)mmc_os_alloc_hw_d_tbl();  // 512 descriptors of 8 bytes
    hw->bounce = (u8*)mmc_os_alloc_io_buffer(512);
    hw->on_wait = slot == 0 ? 500 : 100;
    hw->off_wait = 500;
    // Overrides are read only here, so a later mmc_setwaittime does not change a controller that
    // is already open.
    if (mmc_wait_override[slot].valid) mmc_hw_set_wait_time(hw, mmc_wait_override[slot].on_ms, mmc_wait_override[slot].off_ms);
    // Registering the handler is the last term, so it happens only when all the memory is there,
    // and a failure here leaves no handler to remove.
    if (hw->regs == NULL || hw->adma == NULL || hw->bounce == NULL ||
        mmc_os_register_int_handler(hw->irq, mmc_hw_irq_handler, hw) != 0) {
        mmc_os_free_hw_d_tbl(hw->adma);
        mmc_os_free_io_buffer(hw->bounce);
        if (hw->regs) iounmap(hw->regs);
        mmc_hwconf_system_off(hw);
        kfree(hw);
        return NULL;
    }
    int stable = 0;
    if (mmc_hw_init_host_ctrl(hw) == 0) {
        // Waits about a second for the card detect state to settle. A failed controller set-up
        // skips the wait and takes the same clean-up below.
        for (int waited = 0; waited <= 1000; waited += 10) {
            if (RD32(hw, SDHC_PRESENT_STATE) & SDHC_PS_CARD_STABLE) {
                stable = 1;
                break;
            }
            msleep(10);
        }
    }
    if (!stable) {
        // The handler goes first, because it reads the registers and the state freed after it.
        mmc_os_deregister_int_handler(hw->irq);
        mmc_os_free_hw_d_tbl(hw->adma);
        mmc_os_free_io_buffer(hw->bounce);
        iounmap(hw->regs);
        mmc_hwconf_system_off(hw);
        kfree(hw);
        return NULL;
    }
    hw->cardint_lock = 1;  // no handler yet: the card interrupt stays masked
    // Taken only on success, so the failure paths above have nothing to give back.
    --mmc_hw_budget;
    // Published last, so mmc_hw_reject posts events only to a finished controller.
    reject_info[slot].hw = hw;
    return hw;
}

void mmc_hw_release(struct mmc_hw* hw) {
    if (hw == NULL) return;
    // Unpublished first, so a later mmc_hw_reject only sets the mark and does not touch memory
    // about to be freed.
    reject_info[hw->slot].hw = NULL;
    mmc_hw_deregister_mmcio_handler(hw);
    mmc_os_deregister_int_handler(hw->irq);
    // Needs the register mapping, so it comes before iounmap.
    WR8(hw, SDHC_POWER_CONTROL, 0);
    mmc_os_free_hw_d_tbl(hw->adma);
    mmc_os_free_io_buffer(hw->bounce);
    iounmap(hw->regs);
    mmc_hwconf_system_off(hw);
    ++mmc_hw_budget;
    kfree(hw);
}

// Wipes the whole command, so kind, block sizes, buffers and check have to be filled in
// afterwards. Kind 3 is a data read, 4 a data write, 2 an abort; the 5 set here means none of
// these.
void mmc_hw_set_cmd(struct mmc_cmd* cmd, u8 index, u8 resp_type, u32 arg) {
    memset(cmd, 0, sizeof *cmd);
    cmd->index = index;
    cmd->resp_type = resp_type;
    cmd->arg = arg;
    cmd->kind = 5;
}

// The low two bits give the response length, with 3 for 48 bits plus busy; 0x08 adds the CRC check
// and 0x10 the index check. Types 2 and 7, the busy ones, are those that mmc_hw_exec_command also
// waits on for the transfer end.
static u8 mmc_hw_resp_bits(u8 type) {
    switch (type) {
    case 1: case 6: case 8: case 9: return 0x1A;
    case 2: case 7: return 0x1B;
    case 3: return 0x09;
    case 4: case 5: return 0x02;
    default: return 0;
    }
}

// The ADMA2 table of a data command: one descriptor per entry, at most 512.
static int mmc_hw_build_adma(struct mmc_hw* hw, const struct mmc_cmd* cmd) {
    u32 bytes = (u32)cmd->block_size * cmd->block_count;
    int n = 0;
    if (cmd->single) {
        // The length sits in the upper 16 bits, where 0 stands for 65536. A 512-byte buffer gives
        // 0x02000000 plus the flags.
        hw->adma[0] = (bytes == 65536 ? 0 : bytes << 16) | SDHC_ADMA_TRAN | SDHC_ADMA_VALID | SDHC_ADMA_END;
        hw->adma[1] = virt_to_bus(cmd->single);
        return 0;
    }
    const struct mmc_segments* s = cmd->segments;
    if (s == NULL || s->count < 1 || s->count > SDHC_ADMA_MAX_DESCRIPTORS) return MMC_ERR_FAIL;
    // The table follows the segment list's own byte total, while the block registers use
    // block_size and block_count, so the caller has to make the two agree.
    u32 left = s->bytes;
    for (int i = 0; i < s->count && left > 0; ++i) {
        // Only the first entry is entered at an offset. With two 4096-byte entries, first_offset
        // 512 and 4096 bytes in all, the descriptors cover 3584 and 512 bytes.
        u32 skip = i == 0 ? s->first_offset : 0;
        u32 len = sg_dma_len(&s->sg[i]) - skip;
        if (len > left) len = left;
        if (len == 0 || len > 65536) return MMC_ERR_FAIL;
        hw->adma[2 * n] = (len == 65536 ? 0 : len << 16) | SDHC_ADMA_TRAN | SDHC_ADMA_VALID;
        hw->adma[2 * n + 1] = sg_dma_address(&s->sg[i]) + skip;
        left -= len;
        ++n;
    }
    // Refuses an empty transfer and a list that ends before its byte total is reached.
    if (n == 0 || left != 0) return MMC_ERR_FAIL;
    // The end mark goes on the last descriptor filled, which may come before the last list entry.
    hw->adma[2 * (n - 1)] |= SDHC_ADMA_END;
    return 0;
}

// Runs one command from set-up to result, and sleeps on the way, so it cannot be called from
// interrupt context. After the reject check all paths leave through out, which restores the clock
// bit and the interrupt enables.
int mmc_hw_exec_command(struct mmc_hw* hw, struct mmc_cmd* cmd) {
    int data = cmd->kind == 3 || cmd->kind == 4;
    int busy = cmd->resp_type == 2 || cmd->resp_type == 7;
    // The interrupts this command needs: command end and errors for all, with transfer end and
    // data errors added for data, or transfer end and data time-out for busy responses.
    u32 mask = data ? 0x037F0003u : busy ? 0x001F0003u : 0x000F0001u;
    // An abort waits only for the command line, because the data line may still be held by the
    // transfer it is to stop.
    u32 inhibit = (data || busy) && cmd->kind != 2 ? 3u : 1u;
    u16 clock = RD16(hw, SDHC_CLOCK_CONTROL);
    int r = 0;
    unsigned long flags;
    local_irq_save(flags);
    // Events left by an earlier command would otherwise end this one's waits at once.
    hw->flags.bits = 0;
    hw->int_status = 0;
    local_irq_restore(flags);
    // Checked after the clearing above: a reject whose event was just wiped is still seen through
    // its mark, and a later one posts a new event.
    if (reject_info[hw->slot].rejected) return MMC_ERR_REJECTED;
    mmc_trc_set_cmd_history(hw->trc, cmd->index);
    WR32(hw, SDHC_INT_ENABLE, RD32(hw, SDHC_INT_ENABLE) | mask);  // the card interrupt's bit kept
    if (!(clock & 4)) WR16(hw, SDHC_CLOCK_CONTROL, clock | 4);
    for (int waited = 0; RD32(hw, SDHC_PRESENT_STATE) & inhibit; waited += 10) {
        if (waited >= 100) {
            r = MMC_ERR_TIMEOUT;
            goto out;
        }
        msleep(10);
    }
    if (data) {
        r = mmc_hw_build_adma(hw, cmd);
        if (r) goto out;
        WR32(hw, SDHC_ADMA_ADDRESS, virt_to_bus(hw->adma));
        WR16(hw, SDHC_BLOCK_SIZE, cmd->block_size);
        WR16(hw, SDHC_BLOCK_COUNT, cmd->block_count);
        // Blocks under 512 bytes go without the block count bit. A read of 8 blocks of 512 bytes
        // sets the DMA, block count, read and multi bits.
        u16 mode = SDHC_TM_DMA | (cmd->block_size >= 512 ? SDHC_TM_BLOCK_COUNT : 0) |
                   (cmd->auto_cmd12 ? SDHC_TM_AUTO_CMD12 : 0) | (cmd->kind == 3 ? SDHC_TM_READ : 0) |
                   (cmd->block_count > 1 ? SDHC_TM_MULTI : 0);
        WR16(hw, SDHC_TRANSFER_MODE, mode);
        // The longest data time-out the register offers, in place of the 4 set at start-up. It
        // stays in force afterwards.
        WR8(hw, SDHC_TIMEOUT_CONTROL, 0x0E);
    } else {
        WR16(hw, SDHC_TRANSFER_MODE, 0);
    }
    WR32(hw, SDHC_ARGUMENT, cmd->arg);
    // This write starts the command, so argument, transfer mode and table address must already be
    // in place. Index 13 with response type 1 and no data gives 0x0D1A.
    WR16(hw, SDHC_COMMAND, (u16)(cmd->index << 8 | (cmd->kind == 2 ? 0xC0 : 0) | (data ? SDHC_CMD_DATA : 0) |
                                 mmc_hw_resp_bits(cmd->resp_type)));
    r = mmc_hw_wait_events(hw, 0x000F0081u, 1000);
    if (r) goto out;
    if (cmd->resp_type == 3) {
        for (int i = 0; i < 4; ++i) cmd->resp[i] = RD32(hw, SDHC_RESPONSE + 4 * i);
    } else if (cmd->resp_type != 0) {
        cmd->resp[0] = RD32(hw, SDHC_RESPONSE);
    }
    // A reject is tested first, so it wins over errors that came along with it.
    if (hw->int_status & SDHC_INT_REJECT) {
        r = MMC_ERR_REJECTED;
    } else if (hw->int_status & SDHC_INT_CMD_ERRORS) {
        // Command time-out and CRC error together are the controller's sign of a conflict on the
        // command line.
        r = (hw->int_status & 0x30000u) == 0x30000u ? MMC_ERR_CMD_CONFLICT : MMC_ERR_CMD;
    } else if (!(hw->int_status & SDHC_INT_CMD_COMPLETE)) {
        r = MMC_ERR_STATE;
    }
    if (r) {
        printk("NG @mmc_hw_chk_cmd_int() int_stat = 0x%08X\n", hw->int_status);
        goto out;
    }
    if (cmd->resp_type != 0 && cmd->check) {
        // Runs before the data phase is waited for; a non-zero result ends the command and stays
        // in check_result for the caller.
        cmd->check_result = cmd->check(cmd->resp);
        if (cmd->check_result) {
            printk("NG @response check\n");
            r = MMC_ERR_RESPONSE;
            goto out;
        }
    }
    if (data || busy) {
        // The command-phase bits are taken out because they have already come and would end this
        // wait early. A data command is left with 0x03700002, a busy one with 0x00100002, each
        // plus the reject bit.
        r = mmc_hw_wait_events(hw, (mask & ~0x000F0001u) | SDHC_INT_REJECT, 10000);
        if (r == 0 || hw->int_status & SDHC_INT_REJECT) {
            if (hw->int_status & SDHC_INT_REJECT) r = MMC_ERR_REJECTED;
            else if (hw->int_status & SDHC_INT_DATA_ERRORS) r = MMC_ERR_DATA;
            else if (!(hw->int_status & SDHC_INT_XFER_COMPLETE)) r = MMC_ERR_STATE;
        }
    }
    // A successful abort leaves the stopped transfer's state in the controller, so both lines are
    // reset.
    if (r == 0 && cmd->kind == 2) r = mmc_hw_sw_reset(hw, 3);
out:
    if (r) {
        mmc_trc_set_int_status(hw->trc, hw->int_status);
        mmc_trc_rec_current_host_reg(hw->trc);
    }
    // Only the clock bit goes back to its earlier value: off if this command turned it on, still
    // on if a card interrupt handler needs it.
    WR16(hw, SDHC_CLOCK_CONTROL, (RD16(hw, SDHC_CLOCK_CONTROL) & ~4) | (clock & 4));
    // No command mask holds the card interrupt's bit, so its enable survives.
    WR32(hw, SDHC_INT_ENABLE, RD32(hw, SDHC_INT_ENABLE) & ~mask);
    return r;
}

// The lines a failed command left in error reset; the follow-up (a data command's stop, an
// SDIO transfer's abort) brings the card out of its transfer, and its failure is the result.
int mmc_hw_err_recovery(struct mmc_hw* hw, struct mmc_cmd* follow_up) {
    // Relies on int_status of the failed command. mmc_hw_exec_command clears it, so call this
    // before any other command, and keep both resets ahead of the follow-up.
    if (hw->int_status & SDHC_INT_CMD_ERRORS) (void)mmc_hw_sw_reset(hw, 0);
    if (hw->int_status & SDHC_INT_DATA_ERRORS) (void)mmc_hw_sw_reset(hw, 1);
    if (follow_up != NULL) {
        int r = mmc_hw_exec_command(hw, follow_up);
        if (r) return r;
    }
    udelay(40);
    // Success needs all data lines high; a card still holding one low is busy.
    return (RD32(hw, SDHC_PRESENT_STATE) & SDHC_PS_DAT_LEVELS) == SDHC_PS_DAT_LEVELS ? 0 : MMC_ERR_STATE;
}

int mmc_hw_set_clk_freq(struct mmc_hw* hw, unsigned int khz) {
    u16 clock = RD16(hw, SDHC_CLOCK_CONTROL);
    u16 enable = clock & 4;
    unsigned int base = ((RD32(hw, SDHC_CAPABILITIES) >> 8) & 0x3F) * 1000;
    u16 value = 0;
    unsigned int divider = 1;
    // The card clock is stopped while the divider changes, and the old divider is cleared.
    WR16(hw, SDHC_CLOCK_CONTROL, clock & ~4 & 0x00FF);
    // Doubles the divider until the clock is at or below khz. With a 50000 kHz base, 400 gives
    // divider 128, field 0x40 and 390 kHz. It stops at 256, so a lower request gets base / 256 and
    // still returns 0.
    while (base / divider > khz && divider < 256) {
        divider <<= 1;
        value = (u16)((divider / 2) << 8);
    }
    WR16(hw, SDHC_CLOCK_CONTROL, (RD16(hw, SDHC_CLOCK_CONTROL) & 0x00FF) | value | enable);
    return 0;
}

unsigned int mmc_hw_get_clk_freq(struct mmc_hw* hw) {
    unsigned int base = ((RD32(hw, SDHC_CAPABILITIES) >> 8) & 0x3F) * 1000;
    unsigned int field = RD16(hw, SDHC_CLOCK_CONTROL) >> 8;
    // The field holds half the divider, and 0 means undivided: 0x40 on a 50000 kHz base reads back
    // as 390.
    return field == 0 ? base : base / (field * 2);
}

// Bit 0x20 selects 8 bits and 0x02 selects 4. Width 8 leaves 0x02 as it was, which is why
// mmc_hw_get_trans_width tests 0x20 first.
int mmc_hw_set_trans_width(struct mmc_hw* hw, int width) {
    u8 hc = RD8(hw, SDHC_HOST_CONTROL);
    if (width == 1) hc &= (u8)~0x22;
    else if (width == 4) hc = (u8)((hc & ~0x20) | 0x02);
    else if (width == 8) hc |= 0x20;
    else return MMC_ERR_FAIL;
    WR8(hw, SDHC_HOST_CONTROL, hc);
    return 0;
}

int mmc_hw_get_trans_width(struct mmc_hw* hw) {
    u8 hc = RD8(hw, SDHC_HOST_CONTROL);
    return (hc & 0x20) ? 8 : (hc & 0x02) ? 4 : 1;
}

void mmc_hw_supply_bus_power(struct mmc_hw* hw, int on) {
    u8 p = RD8(hw, SDHC_POWER_CONTROL);
    // Only bit 0 changes, so the selected voltage is kept.
    WR8(hw, SDHC_POWER_CONTROL, on ? (p | 1) : (p & ~1));
}

void mmc_hw_set_high_speed_mode(struct mmc_hw* hw, int on) {
    u8 hc = RD8(hw, SDHC_HOST_CONTROL);
    WR8(hw, SDHC_HOST_CONTROL, on ? (hc | 4) : (hc & ~4));
}

int mmc_hw_reject(int slot) {
    if (slot < 0 || slot >= MMC_SLOTS) return MMC_ERR_FAIL;
    // The mark is set before the event is posted; mmc_hw_exec_command clears events and then tests
    // the mark, so in this order it cannot miss a reject.
    reject_info[slot].rejected = 1;
    if (reject_info[slot].hw) mmc_hw_set_events(reject_info[slot].hw, SDHC_INT_REJECT);
    return 0;
}

int mmc_hw_chk_reject(int slot, int* rejected) {
    if (slot < 0 || slot >= MMC_SLOTS) return MMC_ERR_FAIL;
    *rejected = reject_info[slot].rejected;
    return 0;
}

int mmc_hw_get_protect_state(struct mmc_hw* hw, int* protected_) {
    *protected_ = (RD32(hw, SDHC_PRESENT_STATE) & SDHC_PS_WP_PIN) ? 0 : 1;
    return 0;
}

// A sleep that a reject can cut short. Running out the time is the normal end and gives 0, while
// MMC_ERR_STATE from the wait is passed on. Once the mark is set it returns at once, until the
// next open clears it.
int mmc_hw_mwait(struct mmc_hw* hw, unsigned int ms) {
    if (reject_info[hw->slot].rejected) return MMC_ERR_REJECTED;
    int r = mmc_hw_wait_events(hw, SDHC_INT_REJECT, ms);
    return r == 0 ? MMC_ERR_REJECTED : r == MMC_ERR_STATE ? r : 0;
}


void mmc_hw_set_wait_time(struct mmc_hw* hw, unsigned int on_ms, unsigned int off_ms) {
    hw->on_wait = on_ms;
    hw->off_wait = off_ms;
}

// Takes the on and off waits in ms, in that order; NULL drops the override. The slot's next
// mmc_hw_open uses it.
void mmc_setwaittime(int slot, const unsigned int* on_off) {
    if (slot < 0 || slot >= MMC_SLOTS) return;
    mmc_wait_override[slot].valid = on_off != NULL;
    if (on_off) {
        mmc_wait_override[slot].on_ms = on_off[0];
        mmc_wait_override[slot].off_ms = on_off[1];
    }
}

// The slot's card power switched on and given its power-on wait (a reject ends the wait
// early: -6); on a failure the power goes off again and the power-off wait is kept. Then
// the controller's board power-up.
int mmc_hw_media_power_on(struct mmc_hw* hw) {
    int r = mmc_hwconf_mmc_power_on(hw->slot);
    if (r == 0) r = mmc_hw_mwait(hw, hw->on_wait);
    if (r) {
        (void)mmc_hwconf_mmc_power_off(hw->slot);
        (void)mmc_hw_mwait(hw, hw->off_wait);
        return r;
    }
    return mmc_hwconf_system_on(hw, hw->slot);
}

int mmc_hw_media_power_off(struct mmc_hw* hw) {
    // The reverse of power-on: the controller's board side goes down before the card's supply. The
    // result is that of the wait, so a rejected slot gives MMC_ERR_REJECTED.
    mmc_hwconf_system_off(hw);
    (void)mmc_hwconf_mmc_power_off(hw->slot);
    return mmc_hw_mwait(hw, hw->off_wait);
}

int mmc_hw_wait_media_power_on(struct mmc_hw* hw) { return mmc_hw_mwait(hw, hw->on_wait); }
