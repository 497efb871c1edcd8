#include "libs/fwrenew/fwrenew.h"

#include <atomic>
#include <cstring>
#include <mutex>

namespace fwrenew {

namespace {

// The firmware this camera carries.
constexpr FirmwareInfo kCurrent{1, 1, 2, 0x00310000, 1};
constexpr uint8_t kMagic[4] = {'F', 'W', 'U', 'P'};
constexpr uint32_t kGuardMax = 16;
constexpr uint32_t kGuardPass = 1;

struct Updater {
    bool open = false;
    bool initialised = false;
    StateCallback callback = nullptr;
    void* user = nullptr;
    uint8_t command[2][kCommandBufferSize] = {};
    uint8_t answer[kAnswerSize] = {};
    int handed = -1;       // the command buffer handed out last
    bool header = false;   // the new firmware's header is known
    bool ended = false;    // the transfer has ended
    bool under_way = false;  // a guard result is expected
    bool guard_pass = false;
    bool ready = false;
    FirmwareInfo next{};
    uint32_t guard[kGuardMax] = {};
    uint32_t guard_count = 0;
    int32_t switched = -1;
};

std::mutex g_mutex;
Updater g_updater;

uint16_t get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t get32(const uint8_t* p) { return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24; }
void put16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

void notify(int32_t state) {
    StateCallback callback = g_updater.callback;
    void* user = g_updater.user;
    if (callback != nullptr) callback(state, user);
}

}  // namespace

int32_t OpenUpdater(int32_t) {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_updater.open) return kErrNotAvailable;
    g_updater = Updater{};
    g_updater.open = true;
    return kOk;
}

int32_t Initialize(StateCallback callback, void* user) {
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        if (!g_updater.open || g_updater.initialised) return kErrState;
        g_updater.initialised = true;
        g_updater.callback = callback;
        g_updater.user = user;
    }
    return kOk;
}

int32_t GetCommandBuffer(uint8_t** buffer, uint32_t* size) {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!g_updater.initialised) return kErrState;
    if (buffer == nullptr || size == nullptr) return kErrParam;
    g_updater.handed = g_updater.handed == 0 ? 1 : 0;
    *buffer = g_updater.command[g_updater.handed];
    *size = kCommandBufferSize;
    return kOk;
}

int32_t SetData(const uint8_t* packet, uint32_t length, const uint8_t** answer, uint32_t* answer_length) {
    int32_t state = 0;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        if (!g_updater.initialised) return kErrState;
        if (g_updater.handed < 0 || packet != g_updater.command[g_updater.handed]) return kErrParam;
        if (answer == nullptr || answer_length == nullptr || length < kPacketHead || length > kCommandBufferSize ||
            std::memcmp(packet, kMagic, sizeof kMagic) != 0) {
            return kErrParam;
        }
        uint16_t command = get16(packet + 6);
        uint8_t* a = g_updater.answer;
        std::memset(a, 0, kAnswerSize);
        std::memcpy(a, packet, 8);
        uint16_t status = 0;
        if (command == kCmdHeader) {
            g_updater.next = FirmwareInfo{packet[8], get32(packet + 12), get32(packet + 16), get32(packet + 20),
                                          get32(packet + 24)};
            g_updater.header = true;
            g_updater.under_way = true;
            status = 1;
            state = 1;
        } else if (command == kCmdTransferEnd && g_updater.header) {
            g_updater.ended = true;
            status = 1;
            state = 2;
        }
        put16(a + 8, status);
        *answer = a;
        *answer_length = kAnswerSize;
    }
    if (state != 0) notify(state);
    return kOk;
}

int32_t GetFirmwareInformation(FirmwareInformation* out) {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!g_updater.initialised) return kErrState;
    if (out == nullptr) return kErrParam;
    out->current = kCurrent;
    out->next = g_updater.header ? g_updater.next : FirmwareInfo{};
    return kOk;
}

int32_t SetChkGuardResult(const uint32_t* codes, uint32_t count) {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!g_updater.initialised || !g_updater.under_way) return kErrState;
    if (codes == nullptr || count == 0 || count > kGuardMax) return kErrParam;
    std::memcpy(g_updater.guard, codes, count * sizeof codes[0]);
    g_updater.guard_count = count;
    g_updater.guard_pass = count == 1 && codes[0] == kGuardPass;
    return kOk;
}

int32_t ReadyToSwitchMode() {
    int32_t rc = kErrNotReady;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        if (!g_updater.initialised) return kErrState;
        if (g_updater.ended && g_updater.guard_pass) {
            g_updater.ready = true;
            rc = kOk;
        }
    }
    if (rc == kOk) notify(3);
    return rc;
}

int32_t SwitchMode(int32_t option) {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!g_updater.ready) return kErrNotReady;
    g_updater.switched = option != 0 ? 1 : 0;
    return kOk;
}

int32_t Finalize() {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!g_updater.initialised) return kErrState;
    g_updater.initialised = false;
    g_updater.callback = nullptr;
    return kOk;
}

int32_t CloseUpdater() {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!g_updater.open) return kErrState;
    g_updater.open = false;
    return kOk;
}

uint32_t LastGuardResults(uint32_t* out, uint32_t max) {
    std::lock_guard<std::mutex> lock(g_mutex);
    uint32_t n = g_updater.guard_count < max ? g_updater.guard_count : max;
    if (out != nullptr) std::memcpy(out, g_updater.guard, n * sizeof out[0]);
    return n;
}

int32_t LastSwitchOption() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_updater.switched;
}

}  // namespace fwrenew
