// WriteRecordingUnit: the movie writer's sub-thread that moves recorded stream bytes from
// the writer's ring buffer into the open recording file through dfs_If, in blocks of a
// fixed size starting on a fixed alignment, one block per loop pass so that pause and
// terminate take effect between blocks. It reports each CMD_WRITE with {result, bytes
// written}. The ring buffer, the DFS client, the file and the capacity interface all
// belong to the writer.
#pragma once

#include "mpr/filter/base_filter.h"
#include "mpr/filter/base_list.h"
#include "mpr/utils/mpr_types.h"

class dfs_If;
class RemcapIfForWriter;

class WriteRecordingUnit : public BaseThreadFilter {
public:
    struct WriteRecordingUnitInitParam {
        RingBuffer* p_streamBuffer;
        UInt32 blockSizeOfWriting;
        UInt32 alignmentSizeOfWriting;
        bool b_enableUnderAlignmentSize;
        UInt32 intervalWriteAndFlush;
        UInt32 execMode;
        UInt32 writeStartSize;
        UInt32 writeStartWriteNum;
    };

    enum Mode : UInt32 { MODE_STOP = 0, MODE_WRITE = 1, MODE_WRITE_PAUSE = 2, MODE_TERMINATE = 3 };
    enum Command : UInt32 {
        CMD_WRITE = 0x1001, CMD_WRITE_PAUSE = 0x1002, CMD_WRITE_PAUSE_RELEASE = 0x1003, LOCAL_CMD_TERMINATE = 0x3001
    };
    enum Result : UInt32 {
        ER_UNDEFINED_COMMAND = 0x56001001,
        ER_CONTROL = 0x56001002,
        ER_INVALID_COMMAND = 0x56001003,
        ER_NOT_WRITING_NOW = 0x56001004,
        ER_SET_WRITE_PARAM = 0x56001005,
        ER_NO_WRITE_PARAM = 0x56001006,
        ER_SET_WRITE_REMAIN_ALL = 0x56001007,
        ER_WRITE = 0x56001008,
        ER_SHORT_WRITE = 0x56001009,
        ER_FLUSH = 0x5600100a,
        ER_FLUSH_RUV_END = 0x5600100b,
        ER_FLUSH_CHAPTER_END = 0x5600100c,
        ER_GET_VOLUME_INFO = 0x56001302,
        ER_GET_REMAIN_CALC_PARAMETERS = 0x56001303,
    };
    // The dubbing flush kinds of dfs_If::FlushFileForDubbing.
    enum FlushKind : UInt32 { fffdtRuvEnd = 0, fffdtChapterEnd = 1 };

    // A zero block or alignment size is taken as 1 (each byte its own boundary), so a bad
    // record can never stall or divide by zero.
    WriteRecordingUnit(const WriteRecordingUnitInitParam* p_initParam, ThreadInfo::Tid tid);
    ~WriteRecordingUnit() override;

    UInt32 Control(UInt32 command) override;
    UInt32 Main() override;
    void PrintStatus();

    // On the writer's thread, while the unit is idle.
    UInt32 Init();
    UInt32 SetWriteParam(void* unitAddress, UInt32 unitSize, bool b_first, bool b_lastUnit, dfs_If* p_dfs,
                         void* p_fileHandle, RemcapIfForWriter* p_remcap, void* p_appendData, UInt32 appendDataSize);
    UInt32 SetWriteRemainAll();
    UInt32 GetRemainWriteSize() const { return m_remainWriteSize; }
    void Terminate() override;

    // Maps a DFS code into the unit's family; other non-zero codes give the default.
    static UInt32 MapDfsError(UInt32 dfsCode, UInt32 defaultCode);

private:
    void SetMode(UInt32 mode);
    // Write, pause, release and terminate; a block written a turn while writing.
    static const FilterMachine<WriteRecordingUnit>& Machine();
    void RecvWrite();
    void RecvTerminate();
    void RecvUndefined(UInt32 command);
    void GetWriteSize(UInt32* size, bool* complete);
    bool AlignReadOffset(UInt32 boundary);
    UInt32 WriteBlock();
    UInt32 FlushFile();
    void UpdateRemainCapacity();
    void Report(UInt32 command, UInt32 result, bool withSize);
    void ReleaseMovieLock();

    bool m_threadEnded;
    BaseList* mp_writeStreamList;
    bool mb_setWriteParam;
    UInt32 m_writeSize;
    bool mb_lastUnit;
    dfs_If* mp_dfs;
    void* mp_fileHandle;
    RemcapIfForWriter* mp_remcap;
    void* mp_appendData;
    UInt32 m_appendDataSize;
    RingBuffer* mp_streamBuffer;
    UInt32 m_blockSizeOfWriting;
    UInt32 m_alignmentSizeOfWriting;
    bool mb_enableUnderAlignmentSize;
    UInt32 m_intervalWriteAndFlush;
    UInt32 m_writeAndFlushCount;
    UInt32 m_remainWriteSize;
    bool mb_writeRemainAll;
    UInt32 m_wroteSize;
    UInt32 m_firstAlignmentSize;
    bool mb_needAlign;
    UInt32 m_execMode;
    UInt32 m_writeStartSize;
    UInt32 m_writeStartWriteNum;
    UInt32 m_writeCommandCount;
    dfs_If* mp_lockedDfs;  // the client whose WRITE_MOVIE bit this unit holds, null when none
};
