// The dubbing and disc-building operations of one database: the destination medium opened
// with its own file, configuration and version objects and closed again, the build session,
// the build check that tells how many of the listed chapters fit a destination disc, where the
// medium ends inside a chapter and what the build will write, the count of discs a list needs,
// the build disable bits, the build of the destination's database, the stream copy of listed
// ranges onto the destination with its padding packets nulled, the break point of an
// interrupted copy and the cancel flag the loops poll.
//
// The check and the count of media plan the build with the dubbing database in estimate mode:
// the same walk over the contents as the build, accounting every file it would write.
#pragma once

#include <memory>

#include "ifo/hdavc/hdavc_types.h"
#include "mpr/filter/copy/dub_table.h"

class hdAvcIfo_Common;
class hdAvcIfo_DB;
class hdAvcIfo_DubDB;
class hdAvcIfo_DBTools;
class hdAvcIfo_Info;
class hdAvcIfo_File;
class hdAvcIfo_Config;
class hdAvcIfo_Ver;
class dfs_If;
class hdAvcIfo_Mpls;
class hdAvcIfo_Clpi;

// What the planning knows of one content (chapter) of the source for one destination.
struct BuildContentsCacheEntry {
    UInt8 b_isValid;
    UInt8 b_isTopOfPI;
    UInt16 playListIndex;
    UInt16 markID;
    UInt32 stop_factor;
    Int32 numOfPlayItem;
    Int32 frontFixed;
    Int32 variable;
    Int32 rearFixed;
    Int32 numOfEpCoarse;
    Int32 numOfEpFine;
    Int32 numOfMark;
    Int32 numOfClpi;
    UInt64 streamSize;
};

class hdAvcIfo_Dubbing {
public:
    hdAvcIfo_Dubbing(hdAvcIfo_Common* common, hdAvcIfo_DB* db, hdAvcIfo_DubDB* dubDb, hdAvcIfo_DBTools* tools);
    ~hdAvcIfo_Dubbing();
    hdAvcIfo_Dubbing(const hdAvcIfo_Dubbing&) = delete;
    hdAvcIfo_Dubbing& operator=(const hdAvcIfo_Dubbing&) = delete;

    // Session states.
    static constexpr Int32 kIdle = 0;
    static constexpr Int32 kLoaded = 1;
    static constexpr Int32 kBuilding = 2;
    // Results of the build and the copy.
    static constexpr UInt32 kContentStopped = 0xa0510028;   // the stop factor says why
    static constexpr UInt32 kMediumFull = 0xa0f2001a;
    static constexpr UInt32 kDiscLimit = 0xa0f2001c;
    static constexpr UInt32 kNoCutPoint = 0xa0f2001d;
    static constexpr UInt32 kMergeRefused = 0xa0f20020;
    static constexpr UInt32 kCancelled = 0xa0f30001;
    static constexpr UInt32 kBreakTooEarly = 0xa0f30002;    // nothing of the stream can be kept
    static constexpr UInt32 kBuildThreshold = 0xa0f30003;
    // Bytes a copy chunk is a multiple of: 512 source packets.
    static constexpr UInt32 kCopyUnit = 512 * 192;

    // Bits: 0x1 contents of the other TV system on the source or the destination, 0x2 no
    // destination, 0x4 the destination lists first-playback or top-menu playlists, 0x8 the
    // destination's backup directory is in the way or its BD structure is incomplete, 0x10
    // the destination index may not be updated, 0x20 the destination BD has a BDAV tree.
    UInt32 GetBuildDisableInfo(UInt32* flags);
    // Results after which a build keeps what it did and closes it.
    static bool IsAcceptableResult(UInt32 rc) {
        return rc == 0 || rc == kContentStopped || rc == kMediumFull || rc == kDiscLimit;
    }

    // The destination medium (device kinds 0 DVD, 1 HDD, 2 memory card, 3 internal memory, 4
    // BD) with its own file, configuration and version objects; its directories are made, its
    // index is read as the dummy index and its backup, BDAV and BD directories are looked at.
    // Idle to loaded; 0xa0100006 in another state.
    UInt32 LoadSecondaryMedia(dfs_If* fileSystem, UInt32 deviceType);
    // Modes 0 normal (with `keep` 0 the destination's database is loaded once, so that its
    // journal sector starts over), 1 discard (0 when nothing is loaded), 2 finalize. Loaded
    // to idle; the destination objects go in every case.
    UInt32 UnloadSecondaryMedia(UInt32 mode, UInt32 keep);
    bool HasSecondaryMedia() const { return mp_secondary != nullptr; }
    UInt32 GetSecondaryDeviceType() const { return m_secondaryDevice; }
    Int32 GetState() const { return m_state; }
    hdAvcIfo_File* GetDestinationFile() const { return mp_dstFile.get(); }
    hdAvcIfo_Config* GetDestinationConfig() const { return mp_dstConfig.get(); }
    // In 192-byte packets: 1024 on a BD, else 512.
    UInt32 GetStreamAlignmentUnit() const { return m_streamUnit; }
    UInt32 BeginBuildAvchd();
    // With `cancel` the destination is left as it is; otherwise its volume is flushed and the
    // build's end journalled (a failure keeps the build open).
    UInt32 EndBuildAvchd(UInt32 cancel);
    bool IsBuilding() const { return m_state == kBuilding; }
    // The STREAM path of stream file `number` (0..99999) on the destination (`destination`
    // non-zero) or the source, with the medium's own extension; while building.
    UInt32 GetStreamFullPathStr(UInt32 destination, UInt32 number, char* path, UInt32 size);
    // `count` stream-copy entries from the source's STREAM directory into new files of the
    // destination's, through a buffer of whole 98,304-byte chunks; the first `topPaddingCount`
    // and last `lastPaddingCount` packets of an entry keep only the known PIDs.
    UInt32 CopyStreamFiles(void* buffer, UInt32 size, UInt32 count, const AvchdDubFileEntry* entries);
    // Where the copy of source clip `clip` (its first five characters name it) from `start`
    // can be cut after `copied` of `total` packets: the packets that stay (`*count`, from
    // `start` to an aligned cut at an entry point) and the alignment padding in them; the
    // answer is journalled for the restore. While building.
    UInt32 GetDubbingBreakPoint(const char* clip, UInt32 start, UInt32 copied, UInt32 total, UInt32* count,
                                UInt32* padding);
    // The end of an interrupted dubbing on the destination: playlist `playList` (five digits)
    // whose last copied clip is `clip` keeps what was copied (with a break point the clip is
    // cut at it, the chapters after it go), is written with its clip information and index;
    // the answer is the playlist's position among the destination's real playlists, its
    // chapters, its play time and its last chapter's (90 kHz). While building.
    UInt32 GetUpdateDubbingEndInfo(const char* playList, const char* clip, UInt32* title, UInt32* marks,
                                   UInt64* playListTime, UInt64* lastChapterTime);
    // Builds the destination's database for the listed contents (chapter numbers over all real
    // titles, 1-based): one real playlist a source title, consecutive chapters copied
    // together, each play item a new clip of the aligned entry-point range it covers, whose
    // stream range goes into `fileList` (`*fileCount` entries); the titles, the movie object
    // and the index are written. Stops with 0xa0f30003 at a new source title once at least
    // 100 and `minBuildMarkCount` contents are built. A valid resume position starts the first
    // content inside (where the medium before ended: its chapter mark is made again at the
    // start), a valid interrupt position ends the last one inside (where this medium ends; that
    // content does not count as built). While building.
    UInt32 ExecBuildAvchd(UInt32 count, const UInt16* contents, UInt8 resumeFlag, const DubbingPosition* resume,
                          UInt8 interruptFlag, DubbingPosition* interrupt, UInt32 minBuildMarkCount, UInt32* built,
                          UInt32* fileCount, AvchdDubFileList* fileList);
    bool IsBreakPointValid() const { return m_breakPointValid != 0; }
    UInt32 GetLastEpIndex() const { return m_lastEpIndex; }
    UInt32 GetCopyBreakCount() const { return m_copyBreakCount; }
    hdAvcIfo_Dubbing* GetDebugInfo() { return this; }
    // The stop factor of the last build (0x4 clip information missing, 0x8 damaged, 0x10 stream
    // file missing, 0x40 of another length, 0x10000 too fast for a DVD, 0x2000000 a disc limit).
    UInt32 GetStopFactor() const { return m_stopFactor; }

    // The stream-copy entries of a build: appended to `fileList`, or without a list put into
    // the build's single entry. 1 when added, 0 when the list is full.
    UInt32 AddStreamCopyEntry(AvchdDubFileList* fileList, UInt32 startSpn, UInt32 copyCount, UInt16 orgFileNo,
                              UInt16 newFileNo, UInt16 topPaddingCount, UInt16 lastPaddingCount, UInt32 playListNo);
    // A field of entry n of `fileList` (without a list, of the single entry); beyond the list
    // 0xffff for the 16-bit fields and 0xffffffff for the 32-bit ones.
    UInt32 GetStartSpnOfEntry(const AvchdDubFileList* fileList, UInt32 n) const;
    UInt32 GetCopyCount(const AvchdDubFileList* fileList, UInt32 n) const;
    UInt16 GetOrgFileNo(const AvchdDubFileList* fileList, UInt32 n) const;
    UInt16 GetNewFileNo(const AvchdDubFileList* fileList, UInt32 n) const;
    UInt16 GetTopPaddingCount(const AvchdDubFileList* fileList, UInt32 n) const;
    UInt16 GetLastPaddingCount(const AvchdDubFileList* fileList, UInt32 n) const;
    UInt32 GetFilePlayListNo(const AvchdDubFileList* fileList, UInt32 n) const;
    // The destination playlist's number into every entry of `fileList` (or the single entry):
    // 1, or 0 when an entry cannot be read or written back.
    UInt32 SetFileListPlayListNo(AvchdDubFileList* fileList, UInt32 number);
    // The dubbing database's destination clip information into its clip entry of the dummy
    // index's maker data: its entry-point counts, application type, file length and name;
    // 0xa0800001 when the index holds no entry of that name, 0xa0100006 without the two.
    UInt32 RegisterDummyClipInfo();

    // What content `content` (a chapter number across the source) needs on the destination:
    // play items, clip information bytes, entry points, marks, clips and stream bytes, or
    // the stop factor that keeps it from being dubbed (a valid entry all the same). From
    // `resume` on when that is valid. Needs a destination loaded.
    UInt32 BuildContentsCache(UInt32 content, const DubbingPosition* resume, BuildContentsCacheEntry* entry);
    // The session's entry of `content`, computed once per destination loaded.
    UInt32 GetContentsCacheEntry(UInt32 content, BuildContentsCacheEntry* entry);

    // The dry run's running totals of the destination playlist being planned, and the clip
    // and chapter bases of the destination with the resume extra (1 while a resumed first
    // chapter needs its mark made again).
    struct PlanTotals {
        UInt32 playItems, clipBytes, epCoarse, epFine, marks, clips;
        UInt32 clipBase, chapterBase, resumeExtra;
    };
    PlanTotals GetPlanTotals() const;
    void SetPlanTotals(const PlanTotals& totals);
    // The disc's limits of one playlist and of the disc for a group of `playItems` play items,
    // `clips` clips and `clipBytes` clip information bytes of `entry`: each broken limit ORs
    // 0x2000000 into `*stop` and gives 0xa0f2001c.
    UInt32 CheckDiscLimits(const BuildContentsCacheEntry& entry, UInt32 playItems, UInt32 clips, UInt32 clipBytes,
                           UInt32* stop);
    // One content added to the totals and to the dubbing database's estimate; with `limits`,
    // 0xa0f2001a (and 0x1000000 in `*stop`) when the medium would be full, its streams taken
    // out of the estimate again.
    UInt32 DummyCopyChapterToMpls(const BuildContentsCacheEntry& entry, UInt32 playItems, UInt32 clips,
                                  UInt32 clipBytes, const avchd_disc_limits* limits, UInt32* stop);
    // `count` consecutive contents from list position `first` accounted: `copied` of them fit.
    UInt32 DummyCopyBurst(UInt32 count, UInt32 first, const UInt16* contents, const DubbingPosition* resume,
                          DubbingPosition* interrupt, const avchd_disc_limits* limits, UInt32* copied,
                          UInt32* stop);
    // A capacity lowered by the room the database itself needs.
    static void ReserveDatabaseArea(avchd_disc_limits* limits, UInt32 alignment);
    // The room the destination's fixed database files and their backups take, and on a DVD
    // the menu for the chapters already there, in the dubbing database's estimate.
    UInt32 ReserveMenuArea();
    // The plan of a build onto the loaded destination, nothing written: the listed contents
    // (chapter numbers across the source, 1-based) that fit (`*built`), what the destination
    // would then hold (`*fileCount` files, `*buildSize` bytes with the file system's own) and
    // the totals of the streams. `*factor` is the stop factor of the content that ends the
    // plan (the caller leaves it out and plans again), or, when not even the first content
    // fits, 0x1000000 for a full medium or 0x2000000 for a disc limit. A valid resume
    // position starts the first content there. While loaded.
    UInt32 CheckBuildAvchd(UInt32 count, const UInt16* chapters, UInt8 resumeFlag, const DubbingPosition* resume,
                           UInt32 dbAlign, UInt32 streamAlign, const avchd_disc_limits* limits, UInt32* built,
                           UInt8* interruptFlag, DubbingPosition* interrupt, UInt32* fileCount, UInt64* buildSize,
                           UInt32* factor, hdAvcIfo_DubProgressInfo* progress);
    // The empty media of `deviceType` (0 DVD, 1 HDD, 2 card, 3 internal memory, 4 BD, 5 as
    // 1) and `mediaType` (0 read only, 1 write once, 2 rewritable) the contents need, each
    // planned as the check plans one; a content that cannot be dubbed, or that no empty
    // medium holds, is left out. While loaded.
    UInt32 CalcRequiredNumberOfMedia(UInt32 count, const UInt16* chapters, UInt8 resumeFlag,
                                     const DubbingPosition* resume, UInt32 dbAlign, UInt32 streamAlign,
                                     UInt32 deviceType, UInt32 mediaType, const avchd_disc_limits* limits,
                                     UInt32* required);
    // The chapters of the destination's real title `title` (1-based; 0xFFFF all of them; 0
    // beyond the titles); other categories than 0 are 0xa0810001. While loaded.
    UInt32 GetChapterCnt(UInt32 category, UInt32 title, UInt32* count);
    void SetInfo(hdAvcIfo_Info* info) { mp_info = info; }
    // The caller's chapter list of the next build: each built content's entry gets its chapter
    // on the destination (title, mark, duration, start). None: nothing is filled.
    void SetChapterList(AvchdDubChapterList* list) { mp_chapterList = list; }
    void SetCancelFlag() { m_cancel = 1; }
    void ClrCancelFlag() { m_cancel = 0; }
    UInt8 GetCancelFlag() const { return m_cancel; }
    hdAvcIfo_DubDB* GetDubDB() const { return mp_dubDb; }
    // The title number of the n-th (from 1) highlight playlist title (group 2) or virtual
    // playlist title (group 1) of the destination index, by the video attributes the
    // destination gives them; 0xffff when there is none.
    UInt16 FindHighlightTitle(UInt32 n);
    UInt16 FindVirtualTitle(UInt32 n);
    // 1 for the results a dubbing goes on after: success, a content stopped by its stop
    // factor, a full medium and the disc's limit.
    static UInt32 IsIgnorableError(UInt32 code) {
        return code == 0 || code == kContentStopped || code == kMediumFull || code == kDiscLimit ? 1 : 0;
    }

private:
    // The destination's tree: its backup directory, a BD's BDAV directory and BD structure,
    // into the dubbing database's flags.
    UInt32 CheckBackupDirectory();
    UInt32 CheckBdavDirectory();
    UInt32 CheckBdDirectories();
    // The entries of directory `path` of the destination; 0xa0810005 when it is not there.
    UInt32 CountDestinationEntries(const char* path, UInt32* count);
    UInt32 SaveDummyIndexBackup();
    // The dummy index into the journal the backup object points at: its base record, or the
    // build's end record with `buildEnd`.
    UInt32 WriteDummyIndexRecord(bool buildEnd);
    // The destination's index read as the dummy index (none is no error).
    UInt32 PrepareMerge();
    // The set and the journal back on the source; its index read again when nothing reloaded it.
    UInt32 RestoreSource();
    void DeleteDestination();
    UInt32 RepairDubbingEnd(const char* playList, const char* clip, UInt32* title, UInt32* marks,
                            UInt64* playListTime, UInt64* lastChapterTime);
    // The building walk and its steps.
    UInt32 BuildAvchd(UInt32 count, const UInt16* contents, const DubbingPosition* resume,
                      const DubbingPosition* interrupt, UInt32 minBuildMarkCount, UInt32* built, UInt32* fileCount,
                      AvchdDubFileList* fileList);
    UInt32 CreateDestinationPlayList();
    // Merging onto the destination's last real playlist: what it holds, read at the load, and
    // the first playlist of a build appended to it when the titles' video attributes match
    // and both together stay within a playlist's limits (0xa0f20020 otherwise).
    UInt32 CountPlayListInfo(hdAvcIfo_Mpls& pl, UInt32 totals[3]);
    bool HasForeignMarks(hdAvcIfo_Mpls& pl);
    UInt32 MergePlayLists(UInt16 sourceTitle);
    UInt32 UpdateMergedTitle();
    // `merge`: the playlist may go onto the destination's last one.
    UInt32 ClosePlayListBuilt(UInt16 sourceTitle, bool merge, AvchdDubFileList* fileList, UInt32 firstContent,
                              UInt32 contents);
    // Entries firstEntry.. of `list`: the last `count` chapters of the destination's last title
    // (destination playlist 0), their title and mark, their durations and where each
    // begins in the title (90 kHz).
    UInt32 FillChapterList(UInt32 firstEntry, UInt32 count, AvchdDubChapterList* list);
    UInt32 RegisterTitle(UInt16 sourceTitle);
    // `*copied`: the chapters copied whole. A valid `resume` starts the first chapter inside
    // (play items after its mark's, presentation time), a valid `interrupt` ends the last one so.
    UInt32 CopyChaptersToMpls(UInt32 startMark, UInt32 copyNum, const DubbingPosition* resume,
                              const DubbingPosition* interrupt, UInt32* fileCount, AvchdDubFileList* fileList,
                              UInt32* copied);
    UInt32 CopyPlayItemsToMpls(UInt32 startPi, UInt32 startTime, UInt32 endPi, UInt32 endTime, UInt32* firstSource,
                               UInt32* added);
    UInt32 CopyMarksToMpls(UInt32 sourcePi, UInt32 start, UInt32 end, UInt32 destinationPi);
    UInt32 CopyChapterPlayItems(UInt32 firstSourcePi, UInt32 firstDestinationPi, UInt32 count, UInt32* fileCount,
                                AvchdDubFileList* fileList, UInt32* done);
    // The destination clip from the source's: `next` the clip that follows on from it (or
    // none), `*frameRate` the video's frame-rate code.
    UInt32 CopyClipInfo(hdAvcIfo_Clpi& source, const char* next, UInt32 startSpn, UInt32 startEp, UInt32 inTime,
                        UInt32 endSpn, UInt32 endEp, UInt32 outTime, UInt8* frameRate);
    // The stop factor of source play item `p` of playlist slot 0 (its clip bound to clip slot
    // 0): its clip information missing or damaged, too fast for a DVD, its stream file missing
    // or of another length than the clip says.
    UInt32 CheckPlayItemStop(UInt32 p, UInt32* stop);
    // The contents cache walk: the play items of one chapter, then one play item's piece.
    UInt32 CreateContentCache(UInt32 mark, const DubbingPosition* resume, BuildContentsCacheEntry* entry);
    UInt32 CreateClipInfoCache(UInt32 p, UInt32 inTime, UInt32 outTime, bool top, bool end,
                               BuildContentsCacheEntry* entry);
    UInt32 CountMarksInRange(UInt32 p, UInt32 start, UInt32 end, BuildContentsCacheEntry* entry);
    // Clip information bytes of the source clip in clip slot 0: the fixed part, and the part
    // that grows with the entry points startEp..endEp copied.
    UInt32 GetClipInfoFixedSize(UInt32* size);
    UInt32 GetVariableClipInfoSize(UInt32 startEp, UInt32 endEp, UInt32* size);
    UInt32 CountCoarseEntries(UInt32 startEp, UInt32 endEp, UInt32* count);
    UInt32 CheckStreamFile(const char* clip, UInt32 packets, UInt32* stop);
    // Entry points and packets of the source clip in clip slot 0 for play item `p` (its STC).
    UInt32 GetStartSpn(UInt32 startEp, UInt8 stc, UInt32* spn);
    UInt32 GetEndSpn(UInt32 endEp, UInt8 stc, UInt32* spn);
    UInt32 GetEndEpIndex(UInt8 stc, UInt32 outTime, UInt32* ep);
    // The part of the source clip in clip slot 0 that a piece of STC sequence `stc` from
    // `inTime` to `outTime` copies: its first and last entry points, its first source packet
    // rounded down to the stream unit, the end of its last packet (`endSpn`) and that end
    // rounded up to the unit but no further than the clip's end (`alignedEnd`).
    struct ClipRange {
        UInt32 startEp = 0, endEp = 0, startSpn = 0, endSpn = 0, alignedEnd = 0;
    };
    UInt32 GetClipRange(UInt8 stc, UInt32 inTime, UInt32 outTime, ClipRange* range);
    // Entry n of `fileList`, or the single entry without a list; false beyond the list.
    bool GetStreamCopyEntry(const AvchdDubFileList* fileList, UInt32 n, AvchdDubFileEntry* entry) const;
    // One stream-copy entry; both files are closed whatever happens.
    UInt32 CopyOneStream(UInt8* buffer, UInt32 chunk, const AvchdDubFileEntry& entry);
    // The planning walk over `count` contents from list position `first`: destination
    // playlists a source title, bursts of consecutive chapters accounted against `limits`
    // until the medium is full, a disc limit breaks or a content cannot be dubbed (each an
    // ordinary end, with its bits in `*stop` and the stopping content's own in `*skip`).
    UInt32 ClosePlayList(UInt32 count, UInt32 first, const UInt16* contents, const DubbingPosition* resume,
                         UInt32 streamAlign, const avchd_disc_limits* limits, UInt32 threshold,
                         DubbingPosition* interrupt, UInt32* built, UInt32* skip, UInt32* stop);
    // One planning pass on an empty medium of file-system type `fsType`.
    UInt32 CheckOneMedium(UInt32 count, const UInt16* contents, const DubbingPosition* resume, UInt32 dbAlign,
                          UInt32 streamAlign, UInt32 fsType, const avchd_disc_limits& limits,
                          DubbingPosition* interrupt, UInt32* built, UInt32* skip, UInt32* stop);
    // Where a planned medium of `limits` ends inside content `content` (from `resume` when
    // valid): its pieces accounted up to the one that does not fit, that one cut at an entry
    // point that leaves both halves of the chapter long enough; 0xa0f2001d when none does.
    UInt32 PlanCut(UInt32 content, const DubbingPosition* resume, UInt32 streamAlign,
                   const avchd_disc_limits& limits, DubbingPosition* interrupt);
    // The cut of play item `p` (of the run of `copyNum` chapters from mark `mark`) copied from
    // `startSpn` with `available` packets of room: its presentation time and source packet,
    // the stream accounted.
    UInt32 CopyEPsToMpls(UInt32 mark, UInt32 copyNum, UInt32 p, UInt32 startTime, UInt32 startSpn,
                         UInt32 available, UInt32* endPts, UInt32* cutSpn);
    // A candidate cut of play item `p` in chapter `mark` moved so that both halves keep the
    // shortest length of a divided chapter; 0xa0f2001d when no cut does.
    UInt32 AdjustInterruptTime(UInt32 mark, UInt32 p, UInt32 startTime, UInt32 candidate, UInt32* pts);
    // Whether the plan's first playlist may go onto the destination's last one; 0xa0f20020 not.
    UInt32 CanMergeTitle(UInt16 sourceTitle);
    UInt16 FindDestinationTitle(UInt32 n, UInt32 group);
    // The plan's movie object and index for `added` new real playlists, and the volume.
    UInt32 AccountMovieObjectAndIndex(UInt32 realBefore, UInt32 tableCount);

    hdAvcIfo_Common* mp_common;
    hdAvcIfo_DB* mp_db;
    hdAvcIfo_DubDB* mp_dubDb;
    hdAvcIfo_DBTools* mp_tools;
    hdAvcIfo_Info* mp_info = nullptr;
    AvchdDubChapterList* mp_chapterList = nullptr;
    std::unique_ptr<hdAvcIfo_File> mp_dstFile;
    std::unique_ptr<hdAvcIfo_Ver> mp_dstVer;
    std::unique_ptr<hdAvcIfo_Config> mp_dstConfig;
    std::unique_ptr<BuildContentsCacheEntry[]> mp_build_contents_cache;
    UInt32 m_contentsCacheSize = 0;  // entries of the cache, fixed when it is made
    Int32 m_state = kIdle;
    volatile UInt8 m_cancel = 0;
    UInt32 m_streamUnit = 512;
    UInt8 m_breakPointValid = 0;
    UInt32 m_lastEpIndex = 0;
    UInt32 m_copyBreakCount = 0;
    AvchdDubFileEntry m_singleEntry{};  // the stream-copy entry of a build given no list
    // The build's stop factor and the destination playlist's running totals.
    UInt32 m_stopFactor = 0;
    UInt32 m_totalEPcoarse = 0;
    UInt32 m_totalEPfine = 0;
    UInt32 m_totalClipFileSize = 0;
    UInt32 m_totalPlayItemNum = 0;
    UInt32 m_totalMark = 0;
    UInt32 m_numOfClpi = 0;
    UInt32 m_RealPlayListNum = 0;
    UInt32 m_dstClipBase = 0;
    UInt32 m_dstChapterBase = 0;
    UInt32 m_resumeExtra = 0;
    BuildContentsCacheEntry m_resumeEntry{};
    // The destination's last real playlist as the load found it.
    UInt8 m_mergeReady = 0;
    UInt8 m_lastForeignMarks = 0;
    Int32 m_lastStatus = 0;
    UInt8 m_lastAttr[5] = {};
    UInt32 m_lastMarks = 0;
    UInt32 m_lastPlayItems = 0;
    UInt32 m_lastTotals[3] = {};  // clip information bytes, EP_fine, EP_coarse
    dfs_If* mp_secondary = nullptr;
    UInt32 m_secondaryDevice = 0;
};
