#include "mpr/filter/mux/base/base_multiplex_filter.h"

#include <cstdint>

#include "flashbackup/backuplib/backup_lib.h"
#include "mpr/filter/base_list.h"
#include "mpr/utils/mpr_log.h"

const char* const BaseMultiplexFilter::m_strMuxStateStop = "ST_STOP";
const char* const BaseMultiplexFilter::m_strMuxStateRun = "ST_RUN";
const char* const BaseMultiplexFilter::m_strMuxStateInternalStop = "ST_INTERNALSTOP";
const char* const BaseMultiplexFilter::m_strMuxStateTerminate = "ST_TERMINATE";
const char* const BaseMultiplexFilter::m_strMuxCommandNull = "CMD_MUX_NULL";
const char* const BaseMultiplexFilter::m_strMuxCommandRun = "CMD_MUX_RUN";
const char* const BaseMultiplexFilter::m_strMuxCommandStop = "CMD_MUX_STOP";
const char* const BaseMultiplexFilter::m_strMuxCommandForceStop = "CMD_MUX_FORCE_STOP";
const char* const BaseMultiplexFilter::m_strMuxEventError = "EVT_MUX_ERROR";
const char* const BaseMultiplexFilter::m_strMuxEventTerminate = "LOCAL_EVT_MUX_TERMINATE";

namespace {

constexpr const char* kMuxPrefix = "[MUX][BASE]";

void mux_trace(UInt32 sub, UInt32 a, UInt32 b) { log::Put(2, BaseMultiplexFilter::kLogMain, sub, a, b, 0); }

void mux_info(const char* label, const char* name) {
    if (!BaseMultiplexMcmd::m_monFlagInfo) return;
    MonLib::PutStr(kMuxPrefix);
    MonLib::PutStr(label);
    MonLib::PutStr(name);
    MonLib::PutCrLf();
}

}  // namespace

BaseMultiplexFilter::BaseMultiplexFilter(ThreadInfo::Tid tid)
    : BaseThreadFilter(tid, 1, 4), mb_isDetectTerminate(false), mb_IsCmdStop(false) {
    m_filterState = ST_STOP;
    StartThread();
    mux_trace(256, 0, 0);
    BaseMultiplexMcmd::mp_baseMultiplexFilter = this;
}

BaseMultiplexFilter::~BaseMultiplexFilter() {
    mux_trace(257, 0, 0);
    BaseMultiplexMcmd::mp_baseMultiplexFilter = nullptr;
}

const char* BaseMultiplexFilter::StateName(UInt32 state) {
    switch (state) {
        case ST_STOP: return m_strMuxStateStop;
        case ST_RUN: return m_strMuxStateRun;
        case ST_INTERNALSTOP: return m_strMuxStateInternalStop;
        case ST_TERMINATE: return m_strMuxStateTerminate;
        default: return "ST_UNKNOWN";
    }
}

const char* BaseMultiplexFilter::CommandName(UInt32 command) {
    switch (command) {
        case CMD_MUX_NULL: return m_strMuxCommandNull;
        case CMD_MUX_RUN: return m_strMuxCommandRun;
        case CMD_MUX_STOP: return m_strMuxCommandStop;
        case CMD_MUX_FORCE_STOP: return m_strMuxCommandForceStop;
        case EVT_MUX_ERROR: return m_strMuxEventError;
        case LOCAL_EVT_MUX_TERMINATE: return m_strMuxEventTerminate;
        default: return "CMD_MUX_UNKNOWN";
    }
}

UInt32 BaseMultiplexFilter::Control(UInt32 command) {
    if (command != CMD_MUX_RUN && command != CMD_MUX_STOP && command != CMD_MUX_FORCE_STOP &&
        command != LOCAL_EVT_MUX_TERMINATE)
        return ER_CONTROL_CODE;
    if (!SetCommand(command, kWaitForever)) return ER_CONTROL;
    return 0;
}

void BaseMultiplexFilter::Terminate() {
    if (!mb_isDetectTerminate) {
        int refusals = 0;
        while (Control(LOCAL_EVT_MUX_TERMINATE) != 0) {
            if (++refusals > 102) {
                Error(529, " Terminate Command Rejected ", ER_CONTROL, __LINE__);
                break;
            }
            Sleep(100);
        }
    }
    JoinThread();
}

void BaseMultiplexFilter::PrintStatus() const {
    MonLib::PutStr(" BaseMultiplexFilter::m_state = ");
    MonLib::PutStr(StateName(m_filterState));
    MonLib::PutCrLf();
}

void BaseMultiplexFilter::SetState(UInt32 state) {
    if (state == m_filterState) return;
    if (BaseMultiplexMcmd::m_monFlagInfo) {
        MonLib::PutStr(kMuxPrefix);
        MonLib::PutStr("Change State     : ");
        MonLib::PutStr(StateName(m_filterState));
        MonLib::PutStr(" -> ");
        MonLib::PutStr(StateName(state));
        MonLib::PutCrLf();
    }
    mux_trace(261, m_filterState, state);
    m_filterState = state;
}

void BaseMultiplexFilter::Report(UInt32 event, UInt32 result) {
    if (BaseMultiplexMcmd::m_monFlagInfo) {
        MonLib::PutStr(kMuxPrefix);
        MonLib::PutStr("CallBack Command : ");
        MonLib::PutStr(CommandName(event));
        MonLib::PutStr("  errCd : 0x");
        MonLib::PutHex(8, result);
        MonLib::PutCrLf();
    }
    mux_trace(260, event, result);
    UInt32 param = result;
    Callback(event, &param, sizeof param, false);
}

void BaseMultiplexFilter::Error(UInt32 record, const char* text, UInt32 code, int line) {
    if (BaseMultiplexMcmd::m_monFlagErr) {
        MonLib::PutStr(kMuxPrefix);
        MonLib::PutStr(" Error ");
        MonLib::PutStr(text);
        MonLib::PutStr(" errcd : 0x");
        MonLib::PutHex(8, code);
        MonLib::PutStr(" line : ");
        MonLib::PutDec(static_cast<UInt32>(line));
        MonLib::PutCrLf();
    }
    log::Put(0x10, kLogMain, record, m_filterState, code >> 16, code & 0xFFFF);
}

const FilterMachine<BaseMultiplexFilter>& BaseMultiplexFilter::Machine() {
    using M = FilterMachine<BaseMultiplexFilter>;
    using F = BaseMultiplexFilter;
    static const M::Transition kTransitions[] = {
        {CMD_MUX_RUN, M::In(ST_STOP),
         [](F& f, UInt32) {
             f.mb_IsCmdStop = false;
             UInt32 rc = f.Run();
             if (rc == 0)
                 f.SetState(ST_RUN);
             else
                 f.Error(514, "RecvRunCommand() - Run()", rc, __LINE__);
             return rc;
         },
         M::kSameState, true},
        {CMD_MUX_RUN, M::In(ST_RUN, ST_INTERNALSTOP),
         [](F& f, UInt32) { return f.Refuse(515, "RecvRunCommand() - Illegal Cmd", ER_RUN_RUNNING, __LINE__); },
         M::kSameState, true},
        {CMD_MUX_RUN, M::kAnyState,
         [](F& f, UInt32) { return f.Refuse(516, "RecvRunCommand() - Illegal State", ER_RUN_TERMINATED, __LINE__); },
         M::kSameState, true},
        // A stop while running is noted; the pacing step stops at the end of the stream's
        // current part and answers it.
        {CMD_MUX_STOP, M::In(ST_RUN),
         [](F& f, UInt32) {
             f.mb_IsCmdStop = true;
             return UInt32{0};
         },
         M::kSameState, false},
        {CMD_MUX_STOP, M::In(ST_STOP),
         [](F& f, UInt32) { return f.Refuse(518, "RecvStopCommand() - Illegal Cmd", ER_STOP_STOPPED, __LINE__); },
         M::kSameState, true},
        {CMD_MUX_STOP, M::In(ST_INTERNALSTOP),
         [](F& f, UInt32) {
             UInt32 rc = f.Stop();
             if (rc != 0) f.Error(517, "RecvStopCommand() - Stop()", rc, __LINE__);
             return rc;
         },
         ST_STOP, true},
        {CMD_MUX_STOP, M::kAnyState,
         [](F& f, UInt32) { return f.Refuse(519, "RecvStopCommand() - Illegal State", ER_STOP_TERMINATED, __LINE__); },
         M::kSameState, true},
        {CMD_MUX_FORCE_STOP, M::In(ST_STOP), nullptr, M::kSameState, true},
        {CMD_MUX_FORCE_STOP, M::In(ST_RUN, ST_INTERNALSTOP),
         [](F& f, UInt32) {
             UInt32 rc = f.ForceStop();
             if (rc != 0) f.Error(520, "RecvForceStopCommand() - ForceStop()", rc, __LINE__);
             f.mb_IsCmdStop = false;
             return rc;
         },
         ST_STOP, true},
        {CMD_MUX_FORCE_STOP, M::kAnyState,
         [](F& f, UInt32) {
             return f.Refuse(522, "RecvForceStopCommand() - Illegal State", ER_FORCE_STOP_TERMINATED, __LINE__);
         },
         M::kSameState, true},
        {LOCAL_EVT_MUX_TERMINATE, M::kAnyState, nullptr, ST_TERMINATE, false},
    };
    static const M::Step kSteps[] = {
        {ST_STOP, nullptr, false},
        {ST_INTERNALSTOP, nullptr, false},
        {ST_RUN, [](F& f) { return f.ModeRunProcess(); }, false},
        {ST_TERMINATE, nullptr, true},
    };
    static const M kMachine{
        .transitions = kTransitions,
        .steps = kSteps,
        // A state the machine does not know: stopped, and the owner told.
        .otherState =
            [](F& f) {
                f.SetState(ST_STOP);
                f.Stop();
                f.Error(513, "Status Error ", ER_ILLEGAL_STATE, __LINE__);
                f.Report(EVT_MUX_ERROR, ER_ILLEGAL_STATE);
                return kWaitForever;
            },
        .received =
            [](F& f, UInt32 command) {
                mux_info("Recieve Command  : ", CommandName(command));
                mux_trace(258, command, f.m_filterState);
            },
        .unknownCommand =
            [](F& f, UInt32) {
                f.Error(512, "recvCmd - IllegalCmd", ER_ILLEGAL_CMD, __LINE__);
                f.Report(EVT_MUX_ERROR, ER_ILLEGAL_CMD);
            },
        .enter = [](F& f, UInt32 state) { f.SetState(state); },
        .answer = [](F& f, UInt32 command, UInt32 result) { f.Report(command, result); },
        .ended =
            [](F& f) {
                mux_trace(259, 0, 0);
                f.mb_isDetectTerminate = true;
                return UInt32{0};
            },
    };
    return kMachine;
}

UInt32 BaseMultiplexFilter::Main() {
    mb_IsCmdStop = false;
    return RunMachine(Machine());
}

// One pacing step; gives the next command wait.
int BaseMultiplexFilter::ModeRunProcess() {
    UInt32 status = 1;
    UInt32 code = CheckExecutableMultiplex(&status);
    if (code != 0) {
        Error(525, "ModeRunProcess() - CheckExecutableMultiplex()", code, __LINE__);
    } else if (status == 1) {
        return 100;
    } else if (status != 0) {
        code = ER_EXECUTABLE_STATUS;
        Error(526, "ModeRunProcess() - Multiplex() - IllegalState", code, __LINE__);
    } else {
        UInt32 end = 0;
        code = Multiplex(&end);
        if (code != 0) {
            Error(523, "ModeRunProcess() - Multiplex()", code, __LINE__);
        } else if (end == 0) {
            return 0;
        } else if (end != 1) {
            code = ER_MULTIPLEX_END;
            Error(524, "ModeRunProcess() - Multiplex() - IllegalState", code, __LINE__);
        } else {
            if (mb_IsCmdStop) {
                SetState(ST_STOP);
                UInt32 rc = Stop();
                if (rc != 0) Error(527, "ModeRunProcess() - Stop()", rc, __LINE__);
                Report(CMD_MUX_STOP, rc);
            } else {
                SetState(ST_INTERNALSTOP);
            }
            return kWaitForever;
        }
    }
    if (mb_IsCmdStop) {
        SetState(ST_STOP);
        Stop();
        Report(CMD_MUX_STOP, code);
    } else {
        SetState(ST_INTERNALSTOP);
        log::Put(0x10, kLogMain, 528, m_filterState, code >> 16, code & 0xFFFF);
        Report(EVT_MUX_ERROR, code);
    }
    return kWaitForever;
}

UInt32 BaseMultiplexFilter::Refuse(UInt32 record, const char* text, UInt32 code, int line) {
    Error(record, text, code, line);
    return code;
}

// ---- console ----------------------------------------------------------------------------------

BaseMultiplexFilter* BaseMultiplexMcmd::mp_baseMultiplexFilter = nullptr;
bool BaseMultiplexMcmd::m_monFlagErr = true;
bool BaseMultiplexMcmd::m_monFlagInfo = true;
bool BaseMultiplexMcmd::m_monFlagFuncInOut = false;
MonFltTbl BaseMultiplexMcmd::m_fltTbl[4] = {{"Error", &BaseMultiplexMcmd::m_monFlagErr},
                                            {"Info", &BaseMultiplexMcmd::m_monFlagInfo},
                                            {"Funcinout", &BaseMultiplexMcmd::m_monFlagFuncInOut},
                                            {nullptr, nullptr}};
const MonCmdTbl BaseMultiplexMcmd::m_cmdSubTbl[3] = {
    {"INFO", &BaseMultiplexMcmd::Info, "Display Base Multiplex Filter Infomation"},
    {"Control", &BaseMultiplexMcmd::ControlCmd, "---"},
    {nullptr, nullptr, nullptr}};

void BaseMultiplexMcmd::Init() {
    UInt8 level = 0;
    if (BackupLib::GetEepData(BaseMultiplexFilter::kConsoleLevelItem, 1, &level) != 0) level = 0;
    m_monFlagErr = level >= 1 && level <= 4;
    m_monFlagInfo = level >= 2 && level <= 4;
    m_monFlagFuncInOut = level == 4;
    MonLib::AddCmd("BASEM", &BaseMultiplexMcmd::MonBaseMux, "BaseMultiplexFilter Moniter Command\r\n");
    MonLib::AddFilterGroup("BASEM", m_fltTbl);
}

int BaseMultiplexMcmd::MonBaseMux(long argc, char** argv) {
    for (long i = 0; i < argc; ++i) {
        MonLib::PutStr(argv[i]);
        MonLib::PutSpace();
    }
    MonLib::PutCrLf();
    return MonLib::ExecSubCmd(m_cmdSubTbl, argc - 1, argv + 1);
}

int BaseMultiplexMcmd::Info(long, char**) {
    BaseMultiplexFilter* f = mp_baseMultiplexFilter;
    if (f == nullptr) {
        MonLib::PutStr("BaseMultilexFilter is not alive");
        MonLib::PutCrLf();
        return 0;
    }
    MonLib::PutStr("m_state              : ");
    MonLib::PutStr(BaseMultiplexFilter::StateName(f->GetState()));
    MonLib::PutCrLf();
    BaseMultiplexMon::PrintBool("mb_isDetectTerminate : ", f->IsDetectTerminate());
    BaseMultiplexMon::PrintBool("mb_IsCmdStop         : ", f->IsCmdStop());
    BaseMultiplexMon::PrintHex("mp_callback          : 0x", 8,
                               static_cast<UInt32>(reinterpret_cast<uintptr_t>(f->GetCallback())));
    return 0;
}

int BaseMultiplexMcmd::ControlCmd(long argc, char** argv) {
    BaseMultiplexFilter* f = mp_baseMultiplexFilter;
    if (f == nullptr) {
        MonLib::PutStr("BaseMultilexFilter is not alive");
        MonLib::PutCrLf();
        return 0;
    }
    if (argc < 2) {
        MonLib::PutStr("Call BaseMultiplexFilter Control");
        MonLib::PutCrLf();
        BaseMultiplexMon::PrintHex("RUN        : 0x", 2, BaseMultiplexFilter::CMD_MUX_RUN);
        BaseMultiplexMon::PrintHex("STOP       : 0x", 2, BaseMultiplexFilter::CMD_MUX_STOP);
        BaseMultiplexMon::PrintHex("FORCE_STOP : 0x", 2, BaseMultiplexFilter::CMD_MUX_FORCE_STOP);
        return 0;
    }
    UInt32 value = 0;
    for (const char* p = argv[1]; *p >= '0' && *p <= '9'; ++p) value = value * 10 + static_cast<UInt32>(*p - '0');
    if (value < 4 || value > 6) {
        MonLib::PutStr("MON > Illigal Command");
        MonLib::PutCrLf();
        return 0;
    }
    f->Control(value);
    return 0;
}

// ---- print functions --------------------------------------------------------------------------

void BaseMultiplexMon::PrintRule() {
    for (int i = 0; i < 58; ++i) MonLib::PutChar('-');
    MonLib::PutCrLf();
}

void BaseMultiplexMon::PrintTitle(const char* title) {
    MonLib::PutStr("-- ");
    MonLib::PutStr(title);
    UInt32 n = 0;
    while (title[n] != '\0') ++n;
    if (n <= 54) {
        MonLib::PutSpace();
        for (UInt32 i = n + 4; i < 58; ++i) MonLib::PutChar('-');
    }
    MonLib::PutCrLf();
}

void BaseMultiplexMon::PrintBool(const char* text, bool value) {
    MonLib::PutStr(text);
    MonLib::PutStr(value ? "true" : "false");
    MonLib::PutCrLf();
}

void BaseMultiplexMon::PrintHex(const char* text, UInt32 digits, UInt32 value) {
    MonLib::PutStr(text);
    MonLib::PutHex(digits, value);
    MonLib::PutCrLf();
}

void BaseMultiplexMon::PrintDec(const char* text, UInt32 value) {
    MonLib::PutStr(text);
    MonLib::PutDec(value);
    MonLib::PutCrLf();
}

void BaseMultiplexMon::PrintDecWidth(const char* text, UInt32 width, UInt32 value) {
    MonLib::PutStr(text);
    UInt32 digits = 1;
    for (UInt32 v = value; v >= 10; v /= 10) ++digits;
    for (UInt32 i = digits; i < width; ++i) MonLib::PutSpace();
    MonLib::PutDec(value);
    MonLib::PutCrLf();
}

void BaseMultiplexMon::PrintAreaList(const BaseList* list) {
    UInt32 n = list != nullptr ? list->GetNum() : 0;
    PrintDec("total num : ", n);
    for (UInt32 i = 0; i < n; ++i) {
        void* p = nullptr;
        UInt32 s = 0;
        list->Get(i, &p, &s);
        MonLib::PutStr("addr : ");
        MonLib::PutHex(8, static_cast<UInt32>(reinterpret_cast<uintptr_t>(p)));
        MonLib::PutStr("  size : ");
        MonLib::PutDec(s);
        MonLib::PutCrLf();
    }
}

namespace {

// " name<blanks to 26>: value" and " name<blanks>: 0x<8 hex digits>".
void mux_field(const char* name, UInt32 value, bool hex) {
    MonLib::PutSpace();
    MonLib::PutStr(name);
    UInt32 n = 0;
    while (name[n] != '\0') ++n;
    for (; n < 26; ++n) MonLib::PutSpace();
    MonLib::PutStr(hex ? ": 0x" : ": ");
    if (hex)
        MonLib::PutHex(8, value);
    else
        MonLib::PutDec(value);
    MonLib::PutCrLf();
}

void mux_flag(const char* name, bool value) {
    MonLib::PutSpace();
    MonLib::PutStr(name);
    UInt32 n = 0;
    while (name[n] != '\0') ++n;
    for (; n < 26; ++n) MonLib::PutSpace();
    MonLib::PutStr(": ");
    MonLib::PutStr(value ? "true" : "false");
    MonLib::PutCrLf();
}

void mux_right(UInt32 width, UInt32 value) {
    UInt32 digits = 1;
    for (UInt32 v = value; v >= 10; v /= 10) ++digits;
    for (UInt32 i = digits; i < width; ++i) MonLib::PutSpace();
    MonLib::PutDec(value);
}

}  // namespace

void BaseMultiplexMon::PrintRuvInfo(UInt32 index, const RuvTable::RuvInfo& r) {
    MonLib::PutStr("--Multiplex RUV Info------------------------[");
    mux_right(10, index);
    MonLib::PutStr("]");
    MonLib::PutCrLf();
    mux_flag("lastRuv", r.lastRuv != 0);
    mux_flag("firstRuv", r.firstRuv != 0);
    mux_flag("divideRuv", r.divideRuv != 0);
    mux_field("vobu(ep) Num", r.epuNum, false);
    mux_field("ruvSize", r.ruvSize, false);
    mux_field("ruvTopAddress", r.ruvTopAddress, true);
    mux_field("errorCode", r.errorCode, true);
    mux_field("videoInputBufferValue", r.videoInputBufferValue, false);
    mux_field("audioInputBufferValue", r.audioInputBufferValue, false);
    mux_field("targetVbrBufferValue", r.targetVbrBufferValue, false);
    mux_field("guaranteedVbrBufferValue", r.guaranteedVbrBufferValue, false);
    mux_field("videoEndPts31_0", r.videoEndPts31_0, false);
    mux_field("audioEndPts31_0", r.audioEndPts31_0, false);
    mux_field("videoEndDts31_0", r.videoEndDts31_0, false);
    mux_field("endScrBase31_0", r.endScrBase31_0, false);
    mux_field("videoEndPts32", r.bits & 1u, false);
    mux_field("audioEndPts32", (r.bits >> 1) & 1u, false);
    mux_field("videoEndDts32", (r.bits >> 2) & 1u, false);
    mux_field("endScrBase32", (r.bits >> 3) & 1u, false);
    mux_field("endScrExtension", r.endScrExtension, false);
    mux_field("videoEndPts", r.videoEndPts, false);
    mux_field("audioEndPts", r.audioEndPts, false);
    mux_field("videoEndDts", r.videoEndDts, false);
    mux_field("endScrBase", r.endScrBase, false);
    PrintRule();
}

void BaseMultiplexMon::PrintVideoUnitList(const VideoUnit* units, UInt32 count) {
    MonLib::PutStr("--Video Info----------------------------------------------");
    MonLib::PutCrLf();
    PrintDec("Num : ", count);
    MonLib::PutStr(" type unit   len      pts       dts");
    MonLib::PutCrLf();
    for (UInt32 i = 0; units != nullptr && i < count; ++i) {
        MonLib::PutStr("   ");
        MonLib::PutHex(2, units[i].type);
        MonLib::PutStr("   ");
        MonLib::PutHex(2, units[i].unitStart);
        MonLib::PutSpace();
        mux_right(6, units[i].length);
        MonLib::PutSpace();
        MonLib::PutHex(8, units[i].pts);
        MonLib::PutSpace();
        MonLib::PutHex(8, units[i].dts);
        MonLib::PutCrLf();
    }
}

void BaseMultiplexMon::FuncIn(const char* signature) {
    if (!BaseMultiplexMcmd::m_monFlagFuncInOut) return;
    MonLib::PutStr(kMuxPrefix);
    MonLib::PutStr(signature);
    MonLib::PutStr(" In");
    MonLib::PutCrLf();
}

void BaseMultiplexMon::FuncOut(const char* signature, UInt32 result) {
    if (!BaseMultiplexMcmd::m_monFlagFuncInOut) return;
    MonLib::PutStr(kMuxPrefix);
    MonLib::PutStr(signature);
    MonLib::PutStr(" Out  errCd:0x");
    MonLib::PutHex(8, result);
    MonLib::PutCrLf();
}
