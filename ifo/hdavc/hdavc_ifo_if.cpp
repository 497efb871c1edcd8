/*
 * Wraps the operations on a medium's database in a common frame: log the start, take or trace the
 * object's guard, call the sequence method, log the end with its result code. The constructor
 * lists the object and makes its sequence and guard; Destroy takes them down in an order that
 * keeps guarded calls and registry readers off freed parts. Most public methods just pass a lambda
 * to Guarded, which answers kBusy while the guard is held, or to Unguarded, which can run beside a
 * guarded call. The salvage flag, init count and sequence maker are static, so all objects share
 * them.
 */
#include "ifo/hdavc/hdavc_ifo_if.h"

#include "ifo/framework/ifo_framework.h"
#include "ifo/hdavc/CMN/hdavc_log.h"
#include "ifo/hdavc/CMN/hdavc_mon.h"
#include "ifo/hdavc/hdavc_lib.h"
#include "ifo/hdavc/hdavc_sequence.h"
#include "platform/sys/sys.h"

// Set by SetForceSalvageReset and cleared by End; while it is set, IsNeedRecovery on every object
// answers kForcedSalvageReset.
bool hdAvcIfo_If::mb_forceSalvageReset = false;
// Goes up on each Init call; End leaves it as it is.
UInt32 hdAvcIfo_If::s_initCount = 0;
// Read by CreateSequence at construction, so a change affects only objects made afterwards, and an
// object made with an avi_DscApi does not use it.
hdAvcIfo_If::SequenceMaker hdAvcIfo_If::mp_makeSequence = nullptr;

namespace {

// Destroy and SetCallback pass these to the guard in the same argument as the literal numbers of
// the other operations.
constexpr UInt32 kTeardownCommand = 17;
constexpr UInt32 kSetCallbackCommand = 13;
constexpr UInt32 kGuardTraceKind = 3;

// Instance kind and guard id by device type; MMC shares the memory card's.
struct HdavcDeviceGuard {
    UInt32 instanceKind;
    UInt32 guardId;
};
// Indexed by device type, so the row order matters: types 2 and 5 both give kind 0x30003 and guard
// id 2. If kDeviceTypeCount grows without a new row here, the missing row is silently zero.
constexpr HdavcDeviceGuard kHdavcDeviceGuards[hdavc::kDeviceTypeCount] = {
    {0x30001, 3}, {0x30002, 1}, {0x30003, 2}, {0x30004, 4}, {0x30005, 5}, {0x30003, 2},
};

void hdavc_if_start(const char* name) {
    MonCtrl& dbg = hdAvcIfo_Mon::Dbg();
    dbg.PutStr("[IFO]Start hdAvcIfo_If::");
    dbg.PutStr(name);
    dbg.PutStrLn("()");
}

// Pairs with hdavc_if_start under the same name; refused calls print it too, so the log shows a
// start and an end even when the sequence was not reached.
void hdavc_if_end(const char* name, UInt32 result) {
    MonCtrl& dbg = hdAvcIfo_Mon::Dbg();
    dbg.PutStr("[IFO]End  hdAvcIfo_If::");
    dbg.PutStr(name);
    dbg.PutStr("() errcode = ");
    dbg.PutHexLn(8, result);
}

}  // namespace

// ---- lifetime ----

hdAvcIfo_If::hdAvcIfo_If(avi_DscApi* aviApi, UInt32 deviceType)
    : mp_sequence(nullptr), mp_semaphore(nullptr), m_createResult(0), m_destroyed(false) {
    // The initialiser list must null mp_sequence before this point, because CreateSequence and
    // CreateAviSequence refuse with kHasSequence when it is already set.
    hdavc_if_start("Create");
    UInt32 kind = deviceType < hdavc::kDeviceTypeCount ? kHdavcDeviceGuards[deviceType].instanceKind : 0;
    // The object is listed before its parts exist, and stays listed if making them fails, so
    // whoever finds it through the list must allow for a null sequence or guard.
    InsList::AddInstance(hdavc::kInsListKind, this, kind, nullptr);
    UInt32 result = aviApi != nullptr ? CreateAviSequence(aviApi, deviceType, this) : CreateSequence(deviceType, this);
    // For device type 6 the kind is 0 and a sequence is still made, but no guard: the result
    // becomes kInternal and the sequence stays owned until Destroy frees it.
    if (result == hdavc::kOk) {
        if (deviceType >= hdavc::kDeviceTypeCount)
            result = hdavc::kInternal;
        else
            mp_semaphore = new IfoFramework_Semaphore(kGuardTraceKind, kHdavcDeviceGuards[deviceType].guardId);
    }
    // A constructor returns nothing, so the outcome is kept for GetCreateResult.
    m_createResult = result;
    hdavc_if_end("Create", result);
}

// Holds the guard while the sequence is deleted, so no guarded call can enter it meanwhile. An
// object without a guard skips that step, since Guarded and Unguarded refuse to run on it anyway.
// Unguarded calls do not hold the guard and are not waited for, so the caller must have ended them
// first.
UInt32 hdAvcIfo_If::Destroy() {
    // A repeated call succeeds without logging, which lets the destructor follow an explicit
    // Destroy.
    if (m_destroyed) return hdavc::kOk;
    hdavc_if_start("Destroy");
    // A teardown under a running call would pull the sequence from under it: refuse and
    // leave everything as it is.
    if (mp_semaphore != nullptr && mp_semaphore->TryAcquire(kTeardownCommand, true) != 0) {
        hdavc_if_end("Destroy", hdavc::kBusy);
        return hdavc::kBusy;
    }
    // Out of the registry before any part goes: a console command on this object holds the
    // registry's lock, so this waits for it to end, and none starts afterwards.
    InsList::DeleteInstance(hdavc::kInsListKind, this);
    // The result is ignored: kNoSequence only means that Create made none.
    DestroySequence(this);
    if (mp_semaphore != nullptr) mp_semaphore->Release(true);
    delete mp_semaphore;
    mp_semaphore = nullptr;
    // Set last, so a teardown refused with kBusy can be tried again.
    m_destroyed = true;
    hdavc_if_end("Destroy", hdavc::kOk);
    return hdavc::kOk;
}

// Retries every 10 ms (10 * 1000 * 1000 ns) for as long as Destroy answers kBusy, so it blocks
// until the running guarded call returns. It must therefore not run from inside such a call, for
// instance in a callback, as the guard would never come free.
hdAvcIfo_If::~hdAvcIfo_If() {
    while (Destroy() == hdavc::kBusy) sys::sleep_ns(10LL * 1000 * 1000);
}

UInt32 hdAvcIfo_If::Init() {
    ++s_initCount;
    IfoFramework_MonLib::RegisterFilter();
    hdAvcIfo_Log::Init();
    hdAvcIfo_Mon::Dbg().PutStrLn("hdAvcIfo_If::Init()");
    return 0;
}

UInt32 hdAvcIfo_If::SetForceSalvageReset() {
    hdAvcIfo_Mon::Dbg().PutStrLn("[IFO]hdAvcIfo_If::SetForceSalvageReset()");
    mb_forceSalvageReset = true;
    return 0;
}

void hdAvcIfo_If::End() { mb_forceSalvageReset = false; }

// Static, so it needs no loaded medium and takes no guard; the same holds for MoveRootDirectory.
UInt32 hdAvcIfo_If::IsExistRootDirectory(dfs_If* fileSystem, UInt32 deviceType, bool* exists, bool* isDirectory) {
    hdAvcIfo_Mon::Dbg().PutStrLn("hdAvcIfo_If::IsExistRootDirectory()");
    UInt32 result = hdAvcIfo_Lib::IsExistRootDirectory(fileSystem, deviceType, exists, isDirectory);
    hdavc_if_end("IsExistRootDirectory", result);
    return result;
}

UInt32 hdAvcIfo_If::MoveRootDirectory(dfs_If* fileSystem, UInt32 fromType, UInt32 toType) {
    hdAvcIfo_Mon::Dbg().PutStrLn("hdAvcIfo_If::MoveRootDirectory()");
    UInt32 result = hdAvcIfo_Lib::MoveRootDirectory(fileSystem, fromType, toType);
    hdavc_if_end("MoveRootDirectory", result);
    return result;
}

// ---- the call frames ----

template <class Call>
UInt32 hdAvcIfo_If::Guarded(const char* name, UInt32 command, bool trace, Call call) {
    // Logged before any test, so a refused call leaves a trace as well.
    hdavc_if_start(name);
    UInt32 result;
    if (mp_sequence == nullptr || mp_semaphore == nullptr) {
        result = hdavc::kInternal;  // a failed Create: nothing to call
    } else if (mp_semaphore->TryAcquire(command, trace) != 0) {
        result = hdavc::kBusy;
    } else {
        // The guard is held for the whole operation, so a guarded method called on the same object
        // from within it gets kBusy. The release is a plain statement after the call, so the
        // lambda must return normally to reach it.
        result = call();
        mp_semaphore->Release(trace);
    }
    // The one exit for all three outcomes: kInternal, kBusy or the sequence's own code.
    hdavc_if_end(name, result);
    return result;
}

template <class Call>
UInt32 hdAvcIfo_If::Unguarded(const char* name, UInt32 command, Call call) {
    hdavc_if_start(name);
    UInt32 result;
    // The guard is not taken here, but it must exist because the trace records go through it.
    if (mp_sequence == nullptr || mp_semaphore == nullptr) {
        result = hdavc::kInternal;
    } else {
        // Only records the command, so the operation may run at the same time as a guarded one and
        // must tolerate that.
        mp_semaphore->TraceAcquire(command);
        result = call();
        mp_semaphore->TraceRelease(command);
    }
    hdavc_if_end(name, result);
    return result;
}

// Builds a method from a list entry: the name goes to the log as text, the number to the guard,
// and `line` is unused. Capturing by reference is sound because Guarded runs the lambda before it
// returns.
#define HDAVC_IF_DEFINE(name, number, line, params, args) \
    UInt32 hdAvcIfo_If::name params {               \
        return Guarded(#name, number, true, [&] { return mp_sequence->name args; }); \
    }
// HDAVC_API_CLEARED_OPS is declared in the class but not expanded here, so an entry added to it
// needs a body written by hand. In the bool form, the answer is cleared first only if the entry's
// `clears` is set; otherwise a refused call leaves the caller's value untouched.
HDAVC_FORWARDED_OPS(HDAVC_IF_DEFINE)
HDAVC_API_DEFAULT_OPS(HDAVC_IF_DEFINE)
HDAVC_MENU_OPS(HDAVC_IF_DEFINE)
#undef HDAVC_IF_DEFINE
#define HDAVC_IF_UNGUARDED_DEFINE(name, number, line, params, args) \
    UInt32 hdAvcIfo_If::name params { return Unguarded(#name, number, [&] { return mp_sequence->name args; }); }
HDAVC_API_UNGUARDED_OPS(HDAVC_IF_UNGUARDED_DEFINE)
#undef HDAVC_IF_UNGUARDED_DEFINE

#define HDAVC_IF_BOOL_DEFINE(name, number, clears)                 \
    UInt32 hdAvcIfo_If::name(bool* answer) {                        \
        if (answer == nullptr) return hdavc::kBadArgument;          \
        if (clears) *answer = false;                                \
        return Guarded(#name, number, true, [&] {                   \
            *answer = mp_sequence->name();                          \
            return hdavc::kOk;                                      \
        });                                                         \
    }
HDAVC_BOOL_OPS(HDAVC_IF_BOOL_DEFINE)
#undef HDAVC_IF_BOOL_DEFINE

UInt32 hdAvcIfo_If::Load(dfs_If* fileSystem, UInt32 mediumClass, UInt32 mediaType) {
    return Guarded("Load", 0, true, [&] { return mp_sequence->Load(fileSystem, mediumClass, mediaType); });
}

UInt32 hdAvcIfo_If::Format(dfs_If* fileSystem) {
    return Guarded("Format", 2, true, [&] { return mp_sequence->Format(fileSystem); });
}

UInt32 hdAvcIfo_If::AddEPInfo(const hdAvcIfo_EpRecord* ep, UInt32 count, UInt32 last, const void* dateTime,
                              const hdAvcIfo_SeamlessRecord* seamless, UInt8 seamlessEnable) {
    // The false switches off only the guard's trace records; the start and end lines are still
    // printed.
    return Guarded("AddEPInfo", 150, false,
                   [&] { return mp_sequence->AddEPInfo(ep, count, last, dateTime, seamless, seamlessEnable); });
}

UInt32 hdAvcIfo_If::GetPgStream(UInt32 number, UInt32 timeLow, UInt32 timeBit32, const void* date, void* out) {
    return Guarded("GetPgStream", 153, false,
                   [&] { return mp_sequence->GetPgStream(number, timeLow, timeBit32, date, out); });
}

UInt32 hdAvcIfo_If::Recovery() { return Guarded("Recovery", 3, true, [&] { return mp_sequence->Recovery(); }); }
UInt32 hdAvcIfo_If::Salvage() { return Guarded("Salvage", 4, true, [&] { return mp_sequence->Salvage(); }); }

UInt32 hdAvcIfo_If::SetCancelFlag() {
    if (mp_sequence == nullptr) {
        hdavc_if_start("SetCancelFlag");
        hdavc_if_end("SetCancelFlag", hdavc::kInternal);
        return hdavc::kInternal;
    }
    // Must stay unguarded: the operation to be cancelled holds the guard, so a guarded request
    // would get kBusy until there was nothing left to cancel.
    return Unguarded("SetCancelFlag", 9, [&] { return mp_sequence->SetCancelFlag(); });
}

UInt32 hdAvcIfo_If::ClrCancelFlag() {
    // Guarded, unlike SetCancelFlag, so the flag cannot be cleared through here under a running
    // guarded operation.
    return Guarded("ClrCancelFlag", 10, true, [&] { return mp_sequence->ClrCancelFlag(); });
}

UInt32 hdAvcIfo_If::SetCallback(hdAvcIfo_Callback callback, unsigned long userData, void* context) {
    return Guarded("SetCallback", kSetCallbackCommand, true,
                   [&] { return mp_sequence->SetCallback(callback, userData, context); });
}

UInt32 hdAvcIfo_If::GetTitleCnt(UInt32* count, UInt32 kind) {
    // The counts can be asked for while a guarded operation runs; `count` is passed on without a
    // null test.
    return Unguarded("GetTitleCnt", 55, [&] { return mp_sequence->GetTitleCnt(count, kind); });
}

UInt32 hdAvcIfo_If::GetChapterCnt(UInt32 category, UInt32 groupId, UInt32* count) {
    return Unguarded("GetChapterCnt", 56, [&] { return mp_sequence->GetChapterCnt(category, groupId, count); });
}

UInt32 hdAvcIfo_If::IsNeedRecovery(bool* need) {
    // The query methods here share this pattern: a null output returns kBadArgument before
    // anything is logged, and the output is cleared before the guard is tried. A busy object thus
    // gives false with kBusy, so the result must be checked before false is taken as "not needed".
    if (need == nullptr) return hdavc::kBadArgument;
    *need = false;
    return Guarded("IsNeedRecovery", 63, true, [&] {
        // Tested inside the guarded call, so kBusy and kInternal take precedence. When forced, the
        // sequence is not asked and *need stays false; the return code alone carries the news.
        return mb_forceSalvageReset ? hdavc::kForcedSalvageReset : mp_sequence->IsNeedRecovery(need);
    });
}

UInt32 hdAvcIfo_If::IsNeedSalvage(bool* need) {
    if (need == nullptr) return hdavc::kBadArgument;
    *need = false;
    // Does not look at the forced salvage flag; only IsNeedRecovery does.
    return Guarded("IsNeedSalvage", 64, true, [&] { return mp_sequence->IsNeedSalvage(need); });
}

UInt32 hdAvcIfo_If::GetDemoContentInfo(UInt8* exists) {
    if (exists == nullptr) return hdavc::kBadArgument;
    *exists = 0;
    return Guarded("GetDemoContentInfo", 124, true, [&] { return mp_sequence->GetDemoContentInfo(exists); });
}

UInt32 hdAvcIfo_If::IsNeedRepair(bool* need) {
    if (need == nullptr) return hdavc::kBadArgument;
    *need = false;
    return Guarded("IsNeedRepair", 208, true, [&] { return mp_sequence->IsNeedRepair(need); });
}

UInt32 hdAvcIfo_If::GetRepairState(UInt32* state) {
    if (state == nullptr) return hdavc::kBadArgument;
    *state = 0;
    return Guarded("GetRepairState", 220, true, [&] { return mp_sequence->GetRepairState(state); });
}

UInt32 hdAvcIfo_If::CheckRepairState(bool* need) {
    if (need == nullptr) return hdavc::kBadArgument;
    *need = false;
    return Guarded("CheckRepairState", 221, true, [&] { return mp_sequence->CheckRepairState(need); });
}

UInt32 hdAvcIfo_If::GetSalvageInfo(bool* needSalvage, bool* needRegister) {
    // Both pointers are tested before either is written, so kBadArgument leaves both outputs
    // untouched.
    if (needSalvage == nullptr || needRegister == nullptr) return hdavc::kBadArgument;
    *needSalvage = false;
    *needRegister = false;
    return Guarded("GetSalvageInfo", 216, true,
                   [&] { return mp_sequence->GetSalvageInfo(needSalvage, needRegister); });
}

UInt32 hdAvcIfo_If::GetContentRecorded(void* out) {
    return Guarded("GetContentRecorded", 118, true, [&] { return mp_sequence->GetContentRecorded(out, 0); });
}

UInt32 hdAvcIfo_If::GetDubbingTime(UInt32* a, UInt32* b, UInt32* c) {
    return Guarded("GetDubbingTime", 189, true, [&] { return mp_sequence->GetDubbingTime(a, b, c, c); });
}

UInt32 hdAvcIfo_If::GetDubbingResultInfo(UInt32* result, UInt32* dubbed, UInt32* skipped) {
    return Guarded("GetDubbingResultInfo", 188, true,
                   [&] { return mp_sequence->GetDubbingResultInfo(result, dubbed, skipped); });
}

UInt32 hdAvcIfo_If::LoadSecondaryMedia(dfs_If* fileSystem, UInt32 deviceType, UInt32 mediaType, void* param) {
    return Guarded("LoadSecondaryMedia", 164, true,
                   [&] { return mp_sequence->LoadSecondaryMedia(fileSystem, deviceType, mediaType, param); });
}

UInt32 hdAvcIfo_If::CopyChapter(const pub_EntryId::EntryId* sources, const pub_EntryId::EntryId* destination,
                                UInt32 count, void* memory, UInt32 memorySize) {
    // The chapter edits hold the guard until they finish, so other guarded calls get kBusy
    // meanwhile, while SetCancelFlag still gets through.
    return Guarded("CopyChapter", 193, true,
                   [&] { return mp_sequence->CopyChapter(sources, destination, count, memory, memorySize); });
}

UInt32 hdAvcIfo_If::MoveChapter(const pub_EntryId::EntryId* sources, const pub_EntryId::EntryId* destination,
                                UInt32 count, void* memory, UInt32 memorySize) {
    return Guarded("MoveChapter", 196, true,
                   [&] { return mp_sequence->MoveChapter(sources, destination, count, memory, memorySize); });
}

UInt32 hdAvcIfo_If::DeleteChapter(const pub_EntryId::EntryId* sources, UInt32 count, void* memory,
                                  UInt32 memorySize) {
    return Guarded("DeleteChapter", 201, true,
                   [&] { return mp_sequence->DeleteChapter(sources, count, memory, memorySize); });
}

UInt32 hdAvcIfo_If::ProtectChapter(const pub_EntryId::EntryId* sources, UInt32 count, void* memory,
                                   UInt32 memorySize, UInt8 protect) {
    return Guarded("ProtectChapter", 206, true,
                   [&] { return mp_sequence->ProtectChapter(sources, count, memory, memorySize, protect); });
}

UInt32 hdAvcIfo_If::GetReservedPhotoMovieResource(UInt32* amount, UInt32* second) {
    return Unguarded("GetReservedPhotoMovieResource", 62,
                     [&] { return mp_sequence->GetReservedPhotoMovieResource(amount, second); });
}

UInt32 hdAvcIfo_If::AddDetectedFaceInfo(UInt32 count, const char* engine, const hdAvcIfo_FaceRecord* records) {
    return Guarded("AddDetectedFaceInfo", 155, true,
                   [&] { return mp_sequence->AddDetectedFaceInfo(count, engine, records); });
}

UInt32 hdAvcIfo_If::AddGpsInfo(UInt32 count, const hdAvcIfo_GpsRecord* records) {
    return Guarded("AddGpsInfo", 157, true, [&] { return mp_sequence->AddGpsInfo(count, records); });
}

UInt32 hdAvcIfo_If::GetReadInfo(hdAvcIfo_ReadInfo* info) {
    return Guarded("GetReadInfo", 105, false, [&] { return mp_sequence->GetReadInfo(info); });
}

UInt32 hdAvcIfo_If::MakePresentationInfo(void* stream, void* video, void* audio, void* presentation, void* ptm,
                                         pub_EntryId::EntryId* entry, void* first, void* second) {
    // Takes the guard separately from GetReadInfo, so another guarded call can come in between the
    // two.
    return Guarded("MakePresentationInfo", 106, false, [&] {
        return mp_sequence->MakePresentationInfo(stream, video, audio, presentation, ptm, entry, first, second);
    });
}
