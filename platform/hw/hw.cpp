#include "platform/hw/hw.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "platform/sys/sys.h"

namespace hw {

namespace {

struct Space {
    sys::Mutex mutex;
    uint8_t* ram = nullptr;
    bool privateRam = false;  // ram_init_in_memory's: the process's own pages
    int ramFd = -1;  // the shared RAM's file, kept to map its pages at a second address
    uint8_t* reserve = nullptr;  // inaccessible address space below 4 GiB for user mappings
    size_t reserveSize = 0;
    size_t reserveUsed = 0;      // handed out from its start; a range given back is not reused
    // Register windows: inaccessible address space, one run of it per register range (a
    // 32-bit process has no room for a window over the whole physical space), kept for the
    // range's start once given, so a window a driver kept still names the same registers.
    uint8_t* windows = nullptr;
    size_t windowsUsed = 0;
    struct Window {
        uint32_t phys;
        uint32_t size;
    };
    std::map<uint32_t, size_t> windowByPhys;  // range start -> offset in windows
    std::map<size_t, Window> windowByOffset;  // offset in windows -> range
    struct Range {
        uint32_t size;
        RegisterModel* model;
    };
    std::map<uint32_t, Range> registers;  // by physical start
    // Counts the changes of the register ranges and of their windows, each made under the
    // mutex: what a thread found at one count holds until the next.
    std::atomic<uint64_t> generation{1};
};

// The register ranges the calling thread reached last, and their windows once asked for. A
// driver's accesses come in runs on a few devices (a simulated interrupt's handling is
// hundreds of them, on the device and the interrupt controllers, and a driver names each
// register by its physical address, so every access asks for the window again): a run finds
// its range here without the mutex or a map's walk, which were a tenth of a boot's processor
// time. Each thread its own: the tasks' threads take turns on different devices.
struct FoundRange {
    uint64_t generation = 0;  // the space's count it was found at; 0: nothing found
    uint32_t start = 0;
    uint32_t size = 0;
    RegisterModel* model = nullptr;
    uint8_t* window = nullptr;  // the range's window at its start; null until asked for
};
constexpr unsigned kFoundKept = 4;
struct FoundRanges {
    FoundRange slot[kFoundKept];
    unsigned next = 0;  // the slot the next range found takes
};
thread_local FoundRanges t_ranges;

// The windows the calling thread's last accesses went through. A window, once given, names
// the same registers for good, so what was found stays true.
struct FoundWindow {
    size_t offset = 0;  // in the windows' reservation
    size_t size = 0;    // 0: none found
    uint32_t phys = 0;
};
struct FoundWindows {
    FoundWindow slot[kFoundKept];
    unsigned next = 0;
};
thread_local FoundWindows t_windows;

Space& space() {
    static auto* s = new Space();
    return *s;
}

// Room for every register range the machine maps (they come to well under a MiB).
constexpr size_t kWindowSpan = size_t{64} << 20;

// The reservation, made at the first use; the caller holds the mutex.
uint8_t* windows_base_locked(Space& s) {
    if (s.windows == nullptr) {
        void* p = ::mmap(nullptr, kWindowSpan, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (p != MAP_FAILED) s.windows = static_cast<uint8_t*>(p);
    }
    return s.windows;
}

// The calling thread's range that covers phys when nothing changed since it was found; else
// null.
FoundRange* found_range(Space& s, uint32_t phys) {
    const uint64_t now = s.generation.load(std::memory_order_acquire);
    for (FoundRange& f : t_ranges.slot)
        if (f.model != nullptr && phys - f.start < f.size && f.generation == now) return &f;
    return nullptr;
}

// Finds the range covering phys under the mutex, and keeps it among the thread's ranges;
// null when no device is mapped there.
FoundRange* find_range_locked(Space& s, uint32_t phys) {
    auto it = s.registers.upper_bound(phys);
    if (it == s.registers.begin()) return nullptr;
    --it;
    if (phys - it->first >= it->second.size) return nullptr;
    const uint64_t now = s.generation.load(std::memory_order_relaxed);
    for (FoundRange& f : t_ranges.slot)
        if (f.generation == now && f.start == it->first && f.model == it->second.model) return &f;
    FoundRange& f = t_ranges.slot[t_ranges.next++ % kFoundKept];
    f = FoundRange{now, it->first, it->second.size, it->second.model, nullptr};
    return &f;
}

// Finds the model covering phys; fills its offset.
RegisterModel* find_model(uint32_t phys, uint32_t* offset) {
    Space& s = space();
    FoundRange* f = found_range(s, phys);
    if (f == nullptr) {
        std::lock_guard<sys::Mutex> guard(s.mutex);
        f = find_range_locked(s, phys);
        if (f == nullptr) return nullptr;
    }
    *offset = phys - f->start;
    return f->model;
}

bool in_ram(const volatile void* address) {
    auto* p = reinterpret_cast<const volatile uint8_t*>(address);
    uint8_t* ram = space().ram;
    return ram != nullptr && p >= ram && p < ram + kRamSize;
}

bool window_phys(const volatile void* address, uint32_t* phys) {
    auto* p = reinterpret_cast<const volatile uint8_t*>(address);
    Space& s = space();
    uint8_t* w = s.windows;
    if (w == nullptr || p < w || p >= w + kWindowSpan) return false;
    const auto offset = static_cast<size_t>(p - w);
    for (const FoundWindow& f : t_windows.slot) {
        if (offset - f.offset < f.size) {
            *phys = f.phys + static_cast<uint32_t>(offset - f.offset);
            return true;
        }
    }
    std::lock_guard<sys::Mutex> guard(s.mutex);
    auto it = s.windowByOffset.upper_bound(offset);
    if (it == s.windowByOffset.begin()) return false;
    --it;
    // Past its range's end a window reads as an unmapped register's would.
    *phys = it->second.phys + static_cast<uint32_t>(offset - it->first);
    if (offset - it->first < it->second.size)
        t_windows.slot[t_windows.next++ % kFoundKept] = FoundWindow{it->first, it->second.size, it->second.phys};
    return true;
}

}  // namespace

RegisterModel::~RegisterModel() = default;

uint16_t RegisterModel::read16(uint32_t offset) {
    return static_cast<uint16_t>(read32(offset & ~3u) >> ((offset & 2u) * 8));
}

void RegisterModel::write16(uint32_t offset, uint16_t value) {
    unsigned shift = (offset & 2u) * 8;
    uint32_t old = read32(offset & ~3u);
    write32(offset & ~3u, (old & ~(0xFFFFu << shift)) | (uint32_t(value) << shift));
}

uint8_t RegisterModel::read8(uint32_t offset) {
    return static_cast<uint8_t>(read32(offset & ~3u) >> ((offset & 3u) * 8));
}

void RegisterModel::write8(uint32_t offset, uint8_t value) {
    unsigned shift = (offset & 3u) * 8;
    uint32_t old = read32(offset & ~3u);
    write32(offset & ~3u, (old & ~(0xFFu << shift)) | (uint32_t(value) << shift));
}

namespace {

// Inaccessible host address space below 4 GiB (where the host offers the flag), or MAP_FAILED.
void* inaccessible_below_4gib(size_t size) {
    return ::mmap(nullptr, size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | kMapBelow4G, -1, 0);
}

// Maps the RAM from `fd` (kept for ram_map_at and ram_zero; closed here on a failure), without
// read-ahead: a fault on a hole would bring in and zero its neighbours too (most of a
// short-lived machine's start went into filling pages nobody touched).
bool map_ram(Space& s, int fd) {
    if (fd < 0) return false;
    if (::ftruncate(fd, kRamSize) != 0) {
        ::close(fd);
        return false;
    }
    void* p = ::mmap(nullptr, kRamSize, PROT_READ | PROT_WRITE, MAP_SHARED | kMapBelow4G, fd, 0);
    if (p == MAP_FAILED) {
        ::close(fd);
        return false;
    }
    ::madvise(p, kRamSize, MADV_RANDOM);
    s.ram = static_cast<uint8_t*>(p);
    s.ramFd = fd;
    // The reserve for the user mappings, while there is room below 4 GiB beside the RAM.
    for (size_t size : {size_t(256) << 20, size_t(128) << 20, size_t(64) << 20}) {
        void* r = inaccessible_below_4gib(size);
        if (r == MAP_FAILED) continue;
        s.reserve = static_cast<uint8_t*>(r);
        s.reserveSize = size;
        break;
    }
    return true;
}

}  // namespace

bool ram_init() {
    Space& s = space();
    std::lock_guard<sys::Mutex> guard(s.mutex);
    if (s.ram != nullptr) return true;  // one machine per process
    std::string path = sys::host_path("/sim/ram.bin", true);
    return map_ram(s, ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
}

bool ram_init_in_memory(RamPages pages) {
    Space& s = space();
    std::lock_guard<sys::Mutex> guard(s.mutex);
    if (s.ram != nullptr) return true;
    // Zero-filled holes as in the file, and ram_zero's hole punching works the same.
    if (pages == RamPages::Shared) return map_ram(s, ::memfd_create("camera-ram", MFD_CLOEXEC));
    void* p = ::mmap(nullptr, kRamSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | kMapBelow4G | MAP_NORESERVE,
                     -1, 0);
    if (p == MAP_FAILED) return false;
    // Small pages even where the host would make huge ones of its own accord (see hw.h).
    ::madvise(p, kRamSize, MADV_NOHUGEPAGE);
    s.ram = static_cast<uint8_t*>(p);
    s.privateRam = true;
    return true;
}

bool ram_ready() { return space().ram != nullptr; }

void* ram_ptr(uint32_t phys, size_t length) {
    uint8_t* ram = space().ram;
    if (ram == nullptr || phys < kRamBase) return nullptr;
    uint64_t off = uint64_t(phys) - kRamBase;
    if (off >= kRamSize || length > kRamSize - off) return nullptr;
    return ram + off;
}

namespace {
std::atomic<RamWriteWatcher> g_ram_write_watcher{nullptr};
}  // namespace

RamWriteWatcher set_ram_write_watcher(RamWriteWatcher watcher) {
    return g_ram_write_watcher.exchange(watcher, std::memory_order_acq_rel);
}

void ram_written(uint32_t phys, size_t length) {
    if (RamWriteWatcher watcher = g_ram_write_watcher.load(std::memory_order_acquire)) watcher(phys, length);
}

void ram_prefault(uint32_t phys, size_t length) {
#ifdef MADV_POPULATE_WRITE
    void* p = ram_ptr(phys, length);
    if (p == nullptr || length == 0) return;
    const uintptr_t page = uintptr_t(::sysconf(_SC_PAGESIZE));
    const uintptr_t begin = uintptr_t(p) & ~(page - 1), end = uintptr_t(p) + length;
    std::thread([begin, end] {
        static_cast<void>(::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE));
    }).detach();
#else
    static_cast<void>(phys);
    static_cast<void>(length);
#endif
}

bool ram_zero(uint32_t phys, size_t length) {
    auto* p = static_cast<uint8_t*>(ram_ptr(phys, length));
    if (p == nullptr) return false;
    // The mapping starts on a page, so page offsets in RAM are page offsets in the file.
    const uintptr_t page = uintptr_t(::sysconf(_SC_PAGESIZE));
    uintptr_t begin = uintptr_t(p), end = begin + length;
    uintptr_t first = (begin + page - 1) & ~(page - 1), last = end & ~(page - 1);
    if (first >= last) {
        std::memset(p, 0, length);
        return true;
    }
    std::memset(p, 0, first - begin);
    std::memset(reinterpret_cast<void*>(last), 0, end - last);
    // Shared pages become holes of the RAM's file (punched in the file itself, which every
    // mapping of it sees, rather than through madvise, which not every host carries out);
    // private pages are dropped. A file system that cannot punch holes gets the pages written.
    Space& s = space();
    bool dropped = false;
    if (s.privateRam) {
        dropped = ::madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED) == 0;
    } else if (s.ramFd >= 0) {
        const auto at = static_cast<off_t>(first - uintptr_t(s.ram));
        dropped = ::fallocate(s.ramFd, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, at,
                              static_cast<off_t>(last - first)) == 0;
    }
    if (!dropped) std::memset(reinterpret_cast<void*>(first), 0, last - first);
    return true;
}

void* reserve_below_4gib(size_t span) {
    Space& s = space();
    {
        std::lock_guard<sys::Mutex> guard(s.mutex);
        if (s.reserve != nullptr && span <= s.reserveSize - s.reserveUsed) {
            void* at = s.reserve + s.reserveUsed;
            s.reserveUsed += span;
            return at;
        }
    }
    return inaccessible_below_4gib(span);
}

// A mapping of the file, not an alias of the first mapping made with mremap: the pages are the
// same, and a tool that runs the process (valgrind) knows this call.
bool ram_map_at(void* at, uint32_t phys, size_t length) {
    Space& s = space();
    auto* p = static_cast<uint8_t*>(ram_ptr(phys, length));
    const uintptr_t page = uintptr_t(::sysconf(_SC_PAGESIZE));
    if (p == nullptr || s.ramFd < 0 || length == 0 || (uintptr_t(at) & (page - 1)) != 0 ||
        (uintptr_t(p) & (page - 1)) != 0)
        return false;
    const size_t span = (length + page - 1) & ~(page - 1);
    if (span > size_t(kRamSize) - size_t(p - s.ram)) return false;
    void* got = ::mmap(at, span, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_FIXED, s.ramFd,
                       static_cast<off_t>(p - s.ram));
    return got == at;
}

uint32_t ram_phys(const void* logical) {
    if (!in_ram(logical)) return 0;
    return kRamBase + static_cast<uint32_t>(static_cast<const uint8_t*>(logical) - space().ram);
}

void map_registers(uint32_t phys, uint32_t size, RegisterModel* model) {
    Space& s = space();
    std::lock_guard<sys::Mutex> guard(s.mutex);
    windows_base_locked(s);
    s.registers[phys] = Space::Range{size, model};
    s.generation.fetch_add(1, std::memory_order_release);
}

void unmap_registers(uint32_t phys) {
    Space& s = space();
    std::lock_guard<sys::Mutex> guard(s.mutex);
    s.registers.erase(phys);
    s.generation.fetch_add(1, std::memory_order_release);
}

bool is_register(uint32_t phys) {
    uint32_t offset;
    return find_model(phys, &offset) != nullptr;
}

volatile void* register_window(uint32_t phys, size_t length) {
    if (length == 0) return nullptr;
    Space& s = space();
    if (const FoundRange* f = found_range(s, phys); f != nullptr && f->window != nullptr) return f->window + (phys - f->start);
    std::lock_guard<sys::Mutex> guard(s.mutex);
    FoundRange* found = find_range_locked(s, phys);
    if (found == nullptr) return nullptr;
    const uint32_t start = found->start;
    const uint32_t offset = phys - start;
    auto range = s.registers.find(start);
    uint8_t* w = windows_base_locked(s);
    if (w == nullptr || range == s.registers.end()) return nullptr;
    const size_t page = size_t(::sysconf(_SC_PAGESIZE));
    auto held = s.windowByPhys.find(start);
    if (held == s.windowByPhys.end() || s.windowByOffset[held->second].size < range->second.size) {
        const size_t span = (size_t(range->second.size) + page - 1) & ~(page - 1);
        if (span > kWindowSpan - s.windowsUsed) {
            sys::say_once("hw-windows", "no room for another register window");
            return nullptr;
        }
        held = s.windowByPhys.insert_or_assign(start, s.windowsUsed).first;
        s.windowByOffset[s.windowsUsed] = Space::Window{start, range->second.size};
        s.windowsUsed += span;
        s.generation.fetch_add(1, std::memory_order_release);
        found = find_range_locked(s, phys);  // the count moved on: found anew
    }
    found->window = w + held->second;
    return w + held->second + offset;
}

uint32_t phys_rd32(uint32_t phys) {
    if (void* p = ram_ptr(phys, 4)) {
        uint32_t v;
        std::memcpy(&v, p, 4);
        return v;
    }
    uint32_t offset;
    if (RegisterModel* m = find_model(phys, &offset)) return m->read32(offset);
    return 0;
}

void phys_wr32(uint32_t phys, uint32_t value) {
    if (void* p = ram_ptr(phys, 4)) {
        std::memcpy(p, &value, 4);
        return;
    }
    uint32_t offset;
    if (RegisterModel* m = find_model(phys, &offset)) {
        m->write32(offset, value);
        return;
    }
    char text[64];
    std::snprintf(text, sizeof text, "write to unmapped register 0x%08x dropped", phys);
    sys::say_once("hw-unmapped", text);
}

uint32_t rd32(const volatile void* address) {
    uint32_t phys;
    if (window_phys(address, &phys)) return phys_rd32(phys);
    if (in_ram(address)) {
        uint32_t v;
        std::memcpy(&v, const_cast<const void*>(static_cast<const volatile void*>(address)), 4);
        return v;
    }
    return *static_cast<const volatile uint32_t*>(address);
}

void wr32(volatile void* address, uint32_t value) {
    uint32_t phys;
    if (window_phys(address, &phys)) {
        phys_wr32(phys, value);
        return;
    }
    *static_cast<volatile uint32_t*>(address) = value;
}

uint16_t phys_rd16(uint32_t phys) {
    if (void* p = ram_ptr(phys, 2)) {
        uint16_t v;
        std::memcpy(&v, p, 2);
        return v;
    }
    uint32_t offset;
    if (RegisterModel* m = find_model(phys, &offset)) return m->read16(offset);
    return 0;
}

void phys_wr16(uint32_t phys, uint16_t value) {
    if (void* p = ram_ptr(phys, 2)) {
        std::memcpy(p, &value, 2);
        return;
    }
    uint32_t offset;
    if (RegisterModel* m = find_model(phys, &offset)) m->write16(offset, value);
}

uint8_t phys_rd8(uint32_t phys) {
    if (void* p = ram_ptr(phys, 1)) return *static_cast<uint8_t*>(p);
    uint32_t offset;
    if (RegisterModel* m = find_model(phys, &offset)) return m->read8(offset);
    return 0;
}

void phys_wr8(uint32_t phys, uint8_t value) {
    if (void* p = ram_ptr(phys, 1)) {
        *static_cast<uint8_t*>(p) = value;
        return;
    }
    uint32_t offset;
    if (RegisterModel* m = find_model(phys, &offset)) m->write8(offset, value);
}

uint16_t rd16(const volatile void* address) {
    uint32_t phys;
    if (window_phys(address, &phys)) return phys_rd16(phys);
    uint16_t v;
    std::memcpy(&v, const_cast<const void*>(static_cast<const volatile void*>(address)), 2);
    return v;
}

void wr16(volatile void* address, uint16_t value) {
    uint32_t phys;
    if (window_phys(address, &phys)) {
        phys_wr16(phys, value);
        return;
    }
    std::memcpy(const_cast<void*>(static_cast<volatile void*>(address)), &value, 2);
}

uint8_t rd8(const volatile void* address) {
    uint32_t phys;
    if (window_phys(address, &phys)) return phys_rd8(phys);
    return *static_cast<const volatile uint8_t*>(address);
}

void wr8(volatile void* address, uint8_t value) {
    uint32_t phys;
    if (window_phys(address, &phys)) {
        phys_wr8(phys, value);
        return;
    }
    *static_cast<volatile uint8_t*>(address) = value;
}

}  // namespace hw
