// The AV index's binary log "/dev/blog_avi" (24-byte records), the console prints of the
// accessor ("[AVI]" lines) and the texts of the log's numbers.
#include <fcntl.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "avindex/port/avi_port_services.h"
#include "avindex/port/avi_dump_line.h"
#include "avindex/port/avi_dsc_mon.h"
#include "mpr/utils/mpr_log.h"
#include "platform/bytes/byte_order.h"
#include "platform/posix/posix.h"
#include "platform/sys/sys.h"

namespace {

constexpr const char* kAviLogDevice = "/dev/blog_avi";
constexpr uint32_t kAviRecordSize = 24;
constexpr uint32_t kAviDefaultLogId = 200;

// The device, its lock and the highest level written; the lock is never destroyed, since
// any thread may log while the process ends.
int s_aviLogHandle = -1;
uint32_t s_aviLogState = 0;
int32_t s_aviLogLevel = 2;
void* s_aviDbgMsgHndl = nullptr;

sys::Mutex& avi_log_lock() {
    static sys::Mutex* lock = new sys::Mutex;
    return *lock;
}

void avi_error_line(const char* text) {
    if ((AviDscMon::GetMonLevel() & AviDscMon::kLevelError) != 0) AviDscMon::Print(AviDscMon::kPrefixNone, 1, "%s", text);
}

void avi_put_u32(uint8_t* at, uint32_t v) { ByteOrder_WriteLE32(at, v); }

// The texts of the still-camera side's error reports (module 205, level 0, two values).
struct AviEventText {
    uint32_t code;
    const char* text;
};
constexpr uint32_t kAviModuleDsc = 205;
constexpr AviEventText kAviEventTexts[] = {
    {0x5292, "[DcfPrvFileAcsr] Error = 0x%x , Line = %d\n"},
    {0x5293, "[DcfPrvFileAcsr] Sequence Error : apiCode = %d , m_state = %d\n"},
    {0x5295, "[AviDscIdCache] Line = %d , Error = 0x%x\n"},
    {0x5296, "[AviDscUsrGrpTblMgr] Line = %d , Error = 0x%x\n"},
};
constexpr AviEventText kAviMallocText = {0x5294, "[DcfPrvFileAcsr] malloc Error : Line = %d\n"};

// The media core's event log: the AV index's entries (kind 16, main id 206).
constexpr uint32_t kAviEventKind = 16;
constexpr uint32_t kAviEventMain = 206;
constexpr uint32_t kAviEventDscError = 0xFF20;

}  // namespace

// ---- the binary log ------------------------------------------------------------------------

void CS_AviLog::SetLogId(uint32_t deviceType) {
    m_logId = deviceType == 2 ? 201 : deviceType == 3 ? 202 : deviceType == 5 ? 203 : deviceType == 7 ? 206 : 200;
}

void CS_AviLog::SetLevel(int32_t level) { s_aviLogLevel = level; }
int32_t CS_AviLog::GetLevel() { return s_aviLogLevel; }

void CS_AviLog::Open(void* debugMessageHandle) {
    s_aviDbgMsgHndl = debugMessageHandle;
    if (s_aviLogState != 0) return;
    s_aviLogState = 1;
    avi_log_lock();
    s_aviLogHandle = posix::open(kAviLogDevice, O_WRONLY);
    if (s_aviLogHandle < 0) avi_error_line("Avi Binary Log device write error.\n");
}

void CS_AviLog::Close() {
    if (s_aviLogState != 1) return;
    s_aviLogState = 0;
    if (s_aviLogHandle >= 0 && posix::close(s_aviLogHandle) != 0) avi_error_line("Avi Binary Log device close error.\n");
    s_aviLogHandle = -1;
}

void CS_AviLog::WriteRecord(uint32_t code, uint32_t logId, uint32_t level, uint32_t kind, uint32_t continuation,
                            const uintptr_t values[5]) {
    if (s_aviLogState != 1) return;
    sys::Mutex& lock = avi_log_lock();
    lock.lock();
    if (s_aviLogLevel < static_cast<int32_t>(level)) {
        lock.unlock();
        return;
    }
    uint8_t record[kAviRecordSize] = {};
    record[0] = static_cast<uint8_t>(code);
    record[1] = static_cast<uint8_t>(code >> 8);
    record[2] = static_cast<uint8_t>(logId);
    record[3] = static_cast<uint8_t>((level & 7) << 5 | (kind & 7) << 2 | (continuation & 3));
    if (kind == 1) {
        const char* text = values != nullptr ? reinterpret_cast<const char*>(values[0]) : nullptr;
        if (text != nullptr) std::memcpy(record + 4, text, strnlen(text, 20));
    } else if (values != nullptr) {
        for (int i = 0; i < 5; ++i) avi_put_u32(record + 4 + 4 * i, static_cast<uint32_t>(values[i]));
    }
    if (s_aviLogHandle < 0 || posix::write(s_aviLogHandle, record, sizeof record) != static_cast<ssize_t>(sizeof record))
        avi_error_line("Avi Binary Log device write error.\n");
    lock.unlock();
}

void CS_AviLog::WriteValues(uint32_t code, uint32_t logId, uint32_t level, uint32_t count, const uint32_t* values) {
    if (count > 15) return;
    // Five values a record; the continuation counts run down to 1 (one record: 0). The
    // slots beyond the count are zero.
    uint32_t records = count <= 5 ? 1 : count / 5 + (count % 5 != 0 ? 1 : 0);
    for (uint32_t k = 0; k < records; ++k) {
        uintptr_t five[5] = {};
        for (uint32_t i = 0; i < 5 && 5 * k + i < count; ++i) five[i] = values != nullptr ? values[5 * k + i] : 0;
        WriteRecord(code, logId, level, 0, records == 1 ? 0 : records - k, five);
    }
}

void CS_AviLog::LogEvent(uint32_t code, uint32_t level, uint32_t count, const uint32_t* values) {
    WriteValues(code, m_logId, level, count, values);
}

void CS_AviLog::Log(uint32_t code, uint32_t logId, uint32_t level, uint32_t count, const uint32_t* values) {
    if (count > 15 || (count != 0 && values == nullptr)) return;
    // The still-camera side's error reports are echoed with their texts; the public
    // operations' own reports ("[DSC IF]") are printed by the operations themselves.
    const bool dscReport = logId == kAviModuleDsc && level == 0 && (code & 0xF000) == 0x5000;
    if (dscReport && (AviDscMon::GetMonLevel() & AviDscMon::kLevelError) != 0) {
        if (code == kAviMallocText.code && (count == 1 || count == 2))
            AviDscMon::Print(AviDscMon::kPrefixNone, 1, kAviMallocText.text, values[0]);
        for (const AviEventText& t : kAviEventTexts) {
            if (t.code == code && count == 2) AviDscMon::Print(AviDscMon::kPrefixNone, 1, t.text, values[0], values[1]);
        }
    }
    // A report of two values goes to the event log as well: the first value's low half and
    // the second value's two halves.
    if (dscReport && count == 2)
        log::Put(kAviEventKind, kAviEventMain, kAviEventDscError, values[0] & 0xFFFF, values[1] >> 16,
                 values[1] & 0xFFFF);
    WriteValues(code, logId, level, count, values);
}

void CS_AviLog::LogText(uint32_t code, uint32_t logId, uint32_t level, const char* text) {
    const uintptr_t values[5] = {reinterpret_cast<uintptr_t>(text)};
    WriteRecord(code, logId, level, 1, 0, values);
}

void CS_AviLog::LogOwnText(uint32_t code, uint32_t level, const char* text) { LogText(code, m_logId, level, text); }

void CS_AviLog::LogParam(uint32_t module, uint32_t item, uint32_t value) {
    const uintptr_t values[5] = {module, item, value};
    WriteRecord(4100, m_logId, 3, 4, 0, values);
}

void CS_AviLog::LogParamDefault(uint32_t module, uint32_t item, uint32_t value) {
    const uintptr_t values[5] = {module, item, value};
    WriteRecord(4100, kAviDefaultLogId, 3, 4, 0, values);
}

void CS_AviLog::LogFuncCall(uint32_t module, uint32_t function) {
    CS_AviMon::EchoFuncCall(module, function);
    const uintptr_t values[5] = {module, function};
    WriteRecord(4101, m_logId, module == 0 ? 3 : 4, 2, 0, values);
}

void CS_AviLog::LogFuncCallDefault(uint32_t module, uint32_t function) {
    CS_AviMon::EchoFuncCall(module, function);
    const uintptr_t values[5] = {module, function};
    WriteRecord(4101, kAviDefaultLogId, module == 0 ? 3 : 4, 2, 0, values);
}

void CS_AviLog::LogLibError(uint32_t module, uint32_t function, uint32_t error, uint32_t line) {
    CS_AviMon::EchoError(module & 0xFFFF, function, error, line);
    const uintptr_t values[5] = {module, function, error, line};
    WriteRecord(4098, kAviDefaultLogId, 0, 3, 0, values);
}

void CS_AviLog::LogError(uint32_t module, uint32_t function, uint32_t error, uint32_t line) {
    CS_AviMon::EchoError(module, function, error, line);
    // The event log's entry is tagged by the module (0 to 10; any other one as 11).
    log::Put(kAviEventKind, kAviEventMain, module <= 10 ? 0xFFF0 + module : 0xFFFB, function, error & 0xFFFF,
             line & 0xFFFF);
    const uintptr_t values[5] = {module, function, error, line};
    WriteRecord(4099, m_logId, 0, 3, 0, values);
}

void CS_AviLog::WriteInstValues(uint32_t code, const CS_AviLog* log, uint32_t level, uint32_t count,
                                const uint32_t* values) {
    WriteValues(code, log != nullptr ? log->m_logId : kAviDefaultLogId, level, count, values);
}

// ---- the console prints --------------------------------------------------------------------

uint8_t CS_AviMon::m_DispFlg = 0;
uint8_t CS_AviMon::m_DispApiCall = 0;

namespace {

// One line on a channel of the still-camera monitor, formatted here in full (the monitor's
// own format knows no field widths).
void avi_mon_line(int errorFlag, const char* format, ...) __attribute__((format(printf, 2, 3)));
void avi_mon_line(int errorFlag, const char* format, ...) {
    char line[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    AviDscMon::Print(AviDscMon::kPrefixNone, errorFlag, "%s", line);
}

}  // namespace

void avi_mon_DumpLine(const char* format, ...) {
    char line[64];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    CS_AviMon::PrintMsg(line, 0, 1);
}

void CS_AviMon::PrintMsg(const char* text, uint32_t value, uint8_t plainFlag) {
    if (text == nullptr) return;
    if (plainFlag != 0) {
        // The status dumps' lines: the text is the whole line already.
        std::fputs(text, stdout);
        (void)value;
        return;
    }
    if (m_DispFlg != 0) avi_mon_line(1, "%s\n", text);
}

void CS_AviMon::PrintError(const char* text, uint32_t value) {
    if (m_DispFlg != 0) avi_mon_line(1, "%s=[%08lX]\n", text != nullptr ? text : "NULL", static_cast<unsigned long>(value));
}

void CS_AviMon::PrintDecimal(const char* text, uint32_t value) {
    if (m_DispFlg != 0) avi_mon_line(1, "%s=[%ld]\n", text != nullptr ? text : "NULL", static_cast<long>(value));
}

void CS_AviMon::PrintDateTime(const char* text, const CS_AviDateTime* t) {
    if (m_DispFlg == 0 || t == nullptr) return;
    avi_mon_line(1, "%s=[%04d/%02d/%02d %02d:%02d:%02d(%d)]\n", text != nullptr ? text : "NULL", t->year, t->month,
                 t->day, t->hour, t->minute, t->second, t->timeZone);
}

void CS_AviMon::PrintBracket(const char* text, const char* name) {
    if (m_DispFlg != 0) avi_mon_line(1, "%s[%s]\n", text != nullptr ? text : "NULL", name != nullptr ? name : "NULL");
}

void CS_AviMon::EchoFuncCall(uint32_t module, uint32_t function) {
    if (m_DispFlg != 0 && m_DispApiCall != 0) avi_mon_line(0, "%s\n", CS_AviMonTable::GetFuncText(module, function));
}

void CS_AviMon::EchoError(uint32_t module, uint32_t function, uint32_t error, uint32_t line) {
    if ((AviDscMon::GetMonLevel() & AviDscMon::kLevelError) == 0) return;
    // The two texts share one buffer: the function's is copied out first.
    char func[256];
    std::snprintf(func, sizeof func, "%s", CS_AviMonTable::GetFuncText(module, function));
    avi_mon_line(1, "%s Error=[%s]Line=[%ld]\n", func, CS_AviMonTable::GetErrorText(module, error),
                 static_cast<long>(line));
}

void CS_AviMon::PutParamValue(uint32_t parameterCode, uint32_t value) {
    std::printf("%s =[%08lX]\n", CS_AviMonTable::GetParamText(parameterCode), static_cast<unsigned long>(value));
}

void CS_AviMon::PutFuncError(uint32_t module, uint32_t function, uint32_t error, uint32_t line) {
    char func[256];
    std::snprintf(func, sizeof func, "%s", CS_AviMonTable::GetFuncText(module, function));
    std::printf("%s Error=[%s]: Line(%ld)\n", func, CS_AviMonTable::GetErrorText(module, error), static_cast<long>(line));
}

void CS_AviMon::PutFunc(uint32_t module, uint32_t function) {
    std::printf("%s\n", CS_AviMonTable::GetFuncText(module, function));
}

void CS_AviMon::PutFuncErrorShort(uint32_t module, uint32_t function, uint32_t error) {
    char func[256];
    std::snprintf(func, sizeof func, "%s", CS_AviMonTable::GetFuncText(module, function));
    std::printf("%s Error=[%s]\n", func, CS_AviMonTable::GetErrorText(module, error));
}

const char* CS_AviMon::GetParamText(uint32_t code) { return CS_AviMonTable::GetParamText(code); }
const char* CS_AviMon::GetFuncText(uint32_t module, uint32_t function) {
    return CS_AviMonTable::GetFuncText(module, function);
}
const char* CS_AviMon::GetErrorText(uint32_t module, uint32_t error) { return CS_AviMonTable::GetErrorText(module, error); }

// ---- the texts of the log's numbers --------------------------------------------------------

namespace {
char s_aviMonPrintBuffer[256];
}  // namespace

const char* CS_AviMonTable::GetFuncText(uint32_t module, uint32_t functionNumber) {
    static const char* const kModules[] = {"CS_AviAcsr", "AviEdit", "AviRepair", "AviAgent",     "CS_AviMem",
                                           "CS_AviTime", "AviUtil", "AV Index SDK", "AviBlk", "AviCommon"};
    if (module < 10)
        std::snprintf(s_aviMonPrintBuffer, sizeof s_aviMonPrintBuffer, "%s::Unknown Function[0x%08lX]", kModules[module],
                      static_cast<unsigned long>(functionNumber));
    else
        std::snprintf(s_aviMonPrintBuffer, sizeof s_aviMonPrintBuffer, "%s",
                      module == 10 ? "Test Error" : "Unknown Function");
    return s_aviMonPrintBuffer;
}

const char* CS_AviMonTable::GetErrorText(uint32_t module, uint32_t errorCode) {
    switch (module) {
    case 0:
    case 4:
    case 5: return GetIntErrText(errorCode);
    case 1:
    case 2:
    case 3:
    case 6:
    case 7:
    case 8:
        std::snprintf(s_aviMonPrintBuffer, sizeof s_aviMonPrintBuffer, "Module 0x%08lX Unknown Error[0x%08lX]",
                      static_cast<unsigned long>(module), static_cast<unsigned long>(errorCode));
        return s_aviMonPrintBuffer;
    case 10:
        std::snprintf(s_aviMonPrintBuffer, sizeof s_aviMonPrintBuffer, "**** 0x%08lX ****",
                      static_cast<unsigned long>(errorCode));
        return s_aviMonPrintBuffer;
    default: std::snprintf(s_aviMonPrintBuffer, sizeof s_aviMonPrintBuffer, "Unknown Error"); return s_aviMonPrintBuffer;
    }
}

const char* CS_AviMonTable::GetIntErrText(uint32_t internalErrorCode) {
    std::snprintf(s_aviMonPrintBuffer, sizeof s_aviMonPrintBuffer, "Unknown Error Code(intErrCd)[0x%04X]",
                  static_cast<unsigned>(internalErrorCode));
    return s_aviMonPrintBuffer;
}

const char* CS_AviMonTable::GetParamText(uint32_t module) {
    const char* text = module == 0 ? "CS_AviAcsr::Unknown Param"
                       : (module >= 1 && module <= 3) || module == 6 || module == 7 ? "AviBlk::Unknown Param"
                                                                                     : "Unknown Param";
    std::snprintf(s_aviMonPrintBuffer, sizeof s_aviMonPrintBuffer, "%s", text);
    return s_aviMonPrintBuffer;
}

// ---- the index files' state -----------------------------------------------------------------

const char* CS_AviFileState::GetStateStr() const {
    static const char* const kNames[] = {"UNKNOWN", "NORMAL", "NEED_FORMAT", "NEED_ORIGINAL_RESTORE",
                                         "NEED_BACKUP_RESTORE"};
    if (m_state < 5) return kNames[m_state];
    if ((AviDscMon::GetMonLevel() & AviDscMon::kLevelError) != 0)
        AviDscMon::Print(AviDscMon::kPrefixNone, 1, "[CS_AviFileState][GetStateStr]:Error:Invalid State\n");
    return "INVALID STATE";
}
