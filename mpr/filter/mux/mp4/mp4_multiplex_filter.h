// Mp4MultiplexFilter: the multiplexer of an MP4 recording graph, between the movie encoder
// interface and Mp4MovieWriterFilter. It cuts the encoder's access units into multiplex
// units (a group of pictures, at most one second of video, with the audio that covers the
// same time), copies each unit's video and then audio bytes into the writer's stream ring,
// extracts the AVC parameter sets and MPEG-4 decoder-specific data into the writer's
// out-of-band area, fills the writer's write-information tables and groups units into write
// units. It ends the recording itself when the file or its metadata would grow too large.
//
// Threads: everything runs on the multiplexer's thread (the base's pacing loop); the plug
// calls run synchronously into the encoder interface and the writer.
#pragma once

#include <vector>

#include "mpr/codec/movie_decoder_if.h"
#include "mpr/filter/mux/base/base_multiplex_filter.h"
#include "mpr/filter/typed_plugs.h"
#include "mpr/filter/write/mp4/mp4_writer_table.h"

class Mp4MultiplexFilter : public BaseMultiplexFilter {
public:
    struct InitParam {
        void* linkListAreaAdr;
        UInt32 linkListAreaSize;
        UInt32 linkListAreaAdrOffset;
        UInt64 memOffsetStreamBuf;
        UInt64 memOffsetVideoEs;
        UInt64 memOffsetAudioEs;
        UInt32 videoWriteInfoListCount;
        UInt32 audioWriteInfoListCount;
        UInt32 outBandParamListCount;
        UInt32 writeUnitListCount;
        UInt32 videoInfoListCount;
        UInt32 audioInfoListCount;
        UInt32 streamBufListCount;
        UInt32 videoEsListCount;
        UInt32 audioEsListCount;
        UInt32 writeUnitMaxSize;
    };
    struct MuxParam {
        UInt32 tvSystem;    // 0 NTSC, 1 PAL
        UInt32 codingType;  // 2 MPEG-4 Visual, 3 AVC
        UInt32 recMode;
        UInt32 audioSamplingFreq;
    };
    enum Result : UInt32 {
        ER_ESTIMATE = 0x61000002, ER_CODING_TYPE = 0x61000003, ER_AUDIO_INFO = 0x61000004,
        ER_VIDEO_ES = 0x61000005, ER_AUDIO_ES = 0x61000006, ER_STREAM_BUF = 0x61000007,
        ER_WRITE_INFO = 0x61000008, ER_WRITE_UNIT = 0x6100000a, ER_OB_LIST = 0x6100000b,
        ER_OB_PARAM = 0x6100000c, ER_VIDEO_XFER = 0x6100000d, ER_AUDIO_XFER = 0x6100000e,
        ER_OB_EXTRACT = 0x6100000f, ER_SAMPLING_FREQ = 0x61000010, ER_INFO_TYPE = 0x61000011,
        ER_OB_TYPE = 0x61000012, ER_NO_INPUT = 0x61000013, ER_SIZE_LIMIT = 0x61000014
    };
    static constexpr UInt32 kLogMain = 132;
    static constexpr UInt32 kUnitSpan = 90000;          // 90 kHz ticks
    static constexpr UInt32 kMetaLimit = 2096352;       // bytes of estimated metadata
    static constexpr UInt32 kStreamLimit = 0x7FE00000;  // 2 GiB less 2 MiB
    static constexpr UInt32 kUnitsPerWriteUnit = 10;
    static constexpr UInt32 kNotExecutableLimit = 600;
    static constexpr Int64 kLookWaitNs = 100 * 1000000;  // the wait between two looks

    Mp4MultiplexFilter(const InitParam* param, ThreadInfo::Tid tid);
    ~Mp4MultiplexFilter() override;

    UInt32 SetParam(const MuxParam* param);
    // The file's limits: stream bytes, and the estimated bytes of the movie resource, past
    // which the recording ends with its last write unit (kStreamLimit and kMetaLimit unless
    // changed; a test lowers them to reach them in seconds).
    void SetSizeLimits(UInt32 streamBytes, UInt32 metaBytes) {
        m_streamLimit = streamBytes;
        m_metaLimit = metaBytes;
    }

    UInt32 ConnectVideoWriteInfoOutputPlug(Mp4VideoWriteInfoInputPlug* peer) { return mp_vwOut->Connect(peer); }
    UInt32 ConnectAudioWriteInfoOutputPlug(Mp4AudioWriteInfoInputPlug* peer) { return mp_awOut->Connect(peer); }
    UInt32 ConnectMovieStreamOutputPlug(Mp4MovieStreamInputPlug* peer) { return mp_streamOut->Connect(peer); }
    UInt32 ConnectOutBandParamListOutputPlug(Mp4OutBandParamListInputPlug* peer) { return mp_obListOut->Connect(peer); }
    UInt32 ConnectWriteUnitInfoOutputPlug(Mp4WriteUnitInfoInputPlug* peer) { return mp_wuOut->Connect(peer); }
    UInt32 ConnectOutBandParamDataOutputPlug(Mp4OutBandParamDataInputPlug* peer) { return mp_obDataOut->Connect(peer); }
    UInt32 ConnectVideoEsInputPlug(VideoEsOutputPlug* peer) { return mp_vesIn->Connect(peer); }
    UInt32 ConnectAudioEsInputPlug(AudioEsOutputPlug* peer) { return mp_aesIn->Connect(peer); }
    UInt32 ConnectEncodeVideoInfoInputPlug(EncodeVideoInfoOutputPlug* peer) { return mp_viIn->Connect(peer); }
    UInt32 ConnectEncodeAudioInfoInputPlug(EncodeAudioInfoOutputPlug* peer) { return mp_aiIn->Connect(peer); }
    UInt32 DisconnectVideoWriteInfoOutputPlug() { return mp_vwOut->Disconnect(); }
    UInt32 DisconnectAudioWriteInfoOutputPlug() { return mp_awOut->Disconnect(); }
    UInt32 DisconnectMovieStreamOutputPlug() { return mp_streamOut->Disconnect(); }
    UInt32 DisconnectOutBandParamListOutputPlug() { return mp_obListOut->Disconnect(); }
    UInt32 DisconnectWriteUnitInfoOutputPlug() { return mp_wuOut->Disconnect(); }
    UInt32 DisconnectOutBandParamDataOutputPlug() { return mp_obDataOut->Disconnect(); }
    UInt32 DisconnectVideoEsInputPlug() { return mp_vesIn->Disconnect(); }
    UInt32 DisconnectAudioEsInputPlug() { return mp_aesIn->Disconnect(); }
    UInt32 DisconnectEncodeVideoInfoInputPlug() { return mp_viIn->Disconnect(); }
    UInt32 DisconnectEncodeAudioInfoInputPlug() { return mp_aiIn->Disconnect(); }

    const InitParam& GetInitParam() const { return m_initParam; }
    const MuxParam& GetMuxParam() const { return m_muxParam; }
    UInt32 GetAudioSampleDuration() const { return m_audioSampleDuration; }
    UInt32 GetVideoFrameDuration() const { return m_videoFrameDuration; }
    UInt32 GetWriteUnitCount() const { return m_writeUnitCount; }
    UInt32 GetVideoDuration() const { return m_videoDuration; }
    UInt32 GetAudioDuration() const { return m_audioDuration; }

protected:
    UInt32 Run() override;
    UInt32 Stop() override;
    UInt32 ForceStop() override;
    UInt32 CheckExecutableMultiplex(UInt32* p_notExecutable) override;
    UInt32 Multiplex(UInt32* p_end) override;

private:
    struct Copy {
        UInt8* destination;
        const UInt8* source;
        UInt32 length;
    };
    UInt32 CheckVideo(UInt32 count, UInt32* p_duration, bool* p_cut);
    UInt32 Transfer(BaseList* source, BaseList* stream, UInt32 bytes);
    UInt32 ExtractOutBand(UInt32* p_stored);
    // Reads n bytes from the head of the out-of-band transfer list into out (null: drops them).
    bool TakeBytes(UInt32 n, UInt8* out);
    UInt32 EstimateMeta(UInt32* p_size) const;
    UInt32 Fail(UInt32 code, int line) const;
    static UInt32 Sum(const BaseList* list);

    InitParam m_initParam;
    MuxParam m_muxParam;
    UInt32 m_videoFrameDuration;
    UInt32 m_syncInfoType;
    UInt32 m_audioSampleDuration;
    UInt32 m_videoDuration;
    UInt32 m_audioDuration;
    UInt64 m_streamSize;
    UInt32 m_streamLimit = kStreamLimit, m_metaLimit = kMetaLimit;
    // The largest unit (video and audio bytes of one pass) of the recording so far: the size
    // limit keeps room for the next unit, which is not yet known, as large as this one.
    UInt64 m_largestUnitBytes = 0;
    UInt32 m_unitVideoCount, m_unitAudioCount, m_unitVideoBytes, m_unitAudioBytes;
    UInt32 m_pendingVideoDuration, m_pendingAudioDuration;
    UInt32 m_wuSize, m_wuVideoCount, m_wuAudioCount;
    UInt8* mp_wuTop;
    bool mb_videoEnd, mb_audioEnd, mb_sizeLimit;
    UInt32 m_writeUnitCount, m_unitsSinceWriteUnit, m_notExecutableCount;
    Int64 m_lastCountedLookNs = 0;  // machine time of the last look the limit counted

    Mp4VideoWriteInfoOutputPlug* mp_vwOut;
    Mp4AudioWriteInfoOutputPlug* mp_awOut;
    Mp4MovieStreamOutputPlug* mp_streamOut;
    Mp4OutBandParamListOutputPlug* mp_obListOut;
    Mp4WriteUnitInfoOutputPlug* mp_wuOut;
    Mp4OutBandParamDataOutputPlug* mp_obDataOut;
    VideoEsInputPlug* mp_vesIn;
    AudioEsInputPlug* mp_aesIn;
    EncodeVideoInfoInputPlug* mp_viIn;
    EncodeAudioInfoInputPlug* mp_aiIn;

    BaseList* mp_vwList;
    BaseList* mp_awList;
    BaseList* mp_streamList;
    BaseList* mp_obList;
    BaseList* mp_wuList;
    BaseList* mp_obDataList;
    BaseList* mp_vesList;
    BaseList* mp_aesList;
    BaseList* mp_viList;
    BaseList* mp_aiList;
    BaseList* mp_videoXfer;
    BaseList* mp_videoSource;
    BaseList* mp_obXfer;
    BaseList* mp_obEntries;
    // The copies of one unit; the processor runs them (no DMA chain on this host).
    std::vector<Copy> m_copies;
};
