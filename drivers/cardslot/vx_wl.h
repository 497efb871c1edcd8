// The wireless-transfer I/O function of a Vexa Card, as cardslot_drv offers it to a transport
// layer in the kernel: connect and accept, select and initialise the function, send and
// receive data in the card's data units, read its attributes, mask and check its interrupt,
// sleep and wake. The calls return 0 or a card status (-13 the function is not mounted, -12
// the card is gone, -7 no such function, -5 no function entry or the function never came
// ready, -3 a rejected command; 3 a transfer the card cut short).
//
// A caller holds the card through vx_wl_semaphore(1) (vxd_wl_sem, then vxd_cmd_sem) around
// every call that reaches the card, and gives it back with vx_wl_semaphore(0). The storage
// mount mounts the function of a storage card that has one; an I/O-only card is mounted
// with vx_wl_mount.
#pragma once

#include "platform/klib/kernel.h"

typedef void (*vx_wl_callback)(int);
typedef void (*vx_wl_handler)(void);
struct vx_wl_isr {
    vx_wl_handler handler;  // called from the card's interrupt while the interrupt is unmasked
};

int vx_wl_mount(u8* out13);
int vx_wl_connect_req(const u8* record20);
int vx_wl_connect_confirm(void);
int vx_wl_accept_req(int a, int b, int third);
int vx_wl_accept_connect(const u8* record20);
int vx_wl_disconnect(const u8* record20);
int vx_wl_sleep(int a, int b, int c);
int vx_wl_wakeup(void);
int vx_wl_write_lba(u32 address, u32 count, u8 value1, u8 value2);
int vx_wl_write_scsi(u32 address, u32 count, const u8* bytes16, const u8* bytes8, u8 value);
// Enables (and initialises with a, b, c and d) or disables the function found at mount.
int vx_wl_select(int a, int b, int c, int d, int enable);
// Data in units of the card's data unit: `buffer` holds `length` rounded up to the unit
// (512 bytes for read_small). Kernel memory the card's DMA reaches.
int vx_wl_write(void* buffer, u32 length, u8 value1, u8 value2, u32* sent);
int vx_wl_read(void* buffer, u32 length, u8* out1, u8* out2, u32* received);
int vx_wl_read_small(void* buffer, u8* out1, u32* received);
int vx_wl_connect_info(u8* out512);
int vx_wl_get_progress(u32* out);
int vx_wl_get_profid(u8* out);
int vx_wl_get_csdu_size(u32* out);
int vx_wl_get_int_type(u32* out);
int vx_wl_int_mask(int mask);
// 100 when the function's interrupt came within `ms` (and is cleared), else 0; -1 for a
// negative time.
int vx_wl_check_int(int ms);
int vx_wl_lba_break(void);
int vx_wl_control_power_class(int power_class);
int vx_wl_read_atrb(u8* out64);
int vx_wl_get_power_info(u8* out20);
int vx_wl_register_isr(struct vx_wl_isr* record);
int vx_wl_unregister_isr(void);
// The storage side: suspend (called with 0), resume and reject callbacks.
int vx_wl_register_sus_callback(vx_wl_callback fn);
int vx_wl_unregister_sus_callback(void);
int vx_wl_register_res_callback(vx_wl_callback fn);
int vx_wl_unregister_res_callback(void);
int vx_wl_register_reject_callback(vx_wl_callback fn);
int vx_wl_unregister_reject_callback(void);
int vx_wl_check_sleep_storage(u8* out);
int vx_wl_ctrl_led(int on);
int vx_wl_wakeup_storage(void);
int vx_wl_sleep_storage(void);
int vx_wl_ctrl_ps(int mode);
// 1: take vxd_wl_sem, then vxd_cmd_sem; any other value: give them back.
void vx_wl_semaphore(int take);
void vx_wl_semaphore_1st(int take);
void vx_wl_semaphore_2nd(int take);

// The channel layer above the function is not carried: these answer 0 and do nothing.
int wisp_cnl_init(void);
void wisp_cnl_close(void);
int wisp_cnl_connect_req(void);
int wisp_cnl_connect_confirm(void);
int wisp_cnl_accept_connect(void);
int wisp_cnl_release(void);
int wisp_cnl_send_data(void);
int wisp_cnl_receive_data(void);
int wisp_cnl_register_recvd_callback(void);
int wisp_cnl_unregister_recvd_callback(void);
int wisp_cnl_get_state(void);
int wisp_alw_register_transrate_callback(void);
int wisp_alw_get_transfer_rate(void);
int wisp_alw_check_empty_status(void);
// The share of the error-log area the channel layer keeps for its own records: none.
int wisp_alw_setlogarea(u32 address, u32 size);
int test_wisp_cnl_connect_info(void);
int wisp_alw_pre_read_throw_away(void);
void wisp_alw_pre_read_completed(void);
int wisp_setlogarea(void);
