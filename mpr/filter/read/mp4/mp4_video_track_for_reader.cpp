#include "mpr/filter/read/mp4/mp4_video_track_for_reader.h"

#include "mpr/filter/read/mp4/mp4_reader_mcmd.h"

namespace {
constexpr const char* kVideoTrackSource = "read/mp4/mp4VideoTrackForReader";

bool IsEmptyEdit(const Mp4EditEntry& e) { return e.mediaTime == -1 && e.rate == Mp4VideoTrackForReader::kUnitRate; }

// The media times at which the camera's tracks begin: none, or one or two frames of 1000 or
// 1001 units.
bool IsCameraMediaTime(Int32 t) { return t == 0 || t == 1000 || t == 1001 || t == 2002; }

bool IsPlayEdit(const Mp4EditEntry& e, UInt32 duration) {
    return e.segmentDuration == duration && IsCameraMediaTime(e.mediaTime) &&
           e.rate == Mp4VideoTrackForReader::kUnitRate;
}

UInt32 RefuseTrack(int line) {
    Mp4RdPutErr(kMp4RdLevelVideo, Mp4VideoTrackForReader::kNotSupported, kVideoTrackSource, line);
    return Mp4VideoTrackForReader::kNotSupported;
}
}  // namespace

UInt32 Mp4VideoTrackForReader::CheckEditList(const Mp4EditEntry* entries, UInt32 count, UInt32 trackDuration,
                                             UInt32* p_initialEmpty, UInt32* p_editMediaTime) {
    UInt32 initialEmpty = 0;
    UInt32 editMediaTime = 0;
    if (count == 1) {
        if (IsEmptyEdit(entries[0])) {
            initialEmpty = entries[0].segmentDuration;
        } else if (IsPlayEdit(entries[0], trackDuration)) {
            editMediaTime = static_cast<UInt32>(entries[0].mediaTime);
        } else {
            return RefuseTrack(__LINE__);
        }
    } else if (count == 2) {
        const UInt32 empty = entries[0].segmentDuration;
        if (!IsEmptyEdit(entries[0]) || empty > trackDuration || !IsPlayEdit(entries[1], trackDuration - empty)) {
            return RefuseTrack(__LINE__);
        }
        initialEmpty = empty;
        editMediaTime = static_cast<UInt32>(entries[1].mediaTime);
    } else if (count > 2) {
        return RefuseTrack(__LINE__);
    }
    *p_initialEmpty = initialEmpty;
    *p_editMediaTime = editMediaTime;
    return 0;
}

UInt32 Mp4VideoTrackForReader::ResolveFrameRate(UInt32 mediaTimeScale, UInt32 firstSampleDuration,
                                                UInt32 frameFieldType, Int32* p_frameRate) {
    *p_frameRate = -1;
    if (firstSampleDuration == 0) return RefuseTrack(__LINE__);
    const UInt32 r = mediaTimeScale / firstSampleDuration;
    const bool fields = frameFieldType == 1;
    Int32 rate = -1;
    if (r == 25) rate = 25;
    else if (r == 29 || r == 30) rate = 30;
    else if (r == 14 || r == 15) rate = 15;
    else if (r == 50 && fields) rate = 50;
    else if ((r == 59 || r == 60) && fields) rate = 60;
    if (rate < 0) return RefuseTrack(__LINE__);
    *p_frameRate = rate;
    return 0;
}
