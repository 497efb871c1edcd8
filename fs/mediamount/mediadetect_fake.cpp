// Media detection's fake mode (one card kind standing in for the other), the medium flags
// that Fsys sets, and the media-mount switches of the backup store. All are atomics: the
// detection worker, the mounting thread and the console meet here.
#include <atomic>
#include <cstring>

#include "fs/mediamount/mediamount.h"

namespace {

constexpr const char* kVx = "/dev/vx";
constexpr const char* kMmca = "/dev/mmca";

std::atomic<int32_t> s_fake_mode{0};
std::atomic<int32_t> s_debug_flags{0};
// "File system mounted" flags of the two media, set by Fsys_Mount.
std::atomic<int32_t> s_pok_vx{0};
std::atomic<int32_t> s_pok_mmca{0};

std::atomic<uint32_t> s_vx_on_wait{0}, s_vx_off_wait{0}, s_mmc_on_wait{0}, s_mmc_off_wait{0};

bool swapping(int32_t mode) { return mode == 1 || mode == 2 || mode == 5; }

// Whether `path` is `prefix` alone or followed by '/'; *rest is what follows the prefix.
bool names(const char* path, const char* prefix, const char** rest) {
    size_t n = std::strlen(prefix);
    if (std::strncmp(path, prefix, n) != 0 || (path[n] != '\0' && path[n] != '/')) return false;
    *rest = path + n;
    return true;
}

void copy_text(char* out, size_t size, const char* a, const char* b) {
    if (size == 0) return;
    size_t i = 0;
    for (const char* p = a; *p && i + 1 < size; ++p) out[i++] = *p;
    for (const char* p = b; p && *p && i + 1 < size; ++p) out[i++] = *p;
    out[i] = '\0';
}

std::atomic<int32_t>* pok_of(const char* device) {
    if (device == nullptr) return nullptr;
    if (std::strcmp(device, kVx) == 0) return &s_pok_vx;
    if (std::strncmp(device, kMmca, std::strlen(kMmca)) == 0) return &s_pok_mmca;
    if (std::strncmp(device, kVx, std::strlen(kVx)) == 0) return &s_pok_vx;
    return nullptr;
}

}  // namespace

int32_t MediaDetect_GetFakePath(const char* path, char* out, size_t size) {
    if (out == nullptr || size == 0) return 0;
    if (path == nullptr) {
        out[0] = '\0';
        return 0;
    }
    const char* rest = nullptr;
    if (swapping(s_fake_mode.load())) {
        if (names(path, kVx, &rest)) {
            copy_text(out, size, kMmca, rest);
            return 0;
        }
        if (names(path, kMmca, &rest)) {
            copy_text(out, size, kVx, rest);
            return 0;
        }
    }
    copy_text(out, size, path, nullptr);
    return 0;
}

void MediaDetect_GetFakeType(uint16_t* type, uint16_t* subtype) {
    if (type == nullptr || subtype == nullptr) return;
    int32_t mode = s_fake_mode.load();
    if (mode == 1 || mode == 5) {
        if (*type == 0x8000 || *type == 0x8001) {
            *type = 0x8400;
            *subtype = 0x9000;
        } else if (*type == 0x8002 || *type == 0x8003) {
            *type = 0x8401;
            *subtype = 0x9000;
        }
    } else if (mode == 2) {
        if (*type == 0x8400) {
            *type = 0x8000;
            *subtype = 0x8000;
        } else if (*type == 0x8401) {
            *type = 0x8003;
            *subtype = 0x8004;
        } else if (*type == 0x8402) {
            *type = 0x8002;
            *subtype = 0x8004;
        }
    }
}

void MediaDetect_SetFakeMode(int32_t mode) { s_fake_mode.store(mode); }
int32_t MediaDetect_GetFakeMode() { return s_fake_mode.load(); }

int32_t MediaDetect_SetDebugFlag(int32_t flags) {
    s_debug_flags.store(flags);
    return flags;
}

int32_t MediaDetect_GetDebugFlag() { return s_debug_flags.load(); }

void MediaDetect_pok_checkfg(const char* device) {
    if (std::atomic<int32_t>* f = pok_of(device)) f->store(1);
}

int32_t MediaDetect_GetPokFlag(const char* device) {
    std::atomic<int32_t>* f = pok_of(device);
    return f ? f->load() : -1;
}

void MediaDetect_ClearPokFlag(const char* device) {
    if (std::atomic<int32_t>* f = pok_of(device)) f->store(0);
}

namespace {

void set_wait(std::atomic<uint32_t>& wait, uint32_t ms, const char* tag, bool on) {
    wait.store(ms);
    if (g_MediaMount_DebugFlag & 0x4)
        fsys_TraceTag(tag, on ? "Set PowerOn wait time = %d[msec]\n" : "Set PowerOff wait time = %d[msec]\n", int(ms));
}

}  // namespace

void MediaMountVX_SetPowerOnWait(uint32_t ms) { set_wait(s_vx_on_wait, ms, "[MediaMountVX]", true); }
void MediaMountVX_SetPowerOffWait(uint32_t ms) { set_wait(s_vx_off_wait, ms, "[MediaMountVX]", false); }
void MediaMountMMCP_SetPowerOnWait(uint32_t ms) { set_wait(s_mmc_on_wait, ms, "[MediaMountMMCP]", true); }
void MediaMountMMCP_SetPowerOffWait(uint32_t ms) { set_wait(s_mmc_off_wait, ms, "[MediaMountMMCP]", false); }
uint32_t MediaMountVX_GetPowerOnWait() { return s_vx_on_wait.load(); }
uint32_t MediaMountVX_GetPowerOffWait() { return s_vx_off_wait.load(); }
uint32_t MediaMountMMCP_GetPowerOnWait() { return s_mmc_on_wait.load(); }
uint32_t MediaMountMMCP_GetPowerOffWait() { return s_mmc_off_wait.load(); }
void MediaMount_SetUnusedWait1(uint32_t) {}
void MediaMount_SetUnusedWait2(uint32_t) {}
