// The service's USB object: connection and channel callbacks become events on a private
// pipe, handled on the outside process's reactor thread; the reactor; the entry points.
#include <fcntl.h>

#include <algorithm>
#include <deque>
#include <thread>
#include <vector>

#include "libs/hostlink/hostlink_internal.h"
#include "platform/posix/posix.h"

const vsrif_impl_t* ptbl_vsrif[2] = {nullptr, &usb_vsrif_pub};

namespace {

// The event pipe. The platform gives no host pipe, so the library keeps its own node in
// the device switch: every open of it shares one queue of 4-byte events, readable while
// one is queued.
constexpr const char* kVarselEventPipe = "/dev/varsel_event";

class EventPipeDevice;

class EventPipeFile : public posix::File {
public:
    explicit EventPipeFile(EventPipeDevice& device) : device_(device) {}
    ssize_t read(void* buffer, size_t length) override;
    ssize_t write(const void* buffer, size_t length) override;
    short poll_events() override;
    int release() override;

private:
    EventPipeDevice& device_;
};

class EventPipeDevice : public posix::Device {
public:
    int open(int, std::unique_ptr<posix::File>* out) override {
        auto file = std::make_unique<EventPipeFile>(*this);
        files_mutex.lock();
        files.push_back(file.get());
        files_mutex.unlock();
        *out = std::move(file);
        return 0;
    }
    sys::Mutex files_mutex;
    sys::Mutex notify_mutex;  // a file told of a change is not released meanwhile
    std::deque<uint8_t> bytes;
    std::vector<EventPipeFile*> files;  // the open files: each reads the same bytes
};

ssize_t EventPipeFile::read(void* buffer, size_t length) {
    device_.files_mutex.lock();
    size_t n = 0;
    auto* out = static_cast<uint8_t*>(buffer);
    while (n < length && !device_.bytes.empty()) {
        out[n++] = device_.bytes.front();
        device_.bytes.pop_front();
    }
    device_.files_mutex.unlock();
    return n == 0 ? -EAGAIN : static_cast<ssize_t>(n);
}

ssize_t EventPipeFile::write(const void* buffer, size_t length) {
    const auto* in = static_cast<const uint8_t*>(buffer);
    device_.files_mutex.lock();
    device_.bytes.insert(device_.bytes.end(), in, in + length);
    device_.files_mutex.unlock();
    // Every open file is readable now, not the last one opened alone (a poll wakes for a
    // change of its own file only).
    device_.notify_mutex.lock();
    device_.files_mutex.lock();
    std::vector<EventPipeFile*> files = device_.files;
    device_.files_mutex.unlock();
    for (EventPipeFile* file : files) file->changed();
    device_.notify_mutex.unlock();
    return static_cast<ssize_t>(length);
}

int EventPipeFile::release() {
    device_.notify_mutex.lock();
    device_.files_mutex.lock();
    device_.files.erase(std::remove(device_.files.begin(), device_.files.end(), this), device_.files.end());
    device_.files_mutex.unlock();
    device_.notify_mutex.unlock();
    return 0;
}

short EventPipeFile::poll_events() {
    device_.files_mutex.lock();
    const bool readable = !device_.bytes.empty();
    device_.files_mutex.unlock();
    return static_cast<short>(POLLOUT | (readable ? POLLIN : 0));
}

EventPipeDevice& event_pipe_device() {
    static auto* device = [] {
        auto* d = new EventPipeDevice();
        posix::register_node(kVarselEventPipe, d);
        return d;
    }();
    return *device;
}

usbif_t* g_varsel_usbif = nullptr;

class Usb : public IoEventHandler {
public:
    enum state_type : int { kIdle = 0, kStarting = 1, kStarted = 2, kStopping = 3 };
    enum event_type : int32_t {
        kEventConnect = 0, kEventDisconnect = 1, kEventStarted = 2, kEventStopped = 3, kEventActive = 4, kEventInactive = 5,
    };

    static Usb& Instance() {
        static auto* usb = new Usb();
        return *usb;
    }

    void handle_input(InitiationDispatcher& dispatcher) override;
    const DeviceIo& get_device() const override { return event_reader; }

    int start_service(InitiationDispatcher& dispatcher, VarselRestartCallback restart, usb_port_selection_t selection);
    void shutdown_service(InitiationDispatcher& dispatcher);
    void restart() {
        if (port.load() != -1) push(kEventConnect);
    }

    static void connection_event_handler(int id, usbif_event_param* param, int status);
    static void no_event_handler(int, usbif_event_param*, int) {}
    static void start_callback(int status);
    static void stop_callback(int status);
    static void synch_stop_callback(int status);
    static void active_event_handler(__VSRIF_EVENT_T id, void* data, unsigned length, int status);
    static void inactive_event_handler(__VSRIF_EVENT_T id, void* data, unsigned length, int status);

    static const usbif_event_handler_t usbif_event_handlers[15];
    static const vsrif_event_handler_t vsrif_event_handlers[2];

private:
    bool open_channel();
    void close_channel();
    int initialize_usb_interface(usb_port_selection_t selection);
    void finalize_usb_interface();
    void start();
    void stop(usbif_completion_t callback);
    bool push(int32_t event);
    bool pop(int32_t* event);
    static void wait_while(state_type value) {
        while (Instance().state.load() == value) sys::sleep_ns(1000000);
    }

    DeviceIo event_writer;
    DeviceIo event_reader;
    std::atomic<int> state{kIdle};
    VarselRestartCallback restart_callback = nullptr;
    std::atomic<int> port{-1};
};

const usbif_event_handler_t Usb::usbif_event_handlers[15] = {
    Usb::connection_event_handler, Usb::no_event_handler, Usb::no_event_handler, Usb::no_event_handler,
    Usb::no_event_handler,         Usb::no_event_handler, Usb::no_event_handler, Usb::no_event_handler,
    Usb::no_event_handler,         nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
};
const vsrif_event_handler_t Usb::vsrif_event_handlers[2] = {Usb::active_event_handler, Usb::inactive_event_handler};

bool Usb::open_channel() {
    EventPipeDevice& pipe = event_pipe_device();
    pipe.files_mutex.lock();
    pipe.bytes.clear();  // nothing of an earlier service is left in it
    pipe.files_mutex.unlock();
    if (!event_reader.open(kVarselEventPipe, O_RDONLY | O_NONBLOCK) || !event_writer.open(kVarselEventPipe, O_WRONLY)) {
        const int saved = errno;
        blog(VarselLog::kErrno, saved);
        varsel_error("open_channel", "(USB) pipe open error! [errno = %d]\n", saved);
        event_reader.close();
        event_writer.close();
        return false;
    }
    return true;
}

void Usb::close_channel() {
    event_writer.close();
    event_reader.close();
}

bool Usb::push(int32_t event) { return event_writer.write(&event, sizeof event) == 4; }
bool Usb::pop(int32_t* event) { return event_reader.read(event, sizeof *event) == 4; }

int Usb::start_service(InitiationDispatcher& dispatcher, VarselRestartCallback restart, usb_port_selection_t selection) {
    if (!open_channel()) return 0;
    restart_callback = restart;
    dispatcher.register_handler(*this);
    return initialize_usb_interface(selection);
}

int Usb::initialize_usb_interface(usb_port_selection_t selection) {
    if (vsrif_init(1, &g_varsel_channel_handle, vsrif_event_handlers) != 0) {
        varsel_fail("initialize_usb_interface", "vsrif init failed!");
        return 0;
    }
    if (usbif_initialize(&g_varsel_usbif, usbif_event_handlers) != 0) {
        varsel_fail("initialize_usb_interface", "usbif init failed!");
        g_varsel_usbif = nullptr;
        vsrif_destroy(&g_varsel_channel_handle);
        return 0;
    }
    if (g_varsel_usbif->ops->open(g_varsel_usbif) != 0) {
        varsel_fail("initialize_usb_interface", "usbif open failed!");
        usbif_destroy(g_varsel_usbif);
        g_varsel_usbif = nullptr;
        vsrif_destroy(&g_varsel_channel_handle);
        return 0;
    }
    if (selection == USB_PORT_CURRENT) port = g_varsel_usbif->ops->current_port(g_varsel_usbif);
    return 1;
}

void Usb::start() {
    blog(VarselLog::kUsbStart);
    if (g_varsel_usbif->ops->select_port(g_varsel_usbif, port.load()) != 0) {
        varsel_fail("start", "USB IF SelectPort Failed");
        return;
    }
    state = kStarting;
    if (g_varsel_usbif->ops->start_function(g_varsel_usbif, kUsbifServiceClass, start_callback) != 0) {
        state = kIdle;
        varsel_fail("start", "USB IF Start Failed");
    }
}

void Usb::stop(usbif_completion_t callback) {
    state = kStopping;
    Ldisc_Change(0);
    WorkerThreadManager::instance().cancel();
    if (g_varsel_usbif->ops->stop_function(g_varsel_usbif, kUsbifServiceClass, callback) != 0) {
        varsel_fail("stop", "USB IF Stop Failed");
    }
    blog(VarselLog::kUsbStop);
}

void Usb::handle_input(InitiationDispatcher&) {
    int32_t event = -1;
    if (!pop(&event)) {
        varsel_fail("handle_input", "pipe read error");
        return;
    }
    blog(VarselLog::kPipeEvent, &event, sizeof event);  // the event's bytes, not an integer record
    switch (event) {
    case kEventConnect:
        if (state.load() == kIdle) start();
        break;
    case kEventDisconnect:
    case kEventInactive:
        if (state.load() == kStarted) {
            stop(stop_callback);
        } else if (state.load() == kStarting) {
            wait_while(kStarting);
        }
        break;
    case kEventStarted: break;
    case kEventStopped:
        WorkerThreadManager::instance().join();
        if (restart_callback != nullptr) restart_callback();
        break;
    case kEventActive:
        if (state.load() == kStarted) WorkerThreadManager::instance().run_workers();
        break;
    default: varsel_assert_failed("varsel_if", 253, "!\"Invalid USB event type!\"");
    }
}

void Usb::shutdown_service(InitiationDispatcher& dispatcher) {
    if (!event_reader.is_open()) return;
    finalize_usb_interface();
    dispatcher.remove_handler(*this);
    close_channel();
}

void Usb::finalize_usb_interface() {
    wait_while(kStarting);
    if (state.load() == kStarted) stop(synch_stop_callback);
    WorkerThreadManager::instance().join();
    wait_while(kStopping);
    if (g_varsel_usbif != nullptr) {
        g_varsel_usbif->ops->close(g_varsel_usbif);
        usbif_destroy(g_varsel_usbif);
        g_varsel_usbif = nullptr;
        if (vsrif_destroy(&g_varsel_channel_handle) != 0) varsel_fail("finalize_usb_interface", "Varsel Interface Destroy is Failed");
    }
    port = -1;
}

void Usb::connection_event_handler(int id, usbif_event_param* param, int status) {
    Usb& usb = Instance();
    if (status != 0) blog(VarselLog::kCallbackStatus, status);
    if (id != 0) {
        varsel_protocol_error("connection_event_handler", "USB Event: invalid id");
        return;
    }
    if (param == nullptr) {
        varsel_protocol_error("connection_event_handler", "USB Event: invalid param");
        return;
    }
    if (param->type == 1) {
        int expected = usb.port.load();
        if (expected == -1 || expected == param->port) {
            usb.port = param->port;
            usb.push(kEventConnect);
        }
    } else if (param->type == 0) {
        int expected = param->port;
        if (usb.port.compare_exchange_strong(expected, -1)) usb.push(kEventDisconnect);
    } else {
        varsel_protocol_error("connection_event_handler", "USB Event: invalid param");
    }
}

void Usb::start_callback(int status) {
    if (status != 0) blog(VarselLog::kCallbackStatus, status);
    Instance().state = kStarted;
    Instance().push(kEventStarted);
}

void Usb::stop_callback(int) {
    Instance().state = kIdle;
    Instance().push(kEventStopped);
}

void Usb::synch_stop_callback(int) { Instance().state = kIdle; }

void Usb::active_event_handler(__VSRIF_EVENT_T id, void* data, unsigned, int status) {
    if (status != 0) blog(VarselLog::kCallbackStatus, status);
    if (id != VSRIF_EVENT_ACTIVE) {
        varsel_protocol_error("active_event_handler", "VSRIF Event: invalid id");
        return;
    }
    g_varsel_active_channel = static_cast<const vsrif_channel_t*>(data);
    Instance().push(kEventActive);
}

void Usb::inactive_event_handler(__VSRIF_EVENT_T id, void*, unsigned, int status) {
    if (status != 0) blog(VarselLog::kCallbackStatus, status);
    if (id != VSRIF_EVENT_INACTIVE) {
        varsel_protocol_error("inactive_event_handler", "VSRIF Event: invalid id");
        return;
    }
    g_varsel_active_channel = nullptr;
    Instance().push(kEventInactive);
}

}  // namespace

// ---- the reactor ---------------------------------------------------------------------------------

void InitiationDispatcher::register_handler(IoEventHandler& handler) {
    VARSEL_ASSERT("varsel_reactor", 56, handler.get_device().is_open());
    mutex_.lock();
    handlers_[handler.get_device().descriptor()] = &handler;
    mutex_.unlock();
}

void InitiationDispatcher::remove_handler(IoEventHandler& handler) {
    VARSEL_ASSERT("varsel_reactor", 62, handler.get_device().is_open());
    mutex_.lock();
    handlers_.erase(handler.get_device().descriptor());
    mutex_.unlock();
}

bool InitiationDispatcher::handle_events_once(int timeout_ms) {
    mutex_.lock();
    fds_.clear();
    for (const auto& entry : handlers_) fds_.push_back(to_pollfd(entry));
    mutex_.unlock();
    if (fds_.empty()) {
        sys::sleep_ns(1000000);
        return false;
    }
    const int n = posix::poll(fds_.data(), fds_.size(), timeout_ms);
    if (n < 0) {
        varsel_errno("handle_events", "poll error!");
        return false;
    }
    if (n == 0) return false;
    for (const pollfd& entry : fds_) {
        if ((entry.revents & POLLIN) == 0) continue;
        mutex_.lock();
        auto it = handlers_.find(entry.fd);
        IoEventHandler* handler = it != handlers_.end() ? it->second : nullptr;
        mutex_.unlock();
        if (handler != nullptr) handler->handle_input(*this);
    }
    return true;
}

void InitiationDispatcher::handle_events() {
    // The outside process ends the loop by stopping it: the poll wakes each 100 ms to look.
    while (!stopping_.load()) handle_events_once(100);
}

// ---- service control and entry points ----------------------------------------------------------------

int VarselIfStart(InitiationDispatcher& dispatcher, VarselRestartCallback restart, usb_port_selection_t selection) {
    return Usb::Instance().start_service(dispatcher, restart, selection);
}

void VarselIfStop(InitiationDispatcher& dispatcher) { Usb::Instance().shutdown_service(dispatcher); }

void VarselIfRestart() { Usb::Instance().restart(); }

extern "C" int varsel_normal_mode_start(InitiationDispatcher& dispatcher, VarselRestartCallback restart) {
    blog(VarselLog::kEntryStart);
    return VarselIfStart(dispatcher, restart, USB_PORT_CURRENT);
}

extern "C" int varsel_usb_mode_start(InitiationDispatcher& dispatcher) {
    blog(VarselLog::kEntryStart);
    Ldisc_Change(0);
    return VarselIfStart(dispatcher, VarselIfRestart, USB_PORT_LEARNT);
}

extern "C" void varsel_stop(InitiationDispatcher& dispatcher) {
    VarselIfStop(dispatcher);
    blog(VarselLog::kEntryStop);
}
