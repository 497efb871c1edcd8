// The exported SDIO access calls. This driver's card detection opens SD memory cards only,
// so no slot yields an SDIO card yet: mmcio_mount answers null (leaving the slot as it
// was), and every call that needs a card handle refuses a null one. The argument checks
// come first, so a caller's malformed CMD52/CMD53 fields never reach a card.
#include "drivers/sdhost/mmcio.h"
#include "drivers/sdhost/mmc_local.h"

struct mmcio_host {
    int slot;
    int irq_enabled;
    mmcio_irq_handler handler;
    void* arg;
};

static struct {
    mmcio_callback suspend, resume, suspend_pwr, resume_pwr;
} mmcio_callbacks[MMC_SLOTS];

#define MMCIO_MAX_FUNCTION 7
#define MMCIO_MAX_ADDRESS 0x1FFFFu
#define MMCIO_MAX_BYTES 512u
#define MMCIO_MAX_BLOCKS 511u

static int mmcio_check_reg(int function, u32 address) {
    return function < 0 || function > MMCIO_MAX_FUNCTION || address > MMCIO_MAX_ADDRESS ? -EINVAL : 0;
}

static int mmcio_check_mem(struct mmcio_host* handle, int function, u32 address, int block_mode, u32 count,
                           u32 block_size, u32 buffer) {
    if (handle == NULL || buffer == 0 || mmcio_check_reg(function, address)) return -EINVAL;
    if (block_mode != 0 && block_mode != 1) return -EINVAL;
    if (block_mode == 0 && (count == 0 || count > MMCIO_MAX_BYTES)) return -EINVAL;
    if (block_mode == 1 && (count == 0 || count > MMCIO_MAX_BLOCKS || block_size == 0 || block_size > 2048))
        return -EINVAL;
    return 0;
}

int mmcio_register(int (*function)(void)) {
    if (function == NULL) return -EINVAL;
    (void)function();
    return 0;
}

int mmcio_unregister(int (*function)(void)) { return mmcio_register(function); }

struct mmcio_host* mmcio_mount(int slot) {
    (void)slot;
    return NULL;  // no SDIO card: the slot's first card is never one here
}

int mmcio_unmount(struct mmcio_host* handle) { return handle == NULL ? -EINVAL : 0; }

int mmcio_set_susres_func(int slot, mmcio_callback suspend, mmcio_callback resume) {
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

int mmcio_request_irq(struct mmcio_host* handle, mmcio_irq_handler handler, void* arg) {
    if (handle == NULL || handler == NULL) return -EINVAL;
    if (handle->handler != NULL) return -1;
    handle->handler = handler;
    handle->arg = arg;
    return 0;
}

int mmcio_free_irq(struct mmcio_host* handle) {
    if (handle == NULL) return -EINVAL;
    handle->handler = NULL;
    return 0;
}

int mmcio_start_irq(struct mmcio_host* handle) {
    if (handle == NULL) return -EINVAL;
    handle->irq_enabled = 0;
    return 0;
}

int mmcio_complete_irq(struct mmcio_host* handle) {
    if (handle == NULL) return -EINVAL;
    handle->irq_enabled = 1;
    return 0;
}

int mmcio_set_buswidth(struct mmcio_host* handle, int width) {
    if (handle == NULL || (width != 1 && width != 4)) return -EINVAL;
    return MMC_ERR_UNSUPPORTED;
}

int mmcio_get_vendor_id(struct mmcio_host* handle, uint8_t* out4) {
    return handle == NULL || out4 == NULL ? -EINVAL : MMC_ERR_UNSUPPORTED;
}

int mmcio_control_func(struct mmcio_host* handle, int function, int on) {
    if (handle == NULL || function < 1 || function > MMCIO_MAX_FUNCTION || (on != 0 && on != 1)) return -EINVAL;
    return MMC_ERR_UNSUPPORTED;
}

int mmcio_control_irq(struct mmcio_host* handle, int function, int on) {
    return mmcio_control_func(handle, function, on);
}

int mmcio_read_ioreg(struct mmcio_host* handle, int function, uint32_t address, uint8_t* out) {
    if (handle == NULL || out == NULL || mmcio_check_reg(function, address)) return -EINVAL;
    return MMC_ERR_UNSUPPORTED;
}

int mmcio_write_ioreg(struct mmcio_host* handle, int function, uint32_t address, uint8_t value) {
    (void)value;
    if (handle == NULL || mmcio_check_reg(function, address)) return -EINVAL;
    return MMC_ERR_UNSUPPORTED;
}

int mmcio_read_iomem(struct mmcio_host* handle, int function, uint32_t address, int block_mode, int op_code,
                     uint32_t count, uint32_t block_size, uint32_t buffer) {
    (void)op_code;
    int r = mmcio_check_mem(handle, function, address, block_mode, count, block_size, buffer);
    return r ? r : MMC_ERR_UNSUPPORTED;
}

int mmcio_write_iomem(struct mmcio_host* handle, int function, uint32_t address, int block_mode, int op_code,
                      uint32_t count, uint32_t block_size, uint32_t buffer) {
    return mmcio_read_iomem(handle, function, address, block_mode, op_code, count, block_size, buffer);
}
