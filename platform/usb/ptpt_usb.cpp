// The PTP transport over the still-image function: the three nodes, the mapped buffer
// whose regions every transfer names, and a thread that turns the function's
// notifications into the transport's completions and notifications.
#include "platform/usb/ptpt_usb.h"

#include <fcntl.h>
#include <sys/mman.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "drivers/usbg/usbg_still_ioc.h"
#include "platform/bytes/byte_order.h"
#include "platform/klib/usb_port.h"
#include "platform/posix/posix.h"
#include "platform/sys/sys.h"

namespace {

constexpr uint32_t kOwner = 0x50545054;  // "PTPT"
constexpr uint32_t kCodeBase = 0x5000;   // notification code of type t: kCodeBase + t

struct UsbLink {
    std::atomic<bool> selected{true};
    sys::Mutex mutex;
    bool open = false;
    int core = -1;
    int data = -1;
    int event = -1;
    uint8_t* buffer = nullptr;
    PTPT_event_cb events = nullptr;
    PTPT_recv_cb recvDone = nullptr;
    PTPT_send_cb sendDone = nullptr;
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

// The function's notifications, in the camera's thread of its own.
void deliver(const klib::usb::Event& e) {
    UsbLink& l = link();
    if (e.owner != kOwner || e.code < kCodeBase) return;
    uint32_t type = e.code - kCodeBase;
    uint32_t notification = 0;
    PTPT_recv_cb recv = nullptr;
    PTPT_send_cb send = nullptr;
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
        // that took it back is told on its own.
        if (e.number == USBG_STILL_DATA_SEND) {
            send = result >= 0 ? l.sendDone : nullptr;
            l.sendDone = nullptr;
        } else {
            recv = result >= 0 ? l.recvDone : nullptr;
            l.recvDone = nullptr;
        }
        break;
    default: break;
    }
    l.mutex.unlock();
    if (recv != nullptr) recv(nullptr, uint32_t(result), e.number == USBG_STILL_DATA_RECV_AFTER_RESET ? 1 : 0);
    if (send != nullptr) send(nullptr, uint32_t(result));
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
    void* map = l.data >= 0 ? posix::mmap(nullptr, PTPT_BUFFER_SIZE, PROT_READ | PROT_WRITE, MAP_SHARED, l.data, 0)
                            : MAP_FAILED;
    usbg_probe_info probe{};
    probe.owner = kOwner;
    for (uint32_t t = 0; t < 8; ++t) {
        uint32_t code = kCodeBase + t;
        std::memcpy(&probe.words[4 * t], &code, 4);
    }
    static uint16_t ids[1] = {0x0106};  // the still-image interface class
    probe.ids = ids;
    probe.id_count = 1;
    int rc = l.core < 0 || l.event < 0 || map == MAP_FAILED ? -19
                                                              : (posix::ioctl(l.core, USBG_STILL_IOC_REGISTER, &probe) == 0
                                                                     ? 0
                                                                     : -errno);
    if (rc != 0) {
        if (map != MAP_FAILED) posix::munmap(map, PTPT_BUFFER_SIZE);
        for (int* fd : {&l.core, &l.data, &l.event}) {
            if (*fd >= 0) posix::close(*fd);
            *fd = -1;
        }
        l.mutex.unlock();
        return rc;
    }
    l.buffer = static_cast<uint8_t*>(map);
    l.events = callback;
    l.recvDone = nullptr;
    l.sendDone = nullptr;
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
    l.recvDone = completion;
    l.mutex.unlock();
    ssize_t rc = posix::read(l.data, address, size);
    if (rc < 0 && errno == EBUSY) return 0;  // the receive already posted stands for this one
    if (rc < 0) {
        l.mutex.lock();
        l.recvDone = nullptr;
        l.mutex.unlock();
        return -errno;
    }
    return 0;
}

int32_t ptpt_usb_send_data(const uint8_t* address, uint32_t length, PTPT_send_cb completion) {
    if ((address == nullptr && length > 0) || completion == nullptr) return -22;
    UsbLink& l = link();
    l.mutex.lock();
    if (!l.open) {
        l.mutex.unlock();
        return -5;
    }
    l.sendDone = completion;
    l.mutex.unlock();
    if (posix::write(l.data, address, length) < 0) {
        int e = errno;
        l.mutex.lock();
        l.sendDone = nullptr;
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
    // Direction 2: the data went to the host (halt bulk-in); 1: from it; 0: both.
    uint16_t halt = direction == 2 ? USBG_STILL_HALT_BULK_IN : direction == 1 ? USBG_STILL_HALT_BULK_OUT : 0;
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
    posix::munmap(l.buffer, PTPT_BUFFER_SIZE);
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
    return klib::usb::bulk_out(data, length, &accepted, 5000) == 0;
}

bool ptpt_usb_host_read(std::vector<uint8_t>& out, uint32_t timeout_ms) {
    out.assign(PTPT_BUFFER_SIZE / 2, 0);
    uint32_t actual = 0;
    bool got = ptpt_usb_host_read_into(out.data(), uint32_t(out.size()), &actual, timeout_ms);
    out.resize(actual);
    return got;
}

bool ptpt_usb_host_read_into(uint8_t* at, uint32_t capacity, uint32_t* length, uint32_t timeout_ms) {
    // A camera send is at most half the buffer: one read of that much takes one send (a
    // larger one would run on into the next send's full packets).
    const uint32_t half = PTPT_BUFFER_SIZE / 2;
    unsigned actual = 0;
    int rc = klib::usb::bulk_in(at, capacity < half ? capacity : half, &actual, long(timeout_ms));
    *length = actual;
    return rc == 0;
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
