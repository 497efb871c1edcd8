/*
 * Turns the sample table of one AAC track into read orders: a byte range of frames lying back to
 * back in the file, plus one record per frame queued for the consumer of the list. Init must
 * succeed first, then SetPlayStart fixes the first frame, and each MakeAudioReadInfo call
 * continues where the one before stopped. That position is kept in m_nextSampleNo,
 * m_mediaTimeOffset and m_sampleInfo, which must describe the same frame. Positions are counted in
 * the media time scale and converted to movie time or 90 kHz when reported.
 */
#include "mpr/filter/read/mp4/mp4_aac_audio_track_for_reader.h"

#include <cstdint>
#include <cstring>

#include "mpr/filter/mp4lib_if/mp4lib_if.h"
#include "mpr/filter/read/mp4/mp4_reader_mcmd.h"
#include "mpr/utils/mpr_util_lock.h"

namespace {
constexpr const char* kAudioTrackSource = "read/mp4/mp4AacAudioTrackForReader";
using mp4rd::kLibInEmptyEdit;
using mp4rd::kLibNoEditList;
using mp4rd::kLibNoSuchSample;
constexpr UInt32 kBadArgument = 0x54001001;
constexpr UInt32 kListFull = 0x54001002;
constexpr UInt32 kAudioListFull = 0x54001003;
using mp4rd::kTimeConversion;
constexpr UInt32 kSampleInfo = 0x5400300c;
// Edit rate 1.0 in the 16.16 fixed point of MP4 edit lists.
constexpr UInt32 kUnitRate = 0x10000;
using mp4rd::k90kHz;
constexpr UInt8 kPtsOnly = 2 << 2;  // ptsDtsFlags 2

// Holds the list's mutex for one scope. A null lock means that the list is used without locking.
// Copying is deleted because a copy would unlock the mutex a second time.
struct ListGuard {
    explicit ListGuard(MprUtil_Lock* lock) : mp_lock(lock) {
        if (mp_lock != nullptr) mp_lock->m_mutex.lock();
    }
    ~ListGuard() {
        if (mp_lock != nullptr) mp_lock->m_mutex.unlock();
    }
    ListGuard(const ListGuard&) = delete;
    ListGuard& operator=(const ListGuard&) = delete;
    MprUtil_Lock* mp_lock;
};

// A media time of -1 marks an edit that shows nothing, a pause before the sound. The edit's length
// does not matter here, so the first parameter is unnamed.
bool IsEmptyAudioEdit(UInt32, Int32 mediaTime, UInt32 rate) { return mediaTime == -1 && rate == kUnitRate; }
}  // namespace

Mp4AacAudioTrackForReader::Mp4AacAudioTrackForReader(qmf_Track* track, bool isJvmbCompatible, UInt32 movieTimeScale,
                                                     const Mp4AudioRecordRing& ring)
    : m_trackHndl(track), m_movieTimeScale(movieTimeScale), mb_isJvmbCompatible(isJvmbCompatible), m_ring(ring) {}

// Logs the code with the caller's line and hands it back, so that a check can report and return in
// one statement.
UInt32 Mp4AacAudioTrackForReader::Refuse(UInt32 code, int line) {
    Mp4RdPutErr(kMp4RdLevelAac, code, kAudioTrackSource, line);
    return code;
}

// Converts media time to movie time without the leading empty edit; callers add m_initialEmpty
// themselves.
UInt32 Mp4AacAudioTrackForReader::ToMovie(UInt32 media, UInt32* p_movie, int line) {
    const UInt32 r = Mp4libIf::ConvertTimeScale(media, m_mediaTimeScale, m_movieTimeScale, p_movie);
    return r == 0 ? 0 : Refuse(Mp4RdErrCnv(r, kTimeConversion), line);
}

// Reads the track's properties and refuses the forms the later methods do not handle. The other
// methods rely on its results: a nonzero sample count, both time scales and m_initialEmpty.
UInt32 Mp4AacAudioTrackForReader::Init() {
    UInt32 r = Mp4libIf::GetTrackInfo(m_trackHndl, &m_trackInfo);
    if (r != 0) return Refuse(Mp4RdErrCnv(r, 0x54003019), __LINE__);
    if (m_trackInfo.m_duration == 0) return Refuse(kNotSupported, __LINE__);
    r = Mp4libIf::GetSampleCount(m_trackHndl, &m_sampleCount);
    if (r != 0) return Refuse(Mp4RdErrCnv(r, 0x54003005), __LINE__);
    if (m_sampleCount == 0) return Refuse(kNotSupported, __LINE__);
    qmf_SampleInfo first{};
    // Sample numbers start at 1 throughout, so this is the first frame.
    r = Mp4libIf::GetSampleInfo(m_trackHndl, 1, 0, &first);
    if (r != 0) return Refuse(Mp4RdErrCnv(r, kSampleInfo), __LINE__);
    // The reader filter divides by the first frame's duration to count audio frames.
    if (first.m_duration == 0 || first.m_sync != 1) return Refuse(kNotSupported, __LINE__);
    m_1stSampleDuration = first.m_duration;
    r = Mp4libIf::GetMediaTimeScale(m_trackHndl, &m_mediaTimeScale);
    if (r != 0) return Refuse(Mp4RdErrCnv(r, 0x54003006), __LINE__);
    if (m_mediaTimeScale == 0) return Refuse(kNotSupported, __LINE__);
    UInt32 descriptions = 0;
    r = Mp4libIf::GetSampleDesCount(m_trackHndl, &descriptions);
    if (r != 0) return Refuse(Mp4RdErrCnv(r, 0x54003018), __LINE__);
    // With a single description, m_audioDes holds for every frame of the track.
    if (descriptions != 1) return Refuse(kNotSupported, __LINE__);
    qmf_SampleEntry* description = nullptr;
    r = Mp4libIf::GetSampleDesHndl(m_trackHndl, 1, &description);
    if (r != 0) return Refuse(Mp4RdErrCnv(r, 0x54003007), __LINE__);
    r = Mp4libIf::GetAudioSampleDes(description, &m_audioDes);
    if (r != 0) return Refuse(Mp4RdErrCnv(r, 0x54003009), __LINE__);

    UInt32 edits = 0;
    r = Mp4libIf::GetEditListCount(m_trackHndl, &edits);
    // A track without an edit list is valid and simply starts at time 0.
    if (r == kLibNoEditList) {
        edits = 0;
    } else if (r != 0) {
        return Refuse(Mp4RdErrCnv(r, 0x5400300a), __LINE__);
    }
    if (edits > 3) return Refuse(kNotSupported, __LINE__);
    UInt32 seg[3] = {};
    Int32 media[3] = {};
    UInt32 rate[3] = {};
    for (UInt32 i = 0; i < edits; ++i) {
        r = Mp4libIf::GetEditListEntry(m_trackHndl, i + 1, &seg[i], &media[i], &rate[i]);
        if (r != 0) return Refuse(Mp4RdErrCnv(r, 0x5400300b), __LINE__);
    }
    const UInt32 T = m_trackInfo.m_duration;
    m_initialEmpty = 0;
    // A single edit is either an empty one, whose length becomes the initial delay, or the plain
    // case: the whole track from media time 0 at normal speed.
    if (edits == 1) {
        if (IsEmptyAudioEdit(seg[0], media[0], rate[0])) {
            m_initialEmpty = seg[0];
        } else if (!(seg[0] == T && media[0] == 0 && rate[0] == kUnitRate)) {
            return Refuse(kNotSupported, __LINE__);
        }
    } else if (edits == 2) {
        // An empty edit followed by the rest of the track: with T = 10000 and a first edit of 500,
        // the second must be 9500 long. The test seg[0] > T comes first so that T - seg[0] cannot
        // wrap below zero.
        if (!IsEmptyAudioEdit(seg[0], media[0], rate[0]) || seg[0] > T || seg[1] != T - seg[0] || media[1] != 0 ||
            rate[1] != kUnitRate) {
            return Refuse(kNotSupported, __LINE__);
        }
        m_initialEmpty = seg[0];
    }

    Mp4RdPutDbg("******** INIT PARAM of AudioTrackForReader ***************", __LINE__);
    Mp4RdPutDbgHex("m_trackHndl         ", static_cast<UInt32>(reinterpret_cast<uintptr_t>(m_trackHndl)), __LINE__);
    Mp4RdPutDbgDec("m_movieTimeScale    ", m_movieTimeScale, __LINE__);
    Mp4RdPutDbgDec("m_mediaTimeScale    ", m_mediaTimeScale, __LINE__);
    Mp4RdPutDbgDec("m_startSyncSampleNo ", m_startSyncSampleNo, __LINE__);
    Mp4RdPutDbgDec("m_initialEmpty      ", m_initialEmpty, __LINE__);
    Mp4RdPutDbgDec("m_sampleCount       ", m_sampleCount, __LINE__);
    Mp4RdPutDbgDec("mb_isJvmbCompatible ", mb_isJvmbCompatible ? 1 : 0, __LINE__);
    return 0;
}

// Accepts the track only if its leading silence is shorter than the first picture, compared in
// movie time. A first picture of 3000 at 90000 is 20 units at a movie scale of 600, so a delay of
// 19 passes and 20 is refused. Needs m_initialEmpty from Init.
UInt32 Mp4AacAudioTrackForReader::CheckInitialEmpty(UInt32 videoMediaTimeScale, UInt32 videoFirstSampleDuration) {
    UInt32 e = 0;
    const UInt32 r = Mp4libIf::ConvertTimeScale(videoFirstSampleDuration, videoMediaTimeScale, m_movieTimeScale, &e);
    if (r != 0) return Refuse(Mp4RdErrCnv(r, kTimeConversion), __LINE__);
    return m_initialEmpty < e ? 0 : Refuse(kNotSupported, __LINE__);
}

UInt32 Mp4AacAudioTrackForReader::SetPlayStart(UInt32 codingType, UInt32 start, UInt32 ptsOffset,
                                               UInt32* p_startSampleNo, UInt32* p_startPtm) {
    // The old position is dropped before the lookups, so a refused start does not leave the
    // previous one in place.
    m_sampleInfo = qmf_SampleInfo{};
    m_nextSampleNo = 0;
    m_mediaTimeOffset = 0;
    m_endMovieTimePtm = 0;
    UInt32 r = 0;
    // Skip play ignores the requested start and parks on the first frame at time 0, since
    // MakeAudioReadInfo lists no frames in this mode.
    if (codingType != 0) {
        m_startSyncSampleNo = m_nextSampleNo = 1;
        m_startSyncMediaTime = 0;
        *p_startSampleNo = 1;
        *p_startPtm = 0;
    } else {
        UInt32 t = 0;
        r = Mp4libIf::GetMediaTimeByMovieTime(m_trackHndl, start, &t);
        // A start within the leading silence has no media time of its own; the sound then begins
        // with the first frame.
        if (r == kLibInEmptyEdit) {
            t = 0;
        } else if (r == mp4rd::kLibMovieTimePastTrack) {
            // Has its own code, so that the caller can tell a start beyond the sound from a real
            // failure.
            return Refuse(kStartPastAudio, __LINE__);
        } else if (r != 0) {
            return Refuse(Mp4RdErrCnv(r, 0x5400300f), __LINE__);
        }
        UInt32 sample = 0, inside = 0;
        UInt8 isSync = 0;
        r = Mp4libIf::GetSampleNoByTime(m_trackHndl, t, &sample, 1, &isSync, &inside);
        if (r != 0) return Refuse(Mp4RdErrCnv(r, 0x5400300e), __LINE__);
        if (isSync == 0) return Refuse(kNotSupported, __LINE__);
        if (inside != 0 && sample == 1) {
            // The start falls inside the first frame (an encoder's priming frame, which the
            // picture waits for with its leading empty edit): the sound starts with it, at
            // its own time, so that the decoder has the frame the next ones need.
            t = 0;
        } else if (inside != 0) {
            // The start falls inside a frame: audio starts at the next whole one.
            qmf_SampleInfo info{};
            r = Mp4libIf::GetSampleInfo(m_trackHndl, sample, 0, &info);
            if (r != 0) return Refuse(Mp4RdErrCnv(r, kSampleInfo), __LINE__);
            // With frames of 1024 units, t = 5000 lies 904 into frame 5; t becomes 5000 - 904 +
            // 1024 = 5120, the start of frame 6.
            t = t - inside + info.m_duration;
            ++sample;
            // The start lay inside the last frame, so no whole frame is left to play.
            if (sample > m_sampleCount) return Refuse(kStartPastAudio, __LINE__);
        }
        UInt32 movie = 0;
        // The reported time includes the leading silence: t = 5120 at 48000 is 64 at a movie scale
        // of 600, and a delay of 12 makes it 76.
        r = ToMovie(t, &movie, __LINE__);
        if (r != 0) return r;
        *p_startPtm = movie + m_initialEmpty;
        *p_startSampleNo = m_startSyncSampleNo = m_nextSampleNo = sample;
        m_startSyncMediaTime = m_mediaTimeOffset = t;
        // MakeAudioReadInfo reports this value as the start of the next PI, so the first PI begins
        // at the play start.
        m_endMovieTimePtm = *p_startPtm;
    }
    m_codingType = codingType;
    m_ptsOffset = ptsOffset;
    // The first frame's offset and size must be loaded here, because MakeAudioReadInfo takes them
    // from m_sampleInfo without a lookup.
    r = Mp4libIf::GetSampleInfo(m_trackHndl, m_startSyncSampleNo, 0, &m_sampleInfo);
    if (r != 0) return Refuse(Mp4RdErrCnv(r, kSampleInfo), __LINE__);
    Mp4RdPutDbg("******* After SetPlayStart  **************", __LINE__);
    Mp4RdPutDbgDec(" m_startSyncSampleNo   ", m_startSyncSampleNo, __LINE__);
    Mp4RdPutDbgDec(" m_startSyncMediaTime  ", m_startSyncMediaTime, __LINE__);
    Mp4RdPutDbgDec(" m_endMovieTimePtm     ", m_endMovieTimePtm, __LINE__);
    Mp4RdPutDbgDec(" m_nextSampleNo        ", m_nextSampleNo, __LINE__);
    Mp4RdPutDbgDec(" m_mediaTimeOffset     ", m_mediaTimeOffset, __LINE__);
    return 0;
}

// Gives the slot at the write index, zeroed so that fields a record does not set read as 0. The
// index stays put until Append succeeds, so a slot abandoned after an error is used again by the
// next record.
Mp4AudioReadInfo* Mp4AacAudioTrackForReader::NextSlot() {
    Mp4AudioReadInfo* slot = &m_ring.ring[m_writeIndex];
    std::memset(slot, 0, sizeof *slot);
    return slot;
}

UInt32 Mp4AacAudioTrackForReader::Append(Mp4AudioReadInfo* slot, UInt32 failure) {
    UInt32 r = 0;
    {
        // The lock covers only the list; the write index is changed outside it and belongs to the
        // side that makes the records.
        ListGuard guard(m_ring.listLock);
        r = m_ring.list->Add(slot, sizeof *slot);
    }
    if (r != 0) return Refuse(failure, __LINE__);
    // Moves on only after the record is listed, wrapping to 0 behind the last slot: in a ring of
    // 128, 127 is followed by 0.
    m_writeIndex = m_writeIndex + 1 == m_ring.size ? 0 : m_writeIndex + 1;
    return 0;
}

// Queues one record for media time t. The time and the sample are used for an access unit alone,
// so the other two types may pass a null sample.
UInt32 Mp4AacAudioTrackForReader::MakeReadInfo(UInt8 type, UInt32 t, const qmf_SampleInfo* sample) {
    if (type != mp4rec::kAccessUnit && type != mp4rec::kPiEnd && type != mp4rec::kReadError) {
        return Refuse(kBadArgument, __LINE__);
    }
    Mp4AudioReadInfo* slot = NextSlot();
    slot->readInfoKind = mp4rec::kInformation;
    slot->info.infoType = type;
    if (type == mp4rec::kAccessUnit) {
        UInt32 pts = 0;
        UInt32 r = 0;
        if (m_initialEmpty == 0) {
            r = Mp4libIf::ConvertTimeScale(t, m_mediaTimeScale, k90kHz, &pts);
        } else {
            // The delay is counted in movie units, so the time goes through the movie scale: 5120
            // at 48000 is 64 at scale 600, plus 12 is 76, which is 11400 at 90 kHz. Without a
            // delay the direct conversion above avoids the extra rounding step.
            UInt32 movie = 0;
            r = Mp4libIf::ConvertTimeScale(t, m_mediaTimeScale, m_movieTimeScale, &movie);
            movie += m_initialEmpty;
            pts = movie;
            if (r == 0 && m_movieTimeScale != k90kHz) r = Mp4libIf::ConvertTimeScale(movie, m_movieTimeScale, k90kHz, &pts);
        }
        if (r != 0) return Refuse(Mp4RdErrCnv(r, kTimeConversion), __LINE__);
        slot->info.pts31_0 = pts + m_ptsOffset;
        slot->info.flags = kPtsOnly;
        slot->info.auNum = 1;
        slot->info.auDataLength = sample->m_size;
    }
    return Append(slot, kAudioListFull);
}

// Sets just the type; readInfoKind keeps the zero from NextSlot.
UInt32 Mp4AacAudioTrackForReader::MakeErrorInfo() {
    Mp4AudioReadInfo* slot = NextSlot();
    slot->info.infoType = mp4rec::kReadError;
    return Append(slot, kListFull);
}

UInt32 Mp4AacAudioTrackForReader::MakeInterleaveEndInfo() {
    Mp4AudioReadInfo* slot = NextSlot();
    slot->readInfoKind = mp4rec::kInterleaveEnd;
    return Append(slot, kListFull);
}

UInt32 Mp4AacAudioTrackForReader::MakePiEndInfo() {
    Mp4AudioReadInfo* slot = NextSlot();
    slot->info.infoType = mp4rec::kPiEnd;
    return Append(slot, kAudioListFull);
}

// Plans one read. piEnd and interleaveEnd are sample numbers, both inclusive, and a piEnd of 0
// means that no PI end is known. The start time handed out is the end of the PI closed last.
// Outputs that are not reached keep the zero or false given at the top.
UInt32 Mp4AacAudioTrackForReader::MakeAudioReadInfo(UInt32 piEnd, UInt32 interleaveEnd, UInt32* p_streamOffset,
                                                    UInt32* p_streamSize, UInt32* p_startPtm, UInt32* p_endPtm,
                                                    bool* pb_isNeedApi, bool* pb_isAudioEnd) {
    *p_streamOffset = *p_streamSize = *p_endPtm = 0;
    *pb_isNeedApi = *pb_isAudioEnd = false;
    *p_startPtm = m_endMovieTimePtm;
    UInt32 result = 0;
    if (m_codingType != 0) {
        // Skip play shows no audio: the PI closes where the audio stands.
        UInt32 r = Mp4libIf::GetSampleInfo(m_trackHndl, m_nextSampleNo, 0, &m_sampleInfo);
        if (r != 0) return Refuse(Mp4RdErrCnv(r, kSampleInfo), __LINE__);
        result = MakeReadInfo(mp4rec::kPiEnd, m_mediaTimeOffset, nullptr);
        *pb_isNeedApi = true;
        *p_endPtm = m_endMovieTimePtm;
    } else {
        // The loop works on local copies that are stored only when nothing failed, so after a
        // failure the members still name the frame this turn began with.
        UInt32 cur = m_nextSampleNo;
        UInt32 offset = m_mediaTimeOffset;
        const UInt32 streamOffset = static_cast<UInt32>(m_sampleInfo.m_offset);
        UInt32 size = 0;
        UInt32 piMediaOffset = 0;
        bool needApi = false, audioEnd = false, failed = false;
        bool piEndMade = false;
        qmf_SampleInfo info = m_sampleInfo;
        // Past the last frame there is nothing to read again.
        if (cur > m_sampleCount) {
            // An interleaveEnd of 0 keeps the loop below from running, and the caller gets the end
            // flag with a size of 0.
            audioEnd = true;
            interleaveEnd = 0;
        }
        // The test for 0 is needed: without it the first frame would match a piEnd of 0. The
        // closing record is queued ahead of this turn's frames, which belong to the next PI.
        if (piEnd != 0 && cur == piEnd + 1) {
            // The previous turn read the PI's last frame.
            Mp4RdPutDbgDec(" Find LastTime AudioPI End SampleNo ", piEnd, __LINE__);
            Mp4RdPutDbg("----->Make LastTime Audio Stream PI Info !!", __LINE__);
            needApi = true;
            piEndMade = true;
            if (MakeReadInfo(mp4rec::kPiEnd, offset, nullptr) != 0) Mp4RdPutLog("audio PI end not listed", __LINE__);
            piMediaOffset = offset;
        }
        // For example, frames 10 and 11 at offsets 1000 and 1200 with sizes 200 and 180, and frame
        // 12 at 5000, give a unit at 1000 of 380 bytes; the next turn starts with frame 12.
        while (cur <= interleaveEnd) {
            // A frame whose bytes pass the file's 32-bit range (a damaged size table) would
            // wrap the unit's byte count.
            if (info.m_offset + info.m_size > 0xFFFFFFFFull) {
                Refuse(kNotSupported, __LINE__);
                failed = true;
                break;
            }
            if (MakeReadInfo(mp4rec::kAccessUnit, offset, &info) != 0) {
                failed = true;
                break;
            }
            // From here the offset is the end of this frame. The access unit above needed its
            // start, while the PI end below needs its end, so the order matters.
            offset += info.m_duration;
            if (cur == piEnd) {
                Mp4RdPutDbgDec(" Find AudioPI End SampleNo ", cur, __LINE__);
                Mp4RdPutDbg("----->Make Audio Stream PI Info !!", __LINE__);
                needApi = true;
                piEndMade = true;
                if (MakeReadInfo(mp4rec::kPiEnd, offset, nullptr) != 0) Mp4RdPutLog("audio PI end not listed", __LINE__);
                piMediaOffset = offset;
            }
            size += info.m_size;
            const UInt64 end = info.m_offset + info.m_size;
            ++cur;
            qmf_SampleInfo next{};
            // Behind the last frame no lookup is made; the library's own code is used, so both
            // ways of running out end in the same branch.
            const UInt32 r = cur > m_sampleCount ? kLibNoSuchSample : Mp4libIf::GetSampleInfo(m_trackHndl, cur, 0, &next);
            if (r == kLibNoSuchSample) {
                audioEnd = true;
                // The end of the track closes the PI still open, unless this turn has already
                // queued an end record.
                if (!piEndMade) {
                    needApi = true;
                    if (MakeReadInfo(mp4rec::kPiEnd, offset, nullptr) != 0) Mp4RdPutLog("audio PI end not listed", __LINE__);
                    piMediaOffset = offset;
                }
                Mp4RdPutDbgDec(" Find Stream End and AudioPI end sampleNo ", cur - 1, __LINE__);
                break;
            }
            if (r != 0) {
                Refuse(Mp4RdErrCnv(r, kSampleInfo), __LINE__);
                failed = true;
                break;
            }
            // Taken over before the gap check, because after a break the next turn must start from
            // this frame's offset.
            info = next;
            // The unit is the run of frames that lie back to back in the file; a frame
            // elsewhere (after a gap, or overlapping the bytes already counted) starts the next.
            if ((next.m_offset >> 32) != 0 || end != next.m_offset) {
                Mp4RdPutDbg("***** Find AudioInterleave End ********", __LINE__);
                Mp4RdPutDbgDec(" sampleNo                 ", cur, __LINE__);
                Mp4RdPutDbgHex(" nextSampleOffset         ", static_cast<UInt32>(next.m_offset), __LINE__);
                Mp4RdPutDbgHex(" currentSampleOffset+size ", static_cast<UInt32>(end), __LINE__);
                break;
            }
        }
        if (failed) {
            Mp4RdPutDbg("----->Make Audio Error Info !!", __LINE__);
            // The return value is that of queuing the error record: a read failure that could be
            // listed returns 0 with a size of 0, and the consumer learns of it from the list.
            result = MakeErrorInfo();
        } else {
            m_nextSampleNo = cur;
            // At the end of the track there is no next frame to keep; the next turn is stopped by
            // its sample number before it uses the old one.
            if (!audioEnd) m_sampleInfo = info;
            m_mediaTimeOffset = offset;
            *p_streamOffset = streamOffset;
            *p_streamSize = size;
            *pb_isNeedApi = needApi;
            *pb_isAudioEnd = audioEnd;
            if (needApi) {
                UInt32 movie = 0;
                result = ToMovie(piMediaOffset, &movie, __LINE__);
                if (result == 0) {
                    *p_endPtm = m_initialEmpty + movie;
                    // Becomes the start time of the next PI, so consecutive PIs join without a
                    // gap.
                    m_endMovieTimePtm = *p_endPtm;
                    m_startMovieTimePtm = *p_startPtm;
                }
            }
        }
    }
    m_lastStreamOffset = *p_streamOffset;
    m_lastStreamSize = *p_streamSize;
    mb_lastNeedApi = *pb_isNeedApi;
    mb_lastAudioEnd = *pb_isAudioEnd;
    Mp4RdPutDbg("******** PARAM after MakeAudiooReadInfo ***************", __LINE__);
    Mp4RdPutDbgDec("m_codingType        ", m_codingType, __LINE__);
    Mp4RdPutDbgDec("m_nextSampleNo      ", m_nextSampleNo, __LINE__);
    Mp4RdPutDbgDec("m_endMovieTimePtm   ", m_endMovieTimePtm, __LINE__);
    Mp4RdPutDbgDec("m_mediaTimeOffset   ", m_mediaTimeOffset, __LINE__);
    return result;
}
