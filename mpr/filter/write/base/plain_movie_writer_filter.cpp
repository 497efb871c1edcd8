/*
 * Cuts a byte stream into recording units and serves the base writer's hooks with plain numbered
 * files. The producer thread fills the stream ring, queues a Unit in m_units at each cut and then
 * raises an event; the writer thread looks at the front unit, describes it and drops it when told
 * it was read. The producer counts the files its cuts begin, the hooks count the files opened, and
 * m_refusedDivisions reconciles the two. m_lock guards what the threads share; the position inside
 * the uncut unit belongs to the producer alone. A separate recorder keeps the writer's events for
 * a waiting owner.
 */
#include "mpr/filter/write/base/plain_movie_writer_filter.h"

#include <functional>

#include <cstdio>
#include <cstring>

#include "mpr/dfs/dfs_if.h"
#include "mpr/utils/mpr_util_lock.h"

namespace {
// Threads of the plain writer: those of the camera's own container writer family.
constexpr ThreadInfo::Tid kPlainWriterTid = 0x13;
constexpr ThreadInfo::Tid kPlainWruTid = 0x14;
constexpr ThreadInfo::Tid kPlainRatTid = 0x3D;
constexpr ThreadInfo::Tid kPlainFcTid = 0x50;
constexpr UInt32 kPlainPathOffset = 8;  // play-list number and mark id come first
// Size of the path field, NUL included. GetContentInfo writes at most 31 characters into it and
// Registrar::Register reads all 32 bytes back, so both depend on the same offset and size. A name
// from FilePath takes 19 characters.
constexpr UInt32 kPlainPathBytes = 32;
constexpr UInt32 kPlainOpenMode = 0x46;  // create, truncate, write
}  // namespace

PlainMovieWriterFilter::PlainMovieWriterFilter(const BaseMovieWriterInitParam* p, const Config& config)
    : BaseMovieWriterFilter(p, kPlainWriterTid, kPlainWruTid, kPlainRatTid, kPlainFcTid), m_config(config),
      mb_firstPending(false), mb_pseudoLastPending(false), mb_refuseDivision(false), m_failCode(0), m_failTimes(0),
      mp_report(nullptr), mp_reportUser(nullptr), m_unitsCut(0), m_uncutStart(0), m_uncutBytes(0),
      m_fileStreamBytes(0), mb_alignPending(false), m_cutFile(0), m_refusedDivisions(0),
      mb_holdRegistrations(false), mb_producerReset(false), m_thumbnail(0x7448554d), m_faces() {
    if (m_config.unitBytes == 0) m_config.unitBytes = 1u << 20;
    // A unit must fit the ring with room to spare, or the producer would wait for room that
    // only a cut unit can free.
    UInt32 ringSize = mp_streamBuffer->GetBufferSize();
    // With the default of 1 MiB, a ring of 1 MiB brings the unit down to 512 KiB, while a ring of
    // 3 MiB leaves it alone.
    if (ringSize >= 2 && m_config.unitBytes > ringSize / 2) m_config.unitBytes = ringSize / 2;
    if (m_config.firstFileNumber == 0) m_config.firstFileNumber = 1;
    // The two faces get different byte patterns, one counting from 0 and the other from 20, so
    // they can be told apart in what is registered.
    for (UInt32 i = 0; i < 2; ++i)
        for (UInt32 b = 0; b < sizeof m_faces[i].bytes; ++b) m_faces[i].bytes[b] = static_cast<UInt8>(i * 20 + b);
}

// Terminate is called here and not left to the base: once this body ends, the unit and file lists
// are destroyed and virtual calls no longer reach this class's hooks.
PlainMovieWriterFilter::~PlainMovieWriterFilter() { Terminate(); }

// FeedFrom asks this at the top of each pass, so a producer sleeping for room gives up within one
// wait after the writer leaves these two states.
bool PlainMovieWriterFilter::Accepting() const {
    UInt32 state = GetState();
    return state == MODE_RUN || state == MODE_READY;
}

UInt32 PlainMovieWriterFilter::Feed(const void* data, UInt32 length) {
    const UInt8* in = static_cast<const UInt8*>(data);
    UInt64 left = length;
    // The lambda answers 0 once the caller's bytes are used up, which is how FeedFrom learns to
    // return; the unfinished unit stays open and the next Feed continues it.
    UInt32 rc = FeedFrom([&](void* to, UInt32 room) -> UInt32 {
        UInt32 n = left < room ? static_cast<UInt32>(left) : room;
        std::memcpy(to, in, n);
        in += n;
        left -= n;
        return n;
    });
    // Every byte went into the ring: a writer that stopped on the last unit cut (its overflow,
    // say) refuses the next feed, not this one.
    return left == 0 ? 0 : rc;
}

// Each pass asks the source for one contiguous piece that crosses neither the ring's end, the
// unit's end nor the file's end. With units of 1 MiB and files of 2.5 MiB, the cuts fall after 1,
// 2 and 2.5 MiB, the third one dividing. The source is not called while the ring is full.
UInt32 PlainMovieWriterFilter::FeedFrom(const std::function<UInt32(void* to, UInt32 room)>& source) {
    void* top = nullptr;
    UInt32 ringSize = 0;
    mp_streamBuffer->GetBuffer(&top, &ringSize);
    UInt8* base = static_cast<UInt8*>(top);
    if (ringSize < 2) return ER_NOT_RECORDING;
    m_lock.lock();
    // ClearRecordingState runs on the writer's side and only raises this flag. The producer resets
    // its own position here, because it uses those fields elsewhere without the lock.
    if (mb_producerReset) {
        mb_producerReset = false;
        m_uncutStart = mp_streamBuffer->GetWriteOffset();
        m_uncutBytes = 0;
        m_fileStreamBytes = 0;
        mb_alignPending = false;
    }
    m_lock.unlock();
    for (;;) {
        if (!Accepting()) return ER_NOT_RECORDING;
        // A unit that opens a file (a recording's first, or the first after a division)
        // starts on the write alignment; elsewhere AlignStreamBuffer has nothing to do.
        if (mb_alignPending || m_uncutBytes == 0) {
            bool aligned = false;
            AlignStreamBuffer(&aligned);
            if (!aligned) {
                // The state is checked again after the sleep, so a writer that stops meanwhile
                // ends the wait.
                MprUtil_SleepMs(kProducerWaitMs);
                continue;
            }
            mb_alignPending = false;
            // Read again after aligning, as padding may have moved the write offset; the unit must
            // begin at its first stream byte.
            m_uncutStart = mp_streamBuffer->GetWriteOffset();
        }
        UInt32 free = mp_streamBuffer->GetRemainSize();
        if (free == 0) {
            MprUtil_SleepMs(kProducerWaitMs);
            continue;
        }
        UInt32 w = mp_streamBuffer->GetWriteOffset();
        UInt64 chunk = free;
        // A piece stops at the ring's end, since the source gets a plain pointer: at offset 7 MiB
        // of an 8 MiB ring it gets at most 1 MiB, whatever is free.
        if (chunk > ringSize - w) chunk = ringSize - w;
        // Neither this subtraction nor the next can wrap: the counters never pass their limits and
        // go back to 0 at the cut that reaches them.
        if (chunk > m_config.unitBytes - m_uncutBytes) chunk = m_config.unitBytes - m_uncutBytes;
        if (m_config.divideBytes != 0 && chunk > m_config.divideBytes - m_fileStreamBytes)
            chunk = m_config.divideBytes - m_fileStreamBytes;
        // The source fills the ring where the stream goes: no copy of its own.
        UInt32 got = source(base + w, static_cast<UInt32>(chunk));
        if (got == 0) return 0;
        // The tests for a full unit or file below compare for equality, so the count must not step
        // over either limit.
        if (got > chunk) got = static_cast<UInt32>(chunk);
        mp_streamBuffer->SetWriteSize(got);
        m_uncutBytes += got;
        m_fileStreamBytes += got;
        bool divide = m_config.divideBytes != 0 && m_fileStreamBytes == m_config.divideBytes;
        if (m_uncutBytes == m_config.unitBytes || divide) CutUnit(false, divide);
    }
}

UInt32 PlainMovieWriterFilter::EndStream() {
    if (!Accepting()) return ER_NOT_RECORDING;
    // The last unit is cut even when no bytes are waiting. It then has size 0 but still carries
    // the end of the recording.
    CutUnit(true, false);
    return 0;
}

void PlainMovieWriterFilter::CutUnit(bool last, bool divide) {
    m_lock.lock();
    // The end of the recording outranks the other marks: a last unit neither divides nor ends a
    // pseudo-last content. The file number is taken before the increment below, so a unit that
    // ends file 0 still belongs to file 0 and the next one to file 1.
    Unit unit{m_uncutStart, m_uncutBytes, last, divide && !last, !last && mb_pseudoLastPending, m_cutFile};
    if (unit.divide || unit.pseudoLast) ++m_cutFile;
    // The request serves one cut, and is used up even if that cut was the last unit and ignored
    // it.
    mb_pseudoLastPending = false;
    m_units.push_back(unit);
    ++m_unitsCut;
    m_lock.unlock();
    m_uncutStart = mp_streamBuffer->GetWriteOffset();
    m_uncutBytes = 0;
    if (unit.divide) {
        m_fileStreamBytes = 0;
        // The next file starts on the write alignment: the write unit skips the padding.
        SetNeedAlign(true, false);
        mb_alignPending = true;
    }
    // Announced only after the unit is queued, so that the writer finds it in m_units when it
    // handles the event.
    Control(LOCAL_EVT_COMPLETE_RECORDING_UNIT);
}

void PlainMovieWriterFilter::MarkPseudoLast() {
    m_lock.lock();
    mb_pseudoLastPending = true;
    m_lock.unlock();
}

void PlainMovieWriterFilter::RefuseNextDivision() {
    m_lock.lock();
    // Taken by the next dividing unit that MakeInfo describes, which may be one already cut and
    // queued. ClearRecordingState drops a refusal not yet used.
    mb_refuseDivision = true;
    m_lock.unlock();
}

void PlainMovieWriterFilter::HoldRegistrations(bool hold) {
    m_lock.lock();
    mb_holdRegistrations = hold;
    m_lock.unlock();
}

void PlainMovieWriterFilter::FailRegistrations(UInt32 code, UInt32 times) {
    m_lock.lock();
    // A new call replaces what was left of an earlier one, and times of 0 cancels it. A code of 0
    // uses up the count but lets the registrations through.
    m_failCode = code;
    m_failTimes = times;
    m_lock.unlock();
}

void PlainMovieWriterFilter::SetRegisterReport(RegisterReport report, void* user) {
    m_lock.lock();
    // Function and user change under one lock, so Register never mixes an old one with a new one.
    // A registration that has already copied the old pair may still call it after this returns.
    mp_report = report;
    mp_reportUser = user;
    m_lock.unlock();
}

std::vector<std::string> PlainMovieWriterFilter::GetFilePaths() const {
    m_lock.lock();
    std::vector<std::string> paths = m_paths;
    m_lock.unlock();
    return paths;
}

UInt32 PlainMovieWriterFilter::GetOpenFileCount() const {
    m_lock.lock();
    UInt32 n = static_cast<UInt32>(m_handles.size());
    m_lock.unlock();
    return n;
}

UInt32 PlainMovieWriterFilter::GetUnitsCut() const {
    m_lock.lock();
    // A running total over the object's life: neither Run nor ClearRecordingState sets it back.
    UInt32 n = m_unitsCut;
    m_lock.unlock();
    return n;
}

// ---- hooks (writer thread) ----------------------------------------------------------------------

UInt32 PlainMovieWriterFilter::Run() {
    m_lock.lock();
    mb_firstPending = true;
    // The new recording's first file is the next one opened.
    m_cutFile = static_cast<UInt32>(m_paths.size()) + m_refusedDivisions;
    m_lock.unlock();
    return 0;
}

UInt32 PlainMovieWriterFilter::CheckRecordingUnitData(UInt32* p_newUnit) {
    m_lock.lock();
    *p_newUnit = NEW_RECORDING_UNIT_NONE;
    // Only looks at the front unit and leaves it queued. A unit that merely divides is answered as
    // a normal one; MakeInfo reports the division.
    if (!m_units.empty()) {
        const Unit& u = m_units.front();
        *p_newUnit = u.last ? NEW_RECORDING_UNIT_LAST : u.pseudoLast ? NEW_RECORDING_UNIT_PSEUDO_LAST
                                                                     : NEW_RECORDING_UNIT_NORMAL;
    }
    m_lock.unlock();
    return 0;
}

UInt32 PlainMovieWriterFilter::MakeInfo(void* fileHandle, void** p_unitAddress, UInt32* p_unitSize, bool* pb_first, bool* pb_last,
                                        bool* pb_divide, bool* pb_stopReplyWaits, UInt32* p_warning,
                                        void** p_appendData, UInt32* p_appendDataSize) {
    m_lock.lock();
    if (m_units.empty()) {
        m_lock.unlock();
        return ER_RSV_READ;
    }
    const Unit& u = m_units.front();
    // The content a unit ends belongs to the file the unit goes to: the handle the base
    // passes is that of the file being written, which may be an earlier one.
    (void)fileHandle;
    // Kept for GetContentInfo, which is given no unit. After a refused division at file 2, the
    // next unit was cut for file 3, and 3 - 1 leads back to file 2.
    m_unitPath = FilePath(u.file - m_refusedDivisions);
    void* top = nullptr;
    mp_streamBuffer->GetBuffer(&top, nullptr);
    *p_unitAddress = static_cast<UInt8*>(top) + u.offset;
    *p_unitSize = u.size;
    *pb_first = mb_firstPending;
    // Only the first unit described after Run is reported as first.
    mb_firstPending = false;
    *pb_last = u.last;
    *pb_divide = u.divide;
    *pb_stopReplyWaits = false;
    *p_warning = 0;
    if (u.divide && mb_refuseDivision) {
        mb_refuseDivision = false;
        *p_warning = WR_NOT_DIVIDED;
        ++m_refusedDivisions;  // the units after it stay in this file
    }
    *p_appendData = nullptr;
    *p_appendDataSize = 0;
    m_lock.unlock();
    return 0;
}

UInt32 PlainMovieWriterFilter::SetRecordingUnitReadSize(UInt32 units) {
    m_lock.lock();
    // Units leave the queue here and not in MakeInfo, so one described twice gives the same
    // address and size. A count beyond the queue just empties it.
    for (UInt32 i = 0; i < units && !m_units.empty(); ++i) m_units.pop_front();
    m_lock.unlock();
    return 0;
}

UInt32 PlainMovieWriterFilter::IsNeedClose(bool* p_close) {
    *p_close = true;
    return 0;
}

// m_handles and m_handlePaths run in parallel, so the same index goes from both. An unknown handle
// changes nothing.
void PlainMovieWriterFilter::Forget(UInt32 handle) {
    m_lock.lock();
    for (size_t i = 0; i < m_handles.size(); ++i) {
        if (m_handles[i] == handle) {
            m_handles.erase(m_handles.begin() + static_cast<long>(i));
            m_handlePaths.erase(m_handlePaths.begin() + static_cast<long>(i));
            break;
        }
    }
    m_lock.unlock();
}

UInt32 PlainMovieWriterFilter::Close(void* fileHandle, UInt32) {
    UInt32 handle = static_cast<UInt32>(reinterpret_cast<uintptr_t>(fileHandle));
    UInt32 rc = mp_dfs->Close(handle, 0);
    // Forgotten even when the close failed; otherwise the dead handle would stay in front and
    // DivideFile would pick it as the completed file.
    Forget(handle);
    return rc;
}

UInt32 PlainMovieWriterFilter::RecErrorClose(void* fileHandle, UInt32, bool* p_close) {
    // A medium that failed may refuse the close: the handle is given up all the same.
    UInt32 handle = static_cast<UInt32>(reinterpret_cast<uintptr_t>(fileHandle));
    UInt32 rc = mp_dfs->Close(handle, 0);
    // The second try passes 1 where the first passed 0, and its result replaces the first one's.
    if (rc != 0) rc = mp_dfs->Close(handle, 1);
    Forget(handle);
    *p_close = true;
    return rc;
}

UInt32 PlainMovieWriterFilter::ClearRecordingState() {
    m_lock.lock();
    // Queued units point into a ring that no longer holds their data. The lists of opened files
    // and the refusal count stay, so the next recording goes on with the file numbers.
    m_units.clear();
    mb_pseudoLastPending = false;
    mb_refuseDivision = false;
    mb_producerReset = true;  // the ring was emptied: the producer starts over
    m_lock.unlock();
    return 0;
}

std::string PlainMovieWriterFilter::FilePath(UInt32 index) const {
    char path[32];
    // The number wraps to keep five digits: first number 99999 with index 1 gives REC00000.MTS.
    std::snprintf(path, sizeof path, "\\MOVIE\\REC%05u.MTS", (m_config.firstFileNumber + index) % 100000);
    return path;
}

UInt32 PlainMovieWriterFilter::OpenNextFile(void** p_handle) {
    // The answer of Mkdir is not looked at; the Open below decides whether the file can be
    // written.
    mp_dfs->Mkdir("\\MOVIE");
    m_lock.lock();
    std::string path = FilePath(static_cast<UInt32>(m_paths.size()));
    m_lock.unlock();
    UInt32 handle = 0;
    UInt32 rc = mp_dfs->Open(path.c_str(), kPlainOpenMode, &handle);
    if (rc != 0) return rc;
    m_lock.lock();
    // Recorded only after a successful open, so a failed one uses up no number and the next try
    // takes the same name. The lock is not held during the open, which keeps the producer from
    // waiting on the file system.
    m_paths.push_back(path);
    m_handles.push_back(handle);
    m_handlePaths.push_back(path);
    m_lock.unlock();
    *p_handle = reinterpret_cast<void*>(static_cast<uintptr_t>(handle));
    return 0;
}

UInt32 PlainMovieWriterFilter::Open() {
    void* handle = nullptr;
    UInt32 rc = OpenNextFile(&handle);
    if (rc != 0) return rc;
    return EnqueueFileHandle(handle);
}

// The base only drops the completed file's handle after a division: the file is closed
// here, and the next one opened and queued.
UInt32 PlainMovieWriterFilter::DivideFile(UInt32, UInt32, UInt32* p_warning) {
    *p_warning = 0;
    m_lock.lock();
    // The oldest open file is the completed one. The separate flag tells having no file apart from
    // a handle whose value is 0.
    UInt32 old = m_handles.empty() ? 0 : m_handles.front();
    bool have = !m_handles.empty();
    m_lock.unlock();
    if (have) {
        UInt32 rc = Close(reinterpret_cast<void*>(static_cast<uintptr_t>(old)), 0);
        if (rc != 0) return rc;
    }
    void* next = nullptr;
    UInt32 rc = OpenNextFile(&next);
    if (rc != 0) return rc;
    return EnqueueFileHandle(next);
}

// Must follow the MakeInfo of the unit that ends the content, since the path comes from
// m_unitPath. Only CONTENT_LAST also hands over the thumbnail and faces.
UInt32 PlainMovieWriterFilter::GetContentInfo(UInt32 kind, ContentInfo* p_info) {
    std::memset(static_cast<void*>(p_info), 0, sizeof *p_info);
    p_info->kind = kind == CONTENT_PSEUDO_LAST ? 2u : kind;
    m_lock.lock();
    std::string path = m_unitPath;
    m_lock.unlock();
    // The cleared record supplies the terminating NUL, as at most 31 of the 32 bytes are written.
    std::strncpy(reinterpret_cast<char*>(p_info->data + kPlainPathOffset), path.c_str(), kPlainPathBytes - 1);
    if (kind == CONTENT_LAST) {
        UInt32 rc = SetAviThumbnail(&m_thumbnail);
        if (rc != 0) return rc;
        FaceInfoRecord face{};
        std::memcpy(face.status.faceVersion, "FACE0100", 8);
        face.status.totalFaceNum = 2;
        face.status.totalFaceNumMax = 111;
        // Points at a member and not at a local, so the entries outlive this call; totalFaceNum
        // must match the size of m_faces.
        face.faceData = m_faces;
        rc = SetFaceInfo(&face);
        if (rc != 0) return rc;
    }
    return 0;
}

BaseRegisterAviThumbnail* PlainMovieWriterFilter::CreateRegisterAviThumbnail(ThreadInfo::Tid tid) {
    // The registrar keeps a bare pointer to this filter and uses its lock, so the filter must
    // outlive the registrar's work.
    return new Registrar(tid, this);
}

PlainMovieWriterFilter::Registrar::Registrar(ThreadInfo::Tid tid, PlainMovieWriterFilter* writer)
    : BaseRegisterAviThumbnail(tid), mp_writer(writer) {}

PlainMovieWriterFilter::Registrar::~Registrar() { Terminate(); }

UInt32 PlainMovieWriterFilter::Registrar::Register(UInt32 registerType, const UInt8* contentInfo, void*,
                                                   const FaceInfoRecord*, UInt32, UInt32, UInt32, UInt32) {
    // Polls until HoldRegistrations(false); nothing else ends the loop. The failure count is read
    // afterwards, so a failure set during the hold also applies to the held registration.
    for (;;) {
        mp_writer->m_lock.lock();
        bool held = mp_writer->mb_holdRegistrations;
        mp_writer->m_lock.unlock();
        if (!held) break;
        MprUtil_SleepMs(kProducerWaitMs);
    }
    mp_writer->m_lock.lock();
    UInt32 fail = 0;
    if (mp_writer->m_failTimes != 0) {
        --mp_writer->m_failTimes;
        fail = mp_writer->m_failCode;
    }
    RegisterReport report = mp_writer->mp_report;
    void* user = mp_writer->mp_reportUser;
    mp_writer->m_lock.unlock();
    // A registration made to fail returns before the report, so the user hears only of those that
    // succeed.
    if (fail != 0) return fail;
    char path[kPlainPathBytes + 1] = {};
    std::memcpy(path, contentInfo + kPlainPathOffset, kPlainPathBytes);
    // Called without m_lock, so the callback may use the getters that take it. The extra zero byte
    // in path ends the text even if the field is full.
    if (report != nullptr) report(registerType, path, user);
    return 0;
}

// ---- the owner that records -------------------------------------------------------------------

Int32 MovieWriterEvents::Receive(unsigned long, unsigned long event, void* param, unsigned long size, bool,
                                 void* context) {
    MovieWriterEvents* self = static_cast<MovieWriterEvents*>(context);
    Record r{static_cast<UInt32>(event), 0, 0};
    // The words are copied out, so a record does not depend on param after the return. A payload
    // under 4 bytes leaves both words 0.
    if (param != nullptr && size >= 4) std::memcpy(&r.word0, param, 4);
    // The flag is read by itself because the result may end before a full second word: 5 bytes are
    // enough here, while other events need 8.
    if (param != nullptr && size >= 5 && event == BaseMovieWriterFilter::CMD_FORCE_STOP) {
        r.word1 = static_cast<const BaseMovieWriterFilter::ForceStopResult*>(param)->closeFlag ? 1 : 0;
    } else if (param != nullptr && size >= 8) {
        std::memcpy(&r.word1, static_cast<const UInt8*>(param) + 4, 4);
    }
    self->m_mutex.lock();
    self->m_records.push_back(r);
    // Wakes all waiters, as they may be waiting for different events.
    self->m_cond.broadcast();
    self->m_mutex.unlock();
    return 1;
}

// Counts records since the object was made, not since the call: to wait for a second event after
// one has arrived, pass 2. A count of 0 succeeds at once.
bool MovieWriterEvents::WaitFor(UInt32 event, UInt32 count, int timeoutMs) {
    timespec deadline{};
    // One absolute deadline for the whole wait, so wake-ups by other events do not prolong it.
    MprUtil_GetAbsTime(timeoutMs, &deadline);
    m_mutex.lock();
    for (;;) {
        UInt32 n = 0;
        for (const Record& r : m_records)
            if (r.event == event) ++n;
        if (n >= count) break;
        if (MprUtil_CondWaitUntil(&m_cond, &m_mutex, timeoutMs, deadline) == MPRUTIL_ETIMEDOUT) {
            // Counted once more, as the missing record may have arrived just as the time ran out.
            n = 0;
            for (const Record& r : m_records)
                if (r.event == event) ++n;
            m_mutex.unlock();
            return n >= count;
        }
    }
    m_mutex.unlock();
    return true;
}

UInt32 MovieWriterEvents::Count(UInt32 event) const {
    m_mutex.lock();
    UInt32 n = 0;
    for (const Record& r : m_records)
        if (r.event == event) ++n;
    m_mutex.unlock();
    return n;
}

MovieWriterEvents::Record MovieWriterEvents::Get(UInt32 event, UInt32 n) const {
    m_mutex.lock();
    Record out{0, 0, 0};
    for (const Record& r : m_records) {
        if (r.event != event) continue;
        // n counts down over matching records only: with events A, B, A, asking for A and 1 gives
        // the third record.
        if (n == 0) {
            out = r;
            break;
        }
        --n;
    }
    m_mutex.unlock();
    return out;
}

std::vector<MovieWriterEvents::Record> MovieWriterEvents::All() const {
    m_mutex.lock();
    // A snapshot; later events do not change the caller's copy.
    std::vector<Record> copy = m_records;
    m_mutex.unlock();
    return copy;
}
