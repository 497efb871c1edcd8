// The exported SDIO access calls: a slot mounted for its SDIO card, its registers (CMD52)
// and function memory (CMD53), function and interrupt enables, and the card interrupt's
// gate. The argument checks come first, so a caller's malformed CMD52/CMD53 fields never
// reach a card.
#include "drivers/sdhost/mmcio.h"
#include "drivers/sdhost/mmc_local.h"
#include "platform/klib/dma.h"
#include "platform/klib/spinlock.h"

#include <string.h>

// Lets kernel clients drive an SDIO card through a per-slot handle: mmcio_mount fills the slot's
// entry, and the access calls check their arguments, test that the card is still present, put
// their call number in the slot's trace and pass the request to the card layer. Client hooks for
// suspend and resume live in a second per-slot table that mounting does not touch. The interrupt
// gate is a flag in the handle, flipped by the start and complete calls and opened again by a
// mount or a resume.
struct mmcio_host {
    int slot;
    int irq_enabled;  // the gate: the card interrupt is not masked by the client
    // Cleared by mmcio_unmount, but not when a suspend loses the card, so a non-null pointer alone
    // does not show that the card can be used.
    struct mmc_io_card* card;
};
// A handle points into this array, so a slot has the same handle address at every mount.
static struct mmcio_host mmcio_hosts[MMC_SLOTS];

// Indexed by slot and needing no mount; a null entry means that no call is made.
static struct {
    mmcio_callback suspend, suspend_pwr, resume_pwr;
    mmcio_resume_callback resume;
} mmcio_callbacks[MMC_SLOTS];

#define MMCIO_MAX_FUNCTION 7
#define MMCIO_MAX_ADDRESS 0x1FFFFu
#define MMCIO_MAX_BYTES 512u
#define MMCIO_MAX_BLOCKS 511u

// The limits are the widths of the CMD52/CMD53 fields, 3 bits of function and 17 of address:
// function 7 at 0x1FFFF passes, 0x20000 does not.
static int mmcio_check_reg(int function, u32 address) {
    return function < 0 || function > MMCIO_MAX_FUNCTION || address > MMCIO_MAX_ADDRESS ? -EINVAL : 0;
}

static int mmcio_check_mem(struct mmcio_host* handle, int function, u32 address, int block_mode, u32 count,
                           u32 block_size, u32 buffer) {
    if (handle == NULL || buffer == 0 || mmcio_check_reg(function, address)) return -EINVAL;
    // Must precede the two count checks, since a mode of 2 would match neither and pass.
    if (block_mode != 0 && block_mode != 1) return -EINVAL;
    if (block_mode == 0 && (count == 0 || count > MMCIO_MAX_BYTES)) return -EINVAL;
    // The bounds also keep count * block_size within 32 bits: at most 511 * 2048 = 1046528 bytes.
    if (block_mode == 1 && (count == 0 || count > MMCIO_MAX_BLOCKS || block_size == 0 || block_size > 2048))
        return -EINVAL;
    return 0;
}

// Runs the client's function at once and drops its result, so the caller gets 0 even if that
// function failed.
int mmcio_register(int (*function)(void)) {
    if (function == NULL) return -EINVAL;
    (void)function();
    return 0;
}

int mmcio_unregister(int (*function)(void)) { return mmcio_register(function); }

struct mmcio_host* mmcio_mount(int slot) {
    struct mmc_io_card* card = mmcd_sdio_mount(slot);
    if (card == NULL) return NULL;
    struct mmcio_host* h = &mmcio_hosts[slot];
    // Clears what an earlier mount of this slot left.
    memset(h, 0, sizeof *h);
    h->slot = slot;
    h->card = card;
    h->irq_enabled = 1;
    return h;
}

int mmcio_unmount(struct mmcio_host* handle) {
    // Tests the pointer and not mmcio_live, so that a client whose card was lost over a suspend
    // can still unmount. A second unmount finds null and gets -EINVAL.
    if (handle == NULL || handle->card == NULL) return -EINVAL;
    mmcd_sdio_unmount(handle->slot);
    handle->card = NULL;
    return 0;
}

// The handle's card, while the slot holds it: a suspend lets the controller go, and a
// resume that finds no card leaves the handle without one until it is unmounted.
static int mmcio_live(const struct mmcio_host* handle) {
    return handle != NULL && handle->card != NULL && mmcd_sdio_present(handle->slot);
}

// Dereferences the card, so callers must have passed mmcio_live first.
static void mmcio_api(struct mmcio_host* handle, u8 api_no) { mmc_trc_set_api_no(handle->card->hw->trc, api_no); }

// Replaces both hooks together; passing null removes one.
int mmcio_set_susres_func(int slot, mmcio_callback suspend, mmcio_resume_callback resume) {
    if (slot < 0 || slot >= MMC_SLOTS) return -EINVAL;
    mmcio_callbacks[slot].suspend = suspend;
    mmcio_callbacks[slot].resume = resume;
    return 0;
}

int mmcio_set_susres_powerctl_func(int slot, mmcio_callback suspend, mmcio_callback resume) {
    if (slot < 0 || slot >= MMC_SLOTS) return -EINVAL;
    mmcio_callbacks[slot].suspend_pwr = suspend;
    mmcio_callbacks[slot].resume_pwr = resume;
    return 0;
}

// The slot's hooks for the client, run by the system suspend and resume.
void mmcio_slot_suspend(int slot) {
    // The hook gets the same address mmcio_mount returned. The slot number is not checked here, so
    // the caller must pass a valid one.
    if (mmcio_callbacks[slot].suspend) mmcio_callbacks[slot].suspend(&mmcio_hosts[slot]);
}

void mmcio_slot_suspend_pwrctrl(int slot) {
    if (mmcio_callbacks[slot].suspend_pwr) mmcio_callbacks[slot].suspend_pwr(&mmcio_hosts[slot]);
}

void mmcio_slot_resume_pwrctrl(int slot) {
    if (mmcio_callbacks[slot].resume_pwr) mmcio_callbacks[slot].resume_pwr(&mmcio_hosts[slot]);
}

void mmcio_slot_resume(int slot, int error) {
    unsigned long flags;
    local_irq_save(flags);
    // The gate opens before the client's hook runs, whatever the error. A mask set before the
    // suspend therefore needs no completion.
    mmcio_hosts[slot].irq_enabled = 1;
    local_irq_restore(flags);
    if (mmcio_callbacks[slot].resume) mmcio_callbacks[slot].resume(&mmcio_hosts[slot], error);
}

// The driver goes: the clients' calls go with its slots.
void mmcio_slot_forget(int slot) { memset(&mmcio_callbacks[slot], 0, sizeof mmcio_callbacks[slot]); }

// The handler runs in interrupt context each time the card signals its interrupt; it
// masks it with mmcio_start_irq while it serves the card.
int mmcio_request_irq(struct mmcio_host* handle, mmcio_irq_handler handler, void* arg) {
    if (handler == NULL || !mmcio_live(handle)) return -EINVAL;
    return mmc_io_register_mmcio_handler(handle->card, handler, arg) == 0 ? 0 : -1;
}

int mmcio_free_irq(struct mmcio_host* handle) {
    if (handle == NULL) return -EINVAL;
    // With no card present there is nothing to deregister, and the call still succeeds.
    if (mmcio_live(handle)) mmc_io_deregister_mmcio_handler(handle->card);
    return 0;
}

int mmcio_start_irq(struct mmcio_host* handle) {
    unsigned long flags;
    if (handle == NULL || handle->card == NULL) return -EINVAL;
    local_irq_save(flags);
    // The flag makes the gate a switch and not a counter: two starts mask once, and one completion
    // undoes both. Local interrupts are off so that a handler cannot run between the test and the
    // change.
    if (handle->irq_enabled) {
        if (mmcio_live(handle)) mmc_io_start_irq(handle->card);
        handle->irq_enabled = 0;
    }
    local_irq_restore(flags);
    return 0;
}

int mmcio_complete_irq(struct mmcio_host* handle) {
    unsigned long flags;
    if (handle == NULL || handle->card == NULL) return -EINVAL;
    local_irq_save(flags);
    // A completion without a start does nothing. The flag changes even when the card is gone, as
    // in mmcio_start_irq.
    if (!handle->irq_enabled) {
        if (mmcio_live(handle)) mmc_io_complete_irq(handle->card);
        handle->irq_enabled = 1;
    }
    local_irq_restore(flags);
    return 0;
}

int mmcio_set_buswidth(struct mmcio_host* handle, int width) {
    if (!mmcio_live(handle) || (width != 1 && width != 4)) return -EINVAL;
    mmcio_api(handle, 68);
    return mmc_io_set_buswidth(handle->card, width);
}

int mmcio_get_vendor_id(struct mmcio_host* handle, uint8_t* out4) {
    if (!mmcio_live(handle) || out4 == NULL) return -EINVAL;
    mmcio_api(handle, 69);
    mmc_io_get_vendor_id(handle->card, out4);
    return 0;
}

// Function 0 is refused because it is the card's common area, which has no enable of its own.
int mmcio_control_func(struct mmcio_host* handle, int function, int on) {
    if (!mmcio_live(handle) || function < 1 || function > MMCIO_MAX_FUNCTION || (on != 0 && on != 1))
        return -EINVAL;
    mmcio_api(handle, 70);
    return mmc_io_control_func(handle->card, function, on);
}

// Function 0 is refused here because bit 0 of the interrupt enable register is the master enable.
// With that bit set, enabling function 1 makes the register read 0x03.
int mmcio_control_irq(struct mmcio_host* handle, int function, int on) {
    if (!mmcio_live(handle) || function < 1 || function > MMCIO_MAX_FUNCTION || (on != 0 && on != 1))
        return -EINVAL;
    mmcio_api(handle, 71);
    return mmc_io_control_irq(handle->card, function, on);
}

int mmcio_read_ioreg(struct mmcio_host* handle, int function, uint32_t address, uint8_t* out) {
    if (!mmcio_live(handle) || out == NULL || mmcio_check_reg(function, address)) return -EINVAL;
    mmcio_api(handle, 64);
    return mmc_io_rw_direct(handle->card, 0, function, address, out);
}

int mmcio_write_ioreg(struct mmcio_host* handle, int function, uint32_t address, uint8_t value) {
    if (!mmcio_live(handle) || mmcio_check_reg(function, address)) return -EINVAL;
    mmcio_api(handle, 65);
    // The lower call takes a pointer in both directions; here it points to this call's own copy of
    // the value.
    return mmc_io_rw_direct(handle->card, 1, function, address, &value);
}

// CMD53 over the caller's buffer, named by its bus address.
static int mmcio_iomem(struct mmcio_host* handle, int write, int function, uint32_t address, int block_mode, int op_code,
                       uint32_t count, uint32_t block_size, uint32_t buffer) {
    int r = mmcio_check_mem(handle, function, address, block_mode, count, block_size, buffer);
    // The argument check comes first and also rejects a null handle; a missing card gives -EINVAL
    // too.
    if (r || !mmcio_live(handle)) return r ? r : -EINVAL;
    mmcio_api(handle, write ? 67 : 66);
    struct scatterlist sg;
    struct mmc_segments segs;
    // The segment length is in bytes: 2 blocks of 256 give 512, while in byte mode a count of 16
    // gives 16 and block_size is ignored.
    mmc_single_scatter_list(&segs, &sg, buffer, block_mode ? count * block_size : count);
    return mmc_io_rw_extend(handle->card, write, function, address, block_mode, op_code, count, block_size, &segs);
}

int mmcio_read_iomem(struct mmcio_host* handle, int function, uint32_t address, int block_mode, int op_code,
                     uint32_t count, uint32_t block_size, uint32_t buffer) {
    return mmcio_iomem(handle, 0, function, address, block_mode, op_code, count, block_size, buffer);
}

int mmcio_write_iomem(struct mmcio_host* handle, int function, uint32_t address, int block_mode, int op_code,
                      uint32_t count, uint32_t block_size, uint32_t buffer) {
    return mmcio_iomem(handle, 1, function, address, block_mode, op_code, count, block_size, buffer);
}
