// The simulated PL320 inter-processor communications module and the shared memory the
// two processors exchange payload blocks in, with the companion processor's end of it.
//
// The register block sits at PL320_PHYS behind hw::map_registers; an access from the
// application side calls this model synchronously. A mailbox interrupt for channel 0
// raises PL320_IRQ in the kernel layer; one for any other channel (the companion, 1, and
// the endpoints it stands in for) is handled on the companion's own thread, which reads the message, acknowledges it (at once, or when told) and hands
// it to the receiver. The companion sends from its blocks in the window at
// IPCM_RX_WINDOW_PHYS, one message per mailbox at a time, the rest queued.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

#include "drivers/corehub/ipcm_msg.h"
#include "drivers/corehub/pl320_regs.h"
#include "platform/hw/hw.h"
#include "platform/sys/sys.h"

namespace sim::pl320 {

struct Message {
    uint32_t mailbox = 0;
    uint32_t source = 0;       // endpoint numbers (0 the application processor, 1 this one)
    uint32_t destination = 0;
    uint16_t priority = 0;
    uint32_t id = 0;
    uint8_t length = 0;        // as in the block; above IPCM_DATA_MAX only in raw sends
    uint8_t data[IPCM_DATA_MAX] = {};
};

// Word store for the shared memory [IPCM_RX_WINDOW_PHYS, + 16 KiB).
class SharedMemory : public hw::RegisterModel {
public:
    uint32_t read32(uint32_t offset) override;
    void write32(uint32_t offset, uint32_t value) override;
    void read(uint32_t phys, void* out, size_t length);
    void write(uint32_t phys, const void* in, size_t length);
    static constexpr uint32_t kPhys = IPCM_RX_WINDOW_PHYS;
    static constexpr uint32_t kSize = IPCM_RX_WINDOW_SIZE + IPCM_POOL_SIZE;

private:
    sys::Mutex mutex_;
    std::vector<uint32_t> words_ = std::vector<uint32_t>(kSize / 4);
};

class Pl320 : public hw::RegisterModel {
public:
    explicit Pl320(unsigned mailboxes = 8);
    ~Pl320() override;

    // Places the registers, the shared memory and the platform enable page, and starts the
    // companion's thread. detach undoes it.
    void attach();
    void detach();

    uint32_t read32(uint32_t offset) override;
    void write32(uint32_t offset, uint32_t value) override;

    // ---- the companion's end ----------------------------------------------------------------

    using Receiver = std::function<void(const Message&)>;
    // Called on the companion's thread for each message the application side sent.
    void set_receiver(Receiver receiver);
    // Acknowledge each received message at once (default), or only through acknowledge().
    void set_auto_acknowledge(bool on);
    // Send every received message back to its sender, same id and data.
    void set_echo(bool on);
    // Acknowledges the message held in a mailbox; false when none is held there.
    bool acknowledge(uint32_t mailbox);
    // Queues a message to the application side on message.mailbox.
    void send(const Message& message);
    // A message exactly as given (masks, block address, block bytes), for bad input.
    void send_raw(uint32_t mailbox, uint32_t source_mask, uint32_t destination_mask, uint32_t payload_phys,
                  const ipcm_payload* block);
    // Makes channel 0 of a mailbox interrupt with the given send-register value.
    void force_send_status(uint32_t mailbox, uint32_t value);

    std::vector<Message> received();
    void clear_received();
    // Wait (platform time) until that many messages were received / acknowledged.
    bool wait_received(size_t count, int64_t timeout_ns);
    size_t acknowledged();
    bool wait_acknowledged(size_t count, int64_t timeout_ns);
    // The two platform enable registers (0 or 1 each).
    uint32_t enable_register(int which);

    SharedMemory& memory() { return memory_; }
    unsigned mailboxes() const { return count_; }

private:
    struct Mailbox {
        uint32_t source = 0;
        uint32_t destination = 0;
        uint32_t mask = 0;
        uint32_t send = 0;
        uint32_t data[PL320_DR_COUNT] = {};
        bool forced = false;   // channel 0 interrupt forced by force_send_status
        bool held = false;     // an incoming message awaits the companion's acknowledge
        std::deque<Message> outgoing;  // the companion's queue
        bool raw_in_flight = false;
    };
    struct Effects {
        bool irq = false;
        bool companion = false;
    };

    uint32_t raw_status(uint32_t channel);
    uint32_t masked_status(uint32_t channel);
    uint32_t far_status();
    void write_locked(uint32_t offset, uint32_t value, Effects& fx);
    void mbox_write_locked(uint32_t x, uint32_t reg, uint32_t value, Effects& fx);
    void start_locked(uint32_t x, Effects& fx);
    void apply(const Effects& fx);
    void notify_waiters();
    static void* companion_main(void* self);
    void companion_step();

    class EnablePage;

    unsigned count_;
    sys::Mutex mutex_;  // the registers and the companion's state
    std::vector<Mailbox> boxes_;
    SharedMemory memory_;
    EnablePage* enables_ = nullptr;
    bool enables_mapped_ = false;
    Receiver receiver_;
    bool auto_ack_ = true;
    bool echo_ = false;
    uint32_t next_block_ = 0;
    std::vector<Message> received_;
    std::atomic<size_t> received_count_{0};
    std::atomic<size_t> acknowledged_{0};

    // Under the kernel lock.
    bool work_ = false;
    bool stop_ = false;
    sys::WaitQueue work_queue_;
    sys::WaitQueue changed_;
    sys::ThreadHandle thread_ = nullptr;
};

}  // namespace sim::pl320
