// HdAvcMultiplexFilter: the transport-stream multiplexer of the AVCHD recording graph. It
// takes the movie encoder's picture and AC-3 frame records with their elementary-stream
// bytes and hands the stream writer 192-byte source packets (PAT, PMT, SIT and PCR
// interleaved on an 18,000,000 bit/s slot clock, the decoder's buffers modelled), one
// entry-point record per EP unit and one recording-unit record per RUV. One `Multiplex`
// step handles one picture; payload bytes are copied by DMA descriptors that run once at
// the end of the step, the processor writes only the headers.
//
// Threads: everything runs on the multiplexer's thread (the base's pacing loop); SetParam
// comes from the filter manager while stopped; the plug calls run synchronously into the
// encoder interface and the writer.
#pragma once

#include "mpr/filter/mux/base/base_multiplex_filter.h"
#include "mpr/filter/mux/base/encode_buffer_model.h"
#include "mpr/filter/mux/base/mux_stream_list.h"
#include "mpr/filter/mux/base/ruv_table.h"
#include "mpr/filter/mux/hdavc/ts_packet_generator.h"
#include "mpr/filter/typed_plugs.h"
#include "mpr/utils/stop_watch.h"

class DmacLinkedList;

namespace pub_MuxDmx {

// One entry-point unit, from a multiplexer to its writer.
struct RecEpInfo {
    UInt32 startPtm;  // 45 kHz, bit 32 of the PTS included
    UInt32 endPtm;
    UInt32 intraPtm;
    UInt32 size;  // source packets
    UInt32 firstRefEndAddressOffset;
    UInt32 firstVideoPacketOffset;
    UInt32 startPts31_0;
    UInt32 startPts32;
};
static_assert(sizeof(RecEpInfo) == 32, "entry-point record");

}  // namespace pub_MuxDmx

struct MultiplexInitParam {
    void* linkListAreaAdr;
    UInt32 linkListAreaSize;
    Int64 linkListAreaAdrOffset;
    Int64 memOffsetTs;
    Int64 memOffsetVideoEs;
    Int64 memOffsetAudioEs;
    UInt32 videoInfoListNum;
    UInt32 audioInfoListNum;
    UInt32 tsListNum;
    UInt32 videoEsListNum;
    UInt32 audioEsListNum;
    UInt32 reserved;
};

struct MultiplexMuxParam {
    UInt32 tvSystem;  // 0 NTSC, else PAL
    UInt32 audioCodec;
    UInt32 pictureType;  // 0 interlace, 1 progressive
    UInt32 videoType;    // 1 MPEG-2, else AVC
    UInt32 audioChannelNum;
    UInt32 aspectRatio;
    UInt32 pmtPid, videoPid, audioPid, pgPid;
    UInt8 b_isExistPGStream;
    UInt32 audioAlignmentTiming, streamAlignmentTiming;
    UInt32 alignmentByteNum;
    UInt32 divideSize;
    UInt32 divideAlignmentSize;
    UInt32 ruvLimitSize;
    UInt32 ruvLimitEpuNum;
    UInt32 maxGraphicsPacketCnt;
    UInt8 b_enableTimeStampInfo, b_isSeamlessRec;
    UInt32 videoInputBufferValue, audioInputBufferValue;
    UInt32 videoStartPts31_0, videoStartPts32;
    UInt32 videoStartDts31_0, videoStartDts32;
    UInt32 audioStartPts31_0, audioStartPts32;
    UInt32 startScrBase31_0, startScrBase32;
    UInt32 startScrExtension;
    UInt32 reserved;
};

class HdAvcMultiplexFilter : public BaseMultiplexFilter {
public:
    enum Result : UInt32 {
        ER_PARAM = 0x62000001, ER_STATE = 0x62000002, ER_PLUG = 0x62000006, ER_VINFO_CHECK = 0x62000008,
        ER_VINFO_GET = 0x62000009, ER_AINFO_CHECK = 0x6200000a, ER_AINFO_GET = 0x6200000b,
        ER_VES_SIZE = 0x6200000c, ER_AES_SIZE = 0x6200000e, ER_TS_SIZE = 0x62000010, ER_EPU_GET = 0x62000012,
        ER_RUV_GET = 0x62000013, ER_VINFO_PTR = 0x62000014, ER_AINFO_PTR = 0x62000015, ER_VES_PTR = 0x62000016,
        ER_AES_PTR = 0x62000017, ER_TS_PTR = 0x62000018, ER_EPU_PTR = 0x62000019, ER_RUV_PTR = 0x6200001a,
        ER_VES_RELEASE = 0x6200001b, ER_AES_RELEASE = 0x6200001c, ER_TS_COMMIT = 0x6200001d,
        ER_VINFO_RELEASE = 0x6200001e, ER_AINFO_RELEASE = 0x6200001f, ER_EPU_COMMIT = 0x62000020,
        ER_RUV_COMMIT = 0x62000021, ER_INFO_TYPE = 0x62000022, ER_FRAME_SIZE = 0x62000024,
        ER_COUNT_OVER = 0x62000027, ER_NOT_READY = 0x62000028, ER_EMPTY_PES = 0x6200002a, ER_NO_PARAM = 0x6200002b,
        ER_VINFO_RELEASE_ALL = 0x6200002e, ER_AINFO_RELEASE_ALL = 0x6200002f
    };
    static constexpr UInt32 kLogMain = 134;
    static constexpr UInt32 kMaxFrameSize = 3750000;
    static constexpr UInt32 kSlotTicks = 2256;  // 27 MHz ticks of one 188-byte packet at 18 Mbit/s
    static constexpr UInt32 kPsiInterval = 1077;
    static constexpr UInt32 kSitInterval = 10771;
    static constexpr UInt32 kAudioWindow = 32;
    static constexpr UInt32 kAudioFrameDuration = 2880;
    static constexpr UInt32 kLoopLimit = 30000;
    static constexpr UInt32 kNotReadyLimit = 599;
    static constexpr UInt32 kAudioTableMax = 31;
    static constexpr UInt32 kEndAlignment = 512;
    static constexpr UInt32 kDivideMargin = 0x1600000;
    static constexpr UInt32 kPsiRewriteSlots = 50;

    // The encoder's information records as the multiplexer reads them in place.
    struct VideoInfoRecord {
        UInt8 infoType;  // 0 to 3 a picture (0 and 1 start an EP unit), 7 end of stream
        UInt8 flags1;    // bit 1: DTS bit 32
        UInt8 pad;
        UInt8 flags3;  // bit 0: first field of a pair
        UInt32 size;
        UInt32 pts;
        UInt32 dts;
        UInt32 unused[3];
        UInt32 inputBufferValue;
        UInt32 targetVbrBufferValue;
        UInt32 guaranteedVbrBufferValue;
    };
    struct AudioInfoRecord {
        UInt8 infoType;  // 7 end of stream
        UInt8 flags1;    // bit 0: PTS bit 32
        UInt8 pad[2];
        UInt32 pts;
        UInt32 size;
    };
    static constexpr UInt8 kInfoEnd = 7;

    HdAvcMultiplexFilter(ThreadInfo::Tid tid, const MultiplexInitParam* param);
    ~HdAvcMultiplexFilter() override;

    UInt32 SetParam(const MultiplexMuxParam* param);

    EpInfoOutputPlug* GetEpInfoOutputPlug() { return mp_epInfoPlug; }
    RuvInfoOutputPlug* GetRuvInfoOutputPlug() { return mp_ruvInfoPlug; }
    EncodeVideoInfoInputPlug* GetEncodeVideoInfoInputPlug() { return mp_videoInfoPlug; }
    EncodeAudioInfoInputPlug* GetEncodeAudioInfoInputPlug() { return mp_audioInfoPlug; }
    HdAvcTsOutputPlug* GetHdAvcTsOutputPlug() { return mp_tsPlug; }
    VideoEsInputPlug* GetVideoEsInputPlug() { return mp_videoEsPlug; }
    AudioEsInputPlug* GetAudioEsInputPlug() { return mp_audioEsPlug; }
    BaseOutputPlug* GetNoPlug() { return nullptr; }
    UInt32 ConnectEpInfoOutputPlug(EpInfoInputPlug* peer) { return mp_epInfoPlug->Connect(peer); }
    UInt32 ConnectRuvInfoOutputPlug(RuvInfoInputPlug* peer) { return mp_ruvInfoPlug->Connect(peer); }
    UInt32 ConnectEncodeVideoInfoInputPlug(EncodeVideoInfoOutputPlug* peer) { return mp_videoInfoPlug->Connect(peer); }
    UInt32 ConnectEncodeAudioInfoInputPlug(EncodeAudioInfoOutputPlug* peer) { return mp_audioInfoPlug->Connect(peer); }
    UInt32 ConnectHdAvcTsOutputPlug(HdAvcTsInputPlug* peer) { return mp_tsPlug->Connect(peer); }
    UInt32 ConnectVideoEsInputPlug(VideoEsOutputPlug* peer) { return mp_videoEsPlug->Connect(peer); }
    UInt32 ConnectAudioEsInputPlug(AudioEsOutputPlug* peer) { return mp_audioEsPlug->Connect(peer); }
    UInt32 DisconnectEpInfoOutputPlug() { return mp_epInfoPlug->Disconnect(); }
    UInt32 DisconnectRuvInfoOutputPlug() { return mp_ruvInfoPlug->Disconnect(); }
    UInt32 DisconnectEncodeVideoInfoInputPlug() { return mp_videoInfoPlug->Disconnect(); }
    UInt32 DisconnectEncodeAudioInfoInputPlug() { return mp_audioInfoPlug->Disconnect(); }
    UInt32 DisconnectHdAvcTsOutputPlug() { return mp_tsPlug->Disconnect(); }
    UInt32 DisconnectVideoEsInputPlug() { return mp_videoEsPlug->Disconnect(); }
    UInt32 DisconnectAudioEsInputPlug() { return mp_audioEsPlug->Disconnect(); }

    // Transport-stream bytes of one PES packet of `payload` bytes with a header of the given
    // kind: whole 188-byte packets; ER_EMPTY_PES for an empty payload.
    UInt32 GetPesPacketTsSize(UInt32 payload, UInt32 headerKind, UInt32* bytes) const;

    // What the console shows.
    struct Statistics {
        UInt32 totalRuvNum, totalEpuNum, totalPacketNum;
        UInt64 totalTsSize, totalVideoEsSize, totalAudioEsSize;
        UInt32 totalVideoFieldNum, totalAudioFrameNum;
        UInt32 multiplexMs, dmaMs;
    };
    const MultiplexInitParam& GetInitParam() const { return m_initParam; }
    const MultiplexMuxParam& GetMuxParam() const { return m_muxParam; }
    const Statistics& GetStatistics() const { return m_stat; }
    UInt32 GetNotReadyCount() const { return m_notReadyCount; }
    UInt64 GetSystemClock() const { return m_sysClock; }
    const EncodeBufferModel& GetVideoModel() const { return m_videoModel; }
    const FrameTimeTable& GetAudioModel() const { return m_audioModel; }

protected:
    UInt32 Run() override;
    UInt32 Stop() override;
    UInt32 ForceStop() override;
    UInt32 CheckExecutableMultiplex(UInt32* p_notReady) override;
    UInt32 Multiplex(UInt32* p_end) override;

private:
    struct PictureDesc {
        UInt32 inputBufferValue, targetVbrBufferValue, guaranteedVbrBufferValue;
        UInt32 size;
        UInt64 dts;  // on the recording's time base
        UInt32 ptsMinusDts;
        UInt32 kind;
    };
    struct AudioFrame {
        UInt32 offset;
        UInt32 size;
        UInt64 pts;
    };
    struct EpUnit {
        bool open, end;
        UInt32 packets;
        UInt32 firstRefEndAddressOffset, firstVideoPacketOffset;
        UInt64 intraPts, minPts, maxPts, lastDts, lastAudioPts;
        bool audioSeen;
        UInt64 scrBase;
        UInt32 scrExtension;
        UInt8* startAddress;
        UInt32 inputBufferValue, targetVbrBufferValue, guaranteedVbrBufferValue;
    };
    struct Ruv {
        bool open, end, divide;
        UInt32 epuNum;
        UInt8* topAddress;
        UInt32 size;
        UInt32 inputBufferValue, targetVbrBufferValue, guaranteedVbrBufferValue;
        UInt64 videoEndPts, audioEndPts, videoEndDts, scrBase;
        UInt32 scrExtension;
    };
    // A position in one of the segment lists.
    struct Position {
        MuxStreamList* list;
        UInt32 index;
        UInt8* address;
        UInt32 left;
    };
    // Where a PSI packet went: its address, its bytes in that segment, the next segment.
    struct PsiPlace {
        UInt8* address;
        UInt32 bytes;
        UInt8* next;
        bool valid;
    };
    struct NextAudio {
        bool valid;
        UInt32 frame;
        bool start;
        UInt32 payload;
    };

    // Start of a run and the readiness checks.
    void StartDataPath();
    UInt32 CheckVideoInfoBuffer(bool* ready, UInt32* neededBytes, bool* end);
    UInt32 CheckAudioInfoBuffer(UInt32 needed, bool* ready, UInt32* bytes);
    UInt32 CheckEsBuffer(bool video, UInt32 needed, bool* ready, UInt32* have);
    UInt32 CheckTsBuffer(bool* ready, UInt32* have);
    UInt32 CheckOfferBuffer(bool ep, bool* ready);

    // The data path of one step.
    UInt32 GetVideoFrameInfo(PictureDesc* desc);
    UInt32 MakeAudioFrameTable();
    UInt32 WriteVideoFrame(const PictureDesc& desc, UInt32* audioPos);
    // The audio frame the unit's last packet left partly sent is completed; at the stream's
    // end every frame left in the table is sent.
    UInt32 FinishAudioFrame(UInt32* audioPos) { return SendAudioFrames(audioPos, false); }
    UInt32 FlushAudio(UInt32* audioPos) { return SendAudioFrames(audioPos, true); }
    UInt32 SendAudioFrames(UInt32* audioPos, bool flush);
    UInt32 PadToEndAlignment();
    UInt32 PadToDivideAlignment();
    UInt32 RestartPsi();
    UInt32 RewritePsiAsNull(PsiPlace* place, TsPacketGenerator* generator);
    UInt32 ReserveGraphicsPackets(UInt32 count);
    UInt32 CountAudioFramesDone(UInt32 audioPos, UInt32* carry);
    UInt32 WritePsiIfDue(bool* wrote);
    UInt32 WriteFillerPacket();
    UInt32 WritePsiPacket(TsPacketGenerator* generator, const UInt8* area, PsiPlace* place, UInt32* counter,
                          const char* name);
    UInt32 WritePcrPacket();
    UInt32 WriteNullPacket();
    UInt32 WriteVideoStartPacket(const PictureDesc& desc, UInt32 headerKind, UInt32 total, UInt32 payload);
    UInt32 WriteVideoBurst(UInt32 count);
    UInt32 WriteVideoSingle(UInt32 payload, const char* name);
    UInt32 WriteAudioPacket(const NextAudio& next);
    // An audio opportunity; *sent when a packet went out.
    UInt32 AudioOpportunity(UInt32* audioPos, bool* sent);
    void Advance(UInt32 slots);
    UInt32 CopyToTs(const UInt8* bytes, UInt32 n);
    UInt32 AddListItemEs(bool video, UInt32 n);
    UInt32 AddListItem(const UInt8* source, UInt32 n);
    static bool NextSegment(Position* p);
    void ResetPosition(Position* p, MuxStreamList* list);
    // Processor write into a packet already placed, across its segment end.
    static void PatchPacket(const PsiPlace& place, UInt32 offset, const UInt8* bytes, UInt32 n);
    PsiPlace PlaceHere() const;

    void CloseEpUnit();
    UInt32 WriteEpInfo();
    UInt32 WriteRuvInfo();
    UInt32 CommitPackets();
    UInt32 ReleaseInputs(UInt32 videoInfos, UInt32 audioFrames);
    UInt32 ReleaseAllInfos();
    UInt32 Fail(UInt32 code, const char* message, UInt32 site) const;
    void Trace(UInt32 event) const;
    void ResetEpUnit();
    void ResetRuv();

    MultiplexInitParam m_initParam;
    MultiplexMuxParam m_muxParam;
    bool mb_muxParamSet;

    EpInfoOutputPlug* mp_epInfoPlug;
    RuvInfoOutputPlug* mp_ruvInfoPlug;
    EncodeVideoInfoInputPlug* mp_videoInfoPlug;
    EncodeAudioInfoInputPlug* mp_audioInfoPlug;
    HdAvcTsOutputPlug* mp_tsPlug;
    VideoEsInputPlug* mp_videoEsPlug;
    AudioEsInputPlug* mp_audioEsPlug;

    BaseList* mp_epuInfoList;
    BaseList* mp_ruvInfoList;
    BaseList* mp_videoInfoList;
    BaseList* mp_audioInfoList;
    MuxStreamList* mp_tsList;
    MuxStreamList* mp_videoEsList;
    MuxStreamList* mp_audioEsList;

    DmacLinkedList* mp_dma;
    UInt8* mp_templates;
    TsPacketGenerator* mp_videoGen;
    TsPacketGenerator* mp_audioGen;
    TsPacketGenerator* mp_patGen;
    TsPacketGenerator* mp_pmtGen;
    TsPacketGenerator* mp_pcrGen;
    TsPacketGenerator* mp_sitGen;
    TsPacketGenerator* mp_nullGen;

    EncodeBufferModel m_videoModel;
    FrameTimeTable m_audioModel;
    UInt64 m_sysClock;
    UInt32 m_arrivalClock;
    UInt32 m_frameDuration;
    UInt32 m_patCount, m_pmtCount, m_pcrCount, m_sitCount, m_audioWindow;
    bool mb_videoOffsetSet, mb_audioOffsetSet;
    UInt32 m_videoFirst, m_audioFirst;  // the encoder's first stamp of each stream (low 32 bits)

    Position m_out, m_videoIn, m_audioIn;
    UInt32 m_stepPackets, m_stepVideoBytes, m_stepAudioBytes;
    UInt32 m_picAudioPackets;
    PsiPlace m_patPlace, m_pmtPlace, m_sitPlace;
    AudioFrame m_audioTable[kAudioTableMax + 1];
    UInt32 m_audioTableNum;
    NextAudio m_nextAudio;
    UInt32 m_audioCarry;
    UInt32 m_prevKind;
    // The PES_packet_length field of a first field: its packet's place and its offset there.
    PsiPlace m_pesLengthPlace;
    UInt32 m_pesLengthOffset;
    UInt32 m_pesLengthValue;
    EpUnit m_ep;
    Ruv m_ruv;
    UInt32 m_epuInRuv;
    UInt64 m_divideBytes;
    Statistics m_stat;
    UInt32 m_notReadyCount;
    bool mb_audioEnd;
};

static_assert(sizeof(HdAvcMultiplexFilter::VideoInfoRecord) == 40, "video information record");
static_assert(sizeof(HdAvcMultiplexFilter::AudioInfoRecord) == 12, "audio information record");
