// The AVCHD database library's file layer: the directory layout and file naming of the
// three naming forms, and the file operations over the medium's dfs_If client with one
// log line each on the file channel and the DFS results mapped onto library codes.
#pragma once

#include "flashbackup/backupmgr/backup_mgr.h"
#include "mpr/utils/mpr_types.h"

class dfs_If;

class hdAvcIfo_File {
public:
    static constexpr UInt32 kPathCount = 24;
    static constexpr UInt32 kPathSlot = 40;
    static constexpr UInt32 kCurrentDirSize = 256;
    static constexpr UInt32 kOpenModeCount = 12;
    // A name buffer of FindFirst and FindNext holds this many bytes (the longest DFS name).
    static constexpr UInt32 kNameBufferSize = 264;

    // Library codes of this layer.
    static constexpr UInt32 kBadArgument = 0xa0810001;
    static constexpr UInt32 kNoMoreEntry = 0xa0810004;
    static constexpr UInt32 kNotFound = 0xa0810005;
    static constexpr UInt32 kExists = 0xa0510025;
    static constexpr UInt32 kReadFailed = 0xa0610001;
    static constexpr UInt32 kWriteFailed = 0xa0620001;
    static constexpr UInt32 kNotSupported = 0xa0100001;
    static constexpr UInt32 kNoCrc = 0xa0510002;
    static constexpr UInt32 kNotInImage = 0xa0510002;  // a query an image cannot answer
    static constexpr UInt32 kPastImage = 0xa0510017;
    static constexpr UInt32 kPackWriteFailed = 0xa0100002;
    static constexpr UInt32 kModeWrite = 0;
    static constexpr UInt32 kModeRead = 1;

    // Path table entries by role.
    enum PathId : UInt32 {
        kBdmv = 0, kRoot = 1, kBackup = 2, kAuxData = 3, kMeta = 4, kMetaDl = 5, kMetaEs = 6, kMetaTn = 7,
        kBdjo = 8, kJar = 9, kCertificate = 10, kCertificateBackup = 11, kBdav = 12, kBkPlayListIn = 13,
        kBkClipInfIn = 14, kBkBdjoIn = 15, kPlayList = 16, kClipInf = 17, kStream = 18,
        kBkRoot = 19, kBkBdmv = 20, kBkPlayList = 21, kBkClipInf = 22, kBkStream = 23,
    };

    explicit hdAvcIfo_File(UInt32 deviceType);
    ~hdAvcIfo_File();
    hdAvcIfo_File(const hdAvcIfo_File&) = delete;
    hdAvcIfo_File& operator=(const hdAvcIfo_File&) = delete;

    void SetDfs(dfs_If* dfs) { mp_dfs = dfs; }
    void SetDfsIf(dfs_If* dfs) { mp_dfs = dfs; }
    UInt32 HasDfsIf() const { return mp_dfs != nullptr ? 1 : 0; }
    dfs_If* GetDfs() const { return mp_dfs; }
    UInt32 GetBackupMediaId() const { return m_backupMediaId; }
    UInt32 GetBufferSize() const { return m_bufferSize; }

    // ---- naming ----
    void SetFileNameFormat(bool longNames, bool privatePrefix);
    const char* GetPath(UInt32 id) const { return id < kPathCount ? m_paths[id] : ""; }
    const char* GetIndexFileName() const { return m_indexName; }
    const char* GetMovieObjectFileName() const { return m_movieObjectName; }
    UInt32 GetFileNameLength() const { return m_fileNameLength; }
    UInt32 GetDbFileNameLength() const { return m_fileNameLength; }
    // The directories of the structure by role; empty texts before the form is set.
    const char* GetBdmvPath() const { return m_paths[kBdmv]; }
    const char* GetAvchdPath() const { return m_paths[kRoot]; }
    const char* GetBackupPath() const { return m_paths[kBackup]; }
    const char* GetAuxDataPath() const { return m_paths[kAuxData]; }
    const char* GetMetaPath() const { return m_paths[kMeta]; }
    const char* GetMetaDlPath() const { return m_paths[kMetaDl]; }
    const char* GetMetaEsPath() const { return m_paths[kMetaEs]; }
    const char* GetMetaTnPath() const { return m_paths[kMetaTn]; }
    const char* GetBdjoPath() const { return m_paths[kBdjo]; }
    const char* GetJarPath() const { return m_paths[kJar]; }
    const char* GetCertificatePath() const { return m_paths[kCertificate]; }
    const char* GetCertificateBackupPath() const { return m_paths[kCertificateBackup]; }
    const char* GetBdavPath() const { return m_paths[kBdav]; }
    const char* GetBackupPlayListPath() const { return m_paths[kBkPlayListIn]; }
    const char* GetBackupClipInfPath() const { return m_paths[kBkClipInfIn]; }
    const char* GetBackupBdjoPath() const { return m_paths[kBkBdjoIn]; }
    const char* GetPlayListPath() const { return m_paths[kPlayList]; }
    const char* GetClipInfPath() const { return m_paths[kClipInf]; }
    const char* GetStreamPath() const { return m_paths[kStream]; }
    const char* GetAvchdBkPath() const { return m_paths[kBkRoot]; }
    const char* GetAvchdBkBdmvPath() const { return m_paths[kBkBdmv]; }
    const char* GetAvchdBkPlayListPath() const { return m_paths[kBkPlayList]; }
    const char* GetAvchdBkClipInfPath() const { return m_paths[kBkClipInf]; }
    const char* GetAvchdBkStreamPath() const { return m_paths[kBkStream]; }
    // The transfer state back to byte 0 with no CRC range open.
    void ResetBufferState();
    const char* GetStreamExt() const { return m_streamExt; }
    void AppendPlayListExt(char* name) const;
    void AppendClipInfoExt(char* name) const;
    void AppendStreamExt(char* name) const;
    Int32 GetPlayListNumber(const char* name) const { return NumberOf(name, m_playListExt, m_playListExtLength); }
    Int32 GetClipInfoNumber(const char* name) const { return NumberOf(name, m_clipInfoExt, m_clipInfoExtLength); }
    Int32 GetStreamNumber(const char* name) const { return NumberOf(name, m_streamExt, m_streamExtLength); }
    Int32 GetStreamFileNumber(const char* name) const { return NumberOf(name, m_streamExt, m_streamExtLength); }
    const char* GetCurrentDir() const { return mp_currentDir; }

    // ---- directories ----
    UInt32 Chdir(const char* path);
    UInt32 ChdirWithChk(const char* path);
    UInt32 Getwd(char* buffer);
    UInt32 Mkdir(const char* path);
    UInt32 MkdirWithChk(const char* path);
    UInt32 RmDir(const char* path, bool recursive);
    UInt32 FindFirst(char* name, UInt64* size);
    UInt32 FindNext(char* name, UInt64* size);
    UInt32 GetDirEntryCount(UInt32* count);
    // word 0: 1 a file; word 1: 1 writable.
    UInt32 GetFileEntryStatus(const char* name, UInt32 out[2]);
    // 0 with the DFS status kind (1 directory, 2 file) of a path taken as it is.
    UInt32 GetPathKind(const char* path, UInt32* kind);

    // ---- files by name (relative to the current directory) ----
    UInt32 Open(const char* name, UInt32 mode, UInt32 imageMode);
    UInt32 OpenStreamFile(const char* name, UInt32 mode, UInt32* handle);
    UInt32 OpenFile(const char* name, UInt32 mode, UInt32* handle);
    UInt32 Remove(const char* name);
    UInt32 Chmod(const char* name, bool readOnly);
    UInt32 Rename(const char* oldPath, const char* newPath);
    UInt32 Move(const char* source, const char* destination);
    // Copies the named file of one folder over (or as) the file of that name in another,
    // through the two handles, a chunk at a time; the current folder is `to` afterwards.
    UInt32 CopyFile(const char* from, const char* to, const char* name);
    UInt32 GetFileLength(const char* name, UInt64* length);
    // The flag is 1 when the named file carries the read-only attribute.
    UInt32 GetReadOnlyStatus1(const char* name, UInt8* readOnly);
    // The flag is 1 when a recording into the named file can go on seamlessly (also where
    // the medium has no such query).
    UInt32 GetSeamlessStatus(const char* name, UInt8* seamless);
    // Splits a stream file at a position: the first part keeps firstSize bytes.
    UInt32 Divide(const char* source, const char* first, const char* second, UInt64 position, UInt64 firstSize);
    // Removes a range of the named file; 0xa0100001 where the medium cannot.
    UInt32 Cutoff(const char* name, UInt64 offset, UInt64 length);
    UInt32 SetSeamlessFile(const char* path);
    UInt32 SetPrevSeamlessFile(const char* name, bool isCC1, UInt8* continueFlag);
    UInt32 SetLastSeamlessFile(const char* name, bool isCC1, UInt8* continueFlag);
    // Both paths from the root: their depths, the first level at which they differ (-1
    // when none does) and where in b the part after the common levels starts.
    static UInt32 CompareDirPath(const char* a, const char* b, const char** tailOfB, Int32* depthA, Int32* depthB,
                                 Int32* firstDiff);

    // ---- open file and handles ----
    UInt32 Close();
    UInt32 CloseStreamFile(UInt32 handle);
    UInt32 CloseFile(UInt32 handle);
    UInt32 WriteStreamFile(UInt32 handle, const void* data, UInt32 size);
    UInt32 WriteFile(UInt32 handle, const void* data, UInt32 size);
    UInt32 Write(const void* data, UInt32 size);
    UInt32 ReadStreamFile(UInt32 handle, void* buffer, UInt32* size);
    UInt32 ReadFile(UInt32 handle, void* buffer, UInt32* size);
    UInt32 Read(void* buffer, UInt32* size);
    UInt32 Seek(UInt32 handle, UInt32 origin, Int64 offset, UInt64* position);
    UInt32 GetFileLength3(UInt32 handle, UInt64* length);
    // The open file's length.
    UInt32 GetFileLength(UInt64* length);
    // The three lengths given directly: 0 where the query fails.
    UInt64 FileLength(const char* name);
    UInt64 FileLength3(UInt32 handle);
    UInt64 FileLength();
    // The open file's read-only attribute; an image has none (0xa0510002).
    UInt32 GetReadOnlyStatus(UInt8* readOnly);
    // The medium's seamless status without a file.
    UInt32 GetSeamlessStatus(UInt8* seamless);
    // Where the file's data at an offset lies on the medium; a medium that cannot tell
    // gives a cleared record and success.
    struct ExtentInfo {
        UInt32 startSector;
        UInt32 sectorCount;
        UInt64 offset;
    };
    UInt32 GetExtentInfo(UInt32 handle, UInt64 offset, ExtentInfo* extent);
    // Reads sectors of the medium itself.
    UInt32 DirectRead(UInt32 startSector, UInt32 sectorCount, void* buffer, UInt8 flag);
    UInt32 FlushVolume();
    UInt32 FlushFileEntry();
    UInt32 FlushQCVolume();
    // Cuts a range of the open file.
    UInt32 Cutoff(UInt64 offset, UInt64 length);
    UInt32 SetSeamlessFile(UInt32 handle);

    // ---- medium queries and maintenance ----
    struct DiscSizeInfo {
        UInt32 sectorsPerBlock;
        UInt32 bytesPerSector;
        UInt32 freeForMovie;  // bytes; all ones when more than 32 bits hold
    };
    UInt32 GetDiscSizeInfo(DiscSizeInfo* info);
    // -1 where the medium keeps no count.
    UInt32 GetQCFileCount(Int32* count);

    // The file-system consumption of directory entries that are not written: parameter set
    // 2 (UDF), 3 (UDF on BD) or 5 (the mounted medium's own) starts the model; each dummy
    // entry added or removed moves it; the consumption is read back.
    UInt32 InitFSConsumptionSize(UInt32 set);
    void DummyAddFileEntry();
    void DummyRemoveFileEntry();
    void DummyVolumeFlush();
    UInt32 GetFSConsumptionSize();
    bool IsFSMDPFullStatus();
    // 0 UDF(MDP), 1 UDF(MDP BD), 2 UDF(N), 3 UDF(N BD), 4 FAT.
    UInt32 GetFSCalcMode() const { return m_fs.mode; }
    UInt32 GetEnableHRec(UInt32 minimumSize, UInt8* enable);
    // The file system's recovery, when the volume asks for it.
    UInt32 ExecRecovery();

    // ---- serialisation: mode 0 writes, 1 reads; values big-endian in the stream ----
    UInt32 RwData8(UInt32 mode, UInt8* value);
    UInt32 RwData16(UInt32 mode, UInt16* value);
    UInt32 RwData32(UInt32 mode, UInt32* value);
    UInt32 Access(UInt32 mode, void* buffer, UInt32 count);
    UInt32 RwPadding(UInt32 mode, UInt32 count);
    UInt32 RwPadTo(UInt32 mode, UInt32 streamPosition);
    UInt32 FlushBuffer();
    UInt32 GetStreamPosition() const { return m_streamPos; }
    // A CRC-16 (polynomial 0x1021, initial 0) over the stream from here to EndCalcCrcValue.
    void StartCalcCrcValue(UInt32 mode);
    UInt32 EndCalcCrcValue(UInt16* crc);
    UInt16 GetCrcValue() const { return m_crcValue; }
    static UInt16 Crc16(UInt16 crc, const UInt8* data, UInt32 length);
    // Reads from memory instead of the open file.
    UInt32 AttachImage(UInt32 length, const UInt8* image);
    UInt32 SkipImage(Int32 count);
    bool IsImageMode() const { return m_imageMode != 0; }
    UInt32 GetOpenFile() const { return m_openFile; }

    // ---- backup packs of the flash backup service, user 16 and this object's media id ----
    static constexpr UInt32 kBackupUser = 16;
    static constexpr UInt32 kNoMorePack = 0xa0f2000c;
    static constexpr UInt32 kPackReadFailed = 0xa0100003;
    static constexpr UInt32 kBackupQueryFailed = 0xa0100004;
    static constexpr UInt32 kSectorChangeFailed = 0xa0100007;
    UInt32 WritePackBegin(UInt32 size, UInt8 dataId);
    UInt32 WriteBaseData(UInt32 length, const void* data);
    UInt32 WritePackEnd();
    UInt32 WritePackCancel();
    // The pack's payload becomes the attached image.
    UInt32 ReadPackBegin(UInt8* dataId, UInt32* length, const UInt8** payload);
    UInt32 ReadPackNext(UInt8* dataId, UInt32* length, const UInt8** payload);
    UInt32 ReadPackEnd();
    UInt32 GetBaseOverFlag(UInt8* flag);
    int IsSectorStatus();
    UInt32 GetBackupPackSize(UInt16* size);
    UInt32 GetBackupRemainSize(UInt32* remain);
    UInt32 ChangeSector();
    UInt32 EntryWriteBaseDataFunction(BackupMgr::WriteBaseDataFunction function, void* userData);
    UInt32 ClearWriteBaseDataFunction();

    static const UInt32 m_dfsOpenMode[kOpenModeCount];

    // The consumption model's state: mode, consumption, write margin, sector and block bytes,
    // identifiers a sector and their countdown, writes per files and their countdown, the
    // current structure.
    struct FsModel {
        UInt32 mode = 0, consumption = 0, margin = 0, bytesPerSector = 1, bytesPerBlock = 1, idsPerSector = 1,
               idCountDown = 1, writesPerFiles = 1, writeCountDown = 1, structure = 0;
    };
    const FsModel& GetFSModel() const { return m_fs; }

private:
    void FsDump(const char* what, bool full);
    bool FsModeKnown(UInt32 line);
    FsModel m_fs;
    void ResetStream();
    UInt32 ReadBytes(UInt8* out, UInt32 count);  // out null: discard
    UInt32 WriteBytes(const UInt8* data, UInt32 count);  // data null: zero bytes
    UInt32 SendBuffer(UInt32 count);
    UInt32 AttachPack(UInt32 rc, UInt32 id, const UInt8* payload, UInt32 length, UInt8* dataId, UInt32* outLength,
                      const UInt8** outPayload);
    void AddCrc(const UInt8* base, UInt32 end);
    Int32 NumberOf(const char* name, const char* ext, UInt32 extLength) const;
    // Current directory + name into the path buffer; false when it does not fit.
    bool FullPath(const char* name, char* path) const;
    // The DFS call, and once more after clearing a read-only attribute.
    template <class Call>
    UInt32 WithReadOnlyRetryPath(const char* path, Call call);
    UInt32 QuerySeamless(UInt32 handle, UInt8* seamless);
    // Opens the named file for reading, runs the query on its handle and closes it: the
    // open's failure, else the query's, else the close's.
    template <class Query>
    UInt32 QueryByName(const char* name, Query query);
    UInt32 SeamlessNeighbour(bool last, const char* name, bool isCC1, UInt8* continueFlag);
    template <class Call>
    UInt32 WithReadOnlyRetry(const char* name, Call call);
    UInt32 Mapped(UInt32 dfsResult, UInt32 ownCode) const;
    UInt32 FindEntry(char* name, UInt64* size);
    UInt32 CloseHandle(UInt32 handle);

    UInt32 m_openFile;
    UInt8* mp_buffer;  // serialisation buffer, owned
    UInt32 m_bufferSize;
    char* mp_currentDir;  // owned, always ends with a backslash
    Int32 m_currentDirLength;
    dfs_If* mp_dfs;  // not owned
    Int32 m_entryIndex;
    char m_playListExt[6];
    char m_clipInfoExt[6];
    char m_streamExt[6];
    UInt32 m_fileNameLength;
    UInt32 m_playListExtLength;
    UInt32 m_clipInfoExtLength;
    UInt32 m_streamExtLength;
    char m_paths[kPathCount][kPathSlot];
    char m_indexName[32];
    char m_movieObjectName[32];
    UInt32 m_backupMediaId;
    // Serialisation state.
    UInt32 m_imageLength;
    const UInt8* mp_imageData;  // not owned
    UInt32 m_bufferPos;
    UInt32 m_streamPos;
    UInt32 m_bufferFill;
    UInt32 m_imageMode;
    UInt32 m_crcMode;
    UInt16 m_crcValue;
    Int32 m_crcStart;  // -1: no CRC stretch open
    BackupPackHandle m_writePack;
    BackupPackHandle m_readPack;
};
