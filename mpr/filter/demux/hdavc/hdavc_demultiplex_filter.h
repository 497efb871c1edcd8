// HdAvcDemultiplexFilter: the demultiplexer of the AVCHD movie playback graph. Per stretch
// of transport stream that the reader placed in the stream cache (one HdAvcDmxInfo record
// each) it parses the 192-byte source packets of the video and audio PIDs, notes every
// payload piece (physical address, kind, size) in its payload table and moves them with one
// chained DMA transfer into the decoder's elementary-stream rings; then it gives the decoder
// one video information record per video PES packet and one audio information record per
// group of audio PES packets (six for LPCM, one for AC-3), with a unit border record after
// each stretch, and the presentation-information maker one PiDemuxData record with the
// stretch's video time range. Up to four stretches are pending between parsing and their
// last record; a failing stretch behind others lets those through first.
//
// Threads: the base's; the plug calls enter the peers' callbacks on this filter's thread.
// The console reads the members from the monitor thread without a lock.
#pragma once

#include "mpr/codec/dmac_lib.h"
#include "mpr/filter/demux/base/base_demultiplex_filter.h"
#include "mpr/filter/demux/base/dmx_stream_list.h"
#include "mpr/filter/demux/hdavc/hdavc_dmx_info.h"
#include "mpr/filter/read/mp4/mp4_read_records.h"
#include "mpr/filter/typed_plugs.h"
#include "mpr/player/pi_make_filter.h"

class HdAvcDemultiplexFilter : public BaseDemultiplexFilter {
public:
    struct DmxInitParam {
        void* linkListAreaAdr;
        UInt32 linkListAreaSize;
        Int64 linkListAreaAdrOffset;  // virtual minus physical
        Int64 memOffsetTs;
        Int64 memOffsetVideoEs;
        Int64 memOffsetAudioEs;
        UInt32 videoInfoListNum;  // 300
        UInt32 audioInfoListNum;  // 300
        UInt32 tsListNum;         // 64
        UInt32 videoEsListNum;    // 2
        UInt32 audioEsListNum;    // 2
        UInt32 reserved;
    };

    enum Result : UInt32 {
        ER_PLUG = 0x5E000001,
        ER_VIDEO_ES_WRITE_SIZE = 0x5E000003,
        ER_AUDIO_ES_WRITE_SIZE = 0x5E000004,
        ER_TS_READ_SIZE = 0x5E000005,
        ER_ERROR_VIDEO_INFO = 0x5E000006,
        ER_ERROR_AUDIO_INFO = 0x5E000007,
        ER_DMX_INFO_READ_SIZE = 0x5E000008,
        ER_VIDEO_INFO_ASK = 0x5E00000C,
        ER_AUDIO_INFO_ASK = 0x5E00000D,
        ER_SYNC_BYTE = 0x5E000010,
        ER_PACKET_HEADER = 0x5E000011,  // adaptation field of 184 or more, or a PES header past the packet
        ER_PI_DEMUX_WRITE_SIZE = 0x5E000014,
        ER_PI_DEMUX_ASK = 0x5E000015,
        ER_DMX_INFO_GET = 0x5E000016,
        ER_DMX_INFO_READ = 0x5E000017,
        ER_TS_READ = 0x5E000018,
        ER_VIDEO_ES_ASK = 0x5E000019,
        ER_AUDIO_ES_ASK = 0x5E00001A,
        ER_SETINFO_VIDEO_ASK = 0x5E00001B,
        ER_SETINFO_AUDIO_ASK = 0x5E00001C,
        ER_VIDEO_INFO_FULL = 0x5E00001E,
        ER_AUDIO_INFO_FULL = 0x5E00001F,
        ER_VIDEO_TOO_LARGE = 0x5E000020,
        ER_AUDIO_TOO_LARGE = 0x5E000021,
        ER_PAYLOAD_TABLE = 0x5E000022,
        ER_TS_AREA = 0x5E000023,  // also the deferred error and the error PiDemuxData's status
        ER_NO_VIDEO = 0x5E000024
    };
    enum InfoKind : UInt8 { INFO_NORMAL = 0, INFO_BORDER = 3, INFO_ERROR = 4 };
    static constexpr UInt32 kLogMain = 135;
    static constexpr UInt32 kPacket = 192;
    static constexpr UInt32 kMaxPending = 4;
    static constexpr UInt32 kNone = 0xFFFFFFFF;
    static constexpr UInt32 kVideoUnitLimit = 0x480000;
    static constexpr UInt32 kAudioUnitLimit = 0x180000;
    static constexpr UInt32 kAc3FrameTicks = 2880;
    static constexpr UInt32 kLpcmFrameTicks = 450;
    static const UInt16 m_dolbyAc3FrameSizeTable[3 * 38];

    HdAvcDemultiplexFilter(ThreadInfo::Tid tid, const DmxInitParam* p_initParam);
    ~HdAvcDemultiplexFilter() override;

    // ---- plugs ------------------------------------------------------------------------------
    UInt32 ConnectDMXInfoInputPlug(DMXInfoOutputPlug* peer) { return mp_dmxInfoPlug->Connect(peer); }
    UInt32 ConnectHdAvcTsInputPlug(HdAvcTsOutputPlug* peer) { return mp_tsPlug->Connect(peer); }
    UInt32 ConnectDecodeVideoInfoOutputPlug(DecodeVideoInfoInputPlug* peer) { return mp_videoInfoPlug->Connect(peer); }
    UInt32 ConnectDecodeAudioInfoOutputPlug(DecodeAudioInfoInputPlug* peer) { return mp_audioInfoPlug->Connect(peer); }
    UInt32 ConnectVideoEsOutputPlug(VideoEsInputPlug* peer) { return mp_videoEsPlug->Connect(peer); }
    UInt32 ConnectAudioEsOutputPlug(AudioEsInputPlug* peer) { return mp_audioEsPlug->Connect(peer); }
    UInt32 ConnectPiDemuxDataOutputPlug(PiDemuxDataInputPlug* peer) { return mp_piDemuxDataPlug->Connect(peer); }
    UInt32 DisconnectDMXInfoInputPlug() { return mp_dmxInfoPlug->Disconnect(); }
    UInt32 DisconnectHdAvcTsInputPlug() { return mp_tsPlug->Disconnect(); }
    UInt32 DisconnectDecodeVideoInfoOutputPlug() { return mp_videoInfoPlug->Disconnect(); }
    UInt32 DisconnectDecodeAudioInfoOutputPlug() { return mp_audioInfoPlug->Disconnect(); }
    UInt32 DisconnectVideoEsOutputPlug() { return mp_videoEsPlug->Disconnect(); }
    UInt32 DisconnectAudioEsOutputPlug() { return mp_audioEsPlug->Disconnect(); }
    UInt32 DisconnectPiDemuxDataOutputPlug() { return mp_piDemuxDataPlug->Disconnect(); }
    DMXInfoInputPlug* GetDMXInfoInputPlug() { return mp_dmxInfoPlug; }
    HdAvcTsInputPlug* GetHdAvcTsInputPlug() { return mp_tsPlug; }
    DecodeVideoInfoOutputPlug* GetDecodeVideoInfoOutputPlug() { return mp_videoInfoPlug; }
    DecodeAudioInfoOutputPlug* GetDecodeAudioInfoOutputPlug() { return mp_audioInfoPlug; }
    VideoEsOutputPlug* GetVideoEsOutputPlug() { return mp_videoEsPlug; }
    AudioEsOutputPlug* GetAudioEsOutputPlug() { return mp_audioEsPlug; }
    PiDemuxDataOutputPlug* GetPiDemuxDataOutputPlug() { return mp_piDemuxDataPlug; }

    // ---- the console's ----------------------------------------------------------------------
    // The next NORMAL stretch starts by overwriting its first source packet with 0xFF.
    void ArmErrorInjection() { mb_errorInjection = true; }
    // The dump of "HDAVCD INFO".
    void Dump() const;
    const DmxInitParam& GetInitParam() const { return m_initParam; }
    const HdAvcDmxInfo& GetDmxInfo() const { return m_dmxInfo; }
    UInt32 GetPendingNum() const { return m_demultiplexedTsInfoInd; }
    UInt32 GetInfoUnit() const { return m_infoUnit; }

    // The AC-3 frame of a syncinfo (syncword, crc1, fscod and frmsizecod): its bytes, 0 for
    // the reserved sample-rate code 3 and for frame-size codes past the table (38 and up).
    static UInt32 Ac3FrameBytes(UInt8 fscodFrmsizecod);
    // The 90 kHz duration of the whole AC-3 frames in `bytes`: 0x5E00001F for a frame size of 0.
    static UInt32 Ac3Duration(UInt32 bytes, UInt32 frameBytes, UInt32* p_ticks);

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
    enum PayloadKind : UInt8 { PAYLOAD_VIDEO = 0, PAYLOAD_AUDIO = 1, PAYLOAD_SKIPPED = 2 };
    enum UnitKind : UInt32 { UNIT_NORMAL = 0, UNIT_ERROR = 1, UNIT_TERMINATE = 2 };
    struct Payload {
        UInt32 address;  // physical
        UInt8 kind;
        UInt16 size;
    };
    // A stretch between parsing and its last record.
    struct DemultiplexedTsInfo {
        UInt32 entries;        // payload entries not yet transferred
        UInt32 tsBytes;        // not yet released to the reader
        UInt32 videoDone;      // video bytes transferred and not yet described
        UInt32 audioDone;      // audio bytes committed and not yet described
        UInt32 videoRecords;   // of this stretch, still in the video table
        UInt32 audioRecords;   // of this stretch (borders too), still in the audio table
        UInt32 videoUnmarked;  // video bytes that no record describes (a PES begun before the stretch)
        UInt32 audioCommit;    // audio bytes still to commit
        UInt32 audioCarried;   // audio bytes lying uncommitted in the ring at the stretch's start
        bool b_demuxEnd;
        bool b_endOwed;          // the video border record is still to follow
        bool b_audio;            // audio was demultiplexed
        bool b_audioBorderOwed;  // an error stretch's audio borders are still to follow
        UInt32 kind;
    };
    struct PesHeader {
        bool b_pts = false, b_dts = false;
        UInt64 pts = 0, dts = 0;
        UInt32 headerBytes = 0;  // from the start code to the payload
    };
    struct AudioGroup {
        bool b_open = false;
        PesHeader header;
        UInt32 pesNum = 0;
        UInt32 bytes = 0;      // gathered
        UInt32 firstEntry = 0; // payload table index where the group's bytes of this stretch begin
        UInt32 bytesHere = 0;  // of them, gathered in this stretch
        bool b_startedHere = false;
    };
    struct TsCursor {
        UInt32 area = 0;
        UInt8* at = nullptr;
        UInt32 left = 0;  // in the current area
    };

    // Checks and list access.
    UInt32 Fail(UInt32 sub, const char* text, UInt32 code, int line) const;
    UInt32 FreeSlots(BaseOutputPlug* plug, BaseList* list, UInt32* p_slots) const;
    UInt32 FreeBytes(BaseOutputPlug* plug, DmxStreamList* list, UInt32* p_bytes) const;
    UInt32 TsBytes(UInt32* p_bytes);
    UInt32 ReadDmxInfo(bool* p_have);
    // The parse.
    UInt32 DemultiplexNormal();
    UInt32 PlaceCursor(TsCursor* cursor, UInt32 skip);
    UInt32 AdvanceCursor(TsCursor* cursor);
    UInt32 ParsePacket(const UInt8* packet, UInt32 physical, bool* p_stop);
    bool ParsePesHeader(const UInt8* at, UInt32 length, PesHeader* header) const;
    UInt32 AddPayload(UInt32 physical, UInt32 size, UInt8 kind);
    void RefreshAudioFrame(const UInt8* at, UInt32 length);
    void CloseVideoPes();
    bool CloseAudioGroup(UInt32 bytes);
    void OpenAudioGroup(const PesHeader& header);
    void EmitBorders();
    bool PutVideoInfo(const DecodeVideoInfo& info);
    bool PutAudioInfo(const DecodeAudioInfo& info);
    UInt64 AudioStart() const;
    void TrimAudioStart(UInt64 start);
    void SkipPayload(UInt32 from, UInt32 bytes, UInt8 kind);
    void TakeBackPartialFrame(UInt32 bytes);
    UInt32 NextEntry(UInt32 index) const { return index + 1 == m_linkedListMaxNum ? 0 : index + 1; }
    void ResetRange();
    UInt32 WritePiDemuxData(UInt32 status);
    void AppendPending(const DemultiplexedTsInfo& unit);
    void DropPending();
    UInt32 EntriesFrom(UInt32 index) const;
    void Trace(const char* label) const;

    DmxInitParam m_initParam;
    DMXInfoInputPlug* mp_dmxInfoPlug;
    DecodeVideoInfoOutputPlug* mp_videoInfoPlug;
    DecodeAudioInfoOutputPlug* mp_audioInfoPlug;
    HdAvcTsInputPlug* mp_tsPlug;
    VideoEsOutputPlug* mp_videoEsPlug;
    AudioEsOutputPlug* mp_audioEsPlug;
    PiDemuxDataOutputPlug* mp_piDemuxDataPlug;
    BaseList* mp_dmxInfoList;
    BaseList* mp_videoInfoList;
    BaseList* mp_audioInfoList;
    BaseList* mp_piDemuxDataList;
    DmxStreamList* mp_tsList;
    DmxStreamList* mp_videoEsList;
    DmxStreamList* mp_audioEsList;
    DmacLinkedList* mp_linkedList;

    HdAvcDmxInfo m_dmxInfo;
    // The payload table (a ring).
    Payload* mp_payload;
    UInt32 m_linkedListMaxNum;
    UInt32 m_payloadUsed, m_payloadRead, m_payloadWrite;
    // The information tables.
    DecodeVideoInfo* mp_videoInfoTable;
    UInt32 m_videoInfoListIndex, m_videoInfoBufMaxSize;
    DecodeAudioInfo* mp_audioInfoTable;
    UInt32 m_audioInfoListIndex, m_audioInfoBufMaxSize;
    // The pending stretches, oldest first.
    DemultiplexedTsInfo m_demultiplexedTsInfo[kMaxPending];
    UInt32 m_demultiplexedTsInfoInd;

    // The stretch being parsed.
    UInt32 m_unitVideoBytes, m_unitAudioBytes, m_unitEntries;
    UInt32 m_unitVideoUnmarked;
    UInt32 m_unitStartWrite;      // payload table index of the stretch's first entry
    UInt32 m_unitVideoTableStart, m_unitAudioTableStart;
    UInt32 m_unitCarried;         // audio bytes of the open group at the stretch's start
    UInt32 m_unitCarriedRecord;   // audio table index of the record that closed that group, or none
    UInt32 m_unitFirstGroupEntry; // payload index where the first group opened in the stretch begins
    bool mb_unitGroupOpened;
    bool mb_unitFirstVideo;
    UInt64 m_minPts, m_maxPts, m_firstPts;
    bool mb_havePts;
    // The video PES packet being parsed.
    bool mb_videoPesOpen;
    PesHeader m_videoPes;
    UInt32 m_videoPesBytes;
    bool mb_videoPesFirst;
    UInt32 m_videoPesFirstEntry;
    // Audio gathering.
    AudioGroup m_audioGroup;
    UInt32 m_audioGatherLimit;
    UInt32 m_audioFrameBytes, m_audioFrameTicks;
    UInt64 PRE_V_E_PTM, PRE_A_E_PTM;
    UInt32 m_remainApiBorderNum;

    bool mb_error;
    UInt32 m_deferredError;
    bool mb_terminated;
    UInt32 m_retryCount;
    volatile bool mb_errorInjection;
    UInt32 m_infoUnit;  // 0 EPU, 1 PES

    UInt64 m_totalVideoEsSize, m_totalAudioEsSize, m_totalTsSize;
    UInt32 m_totalDmxInfoNum, m_totalVideoInfoNum, m_totalAudioInfoNum, m_totalPktCnt;
    UInt32 m_totalDmxTime, m_totalXferTime;
};
