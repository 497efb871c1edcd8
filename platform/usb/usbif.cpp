/*
 * Joins the camera's USB interface to a simulated host inside one process. The camera side works
 * through the tables kUsbOps and kUsbChannel, the host side through the usb_host_ functions, and
 * both share one UsbState. Channel bytes cross in two queues, one for each direction, under one
 * mutex and one condition variable. A channel opens only after the camera has registered channel
 * handlers and started a function; stopping the function, unplugging or closing from the host ends
 * it. Handlers and completions run on the caller's thread without the mutex held, so they may call
 * back in.
 */
#include "platform/usb/usbif.h"

#include <atomic>
#include <cstring>
#include <deque>

#include "platform/sys/sys.h"
#include "platform/usb/usbgmscif.h"

namespace {

struct UsbState {
    sys::Mutex mutex;
    sys::CondVar changed;
    // Indexed by event: slot 0 hears the cable, slot kUsbifEventConfiguration the host's
    // configuration. The table is kept by pointer and must live until usbif_destroy.
    const usbif_event_handler_t* usb_handlers = nullptr;
    // Slot 0 hears a channel open, slot 1 hears it close. Also kept by pointer; null means no
    // channel can open.
    const vsrif_event_handler_t* channel_handlers = nullptr;
    bool initialised = false;
    bool opened = false;
    bool started = false;
    bool channel = false;
    int current_port = 1;
    int function = -1;
    char product[64] = {};
    int plugged_port = -1;
    uint64_t generation = 0;  // a new one at each channel open: calls of the old one end
    std::deque<uint8_t> to_camera;
    // Not cleared when a channel closes, only when the next one opens, so the host can still read
    // the camera's last bytes.
    std::deque<uint8_t> to_host;
};

UsbState& usb_state() {
    static auto* s = new UsbState();
    return *s;
}

// Blocks until at least one byte is there, then returns what is queued up to count, which may be
// less than asked; -4 when the channel it began on has gone.
int channel_receive(vsrif_handle_t*, unsigned char* buffer, unsigned count, const vsrif_channel_t*) {
    UsbState& s = usb_state();
    s.mutex.lock();
    // The channel flag alone is not enough. A call that began at generation 3 may wake only after
    // a close (4) and a new open (5): the flag is true again, but 5 is not 3, so it ends instead
    // of taking the new channel's bytes.
    const uint64_t generation = s.generation;
    while (s.channel && s.generation == generation && s.to_camera.empty()) s.changed.wait(s.mutex);
    if (!s.channel || s.generation != generation) {
        s.mutex.unlock();
        return -4;
    }
    unsigned n = 0;
    while (n < count && !s.to_camera.empty()) {
        buffer[n++] = s.to_camera.front();
        s.to_camera.pop_front();
    }
    s.mutex.unlock();
    return static_cast<int>(n);
}

int channel_send(vsrif_handle_t*, unsigned char* buffer, unsigned count, const vsrif_channel_t*) {
    UsbState& s = usb_state();
    s.mutex.lock();
    if (!s.channel) {
        s.mutex.unlock();
        return -4;
    }
    s.to_host.insert(s.to_host.end(), buffer, buffer + count);
    // Camera receivers and host readers wait on the same condition variable, so all are woken: a
    // single wake-up could go to a waiter for the other queue.
    s.changed.broadcast();
    s.mutex.unlock();
    return static_cast<int>(count);
}

const vsrif_channel_t kUsbChannel = {channel_receive, channel_send, channel_receive, channel_send};

int vsrif_usb_init(int, vsrif_handle_t*, const vsrif_event_handler_t* handlers) {
    usb_state().channel_handlers = handlers;
    return 0;
}

int vsrif_usb_destroy(vsrif_handle_t*) {
    usb_state().channel_handlers = nullptr;
    return 0;
}

int usbif_open(usbif_t*) {
    usb_state().opened = true;
    return 0;
}
int usbif_close(usbif_t*) {
    usb_state().opened = false;
    return 0;
}

// Called with the mutex held and returns with it held, but lets it go around the handler, so state
// read before the call may have changed after it. A channel already closed returns at once, so the
// handler hears one close for each open.
void close_channel_locked(UsbState& s, bool notify) {
    if (!s.channel) return;
    s.channel = false;
    ++s.generation;
    s.to_camera.clear();
    s.changed.broadcast();
    const vsrif_event_handler_t* handlers = s.channel_handlers;
    s.mutex.unlock();
    if (notify && handlers != nullptr) handlers[1](VSRIF_EVENT_INACTIVE, nullptr, 0, 0);
    s.mutex.lock();
}

// Completions come at once, on the caller's thread. The host sees the function only once the
// completion has run: a host that configured between the two would have its configuration
// reach the camera before the camera knew its start had completed.
int usbif_start(usbif_t*, int function_class, usbif_completion_t done) {
    // A refused class returns before the completion, which then never runs.
    if (function_class != kUsbifServiceClass && function_class != kUsbifMassStorageFunction &&
        function_class != kUsbifStillImageFunction)
        return -1;
    if (done != nullptr) done(0);
    UsbState& s = usb_state();
    s.mutex.lock();
    s.function = function_class;
    s.started = true;
    s.mutex.unlock();
    return 0;
}

int usbif_stop(usbif_t*, int, usbif_completion_t done) {
    UsbState& s = usb_state();
    s.mutex.lock();
    // Cleared before the channel closes: closing lets the mutex go for a moment, and
    // usb_host_open_channel must already refuse by then.
    s.started = false;
    s.function = -1;
    // Calls in progress return; the channel goes with the function.
    close_channel_locked(s, false);
    s.mutex.unlock();
    if (done != nullptr) done(0);
    return 0;
}

// Accepts a port without changing what usbif_current_port reports; usb_host_set_current_port sets
// that.
int usbif_select_port(usbif_t*, int port) { return port >= 0 ? 0 : -1; }
int usbif_current_port(usbif_t*) { return usb_state().current_port; }

// Text too long for the field is cut to leave room for the terminator and still returns 0; length
// then holds the bytes kept, not those given.
int string_set(usbif_string_t* self, const char* text, int length) {
    if (self == nullptr || text == nullptr || length < 0) return -1;
    const int n = length < int(sizeof self->text) - 1 ? length : int(sizeof self->text) - 1;
    std::memcpy(self->text, text, size_t(n));
    self->text[n] = 0;
    self->length = n;
    return 0;
}
// The caller owns the string and gives it back through usbif_release_string. Applying copies the
// text, so it may be released straight after.
usbif_string_t* usbif_create_string(usbif_t*) { return new usbif_string_t{string_set, {}, 0}; }
int usbif_release_string(usbif_t*, usbif_string_t* string) {
    delete string;
    return 0;
}
int usbif_apply_string(usbif_t*, usbif_string_t* string) {
    if (string == nullptr) return -1;
    UsbState& s = usb_state();
    s.mutex.lock();
    // Copies the whole field, terminator included, so text must be at least as large as product.
    std::memcpy(s.product, string->text, sizeof s.product);
    s.mutex.unlock();
    return 0;
}

// Filled by position: the order must follow the members of usbif_ops.
const usbif_ops kUsbOps = {usbif_open,          usbif_close,         usbif_start, usbif_stop, {},
                           usbif_select_port,   usbif_current_port,  nullptr,     usbif_create_string,
                           usbif_release_string, usbif_apply_string};
usbif_t g_usbif{&kUsbOps};

}  // namespace

const vsrif_impl_t usb_vsrif_pub = {vsrif_usb_init, vsrif_usb_destroy};

int usbif_initialize(usbif_t** out, const usbif_event_handler_t* handlers) {
    if (out == nullptr || handlers == nullptr) return -1;
    usb_state().usb_handlers = handlers;
    usb_state().initialised = true;
    *out = &g_usbif;
    return 0;
}

int usbif_destroy(usbif_t*) {
    usb_state().usb_handlers = nullptr;
    usb_state().initialised = false;
    return 0;
}

int Ldisc_Change(int) { return 0; }

void usb_host_plug(int port) {
    UsbState& s = usb_state();
    s.plugged_port = port;
    usbif_event_param param{1, port};
    if (s.usb_handlers != nullptr && s.usb_handlers[0] != nullptr) s.usb_handlers[0](0, &param, 0);
}

// The channel's handler hears the loss first, then the mass-storage callback, and the connection
// handler last.
void usb_host_unplug() {
    UsbState& s = usb_state();
    s.mutex.lock();
    close_channel_locked(s, true);
    s.mutex.unlock();
    // Takes the port before it is reset to -1, so the handler learns which one lost its cable.
    usbif_event_param param{0, s.plugged_port};
    s.plugged_port = -1;
    usbgmscif_host_ready(2);
    if (s.usb_handlers != nullptr && s.usb_handlers[0] != nullptr) s.usb_handlers[0](0, &param, 0);
}

namespace {
std::atomic<usb_jack_listener_t> g_jack_listener{nullptr};
}  // namespace

void usb_set_jack_listener(usb_jack_listener_t listener) { g_jack_listener = listener; }

void usb_host_jack(int present) {
    // Loaded once, so the pointer tested is the pointer called even if the listener is replaced in
    // between.
    if (usb_jack_listener_t listener = g_jack_listener.load(); listener != nullptr) listener(present);
}

void usb_host_connection_event(int type, int port) {
    UsbState& s = usb_state();
    usbif_event_param param{type, port};
    if (s.usb_handlers != nullptr && s.usb_handlers[0] != nullptr) s.usb_handlers[0](0, &param, 0);
}

bool usb_host_open_channel() {
    UsbState& s = usb_state();
    s.mutex.lock();
    if (!s.started || s.channel || s.channel_handlers == nullptr) {
        s.mutex.unlock();
        return false;
    }
    s.channel = true;
    ++s.generation;
    s.to_camera.clear();
    s.to_host.clear();
    const vsrif_event_handler_t* handlers = s.channel_handlers;
    s.mutex.unlock();
    // The channel is already marked open, so the handler may send or receive at once. The table is
    // constant despite the cast and must not be written.
    handlers[0](VSRIF_EVENT_ACTIVE, const_cast<vsrif_channel_t*>(&kUsbChannel), sizeof kUsbChannel, 0);
    return true;
}

void usb_host_close_channel() {
    UsbState& s = usb_state();
    s.mutex.lock();
    close_channel_locked(s, true);
    s.mutex.unlock();
}

bool usb_host_channel_open() { return usb_state().channel; }

// Bytes written before a channel opens never reach the camera, as opening clears the queue.
void usb_host_write(const void* data, size_t count) {
    UsbState& s = usb_state();
    const auto* bytes = static_cast<const uint8_t*>(data);
    s.mutex.lock();
    s.to_camera.insert(s.to_camera.end(), bytes, bytes + count);
    s.changed.broadcast();
    s.mutex.unlock();
}

// All or nothing: with 8 bytes queued at the deadline and 12 asked for, it returns false and
// leaves the 8 in place. A closed channel does not end the wait early.
bool usb_host_read(void* data, size_t count, int64_t timeout_ns) {
    UsbState& s = usb_state();
    // Fixed once, so wake-ups that bring too few bytes do not lengthen the wait.
    const int64_t deadline = sys::monotonic_ns() + timeout_ns;
    s.mutex.lock();
    while (s.to_host.size() < count) {
        if (!s.changed.wait_until_monotonic(s.mutex, deadline)) break;
    }
    const bool complete = s.to_host.size() >= count;
    if (complete) {
        auto* bytes = static_cast<uint8_t*>(data);
        for (size_t i = 0; i < count; ++i) {
            bytes[i] = s.to_host.front();
            s.to_host.pop_front();
        }
    }
    s.mutex.unlock();
    return complete;
}

// Returns as soon as there is anything to read: the byte count, 0 when time runs out on an open
// channel, or -1 when the channel is closed and its last bytes have been read.
long usb_host_read_some(void* data, size_t count, int64_t timeout_ns) {
    UsbState& s = usb_state();
    const int64_t deadline = sys::monotonic_ns() + timeout_ns;
    s.mutex.lock();
    while (s.to_host.empty() && s.channel) {
        if (!s.changed.wait_until_monotonic(s.mutex, deadline)) break;
    }
    if (s.to_host.empty()) {
        const bool open = s.channel;
        s.mutex.unlock();
        return open ? 0 : -1;
    }
    size_t n = 0;
    auto* bytes = static_cast<uint8_t*>(data);
    while (n < count && !s.to_host.empty()) {
        bytes[n++] = s.to_host.front();
        s.to_host.pop_front();
    }
    s.mutex.unlock();
    return static_cast<long>(n);
}

size_t usb_host_pending() {
    UsbState& s = usb_state();
    s.mutex.lock();
    const size_t n = s.to_host.size();
    s.mutex.unlock();
    return n;
}

void usb_host_set_current_port(int port) { usb_state().current_port = port; }

void usb_host_configure(int value) {
    UsbState& s = usb_state();
    usbif_event_param param{value, s.plugged_port};
    if (s.usb_handlers != nullptr && s.usb_handlers[kUsbifEventConfiguration] != nullptr)
        s.usb_handlers[kUsbifEventConfiguration](kUsbifEventConfiguration, &param, 0);
    // The mass-storage function is ready once the host has configured it.
    if (value == 0) usbgmscif_host_ready(1);
}

const char* usb_host_product_string() { return usb_state().product; }
int usb_host_started_function() {
    UsbState& s = usb_state();
    s.mutex.lock();
    // Gives -1 before a start and after a stop.
    const int function = s.started ? s.function : -1;
    s.mutex.unlock();
    return function;
}
