// The content-copy filters' consoles, print channels and event-log records.
#include "mpr/filter/copy/content_copy_mon.h"

#include "mpr/utils/mpr_log.h"

namespace {

constexpr UInt32 kKindDetail = 1;  // dropped while the log mask is 0
constexpr UInt32 kKindTrace = 2;
constexpr UInt32 kKindError = 16;
constexpr UInt32 kSubError = 1;
constexpr UInt32 kSubLocation = 2;
constexpr UInt32 kSubCommand = 3;
constexpr UInt32 kSubState = 4;
constexpr UInt32 kSubEnter = 5;
constexpr UInt32 kSubLeave = 6;
constexpr UInt32 kSubEnd = 0x1001;

void put(const ContentCopyTraceModule& m, UInt32 kind, UInt32 sub, UInt32 d1, UInt32 d2, UInt32 d3) {
    log::Put(kind, m.main, sub, d1 & 0xFFFF, d2 & 0xFFFF, d3 & 0xFFFF);
}

const char* buffer_event(UInt32 event) { return event == 0x2001 ? "EVT_ERROR" : nullptr; }
const char* reader_event(UInt32 event) {
    switch (event) {
        case 0x2001: return "EVT_ERROR";
        case 0x2002: return "EVT_READ_END";
        default: return nullptr;
    }
}
const char* writer_event(UInt32 event) {
    switch (event) {
        case 0x2001: return "EVT_ERROR";
        case 0x2002: return "EVT_WRITE_END";
        case 0x2003: return "EVT_DUBBING_PROGRESS";
        default: return nullptr;
    }
}

void put_name(const MonCtrl& channel, const char* name, UInt32 code) {
    if (name != nullptr) {
        channel.PutStr(name);
    } else {
        channel.PutHex0x(code);
    }
}

int show(const MonCtrl& cmd, const char* name) {
    cmd.PutStr(name);
    cmd.PutStr(" SHOW : ");
    cmd.PutCrLf();
    return 1;
}

}  // namespace

// ---- records and lines ------------------------------------------------------------------------

const char* ContentCopyTrace::CommandName(UInt32 code) {
    switch (code) {
        case 0x1001: return "CMD_RUN";
        case 0x1002: return "CMD_STOP";
        case 0x3001: return "LOCAL_CMD_TERMINATE";
        default: return nullptr;
    }
}

void ContentCopyTrace::PutResult(const MonCtrl& channel, UInt32 code) {
    put_name(channel, code == 0 ? "ER_OK" : nullptr, code);
}

void ContentCopyTrace::Enter(const ContentCopyTraceModule& m, UInt32 operation) {
    put(m, kKindDetail, kSubEnter, operation, 0, 0);
}

void ContentCopyTrace::Leave(const ContentCopyTraceModule& m, UInt32 operation, UInt32 result) {
    put(m, kKindDetail, kSubLeave, operation, result >> 16, result);
}

void ContentCopyTrace::Command(const ContentCopyTraceModule& m, UInt32 step, UInt32 code) {
    put(m, kKindTrace, kSubCommand, step, code >> 16, code);
    if (!m.msg->GetEnable()) return;
    static const char* const kHeads[] = {"", "[Command] Control ", "[Command] Receive ", "[Command] Callback of ",
                                         "[Event] Notify "};
    m.cmd->PutTag();
    m.cmd->PutStr(kHeads[step <= STEP_NOTIFY ? step : 0]);
    put_name(*m.cmd, step == STEP_NOTIFY ? m.eventName(code) : CommandName(code), code);
    m.cmd->PutCrLf();
}

void ContentCopyTrace::State(const ContentCopyTraceModule& m, UInt32 from, UInt32 to) {
    put(m, kKindTrace, kSubState, from, to, 0);
    if (!m.dbg->GetEnable()) return;
    m.cmd->PutTag();
    m.cmd->PutStr(" m_state         : 0x");
    m.cmd->PutHex(8, from);
    m.cmd->PutStr(" -> 0x");
    m.cmd->PutHex(8, to);
    m.cmd->PutCrLf();
}

void ContentCopyTrace::Error(const ContentCopyTraceModule& m, const char* message, UInt32 code, UInt32 line) {
    put(m, kKindError, kSubError, code >> 16, code, 0);
    put(m, kKindTrace, kSubLocation, kSourceFileId, line, 0);
    if (!m.err->GetEnable()) return;
    m.cmd->PutTag();
    m.cmd->PutStr("[Error] ");
    if (message != nullptr) {
        m.cmd->PutStr(message);
        m.cmd->PutStr(" ");
    }
    PutResult(*m.cmd, code);
    m.cmd->PutStr(" ");
    m.cmd->PutStr(m.source);
    m.cmd->PutStr("(");
    m.cmd->PutDec(line);
    m.cmd->PutStr(")");
    m.cmd->PutCrLf();
}

void ContentCopyTrace::End(const ContentCopyTraceModule& m, const char* text) {
    put(m, kKindDetail, kSubEnd, 0, 0, 0);
    if (!m.msg->GetEnable()) return;
    m.cmd->PutTag();
    m.cmd->PutStr(text);
    m.cmd->PutCrLf();
}

// ---- the three modules ------------------------------------------------------------------------

MonCtrl ContentCopyBufferMon::m_monCmd("CNTBUF", true);
MonCtrl ContentCopyBufferMon::m_monErr("CNTBUF", false);
MonCtrl ContentCopyBufferMon::m_monMsg("CNTBUF", false);
MonCtrl ContentCopyBufferMon::m_monDbg("CNTBUF", false);
MonFltTbl ContentCopyBufferMon::m_fltdesc[4] = {{"ERR", ContentCopyBufferMon::m_monErr.GetEnableFlag()},
                                                {"MSG", ContentCopyBufferMon::m_monMsg.GetEnableFlag()},
                                                {"DBG", ContentCopyBufferMon::m_monDbg.GetEnableFlag()},
                                                {nullptr, nullptr}};
const ContentCopyTraceModule ContentCopyBufferMon::m_module = {
    "CNTBUF", 151, &m_monCmd, &m_monErr, &m_monMsg, &m_monDbg, "buffer/content/base/baseContentCopyBufferFilter",
    &buffer_event};

MonCtrl ContentCopyReaderMon::m_monCmd("CNTRD", true);
MonCtrl ContentCopyReaderMon::m_monErr("CNTRD", false);
MonCtrl ContentCopyReaderMon::m_monMsg("CNTRD", false);
MonCtrl ContentCopyReaderMon::m_monDbg("CNTRD", false);
MonFltTbl ContentCopyReaderMon::m_fltdesc[4] = {{"ERR", ContentCopyReaderMon::m_monErr.GetEnableFlag()},
                                                {"MSG", ContentCopyReaderMon::m_monMsg.GetEnableFlag()},
                                                {"DBG", ContentCopyReaderMon::m_monDbg.GetEnableFlag()},
                                                {nullptr, nullptr}};
const ContentCopyTraceModule ContentCopyReaderMon::m_module = {
    "CNTRD", 150, &m_monCmd, &m_monErr, &m_monMsg, &m_monDbg, "read/content/base/baseContentCopyReaderFilter",
    &reader_event};

MonCtrl ContentCopyWriterMon::m_monCmd("CNTWT", true);
MonCtrl ContentCopyWriterMon::m_monErr("CNTWT", false);
MonCtrl ContentCopyWriterMon::m_monMsg("CNTWT", false);
MonCtrl ContentCopyWriterMon::m_monDbg("CNTWT", false);
MonFltTbl ContentCopyWriterMon::m_fltdesc[4] = {{"ERR", ContentCopyWriterMon::m_monErr.GetEnableFlag()},
                                                {"MSG", ContentCopyWriterMon::m_monMsg.GetEnableFlag()},
                                                {"DBG", ContentCopyWriterMon::m_monDbg.GetEnableFlag()},
                                                {nullptr, nullptr}};
const ContentCopyTraceModule ContentCopyWriterMon::m_module = {
    "CNTWT", 152, &m_monCmd, &m_monErr, &m_monMsg, &m_monDbg, "write/content/base/baseContentCopyWriterFilter",
    &writer_event};

const MonCmdTbl ContentCopyBufferMcmd::m_cmdSubTbl[2] = {{"SHOW", &ContentCopyBufferMcmd::Show, "SHOW"},
                                                         {nullptr, nullptr, nullptr}};
BaseContentCopyBufferFilter* ContentCopyBufferMcmd::mp_ContentCopyBuffer = nullptr;
void ContentCopyBufferMcmd::Init() {
    // The command table outlives a restart of the console, its filter groups do not.
    static bool added = false;
    if (!added) added = MonLib::AddCmd("CNTBUF", &ContentCopyBufferMcmd::ExecCmd, "CNTBUF") != 0;
    MonLib::AddFilterGroup("CNTBUF", ContentCopyBufferMon::m_fltdesc);
    ContentCopyBufferMon::m_monErr.SetEnable(true);
    ContentCopyBufferMon::m_monMsg.SetEnable(false);
    ContentCopyBufferMon::m_monDbg.SetEnable(false);
}
int ContentCopyBufferMcmd::ExecCmd(long argc, char** argv) { return MonLib::ExecSubCmd(m_cmdSubTbl, argc - 1, argv + 1); }
int ContentCopyBufferMcmd::Show(long, char**) { return show(ContentCopyBufferMon::m_monCmd, "CNTBUF"); }

const MonCmdTbl ContentCopyReaderMcmd::m_cmdSubTbl[2] = {{"SHOW", &ContentCopyReaderMcmd::Show, "SHOW"},
                                                         {nullptr, nullptr, nullptr}};
BaseContentCopyReaderFilter* ContentCopyReaderMcmd::mp_ContentCopyReader = nullptr;
void ContentCopyReaderMcmd::Init() {
    // The command table outlives a restart of the console, its filter groups do not.
    static bool added = false;
    if (!added) added = MonLib::AddCmd("CNTRD", &ContentCopyReaderMcmd::ExecCmd, "CNTRD") != 0;
    MonLib::AddFilterGroup("CNTRD", ContentCopyReaderMon::m_fltdesc);
    ContentCopyReaderMon::m_monErr.SetEnable(true);
    ContentCopyReaderMon::m_monMsg.SetEnable(false);
    ContentCopyReaderMon::m_monDbg.SetEnable(false);
}
int ContentCopyReaderMcmd::ExecCmd(long argc, char** argv) { return MonLib::ExecSubCmd(m_cmdSubTbl, argc - 1, argv + 1); }
int ContentCopyReaderMcmd::Show(long, char**) { return show(ContentCopyReaderMon::m_monCmd, "CNTRD"); }

const MonCmdTbl ContentCopyWriterMcmd::m_cmdSubTbl[2] = {{"SHOW", &ContentCopyWriterMcmd::Show, "SHOW"},
                                                         {nullptr, nullptr, nullptr}};
BaseContentCopyWriterFilter* ContentCopyWriterMcmd::mp_ContentCopyWriter = nullptr;
void ContentCopyWriterMcmd::Init() {
    // The command table outlives a restart of the console, its filter groups do not.
    static bool added = false;
    if (!added) added = MonLib::AddCmd("CNTWT", &ContentCopyWriterMcmd::ExecCmd, "CNTWT") != 0;
    MonLib::AddFilterGroup("CNTWT", ContentCopyWriterMon::m_fltdesc);
    ContentCopyWriterMon::m_monErr.SetEnable(true);
    ContentCopyWriterMon::m_monMsg.SetEnable(false);
    ContentCopyWriterMon::m_monDbg.SetEnable(false);
}
int ContentCopyWriterMcmd::ExecCmd(long argc, char** argv) { return MonLib::ExecSubCmd(m_cmdSubTbl, argc - 1, argv + 1); }
int ContentCopyWriterMcmd::Show(long, char**) { return show(ContentCopyWriterMon::m_monCmd, "CNTWT"); }
