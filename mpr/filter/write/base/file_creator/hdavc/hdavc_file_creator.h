// HdAvcFileCreator: the AVCHD stream writer's file-creator thread. Opening, changing and
// preparing a stream file are database operations that write database files; the writer
// sends them here as commands, so its own thread waits for the answer event instead of
// sitting in the database. Each answer carries the result and, where there is one, the
// new file handle.
#pragma once

#include "mpr/filter/write/base/file_creator/base/base_file_creator.h"

class hdAvcIfo_If;

class HdAvcFileCreator : public BaseFileCreator {
public:
    // The writer's open request, laid out as the open answer.
    struct OPEN_REC_FILE_PARAM {
        UInt32 result;      // the writer passes 0
        UInt32 xvYcc;       // the xvYCC flag (a byte in a word)
        UInt32 fileHandle;  // the writer passes 0; the open fills it
    };
    struct CHANGE_REC_FILE_ANSWER {
        UInt32 result;
        UInt32 fileHandle;
    };
    struct MOVIE_REC_READY_ANSWER {
        UInt32 result;
    };
    static constexpr UInt32 kLogOpenFailed = 18561;
    static constexpr UInt32 kLogChangeFailed = 18562;
    static constexpr UInt32 kLogReadyFailed = 18563;

    // `database` points at the medium's database pointer (the writer's, which may change).
    HdAvcFileCreator(hdAvcIfo_If** database, ThreadInfo::Tid tid);
    ~HdAvcFileCreator() override;

    // The writer's thread, while no command is outstanding.
    void SetParam4OpenRecFile(const OPEN_REC_FILE_PARAM* param);
    UInt32 OpenRecFile(void** param, UInt32* size) override;
    UInt32 ChangeRecFile(void** param, UInt32* size) override;
    UInt32 MovieRecReady(void** param, UInt32* size) override;

private:
    hdAvcIfo_If* Database() const { return mpp_database != nullptr ? *mpp_database : nullptr; }

    hdAvcIfo_If** mpp_database;
    OPEN_REC_FILE_PARAM m_openAnswer;
    CHANGE_REC_FILE_ANSWER m_changeAnswer;
    MOVIE_REC_READY_ANSWER m_readyAnswer;
};
