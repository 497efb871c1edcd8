// HdAvcWriterFilter: the last filter of the AVCHD movie-recording graph. The multiplexer
// writes source packets into the writer's stream ring and one record per entry-point unit
// and per recording unit into its EP and RUV tables (the recording-unit path); the writer
// opens, divides and closes the stream file through the AVCHD database by way of its file
// creator, hands each unit's entry points to the database and gives the recorder the
// parameters its multiplexer and encoder are set up with.
//
// Threads: the filter manager calls SetWriteAttribute, GetRecParam and the plug
// connections; the multiplexer's thread the plug callbacks; the writer's own thread every
// virtual operation and database call; the file creator's thread FileCreatorEvent.
#pragma once

#include "ifo/hdavc/hdavc_types.h"
#include "mpr/filter/typed_plugs.h"
#include "mpr/filter/write/base/base_movie_writer_filter.h"
#include "mpr/filter/write/hdavc/hdavc_ruv_path.h"

class hdAvcIfo_If;
class HdAvcFileCreator;
class MovieRecEtc;
class ari;

class HdAvcWriterFilter : public BaseMovieWriterFilter {
public:
    struct HdAvcWriterInitParam {
        BaseMovieWriterInitParam base;
        MovieRecEtc* p_recEtc;  // may be null: no GPS or marking lists
        ari* p_ari;             // may be null
        UInt32 epuNumInRuv;
        bool b_dbFlushFlag;
        hdAvcIfo_If** database;
    };
    struct WriteAttribute {
        UInt32 recMode;
        UInt32 pictureType;
        UInt32 videoType;
        UInt32 audioType;
        UInt32 audioChannelNum;
        UInt32 aspectRatio;
        UInt8 pgType;
        UInt8 b_xvYccEnable;
        void* p_aviThumbnail;
    };
    struct RecParam {
        UInt32 pmtPid, videoPid, audioPid, pgPid;
        UInt8 b_existPgStream;
        UInt32 audioAlignmentTiming, streamAlignmentTiming;
        UInt8 b_isSeamlessRec, b_enableTimeStampInfo;
        UInt16 resolutionH, resolutionV, resolutionH2;
        UInt32 aspectRatio;
        UInt8 b_isLine21Rec;
        UInt32 videoInputBufferValue, audioInputBufferValue, targetVbrBufferValue, guaranteedVbrBufferValue;
        UInt32 videoStartPts31_0, audioStartPts31_0, videoStartDts31_0, startScrBase31_0, startScrExtension;
        UInt8 timeBits;
        UInt32 frameRate;  // passed on from the recording information
        UInt32 maxGraphicsPacketCnt;
        UInt8 b_existEndOfSequence, b_existEndOfStream, b_isHighProfile;
    };
    enum Result : UInt32 {
        ER_ATTRIBUTE_STATE = 0x5a000001, ER_REC_PARAM_STATE = 0x5a000002, ER_NO_ATTRIBUTE = 0x5a000003,
        WR_ADD_EP = 0x5a000004, ER_REMAIN_WRITE_SIZE = 0x5a000006, ER_FACE_READ_POINTER = 0x5a00000a,
        ER_FACE_LIST_GET = 0x5a00000b, ER_FACE_READ_SIZE = 0x5a00000c, ER_SET_FACE_INFO = 0x5a000010, ER_XVYCC_ENQUEUE = 0x5a00000e, ER_XVYCC_DEQUEUE = 0x5a00000f,
        ER_MOVIE_REC_READY = 0x5a000101, ER_CLOSE_REC_FILE = 0x5a000102, ER_OPEN_REC_FILE = 0x5a000103,
        ER_SET_REC_ATTRIBUTE = 0x5a000104, ER_CHECK_HREC = 0x5a000105, ER_ADD_EP_INFO = 0x5a000106,
        ER_GET_REC_INFORMATION = 0x5a000107, ER_GET_DURATION = 0x5a000109, ER_GET_PG_STREAM = 0x5a00010a,
        ER_GET_CHAPTER_CNT = 0x5a00010b, ER_GET_UNWRITTEN_FILE_INFO = 0x5a000110, ER_ADD_FACE = 0x5a000114,
        ER_CHANGE_REC_FILE = 0x5a000111, ER_IS_BACKUP_FAILED = 0x5a000115, ER_GET_CONTENT_RECORDED = 0x5a000116,
        ER_ADD_GPS = 0x5a000117, ER_SET_REMAIN_SECTORS = 0x5a000201, ER_SEAMLESS_STATUS = 0x5a000202,
        ER_ETC_FIX_GPS = 0x5a000301, ER_ETC_CURRENT_GPS = 0x5a000302, ER_ETC_OLDEST_GPS = 0x5a000303,
        ER_ETC_CLEAR_GPS = 0x5a000304, ER_ETC_FIX_MARKING = 0x5a000305, ER_ETC_OLDEST_MARKING = 0x5a000306,
        ER_ETC_CLEAR_MARKING = 0x5a000307, ER_ETC_FORCE_CLEAR = 0x5a000308,
        ER_SUB_FILTER_EVENT = 0x50000002
    };
    // The file creator's answer events.
    enum CreatorEvent : UInt32 { EVT_OPENED = 0x4401, EVT_CHANGED = 0x4402, EVT_READY = 0x4403 };
    static constexpr UInt32 kLogMain = 107;
    // What the database answers for a file change the recording can do without.
    static constexpr UInt32 kDbAddEpChange = 0xa0510024;
    static constexpr UInt32 kDbNoChange = 0xa0510027;
    // A query the medium's database does not carry out.
    static constexpr UInt32 kDbNotCarriedOut = 0xa0100001;
    // No chapter of the recording is registered yet.
    static constexpr UInt32 kDbNoEntry = 0xa0810004;

    HdAvcWriterFilter(const HdAvcWriterInitParam* p_initParam, ThreadInfo::Tid tid);
    ~HdAvcWriterFilter() override;

    UInt32 SetWriteAttribute(const WriteAttribute* p_attribute);
    UInt32 GetRecParam(RecParam* p_param) const;

    UInt32 ConnectHdAvcTsInputPlug(HdAvcTsOutputPlug* peer) { return m_tsPlug.Connect(peer); }
    UInt32 ConnectEpInfoInputPlug(EpInfoOutputPlug* peer) { return m_epPlug.Connect(peer); }
    UInt32 ConnectRuvInfoInputPlug(RuvInfoOutputPlug* peer) { return m_ruvPlug.Connect(peer); }
    UInt32 ConnectFaceInfoInputPlug(FaceInfoOutputPlug* peer) { return m_facePlug.Connect(peer); }
    UInt32 DisconnectHdAvcTsInputPlug() { return m_tsPlug.Disconnect(); }
    UInt32 DisconnectEpInfoInputPlug() { return m_epPlug.Disconnect(); }
    UInt32 DisconnectRuvInfoInputPlug() { return m_ruvPlug.Disconnect(); }
    UInt32 DisconnectFaceInfoInputPlug() { return m_facePlug.Disconnect(); }
    HdAvcTsInputPlug* GetHdAvcTsInputPlug() { return &m_tsPlug; }
    EpInfoInputPlug* GetEpInfoInputPlug() { return &m_epPlug; }
    RuvInfoInputPlug* GetRuvInfoInputPlug() { return &m_ruvPlug; }
    FaceInfoInputPlug* GetFaceInfoInputPlug() { return &m_facePlug; }

    // Each entry point handed to the database: its intra picture's source packet number in
    // the stream file (the earlier units' sizes plus its first video packet's offset) and
    // its 33-bit presentation stamp. For the tool and the cases; on the writer's thread.
    typedef void (*EpReport)(UInt32 spn, UInt64 pts, void* user);
    void SetEpReport(EpReport report, void* user) {
        mp_epReport = report;
        mp_epReportUser = user;
    }
    // Each recording unit handed to the database, with its entry-point records, as the
    // multiplexer wrote them (the same thread and purpose).
    typedef void (*UnitReport)(const RuvTable::RuvInfo& ruv, const pub_MuxDmx::RecEpInfo* eps, void* user);
    void SetUnitReport(UnitReport report, void* user) {
        mp_unitReport = report;
        mp_unitReportUser = user;
    }

    // Plug callbacks (multiplexer's thread).
    static UInt32 GetTsWritePointer(BaseList* list, void* owner);
    static UInt32 SetTsWriteSize(unsigned long n, void* owner);
    static UInt32 GetEpInfoWritePointer(BaseList* list, void* owner);
    static UInt32 SetEpInfoWriteSize(unsigned long n, void* owner);
    static UInt32 GetRuvInfoWritePointer(BaseList* list, void* owner);
    static UInt32 SetRuvInfoWriteSize(unsigned long n, void* owner);

    // The base's hooks (writer's thread).
    UInt32 Ready() override;
    UInt32 Run() override;
    UInt32 Close(void* fileHandle, UInt32 fileBytes) override;
    UInt32 IsEnableReady(bool* p_enableReady) override;
    UInt32 CheckRecordingUnitData(UInt32* p_newUnit) override;
    UInt32 MakeInfo(void* fileHandle, void** p_unitAddress, UInt32* p_unitSize, bool* pb_first, bool* pb_last,
                    bool* pb_divide, bool* pb_disableHRec, UInt32* p_warning, void** p_appendData,
                    UInt32* p_appendDataSize) override;
    UInt32 IsNeedClose(bool* p_close) override;
    UInt32 SetRecordingUnitReadSize(UInt32 units) override;
    UInt32 ClearRecordingState() override;
    UInt32 DivideFile(UInt32 zero, UInt32 fileBytes, UInt32* p_warning) override;
    UInt32 Open() override;
    UInt32 FileCreatorEvent(UInt32 command, void* param, UInt32 size) override;
    BaseFileCreator* CreateFileCreator(ThreadInfo::Tid tid) override;
    // Each finished content is registered in the medium's database.
    BaseRegisterAviThumbnail* CreateRegisterAviThumbnail(ThreadInfo::Tid tid) override;
    UInt32 GetContentInfo(UInt32 kind, ContentInfo* p_info) override;
    UInt32 ClearGpsInfo() override;
    UInt32 ClearMarkingInfo() override;
    UInt32 ForceClearEtcInfo() override;
    UInt32 SetRemcapRecParam() override;

    // For the console and the cases.
    const HdAvcWriterInitParam& GetInitParam() const { return m_initParam; }
    const WriteAttribute& GetWriteAttribute() const { return m_attribute; }
    const RecParam& GetRecParamRecord() const { return m_recParam; }
    bool IsWriteAttributeSet() const { return mb_attributeSet; }
    UInt32 GetDivideCount() const { return m_divideCount; }
    UInt32 GetEpCountSinceRun() const { return m_epCountSinceRun; }
    UInt16 GetPgPid() const { return m_pgPid; }
    UInt32 GetLeastGraphicsBufSize() const { return m_leastGraphicsBufSize; }
    UInt64 GetDurationAtReady() const { return m_durationAtReady; }
    const HdAvcRuvPath& GetRuvPath() const { return m_path; }

private:
    hdAvcIfo_If* Database() const { return mpp_database != nullptr ? *mpp_database : nullptr; }
    UInt32 Fail(UInt32 record, const char* text, UInt32 code);
    UInt32 FailIfo(UInt32 record, const char* text, UInt32 code, UInt32 fallback);
    UInt32 RequestMovieRecReady();
    UInt32 RequestOpenRecFile(bool xvYcc, UInt32* p_handle);
    UInt32 RequestChangeRecFile(UInt32* p_handle);
    UInt32 WaitCreator(UInt32 expected);
    UInt32 OpenQueued(bool xvYccFailed);
    UInt32 RegisterSideInfo(bool atEnd);
    UInt32 RegisterGpsInfo(bool atEnd);
    UInt32 FixMarkingInfo();
    // The unit's entry points to the database with their local time, the unit's end values
    // and `seamlessEnable`, whether the next recording may join them.
    UInt32 AddEps(const RuvTable::RuvInfo& ruv, const pub_MuxDmx::RecEpInfo* eps, const HdAvcRuvPath::PgParam& pg,
                  UInt8 seamlessEnable, UInt32* p_warning);
    UInt32 EndOfRecording(bool* pb_disableHRec, bool askBackup);
    UInt32 SeamlessFlag(void* fileHandle, const RuvTable::RuvInfo& ruv, UInt8* p_flag);
    UInt32 RegisterFaceInfo(bool atEnd);
    // The date captions of a unit's entry points into the rooms after their intra pictures;
    // `p_first` gets the first entry point's recording time.
    UInt32 MultiplexGraphics(const RuvTable::RuvInfo& ruv, const pub_MuxDmx::RecEpInfo* eps,
                             HdAvcRuvPath::PgParam* p_first);
    UInt32 MultiplexGraphicsStreamPacket(UInt32 epNumber, UInt8* writeArea, UInt32 startPts32, UInt32 startPts31_0,
                                         const HdAvcRuvPath::PgParam& recTime);
    static bool PostComplete(void* context);
    static void AlignRequest(void* context);
    static HdAvcWriterFilter* Self(void* owner) { return static_cast<HdAvcWriterFilter*>(owner); }

    HdAvcWriterInitParam m_initParam;
    hdAvcIfo_If** mpp_database;
    MovieRecEtc* mp_recEtc;
    ari* mp_ari;
    WriteAttribute m_attribute;
    bool mb_attributeSet;
    RecParam m_recParam;
    UInt16 m_pgPid;
    UInt32 m_leastGraphicsBufSize;
    UInt64 m_durationAtReady;
    UInt32 m_divideCount;
    UInt32 m_epCountSinceRun;
    UInt8 m_pgContinuity;  // the graphics PID's continuity counter, from 0 at each Run
    bool mb_pgUnavailable;  // the database makes no date captions: asked once a recording
    UInt64 m_fileBytes;  // stream bytes registered into the current file (the entry points' numbering)
    HdAvcRuvPath m_path;
    HdAvcTsInputPlug m_tsPlug;
    EpInfoInputPlug m_epPlug;
    RuvInfoInputPlug m_ruvPlug;
    FaceInfoInputPlug m_facePlug;
    BaseMovieWriterQueue<bool>* mp_xvYccQueue;
    HdAvcFileCreator* mp_creator;  // the base owns it
    // The file creator's last answer (creator's thread, read after its event).
    UInt32 m_creatorResult;
    UInt32 m_creatorHandle;
    EpReport mp_epReport;
    void* mp_epReportUser;
    UnitReport mp_unitReport = nullptr;
    void* mp_unitReportUser = nullptr;
};
