/*
 * Runs registrations on a thread of their own, driven by a small state machine. The caller stores
 * one content with SetRegisterParam and posts CMD_REGISTER through Control; the thread then calls
 * the virtual Register and answers through Callback. The stored parameters are plain members with
 * no lock in this code, so Init and SetRegisterParam belong before the post, while the state is
 * MODE_STOP. Terminate posts the command that ends the thread and then joins it.
 */
#include "mpr/filter/write/base/register_avi_thumbnail/base/base_register_avi_thumbnail.h"

#include <cstring>

#include "mpr/filter/write/base/base_movie_writer_mon.h"

namespace {
constexpr UInt32 kRatKind = BaseMovieWriterMon::KIND_RAT;
constexpr UInt32 kRatFormat = BaseMovieWriterMon::FMT_BASE;
#define RAT_ERROR(site, message, code) MOVW_ERROR(kRatKind, kRatFormat, site, message, code)
}  // namespace

// The state and the parameters are set before StartThread, since the new thread may read them at
// once. A derived constructor has still to run at that point, so no command may be posted before
// the whole object is built.
BaseRegisterAviThumbnail::BaseRegisterAviThumbnail(ThreadInfo::Tid tid)
    : BaseThreadFilter(tid, 1, 4), m_execMode(0), m_threadEnded(false), mb_setRegisterParam(false),
      m_registerType(0), m_contentInfo(), mp_thumbnail(nullptr), m_faceInfo(), m_gpsInfo(), m_markingInfo() {
    m_filterState = MODE_STOP;
    StartThread();
    BaseMovieWriterMon::LogTrace(0x3101, 0, 0);
}

// A virtual call made here stops at this class, so this is the base's Terminate whatever a derived
// class overrides. If the thread has ended already, it only joins.
BaseRegisterAviThumbnail::~BaseRegisterAviThumbnail() {
    Terminate();
    BaseMovieWriterMon::LogTrace(0x3102, 0, 0);
}

// A result of 0 means only that the command was taken. The outcome of a registration comes later,
// through the callback made in RecvRegister.
UInt32 BaseRegisterAviThumbnail::Control(UInt32 command) {
    BaseMovieWriterMon::TraceCommandControl(kRatKind, kRatFormat, command);
    BaseMovieWriterMon::LogTrace(0x3113, command, 0);
    if (!SetCommand(command, kWaitForever)) {
        RAT_ERROR(0x3211, "SetCommand() is failed", ER_CONTROL);
        return ER_CONTROL;
    }
    return 0;
}

void BaseRegisterAviThumbnail::SetState(UInt32 state) {
    if (state == m_filterState) return;
    BaseMovieWriterMon::TraceState(kRatKind, kRatFormat, m_filterState, state);
    BaseMovieWriterMon::LogTrace(0x3124, m_filterState, state);
    m_filterState = state;
}

// The table is static and shared by the class's instances, so its functions hold no state and work
// on the instance passed as f.
const FilterMachine<BaseRegisterAviThumbnail>& BaseRegisterAviThumbnail::Machine() {
    using M = FilterMachine<BaseRegisterAviThumbnail>;
    using F = BaseRegisterAviThumbnail;
    // Both terminate rows cover MODE_STOP, so the row for that state stands before the kAnyState
    // one. A terminate in another state is logged as an error but still leads to MODE_TERMINATE.
    static const M::Transition kTransitions[] = {
        {CMD_REGISTER, M::kAnyState,
         [](F& f, UInt32) {
             // RecvRegister sends its own answer and moves the state to MODE_REGISTER and back,
             // hence the 0 returned here and kSameState in the row.
             f.RecvRegister();
             return UInt32{0};
         },
         M::kSameState, false},
        {LOCAL_CMD_TERMINATE, M::In(MODE_STOP), nullptr, MODE_TERMINATE, false},
        {LOCAL_CMD_TERMINATE, M::kAnyState,
         [](F&, UInt32) {
             RAT_ERROR(0x3232, "Recv LOCAL_CMD_TERMINATE", ER_TERMINATE_NOT_IDLE);
             return UInt32{0};
         },
         MODE_TERMINATE, false},
    };
    static const M::Step kSteps[] = {{MODE_TERMINATE, nullptr, true}};
    static const M kMachine{
        .transitions = kTransitions,
        .steps = kSteps,
        .received =
            [](F& f, UInt32 command) {
                BaseMovieWriterMon::TraceCommandReceive(kRatKind, kRatFormat, command);
                BaseMovieWriterMon::LogTrace(0x3121, command, f.m_filterState);
            },
        .unknownCommand =
            [](F& f, UInt32 command) {
                RAT_ERROR(0x3212, "Recv undefined command", ER_UNDEFINED_COMMAND);
                // An unknown command is answered too, so that its sender is not left waiting.
                f.ReportResult(command, ER_UNDEFINED_COMMAND);
            },
        .enter = [](F& f, UInt32 state) { f.SetState(state); },
        .ended =
            [](F& f) {
                // Set by the ending thread itself; Terminate and Init read it so as not to post
                // to, or revive, a worker without a thread.
                f.m_threadEnded = true;
                BaseMovieWriterMon::LogTrace(0x3123, 0, 0);
                return UInt32{0};
            },
    };
    return kMachine;
}

UInt32 BaseRegisterAviThumbnail::Main() { return RunMachine(Machine()); }

// Every path reaches the callback, so a refused command is answered with its error code just as a
// finished one is with its result.
void BaseRegisterAviThumbnail::RecvRegister() {
    UInt32 result = 0;
    if (m_filterState != MODE_STOP) {
        result = ER_NOT_IDLE;
        RAT_ERROR(0x3231, "CMD_REGISTER is invalid command", result);
    } else if (!mb_setRegisterParam) {
        result = ER_NO_REGISTER_PARAM;
        RAT_ERROR(0x3214, "mb_setRegisterParam == false", result);
    } else {
        // Leaving MODE_STOP makes SetRegisterParam refuse new parameters, which keeps the members
        // passed by pointer unchanged while Register uses them.
        SetState(MODE_REGISTER);
        result = Register(m_registerType, m_contentInfo, mp_thumbnail, &m_faceInfo, m_gpsInfo[0], m_gpsInfo[1],
                          m_markingInfo[0], m_markingInfo[1]);
        if (result != 0) RAT_ERROR(0x3300, "Register() failed.", result);
        // Back to MODE_STOP before the answer goes out: the receiver may hand over the next
        // content at once, and SetRegisterParam refuses it in any other state.
        SetState(MODE_STOP);
    }
    BaseMovieWriterMon::TraceCommandCallback(kRatKind, kRatFormat, CMD_REGISTER, result);
    BaseMovieWriterMon::LogTrace(0x3122, CMD_REGISTER, result);
    if (Callback(CMD_REGISTER, &result, 4, false) != 0) RAT_ERROR(0x3220, "Callback() failed.", result);
}

// Returning 0 makes a worker without an override answer each accepted CMD_REGISTER as a success.
UInt32 BaseRegisterAviThumbnail::Register(UInt32 registerType, const UInt8*, void*, const FaceInfoRecord*, UInt32,
                                          UInt32, UInt32, UInt32) {
    BaseMovieWriterMon::TraceDec(BaseMovieWriterMon::CH_DBG, kRatKind, kRatFormat, "No Register. registerType = ",
                                 registerType);
    BaseMovieWriterMon::TraceText(BaseMovieWriterMon::CH_MSG, kRatKind, kRatFormat, "No Register.");
    BaseMovieWriterMon::LogTrace(0x3131, registerType, 0);
    return 0;
}

// A null param gives exec mode 0. The GPS and marking values are left as they are: with the flag
// cleared, no registration runs until SetRegisterParam has overwritten them.
UInt32 BaseRegisterAviThumbnail::Init(const INIT_PARAM* param) {
    m_execMode = param != nullptr ? param->execMode : 0;
    // A worker whose thread has ended stays ended: a terminate posted to it would wait for ever.
    if (m_filterState != MODE_TERMINATE && !m_threadEnded) m_filterState = MODE_STOP;
    mb_setRegisterParam = false;
    m_registerType = 0;
    std::memset(m_contentInfo, 0, sizeof m_contentInfo);
    mp_thumbnail = nullptr;
    m_faceInfo = FaceInfoRecord{};
    return 0;
}

// A refusal leaves the earlier parameters and the flag untouched.
UInt32 BaseRegisterAviThumbnail::SetRegisterParam(const REGISTER_PARAM* param) {
    if (m_filterState != MODE_STOP || param == nullptr) {
        RAT_ERROR(0x3214, "SetRegisterParam() is failed : ", ER_SET_REGISTER_PARAM);
        return ER_SET_REGISTER_PARAM;
    }
    m_registerType = param->registerType;
    std::memcpy(m_contentInfo, param->contentInfo, sizeof m_contentInfo);
    // Only the pointer is kept, so the thumbnail must outlive the registration, up to its answer.
    mp_thumbnail = param->thumbnail;
    m_faceInfo = param->faceInfo;
    m_gpsInfo[0] = param->gpsInfo[0];
    m_gpsInfo[1] = param->gpsInfo[1];
    m_markingInfo[0] = param->markingInfo[0];
    m_markingInfo[1] = param->markingInfo[1];
    mb_setRegisterParam = true;
    return 0;
}

void BaseRegisterAviThumbnail::PrintStatus() {
    const MonCtrl* out = BaseMovieWriterMon::mp_monCmd;
    if (out == nullptr) return;
    out->PutStrLn("+ RegisterAviThumbnail");
    out->PutStr("  + Status             : ");
    out->PutDecLn(m_filterState);
    out->PutStr("  + SetRegisterParam   : ");
    out->PutDecLn(mb_setRegisterParam);
    out->PutStr("  + RegisterType       : ");
    out->PutDecLn(m_registerType);
    // The content record's layout beyond its play-list number and mark id is the
    // database's: only those two lead every record.
    UInt32 playList = 0, markId = 0;
    // The record is a plain byte array with no alignment of its own, so the numbers are copied out
    // and not read through a UInt32 pointer.
    std::memcpy(&playList, m_contentInfo, 4);
    std::memcpy(&markId, m_contentInfo + 4, 4);
    out->PutStrLn("  + ContentInfo");
    out->PutStr("    + PL-No:");
    out->PutDec(playList);
    out->PutStr(" MarkId:");
    out->PutDecLn(markId);
    out->PutStr("  + Thumbnail          : ");
    out->PutHexLn(8, static_cast<UInt32>(reinterpret_cast<uintptr_t>(mp_thumbnail)));
    out->PutStrLn("  + FaceInfo");
    out->PutStrLn("    + StatusInfo");
    // One zero byte more than the field, so that a version filling all its bytes still prints as a
    // terminated string.
    char version[sizeof m_faceInfo.status.faceVersion + 1] = {};
    std::memcpy(version, m_faceInfo.status.faceVersion, sizeof m_faceInfo.status.faceVersion);
    out->PutStr("      + Version        :");
    out->PutStrLn(version);
    out->PutStr("      + TotalNum       :");
    out->PutDecLn(m_faceInfo.status.totalFaceNum);
    out->PutStr("      + TotalMax       :");
    out->PutDecLn(m_faceInfo.status.totalFaceNumMax);
    out->PutStr("    + RecCaoInfo       :");
    out->PutHexLn(8, static_cast<UInt32>(reinterpret_cast<uintptr_t>(m_faceInfo.faceData)));
}

void BaseRegisterAviThumbnail::Terminate() {
    if (m_threadEnded) {
        JoinThread();
        return;
    }
    bool posted = false;
    // Up to 12 attempts with a pause between them, 11 pauses at most, as none follows the last
    // attempt.
    for (int i = 0; i < 12 && !posted; ++i) {
        posted = Control(LOCAL_CMD_TERMINATE) == 0;
        if (!posted && i + 1 < 12) Sleep(100);
    }
    if (!posted) {
        RAT_ERROR(0x3213, "Control( LOCAL_CMD_TERMINATE ) Retry Over !", ER_CONTROL);
        // No join here: the thread never got the command and would not end, so joining would
        // block.
        return;
    }
    JoinThread();
}
