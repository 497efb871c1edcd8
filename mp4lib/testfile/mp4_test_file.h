// File adapters for tests and host tools: a sparse file in memory that can refuse any of
// its operations the way the container filters' adapter does, a buffered host file, and
// the expansion of a read track's tables into one record per sample.
#pragma once

#include <string>
#include <vector>

#include "mp4lib/mp4_file_if.h"
#include "mp4lib/qmf.h"

// The container filters' adapter codes that the test file answers with.
inline constexpr UInt32 kMp4WriteRefused = 0xB0006005;
inline constexpr UInt32 kMp4NoFileSystem = 0xB000000D;
inline constexpr UInt32 kMp4PastEnd = 0xB0006007;
inline constexpr UInt32 kMp4Refused4 = 0xB0006004;
inline constexpr UInt32 kMp4Refused6 = 0xB0006006;
inline constexpr UInt32 kMp4Refused8 = 0xB0006008;

// A file of up to 4 GiB in memory, stored in 64 KiB pages made on first write (holes read
// as zeros). Its memory is the C heap, not the counted allocator, so that the library's
// allocation figures and injected allocation failures concern the library alone.
class Mp4TestFile : public Mp4FileIf {
public:
    enum Operation { kWrite, kRead, kSeek, kSize, kOperations };
    // How a refused call answers.
    enum FaultKind {
        kCode,      // the given adapter code
        kDetached,  // no file system object: Fwrite answers 0 and leaves the count untouched
        kShort,     // Fwrite writes half and reports it; Fread reads half
    };

    Mp4TestFile();
    ~Mp4TestFile() override;
    Mp4TestFile(const Mp4TestFile&) = delete;
    Mp4TestFile& operator=(const Mp4TestFile&) = delete;

    UInt32 Fwrite(const void* source, UInt32 count, UInt32* written) override;
    UInt32 Fread(void* buffer, UInt32 count, UInt32* read) override;
    UInt32 Seek(Int32 whence, Int32 offset, UInt32* position) override;
    UInt32 Ftell() override { return m_position; }
    UInt32 GetFileSize() override;

    // The n-th call of `operation` from now (1 = the next) fails; 0 disarms.
    void FailNth(Operation operation, UInt32 n, FaultKind kind = kCode, UInt32 code = 0);
    // Every call of `operation` from the n-th on fails.
    void FailFrom(Operation operation, UInt32 n, FaultKind kind = kCode, UInt32 code = 0);
    UInt32 Calls(Operation operation) const { return m_calls[operation]; }
    // Read mode: a seek past the end fails with 0xB0006007.
    void SetReadMode(bool on) { m_readMode = on; }

    UInt64 Size() const { return m_size; }
    void Assign(const std::vector<UInt8>& bytes);
    void Assign(const UInt8* bytes, size_t length);
    std::vector<UInt8> Bytes(UInt64 from = 0, UInt64 length = ~UInt64{0}) const;
    void Put(UInt64 position, const void* bytes, size_t length);
    bool Load(const std::string& path);
    bool Save(const std::string& path) const;

private:
    struct Fault {
        UInt32 m_countdown = 0;
        bool m_sticky = false;
        FaultKind m_kind = kCode;
        UInt32 m_code = 0;
    };
    bool Refuse(Operation operation, Fault* fired);
    UInt8* Page(UInt32 index, bool make);

    static constexpr UInt32 kPageBits = 16;
    static constexpr UInt32 kPageCount = 1u << (32 - kPageBits);
    UInt8** mp_pages;
    UInt64 m_size = 0;
    UInt32 m_position = 0;
    bool m_readMode = false;
    Fault m_faults[kOperations];
    UInt32 m_calls[kOperations] = {};
};

// A host file through a 64 KiB buffer (reads and contiguous writes), for the host tools.
class Mp4HostFile : public Mp4FileIf {
public:
    Mp4HostFile() = default;
    ~Mp4HostFile() override;
    Mp4HostFile(const Mp4HostFile&) = delete;
    Mp4HostFile& operator=(const Mp4HostFile&) = delete;

    // mode "r" to read, "w" to create or truncate for writing.
    bool Open(const std::string& path, const char* mode);
    bool Close();

    UInt32 Fwrite(const void* source, UInt32 count, UInt32* written) override;
    UInt32 Fread(void* buffer, UInt32 count, UInt32* read) override;
    UInt32 Seek(Int32 whence, Int32 offset, UInt32* position) override;
    UInt32 Ftell() override { return static_cast<UInt32>(m_position); }
    UInt32 GetFileSize() override;

private:
    bool Flush();
    int m_fd = -1;
    bool m_writing = false;
    UInt64 m_position = 0;
    UInt64 m_size = 0;
    std::vector<UInt8> m_buffer;
    UInt64 m_bufferStart = 0;  // file position of the buffer's first byte
    size_t m_bufferUsed = 0;   // bytes valid (reading) or pending (writing)
    bool m_dirty = false;
    bool m_failed = false;
};

// One sample of a read track, from its six tables (0-based numbers).
struct Mp4Sample {
    UInt64 m_offset;
    UInt32 m_size;
    UInt64 m_decodeTime;  // media time scale
    UInt32 m_duration;
    Int64 m_compositionOffset;
    bool m_sync;
    UInt32 m_chunk;
    UInt32 m_description;  // 1-based
};
// The samples of a track whose tables agree (as a read for editing leaves them).
std::vector<Mp4Sample> Mp4ExpandSamples(qmf_Track* track);
