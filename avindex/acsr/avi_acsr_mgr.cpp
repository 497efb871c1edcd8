// The accessor manager: the registry of the accessors, the heap with its backup cache and
// library regions, the shared services it starts, its log messages and dumps; and the
// accessor's memory-mode object that asks it for a library region.
#include <algorithm>
#include <cstring>
#include <new>

#include "avindex/acsr/avi_acsr.h"
#include "avindex/port/avi_dump_line.h"
#include "avindex/port/avi_dsc_mon.h"
#include "avindex/lib/avi_lib.h"
#include "platform/sys/sys.h"

namespace {

// 0 before Init and after Fin, 1 while the manager is ready; most entry points refuse to work at
// any other value than 1.
uint32_t s_state = 0;
// One block for all accessors: the backup cache lies in the first s_backupCacheSize bytes, and the
// library regions share the rest up to s_heapSize.
uint8_t* s_heap = nullptr;
// The registry, s_registMax rows long. A row with a null accessor is free.
CS_AviAcsrMgr::Row* s_acsrInfo = nullptr;
uint8_t s_bValidLock = 0;
uint32_t s_registMax = 0;
uint32_t s_heapDivCount = 0;
uint32_t s_backupCacheSize = 0;
uint32_t s_heapSize = 0;
// When set, SetMemMode may take the regions of other accessors to satisfy a request that finds no
// room.
uint8_t s_bForceDetach = 0;

// Made at first use, which C++ guarantees to happen once even with several threads, and never
// deleted, so it remains usable during program exit.
sys::Mutex& avi_mgr_lock() {
    static sys::Mutex* lock = new sys::Mutex;
    return *lock;
}

unsigned long avi_addr(const void* p) { return static_cast<unsigned long>(reinterpret_cast<uintptr_t>(p)); }

void avi_mgr_trace(const char* function, const char* text) {
    if ((AviDscMon::GetMonLevel() & AviDscMon::kLevelValues) != 0)
        AviDscMon::Print(AviDscMon::kPrefixNone, 0, "[CS_AviAcsrMgr][%s]:%s\n", function, text);
}
void avi_mgr_trace_value(const char* function, const char* text, unsigned long value) {
    if ((AviDscMon::GetMonLevel() & AviDscMon::kLevelValues) != 0)
        AviDscMon::Print(AviDscMon::kPrefixNone, 0, "[CS_AviAcsrMgr][%s]:%s = 0x%lX\n", function, text, value);
}

// An error: on the error channel and as a manager message in the binary log.
uint32_t avi_mgr_error(uint32_t code, const char* function, const char* text, uint32_t line) {
    if ((AviDscMon::GetMonLevel() & AviDscMon::kLevelError) != 0)
        AviDscMon::Print(AviDscMon::kPrefixNone, 1, "[CS_AviAcsrMgr][%s]:Error:%s\n", function, text);
    // The code itself goes into neither message; it is only handed back, so that a caller can
    // report and return in one statement.
    CS_AviAcsrMgr::SetLog(4143, 0, line, text, 0);
    return code;
}
void avi_mgr_error_value(const char* function, const char* text, unsigned long value, uint32_t line) {
    if ((AviDscMon::GetMonLevel() & AviDscMon::kLevelError) != 0)
        AviDscMon::Print(AviDscMon::kPrefixNone, 1, "[CS_AviAcsrMgr][%s]:Error:%s = 0x%lX\n", function, text, value);
    // The record holds 32-bit values, so a wider address loses its upper half here; the text
    // message above is given the unsigned long.
    CS_AviAcsrMgr::SetLog(4144, 0, line, text, static_cast<uint32_t>(value));
}

// The null test matters: free rows have a null accessor, and a null argument would otherwise match
// one of them. The search takes no lock of its own.
CS_AviAcsrMgr::Row* avi_row_of(const CS_AviAcsr* accessor) {
    if (s_acsrInfo == nullptr || accessor == nullptr) return nullptr;
    for (uint32_t i = 0; i < s_registMax; ++i)
        if (s_acsrInfo[i].accessor == accessor) return &s_acsrInfo[i];
    return nullptr;
}

// The settings go out as error messages because they accompany a refused Init. The line is the
// caller's, so the record shows which refusal it was.
void avi_log_settings(uint32_t line) {
    avi_mgr_error_value("Init", "s_heapSize       ", s_heapSize, line);
    avi_mgr_error_value("Init", "s_backupCacheSize", s_backupCacheSize, line);
    avi_mgr_error_value("Init", "s_registMax      ", s_registMax, line);
    avi_mgr_error_value("Init", "s_heapDivCount   ", s_heapDivCount, line);
    avi_mgr_error_value("Init", "s_bForceDetach   ", s_bForceDetach, line);
}

}  // namespace

// Also cleans up after an Init that stopped half way, as deleting a null pointer does nothing. It
// leaves s_state and the size settings to its callers, and it does not touch the registered
// accessors, which the manager does not own.
void CS_AviAcsrMgr::ReleaseResources() {
    s_bValidLock = 0;
    ::operator delete[](s_heap);
    s_heap = nullptr;
    ::operator delete[](s_acsrInfo);
    s_acsrInfo = nullptr;
    qmf_avi_stdio_Fin();
    qmf_avi_stdlib_Fin();
}

uint32_t CS_AviAcsrMgr::Init(const CS_AviAcsrMgrInitParam* param) {
    avi_mgr_trace("Init", "start");
    if (param == nullptr) {
        uint32_t r = avi_mgr_error(INT_ERCD_INVALID_PARAM, "Init", "invalid param.", __LINE__);
        avi_log_settings(__LINE__);
        // A manager at work keeps its heap and registry: its accessors' regions lie in them.
        if (s_state == 0) ReleaseResources();
        return r;
    }
    // A second Init without a Fin is refused and changes nothing, since accessors may be using the
    // heap.
    if (s_state != 0) {
        avi_log_settings(__LINE__);
        return avi_mgr_error(INT_ERCD_SEQUENCE, "Init", "invalid state.", __LINE__);
    }
    // A division count of 0 or one that leaves divisions of no size cannot be used.
    if (param->heapDivCount == 0 || param->registMax == 0 || param->backupCacheSize >= param->heapSize ||
        (param->heapSize - param->backupCacheSize) / param->heapDivCount == 0) {
        // The order of the conditions counts: the zero count is ruled out before the division, and
        // the cache size is compared before the subtraction, which could wrap. A heap of 1000 with
        // a cache of 200 and 900 divisions gives 800 / 900 = 0 and is refused.
        avi_log_settings(__LINE__);
        return avi_mgr_error(INT_ERCD_INVALID_PARAM, "Init", "invalid param.", __LINE__);
    }
    CS_AviFileIf::Init();
    CS_AviLog::Open(reinterpret_cast<void*>(static_cast<uintptr_t>(param->debugMessageHandle)));
    s_heapSize = param->heapSize;
    s_backupCacheSize = param->backupCacheSize;
    s_registMax = param->registMax;
    s_heapDivCount = param->heapDivCount;
    s_bForceDetach = param->forceDetach;
    s_heap = static_cast<uint8_t*>(CS_AviMem::NewArray(s_heapSize, "CS_AviAcsrMgr::s_heap"));
    avi_mgr_trace_value("Init", "s_heap", avi_addr(s_heap));
    avi_mgr_trace_value("Init", "s_heapSize", s_heapSize);
    avi_mgr_trace_value("Init", "s_backupCacheSize", s_backupCacheSize);
    bool ok = s_heap != nullptr;
    if (ok) {
        s_acsrInfo = static_cast<Row*>(CS_AviMem::NewArray(sizeof(Row) * s_registMax, "CS_AviAcsrMgr::s_acsrInfo"));
        ok = s_acsrInfo != nullptr;
    }
    if (ok) {
        // Zeroed memory is what makes every row free, as GetEmptyIndex looks for a null accessor.
        std::memset(static_cast<void*>(s_acsrInfo), 0, sizeof(Row) * s_registMax);
        // Called for its side effect: the lock exists before the first accessor registers.
        avi_mgr_lock();
        s_bValidLock = 1;
        CS_AviMon::ResetRegistry();
        // The second service is not started when the first one fails. Both are set up for as many
        // users as the registry has rows.
        ok = qmf_avi_stdio_Init(s_registMax) == 0 && qmf_avi_stdlib_Init(s_registMax) == 0;
    }
    // One exit for every failure of the allocations and services, all reported as INT_ERCD_MALLOC.
    // The settings are logged before they are cleared, and s_state is still 0, so Init may be
    // tried again.
    if (!ok) {
        uint32_t r = avi_mgr_error(INT_ERCD_MALLOC, "Init", "alloc.", __LINE__);
        avi_log_settings(__LINE__);
        ReleaseResources();
        s_registMax = s_heapDivCount = s_backupCacheSize = s_heapSize = 0;
        s_bForceDetach = 0;
        return r;
    }
    // Set only when everything stands, because this value opens the other entry points.
    s_state = 1;
    avi_mgr_trace("Init", "end");
    return 0;
}

// Does nothing unless the manager is ready, so it may be called repeatedly. The accessors are not
// unloaded, and their regions and cache slices vanish with the heap, so they must have given up
// their engines before.
uint32_t CS_AviAcsrMgr::Fin() {
    if (s_state == 1) {
        ReleaseResources();
        s_registMax = s_heapDivCount = s_backupCacheSize = s_heapSize = 0;
        s_state = 0;
        s_bForceDetach = 0;
    }
    return 0;
}

// Answers in any state, which makes it the way to ask whether Init is still needed.
uint32_t CS_AviAcsrMgr::GetState(uint32_t* v32Bit) {
    if (v32Bit == nullptr) return avi_mgr_error(INT_ERCD_INVALID_PARAM, "GetState", "invalid parameter.", __LINE__);
    *v32Bit = s_state;
    return 0;
}

uint8_t* CS_AviAcsrMgr::GetHeap() { return s_heap; }

uint32_t CS_AviAcsrMgr::RegistAcsr(CS_AviAcsr* accessor) {
    if (s_state != 1) return avi_mgr_error(INT_ERCD_SEQUENCE, "RegistAcsr", "invalid state.", __LINE__);
    sys::Mutex& lock = avi_mgr_lock();
    lock.lock();
    uint32_t r = 0;
    // A duplicate is refused because avi_row_of stops at the first match, and a second row would
    // never be found.
    if (accessor == nullptr || avi_row_of(accessor) != nullptr) {
        r = avi_mgr_error(INT_ERCD_INVALID_PARAM, "RegistAcsr", "registed or invalid id.", __LINE__);
    } else {
        uint32_t i = GetEmptyIndex();
        if (i >= s_registMax) r = avi_mgr_error(INT_ERCD_ID_FULL, "RegistAcsr", "id full.", __LINE__);
        else {
            // A new row has neither cache slice nor region; both are assigned when the accessor
            // first asks for engine memory.
            s_acsrInfo[i] = Row{accessor, nullptr, 0, nullptr, 0};
            avi_mgr_trace_value("RegistAcsr", "regist id.", avi_addr(accessor));
        }
    }
    lock.unlock();
    return r;
}

// Clearing the row also frees its cache slice and region for others. The accessor is not told, so
// it must no longer have an engine working in them.
uint32_t CS_AviAcsrMgr::UnregistAcsr(CS_AviAcsr* accessor) {
    if (s_state != 1) return avi_mgr_error(INT_ERCD_SEQUENCE, "UnregistAcsr", "invalid state.", __LINE__);
    sys::Mutex& lock = avi_mgr_lock();
    lock.lock();
    uint32_t r = 0;
    Row* row = avi_row_of(accessor);
    if (row == nullptr) {
        avi_mgr_error_value("UnregistAcsr", "invalid parameter : acsrId", avi_addr(accessor), __LINE__);
        r = INT_ERCD_INVALID_PARAM;
    } else {
        *row = Row{};
        avi_mgr_trace_value("UnregistAcsr", "unregist id.", avi_addr(accessor));
    }
    lock.unlock();
    return r;
}

// s_registMax, one past the last index, stands for not found; GetEmptyIndex uses the same value
// for a full registry.
uint32_t CS_AviAcsrMgr::GetRegistIndex(const CS_AviAcsr* accessor) {
    if (s_state != 1) return s_registMax;
    const Row* row = avi_row_of(accessor);
    return row == nullptr ? s_registMax : static_cast<uint32_t>(row - s_acsrInfo);
}

uint32_t CS_AviAcsrMgr::GetEmptyIndex() {
    if (s_state != 1 || s_acsrInfo == nullptr) return s_registMax;
    for (uint32_t i = 0; i < s_registMax; ++i)
        if (s_acsrInfo[i].accessor == nullptr) return i;
    return s_registMax;
}

// Finds the accessor a region of one or two divisions by trying places one division apart, upwards
// from the end of the cache for direction 0 and downwards from the heap's end for direction 1. It
// takes no lock, as SetMemMode already holds it.
uint8_t* CS_AviAcsrMgr::NewHeap(CS_AviAcsr* accessor, uint32_t memoryMode, uint32_t direction, CS_AviMem* mem) {
    if (s_state != 1) {
        avi_mgr_error(0, "NewHeap", "invalid state.", __LINE__);
        return nullptr;
    }
    Row* row = avi_row_of(accessor);
    if (row == nullptr || mem == nullptr) {
        avi_mgr_error_value("NewHeap", "invalid parameter : acsrId   ", avi_addr(accessor), __LINE__);
        avi_mgr_error_value("NewHeap", "                    idx      ", GetRegistIndex(accessor), __LINE__);
        avi_mgr_error_value("NewHeap", "                    pHeapSize", avi_addr(mem), __LINE__);
        return nullptr;
    }
    // From here on a failure leaves 0 as the size, so no figure from an earlier region survives.
    mem->m_heapSize = 0;
    // With a heap of 1000, a cache of 200 and four divisions, div is 200. Bytes left over by the
    // division belong to no division.
    const uint32_t div = (s_heapSize - s_backupCacheSize) / s_heapDivCount;
    if (memoryMode > 1 || direction > 1) {
        avi_mgr_error(0, "NewHeap", "invalid param.", __LINE__);
        return nullptr;
    }
    // Computed in 64 bits so that doubling a large division cannot overflow.
    const uint64_t size = memoryMode == 0 ? div : uint64_t(2) * div;
    // Positions as offsets from the heap's start; the library area is [low, high).
    const int64_t low = s_backupCacheSize, high = s_heapSize;
    // Signed offsets let a downward search step below the library area and be caught by the bounds
    // test instead of wrapping round.
    int64_t start = direction == 0 ? low : high - static_cast<int64_t>(size);
    // A region of the right size is used again where it lies, whatever the direction asked for.
    // For another size the row is reset, its cache slice included, so SetFixDivideWritableAvi
    // later assigns a slice anew.
    if (row->memory != nullptr) {
        if (row->memorySize == size) {
            avi_mgr_trace("NewHeap", "used memory.");
            mem->m_heapSize = row->memorySize;
            return row->memory;
        }
        *row = Row{row->accessor, nullptr, 0, nullptr, 0};
    }
    avi_mgr_trace_value("NewHeap", "memoryAddr", avi_addr(s_heap + start));
    avi_mgr_trace_value("NewHeap", "divMemorySize", div);
    avi_mgr_trace_value("NewHeap", "memorySize", static_cast<unsigned long>(size));
    // A region meeting another (a shared bound counts) moves on by one division and is
    // checked against every row again.
    for (uint32_t i = 0; i < s_registMax;) {
        // The requester's own row has no region by now, so it cannot block itself.
        const Row& other = s_acsrInfo[i];
        bool hit = false;
        if (other.memory != nullptr || other.memorySize != 0) {
            const int64_t a = other.memory - s_heap, e = a + other.memorySize;
            const int64_t end = start + static_cast<int64_t>(size);
            // Both bounds count as inside. With div 200 and another region at 200 to 400, an
            // upward search is hit at 200 and again at 400, where the bounds touch, and settles at
            // 600.
            hit = (start >= a && start <= e) || (end >= a && end <= e);
        }
        if (hit) {
            start += direction == 0 ? div : -static_cast<int64_t>(div);
            // The scan begins again because the new place may meet a row that was already passed.
            // It still ends, since start moves in one direction only and the bounds test below
            // stops it.
            i = 0;
        } else {
            ++i;
        }
        // Tested inside the loop, after each move and also for the first place, which may already
        // lie outside when two divisions do not fit. Init guarantees at least one row, so the test
        // runs at least once.
        if (start + static_cast<int64_t>(size) > high || start < low) {
            avi_mgr_error(0, "NewHeap", "empty memory.", __LINE__);
            return nullptr;
        }
    }
    // The row is written only once a place is found, so a failed search reserves nothing.
    row->memory = s_heap + start;
    row->memorySize = static_cast<uint32_t>(size);
    mem->m_heapSize = static_cast<uint32_t>(size);
    avi_mgr_trace_value("NewHeap", "*pHeapSize", static_cast<unsigned long>(size));
    avi_mgr_trace_value("NewHeap", "end : memoryAddr", avi_addr(row->memory));
    return row->memory;
}

// Under the lock, asks NewHeap for a region and, if there is no room and detaching is allowed,
// clears the other accessors out and asks once more.
uint32_t CS_AviAcsrMgr::SetMemMode(CS_AviAcsr* accessor, uint32_t memoryMode, uint32_t direction,
                                   uint8_t** regionAddress, CS_AviMem* mem) {
    if (s_state != 1) return avi_mgr_error(INT_ERCD_SEQUENCE, "SetMemMode", "invalid state.", __LINE__);
    sys::Mutex& lock = avi_mgr_lock();
    lock.lock();
    uint32_t r = 0;
    if (avi_row_of(accessor) == nullptr || regionAddress == nullptr || mem == nullptr) {
        avi_mgr_error_value("SetMemMode", "invalid parameter : acsrId    ", avi_addr(accessor), __LINE__);
        avi_mgr_error_value("SetMemMode", "                    idx       ", GetRegistIndex(accessor), __LINE__);
        avi_mgr_error_value("SetMemMode", "                    ppHeapAddr", avi_addr(regionAddress), __LINE__);
        avi_mgr_error_value("SetMemMode", "                    pHeapSize ", avi_addr(mem), __LINE__);
        lock.unlock();
        return INT_ERCD_INVALID_PARAM;
    }
    *regionAddress = NewHeap(accessor, memoryMode, direction, mem);
    if (*regionAddress == nullptr && s_bForceDetach != 0) {
        avi_mgr_error(0, "SetMemMode", "detach.", __LINE__);
        // Every region is taken back, not just enough of them. The loop stops at the first error,
        // with the rows before it already detached.
        for (uint32_t i = 0; i < s_registMax && r == 0; ++i) {
            Row& row = s_acsrInfo[i];
            if (row.accessor == nullptr || row.memory == nullptr) continue;
            // The others must drop their engines while the region is still theirs. The requester
            // is not unloaded, as it is just making an engine.
            if (row.accessor != accessor) row.accessor->UnloadAVIndex();
            r = DeleteHeap(row.accessor, row.memory);
            if (r != 0) avi_mgr_error_value("SetMemMode", "DeleteHeap : errCd", r, __LINE__);
        }
        // May still find no room. The method then returns 0 with a null region, so a caller has to
        // test both, as SetMemory does.
        if (r == 0) *regionAddress = NewHeap(accessor, memoryMode, direction, mem);
    }
    lock.unlock();
    return r;
}

// Only the row forgets the region; the bytes stay part of the one heap block. The address must
// match the recorded one, and the cache slice is kept.
uint32_t CS_AviAcsrMgr::DeleteHeap(CS_AviAcsr* accessor, const uint8_t* regionAddress) {
    if (s_state != 1) return avi_mgr_error(INT_ERCD_SEQUENCE, "DeleteHeap", "invalid state.", __LINE__);
    Row* row = avi_row_of(accessor);
    if (row == nullptr || row->memory == nullptr || row->memory != regionAddress)
        return avi_mgr_error(INT_ERCD_INVALID_PARAM, "DeleteHeap", "invalid parameter.", __LINE__);
    row->memory = nullptr;
    row->memorySize = 0;
    return 0;
}

// Gives an accessor without a cache an equal share of it; one that already has a slice keeps it
// and the call succeeds.
uint32_t CS_AviAcsrMgr::SetFixDivideWritableAvi(CS_AviAcsr* accessor) {
    if (s_state != 1) return avi_mgr_error(INT_ERCD_SEQUENCE, "SetFixDivideWritableAvi", "invalid state.", __LINE__);
    sys::Mutex& lock = avi_mgr_lock();
    lock.lock();
    uint32_t r = 0;
    Row* row = avi_row_of(accessor);
    if (row == nullptr) {
        r = avi_mgr_error(INT_ERCD_INVALID_PARAM, "SetFixDivideWritableAvi", "invalid id.", __LINE__);
    } else if (row->backupCache == nullptr && row->backupCacheSize == 0) {
        // Divided by the registry's size, not by the accessors present: a cache of 200 with four
        // rows gives slices of 50 even for a single accessor.
        const uint32_t slice = s_backupCacheSize / s_registMax;
        uint8_t* candidate = s_heap;
        // Slices of no size cannot be moved apart: each accessor gets the empty one at the
        // heap's start.
        for (uint32_t i = 0; slice != 0 && i < s_registMax;) {
            // Each step forward is caused by a different row, and the accessor's own row has no
            // slice, so there are at most s_registMax - 1 steps and the candidate stays within the
            // cache.
            if (s_acsrInfo[i].backupCache == candidate) {
                candidate += slice;
                i = 0;
            } else {
                ++i;
            }
        }
        // On the way to a new engine the accessor holds none yet and only remembers the slice; an
        // engine already held gets it at once.
        uint32_t e = accessor->SetWritableAvi(candidate, slice);
        if (e != 0) {
            avi_mgr_error_value("SetFixDivideWritableAvi", "CS_AviAcsr::SetWritableAvi(pCache) = errCd", e, __LINE__);
            r = INT_ERCD_INTERNAL;
        } else {
            // Recorded only after the accessor has accepted the slice, so a failure leaves the row
            // without one and a later call can try again.
            row->backupCache = candidate;
            row->backupCacheSize = slice;
        }
    }
    lock.unlock();
    return r;
}

// Divides the whole cache anew between one or two accessors; any others that had a slice lose it.
uint32_t CS_AviAcsrMgr::SetWritableAvi(CS_AviAcsr* accessorId1, CS_AviAcsr* accessorId2) {
    if (s_state != 1) return avi_mgr_error(INT_ERCD_SEQUENCE, "SetWritableAvi", "invalid state.", __LINE__);
    avi_mgr_trace_value("SetWritableAvi", "acsrId1", avi_addr(accessorId1));
    avi_mgr_trace_value("SetWritableAvi", "acsrId2", avi_addr(accessorId2));
    uint32_t bankNum = 0;
    for (CS_AviAcsr* id : {accessorId1, accessorId2}) {
        // Either argument may be null, which asks for a single holder.
        if (id == nullptr) continue;
        if (avi_row_of(id) == nullptr) return avi_mgr_error(INT_ERCD_INVALID_PARAM, "SetWritableAvi", "invalid id.", __LINE__);
        ++bankNum;
    }
    // Catches two nulls as well as the same accessor twice, so bankNum is 1 or 2 when the cache is
    // divided by it.
    if (accessorId1 == accessorId2) return avi_mgr_error(INT_ERCD_INVALID_PARAM, "SetWritableAvi", "same id.", __LINE__);
    avi_mgr_trace_value("SetWritableAvi", "bankNum", bankNum);
    // All old slices are withdrawn first, because the new ones are cut differently and would
    // overlap caches still in use. An error ends the call with the rows before it already without
    // a cache.
    for (uint32_t i = 0; i < s_registMax; ++i) {
        Row& row = s_acsrInfo[i];
        if (row.accessor == nullptr || row.backupCache == nullptr) continue;
        uint32_t e = row.accessor->SetWritableAvi(nullptr, 0);
        if (e != 0) {
            avi_mgr_error_value("SetWritableAvi", "CS_AviAcsr::SetWritableAvi(NULL) = errCd", e, __LINE__);
            return e;
        }
        row.backupCache = nullptr;
        row.backupCacheSize = 0;
    }
    // One accessor gets the whole cache, two get half each: 200 gives 200 or 100.
    const uint32_t slice = s_backupCacheSize / bankNum;
    uint8_t* address = s_heap;
    // The slices follow the order of the registry rows, not that of the arguments.
    for (uint32_t i = 0; i < s_registMax; ++i) {
        Row& row = s_acsrInfo[i];
        if (row.accessor == nullptr || (row.accessor != accessorId1 && row.accessor != accessorId2)) continue;
        uint32_t e = row.accessor->SetWritableAvi(address, slice);
        if (e != 0) {
            avi_mgr_error_value("SetWritableAvi", "CS_AviAcsr::SetWritableAvi(pCache) = errCd", e, __LINE__);
            return e;
        }
        row.backupCache = address;
        row.backupCacheSize = slice;
        address += slice;
    }
    return 0;
}

namespace {

// Free rows are skipped before take is asked, so the predicates see registered accessors only. A
// refused call leaves the caller's count untouched.
uint32_t avi_count(const char* function, uint32_t* count, bool (*take)(const CS_AviAcsrMgr::Row&)) {
    if (s_state != 1) return avi_mgr_error(INT_ERCD_SEQUENCE, function, "invalid state.", __LINE__);
    if (count == nullptr) return avi_mgr_error(INT_ERCD_INVALID_PARAM, function, "invalid parameter.", __LINE__);
    *count = 0;
    for (uint32_t i = 0; i < s_registMax; ++i)
        if (s_acsrInfo[i].accessor != nullptr && take(s_acsrInfo[i])) ++*count;
    return 0;
}

}  // namespace

uint32_t CS_AviAcsrMgr::GetRegistAcsrCount(uint32_t* count) {
    return avi_count("GetRegistAcsrCount", count, [](const Row&) { return true; });
}
uint32_t CS_AviAcsrMgr::GetWritableAcsrCount(uint32_t* count) {
    return avi_count("GetWritableAcsrCount", count, [](const Row& r) { return r.backupCache != nullptr; });
}
uint32_t CS_AviAcsrMgr::GetHeapAllocatedAcsrCount(uint32_t* count) {
    return avi_count("GetHeapAllocatedAcsrCount", count, [](const Row& r) { return r.memory != nullptr; });
}

// An unknown or null accessor is an answer, flag 0, and not an error.
uint32_t CS_AviAcsrMgr::GetRegistAcsrInfo(const CS_AviAcsr* accessor, uint8_t* flag) {
    if (s_state != 1) return avi_mgr_error(INT_ERCD_SEQUENCE, "GetRegistAcsrInfo", "invalid state.", __LINE__);
    if (flag == nullptr) return avi_mgr_error(INT_ERCD_INVALID_PARAM, "GetRegistAcsrInfo", "invalid parameter.", __LINE__);
    *flag = avi_row_of(accessor) != nullptr ? 1 : 0;
    return 0;
}

uint32_t CS_AviAcsrMgr::GetWritableAcsrInfo(const CS_AviAcsr* accessor, uint8_t* flag, uint8_t** address, uint32_t* size) {
    if (s_state != 1) return avi_mgr_error(INT_ERCD_SEQUENCE, "GetWritableAcsrInfo", "invalid state.", __LINE__);
    if (flag == nullptr || address == nullptr || size == nullptr)
        return avi_mgr_error(INT_ERCD_INVALID_PARAM, "GetWritableAcsrInfo", "invalid parameter.", __LINE__);
    // An accessor that is not registered gets a null address, size 0 and flag 0, the same answer
    // as a registered one without a cache.
    const Row* row = avi_row_of(accessor);
    *address = row != nullptr ? row->backupCache : nullptr;
    *size = row != nullptr ? row->backupCacheSize : 0;
    *flag = *address != nullptr ? 1 : 0;
    return 0;
}

// Works as GetWritableAcsrInfo does, for the library region in place of the cache slice.
uint32_t CS_AviAcsrMgr::GetHeapAllocatedAcsrInfo(const CS_AviAcsr* accessor, uint8_t* flag, uint8_t** address,
                                                 uint32_t* size) {
    if (s_state != 1) return avi_mgr_error(INT_ERCD_SEQUENCE, "GetHeapAllocatedAcsrInfo", "invalid state.", __LINE__);
    if (flag == nullptr || address == nullptr || size == nullptr)
        return avi_mgr_error(INT_ERCD_INVALID_PARAM, "GetHeapAllocatedAcsrInfo", "invalid parameter.", __LINE__);
    const Row* row = avi_row_of(accessor);
    *address = row != nullptr ? row->memory : nullptr;
    *size = row != nullptr ? row->memorySize : 0;
    *flag = *address != nullptr ? 1 : 0;
    return 0;
}

uint32_t CS_AviAcsrMgr::SetLog(uint32_t recordCode, uint32_t level, uint32_t line, const char* text, uint32_t value) {
    if (text == nullptr) return INT_ERCD_INVALID_PARAM;
    char buffer[15];
    // Short texts are padded with blanks and long ones cut; there is no terminator, since the
    // characters are copied out by count.
    std::memset(buffer, ' ', sizeof buffer);
    std::memcpy(buffer, text, std::min<size_t>(std::strlen(text), sizeof buffer));
    uint32_t values[15] = {line};
    // Slot 0 holds the line. A 4144 record gives its last slot to the value and has room for 13
    // characters, the other kind for 14: "s_backupCacheSize" appears as "s_backupCache" followed
    // by the number.
    const int chars = recordCode == 4144 ? 13 : 14;
    // The cast keeps characters above 127 from being sign-extended into large numbers.
    for (int i = 0; i < chars; ++i) values[1 + i] = static_cast<uint8_t>(buffer[i]);
    if (recordCode == 4144) values[14] = value;
    CS_AviLog::WriteValues(recordCode, 200, level, 15, values);
    return 0;
}

// Works in any state: without a registry it prints no rows and shows the maximum as 0.
void CS_AviAcsrMgr::Dump() {
    avi_mon_DumpLine("\n");
    avi_mon_DumpLine("===========================\n");
    avi_mon_DumpLine("AVIndex Accesser Manager\n");
    avi_mon_DumpLine("===========================\n");
    avi_mon_DumpLine("  status       : %s\n", s_state != 0 ? "STATE_READY" : "STATE_NOT_READY");
    avi_mon_DumpLine("  heap address : 0x%08lx\n", avi_addr(s_heap));
    for (uint32_t i = 0; i < s_registMax && s_acsrInfo != nullptr; ++i) {
        const Row& r = s_acsrInfo[i];
        avi_mon_DumpLine("  ==== Regist Accesser [%ld] ====\n", static_cast<long>(i));
        avi_mon_DumpLine("    Acsr ID              : 0x%08lx\n", avi_addr(r.accessor));
        avi_mon_DumpLine("    backup cache address : 0x%08lx\n", avi_addr(r.backupCache));
        avi_mon_DumpLine("    backup cache size    : 0x%08lx\n", static_cast<unsigned long>(r.backupCacheSize));
        avi_mon_DumpLine("    memory address       : 0x%08lx\n", avi_addr(r.memory));
        avi_mon_DumpLine("    memory size          : 0x%08lx\n", static_cast<unsigned long>(r.memorySize));
    }
    avi_mon_DumpLine("  Regist Max        : %lu\n",
                     static_cast<unsigned long>(s_acsrInfo != nullptr ? s_registMax : 0));
    avi_mon_DumpLine("  Heap Divide Count : %lu\n", static_cast<unsigned long>(s_heapDivCount));
    avi_mon_DumpLine("  Backup Cache Size : %lu\n", static_cast<unsigned long>(s_backupCacheSize));
    avi_mon_DumpLine("  Heap Size         : %lu\n", static_cast<unsigned long>(s_heapSize));
    avi_mon_DumpLine("  s_bForceDetach    : %s\n", s_bForceDetach != 0 ? "true" : "false");
    avi_mon_DumpLine("\n");
}

// Returns 1 only when at least one accessor was dumped; a manager that is not ready or has none
// prints a message and returns 0.
uint32_t CS_AviAcsrMgr::DumpAll() {
    if (s_state != 1) {
        CS_AviMon::PrintMsg("\nCS_AviAcsrMgr is not ready.\n", 0, 1);
        return 0;
    }
    Dump();
    uint32_t dumped = 0;
    for (uint32_t i = 0; i < s_registMax; ++i) {
        if (s_acsrInfo[i].accessor == nullptr) continue;
        s_acsrInfo[i].accessor->Dump();
        ++dumped;
    }
    if (dumped == 0) {
        CS_AviMon::PrintMsg("\nCS_AviAcsr Object is not exist.\n", 0, 1);
        return 0;
    }
    return 1;
}

// ---- the accessor's memory-mode object -----------------------------------------------------

uint32_t CS_AviMem::SetMemory(CS_AviAcsr* accessor, uint32_t function, uint32_t direction, uint32_t size) {
    if (m_pLog != nullptr) m_pLog->LogFuncCall(4, function);
    if (accessor == nullptr) return ReturnError(INT_ERCD_INTERNAL, function, __LINE__);
    uint8_t* region = nullptr;
    // The memory mode is always 0 here, so an engine gets one division. This object is passed
    // along so that NewHeap can write the region's size into m_heapSize.
    uint32_t r = CS_AviAcsrMgr::SetMemMode(accessor, 0, direction, &region, this);
    // Stored before the result is judged, so after a failure m_pHeap shows whatever region came
    // back, null included.
    m_reqSize = size;
    m_pHeap = region;
    if (r != 0 || region == nullptr) return ReturnError(INT_ERCD_INTERNAL, function, __LINE__);
    // Needs the m_heapSize that SetMemMode has just filled in. The accessor's library memory
    // starts afresh in the region, so no engine of this accessor may still be using it.
    accessor->GetStdlib()->ResetManagedMemory(m_heapSize, region, size);
    // Comes after SetMemMode has released the manager's lock, which this call takes for itself. It
    // leads back into the accessor's SetWritableAvi when no slice is recorded yet.
    if (CS_AviAcsrMgr::SetFixDivideWritableAvi(accessor) != 0) return ReturnError(INT_ERCD_INTERNAL, function, __LINE__);
    return 0;
}

// Editor and agent search from the low end and the repairer from the high end, so the two kinds
// fill the library area from opposite sides. The numbers 0, 1 and 2 identify the three functions
// in the log.
uint32_t CS_AviMem::SetEditorMemory(CS_AviAcsr* accessor, uint32_t size) {
    return accessor != nullptr ? accessor->GetMem()->SetMemory(accessor, 0, 0, size) : INT_ERCD_INTERNAL;
}
uint32_t CS_AviMem::SetRepairerMemory(CS_AviAcsr* accessor, uint32_t size) {
    return accessor != nullptr ? accessor->GetMem()->SetMemory(accessor, 1, 1, size) : INT_ERCD_INTERNAL;
}
uint32_t CS_AviMem::SetAgentMemory(CS_AviAcsr* accessor, uint32_t size) {
    return accessor != nullptr ? accessor->GetMem()->SetMemory(accessor, 2, 0, size) : INT_ERCD_INTERNAL;
}
