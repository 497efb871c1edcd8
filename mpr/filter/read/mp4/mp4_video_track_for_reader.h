// The common part of the MP4 video track readers: the checks by which a track is accepted
// (its tables, its edit list, its picture rate and aspect), the start position with its
// sync-sample searches, and the 90 kHz frame duration. The edit list may be none, one
// leading empty edit, one whole-track edit at a camera media time, or an empty edit
// followed by the rest of the track; the picture rate 15, 25 or 30 frames a second, 50 and
// 60 only as field pictures. A first sample that lasts 0 gives no rate: the track is
// refused before anything divides by it.
//
// Used by the reader filter's thread only; no lock.
#pragma once

#include "mp4lib/mp4lib.h"
#include "mpr/filter/base_list.h"
#include "mpr/filter/read/mp4/mp4_read_records.h"
#include "mpr/utils/mpr_types.h"

struct RsmInfo;

struct Mp4EditEntry {
    UInt32 segmentDuration;  // movie time scale
    Int32 mediaTime;         // media time scale; -1 for an empty edit
    UInt32 rate;             // 16.16
};

// Where a video track reader puts its records: the video read information list, the ring
// of records it points into, the sample descriptions already announced and the
// out-of-band parameter list.
struct Mp4VideoRecordRing {
    BaseList* list;
    Mp4VideoReadInfo* ring;  // `size` records
    UInt32 size;
    Mp4SampleDesHndlList* sampleDesHndlList;
    BaseList* outBandParamList;
};

class Mp4VideoTrackForReader {
public:
    static constexpr UInt32 kNotSupported = 0x54003002;
    static constexpr UInt32 kUnitRate = 0x10000;
    // Added to every AVC decoding time (90 kHz), so that no time of a movie falls below 0.
    static constexpr UInt32 kDecodeTimeLift = 0x10000;
    static constexpr UInt32 kNoSyncForward = 0x54003022;
    static constexpr UInt32 kNoSyncBackward = 0x54003023;
    static constexpr UInt32 kStartPastEnd = 0x54003024;
    // m_frameFieldType: each sample a frame, each sample a field, resolved at Init.
    enum FrameFieldType : UInt32 { kFrames = 0, kFields = 1, kUndetermined = 2 };

    Mp4VideoTrackForReader(qmf_Track* track, bool isJvmbCompatible, bool isVideoFirst, UInt32 frameFieldType,
                           UInt32 movieTimeScale, const Mp4VideoRecordRing& ring);
    virtual ~Mp4VideoTrackForReader() = default;
    Mp4VideoTrackForReader(const Mp4VideoTrackForReader&) = delete;
    Mp4VideoTrackForReader& operator=(const Mp4VideoTrackForReader&) = delete;

    virtual UInt32 ResetPlayPosition() { return 0; }
    // Takes the resume record's video sync sample and its media time as the start position
    // (the base changes nothing).
    virtual UInt32 SetResumePosition(const RsmInfo*) { return 0; }
    virtual UInt32 ResolveFrameFieldType(UInt32 mediaTimeScale, UInt32 firstSampleDuration, UInt32* p_type) = 0;

    UInt32 Init();
    // startOffset 90 kHz; all ones: the last sample. startPtm in movie time scale.
    UInt32 SetPlayStart(Int32 skipDuration, UInt32 codingType, UInt64 startOffset, bool lastFullFrame,
                        UInt32* p_startSyncSampleNo, UInt32* p_startPtm);
    // Moves from the start position by skipOffset (90 kHz, its low 32 bits signed) to a sync
    // sample instead of seeking a time; no sync sample that way keeps the start.
    UInt32 ChgPlayStart(Int32 skipDuration, UInt32 codingType, UInt64 skipOffset, bool lastFullFrame,
                        UInt32* p_startSyncSampleNo, UInt32* p_startPtm);
    UInt32 GetStartSyncSampleNoByTime(UInt64 startOffset, UInt32* p_startSyncSampleNo, UInt32* p_mediaTimeOffset);
    // 0, kNoSyncForward or kNoSyncBackward (target the base) or a failure.
    UInt32 SchSkipSyncSample(UInt32 baseSampleNo, Int32 skipDuration, UInt32* p_targetSampleNo,
                             UInt32* p_mediaTimeOffset);
    // As SchSkipSyncSample, counting |skipSync| sync samples in its sign's direction.
    UInt32 SchSkipSyncSampleBySyncCnt(UInt32 baseSampleNo, Int32 skipSync, UInt32* p_targetSampleNo,
                                      UInt32* p_mediaTimeOffset);
    // As SchSkipSyncSampleBySyncCnt, counting frames: with field pictures two adjacent sync
    // samples are one frame's two fields and one step. At either end it stops on the last
    // frame reached (a pair found incomplete is not taken) and returns 0.
    UInt32 SchSkipSyncFrameByCnt(UInt32 baseSampleNo, Int32 skipFrames, UInt32* p_targetSampleNo,
                                 UInt32* p_mediaTimeOffset);
    // The start of a resumed play: SchSkipSyncSample from the resume record's sync sample.
    UInt32 GetStartPos(UInt32 rsmSyncSampleNo, Int32 skipDuration, UInt32 codingType, UInt32* p_targetSampleNo,
                       UInt32* p_mediaTimeOffset);
    // The earliest presentation, relative to sample n's decoding time, of the samples after n
    // that are decoded within window + c(n); window + c(n) when none is earlier. Media time scale.
    UInt32 GetMinPtsOffset(UInt32 sampleNo, UInt32 window, UInt32* p_offset);
    UInt32 GetFrameDurationFor90kHz();
    // The leading empty edit must be shorter than the other track's first sample.
    UInt32 CheckInitialEmpty(UInt32 otherMediaTimeScale, UInt32 otherFirstSampleDuration);
    // An error record, or the end of the turn's interleave unit; 0 or 0x54001002.
    UInt32 MakeErrorInfo();
    UInt32 MakeInterleaveEndInfo();
    // Lists the `count` records made from ring slot `first` on in ring order, the last one
    // (a PI-end marker) at list position piEndPos when that lies inside 0 .. count - 1.
    UInt32 AddReadInfoToList(UInt32 first, UInt32 count, UInt32 piEndPos);
    UInt32 WriteIndex() const { return m_writeIndex; }
    // Frees an out-of-band entry: its parameter blocks, then the list that holds them.
    static void FreeParamBlocks(BaseList* blocks);

    // 0 with the leading empty time (movie time scale) and the media time that decoding
    // times start from; kNotSupported for another edit list. trackDuration in movie time scale.
    static UInt32 CheckEditList(const Mp4EditEntry* entries, UInt32 count, UInt32 trackDuration,
                                UInt32* p_initialEmpty, UInt32* p_editMediaTime);
    // 0 with 15, 25, 30, 50 or 60; kNotSupported otherwise (p_frameRate -1).
    // frameFieldType 1: each sample is a field.
    static UInt32 ResolveFrameRate(UInt32 mediaTimeScale, UInt32 firstSampleDuration, UInt32 frameFieldType,
                                   Int32* p_frameRate);

    qmf_Track* Track() const { return m_trackHndl; }
    UInt32 MediaTimeScale() const { return m_mediaTimeScale; }
    UInt32 FirstSampleDuration() const { return m_1stSampleDuration; }
    UInt32 InitialEmpty() const { return m_initialEmpty; }
    UInt32 EditMediaTime() const { return m_editMediaTime; }
    UInt32 FrameFieldType() const { return m_frameFieldType; }
    Int32 FrameRate() const { return m_frameRate; }
    UInt32 AspectRatio() const { return m_aspectRatio; }
    bool IsHd() const { return mb_isHd; }
    UInt32 StartSyncSampleNo() const { return m_startSyncSampleNo; }
    UInt32 NextSampleNo() const { return m_nextSampleNo; }
    UInt32 MediaTimeOffset() const { return m_mediaTimeOffset; }
    UInt32 PiMediaTimeOffset() const { return m_piMediaTimeOffset; }
    UInt32 StartMovieTimePtm() const { return m_startMovieTimePtm; }
    UInt32 EndMovieTimePtm() const { return m_endMovieTimePtm; }
    UInt32 EndPiSampleNo() const { return m_endPiSampleNo; }
    const qmf_SampleInfo& NextSampleInfo() const { return m_sampleInfo; }
    UInt32 StartPiSampleNo() const { return m_startPiSampleNo; }
    UInt32 Width() const { return m_visualDes.m_width; }
    UInt32 Height() const { return m_visualDes.m_height; }
    // The outputs of the last MakeVideoReadInfo, replayed by the reader filter after a full cache.
    // Makes the record of type 0 (the access unit `sample` at decoding time t), 3 (PI end)
    // or 4 (error) in the next ring slot; 0x54001001 for another type.
    UInt32 MakeReadInfo(UInt8 type, UInt32 t, const qmf_SampleInfo* sample);
    // One read turn's records: in normal play the next interleave unit (the samples back to
    // back in the file, at most about a second), in skip play the next sync picture. Offsets
    // and sizes are file bytes; the times (movie time scale) hold when *pb_isNeedVpi.
    UInt32 MakeVideoReadInfo(UInt32* p_streamOffset, UInt32* p_streamSize, UInt32* p_startPtm, UInt32* p_endPtm,
                             UInt32* p_piMediaTimeOffset, bool* pb_isNeedVpi, bool* pb_isVideoEnd);
    UInt32 LastStreamOffset() const { return m_lastStreamOffset; }
    UInt32 LastStreamSize() const { return m_lastStreamSize; }
    bool LastNeedVpi() const { return mb_lastNeedVpi; }
    bool LastVideoEnd() const { return mb_lastVideoEnd; }

protected:
    // What the two codings do differently: the out-of-band entry of a new sample
    // description, its parameter record, and an access unit's 90 kHz times and flags.
    virtual UInt32 CheckOutBandParam(const qmf_SampleInfo& sample, UInt32* p_size, UInt32* p_index,
                                     bool* pb_isNew) = 0;
    virtual UInt32 MakeParamSetReadInfo(UInt32 t, UInt32 index, UInt32 size, const qmf_SampleInfo& sample) = 0;
    virtual UInt32 AccessUnitTimes(UInt32 t, UInt32 c, UInt32* p_dts, UInt32* p_pts, UInt8* p_ptsDtsFlags) = 0;
    // The subclasses' slots 2 and 3: the track's first sample, or the resume record's video
    // sync sample with its media time.
    UInt32 StartAtTrackStart();
    UInt32 StartAtResumePosition(const RsmInfo* record);
    // media(t): t from 90 kHz to the media time scale; movie(x): x from the media to the
    // movie time scale. A failure converted with default 0x54003004.
    UInt32 ToMedia(UInt32 t90k, UInt32* p_media, int line);
    UInt32 ToMovie(UInt32 media, UInt32* p_movie, int line, bool coding = false);
    UInt32 Refuse(UInt32 code, int line);
    // The read turn's failures are traced under the coding's own source and level.
    virtual const char* CodingSource() const;
    virtual UInt32 CodingLevel() const;
    UInt32 RefuseCoding(UInt32 code, int line);
    // The start operations' common steps: members cleared; the position set at `sync` with
    // m_mediaTimeOffset as reached, the PI bounds, the first sample's information.
    void ClearPlayStart(bool lastFullFrame);
    UInt32 FinishPlayStart(UInt32 sync, Int32 skipDuration, UInt32 codingType, bool changed,
                           UInt32* p_startSyncSampleNo, UInt32* p_startPtm);
    // The ring slot at the write index, cleared, with the fields every record carries.
    Mp4VideoReadInfo* NextSlot();
    // Lists the slot and advances the write index; 0x54001002 when the list is full.
    UInt32 Append(Mp4VideoReadInfo* slot);

    qmf_Track* m_trackHndl;
    UInt32 m_movieTimeScale;
    UInt32 m_mediaTimeScale = 0;
    UInt32 m_totalMediaTime = 0;
    UInt32 m_startSyncSampleNo = 0;
    UInt32 m_startSyncPtm = 0;
    UInt32 m_initialEmpty = 0;
    bool mb_isVideoFirst;
    bool mb_lastFullFrame = false;
    UInt32 m_editMediaTime = 0;
    Mp4VideoRecordRing m_ring;
    UInt32 m_writeIndex = 0;
    Int32 m_skipDuration = 0;
    UInt32 m_codingType = 0;
    UInt32 m_nextSampleNo = 0;
    qmf_SampleInfo m_sampleInfo{};
    UInt32 m_startMovieTimePtm = 0;
    UInt32 m_endMovieTimePtm = 0;
    UInt32 m_mediaTimeOffset = 0;
    UInt32 m_piMediaTimeOffset = 0;
    UInt32 m_startPiSampleNo = 0;
    UInt32 m_endPiSampleNo = 0;
    UInt32 m_lastStreamOffset = 0;
    UInt32 m_lastStreamSize = 0;
    bool mb_lastNeedVpi = false;
    bool mb_lastVideoEnd = false;
    qmf_TrackInfo m_trackInfo{};
    UInt32 m_sampleCount = 0;
    UInt32 m_1stSampleDuration = 0;
    qmf_VideoSampleDesParam m_visualDes{};
    bool mb_isJvmbCompatible;
    UInt32 m_frameFieldType;
    UInt32 m_vStartPtsOffset = 0;
    UInt32 m_aspectRatio = 0;
    Int32 m_frameRate = -1;
    bool mb_isHd = false;
    UInt32 m_recordsMade = 0;  // records made into the ring since the turn began

private:
    UInt32 MakeFullFrameReadInfo(UInt32* p_piMediaOffset, UInt32* p_piEndSampleNo, UInt32* p_streamOffset,
                                 UInt32* p_streamSize, bool* pb_needVpi, bool* pb_videoEnd);
    UInt32 MakeSkipReadInfo(UInt32* p_sampleNo, UInt32* p_streamOffset, UInt32* p_streamSize);
    // The parameter record (if the description is new) and the access unit of one sample.
    UInt32 MakeSampleRecords(UInt32 t, const qmf_SampleInfo& sample, bool* pb_paramFailed);
};

// The AVC video track reader: 50, 59 or 60 samples a second are field pictures; the
// parameter sets of each new sample description go ahead of its first picture.
class Mp4AvcVideoTrackForReader : public Mp4VideoTrackForReader {
public:
    using Mp4VideoTrackForReader::Mp4VideoTrackForReader;
    UInt32 ResetPlayPosition() override { return StartAtTrackStart(); }
    UInt32 SetResumePosition(const RsmInfo* record) override { return StartAtResumePosition(record); }
    UInt32 ResolveFrameFieldType(UInt32 mediaTimeScale, UInt32 firstSampleDuration, UInt32* p_type) override;

protected:
    const char* CodingSource() const override;
    UInt32 CodingLevel() const override;
    // Announces the sample's description once: its parameter sets (the sequence sets only
    // ahead of a sync sample) become an out-of-band entry.
    UInt32 CheckOutBandParam(const qmf_SampleInfo& sample, UInt32* p_size, UInt32* p_index, bool* pb_isNew) override;
    UInt32 MakeParamSetReadInfo(UInt32 t, UInt32 index, UInt32 size, const qmf_SampleInfo& sample) override;
    // DTS from the edit's media time, lifted by kDecodeTimeLift; PTS with the composition
    // offset and the leading empty edit.
    UInt32 AccessUnitTimes(UInt32 t, UInt32 c, UInt32* p_dts, UInt32* p_pts, UInt8* p_ptsDtsFlags) override;
};

// The MPEG-4 Visual video track reader: field rates are refused; the decoder-specific
// information of the one sample description goes ahead of the first picture; presentation
// and decoding times are one, with no composition offset, edit media time or lift.
class Mp4Mpeg4VideoTrackForReader : public Mp4VideoTrackForReader {
public:
    using Mp4VideoTrackForReader::Mp4VideoTrackForReader;
    UInt32 ResetPlayPosition() override { return StartAtTrackStart(); }
    UInt32 SetResumePosition(const RsmInfo* record) override { return StartAtResumePosition(record); }
    UInt32 ResolveFrameFieldType(UInt32 mediaTimeScale, UInt32 firstSampleDuration, UInt32* p_type) override;

protected:
    const char* CodingSource() const override;
    UInt32 CodingLevel() const override;
    UInt32 CheckOutBandParam(const qmf_SampleInfo& sample, UInt32* p_size, UInt32* p_index, bool* pb_isNew) override;
    UInt32 MakeParamSetReadInfo(UInt32 t, UInt32 index, UInt32 size, const qmf_SampleInfo& sample) override;
    UInt32 AccessUnitTimes(UInt32 t, UInt32 c, UInt32* p_dts, UInt32* p_pts, UInt8* p_ptsDtsFlags) override;

private:
    // T of the MPEG-4 records: 90k(t), or movie(t) and the leading empty edit in 90 kHz.
    UInt32 PresentationTime(UInt32 t, bool withMovieTime, UInt32* p_time);
};
