// The layers of sdhost_drv: the host controller (mmc_hw_), the SD memory card layer
// (mmc_mmcp_), card detection (mmc_card_), slots and mounting (mmc_), the trace area
// (mmc_trc_) and the front ends (mmcd_).
#pragma once

#include "drivers/sdhost/sdhc_regs.h"
#include "drivers/sdhost/sdhost.h"
#include "platform/klib/blkdev.h"
#include "platform/klib/kernel.h"
#include "platform/klib/wait.h"

#define MMC_SLOTS 2

// The segments of one transfer: {bus address, bytes} entries.
struct mmc_segments {
    const struct scatterlist* sg;
    int count;
    u32 first_offset;  // bytes skipped in entry 0
    u32 bytes;         // bytes in all
};

struct mmc_cmd {
    u8 index;
    u8 resp_type;  // 0 none, 1 R1, 2 R1b, 3 R2, 4 R3, 5 R4, 6 R5, 7 R5b, 8 R6, 9 R7
    u8 auto_cmd12;
    u8 kind;       // 2 abort, 3 read data, 4 write data, 5 no data
    u32 arg;
    u32 resp[4];
    int (*check)(const u32* resp);
    int check_result;
    u16 block_size, block_count;
    const struct mmc_segments* segments;
    const void* single;  // a single kernel buffer (block_size x block_count bytes)
};

struct mmc_hw {
    int slot;
    volatile void __iomem* regs;
    unsigned int irq;
    u32 events;
    u32 int_status;
    wait_queue_head_t wq;
    u32* adma;     // 512 descriptors of 8 bytes, DMA-capable
    u8* bounce;    // small single-buffer transfers
    unsigned int on_wait, off_wait;
};

int mmc_hw_init(void);
struct mmc_hw* mmc_hw_open(int slot);
void mmc_hw_release(struct mmc_hw* hw);
int mmc_hw_exec_command(struct mmc_hw* hw, struct mmc_cmd* cmd);
int mmc_hw_set_clk_freq(struct mmc_hw* hw, unsigned int khz);
unsigned int mmc_hw_get_clk_freq(struct mmc_hw* hw);
int mmc_hw_set_trans_width(struct mmc_hw* hw, int width);
int mmc_hw_get_trans_width(struct mmc_hw* hw);
void mmc_hw_supply_bus_power(struct mmc_hw* hw, int on);
void mmc_hw_set_high_speed_mode(struct mmc_hw* hw, int on);
int mmc_hw_sw_reset(struct mmc_hw* hw, int type);
int mmc_hw_err_recovery(struct mmc_hw* hw);
int mmc_hw_reject(int slot);
int mmc_hw_chk_reject(int slot, int* rejected);
int mmc_hw_get_protect_state(struct mmc_hw* hw, int* protected_);
int mmc_hw_mwait(struct mmc_hw* hw, unsigned int ms);
// 1 when the board lets the slot's power be switched (and so a card resumed), 0 when not,
// or a negative error (slot 1 has no check: -1).
int mmc_misc_checkPower(int slot);
void mmc_hw_set_cmd(struct mmc_cmd* cmd, u8 index, u8 resp_type, u32 arg);

// SD memory card.
struct mmc_sd_card {
    struct mmc_hw* hw;
    int high_capacity;
    u32 cid[4], csd[4];
    u8 scr[8], ssr[64];
    u32 rca, ocr;
    int width;
    unsigned int clock, max_clock;
    u32 capacity;
    int opened;
};
int mmc_mmcp_detect(struct mmc_hw* hw, u32* ocr);
int mmc_mmcp_identify(struct mmc_hw* hw, struct mmc_sd_card* card);
int mmc_mmcp_open(struct mmc_sd_card* card);
int mmc_mmcp_read(struct mmc_sd_card* card, u32 sector, u32 count, const struct mmc_segments* segs);
int mmc_mmcp_write(struct mmc_sd_card* card, u32 sector, u32 count, const struct mmc_segments* segs);
int mmc_mmcp_erase(struct mmc_sd_card* card, u32 sector, u32 count);
u32 mmc_mmcp_get_erase_unit(const struct mmc_sd_card* card);
u32 mmc_reg_bits(const u32* resp, int hi, int lo);  // register bits of an R2 response
u32 mmc_block_bits(const u8* reversed, int hi, int lo);  // bits of a byte-reversed block
extern int mmc_mmcp_hs_permitted;

// Card detection: the slot's card opened and tuned.
int mmc_card_open(struct mmc_hw* hw, struct mmc_sd_card* card, u32* progress);

int mmc_translate_status(int code);

// The trace area of a slot (user-given physical memory).
int mmc_trc_set_area(int slot, u32 phys, u32 size);
void mmc_trc_error(int slot, int code, u32 location);
