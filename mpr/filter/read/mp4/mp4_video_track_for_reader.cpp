/*
 * Turns the video track of an MP4 movie into records that tell a reader which sample bytes to
 * fetch and which 90 kHz time stamps they carry. Init has to succeed first, since it checks the
 * track and loads the time scales and durations that the conversions use. SetPlayStart or
 * ChgPlayStart then picks a sync sample, and repeated MakeVideoReadInfo calls walk on from there.
 * Records are built in a ring and then added to a list in play order. The play position is the
 * trio m_nextSampleNo, m_sampleInfo and m_mediaTimeOffset, which have to change together. The AVC
 * and MPEG-4 subclasses supply time stamps, parameter blocks and the frame or field decision.
 */
#include "mpr/filter/read/mp4/mp4_video_track_for_reader.h"

#include <cstdint>
#include <cstring>

#include "mpr/etc/rsm_info.h"
#include "mpr/filter/mp4lib_if/mp4lib_if.h"
#include "mpr/filter/read/mp4/mp4_reader_mcmd.h"

namespace {
constexpr const char* kVideoTrackSource = "read/mp4/mp4VideoTrackForReader";
constexpr const char* kAvcSource = "read/mp4/mp4AvcVideoTrackForReader";
constexpr const char* kMpeg4Source = "read/mp4/mp4Mpeg4VideoTrackForReader";

// In an MP4 edit list a media time of -1 marks a stretch in which the track shows nothing.
bool IsEmptyEdit(const Mp4EditEntry& e) { return e.mediaTime == -1 && e.rate == Mp4VideoTrackForReader::kUnitRate; }

// The media times at which the camera's tracks begin: none, or one or two frames of 1000 or
// 1001 units.
bool IsCameraMediaTime(Int32 t) { return t == 0 || t == 1000 || t == 1001 || t == 2002; }

// The edit has to cover exactly the duration passed in, so an edit that trims the track's end does
// not match.
bool IsPlayEdit(const Mp4EditEntry& e, UInt32 duration) {
    return e.segmentDuration == duration && IsCameraMediaTime(e.mediaTime) &&
           e.rate == Mp4VideoTrackForReader::kUnitRate;
}

// The line is a parameter so that the log names the check that refused and not this helper;
// callers pass __LINE__.
UInt32 RefuseTrack(int line) {
    Mp4RdPutErr(kMp4RdLevelVideo, Mp4VideoTrackForReader::kNotSupported, kVideoTrackSource, line);
    return Mp4VideoTrackForReader::kNotSupported;
}
}  // namespace

// Accepts no edits, one empty edit, one play edit, or an empty edit followed by a play edit that
// fills the rest of the track. With trackDuration 9000, the entries {500, -1} and {8500, 1001}
// give an initial empty of 500 and an edit media time of 1001. The first result is in movie time
// units, the second in media time units. The outputs are written only on success.
UInt32 Mp4VideoTrackForReader::CheckEditList(const Mp4EditEntry* entries, UInt32 count, UInt32 trackDuration,
                                             UInt32* p_initialEmpty, UInt32* p_editMediaTime) {
    UInt32 initialEmpty = 0;
    UInt32 editMediaTime = 0;
    if (count == 1) {
        if (IsEmptyEdit(entries[0])) {
            // The length of a lone empty edit is taken as it stands, without comparing it with the
            // track duration.
            initialEmpty = entries[0].segmentDuration;
        } else if (IsPlayEdit(entries[0], trackDuration)) {
            editMediaTime = static_cast<UInt32>(entries[0].mediaTime);
        } else {
            return RefuseTrack(__LINE__);
        }
    } else if (count == 2) {
        const UInt32 empty = entries[0].segmentDuration;
        // The test empty > trackDuration has to come before the subtraction, which is unsigned:
        // 100 - 150 would wrap to a huge duration instead of failing.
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

// The division drops the fraction, which is why the NTSC rates appear one lower: 30000 / 1001
// gives 29 and counts as 30, 15000 / 1001 gives 14 and counts as 15. A quotient of 50, 59 or 60 is
// accepted only for field samples. On refusal *p_frameRate stays -1.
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

namespace {
using mp4rd::k90kHz;
using mp4rd::kLibNoEditList;
using mp4rd::kLibNoSyncSample;
using mp4rd::kTimeConversion;

bool IsHdSize(UInt32 w, UInt32 h) { return (h == 1080 && (w == 1440 || w == 1920)) || (w == 1280 && h == 720); }

// The vertical resolutions (with 72 dpi across) of the pixel shapes of 16:9 pictures.
bool IsWideVerticalResolution(UInt32 v) {
    return v == 0xAE8BA2 || v == 0x5745D1 || v == 0x68BA2E || v == 0xD1745D || v == 0x600000;
}
}  // namespace

// Only stores its arguments. The library is first asked about the track in Init, which can report
// a failure as a code.
Mp4VideoTrackForReader::Mp4VideoTrackForReader(qmf_Track* track, bool isJvmbCompatible, bool isVideoFirst,
                                               UInt32 frameFieldType, UInt32 movieTimeScale,
                                               const Mp4VideoRecordRing& ring)
    : m_trackHndl(track),
      m_movieTimeScale(movieTimeScale),
      mb_isVideoFirst(isVideoFirst),
      m_ring(ring),
      mb_isJvmbCompatible(isJvmbCompatible),
      m_frameFieldType(frameFieldType) {}

// Logs under the general video level; RefuseCoding below does the same under the level and source
// name of the subclass. Callers return the result directly, so a code is logged where it arises
// and passed up unlogged.
UInt32 Mp4VideoTrackForReader::Refuse(UInt32 code, int line) {
    Mp4RdPutErr(kMp4RdLevelVideo, code, kVideoTrackSource, line);
    return code;
}

// Takes 90 kHz ticks to media time units: 90000 ticks at a media time scale of 30000 are 30000
// units. The caller's line goes into the log.
UInt32 Mp4VideoTrackForReader::ToMedia(UInt32 t90k, UInt32* p_media, int line) {
    const UInt32 r = Mp4libIf::ConvertTimeScale(t90k, k90kHz, m_mediaTimeScale, p_media);
    return r == 0 ? 0 : Refuse(Mp4RdErrCnv(r, kTimeConversion), line);
}

// The coding flag changes only where a failure is logged, not the returned code.
UInt32 Mp4VideoTrackForReader::ToMovie(UInt32 media, UInt32* p_movie, int line, bool coding) {
    const UInt32 r = Mp4libIf::ConvertTimeScale(media, m_mediaTimeScale, m_movieTimeScale, p_movie);
    if (r == 0) return 0;
    const UInt32 code = Mp4RdErrCnv(r, kTimeConversion);
    return coding ? RefuseCoding(code, line) : Refuse(code, line);
}

UInt32 Mp4VideoTrackForReader::RefuseCoding(UInt32 code, int line) {
    Mp4RdPutErr(CodingLevel(), code, CodingSource(), line);
    return code;
}

// Returns at the first refusal. The order matters: divisors are checked for zero before the rates
// are computed, and the frame or field type is settled before the frame rate, which depends on it.
UInt32 Mp4VideoTrackForReader::Init() {
    UInt32 r = Mp4libIf::GetTrackInfo(m_trackHndl, &m_trackInfo);
    if (r != 0) return Refuse(Mp4RdErrCnv(r, 0x54003019), __LINE__);
    r = Mp4libIf::GetSampleCount(m_trackHndl, &m_sampleCount);
    if (r != 0) return Refuse(Mp4RdErrCnv(r, 0x54003005), __LINE__);
    if (m_sampleCount == 0) return Refuse(kNotSupported, __LINE__);
    qmf_SampleInfo first{};
    r = Mp4libIf::GetSampleInfo(m_trackHndl, 1, 0, &first);
    if (r != 0) return Refuse(Mp4RdErrCnv(r, 0x5400300c), __LINE__);
    // Sample 1 must be a sync sample because StartAtTrackStart begins there, and its duration must
    // not be 0 because the rate checks divide by it.
    if (first.m_duration == 0 || first.m_sync != 1) return Refuse(kNotSupported, __LINE__);
    m_1stSampleDuration = first.m_duration;
    r = Mp4libIf::GetMediaTimeScale(m_trackHndl, &m_mediaTimeScale);
    if (r != 0) return Refuse(Mp4RdErrCnv(r, 0x54003006), __LINE__);
    // Every rate and time conversion below divides by the time scale.
    if (m_mediaTimeScale == 0) return Refuse(kNotSupported, __LINE__);
    r = Mp4libIf::GetMediaDuration(m_trackHndl, &m_totalMediaTime);
    if (r != 0) return Refuse(Mp4RdErrCnv(r, 0x54003010), __LINE__);
    if (m_totalMediaTime == 0) return Refuse(kNotSupported, __LINE__);
    UInt32 descriptions = 0;
    r = Mp4libIf::GetSampleDesCount(m_trackHndl, &descriptions);
    if (r != 0) return Refuse(Mp4RdErrCnv(r, 0x54003018), __LINE__);
    if (descriptions == 0) return Refuse(kNotSupported, __LINE__);
    qmf_SampleEntry* description = nullptr;
    // Picture size and resolution come from the first description alone. Further descriptions are
    // looked at when a sample that uses them turns up in CheckOutBandParam.
    r = Mp4libIf::GetSampleDesHndl(m_trackHndl, 1, &description);
    if (r != 0) return Refuse(Mp4RdErrCnv(r, 0x54003007), __LINE__);
    r = Mp4libIf::GetVisualSampleDes(description, &m_visualDes);
    if (r != 0) return Refuse(Mp4RdErrCnv(r, 0x54003008), __LINE__);

    UInt32 edits = 0;
    r = Mp4libIf::GetEditListCount(m_trackHndl, &edits);
    // A track without an edit list is ordinary, so this code becomes a count of 0, which
    // CheckEditList accepts with both offsets at 0.
    if (r == kLibNoEditList) {
        edits = 0;
    } else if (r != 0) {
        return Refuse(Mp4RdErrCnv(r, 0x5400300a), __LINE__);
    }
    // More than two entries are refused whatever they hold: no need to read them.
    Mp4EditEntry entries[3] = {};
    const UInt32 toRead = edits < 3 ? edits : 0;
    for (UInt32 i = 0; i < toRead; ++i) {
        // The library numbers edit entries from 1, the array from 0.
        r = Mp4libIf::GetEditListEntry(m_trackHndl, i + 1, &entries[i].segmentDuration, &entries[i].mediaTime,
                                       &entries[i].rate);
        if (r != 0) return Refuse(Mp4RdErrCnv(r, 0x5400300b), __LINE__);
    }
    // The track duration and the segment durations are both in movie time units, so they can be
    // compared without a conversion.
    r = CheckEditList(entries, edits, m_trackInfo.m_duration, &m_initialEmpty, &m_editMediaTime);
    if (r != 0) return r;

    const UInt32 w = m_visualDes.m_width, h = m_visualDes.m_height;
    Mp4RdPutDbg("******* Adpect Info  **************", __LINE__);
    Mp4RdPutDbgDec(" height      ", h, __LINE__);
    Mp4RdPutDbgDec(" width       ", w, __LINE__);
    Mp4RdPutDbgHex(" hResolution ", m_visualDes.m_horizontalResolution, __LINE__);
    Mp4RdPutDbgHex(" vResolution ", m_visualDes.m_verticalResolution, __LINE__);
    mb_isHd = IsHdSize(w, h);
    // These resolutions are 16.16 fixed point: 0x480000 is 72 dpi. With 0x600000, 96 dpi, down the
    // picture, a pixel is 96 / 72 = 4/3 as wide as it is high. HD sizes count as wide whatever
    // resolution they state.
    m_aspectRatio = mb_isHd || (m_visualDes.m_horizontalResolution == 0x480000 &&
                                IsWideVerticalResolution(m_visualDes.m_verticalResolution))
                        ? 1
                        : 0;

    // A type handed to the constructor stands; the subclass derives one from the rate only when it
    // was left undetermined. This has to precede ResolveFrameRate, which takes 50 and 60 for
    // fields only.
    if (m_frameFieldType == kUndetermined) {
        r = ResolveFrameFieldType(m_mediaTimeScale, m_1stSampleDuration, &m_frameFieldType);
        if (r != 0) return r;
    }
    r = ResolveFrameRate(m_mediaTimeScale, m_1stSampleDuration, m_frameFieldType, &m_frameRate);
    if (r != 0) return r;

    Mp4RdPutDbg("******** INIT PARAM of VideoTrackForReader ***************", __LINE__);
    // Prints the low 32 bits of the handle, which is enough to tell tracks apart in a log but not
    // a full pointer on a 64-bit build.
    Mp4RdPutDbgHex("m_trackHndl         ", static_cast<UInt32>(reinterpret_cast<uintptr_t>(m_trackHndl)), __LINE__);
    Mp4RdPutDbgDec("m_movieTimeScale    ", m_movieTimeScale, __LINE__);
    Mp4RdPutDbgDec("m_mediaTimeScale    ", m_mediaTimeScale, __LINE__);
    Mp4RdPutDbgDec("m_totalMediaTime    ", m_totalMediaTime, __LINE__);
    Mp4RdPutDbgDec("m_startSyncSampleNo ", m_startSyncSampleNo, __LINE__);
    Mp4RdPutDbgDec("m_startSyncPtm      ", m_startSyncPtm, __LINE__);
    Mp4RdPutDbgDec("m_initialEmpty      ", m_initialEmpty, __LINE__);
    Mp4RdPutDbgDec("m_editMediaTime     ", m_editMediaTime, __LINE__);
    Mp4RdPutDbgDec("m_sampleCount       ", m_sampleCount, __LINE__);
    Mp4RdPutDbgDec("m_1stSampleDuration ", m_1stSampleDuration, __LINE__);
    Mp4RdPutDbgDec("mb_isJvmbCompatible ", mb_isJvmbCompatible ? 1 : 0, __LINE__);
    Mp4RdPutDbgDec("m_frameFieldType    ", m_frameFieldType, __LINE__);
    Mp4RdPutDbgDec("m_vStartPtsOffset   ", m_vStartPtsOffset, __LINE__);
    Mp4RdPutDbgDec("m_aspectRatio       ", m_aspectRatio, __LINE__);
    Mp4RdPutDbgDec("m_frameRate         ", static_cast<UInt32>(m_frameRate), __LINE__);
    Mp4RdPutDbgDec("m_videoResolution.x ", w, __LINE__);
    Mp4RdPutDbgDec("m_videoResolution.y ", h, __LINE__);
    return 0;
}

// Finds the sync sample to start from for a time in 90 kHz ticks, preferring the one at or before
// that time, and gives its media time. Suppose the time converts to 1100 and lies 100 units inside
// its sample: the sample starts at 1000, and a sync sample 200 units earlier gives an offset of
// 800. The outputs are written only on success.
UInt32 Mp4VideoTrackForReader::GetStartSyncSampleNoByTime(UInt64 startOffset, UInt32* p_startSyncSampleNo,
                                                          UInt32* p_mediaTimeOffset) {
    UInt32 t = 0;
    UInt32 r = 0;
    // All ones stands for the end of the track: the start time of the last sample is used, already
    // in media units, so no conversion is needed.
    if (startOffset == ~UInt64{0}) {
        UInt32 count = 0, duration = 0;
        r = Mp4libIf::GetSampleCount(m_trackHndl, &count);
        if (r != 0) return Refuse(Mp4RdErrCnv(r, 0x54003005), __LINE__);
        r = Mp4libIf::GetSampleTime(m_trackHndl, count, &t, &duration);
        if (r != 0) return Refuse(Mp4RdErrCnv(r, 0x5400300d), __LINE__);
    } else {
        r = ToMedia(static_cast<UInt32>(startOffset), &t, __LINE__);
        if (r != 0) return r;
    }
    UInt32 sample = 0, inside = 0;
    UInt8 isSync = 0;
    r = Mp4libIf::GetSampleNoByTime(m_trackHndl, t, &sample, 1, &isSync, &inside);
    // Returned without a log entry because SetPlayStart handles it by asking again for the end of
    // the track.
    if (r == mp4rd::kLibMediaTimePastTrack) return kStartPastEnd;
    if (r != 0) return Refuse(Mp4RdErrCnv(r, 0x5400300e), __LINE__);
    // Steps back from the requested time to the start of the sample that holds it.
    UInt32 offset = t - inside;
    if (isSync == 0) {
        UInt32 sync = 0, distance = 0;
        // Direction 0 searches backward and 1 forward. The distance is therefore subtracted here
        // and added in the forward fallback below.
        r = Mp4libIf::SearchSyncSample(m_trackHndl, sample, 0, &sync, &distance);
        if (r == 0) {
            sample = sync;
            offset -= distance;
        } else if (r == kLibNoSyncSample) {
            r = Mp4libIf::SearchSyncSample(m_trackHndl, sample, 1, &sync, &distance);
            if (r != 0) return Refuse(Mp4RdErrCnv(r, 0x54003003), __LINE__);
            sample = sync;
            offset += distance;
        } else {
            return Refuse(Mp4RdErrCnv(r, 0x54003003), __LINE__);
        }
    }
    *p_startSyncSampleNo = sample;
    *p_mediaTimeOffset = offset;
    Mp4RdPutDbg("****** GetStartSyncSampleNoByTime ********", __LINE__);
    Mp4RdPutDbgDec(" p_startSyncSampleNo  ", sample, __LINE__);
    Mp4RdPutDbgDec(" p_mediaTimeOffset    ", offset, __LINE__);
    return 0;
}

// Walks from sync sample to sync sample until the distance covered reaches skipDuration, given in
// 90 kHz ticks with the sign as direction. It lands on or beyond the target, not short of it: for
// 1500 units and sync samples 1000 apart it takes two steps and reports 2000. kNoSyncForward or
// kNoSyncBackward means that not even one step was possible. If the track runs out later, the last
// sync sample reached is returned with 0.
UInt32 Mp4VideoTrackForReader::SchSkipSyncSample(UInt32 baseSampleNo, Int32 skipDuration, UInt32* p_targetSampleNo,
                                                 UInt32* p_mediaTimeOffset) {
    Mp4RdPutDbgDec(" BaseSampleNo      : ", baseSampleNo, __LINE__);
    Mp4RdPutDbgHex(" skipDuration      : ", static_cast<UInt32>(skipDuration), __LINE__);
    *p_targetSampleNo = baseSampleNo;
    *p_mediaTimeOffset = 0;
    const bool forward = skipDuration >= 0;
    // Negating after the cast to unsigned keeps the most negative Int32 defined; it becomes
    // 0x80000000.
    const UInt32 magnitude = forward ? static_cast<UInt32>(skipDuration) : 0u - static_cast<UInt32>(skipDuration);
    UInt32 target = 0;
    UInt32 r = ToMedia(magnitude, &target, __LINE__);
    if (r != 0) return r;
    if (target == 0) return 0;
    UInt32 s = baseSampleNo;
    UInt32 sum = 0;
    UInt32 result = 0;
    while (sum < target) {
        UInt32 sync = 0, distance = 0;
        r = Mp4libIf::SearchSyncSample(m_trackHndl, s, forward ? 1 : 0, &sync, &distance);
        if (r == kLibNoSyncSample) {
            // Still standing on the base means that no step was taken. After at least one step,
            // running out of sync samples counts as success with a shorter distance.
            if (s == baseSampleNo) {
                sum = 0;
                result = forward ? kNoSyncForward : kNoSyncBackward;
            }
            break;
        }
        if (r != 0) {
            result = Refuse(Mp4RdErrCnv(r, 0x54003003), __LINE__);
            break;
        }
        // The distance is a magnitude in both directions, so a caller that goes backward has to
        // subtract it.
        sum += distance;
        s = sync;
    }
    *p_targetSampleNo = s;
    *p_mediaTimeOffset = sum;
    Mp4RdPutDbgDec(" p_targetSampleNo  : ", s, __LINE__);
    Mp4RdPutDbgDec(" p_mediaTimeOffset : ", sum, __LINE__);
    return result;
}

// The same walk as SchSkipSyncSample, measured in sync samples: -3 goes back three of them. A
// count of 0 returns the base, and a track that ends after the first step gives the sample reached
// with result 0.
UInt32 Mp4VideoTrackForReader::SchSkipSyncSampleBySyncCnt(UInt32 baseSampleNo, Int32 skipSync,
                                                          UInt32* p_targetSampleNo, UInt32* p_mediaTimeOffset) {
    Mp4RdPutDbgDec(" BaseSampleNo      : ", baseSampleNo, __LINE__);
    Mp4RdPutDbgHex(" skipSync          : ", static_cast<UInt32>(skipSync), __LINE__);
    const bool forward = skipSync >= 0;
    const UInt32 steps = forward ? static_cast<UInt32>(skipSync) : 0u - static_cast<UInt32>(skipSync);
    UInt32 s = baseSampleNo, sum = 0, result = 0;
    for (UInt32 k = 0; k < steps; ++k) {
        UInt32 sync = 0, distance = 0;
        const UInt32 r = Mp4libIf::SearchSyncSample(m_trackHndl, s, forward ? 1 : 0, &sync, &distance);
        if (r == kLibNoSyncSample) {
            if (s == baseSampleNo) result = forward ? kNoSyncForward : kNoSyncBackward;
            break;
        }
        if (r != 0) {
            result = Refuse(Mp4RdErrCnv(r, 0x54003003), __LINE__);
            break;
        }
        sum += distance;
        s = sync;
    }
    *p_targetSampleNo = s;
    *p_mediaTimeOffset = sum;
    Mp4RdPutDbgDec(" p_targetSampleNo  : ", s, __LINE__);
    Mp4RdPutDbgDec(" p_mediaTimeOffset : ", sum, __LINE__);
    return result;
}

// Counts frames. In a field track both fields of a frame may be sync samples, so a frame can take
// two searches. With sync samples 1, 2, 31 and 32, one step forward from 1 lands on 31, and one
// step back from 31 lands on 1. Unlike the two walks above, it does not report a lack of sync
// samples: the target then stays where the walk stopped and the result is 0.
UInt32 Mp4VideoTrackForReader::SchSkipSyncFrameByCnt(UInt32 baseSampleNo, Int32 skipFrames, UInt32* p_targetSampleNo,
                                                     UInt32* p_mediaTimeOffset) {
    Mp4RdPutDbgDec(" BaseSampleNo      : ", baseSampleNo, __LINE__);
    Mp4RdPutDbgHex(" skipFrames        : ", static_cast<UInt32>(skipFrames), __LINE__);
    const bool forward = skipFrames >= 0;
    const UInt32 direction = forward ? 1 : 0;
    const UInt32 steps = forward ? static_cast<UInt32>(skipFrames) : 0u - static_cast<UInt32>(skipFrames);
    const bool fields = m_frameFieldType == kFields;
    UInt32 s = baseSampleNo, sum = 0, result = 0;
    for (UInt32 k = 0; k < steps && result == 0; ++k) {
        UInt32 sync = 0, distance = 0;
        UInt32 r = Mp4libIf::SearchSyncSample(m_trackHndl, s, direction, &sync, &distance);
        if (r == kLibNoSyncSample) break;
        if (r != 0) {
            result = Refuse(Mp4RdErrCnv(r, 0x54003003), __LINE__);
            break;
        }
        // With one sample a frame, each sync sample found is a whole step.
        if (!fields) {
            sum += distance;
            s = sync;
            continue;
        }
        UInt32 next = 0, more = 0;
        if (forward && sync == s + 1) {
            // The second field of the frame stood on: the frame's step ends at the next sync
            // sample after it; without one the pair stays untaken.
            r = Mp4libIf::SearchSyncSample(m_trackHndl, sync, direction, &next, &more);
            if (r == kLibNoSyncSample) break;
            if (r != 0) {
                result = Refuse(Mp4RdErrCnv(r, 0x54003003), __LINE__);
                break;
            }
            sum += distance + more;
            s = next;
        } else if (!forward && sync > 1) {
            // Backward the search meets a frame's second field first: its first field, when it
            // is a sync sample too, is where the frame begins.
            r = Mp4libIf::SearchSyncSample(m_trackHndl, sync, direction, &next, &more);
            if (r != 0 && r != kLibNoSyncSample) {
                result = Refuse(Mp4RdErrCnv(r, 0x54003003), __LINE__);
                break;
            }
            // Only a sync sample directly before this one is the same frame's first field. Any
            // other belongs to an earlier frame, so neither its number nor its distance may be
            // used.
            const bool pair = r == 0 && next + 1 == sync;
            sum += distance + (pair ? more : 0);
            s = pair ? next : sync;
        } else {
            // Reached forward when the sync sample found is not the next sample, and backward when
            // it is sample 1, which has nothing before it to search for.
            sum += distance;
            s = sync;
        }
    }
    *p_targetSampleNo = s;
    *p_mediaTimeOffset = sum;
    Mp4RdPutDbgDec(" p_targetSampleNo  : ", s, __LINE__);
    Mp4RdPutDbgDec(" p_mediaTimeOffset : ", sum, __LINE__);
    return result;
}

// A logged wrapper around SchSkipSyncSample; codingType is printed and has no effect on the
// result.
UInt32 Mp4VideoTrackForReader::GetStartPos(UInt32 rsmSyncSampleNo, Int32 skipDuration, UInt32 codingType,
                                           UInt32* p_targetSampleNo, UInt32* p_mediaTimeOffset) {
    Mp4RdPutDbg("******* GetStartPos **************", __LINE__);
    Mp4RdPutDbgDec(" rsmSyncSampleNo", rsmSyncSampleNo, __LINE__);
    Mp4RdPutDbgHex(" skipDuration    ", static_cast<UInt32>(skipDuration), __LINE__);
    Mp4RdPutDbgDec(" codingType      ", codingType, __LINE__);
    const UInt32 r = SchSkipSyncSample(rsmSyncSampleNo, skipDuration, p_targetSampleNo, p_mediaTimeOffset);
    // Finding no sync sample is an answer for the caller, not an error, so it is kept out of the
    // error log. A result of 0 passes through here too, and Mp4RdPutErr prints nothing for it.
    if (r != kNoSyncForward && r != kNoSyncBackward) Mp4RdPutErr(kMp4RdLevelVideo, r, kVideoTrackSource, __LINE__);
    return r;
}

// Finds the earliest presentation time among the samples after sampleNo, counted from the decode
// time of sampleNo and capped at window plus that sample's own composition offset. With durations
// of 1000, a first offset of 1000 and a window of 5000, the cap is 6000; following offsets of 2000
// and 0 are shown at 3000 and 2000, so the result is 2000.
UInt32 Mp4VideoTrackForReader::GetMinPtsOffset(UInt32 sampleNo, UInt32 window, UInt32* p_offset) {
    qmf_SampleInfo info{};
    UInt32 r = Mp4libIf::GetSampleInfo(m_trackHndl, sampleNo, 0, &info);
    if (r != 0) return Refuse(Mp4RdErrCnv(r, 0x5400300c), __LINE__);
    // The sums are kept in 64 bits so that they do not wrap; the result is clamped to 32 bits at
    // the end.
    const UInt64 limit = UInt64{window} + info.m_compositionOffset;
    UInt64 best = limit;
    UInt64 decode = info.m_duration;  // of the next sample, from sample n's
    // The test s != 0 ends the walk should the sample number wrap around.
    for (UInt32 s = sampleNo + 1; s != 0 && decode < limit; ++s) {
        r = Mp4libIf::GetSampleInfo(m_trackHndl, s, 0, &info);
        // The end of the track just ends the search, and the minimum found so far is the answer.
        if (r == mp4rd::kLibNoSuchSample) break;
        if (r != 0) return Refuse(Mp4RdErrCnv(r, 0x5400300c), __LINE__);
        const UInt64 shown = decode + info.m_compositionOffset;
        if (shown < best) best = shown;
        decode += info.m_duration;
    }
    *p_offset = best > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<UInt32>(best);
    return 0;
}

// Starts from a time. ResetPlayPosition must run before the search result is added, because the
// offset found is added to whatever m_mediaTimeOffset holds then.
UInt32 Mp4VideoTrackForReader::SetPlayStart(Int32 skipDuration, UInt32 codingType, UInt64 startOffset,
                                            bool lastFullFrame, UInt32* p_startSyncSampleNo, UInt32* p_startPtm) {
    Mp4RdPutDbg("******* SetPlayStart  **************", __LINE__);
    Mp4RdPutDbgHex(" skipDuration     ", static_cast<UInt32>(skipDuration), __LINE__);
    Mp4RdPutDbgDec(" codingType       ", codingType, __LINE__);
    Mp4RdPutDbgHex(" startOffset      ", static_cast<UInt32>(startOffset), __LINE__);
    Mp4RdPutDbgDec(" b_lastFullFrame  ", lastFullFrame ? 1 : 0, __LINE__);
    ClearPlayStart(lastFullFrame);

    UInt32 r = ResetPlayPosition();
    if (r != 0) return r;
    UInt32 sync = 0, offset = 0;
    r = GetStartSyncSampleNoByTime(startOffset, &sync, &offset);
    // A start time beyond the track falls back to the sync sample for the last sample instead of
    // failing.
    if (r == kStartPastEnd) r = GetStartSyncSampleNoByTime(~UInt64{0}, &sync, &offset);
    if (r != 0) return r;
    m_mediaTimeOffset += offset;
    return FinishPlayStart(sync, skipDuration, codingType, false, p_startSyncSampleNo, p_startPtm);
}

UInt32 Mp4VideoTrackForReader::ChgPlayStart(Int32 skipDuration, UInt32 codingType, UInt64 skipOffset,
                                            bool lastFullFrame, UInt32* p_startSyncSampleNo, UInt32* p_startPtm) {
    Mp4RdPutDbg("******* ChgPlayStart  **************", __LINE__);
    Mp4RdPutDbgHex(" skipDuration     ", static_cast<UInt32>(skipDuration), __LINE__);
    Mp4RdPutDbgDec(" codingType       ", codingType, __LINE__);
    Mp4RdPutDbgHex(" skipOffset       ", static_cast<UInt32>(skipOffset), __LINE__);
    Mp4RdPutDbgDec(" b_lastFullFrame  ", lastFullFrame ? 1 : 0, __LINE__);
    // From the start position (the resume record's, when slot 3 gave one), not from a time.
    const UInt32 base = m_startSyncSampleNo;
    ClearPlayStart(lastFullFrame);
    // The low 32 bits are a signed distance in 90 kHz ticks, so 0xFFFF0000 means 65536 ticks
    // backward.
    const Int32 offset = static_cast<Int32>(static_cast<UInt32>(skipOffset));
    UInt32 target = base, distance = 0;
    UInt32 r = SchSkipSyncSample(base, offset, &target, &distance);
    // With no sync sample in the wanted direction, play starts again from the old position.
    if (r == kNoSyncForward || r == kNoSyncBackward) {
        target = base;
        distance = 0;
    } else if (r != 0) {
        return r;
    }
    // SchSkipSyncSample may go back further than asked, so the subtraction is held at 0: from 3000
    // with a distance of 5000 the position becomes 0.
    if (offset < 0) m_mediaTimeOffset = distance > m_mediaTimeOffset ? 0 : m_mediaTimeOffset - distance;
    else m_mediaTimeOffset += distance;
    return FinishPlayStart(target, skipDuration, codingType, true, p_startSyncSampleNo, p_startPtm);
}

// Forgets the previous start but leaves m_startSyncSampleNo and m_mediaTimeOffset alone, since
// ChgPlayStart works from both of them.
void Mp4VideoTrackForReader::ClearPlayStart(bool lastFullFrame) {
    mb_lastFullFrame = lastFullFrame;
    m_skipDuration = 0;
    m_codingType = 0;
    m_nextSampleNo = 0;
    m_startPiSampleNo = m_endPiSampleNo = 0;
    m_sampleInfo = qmf_SampleInfo{};
}

// Common end of SetPlayStart and ChgPlayStart; m_mediaTimeOffset must already be the media time of
// sync. The reported time is the initial empty edit plus that offset, both in movie units. It sets
// up the boundary that MakeVideoReadInfo takes as the previous one: the end of the last PI when
// playing forward, the start of it when skipping backward.
UInt32 Mp4VideoTrackForReader::FinishPlayStart(UInt32 sync, Int32 skipDuration, UInt32 codingType, bool changed,
                                               UInt32* p_startSyncSampleNo, UInt32* p_startPtm) {
    UInt32 movie = 0;
    UInt32 r = ToMovie(m_mediaTimeOffset, &movie, __LINE__);
    if (r != 0) return r;
    const UInt32 ptm = m_initialEmpty + movie;
    m_codingType = codingType;
    m_skipDuration = skipDuration;
    m_startSyncSampleNo = m_nextSampleNo = sync;

    if (skipDuration < 0) {
        // Reading starts one skip after the start, so that the first step back shows it.
        UInt32 target = 0, distance = 0;
        // The most negative Int32 has no positive counterpart, so it is clamped before the sign is
        // turned.
        r = SchSkipSyncSample(sync, skipDuration < -0x7FFFFFFF ? 0x7FFFFFFF : -skipDuration, &target, &distance);
        if (r == kNoSyncForward) {
            // With no sync sample ahead, the distance is what remains of the track: a total of
            // 90000 and an offset of 60000 give 30000.
            distance = m_totalMediaTime - m_mediaTimeOffset;
        } else if (r != 0) {
            return r;
        }
        m_mediaTimeOffset += distance;
        UInt32 ahead = 0;
        r = ToMovie(distance, &ahead, __LINE__);
        if (r != 0) return r;
        m_startMovieTimePtm = ptm + ahead;
        m_nextSampleNo = target;
    } else {
        m_endMovieTimePtm = ptm;
        // Makes the next PI begin at sync, because MakeVideoReadInfo starts it one after the last
        // end: a sync sample of 31 gives 30 here and 31 there.
        m_endPiSampleNo = sync - 1;
    }
    // The record builders take the size, offset and duration of m_nextSampleNo from m_sampleInfo
    // without loading them again, so both have to describe the same sample.
    r = Mp4libIf::GetSampleInfo(m_trackHndl, m_nextSampleNo, 0, &m_sampleInfo);
    if (r != 0) return Refuse(Mp4RdErrCnv(r, 0x5400300c), __LINE__);
    m_piMediaTimeOffset = m_mediaTimeOffset;
    *p_startSyncSampleNo = sync;
    *p_startPtm = ptm;
    Mp4RdPutDbg(changed ? "******* After ChgPlayStart  **************" : "******* After SetPlayStart  **************",
                __LINE__);
    Mp4RdPutDbgDec(" m_startMovieTimePtm  : ", m_startMovieTimePtm, __LINE__);
    Mp4RdPutDbgDec(" m_endMovieTimePtm    : ", m_endMovieTimePtm, __LINE__);
    Mp4RdPutDbgDec(" m_startSyncSampleNo  : ", m_startSyncSampleNo, __LINE__);
    Mp4RdPutDbgDec(" m_nextSampleNo       : ", m_nextSampleNo, __LINE__);
    if (changed) Mp4RdPutDbgDec(" m_mediaTimeOffset    : ", m_mediaTimeOffset, __LINE__);
    return 0;
}

// A null record is allowed and leaves the position as it is. The fields are copied in the
// machine's own byte order.
UInt32 Mp4VideoTrackForReader::StartAtResumePosition(const RsmInfo* record) {
    if (record == nullptr) return 0;
    // Bytes 4-7 the video sync sample, 8-11 its media time ("vSyncPtm(MediaTime)").
    std::memcpy(&m_startSyncSampleNo, record->bytes + 4, 4);
    std::memcpy(&m_mediaTimeOffset, record->bytes + 8, 4);
    m_startSyncPtm = m_mediaTimeOffset;
    return 0;
}

// Gives the length of a whole frame, so a field's duration is doubled first. At a time scale of
// 60000 and fields of 1001 units, 2002 units become 3003 ticks. An undetermined type is logged and
// the sample duration used undoubled; a failed conversion gives 0.
UInt32 Mp4VideoTrackForReader::GetFrameDurationFor90kHz() {
    UInt32 d = m_1stSampleDuration;
    if (m_frameFieldType == kFields) {
        d *= 2;
    } else if (m_frameFieldType != kFrames) {
        Mp4RdPutErr(kMp4RdLevelVideo, kNotSupported, kVideoTrackSource, __LINE__);
    }
    UInt32 ticks = d;
    if (m_mediaTimeScale != k90kHz && Mp4libIf::ConvertTimeScale(d, m_mediaTimeScale, k90kHz, &ticks) != 0) {
        Mp4RdPutErr(kMp4RdLevelVideo, kTimeConversion, kVideoTrackSource, __LINE__);
        ticks = 0;
    }
    Mp4RdPutDbgDec(" FrameDurationFor90kHz      : ", ticks, __LINE__);
    return ticks;
}

// The gap before the video starts must be shorter than one sample of the other track, both
// measured in movie units. A sample of 1024 units at 48000 is 1920 units at a movie scale of
// 90000, so an empty edit of 1919 passes and one of 1920 is refused.
UInt32 Mp4VideoTrackForReader::CheckInitialEmpty(UInt32 otherMediaTimeScale, UInt32 otherFirstSampleDuration) {
    UInt32 e = 0;
    const UInt32 r = Mp4libIf::ConvertTimeScale(otherFirstSampleDuration, otherMediaTimeScale, m_movieTimeScale, &e);
    if (r != 0) return Refuse(Mp4RdErrCnv(r, kTimeConversion), __LINE__);
    return m_initialEmpty < e ? 0 : Refuse(kNotSupported, __LINE__);
}

// Clears the slot, so that fields a record does not set read as 0 and not as values from an
// earlier round of the ring. The write index does not move here: whoever fills the slot advances
// it.
Mp4VideoReadInfo* Mp4VideoTrackForReader::NextSlot() {
    Mp4VideoReadInfo* slot = &m_ring.ring[m_writeIndex];
    std::memset(slot, 0, sizeof *slot);
    slot->isVideoFirst = mb_isVideoFirst ? 1 : 0;
    return slot;
}

// The index advances only after the list has accepted the record, so a refused slot is used again
// by the next one.
UInt32 Mp4VideoTrackForReader::Append(Mp4VideoReadInfo* slot) {
    if (m_ring.list->Add(slot, sizeof *slot) != 0) return Refuse(0x54001002, __LINE__);
    m_writeIndex = m_writeIndex + 1 == m_ring.size ? 0 : m_writeIndex + 1;
    return 0;
}

// Puts its record on the list at once, as MakeInterleaveEndInfo does. Records from MakeReadInfo
// wait in the ring for AddReadInfoToList instead.
UInt32 Mp4VideoTrackForReader::MakeErrorInfo() {
    Mp4VideoReadInfo* slot = NextSlot();
    slot->readInfoKind = mp4rec::kInformation;
    slot->info.infoType = mp4rec::kReadError;
    return Append(slot);
}

UInt32 Mp4VideoTrackForReader::MakeInterleaveEndInfo() {
    Mp4VideoReadInfo* slot = NextSlot();
    slot->readInfoKind = mp4rec::kInterleaveEnd;
    return Append(slot);
}

// Lists count records that lie in the ring from slot first on. If piEndPos is below count, the
// last record, the PI end marker, is moved to that place: five records with piEndPos 2 are added
// in the order 0, 1, 4, 2, 3. A value such as 0xFFFFFFFF keeps the ring order.
UInt32 Mp4VideoTrackForReader::AddReadInfoToList(UInt32 first, UInt32 count, UInt32 piEndPos) {
    if (count == 0) return 0;
    const bool reorder = piEndPos < count;
    // The records may run over the end of the ring, hence the modulo.
    auto slotAt = [&](UInt32 k) { return &m_ring.ring[(first + k) % m_ring.size]; };
    for (UInt32 pos = 0; pos < count; ++pos) {
        UInt32 k = pos;
        if (reorder) {
            if (pos == piEndPos) k = count - 1;
            else if (pos > piEndPos) k = pos - 1;
        }
        if (m_ring.list->Add(slotAt(k), sizeof(Mp4VideoReadInfo)) != 0) return RefuseCoding(0x54001002, __LINE__);
    }
    return 0;
}

// Decode time is media time less the edit's start, plus kDecodeTimeLift; presentation time adds
// the composition offset and the initial empty edit. At a scale of 30000, t 2002, edit 1001 and
// offset 1001 give 6006 - 3003 plus the lift, and a presentation time 3003 later. Before the
// edit's start the unsigned difference wraps, and a lift at least that large brings it back. The
// flags follow the PES header: 2 for a presentation time alone, 3 when both times differ.
UInt32 Mp4AvcVideoTrackForReader::AccessUnitTimes(UInt32 t, UInt32 c, UInt32* p_dts, UInt32* p_pts,
                                                  UInt8* p_ptsDtsFlags) {
    UInt32 decode = 0, edit = 0, composition = 0, empty = 0;
    UInt32 r = Mp4libIf::ConvertTimeScale(t, m_mediaTimeScale, k90kHz, &decode);
    if (r == 0) r = Mp4libIf::ConvertTimeScale(m_editMediaTime, m_mediaTimeScale, k90kHz, &edit);
    if (r == 0) r = Mp4libIf::ConvertTimeScale(c, m_mediaTimeScale, k90kHz, &composition);
    if (r == 0 && m_initialEmpty != 0) {
        empty = m_initialEmpty;
        // The empty edit is in movie units, unlike the three media times above, so it needs its
        // own source scale.
        if (m_movieTimeScale != k90kHz) r = Mp4libIf::ConvertTimeScale(m_initialEmpty, m_movieTimeScale, k90kHz, &empty);
    }
    // r holds the first failure of the chain, since later conversions are skipped; no output has
    // been written yet.
    if (r != 0) return RefuseCoding(Mp4RdErrCnv(r, kTimeConversion), __LINE__);
    *p_dts = decode - edit + kDecodeTimeLift;
    *p_pts = *p_dts + composition + empty;
    *p_ptsDtsFlags = *p_pts == *p_dts ? 2 : 3;
    return 0;
}

// Builds one record in the ring and counts it in m_recordsMade; it reaches the list through
// AddReadInfoToList. The sample may be null except for an access unit.
UInt32 Mp4VideoTrackForReader::MakeReadInfo(UInt8 type, UInt32 t, const qmf_SampleInfo* sample) {
    if (type != mp4rec::kAccessUnit && type != mp4rec::kPiEnd && type != mp4rec::kReadError) {
        return RefuseCoding(0x54001001, __LINE__);
    }
    UInt32 dts = 0, pts = 0;
    UInt8 ptsDtsFlags = 0;
    // The times are worked out before a slot is taken, so a failed conversion leaves the write
    // index and the record count unchanged.
    if (type == mp4rec::kAccessUnit) {
        const UInt32 r = AccessUnitTimes(t, sample->m_compositionOffset, &dts, &pts, &ptsDtsFlags);
        if (r != 0) return r;
    }
    Mp4VideoReadInfo* slot = NextSlot();
    slot->readInfoKind = mp4rec::kInformation;
    slot->info.infoType = type;
    if (type == mp4rec::kAccessUnit) {
        // The two time stamp flags sit in bits 2 and 3: a value of 3 is stored as 12.
        slot->info.flags = static_cast<UInt8>(ptsDtsFlags << 2);
        slot->info.auNum = 1;
        slot->info.entry = sample->m_sync == 1 ? 1 : 0;
        slot->info.auDataLength = sample->m_size;
        slot->info.pts31_0 = pts;
        slot->info.dts31_0 = dts;
    }
    m_writeIndex = m_writeIndex + 1 == m_ring.size ? 0 : m_writeIndex + 1;
    ++m_recordsMade;
    return 0;
}

UInt32 Mp4VideoTrackForReader::StartAtTrackStart() {
    m_startSyncSampleNo = 1;
    m_mediaTimeOffset = 0;
    return 0;
}

// A quotient of 50, 59 or 60 means that samples are fields, for example 60000 / 1001 = 59.
// Anything else is taken as frames, and ResolveFrameRate later refuses the rates that it does not
// know.
UInt32 Mp4AvcVideoTrackForReader::ResolveFrameFieldType(UInt32 mediaTimeScale, UInt32 firstSampleDuration,
                                                        UInt32* p_type) {
    if (firstSampleDuration == 0) return RefuseCoding(kNotSupported, __LINE__);
    const UInt32 r = mediaTimeScale / firstSampleDuration;
    *p_type = r == 50 || r == 59 || r == 60 ? kFields : kFrames;
    return 0;
}

namespace {
// Both codes also serve the shared record builders below, and the bad-argument code serves the
// MPEG-4 class as well.
constexpr UInt32 kAvcBadArgument = 0x54001001;
constexpr UInt32 kAvcNoSampleInfo = 0x5400300c;

}  // namespace

// The blocks were allocated as UInt8 arrays and have to be deleted as such, before the list that
// holds their addresses goes. The list pointer is dead afterwards.
void Mp4VideoTrackForReader::FreeParamBlocks(BaseList* blocks) {
    const UInt32 n = blocks->GetNum();
    for (UInt32 i = 0; i < n; ++i) {
        void* p = nullptr;
        UInt32 size = 0;
        if (blocks->Get(i, &p, &size) == 0) delete[] static_cast<UInt8*>(p);
    }
    delete blocks;
}

// Loads the parameter sets of a sample's description the first time that description is met.
// Descriptions are recognised by their handle; for a known one it returns 0 with *pb_isNew false
// and *p_index not written. For a new one the sets are copied into a list of blocks for
// outBandParamList, and the index is the handle's place among the known ones.
UInt32 Mp4AvcVideoTrackForReader::CheckOutBandParam(const qmf_SampleInfo& sample, UInt32* p_size, UInt32* p_index,
                                                    bool* pb_isNew) {
    *pb_isNew = false;
    *p_size = 0;
    qmf_SampleEntry* description = sample.mp_description;
    UInt32 r = 0;
    // The sample information may come without a handle, in which case the description is fetched
    // by its index.
    if (description == nullptr) {
        r = Mp4libIf::GetSampleDesHndl(m_trackHndl, sample.m_descriptionIndex, &description);
        if (r != 0) return RefuseCoding(Mp4RdErrCnv(r, 0x54003007), __LINE__);
    }
    Mp4SampleDesHndlList& known = *m_ring.sampleDesHndlList;
    for (UInt32 i = 0; i < known.count; ++i) {
        if (known.handles[i] == description) return 0;
    }
    if (known.count >= known.capacity) {
        Mp4RdPutErr(CodingLevel(), kAvcBadArgument, "read/mp4/mp4SampleDesHndlList", __LINE__);
        return RefuseCoding(kAvcBadArgument, __LINE__);
    }
    UInt8 config[4] = {};
    UInt32 sps = 0, pps = 0;
    r = Mp4libIf::GetAVCConfig(description, config, &sps, &pps);
    if (r != 0) return RefuseCoding(Mp4RdErrCnv(r, 0x54003012), __LINE__);
    known.handles[known.count] = description;
    const UInt32 index = known.count++;
    auto* blocks = new BaseList(sps + pps == 0 ? 1 : sps + pps);
    UInt32 total = 0;
    // Copies one set into the block list. Until Add succeeds the block belongs to this lambda,
    // which deletes it on failure; afterwards FreeParamBlocks releases it together with the list.
    auto addSet = [&](bool isSeq, UInt32 n) -> UInt32 {
        UInt16 size = 0;
        UInt32 rr = isSeq ? Mp4libIf::GetAVCSeqParamSetSize(description, n, &size)
                          : Mp4libIf::GetAVCPicParamSetSize(description, n, &size);
        if (rr != 0) return RefuseCoding(Mp4RdErrCnv(rr, isSeq ? 0x54003013 : 0x54003014), __LINE__);
        auto* block = new UInt8[size == 0 ? 1 : size];
        rr = isSeq ? Mp4libIf::GetAVCSeqParamSet(description, n, block)
                   : Mp4libIf::GetAVCPicParamSet(description, n, block);
        if (rr != 0) {
            delete[] block;
            return RefuseCoding(Mp4RdErrCnv(rr, isSeq ? 0x54003015 : 0x54003016), __LINE__);
        }
        if (blocks->Add(block, size) != 0) {
            delete[] block;
            return RefuseCoding(kAvcBadArgument, __LINE__);
        }
        total += size;
        return 0;
    };
    // Sequence sets are included only if the description is first met at a sync sample; picture
    // sets are included either way.
    if (sample.m_sync == 1) {
        for (UInt32 i = 1; i <= sps && r == 0; ++i) r = addSet(true, i);
    }
    for (UInt32 i = 1; i <= pps && r == 0; ++i) r = addSet(false, i);
    if (r == 0 && m_ring.outBandParamList->Add(blocks, static_cast<UInt16>(total)) != 0) r = RefuseCoding(kAvcBadArgument, __LINE__);
    // On failure the list has not been taken over by outBandParamList, so it is released here with
    // the blocks gathered so far.
    if (r != 0) {
        FreeParamBlocks(blocks);
        return r;
    }
    *p_size = static_cast<UInt16>(total);
    *p_index = index;
    *pb_isNew = true;
    return 0;
}

// Gives the parameter sets the same times as the access unit that they precede, and outBandIndex
// tells which block list to send. Here too the times come before the slot, so a failure uses up no
// ring space.
UInt32 Mp4AvcVideoTrackForReader::MakeParamSetReadInfo(UInt32 t, UInt32 index, UInt32 size,
                                                       const qmf_SampleInfo& sample) {
    UInt32 dts = 0, pts = 0;
    UInt8 ptsDtsFlags = 0;
    const UInt32 r = AccessUnitTimes(t, sample.m_compositionOffset, &dts, &pts, &ptsDtsFlags);
    if (r != 0) return r;
    Mp4VideoReadInfo* slot = NextSlot();
    slot->readInfoKind = mp4rec::kInformation;
    slot->outBandIndex = index;
    slot->info.infoType = mp4rec::kAvcParamSets;
    // Both time stamps are flagged even when they are equal, unlike in an access unit's record.
    slot->info.flags = static_cast<UInt8>(3 << 2);
    slot->info.entry = sample.m_sync == 1 ? 1 : 0;
    slot->info.auDataLength = size;
    slot->info.pts31_0 = pts;
    slot->info.dts31_0 = dts;
    m_writeIndex = m_writeIndex + 1 == m_ring.size ? 0 : m_writeIndex + 1;
    ++m_recordsMade;
    return 0;
}

// Makes the access unit's record, preceded by a parameter record if its description is new.
// *pb_paramFailed is set only when building that parameter record fails, which
// MakeFullFrameReadInfo treats differently from other errors.
UInt32 Mp4VideoTrackForReader::MakeSampleRecords(UInt32 t, const qmf_SampleInfo& sample, bool* pb_paramFailed) {
    *pb_paramFailed = false;
    UInt32 size = 0, index = 0;
    bool isNew = false;
    UInt32 r = CheckOutBandParam(sample, &size, &index, &isNew);
    if (r != 0) return r;
    if (isNew) {
        r = MakeParamSetReadInfo(t, index, size, sample);
        if (r != 0) {
            *pb_paramFailed = true;
            return r;
        }
    }
    return MakeReadInfo(mp4rec::kAccessUnit, t, &sample);
}

// Collects samples that lie one after another in the file into a single byte range. It stops at
// the end of the track, at a gap in the file, or after more than one second. A sync sample ahead
// marks a PI end but does not stop the walk; if there are several, the last counts. With sync
// samples 1 and 4 and a gap after sample 5, the records come out as 1, 2, 3, PI end, 4, 5. The
// walk uses local copies, so a failure leaves the play position unchanged.
UInt32 Mp4VideoTrackForReader::MakeFullFrameReadInfo(UInt32* p_piMediaOffset, UInt32* p_piEndSampleNo,
                                                        UInt32* p_streamOffset, UInt32* p_streamSize,
                                                        bool* pb_needVpi, bool* pb_videoEnd) {
    const UInt32 first = m_writeIndex;
    m_recordsMade = 0;
    UInt32 cur = m_nextSampleNo;
    qmf_SampleInfo info = m_sampleInfo;
    UInt32 offset = m_mediaTimeOffset;
    const UInt32 streamOffset = static_cast<UInt32>(info.m_offset);
    UInt32 size = 0, unitDuration = 0, piMediaOffset = 0, piEnd = 0;
    UInt32 piEndPos = 0xFFFFFFFF;
    bool needVpi = false, videoEnd = false;
    UInt32 r = 0;
    for (;;) {
        // A unit's bytes must lie inside the file's 32-bit range: a damaged size table (the
        // library gives 0xFFFFFFFF for a size it cannot read) would otherwise wrap the unit's
        // byte count, and a short range would be read for records that claim more.
        if (info.m_offset + info.m_size > 0xFFFFFFFFull) {
            r = RefuseCoding(kNotSupported, __LINE__);
            break;
        }
        bool paramFailed = false;
        r = MakeSampleRecords(offset, info, &paramFailed);
        if (paramFailed) {
            // Nothing has been listed yet, so turning the index back drops the whole batch; no
            // error record is made on this path.
            m_writeIndex = first;
            return r;
        }
        if (r != 0) break;
        qmf_SampleInfo next{};
        // Looks one sample ahead, because whether the PI or the byte range ends here depends on
        // the next sample.
        r = Mp4libIf::GetSampleInfo(m_trackHndl, cur + 1, 0, &next);
        // From here on offset is the end time of sample cur, which is also the start time of the
        // next sample.
        offset += info.m_duration;
        size += info.m_size;
        if (r == mp4rd::kLibNoSuchSample) {
            r = 0;
            // Running out of samples is the normal end of the track: it closes the PI at the
            // current sample and is not an error.
            needVpi = videoEnd = true;
            piEnd = cur;
            piMediaOffset = offset;
            // The PI ends with the track: its marker goes last, not where an earlier group ended.
            piEndPos = m_recordsMade;
            Mp4RdPutDbgDec(" ########## Full Frame PB Find Stream End and VideoPI end sampleNo ", cur, __LINE__);
            break;
        }
        if (r != 0) {
            r = RefuseCoding(Mp4RdErrCnv(r, kAvcNoSampleInfo), __LINE__);
            break;
        }
        if (next.m_sync == 1) {
            needVpi = true;
            piEnd = cur;
            piMediaOffset = offset;
            // Counts records and not samples, since a parameter record may lie among them.
            piEndPos = m_recordsMade;
            Mp4RdPutDbgDec(" Find VideoPI End SampleNo ", cur, __LINE__);
        }
        // The range goes on only if the next sample starts where this one ends: offset 1000 and
        // size 200 need 1200. An offset beyond 32 bits also ends it, because the range is reported
        // in 32 bits.
        if ((next.m_offset >> 32) != 0 || info.m_offset + info.m_size != next.m_offset) {
            Mp4RdPutDbg("***** Find VideoInterleave End ********", __LINE__);
            Mp4RdPutDbgDec(" sampleNo                 ", cur, __LINE__);
            info = next;
            ++cur;
            break;
        }
        unitDuration += info.m_duration;
        info = next;
        ++cur;
        // One second is m_mediaTimeScale units. With samples of 1001 units at 30000, 29 samples
        // make 29029 and the walk goes on; the 30th makes 30030 and ends it.
        if (unitDuration > m_mediaTimeScale) {
            Mp4RdPutDbgDec(" Over VideoMaxInterleaveDuration sampleNo ", cur, __LINE__);
            break;
        }
    }
    if (r == 0 && needVpi) {
        Mp4RdPutDbg("----->Make Video Stream PI Info !!", __LINE__);
        // The marker can only be written after the samples, and AddReadInfoToList moves it to
        // piEndPos.
        r = MakeReadInfo(mp4rec::kPiEnd, 0, nullptr);
    }
    if (r == 0) {
        if (!videoEnd) {
            m_nextSampleNo = cur;
            m_sampleInfo = info;
        } else {
            // There is no further sample to load, so m_sampleInfo is left as it was and the number
            // points one past the last sample.
            m_nextSampleNo = cur + 1;
        }
        m_mediaTimeOffset = offset;
        *p_piMediaOffset = piMediaOffset;
        *p_piEndSampleNo = piEnd;
        *p_streamOffset = streamOffset;
        *p_streamSize = size;
        *pb_needVpi = needVpi;
        *pb_videoEnd = videoEnd;
    } else {
        Mp4RdPutDbg("----->Make Video Error Info !!", __LINE__);
        MakeReadInfo(mp4rec::kReadError, 0, nullptr);
        // The last record is now the error and not the marker; with an earlier piEndPos it would
        // be moved into the middle of the list.
        piEndPos = 0xFFFFFFFF;
    }
    // Runs after an error too, so that the records already made, followed by the error record,
    // reach the list. The read error takes precedence over a listing error.
    const UInt32 listed = AddReadInfoToList(first, m_recordsMade, piEndPos);
    return r != 0 ? r : listed;
}

// Handles one picture a call for skip play. Forward it records the current sample and then moves
// on by the skip; backward it moves first and then records. That matches FinishPlayStart, which
// begins one skip ahead for backward play. kNoSyncForward reports the end of the track and is not
// an error.
UInt32 Mp4VideoTrackForReader::MakeSkipReadInfo(UInt32* p_sampleNo, UInt32* p_streamOffset, UInt32* p_streamSize) {
    if (m_skipDuration == 0) return RefuseCoding(kAvcBadArgument, __LINE__);
    const UInt32 first = m_writeIndex;
    m_recordsMade = 0;
    UInt32 r = 0;
    // Each picture shown in a skip is a PI of its own, so a marker follows at once.
    auto readOne = [&](UInt32 t, const qmf_SampleInfo& s) -> UInt32 {
        bool paramFailed = false;
        UInt32 rr = MakeSampleRecords(t, s, &paramFailed);
        if (rr == 0) rr = MakeReadInfo(mp4rec::kPiEnd, 0, nullptr);
        return rr;
    };
    if (m_skipDuration > 0) {
        UInt32 target = 0, distance = 0;
        r = SchSkipSyncSample(m_nextSampleNo, m_skipDuration, &target, &distance);
        const bool atEnd = r == kNoSyncForward;
        // Nothing has been recorded and the position is unchanged, so MakeVideoReadInfo can read
        // the rest of the track as full frames.
        if (atEnd && mb_lastFullFrame) return r;
        if (atEnd || r == 0) {
            r = readOne(m_mediaTimeOffset, m_sampleInfo);
            if (r == 0) {
                *p_sampleNo = m_nextSampleNo;
                *p_streamOffset = static_cast<UInt32>(m_sampleInfo.m_offset);
                *p_streamSize = m_sampleInfo.m_size;
                if (atEnd) {
                    // The last picture has been recorded and no sample follows it, so the position
                    // is put at the track's end. The result must be set again because readOne
                    // replaced it with 0.
                    m_mediaTimeOffset = m_totalMediaTime;
                    m_nextSampleNo = 0xFFFFFFFF;
                    r = kNoSyncForward;
                } else {
                    qmf_SampleInfo next{};
                    // The target is loaded before the position changes, so a failure here leaves
                    // the three position members as they were.
                    r = Mp4libIf::GetSampleInfo(m_trackHndl, target, 0, &next);
                    if (r != 0) {
                        r = RefuseCoding(Mp4RdErrCnv(r, kAvcNoSampleInfo), __LINE__);
                    } else {
                        Mp4RdPutDbg("############### Forward I Skip!!!", __LINE__);
                        m_sampleInfo = next;
                        m_nextSampleNo = target;
                        m_mediaTimeOffset += distance;
                    }
                }
            }
        }
        if (r != 0 && r != kNoSyncForward) MakeReadInfo(mp4rec::kReadError, 0, nullptr);
    } else {
        UInt32 target = 0, distance = 0;
        r = SchSkipSyncSample(m_nextSampleNo, m_skipDuration, &target, &distance);
        // With no sync sample behind, the step goes to the start of the track; using the whole
        // offset as the distance makes the new media time 0.
        if (r == kNoSyncForward || r == kNoSyncBackward) {
            target = 1;
            distance = m_mediaTimeOffset;
            r = 0;
        }
        qmf_SampleInfo info{};
        // The distance is limited to the present offset, so the unsigned result stops at 0.
        const UInt32 offset = m_mediaTimeOffset - (distance < m_mediaTimeOffset ? distance : m_mediaTimeOffset);
        if (r == 0) {
            Mp4RdPutDbgDec("############### Backward I Skip!!! : MediaOffset ", offset, __LINE__);
            r = Mp4libIf::GetSampleInfo(m_trackHndl, target, 0, &info);
            if (r != 0) r = RefuseCoding(Mp4RdErrCnv(r, kAvcNoSampleInfo), __LINE__);
        }
        if (r == 0) r = readOne(offset, info);
        if (r == 0) {
            *p_sampleNo = target;
            *p_streamOffset = static_cast<UInt32>(info.m_offset);
            *p_streamSize = info.m_size;
            m_sampleInfo = info;
            m_nextSampleNo = target;
            m_mediaTimeOffset = offset;
        } else {
            MakeReadInfo(mp4rec::kReadError, 0, nullptr);
        }
    }
    const UInt32 listed = AddReadInfoToList(first, m_recordsMade, 0xFFFFFFFF);
    return r != 0 ? r : listed;
}

// Picks full-frame reading for coding type 0 and skip reading for type 1, then works out the movie
// times of the PI that was completed. Forward, a PI runs from the previous end to the new
// position; backward, from the new position to the previous start. With a previous start of 6000
// and a new position of 3000, the PI is 3000 to 6000. On failure the outputs are not written,
// though records may already be on the list.
UInt32 Mp4VideoTrackForReader::MakeVideoReadInfo(UInt32* p_streamOffset, UInt32* p_streamSize, UInt32* p_startPtm,
                                                    UInt32* p_endPtm, UInt32* p_piMediaTimeOffset, bool* pb_isNeedVpi,
                                                    bool* pb_isVideoEnd) {
    const bool backward = m_skipDuration < 0;
    const UInt32 previous = backward ? m_startMovieTimePtm : m_endMovieTimePtm;
    bool needVpi = false, videoEnd = false;
    UInt32 streamOffset = 0, streamSize = 0, startPtm = 0, endPtm = 0, piMediaOffset = 0;
    UInt32 r = 0;
    if (m_codingType == 0) {
        UInt32 piEnd = 0;
        r = MakeFullFrameReadInfo(&piMediaOffset, &piEnd, &streamOffset, &streamSize, &needVpi, &videoEnd);
        if (r != 0) return r;
        // Without a PI end in this range the times are returned as 0 and the stored bounds stay,
        // so a later call completes the PI from the same start.
        if (needVpi) {
            UInt32 t = 0;
            r = ToMovie(piMediaOffset, &t, __LINE__, true);
            if (r != 0) return r;
            endPtm = m_initialEmpty + t;
            startPtm = previous;
            m_startMovieTimePtm = startPtm;
            m_endMovieTimePtm = endPtm;
            // PIs join without a gap: after one that ended at sample 30 the next starts at 31.
            m_startPiSampleNo = m_endPiSampleNo + 1;
            m_endPiSampleNo = piEnd;
            m_piMediaTimeOffset = piMediaOffset;
        }
    } else if (m_codingType == 1) {
        // Kept because MakeFullFrameReadInfo moves m_nextSampleNo, and the closing PI starts at
        // the sample where this call began.
        const UInt32 entrySample = m_nextSampleNo;
        UInt32 sampleNo = 0;
        UInt32 firstPiSample = 0, lastPiSample = 0;
        r = MakeSkipReadInfo(&sampleNo, &streamOffset, &streamSize);
        if (r == 0) {
            needVpi = true;
            firstPiSample = lastPiSample = sampleNo;
        } else if (r == kNoSyncForward && !mb_lastFullFrame) {
            // The skip found no further sync sample, but the current picture was still recorded,
            // so this call delivers a PI and ends the video.
            needVpi = videoEnd = true;
            firstPiSample = lastPiSample = sampleNo;
            Mp4RdPutDbg("######### Last End Of Stream \n", __LINE__);
        } else if (r == kNoSyncForward) {
            UInt32 piEnd = 0;
            bool found = false;
            // Here the skip made no records: mb_lastFullFrame asks for the rest of the track in
            // full frames.
            r = MakeFullFrameReadInfo(&piMediaOffset, &piEnd, &streamOffset, &streamSize, &found, &videoEnd);
            if (r != 0) return r;
            videoEnd = true;
            firstPiSample = entrySample;
            lastPiSample = piEnd;
            if (!found) {
                const UInt32 at = m_writeIndex;
                // The range held neither a sync sample ahead nor the track's end, so no marker was
                // made. One is added by itself, with the record count restarted so that the
                // samples already listed are not listed again.
                m_recordsMade = 0;
                r = MakeReadInfo(mp4rec::kPiEnd, 0, nullptr);
                if (r == 0) r = AddReadInfoToList(at, 1, 0xFFFFFFFF);
                if (r != 0) return r;
                Mp4RdPutLog("######## SetEndPiBoundInfo!!!\n\n", __LINE__);
                lastPiSample = m_nextSampleNo - 1;
            }
            needVpi = true;
            Mp4RdPutDbg("######### Last End Of Stream \n", __LINE__);
        } else {
            return r;
        }
        // Backward play ends once it stands on the first sample.
        if (backward && m_nextSampleNo == 1) {
            needVpi = videoEnd = true;
            Mp4RdPutDbg("######### First End Of Stream \n", __LINE__);
        }
        if (needVpi) {
            UInt32 t = 0;
            r = ToMovie(m_mediaTimeOffset, &t, __LINE__, true);
            if (r != 0) return r;
            if (backward) {
                // The step back has already moved m_mediaTimeOffset to the start of the picture,
                // so it is the PI's start and the previous start becomes its end.
                startPtm = m_initialEmpty + t;
                endPtm = previous;
            } else {
                endPtm = m_initialEmpty + t;
                startPtm = previous;
            }
            m_startMovieTimePtm = startPtm;
            m_endMovieTimePtm = endPtm;
            piMediaOffset = m_piMediaTimeOffset = m_mediaTimeOffset;
            m_startPiSampleNo = firstPiSample;
            m_endPiSampleNo = lastPiSample;
        }
    } else {
        return RefuseCoding(kAvcBadArgument, __LINE__);
    }
    *p_streamOffset = m_lastStreamOffset = streamOffset;
    *p_streamSize = m_lastStreamSize = streamSize;
    *p_startPtm = startPtm;
    *p_endPtm = endPtm;
    *p_piMediaTimeOffset = piMediaOffset;
    *pb_isNeedVpi = mb_lastNeedVpi = needVpi;
    *pb_isVideoEnd = mb_lastVideoEnd = videoEnd;
    Mp4RdPutDbg("******** PARAM after MakeVideoReadInfo ***************", __LINE__);
    Mp4RdPutDbgDec("m_codingType        ", m_codingType, __LINE__);
    Mp4RdPutDbgHex("m_skipDuration      ", static_cast<UInt32>(m_skipDuration), __LINE__);
    Mp4RdPutDbgDec("m_nextSampleNo      ", m_nextSampleNo, __LINE__);
    Mp4RdPutDbgDec("piMediaTimeOffset   ", piMediaOffset, __LINE__);
    Mp4RdPutDbgDec("m_startMovieTimePtm ", m_startMovieTimePtm, __LINE__);
    Mp4RdPutDbgDec("m_endMovieTimePtm   ", m_endMovieTimePtm, __LINE__);
    Mp4RdPutDbgDec("m_mediaTimeOffset   ", m_mediaTimeOffset, __LINE__);
    Mp4RdPutDbgDec("m_startPiSampleNo   ", m_startPiSampleNo, __LINE__);
    Mp4RdPutDbgDec("m_endPiSampleNo     ", m_endPiSampleNo, __LINE__);
    return 0;
}

// ---- MPEG-4 Visual ------------------------------------------------------------------------------

UInt32 Mp4Mpeg4VideoTrackForReader::ResolveFrameFieldType(UInt32 mediaTimeScale, UInt32 firstSampleDuration,
                                                          UInt32* p_type) {
    if (firstSampleDuration == 0) return RefuseCoding(kNotSupported, __LINE__);
    const UInt32 r = mediaTimeScale / firstSampleDuration;
    // These are the quotients that the AVC class reads as fields; this class plays whole frames
    // only.
    if (r == 50 || r == 59 || r == 60) return RefuseCoding(kNotSupported, __LINE__);
    *p_type = kFrames;
    return 0;
}

// Converts straight to 90 kHz when there is no empty edit and movie time is not asked for.
// Otherwise it goes through movie units, where the empty edit can be added. The route can change
// the value: 1001 units at 30000 are 3003 ticks directly, but 20.02 units at a movie scale of 600,
// and whole units give 3000 or 3150.
UInt32 Mp4Mpeg4VideoTrackForReader::PresentationTime(UInt32 t, bool withMovieTime, UInt32* p_time) {
    UInt32 r = 0;
    if (!withMovieTime && m_initialEmpty == 0) {
        r = Mp4libIf::ConvertTimeScale(t, m_mediaTimeScale, k90kHz, p_time);
    } else {
        UInt32 movie = 0;
        r = Mp4libIf::ConvertTimeScale(t, m_mediaTimeScale, m_movieTimeScale, &movie);
        const UInt32 total = movie + m_initialEmpty;
        if (r == 0) {
            if (m_movieTimeScale == k90kHz) *p_time = total;
            else r = Mp4libIf::ConvertTimeScale(total, m_movieTimeScale, k90kHz, p_time);
        }
    }
    if (r != 0) return RefuseCoding(Mp4RdErrCnv(r, kTimeConversion), __LINE__);
    return 0;
}

// The composition offset is ignored: presentation time equals decode time, and both are still
// flagged.
UInt32 Mp4Mpeg4VideoTrackForReader::AccessUnitTimes(UInt32 t, UInt32, UInt32* p_dts, UInt32* p_pts,
                                                    UInt8* p_ptsDtsFlags) {
    const UInt32 r = PresentationTime(t, false, p_dts);
    if (r != 0) return r;
    *p_pts = *p_dts;
    *p_ptsDtsFlags = 3;
    return 0;
}

// Asks for the time by way of movie units even without an empty edit, and flags only the
// presentation time. The entry field stays 0 from NextSlot.
UInt32 Mp4Mpeg4VideoTrackForReader::MakeParamSetReadInfo(UInt32 t, UInt32 index, UInt32 size, const qmf_SampleInfo&) {
    UInt32 time = 0;
    const UInt32 r = PresentationTime(t, true, &time);
    if (r != 0) return r;
    Mp4VideoReadInfo* slot = NextSlot();
    slot->readInfoKind = mp4rec::kInformation;
    slot->outBandIndex = index;
    slot->info.infoType = mp4rec::kMpeg4Dsi;
    slot->info.flags = static_cast<UInt8>(2 << 2);
    slot->info.auDataLength = size;
    slot->info.pts31_0 = time;
    slot->info.dts31_0 = time;
    m_writeIndex = m_writeIndex + 1 == m_ring.size ? 0 : m_writeIndex + 1;
    ++m_recordsMade;
    return 0;
}

// The counterpart of the AVC method for MPEG-4: the block is the decoder specific information of
// the description. As only one description is accepted, the index is 0.
UInt32 Mp4Mpeg4VideoTrackForReader::CheckOutBandParam(const qmf_SampleInfo& sample, UInt32* p_size, UInt32* p_index,
                                                      bool* pb_isNew) {
    *pb_isNew = false;
    *p_size = 0;
    qmf_SampleEntry* description = sample.mp_description;
    UInt32 r = 0;
    if (description == nullptr) {
        r = Mp4libIf::GetSampleDesHndl(m_trackHndl, sample.m_descriptionIndex, &description);
        if (r != 0) return RefuseCoding(Mp4RdErrCnv(r, 0x54003007), __LINE__);
    }
    Mp4SampleDesHndlList& known = *m_ring.sampleDesHndlList;
    for (UInt32 i = 0; i < known.count; ++i) {
        if (known.handles[i] == description) return 0;
    }
    if (known.count >= known.capacity) {
        Mp4RdPutErr(CodingLevel(), kAvcBadArgument, "read/mp4/mp4SampleDesHndlList", __LINE__);
        return RefuseCoding(kAvcBadArgument, __LINE__);
    }
    known.handles[known.count] = description;
    // One decoder configuration a movie: a second description is not played.
    if (known.count++ != 0) return RefuseCoding(kNotSupported, __LINE__);
    qmf_DecoderConfig config{};
    r = Mp4libIf::GetDecoderConfigDes(description, &config);
    if (r != 0) return RefuseCoding(Mp4RdErrCnv(r, 0x54003011), __LINE__);
    const UInt32 length = config.m_decoderSpecificInfoLength;
    // The information must be present and its length must fit in 16 bits, so 1 to 65535 bytes are
    // accepted.
    if (length == 0 || length > 0xFFFF) return RefuseCoding(0x54003011, __LINE__);
    auto* block = new UInt8[length];
    r = Mp4libIf::GetDecoderSpecificInfo(description, length, block);
    if (r != 0) {
        delete[] block;
        return RefuseCoding(Mp4RdErrCnv(r, 0x54003011), __LINE__);
    }
    auto* blocks = new BaseList(1);
    if (blocks->Add(block, length) != 0) {
        // The block did not get into the list, so each is deleted by itself; in the next failure
        // below the list already holds the block and FreeParamBlocks releases both.
        delete[] block;
        delete blocks;
        return RefuseCoding(kAvcBadArgument, __LINE__);
    }
    if (m_ring.outBandParamList->Add(blocks, length) != 0) {
        FreeParamBlocks(blocks);
        return RefuseCoding(kAvcBadArgument, __LINE__);
    }
    *p_size = length;
    *p_index = 0;
    *pb_isNew = true;
    return 0;
}

// These pairs give RefuseCoding its source name and level, so an error in the shared code is
// logged under the coding of the track being read.
const char* Mp4VideoTrackForReader::CodingSource() const { return kVideoTrackSource; }
UInt32 Mp4VideoTrackForReader::CodingLevel() const { return kMp4RdLevelVideo; }
const char* Mp4AvcVideoTrackForReader::CodingSource() const { return kAvcSource; }
UInt32 Mp4AvcVideoTrackForReader::CodingLevel() const { return kMp4RdLevelAvc; }
const char* Mp4Mpeg4VideoTrackForReader::CodingSource() const { return kMpeg4Source; }
UInt32 Mp4Mpeg4VideoTrackForReader::CodingLevel() const { return kMp4RdLevelMpeg4; }
