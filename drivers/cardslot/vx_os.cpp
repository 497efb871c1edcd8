// Platform services of the card driver: the event flags the interrupt path raises, waits
// and time, the access LED, clocks and card power.
#include "drivers/corehub2/led.h"
#include "drivers/cardslot/vx_local.h"
#include "platform/klib/spinlock.h"

static u32 vxd_event_flags;
static wait_queue_head_t vxd_event_wq;
static int vxd_led_handle = -1;
static int vxd_led_count;

void vxd_os_set_flag(u32 bits) {
    unsigned long flags;
    local_irq_save(flags);
    vxd_event_flags |= bits;
    local_irq_restore(flags);
    wake_up(&vxd_event_wq);
}

void vxd_os_clear_flag(u32 bits) {
    unsigned long flags;
    local_irq_save(flags);
    vxd_event_flags &= ~bits;
    local_irq_restore(flags);
}

u32 vxd_os_peek_flag(void) { return vxd_event_flags; }

int vxd_os_wait_flag(u32 bits, unsigned int ms) {
    long left = wait_event_timeout(vxd_event_wq, (vxd_event_flags & bits) != 0, (long)msecs_to_jiffies(ms) + 1);
    return left > 0 ? 0 : -4;
}

void vxd_os_sleep(unsigned int ms) {
    if (ms) msleep(ms);
}

unsigned long vxd_os_now_ms(void) { return jiffies_to_msecs(jiffies); }

void vxd_sys_init(void) {
    init_waitqueue_head(&vxd_event_wq);
    vxd_event_flags = 0;
    vxd_led_count = 0;
    vxd_led_handle = pLedCore ? pLedCore->ops->Vopen(0) : -1;
    if (vxd_led_handle < 0) vxd_led_handle = -1;
}

void vxd_sys_exit(void) {
    if (vxd_led_handle >= 0 && pLedCore) {
        if (vxd_led_count > 0) pLedCore->ops->Vled_off(vxd_led_handle);
        pLedCore->ops->Vclose(vxd_led_handle);
    }
    vxd_led_handle = -1;
    vxd_led_count = 0;
}

// The access LED is lit for exactly the length of each card operation (nested calls
// count: the retry loop runs inside an operation).
void vxd_sys_led(int on) {
    if (on) {
        if (vxd_led_count++ == 0 && vxd_led_handle >= 0) pLedCore->ops->Vled_on(vxd_led_handle);
    } else if (vxd_led_count > 0 && --vxd_led_count == 0 && vxd_led_handle >= 0) {
        pLedCore->ops->Vled_off(vxd_led_handle);
    }
}

// Clock types: 0 init, 1 exit, 2 mount, 3 unmount, 12 card clock stop, 13 card clock start.
// The simulated controller's clocks always run; the types are kept for the trace.
void vxd_sys_clock(int type) { (void)type; }

// The card's power follows the slot's switch, which the board keeps on (the
// board check at resume decides): switching it is a no-op here.
void vxd_sys_power(int on) { (void)on; }
