// The database tools of one medium: the flush that regenerates the movie object from the
// table of playlists, rebuilds the index titles and writes every changed file of the set
// in the fixed order with retries, and the medium's directory structure.
#pragma once

#include <memory>
#include <vector>

#include "ifo/hdavc/DB/hdavc_db.h"
#include "ifo/hdavc/DB/hdavc_dub_db.h"

class Backup;

// A position on a playlist's time line: the play item, a 45 kHz time and the item's times.
struct PlayItemPosition {
    UInt32 item;
    UInt32 time;
    UInt32 inTime;
    UInt32 outTime;
};

// One end of a real-chapter deletion: where the stream is cut and what the clip is called
// before and after. Position 0 the clip's start, 1 inside, 2 its end, 3 no entry point on
// the far side, 255 a clip that may not be updated.
struct DividePoint {
    UInt32 playItem;
    UInt32 divisionTime;  // 45 kHz
    UInt32 divisionSpn;
    UInt32 epIndex;
    UInt32 alignedSpn;
    UInt32 stcId;
    UInt32 inTime;
    UInt32 outTime;
    UInt32 epTotal;
    char oldName[11];  // the stream file's name: five digits and the stream extension
    char newName[13];
    UInt32 position;
};

// A clip slot whose clip was given a temporary name, so that the old one can be given back.
struct ClipRenameRecord {
    UInt8 inUse;
    UInt32 slot;
    char oldName[11];
    char tempName[13];
};

struct ChapterRange {
    UInt32 startItem, startTime, endItem, endTime;
    UInt8 last;
};

class hdAvcIfo_DBTools {
public:
    static constexpr UInt32 kStreamBufferSize = 0x30000;  // 1024 source packets
    static constexpr UInt32 kNameBufferSize = 255;
    static constexpr UInt32 kVideoAttrEntries = 4000;

    // The backup store (the journal and the HD-AVC status flags) is optional: without it the
    // flush writes no journal marks and the structure checks keep their flags to themselves.
    explicit hdAvcIfo_DBTools(hdAvcIfo_DB* db, hdAvcIfo_DubDB* dubDb = nullptr, Backup* backup = nullptr);

    void SetCancelFlag() { m_cancel = 1; }
    void ClrCancelFlag() { m_cancel = 0; }
    UInt8 GetCancelFlag() const { return m_cancel; }
    hdAvcIfo_DubDB* GetDubDB() { return mp_dubDb; }
    // The work buffer of the stream-file reads and rewrites.
    UInt8* GetStreamBuffer() { return m_streamBuffer.get(); }

    // With backup marks the journal brackets the writing (write-all start and end).
    UInt32 FlushDB(bool backupMarks = false);
    UInt32 WriteAllWithRetry();
    UInt32 WriteAll();
    UInt32 WriteClipInfosWithRetry();
    UInt32 WritePlayListWithRetry(UInt32 n);
    UInt32 WritePlayListsWithRetry();
    UInt32 WriteIndexAndMovieObjectWithRetry();
    UInt32 RebuildMovieObject();
    // The objects of the titles of the table into an empty movie object.
    static UInt32 FillMovieObject(hdAvcIfo_MovieObject& movieObject, const hdAvcIfo_TableOfPLs& table,
                                  hdAvcIfo_File& file);
    // The table of playlists again from MovieObject.bdmv and the index's titles.
    UInt32 RebuildTableOfPLs();

    // Which folders of the structure exist, into the HD-AVC status flags.
    UInt32 CheckStreamDir();
    UInt32 CheckBackupDir();
    UInt32 CheckBdavStructure();
    UInt32 CheckBdRe30Dirs();
    UInt32 CheckRootObject();
    UInt32 CreateBdRe30Dirs();
    // The seamless record of the last play item's clip into the backup store.
    UInt32 SetLastClipInfoToBackup();
    // Deletes the clip information files the index maker data lists as invalid.
    UInt32 RemoveListedClipInfoFiles();
    // 90 kHz ticks of a frame of the frame-rate code.
    static UInt32 GetFrameDuration(UInt32 code, UInt32* ticks);
    // The play items left when [begin, end] is cut out of `count`, splitting items at both ends.
    static UInt32 CountItemsAfterCut(const PlayItemPosition& begin, const PlayItemPosition& end, UInt32* count);
    // Chapter a (from 0) of playlist slot 0: from its entry mark to the next, or to the end.
    UInt32 GetChapterRange(UInt32 a, ChapterRange* range);
    // Playlist slot n as a title: kind 0 a type-1 title, 1 or 2 a type-2 title.
    UInt32 RegisterTitle(UInt32 n, UInt32 kind, const IndexVideoAttr* attr, UInt32* title);
    UInt32 RegisterTitleWithReso(UInt32 n, UInt32 kind, UInt8 sizeCode, UInt32* title);
    // This recorder's n-th (from 1) type-2 title of group 1, or of group 2; 0xFFFF when none.
    UInt16 GetTitleNoByMakerKey(UInt32 n);
    UInt16 GetTitleNoByType(UInt32 n);
    // A chapter address (category 0 real, 1 virtual, 2 highlight; title from 1 or 0xFFFF for
    // the category's titles as one set; chapter from 1) as a title's table index and the
    // 0-based mark of its playlist. Virtual and highlight titles count only when they are of
    // this recorder's own format; none gives 0xa0800001.
    UInt32 ResolveChapter(UInt32 category, UInt32 title, UInt32 chapter, UInt16* index, UInt32* mark);
    // Playlist slot n bound to the 5-character name; a slot the journal last had under that
    // name is first rebuilt from the journal.
    UInt32 LoadPlayList(UInt32 n, const char* name);
    // The same binding for the deletion's walks, where a journal that cannot be replayed
    // stops the caller: the reload's failure is returned, not only the load's.
    UInt32 FindClipByName(UInt32 n, const char* name);
    // The empty index and movie object of the set written, with retries.
    UInt32 FormatDatabase();

    // The 45 kHz and full PTS of the PES packet starting in source packet `spn` of a stream file.
    UInt32 GetFullBitPtsEpStart(hdAvcIfo_File* file, const char* name, UInt32 spn, UInt32* pts45, UInt64* pts64);
    // Moves IN + offset forward to the next entry point of item i's clip before OUT.
    UInt32 SnapToEntryPoint(UInt32 slot, UInt32 i, UInt32 in, UInt32 out, UInt64 offset, UInt8* snapped,
                            UInt64* pts64, UInt32* shift);
    UInt32 WalkForward(UInt32 slot, const PlayItemPosition& begin, const PlayItemPosition& end, UInt64 offset,
                       bool snap, PlayItemPosition* pos, UInt8* found, UInt64* pts64, UInt32* shift,
                       UInt32* accumulated);
    // Narrows [begin, end] to [begin + offset, begin + offset + length].
    UInt32 FindRange(UInt32 slot, PlayItemPosition* begin, PlayItemPosition* end, UInt64 offset, UInt32 length,
                     bool snap, UInt64* pts64Begin, UInt64* pts64End, UInt32* accumulatedBegin, UInt32* newLength);
    // The n-th (from 1) play item of chapter a whose clip carries GPS data.
    UInt32 GetGpsIndex(UInt32 a, UInt32 n, UInt32* item);
    UInt32 CountFaceEntries(UInt32 i, UInt32 from, UInt32 to, UInt32* count);
    UInt32 CountFaceEntriesInRange(UInt32 s, UInt32 st, UInt32 e, UInt32 et, bool header, UInt32* count,
                                   FaceTableInfo* info);
    // The face table index and play item of the n-th (from 1) face entry of chapter a.
    UInt32 GetFaceEntryIndex(UInt32 a, UInt32 n, UInt32* index, UInt32* item);
    // Packets of other PIDs in n packets from s become null packets, in place.
    UInt32 PaddingAlignmentArea(const char* name, UInt32 s, UInt32 n);

    // ---- editing operations (playlist slot n, play item i; hdavc_db_edit.cpp) ----
    // Item i divided at `time`; the marks at (i, time) move to (i + 1, time).
    UInt32 SplitPlayItem(UInt32 n, UInt32 i, UInt32 time);
    // The range position split off its item: at IN nothing; at OUT the position moves to the
    // next item (when there is one) with the marks there; else the item is split, `count`
    // grows and the position is the second part's start.
    UInt32 SplitPlayItemRange(UInt32 n, PlayItemPosition* pos, UInt32* count);
    UInt32 SplitPlayItemsAtRange(UInt32 n, PlayItemPosition* start, PlayItemPosition* end, UInt32* count);
    // Item i removed; a playlist left empty loses its title and summary (and, with
    // `removeFile`, its file) and becomes NOT_UPDATED.
    UInt32 RemovePlayItem(UInt32 n, UInt32 i, bool removeFile);
    UInt32 RemoveClipFromPlayList(UInt32 n, const char* clipName, UInt8 stcId, UInt32 in, UInt32 out, bool removeFile);
    // The clip of item i: its summary, clip information file and stream file.
    UInt32 RemoveClipOfPlayItem(UInt32 n, UInt32 i);
    // The playlist summary of slot n's title from the playlist (its video attributes stay).
    UInt32 UpdatePlayListEntry(UInt32 n);
    // Clip slot c's summary from its clip information, appended when it has none.
    UInt32 UpdateClipEntry(UInt32 c);
    // Slot 2 written when UPDATED, with retries.
    UInt32 FlushWorkPlayList();
    UInt32 FlushWorkPlayListIfChanged(UInt64 duration);
    // Entry mark k deleted; a chapter mark added at (item, time), the time kept inside the item.
    UInt32 DeleteMark(UInt32 n, UInt32 k);
    UInt32 AddMark(UInt32 n, UInt32 item, UInt32 time);
    // `count` chapters from entry mark k removed from the playlist (mode 0 removes the files
    // of emptied playlists, 1 and others keep them).
    UInt32 DeleteVirtualChapter(UInt32 n, UInt32 k, UInt32 count, UInt32 mode);
    // ---- chapter copy (hdavc_db_copy.cpp) ----
    // A copy request: the time offset into the chapter and the length (45 kHz; 0xFFFFFFFF to
    // the chapter's end), where the range search puts its shift and the copied duration,
    // the destination slot and the entry mark before which the chapter goes (the entry-mark
    // count appends), whether the offset takes the shift and whether the chapter moves.
    struct CopyRequest {
        UInt64 offset;
        UInt32 length;
        UInt32* offsetResult;
        UInt32* total;
        UInt32 destination;
        UInt32 insertMark;
        UInt8 adjust;
        UInt8 move;
    };
    UInt32 CopyLoop(UInt32 source, UInt32 mark, const CopyRequest& request);
    UInt32 CheckCopy(UInt32 source, UInt32 mark, UInt64 offset, UInt32 length, UInt32 destination, UInt32 insertMark,
                     UInt32* offsetResult, UInt64* start, UInt64* end, UInt8 adjust, UInt8 move);
    // File size, EP fine and EP coarse totals of the clips of `count` items from `first`,
    // each clip once (since the last fresh sum).
    UInt32 SumPlayListInfo(UInt32 n, UInt32 first, UInt32 count, bool fresh, UInt32 totals[3]);
    UInt32 GetPlayListTotals(UInt32 n, UInt32 totals[3]);
    // Item i's [in, out) with its streams into slot dst at `position` (0xFFFF appends; the
    // new item's index comes back); with move the source item goes.
    UInt32 CopyPlayItem(UInt32 src, UInt32 i, UInt32 in, UInt32 out, UInt32 dst, UInt32* position, UInt8 move);
    // The write protection of chapter a (an entry mark) of slot n.
    UInt32 SetChapterProtect(UInt32 n, UInt32 a, UInt8 flag);
    // Chapter `mark` of slot n: its start, and its end at the next entry mark or the last OUT.
    UInt32 GetChapterBounds(UInt32 n, UInt32 mark, PlayItemPosition* begin, PlayItemPosition* end);

    // ---- maintenance around a real-chapter deletion and the menu (hdavc_db_maint.cpp) ----
    // Clip slot `slot` bound to the record's temporary name (loaded or created), or only
    // renamed to it; the record keeps the slot's old name.
    UInt32 BindClipToTempName(UInt32 slot, ClipRenameRecord* record);
    void RenameClipToTempName(UInt32 slot, ClipRenameRecord* record);
    // `count` face entries of the source clip from `first` appended to the destination clip,
    // with the source's face table header (its timescale and engine information).
    UInt32 CopyFaceEntries(hdAvcIfo_Clpi& source, hdAvcIfo_Clpi& destination, const FaceTableInfo& header,
                           UInt32 first, UInt32 count);
    // Whether stream material cut out between S and E on slot n is also shown outside them.
    UInt32 CheckClipSharing(UInt32 n, const DividePoint& start, const DividePoint& end, UInt8* shared);
    // After the division the items before S show S's new clip, those after E E's new clip.
    UInt32 RenameDividedClipRefs(UInt32 n, const DividePoint& start, const DividePoint& end);
    // The play items slot q would keep once the clip sections between S and E of the real
    // playlist in slot r are removed from it: 1000 or more give 0xa051000e.
    UInt32 CheckItemCountAfterDelete(UInt32 r, const DividePoint& start, const DividePoint& end, UInt32 q,
                                     UInt8* touched);
    // Pages a .. a + c - 1 of the menu (playlist slot 2 over clip slot 1001), one I-picture
    // end size a page; the last of `total` pages closes the menu with its mark and mask.
    UInt32 AddMenuPages(const UInt32* sizes, UInt32 a, UInt32 c, UInt32 total);

    // ---- real-chapter deletion (hdavc_db_delete.cpp) ----
    // `deleteNum` chapters from entry mark `markId` of the real playlist removed with their
    // stream material; the virtual playlist and the other type-2 titles corrected; with
    // `journal` the deletion's backup records are written.
    UInt32 DeleteRealChapter(UInt32 real, UInt32 virtualSlot, UInt32 markId, UInt32 deleteNum, UInt8 journal);
    // The playlist side of a deletion again, on the database in memory alone (after an
    // interruption, from the journal's records): the positions and the 128-byte clip bitmap
    // as the deletion kept them; no file is touched.
    UInt32 DeleteRealChapterOnMemory(UInt32 real, UInt32 virtualSlot, UInt32 markId, UInt32 deleteNum, UInt32 divStart,
                                     UInt32 divEnd, const UInt8* clipBitmap);
    // Where the range of `deleteNum` chapters from entry mark `markId` starts and ends.
    UInt32 GetDividePoints(UInt32 real, UInt32 markId, UInt32 deleteNum, DividePoint* start, DividePoint* end);
    UInt32 CheckDeleteRealChapter(UInt32 real, UInt32 virtualSlot, const DividePoint& start, const DividePoint& end);
    // For tests: the deletion stops right after `steps` of its stream-file steps, as at a power
    // cut, and answers `kStreamStepsStopped`; `kNoStreamStepLimit`, the default, lets every step
    // run. The count restarts with each deletion.
    static constexpr UInt32 kNoStreamStepLimit = 0xffffffff;
    static constexpr UInt32 kStreamStepsStopped = 0xa0800001;
    void SetStreamStepLimit(UInt32 steps) { m_streamStepLimit = steps; }
    // The division primitives: each stream-file step tolerates files already gone.
    UInt32 SplitPlayItemAtPoint(UInt32 n, DividePoint* point, UInt32* count);
    UInt32 DeleteStreamFile(const char* name);
    UInt32 DivideStreamFile(const char* oldFile, const char* head, const char* tail, UInt64 tailStart, UInt64 headSize);
    UInt32 CutoffStreamFile(const char* oldFile, const char* newName, UInt64 offset, UInt64 length, UInt64 keptSize);
    UInt32 DivideClipInfos(const DividePoint& start, const DividePoint& end);
    UInt32 TruncateClipInfo(const DividePoint& start);
    // The clip information of the part after the end point, built from slot `slot`'s clip
    // (1001: from the end item's clip, in the spare slot).
    UInt32 CreateTailClipInfo(UInt32 slot, const DividePoint& end);
    UInt32 CopyGpsInfo(hdAvcIfo_Clpi& from, hdAvcIfo_Clpi& to);

    // The play items first..last of slot 0 whose clips carry GPS data; the last item counts
    // only when its IN time is before `lastTime`.
    UInt32 CountGpsClips(UInt32 first, UInt32 firstTime, UInt32 last, UInt32 lastTime, UInt32* count);

    // Makes BDMV with PLAYLIST, CLIPINF and STREAM when BDMV is missing.
    UInt32 CreateBdmvDirs();

    // Opening a medium: the set loaded, the index metadata checked (and rebuilt where the
    // medium allows), the structure checks, the alignment from the medium's sector size.
    // A null object is the set's own.
    UInt32 OpenDatabase(hdAvcIfo_File* file = nullptr, hdAvcIfo_Ver* ver = nullptr, hdAvcIfo_Config* config = nullptr);
    // The set begun from an index made anew on a medium whose index file is gone (as on a new
    // medium), its directory structure and sizes read as the open reads them.
    UInt32 OpenDatabaseAnew();
    // What the open records of the medium after its files: its directories, the clip list's
    // position, the alignment and recording device the backup keeps.
    UInt32 CheckMediumStructure();
    // The metadata flags of the index (or of the dubbing database's dummy index): 7 passes,
    // 3 is rebuilt, 0 or 1 only on BD; another value gives 0xa0510021.
    UInt32 CheckIndexMetadata(hdAvcIfo_File* file, hdAvcIfo_Config* config, bool useDubDb);
    UInt32 RebuildIndexMetadata();
    // The clip summaries again from the clip information files of CLIPINF (at most 4000),
    // each clip's video summary into the table at its position.
    UInt32 RegisterClipInfoFiles(UInt8* videoAttrTable);
    UInt32 RegisterClipInfoFile(const char* name, UInt64 size, UInt8* registered, UInt8* summary);
    // Stream files without a clip summary are listed as invalid clips of kind 2.
    UInt32 RegisterStreamFiles();
    UInt32 RegisterStreamFile(const char* name);
    // Playlist summaries from the playlist files of PLAYLIST; a playlist that does not load
    // or is no title is listed as invalid.
    UInt32 RegisterPlayListFiles(const UInt8* videoAttrTable);
    UInt32 RegisterPlayListFile(UInt32 count, const char* name, UInt64 size, const UInt8* videoAttrTable);
    // Titles without play items or marks, and those listed as invalid, leave the table.
    UInt32 PurgeTableOfPlayLists();
    // The clips of the first-playback and top-menu playlists leave the clip summaries.
    UInt32 RemoveMenuPlayListClips();
    // What the last metadata check found and did (for the tools that print it).
    struct MetadataReport {
        UInt32 before;
        UInt32 after;
        UInt8 makerCleared;
        UInt8 rebuilt;
        UInt8 tableRebuilt;
    };
    const MetadataReport& GetMetadataReport() const { return m_report; }
    const UInt8* GetVideoAttrTable() const { return m_videoAttrTable.data(); }

    // The number of write attempts of the last retried write.
    UInt32 GetLastAttempts() const { return m_attempts; }

private:
    template <class Step, class Reset>
    UInt32 WithRetry(Step step, Reset reset);
    UInt32 ScanObject(UInt32 object, UInt32 title, UInt32 list);
    UInt32 BindClips(UInt32 first, UInt32 last);
    // The emptied playlist of slot n: its title and summary go (its file with `removeFile`).
    UInt32 RemoveEmptiedTitle(UInt32 n, bool removeFile);
    void SetFlag(void (Backup::*set)(bool), bool on);
    // LoadPlayList and FindClipByName: whether a failed journal replay ends the binding.
    UInt32 BindPlayListByName(UInt32 n, const char* name, bool stopOnFailedReplay);
    // The deletion's helpers: a point's item, clip and names; a stream name's summary gone
    // and the name listed as invalid; the stream files cut at both points; each type-2 title
    // other than the virtual playlist's bound to playlist slot 2 in turn.
    UInt32 ReadPointItem(UInt32 real, UInt32 item, UInt32 time, DividePoint* p);
    // A point's clip looked at: not updatable (255), or inside (1) with its entry point.
    UInt32 LocatePoint(UInt32 real, UInt32 item, UInt32 time, DividePoint* p, EntryPointInfo* ep);
    // The deleted chapters' marks; the items split at both points (the end's item becomes the
    // one after the range); the item at `after` joined without seamlessness.
    UInt32 DeleteRangeMarks(UInt32 real, UInt32 markId, UInt32 deleteNum);
    UInt32 SplitAtPoints(UInt32 real, DividePoint* s, DividePoint* e, UInt32* items);
    UInt32 JoinAfterRange(UInt32 real, UInt32 after, UInt32 items);
    UInt32 NewPointName(DividePoint* p, UInt32 fresh);
    UInt32 RetireStreamName(const char* name);
    UInt32 CutStreamFiles(const DividePoint& start, const DividePoint& end);
    template <class Step>
    UInt32 ForEachOtherType2Title(UInt32 virtualSlot, Step step);

    hdAvcIfo_DB* mp_db;
    hdAvcIfo_DubDB* mp_dubDb;
    Backup* mp_backup;
    // Filled by each read before it is looked at: left uninitialised, so that a medium whose
    // streams are never read or rewritten does not write its 192 KB.
    std::unique_ptr<UInt8[]> m_streamBuffer;
    std::vector<char> m_nameBuffer;
    std::vector<UInt8> m_videoAttrTable;
    // The index, playlist slot 0 and clip slot 0 of the database the metadata check works on.
    hdAvcIfo_Index* MetadataIndex();
    hdAvcIfo_Mpls* MetadataPlayList();
    UInt32 BindMetadataPlayList(const char* name);
    UInt32 BindMetadataClip(const char* name, hdAvcIfo_Clpi** clip);
    UInt32 ListInvalidPlayList(const char* name);
    UInt8 m_cancel = 0;
    UInt32 m_streamStepLimit = kNoStreamStepLimit;
    UInt8 m_useDubDb = 0;
    UInt8 m_clipSumMap[501] = {};  // the clip summaries counted by SumPlayListInfo
    hdAvcIfo_File* mp_currentFile = nullptr;
    MetadataReport m_report{};
    UInt32 m_attempts = 0;
};
