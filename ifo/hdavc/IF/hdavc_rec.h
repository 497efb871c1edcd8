// The recording operation object of a medium's front end. A recording opens the next free
// clip name's stream file in STREAM and is told its entry-point units batch by batch as the
// writer fills the file. The first batch of a chapter makes its clip information, its play
// item with the video and audio stream entries appended to the latest title playlist (slot
// 0; a new title playlist when there is none or a new title is asked for) and its entry
// mark; every batch extends the clip's entry-point map and the item's end; the chapter's
// last batch files the clip's side information and the index's summaries of the clip and
// the title. Each step is journalled as it is made, the entry points a batch of them at a
// time, so that the next load replays a recording cut off by a power loss. Times of the
// units are 45 kHz, sizes source packets.
#pragma once

#include <vector>

#include "ifo/hdavc/CMN/hdavc_backup.h"
#include "ifo/hdavc/CMN/hdavc_segment.h"
#include "ifo/hdavc/DB/hdavc_cpi.h"
#include "ifo/hdavc/DB/hdavc_clip_blocks.h"
#include "ifo/hdavc/DB/hdavc_clpi_maker_priv.h"
#include "ifo/hdavc/DB/hdavc_index_maker_priv.h"
#include "ifo/hdavc/hdavc_types.h"

class hdAvcIfo_Common;
class hdAvcIfo_Clpi;
class hdAvcIfo_DB;
class hdAvcIfo_DBTools;

class hdAvcIfo_Rec {
public:
    // One entry point of a clip: its presentation time (90 kHz), its source packet and the
    // packets from it to the end of its I picture.
    struct EntryPoint {
        UInt64 pts;
        UInt32 spn;
        UInt32 iEnd;
    };

    // The streams a recording's clip and play item list: video, audio and, with hasPg, the
    // date caption's graphics; the video's coding extension and the index's video
    // attribute of its title.
    struct RecStreams {
        ProgramStream video, audio, pg;
        ProgramStreamExt videoExt;
        bool hasPg;
        IndexVideoAttr titleAttr;
    };

    hdAvcIfo_Rec(hdAvcIfo_Common* holder, hdAvcIfo_DB* db, hdAvcIfo_DBTools* tools);
    ~hdAvcIfo_Rec();
    hdAvcIfo_Rec(const hdAvcIfo_Rec&) = delete;
    hdAvcIfo_Rec& operator=(const hdAvcIfo_Rec&) = delete;

    // The attribute of the next recording and the picture size and profile of its rec mode:
    // 0; 0xa051001b for a rec mode outside 16..23 (the size unchanged) or a picture other
    // than 16:9 (the values stored); 0xa0810001 for none.
    UInt32 SetRecAttribute(const hdAvcIfo_RecAttribute* attribute);
    const hdAvcIfo_RecAttribute& GetRecAttribute() const { return m_attribute; }
    // The next recording's TV system (1 50 Hz, 0 60 Hz), attribute and picture size.
    UInt32 GetRecAttribute(UInt32* tvSystem, hdAvcIfo_RecAttribute* attribute, UInt16* width, UInt16* height) const;
    // What the writer and its multiplexer are set up with for the next recording.
    UInt32 GetRecInformation(hdAvcIfo_RecInformation* info);
    // The attribute, the open stream file and the recording's progress on the error channel.
    void DumpRecAttribute() const;
    // Before a recording: the medium's index and folders are there and there is room; the
    // title playlist it goes on is bound, or a new one is to begin (see CheckRecordable); the
    // journal starts a sector of its own.
    UInt32 MovieRecReady();
    // Room for one more recording: a playlist number beyond the reserved photo movies, a
    // clip number and a chapter, and no content of the other TV system on the medium.
    bool IsAbleToRecord();
    // Whether the recording may start at once, without the database written first: no new
    // title playlist needed, a sound journal with room, the file layer ready.
    UInt32 CheckHRecEnable(UInt8* enable);
    // Whether the next recording begins a title playlist of its own (1) rather than going
    // on the latest one: none yet, the divide switch, another picture or frame rate, a
    // playlist that may not change, or one whose tables are near full. clipInfoCreate is 1.
    UInt32 CheckRecordable(UInt8* playListCreate, UInt8* clipInfoCreate);
    // The streams of the attribute set, the sound AC-3 (audio type 0) or linear PCM (1);
    // 0xa051001b for a video type, picture height or audio type (the recorder's AAC types)
    // a recording cannot describe (the records filled as far as they go), which makes the
    // recording's clip refused.
    UInt32 MakeStreamCodingInfo(RecStreams* streams) const;
    // The streams of a plain 1080-line AVC recording at the frame-rate code.
    static RecStreams DefaultStreams(UInt8 frameRate);
    // The video coding extension as ID_CREATE_REC_CLIPINFO carries it: PID (low byte first),
    // coding type, picture width code, profile, flags, then the level in its last byte.
    static void PackVideoCodingExt(const ProgramStreamExt& ext, UInt8 (&out)[10]);
    UInt32 OpenRecFile(UInt32* handle);
    // Units that one AddEPInfo may hand in at most (those waiting for the journal with them).
    static constexpr UInt32 kMaxEpInfoCount = 120;
    // Units of the open file; `last` ends the chapter with them; `dateTime` (a
    // hdAvcIfo_RecDateTime, or null for the clock's) dates the chapter they begin;
    // `seamless` (none: no seamless follow-on) with its flag is what the next recording may
    // go on from. 0xa0510005 for more units than wait for the journal can hold; 0xa0510024
    // (the units kept) once the file passes the longest a file may last: the recording goes
    // on in the next (ChangeRecFile).
    UInt32 AddEPInfo(const hdAvcIfo_EpRecord* ep, UInt32 count, UInt32 last, const void* dateTime,
                     const Backup::SeamlessInfo* seamless = nullptr, UInt8 seamlessEnable = 0);
    // The open file becomes its clip and the recording goes on in the next free name;
    // 0xa0510027 when the clip numbers beyond the photo movies' reserve are used up.
    UInt32 ChangeRecFile(UInt32* handle);
    // The open file becomes its clip; the changed database files are written when either
    // flag asks for it.
    UInt32 CloseRecFile(UInt32 flushClipInfo, UInt32 flushDb);
    // The open file closed as it stands, nothing more registered (an unload or a recovery).
    UInt32 AbandonRecFile();
    // The stream file of the clip at the current play item opened for writing, its name
    // queued; 0xa0100006 while a stream is open.
    UInt32 OpenCurrentClipStream(UInt32* handle);
    // The queue's head dropped and the open stream closed; 0xa0100006 without one.
    UInt32 CloseCurrentStream();
    // The clip names whose stream files are in use (at most kMaxOverlap): the head, added at
    // the tail (0xa0100001 when full), the head dropped.
    UInt32 GetOverlapHead(char* name6) const;
    UInt32 AddOverlapName(const char* name5);
    void RemoveOverlapHead();
    UInt32 GetOverlapCount() const { return m_overlapCount; }
    static constexpr UInt32 kMaxOverlap = 5;
    // The units waiting for the journal and the play item the recording goes on.
    UInt32 GetPendingEpCount() const { return m_pendingCount; }
    UInt32 GetPlayItemIndex() const { return m_playItem; }
    bool IsRecFileOpen() const { return m_open; }
    bool IsStreamOpened() const { return m_open; }
    // The recording's GPS fixes (at most kMaxGps kept), replacing those given before; each
    // clip takes one of them at its end. The list is copied.
    UInt32 AddGpsInfo(UInt32 count, const hdAvcIfo_GpsRecord* records);
    // The faces detected so far (at most kMaxFaces kept) and the 16-byte text naming the
    // detecting engine, replacing those given before; each clip takes those of its time.
    UInt32 AddDetectedFaceInfo(UInt32 count, const char* engine, const hdAvcIfo_FaceRecord* records);
    // Clips kept free for photo movies: 0xa051000e (the reserve kept) beyond the total the
    // medium's free playlist numbers give, 255 a playlist.
    UInt32 ReservePhotoMovieResource(UInt32 amount);
    UInt32 GetReservedPhotoMovieResource(UInt32* amount, UInt32* total) const;
    // Every recording starts a title playlist of its own while the flag is set.
    void SetPlayListDivide(UInt8 flag) { m_playListDivide = flag != 0; }
    UInt8 GetPlayListDivide() const { return m_playListDivide ? 1 : 0; }

    // The date caption of one entry point: five PES packets (composition, window, palette,
    // object and end segments) of presentation time (timeBit32 bit 0, timeLow), 90 kHz,
    // behind a 60-byte table of their offsets and sizes, into `out` (room for 60 bytes and
    // the packets is the caller's). `text` at most kPgMaxText characters, drawn up to its
    // first character without a glyph; the date form is drawn as the PG type asks.
    // 0xa0810001 for timeBit32 above 1, 0xa0800001 for a longer text.
    UInt32 GetPgStream(UInt32 number, UInt32 timeLow, UInt32 timeBit32, const char* text, void* out);
    UInt32 GetPgStream(UInt32 number, UInt32 timeLow, UInt32 timeBit32, const hdAvcIfo_RecDateTime* date, void* out);
    // The caption text of `date` in the form of `pgType` (1 to 4), padded with 0xFF glyphs
    // to a steady width; into text (kPgMaxText + 1 bytes, zero-ended).
    static void FormatPgDateText(UInt32 pgType, const hdAvcIfo_RecDateTime& date, char* text);
    static constexpr UInt32 kPgMaxText = 36;
    static constexpr UInt32 kPgHeaderSize = 60;

    // The last recording file: its number (-1 before the first) and its units.
    Int32 GetRecFileNumber() const { return m_fileNumber; }
    const std::vector<hdAvcIfo_EpRecord>& GetRecEps() const { return m_eps; }
    UInt32 GetGpsCount() const { return static_cast<UInt32>(m_gps.size()); }
    UInt32 GetFaceCount() const { return static_cast<UInt32>(m_faces.size()); }

    static constexpr UInt32 kMaxGps = 4800;
    static constexpr UInt32 kMaxFaces = 100;
    static constexpr UInt32 kGpsRecordSize = 86;
    // A fix in the clip's form: `bytes` as the journal keeps it, `record` for the clip.
    static void MakeGpsRecord(const hdAvcIfo_GpsRecord& fix, UInt8 (&bytes)[kGpsRecordSize], ClipGpsRecord* record);

    // A clip's content: a video stream of the frame-rate code (3 for 25, 4 for 29.97
    // pictures a second) and an audio stream, one STC sequence from the first entry point to
    // `endPts` (90 kHz), the entry points and the stream's packet count.
    static UInt32 FillClip(hdAvcIfo_Clpi& clip, const std::vector<EntryPoint>& points, UInt64 endPts, UInt32 packets,
                           UInt8 frameRate, const RecStreams* streams = nullptr);
    // The stream file `clipName` of `length` bytes, already in STREAM, registered in the set:
    // its clip, its play item (with an entry mark when it begins a chapter) in slot 0 or a
    // new title playlist, the summaries, all in the frame rate of the set's TV system, whose
    // flag the index then carries. The mark is dated `date` (the clock's when null).
    // The set is not written. `what` says what failed.
    static UInt32 RegisterClip(hdAvcIfo_DB& db, UInt32 deviceType, const char* clipName,
                               const std::vector<EntryPoint>& points, UInt64 endPts, UInt64 length, bool newTitle,
                               bool chapterMark, const char** what, const hdAvcIfo_RecDateTime* date = nullptr,
                               UInt32 faceCapacity = 0, const RecStreams* streams = nullptr);

private:
    // The queued name's stream file, else the first free clip number's that names no stream
    // file yet, opened.
    UInt32 OpenNext(UInt32* handle);
    // Stream file `name` (with its extension) created in STREAM and opened for recording,
    // STREAM made when missing; 0xa051001b while a stream is open; with the medium's name
    // check, 0xa0510025 for a file already there, which the index then lists as an invalid
    // stream.
    UInt32 OpenStreamFileByName(const char* name);
    // Closes the open stream: the queue's head dropped; a clip longer than what reached the
    // file is cut back to its last entry point there.
    UInt32 CloseStream();
    UInt32 TrimToStream();
    // The last real title's playlist: its table entry and name; kNoEntry when there is none.
    UInt32 FindLastRealPlayList(UInt32* entry, char* name6) const;
    // Slot 0 bound to the latest title's playlist, which recordings are appended to, and
    // journalled when the journal names another playlist for the slot.
    UInt32 ReloadPlayList();
    // ID_CREATE_PLAYLIST and the playlist's image into the journal.
    UInt32 BackupPlayList(UInt32 slot);
    // The steps of a chapter: its start (playlist, clip, play item, streams, mark), the
    // units waiting for the journal written (all with `force`, else a full batch), its end.
    UInt32 CleanBreakSeamless(const hdAvcIfo_EpRecord* ep, UInt32 count);
    UInt32 CreatePlayList();
    UInt32 CreateClipInfo();
    UInt32 FlushPendingEp(bool force);
    UInt32 CloseChapter(const Backup::SeamlessInfo& seamless, UInt8 seamlessEnable);
    // The playlist's title entry brought up to date, a real title made when it has none.
    UInt32 UpdateTitleEntry(bool* added);
    // The next clip of a recording that goes on in a new file: the previous clip's streams
    // and coding extension, a play item joined to the previous one with condition 6.
    UInt32 CreateNextClip();
    void MarkUpdated();
    // The faces and the GPS fix of presentation times [start, end) (45 kHz) journalled and
    // put into the clip of play item `item`.
    UInt32 StoreClipSideInfo(UInt32 item, UInt32 start, UInt32 end);
    // How many stored faces lie in [start, end).
    UInt32 CountFaces(UInt32 start, UInt32 end) const;
    UInt32 PhotoMovieTotal() const;
    // Whether the title's video attribute differs from the recording's; 0xa051001b for a
    // code the attribute cannot hold.
    UInt32 CompareTitleAttr(const IndexVideoAttr& attr, bool* differs) const;
    // One PES packet of a caption at p: the header with the segment's PTS (and DTS when
    // `dtsOffset` is not negative), both back from T, then the segment `write` puts there.
    template <typename Writer>
    UInt32 PutPgPes(UInt8*& p, UInt64 t, Int32 ptsOffset, Int32 dtsOffset, UInt32 segmentSize, UInt32 index,
                    Writer write);

    hdAvcIfo_Common* mp_holder;
    hdAvcIfo_DB* mp_db;
    hdAvcIfo_DBTools* mp_tools;
    hdAvcIfo_RecAttribute m_attribute;
    UInt16 m_width, m_height;
    UInt32 m_sizeCode;  // 1 1920, 2 1440, 3 1280, 4 720 wide
    UInt32 m_profile;   // 100 High, 77 Main
    UInt32 m_level;
    UInt32 m_reserved;
    bool m_playListDivide;
    bool m_newPlayList;  // the next recording begins a title playlist (MovieRecReady's decision)
    bool m_open;
    hdAvcIfo_RecDateTime m_date;  // of the chapter's first batch
    Int32 m_fileNumber;
    UInt32 m_handle;
    char m_name[6];
    std::vector<hdAvcIfo_EpRecord> m_eps;
    std::vector<hdAvcIfo_GpsRecord> m_gps;
    UInt32 m_gpsNext;  // where the next clip starts looking for its fix
    std::vector<FaceRecord> m_faces;
    UInt8 m_engine[16];
    UInt32 m_videoType;  // 1 MPEG-2, 3 AVC
    // The chapter: units since its start and its first start time; where the open file's
    // time began and the last unit ended (45 kHz), for its division; the play item (= clip
    // slot) it goes on.
    UInt32 m_chapterEpCount, m_chapterFirstSptm;
    UInt32 m_fileStart, m_lastEnd;
    UInt32 m_playItem;
    // The units not yet journalled (8-byte entry points) and the source packet of the first.
    std::vector<EpEntryRecord> m_pending;
    UInt32 m_pendingCount, m_firstPendingSpn;
    // The clip names whose stream files are in use.
    UInt32 m_overlapCount;
    char m_overlap[kMaxOverlap][6];
    // The caption's segments and what the last caption held.
    hdAvcIfo_SegPCS m_pcs;
    hdAvcIfo_SegWDS m_wds;
    hdAvcIfo_SegPDS m_pds;
    hdAvcIfo_SegODS m_ods;
    hdAvcIfo_SegEND m_end;
    UInt32 m_pgSegmentSize[5];
    UInt32 m_pgPtsOffset[2];  // of the object and end segments
    // PTS and DTS offset back from T of each segment, -1 none (the object's PTS offset
    // follows from its text); decode time of a text of n characters, 90 kHz.
    static const Int32 m_pgPesInfo[10];
    static const UInt32 m_pgStrDecodeTime[kPgMaxText + 1];
};
