/*
 * Holds the parts common to the interfaces between clients and media managers: table entry,
 * handles, callback records and default answers. NewDscAviMMgr builds an object whose constructor
 * enters the managers' table and forms the handle; FromHandle turns that handle back into a
 * pointer, and DeleteMMgr ends it. Controller events take another path: SetMMgrIfCallbackFunc
 * registers CallbackPointFromMMgrCtrl, which converts the result, stores it in the shared response
 * area and calls the static client under DeliveryLock. An interface's own events leave through
 * CallClient. Both paths swap a null function for DummyCallBackFunc before calling.
 */
#include "mpr/mmgrif/mmgr_if.h"

#include <cstdint>
#include <cstring>

#include "mpr/mmgr/mmgr_mcmd.h"
#include "mpr/mprif/mpr_core.h"

// Serial of the handle made last, shared by all interfaces. It advances only when an interface
// gets a table entry, so the first handle carries serial 1.
UInt32 MMgrIf::s_serial = 0;
MMgrIf::CallbackRecord MMgrIf::ms_staticFeaCallback = {&MMgrIf::DummyCallBackFunc, 0, nullptr};
MMgrIf::Triple MMgrIf::ms_staticPsCallback = {};
// Element 0 carries the controller's results. The client gets a pointer into it and not a copy,
// which is why it is filled and read under DeliveryLock.
MMgrIf::Response MMgrIf::m_responseQueue[2] = {};
MPR::ErrCd (*MMgrIf::mp_makeAviMMgr)(const DscAviCreateParam* param, MMgrIf** out) = nullptr;

namespace mmgr_if {

// A handle: the table index plus one in the low byte, a serial number above it, so that a
// deleted manager's handle is not given out again at once.
constexpr UInt32 kHandleBase = 0x4D000000;

// Undoes the plus one added by the constructor. A low byte of 0 wraps round to 0xFFFFFFFF, which
// the range test in FromHandle refuses, so zero needs no test of its own.
UInt32 index_of_handle(UInt32 handle) { return (handle & 0xFF) - 1; }

// For log output only: the cast drops the upper half of a 64-bit pointer to suit %x, so the value
// must not be turned back into a pointer.
UInt32 addr(const void* p) { return static_cast<UInt32>(reinterpret_cast<std::uintptr_t>(p)); }

}  // namespace mmgr_if

// ---- one interface --------------------------------------------------------------------------

MMgrIf::MMgrIf()
    : m_clientCallback{&MMgrIf::DummyCallBackFunc, 0, nullptr},
      m_paramCallback{},
      m_uniqueId(0),
      mp_mmgr(nullptr),
      m_handle(0),
      m_param{} {
    m_responseQueue[0].eventId = 0;
    m_responseQueue[1].eventId = 0;
    // With a full table the handle stays 0. FromHandle cannot match that, since its top byte is
    // not the one of kHandleBase, and the handle form of NewDscAviMMgr takes it as the sign to
    // delete the object.
    if (!MMgr::AddMMgrIf(this)) return;
    // The answer of AddMMgrIf is used only as yes or no, so the entry it chose is found by
    // searching for this pointer.
    for (UInt32 i = 0; i < MMgr::kMaxMMgr; ++i) {
        if (MMgr::m_mmgrIfList[i] != this) continue;
        // The mask keeps the serial in bits 8 to 23, clear of the top byte that FromHandle checks;
        // after 0xFFFF it goes on with 0. Example: serial 1 in entry 0 gives 0x4D000101, serial 2
        // in entry 2 gives 0x4D000203.
        s_serial = (s_serial + 1) & 0xFFFF;
        m_handle = mmgr_if::kHandleBase | (s_serial << 8) | (i + 1);
    }
}

// The base destructor runs last, so the derived part is already gone when the entry leaves the
// table.
MMgrIf::~MMgrIf() { MMgr::RemoveMMgrIf(this); }

// Copies both names into the interface's own strings and points m_param at the copies, so the
// caller's buffers may go away afterwards. A pointer taken earlier from GetParam must not be used
// after another call, because the assignment may move or overwrite the text. The content limit and
// the index flag are left as they were.
void MMgrIf::SetDevice(UInt32 uniqueId, MPR::DeviceType type, const char* device, const char* prefix) {
    m_device = device != nullptr ? device : "";
    m_prefix = prefix != nullptr ? prefix : "";
    m_param.uniqueId = uniqueId;
    m_param.deviceType = type;
    m_param.pDevice = m_device.c_str();
    m_param.pPrefix = m_prefix.c_str();
}

// This class only sets mp_mmgr to null; filling it is left to derived classes. Until then this
// answers null and GetMMgrType answers 0.
MMgr* MMgrIf::GetMMgr() { return mp_mmgr != nullptr ? mp_mmgr->GetMMgr() : nullptr; }

UInt32 MMgrIf::GetMMgrType() { return mp_mmgr != nullptr ? mp_mmgr->GetMMgrType() : 0; }

// A null func is accepted here; the next CallClient exchanges it for the dummy.
MPR::ErrCd MMgrIf::SetCallbackFunc(MMgrCallbackFunc func, unsigned long targetId, void* user) {
    m_clientCallback = {func, targetId, user};
    return MPR::ER_OK;
}

MPR::ErrCd MMgrIf::ClearCallbackFunc() {
    m_clientCallback = {&MMgrIf::DummyCallBackFunc, 0, nullptr};
    return MPR::ER_OK;
}

// The answer is a copy of the whole record, so passing it to a second call puts the former client
// back with its target id and user pointer.
MMgrIf::CallbackRecord MMgrIf::ExchangeCallbackFunc(const CallbackRecord& record) {
    CallbackRecord before = m_clientCallback;
    m_clientCallback = record;
    return before;
}

MPR::ErrCd MMgrIf::SetCallbackFuncParam(MprCallbackFunc callback, UInt32 tgtId, void* p_this) {
    m_paramCallback = {callback, tgtId, p_this};
    return MPR::ER_OK;
}

MPR::ErrCd MMgrIf::ClearCallbackFuncParam() {
    // Cleared to null and not to a dummy, since nothing here calls through this record. Readers of
    // GetCallbackFuncParam must expect a null callback.
    m_paramCallback = {};
    return MPR::ER_OK;
}

MPR::ErrCd MMgrIf::GetCallbackFuncParam(Triple* out) const {
    if (out == nullptr) {
        MMgr_Mcmd::ConsolePrintf(MMgr_Mcmd::m_bErr, "AviMMgrIf::GetCallbackFuncParam : ER_INVALID_PARAM ");
        MMgr_Mcmd::ConsolePrintf(MMgr_Mcmd::m_bErr, "   pCallbackFuncData = NULL\\n");
        return MPR::ER_INVALID_PARAM;
    }
    *out = m_paramCallback;
    return MPR::ER_OK;
}

// Runs the client on the caller's thread and passes the record by pointer, so the record must stay
// valid until the client returns. No lock is taken in here.
void MMgrIf::CallClient(UInt32 eventId, void* record, UInt32 length) {
    // Changes the stored record and not just this call: the target id and user pointer that were
    // set with a null function are dropped too.
    if (m_clientCallback.func == nullptr) m_clientCallback = {&MMgrIf::DummyCallBackFunc, 0, nullptr};
    m_clientCallback.func(m_clientCallback.targetId, eventId, record, length, m_clientCallback.user);
}

// ---- factory and table ------------------------------------------------------------------------

MPR::ErrCd MMgrIf::DeleteMMgr(MMgrIf* mmgrIf) {
    MMgr_Mcmd::ConsolePrintf(MMgr_Mcmd::m_bDbg, "DeleteMMgr : ");
    if (mmgrIf == nullptr) {
        MMgr_Mcmd::ConsolePrintf(MMgr_Mcmd::m_bErr, "MMgrIf::DeleteMMgr : p_mmgrIf == NULL Error\\n");
        return MPR::ER_INVALID_PARAM;
    }
    // The destructor is virtual, so the derived part goes first and ~MMgrIf then takes the entry
    // out of the table. The handle form of DeleteMMgr ends here as well.
    delete mmgrIf;
    MMgr_Mcmd::ConsolePrintf(MMgr_Mcmd::m_bDbg, "DeleteMMgr : ER_OK");
    return MPR::ER_OK;
}

// The handle is written as the last step, so it keeps its old value on every refusal.
MPR::ErrCd MMgrIf::NewDscAviMMgr(const MPR::DscAviMMgrParam* param, UInt32* handle) {
    if (param == nullptr || handle == nullptr || param->pDevice == nullptr || param->pPrefix == nullptr) {
        return MPR::ER_INVALID_PARAM;
    }
    bool free = false;
    // Looks for a free entry first, so that a full table is refused before a manager is built.
    for (MMgrIf* entry : MMgr::m_mmgrIfList) free = free || entry == nullptr;
    if (!free) return MPR::ER_ID_FULL;
    DscAviCreateParam create = {param->uniqueId,         static_cast<UInt32>(param->deviceType),
                                param->pDevice,          param->pPrefix,
                                param->maxContentCount,  param->bAVIndexSupport};
    MMgrIf* made = nullptr;
    // The type of this pointer selects the overload that takes DscAviCreateParam, as both factory
    // forms share one name.
    MPR::ErrCd (*make)(const DscAviCreateParam*, MMgrIf**) = &MMgrIf::NewDscAviMMgr;
    if (mp_makeAviMMgr != nullptr) make = mp_makeAviMMgr;
    MPR::ErrCd result = make(&create, &made);
    // The maker's error goes back unchanged and made is not deleted here, so a maker that fails
    // must clean up after itself.
    if (result != MPR::ER_OK) return result;
    // A handle of 0 means the object did not get into the table although an entry was free before.
    // No handle could name it, so it is deleted at once; deleting null does nothing.
    if (made == nullptr || made->m_handle == 0) {
        delete made;
        return MPR::ER_ID_FULL;
    }
    made->SetDevice(param->uniqueId, param->deviceType, param->pDevice, param->pPrefix);
    // SetDevice does not cover this field and the next, so they are filled here.
    made->m_param.maxContentCount = param->maxContentCount;
    made->m_param.bAVIndexSupport = param->bAVIndexSupport;
    *handle = made->m_handle;
    return MPR::ER_OK;
}

// Resolving the handle first makes a second delete with the same handle answer ER_INVALID_PARAM
// instead of reaching a deleted object.
MPR::ErrCd MMgrIf::DeleteMMgr(UInt32 handle) {
    MMgrIf* mmgr = FromHandle(handle);
    if (mmgr == nullptr) return MPR::ER_INVALID_PARAM;
    return DeleteMMgr(mmgr);
}

// Tests the fixed top byte, then the index, then the whole handle against the one held by the
// entry's interface. The range test must come before the table access. The last test catches
// reuse: when 0x4D000101 is deleted and entry 0 is taken again with serial 2, the entry holds
// 0x4D000201 and the old handle gives null.
MMgrIf* MMgrIf::FromHandle(UInt32 handle) {
    if ((handle & 0xFF000000) != mmgr_if::kHandleBase) return nullptr;
    UInt32 index = mmgr_if::index_of_handle(handle);
    if (index >= kMaxMMgr) return nullptr;
    MMgrIf* mmgr = MMgr::m_mmgrIfList[index];
    return mmgr != nullptr && mmgr->m_handle == handle ? mmgr : nullptr;
}

// A live manager in entry 3 or 4 gets 0xFFFF just like an unknown handle, so that answer does not
// prove a handle dead; FromHandle is the test for that.
UInt32 MMgrIf::GetIndex(UInt32 handle) {
    for (UInt32 i = 0; i < 3; ++i) {
        if (MMgr::m_mmgrIfList[i] != nullptr && MMgr::m_mmgrIfList[i]->m_handle == handle) return i;
    }
    return 0xFFFF;
}

// Leaves s_serial running, so older handles do not match the managers made next, and leaves
// mp_makeAviMMgr as it was.
void MMgrIf::DeleteAll() {
    for (MMgrIf* mmgr : MMgr::m_mmgrIfList) delete mmgr;  // each leaves the table itself
    ms_staticFeaCallback = {&MMgrIf::DummyCallBackFunc, 0, nullptr};
    ms_staticPsCallback = {};
}

// Example: with prefix "/mnt/vx" and separator '/', "/mnt/vx/DCIM/A.JPG" becomes "\DCIM\A.JPG",
// which needs 12 bytes with its terminator. A null mmgr means that no prefix is removed.
MMgrGlobal::ErrCd MMgrIf::ConvertPath(const MMgrIf* mmgr, const char* path, char* buffer, UInt32 size) {
    if (path == nullptr || buffer == nullptr || size == 0) return MMgrGlobal::ER_INVALID_PARAM;
    const char* prefix = mmgr != nullptr && mmgr->GetParam().pPrefix != nullptr ? mmgr->GetParam().pPrefix : "";
    size_t prefixLength = std::strlen(prefix);
    if (prefixLength > 0 && std::strncmp(path, prefix, prefixLength) == 0) path += prefixLength;
    size_t length = std::strlen(path);
    // The terminator needs a byte too: with size 32, a remainder of 31 characters fits and one of
    // 32 is refused. The buffer is still untouched at this point.
    if (length >= size) return MMgrGlobal::ER_INVALID_PARAM;
    // A zero word selects '/'; otherwise the cast keeps the low byte of the word.
    char separator = static_cast<char>(MprCore::m_initData.word != 0 ? MprCore::m_initData.word : '/');
    // Runs up to and including length so that the terminating zero is copied.
    for (size_t i = 0; i <= length; ++i) {
        char c = path[i];
        buffer[i] = (separator != '\\' && c == separator) ? '\\' : c;
    }
    return MMgrGlobal::ER_OK;
}

// ---- statics: the controller's events -----------------------------------------------------------

MprUtil_Lock& MMgrIf::DeliveryLock() {
    // Built on the first call, once even with several threads, so its use does not depend on the
    // order in which static objects of other sources are set up.
    static MprUtil_Lock lock;
    return lock;
}

MPR::ErrCd MMgrIf::SetMMgrIfCallbackFunc(MMgrCallbackFunc func, unsigned long tgtId, void* user) {
    MMgr_Mcmd::ConsolePrintf(MMgr_Mcmd::m_bDbg, "SetMMgrIfCallbackFunc : ");
    MMgr_Mcmd::ConsolePrintf(MMgr_Mcmd::m_bDbg, "   p_funcAddr = [%x]\\n",
                             mmgr_if::addr(reinterpret_cast<const void*>(func)));
    MMgr_Mcmd::ConsolePrintf(MMgr_Mcmd::m_bDbg, "   tgtID      = [%x]\\n", static_cast<UInt32>(tgtId));
    MMgr_Mcmd::ConsolePrintf(MMgr_Mcmd::m_bDbg, "   p_this     = [%x]\\n", mmgr_if::addr(user));
    // Stored before the controller learns of the callback point, so an event that comes right
    // after registration already finds this client.
    ms_staticFeaCallback = {func, tgtId, user};
    // The target id and user pointer are 0 and null because the callback point ignores both and
    // takes the client from ms_staticFeaCallback.
    MMgrCtrl::SetCallbackFunc(&MMgrIf::CallbackPointFromMMgrCtrl, 0, nullptr);
    MMgr_Mcmd::ConsolePrintf(MMgr_Mcmd::m_bDbg, "SetMMgrIfCallbackFunc : ER_OK");
    return MPR::ER_OK;
}

// Does not register the callback point with the controller, as SetMMgrIfCallbackFunc does; it only
// changes who is called.
MMgrIf::CallbackRecord MMgrIf::ExchangeMMgrIfCallbackFunc(const CallbackRecord& record) {
    CallbackRecord before = ms_staticFeaCallback;
    ms_staticFeaCallback = record;
    return before;
}

// The controller's registration is not undone here, so a suspend or resume result that still
// arrives ends in the dummy's log lines.
MPR::ErrCd MMgrIf::ClearMMgrIfCallbackFunc() {
    ms_staticFeaCallback = {&MMgrIf::DummyCallBackFunc, 0, nullptr};
    return MPR::ER_OK;
}

MPR::ErrCd MMgrIf::SetMMgrIfCallbackFuncParam(MprCallbackFunc callback, UInt32 tgtId, void* p_this) {
    ms_staticPsCallback = {callback, tgtId, p_this};
    return MPR::ER_OK;
}

MPR::ErrCd MMgrIf::ClearMMgrIfCallbackFuncParam() {
    ms_staticPsCallback = {};
    return MPR::ER_OK;
}

MPR::ErrCd MMgrIf::GetMMgrIfCallbackFuncParam(Triple* out) {
    if (out == nullptr) {
        MMgr_Mcmd::ConsolePrintf(MMgr_Mcmd::m_bErr, "GetMMgrIfCallbackFuncParam : ER_INVALID_PARAM ");
        MMgr_Mcmd::ConsolePrintf(MMgr_Mcmd::m_bErr, "   pCallbackFuncData = NULL\\n");
        return MPR::ER_INVALID_PARAM;
    }
    *out = ms_staticPsCallback;
    return MPR::ER_OK;
}

// The controller answers in MMgrGlobal codes; this and the next two requests convert them, so that
// clients see MPR codes only.
MPR::ErrCd MMgrIf::SuspendMMgr() { return MMgrErr::ConvErrorCodeNoLog(MMgrCtrl::Suspend()); }

MPR::ErrCd MMgrIf::ResumeMMgr() { return MMgrErr::ConvErrorCodeNoLog(MMgrCtrl::Resume(true)); }

MPR::ErrCd MMgrIf::CancelSuspendMMgr() { return MMgrErr::ConvErrorCodeNoLog(MMgrCtrl::CancelSuspend()); }

UInt32 MMgrIf::CallbackPointFromMMgrCtrl(unsigned long, unsigned long eventId, void* msg, unsigned long msgLen,
                                         void*) {
    MMgr_Mcmd::ConsolePrintf(MMgr_Mcmd::m_bDbg, "MMgrIf::CallbackPointFromMMgrCtrl : ");
    UInt32 ifEvent = 0;
    if (eventId == MMgrCtrl::CB_SUSPEND) {
        MMgr_Mcmd::ConsolePrintf(MMgr_Mcmd::m_bDbg, "    [MMgrCtrltoMprIf] CB_SUSPEND: ");
        ifEvent = MprId::kSuspend;
    } else if (eventId == MMgrCtrl::CB_RESUME) {
        MMgr_Mcmd::ConsolePrintf(MMgr_Mcmd::m_bDbg, "    [MMgrCtrltoMprIf] CB_RESUME: ");
        ifEvent = MprId::kResume;
    } else {
        // Returns before the lock is taken and the response area is touched, so the client hears
        // nothing of an unknown event.
        MMgr_Mcmd::ConsolePrintf(MMgr_Mcmd::m_bErr, "   Unknown CallBack ID!!! = [%x]\\n", static_cast<UInt32>(eventId));
        return 0;
    }
    MprUtil_Lock& lock = DeliveryLock();
    // Held until the client has returned, because the client reads the record in the shared area;
    // it must copy what it wants to keep. The unlock is done by hand, so a return added in between
    // must release the lock too.
    lock.m_mutex.lock();
    UInt32 result = 0;
    // Without a message, or with one shorter than 4 bytes, the result stays 0 and is converted and
    // delivered like any other. The memcpy makes no demand on the alignment of msg.
    if (msg != nullptr && msgLen >= 4) std::memcpy(&result, msg, 4);
    result = MMgrErr::ConvErrorCodeNoLog(static_cast<MMgrGlobal::ErrCd>(result));
    m_responseQueue[0].eventId = ifEvent;
    std::memcpy(m_responseQueue[0].record, &result, 4);
    // The set and exchange methods store their record unchecked, so a null function can turn up
    // here.
    if (ms_staticFeaCallback.func == nullptr) ms_staticFeaCallback = {&MMgrIf::DummyCallBackFunc, 0, nullptr};
    // The length is 4 whatever msgLen was: the client gets the converted code and nothing else of
    // the controller's message.
    ms_staticFeaCallback.func(ms_staticFeaCallback.targetId, ifEvent, m_responseQueue[0].record, 4,
                              ms_staticFeaCallback.user);
    lock.m_mutex.unlock();
    MMgr_Mcmd::ConsolePrintf(MMgr_Mcmd::m_bDbg, "MMgrIf::CallbackPointFromMMgrCtrl : ER_OK");
    return 0;
}

// Stands in for a missing client, so that the delivery code needs no separate path for that case.
// The event is only logged, and nothing of it is kept for a client that registers later.
UInt32 MMgrIf::DummyCallBackFunc(unsigned long targetId, unsigned long eventId, void* msg, unsigned long msgLen,
                                 void* user) {
    MMgr_Mcmd::ConsolePrintf(MMgr_Mcmd::m_bErr, "[MMGRIF]DummyCallBackFunc : TargetID[%x] this   [%x]\\n",
                             static_cast<UInt32>(targetId), mmgr_if::addr(user));
    MMgr_Mcmd::ConsolePrintf(MMgr_Mcmd::m_bErr, "[MMGRIF]                    MsgAddr [%x] MsgLen [%x]\\n",
                             mmgr_if::addr(msg), static_cast<UInt32>(msgLen));
    if (msg != nullptr) {
        UInt32 first = 0;
        std::memcpy(&first, msg, sizeof first);
        MMgr_Mcmd::ConsolePrintf(MMgr_Mcmd::m_bErr, "[MMGRIF]                    EventID [%x] Msg    [%x]\\n",
                                 static_cast<UInt32>(eventId), first);
    } else {
        MMgr_Mcmd::ConsolePrintf(MMgr_Mcmd::m_bErr, "[MMGRIF]                    EventID [%x] \\n",
                                 static_cast<UInt32>(eventId));
    }
    return 0;
}

// ---- the operations a manager kind does not offer ---------------------------------------------

MPR::ErrCd MMgrIf::SetContentsManageType(MPR::ManageType) { return MPR::ER_DISABLED; }
// This default and those below ignore their arguments. A manager kind offers an operation by
// overriding it with exactly the same parameters; a different list would declare a new method, and
// calls through MMgrIf would still end here.
MPR::ErrCd MMgrIf::ChangeDevice(MPR::DeviceType, const char*, const char*) { return MPR::ER_DISABLED; }
MPR::ErrCd MMgrIf::Mount(const char*) { return MPR::ER_DISABLED; }
MPR::ErrCd MMgrIf::Unmount() { return MPR::ER_DISABLED; }
MPR::ErrCd MMgrIf::Load() { return MPR::ER_DISABLED; }
MPR::ErrCd MMgrIf::CancelLoad() { return MPR::ER_DISABLED; }
MPR::ErrCd MMgrIf::Unload() { return MPR::ER_DISABLED; }
MPR::ErrCd MMgrIf::NotifyPullOutMedia() { return MPR::ER_DISABLED; }
MPR::ErrCd MMgrIf::GetRestoreStatus() { return MPR::ER_DISABLED; }
MPR::ErrCd MMgrIf::DisposeRestoreStatus() { return MPR::ER_DISABLED; }
MPR::ErrCd MMgrIf::GetFormatTime() { return MPR::ER_DISABLED; }
MPR::ErrCd MMgrIf::GetMovieRemain() { return MPR::ER_DISABLED; }
MPR::ErrCd MMgrIf::GetInhInfo() { return MPR::ER_DISABLED; }
MPR::ErrCd MMgrIf::GetMovieInhInfo() { return MPR::ER_DISABLED; }
MPR::ErrCd MMgrIf::GetMediaInfo() { return MPR::ER_DISABLED; }
MPR::ErrCd MMgrIf::GetMovieMediaInfo() { return MPR::ER_DISABLED; }
MPR::ErrCd MMgrIf::GetRepairInfo(MPR::RepairType) { return MPR::ER_DISABLED; }
MPR::ErrCd MMgrIf::CancelGetRepairInfo() { return MPR::ER_DISABLED; }
// The answer is a flag and not an error code, so a manager kind without this operation says 0 and
// cannot be told from one that needs no reset.
UInt8 MMgrIf::IsNeedSalvageReset() { return 0; }
MPR::ErrCd MMgrIf::GetMp4ContentInfo(const char*) { return MPR::ER_DISABLED; }
MPR::ErrCd MMgrIf::GetMp4ContentDetailInfo(const char*) { return MPR::ER_DISABLED; }
MPR::ErrCd MMgrIf::GetMovieAttributeInfo(const MPR::EntryId&) { return MPR::ER_DISABLED; }
MPR::ErrCd MMgrIf::GetAvcHdContentDetailInfo(const MPR::EntryId&) { return MPR::ER_DISABLED; }
// Outputs are not written by these defaults, here size, so a caller must look at the code before
// it reads them.
MPR::ErrCd MMgrIf::GetRecLimitSize(UInt32, UInt32, UInt32, UInt32, UInt64*) { return MPR::ER_DISABLED; }
MPR::ErrCd MMgrIf::GetRecAverageRate(UInt32, UInt32, UInt32, UInt32, UInt32*) { return MPR::ER_DISABLED; }
MPR::ErrCd MMgrIf::SetRecCodecType(MPR::CodecType) { return MPR::ER_DISABLED; }
MPR::ErrCd MMgrIf::SetPbCodecType(MPR::CodecType) { return MPR::ER_DISABLED; }
MPR::ErrCd MMgrIf::AddBurstShotGrp(const MPR::Avi_ContentTimeInfo*, UInt32*) { return MPR::ER_DISABLED; }
MPR::ErrCd MMgrIf::BreakupBurstShotGrp(UInt32) { return MPR::ER_DISABLED; }
MPR::ErrCd MMgrIf::RegisterDCFContent(const MPR::DCFContentRegistryInfo*, const char*,
                                      const MPR::Avi_ContentTimeInfo*, UInt32*) {
    return MPR::ER_DISABLED;
}
MPR::ErrCd MMgrIf::RegisterImportDCFContent(const MPR::DCFContentRegistryInfo*, const char*,
                                            const MPR::Avi_ContentTimeInfo*, UInt32*) {
    return MPR::ER_DISABLED;
}
MPR::ErrCd MMgrIf::RegisterMP4Content(const MPR::MP4ContentRegistryInfo*, const char*,
                                      const MPR::Avi_ContentTimeInfo*, UInt32*) {
    return MPR::ER_DISABLED;
}
MPR::ErrCd MMgrIf::RegisterImportMP4Content(const MPR::Mp4ContentInfo*, const char*, UInt8*, UInt32*) {
    return MPR::ER_DISABLED;
}
MPR::ErrCd MMgrIf::SetContentsAttributeList(UInt32, const UInt32*, const MPR::DscContentAttrib*) {
    return MPR::ER_DISABLED;
}
MPR::ErrCd MMgrIf::SetContentGpsRepresentativeInfo(UInt32, const MPR::GpsCommonInfo*, const MPR::GpsInfoWithTime*) {
    return MPR::ER_DISABLED;
}
MPR::ErrCd MMgrIf::RemoveRegisteredContents(UInt32, const UInt32*, UInt32*) { return MPR::ER_DISABLED; }
MPR::ErrCd MMgrIf::FlushAVIndexFile(UInt8*) { return MPR::ER_DISABLED; }
MPR::ErrCd MMgrIf::GetDateCount(UInt32, UInt8, UInt32, UInt32, UInt32*) { return MPR::ER_DISABLED; }
MPR::ErrCd MMgrIf::GetDateCountAndId(UInt32, UInt8, UInt32, UInt32, UInt32, UInt32*, UInt32*) {
    return MPR::ER_DISABLED;
}
MPR::ErrCd MMgrIf::GetGrpCategoryCount(UInt32, UInt8, UInt32*) { return MPR::ER_DISABLED; }
MPR::ErrCd MMgrIf::GetGrpCategoryCountAndId(UInt32, UInt8, UInt32, UInt32, UInt32*, UInt32*) {
    return MPR::ER_DISABLED;
}
MPR::ErrCd MMgrIf::GetContentsCountByType(UInt32, UInt32*) { return MPR::ER_DISABLED; }
MPR::ErrCd MMgrIf::GetFolderAttribute(UInt32, UInt32, MPR::DscFolderAttrib*) { return MPR::ER_DISABLED; }
// The table is not cleared either: it keeps what the caller had in it, which must not be read as a
// bitmap.
MPR::ErrCd MMgrIf::GetContentExistBitmap(UInt32, UInt32, UInt32, UInt8*) { return MPR::ER_DISABLED; }
MPR::ErrCd MMgrIf::GetBurstShotGrpCount(UInt32*) { return MPR::ER_DISABLED; }
MPR::ErrCd MMgrIf::GetBurstShotGrpCountAndId(UInt32, UInt32, UInt32*, UInt32*) { return MPR::ER_DISABLED; }
MPR::ErrCd MMgrIf::GetContentsCount(UInt32, UInt32, UInt32, UInt8, UInt32*) { return MPR::ER_DISABLED; }
MPR::ErrCd MMgrIf::GetContentsCountAndId(UInt32, UInt32, UInt32, UInt8, UInt32, UInt32, UInt32*, UInt32*) {
    return MPR::ER_DISABLED;
}
MPR::ErrCd MMgrIf::GetContentsAttributeList(UInt32, const UInt32*, MPR::DscContentAttrib*) {
    return MPR::ER_DISABLED;
}
MPR::ErrCd MMgrIf::GetContentGpsRepresentativeInfo(UInt32, UInt8*, MPR::GpsCommonInfo*, MPR::GpsInfoWithTime*) {
    return MPR::ER_DISABLED;
}
// None of the five outputs is set, not even exists, so an unset flag does not mean that there is
// no thumbnail.
MPR::ErrCd MMgrIf::GetContentThumbnailData(UInt32, UInt32, UInt8*, UInt8*, UInt32*, UInt32*, UInt32*) {
    return MPR::ER_DISABLED;
}
MPR::ErrCd MMgrIf::GetContentIdFromDcfNumber(UInt32, UInt32, UInt32*) { return MPR::ER_DISABLED; }
MPR::ErrCd MMgrIf::GetDcfNumberFromContentId(UInt32, const UInt32*, MPR::DcfNumberInfo*) { return MPR::ER_DISABLED; }
MPR::ErrCd MMgrIf::GetContentIdFromEntryId(UInt32, const MPR::EntryId*, UInt32*) { return MPR::ER_DISABLED; }
MPR::ErrCd MMgrIf::GetEntryIdFromContentId(UInt32, const UInt32*, MPR::EntryId*) { return MPR::ER_DISABLED; }
MPR::ErrCd MMgrIf::GetBurstShotGrpContentsCount(UInt32, UInt32*) { return MPR::ER_DISABLED; }
MPR::ErrCd MMgrIf::GetBurstShotGrpContentsCountAndId(UInt32, UInt32, UInt32, UInt32*, UInt32*) {
    return MPR::ER_DISABLED;
}
MPR::ErrCd MMgrIf::GetAVIndexStatus(UInt32*) { return MPR::ER_DISABLED; }
