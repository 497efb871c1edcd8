#include "mpr/mmgr/mmgr.h"

#include <cstring>

#include "flashbackup/backuplib/backup_lib.h"
#include "mpr/mmgr/mmgr_err.h"
#include "mpr/mmgr/mmgr_log.h"
#include "mpr/mmgr/mmgr_mcmd.h"
#include "mpr/utils/mpr_util_msgq.h"
#include "mpr/utils/mpr_util_thread.h"

using namespace MMgrGlobal;

MMgrIf* MMgr::m_mmgrIfList[MMgr::kMaxMMgr] = {};
char MMgr::m_pathDelimiter = '/';

namespace {


struct MMgrLockGuard {
    explicit MMgrLockGuard(MprUtil_Lock& lock) : m_lock(lock) { m_lock.m_mutex.lock(); }
    ~MMgrLockGuard() { m_lock.m_mutex.unlock(); }
    MMgrLockGuard(const MMgrLockGuard&) = delete;
    MMgrLockGuard& operator=(const MMgrLockGuard&) = delete;
    MprUtil_Lock& m_lock;
};


}  // namespace

// ---- MMgr --------------------------------------------------------------------------------------

MMgr::MMgr()
    : mp_log(nullptr), mp_mcmd(nullptr), m_pathPrefix{}, m_deviceName{}, m_currentPrefix{}, m_deviceType(0),
      m_state(MMgrState::UNKNOWN), m_busy(0), m_readRuns(0), m_writeRuns(0), m_currentCommandId(0),
      m_preLoadBreakCommandId(0), m_movieRecModeCount(0), m_flagA(0), m_flagB(0), m_flagC(0),
      m_dubbingErrorFlag(0), m_preLoadRunning(0), m_recoveryFlag(0), m_dcfCountLimitPlay(0), m_dcfCountLimitRec(0),
      m_openFileCount(0) {}

MMgr::~MMgr() {
    MMgr_Log::PutEntry(0, MMgr_Log::kModuleOther, MMgr_Log::kChannelOther, __LINE__);
    delete mp_mcmd;
    mp_mcmd = nullptr;
    delete mp_log;
    mp_log = nullptr;
    MMgr_Log::PutExit(0, MMgr_Log::kModuleOther, MMgr_Log::kChannelOther, 0, __LINE__);
}

void MMgr::GetAviManage(bool* movie, bool* still) {
    if (movie != nullptr) *movie = false;
    if (still != nullptr) *still = false;
}

void MMgr::GetMsmDeviceType(bool* flag) {
    if (flag != nullptr) *flag = true;
}

ErrCd MMgr::GetPathPrefix(char** out) {
    if (out == nullptr) return ER_INVALID_PARAM;
    *out = m_pathPrefix;
    return ER_OK;
}

ErrCd MMgr::GetDevicePath(char** out) {
    if (out == nullptr) return ER_INVALID_PARAM;
    *out = m_deviceName;
    return ER_OK;
}

ErrCd MMgr::ChangeBusy() {
    MMgrLockGuard guard(m_stateLock);
    if (m_busy != 0) return ER_SEQUENCE;
    m_busy = 1;
    return ER_OK;
}

ErrCd MMgr::ChangeNotBusy() {
    MMgrLockGuard guard(m_stateLock);
    if (m_busy == 0) return ER_SEQUENCE;
    --m_busy;
    return ER_OK;
}

bool MMgr::IsBusy() {
    MMgrLockGuard guard(m_stateLock);
    return m_busy != 0;
}

ErrCd MMgr::ChangeState(UInt32 opId, UInt32 newState) {
    MMgrLockGuard guard(m_stateLock);
    if (mp_log != nullptr) mp_log->PutValues(opId, opId, m_state, newState, __LINE__);
    m_state = newState;
    return ER_OK;
}

namespace {

// Whether state s with r movie reads and w movie writes matches a bit of the mask.
bool mmgr_state_matches(UInt32 mask, UInt32 s, UInt32 r, UInt32 w) {
    static const UInt32 kPlain[] = {0x2, 0x4, 0x8, 0x10, 0x80, 0x100, 0x200, 0x400};
    for (UInt32 bit : kPlain) {
        if ((mask & bit) != 0 && s == bit && r == 0 && w == 0) return true;
    }
    if ((mask & MMgrState::ReadRun) != 0 && s == MMgrState::Mount && r > 0 && w == 0) return true;
    if ((mask & MMgrState::WriteRun) != 0 && s == MMgrState::Mount && r == 0 && w > 0) return true;
    return false;
}

}  // namespace

bool MMgr::CheckState(UInt32 mask) {
    MMgrLockGuard guard(m_stateLock);
    return mmgr_state_matches(mask, m_state, m_readRuns, m_writeRuns);
}

bool MMgr::AddRunCountsIf(UInt32 mask, bool notBusy, int reads, int writes) {
    MMgrLockGuard guard(m_stateLock);
    if (notBusy && m_busy != 0) return false;
    if (!mmgr_state_matches(mask, m_state, m_readRuns, m_writeRuns)) return false;
    m_readRuns = static_cast<UInt32>(static_cast<int>(m_readRuns) + reads);
    m_writeRuns = static_cast<UInt32>(static_cast<int>(m_writeRuns) + writes);
    return true;
}

void MMgr::SetPreLoadStill() {
    m_preLoadSignal.m_mutex.lock();
    m_preLoadRunning = 1;
    m_preLoadSignal.m_mutex.unlock();
}

void MMgr::ClearPreLoadStill() {
    m_preLoadSignal.m_mutex.lock();
    m_preLoadRunning = 0;
    m_preLoadSignal.m_cond.broadcast();
    m_preLoadSignal.m_mutex.unlock();
}

UInt32 MMgr::GetPreLoadBreakCmdId() {
    m_preLoadSignal.m_mutex.lock();
    UInt32 id = m_preLoadBreakCommandId;
    m_preLoadSignal.m_mutex.unlock();
    return id;
}

ErrCd MMgr::GetState(UInt32* out) {
    if (out == nullptr) return ER_INVALID_PARAM;
    MMgrLockGuard guard(m_stateLock);
    if (m_busy != 0) {
        *out = MMgrState::Busy;
    } else if (m_writeRuns != 0) {
        *out = MMgrState::WriteRun;
    } else if (m_readRuns != 0) {
        *out = MMgrState::ReadRun;
    } else {
        *out = m_state;
    }
    return ER_OK;
}

void MMgr::AddRunCounts(int reads, int writes) {
    MMgrLockGuard guard(m_stateLock);
    m_readRuns = static_cast<UInt32>(static_cast<int>(m_readRuns) + reads);
    m_writeRuns = static_cast<UInt32>(static_cast<int>(m_writeRuns) + writes);
}

ErrCd MMgr::EnterRecovery() {
    {
        MMgrLockGuard guard(m_recoveryFlagLock);
        if (m_recoveryFlag == 1) return ER_SEQUENCE;
    }
    m_execLock.m_mutex.lock();  // kept until ExitRecovery
    MMgrLockGuard cancel(m_cancelLock);
    {
        MMgrLockGuard guard(m_recoveryFlagLock);
        m_recoveryFlag = 1;
    }
    ClearCancel();
    return ER_OK;
}

ErrCd MMgr::ExitRecovery() {
    bool release = false;
    {
        MMgrLockGuard guard(m_recoveryFlagLock);
        if (m_recoveryFlag == 1) {
            m_recoveryFlag = 0;
            release = true;
        }
    }
    if (release) m_execLock.m_mutex.unlock();
    return ER_OK;
}

// ---- the table --------------------------------------------------------------------------------

void MMgr::InitStatic() {
    for (MMgrIf*& slot : m_mmgrIfList) slot = nullptr;
}

bool MMgr::AddMMgrIf(MMgrIf* mmgrIf) {
    for (MMgrIf*& slot : m_mmgrIfList) {
        if (slot == nullptr) {
            slot = mmgrIf;
            return true;
        }
    }
    return false;
}

void MMgr::RemoveMMgrIf(MMgrIf* mmgrIf) {
    if (mmgrIf == nullptr) return;
    for (MMgrIf*& slot : m_mmgrIfList) {
        if (slot == mmgrIf) {
            slot = nullptr;
            return;
        }
    }
}

bool MMgr::GetMMgrIf(UInt32 index, MMgrIf** out) {
    if (out == nullptr) return false;
    if (index >= kMaxMMgr) {
        *out = nullptr;
        return false;
    }
    *out = m_mmgrIfList[index];
    return *out != nullptr;
}

// ---- paths -------------------------------------------------------------------------------------

ErrCd MMgr::MakeFullPath(MMgr* mmgr, const char* relative, UInt32 size, char* out) {
    if (relative == nullptr || out == nullptr || mmgr == nullptr || size == 0) return ER_INVALID_PARAM;
    size_t prefix = std::strlen(mmgr->m_pathPrefix);
    size_t rest = std::strlen(relative);
    if (prefix + rest > size - 1) return ER_INVALID_PARAM;
    std::memcpy(out, mmgr->m_pathPrefix, prefix);
    std::memcpy(out + prefix, relative, rest + 1);
    if (m_pathDelimiter != '\\') {
        for (char* p = out + prefix; *p != '\0'; ++p) {
            if (*p == '\\') *p = m_pathDelimiter;
        }
    }
    return ER_OK;
}

ErrCd MMgr::MakeRelativePath(MMgr* mmgr, const char* path, UInt32 size, char* out) {
    if (path == nullptr || out == nullptr || mmgr == nullptr || size == 0) return ER_INVALID_PARAM;
    size_t prefix = std::strlen(mmgr->m_pathPrefix);
    if (prefix > 0 && std::strncmp(path, mmgr->m_pathPrefix, prefix) == 0) path += prefix;
    size_t rest = std::strlen(path);
    if (rest > size - 1) return ER_INVALID_PARAM;
    std::memcpy(out, path, rest + 1);
    if (m_pathDelimiter != '\\') {
        for (char* p = out; *p != '\0'; ++p) {
            if (*p == m_pathDelimiter) *p = '\\';
        }
    }
    return ER_OK;
}

ErrCd MMgr::MakeDfsPath(const char* path, UInt32 size, char* out) {
    if (out == nullptr || size < 2) return ER_INVALID_PARAM;
    ErrCd rc = MakeRelativePath(this, path, size - 1, out + 1);
    if (rc == ER_OK) out[0] = '\\';
    return rc;
}

// ---- backup-store parameters ---------------------------------------------------------------

UInt8 MMgr::GetEepU8(UInt32 id, UInt8 defaultValue, bool allowZero) {
    UInt8 value = 0;
    if (BackupLib::GetEepData(id, 0, &value) != 0) return defaultValue;
    if (value == 0 && !allowZero) return defaultValue;
    return value;
}

UInt32 MMgr::GetEepU32(UInt32 id1, UInt32 id2, UInt32 id3, UInt32 id4, UInt32 defaultValue, bool allowZero) {
    const UInt32 ids[4] = {id1, id2, id3, id4};
    UInt32 value = 0;
    for (UInt32 id : ids) {
        UInt8 byte = 0;
        if (BackupLib::GetEepData(id, 0, &byte) != 0) return defaultValue;
        value = (value << 8) | byte;
    }
    if (value == 0 && !allowZero) return defaultValue;
    return value;
}

// ---- MMgrBaseThread ------------------------------------------------------------------------

MMgrBaseThread::MMgrBaseThread()
    : mp_thread(nullptr), m_running(0), m_threadStarted(0), m_cmdResult{}, m_notification{}, m_feaCallback{}, m_clientCallback{},
      m_ctrlCallback{}, mp_event(nullptr), mp_queue(nullptr) {}

MMgrBaseThread::~MMgrBaseThread() {
    StopThread();
    delete mp_thread;
    mp_thread = nullptr;
    delete mp_event;
    mp_event = nullptr;
    delete mp_queue;
    mp_queue = nullptr;
}

ErrCd MMgrBaseThread::Init(bool createThread, UInt32 threadId) {
    MMgr_Log::PutEntry(0, MMgr_Log::kModuleOther, MMgr_Log::kChannelOther, __LINE__);
    if (!createThread) {
        mp_thread = nullptr;
        mp_event = nullptr;
        mp_queue = nullptr;
        return ER_OK;
    }
    mp_thread = new MprUtil_Thread(&MMgrBaseThread::ThreadMain, this, threadId);
    mp_event = new MprUtil_Event();
    mp_queue = new MprUtil_MsgQueue(kQueueCount, kMessageSize);
    m_running = 1;
    return ER_OK;
}

ErrCd MMgrBaseThread::StartThread() {
    if (mp_thread == nullptr || m_threadStarted != 0) return ER_INTERNAL;
    if (mp_thread->Start() != 0) return ER_INTERNAL;
    m_threadStarted = 1;
    return ER_OK;
}

void MMgrBaseThread::StopThread() {
    if (mp_thread == nullptr || m_threadStarted == 0 || m_running == 0) return;
    m_wakeMutex.lock();
    m_running = 0;
    m_wakeMutex.unlock();
    PostCommand(MMgrId::CMD_DESTRUCT, nullptr, 0);
    // A destruct that does not fit the full queue still ends the loop: the thread sees
    // running at 0 after its current message.
    m_wakeMutex.lock();
    m_wakeCond.signal();
    m_wakeMutex.unlock();
    mp_thread->Join();
}

bool MMgrBaseThread::PostCommand(UInt32 commandId, const void* data, UInt32 length) {
    // A manager whose thread never started (its set-up stopped half-way) takes no command:
    // it would wait in the queue for ever.
    if (mp_queue == nullptr || m_threadStarted == 0) return false;
    SetCurrentCommandId(commandId);
    if (mp_queue->Send(commandId, 0, data, length, MPRUTIL_NO_WAIT) != MprUtil_MsgQueue::kOk) return false;
    m_wakeMutex.lock();
    m_wakeCond.signal();
    m_wakeMutex.unlock();
    return true;
}

UInt32 MMgrBaseThread::GetCurrentCommandId() {
    MMgrLockGuard guard(m_commandLock);
    return m_currentCommandId;
}

void MMgrBaseThread::SetCurrentCommandId(UInt32 id) {
    MMgrLockGuard guard(m_commandLock);
    m_currentCommandId = id;
}

MMgrCallbackSlot MMgrBaseThread::ExchangeFeaCallbackFunc(const MMgrCallbackSlot& slot) {
    MMgrCallbackSlot before = m_feaCallback;
    m_feaCallback = slot;
    return before;
}

UInt32 MMgrBaseThread::CallCallback(const MMgrCallbackSlot& slot, UInt32 eventId, void* record, UInt32 length) {
    if (slot.func == nullptr) return 0;
    return slot.func(slot.targetId, eventId, record, length, slot.user);
}

ErrCd MMgrBaseThread::PostRequest(UInt32 kind, UInt32 opId, UInt32 commandId, const void* data, UInt32 length,
                                  const char* file, const char* text, UInt32 line, bool clearCancel) {
    if (ChangeBusy() != ER_OK) return MMgrErr::ReportError(kind, opId, ER_CMD_CONFLICT, file, text, line, this, true);
    if (clearCancel) ClearCancel();
    if (!PostCommand(commandId, data, length)) {
        // The refused post leaves no command to release the mark: give it back here, or
        // every later request would be refused.
        ChangeNotBusy();
        SetCurrentCommandId(0);
        return MMgrErr::ReportError(kind, opId, ER_CMD_CONFLICT, file, text, line, this, true);
    }
    return ER_OK;
}

int MMgrBaseThread::ThreadMain(void* argument) {
    MMgrBaseThread* self = static_cast<MMgrBaseThread*>(argument);
    UInt8* buffer = new UInt8[kMessageSize];
    for (;;) {
        self->m_wakeMutex.lock();
        bool running = self->m_running == 1;
        if (running && self->mp_queue->GetNum() == 0) self->m_wakeCond.wait(self->m_wakeMutex);
        self->m_wakeMutex.unlock();
        if (!running) break;
        UInt32 id = 0, param = 0, size = kMessageSize;
        std::memset(buffer, 0, kMessageSize);
        if (self->mp_queue->Receive(&id, &param, buffer, &size, MPRUTIL_NO_WAIT) == MprUtil_MsgQueue::kOk) {
            self->Main(id, buffer);
        }
    }
    delete[] buffer;
    MMgr_Log::PutExit(0, MMgr_Log::kModuleOther, MMgr_Log::kChannelOther, 0, __LINE__);
    return 0;
}
