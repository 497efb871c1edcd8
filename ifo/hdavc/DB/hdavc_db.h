// The database set of one medium: the index, the movie object, the playlist slots and the
// clip slots, each object with its update status. Slots are bound to file names and
// loaded with backup fallbacks; changed files are written back one kind at a time.
#pragma once

#include <memory>
#include <vector>

#include "ifo/hdavc/DB/hdavc_clpi.h"
#include "ifo/hdavc/DB/hdavc_effect_info.h"
#include "ifo/hdavc/DB/hdavc_index.h"
#include "ifo/hdavc/DB/hdavc_mobj.h"
#include "ifo/hdavc/DB/hdavc_mpls.h"

class hdAvcIfo_Config;

// Three tables of 16-bit values the playback and menu operations keep per entry number
// (entry n at index n - 1): table 0 as long as the clip limit, tables 1 and 2 999 entries.
// 0xFFFF is no value; a get outside a table gives it, a set outside one is ignored.
class hdAvcIfo_TableOfPLMark {
public:
    static constexpr UInt16 kNone = 0xffff;
    hdAvcIfo_TableOfPLMark();
    void Clear();
    UInt32 GetSize(UInt32 table) const { return table < 3 ? static_cast<UInt32>(m_tables[table].size()) : 0; }
    UInt16 Get(UInt32 table, UInt32 i) const { return i < GetSize(table) ? m_tables[table][i] : kNone; }
    void Set(UInt32 table, UInt32 i, UInt16 value) {
        if (i < GetSize(table)) m_tables[table][i] = value;
    }

private:
    std::vector<UInt16> m_tables[3];
};

class hdAvcIfo_DB {
public:
    static constexpr UInt32 kPlayListSlots = 3;
    static constexpr UInt32 kClipSlots = 1002;
    static constexpr UInt32 kMaxPlayListNumber = 1999;
    static constexpr UInt32 kMaxClipNumber = 99999;

    hdAvcIfo_DB(hdAvcIfo_File* file, hdAvcIfo_Config* config, hdAvcIfo_Ver* ver, UInt32 playLists = kPlayListSlots,
                UInt32 clips = kClipSlots);
    ~hdAvcIfo_DB();
    hdAvcIfo_DB(const hdAvcIfo_DB&) = delete;
    hdAvcIfo_DB& operator=(const hdAvcIfo_DB&) = delete;

    void SetBackupFilesExist(UInt8 flag) { m_backupFiles = flag; }
    UInt8 GetBackupFilesExist() const { return m_backupFiles; }
    // The dubbing operations point a set at another medium.
    void SetFile(hdAvcIfo_File* file) { mp_file = file; }
    void SetConfig(hdAvcIfo_Config* config) { mp_config = config; }
    void SetVer(hdAvcIfo_Ver* ver) { mp_ver = ver; }
    hdAvcIfo_File* GetFile() { return mp_file; }
    hdAvcIfo_Config* GetConfig() { return mp_config; }

    hdAvcIfo_Index* GetIndex() { return mp_index.get(); }
    hdAvcIfo_MovieObject* GetMovieObject() { return mp_movieObject.get(); }
    hdAvcIfo_TableOfPLMark* GetTableOfPLMark() { return &m_tableOfPLMark; }
    hdAvcIfo_EffectInfo* GetEffectInfo() { return &m_effectInfo; }
    bool HasIndex() const { return mp_index != nullptr; }
    bool HasMovieObject() const { return mp_movieObject != nullptr; }
    UInt32 GetPlayListTableSize() const { return static_cast<UInt32>(m_playLists.size()); }
    UInt32 GetClipInfoTableSize() const { return static_cast<UInt32>(m_clips.size()); }
    bool IsPlayListExist(UInt32 n) const { return n < m_playLists.size() && m_playLists[n] != nullptr; }
    bool IsClipInfoExist(UInt32 n) const { return n < m_clips.size() && m_clips[n] != nullptr; }

    // Never null: an empty or unknown slot gives the placeholder "DUMMY".
    hdAvcIfo_Mpls* GetPlayList(UInt32 n);
    hdAvcIfo_Clpi* GetClipInfo(UInt32 n);
    UInt32 SetPlayList(UInt32 n, const char* name);
    UInt32 SetClipInfo(UInt32 n, const char* name);
    UInt32 CreatePlayList(UInt32 n, const char* name, const PlayListLimits* limits = nullptr);
    UInt32 CreateClipInfo(UInt32 n, const char* name, const ClpiParam* param = nullptr);
    UInt32 LoadClipInfo(UInt32 n, const char* name);
    UInt32 ReleasePlayList(UInt32 n);
    UInt32 ReleaseClipInfo(UInt32 n);
    UInt32 ShareClipInfo(UInt32 from, UInt32 to);
    // The raw slot copy behind ShareClipInfo: slot `to` must be empty.
    UInt32 CopyClipInfoSlot(UInt32 from, UInt32 to);
    UInt32 MovePlayList(UInt32 from, UInt32 to);
    UInt32 RenameClipInfo(UInt32 n, const char* name);
    UInt32 BindPlayListClips(UInt32 p);
    UInt32 ReleaseAllClipInfo();
    UInt32 ReleaseAll(bool releaseIndex);
    UInt32 LoadLatestPlayList(UInt32 n);
    bool IsClipNumberHeld(UInt32 number) const;

    UInt32 CreateIndex();
    UInt32 CreateMovieObject();
    UInt32 ReleaseIndex();
    UInt32 ReleaseMovieObject();
    UInt32 ResetIndex();
    UInt32 ReadIndex();
    UInt32 ReadMovieObject();
    UInt32 LoadDB(UInt8* mismatch = nullptr);
    UInt32 SetupSeamlessFiles(UInt32 p);

    UInt32 FlushIndex();
    UInt32 FlushMovieObject();
    UInt32 FlushPlayList(UInt32 n);
    UInt32 FlushClipInfo(UInt32 n);
    UInt32 FlushAllPlayLists();
    UInt32 FlushAllClipInfo();
    // A write of changed files that a power cut cannot damage: `series` (flushes of the set's
    // files, run twice) first writes each file's new version into BDMV\BACKUP, then over the
    // file itself, so that every file is whole in one of the two places at every point.
    // Markers beside the index tell the next load (CompleteInterruptedWrite) whether the copies
    // were all whole: it then puts them over the files, or otherwise takes them away, the
    // files untouched. A medium whose BACKUP held files already keeps them as current copies.
    template <class Series>
    UInt32 WriteWithCopies(Series series) {
        if (m_copies != Copies::kOff) return series();
        StartCopies();
        UInt32 rc = series();
        if (rc == 0) rc = CopiesWritten();
        if (rc == 0) rc = series();
        return EndCopies(rc);
    }
    // The copies of a write that a power cut ended, over the files or taken away.
    UInt32 CompleteInterruptedWrite();
    // A recording no journal follows marks its write begun, as the set's own writes do, so that
    // the next load takes a stream it leaves without database for the camera's own.
    UInt32 MarkUnjournalledRecording();
    // Whether the last CompleteInterruptedWrite found a write of the set's own cut short.
    bool FoundInterruptedWrite() const { return m_writeUndone; }
    bool IsAnyUpdated() const;
    UInt32 CountUpdatedClipInfo() const;
    void ResetIndexUpdated();
    void ResetPlayListUpdated();
    void ResetClipInfoUpdated();
    void ResetAllUpdated();
    UInt32 CheckPlayListStatus(UInt32 n);
    UInt32 CheckClipUpdatable(UInt32 n);

    // Files on the medium; a missing file or folder counts as removed.
    UInt32 RemovePlayListFile(const char* fileName);
    UInt32 RemoveClipInfoFile(const char* fileName);
    // The clip information file, then the stream file; the buffer holds the 5-digit name
    // and room for the longest extension.
    UInt32 RemoveClipFiles(char* nameBuffer);
    UInt32 DeletePlayListWithClips(const char* fileName);
    UInt32 DeleteFirstPlaybackPlayLists();
    UInt32 DeleteTopMenuPlayLists();
    UInt32 RemovePlayListClipsFromIndex(UInt32 p);

    // Diagnostics on the error channel.
    static void PrintStatusName(UInt32 status);
    void DumpSlots() const;
    void DumpClipNumberMap() const;

    // The 16-byte product name: the model name's first 11 characters and the device suffix.
    void GetProductName(char* name16) const { ProductNameFor(mp_config, name16); }
    static void ProductNameFor(const hdAvcIfo_Config* config, char* name16);

private:
    template <class T>
    UInt32 ReadFile(T& object, const char* name, const char* directory, bool* readOnly, bool isIndex);
    template <class T>
    UInt32 WriteFile(T& object, const char* name, const char* directory);
    UInt32 ReadPlayListFile(UInt32 n, const char* name, const char* directory, bool* readOnly);
    UInt32 ReadClipInfoFile(UInt32 n, const char* name, const char* directory, bool* readOnly);
    void MarkClip(UInt32 number, bool held);
    void ReportOutOfStep(UInt32 number, UInt32 slot, const char* name) const;
    UInt32 RemoveFrom(const char* directory, const char* fileName);
    UInt32 DeleteListedPlayLists(bool topMenu);
    // Each clip name of playlist p's items and sub-play items, in order, until `visit` fails.
    template <class F>
    UInt32 ForEachClipName(UInt32 p, F visit);
    UInt32 DeviceKind() const;
    // The stages of WriteWithCopies (hdavc_db_copies.cpp).
    void StartCopies();
    UInt32 BeginCopiesOnMedium();
    UInt32 CopiesWritten();
    UInt32 EndCopies(UInt32 rc);
    UInt32 RemoveCopies();
    // The copies of clip information of streams the medium holds without theirs, beside them.
    UInt32 KeepClipCopiesOfStreams();
    const char* CopyFolderOf(const char* directory) const;

    enum class Copies : UInt8 { kOff, kWriting, kFiles };
    Copies m_copies = Copies::kOff;
    bool m_writeUndone = false;
    bool m_recordingMarked = false;  // the marker is this recording's, no write of before
    bool m_copiesBegun = false;     // the first copy of this write reached the medium
    bool m_copiesTransient = false;  // markers made: the copies go when the files are written

    hdAvcIfo_File* mp_file;
    hdAvcIfo_Config* mp_config;
    hdAvcIfo_Ver* mp_ver;
    std::unique_ptr<hdAvcIfo_Index> mp_index;
    std::unique_ptr<hdAvcIfo_MovieObject> mp_movieObject;
    hdAvcIfo_TableOfPLMark m_tableOfPLMark;
    hdAvcIfo_EffectInfo m_effectInfo;
    std::vector<hdAvcIfo_Mpls*> m_playLists;  // shared by slots: deleted with the last slot
    std::vector<hdAvcIfo_Clpi*> m_clips;
    std::vector<UInt8> m_clipMap;
    std::unique_ptr<hdAvcIfo_Mpls> mp_dummyPlayList;
    std::unique_ptr<hdAvcIfo_Clpi> mp_dummyClip;
    UInt8 m_backupFiles = 1;
};
