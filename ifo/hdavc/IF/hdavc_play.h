// The playback operation object of a medium's front end: what it refers to and its display
// switches, nine flags that choose the sections of its diagnostic printout (kinds 1 STREAM,
// 2 VIDEO, 3 AUDIO, 4 EP, 5 PTM, 6 DUR, 7 NEXTEP, 8 PREBOUND, 9 EFFECT; kind 0 all of them).
// For an index (thumbnail) playback it finds the one entry point a chapter shows: the
// chapter's title playlist, the play item at the chapter's start plus the time offset (or at
// a detected face), that item's clip and the last entry point of the clip at or before the
// time, and describes that entry point's unit for the reader.
#pragma once

#include "ifo/hdavc/hdavc_types.h"
#include "mpr/utils/mpr_types.h"

class hdAvcIfo_Common;
class hdAvcIfo_DB;
class hdAvcIfo_DBTools;
struct hdAvcIfo_ReadInfo;
struct FaceEntryBasic;
struct FaceEntryOptional;

class hdAvcIfo_Play {
public:
    static constexpr UInt32 kAllSwitches = 0x1ff;
    static constexpr UInt32 kKinds = 10;

    hdAvcIfo_Play(hdAvcIfo_Common* holder, hdAvcIfo_DB* db, hdAvcIfo_DBTools* tools)
        : mp_holder(holder), mp_db(db), mp_tools(tools) {}
    ~hdAvcIfo_Play() { ClearEntry(); }
    hdAvcIfo_Play(const hdAvcIfo_Play&) = delete;
    hdAvcIfo_Play& operator=(const hdAvcIfo_Play&) = delete;
    // Kind 0: any switch on; 1-9: that switch; others 0.
    UInt32 GetDispEpInfo(UInt32 kind) const {
        if (kind == 0) return (m_switches & kAllSwitches) != 0 ? 1 : 0;
        return kind < kKinds && (m_switches >> (kind - 1) & 1) != 0 ? 1 : 0;
    }
    // Kind 0: every switch; 1-9: that switch; other kinds change nothing.
    void SetDispEpInfo(UInt32 kind, UInt32 flag) {
        const UInt32 bits = kind == 0 ? kAllSwitches : kind < kKinds ? 1u << (kind - 1) : 0;
        m_switches = (flag != 0 ? m_switches | bits : m_switches & ~bits) & kAllSwitches;
    }
    UInt32 GetSwitches() const { return m_switches; }

    // Playback kinds and the two start points of a resume record.
    static constexpr UInt32 kSingle = 0, kContinuous = 1, kTimeOffset = 2, kThumbnail = 3, kFaceThumbnail = 4;
    static constexpr Int32 kChapterTop = -2, kChapterEnd = -1;
    // The resume record of chapter `chapter` of title `title` (0xFFFF: the category's titles
    // as one set) of a category (0 real, 1 virtual, 2 highlight) at its top, or at its end for
    // start point -1; the title's table index and the chapter's mark in its playlist.
    // 0xa0810001 for another category or a title the medium does not hold.
    UInt32 MakeResumeInfo(UInt32 category, UInt32 title, UInt32 chapter, Int32 startPoint, hdAvcIfo_ResumeInfo* out);
    // What to play from where, each kind's attributes over the one store (SetRsmAttribute): a
    // thumbnail plays I pictures one at a time (else 0xa0810001); the offset is an entry
    // point count, a 45 kHz time or a face number by the kind.
    UInt32 SetRsmAttribute(UInt32 pbType, UInt32 codingType, Int32 skipFrame, UInt32 noSkipEp,
                           const hdAvcIfo_ResumeInfo* resume, UInt32 offset);
    // Start point 0 the chapter's top, -1 its end, n > 0 n entry points on; an end point,
    // when valid, must be its chapter's end (-1). A thumbnail kind is refused here.
    UInt32 SetPBAttribute(UInt32 pbType, UInt32 codingType, Int32 skipFrame, UInt32 noSkipEp, UInt32 category,
                          UInt32 startTitle, UInt32 startChapter, Int32 startPoint, UInt32 endPointValid,
                          UInt32 endTitle, UInt32 endChapter, Int32 endPoint);
    // Offsets in 90 kHz, kept in 45 kHz.
    UInt32 SetTimeOffsetPBAttribute(UInt32 codingType, Int32 skipFrame, UInt32 noSkipEp, UInt32 category, UInt32 title,
                                    UInt32 chapter, UInt64 startTimeOffset);
    UInt32 SetThumbnailPBAttribute(UInt32 category, UInt32 title, UInt32 chapter, UInt64 startTimeOffset);
    // Face from 1.
    UInt32 SetFacePBAttribute(UInt32 category, UInt32 title, UInt32 chapter, UInt32 face);
    // Whether no further chapter mark fits the category's titles.
    bool IsPlayListMarkFull(UInt32 category);
    UInt32 GetResumeInfo(hdAvcIfo_ResumeInfo* out) const;
    // Whether attributes were stored since the medium came (or since forgotten).
    bool HasAttribute() const { return m_attributeSet; }
    void ForgetAttribute() { m_attributeSet = false; }
    // The attributes, the position and the stream file on the error channel.
    void DumpPlaybackAttribute() const;
    UInt32 GetPbType() const { return m_pbType; }
    UInt32 GetCodingType() const { return m_codingType; }
    Int32 GetSkipFrame() const { return m_skipFrame; }
    UInt32 GetNoSkipEp() const { return m_noSkipEp; }
    UInt32 GetOffset() const { return m_offset; }
    bool IsEndPointValid() const { return m_endPointValid != 0; }
    const hdAvcIfo_ResumeInfo& GetEndPoint() const { return m_endPoint; }
    bool GetPlayListMarkFull() const { return m_playListMarkFull != 0; }

    // The playlist into the work slot, each play item's clip bound to the clip slot of its
    // number (a clip that fails there is only logged).
    UInt32 LoadPlayListForPlay(const char* name);
    // Where the entry point stands in its chapter.
    static constexpr UInt32 kEpMiddle = 0, kEpTop = 1, kEpLast = 2, kEpSingle = 3;
    // For the resume record's play item and entry point (the work slot holding its playlist):
    // the item's span within the chapter, the entry point's place in it, and, on a real
    // title, whether the chapter may not be divided there.
    UInt32 PrepareBoundaryInfo();
    // The chapter's top and end and the play item's top on the title's time line (90 kHz);
    // a real title's line goes on from the real titles before it.
    UInt32 CalculateDuration();
    // The resume record's start made concrete: the play item, its entry point, that entry
    // point's time and the in time, from its chapter's top or end or a given entry point,
    // moved by the offset the playback kind gives.
    UInt32 SeekResumePosition();
    // Moves the position `offset` (45 kHz) on from its chapter's start, within the chapter;
    // with `lastEp` to the chapter's last entry point.
    UInt32 AdvanceResumePositionByTimeOffset(UInt32 offset, bool lastEp);
    // Moves the position to the entry point of the chapter's `face`-th (from 1) face.
    UInt32 AdvanceResumePositionByFaceInfo(UInt32 face);
    // Moves the position `count` entry points on; 0xa0810006 when it runs past the last.
    UInt32 AdvanceResumePositionByEpOffset(UInt32 count);
    // One step of the position to the next entry point to present, as the playback kind and
    // direction (backward for I pictures at a skip below 1) want it: within the play item, on
    // to the next or previous item (a first step only), or, for a title set in a continuous
    // playback, the next or previous playlist of the same kind; an end point bounds it. A
    // step the kind does not accept leaves the position as it was.
    struct Step {
        UInt8 stcDiscontinuity;
        UInt32 bytesLeft;   // of the entry point stepped from
        UInt8 accepted;
        UInt32 duration;    // 45 kHz, of the entry point stepped from
        UInt8 chapterChanged, playItemChanged, photoMovie;
    };
    UInt32 StepEp(bool first, Step* out);
    // Steps until the skipped entry points' presentation reaches what one step must cover,
    // at most `maxSteps` (0 no limit), and not past a chapter or play item change; whether a
    // next entry point follows and the STC discontinuity come back through their getters.
    UInt32 NextEpLoop(UInt32 maxSteps);
    // The chapter (mark and number) of the entry point, after a step back or on.
    UInt32 MoveMarkBackward();
    UInt32 MoveMarkForward();
    UInt8 GetNextEp() const { return m_nextEp; }
    UInt8 GetStcDiscontinuity() const { return m_stcDiscontinuity; }
    UInt32 GetConnection() const { return m_connection; }
    // The presentation time one step must cover (90 kHz): a frame, or a frame for each
    // skipped frame of an I-picture playback.
    UInt32 GetEpStepDuration(UInt32* ticks);
    UInt32 GetEpPosition() const { return m_epPosition; }

    // The playback file: the resume record's playlist loaded, its start found, the durations
    // and the current play item's stream file opened (0xa0100006 when one is open already).
    UInt32 OpenPBFile();
    UInt32 ClosePBFile() { return ClosePBStream(); }
    // The file system's entries flushed.
    UInt32 FlushFileInfo();
    UInt32 OpenPBStream(const char* fileName);
    UInt32 ClosePBStream();
    // New coding, skip and resume record for a running playback (not a thumbnail's); the
    // playback file opened when none is.
    UInt32 ChgPBAttribute(UInt32 codingType, Int32 skipFrame, UInt32 noSkipEp, const hdAvcIfo_ResumeInfo* resume,
                          UInt32 offset);

    // What the player presents of the current entry point and where it reads it.
    struct StreamPids {
        UInt16 pmtPid, videoPid, audioPid;  // audio 0xFFFF: no AC-3 stream
    };
    struct VideoRecord {
        UInt32 videoType;  // 1 MPEG-2, 3 AVC
        UInt32 frameRate;  // 2 25, 3 29.97
        UInt16 resolutionH, resolutionV;
        UInt32 progressive, aspect, line21;
    };
    struct AudioRecord {
        UInt32 audioType;  // 0 AC-3, 254 unknown
        UInt32 channels;   // 0 mono, 1 stereo, 2 multi, 3 unknown
    };
    struct EpRecord {
        UInt32 epPosition;
        hdAvcIfo_ResumeInfo resume;
        UInt8 protect, isPLMarkMax, photoMovie, nextEp;
    };
    struct PtmRecord {
        UInt32 inTime, outTime, iPts;  // 45 kHz
        UInt32 frame, ep;              // 90 kHz
        UInt64 chapterTotal, chapterCurrent, chapterOffset;  // 90 kHz
        UInt8 stcDiscontinuity, bufferDiscontinuity;
    };
    struct EffectRecord {
        UInt32 on;
        UInt64 pts;  // 90 kHz
        UInt32 duration, type;
        UInt8 params[48];
    };
    struct ReadRecord {
        char fileName[11];
        char dirName[7];
        UInt32 handle;
        UInt64 address;
        UInt32 sizeFull, sizeOnlyI;
    };
    // The entry point described (streams, video, audio, place, times, effects), then the step
    // to the next one; a failing description leaves the position.
    UInt32 MakePresentationInfo();
    UInt32 MakeStreamInfo();
    UInt32 MakeVideoInfo();
    UInt32 MakeAudioInfo();
    UInt32 MakeEPInfo();
    UInt32 MakePTMInfo();
    UInt32 MakeEffectInfo();
    // The stream file, byte address and sizes of the current entry point; 0xa0100006 without
    // an open stream file.
    UInt32 GetReadInfo(ReadRecord* out);
    const StreamPids& GetStreamInfo() const { return m_streamInfo; }
    const VideoRecord& GetVideoInfo() const { return m_videoInfo; }
    const AudioRecord& GetAudioInfo() const { return m_audioInfo; }
    const EpRecord& GetEPInfo() const { return m_epInfo; }
    const PtmRecord& GetPTMInfo() const { return m_ptmInfo; }
    const EffectRecord& GetStartEffect() const { return m_effect[0]; }
    const EffectRecord& GetEndEffect() const { return m_effect[1]; }
    UInt64 GetChapterTop() const { return m_durChapterTop; }
    UInt64 GetChapterEnd() const { return m_durChapterEnd; }
    UInt64 GetPlayItemTop() const { return m_durPlayItemTop; }

    // The entry point of chapter `chapter` of title `title` (category 0 real, 1 virtual, 2
    // highlight) at `startTimeOffset` (90 kHz) from the chapter's start, the chapter's last
    // when the offset passes its end, with its stream file opened for the reader; the
    // database's code when the chapter, its clip or its stream file is not there.
    UInt32 FindThumbnailEntry(UInt32 category, UInt32 title, UInt32 chapter, UInt64 startTimeOffset);
    // The entry point of the chapter's `face`-th (from 1) detected face.
    UInt32 FindFaceEntry(UInt32 category, UInt32 title, UInt32 chapter, UInt32 face);
    // The picture size of the chapter's title, as its video attributes give it.
    UInt32 GetChapterResolution(UInt32 category, UInt32 title, UInt32 chapter, UInt16* width, UInt16* height);
    bool HasEntry() const { return m_entryFound; }
    // The found entry point's unit once (no next entry point follows), then 0xa0810004.
    UInt32 GetEntryReadInfo(hdAvcIfo_ReadInfo* info);
    // The entry forgotten and its stream file closed.
    void ClearEntry();
    // The stream file (STREAM, 5 digits and the medium's extension) opened for reading, once
    // for the playback file; its handle.
    UInt32 OpenStream(const char* clipName, UInt32* handle);
    hdAvcIfo_DB* GetDB() const { return mp_db; }
    hdAvcIfo_DBTools* GetTools() const { return mp_tools; }
    hdAvcIfo_Common* GetHolder() const { return mp_holder; }

    UInt8 m_protectedDivide = 0;
    UInt8 m_streamFileOpen = 0;
    UInt8 m_cancelStartEffect = 0;
    UInt8 m_stateFlags[2] = {};

private:
    // The title playlist of the chapter into the work slot; its entry mark comes back.
    UInt32 LoadChapter(UInt32 category, UInt32 title, UInt32 chapter, UInt32* mark);
    // The chapter's face as its clip keeps it, and the play item of that clip.
    UInt32 FindFace(UInt32 category, UInt32 title, UInt32 chapter, UInt32 face, UInt32* item, FaceEntryBasic* basic,
                    FaceEntryOptional* optional);
    // The last entry point at or before `time` (45 kHz) of play item `item`'s clip, kept.
    UInt32 TakeEntry(UInt32 item, UInt32 time);

    struct Entry {
        char clipName[6];
        UInt32 spn;
        UInt32 packets;    // to the next entry point or the stream's end
        UInt32 iEndBytes;  // 0 when the clip does not know
        UInt16 pmtPid, videoPid, audioPid;
        UInt32 videoType, audioType;
        UInt32 frameDuration;  // 90 kHz
        UInt32 handle;         // of the open stream file
    };
    // Print of a resume record on the debug channel, each field on its line.
    static void PrintResumeInfo(const hdAvcIfo_ResumeInfo& r);
    // Play item `item`'s clip in the clip slot of its number, and whether it may be read.
    UInt32 BindItemClip(UInt32 item);
    // The entry point at or before `time` (45 kHz) in play item `item`'s clip, within the
    // item's STC sequence.
    UInt32 EpAt(UInt32 item, UInt32 time, UInt32* index);
    // What a still picture adds to the end of play item `item` (45 kHz).
    UInt32 StillExtension(UInt32 item, UInt32* ticks);
    // The 45 kHz time of entry point `ep` of play item `item`'s clip.
    UInt32 EpTime(UInt32 item, UInt32 ep, UInt32* time);
    // The play item and chapter counts of table entry `playList`'s title.
    UInt32 TitleCounts(UInt32 playList, UInt32* items, UInt32* marks);
    // The nearest table entry before (or after) `playList` of the title kind (1 real, 2
    // virtual and highlight); 0xFFFF when none.
    UInt16 NeighbourTitle(UInt32 playList, UInt8 kind, bool after);
    UInt32 LoadTitle(UInt32 playList);

    UInt32 m_pbType = kSingle;
    UInt32 m_codingType = 0;  // 0 every entry point, 1 I pictures only
    UInt32 m_noSkipEp = 0;
    Int32 m_skipFrame = 0;
    hdAvcIfo_ResumeInfo m_resumeInfo{};
    UInt32 m_offset = 0;
    UInt32 m_connection = 1;
    UInt32 m_epPosition = kEpMiddle;
    UInt8 m_nextEp = 0;
    bool m_attributeSet = false;
    char m_pbStreamName[11] = {};
    StreamPids m_streamInfo{};
    VideoRecord m_videoInfo{};
    AudioRecord m_audioInfo{};
    EpRecord m_epInfo{};
    PtmRecord m_ptmInfo{};
    EffectRecord m_effect[2]{};
    UInt8 m_stcDiscontinuity = 0;
    UInt64 m_durChapterTop = 0, m_durChapterEnd = 0, m_durPlayItemTop = 0;  // 90 kHz
    UInt8 m_playListMarkFull = 0;
    UInt8 m_endPointValid = 0;
    hdAvcIfo_ResumeInfo m_endPoint{};
    UInt32 m_streamHandle = 0;
    bool m_entryFound = false;
    bool m_entryGiven = false;
    Entry m_entry{};
    hdAvcIfo_Common* mp_holder;
    hdAvcIfo_DB* mp_db;
    hdAvcIfo_DBTools* mp_tools;
    UInt32 m_switches = 0;
};
