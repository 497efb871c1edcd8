#include "mpr/filter/write/base/file_creator/base/base_file_creator.h"

#include "mpr/filter/write/base/base_movie_writer_mon.h"

namespace {
constexpr UInt32 kFcKind = BaseMovieWriterMon::KIND_FC;
constexpr UInt32 kFcFormat = BaseMovieWriterMon::FMT_BASE;
#define FC_ERROR(site, message, code) MOVW_ERROR(kFcKind, kFcFormat, site, message, code)
}  // namespace

BaseFileCreator::BaseFileCreator(ThreadInfo::Tid tid) : BaseThreadFilter(tid, 1, 4), m_threadEnded(false) {
    m_filterState = STATE_STOP;
    StartThread();
    BaseMovieWriterMon::LogTrace(0x4111, 0, 0);
}

BaseFileCreator::~BaseFileCreator() {
    Terminate();
    BaseMovieWriterMon::LogTrace(0x4112, 0, 0);
}

UInt32 BaseFileCreator::Control(UInt32 command) {
    BaseMovieWriterMon::LogTrace(0x4113, command, 0);
    if (!SetCommand(command, kWaitForever)) {
        FC_ERROR(0x4211, "SetCommand() is failed", ER_CONTROL);
        return ER_CONTROL;
    }
    return 0;
}

void BaseFileCreator::SetState(UInt32 state) {
    if (state == m_filterState) return;
    BaseMovieWriterMon::TraceState(kFcKind, kFcFormat, m_filterState, state);
    BaseMovieWriterMon::LogTrace(0x4124, m_filterState, state);
    m_filterState = state;
}

const FilterMachine<BaseFileCreator>& BaseFileCreator::Machine() {
    using M = FilterMachine<BaseFileCreator>;
    using F = BaseFileCreator;
    auto operation = [](F& f, UInt32 command) {
        f.RunOperation(command);
        return UInt32{0};
    };
    static const M::Transition kTransitions[] = {
        {CMD_OPEN_REC_FILE, M::kAnyState, operation, M::kSameState, false},
        {CMD_CHANGE_REC_FILE, M::kAnyState, operation, M::kSameState, false},
        {CMD_MOVIE_REC_READY, M::kAnyState, operation, M::kSameState, false},
        {LOCAL_CMD_TERMINATE, M::In(STATE_STOP), nullptr, STATE_TERMINATE, false},
        {LOCAL_CMD_TERMINATE, M::kAnyState,
         [](F&, UInt32) {
             FC_ERROR(0x4241, "Recv LOCAL_CMD_TERMINATE", ER_TERMINATE_NOT_STOP);
             return UInt32{0};
         },
         STATE_TERMINATE, false},
    };
    static const M::Step kSteps[] = {{STATE_TERMINATE, nullptr, true}};
    static const M kMachine{
        .transitions = kTransitions,
        .steps = kSteps,
        .received =
            [](F& f, UInt32 command) {
                BaseMovieWriterMon::TraceCommandReceive(kFcKind, kFcFormat, command);
                BaseMovieWriterMon::LogTrace(0x4121, command, f.m_filterState);
            },
        .unknownCommand =
            [](F& f, UInt32 command) {
                FC_ERROR(0x4212, "Recv undefined command", ER_UNDEFINED_COMMAND);
                BaseMovieWriterMon::TraceHex(BaseMovieWriterMon::CH_ERR, kFcKind, kFcFormat, "recvCmd = ", command);
                f.ReportResult(command, ER_UNDEFINED_COMMAND);
            },
        .enter = [](F& f, UInt32 state) { f.SetState(state); },
        .ended =
            [](F& f) {
                f.m_threadEnded = true;
                return UInt32{0};
            },
    };
    return kMachine;
}

UInt32 BaseFileCreator::Main() { return RunMachine(Machine()); }

UInt32 BaseFileCreator::RunOperation(UInt32 command) {
    static const UInt32 kBusySites[] = {0x4231, 0x4232, 0x4233};
    static const char* const kFailText[] = {"OpenRecFile() failed.", "ChangeRecFile() failed.",
                                            "MovieRecReady() failed."};
    UInt32 slot = command - CMD_OPEN_REC_FILE;
    UInt32 result = 0;
    void* param = nullptr;
    UInt32 size = 0;
    if (m_filterState != STATE_STOP) {
        result = ER_BUSY;
        FC_ERROR(kBusySites[slot], "m_state = ", result);
    } else {
        SetState(STATE_RUN);
        if (command == CMD_OPEN_REC_FILE) result = OpenRecFile(&param, &size);
        else if (command == CMD_CHANGE_REC_FILE) result = ChangeRecFile(&param, &size);
        else result = MovieRecReady(&param, &size);
        if (result != 0) FC_ERROR(slot == 0 ? 0x4301u : 0x4302u, kFailText[slot], result);
        SetState(STATE_STOP);
    }
    if (result != 0) {
        param = &result;
        size = 4;
    }
    BaseMovieWriterMon::TraceCommandCallback(kFcKind, kFcFormat, command,
                                             param != nullptr && size >= 4 ? *static_cast<UInt32*>(param) : 0);
    BaseMovieWriterMon::LogTrace(0x4122, command, result);
    Callback(command, param, size, false);
    return result;
}

UInt32 BaseFileCreator::OpenRecFile(void**, UInt32*) {
    FC_ERROR(0x4301, "OpenRecFile() Not Supported.", ER_NOT_SUPPORTED);
    return ER_NOT_SUPPORTED;
}

UInt32 BaseFileCreator::ChangeRecFile(void**, UInt32*) {
    FC_ERROR(0x4302, "ChangeRecFile() Not Supported.", ER_NOT_SUPPORTED);
    return ER_NOT_SUPPORTED;
}

UInt32 BaseFileCreator::MovieRecReady(void**, UInt32*) {
    FC_ERROR(0x4302, "MovieRecReady() Not Supported.", ER_NOT_SUPPORTED);
    return ER_NOT_SUPPORTED;
}

void BaseFileCreator::PrintStatus() {
    const MonCtrl* out = BaseMovieWriterMon::mp_monCmd;
    if (out == nullptr) return;
    out->PutStrLn(" -- FileCreator ------------------------- ");
    out->PutStr("  + Status              : ");
    const char* name = BaseMovieWriterMon::StateName(kFcKind, m_filterState);
    out->PutStrLn(name != nullptr ? name : "?");
}

void BaseFileCreator::Terminate() {
    if (m_threadEnded) {
        JoinThread();
        return;
    }
    bool posted = false;
    for (int i = 0; i < 12 && !posted; ++i) {
        posted = Control(LOCAL_CMD_TERMINATE) == 0;
        if (!posted && i + 1 < 12) Sleep(100);
    }
    if (!posted) {
        FC_ERROR(0x4213, "Control( LOCAL_CMD_TERMINATE ) Retry Over !", ER_CONTROL);
        return;
    }
    JoinThread();
}
