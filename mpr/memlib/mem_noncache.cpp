#include "mpr/memlib/mem_noncache.h"

#include <fcntl.h>
#include <sys/mman.h>

#include <cstdint>
#include <cstring>

#include "mpr/memlib/mem_info.h"
#include "platform/posix/posix.h"

UInt32 Mem_NonCache::m_initErr = 0;
int Mem_NonCache::m_streamFd = -1;
int Mem_NonCache::m_memFd = -1;
MprUtil_RwLock* Mem_NonCache::mp_lockObj = nullptr;
Mem_Distributer* Mem_NonCache::m_pMemDist = nullptr;
MemMapArea* Mem_NonCache::mp_mapAreaTbl = nullptr;
UInt32 Mem_NonCache::m_mapAreaTblNum = 0;
MemMapArea* Mem_NonCache::mp_mapWorkArea = nullptr;

namespace {

const char kSource[] = "memlib/Mem_NonCache";

void* map_range(int fd, UInt32 physical, UInt32 length) {
    if (fd < 0 || length == 0) return nullptr;
    void* p = posix::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_SHARED, fd, physical);
    return p == MAP_FAILED ? nullptr : p;
}

bool lock(MprUtil_RwLock* l, int exclusive) {
    if (l != nullptr && l->Lock(exclusive, Mem_NonCache::kLockTimeout) == 0) return true;
    Mem_Base::PrintError(Mem_Base::m_bError, "Lock is failed!", kSource, __LINE__);
    return false;
}

void unlock(MprUtil_RwLock* l) {
    if (l->Unlock() != 0) Mem_Base::PrintError(Mem_Base::m_bError, "Unlock is failed!", kSource, __LINE__);
}

uintptr_t address_of(const void* p) { return reinterpret_cast<uintptr_t>(p); }

}  // namespace

void Mem_NonCache::Init() {
    Term();  // a restart of the media core maps afresh
    if (mp_lockObj == nullptr) mp_lockObj = new MprUtil_RwLock(MprUtil_RwLock::kFast);
    m_initErr = 0;
    m_streamFd = posix::open("/dev/stream", O_RDWR | O_SYNC);
    m_memFd = posix::open("/dev/mem", O_RDWR | O_SYNC);
    if (m_streamFd < 0 || m_memFd < 0) {
        m_initErr |= kOpenFailed;
        if (m_streamFd >= 0) posix::close(m_streamFd);
        if (m_memFd >= 0) posix::close(m_memFd);
        m_streamFd = m_memFd = -1;
    }
    if (mp_mapWorkArea == nullptr) mp_mapWorkArea = new MemMapArea{};
    MemConfigAreaCopy work{};
    MemConfig::GetWorkArea(&work);
    *mp_mapWorkArea = MemMapArea{work.physical, nullptr, work.length, work.type};
    if (mp_mapWorkArea->physical != 0) {
        mp_mapWorkArea->logical = map_range(m_memFd, mp_mapWorkArea->physical, mp_mapWorkArea->length);
        if (mp_mapWorkArea->logical == nullptr) m_initErr |= kMapFailed;
    } else if (m_memFd >= 0) {
        posix::close(m_memFd);
        m_memFd = -1;
    }
    MapAreas();
}

void Mem_NonCache::PrintInitError() {
    if ((m_initErr & kOpenFailed) != 0) MonLib::PutStr("Failed to open /dev/stream!\r\n");
    if ((m_initErr & kMapFailed) != 0) MonLib::PutStr("Failed to mmap!\r\n");
    if ((m_initErr & kAllocFailed) != 0) MonLib::PutStr("Failed to malloc!\r\n");
}

void Mem_NonCache::MapAreas() {
    if (m_streamFd < 0 || mp_mapAreaTbl != nullptr) return;
    m_mapAreaTblNum = MemConfig::GetValidAreaNum();
    mp_mapAreaTbl = new MemMapArea[m_mapAreaTblNum + 1]();
    MemConfigAreaCopy areas[MemConfig::kChainAreas] = {};
    if (m_mapAreaTblNum > MemConfig::kChainAreas) m_mapAreaTblNum = MemConfig::kChainAreas;
    MemConfig::GetAreas(areas);
    for (UInt32 i = 0; i < m_mapAreaTblNum; ++i) {
        const MemConfigAreaCopy* a = &areas[i];
        mp_mapAreaTbl[i] = MemMapArea{a->physical, nullptr, a->length, a->type};
        if (a->physical == 0) continue;
        mp_mapAreaTbl[i].logical = map_range(m_streamFd, a->physical, a->length);
        if (mp_mapAreaTbl[i].logical == nullptr) {
            mp_mapAreaTbl[i].physical = 0;
            m_initErr |= kMapFailed;
        }
    }
}

void Mem_NonCache::UnmapAreas() {
    delete m_pMemDist;
    m_pMemDist = nullptr;
    for (UInt32 i = 0; mp_mapAreaTbl != nullptr && i < m_mapAreaTblNum; ++i) {
        if (mp_mapAreaTbl[i].logical != nullptr) posix::munmap(mp_mapAreaTbl[i].logical, mp_mapAreaTbl[i].length);
    }
    delete[] mp_mapAreaTbl;
    mp_mapAreaTbl = nullptr;
    m_mapAreaTblNum = 0;
}

void Mem_NonCache::Term() {
    UnmapAreas();
    if (mp_mapWorkArea != nullptr && mp_mapWorkArea->logical != nullptr) {
        posix::munmap(mp_mapWorkArea->logical, mp_mapWorkArea->length);
    }
    delete mp_mapWorkArea;
    mp_mapWorkArea = nullptr;
    if (m_streamFd >= 0) posix::close(m_streamFd);
    if (m_memFd >= 0) posix::close(m_memFd);
    m_streamFd = m_memFd = -1;
}

void Mem_NonCache::CreateDistributer(void* logical, UInt32 length) {
    delete m_pMemDist;
    m_pMemDist = new Mem_Distributer(length, logical);
}

void* Mem_NonCache::Alloc(UInt32 size, bool front, UInt32 alignment, UInt32 kind, UInt32* consumed) {
    if (consumed != nullptr) *consumed = 0;
    if (m_pMemDist == nullptr || !lock(mp_lockObj, 1)) return nullptr;
    void* result = nullptr;
    if (m_pMemDist->GetFreeSize() < size) {
        Mem_Base::PrintError(Mem_Base::m_bError, "Insufficient Memmory!", kSource, __LINE__);
    } else {
        // Raised in 64 bits, wider than any address (a 32-bit processor's included): an
        // alignment just below 4 GB becomes 4 GB, which no area can meet, rather than
        // wrapping to 0.
        uint64_t align = alignment;
        if (alignment == 0 || alignment % 4 != 0) {
            Mem_Base::PrintError(Mem_Base::m_bError, "Bad Arg! - Make the adrAlignSize the multiple of 4.", kSource,
                                 __LINE__);
            align = alignment == 0 ? 4 : (align + 3) & ~uint64_t{3};
        }
        const uint64_t frontAt = address_of(m_pMemDist->GetFront());
        const uint64_t rearAt = address_of(m_pMemDist->GetRear());
        uint64_t aligned;
        uint64_t request;
        bool fits;
        if (front) {
            aligned = (frontAt + 8 + align - 1) / align * align;
            request = size + (aligned - frontAt - 4);
            fits = true;
        } else {
            fits = rearAt >= frontAt + size + 4;
            aligned = fits ? (rearAt - size - 4) / align * align : 0;
            request = rearAt - aligned;
            fits = fits && aligned >= frontAt;
        }
        if (!fits || request > 0xFFFFFFFFu || m_pMemDist->GetFreeSize() < request) {
            Mem_Base::PrintError(Mem_Base::m_bError, "Can't Allocate Memory with Adress Alignment!", kSource, __LINE__);
        } else {
            UInt32 usedBefore = m_pMemDist->GetUsedSize();
            auto* block = static_cast<UInt8*>(
                m_pMemDist->Alloc(static_cast<UInt32>(request), front ? Mem_Distributer::kFront : 0, kind));
            if (block != nullptr) {
                // The word below the aligned address keeps the way back to the block.
                auto back = static_cast<UInt32>(aligned - address_of(block));
                std::memcpy(reinterpret_cast<UInt8*>(static_cast<uintptr_t>(aligned)) - 4, &back, 4);
                if (consumed != nullptr) *consumed = m_pMemDist->GetUsedSize() - usedBefore;
                result = reinterpret_cast<void*>(static_cast<uintptr_t>(aligned));
            }
        }
    }
    unlock(mp_lockObj);
    return result;
}

UInt32 Mem_NonCache::Free(void* address, UInt32* released) {
    if (released != nullptr) *released = 0;
    if (address == nullptr || m_pMemDist == nullptr || !lock(mp_lockObj, 1)) return 0;
    UInt32 back;
    std::memcpy(&back, static_cast<UInt8*>(address) - 4, 4);
    UInt32 usedBefore = m_pMemDist->GetUsedSize();
    UInt32 result = m_pMemDist->Free(static_cast<UInt8*>(address) - back);
    if (released != nullptr) *released = usedBefore - m_pMemDist->GetUsedSize();
    unlock(mp_lockObj);
    return result;
}

UInt32 Mem_NonCache::GetFreeSize() {
    if (m_pMemDist == nullptr || !lock(mp_lockObj, 0)) return 0;
    UInt32 size = m_pMemDist->GetFreeSize();
    unlock(mp_lockObj);
    return size;
}

int Mem_NonCache::CheckLeak() {
    if (m_pMemDist == nullptr || !lock(mp_lockObj, 0)) return 0;
    int result = m_pMemDist->CheckLeak();
    unlock(mp_lockObj);
    return result;
}

UInt32 Mem_NonCache::GetPhysAddr(const void* logical) {
    uintptr_t p = address_of(logical);
    for (UInt32 i = 0; mp_mapAreaTbl != nullptr && i < m_mapAreaTblNum; ++i) {
        uintptr_t start = address_of(mp_mapAreaTbl[i].logical);
        if (start != 0 && p >= start && p < start + mp_mapAreaTbl[i].length) {
            return mp_mapAreaTbl[i].physical + static_cast<UInt32>(p - start);
        }
    }
    return 0;
}

int Mem_NonCache::IsMapped(const void* logical, UInt32 length) {
    uintptr_t p = address_of(logical);
    for (UInt32 i = 0; mp_mapAreaTbl != nullptr && i < m_mapAreaTblNum; ++i) {
        uintptr_t start = address_of(mp_mapAreaTbl[i].logical);
        if (start != 0 && p >= start && p + length >= p && p + length <= start + mp_mapAreaTbl[i].length) return 1;
    }
    return 0;
}

bool Mem_NonCache::IsSharedMemory(const void* logical, UInt32 length) {
    if (IsMapped(logical, length) != 0) return true;
    MemAreaInfo work;
    GetWorkArea(&work);
    uintptr_t p = address_of(logical);
    uintptr_t start = address_of(work.logical);
    return start != 0 && p >= start && p + length >= p && p + length <= start + work.size;
}

UInt32 Mem_NonCache::GetAreaNum() { return m_mapAreaTblNum; }

int Mem_NonCache::GetArea(UInt32 index, UInt32* physical, void** logical, UInt32* length) {
    if (mp_mapAreaTbl == nullptr || index >= m_mapAreaTblNum) return 0;
    *physical = mp_mapAreaTbl[index].physical;
    *logical = mp_mapAreaTbl[index].logical;
    *length = mp_mapAreaTbl[index].length;
    return 1;
}

UInt32 Mem_NonCache::GetAreaTable(MemMapArea* out) {
    for (UInt32 i = 0; mp_mapAreaTbl != nullptr && i < m_mapAreaTblNum; ++i) out[i] = mp_mapAreaTbl[i];
    return m_mapAreaTblNum;
}

void Mem_NonCache::GetWorkArea(MemAreaInfo* out) {
    out->Init(false);
    if (mp_mapWorkArea == nullptr) return;
    out->logical = mp_mapWorkArea->logical;
    out->physical = mp_mapWorkArea->physical;
    out->size = mp_mapWorkArea->logical != nullptr ? mp_mapWorkArea->length : 0;
    out->type = mp_mapWorkArea->type;
    out->offset = static_cast<Int64>(address_of(out->logical)) - out->physical;
}

void Mem_NonCache::Display() {
    MonLib::PutStr("[MEM] Display NonCache Area \r\n");
    for (UInt32 i = 0; mp_mapAreaTbl != nullptr && i < m_mapAreaTblNum; ++i) {
        const MemMapArea& a = mp_mapAreaTbl[i];
        auto logical = static_cast<UInt32>(address_of(a.logical));
        MonLib::PutStr(" * mmapArea Adr Logical      ");
        MonLib::PutHex(8, logical);
        MonLib::PutStr(" to ");
        MonLib::PutHex(8, logical + a.length - 1);
        MonLib::PutCrLf();
        MonLib::PutStr("                Physical     ");
        MonLib::PutHex(8, a.physical);
        MonLib::PutStr(" to ");
        MonLib::PutHex(8, a.physical + a.length - 1);
        MonLib::PutCrLf();
    }
    if (m_pMemDist != nullptr && lock(mp_lockObj, 0)) {
        m_pMemDist->CheckLeak();
        unlock(mp_lockObj);
    }
    MonLib::PutStr("*Attention*\r\n");
    MonLib::PutStr("The displayed address is not an address actually returned to the user,\r\n");
    MonLib::PutStr("according to the alignment\r\n");
}

// ---- MemCache ---------------------------------------------------------------------------------------

int MemCache::m_fd = -1;
MemAreaInfo MemCache::m_map = {};
bool MemCache::mb_isAllocated = false;

int MemCache::Open(UInt32 physical, UInt32 length) {
    if (m_fd >= 0) return 1;
    int fd = posix::open("/dev/mem", O_RDWR | O_SYNC);
    if (fd < 0) return 0;
    void* p = map_range(fd, physical, length);
    if (p == nullptr) {
        posix::close(fd);
        return 0;
    }
    m_fd = fd;
    m_map = MemAreaInfo{p, physical, length, 0, static_cast<Int64>(address_of(p)) - physical};
    return 1;
}

void MemCache::Close() {
    if (m_fd < 0) return;
    posix::munmap(m_map.logical, m_map.size);
    posix::close(m_fd);
    m_fd = -1;
    m_map.Init(false);
    mb_isAllocated = false;
}

int MemCache::Allocate(UInt32 physical, const UInt32* sizes, UInt32 count, MemAreaInfo* out) {
    if (mb_isAllocated || count > kMaxRecords || m_fd < 0 || physical < m_map.physical) return 0;
    UInt64 total = 0;
    for (UInt32 i = 0; i < count; ++i) total += sizes[i];
    if (UInt64{physical - m_map.physical} + total > m_map.size) return 0;
    MemInfo::LayOutAreas(out, sizes, count, physical, static_cast<UInt32>(static_cast<UInt64>(m_map.offset)),
                         static_cast<UInt32>(static_cast<UInt64>(m_map.offset) >> 32));
    mb_isAllocated = true;
    return 1;
}

void MemCache::Free() { mb_isAllocated = false; }

namespace {

// Aligned 32-bit reads and writes of device memory.
UInt32 load_word(uintptr_t aligned) { return *reinterpret_cast<volatile const UInt32*>(aligned); }
void store_word(uintptr_t aligned, UInt32 value) { *reinterpret_cast<volatile UInt32*>(aligned) = value; }

// The byte at p, read through its aligned word.
UInt8 byte_at(uintptr_t p) { return static_cast<UInt8>(load_word(p & ~uintptr_t{3}) >> ((p & 3) * 8)); }

// Four bytes from p (any alignment), assembled from the two neighbouring words.
UInt32 word_from(uintptr_t p) {
    uintptr_t base = p & ~uintptr_t{3};
    UInt32 shift = static_cast<UInt32>(p & 3) * 8;
    UInt32 low = load_word(base);
    if (shift == 0) return low;
    return (low >> shift) | (load_word(base + 4) << (32 - shift));
}

// Stores the bytes of `value` selected by `mask` into the aligned word at `aligned`.
void merge_word(uintptr_t aligned, UInt32 value, UInt32 mask) {
    if (mask == 0xFFFFFFFFu) store_word(aligned, value);
    else store_word(aligned, (load_word(aligned) & ~mask) | (value & mask));
}

}  // namespace

void MemCache::WordCopy(void* destination, const void* source, UInt32 n) {
    uintptr_t d = address_of(destination);
    uintptr_t s = address_of(source);
    uintptr_t end = d + n;
    while (d < end) {
        uintptr_t aligned = d & ~uintptr_t{3};
        UInt32 first = static_cast<UInt32>(d - aligned);
        UInt32 count = static_cast<UInt32>(end - d < 4 - first ? end - d : 4 - first);
        UInt32 value = 0, mask = 0;
        if (first == 0 && count == 4) {
            value = word_from(s);
            mask = 0xFFFFFFFFu;
        } else {
            for (UInt32 i = 0; i < count; ++i) {
                value |= UInt32{byte_at(s + i)} << ((first + i) * 8);
                mask |= 0xFFu << ((first + i) * 8);
            }
        }
        merge_word(aligned, value, mask);
        d += count;
        s += count;
    }
}

Int32 MemCache::WordCompare(const void* a, const void* b, UInt32 n) {
    uintptr_t pa = address_of(a);
    uintptr_t pb = address_of(b);
    for (UInt32 done = 0; done < n; done += 4) {
        UInt32 count = n - done < 4 ? n - done : 4;
        UInt32 wa = 0, wb = 0;
        if (count == 4) {
            wa = word_from(pa + done);
            wb = word_from(pb + done);
        } else {
            for (UInt32 i = 0; i < count; ++i) {
                wa |= UInt32{byte_at(pa + done + i)} << (i * 8);
                wb |= UInt32{byte_at(pb + done + i)} << (i * 8);
            }
        }
        if (wa != wb) return static_cast<Int32>(wa - wb);
    }
    return 0;
}

void MemCache::WordFill(void* destination, UInt8 value, UInt32 n) {
    uintptr_t d = address_of(destination);
    uintptr_t end = d + n;
    UInt32 pattern = value * 0x01010101u;
    while (d < end) {
        uintptr_t aligned = d & ~uintptr_t{3};
        UInt32 first = static_cast<UInt32>(d - aligned);
        UInt32 count = static_cast<UInt32>(end - d < 4 - first ? end - d : 4 - first);
        UInt32 mask = count == 4 ? 0xFFFFFFFFu : ((count == 4 ? 0 : (1u << (count * 8)) - 1) << (first * 8));
        merge_word(aligned, pattern, mask);
        d += count;
    }
}
