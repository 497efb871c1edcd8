#include <fcntl.h>
#include <sys/mman.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "fs/mediamount/mediamount.h"
#include "fs/mediamount/mediamount_slot.h"
#include "platform/bytes/byte_order.h"
#include "platform/posix/posix.h"
#include "platform/sys/sys.h"

uint32_t g_MediaMount_DebugFlag = 0;
uint8_t g_MediaMount_StartTestFlag = 0;

namespace {

constexpr int32_t kSlotCount = 30;
constexpr uint8_t kFlagMirror = 1;
constexpr uint8_t kFlagRing = 2;
constexpr uint8_t kFlagFixed = 4;
constexpr uint32_t kMirrorSize = 24;
constexpr uint32_t kMirrorData = 19;
constexpr uint32_t kVersionEntries = 5;
constexpr uint32_t kVersionEntry = 16;
constexpr uint32_t kHeader = 16;

using NotifyFn = int32_t (*)(uint32_t phys, uint32_t size, const char* arg);

struct AreaRow {
    int32_t id;
    uint32_t size;
    uint32_t record_size;
    uint8_t flags;
    NotifyFn notify;
    const char* notify_arg;
};

int32_t notify_vx_driver(uint32_t phys, uint32_t size, const char*) { return MediaMountVX_SetErrLogArea(phys, size); }
int32_t notify_mmc_driver(uint32_t phys, uint32_t size, const char* device) {
    return MediaMountMMCP_SetErrLogArea(phys, size, device);
}

// The log areas in layout order. The two driver areas are handed to the drivers by the
// slot mount layers; area 19 is raw memory the device layer keeps its persistent error log
// in.
const AreaRow kAreas[] = {
    {MML_AREA_VERSION, 80, 0, 0, nullptr, nullptr},
    {MML_AREA_FSYSLOG, 1024, 0, kFlagMirror | kFlagRing, nullptr, nullptr},
    {MML_AREA_FSYSCALLLOG, 1536, 2, kFlagFixed, nullptr, nullptr},
    {MML_AREA_FMGR, 2048, 0, kFlagRing, nullptr, nullptr},
    {MML_AREA_FMGRERR, 824, 0, kFlagRing, nullptr, nullptr},
    {MML_AREA_VXMOUNT, 256, 6, kFlagFixed | kFlagMirror, nullptr, nullptr},
    {MML_AREA_MMCMOUNT, 256, 6, kFlagFixed, nullptr, nullptr},
    {MML_AREA_DETECT, 896, 5, kFlagFixed | kFlagMirror, nullptr, nullptr},
    {MML_AREA_VXDRVLOG, 2048, 0, 0, notify_vx_driver, nullptr},
    {MML_AREA_MMCDRVLOG, 1024, 0, 0, notify_mmc_driver, "/dev/mmca-char"},
    {MML_AREA_DEVERRLOG, 256, 0, 0, nullptr, nullptr},
};
constexpr size_t kAreaCount = sizeof kAreas / sizeof kAreas[0];

struct Area {
    const AreaRow* row;
    uint8_t* header;
    uint8_t* data;
    uint32_t phys;
    uint32_t size;
    uint32_t head;
    uint32_t tail;
    uint32_t free;
    uint16_t counter;
};

struct LogState {
    bool mapped = false;
    bool laid_out = false;
    uint8_t* base = nullptr;       // usable part of the block
    void* heap = nullptr;          // the block's memory when it is not mapped
    uint32_t base_phys = 0;
    uint32_t usable = 0;
    Area areas[kAreaCount] = {};
    Area* slots[kSlotCount] = {};
    uint16_t sequence = 0;
    bool version_written[kVersionEntries] = {};
    int blog_fd = -1;
    bool blog_tried = false;
    uint8_t fsys_count = 0;
};

LogState s_log;
sys::Mutex g_fsys_log_mutex;

uint32_t round4(uint32_t v) { return (v + 3) & ~3u; }

void write_header_state(Area& a) {
    ByteOrder_WriteBE16(a.header + 10, a.head);
    ByteOrder_WriteBE16(a.header + 12, a.tail);
    ByteOrder_WriteBE16(a.header + 14, a.counter);
}

Area* find_area(int32_t id) {
    if (id >= 0 && id < kSlotCount) return s_log.slots[id];
    for (Area& a : s_log.areas)
        if (a.row != nullptr && a.row->id == id) return &a;
    return nullptr;
}

void mirror(const Area& a, uint16_t seq, const uint8_t* data, uint32_t length) {
    if (!s_log.blog_tried) {
        s_log.blog_tried = true;
        s_log.blog_fd = posix::open("/dev/blog_fs", O_WRONLY);
    }
    if (s_log.blog_fd < 0) return;
    uint8_t rec[kMirrorSize] = {};
    ByteOrder_WriteBE16(rec, static_cast<uint32_t>(a.row->id));
    rec[2] = static_cast<uint8_t>(length + 2);
    ByteOrder_WriteBE16(rec + 3, seq);
    std::memcpy(rec + 5, data, length < kMirrorData ? length : kMirrorData);
    posix::write(s_log.blog_fd, rec, sizeof rec);
}

// One record into an area (mutex held).
void append(Area& a, uint16_t seq, const uint8_t* data, uint32_t length) {
    if (a.row->flags & kFlagFixed) {
        uint32_t slot = a.row->record_size + 2;
        if (slot > a.size) return;
        if (a.tail + slot > a.size) {
            a.tail = 0;
            ++a.counter;
        }
        if (a.free < slot) {
            std::memset(a.data + a.head, 0, slot);
            a.head += slot;
            if (a.head + slot > a.size) a.head = 0;
            a.free += slot;
        }
        ByteOrder_WriteBE16(a.data + a.tail, seq);
        std::memcpy(a.data + a.tail + 2, data, length < a.row->record_size ? length : a.row->record_size);
        a.free -= slot;
        a.tail += slot;
    } else if (a.row->flags & kFlagRing) {
        uint32_t need = length + 3;
        if (need > a.size || length > 253) return;
        while (a.free < need) {
            uint32_t drop = uint32_t(a.data[a.head % a.size]) + 1;
            a.head = (a.head + drop) % a.size;
            a.free += drop;
        }
        if (a.tail == a.size) a.tail = 0;
        uint8_t head3[3] = {static_cast<uint8_t>(length + 2), static_cast<uint8_t>(seq >> 8), static_cast<uint8_t>(seq)};
        for (uint32_t i = 0; i < need; ++i) {
            a.data[a.tail] = i < 3 ? head3[i] : data[i - 3];
            a.tail = (a.tail + 1) % a.size;
        }
        if (a.tail == 0) a.tail = a.size;
        a.free -= need;
        ++a.counter;
    } else {
        return;
    }
    write_header_state(a);
    if (a.row->flags & kFlagMirror) mirror(a, seq, data, length);
}

uint16_t next_sequence() {
    uint16_t seq = s_log.sequence++;
    if (seq != 0) return seq;
    static const uint8_t marker = 0x80;
    for (Area& a : s_log.areas)
        if (a.row != nullptr && (a.row->flags & (kFlagFixed | kFlagRing))) append(a, 0, &marker, 1);
    return s_log.sequence++;
}

int32_t layout_areas() {
    if (s_log.laid_out) return -1;
    if (s_log.usable < 2 * MML_REGION_SIZE) return -1;
    uint8_t* current = s_log.base;
    std::memcpy(current + MML_REGION_SIZE, current, MML_REGION_SIZE);
    std::memset(current, 0, MML_REGION_SIZE);
    uint32_t offset = 0;
    for (size_t i = 0; i < kAreaCount; ++i) {
        const AreaRow& row = kAreas[i];
        uint32_t size = round4(row.size);
        if (offset + kHeader + size > MML_REGION_SIZE) {
            std::printf("FsysLog:Log area size over(id = %d, request = %d)\n", static_cast<int>(row.id), static_cast<int>(size));
            return -1;
        }
        Area& a = s_log.areas[i];
        a = Area{};
        a.row = &row;
        a.header = current + offset;
        a.data = a.header + kHeader;
        a.phys = s_log.base_phys + offset + kHeader;
        a.size = size;
        std::memcpy(a.header, "FLOG", 4);
        ByteOrder_WriteBE16(a.header + 4, static_cast<uint32_t>(row.id));
        ByteOrder_WriteBE16(a.header + 6, size);
        uint32_t rs = row.record_size;
        if (row.flags & kFlagFixed) rs |= 0x8000;
        if (row.flags & kFlagRing) rs |= 0x4000;
        ByteOrder_WriteBE16(a.header + 8, rs);
        a.free = (row.flags & kFlagFixed) ? size / (row.record_size + 2) * (row.record_size + 2) : size;
        if (row.notify != nullptr) {
            int32_t r = row.notify(a.phys, size, row.notify_arg);
            a.counter = r == 1 ? 1 : r < 0 ? 0xFFFF : 0x00FF;
            if (r < 0)
                std::printf("FsysLog:Notification LogArea Event 0(id = %d, addr %lu, size %u)\n", static_cast<int>(row.id),
                            static_cast<unsigned long>(a.phys), size);
        }
        write_header_state(a);
        if (row.id >= 0 && row.id < kSlotCount) s_log.slots[row.id] = &a;
        offset += kHeader + size;
    }
    s_log.laid_out = true;
    return 0;
}

}  // namespace

int32_t MediaMountLog_Init() {
    if (s_log.laid_out) return 0;
    int32_t use_mapping = 0;
    uint32_t phys = 0, size = 0;
    MediaMountLog_GetMemoryConfig(&use_mapping, &phys, &size);
    uint32_t start = (phys + MEDIAMOUNT_PAGE - 1) & ~(MEDIAMOUNT_PAGE - 1);
    uint32_t end = (phys + size) & ~(MEDIAMOUNT_PAGE - 1);
    if (end <= start) return static_cast<int32_t>(0x80000088u);
    uint32_t usable = end - start;
    if (use_mapping) {
        int fd = posix::open("/dev/mmap", O_RDWR | O_SYNC);
        if (fd < 0) {
            std::printf("fsys error - %s(%d): open(%s)\n", "mediamount_log", __LINE__, "/dev/mmap");
            return static_cast<int32_t>(0x80000088u);
        }
        void* map = posix::mmap(nullptr, usable, PROT_READ | PROT_WRITE, MAP_SHARED, fd, static_cast<off_t>(start));
        posix::close(fd);
        if (map == MAP_FAILED || map == nullptr) {
            std::printf("fsys error - %s(%d): mmap\n", "mediamount_log", __LINE__);
            return static_cast<int32_t>(0x80000088u);
        }
        s_log.base = static_cast<uint8_t*>(map);
        s_log.mapped = true;
    } else {
        void* heap = std::malloc(usable + MEDIAMOUNT_PAGE - 1);
        if (heap == nullptr) {
            std::printf("fsys error - %s(%d): malloc\n", "mediamount_log", __LINE__);
            return static_cast<int32_t>(0x80000088u);
        }
        s_log.heap = heap;
        uintptr_t aligned = (reinterpret_cast<uintptr_t>(heap) + MEDIAMOUNT_PAGE - 1) & ~uintptr_t(MEDIAMOUNT_PAGE - 1);
        s_log.base = reinterpret_cast<uint8_t*>(aligned);
    }
    s_log.base_phys = start;
    s_log.usable = usable;
    g_fsys_log_mutex.lock();
    int32_t r = layout_areas();
    g_fsys_log_mutex.unlock();
    if (r != 0) return static_cast<int32_t>(0x80000088u);
    MediaMountLog_SetVersion(255, ": 0100 ?s $");
    return 0;
}

void MediaMountLog_Term() {
    g_fsys_log_mutex.lock();
    if (s_log.mapped && s_log.base != nullptr) posix::munmap(s_log.base, s_log.usable);
    std::free(s_log.heap);
    if (s_log.blog_fd >= 0) posix::close(s_log.blog_fd);
    s_log = LogState{};
    g_fsys_log_mutex.unlock();
}

int32_t MediaMountLog_Put(int32_t area_id, const void* data, int32_t length) {
    if (area_id < 0 || area_id >= kSlotCount || data == nullptr || length <= 0) return -1;
    g_fsys_log_mutex.lock();
    Area* a = s_log.slots[area_id];
    if (a == nullptr || !(a->row->flags & (kFlagFixed | kFlagRing))) {
        g_fsys_log_mutex.unlock();
        return -1;
    }
    uint16_t seq = next_sequence();
    append(*a, seq, static_cast<const uint8_t*>(data), static_cast<uint32_t>(length));
    g_fsys_log_mutex.unlock();
    return 0;
}

int32_t MediaMountLog_SetVersion(uint8_t module_id, const char* text) {
    static const uint8_t kModules[kVersionEntries] = {1, 2, 3, 4, 255};
    if (text == nullptr) return -1;
    uint32_t n = 0;
    while (n < kVersionEntries && kModules[n] != module_id) ++n;
    if (n == kVersionEntries) return -1;
    if (s_log.version_written[n]) return 0;
    Area* a = find_area(MML_AREA_VERSION);
    if (a == nullptr || a->size < (n + 1) * kVersionEntry) return -1;
    g_fsys_log_mutex.lock();
    uint8_t* e = a->data + n * kVersionEntry;
    std::memset(e, 0, kVersionEntry);
    e[0] = module_id;
    std::strncpy(reinterpret_cast<char*>(e + 1), text, kVersionEntry - 1);
    s_log.version_written[n] = true;
    g_fsys_log_mutex.unlock();
    return 0;
}

int32_t MediaMountLog_GetAreaInfo(int32_t area_id, uint32_t* phys, uint8_t** data, uint32_t* size) {
    Area* a = find_area(area_id);
    if (a == nullptr) return -1;
    if (phys) *phys = a->phys;
    if (data) *data = a->data;
    if (size) *size = a->size;
    return 0;
}

void MediaMountLog_GetFreeRegion(int32_t* mapped, uint8_t** address, uint32_t* size) {
    uint32_t used = (2 * MML_REGION_SIZE + MEDIAMOUNT_PAGE - 1) & ~(MEDIAMOUNT_PAGE - 1);
    bool ready = s_log.base != nullptr && s_log.usable > used;
    if (mapped) *mapped = ready && s_log.mapped ? 1 : 0;
    if (address) *address = ready ? s_log.base + used : nullptr;
    if (size) *size = ready ? s_log.usable - used : 0;
}

void MediaMountLog_GetMemoryConfig(int32_t* use_mapping, uint32_t* phys, uint32_t* size) {
    if (use_mapping) *use_mapping = 1;
    if (phys) *phys = MML_BLOCK_PHYS;
    if (size) *size = MML_BLOCK_SIZE;
}

int32_t MediaMountLog_Dump(int32_t area_id) {
    if (area_id < 0 || area_id >= kSlotCount) return -1;
    const uint8_t* p = nullptr;
    uint32_t n = 0;
    if (area_id == 0) {
        if (s_log.base == nullptr) return -1;
        p = s_log.base;
        n = MML_REGION_SIZE;
    } else {
        Area* a = s_log.slots[area_id];
        if (a == nullptr) return -1;
        p = a->header;
        n = a->size + kHeader;
    }
    for (uint32_t off = 0; off < n; off += 16) {
        char line[128];
        int len = std::snprintf(line, sizeof line, "%04x ", off);
        for (uint32_t i = 0; i < 16; ++i) {
            if (off + i < n) len += std::snprintf(line + len, sizeof line - len, "%02x%s", p[off + i], i == 7 ? "  " : " ");
            else len += std::snprintf(line + len, sizeof line - len, "  %s", i == 7 ? "  " : " ");
        }
        for (uint32_t i = 0; i < 16 && off + i < n; ++i) {
            uint8_t c = p[off + i];
            len += std::snprintf(line + len, sizeof line - len, "%c%s", c >= 0x20 && c < 0x7F ? c : '.', i == 7 ? " " : "");
        }
        std::printf("%s\n", line);
    }
    return 0;
}

int32_t MediaMountLog_IsModuleLoaded(const char* name) {
    int fd = posix::open("/proc/modules", O_RDONLY);
    if (fd < 0) return -1;
    size_t name_len = std::strlen(name);
    char piece[1025];
    std::string carry;
    int32_t found = 0;
    ssize_t got;
    while (found == 0 && (got = posix::read(fd, piece, 1024)) > 0) {
        carry.append(piece, size_t(got));
        size_t pos = 0, nl;
        while ((nl = carry.find('\n', pos)) != std::string::npos) {
            if (carry.compare(pos, name_len, name) == 0 && nl > pos + name_len && carry[pos + name_len] == ' ')
                found = 1;
            pos = nl + 1;
        }
        carry.erase(0, pos);
    }
    if (found == 0 && carry.size() > name_len && carry.compare(0, name_len, name) == 0 && carry[name_len] == ' ') found = 1;
    posix::close(fd);
    return found;
}

uint8_t MediaMountLog_NextCount() {
    g_fsys_log_mutex.lock();
    uint8_t v = ++s_log.fsys_count;
    g_fsys_log_mutex.unlock();
    return v;
}

uint8_t MediaMountLog_GetCount() { return s_log.fsys_count; }

void fsys_TraceTag(const char* tag, const char* format, ...) {
    int64_t ns = sys::realtime_ns();
    long seconds = static_cast<long>((ns / sys::kNsPerSec) % 86400);
    long micros = static_cast<long>((ns % sys::kNsPerSec) / 1000);
    std::printf("[%5ld.%06ld] %s", seconds, micros, tag);
    va_list args;
    va_start(args, format);
    std::vprintf(format, args);
    va_end(args);
}
