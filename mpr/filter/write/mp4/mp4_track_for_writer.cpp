/*
 * Fills the records for the MP4 library from one recording's settings by looking them up in tables
 * written out as if-chains. The video SetParam runs five steps in a fixed order, and each step
 * checks the settings for itself. A step that finds no match reports it and leaves its fields
 * alone, and the next step still runs. Step 5 depends on step 1, because it reads the frame rate
 * back from the stored profile entry. The audio SetParam makes one choice by audio type and
 * derives the rest from the channel count.
 */
#include "mpr/filter/write/mp4/mp4_track_for_writer.h"

#include <cstring>

#include "mpr/filter/write/mp4/mp4_writer_mcmd.h"

namespace {
constexpr const char* kVideoSrc = "write/mp4/mp4VideoTrackForWriter";
constexpr const char* kAudioSrc = "write/mp4/mp4AudioTrackForWriter";
constexpr UInt32 k2997 = 1964115;      // 29.97 in 16.16
constexpr UInt32 k14985 = 982057;      // 14.985 in 16.16
constexpr UInt32 k25 = 0x00190000;     // 25.0 in 16.16
constexpr UInt32 k72dpi = 0x00480000;
constexpr UInt32 k96dpi = 0x00600000;

// Prints the error under level 0x200 and hands the code back, so a step can either only report a
// miss or also make it its result.
UInt32 video_fail(int line) {
    Mp4WriterMcmd::PutErr(0x200, Mp4VideoTrackForWriter::ER_PARAM, kVideoSrc, line);
    return Mp4VideoTrackForWriter::ER_PARAM;
}
UInt32 audio_fail(int line) {
    Mp4WriterMcmd::PutErr(0x300, Mp4AudioTrackForWriter::ER_PARAM, kAudioSrc, line);
    return Mp4AudioTrackForWriter::ER_PARAM;
}
}  // namespace

// The zeroed profile matters: its rate word matches no rate in step 5, so a new object given an
// unknown recording answers ER_PARAM.
Mp4VideoTrackForWriter::Mp4VideoTrackForWriter()
    : m_timeScale(0), m_trackWidth(0), m_trackHeight(0), m_syncInfoType(0), m_sampleDuration(0), m_profile{},
      m_sampleDes{}, m_esParam{}, m_avcConfig{}, mb_profileKnown(false) {}

// Expects a valid pointer, as it is read without a check. The return value is that of step 5
// alone; misses in steps 1 to 4 are only printed, and IsProfileKnown tells about step 1.
UInt32 Mp4VideoTrackForWriter::SetParam(const Param* p) {
    const UInt32 h = p->resolutionX, v = p->resolutionY;
    const bool mpeg4 = p->videoType == 2, avc = p->videoType == 3;
    // Width in the upper half, height in the lower: 1440x1080 gives 0x05A00438.
    const UInt32 size = (h << 16) | v;
    // 1. profile entry
    UInt32 rate = p->tvSystem == 0 ? k2997 : p->tvSystem == 1 ? k25 : 0;
    // A tvSystem other than 0 or 1 has left rate at 0, which shuts AVC out of steps 1 and 2.
    // MPEG-4 does not look at rate and takes 29.97 throughout.
    UInt32 prof = 0, flags = 0, avg = 0, max = 0, frames = 0, pixel = 0x00010001;
    bool known = true;
    if (mpeg4 && h == 640 && v == 480) {
        prof = 501, flags = 2, avg = 3000, max = 3000, frames = k2997;
    } else if (mpeg4 && h == 1280 && v == 720 && (p->recMode == 16 || p->recMode == 17)) {
        prof = 436, flags = 2, avg = p->recMode == 16 ? 9000 : 6000, max = 14000, frames = k2997;
    } else if (avc && rate != 0) {
        flags = p->pictureType == 0 ? 0x0002000A : 0x00020002;
        frames = rate;
        if (h == 640 && v == 480) {
            prof = 0x014D401E, avg = 3000, max = 10000;
        } else if (h == 1280 && v == 720) {
            prof = 0x014D0028, avg = 6000, max = 16000;
        } else if (h == 1440 && v == 1080 && (p->recMode == 16 || p->recMode == 17)) {
            // Pixels are 4:3 here: 1440 * 4 / 3 = 1920, the track width step 2 sets for this size.
            prof = 0x014D0028, avg = p->recMode == 16 ? 12000 : 9000, max = 16000, pixel = 0x00040003;
        } else {
            known = false;
        }
    } else {
        known = false;
    }
    mb_profileKnown = known;
    if (known) {
        // Word 0 is copied from the present entry, so the memcpy over all ten words leaves it
        // unchanged. Word 6 is the frame rate that step 5 reads.
        const UInt32 entry[10] = {m_profile[0], mpeg4 ? qmf_Fourcc("mp4v") : qmf_Fourcc("avc1"), prof, flags, avg, max,
                                  frames, frames, size, pixel};
        std::memcpy(m_profile, entry, sizeof m_profile);
    } else {
        video_fail(__LINE__);
    }
    // 2. time scale and size
    if (mpeg4 || (avc && rate != 0)) {
        // The time scale pairs with the sample duration of step 5: 30000 / 1001 is 29.97 pictures
        // a second, 25000 / 1000 is 25.
        m_timeScale = mpeg4 ? 30000 : (p->tvSystem == 0 ? 30000 : 25000);
        m_trackWidth = (h == 1440 && v == 1080 ? 1920u : h) << 16;
        m_trackHeight = v << 16;
    } else {
        video_fail(__LINE__);
    }
    // 3. visual sample description
    if (mpeg4) {
        m_sampleDes.m_entryType = qmf_Fourcc("mp4v");
        m_sampleDes.m_width = static_cast<UInt16>(h);
        m_sampleDes.m_height = static_cast<UInt16>(v);
        m_sampleDes.m_horizontalResolution = m_sampleDes.m_verticalResolution = k72dpi;
        m_sampleDes.m_formatType = Mp4libIf::kFormatType;
    } else if (avc && ((h == 1440 && v == 1080) || (h == 1280 && v == 720) || (h == 640 && v == 480))) {
        m_sampleDes.m_entryType = qmf_Fourcc("avc1");
        m_sampleDes.m_width = static_cast<UInt16>(h);
        m_sampleDes.m_height = static_cast<UInt16>(v);
        m_sampleDes.m_horizontalResolution = k72dpi;
        // 96 over 72 dpi is the same 4:3 pixel shape as in the profile entry. A 640-wide picture
        // gets it only when aspectRatio is not 0.
        bool wide = (h == 1440 && v == 1080) || (h == 640 && p->aspectRatio != 0);
        m_sampleDes.m_verticalResolution = wide ? k96dpi : k72dpi;
        m_sampleDes.m_formatType = Mp4libIf::kFormatType;
    } else {
        video_fail(__LINE__);
    }
    // 4. decoder parameters
    if (mpeg4 && h == 640 && v == 480) {
        m_esParam = Mp4libIf::EsParam{0x20, 4, 229376, 3000000, 3000000};
    } else if (mpeg4 && h == 1280 && v == 720 && (p->recMode == 16 || p->recMode == 17)) {
        // The last two values are the profile entry's max and avg times 1000: 14000 becomes
        // 14000000, and 9000 or 6000 follows the recording mode.
        m_esParam = Mp4libIf::EsParam{0x20, 4, 1556480, 14000000, p->recMode == 16 ? 9000000u : 6000000u};
    } else if (avc && ((h == 1440 && v == 1080) || (h == 1280 && v == 720) || (h == 640 && v == 480))) {
        bool vga = h == 640;
        // The first three bytes repeat the low bytes of the profile word: 0x014D401E gives 77,
        // 0x40, 30 and 0x014D0028 gives 77, 0, 40. Change both places together.
        m_avcConfig[0] = 77;
        m_avcConfig[1] = vga ? 0x40 : 0;
        m_avcConfig[2] = vga ? 30 : 40;
        m_avcConfig[3] = 3;
    } else {
        video_fail(__LINE__);
    }
    // 5. sync type and sample duration
    UInt32 result = 0;
    // Taken from the stored entry, not from p. After a miss in step 1 it is still the rate of an
    // earlier recording, so a result of 0 does not prove that the profile was found.
    const UInt32 profileRate = m_profile[6];
    if (mpeg4 && (profileRate == k2997 || profileRate == k14985)) {
        m_syncInfoType = 1;
        m_sampleDuration = profileRate == k2997 ? 1001 : 2002;
    } else if (avc && (profileRate == k25 || profileRate == k2997)) {
        m_syncInfoType = 0;
        m_sampleDuration = profileRate == k25 ? 1000 : 1001;
    } else {
        result = video_fail(__LINE__);
    }
    return result;
}

Mp4AudioTrackForWriter::Mp4AudioTrackForWriter() : m_timeScale(0), m_profile{}, m_sampleDes{}, m_esParam{} {}

// Answers 0 for an unknown audioType too; that case shows only in the error print.
UInt32 Mp4AudioTrackForWriter::SetParam(const Param* p) {
    const UInt32 channels = p->audioChannelCount;
    const UInt32 freq = p->audioType == 2 ? 24000 : p->audioType == 3 ? 48000 : 0;
    if (freq != 0) {
        // 64 per channel, so two channels give 128, in step with the 128000 that m_esParam gets
        // below.
        const UInt32 entry[8] = {m_profile[0], qmf_Fourcc("mp4a"), p->audioType == 2 ? 527u : 553u, 0,
                                 64 * channels, 64 * channels, freq, channels};
        std::memcpy(m_profile, entry, sizeof m_profile);
        m_timeScale = freq;
        m_sampleDes.m_entryType = qmf_Fourcc("mp4a");
        m_sampleDes.m_channelCount = static_cast<UInt16>(channels);
        // 16.16 in an unsigned word: 48000 becomes 0xBB800000, which still fits.
        m_sampleDes.m_sampleRate = freq << 16;
    } else {
        audio_fail(__LINE__);  // profile, time scale and sample description keep their values
    }
    // Depends on the channel count alone, so it is set even when the type was unknown; two
    // channels give 1536, 128000 and 128000.
    m_esParam = Mp4libIf::EsParam{0x40, 5, 768 * channels, 64000 * channels, 64000 * channels};
    return 0;
}
