/*
 * Stands in for a movie reader by answering commands with preset codes and counting empty reads up
 * to a set number. A read attribute is stored with a pending mark, Ready() uses it up and makes
 * its entry the current one, and ReadMovie() then counts towards the read end. Attributes, current
 * entry and read count change under m_mutex; the presets are atomics and can be set without it.
 */
#include "mpr/filter/read/hdAvc/hd_avc_reader_filter.h"

#include <mutex>


namespace {

constexpr UInt32 kFirstCommand = BaseMovieReaderFilter::CMD_READY;
constexpr UInt32 kLastCommand = BaseMovieReaderFilter::CMD_CLEAR;

void Refused(const char* text) {
    BaseMovieReaderMcmd::m_err.PutTag();
    BaseMovieReaderMcmd::m_err.PutStrLn(text);
}

}  // namespace

HdAvcReaderFilter::HdAvcReaderFilter(const HdAvcReaderInitParam* p, ThreadInfo::Tid tid)
    : BaseMovieReaderFilter(p != nullptr ? &p->base : nullptr, tid), m_initParam() {
    if (p != nullptr) m_initParam = *p;
}

HdAvcReaderFilter::~HdAvcReaderFilter() { Terminate(); }

bool HdAvcReaderFilter::Idle() const {
    const UInt32 mode = GetMode();
    return mode == MODE_STOP || mode == MODE_PAUSE;
}

UInt32 HdAvcReaderFilter::SetReadAttribute(const HdAvcReadAttributeEp* a) {
    std::lock_guard<sys::Mutex> guard(m_mutex);
    if (a == nullptr || m_readAttributeStatus != 0 || !Idle()) {
        Refused("SetReadAttribute() is rejected");
        return ER_REJECTED;
    }
    m_epAttribute = *a;
    m_readAttributeStatus = 1;
    return 0;
}

UInt32 HdAvcReaderFilter::SetReadAttribute(const HdAvcReadAttributeTime* a) {
    std::lock_guard<sys::Mutex> guard(m_mutex);
    if (a == nullptr || m_readAttributeStatus != 0 || !Idle()) {
        Refused("SetReadAttribute() is rejected");
        return ER_REJECTED;
    }
    m_timeAttribute = *a;
    m_readAttributeStatus = 2;
    return 0;
}

// The pending mark is not touched, and a later change overwrites an earlier one. With three reads
// set and two done, the count restarts and three more reads are needed.
UInt32 HdAvcReaderFilter::ChgReadAttribute(const HdAvcChgReadAttribute* a) {
    std::lock_guard<sys::Mutex> guard(m_mutex);
    const UInt32 mode = GetMode();
    if (a == nullptr || (mode != MODE_READY && mode != MODE_RUN && mode != MODE_PAUSE && mode != MODE_SUSPEND)) {
        Refused("ChgReadAttribute() is rejected");
        return ER_REJECTED;
    }
    m_changeAttribute = *a;
    m_reads = 0;  // the read goes on from the new place
    return 0;
}

UInt32 HdAvcReaderFilter::GetCurrentEntryId(HdAvcEntryId* out) {
    std::lock_guard<sys::Mutex> guard(m_mutex);
    if (out == nullptr || !mb_entryKnown) return ER_ENTRY_ID_REJECTED;
    *out = m_currentEntryId;
    return 0;
}

// With last content 3, entry 2 gives 3 forward and 1 backward, while 3 forward and 1 backward are
// refused. No lock is taken because the one shared value is read once from an atomic.
UInt32 HdAvcReaderFilter::GetNextEntryId(const HdAvcEntryId* entry, bool b_forward, HdAvcEntryId* next) {
    if (entry == nullptr || next == nullptr) return ER_ENTRY_ID_REJECTED;
    const UInt32 last = m_lastContent.load();
    const UInt32 id = entry->contentId;
    if (id == 0 || id > last) return ER_ENTRY_ID_REJECTED;
    if (b_forward ? id == last : id == 1) return ER_ENTRY_ID_REJECTED;
    *next = HdAvcEntryId{entry->category, entry->groupId, b_forward ? id + 1 : id - 1};
    return 0;
}

// CMD_READY maps to slot 0; a command outside the range is dropped, which keeps the index within
// m_answers. Answer() has no such check and relies on its callers passing a command constant.
void HdAvcReaderFilter::SetAnswer(UInt32 command, UInt32 code) {
    if (command >= kFirstCommand && command <= kLastCommand) m_answers[command - kFirstCommand].store(code);
}
void HdAvcReaderFilter::SetReadsBeforeEnd(UInt32 reads) { m_readsBeforeEnd.store(reads); }
void HdAvcReaderFilter::SetReadError(UInt32 code) { m_readError.store(code); }
void HdAvcReaderFilter::SetLastContent(UInt32 lastContent) { m_lastContent.store(lastContent); }

UInt32 HdAvcReaderFilter::Answer(UInt32 command) const { return m_answers[command - kFirstCommand].load(); }

UInt32 HdAvcReaderFilter::Ready() {
    const UInt32 answer = Answer(CMD_READY);
    std::lock_guard<sys::Mutex> guard(m_mutex);
    // The attribute is used by this READY, whatever it answers.
    const UInt32 status = m_readAttributeStatus;
    m_readAttributeStatus = 0;
    // A preset failure leaves the current entry, the read count and the ready count as they were,
    // although the attribute is gone.
    if (answer != 0) return answer;
    if (status == 0) return ER_REJECTED;
    m_currentEntryId = status == 1 ? m_epAttribute.entryId : m_timeAttribute.entryId;
    mb_entryKnown = true;
    m_reads = 0;
    m_readyCount.fetch_add(1);
    return 0;
}

UInt32 HdAvcReaderFilter::Cancel() { return Answer(CMD_CANCEL); }
UInt32 HdAvcReaderFilter::Run() { return Answer(CMD_RUN); }
UInt32 HdAvcReaderFilter::Stop() { return Answer(CMD_STOP); }
UInt32 HdAvcReaderFilter::PauseRelease() { return Answer(CMD_PAUSE_RELEASE); }

// The read position goes; a pending attribute stays for the READY that clears first.
UInt32 HdAvcReaderFilter::Clear() {
    {
        std::lock_guard<sys::Mutex> guard(m_mutex);
        m_reads = 0;
    }
    // In the terminate mode the preset code is passed over, so a preset CLEAR failure does not
    // show during shutdown.
    return GetMode() == MODE_TERMINATE ? 0 : Answer(CMD_CLEAR);
}

UInt32 HdAvcReaderFilter::CheckNewReadAttribute(bool* pb_newReadAttribute) {
    *pb_newReadAttribute = false;
    return 0;
}

UInt32 HdAvcReaderFilter::CheckNeedToSuspend(bool* pb_needToSuspend) {
    *pb_needToSuspend = false;
    return 0;
}

UInt32 HdAvcReaderFilter::CheckNeedToResume(bool* pb_needToResume) {
    *pb_needToResume = false;
    return 0;
}

// The failure code is swapped for 0, so it fails one read, and that read is not counted. With
// three reads set the count goes 1, 2, 3 and the third call reports the end; a setting of 0 ends
// at the first read just as 1 does.
UInt32 HdAvcReaderFilter::ReadMovie(bool* pb_readEnd, Int32* p_readPerformance) {
    *p_readPerformance = -1;
    *pb_readEnd = false;
    const UInt32 failure = m_readError.exchange(0);
    if (failure != 0) return failure;
    std::lock_guard<sys::Mutex> guard(m_mutex);
    ++m_reads;
    *pb_readEnd = m_reads >= m_readsBeforeEnd.load();
    return 0;
}
