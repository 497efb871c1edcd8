// The codec parameters of an MP4 recording per recording mode: Mp4VideoTrackForWriter and
// Mp4AudioTrackForWriter fill, from the write attribute's settings, the records the writer
// hands the MP4 library (time scales, track size, profile entries, sample descriptions,
// elementary-stream descriptor parameters, the AVC configuration). A value outside the
// tables is reported as 0x50000002; that step's fields keep what they held.
#pragma once

#include "mp4lib/mp4lib.h"
#include "mpr/filter/mp4lib_if/mp4lib_if.h"
#include "mpr/utils/mpr_types.h"

class Mp4VideoTrackForWriter {
public:
    struct Param {
        UInt32 recMode;
        UInt32 tvSystem;
        UInt32 videoType;  // 2 MPEG-4 Visual, 3 AVC
        UInt32 aspectRatio;
        UInt16 resolutionX, resolutionY;
        UInt32 pictureType;  // 0 interlaced, 1 progressive
    };
    static constexpr UInt32 ER_PARAM = 0x50000002;

    Mp4VideoTrackForWriter();
    UInt32 SetParam(const Param* param);
    // The last SetParam found the recording in the profile table (else the profile entry
    // is what an earlier recording left).
    bool IsProfileKnown() const { return mb_profileKnown; }

    UInt32 m_timeScale;
    UInt32 m_trackWidth;   // 16.16
    UInt32 m_trackHeight;  // 16.16
    UInt32 m_syncInfoType;
    UInt32 m_sampleDuration;
    UInt32 m_profile[10];
    qmf_VideoSampleDesParam m_sampleDes;
    Mp4libIf::EsParam m_esParam;
    UInt8 m_avcConfig[4];

private:
    bool mb_profileKnown;
};

class Mp4AudioTrackForWriter {
public:
    struct Param {
        UInt32 audioType;  // 2 AAC 24 kHz, 3 AAC 48 kHz
        UInt32 audioChannelCount;
    };
    static constexpr UInt32 ER_PARAM = 0x50000002;

    Mp4AudioTrackForWriter();
    UInt32 SetParam(const Param* param);

    UInt32 m_timeScale;
    UInt32 m_profile[8];
    qmf_AudioSampleDesParam m_sampleDes;
    Mp4libIf::EsParam m_esParam;
};
