/*
 * Simulates the message device in memory, so that tests can play the far side. Opened descriptors
 * and the device share one locked `State`; a descriptor joins its file list on open, gets its
 * message id through the connect request and leaves the list on release. Writes are appended to a
 * common sent list, while `inject` puts messages into the queue of each descriptor bound to the id
 * and wakes blocked readers. Pollers are notified through `changed()` after the lock has been
 * released, because `poll_events` takes the same lock.
 */
#include "app/extif/tests/ipcm_double.h"

#include <cerrno>
#include <cstring>
#include <deque>

#include "app/extif/extif_defs.h"
#include "platform/sys/sys.h"

namespace ipcm_test {

class IpcmDoubleFile;

// Held by shared pointer from the device and from each descriptor, so a receive thread with an
// open file keeps it alive. `files` holds plain pointers and owns nothing; `release` must remove
// the entry before the file is destroyed.
struct IpcmDouble::State {
    sys::Mutex lock;
    sys::CondVar arrived;
    std::vector<IpcmDoubleFile*> files;
    std::vector<SentMessage> sent;
    int opens = 0;
    int fail_open = -1;
    uint32_t fail_connect = 0;
};

class IpcmDoubleFile : public posix::File {
public:
    explicit IpcmDoubleFile(std::shared_ptr<IpcmDouble::State> state) : state_(std::move(state)) {}

    int ioctl(unsigned long request, void* argument) override {
        if (request != IPCMIOC_CONNECT || argument == nullptr) return -EINVAL;
        ipcm_addr arg;
        std::memcpy(&arg, argument, sizeof arg);
        state_->lock.lock();
        int rc = 0;
        // The checks run from the request itself to the state of the descriptor: endpoint numbers
        // in range, then the one permitted pair 0 and 1 in either direction, then not bound yet,
        // and last the failure a test has asked for. A failed connect leaves the descriptor
        // unbound.
        if (arg.local > IPCM_EP_MAX || arg.peer > IPCM_EP_MAX) rc = -EINVAL;
        else if (!((arg.local == 0 && arg.peer == 1) || (arg.local == 1 && arg.peer == 0))) rc = -ENODEV;
        else if (bound_) rc = -EBUSY;
        else if (arg.id == state_->fail_connect) rc = -ENOMEM;
        if (rc == 0) {
            bound_ = true;
            message_id_ = arg.id;
        }
        state_->lock.unlock();
        return rc;
    }

    ssize_t write(const void* buffer, size_t length) override {
        if (length > IPCM_MSG_SIZE) return -EINVAL;
        state_->lock.lock();
        // Before a connect there is no message id to file the bytes under. The length is checked
        // earlier and without the lock, as it needs no shared state.
        if (!bound_) {
            state_->lock.unlock();
            return -EINVAL;
        }
        const auto* bytes = static_cast<const uint8_t*>(buffer);
        state_->sent.push_back({message_id_, std::vector<uint8_t>(bytes, bytes + length)});
        state_->lock.unlock();
        return static_cast<ssize_t>(length);
    }

    ssize_t read(void* buffer, size_t length) override {
        state_->lock.lock();
        while (bound_ && queue_.empty()) state_->arrived.wait(state_->lock);
        // The wait ends for a message or for a release, which clears `bound_`. In the second case
        // the reader gets an error even if messages are still queued.
        if (!bound_) {
            state_->lock.unlock();
            return -EINVAL;
        }
        std::vector<uint8_t> next = std::move(queue_.front());
        queue_.pop_front();
        // One read takes one whole message. With a shorter buffer the rest of that message is lost
        // and does not come back with the next read.
        size_t n = next.size() < length ? next.size() : length;
        std::memcpy(buffer, next.data(), n);
        state_->lock.unlock();
        changed();
        return static_cast<ssize_t>(n);
    }

    short poll_events() override {
        state_->lock.lock();
        // A broken descriptor reports the error alone, even with messages queued, so a poller
        // cannot mistake it for readable.
        short events = broken_ ? POLLERR : queue_.empty() ? POLLOUT : (POLLIN | POLLOUT);
        state_->lock.unlock();
        return events;
    }

    int release() override {
        state_->lock.lock();
        auto& files = state_->files;
        for (size_t i = 0; i < files.size(); ++i) {
            if (files[i] == this) {
                files.erase(files.begin() + static_cast<long>(i));
                break;
            }
        }
        bound_ = false;
        state_->arrived.broadcast();  // a blocked reader sees the descriptor go
        state_->lock.unlock();
        return 0;
    }

    // Lock held.
    bool deliver_locked(uint32_t message_id, const std::vector<uint8_t>& bytes) {
        if (!bound_ || message_id_ != message_id) return false;
        queue_.push_back(bytes);
        return true;
    }
    uint32_t bound_id_locked() const { return bound_ ? message_id_ : 0; }
    void break_locked() { broken_ = true; }
    bool bound_locked() const { return bound_; }

private:
    std::shared_ptr<IpcmDouble::State> state_;
    bool bound_ = false;
    bool broken_ = false;
    uint32_t message_id_ = 0;
    std::deque<std::vector<uint8_t>> queue_;
};

IpcmDouble& IpcmDouble::install() {
    // Never destroyed: receive threads of earlier machines may still hold its files.
    static auto* doubles = new std::vector<IpcmDouble*>();
    // A new device with its own state replaces the one registered before, so counts, failures and
    // sent messages of an earlier test do not carry over.
    auto* current = new IpcmDouble();
    doubles->push_back(current);
    current->state_ = std::make_shared<State>();
    posix::register_node("/dev/ipcm", current);
    return *current;
}

int IpcmDouble::open(int, std::unique_ptr<posix::File>* out) {
    state_->lock.lock();
    // Counted before the failure check, so failed opens are included in `open_count()` and the
    // first open has number 0.
    int n = state_->opens++;
    if (n == state_->fail_open) {
        state_->lock.unlock();
        return -ENOMEM;
    }
    auto file = std::make_unique<IpcmDoubleFile>(state_);
    state_->files.push_back(file.get());
    state_->lock.unlock();
    *out = std::move(file);
    return 0;
}

int IpcmDouble::inject(uint32_t message_id, const std::vector<uint8_t>& bytes) {
    std::vector<IpcmDoubleFile*> reached;
    state_->lock.lock();
    for (IpcmDoubleFile* file : state_->files) {
        if (file->deliver_locked(message_id, bytes)) reached.push_back(file);
    }
    state_->arrived.broadcast();
    state_->lock.unlock();
    // The loop works on the collected list because the lock is no longer held and `files` may
    // change meanwhile.
    for (IpcmDoubleFile* file : reached) file->changed();
    return static_cast<int>(reached.size());
}

std::vector<SentMessage> IpcmDouble::sent() {
    state_->lock.lock();
    std::vector<SentMessage> copy = state_->sent;
    state_->lock.unlock();
    return copy;
}

std::vector<uint32_t> IpcmDouble::bound_ids() {
    std::vector<uint32_t> ids;
    state_->lock.lock();
    for (IpcmDoubleFile* file : state_->files) {
        if (file->bound_locked()) ids.push_back(file->bound_id_locked());
    }
    state_->lock.unlock();
    return ids;
}

int IpcmDouble::open_count() {
    state_->lock.lock();
    int n = state_->opens;
    state_->lock.unlock();
    return n;
}

void IpcmDouble::fail_open_at(int n) {
    state_->lock.lock();
    state_->fail_open = n;
    state_->lock.unlock();
}

void IpcmDouble::fail_connect_of(uint32_t message_id) {
    state_->lock.lock();
    state_->fail_connect = message_id;
    state_->lock.unlock();
}

void IpcmDouble::break_port(uint32_t message_id) {
    std::vector<IpcmDoubleFile*> broken;
    state_->lock.lock();
    for (IpcmDoubleFile* file : state_->files) {
        if (file->bound_locked() && file->bound_id_locked() == message_id) {
            file->break_locked();
            broken.push_back(file);
        }
    }
    state_->lock.unlock();
    for (IpcmDoubleFile* file : broken) file->changed();
}

bool wait_until(const std::function<bool()>& done, double seconds) {
    // The condition is tested before the deadline, so it runs at least once even with 0 seconds.
    // Between tries one millisecond passes.
    int64_t deadline = sys::monotonic_ns() + static_cast<int64_t>(seconds * sys::kNsPerSec);
    while (!done()) {
        if (sys::monotonic_ns() > deadline) return false;
        sys::sleep_ns(1000000);
    }
    return true;
}

std::vector<uint8_t> message(uint16_t code, std::vector<uint8_t> payload, uint16_t attribute) {
    std::vector<uint8_t> bytes(IPCM_MSG_SIZE, 0);
    // Attribute and code are stored low byte first: attribute 4 with code 0x8002 gives 04 00 02
    // 80. A payload longer than the message has room for is cut, a shorter one is followed by
    // zeros.
    bytes[0] = static_cast<uint8_t>(attribute);
    bytes[1] = static_cast<uint8_t>(attribute >> 8);
    bytes[2] = static_cast<uint8_t>(code);
    bytes[3] = static_cast<uint8_t>(code >> 8);
    for (size_t i = 0; i < payload.size() && i < IPCM_PAYLOAD_SIZE; ++i) bytes[4 + i] = payload[i];
    return bytes;
}

}  // namespace ipcm_test
