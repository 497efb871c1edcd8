// HdAvcIpicMultiplexFilter: the transport-stream multiplexer of one disc-menu page. One run
// takes one encoded I picture (a frame or a pair of fields) and hands the menu-picture
// writer a fixed number of source packets: PAT, PMT, SIT and PCR (each marked
// discontinuous at the page's start), the picture's PES packet, a run of null packets
// reserved for the page's interactive-graphics stream, then filler up to the page's packet
// count; with them one EP record and one RUV record. Every time comes from the parameter.
// The picture's bytes are copied by DMA descriptors run once a page.
//
// Threads: everything runs on the multiplexer's thread; SetParam comes from the creator
// while stopped.
#pragma once

#include "mpr/filter/mux/base/base_multiplex_filter.h"
#include "mpr/filter/mux/base/encode_buffer_model.h"
#include "mpr/filter/mux/base/mux_stream_list.h"
#include "mpr/filter/mux/base/ruv_table.h"
#include "mpr/filter/mux/hdavc/hdavc_multiplex_filter.h"
#include "mpr/filter/mux/hdavc/ts_packet_generator.h"
#include "mpr/filter/typed_plugs.h"

class DmacLinkedList;

struct IpicMultiplexInitParam {
    void* linkListAreaAdr;
    UInt32 linkListAreaSize;
    Int64 linkListAreaAdrOffset;
    Int64 memOffsetTs;
    Int64 memOffsetVideoEs;
    UInt32 videoInfoListNum;
    UInt32 tsListNum;
    UInt32 videoEsListNum;
    UInt32 reserved;
};

struct IpicMultiplexMuxParam {
    UInt32 tvSystem;     // 0 NTSC, else PAL
    UInt32 pictureType;  // 0 interlace, 1 progressive
    UInt32 videoType;    // 1 MPEG-2, else AVC
    UInt32 aspectRatio;  // 0 4:3, 1 16:9
    UInt16 videoPid, igPid, pmtPid, reserved;
    // The picture time, as the database gives it for a menu page.
    UInt32 videoStartPts31_0, videoStartPts32;
    UInt32 videoStartDts31_0, videoStartDts32;
    UInt32 startScrBase31_0, startScrBase32;
    UInt32 startScrExtension;
    UInt32 startArrivalTime;
    UInt32 maxEpPacketCnt;        // source packets of the page
    UInt32 maxGraphicsPacketCnt;  // null packets for the graphics after the picture
};

class HdAvcIpicMultiplexFilter : public BaseMultiplexFilter {
public:
    enum Result : UInt32 {
        ER_PARAM = 0x6e000001, ER_STATE = 0x6e000002, ER_PLUG = 0x6e000006, ER_VINFO_CHECK = 0x6e000008,
        ER_VINFO_GET = 0x6e000009, ER_VES_SIZE = 0x6e00000c, ER_VES_CONSUMED = 0x6e00000d, ER_TS_SIZE = 0x6e000010,
        ER_TS_WRITTEN = 0x6e000011, ER_EPU_GET = 0x6e000012, ER_RUV_GET = 0x6e000013, ER_VINFO_PTR = 0x6e000014,
        ER_VES_PTR = 0x6e000016, ER_TS_PTR = 0x6e000018, ER_EPU_PTR = 0x6e000019, ER_RUV_PTR = 0x6e00001a,
        ER_VES_RELEASE = 0x6e00001b, ER_TS_COMMIT = 0x6e00001d, ER_VINFO_RELEASE = 0x6e00001e,
        ER_EPU_COMMIT = 0x6e000020, ER_RUV_COMMIT = 0x6e000021, ER_FRAME = 0x6e000022, ER_COUNT_OVER = 0x6e000027,
        ER_NOT_READY = 0x6e000028, ER_PACKET_SIZE = 0x6e000029, ER_NO_PARAM = 0x6e00002b,
        ER_SENT_TOO_MUCH = 0x50000002
    };
    static constexpr UInt32 kLogMain = 134;
    static constexpr UInt32 kMaxFrameSize = 3750000;
    static constexpr UInt32 kNotReadyLimit = 200;
    static constexpr UInt32 kLoopLimit = 30000;
    static constexpr UInt32 kFirstPayloadPts = 168;     // room for a 14-byte header and a 2-byte field
    static constexpr UInt32 kFirstPayloadPtsDts = 163;  // a 19-byte header and a 2-byte field
    // This multiplexer's copy of the PES header sizes (kinds 1, 3, 8 and 9 used).
    static constexpr UInt32 m_pesHeaderSizeTable[10] = {9, 14, 17, 19, 22, 13, 18, 21, 0, 0};

    using VideoInfoRecord = HdAvcMultiplexFilter::VideoInfoRecord;

    HdAvcIpicMultiplexFilter(ThreadInfo::Tid tid, const IpicMultiplexInitParam* param);
    ~HdAvcIpicMultiplexFilter() override;

    UInt32 SetParam(const IpicMultiplexMuxParam* param);

    EpInfoOutputPlug* GetEpInfoOutputPlug() { return mp_epInfoPlug; }
    RuvInfoOutputPlug* GetRuvInfoOutputPlug() { return mp_ruvInfoPlug; }
    EncodeVideoInfoInputPlug* GetEncodeVideoInfoInputPlug() { return mp_videoInfoPlug; }
    HdAvcTsOutputPlug* GetHdAvcTsOutputPlug() { return mp_tsPlug; }
    VideoEsInputPlug* GetVideoEsInputPlug() { return mp_videoEsPlug; }
    UInt32 ConnectEpInfoOutputPlug(EpInfoInputPlug* peer) { return mp_epInfoPlug->Connect(peer); }
    UInt32 ConnectRuvInfoOutputPlug(RuvInfoInputPlug* peer) { return mp_ruvInfoPlug->Connect(peer); }
    UInt32 ConnectEncodeVideoInfoInputPlug(EncodeVideoInfoOutputPlug* peer) { return mp_videoInfoPlug->Connect(peer); }
    UInt32 ConnectHdAvcTsOutputPlug(HdAvcTsInputPlug* peer) { return mp_tsPlug->Connect(peer); }
    UInt32 ConnectVideoEsInputPlug(VideoEsOutputPlug* peer) { return mp_videoEsPlug->Connect(peer); }
    UInt32 DisconnectEpInfoOutputPlug() { return mp_epInfoPlug->Disconnect(); }
    UInt32 DisconnectRuvInfoOutputPlug() { return mp_ruvInfoPlug->Disconnect(); }
    UInt32 DisconnectEncodeVideoInfoInputPlug() { return mp_videoInfoPlug->Disconnect(); }
    UInt32 DisconnectHdAvcTsOutputPlug() { return mp_tsPlug->Disconnect(); }
    UInt32 DisconnectVideoEsInputPlug() { return mp_videoEsPlug->Disconnect(); }

    struct Statistics {
        UInt32 totalRuvNum, totalEpuNum, totalPacketNum;
        UInt64 totalTsSize, totalVideoEsSize;
        UInt32 totalVideoFieldNum;
        UInt32 multiplexMs, dmaMs;
    };
    const IpicMultiplexInitParam& GetInitParam() const { return m_initParam; }
    const IpicMultiplexMuxParam& GetMuxParam() const { return m_muxParam; }
    const Statistics& GetStatistics() const { return m_stat; }
    UInt32 GetNotReadyCount() const { return m_notReadyCount; }
    // "Multiplex REC Info" on the console.
    void PrintRecInfo() const;

protected:
    UInt32 Run() override;
    UInt32 Stop() override;
    UInt32 ForceStop() override;
    UInt32 CheckExecutableMultiplex(UInt32* p_notReady) override;
    UInt32 Multiplex(UInt32* p_end) override;

private:
    struct Picture {
        UInt32 size;
        UInt32 targetVbrBufferValue, guaranteedVbrBufferValue;
        UInt32 kind;
        UInt32 infos;  // information entries of the picture (2 for a field pair)
    };
    struct EpUnit {
        UInt32 packets, firstRefEndAddressOffset, firstVideoPacketOffset;
        UInt32 videoBytes, pictures;
        UInt64 picturePts, minPts, maxPts, lastDts;
        UInt64 scrBase;
        UInt32 scrExtension;
        UInt8* startAddress;
        UInt32 targetVbrBufferValue, guaranteedVbrBufferValue, level;
    };
    struct Ruv {
        bool open, end;
        UInt32 epuNum;
        UInt8* topAddress;
        UInt32 size;
        UInt32 targetVbrBufferValue, guaranteedVbrBufferValue, level;
        UInt64 videoEndPts, videoEndDts, scrBase;
        UInt32 scrExtension;
    };

    UInt32 GetVideoFrameInfo(Picture* picture);
    UInt32 WriteVideoFrame(const Picture& picture);
    UInt32 ReserveGraphicsPackets(UInt32 count);
    UInt32 PadToEpSize();
    UInt32 WritePsiIfDue();
    UInt32 WritePsiPacket(TsPacketGenerator* generator, UInt32 table, bool* discontinuity, UInt32* counter);
    UInt32 WritePcrPacket();
    UInt32 WriteNullPacket();
    UInt32 WriteVideoPacket(const Picture& picture, UInt32 kind, UInt32 payload);
    UInt32 PacketDone(UInt32 before);
    void Advance();
    void NoteClock();
    UInt32 WriteEpInfo();
    UInt32 WriteRuvInfo();
    UInt32 ReleaseInputs(const Picture& picture);
    UInt32 Fail(UInt32 code, const char* message, UInt32 site) const;
    void Trace(UInt32 event) const;
    void ResetEpUnit();

    IpicMultiplexInitParam m_initParam;
    IpicMultiplexMuxParam m_muxParam;
    bool mb_muxParamSet;

    EpInfoOutputPlug* mp_epInfoPlug;
    RuvInfoOutputPlug* mp_ruvInfoPlug;
    EncodeVideoInfoInputPlug* mp_videoInfoPlug;
    HdAvcTsOutputPlug* mp_tsPlug;
    VideoEsInputPlug* mp_videoEsPlug;

    BaseList* mp_epuInfoList;
    BaseList* mp_ruvInfoList;
    BaseList* mp_videoInfoList;
    MuxStreamList* mp_tsList;
    MuxStreamList* mp_videoEsList;

    DmacLinkedList* mp_dma;
    TsPacketGenerator* mp_videoGen;
    TsPacketGenerator* mp_patGen;
    TsPacketGenerator* mp_pmtGen;
    TsPacketGenerator* mp_pcrGen;
    TsPacketGenerator* mp_sitGen;
    TsPacketGenerator* mp_nullGen;

    EncodeBufferModel m_videoModel;
    UInt64 m_sysClock;
    UInt32 m_arrivalClock;
    UInt32 m_frameDuration;
    UInt32 m_pcrCount, m_patCount, m_pmtCount, m_sitCount;
    bool mb_pcrDisc, mb_patDisc, mb_pmtDisc, mb_sitDisc;
    UInt32 m_runPackets;
    EpUnit m_ep;
    Ruv m_ruv;
    Statistics m_stat;
    UInt32 m_notReadyCount;
};
