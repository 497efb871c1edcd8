#include "mpr/utils/mpr_log.h"

#include <atomic>
#include <cstring>

#include "mpr/utils/clock_lib.h"
#include "mpr/utils/mon_lib.h"
#include "mpr/utils/mpr_upcalls.h"
#include "mpr/utils/mpr_util_str.h"
#include "platform/bytes/byte_order.h"

UInt8 log::m_mask = 255;
UInt8 log::m_exclusion = 0;
LogMngInfo* log_template::m_pLogMngInfo = nullptr;
UInt8* log_template::m_pBuffer = nullptr;
UInt32 log_template::m_tableNum = 0;
UInt32 log_template::m_pLogAreaBufPhysical = 0;
void* log_template::m_pLogAreaBufLogical = nullptr;
UInt32 log_template::m_logAreaSize = 0;
UInt8 log_template::m_bRing = 1;
UInt8 log_template::m_bStop = 0;
bool log_Mcmd::mb_dispOldFormatLog = false;

namespace {

constexpr UInt32 kMinAreaSize = 44;  // a header and one record

std::atomic_ref<UInt8> exclusion() { return std::atomic_ref<UInt8>(log::m_exclusion); }

struct Record {
    UInt32 low;    // low 24 bits of the clock counter
    UInt32 upper;  // its upper word
    UInt32 main;
    UInt32 sub;
    UInt32 data[3];
    UInt32 checksum;
};

UInt16 checksum(UInt32 low, UInt32 upper, UInt32 main, UInt32 sub, UInt32 d1, UInt32 d2, UInt32 d3) {
    return static_cast<UInt16>(low + upper + main + sub + d1 + d2 + d3);
}

void write_record(UInt32 low, UInt32 upper, UInt32 main, UInt32 sub, UInt32 d1, UInt32 d2, UInt32 d3) {
    LogMngInfo* info = log_template::m_pLogMngInfo;
    if (info == nullptr || log_template::m_bStop != 0) return;
    UInt32 index = info->index;
    if (index >= log_template::m_tableNum) index = 0;
    UInt8* r = log_template::m_pBuffer + index * log_template::kRecordSize;
    low &= 0xFFFFFF;
    upper &= 0xFFFF;
    main &= 0xFF;
    sub &= 0xFFFF;
    d1 &= 0xFFFF;
    d2 &= 0xFFFF;
    d3 &= 0xFFFF;
    r[0] = static_cast<UInt8>(low >> 16);
    r[1] = static_cast<UInt8>(low >> 8);
    r[2] = static_cast<UInt8>(low);
    r[3] = static_cast<UInt8>(upper >> 8);
    r[4] = static_cast<UInt8>(upper);
    r[5] = static_cast<UInt8>(main);
    ByteOrder_WriteLE16(r + 6, sub);
    ByteOrder_WriteLE16(r + 8, d1);
    ByteOrder_WriteLE16(r + 10, d2);
    ByteOrder_WriteLE16(r + 12, d3);
    ByteOrder_WriteLE16(r + 14, checksum(low, upper, main, sub, d1, d2, d3));
    ++index;
    if (index >= log_template::m_tableNum) {
        index = 0;
        if (log_template::m_bRing == 0) log_template::m_bStop = 1;
    }
    info->index = index;
}

Record read_record(UInt32 index) {
    const UInt8* r = log_template::m_pBuffer + index * log_template::kRecordSize;
    Record rec{};
    rec.low = (UInt32{r[0]} << 16) | (UInt32{r[1]} << 8) | r[2];
    rec.upper = (UInt32{r[3]} << 8) | r[4];
    rec.main = r[5];
    rec.sub = ByteOrder_ReadLE16(r + 6);
    rec.data[0] = ByteOrder_ReadLE16(r + 8);
    rec.data[1] = ByteOrder_ReadLE16(r + 10);
    rec.data[2] = ByteOrder_ReadLE16(r + 12);
    rec.checksum = ByteOrder_ReadLE16(r + 14);
    return rec;
}

void clear_area() {
    std::memset(log_template::m_pBuffer, 0, log_template::m_tableNum * log_template::kRecordSize);
    log_template::m_pLogMngInfo->index = 0;
    log_template::m_pLogMngInfo->startCount = 0;
    log_template::m_pLogMngInfo->magic1 = log_template::kMagic1;
    log_template::m_pLogMngInfo->magic2 = log_template::kMagic2;
}

// ---- the LOG command ----------------------------------------------------------------------

void put_hex(UInt32 digits, UInt32 value) { MonLib::PutHex(digits, value); }

int sub_setmask(long argc, char** argv) {
    MonLib::PutStr("SETMASK ");
    if (argc < 2) {
        MonLib::PutFewArgs();
        MonLib::PutCrLf();
        return 0;
    }
    log::m_mask = static_cast<UInt8>(MprUtil_HexToInt(argv[1]));
    put_hex(2, log::m_mask);
    MonLib::PutCrLf();
    return 1;
}

int sub_ring(long argc, char** argv) {
    MonLib::PutStr("RING ");
    if (argc < 2 || (MprUtil_StrCaseCmp(argv[1], "ON") != 0 && MprUtil_StrCaseCmp(argv[1], "OFF") != 0)) {
        MonLib::PutStr("Illegal\r\n");
        return 0;
    }
    MonLib::PutStr(MprUtil_StrCaseCmp(argv[1], "ON") == 0 ? "ON\r\n" : "OFF\r\n");
    // Re-attaches the area; the ring mode itself is set only by the start-up.
    exclusion().fetch_add(1);
    log::Init();
    exclusion().fetch_sub(1);
    return 1;
}

int sub_print(long argc, char** argv) {
    if (log_template::m_pLogMngInfo == nullptr) {
        MonLib::PutStr("PRINT\r\nlog area Unknown\r\n");
        return 0;
    }
    UInt32 limit = argc > 1 ? MprUtil_DecToInt(argv[1]) : 0;
    log::PutTimeMark();
    if (exclusion().fetch_add(1) != 0) MonLib::PutStr("[LOG] WARNING : Command Conflict!\r\n");
    bool oldFormat = log_Mcmd::mb_dispOldFormatLog;
    MonLib::PutStr("PRINT\r\n");
    MonLib::PutStr("NTSC(0)/PAL(1) FrameDuration   Clock\r\n");
    const LogMngInfo* info = log_template::m_pLogMngInfo;
    MonLib::PutStr(info->clockFlag != 0 ? "      1       " : "      0       ");
    put_hex(8, info->clockWeight);
    MonLib::PutStr("       ");
    put_hex(8, info->clockFrequency);
    MonLib::PutCrLf();
    MonLib::PutStr("----------------------------------------\r\n");
    MonLib::PutStr(oldFormat ? " MAIN   SUB  CAT  DAT0 DAT1 DAT2 DAT3\r\n" : " MAIN   SUB  CAT  DAT0 DAT1 DAT2 DAT3 CSUM\r\n");
    // Walks back from the newest record with a cursor of its own: writers that log while
    // the table prints keep their places. The header is shared memory: an index the other
    // side left beyond the table counts as 0, as the writers take it.
    UInt32 cursor = info->index;
    if (cursor >= log_template::m_tableNum) cursor = 0;
    UInt32 printed = 0;
    for (UInt32 i = 0; i < log_template::m_tableNum; ++i) {
        cursor = cursor == 0 ? log_template::m_tableNum - 1 : cursor - 1;
        Record r = read_record(cursor);
        if (r.main == 0) continue;
        if (limit != 0 && printed >= limit) break;
        put_hex(6, r.low);
        MonLib::PutStr("  ");
        put_hex(4, r.upper);
        MonLib::PutStr("  ");
        put_hex(2, r.main);
        MonLib::PutStr("  ");
        put_hex(4, r.sub);
        MonLib::PutChar(' ');
        for (UInt32 d : r.data) {
            put_hex(4, d);
            MonLib::PutChar(' ');
        }
        if (!oldFormat) {
            put_hex(4, r.checksum);
            MonLib::PutChar(' ');
        }
        MonLib::PutCrLf();
        if (++printed % 100 == 0) MonLib::WaitOutput();
    }
    exclusion().fetch_sub(1);
    return 1;
}

int sub_info(long, char**) {
    MonLib::PutStr("PRINT INFO\r\n");
    const LogMngInfo* info = log_template::m_pLogMngInfo;
    if (info == nullptr) {
        MonLib::PutStr("log area physical adr  Unknown - Unknown\r\n");
        return 0;
    }
    MonLib::PutStr("log area physical adr  0x");
    put_hex(8, log_template::m_pLogAreaBufPhysical);
    MonLib::PutStr(" - 0x");
    put_hex(8, log_template::m_pLogAreaBufPhysical + log_template::m_logAreaSize - 1);
    MonLib::PutCrLf();
    MonLib::PutStr("table num              ");
    MonLib::PutDec(log_template::m_tableNum);
    MonLib::PutCrLf();
    MonLib::PutStr("reset count            ");
    MonLib::PutDec(info->startCount);
    MonLib::PutCrLf();
    MonLib::PutStr("buffer count           ");
    MonLib::PutDec(info->index);
    MonLib::PutCrLf();
    MonLib::PutStr("magic number1          0x");
    put_hex(8, info->magic1);
    MonLib::PutCrLf();
    MonLib::PutStr("magic number2          0x");
    put_hex(8, info->magic2);
    MonLib::PutCrLf();
    return 1;
}

int sub_clear(long, char**) {
    MonLib::PutStr("Clear Log\r\n");
    log::Clear();
    return 1;
}

int sub_dofl(long argc, char** argv) {
    MonLib::PutStr("Disp Old Format Log\r\n");
    if (argc > 1 && MprUtil_StrCaseCmp(argv[1], "ON") == 0) log_Mcmd::mb_dispOldFormatLog = true;
    else if (argc > 1 && MprUtil_StrCaseCmp(argv[1], "OFF") == 0) log_Mcmd::mb_dispOldFormatLog = false;
    else {
        MonLib::PutStr("Illegal\r\n");
        return 0;
    }
    return 1;
}

const MonCmdTbl g_cmdSubTabLog[] = {
    {"SetMask", sub_setmask, "SetMask pattern"},
    {"Ring", sub_ring, "<ON|OFF>"},
    {"Print", sub_print, "Print Log"},
    {"Info", sub_info, "Print Information"},
    {"Clear", sub_clear, "Clear Log"},
    {"DOFL", sub_dofl, "<ON|OFF>"},
    {nullptr, nullptr, nullptr},
};

}  // namespace

void log::Put(UInt32 kind, UInt32 main, UInt32 sub, UInt32 data1, UInt32 data2, UInt32 data3) {
    if (m_mask == 0 && (kind & 1) != 0) return;
    UInt8 depth = exclusion().fetch_add(1);
    UInt32 upper = 0, low = 0;
    ClockLib::GetRawCounter(&upper, &low);
    if (depth != 0) write_record(low, upper, kMainConflict, 1, depth, 0xFFFF, 0xFFFF);
    write_record(low, upper, main, sub, data1, data2, data3);
    exclusion().fetch_sub(1);
}

void log::Init() {
    UInt32 physical = 0, size = 0;
    void* area = nullptr;
    MprUtil_GetWorkArea(0, &physical, &area, &size);
    if (area == nullptr || size < kMinAreaSize) {
        log_template::m_pLogMngInfo = nullptr;
        log_template::m_pBuffer = nullptr;
        log_template::m_tableNum = 0;
        return;
    }
    log_template::m_pLogAreaBufPhysical = physical;
    log_template::m_pLogAreaBufLogical = area;
    log_template::m_logAreaSize = size;
    log_template::m_pLogMngInfo = static_cast<LogMngInfo*>(area);
    log_template::m_pBuffer = static_cast<UInt8*>(area) + sizeof(LogMngInfo);
    log_template::m_tableNum = (size - sizeof(LogMngInfo)) / log_template::kRecordSize;
    if (!IsValid()) clear_area();
    ClockLib::LogTimeInfo clock{};
    ClockLib::GetLogTimeInfo(&clock);
    log_template::m_pLogMngInfo->clockFlag = clock.fieldRateFlag;
    log_template::m_pLogMngInfo->clockWeight = clock.ticksPerField;
    log_template::m_pLogMngInfo->clockFrequency = clock.frequency;
}

void log::Start() {
    Init();
    log_template::m_bRing = 1;
    log_template::m_bStop = 0;
    if (log_template::m_pLogMngInfo != nullptr) ++log_template::m_pLogMngInfo->startCount;
    m_mask = 255;
    PutTimeMark();
    m_exclusion = 0;
}

void log::Clear() {
    if (log_template::m_pLogMngInfo == nullptr) return;
    clear_area();
}

UInt32 log::GetTableNum() { return log_template::m_tableNum; }

bool log::IsValid() {
    const LogMngInfo* info = log_template::m_pLogMngInfo;
    return info != nullptr && info->magic1 == log_template::kMagic1 && info->magic2 == log_template::kMagic2 &&
           info->index < log_template::m_tableNum;
}

void log::PutTimeMark() {
    UInt32 hour = 0, minute = 0, second = 0, millisecond = 0;
    ClockLib::GetTimeOfDay(&hour, &minute, &second, &millisecond);
    Put(2, kMainTimeMark, 1, hour * 256 + minute, second * 256 + (millisecond >> 8), (millisecond & 0xFF) * 256);
}

int log_Mcmd::Log(long argc, char** argv) {
    MonLib::PutStr("LOG ");
    return MonLib::ExecSubCmd(g_cmdSubTabLog, argc - 1, argv + 1);
}

void log::PrintTimeBase() {
    ClockLib::LogTimeInfo time{};
    ClockLib::GetLogTimeInfo(&time);
    MonLib::PutStr(time.fieldRateFlag != 0 ? "      1       " : "      0       ");
    MonLib::PutHex(8, time.ticksPerField);
    MonLib::PutStr("       ");
    MonLib::PutHex(8, time.frequency);
    MonLib::PutCrLf();
}
