// PL320 mailbox driver: moves IPCM messages to and from the companion processor.
#include "drivers/corehub/pl320_priv.h"
#include "drivers/corehub/pl320_regs.h"
#include "platform/klib/amba.h"
#include "platform/klib/io.h"
#include "platform/klib/module.h"
#include "platform/klib/slab.h"

#define PL320_SUSPENDED 0  // bit of pl320_flags

static void __iomem* pl320_base;   // the fixed mapping of the register block
static void __iomem* pl320_rxwin;  // incoming payloads
static unsigned int pl320_nmbox;
static struct ipcm_handler* pl320_handlers;
static unsigned long pl320_flags;
static DECLARE_WAIT_QUEUE_HEAD(pl320_wq);  // woken at every acknowledge

static inline void __iomem* pl320_reg(unsigned int mbox, unsigned int reg) {
    return (u8 __iomem*)pl320_base + mbox * PL320_MBOX_STRIDE + reg;
}

static void pl320_enable_platform(void) {
    writeb(1, IO_ADDRESS(PL320_ENABLE0_PHYS));
    writeb(1, IO_ADDRESS(PL320_ENABLE1_PHYS));
}

static int pl320_send(struct ipcm_msg* message, void* arg) {
    unsigned int mbox = (unsigned int)(uintptr_t)arg;
    struct ipcm_payload payload;
    u32 src;

    if (test_bit(PL320_SUSPENDED, &pl320_flags)) {
        ipcm_payload_read(message->payload, &payload);
        printk("<4>pl320 suspended - discard outgoing msg (id=%d).\n", payload.id);
        return 0;
    }
    src = readl(pl320_reg(mbox, PL320_SOURCE));
    if (src) {
        printk("<3>pl320 error - mbox is locked (src=%x)\n", src);
        return 2;
    }
    ipcm_payload_cache_flush(message->payload);
    writel(message->src, pl320_reg(mbox, PL320_SOURCE));
    writel(message->src | message->dst, pl320_reg(mbox, PL320_MSET));
    writel(message->dst, pl320_reg(mbox, PL320_DSET));
    writel(ipcm_payload_phys_addr(message->payload), pl320_reg(mbox, PL320_DR0));
    writel(PL320_SEND_MSG, pl320_reg(mbox, PL320_SEND));
    pl320_log_record(mbox, message);
    return 1;  // current until the acknowledge
}

// An incoming message in mailbox `mbox`; the caller acknowledges it in every case.
static void pl320_receive(unsigned int mbox) {
    u32 phys = readl(pl320_reg(mbox, PL320_DR0));
    struct ipcm_payload payload;
    struct ipcm_msg* message;

    // The address comes from the other processor: the whole block must lie in the window.
    if (phys < IPCM_RX_WINDOW_PHYS || phys - IPCM_RX_WINDOW_PHYS > IPCM_RX_WINDOW_SIZE - sizeof payload) {
        printk("<3>pl320 error - incoming msg outside the window (addr=%x)\n", phys);
        return;
    }
    memcpy_fromio(&payload, (u8 __iomem*)pl320_rxwin + (phys - IPCM_RX_WINDOW_PHYS), sizeof payload);
    if (test_bit(PL320_SUSPENDED, &pl320_flags)) {
        printk("<4>pl320 suspended - discard incoming msg (id=%d).\n", payload.id);
        return;
    }
    if (payload.length > IPCM_DATA_MAX) {
        printk("<3>pl320 error - incoming msg too long (id=%d, size=%d)\n", payload.id, payload.length);
        return;
    }
    message = ipcm_msg_construct(0);
    if (!message) return;  // lost: no message object or payload block
    message->src = readl(pl320_reg(mbox, PL320_SOURCE));
    message->dst = readl(pl320_reg(mbox, PL320_DSTATUS));
    memcpy_toio(message->payload, &payload, IPCM_PAYLOAD_HEADER + payload.length);
    ipcm_msgq_add_tail(message, &ipcm_recvq);
    pl320_log_record(mbox, message);
}

static irqreturn_t pl320_interrupt(int irq, void* dev) {
    u32 status = readl((u8 __iomem*)pl320_base + PL320_RIS(0));
    unsigned int mbox;

    (void)irq;
    (void)dev;
    for (mbox = 0; mbox < pl320_nmbox; mbox++) {
        u32 send;
        if (!(status & (1u << mbox))) continue;
        send = readl(pl320_reg(mbox, PL320_SEND)) & 3;
        if (send == PL320_SEND_ACK) {
            msgq_release(&ipcm_sendq[mbox]);
            writel(0, pl320_reg(mbox, PL320_SOURCE));
            wake_up_interruptible(&pl320_wq);
        } else if (send == PL320_SEND_MSG) {
            pl320_receive(mbox);
            writel(PL320_SEND_ACK, pl320_reg(mbox, PL320_SEND));
        } else {
            printk("<3>Invalid IPCM%dSEND value (0x%08x).\n", mbox, send);
        }
    }
    return IRQ_HANDLED;
}

// A message of this processor (channel 0) still in flight in some mailbox.
static bool pl320_busy(void) {
    unsigned int mbox;

    for (mbox = 0; mbox < pl320_nmbox; mbox++) {
        if (readl(pl320_reg(mbox, PL320_SOURCE)) & 1u) return true;
    }
    return false;
}

static int pl320_probe(struct amba_device* dev, struct amba_id* id) {
    unsigned int mbox;
    int rc;

    (void)dev;
    (void)id;
    pl320_base = IO_ADDRESS(PL320_PHYS);
    pl320_rxwin = ioremap_nocache(IPCM_RX_WINDOW_PHYS, IPCM_RX_WINDOW_SIZE);
    if (!pl320_base || !pl320_rxwin) return -ENOMEM;
    pl320_nmbox = (readl((u8 __iomem*)pl320_base + PL320_CFGSTAT) >> 16) & 0x3F;
    if (pl320_nmbox > IPCM_SENDQ_COUNT) {
        printk("<4>pl320: %u mailboxes, %u used\n", pl320_nmbox, IPCM_SENDQ_COUNT);
        pl320_nmbox = IPCM_SENDQ_COUNT;
    }
    pl320_handlers = (struct ipcm_handler*)kcalloc(pl320_nmbox ? pl320_nmbox : 1, sizeof *pl320_handlers, GFP_KERNEL);
    if (!pl320_handlers) {
        iounmap(pl320_rxwin);
        return -ENOMEM;
    }
    for (mbox = 0; mbox < pl320_nmbox; mbox++) {
        pl320_handlers[mbox].func = pl320_send;
        pl320_handlers[mbox].arg = (void*)(uintptr_t)mbox;
        ipcm_msgq_register_handler(&pl320_handlers[mbox], &ipcm_sendq[mbox]);
    }
    rc = request_irq(PL320_IRQ, pl320_interrupt, 0, "pl320", NULL);
    if (rc) {
        for (mbox = 0; mbox < pl320_nmbox; mbox++) ipcm_msgq_unregister_handler(&pl320_handlers[mbox], &ipcm_sendq[mbox]);
        kfree(pl320_handlers);
        pl320_handlers = NULL;
        iounmap(pl320_rxwin);
        return rc;
    }
    pl320_enable_platform();
    return 0;
}

static int pl320_suspend(struct amba_device* dev, pm_message_t state) {
    unsigned long flags;
    int was;

    (void)dev;
    (void)state;
    local_irq_save(flags);
    was = test_and_set_bit(PL320_SUSPENDED, &pl320_flags);
    local_irq_restore(flags);
    if (was) return 0;
    if (wait_event_interruptible(pl320_wq, !pl320_busy())) {
        clear_bit(PL320_SUSPENDED, &pl320_flags);
        return -ERESTARTSYS;
    }
    free_irq(PL320_IRQ, NULL);
    return 0;
}

static int pl320_resume(struct amba_device* dev) {
    int rc;

    (void)dev;
    if (!test_bit(PL320_SUSPENDED, &pl320_flags)) return 0;
    ipcm_payload_init_mempool();  // no block is held: suspend waited for every acknowledge
    rc = request_irq(PL320_IRQ, pl320_interrupt, 0, "pl320", NULL);
    if (rc) return rc;
    pl320_enable_platform();
    clear_bit(PL320_SUSPENDED, &pl320_flags);
    return 0;
}

static int pl320_remove(struct amba_device* dev) {
    unsigned int mbox;

    (void)dev;
    if (wait_event_interruptible(pl320_wq, !pl320_busy())) return -ERESTARTSYS;
    // A suspended driver has given its line back already.
    if (!test_and_clear_bit(PL320_SUSPENDED, &pl320_flags)) free_irq(PL320_IRQ, NULL);
    for (mbox = 0; mbox < pl320_nmbox; mbox++) ipcm_msgq_unregister_handler(&pl320_handlers[mbox], &ipcm_sendq[mbox]);
    kfree(pl320_handlers);
    pl320_handlers = NULL;
    pl320_nmbox = 0;
    iounmap(pl320_rxwin);
    pl320_rxwin = NULL;
    return 0;
}

static struct amba_device pl320_device = {
    {"pl320", NULL, NULL, NULL, NULL, NULL},
    {PL320_PHYS, PL320_PHYS + PL320_SIZE, NULL, IORESOURCE_MEM},
    0,
    0,  // peripheral id: read from the hardware
    {PL320_IRQ, NO_IRQ},
};

static struct amba_id pl320_ids[] = {
    {PL320_PERIPH_ID, 0xFFFFFFFF, NULL},
    {0, 0, NULL},
};

static struct amba_driver pl320_driver = {
    {"ipcm_pl320", THIS_MODULE}, pl320_probe, pl320_remove, NULL, pl320_suspend, pl320_resume, pl320_ids,
};

static struct proc_dir_entry* pl320_proc;

int pl320_init(void) {
    int rc;

    pl320_device.periphid = 0;
    rc = amba_device_register(&pl320_device, &iomem_resource);
    if (rc) {
        printk("<3>pl320: failed to register device\n");
        return rc;
    }
    rc = amba_driver_register(&pl320_driver);
    if (rc) {
        printk("<3>pl320: failed to register driver\n");
        amba_device_unregister(&pl320_device);
        return rc;
    }
    pl320_log_reset();
    pl320_proc = create_proc_entry("driver/pl320", 0644, NULL);
    if (!pl320_proc) {
        printk("<3>pl320: failed to craete proc entry\n");
        amba_driver_unregister(&pl320_driver);
        amba_device_unregister(&pl320_device);
        return -ENOMEM;
    }
    pl320_proc->read_proc = pl320_proc_read;
    pl320_proc->write_proc = pl320_proc_write;
    return 0;
}

void pl320_exit(void) {
    remove_proc_entry("driver/pl320", NULL);
    amba_driver_unregister(&pl320_driver);
    amba_device_unregister(&pl320_device);
}
