// BaseMovieWriterFilter: the last thread filter of a movie-recording graph. The multiplexer
// upstream fills the stream ring buffer; the writer cuts the stream into recording units,
// has its write unit put each on the medium, lets the derived writer open, divide and close
// recording files, has its registration worker register every finished content, and reports
// the remaining recording time to its owner. Everything that depends on the container is a
// virtual operation of the derived writers.
//
// Threads: the writer's own thread runs Main and every handler; the three sub-thread
// callbacks only store a result and post a local event (the file creator's goes to the
// derived FileCreatorEvent on the creator's thread). Control may be called from any thread.
#pragma once

#include <atomic>

#include "mpr/filter/base_filter.h"
#include "mpr/filter/base_list.h"
#include "mpr/filter/face_info_queue.h"
#include "mpr/filter/write/base/base_movie_writer_queue.h"
#include "mpr/utils/mpr_types.h"
#include "mpr/utils/stop_watch.h"

class dfs_If;
class DriveMonitor;
class RemcapIfForWriter;
class WriteRecordingUnit;
class BaseRegisterAviThumbnail;
class BaseFileCreator;
class MprUtil_MsgQueue;

class BaseMovieWriterFilter : public BaseThreadFilter {
public:
    struct BaseMovieWriterInitParam {
        void* streamBufferTopAddress;
        UInt32 streamBufferSize;
        UInt32 streamBufferAlignmentSize;
        UInt32 blockSizeOfWriting;
        UInt32 alignmentSizeOfWriting;
        bool b_enableUnderAlignmentSize;
        UInt32 intervalWriteAndFlush;
        dfs_If* p_dfs;
        DriveMonitor* p_driveMonitor;  // may be null
        RemcapIfForWriter* p_remcap;
        bool b_openFileForHddRec;
        UInt32 inhibitWriteStillBufSize;
        UInt32 execMode;  // 0 recording, 1 dubbing
        UInt32 writeStartSize;
        UInt32 writeStartWriteNum;
    };

    enum State : UInt32 {
        MODE_STOP = 0, MODE_READY = 1, MODE_RUN = 2, MODE_WAIT_WRITE_STOP = 3, MODE_INTERNAL_STOP = 4,
        MODE_TERMINATE = 5
    };
    enum Command : UInt32 {
        CMD_READY = 0x1001, CMD_CANCEL = 0x1002, CMD_RUN = 0x1003, CMD_STOP = 0x1004, CMD_FORCE_STOP = 0x1005,
        CMD_NOTIFY_REC_REMAIN = 0x1006, LOCAL_CMD_TERMINATE = 0x3001,
        LOCAL_EVT_COMPLETE_RECORDING_UNIT = 0x4101, LOCAL_EVT_WRITE_SUCCESS = 0x4201,
        LOCAL_EVT_WRITE_PAUSE = 0x4202, LOCAL_EVT_WRITE_PAUSE_RELEASE = 0x4203,
        LOCAL_EVT_WRITE_RECORDING_UNIT_ERROR = 0x4204, LOCAL_EVT_REGISTER_AVI_THUMBNAIL_SUCCESS = 0x4301,
        LOCAL_EVT_REGISTER_AVI_THUMBNAIL_ERROR = 0x4302
    };
    enum Event : UInt32 {
        EVT_ERROR = 0x2001, EVT_WRITE_START_FIRST_RECORDING_UNIT = 0x2002, EVT_WRITE_END_LAST_RECORDING_UNIT = 0x2003,
        EVT_REGIST_END_CONTENT_INFO = 0x2004, EVT_REC_REMAIN = 0x2005
    };
    enum NewRecordingUnit : UInt32 {
        NEW_RECORDING_UNIT_NONE = 0, NEW_RECORDING_UNIT_NORMAL = 1, NEW_RECORDING_UNIT_LAST = 2,
        NEW_RECORDING_UNIT_PSEUDO_LAST = 4
    };
    // Content kinds the base asks GetContentInfo for.
    enum ContentKind : UInt32 { CONTENT_LAST = 0x1000, CONTENT_DIVIDE = 0x1001, CONTENT_PSEUDO_LAST = 0x1002 };
    enum Result : UInt32 {
        ER_UNDEFINED_COMMAND = 0x56000001, ER_CONTROL = 0x56000002, ER_INVALID_STATE = 0x56000003,
        ER_FORCE_STOP_STATE = 0x56000004, ER_DISABLE_READY = 0x56000005, ER_CANCEL_DISABLE = 0x56000006,
        ER_TERMINATE_NOT_STOP = 0x56000007, ER_TERMINATE_RECORDING = 0x56000008, ER_NO_REC_REMAIN = 0x56000009,
        WR_PSEUDO_LAST = 0x5600000a, ER_DISABLE_READY_SECONDARY = 0x5600000b, ER_REC_REMAIN_REFUSED = 0x5600000c,
        ER_RSV_ENQUEUE = 0x56000101, ER_RSV_DEQUEUE = 0x56000102, ER_RSV_READ = 0x56000103,
        ER_RSV_OVERFLOW = 0x56000104, ER_FH_ENQUEUE = 0x56000201, ER_FH_DEQUEUE = 0x56000202, ER_FH_READ = 0x56000203,
        ER_CI_ENQUEUE = 0x56000211, ER_CI_DEQUEUE = 0x56000212, ER_CI_READ = 0x56000213,
        ER_TH_ENQUEUE = 0x56000221, ER_TH_DEQUEUE = 0x56000222, ER_TH_READ = 0x56000223,
        ER_FACE_ENQUEUE = 0x56000231, ER_FACE_DEQUEUE = 0x56000232, ER_FACE_READ = 0x56000233,
        ER_WRU_SET_WRITE_PARAM = 0x56000301, ER_WRU_SET_WRITE_REMAIN_ALL = 0x56000302, ER_WRU_WRITE = 0x56000303,
        ER_WRU_PAUSE = 0x56000304, ER_WRU_PAUSE_RELEASE = 0x56000305, ER_WRU_SEQ_SUCCESS = 0x56000306,
        ER_WRU_SEQ_PAUSE = 0x56000307, ER_WRU_SEQ_RELEASE = 0x56000308, ER_WRU_UNMAPPED = 0x56000309,
        ER_REGISTER_PARAM = 0x56000341, ER_RAT_SET_PARAM = 0x56000342, ER_RAT_REGISTER = 0x56000343,
        ER_RAT_SEQUENCE = 0x56000344, ER_RAT_UNMAPPED = 0x56000345,
        ER_START_MOVIE_REC = 0x56000401, ER_STOP_MOVIE_REC = 0x56000402, ER_START_ACCESS = 0x56000403,
        ER_STOP_ACCESS = 0x56000404, ER_GET_VOLUME_INFO = 0x56000501, ER_ALLOC_VOLUME_INFO = 0x56000502,
        ER_GET_REMAIN_CALC = 0x56000503, ER_DESTROY_APPEND_DATA = 0x56000504, WR_NOT_DIVIDED = 0x56000f01
    };

    struct RecUnitInfo {
        void* address;
        UInt32 size;
        bool b_first;
        bool b_last;
        bool b_divide;
        bool b_pseudoLast;
        void* appendData;
        UInt32 appendDataSize;
    };
    struct ContentInfo {
        UInt32 kind;
        alignas(8) UInt8 data[80];
    };
    // EVT_REC_REMAIN's record.
    struct RecRemainInfo {
        UInt32 movieRecRemain[8];     // FX, FH, FS, XP, HQ+, HQ, SP, LP with 5.1-channel audio
        UInt32 movieRecRemain2ch[8];  // the same with 2-channel audio
        UInt32 movieRecordingStillRecRemain;
        UInt64 remainCapacity;
        UInt64 remainCapacityForHighBitrate;
        UInt64 realRemainCapacity;
        UInt64 realRemainCapacityForHighBitrate;
        UInt32 clusterSize;
    };
    // CMD_FORCE_STOP's answer.
    struct ForceStopResult {
        UInt32 result;
        bool closeFlag;
    };

    BaseMovieWriterFilter(const BaseMovieWriterInitParam* p_initParam, ThreadInfo::Tid tid,
                          ThreadInfo::Tid writeRecordingUnitTid, ThreadInfo::Tid registerAviThumbnailTid,
                          ThreadInfo::Tid fileCreatorTid);
    // Derived destructors call Terminate first.
    ~BaseMovieWriterFilter() override;

    UInt32 Control(UInt32 command) override;
    UInt32 Main() override;

    // ---- hooks of the derived writers -------------------------------------------------------
    virtual UInt32 Ready();
    virtual UInt32 Cancel(bool* p_enable);
    virtual UInt32 Run() = 0;
    virtual UInt32 Close(void* fileHandle, UInt32 fileBytes) = 0;
    virtual UInt32 IsEnableReady(bool* p_enableReady);
    virtual UInt32 IsEnableReadySecondaryRec(bool* p_enable);
    virtual UInt32 CheckRecordingUnitData(UInt32* p_newUnit) = 0;
    virtual UInt32 MakeInfo(void* fileHandle, void** p_unitAddress, UInt32* p_unitSize, bool* pb_first,
                            bool* pb_last, bool* pb_divide, bool* pb_stopReplyWaits, UInt32* p_warning,
                            void** p_appendData, UInt32* p_appendDataSize) = 0;
    virtual UInt32 IsNeedClose(bool* p_close) = 0;
    virtual UInt32 SetRecordingUnitReadSize(UInt32 units) = 0;
    virtual UInt32 RecErrorClose(void* fileHandle, UInt32 fileBytes, bool* p_close);
    virtual UInt32 ClearRecordingState();
    virtual UInt32 DivideFile(UInt32 zero, UInt32 fileBytes, UInt32* p_warning);
    virtual UInt32 Open();
    virtual UInt32 FileCreatorEvent(UInt32 command, void* param, UInt32 size);
    virtual BaseRegisterAviThumbnail* CreateRegisterAviThumbnail(ThreadInfo::Tid tid);
    virtual BaseFileCreator* CreateFileCreator(ThreadInfo::Tid tid);
    virtual UInt32 GetContentInfo(UInt32 kind, ContentInfo* p_info);
    virtual UInt32 GetGpsInfoForAvi(UInt32* p_word1, UInt32* p_word2);
    virtual UInt32 ClearGpsInfo();
    virtual UInt32 GetMarkingInfoForAvi(UInt32* p_word1, UInt32* p_word2);
    virtual UInt32 ClearMarkingInfo();
    virtual UInt32 ForceClearEtcInfo();
    virtual UInt32 SetRemcapRecParam();
    virtual void PrintStatus();
    // After the writer's thread took a unit's records or a written unit's bytes off its
    // buffers: the derived writer tells its producer that room was made (nothing here).
    virtual void RoomMade() {}

    void Terminate() override;
    void NotifyRecRemain();

    static Int32 CallbackFromFileCreator(unsigned long id, unsigned long command, void* param, unsigned long size,
                                         bool sync, void* user);
    static Int32 CallbackFromWriteRecordingUnit(unsigned long id, unsigned long command, void* param,
                                                unsigned long size, bool sync, void* user);
    static Int32 CallbackFromRegisterAviThumbnail(unsigned long id, unsigned long command, void* param,
                                                  unsigned long size, bool sync, void* user);

    UInt32 GetState() const { return m_filterState; }
    bool IsThreadEnded() const { return mb_threadEnd; }
    UInt32 GetRecordingLine() const { return m_recordingLine; }
    UInt32 GetRecStartCount() const { return m_recStartCount; }
    // The record a derived writer handed in for the capacity figures (its chapter count and
    // what the medium's database would still write); false while none was handed in.
    bool GetRemainCalcInfo(UInt32 info[6]) const {
        for (int i = 0; i < 6; ++i) info[i] = m_remainCalcInfo[i];
        return mb_remainCalcInfoValid;
    }
    UInt32 GetAccessCount() const { return m_accessCount; }
    UInt32 GetPseudoLastState() const { return m_pseudoLastState; }
    // Bytes the file will still need beyond its stream (the MP4 writer's movie resource):
    // counted as written when the remaining capacity is reported. Any thread.
    void SetReservedMetaSize(UInt32 bytes) { m_reservedMetaSize.store(bytes, std::memory_order_relaxed); }
    UInt32 GetReservedMetaSize() const { return m_reservedMetaSize.load(std::memory_order_relaxed); }

protected:
    UInt32 EnqueueFileHandle(void* fileHandle);
    UInt32 SetAviThumbnail(void* thumbnail);
    UInt32 SetFaceInfo(const FaceInfoRecord* record);
    UInt32 GetRemainWriteSize(UInt32* p_remainWriteSize);
    UInt32 SetRemainCalcInfo(const UInt32 info[6]);
    UInt32 AlignStreamBuffer(bool* p_aligned);
    UInt32 SetNeedAlign(bool a, bool b);
    UInt32 UpdateInhibitWriteStill();
    bool SetSubFilterEvent(UInt32 event, int wait);
    UInt32 WaitSubFilterEvent(int wait, UInt32* p_event);

    // Read directly by derived writers: the medium's class from CheckRecMedia (0 not yet
    // known, 1 or 2), the medium's DFS client and the stream ring the multiplexer fills.
    UInt32 m_mediumClass;
    dfs_If* mp_dfs;
    RingBuffer* mp_streamBuffer;

private:
    void SetState(UInt32 state);
    void SetWriteRequest(UInt32 value);
    void SetRegisterRequest(UInt32 value);
    void SetPseudoLastState(UInt32 value);
    void Answer(UInt32 command, UInt32 result);
    void AnswerForceStop(UInt32 result, bool closeFlag);
    void SendEvent(UInt32 event, UInt32 word);
    void SendError(UInt32 code);
    bool PostLocal(UInt32 event, const char* failText);

    UInt32 OpenAccess();
    UInt32 CloseAccess();
    void CloseLeftAccess(UInt32 entryCount);

    // The commands and the local events of the writer's own threads; the running states'
    // paced wait, with the remaining-time notice on its time-outs.
    static const FilterMachine<BaseMovieWriterFilter>& Machine();
    // A command out of its state: logged at `site` and answered with ER_INVALID_STATE.
    UInt32 RefuseCommand(UInt32 command, UInt32 site, const char* text);
    void HandleReady();
    void HandleCancel();
    void HandleRun();
    void HandleStop();
    void HandleForceStop();
    void HandleNotifyRecRemain();
    void HandleTerminate();
    void HandleCompleteRecordingUnit();
    void HandleWriteSuccess();
    void HandleWritePause();
    void HandleWritePauseRelease();
    void HandleWriteError();
    void HandleRegisterSuccess();
    void HandleRegisterError();

    UInt32 CheckRecMedia();
    UInt32 GetRecRemainInfo(UInt32 excerpt[6], UInt32* p_remainWriteSize, UInt32 params[11]);
    UInt32 OpenFileWithCheck();
    UInt32 ReserveOne(UInt32 newUnit);
    UInt32 AddReservedRecordingUnit();
    UInt32 AddReservedLastRecordingUnit();
    UInt32 AddReservedPseudoLastRecordingUnit();
    UInt32 SendWriteRecordingUnit();
    UInt32 DivideRecFile(UInt32* p_warning);
    UInt32 WriteEndClose();
    UInt32 WriteEndCallback();
    UInt32 SendRegisterAviThumbnail();
    UInt32 MakeRegisterAviThumbnailParam(void* p_param);
    UInt32 ReadyForSecondaryRec();
    UInt32 RunForSecondaryRec();
    UInt32 CompleteRecordingUnitEventForSecondaryRec();
    void ResetWriteSide();
    void ForceStopCompletion();
    UInt32 CleanUpAppendData(void* fileHandle);
    UInt32 StartMovieRecCounted();

    bool mb_threadEnd;
    UInt32 m_recordingLine;
    UInt32 m_recStartCount;
    bool mb_stopRequest;
    bool mb_forceStopRequest;
    BaseMovieWriterQueue<RecUnitInfo>* mp_rsvRecUnitQueue;
    UInt32 m_rsvRecUnitTotalSize;
    void* m_recentRecUnitAddress;
    UInt32 m_recentRecUnitSize;
    BaseMovieWriterQueue<void*>* mp_fileHandleQueue;
    BaseMovieWriterQueue<ContentInfo>* mp_contentInfoQueue;
    UInt32 m_registReadyCount;
    BaseMovieWriterQueue<void*>* mp_aviThumbnailQueue;
    FaceInfoQueue* mp_faceInfoQueue;
    UInt32 m_recFileSize;
    WriteRecordingUnit* mp_writeRecordingUnit;
    UInt32 m_writeRequest;  // 0 idle, 1 writing, 2 paused
    UInt32 m_writeError, m_writePauseError, m_writePauseReleaseError;
    UInt32 m_wroteSize;
    ThreadInfo::Tid m_registerAviThumbnailTid;
    BaseRegisterAviThumbnail* mp_registerAviThumbnail;
    UInt32 m_registerRequest;  // 0 idle, 1 registering, 2 failed
    UInt32 m_registerError;
    UInt32 m_recRemainStatus;
    UInt32 m_writeRemainSize;
    UInt32 m_remainCalcInfo[6];
    bool mb_remainCalcInfoValid;
    UInt32 m_movRecCount;
    UInt32 m_accessCount;
    bool mb_disableHRec;
    UInt32 m_bufferAlign;
    std::atomic<bool> mb_needAlign;  // set on the writer's thread, used by the producer
    DriveMonitor* mp_driveMonitor;
    RemcapIfForWriter* mp_remcap;
    bool mb_openFileForHddRec;
    MprUtil_StopWatchRecord m_stopWatch;
    UInt32 m_recRemainCount;
    UInt32 m_inhibitWriteStillBufSize;
    UInt32 m_execMode;
    UInt32 m_pseudoLastState;
    bool mb_divideRefused;
    ThreadInfo::Tid m_fileCreatorTid;
    BaseFileCreator* mp_fileCreator;
    sys::Mutex m_subFilterMutex;
    sys::CondVar m_subFilterCond;
    MprUtil_MsgQueue* mp_subFilterQueue;
    UInt32 m_subFilterData;
    bool mb_buffOverLocked;
    bool mb_flushIfoLocked;
    [[maybe_unused]] bool mb_recRemainValid;  // the last write success set m_writeRemainSize
    std::atomic<UInt32> m_reservedMetaSize{0};
};
