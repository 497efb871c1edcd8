/*
 * Stores fixed-size blocks of settings that callers write and fetch whole, copied byte for byte
 * without a look at their contents. Each copy takes its length from the member array, so the
 * caller's buffer must be at least that large. The edit block is copied under mp_lock, the others
 * without it. Getters and setters first print their name when debugging is on for kOthers.
 */
#include "mpr/utils/others.h"

#include <cstring>

#include "mpr/etc/etc_mon_lib.h"
#include "mpr/utils/mon_lib.h"
#include "mpr/utils/mpr_util_lock.h"

namespace {

constexpr UInt32 kVideoDefaults[Others::kVideoWords] = {4, 3, 0, 0, 0, 0, 0, 8};
constexpr UInt32 kAudioDefaults[Others::kAudioWords] = {4, 0xFFFFFFFFu};

void trace(const char* name) {
    if (!EtcMonLib::IsDebugOn(EtcMonLib::kOthers)) return;
    EtcMonLib::DebugHead(EtcMonLib::kOthers, 1);
    MonLib::PutStr(name);
    MonLib::PutCrLf();
}

}  // namespace

// The lock is created in the initialiser list because Reset already takes it.
Others::Others() : mp_lock(new MprUtil_Lock(false)) { Reset(); }

Others::~Others() { delete mp_lock; }

void Others::Reset() {
    std::memcpy(m_videoInfo, kVideoDefaults, sizeof m_videoInfo);
    std::memcpy(m_audioInfo, kAudioDefaults, sizeof m_audioInfo);
    // Filling with 0xFF bytes makes each 32-bit word read back as 0xFFFFFFFF, so an unset id
    // differs from id 0.
    std::memset(m_entryId, 0xFF, sizeof m_entryId);
    // Covers the edit block alone: a concurrent GetEditInfo sees it either untouched or fully
    // cleared, but Reset as a whole is not one atomic step.
    mp_lock->m_mutex.lock();
    std::memset(m_editInfo, 0, sizeof m_editInfo);
    mp_lock->m_mutex.unlock();
    std::memset(m_fileInfo, 0, sizeof m_fileInfo);
    std::memset(m_flags, 0, sizeof m_flags);
}

void Others::GetVideoInfo(UInt32* out) {
    trace("Others::GetVideoInfo()");
    std::memcpy(out, m_videoInfo, sizeof m_videoInfo);
}
void Others::SetVideoInfo(const UInt32* in) {
    trace("Others::SetVideoInfo()");
    std::memcpy(m_videoInfo, in, sizeof m_videoInfo);
}
void Others::GetAudioInfo(UInt32* out) {
    trace("Others::GetAudioInfo()");
    std::memcpy(out, m_audioInfo, sizeof m_audioInfo);
}
void Others::SetAudioInfo(const UInt32* in) {
    trace("Others::SetAudioInfo()");
    std::memcpy(m_audioInfo, in, sizeof m_audioInfo);
}
void Others::GetEntryId(UInt32* out) {
    trace("Others::GetEntryId()");
    std::memcpy(out, m_entryId, sizeof m_entryId);
}
void Others::SetEntryId(const UInt32* in) {
    trace("Others::SetEntryId()");
    std::memcpy(m_entryId, in, sizeof m_entryId);
}
void Others::GetFileInfo(UInt8* out) {
    trace("Others::GetFileInfo()");
    std::memcpy(out, m_fileInfo, sizeof m_fileInfo);
}
void Others::SetFileInfo(const UInt8* in) {
    trace("Others::SetFileInfo()");
    std::memcpy(m_fileInfo, in, sizeof m_fileInfo);
}
void Others::GetEditInfo(UInt8* out) {
    trace("Others::GetEditInfo()");
    mp_lock->m_mutex.lock();
    std::memcpy(out, m_editInfo, sizeof m_editInfo);
    mp_lock->m_mutex.unlock();
}
void Others::SetEditInfo(const UInt8* in) {
    // Traced before locking, so slow console output does not hold up other users of the edit
    // block.
    trace("Others::SetEditInfo()");
    mp_lock->m_mutex.lock();
    std::memcpy(m_editInfo, in, sizeof m_editInfo);
    mp_lock->m_mutex.unlock();
}
