// The journal of the AVCHD database on the internal-flash backup service: base-file
// records (a whole database file image) and step records (one per step of a database
// operation), each one pack under user 16 and the file layer's media id, so that an
// interrupted update can be restored.
#pragma once

#include "mpr/utils/mpr_types.h"

class hdAvcIfo_File;

class Backup {
public:
    // Data ids of the records.
    enum DataId : UInt8 {
        ID_BASE_INDEX_FILE = 1, ID_BASE_MOVIE_OBJECT_FILE = 2, ID_BASE_PLAYLIST_FILE = 3, ID_BASE_CLIPINFO_FILE = 4,
        ID_CREATE_MOVIE_OBJECT = 16, ID_CREATE_PLAYLIST = 17, ID_CREATE_CLIPINFO = 18, ID_INIT_INDEX = 19,
        ID_CREATE_REC_CLIPINFO = 20, ID_CREATE_MENU_CLIPINFO = 21, ID_WRITE_PLAYLIST_START = 32,
        ID_WRITE_PLAYLIST_END = 33, ID_WRITE_ALL_FILES_START = 34, ID_WRITE_ALL_FILES_END = 35,
        ID_DELETE_MENU_FILES_START = 36, ID_DELETE_MENU_FILES_END = 37, ID_CREATE_STREAM_FILE = 144,
        ID_OPEN_STREAM_FILE = 145, ID_CHAPTER_START = 146, ID_ADD_EP_INFO = 147, ID_CHAPTER_END = 148,
        ID_CLOSE_STREAM_FILE = 149, ID_CHANGE_REC_FILE = 150, ID_ADD_INVALID_STREAM_FILE = 151,
        ID_ADD_FACE_INFO = 152, ID_ADD_GPS_INFO = 153, ID_COPY_CHAPTER = 192, ID_MOVE_CHAPTER = 193,
        ID_DIVIDE_CHAPTER = 194, ID_COMBINE_CHAPTER = 195, ID_DELETE_REAL_CHAPTER = 196,
        ID_DELETE_VIRTUAL_CHAPTER = 197, ID_SET_MEDIA_NAME = 198, ID_DELETE_TRASH_CLIP = 199,
        ID_UPDATE_CLIP_INFO_ENTRY = 200, ID_NG_CLIP_TABLE = 201, ID_PROTECT_CHAPTER = 202,
        ID_BASE_DST_INDEX_FILE = 208, ID_EXEC_BUILD_AVCHD_START = 209, ID_EXEC_BUILD_AVCHD_END = 210,
        ID_END_BUILD_AVCHD = 211, ID_GET_DUBBING_BREAK_POINT = 212, ID_FINALIZE_STATUS = 224,
        ID_ADD_MENU_PAGE_INFO = 225, ID_SEAMLESS_INFO = 240, ID_HDAVC_STATUS = 241,
    };

    // The last finalize status (36 bytes, native byte order).
    struct FinalizeStatus {
        UInt32 step;
        UInt8 cancel;
        UInt8 makeMenu;
        UInt8 reserved[2];
        UInt32 menuType;
        UInt32 compPage, totalPage, compBdmv, compMpls, compClpi, totalFile;
    };
    // The last seamless-connection information: buffers, rates, end times, SCR and the
    // valid bits (0 V_E_PTS, 1 A_E_PTS, 2 V_E_DTS, 3 SCR base).
    struct SeamlessInfo {
        UInt32 vBuf, aBuf, tgtVbr, grtVbr, vEndPts, aEndPts, vEndDts, scrBase, scrExt, validBits;
    };
    // What the caller of a chapter copy hands the journal beside its arguments.
    struct CopyRecord {
        UInt32 words[2];
        UInt8 bytes[8];
        UInt32 moreWords[2];
        char name[5];  // a database file number
        UInt8 flag;
        UInt32 lastWord;
    };
    // The journal keeps the records' bytes as they are (native order, two bytes of padding
    // behind the name's flag in a copy record).
    static_assert(sizeof(FinalizeStatus) == 36 && sizeof(SeamlessInfo) == 40 && sizeof(CopyRecord) == 36,
                  "journal records");
    // The restore operations' callbacks answer a result code; the base-data registration is
    // told whether the file object is a dubbing destination's.
    typedef UInt32 (*FlashReloadCallback)(void* userData);
    typedef UInt32 (*WriteBaseDataCallback)(void* userData, hdAvcIfo_File* file, bool destination);
    static constexpr UInt32 kNameLength = 5;  // a database file number, no terminator
    static constexpr UInt32 kFinalizeNotValid = 0xa0510002;
    static constexpr UInt32 kMediaNameBytes = 255;
    static constexpr UInt32 kEpEntrySize = 8;

    explicit Backup(hdAvcIfo_File* file);
    void Reset();

    void SetFile(hdAvcIfo_File* file) { mp_file = file; }
    hdAvcIfo_File* GetFile() const { return mp_file; }
    void SetEnable(bool on) { m_enabled = on; }
    bool IsEnable() const { return m_enabled; }
    void SetError(bool on) { m_error = on; }
    bool GetError() const { return m_error; }
    Int32 GetEpCount() const { return m_epCount; }
    const char* GetPlayListFileName(UInt32 slot);

    // 1 when the journal cannot be written: an error, disabled, or a sector not usable.
    int IsBackupFailed();
    UInt32 GetBaseOverFlag(UInt8* flag);
    UInt32 GetRemain(UInt32* bytes);
    int IsSectorStatus();
    UInt32 ChangeSector();

    // Base-file records: the begin writes the header, the caller serialises the n-byte image
    // through the same file object, the end pads an odd image and ends the pack.
    UInt32 BeginIndexFile(UInt32 n, UInt32 deviceType);
    UInt32 EndIndexFile(UInt32 n) { return EndBaseFile(n); }
    UInt32 BeginPlayListFile(UInt32 playList, UInt32 n, UInt32 deviceType);
    UInt32 EndPlayListFile(UInt32 n) { return EndBaseFile(n); }
    UInt32 BeginClipInfoFile(UInt32 clip, UInt32 n, UInt32 deviceType);
    UInt32 EndClipInfoFile(UInt32 n) { return EndBaseFile(n); }

    // Step records; they give 0 and set the error flag on a failed pack.
    UInt32 CreatePlayList(UInt32 slot, const char* name);
    UInt32 CreateStreamFile(const char* name) { return NameRecord(ID_CREATE_STREAM_FILE, name); }
    UInt32 OpenStreamFile(const char* name) { return NameRecord(ID_OPEN_STREAM_FILE, name); }
    UInt32 AddInvalidStreamFile(const char* name) { return NameRecord(ID_ADD_INVALID_STREAM_FILE, name); }
    // k EP entries of 8 bytes.
    UInt32 AddEpInfo(UInt32 first, UInt32 fileNumber, UInt32 k, UInt32 word1, UInt32 word2, const UInt8* entries);
    UInt32 CloseStreamFile(UInt8 a, UInt8 b);
    UInt32 ChangeRecFile(UInt32 fileNumber);
    UInt32 WriteAllFilesStart() { return EmptyRecord(ID_WRITE_ALL_FILES_START); }
    UInt32 WriteAllFilesEnd() { return EmptyRecord(ID_WRITE_ALL_FILES_END); }
    UInt32 InitIndex() { return EmptyRecord(ID_INIT_INDEX); }
    UInt32 WritePlayListStart() { return EmptyRecord(ID_WRITE_PLAYLIST_START); }
    UInt32 WritePlayListEnd(UInt32 arg1) { return WordsRecord(ID_WRITE_PLAYLIST_END, &arg1, 1); }
    UInt32 DeleteMenuFilesStart() { return EmptyRecord(ID_DELETE_MENU_FILES_START); }
    UInt32 DeleteMenuFilesEnd() { return EmptyRecord(ID_DELETE_MENU_FILES_END); }
    UInt32 DeleteTrashClip() { return EmptyRecord(ID_DELETE_TRASH_CLIP); }
    UInt32 EndBuildAvchd() { return EmptyRecord(ID_END_BUILD_AVCHD); }
    UInt32 CreateClipInfo(UInt32 arg1, const char* name);
    // Copies of the caller's records: three of 14 bytes and one of 10.
    UInt32 CreateRecClipInfo(UInt32 arg1, const char* name, UInt32 arg3, const void* copy14a, const void* copy14b,
                             const void* copy14c, const void* copy10);
    UInt32 CreateMenuClipInfo(const void* copy14a, const void* copy14b, const void* copy10);
    // The caller's 32-byte record: two words and 24 bytes.
    UInt32 ChapterStart(UInt32 arg1, UInt32 arg2, const void* record32, UInt8 arg3, UInt8 byte);
    UInt32 ChapterEnd(UInt32 arg1, UInt32 arg2, const SeamlessInfo& seamless, UInt8 arg3, UInt8 seamlessEnable);
    // k face entries of 16 bytes after a 16-byte copy.
    UInt32 AddFaceInfo(UInt32 fileNumber, UInt32 k, UInt32 arg3, const void* copy16, const void* entries);
    UInt32 AddGpsInfo(UInt32 fileNumber, const void* copy86);
    UInt32 CopyChapter(UInt32 arg1, UInt32 arg2, const CopyRecord& record, const char* name);
    UInt32 DivideChapter(UInt32 arg1, UInt32 arg2, UInt32 arg3, const UInt32 words[3], const void* copy8);
    UInt32 DeleteRealChapter(UInt32 arg1, UInt32 arg2, UInt32 arg3, const UInt32 words[2]);
    UInt32 DeleteVirtualChapter(UInt32 arg1, UInt32 arg2);
    // The name is cut to 255 bytes and zero-filled.
    UInt32 SetMediaName(UInt8 arg1, const char* name);
    UInt32 UpdateClipInfoEntry(UInt32 arg1, const char* nameA, const char* nameB, const void* copy24a, UInt32 word,
                               const char* nameC, const char* nameD, const void* copy24b);
    UInt32 NgClipTable(UInt32 k, const UInt8* table);
    UInt32 ProtectChapter(UInt32 arg1, UInt32 arg2, UInt8 arg3);
    UInt32 ExecBuildAvchdStart(UInt32 arg1, const void* copy8a, const void* copy8b);
    UInt32 GetDubbingBreakPoint(UInt32 arg1, UInt32 arg2);
    UInt32 AddMenuPageInfo(UInt32 arg2, UInt32 k, UInt32 arg4, const UInt32* words);
    UInt32 WriteFinalizeStatus(const FinalizeStatus& status);
    UInt32 WriteFinalizeStatus();
    UInt32 WriteSeamlessInfo(const SeamlessInfo& info, UInt8 enable);
    UInt32 WriteSeamlessInfo();
    UInt32 WriteHdAvcStatus();

    // Base files of the movie object, the dubbing destination's index and the build's end
    // (whose failures set the error flag instead of failing the build).
    UInt32 BeginMovieObjectFile(UInt32 n, UInt32 value);
    UInt32 EndMovieObjectFile(UInt32 n) { return EndBaseFile(n); }
    UInt32 BeginDstIndexFile(UInt32 n, UInt32 deviceType);
    UInt32 EndDstIndexFile(UInt32 n) { return EndBaseFile(n); }
    UInt32 BeginBuildAvchdEnd(UInt32 n, UInt32 deviceType);
    UInt32 EndBuildAvchdEnd(UInt32 n);

    // The state the records carry.
    void SetBackupDirExist(bool on) { m_status[0] = on; }
    bool IsBackupDirExist() const { return m_status[0] != 0; }
    void SetBackupFilesExist(bool on) { m_status[1] = on; }
    bool IsBackupFilesExist() const { return m_status[1] != 0; }
    // The last recovery of the medium failed (it found no medium to write to, or the medium
    // refused the database's files): the HD-AVC status carries it in its reserved byte, so
    // that the journal, balanced by the close the recovery wrote, still asks for the salvage
    // after a power cycle.
    void SetRecoveryFailed(bool on) { m_recoveryFailed = on ? 1 : 0; }
    bool IsRecoveryFailed() const { return m_recoveryFailed != 0; }
    void SetLengthMismatch(bool on) { m_status[2] = on; }
    bool GetLengthMismatch() const { return m_status[2] != 0; }
    void SetStreamDirExist(bool on) { m_status[3] = on; }
    bool IsStreamDirExist() const { return m_status[3] != 0; }
    void SetBDRE30DirExist(bool on) { m_status[4] = on; }
    bool IsBDRE30DirExist() const { return m_status[4] != 0; }
    void SetBdavStructureExist(bool on) { m_status[5] = on; }
    bool IsBdavStructureExist() const { return m_status[5] != 0; }
    void SetBDRE30MetaFilesExist(bool on) { m_status[6] = on; }
    bool IsBDRE30MetaFilesExist() const { return m_status[6] != 0; }
    void SetRootObject(bool exists, bool isDirectory) {
        m_status[7] = exists;
        m_status[8] = isDirectory;
    }
    void GetRootObject(bool* exists, bool* isDirectory) const;
    void SetInvalidClip(UInt32 value) { m_invalidClip = value; }
    UInt32 GetInvalidClip() const { return m_invalidClip; }
    void SetClusterSize(UInt32 value) { m_clusterSize = value; }
    void SetRecordingDevice(UInt32 value) { m_recordingDevice = value; }
    UInt32 GetRecordingDevice() const { return m_recordingDevice; }
    void SetFinalizeStatus(const FinalizeStatus& status);
    UInt32 GetFinalizeStatus(FinalizeStatus* out) const;
    void ClearFinalizeStatus() { m_finalizeValid = false; }
    void SetSeamlessInfo(const SeamlessInfo& info, bool enable) {
        m_seamless = info;
        m_seamlessEnable = enable;
    }
    bool GetSeamlessInfo(SeamlessInfo* out) const;
    void ClearSeamlessInfo() { m_seamlessEnable = false; }
    void SetPlayListFileName(UInt32 slot, const char* name);
    void ClearPlayListFileNames();

    // The restore operations' callbacks.
    void SetFlashReloadCallback(FlashReloadCallback callback, void* userData);
    void SetFlashReloadDstMediaCallback(FlashReloadCallback callback, void* userData);
    void SetWriteBaseDataCallback(WriteBaseDataCallback callback, void* userData);
    // Without a registered callback: 0.
    UInt32 FlashReload();
    UInt32 FlashReloadDstMedia();
    UInt32 CallWriteBaseData(bool destination);

    // The whole state on the error channel, for the console.
    void Dump() const;

    // "Backup::" or "Restore::" and the id's name, then "(" size ")" or "...DISABLED".
    static void RecordLine(bool backup, UInt32 id, bool disabled, UInt32 size);
    static const char* DataIdName(UInt32 id);

private:
    UInt32 BeginBaseFile(UInt8 id, UInt32 n, const UInt32* words, UInt32 wordCount);
    UInt32 EndBaseFile(UInt32 n);
    UInt32 NameRecord(UInt8 id, const char* name);
    UInt32 EmptyRecord(UInt8 id);
    UInt32 WordsRecord(UInt8 id, const UInt32* words, UInt32 count);
    // One step record from its pieces, or nothing when the journal cannot be written.
    UInt32 StepRecord(UInt8 id, const void* const* pieces, const UInt32* sizes, UInt32 count);

    hdAvcIfo_File* mp_file;  // not owned
    bool m_enabled;
    bool m_error;
    FlashReloadCallback mp_flashReload;
    void* mp_flashReloadData;
    FlashReloadCallback mp_dstFlashReload;
    void* mp_dstFlashReloadData;
    WriteBaseDataCallback mp_writeBaseData;
    void* mp_writeBaseDataData;
    bool m_finalizeValid;
    FinalizeStatus m_finalize;
    bool m_seamlessEnable;
    SeamlessInfo m_seamless;
    // Backup Dir, Backup Files, Length Mismatch, Stream Dir, BD-RE3.0 Dir, BDAV Structure,
    // BD-RE3.0 MetaFiles, Root object, Root Dir.
    UInt8 m_status[9];
    UInt8 m_recoveryFailed = 0;
    UInt32 m_invalidClip;
    UInt32 m_clusterSize;
    UInt32 m_recordingDevice;
    char m_playListNames[3][kNameLength];
    Int32 m_epCount;
};
