// The media service: the driver-wide card state, the access LED and clocks around every
// card operation, and the retry loop of sector transfers.
#include "drivers/cardslot/vx_local.h"
#include "platform/klib/io.h"

#include <string.h>

u8 vxd_media_state = 1, vxd_mnt_state, vxd_sleep_state, vxd_format_idle = 1, vxd_ps_sleep_ok = 1,
   vxd_ps_power_cycle = 1;
u8 vxd_ps_clk_stop = 1;
static u32 vxd_retry_log[5];

int vxd_init(void* log_area, u32 log_size) {
    vxd_sys_init();
    vxd_cmn_ctrl_clock(0);
    int r = vxproal_init(log_area, log_size);
    vxd_media_state = 1;
    vxd_mnt_state = 0;
    vxd_sleep_state = 0;
    vxd_format_idle = 1;
    vxd_ps_sleep_ok = 1;
    vxd_ps_clk_stop = 1;
    vxd_ps_power_cycle = 1;
    memset(vxd_retry_log, 0, sizeof vxd_retry_log);
    return r;
}

void vxd_exit(void) {
    vxd_cmn_ctrl_clock(1);
    vxd_sys_exit();
}

// The start of every guarded operation: a card gone answers -12; a sleeping card is woken
// (its clock started again) by the operation itself.
static int vxd_guard_begin(void) {
    if (vxd_media_state == 0) return VX_ERR_GONE;
    if (vxd_sleep_state) {
        vxd_cmn_ctrl_clock(13);
        vxd_sleep_state = 0;
    }
    vxd_sys_ctrl_led(1);
    if (vxd_wl_selected) (void)vxproal_wl_int_mask(1);  // the function's interrupt stays out of storage work
    return 0;
}

static int vxd_guard_end(int r) {
    if (vxd_wl_selected) (void)vxproal_wl_int_mask(0);
    vxd_sys_ctrl_led(0);
    return r;
}

// The power-save setting the wireless-transfer function asks for.
void vxd_wl_ctrl_ps(int mode) {
    vxd_ps_power_cycle = mode == 1 || mode == 2 ? 0 : 1;
    vxd_ps_sleep_ok = mode == 2 ? 0 : 1;
    vxd_ps_clk_stop = mode == 1 || mode == 2 ? 0 : 1;
}

#define VXD_GUARDED(call)                     \
    do {                                      \
        int vxd_r = vxd_guard_begin();        \
        if (vxd_r) return vxd_r;              \
        return vxd_guard_end(call);           \
    } while (0)

int vxd_get_ifmode(int* mode) { VXD_GUARDED(vxproal_get_ifmode(mode)); }
int vxd_control_ifmode(int mode) { VXD_GUARDED(vxproal_control_ifmode(mode)); }
int vxd_control_power_class(int power_class) { VXD_GUARDED(vxproal_control_power_class(power_class)); }
int vxd_read_atrb_info(u32 first, u32 count, u32 list) { VXD_GUARDED(vxproal_read_atrb_info(first, count, list)); }
int vxd_get_model_name(u8* out48) { VXD_GUARDED(vxproal_get_model_name(out48)); }

// The remedy after failed attempt `attempt`: none after the first, half a second after
// the second, a power cycle (when allowed) after the third, none after the fourth.
static void vxd_sys_pre_retry(int attempt) {
    if (attempt == 2) {
        vxd_os_wait_time(500);
    } else if (attempt == 3) {
        if (vxd_ps_power_cycle == 1) {
            vxd_os_wait_time(500);
            vxd_sys_ctrl_mspower(0);
            vxd_os_wait_time(1000);
            vxd_sys_ctrl_mspower(1);
            vxd_os_wait_time(1000);
            // Another card answering is the mounted one taken out: gone, the transfer ends.
            if (vxproal_recovery() == VX_ERR_GONE) vxd_reject();
            (void)vxd_wl_recovery();
        }
        vxd_os_wait_time(500);
    }
}

int vxd_retryable(int write, int r) {
    return r == -8 || r == VX_ERR_TIMEOUT || r == VX_ERR_REJECTED || (write ? r == VX_ERR_WRITE : r == VX_ERR_READ);
}

static int vxd_transfer(int write, u32 sector, u32 count, u32 list) {
    int r = vxd_guard_begin();
    if (r) return r;
    for (int attempt = 1; attempt <= 4; ++attempt) {
        if (attempt > 1) vxd_sys_pre_retry(attempt - 1);  // the remedy after the attempt that failed
        if (vxd_media_state == 0) {
            r = VX_ERR_GONE;
            break;
        }
        r = write ? vxproal_write_lba(sector, count, list) : vxproal_read_lba(sector, count, list);
        if (r == 0) {
            vxd_retry_log[attempt - 1]++;
            break;
        }
        if (!vxd_retryable(write, r)) break;
        if (attempt == 4) vxd_retry_log[4]++;
    }
    return vxd_guard_end(r);
}

int vxd_read_lba(u32 sector, u32 count, u32 list) { return vxd_transfer(0, sector, count, list); }
int vxd_write_lba(u32 sector, u32 count, u32 list) { return vxd_transfer(1, sector, count, list); }

int vxd_format(int mode) {
    struct vx_handle* h = vxproal_handle();
    int r;
    if (vxd_media_state == 0) return VX_ERR_GONE;
    if (h == NULL) return VX_ERR_NO_HANDLE;
    if (vxd_sleep_state) {
        vxd_cmn_ctrl_clock(13);
        vxd_sleep_state = 0;
    }
    vxd_sys_ctrl_led(1);
    memset(h->work, 0, 8);
    vxd_format_idle = 0;
    r = vxproal_format(mode);
    vxd_format_idle = 1;
    vxd_sys_ctrl_led(0);
    return r;
}

int vxd_get_format_progress(int* percent) {
    if (vxd_media_state == 0) return VX_ERR_GONE;
    if (vxd_format_idle) return -1;
    return vxproal_get_progress(percent);
}

int vxd_wakeup(void) {
    int r;
    if (vxd_media_state == 0) return VX_ERR_GONE;
    vxd_sys_ctrl_led(1);
    vxd_cmn_ctrl_clock(13);
    r = vxproal_wakeup();
    vxd_sleep_state = 0;
    vxd_sys_ctrl_led(0);
    return r;
}

int vxd_sleep(void) {
    int r;
    if (vxd_media_state == 0) return VX_ERR_GONE;
    if (!vxd_ps_sleep_ok || vxd_sleep_state) return 0;
    vxd_sys_ctrl_led(1);
    r = vxproal_sleep();
    if (r == 0) {
        vxd_cmn_ctrl_clock(12);
        vxd_sleep_state = 1;
    }
    vxd_sys_ctrl_led(0);
    return r;
}

// The correction of one early card's system information: its block fields count 2 KiB
// units as two blocks.
static void vxd_correct_info(u8* rec) {
    const u8* si = rec + 20;
    static const u8 tail44[4] = {2, 0, 0, 0}, tail52[4] = {6, 0, 0, 0}, head8[4] = {0, 8, 0, 0};
    if (si[1] != 0 || si[2] != 0x08 || si[3] != 0 || !((si[4] == 0x20 || si[4] == 0x10) && si[5] == 0)) return;
    if (memcmp(si + 8, head8, 4) != 0 || memcmp(si + 44, tail44, 4) != 0 || memcmp(si + 52, tail52, 4) != 0) return;
    u32 per_block;
    memcpy(&per_block, rec + 12, 4);
    per_block *= 2;
    memcpy(rec + 12, &per_block, 4);
    u8* w = rec + 20;
    u32 v = ((u32)w[2] << 8 | w[3]) * 2;
    w[2] = (u8)(v >> 8);
    w[3] = (u8)v;
    for (int off = 4; off <= 6; off += 2) {
        v = ((u32)w[off] << 8 | w[off + 1]) / 2;
        w[off] = (u8)(v >> 8);
        w[off + 1] = (u8)v;
    }
}

int vxd_get_info(u8* rec) {
    int r;
    if (vxd_media_state == 0) return VX_ERR_GONE;
    r = vxproal_get_info(rec);
    if (r == 0) r = vxproal_get_system_info(rec + 20);
    if (r == 0) vxd_correct_info(rec);
    return r;
}

int vxd_check_write_status(void) {
    if (vxd_media_state == 0) return VX_ERR_GONE;
    return vxproal_check_write_status();
}

int vxd_check_media(u32* flags) {
    if (vxd_media_state == 0) return VX_ERR_GONE;
    return vxproal_check_media(flags);
}

void vxd_reject(void) {
    vxd_media_state = 0;
    if (vxproal_handle() != NULL) vxproal_user_extract_int(vxproal_handle());
}

int vxd_mount(struct vx_handle* h) {
    int r;
    vxd_sys_ctrl_led(1);
    vxd_cmn_ctrl_clock(2);
    vxd_cmn_set_pout();
    vxd_media_state = 1;
    r = vxproal_start(h);
    if (r == 0) r = vxproal_mount();
    if (r != 0 && r != 1 && r != VX_ERR_NO_PARTITION) {
        vxd_mnt_state = 0;
        vxd_cmn_ctrl_clock(3);
    } else {
        vxd_sleep_state = 0;
        vxd_mnt_state = 1;
        if (h->media_flags & VX_MT_EXTENDED) {
            // A failure here is the mount's result; success keeps the mount's own (a card
            // without its volume still answers -6).
            int mode = 0;
            int s = vxproal_get_ifmode(&mode);
            if (s == 0) s = vxproal_control_power_class((h->card_info[416 + 46] & 0x18) ? 1 : 0);
            if (s) r = s;
        }
    }
    vxd_sys_ctrl_led(0);
    return r;
}

int vxd_unmount(void) {
    int r;
    if (vxd_sleep_state) vxd_cmn_ctrl_clock(13);
    r = vxproal_unmount();
    vxd_cmn_ctrl_clock(3);
    vxd_mnt_state = 0;
    vxd_sleep_state = 0;
    vxd_wl_forget();
    return r;
}


void vxd_get_retry_log(u32 out[5]) { memcpy(out, vxd_retry_log, sizeof vxd_retry_log); }

// The state bytes, one each, for the ioctl layer and the wireless transport.
void vxd_check_media_state(u8* out) { *out = vxd_media_state; }
void vxd_check_sleep_state(u8* out) { *out = vxd_sleep_state; }
void vxd_check_mnt_state(u8* out) { *out = vxd_mnt_state; }
void vxd_check_wl_mnt_state(u8* out) { *out = vxd_wl_mnt_state; }

void vxd_check_int(void) { vxproal_user_check_int(vxproal_handle()); }

int vxd_recovery(void) {
    int r = vxd_guard_begin();
    if (r) return r;
    r = vxproal_recovery();
    if (r == VX_ERR_GONE) vxd_reject();  // another card than the mounted one
    return vxd_guard_end(r);
}

// The output register with the clock delay set last.
void vxd_resume(void) { vxd_cmn_set_pout(); }

int cnl_tester_ioctl(unsigned int cmd, unsigned long arg) {
    (void)cmd;
    (void)arg;
    return 0;
}
