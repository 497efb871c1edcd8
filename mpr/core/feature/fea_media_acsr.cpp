/*
 * Gives the feature code one place from which to reach the media managers by id. Managers are
 * attached under an id in a shared table; an operation looks the id up and passes the call on, so
 * a manager has to be attached before its id is used. Operations on several media turn the whole
 * list of ids into managers first and then go to one controller. In the other direction, events
 * from the managers enter at CallbackPoint, are converted through a table and go to the single
 * callback registered last.
 */
#include "mpr/core/feature/fea_media_acsr.h"

#include <cstring>

#include "mpr/mmgrcontrol/mmgr_ctrl.h"

namespace {

// The media managers' controller behind the accessor's list operations: each door gives
// the manager it stands for.
class AcsrManagerControl : public FeaMMgrCtrl {
public:
    // The controller works on MMgr pointers and has a result type of its own, so the list is
    // converted on the way in and the results are copied back one by one. A caller that passes
    // info needs room for count entries.
    MMgrGlobal::ErrCd Remount(UInt32 count, FeaMMgr** managers, RemountInfo* info) override {
        MMgr* list[FeaMediaAcsr::kMaxList] = {};
        MMgrCtrl::RemountInfo results[FeaMediaAcsr::kMaxList] = {};
        const UInt32 n = Managers(count, managers, list);
        const MMgrGlobal::ErrCd result = MMgrCtrl::Remount(n, list, results);
        if (info != nullptr) {
            for (UInt32 i = 0; i < n; ++i) info[i].result = results[i].result;
        }
        return result;
    }
    void EnterRecovery(UInt32 count, FeaMMgr** managers) override {
        MMgr* list[FeaMediaAcsr::kMaxList] = {};
        MMgrCtrl::EnterRecovery(Managers(count, managers, list), list);
    }
    void ExitRecovery(UInt32 count, FeaMMgr** managers) override {
        MMgr* list[FeaMediaAcsr::kMaxList] = {};
        MMgrCtrl::ExitRecovery(Managers(count, managers, list), list);
    }

private:
    // A door without a manager stays a null entry, which the controller refuses.
    static UInt32 Managers(UInt32 count, FeaMMgr** managers, MMgr** list) {
        // The callers' arrays hold kMaxList entries, so a longer count is cut to that before
        // anything is written.
        if (count > FeaMediaAcsr::kMaxList) count = FeaMediaAcsr::kMaxList;
        for (UInt32 i = 0; i < count; ++i) list[i] = managers[i] != nullptr ? managers[i]->GetMMgr() : nullptr;
        return count;
    }
};
AcsrManagerControl s_acsrManagerControl;

}  // namespace

FeaMediaAcsr* FeaMediaAcsr::mp_mediaAcsr = nullptr;
// One callback serves all managers: setting it through one id replaces what was set through
// another, and clearing it through any attached id removes it.
FeaMediaAcsr::CallbackInfo FeaMediaAcsr::m_callback = {};
// Points to the built-in controller from the start, so list operations work without
// AttachMMgrCtrl().
FeaMMgrCtrl* FeaMediaAcsr::mp_ctrl = &s_acsrManagerControl;
FeaMediaAcsr::MMgrIfEntry FeaMediaAcsr::mp_mmgrIfEntry = nullptr;
void* FeaMediaAcsr::mp_mmgrIfUser = nullptr;

namespace {

struct AcsrAttached {
    UInt32 mmgrId;
    FeaMMgr* manager;
};
// A free slot is {0, nullptr}. Slots are freed and filled again in place, so their order says
// nothing about the order of attaching.
AcsrAttached s_acsrAttached[MMgrIf::kMaxMMgr] = {};

// 0 marks a free slot and so cannot serve as an id; 0xFFFFFFFF is refused as well.
bool acsr_valid_id(UInt32 mmgrId) { return mmgrId != 0 && mmgrId != 0xFFFFFFFF; }

// One row of the event conversion: the manager's event, the core's, and which words of
// the manager's block the new block takes (-1: a zero word).
struct AcsrEventRow {
    UInt32 from;
    UInt32 to;
    int words[3];
    UInt32 count;
};

// An event without a row here is not passed on. As an example of the word list, a block {a, b, c}
// with event 0x2400f00d becomes {0, c}, 8 bytes long, under 0x20608001.
const AcsrEventRow kAcsrEvents[] = {
    {0x2400f001, 0x20600001, {0, 0, 0}, 1}, {0x2400f002, 0x20600002, {0, 1, 0}, 2},
    {0x2400f003, 0x20600003, {0, 0, 0}, 1}, {0x2400f004, 0x20600004, {0, 1, 0}, 2},
    {0x2400f006, 0x20600005, {0, 0, 0}, 1}, {0x2400f009, 0x20600006, {0, 0, 0}, 1},
    {0x2400f00a, 0x20600007, {0, 0, 0}, 1}, {0x2400f00b, 0x20600008, {0, 1, 0}, 2},
    {0x2400f00c, 0x20600009, {0, 0, 0}, 1}, {0x2400f00d, 0x20608001, {-1, 2, 0}, 2},
    {0x2400f00f, 0x20608002, {0, 1, 2}, 3}, {0x2400f011, 0x20608003, {0, 1, 2}, 3},
    {0x2400f012, 0x20608004, {0, 1, 2}, 3}, {0x2400f013, 0x20608005, {0, 1, 2}, 3},
    {0x2400f014, 0x20608006, {0, 1, 2}, 3},
};

}  // namespace

// The manager's root is the part before the first separator ("vx:" of "vx:/MP_ROOT/...").
MMgrGlobal::ErrCd FeaMMgr::MakeRelativePath(const char* path, UInt32 bufSize, char* out) {
    if (path == nullptr || out == nullptr) return MMgrGlobal::ER_INVALID_PARAM;
    // The text after the first colon is kept, or the whole path if there is none, and slashes
    // become backslashes. "vx:/MP_ROOT/a" gives "\MP_ROOT\a", which is 10 characters and needs a
    // buffer of 11.
    const char* rest = std::strchr(path, ':');
    rest = rest != nullptr ? rest + 1 : path;
    size_t length = std::strlen(rest);
    // The terminator is counted too, and nothing is written to out when the result does not fit.
    // The loop below runs up to and including length, which copies the terminator.
    if (length + 1 > bufSize) return MMgrGlobal::ER_INVALID_PARAM;
    for (size_t i = 0; i <= length; ++i) out[i] = rest[i] == '/' ? '\\' : rest[i];
    return MMgrGlobal::ER_OK;
}

FeaMediaAcsr::FeaMediaAcsr() { mp_mediaAcsr = this; }

FeaMediaAcsr::~FeaMediaAcsr() {
    // Guards a newer instance: destroying an older one must not clear the pointer the newer one
    // has set.
    if (mp_mediaAcsr == this) mp_mediaAcsr = nullptr;
}

void FeaMediaAcsr::AttachMMgrCtrl(FeaMMgrCtrl* control) {
    // Null brings back the built-in controller, so the list operations can use mp_ctrl without a
    // test.
    mp_ctrl = control != nullptr ? control : &s_acsrManagerControl;
}

// The id's old slot is freed first, so an id has at most one manager and attaching again replaces
// it. A null manager therefore just detaches the id. If no slot is free, the table stays without
// the new manager.
void FeaMediaAcsr::AttachMMgr(UInt32 mmgrId, FeaMMgr* manager) {
    for (AcsrAttached& slot : s_acsrAttached) {
        if (slot.mmgrId == mmgrId) slot = {0, nullptr};
    }
    if (manager == nullptr || !acsr_valid_id(mmgrId)) return;
    for (AcsrAttached& slot : s_acsrAttached) {
        if (slot.manager == nullptr) {
            slot = {mmgrId, manager};
            return;
        }
    }
}

void FeaMediaAcsr::DetachMMgr(FeaMMgr* manager) {
    if (manager == nullptr) return;
    // Goes through the whole table, because one manager may be attached under several ids.
    for (AcsrAttached& slot : s_acsrAttached) {
        if (slot.manager == manager) slot = {0, nullptr};
    }
}

// Returns how many entries were written, at most max, and 0 when out is null. A manager attached
// under two ids appears twice.
UInt32 FeaMediaAcsr::GetAttachedMMgrs(FeaMMgr** out, UInt32 max) const {
    UInt32 n = 0;
    for (const AcsrAttached& slot : s_acsrAttached) {
        if (slot.manager != nullptr && n < max && out != nullptr) out[n++] = slot.manager;
    }
    return n;
}

// The lookup behind the operations that take an id. Apart from the case where out itself is null,
// a failure leaves null in it, so a caller never keeps an old pointer.
MMgrGlobal::ErrCd FeaMediaAcsr::GetMMgr(UInt32 mmgrId, FeaMMgr** out) const {
    if (out == nullptr) return MMgrGlobal::ER_INTERNAL;
    *out = nullptr;
    if (!acsr_valid_id(mmgrId)) return MMgrGlobal::ER_INTERNAL;
    for (const AcsrAttached& slot : s_acsrAttached) {
        if (slot.mmgrId == mmgrId && slot.manager != nullptr) {
            *out = slot.manager;
            return MMgrGlobal::ER_OK;
        }
    }
    return MMgrGlobal::ER_INTERNAL;
}

// Takes an index below kMaxMMgr, not an id, and asks MMgr instead of the attach table. On failure
// the caller's pointer is left unchanged.
MMgrGlobal::ErrCd FeaMediaAcsr::GetMMgrIf(UInt32 index, MMgrIf** out) const {
    if (out == nullptr || index >= MMgrIf::kMaxMMgr) return MMgrGlobal::ER_INTERNAL;
    MMgrIf* entry = nullptr;
    if (!MMgr::GetMMgrIf(index, &entry) || entry == nullptr) return MMgrGlobal::ER_INTERNAL;
    *out = entry;
    return MMgrGlobal::ER_OK;
}

// The forwarders: resolve, then the manager's operation of the same name.
#define ACSR_FORWARD(call)                                        \
    FeaMMgr* manager = nullptr;                                   \
    MMgrGlobal::ErrCd resolved = GetMMgr(mmgrId, &manager);       \
    if (resolved != MMgrGlobal::ER_OK) return resolved;           \
    return manager->call

MMgrGlobal::ErrCd FeaMediaAcsr::SetFeaCallbackFunc(UInt32 mmgrId, MprCallbackFunc fn, UInt32 value, void* user) {
    FeaMMgr* manager = nullptr;
    MMgrGlobal::ErrCd result = GetMMgr(mmgrId, &manager);
    if (result != MMgrGlobal::ER_OK) return result;
    // The manager is given CallbackPoint in place of the caller's function, so its events pass
    // through the conversion first. CallbackPoint ignores the user pointer passed here and uses
    // the one stored in m_callback.
    result = manager->SetFeaCallbackFunc(CallbackPoint, kManagerValue, user);
    // Stored only after the manager has accepted, so a refusal leaves the earlier callback in
    // force.
    if (result == MMgrGlobal::ER_OK) m_callback = {fn, value, user};
    return result;
}

// Clears the old registration before making the new one. If clearing fails, nothing is set; if
// setting fails after that, no callback is left.
MMgrGlobal::ErrCd FeaMediaAcsr::RouteFeaCallbackFunc(UInt32 mmgrId, MprCallbackFunc fn, UInt32 value, void* user) {
    const MMgrGlobal::ErrCd result = ClearFeaCallbackFunc(mmgrId);
    return result != MMgrGlobal::ER_OK ? result : SetFeaCallbackFunc(mmgrId, fn, value, user);
}

MMgrGlobal::ErrCd FeaMediaAcsr::ClearFeaCallbackFunc(UInt32 mmgrId) {
    FeaMMgr* manager = nullptr;
    MMgrGlobal::ErrCd result = GetMMgr(mmgrId, &manager);
    if (result != MMgrGlobal::ER_OK) return result;
    result = manager->ClearFeaCallbackFunc();
    if (result == MMgrGlobal::ER_OK) m_callback = {};
    return result;
}

// The macro reads a parameter that must be named mmgrId and declares locals of its own, so it has
// to be the only statement of a forwarder. An id that is not attached gives the lookup's error
// without reaching a manager.
MMgrGlobal::ErrCd FeaMediaAcsr::SetStreamArea(UInt32 mmgrId) { ACSR_FORWARD(SetStreamArea()); }
MMgrGlobal::ErrCd FeaMediaAcsr::ClearStreamArea(UInt32 mmgrId) { ACSR_FORWARD(ClearStreamArea()); }
MMgrGlobal::ErrCd FeaMediaAcsr::Format(UInt32 mmgrId, const char* driveLetter, const UInt8* uniqueId) {
    ACSR_FORWARD(Format(driveLetter, uniqueId));
}
MMgrGlobal::ErrCd FeaMediaAcsr::Delete(UInt32 mmgrId, const MPR::EntryId* ids, UInt32 count, void* work,
                                       UInt32 workSize) {
    ACSR_FORWARD(Delete(ids, count, work, workSize));
}
MMgrGlobal::ErrCd FeaMediaAcsr::Protect(UInt32 mmgrId, const MPR::EntryId* ids, UInt32 count, bool protect,
                                        void* work, UInt32 workSize) {
    ACSR_FORWARD(Protect(ids, count, protect, work, workSize));
}
MMgrGlobal::ErrCd FeaMediaAcsr::Salvage(UInt32 mmgrId) { ACSR_FORWARD(Salvage()); }
MMgrGlobal::ErrCd FeaMediaAcsr::Restore(UInt32 mmgrId) { ACSR_FORWARD(Restore()); }
// For one movie the thumbnail maker calls SetPbMovie, EnterMovieRead, MovieReadStart,
// MovieReadEndIfOpen and ExitMovieRead, in that order.
MMgrGlobal::ErrCd FeaMediaAcsr::EnterMovieRead(UInt32 mmgrId) { ACSR_FORWARD(EnterMovieRead()); }
MMgrGlobal::ErrCd FeaMediaAcsr::ExitMovieRead(UInt32 mmgrId) { ACSR_FORWARD(ExitMovieRead()); }
MMgrGlobal::ErrCd FeaMediaAcsr::EnterMovieWrite(UInt32 mmgrId) { ACSR_FORWARD(EnterMovieWrite()); }
MMgrGlobal::ErrCd FeaMediaAcsr::ExitMovieWrite(UInt32 mmgrId) { ACSR_FORWARD(ExitMovieWrite()); }
MMgrGlobal::ErrCd FeaMediaAcsr::MovieReadStart(UInt32 mmgrId) { ACSR_FORWARD(MovieReadStart()); }
MMgrGlobal::ErrCd FeaMediaAcsr::MovieWriteStart(UInt32 mmgrId) { ACSR_FORWARD(MovieWriteStart()); }
MMgrGlobal::ErrCd FeaMediaAcsr::SetMovieRec(UInt32 mmgrId, MPR::CodecType codec) { ACSR_FORWARD(SetMovieRec(codec)); }
MMgrGlobal::ErrCd FeaMediaAcsr::SetPbMovie(UInt32 mmgrId, MPR::CodecType codec) { ACSR_FORWARD(SetPbMovie(codec)); }
MMgrGlobal::ErrCd FeaMediaAcsr::GetPbCodecType(UInt32 mmgrId, UInt32* out) { ACSR_FORWARD(GetPbCodecType(out)); }
MMgrGlobal::ErrCd FeaMediaAcsr::GetRecCodecType(UInt32 mmgrId, UInt32* out) { ACSR_FORWARD(GetRecCodecType(out)); }
// The manager's code comes back unchanged. The thumbnail maker relies on this to tell the end of
// the list, ER_NEXT_NOT_FOUND or ER_AVI_FORMAT_LIMIT, from a real failure.
MMgrGlobal::ErrCd FeaMediaAcsr::GetNextRepairContent(UInt32 mmgrId, UInt32 contentType, MPR::EntryId* out) {
    ACSR_FORWARD(GetNextRepairContent(contentType, out));
}
MMgrGlobal::ErrCd FeaMediaAcsr::SetThumAppType(UInt32 mmgrId, UInt32 contentType) {
    ACSR_FORWARD(SetThumAppType(contentType));
}
MMgrGlobal::ErrCd FeaMediaAcsr::BeginRepair(UInt32 mmgrId, UInt32 repairType, void* work, UInt32 workSize) {
    ACSR_FORWARD(BeginRepair(repairType, work, workSize));
}
MMgrGlobal::ErrCd FeaMediaAcsr::Repair(UInt32 mmgrId, UInt32 repairType, UInt8* result) {
    ACSR_FORWARD(Repair(repairType, result));
}
MMgrGlobal::ErrCd FeaMediaAcsr::EndRepair(UInt32 mmgrId, UInt32 repairType) { ACSR_FORWARD(EndRepair(repairType)); }
MMgrGlobal::ErrCd FeaMediaAcsr::CancelRepair(UInt32 mmgrId) { ACSR_FORWARD(CancelRepair()); }
MMgrGlobal::ErrCd FeaMediaAcsr::GetRepairTime(UInt32 mmgrId, UInt32 repairType, UInt32* t1, UInt32* t2, UInt32* t3) {
    ACSR_FORWARD(GetRepairTime(repairType, t1, t2, t3));
}
MMgrGlobal::ErrCd FeaMediaAcsr::GetNeedRegisterCount(UInt32 mmgrId, UInt32* count, UInt32 repairType) {
    ACSR_FORWARD(GetNeedRegisterCount(count, repairType));
}
MMgrGlobal::ErrCd FeaMediaAcsr::ReconstructionExec(UInt32 mmgrId) { ACSR_FORWARD(ReconstructionExec()); }
MMgrGlobal::ErrCd FeaMediaAcsr::Recovery(UInt32 mmgrId, bool recover, FeaMMgr::RecoveredInfo* list, UInt32 max,
                                         UInt32* count) {
    ACSR_FORWARD(Recovery(recover, list, max, count));
}
MMgrGlobal::ErrCd FeaMediaAcsr::SetForcedSalvageReset(UInt32 mmgrId, bool on) { ACSR_FORWARD(SetForcedSalvageReset(on)); }
MMgrGlobal::ErrCd FeaMediaAcsr::SetSalvageResultInfo(UInt32 mmgrId, UInt32 contentType, UInt32 flag) {
    ACSR_FORWARD(SetSalvageResultInfo(contentType, flag));
}
void FeaMediaAcsr::NotifyMMgrIf(UInt32 mmgrId, UInt32 eventId, const void* data, UInt32 size) {
    FeaMMgr* manager = nullptr;
    if (GetMMgr(mmgrId, &manager) != MMgrGlobal::ER_OK) return;
    // The manager hears of the event before the registered entry does. With an id that is not
    // attached, neither of them is called.
    manager->NotifyMMgrIf(eventId, data, size);
    // The entry takes the record as the managers' events come, writable; it only reads it.
    const MMgrIfEntry entry = mp_mmgrIfEntry;
    if (entry != nullptr) entry(mmgrId, eventId, const_cast<void*>(data), size, mp_mmgrIfUser);
}

void FeaMediaAcsr::SetMMgrIfEntry(MMgrIfEntry entry, void* user) {
    mp_mmgrIfEntry = entry;
    // Removing the entry drops its user pointer too, so no stale one is kept.
    mp_mmgrIfUser = entry != nullptr ? user : nullptr;
}

#undef ACSR_FORWARD

MMgrGlobal::ErrCd FeaMediaAcsr::GetMediaKind(UInt32 mmgrId, UInt32* out) {
    FeaMMgr* manager = nullptr;
    MMgrGlobal::ErrCd result = GetMMgr(mmgrId, &manager);
    if (result != MMgrGlobal::ER_OK) return result;
    // The local lets callers pass a null out. It starts at 0, so out holds a defined value even if
    // the manager fails without setting one; with an unknown id, out is not written.
    UInt32 kind = 0;
    result = manager->GetMediaKind(&kind);
    if (out != nullptr) *out = kind;
    return result;
}

// This and the two calls after it return nothing, so an id that is not attached is passed over in
// silence.
void FeaMediaAcsr::CancelDelete(UInt32 mmgrId) {
    FeaMMgr* manager = nullptr;
    if (GetMMgr(mmgrId, &manager) == MMgrGlobal::ER_OK) manager->CancelDelete();
}

void FeaMediaAcsr::CancelProtect(UInt32 mmgrId) {
    FeaMMgr* manager = nullptr;
    if (GetMMgr(mmgrId, &manager) == MMgrGlobal::ER_OK) manager->CancelProtect();
}

void FeaMediaAcsr::ClearCancelFlag(UInt32 mmgrId) {
    FeaMMgr* manager = nullptr;
    if (GetMMgr(mmgrId, &manager) == MMgrGlobal::ER_OK) manager->ClearCancelFlag();
}

// Reading is ended in every access state but kAccessReadIdle, so a second call after the reading
// has ended is harmless. The thumbnail maker depends on that, since both its playback handler and
// its clean-up call this.
MMgrGlobal::ErrCd FeaMediaAcsr::MovieReadEndIfOpen(UInt32 mmgrId) {
    FeaMMgr* manager = nullptr;
    MMgrGlobal::ErrCd result = GetMMgr(mmgrId, &manager);
    if (result != MMgrGlobal::ER_OK) return result;
    UInt32 state = 0;
    result = manager->GetAccessState(&state);
    if (result != MMgrGlobal::ER_OK) return result;
    if (state == FeaMMgr::kAccessReadIdle) return MMgrGlobal::ER_OK;
    return manager->MovieReadEnd();
}

MMgrGlobal::ErrCd FeaMediaAcsr::MovieWriteEndIfOpen(UInt32 mmgrId) {
    FeaMMgr* manager = nullptr;
    MMgrGlobal::ErrCd result = GetMMgr(mmgrId, &manager);
    if (result != MMgrGlobal::ER_OK) return result;
    UInt32 state = 0;
    result = manager->GetAccessState(&state);
    if (result != MMgrGlobal::ER_OK) return result;
    // The test is the other way round from the reading side: the manager is called in the two
    // writing states, and any other state counts as already ended.
    if (state == FeaMMgr::kAccessWriting || state == FeaMMgr::kAccessWritingAlt) return manager->MovieWriteEnd();
    return MMgrGlobal::ER_OK;
}

// False means either that the manager says no or that the id is not attached; the caller cannot
// tell which.
bool FeaMediaAcsr::GetPlayMovieStatus(UInt32 mmgrId) {
    FeaMMgr* manager = nullptr;
    return GetMMgr(mmgrId, &manager) == MMgrGlobal::ER_OK && manager->GetPlayMovieStatus();
}

bool FeaMediaAcsr::GetRecMovieStatus(UInt32 mmgrId) {
    FeaMMgr* manager = nullptr;
    return GetMMgr(mmgrId, &manager) == MMgrGlobal::ER_OK && manager->GetRecMovieStatus();
}

// Stops at the first id that is not attached, so a list operation is refused as a whole before the
// controller has touched any medium. An empty list is accepted, even with a null id pointer.
MMgrGlobal::ErrCd FeaMediaAcsr::ResolveList(UInt32 count, const UInt32* mmgrIds, FeaMMgr** list) const {
    if (count > kMaxList || (count != 0 && mmgrIds == nullptr)) return MMgrGlobal::ER_INVALID_PARAM;
    for (UInt32 i = 0; i < count; ++i) {
        MMgrGlobal::ErrCd result = GetMMgr(mmgrIds[i], &list[i]);
        if (result != MMgrGlobal::ER_OK) return result;
    }
    return MMgrGlobal::ER_OK;
}

MMgrGlobal::ErrCd FeaMediaAcsr::SetMp4RemcapMode(UInt32 mmgrId, UInt32 definition, UInt32 quality, UInt32 audio) {
    FeaMMgr* manager = nullptr;
    MMgrGlobal::ErrCd result = GetMMgr(mmgrId, &manager);
    if (result != MMgrGlobal::ER_OK) return result;
    UInt32 codec = 0;
    // The mode is set for the codec the manager currently records with, so that is asked for
    // first, and without it nothing is set.
    result = manager->GetRecCodecType(&codec);
    if (result != MMgrGlobal::ER_OK) return result;
    manager->SetMp4RemcapMode(codec, definition, quality, audio);  // its answer is not used
    return MMgrGlobal::ER_OK;
}

MMgrGlobal::ErrCd FeaMediaAcsr::MakeRelativePath(UInt32 mmgrId, const char* path, UInt32 bufSize, char* out) {
    FeaMMgr* manager = nullptr;
    MMgrGlobal::ErrCd result = GetMMgr(mmgrId, &manager);
    if (result != MMgrGlobal::ER_OK) return result;
    return manager->MakeRelativePath(path, bufSize, out);
}

MMgrGlobal::ErrCd FeaMediaAcsr::Remount(UInt32 count, const UInt32* mmgrIds, FeaMMgrCtrl::RemountInfo* info) {
    FeaMMgr* list[kMaxList] = {};
    MMgrGlobal::ErrCd result = ResolveList(count, mmgrIds, list);
    if (result != MMgrGlobal::ER_OK) return result;
    return mp_ctrl->Remount(count, list, info);
}

MMgrGlobal::ErrCd FeaMediaAcsr::EnterRecovery(UInt32 count, const UInt32* mmgrIds) {
    FeaMMgr* list[kMaxList] = {};
    MMgrGlobal::ErrCd result = ResolveList(count, mmgrIds, list);
    // The controller returns nothing here, so the code tells only whether the ids could be
    // resolved. The same holds for ExitRecovery.
    if (result == MMgrGlobal::ER_OK) mp_ctrl->EnterRecovery(count, list);
    return result;
}

MMgrGlobal::ErrCd FeaMediaAcsr::ExitRecovery(UInt32 count, const UInt32* mmgrIds) {
    FeaMMgr* list[kMaxList] = {};
    MMgrGlobal::ErrCd result = ResolveList(count, mmgrIds, list);
    if (result == MMgrGlobal::ER_OK) mp_ctrl->ExitRecovery(count, list);
    return result;
}

UInt32 FeaMediaAcsr::ConvertPath(UInt32 mmgrId, const char* path, UInt32 size, char* buffer) {
    // The id is taken as an MMgrIf handle and not looked up in the attach table, so attaching
    // plays no part here.
    MMgrIf* mmgr = MMgrIf::FromHandle(mmgrId);
    if (mmgr == nullptr) return MMgrGlobal::ER_INTERNAL;
    return MMgrIf::ConvertPath(mmgr, path, buffer, size);
}

UInt32 FeaMediaAcsr::CallbackPoint(UInt32 value, UInt32 eventId, void* data, UInt32 size, void*) {
    // Bits 4 to 7 of the value must match those of kManagerValue; other values are answered with
    // 0. The low four bits may differ.
    if ((value & 0xF0) != (kManagerValue & 0xF0)) return 0;
    for (const AcsrEventRow& row : kAcsrEvents) {
        if (row.from != eventId) continue;
        // Starts at zero, so words the manager did not send arrive as 0. Event 0x2400f002 with a
        // block of just 4 bytes holding 7 is passed on as {7, 0}. Bytes beyond the third word are
        // not copied.
        UInt32 words[3] = {};
        UInt32 block[3] = {};
        if (data != nullptr) std::memcpy(words, data, size < sizeof words ? size : sizeof words);
        for (UInt32 i = 0; i < row.count; ++i) block[i] = row.words[i] < 0 ? 0 : words[row.words[i]];
        CallbackInfo target = m_callback;
        if (target.fn == nullptr) return 0;
        // Passes on the receiver's answer. The block is a local of this call, so the receiver has
        // to copy it if it needs the words later.
        return target.fn(target.value, row.to, block, row.count * 4, target.user);
    }
    return 0;
}
