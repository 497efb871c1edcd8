// The DMA zone, pages, DMA mappings, pinned user pages, I/O memory claims and the
// decompression framework.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/hw/hw.h"
#include "platform/klib/decompress.h"
#include "platform/klib/dma.h"
#include "platform/klib/internal.h"
#include "platform/klib/io.h"
#include "platform/klib/amba.h"
#include "platform/klib/slab.h"
#include "platform/sys/sys.h"

namespace {

constexpr size_t kZonePages = KLIB_DMA_ZONE_SIZE / PAGE_SIZE;

// First-fit allocator over the zone; blocks by zone offset. Callable from any context.
struct Zone {
    sys::Mutex mutex;
    std::map<u32, u32> free_ranges;  // offset -> size
    std::map<u32, u32> used;         // offset -> size
    std::vector<page> pages;         // one record per zone page
    bool ready = false;
    u8* base = nullptr;
};

Zone& zone() {
    static auto* z = new Zone();  // kept for the whole run: pages may be in use at exit
    return *z;
}

bool zone_ready_locked(Zone& z) {
    if (z.ready) return true;
    z.base = static_cast<u8*>(hw::ram_ptr(KLIB_DMA_ZONE_PHYS, KLIB_DMA_ZONE_SIZE));
    if (z.base == nullptr) return false;
    z.free_ranges[0] = KLIB_DMA_ZONE_SIZE;
    z.pages.assign(kZonePages, page{});
    for (size_t i = 0; i < kZonePages; ++i) z.pages[i].virtual_address = z.base + i * PAGE_SIZE;
    z.ready = true;
    return true;
}

}  // namespace

void* klib::detail::zone_alloc(size_t size, size_t align) {
    Zone& z = zone();
    std::lock_guard<sys::Mutex> guard(z.mutex);
    if (!zone_ready_locked(z) || size > KLIB_DMA_ZONE_SIZE) return nullptr;
    u32 want = static_cast<u32>((size + 31) & ~size_t(31));
    for (auto it = z.free_ranges.begin(); it != z.free_ranges.end(); ++it) {
        u32 start = it->first;
        u32 end = it->first + it->second;
        u32 at = static_cast<u32>((start + align - 1) & ~(align - 1));
        if (at + want > end || at + want < at) continue;
        z.free_ranges.erase(it);
        if (at > start) z.free_ranges[start] = at - start;
        if (at + want < end) z.free_ranges[at + want] = end - (at + want);
        z.used[at] = want;
        return z.base + at;
    }
    return nullptr;
}

bool klib::detail::zone_free(const void* address) {
    Zone& z = zone();
    std::lock_guard<sys::Mutex> guard(z.mutex);
    if (!z.ready) return false;
    auto* p = static_cast<const u8*>(address);
    if (p < z.base || p >= z.base + KLIB_DMA_ZONE_SIZE) return false;
    auto at = static_cast<u32>(p - z.base);
    auto it = z.used.find(at);
    if (it == z.used.end()) {
        printk(KERN_ERR "kfree: %p is not an allocated DMA block\n", address);
        return true;
    }
    u32 size = it->second;
    z.used.erase(it);
    // Merge with the neighbours.
    auto next = z.free_ranges.lower_bound(at);
    if (next != z.free_ranges.end() && next->first == at + size) {
        size += next->second;
        z.free_ranges.erase(next);
    }
    auto prev = z.free_ranges.lower_bound(at);
    if (prev != z.free_ranges.begin()) {
        --prev;
        if (prev->first + prev->second == at) {
            prev->second += size;
            return true;
        }
    }
    z.free_ranges[at] = size;
    return true;
}

// ---- pages ------------------------------------------------------------------------------------

struct page* alloc_page(gfp_t flags) {
    (void)flags;
    void* p = klib::detail::zone_alloc(PAGE_SIZE, PAGE_SIZE);
    if (p == nullptr) return nullptr;
    struct page* pg = virt_to_page(p);
    pg->user = nullptr;
    pg->writable = 0;
    pg->count = 1;
    pg->flags = 0;
    pg->pristine = nullptr;
    pg->written_begin = PAGE_SIZE;
    pg->written_end = 0;
    return pg;
}

void __free_page(struct page* page) {
    if (page != nullptr) (void)klib::detail::zone_free(page->virtual_address);
}

void* page_address(const struct page* page) { return page != nullptr ? page->virtual_address : nullptr; }

struct page* virt_to_page(const void* address) {
    Zone& z = zone();
    std::lock_guard<sys::Mutex> guard(z.mutex);
    auto* p = static_cast<const u8*>(address);
    if (z.ready && p >= z.base && p < z.base + KLIB_DMA_ZONE_SIZE) return &z.pages[static_cast<size_t>(p - z.base) / PAGE_SIZE];
    // Other pages of the simulated RAM (memory reserved at boot): records made on first use.
    u32 phys = hw::ram_phys(address);
    if (phys == 0) return nullptr;
    static auto* ram_pages = new std::map<u32, page>();  // for the whole run
    u32 first = phys & ~u32(PAGE_SIZE - 1);
    auto it = ram_pages->find(first);
    if (it == ram_pages->end()) {
        page made{};
        made.virtual_address = hw::ram_ptr(first, PAGE_SIZE);
        made.count = 1;
        it = ram_pages->emplace(first, made).first;
    }
    return &it->second;
}

u32 virt_to_phys(const volatile void* address) {
    return hw::ram_phys(const_cast<const void*>(reinterpret_cast<const volatile void*>(address)));
}

void* phys_to_virt(u32 phys) { return hw::ram_ptr(phys); }

dma_addr_t dma_map_single(struct device* dev, void* address, size_t size, enum dma_data_direction dir) {
    (void)dev;
    (void)dir;
    if (address == nullptr || hw::ram_ptr(hw::ram_phys(address), size) == nullptr) return DMA_MAPPING_ERROR;
    return hw::ram_phys(address);
}

void dma_unmap_single(struct device* dev, dma_addr_t handle, size_t size, enum dma_data_direction dir) {
    (void)dev;
    (void)handle;
    (void)size;
    (void)dir;
}

void* dma_alloc_coherent(struct device* dev, size_t size, dma_addr_t* handle, gfp_t flags) {
    (void)dev;
    void* p = kzalloc(size, flags | GFP_DMA);
    if (p != nullptr && handle != nullptr) *handle = virt_to_phys(p);
    return p;
}

void dma_free_coherent(struct device* dev, size_t size, void* address, dma_addr_t handle) {
    (void)dev;
    (void)size;
    (void)handle;
    kfree(address);
}

void sg_set_buf(struct scatterlist* sg, const void* buffer, unsigned int length) {
    auto addr = reinterpret_cast<uintptr_t>(buffer);
    sg->page = virt_to_page(buffer);
    sg->offset = static_cast<unsigned int>(addr & (PAGE_SIZE - 1));
    sg->length = length;
    sg->dma_address = 0;
}

int dma_map_sg(struct device* dev, struct scatterlist* sg, int nents, enum dma_data_direction dir) {
    (void)dev;
    (void)dir;
    for (int i = 0; i < nents; ++i) {
        void* p = page_address(sg[i].page);
        if (p == nullptr) return 0;
        sg[i].dma_address = virt_to_phys(static_cast<u8*>(p) + sg[i].offset);
        if (sg[i].dma_address == 0) return 0;
    }
    return nents;
}

// ---- user pages ---------------------------------------------------------------------------------

namespace {

// Where the host has no cross-memory calls (qemu-user answers ENOSYS), a pipe is the kernel
// that checks: write() of an unreadable source and read() into an unwritable destination end
// in EFAULT. In pieces a pipe holds whole, on a pipe that never blocks.
bool copy_through_pipe(void* to, const void* from, unsigned long n) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return false;
    constexpr unsigned long kPiece = 16 * 1024;
    bool ok = true;
    for (unsigned long done = 0; ok && done < n;) {
        const size_t piece = n - done < kPiece ? n - done : kPiece;
        const ssize_t in = ::write(ends[1], static_cast<const char*>(from) + done, piece);
        if (in <= 0) {
            ok = false;
            break;
        }
        const ssize_t out = ::read(ends[0], static_cast<char*>(to) + done, static_cast<size_t>(in));
        ok = out == in;
        done += static_cast<unsigned long>(in);
    }
    ::close(ends[0]);
    ::close(ends[1]);
    return ok;
}

}  // namespace

namespace klib::detail {

// The user copies go through the kernel, which reports an unmapped range as EFAULT.
bool copy_checked(void* to, const void* from, unsigned long n, bool to_user) {
    if (n == 0) return true;
    iovec local{};
    iovec remote{};
    local.iov_base = const_cast<void*>(to_user ? from : to);
    remote.iov_base = const_cast<void*>(to_user ? to : from);
    local.iov_len = remote.iov_len = n;
    // A copy that succeeds leaves errno as it found it, as the machine's kernel would.
    const int before = errno;
    ssize_t done = to_user ? ::process_vm_writev(::getpid(), &local, 1, &remote, 1, 0)
                           : ::process_vm_readv(::getpid(), &local, 1, &remote, 1, 0);
    if (done == static_cast<ssize_t>(n)) return true;
    const bool copied = done < 0 && (errno == ENOSYS || errno == EPERM) && copy_through_pipe(to, from, n);
    errno = before;
    return copied;
}

// One call for many runs: a page a device wrote back holds hundreds to thousands of runs
// (its bytes that happen to equal what the page held before split them), and a call per
// run made a boot some 400,000 system calls. The kernel writes whole runs or none.
bool copy_runs_to_user(void* to, const void* from, const unsigned short* offsets, const unsigned short* lengths,
                       size_t count) {
    if (count == 0) return true;
    const int before = errno;
    const pid_t self = ::getpid();
    bool all = true;
    iovec local[kRunsACopy];
    iovec remote[kRunsACopy];
    for (size_t first = 0; first < count;) {
        const size_t n = count - first < kRunsACopy ? count - first : kRunsACopy;
        size_t bytes = 0;
        for (size_t i = 0; i < n; ++i) {
            local[i].iov_base = const_cast<char*>(static_cast<const char*>(from) + offsets[first + i]);
            remote[i].iov_base = static_cast<char*>(to) + offsets[first + i];
            local[i].iov_len = remote[i].iov_len = lengths[first + i];
            bytes += lengths[first + i];
        }
        const ssize_t done = ::process_vm_writev(self, local, n, remote, n, 0);
        if (done == static_cast<ssize_t>(bytes)) {
            first += n;
            continue;
        }
        if (done < 0 && errno != ENOSYS && errno != EPERM) {
            // The first run failed: it is left out, the others are tried again.
            all = false;
            ++first;
            continue;
        }
        if (done < 0) {
            // No cross-memory calls on this host: a checked copy a run.
            for (size_t i = 0; i < n; ++i)
                all = copy_checked(static_cast<char*>(to) + offsets[first + i],
                                   static_cast<const char*>(from) + offsets[first + i], lengths[first + i], true) &&
                      all;
            first += n;
            continue;
        }
        // Written up to a run that failed: it is left out, the ones after it tried again.
        size_t whole = 0;
        for (size_t left = static_cast<size_t>(done); whole < n && lengths[first + whole] <= left; ++whole)
            left -= lengths[first + whole];
        all = false;
        first += whole + 1;
    }
    errno = before;
    return all;
}

bool copy_pieces_checked(void* user, void* const* pieces, const size_t* lengths, size_t count, bool to_user) {
    const int before = errno;
    const pid_t self = ::getpid();
    char* at = static_cast<char*>(user);
    iovec local[kRunsACopy];
    for (size_t first = 0; first < count;) {
        const size_t n = count - first < kRunsACopy ? count - first : kRunsACopy;
        size_t bytes = 0;
        for (size_t i = 0; i < n; ++i) {
            local[i].iov_base = pieces[first + i];
            local[i].iov_len = lengths[first + i];
            bytes += lengths[first + i];
        }
        iovec remote{at, bytes};
        const ssize_t done = to_user ? ::process_vm_writev(self, local, n, &remote, 1, 0)
                                     : ::process_vm_readv(self, local, n, &remote, 1, 0);
        if (done != static_cast<ssize_t>(bytes)) {
            // No cross-memory calls on this host: a checked copy a piece.
            bool ok = done < 0 && (errno == ENOSYS || errno == EPERM);
            for (size_t i = 0, off = 0; ok && i < n; off += lengths[first + i], ++i)
                ok = to_user ? copy_checked(at + off, pieces[first + i], lengths[first + i], true)
                             : copy_checked(pieces[first + i], at + off, lengths[first + i], false);
            if (!ok) {
                errno = before;
                return false;
            }
        }
        at += bytes;
        first += n;
    }
    errno = before;
    return true;
}

}  // namespace klib::detail

void init_rwsem(struct rw_semaphore* sem) { sema_init(&sem->sem, 1); }
void down_read(struct rw_semaphore* sem) { down(&sem->sem); }
void up_read(struct rw_semaphore* sem) { up(&sem->sem); }
void down_write(struct rw_semaphore* sem) { down(&sem->sem); }
void up_write(struct rw_semaphore* sem) { up(&sem->sem); }

struct mm_struct* klib_current_mm(void) {
    static mm_struct* mm = [] {
        auto* m = new mm_struct();  // the machine's, for the whole run
        init_rwsem(&m->mmap_sem);
        return m;
    }();
    return mm;
}

namespace {

bool copy_page(void* to, const void* from, bool to_user) {
    return klib::detail::copy_checked(to, from, PAGE_SIZE, to_user);
}

}  // namespace

u32 klib_high_memory_phys(void) { return KLIB_DMA_ZONE_PHYS + KLIB_DMA_ZONE_SIZE; }

namespace {
thread_local unsigned long t_reserve_start = 0;
thread_local unsigned long t_reserve_end = 0;
}  // namespace

int remap_pfn_range(struct vm_area_struct* vma, unsigned long addr, unsigned long pfn, unsigned long size,
                    pgprot_t prot) {
    (void)prot;
    if (vma == nullptr || size == 0 || addr < vma->vm_start || size > vma->vm_end - addr) return -EINVAL;
    if (pfn > 0xFFFFFUL || size > 0x100000000UL - (pfn << PAGE_SHIFT)) return -EAGAIN;
    auto phys = static_cast<uint32_t>(pfn << PAGE_SHIFT);
    void* ram = hw::ram_ptr(phys, size);
    if (ram == nullptr && hw::register_window(phys, size) == nullptr) return -EAGAIN;
    // Inside the range a device file's mmap reserved, RAM frames are mapped for real: the
    // same pages of the RAM file appear at the user's address.
    if (ram != nullptr && addr >= t_reserve_start && size <= t_reserve_end - addr && (addr & ~PAGE_MASK) == 0 &&
        (reinterpret_cast<uintptr_t>(ram) & ~PAGE_MASK) == 0) {
        if (!hw::ram_map_at(reinterpret_cast<void*>(addr), phys, size)) return -ENOMEM;
    }
    vma->vm_flags |= VM_IO | VM_PFNMAP;
    return 0;
}

void klib::detail::set_mapping_reservation(unsigned long start, unsigned long end) {
    t_reserve_start = start;
    t_reserve_end = end;
}

namespace {
// The device writes the DMA models report: each page of the zone pinned for writing keeps the
// span a device wrote. The pinning thread sets the page up before it gives the device the
// page's address, and releases it after the transfer's end, so the spans need no lock.
void note_device_write(uint32_t phys, size_t length) {
    if (length == 0 || phys < KLIB_DMA_ZONE_PHYS || phys - KLIB_DMA_ZONE_PHYS >= KLIB_DMA_ZONE_SIZE) return;
    Zone& z = zone();
    size_t at = phys - KLIB_DMA_ZONE_PHYS;
    size_t end = length > KLIB_DMA_ZONE_SIZE - at ? KLIB_DMA_ZONE_SIZE : at + length;
    while (at < end) {
        page& pg = z.pages[at / PAGE_SIZE];
        size_t first = at % PAGE_SIZE;
        size_t last = std::min<size_t>(PAGE_SIZE, first + (end - at));
        if (pg.pristine != nullptr) {
            if (first < pg.written_begin) pg.written_begin = static_cast<unsigned>(first);
            if (last > pg.written_end) pg.written_end = static_cast<unsigned>(last);
        }
        at += last - first;
    }
}
}  // namespace

namespace {
// The copies of pages pinned for writing (each page's bytes as pinned), kept for the next
// pins once released: a copy taken from the heap for each pin was fresh memory each time
// under the sanitizers, which keep freed blocks away from the next allocations. Its own
// lock, never a switch point; at most kKeptCopies kept.
constexpr size_t kKeptCopies = 64;
std::mutex g_copies_mutex;
std::vector<void*>& kept_copies() {
    static auto* v = new std::vector<void*>();  // for the whole run
    return *v;
}

void* take_page_copy() {
    {
        std::lock_guard<std::mutex> guard(g_copies_mutex);
        std::vector<void*>& kept = kept_copies();
        if (!kept.empty()) {
            void* copy = kept.back();
            kept.pop_back();
            return copy;
        }
    }
    return std::malloc(PAGE_SIZE);
}

void give_back_page_copy(void* copy) {
    if (copy == nullptr) return;
    {
        std::lock_guard<std::mutex> guard(g_copies_mutex);
        std::vector<void*>& kept = kept_copies();
        if (kept.size() < kKeptCopies) {
            kept.push_back(copy);
            return;
        }
    }
    std::free(copy);
}
}  // namespace

int get_user_pages(struct task_struct* tsk, struct mm_struct* mm, unsigned long start, int nr_pages, int write,
                   int force, struct page** pages, struct vm_area_struct** vmas) {
    (void)tsk;
    (void)mm;
    (void)force;
    (void)vmas;
    if (nr_pages <= 0 || pages == nullptr) return -EINVAL;
    unsigned long first = start & PAGE_MASK;
    int pinned = 0;
    for (; pinned < nr_pages; ++pinned) {
        auto* user = reinterpret_cast<void*>(first + static_cast<unsigned long>(pinned) * PAGE_SIZE);
        if (reinterpret_cast<uintptr_t>(user) < PAGE_SIZE) break;
        struct page* pg = alloc_page(GFP_KERNEL);
        if (pg == nullptr) break;
        if (!copy_page(pg->virtual_address, user, false)) {
            __free_page(pg);
            break;
        }
        // The page as pinned, to tell at the release what the device wrote: the rest of the
        // page is the program's, which it may change meanwhile (the heap's records beside a
        // buffer, its other variables).
        if (write) {
            pg->pristine = take_page_copy();
            if (pg->pristine == nullptr) {
                __free_page(pg);
                break;
            }
            std::memcpy(pg->pristine, pg->virtual_address, PAGE_SIZE);
            pg->written_begin = PAGE_SIZE;
            pg->written_end = 0;
            (void)hw::set_ram_write_watcher(note_device_write);
        }
        pg->user = user;
        pg->writable = write;
        pages[pinned] = pg;
    }
    if (pinned == 0) return -EFAULT;
    return pinned;
}

void page_cache_release(struct page* page) {
    if (page == nullptr) return;
    if (page->user != nullptr) {
        if (page->writable && page->pristine != nullptr) {
            // Only the runs of bytes the device changed go back to the user's page, all of
            // them in one checked copy.
            const auto* now = static_cast<const u8*>(page->virtual_address);
            const auto* was = static_cast<const u8*>(page->pristine);
            static_assert(PAGE_SIZE <= 0xFFFF, "a run's offset and length are 16 bits");
            constexpr size_t kRuns = klib::detail::kRunsACopy;
            unsigned short offsets[kRuns];
            unsigned short lengths[kRuns];
            size_t runs = 0;
            // The span a device wrote by DMA was the device's while it was pinned: its changed
            // bytes go back as one run, from the first to the last (a decompressed screen
            // over zeros is otherwise hundreds of runs a page, each a page pinned by the host
            // kernel). Outside it, only the changed bytes, so the program's own bytes beside a
            // buffer (heap records, other variables) stay as the program has them.
            const size_t span_begin = page->written_begin;
            const size_t span_end = std::min<size_t>(page->written_end, PAGE_SIZE);
            for (size_t i = 0; i < PAGE_SIZE;) {
                if (now[i] == was[i]) {
                    ++i;
                    continue;
                }
                size_t end = i + 1;
                if (i >= span_begin && i < span_end) {
                    size_t last = span_end;
                    while (last > end && now[last - 1] == was[last - 1]) --last;
                    end = last;
                }
                while (end < PAGE_SIZE && now[end] != was[end]) ++end;
                offsets[runs] = static_cast<unsigned short>(i);
                lengths[runs] = static_cast<unsigned short>(end - i);
                if (++runs == kRuns) {
                    (void)klib::detail::copy_runs_to_user(page->user, now, offsets, lengths, runs);
                    runs = 0;
                }
                i = end;
            }
            (void)klib::detail::copy_runs_to_user(page->user, now, offsets, lengths, runs);
        }
        give_back_page_copy(page->pristine);
        page->pristine = nullptr;
        page->written_begin = PAGE_SIZE;
        page->written_end = 0;
        page->user = nullptr;
        __free_page(page);
        return;
    }
    if (--page->count <= 0) __free_page(page);
}

// ---- I/O memory claims ------------------------------------------------------------------------------

namespace {
sys::Mutex g_regions_mutex;
std::map<unsigned long, unsigned long>& mem_regions() {  // start -> length
    static auto* m = new std::map<unsigned long, unsigned long>();
    return *m;
}
struct resource g_claimed = {0, 0, "claimed", IORESOURCE_MEM};
}  // namespace

struct resource* request_mem_region(unsigned long start, unsigned long n, const char* name) {
    (void)name;
    if (n == 0) return nullptr;
    std::lock_guard<sys::Mutex> guard(g_regions_mutex);
    for (const auto& [s, len] : mem_regions()) {
        if (start < s + len && s < start + n) return nullptr;
    }
    mem_regions()[start] = n;
    return &g_claimed;
}

void release_mem_region(unsigned long start, unsigned long n) {
    (void)n;
    std::lock_guard<sys::Mutex> guard(g_regions_mutex);
    mem_regions().erase(start);
}

// ---- decompression framework ---------------------------------------------------------------------------

namespace {
sys::Mutex g_decompress_mutex;
std::vector<decompress_driver*>& decompressors() {
    static auto* v = new std::vector<decompress_driver*>();
    return *v;
}
}  // namespace

int decompress_driver_register(struct decompress_driver* driver) {
    if (driver == nullptr || driver->decompress == nullptr) return -EINVAL;
    std::lock_guard<sys::Mutex> guard(g_decompress_mutex);
    for (decompress_driver* d : decompressors()) {
        if (d == driver || d->type == driver->type) return -EBUSY;
    }
    decompressors().push_back(driver);
    return 0;
}

void decompress_driver_unregister(struct decompress_driver* driver) {
    std::lock_guard<sys::Mutex> guard(g_decompress_mutex);
    auto& v = decompressors();
    for (auto it = v.begin(); it != v.end(); ++it) {
        if (*it == driver) {
            v.erase(it);
            return;
        }
    }
}

int decompress(int type, void* dst, int dstlen, void* src, int srclen) {
    decompress_driver* found = nullptr;
    {
        std::lock_guard<sys::Mutex> guard(g_decompress_mutex);
        for (decompress_driver* d : decompressors()) {
            if (d->type == type) found = d;
        }
    }
    if (found == nullptr) return -ENODEV;
    return found->decompress(dst, dstlen, src, srclen, found->context);
}
