// The AAC track reader of MP4 playback: checks the track, finds the start sample from the
// video's start time, and per read turn appends the audio read information of the next
// interleave unit (one record a frame, the PI-end marker where the reader filter asks for
// it) to the audio read information list, giving the file bytes to read.
//
// Used by the reader filter's thread; each append holds the audio list lock, since the
// demultiplexer's thread reads and trims that list.
#pragma once

#include "mp4lib/mp4lib.h"
#include "mpr/filter/base_list.h"
#include "mpr/filter/read/mp4/mp4_read_records.h"
#include "mpr/utils/mpr_types.h"

class MprUtil_Lock;

struct Mp4AudioRecordRing {
    BaseList* list;           // the audio read information list
    Mp4AudioReadInfo* ring;   // `size` records
    UInt32 size;
    MprUtil_Lock* listLock;   // held for each append
};

class Mp4AacAudioTrackForReader {
public:
    static constexpr UInt32 kNotSupported = 0x54003002;
    static constexpr UInt32 kStartPastAudio = 0x54003021;

    Mp4AacAudioTrackForReader(qmf_Track* track, bool isJvmbCompatible, UInt32 movieTimeScale,
                              const Mp4AudioRecordRing& ring);
    Mp4AacAudioTrackForReader(const Mp4AacAudioTrackForReader&) = delete;
    Mp4AacAudioTrackForReader& operator=(const Mp4AacAudioTrackForReader&) = delete;

    UInt32 Init();
    // The leading empty edit must be shorter than the video's first sample.
    UInt32 CheckInitialEmpty(UInt32 videoMediaTimeScale, UInt32 videoFirstSampleDuration);
    // start and startPtm in movie time scale; ptsOffset 90 kHz.
    UInt32 SetPlayStart(UInt32 codingType, UInt32 start, UInt32 ptsOffset, UInt32* p_startSampleNo,
                        UInt32* p_startPtm);
    // Samples up to interleaveEnd at most; the PI ends after piEnd (0: no PI end asked).
    UInt32 MakeAudioReadInfo(UInt32 piEndSampleNo, UInt32 interleaveEndSampleNo, UInt32* p_streamOffset,
                             UInt32* p_streamSize, UInt32* p_startPtm, UInt32* p_endPtm, bool* pb_isNeedApi,
                             bool* pb_isAudioEnd);
    UInt32 MakeErrorInfo();
    UInt32 MakeInterleaveEndInfo();
    UInt32 MakePiEndInfo();

    UInt32 MediaTimeScale() const { return m_mediaTimeScale; }
    UInt32 FirstSampleDuration() const { return m_1stSampleDuration; }
    UInt32 SampleCount() const { return m_sampleCount; }
    UInt16 ChannelCount() const { return m_audioDes.m_channelCount; }
    UInt32 SampleRate() const { return m_audioDes.m_sampleRate >> 16; }
    UInt32 InitialEmpty() const { return m_initialEmpty; }
    UInt32 NextSampleNo() const { return m_nextSampleNo; }
    UInt32 MediaTimeOffset() const { return m_mediaTimeOffset; }
    UInt32 EndMovieTimePtm() const { return m_endMovieTimePtm; }
    UInt32 StartMovieTimePtm() const { return m_startMovieTimePtm; }
    // The bounds (movie time scale) of an audio PI the reader filter made after the sound's
    // end, so that the next one starts where it ended.
    void SetPiBounds(UInt32 startPtm, UInt32 endPtm) {
        m_startMovieTimePtm = startPtm;
        m_endMovieTimePtm = endPtm;
    }
    UInt32 LastStreamOffset() const { return m_lastStreamOffset; }
    UInt32 LastStreamSize() const { return m_lastStreamSize; }
    bool LastNeedApi() const { return mb_lastNeedApi; }
    bool LastAudioEnd() const { return mb_lastAudioEnd; }

private:
    UInt32 Refuse(UInt32 code, int line);
    UInt32 ToMovie(UInt32 media, UInt32* p_movie, int line);
    // Types 0 (a frame of `sample` at media time t), 3 (PI end) and 4 (error).
    UInt32 MakeReadInfo(UInt8 type, UInt32 t, const qmf_SampleInfo* sample);
    UInt32 Append(Mp4AudioReadInfo* slot, UInt32 failure);
    Mp4AudioReadInfo* NextSlot();

    qmf_Track* m_trackHndl;
    qmf_TrackInfo m_trackInfo{};
    UInt32 m_movieTimeScale;
    UInt32 m_mediaTimeScale = 0;
    UInt32 m_sampleCount = 0;
    qmf_AudioSampleDesParam m_audioDes{};
    UInt32 m_1stSampleDuration = 0;
    bool mb_isJvmbCompatible;
    UInt32 m_startSyncSampleNo = 0;
    UInt32 m_startSyncMediaTime = 0;
    UInt32 m_initialEmpty = 0;
    Mp4AudioRecordRing m_ring;
    UInt32 m_writeIndex = 0;
    UInt32 m_codingType = 0;
    UInt32 m_nextSampleNo = 0;
    UInt32 m_mediaTimeOffset = 0;
    UInt32 m_ptsOffset = 0;
    qmf_SampleInfo m_sampleInfo{};
    UInt32 m_endMovieTimePtm = 0;
    UInt32 m_startMovieTimePtm = 0;
    UInt32 m_lastStreamOffset = 0;
    UInt32 m_lastStreamSize = 0;
    bool mb_lastNeedApi = false;
    bool mb_lastAudioEnd = false;
};
