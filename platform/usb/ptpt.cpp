/*
 * Carries PTP containers between the camera's responder and a host in the same process, unless the
 * USB wire is selected, in which case the calls go to its counterparts or need nothing done.
 * Camera sends and events wait in two queues until a host thread reads them; host writes wait in a
 * third until the camera posts a receive. One mutex guards the shared state, and callbacks run
 * after it is released, on the thread whose call completed the exchange. Nothing moves in either
 * direction until PTPT_open has been called, and PTPT_close stops new traffic.
 */
#include "platform/usb/ptpt.h"

#include <cstring>
#include <deque>
#include <new>

#include "platform/sys/sys.h"
#include "platform/usb/ptpt_usb.h"

namespace {

// Every field but the condition variables is touched only with `mutex` held.
struct PtptState {
    sys::Mutex mutex;
    // The readers of the camera's data and of its events wait apart: a data part wakes only
    // the one. Status, error and close wake both.
    sys::CondVar dataChanged;
    sys::CondVar eventsChanged;
    bool open = false;
    PTPT_event_cb events = nullptr;
    // Outlives a close: only PTPT_free_buffer releases it.
    uint8_t* buffer = nullptr;
    // The receive the camera posted, if any.
    uint8_t* recvAddress = nullptr;
    uint32_t recvSize = 0;
    // Non-null exactly while a receive is posted; it is what deliver_locked tests.
    PTPT_recv_cb recvDone = nullptr;
    // Each packet travels with the flag its receive completion is given.
    std::deque<std::pair<std::vector<uint8_t>, uint32_t>> toCamera;
    std::deque<std::vector<uint8_t>> toHost;
    std::deque<std::vector<uint8_t>> eventsToHost;
    uint16_t status = 0;
    uint16_t error = 0;
    uint32_t errorDirection = 0;
};

// Allocated once and never destroyed, so a thread still in a call at process exit does not meet a
// dead mutex.
PtptState& state() {
    static PtptState* s = new PtptState();
    return *s;
}

// Hands a queued packet to a posted receive; the completion runs outside the lock.
void deliver_locked(PtptState& s, PTPT_recv_cb* done, uint32_t* length, uint32_t* flag) {
    *done = nullptr;
    if (s.recvDone == nullptr || s.toCamera.empty()) return;
    auto& packet = s.toCamera.front();
    // One receive uses up one packet: with recvSize 512, a packet of 700 bytes gives length 512
    // and the other 188 go with the pop.
    uint32_t n = uint32_t(packet.first.size()) < s.recvSize ? uint32_t(packet.first.size()) : s.recvSize;
    if (n > 0) std::memcpy(s.recvAddress, packet.first.data(), n);
    *length = n;
    *flag = packet.second;
    *done = s.recvDone;
    // The receive is spent before its completion runs, so a completion that posts the next one
    // does not have it wiped here.
    s.recvDone = nullptr;
    s.toCamera.pop_front();
}

void wake_both(PtptState& s) {
    s.dataChanged.broadcast();
    s.eventsChanged.broadcast();
}

// Takes the oldest packet of `from`. A timeout of 0 still returns a packet already queued, which
// lets a caller drain the queue without waiting.
bool wait_for(PtptState& s, sys::CondVar& changed, std::deque<std::vector<uint8_t>>& from, std::vector<uint8_t>& out,
              uint32_t timeout_ms) {
    int64_t deadline = sys::monotonic_ns() + int64_t(timeout_ms) * 1000000;
    s.mutex.lock();
    while (from.empty()) {
        // A wake-up without a packet, as a status or a close causes, goes back to waiting for the
        // same deadline. The second emptiness test keeps a packet that arrived just as the time
        // ran out.
        if (!changed.wait_until_monotonic(s.mutex, deadline) && from.empty()) {
            s.mutex.unlock();
            return false;
        }
    }
    out = std::move(from.front());
    from.pop_front();
    s.mutex.unlock();
    return true;
}

}  // namespace

int32_t PTPT_open(PTPT_event_cb callback) {
    if (ptpt_usb_selected()) return ptpt_usb_open(callback);
    if (callback == nullptr) return -22;
    PtptState& s = state();
    s.mutex.lock();
    if (s.open) {
        s.mutex.unlock();
        return -16;
    }
    s.open = true;
    s.events = callback;
    // Packets left from an earlier opening must not reach the new session.
    s.toCamera.clear();
    s.toHost.clear();
    s.eventsToHost.clear();
    s.recvDone = nullptr;
    s.status = s.error = 0;
    s.mutex.unlock();
    return 0;
}

void PTPT_get_buffer(PTPT_buffer_cb callback) {
    if (ptpt_usb_selected()) return ptpt_usb_get_buffer(callback);
    if (callback == nullptr) return;
    PtptState& s = state();
    s.mutex.lock();
    // Later calls hand out the same block until it is freed. When the allocation fails the
    // callback still runs, with null and size 0.
    if (s.buffer == nullptr) s.buffer = new (std::nothrow) uint8_t[PTPT_BUFFER_SIZE];
    uint8_t* b = s.buffer;
    s.mutex.unlock();
    callback(b, b != nullptr ? PTPT_BUFFER_SIZE : 0);
}

int32_t PTPT_recv_data(uint8_t* address, uint32_t size, PTPT_recv_cb completion) {
    if (ptpt_usb_selected()) return ptpt_usb_recv_data(address, size, completion);
    if (address == nullptr || completion == nullptr) return -22;
    PtptState& s = state();
    s.mutex.lock();
    if (!s.open) {
        s.mutex.unlock();
        return -5;
    }
    // A new receive takes the place of one still pending (after a cancel or a reset).
    s.recvAddress = address;
    s.recvSize = size;
    s.recvDone = completion;
    PTPT_recv_cb done;
    uint32_t length = 0, flag = 0;
    deliver_locked(s, &done, &length, &flag);
    s.mutex.unlock();
    // With a packet already queued, the completion runs here, before this call returns; otherwise
    // it runs later on the thread that calls ptpt_host_write.
    if (done != nullptr) done(nullptr, length, flag);
    return 0;
}

int32_t PTPT_send_data(const uint8_t* address, uint32_t length, PTPT_send_cb completion) {
    if (ptpt_usb_selected()) return ptpt_usb_send_data(address, length, completion);
    if ((address == nullptr && length > 0) || completion == nullptr) return -22;
    PtptState& s = state();
    s.mutex.lock();
    if (!s.open) {
        s.mutex.unlock();
        return -5;
    }
    // The bytes are copied, so the caller may reuse its memory once the completion runs. A length
    // of 0 queues an empty packet, which the host reads as a packet of its own.
    s.toHost.emplace_back(address, address + length);
    s.dataChanged.broadcast();
    s.mutex.unlock();
    completion(nullptr, length);
    return 0;
}

int32_t PTPT_send_event(const uint8_t* address, uint32_t length) {
    if (ptpt_usb_selected()) return ptpt_usb_send_event(address, length);
    if (address == nullptr) return -22;
    PtptState& s = state();
    s.mutex.lock();
    if (!s.open) {
        s.mutex.unlock();
        return -5;
    }
    s.eventsToHost.emplace_back(address, address + length);
    s.eventsChanged.broadcast();
    s.mutex.unlock();
    return 0;
}

int32_t PTPT_set_status(uint16_t code) {
    if (ptpt_usb_selected()) return ptpt_usb_set_status(code);
    PtptState& s = state();
    s.mutex.lock();
    bool open = s.open;
    // Only the latest status is kept: a second one set before the host takes the first replaces
    // it.
    if (open) s.status = code;
    wake_both(s);
    s.mutex.unlock();
    return open ? 0 : -5;
}

int32_t PTPT_set_error(uint16_t code, uint32_t direction) {
    if (ptpt_usb_selected()) return ptpt_usb_set_error(code, direction);
    PtptState& s = state();
    s.mutex.lock();
    bool open = s.open;
    if (open) {
        s.error = code;
        s.errorDirection = direction;
        // The halted pipe ends what the host still had on its way to the camera (its data
        // phase of the refused transaction): a host clears the halt and starts afresh.
        s.toCamera.clear();
    }
    wake_both(s);
    s.mutex.unlock();
    return open ? 0 : -5;
}

void PTPT_free_buffer(uint8_t* address) {
    if (ptpt_usb_selected()) return;  // the mapping goes with the close
    PtptState& s = state();
    s.mutex.lock();
    // An address other than the current buffer is ignored, so a repeated free does nothing.
    if (address != nullptr && address == s.buffer) {
        delete[] s.buffer;
        s.buffer = nullptr;
    }
    s.mutex.unlock();
}

void PTPT_close() {
    if (ptpt_usb_selected()) return ptpt_usb_close();
    PtptState& s = state();
    s.mutex.lock();
    s.open = false;
    s.events = nullptr;
    // A pending receive is forgotten without its completion being called. Packets already queued
    // for the host stay readable until the next open.
    s.recvDone = nullptr;
    s.toCamera.clear();
    wake_both(s);
    s.mutex.unlock();
}

bool ptpt_host_is_open() {
    if (ptpt_usb_selected()) return ptpt_usb_host_is_open();
    PtptState& s = state();
    s.mutex.lock();
    bool open = s.open;
    s.mutex.unlock();
    return open;
}

bool ptpt_host_notify(uint32_t notification) {
    if (ptpt_usb_selected()) return ptpt_usb_host_notify(notification);
    PtptState& s = state();
    s.mutex.lock();
    // The callback is copied under the lock but called outside it, since it may itself call PTPT
    // functions that take the lock.
    PTPT_event_cb cb = s.open ? s.events : nullptr;
    s.mutex.unlock();
    if (cb == nullptr) return false;
    cb(notification);
    return true;
}

bool ptpt_host_write(const uint8_t* data, uint32_t length, uint32_t flag) {
    if (ptpt_usb_selected()) return ptpt_usb_host_write(data, length, flag);
    PtptState& s = state();
    s.mutex.lock();
    // A halted pipe (an error the camera set that the host has not taken yet) takes nothing.
    if (!s.open || s.error != 0) {
        s.mutex.unlock();
        return false;
    }
    // True means queued, not received: without a posted receive the packet waits for the next
    // PTPT_recv_data.
    s.toCamera.emplace_back(std::vector<uint8_t>(data, data + length), flag);
    PTPT_recv_cb done;
    uint32_t n = 0, f = 0;
    deliver_locked(s, &done, &n, &f);
    s.mutex.unlock();
    if (done != nullptr) done(nullptr, n, f);
    return true;
}

uint32_t ptpt_host_drop_queued() {
    if (ptpt_usb_selected()) return 0;
    PtptState& s = state();
    s.mutex.lock();
    // Counts packets, not bytes. A posted receive stays posted and takes the next packet written.
    const uint32_t dropped = uint32_t(s.toCamera.size());
    s.toCamera.clear();
    s.mutex.unlock();
    return dropped;
}

bool ptpt_host_read(std::vector<uint8_t>& out, uint32_t timeout_ms) {
    if (ptpt_usb_selected()) return ptpt_usb_host_read(out, timeout_ms);
    PtptState& s = state();
    return wait_for(s, s.dataChanged, s.toHost, out, timeout_ms);
}

bool ptpt_host_read_into(uint8_t* at, uint32_t capacity, uint32_t* length, uint32_t timeout_ms) {
    if (ptpt_usb_selected()) return ptpt_usb_host_read_into(at, capacity, length, timeout_ms);
    std::vector<uint8_t> packet;
    *length = 0;
    // The packet is read whole and then copied, so one longer than `capacity` loses its end, and
    // *length tells only what was copied.
    if (!ptpt_host_read(packet, timeout_ms)) return false;
    *length = packet.size() < capacity ? uint32_t(packet.size()) : capacity;
    if (*length > 0) std::memcpy(at, packet.data(), *length);
    return true;
}

bool ptpt_host_read_event(std::vector<uint8_t>& out, uint32_t timeout_ms) {
    if (ptpt_usb_selected()) return ptpt_usb_host_read_event(out, timeout_ms);
    PtptState& s = state();
    return wait_for(s, s.eventsChanged, s.eventsToHost, out, timeout_ms);
}

uint16_t ptpt_host_take_status() {
    if (ptpt_usb_selected()) return ptpt_usb_host_take_status();
    PtptState& s = state();
    s.mutex.lock();
    // Read and cleared under one lock, so each status is reported once; a caller waiting for a new
    // one first calls this to discard the old.
    uint16_t v = s.status;
    s.status = 0;
    s.mutex.unlock();
    return v;
}

uint16_t ptpt_host_take_error(uint32_t* direction) {
    if (ptpt_usb_selected()) return ptpt_usb_host_take_error(direction);
    PtptState& s = state();
    s.mutex.lock();
    uint16_t v = s.error;
    if (direction != nullptr) *direction = s.errorDirection;
    // Taking the error is also what lets ptpt_host_write accept packets again. The direction is
    // not cleared, so it means something only when the returned code is not 0.
    s.error = 0;
    s.mutex.unlock();
    return v;
}
