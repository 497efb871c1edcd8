// The SDIO access calls sdhost_drv exports to other kernel modules. `handle` is what
// mmcio_mount returned for the slot; every call checks its arguments before the card is
// touched (-EINVAL): a function number above 7, a register address above 0x1FFFF, a byte
// count above 512 or a block count above 511, a block mode other than 0 or 1.
#pragma once

#include <stdint.h>

#define MMCIO_EXPORTED extern "C" __attribute__((visibility("default")))

struct mmcio_host;
typedef void (*mmcio_irq_handler)(int irq, void* arg);
typedef void (*mmcio_callback)(struct mmcio_host* host);
// Called after a system resume with 0 when the slot's SDIO card is back, -2048 when not.
typedef void (*mmcio_resume_callback)(struct mmcio_host* host, int error);

MMCIO_EXPORTED int mmcio_register(int (*function)(void));
MMCIO_EXPORTED int mmcio_unregister(int (*function)(void));
MMCIO_EXPORTED struct mmcio_host* mmcio_mount(int slot);
MMCIO_EXPORTED int mmcio_unmount(struct mmcio_host* handle);
// The client's calls across a system suspend of the slot: `suspend` before the card is let
// go, the power calls after it and before the slot is powered again (their slot has no
// block disk), `resume` when the resume's re-detection has ended.
MMCIO_EXPORTED int mmcio_set_susres_func(int slot, mmcio_callback suspend, mmcio_resume_callback resume);
MMCIO_EXPORTED int mmcio_set_susres_powerctl_func(int slot, mmcio_callback suspend, mmcio_callback resume);
MMCIO_EXPORTED int mmcio_request_irq(struct mmcio_host* handle, mmcio_irq_handler handler, void* arg);
MMCIO_EXPORTED int mmcio_free_irq(struct mmcio_host* handle);
MMCIO_EXPORTED int mmcio_start_irq(struct mmcio_host* handle);
MMCIO_EXPORTED int mmcio_complete_irq(struct mmcio_host* handle);
MMCIO_EXPORTED int mmcio_set_buswidth(struct mmcio_host* handle, int width);
MMCIO_EXPORTED int mmcio_get_vendor_id(struct mmcio_host* handle, uint8_t* out4);
MMCIO_EXPORTED int mmcio_control_func(struct mmcio_host* handle, int function, int on);
MMCIO_EXPORTED int mmcio_control_irq(struct mmcio_host* handle, int function, int on);
MMCIO_EXPORTED int mmcio_read_ioreg(struct mmcio_host* handle, int function, uint32_t address, uint8_t* out);
MMCIO_EXPORTED int mmcio_write_ioreg(struct mmcio_host* handle, int function, uint32_t address, uint8_t value);
MMCIO_EXPORTED int mmcio_read_iomem(struct mmcio_host* handle, int function, uint32_t address, int block_mode,
                                    int op_code, uint32_t count, uint32_t block_size, uint32_t buffer);
MMCIO_EXPORTED int mmcio_write_iomem(struct mmcio_host* handle, int function, uint32_t address, int block_mode,
                                     int op_code, uint32_t count, uint32_t block_size, uint32_t buffer);
