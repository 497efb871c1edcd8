// The service layer every part of sdhost_drv reaches the kernel through: locks, event
// flags, waits and time, interrupt registration, DMA buffers, cache maintenance, and the
// bit-field helpers that read card registers and pack trace words.
#include "drivers/corehub2/led.h"
#include "drivers/sdhost/mmc_local.h"
#include "platform/klib/gpio.h"
#include "platform/klib/io.h"
#include "platform/klib/delay.h"
#include "platform/klib/dma.h"
#include "platform/klib/interrupt.h"
#include "platform/klib/sched.h"
#include "platform/klib/slab.h"
#include "platform/klib/spinlock.h"
#include "platform/klib/timer.h"

#include <string.h>

#define MMC_OS_IO_PAD 32  // an I/O buffer shares no cache line with other data

static struct {
    unsigned int irq;
    int (*handler)(int irq, void* arg);
    void* arg;
} mmc_os_irq_records[2];

void mmc_os_init(void) { memset(mmc_os_irq_records, 0, sizeof mmc_os_irq_records); }
void mmc_os_release(void) {}

// ---- the short lock and the CPU lock: interrupts off for a few register accesses ---------------

void mmc_os_lock_sem_short(unsigned long* saved) { local_irq_save(*saved); }
void mmc_os_unlock_sem_short(unsigned long saved) { local_irq_restore(saved); }

static unsigned long mmc_os_cpu_state;  // one global: the CPU lock does not nest
void mmc_os_lock_cpu(void) { local_irq_save(mmc_os_cpu_state); }
void mmc_os_unlock_cpu(void) { local_irq_restore(mmc_os_cpu_state); }

// ---- the long lock: a semaphore its owner may take again -------------------------------------------

void mmc_os_init_sem_long(struct mmc_os_sem_long* lock) {
    sema_init(&lock->sem, 1);
    lock->owner = 0;
    lock->depth = 0;
}

int mmc_os_lock_sem_long(struct mmc_os_sem_long* lock) {
    int me = get_current()->pid;
    if (lock->owner == me && lock->depth > 0) {
        ++lock->depth;
        return 0;
    }
    if (down_interruptible(&lock->sem) != 0) return MMC_ERR_STATE;
    lock->owner = me;
    lock->depth = 1;
    return 0;
}

void mmc_os_unlock_sem_long(struct mmc_os_sem_long* lock) {
    if (lock->depth <= 0) return;
    if (--lock->depth == 0) {
        lock->owner = 0;
        up(&lock->sem);
    }
}

// ---- event flags ---------------------------------------------------------------------------------

void mmc_os_init_eventflag(struct mmc_os_eventflag* flag) {
    flag->bits = 0;
    init_waitqueue_head(&flag->wq);
}

void mmc_os_set_eventflag(struct mmc_os_eventflag* flag, u32 bits) {
    unsigned long saved;
    local_irq_save(saved);
    flag->bits |= bits;
    local_irq_restore(saved);
    wake_up_interruptible(&flag->wq);
}

void mmc_os_clr_eventflag(struct mmc_os_eventflag* flag, u32 bits) {
    unsigned long saved;
    local_irq_save(saved);
    flag->bits &= ~bits;
    local_irq_restore(saved);
}

int mmc_os_wait_eventflag(struct mmc_os_eventflag* flag, u32 bits, unsigned int ms) {
    long left = wait_event_interruptible_timeout(flag->wq, (flag->bits & bits) != 0, (long)msecs_to_jiffies(ms) + 1);
    if (left < 0) return MMC_ERR_STATE;
    return (flag->bits & bits) != 0 ? 0 : MMC_ERR_TIMEOUT;
}

// ---- time ----------------------------------------------------------------------------------------

u16 mmc_os_get_current_time(void) { return (u16)((u64)jiffies * 1000 / HZ); }
u16 mmc_os_get_elapsed_time(u16 start) { return (u16)(mmc_os_get_current_time() - start); }

int mmc_os_get_time(struct mmc_os_time* out) {
    u32 seconds = (u32)get_seconds();
    u32 ms = (u32)((u64)jiffies * 1000 / HZ % 1000);
    out->sec_hi = (u16)(seconds >> 24);
    out->sec_2 = (u8)(seconds >> 16);
    out->sec_1 = (u8)(seconds >> 8);
    out->sec_0 = (u8)seconds;
    out->ms_hi = (u8)(ms >> 8);
    out->ms_lo = (u8)ms;
    return 0;
}

int mmc_os_uwait(unsigned int us) {
    udelay(us);
    return 0;
}

int mmc_os_mwait(unsigned int ms) {
    msleep(ms);
    return 0;
}

// ---- registers -----------------------------------------------------------------------------------

u8 mmc_os_read8(const volatile void __iomem* base, u32 offset) { return readb((const volatile u8*)base + offset); }
u16 mmc_os_read16(const volatile void __iomem* base, u32 offset) { return readw((const volatile u8*)base + offset); }
u32 mmc_os_read32(const volatile void __iomem* base, u32 offset) { return readl((const volatile u8*)base + offset); }
void mmc_os_write8(volatile void __iomem* base, u32 offset, u8 value) { writeb(value, (volatile u8*)base + offset); }
void mmc_os_write16(volatile void __iomem* base, u32 offset, u16 value) { writew(value, (volatile u8*)base + offset); }
void mmc_os_write32(volatile void __iomem* base, u32 offset, u32 value) { writel(value, (volatile u8*)base + offset); }

volatile void __iomem* mmc_os_prepare_access(u32 phys, size_t size) { return ioremap(phys, size); }
void mmc_os_finish_access(volatile void __iomem* mapping) {
    if (mapping) iounmap(mapping);
}

// ---- memory --------------------------------------------------------------------------------------

// The kernel's own conversion: its memory is the simulated RAM's DMA zone.
u32 mmc_os_virt_to_phys(const void* address) { return virt_to_phys(address); }

void* mmc_os_alloc_io_buffer(size_t size) {
    u8* block = (u8*)kmalloc(size + 2 * MMC_OS_IO_PAD, GFP_KERNEL | GFP_DMA);
    return block ? block + MMC_OS_IO_PAD : NULL;
}

void mmc_os_free_io_buffer(void* buffer) {
    if (buffer) kfree((u8*)buffer - MMC_OS_IO_PAD);
}

void* mmc_os_alloc_hw_d_tbl(void) { return kzalloc(4096, GFP_KERNEL | GFP_DMA); }
void mmc_os_free_hw_d_tbl(void* table) { kfree(table); }

void mmc_os_sync_flush(const void* address, size_t size, int direction) {
    if (direction == 0) dma_cache_maint(address, size, DMA_TO_DEVICE);
    else if (direction == 1) dma_cache_maint(address, size, DMA_FROM_DEVICE);
}

// ---- interrupts ----------------------------------------------------------------------------------

static irqreturn_t mmc_os_int_handler(int irq, void* cookie) {
    int slot = (int)(uintptr_t)cookie;
    int (*handler)(int, void*) = mmc_os_irq_records[slot].handler;
    if (handler == NULL) return IRQ_NONE;
    return handler(irq, mmc_os_irq_records[slot].arg) == 0 ? IRQ_HANDLED : IRQ_NONE;
}

int mmc_os_register_int_handler(unsigned int irq, int (*handler)(int irq, void* arg), void* arg) {
    unsigned long saved;
    int slot;
    local_irq_save(saved);
    slot = mmc_os_irq_records[0].handler == NULL ? 0 : mmc_os_irq_records[1].handler == NULL ? 1 : -1;
    if (slot >= 0) mmc_os_irq_records[slot].handler = handler;  // taken before the request
    local_irq_restore(saved);
    if (slot < 0) return MMC_ERR_BUSY;
    mmc_os_irq_records[slot].irq = irq;
    mmc_os_irq_records[slot].arg = arg;
    if (request_irq(irq, mmc_os_int_handler, 0, "MMC", (void*)(uintptr_t)slot) != 0) {
        mmc_os_irq_records[slot].handler = NULL;
        return MMC_ERR_STATE;
    }
    return 0;
}

void mmc_os_deregister_int_handler(unsigned int irq) {
    for (int slot = 0; slot < 2; ++slot) {
        if (mmc_os_irq_records[slot].handler == NULL || mmc_os_irq_records[slot].irq != irq) continue;
        free_irq(irq, (void*)(uintptr_t)slot);
        mmc_os_irq_records[slot].handler = NULL;
        return;
    }
}

// ---- the access LED and GPIO ports ---------------------------------------------------------------

int mmc_os_led_open(int index) { return pLedCore ? pLedCore->ops->Vopen(index) : -ENODEV; }
void mmc_os_led_release(int handle) {
    if (pLedCore && handle > 0) pLedCore->ops->Vclose(handle);
}
void mmc_os_led_on(int handle) {
    if (pLedCore && handle > 0) pLedCore->ops->Vled_on(handle);
}
void mmc_os_led_off(int handle) {
    if (pLedCore && handle > 0) pLedCore->ops->Vled_off(handle);
}

int mmc_os_gpio_register_port(int port, u32 mask) { return gpio_register_port(port, mask); }
int mmc_os_gpio_set_mode_port(int port, u32 mask, int mode) { return gpio_set_mode_port(port, mask, mode); }
int mmc_os_gpio_unregister_port(int port, u32 mask) { return gpio_unregister_port(port, mask); }

// ---- bit fields ----------------------------------------------------------------------------------

void mmc_single_scatter_list(struct mmc_segments* segs, struct scatterlist* entry, u32 bus, u32 bytes) {
    memset(entry, 0, sizeof *entry);
    entry->dma_address = bus;
    entry->length = bytes;
    *segs = (struct mmc_segments){entry, 1, 0, bytes};
}

u32 mmc_bit_extract32(const u32* words, int top, int width) {
    u32 value = 0;
    if (width <= 0 || width > 32 || top < width - 1) return 0;
    for (int bit = top; bit > top - width; --bit) value = value << 1 | ((words[bit / 32] >> (bit % 32)) & 1u);
    return value;
}

void mmc_bit_store32(u32* words, int top, int width, u32 value) {
    if (width <= 0 || width > 32 || top < width - 1) return;
    for (int bit = top - width + 1, k = 0; bit <= top; ++bit, ++k) {
        u32 mask = 1u << (bit % 32);
        words[bit / 32] = ((value >> k) & 1u) ? words[bit / 32] | mask : words[bit / 32] & ~mask;
    }
}

u32 mmc_search_supported_volt(const u32* masks, u32 ocr) {
    for (; *masks != 0; ++masks)
        if ((ocr & *masks) == *masks) return *masks;
    return 0;
}
