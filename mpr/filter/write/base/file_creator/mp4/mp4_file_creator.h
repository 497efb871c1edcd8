// Mp4FileCreator: the MP4 writer's file-creator thread. It opens the recording file through
// the writer's local cache on its own thread, so the writer's thread waits for the answer
// instead of sitting in the file system.
#pragma once

#include "mpr/filter/write/base/file_creator/base/base_file_creator.h"

class Mp4LocalCache;
class dfs_If;

class Mp4FileCreator : public BaseFileCreator {
public:
    struct OPEN_REC_FILE_PARAM {
        UInt32 result;
        Mp4LocalCache* fileDes;
        dfs_If* dfs;
        const char* fileName;
        UInt32 openMode;
        UInt32 fileHandle;  // out
    };
    static constexpr UInt32 kLogMain = 99;

    explicit Mp4FileCreator(ThreadInfo::Tid tid);
    ~Mp4FileCreator() override;

    // The writer's thread, before CMD_OPEN_REC_FILE.
    void SetParam4OpenRecFile(const OPEN_REC_FILE_PARAM* param);
    UInt32 OpenRecFile(void** param, UInt32* size) override;

private:
    OPEN_REC_FILE_PARAM m_param;
};
