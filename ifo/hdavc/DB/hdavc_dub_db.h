// The dubbing database: the database of the medium a dubbing writes to. It holds a dummy
// index, a dummy movie object, two dummy playlist slots and one dummy clip information of
// the target, read from and written to it through the target's own file, configuration and
// version objects, and a running estimate of what the dubbing will take there: files and
// bytes rounded to the target's units, with the file system's overhead from the file
// layer's consumption model. In estimate mode a write only adds to the estimate.
#pragma once

#include <memory>

#include "ifo/hdavc/DB/hdavc_clpi.h"
#include "ifo/hdavc/DB/hdavc_index.h"
#include "ifo/hdavc/DB/hdavc_mobj.h"
#include "ifo/hdavc/DB/hdavc_mpls.h"

class hdAvcIfo_Config;

class hdAvcIfo_DubDB {
public:
    static constexpr UInt32 kPlayListSlots = 2;
    static constexpr UInt32 kEntryBytes = 0x8000;  // the directory cost of one database file

    struct DatabaseEstimate {
        UInt32 count;  // 7 once an estimate started
        UInt32 files;
        UInt64 bytes;
    };
    struct StreamEstimate {
        UInt32 weight;  // progress weight
        UInt32 files;
        UInt64 bytes;
    };

    hdAvcIfo_DubDB() = default;
    ~hdAvcIfo_DubDB();
    hdAvcIfo_DubDB(const hdAvcIfo_DubDB&) = delete;
    hdAvcIfo_DubDB& operator=(const hdAvcIfo_DubDB&) = delete;

    void SetFileObjects(hdAvcIfo_File* file, hdAvcIfo_Config* config, hdAvcIfo_Ver* ver);
    hdAvcIfo_File* GetFile() { return mp_file; }

    hdAvcIfo_Index* GetDummyIndex() { return mp_index.get(); }
    hdAvcIfo_MovieObject* GetDummyMovieObject() { return mp_movieObject.get(); }
    hdAvcIfo_Mpls* GetDummyPlayList(UInt32 n) { return n < kPlayListSlots ? mp_playLists[n].get() : nullptr; }
    hdAvcIfo_Clpi* GetDummyClipInfo() { return mp_clip.get(); }
    UInt32 IsDummyIndex() const { return mp_index ? 1 : 0; }
    UInt32 HasDummyMovieObject() const { return mp_movieObject ? 1 : 0; }
    UInt32 IsDummyPlayList(UInt32 n) const { return n < kPlayListSlots && mp_playLists[n] ? 1 : 0; }
    UInt32 IsDummyClipInfo() const { return mp_clip ? 1 : 0; }

    UInt32 CreateDummyIndex();
    UInt32 CreateDummyMovieObject();
    UInt32 CreateDummyPlayList(UInt32 n, const char* name, const PlayListLimits* limits);
    UInt32 CreateDummyClipInfo(const char* name, const ClpiParam* param);
    UInt32 DeleteDummyIndex();
    UInt32 ReleaseDummyMovieObject();
    UInt32 ReleaseDummyPlayList(UInt32 n);
    UInt32 ReleaseDummyClipInfo();
    UInt32 InitDummyIndex();
    UInt32 MoveDummyPlayList(UInt32 from, UInt32 to);
    static UInt32 IsNumberInRange(const char* name, UInt32 limit);

    void SetUseBackup(UInt8 on) { m_useBackup = on; }
    void SetBackupDirExist(UInt8 on) { m_backupDir = on; }
    void SetBackupFilesExist(UInt8 on) { m_backupFiles = on; }
    void SetBDRE30DirExist(UInt8 on) { m_bdre30Dir = on; }
    void SetBDRE30MetaFilesExist(UInt8 on) { m_bdre30Meta = on; }
    void SetBdavStructureExist(UInt8 on) { m_bdav = on; }
    UInt8 IsBackupDirExist() const { return m_backupDir; }
    UInt8 IsBackupFilesExist() const { return m_backupFiles; }
    UInt8 IsBDRE30DirExist() const { return m_bdre30Dir; }
    UInt8 IsBDRE30MetaFilesExist() const { return m_bdre30Meta; }
    UInt8 IsBdavStructureExist() const { return m_bdav; }

    UInt32 LoadDummyIndex();
    UInt32 LoadDummyMovieObject();
    UInt32 LoadDummyPlayList(UInt32 n, const char* name);
    UInt32 LoadDummyClipInfo(const char* name);
    UInt32 SetDummyClipInfo(const char* name);
    UInt32 FlushDummyIndex();
    UInt32 FlushDummyMovieObject();
    UInt32 FlushDummyPlayList();
    UInt32 FlushDummyClipInfo();
    UInt32 WriteDummyIndex(const char* directory);
    UInt32 WriteDummyMovieObject(const char* directory);
    UInt32 WriteDummyPlayList(const char* directory);
    UInt32 WriteDummyClipInfo(const char* directory);
    UInt32 RebuildDummyMovieObject();
    UInt32 RemoveDummyPlayListClipsFromIndex();
    UInt32 RemoveClipInfoFile(const char* name);
    UInt32 RemovePlayListFile(const char* name);

    void StartEstimate(UInt32 mode);
    void SetEstimateMode(UInt32 databaseUnit, UInt32 streamUnit);
    void ClearEstimateMode() { m_estimate = 0; }
    bool IsEstimateMode() const { return m_estimate != 0; }
    void ResetStreamEstimate() { m_stream = {}; }
    void GetStreamEstimate(StreamEstimate* out) const;
    void GetDatabaseEstimate(DatabaseEstimate* out) const;
    UInt64 RoundUpToStreamUnit(UInt64 size) const;
    void AddFileSize(UInt64 size, UInt32 n);
    void AddFileEntrySize(UInt64 size, UInt32 n);
    void AddStreamFiles(UInt64 size, UInt32 n);
    void RemoveStreamFiles(UInt64 size, UInt32 n);
    void AddFsReserve();
    void DummyVolumeFlush();
    void DummyReservedMenuApend(UInt32 size);
    void DummyReservedMenuWrite(UInt32 size);
    UInt32 DummyClipInfoWrite(UInt32 size, UInt32 n);
    UInt32 DummyPlayListWrite(UInt32 items, UInt32 marks);
    UInt32 DummyMovieObjectWrite(UInt32 objects, bool flag);
    UInt32 DummyIndexWrite(UInt32 titles, UInt32 entries);
    void AddDubbingProgress(UInt32 weight);

private:
    UInt32 DeviceKind() const;
    void GetProductName(char* name16) const;
    template <class T, class W>
    UInt32 WriteObject(T& object, UInt32 length, const char* directory, const char* fileName, W write);
    template <class T>
    UInt32 ReadObject(T& object, const char* fileName, const char* directory, const char* backupDirectory,
                      bool isIndex, bool* readOnly);
    void EstimateFile(UInt32 size, UInt32 n);

    hdAvcIfo_File* mp_file = nullptr;
    hdAvcIfo_Config* mp_config = nullptr;
    hdAvcIfo_Ver* mp_ver = nullptr;
    std::unique_ptr<hdAvcIfo_Index> mp_index;
    std::unique_ptr<hdAvcIfo_MovieObject> mp_movieObject;
    std::unique_ptr<hdAvcIfo_Mpls> mp_playLists[kPlayListSlots];
    std::unique_ptr<hdAvcIfo_Clpi> mp_clip;
    UInt8 m_useBackup = 1;
    UInt8 m_backupDir = 0;
    UInt8 m_backupFiles = 0;
    UInt8 m_bdre30Dir = 0;
    UInt8 m_bdre30Meta = 0;
    UInt8 m_bdav = 0;
    UInt8 m_estimate = 0;
    DatabaseEstimate m_database{};
    UInt32 m_databaseUnit = 1;
    UInt32 m_streamUnit = 1;
    StreamEstimate m_stream{};
};
