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

// The service layer (mmc_os_).
struct mmc_os_sem_long {  // taken again by its owner without blocking
    struct semaphore sem;
    int owner;  // process id, 0: none
    int depth;
};
struct mmc_os_eventflag {
    u32 bits;
    wait_queue_head_t wq;
};
struct mmc_os_time {  // the wall clock's seconds byte by byte and the milliseconds
    u16 sec_hi;
    u8 sec_2, sec_1, sec_0;
    u8 ms_hi, ms_lo;
};
void mmc_os_init(void);
void mmc_os_release(void);
// Interrupts off for a few register accesses: the caller's saved state, or one global.
void mmc_os_lock_sem_short(unsigned long* saved);
void mmc_os_unlock_sem_short(unsigned long saved);
void mmc_os_lock_cpu(void);
void mmc_os_unlock_cpu(void);
int mmc_os_uwait(unsigned int us);  // busy wait
int mmc_os_mwait(unsigned int ms);  // sleep
u8 mmc_os_read8(const volatile void __iomem* base, u32 offset);
u16 mmc_os_read16(const volatile void __iomem* base, u32 offset);
u32 mmc_os_read32(const volatile void __iomem* base, u32 offset);
void mmc_os_write8(volatile void __iomem* base, u32 offset, u8 value);
void mmc_os_write16(volatile void __iomem* base, u32 offset, u16 value);
void mmc_os_write32(volatile void __iomem* base, u32 offset, u32 value);
volatile void __iomem* mmc_os_prepare_access(u32 phys, size_t size);  // null: not mapped
void mmc_os_finish_access(volatile void __iomem* mapping);
u32 mmc_os_virt_to_phys(const void* address);
// The LED core's operations 0-3 (handles above 0 are the core's).
int mmc_os_led_open(int index);
void mmc_os_led_release(int handle);
void mmc_os_led_on(int handle);
void mmc_os_led_off(int handle);
int mmc_os_gpio_register_port(int port, u32 mask);
int mmc_os_gpio_set_mode_port(int port, u32 mask, int mode);
int mmc_os_gpio_unregister_port(int port, u32 mask);
void mmc_os_init_sem_long(struct mmc_os_sem_long* lock);
int mmc_os_lock_sem_long(struct mmc_os_sem_long* lock);  // 0, or -3 when a signal ends the wait
void mmc_os_unlock_sem_long(struct mmc_os_sem_long* lock);
void mmc_os_init_eventflag(struct mmc_os_eventflag* flag);
void mmc_os_set_eventflag(struct mmc_os_eventflag* flag, u32 bits);
void mmc_os_clr_eventflag(struct mmc_os_eventflag* flag, u32 bits);
// 0 when any of the bits is set, -4 when the time passes first, -3 on a signal.
int mmc_os_wait_eventflag(struct mmc_os_eventflag* flag, u32 bits, unsigned int ms);
u16 mmc_os_get_current_time(void);        // ms, 16 bits
u16 mmc_os_get_elapsed_time(u16 start);  // ms since `start`, 16 bits
int mmc_os_get_time(struct mmc_os_time* out);
void* mmc_os_alloc_io_buffer(size_t size);  // DMA-capable, on its own cache lines
void mmc_os_free_io_buffer(void* buffer);
void* mmc_os_alloc_hw_d_tbl(void);  // 4096 bytes for a descriptor table
void mmc_os_free_hw_d_tbl(void* table);
void mmc_os_sync_flush(const void* address, size_t size, int direction);  // 0 to the card, 1 from it
// Two records: a third registration gives -5, a refused interrupt -3. The handler answers
// 0 when the interrupt was its controller's.
int mmc_os_register_int_handler(unsigned int irq, int (*handler)(int irq, void* arg), void* arg);
void mmc_os_deregister_int_handler(unsigned int irq);
// The segments of one buffer: `entry` made its one entry, `bytes` long at bus address `bus`.
void mmc_single_scatter_list(struct mmc_segments* segs, struct scatterlist* entry, u32 bus, u32 bytes);
// The `width`-bit field (at most 32) whose top bit is bit `top` of the little-endian words.
u32 mmc_bit_extract32(const u32* words, int top, int width);
void mmc_bit_store32(u32* words, int top, int width, u32 value);
// The first mask of the zero-ended list all of whose bits the OCR has, or 0.
u32 mmc_search_supported_volt(const u32* masks, u32 ocr);

// An SDIO card's interrupt handler; it runs in interrupt context.
typedef void (*mmc_cardint_handler)(int irq, void* arg);

struct mmc_hw {
    int slot;
    volatile void __iomem* regs;
    unsigned int irq;
    struct mmc_os_eventflag flags;
    u32 int_status;
    u32* adma;     // 512 descriptors of 8 bytes, DMA-capable
    u8* bounce;    // small single-buffer transfers
    unsigned int on_wait, off_wait;
    struct mmc_trc* trc;  // the slot's trace (null until the mount opens it)
    u32 volt[4];          // the voltage windows the controller offers (OCR masks), zero-ended
    int cardint_lock;     // nested masks of the card interrupt (1 while no handler is registered)
    mmc_cardint_handler cardint_handler;
    void* cardint_arg;
    struct mmc_os_sem_long sem;  // a whole card operation's, taken again by its owner
};
// The controller's part of a card's saved settings: its card-interrupt handler.
struct mmc_hw_state {
    mmc_cardint_handler handler;
    void* arg;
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
int mmc_hw_init_host_ctrl(struct mmc_hw* hw);
int mmc_hw_err_recovery(struct mmc_hw* hw, struct mmc_cmd* follow_up);  // follow-up: null for none
int mmc_hw_reject(int slot);
int mmc_hw_chk_reject(int slot, int* rejected);
int mmc_hw_get_protect_state(struct mmc_hw* hw, int* protected_);
int mmc_hw_mwait(struct mmc_hw* hw, unsigned int ms);
// 1 when the board lets the slot's power be switched (and so a card resumed), 0 when not,
// or a negative error (slot 1 has no check: -1).
int mmc_misc_checkPower(int slot);
void mmc_hw_set_wait_time(struct mmc_hw* hw, unsigned int on_ms, unsigned int off_ms);
// The power waits {on, off} in ms every later controller of the slot takes (null: defaults).
void mmc_setwaittime(int slot, const unsigned int* on_off);
int mmc_hw_media_power_on(struct mmc_hw* hw);
int mmc_hw_media_power_off(struct mmc_hw* hw);
int mmc_hw_wait_media_power_on(struct mmc_hw* hw);
void mmc_hw_clock_enable(struct mmc_hw* hw, int on);  // the SD clock (clock control bit 2)
int mmc_hw_check_trans_width(struct mmc_hw* hw, int width);  // 0, or -1: the host has no such bus
// The bus voltage: the highest the controller offers, or one of its windows (-1 for another).
void mmc_hw_set_max_volt(struct mmc_hw* hw);
int mmc_hw_set_volt(struct mmc_hw* hw, u32 window);
const u32* mmc_hw_get_volt(struct mmc_hw* hw);
// The card-interrupt gate: the card interrupt is masked while any lock is held.
void mmc_hw_lock_card_int(struct mmc_hw* hw);
void mmc_hw_unlock_card_int(struct mmc_hw* hw);
// An SDIO card's interrupt handler: -1 while one is registered. Registered, the gate opens
// and the SD clock runs (the card signals its interrupt with the clock on).
int mmc_hw_register_mmcio_handler(struct mmc_hw* hw, mmc_cardint_handler handler, void* arg);
void mmc_hw_deregister_mmcio_handler(struct mmc_hw* hw);
// The controller's lock over a whole card operation: 0, or -3 when a signal ends the wait.
int mmc_hw_lock_sem(struct mmc_hw* hw);
void mmc_hw_unlock_sem(struct mmc_hw* hw);
void mmc_hw_get_state(struct mmc_hw* hw, struct mmc_hw_state* out);
void mmc_hw_set_state(struct mmc_hw* hw, const struct mmc_hw_state* state);

// Board configuration of the slots.
void mmc_hwconf_init(void);
int mmc_hwconf_get_rmvblflg(int slot);  // 1: the removable slot (0)
int mmc_hwconf_check_basefreq(struct mmc_hw* hw, unsigned int mhz);  // 0, or -1: no such clock
void mmc_hwconf_sel_clk(int slot, unsigned int mhz);
unsigned int mmc_hwconf_get_basefreq(struct mmc_hw* hw);  // MHz
int mmc_hwconf_set_basefreq(struct mmc_hw* hw, unsigned int mhz);  // -4: the clock stays busy
int mmc_hwconf_system_on(struct mmc_hw* hw, int slot);  // the controller's power-up
void mmc_hwconf_system_off(struct mmc_hw* hw);
// Pad drive strengths: stored ones {all, CMD, CLK, DAT0-3} go to the pads at every power-up.
int mmc_hwconf_save_iodrv(int slot, const u8* values);
int mmc_hwconf_set_iodrv(int slot, u8 all, u8 cmd, u8 clk, u8 dat0, u8 dat1, u8 dat2, u8 dat3);
void mmc_hwconf_ctrl_pupd(int slot, int on);
int mmc_hwconf_mmc_power_on(int slot);   // the card power switch (shared by both slots)
int mmc_hwconf_mmc_power_off(int slot);
int mmc_hwconf_chk_protect_sw(int slot, int* on);  // slot 1 has no switch: 1
int mmc_os_get_backup_val(u32 offset, u8* out);    // a byte of the backup area; -3 unmapped
void mmc_hw_check_port(void);                      // the port and pad registers, printed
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
    int gwp_state;  // 0 not scanned, 1 no write-protect group set, 2 some group set
    int opened;
    int selected;   // selected (CMD7) since its address was given
};
// The card's own figures of its performance, from its SD Status as it answers it now.
struct mmc_sd_perf_info {
    u8 speed_class;       // SPEED_CLASS: 0 class 0, 1 class 2, 2 class 4, 3 class 6, 4 class 10
    u8 performance_move;  // PERFORMANCE_MOVE in MB/s (0 not defined, 255 infinite)
    u8 au_size;           // AU_SIZE code (0 not defined)
    u32 au_sectors;       // the allocation unit in sectors (0 not defined)
    u16 erase_size;       // ERASE_SIZE: AUs an erase timeout is given for (0 none)
    u8 erase_timeout;     // ERASE_TIMEOUT in seconds
    u8 erase_offset;      // ERASE_OFFSET in seconds
};
int mmc_mmcp_detect(struct mmc_hw* hw, u32* ocr);
int mmc_mmcp_open(struct mmc_sd_card* card);
// The card's clock (kHz, at most its maximum; capped at 25 MHz without the high-speed
// permission), base clock and then clock, and bus width (1 or 4): -1 for what it cannot.
int mmc_mmcp_set_freq(struct mmc_sd_card* card, unsigned int khz);
int mmc_mmcp_set_basefreq(struct mmc_sd_card* card, unsigned int mhz, unsigned int khz);
int mmc_mmcp_set_buswidth(struct mmc_sd_card* card, int width);
unsigned int mmc_mmcp_max_freq(const struct mmc_sd_card* card);
int mmc_mmcp_read(struct mmc_sd_card* card, u32 sector, u32 count, const struct mmc_segments* segs);
int mmc_mmcp_write(struct mmc_sd_card* card, u32 sector, u32 count, const struct mmc_segments* segs);
int mmc_mmcp_erase(struct mmc_sd_card* card, u32 sector, u32 count);
u32 mmc_mmcp_get_erase_unit(const struct mmc_sd_card* card);
u32 mmc_mmcp_erase_timeout(const struct mmc_sd_card* card, u32 sector, u32 count);  // ms
int mmc_mmcp_get_entire_gwp(struct mmc_sd_card* card, int* out);
// The SD Status read afresh (ACMD13) and its performance fields; -1 for a card not opened.
int mmc_mmcp_get_perf_info(struct mmc_sd_card* card, struct mmc_sd_perf_info* out);
// OCR (4 bytes), CID and CSD (16 each, as the responses hold them), the SD Status read
// afresh (64, byte-reversed) and the SCR (8, byte-reversed): 108 bytes.
#define MMC_MMCP_INFO_SIZE 108
int mmc_mmcp_get_mmcpinfo(struct mmc_sd_card* card, u8* out);
int mmc_mmcp_detect_each(struct mmc_hw* hw, struct mmc_sd_card* card);
unsigned int mmc_mmcp_get_basefreq(const struct mmc_sd_card* card);  // MHz
u32 mmc_mmcp_get_capacity(const struct mmc_sd_card* card);
void mmc_mmcp_release(struct mmc_sd_card* card);
struct mmc_cid_info;
void mmc_mmcp_get_cid(const struct mmc_sd_card* card, struct mmc_cid_info* out);
// PERM_WRITE_PROTECT, TMP_WRITE_PROTECT, 1 when a write-protect group is set (the scan runs
// when it has not), and the write-protect switch (the removable slot only: -1 elsewhere).
int mmc_mmcp_get_protect_info(struct mmc_sd_card* card, u8* out4);
// The removable slot's power off at a suspend, with the SD cards' power-off wait.
void mmc_mmcp_media_poweroff_suspend(int slot);
u32 mmc_reg_bits(const u32* resp, int hi, int lo);  // register bits of an R2 response
u32 mmc_block_bits(const u8* reversed, int hi, int lo);  // bits of a byte-reversed block
extern int mmc_mmcp_hs_permitted;
int mmc_mmcp_setHiSpeedFlg(int flag);  // 1: not 0 or 1, nothing changed

// The clock and width changes of every card layer: the layer's card-side step, then the
// host. The width helper checks the host has the bus, keeps the card interrupt masked
// meanwhile and, when a step fails, gives the card its old width again.
int mmc_set_freq_helper(void* ctx, unsigned int khz, struct mmc_hw* hw, int (*card_step)(void* ctx, unsigned int khz));
int mmc_set_buswidth_helper(void* ctx, int width, struct mmc_hw* hw, int (*card_step)(void* ctx, int width));

// Frequency limits {base clock MHz, maximum card clock kHz} of the card kind the slot takes
// (slot 0 SD cards, slot 1 MMC cards); {0, 0}: none.
void mmc_card_setFreqParam(int slot, const u32* limits);
void mmc_card_init(void);  // no limits, the default waits
// Power waits in ms of SD cards (500/500) and MMC cards (100/500).
void mmc_mmcp_setWaitTime(unsigned int on_ms, unsigned int off_ms);
void mmc_mem_setWaitTime(unsigned int on_ms, unsigned int off_ms);
unsigned int mmc_card_power_off_wait(int slot);
unsigned int mmc_card_power_on_wait(int slot);
// MMC card (up to two on the fixed slot's bus; they share the selected-card cell).
struct mmc_mem_card {
    struct mmc_hw* hw;
    u32 cid[4], csd[4];
    int ext_csd_valid;
    u8 ext_csd[512];
    u32 rca;
    int width;
    unsigned int clock;  // kHz
    int sector_mode;     // block addresses are sector numbers
    int hc_erase;        // high-capacity erase groups in use
    int asleep;          // put to sleep (CMD5)
    u32 selected;        // the bus's selected card (its first card's cell)
    u32* selected_ref;
};
int mmc_mem_detect(struct mmc_hw* hw, int removable, u32* window);
int mmc_mem_detect_each(struct mmc_hw* hw, u32 rca, struct mmc_mem_card* card, struct mmc_mem_card* first);
int mmc_mem_detect_get_csd(struct mmc_mem_card* card);
int mmc_mem_select(struct mmc_mem_card* card);
int mmc_mem_open(struct mmc_mem_card* card);
int mmc_mem_set_highcapa_mode(struct mmc_mem_card* card, int on);
unsigned int mmc_mem_max_freq(const struct mmc_mem_card* card);
int mmc_mem_set_freq(struct mmc_mem_card* card, unsigned int khz);
int mmc_mem_set_buswidth(struct mmc_mem_card* card, int width);
u32 mmc_mem_get_capacity(const struct mmc_mem_card* card);
u32 mmc_mem_get_erase_unit(const struct mmc_mem_card* card);
int mmc_mem_read(struct mmc_mem_card* card, u32 sector, u32 count, const struct mmc_segments* segs);
int mmc_mem_write(struct mmc_mem_card* card, u32 sector, u32 count, const struct mmc_segments* segs);
int mmc_mem_erase(struct mmc_mem_card* card, u32 sector, u32 count);  // 3: the card stayed busy
int mmc_mem_goto_sleep(struct mmc_mem_card* card);    // 3: not in a state to sleep from
int mmc_mem_goto_standby(struct mmc_mem_card* card);  // 3: not awake afterwards
int mmc_mem_get_ext_csd(struct mmc_mem_card* card, u8* out512);
int mmc_mem_set_basefreq(struct mmc_mem_card* card, unsigned int mhz, unsigned int khz);
unsigned int mmc_mem_get_basefreq(const struct mmc_mem_card* card);  // MHz
void mmc_mem_release(struct mmc_mem_card* card);
// The card identification's fields (an SD card's name has five characters, the sixth 0).
struct mmc_cid_info {
    u8 mid;
    u16 oid;
    char name[6];
    u8 prv;
    u32 psn;
    u16 mdt;
};
void mmc_mem_get_cid(const struct mmc_mem_card* card, struct mmc_cid_info* out);
// The CSD and CID as the card sent them (register bits 127-8, the last byte 0).
void mmc_mem_get_csd(const struct mmc_mem_card* card, u8* out16);
void mmc_mem_get_real_cid(const struct mmc_mem_card* card, u8* out16);
u32 mmc_mem_get_spec_version(const struct mmc_mem_card* card);  // CSD SPEC_VERS
// From the EXT_CSD (-1 without one): CARD_TYPE, and the minimum performance bytes 205-210.
int mmc_mem_get_card_type(const struct mmc_mem_card* card, u8* out);
int mmc_mem_get_perf_info(const struct mmc_mem_card* card, u8* out6);
// PERM_WRITE_PROTECT, TMP_WRITE_PROTECT and the controller's write-protect pin.
int mmc_mem_get_protect_info(const struct mmc_mem_card* card, u8* out3);
void mmc_mem_waitPower(int on);  // the MMC power-on (on) or power-off wait

// SDIO card.
struct mmc_io_card {
    struct mmc_hw* hw;
    u32 rca;
    u8 capability;  // CCCR 0x08
    u8 high_speed;  // CCCR 0x13
    u32 cis;        // the common CIS
    u16 manufacturer, card_id;
    int width;
    unsigned int clock;
    u16 block_size[8];  // as last written to each function's FBR
};
int mmc_io_reset_mmcio_card(struct mmc_hw* hw);
int mmc_io_detect(struct mmc_hw* hw, u32* window);
int mmc_io_address(struct mmc_io_card* card);
int mmc_io_simple_open(struct mmc_io_card* card);
int mmc_io_open(struct mmc_io_card* card);  // -1: a CIS without the manufacturer tuple, or broken
unsigned int mmc_io_max_freq(const struct mmc_io_card* card);
int mmc_io_set_freq(struct mmc_io_card* card, unsigned int khz);
int mmc_io_set_buswidth(struct mmc_io_card* card, int width);
int mmc_io_set_basefreq(struct mmc_io_card* card, unsigned int mhz, unsigned int khz);
unsigned int mmc_io_get_basefreq(const struct mmc_io_card* card);  // MHz
void mmc_io_release(struct mmc_io_card* card);
// The card's interrupt handler at the controller (-1 while one is registered), and the
// gate a handler closes while it serves the card and opens again when it is done.
int mmc_io_register_mmcio_handler(struct mmc_io_card* card, mmc_cardint_handler handler, void* arg);
void mmc_io_deregister_mmcio_handler(struct mmc_io_card* card);
void mmc_io_start_irq(struct mmc_io_card* card);
void mmc_io_complete_irq(struct mmc_io_card* card);
int mmc_io_ctrl_irq_master(struct mmc_io_card* card, int on);
int mmc_io_control_func(struct mmc_io_card* card, int function, int on);
int mmc_io_control_irq(struct mmc_io_card* card, int function, int on);
void mmc_io_get_vendor_id(const struct mmc_io_card* card, u8* out4);
int mmc_io_rw_direct(struct mmc_io_card* card, int write, int function, u32 address, u8* data);
int mmc_io_rw_extend(struct mmc_io_card* card, int write, int function, u32 address, int block_mode, int op_code,
                     u32 count, u32 block_size, const struct mmc_segments* segs);

// What a card layer does for a card: the card operations (every layer) and the storage
// operations (the memory cards' layers), each on the layer's own card context.
struct mmc_card_ops {
    int (*open)(void* ctx);
    void (*release)(void* ctx);
    int (*set_buswidth)(void* ctx, int width);
    unsigned int (*max_freq)(const void* ctx);                         // kHz
    int (*set_freq)(void* ctx, unsigned int khz);
    int (*set_basefreq)(void* ctx, unsigned int mhz, unsigned int khz);
    unsigned int (*get_basefreq)(const void* ctx);                     // MHz
    // The card's settings, for a card opened again later: null when the layer's saved
    // states are all taken. `free_state` gives it back.
    void* (*get_state)(void* ctx, void (**free_state)(void* state));
    int (*set_state)(void* ctx, const void* state);
};
struct mmc_storage_ops {
    int (*read)(void* ctx, u32 sector, u32 count, const struct mmc_segments* segs);
    int (*write)(void* ctx, u32 sector, u32 count, const struct mmc_segments* segs);
    int (*erase)(void* ctx, u32 sector, u32 count);
    int (*get_capacity)(const void* ctx, u32* sectors);
    int (*get_erase_unit)(const void* ctx, u32* sectors);
};
extern const struct mmc_card_ops mmc_mem_card_ops, mmc_mmcp_card_ops, mmc_io_card_ops;
extern const struct mmc_storage_ops mmc_mem_storage_ops, mmc_mmcp_storage_ops;
// The layers' saved states, taken from their own small stocks (two MMC cards of the fixed
// slot's bus, an SD card and an SDIO card a slot).
void mmc_mem_init(void);
void mmc_mmcp_init(void);
void mmc_io_init(void);

// The cards of a slot: one SD memory card, one SDIO card, or up to two MMC cards in bus
// order, each a node with its layer's context and operations.
#define MMC_CARD_NONE 0
#define MMC_CARD_SD 1
#define MMC_CARD_MMC 2
#define MMC_CARD_SDIO 3
#define MMC_MMC_CARDS 2
struct mmc_card_node {
    int type;
    void* io;  // the layer's card context
    const struct mmc_card_ops* ops;
    const struct mmc_storage_ops* storage_ops;  // null: an SDIO card
};
struct mmc_cards {
    int type;
    int count;
    struct mmc_sd_card sd;
    struct mmc_mem_card mmc[MMC_MMC_CARDS];
    struct mmc_io_card io;
    struct mmc_card_node node[MMC_MMC_CARDS];  // `count` of them
};
// The nodes released (each layer's release), the bus power switched off, the list emptied.
void mmc_card_release(struct mmc_hw* hw, struct mmc_cards* cards);
int mmc_card_count(const struct mmc_cards* cards);
int mmc_mem_supp_cardnum(void);  // the MMC cards one bus takes
// A command up to `attempts` times; each failure is logged with the card's response and
// followed by the controller's recovery (a failed recovery ends the attempts).
int mmc_card_exec_retry(struct mmc_hw* hw, struct mmc_cmd* cmd, int attempts);

struct mmc_io_card* mmcd_sdio_mount(int slot);
void mmcd_sdio_unmount(int slot);
// The slot still holds the SDIO card it was mounted for (not after a suspend whose resume
// found no card).
int mmcd_sdio_present(int slot);
// The SDIO client's calls for a slot without a block disk across a system suspend
// (mmcio.cpp): before the card goes, after it went, before the power comes back and when
// the resume ended (0 the card is back, -2048 not); forgotten at unload.
void mmcio_slot_suspend(int slot);
void mmcio_slot_suspend_pwrctrl(int slot);
void mmcio_slot_resume_pwrctrl(int slot);
void mmcio_slot_resume(int slot, int error);
void mmcio_slot_forget(int slot);

// Card detection: the slot's card opened and tuned.
int mmc_card_open(struct mmc_hw* hw, struct mmc_cards* cards, u32* progress);

int mmc_translate_status(int code);

// The trace of a slot: one record a slot, made at the first mount and kept until the module
// is unloaded, so its count, history and ring position go on across mounts and resumes.
#define MMC_TRC_HEADER 16
#define MMC_TRC_RECORD 64
#define MMC_API_REMOUNT 0
#define MMC_API_SDIO_MOUNT 0x48
#define MMC_API_BLOCK_MOUNT 0x80
#define MMC_API_READ 129
#define MMC_API_WRITE 130
#define MMC_API_ERASE 131
#define MMC_API_SET_FREQ 132
#define MMC_API_SET_WIDTH 133

struct mmc_trc {
    volatile void __iomem* regs;  // the slot's controller, for snapshots
    u8* area;                     // the user-given area, null: no records
    u32 area_phys, area_size;
    u32 write_off;
    u8 count;
    u8 api_no;
    u16 err_code;   // the negated code of the last failure
    u32 err_value;  // the failed command's card response, 0xFFFFFFFF: none
    u8 history[8];
    u8 history_pos;
    u32 int_status;
    u8 snapshot[40];
    u32 sector, sectors;
    int usr_cursor;
};
struct mmc_trc_usr_param {
    u32 function, address, count;
};

int mmc_trc_init(void);
void mmc_trc_exit(void);
struct mmc_trc* mmc_trc_open(int slot);
void mmc_trc_release(struct mmc_trc* trc);
struct mmc_trc* mmc_trc_get(int slot);  // the slot's record, null before its first mount
// 0, -1 (no such slot) or -3 (too small for a header and one record, or not in memory).
int mmc_trc_set_area(int slot, u32 phys, u32 size);
int mmc_trc_get_area(int slot, u32* phys, u32* size);
const u8* mmc_trc_area(int slot, u32* size);  // null: no area
void mmc_trc_set_api_no(struct mmc_trc* trc, u8 api_no);
void mmc_trc_set_cmd_history(struct mmc_trc* trc, u8 index);
void mmc_trc_set_int_status(struct mmc_trc* trc, u32 status);
void mmc_trc_set_sector_info(struct mmc_trc* trc, u32 sector, u32 count);
void mmc_trc_set_err_status(struct mmc_trc* trc, int code, u32 value);
void mmc_trc_rec_current_host_reg(struct mmc_trc* trc);
void mmc_trc_get_usr_param(struct mmc_trc* trc, struct mmc_trc_usr_param* out);
// Log types: 0 counts the event only; 1 (controller) and 3 (card layer) write a record of
// the trace fields; 4 (an error without a command) writes one without response and snapshot.
void mmc_trc_write_log_data(struct mmc_trc* trc, int type);
u32 mmc_trc_time_stamp(void);
// A failure with the card's response (0xFFFFFFFF: none) as a record of the given type.
void mmc_trc_log(int slot, int type, int code, u32 value);
// An error without a command: a type-4 record with the location pair {7, location}.
void mmc_trc_error(int slot, int code, u32 location);
