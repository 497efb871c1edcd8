// The layers of cardslot_drv, bottom up: platform services (vxd_os_/vxd_sys_), the host
// controller (vxproal_tpc_/vxproal_icon_), the protocol layer (vxproal_), the media service
// (vxd_) and the device layer (vx_/vxdl_).
#pragma once

#include "drivers/cardslot/cardslot.h"
#include "drivers/cardslot/vx_regs.h"
#include "platform/klib/blkdev.h"
#include "platform/klib/kernel.h"
#include "platform/klib/wait.h"

// ---- platform services ------------------------------------------------------------------

// Event flags shared with the interrupt path: waits end when any wanted bit is set.
void vxd_os_init(void);
void vxd_os_exit(void);
void vxd_os_set_flg(u32 bits);
void vxd_os_clear_flg(u32 keep);  // the flag word ANDed with `keep`
int vxd_os_check_flg(u32 bits);   // 0 when any of the bits is set, else -101
u32 vxd_os_peek_flg(void);
// 0 when a wanted bit is or becomes set within `ms`, -104 on time-out (uninterruptible).
int vxd_os_wait_flg(u32 bits, unsigned int ms);
// The software timer: 0 while running, -104 once expired.
void vxd_os_start_timer(unsigned int ms);
int vxd_os_check_timer(void);
void vxd_os_end_timer(void);
int vxd_os_timer_expired(u32 now, u32 start, u32 end, int wrapped);
void vxd_os_wait_time(unsigned int ms);
void vxd_os_lock(int take);  // 1 take, 0 release; not nestable
void vxd_os_invalidate_cache(const void* address, u32 size);
void vxd_os_flush_cache(const void* address, u32 size);
void vxd_os_virt_to_bus(const void* address, u32* out);
void vxd_os_bus_to_virt(u32 bus, void** out);
u32 vxd_os_read_mem32(const volatile void __iomem* address);
u16 vxd_os_read_mem16(const volatile void __iomem* address);
void vxd_os_write_mem32(volatile void __iomem* address, u32 value);
void vxd_os_write_mem16(volatile void __iomem* address, u16 value);
void vxd_os_write_mem8(volatile void __iomem* address, u8 value);
// The protocol layer's hooks: the only way it reaches the system, each the platform
// service of the same suffix.
static inline void vxproal_user_set_flg(u32 bits) { vxd_os_set_flg(bits); }
static inline void vxproal_user_clear_flg(u32 keep) { vxd_os_clear_flg(keep); }
static inline int vxproal_user_check_flg(u32 bits) { return vxd_os_check_flg(bits); }
static inline int vxproal_user_wait_flg(u32 bits, unsigned int ms) { return vxd_os_wait_flg(bits, ms); }
static inline void vxproal_user_start_timer(unsigned int ms) { vxd_os_start_timer(ms); }
static inline int vxproal_user_check_timer(void) { return vxd_os_check_timer(); }
static inline void vxproal_user_end_timer(void) { vxd_os_end_timer(); }
static inline void vxproal_user_wait_time(unsigned int ms) { vxd_os_wait_time(ms); }
static inline void vxproal_user_lock(int take) { vxd_os_lock(take); }
void vxd_sys_ctrl_mspower(int on);
static inline void vxproal_user_ctrl_mspower(int on) { vxd_sys_ctrl_mspower(on); }
// Platform control: register blocks, LED, clocks, card power, the output register.
void vxd_sys_init(void);
void vxd_sys_exit(void);
void vxd_sys_ctrl_led(int on);
void vxd_sys_ctrl_icon_clk(int on);
void vxd_sys_ctrl_msclk(int on);
void vxd_sys_ctrl_hclk(int on);
void vxd_sys_change_clock(int mode);
void vxd_sys_ctrl_mspower(int on);
void vxd_sys_get_error_info(u8** address, u32* count);
void vxproal_clear_error_info(void);
int vxd_sys_set_discharge_time(void);
void vxd_cmn_ctrl_pout_reg(u32 value, u32 keep);
void vxd_cmn_set_pout(void);
void vxd_cmn_ctrl_clock(int type);
extern u8 vxd_msclk_delay, vxd_ps_clk_stop;

// ---- the card handle ------------------------------------------------------------------

#define VX_WORK_SIZE 3072
#define VX_V1_SEGMENTS 16
#define VX_V1_FREE_MAX 16
#define VX_V1_DISABLED_MAX 15
#define VX_V1_LOGICAL_MAX 7934
#define VX_HANDLE_AREA_SIZE 21208

struct vx_handle {
    u8 work[VX_WORK_SIZE];
    u8 card_info[512];
    u8 disabled_page[512];
    volatile void __iomem* regs;
    u32 partition_start;
    u32 media_flags;
    u32 state_flags;
    u32 int_status;  // written by the interrupt hook: read with care (see vxproal_user_check_int)
    int boot_block[2];
    int ifmode;
    int power_class;
    int write_enable;
    int wp_switch;
    // Older generation: the host's translation of logical blocks to physical blocks.
    u32 v1_progress[2];  // format: total, done
    u8 free_count[VX_V1_SEGMENTS];
    u8 disabled_count[VX_V1_SEGMENTS];
    u16 free_list[VX_V1_SEGMENTS][VX_V1_FREE_MAX];
    u16 disabled_list[VX_V1_SEGMENTS][VX_V1_DISABLED_MAX];
    u16 lptbl[VX_V1_LOGICAL_MAX];
    // The wireless-transfer function: the connection record, the function found at mount and
    // its attribute block.
    u8 wl_conn[13];
    u8 wl_index;
    u8 wl_attr[64];
};
static_assert(sizeof(struct vx_handle) <= VX_HANDLE_AREA_SIZE, "the handle fits its area");

#define VX_MT_NEWER 0x20u
#define VX_MT_OLDER 0x10u
#define VX_MT_WIRELESS 0x80u
#define VX_MT_EXTENDED 0x100u
#define VX_MT_2K 0x800u
#define VX_MT_PAR4 0x2000u
#define VX_MT_PAR8 0x4000u

#define VX_FLAG_EXTRACT 0x80000000u
#define VX_FLAG_ICON 0x20000000u

// Host controller: bus commands by the driver's command number (the bus code is its low
// four bits) and the sequencer.
#define VX_TPC_READ_PAGE 2
#define VX_TPC_READ_REG 4
#define VX_TPC_GET_INT 7
#define VX_TPC_SET_RW_REG_ADRS 8
#define VX_TPC_WRITE_REG 11
#define VX_TPC_WRITE_PAGE 13
#define VX_TPC_SET_CMD 14
#define VX_TPC_READ_SHORT_DATA 19
#define VX_TPC_READ_QUAD_LONG_DATA 21
#define VX_TPC_EX_SET_CMD 25
#define VX_TPC_WRITE_QUAD_LONG_DATA 26
#define VX_TPC_WRITE_SHORT_DATA 28
#define VX_TPC_READ_IO_DATA 37
#define VX_TPC_WRITE_IO_DATA 42
int vxproal_tpc_set_tpc(struct vx_handle* h, int number, unsigned int size);  // -1: no such command
int vxproal_tpc_wait_int(struct vx_handle* h, unsigned int ms, int mode);
int vxproal_tpc_write_fifo(struct vx_handle* h, const u8* data8);
int vxproal_tpc_write_nfifo(struct vx_handle* h, unsigned int length, const u8* data);
int vxproal_tpc_read_fifo(struct vx_handle* h, u8* out8);
int vxproal_tpc_read_nfifo(struct vx_handle* h, unsigned int length, u8* out);
int vxproal_tpc_reset_host(struct vx_handle* h);
void vxproal_tpc_set_bsycnt(struct vx_handle* h, int count);
// Transactions of at most four attempts on a command number.
int vxproal_tpc_read(struct vx_handle* h, int number, unsigned int size, u8* out);
int vxproal_tpc_write(struct vx_handle* h, int number, unsigned int size, const u8* data);
int vxproal_tpc_write_reg(struct vx_handle* h, unsigned int size, const u8* data);
int vxproal_tpc_write_short_data(struct vx_handle* h, unsigned int size, const u8* data);
int vxproal_tpc_write_page(struct vx_handle* h, const u8* data512);
int vxproal_tpc_write_quad_long_data(struct vx_handle* h, const u8* data2048);
int vxproal_tpc_write_io_data(struct vx_handle* h, unsigned int size, const u8* data);
int vxproal_tpc_set_rw_reg_adrs(struct vx_handle* h, u8 read_reg, u8 read_size, u8 write_reg, u8 write_size);
int vxproal_tpc_set_cmd(struct vx_handle* h, u8 command);
int vxproal_tpc_ex_set_cmd(struct vx_handle* h, u8 command, u32 address, u32 count);
int vxproal_tpc_read_reg(struct vx_handle* h, unsigned int size, u8* out);
int vxproal_tpc_read_short_data(struct vx_handle* h, unsigned int size, u8* out);
int vxproal_tpc_read_page(struct vx_handle* h, u8* out512);
int vxproal_tpc_read_quad_long_data(struct vx_handle* h, u8* out2048);
int vxproal_tpc_read_io_data(struct vx_handle* h, unsigned int size, u8* out);
int vxproal_tpc_get_int(struct vx_handle* h, u8* out);
void vxproal_tpc_change_ifmode(struct vx_handle* h, int mode);
void vxproal_user_change_clock(int mode);
int vxproal_icon_reset_icon(struct vx_handle* h);
int vxproal_msif_reset_host(struct vx_handle* h);
void vxproal_icon_write_pout_reg(struct vx_handle* h, u32 value, u32 keep);
// -1 unless count > 0, start >= 0 and start + count <= 256.
int vxproal_icon_load_mc(struct vx_handle* h, int start, int count, const u16* words);
int vxproal_icon_load(struct vx_handle* h, const u16* program, int words);
int vxproal_icon_exec_mc(struct vx_handle* h, int start);
int vxproal_icon_wait_int(struct vx_handle* h, unsigned int ms, int mode);
int vxproal_icon_start_dma(struct vx_handle* h, u32 first_descriptor_bus, int channel);  // channel 1 or 2
void vxproal_icon_end_dma(struct vx_handle* h);
// Writes the control mode and runs the prepared program from address 0.
int vxproal_icon_execute(struct vx_handle* h, u16 mode);
int vxproal_icon_run(struct vx_handle* h, const u16* program, int words, u16 mode, u8 command, u32 count,
                     u32 address, int two_k, u32 first_descriptor_bus);
void vxproal_user_check_int(struct vx_handle* h);
void vxproal_user_icon_int(struct vx_handle* h);
void vxproal_user_msif_int(struct vx_handle* h);
void vxproal_user_extract_int(struct vx_handle* h);

// Card registers and commands (the protocol layer's register access).
#define VX_IERR_CRC (-103)
#define VX_IERR_BUSY (-102)
#define VX_IERR_CMDNK (-105)
#define VX_IERR_ERR (-106)
int vxproal_msif_read_reg(struct vx_handle* h, u8 reg, unsigned int size, u8* out);
int vxproal_msif_write_reg(struct vx_handle* h, u8 reg, unsigned int size, const u8* data);
int vxproal_msif_get_int(struct vx_handle* h, unsigned int ms, u8* out);
int vxproal_msif_set_cmd(struct vx_handle* h, u8 command, unsigned int ms, u8* intreg);
int vxproal_msif_ex_set_cmd(struct vx_handle* h, u8 command, u32 address, u32 count, unsigned int ms, u8* intreg);
int vxproal_msif_change_ifmode(struct vx_handle* h, int mode);

// DMA descriptor lists: a cursor over the caller's list and the cut of one piece of it.
struct vx_ll_cursor {
    u32 data, next, control, left;
};
u32 vx_ll_bytes(u32 control);
int vx_ll_start(struct vx_ll_cursor* c, u32 list_bus);
int vx_ll_cut(struct vx_ll_cursor* c, u32 bytes, u32* out, int max, u32* list_bus);

// The older generation's operations (raw flash translated by the host).
int vxproal_drv_v1_mount(struct vx_handle* h);
int vxproal_trans_read_lba(struct vx_handle* h, u32 sector, u32 count, u32 list_bus);
int vxproal_trans_write_lba(struct vx_handle* h, u32 sector, u32 count, u32 list_bus);
int vxproal_trans_format(struct vx_handle* h, int mode);
int vxproal_drv_v1_read_atrb_info(struct vx_handle* h, u32 first, u32 count, u32 list_bus);
int vxproal_drv_v1_get_model_name(struct vx_handle* h, u8* out48);
int vxproal_drv_v1_change_power(struct vx_handle* h, int power_class);
int vxproal_seq_v1_sleep(struct vx_handle* h);
int vxproal_drv_v1_wakeup(struct vx_handle* h);
int vxproal_drv_v1_recovery(struct vx_handle* h);
int vxproal_drv_v1_stop(struct vx_handle* h);
int vxproal_drv_v1_get_info(struct vx_handle* h, u32* capacity, u32* per_block);
int vxproal_tbl_log_to_phy(struct vx_handle* h, u32 segment, u32 logical, u32* physical);
int vxproal_tbl_check_useblock(struct vx_handle* h, u32 physical);
void vxproal_sort(u16* list, int count);

// Protocol layer.
void vxproal_write_error_info(struct vx_handle* h, u32 op, int status);
int vxproal_seq_pro_startup(struct vx_handle* h);
// The newer generation's sector sequences (a count of 0 or less: -1) and the table's
// transfers, cut into pieces on a 2 KiB-unit card.
int vxproal_seq_pro_read_data(struct vx_handle* h, u32 sector, u32 count, u32 list_bus);
int vxproal_seq_pro_read_2k_data(struct vx_handle* h, u32 sector, u32 count, u32 list_bus);
int vxproal_seq_pro_read_atrb(struct vx_handle* h, u32 first, u32 count, u32 list_bus);
int vxproal_seq_pro_write_data(struct vx_handle* h, u32 sector, u32 count, u32 list_bus);
int vxproal_seq_pro_write_2k_data(struct vx_handle* h, u32 sector, u32 count, u32 list_bus);
int vxproal_drv_pro_read_data(struct vx_handle* h, u32 sector, u32 count, u32 list_bus);
int vxproal_drv_pro_write_data(struct vx_handle* h, u32 sector, u32 count, u32 list_bus);
int vxproal_seq_pro_erase(struct vx_handle* h, u32 address, u32 count);
int vxproal_read_to_work(struct vx_handle* h, u8 command, u32 sector, u32 count, u32 offset);
int vxproal_init(void* log_area, u32 log_size);
int vxproal_start(struct vx_handle* h);
int vxproal_mount(void);
int vxproal_unmount(void);
int vxproal_read_lba(u32 sector, u32 count, u32 list_bus);
int vxproal_read_sect(u32 sector, u32 count, u32 list_bus);   // from the partition's start
int vxproal_write_sect(u32 sector, u32 count, u32 list_bus);
int vxproal_check_media(u32* flags);
int vxproal_msif_get_ifmode(struct vx_handle* h, int* mode);
// The older generation's card for other kernel code: a page's extra data as two 16-bit
// values (overwrite and management flags, logical address), and pages first..last of a
// block into a descriptor list with theirs. -13 without a mounted older-generation card.
int vxal_read_extradata(u32 block, u32 page, u16* out2);
int vxal_read_block(u32 block, u32 first, u32 last, u32 list_bus, u16* out);
int vxproal_write_lba(u32 sector, u32 count, u32 list_bus);
int vxproal_read_atrb_info(u32 first, u32 count, u32 list_bus);
int vxproal_format(int mode);
int vxproal_sleep(void);
int vxproal_wakeup(void);
int vxproal_recovery(void);
int vxproal_control_power_class(int power_class);
int vxproal_control_ifmode(int mode);
int vxproal_get_ifmode(int* mode);
int vxproal_get_info(u8* record20);
int vxproal_get_system_info(u8* out96);
int vxproal_get_model_name(u8* out48);
int vxproal_get_progress(int* percent);
int vxproal_check_write_status(void);
struct vx_handle* vxproal_handle(void);
int vxproal_log_capacity(u32 size, u32* capacity);
// Pieces of a transfer on a 2 KiB-unit card: {first sector, count, 2K} in order.
struct vx_piece {
    u32 sector;
    u32 count;
    int two_k;
};
int vxproal_split_transfer(u32 media_flags, u32 sector, u32 count, struct vx_piece pieces[3]);

// The wireless-transfer function's protocol layer and media service (vx_wl.h has the
// transport layer's entry functions).
#define VX_STATE_WL_MOUNTED 0x4u
#define VX_STATE_WL_DISPATCH 0x10000u
#define VX_STATE_WL_SKIP_ONE 0x20000u
int vxproal_wl_mount(u8* out13);
int vxproal_wl_int_mask(int mask);
void vxproal_wl_dispatch(struct vx_handle* h, u32 status);
extern u8 vxd_wl_mnt_state, vxd_wl_selected;
int vxd_wl_mount(u8* out13);
int vxd_wl_recovery(void);
void vxd_wl_forget(void);
void vxd_wl_ctrl_ps(int mode);
struct vx_wl_isr;
int vxd_wl_select(int a, int b, int c, int d, int enable);
int vxd_wl_connect_req(const u8* record20);
int vxd_wl_connect_confirm(void);
int vxd_wl_accept_req(int a, int b, int third);
int vxd_wl_accept_connect(const u8* record20);
int vxd_wl_disconnect(const u8* record20);
int vxd_wl_sleep(int a, int b, int c);
int vxd_wl_wakeup(void);
int vxd_wl_write_lba(u32 address, u32 count, u8 value1, u8 value2);
int vxd_wl_write_scsi(u32 address, u32 count, const u8* bytes16, const u8* bytes8, u8 value);
int vxd_wl_write(u32 length, u32 list_bus, u8 value1, u8 value2, u32* sent);
int vxd_wl_read(u32 length, u32 list_bus, u8* out1, u8* out2, u32* received);
int vxd_wl_read_small(u32 list_bus, u8* out1, u32* received);
int vxd_wl_connect_info(u8* out512);
int vxd_wl_get_progress(u32* out);
int vxd_wl_get_profid(u8* out);
int vxd_wl_get_csdu_size(u32* out);
int vxd_wl_get_int_type(u32* out);
int vxd_wl_int_mask(int mask);
int vxd_wl_check_int(int ms);
int vxd_wl_lba_break(void);
int vxd_wl_control_power_class(int power_class);
int vxd_wl_read_atrb(u8* out, u32 size);
int vxd_wl_register_isr(struct vx_wl_isr* record);
int vxd_wl_unregister_isr(void);

// Media service.
extern u8 vxd_media_state, vxd_mnt_state, vxd_sleep_state, vxd_format_idle, vxd_ps_sleep_ok, vxd_ps_power_cycle;
int vxd_init(void* log_area, u32 log_size);
void vxd_exit(void);
int vxd_mount(struct vx_handle* h);
int vxd_unmount(void);
void vxd_reject(void);
// Whether a failed transfer is tried again: -8, -4, -3, and -11 for reads, -10 for writes.
int vxd_retryable(int write, int status);
int vxd_read_lba(u32 sector, u32 count, u32 list_bus);
int vxd_write_lba(u32 sector, u32 count, u32 list_bus);
int vxd_format(int mode);
int vxd_get_format_progress(int* percent);
int vxd_sleep(void);
int vxd_wakeup(void);
int vxd_get_info(u8* record116);
int vxd_check_write_status(void);
int vxd_check_media(u32* flags);  // the card that answers identified again; -12 once it is gone
int vxd_control_power_class(int power_class);
int vxd_control_ifmode(int mode);
int vxd_get_ifmode(int* mode);
int vxd_get_model_name(u8* out48);
int vxd_read_atrb_info(u32 first, u32 count, u32 list_bus);
int vxd_set_msclk_delay(u8 delay);
void vxd_get_msclk_delay(u8* out);
void vxd_get_retry_log(u32 out[5]);
void vxd_check_media_state(u8* out);
void vxd_check_sleep_state(u8* out);
void vxd_check_mnt_state(u8* out);
void vxd_check_wl_mnt_state(u8* out);
void vxd_check_int(void);
int vxd_recovery(void);
void vxd_resume(void);
// 1 when the slot's power switch may be used at resume, 0 when not, negative on a GPIO
// error or a row without pins.
int vx_misc_checkPower(int row);
// Pins the user pages of [address, address + length): -EINVAL for a range that wraps
// around or needs more pages than the device's page list holds (128).
struct page;
int vxdl_get_user_pages(struct page** list, int* count, int direction, unsigned long address, u32 length);
// Test hook of the channel layer: block ioctls outside the card's range.
int cnl_tester_ioctl(unsigned int cmd, unsigned long arg);
