#include "ifo/hdavc/CMN/hdavc_log.h"

#include <cstring>

#include "ifo/hdavc/CMN/hdavc_mcmd.h"
#include "ifo/hdavc/CMN/hdavc_mon.h"
#include "ifo/hdavc/CMN/hdavc_util.h"
#include "mpr/utils/clock_lib.h"
#include "mpr/utils/mpr_log.h"
#include "platform/bytes/byte_order.h"
#include "platform/sys/sys.h"

const char* const hdAvcIfo_Log::m_fileNames[kFileCount + 1] = {
    "./hdAvcIfo", "./hdAvcIfo_Common", "./hdAvcIfo_If", "./CMN/hdAvcIfo_Backup", "./CMN/hdAvcIfo_BaseGraphic",
    "./CMN/hdAvcIfo_File", "./CMN/hdAvcIfo_Log", "./CMN/hdAvcIfo_Mcmd", "./CMN/hdAvcIfo_Mon", "./CMN/hdAvcIfo_NavCmd",
    "./CMN/hdAvcIfo_Navi", "./CMN/hdAvcIfo_PaddingPacket", "./CMN/hdAvcIfo_PESHeader", "./CMN/hdAvcIfo_RLEData",
    "./CMN/hdAvcIfo_SegEND", "./CMN/hdAvcIfo_SegICS", "./CMN/hdAvcIfo_SegODS", "./CMN/hdAvcIfo_SegPCS",
    "./CMN/hdAvcIfo_SegPDS", "./CMN/hdAvcIfo_SegWDS", "./CMN/hdAvcIfo_Util", "./CMN/hdAvcIfo_Ver", "./DB/hdAvcIfo_DubDB",
    "./DB/hdAvcIfo_ClipExtData", "./DB/hdAvcIfo_ClipInfo", "./DB/hdAvcIfo_ClipInfoExt", "./DB/hdAvcIfo_ClipMark",
    "./DB/hdAvcIfo_Clpi", "./DB/hdAvcIfo_ClpiMakerPriv", "./DB/hdAvcIfo_CPI", "./DB/hdAvcIfo_DB",
    "./DB/hdAvcIfo_DbTimeUtil", "./DB/hdAvcIfo_DBTools", "./DB/hdAvcIfo_ExtData", "./DB/hdAvcIfo_Index",
    "./DB/hdAvcIfo_IndexExtData", "./DB/hdAvcIfo_IndexMakerPriv", "./DB/hdAvcIfo_MakersPrivate",
    "./DB/hdAvcIfo_MobjExtData", "./DB/hdAvcIfo_MovieObject", "./DB/hdAvcIfo_Mpls", "./DB/hdAvcIfo_MplsMakerPriv",
    "./DB/hdAvcIfo_PlayItemGI", "./DB/hdAvcIfo_PlayItemSTN", "./DB/hdAvcIfo_PlayList", "./DB/hdAvcIfo_PlayListExtData",
    "./DB/hdAvcIfo_PlayListMark", "./DB/hdAvcIfo_PlayListMarkExt", "./DB/hdAvcIfo_PlayListMeta",
    "./DB/hdAvcIfo_ProgramInfo", "./DB/hdAvcIfo_ProgramInfoExt", "./DB/hdAvcIfo_SequenceInfo", "./DB/hdAvcIfo_Status",
    "./DB/hdAvcIfo_SubPath", "./DB/hdAvcIfo_TableOfPLs", "./DB/hdAvcIfo_UIAppInfo", "./DB/hdAvcIfo_UO",
    "./IF/hdAvcIfo_Edit", "./IF/hdAvcIfo_General", "./IF/hdAvcIfo_Info", "./IF/hdAvcIfo_Menu", "./IF/hdAvcIfo_Play",
    "./IF/hdAvcIfo_Rec", "./IF/hdAvcIfo_Restore", "./hdAvcIfo_Lib", "./hdAvcIfo_AVISequence", "./hdAvcIfo_Sequence",
    "./hdAvcIfo_CommonSequence", "./hdAvcIfo_dummySequence", "./hdAvcIfo_Instance", "./hdAvcIfo_PacketIf",
    "./CMN/hdAvcIfo_Config", "./CMN/hdAvcIfo_PacketLib", "./CMN/hdAvcIfo_Param", "./DB/hdAvcIfo_EffectInfo",
    "./DB/hdAvcIfo_TableOfPLMark", "./IF/hdAvcIfo_Dubbing", nullptr,
};

UInt32 hdAvcIfo_Log::m_logCnt = 0;
UInt32 hdAvcIfo_Log::m_logErrCnt = 0;
UInt8 hdAvcIfo_Log::m_logBuf[kRingRecords][kRecordSize] = {};
volatile bool hdAvcIfo_Log::mb_commandErrorStop = false;

namespace {

constexpr UInt32 kStopSteps = 86400;  // one day of one-second polls
constexpr UInt32 kStopEventId = 2;

// One ring record; the count moves after the record is complete.
void hdavc_ring_write(UInt8 kind, UInt8 id, const UInt8 data[6]) {
    UInt32 hour = 0, minute = 0, second = 0, millisecond = 0;
    ClockLib::GetTimeOfDay(&hour, &minute, &second, &millisecond);
    UInt8* record = hdAvcIfo_Log::m_logBuf[hdAvcIfo_Log::m_logCnt % hdAvcIfo_Log::kRingRecords];
    record[0] = static_cast<UInt8>(hour);
    record[1] = static_cast<UInt8>(minute);
    record[2] = static_cast<UInt8>(second);
    record[4] = kind;
    record[5] = id;
    std::memcpy(record + 6, data, 6);
    hdAvcIfo_Log::m_logCnt = hdAvcIfo_Log::m_logCnt + 1;
}

void hdavc_values_to_bytes(UInt16 v1, UInt16 v2, UInt16 v3, UInt8 out[6]) {
    ByteOrder_WriteBE16(out, v1);
    ByteOrder_WriteBE16(out + 2, v2);
    ByteOrder_WriteBE16(out + 4, v3);
}

UInt16 hdavc_pair(const UInt8* bytes) { return static_cast<UInt16>(bytes[0] << 8 | bytes[1]); }

void hdavc_stop_on_error(const UInt8 data[6]) {
    if (!hdAvcIfo_Param::IsCommandErrorStop()) return;
    hdavc_ring_write(hdAvcIfo_Log::kKindEvent, kStopEventId, data);
    hdAvcIfo_Log::mb_commandErrorStop = true;
    for (UInt32 step = 0; step < kStopSteps && hdAvcIfo_Log::mb_commandErrorStop; ++step)
        sys::sleep_ns(1000LL * 1000 * 1000);
}

}  // namespace

void hdAvcIfo_Log::Init() {
    hdAvcIfo_Mon::Init();
    hdAvcIfo_Mcmd::Init();
    m_logCnt = 0;
    m_logErrCnt = 0;
}

UInt32 hdAvcIfo_Log::FileIndex(const char* file) {
    if (file == nullptr) return 0xff;
    for (UInt32 i = 0; m_fileNames[i] != nullptr; ++i)
        if (std::strcmp(m_fileNames[i], file) == 0) return i;
    return 0xff;
}

bool hdAvcIfo_Log::IsReportableError(UInt32 code) {
    static constexpr UInt32 kSoft[] = {0xa0f30001, 0xa0f2000b, 0xa0620003, 0xa0f20016, 0xa0810006, 0xa0510027,
                                       0xa0f2001d, 0xa0f2001a, 0xa0f2001c, 0xa0f30003, 0xa0f2001e};
    if (code == 0) return false;
    for (UInt32 soft : kSoft)
        if (code == soft) return false;
    return true;
}

void hdAvcIfo_Log::LogError(const char* file, UInt32 line, UInt32 code) {
    if (code == 0) return;
    if (IsReportableError(code)) {
        MonCtrl& err = hdAvcIfo_Mon::Err();
        err.PutCrLf();
        err.PutStrLn("######################");
        err.PutStrLn("## HD-AVC IFO ERROR ##");
        err.PutStrLn("######################");
        err.PutStr("FILE : ");
        err.PutStrLn(file != nullptr ? file : "");
        err.PutStr("LINE : ");
        err.PutDecLn(line);
        err.PutStr("ERR  : ");
        err.PutHexLn(8, code);
        ++m_logErrCnt;
    }
    UInt32 index = FileIndex(file);
    log::Put(16, kMainId, index == 0xff ? 0xffff : 0xff00 | index, line & 0xffff, code >> 16, code & 0xffff);
    UInt8 data[6];
    ByteOrder_WriteBE16(data, line);
    ByteOrder_WriteBE16(data + 2, code >> 16);
    ByteOrder_WriteBE16(data + 4, code);
    hdavc_ring_write(kKindError, static_cast<UInt8>(index), data);
    hdavc_stop_on_error(data);
}

void hdAvcIfo_Log::LogCommandStart(UInt32 id, UInt16 v1, UInt16 v2, UInt16 v3) {
    log::Put(2, kMainId, id & 0xffff, v1, v2, v3);
    if (m_logErrCnt != 0) return;
    UInt8 data[6];
    hdavc_values_to_bytes(v1, v2, v3, data);
    hdavc_ring_write(kKindCommandStart, static_cast<UInt8>(id), data);
}

void hdAvcIfo_Log::LogCommandStartBytes(UInt32 id, const UInt8 bytes[6]) {
    log::Put(2, kMainId, id & 0xffff, hdavc_pair(bytes), hdavc_pair(bytes + 2), hdavc_pair(bytes + 4));
    if (m_logErrCnt != 0) return;
    hdavc_ring_write(kKindCommandStart, static_cast<UInt8>(id), bytes);
}

void hdAvcIfo_Log::LogCommandParam(UInt32 id, UInt16 v1, UInt16 v2, UInt16 v3) {
    log::Put(2, kMainId, (id | 0x100) & 0xffff, v1, v2, v3);
    if (m_logErrCnt != 0) return;
    UInt8 data[6];
    hdavc_values_to_bytes(v1, v2, v3, data);
    hdavc_ring_write(kKindCommandEnd, static_cast<UInt8>(id), data);
}

void hdAvcIfo_Log::LogCommandParamBytes(UInt32 id, const UInt8 bytes[6]) {
    log::Put(2, kMainId, (id | 0x100) & 0xffff, hdavc_pair(bytes), hdavc_pair(bytes + 2), hdavc_pair(bytes + 4));
    if (m_logErrCnt != 0) return;
    hdavc_ring_write(kKindCommandEnd, static_cast<UInt8>(id), bytes);
}

void hdAvcIfo_Log::LogCommandEnd(UInt32 command, UInt32 code) {
    log::Put(2, kMainId, 511, command, code >> 16, code & 0xffff);
    if (code == 0 && m_logErrCnt != 0) return;
    if (IsReportableError(code)) {
        MonCtrl& err = hdAvcIfo_Mon::Err();
        err.PutCrLf();
        err.PutStrLn("##########################");
        err.PutStrLn("## HD-AVC COMMAND ERROR ##");
        err.PutStr("##   CMD ID :       ");
        err.PutHex(2, command);
        err.PutStrLn("  ##");
        err.PutStr("##   ERROR  : ");
        err.PutHex(8, code);
        err.PutStrLn("  ##");
        err.PutStrLn("##########################");
    }
    UInt8 data[6] = {0, static_cast<UInt8>(command), 0, 0, 0, 0};
    ByteOrder_WriteBE16(data + 2, code >> 16);
    ByteOrder_WriteBE16(data + 4, code);
    hdavc_ring_write(kKindCommandEnd, 0xff, data);
    if (code != 0 && code != 0xa0f30001) hdavc_stop_on_error(data);
}

void hdAvcIfo_Log::LogEvent(UInt32 id, UInt16 v1, UInt16 v2, UInt16 v3) {
    log::Put(16, kMainId, (id | 0x8000) & 0xffff, v1, v2, v3);
    UInt8 data[6];
    hdavc_values_to_bytes(v1, v2, v3, data);
    hdavc_ring_write(kKindEvent, static_cast<UInt8>(id), data);
}

void hdAvcIfo_Log::LogEventBytes(UInt32 id, const UInt8 bytes[6]) {
    LogEvent(id, hdavc_pair(bytes), hdavc_pair(bytes + 2), hdavc_pair(bytes + 4));
}

void hdAvcIfo_Log::LogRestoreEvent(UInt32 id, UInt16 v1, UInt16 v2, UInt16 v3) {
    log::Put(16, kMainId, (id | 0xee00) & 0xffff, v1, v2, v3);
    UInt8 data[6];
    hdavc_values_to_bytes(v1, v2, v3, data);
    hdavc_ring_write(kKindRestoreEvent, static_cast<UInt8>(id), data);
}

void hdAvcIfo_Log::LogRestoreEventBytes(UInt32 id, const UInt8 bytes[6]) {
    LogRestoreEvent(id, hdavc_pair(bytes), hdavc_pair(bytes + 2), hdavc_pair(bytes + 4));
}

UInt32 hdAvcIfo_Log::GetLogCount() { return m_logCnt < kRingRecords ? m_logCnt : kRingRecords; }

int hdAvcIfo_Log::GetLog(UInt32 n, UInt8 out[kRecordSize]) {
    if (n >= GetLogCount()) return 0;
    UInt32 position = m_logCnt < kRingRecords ? n : (n + m_logCnt) % kRingRecords;
    std::memcpy(out, m_logBuf[position], kRecordSize);
    return 1;
}

UInt32 hdAvcIfo_Log::ConvertDfsError(UInt32 dfsResult, UInt32 defaultCode) {
    switch (dfsResult) {
    case 0: return 0;
    case 0xe200001: return 0xa0200001;
    case 0xe400002:
    case 0xef0000e:
    case 0xef0000f: return 0xa0400001;
    case 0xe800006: return 0xa0800001;
    case 0xe800007: return 0xa0100006;
    case 0xef00010: return 0xa0400002;
    default: return defaultCode;
    }
}
