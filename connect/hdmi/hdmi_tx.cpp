#include "connect/hdmi/hdmi_tx.h"

#include <fcntl.h>

#include <cstring>

namespace Hdmi {

namespace tx_impl {

constexpr unsigned long kPower = 0xC0044803, kTmds = 0xC0044804, kReso = 0xC0044805, kXvycc = 0xC0044806,
                        kSrcdev = 0xC0044807, kAudio = 0xC0044808, kStatus = 0xC0044802, kContent = 0xC004480B,
                        k3d = 0xC004480C;

using PowerRequest = IoctlRequest<kPower, tx::power_type, true, 3>;
using TmdsRequest = IoctlRequest<kTmds, tx::tmds_type, true, 4>;
using ResoRequest = IoctlRequest<kReso, tx::reso_data_type, false, 5>;
using XvyccRequest = IoctlRequest<kXvycc, Shdmi_xvycc_data, false, 6>;
using SrcdevRequest = IoctlRequest<kSrcdev, uint8_t, true, 7>;
using AudioRequest = IoctlRequest<kAudio, Shdmi_audio_data, false, 8>;
using ContentRequest = IoctlRequest<kContent, Ehdmi_ioctl_content_param, true, 11>;
using DimensionRequest = IoctlRequest<k3d, Ehdmi_ioctl_3d_param, true, 12>;

enum : uint32_t {
    OP_OPEN = 0, OP_CLOSE, OP_CONNECT, OP_DISCONNECT, OP_STATUS, OP_POWER, OP_OUTPUT, OP_MUTE, OP_PARAMETER, OP_GMP,
    OP_GET_POWER, OP_3D,
};

Device::mutex& setting_mutex() {
    static Device::mutex m;
    return m;
}

// The setting store.
struct Store {
    Shdmi_write_data device{};
    uint8_t gmp[28] = {};
    uint32_t mode = 0;
    uint32_t mute = 0;
    uint32_t dimension = tx::k3dNone;
    int power = 0;
    int32_t settings[8] = {};  // 4 is the GMP data's number
};
Store s;

void reset_store() {
    s.mode = 0;
    s.mute = 0;
    s.dimension = tx::k3dNone;
    s.power = 0;
    std::memset(s.gmp, 0, sizeof s.gmp);
    const int32_t initial[8] = {0, 1, 0, 0, 0, 2, 0, 0};
    std::memcpy(s.settings, initial, sizeof initial);
}

bool read_status(monitor_status* out) {
    std::memset(out, 0, sizeof *out);
    uintptr_t argument = reinterpret_cast<uintptr_t>(out->bytes);
    HdmiIo& io = tx_request_io();
    int r = io.ioctl(kStatus, &argument, 2, nullptr, 0);
    if (r != 0) std::memset(out, 0, sizeof *out);
    return r == 0;
}

// Value holders: a peek class computes its value from the store and the sink.
template <typename T>
class CData {
public:
    virtual ~CData() = default;
    virtual T get() {
        Device::guard g(setting_mutex());
        return value_;
    }
    void set(const T& v) { value_ = v; }
    const T& current() const { return value_; }

protected:
    T value_{};
};

template <typename T>
class CPeek_data : public CData<T> {
public:
    T get() override {
        Device::guard g(setting_mutex());
        this->value_ = peek();
        return this->value_;
    }
    bool changed() {
        T fresh = peek();
        return std::memcmp(&fresh, &this->value_, sizeof fresh) != 0;
    }
    virtual T peek() = 0;
};

class CReso_data : public CPeek_data<tx::reso_data_type> {
public:
    tx::reso_data_type peek() override {
        tx::reso_data_type r{};
        r.output_class = s.mode >= 1 && s.mode <= 5 ? s.mode - 1 : 0;
        r.flag_a = s.settings[1] != 0 ? 1 : 0;
        r.flag_b = s.settings[2] == 1 ? 1 : 0;
        return r;
    }
};
class CAudio_data : public CPeek_data<Shdmi_audio_data> {
public:
    Shdmi_audio_data peek() override {
        monitor_status m{};
        bool ok = read_status(&m);
        Shdmi_audio_data a{};
        a.mute = s.mute == 1 ? 1 : 0;
        a.output = s.settings[6] == 1 && ok && m.audio() != 0 ? 1 : 0;
        a.flag_c = s.settings[7] == 1 ? 1 : 0;
        return a;
    }
};
class CXvycc_data : public CPeek_data<Shdmi_xvycc_data> {
public:
    Shdmi_xvycc_data peek() override {
        Shdmi_xvycc_data x{};
        if (s.settings[0] != 0 || s.mode < 3 || s.mode > 5) {
            x.skip = 1;
            return x;
        }
        monitor_status m{};
        bool ok = read_status(&m);
        std::memcpy(x.gmp, s.gmp, sizeof x.gmp);
        x.enable = s.settings[3] == 1 && ok && m.xvycc() != 0 ? 1 : 0;
        return x;
    }
};
class CSrcdev_data : public CPeek_data<uint8_t> {
public:
    uint8_t peek() override {
        monitor_status m{};
        if (read_status(&m) && m.sink_kind() != 0) {
            if (s.settings[5] == 1) return 6;
            if (s.settings[5] == 0) return 5;
        }
        return s.device.source_device;
    }
};
class CContent_data : public CPeek_data<uint32_t> {
public:
    uint32_t peek() override {
        monitor_status m{};
        if (!read_status(&m)) return 0;
        bool wanted = s.settings[5] == 1 || (s.settings[5] == 2 && s.device.source_device == 6);
        return (m.content() & 0x2) != 0 && m.sink_kind() == 0 && wanted ? 2 : 0;
    }
};
class CDimension_data : public CPeek_data<uint32_t> {
public:
    uint32_t peek() override {
        monitor_status m{};
        return read_status(&m) && m.dimension() != 0 ? s.dimension : tx::k3dNone;
    }
};

CReso_data g_reso;
CAudio_data g_audio;
CXvycc_data g_xvycc;
CSrcdev_data g_srcdev;
CContent_data g_content;
CDimension_data g_dimension;

Casync_callback g_power_slot, g_output_slot, g_mute_slot, g_3d_slot;

template <typename R, typename T>
int send(const T& value, Listener<event_data>* listener) {
    return Device::submit_async(make_request<R>(&tx_request_io(), value, listener));
}
template <typename R, typename T>
int send_sync(const T& value) {
    R request(&tx_request_io());
    request.writing().parameter = value;
    return Device::submit_sync(request);
}

Listener<event_data>* dummy() { return dummy_callback().get_container(); }

// TMDS off, then every signal setting recomputed; `with_3d` adds the 3D record.
bool send_signal(bool with_3d) {
    if (send<TmdsRequest>(uint32_t(0), dummy()) == 0) return false;
    if (send<ResoRequest>(g_reso.get(), dummy()) == 0) return false;
    if (send<AudioRequest>(g_audio.get(), dummy()) == 0) return false;
    if (send<XvyccRequest>(g_xvycc.get(), dummy()) == 0) return false;
    if (send<SrcdevRequest>(g_srcdev.get(), dummy()) == 0) return false;
    if (send<ContentRequest>(g_content.get(), dummy()) == 0) return false;
    if (with_3d && send<DimensionRequest>(g_dimension.get(), dummy()) == 0) return false;
    return true;
}

void call(uint32_t operation, const void* data, uint32_t length) { trace(TRACE_TX, TRACE_CALL, operation, 0, data, length); }
int done(uint32_t operation, int result, const void* data = nullptr, uint32_t length = 0) {
    trace(TRACE_TX, TRACE_RETURN, operation, result, data, length);
    return result;
}

}  // namespace tx_impl

namespace tx {

using namespace tx_impl;

int open(const Shdmi_write_data& status) {
    trace_open();
    call(OP_OPEN, &status, sizeof status);
    if (io_worker_start() != 0) {
        done(OP_OPEN, 0);
        trace_close();
        return 0;
    }
    {
        Device::guard g(setting_mutex());
        s.device = status;
        reset_store();
    }
    HdmiIo& io = tx_request_io();
    int ok = 0;
    if (io.open(O_RDWR)) {
        ok = io.write(&status, sizeof status) > 0 ? 1 : 0;
        if (ok == 0) io.close();
    }
    done(OP_OPEN, ok);
    if (ok == 0) {
        io_worker_stop();
        trace_close();
    }
    return ok;
}

int close() {
    call(OP_CLOSE, nullptr, 0);
    // The worker stops first: no watch of its may outlive the handle.
    const bool stopped = io_worker_stop() == 0;
    int closed = tx_request_io().close();
    int r = stopped ? closed : 0;
    g_power_slot.clear();
    g_output_slot.clear();
    g_mute_slot.clear();
    g_3d_slot.clear();
    done(OP_CLOSE, r);
    trace_close();
    return r;
}

int connect(listener_type* listener) {
    call(OP_CONNECT, listener, 12);
    return done(OP_CONNECT, Device::connect(listener));
}

int disconnect(listener_type* listener) {
    call(OP_DISCONNECT, listener, 12);
    return done(OP_DISCONNECT, Device::disconnect());
}

int get_status(monitor_status* out) {
    call(OP_STATUS, nullptr, 0);
    monitor_status m{};
    int ok = read_status(&m) ? 1 : 0;
    if (out != nullptr) *out = m;
    return done(OP_STATUS, ok, &m, sizeof m);
}

int set_power(uint32_t value, listener_type* listener) {
    call(OP_POWER, &value, sizeof value);
    Device::guard g(setting_mutex());
    if (g_power_slot.busy()) return done(OP_POWER, 0);
    g_power_slot.fill(listener, kKindPower, value);
    if (send<PowerRequest>(value, g_power_slot.get_container()) == 0) {
        g_power_slot.clear();
        return done(OP_POWER, 0);
    }
    s.power = int(value);
    return done(OP_POWER, 1);
}

int set_power(uint32_t value) {
    call(OP_POWER, &value, sizeof value);
    Device::guard g(setting_mutex());
    int ok = send_sync<PowerRequest>(value);
    if (ok != 0) s.power = int(value);
    return done(OP_POWER, ok);
}

int get_power() {
    call(OP_GET_POWER, nullptr, 0);
    Device::guard g(setting_mutex());
    return done(OP_GET_POWER, s.power);
}

int set_output(uint32_t mode, listener_type* listener) {
    call(OP_OUTPUT, &mode, sizeof mode);
    Device::guard g(setting_mutex());
    if (g_output_slot.busy()) return done(OP_OUTPUT, 0);
    g_output_slot.fill(listener, kKindOutput, mode);
    s.mode = mode;
    if ((mode != 0 && !send_signal(true)) || send<TmdsRequest>(uint32_t(mode != 0 ? 1 : 0), g_output_slot.get_container()) == 0) {
        g_output_slot.clear();
        return done(OP_OUTPUT, 0);
    }
    return done(OP_OUTPUT, 1);
}

int set_output(uint32_t mode) {
    call(OP_OUTPUT, &mode, sizeof mode);
    Device::guard g(setting_mutex());
    s.mode = mode;
    if (mode != 0 && !send_signal(true)) return done(OP_OUTPUT, 0);
    return done(OP_OUTPUT, send_sync<TmdsRequest>(uint32_t(mode != 0 ? 1 : 0)));
}

int set_audio_mute(uint32_t value, listener_type* listener) {
    call(OP_MUTE, &value, sizeof value);
    Device::guard g(setting_mutex());
    if (g_mute_slot.busy()) return done(OP_MUTE, 0);
    g_mute_slot.fill(listener, kKindAudioMute, value);
    s.mute = value;
    if (send<AudioRequest>(g_audio.get(), g_mute_slot.get_container()) == 0) {
        g_mute_slot.clear();
        return done(OP_MUTE, 0);
    }
    return done(OP_MUTE, 1);
}

int set_audio_mute(uint32_t value) {
    call(OP_MUTE, &value, sizeof value);
    Device::guard g(setting_mutex());
    s.mute = value;
    return done(OP_MUTE, send_sync<AudioRequest>(g_audio.get()));
}

int set_parameter(uint32_t number, int32_t value) {
    const int32_t data[2] = {int32_t(number), value};
    call(OP_PARAMETER, data, sizeof data);
    if (number > 7 || number == 4) return done(OP_PARAMETER, 0);
    Device::guard g(setting_mutex());
    s.settings[number] = value;
    if (s.mode == 0) return done(OP_PARAMETER, 1);
    if (g_reso.changed()) {
        bool ok = send_signal(false) && send<TmdsRequest>(uint32_t(1), dummy()) != 0;
        return done(OP_PARAMETER, ok ? 1 : 0);
    }
    bool ok = true;
    if (ok && g_audio.changed()) ok = send<AudioRequest>(g_audio.get(), dummy()) != 0;
    if (ok && g_xvycc.changed()) ok = send<XvyccRequest>(g_xvycc.get(), dummy()) != 0;
    if (ok && g_srcdev.changed()) ok = send<SrcdevRequest>(g_srcdev.get(), dummy()) != 0;
    if (ok && g_content.changed()) ok = send<ContentRequest>(g_content.get(), dummy()) != 0;
    return done(OP_PARAMETER, ok ? 1 : 0);
}

int set_gmp(uint32_t number, const uint8_t* data) {
    uint8_t log[32] = {};
    std::memcpy(log, &number, 4);
    if (data != nullptr) std::memcpy(log + 4, data, 28);
    call(OP_GMP, log, sizeof log);
    if (number != 4 || data == nullptr) return done(OP_GMP, 0);
    Device::guard g(setting_mutex());
    std::memcpy(s.gmp, data, sizeof s.gmp);
    if (!g_xvycc.changed()) return done(OP_GMP, 1);
    return done(OP_GMP, send<XvyccRequest>(g_xvycc.get(), dummy()));
}

int set_3d(uint32_t mode) {
    call(OP_3D, &mode, sizeof mode);
    Device::guard g(setting_mutex());
    s.dimension = mode;
    if (s.mode == 0 || !g_dimension.changed()) return done(OP_3D, 1);
    return done(OP_3D, send_sync<DimensionRequest>(g_dimension.get()));
}

int set_3d(uint32_t mode, listener_type* listener) {
    call(OP_3D, &mode, sizeof mode);
    Device::guard g(setting_mutex());
    if (g_3d_slot.busy()) return done(OP_3D, 0);
    s.dimension = mode;
    g_3d_slot.fill(listener, kKind3d, mode);
    if (send<DimensionRequest>(g_dimension.get(), g_3d_slot.get_container()) == 0) {
        g_3d_slot.clear();
        return done(OP_3D, 0);
    }
    return done(OP_3D, 1);
}

uint32_t output_mode() {
    Device::guard g(setting_mutex());
    return s.mode;
}
int32_t parameter(uint32_t number) {
    Device::guard g(setting_mutex());
    return number < 8 ? s.settings[number] : 0;
}

}  // namespace tx
}  // namespace Hdmi
