#include "mpr/codec/codec_mon_lib.h"

#include <cstdio>

#include "platform/bkup/bkup.h"
#include "mpr/codec/codec_drv.h"
#include "mpr/codec/codec_result.h"
#include "mpr/codec/codec_tables.h"
#include "mpr/utils/mpr_log.h"
#include "mpr/utils/mpr_util_lock.h"

namespace {

constexpr UInt32 kDetailLevel = 1;

const char* const kIfNames[CodecMonLib::kInterfaceNum] = {"MDecI/F", "SDecI/F", "MEncI/F", "SEncI/F", "CodecDrv",
                                                          "DummyAV", nullptr,   "ADecI/F", "HS I/F"};

struct LogIdName {
    UInt16 id;
    const char* name;
};

const LogIdName kLogIds[] = {
    {0x0001, "Command Return"},
    {0x1001, "Movie Decoder Enter"},
    {0x1002, "Movie Decoder Open"},
    {0x1003, "Movie Decoder Run"},
    {0x1004, "Movie Decoder Start"},
    {0x1005, "Movie Decoder Change Speed"},
    {0x1006, "Movie Decoder Next Frame"},
    {0x1007, "Movie Decoder Freeze"},
    {0x1008, "Movie Decoder Stop"},
    {0x1009, "Movie Decoder Exit"},
    {0x100A, "Movie Decoder Close"},
    {0x100B, "Movie Decoder Displayed"},
    {0x100C, "Movie Decoder Stream End"},
    {0x100D, "Movie Decoder Init. Table"},
    {0x100E, "Movie Decoder Set Enter Parameters"},
    {0x100F, "Movie Decoder Set Run Parameters"},
    {0x1010, "Movie Decoder Set Change Speed Parameters"},
    {0x1011, "Movie Decoder Hide to Show"},
    {0x1012, "Movie Decoder Show to Hide"},
    {0x1013, "Movie Decoder Video PI Consumed"},
    {0x1014, "Movie Decoder Audio PI Consumed"},
    {0x1015, "Movie Decoder Decode Error"},
    {0x1016, "Movie Decoder Next Thumbnail"},
    {0x1017, "Movie Decoder Set BB Play Movie Parameters"},
    {0x1018, "Movie Decoder Set BB Thumbnail Region Parameters"},
    {0x1019, "Movie Decoder Set BB Thumbnail Buffer Parameters"},
    {0x101A, "Movie Decoder Ready"},
    {0x101B, "Movie Decoder Set Picture Size"},
    {0x2001, "Still Decoder Still Decode"},
    {0x2002, "Still Decoder Set BB Play Still Frame Param"},
    {0x2003, "Still Decoder Set BB Play Still Buffer Param"},
    {0x2004, "Still Decoder Set Defined Picture Size Table"},
    {0x2005, "Still Decoder Select Defined Picture Size"},
    {0x2006, "Still Decoder Set Status Area Info."},
    {0x2007, "Resize Disp "},
    {0x2008, "Still Decoder Set BB Play Still"},
    {0x2009, "Still Decoder BB Resize"},
    {0x3001, "Movie Encoder Enter"},
    {0x3002, "Movie Encoder Open"},
    {0x3003, "Movie Encoder Run"},
    {0x3004, "Movie Encoder Next Photo-Movie"},
    {0x3005, "Movie Encoder Start"},
    {0x3006, "Movie Encoder Next Photo-Movie"},
    {0x3007, "Movie Encoder Stop"},
    {0x3008, "Movie Encoder Exit"},
    {0x3009, "Movie Encoder Close"},
    {0x300A, "Movie Encoder Init. Table"},
    {0x300B, "Movie Encoder Set Enter Parameters"},
    {0x300C, "Movie Encoder Set Run Parameters"},
    {0x300D, "Movie Encoder Camera Data Update"},
    {0x300E, "Movie Encoder Encode Error"},
    {0x300F, "Movie Encoder Fast-Rec Completed"},
    {0x3010, "Movie Encoder Face Set"},
    {0x3011, "Movie Encoder Set Face Param"},
    {0x3012, "Movie Encoder Face Num Update"},
    {0x4001, "Still Encoder Init."},
    {0x4002, "Still Encoder Set Read Pointer"},
    {0x4003, "Still Encoder Movie-Thumbnail Encoded"},
    {0x4004, "Still Encoder Set Init. Parameters"},
    {0x4005, "Still Encoder Buffer Config."},
    {0x4006, "Still Encoder Buffer Release"},
    {0x4007, "Still Encoder Still Encode"},
    {0x4008, ".thm Encode"},
    {0x4009, "Still Set Output"},
    {0x6001, "Audio Decoder Enter"},
    {0x6002, "Audio Decoder Open"},
    {0x6003, "Audio Decoder Run"},
    {0x6004, "Audio Decoder Start"},
    {0x6005, "Audio Decoder Change Speed"},
    {0x6006, "Audio Decoder Stop"},
    {0x6007, "Audio Decoder Exit"},
    {0x6008, "Audio Decoder Close"},
    {0x6009, "Audio Decoder Init. Table"},
    {0x600A, "Audio Decoder Set Enter Parameters"},
    {0x600B, "Audio Decoder Stream End"},
    {0x600C, "Audio Decoder Error"},
    {0x600D, "Audio Decoder Set Run Parameters"},
    {0x600E, "Audio Decoder Set Change Speed Parameters"},
    {0x7001, "Header Search Enter Param"},
    {0x7002, "Header Search Init Table "},
    {0x7003, "Header Search Run Param"},
    {0x7004, "Header Search Enter "},
    {0x7005, "Header Search Run "},
    {0x7006, "Header Search Stop "},
    {0x7007, "Header Search Exit "},
    {0x8001, "Effect Open"},
    {0x8002, "Effect Close "},
    {0x8003, "Effect Break"},
    {0x8004, "Effect Restart "},
    {0xF001, "AVCon Debug Open "},
    {0xF002, "AVCon Debug Read "},
    {0xF003, "AVCon Debug Write "},
    {0xF004, "AVCon Debug Close "},
    {0xF005, "Dummy Copy Region "},
    {0xF006, "Dummy Copy Region List"},
    {0xF007, "Dummy BB Still Disp "},
    {0xF008, "Dummy BB Copy Region "},
    {0xF009, "Dummy BB Exec Filter "},
    {0xF00A, "Dummy BB Exec Fill "},
    {0xF00B, "Dummy Still Paint Image "},
    {0xF00C, "Dummy Still Set Output "},
};
static_assert(sizeof kLogIds / sizeof kLogIds[0] == 101, "codec log ids");

void put_undefined(UInt32 value) {
    MonLib::PutStr("Undefined");
    MonLib::PutStr(" ( ");
    MonLib::PutHex(8, value);
    MonLib::PutStr("h");
    MonLib::PutStr(" )");
}

void put_parameter(UInt32 value) {
    MonLib::PutStr(" ( ");
    MonLib::PutHex(8, value);
    MonLib::PutStr("h )");
}

}  // namespace

bool CodecMonLib::m_filterFlag[kFilterNum] = {};
UInt8 CodecMonLib::m_debugFlag[kInterfaceNum] = {};
UInt8 CodecMonLib::m_ifListFlag = 0;
UInt8 CodecMonLib::m_imitation[kImitationNum] = {};
MonFltTbl CodecMonLib::m_codecFilter[kFilterNum + 1] = {
    {"DEBUG", &m_filterFlag[kFilterDebug]},     {"COMMAND", &m_filterFlag[kFilterCommand]},
    {"EVENT", &m_filterFlag[kFilterEvent]},     {"WARNING", &m_filterFlag[kFilterWarning]},
    {"ERROR", &m_filterFlag[kFilterError]},     {nullptr, nullptr},
};
MovieDecoderIf* CodecMonLib::mp_movieDecoderIf = nullptr;
void* CodecMonLib::mp_stillDecoderIf = nullptr;
MovieEncoderIf* CodecMonLib::mp_movieEncoderIf = nullptr;
void* CodecMonLib::mp_stillEncoderIf[2] = {};
void* CodecMonLib::mp_headerSearchIf = nullptr;
void* CodecMonLib::mp_audioDecoderIf = nullptr;
CodecLog* CodecMonLib::mp_codecLog[2] = {};
CodecMonLib::StillEncoderViewer CodecMonLib::s_stillViewer = nullptr;
CodecMonLib::StillEncoderAreas CodecMonLib::s_stillAreas = nullptr;

void CodecMonLib::Init() {
    MonLib::AddFilterGroup("CODEC", m_codecFilter);
    m_filterFlag[kFilterError] = true;
    m_filterFlag[kFilterWarning] = true;
    m_filterFlag[kFilterDebug] = false;
    m_filterFlag[kFilterCommand] = false;
    m_filterFlag[kFilterEvent] = false;
    for (UInt8& flag : m_debugFlag) flag = 0;
    m_ifListFlag = 0;
    LoadFilterFlags();
    for (UInt8& flag : m_imitation) flag = 0;
    mp_movieDecoderIf = nullptr;
    mp_stillDecoderIf = nullptr;
    mp_movieEncoderIf = nullptr;
    mp_stillEncoderIf[0] = mp_stillEncoderIf[1] = nullptr;
    mp_headerSearchIf = nullptr;
    mp_audioDecoderIf = nullptr;
    // The driver's logs, when it was opened before, stay known to the console.
    mp_codecLog[0] = CodecDrv::GetSendLog();
    mp_codecLog[1] = CodecDrv::GetRecvLog();
}

void CodecMonLib::LoadFilterFlags() {
    // Read from the store directly: a store without the item is the normal case and is not
    // to be reported (the backup library would log every such read as a store failure).
    UInt8 bits = 0;
    if (Bkup_pread(kFilterItem, &bits, 1) < 0) bits = 3;
    for (UInt32 i = 0; i < kFilterNum; ++i) m_filterFlag[i] = (bits >> i & 1) != 0;
}

void CodecMonLib::PutBinLog(UInt32 interfaceId, UInt32 kind, UInt32 code, UInt32 parameter) {
    if (interfaceId == kDummyAv) return;
    log::Put(kDetailLevel, kMainBase + interfaceId, kind, code & 0xFFFF, parameter >> 16, parameter & 0xFFFF);
}

void CodecMonLib::Trace(UInt32 interfaceId, UInt32 kind, UInt32 filter, const char* label, UInt32 code,
                        UInt32 parameter, UInt32 binLog) {
    if (binLog != 0) PutBinLog(interfaceId, kind, code, parameter);
    if (!m_filterFlag[filter]) return;
    PutIfTag(interfaceId);
    MonLib::PutStr(label);
    if (kind == kError || kind == kWarning) PutResultName(code);
    else if (kind == kEvent) PutEventName(code);
    else PutLogIdName(code);
    put_parameter(parameter);
    MonLib::PutCrLf();
}

void CodecMonLib::LogError(UInt32 i, UInt32 code, UInt32 p, UInt32 b) { Trace(i, kError, kFilterError, "[Error] ", code, p, b); }
void CodecMonLib::LogWarning(UInt32 i, UInt32 code, UInt32 p, UInt32 b) {
    Trace(i, kWarning, kFilterWarning, "[Warning] ", code, p, b);
}
void CodecMonLib::LogCommand(UInt32 i, UInt32 id, UInt32 p, UInt32 b) {
    Trace(i, kCommand, kFilterCommand, "[Command] ", id, p, b);
}
void CodecMonLib::LogCallback(UInt32 i, UInt32 id, UInt32 p, UInt32 b) {
    Trace(i, kCallback, kFilterCommand, "[Command] Callback of ", id, p, b);
}
void CodecMonLib::LogEvent(UInt32 i, UInt32 id, UInt32 p, UInt32 b) { Trace(i, kEvent, kFilterEvent, "[Event] ", id, p, b); }

void CodecMonLib::PutIfTag(UInt32 interfaceId) {
    MonLib::PutStr("[");
    PutIfName(interfaceId);
    MonLib::PutStr("]");
}

void CodecMonLib::PutIfName(UInt32 interfaceId) {
    if (interfaceId < kInterfaceNum && kIfNames[interfaceId] != nullptr) MonLib::PutStr(kIfNames[interfaceId]);
    else put_undefined(interfaceId);
}

void CodecMonLib::PutLogIdName(UInt32 logId) {
    for (const LogIdName& row : kLogIds) {
        if (row.id == logId) return static_cast<void>(MonLib::PutStr(row.name));
    }
    put_undefined(logId);
}

void CodecMonLib::PutResultName(UInt32 code) {
    const char* name = codec::GetResultName(code);
    if (name != nullptr) MonLib::PutStr(name);
    else put_undefined(code);
}

void CodecMonLib::PutEventName(UInt32 eventId) {
    if (eventId == kConstruct) MonLib::PutStr("Construct");
    else if (eventId == kDestruct) MonLib::PutStr("Destruct");
    else put_undefined(eventId);
}

bool CodecMonLib::DebugOn(UInt32 interfaceId) {
    return interfaceId < kInterfaceNum && m_debugFlag[interfaceId] != 0 && m_filterFlag[kFilterDebug];
}

void CodecMonLib::PutDebugPrefix(UInt32 interfaceId, int on) {
    if (on == 1) PutIfTag(interfaceId);
    if (on != 0) MonLib::PutStr("[Debug] ");
}

void CodecMonLib::TraceCallback(UInt32 interfaceId, const char* name) {
    if (!DebugOn(interfaceId)) return;
    PutDebugPrefix(interfaceId, 1);
    MonLib::PutStr(name);
    MonLib::PutStr("()\r\n");
}

void CodecMonLib::TraceCount(UInt32 interfaceId, const char* name, unsigned long count, bool hex) {
    if (!DebugOn(interfaceId)) return;
    PutDebugPrefix(interfaceId, 1);
    MonLib::PutStr(name);
    MonLib::PutStr("( ");
    const auto value = static_cast<UInt32>(count > 0xFFFFFFFFul ? 0xFFFFFFFFul : count);
    if (hex) {
        MonLib::PutHex(8, value);
        MonLib::PutStr("h");
    } else {
        MonLib::PutDec(value);
    }
    MonLib::PutStr(" )\r\n");
}

void CodecMonLib::PutNotPermitted() {
    MonLib::PutStr("Operation is not permitted now.");
    MonLib::PutCrLf();
}

void CodecMonLib::TranslateLog(UInt8 minute, UInt8 second, UInt8 millisecond, UInt8 category, UInt16 data0,
                               UInt16 data1, UInt16 data2, UInt16 data3) {
    MonLib::PutStr("\r\n*** Translation of Codec Log ***\r\n\r\n");
    char time[32];
    std::snprintf(time, sizeof time, "%u'%s%u.%03u\" : ", minute, second < 10 ? "0" : "", second, millisecond);
    MonLib::PutStr(time);
    auto i = static_cast<UInt8>(category - kMainBase);
    if (i <= 8) {
        PutIfName(i);
        MonLib::PutStr(" : ");
        switch (data0) {
        case kError: MonLib::PutStr("Error : "); PutResultName(data1); break;
        case kWarning: MonLib::PutStr("Warning : "); PutResultName(data1); break;
        case kCommand: MonLib::PutStr("Command : "); PutLogIdName(data1); break;
        case kCallback: MonLib::PutStr("Callback : "); PutLogIdName(data1); break;
        case kEvent: MonLib::PutStr("Event : "); PutEventName(data1); break;
        default: break;
        }
    } else {
        put_undefined(category);
        MonLib::PutStr(" ");
        MonLib::PutHex(4, data0);
        MonLib::PutStr("h ");
        MonLib::PutHex(4, data1);
        MonLib::PutStr("h");
    }
    put_parameter(UInt32{data2} * 65536 + data3);
    MonLib::PutStr("\r\n\r\n");
}

void CodecMonLib::SetCodecLog(UInt32 slot, CodecLog* log) {
    if (slot < 2) mp_codecLog[slot] = log;
}

void CodecMonLib::ShowCodecLogIds() {
    MonLib::PutStr("\r\n*** Codec Log ID ***\r\n\r\n");
    const char* const names[2] = {"ipcm Send", "ipcm Receive"};
    for (UInt32 slot = 0; slot < 2; ++slot) {
        char line[16];
        std::snprintf(line, sizeof line, "%2u : ", slot);
        MonLib::PutStr(line);
        MonLib::PutStr(names[slot]);
        MonLib::PutStr(" [ ");
        if (mp_codecLog[slot] != nullptr) {
            MonLib::PutHex(8, static_cast<UInt32>(reinterpret_cast<uintptr_t>(mp_codecLog[slot])));
            MonLib::PutStr("h");
        } else {
            MonLib::PutStr("Null");
        }
        MonLib::PutStr(" ]\r\n");
    }
    MonLib::PutCrLf();
}

void CodecMonLib::ViewCodecLog(UInt32 n) {
    if (n <= 1) {
        if (mp_codecLog[n] != nullptr) mp_codecLog[n]->Print();
        else ShowCodecLogIds();
        return;
    }
    ShowCodecLogIds();
    if (n != 2) return;
    for (CodecLog* log : mp_codecLog) {
        if (log != nullptr) log->Print();
    }
}

void CodecMonLib::ShowDebugFlags() {
    MonLib::PutStr("CODEC \"DEBUG\" LIST\r\n");
    for (UInt32 i = 0; i < kInterfaceNum; ++i) {
        MonLib::PutStr("  ");
        PutIfName(i);
        MonLib::PutStr(m_debugFlag[i] != 0 ? " ON" : " OFF");
        MonLib::PutCrLf();
    }
    MonLib::PutStr("  IFLIST ");
    MonLib::PutStr(m_ifListFlag != 0 ? " ON" : " OFF");
    MonLib::PutCrLf();
}

void CodecMonLib::SetDebugFlag(UInt32 interfaceId, UInt32 value) {
    if (interfaceId >= kInterfaceNum) return;
    m_debugFlag[interfaceId] = value != 0 ? 1 : 0;
    MonLib::PutStr("CODEC \"DEBUG\" \"");
    PutIfName(interfaceId);
    MonLib::PutStr("\"");
    MonLib::PutStr(value == 1 ? " ON" : " OFF");
    MonLib::PutCrLf();
}

void CodecMonLib::SetIfListFlag(UInt32 value) {
    m_ifListFlag = value != 0 ? 1 : 0;
    MonLib::PutStr("CODEC \"DEBUG\" \"IFLIST\"  ");
    MonLib::PutStr(value == 1 ? "ON" : "OFF");
    MonLib::PutCrLf();
}

void CodecMonLib::ShowImitation() {
    static const char* const names[kImitationNum] = {"Audio Decode    ", "Make .thm       ", "Make Photo-Movie",
                                                     "Baseband Capture"};
    MonLib::PutCrLf();
    for (UInt32 i = 0; i < kImitationNum; ++i) {
        MonLib::PutStr("IMITATION_TYPE[ ");
        MonLib::PutStr(names[i]);
        MonLib::PutStr(" ] : ");
        MonLib::PutStr(m_imitation[i] != 0 ? "On" : "Off");
        MonLib::PutCrLf();
    }
}

void CodecMonLib::PutSigned64(Int64 value) {
    constexpr Int64 kLimit = 0xFFFFFFFFLL;
    if (value > kLimit || value < -kLimit) {
        MonLib::PutStr("Over Flow 32 bits");
        return;
    }
    if (value < 0) MonLib::PutStr("-");
    MonLib::PutDec(static_cast<UInt32>(value < 0 ? -value : value));
}

void CodecMonLib::ViewCodec() {
    MonLib::PutStr("\r\n*** Codec ***\r\n\r\n");
    const struct {
        const char* label;
        const void* object;
    } rows[] = {
        {"+ MovieDecoderIf : ", mp_movieDecoderIf},       {"+ AudioDecoderIf : ", mp_audioDecoderIf},
        {"+ StillDecoderIf : ", mp_stillDecoderIf},       {"+ MovieEncoderIf : ", mp_movieEncoderIf},
        {"+ StillEncoderIf[0] : ", mp_stillEncoderIf[0]}, {"+ StillEncoderIf[1] : ", mp_stillEncoderIf[1]},
        {"+ HeaderSearchIf : ", mp_headerSearchIf},
    };
    for (const auto& row : rows) {
        MonLib::PutStr(row.label);
        if (row.object != nullptr) {
            MonLib::PutHex(8, static_cast<UInt32>(reinterpret_cast<uintptr_t>(row.object)));
            MonLib::PutStr("h");
        } else {
            MonLib::PutStr("Null");
        }
        MonLib::PutCrLf();
    }
    MonLib::PutCrLf();
}

void CodecMonLib::PutArea(const CodecAreaInfo& area, const char* indent) {
    char line[96];
    MonLib::PutStr(indent);
    std::snprintf(line, sizeof line, "| + Top Address      : %08Xh ( Physical : %08Xh )\r\n",
                  static_cast<UInt32>(area.topAddress), area.PhysicalTop());
    MonLib::PutStr(line);
    MonLib::PutStr(indent);
    std::snprintf(line, sizeof line, "| + Size             : %08Xh ( %u )\r\n", area.size, area.size);
    MonLib::PutStr(line);
    MonLib::PutStr(indent);
    std::snprintf(line, sizeof line, "| + Vir.-Phy. Offset : %08Xh ( ", static_cast<UInt32>(area.virtualPhysicalOffset));
    MonLib::PutStr(line);
    PutSigned64(area.virtualPhysicalOffset);
    MonLib::PutStr(" )\r\n");
}

void CodecMonLib::PutTableArea(const CodecAreaInfo& area, UInt32 entrySize, const char* indent) {
    char line[160];
    MonLib::PutStr(indent);
    std::snprintf(line, sizeof line, "| + Top Address      : %08Xh ( Physical : %08Xh )\r\n",
                  static_cast<UInt32>(area.topAddress), area.PhysicalTop());
    MonLib::PutStr(line);
    MonLib::PutStr(indent);
    std::snprintf(line, sizeof line, "| + Index Num.       : %u\r\n", area.size);
    MonLib::PutStr(line);
    UInt64 bytes = UInt64{entrySize} * area.size;
    MonLib::PutStr(indent);
    std::snprintf(line, sizeof line, "| | + Size           : %Xh ( %u ) x %u = %llXh ( %llu )\r\n", entrySize, entrySize,
                  area.size, static_cast<unsigned long long>(bytes), static_cast<unsigned long long>(bytes));
    MonLib::PutStr(line);
    MonLib::PutStr(indent);
    std::snprintf(line, sizeof line, "| + Vir.-Phy. Offset : %08Xh ( ", static_cast<UInt32>(area.virtualPhysicalOffset));
    MonLib::PutStr(line);
    PutSigned64(area.virtualPhysicalOffset);
    MonLib::PutStr(" )\r\n");
}

void CodecMonLib::PutPlaySpeed(UInt32 m, UInt32 n) {
    if (m == 0 && n == 0) {
        MonLib::PutStr("Normal (x1)");
    } else if (m == 255 && n == 255) {
        MonLib::PutStr("Pause");
    } else {
        MonLib::PutStr("x ");
        MonLib::PutDec(m);
        MonLib::PutStr("/");
        MonLib::PutDec(n);
    }
}

void CodecMonLib::PutDecWidth(UInt32 value, UInt32 width) {
    char text[16];
    std::snprintf(text, sizeof text, "%*u", static_cast<int>(width > 10 ? 10 : width), value);
    MonLib::PutStr(text);
}

void CodecMonLib::DumpMemory(const void* start, UInt32 size, bool relative, bool banner) {
    char line[128];
    const auto from = reinterpret_cast<uintptr_t>(start);
    if (banner) {
        std::snprintf(line, sizeof line, "\r\n*** Dump [ Start Address : %08Xh, Size : %u ( %08Xh ) Byte ] ***\r\n\r\n",
                      static_cast<UInt32>(from), size, size);
        MonLib::PutStr(line);
    }
    const uintptr_t first = relative ? from : from & ~uintptr_t{15};
    const uintptr_t end = from + size;
    for (uintptr_t at = first, n = 0; at < end; at += 16, ++n) {
        if (n % 16 == 0) {
            while (MonLib::WaitOutput() == 0) MprUtil_SleepMilli(100);
            MonLib::PutStr("\r\nAddress  : ");
            for (int c = 0; c < 16; ++c) {
                std::snprintf(line, sizeof line, "%02X ", c);
                MonLib::PutStr(line);
            }
            MonLib::PutStr("  0123456789ABCDEF\r\n");
            for (int c = 0; c < 77; ++c) MonLib::PutChar('-');
            MonLib::PutCrLf();
        }
        std::snprintf(line, sizeof line, "%08X : ", static_cast<UInt32>(relative ? at - first : at));
        MonLib::PutStr(line);
        char text[17] = {};
        for (int c = 0; c < 16; ++c) {
            const uintptr_t p = at + static_cast<uintptr_t>(c);
            const bool inside = p >= from && p < end;
            const UInt8 b = inside ? *reinterpret_cast<const UInt8*>(p) : 0;
            if (inside) std::snprintf(line, sizeof line, "%02X ", b);
            else std::snprintf(line, sizeof line, "   ");
            MonLib::PutStr(line);
            text[c] = inside ? (b >= 32 && b <= 126 ? static_cast<char>(b) : '.') : ' ';
        }
        MonLib::PutStr("  ");
        MonLib::PutStr(text);
        MonLib::PutCrLf();
    }
}
