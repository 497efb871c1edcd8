#include "mpr/filter/demux/base/base_demultiplex_filter.h"

#include <cstring>
#include <initializer_list>

#include "flashbackup/backuplib/backup_lib.h"
#include "mpr/utils/mpr_log.h"
#include "mpr/utils/mpr_util_lock.h"
#include "mpr/utils/mpr_util_str.h"

bool BaseDemultiplexMcmd::m_monFlagErr = true;
bool BaseDemultiplexMcmd::m_monFlagInfo = true;
bool BaseDemultiplexMcmd::m_monFlagFuncInOut = false;
const char* const BaseDemultiplexMcmd::m_strBaseDmxCmd = "BASED";
const char* const BaseDemultiplexMcmd::m_strBaseDmx = "[DMX][BASE]";
MonFltTbl BaseDemultiplexMcmd::m_baseDmxFilter[4] = {{"Error", &BaseDemultiplexMcmd::m_monFlagErr},
                                                     {"Info", &BaseDemultiplexMcmd::m_monFlagInfo},
                                                     {"Funcinout", &BaseDemultiplexMcmd::m_monFlagFuncInOut},
                                                     {nullptr, nullptr}};

void BaseDemultiplexMcmd::Init() {
    UInt8 level = 0;
    if (BackupLib::GetEepData(BaseDemultiplexFilter::kLogLevelItem, 1, &level) != 0) level = 0;
    m_monFlagErr = level >= 1 && level <= 4;
    m_monFlagInfo = level >= 2 && level <= 4;
    m_monFlagFuncInOut = level == 4;
    MonLib::AddFilterGroup(m_strBaseDmxCmd, m_baseDmxFilter);
}

namespace {

void dmx_trace(UInt32 sub, UInt32 a, UInt32 b) { log::Put(2, BaseDemultiplexFilter::kLogMain, sub, a, b, 0); }

// A monitor line of a few pieces put as one text with its CR LF: a put each was a write of
// the console each, six for every change of state on the host.
void put_line(std::initializer_list<const char*> pieces) {
    char line[256];
    size_t used = 0;
    for (const char* piece : pieces) {
        const size_t n = piece != nullptr ? std::strlen(piece) : 0;
        if (used + n + 3 > sizeof line) {
            for (const char* p : pieces) MonLib::PutStr(p);
            MonLib::PutCrLf();
            return;
        }
        if (n != 0) std::memcpy(line + used, piece, n);
        used += n;
    }
    std::memcpy(line + used, "\r\n", 3);
    MonLib::PutStr(line);
}

void dmx_info(const char* label, const char* name) {
    if (!BaseDemultiplexMcmd::m_monFlagInfo) return;
    put_line({BaseDemultiplexMcmd::m_strBaseDmx, label, name});
}

}  // namespace

BaseDemultiplexFilter::BaseDemultiplexFilter(ThreadInfo::Tid tid)
    : BaseThreadFilter(tid, 1, 4), mb_errorReportDelay(true), m_threadEnded(false) {
    m_filterState = ST_STOP;
    StartThread();
    dmx_trace(0x100, 0, 0);
}

BaseDemultiplexFilter::~BaseDemultiplexFilter() { dmx_trace(0x101, 0, 0); }

const char* BaseDemultiplexFilter::StateName(UInt32 state) {
    static const char* const kNames[] = {"ST_STOP", "ST_DMX", "ST_XFER", "ST_SETINFO", "ST_TERMINATE"};
    return state <= ST_TERMINATE ? kNames[state] : "ST_UNKNOWN";
}

const char* BaseDemultiplexFilter::CommandName(UInt32 command) {
    switch (command) {
        case CMD_DMX_NULL: return "CMD_DMX_NULL";
        case CMD_DMX_RUN: return "CMD_DMX_RUN";
        case CMD_DMX_STOP: return "CMD_DMX_STOP";
        case EVT_DMX_COMPLETE: return "EVT_DMX_COMPLETE";
        case EVT_DMX_STOP_ERROR: return "EVT_DMX_STOP_ERROR";
        case EVT_DMX_STOP_INTERNAL_ERROR: return "EVT_DMX_STOP_INTERNAL_ERROR";
        case LOCAL_EVT_DMX_TERMINATE: return "LOCAL_EVT_DMX_TERMINATE";
        default: return "CMD_DMX_UNKNOWN";
    }
}

UInt32 BaseDemultiplexFilter::SetErrorInfo() { return 0; }

UInt32 BaseDemultiplexFilter::Control(UInt32 command) {
    if (command != CMD_DMX_RUN && command != CMD_DMX_STOP && command != LOCAL_EVT_DMX_TERMINATE)
        return ER_CONTROL_CODE;
    if (!SetCommand(command, kWaitForever)) return ER_CONTROL;
    return 0;
}

void BaseDemultiplexFilter::Terminate() {
    if (!m_threadEnded) {
        bool posted = false;
        for (int i = 0; i < 102 && !posted; ++i) {
            posted = Control(LOCAL_EVT_DMX_TERMINATE) == 0;
            if (!posted) Sleep(100);
        }
        if (!posted) Error(0x212, " Terminate Command Rejected ", ER_CONTROL, __LINE__);
    }
    JoinThread();
}

void BaseDemultiplexFilter::SetState(UInt32 state) {
    if (state == m_filterState) return;
    if (BaseDemultiplexMcmd::m_monFlagInfo) {
        put_line({BaseDemultiplexMcmd::m_strBaseDmx, "Change State : ", StateName(m_filterState), " -> ",
                  StateName(state)});
    }
    m_filterState = state;
}

void BaseDemultiplexFilter::Report(UInt32 event, UInt32 value) {
    if (BaseDemultiplexMcmd::m_monFlagInfo) {
        char hex[9];
        put_line({BaseDemultiplexMcmd::m_strBaseDmx, "CallBack Command : ", CommandName(event), "  errCd : 0x",
                  MprUtil_UIntToHex(8, value, hex)});
    }
    dmx_trace(0x104, event, value);
    UInt32 param = value;
    Callback(event, &param, sizeof param, false);
}

void BaseDemultiplexFilter::Error(UInt32 record, const char* text, UInt32 code, int line) {
    if (BaseDemultiplexMcmd::m_monFlagErr) {
        MonLib::PutStr(BaseDemultiplexMcmd::m_strBaseDmx);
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

// The event goes out before Stop is called; the next command is awaited.
int BaseDemultiplexFilter::ErrorStop(UInt32 record, const char* text, UInt32 code, int line) {
    if (mb_errorReportDelay) MprUtil_SleepMs(1000);
    Error(record, text, code, line);
    UInt32 info = SetErrorInfo();
    if (info != 0) {
        Error(0x211, "SetErrorInfo()", info, __LINE__);
        Report(EVT_DMX_STOP_INTERNAL_ERROR, code);
    } else {
        Report(EVT_DMX_STOP_ERROR, code);
    }
    SetState(ST_STOP);
    Stop();
    return kWaitForever;
}

const FilterMachine<BaseDemultiplexFilter>& BaseDemultiplexFilter::Machine() {
    using M = FilterMachine<BaseDemultiplexFilter>;
    using F = BaseDemultiplexFilter;
    static const M::Transition kTransitions[] = {
        {CMD_DMX_STOP, M::In(ST_STOP), nullptr, M::kSameState, true},
        {CMD_DMX_STOP, M::In(ST_DMX, ST_XFER, ST_SETINFO),
         [](F& f, UInt32) {
             UInt32 rc = f.Stop();
             if (rc != 0) f.Error(0x205, "RecvStopCommand() - Stop()", rc, __LINE__);
             return rc;
         },
         ST_STOP, true},
        {CMD_DMX_STOP, M::kAnyState,
         [](F& f, UInt32) { return f.Refuse(0x207, "RecvStopCommand() - Illegal State", ER_STOP_TERMINATED, __LINE__); },
         M::kSameState, true},
        {CMD_DMX_RUN, M::In(ST_STOP),
         [](F& f, UInt32) {
             UInt32 rc = f.Run();
             if (rc != 0)
                 f.Error(0x202, "RecvRunCommand() - Run()", rc, __LINE__);
             else
                 f.SetState(ST_DMX);
             return rc;
         },
         M::kSameState, true},
        {CMD_DMX_RUN, M::In(ST_DMX, ST_XFER, ST_SETINFO),
         [](F& f, UInt32) { return f.Refuse(0x203, "RecvRunCommand() - Illegal Cmd", ER_RUN_RUNNING, __LINE__); },
         M::kSameState, true},
        {CMD_DMX_RUN, M::kAnyState,
         [](F& f, UInt32) { return f.Refuse(0x204, "RecvRunCommand() - Illegal State", ER_RUN_TERMINATED, __LINE__); },
         M::kSameState, true},
        {LOCAL_EVT_DMX_TERMINATE, M::kAnyState, nullptr, ST_TERMINATE, false},
    };
    static const M::Step kSteps[] = {
        {ST_STOP, nullptr, false},
        {ST_DMX, [](F& f) { return f.ModeDmxProcess(); }, false},
        {ST_XFER, [](F& f) { return f.ModeXferProcess(); }, false},
        {ST_SETINFO, [](F& f) { return f.ModeSetInfoProcess(); }, false},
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
                f.Error(0x201, "Status Error", ER_ILLEGAL_STATE, __LINE__);
                f.Report(EVT_DMX_STOP_ERROR, ER_ILLEGAL_STATE);
                return kWaitForever;
            },
        .received =
            [](F& f, UInt32 command) {
                dmx_info("Recieve Command  : ", CommandName(command));
                dmx_trace(0x102, command, f.m_filterState);
            },
        .unknownCommand =
            [](F& f, UInt32) {
                f.Error(0x200, "Illegal Command", ER_ILLEGAL_CMD, __LINE__);
                f.Report(EVT_DMX_STOP_ERROR, ER_ILLEGAL_CMD);
            },
        .enter = [](F& f, UInt32 state) { f.SetState(state); },
        .answer = [](F& f, UInt32 command, UInt32 result) { f.Report(command, result); },
        .ended =
            [](F& f) {
                dmx_trace(0x103, 0, 0);
                f.m_threadEnded = true;
                return UInt32{0};
            },
    };
    return kMachine;
}

UInt32 BaseDemultiplexFilter::Main() { return RunMachine(Machine()); }

UInt32 BaseDemultiplexFilter::Refuse(UInt32 record, const char* text, UInt32 code, int line) {
    Error(record, text, code, line);
    return code;
}

int BaseDemultiplexFilter::ModeDmxProcess() {
    Int32 status = STATUS_NOT_YET;
    UInt32 rc = CheckExecutableDemultiplex(&status);
    if (rc != 0) return ErrorStop(0x20a, "ModeDmxProcess() - CheckExecutableDemultiplex()", rc, __LINE__);
    switch (status) {
        case STATUS_RUN:
            rc = demultiplex();
            if (rc != 0) return ErrorStop(0x208, "ModeDmxProcess() - demultiplex()", rc, __LINE__);
            SetState(ST_XFER);
            return 0;
        case STATUS_NOT_YET: return 100;
        case STATUS_SKIP: SetState(ST_XFER); return 0;
        default: return ErrorStop(0x209, "ModeDmxProcess() - IllegalStatus", ER_DMX_STATUS, __LINE__);
    }
}

int BaseDemultiplexFilter::ModeXferProcess() {
    Int32 status = STATUS_NOT_YET;
    UInt32 rc = CheckExecutableXfer(&status);
    if (rc != 0) return ErrorStop(0x20d, "ModeXferProcess() - CheckExecutableXfer()", rc, __LINE__);
    switch (status) {
        case STATUS_RUN:
            rc = Xfer();
            if (rc != 0) return ErrorStop(0x20b, "ModeXferProcess() - Xfer()", rc, __LINE__);
            SetState(ST_SETINFO);
            return 0;
        case STATUS_NOT_YET: return 100;
        case STATUS_SKIP: SetState(ST_SETINFO); return 0;
        default: return ErrorStop(0x20c, "ModeXferProcess() - IllegalStatus", ER_XFER_STATUS, __LINE__);
    }
}

int BaseDemultiplexFilter::ModeSetInfoProcess() {
    Int32 status = STATUS_NOT_YET;
    UInt32 rc = CheckExecutableSetInfo(&status);
    if (rc != 0) return ErrorStop(0x210, "ModeSetInfoProcess() - CheckExecutableSetInfo()", rc, __LINE__);
    switch (status) {
        case STATUS_RUN:
            rc = SetInfo();
            if (rc != 0) return ErrorStop(0x20e, "ModeSetInfoProcess() - SetInfo()", rc, __LINE__);
            SetState(ST_DMX);
            return 0;
        case STATUS_NOT_YET: return 100;
        case STATUS_SKIP: SetState(ST_DMX); return 0;
        case STATUS_COMPLETE:
            rc = SetInfo();
            if (rc != 0) {
                Error(0x20e, "ModeSetInfoProcess() - SetInfo()", rc, __LINE__);
                Report(EVT_DMX_STOP_ERROR, rc);
            }
            SetState(ST_STOP);
            Stop();
            Report(EVT_DMX_COMPLETE, 0);
            return kWaitForever;
        default: return ErrorStop(0x20f, "ModeSetInfoProcess() - IllegalStatus", 0, __LINE__);
    }
}

// ---- record dumps -----------------------------------------------------------------------------

namespace {

void dmx_field(const char* label, UInt32 value) {
    MonLib::PutStr(label);
    UInt32 n = 0;
    while (label[n] != '\0') ++n;
    for (; n < 30; ++n) MonLib::PutSpace();
    MonLib::PutStr(": ");
    MonLib::PutDec(value);
    MonLib::PutCrLf();
}

void dmx_head(const char* title, UInt32 index) {
    MonLib::PutStr(title);
    MonLib::PutDec(index);
    MonLib::PutStr("]---------");
    MonLib::PutCrLf();
}

void dmx_rule() {
    for (int i = 0; i < 37; ++i) MonLib::PutChar('-');
    MonLib::PutCrLf();
}

}  // namespace

void BaseDemultiplexMon::DumpAudioInfo(UInt32 index, const AudioInfo* a) {
    if (a == nullptr) return;
    dmx_head("-- Audio Info --[", index);
    dmx_field("infoType", a->infoType);
    dmx_field("pts32", a->flags & 1);
    dmx_field("ptsDtsFlags", (a->flags >> 2) & 3);
    dmx_field("auNum", a->auNum);
    dmx_field("auDataLength", a->auDataLength);
    dmx_field("pts31_0", a->pts31_0);
    dmx_field("number_of_frame_headers", a->number_of_frame_headers);
    dmx_field("first_access_unit_pointer7_0", a->first_access_unit_pointer7_0);
    dmx_field("first_access_unit_pointer15_8", a->first_access_unit_pointer15_8);
    dmx_field("audio_emphasis_flag", a->emphasisMuteFrame & 1);
    dmx_field("audio_mute_flag", (a->emphasisMuteFrame >> 1) & 1);
    dmx_field("audio_frame_number", a->emphasisMuteFrame >> 2);
    dmx_field("quantization_word_length", a->quantSamplingChannels & 3);
    dmx_field("audio_sampling_frequency", (a->quantSamplingChannels >> 2) & 3);
    dmx_field("number_of_audio_channels", a->quantSamplingChannels >> 4);
    dmx_field("dynamic_range_control", a->dynamic_range_control);
    dmx_rule();
}

void BaseDemultiplexMon::DumpVideoInfo(UInt32 index, const VideoInfo* v) {
    if (v == nullptr) return;
    dmx_head("-- Video Info --[", index);
    dmx_field("infoType", v->infoType);
    dmx_field("pts32", v->flags & 1);
    dmx_field("dts32", (v->flags >> 1) & 1);
    dmx_field("ptsDtsFlags", (v->flags >> 2) & 3);
    dmx_field("auNum", v->auNum);
    dmx_field("isEntryPoint", v->entry & 1);
    dmx_field("auDataLength", v->auDataLength);
    dmx_field("pts31_0", v->pts31_0);
    dmx_field("dts31_0", v->dts31_0);
    dmx_rule();
}
