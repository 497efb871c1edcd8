// HdAvcIndexDemultiplexFilter: the transport-stream demultiplexer of the index (thumbnail)
// playback graph. One run takes one unit of the index reader (the bytes of one entry point's
// I picture in the stream cache and its HdAvcDmxInfo record), pulls the payload of the unit's
// video PID out of its 192-byte source packets, moves it by one chained DMA transfer into the
// decoder's video ring and gives the decoder one video information record per picture (the
// first PES packet of the unit for AVC, every PES packet of the unit for MPEG-2) and an end
// record, and the picture-information maker one PiDemuxData record with the unit's times.
// No audio, no scrambling check, no stream-error records. Its diagnostics go through the
// main demultiplexer's console (HdAvcDemultiplexMcmd).
//
// Threads: the base's; the plug calls enter the peers' callbacks on this filter's thread.
#pragma once

#include "mpr/filter/demux/base/base_demultiplex_filter.h"
#include "mpr/filter/demux/base/dmx_stream_list.h"
#include "mpr/filter/demux/hdavc/hdavc_dmx_info.h"
#include "mpr/filter/read/mp4/mp4_read_records.h"
#include "mpr/filter/typed_plugs.h"
#include "mpr/player/pi_make_filter.h"

class HdAvcIndexDemultiplexFilter : public BaseDemultiplexFilter {
public:
    struct DmxInitParam {
        void* linkListAreaAdr;
        UInt32 linkListAreaSize;
        Int64 linkListAreaAdrOffset;  // virtual minus physical
        Int64 memOffsetTs;
        Int64 memOffsetVideoEs;
        UInt32 videoInfoListNum;  // the index player: 24
        UInt32 tsListNum;         // 1
        UInt32 videoEsListNum;    // printed only: the list has 2 entries
    };

    enum Result : UInt32 {
        ER_PLUG = 0x5e000001,
        ER_VIDEO_ES_WRITE_SIZE = 0x5e000003,
        ER_TS_READ_SIZE = 0x5e000004,
        ER_ERROR_VIDEO_INFO = 0x5e000005,
        ER_DMX_INFO_READ_SIZE = 0x5e000006,
        ER_VIDEO_ES_POINTER = 0x5e000007,
        ER_TS_POINTER = 0x5e000008,
        ER_VIDEO_INFO_POINTER = 0x5e000009,
        ER_DMX_INFO_POINTER = 0x5e00000a,
        ER_DMA = 0x5e00000b,
        ER_ADAPTATION_FIELD = 0x5e00000d,
        ER_PAYLOAD_LENGTH = 0x5e00000e,
        ER_PI_DEMUX_WRITE_SIZE = 0x5e000010,
        ER_PI_DEMUX_POINTER = 0x5e000011,
        ER_DMX_INFO_GET = 0x5e000012,
        ER_DMX_INFO_CHECK = 0x5e000013,
        ER_TS_CHECK = 0x5e000014,
        ER_VIDEO_ES_CHECK = 0x5e000015,
        ER_SETINFO_VIDEO_CHECK = 0x5e000016,
        ER_SETINFO_PI_CHECK = 0x5e000017,
        ER_PI_DEMUX_STATUS = 0x5e000018,
        ER_NO_VIDEO = 0x5e000019
    };
    static constexpr UInt32 kLogMain = 135;
    static constexpr UInt32 kPassLimit = 0x1400000;  // bytes of stream one pass takes at most
    static constexpr UInt32 kVideoLimit = 0x47FFFF;  // elementary-stream bytes a pass may give
    static constexpr UInt32 kPictures = 64;

    HdAvcIndexDemultiplexFilter(ThreadInfo::Tid tid, const DmxInitParam* p_initParam);
    ~HdAvcIndexDemultiplexFilter() override;

    UInt32 ConnectDMXInfoInputPlug(DMXInfoOutputPlug* peer) { return mp_dmxInfoPlug->Connect(peer); }
    UInt32 ConnectHdAvcTsInputPlug(HdAvcTsOutputPlug* peer) { return mp_tsPlug->Connect(peer); }
    UInt32 ConnectDecodeVideoInfoOutputPlug(DecodeVideoInfoInputPlug* peer) { return mp_videoInfoPlug->Connect(peer); }
    UInt32 ConnectVideoEsOutputPlug(VideoEsInputPlug* peer) { return mp_videoEsPlug->Connect(peer); }
    UInt32 ConnectPiDemuxDataOutputPlug(PiDemuxDataInputPlug* peer) { return mp_piDemuxDataPlug->Connect(peer); }
    UInt32 DisconnectDMXInfoInputPlug() { return mp_dmxInfoPlug->Disconnect(); }
    UInt32 DisconnectHdAvcTsInputPlug() { return mp_tsPlug->Disconnect(); }
    UInt32 DisconnectDecodeVideoInfoOutputPlug() { return mp_videoInfoPlug->Disconnect(); }
    UInt32 DisconnectVideoEsOutputPlug() { return mp_videoEsPlug->Disconnect(); }
    UInt32 DisconnectPiDemuxDataOutputPlug() { return mp_piDemuxDataPlug->Disconnect(); }
    DecodeVideoInfoOutputPlug* GetDecodeVideoInfoOutputPlug() { return mp_videoInfoPlug; }
    VideoEsOutputPlug* GetVideoEsOutputPlug() { return mp_videoEsPlug; }
    PiDemuxDataOutputPlug* GetPiDemuxDataOutputPlug() { return mp_piDemuxDataPlug; }

    const DmxInitParam& GetInitParam() const { return m_initParam; }
    // For the cases: packets examined and pictures found in all.
    UInt32 GetTotalPacketCount() const { return m_totalPktCnt; }
    UInt32 GetTotalPictureCount() const { return m_totalPictures; }

protected:
    UInt32 Run() override;
    UInt32 Stop() override;
    UInt32 CheckExecutableDemultiplex(Int32* p_status) override;
    UInt32 demultiplex() override;
    UInt32 CheckExecutableXfer(Int32* p_status) override;
    UInt32 Xfer() override;
    UInt32 CheckExecutableSetInfo(Int32* p_status) override;
    UInt32 SetInfo() override;
    UInt32 SetErrorInfo() override;

private:
    struct TsHeader {
        UInt8 syncByte;
        bool transportErrorIndicator;
        bool payloadUnitStartIndicator;
        bool transportPriority;
        UInt16 pid;
        UInt8 transportScramblingControl;
        UInt8 adaptationFieldControl;
        UInt8 continuityCounter;
    };
    struct PesHeader {
        UInt8 ptsDtsFlags = 0;
        UInt64 pts = 0, dts = 0;
        UInt32 headerBytes = 0;
    };
    typedef UInt32 (HdAvcIndexDemultiplexFilter::*PidHandler)(UInt32 length, const TsHeader& header);
    struct PidEntry {
        UInt16 pid;
        PidHandler handler;
    };

    UInt32 Fail(UInt32 sub, const char* text, UInt32 code, int line, UInt32 value = 0) const;
    UInt32 CheckVideoInfoBuffer(UInt32 needed, bool* p_ready);
    UInt32 CheckPiDemuxData(UInt32 needed, bool* p_ready);
    UInt32 CheckDmxInfoBuffer(UInt32 needed, bool* p_ready);
    UInt32 CheckTsBuffer(UInt32 needed, bool* p_ready);
    UInt32 CheckVideoEsBuffer(UInt32 needed, bool* p_ready);
    UInt32 ParseAdaptationField(UInt32* p_bytes);
    UInt32 ParsePayloadVideo(UInt32 length, const TsHeader& header);
    UInt32 ParsePESPacketHeader(UInt32 length, PesHeader* header);
    void ClosePicture();

    DmxInitParam m_initParam;
    DMXInfoInputPlug* mp_dmxInfoPlug;
    DecodeVideoInfoOutputPlug* mp_videoInfoPlug;
    HdAvcTsInputPlug* mp_tsPlug;
    VideoEsOutputPlug* mp_videoEsPlug;
    PiDemuxDataOutputPlug* mp_piDemuxDataPlug;
    BaseList* mp_dmxInfoList;
    BaseList* mp_videoInfoList;
    BaseList* mp_piDemuxDataList;
    DmxStreamList* mp_tsList;
    DmxStreamList* mp_videoEsList;
    DmxLinkedList* mp_tmpLinkedList;

    UInt32 m_dmxSize = 0;
    UInt32 m_dmxSizeOnce = 0;
    UInt32 m_videoEsSize = 0;
    UInt32 m_videoPid = 0;
    PidEntry m_pidTable[16] = {};
    UInt32 m_pidNum = 0;
    DecodeVideoInfo m_picture{};
    bool mb_pictureOpen = false;
    DecodeVideoInfo m_pictures[kPictures] = {};
    UInt32 m_videoInfoNum = 0;
    PiDemuxData m_piDemuxData{};
    bool mb_entryPointPending = false;
    bool mb_unitComplete = false;
    bool mb_demuxDone = false;
    UInt32 m_processUnit = 1;  // 1 one PES packet a picture, 0 the whole unit
    UInt32 m_consumed = 0;     // bytes of the pass taken so far
    UInt64 m_totalVideoEsSize = 0, m_totalDmxSize = 0;
    UInt32 m_totalPictures = 0, m_totalPktCnt = 0;
};
