#include "platform/usbcmd/usbcmd.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <map>

#include "platform/sys/sys.h"

struct UsbcmdChannel {
    int32_t number = 0;
    UsbcmdDataParam param{};
    // Under the kernel lock.
    bool closing = false;
    bool receive_posted = false;
    UsbcmdDataParam receive{};
    UsbcmdReceiveCallback on_receive = nullptr;
    bool cancel = false;
    int32_t receive_fail = 0;
    bool send_posted = false;
    std::vector<uint8_t> send_data;
    UsbcmdSendCallback on_send = nullptr;
    int32_t send_fail = 0;
    std::deque<std::vector<uint8_t>> from_host;
    std::deque<std::vector<uint8_t>> to_host;
    uint32_t receives = 0;
    sys::WaitQueue work;     // the channel's thread waits here
    sys::WaitQueue answers;  // host readers wait here
    sys::ThreadHandle thread = nullptr;
};

namespace {

// Under the kernel lock.
std::map<int32_t, UsbcmdChannel*>& channels() {
    static auto* m = new std::map<int32_t, UsbcmdChannel*>();
    return *m;
}

UsbcmdChannel* find(int32_t number) {
    auto it = channels().find(number);
    return it == channels().end() ? nullptr : it->second;
}

// The channel's thread: completes whatever can complete, one callback at a time, without
// the kernel lock.
void* channel_main(void* p) {
    auto* ch = static_cast<UsbcmdChannel*>(p);
    sys::KernelLock lock = sys::kernel_lock();
    for (;;) {
        if (ch->closing) break;
        if (ch->send_posted) {
            ch->send_posted = false;
            int32_t status = ch->send_fail;
            ch->send_fail = 0;
            if (status == 0) {
                ch->to_host.push_back(ch->send_data);
                ch->answers.wake_all(lock);
            }
            UsbcmdSendCallback cb = ch->on_send;
            lock.unlock();
            if (cb != nullptr) cb(ch, status);
            lock.lock();
            continue;
        }
        if (ch->receive_posted && (ch->cancel || ch->receive_fail != 0 || !ch->from_host.empty())) {
            ch->receive_posted = false;
            int32_t status = ch->cancel ? USBCMD_CANCELLED : ch->receive_fail;
            ch->cancel = false;
            ch->receive_fail = 0;
            uint32_t length = 0;
            if (status == 0) {
                std::vector<uint8_t> packet = std::move(ch->from_host.front());
                ch->from_host.pop_front();
                length = static_cast<uint32_t>(std::min<size_t>(packet.size(), ch->receive.size));
                if (length != 0) std::memcpy(ch->receive.buffer, packet.data(), length);
            }
            UsbcmdReceiveCallback cb = ch->on_receive;
            void* buffer = ch->receive.buffer;
            lock.unlock();
            if (cb != nullptr) cb(ch, buffer, length, status);
            lock.lock();
            continue;
        }
        ch->work.wait(lock);
    }
    return nullptr;
}

}  // namespace

UsbcmdChannel* usbcmd_create(int32_t number, int32_t, int32_t, int32_t, int32_t* result) {
    auto* ch = new UsbcmdChannel();
    ch->number = number;
    {
        sys::KernelLock lock = sys::kernel_lock();
        if (find(number) != nullptr) {
            lock.unlock();
            delete ch;
            if (result != nullptr) *result = USBCMD_ERR_EXISTS;
            return nullptr;
        }
        channels()[number] = ch;
    }
    sys::ThreadAttr attr;
    attr.name = "usbcmd";
    if (sys::thread_create(&ch->thread, attr, channel_main, ch) != 0) {
        sys::KernelLock lock = sys::kernel_lock();
        channels().erase(number);
        lock.unlock();
        delete ch;
        if (result != nullptr) *result = USBCMD_ERR_IO;
        return nullptr;
    }
    if (result != nullptr) *result = USBCMD_OK;
    return ch;
}

UsbcmdDataParam* usbcmd_allocDataParam(UsbcmdChannel* channel, int32_t) {
    return channel != nullptr ? &channel->param : nullptr;
}

int32_t usbcmd_receive(UsbcmdChannel* channel, const UsbcmdDataParam* param, UsbcmdReceiveCallback callback) {
    if (channel == nullptr || param == nullptr || param->buffer == nullptr || callback == nullptr) return USBCMD_ERR_PARAM;
    sys::KernelLock lock = sys::kernel_lock();
    if (channel->receive_posted) return USBCMD_ERR_BUSY;
    channel->receive_posted = true;
    channel->receive = *param;
    channel->on_receive = callback;
    channel->receives++;
    channel->work.wake_all(lock);
    return USBCMD_OK;
}

int32_t usbcmd_send(UsbcmdChannel* channel, const UsbcmdDataParam* param, UsbcmdSendCallback callback) {
    if (channel == nullptr || param == nullptr || param->buffer == nullptr || callback == nullptr) return USBCMD_ERR_PARAM;
    sys::KernelLock lock = sys::kernel_lock();
    if (channel->send_posted) return USBCMD_ERR_BUSY;
    const auto* bytes = static_cast<const uint8_t*>(param->buffer);
    channel->send_data.assign(bytes, bytes + param->size);
    channel->send_posted = true;
    channel->on_send = callback;
    channel->work.wake_all(lock);
    return USBCMD_OK;
}

int32_t usbcmd_cancel(UsbcmdChannel* channel) {
    if (channel == nullptr) return USBCMD_ERR_PARAM;
    sys::KernelLock lock = sys::kernel_lock();
    if (channel->receive_posted) channel->cancel = true;
    channel->work.wake_all(lock);
    return USBCMD_OK;
}

int32_t usbcmd_destroy(UsbcmdChannel* channel) {
    if (channel == nullptr) return USBCMD_ERR_PARAM;
    {
        sys::KernelLock lock = sys::kernel_lock();
        channel->closing = true;
        channels().erase(channel->number);
        channel->work.wake_all(lock);
        channel->answers.wake_all(lock);
    }
    // A destroy from a completion of the channel itself cannot wait for its own thread.
    if (sys::thread_self() != channel->thread) {
        sys::thread_join(channel->thread);
        delete channel;
    }
    return USBCMD_OK;
}

bool usbcmd_host_open(int32_t number) {
    sys::KernelLock lock = sys::kernel_lock();
    return find(number) != nullptr;
}

bool usbcmd_host_send(int32_t number, const std::vector<uint8_t>& packet) {
    sys::KernelLock lock = sys::kernel_lock();
    UsbcmdChannel* ch = find(number);
    if (ch == nullptr) return false;
    ch->from_host.push_back(packet);
    ch->work.wake_all(lock);
    return true;
}

bool usbcmd_host_receive(int32_t number, std::vector<uint8_t>* answer, int64_t timeout_ns) {
    int64_t deadline = sys::monotonic_ns() + timeout_ns;
    sys::KernelLock lock = sys::kernel_lock();
    for (;;) {
        UsbcmdChannel* ch = find(number);
        if (ch == nullptr) return false;
        if (!ch->to_host.empty()) {
            if (answer != nullptr) *answer = std::move(ch->to_host.front());
            ch->to_host.pop_front();
            return true;
        }
        if (!ch->answers.wait(lock, deadline)) return false;
    }
}

bool usbcmd_host_fail(int32_t number, bool send, int32_t status) {
    sys::KernelLock lock = sys::kernel_lock();
    UsbcmdChannel* ch = find(number);
    if (ch == nullptr || status == 0) return false;
    if (send) ch->send_fail = status;
    else ch->receive_fail = status;
    ch->work.wake_all(lock);
    return true;
}

uint32_t usbcmd_host_receives(int32_t number) {
    sys::KernelLock lock = sys::kernel_lock();
    UsbcmdChannel* ch = find(number);
    return ch != nullptr ? ch->receives : 0;
}
