/*
 * Writes a journal of editing and recording steps through an hdAvcIfo_File, one pack per record
 * with an id and a size. Short steps build a little-endian payload and go through StepRecord,
 * which writes the whole pack, turns a failure into m_error and reports success so that the caller
 * carries on. Large base files take two calls: a Begin method opens the pack with a few header
 * words, the caller writes the image to the file, and the matching End call pads and closes it.
 * m_error, m_enabled and the file's sector status decide whether step records are written or
 * merely logged as disabled. The object also holds status, finalize, seamless and playlist-name
 * state, which can be written as records or dumped.
 */
#include "ifo/hdavc/CMN/hdavc_backup.h"

#include <cstring>
#include <vector>

#include "ifo/hdavc/CMN/hdavc_file.h"
#include "ifo/hdavc/CMN/hdavc_log.h"
#include "ifo/hdavc/CMN/hdavc_mon.h"
#include "platform/bytes/byte_order.h"

namespace {

// Passed to LogCommandStart by FlashReload and FlashReloadDstMedia, whether or not a callback is
// set.
constexpr UInt32 kFlashReloadEvent = 135;
constexpr UInt32 kDstFlashReloadEvent = 137;
// Goes to LogError together with __LINE__. StepRecord has one such call for all its ids, so the
// line alone doesn't tell which record failed; RecordLine's output does.
constexpr const char* kHdavcBackupSource = "./CMN/hdAvcIfo_Backup";

struct HdavcDataIdName {
    UInt32 id;
    const char* name;
};
// Ids have gaps (4 is followed by 16, 37 by 144), so the table is searched by id and not indexed.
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

}  // namespace

// A step record's payload built field by field in native byte order.
class HdavcPayload {
public:
    // Low byte first on any host: 0x12345678 is stored as 78 56 34 12. The Put methods append
    // without a bounds test, so the fields of one record must add up to no more than 264 bytes.
    void Put32(UInt32 value) {
        ByteOrder_WriteLE32(m_bytes + m_size, value);
        m_size += 4;
    }
    void Put8(UInt8 value) { m_bytes[m_size++] = value; }
    // A null source still takes up n zero bytes, so the fields behind it keep their offsets.
    void PutBytes(const void* data, UInt32 n) {
        if (data != nullptr) std::memcpy(m_bytes + m_size, data, n);
        else std::memset(m_bytes + m_size, 0, n);
        m_size += n;
    }
    // A database file number: up to five characters, zero-filled.
    void PutName(const char* name) {
        // Zeroed first, so a short name leaves no old bytes behind. No terminator is added when
        // the name fills the field; callers that want one append it with Put8(0).
        std::memset(m_bytes + m_size, 0, Backup::kNameLength);
        if (name != nullptr) std::memcpy(m_bytes + m_size, name, strnlen(name, Backup::kNameLength));
        m_size += Backup::kNameLength;
    }
    const UInt8* Data() const { return m_bytes; }
    UInt32 Size() const { return m_size; }

private:
    UInt8 m_bytes[264] = {};
    UInt32 m_size = 0;
};

Backup::Backup(hdAvcIfo_File* file)
    : mp_file(file), m_enabled(true), m_error(false), mp_flashReload(nullptr), mp_flashReloadData(nullptr),
      mp_dstFlashReload(nullptr), mp_dstFlashReloadData(nullptr), mp_writeBaseData(nullptr),
      mp_writeBaseDataData(nullptr), m_finalizeValid(false), m_finalize{}, m_seamlessEnable(false), m_seamless{},
      m_status{}, m_invalidClip(0), m_clusterSize(0), m_recordingDevice(0), m_playListNames{}, m_epCount(0) {
    // The list above zeroes m_status; Reset then raises the two root flags that start at 1.
    Reset();
}

// Leaves m_enabled, m_error and the callbacks alone, so a backup that has failed is still failed
// after a Reset. The finalize data also stays in place and is only marked as not valid.
void Backup::Reset() {
    std::memset(m_status, 0, sizeof m_status);
    m_recoveryFailed = 0;
    m_status[7] = 1;  // the root object exists
    m_status[8] = 1;  // and is a directory
    m_finalizeValid = false;
    m_seamlessEnable = false;
    m_clusterSize = 0;
    m_recordingDevice = 0;
    std::memset(m_playListNames, 0, sizeof m_playListNames);
    m_epCount = 0;
}

const char* Backup::DataIdName(UInt32 id) {
    for (const HdavcDataIdName& row : kHdavcDataIdNames)
        if (row.id == id) return row.name;
    return nullptr;
}

// For a playlist record this prints "Backup::ID_CREATE_PLAYLIST(10)", the number being the payload
// size. A disabled record shows no size, and an id missing from the table appears in hex.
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

// Once the backup has failed the stored names are dropped, so the result is an empty name. A slot
// of 3 or more falls back to slot 0. The pointer leads into the object, and later calls can change
// what it shows.
const char* Backup::GetPlayListFileName(UInt32 slot) {
    if (IsBackupFailed() != 0) std::memset(m_playListNames, 0, sizeof m_playListNames);
    return slot < 3 ? m_playListNames[slot] : m_playListNames[0];
}

// The order matters: mp_file is asked for its sector status only after it is known not to be null.
// A sector status of 0 counts as failed, though m_error is not set for it.
int Backup::IsBackupFailed() {
    if (m_error || !m_enabled || mp_file == nullptr) return 1;
    return mp_file->IsSectorStatus() == 0 ? 1 : 0;
}

// Returns 0 whatever happens. A failed read shows up only as a flag of 0 and in m_error.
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

// A disabled backup reports 0xffffffff bytes and a failed query reports 0, so the two can be told
// apart although the return value is 0 in both.
UInt32 Backup::GetRemain(UInt32* bytes) {
    if (bytes == nullptr) return 0;
    MonCtrl& bup = hdAvcIfo_Mon::Bup();
    if (!m_enabled || mp_file == nullptr) {
        *bytes = 0xffffffff;
        hdavc_backup_line("Backup::GetRemain()", true);
        return 0;
    }
    if (mp_file->GetBackupRemainSize(bytes) != 0) {
        *bytes = 0;
        m_error = true;
    }
    bup.PutStr("Backup::GetRemain(");
    bup.PutDec(*bytes);
    bup.PutStrLn(")");
    return 0;
}

// Answers 1 when disabled, while IsBackupFailed looks at the enable flag first and so calls the
// same state a failure.
int Backup::IsSectorStatus() {
    if (!m_enabled || mp_file == nullptr) {
        hdavc_backup_line("Backup::IsSectorStatus()", true);
        return 1;
    }
    hdavc_backup_line("Backup::IsSectorStatus()", false);
    return mp_file->IsSectorStatus();
}

UInt32 Backup::ChangeSector() {
    // Done before the enable test, so the names are forgotten even with the backup disabled;
    // m_epCount is reset only when the sector change is really attempted.
    std::memset(m_playListNames, 0, sizeof m_playListNames);
    if (!m_enabled || mp_file == nullptr) {
        hdavc_backup_line("Backup::ChangeSector()", true);
        return 0;
    }
    hdavc_backup_line("Backup::ChangeSector()", false);
    m_epCount = 0;
    UInt32 rc = mp_file->ChangeSector();
    // Unlike the step records, the error is both remembered and handed back to the caller.
    if (rc != 0) m_error = true;
    return rc;
}

// ---- base-file records ----

UInt32 Backup::BeginBaseFile(UInt8 id, UInt32 n, const UInt32* words, UInt32 wordCount) {
    // Only the enable flag and the file are checked here, not m_error. A disabled backup returns
    // 0, which looks like success to the caller.
    if (!m_enabled || mp_file == nullptr) return 0;
    // The pack size is fixed before any data is written and is kept even: for n = 101 with two
    // header words it is 101 + 8 + 1 = 110.
    UInt32 size = n + 4 * wordCount + (n & 1);
    RecordLine(true, id, false, size);
    UInt32 rc = mp_file->WritePackBegin(size, id);
    // The header goes into the pack as it is, so that the image's serialisation starts at
    // its own position 0 (the file objects check their offsets against it).
    for (UInt32 i = 0; rc == 0 && i < wordCount; ++i) {
        UInt8 bytes[4];
        ByteOrder_WriteLE32(bytes, words[i]);
        rc = mp_file->WriteBaseData(4, bytes);
    }
    hdAvcIfo_Log::LogError(kHdavcBackupSource, __LINE__, rc);
    return rc;
}

// n must be the value given to the Begin call, because the pad byte counted there for an odd n is
// written here.
UInt32 Backup::EndBaseFile(UInt32 n) {
    if (!m_enabled || mp_file == nullptr) return 0;
    UInt32 rc = (n & 1) != 0 ? mp_file->RwPadding(hdAvcIfo_File::kModeWrite, 1) : 0;
    if (rc == 0) rc = mp_file->FlushBuffer();
    // The pack is ended even after the padding or the flush has failed, so it doesn't stay open.
    // The earlier error wins over the one from WritePackEnd.
    UInt32 ended = mp_file->WritePackEnd();
    if (rc == 0) rc = ended;
    hdAvcIfo_Log::LogError(kHdavcBackupSource, __LINE__, rc);
    return rc;
}

UInt32 Backup::BeginIndexFile(UInt32 n, UInt32 deviceType) {
    const UInt32 words[] = {deviceType};
    return BeginBaseFile(ID_BASE_INDEX_FILE, n, words, 1);
}

// The playlist number goes ahead of the device type, so this header is 8 bytes where the index
// file has 4.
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
    // Pieces are written one after another as a single payload, which spares copying a long table
    // behind its head. The return value is 0 in every case; failures are kept in m_error, and
    // after that the later records are skipped and logged as disabled.
    if (IsBackupFailed() != 0) {
        RecordLine(true, id, true, 0);
        return 0;
    }
    UInt32 size = 0;
    // The total is needed first, as WritePackBegin takes the size before any piece is written.
    for (UInt32 i = 0; i < count; ++i) size += sizes[i];
    RecordLine(true, id, false, size);
    UInt32 rc = mp_file->WritePackBegin(size, id);
    // A piece of size 0 is passed over, which is why callers may pair a null pointer with size 0.
    // The first error stops the loop.
    for (UInt32 i = 0; rc == 0 && i < count; ++i) rc = sizes[i] == 0 ? 0 : mp_file->WriteBaseData(sizes[i], pieces[i]);
    // A pack with a failed begin or piece is cancelled and not closed as if it were complete.
    if (rc == 0) rc = mp_file->WritePackEnd();
    else mp_file->WritePackCancel();
    if (rc != 0) {
        hdAvcIfo_Log::LogError(kHdavcBackupSource, __LINE__, rc);
        m_error = true;
    }
    return 0;
}

// With a count of 0 the null arrays are never read; the record consists of its id alone.
UInt32 Backup::EmptyRecord(UInt8 id) { return StepRecord(id, nullptr, nullptr, 0); }

// strnlen stops at kNameLength, so the source needs no terminator when it is that long. The last
// payload byte stays zero.
UInt32 Backup::NameRecord(UInt8 id, const char* name) {
    UInt8 payload[kNameLength + 1] = {};
    if (name != nullptr) std::memcpy(payload, name, strnlen(name, kNameLength));
    const void* pieces[] = {payload};
    const UInt32 sizes[] = {sizeof payload};
    return StepRecord(id, pieces, sizes, 1);
}

UInt32 Backup::CreatePlayList(UInt32 slot, const char* name) {
    UInt8 payload[4 + kNameLength + 1] = {};
    ByteOrder_WriteLE32(payload, slot);
    if (name != nullptr) std::memcpy(payload + 4, name, strnlen(name, kNameLength));
    // Copied from the zero-filled payload, so a shorter name fully replaces a longer one. This
    // happens before the write and even if the record is then skipped.
    if (slot < 3) std::memcpy(m_playListNames[slot], payload + 4, kNameLength);
    const void* pieces[] = {payload};
    const UInt32 sizes[] = {sizeof payload};
    return StepRecord(ID_CREATE_PLAYLIST, pieces, sizes, 1);
}

// The stored count is forced to 0 when entries is null, so it always agrees with the table behind
// the 20-byte head. With k = 3 the payload is 20 + 3 * kEpEntrySize bytes.
UInt32 Backup::AddEpInfo(UInt32 first, UInt32 fileNumber, UInt32 k, UInt32 word1, UInt32 word2, const UInt8* entries) {
    UInt8 head[20];
    ByteOrder_WriteLE32(head, first);
    ByteOrder_WriteLE32(head + 4, fileNumber);
    ByteOrder_WriteLE32(head + 8, entries != nullptr ? k : 0);
    ByteOrder_WriteLE32(head + 12, word1);
    ByteOrder_WriteLE32(head + 16, word2);
    const void* pieces[] = {head, entries};
    const UInt32 sizes[] = {sizeof head, entries != nullptr ? k * kEpEntrySize : 0};
    // Taken before the call, because StepRecord may itself set m_error and so change the answer.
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
    ByteOrder_WriteLE32(payload, fileNumber);
    const void* pieces[] = {payload};
    const UInt32 sizes[] = {sizeof payload};
    return StepRecord(ID_CHANGE_REC_FILE, pieces, sizes, 1);
}

// Up to 66 words fit, as 66 * 4 fills the 264 bytes of the payload.
UInt32 Backup::WordsRecord(UInt8 id, const UInt32* words, UInt32 count) {
    HdavcPayload payload;
    for (UInt32 i = 0; i < count; ++i) payload.Put32(words[i]);
    const void* pieces[] = {payload.Data()};
    const UInt32 sizes[] = {payload.Size()};
    return StepRecord(id, pieces, sizes, 1);
}


// Contains the return, so nothing after it in a method runs. The payload argument is evaluated
// twice and should be a plain variable. The do/while makes it behave as one statement.
#define HDAVC_PAYLOAD_RECORD(id, payload)                           \
    do {                                                            \
        const void* pieces_[] = {(payload).Data()};                 \
        const UInt32 sizes_[] = {(payload).Size()};                 \
        return StepRecord((id), pieces_, sizes_, 1);                \
    } while (0)

UInt32 Backup::CreateClipInfo(UInt32 arg1, const char* name) {
    HdavcPayload p;
    p.Put32(arg1);
    p.PutName(name);
    // Ends the name and brings the record to an even 10 bytes: 4 + 5 + 1.
    p.Put8(0);
    HDAVC_PAYLOAD_RECORD(ID_CREATE_CLIPINFO, p);
}

// Fixed layout of 66 bytes: 4 + 5 + 1 + 4, three blocks of 14 and one of 10. A null block is
// written as zeros and doesn't shift what follows.
UInt32 Backup::CreateRecClipInfo(UInt32 arg1, const char* name, UInt32 arg3, const void* copy14a,
                                 const void* copy14b, const void* copy14c, const void* copy10) {
    HdavcPayload p;
    p.Put32(arg1);
    p.PutName(name);
    p.Put8(0);
    p.Put32(arg3);
    p.PutBytes(copy14a, 14);
    p.PutBytes(copy14b, 14);
    p.PutBytes(copy14c, 14);
    p.PutBytes(copy10, 10);
    HDAVC_PAYLOAD_RECORD(ID_CREATE_REC_CLIPINFO, p);
}

UInt32 Backup::CreateMenuClipInfo(const void* copy14a, const void* copy14b, const void* copy10) {
    HdavcPayload p;
    p.PutBytes(copy14a, 14);
    p.PutBytes(copy14b, 14);
    p.PutBytes(copy10, 10);
    HDAVC_PAYLOAD_RECORD(ID_CREATE_MENU_CLIPINFO, p);
}

UInt32 Backup::ChapterStart(UInt32 arg1, UInt32 arg2, const void* record32, UInt8 arg3, UInt8 byte) {
    HdavcPayload p;
    p.Put32(arg1);
    p.Put32(arg2);
    p.PutBytes(record32, 32);
    p.Put8(arg3);
    p.Put8(byte);
    HDAVC_PAYLOAD_RECORD(ID_CHAPTER_START, p);
}

UInt32 Backup::ChapterEnd(UInt32 arg1, UInt32 arg2, const SeamlessInfo& seamless, UInt8 arg3, UInt8 seamlessEnable) {
    // Kept even if the record is skipped, so that GetSeamlessInfo and WriteSeamlessInfo work with
    // the values of the last chapter end.
    m_seamless = seamless;
    m_seamlessEnable = seamlessEnable != 0;
    HdavcPayload p;
    p.Put32(arg1);
    p.Put32(arg2);
    // Written as the bytes of the struct in memory, not word by word, so its layout is part of the
    // record format.
    p.PutBytes(&seamless, sizeof seamless);
    p.Put8(arg3);
    p.Put8(seamlessEnable);
    HDAVC_PAYLOAD_RECORD(ID_CHAPTER_END, p);
}

// The head takes 28 bytes and each entry 16, so two entries make a payload of 60. Null entries
// force the count to 0.
UInt32 Backup::AddFaceInfo(UInt32 fileNumber, UInt32 k, UInt32 arg3, const void* copy16, const void* entries) {
    HdavcPayload head;
    head.Put32(fileNumber);
    head.Put32(entries != nullptr ? k : 0);
    head.Put32(arg3);
    head.PutBytes(copy16, 16);
    const void* pieces[] = {head.Data(), entries};
    const UInt32 sizes[] = {head.Size(), entries != nullptr ? k * 16 : 0};
    return StepRecord(ID_ADD_FACE_INFO, pieces, sizes, 2);
}

UInt32 Backup::AddGpsInfo(UInt32 fileNumber, const void* copy86) {
    HdavcPayload p;
    p.Put32(fileNumber);
    p.PutBytes(copy86, 86);
    HDAVC_PAYLOAD_RECORD(ID_ADD_GPS_INFO, p);
}

UInt32 Backup::CopyChapter(UInt32 arg1, UInt32 arg2, const CopyRecord& record, const char* name) {
    HdavcPayload p;
    p.Put32(arg1);
    p.Put32(arg2);
    p.Put32(record.words[0]);
    p.Put32(record.words[1]);
    p.PutBytes(record.bytes, sizeof record.bytes);
    p.Put32(record.moreWords[0]);
    p.Put32(record.moreWords[1]);
    p.PutName(name);
    char own[kNameLength + 1] = {};
    // record.name is copied into a terminated buffer, and PutName then writes zeros for whatever
    // followed an early end of the name.
    std::memcpy(own, record.name, kNameLength);
    p.PutName(own);
    p.Put8(record.flag);
    p.Put8(0);
    p.Put32(record.lastWord);
    HDAVC_PAYLOAD_RECORD(ID_COPY_CHAPTER, p);
}

UInt32 Backup::DivideChapter(UInt32 arg1, UInt32 arg2, UInt32 arg3, const UInt32 words[3], const void* copy8) {
    HdavcPayload p;
    p.Put32(arg1);
    p.Put32(arg2);
    p.Put32(arg3);
    // Three zero words stand in for a null array, which keeps the record at 32 bytes: 12 + 12 + 8.
    for (int i = 0; i < 3; ++i) p.Put32(words != nullptr ? words[i] : 0);
    p.PutBytes(copy8, 8);
    HDAVC_PAYLOAD_RECORD(ID_DIVIDE_CHAPTER, p);
}

// Always five words, 20 bytes; a null array is recorded as two zeros.
UInt32 Backup::DeleteRealChapter(UInt32 arg1, UInt32 arg2, UInt32 arg3, const UInt32 words[2]) {
    const UInt32 all[5] = {arg1, arg2, arg3, words != nullptr ? words[0] : 0, words != nullptr ? words[1] : 0};
    return WordsRecord(ID_DELETE_REAL_CHAPTER, all, 5);
}

UInt32 Backup::DeleteVirtualChapter(UInt32 arg1, UInt32 arg2) {
    const UInt32 all[2] = {arg1, arg2};
    return WordsRecord(ID_DELETE_VIRTUAL_CHAPTER, all, 2);
}

UInt32 Backup::SetMediaName(UInt8 arg1, const char* name) {
    HdavcPayload p;
    p.Put8(arg1);
    // Copied into a zeroed field of fixed length, so a short name is filled up and a longer one is
    // cut. A name that fills the field has no terminator in the record.
    UInt8 text[kMediaNameBytes] = {};
    if (name != nullptr) std::memcpy(text, name, strnlen(name, kMediaNameBytes));
    p.PutBytes(text, kMediaNameBytes);
    HDAVC_PAYLOAD_RECORD(ID_SET_MEDIA_NAME, p);
}

// The two names of a pair follow each other without terminators, 10 bytes together. The whole
// record is 4 + 10 + 24 + 4 + 10 + 24 = 76 bytes.
UInt32 Backup::UpdateClipInfoEntry(UInt32 arg1, const char* nameA, const char* nameB, const void* copy24a,
                                   UInt32 word, const char* nameC, const char* nameD, const void* copy24b) {
    HdavcPayload p;
    p.Put32(arg1);
    p.PutName(nameA);
    p.PutName(nameB);
    p.PutBytes(copy24a, 24);
    p.Put32(word);
    p.PutName(nameC);
    p.PutName(nameD);
    p.PutBytes(copy24b, 24);
    HDAVC_PAYLOAD_RECORD(ID_UPDATE_CLIP_INFO_ENTRY, p);
}

// k counts bytes here, not entries of some larger size, and is stored as 0 when there is no table.
UInt32 Backup::NgClipTable(UInt32 k, const UInt8* table) {
    UInt8 head[4];
    ByteOrder_WriteLE32(head, table != nullptr ? k : 0);
    const void* pieces[] = {head, table};
    const UInt32 sizes[] = {sizeof head, table != nullptr ? k : 0};
    return StepRecord(ID_NG_CLIP_TABLE, pieces, sizes, 2);
}

UInt32 Backup::ProtectChapter(UInt32 arg1, UInt32 arg2, UInt8 arg3) {
    HdavcPayload p;
    p.Put32(arg1);
    p.Put32(arg2);
    p.Put8(arg3);
    p.Put8(0);
    HDAVC_PAYLOAD_RECORD(ID_PROTECT_CHAPTER, p);
}

UInt32 Backup::ExecBuildAvchdStart(UInt32 arg1, const void* copy8a, const void* copy8b) {
    HdavcPayload p;
    p.Put32(arg1);
    p.PutBytes(copy8a, 8);
    p.PutBytes(copy8b, 8);
    HDAVC_PAYLOAD_RECORD(ID_EXEC_BUILD_AVCHD_START, p);
}

UInt32 Backup::GetDubbingBreakPoint(UInt32 arg1, UInt32 arg2) {
    const UInt32 all[2] = {arg1, arg2};
    return WordsRecord(ID_GET_DUBBING_BREAK_POINT, all, 2);
}

UInt32 Backup::AddMenuPageInfo(UInt32 arg2, UInt32 k, UInt32 arg4, const UInt32* words) {
    HdavcPayload head;
    head.Put32(arg2);
    head.Put32(words != nullptr ? k : 0);
    head.Put32(arg4);
    // The length depends on k and could exceed the fixed payload, so the words are converted in a
    // vector of their own. For k = 3 the record is 12 + 12 = 24 bytes. With null words the vector
    // is empty, the loop doesn't run and StepRecord passes the piece over.
    std::vector<UInt8> body(words != nullptr ? 4 * static_cast<size_t>(k) : 0);
    for (size_t i = 0; i < body.size() / 4; ++i) ByteOrder_WriteLE32(body.data() + 4 * i, words[i]);
    const void* pieces[] = {head.Data(), body.data()};
    const UInt32 sizes[] = {head.Size(), static_cast<UInt32>(body.size())};
    return StepRecord(ID_ADD_MENU_PAGE_INFO, pieces, sizes, 2);
}

// Stores the status first, as the overload without arguments writes what m_finalize holds.
UInt32 Backup::WriteFinalizeStatus(const FinalizeStatus& status) {
    SetFinalizeStatus(status);
    return WriteFinalizeStatus();
}

// Writes the stored status without looking at m_finalizeValid, so SetFinalizeStatus should have
// run before.
UInt32 Backup::WriteFinalizeStatus() {
    HdavcPayload p;
    p.PutBytes(&m_finalize, sizeof m_finalize);
    HDAVC_PAYLOAD_RECORD(ID_FINALIZE_STATUS, p);
}

UInt32 Backup::WriteSeamlessInfo(const SeamlessInfo& info, UInt8 enable) {
    SetSeamlessInfo(info, enable != 0);
    return WriteSeamlessInfo();
}

UInt32 Backup::WriteSeamlessInfo() {
    HdavcPayload p;
    p.PutBytes(&m_seamless, sizeof m_seamless);
    // Stored as exactly 0 or 1, while ChapterEnd records the byte it was given.
    p.Put8(m_seamlessEnable ? 1 : 0);
    p.Put8(0);
    HDAVC_PAYLOAD_RECORD(ID_SEAMLESS_INFO, p);
}

// The field order is the record format: m_status 0 to 3, the invalid clip word, m_status 4 to 8,
// the recovery byte, then two words. That makes 4 + 4 + 5 + 1 + 8 = 22 bytes, so a new flag in the
// middle would move all that follows.
UInt32 Backup::WriteHdAvcStatus() {
    HdavcPayload p;
    for (int i = 0; i < 4; ++i) p.Put8(m_status[i]);
    p.Put32(m_invalidClip);
    for (int i = 4; i < 9; ++i) p.Put8(m_status[i]);
    p.Put8(m_recoveryFailed);
    p.Put32(m_clusterSize);
    p.Put32(m_recordingDevice);
    HDAVC_PAYLOAD_RECORD(ID_HDAVC_STATUS, p);
}
#undef HDAVC_PAYLOAD_RECORD

UInt32 Backup::BeginMovieObjectFile(UInt32 n, UInt32 value) {
    const UInt32 words[] = {value};
    return BeginBaseFile(ID_BASE_MOVIE_OBJECT_FILE, n, words, 1);
}

UInt32 Backup::BeginDstIndexFile(UInt32 n, UInt32 deviceType) {
    const UInt32 words[] = {deviceType};
    return BeginBaseFile(ID_BASE_DST_INDEX_FILE, n, words, 1);
}

// Returns 0 even if the pack could not be begun; the failure is left in m_error, where the step
// records notice it.
UInt32 Backup::BeginBuildAvchdEnd(UInt32 n, UInt32 deviceType) {
    const UInt32 words[] = {deviceType};
    if (BeginBaseFile(ID_EXEC_BUILD_AVCHD_END, n, words, 1) != 0) m_error = true;
    return 0;
}

// Takes the same n as BeginBuildAvchdEnd, and reports a failure through m_error alone.
UInt32 Backup::EndBuildAvchdEnd(UInt32 n) {
    if (EndBaseFile(n) != 0) m_error = true;
    return 0;
}

// ---- state ----

void Backup::GetRootObject(bool* exists, bool* isDirectory) const {
    if (exists != nullptr) *exists = m_status[7] != 0;
    if (isDirectory != nullptr) *isDirectory = m_status[8] != 0;
}

void Backup::SetFinalizeStatus(const FinalizeStatus& status) {
    m_finalize = status;
    m_finalizeValid = true;
    MonCtrl& bup = hdAvcIfo_Mon::Bup();
    // The state is already stored at this point, so switching the output off affects only the
    // listing.
    if (!bup.GetEnable()) return;
    bup.PutStrLn("<Finalize Status>");
    const struct {
        const char* label;
        UInt32 value;
    } rows[] = {{"  Step       : ", status.step},      {"  Cancel     : ", status.cancel},
                {"  Make Menu  : ", status.makeMenu},  {"  Menu Type  : ", status.menuType},
                {"  Comp Page  : ", status.compPage},  {"  Total Page : ", status.totalPage},
                {"  Comp BDMV  : ", status.compBdmv},  {"  Comp Mpls  : ", status.compMpls},
                {"  Comp Clpi  : ", status.compClpi},  {"  Total File : ", status.totalFile}};
    for (const auto& row : rows) {
        bup.PutStr(row.label);
        bup.PutDecLn(row.value);
    }
}

// While no status has been set since the last Reset, out is left untouched and the error code is
// returned.
UInt32 Backup::GetFinalizeStatus(FinalizeStatus* out) const {
    if (!m_finalizeValid) return kFinalizeNotValid;
    if (out != nullptr) *out = m_finalize;
    return 0;
}

// out is filled even when the return value is false, so the caller has to look at the result
// before using the data.
bool Backup::GetSeamlessInfo(SeamlessInfo* out) const {
    if (out != nullptr) *out = m_seamless;
    return m_seamlessEnable;
}

// Changes only the remembered name and writes no record, unlike CreatePlayList. The slot is
// cleared first, so "7" after "00012" doesn't become "70012".
void Backup::SetPlayListFileName(UInt32 slot, const char* name) {
    if (slot >= 3) return;
    std::memset(m_playListNames[slot], 0, kNameLength);
    if (name != nullptr) std::memcpy(m_playListNames[slot], name, strnlen(name, kNameLength));
}

void Backup::ClearPlayListFileNames() { std::memset(m_playListNames, 0, sizeof m_playListNames); }

// userData is handed back unchanged on each call, so whatever it points to must live as long as
// the callback is set. A null callback makes FlashReload return 0.
void Backup::SetFlashReloadCallback(FlashReloadCallback callback, void* userData) {
    mp_flashReload = callback;
    mp_flashReloadData = userData;
}

void Backup::SetFlashReloadDstMediaCallback(FlashReloadCallback callback, void* userData) {
    mp_dstFlashReload = callback;
    mp_dstFlashReloadData = userData;
}

void Backup::SetWriteBaseDataCallback(WriteBaseDataCallback callback, void* userData) {
    mp_writeBaseData = callback;
    mp_writeBaseDataData = userData;
}

UInt32 Backup::FlashReload() {
    hdAvcIfo_Log::LogCommandStart(kFlashReloadEvent, 0, 0, 0);
    return mp_flashReload != nullptr ? mp_flashReload(mp_flashReloadData) : 0;
}

UInt32 Backup::FlashReloadDstMedia() {
    hdAvcIfo_Log::LogCommandStart(kDstFlashReloadEvent, 0, 0, 0);
    return mp_dstFlashReload != nullptr ? mp_dstFlashReload(mp_dstFlashReloadData) : 0;
}

// Neither m_enabled nor m_error is looked at here, and the callback receives mp_file as it stands.
UInt32 Backup::CallWriteBaseData(bool destination) {
    return mp_writeBaseData != nullptr ? mp_writeBaseData(mp_writeBaseDataData, mp_file, destination) : 0;
}

// Goes to the Err channel, so switching off the Bup output used by the other methods doesn't
// silence it. It only reads the object's own state and asks the file nothing.
void Backup::Dump() const {
    MonCtrl& err = hdAvcIfo_Mon::Err();
    auto line = [&](const char* label, const char* value) {
        err.PutStr(label);
        err.PutStrLn(value);
    };
    auto dec = [&](const char* label, UInt32 value) {
        err.PutStr(label);
        err.PutDecLn(value);
    };
    auto exist = [](UInt8 flag) { return flag != 0 ? "EXIST" : "NOT EXIST"; };
    err.PutStrLn("<Backup Func>");
    line("  Backup Enable      : ", m_enabled ? "ENABLE" : "DISABLE");
    line("  Backup Error       : ", m_error ? "ERROR" : "OK");
    err.PutStrLn("<HD-AVC Status>");
    line("  Backup Dir         : ", exist(m_status[0]));
    line("  Backup Files       : ", exist(m_status[1]));
    line("  Length Mismatch    : ", m_status[2] != 0 ? "MISMATCH" : "OK");
    line("  Stream Dir         : ", exist(m_status[3]));
    line("  BD-RE3.0 Dir       : ", exist(m_status[4]));
    line("  BDAV Structure     : ", exist(m_status[5]));
    line("  BD-RE3.0 MetaFiles : ", exist(m_status[6]));
    line("  Root object        : ", exist(m_status[7]));
    line("  Root Dir           : ", m_status[8] != 0 ? "Dir" : "File");
    dec("  Invalid Clip       : ", m_invalidClip);
    dec("  ClusterSize        : ", m_clusterSize);
    err.PutStrLn("<Movie Rec Backup>");
    dec("  Add EP Info        : ", static_cast<UInt32>(m_epCount));
    err.PutStrLn("<PlayList File Name>");
    for (UInt32 i = 0; i < 3; ++i) {
        // The stored name may fill all kNameLength bytes, so it is copied into a buffer with a
        // zero behind it before it is printed as a string.
        char name[kNameLength + 1] = {};
        std::memcpy(name, m_playListNames[i], kNameLength);
        err.PutStr("  File[");
        err.PutDec(i);
        err.PutStr("] : [");
        err.PutStr(name);
        err.PutStrLn("]");
    }
    err.PutStrLn("<Seamless>");
    line("  Seamless Enable    : ", m_seamlessEnable ? "ENABLE" : "DISABLE");
    // The values and the labels below are matched by position, so both arrays have to be changed
    // together.
    const UInt32 words[10] = {m_seamless.vBuf,    m_seamless.aBuf,    m_seamless.tgtVbr,  m_seamless.grtVbr,
                              m_seamless.vEndPts, m_seamless.aEndPts, m_seamless.vEndDts, m_seamless.scrBase,
                              m_seamless.scrExt,  m_seamless.validBits};
    const char* labels[10] = {"  V Buf    : ", "  A Buf    : ", "  Tgt VBR  : ", "  Grt VBR  : ", "  V_E_PTS  : ",
                              "  A_E_PTS  : ", "  V_E_DTS  : ", "  SCR Base : ", "  SCR Ext. : ", "  Valid    : "};
    for (int i = 0; i < 10; ++i) {
        err.PutStr(labels[i]);
        err.PutHexLn(8, words[i]);
    }
    err.PutStrLn("<RecordingDevice>");
    static const char* const kDevices[] = {"DVD", "HDD", "VX", "INTERNAL", "BD", "MMC"};
    // Values 0 to 5 pick a name, and a larger one prints "UNKNOWN" without reaching the table.
    // After a Reset the value is 0, which prints "DVD".
    line("  RecordingDevice    : ", m_recordingDevice < 6 ? kDevices[m_recordingDevice] : "UNKNOWN");
}
