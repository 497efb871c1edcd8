#include "ifo/hdavc/CMN/hdavc_backup.h"

#include <cstring>

#include "ifo/hdavc/CMN/hdavc_file.h"
#include "ifo/hdavc/CMN/hdavc_log.h"
#include "ifo/hdavc/CMN/hdavc_mon.h"

namespace {

constexpr const char* kHdavcBackupSource = "./CMN/hdAvcIfo_Backup";

struct HdavcDataIdName {
    UInt32 id;
    const char* name;
};
constexpr HdavcDataIdName kHdavcDataIdNames[] = {
    {1, "ID_BASE_INDEX_FILE"}, {2, "ID_BASE_MOVIE_OBJECT_FILE"}, {3, "ID_BASE_PLAYLIST_FILE"},
    {4, "ID_BASE_CLIPINFO_FILE"}, {16, "ID_CREATE_MOVIE_OBJECT"}, {17, "ID_CREATE_PLAYLIST"},
    {18, "ID_CREATE_CLIPINFO"}, {19, "ID_INIT_INDEX"}, {20, "ID_CREATE_REC_CLIPINFO"},
    {21, "ID_CREATE_MENU_CLIPINFO"}, {32, "ID_WRITE_PLAYLIST_START"}, {33, "ID_WRITE_PLAYLIST_END"},
    {34, "ID_WRITE_ALL_FILES_START"}, {35, "ID_WRITE_ALL_FILES_END"}, {36, "ID_DELETE_MENU_FILES_START"},
    {37, "ID_DELETE_MENU_FILES_END"}, {144, "ID_CREATE_STREAM_FILE"}, {145, "ID_OPEN_STREAM_FILE"},
    {146, "ID_CHAPTER_START"}, {147, "ID_ADD_EP_INFO"}, {148, "ID_CHAPTER_END"}, {149, "ID_CLOSE_STREAM_FILE"},
    {150, "ID_CHANGE_REC_FILE"}, {151, "ID_ADD_INVALID_STREAM_FILE"}, {152, "ID_ADD_FACE_INFO"},
    {153, "ID_ADD_GPS_INFO"}, {192, "ID_COPY_CHAPTER"}, {193, "ID_MOVE_CHAPTER"}, {194, "ID_DIVIDE_CHAPTER"},
    {195, "ID_COMBINE_CHAPTER"}, {196, "ID_DELETE_REAL_CHAPTER"}, {197, "ID_DELETE_VIRTUAL_CHAPTER"},
    {198, "ID_SET_MEDIA_NAME"}, {199, "ID_DELETE_TRASH_CLIP"}, {200, "ID_UPDATE_CLIP_INFO_ENTRY"},
    {201, "ID_NG_CLIP_TABLE"}, {202, "ID_PROTECT_CHAPTER"}, {208, "ID_BASE_DST_INDEX_FILE"},
    {209, "ID_EXEC_BUILD_AVCHD_START"}, {210, "ID_EXEC_BUILD_AVCHD_END"}, {211, "ID_END_BUILD_AVCHD"},
    {212, "ID_GET_DUBBING_BREAK_POINT"}, {224, "ID_FINALIZE_STATUS"}, {225, "ID_ADD_MENU_PAGE_INFO"},
    {240, "ID_SEAMLESS_INFO"}, {241, "ID_HDAVC_STATUS"},
};

void hdavc_backup_line(const char* text, bool disabled) {
    MonCtrl& bup = hdAvcIfo_Mon::Bup();
    bup.PutStr(text);
    bup.PutStrLn(disabled ? "...DISABLED" : "");
}

// Native byte order (little-endian) words, as the restore operations read them back.
void hdavc_put_le32(UInt8* at, UInt32 value) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<UInt8>(value >> (8 * i));
}

}  // namespace

Backup::Backup(hdAvcIfo_File* file) : mp_file(file), m_enabled(true), m_error(false), m_playListNames{}, m_epCount(0) {
    Reset();
}

void Backup::Reset() {
    std::memset(m_playListNames, 0, sizeof m_playListNames);
    m_epCount = 0;
}

const char* Backup::DataIdName(UInt32 id) {
    for (const HdavcDataIdName& row : kHdavcDataIdNames)
        if (row.id == id) return row.name;
    return nullptr;
}

void Backup::RecordLine(bool backup, UInt32 id, bool disabled, UInt32 size) {
    MonCtrl& bup = hdAvcIfo_Mon::Bup();
    if (!bup.GetEnable()) return;
    bup.PutStr(backup ? "Backup::" : "Restore::");
    if (const char* name = DataIdName(id)) {
        bup.PutStr(name);
    } else {
        bup.PutStr("UNKNOWN[");
        bup.PutHex(2, id);
        bup.PutStr("]");
    }
    if (disabled) {
        bup.PutStrLn("...DISABLED");
        return;
    }
    bup.PutStr("(");
    bup.PutDec(size);
    bup.PutStrLn(")");
}

const char* Backup::GetPlayListFileName(UInt32 slot) {
    if (IsBackupFailed() != 0) std::memset(m_playListNames, 0, sizeof m_playListNames);
    return slot < 3 ? m_playListNames[slot] : m_playListNames[0];
}

int Backup::IsBackupFailed() {
    if (m_error || !m_enabled || mp_file == nullptr) return 1;
    return mp_file->IsSectorStatus() == 0 ? 1 : 0;
}

UInt32 Backup::GetBaseOverFlag(UInt8* flag) {
    if (flag == nullptr) return 0;
    *flag = 0;
    if (!m_enabled || mp_file == nullptr) {
        hdavc_backup_line("Backup::GetBaseOverFlag(0)", true);
        return 0;
    }
    if (mp_file->GetBaseOverFlag(flag) != 0) {
        m_error = true;
        *flag = 0;
    }
    hdavc_backup_line(*flag != 0 ? "Backup::GetBaseOverFlag(true)" : "Backup::GetBaseOverFlag(false)", false);
    return 0;
}

UInt32 Backup::GetRemain(UInt32* bytes) {
    if (bytes == nullptr) return 0;
    if (!m_enabled || mp_file == nullptr) {
        *bytes = 0xffffffff;
        hdavc_backup_line("Backup::GetRemain()", true);
        return 0;
    }
    if (mp_file->GetBackupRemainSize(bytes) != 0) {
        *bytes = 0;
        m_error = true;
    }
    hdavc_backup_line("Backup::GetRemain()", false);
    return 0;
}

int Backup::IsSectorStatus() {
    if (!m_enabled || mp_file == nullptr) {
        hdavc_backup_line("Backup::IsSectorStatus()", true);
        return 1;
    }
    hdavc_backup_line("Backup::IsSectorStatus()", false);
    return mp_file->IsSectorStatus();
}

UInt32 Backup::ChangeSector() {
    std::memset(m_playListNames, 0, sizeof m_playListNames);
    if (!m_enabled || mp_file == nullptr) {
        hdavc_backup_line("Backup::ChangeSector()", true);
        return 0;
    }
    hdavc_backup_line("Backup::ChangeSector()", false);
    m_epCount = 0;
    UInt32 rc = mp_file->ChangeSector();
    if (rc != 0) m_error = true;
    return rc;
}

// ---- base-file records ----

UInt32 Backup::BeginBaseFile(UInt8 id, UInt32 n, const UInt32* words, UInt32 wordCount) {
    if (!m_enabled || mp_file == nullptr) return 0;
    UInt32 size = n + 4 * wordCount + (n & 1);
    RecordLine(true, id, false, size);
    UInt32 rc = mp_file->WritePackBegin(size, id);
    for (UInt32 i = 0; rc == 0 && i < wordCount; ++i) {
        UInt8 bytes[4];
        hdavc_put_le32(bytes, words[i]);
        rc = mp_file->Access(hdAvcIfo_File::kModeWrite, bytes, 4);
    }
    hdAvcIfo_Log::LogError(kHdavcBackupSource, __LINE__, rc);
    return rc;
}

UInt32 Backup::EndBaseFile(UInt32 n) {
    if (!m_enabled || mp_file == nullptr) return 0;
    UInt32 rc = (n & 1) != 0 ? mp_file->RwPadding(hdAvcIfo_File::kModeWrite, 1) : 0;
    if (rc == 0) rc = mp_file->FlushBuffer();
    UInt32 ended = mp_file->WritePackEnd();
    if (rc == 0) rc = ended;
    hdAvcIfo_Log::LogError(kHdavcBackupSource, __LINE__, rc);
    return rc;
}

UInt32 Backup::BeginIndexFile(UInt32 n, UInt32 deviceType) {
    const UInt32 words[] = {deviceType};
    return BeginBaseFile(ID_BASE_INDEX_FILE, n, words, 1);
}

UInt32 Backup::BeginPlayListFile(UInt32 playList, UInt32 n, UInt32 deviceType) {
    const UInt32 words[] = {playList, deviceType};
    return BeginBaseFile(ID_BASE_PLAYLIST_FILE, n, words, 2);
}

UInt32 Backup::BeginClipInfoFile(UInt32 clip, UInt32 n, UInt32 deviceType) {
    const UInt32 words[] = {clip, deviceType};
    return BeginBaseFile(ID_BASE_CLIPINFO_FILE, n, words, 2);
}

// ---- step records ----

UInt32 Backup::StepRecord(UInt8 id, const void* const* pieces, const UInt32* sizes, UInt32 count) {
    if (IsBackupFailed() != 0) {
        RecordLine(true, id, true, 0);
        return 0;
    }
    UInt32 size = 0;
    for (UInt32 i = 0; i < count; ++i) size += sizes[i];
    RecordLine(true, id, false, size);
    UInt32 rc = mp_file->WritePackBegin(size, id);
    for (UInt32 i = 0; rc == 0 && i < count; ++i) rc = sizes[i] == 0 ? 0 : mp_file->WriteBaseData(sizes[i], pieces[i]);
    if (rc == 0) rc = mp_file->WritePackEnd();
    else mp_file->WritePackCancel();
    if (rc != 0) {
        hdAvcIfo_Log::LogError(kHdavcBackupSource, __LINE__, rc);
        m_error = true;
    }
    return 0;
}

UInt32 Backup::EmptyRecord(UInt8 id) { return StepRecord(id, nullptr, nullptr, 0); }

UInt32 Backup::NameRecord(UInt8 id, const char* name) {
    UInt8 payload[kNameLength + 1] = {};
    if (name != nullptr) std::memcpy(payload, name, strnlen(name, kNameLength));
    const void* pieces[] = {payload};
    const UInt32 sizes[] = {sizeof payload};
    return StepRecord(id, pieces, sizes, 1);
}

UInt32 Backup::CreatePlayList(UInt32 slot, const char* name) {
    UInt8 payload[4 + kNameLength + 1] = {};
    hdavc_put_le32(payload, slot);
    if (name != nullptr) std::memcpy(payload + 4, name, strnlen(name, kNameLength));
    if (slot < 3) std::memcpy(m_playListNames[slot], payload + 4, kNameLength);
    const void* pieces[] = {payload};
    const UInt32 sizes[] = {sizeof payload};
    return StepRecord(ID_CREATE_PLAYLIST, pieces, sizes, 1);
}

UInt32 Backup::AddEpInfo(UInt32 first, UInt32 fileNumber, UInt32 k, UInt32 word1, UInt32 word2, const UInt8* entries) {
    UInt8 head[20];
    hdavc_put_le32(head, first);
    hdavc_put_le32(head + 4, fileNumber);
    hdavc_put_le32(head + 8, entries != nullptr ? k : 0);
    hdavc_put_le32(head + 12, word1);
    hdavc_put_le32(head + 16, word2);
    const void* pieces[] = {head, entries};
    const UInt32 sizes[] = {sizeof head, entries != nullptr ? k * kEpEntrySize : 0};
    bool written = IsBackupFailed() == 0;
    StepRecord(ID_ADD_EP_INFO, pieces, sizes, 2);
    if (written) ++m_epCount;
    return 0;
}

UInt32 Backup::CloseStreamFile(UInt8 a, UInt8 b) {
    const UInt8 payload[2] = {a, b};
    const void* pieces[] = {payload};
    const UInt32 sizes[] = {sizeof payload};
    return StepRecord(ID_CLOSE_STREAM_FILE, pieces, sizes, 1);
}

UInt32 Backup::ChangeRecFile(UInt32 fileNumber) {
    UInt8 payload[4];
    hdavc_put_le32(payload, fileNumber);
    const void* pieces[] = {payload};
    const UInt32 sizes[] = {sizeof payload};
    return StepRecord(ID_CHANGE_REC_FILE, pieces, sizes, 1);
}
