// The vendor function's serial line: line discipline 17 "usbgter", its two 4096-byte rings,
// the transmit thread "usbgtertx" that sends the transmit ring in packets of at most 64
// bytes, the receive chain that appends each packet to the receive ring, and the console
// "usbgcon" that writes the kernel log into the line.
#include "drivers/usbg/usbg_ldisc.h"

#include <cstring>
#include <new>

#include "platform/klib/completion.h"
#include "platform/klib/sched.h"
#include "platform/klib/slab.h"
#include "platform/klib/spinlock.h"
#include "platform/klib/tty.h"
#include "platform/klib/wait.h"

namespace {

constexpr unsigned kRingSize = 4096;
constexpr unsigned kPacket = 64;
constexpr int kTxEp = 2, kRxEp = 3;

// Line flag bits (bit numbers of 0x08 ... 0x200).
constexpr int kClosing = 3, kTxBusy = 4, kRxBusy = 5, kTxError = 6, kRxError = 7, kThreadAlive = 8, kStarted = 9;
// Ring flag bits.
constexpr int kNotEmpty = 0, kFull = 1, kRingError = 2, kRingClosing = 3;

struct Ring {
    u8* start;
    unsigned rd, wr, count, size;
    wait_queue_head_t wq;
    unsigned long flags;
};

struct Line {
    unsigned long flags;
    wait_queue_head_t wq;
    usbg_function* fn;
    u8* tx_usb;
    u8* rx_usb;
    u8 tx_store[kRingSize];
    u8 rx_store[kRingSize];
};
Line s_line;

struct Ctx {
    Ctx* self;
    Ring* tx;
    Ring* rx;
    usbg_function* fn;
    tty_struct* tty;
    console* con;
    bool thread_started;  // set by the transmit thread first thing
};

void trace(const char* func, int value, bool entry_exit = false, const char* what = nullptr) {
    if (entry_exit) printk("[usbter %s][%3d]%s\n", func, get_current()->pid, what);
    else printk("[usbter %s][%3d]err=%d\n", func, get_current()->pid, value);
}

// ---- rings (interrupts disabled) ------------------------------------------------------------

void ring_settle(Ring* r) {
    if (r->count > 0) set_bit(kNotEmpty, &r->flags);
    else clear_bit(kNotEmpty, &r->flags);
    if (r->count == r->size) set_bit(kFull, &r->flags);
    else clear_bit(kFull, &r->flags);
    wake_up(&r->wq);
}

unsigned ring_write(Ring* r, const u8* bytes, unsigned count) {
    if (r->count >= r->size) return 0;
    const unsigned n = count < r->size - r->count ? count : r->size - r->count;
    if (n == 0) return 0;
    if (r->wr < r->rd) {
        std::memcpy(r->start + r->wr, bytes, n);
        r->wr += n;
    } else {
        const unsigned first = n < r->size - r->wr ? n : r->size - r->wr;
        std::memcpy(r->start + r->wr, bytes, first);
        std::memcpy(r->start, bytes + first, n - first);
        r->wr = (r->wr + n) % r->size;
    }
    r->count += n;
    ring_settle(r);
    return n;
}

// Copies up to `count` bytes out without taking them.
unsigned ring_peek(const Ring* r, u8* out, unsigned count) {
    if (test_bit(kRingClosing, &r->flags) || r->count == 0) return 0;
    const unsigned n = count < r->count ? count : r->count;
    const unsigned first = n < r->size - r->rd ? n : r->size - r->rd;
    std::memcpy(out, r->start + r->rd, first);
    std::memcpy(out + first, r->start, n - first);
    return n;
}
void ring_drop(Ring* r, unsigned n) {
    if (n == 0) return;
    r->rd = (r->rd + n) % r->size;
    r->count -= n;
    if (r->count == 0) r->rd = r->wr = 0;
    ring_settle(r);
}
unsigned ring_read(Ring* r, u8* out, unsigned count) {
    unsigned n = ring_peek(r, out, count);
    ring_drop(r, n);
    return n;
}

Ring* new_ring(u8* storage) {
    auto* r = static_cast<Ring*>(kzalloc(sizeof(Ring), GFP_KERNEL));
    if (r == nullptr) return nullptr;
    new (&r->wq) wait_queue_head_t();
    init_waitqueue_head(&r->wq);
    r->start = storage;
    r->size = kRingSize;
    return r;
}
void free_ring(Ring* r) {
    if (r == nullptr) return;
    r->wq.~wait_queue_head_t();
    kfree(r);
}

// ---- the USB side ----------------------------------------------------------------------------

Ctx* s_ctx = nullptr;  // the attached tty's (one at a time)

int start_receive(Ctx* ctx);

void comp_usbg_ldisc_receive(struct usb_ep*, struct usb_request* req) {
    Ctx* ctx = s_ctx;
    bool good = req->status == 0 || req->status == -EOVERFLOW;
    if (!good) {
        set_bit(kRxError, &s_line.flags);
        if (ctx != nullptr) {
            set_bit(kRingError, &ctx->rx->flags);
            wake_up(&ctx->rx->wq);
        }
    } else if (ctx != nullptr && !test_bit(kClosing, &s_line.flags)) {
        const unsigned n = req->actual < req->length ? req->actual : req->length;
        unsigned long flags;
        local_irq_save(flags);
        (void)ring_write(ctx->rx, s_line.rx_usb, n);  // what does not fit is dropped
        local_irq_restore(flags);
    }
    clear_bit(kRxBusy, &s_line.flags);
    wake_up(&s_line.wq);
    if (good && ctx != nullptr && !test_bit(kClosing, &s_line.flags)) (void)start_receive(ctx);
}

void comp_usbg_ldisc_send(struct usb_ep*, struct usb_request* req) {
    Ctx* ctx = s_ctx;
    if (req->status != 0) {
        set_bit(kTxError, &s_line.flags);
        if (ctx != nullptr) {
            set_bit(kRingError, &ctx->tx->flags);
            wake_up(&ctx->tx->wq);
        }
    }
    clear_bit(kTxBusy, &s_line.flags);
    wake_up(&s_line.wq);
}

int start_receive(Ctx* ctx) {
    while (test_and_set_bit(kRxBusy, &s_line.flags)) {
        if (klib_in_irq() || klib_in_softirq()) return 0;  // the running one restarts the chain
        if (wait_event_interruptible(s_line.wq, !test_bit(kRxBusy, &s_line.flags)) != 0) return -EINTR;
    }
    int rc = 0;
    bool queued = false;
    unsigned long flags;
    local_irq_save(flags);
    usb_ep* ep = ctx->fn != nullptr ? usbg_sen_line_ep(ctx->fn, kRxEp) : nullptr;
    usb_request* req = usbg_sen_line_request(kRxEp);
    if (ep != nullptr && req != nullptr) {
        if (test_bit(kRxError, &s_line.flags)) {
            rc = -EINTR;
        } else {
            req->buf = s_line.rx_usb;
            req->length = kPacket;
            req->zero = 1;
            req->context = ctx->fn;
            req->complete = comp_usbg_ldisc_receive;
            void** slot = usbg_sen_line_slot(kRxEp);
            if (slot != nullptr) *slot = ctx;
            if (usbg_sen_line_active(kRxEp)) {
                rc = usb_ep_queue(ep, req, GFP_ATOMIC);
                queued = rc == 0;
            }
        }
    }
    if (!queued) clear_bit(kRxBusy, &s_line.flags);
    clear_bit(kRxError, &s_line.flags);
    local_irq_restore(flags);
    return rc;
}

int usbgtertx(void* arg) {
    auto* ctx = static_cast<Ctx*>(arg);
    daemonize("usbgtertx");
    set_bit(kThreadAlive, &s_line.flags);
    ctx->thread_started = true;
    wake_up(&s_line.wq);
    for (;;) {
        if (wait_event_interruptible(ctx->tx->wq, test_bit(kNotEmpty, &ctx->tx->flags)) != 0) break;
        if (test_bit(kClosing, &s_line.flags)) break;
        bool interrupted = false;
        while (test_and_set_bit(kTxBusy, &s_line.flags)) {
            if (wait_event_interruptible(s_line.wq, !test_bit(kTxBusy, &s_line.flags)) != 0) {
                interrupted = true;
                break;
            }
        }
        if (interrupted) break;
        int rc = 0;
        unsigned long flags;
        local_irq_save(flags);
        usb_ep* ep = ctx->fn != nullptr ? usbg_sen_line_ep(ctx->fn, kTxEp) : nullptr;
        usb_request* req = usbg_sen_line_request(kTxEp);
        if (ep == nullptr || req == nullptr) {
            rc = -ENOSYS;
        } else if (test_bit(kTxError, &s_line.flags)) {
            rc = -EINTR;
        } else {
            const unsigned n = ring_read(ctx->tx, s_line.tx_usb, kPacket);
            if (n == 0) {
                rc = -EAGAIN;
            } else {
                req->buf = s_line.tx_usb;
                req->length = n;
                req->zero = 1;
                req->context = ctx->fn;
                req->complete = comp_usbg_ldisc_send;
                void** slot = usbg_sen_line_slot(kTxEp);
                if (slot != nullptr) *slot = ctx;
                rc = usbg_sen_line_active(kTxEp) ? usb_ep_queue(ep, req, GFP_ATOMIC) : -ENOSYS;
            }
        }
        if (rc != 0) clear_bit(kTxBusy, &s_line.flags);
        clear_bit(kTxError, &s_line.flags);
        local_irq_restore(flags);
        wake_up(&s_line.wq);
        if (rc != 0 || test_bit(kClosing, &s_line.flags)) break;
    }
    clear_bit(kThreadAlive, &s_line.flags);
    wake_up(&s_line.wq);
    return 0;
}

void console_write(struct console* con, const char* text, unsigned length) {
    auto* ctx = static_cast<Ctx*>(con->data);
    unsigned long flags;
    local_irq_save(flags);
    (void)ring_write(ctx->tx, reinterpret_cast<const u8*>(text), length);
    local_irq_restore(flags);
}

// ---- the discipline --------------------------------------------------------------------------

void free_ctx(Ctx* ctx) {
    if (ctx == nullptr) return;
    free_ring(ctx->tx);
    free_ring(ctx->rx);
    kfree(ctx->con);
    kfree(ctx);
}

// Ends the transmit thread and the console of a context: closing set, both rings woken, the
// requests cancelled, the console gone, then the thread's end awaited whatever signal comes
// (it reads the rings about to be freed).
void stop_line_users(Ctx* ctx) {
    set_bit(kClosing, &s_line.flags);
    for (Ring* r : {ctx->tx, ctx->rx}) {
        set_bit(kNotEmpty, &r->flags);
        set_bit(kRingClosing, &r->flags);
        wake_up(&r->wq);
    }
    unsigned long flags;
    local_irq_save(flags);
    if (ctx->fn != nullptr) {
        for (int index : {kTxEp, kRxEp}) {
            usb_ep* ep = usbg_sen_line_ep(ctx->fn, index);
            usb_request* req = usbg_sen_line_request(index);
            if (ep != nullptr && req != nullptr) (void)usb_ep_dequeue(ep, req);
        }
    }
    local_irq_restore(flags);
    unregister_console(ctx->con);
    wait_event(s_line.wq, !test_bit(kThreadAlive, &s_line.flags));
    wait_event(s_line.wq, !test_bit(kRxBusy, &s_line.flags) || ctx->fn == nullptr);
}

int ldisc_open(tty_struct* tty) {
    auto* ctx = static_cast<Ctx*>(kzalloc(sizeof(Ctx), GFP_KERNEL));
    if (ctx == nullptr) return -EBUSY;
    ctx->self = ctx;
    ctx->tx = new_ring(s_line.tx_store);
    ctx->rx = new_ring(s_line.rx_store);
    ctx->con = static_cast<console*>(kzalloc(sizeof(console), GFP_KERNEL));
    if (ctx->tx == nullptr || ctx->rx == nullptr || ctx->con == nullptr) {
        free_ctx(ctx);
        return -EBUSY;
    }
    std::strncpy(ctx->con->name, "usbgcon", sizeof ctx->con->name - 1);
    ctx->con->write = console_write;
    ctx->con->flags = CON_PRINTBUFFER;
    ctx->con->index = -1;
    ctx->con->data = ctx;
    ctx->tty = tty;
    tty->disc_data = ctx;
    ctx->fn = s_line.fn;
    clear_bit(kClosing, &s_line.flags);
    clear_bit(kTxError, &s_line.flags);
    clear_bit(kRxError, &s_line.flags);
    unsigned long flags;
    local_irq_save(flags);
    usbg_sen_line_set_active(kTxEp);
    usbg_sen_line_set_active(kRxEp);
    s_ctx = ctx;
    local_irq_restore(flags);
    if (kernel_thread(usbgtertx, ctx, CLONE_FS | CLONE_FILES | CLONE_SIGHAND) >= 0) {
        wait_event(s_line.wq, ctx->thread_started);
        register_console(ctx->con);
    }
    int rc = start_receive(ctx);
    if (rc != 0) {
        // The thread and the console use the context: both stop before it goes.
        stop_line_users(ctx);
        local_irq_save(flags);
        s_ctx = nullptr;
        local_irq_restore(flags);
        tty->disc_data = nullptr;
        free_ctx(ctx);
        return rc;
    }
    return 0;
}

void ldisc_close(tty_struct* tty) {
    auto* ctx = static_cast<Ctx*>(tty->disc_data);
    trace("usbg_sen_ldisc_close", 0, true, "entry");
    if (ctx == nullptr) return;
    stop_line_users(ctx);
    unsigned long flags;
    local_irq_save(flags);
    s_ctx = nullptr;
    local_irq_restore(flags);
    tty->disc_data = nullptr;
    free_ctx(ctx);
    trace("usbg_sen_ldisc_close", 0, true, "exit");
}

ssize_t ldisc_read(tty_struct* tty, file* filp, unsigned char __user* buffer, size_t count) {
    if (!test_bit(kStarted, &s_line.flags)) return -EAGAIN;
    auto* ctx = static_cast<Ctx*>(tty->disc_data);
    if (ctx == nullptr) return 0;
    Ring* r = ctx->rx;
    if (!test_bit(kNotEmpty, &r->flags)) {
        if ((filp->f_flags & O_NONBLOCK) != 0) return -EAGAIN;
        if (wait_event_interruptible(r->wq, test_bit(kNotEmpty, &r->flags) || test_bit(kRingError, &r->flags)) != 0)
            return -EAGAIN;
    }
    if (test_bit(kRingError, &r->flags)) {
        clear_bit(kRingError, &r->flags);
        return -EAGAIN;
    }
    const unsigned want = count < kRingSize ? unsigned(count) : kRingSize;
    u8* kernel = static_cast<u8*>(kmalloc(want > 0 ? want : 1, GFP_KERNEL));
    if (kernel == nullptr) return -EAGAIN;
    unsigned long flags;
    local_irq_save(flags);
    const unsigned n = ring_peek(r, kernel, want);
    local_irq_restore(flags);
    // The bytes leave the ring only once the user has them.
    ssize_t result = copy_to_user(buffer, kernel, n) != 0 ? -EFAULT : ssize_t(n);
    if (result > 0) {
        local_irq_save(flags);
        ring_drop(r, n);
        local_irq_restore(flags);
    }
    kfree(kernel);
    return result;
}

ssize_t ldisc_write(tty_struct* tty, file* filp, const unsigned char* buffer, size_t count) {
    if (!test_bit(kStarted, &s_line.flags)) return -EAGAIN;
    auto* ctx = static_cast<Ctx*>(tty->disc_data);
    if (ctx == nullptr) return 0;
    Ring* r = ctx->tx;
    if (test_bit(kFull, &r->flags)) {
        if ((filp->f_flags & O_NONBLOCK) != 0) return -EAGAIN;
        if (wait_event_interruptible(r->wq, !test_bit(kFull, &r->flags) || test_bit(kRingError, &r->flags)) != 0)
            return -EAGAIN;
    }
    if (test_bit(kRingError, &r->flags)) {
        clear_bit(kRingError, &r->flags);
        return -EAGAIN;
    }
    unsigned long flags;
    local_irq_save(flags);
    const unsigned n = ring_write(r, buffer, count < kRingSize ? unsigned(count) : kRingSize);
    local_irq_restore(flags);
    return ssize_t(n);
}

int ldisc_ioctl(tty_struct* tty, file*, unsigned int cmd, unsigned long arg) {
    void __user* user = reinterpret_cast<void __user*>(arg);
    switch (cmd) {
        case TCGETS:
        case TCGETS2: {
            const unsigned long size = cmd == TCGETS ? KLIB_TERMIOS_SIZE : KLIB_TERMIOS2_SIZE;
            return copy_to_user(user, &tty->termios, size) != 0 ? -EFAULT : 0;
        }
        case TCSETS:
        case TCSETS2: {
            int rc = tty_check_change(tty);
            if (rc != 0) return rc;
            const unsigned long size = cmd == TCSETS ? KLIB_TERMIOS_SIZE : KLIB_TERMIOS2_SIZE;
            ktermios t = tty->termios;
            if (copy_from_user(&t, user, size) != 0) return -EFAULT;
            mutex_lock(&tty->termios_mutex);
            t.c_line = tty->termios.c_line;
            tty->termios = t;
            mutex_unlock(&tty->termios_mutex);
            return 0;
        }
        default: return -ENOIOCTLCMD;
    }
}

unsigned int ldisc_poll(tty_struct* tty, file* filp, poll_table* table) {
    auto* ctx = static_cast<Ctx*>(tty->disc_data);
    if (ctx == nullptr) return 0;
    poll_wait(filp, &ctx->rx->wq, table);
    poll_wait(filp, &ctx->tx->wq, table);
    unsigned int mask = 0;
    if (test_bit(kNotEmpty, &ctx->rx->flags)) mask |= POLLIN | POLLRDNORM;
    if (!test_bit(kFull, &ctx->tx->flags)) mask |= POLLOUT | POLLWRNORM;
    return mask;
}

// Characters the tty's own hardware receives are not the line's.
void ldisc_receive(tty_struct*, const unsigned char*, char*, int) {}

tty_ldisc_ops s_ops = {TTY_LDISC_MAGIC, "usbgter", 0, 0, ldisc_open, ldisc_close, ldisc_read, ldisc_write,
                       ldisc_ioctl, ldisc_poll, ldisc_receive, nullptr};

}  // namespace

int usbg_ldisc_start(usbg_function* fn) {
    unsigned long flags;
    local_irq_save(flags);
    usb_request* tx = usbg_sen_line_request(kTxEp);
    usb_request* rx = usbg_sen_line_request(kRxEp);
    int rc = 0;
    if (tx == nullptr || rx == nullptr || s_line.tx_usb == nullptr || s_line.rx_usb == nullptr) {
        if (tx != nullptr) tx->buf = nullptr;
        if (rx != nullptr) rx->buf = nullptr;
        rc = -ENOBUFS;
    } else {
        tx->buf = s_line.tx_usb;
        rx->buf = s_line.rx_usb;
        s_line.fn = fn;
        set_bit(kStarted, &s_line.flags);
        clear_bit(kTxBusy, &s_line.flags);
        clear_bit(kRxBusy, &s_line.flags);
        // A tty attached before the line came: its packets go on this function.
        if (s_ctx != nullptr) s_ctx->fn = fn;
    }
    local_irq_restore(flags);
    trace("usbg_ldisc_start", rc);
    if (rc == 0 && s_ctx != nullptr && !test_bit(kClosing, &s_line.flags)) (void)start_receive(s_ctx);
    return rc;
}

int usbg_ldisc_stop(usbg_function* fn) {
    (void)fn;
    unsigned long flags;
    local_irq_save(flags);
    clear_bit(kStarted, &s_line.flags);
    s_line.fn = nullptr;
    if (s_ctx != nullptr) s_ctx->fn = nullptr;
    for (int index : {kTxEp, kRxEp}) {
        usb_request* req = usbg_sen_line_request(index);
        if (req != nullptr) req->buf = nullptr;
    }
    local_irq_restore(flags);
    wake_up(&s_line.wq);
    trace("usbg_ldisc_stop", 0);
    return 0;
}

int usbg_ldisc_init(void) {
    s_line.flags = 0;
    s_line.fn = nullptr;
    s_ctx = nullptr;
    new (&s_line.wq) wait_queue_head_t();
    init_waitqueue_head(&s_line.wq);
    s_line.tx_usb = static_cast<u8*>(kmalloc(kPacket, GFP_KERNEL));
    s_line.rx_usb = static_cast<u8*>(kmalloc(kPacket, GFP_KERNEL));
    if (s_line.tx_usb == nullptr || s_line.rx_usb == nullptr) {
        kfree(s_line.tx_usb);
        kfree(s_line.rx_usb);
        s_line.tx_usb = s_line.rx_usb = nullptr;
        return -ENOMEM;
    }
    return tty_register_ldisc(N_USBGTER, &s_ops);
}

void usbg_ldisc_exit(void) {
    s_line.flags = 0;
    (void)tty_unregister_ldisc(N_USBGTER);
    kfree(s_line.tx_usb);
    kfree(s_line.rx_usb);
    s_line.tx_usb = s_line.rx_usb = nullptr;
    s_line.fn = nullptr;
}
