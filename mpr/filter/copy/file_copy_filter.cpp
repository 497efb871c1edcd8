// The command loop of the file-copy filters, their traces and error lines, and the
// conversion of file-system results.
#include "mpr/filter/copy/file_copy_filter.h"

#include <cstdio>
#include <cstring>

#include "mpr/dfs/dfs_global.h"
#include "mpr/utils/mpr_log.h"

namespace {

// Event-log sub ids and words of the file-copy filters.
constexpr UInt32 kSubFunctionStart = 5;
constexpr UInt32 kSubFunctionEnd = 6;
constexpr UInt32 kSubState = 4;
constexpr UInt32 kSubCommand = 3;
constexpr UInt32 kSubErrorCode = 1;
constexpr UInt32 kSubErrorSite = 2;
constexpr UInt32 kSubJobEnd = 0x1001;
constexpr UInt32 kErrorSiteFile = 0x1002;
constexpr UInt32 kFnConstructor = 0x1001;
constexpr UInt32 kFnDestructor = 0x1002;
constexpr UInt32 kFnControl = 0x1003;
constexpr UInt32 kFnMain = 0x1007;
enum CommandTrace : UInt32 { kPosted = 1, kTaken = 2, kAnswered = 3, kReported = 4 };

// The DFS results every filter converts to its own 0x0011xx codes.
const struct {
    UInt32 dfs;
    UInt32 low;
} kDfsConversion[] = {
    {0xE200001, 0x001101}, {0xE400002, 0x001102}, {0xE800007, 0x001103},
    {0xE800006, 0x001104}, {dfs::ER_HARDWARE, 0x001105}, {dfs::ER_FAT_READ, 0x001106},
    {dfs::ER_FAT_WRITE, 0x001107}, {dfs::ER_FAT_BAD_BLOCK_OVER, 0x001108}, {dfs::ER_FAT_POWER, 0x001109},
};

}  // namespace

FileCopyThreadFilter::FileCopyThreadFilter(ThreadInfo::Tid tid, const Identity& identity)
    : BaseThreadFilter(tid, 2, 4), mb_mainRunning(1), mb_setInitParam(0), mb_suspend(0), m_identity(identity),
      m_state(STATE_STOP), mb_terminating(false) {
    log::Put(1, m_identity.logMain, kSubFunctionStart, kFnConstructor, 0, 0);
    log::Put(1, m_identity.logMain, kSubFunctionEnd, kFnConstructor, 0, 0);
}

FileCopyThreadFilter::~FileCopyThreadFilter() {
    Terminate();
    log::Put(1, m_identity.logMain, kSubFunctionStart, kFnDestructor, 0, 0);
    log::Put(1, m_identity.logMain, kSubFunctionEnd, kFnDestructor, 0, 0);
}

void FileCopyThreadFilter::Terminate() {
    if (!mb_terminating && IsMainRunning()) {
        mb_terminating = true;
        bool posted = false;
        for (int attempt = 0; attempt < kTerminateAttempts && !posted; ++attempt) {
            posted = Control(LOCAL_CMD_TERMINATE) == 0;
            if (!posted && attempt + 1 < kTerminateAttempts) Sleep(100);
        }
        if (!posted) Error(Code(R_TERMINATE_RETRY_OVER), "LOCAL_CMD_TERMINATE Retry over.", __LINE__);
    }
    mb_terminating = true;
    JoinThread();
}

UInt32 FileCopyThreadFilter::Control(UInt32 command) {
    log::Put(1, m_identity.logMain, kSubFunctionStart, kFnControl, 0, 0);
    log::Put(2, m_identity.logMain, kSubCommand, kPosted, command >> 16, command & 0xFFFF);
    Trace("[Command] Control ", command, false);
    UInt32 rc = 0;
    if (!SetCommand(command, kWaitForever)) rc = Error(Code(R_POST_FAILED), "SetCommand() Error.", __LINE__);
    log::Put(1, m_identity.logMain, kSubFunctionEnd, kFnControl, rc >> 16, rc & 0xFFFF);
    return rc;
}

UInt32 FileCopyThreadFilter::MainFunction() const { return kFnMain + (m_identity.codeTop == 0x72 ? 1 : 0); }

int FileCopyThreadFilter::RunWait() {
    if (GetState() != STATE_RUN) return kWaitForever;
    if (mb_suspend != 0) {
        mb_suspend = 0;
        return static_cast<int>(kSuspendMs);
    }
    return 0;
}

const FilterMachine<FileCopyThreadFilter>& FileCopyThreadFilter::Machine() {
    using M = FilterMachine<FileCopyThreadFilter>;
    using F = FileCopyThreadFilter;
    auto undefined = [](F& f, UInt32 command) {
        UInt32 rc = f.Error(f.Code(R_UNDEFINED_COMMAND), "Recv Undefined Command.", __LINE__);
        f.Answer(command, &rc, sizeof rc);
    };
    static const M::Transition kTransitions[] = {
        {CMD_RUN, M::In(STATE_STOP),
         [](F& f, UInt32) {
             UInt32 rc = f.Run();
             if (rc != 0) {
                 f.Error(rc, "Run() Error.", __LINE__);
                 f.AfterRunFailed();
             } else {
                 f.SetState(STATE_RUN);
             }
             return rc;
         },
         M::kSameState, true},
        {CMD_RUN, M::kAnyState, [](F& f, UInt32) { return f.Error(f.Code(R_BAD_STATE), nullptr, __LINE__); },
         M::kSameState, true},
        {CMD_STOP, M::kAnyState,
         [](F& f, UInt32) {
             f.OnStopCommand();
             return UInt32{0};
         },
         M::kSameState, false},
        {CMD_CANCEL, M::kAnyState,
         [](F& f, UInt32 command) {
             if (f.m_identity.hasCancel) {
                 f.OnCancelCommand();
             } else {
                 UInt32 rc = f.Error(f.Code(R_UNDEFINED_COMMAND), "Recv Undefined Command.", __LINE__);
                 f.Answer(command, &rc, sizeof rc);
             }
             return UInt32{0};
         },
         M::kSameState, false},
        {LOCAL_CMD_TERMINATE, M::In(STATE_STOP), nullptr, STATE_TERMINATE, false},
        {LOCAL_CMD_TERMINATE, M::kAnyState,
         [](F& f, UInt32) {
             f.Error(f.Code(R_BAD_STATE), nullptr, __LINE__);
             return UInt32{0};
         },
         STATE_TERMINATE, false},
    };
    static const M::Step kSteps[] = {
        {STATE_RUN,
         [](F& f) {
             f.Step();
             return f.RunWait();
         },
         false},
        {STATE_TERMINATE, nullptr, true},
    };
    static const M kMachine{
        .transitions = kTransitions,
        .steps = kSteps,
        .received =
            [](F& f, UInt32 command) {
                log::Put(2, f.m_identity.logMain, kSubCommand, kTaken, command >> 16, command & 0xFFFF);
                f.Trace("[Command] Receive ", command, false);
            },
        .unknownCommand = undefined,
        .enter = [](F& f, UInt32 state) { f.SetState(state); },
        .state = [](const F& f) { return f.GetState(); },
        .answer =
            [](F& f, UInt32 command, UInt32 result) {
                UInt32 rc = result;
                f.Answer(command, &rc, sizeof rc);
            },
        .ended =
            [](F& f) {
                f.mb_mainRunning.store(0, std::memory_order_release);
                log::Put(1, f.m_identity.logMain, kSubFunctionEnd, f.MainFunction(), 0, 0);
                return UInt32{0};
            },
    };
    return kMachine;
}

UInt32 FileCopyThreadFilter::Main() {
    log::Put(1, m_identity.logMain, kSubFunctionStart, MainFunction(), 0, 0);
    return RunMachine(Machine());
}

void FileCopyThreadFilter::AfterRunFailed() {
    if (UInt32 rc = Stop(); rc != 0) Error(rc, "Stop() Error.", __LINE__);
}

void FileCopyThreadFilter::OnStopCommand() {
    UInt32 rc = 0;
    if (GetState() != STATE_STOP) {
        rc = Stop();
        if (rc != 0) Error(rc, "Stop() Error.", __LINE__);
        SetState(STATE_STOP);
    }
    Answer(CMD_STOP, &rc, sizeof rc);
}

void FileCopyThreadFilter::OnCancelCommand() {}

void FileCopyThreadFilter::SetState(UInt32 state) {
    const UInt32 old = GetState();
    m_state.store(state, std::memory_order_release);
    log::Put(2, m_identity.logMain, kSubState, old, state, 0);
    const MonCtrl& dbg = *m_identity.mon.dbg;
    dbg.PutTag();
    dbg.PutStr(" m_state         : 0x");
    dbg.PutHex(8, old);
    dbg.PutStr(" -> 0x");
    dbg.PutHexLn(8, state);
}

void FileCopyThreadFilter::Report(UInt32 event, const void* payload, UInt32 size) {
    log::Put(2, m_identity.logMain, kSubCommand, kReported, event >> 16, event & 0xFFFF);
    Trace("[Event] Notify ", event, true);
    Callback(event, const_cast<void*>(payload), size, false);
}

void FileCopyThreadFilter::Answer(UInt32 command, const void* payload, UInt32 size) {
    log::Put(2, m_identity.logMain, kSubCommand, kAnswered, command >> 16, command & 0xFFFF);
    Trace("[Command] Callback of ", command, false);
    Callback(command, const_cast<void*>(payload), size, false);
}

const char* FileCopyThreadFilter::CommandName(UInt32 code, char* buffer) const {
    switch (code) {
        case CMD_RUN: return "CMD_RUN";
        case CMD_STOP: return "CMD_STOP";
        case LOCAL_CMD_TERMINATE: return "LOCAL_CMD_TERMINATE";
        case CMD_CANCEL:
            if (m_identity.hasCancel) return "CMD_CANCEL";
            break;
        default: break;
    }
    std::snprintf(buffer, 11, "0x%08X", static_cast<unsigned>(code));
    return buffer;
}

void FileCopyThreadFilter::Trace(const char* prefix, UInt32 code, bool isEvent) const {
    const FileCopyMonChannels& mon = m_identity.mon;
    if (!mon.msg->GetEnable()) return;
    char buffer[12];
    const char* name = nullptr;
    if (isEvent) {
        if (code == EVT_ERROR) name = "EVT_ERROR";
        else if (code == EVT_END) name = m_identity.endEventName;
        else if (code == EVT_WRITE_ONE_FILE && m_identity.hasOneFileEvent) name = "EVT_WRITE_ONE_FILE";
        if (name == nullptr) {
            std::snprintf(buffer, sizeof buffer, "0x%08X", static_cast<unsigned>(code));
            name = buffer;
        }
    } else {
        name = CommandName(code, buffer);
    }
    mon.cmd->PutTag();
    mon.cmd->PutStr(prefix);
    mon.cmd->PutStrLn(name);
}

UInt32 FileCopyThreadFilter::Error(UInt32 code, const char* message, UInt32 line) const {
    log::Put(16, m_identity.logMain, kSubErrorCode, code >> 16, code & 0xFFFF, 0);
    log::Put(2, m_identity.logMain, kSubErrorSite, kErrorSiteFile, line & 0xFFFF, 0);
    const FileCopyMonChannels& mon = m_identity.mon;
    if (!mon.err->GetEnable()) return code;
    mon.cmd->PutTag();
    mon.cmd->PutStr("[Error] ");
    if (message != nullptr) {
        mon.cmd->PutStr(message);
        mon.cmd->PutStr(" ");
    }
    mon.cmd->PutStr("0x");
    mon.cmd->PutHex(8, code);
    mon.cmd->PutStr(" ");
    mon.cmd->PutStr(m_identity.sourceFile);
    mon.cmd->PutStr("(");
    mon.cmd->PutDec(line);
    mon.cmd->PutStr(")");
    mon.cmd->PutCrLf();
    return code;
}

UInt32 FileCopyThreadFilter::DfsError(UInt32 dfsResult, UInt32 defaultCode, const char* call, const char* convText,
                                      UInt32 line) const {
    const UInt32 converted = ConvDfsError(dfsResult, defaultCode);
    Error(dfsResult, call, line);
    Error(converted, convText, line);
    return converted;
}

void FileCopyThreadFilter::EndLine() const {
    log::Put(1, m_identity.logMain, kSubJobEnd, 0, 0, 0);
    m_identity.mon.msg->PutTag();
    m_identity.mon.msg->PutStrLn(m_identity.endLine);
}

UInt32 FileCopyThreadFilter::ConvDfsError(UInt32 dfsResult, UInt32 defaultCode) const {
    if (dfsResult == 0) return 0;
    for (const auto& row : kDfsConversion)
        if (row.dfs == dfsResult) return Code(row.low);
    return defaultCode;
}

UInt32 FileCopySplitPath(const char* path, char* dir, char* name) {
    const char* cut = std::strrchr(path, '\\');
    if (cut == nullptr) {
        dir[0] = 0;
        std::snprintf(name, 256, "%s", path);
    } else if (cut == path) {
        std::snprintf(dir, 256, "\\");
        std::snprintf(name, 256, "%s", cut + 1);
    } else {
        std::snprintf(dir, 256, "%.*s", static_cast<int>(cut - path), path);
        std::snprintf(name, 256, "%s", cut + 1);
    }
    return 0;
}
