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
        ID_CREATE_PLAYLIST = 17, ID_CREATE_CLIPINFO = 18, ID_INIT_INDEX = 19, ID_WRITE_PLAYLIST_START = 32,
        ID_WRITE_PLAYLIST_END = 33, ID_WRITE_ALL_FILES_START = 34, ID_WRITE_ALL_FILES_END = 35,
        ID_CREATE_STREAM_FILE = 144, ID_OPEN_STREAM_FILE = 145, ID_ADD_EP_INFO = 147, ID_CLOSE_STREAM_FILE = 149,
        ID_CHANGE_REC_FILE = 150, ID_ADD_INVALID_STREAM_FILE = 151, ID_DELETE_TRASH_CLIP = 199,
        ID_END_BUILD_AVCHD = 211, ID_BASE_DST_INDEX_FILE = 208,
    };
    static constexpr UInt32 kNameLength = 5;  // a database file number, no terminator
    static constexpr UInt32 kEpEntrySize = 8;

    explicit Backup(hdAvcIfo_File* file);
    void Reset();

    void SetFile(hdAvcIfo_File* file) { mp_file = file; }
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

    // "Backup::" or "Restore::" and the id's name, then "(" size ")" or "...DISABLED".
    static void RecordLine(bool backup, UInt32 id, bool disabled, UInt32 size);
    static const char* DataIdName(UInt32 id);

private:
    UInt32 BeginBaseFile(UInt8 id, UInt32 n, const UInt32* words, UInt32 wordCount);
    UInt32 EndBaseFile(UInt32 n);
    UInt32 NameRecord(UInt8 id, const char* name);
    UInt32 EmptyRecord(UInt8 id);
    // One step record from its pieces, or nothing when the journal cannot be written.
    UInt32 StepRecord(UInt8 id, const void* const* pieces, const UInt32* sizes, UInt32 count);

    hdAvcIfo_File* mp_file;  // not owned
    bool m_enabled;
    bool m_error;
    char m_playListNames[3][kNameLength];
    Int32 m_epCount;
};
