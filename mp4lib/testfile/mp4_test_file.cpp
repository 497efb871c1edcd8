/*
 * Provides two file back ends for the library, one in memory and one on disk, and flattens a
 * track's tables into one record per sample. Mp4TestFile keeps its bytes in pages allocated on
 * demand, and its Fwrite, Fread, Seek and GetFileSize consult Refuse first, so a planned fault
 * acts before any byte moves. Mp4HostFile works through a single buffer that holds either pending
 * writes or cached reads, never both, and needs Open before use. In both classes Seek, reads and
 * writes share one position.
 */
#include "mp4lib/testfile/mp4_test_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

// ---- Mp4TestFile --------------------------------------------------------------------------------------------

Mp4TestFile::Mp4TestFile() : mp_pages(nullptr) {}

Mp4TestFile::~Mp4TestFile() {
    if (mp_pages == nullptr) return;
    for (UInt32 i = 0; i < kPageCount; ++i) std::free(mp_pages[i]);
    std::free(mp_pages);
}

// With make set the result is never null, since a failed allocation aborts; Put relies on this.
// Without it, null means the page was never written, and the reader supplies zeros. Pages come
// from calloc, so the unwritten part of a page reads as zero too.
UInt8* Mp4TestFile::Page(UInt32 index, bool make) {
    if (mp_pages == nullptr) {
        if (!make) return nullptr;
        // The page table is made on the first write: a file that is never written costs nothing.
        mp_pages = static_cast<UInt8**>(std::calloc(kPageCount, sizeof(UInt8*)));
        if (mp_pages == nullptr) std::abort();
    }
    if (mp_pages[index] == nullptr && make) {
        mp_pages[index] = static_cast<UInt8*>(std::calloc(1, size_t{1} << kPageBits));
        if (mp_pages[index] == nullptr) std::abort();
    }
    return mp_pages[index];
}

// Counts the call, then decides whether the planned fault hits it. A countdown of 0 means no
// fault; with 3, two calls pass while it drops to 1, and the third is refused.
bool Mp4TestFile::Refuse(Operation operation, Fault* fired) {
    ++m_calls[operation];
    Fault& fault = m_faults[operation];
    if (fault.m_countdown == 0) return false;
    if (fault.m_countdown > 1) {
        --fault.m_countdown;
        return false;
    }
    *fired = fault;
    // A sticky fault stays at 1 and so hits every later call as well; a single one is disarmed
    // here, after the caller's copy was taken.
    if (!fault.m_sticky) fault.m_countdown = 0;
    return true;
}

void Mp4TestFile::FailNth(Operation operation, UInt32 n, FaultKind kind, UInt32 code) {
    m_faults[operation] = Fault{n, false, kind, code};
}

void Mp4TestFile::FailFrom(Operation operation, UInt32 n, FaultKind kind, UInt32 code) {
    m_faults[operation] = Fault{n, true, kind, code};
}

// Writes straight to the pages, without Refuse or the current position, so Assign and Load are
// neither counted nor hit by faults. Bytes at or beyond 4 GiB are dropped.
void Mp4TestFile::Put(UInt64 position, const void* bytes, size_t length) {
    const auto* from = static_cast<const UInt8*>(bytes);
    while (length > 0 && position < (UInt64{1} << 32)) {
        UInt32 page = static_cast<UInt32>(position >> kPageBits);
        size_t within = static_cast<size_t>(position & ((1u << kPageBits) - 1));
        // A piece ends at the page boundary at the latest, because neighbouring pages are separate
        // allocations.
        size_t piece = (size_t{1} << kPageBits) - within;
        if (piece > length) piece = length;
        std::memcpy(Page(page, true) + within, from, piece);
        from += piece;
        position += piece;
        length -= piece;
    }
    if (position > m_size) m_size = position;
}

UInt32 Mp4TestFile::Fwrite(const void* source, UInt32 count, UInt32* written) {
    Fault fault;
    if (Refuse(kWrite, &fault)) {
        // This kind reports success yet leaves the written count untouched, so a caller sees
        // whatever it had stored there.
        if (fault.m_kind == kDetached) return 0;
        // Half the bytes are stored and success is returned, so only the written count shows the
        // loss: a count of 5 stores 2.
        if (fault.m_kind == kShort) {
            Put(m_position, source, count / 2);
            m_position += count / 2;
            *written = count / 2;
            return 0;
        }
        *written = 0;
        return fault.m_code != 0 ? fault.m_code : kMp4WriteRefused;
    }
    // The sum is taken in 64 bits so it can't wrap, and a write that would end beyond 4 GiB is
    // refused whole.
    if (UInt64{m_position} + count > (UInt64{1} << 32)) {
        *written = 0;
        return kMp4WriteRefused;
    }
    Put(m_position, source, count);
    m_position += count;
    *written = count;
    return 0;
}

UInt32 Mp4TestFile::Fread(void* buffer, UInt32 count, UInt32* read) {
    Fault fault;
    if (Refuse(kRead, &fault)) {
        if (fault.m_kind == kDetached) return kMp4NoFileSystem;
        if (fault.m_kind != kShort) {
            *read = 0;
            return fault.m_code != 0 ? fault.m_code : kMp4Refused6;
        }
        // A short read goes on as a normal read of half the length and still returns success.
        count /= 2;
    }
    if (m_position >= m_size) {
        *read = 0;
        return kMp4PastEnd;
    }
    UInt64 available = m_size - m_position;
    // A read that crosses the end succeeds with what is left: at position 8 of 10 bytes, a request
    // for 5 gives 2. Only a read starting at or past the end is an error.
    UInt32 take = available < count ? static_cast<UInt32>(available) : count;
    auto* to = static_cast<UInt8*>(buffer);
    UInt64 position = m_position;
    UInt32 left = take;
    while (left > 0) {
        UInt32 page = static_cast<UInt32>(position >> kPageBits);
        UInt32 within = static_cast<UInt32>(position & ((1u << kPageBits) - 1));
        UInt32 piece = (1u << kPageBits) - within;
        if (piece > left) piece = left;
        const UInt8* bytes = Page(page, false);
        if (bytes != nullptr) std::memcpy(to, bytes + within, piece);
        else std::memset(to, 0, piece);
        to += piece;
        position += piece;
        left -= piece;
    }
    m_position = static_cast<UInt32>(position);
    *read = take;
    return 0;
}

UInt32 Mp4TestFile::Seek(Int32 whence, Int32 offset, UInt32* position) {
    Fault fault;
    if (Refuse(kSeek, &fault)) return fault.m_code != 0 ? fault.m_code : kMp4Refused6;
    // Whence 1 counts from the current position, 2 from the end, and other values from the start.
    // The sum is 64-bit, so a negative or too large target is caught before it is narrowed.
    Int64 base = whence == 1 ? Int64{m_position} : whence == 2 ? static_cast<Int64>(m_size) : 0;
    Int64 target = base + offset;
    if (target < 0 || target > 0xFFFFFFFFll) return kMp4Refused6;
    // Read mode permits a seek to the end itself but not past it. Otherwise a seek may leave a
    // gap, which reads as zeros once a later write extends the file.
    if (m_readMode && static_cast<UInt64>(target) > m_size) return kMp4PastEnd;
    m_position = static_cast<UInt32>(target);
    *position = m_position;
    return 0;
}

UInt32 Mp4TestFile::GetFileSize() {
    Fault fault;
    // There is no status to return here, so a refusal shows as size 0.
    if (Refuse(kSize, &fault)) return 0;
    return static_cast<UInt32>(m_size);
}

// Replaces the contents and rewinds, but keeps the page table, read mode, call counts and planned
// faults.
void Mp4TestFile::Assign(const UInt8* bytes, size_t length) {
    for (UInt32 i = 0; mp_pages != nullptr && i < kPageCount; ++i) {
        std::free(mp_pages[i]);
        mp_pages[i] = nullptr;
    }
    m_size = 0;
    m_position = 0;
    Put(0, bytes, length);
}

void Mp4TestFile::Assign(const std::vector<UInt8>& bytes) { Assign(bytes.data(), bytes.size()); }

std::vector<UInt8> Mp4TestFile::Bytes(UInt64 from, UInt64 length) const {
    std::vector<UInt8> out;
    if (from >= m_size) return out;
    // Comparing with the remainder avoids overflow in from + length; with 10 bytes, from 8 and
    // length 5 give 2.
    if (length > m_size - from) length = m_size - from;
    out.resize(static_cast<size_t>(length));
    for (UInt64 i = 0; i < length; ++i) {
        UInt64 position = from + i;
        const UInt8* page = mp_pages != nullptr ? mp_pages[position >> kPageBits] : nullptr;
        out[i] = page != nullptr ? page[position & ((1u << kPageBits) - 1)] : 0;
    }
    return out;
}

bool Mp4TestFile::Load(const std::string& path) {
    FILE* in = std::fopen(path.c_str(), "rb");
    if (in == nullptr) return false;
    // Comes after the open check, so a path that can't be opened leaves the old contents in place.
    Assign(nullptr, 0);
    std::vector<UInt8> chunk(1 << 20);
    size_t got;
    UInt64 at = 0;
    while ((got = std::fread(chunk.data(), 1, chunk.size(), in)) > 0) {
        Put(at, chunk.data(), got);
        at += got;
    }
    std::fclose(in);
    return true;
}

bool Mp4TestFile::Save(const std::string& path) const {
    FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) return false;
    bool ok = true;
    for (UInt64 at = 0; at < m_size && ok; at += 1 << 20) {
        std::vector<UInt8> piece = Bytes(at, 1 << 20);
        ok = std::fwrite(piece.data(), 1, piece.size(), out) == piece.size();
    }
    // The close is tested first so that it runs even after a failed write.
    return std::fclose(out) == 0 && ok;
}

// ---- Mp4HostFile --------------------------------------------------------------------------------------------

namespace {
constexpr size_t kHostBuffer = 64 * 1024;
}

Mp4HostFile::~Mp4HostFile() { Close(); }

bool Mp4HostFile::Open(const std::string& path, const char* mode) {
    m_writing = mode[0] == 'w';
    // A file opened for writing is also readable, because Fread must be able to fetch back what
    // was written.
    m_fd = ::open(path.c_str(), m_writing ? O_RDWR | O_CREAT | O_TRUNC : O_RDONLY, 0644);
    if (m_fd < 0) return false;
    off_t end = ::lseek(m_fd, 0, SEEK_END);
    m_size = end > 0 ? static_cast<UInt64>(end) : 0;
    m_position = 0;
    m_buffer.assign(kHostBuffer, 0);
    m_bufferUsed = 0;
    return true;
}

// Writes out pending bytes and leaves the buffer empty, even on failure. The failed flag is not
// cleared here, so one lost write makes later flushes, and Close, report failure too.
bool Mp4HostFile::Flush() {
    if (!m_dirty) return !m_failed;
    size_t done = 0;
    while (done < m_bufferUsed) {
        // pwrite may take only part of the bytes, hence the loop, and it ignores the descriptor's
        // own offset.
        ssize_t n = ::pwrite(m_fd, m_buffer.data() + done, m_bufferUsed - done, static_cast<off_t>(m_bufferStart + done));
        if (n <= 0) {
            m_failed = true;
            break;
        }
        done += static_cast<size_t>(n);
    }
    m_dirty = false;
    m_bufferUsed = 0;
    return !m_failed;
}

bool Mp4HostFile::Close() {
    if (m_fd < 0) return true;
    bool ok = Flush();
    ok = ::close(m_fd) == 0 && ok;
    m_fd = -1;
    return ok;
}

UInt32 Mp4HostFile::Fwrite(const void* source, UInt32 count, UInt32* written) {
    if (m_fd < 0) return 0;
    // Only a write that continues the pending run is appended. With 20 bytes pending from 100, a
    // write at 120 joins them, while one at 300 flushes first. A buffer of cached reads is dropped
    // here, so it can't go stale.
    if (!m_dirty || m_bufferStart + m_bufferUsed != m_position) {
        if (!Flush()) return kMp4WriteRefused;
        m_bufferStart = m_position;
        m_bufferUsed = 0;
    }
    const auto* from = static_cast<const UInt8*>(source);
    UInt32 left = count;
    while (left > 0) {
        size_t room = kHostBuffer - m_bufferUsed;
        size_t piece = room < left ? room : left;
        std::memcpy(m_buffer.data() + m_bufferUsed, from, piece);
        m_bufferUsed += piece;
        m_dirty = true;
        from += piece;
        left -= static_cast<UInt32>(piece);
        // Flushing as soon as the buffer is full means there is room at the top of each round.
        if (m_bufferUsed == kHostBuffer) {
            if (!Flush()) return kMp4WriteRefused;
            m_bufferStart += kHostBuffer;
        }
    }
    m_position += count;
    if (m_position > m_size) m_size = m_position;
    *written = count;
    return 0;
}

UInt32 Mp4HostFile::Fread(void* buffer, UInt32 count, UInt32* read) {
    if (m_fd < 0) return kMp4NoFileSystem;
    // Pending writes must reach the file first, since the reads below use the file and reuse the
    // same buffer.
    if (m_dirty && !Flush()) return kMp4Refused8;
    if (m_position >= m_size) {
        *read = 0;
        return kMp4PastEnd;
    }
    auto* to = static_cast<UInt8*>(buffer);
    UInt32 done = 0;
    while (done < count && m_position < m_size) {
        if (m_position < m_bufferStart || m_position >= m_bufferStart + m_bufferUsed) {
            if (count - done >= kHostBuffer) {
                // A long read goes straight into the caller's buffer, not through ours.
                ssize_t n = ::pread(m_fd, to + done, count - done, static_cast<off_t>(m_position));
                // Bytes already delivered count as a successful shorter read; the error is
                // returned only if nothing was read.
                if (n <= 0) return done > 0 ? (*read = done, 0u) : kMp4Refused8;
                done += static_cast<UInt32>(n);
                m_position += static_cast<UInt64>(n);
                continue;
            }
            ssize_t n = ::pread(m_fd, m_buffer.data(), kHostBuffer, static_cast<off_t>(m_position));
            if (n <= 0) return done > 0 ? (*read = done, 0u) : kMp4Refused8;
            m_bufferStart = m_position;
            m_bufferUsed = static_cast<size_t>(n);
        }
        size_t within = static_cast<size_t>(m_position - m_bufferStart);
        size_t piece = m_bufferUsed - within;
        if (piece > count - done) piece = count - done;
        std::memcpy(to + done, m_buffer.data() + within, piece);
        done += static_cast<UInt32>(piece);
        m_position += piece;
    }
    *read = done;
    return 0;
}

// Moves only the position. The buffer stays as it is, and the next read or write checks whether it
// still fits.
UInt32 Mp4HostFile::Seek(Int32 whence, Int32 offset, UInt32* position) {
    if (m_fd < 0) return kMp4NoFileSystem;
    Int64 base = whence == 1 ? static_cast<Int64>(m_position) : whence == 2 ? static_cast<Int64>(m_size) : 0;
    Int64 target = base + offset;
    if (target < 0 || target > 0xFFFFFFFFll) return kMp4Refused6;
    if (!m_writing && static_cast<UInt64>(target) > m_size) return kMp4PastEnd;
    m_position = static_cast<UInt64>(target);
    *position = static_cast<UInt32>(m_position);
    return 0;
}

// The size grows in Fwrite, so it includes bytes not yet flushed.
UInt32 Mp4HostFile::GetFileSize() { return m_fd < 0 ? 0 : static_cast<UInt32>(m_size); }

// ---- samples of a read track ----------------------------------------------------------------------------

std::vector<Mp4Sample> Mp4ExpandSamples(qmf_Track* track) {
    std::vector<Mp4Sample> samples;
    qmf_TrackSampleTables& t = track->m_tables;
    // The size table sets the number of samples, and the loops below stop filling there, so longer
    // runs in other tables can't write past the vector.
    UInt32 count = t.m_stsz.m_sampleCount;
    samples.resize(count);
    for (UInt32 i = 0; i < count; ++i) {
        samples[i] = Mp4Sample{};
        samples[i].m_size = qmf_GetStszCell(track, i);
        // Without a sync table every sample is a sync sample; with one, only those it lists are
        // marked further down.
        samples[i].m_sync = t.m_stss.m_size == 0;
    }
    UInt64 time = 0;
    UInt32 at = 0;
    // Rows are runs of equal duration: (2, 10) then (1, 20) give decode times 0, 10 and 20.
    for (UInt32 row = 0; row < t.m_stts.m_rowCount; ++row) {
        UInt32 n = qmf_GetSttsCell(track, row, 0), delta = qmf_GetSttsCell(track, row, 1);
        for (UInt32 k = 0; k < n && at < count; ++k, ++at) {
            samples[at].m_decodeTime = time;
            samples[at].m_duration = delta;
            time += delta;
        }
    }
    at = 0;
    for (UInt32 row = 0; row < t.m_ctts.m_rowCount; ++row) {
        UInt32 n = qmf_GetCttsCell(track, row, 0);
        // The cell is unsigned, so the cast restores negative offsets: 0xFFFFFFFF becomes -1.
        Int64 offset = static_cast<Int32>(qmf_GetCttsCell(track, row, 1));
        for (UInt32 k = 0; k < n && at < count; ++k, ++at) samples[at].m_compositionOffset = offset;
    }
    for (UInt32 row = 0; row < t.m_stss.m_rowCount; ++row) {
        UInt32 number = qmf_GetStssCell(track, row);
        // Sample numbers start at 1, and a 0 or a number beyond the count is ignored.
        if (number >= 1 && number <= count) samples[number - 1].m_sync = true;
    }
    UInt32 chunks = t.m_stco.m_rowCount;
    at = 0;
    for (UInt32 row = 0; row < t.m_stsc.m_rowCount; ++row) {
        UInt32 first = qmf_GetStscCell(track, row, 0);
        UInt32 perChunk = qmf_GetStscCell(track, row, 1);
        UInt32 description = qmf_GetStscCell(track, row, 2);
        // A row holds from its first chunk up to the next row's, and the last row runs to the
        // final chunk. With 5 chunks, rows starting at 1 and 4 cover chunks 1 to 3 and 4 to 5.
        UInt32 next = row + 1 < t.m_stsc.m_rowCount ? qmf_GetStscCell(track, row + 1, 0) : chunks + 1;
        for (UInt32 chunk = first; chunk < next; ++chunk) {
            UInt64 offset = qmf_GetStcoCell(track, chunk - 1);
            for (UInt32 k = 0; k < perChunk && at < count; ++k, ++at) {
                samples[at].m_offset = offset;
                samples[at].m_chunk = chunk - 1;
                samples[at].m_description = description;
                // Samples lie back to back within a chunk: one at 1000 with size 50 puts the next
                // at 1050.
                offset += samples[at].m_size;
            }
        }
    }
    return samples;
}
