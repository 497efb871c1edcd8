#include "mpr/mmgrcontrol/mmgr_ctrl.h"

#include <cstring>
#include <new>

#include "mpr/mmgr/mmgr_err.h"
#include "mpr/mmgr/mmgr_log.h"
#include "mpr/mmgr/mmgr_mcmd.h"
#include "mpr/utils/mpr_util_msgq.h"
#include "mpr/utils/mpr_util_thread.h"
#include "platform/bytes/byte_order.h"

using namespace MMgrGlobal;

namespace {

constexpr const char* kCtrlFile = "mmgrcontrol/MMgrCtrl";
constexpr const char* kCtrlCmdFile = "mmgrcontrol/MMgrCtrlCmd";
constexpr const char* kCtrlThreadFile = "mmgrcontrol/MMgrCtrlThread";
constexpr UInt32 kCtrlTid = 76;
constexpr UInt32 kNoManager = 0xFFFFFFFF;

MprUtil_Lock ctrl_stateMutex;
UInt32 ctrl_busyCount = 0;
MprUtil_Lock ctrl_cancelFlagLock;
UInt32 ctrl_cancelFlag = 0;
MprUtil_Lock ctrl_cancelIdLock;
UInt32 ctrl_cancelCommandId = 0;
MprUtil_Lock ctrl_mutexMMgrInstanc;
MMgr_Mcmd* ctrl_mcmd = nullptr;
MprUtil_Thread* ctrl_thread = nullptr;
MprUtil_Event* ctrl_event = nullptr;
MprUtil_MsgQueue* ctrl_queue = nullptr;
MprUtil_MsgQueue* ctrl_callbackForSuspend = nullptr;
MprUtil_MsgQueue* ctrl_callbackMessage = nullptr;
MprUtil_Event* ctrl_waitCallback = nullptr;
bool ctrl_active = false;
MMgrCallbackSlot ctrl_callback = {&MMgrCtrl::DummyCallbackFunc, 0, nullptr};
MMgrCtrl::Response ctrl_response[2];

struct CtrlGuard {
    explicit CtrlGuard(MprUtil_Lock& lock) : m_lock(lock) { m_lock.m_mutex.lock(); }
    ~CtrlGuard() { m_lock.m_mutex.unlock(); }
    CtrlGuard(const CtrlGuard&) = delete;
    CtrlGuard& operator=(const CtrlGuard&) = delete;
    MprUtil_Lock& m_lock;
};

void ctrl_entry(UInt32 id, UInt32 line) {
    MMgr_Log::PutEntry(id, MMgr_Log::kModuleController, MMgr_Log::kChannelOther, line);
}
void ctrl_exit(UInt32 id, UInt32 result, UInt32 line) {
    MMgr_Log::PutExit(id, MMgr_Log::kModuleController, MMgr_Log::kChannelOther, result, line);
}
ErrCd ctrl_report(UInt32 opId, ErrCd code, const char* file, const char* text, UInt32 line) {
    return MMgrErr::ReportConvError(MMgrErr::kKindCtrl, opId, code, file, text, line, nullptr, true);
}
UInt32 ctrl_addr(const void* p) { return static_cast<UInt32>(reinterpret_cast<uintptr_t>(p)); }

}  // namespace

UInt32 MMgrCtrl::ReadWord(MprUtil_Lock& lock, const UInt32& word) {
    CtrlGuard guard(lock);
    return word;
}

void MMgrCtrl::WriteWord(MprUtil_Lock& lock, UInt32& word, UInt32 value) {
    CtrlGuard guard(lock);
    word = value;
}

UInt32 MMgrCtrl::GetBusyCount() { return ReadWord(ctrl_stateMutex, ctrl_busyCount); }

// ---- start -----------------------------------------------------------------------------------

void MMgrCtrl::Init() {
    WriteWord(ctrl_stateMutex, ctrl_busyCount, 0);
    WriteWord(ctrl_cancelFlagLock, ctrl_cancelFlag, 0);
    WriteWord(ctrl_cancelIdLock, ctrl_cancelCommandId, 0);
    // The control thread lives to the end of the process: a second start keeps it.
    if (ctrl_thread == nullptr) ThreadInit();
    MMgrCtrlState::Init();
    if (ctrl_mcmd == nullptr) ctrl_mcmd = new MMgr_Mcmd(MMgr_Mcmd::kTypeController, 0);
}

void MMgrCtrl::ThreadInit() {
    ctrl_active = true;
    std::memset(ctrl_response, 0, sizeof ctrl_response);
    ctrl_callback.func = &MMgrCtrl::DummyCallbackFunc;
    const char* failed = nullptr;
    try {
        failed = "MMgrCtrlThread : new MprUtil_Thread Error \\n";
        ctrl_thread = new MprUtil_Thread(&MMgrCtrl::ThreadCallback, nullptr, kCtrlTid);
        failed = "MMgrCtrlThread : new MprUtil_Event Error \\n";
        ctrl_event = new MprUtil_Event();
        failed = "MMgrCtrlThread : new MprUtil_MsgQueue Error \\n";
        ctrl_queue = new MprUtil_MsgQueue(16, 512);
        failed = "MMgrCtrlThread : new MprUtil_Event Error \\n";
        ctrl_waitCallback = new MprUtil_Event();
        failed = "MMgrCtrlThread : new MprUtil_MsgQueue2 Error \\n";
        ctrl_callbackMessage = new MprUtil_MsgQueue(16, 512);
        failed = "MMgrCtrlThread : new MprUtil_MsgQueue For Suspend Error \\n";
        ctrl_callbackForSuspend = new MprUtil_MsgQueue(16, 512);
    } catch (const std::bad_alloc&) {
        MMgr_Mcmd::ConsolePrintf(MMgr_Mcmd::m_bErr, failed);
        ctrl_report(352, ER_INTERNAL, kCtrlThreadFile, "void MMgrCtrl::ThreadInit()", __LINE__);
        return;
    }
    ctrl_thread->Start();
}

int MMgrCtrl::ThreadCallback(void*) {
    UInt8* buffer = new UInt8[512];
    bool empty = false;
    while (ctrl_active) {
        if (empty) ctrl_event->Wait(MPRUTIL_WAIT_FOREVER);
        empty = ctrl_queue->GetNum() == 0;
        if (!empty) {
            UInt32 id = 0, param = 0, size = 0;
            if (ctrl_queue->Receive(&id, &param, buffer, &size, MPRUTIL_NO_WAIT) == MprUtil_MsgQueue::kOk) {
                DispatchCommand(id, buffer, size);
            }
        }
        WriteWord(ctrl_cancelIdLock, ctrl_cancelCommandId, 0);
    }
    delete[] buffer;
    return 0;
}

// ---- the public operations ------------------------------------------------------------------

ErrCd MMgrCtrl::SetCallbackFunc(MMgrCallbackFunc func, unsigned long tgtId, void* p_this) {
    ctrl_entry(6, __LINE__);
    ctrl_callback = {func, tgtId, p_this};
    ctrl_exit(6, ER_OK, __LINE__);
    return ER_OK;
}

ErrCd MMgrCtrl::ChangeBusy() {
    {
        CtrlGuard guard(ctrl_stateMutex);
        if (ctrl_busyCount == 0) {
            ctrl_busyCount = 1;
            return ER_OK;
        }
    }
    return ctrl_report(361, ER_SEQUENCE, kCtrlCmdFile, "MMgrGlobal::ErrCd MMgrCtrl::ChangeBusy()", __LINE__);
}

ErrCd MMgrCtrl::ChangeNotBusy() {
    {
        CtrlGuard guard(ctrl_stateMutex);
        if (ctrl_busyCount != 0) {
            --ctrl_busyCount;
            return ER_OK;
        }
    }
    return ctrl_report(362, ER_SEQUENCE, kCtrlCmdFile, "MMgrGlobal::ErrCd MMgrCtrl::ChangeNotBusy()", __LINE__);
}

bool MMgrCtrl::SendCommand(UInt32 id, const void* data, UInt32 size) {
    if (ctrl_queue == nullptr) return false;
    WriteWord(ctrl_cancelIdLock, ctrl_cancelCommandId, id);
    if (ctrl_queue->Send(id, 0, data, size, MPRUTIL_NO_WAIT) != MprUtil_MsgQueue::kOk) return false;
    ctrl_event->Set(1);
    return true;
}

ErrCd MMgrCtrl::Suspend() {
    ctrl_entry(104, __LINE__);
    ErrCd rc = ER_OK;
    if (ChangeBusy() != ER_OK) {
        rc = ER_CMD_CONFLICT;
    } else {
        WriteWord(ctrl_cancelFlagLock, ctrl_cancelFlag, 0);
        if (!SendCommand(CMD_SUSPEND, nullptr, 0)) {
            ChangeNotBusy();
            rc = ER_CMD_CONFLICT;
        }
    }
    if (rc != ER_OK) rc = ctrl_report(104, rc, kCtrlFile, "MMgrGlobal::ErrCd MMgrCtrl::Suspend()", __LINE__);
    ctrl_exit(104, rc, __LINE__);
    return rc;
}

ErrCd MMgrCtrl::Resume(bool bDrivePowerOff) {
    ctrl_entry(105, __LINE__);
    ErrCd rc = ER_OK;
    UInt8 flag = bDrivePowerOff ? 1 : 0;
    if (ChangeBusy() != ER_OK) {
        rc = ER_CMD_CONFLICT;
    } else if (!SendCommand(CMD_RESUME, &flag, 1)) {
        ChangeNotBusy();
        rc = ER_CMD_CONFLICT;
    }
    if (rc != ER_OK) rc = ctrl_report(105, rc, kCtrlFile, "MMgrGlobal::ErrCd MMgrCtrl::Resume(bool)", __LINE__);
    ctrl_exit(105, rc, __LINE__);
    return rc;
}

ErrCd MMgrCtrl::CancelSuspend() {
    ctrl_entry(107, __LINE__);
    MMgr_Mcmd::ConsolePrintf(MMgr_Mcmd::m_bDbg, "CancelSuspend : \\n");
    if (ReadWord(ctrl_cancelIdLock, ctrl_cancelCommandId) == CMD_SUSPEND) {
        MMgr_Mcmd::ConsolePrintf(MMgr_Mcmd::m_bDbg, "CancelSuspend : SetCancelFlag\\n");
        WriteWord(ctrl_cancelFlagLock, ctrl_cancelFlag, 1);
        MMgr_Mcmd::ConsolePrintf(MMgr_Mcmd::m_bDbg, "CancelSuspend : ER_OK SetCancel\\n");
    }
    MMgr_Mcmd::ConsolePrintf(MMgr_Mcmd::m_bDbg, "CancelSuspend : ER_OK\\n");
    ctrl_exit(107, ER_OK, __LINE__);
    return ER_OK;
}

// ---- the control thread's commands ---------------------------------------------------------

void MMgrCtrl::DispatchCommand(UInt32 id, const void* data, UInt32) {
    ctrl_mutexMMgrInstanc.m_mutex.lock();
    if (id == CMD_SUSPEND) {
        SuspendCmd();
    } else if (id == CMD_RESUME) {
        ResumeCmd(data);
    } else {
        MMgr_Mcmd::ConsolePrintf(MMgr_Mcmd::m_bErr, " Main : cmdId Error ");
    }
    ChangeNotBusy();
    ctrl_mutexMMgrInstanc.m_mutex.unlock();
    UInt32 responseId = ctrl_response[0].responseId;
    UInt32 size = responseId == CB_SUSPEND ? 8 : responseId == CB_RESUME ? 4 : 0;
    if (size == 0) {
        ctrl_report(353, ER_INTERNAL, kCtrlCmdFile, "void MMgrCtrl::DispatchCommand(UInt32, void*, UInt32)",
                    __LINE__);
        MMgr_Log::PutCmdEnd(353, MMgr_Log::kModuleController, MMgr_Log::kChannelOther, ER_INTERNAL, __LINE__);
        return;
    }
    MMgrCallbackSlot slot = ctrl_callback;
    if (slot.func == nullptr) slot.func = &MMgrCtrl::DummyCallbackFunc;
    if (MMgr_Mcmd::m_bCb) PrintCallback(slot.targetId, responseId, ctrl_response[0].data, size, slot.user);
    slot.func(slot.targetId, responseId, ctrl_response[0].data, size, slot.user);
}

ErrCd MMgrCtrl::BuildOrder(SuspendOrderList* list, UInt32 capacity) {
    UInt32 n = MMgrCtrlState::GetMMgrTableCount();
    if (list == nullptr || capacity < n) return ER_INVALID_PARAM;
    SuspendOrderList all[MMgrCtrlState::kEntries];
    for (UInt32 i = 0; i < n; ++i) {
        UInt32 id = 0;
        ErrCd rc = MMgrCtrlState::GetMMgrIdByIndex(i, &id);
        if (rc != ER_OK) return rc;
        all[i] = {id, MMgrCtrlState::GetMMgrLoadInfo(id)};
    }
    UInt32 k = 0;
    for (int group = 0; group < 3; ++group) {
        for (UInt32 i = 0; i < n; ++i) {
            UInt16 mask = all[i].loadContent;
            int g = mask == 0 ? 0 : mask == MMgrCtrlState::kLoadStill ? 1 : 2;
            if (g == group) list[k++] = all[i];
        }
    }
    return ER_OK;
}

ErrCd MMgrCtrl::GetSuspendOrderList(SuspendOrderList* list, UInt32 capacity, bool* flag) {
    if (flag != nullptr) *flag = false;
    ErrCd rc = BuildOrder(list, capacity);
    if (rc != ER_OK || !MMgr_Mcmd::m_bDbg) return rc;
    for (UInt32 i = 0; i < MMgrCtrlState::GetMMgrTableCount(); ++i) {
        MMgr_Mcmd::ConsolePrintf(1, " SuspendOrderList[%d] : [%x]", i, list[i].mmgrId);
        MMgrCtrlState::PrintLabels(list[i].loadContent, 1);
        MMgr_Mcmd::ConsolePrintf(1, "\\n");
    }
    return rc;
}

ErrCd MMgrCtrl::GetRemountOrderList(UInt32 n, RemountOrderList* list, UInt32* length, bool* flag) {
    if (flag != nullptr) *flag = false;
    ErrCd rc = BuildOrder(list, n);
    if (rc != ER_OK) return rc;
    UInt32 count = MMgrCtrlState::GetMMgrTableCount();
    if (length != nullptr) *length = count;
    if (MMgr_Mcmd::m_bDbg) {
        for (UInt32 i = 0; i < count; ++i) {
            MMgr_Mcmd::ConsolePrintf(1, " RemountOrderList[%d] : mmgrId[%x] ContentType:", i, list[i].mmgrId);
            MMgrCtrlState::PrintLabels(list[i].loadContent, 1);
            MMgr_Mcmd::ConsolePrintf(1, "\\n");
        }
    }
    return rc;
}

ErrCd MMgrCtrl::UnloadMMgr(MMgr* mmgr, UInt16 mask) {
    if (mmgr == nullptr) {
        return ctrl_report(377, ER_INTERNAL, kCtrlCmdFile, "MMgrGlobal::ErrCd MMgrCtrl::UnloadMMgr(MMgr*, UInt16)",
                           __LINE__);
    }
    UInt32 list[4];
    UInt32 n = MMgrCtrlState::ContentList(mask, list);
    if (n == 0) return ER_OK;
    ErrCd rc = mmgr->UnloadForMMgrControl(n, list);
    if (rc != ER_OK) {
        rc = ctrl_report(377, rc, kCtrlCmdFile, "MMgrGlobal::ErrCd MMgrCtrl::UnloadMMgr(MMgr*, UInt16)", __LINE__);
    }
    return rc;
}

ErrCd MMgrCtrl::LoadMMgr(MMgr* mmgr, UInt16 mask) {
    if (mmgr == nullptr) {
        return ctrl_report(376, ER_INTERNAL, kCtrlCmdFile, "MMgrGlobal::ErrCd MMgrCtrl::LoadMMgr(MMgr*, UInt16)",
                           __LINE__);
    }
    UInt32 list[4];
    UInt32 n = MMgrCtrlState::ContentList(mask, list);
    if (n == 0) return ER_OK;
    ErrCd rc = mmgr->LoadForMMgrControl(n, list);
    if (rc != ER_OK) {
        rc = ctrl_report(376, rc, kCtrlCmdFile, "MMgrGlobal::ErrCd MMgrCtrl::LoadMMgr(MMgr*, UInt16)", __LINE__);
    }
    return rc;
}

ErrCd MMgrCtrl::RemountMMgr(MMgr* mmgr) {
    if (mmgr == nullptr) {
        return ctrl_report(343, ER_INTERNAL, kCtrlCmdFile, "MMgrGlobal::ErrCd MMgrCtrl::RemountMMgr(MMgr*)", __LINE__);
    }
    ErrCd rc = mmgr->Remount();
    if (rc != ER_OK) {
        rc = ctrl_report(343, rc, kCtrlCmdFile, "MMgrGlobal::ErrCd MMgrCtrl::RemountMMgr(MMgr*)", __LINE__);
    }
    return rc;
}

ErrCd MMgrCtrl::ClearAndSetMMgrIfCallbackFunc(MMgr* mmgr, unsigned long tgtId) {
    if (mmgr == nullptr) return ER_INTERNAL;
    mmgr->ClearCtrlCallbackFunc();
    ErrCd rc = mmgr->SetCtrlCallbackFunc(&MMgrCtrl::CallbackPoint, tgtId, nullptr);
    if (rc != ER_OK) {
        rc = ctrl_report(355, rc, kCtrlCmdFile,
                         "MMgrGlobal::ErrCd MMgrCtrl::ClearAndSetMMgrIfCallbackFunc(MMgr*, UInt32)", __LINE__);
    }
    return rc;
}

ErrCd MMgrCtrl::SuspendMMgr(MMgr* mmgr, UInt16 mask) {
    ErrCd rc = ClearAndSetMMgrIfCallbackFunc(mmgr, reinterpret_cast<unsigned long>(mmgr));
    if (rc != ER_OK) return rc;
    UInt32 list[4];
    UInt32 n = MMgrCtrlState::ContentList(mask, list);
    rc = mmgr->Suspend(list, n);
    if (rc != ER_OK) {
        rc = ctrl_report(370, rc, kCtrlCmdFile, "MMgrGlobal::ErrCd MMgrCtrl::SuspendMMgr(MMgr*, UInt16)", __LINE__);
    }
    return rc;
}

ErrCd MMgrCtrl::ResumeMMgr(MMgr* mmgr, bool bDrivePowerOff) {
    if (mmgr == nullptr) return ER_INTERNAL;
    ErrCd first = ClearAndSetMMgrIfCallbackFunc(mmgr, reinterpret_cast<unsigned long>(mmgr));
    ErrCd rc = mmgr->Resume(bDrivePowerOff);
    if (rc == ER_OK) {
        rc = WaitMMgrCallback(MMgrId::CB_RESUME_DONE);
    }
    if (first == ER_OK) first = rc;
    if (first != ER_OK) {
        first = ctrl_report(371, first, kCtrlCmdFile, "MMgrGlobal::ErrCd MMgrCtrl::ResumeMMgr(MMgr*, bool)",
                            __LINE__);
    }
    return first;
}

ErrCd MMgrCtrl::UnloadAll() {
    for (UInt32 i = 0; i < MMgrCtrlState::GetMMgrTableCount(); ++i) {
        MMgr* mmgr = nullptr;
        UInt32 id = 0;
        ErrCd rc = MMgrCtrlState::GetMMgrInstanceByIndex(i, &mmgr);
        if (rc == ER_OK) rc = MMgrCtrlState::GetMMgrIdByIndex(i, &id);
        if (rc != ER_OK) return rc;
        if (mmgr == nullptr) continue;
        UInt32 state = 0;
        mmgr->GetState(&state);
        if (state != MMgrState::Mount) continue;
        rc = UnloadMMgr(mmgr, MMgrCtrlState::GetMMgrLoadInfo(id));
        if (rc != ER_OK) return rc;
    }
    return ER_OK;
}

ErrCd MMgrCtrl::WaitMMgrCallbackForSuspend(MMgr** manager, UInt32* result) {
    UInt32 id = 0, param = 0, size = 0;
    UInt8 data[512];
    UInt32 rc = ctrl_callbackForSuspend->Receive(&id, &param, data, &size, MPRUTIL_WAIT_FOREVER);
    if (rc != MprUtil_MsgQueue::kOk) return ER_INTERNAL;
    if (size != 4) return ER_INTERNAL;
    // The message id carries the manager: the target id the controller registered.
    MMgr* found = nullptr;
    for (UInt32 i = 0; i < MMgrCtrlState::GetMMgrTableCount(); ++i) {
        MMgr* m = nullptr;
        MMgrCtrlState::GetMMgrInstanceByIndex(i, &m);
        if (m != nullptr && static_cast<UInt32>(reinterpret_cast<uintptr_t>(m)) == id) found = m;
    }
    *manager = found;
    *result = ByteOrder_ReadLE32(static_cast<const UInt8*>(data));
    return ER_OK;
}

ErrCd MMgrCtrl::WaitMMgrCallback(UInt32) {
    ctrl_waitCallback->Wait(MPRUTIL_WAIT_FOREVER);
    UInt32 result = 0;
    UInt32 id = 0, param = 0, size = 0;
    while (ctrl_callbackMessage->Receive(&id, &param, nullptr, &size, MPRUTIL_NO_WAIT) == MprUtil_MsgQueue::kOk) {
        result = param;
    }
    return result;
}

UInt32 MMgrCtrl::CallbackPoint(unsigned long tgtId, unsigned long eventId, void* data, unsigned long size, void*) {
    UInt32 word = data != nullptr && size >= 4 ? ByteOrder_ReadLE32(static_cast<const UInt8*>(data)) : ER_INTERNAL;
    if (eventId == MMgrId::CB_SUSPEND_DONE) {
        MMgr_Mcmd::ConsolePrintf(MMgr_Mcmd::m_bDbg, " CB_SUSPEND \\n");
        UInt8 bytes[4];
        ByteOrder_WriteLE32(bytes, word);
        ctrl_callbackForSuspend->Send(static_cast<UInt32>(tgtId), word, bytes, 4, MPRUTIL_NO_WAIT);
    } else if (eventId == MMgrId::CB_RESUME_DONE) {
        MMgr_Mcmd::ConsolePrintf(MMgr_Mcmd::m_bDbg, " CB_RESUME \\n");
        ctrl_callbackMessage->Send(MMgrId::CB_RESUME_DONE, word, nullptr, 0, MPRUTIL_NO_WAIT);
        ctrl_waitCallback->Set(MMgrId::CB_RESUME_DONE);
    }
    return 0;
}

void MMgrCtrl::SuspendCmd() {
    MMgr_Log::PutCmdStart(104, MMgr_Log::kModuleController, MMgr_Log::kChannelOther, __LINE__);
    ctrl_response[0].responseId = CB_SUSPEND;
    ByteOrder_WriteLE32(ctrl_response[0].data, ER_OK);
    ByteOrder_WriteLE32(ctrl_response[0].data + 4, kNoManager);
    if (ReadWord(ctrl_cancelFlagLock, ctrl_cancelFlag) == 1) {
        ByteOrder_WriteLE32(ctrl_response[0].data, ER_CANCELED);
        MMgr_Mcmd::ConsolePrintf(MMgr_Mcmd::m_bDbg, "SuspendCmd : Canceled\\n");
        MMgr_Log::PutCmdEnd(104, MMgr_Log::kModuleController, MMgr_Log::kChannelOther, ER_CANCELED, __LINE__);
        return;
    }
    MMgr_Mcmd::ConsolePrintf(MMgr_Mcmd::m_bDbg, "SuspendExecCheck : \\n");
    MMgr_Mcmd::ConsolePrintf(MMgr_Mcmd::m_bDbg, "SuspendExecCheck : OK\\n");
    UInt32 n = MMgrCtrlState::GetMMgrTableCount();
    SuspendOrderList order[MMgrCtrlState::kEntries];
    bool flag = false;
    ErrCd failure = GetSuspendOrderList(order, MMgrCtrlState::kEntries, &flag);
    UInt32 failedId = kNoManager;
    if (failure == ER_OK) {
        if (ReadWord(ctrl_cancelFlagLock, ctrl_cancelFlag) == 1) {
            MMgr_Mcmd::ConsolePrintf(MMgr_Mcmd::m_bDbg, "Suspend : Canceled!!\\n");
            failure = ER_CANCELED;
        }
    } else {
        ByteOrder_WriteLE32(ctrl_response[0].data, failure);
        MMgr_Log::PutCmdEnd(104, MMgr_Log::kModuleController, MMgr_Log::kChannelOther, failure, __LINE__);
        return;
    }
    if (failure == ER_OK) {
        UnloadAll();
        for (UInt32 i = 0; i < n && failure == ER_OK; ++i) {
            MMgr* mmgr = nullptr;
            failure = MMgrCtrlState::GetMMgrInstance(order[i].mmgrId, &mmgr);
            if (failure != ER_OK) break;
            if (ReadWord(ctrl_cancelFlagLock, ctrl_cancelFlag) == 1) {
                MMgr_Mcmd::ConsolePrintf(MMgr_Mcmd::m_bDbg, "Suspend : Canceled!!\\n");
                failure = ER_CANCELED;
                break;
            }
            failure = SuspendMMgr(mmgr, order[i].loadContent);
            if (failure != ER_OK) break;
            MMgr* done = nullptr;
            UInt32 result = 0;
            failure = WaitMMgrCallbackForSuspend(&done, &result);
            if (failure != ER_OK) break;
            if (done != mmgr) {
                failure = ER_INTERNAL;
                break;
            }
            if (result != ER_OK) {
                // A failed suspend takes the failure path wherever the manager stands in
                // the order: the managers suspended before it are resumed again.
                failure = ctrl_report(104, result, kCtrlCmdFile, "void MMgrCtrl::SuspendCmd()", __LINE__);
                MMgrCtrlState::GetMMgrId(mmgr, &failedId);
            }
        }
    }
    if (failure != ER_OK) {
        MMgr_Mcmd::ConsolePrintf(MMgr_Mcmd::m_bErr, "SuspendCmd : MMgr Suspend Error mmgrErr = [%x]\\n", failure);
        for (UInt32 i = 0; i < MMgrCtrlState::kEntries; ++i) {
            MMgr* mmgr = nullptr;
            MMgrCtrlState::GetMMgrInstanceByIndex(i, &mmgr);
            if (mmgr != nullptr) ResumeMMgr(mmgr, false);
        }
        ByteOrder_WriteLE32(ctrl_response[0].data, failure);
        ByteOrder_WriteLE32(ctrl_response[0].data + 4, failedId);
    }
    MMgr_Mcmd::ConsolePrintf(MMgr_Mcmd::m_bDbg, "SuspendCmd : End\\n");
    MMgr_Log::PutCmdEnd(104, MMgr_Log::kModuleController, MMgr_Log::kChannelOther, failure, __LINE__);
}

void (*MMgrCtrl::mp_resetSelfCheckCodes)() = nullptr;

void MMgrCtrl::ResumeCmd(const void* data) {
    MMgr_Log::PutCmdStart(105, MMgr_Log::kModuleController, MMgr_Log::kChannelOther, __LINE__);
    ctrl_response[0].responseId = CB_RESUME;
    ByteOrder_WriteLE32(ctrl_response[0].data, ER_OK);
    bool powerOff = data != nullptr && static_cast<const UInt8*>(data)[0] != 0;
    MMgr_Mcmd::ConsolePrintf(MMgr_Mcmd::m_bDbg, "p_in->bDrivePowerOff = [%x]\\n", powerOff ? 1u : 0u);
    MMgr_Log::PutValues(105, MMgr_Log::kModuleController, MMgr_Log::kChannelOther, powerOff ? 1 : 0, 0, 0,
                        __LINE__);
    if (mp_resetSelfCheckCodes != nullptr) mp_resetSelfCheckCodes();
    ErrCd first = ER_OK;
    for (UInt32 i = 0; i < MMgrCtrlState::kEntries; ++i) {
        MMgr* mmgr = nullptr;
        MMgrCtrlState::GetMMgrInstanceByIndex(i, &mmgr);
        if (mmgr == nullptr) continue;
        ErrCd rc = ResumeMMgr(mmgr, powerOff);
        if (first == ER_OK) first = rc;
    }
    ByteOrder_WriteLE32(ctrl_response[0].data, first);
    MMgr_Mcmd::ConsolePrintf(MMgr_Mcmd::m_bDbg, "ResumeCmd : End\\n");
    MMgr_Log::PutCmdEnd(105, MMgr_Log::kModuleController, MMgr_Log::kChannelOther, first, __LINE__);
}

// ---- synchronous operations ----------------------------------------------------------------

ErrCd MMgrCtrl::Remount(UInt32 count, MMgr** ppMMgr, RemountInfo* pRemountInfo) {
    ctrl_entry(109, __LINE__);
    UInt32 n = MMgrCtrlState::GetMMgrTableCount();
    const char* text = "MMgrGlobal::ErrCd MMgrCtrl::Remount(UInt32, MMgr**, MMgrCtrl::RemountInfo*)";
    if (count > n) {
        MMgr_Mcmd::ConsolePrintf(MMgr_Mcmd::m_bErr, "Remount : Invalid Parameter (count = %d)\\n", count);
        ErrCd rc = ctrl_report(109, ER_INVALID_PARAM, kCtrlFile, text, __LINE__);
        ctrl_exit(109, rc, __LINE__);
        return rc;
    }
    MMgr_Mcmd::ConsolePrintf(MMgr_Mcmd::m_bDbg, "Remount : ppMMgr = [0x%x]\\n", ctrl_addr(ppMMgr));
    if (ppMMgr == nullptr || (count > 0 && pRemountInfo == nullptr)) {
        MMgr_Mcmd::ConsolePrintf(MMgr_Mcmd::m_bErr, "Remount : Invalid Parameter\\n");
        ErrCd rc = ctrl_report(109, ER_INVALID_PARAM, kCtrlFile, text, __LINE__);
        ctrl_exit(109, rc, __LINE__);
        return rc;
    }
    ErrCd bad = ER_OK;
    for (UInt32 i = 0; i < count; ++i) {
        MMgr_Mcmd::ConsolePrintf(MMgr_Mcmd::m_bDbg, "         ppMMgr[%d]: 0x%x\\n", i, ctrl_addr(ppMMgr[i]));
        if (ppMMgr[i] == nullptr) {
            bad = ER_INVALID_PARAM;
        } else if (!ppMMgr[i]->CheckState(MMgrState::Mount)) {
            bad = ER_SEQUENCE;
        }
    }
    if (bad != ER_OK) {
        MMgr_Mcmd::ConsolePrintf(MMgr_Mcmd::m_bErr, "Remount : Invalid Entry\\n");
        bad = ctrl_report(109, bad, kCtrlFile, text, __LINE__);
        ctrl_exit(109, bad, __LINE__);
        return bad;
    }
    for (UInt32 i = 0; i < count; ++i) pRemountInfo[i] = {ppMMgr[i], ER_INTERNAL};
    RemountOrderList order[MMgrCtrlState::kEntries];
    UInt32 length = 0;
    bool flag = false;
    ErrCd rc = GetRemountOrderList(MMgrCtrlState::kEntries, order, &length, &flag);
    if (rc != ER_OK) {
        MMgr_Mcmd::ConsolePrintf(MMgr_Mcmd::m_bErr, "RemountOrderList: ER_FAILED\\n");
        ctrl_exit(109, rc, __LINE__);
        return rc;
    }
    UnloadAll();
    ErrCd result = ER_OK;
    for (UInt32 k = 0; k < length; ++k) {
        MMgr* mmgr = nullptr;
        rc = MMgrCtrlState::GetMMgrInstance(order[k].mmgrId, &mmgr);
        if (rc != ER_OK) {
            MMgr_Mcmd::ConsolePrintf(MMgr_Mcmd::m_bErr, "RemountOrderList: Internal Error\\n");
            ctrl_exit(109, rc, __LINE__);
            return rc;
        }
        UInt32 j = 0;
        while (j < count && ppMMgr[j] != mmgr) ++j;
        UInt16 mask = order[k].loadContent;
        if (j < count) {
            rc = RemountMMgr(mmgr);
            if (rc == ER_OK && mask != 0) rc = LoadMMgr(mmgr, mask);
            pRemountInfo[j] = {mmgr, rc};
        } else {
            rc = mask != 0 ? LoadMMgr(mmgr, mask) : ER_OK;
        }
        if (rc != ER_OK && result == ER_OK) result = ctrl_report(109, rc, kCtrlFile, text, __LINE__);
    }
    if (MMgr_Mcmd::m_bErr && result != ER_OK) {
        MMgr_Mcmd::ConsolePrintf(1, "Remount : ErrorCode (0x%x)\\n", result);
        for (UInt32 i = 0; i < count; ++i) {
            MMgr_Mcmd::ConsolePrintf(1, "         pRemountInfo[%d]: pMMgr(0x%x) ErrorCode(0x%x)\\n", i,
                                     ctrl_addr(pRemountInfo[i].manager), pRemountInfo[i].result);
        }
    }
    ctrl_exit(109, result, __LINE__);
    return result;
}

namespace {

ErrCd ctrl_recovery(bool enter, UInt32 count, MMgr** ppMMgr) {
    UInt32 opId = enter ? 359 : 360;
    const char* name = enter ? "EnterRecovery" : "ExitRecovery";
    ctrl_entry(opId, __LINE__);
    if (count > MMgrCtrlState::GetMMgrTableCount()) {
        MMgr_Mcmd::ConsolePrintf(MMgr_Mcmd::m_bErr, "%s : Invalid Parameter (count = %d)\\n", name, count);
        ctrl_exit(opId, ER_INVALID_PARAM, __LINE__);
        return ER_INVALID_PARAM;
    }
    MMgr_Mcmd::ConsolePrintf(MMgr_Mcmd::m_bDbg, "%s : ppMMgr = [0x%x]\\n", name, ctrl_addr(ppMMgr));
    if (ppMMgr == nullptr) {
        MMgr_Mcmd::ConsolePrintf(MMgr_Mcmd::m_bErr, "%s : Invalid Parameter\\n", name);
        ctrl_exit(opId, ER_INVALID_PARAM, __LINE__);
        return ER_INVALID_PARAM;
    }
    for (UInt32 i = 0; i < count; ++i) {
        MMgr_Mcmd::ConsolePrintf(MMgr_Mcmd::m_bDbg, "         ppMMgr[%d]: 0x%x\\n", i, ctrl_addr(ppMMgr[i]));
    }
    for (UInt32 i = 0; i < MMgrCtrlState::GetMMgrTableCount(); ++i) {
        MMgr* mmgr = nullptr;
        MMgrCtrlState::GetMMgrInstanceByIndex(i, &mmgr);
        if (mmgr == nullptr) continue;
        if (enter) {
            mmgr->EnterRecovery();
        } else {
            mmgr->ExitRecovery();
        }
    }
    ctrl_exit(opId, ER_OK, __LINE__);
    return ER_OK;
}

}  // namespace

ErrCd MMgrCtrl::EnterRecovery(UInt32 count, MMgr** ppMMgr) { return ctrl_recovery(true, count, ppMMgr); }
ErrCd MMgrCtrl::ExitRecovery(UInt32 count, MMgr** ppMMgr) { return ctrl_recovery(false, count, ppMMgr); }

// ---- console -----------------------------------------------------------------------------------

UInt32 MMgrCtrl::DummyCallbackFunc(unsigned long, unsigned long, void*, unsigned long, void*) {
    MMgr_Mcmd::ConsolePrintf(MMgr_Mcmd::m_bErr, " DummyCallbackFunc Called!!!\n\\n");
    return 0;
}

void MMgrCtrl::PrintCallback(unsigned long tgtId, UInt32 responseId, void* data, UInt32 size, void* p_this) {
    MMgr_Mcmd::ConsolePrintf(1, "\\n");
    MMgr_Mcmd::ConsolePrintf(1, "Callback : TargetID[%x] this   [%x]\\n", static_cast<UInt32>(tgtId),
                             ctrl_addr(p_this));
    MMgr_Mcmd::ConsolePrintf(1, "           MsgAddr [%x] MsgLen [%x]\\n", ctrl_addr(data), size);
    const char* name = MMgr_Mcmd::GetErrName(ByteOrder_ReadLE32(static_cast<const UInt8*>(data)));
    if (responseId == CB_SUSPEND) {
        MMgr_Mcmd::ConsolePrintf(1, " Suspend \\n");
        MMgr_Mcmd::ConsolePrintf(1, "    errStat         = [%s] \\n", name);
        MMgr_Mcmd::ConsolePrintf(1, "    MMgrIfTgtId     = [%d] \\n", ByteOrder_ReadLE32(static_cast<UInt8*>(data) + 4));
    } else {
        MMgr_Mcmd::ConsolePrintf(1, " Resume \\n");
        MMgr_Mcmd::ConsolePrintf(1, "    errStat         = [%s] \\n", name);
    }
}

void MMgrCtrl::PrintInfo() {
    MMgr_Mcmd::ConsolePrintf(1, " ======== MMgrCtrl Info ========== \\n");
    MMgr_Mcmd::ConsolePrintf(1, " m_busyCount        :[%x]\\n", GetBusyCount());
    MMgr_Mcmd::ConsolePrintf(1, " m_cancelFlag       :[%x]\\n", ReadWord(ctrl_cancelFlagLock, ctrl_cancelFlag));
    MMgr_Mcmd::ConsolePrintf(1, " m_cancelCommandId  :[%x]\\n", ReadWord(ctrl_cancelIdLock, ctrl_cancelCommandId));
    MMgr_Mcmd::ConsolePrintf(1, "\\n");
    MMgrCtrlState::PrintInfo();
}
