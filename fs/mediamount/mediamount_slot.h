// Private to the media-mount layer: the power sequence both card slots share.
#pragma once

#include <atomic>
#include <cstdint>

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

// 0 done, -1 failed, -2 the card went away during a power wait (the slot is then off again).
int32_t MediaSlot_PowerOnOff(const MediaSlotPower& p, int32_t on, int32_t no_wait);
// Waits `wait_ms` less `passed_ms` in 50-millisecond steps; -1 as soon as the card went.
int32_t MediaSlot_PowerOnOffSleep(const MediaSlotPower& p, uint32_t wait_ms, int32_t passed_ms);

// The "mmcp" group of the "mm" command; argv[0] is the sub-command.
int32_t MediaMountMMCP_DebugGroup(int32_t argc, const char* const* argv);
