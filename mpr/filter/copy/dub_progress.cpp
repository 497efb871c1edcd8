/*
 * Counts the bytes written and the other time spent, turns each into a whole percentage of its
 * total, and tells the receivers when a percentage rises. All state is static, so the whole
 * process shares one account, guarded by one mutex. The Add and Complete calls update a counter
 * and its part under the lock, release it, and then call NotifyProgress, which locks again to copy
 * what it sends. A total has to be set first (Start or SetTotalInfo for the bytes, SetTotalInfo
 * for the other time), since a part whose total is 0 never moves and reports nothing.
 */
#include "mpr/filter/copy/dub_progress.h"

sys::Mutex DubProgress::s_lock;
DubProgress::ProgressCallback DubProgress::s_callback = nullptr;
void* DubProgress::s_user = nullptr;
void* DubProgress::m_userId = nullptr;
DubProgress::CallBackFunc DubProgress::mp_callBackForDubbing = nullptr;
void* DubProgress::mp_this = nullptr;
DubProgress::DubProgData DubProgress::m_dubProgData = {0, 0};
UInt64 DubProgress::m_totalFileSize = 0;
UInt32 DubProgress::m_otherTime = 0;
UInt64 DubProgress::m_progressedFileSize = 0;
UInt32 DubProgress::m_progressedOtherTime = 0;
UInt32 DubProgress::m_totalTime = 0;
MonCtrl DubProgress::m_msgErr("DubProgE", true);
MonCtrl DubProgress::m_msgWarn("DubProgW", false);
MonCtrl DubProgress::m_msgMon("DubProgM", true);
MonFltTbl DubProgress::m_fltTable[4] = {{nullptr, nullptr}, {nullptr, nullptr}, {nullptr, nullptr}, {nullptr, nullptr}};

void DubProgress::Init() {
    s_lock.lock();
    s_callback = nullptr;
    s_user = nullptr;
    m_userId = nullptr;
    mp_callBackForDubbing = nullptr;
    mp_this = nullptr;
    m_dubProgData = {0, 0};
    m_totalFileSize = m_progressedFileSize = 0;
    m_otherTime = m_progressedOtherTime = m_totalTime = 0;
    s_lock.unlock();
    m_fltTable[0] = {"ERROR", m_msgErr.GetEnableFlag()};
    m_fltTable[1] = {"WARN", m_msgWarn.GetEnableFlag()};
    m_fltTable[2] = {"MON", m_msgMon.GetEnableFlag()};
    m_fltTable[3] = {nullptr, nullptr};
    MonLib::AddFilterGroup("DUBPROG", m_fltTable);
}

// The test and the store happen under one lock, so two callers cannot both register. To replace a
// receiver, call ClearCallBackFunc first. A null callback leaves the place free for the next
// caller.
UInt32 DubProgress::SetCallBackFunc(void* userId, CallBackFunc callback, void* owner) {
    s_lock.lock();
    const bool taken = mp_callBackForDubbing != nullptr;
    if (!taken) {
        m_userId = userId;
        mp_callBackForDubbing = callback;
        mp_this = owner;
    }
    s_lock.unlock();
    if (taken) m_msgErr.PutStr("CallBackFunc has already set!\r\n");
    return 0;
}

void DubProgress::ClearCallBackFunc() {
    s_lock.lock();
    m_userId = nullptr;
    mp_callBackForDubbing = nullptr;
    mp_this = nullptr;
    s_lock.unlock();
}

// Runs with s_lock held by the caller. With total 300, done 100 gives 33 and true; done 101 still
// gives 33 and returns false, so small writes cause no report.
bool DubProgress::CalcProgress(UInt64 total, UInt64 done, UInt32* part) {
    if (total == 0) return false;
    // Multiplying before dividing keeps the fraction: 100 / 300 alone would be 0.
    UInt64 percent = done * 100 / total;
    if (percent > 100) percent = 100;
    if (*part >= percent) return false;
    *part = static_cast<UInt32>(percent);
    return true;
}

void DubProgress::NotifyProgress(bool fileGrew) {
    s_lock.lock();
    DubProgData data = m_dubProgData;
    CallBackFunc callback = mp_callBackForDubbing;
    void* userId = m_userId;
    void* owner = mp_this;
    ProgressCallback simple = s_callback;
    void* user = s_user;
    s_lock.unlock();
    // Outside the lock: a receiver may read the progress again. It gets a copy that stays
    // as it was when the report was made.
    if (fileGrew && simple != nullptr) simple(data.fileWritePart, user);
    // The simple receiver has been served by now, so it works without a filter callback being
    // registered.
    if (callback == nullptr) return;
    // The parameter points at the local copy, so a receiver that needs the values after it returns
    // has to copy them. An answer of 0 only prints a warning; the part stays raised and the report
    // is not repeated.
    if (callback(reinterpret_cast<unsigned long>(userId), kEventProgress, &data, sizeof data, false, owner) == 0)
        m_msgWarn.PutStr("CallBack failed!\r\n");
}

// Restarts the file-write part only; the metadata part, the filter callback and the estimated
// total time stay as they are.
void DubProgress::Start(UInt64 totalBytes, ProgressCallback callback, void* user) {
    s_lock.lock();
    m_totalFileSize = totalBytes;
    m_progressedFileSize = 0;
    m_dubProgData.fileWritePart = 0;
    s_callback = callback;
    s_user = user;
    s_lock.unlock();
}

void DubProgress::AddFileWriteSize(UInt64 bytes) {
    s_lock.lock();
    m_progressedFileSize += bytes;
    const bool grew = CalcProgress(m_totalFileSize, m_progressedFileSize, &m_dubProgData.fileWritePart);
    s_lock.unlock();
    if (grew) NotifyProgress(true);
}

void DubProgress::CompleteFileWrite() {
    s_lock.lock();
    // Sets the counter rather than adding to it, so a sum that fell short of or ran past the total
    // ends exactly on it.
    m_progressedFileSize = m_totalFileSize;
    const bool grew = CalcProgress(m_totalFileSize, m_progressedFileSize, &m_dubProgData.fileWritePart);
    s_lock.unlock();
    if (grew) NotifyProgress(true);
}

UInt32 DubProgress::GetPercent() {
    s_lock.lock();
    UInt32 v = m_dubProgData.fileWritePart;
    s_lock.unlock();
    return v;
}

UInt64 DubProgress::GetWrittenBytes() {
    s_lock.lock();
    UInt64 v = m_progressedFileSize;
    s_lock.unlock();
    return v;
}

void DubProgress::SetTotalInfo(UInt64 totalFileSize, UInt32 bitRate, UInt32 otherTime) {
    s_lock.lock();
    m_totalFileSize = totalFileSize;
    m_otherTime = otherTime;
    UInt64 bytesPerSecond = bitRate / 8;
    if (bytesPerSecond == 0) {
        m_totalTime = 0xffffffffu;
    } else {
        // For 10,000,000 bytes at 8,000,000 bits per second and 500 ms of other time: 1,000,000
        // bytes a second, so 500 + 10,000 = 10,500 ms.
        m_totalTime = static_cast<UInt32>(otherTime + totalFileSize * 1000 / bytesPerSecond);
    }
    s_lock.unlock();
}

UInt32 DubProgress::GetTotalTime() {
    s_lock.lock();
    UInt32 v = m_totalTime;
    s_lock.unlock();
    return v;
}

void DubProgress::ClearProgress() {
    s_lock.lock();
    m_progressedFileSize = 0;
    m_progressedOtherTime = 0;
    // CalcProgress never lowers a part, so without this reset a second dubbing would stay silent
    // until it passed the old percentages. The receivers are not told of the drop to 0.
    m_dubProgData = {0, 0};
    s_lock.unlock();
}

void DubProgress::AddOtherTime(UInt32 n) {
    s_lock.lock();
    m_progressedOtherTime += n;
    const bool grew = CalcProgress(m_otherTime, m_progressedOtherTime, &m_dubProgData.metadataPart);
    s_lock.unlock();
    if (grew) NotifyProgress(false);
}

void DubProgress::CompleteOtherTime() {
    s_lock.lock();
    m_progressedOtherTime = m_otherTime;
    const bool grew = CalcProgress(m_otherTime, m_progressedOtherTime, &m_dubProgData.metadataPart);
    s_lock.unlock();
    if (grew) NotifyProgress(false);
}

UInt32 DubProgress::GetOtherPercent() {
    s_lock.lock();
    UInt32 v = m_dubProgData.metadataPart;
    s_lock.unlock();
    return v;
}

void DubProgress::PrintStatus() {
    s_lock.lock();
    // One copy under the lock, so both printed parts belong to the same moment.
    DubProgData data = m_dubProgData;
    s_lock.unlock();
    m_msgMon.PutStr("DubProgress Status\r\n");
    m_msgMon.PutStr("metadataPart  = ");
    m_msgMon.PutDec(data.metadataPart);
    m_msgMon.PutStr(" [%]\r\n");
    m_msgMon.PutStr("fileWritePart = ");
    m_msgMon.PutDec(data.fileWritePart);
    m_msgMon.PutStr(" [%]\r\n");
}
