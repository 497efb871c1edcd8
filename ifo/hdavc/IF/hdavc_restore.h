// The restore operations of one database: the journal on the flash backup store turned back
// into a database set (a sector's base data, then one record per operation), the base data
// that opens each new sector, the callbacks the journal and the backup service call, the
// questions whether an interrupted operation left work (salvage, recovery, unwritten files)
// and the recovery that writes the set out, reads it back and starts a new journal sector.
//
// The replay counts what the recording path did (stream files opened and closed, chapters
// started and ended) and keeps how far an interrupted real-chapter deletion, a divide or a
// disc build had come; the recovery works from those.
#pragma once

#include <string>
#include <vector>

#include "ifo/hdavc/DB/hdavc_clip_blocks.h"
#include "ifo/hdavc/hdavc_types.h"

class dfs_If;
class hdAvcIfo_Clpi;
struct ProgramStream;
class hdAvcIfo_Common;
class hdAvcIfo_DB;
class hdAvcIfo_DubDB;
class hdAvcIfo_DBTools;
class hdAvcIfo_File;

class hdAvcIfo_Restore {
public:
    enum State : UInt32 {
        kInit = 0,
        kStop = 1,
        kMovRec = 2,
        kWriteAll = 3,
        kEdit = 4,
        kFinalize = 5,
        kDeleteMenu = 6,
        kDeleteReal = 7,
        kDeleteTrash = 8,
        kBuildReady = 9,
        kBuildDbFiles = 10,
        kBuildStreamFiles = 11,
        kCopyHighlight = 12,
    };
    static constexpr UInt32 kEndOfJournal = 0xa0f2000c;
    static constexpr UInt32 kDeviceMismatch = hdavc::kOtherRecordingDevice;

    hdAvcIfo_Restore(hdAvcIfo_Common* common, hdAvcIfo_DB* db, hdAvcIfo_DubDB* dubDb, hdAvcIfo_DBTools* tools);
    ~hdAvcIfo_Restore();
    hdAvcIfo_Restore(const hdAvcIfo_Restore&) = delete;
    hdAvcIfo_Restore& operator=(const hdAvcIfo_Restore&) = delete;

    // ---- the journal ----
    // Every record of the medium's sector applied to the set, first to last.
    UInt32 ReplayJournal();
    // The set emptied (a new empty index) and rebuilt from the journal.
    UInt32 FlashReload();
    // The client handed to the file access and the set rebuilt from the journal; 0xa0100003
    // without a sector that begins with base data (the medium is loaded from its files).
    UInt32 LoadFromFlash(dfs_If* fileSystem);
    // A medium read from its files (the disc load): STOP, no failed recovery pending; a
    // failed read: INIT.
    void SetReadFromFiles(bool read);
    // 0 for a rewritable medium, 1 for any other.
    void SetWriteOnceMedia(UInt8 flag) { m_writeOnceMedia = flag; }
    UInt8 GetWriteOnceMedia() const { return m_writeOnceMedia; }
    // Slot 0 bound again to the last real playlist when it holds another (from the journal).
    UInt32 ReloadRealPlayList();
    bool HasJournalledRecording() const {
        return m_fileOpenCnt != 0 || m_fileCloseCnt != 0 || m_chapStartCnt != 0 || m_chapEndCnt != 0;
    }
    bool IsDeleteMenuState() const { return m_restoreState == kDeleteMenu; }
    bool IsBuildReadyState() const { return m_restoreState == kBuildReady; }
    void ClearJournalState();
    // "<Restore State>" and the counters, positions and divide state on the error channel.
    void DumpState() const;
    static const char* StateName(UInt32 state);

    // ---- the base data of a new sector and the callbacks ----
    // The set's index, playlists, changed clips (and the last recorded one), seamless and
    // finalize state and the HD-AVC status into the journal.
    UInt32 InitBackupData();
    // The dubbing destination's dummy index.
    UInt32 InitBackupDataDst();
    // The base-data writer of the file object's medium registered with the backup service:
    // the destination's (true) or the set's.
    UInt32 EntryWriteBaseDataFunction(hdAvcIfo_File* file, bool destination);
    static UInt32 WrapInitBackupData(void* self);
    static UInt32 WrapInitBackupDataDst(void* self);
    static UInt32 WrapEntryWriteBaseDataFunction(void* self, hdAvcIfo_File* file, bool destination);
    static UInt32 WrapFlashReload(void* self);
    static UInt32 WrapFlashReloadDstMedia(void* self);
    // The destination set of a disc build rebuilt from its journal: the build's records of
    // the sector the backup points at replayed into the dubbing database (the others read
    // past; the restore state kept).
    UInt32 FlashReloadDstMedia();
    UInt32 ReplayDstJournal();

    // ---- what is left to do ----
    // 1 when the state the last replay left asks for a salvage (no replay of its own).
    UInt32 IsNeedSalvage();
    // 1 when the replayed state leaves work or the last stream file and its clip information
    // disagree in length.
    UInt32 IsNeedRecovery();
    bool UnWrittenDataExist() const;
    // The lengths of the last recorded stream: on the medium and as its clip declares.
    UInt32 GetLastClpiLength(UInt64* fs, UInt64* ifo);
    UInt32 Recovery();
    // A recovery that could not be done (no medium to close the recording on, or its files
    // refused): the salvage is asked for at the next load too, the failure journalled in the
    // HD-AVC status.
    void MarkRecoveryFailed();
    // A recording's close the medium refused (its stream or the database files written after
    // it): the journal's close record balances its counters, so the medium, behind the
    // database in memory, is recovered by the next recovery asked for. The mark outlives the
    // journal's replays and goes with the recovery or the next load.
    void MarkCloseFailed(bool failed) { m_closeFailed = failed ? 1 : 0; }
    // The last recording repaired after a power cut: unregistered stream files
    // removed, chapters without a stream deleted, the last stream cut back to its last whole
    // entry point; 0xa0f20011 asks for another run.
    UInt32 RecoveryForMovRec();
    // The last play item of playlist 0 and its clip deleted (the playlist and its title with
    // the only one).
    UInt32 DeleteLastRec();
    UInt32 CutOffLastRec();
    // A set read from the medium's files whose last clip declares more packets than its stream
    // holds (the stream cut and padded by a recovery whose database write the medium refused):
    // the clip keeps the entry points whose groups end inside the stream, its packets the
    // stream's, the play item ends at the first entry point dropped, and the set is written.
    // A clip as long as its stream or shorter is left as it is.
    UInt32 TrimLastClipToStream();
    // The last clip given the groups of pictures its stream holds beyond its last entry point
    // (fs bytes on the medium, alignedFs of them in whole alignment units): entry points, the
    // number of source packets, the play item's and sequence's end up to the start of the last
    // group (which the cut may have left open); the packets of another stream's PES packet the
    // new end leaves unfinished padded. ifo and modify become the new length in whole units and
    // the start of the padding; unchanged when the stream holds no further whole group. A clip
    // without entry points is searched from the stream's start and needs one whole group.
    UInt32 ExtendLastRecFromStream(hdAvcIfo_Clpi* clip, UInt32 item, const char* name, UInt64 fs, UInt64 alignedFs,
                                   UInt64* ifo, UInt64* modify);
    // Whether the medium holds a stream that nothing of the loaded set names (not in the index's
    // clip table, not listed as another's, no clip or play item of the set, no clip
    // information file of its own) and that is not empty: a recording neither the journal nor
    // the medium's database holds, which the load gives its clip and chapter (LoadCmd). On a
    // medium not known as the camera's (no journal of it, no marker of an interrupted write of
    // its own) only a stream whose own clip information the medium holds is taken: a stream
    // there may be any device's.
    void NoteUnjournalledStream(bool cameraMedium);
    bool HasUnjournalledStream() const { return m_unjournalledStream; }
    // Whether the medium's set holds no file but its streams: no movie object, no play list, no
    // clip information, no copies' folder. Beside a missing index that is the camera's first
    // recording whose close never wrote a file of its database.
    bool MediumHoldsStreamsAlone();
    // Each such stream given a clip, a play item and a chapter of the latest title (a new title
    // without one): its streams as the title's last clip has them, else the recorder's
    // defaults; its entry points its whole groups of pictures. A stream without a whole group
    // holds nothing to play: on the camera's medium it goes (as a recovered recording cut to
    // no whole group does), on any other it stays as it is.
    UInt32 RestoreUnjournalledStreams(bool ownClipOnly);
    // Those streams given their database on a loaded set: restored, the set written and read
    // back, a new journal sector begun.
    UInt32 RecoverUnjournalledStreams();
    // The earliest time at or after the start on the frame grid through the reference (both the
    // upper 32 bits of 33-bit 90 kHz times, the duration in 90 kHz ticks).
    static UInt32 SnapToFrameGrid(UInt32 start, UInt32 reference, UInt32 duration);
    // Where an interrupted disc build stopped, as the journal last had it.
    UInt32 GetBuildInterruptPosition(UInt8* interrupted, DubbingPosition* position);
    // The divide the journal last had: its update status and resume position.
    UInt32 GetBuildInterruptPosition(UInt32* updateStatus, DubbingPosition* position);
    // What a destination held when its build began (from the build's first index image):
    // real playlists, play items and marks of the last of them, clip-table entries.
    UInt32 GetBuildStartRealPlayLists() const { return m_dstRealPlayLists; }
    UInt32 GetBuildStartPlayItems() const { return m_dstPlayItems; }
    UInt32 GetBuildStartMarks() const { return m_dstMarks; }
    UInt32 GetBuildStartClipEntries() const { return m_dstClipEntriesAtStart; }
    // The stream copy's break point: the last entry point and the packets copied.
    UInt32 GetBuildBreakEntry() const { return m_build_last_ep_index; }
    UInt32 GetBuildBreakPackets() const { return m_build_num_of_spn; }
    const DubbingPosition& GetBuildResume() const { return m_buildResume; }
    // The recoveries of an interrupted disc build on the dubbing database's destination: cut
    // back to what reached the medium (the build's stream copy), or its files without the
    // index (the build's database write).
    UInt32 RecoveryForBuild();
    UInt32 RecoveryForRestructBuild();
    UInt32 GetState() const { return m_restoreState; }
    // The divide the journal last had: its update status and resume position.
    UInt32 GetDivideUpdateStatus() const { return m_divideUpdateStatus; }
    const DubbingPosition& GetDivideResume() const { return m_divideResume; }
    // The counters of the recording records seen: opened, closed, started, ended.
    void GetRecordingCounts(UInt32 counts[4]) const;

private:
    struct ClipStreams {
        ProgramStream video, audio, pg;
        ProgramStreamExt videoExt;
        bool hasPg;
    };
    // The first stream of the STREAM folder nothing names, skipping the names given; the empty
    // files nothing names go to `empty` (when given) with their names as found.
    bool FindUnjournalledStream(char* name6, const std::vector<std::string>* skipped, bool ownClipOnly,
                                std::vector<std::string>* empty = nullptr);
    UInt32 RestoreStreamAlone(const char* name5);
    // The streams of the clip in the slot (bound from the medium's file when the set lacks it).
    UInt32 ReadClipStreams(UInt32 slot, const char* name, ClipStreams* out);
    // The first two groups of pictures of the stream: their first packets and the first's PTS.
    UInt32 FirstGroupStarts(const char* name, UInt16 video, UInt64 fs, UInt32 spn[2], UInt64* pts);
    // The repair of the restore state before the set is written (the edit's empty working
    // playlist, the build's or highlight copy's set released, the recording cut back).
    UInt32 RecoverByState();
    UInt32 RecoverEdit();
    // The interrupted deletions: the menu's playlists; a real chapter's deletion stopped in its
    // file work (run again on the medium) or after it (the set brought in line in memory and
    // the trash removed).
    UInt32 RecoverDeleteMenu();
    UInt32 RecoverDeleteReal();
    UInt32 RecoverDeleteTrash();
    void ClearPendingDeletion();
    // The clip table brought in line with a real-chapter deletion's record of the clips it
    // renamed (with `list` the replaced names listed for removal).
    UInt32 ApplyClipEntryUpdate(UInt8 list);
    // The changed playlists written, then each title's summary read again from its playlist
    // (a title whose playlist file is gone is dropped).
    UInt32 RebuildPlayListTitles();
    // A state other than STOP, FINALIZE and DELETE_MENU: work was left.
    bool IsWorkState() const;
    // In state STOP after journalled recording: the backup store's base-over flag.
    bool IsBaseOver();
    // Restore event 10 or 11: answer and state, the counters two per value.
    void LogAnswer(UInt32 event, UInt32 answer) const;
    UInt32 RemoveMovRecFile(const char* name);
    // The clip of a stream removed as opened without its chapter, made for it in the set (the
    // journal kept the clip's creation but not the chapter's start), released: written out it
    // would be clip information of a stream the medium no longer holds.
    UInt32 ReleaseUnplayedClip(const char* name);
    // Play item n of playlist 0 and its clip gone, the clip before no longer joined to it.
    UInt32 DeleteLastRecItem(UInt32 item);
    // One record: its ID, length and payload (attached to the file object as an image).
    UInt32 ReadFirstRecord(UInt8* id, UInt32* length, const UInt8** payload);
    UInt32 ReadNextRecord(UInt8* id, UInt32* length, const UInt8** payload);
    // The file object of the medium whose journal the backup is pointed at: the source's, or
    // a dubbing destination's while the set is pointed at that medium.
    hdAvcIfo_File& JournalFile() const;
    UInt32 ReadRecord(bool first, UInt8* id, UInt32* length, const UInt8** payload);
    UInt32 FreeRecord();
    // Whether the medium's sector begins with base data (the index's image).
    bool JournalHasBaseData();
    UInt32 ApplyRecord(UInt8 id, UInt32 length, const UInt8* payload);
    // The base records: the status words, then the image read into the object.
    UInt32 ReplayBaseIndex(UInt32 length, const UInt8* payload);
    UInt32 ReplayBaseMovieObject(UInt32 length, const UInt8* payload);
    UInt32 ReplayBasePlayList(UInt32 length, const UInt8* payload);
    UInt32 ReplayBaseClipInfo(UInt32 length, const UInt8* payload);
    UInt32 ReplayCreatePlayList(UInt32 length, const UInt8* payload);
    UInt32 ReplayCreateClipInfo(UInt32 length, const UInt8* payload);
    UInt32 ReplayWriteAllEnd();
    UInt32 ReplayDeleteMenuEnd();
    UInt32 ReplayAddEpInfo(UInt32 length, const UInt8* payload);
    UInt32 ReplayCloseStream(UInt32 length, const UInt8* payload);
    UInt32 ReplayHdAvcStatus(UInt32 length, const UInt8* payload);
    // The recording and edit records.
    UInt32 ReplayCreateRecClipInfo(UInt32 length, const UInt8* payload);
    UInt32 SetClipProductName(hdAvcIfo_Clpi& clip);
    UInt32 SetVideoCodingExt(hdAvcIfo_Clpi& clip, UInt32 slot, const ProgramStream& video);
    UInt32 ReplayChapterStart(UInt32 length, const UInt8* payload);
    UInt32 ReplayChapterEnd(UInt32 length, const UInt8* payload);
    UInt32 ReplayCopyChapter(UInt32 length, const UInt8* payload);
    UInt32 ReplayChangeRecFile(UInt32 length, const UInt8* payload);
    // The first clip number the index has free and the set does not hold.
    UInt32 FreeClipName(char* name6);
    UInt32 ReplayAddFaceInfo(UInt32 length, const UInt8* payload);
    UInt32 ReplayAddGpsInfo(UInt32 length, const UInt8* payload);
    UInt32 ReplayCreateMenuClipInfo(UInt32 length, const UInt8* payload);
    // A destination index image (its base record or the build's end) into the dummy index.
    // With atStart (the build's first image) the destination's counts at the start are kept
    // and the state is STATE_BUILD_READY.
    UInt32 ReplayDstIndex(UInt32 length, const UInt8* payload, bool atStart);
    UInt32 ReplayDivideChapter(UInt32 length, const UInt8* payload);
    UInt32 ReplayDeleteRealChapter(UInt32 length, const UInt8* payload);
    UInt32 ReplayProtectChapter(UInt32 length, const UInt8* payload);
    UInt32 ReplayDeleteVirtualChapter(UInt32 length, const UInt8* payload);
    UInt32 ReplaySetMediaName(UInt32 length, const UInt8* payload);
    UInt32 ReplayFinalizeStatus(UInt32 length, const UInt8* payload);
    UInt32 ReplaySeamlessInfo(UInt32 length, const UInt8* payload);
    UInt32 ReplayAddMenuPageInfo(UInt32 length, const UInt8* payload);
    UInt32 ReplayBuildStart(UInt32 length, const UInt8* payload);
    // The build's recoveries' steps on the dubbing database's destination.
    char* WorkName(UInt32 slot);
    UInt32 DstRealPlayListName(UInt32 n, char* name6);
    UInt32 DstStreamLength(const char* clip5, UInt64* length);
    UInt32 TakeFreeNames();
    UInt32 SelectBuiltPlayList(bool rename);
    UInt32 ReadBuiltClipInfo(bool rename);
    UInt32 FindFirstMissingStream();
    UInt32 FindLastCopiedPlayItem(UInt32* kept);
    UInt32 RemoveBuildLeftovers();
    UInt32 TruncateBuiltPlayList(UInt32 keep);
    UInt32 WriteRecoveredBuild();
    void FreeBuildObjects();
    // A pending real-chapter deletion completed on the set in memory.
    UInt32 CompletePendingDeletion();
    // One base file record: begin, the object's image, end (the record dropped on a failure).
    template <class T>
    UInt32 WriteBaseFile(T& object, UInt8 id, UInt32 slot);
    void MarkUpdated(UInt32 playList, UInt32 clip);
    // This object as the holder of the base-data writer of the file object's medium.
    void RememberRegistration(hdAvcIfo_File* file);

    hdAvcIfo_Common* mp_common;
    hdAvcIfo_DB* mp_db;
    hdAvcIfo_DBTools* mp_tools;
    hdAvcIfo_DubDB* mp_dubDb;
    hdAvcIfo_File* mp_registeredFile;  // whose medium the base-data writer is registered for
    UInt32 m_restoreState;
    UInt32 m_fileOpenCnt;
    UInt32 m_fileCloseCnt;
    UInt32 m_chapStartCnt;
    UInt32 m_chapEndCnt;
    UInt8 m_recoveryFailed;
    UInt8 m_closeFailed;  // a close the medium refused, until the next recovery
    UInt32 m_deleteChapId;
    UInt32 m_deleteCount;
    UInt32 m_startPosition;
    UInt32 m_endPosition;
    // The last ID_UPDATE_CLIP_INFO_ENTRY payload (76 bytes used), then the last NG clip table.
    UInt8 m_clipEntryUpdate[256];
    UInt8 m_ngClipTable[128];
    UInt8 m_buildLoaded;
    UInt32 m_dstRealPlayLists;
    UInt32 m_dstPlayItems;
    UInt32 m_dstMarks;
    UInt32 m_dstClipEntriesAtStart;
    UInt32 m_dstClipEntriesNow;
    UInt32 m_dstKeepClipEntries;
    UInt32 m_dstKeepPlayLists;
    char m_nameWork[4][11];  // last and free playlist, last and free clip
    UInt32 m_build_last_ep_index;
    UInt32 m_build_num_of_spn;
    DubbingPosition m_buildResume;
    DubbingPosition m_buildInterrupt;
    UInt32 m_divideUpdateStatus;
    DubbingPosition m_divideResume;
    UInt8 m_writeOnceMedia;
    bool m_readFailed;  // a record's payload shorter than its fields
    bool m_unjournalledStream = false;  // found at the last load
    bool m_ownClipOnly = false;         // the last load's medium not known as the camera's
};
