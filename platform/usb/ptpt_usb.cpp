// The PTP transport over the still-image function: the three nodes, the mapped window
// whose regions every transfer names, the transport buffer the responder fills and drains,
// and a thread that turns the function's notifications into the transport's completions and
// notifications.
//
// The function maps a window of USBG_STILL_BUFFER_SIZE bytes, far less than a part of a data
// phase: a send or a receive crosses it in transfers of kChunk bytes (half the window; the
// function adds no zero-length packet after exactly that many, so the host sees one transfer),
// the next started by this transport's thread as soon as the one before completes, without a
// round through the responder. The window's first half takes receives (bulk-out), its second
// carries sends (bulk-in).
//
// An error is told to the host where it waits. Before anything of the transaction has gone
// to the host, the response alone goes on bulk-in in place of a data phase (the host reads
// bulk-in for the data or the response alike), and the responder hears the host is ready
// once it has gone. Later, the endpoint of the data phase halts: bulk-in under the host's
// read, bulk-out under its write, and the host asks for the status and clears the halt.
#include "platform/usb/ptpt_usb.h"

#include <fcntl.h>
#include <sys/mman.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>
#include <new>

#include "drivers/usbg/usbg_still_ioc.h"
#include "platform/bytes/byte_order.h"
#include "platform/klib/usb_port.h"
#include "platform/posix/posix.h"
#include "platform/sys/sys.h"

namespace {

constexpr uint32_t kOwner = 0x50545054;  // "PTPT"
constexpr uint32_t kCodeBase = 0x5000;   // notification code of type t: kCodeBase + t
constexpr uint32_t kWindow = USBG_STILL_BUFFER_SIZE;
constexpr uint32_t kChunk = kWindow / 2;
constexpr uint32_t kHalf = PTPT_BUFFER_SIZE / 2;
static_assert(kHalf % kChunk == 0, "a full part is whole transfers");

// A send or a receive on its way through the window.
struct Crossing {
    uint8_t* bytes = nullptr;  // the responder's part (a send's bytes, a receive's room)
    uint32_t length = 0;       // bytes to send, or room to receive into
    uint32_t done = 0;         // bytes moved so far
    uint32_t asked = 0;        // bytes of the transfer in flight
    uint32_t flag = 0;         // a receive: the host asked for a quiet reset first
    bool ended = false;        // a send: its zero-length transfer has gone
    uint32_t serial = 0;       // counts the crossings of its direction
};

struct UsbLink {
    std::atomic<bool> selected{true};
    sys::Mutex mutex;
    bool open = false;
    int core = -1;
    int data = -1;
    int event = -1;
    uint8_t* window = nullptr;  // the function's mapping
    uint8_t* buffer = nullptr;  // the transport buffer handed to the responder
    PTPT_event_cb events = nullptr;
    PTPT_recv_cb recvDone = nullptr;
    PTPT_send_cb sendDone = nullptr;
    Crossing send;
    Crossing recv;
    uint32_t command = 0;    // transaction id of the last command received
    bool unanswered = false;  // nothing has been sent to the host since that command
    bool answering = false;   // the response of a refused command is on its way
    std::atomic<bool> stop{false};
    sys::ThreadHandle pump{};
};

UsbLink& link() {
    static UsbLink* l = new UsbLink();
    return *l;
}

uint32_t le32(const std::vector<uint8_t>& d, size_t at) {
    return d.size() < at + 4 ? 0 : ByteOrder_ReadLE32(d.data() + at);
}

uint8_t* send_region(UsbLink& l) { return l.window + kChunk; }
uint8_t* recv_region(UsbLink& l) { return l.window; }

// Lock held: the next transfer of a send, its bytes put in the window; 0 bytes and false
// when the send is complete. A part shorter than a half whose last transfer is a whole
// kChunk ends with a zero-length transfer, as the function ends a shorter one itself; a full
// half does not (the responder's next part follows it, an empty one at the end).
bool next_send_locked(UsbLink& l, uint32_t* n) {
    Crossing& c = l.send;
    if (c.done < c.length) {
        *n = c.length - c.done < kChunk ? c.length - c.done : kChunk;
        std::memcpy(send_region(l), c.bytes + c.done, *n);
    } else if (!c.ended && c.length < kHalf && c.length % kChunk == 0) {
        c.ended = true;
        *n = 0;
    } else {
        return false;
    }
    c.asked = *n;
    return true;
}

// Lock held: the next transfer of a receive; false when it is complete (its room is full, or
// the host's transfer ended short of the transfer asked for).
bool next_recv_locked(UsbLink& l, uint32_t got, uint32_t* n) {
    Crossing& c = l.recv;
    const uint32_t room = c.length - c.done;
    const uint32_t take = got < room ? got : room;
    if (take > 0) std::memcpy(c.bytes + c.done, recv_region(l), take);
    c.done += take;
    if (got < c.asked || c.done >= c.length) return false;
    *n = c.length - c.done < kChunk ? c.length - c.done : kChunk;
    c.asked = *n;
    return true;
}

// Starts the next transfer of crossing `serial` on the pump's thread. One that cannot start
// ends the crossing without a completion, as a cancelled one does: what stopped it (a
// cancel, a reset, the host's going) reaches the responder on its own. A crossing the
// responder has begun since keeps its completion.
void start_or_drop(bool sending, uint32_t n, uint32_t serial) {
    UsbLink& l = link();
    const ssize_t rc = sending ? posix::write(l.data, send_region(l), n) : posix::read(l.data, recv_region(l), n);
    if (rc >= 0) return;
    l.mutex.lock();
    if (sending && l.send.serial == serial) l.sendDone = nullptr;
    if (!sending && l.recv.serial == serial) l.recvDone = nullptr;
    l.mutex.unlock();
}

// The function's notifications, in the camera's thread of its own.
void deliver(const klib::usb::Event& e) {
    UsbLink& l = link();
    if (e.owner != kOwner || e.code < kCodeBase) return;
    uint32_t type = e.code - kCodeBase;
    uint32_t notification = 0;
    PTPT_recv_cb recv = nullptr;
    PTPT_send_cb send = nullptr;
    uint32_t moved = 0, flag = 0, next = 0, serial = 0;
    bool again = false;
    const bool sending = type == USBG_STILL_CB_DATA && e.number == USBG_STILL_DATA_SEND;
    int32_t result = int32_t(le32(e.data, 4));
    l.mutex.lock();
    PTPT_event_cb cb = l.open ? l.events : nullptr;
    switch (type) {
    // The host is ready when it configures the function and again when it has cleared the
    // halts of an error.
    case USBG_STILL_CB_START: notification = 1; break;
    case USBG_STILL_CB_STOP: notification = 2; break;
    case USBG_STILL_CB_SET_HALT: notification = 6; break;
    case USBG_STILL_CB_CLEAR_HALT: notification = 1; break;
    case USBG_STILL_CB_CLASS: notification = e.number == USBG_STILL_CLASS_CANCEL ? 7 : 8; break;
    case USBG_STILL_CB_DATA:
        // A cancelled transfer completes with a negative status: the cancel, reset or stop
        // that took it back is told on its own, and the crossing ends there.
        if (sending && l.answering) {
            // The refused command's response has gone: the host may send the next one.
            l.answering = false;
            if (result >= 0) notification = 1;
        } else if (sending) {
            if (result < 0 || l.sendDone == nullptr) {
                l.sendDone = nullptr;
                break;
            }
            l.send.done += uint32_t(result) < l.send.asked ? uint32_t(result) : l.send.asked;
            again = next_send_locked(l, &next);
            serial = l.send.serial;
            if (!again) {
                send = l.sendDone;
                moved = l.send.done;
                l.sendDone = nullptr;
            }
        } else {
            if (result < 0 || l.recvDone == nullptr) {
                l.recvDone = nullptr;
                break;
            }
            if (e.number == USBG_STILL_DATA_RECV_AFTER_RESET) l.recv.flag = 1;
            again = next_recv_locked(l, uint32_t(result), &next);
            serial = l.recv.serial;
            if (!again) {
                recv = l.recvDone;
                moved = l.recv.done;
                flag = l.recv.flag;
                l.recvDone = nullptr;
                if (moved >= 12 && ByteOrder_ReadLE16(l.recv.bytes + 4) == 1) {
                    l.command = ByteOrder_ReadLE32(l.recv.bytes + 8);
                    l.unanswered = true;
                }
            }
        }
        break;
    default: break;
    }
    l.mutex.unlock();
    if (again) start_or_drop(sending, next, serial);
    if (recv != nullptr) recv(nullptr, moved, flag);
    if (send != nullptr) send(nullptr, moved);
    if (notification != 0 && cb != nullptr) cb(notification);
}

void* pump(void*) {
    UsbLink& l = link();
    while (!l.stop.load()) {
        klib::usb::Event e;
        if (klib::usb::take_event(&e, 20)) deliver(e);
    }
    return nullptr;
}

int32_t status_ioctl(unsigned long number, uint16_t code, uint16_t halt) {
    UsbLink& l = link();
    usbg_still_status rec{code, halt};
    if (l.core < 0) return -5;
    return posix::ioctl(l.core, number, &rec) == 0 ? 0 : -errno;
}

int class_request(uint8_t request, uint16_t length, void* data) {
    uint8_t setup[8] = {uint8_t(request == 0x67 ? 0xA1 : 0x21), request, 0, 0, 0, 0, uint8_t(length),
                        uint8_t(length >> 8)};
    unsigned actual = 0;
    int rc = klib::usb::control(setup, data, length, &actual);
    return rc == 0 ? int(actual) : rc;
}

}  // namespace

void ptpt_select_usb(bool usb) { link().selected = usb; }
bool ptpt_usb_selected() { return link().selected.load(); }

int32_t ptpt_usb_open(PTPT_event_cb callback) {
    if (callback == nullptr) return -22;
    UsbLink& l = link();
    l.mutex.lock();
    if (l.open) {
        l.mutex.unlock();
        return -16;
    }
    l.core = posix::open(USBG_STILL_CORE_NODE, O_RDWR);
    l.data = posix::open(USBG_STILL_DATA_NODE, O_RDWR);
    l.event = posix::open(USBG_STILL_EVENT_NODE, O_RDWR);
    void* map = l.data >= 0 ? posix::mmap(nullptr, kWindow, PROT_READ | PROT_WRITE, MAP_SHARED, l.data, 0)
                            : MAP_FAILED;
    uint8_t* buffer = new (std::nothrow) uint8_t[PTPT_BUFFER_SIZE];
    usbg_probe_info probe{};
    probe.owner = kOwner;
    for (uint32_t t = 0; t < 8; ++t) {
        uint32_t code = kCodeBase + t;
        std::memcpy(&probe.words[4 * t], &code, 4);
    }
    static uint16_t ids[1] = {0x0106};  // the still-image interface class
    probe.ids = ids;
    probe.id_count = 1;
    int rc = buffer == nullptr ? -12
             : l.core < 0 || l.event < 0 || map == MAP_FAILED
                 ? -19
                 : (posix::ioctl(l.core, USBG_STILL_IOC_REGISTER, &probe) == 0 ? 0 : -errno);
    if (rc != 0) {
        delete[] buffer;
        if (map != MAP_FAILED) posix::munmap(map, kWindow);
        for (int* fd : {&l.core, &l.data, &l.event}) {
            if (*fd >= 0) posix::close(*fd);
            *fd = -1;
        }
        l.mutex.unlock();
        return rc;
    }
    l.window = static_cast<uint8_t*>(map);
    l.buffer = buffer;
    l.events = callback;
    l.recvDone = nullptr;
    l.sendDone = nullptr;
    l.unanswered = false;
    l.answering = false;
    l.open = true;
    l.stop = false;
    l.mutex.unlock();
    if (sys::thread_create(&l.pump, {}, pump, nullptr) != 0) {
        ptpt_usb_close();
        return -12;
    }
    return 0;
}

void ptpt_usb_get_buffer(PTPT_buffer_cb callback) {
    if (callback == nullptr) return;
    UsbLink& l = link();
    l.mutex.lock();
    uint8_t* b = l.buffer;
    l.mutex.unlock();
    callback(b, b != nullptr ? PTPT_BUFFER_SIZE : 0);
}

int32_t ptpt_usb_recv_data(uint8_t* address, uint32_t size, PTPT_recv_cb completion) {
    if (address == nullptr || completion == nullptr) return -22;
    UsbLink& l = link();
    l.mutex.lock();
    if (!l.open) {
        l.mutex.unlock();
        return -5;
    }
    // A transfer still in flight (after a cancel or a reset) stands for this receive's first:
    // what it brings goes to the new room.
    const uint32_t inFlight = l.recvDone != nullptr ? l.recv.asked : 0;
    l.recvDone = completion;
    l.recv = Crossing{address, size, 0, size < kChunk ? size : kChunk, 0, false, l.recv.serial + 1};
    const uint32_t n = l.recv.asked;
    const uint32_t serial = l.recv.serial;
    l.mutex.unlock();
    ssize_t rc = posix::read(l.data, recv_region(l), n);
    if (rc < 0 && errno == EBUSY) {
        l.mutex.lock();
        if (inFlight != 0 && l.recv.serial == serial) l.recv.asked = inFlight;
        l.mutex.unlock();
        return 0;
    }
    if (rc < 0) {
        const int e = errno;
        l.mutex.lock();
        if (l.recv.serial == serial) l.recvDone = nullptr;
        l.mutex.unlock();
        return -e;
    }
    return 0;
}

int32_t ptpt_usb_send_data(const uint8_t* address, uint32_t length, PTPT_send_cb completion) {
    if ((address == nullptr && length > 0) || completion == nullptr || length > kHalf) return -22;
    UsbLink& l = link();
    l.mutex.lock();
    if (!l.open) {
        l.mutex.unlock();
        return -5;
    }
    l.sendDone = completion;
    l.unanswered = false;
    l.send = Crossing{const_cast<uint8_t*>(address), length, 0, 0, 0, false, l.send.serial + 1};
    const uint32_t serial = l.send.serial;
    uint32_t n = 0;
    (void)next_send_locked(l, &n);  // a send always has a first transfer, empty for 0 bytes
    l.mutex.unlock();
    if (posix::write(l.data, send_region(l), n) < 0) {
        int e = errno;
        l.mutex.lock();
        if (l.send.serial == serial) l.sendDone = nullptr;
        l.mutex.unlock();
        return -e;
    }
    return 0;
}

int32_t ptpt_usb_send_event(const uint8_t* address, uint32_t length) {
    if (address == nullptr) return -22;
    UsbLink& l = link();
    if (!l.open) return -5;
    return posix::write(l.event, address, length) < 0 ? -errno : 0;
}

int32_t ptpt_usb_set_status(uint16_t code) { return status_ioctl(USBG_STILL_IOC_STATUS, code, 0); }

int32_t ptpt_usb_set_error(uint16_t code, uint32_t direction) {
    // Direction 1: the operation's data goes to the host; 2: it comes from the host; 0: none.
    UsbLink& l = link();
    l.mutex.lock();
    const bool answer = l.open && l.unanswered && direction != 2;
    if (answer) {
        uint8_t* at = send_region(l);
        ByteOrder_WriteLE32(at, 12);
        ByteOrder_WriteLE16(at + 4, 3);  // a response container
        ByteOrder_WriteLE16(at + 6, code);
        ByteOrder_WriteLE32(at + 8, l.command);
        l.unanswered = false;
        l.answering = true;
    }
    l.mutex.unlock();
    if (answer) {
        if (posix::write(l.data, send_region(l), 12) >= 0) return 0;
        l.mutex.lock();
        l.answering = false;
        l.mutex.unlock();
    }
    // The host's data phase halts where it moves: bulk-in when it reads, bulk-out when it
    // writes, both when there is none.
    uint16_t halt = direction == 1 ? USBG_STILL_HALT_BULK_IN : direction == 2 ? USBG_STILL_HALT_BULK_OUT : 0;
    return status_ioctl(USBG_STILL_IOC_STATUS_HALT, code, halt);
}

void ptpt_usb_close() {
    UsbLink& l = link();
    l.mutex.lock();
    bool was_open = l.open;
    l.open = false;
    l.events = nullptr;
    l.recvDone = nullptr;
    l.sendDone = nullptr;
    l.mutex.unlock();
    if (!was_open) return;
    l.stop = true;
    sys::thread_join(l.pump);
    (void)posix::ioctl(l.core, USBG_STILL_IOC_UNREGISTER, nullptr);
    posix::munmap(l.window, kWindow);
    l.window = nullptr;
    delete[] l.buffer;
    l.buffer = nullptr;
    for (int* fd : {&l.core, &l.data, &l.event}) {
        if (*fd >= 0) posix::close(*fd);
        *fd = -1;
    }
}

// ---- the host's side --------------------------------------------------------------------------

bool ptpt_usb_host_is_open() { return klib::usb::driver_registered(); }

bool ptpt_usb_host_notify(uint32_t notification) {
    if (!klib::usb::driver_registered()) return false;
    uint8_t cancel[6] = {0x01, 0x40, 0, 0, 0, 0};
    switch (notification) {
    case 1:
        // Configured already: the host is ready again once it has cleared the halts of an
        // error, which tells the camera.
        if (!klib::usb::configured()) return klib::usb::configure() == 0;
        if (klib::usb::halted(klib::usb::kBulkOut)) (void)klib::usb::clear_halt(klib::usb::kBulkOut);
        if (klib::usb::halted(klib::usb::kBulkIn)) (void)klib::usb::clear_halt(klib::usb::kBulkIn);
        return true;
    case 2: klib::usb::disconnect(); return true;
    case 7: return class_request(0x64, sizeof cancel, cancel) >= 0;
    case 8: return class_request(0x66, 0, nullptr) >= 0;
    default: return true;
    }
}

bool ptpt_usb_host_write(const uint8_t* data, uint32_t length, uint32_t flag) {
    if (!klib::usb::configured()) return false;
    if (flag == 1) (void)class_request(0x66, 0, nullptr);
    unsigned accepted = 0;
    if (klib::usb::bulk_out(data, length, &accepted, 5000) != 0) return false;
    // A write shorter than a half ends the host's transfer. The camera receives in transfers
    // of kChunk bytes: one that ends a whole number of them is followed by a zero-length
    // packet, or the camera would wait for the rest. A full half is followed by more, or by
    // the host's own empty write.
    if (length > 0 && length % kChunk == 0 && length % kHalf != 0)
        return klib::usb::bulk_out(data, 0, &accepted, 5000) == 0;
    return true;
}

bool ptpt_usb_host_read(std::vector<uint8_t>& out, uint32_t timeout_ms) {
    // Read into room for the largest send, kept for the thread's next reads, and copied out.
    thread_local std::unique_ptr<uint8_t[]> room;
    if (room == nullptr) room.reset(new uint8_t[kHalf]);
    uint32_t actual = 0;
    bool got = ptpt_usb_host_read_into(room.get(), kHalf, &actual, timeout_ms);
    out.assign(room.get(), room.get() + actual);
    return got;
}

bool ptpt_usb_host_read_into(uint8_t* at, uint32_t capacity, uint32_t* length, uint32_t timeout_ms) {
    // A camera send is at most half the buffer: one read of that much takes one send (a
    // larger one would run on into the next send's full packets). A send crosses the wire
    // in several transfers: a read that has taken part of one waits for the rest (the next
    // transfer is on its way) up to kMidSendMs; a halt ends it with what it took in *length.
    constexpr long kMidSendMs = 10000;
    const uint32_t want = capacity < kHalf ? capacity : kHalf;
    uint32_t total = 0;
    long wait = long(timeout_ms);
    for (;;) {
        unsigned actual = 0;
        const int rc = klib::usb::bulk_in(at + total, want - total, &actual, wait);
        total += actual;
        if (rc == -ETIMEDOUT && total > 0 && total < want && wait < kMidSendMs && klib::usb::configured()) {
            wait = kMidSendMs;
            continue;
        }
        *length = total;
        return rc == 0;
    }
}

bool ptpt_usb_host_read_event(std::vector<uint8_t>& out, uint32_t timeout_ms) {
    out.assign(64, 0);
    unsigned actual = 0;
    int rc = klib::usb::interrupt_in(out.data(), uint32_t(out.size()), &actual, long(timeout_ms));
    out.resize(actual);
    return rc == 0;
}

uint16_t ptpt_usb_host_take_status() {
    uint8_t reply[16] = {};
    if (!klib::usb::configured() || class_request(0x67, sizeof reply, reply) < 4) return 0;
    return uint16_t(reply[2] | reply[3] << 8);
}

uint16_t ptpt_usb_host_take_error(uint32_t* direction) {
    uint8_t reply[16] = {};
    if (!klib::usb::configured()) return 0;
    // The camera reports an error by halting its endpoints: with none halted there is none
    // to ask for, and the bridge asks between every two parts of a data phase.
    if (!klib::usb::halted(klib::usb::kBulkIn) && !klib::usb::halted(klib::usb::kBulkOut) &&
        !klib::usb::halted(klib::usb::kIntIn))
        return 0;
    int n = class_request(0x67, sizeof reply, reply);
    if (n <= 4) return 0;
    // Halted endpoints: the device's status is the error. The halts stay until the host
    // says it is ready again (notification 1).
    bool out_halted = klib::usb::halted(klib::usb::kBulkOut);
    bool in_halted = klib::usb::halted(klib::usb::kBulkIn);
    if (direction != nullptr) *direction = in_halted && !out_halted ? 2 : out_halted && !in_halted ? 1 : 0;
    return uint16_t(reply[2] | reply[3] << 8);
}
