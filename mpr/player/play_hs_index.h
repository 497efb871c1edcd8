// PlayHSIndex: the playback object of index (thumbnail) playback. For a list of up to 32
// movie contents it has the movie decoder decode one representative picture per content
// (skip-frame mode, one CMD_NEXT_THUMBNAIL per further content), gathers each content's side
// information from MoviePlayEtc, and reports every finished thumbnail (notification 3) as
// soon as it and every content before it are done, in list order; notification 2 ends the
// list. The four stages (reader, demultiplexer, decoder, side information) work on
// different contents at once; a table of 33 entries carries each content through them.
//
// Everything runs on the index player's thread: commands and the filters' callbacks reach
// ProcessEvent one at a time, and the notifications are delivered at its end.
#pragma once

#include "mpr/player/index_player.h"
#include "mpr/player/play_media.h"

class BaseFilter;
class HdAvcIndexReaderFilter;
class HdAvcIndexDemultiplexFilter;
class hdAvcIfo_If;
class MovieDecoderIf;
class MoviePlayEtc;
class PiMakeFilter;

class PlayHSIndex : public PlayMedia {
public:
    enum State : UInt32 { STATE_INIT = 0, STATE_IDLE = 1, STATE_INDEX = 2 };
    enum StateSub : UInt32 {
        STATE_SUB_NONE = 0,
        STATE_SUB_WAIT_READY = 1,
        STATE_SUB_WAIT_RUN = 2,
        STATE_SUB_WAIT_STOP = 3,
        STATE_SUB_RUNNING = 4,
        STATE_SUB_RUNNING_ERROR = 5,
        STATE_SUB_RUNNING_CANCEL = 6,
        STATE_SUB_WAIT_STOP_ERROR = 7,
    };
    enum Event : UInt32 {
        EV_UNKNOWN = 1,
        CMD_ENTER_PB_STANDBY = 256,
        CMD_EXIT_PB_STANDBY = 257,
        CMD_INDEX_PB_START = 258,
        CMD_CANCEL_INDEX_PB_START = 259,
        CB_READER_READY = 512,
        CB_READER_CANCEL = 513,
        CB_READER_RUN = 514,
        CB_READER_STOP = 515,
        CB_READER_PAUSE = 516,
        CB_READER_PAUSE_RELEASE = 517,
        CB_READER_CLEAR = 518,
        IND_READER_READ_END = 640,
        IND_READER_PERFORMANCE = 641,
        IND_READER_ERROR = 752,
        CB_DEMUX_RUN = 768,
        CB_DEMUX_STOP = 769,
        CB_DEMUX_END = 896,
        IND_DEMUX_ERROR = 1008,
        IND_DEMUX_INTERNAL_ERROR = 1009,
        IND_DEMUX_SCRAMBLE = 1010,
        CB_DECODER_RUN = 1024,
        CB_DECODER_CHANGE_SPEED = 1025,
        CB_DECODER_NEXT_THUMBNAIL = 1027,
        CB_DECODER_STOP = 1029,
        CB_DECODER_ENTER = 1030,
        CB_DECODER_EXIT = 1031,
        IND_DECODER_DISPLAYED = 1152,
        IND_DECODER_STREAM_END = 1153,
        IND_DECODER_VIDEO_PI_CONSUMED = 1154,
        IND_DECODER_READY = 1155,
        IND_DECODER_ERROR = 1264,
        IND_ETC_CHANGE_HMS = 1536,
        IND_ETC_FLUSH = 1541,
        IND_ETC_CHANGE_CONTENT = 1542,
        IND_ETC_GPS_UPDATE = 1544,
    };
    // Owner ids of the filters' callbacks: the base plus these.
    enum Owner : UInt32 { kOwnerReader = 1, kOwnerDemux = 3, kOwnerDecoder = 4, kOwnerEtc = 8 };
    enum ThumbStatus : UInt32 { THUMB_FREE = 0, THUMB_BUSY = 1, THUMB_WAIT = 2 };

    static constexpr UInt32 kThumbEntries = 33;
    static constexpr UInt32 kListMax = 32;
    static constexpr UInt32 kInfoSize = 100;  // the size notification 3 carries

    static constexpr UInt32 ER_ILLEGAL = 0x1C000003;
    static constexpr UInt32 ER_CANCELLED = 0x1C000004;
    static constexpr UInt32 ER_SEQUENCE = 0x1C000010;
    static constexpr UInt32 ER_NO_CONTENT = 0x1C000015;
    static constexpr UInt32 ER_PLAY_FAILED = 0x1C00001A;
    static constexpr UInt32 ER_SCRAMBLE = 0x1C000029;
    static constexpr UInt32 ER_FATAL = 0x1C000033;
    static constexpr UInt32 ER_NO_MEMORY_INFO = 0x1C002005;
    static constexpr UInt32 ER_DISPLAYED = 0x1C00200A;

    // The data of notification 3 (100 bytes as sent).
#pragma pack(push, 1)
    struct MovieThumbnailDecodedInfo {
        UInt32 errCd;
        UInt8 bThumbnailInfoValid;
        UInt8 ariDataPart[10];
        UInt8 pad[1];
        Int32 protectInfo;
        Int32 aspectInfo;
        Int32 xSize;
        Int32 ySize;
        UInt8 bPhotoMovie;
        UInt8 pad2[3];
        UInt8 resumeInfo[64];
    };
#pragma pack(pop)
    static_assert(sizeof(MovieThumbnailDecodedInfo) == kInfoSize, "notification 3 carries 100 bytes");

    // One entry of the thumbnail table.
    struct ThumbInfo {
        UInt32 status;
        IndexPlayer::IndexPbStartParam param;
        UInt32 errStat;
        UInt8 faceInfo[24];
        UInt8 bThumbnailInfoValid;
        UInt8 ariPart[9];
        Int32 protectInfo;
        Int32 aspectInfo;
        Int32 xSize;
        Int32 ySize;
        UInt8 bPhotoMovie;
        UInt8 resumeInfo[64];
        UInt16 pictureWidth;   // of the content as the reader found it
        UInt16 pictureHeight;
    };

    // The index player passes itself, BaseCc::CallbackFromFilter, 0x10000000 and 0xF0000000.
    PlayHSIndex(void* owner, PlayFilterCallback filterCallback, UInt32 callbackIdBase, UInt32 callbackIdMask);
    ~PlayHSIndex() override;

    // The next IndexPbStart's list (at most 32 contents, valid until that command is
    // processed) and its optional two-word parameter (null: none).
    void SetIndexPbStartParam(const IndexPlayer::IndexPbStartParam* list, UInt32 count, const UInt32* option);
    // The medium's playback application type (0: AVCHD), as the media manager gives it.
    void SetPbAppType(UInt32 type) { m_pbAppType = type; }

    UInt32 ConvertCallback(UInt32 ownerId, UInt32 type, void* data, UInt32 size, UInt32* eventId,
                           UInt32* errCode) override;
    void ProcessEvent(void* data) override;
    void PrintEventName(UInt32 eventId) override;
    void PrintCmdName(UInt32 cmdId) override;
    void PrintStateInfo() override { PrintIndexStateInfo(); }
    void PrintIndexStateInfo();
    void PrintThumbnailInfo();
    void PrintIndexFilterInfo();

    static UInt32 ConvertErrorCode(UInt32 code);
    static const char* GetStateName(UInt32 state);

    // For the console and the tests.
    const ThumbInfo& GetThumbInfo(UInt32 i) const { return m_thumbInfo[i < kThumbEntries ? i : 0]; }
    UInt32 GetReadPointer() const { return m_thumbInfoRd; }
    const IndexPlayer::IndexPbStartParam* GetIndexPbStartList() const { return mp_indexPbStartList; }
    UInt32 GetIndexPbStartListNum() const { return m_indexPbStartListNum; }
    bool HasOptionParam() const { return mb_optionParam; }
    UInt32 GetCallbackIdBase() const { return static_cast<UInt32>(m_callbackIdBase); }
    UInt32 GetCallbackIdMask() const { return m_callbackIdMask; }
    UInt32 GetDecoderEnterCount() const { return m_decoderEnterCount; }
    UInt32 GetDecoderExitCount() const { return m_decoderExitCount; }
    HdAvcIndexReaderFilter* GetReader() const { return mp_movieReader; }
    HdAvcIndexDemultiplexFilter* GetDemux() const { return mp_demux; }
    MovieDecoderIf* GetDecoder() const { return mp_movieDecoder; }
    MoviePlayEtc* GetMoviePlayEtc() const { return mp_moviePlayEtc; }
    PiMakeFilter* GetPiMake() const { return mp_piMake; }

    // The picture a good thumbnail leaves in its content's 160 x 120 area (packed YCbCr 4:2:2)
    // until the codec writes the decoded picture there itself: the one given here, or a grey
    // ramp of its own; false, the old one kept, for another size.
    static constexpr UInt32 kAreaWidth = 160;
    static constexpr UInt32 kAreaHeight = 120;
    static constexpr UInt32 kAreaBytes = kAreaWidth * kAreaHeight * 2;
    static bool SetFrame(const UInt8* frame, UInt32 size);
    static void ClearFrame();

protected:
    // The hooks of a caller that places the decoded pictures itself; both answer 0 and do
    // nothing here. Before each next-thumbnail command: the entry whose picture is decoded
    // next (its picture buffer, whether it is chosen by face, the face rectangle and
    // resolution, the two extension rates). As each failed content is issued, when the
    // start had option words: its entry and those words.
    virtual UInt32 OnThumbnailDecodeRequest(const ThumbInfo&) { return 0; }
    virtual UInt32 OnThumbnailError(const ThumbInfo&, const UInt32*) { return 0; }

private:
    struct StatusSubWaitRun {
        bool bCompleteReaderRun;
        UInt32 readerRunErrCode;
        bool bCompleteDecoderRun;
        UInt32 decoderRunErrCode;
        bool bReadEndEvtReceiveFlag;
        UInt32 readEndEvtErrCode;
        bool bReadErrorEvtReceiveFlag;
        UInt32 readErrorEvtErrCode;
        bool bDecoderErrorEvtReceiveFlag;
        UInt32 decoderErrorEvtErrCode;
    };

    // ---- the state machine (play_hs_index.cpp) ----------------------------------------------
    UInt32 ProcInInit();
    UInt32 ProcInIdle();
    UInt32 ProcInIndexWaitReady();
    UInt32 ProcInIndexWaitRun();
    UInt32 ProcInIndexWaitStop();
    UInt32 ProcInIndexRunning();
    UInt32 ProcIllegalSequence();
    UInt32 ProcInIdleCmdIndexPbStart();
    UInt32 ProcInIndexCbMovieReaderReady();
    void EndOrRestart();
    void StopCheck();
    void Notify(UInt32 id, UInt32 code);
    void EndIndex(UInt32 code);
    void DeliverNotifications();

    // ---- the pipeline (play_hs_index_pipeline.cpp) ------------------------------------------
    void initThumbnailTable();
    void resetThumbnailTableFromReadPointer();
    static UInt32 nextThumbnailIndex(UInt32 i) { return i >= kThumbEntries - 1 ? 0 : i + 1; }
    void CompleteWithError(Int32* pointer, UInt32 code);
    void initReadCtrl();
    void initDemuxCtrl();
    void initDecodeCtrl();
    void initEtcCtrl();
    void ForceStopReadCtrl();
    void ForceStopDemuxCtrl();
    void ForceStopDecodeCtrl();
    void ForceStopEtcCtrl();
    bool isReadCtrlStopped();
    bool isDemuxCtrlStopped();
    bool isDecodeCtrlStopped();
    void procReadEnd();
    void checkNextIndexContent();
    void InputDataToDemux();
    void InputDataToDecode();
    void Displayed();
    void InputDataToEtc(bool displayed);
    void UpdateMoviePlayEtc(bool displayed);
    void setReadAllEnd();
    void setDemuxAllEnd();
    void setDecodeAllEnd();
    void IllegalValue(const char* name, Int32 value);
    void CheckAndIssueEvThumDecoded();
    void FillArea(const ThumbInfo& entry);
    void RunningEvent();
    void ProcInIndexCbMovieReaderPause();
    void ProcInIndexCbMovieReaderPauseRelease();
    void ProcInIndexEvMovieReaderError();
    void ProcInIndexEvMovieReaderReadEnd();
    void ProcInIndexCbDemuxRun();
    void ProcInIndexCbDemuxEnd();
    void ProcInIndexEvDemuxError(bool scramble);
    void ProcInIndexCbMovieDecoderRun();
    void CbNextThumbnail();
    UInt32 ProcInIndexEvDecoderDisplayed();
    UInt32 CbVideoPIConsumed();
    void ProcInIndexEvMovieDecoderError();
    void CbEtcFlush();
    void DecoderReady();
    void DecoderReentered(bool entered);
    void ErrorPath(Int32* pointer, UInt32 code, bool stopRead, bool stopDemux);
    bool DrainedForStop();

    // ---- the filter graph (play_hs_index_graph.cpp) -----------------------------------------
    UInt32 enterPbStandbyInInit();
    UInt32 pbStandbyInIdle();
    UInt32 createMoviePlayEtc();
    UInt32 createFilter();
    UInt32 createHdAvcIndexReaderFilter();
    UInt32 createHdAvcIndexDemuxFilter();
    UInt32 createHdAvcIndexPiMakeFilter();
    UInt32 createMovieDecoder();
    UInt32 setCallbackToFilter();
    UInt32 connectPlug();
    UInt32 connectHdAvcIndexPlug();
    UInt32 setParamToMoviePlayEtc();
    UInt32 setPlayFormatType();
    void deleteFilters();
    UInt32 readyIndexReaderFilter(const ThumbInfo& e);
    UInt32 pauseIndexReaderFilter();
    UInt32 pauseReleaseIndexReaderFilter(const ThumbInfo& e);
    UInt32 stopMovieReaderFilter();
    UInt32 cancelIndexReaderFilter();
    UInt32 runMovieReader();
    UInt32 SetReadAttribute(const ThumbInfo& e);
    UInt32 runDemuxFilter();
    UInt32 stopDemuxFilter();
    UInt32 setRunParamForMovieDecoder();
    UInt32 runMovieDecoder();
    UInt32 nextThumbnailMovieDecoder();
    UInt32 stopMovieDecoder();
    void StopDecoderAwaited();
    UInt32 clearPiMakeFilter();
    UInt32 flushMoviePlayEtc();
    UInt32 GetFaceInfo(ThumbInfo* e);
    static Int32 FilterEvent(unsigned long id, unsigned long event, void* param, unsigned long size, bool sync,
                             void* context);
    static UInt32 EtcEvent(UInt32 user, UInt32 event, void* data, UInt32 size, bool sync, void* owner);

    const IndexPlayer::IndexPbStartParam* mp_indexPbStartList = nullptr;
    UInt32 m_indexPbStartListNum = 0;
    bool mb_optionParam = false;
    UInt32 m_optionParam[2] = {0, 0};
    PiMakeFilter* mp_piMake = nullptr;
    Int32 m_callbackIdBase;
    UInt32 m_callbackIdMask;
    StatusSubWaitRun m_statusSubWaitRun{};
    bool indexDemuxFirstFlag = false;
    bool m_indexDisplayEventFlag = false;
    UInt32 m_filterType = MEDIA_UNKNOWN;
    Int32 m_thumbInfoWtReader = 0;
    Int32 m_thumbInfoWtDemux = 0;
    Int32 m_thumbInfoWtDecoder = 0;
    Int32 m_thumbInfoWtEtc = 0;
    UInt32 m_statusReadCtrl = 0;
    bool mb_execForceStopForReadCtrl = false;
    UInt32 m_statusDemuxCtrl = 0;
    bool mb_execForceStopForDemuxCtrl = false;
    Int32 indexReadEndCount = 0;
    bool indexReadAllEndFlag = false;
    UInt32 m_statusDecodeCtrl = 0;
    bool mb_execForceStopForDecodeCtrl = false;
    Int32 indexDemuxEndCount = 0;
    bool indexDemuxAllEndFlag = false;
    Int32 m_indexDecoderWaitPICount = 0;
    bool m_indexNextThumbAllEndFlag = false;
    bool m_indexEtcBusyFlag = false;
    bool mb_execForceStopForEtcCtrl = false;
    Int32 m_indexDecodeEndCount = 0;
    bool m_indexDecodeAllEndFlag = false;
    bool m_indexEtcAllEndFlag = false;
    HdAvcIndexReaderFilter* mp_movieReader = nullptr;
    HdAvcIndexDemultiplexFilter* mp_demux = nullptr;
    // The medium's database as the reader reads it (taken from the one handed over at each
    // graph building and each content).
    hdAvcIfo_If* mp_database = nullptr;
    UInt32 PictureSizeOf(ThumbInfo* e);
    MovieDecoderIf* mp_movieDecoder = nullptr;
    MoviePlayEtc* mp_moviePlayEtc = nullptr;
    ThumbInfo m_thumbInfo[kThumbEntries];
    UInt32 m_thumbInfoRd = 0;
    UInt32 m_listValidNum = 0;
    bool mb_optionParamCopy = false;
    UInt32 m_optionParamCopy[2] = {0, 0};
    UInt32 m_pbAppType = 0;
    // The picture size the decoder is entered for, and a content of another size that ends
    // the run before it (the decoder is left and entered again for it).
    UInt32 m_enteredWidth = 0, m_enteredHeight = 0;
    bool mb_sizeBreak = false;
    bool mb_reenter = false;       // the decoder's ready asked for a new enter before the run
    UInt32 m_reenterStep = 0;      // 0 none, 1 exit sent, 2 enter sent
    UInt32 m_decoderEnterCount = 0, m_decoderExitCount = 0;
    UInt32 m_handlerResult = 0;
    UInt32 m_eventSize = 0;  // bytes of the callback data being processed
};
