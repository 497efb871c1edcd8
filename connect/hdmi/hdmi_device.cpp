/*
 * Opens the two device handles, runs requests against them through the I/O worker, and routes the
 * driver's records to whoever registered. A request goes in through submit_async, submit_sync or
 * listen; the worker calls back through the step functions, which forward to the request's virtual
 * methods. Each connection is one static object holding a long-lived listen request and the
 * registered pointers, and a non-null request.listener doubles as its connected flag. Connecting
 * opens the handle, starts listening and then issues the connect ioctl; disconnecting silences the
 * request, stops listening, and closes the handle last.
 */
#include "connect/hdmi/hdmi_device.h"

#include <fcntl.h>

#include <new>

#include "platform/posix/posix.h"

namespace Hdmi {

namespace device_impl {

constexpr unsigned long kTxConnect = 0xC0044801;
constexpr unsigned long kCecConnect = 0xC0044301;
constexpr uint32_t kTxMask = 7;
constexpr uint32_t kCecMask = 0xFFC1;
constexpr uint32_t kConnectOperation = 1;

// Issues a connect ioctl (by pointer to the mask), traced: 1 when it succeeded.
int issue_connect(Io& io, unsigned long code, uint32_t mask) {
    // The driver call gets the address of this word, which in turn holds the address of the mask,
    // so there are two levels of indirection. Both live on this stack frame, which is enough
    // because the ioctl is synchronous.
    uintptr_t argument = reinterpret_cast<uintptr_t>(&mask);
    io.trace_ioctl_call(kConnectOperation, &mask, sizeof mask);
    int r = io.descriptor() < 0 ? -1 : posix::ioctl(io.descriptor(), code, &argument);
    io.trace_ioctl_return(kConnectOperation, r == 0 ? 1 : 0);
    return r == 0 ? 1 : 0;
}

// The worker's steps of a request.
int perform_step(void* context) {
    auto* r = static_cast<Request*>(context);
    return r->read_completion(r->get_device());
}
int issue_step(void* context) {
    auto* r = static_cast<Request*>(context);
    return r->issue(r->get_device());
}
void dispatch_step(void* context, int result) { static_cast<Request*>(context)->dispatch(result); }

// The transmitter's connect listener: records of the listener handle to the registered
// transmitter listener.
class tx_connect_listener : public Listener<read_data> {
public:
    ListenRequest request{&tx_listen_io()};
    tx::listener_type* registered = nullptr;

    void notify(int ok, const read_data* record) override {
        event_data event{};
        // A record with a non-zero status still fills the event, so the listener hears ok = 0
        // together with the kind and value that failed.
        if (event_substitute::convert(*record, &event) != 0) ok = 0;
        trace(TRACE_TX, TRACE_EVENT, 1, ok, &event, sizeof event);
        if (registered != nullptr) registered->notify(ok, &event);
    }
};

class cec_connect_listener : public Listener<read_data> {
public:
    ListenRequest request{&cec_listen_io()};
    cec::listener_type* registered = nullptr;
    cec::event_queue* queue = nullptr;

    void notify(int ok, const read_data* record) override {
        // Kinds 8 to 11 go to the key queue alone: without a queue they are dropped, even when a
        // listener is registered. Only the low byte of the value is passed on, so 0x0141 arrives
        // as 0x41.
        if (record->kind >= 8 && record->kind <= 11) {
            if (queue == nullptr) return;
            trace(TRACE_CEC, TRACE_EVENT, 2, ok, record, sizeof *record);
            queue->set(record->kind, uint8_t(record->value & 0xFF));
            queue->process();
            return;
        }
        if (registered == nullptr) return;
        event_data event{};
        if (event_substitute::convert(*record, &event) != 0) ok = 0;
        trace(TRACE_CEC, TRACE_EVENT, 1, ok, record, sizeof *record);
        registered->notify(ok, &event);
    }
};

tx_connect_listener& tx_connection() {
    static tx_connect_listener l;
    return l;
}
cec_connect_listener& cec_connection() {
    static cec_connect_listener l;
    return l;
}

}  // namespace device_impl
using namespace device_impl;

// ---- Io ---------------------------------------------------------------------------------------------

Io::~Io() { close(); }
HdmiIo::~HdmiIo() = default;
CecIo::~CecIo() = default;

bool Io::open(int flags) {
    if (descriptor_ >= 0) return true;
    int fd = posix::open(path_, flags);
    if (fd < 0) return false;
    descriptor_ = fd;
    // The name points into path_ rather than at a copy: "/dev/cec" gives "cec".
    name_ = std::strncmp(path_, "/dev/", 5) == 0 ? path_ + 5 : path_;
    return true;
}

int Io::close() {
    if (descriptor_ < 0) return 1;
    int fd = descriptor_;
    descriptor_ = -1;
    name_ = nullptr;
    return sthread_close_fd(fd) == 0 ? 1 : 0;
}

ssize_t Io::read(void* buffer, size_t length) {
    ssize_t n = descriptor_ < 0 ? -1 : posix::read(descriptor_, buffer, length);
    // Tracing may itself make system calls that overwrite errno, and read_type::read needs the
    // value left by the read to tell EAGAIN (no data) from a real error.
    int saved = errno;
    trace_io(channel_, TRACE_READ, 0, int32_t(n), descriptor_, buffer, n > 0 ? uint32_t(n) : 0);
    errno = saved;
    return n;
}

ssize_t Io::write(const void* buffer, size_t length) {
    trace_io(channel_, TRACE_ISSUED, 0, 0, descriptor_, buffer, uint32_t(length));
    ssize_t n = descriptor_ < 0 ? -1 : posix::write(descriptor_, buffer, length);
    trace_io(channel_, TRACE_RETURNED, 0, int32_t(n), descriptor_, nullptr, 0);
    return n;
}

int Io::ioctl(unsigned long code, void* argument, uint32_t operation, const void* data, uint32_t length) {
    trace_ioctl_call(operation, data, length);
    int r = descriptor_ < 0 ? -1 : posix::ioctl(descriptor_, code, argument);
    trace_ioctl_return(operation, r);
    return r;
}

void Io::trace_ioctl_call(uint32_t operation, const void* data, uint32_t length) {
    trace_io(channel_, TRACE_ISSUED, operation, 0, descriptor_, data, length);
}
void Io::trace_ioctl_return(uint32_t operation, int result) {
    trace_io(channel_, TRACE_RETURNED, operation, result, descriptor_, nullptr, 0);
}

// Listening and requests use separate handles, each a single static object, so closing the
// listening one leaves the request descriptor open.
HdmiIo& tx_listen_io() {
    static HdmiIo io;
    return io;
}
HdmiIo& tx_request_io() {
    static HdmiIo io;
    return io;
}
CecIo& cec_listen_io() {
    static CecIo io;
    return io;
}
CecIo& cec_request_io() {
    static CecIo io;
    return io;
}
CecIo& cec_spare_io() {
    static CecIo io;
    return io;
}

// ---- listeners --------------------------------------------------------------------------------------

void Casync_callback::notify(int ok, const event_data*) {
    if (stored_ == nullptr) return;
    tx::listener_type* listener = stored_;
    // Cleared before the call, so busy() is already false inside notify and the listener may start
    // its next operation from there. The event passed on is the stored one; the incoming event is
    // ignored.
    stored_ = nullptr;
    trace(TRACE_TX, TRACE_EVENT, 0, ok, &event_, sizeof event_);
    listener->notify(ok, &event_);
}

Cdummy_callback& dummy_callback() {
    static Cdummy_callback d;
    return d;
}

void DeleteAfterCallback::dispatch(int result) {
    inner_->dispatch(result);
    // The destructor also deletes the inner request, so neither object may be touched after this
    // returns. The same holds for submit_failed.
    delete this;
}
void DeleteAfterCallback::submit_failed() {
    inner_->submit_failed();
    delete this;
}

// ---- submission -------------------------------------------------------------------------------------

namespace Device {

// Takes ownership of the request on every path, so it must come from new and the caller must not
// use it after the call, whatever the result.
int submit_async(Request* request) {
    auto* wrapper = new (std::nothrow) DeleteAfterCallback(request);
    if (wrapper == nullptr) {
        request->submit_failed();
        // No wrapper exists to delete the request here, so it is done by hand.
        delete request;
        return 0;
    }
    Io* io = wrapper->get_device();
    if (io == nullptr || io->descriptor() < 0) {
        wrapper->submit_failed();
        return 0;
    }
    // Requests without an ioctl pass a null issue step. Once accepted, the wrapper belongs to the
    // worker until dispatch_step deletes it.
    int r = io_worker_submit(io->descriptor(), perform_step, dispatch_step, wrapper,
                             wrapper->has_issue() != 0 ? issue_step : nullptr);
    if (r != 0) {
        wrapper->submit_failed();
        return 0;
    }
    return 1;
}

// No dispatch step is passed, so the request's listener is not called from here. The caller keeps
// ownership and can read the outcome from the request's own event afterwards.
int submit_sync(Request& request) {
    Io* io = request.get_device();
    if (io == nullptr || io->descriptor() < 0) return 0;
    int r = io_worker_call(io->descriptor(), perform_step, &request, request.has_issue() != 0 ? issue_step : nullptr);
    return r == 0 ? 1 : 0;
}

// Unlike submit_async this never deletes the request, which has to outlive the watch; the
// connections pass members of static objects.
int listen(Request* request) {
    Io* io = request->get_device();
    if (io == nullptr || io->descriptor() < 0 ||
        io_worker_listen(io->descriptor(), perform_step, dispatch_step, request) != 0) {
        request->submit_failed();
        return 0;
    }
    return 1;
}

// The watch is found by descriptor, so this must run before Io::close, which resets the descriptor
// to -1 and would make this return 0 without flushing.
int unlisten(Request* request) {
    Io* io = request->get_device();
    if (io == nullptr || io->descriptor() < 0) return 0;
    if (io_worker_unlisten(io->descriptor()) != 0) return 0;
    // The handle may be closed next: the worker must have dropped its watch first.
    io_worker_flush();
    return 1;
}

int connect(tx::listener_type* listener) {
    tx_connect_listener& c = tx_connection();
    // Already connected: the call reports 1 and the listener registered earlier stays in place.
    if (c.request.listener != nullptr) return 1;
    HdmiIo& io = tx_listen_io();
    if (!io.open(O_RDWR)) return 0;
    // Set before listening starts, because deliver discards a successfully read record when it
    // finds no listener.
    c.request.listener = &c;
    listen(&c.request);
    c.registered = listener;
    if (issue_connect(io, kTxConnect, kTxMask) == 1) return 1;
    // Undoes the steps above, leaving the flag null so that a later connect starts afresh.
    c.request.listener = nullptr;
    unlisten(&c.request);
    c.registered = nullptr;
    io.close();
    return 0;
}

int disconnect() {
    tx_connect_listener& c = tx_connection();
    if (c.request.listener == nullptr) return 1;
    // With the listener null, a dispatch still pending delivers nothing; drop then empties the
    // FIFO so that old records cannot surface after a reconnect.
    c.request.listener = nullptr;
    c.request.drop();
    unlisten(&c.request);
    c.registered = nullptr;
    HdmiIo& io = tx_listen_io();
    int ok = issue_connect(io, kTxConnect, ~kTxMask);
    // The handle is closed even when the ioctl failed; 1 needs both to succeed.
    int closed = io.close();
    return ok == 1 && closed == 1 ? 1 : 0;
}

namespace {

// Shared by the CEC listener and the key queue: whichever registers first opens the handle, and
// the second finds it connected and gets 1.
int connect_cec_handle() {
    cec_connect_listener& c = cec_connection();
    if (c.request.listener != nullptr) return 1;
    CecIo& io = cec_listen_io();
    if (!io.open(O_RDWR)) return 0;
    c.request.listener = &c;
    listen(&c.request);
    if (issue_connect(io, kCecConnect, kCecMask) == 1) return 1;
    c.request.listener = nullptr;
    unlisten(&c.request);
    io.close();
    return 0;
}

int disconnect_cec_handle() {
    cec_connect_listener& c = cec_connection();
    // The handle stays open while either user remains. After both have connected, disconnect_cec
    // returns 1 with the handle still open, and disconnect_event_queue then closes it.
    if (c.registered != nullptr || c.queue != nullptr) return 1;
    if (c.request.listener == nullptr) return 1;
    c.request.listener = nullptr;
    c.request.drop();
    unlisten(&c.request);
    CecIo& io = cec_listen_io();
    int ok = issue_connect(io, kCecConnect, 0);
    int closed = io.close();
    return ok == 1 && closed == 1 ? 1 : 0;
}

}  // namespace

int connect_cec(cec::listener_type* listener) {
    cec_connect_listener& c = cec_connection();
    if (c.registered != nullptr) return 0;
    // Registered before the handle opens so that early records find their listener, and taken back
    // on failure so that the slot is free for another try.
    c.registered = listener;
    if (connect_cec_handle() == 1) return 1;
    c.registered = nullptr;
    return 0;
}

int disconnect_cec(cec::listener_type* listener) {
    cec_connect_listener& c = cec_connection();
    // Only the listener that holds the slot can release it; a different pointer gets 0 and changes
    // nothing.
    if (c.registered == nullptr || c.registered != listener) return 0;
    c.registered = nullptr;
    return disconnect_cec_handle();
}

int connect_event_queue(cec::event_queue* listener) {
    cec_connect_listener& c = cec_connection();
    if (c.queue != nullptr) return 0;
    c.queue = listener;
    if (connect_cec_handle() == 1) return 1;
    c.queue = nullptr;
    return 0;
}

int disconnect_event_queue(cec::event_queue* listener) {
    cec_connect_listener& c = cec_connection();
    if (c.queue == nullptr || c.queue != listener) return 0;
    c.queue = nullptr;
    return disconnect_cec_handle();
}

}  // namespace Device

}  // namespace Hdmi
