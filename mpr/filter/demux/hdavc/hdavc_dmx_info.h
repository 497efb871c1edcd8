// The demultiplex information of the AVCHD playback graph: one record per stretch of
// transport stream (one EP unit) that the stream reader placed in the stream cache, from the
// reader to the demultiplexer through the DMXInfo plugs.
#pragma once

#include "mpr/utils/mpr_types.h"

enum HdAvcVideoCodec : UInt32 {
    VIDEO_CODEC_MPEG_1 = 0,
    VIDEO_CODEC_MPEG_2 = 1,
    VIDEO_CODEC_MPEG_4 = 2,
    VIDEO_CODEC_AVC = 3,
    VIDEO_CODEC_AVC_BSF = 4
};

enum HdAvcAudioCodec : UInt32 {
    AUDIO_CODEC_DOLBY_AC3 = 0,
    AUDIO_CODEC_LPCM = 1,
    AUDIO_CODEC_AAC_24KHZ = 2,
    AUDIO_CODEC_AAC_48KHZ = 3
};

struct HdAvcDmxInfo {
    enum Type : UInt32 { NORMAL = 0, ERROR = 1, TERMINATE = 2 };

    UInt32 InfoType;
    UInt32 size;  // bytes of transport stream, a multiple of 192
    UInt32 VideoPid;
    UInt32 m_typeOfVideo;  // HdAvcVideoCodec
    UInt32 AudioPid;
    UInt32 m_typeOfAudio;  // HdAvcAudioCodec
    bool b_audioEnable;
    UInt32 videoFrameDuration;  // 90 kHz ticks
    bool b_demuxEnd;            // the last stretch before a stream end: partial audio is flushed
    bool b_onlyI;               // only the stretch's first video PES packet
    bool b_bufferDiscontinuity; // the stretch does not continue the previous one
};
