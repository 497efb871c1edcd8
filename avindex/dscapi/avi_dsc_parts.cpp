// The components of the still-camera AV-index API: conversions, the medium status, the
// backup-store parameters, the status file and the id cache.
#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>

#include "avindex/dscapi/avi_dsc_acsr.h"
#include "avindex/port/avi_dsc_mon.h"
#include "flashbackup/backuplib/backup_lib.h"

// ---- conversions -------------------------------------------------------------------------------

namespace {

constexpr int64_t kDscDaysTo1972 = 719468 + 730;  // days from 0000-03-01 to 1972-01-01, as below

// Days since 1970-01-01 of a civil date (proleptic Gregorian).
int64_t dsc_days_from_civil(int64_t y, uint32_t m, uint32_t d) {
    y -= m <= 2 ? 1 : 0;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const uint32_t yoe = static_cast<uint32_t>(y - era * 400);
    const uint32_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const uint32_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void dsc_civil_from_days(int64_t z, int64_t* y, uint32_t* m, uint32_t* d) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const uint32_t doe = static_cast<uint32_t>(z - era * 146097);
    const uint32_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const uint32_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const uint32_t mp = (5 * doy + 2) / 153;
    *d = doy - (153 * mp + 2) / 5 + 1;
    *m = mp < 10 ? mp + 3 : mp - 9;
    *y = static_cast<int64_t>(yoe) + era * 400 + (*m <= 2 ? 1 : 0);
}

uint32_t dsc_days_in_month(uint32_t y, uint32_t m) {
    static const uint8_t kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return m == 2 && leap ? 29 : kDays[m - 1];
}

bool dsc_digits(const char* p, int n) {
    for (int i = 0; i < n; ++i) {
        if (p[i] < '0' || p[i] > '9') return false;
    }
    return true;
}

uint32_t dsc_number(const char* p, int n) {
    uint32_t v = 0;
    for (int i = 0; i < n; ++i) v = v * 10 + static_cast<uint32_t>(p[i] - '0');
    return v;
}

}  // namespace

uint32_t AviDscConv::LtmToSeconds(const MPR::ContentTime& t, uint32_t* seconds) {
    (void)kDscDaysTo1972;
    if (seconds == nullptr) return INT_ERCD_INVALID_PARAM;
    if (t.year < 1972 || t.month < 1 || t.month > 12 || t.day < 1 || t.day > dsc_days_in_month(t.year, t.month) ||
        t.hour > 23 || t.minute > 59 || t.second > 59) {
        return INT_ERCD_INVALID_PARAM;
    }
    // A valid date-time the conversion saturates lies past the count's last second.
    uint32_t s = 0;
    AviDscConv::ConvDateTimeToSecs(t, &s);
    const bool last = t.year == 2108 && t.month == 2 && t.day == 7 && t.hour == 6 && t.minute == 28 && t.second == 15;
    if (s == 0xFFFFFFFFu && !last) return INT_ERCD_INVALID_PARAM;
    *seconds = s;
    return INT_ERCD_OK;
}

void AviDscConv::SecondsToLtm(uint32_t seconds, MPR::ContentTime* t) {
    if (t == nullptr) return;
    int64_t days = seconds / 86400 + dsc_days_from_civil(1972, 1, 1);
    uint32_t rest = seconds % 86400;
    int64_t y = 0;
    uint32_t m = 0, d = 0;
    dsc_civil_from_days(days, &y, &m, &d);
    t->td = 0;
    t->year = static_cast<UInt16>(y);
    t->month = static_cast<UInt8>(m);
    t->day = static_cast<UInt8>(d);
    t->hour = static_cast<UInt8>(rest / 3600);
    t->minute = static_cast<UInt8>(rest / 60 % 60);
    t->second = static_cast<UInt8>(rest % 60);
}

uint32_t AviDscConv::DcfNumberFromPath(const char* path) {
    if (path == nullptr) return 0;
    size_t n = std::strlen(path);
    if (n <= 20) return 0;
    const char* file = path + n - 8;
    const char* folder = path + n - 21;
    if (!dsc_digits(file, 4) || !dsc_digits(folder, 3)) return 0;
    return dsc_number(folder, 3) * 10000 + dsc_number(file, 4);
}

// ---- AviStatus -----------------------------------------------------------------------------------

namespace {
constexpr uint32_t kDscAllInhibit = 0x8001001F;
constexpr uint32_t kDscCapacity = 0x10000;
}  // namespace

AviStatus::~AviStatus() { delete m_pLock; }

uint32_t AviStatus::Init() {
    if (m_pLock == nullptr) m_pLock = new MprUtil_Lock(false);
    return 0;
}

uint32_t AviStatus::SetDeviceType(uint32_t deviceType) {
    std::lock_guard<sys::Mutex> hold(m_pLock->m_mutex);
    m_deviceType = deviceType;
    return deviceType == 2 || deviceType == 3 || deviceType == 5 ? 0 : 1;
}

uint32_t AviStatus::GetDeviceType() {
    std::lock_guard<sys::Mutex> hold(m_pLock->m_mutex);
    return m_deviceType;
}

void AviStatus::SetManagedFlags(uint8_t avcHd, uint8_t m2ps, uint8_t dcf, uint8_t mp4Mpeg4, uint8_t mp4Avc) {
    std::lock_guard<sys::Mutex> hold(m_pLock->m_mutex);
    m_managed[0] = dcf;
    m_managed[1] = m2ps;
    m_managed[2] = avcHd;
    m_managed[3] = mp4Mpeg4;
    m_managed[4] = mp4Avc;
    m_bManagedSet = 1;
}

uint8_t AviStatus::IsManaged(uint32_t type) {
    std::lock_guard<sys::Mutex> hold(m_pLock->m_mutex);
    return type <= 2 ? m_managed[type] : 0;
}

void AviStatus::SetTvSystem(uint32_t tvSystem) {
    std::lock_guard<sys::Mutex> hold(m_pLock->m_mutex);
    m_tvSystem = tvSystem;
}

uint32_t AviStatus::GetTvSystem() {
    std::lock_guard<sys::Mutex> hold(m_pLock->m_mutex);
    return m_tvSystem;
}

void AviStatus::SetAviState(uint32_t state) {
    std::lock_guard<sys::Mutex> hold(m_pLock->m_mutex);
    m_AviState = state;
}

uint32_t AviStatus::GetAviState() {
    std::lock_guard<sys::Mutex> hold(m_pLock->m_mutex);
    return m_AviState;
}

void AviStatus::SetAviStateByKind(uint32_t kind, uint32_t rescueType) {
    std::lock_guard<sys::Mutex> hold(m_pLock->m_mutex);
    if (kind == 0 || kind == 1) {
        m_AviState = kind;
    } else if (kind == 2) {
        static const uint32_t kByRescue[4] = {0, 3, 4, 5};
        if (rescueType <= 3) m_AviState = kByRescue[rescueType];
    }
}

void AviStatus::ClearAviState() {
    std::lock_guard<sys::Mutex> hold(m_pLock->m_mutex);
    m_AviState = 0;
    m_subState = 0;
}

void AviStatus::SetSubState(uint32_t subState) {
    std::lock_guard<sys::Mutex> hold(m_pLock->m_mutex);
    m_subState = subState;
}

uint32_t AviStatus::GetSubState() {
    std::lock_guard<sys::Mutex> hold(m_pLock->m_mutex);
    return m_subState;
}

void AviStatus::IncRecCount(uint32_t type) {
    std::lock_guard<sys::Mutex> hold(m_pLock->m_mutex);
    if (type <= 2) ++m_recCount[type];
}

void AviStatus::DecRecCount(uint32_t type) {
    std::lock_guard<sys::Mutex> hold(m_pLock->m_mutex);
    if (type <= 2) --m_recCount[type];
}

uint32_t AviStatus::GetRecCount(uint32_t type) {
    std::lock_guard<sys::Mutex> hold(m_pLock->m_mutex);
    return type <= 2 ? m_recCount[type] : 0;
}

void AviStatus::ClearRecCount() {
    std::lock_guard<sys::Mutex> hold(m_pLock->m_mutex);
    m_recCount[0] = m_recCount[1] = m_recCount[2] = 0;
}

// which: 0 recording, 1 playback, 2 deletion.
uint32_t AviStatus::Inhibit(uint32_t type, const uint32_t query[8], int which) {
    std::lock_guard<sys::Mutex> hold(m_pLock->m_mutex);
    uint32_t v = type <= 2 && m_managed[type] != 0 ? 0 : kDscAllInhibit;
    // The query record: [0] AVCHD, [1] M2PS, [2] DCF contents.
    uint32_t count = 0, limit = 0, capacity = 0;
    bool known = true;
    switch (type) {
    case 0: count = query[2]; limit = 9999; capacity = 9998; break;
    case 1: count = query[1]; limit = 9999; capacity = 9998; break;
    case 2: count = query[0]; limit = 4000; capacity = 3998; break;
    default: known = false; break;
    }
    if (!known || count > limit) v |= 0x1;
    if (which == 0) {
        if (!known) v |= kDscAllInhibit | kDscCapacity;
        else if (static_cast<uint64_t>(count) + m_recCount[type] > capacity) v |= kDscCapacity;
    }
    switch (m_AviState) {
    case 0: v |= 0x1; break;
    case 2: v |= 0x2; break;
    case 3:
    case 4:
    case 5: v |= 0x4; break;
    case 7: v |= which == 0 ? 0x8 : 0; break;
    case 8: v |= which != 1 ? 0x10 : 0; break;
    default: break;
    }
    return v;
}

uint32_t AviStatus::GetRecInh(uint32_t type, const uint32_t query[8]) { return Inhibit(type, query, 0); }
uint32_t AviStatus::GetPlayInh(uint32_t type, const uint32_t query[8]) { return Inhibit(type, query, 1); }
uint32_t AviStatus::GetDeleteInh(uint32_t type, const uint32_t query[8]) { return Inhibit(type, query, 2); }

// ---- AviNormalBackup ----------------------------------------------------------------------------

namespace {

constexpr uint32_t kDscSharedItem = 0x101ff00;

struct DscBackupTriple {
    bool wide;  // 16 bits
    uint32_t cardHigh, cardLow;  // card items (0: the shared item)
    uint32_t other, card, flash;  // defaults
};

const DscBackupTriple kDscTriples[9] = {
    {false, 0x100e200, 0, 3, 7, 2},        {false, 0x100e300, 0, 3, 3, 3},
    {true, 0x100e400, 0x100e500, 85, 15, 25}, {true, 0x100e600, 0x100e700, 4100, 5150, 4100},
    {true, 0x100e800, 0x100e900, 4000, 5000, 4000}, {true, 0x100ea00, 0x100eb00, 100, 150, 100},
    {true, 0x100ec00, 0x100ed00, 25, 40, 30}, {true, 0, 0, 30, 30, 30},
    {true, 0, 0, 400, 400, 400},
};

bool dsc_read_byte(uint32_t item, uint32_t* value) {
    uint8_t b = 0;
    if (BackupLib::GetEepData(item, 1, &b) != 0) return false;
    *value = b;
    return true;
}

// A value of one byte or two (high, then low); the word keeps its value on a failed read.
void dsc_read_value(bool wide, uint32_t high, uint32_t low, uint32_t* word) {
    uint32_t h = 0, l = 0;
    if (!wide) {
        if (dsc_read_byte(high, &h)) *word = h;
        return;
    }
    if (dsc_read_byte(high, &h) && dsc_read_byte(low, &l)) *word = h << 8 | l;
}

}  // namespace

uint32_t AviNormalBackup::Load() {
    dsc_read_value(true, 0x100e000, 0x100e100, &m_words[0]);
    for (int i = 0; i < 9; ++i) {
        const DscBackupTriple& t = kDscTriples[i];
        uint32_t* w = &m_words[1 + i * 3];  // other, card, flash
        dsc_read_value(t.wide, kDscSharedItem, kDscSharedItem, &w[0]);
        dsc_read_value(t.wide, kDscSharedItem, kDscSharedItem, &w[2]);
        if (t.cardHigh != 0) dsc_read_value(t.wide, t.cardHigh, t.wide ? t.cardLow : 0, &w[1]);
        else dsc_read_value(t.wide, kDscSharedItem, kDscSharedItem, &w[1]);
    }
    dsc_read_value(true, kDscSharedItem, kDscSharedItem, &m_words[28]);
    dsc_read_value(false, kDscSharedItem, 0, &m_words[29]);
    dsc_read_value(false, kDscSharedItem, 0, &m_words[30]);
    if (m_words[0] == 0) m_words[0] = 0x623;
    for (int i = 0; i < 9; ++i) {
        const DscBackupTriple& t = kDscTriples[i];
        uint32_t* w = &m_words[1 + i * 3];
        if (w[0] == 0) w[0] = t.other;
        if (w[1] == 0) w[1] = t.card;
        if (w[2] == 0) w[2] = t.flash;
    }
    if (m_words[28] == 0) m_words[28] = 2008;
    if (m_words[29] == 0) m_words[29] = 12;
    if (m_words[30] == 0) m_words[30] = 1;
    return 0;
}

uint32_t AviNormalBackup::Triple(int index, uint32_t deviceType) const {
    const uint32_t* w = &m_words[1 + index * 3];
    return deviceType == 3 ? w[1] : deviceType == 5 ? w[2] : w[0];
}

uint32_t AviNormalBackup::GetRefDate(uint32_t* year, uint32_t* month, uint32_t* day) const {
    if (year == nullptr || month == nullptr || day == nullptr) return 1;
    *year = m_words[28];
    *month = m_words[29];
    *day = m_words[30];
    return 0;
}

uint32_t AviNormalBackup::SetRefDate(uint32_t year, uint32_t month, uint32_t day) {
    m_words[28] = year;
    m_words[29] = month;
    m_words[30] = day;
    return 0;
}

// ---- AviStatusFileAcsr -------------------------------------------------------------------------

namespace {

constexpr uint32_t kDscRecIdCache = 21141, kDscRecExist = 21085, kDscRecDelete = 21086, kDscRecCreate = 21087, kDscRecSet = 21088,
                   kDscRecRead = 21091;
constexpr uint32_t kDscAttrHidden = 2, kDscAttrHiddenSystem = 6;

uint32_t dsc_status_log(uint32_t recordCode, uint32_t site, uint32_t code) {
    const uint32_t values[2] = {site, code};
    CS_AviLog::Log(recordCode, avi_DscApi::kLogModule, 0, 2, values);
    if ((AviDscMon::GetMonLevel() & AviDscMon::kLevelError) != 0)
        AviDscMon::Print(AviDscMon::kPrefixDscIf, 1, "Line = %d , Error = 0x%x\n", site, code);
    return code;
}

void dsc_append(char* buffer, size_t size, const char* text) {
    size_t used = strnlen(buffer, size);
    size_t n = strnlen(text, size);
    if (used + 1 >= size) return;
    if (n > size - 1 - used) n = size - 1 - used;
    std::memcpy(buffer + used, text, n);
    buffer[used + n] = '\0';
}

void dsc_put_words(uint8_t* out, const uint32_t* words) {
    for (int i = 0; i < 5; ++i) {
        for (int b = 0; b < 4; ++b) out[i * 4 + b] = static_cast<uint8_t>(words[i] >> (8 * b));
    }
}

void dsc_get_words(const uint8_t* in, uint32_t* words) {
    for (int i = 0; i < 5; ++i) {
        words[i] = 0;
        for (int b = 0; b < 4; ++b) words[i] |= static_cast<uint32_t>(in[i * 4 + b]) << (8 * b);
    }
}

uint32_t dsc_sum(const uint32_t* w) { return w[0] + w[1] + w[2] + w[3]; }

}  // namespace

uint32_t AviStatusFileAcsr::SetFilePath(const char* prefix, const char* dirName, char separator) {
    std::memset(m_prefix, 0, sizeof m_prefix);
    std::memset(m_dirName, 0, sizeof m_dirName);
    if (prefix != nullptr) std::memcpy(m_prefix, prefix, strnlen(prefix, sizeof m_prefix - 1));
    if (dirName != nullptr) std::memcpy(m_dirName, dirName, strnlen(dirName, sizeof m_dirName - 1));
    m_separator = separator;
    const char sep[2] = {separator, '\0'};
    std::memset(m_filePath, 0, sizeof m_filePath);
    dsc_append(m_filePath, sizeof m_filePath, m_prefix);
    dsc_append(m_filePath, sizeof m_filePath, sep);
    dsc_append(m_filePath, sizeof m_filePath, m_dirName);
    dsc_append(m_filePath, sizeof m_filePath, sep);
    dsc_append(m_filePath, sizeof m_filePath, "STAT0000.BIN");
    return 0;
}

uint32_t AviStatusFileAcsr::GetStatus(uint32_t* status) const {
    if (status != nullptr) *status = m_statusFile[1];
    return 0;
}

uint32_t AviStatusFileAcsr::GetModificationTime(uint32_t* org, uint32_t* back) const {
    if (org != nullptr) *org = m_statusFile[2];
    if (back != nullptr) *back = m_statusFile[3];
    return 0;
}

uint32_t AviStatusFileAcsr::IsValidCheckSum(bool* valid) const {
    if (valid != nullptr) *valid = m_statusFile[4] == dsc_sum(m_statusFile);
    return 0;
}

uint32_t AviStatusFileAcsr::ReadStatusFile(bool* hasData) {
    *hasData = false;
    void* file = nullptr;
    uint32_t r = CS_AviFileIf::Open(m_filePath, 0, &file);
    if (r != 0) return dsc_status_log(kDscRecRead, __LINE__, CS_AviToIntErrCd(r));
    uint8_t bytes[kFileSize] = {};
    uint32_t got = 0;
    uint32_t result = 0;
    r = CS_AviFileIf::Read(file, bytes, kFileSize, &got);
    if (r == CS_AVI_FILE_ERR_EOF) {
        got = 0;
    } else if (r != 0) {
        result = dsc_status_log(kDscRecRead, __LINE__, CS_AviToIntErrCd(r));
    }
    if (result == 0 && got >= kFileSize) {
        dsc_get_words(bytes, m_statusFile);
        *hasData = true;
    }
    if (CS_AviFileIf::CloseNoForce(file) != 0) CS_AviFileIf::Close(file, 1);
    return result;
}

uint32_t AviStatusFileAcsr::IsExistStatusFile(bool* exists) {
    *exists = false;
    uint32_t r = CS_AviFileIf::FindFirst(m_filePath, &m_findData);
    if (r == INT_ERCD_NO_MORE_FILES) return 0;
    if (r != 0) return dsc_status_log(kDscRecExist, __LINE__, CS_AviToIntErrCd(r));
    if (m_findData.kind != CS_AVI_ENTRY_FILE) return dsc_status_log(kDscRecExist, __LINE__, 0x60A);
    *exists = true;
    if (!m_bReadOnly && (m_findData.attributes[0] != 0 || m_findData.attributes[1] == 0)) {
        r = CS_AviFileIf::Chmod(m_filePath, m_findData.attributes[2] != 0 ? kDscAttrHiddenSystem : kDscAttrHidden);
        if (r != 0) return dsc_status_log(kDscRecExist, __LINE__, CS_AviToIntErrCd(r));
    }
    return 0;
}

uint32_t AviStatusFileAcsr::DeleteStatusFile() {
    if (m_bReadOnly) return INT_ERCD_SEQUENCE;
    uint32_t r = CS_AviFileIf::Remove(m_filePath);
    return r != 0 ? dsc_status_log(kDscRecDelete, __LINE__, CS_AviToIntErrCd(r)) : 0;
}

uint32_t AviStatusFileAcsr::CreateStatusFile(uint32_t status, uint64_t freeBytes, uint32_t org, uint32_t back) {
    void* file = nullptr;
    if (!m_bReadOnly) {
        bool exists = false;
        uint32_t r = IsExistStatusFile(&exists);
        if (r != 0) return dsc_status_log(kDscRecCreate, __LINE__, r);
        if (exists) {
            r = DeleteStatusFile();
            if (r != 0) return dsc_status_log(kDscRecCreate, __LINE__, r);
            freeBytes += kFileSize;
        }
        // No room for the file: the medium is full (a status the medium cannot keep would let
        // the next load miss an update cut short).
        if (freeBytes < kFileSize) return dsc_status_log(kDscRecCreate, __LINE__, INT_ERCD_AVI_MEDIUM_FULL);
        r = CS_AviFileIf::Open(m_filePath, 3, &file);
        if (r != 0) return dsc_status_log(kDscRecCreate, __LINE__, CS_AviToIntErrCd(r));
    }
    uint32_t record[5] = {kVersion, status, org, back, 0};
    record[4] = dsc_sum(record);
    if (m_bReadOnly) {
        std::memcpy(m_statusFile, record, sizeof record);
        return 0;
    }
    uint8_t bytes[kFileSize];
    dsc_put_words(bytes, record);
    uint32_t wrote = 0;
    uint32_t result = 0;
    uint32_t r = CS_AviFileIf::Write(file, bytes, kFileSize, &wrote);
    if (r != 0) result = dsc_status_log(kDscRecCreate, __LINE__, CS_AviToIntErrCd(r));
    else if (wrote < kFileSize) result = dsc_status_log(kDscRecCreate, __LINE__, INT_ERCD_INTERNAL);
    else std::memcpy(m_statusFile, record, sizeof record);
    r = CS_AviFileIf::CloseNoForce(file);
    if (r != 0) {
        uint32_t closeError = dsc_status_log(kDscRecCreate, __LINE__, CS_AviToIntErrCd(r));
        CS_AviFileIf::Close(file, 1);
        return closeError;
    }
    if (result == 0) {
        r = CS_AviFileIf::Chmod(m_filePath, kDscAttrHidden);
        if (r != 0) result = dsc_status_log(kDscRecCreate, __LINE__, CS_AviToIntErrCd(r));
    }
    return result;
}

uint32_t AviStatusFileAcsr::SetStatus(uint32_t status, uint64_t freeBytes, uint32_t org, uint32_t back) {
    if (status > 3) return dsc_status_log(kDscRecSet, __LINE__, INT_ERCD_INTERNAL);
    bool changed = m_statusFile[1] != status || m_statusFile[2] != org || m_statusFile[3] != back;
    m_statusFile[1] = status;
    m_statusFile[2] = org;
    m_statusFile[3] = back;
    if (!changed) {
        m_statusFile[4] = dsc_sum(m_statusFile);
        return 0;
    }
    m_statusFile[0] = kVersion;
    m_statusFile[4] = dsc_sum(m_statusFile);
    if (m_bReadOnly) return 0;
    bool exists = false;
    uint32_t r = IsExistStatusFile(&exists);
    if (r != 0) return dsc_status_log(kDscRecSet, __LINE__, r);
    if (!exists) {
        r = CreateStatusFile(status, freeBytes, org, back);
        if (r != 0) return dsc_status_log(kDscRecSet, __LINE__, r);
    }
    r = IsExistStatusFile(&exists);
    if (r != 0) return dsc_status_log(kDscRecSet, __LINE__, r);
    if (!exists) return 0;
    return WriteWords(2);
}

uint32_t AviStatusFileAcsr::WriteWords(uint32_t mode) {
    void* file = nullptr;
    uint32_t r = CS_AviFileIf::Open(m_filePath, mode, &file);
    if (r != 0) return dsc_status_log(kDscRecSet, __LINE__, CS_AviToIntErrCd(r));
    uint8_t bytes[kFileSize];
    dsc_put_words(bytes, m_statusFile);
    uint32_t wrote = 0, result = 0;
    // A file opened for writing is written from its start.
    r = CS_AviFileIf::Write(file, bytes, kFileSize, &wrote);
    if (r != 0) result = dsc_status_log(kDscRecSet, __LINE__, CS_AviToIntErrCd(r));
    r = CS_AviFileIf::CloseNoForce(file);
    if (r != 0) {
        result = dsc_status_log(kDscRecSet, __LINE__, CS_AviToIntErrCd(r));
        CS_AviFileIf::Close(file, 1);
    }
    return result;
}

// ---- AviDscIdCache -------------------------------------------------------------------------------

AviDscIdCache::~AviDscIdCache() { ::operator delete[](static_cast<void*>(m_ids)); }

// The array is made once, for the largest list (the medium's content count).
uint32_t AviDscIdCache::Init(uint32_t capacity) {
    if (m_ids != nullptr) return dsc_status_log(kDscRecIdCache, __LINE__, INT_ERCD_SEQUENCE);
    m_count = 0;
    m_valid = false;
    void* block = CS_AviMem::NewArray(sizeof(uint32_t) * (capacity != 0 ? capacity : 1), "AviDscIdCache::m_pCache");
    if (block == nullptr) return dsc_status_log(kDscRecIdCache, __LINE__, INT_ERCD_MALLOC);
    m_ids = static_cast<uint32_t*>(block);
    m_maxCount = capacity;
    return 0;
}

void AviDscIdCache::SetApiInfo(const AviDscApiInfo& key) {
    if (std::memcmp(&key, &m_apiInfo, sizeof key) == 0) return;
    m_apiInfo = key;
    m_count = 0;
    m_valid = false;
}

uint32_t AviDscIdCache::GetIdList(uint32_t start, uint32_t max, uint32_t* count, uint32_t* out) const {
    if (count == nullptr) return dsc_status_log(kDscRecIdCache, __LINE__, INT_ERCD_INVALID_PARAM);
    if (m_ids == nullptr) return dsc_status_log(kDscRecIdCache, __LINE__, INT_ERCD_SEQUENCE);
    *count = 0;
    if (!m_valid) return 0;
    const uint32_t available = m_count > start ? m_count - start : 0;
    if (out == nullptr) {
        *count = available;
        return 0;
    }
    *count = available < max ? available : max;
    std::memcpy(out, m_ids + start, size_t(*count) * sizeof *out);
    return 0;
}
