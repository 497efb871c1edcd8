// The AVCHD stages of the file-copy pipeline: the reader takes each stream file and the
// break point of a cancelled copy from the AVCHD database, the buffer turns the foreign
// packets at a copied stream's ends into null packets, and both ends open AVCHD stream
// files with their own modes. The database counts in 192-byte source packets.
#pragma once

#include "mpr/filter/copy/file_copy_base.h"

class hdAvcIfo_If;

class HdAvcFileReaderFilter : public BaseFileReaderFilter {
public:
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
    UInt32 GetNextDubbingFileInfo(FileCopyInfo* info) override;
    UInt32 GetCancelPoint(FileCopyCancelRequest* request) override;
    static UInt32 ConvErr(UInt32 code, UInt32 fallback);

private:
    hdAvcIfo_If** mpp_database = nullptr;
};

class HdAvcFileBufferFilter : public BaseFileBufferFilter {
public:
    // The database whose library pads (its front end's padding command).
    explicit HdAvcFileBufferFilter(hdAvcIfo_If** database) : mpp_database(database) {}
    static constexpr UInt32 kPaddingFailed = 0x78001001;
    UInt32 Padding(UInt8* address, UInt32 bytes) override;

private:
    hdAvcIfo_If** mpp_database;
};

class HdAvcFileWriterFilter : public BaseFileWriterFilter {
public:
    UInt32 GetOpenMode(UInt32* mode) override;
};
