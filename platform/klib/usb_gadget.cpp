// The USB gadget core and its high-speed device controller: three endpoints, request
// queues, halts, the one registered function, and the notification queue.
//
// Everything below is guarded by the kernel layer's interrupt lock; the host side waits
// on the endpoint's `wire` with the lock's wait so that virtual time sees it.
//
// A host's bulk-in transfer is posted on its endpoint while the host waits: requests the
// function queues meanwhile are moved into it at once, as a host controller's DMA moves the
// packets, and the host wakes when its transfer ends (a short packet, or full), not for each
// request. A request moved so is given back by the controller's completion tasklet, which the
// queuing thread takes at its release of the interrupt lock, after usb_ep_queue has returned.
#include <algorithm>
#include <cstring>
#include <deque>

#include "platform/klib/interrupt.h"
#include "platform/klib/slab.h"
#include "platform/klib/spinlock.h"
#include "platform/klib/usb_gadget.h"
#include "platform/klib/usb_port.h"
#include "platform/klib/wait.h"

namespace {

constexpr int kEndpoints = 6;  // ep0, bulk-in, bulk-out, interrupt-in, the serial bulk-in and bulk-out
constexpr u8 kStillImageClass = 6;

// A host's bulk-in transfer waiting on its endpoint.
struct HostTransfer {
    u8* bytes = nullptr;
    unsigned length = 0;
    unsigned got = 0;
    bool ended = false;  // a short packet came, or the transfer is full
};

struct EpState {
    usb_ep ep;
    std::deque<usb_request*> queue;
    HostTransfer* host = nullptr;     // the host's transfer posted while it waits
    std::deque<usb_request*> moved;   // moved into it, to be given back by the tasklet
    bool halted = false;
    uint64_t bytes = 0;  // moved by the requests given back
    // Bytes of the front request a host's bulk-in transfers have taken so far: a transfer
    // shorter than the request ends mid-request, and the next one goes on from there.
    unsigned front_sent = 0;
    // The host's waits for this endpoint: a request queued on one endpoint wakes only the
    // host's transfer on it (the event pump's wait on interrupt-in sleeps through a data phase).
    wait_queue_head_t wire;
};

struct Core {
    EpState eps[kEndpoints];
    usb_gadgetcore_driver* driver = nullptr;
    bool configured = false;
    std::deque<klib::usb::Event> events;
    wait_queue_head_t events_wq;
    tasklet_struct completions;  // gives back the requests moved into host transfers
};

int core_ep_enable(usb_ep*, const void*) { return 0; }
int core_ep_disable(usb_ep*) { return 0; }

usb_request* core_alloc_request(usb_ep*, gfp_t flags) {
    auto* req = static_cast<usb_request*>(kzalloc(sizeof(usb_request), flags));
    if (req != nullptr) INIT_LIST_HEAD(&req->list);
    return req;
}

void core_free_request(usb_ep* ep, usb_request* req);

void* core_alloc_buffer(usb_ep*, unsigned bytes, dma_addr_t* dma, gfp_t flags) {
    void* buf = kmalloc(bytes != 0 ? bytes : 1, flags | GFP_DMA);
    if (buf != nullptr && dma != nullptr) *dma = virt_to_phys(buf);
    return buf;
}

void core_free_buffer(usb_ep*, void* buf, dma_addr_t, unsigned) { kfree(buf); }

int core_queue(usb_ep* ep, usb_request* req, gfp_t flags);
int core_dequeue(usb_ep* ep, usb_request* req);
int core_set_halt(usb_ep* ep, int value);
int core_fifo_status(usb_ep*) { return 0; }
void core_fifo_flush(usb_ep*) {}

void give_back_moved_all(unsigned long);

const usb_ep_ops kCoreEpOps = {core_ep_enable,  core_ep_disable, core_alloc_request, core_free_request,
                               core_alloc_buffer, core_free_buffer, core_queue,        core_dequeue,
                               core_set_halt,   core_fifo_status, core_fifo_flush};

Core& core() {
    static Core* c = [] {
        auto* made = new Core();  // for the whole run: functions keep endpoint pointers
        const char* names[kEndpoints] = {"ep0", "ep1in-bulk", "ep2out-bulk", "ep3in-int", "ep4in-bulk", "ep5out-bulk"};
        for (int i = 0; i < kEndpoints; ++i) {
            made->eps[i].ep.name = names[i];
            made->eps[i].ep.ops = &kCoreEpOps;
            made->eps[i].ep.maxpacket = i == 0 || i == 3 ? klib::usb::kEp0Packet : klib::usb::kBulkPacket;
            INIT_LIST_HEAD(&made->eps[i].ep.ep_list);
            init_waitqueue_head(&made->eps[i].wire);
        }
        init_waitqueue_head(&made->events_wq);
        tasklet_init(&made->completions, give_back_moved_all, 0);
        return made;
    }();
    return *c;
}

EpState* state_of(usb_ep* ep) {
    Core& c = core();
    for (EpState& s : c.eps)
        if (&s.ep == ep) return &s;
    return nullptr;
}

// Interrupt lock held. Takes the request off its queue and calls its completion.
void give_back(EpState* s, usb_request* req, int status) {
    auto it = std::find(s->queue.begin(), s->queue.end(), req);
    if (it == s->queue.begin()) s->front_sent = 0;
    if (it != s->queue.end()) s->queue.erase(it);
    req->status = status;
    s->bytes += req->actual;
    if (req->complete != nullptr) req->complete(&s->ep, req);
}

// Interrupt lock held: the requests moved into host transfers, given back in order.
void give_back_moved(EpState* s) {
    while (!s->moved.empty()) {
        usb_request* req = s->moved.front();
        s->moved.pop_front();
        give_back(s, req, 0);
    }
}
void give_back_moved_all(unsigned long) {
    for (EpState& s : core().eps) give_back_moved(&s);
}

// Interrupt lock held: moves the endpoint's queued requests into the host's posted
// transfer until it ends. The host's own thread gives each back at once (`now`); a
// function's queuing leaves them to the completion tasklet.
void feed_locked(EpState* s, bool now) {
    HostTransfer* t = s->host;
    while (t != nullptr && !t->ended && !s->halted && core().configured && !s->queue.empty()) {
        usb_request* req = s->queue.front();
        // The request's packets go on the wire in order; what this transfer has no room for
        // stays for the host's next one, as the controller keeps sending the request.
        const unsigned offset = s->front_sent;
        const unsigned n = std::min(req->length - offset, t->length - t->got);
        if (n > 0) std::memcpy(t->bytes + t->got, static_cast<const u8*>(req->buf) + offset, n);
        t->got += n;
        if (offset + n < req->length) {
            s->front_sent = offset + n;
            t->ended = true;  // the host's transfer is full
            break;
        }
        req->actual = req->length;
        const bool short_packet = req->length == 0 || req->length % klib::usb::kBulkPacket != 0 || req->zero;
        if (now) {
            give_back(s, req, 0);
        } else {
            s->queue.pop_front();
            s->front_sent = 0;
            s->moved.push_back(req);
            tasklet_schedule(&core().completions);
        }
        if (short_packet || t->got >= t->length) t->ended = true;
    }
}

int core_queue(usb_ep* ep, usb_request* req, gfp_t) {
    EpState* s = state_of(ep);
    if (s == nullptr || req == nullptr) return -EINVAL;
    unsigned long flags;
    local_irq_save(flags);
    int rc = 0;
    if (!core().configured && s != &core().eps[0]) {
        rc = -ESHUTDOWN;
    } else if (std::find(s->queue.begin(), s->queue.end(), req) != s->queue.end() ||
               std::find(s->moved.begin(), s->moved.end(), req) != s->moved.end()) {
        rc = -EBUSY;
    } else {
        req->status = -EINPROGRESS;
        req->actual = 0;
        s->queue.push_back(req);
        if (s->host == nullptr) {
            wake_up(&s->wire);
        } else {
            feed_locked(s, false);
            if (s->host->ended) wake_up(&s->wire);
        }
    }
    local_irq_restore(flags);
    return rc;
}

int core_dequeue(usb_ep* ep, usb_request* req) {
    EpState* s = state_of(ep);
    if (s == nullptr || req == nullptr) return -EINVAL;
    unsigned long flags;
    local_irq_save(flags);
    bool queued = std::find(s->queue.begin(), s->queue.end(), req) != s->queue.end();
    if (queued) give_back(s, req, -ECONNRESET);
    // One moved already has its data on the wire: its completion comes now, as it would
    // have before the dequeue.
    if (!queued && std::find(s->moved.begin(), s->moved.end(), req) != s->moved.end()) give_back_moved(s);
    local_irq_restore(flags);
    return queued ? 0 : -EINVAL;
}

void core_free_request(usb_ep* ep, usb_request* req) {
    EpState* s = state_of(ep);
    if (s != nullptr && req != nullptr) {
        unsigned long flags;
        local_irq_save(flags);
        s->moved.erase(std::remove(s->moved.begin(), s->moved.end(), req), s->moved.end());
        local_irq_restore(flags);
    }
    kfree(req);
}

int core_set_halt(usb_ep* ep, int value) {
    EpState* s = state_of(ep);
    if (s == nullptr) return -EINVAL;
    unsigned long flags;
    local_irq_save(flags);
    s->halted = value != 0;
    wake_up(&s->wire);
    local_irq_restore(flags);
    return 0;
}

EpState* bulk(klib::usb::Endpoint ep) {
    switch (ep) {
        case klib::usb::kBulkIn: return &core().eps[1];
        case klib::usb::kBulkOut: return &core().eps[2];
        case klib::usb::kSerialIn: return &core().eps[4];
        case klib::usb::kSerialOut: return &core().eps[5];
        default: return &core().eps[3];
    }
}

long wire_ticks(long timeout_ms) { return timeout_ms < 0 ? -1 : std::max<long>(1, long(msecs_to_jiffies(unsigned(timeout_ms)))); }

// Waits until the endpoint has a request or is halted; false on time-out or disconnect.
bool wait_request(EpState* s, long timeout_ms) {
    Core& c = core();
    long rc = wait_event_timeout(s->wire, !s->queue.empty() || s->halted || !c.configured, wire_ticks(timeout_ms));
    return rc > 0 && c.configured;
}

// Interrupt lock held: the request a host transfer takes after its wait saw one, or null
// when it has gone since (the cable's end gave it back, and the function may have freed it).
usb_request* request_still_queued(EpState* s) {
    return core().configured && !s->queue.empty() ? s->queue.front() : nullptr;
}

// Waits for a request of a bulk or interrupt endpoint and takes the interrupt lock: 0 with
// the lock held and *req the request to take, or without the lock -ETIMEDOUT (time-out or
// the cable's end) or -EPIPE (halted). A request that has gone between the wait and the
// lock is waited for again while the cable is in.
int wait_and_lock(EpState* s, long timeout_ms, unsigned long* flags, usb_request** req) {
    for (;;) {
        if (!wait_request(s, timeout_ms)) return -ETIMEDOUT;
        local_irq_save(*flags);
        if (s->halted) {
            local_irq_restore(*flags);
            return -EPIPE;
        }
        *req = request_still_queued(s);
        if (*req != nullptr) return 0;
        bool wired = core().configured;
        local_irq_restore(*flags);
        if (!wired) return -ETIMEDOUT;
    }
}

}  // namespace

int usb_gadgetcore_register_driver(struct usb_gadgetcore_driver* drv) {
    if (drv == nullptr) return -EINVAL;
    unsigned long flags;
    local_irq_save(flags);
    int rc = core().driver == nullptr ? 0 : -EBUSY;
    if (rc == 0) core().driver = drv;
    local_irq_restore(flags);
    return rc;
}

void usb_gadgetcore_unregister_driver(struct usb_gadgetcore_driver* drv) {
    if (core().driver != drv || drv == nullptr) return;
    klib::usb::disconnect();
    unsigned long flags;
    local_irq_save(flags);
    core().driver = nullptr;
    local_irq_restore(flags);
}

int usb_gadgetcore_stop_other_driver(struct usb_gadgetcore_driver* drv) {
    if (core().driver != nullptr && core().driver != drv) klib::usb::disconnect();
    return 0;
}

int usb_event_add_queue(int queue, u32 code, u32 owner, u32 number, u32 length, const void* data) {
    (void)queue;
    klib::usb::Event e{code, owner, number, {}};
    length = std::min<u32>(length, 16);
    if (data != nullptr) e.data.assign(static_cast<const u8*>(data), static_cast<const u8*>(data) + length);
    unsigned long flags;
    local_irq_save(flags);
    core().events.push_back(std::move(e));
    wake_up(&core().events_wq);
    local_irq_restore(flags);
    return 0;
}

namespace klib::usb {

bool driver_registered() { return core().driver != nullptr; }
bool configured() { return core().configured; }

int configure(int endpoints) {
    Core& c = core();
    unsigned long flags;
    local_irq_save(flags);
    usb_gadgetcore_driver* drv = c.driver;
    int rc = drv == nullptr ? -ENODEV : c.configured ? -EALREADY : 0;
    if (rc == 0) {
        c.configured = true;
        for (EpState& s : c.eps) s.halted = false;
        // The function's interface class (its first identification byte) decides the
        // configuration: a still-image interface has bulk-out, bulk-in and interrupt-in,
        // any other the two bulk endpoints, bulk-in first.
        if (drv->id[0] == kStillImageClass) {
            usb_ep* eps[3] = {&c.eps[2].ep, &c.eps[1].ep, &c.eps[3].ep};
            if (drv->start != nullptr) drv->start(drv, 0, 3, eps);
        } else if (endpoints == 4) {
            // The four-endpoint configuration: the two bulk endpoints, then the serial pair.
            usb_ep* eps[4] = {&c.eps[1].ep, &c.eps[2].ep, &c.eps[4].ep, &c.eps[5].ep};
            if (drv->start != nullptr) drv->start(drv, 0, 4, eps);
        } else {
            usb_ep* eps[2] = {&c.eps[1].ep, &c.eps[2].ep};
            if (drv->start != nullptr) drv->start(drv, 0, 2, eps);
        }
    }
    local_irq_restore(flags);
    return rc;
}

void disconnect() {
    Core& c = core();
    unsigned long flags;
    local_irq_save(flags);
    if (c.configured) {
        c.configured = false;
        for (EpState& s : c.eps) {
            give_back_moved(&s);
            while (!s.queue.empty()) give_back(&s, s.queue.front(), -ESHUTDOWN);
            s.halted = false;
        }
        if (c.driver != nullptr && c.driver->stop != nullptr) c.driver->stop(c.driver);
        for (EpState& s : c.eps) wake_up(&s.wire);
    }
    local_irq_restore(flags);
}

int control(const uint8_t setup[8], void* data, unsigned length, unsigned* actual, long timeout_ms) {
    Core& c = core();
    if (actual != nullptr) *actual = 0;
    EpState* ep0 = &c.eps[0];
    unsigned long flags;
    local_irq_save(flags);
    usb_gadgetcore_driver* drv = c.driver;
    int result = 2;
    while (!ep0->queue.empty()) give_back(ep0, ep0->queue.front(), -ECONNRESET);
    if (drv != nullptr && c.configured) {
        if ((setup[0] & 0x60) == 0x20 && drv->klass != nullptr) result = drv->klass(drv, setup, &ep0->ep);
        if ((setup[0] & 0x60) == 0x40 && drv->vendor != nullptr) result = drv->vendor(drv, setup, &ep0->ep);
    }
    local_irq_restore(flags);
    if (result != 0) return -EPIPE;
    unsigned wanted = unsigned(setup[6]) | unsigned(setup[7]) << 8;
    if (wanted == 0 && ep0->queue.empty()) return 0;  // status stage only
    if (!wait_request(ep0, timeout_ms)) return -ETIMEDOUT;
    local_irq_save(flags);
    usb_request* req = request_still_queued(ep0);
    if (req == nullptr) {
        local_irq_restore(flags);
        return -ETIMEDOUT;
    }
    unsigned n = std::min({req->length, wanted, length});
    if ((setup[0] & 0x80) != 0) {
        if (n > 0) std::memcpy(data, req->buf, n);
    } else if (n > 0) {
        std::memcpy(req->buf, data, n);
    }
    req->actual = n;
    give_back(ep0, req, 0);
    local_irq_restore(flags);
    if (actual != nullptr) *actual = n;
    return 0;
}

int bulk_out(const void* data, unsigned length, unsigned* accepted, long timeout_ms) {
    return bulk_out_on(kBulkOut, data, length, accepted, timeout_ms);
}
int bulk_out_on(Endpoint ep, const void* data, unsigned length, unsigned* accepted, long timeout_ms) {
    EpState* s = bulk(ep);
    const auto* bytes = static_cast<const u8*>(data);
    unsigned done = 0;
    int rc = 0;
    for (;;) {
        unsigned long flags;
        usb_request* req = nullptr;
        rc = wait_and_lock(s, timeout_ms, &flags, &req);
        if (rc != 0) break;
        unsigned left = length - done;
        unsigned n = std::min(left, req->length);
        if (n > 0) std::memcpy(req->buf, bytes + done, n);
        int status = 0;
        unsigned moved = n;
        if (left > req->length && req->length % kBulkPacket != 0) {
            // The packet across the end of the buffer does not fit: babble. The rest of
            // that packet is lost with it.
            unsigned packet_end = (req->length / kBulkPacket + 1) * kBulkPacket;
            moved = std::min(left, packet_end);
            status = -EOVERFLOW;
        }
        req->actual = std::min(moved, left);
        done += req->actual;
        give_back(s, req, status);
        local_irq_restore(flags);
        if (done >= length) break;
    }
    if (accepted != nullptr) *accepted = done;
    return rc;
}

int bulk_in(void* data, unsigned length, unsigned* actual, long timeout_ms) {
    return bulk_in_on(kBulkIn, data, length, actual, timeout_ms);
}
int bulk_in_on(Endpoint ep, void* data, unsigned length, unsigned* actual, long timeout_ms) {
    EpState* s = bulk(ep);
    Core& c = core();
    HostTransfer t{static_cast<u8*>(data), length, 0, false};
    if (actual != nullptr) *actual = 0;
    // One host transfer at a time on an endpoint: another host thread's goes first.
    if (wait_event_timeout(s->wire, s->host == nullptr, wire_ticks(timeout_ms)) <= 0) return -ETIMEDOUT;
    unsigned long flags;
    local_irq_save(flags);
    if (s->host != nullptr) {
        local_irq_restore(flags);
        return -ETIMEDOUT;
    }
    s->host = &t;
    feed_locked(s, true);  // what the function queued before
    local_irq_restore(flags);
    (void)wait_event_timeout(s->wire, t.ended || s->halted || !c.configured, wire_ticks(timeout_ms));
    local_irq_save(flags);
    s->host = nullptr;
    const int rc = t.ended ? 0 : !c.configured ? -ETIMEDOUT : s->halted ? -EPIPE : -ETIMEDOUT;
    wake_up(&s->wire);  // a host thread waiting for its turn
    local_irq_restore(flags);
    if (actual != nullptr) *actual = t.got;
    return rc;
}

int clear_halt(Endpoint ep) {
    Core& c = core();
    unsigned long flags;
    local_irq_save(flags);
    int rc = c.driver != nullptr && c.configured ? 0 : -ENODEV;
    if (rc == 0 && c.driver->clear_halt != nullptr) c.driver->clear_halt(c.driver, &bulk(ep)->ep);
    local_irq_restore(flags);
    return rc;
}

int set_halt(Endpoint ep) {
    Core& c = core();
    unsigned long flags;
    local_irq_save(flags);
    int rc = c.driver != nullptr && c.configured ? 0 : -ENODEV;
    if (rc == 0 && c.driver->set_halt != nullptr) c.driver->set_halt(c.driver, &bulk(ep)->ep);
    local_irq_restore(flags);
    return rc;
}

bool halted(Endpoint ep) { return bulk(ep)->halted; }

int interrupt_in(void* data, unsigned length, unsigned* actual, long timeout_ms) {
    EpState* s = bulk(kIntIn);
    if (actual != nullptr) *actual = 0;
    unsigned long flags;
    usb_request* req = nullptr;
    int rc = wait_and_lock(s, timeout_ms, &flags, &req);
    if (rc != 0) return rc;
    unsigned n = std::min(req->length, length);
    if (n > 0) std::memcpy(data, req->buf, n);
    req->actual = n;
    give_back(s, req, 0);
    local_irq_restore(flags);
    if (actual != nullptr) *actual = n;
    return 0;
}

bool zero_length_follows(Endpoint ep) {
    EpState* s = bulk(ep);
    unsigned long flags;
    local_irq_save(flags);
    bool zlp = !s->queue.empty() && s->queue.front()->zero != 0;
    local_irq_restore(flags);
    return zlp;
}

uint64_t bytes_moved(Endpoint ep) {
    EpState* s = bulk(ep);
    unsigned long flags;
    local_irq_save(flags);
    const uint64_t n = s->bytes;
    local_irq_restore(flags);
    return n;
}

bool take_event(Event* out, long timeout_ms) {
    Core& c = core();
    if (timeout_ms > 0) (void)wait_event_timeout(c.events_wq, !c.events.empty(), wire_ticks(timeout_ms));
    unsigned long flags;
    local_irq_save(flags);
    bool have = !c.events.empty();
    if (have) {
        *out = c.events.front();
        c.events.pop_front();
    }
    local_irq_restore(flags);
    return have;
}

void clear_events() {
    unsigned long flags;
    local_irq_save(flags);
    core().events.clear();
    local_irq_restore(flags);
}

}  // namespace klib::usb
