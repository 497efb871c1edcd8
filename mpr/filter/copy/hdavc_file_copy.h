// The AVCHD stages of the file-copy pipeline: the reader takes each stream file and the
// break point of a cancelled copy from the AVCHD database, the buffer turns the foreign
// packets at a copied stream's ends into null packets, and both ends open AVCHD stream
// files with their own modes. The database counts in 192-byte source packets.
#pragma once

#include "mpr/filter/copy/file_buffer_filter.h"
#include "mpr/filter/copy/file_reader_filter.h"
#include "mpr/filter/copy/file_writer_filter.h"

class hdAvcIfo_If;

// The thread identities of the file-copy filters ("File Reader", "File Buffer", "File Writer").
constexpr ThreadInfo::Tid kFileReaderTid = 55;
constexpr ThreadInfo::Tid kFileBufferTid = 56;
constexpr ThreadInfo::Tid kFileWriterTid = 57;

class HdAvcFileReaderFilter : public BaseFileReaderFilter {
public:
    explicit HdAvcFileReaderFilter(ThreadInfo::Tid tid = kFileReaderTid) : BaseFileReaderFilter(tid) {}
    ~HdAvcFileReaderFilter() override { Terminate(); }

    struct InitParam {
        hdAvcIfo_If** database;
        dfs_If* p_dfs;
        UInt32 unitSize;
    };
    static constexpr UInt32 kSourcePacket = 192;
    static constexpr UInt32 kCancelFailed = 0xa0f30002;

    using BaseFileReaderFilter::SetInitParam;
    UInt32 SetInitParam(const InitParam& param);
    UInt32 GetOpenMode(UInt32* mode) override;
    UInt32 GetNextDubbingFileInfo(FileInfo* info) override;
    UInt32 GetCancelPoint(CancelPointInfo* point) override;
    static UInt32 ConvErr(UInt32 code, UInt32 fallback);

private:
    hdAvcIfo_If** mpp_database = nullptr;
};

class HdAvcFileBufferFilter : public BaseFileBufferFilter {
public:
    // The database whose library pads (its front end's padding command).
    explicit HdAvcFileBufferFilter(hdAvcIfo_If** database, ThreadInfo::Tid tid = kFileBufferTid)
        : BaseFileBufferFilter(tid), mpp_database(database) {}
    ~HdAvcFileBufferFilter() override { Terminate(); }
    static constexpr UInt32 kPaddingFailed = 0x78001001;
    UInt32 Padding(UInt8* address, UInt32 bytes) override;

private:
    hdAvcIfo_If** mpp_database;
};

class HdAvcFileWriterFilter : public BaseFileWriterFilter {
public:
    explicit HdAvcFileWriterFilter(ThreadInfo::Tid tid = kFileWriterTid) : BaseFileWriterFilter(tid) {}
    ~HdAvcFileWriterFilter() override { Terminate(); }
    UInt32 GetOpenMode(UInt32* mode) override;
    // An incomplete stream file is closed and removed (flag 1); a file that failed to close
    // stays for the database's own check.
    UInt32 RemoveIllegalFile(UInt32 flag) override;
};

// One copy of the stream files that the database's dubbing file list names, from `source`
// to `destination`, through the three AVCHD filters on their own threads: 0 or the failure
// closest to its cause; `files` (may be null) takes the count of files completed.
struct HdAvcFileCopyJob {
    // Read and write unit, alignment and stream buffer (22 units, so 5 queued records).
    static constexpr UInt32 kUnit = HdAvcFileReaderFilter::kSourcePacket * 512;
    static constexpr UInt32 kStreamBufferSize = kUnit * 22;
    static UInt32 Run(hdAvcIfo_If** database, dfs_If* source, dfs_If* destination, UInt32* files);
};
