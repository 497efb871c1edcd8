/*
 * Reads one file from start to end, a piece for each ReadMovie call. Ready opens the file and
 * takes its length; ReadMovie then fetches the piece at m_offset, passes it to the sink, frees it
 * and moves the offset on. Stop, Cancel and Clear all just close the file, so reading again needs
 * a new Ready. m_mutex guards the sink pair, the hold flag and the byte count, which other threads
 * may touch.
 */
#include "mpr/filter/read/base/plain_movie_reader_filter.h"

#include <cstring>
#include <mutex>

#include "mpr/dfs/dfs_if.h"
#include "mpr/filter/base_list.h"
#include "mpr/filter/read/cache/stream_cache.h"

namespace {

constexpr ThreadInfo::Tid kPlainReaderTid = 38;  // "AVCHD Movie Reader": the transport-stream reader
constexpr UInt32 kPlainOpenRead = 1;

}  // namespace

PlainMovieReaderFilter::PlainMovieReaderFilter(const BaseMovieReaderInitParam* p, const Config& config)
    : BaseMovieReaderFilter(p, kPlainReaderTid), m_config(config), m_dirName(), m_fileName(), m_handle(0),
      mb_open(false), m_offset(0), m_fileBytes(0), mp_records(new BaseList(4)), mp_sink(nullptr), mp_sinkUser(nullptr),
      mb_hold(false), m_bytesRead(0) {
    // With a zero piece size ReadMovie would ask for nothing, never advance and never report the
    // end.
    if (m_config.pieceBytes == 0) m_config.pieceBytes = 256u << 10;
    // The cell key: the last directory and the file name of the path, zero-padded.
    const std::string& path = m_config.path;
    // For \MOVIE\REC00001.MTS the directory is MOVIE and the file REC00001.MTS. A file directly
    // under the root gets an empty directory name.
    size_t slash = path.find_last_of("\\/");
    std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string dir;
    if (slash != std::string::npos && slash > 0) {
        size_t before = path.find_last_of("\\/", slash - 1);
        dir = path.substr(before == std::string::npos ? 0 : before + 1, slash - (before == std::string::npos ? 0 : before + 1));
    }
    std::memcpy(m_dirName, dir.data(), dir.size() < 8 ? dir.size() : 8);
    std::memcpy(m_fileName, file.data(), file.size() < 16 ? file.size() : 16);
}

PlainMovieReaderFilter::~PlainMovieReaderFilter() {
    // The reader's thread runs this class's overrides and uses mp_records, so it has to end before
    // either goes away.
    Terminate();
    delete mp_records;
}

void PlainMovieReaderFilter::SetSink(Sink sink, void* user) {
    std::lock_guard<sys::Mutex> guard(m_mutex);
    mp_sink = sink;
    mp_sinkUser = user;
}

void PlainMovieReaderFilter::SetHold(bool hold) {
    std::lock_guard<sys::Mutex> guard(m_mutex);
    mb_hold = hold;
}

UInt64 PlainMovieReaderFilter::GetBytesRead() const {
    std::lock_guard<sys::Mutex> guard(m_mutex);
    return m_bytesRead;
}

UInt32 PlainMovieReaderFilter::CloseFile() {
    if (!mb_open) return 0;
    // Cleared before the close, so a failed Close is reported once and not tried again.
    mb_open = false;
    return mp_dfs != nullptr ? mp_dfs->Close(m_handle, 0) : 0;
}

UInt32 PlainMovieReaderFilter::Ready() {
    if (mp_dfs == nullptr) return ER_INVALID_MODE;
    CloseFile();
    UInt32 rc = mp_dfs->Open(m_config.path.c_str(), kPlainOpenRead, &m_handle);
    if (rc != 0) return rc;
    mb_open = true;
    m_offset = 0;
    m_fileBytes = 0;
    rc = mp_dfs->GetFileLength(m_handle, &m_fileBytes);
    if (rc != 0) {
        CloseFile();
        return rc;
    }
    // Reached only on success, so a failed Ready keeps the previous total.
    std::lock_guard<sys::Mutex> guard(m_mutex);
    m_bytesRead = 0;
    return 0;
}

UInt32 PlainMovieReaderFilter::Stop() { return CloseFile(); }
UInt32 PlainMovieReaderFilter::Cancel() { return CloseFile(); }
UInt32 PlainMovieReaderFilter::Clear() { return CloseFile(); }

UInt32 PlainMovieReaderFilter::CheckNewReadAttribute(bool* pb_newReadAttribute) {
    *pb_newReadAttribute = false;
    return 0;
}

UInt32 PlainMovieReaderFilter::CheckNeedToSuspend(bool* pb_needToSuspend) {
    std::lock_guard<sys::Mutex> guard(m_mutex);
    *pb_needToSuspend = mb_hold;
    return 0;
}

UInt32 PlainMovieReaderFilter::CheckNeedToResume(bool* pb_needToResume) {
    std::lock_guard<sys::Mutex> guard(m_mutex);
    *pb_needToResume = !mb_hold;
    return 0;
}

UInt32 PlainMovieReaderFilter::ReadMovie(bool* pb_readEnd, Int32* p_readPerformance) {
    *p_readPerformance = -2;
    if (!mb_open) return ER_INVALID_MODE;
    // The last piece asks for what is left, so that it is cached like the others (a short
    // read is never kept).
    UInt64 left = m_fileBytes > m_offset ? m_fileBytes - m_offset : 0;
    if (left == 0) {
        *pb_readEnd = true;
        return 0;
    }
    // A 600 KiB file in 256 KiB pieces is read as 256, 256 and 88.
    UInt32 want = left < m_config.pieceBytes ? static_cast<UInt32>(left) : m_config.pieceBytes;
    StreamCache::FileRef ref{m_handle, m_dirName, m_fileName, m_offset};
    UInt32 got = 0;
    UInt32 rc = StreamCache::Read(mp_dfs, &ref, want, m_config.enableCache, 1, 0, mp_records, &got);
    if (rc != 0) return rc;
    if (got != 0) {
        void* data = nullptr;
        UInt32 size = 0;
        mp_records->Get(0, &data, &size);
        Sink sink = nullptr;
        void* user = nullptr;
        {
            // The pair is copied under the lock and called outside it, so the sink may itself call
            // SetHold or SetSink.
            std::lock_guard<sys::Mutex> guard(m_mutex);
            sink = mp_sink;
            user = mp_sinkUser;
            m_bytesRead += got;
        }
        if (sink != nullptr) sink(static_cast<const UInt8*>(data), size, user);
        // The data belongs to the cache again from here, so a sink must copy what it wants to
        // keep.
        rc = StreamCache::Free(mp_records);
        mp_records->Clear();
        if (rc != 0) return rc;
    }
    // A short or empty read also ends the stream, even before the known length is reached.
    m_offset += got;
    *pb_readEnd = got < want || m_offset >= m_fileBytes;
    return 0;
}
