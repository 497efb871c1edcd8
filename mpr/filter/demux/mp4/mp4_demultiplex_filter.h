// Mp4DemultiplexFilter: between the MP4 movie reader filter and the movie decoder. Per
// interleave unit it takes the video and audio read information and the file bytes the
// reader placed in the stream cache, copies each access unit into the decoder's video or
// audio elementary-stream ring by one chained DMA transfer (the AVC parameter sets, each
// with its 4-byte length, or the MPEG-4 decoder-specific information written ahead of the
// access unit that needs them), then gives the decoder one information record per access
// unit or marker. A unit moves only when both rings can take all of it.
//
// Threads: the base's; the plug calls enter the peers' callbacks on this filter's thread.
#pragma once

#include "mpr/codec/dmac_lib.h"
#include "mpr/codec/movie_decoder_if.h"
#include "mpr/filter/demux/base/base_demultiplex_filter.h"
#include "mpr/filter/demux/base/dmx_stream_list.h"
#include "mpr/filter/read/mp4/mp4_read_records.h"

struct Mp4DmxInitParam {
    void* linkListAreaAdr;
    UInt32 linkListAreaSize;
    Int64 linkListAreaAdrOffset;  // virtual minus physical
    Int64 memOffsetStream;        // of the stream cache
    Int64 memOffsetVideoEs;
    Int64 memOffsetAudioEs;
    UInt32 videoReadInfoListCount;  // 340
    UInt32 audioReadInfoListCount;  // 280
    UInt32 outBandParamListCount;   // 256
    UInt32 videoInfoListCount;      // 300
    UInt32 audioInfoListCount;      // 300
    UInt32 streamListCount;         // 1280
    UInt32 videoEsListCount;        // 2
    UInt32 audioEsListCount;        // 2
};

class Mp4DemultiplexFilter : public BaseDemultiplexFilter {
public:
    enum Result : UInt32 {
        ER_VES_WRITE_PTR = 0x5d000002, ER_AES_WRITE_PTR = 0x5d000003, ER_VES_WRITE_SIZE = 0x5d000004,
        ER_AES_WRITE_SIZE = 0x5d000005, ER_VINFO_WRITE_PTR = 0x5d000006, ER_AINFO_WRITE_PTR = 0x5d000007,
        ER_VINFO_WRITE_SIZE = 0x5d000008, ER_AINFO_WRITE_SIZE = 0x5d000009, ER_STREAM_READ_SIZE = 0x5d00000b,
        ER_VREAD_DEL = 0x5d00000e, ER_AREAD_DEL = 0x5d00000f, ER_VINFO_ENTRY = 0x5d000010,
        ER_AINFO_ENTRY = 0x5d000011, ER_OB_BLOCK = 0x5d000012, ER_INFO_TYPE = 0x5d000013, ER_STREAM_KIND = 0x5d000014
    };
    static constexpr UInt32 kLogLevel = 0x100;
    static constexpr UInt32 kAvcLengthField = 4;

    Mp4DemultiplexFilter(const Mp4DmxInitParam* param, ThreadInfo::Tid tid);
    ~Mp4DemultiplexFilter() override;

    Mp4VideoReadInfoInputPlug* GetMp4VideoReadInfoInputPlug() { return mp_vReadIn; }
    Mp4AudioReadInfoInputPlug* GetMp4AudioReadInfoInputPlug() { return mp_aReadIn; }
    Mp4MovieStreamInputPlug* GetMp4MovieStreamInputPlug() { return mp_streamIn; }
    Mp4OutBandParamInfoInputPlug* GetMp4OutBandParamInfoInputPlug() { return mp_obIn; }
    VideoEsOutputPlug* GetVideoEsOutputPlug() { return mp_vesOut; }
    AudioEsOutputPlug* GetAudioEsOutputPlug() { return mp_aesOut; }
    DecodeVideoInfoOutputPlug* GetDecodeVideoInfoOutputPlug() { return mp_vInfoOut; }
    DecodeAudioInfoOutputPlug* GetDecodeAudioInfoOutputPlug() { return mp_aInfoOut; }

    UInt32 ConnectMp4VideoReadInfoInputPlug(Mp4VideoReadInfoOutputPlug* peer) { return mp_vReadIn->Connect(peer); }
    UInt32 ConnectMp4AudioReadInfoInputPlug(Mp4AudioReadInfoOutputPlug* peer) { return mp_aReadIn->Connect(peer); }
    UInt32 ConnectMp4MovieStreamInputPlug(Mp4MovieStreamOutputPlug* peer) { return mp_streamIn->Connect(peer); }
    UInt32 ConnectMp4OutBandParamInfoInputPlug(Mp4OutBandParamInfoOutputPlug* peer) { return mp_obIn->Connect(peer); }
    UInt32 ConnectVideoEsOutputPlug(VideoEsInputPlug* peer) { return mp_vesOut->Connect(peer); }
    UInt32 ConnectAudioEsOutputPlug(AudioEsInputPlug* peer) { return mp_aesOut->Connect(peer); }
    UInt32 ConnectDecodeVideoInfoOutputPlug(DecodeVideoInfoInputPlug* peer) { return mp_vInfoOut->Connect(peer); }
    UInt32 ConnectDecodeAudioInfoOutputPlug(DecodeAudioInfoInputPlug* peer) { return mp_aInfoOut->Connect(peer); }
    UInt32 DisconnectMp4VideoReadInfoInputPlug() { return mp_vReadIn->Disconnect(); }
    UInt32 DisconnectMp4AudioReadInfoInputPlug() { return mp_aReadIn->Disconnect(); }
    UInt32 DisconnectMp4MovieStreamInputPlug() { return mp_streamIn->Disconnect(); }
    UInt32 DisconnectMp4OutBandParamInfoInputPlug() { return mp_obIn->Disconnect(); }
    UInt32 DisconnectVideoEsOutputPlug() { return mp_vesOut->Disconnect(); }
    UInt32 DisconnectAudioEsOutputPlug() { return mp_aesOut->Disconnect(); }
    UInt32 DisconnectDecodeVideoInfoOutputPlug() { return mp_vInfoOut->Disconnect(); }
    UInt32 DisconnectDecodeAudioInfoOutputPlug() { return mp_aInfoOut->Disconnect(); }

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
    UInt32 SetReadErrorInfo();
    // One record of infoType on each decoder information output.
    UInt32 SetMarkerInfo(UInt8 infoType);
    UInt32 XferVideo(UInt32* p_streamBytes, UInt32* p_videoBytes);
    UInt32 SetOutBandParam(const BaseList* blocks, UInt32 prePsXferSize, UInt32* p_psXferSize);
    UInt32 WriteVideoEs(const UInt8* bytes, UInt32 length);
    UInt32 LengthFieldBytes(UInt32 parameterRecords) const;
    UInt32 Fail(UInt32 code, int line) const;

    UInt32 m_xferSize;
    UInt32 m_streamKind;
    UInt32 m_vInfoCountForXfer;
    UInt32 m_aInfoCountForXfer;
    UInt32 m_vXferSize;
    UInt32 m_aXferSize;
    UInt32 m_obXferSize;
    // The 4-byte lengths that AVC insertion adds ahead of each parameter set of the unit.
    UInt32 m_obLengthFieldSize;
    bool mb_isVideoFirst;

    Mp4VideoReadInfoInputPlug* mp_vReadIn;
    Mp4AudioReadInfoInputPlug* mp_aReadIn;
    Mp4MovieStreamInputPlug* mp_streamIn;
    Mp4OutBandParamInfoInputPlug* mp_obIn;
    VideoEsOutputPlug* mp_vesOut;
    AudioEsOutputPlug* mp_aesOut;
    DecodeVideoInfoOutputPlug* mp_vInfoOut;
    DecodeAudioInfoOutputPlug* mp_aInfoOut;
    BaseList* mp_vReadList;
    BaseList* mp_aReadList;
    BaseList* mp_obList;
    BaseList* mp_vInfoList;
    BaseList* mp_aInfoList;
    DmxStreamList* mp_streamList;
    DmxStreamList* mp_vesList;
    DmxStreamList* mp_aesList;
    DmacLinkedList* mp_link;
};
