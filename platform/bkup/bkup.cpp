#include "platform/bkup/bkup.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/sys/sys.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Items the system relies on from its first start, with their defaults.
struct Seed {
    uint32_t id;
    Bytes value;
};
const Seed kSeeds[] = {
    {0x1100000, {0x00}},          // first product system item: 0 once the store runs
    {0x10efa00, {0x01}},          // system code
    {0x115000, {0x01}},           // auto power off enabled
    {0x1137000, {0x00}},          // operating mode: normal
    {0x1108A00, {10}},            // stored base date: 2010-01-01 00:00:00
    {0x1108B00, {1}},
    {0x1108C00, {1}},
    {0x1108D00, {0}},
    {0x1108E00, {0}},
    {0x1108F00, {0}},
    {0x2130200, {0x00}},          // application debug level
    {0x1120400, {0x01}},          // key-bit layout of the body: variant 1 (the simulated companion's too)
    {0x1136400, {100}},           // host-communication keep-alive: a cycle each second of a quiet companion
    // Still play's largest picture: as wide as the widest panorama this body takes (8,192),
    // as high as its largest 3:2 picture (2,848); factory data on a real body.
    {0x110f000, {0x00, 0x20}},
    {0x110d200, {0x20, 0x0B}},
};

struct Forced {
    int32_t value;
    int32_t reads;
};

struct Store {
    std::mutex mutex;
    bool loaded = false;
    bool initialised = false;
    bool started = false;
    std::map<uint32_t, Bytes> items;
    std::map<uint32_t, Forced> forced;
    uint32_t next_request = 1;
};

Store& store() {
    static auto* s = new Store();
    return *s;
}

std::string nv_path() { return sys::host_path("/nv/bkup.txt", true); }

void load_locked(Store& s) {
    s.items.clear();
    for (const Seed& seed : kSeeds) s.items[seed.id] = seed.value;
    std::ifstream in(nv_path());
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string id_text, hex;
        if (!(fields >> id_text >> hex)) continue;
        uint32_t id = static_cast<uint32_t>(std::strtoul(id_text.c_str(), nullptr, 16));
        if (hex.size() % 2 != 0 || hex.empty()) continue;
        Bytes value;
        for (size_t i = 0; i < hex.size(); i += 2) {
            value.push_back(static_cast<uint8_t>(std::strtoul(hex.substr(i, 2).c_str(), nullptr, 16)));
        }
        s.items[id] = value;
    }
    s.loaded = true;
}

void ensure_loaded(Store& s) {
    if (!s.loaded) load_locked(s);
}

// Writes the whole image to a new file, then renames it over the old one, so a crash
// leaves either image whole.
bool save_locked(Store& s) {
    std::string path = nv_path();
    std::string tmp = path + ".new";
    FILE* f = std::fopen(tmp.c_str(), "w");
    if (f == nullptr) return false;
    for (const auto& [id, value] : s.items) {
        std::fprintf(f, "%08" PRIx32 " ", id);
        for (uint8_t b : value) std::fprintf(f, "%02x", b);
        std::fputc('\n', f);
    }
    bool ok = std::fflush(f) == 0;
    ok = (std::fclose(f) == 0) && ok;
    if (!ok) return false;
    return std::rename(tmp.c_str(), path.c_str()) == 0;
}

struct Completion {
    BkupCallback callback;
    int32_t error;
    uint32_t id;
};

void complete_on_worker(BkupCallback callback, int32_t error, uint32_t id) {
    if (callback == nullptr) return;
    auto* c = new Completion{callback, error, id};
    sys::ThreadAttr attr;
    attr.name = "bkup_worker";
    sys::ThreadHandle h;
    int rc = sys::thread_create(&h, attr, [](void* p) -> void* {
        auto* done = static_cast<Completion*>(p);
        done->callback(done->error, done->id);
        delete done;
        return nullptr;
    }, c);
    if (rc != 0) {
        c->callback(c->error, c->id);
        delete c;
    }
}

}  // namespace

int32_t Bkup_init() {
    Store& s = store();
    std::lock_guard<std::mutex> guard(s.mutex);
    ensure_loaded(s);
    s.initialised = true;
    return 0;
}

int32_t Bkup_init_async(int32_t mode, BkupCallback callback) {
    (void)mode;
    uint32_t id;
    {
        Store& s = store();
        std::lock_guard<std::mutex> guard(s.mutex);
        ensure_loaded(s);
        s.initialised = true;
        id = s.next_request++;
    }
    complete_on_worker(callback, 0, id);
    return 0;
}

int32_t Bkup_start() {
    Store& s = store();
    std::lock_guard<std::mutex> guard(s.mutex);
    if (!s.initialised) return BKUP_E_NOTREADY;
    s.started = true;
    return 0;
}

int32_t Bkup_stop() {
    Store& s = store();
    std::lock_guard<std::mutex> guard(s.mutex);
    if (!s.started) return BKUP_E_NOTREADY;
    s.started = false;
    return 0;
}

int32_t Bkup_final() {
    Store& s = store();
    std::lock_guard<std::mutex> guard(s.mutex);
    s.started = false;
    s.initialised = false;
    return 0;
}

int32_t Bkup_read(uint32_t id) {
    Store& s = store();
    std::lock_guard<std::mutex> guard(s.mutex);
    auto f = s.forced.find(id);
    if (f != s.forced.end()) {
        int32_t value = f->second.value;
        if (--f->second.reads <= 0) s.forced.erase(f);
        return value;
    }
    if (!s.started) return BKUP_E_NOTREADY;
    auto it = s.items.find(id);
    if (it == s.items.end()) return 0;  // an item never written reads as erased (0)
    uint32_t value = 0;
    for (size_t i = 0; i < it->second.size() && i < 4; ++i) value |= uint32_t(it->second[i]) << (8 * i);
    return static_cast<int32_t>(value & 0x7fffffff);
}

int32_t Bkup_default(uint32_t id) {
    for (const Seed& seed : kSeeds) {
        if (seed.id != id) continue;
        uint32_t value = 0;
        for (size_t i = 0; i < seed.value.size() && i < 4; ++i) value |= uint32_t(seed.value[i]) << (8 * i);
        return static_cast<int32_t>(value & 0x7fffffff);
    }
    return 0;
}

int32_t Bkup_write(uint32_t id, uint32_t value) {
    Store& s = store();
    std::lock_guard<std::mutex> guard(s.mutex);
    if (!s.started) return BKUP_E_NOTREADY;
    Bytes& item = s.items[id];
    size_t width = item.empty() ? 1 : item.size();
    while (width < 4 && (value >> (8 * width)) != 0) width++;
    item.assign(width, 0);
    for (size_t i = 0; i < width; ++i) item[i] = static_cast<uint8_t>(value >> (8 * i));
    return save_locked(s) ? 0 : BKUP_E_IO;
}

int32_t Bkup_pread(uint32_t id, void* buffer, uint32_t size) {
    if (buffer == nullptr) return BKUP_E_PARAM;
    Store& s = store();
    std::lock_guard<std::mutex> guard(s.mutex);
    if (!s.started) return BKUP_E_NOTREADY;
    auto it = s.items.find(id);
    if (it == s.items.end()) {
        std::memset(buffer, 0, size);
        return static_cast<int32_t>(size);
    }
    size_t n = std::min<size_t>(size, it->second.size());
    std::memcpy(buffer, it->second.data(), n);
    return static_cast<int32_t>(it->second.size());
}

int32_t Bkup_pwrite(uint32_t id, const void* buffer, uint32_t size) {
    if (buffer == nullptr || size == 0) return BKUP_E_PARAM;
    Store& s = store();
    std::lock_guard<std::mutex> guard(s.mutex);
    if (!s.started) return BKUP_E_NOTREADY;
    const auto* p = static_cast<const uint8_t*>(buffer);
    s.items[id] = Bytes(p, p + size);
    return save_locked(s) ? static_cast<int32_t>(size) : BKUP_E_IO;
}

int32_t Bkup_mread(uint32_t id, void* buffer, uint32_t size) {
    if (buffer == nullptr) return BKUP_E_PARAM;
    Store& s = store();
    std::lock_guard<std::mutex> guard(s.mutex);
    if (!s.started) return BKUP_E_NOTREADY;
    auto* out = static_cast<uint8_t*>(buffer);
    for (uint32_t i = 0; i < size; ++i) {
        auto it = s.items.find(id + i * 0x100);
        out[i] = (it == s.items.end() || it->second.empty()) ? 0 : it->second[0];
    }
    return static_cast<int32_t>(size);
}

int32_t Bkup_flush(int32_t group, BkupCallback callback) {
    (void)group;
    uint32_t id;
    int32_t error;
    {
        Store& s = store();
        std::lock_guard<std::mutex> guard(s.mutex);
        if (!s.initialised) return BKUP_E_NOTREADY;
        error = save_locked(s) ? 0 : BKUP_E_IO;
        id = s.next_request++;
    }
    complete_on_worker(callback, error, id);
    return static_cast<int32_t>(id);
}

void bkup_host_reload() {
    Store& s = store();
    std::lock_guard<std::mutex> guard(s.mutex);
    s.started = false;
    s.initialised = false;
    s.forced.clear();
    load_locked(s);
}

void bkup_host_force_read(uint32_t id, int32_t value, int32_t reads) {
    Store& s = store();
    std::lock_guard<std::mutex> guard(s.mutex);
    if (reads <= 0) {
        s.forced.erase(id);
        return;
    }
    s.forced[id] = Forced{value, reads};
}
