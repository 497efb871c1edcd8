// The private DCF index: the object's states and sequence check, the file "PRV00001.BIN"
// (create, load, write back, check, delete), the content table with its lazy sort and
// searches, its queries, and the entry and category tables behind it.
#include "flashbackup/content/dcf_prv_file_acsr.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "avindex/port/avi_dsc_mon.h"
#include "mpr/utils/byte_order.h"

namespace {

constexpr uint32_t kModuleDcfPrivate = 205;
constexpr uint32_t kEventError = 0x5292;
constexpr uint32_t kEventSequence = 0x5293;
constexpr uint32_t kEventMalloc = 0x5294;
// The file interface's code that stands for "the table is not fit to be written".
constexpr uint32_t kFileCodeBadTable = 0x1012;

// Header offsets.
constexpr uint32_t kOffContentCount = 0;
constexpr uint32_t kOffIdentityName = 4;
constexpr uint32_t kOffIdentityTime = 20;
constexpr uint32_t kOffFormatVersion = 32;
constexpr uint32_t kOffTypeInfo = 36;
constexpr uint32_t kTypeInfoSize = 20;
constexpr uint32_t kOffCategoryRowCount = 136;
constexpr uint32_t kOffCategoryCount = 140;
constexpr uint32_t kOffSortOrder = 144;
constexpr uint32_t kOffEntryCount = 148;
constexpr uint32_t kOffNextSerial = 152;
// Bytes of the identity's date-time record that are compared (the pad byte is not).
constexpr size_t kIdentityTimeCompared = 9;

// Sort orders.
constexpr uint32_t kOrderNone = 0;
constexpr uint32_t kOrderDcfNumber = 1;
constexpr uint32_t kOrderContentId = 2;
constexpr uint32_t kOrderRecTime = 3;

// Content row word 0.
constexpr uint32_t kDcfMask = 0x00FFFFFF;
constexpr uint32_t kTypeShift = 24;
constexpr uint32_t kTypeMask = 0x7;
constexpr uint32_t kBurstMember = 1u << 27;
constexpr uint32_t kBurstRepresentative = 1u << 28;
constexpr uint32_t kDcfPerFolder = 10000;

// Attribute values given to the file interface's Chmod.
constexpr uint32_t kAttrHidden = 2;
constexpr uint32_t kAttrReadOnlyHidden = 3;

// Allowed apiCodes per state: 0 to 45 as bits of two words.
struct StateCodes {
    uint64_t bits;
};
constexpr uint64_t Bit(uint32_t code) { return uint64_t(1) << code; }
constexpr uint64_t Range(uint32_t from, uint32_t to) {
    uint64_t b = 0;
    for (uint32_t c = from; c <= to; ++c) b |= Bit(c);
    return b;
}
constexpr StateCodes kStateCodes[4] = {
    {Bit(0) | Bit(1)},
    {Bit(1) | Bit(2) | Bit(4) | Bit(5) | Bit(26) | Bit(38)},
    {Bit(1) | Bit(3) | Range(6, 45)},
    {Bit(1) | Bit(2) | Bit(3) | Bit(26) | Bit(38)},
};

// typeBit 1, 2, 4, 8, 16 -> stored index 0, 1, 3, 2, 4.
constexpr uint32_t kIndexToBit[5] = {1, 2, 8, 4, 16};

bool TypeBitToIndex(uint32_t typeBit, uint32_t* index) {
    for (uint32_t i = 0; i < 5; ++i) {
        if (kIndexToBit[i] == typeBit) {
            *index = i;
            return true;
        }
    }
    return false;
}
bool TypeIndexToBit(uint32_t index, uint32_t* typeBit) {
    if (index >= 5) return false;
    *typeBit = kIndexToBit[index];
    return true;
}
bool MatchTypeMask(uint32_t index, uint32_t mask) { return index < 5 && (kIndexToBit[index] & mask) != 0; }

bool IsLeapYear(uint32_t year) {
    uint32_t r = year % 400;
    return year % 4 == 0 && r != 100 && r != 200 && r != 300;
}
uint32_t DaysOfMonth(uint32_t year, uint32_t month) {
    static constexpr uint32_t kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month == 2 && IsLeapYear(year)) return 29;
    return month >= 1 && month <= 12 ? kDays[month - 1] : 31;
}

// One content row read out.
struct PrvContentRow {
    uint32_t word0, recTime, contentId, serial;
    uint32_t Dcf() const { return word0 & kDcfMask; }
    uint32_t TypeIndex() const { return (word0 >> kTypeShift) & kTypeMask; }
};
PrvContentRow ReadRow(const uint8_t* p) {
    return {ByteOrder_ReadLE32(p), ByteOrder_ReadLE32(p + 4), ByteOrder_ReadLE32(p + 8), ByteOrder_ReadLE32(p + 12)};
}
void WriteRow(uint8_t* p, const PrvContentRow& r) {
    ByteOrder_WriteLE32(p, r.word0);
    ByteOrder_WriteLE32(p + 4, r.recTime);
    ByteOrder_WriteLE32(p + 8, r.contentId);
    ByteOrder_WriteLE32(p + 12, r.serial);
}
bool PassBurstFilter(const PrvContentRow& r, uint8_t filter) {
    return filter == 0 || (r.word0 & kBurstMember) == 0 || (r.word0 & kBurstRepresentative) != 0;
}

// The first key of an order, and the full key of order 3 (time, then serial).
uint32_t FirstKey(const uint8_t* p, uint32_t order) {
    switch (order) {
    case kOrderDcfNumber: return ByteOrder_ReadLE32(p) & kDcfMask;
    case kOrderContentId: return ByteOrder_ReadLE32(p + 8);
    default: return ByteOrder_ReadLE32(p + 4);
    }
}
bool KeyBelow(const uint8_t* a, const uint8_t* b, uint32_t order) {
    uint32_t ka = FirstKey(a, order), kb = FirstKey(b, order);
    if (ka != kb || order != kOrderRecTime) return ka < kb;
    return ByteOrder_ReadLE32(a + 12) < ByteOrder_ReadLE32(b + 12);
}
void SwapRows(uint8_t* a, uint8_t* b) {
    uint8_t t[16];
    std::memcpy(t, a, 16);
    std::memcpy(a, b, 16);
    std::memcpy(b, t, 16);
}

}  // namespace

DcfPrvFileAcsr::DcfPrvFileAcsr()
    : m_state(0), m_dirName{}, m_separator(0), m_pDataTable(nullptr), m_dataTableSize(0), m_recreateFile(false) {
    std::memset(static_cast<void*>(&m_findData), 0, sizeof m_findData);
}

DcfPrvFileAcsr::~DcfPrvFileAcsr() { delete[] m_pDataTable; }

// ---- helpers shared by the operations -------------------------------------------------------

uint32_t DcfPrvFileAcsr::CheckSequence(uint32_t apiCode) {
    uint32_t r = 0;
    if (m_state > 3) r = INT_ERCD_INTERNAL;
    else if (apiCode > 45 || (kStateCodes[m_state].bits & Bit(apiCode)) == 0) r = INT_ERCD_SEQUENCE;
    if (r != 0) {
        const uint32_t values[2] = {apiCode, m_state};
        CS_AviLog::Log(kEventSequence, kModuleDcfPrivate, 0, 2, values);
    }
    return r;
}

uint32_t DcfPrvFileAcsr::ReportError(uint32_t code, uint32_t site) {
    const uint32_t values[2] = {code, site};
    CS_AviLog::Log(kEventError, kModuleDcfPrivate, 0, 2, values);
    return code;
}

uint32_t DcfPrvFileAcsr::ReportFileError(uint32_t code, uint32_t site) {
    return ReportError(CS_AviToIntErrCd(code), site);
}

uint32_t DcfPrvFileAcsr::MakeFilePath(size_t size, char* buffer) const {
    size_t len = strnlen(m_dirName, sizeof m_dirName);
    if (buffer == nullptr || size < len + 14) return INT_ERCD_INTERNAL;
    std::memcpy(buffer, m_dirName, len);
    if (len == 0 || m_dirName[len - 1] != m_separator) buffer[len++] = m_separator;
    std::memcpy(buffer + len, kFileName, 13);  // with its NUL
    return 0;
}

uint32_t DcfPrvFileAcsr::CheckFileExists(const char* path, bool* exists) {
    *exists = false;
    uint32_t r = CS_AviFileIf::FindFirst(path, &m_findData);
    if (r == INT_ERCD_NO_MORE_FILES) return 0;
    if (r != 0) return ReportFileError(r, __LINE__);
    if (m_findData.kind != CS_AVI_ENTRY_FILE) return ReportError(kNotRegularFile, __LINE__);
    *exists = true;
    return 0;
}

uint32_t DcfPrvFileAcsr::SetFileAttribute(const char* path, uint32_t readOnly) {
    if (readOnly > 1) return INT_ERCD_INTERNAL;
    uint32_t r = CS_AviFileIf::FindFirst(path, &m_findData);
    if (r != 0) return ReportFileError(r, __LINE__);
    bool hidden = m_findData.attributes[1] != 0, ro = m_findData.attributes[0] != 0;
    if (hidden && ro == (readOnly != 0)) return 0;
    r = CS_AviFileIf::Chmod(path, readOnly != 0 ? kAttrReadOnlyHidden : kAttrHidden);
    return r != 0 ? ReportFileError(r, __LINE__) : 0;
}

uint32_t DcfPrvFileAcsr::RemoveFile(const char* path) {
    bool exists = false;
    uint32_t r = CheckFileExists(path, &exists);
    if (r != 0 || !exists) return r;
    r = SetFileAttribute(path, 0);
    if (r != 0) return r;
    r = CS_AviFileIf::Remove(path);
    return r != 0 ? ReportFileError(r, __LINE__) : 0;
}

uint32_t DcfPrvFileAcsr::GetFreeSpace(uint64_t* freeBytes) {
    // The medium's root: the folder's path up to its last separator ("vx:/" of "vx:/AVF_INFO",
    // "/mnt/vx/" of "/mnt/vx/AVF_INFO").
    char medium[sizeof m_dirName + 1] = {};
    size_t root = 0;
    for (size_t i = 0; i < sizeof m_dirName && m_dirName[i] != '\0'; ++i)
        if (m_dirName[i] == m_separator) root = i + 1;
    std::memcpy(medium, m_dirName, root);
    uint64_t values[4] = {};
    uint32_t r = CS_AviFileIf::GetMediaRemainInfo(medium, values);
    if (r != 0) return ReportFileError(r, __LINE__);
    *freeBytes = values[1];
    return 0;
}

uint32_t DcfPrvFileAcsr::GetTable(uint32_t which, uint8_t** header, uint8_t** rows) {
    if (which > 2) return ReportError(INT_ERCD_INTERNAL, __LINE__);
    *header = m_pDataTable;
    *rows = which == 0 ? ContentRow(0) : which == 1 ? EntryRow(0) : CategoryRow(0);
    return 0;
}

// Closes the file; a failed close is reported, becomes the result unless one is already
// there, and the handle is then released by force.
uint32_t DcfPrvFileAcsr::CloseFile(void* handle, uint32_t result, uint32_t site) {
    uint32_t r = CS_AviFileIf::CloseNoForce(handle);
    if (r == 0) return result;
    uint32_t reported = ReportFileError(r, site);
    CS_AviFileIf::Close(handle, 1);
    return result != 0 ? result : reported;
}

void DcfPrvFileAcsr::NewTable(const PrvIdentity* identity) {
    std::memset(m_pDataTable, 0, m_dataTableSize);
    std::memcpy(m_pDataTable + kOffIdentityName, identity->name, sizeof identity->name);
    std::memcpy(m_pDataTable + kOffIdentityTime, identity->time, sizeof identity->time);
    SetField(kOffFormatVersion, kFormatVersion);
    SetField(kOffNextSerial, 1);
    SetField(kOffSortOrder, kOrderNone);
}

uint32_t DcfPrvFileAcsr::Field(uint32_t offset) const { return ByteOrder_ReadLE32(m_pDataTable + offset); }
void DcfPrvFileAcsr::SetField(uint32_t offset, uint32_t value) { ByteOrder_WriteLE32(m_pDataTable + offset, value); }
uint32_t DcfPrvFileAcsr::ContentCount() const { return Field(kOffContentCount); }
uint32_t DcfPrvFileAcsr::EntryCount() const { return Field(kOffEntryCount); }
uint32_t DcfPrvFileAcsr::CategoryRowCount() const { return Field(kOffCategoryRowCount); }
uint8_t* DcfPrvFileAcsr::ContentRow(uint32_t i) const { return m_pDataTable + kHeaderSize + size_t(i) * kContentRowSize; }
uint8_t* DcfPrvFileAcsr::EntryRow(uint32_t i) const { return ContentRow(ContentCount()) + size_t(i) * kEntryRowSize; }
uint8_t* DcfPrvFileAcsr::CategoryRow(uint32_t i) const {
    return EntryRow(EntryCount()) + size_t(i) * kCategoryRowSize;
}
uint32_t DcfPrvFileAcsr::UsedSize() const {
    return kHeaderSize + ContentCount() * kContentRowSize + EntryCount() * kEntryRowSize +
           CategoryRowCount() * kCategoryRowSize;
}

// ---- the file -------------------------------------------------------------------------------

uint32_t DcfPrvFileAcsr::Init(const PrvInitParam* param) {
    if (param == nullptr) return ReportError(INT_ERCD_INVALID_PARAM, __LINE__);
    uint32_t r = CheckSequence(0);
    if (r != 0) return r;
    if (param->maxContents > kMaxContents || param->reserved != 0 || param->maxEntries > kMaxEntries)
        return INT_ERCD_INVALID_PARAM;
    std::memcpy(m_dirName, param->dirName, sizeof m_dirName);
    m_dirName[sizeof m_dirName - 1] = '\0';
    m_separator = param->separator;
    m_dataTableSize = kDataTableSize;
    m_pDataTable = static_cast<uint8_t*>(CS_AviMem::NewArray(m_dataTableSize, "DcfPrvFileAcsr::m_pDataTable"));
    if (m_pDataTable == nullptr) {
        m_dataTableSize = 0;
        const uint32_t site = __LINE__;
        CS_AviLog::Log(kEventMalloc, kModuleDcfPrivate, 0, 1, &site);
        return INT_ERCD_MALLOC;
    }
    m_state = 1;
    m_recreateFile = false;
    return 0;
}

uint32_t DcfPrvFileAcsr::GetState(uint32_t* state) {
    if (state == nullptr) return ReportError(INT_ERCD_INVALID_PARAM, __LINE__);
    uint32_t r = CheckSequence(1);
    if (r != 0) return r;
    *state = m_state;
    return 0;
}

uint32_t DcfPrvFileAcsr::Open(uint32_t mode, const PrvIdentity* identity) {
    uint32_t r = CheckSequence(2);
    if (r != 0) return r;
    if (identity == nullptr) return ReportError(INT_ERCD_INVALID_PARAM, __LINE__);
    char path[128];
    r = MakeFilePath(sizeof path, path);
    if (r != 0) return ReportError(r, __LINE__);
    if (mode == 0) {
        NewTable(identity);
        m_state = 2;
        return 0;
    }
    if (mode != 1) return ReportError(INT_ERCD_INVALID_PARAM, __LINE__);
    bool exists = false;
    r = CheckFileExists(path, &exists);
    if (r != 0 || !exists) {
        m_state = 3;
        return r;
    }
    void* file = nullptr;
    r = CS_AviFileIf::Open(path, 0, &file);
    if (r != 0) return ReportFileError(r, __LINE__);
    uint32_t got = 0;
    r = CS_AviFileIf::Read(file, m_pDataTable, m_dataTableSize, &got);
    if (r == CS_AVI_FILE_ERR_EOF) {
        got = 0;
        r = 0;
    }
    if (r != 0) return CloseFile(file, ReportFileError(r, __LINE__), __LINE__);
    bool usable = got == m_dataTableSize && Field(kOffFormatVersion) == kFormatVersion &&
                  std::memcmp(m_pDataTable + kOffIdentityName, identity->name, sizeof identity->name) == 0 &&
                  std::memcmp(m_pDataTable + kOffIdentityTime, identity->time, kIdentityTimeCompared) == 0;
    // Counts a foreign or torn file may carry are checked before any row is used: rows
    // that would lie past the data table make the index unusable.
    if (usable && (ContentCount() > kMaxContents || EntryCount() > kMaxEntries ||
                   uint64_t(kHeaderSize) + uint64_t(ContentCount()) * kContentRowSize +
                           uint64_t(EntryCount()) * kEntryRowSize +
                           uint64_t(CategoryRowCount()) * kCategoryRowSize >
                       m_dataTableSize))
        usable = false;
    m_state = usable ? 2 : 3;
    m_recreateFile = !usable;
    r = CloseFile(file, 0, __LINE__);
    // A file with nothing in it is one whose first write a power cut or a refused write ended:
    // no index, and it goes at once, so that the medium lists no empty file until the rebuild
    // writes the index whole (to the state it is missing either way). A medium that takes no
    // write keeps it; the failed removal is logged and changes nothing else.
    if (r == 0 && got == 0) RemoveFile(path);
    return r;
}

uint32_t DcfPrvFileAcsr::Clear() {
    uint32_t r = CheckSequence(3);
    if (r != 0) return r;
    std::memset(m_pDataTable, 0, m_dataTableSize);
    m_state = 1;
    m_recreateFile = false;
    return 0;
}

uint32_t DcfPrvFileAcsr::Close() {
    uint32_t r = Clear();
    if (r != 0) return r;
    char path[128];
    r = MakeFilePath(sizeof path, path);
    if (r != 0) return ReportError(r, __LINE__);
    bool exists = false;
    r = CheckFileExists(path, &exists);
    if (r == 0 && exists) r = SetFileAttribute(path, 1);
    return r;
}

uint32_t DcfPrvFileAcsr::CreateFile(const PrvIdentity* identity) {
    uint32_t r = CheckSequence(4);
    if (r != 0) return r;
    if (identity == nullptr) return ReportError(INT_ERCD_INVALID_PARAM, __LINE__);
    char path[128];
    r = MakeFilePath(sizeof path, path);
    if (r != 0) return ReportError(r, __LINE__);
    r = RemoveFile(path);
    if (r != 0) return r;
    uint64_t freeBytes = 0;
    r = GetFreeSpace(&freeBytes);
    if (r != 0) return r;
    if (freeBytes < m_dataTableSize) return 0;
    CS_AviFileIf::Mkdir(m_dirName);  // the folder of a fresh medium; an existing one stays
    void* file = nullptr;
    r = CS_AviFileIf::Open(path, 3, &file);
    if (r != 0) return ReportFileError(r, __LINE__);
    NewTable(identity);
    uint32_t written = 0;
    r = CS_AviFileIf::Write(file, m_pDataTable, m_dataTableSize, &written);
    if (r != 0) r = ReportFileError(r, __LINE__);
    else if (written != m_dataTableSize) r = ReportError(INT_ERCD_INTERNAL, __LINE__);
    uint32_t closed = CS_AviFileIf::CloseNoForce(file);
    if (closed != 0) {
        uint32_t reported = ReportFileError(closed, __LINE__);
        CS_AviFileIf::Close(file, 1);
        return r != 0 ? r : reported;
    }
    if (r != 0) return r;
    return SetFileAttribute(path, 1);
}

uint32_t DcfPrvFileAcsr::DeleteFile() {
    uint32_t r = CheckSequence(5);
    if (r != 0) return r;
    char path[128];
    r = MakeFilePath(sizeof path, path);
    if (r != 0) return ReportError(r, __LINE__);
    return RemoveFile(path);
}

uint32_t DcfPrvFileAcsr::Flush(const PrvIdentity* identity) {
    uint32_t r = CheckSequence(6);
    if (r != 0) return r;
    if (identity == nullptr) return ReportError(INT_ERCD_INVALID_PARAM, __LINE__);
    char path[128];
    r = MakeFilePath(sizeof path, path);
    if (r != 0) return ReportError(r, __LINE__);
    // A table that cannot be written is refused before the file is touched, so that no
    // empty new file is left for a later Flush to fill only in part.
    if (ContentCount() > kMaxContents || CategoryRowCount() != 0 || EntryCount() > kMaxEntries)
        return ReportFileError(kFileCodeBadTable, __LINE__);
    bool exists = false;
    r = m_recreateFile ? RemoveFile(path) : CheckFileExists(path, &exists);
    if (r != 0) return r;
    void* file = nullptr;
    if (exists) {
        r = SetFileAttribute(path, 0);
        if (r != 0) return r;
        r = CS_AviFileIf::Open(path, 2, &file);
        if (r != 0) return ReportFileError(r, __LINE__);
    } else {
        uint64_t freeBytes = 0;
        r = GetFreeSpace(&freeBytes);
        if (r != 0) return r;
        if (freeBytes < m_dataTableSize) return 0;
        CS_AviFileIf::Mkdir(m_dirName);
        r = CS_AviFileIf::Open(path, 3, &file);
        if (r != 0) return ReportFileError(r, __LINE__);
    }
    std::memcpy(m_pDataTable + kOffIdentityName, identity->name, sizeof identity->name);
    std::memcpy(m_pDataTable + kOffIdentityTime, identity->time, sizeof identity->time);
    uint32_t size = exists ? UsedSize() : m_dataTableSize;
    uint32_t written = 0;
    r = CS_AviFileIf::Write(file, m_pDataTable, size, &written);
    if (r != 0) r = ReportFileError(r, __LINE__);
    else if (written != size) r = ReportError(INT_ERCD_INTERNAL, __LINE__);
    // A file the write left short or half old is no index: the next Flush replaces it
    // whole, as it does a file found unusable.
    if (r != 0) m_recreateFile = true;
    uint32_t closed = CS_AviFileIf::CloseNoForce(file);
    if (closed != 0) {
        uint32_t reported = ReportFileError(closed, __LINE__);
        CS_AviFileIf::Close(file, 1);
        return r != 0 ? r : reported;
    }
    if (r != 0) return r;
    return SetFileAttribute(path, 0);
}

uint32_t DcfPrvFileAcsr::CheckFile() {
    uint32_t r = CheckSequence(26);
    if (r != 0) return r;
    char path[128];
    r = MakeFilePath(sizeof path, path);
    if (r != 0) return ReportError(r, __LINE__);
    bool exists = false;
    return CheckFileExists(path, &exists);
}

// ---- sort and searches ------------------------------------------------------------------------

void DcfPrvFileAcsr::SortRows(uint32_t order) {
    if (Field(kOffSortOrder) == order) return;
    uint32_t n = ContentCount();
    if (n > 1) {
        // Quicksort on the first key down to ranges of ten rows, the larger part of each
        // split kept on a stack of its own (no recursion, no allocation).
        struct Range {
            uint32_t low, high;  // inclusive
        };
        Range stack[64];
        uint32_t depth = 0;
        stack[depth++] = {0, n - 1};
        while (depth > 0) {
            Range r = stack[--depth];
            while (r.high - r.low + 1 > 10) {
                uint32_t pivot = FirstKey(ContentRow(r.low + (r.high - r.low) / 2), order);
                uint32_t i = r.low, j = r.high;
                for (;;) {
                    while (FirstKey(ContentRow(i), order) < pivot) ++i;
                    while (FirstKey(ContentRow(j), order) > pivot) --j;
                    if (i >= j) break;
                    SwapRows(ContentRow(i), ContentRow(j));
                    ++i;
                    --j;
                }
                // [low, j] and [j + 1, high]
                Range left{r.low, j}, right{j + 1, r.high};
                bool leftSmaller = j - r.low < r.high - j;
                Range larger = leftSmaller ? right : left;
                if (depth < 64) stack[depth++] = larger;
                r = leftSmaller ? left : right;
            }
        }
        // One insertion pass by the full key finishes the sort.
        for (uint32_t i = 1; i < n; ++i) {
            uint8_t row[16];
            std::memcpy(row, ContentRow(i), 16);
            uint32_t j = i;
            while (j > 0 && KeyBelow(row, ContentRow(j - 1), order)) {
                std::memcpy(ContentRow(j), ContentRow(j - 1), 16);
                --j;
            }
            std::memcpy(ContentRow(j), row, 16);
        }
    }
    SetField(kOffSortOrder, order);
}

bool DcfPrvFileAcsr::FindContentId(uint32_t contentId, uint32_t* index) {
    SortRows(kOrderContentId);
    uint32_t low = 0, high = ContentCount();
    *index = 0;
    while (low < high) {
        uint32_t middle = low + (high - low) / 2;
        uint32_t key = FirstKey(ContentRow(middle), kOrderContentId);
        if (key == contentId) {
            *index = middle;
            return true;
        }
        if (contentId < key) high = middle;
        else low = middle + 1;
    }
    *index = high;
    return false;
}

bool DcfPrvFileAcsr::FindFolder(uint32_t folder, uint32_t* index) {
    SortRows(kOrderDcfNumber);
    uint32_t low = 0, high = ContentCount();
    while (low < high) {
        uint32_t middle = low + (high - low) / 2;
        uint32_t key = FirstKey(ContentRow(middle), kOrderDcfNumber) / kDcfPerFolder;
        if (key == folder) {
            while (middle > 0 && FirstKey(ContentRow(middle - 1), kOrderDcfNumber) / kDcfPerFolder == folder) --middle;
            *index = middle;
            return true;
        }
        if (folder < key) high = middle;
        else low = middle + 1;
    }
    *index = high;
    return false;
}

bool DcfPrvFileAcsr::FindDate(uint32_t date, uint32_t* index) {
    SortRows(kOrderRecTime);
    uint32_t low = 0, high = ContentCount();
    while (low < high) {
        uint32_t middle = low + (high - low) / 2;
        uint32_t key = SecondsToDate(FirstKey(ContentRow(middle), kOrderRecTime));
        if (key == date) {
            while (middle > 0 && SecondsToDate(FirstKey(ContentRow(middle - 1), kOrderRecTime)) == date) --middle;
            *index = middle;
            return true;
        }
        if (date < key) high = middle;
        else low = middle + 1;
    }
    *index = high;
    return false;
}

uint32_t DcfPrvFileAcsr::TakeSerial() {
    uint32_t serial = Field(kOffNextSerial);
    uint32_t next = serial + 1;
    SetField(kOffNextSerial, next == 0 ? 1 : next);
    return serial;
}

// Writes a new row at index, moving the rows and tables behind it up by one row.
uint32_t DcfPrvFileAcsr::WriteContentRow(uint32_t index, const PrvContentInfo& info) {
    uint32_t typeIndex = 0;
    if (!TypeBitToIndex(info.typeBit, &typeIndex)) return ReportError(INT_ERCD_INTERNAL, __LINE__);
    uint32_t used = UsedSize();
    if (used + kContentRowSize > m_dataTableSize) return ReportError(INT_ERCD_INTERNAL, __LINE__);
    uint8_t* at = ContentRow(index);
    std::memmove(at + kContentRowSize, at, used - (at - m_pDataTable));
    PrvContentRow row{(info.dcfNumber & kDcfMask) | (typeIndex << kTypeShift), info.recTime, info.contentId, TakeSerial()};
    WriteRow(at, row);
    SetField(kOffContentCount, ContentCount() + 1);
    return 0;
}

void DcfPrvFileAcsr::RemoveContentRow(uint32_t index) {
    uint32_t used = UsedSize();
    uint8_t* at = ContentRow(index);
    size_t behind = used - (at - m_pDataTable) - kContentRowSize;
    std::memmove(at, at + kContentRowSize, behind);
    std::memset(m_pDataTable + used - kContentRowSize, 0, kContentRowSize);
    SetField(kOffContentCount, ContentCount() - 1);
}

// ---- the content table --------------------------------------------------------------------------

uint32_t DcfPrvFileAcsr::RegisterContents(uint32_t count, const PrvContentInfo* rows) {
    uint32_t r = CheckSequence(7);
    if (r != 0) return r;
    if (rows == nullptr) return ReportError(INT_ERCD_INVALID_PARAM, __LINE__);
    if (uint64_t(count) + ContentCount() > kMaxContents) return ReportError(INT_ERCD_INTERNAL, __LINE__);
    SortRows(kOrderContentId);
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t n = ContentCount();
        uint32_t at = n;
        if (n != 0 && rows[i].contentId <= FirstKey(ContentRow(n - 1), kOrderContentId)) {
            // An id equal to the last row's is a duplicate as well.
            if (FindContentId(rows[i].contentId, &at)) return ReportError(INT_ERCD_INTERNAL, __LINE__);
        }
        r = WriteContentRow(at, rows[i]);
        if (r != 0) return r;
    }
    return 0;
}

uint32_t DcfPrvFileAcsr::AppendContents(uint32_t count, const PrvContentInfo* rows) {
    uint32_t r = CheckSequence(8);
    if (r != 0) return r;
    if (rows == nullptr) return ReportError(INT_ERCD_INVALID_PARAM, __LINE__);
    if (uint64_t(count) + ContentCount() > kMaxContents) return ReportError(INT_ERCD_INVALID_PARAM, __LINE__);
    for (uint32_t i = 0; i < count && r == 0; ++i) r = WriteContentRow(ContentCount(), rows[i]);
    SetField(kOffSortOrder, kOrderNone);
    return r;
}

uint32_t DcfPrvFileAcsr::SetBurstFlags(uint32_t contentId, uint8_t member, uint8_t representative, uint8_t* found) {
    uint32_t r = CheckSequence(9);
    if (r != 0) return r;
    if (found == nullptr) return ReportError(INT_ERCD_INVALID_PARAM, __LINE__);
    *found = 0;
    uint32_t n = ContentCount();
    if (n == 0) return 0;
    uint32_t at = n - 1;
    if (FirstKey(ContentRow(at), kOrderContentId) != contentId && !FindContentId(contentId, &at)) return 0;
    PrvContentRow row = ReadRow(ContentRow(at));
    row.word0 &= ~(kBurstMember | kBurstRepresentative);
    if (member != 0) row.word0 |= kBurstMember;
    if (representative != 0) row.word0 |= kBurstRepresentative;
    WriteRow(ContentRow(at), row);
    *found = 1;
    return 0;
}

uint32_t DcfPrvFileAcsr::RemoveContents(uint32_t count, const uint32_t* contentIds) {
    uint32_t r = CheckSequence(10);
    if (r != 0) return r;
    if (contentIds == nullptr) return ReportError(INT_ERCD_INVALID_PARAM, __LINE__);
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t n = ContentCount(), at = 0;
        while (at < n && FirstKey(ContentRow(at), kOrderContentId) != contentIds[i]) ++at;
        if (at == n) {
            m_state = 3;
            return ReportError(INT_ERCD_INVALID_PARAM, __LINE__);
        }
        RemoveContentRow(at);
    }
    return 0;
}

uint32_t DcfPrvFileAcsr::RemoveContentsByType(uint32_t typeMask) {
    uint32_t r = CheckSequence(11);
    if (r != 0) return r;
    uint32_t n = ContentCount(), kept = 0;
    for (uint32_t i = 0; i < n; ++i) {
        if (MatchTypeMask(ReadRow(ContentRow(i)).TypeIndex(), typeMask)) continue;
        if (kept != i) std::memcpy(ContentRow(kept), ContentRow(i), kContentRowSize);
        ++kept;
    }
    if (kept != n) {
        // The entry and category tables follow the rows that stay.
        size_t tail = size_t(EntryCount()) * kEntryRowSize + size_t(CategoryRowCount()) * kCategoryRowSize;
        uint8_t* from = ContentRow(n);
        std::memmove(ContentRow(kept), from, tail);
        std::memset(ContentRow(kept) + tail, 0, size_t(n - kept) * kContentRowSize);
        SetField(kOffContentCount, kept);
    }
    return 0;
}

void DcfPrvFileAcsr::SortByDcfNumber() {
    if (CheckSequence(27) != 0) return;
    SortRows(kOrderDcfNumber);
}

// ---- queries ------------------------------------------------------------------------------------

uint32_t DcfPrvFileAcsr::GetContentIdsFromDcfNumbers(uint32_t count, uint32_t typeMask, const uint32_t* dcfNumbers,
                                                     uint8_t* found, uint32_t* contentIds) {
    uint32_t r = CheckSequence(12);
    if (r != 0) return r;
    if (dcfNumbers == nullptr || found == nullptr || contentIds == nullptr)
        return ReportError(INT_ERCD_INVALID_PARAM, __LINE__);
    uint32_t n = ContentCount();
    for (uint32_t i = 0; i < count; ++i) {
        found[i] = 0;
        for (uint32_t k = 0; k < n; ++k) {
            PrvContentRow row = ReadRow(ContentRow(k));
            if (row.Dcf() == dcfNumbers[i] && MatchTypeMask(row.TypeIndex(), typeMask)) {
                contentIds[i] = row.contentId;
                found[i] = 1;
                break;
            }
        }
    }
    return 0;
}

uint32_t DcfPrvFileAcsr::GetContentType(uint32_t contentId, uint32_t* typeBit) {
    uint32_t r = CheckSequence(13);
    if (r != 0) return r;
    if (typeBit == nullptr) return ReportError(INT_ERCD_INVALID_PARAM, __LINE__);
    uint32_t at = 0;
    if (!FindContentId(contentId, &at)) return ReportError(INT_ERCD_INVALID_PARAM, __LINE__);
    if (!TypeIndexToBit(ReadRow(ContentRow(at)).TypeIndex(), typeBit)) return ReportError(INT_ERCD_INTERNAL, __LINE__);
    return 0;
}

uint32_t DcfPrvFileAcsr::GetFolderList(uint32_t typeMask, uint32_t max, uint32_t start, uint32_t* count,
                                       uint32_t* folders) {
    uint32_t r = CheckSequence(14);
    if (r != 0) return r;
    if (count == nullptr || (max != 0 && folders == nullptr)) return ReportError(INT_ERCD_INVALID_PARAM, __LINE__);
    SortRows(kOrderDcfNumber);
    uint64_t listed = 0, limit = uint64_t(start) + max;
    uint32_t last = 0, n = ContentCount();
    for (uint32_t i = 0; i < n && (max == 0 || listed < limit); ++i) {
        PrvContentRow row = ReadRow(ContentRow(i));
        uint32_t folder = row.Dcf() / kDcfPerFolder;
        if (folder == last || !MatchTypeMask(row.TypeIndex(), typeMask)) continue;
        if (listed >= start && folders != nullptr) folders[listed - start] = folder;
        ++listed;
        last = folder;
    }
    *count = listed > start ? static_cast<uint32_t>(listed - start) : 0;
    return 0;
}

uint32_t DcfPrvFileAcsr::GetFolderContentIds(uint32_t folder, uint32_t typeMask, uint32_t max, uint32_t start,
                                             uint32_t* count, uint32_t* contentIds) {
    uint32_t r = CheckSequence(15);
    if (r != 0) return r;
    if (count == nullptr || (max != 0 && contentIds == nullptr)) return ReportError(INT_ERCD_INVALID_PARAM, __LINE__);
    *count = 0;
    uint32_t at = 0;
    if (!FindFolder(folder, &at)) return 0;
    uint64_t numbered = 0, limit = uint64_t(start) + max;
    for (uint32_t i = at, n = ContentCount(); i < n && (max == 0 || numbered < limit); ++i) {
        PrvContentRow row = ReadRow(ContentRow(i));
        if (row.Dcf() / kDcfPerFolder != folder) break;
        if (!MatchTypeMask(row.TypeIndex(), typeMask)) continue;
        if (numbered >= start && contentIds != nullptr) contentIds[numbered - start] = row.contentId;
        ++numbered;
    }
    *count = numbered > start ? static_cast<uint32_t>(numbered - start) : 0;
    return 0;
}

uint32_t DcfPrvFileAcsr::GetDateList(uint32_t typeMask, uint32_t startDate, uint32_t endDate, uint32_t max,
                                     uint8_t burstFilter, uint32_t* count, uint32_t* dates) {
    uint32_t r = CheckSequence(16);
    if (r != 0) return r;
    if (count == nullptr || (max != 0 && dates == nullptr)) return ReportError(INT_ERCD_INVALID_PARAM, __LINE__);
    SortRows(kOrderRecTime);
    uint32_t from = 0, to = 0;
    NormalizeDateRange(startDate, endDate, &from, &to);
    uint32_t listed = 0, last = 0;
    for (uint32_t i = 0, n = ContentCount(); i < n && (max == 0 || listed < max); ++i) {
        PrvContentRow row = ReadRow(ContentRow(i));
        if (!MatchTypeMask(row.TypeIndex(), typeMask) || !PassBurstFilter(row, burstFilter)) continue;
        uint32_t date = SecondsToDate(row.recTime);
        if (date > to) break;
        if (date == last || date < from) continue;
        if (dates != nullptr) dates[listed] = date;
        ++listed;
        last = date;
    }
    *count = listed;
    return 0;
}

uint32_t DcfPrvFileAcsr::GetDateContentIds(uint32_t date, uint32_t typeMask, uint32_t max, uint32_t start,
                                           uint8_t burstFilter, uint32_t* count, uint32_t* contentIds) {
    uint32_t r = CheckSequence(17);
    if (r != 0) return r;
    if (count == nullptr || (max != 0 && contentIds == nullptr)) return ReportError(INT_ERCD_INVALID_PARAM, __LINE__);
    *count = 0;
    uint32_t at = 0;
    if (!FindDate(date, &at)) return 0;
    uint64_t numbered = 0, limit = uint64_t(start) + max;
    for (uint32_t i = at, n = ContentCount(); i < n && (max == 0 || numbered < limit); ++i) {
        PrvContentRow row = ReadRow(ContentRow(i));
        if (!MatchTypeMask(row.TypeIndex(), typeMask) || !PassBurstFilter(row, burstFilter)) continue;
        if (SecondsToDate(row.recTime) != date) break;
        if (numbered >= start && contentIds != nullptr) contentIds[numbered - start] = row.contentId;
        ++numbered;
    }
    *count = numbered > start ? static_cast<uint32_t>(numbered - start) : 0;
    return 0;
}

uint32_t DcfPrvFileAcsr::GetFirstTimeOfDate(uint32_t date, uint32_t* time) {
    uint32_t r = CheckSequence(18);
    if (r != 0) return r;
    if (time == nullptr) return ReportError(INT_ERCD_INVALID_PARAM, __LINE__);
    *time = 0;
    uint32_t at = 0;
    if (!FindDate(date, &at)) return ReportError(INT_ERCD_INVALID_PARAM, __LINE__);
    *time = ReadRow(ContentRow(at)).recTime;
    return 0;
}

uint32_t DcfPrvFileAcsr::GetBurstFlags(uint32_t contentId, uint8_t* member, uint8_t* representative, uint8_t* found) {
    uint32_t r = CheckSequence(19);
    if (r != 0) return r;
    if (member == nullptr || representative == nullptr || found == nullptr)
        return ReportError(INT_ERCD_INVALID_PARAM, __LINE__);
    uint32_t at = 0;
    *found = FindContentId(contentId, &at) ? 1 : 0;
    if (*found != 0) {
        PrvContentRow row = ReadRow(ContentRow(at));
        *member = (row.word0 & kBurstMember) != 0 ? 1 : 0;
        *representative = (row.word0 & kBurstRepresentative) != 0 ? 1 : 0;
    }
    return 0;
}

uint32_t DcfPrvFileAcsr::GetContentAttribute(uint32_t contentId, PrvContentAttribute* attribute, uint8_t* found) {
    uint32_t r = CheckSequence(20);
    if (r != 0) return r;
    if (attribute == nullptr || found == nullptr) return ReportError(INT_ERCD_INVALID_PARAM, __LINE__);
    *found = 0;
    uint32_t at = 0;
    if (!FindContentId(contentId, &at)) return 0;
    PrvContentRow row = ReadRow(ContentRow(at));
    uint32_t typeBit = 0;
    if (!TypeIndexToBit(row.TypeIndex(), &typeBit)) return ReportError(INT_ERCD_INTERNAL, __LINE__);
    *attribute = {row.Dcf(), typeBit, row.recTime, row.contentId, uint8_t((row.word0 & kBurstMember) != 0),
                  uint8_t((row.word0 & kBurstRepresentative) != 0)};
    *found = 1;
    return 0;
}

uint32_t DcfPrvFileAcsr::GetContentExistBitmap(uint32_t folder, uint32_t typeMask, uint32_t words, uint32_t* bitmap) {
    uint32_t r = CheckSequence(21);
    if (r != 0) return r;
    if (bitmap == nullptr) return ReportError(INT_ERCD_INVALID_PARAM, __LINE__);
    std::memset(bitmap, 0, size_t(words) * sizeof(uint32_t));
    uint32_t at = 0;
    if (!FindFolder(folder, &at)) return 0;
    for (uint32_t i = at, n = ContentCount(); i < n; ++i) {
        PrvContentRow row = ReadRow(ContentRow(i));
        if (row.Dcf() / kDcfPerFolder != folder) break;
        uint32_t typeBit = 0;
        if (!TypeIndexToBit(row.TypeIndex(), &typeBit)) return ReportError(INT_ERCD_INTERNAL, __LINE__);
        if ((typeBit & typeMask) == 0) continue;
        uint32_t file = row.Dcf() - folder * kDcfPerFolder;
        if (file / 32 >= words) return 0;
        bitmap[file / 32] |= 1u << (file % 32);
    }
    return 0;
}

uint32_t DcfPrvFileAcsr::GetDcfNumbersFromContentIds(uint32_t count, const uint32_t* contentIds,
                                                     PrvDcfNumberInfo* infos) {
    uint32_t r = CheckSequence(22);
    if (r != 0) return r;
    if (contentIds == nullptr || infos == nullptr) return ReportError(INT_ERCD_INVALID_PARAM, __LINE__);
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t at = 0;
        if (!FindContentId(contentIds[i], &at)) {
            infos[i] = {0, 0xFFFFFFFFu};
            continue;
        }
        PrvContentRow row = ReadRow(ContentRow(at));
        uint32_t typeBit = 0;
        if (!TypeIndexToBit(row.TypeIndex(), &typeBit)) return ReportError(INT_ERCD_INTERNAL, __LINE__);
        infos[i] = {typeBit, row.Dcf()};
    }
    return 0;
}

uint32_t DcfPrvFileAcsr::GetTypeInfoList(uint32_t typeMask, uint32_t max, uint32_t* count, PrvTypeInfo* infos) {
    uint32_t r = CheckSequence(23);
    if (r != 0) return r;
    if (count == nullptr || infos == nullptr) return ReportError(INT_ERCD_INTERNAL, __LINE__);
    uint32_t n = 0, result = 0;
    for (uint32_t bit = 1; bit <= 16; bit <<= 1) {
        if ((typeMask & bit) == 0) continue;
        if (n + 1 > max) {
            result = ReportError(INT_ERCD_INTERNAL, __LINE__);
            continue;
        }
        uint32_t index = 0;
        TypeBitToIndex(bit, &index);
        infos[n].typeBit = bit;
        std::memcpy(infos[n].info, m_pDataTable + kOffTypeInfo + index * kTypeInfoSize, kTypeInfoSize);
        ++n;
    }
    *count = n;
    return result;
}

uint32_t DcfPrvFileAcsr::SetTypeInfoList(uint32_t count, const PrvTypeInfo* infos) {
    uint32_t r = CheckSequence(24);
    if (r != 0) return r;
    if (infos == nullptr) return ReportError(INT_ERCD_INVALID_PARAM, __LINE__);
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t index = 0;
        if (!TypeBitToIndex(infos[i].typeBit, &index)) return ReportError(INT_ERCD_INTERNAL, __LINE__);
        std::memcpy(m_pDataTable + kOffTypeInfo + index * kTypeInfoSize, infos[i].info, kTypeInfoSize);
    }
    return 0;
}

uint32_t DcfPrvFileAcsr::FindDcfNumberConflict(uint32_t start, uint8_t* found, uint32_t* contentId1,
                                               uint32_t* contentId2, uint32_t* index) {
    uint32_t r = CheckSequence(25);
    if (r != 0) return r;
    if (found == nullptr || contentId1 == nullptr || contentId2 == nullptr || index == nullptr)
        return ReportError(INT_ERCD_INVALID_PARAM, __LINE__);
    SortRows(kOrderDcfNumber);
    *found = 0;
    *contentId1 = *contentId2 = *index = 0;
    uint32_t n = ContentCount();
    if (n <= 1 || start >= n - 1) return 0;
    for (uint32_t i = start; i < n - 1; ++i) {
        PrvContentRow a = ReadRow(ContentRow(i));
        if (a.Dcf() == 0) continue;
        for (uint32_t j = i + 1; j < n; ++j) {
            PrvContentRow b = ReadRow(ContentRow(j));
            if (b.Dcf() != a.Dcf()) break;
            if (a.TypeIndex() == b.TypeIndex() || (a.TypeIndex() <= 1 && b.TypeIndex() <= 1)) {
                *found = 1;
                *contentId1 = a.contentId;
                *contentId2 = b.contentId;
                *index = i;
                return 0;
            }
        }
    }
    return 0;
}

// ---- entry table ------------------------------------------------------------------------------

uint32_t DcfPrvFileAcsr::AddEntry(uint32_t runKey, uint32_t contentId) {
    uint32_t r = CheckSequence(28);
    if (r != 0) return r;
    uint32_t m = EntryCount();
    uint32_t used = UsedSize();
    if (m >= kMaxEntries || used + kEntryRowSize > m_dataTableSize) return ReportError(INT_ERCD_INTERNAL, __LINE__);
    uint8_t* at = EntryRow(m);
    std::memmove(at + kEntryRowSize, at, used - (at - m_pDataTable));
    ByteOrder_WriteLE32(at, runKey);
    ByteOrder_WriteLE32(at + 4, contentId);
    SetField(kOffEntryCount, m + 1);
    return 0;
}

uint32_t DcfPrvFileAcsr::GetEntryIdFromContentId(uint32_t contentId, uint32_t* ordinal, uint32_t* position) {
    uint32_t r = CheckSequence(29);
    if (r != 0) return r;
    if (ordinal == nullptr || position == nullptr) return ReportError(INT_ERCD_INVALID_PARAM, __LINE__);
    uint32_t previous = 0, run = 0, pos = 0;
    for (uint32_t i = 0, m = EntryCount(); i < m; ++i) {
        uint32_t key = ByteOrder_ReadLE32(EntryRow(i));
        if (key != previous) {
            ++run;
            pos = 1;
        } else {
            ++pos;
        }
        previous = key;
        if (ByteOrder_ReadLE32(EntryRow(i) + 4) == contentId) {
            *ordinal = run;
            *position = pos;
            return 0;
        }
    }
    return ReportError(INT_ERCD_INVALID_PARAM, __LINE__);
}

uint32_t DcfPrvFileAcsr::GetContentIdFromEntryId(uint32_t ordinal, uint32_t position, uint32_t* contentId) {
    uint32_t r = CheckSequence(30);
    if (r != 0) return r;
    if (contentId == nullptr) return ReportError(INT_ERCD_INVALID_PARAM, __LINE__);
    uint32_t previous = 0, run = 0, pos = 0;
    for (uint32_t i = 0, m = EntryCount(); i < m; ++i) {
        uint32_t key = ByteOrder_ReadLE32(EntryRow(i));
        if (key != previous) {
            ++run;
            pos = 1;
        } else {
            ++pos;
        }
        previous = key;
        if (run == ordinal && pos == position) {
            *contentId = ByteOrder_ReadLE32(EntryRow(i) + 4);
            return 0;
        }
    }
    return ReportError(INT_ERCD_INVALID_PARAM, __LINE__);
}

uint32_t DcfPrvFileAcsr::GetEntryContentIds(uint32_t start, uint32_t max, uint32_t* count, uint32_t* contentIds) {
    uint32_t r = CheckSequence(31);
    if (r != 0) return r;
    if (count == nullptr || (max != 0 && contentIds == nullptr)) return ReportError(INT_ERCD_INVALID_PARAM, __LINE__);
    uint32_t n = 0;
    for (uint32_t i = start, m = EntryCount(); i < m && (max == 0 || n < max); ++i) {
        if (contentIds != nullptr) contentIds[n] = ByteOrder_ReadLE32(EntryRow(i) + 4);
        ++n;
    }
    *count = n;
    return 0;
}

uint32_t DcfPrvFileAcsr::RemoveEntry(uint32_t contentId) {
    uint32_t r = CheckSequence(32);
    if (r != 0) return r;
    uint32_t m = EntryCount();
    for (uint32_t i = 0; i < m; ++i) {
        if (ByteOrder_ReadLE32(EntryRow(i) + 4) != contentId) continue;
        uint32_t used = UsedSize();
        uint8_t* at = EntryRow(i);
        std::memmove(at, at + kEntryRowSize, used - (at - m_pDataTable) - kEntryRowSize);
        std::memset(m_pDataTable + used - kEntryRowSize, 0, kEntryRowSize);
        SetField(kOffEntryCount, m - 1);
        return 0;
    }
    return ReportError(INT_ERCD_INVALID_PARAM, __LINE__);
}

uint32_t DcfPrvFileAcsr::ClearEntries() {
    uint32_t r = CheckSequence(33);
    if (r != 0) return r;
    uint32_t m = EntryCount();
    if (m == 0) return 0;
    size_t categories = size_t(CategoryRowCount()) * kCategoryRowSize;
    uint8_t* to = EntryRow(0);
    std::memmove(to, EntryRow(m), categories);
    std::memset(to + categories, 0, size_t(m) * kEntryRowSize);
    SetField(kOffEntryCount, 0);
    return 0;
}

// ---- category table -----------------------------------------------------------------------------

namespace {

PrvCategoryRow ReadCategory(const uint8_t* p) {
    return {ByteOrder_ReadLE32(p), {ByteOrder_ReadLE32(p + 4), ByteOrder_ReadLE32(p + 8), ByteOrder_ReadLE32(p + 12)}};
}
void WriteCategory(uint8_t* p, const PrvCategoryRow& row) {
    ByteOrder_WriteLE32(p, row.key);
    for (int j = 0; j < 3; ++j) ByteOrder_WriteLE32(p + 4 + 4 * j, row.member[j]);
}
bool Holds(const PrvCategoryRow& row, uint32_t id) {
    return row.member[0] == id || row.member[1] == id || row.member[2] == id;
}

}  // namespace

uint32_t DcfPrvFileAcsr::GetCategoryTable(const PrvCategoryRow** rows) {
    uint32_t r = CheckSequence(34);
    if (r != 0) return r;
    if (rows == nullptr) return ReportError(INT_ERCD_INVALID_PARAM, __LINE__);
    uint8_t* header = nullptr;
    uint8_t* first = nullptr;
    r = GetTable(2, &header, &first);
    if (r != 0) return r;
    // The rows are 4-byte little-endian words at 4-byte offsets of the table, which the
    // data table's allocation aligns; the pointer stays valid until the tables change.
    *rows = reinterpret_cast<const PrvCategoryRow*>(first);
    return 0;
}

uint32_t DcfPrvFileAcsr::GetCategoryCounts(uint32_t* rowCount, uint32_t* counter) {
    uint32_t r = CheckSequence(35);
    if (r != 0) return r;
    if (rowCount == nullptr || counter == nullptr) return ReportError(INT_ERCD_INVALID_PARAM, __LINE__);
    *rowCount = CategoryRowCount();
    *counter = Field(kOffCategoryCount);
    return 0;
}

uint32_t DcfPrvFileAcsr::GetCategoryMemberPosition(uint32_t slots, uint32_t contentId, uint8_t* found,
                                                   uint32_t counts[3]) {
    uint32_t r = CheckSequence(36);
    if (r != 0) return r;
    if (contentId == 0 || found == nullptr || counts == nullptr) return ReportError(INT_ERCD_INVALID_PARAM, __LINE__);
    if (slots <= 2) return ReportError(INT_ERCD_INTERNAL, __LINE__);
    *found = 0;
    counts[0] = counts[1] = counts[2] = 0;
    for (uint32_t i = 0, k = CategoryRowCount(); i < k && *found == 0; ++i) {
        PrvCategoryRow row = ReadCategory(CategoryRow(i));
        for (int j = 0; j < 3; ++j) {
            if (row.member[j] != 0) ++counts[j];
            if (row.member[j] == contentId) *found = 1;
        }
    }
    return 0;
}

uint32_t DcfPrvFileAcsr::GetCategoryRow(uint32_t contentId, uint8_t* found, PrvCategoryRow* row) {
    uint32_t r = CheckSequence(37);
    if (r != 0) return r;
    if (contentId == 0 || found == nullptr || row == nullptr) return ReportError(INT_ERCD_INVALID_PARAM, __LINE__);
    *found = 0;
    for (uint32_t i = 0, k = CategoryRowCount(); i < k; ++i) {
        PrvCategoryRow c = ReadCategory(CategoryRow(i));
        if (Holds(c, contentId)) {
            *row = c;
            *found = 1;
            break;
        }
    }
    return 0;
}

uint32_t DcfPrvFileAcsr::GetFirstMemberOfRow(const PrvCategoryRow* row, uint8_t* found, uint32_t* contentId) {
    uint32_t r = CheckSequence(38);
    if (r != 0) return r;
    if (row == nullptr || found == nullptr || contentId == nullptr) return ReportError(INT_ERCD_INVALID_PARAM, __LINE__);
    *found = 0;
    for (int j = 0; j < 3; ++j) {
        if (row->member[j] != 0) {
            *contentId = row->member[j];
            *found = 1;
            break;
        }
    }
    return 0;
}

uint32_t DcfPrvFileAcsr::GetCategoryFirstMembers(uint32_t max, uint32_t start, uint32_t* count, uint32_t* contentIds) {
    uint32_t r = CheckSequence(39);
    if (r != 0) return r;
    if (count == nullptr || (max != 0 && contentIds == nullptr)) return ReportError(INT_ERCD_INVALID_PARAM, __LINE__);
    uint32_t n = 0;
    for (uint32_t i = start, k = CategoryRowCount(); i < k && (max == 0 || n < max); ++i) {
        PrvCategoryRow c = ReadCategory(CategoryRow(i));
        for (int j = 0; j < 3; ++j) {
            if (c.member[j] == 0) continue;
            if (contentIds != nullptr) contentIds[n] = c.member[j];
            ++n;
            break;
        }
    }
    *count = n;
    return 0;
}

uint32_t DcfPrvFileAcsr::CountCategoryMembers(uint32_t kind, uint32_t counts[3]) {
    uint32_t r = CheckSequence(40);
    if (r != 0) return r;
    if (counts == nullptr) return ReportError(INT_ERCD_INVALID_PARAM, __LINE__);
    if (kind != 3) return ReportError(INT_ERCD_INTERNAL, __LINE__);
    counts[0] = counts[1] = counts[2] = 0;
    for (uint32_t i = 0, k = CategoryRowCount(); i < k; ++i) {
        PrvCategoryRow c = ReadCategory(CategoryRow(i));
        for (int j = 0; j < 3; ++j)
            if (c.member[j] != 0) ++counts[j];
    }
    return 0;
}

uint32_t DcfPrvFileAcsr::RemoveCategoryRow(uint32_t contentId, uint8_t* found) {
    uint32_t r = CheckSequence(41);
    if (r != 0) return r;
    if (contentId == 0 || found == nullptr) return ReportError(INT_ERCD_INVALID_PARAM, __LINE__);
    *found = 0;
    uint32_t k = CategoryRowCount();
    for (uint32_t i = 0; i < k; ++i) {
        if (!Holds(ReadCategory(CategoryRow(i)), contentId)) continue;
        std::memmove(CategoryRow(i), CategoryRow(i + 1), size_t(k - i - 1) * kCategoryRowSize);
        std::memset(CategoryRow(k - 1), 0, kCategoryRowSize);
        SetField(kOffCategoryRowCount, k - 1);
        uint32_t counter = Field(kOffCategoryCount);
        SetField(kOffCategoryCount, counter - 1);
        *found = 1;
        break;
    }
    return 0;
}

uint32_t DcfPrvFileAcsr::InsertCategoryRow(const PrvCategoryRow* row, uint8_t counted) {
    uint32_t r = CheckSequence(42);
    if (r != 0) return r;
    if (row == nullptr) return ReportError(INT_ERCD_INVALID_PARAM, __LINE__);
    uint32_t k = CategoryRowCount(), counter = Field(kOffCategoryCount);
    // The category table has no room of its own: a row that would end past the data
    // table is refused.
    if (UsedSize() + kCategoryRowSize > m_dataTableSize) return ReportError(INT_ERCD_INTERNAL, __LINE__);
    if (k == 0) {
        if (counter == 0 && counted == 0) return ReportError(INT_ERCD_INTERNAL, __LINE__);
        WriteCategory(CategoryRow(0), *row);
        SetField(kOffCategoryRowCount, 1);
        SetField(kOffCategoryCount, counter + 1);
        return 0;
    }
    uint32_t at = 0;
    while (at < k && ByteOrder_ReadLE32(CategoryRow(at)) <= row->key) ++at;
    std::memmove(CategoryRow(at + 1), CategoryRow(at), size_t(k - at) * kCategoryRowSize);
    WriteCategory(CategoryRow(at), *row);
    SetField(kOffCategoryRowCount, k + 1);
    if (counted != 0) SetField(kOffCategoryCount, counter + 1);
    return 0;
}

uint32_t DcfPrvFileAcsr::SetCategoryMember(uint32_t contentId, uint32_t slot, uint32_t value, uint8_t* found) {
    uint32_t r = CheckSequence(43);
    if (r != 0) return r;
    if (found == nullptr || value == 0 || contentId == 0 || slot > 2)
        return ReportError(INT_ERCD_INVALID_PARAM, __LINE__);
    *found = 0;
    for (uint32_t i = 0, k = CategoryRowCount(); i < k; ++i) {
        PrvCategoryRow c = ReadCategory(CategoryRow(i));
        if (!Holds(c, contentId)) continue;
        c.member[slot] = value;
        WriteCategory(CategoryRow(i), c);
        *found = 1;
        break;
    }
    return 0;
}

uint32_t DcfPrvFileAcsr::MoveCategoryRow(uint32_t contentId, uint32_t key, uint8_t* found) {
    uint32_t r = CheckSequence(44);
    if (r != 0) return r;
    if (contentId == 0 || found == nullptr) return ReportError(INT_ERCD_INVALID_PARAM, __LINE__);
    *found = 0;
    uint32_t k = CategoryRowCount(), from = 0;
    while (from < k && !Holds(ReadCategory(CategoryRow(from)), contentId)) ++from;
    if (from == k) return 0;
    *found = 1;
    PrvCategoryRow moved = ReadCategory(CategoryRow(from));
    moved.key = key;
    // Out of its old place, then in front of the first row whose key is above the new one.
    std::memmove(CategoryRow(from), CategoryRow(from + 1), size_t(k - from - 1) * kCategoryRowSize);
    uint32_t at = 0;
    while (at < k - 1 && ByteOrder_ReadLE32(CategoryRow(at)) <= key) ++at;
    std::memmove(CategoryRow(at + 1), CategoryRow(at), size_t(k - 1 - at) * kCategoryRowSize);
    WriteCategory(CategoryRow(at), moved);
    return 0;
}

uint32_t DcfPrvFileAcsr::ResetCategoryTable(uint32_t flag, uint32_t counter) {
    uint32_t r = CheckSequence(45);
    if (r != 0) return r;
    if (flag != 0) return ReportError(INT_ERCD_INVALID_PARAM, __LINE__);
    std::memset(CategoryRow(0), 0, size_t(CategoryRowCount()) * kCategoryRowSize);
    SetField(kOffCategoryRowCount, 0);
    SetField(kOffCategoryCount, counter);
    return 0;
}

// ---- date arithmetic --------------------------------------------------------------------------

uint32_t DcfPrvFileAcsr::SecondsToDate(uint32_t seconds) {
    uint32_t year = 1972;
    for (;;) {
        uint32_t length = IsLeapYear(year) ? 31622400u : 31536000u;
        if (seconds < length) break;
        seconds -= length;
        ++year;
    }
    uint32_t month = 1;
    while (month < 12 && seconds >= DaysOfMonth(year, month) * 86400u) {
        seconds -= DaysOfMonth(year, month) * 86400u;
        ++month;
    }
    return year * 10000 + month * 100 + seconds / 86400 + 1;
}

void DcfPrvFileAcsr::NormalizeDateRange(uint32_t start, uint32_t end, uint32_t* from, uint32_t* to) {
    uint32_t year = start / 10000, month = (start % 10000) / 100, day = start % 100;
    if (year == 0) *from = 19720101;
    else if (month == 0) *from = year * 10000 + 101;
    else if (day == 0) *from = year * 10000 + month * 100 + 1;
    else *from = start;
    year = end / 10000;
    month = (end % 10000) / 100;
    day = end % 100;
    if (year == 0) *to = 21080207;
    else if (month == 0) *to = year * 10000 + 1231;
    else if (day == 0) *to = year * 10000 + month * 100 + DaysOfMonth(year, month);
    else *to = end;
}

// ---- the monitor's dump ---------------------------------------------------------------------

namespace {

// A date-time record of the header (zone, year, month, day, hour, minute, second, pad).
CS_AviDateTime PrvDateTime(const uint8_t* record) {
    CS_AviDateTime t{};
    t.timeZone = static_cast<int16_t>(ByteOrder_ReadLE16(record));
    t.year = ByteOrder_ReadLE16(record + 2);
    t.month = record[4];
    t.day = record[5];
    t.hour = record[6];
    t.minute = record[7];
    t.second = record[8];
    return t;
}

}  // namespace

// The header's last-content records are the type-information rows (typeBit, then the
// caller's 20 bytes: the creation date-time, 2 bytes, the entry id's folder and content
// words); the event folders are the category rows.
void DcfPrvFileAcsr::Dump() const {
    using Mon = AviDscMon;
    Mon::PrintLine("    -DcfPrvFileAcsr class");
    Mon::PrintDec(Mon::DumpLabel("      m_state"), m_state);
    Mon::PrintStr(Mon::DumpLabel("      m_prefix"), m_dirName);
    const char separator[2] = {m_separator, 0};
    Mon::PrintStr(Mon::DumpLabel("      m_separator"), separator);
    Mon::PrintDec(Mon::DumpLabel("      m_memSize"), m_dataTableSize);
    Mon::PrintBool(Mon::DumpLabel("      m_bRemoveFile"), m_recreateFile);
    if (m_pDataTable == nullptr) return;
    Mon::PrintLine("      -DcfPrvFileHeader");
    Mon::PrintDec(Mon::DumpLabel("        dataCount"), ContentCount());
    Mon::PrintHexData(Mon::DumpLabel("        avindexFileId"), 16, m_pDataTable + kOffIdentityName);
    Mon::PrintDateTime(Mon::DumpLabel("        aviFileModTime"), PrvDateTime(m_pDataTable + kOffIdentityTime));
    Mon::PrintDec(Mon::DumpLabel("        version"), Field(kOffFormatVersion));
    for (uint32_t i = 0; i < 5; ++i) {
        const uint8_t* row = m_pDataTable + kOffTypeInfo + i * kTypeInfoSize;
        char heading[40];
        std::snprintf(heading, sizeof heading, "        -lastContentInfo[%lu]", static_cast<unsigned long>(i));
        Mon::PrintLine(heading);
        Mon::PrintDateTime(Mon::DumpLabel("          creationTime"), PrvDateTime(row));
        Mon::PrintHex(Mon::DumpLabel("          entryId.folderEntryId"), ByteOrder_ReadLE32(row + 12));
        Mon::PrintHex(Mon::DumpLabel("          entryId.contEntryId"), ByteOrder_ReadLE32(row + 16));
    }
    Mon::PrintDec(Mon::DumpLabel("        dataCount"), ContentCount());
    Mon::PrintDec(Mon::DumpLabel("        eventFolderTotalCount"), Field(kOffCategoryCount));
    Mon::PrintDec(Mon::DumpLabel("        orderOfData"), Field(kOffSortOrder));
    Mon::PrintDec(Mon::DumpLabel("        avchdDataCount"), EntryCount());
    Mon::PrintDec(Mon::DumpLabel("        nextEntryOrder"), Field(kOffNextSerial));
}
