#include <sys/syscall.h>
#include <unistd.h>

#include <cstring>

#include "ifo/framework/ifo_framework.h"
#include "mpr/utils/mpr_log.h"
#include "mpr/utils/mpr_util_thread.h"

namespace {
constexpr UInt32 kRecordFlags = 2;
constexpr UInt32 kErrorFlags = 0x10;
constexpr UInt32 kParamMainId = 0xcd;
constexpr UInt32 kReleaseSub = 0x1ff;
constexpr UInt32 kSemaphoreFile = 1;
}  // namespace

const char* const IfoFramework_Log::mp_fileNameTbl[kFileCount + 1] = {
    "ifoFramework_Log", "ifoFramework_Semaphore", "ifoFramework_BaseSequence", "ifoFramework_EditSequence",
    "ifoFramework_SalvageSequence", nullptr,
};

UInt32 IfoFramework_Log::MainId(UInt32 logType) {
    switch (logType) {
    case 1: return 0xa3;
    case 2: return 0xa2;
    case 3: return 0xa1;
    case 4: return 0xa4;
    default: return 0;
    }
}

void IfoFramework_Log::PutSemaphoreAcquire(UInt32 logType, UInt32 instanceNo, UInt32 commandId, UInt32 pid, UInt32 tid) {
    log::Put(kRecordFlags, MainId(logType), commandId & 0xff, instanceNo & 0xffff, pid & 0xffff, tid & 0xffff);
}

void IfoFramework_Log::PutSemaphoreRelease(UInt32 logType, UInt32 instanceNo, UInt32 commandId) {
    log::Put(kRecordFlags, MainId(logType), kReleaseSub, commandId & 0xffff, instanceNo & 0xffff, 0);
}

void IfoFramework_Log::PutParam(UInt32 index, UInt32 value) {
    log::Put(kErrorFlags, kParamMainId, 0xf100 | index, value >> 16, value & 0xffff, 0);
}

void IfoFramework_Log::PutParamWords(UInt32 index, UInt32 w1, UInt32 w2, UInt32 w3) {
    log::Put(kErrorFlags, kParamMainId, 0xf100 | index, w1, w2, w3);
}

void IfoFramework_Log::PutParamBytes(UInt32 index, UInt32 a, UInt32 b, UInt32 c, UInt32 d, UInt32 e, UInt32 f) {
    log::Put(kErrorFlags, kParamMainId, 0xf100 | index, (a << 8 | b) & 0xffff, (c << 8 | (d & 0xff)) & 0xffff,
                    ((e & 0xff) << 8) | (f & 0xff));
}

void IfoFramework_Log::PutError(const char* file, UInt32 line, UInt32 code) {
    if (code == 0) return;
    UInt32 number = 0xff;
    for (UInt32 i = 0; file != nullptr && i < kFileCount; ++i)
        if (std::strcmp(file, mp_fileNameTbl[i]) == 0) number = i;
    log::Put(kErrorFlags, kParamMainId, 0xf000 | number, line & 0xffff, code >> 16, code & 0xffff);
}

MonCtrl IfoFramework_MonLib::m_monErr("IFOFRMWK", false);
MonCtrl IfoFramework_MonLib::m_monMsg("IFOFRMWK", false);
MonCtrl IfoFramework_MonLib::m_monDbg("IFOFRMWK", false);
MonFltTbl IfoFramework_MonLib::m_fltdesc[4] = {
    {"ERR", m_monErr.GetEnableFlag()},
    {"MSG", m_monMsg.GetEnableFlag()},
    {"DBG", m_monDbg.GetEnableFlag()},
    {nullptr, nullptr},
};

int IfoFramework_MonLib::RegisterFilter() {
    int rc = MonLib::AddFilterGroup("IFOFRMWK", m_fltdesc);
    ApplyDefaultFilter();
    return rc;
}

void IfoFramework_MonLib::ApplyDefaultFilter() {
    m_monErr.SetEnable((kDefaultMask >> 0 & 1) != 0);
    m_monMsg.SetEnable((kDefaultMask >> 1 & 1) != 0);
    m_monDbg.SetEnable((kDefaultMask >> 2 & 1) != 0);
}

IfoFramework_Semaphore::IfoFramework_Semaphore(UInt32 logType, UInt32 instanceNo)
    : mb_free(1), m_ownerPid(0), m_ownerTid(0), m_ownerCmd(0), m_logType(logType), m_instanceNo(instanceNo) {}

UInt32 IfoFramework_Semaphore::CurrentPid() { return static_cast<UInt32>(MprUtil_GetPid()); }
UInt32 IfoFramework_Semaphore::CurrentTid() { return static_cast<UInt32>(::syscall(SYS_gettid)); }

void IfoFramework_Semaphore::SetOwner(UInt32 pid, UInt32 tid, UInt32 commandId) {
    m_ownerPid = pid;
    m_ownerTid = tid;
    m_ownerCmd = commandId;
}

void IfoFramework_Semaphore::ClearOwner() { SetOwner(0, 0, 0); }

UInt32 IfoFramework_Semaphore::TryAcquire(UInt32 commandId, bool log) {
    UInt32 pid = CurrentPid();
    UInt32 tid = CurrentTid();
    if (mb_free.exchange(0) == 1) {
        SetOwner(pid, tid, commandId);
        if (log) IfoFramework_Log::PutSemaphoreAcquire(m_logType, m_instanceNo, commandId, pid, tid);
        return 0;
    }
    UInt32 ownerPid = m_ownerPid, ownerTid = m_ownerTid, ownerCmd = m_ownerCmd;
    IfoFramework_Log::PutError(IfoFramework_Log::mp_fileNameTbl[kSemaphoreFile], kRefusalLine, kBusy);
    IfoFramework_Log::PutParam(0, pid);
    IfoFramework_Log::PutParam(1, tid);
    IfoFramework_Log::PutParam(2, commandId);
    IfoFramework_Log::PutParam(3, ownerPid);
    IfoFramework_Log::PutParam(4, ownerTid);
    IfoFramework_Log::PutParam(5, ownerCmd);
    IfoFramework_MonLib::ErrPutStr("ER_FAILED_ACQUIRE_SEMAPHORE\r\n");
    const struct {
        const char* head;
        UInt32 pid, tid, command;
    } lines[] = {{" ### REJECT PID = ", pid, tid, commandId}, {" ### ACTIVE PID = ", ownerPid, ownerTid, ownerCmd}};
    for (const auto& line : lines) {
        IfoFramework_MonLib::ErrPutStr(line.head);
        IfoFramework_MonLib::ErrPutDec(line.pid);
        IfoFramework_MonLib::ErrPutStr(" TID = ");
        IfoFramework_MonLib::ErrPutDec(line.tid);
        IfoFramework_MonLib::ErrPutStr(" CMD = ");
        IfoFramework_MonLib::ErrPutDec(line.command);
        IfoFramework_MonLib::ErrPutStr("\r\n");
    }
    return kBusy;
}

UInt32 IfoFramework_Semaphore::Release(bool log) {
    if (log) IfoFramework_Log::PutSemaphoreRelease(m_logType, m_instanceNo, m_ownerCmd);
    ClearOwner();
    mb_free = 1;
    return 0;
}

UInt32 IfoFramework_Semaphore::TraceAcquire(UInt32 commandId) {
    IfoFramework_Log::PutSemaphoreAcquire(m_logType, m_instanceNo, commandId, CurrentPid(), CurrentTid());
    return 0;
}

UInt32 IfoFramework_Semaphore::TraceRelease(UInt32 commandId) {
    IfoFramework_Log::PutSemaphoreRelease(m_logType, m_instanceNo, commandId);
    return 0;
}
