// Private to the media-mount layer: the power sequence both card slots share, its traces and
// the page its register and log mappings are made of.
#pragma once

#include <atomic>
#include <cstdarg>
#include <cstdint>

// The unit of a mapping of "/dev/mem", in bytes.
constexpr uint32_t MEDIAMOUNT_PAGE = 4096;

struct MediaSlotPin {
    int32_t port;   // -1: not in use
    int32_t pin;
};
struct MediaSlotPins {
    MediaSlotPin pin[2];
};

// One slot's view for the power sequence.
struct MediaSlotPower {
    const MediaSlotPins* pins;
    std::atomic<int32_t>* media_exist;     // 0: the card went (cuts a wait short)
    std::atomic<int64_t>* power_off_ns;    // monotonic time of the last power-off, 0 never
    uint32_t on_wait_ms;                   // 0 means 500
    uint32_t off_wait_ms;
    const char* name;                      // "VX" or "MMC" in the traces
    const char* tag;
    uint32_t trace_bit;
    bool off_after_failure;                // also power off after -1 (SD/MMC)
    void (*log)(int32_t klass, int32_t line, int32_t err);
};

// The media-mount layers' traces: printed through fsys_TraceTag with `tag` when `on`.
void mediamount_TraceIf(bool on, const char* tag, const char* format, ...) __attribute__((format(printf, 3, 4)));
void mediamount_VTraceIf(bool on, const char* tag, const char* format, va_list args);

// An entry of Fsys's device error log through the entry Fsys handed down; nothing before.
void mediamount_DeviceErrorLog(const char* device, uint16_t kind, uint16_t error, uint32_t a, uint32_t b);

// 0 done, -1 failed, -2 the card went away during a power wait (the slot is then off again).
int32_t MediaSlot_PowerOnOff(const MediaSlotPower& p, int32_t on, int32_t no_wait);
// Waits `wait_ms` less `passed_ms` in 50-millisecond steps; -1 as soon as the card went.
int32_t MediaSlot_PowerOnOffSleep(const MediaSlotPower& p, uint32_t wait_ms, int32_t passed_ms);

// Hands a driver its error-log area: 1 registered, 0 the module is not loaded, -1 failed
// (printed with the request's name; `history` enters a failed request in the device error
// history).
int32_t MediaSlot_SetErrLogArea(const char* module, const char* device, unsigned long code, const char* request_name,
                                uint32_t phys, uint32_t size, bool history);

// The "mmcp" group of the "mm" command; argv[0] is the sub-command.
int32_t MediaMountMMCP_DebugGroup(int32_t argc, const char* const* argv);
