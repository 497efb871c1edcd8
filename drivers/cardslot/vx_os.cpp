// Platform services of the card driver: the event flags the interrupt path raises, waits,
// the software timer and time, the interrupt lock, cache maintenance and bus addresses,
// register access, and the slot's clocks, card power and access LED.
#include "drivers/corehub2/led.h"
#include "drivers/cardslot/vx_local.h"
#include "platform/klib/delay.h"
#include "platform/klib/dma.h"
#include "platform/klib/gpio.h"
#include "platform/klib/io.h"
#include "platform/klib/sched.h"
#include "platform/klib/spinlock.h"

// The flag word is the only state shared with the interrupt handler.
static u32 vxd_os_flags;
static wait_queue_head_t vxd_os_wq;
static unsigned long vxd_os_lock_state;  // the interrupt state vxd_os_lock(1) saved; not nestable
// The software timer, in the target's 32-bit jiffies.
static struct {
    u32 start, end;
    int wrapped;  // the end lies past the jiffies wrap-around
} vxd_os_timer;

static int vxd_led_handle = -1;
static int vxd_led_count;
// The three register blocks: host controller, clock controller, clock gates.
static u8 __iomem* vxd_host_regs;
static u8 __iomem* vxd_clk_regs;
static u8 __iomem* vxd_gate_regs;
u8 vxd_msclk_delay;

#define VXD_CLK_PHYS 0x7A420100u
#define VXD_CLK_SIZE 512u
#define VXD_GATE_PHYS 0x7A058000u
#define VXD_GATE_SIZE 0x340u
#define VXD_CLK_ON 0x04
#define VXD_CLK_OFF 0x08
#define VXD_CLK_DIV_SET 0x34
#define VXD_CLK_DIV_CLEAR 0x38
#define VXD_CLK_ICON 0x20000u
#define VXD_CLK_MS 0x10000u
#define VXD_GATE_MS 0xA4
#define VXD_GATE_HCLK 0x9C
#define VXD_GATE_HCLK_BUS 0x330
#define VXD_POWER_PORT 0
#define VXD_POWER_BIT 6

void vxd_os_init(void) {}
void vxd_os_exit(void) {}

// ---- event flags ------------------------------------------------------------------------------

void vxd_os_set_flg(u32 bits) {
    if (in_interrupt()) {
        vxd_os_flags |= bits;
    } else {
        unsigned long flags;
        local_irq_save(flags);
        vxd_os_flags |= bits;
        local_irq_restore(flags);
    }
    wake_up(&vxd_os_wq);
}

void vxd_os_clear_flg(u32 keep) {
    unsigned long flags;
    local_irq_save(flags);
    vxd_os_flags &= keep;
    local_irq_restore(flags);
}

int vxd_os_check_flg(u32 bits) { return (vxd_os_flags & bits) ? 0 : -101; }

u32 vxd_os_peek_flg(void) { return vxd_os_flags; }

int vxd_os_wait_flg(u32 bits, unsigned int ms) {
    long left = wait_event_timeout(vxd_os_wq, (vxd_os_flags & bits) != 0, (long)msecs_to_jiffies(ms) + 1);
    return left > 0 || (vxd_os_flags & bits) ? 0 : -104;
}

// ---- time -------------------------------------------------------------------------------------

void vxd_os_start_timer(unsigned int ms) {
    vxd_os_timer.start = (u32)jiffies;
    vxd_os_timer.end = vxd_os_timer.start + (u32)msecs_to_jiffies(ms);
    vxd_os_timer.wrapped = vxd_os_timer.end < vxd_os_timer.start;
}

// Expired: now outside [start, end], where the interval may wrap around the jiffies' end.
int vxd_os_timer_expired(u32 now, u32 start, u32 end, int wrapped) {
    if (!wrapped) return now < start || now > end;
    return end < now && now < start;
}

int vxd_os_check_timer(void) {
    return vxd_os_timer_expired((u32)jiffies, vxd_os_timer.start, vxd_os_timer.end, vxd_os_timer.wrapped) ? -104
                                                                                                           : 0;
}

void vxd_os_end_timer(void) {}

void vxd_os_wait_time(unsigned int ms) {
    if (ms) msleep(ms);
}

// ---- the interrupt lock, caches, bus addresses, registers -------------------------------------

void vxd_os_lock(int take) {
    if (take) local_irq_save(vxd_os_lock_state);
    else local_irq_restore(vxd_os_lock_state);
}

void vxd_os_invalidate_cache(const void* address, u32 size) { dma_cache_maint(address, size, DMA_FROM_DEVICE); }
void vxd_os_flush_cache(const void* address, u32 size) { dma_cache_maint(address, size, DMA_TO_DEVICE); }

// The kernel's own conversion: its memory is the simulated RAM's DMA zone.
void vxd_os_virt_to_bus(const void* address, u32* out) { *out = virt_to_bus(address); }
void vxd_os_bus_to_virt(u32 bus, void** out) { *out = phys_to_virt(bus); }

u32 vxd_os_read_mem32(const volatile void __iomem* address) { return readl(address); }
u16 vxd_os_read_mem16(const volatile void __iomem* address) { return readw(address); }
void vxd_os_write_mem32(volatile void __iomem* address, u32 value) { writel(value, address); }
void vxd_os_write_mem16(volatile void __iomem* address, u16 value) { writew(value, address); }
void vxd_os_write_mem8(volatile void __iomem* address, u8 value) { writeb(value, address); }

// ---- platform control -------------------------------------------------------------------------

void vxd_sys_init(void) {
    init_waitqueue_head(&vxd_os_wq);
    vxd_os_flags = 0;
    vxd_led_count = 0;
    vxd_host_regs = (u8 __iomem*)ioremap(VX_HOST_PHYS, 256);
    vxd_clk_regs = (u8 __iomem*)ioremap(VXD_CLK_PHYS, VXD_CLK_SIZE);
    vxd_gate_regs = (u8 __iomem*)ioremap(VXD_GATE_PHYS, VXD_GATE_SIZE);
    vxd_led_handle = pLedCore ? pLedCore->ops->Vopen(0) : -1;
    if (vxd_led_handle < 0) vxd_led_handle = -1;
}

void vxd_sys_exit(void) {
    if (vxd_host_regs) iounmap(vxd_host_regs);
    if (vxd_clk_regs) iounmap(vxd_clk_regs);
    if (vxd_gate_regs) iounmap(vxd_gate_regs);
    vxd_host_regs = vxd_clk_regs = vxd_gate_regs = NULL;
    if (vxd_led_handle > 0 && pLedCore) {
        if (vxd_led_count > 0) pLedCore->ops->Vled_off(vxd_led_handle);
        pLedCore->ops->Vclose(vxd_led_handle);
    }
    vxd_led_handle = -1;
    vxd_led_count = 0;
}

// The access LED is lit for exactly the length of each card operation (nested calls
// count: the retry loop runs inside an operation). The LED core's handles are above 0.
void vxd_sys_ctrl_led(int on) {
    if (on) {
        if (vxd_led_count++ == 0 && vxd_led_handle > 0) pLedCore->ops->Vled_on(vxd_led_handle);
    } else if (vxd_led_count > 0 && --vxd_led_count == 0 && vxd_led_handle > 0) {
        pLedCore->ops->Vled_off(vxd_led_handle);
    }
}

// A block the board does not have here stays unmapped: its writes are left out.
static void vxd_clk_write(u32 offset, u32 value) {
    if (vxd_clk_regs) writel(value, vxd_clk_regs + offset);
}
static void vxd_gate_write(u32 offset, u8 value) {
    if (vxd_gate_regs) writeb(value, vxd_gate_regs + offset);
}

void vxd_sys_ctrl_icon_clk(int on) { vxd_clk_write(on ? VXD_CLK_ON : VXD_CLK_OFF, VXD_CLK_ICON); }

void vxd_sys_ctrl_msclk(int on) {
    if (on) {
        vxd_clk_write(VXD_CLK_ON, VXD_CLK_MS);
        vxd_gate_write(VXD_GATE_MS, 1);
    } else {
        vxd_gate_write(VXD_GATE_MS, 0);
        vxd_clk_write(VXD_CLK_OFF, VXD_CLK_MS);
    }
}

void vxd_sys_ctrl_hclk(int on) {
    if (on) {
        vxd_gate_write(VXD_GATE_HCLK_BUS, 1);
        vxd_gate_write(VXD_GATE_HCLK, 1);
    } else {
        vxd_gate_write(VXD_GATE_HCLK, 0);
        vxd_gate_write(VXD_GATE_HCLK_BUS, 0);
    }
}

// The card clock's divider for an interface mode: 1 serial, 3 and 4 four-bit, 5 eight-bit.
void vxd_sys_change_clock(int mode) {
    u32 divider = mode == 1 ? 0x500u : (mode == 3 || mode == 4) ? 0x300u : mode == 5 ? 0x100u : 0;
    vxd_sys_ctrl_msclk(0);
    vxd_clk_write(VXD_CLK_DIV_CLEAR, 0x700u);
    if (divider) vxd_clk_write(VXD_CLK_DIV_SET, divider);
    vxd_sys_ctrl_msclk(1);
}

// The card's power switch, GPIO port 0 bit 6.
void vxd_sys_ctrl_mspower(int on) {
    if (gpio_register_bit(VXD_POWER_PORT, VXD_POWER_BIT) != 0) return;
    (void)gpio_set_data_bit(VXD_POWER_PORT, VXD_POWER_BIT, on ? 1 : 0);
    (void)gpio_unregister_bit(VXD_POWER_PORT, VXD_POWER_BIT);
}

int vxd_sys_set_discharge_time(void) { return 0; }

void vxd_cmn_ctrl_pout_reg(u32 value, u32 keep) {
    if (vxd_host_regs == NULL) return;
    u32 old = readl(vxd_host_regs + VX_POUT);
    writel((old & keep) | (value & ~keep), vxd_host_regs + VX_POUT);
}

void vxd_cmn_set_pout(void) { vxd_cmn_ctrl_pout_reg((u32)vxd_msclk_delay << 16 | 6u, 0xFF00FFF8u); }

int vxd_set_msclk_delay(u8 delay) {
    vxd_cmn_ctrl_pout_reg((u32)delay << 16, 0xFF00FFFFu);
    vxd_msclk_delay = delay;
    return 0;
}

void vxd_get_msclk_delay(u8* out) { *out = vxd_msclk_delay; }

// Clock types: 0 init, 1 exit, 2 mount, 3 unmount or a failed mount, 12 the card goes to
// sleep, 13 before an operation on a sleeping card (7-17 others that start the card clock).
void vxd_cmn_ctrl_clock(int type) {
    switch (type) {
    case 0:
    case 1:
    case 3:
        vxd_sys_ctrl_hclk(0);
        vxd_sys_ctrl_msclk(0);
        break;
    case 2:
        vxd_sys_ctrl_icon_clk(1);
        vxd_sys_ctrl_msclk(1);
        vxd_sys_ctrl_hclk(1);
        break;
    case 7:
    case 8:
    case 9:
    case 11:
    case 13:
    case 16:
    case 17:
        vxd_sys_ctrl_msclk(1);
        break;
    case 12:
        if (vxd_ps_clk_stop == 1) vxd_sys_ctrl_msclk(0);
        break;
    default:
        break;
    }
}
