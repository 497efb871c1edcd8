/*
 * Runs a writer thread as a small state machine: Control posts a command, the table from Machine()
 * picks the action for the current state, and WriteStep does one write between the drive monitor's
 * StartAccess and StopAccess. The caller's side supplies m_target while the filter is idle, and
 * the thread reads it during the write, so a new target needs a stop first. The derived class adds
 * the last stage through the virtual Write. Failures are printed on the error channel and logged,
 * and the console code at the end lets that channel be switched.
 */
#include "mpr/filter/thumbnail/write/base_thumbnail_writer_filter.h"

#include "mpr/core/drivemonitor/drive_monitor.h"
#include "mpr/utils/mon_lib.h"
#include "mpr/utils/mpr_log.h"

namespace {

void thmw_trace(UInt32 sub, UInt32 a, UInt32 b) { log::Put(2, BaseThumbnailWriterFilter::kLogMain, sub, a, b, 0); }

}  // namespace

BaseThumbnailWriterFilter::BaseThumbnailWriterFilter(const InitParam* init, ThreadInfo::Tid tid)
    : BaseThreadFilter(tid, 1, 4), m_init(), m_target(), m_dcf(), m_threadEnded(false) {
    // With a null init the zeroed m_init stays: the work address is null, so packing any
    // designated data later fails with ER_PACK.
    if (init != nullptr) m_init = *init;
    // Must be set before the thread starts, because the machine chooses its transitions by this
    // state.
    m_filterState = ST_IDLE;
    StartThread();
    thmw_trace(0x100, 0, 0);
}

BaseThumbnailWriterFilter::~BaseThumbnailWriterFilter() { thmw_trace(0x101, 0, 0); }

// On the family's error channel, so that the console's "THMW" group switches it.
void BaseThumbnailWriterFilter::PrintError(const char* text, UInt32 code) {
    const MonCtrl& channel = ThumbnailWriterMcmd::m_err;
    channel.PutTag();
    channel.PutStr(text);
    channel.PutStr(" [");
    channel.PutHex(8, code);
    channel.PutStr("]");
    channel.PutCrLf();
}

// Hands the code back so that a transition can log the refusal and return its result in one
// expression.
UInt32 BaseThumbnailWriterFilter::Refuse(UInt32 record, const char* text) {
    Error(record, text, ER_INVALID_STATE);
    return ER_INVALID_STATE;
}

void BaseThumbnailWriterFilter::Error(UInt32 record, const char* text, UInt32 code) {
    PrintError(text, code);
    // The code goes to the log as two 16-bit halves: ER_INVALID_STATE, 0x64810001, is recorded as
    // 0x6481 and 0x0001.
    log::Put(0x10, kLogMain, record, 0, code >> 16, code & 0xFFFF);
}

UInt32 BaseThumbnailWriterFilter::Control(UInt32 command) {
    if (!SetCommand(command, kWaitForever)) {
        Error(0x200, "Err Command Rejected", ER_CONTROL);
        return ER_CONTROL;
    }
    return 0;
}

// Posts terminate (11 attempts, 100 ms apart) and joins the thread before anything of the
// writer is freed: a thread still running would otherwise use what the destructors free.
void BaseThumbnailWriterFilter::Terminate() {
    // Once the machine's ended callback has set the flag, no loop is left to take a command, so
    // only the join remains.
    if (!m_threadEnded) {
        for (int i = 0; i < 11; ++i) {
            if (Control(CMD_TERMINATE) == 0) break;
            Sleep(100);
        }
    }
    JoinThread();
}

UInt32 BaseThumbnailWriterFilter::SetWriteTarget(const WriteTargetParam* target) {
    // WriteStep reads m_target on the thread in the ready state, so a change is accepted only in
    // idle.
    if (m_filterState != ST_IDLE || target == nullptr) {
        Error(0x203, "Err SetWriteTarget() Invalid Cmd", ER_INVALID_STATE);
        return ER_INVALID_STATE;
    }
    // Copies the structure but not what it points to: the thumbnail data and the drive monitor
    // must stay valid until the write has finished.
    m_target = *target;
    thmw_trace(0x104, 0, 0);
    return 0;
}

// Folds several source codes into one result, for example 0x12400005, 0xa0400002 and 0xfa511105
// all into 0x64400003. Zero is not a case and would come back as the fallback, so callers test for
// success first.
UInt32 BaseThumbnailWriterFilter::Translate(UInt32 code, UInt32 fallback) {
    switch (code) {
        case 0x12200002: case 0xa0200001: case 0xfa511102: return 0x64200001;
        case 0x12400001: return 0x64400001;
        case 0x12400002: case 0x12400008: case 0x1240000b: case 0x1240000c: case 0x1240000d: case 0xa0400001:
        case 0xa0400003: case 0xa0400006: case 0xa0400007: case 0xa0400008: case 0xfa511101: case 0xfa51110c:
        case 0xfa511201: case 0xfa511202: case 0xfa511204: return 0x64400002;
        case 0x12400005: case 0xa0400002: case 0xfa511105: return 0x64400003;
        case 0x12400006: return 0x64400004;
        case 0x12400007: return 0x64400005;
        case 0x12500002: return 0x64500001;
        case 0x12800009: case 0xfa8010ff: return 0x64800006;
        default: return fallback;
    }
}

UInt32 BaseThumbnailWriterFilter::WriteStep() {
    thmw_trace(0x105, 0, 0);
    DriveMonitor* monitor = m_target.p_driveMonitor;
    // A failed start returns at once, without StopAccess, since no access was opened. A null
    // monitor skips both ends of the bracket.
    if (monitor != nullptr && monitor->StartAccess() != 0) {
        Error(0x20b, "Err DriveMonitor StartAccess", ER_START_ACCESS);
        return ER_START_ACCESS;
    }
    UInt32 rc = 0;
    // Stays null when no data is designated; Write is still called then, and the null tells it
    // that nothing was packed.
    void* memory = nullptr;
    if (m_target.ThmbnailDataAddress != nullptr) {
        m_dcf.SetData(m_target.ThmbnailDataAddress, m_target.Size);
        UInt32 r = m_dcf.MakeIndexThmMemory(m_init.workAddress, m_init.Size);
        if (r != 0) {
            rc = Translate(r, ER_PACK);
            Error(0x20a, "Err dcf_If::MakeIndexThmMemory", rc);
        } else {
            memory = m_init.workAddress;
        }
    }
    // A packing error skips Write but does not return, so that the access opened above is still
    // closed.
    if (rc == 0) rc = Write(memory);
    if (monitor != nullptr && monitor->StopAccess() != 0) {
        Error(0x20c, "Err DriveMonitor StopAccess", ER_STOP_ACCESS);
        // The first error wins: after ER_PACK a failing StopAccess is logged, but ER_PACK is
        // returned.
        if (rc == 0) rc = ER_STOP_ACCESS;
    }
    thmw_trace(0x106, rc, 0);
    return rc;
}

// The table is static and shared by the filters, so its callbacks get the filter as f and must
// keep no state of their own. For each command the row with the proper state stands before the
// kAnyState row, which covers the remaining states. A write leaves the state at ready, so several
// writes can follow one ready command, on the same target.
const FilterMachine<BaseThumbnailWriterFilter>& BaseThumbnailWriterFilter::Machine() {
    using M = FilterMachine<BaseThumbnailWriterFilter>;
    using F = BaseThumbnailWriterFilter;
    // A command out of its state is refused with ER_INVALID_STATE (each with its log record);
    // terminate is never answered and ends the thread from any state.
    static const M::Transition kTransitions[] = {
        {CMD_READY, M::In(ST_IDLE), nullptr, ST_READY, true},
        {CMD_READY, M::kAnyState,
         [](F& f, UInt32) { return f.Refuse(0x205, "Err RcvReadyCommand() Invalid Cmd"); },
         M::kSameState, true},
        {CMD_WRITE, M::In(ST_READY), [](F& f, UInt32) { return f.WriteStep(); }, M::kSameState, true},
        {CMD_WRITE, M::kAnyState,
         [](F& f, UInt32) { return f.Refuse(0x206, "Err RcvWriteCommand() Invalid Cmd"); },
         M::kSameState, true},
        {CMD_STOP, M::In(ST_READY), nullptr, ST_IDLE, true},
        {CMD_STOP, M::kAnyState,
         [](F& f, UInt32) { return f.Refuse(0x207, "Err RcvStopCommand() Invalid Cmd"); },
         M::kSameState, true},
        {CMD_TERMINATE, M::In(ST_IDLE), nullptr, ST_TERMINATED, false},
        {CMD_TERMINATE, M::kAnyState,
         [](F& f, UInt32) {
             // Terminate outside idle is logged like a refusal but still moves to ST_TERMINATED,
             // so the refusal code is dropped.
             f.Refuse(0x208, "Err RcvTerminateCommand() Invalid Cmd");
             return UInt32{0};
         },
         ST_TERMINATED, false},
    };
    static const M::Step kSteps[] = {{ST_TERMINATED, nullptr, true}};
    static const M kMachine{
        .transitions = kTransitions,
        .steps = kSteps,
        .received = [](F& f, UInt32 command) { thmw_trace(0x102, command, f.m_filterState); },
        .unknownCommand =
            [](F& f, UInt32 command) {
                // No transition row covers such a command, so its result is reported here.
                f.Error(0x201, "Err Receive Cmd Undefined", ER_UNDEFINED_COMMAND);
                f.ReportResult(command, ER_UNDEFINED_COMMAND);
            },
        .ended =
            [](F& f) {
                thmw_trace(0x103, 0, 0);
                // Read by Terminate, which then posts no further command.
                f.m_threadEnded = true;
                return UInt32{0};
            },
    };
    return kMachine;
}

UInt32 BaseThumbnailWriterFilter::Main() { return RunMachine(Machine()); }

DcfThumbnailWriterFilter::DcfThumbnailWriterFilter(const InitParam* init, ThreadInfo::Tid tid)
    : BaseThumbnailWriterFilter(init, tid) {}

// The join has to happen here and not in the base destructor, because the thread calls the virtual
// Write of this class.
DcfThumbnailWriterFilter::~DcfThumbnailWriterFilter() { Terminate(); }

// Ignores the packed memory and registers with the owner word alone. The word is read through the
// pointer at each write, so its current value counts; a null pointer gives 0.
UInt32 DcfThumbnailWriterFilter::Write(void*) {
    UInt32 word = m_init.ownerReference != nullptr ? *m_init.ownerReference : 0;
    UInt32 r = m_dcf.RegisterContent(word);
    if (r == 0) return 0;
    UInt32 rc = Translate(r, ER_REGISTER);
    PrintError("Err dcf_If::RegisterContent", rc);
    log::Put(0x10, kLogMain, 0x215, 0, rc >> 16, rc & 0xFFFF);
    return rc;
}

// ---- console ----------------------------------------------------------------------------------

MonCtrl ThumbnailWriterMcmd::m_err("THMW][ERR", true);
MonCtrl ThumbnailWriterMcmd::m_msg("THMW][MSG", false);
MonCtrl ThumbnailWriterMcmd::m_dbg("THMW][DBG", false);
// Must follow the three channels, since objects in one source file are initialised in order and
// this table takes its flags from them. The null row ends it.
MonFltTbl ThumbnailWriterMcmd::m_fltTbl[4] = {{"ERR", ThumbnailWriterMcmd::m_err.GetEnableFlag()},
                                  {"MSG", ThumbnailWriterMcmd::m_msg.GetEnableFlag()},
                                  {"DBG", ThumbnailWriterMcmd::m_dbg.GetEnableFlag()},
                                  {nullptr, nullptr}};
const MonCmdTbl ThumbnailWriterMcmd::m_cmdSubTbl[2] = {{"DISP", &ThumbnailWriterMcmd::Disp, "ThumWriter Infomation"}, {nullptr, nullptr, nullptr}};

void ThumbnailWriterMcmd::Init() {
    MonLib::AddCmd("THMW", &ThumbnailWriterMcmd::MonThumWriter, "THMW: ");
    MonLib::AddFilterGroup("THMW", m_fltTbl);
}

// Drops the first word so that the table lookup starts at the sub-command: an argc of 2 becomes 1.
int ThumbnailWriterMcmd::MonThumWriter(long argc, char** argv) { return MonLib::ExecSubCmd(m_cmdSubTbl, argc - 1, argv + 1); }

int ThumbnailWriterMcmd::Disp(long, char**) { return 1; }
