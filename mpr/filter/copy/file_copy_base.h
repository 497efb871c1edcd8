// The file-copy pipeline of a dubbing: a reader takes each file's description from its
// derived class, opens the source with the derived class's open mode and reads it through
// dfs_If into the buffer's ring; the buffer lets its derived class pad the packets at the
// file's two ends; the writer opens the destination with its own open mode and writes the
// ring out. A cancel asks the reader's derived class where the copy may stop.
//
// The three stages run one after another on the thread of Run, a ring at a time.
#pragma once

#include <atomic>
#include <vector>

#include "mpr/utils/mpr_types.h"

class dfs_If;

// One file to copy (160 bytes): sizes in units of unitSize bytes.
struct FileCopyInfo {
    UInt32 kind;
    UInt32 unitSize;
    char srcPath[64];
    UInt32 startUnit;
    char dstPath[64];
    UInt32 lengthUnits;
    UInt32 topPadding;   // units at the start that the buffer pads
    UInt32 lastPadding;  // units at the end that the buffer pads
    UInt32 word3;
    UInt8 last;  // the last file of the copy
    UInt8 reserved[3];
};
static_assert(sizeof(FileCopyInfo) == 160, "a file description is 160 bytes");

// Where a cancelled copy of a file may stop: the file, its start, total and current
// positions in bytes, and the answers (the break position and the bytes before it that the
// buffer pads).
struct FileCopyCancelRequest {
    const char* file;
    UInt64 start;
    UInt64 total;
    UInt64 kept;
    UInt64 current;
    UInt64 breakPosition;
    UInt32 second;
};

class BaseFileReaderFilter {
public:
    struct InitParam {
        dfs_If* p_dfs;
        UInt32 unitSize;
    };
    virtual ~BaseFileReaderFilter() = default;
    UInt32 SetInitParam(const InitParam& param);
    bool IsInit() const { return mb_init; }
    dfs_If* GetDfs() const { return mp_dfs; }

    virtual UInt32 GetOpenMode(UInt32* mode);
    virtual UInt32 GetNextDubbingFileInfo(FileCopyInfo* info) = 0;
    virtual UInt32 GetCancelPoint(FileCopyCancelRequest* request);

private:
    dfs_If* mp_dfs = nullptr;
    UInt32 m_unitSize = 0;
    bool mb_init = false;
};

class BaseFileBufferFilter {
public:
    virtual ~BaseFileBufferFilter() = default;
    virtual UInt32 Padding(UInt8* address, UInt32 bytes);
};

class BaseFileWriterFilter {
public:
    struct InitParam {
        dfs_If* p_dfs;
        UInt32 writeUnitSize;
    };
    virtual ~BaseFileWriterFilter() = default;
    UInt32 SetInitParam(const InitParam& param);
    bool IsInit() const { return mb_init; }
    dfs_If* GetDfs() const { return mp_dfs; }

    virtual UInt32 GetOpenMode(UInt32* mode);
    // The directories of the destination path made where missing.
    virtual UInt32 SetMkdirMark(const char* path);
    // A destination left incomplete by a failure removed.
    virtual UInt32 RemoveIllegalFile(const char* path);

private:
    dfs_If* mp_dfs = nullptr;
    UInt32 m_writeUnitSize = 0;
    bool mb_init = false;
};

// The three stages of one copy.
class FileCopyPipeline {
public:
    static constexpr UInt32 kErrNotInit = 0x76000001;
    static constexpr UInt32 kErrSource = 0x76000002;
    static constexpr UInt32 kErrDestination = 0x76000003;
    static constexpr UInt32 kErrPadding = 0x76000004;
    static constexpr UInt32 kRingUnits = 512;

    FileCopyPipeline(BaseFileReaderFilter* reader, BaseFileBufferFilter* buffer, BaseFileWriterFilter* writer)
        : mp_reader(reader), mp_buffer(buffer), mp_writer(writer) {}
    // Copies every file the reader describes, up to and with the one flagged last.
    UInt32 Run();
    // Asked from any thread; the copy asks the reader for its break point at the next ring.
    void Cancel() { m_cancel.store(true); }
    UInt64 GetCopiedBytes() const { return m_copied; }
    UInt32 GetCopiedFiles() const { return m_files; }

private:
    UInt32 CopyFile(const FileCopyInfo& info);

    BaseFileReaderFilter* mp_reader;
    BaseFileBufferFilter* mp_buffer;
    BaseFileWriterFilter* mp_writer;
    std::atomic<bool> m_cancel{false};
    UInt64 m_copied = 0;
    UInt32 m_files = 0;
    std::vector<UInt8> m_ring;
};
