/*
 * Keeps up to five registered managers in one static table, under one lock, each with its id, its
 * pointer and the mask of contents it has loaded. Registration appends and removal closes the gap,
 * so the used entries stay together at the front in the order they were registered. Lookups by id,
 * pointer or index copy values out and drop the lock before returning, so a pointer handed out is
 * not protected against a later removal. Failures are reported, and labels printed, after the lock
 * has been released.
 */
#include "mpr/mmgr/mmgr_err.h"
#include "mpr/mmgr/mmgr_log.h"
#include "mpr/mmgr/mmgr_mcmd.h"
#include "mpr/mmgrcontrol/mmgr_ctrl.h"

using namespace MMgrGlobal;

// Entries below m_mmgrTableCount are in use and the rest hold exactly this free pattern; the
// searches over the whole table depend on that. The table does not own the managers: no method
// here deletes an instance.
MMgrCtrlState::Entry MMgrCtrlState::m_mmgrLoadInfo[MMgrCtrlState::kEntries] = {
    {kFreeId, nullptr, 0}, {kFreeId, nullptr, 0}, {kFreeId, nullptr, 0}, {kFreeId, nullptr, 0},
    {kFreeId, nullptr, 0}};
UInt32 MMgrCtrlState::m_mmgrTableCount = 0;
// Guards the table and its count together; a reader of one without the lock could see a removal
// half done.
MprUtil_Lock MMgrCtrlState::m_mutex;

namespace {

constexpr const char* kStateFile = "mmgrcontrol/MMgrCtrlState";

// Unlocks on each way out, including the returns from inside the search loops. Copying is deleted
// because a copy would unlock the same mutex a second time.
struct CtrlStateGuard {
    explicit CtrlStateGuard(MprUtil_Lock& lock) : m_lock(lock) { m_lock.m_mutex.lock(); }
    ~CtrlStateGuard() { m_lock.m_mutex.unlock(); }
    CtrlStateGuard(const CtrlStateGuard&) = delete;
    CtrlStateGuard& operator=(const CtrlStateGuard&) = delete;
    MprUtil_Lock& m_lock;
};

// Called after the caller's guarded block has ended, so the error report runs with the table
// unlocked. The line number is the caller's.
ErrCd ctrl_state_fail(UInt32 opId, ErrCd code, const char* text, UInt32 line) {
    return MMgrErr::ReportError(MMgrErr::kKindCtrl, opId, code, kStateFile, text, line, nullptr, true);
}

}  // namespace

void MMgrCtrlState::Init() {
    CtrlStateGuard guard(m_mutex);
    for (Entry& entry : m_mmgrLoadInfo) entry = {kFreeId, nullptr, 0};
    m_mmgrTableCount = 0;
}

// Appends without looking for the id first: an id registered twice takes two entries, and the
// lookups by id then find the earlier one. A new entry starts with nothing loaded, and a sixth
// registration fails.
ErrCd MMgrCtrlState::SetMMgrInstance(UInt32 mmgrId, MMgr* instance) {
    {
        CtrlStateGuard guard(m_mutex);
        if (m_mmgrTableCount < kEntries) {
            m_mmgrLoadInfo[m_mmgrTableCount] = {mmgrId, instance, 0};
            ++m_mmgrTableCount;
            return ER_OK;
        }
    }
    return ctrl_state_fail(379, ER_INTERNAL, "MMgrGlobal::ErrCd MMgrCtrlState::SetMMgrInstance(UInt32, MMgr*)",
                           __LINE__);
}

// Id and pointer must both match, so a manager cannot remove an entry that another instance holds
// under the same id.
ErrCd MMgrCtrlState::ClearMMgrInstance(UInt32 mmgrId, MMgr* instance) {
    {
        CtrlStateGuard guard(m_mutex);
        for (UInt32 i = 0; i < m_mmgrTableCount; ++i) {
            if (m_mmgrLoadInfo[i].mmgrId != mmgrId || m_mmgrLoadInfo[i].instance != instance) continue;
            // With ids 10, 11, 12, 13 and i = 1, 12 moves to place 1 and 13 to place 2. The bound
            // j + 1 keeps the copy inside the used entries.
            for (UInt32 j = i; j + 1 < m_mmgrTableCount; ++j) m_mmgrLoadInfo[j] = m_mmgrLoadInfo[j + 1];
            --m_mmgrTableCount;
            // The old last place still holds a copy of the entry moved down; left there, the
            // searches over the whole table would find it.
            m_mmgrLoadInfo[m_mmgrTableCount] = {kFreeId, nullptr, 0};
            return ER_OK;
        }
    }
    return ctrl_state_fail(380, ER_INTERNAL, "MMgrGlobal::ErrCd MMgrCtrlState::ClearMMgrInstance(UInt32, MMgr*)",
                           __LINE__);
}

ErrCd MMgrCtrlState::GetMMgrInstance(UInt32 mmgrId, MMgr** out) {
    if (out == nullptr) return ER_INVALID_PARAM;
    {
        CtrlStateGuard guard(m_mutex);
        // Goes over free entries too; the null test keeps a search for kFreeId from matching one
        // of them.
        for (const Entry& entry : m_mmgrLoadInfo) {
            if (entry.mmgrId == mmgrId && entry.instance != nullptr) {
                *out = entry.instance;
                return ER_OK;
            }
        }
    }
    return ctrl_state_fail(381, ER_INTERNAL, "MMgrGlobal::ErrCd MMgrCtrlState::GetMMgrInstance(UInt32, MMgr**)",
                           __LINE__);
}

ErrCd MMgrCtrlState::GetMMgrId(MMgr* instance, UInt32* out) {
    if (out == nullptr) return ER_INVALID_PARAM;
    // A null instance would match the first free entry, so it goes straight to the error report.
    if (instance != nullptr) {
        CtrlStateGuard guard(m_mutex);
        for (const Entry& entry : m_mmgrLoadInfo) {
            if (entry.instance == instance) {
                *out = entry.mmgrId;
                return ER_OK;
            }
        }
    }
    return ctrl_state_fail(382, ER_INTERNAL, "MMgrGlobal::ErrCd MMgrCtrlState::GetMMgrId(MMgr*, UInt32*)",
                           __LINE__);
}

// An index within the table but past the used entries gives ER_OK with a null pointer, so a caller
// must test the pointer as well as the code.
ErrCd MMgrCtrlState::GetMMgrInstanceByIndex(UInt32 index, MMgr** out) {
    if (out == nullptr) return ER_INVALID_PARAM;
    *out = nullptr;
    if (index >= kEntries) return ER_INVALID_PARAM;
    CtrlStateGuard guard(m_mutex);
    *out = m_mmgrLoadInfo[index].instance;
    return ER_OK;
}

ErrCd MMgrCtrlState::GetMMgrIdByIndex(UInt32 index, UInt32* out) {
    if (out == nullptr) return ER_INVALID_PARAM;
    *out = kFreeId;
    if (index >= kEntries) return ER_INVALID_PARAM;
    CtrlStateGuard guard(m_mutex);
    *out = m_mmgrLoadInfo[index].mmgrId;
    return ER_OK;
}

// 0 means either that nothing is loaded or that the id is not registered.
UInt16 MMgrCtrlState::GetMMgrLoadInfo(UInt32 mmgrId) {
    CtrlStateGuard guard(m_mutex);
    for (UInt32 i = 0; i < m_mmgrTableCount; ++i) {
        if (m_mmgrLoadInfo[i].mmgrId == mmgrId) return m_mmgrLoadInfo[i].loadContent;
    }
    return 0;
}

// Replaces the whole mask rather than adding bits to it. An unknown id is ignored without a
// report.
void MMgrCtrlState::SetMMgrLoadInfo(UInt32 mmgrId, UInt16 mask) {
    UInt16 old = 0;
    bool found = false;
    {
        CtrlStateGuard guard(m_mutex);
        for (UInt32 i = 0; i < m_mmgrTableCount; ++i) {
            if (m_mmgrLoadInfo[i].mmgrId == mmgrId) {
                old = m_mmgrLoadInfo[i].loadContent;
                m_mmgrLoadInfo[i].loadContent = mask;
                found = true;
                break;
            }
        }
    }
    if (!found || !MMgr_Mcmd::m_bDbg) return;
    MMgr_Mcmd::ConsolePrintf(1, " SetMMgrLoadInfo : ");
    PrintLabels(old, 1);
    MMgr_Mcmd::ConsolePrintf(1, "->");
    PrintLabels(mask, 1);
    MMgr_Mcmd::ConsolePrintf(1, "\\n");
}

UInt32 MMgrCtrlState::GetMMgrTableCount() {
    CtrlStateGuard guard(m_mutex);
    return m_mmgrTableCount;
}

void MMgrCtrlState::PrintLabels(UInt16 mask, int enable) {
    if (mask == 0) {
        MMgr_Mcmd::ConsolePrintf(enable, "[UNLOAD]");
        return;
    }
    if ((mask & kLoadDvd) != 0) MMgr_Mcmd::ConsolePrintf(enable, "[DVD]");
    if ((mask & kLoadAvcHd) != 0) MMgr_Mcmd::ConsolePrintf(enable, "[AVCHD]");
    if ((mask & kLoadM2ps) != 0) MMgr_Mcmd::ConsolePrintf(enable, "[M2PS]");
    if ((mask & kLoadStill) != 0) MMgr_Mcmd::ConsolePrintf(enable, "[STILL]");
}

// The types come in the order of the bits, not of their values: mask 0x6 gives {2, 1} and returns
// 2. Places past the returned number are left as they were.
UInt32 MMgrCtrlState::ContentList(UInt16 mask, UInt32 list[4]) {
    static const struct {
        UInt16 bit;
        UInt32 type;
    } kTypes[] = {{kLoadDvd, 0}, {kLoadAvcHd, 2}, {kLoadM2ps, 1}, {kLoadStill, 4}};
    UInt32 n = 0;
    for (const auto& row : kTypes) {
        if ((mask & row.bit) != 0) list[n++] = row.type;
    }
    return n;
}

void MMgrCtrlState::PrintInfo() {
    MMgr_Mcmd::ConsolePrintf(1, " ======== MMgrCtrlState Info ========== \\n");
    Entry copy[kEntries];
    UInt32 count;
    {
        CtrlStateGuard guard(m_mutex);
        count = m_mmgrTableCount;
        // The copy lets the slow console output run without holding the lock.
        for (UInt32 i = 0; i < kEntries; ++i) copy[i] = m_mmgrLoadInfo[i];
    }
    for (UInt32 i = 0; i < count; ++i) {
        MMgr_Mcmd::ConsolePrintf(1, " --- m_mmgrLoadInfo[%d]\\n", i);
        MMgr_Mcmd::ConsolePrintf(1, "     mmgrId       : [%x]\\n", copy[i].mmgrId);
        MMgr_Mcmd::ConsolePrintf(1, "     mmgrInstance : [%x]\\n",
                                 static_cast<UInt32>(reinterpret_cast<uintptr_t>(copy[i].instance)));
        MMgr_Mcmd::ConsolePrintf(1, "     Load Content : ");
        PrintLabels(copy[i].loadContent, 1);
        MMgr_Mcmd::ConsolePrintf(1, "\\n");
    }
}
