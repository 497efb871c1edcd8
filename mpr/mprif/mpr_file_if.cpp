/*
 * Routes file operations to the registered media manager that serves a path or holds an open
 * handle, and turns the manager's result into an MPR code. Path calls pick the manager by its
 * prefix; handle calls look the handle up in the per-manager lists that Open fills and Close
 * empties. Where both locks are needed, the table lock is taken before the handle lock. An
 * operation keeps the table lock shared until the manager returns, so ClearRegisteredMMgrIf cannot
 * remove the entry meanwhile. A manager must be registered before a path on it can be opened.
 */
#include "mpr/mprif/mpr_file_if.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "mpr/mmgr/mmgr.h"
#include "mpr/mmgrif/mmgr_if.h"
#include "mpr/mprif/mpr_if_object.h"
#include "mpr/mprif/mprif_mcmd.h"
#include "mpr/utils/mpr_util_str.h"

// Entries 0 to m_mmgrInsNum - 1 are in use without gaps, in registration order; the rest are
// zeroed. The order matters: lookups walk from 0 and take the first entry that fits.
MprFileIfCore::Entry MprFileIfCore::m_mmgrInsTbl[MprFileIfCore::kMaxMMgrCount] = {};
// Bounds the lookups over m_mmgrInsTbl. It is raised after an entry's position is chosen and
// lowered as the last slot is wiped.
UInt32 MprFileIfCore::m_mmgrInsNum = 0;

namespace {

using Core = MprFileIfCore;

// The manager's close result on which a forced Close still drops the handle from its list. Without
// force the handle stays listed.
constexpr UInt32 kManagerNoMedium = 0x3100000B;

// Entry trace, printed only while the trace flag is on; errors go through fif_error, which does
// not look at that flag.
void fif_trace(const char* name) {
    if (!MprIfMcmd::mb_isFileIfTraceEnable) return;
    MprIfMcmd::m_fif.PutStr("[MPRFILE] ");
    MprIfMcmd::m_fif.PutStr(name);
    MprIfMcmd::m_fif.PutStr("\r\n");
}

// Hands the code back after printing, so a caller can report and return in one statement.
MPR::ErrCd fif_error(const char* text, MPR::ErrCd code) {
    MprIfMcmd::m_err.PutStr("[MPRFILE] Error : ");
    MprIfMcmd::m_err.PutStr(text);
    MprIfMcmd::m_err.PutStr("\r\n");
    return code;
}

// The answer when a lock was not obtained within Core::kLockTimeout, 10000 ms.
MPR::ErrCd fif_conflict() { return fif_error("Command conflicted and TimeOut!", MPR::ER_INTERNAL); }

// A lock held for a scope; Held() false after a timeout.
class FifLock {
public:
    // Waits in the constructor for at most the timeout. exclusive is 0 for a shared hold and 1 for
    // an exclusive one. A timeout raises nothing, so the user has to test Held() before touching
    // what the lock guards.
    FifLock(MprUtil_RwLock& lock, int exclusive)
        : m_lock(lock), m_held(lock.Lock(exclusive, Core::kLockTimeout) == MprUtil_RwLock::kOk) {}
    // A scope that timed out owns no hold, so there is nothing for it to give back.
    ~FifLock() {
        if (m_held) m_lock.Unlock();
    }
    // A copy would release the same hold a second time.
    FifLock(const FifLock&) = delete;
    FifLock& operator=(const FifLock&) = delete;
    bool Held() const { return m_held; }

private:
    MprUtil_RwLock& m_lock;
    bool m_held;
};

// Null covers two cases: no interface for the id, or an interface without a manager. Callers that
// report them differently test MMgrIf::FromHandle themselves first.
MMgr* fif_mmgr_of(UInt32 id) {
    MMgrIf* mmgrIf = MMgrIf::FromHandle(id);
    return mmgrIf != nullptr ? mmgrIf->GetMMgr() : nullptr;
}

// Frees the cells and leaves the list empty and reusable. It does not close the handles in the
// manager.
void fif_free_list(Core::HandleList* list) {
    for (Core::HandleCell* c = list->mp_first; c != nullptr;) {
        // Read before the delete, since the link lives in the cell being freed.
        Core::HandleCell* next = c->mp_next;
        delete c;
        c = next;
    }
    *list = {};
}

// The manager whose prefix begins the path (the caller holds the table lock shared).
MPR::ErrCd fif_by_path(const char* path, Core::Entry** out) {
    // Holds the answer of the latest prefix query alone. It decides the error after the loop: if
    // managers 0 and 1 are asked and only 1 fails, its code is returned; if only 0 fails, the
    // result is the "does not exsit" error.
    UInt32 lastQuery = 0;
    for (UInt32 i = 0; i < Core::m_mmgrInsNum; ++i) {
        Core::Entry& e = Core::m_mmgrInsTbl[i];
        char* prefix = nullptr;
        lastQuery = e.mp_mmgr->GetPathPrefix(&prefix);
        if (lastQuery != 0 || prefix == nullptr) continue;
        size_t length = std::strlen(prefix) % 256;
        if (MprUtil_StrNCaseCmp(path, prefix, static_cast<UInt32>(length)) != 0) continue;
        // The character after the prefix must be a separator. With prefix "A:", "A:/X" passes
        // because path[2] is '/', while "A:X" is refused here at once and later managers are not
        // tried.
        if (path[length] != '\\' && path[length] != '/') return fif_error("FilePath is not full path!", MPR::ER_INVALID_PARAM);
        if (MprIfMcmd::mb_isFileIfTraceEnable) MprIfMcmd::m_fif.PutStr(" prefix is OK.\r\n");
        *out = &e;
        return MPR::ER_OK;
    }
    // Reached when no prefix fitted, including an empty table, where lastQuery is still 0.
    if (lastQuery != 0) return MprIf::ConvertErrCd(lastQuery);
    return fif_error("File does not exsit!", MPR::ER_INVALID_PARAM);
}

// The manager whose list holds the handle (the caller holds the table lock shared).
MPR::ErrCd fif_by_handle(UInt32 handle, Core::Entry** out) {
    for (UInt32 i = 0; i < Core::m_mmgrInsNum; ++i) {
        // Taken anew for each list and released before the next one. The entry handed out stays
        // valid afterwards because it depends on the caller's table lock, not on this one.
        FifLock lock(Core::HandleLock(), 0);
        if (!lock.Held()) return fif_conflict();
        Core::HandleCell* cell = nullptr;
        // If two managers gave out the same handle number, the entry registered first is taken.
        if (Core::SearchHandleCell(Core::m_mmgrInsTbl[i].list.mp_first, handle, &cell) != 0) {
            *out = &Core::m_mmgrInsTbl[i];
            return MPR::ER_OK;
        }
    }
    return fif_error("Can't find handle!", MPR::ER_INVALID_PARAM);
}

// A path operation: the manager by path, then `call` on it, under the table lock shared.
template <typename Call>
MPR::ErrCd fif_path_op(const char* name, const char* path, Call call) {
    fif_trace(name);
    // Lives to the end of the function, so it covers `call` too. The entry is a pointer into the
    // table, and removing a manager shifts the entries after it.
    FifLock table(Core::TableLock(), 0);
    if (!table.Held()) return fif_conflict();
    Core::Entry* e = nullptr;
    MPR::ErrCd rc = fif_by_path(path, &e);
    if (rc != MPR::ER_OK) return rc;
    // `call` returns the manager's own 32-bit code; the conversion to an MPR code happens here, so
    // the lambdas must not convert.
    return MprIf::ConvertErrCd(call(e));
}

// A handle operation: finds the manager whose list holds the handle, then runs `call` on it. The
// handle lock is free again by then and only the shared table lock remains, so a long transfer
// does not keep Open from listing a new handle.
template <typename Call>
MPR::ErrCd fif_handle_op(const char* name, UInt32 handle, Call call) {
    fif_trace(name);
    FifLock table(Core::TableLock(), 0);
    if (!table.Held()) return fif_conflict();
    Core::Entry* e = nullptr;
    MPR::ErrCd rc = fif_by_handle(handle, &e);
    if (rc != MPR::ER_OK) return rc;
    return MprIf::ConvertErrCd(call(e->mp_mmgr));
}

}  // namespace

// Guards the handle lists. Created on first use and not destroyed, so it stays usable during
// static construction and at process exit.
MprUtil_RwLock& MprFileIfCore::HandleLock() {
    static auto* lock = new MprUtil_RwLock(0);
    return *lock;
}

// Guards which managers are in the table. Take it before HandleLock(), as the operations here do;
// the opposite order could deadlock against them.
MprUtil_RwLock& MprFileIfCore::TableLock() {
    static auto* lock = new MprUtil_RwLock(0);
    return *lock;
}

// Appends at the tail without looking for duplicates. The caller holds the handle lock
// exclusively. Adding 7 to a list holding 5 gives 5, 7 with mp_last on 7.
MPR::ErrCd MprFileIfCore::AddHandleCell(HandleList* list, UInt32 handle) {
    fif_trace("AddHandleCell");
    if (list->mp_first != nullptr && list->mp_last == nullptr) return fif_error("Unknown!", MPR::ER_INTERNAL);
    // The nothrow form turns lack of memory into a result code, which Open needs in order to close
    // the handle again.
    auto* cell = new (std::nothrow) HandleCell{handle, nullptr, nullptr};
    if (cell == nullptr) return MPR::ER_INTERNAL;
    if (list->mp_first == nullptr) {
        list->mp_first = list->mp_last = cell;
    } else {
        cell->mp_prev = list->mp_last;
        list->mp_last->mp_next = cell;
        list->mp_last = cell;
    }
    return MPR::ER_OK;
}

// Walks from the given cell and stops at the first match. out may be null, and is left untouched
// when nothing matches. The cell may be used only while the handle lock is held.
int MprFileIfCore::SearchHandleCell(HandleCell* first, UInt32 handle, HandleCell** out) {
    fif_trace("SearchHandleCell");
    for (HandleCell* c = first; c != nullptr; c = c->mp_next) {
        if (c->handle == handle) {
            if (out != nullptr) *out = c;
            return 1;
        }
    }
    return 0;
}

// Unlinks and frees a cell, which must belong to this list. A missing neighbour means the list's
// own end pointer moves instead; for a sole cell both else branches run and leave the list empty.
// The caller holds the handle lock exclusively.
void MprFileIfCore::RemoveHandleCell(HandleList* list, HandleCell* cell) {
    fif_trace("RemoveHandleCell");
    if (cell->mp_prev != nullptr) cell->mp_prev->mp_next = cell->mp_next;
    else list->mp_first = cell->mp_next;
    if (cell->mp_next != nullptr) cell->mp_next->mp_prev = cell->mp_prev;
    else list->mp_last = cell->mp_prev;
    delete cell;
}

// ---- registration ------------------------------------------------------------------------------

UInt32 MprFileIf::GetRegisteredCount() { return Core::m_mmgrInsNum; }

// The whole table is replaced: it runs before any file operation (the media core's start),
// so it takes no lock, as its callers expect.
MPR::ErrCd MprFileIf::Init(const UInt32* mmgrIds, UInt32 count) {
    fif_trace("Init");
    // The lists are freed before the entries are zeroed, since zeroing first would lose the only
    // pointers to the cells. The old table goes before the arguments are checked, so a refused
    // Init leaves it empty.
    for (UInt32 i = 0; i < Core::kMaxMMgrCount; ++i) fif_free_list(&Core::m_mmgrInsTbl[i].list);
    for (Core::Entry& e : Core::m_mmgrInsTbl) e = {};
    Core::m_mmgrInsNum = 0;
    if (count > Core::kMaxMMgrCount) {
        return fif_error("The value of 'num' exceeds the upper bound value!", MPR::ER_INVALID_PARAM);
    }
    // A count of 0 passes even with a null array, which makes Init(nullptr, 0) a plain clearing of
    // the table.
    if (count > 0 && mmgrIds == nullptr) return fif_error("NULL mmgr instance is contained!", MPR::ER_INVALID_PARAM);
    // The managers are collected here first, and the table is filled only when the whole array has
    // resolved.
    MMgr* managers[Core::kMaxMMgrCount] = {};
    for (UInt32 i = 0; i < count; ++i) {
        if (MMgrIf::FromHandle(mmgrIds[i]) == nullptr) {
            return fif_error("NULL mmgr instance is contained!", MPR::ER_INVALID_PARAM);
        }
        managers[i] = fif_mmgr_of(mmgrIds[i]);
        if (managers[i] == nullptr) return fif_error("The Value of MMgr instance is NULL!", MPR::ER_INTERNAL);
    }
    for (UInt32 i = 0; i < count; ++i) Core::m_mmgrInsTbl[i] = {managers[i], {}};
    Core::m_mmgrInsNum = count;
    return MPR::ER_OK;
}

MPR::ErrCd MprFileIf::RegisterMMgrIf(const UInt32* mmgrIds, UInt32 count) {
    fif_trace("RegisterMMgrIf");
    // Exclusive, because entries and the count change; it waits for running operations, which hold
    // the lock shared.
    FifLock table(Core::TableLock(), 1);
    if (!table.Held()) return fif_conflict();
    // Checked for the whole request before anything is added: with 4 registered, 2 more make 6,
    // above 5, and neither goes in.
    if (Core::m_mmgrInsNum + count > Core::kMaxMMgrCount) return fif_error("Over MAX_MMGR_COUNT!", MPR::ER_INVALID_PARAM);
    for (UInt32 i = 0; i < count; ++i) {
        if (mmgrIds == nullptr || MMgrIf::FromHandle(mmgrIds[i]) == nullptr) {
            return fif_error("NULL mmgr instance is contained!", MPR::ER_INVALID_PARAM);
        }
        MMgr* mmgr = fif_mmgr_of(mmgrIds[i]);
        if (mmgr == nullptr) return fif_error("MMgr instance is NULL!", MPR::ER_INTERNAL);
        // Takes effect at once, so managers placed before a failing id stay registered. The same
        // manager given twice gets two entries.
        Core::m_mmgrInsTbl[Core::m_mmgrInsNum++] = {mmgr, {}};
    }
    return MPR::ER_OK;
}

MPR::ErrCd MprFileIf::ClearRegisteredMMgrIf(const UInt32* mmgrIds, UInt32 count) {
    fif_trace("ClearRegisteredMMgrIf");
    // Waits until running operations have released their shared hold; if they take longer than the
    // timeout, nothing is removed.
    FifLock table(Core::TableLock(), 1);
    if (!table.Held()) return fif_conflict();
    if (count > Core::m_mmgrInsNum) return fif_error("Over m_mmgrInsNum!", MPR::ER_INVALID_PARAM);
    for (UInt32 i = 0; i < count; ++i) {
        if (mmgrIds == nullptr || MMgrIf::FromHandle(mmgrIds[i]) == nullptr) {
            return fif_error("NULL mmgr instance is contained!", MPR::ER_INVALID_PARAM);
        }
        MMgr* mmgr = fif_mmgr_of(mmgrIds[i]);
        if (mmgr == nullptr) return fif_error("MMgr instance is NULL!", MPR::ER_INTERNAL);
        // Goes through the whole table, so repeated entries of one manager all go. A manager that
        // is not in the table is passed over without an error.
        for (UInt32 at = 0; at < Core::m_mmgrInsNum;) {
            if (Core::m_mmgrInsTbl[at].mp_mmgr != mmgr) {
                ++at;
                continue;
            }
            // Handles still listed for the manager go with it: no later call can reach them.
            fif_free_list(&Core::m_mmgrInsTbl[at].list);
            // Closes the gap to keep the used entries packed. Removing index 1 of A, B, C moves C
            // to 1. `at` is not advanced, so the entry that moved in is examined next.
            for (UInt32 k = at; k + 1 < Core::m_mmgrInsNum; ++k) Core::m_mmgrInsTbl[k] = Core::m_mmgrInsTbl[k + 1];
            // The last slot's list pointers have already been copied down or freed, so it is only
            // zeroed; freeing its list here would destroy cells still in use.
            Core::m_mmgrInsTbl[--Core::m_mmgrInsNum] = {};
        }
    }
    return MPR::ER_OK;
}

// ---- path operations ---------------------------------------------------------------------------

MPR::ErrCd MprFileIf::Open(const char* path, MPR::OpenMode mode, UInt32* handle) {
    // Traced by hand, because fif_path_op, which normally prints the name, is not reached.
    if (path == nullptr || handle == nullptr) {
        fif_trace("Open");
        return MPR::ER_INVALID_PARAM;
    }
    *handle = 0;
    return fif_path_op("Open", path, [&](Core::Entry* e) -> UInt32 {
        MMgr* mmgr = e->mp_mmgr;
        UInt32 opened = 0;
        UInt32 rc = mmgr->Open(path, mode, &opened);
        if (rc != 0) return rc;
        // The table lock is held shared: the entry stays while its list changes.
        MPR::ErrCd added = MPR::ER_INTERNAL;
        {
            // Taken only after the manager has opened the file, so a slow open does not hold up
            // other handle lookups.
            FifLock lock(Core::HandleLock(), 1);
            // A timeout leaves added at ER_INTERNAL and so takes the same way out as a failed
            // insertion.
            if (!lock.Held()) fif_conflict();
            else added = Core::AddHandleCell(&e->list, opened);
        }
        if (added != MPR::ER_OK) {
            // A handle missing from the list could not be found by Read or Close later, so it is
            // closed here with force. The caller's handle stays 0.
            mmgr->Close(opened, true);
            return MMgrGlobal::ER_INTERNAL;
        }
        *handle = opened;
        return 0;
    });
}

MPR::ErrCd MprFileIf::Stat(const char* path, MPR::Stat* stat) {
    if (path == nullptr || stat == nullptr) return MPR::ER_INVALID_PARAM;
    return fif_path_op("Stat", path, [&](Core::Entry* e) { return e->mp_mmgr->Stat(path, stat); });
}

MPR::ErrCd MprFileIf::Remove(const char* path) {
    if (path == nullptr) return MPR::ER_INVALID_PARAM;
    return fif_path_op("Remove", path, [&](Core::Entry* e) { return e->mp_mmgr->Remove(path); });
}

MPR::ErrCd MprFileIf::Mkdir(const char* path) {
    if (path == nullptr) return MPR::ER_INVALID_PARAM;
    return fif_path_op("Mkdir", path, [&](Core::Entry* e) { return e->mp_mmgr->Mkdir(path); });
}

MPR::ErrCd MprFileIf::Chmod(const char* path, UInt8 attribute) {
    if (path == nullptr) return MPR::ER_INVALID_PARAM;
    return fif_path_op("Chmod", path, [&](Core::Entry* e) { return e->mp_mmgr->Chmod(path, attribute); });
}

MPR::ErrCd MprFileIf::Access(const char* path, MPR::AccessMode mode) {
    if (path == nullptr) return MPR::ER_INVALID_PARAM;
    return fif_path_op("Access", path, [&](Core::Entry* e) { return e->mp_mmgr->Access(path, mode); });
}

MPR::ErrCd MprFileIf::GetMediaRemainInfo(const char* path, UInt64* mediaSize, UInt64* remainWhole,
                                         UInt64* remainMovie, UInt64* remainStill) {
    if (path == nullptr || mediaSize == nullptr || remainWhole == nullptr || remainMovie == nullptr ||
        remainStill == nullptr) {
        return MPR::ER_INVALID_PARAM;
    }
    *mediaSize = *remainWhole = *remainMovie = *remainStill = 0;
    return fif_path_op("GetMediaRemainInfo", path, [&](Core::Entry* e) {
        // The manager answers in 32 bits while the caller's fields have 64, so the values pass
        // through this array. It starts at zero, so entries the manager leaves alone are reported
        // as 0.
        UInt32 values[4] = {};
        UInt32 rc = e->mp_mmgr->GetMediaRemainInfo(&values[0], &values[1], &values[2], &values[3]);
        *mediaSize = values[0];
        *remainWhole = values[1];
        *remainMovie = values[2];
        *remainStill = values[3];
        return rc;
    });
}

bool MprFileIf::ServesPath(const char* path) {
    if (path == nullptr) return false;
    FifLock table(Core::TableLock(), 0);
    // A timeout reads as "not served", without a message.
    if (!table.Held()) return false;
    for (UInt32 i = 0; i < Core::m_mmgrInsNum; ++i) {
        char* prefix = nullptr;
        if (Core::m_mmgrInsTbl[i].mp_mmgr->GetPathPrefix(&prefix) != 0 || prefix == nullptr) continue;
        size_t length = std::strlen(prefix) % 256;
        // The same prefix and separator test as for path operations, but a prefix without a
        // separator after it does not end the search: the next manager is tried.
        if (MprUtil_StrNCaseCmp(path, prefix, static_cast<UInt32>(length)) == 0 &&
            (path[length] == '\\' || path[length] == '/'))
            return true;
    }
    return false;
}

MPR::ErrCd MprFileIf::FindFirst(const char* pattern, MPR::_FindInfo* info) {
    if (pattern == nullptr || info == nullptr) return MPR::ER_INVALID_PARAM;
    return fif_path_op("FindFirst", pattern, [&](Core::Entry* e) -> UInt32 {
        MMgr* mmgr = e->mp_mmgr;
        UInt32 rc = mmgr->FindFirst(pattern, info);
        if (rc != 0) return rc;
        // The prefix is stored in the record because FindNext gets no path and recognises the
        // manager by this text.
        char* prefix = nullptr;
        if (mmgr->GetPathPrefix(&prefix) == 0 && prefix != nullptr) {
            std::snprintf(info->prefix, sizeof info->prefix, "%s", prefix);
        }
        return 0;
    });
}

// Continues a search begun by FindFirst, with the same record; its prefix field selects the
// manager.
MPR::ErrCd MprFileIf::FindNext(MPR::_FindInfo* info) {
    fif_trace("FindNext");
    if (info == nullptr) return fif_error("Bad Arg!", MPR::ER_INVALID_PARAM);
    FifLock table(Core::TableLock(), 0);
    if (!table.Held()) return fif_conflict();
    UInt32 lastQuery = 0;
    for (UInt32 i = 0; i < Core::m_mmgrInsNum; ++i) {
        MMgr* mmgr = Core::m_mmgrInsTbl[i].mp_mmgr;
        char* prefix = nullptr;
        lastQuery = mmgr->GetPathPrefix(&prefix);
        if (lastQuery != 0 || prefix == nullptr) continue;
        // The record comes from the caller, so its text is terminated before it is compared as a
        // string.
        info->prefix[sizeof info->prefix - 1] = '\0';
        // The prefixes are compared in full here, since the record holds a prefix and not a path.
        if (MprUtil_StrCaseCmp(prefix, info->prefix) == 0) return MprIf::ConvertErrCd(mmgr->FindNext(info));
    }
    if (lastQuery != 0) return MprIf::ConvertErrCd(lastQuery);
    return fif_error("Bad Arg!", MPR::ER_INVALID_PARAM);
}

// ---- handle operations -------------------------------------------------------------------------

MPR::ErrCd MprFileIf::Read(UInt32 handle, void* buffer, UInt32 length, UInt32* done) {
    // Cleared before the checks, so a refused call also reports 0 bytes.
    if (done != nullptr) *done = 0;
    // 0 is what Open leaves on failure, so it is refused without a search.
    if (handle == 0 || buffer == nullptr || done == nullptr) return MPR::ER_INVALID_PARAM;
    return fif_handle_op("Read", handle, [&](MMgr* mmgr) { return mmgr->Read(handle, buffer, length, done); });
}

MPR::ErrCd MprFileIf::Write(UInt32 handle, const void* buffer, UInt32 length, UInt32* done) {
    if (done != nullptr) *done = 0;
    if (handle == 0 || buffer == nullptr || done == nullptr) return MPR::ER_INVALID_PARAM;
    return fif_handle_op("Write", handle, [&](MMgr* mmgr) { return mmgr->Write(handle, buffer, length, done); });
}

MPR::ErrCd MprFileIf::WriteAndFlush(UInt32 handle, const void* buffer, UInt32 length, UInt32* done) {
    if (done != nullptr) *done = 0;
    if (handle == 0 || buffer == nullptr || done == nullptr) return MPR::ER_INVALID_PARAM;
    return fif_handle_op("WriteAndFlush", handle,
                         [&](MMgr* mmgr) { return mmgr->WriteAndFlush(handle, buffer, length, done); });
}

MPR::ErrCd MprFileIf::Seek(UInt32 handle, Int64 offset, MPR::FileSeek origin, UInt64* position) {
    // Cleared first, so the caller does not read an old position after a failure.
    if (position != nullptr) *position = 0;
    if (handle == 0 || position == nullptr) return MPR::ER_INVALID_PARAM;
    return fif_handle_op("Seek", handle, [&](MMgr* mmgr) { return mmgr->Seek(handle, offset, origin, position); });
}

MPR::ErrCd MprFileIf::GetFileSize(UInt32 handle, UInt64* size) {
    if (size != nullptr) *size = 0;
    if (handle == 0 || size == nullptr) return MPR::ER_INVALID_PARAM;
    return fif_handle_op("GetFileSize", handle, [&](MMgr* mmgr) { return mmgr->GetFileSize(handle, size); });
}

MPR::ErrCd MprFileIf::Fstat(UInt32 handle, MPR::Stat* stat) {
    if (handle == 0 || stat == nullptr) return MPR::ER_INVALID_PARAM;
    *stat = MPR::Stat{};
    return fif_handle_op("Fstat", handle, [&](MMgr* mmgr) { return mmgr->Fstat(handle, stat); });
}

// Does its own search instead of using fif_handle_op, because the handle lock must stay exclusive
// from finding the cell to removing it.
MPR::ErrCd MprFileIf::Close(UInt32 handle, UInt32 force) {
    fif_trace("Close");
    MPR::ErrCd rc = MPR::ER_INVALID_PARAM;
    bool found = false;
    {
        FifLock table(Core::TableLock(), 0);
        if (!table.Held()) {
            rc = fif_conflict();
            // Set on a timeout as well: it skips the search and keeps the "Can't find handle!"
            // message from replacing the conflict.
            found = true;
        }
        for (UInt32 i = 0; !found && i < Core::m_mmgrInsNum; ++i) {
            Core::Entry& e = Core::m_mmgrInsTbl[i];
            // Exclusive and held across the manager's close, so the cell cannot be freed by
            // another Close before it is removed below.
            FifLock lock(Core::HandleLock(), 1);
            if (!lock.Held()) {
                rc = fif_conflict();
                found = true;
                break;
            }
            Core::HandleCell* cell = nullptr;
            if (Core::SearchHandleCell(e.list.mp_first, handle, &cell) == 0) continue;
            found = true;
            UInt32 closed = e.mp_mmgr->Close(handle, force != 0);
            // The cell goes when the close worked, or when the medium is gone and force is set.
            // With force 0 and kManagerNoMedium it stays, so a later forced Close can still find
            // it. Other failures keep it even when forced.
            if (closed == 0 || (closed == kManagerNoMedium && force != 0)) Core::RemoveHandleCell(&e.list, cell);
            rc = MprIf::ConvertErrCd(closed);
        }
    }
    if (!found) rc = fif_error("Can't find handle!", MPR::ER_INVALID_PARAM);
    // Printed after both locks have been released; it adds the converted code to any message
    // already given.
    if (rc != MPR::ER_OK) {
        MprIfMcmd::m_err.PutStr("[MPRFILE] Error : Close ");
        MprIfMcmd::m_err.PutHex(8, rc);
        MprIfMcmd::m_err.PutStr("\r\n");
    }
    return rc;
}
