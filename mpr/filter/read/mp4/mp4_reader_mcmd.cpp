#include "mpr/filter/read/mp4/mp4_reader_mcmd.h"

#include "mpr/filter/mp4lib_if/mp4_mon_print.h"
#include "mpr/filter/read/mp4/mp4_read_records.h"
#include "mpr/utils/mpr_log.h"

namespace {
constexpr UInt32 kReaderLogMain = 104;

struct CodeRow {
    UInt32 from;
    UInt32 to;
};
// One row per lower-layer code; several families meet in one reader code.
constexpr CodeRow kCodeRows[] = {
    {0x0E200001, 0x54001022}, {0xC1000101, 0x54001022}, {0x0E400002, 0x54001023}, {0xC1000102, 0x54001023},
    {0x0E800007, 0x54001024}, {0xC1000103, 0x54001024}, {0x0E800006, 0x54001025}, {0xC1000104, 0x54001025},
    {0x0E900001, 0x54005001}, {0xB0008001, 0x54005001}, {0xC1000201, 0x54005001}, {0x0EF0000E, 0x54004004},
    {0xB0008002, 0x54004004}, {0xC1000202, 0x54004004}, {0x0EF0000F, 0x54004005}, {0xB0008003, 0x54004005},
    {0xC1000203, 0x54004005}, {0x0EF00010, 0x54005002}, {0xB0008004, 0x54005002}, {0xC1000204, 0x54005002},
    {0x0EF00011, 0x54005003}, {0xB0008005, 0x54005003}, {0xC1000205, 0x54005003}, {0xB0000001, 0x54001021},
    {0xB0000008, 0x54003002}, {0xB0002001, 0x54003002}, {0xB0002003, 0x54003002},
};
}  // namespace

Mp4ReaderMonCtrl Mp4ReaderMcmd::m_dbgMCtrl("MP4R", false);
Mp4ReaderMonCtrl Mp4ReaderMcmd::m_errMCtrl("MP4R", true);
Mp4ReaderMonCtrl Mp4ReaderMcmd::m_logMCtrl("MP4R", false);
Mp4ReaderMonCtrl Mp4ReaderMcmd::m_mcmdMCtrl("MP4R", false);
Mp4ReaderMonCtrl Mp4ReaderMcmd::m_fncMCtrl("MP4R", false);
MonFltTbl Mp4ReaderMcmd::m_Mp4RdFilter[6] = {{"Debug", Mp4ReaderMcmd::m_dbgMCtrl.GetEnableFlag()},
                                             {"Error", Mp4ReaderMcmd::m_errMCtrl.GetEnableFlag()},
                                             {"Log", Mp4ReaderMcmd::m_logMCtrl.GetEnableFlag()},
                                             {"MCmd", Mp4ReaderMcmd::m_mcmdMCtrl.GetEnableFlag()},
                                             {"Func", Mp4ReaderMcmd::m_fncMCtrl.GetEnableFlag()},
                                             {nullptr, nullptr}};
const MonCmdTbl Mp4ReaderMcmd::m_cmdSubTableMp4Rd[1] = {{nullptr, nullptr, nullptr}};

void Mp4ReaderMcmd::Init() {
    MonLib::AddFilterGroup("MP4R", m_Mp4RdFilter);
    MonLib::AddCmd("MP4R", &Mp4ReaderMcmd::Mp4Reader, "MP4 ReaderFilter TASK MONITER COMMAND\r\n");
}

int Mp4ReaderMcmd::Mp4Reader(long argc, char** argv) {
    return MonLib::ExecSubCmd(m_cmdSubTableMp4Rd, argc - 1, argv + 1);
}

namespace {
// The low 32 bits of a record's address, as the console shows addresses.
UInt32 address_of(const void* p) { return static_cast<UInt32>(reinterpret_cast<uintptr_t>(p)); }

void put_rule(const MonCtrl& c, const char* header) {
    c.PutStrLn(header);
    for (const char* h = header; *h != '\0'; ++h) c.PutChar('-');
    c.PutCrLf();
}
}  // namespace

void Mp4ReaderMcmd::PutAudioReadInfoList(const Mp4AudioReadInfo* ring, UInt32 ringSize, UInt32 start, UInt32 count) {
    const MonCtrl& c = m_dbgMCtrl;
    if (!c.GetEnable() || ring == nullptr || ringSize == 0) return;
    c.PutStr("\r\n***** AudioReadInfoList Count:");
    c.PutDecLn(count);
    put_rule(c, " infoAddr | Type aulength pts32 pts31_0  interleav ");
    for (UInt32 k = 0; k < count; ++k) {
        const Mp4AudioReadInfo& r = ring[(start + k) % ringSize];
        c.PutHex(8, address_of(&r));
        c.PutStr("| ");
        c.PutHex(2, r.info.infoType);
        c.PutStr("  ");
        c.PutHex(8, r.info.auDataLength);
        c.PutStr(" ");
        c.PutHex(1, r.info.flags & 1);
        c.PutStr("    ");
        c.PutHex(8, r.info.pts31_0);
        c.PutStr(" ");
        c.PutHexLn(1, r.readInfoKind);
    }
}

void Mp4ReaderMcmd::PutVideoReadInfoList(const Mp4VideoReadInfo* ring, UInt32 ringSize, UInt32 start, UInt32 count) {
    const MonCtrl& c = m_dbgMCtrl;
    if (!c.GetEnable() || ring == nullptr || ringSize == 0) return;
    c.PutStr("\r\n***** VideoReadInfoList Count:");
    c.PutDecLn(count);
    put_rule(c, " infoAddr | Type Unit aulength pts32 pts31_0  dts32 dts31_0  interleav ");
    for (UInt32 k = 0; k < count; ++k) {
        const Mp4VideoReadInfo& r = ring[(start + k) % ringSize];
        c.PutHex(8, address_of(&r));
        c.PutStr("| ");
        c.PutHex(2, r.info.infoType);
        c.PutStr("   ");
        c.PutHex(2, r.info.auNum);
        c.PutStr(" ");
        c.PutHex(8, r.info.auDataLength);
        c.PutStr(" ");
        c.PutHex(1, r.info.flags & 1);
        c.PutStr("    ");
        c.PutHex(8, r.info.pts31_0);
        c.PutStr(" ");
        c.PutHex(1, (r.info.flags >> 1) & 1);
        c.PutStr("    ");
        c.PutHex(8, r.info.dts31_0);
        c.PutStr(" ");
        c.PutHexLn(1, r.readInfoKind);
    }
}

void Mp4ReaderMcmd::PutOutBandData(const UInt8* bytes, UInt32 size) {
    const MonCtrl& c = m_dbgMCtrl;
    if (!c.GetEnable()) return;
    c.PutStr(" OutBandParamDataSize:");
    c.PutDecLn(size);
    c.PutStr(" OutBandParamData =>");
    for (UInt32 i = 0; bytes != nullptr && i < size; ++i) {
        c.PutHex(2, bytes[i]);
        c.PutSpace();
    }
    c.PutCrLf();
}

void Mp4RdPutLog(const char* text, int line) { mp4mon::PutLine(Mp4ReaderMcmd::m_logMCtrl, false, "[LOG]", line, text); }

void Mp4RdPutDbg(const char* text, int line) {
    mp4mon::PutLine(Mp4ReaderMcmd::m_dbgMCtrl, false, "[DEBUG]", line, text);
}

void Mp4RdPutDbgDec(const char* label, UInt32 value, int line) {
    mp4mon::PutDec(Mp4ReaderMcmd::m_dbgMCtrl, false, line, label, value);
}

void Mp4RdPutDbgHex(const char* label, UInt32 value, int line) {
    mp4mon::PutHex(Mp4ReaderMcmd::m_dbgMCtrl, false, line, label, value);
}

void Mp4RdPutErr(UInt32 level, UInt32 code, const char* file, int line) {
    mp4mon::PutErr(Mp4ReaderMcmd::m_errMCtrl, false, kReaderLogMain, level, code, file, line);
}

void Mp4RdLogEvent(UInt32 id, UInt32 a, UInt32 b) { log::Put(2, kReaderLogMain, id, a, b >> 16, b & 0xFFFF); }

UInt32 Mp4RdErrCnv(UInt32 code, UInt32 defaultCode) {
    if (code == 0) return 0;
    UInt32 result = defaultCode;
    for (const CodeRow& row : kCodeRows) {
        if (row.from == code) {
            result = row.to;
            break;
        }
    }
    Mp4RdPutDbgHex("Mp4MovieReader ErrCnv", result, __LINE__);
    return result;
}
