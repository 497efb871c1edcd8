#include "connect/hdmi/hdmi_cec.h"

#include <fcntl.h>

#include <cstring>

namespace Hdmi {

namespace cec_impl {

constexpr unsigned long kPower = 0xC0044302, kStatus = 0xC0044303, kRequest = 0xC0044304, kSend = 0xC0114304,
                        kRegister = 0xC0084305, kLogical = 0xC001430E;

using PowerRequest = IoctlRequest<kPower, cec::power_type, true, 2>;
using StatusRequest = IoctlRequest<kStatus, uint32_t, true, 3>;
using CmdRequest = IoctlRequest<kRequest, cec::cmd_type, true, 4>;
using SendRequest = IoctlRequest<kSend, cec_send_data, false, 5>;
using LogicalRequest = IoctlRequest<kLogical, cec::address_type, true, 7>;

enum : uint32_t {
    OP_OPEN = 0, OP_CLOSE, OP_CONNECT, OP_DISCONNECT, OP_CONNECT_QUEUE, OP_DISCONNECT_QUEUE, OP_POWER, OP_REQUEST,
    OP_STATUS, OP_GET_POWER, OP_LOGICAL,
};
constexpr uint32_t kRegisterTrace = 6;

void call(uint32_t operation, const void* data, uint32_t length) {
    trace(TRACE_CEC, TRACE_CALL, operation, 0, data, length);
}
int done(uint32_t operation, int result) {
    trace(TRACE_CEC, TRACE_RETURN, operation, result, nullptr, 0);
    return result;
}

template <typename R, typename T>
int send(const T& value, cec::listener_type* listener) {
    Listener<event_data>* l = listener != nullptr ? listener->get_container() : nullptr;
    return Device::submit_async(make_request<R>(&cec_request_io(), value, l));
}
template <typename R, typename T>
int send_sync(const T& value) {
    R request(&cec_request_io());
    request.writing().parameter = value;
    return Device::submit_sync(request);
}

// Register access is answered by the ioctl itself (the driver queues no completion for it).
int access_register(cec_register_data* record) {
    uintptr_t argument = reinterpret_cast<uintptr_t>(record);
    return cec_request_io().ioctl(kRegister, &argument, kRegisterTrace, record, sizeof *record);
}

}  // namespace cec_impl

namespace cec {

using namespace cec_impl;

uint32_t power_status = 0;

int open(const cec_device_status& status) {
    call(OP_OPEN, &status, sizeof status);
    CecIo& request = cec_request_io();
    CecIo& spare = cec_spare_io();
    if (!request.open(O_RDWR) || !spare.open(O_RDWR)) {
        request.close();
        spare.close();
        return done(OP_OPEN, 0);
    }
    ssize_t n = request.write(&status, sizeof status);
    trace(TRACE_CEC, TRACE_RETURN, OP_OPEN, int32_t(n), nullptr, 0);
    return n > 0 ? 1 : 0;
}

int close() {
    call(OP_CLOSE, nullptr, 0);
    int a = cec_request_io().close();
    int b = cec_spare_io().close();
    return done(OP_CLOSE, a == 1 && b == 1 ? 1 : 0);
}

int connect_cec(listener_type* listener) {
    call(OP_CONNECT, listener, 12);
    return done(OP_CONNECT, Device::connect_cec(listener));
}
int disconnect_cec(listener_type* listener) {
    call(OP_DISCONNECT, listener, 12);
    return done(OP_DISCONNECT, Device::disconnect_cec(listener));
}
int connect_event_queue(event_queue* listener) {
    call(OP_CONNECT_QUEUE, &listener, 4);
    return done(OP_CONNECT_QUEUE, Device::connect_event_queue(listener));
}
int disconnect_event_queue(event_queue* listener) {
    call(OP_DISCONNECT_QUEUE, &listener, 4);
    return done(OP_DISCONNECT_QUEUE, Device::disconnect_event_queue(listener));
}

int set_power(uint32_t value, listener_type* listener) {
    call(OP_POWER, &value, sizeof value);
    int ok = send<PowerRequest>(value, listener);
    if (ok != 0) power_status = value;
    return done(OP_POWER, ok);
}
int set_power(uint32_t value) {
    call(OP_POWER, &value, sizeof value);
    power_status = value;
    return done(OP_POWER, send_sync<PowerRequest>(value));
}
uint32_t get_power_status() {
    call(OP_GET_POWER, nullptr, 0);
    return uint32_t(done(OP_GET_POWER, int(power_status)));
}

int set_request(uint32_t value, listener_type* listener) {
    call(OP_REQUEST, &value, sizeof value);
    return done(OP_REQUEST, send<CmdRequest>(value, listener));
}
int set_request_sync(uint32_t value) {
    call(OP_REQUEST, &value, sizeof value);
    return done(OP_REQUEST, send_sync<CmdRequest>(value));
}

int set_status(const uint32_t* word, listener_type* listener) {
    uint32_t w = word != nullptr ? *word : 0;
    call(OP_STATUS, &w, sizeof w);
    if (word == nullptr) return done(OP_STATUS, 0);
    return done(OP_STATUS, send<StatusRequest>(w, listener));
}
int set_status(const uint32_t* word) {
    uint32_t w = word != nullptr ? *word : 0;
    call(OP_STATUS, &w, sizeof w);
    if (word == nullptr) return done(OP_STATUS, 0);
    return done(OP_STATUS, send_sync<StatusRequest>(w));
}

int set_logical_address(uint8_t value, listener_type* listener) {
    uint32_t v = value;
    call(OP_LOGICAL, &v, sizeof v);
    return done(OP_LOGICAL, send<LogicalRequest>(value, listener));
}
int set_logical_address(uint8_t value) {
    uint32_t v = value;
    call(OP_LOGICAL, &v, sizeof v);
    return done(OP_LOGICAL, send_sync<LogicalRequest>(value));
}

int send_message(const uint8_t* bytes, uint32_t length) {
    if (bytes == nullptr || length > 16) return 0;
    cec_send_data d{};
    d.length = uint8_t(length);
    std::memcpy(d.bytes, bytes, length);
    return send_sync<SendRequest>(d);
}

int write_register(uint16_t address, uint8_t value) {
    cec_register_data r{0, address, value, 0};
    return access_register(&r) == 0 ? 1 : 0;
}
uint8_t read_register(uint16_t address) {
    cec_register_data r{1, address, 0, 0};
    return access_register(&r) == 0 ? r.value : 0;
}

}  // namespace cec
}  // namespace Hdmi
