// The client side of the HDMI transmitter device "/dev/hdmi" and the CEC device "/dev/cec":
// device files (`Io`), every device operation as a request object carried out on the
// device I/O worker, and the listeners that the answers reach on the requesting thread
// (the driver's completion records and its unsolicited event records, 12 bytes each).
// Every file operation and ioctl is traced into the HDMI device trace.
#pragma once

#include <sys/types.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <deque>
#include <mutex>

#include "connect/hdmi/hdmi_log.h"
#include "connect/hdmi/extension/sources/self_thread.h"

namespace Hdmi {

// One record as the driver queues it: {kind, status (0 or the driver's negative error),
// value}.
struct read_data {
    uint32_t kind;
    uint32_t status;
    uint32_t value;
};
static_assert(sizeof(read_data) == 12, "read record layout");
using Shdmi_read_data = read_data;
using cec_read_data = read_data;

// An event {kind, value} as listeners hear it.
struct event_data {
    uint32_t kind;
    uint32_t value;
};
static_assert(sizeof(event_data) == 8, "event layout");

constexpr int kIoError = -5;
constexpr int kNoData = -49;
constexpr int kReadOnly = -9999;

// ---- device files ---------------------------------------------------------------------------------

class Io {
public:
    Io(const char* path, uint32_t channel) : path_(path), channel_(channel) {}
    virtual ~Io();
    Io(const Io&) = delete;
    Io& operator=(const Io&) = delete;
    // A closed Io is never reopened by a request.
    virtual int reopen() { return 0; }

    // Does nothing when open already; true when open afterwards.
    bool open(int flags);
    // 1 when the handle closed cleanly or was not open; the descriptor is forgotten either way.
    int close();
    ssize_t read(void* buffer, size_t length);
    ssize_t write(const void* buffer, size_t length);
    // An ioctl traced as issued (kind 5) and returned (kind 6) under `operation`.
    int ioctl(unsigned long code, void* argument, uint32_t operation, const void* data, uint32_t length);
    void trace_ioctl_call(uint32_t operation, const void* data, uint32_t length);
    void trace_ioctl_return(uint32_t operation, int result);

    int descriptor() const { return descriptor_; }
    const char* name() const { return name_; }
    uint32_t channel() const { return channel_; }
    const char* path() const { return path_; }

private:
    int descriptor_ = -1;
    const char* name_ = nullptr;
    const char* path_;
    uint32_t channel_;
};

class HdmiIo : public Io {
public:
    HdmiIo() : Io("/dev/hdmi", TRACE_TX) {}
    ~HdmiIo() override;
};
class CecIo : public Io {
public:
    CecIo() : Io("/dev/cec", TRACE_CEC) {}
    ~CecIo() override;
};

// ---- listeners ------------------------------------------------------------------------------------

template <typename T>
class Listener {
public:
    virtual ~Listener() = default;
    virtual void notify(int ok, const T* value) = 0;
};

// The transmitter's and the CEC module's listeners: an object that hears events of one
// trace channel hands requests its embedded container.
template <uint32_t Channel>
class basic_listener;

template <uint32_t Channel>
class basic_container : public Listener<event_data> {
public:
    explicit basic_container(basic_listener<Channel>* owner) : owner_(owner) {}
    void notify(int ok, const event_data* event) override;

private:
    basic_listener<Channel>* owner_;
};

template <uint32_t Channel>
class basic_listener {
public:
    basic_listener() : container_(this) {}
    virtual ~basic_listener() = default;
    basic_listener(const basic_listener&) = delete;
    basic_listener& operator=(const basic_listener&) = delete;
    virtual Listener<event_data>* get_container() { return &container_; }
    virtual void notify(int ok, const event_data* event) = 0;

private:
    basic_container<Channel> container_;
};

template <uint32_t Channel>
void basic_container<Channel>::notify(int ok, const event_data* event) {
    trace(Channel, TRACE_EVENT, 0, ok, event, sizeof *event);
    owner_->notify(ok, event);
}

namespace tx {
using event_data_type = event_data;
using listener_type = basic_listener<TRACE_TX>;
using container_type = basic_container<TRACE_TX>;
}  // namespace tx
namespace cec {
using event_data_type = event_data;
using listener_type = basic_listener<TRACE_CEC>;
using container_type = basic_container<TRACE_CEC>;
// The remote-key side of CEC: records of kinds 8 to 11.
class event_queue {
public:
    virtual ~event_queue() = default;
    virtual void set(uint32_t kind, uint8_t value) = 0;
    virtual void process() = 0;
};
}  // namespace cec

// One asynchronous operation at a time: the caller's listener and the event it will hear
// (the operation's kind and the requested value), whatever the driver's record said.
class Casync_callback : public tx::listener_type, public Listener<tx::event_data_type> {
public:
    Listener<event_data>* get_container() override { return this; }
    void notify(int ok, const event_data* event) override;
    bool busy() const { return stored_ != nullptr; }
    void fill(tx::listener_type* listener, uint32_t kind, uint32_t value) {
        stored_ = listener;
        event_ = {kind, value};
    }
    void clear() { stored_ = nullptr; }

private:
    tx::listener_type* stored_ = nullptr;
    event_data event_{};
};

// For requests whose outcome nobody needs.
class Cdummy_callback : public tx::listener_type, public Listener<tx::event_data_type> {
public:
    Listener<event_data>* get_container() override { return this; }
    void notify(int, const event_data*) override {}
};
Cdummy_callback& dummy_callback();

// ---- requests -------------------------------------------------------------------------------------

class Request {
public:
    virtual Io* get_device() = 0;
    virtual ~Request() = default;
    virtual int issue(Io* io) = 0;
    virtual int read_completion(Io* io) = 0;
    virtual void dispatch(int result) = 0;
    virtual void submit_failed() {}
    virtual int has_issue() = 0;
};

// Every heap request is handed to the worker inside one of these, which deletes both after
// the single dispatch or a failed hand-over.
class DeleteAfterCallback : public Request {
public:
    explicit DeleteAfterCallback(Request* inner) : inner_(inner) {}
    ~DeleteAfterCallback() override { delete inner_; }
    Io* get_device() override { return inner_->get_device(); }
    int issue(Io* io) override { return inner_->issue(io); }
    int read_completion(Io* io) override { return inner_->read_completion(io); }
    void dispatch(int result) override;
    void submit_failed() override;
    int has_issue() override { return inner_->has_issue(); }

private:
    Request* inner_;
};

// Policies of IoRequest.
struct no_guard {};
struct Listenable {};

// Read one record of exactly 12 bytes: 0; nothing queued: -49; any other count: -5.
struct read_type {
    static int read(Io* io, read_data* record) {
        ssize_t n = io->read(record, sizeof *record);
        if (n == ssize_t(sizeof *record)) return 0;
        if (n == 0 || (n < 0 && errno == EAGAIN)) return kNoData;
        return kIoError;
    }
};

// The record as it came.
struct substitute {
    static int convert(const read_data& record, read_data* out) {
        *out = record;
        return 0;
    }
};
// Into an event; -5 when the record reports a failure (the event is filled either way).
struct event_substitute {
    static int convert(const read_data& record, event_data* out) {
        *out = {record.kind, record.value};
        return record.status == 0 ? 0 : kIoError;
    }
};

// The listener hears {ok, the last event}.
template <typename Event, typename Guard = no_guard>
struct callback : Listenable {
    Listener<Event>* listener = nullptr;
    Event event{};
    uint8_t spare = 0;

    template <typename Substitute>
    int accept(const read_data& record) {
        return Substitute::convert(record, &event);
    }
    void deliver(int result) {
        if (listener != nullptr) listener->notify(result == 0 ? 1 : 0, &event);
    }
};

// Every record read joins a FIFO; each dispatch hands on the oldest and, when it was read
// well, removes it.
template <typename Record>
struct callback_queued : Listenable {
    Listener<Record>* listener = nullptr;
    std::deque<Record> fifo;
    sthread_recursive_mutex fifo_mutex;

    template <typename Substitute>
    int accept(const read_data& record) {
        Record converted{};
        int r = Substitute::convert(record, &converted);
        std::lock_guard<sthread_recursive_mutex> guard(fifo_mutex);
        fifo.push_back(converted);
        return r;
    }
    void deliver(int result) {
        Record copy{};
        {
            std::lock_guard<sthread_recursive_mutex> guard(fifo_mutex);
            if (!fifo.empty()) copy = fifo.front();
        }
        if (listener != nullptr) listener->notify(result == 0 ? 1 : 0, &copy);
        if (result == 0) {
            std::lock_guard<sthread_recursive_mutex> guard(fifo_mutex);
            if (!fifo.empty()) fifo.pop_front();
        }
    }
    void drop() {
        std::lock_guard<sthread_recursive_mutex> guard(fifo_mutex);
        fifo.clear();
    }
};

// An ioctl whose argument word is the parameter itself (by value) or its address.
template <unsigned long Code, typename T, bool ByValue, uint32_t TraceCode>
struct ioctl_type {
    static constexpr int kHasIssue = 1;
    uint8_t by_value = ByValue ? 1 : 0;
    uintptr_t argument = 0;
    T parameter{};

    int issue(Io* io) {
        uint32_t word = 0;
        const void* data = &parameter;
        uint32_t length = sizeof parameter;
        if (ByValue) {
            std::memcpy(&word, &parameter, sizeof parameter < sizeof word ? sizeof parameter : sizeof word);
            argument = word;
            data = &word;
            length = sizeof word;
        } else {
            argument = reinterpret_cast<uintptr_t>(&parameter);
        }
        int r = io->ioctl(Code, &argument, TraceCode, data, length);
        return r == -1 ? kIoError : 0;
    }
};
struct no_write {
    static constexpr int kHasIssue = 0;
    int issue(Io*) { return kReadOnly; }
};

template <typename Listening, typename Reading, typename Substitute, typename Writing>
class IoRequest : public Request, public Listening {
public:
    explicit IoRequest(Io* device) : device_(device) {}
    Io* get_device() override { return device_; }
    int issue(Io* io) override { return writing_.issue(io); }
    int read_completion(Io* io) override {
        read_data record{};
        int r = Reading::read(io, &record);
        if (r == kNoData) return 0;
        if (r != 0) return r;
        return this->template accept<Substitute>(record);
    }
    void dispatch(int result) override { this->deliver(result); }
    int has_issue() override { return Writing::kHasIssue; }
    Writing& writing() { return writing_; }

private:
    Io* device_;
    Writing writing_;
};

template <unsigned long Code, typename T, bool ByValue, uint32_t TraceCode>
using IoctlRequest = IoRequest<callback<event_data>, read_type, event_substitute, ioctl_type<Code, T, ByValue, TraceCode>>;
using ListenRequest = IoRequest<callback_queued<read_data>, read_type, substitute, no_write>;

// Makes an ioctl request on the heap: parameter, listener (may be null).
template <typename R, typename T>
R* make_request(Io* device, const T& parameter, Listener<event_data>* listener) {
    auto* r = new R(device);
    r->writing().parameter = parameter;
    r->listener = listener;
    return r;
}

// ---- submission and registration -------------------------------------------------------------------

namespace Device {

// 1 when handed to the worker; 0 otherwise (the request's submit-failed slot has run).
int submit_async(Request* request);
// 1 when the operation completed; the caller blocks.
int submit_sync(Request& request);
int listen(Request* request);
int unlisten(Request* request);

int connect(tx::listener_type* listener);
int disconnect();
int connect_cec(cec::listener_type* listener);
int disconnect_cec(cec::listener_type* listener);
int connect_event_queue(cec::event_queue* listener);
int disconnect_event_queue(cec::event_queue* listener);

// The setting mutex of the transmitter and its scoped guard.
class mutex {
public:
    void lock() { m_.lock(); }
    void unlock() { m_.unlock(); }

private:
    sthread_recursive_mutex m_;
};
class guard {
public:
    explicit guard(mutex& m) : m_(m), locked_(true) { m_.lock(); }
    ~guard() {
        if (locked_) m_.unlock();
    }
    guard(const guard&) = delete;
    guard& operator=(const guard&) = delete;

private:
    mutex& m_;
    bool locked_;
};

}  // namespace Device

// The program's handles.
HdmiIo& tx_listen_io();
HdmiIo& tx_request_io();
CecIo& cec_listen_io();
CecIo& cec_request_io();
CecIo& cec_spare_io();

}  // namespace Hdmi
