// The private DCF index of one medium: "PRV00001.BIN" in the medium's AV index folder, a
// table of the still images and other DCF-numbered contents (content rows), an entry table
// of contents by run key and a category table, kept in one data table whose layout is the
// file's byte for byte (little-endian).
//
// Data table (736,512 bytes): a 512-byte header, then N content rows of 16 bytes, M entry
// rows of 8 bytes and K category rows of 16 bytes packed one behind the other; a change of
// one table moves the tables behind it.
//
// Its owner, the still-camera AV-index API, calls it from one thread at a time; the object
// has no lock of its own. Every operation checks the state first (its apiCode, below) and
// answers an INT_ERCD_* code; failures are logged as events of module 205.
#pragma once

#include <cstddef>
#include <cstdint>

#include "avindex/acsr/avi_acsr.h"

// The identity of the AV index the file belongs to: a name and the date-time record
// (time zone, year, month, day, hour, minute, second, pad); the pad byte is stored but
// not compared.
struct PrvIdentity {
    uint8_t name[16];
    uint8_t time[10];
};
static_assert(sizeof(PrvIdentity) == 26, "identity record");

struct PrvInitParam {
    char dirName[32];  // the file's folder, NUL-terminated
    char separator;    // the medium's path separator
    uint32_t maxContents;  // at most 44,000 (checked, not kept)
    uint32_t reserved;     // 0
    uint32_t maxEntries;   // at most 4,000 (checked, not kept)
};

// A content given to the registration operations; only the low 24 bits of dcfNumber
// (folder x 10,000 + file number) are kept.
struct PrvContentInfo {
    uint32_t dcfNumber;
    uint32_t typeBit;  // 1, 2, 4, 8 or 16
    uint32_t recTime;  // seconds since 1972-01-01 00:00:00
    uint32_t contentId;
};

struct PrvContentAttribute {
    uint32_t dcfNumber;
    uint32_t typeBit;
    uint32_t recTime;
    uint32_t contentId;
    uint8_t burstMember;
    uint8_t burstRepresentative;
};

// A content id not in the table: typeBit 0, dcfNumber 0xFFFFFFFF.
struct PrvDcfNumberInfo {
    uint32_t typeBit;
    uint32_t dcfNumber;
};

struct PrvTypeInfo {
    uint32_t typeBit;
    uint8_t info[20];  // the caller's descriptor of the type
};

// A category row: a sort key and one content id per slot (0 = empty).
struct PrvCategoryRow {
    uint32_t key;
    uint32_t member[3];
};

class DcfPrvFileAcsr {
public:
    static constexpr uint32_t kMaxContents = 44000;
    static constexpr uint32_t kMaxEntries = 4000;
    static constexpr uint32_t kHeaderSize = 512;
    static constexpr uint32_t kContentRowSize = 16;
    static constexpr uint32_t kEntryRowSize = 8;
    static constexpr uint32_t kCategoryRowSize = 16;
    static constexpr uint32_t kDataTableSize = kHeaderSize + kMaxContents * kContentRowSize + kMaxEntries * kEntryRowSize;
    static constexpr uint32_t kFormatVersion = 3;
    static constexpr uint32_t kNotRegularFile = 0x60A;
    static constexpr const char* kFileName = "PRV00001.BIN";

    DcfPrvFileAcsr();
    ~DcfPrvFileAcsr();
    DcfPrvFileAcsr(const DcfPrvFileAcsr&) = delete;
    DcfPrvFileAcsr& operator=(const DcfPrvFileAcsr&) = delete;

    // ---- the file ----
    uint32_t Init(const PrvInitParam* param);                    // 0
    uint32_t GetState(uint32_t* state);                          // 1
    uint32_t Open(uint32_t mode, const PrvIdentity* identity);   // 2: mode 0 new, 1 load
    // The private data emptied (state 1) and the file on the medium marked read-only again.
    uint32_t Close();                                            // 3
    // The private data emptied (state 1), the medium left untouched: for a medium that has
    // gone (pulled out), whose files no transfer may reach.
    uint32_t Clear();                                            // 3
    uint32_t CreateFile(const PrvIdentity* identity);            // 4
    uint32_t DeleteFile();                                       // 5
    uint32_t Flush(const PrvIdentity* identity);                 // 6
    uint32_t CheckFile();                                        // 26

    // ---- the content table ----
    uint32_t RegisterContents(uint32_t count, const PrvContentInfo* rows);  // 7
    uint32_t AppendContents(uint32_t count, const PrvContentInfo* rows);    // 8
    uint32_t SetBurstFlags(uint32_t contentId, uint8_t member, uint8_t representative, uint8_t* found);  // 9
    uint32_t RemoveContents(uint32_t count, const uint32_t* contentIds);    // 10
    uint32_t RemoveContentsByType(uint32_t typeMask);                       // 11
    void SortByDcfNumber();                                                 // 27

    // ---- content queries ----
    uint32_t GetContentIdsFromDcfNumbers(uint32_t count, uint32_t typeMask, const uint32_t* dcfNumbers,
                                         uint8_t* found, uint32_t* contentIds);  // 12
    uint32_t GetContentType(uint32_t contentId, uint32_t* typeBit);              // 13
    uint32_t GetFolderList(uint32_t typeMask, uint32_t max, uint32_t start, uint32_t* count,
                           uint32_t* folders);  // 14
    uint32_t GetFolderContentIds(uint32_t folder, uint32_t typeMask, uint32_t max, uint32_t start,
                                 uint32_t* count, uint32_t* contentIds);  // 15
    uint32_t GetDateList(uint32_t typeMask, uint32_t startDate, uint32_t endDate, uint32_t max,
                         uint8_t burstFilter, uint32_t* count, uint32_t* dates);  // 16
    uint32_t GetDateContentIds(uint32_t date, uint32_t typeMask, uint32_t max, uint32_t start,
                               uint8_t burstFilter, uint32_t* count, uint32_t* contentIds);  // 17
    uint32_t GetFirstTimeOfDate(uint32_t date, uint32_t* time);  // 18
    uint32_t GetBurstFlags(uint32_t contentId, uint8_t* member, uint8_t* representative, uint8_t* found);  // 19
    uint32_t GetContentAttribute(uint32_t contentId, PrvContentAttribute* attribute, uint8_t* found);  // 20
    uint32_t GetContentExistBitmap(uint32_t folder, uint32_t typeMask, uint32_t words, uint32_t* bitmap);  // 21
    uint32_t GetDcfNumbersFromContentIds(uint32_t count, const uint32_t* contentIds,
                                         PrvDcfNumberInfo* infos);  // 22
    uint32_t GetTypeInfoList(uint32_t typeMask, uint32_t max, uint32_t* count, PrvTypeInfo* infos);  // 23
    uint32_t SetTypeInfoList(uint32_t count, const PrvTypeInfo* infos);                             // 24
    uint32_t FindDcfNumberConflict(uint32_t start, uint8_t* found, uint32_t* contentId1,
                                   uint32_t* contentId2, uint32_t* index);  // 25

    // ---- entry and category tables ----
    uint32_t AddEntry(uint32_t runKey, uint32_t contentId);                                     // 28
    uint32_t GetEntryIdFromContentId(uint32_t contentId, uint32_t* ordinal, uint32_t* position);  // 29
    uint32_t GetContentIdFromEntryId(uint32_t ordinal, uint32_t position, uint32_t* contentId);   // 30
    uint32_t GetEntryContentIds(uint32_t start, uint32_t max, uint32_t* count, uint32_t* contentIds);  // 31
    uint32_t RemoveEntry(uint32_t contentId);                                                   // 32
    uint32_t ClearEntries();                                                                    // 33
    uint32_t GetCategoryTable(const PrvCategoryRow** rows);                                     // 34
    uint32_t GetCategoryCounts(uint32_t* rowCount, uint32_t* counter);                          // 35
    uint32_t GetCategoryMemberPosition(uint32_t slots, uint32_t contentId, uint8_t* found, uint32_t counts[3]);  // 36
    uint32_t GetCategoryRow(uint32_t contentId, uint8_t* found, PrvCategoryRow* row);           // 37
    uint32_t GetFirstMemberOfRow(const PrvCategoryRow* row, uint8_t* found, uint32_t* contentId);  // 38
    uint32_t GetCategoryFirstMembers(uint32_t max, uint32_t start, uint32_t* count, uint32_t* contentIds);  // 39
    uint32_t CountCategoryMembers(uint32_t kind, uint32_t counts[3]);                           // 40
    uint32_t RemoveCategoryRow(uint32_t contentId, uint8_t* found);                             // 41
    uint32_t InsertCategoryRow(const PrvCategoryRow* row, uint8_t counted);                     // 42
    uint32_t SetCategoryMember(uint32_t contentId, uint32_t slot, uint32_t value, uint8_t* found);  // 43
    uint32_t MoveCategoryRow(uint32_t contentId, uint32_t key, uint8_t* found);                 // 44
    uint32_t ResetCategoryTable(uint32_t flag, uint32_t counter);                               // 45

    // ---- date arithmetic (date numbers are year x 10,000 + month x 100 + day) ----
    static uint32_t SecondsToDate(uint32_t seconds);
    static void NormalizeDateRange(uint32_t start, uint32_t end, uint32_t* from, uint32_t* to);

    // The accessor's members and its file header, on the AV-index monitor's message channel.
    void Dump() const;

private:
    uint32_t CheckSequence(uint32_t apiCode);
    uint32_t ReportError(uint32_t code, uint32_t site);
    uint32_t ReportFileError(uint32_t code, uint32_t site);
    uint32_t MakeFilePath(size_t size, char* buffer) const;
    uint32_t CheckFileExists(const char* path, bool* exists);
    uint32_t SetFileAttribute(const char* path, uint32_t readOnly);
    uint32_t RemoveFile(const char* path);
    uint32_t GetFreeSpace(uint64_t* freeBytes);
    uint32_t GetTable(uint32_t which, uint8_t** header, uint8_t** rows);
    uint32_t CloseFile(void* handle, uint32_t result, uint32_t site);
    void NewTable(const PrvIdentity* identity);

    // Header fields and rows of the data table.
    uint32_t Field(uint32_t offset) const;
    void SetField(uint32_t offset, uint32_t value);
    uint32_t ContentCount() const;
    uint32_t EntryCount() const;
    uint32_t CategoryRowCount() const;
    uint8_t* ContentRow(uint32_t i) const;
    uint8_t* EntryRow(uint32_t i) const;
    uint8_t* CategoryRow(uint32_t i) const;
    uint32_t UsedSize() const;

    // The content table's sort and searches.
    void SortRows(uint32_t order);
    bool FindContentId(uint32_t contentId, uint32_t* index);
    bool FindFolder(uint32_t folder, uint32_t* index);
    bool FindDate(uint32_t date, uint32_t* index);
    uint32_t TakeSerial();
    uint32_t WriteContentRow(uint32_t index, const PrvContentInfo& info);
    void RemoveContentRow(uint32_t index);

    uint32_t m_state;
    char m_dirName[32];
    char m_separator;
    uint8_t* m_pDataTable;
    uint32_t m_dataTableSize;
    bool m_recreateFile;
    CS_AviFindInfo m_findData;
};
