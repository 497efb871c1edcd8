/*
 * Models a bank of mailboxes between two processors and plays the far processor on a thread of its
 * own. A register write changes a mailbox under mutex_ and compares the interrupt lines before and
 * after; new edges are gathered in an Effects, which apply delivers once mutex_ is free. An edge
 * on channel 0 raises the interrupt, and one on another channel wakes companion_main, whose
 * companion_step takes messages, acknowledges them and starts queued ones. The methods ending in
 * _locked and the status helpers expect mutex_ to be held. The flags work_ and stop_ belong to the
 * kernel lock, which is not nested with mutex_.
 */
#include "sim/pl320/pl320.h"

#include <cstring>

#include "platform/klib/host.h"
#include "platform/sys/sys.h"

namespace sim::pl320 {

// ---- shared memory ------------------------------------------------------------------------------

uint32_t SharedMemory::read32(uint32_t offset) {
    std::lock_guard<sys::Mutex> guard(mutex_);
    // The division drops the low two bits, so offset 6 reads word 1. Past the end a read gives 0,
    // and write32 drops the value.
    return offset / 4 < words_.size() ? words_[offset / 4] : 0;
}

void SharedMemory::write32(uint32_t offset, uint32_t value) {
    std::lock_guard<sys::Mutex> guard(mutex_);
    if (offset / 4 < words_.size()) words_[offset / 4] = value;
}

void SharedMemory::read(uint32_t phys, void* out, size_t length) {
    std::lock_guard<sys::Mutex> guard(mutex_);
    auto* bytes = reinterpret_cast<const uint8_t*>(words_.data());
    // Below kPhys this wraps to a huge offset, so the check looks at phys as well. A range partly
    // outside counts as wholly outside: 8 bytes starting 4 before the end give kSize + 4, and the
    // output is all zeros.
    uint64_t off = uint64_t(phys) - kPhys;
    if (phys < kPhys || off + length > kSize) {
        std::memset(out, 0, length);
        return;
    }
    std::memcpy(out, bytes + off, length);
}

// A block that does not fit whole is dropped without a partial copy, and the caller is not told.
void SharedMemory::write(uint32_t phys, const void* in, size_t length) {
    std::lock_guard<sys::Mutex> guard(mutex_);
    auto* bytes = reinterpret_cast<uint8_t*>(words_.data());
    uint64_t off = uint64_t(phys) - kPhys;
    if (phys < kPhys || off + length > kSize) return;
    std::memcpy(bytes + off, in, length);
}

// A page of plain byte-addressed registers holding the two platform enable registers.
class Pl320::EnablePage : public hw::RegisterModel {
public:
    static constexpr uint32_t kPhys = PL320_ENABLE0_PHYS & ~0xFFFu;
    uint32_t read32(uint32_t offset) override {
        std::lock_guard<sys::Mutex> guard(mutex_);
        return words_[(offset & 0xFFF) / 4];
    }
    void write32(uint32_t offset, uint32_t value) override {
        std::lock_guard<sys::Mutex> guard(mutex_);
        words_[(offset & 0xFFF) / 4] = value;
    }
    uint32_t byte(uint32_t phys) {
        // Reads the word around the address and shifts the wanted byte down: an address ending in
        // binary 10 shifts by 16 and gives bits 16 to 23.
        return (read32((phys - kPhys) & ~3u) >> ((phys & 3) * 8)) & 0xFF;
    }

private:
    sys::Mutex mutex_;
    uint32_t words_[1024] = {};
};

// Both registers are addressed relative to the one kPhys. On separate pages the offset mask in
// read32 would quietly pick a word of the wrong page.
static_assert((PL320_ENABLE1_PHYS & ~0xFFFu) == (PL320_ENABLE0_PHYS & ~0xFFFu), "one enable page");

// ---- the device ---------------------------------------------------------------------------------

Pl320::Pl320(unsigned mailboxes) : count_(mailboxes > PL320_MAX_MBOX ? PL320_MAX_MBOX : mailboxes), boxes_(count_) {}

Pl320::~Pl320() { detach(); }

void Pl320::attach() {
    hw::map_registers(PL320_PHYS, PL320_SIZE, this);
    hw::map_registers(SharedMemory::kPhys, SharedMemory::kSize, &memory_);
    // The page may already be mapped by another model. Then enables_ stays null, which
    // enable_register takes as the sign to read through hw.
    if (!hw::is_register(EnablePage::kPhys)) {
        enables_ = new EnablePage();
        hw::map_registers(EnablePage::kPhys, 0x1000, enables_);
        enables_mapped_ = true;
    }
    {
        sys::KernelLock lock = sys::kernel_lock();
        // detach leaves stop_ set. Without this reset a thread started by a second attach would
        // return at once.
        stop_ = false;
    }
    if (thread_ == nullptr) {
        sys::ThreadAttr attr;
        attr.name = "companion-ipcm";
        attr.role = sys::ThreadRole::Device;  // the companion processor's side of the mailbox
        sys::thread_create(&thread_, attr, companion_main, this);
    }
}

// The thread is joined before anything is unmapped or deleted, so no companion_step is running by
// then. A null thread_ makes a repeated call do nothing, as when the destructor follows an
// explicit detach.
void Pl320::detach() {
    if (thread_ != nullptr) {
        {
            sys::KernelLock lock = sys::kernel_lock();
            stop_ = true;
            work_queue_.wake_all(lock);
        }
        sys::thread_join(thread_);
        thread_ = nullptr;
        hw::unmap_registers(PL320_PHYS);
        hw::unmap_registers(SharedMemory::kPhys);
        if (enables_mapped_) {
            hw::unmap_registers(EnablePage::kPhys);
            enables_mapped_ = false;
        }
    }
    delete enables_;
    enables_ = nullptr;
}

// Returns one bit per mailbox whose line to this channel is up, whatever the mask says. A message
// signals the destination channels and an acknowledge the source channels, so with source 1 and
// destination 2 a message shows on channel 1 and its acknowledge on channel 0.
uint32_t Pl320::raw_status(uint32_t channel) {
    uint32_t bits = 0;
    uint32_t ch = 1u << channel;
    for (uint32_t x = 0; x < count_; ++x) {
        const Mailbox& b = boxes_[x];
        bool on = (b.send == PL320_SEND_MSG && (b.destination & ch) != 0) ||
                  (b.send == PL320_SEND_ACK && (b.source & ch) != 0) || (channel == 0 && b.forced);
        if (on) bits |= 1u << x;
    }
    return bits;
}

uint32_t Pl320::masked_status(uint32_t channel) {
    uint32_t bits = raw_status(channel);
    for (uint32_t x = 0; x < count_; ++x) {
        // A forced mailbox passes the mask on channel 0, so force_send_status works on a mailbox
        // nobody has set up.
        if ((boxes_[x].mask & (1u << channel)) == 0 && !(channel == 0 && boxes_[x].forced)) bits &= ~(1u << x);
    }
    return bits;
}

// Mailboxes interrupting any channel but 0: the companion plays every other endpoint.
uint32_t Pl320::far_status() {
    uint32_t bits = 0;
    for (uint32_t ch = 1; ch < 32; ++ch) bits |= masked_status(ch);
    return bits;
}

uint32_t Pl320::read32(uint32_t offset) {
    std::lock_guard<sys::Mutex> guard(mutex_);
    if (offset < 0x800) {
        uint32_t x = offset / PL320_MBOX_STRIDE;
        if (x >= count_) return 0;
        const Mailbox& b = boxes_[x];
        switch (offset % PL320_MBOX_STRIDE) {
        case PL320_SOURCE: return b.source;
        case PL320_DSET:
        case PL320_DSTATUS: return b.destination;
        case PL320_MSET:
        case PL320_MSTATUS: return b.mask;
        case PL320_SEND: return b.send;
        default: break;
        }
        uint32_t reg = offset % PL320_MBOX_STRIDE;
        if (reg >= PL320_DR0 && reg < PL320_DR0 + 4 * PL320_DR_COUNT) return b.data[(reg - PL320_DR0) / 4];
        return 0;
    }
    if (offset >= 0x800 && offset < 0x900) {
        // Each channel has a pair of words, masked then raw: 0x80C gives channel 1 with bit 2 set,
        // hence its raw status.
        uint32_t ch = (offset - 0x800) / 8;
        return (offset & 4) != 0 ? raw_status(ch) : masked_status(ch);
    }
    if (offset == PL320_CFGSTAT) return (count_ << 16) | 32u;
    // PrimeCell identification: peripheral 0x00041320, cell 0xB105F00D.
    static const uint32_t ids[8] = {0x20, 0x13, 0x04, 0x00, 0x0D, 0xF0, 0x05, 0xB1};
    if (offset >= 0xFE0 && offset <= 0xFFC) return ids[(offset - 0xFE0) / 4];
    return 0;
}

// Every register change goes through here except the one in force_send_status, which raises its
// interrupt itself. The call only ever sets flags in fx, so a caller can make several writes and
// apply their joint effect once.
void Pl320::mbox_write_locked(uint32_t x, uint32_t reg, uint32_t value, Effects& fx) {
    uint32_t before[32];
    // The lines as they stood, for finding edges afterwards. If channel 0 goes from 0b001 to
    // 0b101, the new bit 2 counts; a mailbox whose bit was already up causes no second interrupt.
    for (uint32_t ch = 0; ch < 32; ++ch) before[ch] = masked_status(ch);
    Mailbox& b = boxes_[x];
    switch (reg) {
    case PL320_SOURCE:
        if (value == 0) {
            // Releasing the mailbox clears it.
            b.source = b.destination = b.mask = b.send = 0;
            // The outgoing queue is left alone, so start_locked can send its next message in the
            // freed mailbox.
            std::memset(b.data, 0, sizeof b.data);
            b.forced = false;
        } else if (b.source == 0) {
            // A claim succeeds only on a free mailbox. The writer learns whether it won by reading
            // the register back.
            b.source = value;
        }
        break;
    case PL320_DSET: b.destination |= value; break;
    case PL320_DCLEAR: b.destination &= ~value; break;
    case PL320_MSET: b.mask |= value; break;
    case PL320_MCLEAR: b.mask &= ~value; break;
    case PL320_SEND:
        b.send = value & 3;
        b.forced = false;
        break;
    default:
        if (reg >= PL320_DR0 && reg < PL320_DR0 + 4 * PL320_DR_COUNT) b.data[(reg - PL320_DR0) / 4] = value;
        break;
    }
    // An interrupt is an edge of one channel's line.
    if ((masked_status(0) & ~before[0]) != 0) fx.irq = true;
    for (uint32_t ch = 1; ch < 32; ++ch) {
        if ((masked_status(ch) & ~before[ch]) != 0) fx.companion = true;
    }
}

void Pl320::write_locked(uint32_t offset, uint32_t value, Effects& fx) {
    if (offset >= 0x800) return;  // status and configuration registers are read-only
    uint32_t x = offset / PL320_MBOX_STRIDE;
    if (x >= count_) return;
    mbox_write_locked(x, offset % PL320_MBOX_STRIDE, value, fx);
}

void Pl320::write32(uint32_t offset, uint32_t value) {
    Effects fx;
    {
        std::lock_guard<sys::Mutex> guard(mutex_);
        write_locked(offset, value, fx);
    }
    // Delivered after the guard's scope ends, so whatever the interrupt sets off can use the
    // registers without finding mutex_ held by this call.
    apply(fx);
}

void Pl320::apply(const Effects& fx) {
    if (fx.irq) klib::raise_irq(PL320_IRQ);
    if (fx.companion) {
        sys::KernelLock lock = sys::kernel_lock();
        // A flag and not a count: several edges before the thread wakes merge into one step, which
        // looks at all mailboxes anyway.
        work_ = true;
        work_queue_.wake_all(lock);
    }
}

void Pl320::notify_waiters() {
    sys::KernelLock lock = sys::kernel_lock();
    changed_.wake_all(lock);
}

// ---- the companion's end ----------------------------------------------------------------------------

void Pl320::start_locked(uint32_t x, Effects& fx) {
    Mailbox& b = boxes_[x];
    // A claimed mailbox keeps its queue waiting; companion_step calls again after the acknowledge
    // has freed it.
    if (b.source != 0 || b.outgoing.empty()) return;
    // Copied, because pop_front destroys the element.
    Message m = b.outgoing.front();
    b.outgoing.pop_front();
    // Blocks are used in turn; one is reused only long after its acknowledge.
    uint32_t phys = IPCM_RX_WINDOW_PHYS + (next_block_++ % IPCM_POOL_BLOCKS) * sizeof(ipcm_payload);
    ipcm_payload block{};
    block.priority = m.priority;
    block.length = m.length;
    block.id = m.id;
    std::memcpy(block.data, m.data, sizeof block.data);
    // The block is in place before any register names it, since the reader may fetch it as soon as
    // the interrupt arrives.
    memory_.write(phys, &block, sizeof block);
    // Endpoint numbers become channel bits: source 1 and destination 0 give src 2, dst 1 and a
    // mask of 3. The source is unmasked too, or the acknowledge would not show in far_status.
    uint32_t src = 1u << (m.source & 31);
    uint32_t dst = 1u << (m.destination & 31);
    mbox_write_locked(x, PL320_SOURCE, src, fx);
    mbox_write_locked(x, PL320_MSET, src | dst, fx);
    mbox_write_locked(x, PL320_DSET, dst, fx);
    mbox_write_locked(x, PL320_DR0, phys, fx);
    // The send register comes last because it is what brings the line up; by then destination,
    // mask and block address are all set.
    mbox_write_locked(x, PL320_SEND, PL320_SEND_MSG, fx);
}

void Pl320::send(const Message& message) {
    Effects fx;
    {
        std::lock_guard<sys::Mutex> guard(mutex_);
        // A mailbox number out of range falls back to mailbox 0.
        uint32_t x = message.mailbox < count_ ? message.mailbox : 0;
        boxes_[x].outgoing.push_back(message);
        start_locked(x, fx);
    }
    apply(fx);
}

void Pl320::send_raw(uint32_t mailbox, uint32_t source_mask, uint32_t destination_mask, uint32_t payload_phys,
                     const ipcm_payload* block) {
    Effects fx;
    {
        std::lock_guard<sys::Mutex> guard(mutex_);
        uint32_t x = mailbox < count_ ? mailbox : 0;
        if (block != nullptr) memory_.write(payload_phys, block, sizeof *block);
        mbox_write_locked(x, PL320_SOURCE, source_mask, fx);
        // Channel 0 is unmasked even if the given masks leave it out.
        mbox_write_locked(x, PL320_MSET, source_mask | destination_mask | 1u, fx);
        mbox_write_locked(x, PL320_DSET, destination_mask, fx);
        mbox_write_locked(x, PL320_DR0, payload_phys, fx);
        mbox_write_locked(x, PL320_SEND, PL320_SEND_MSG, fx);
        boxes_[x].raw_in_flight = true;
    }
    apply(fx);
}

void Pl320::force_send_status(uint32_t mailbox, uint32_t value) {
    Effects fx;
    {
        std::lock_guard<sys::Mutex> guard(mutex_);
        if (mailbox >= count_) return;
        // Stored directly, because a send write through mbox_write_locked would clear forced. The
        // interrupt is raised even if the line was already up, and forced lasts until the next
        // send write or release.
        boxes_[mailbox].send = value & 3;
        boxes_[mailbox].forced = true;
        fx.irq = true;
    }
    apply(fx);
}

bool Pl320::acknowledge(uint32_t mailbox) {
    Effects fx;
    {
        std::lock_guard<sys::Mutex> guard(mutex_);
        // held is set only while companion_step has taken a message and automatic acknowledge is
        // off, so a second call for the same message returns false.
        if (mailbox >= count_ || !boxes_[mailbox].held) return false;
        boxes_[mailbox].held = false;
        mbox_write_locked(mailbox, PL320_SEND, PL320_SEND_ACK, fx);
    }
    apply(fx);
    return true;
}

// Works in two halves: mailboxes are handled under mutex_, then the receiver and the echo run
// without it, so a receiver may itself call send or acknowledge.
void Pl320::companion_step() {
    std::vector<Message> arrived;
    Effects fx;
    bool acked = false;
    {
        std::lock_guard<sys::Mutex> guard(mutex_);
        uint32_t pending = far_status();
        for (uint32_t x = 0; x < count_; ++x) {
            if ((pending & (1u << x)) == 0) continue;
            Mailbox& b = boxes_[x];
            // Bit 0 is the application side's own channel and is left out. An unacknowledged
            // message keeps its line up, and held stops later steps from taking it again.
            if (b.send == PL320_SEND_MSG && (b.destination & ~1u) != 0 && !b.held) {
                ipcm_payload block{};
                memory_.read(b.data[0], &block, sizeof block);
                Message m;
                m.mailbox = x;
                // __builtin_ctz is undefined for 0, and send_raw can leave the source at 0.
                m.source = b.source != 0 ? static_cast<uint32_t>(__builtin_ctz(b.source)) : 0;
                // Only the lowest far destination is reported: 0b1101 loses bit 0 and gives
                // endpoint 2.
                m.destination = static_cast<uint32_t>(__builtin_ctz(b.destination & ~1u));
                m.priority = block.priority;
                m.id = block.id;
                m.length = block.length;
                std::memcpy(m.data, block.data, sizeof m.data);
                arrived.push_back(m);
                received_.push_back(m);
                b.held = true;
                if (auto_ack_) {
                    b.held = false;
                    mbox_write_locked(x, PL320_SEND, PL320_SEND_ACK, fx);
                }
            } else if (b.send == PL320_SEND_ACK && (b.source & ~1u) != 0) {
                // The application side took our message: free the mailbox, send the next.
                mbox_write_locked(x, PL320_SOURCE, 0, fx);
                b.raw_in_flight = false;
                acked = true;
                acknowledged_++;
                // Must follow the release above, as start_locked returns while the source is set.
                start_locked(x, fx);
            }
        }
        // Atomic, so wait_received can read it under the kernel lock without taking mutex_. It is
        // stored before the receiver has run.
        received_count_.store(received_.size());
    }
    apply(fx);
    Receiver receiver;
    bool echo;
    {
        std::lock_guard<sys::Mutex> guard(mutex_);
        receiver = receiver_;
        echo = echo_;
    }
    for (const Message& m : arrived) {
        if (receiver) receiver(m);
        if (echo) {
            Message back = m;
            // The echo always uses mailbox 1, with the endpoints swapped: a message from 0 to 1
            // returns from 1 to 0.
            back.mailbox = 1;
            back.source = m.destination;
            back.destination = m.source;
            send(back);
        }
    }
    // Comes after the counters are stored, so a woken waiter sees the new values.
    if (!arrived.empty() || acked) notify_waiters();
}

void* Pl320::companion_main(void* self) {
    auto* dev = static_cast<Pl320*>(self);
    for (;;) {
        {
            sys::KernelLock lock = sys::kernel_lock();
            while (!dev->work_ && !dev->stop_) dev->work_queue_.wait(lock);
            if (dev->stop_) return nullptr;
            // Cleared before the step, so an edge that arrives during it sets the flag again and
            // causes another round.
            dev->work_ = false;
        }
        dev->companion_step();
    }
}

void Pl320::set_receiver(Receiver receiver) {
    std::lock_guard<sys::Mutex> guard(mutex_);
    receiver_ = std::move(receiver);
}

void Pl320::set_auto_acknowledge(bool on) {
    std::lock_guard<sys::Mutex> guard(mutex_);
    auto_ack_ = on;
}

void Pl320::set_echo(bool on) {
    std::lock_guard<sys::Mutex> guard(mutex_);
    echo_ = on;
}

std::vector<Message> Pl320::received() {
    std::lock_guard<sys::Mutex> guard(mutex_);
    return received_;
}

void Pl320::clear_received() {
    std::lock_guard<sys::Mutex> guard(mutex_);
    received_.clear();
    received_count_.store(0);
}

bool Pl320::wait_received(size_t count, int64_t timeout_ns) {
    // An absolute deadline, so wakes for other events do not extend the wait.
    int64_t deadline = sys::monotonic_ns() + timeout_ns;
    sys::KernelLock lock = sys::kernel_lock();
    while (received_count_.load() < count) {
        // A false return ends the wait, but the count is checked once more in case it was reached
        // just then.
        if (!changed_.wait(lock, deadline)) return received_count_.load() >= count;
    }
    return true;
}

size_t Pl320::acknowledged() { return acknowledged_.load(); }

// The total covers the device's whole life; unlike the received count, nothing resets it.
bool Pl320::wait_acknowledged(size_t count, int64_t timeout_ns) {
    int64_t deadline = sys::monotonic_ns() + timeout_ns;
    sys::KernelLock lock = sys::kernel_lock();
    while (acknowledged_.load() < count) {
        if (!changed_.wait(lock, deadline)) return acknowledged_.load() >= count;
    }
    return true;
}

uint32_t Pl320::enable_register(int which) {
    uint32_t phys = which == 0 ? PL320_ENABLE0_PHYS : PL320_ENABLE1_PHYS;
    // Another model (the I2C controller's) may have placed the shared enable page first.
    if (enables_ == nullptr) return hw::phys_rd8(phys);
    return enables_->byte(phys);
}

}  // namespace sim::pl320
