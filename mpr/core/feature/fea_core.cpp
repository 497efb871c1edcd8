/*
 * Runs the core's commands and the components' completions on one thread. PostApiCommand and
 * CallbackPoint queue messages and set an event; ThreadLoop takes them one by one, and ProcMessage
 * passes commands to ProcApiCommand and completions to ProcCbFromCoreCtrl. CanAcceptCommand admits
 * a command only while the ready flag is up, and Callback raises it again with the answer, so a
 * command has to end in an answer, at once or by a later completion. m_state decides which
 * commands and settings are taken. Init must come before any post, and the thread must end before
 * the components are deleted.
 */
#include "mpr/core/feature/fea_core.h"
#include "mpr/core/feature/fea_make_thumb.h"
#include "mpr/core/feature/fea_repair.h"
#include "mpr/core/feature/fea_salvage.h"

#include <cstring>
#include <vector>

#include "mpr/core/feature/fea_media_acsr.h"
#include "mpr/core/feature/fea_mem_info.h"
#include "mpr/filter/read/cache/stream_cache.h"
#include "mpr/mprif/mpr_core.h"
#include "mpr/mprif/mpr_log_rec.h"
#include "mpr/mprif/mpr_mon_ctrl.h"
#include "mpr/mprif/mprif_mcmd.h"
#include "mpr/recorder/recorder.h"
#include "mpr/utils/mpr_log.h"
#include "mpr/utils/mpr_util_lock.h"
#include "mpr/utils/mpr_util_msgq.h"
#include "mpr/utils/mpr_util_thread.h"
#include "platform/bytes/byte_order.h"

// One callback for the class rather than for each object; CanAcceptCommand refuses commands until
// it is set.
FeaCoreBase::CallbackTriple FeaCoreBase::m_mprIfCallback = {};
FeaCore* FeaCore::mp_core = nullptr;

namespace {

constexpr UInt32 kFeaThreadTid = 1;
constexpr UInt32 kFeaEventBase = 0x40008000;  // ids from here on are events, below answers
constexpr UInt32 kFeaWarnBusy = 1;  // a component held because the queue is nearly full
constexpr UInt32 kFeaWarnDrop = 2;  // still full after the pause: the message is dropped

// The core's warning records (category 243, item 0xA000 | n).
void fea_log_warning(UInt32 n, UInt32 value) {
    log::Put(mprlog::kKindTrace, mprlog::kMainCore, 0xA000 | (n & 0xFFF), value & 0xFFFF, 0, 0);
}

// A missing block, or one shorter than four bytes, reads as 0, so callers need no check of their
// own.
UInt32 fea_first_word(const void* data, UInt32 size) {
    UInt32 word = 0;
    if (data != nullptr && size >= sizeof word) word = ByteOrder_ReadLE32(static_cast<const UInt8*>(data));
    return word;
}

// The events whose first word is a result code. Callback prints its name for them and traces them
// on the error channel.
bool fea_error_event(UInt32 id) {
    return id == MprId::kEvtInternalRecStop || id == MprId::kEvtStreamWriteComplete ||
           id == MprId::kEvtInternalPbStop;
}

// These events are kept out of the event log but still reach the trace channel and the user's
// callback.
bool fea_silent_event(UInt32 id) {
    return id == MprId::kEvtFormatProgress || id == MprId::kEvtRecTime || id == MprId::kEvtMovieRecRemain ||
           id == MprId::kEvtPbTime || id == MprId::kEvtAriDataSet || id == MprId::kEvtXvyccInfo;
}

}  // namespace

// ---- the frame --------------------------------------------------------------------------------

FeaCoreBase::FeaCoreBase() { MprIfMcmd::m_dbg.PutStrLn("created"); }

FeaCoreBase::~FeaCoreBase() {
    // FeaCore's destructor has already stopped the thread by the time this runs, and the joined
    // flag makes this second call do nothing. For a base without that step, the thread must still
    // end before its queue and event are deleted.
    StopThread();
    MprIfMcmd::m_dbg.PutStrLn("destroy...");
    delete mp_queue;
    delete mp_event;
    delete mp_thread;
}

// The thread wakes on the empty command, drops it as the running flag is clear, and ends.
void FeaCoreBase::StopThread() {
    if (mp_thread == nullptr || mb_joined) return;
    // Cleared before the wake-up: a thread that woke with the flag still set would take the
    // message and go back to waiting, and the join would never return.
    mb_running = false;
    mp_queue->Send(kMsgApiCommand, kNoCommand, nullptr, 0, MPRUTIL_NO_WAIT);
    mp_event->Set(1);
    mp_thread->Join();
    mb_joined = true;
}

bool FeaCoreBase::IsMprIfCallbackSet() const { return m_mprIfCallback.fn != nullptr; }
bool FeaCoreBase::IsApiReady() const { return mb_ready; }

UInt32 FeaCoreBase::GetQueuedCount() const { return mp_queue != nullptr ? mp_queue->GetNum() : 0; }

// Needs both the interface callback and a ready core. A refusal is only logged here, and reporting
// it is left to the caller.
bool FeaCoreBase::CanAcceptCommand(UInt32 cmd) {
    if (IsMprIfCallbackSet() && mb_ready) return true;
    mpr_LogApiError(cmd, MPR::ER_CANNOT_ACCEPT);
    return false;
}

// The core is not ready from the post on, not only once its thread takes the command: the
// parameter area is one buffer, and a second command accepted in between would overwrite
// the first one's record before it was read.
UInt32 FeaCoreBase::PostApiCommand(UInt32 cmd, const void* data, UInt32 size) {
    if (mp_queue == nullptr) return 0;
    // Lowered before the send, because the thread may take the command and answer it before Send
    // returns. Lowering it afterwards would undo the ready flag that the answer had raised.
    mb_ready = false;
    if (mp_queue->Send(kMsgApiCommand, cmd, data, size, MPRUTIL_NO_WAIT) != MprUtil_MsgQueue::kOk) {
        // A refused message gets no answer, so the flag has to be raised here.
        mb_ready = true;
        return 0;
    }
    m_currentApi = cmd;
    mp_event->Set(1);
    return 1;
}

// Entry for the components, with the core passed as owner. It runs on the caller's thread, so the
// pause for a queue above kBusyThreshold slows the sender down and gives the core's thread time to
// drain it. There is one pause only, not a wait for room.
UInt32 FeaCoreBase::CallbackPoint(UInt32 type, UInt32 id, void* data, UInt32 size, void* owner) {
    FeaCoreBase* core = static_cast<FeaCoreBase*>(owner);
    if (core == nullptr || core->mp_queue == nullptr) return 0;
    if (core->mp_queue->GetNum() > kBusyThreshold) {
        fea_log_warning(kFeaWarnBusy, core->mp_queue->GetNum());
        MprUtil_SleepMilli(kBusyPauseMs);
        if (core->mp_queue->GetNum() >= kMsgCount) fea_log_warning(kFeaWarnDrop, id);
    }
    core->mp_queue->Send(type, id, data, size, MPRUTIL_NO_WAIT);  // a refused message is dropped
    return static_cast<UInt32>(core->mp_event->Set(2));
}

UInt32 FeaCoreBase::ThreadInit(UInt32 msgSize) {
    m_msgSize = msgSize;
    mp_event = new MprUtil_Event();
    mp_thread = new MprUtil_Thread(Start, this, kFeaThreadTid);
    mp_queue = new MprUtil_MsgQueue(kMsgCount, msgSize);
    // The event, the queue and the running flag must all be in place before the thread starts:
    // ThreadLoop ends at once if the flag is clear and uses the other two straight away.
    mb_running = true;
    mp_thread->Start();
    return 0;
}

int FeaCoreBase::Start(void* self) {
    static_cast<FeaCoreBase*>(self)->ThreadLoop();
    return 0;
}

void FeaCoreBase::ThreadLoop() {
    UInt32 last = 0;
    while (mb_running) {
        // Waits only when the queue was last seen empty, so one signal can cover several messages.
        // With two queued, the loop counts 2 and handles one, counts 1 and handles the other, then
        // counts 0 and waits on the next turn.
        if (last == 0) mp_event->Wait(-1);
        last = mp_queue->GetNum();
        if (last != 0) ProcMessage();
    }
}

void FeaCoreBase::ProcMessage() {
    // Sized to the queue's message size, so a message of full length fits.
    std::vector<UInt8> data(m_msgSize);
    UInt32 type = 0;
    UInt32 id = 0;
    UInt32 size = 0;
    if (mp_queue->Receive(&type, &id, data.data(), &size, MPRUTIL_NO_WAIT) != MprUtil_MsgQueue::kOk) return;
    // Tested again after the receive, so a message taken while the core is stopping is dropped
    // instead of starting work.
    if (!mb_running) return;
    const void* block = size != 0 ? data.data() : nullptr;
    // The command bit is tested first, so a type that carries both bits counts as a command.
    if ((type & kMsgApiCommand) != 0) ProcApiCommand(id, block, size);
    else if ((type & kMsgCoreCtrl) != 0) ProcCbFromCoreCtrl(type, id, block, size);
}

// ---- the core ----------------------------------------------------------------------------------

FeaCore::FeaCore() {
    mp_mediaAcsr = new FeaMediaAcsr();
    m_state = MprFeaStat::kInit;
    MprIfMcmd::RegisterFeaCore(this);
    mp_core = this;
    // Only the value 1 is kept; any other setting becomes 0.
    m_tvSystem = MprCore::m_initData.tvSystem == 1 ? 1 : 0;
    // These defaults match a row of kFeaRates under codec 3: definition 5, quality 1 and audio 6
    // give a rate of 12200000. A dateCode of 0 lasts only until SetRecDateCode is used, since that
    // setter stores 255 for 0.
    m_rec.quality = 1;
    m_rec.audioType = 6;
    m_rec.aspect = 1;
    m_rec.definition = 5;
    m_rec.dateCode = 0;
    mp_thumbInfo = new UnregisteredThumbInfo();
}

// The thread ends first: nothing it runs may find the components or the areas gone.
FeaCore::~FeaCore() {
    StopThread();
    delete[] mp_apiParam;
    delete[] mp_enterRecArg;
    mp_apiParam = nullptr;
    mp_enterRecArg = nullptr;
    ClearRecorderInstance(1, true);
    ClearRecorderInstance(2, true);
    if (mp_moviePlayerIf != nullptr) ClearPlayerInstance(1);
    if (mp_indexPlayerIf != nullptr) ClearPlayerInstance(2);
    delete mp_thumbInfo;
    delete mp_mediaAcsr;
    MprIfMcmd::UnregisterFeaCore(this);
    // Cleared only if it still points here, so a core created later keeps its place.
    if (mp_core == this) mp_core = nullptr;
}

UInt32 FeaCore::Init() {
    ChangeState(MprFeaStat::kIdle);
    FeaMemInfo::Init();
    // Both areas are made, and zeroed, before the thread that reads them is started.
    mp_apiParam = new UInt8[kMsgSize]();
    mp_enterRecArg = new UInt8[4]();
    ThreadInit(kMsgSize);
    return 0;
}

void FeaCore::ChangeState(UInt32 state) {
    m_state = state;
    MprIfMcmd::m_dbg.PutStr(" ChangeState() to ");
    MprIfMcmd::m_dbg.PutStrLn(MprMonCtrl::GetFeaStatName(state));
}

// Changes only the given bits and keeps the rest: with 0x5 pending, clearing 0x1 leaves 0x4.
void FeaCore::SetWaitCoreCtrl(UInt32 bits, bool set) {
    if (set) m_asyncStatus |= bits;
    else m_asyncStatus &= ~bits;
    MprIfMcmd::m_dbg.PutStrLn(" SetWaitCoreCtrl");
    MprIfMcmd::m_dbg.PutStr(" AsynchCallStatus to : 0x");
    MprIfMcmd::m_dbg.PutHexLn(8, m_asyncStatus);
}

UInt32 FeaCore::GetWaitCoreCtrl() const {
    MprIfMcmd::m_dbg.PutStrLn(" GetWaitCoreCtrl");
    MprIfMcmd::m_dbg.PutStr(" AsynchCallStatus : 0x");
    MprIfMcmd::m_dbg.PutHexLn(8, m_asyncStatus);
    return m_asyncStatus;
}

MPR::ErrCd FeaCore::SetCallback(MprCallbackFunc fn, UInt32 user, void* value) {
    if (fn == nullptr) return MPR::ER_INVALID_PARAM;
    // Before Init the state is still kInit, so a callback set too early is refused with
    // ER_SEQUENCE.
    if (m_state != MprFeaStat::kIdle) return MPR::ER_SEQUENCE;
    m_callback = {fn, user, value};
    return MPR::ER_OK;
}

MPR::ErrCd FeaCore::SetMprIfCallback(MprCallbackFunc fn, UInt32 user, void* value) {
    if (fn == nullptr) return MPR::ER_INVALID_PARAM;
    if (m_state != MprFeaStat::kIdle) return MPR::ER_SEQUENCE;
    m_mprIfCallback = {fn, user, value};
    return MPR::ER_OK;
}

// The common way out for answers and events. Ids below kFeaEventBase are answers: they end the
// current command and make the core ready. The others leave the ready flag alone.
void FeaCore::Callback(UInt32 id, void* data, UInt32 size) {
    const MonCtrl& channel = (id <= kFeaEventBase || fea_error_event(id)) ? static_cast<const MonCtrl&>(MprIfMcmd::m_err)
                                                                             : static_cast<const MonCtrl&>(MprIfMcmd::m_frq);
    channel.PutStr(" Callback ");
    channel.PutStr(MprMonCtrl::GetCommandName(id));
    if (id < kFeaEventBase) {
        MPR::ErrCd code = fea_first_word(data, size);
        // Raised before the user's callback runs at the end, so the callback can already issue the
        // next command.
        mb_ready = true;
        m_currentApi = kNoCommand;
        if (code != MPR::ER_OK) {
            channel.PutStr(" err = ");
            channel.PutStr(MprMonCtrl::GetErrCdName(code));
        }
        mpr_LogApiError(id, code);
    } else if (fea_error_event(id)) {
        MPR::ErrCd code = fea_first_word(data, size);
        if (code != MPR::ER_OK) {
            channel.PutStr(" err = ");
            channel.PutStr(MprMonCtrl::GetErrCdName(code));
        }
        mprlog::FeaEvent(id, code);
    } else if (!fea_silent_event(id)) {
        mprlog::FeaEvent(id, fea_first_word(data, size));
    }
    channel.PutCrLf();
    if (m_callback.fn != nullptr) m_callback.fn(m_callback.user, id, data, size, m_callback.value);
}

// The result lives on this stack frame, so a callback that needs it later must copy it before
// returning.
void FeaCore::Answer(UInt32 cmd, MPR::ErrCd result) { Callback(cmd, &result, sizeof result); }

// The way out for the feature sequences. The state change and the return of the work area come
// before Callback, because Callback makes the core ready and the next command must find both
// already settled.
void FeaCore::CallbackFromSeq(UInt32 id, void* data, UInt32 size) {
    // A begin counts only with ER_OK. A failed one leaves the state at idle and gives its work
    // area back below.
    const bool begun = id == MprId::kBeginAviRepair && fea_first_word(data, size) == MPR::ER_OK;
    if (id == MprId::kSalvage || id == MprId::kRestore || id == MprId::kEndAviRepair) {
        ChangeState(MprFeaStat::kIdle);
    } else if (begun) {
        ChangeState(MprFeaStat::kRepair);
    }
    // A repair that ends, or one whose begin failed, leaves idle: the thumbnails' work area
    // taken at its begin goes back, whatever the manager answered, or every later feature
    // would find the stream area taken.
    if ((id == MprId::kEndAviRepair || (id == MprId::kBeginAviRepair && !begun)) && m_repairAreaMMgrId != 0) {
        mp_mediaAcsr->ClearStreamArea(m_repairAreaMMgrId);
        FeaMemInfo::FreeStreamArea();
        m_repairAreaMMgrId = 0;
    }
    Callback(id, data, size);
}

// A record longer than kMsgSize is cut, and a null source leaves the previous record in place. The
// caller's result word is zeroed in either case.
void FeaCore::SetApiParam(const void* src, UInt32 size, UInt32* resultWord) {
    if (size > kMsgSize) size = kMsgSize;
    if (src != nullptr && mp_apiParam != nullptr) std::memcpy(mp_apiParam, src, size);
    if (resultWord != nullptr) *resultWord = 0;
}

void FeaCore::GetApiParam(void* dst, UInt32 size) const {
    if (dst == nullptr || mp_apiParam == nullptr) return;
    // Copies at most kMsgSize bytes. The command handlers zero their records first, so anything
    // beyond that reads as 0.
    std::memcpy(dst, mp_apiParam, size < kMsgSize ? size : kMsgSize);
}

void FeaCore::SetEnterRecParam(UInt32, const void* src, UInt32 size) {
    // A source shorter than four bytes replaces only the leading bytes and leaves the others as
    // they were.
    if (src != nullptr && mp_enterRecArg != nullptr) std::memcpy(mp_enterRecArg, src, size < 4 ? size : 4);
}

UInt32 FeaCore::GetEnterRecArg() const {
    UInt32 word = 0;
    if (mp_enterRecArg != nullptr) std::memcpy(&word, mp_enterRecArg, sizeof word);
    return word;
}

// The state each command is taken in.
void FeaCore::ProcApiCommand(UInt32 cmd, const void*, UInt32) {
    if (cmd == kNoCommand) return;  // the wake-up of the destructor
    mb_ready = false;
    switch (cmd) {
    case MprId::kSalvage:
    case MprId::kRestore: {
        UInt32 mmgrId = 0;
        GetApiParam(&mmgrId, sizeof mmgrId);
        SalvageOrRestore(cmd, mmgrId);
        break;
    }
    case MprId::kFormat: {
        MPR::FeaCmdFormat arg{};
        GetApiParam(&arg, sizeof arg);
        Format(arg);
        break;
    }
    case MprId::kDelete: {
        // The list record is put on the heap rather than on the thread's stack, and it is deleted
        // as soon as EditContents returns, so nothing may keep a pointer into it.
        auto* arg = new MPR::FeaCmdDelete{};
        GetApiParam(arg, sizeof *arg);
        EditContents(cmd, arg->mmgrId, arg->listValid != 0, arg->list, arg->count, false);
        delete arg;
        break;
    }
    case MprId::kProtect: {
        auto* arg = new MPR::FeaCmdProtect{};
        GetApiParam(arg, sizeof *arg);
        EditContents(cmd, arg->mmgrId, arg->listValid != 0, arg->list, arg->count, arg->protect != 0);
        delete arg;
        break;
    }
    case MprId::kExecMprUtility: {
        MPR::FeaCmdExecMprUtility arg{};
        GetApiParam(&arg, sizeof arg);
        ExecMprUtility(arg);
        break;
    }
    case MprId::kBeginAviRepair: {
        MPR::FeaCmdBeginAviRepair arg{};
        GetApiParam(&arg, sizeof arg);
        BeginAviRepair(arg.mmgrId, arg.repairType);
        break;
    }
    case MprId::kRepairAvi: {
        MPR::FeaCmdRepairAvi arg{};
        GetApiParam(&arg, sizeof arg);
        RepairAvi(arg);
        break;
    }
    case MprId::kEnterMovieRec: {
        UInt32 mmgrId = 0;
        GetApiParam(&mmgrId, sizeof mmgrId);
        EnterMovieRec(mmgrId);
        break;
    }
    case MprId::kExitMovieRec: ExitMovieRec(); break;
    case MprId::kRecStart: RecStart(); break;
    case MprId::kRecStop: RecStop(); break;
    case MprId::kEnterMoviePb: EnterMoviePb(); break;
    case MprId::kExitMoviePb: ExitMoviePb(); break;
    case MprId::kPlayMp4Movie: PlayMp4Movie(); break;
    case MprId::kPlayAvcHdMovie: PlayAvcHdMovie(); break;
    case MprId::kPbStop: PbStop(); break;
    case MprId::kChangePbSpeed: ChangePbSpeed(); break;
    case MprId::kEndAviRepair: EndAviRepair(); break;
    default:
        // No handler: answered as a wrong call, so that the core is ready again.
        MprIfMcmd::m_err.PutStr(" ProcApiCommand() unknown command 0x");
        MprIfMcmd::m_err.PutHexLn(8, cmd);
        Answer(cmd, MPR::ER_SEQUENCE);
        break;
    }
}

// Tells a wrong moment from a missing component: ER_SEQUENCE in the wrong state, ER_INTERNAL in
// the right one. Both are answers, so the core becomes ready again.
void FeaCore::RefuseFeature(UInt32 cmd, UInt32 neededState) {
    if (m_state != neededState) {
        Answer(cmd, MPR::ER_SEQUENCE);
        return;
    }
    MprIfMcmd::m_err.PutStr(" ");
    MprIfMcmd::m_err.PutStr(MprMonCtrl::GetCommandName(cmd));
    MprIfMcmd::m_err.PutStrLn("() failed: no component for it");
    Answer(cmd, MPR::ER_INTERNAL);
}

void FeaCore::ProcCbFromCoreCtrl(UInt32 type, UInt32 id, const void* data, UInt32 size) {
    // Bits 4 to 7 of the type name the sender, so 0x51 is handled as 0x50.
    switch (type & 0xF0) {
    case 0x20:
        // Completions of the thumbnail recorder and the index player count only while GetFactor is
        // nonzero; otherwise they are dropped here.
        if (id == 0 && FeaMakeThumb::GetFactor() != 0) ProcCbFromCoreCtrlAtMakeThumb(0x20, id, data, size);
        break;
    case 0x50:
        if (id <= 3 && FeaMakeThumb::GetFactor() != 0) ProcCbFromCoreCtrlAtMakeThumb(0x50, id, data, size);
        break;
    case 0x70: ProcMMgrEvent(id, data, size); break;
    case 0x10: ProcCbFromMovieRecorder(id, data, size); break;
    case 0x30: ProcCbFromMoviePlayer(id, data, size); break;
    default: break;
    }
}

// The index player's and thumbnail recorder's completions drive the thumbnail maker while
// it runs; otherwise they are traced and go no further.
void FeaCore::ProcCbFromCoreCtrlAtMakeThumb(UInt32 channel, UInt32 id, const void* data, UInt32 size) {
    MprIfMcmd::m_dbg.PutStr(" ProcCbFromCoreCtrlAtMakeThumb() cmdID=0x");
    MprIfMcmd::m_dbg.PutHex(8, id);
    MprIfMcmd::m_dbg.PutStr(", targetID:");
    MprIfMcmd::m_dbg.PutStrLn(channel == 0x20 ? "ThumRec" : "IndexPlay");
    const UInt32 word = fea_first_word(data, size);
    // The thumbnail recorder's completion is a recorder record, the index player's reports
    // player records (items 0x60 to 0x63 by the report).
    const UInt32 item = channel == 0x20 ? 0x7060 : 0x6060 + id;
    log::Put(mprlog::kKindTrace, mprlog::kMainCore, item, word & 0xFFFF, 0, 0);
    // The index player's per-content answer (3) is traced only; it is not the maker's step.
    if (channel == 0x50 && id == 3) return;
    // The result is stored before the step that follows from it is run.
    FeaMakeThumb::SetEndResult(id, word);
    FeaMakeThumb::StateControl(channel, id, data, size);
}

// The media operations' completions and progress come with their features; until then
// they are only traced.
void FeaCore::ProcMMgrEvent(UInt32 id, const void* data, UInt32 size) {
    MprIfMcmd::m_dbg.PutStr(" MMgr event 0x");
    MprIfMcmd::m_dbg.PutHex(8, id);
    MprIfMcmd::m_dbg.PutStr(" 0x");
    MprIfMcmd::m_dbg.PutHexLn(8, fea_first_word(data, size));
    UInt32 opWords[3] = {};
    // The words start at 0 and at most 12 bytes are copied, so handlers can read all three
    // whatever the block's length. A four-byte block gives its word followed by two zeros.
    if (data != nullptr) std::memcpy(opWords, data, size < sizeof opWords ? size : sizeof opWords);
    if (ProcMediaOpEvent(id, opWords)) return;
    // In the salvage state no event goes on to the repair below, not even one that the salvage
    // does not take.
    if (m_state == MprFeaStat::kSalvage) {
        // The salvage takes the manager's completions; the repair progress is not reported.
        switch (id) {
        case FeaSalvage::kEvtSalvaged:
        case FeaSalvage::kEvtRestored:
        case FeaSalvage::kEvtBegun:
        case FeaSalvage::kEvtRepaired:
        case FeaSalvage::kEvtEnded: FeaSalvage::SalvageStateControl(id, opWords); return;
        default: return;
        }
    }
    switch (id) {
    case FeaRepair::kEvtReconstructed:
    case FeaRepair::kEvtBegun:
    case FeaRepair::kEvtRepaired:
    case FeaRepair::kEvtEnded:
    case FeaRepair::kEvtCheckProgress:
    case FeaRepair::kEvtRepairProgress:
    case FeaRepair::kEvtCheckProgress2: {
        // The begin's completion comes while the core still waits in idle for it.
        const bool repairing = m_state == MprFeaStat::kRepair || (m_state == MprFeaStat::kIdle && id == FeaRepair::kEvtBegun);
        if (!repairing) return;
        UInt32 words[3] = {};
        if (data != nullptr) std::memcpy(words, data, size < sizeof words ? size : sizeof words);
        FeaRepair::RepairStateControl(id, words);
        return;
    }
    default: return;
    }
}

// ---- AV-index repair --------------------------------------------------------------------------

void FeaCore::BeginAviRepair(UInt32 mmgrId, UInt32 repairType) {
    MPR::ErrCd code = MPR::ER_OK;
    if (m_state != MprFeaStat::kIdle) {
        code = MPR::ER_SEQUENCE;
    } else if (FeaRepair::NeedsWorkArea(repairType) && FeaMemInfo::m_stream.valid == 0) {
        code = MPR::ER_SEQUENCE;
    } else if (mmgrId == 0) {
        code = MPR::ER_INVALID_PARAM;
    } else if (FeaRepair::NeedsWorkArea(repairType)) {
        // Every repair that makes thumbnails takes their work area here (freed at the end):
        // a block of the largest use the thumbnails need (the index playback), in which the
        // repair and the thumbnail maker lay out their uses in turn.
        code = FeaMemInfo::AllocStreamForUse(13);
        // Each step runs only if the ones before succeeded, and a failure gives back the
        // registration and the block together.
        if (code == MPR::ER_OK && FeaMemInfo::GetMemoryInformation(mmgrId, 4, false) == nullptr) code = MPR::ER_SEQUENCE;
        if (code == MPR::ER_OK && mp_mediaAcsr->SetStreamArea(mmgrId) != 0) code = MPR::ER_SEQUENCE;
        if (code != MPR::ER_OK) {
            mp_mediaAcsr->ClearStreamArea(mmgrId);
            FeaMemInfo::FreeStreamArea();
        } else {
            // Marks the area as taken, which is how CallbackFromSeq knows to return it. It is set
            // before the sequence starts, so a begin that fails at once also gives the area back.
            m_repairAreaMMgrId = mmgrId;
        }
    }
    if (code != MPR::ER_OK) {
        MprIfMcmd::m_err.PutTaggedError("BeginAviRepair()", code);
        Answer(MprId::kBeginAviRepair, code);
        return;
    }
    FeaRepair::SetRepairCtrl(mmgrId, repairType);
    FeaRepair::RepairStateControl(MprId::kBeginAviRepair, nullptr);
}

void FeaCore::RepairAvi(const MPR::FeaCmdRepairAvi& arg) {
    MPR::ErrCd code = MPR::ER_OK;
    FeaRepair::Request request{arg.mmgrId, arg.repairType, 0, 0, {}};
    // The unique id travels in the request's result field. The address and size of the work area
    // stay 0 for a type that needs none.
    std::memcpy(request.result, arg.uniqueId, sizeof request.result);
    if (m_state != MprFeaStat::kRepair) {
        code = MPR::ER_SEQUENCE;
    } else if (arg.mmgrId == 0) {
        code = MPR::ER_INVALID_PARAM;
    } else {
        DropStreamCache();
        if (FeaRepair::NeedsWorkArea(arg.repairType)) {
            MemAreaInfo* table = FeaMemInfo::GetMemoryInformation(arg.mmgrId, 12, true);
            if (table == nullptr) {
                code = MPR::ER_INTERNAL;
            } else {
                request.physAddr = table[kRepairWorkEntry].physical;
                request.workAreaSize = table[kRepairWorkEntry].size;
            }
        }
    }
    // A refusal leaves the repair state as it is, so another repair or the end can still follow.
    if (code != MPR::ER_OK) {
        MprIfMcmd::m_err.PutTaggedError("RepairAvi()", code);
        Answer(MprId::kRepairAvi, code);
        return;
    }
    FeaRepair::RepairStateControl(MprId::kRepairAvi, &request);
}

void FeaCore::EndAviRepair() {
    if (m_state != MprFeaStat::kRepair) {
        MprIfMcmd::m_err.PutTaggedError("EndAviRepair()", MPR::ER_SEQUENCE);
        // Answered directly and not through CallbackFromSeq, so an end in the wrong state neither
        // changes the state nor frees an area.
        Answer(MprId::kEndAviRepair, MPR::ER_SEQUENCE);
        return;
    }
    FeaRepair::RepairStateControl(MprId::kEndAviRepair, nullptr);
}

// ---- recording settings -------------------------------------------------------------------------

MPR::ErrCd FeaCore::SetRecQuality(UInt32 quality) {
    if (m_state != MprFeaStat::kMRecStby) return MPR::ER_SEQUENCE;
    if (MprIfMcmd::mb_isRecParamDisableOn) return MPR::ER_OK;  // the console keeps the value
    if (quality > 9) return MPR::ER_INVALID_PARAM;
    m_rec.quality = quality;
    return MPR::ER_OK;
}

MPR::ErrCd FeaCore::SetRecAudioType(UInt32 type) {
    if (m_state != MprFeaStat::kMRecStby) return MPR::ER_SEQUENCE;
    if (MprIfMcmd::mb_isRecParamDisableOn) return MPR::ER_OK;  // the console keeps the value
    // Types 1 and 2 are accepted although kFeaRates has rows only for 5 and 6, so the rate and
    // limit queries refuse them.
    if (type != 1 && type != 2 && type != 5 && type != 6) return MPR::ER_INVALID_PARAM;
    m_rec.audioType = type;
    return MPR::ER_OK;
}

MPR::ErrCd FeaCore::SetRecDefinitionFlag(UInt32 flag) {
    if (m_state != MprFeaStat::kMRecStby) return MPR::ER_SEQUENCE;
    if (MprIfMcmd::mb_isRecParamDisableOn) return MPR::ER_OK;  // the console keeps the value
    if (flag > 1) return MPR::ER_INVALID_PARAM;
    m_rec.aspect = flag;  // the recorder's request carries it as its aspect word
    return MPR::ER_OK;
}

// Unlike the three setters before it, this one does not look at the console's lock. Definitions 7
// and 8 are accepted but have no row in kFeaRates.
MPR::ErrCd FeaCore::SetRecDefinition(MPR::VResolution definition) {
    if (m_state != MprFeaStat::kMRecStby) return MPR::ER_SEQUENCE;
    if (definition != 3 && definition != 4 && definition != 5 && definition != 7 && definition != 8) {
        return MPR::ER_INVALID_PARAM;
    }
    m_rec.definition = definition;
    return MPR::ER_OK;
}

MPR::ErrCd FeaCore::SetRecDateCode(UInt32 code) {
    if (m_state != MprFeaStat::kMRecStby) return MPR::ER_SEQUENCE;
    if (code > 4) return MPR::ER_INVALID_PARAM;
    // 0 is stored as 255, and 1 to 4 are stored as given.
    m_rec.dateCode = code == 0 ? 255 : code;
    return MPR::ER_OK;
}

MPR::ErrCd FeaCore::SetRecXvYccInfo(UInt8 flag, const UInt8* data) {
    if (m_state != MprFeaStat::kMRecStby) return MPR::ER_SEQUENCE;
    if (flag != 0 && data == nullptr) return MPR::ER_INVALID_PARAM;
    // Any nonzero flag is stored as 1. Data passed with a flag of 0 is still copied, while a null
    // pointer with a flag of 0 keeps the earlier data.
    m_rec.xvYccFlag = flag != 0 ? 1 : 0;
    if (data != nullptr) std::memcpy(m_rec.xvYccData, data, sizeof m_rec.xvYccData);
    return MPR::ER_OK;
}

MPR::ErrCd FeaCore::SetRecDateInfo(UInt8 flag, const MPR::ContentTime* time) {
    if (m_state != MprFeaStat::kMRecStby) return MPR::ER_SEQUENCE;
    if (flag != 0 && time == nullptr) return MPR::ER_INVALID_PARAM;
    // Follows the same rule as the xvYcc setter: the flag becomes 0 or 1, and a given time is
    // stored even when the flag is 0.
    m_rec.dateFlag = flag != 0 ? 1 : 0;
    if (time != nullptr) m_rec.date = *time;
    return MPR::ER_OK;
}

MPR::ErrCd FeaCore::SetRecAriMnfiHiData(const UInt8* data) {
    if (m_state != MprFeaStat::kMRecStby) return MPR::ER_SEQUENCE;
    if (data == nullptr) return MPR::ER_INVALID_PARAM;
    // No length is passed, so the caller must supply at least as many bytes as the field holds.
    std::memcpy(m_rec.mnfiHiData, data, sizeof m_rec.mnfiHiData);
    return MPR::ER_OK;
}

// The path is kept with its end; a path that does not fit is refused, never cut.
MPR::ErrCd FeaCore::SetRecAccessPath(const char* path) {
    if (m_state != MprFeaStat::kMRecStby) return MPR::ER_SEQUENCE;
    if (path == nullptr) return MPR::ER_INVALID_PARAM;
    // The scan stops at the buffer's size, so a path without an end is not read further. A length
    // equal to that size is refused because the closing zero would not fit.
    size_t length = strnlen(path, sizeof m_rec.accessPath);
    if (length >= sizeof m_rec.accessPath) return MPR::ER_INVALID_PARAM;
    // Clearing the whole buffer supplies the closing zero and removes the tail of a longer earlier
    // path.
    std::memset(m_rec.accessPath, 0, sizeof m_rec.accessPath);
    std::memcpy(m_rec.accessPath, path, length);
    return MPR::ER_OK;
}

namespace {

// The first four columns are the key and the last two the values. No two rows share a key, so the
// order of the table does not matter.
struct FeaRateRow {
    UInt32 codec, definition, quality, audio, rate, limit;
};
const FeaRateRow kFeaRates[] = {
    {3, 3, 0, 6, 3200000, 2028672}, {3, 4, 0, 6, 6200000, 3903672}, {3, 5, 0, 6, 7200000, 5778672},
    {3, 5, 1, 6, 12200000, 7653672}, {4, 3, 0, 5, 3100000, 2591172}, {4, 3, 0, 6, 3200000, 2653672},
    {4, 4, 0, 5, 6100000, 5716172}, {4, 4, 0, 6, 6200000, 5778672}, {4, 4, 1, 5, 9100000, 7591172},
    {4, 4, 1, 6, 9200000, 7653672},
};

const FeaRateRow* fea_find_rate(UInt32 codec, UInt32 definition, UInt32 quality, UInt32 audio) {
    for (const FeaRateRow& row : kFeaRates) {
        if (row.codec == codec && row.definition == definition && row.quality == quality && row.audio == audio) {
            return &row;
        }
    }
    return nullptr;
}

}  // namespace

// Can be asked in any state. Codec 4, definition 4, quality 1 and audio 6 give 9200000; a
// combination without a row sets the output to 0 and answers ER_INVALID_PARAM.
MPR::ErrCd FeaCore::GetRecAverageRate(MPR::CodecType codec, MPR::VResolution definition, UInt32 quality,
                                      UInt32 audio, UInt32* out) {
    if (out == nullptr) return MPR::ER_INVALID_PARAM;
    const FeaRateRow* row = fea_find_rate(codec, definition, quality, audio);
    *out = row != nullptr ? row->rate : 0;
    return row != nullptr ? MPR::ER_OK : MPR::ER_INVALID_PARAM;
}

// Searches the same table as the rate, so both queries accept the same combinations. The limit is
// widened to 64 bits on the way out.
MPR::ErrCd FeaCore::GetRecLimitSize(MPR::CodecType codec, MPR::VResolution definition, UInt32 quality,
                                    UInt32 audio, UInt64* out) {
    if (out == nullptr) return MPR::ER_INVALID_PARAM;
    const FeaRateRow* row = fea_find_rate(codec, definition, quality, audio);
    *out = row != nullptr ? row->limit : 0;
    return row != nullptr ? MPR::ER_OK : MPR::ER_INVALID_PARAM;
}

MPR::ErrCd FeaCore::SetStreamMemory(UInt32 address, UInt32 size) { return FeaMemInfo::SetStreamArea(address, size); }

MPR::ErrCd FeaCore::ClearStreamMemory() { return FeaMemInfo::ClearStreamArea(); }

MPR::ErrCd FeaCore::CancelRecStart() {
    MprIfMcmd::m_err.PutStrLn(" API Call CancelRecStart()");
    // The pointer is read once, so the null test and the call use the same value. The answer is
    // ER_OK even when there was nothing to cancel.
    MovieRecorderIf* recorder = mp_movieRecIf;
    if ((m_state == MprFeaStat::kMRecStby || m_state == MprFeaStat::kMRecRun) && recorder != nullptr)
        recorder->CancelRecStart();
    return MPR::ER_OK;
}

void FeaCore::ClearRecorderCancelFlag(UInt32 mode) {
    // The core's own flag is lowered in any state; the recorder is told only in standby or while
    // recording.
    mb_recorderCancel = false;
    MovieRecorderIf* recorder = mp_movieRecIf;
    if ((m_state == MprFeaStat::kMRecStby || m_state == MprFeaStat::kMRecRun) && recorder != nullptr)
        recorder->ClearCancelFlag(mode);
}

void FeaCore::ClearMMgrCancelFlag(UInt32 mmgrId) {
    mb_mmgrCancel = false;
    if (mp_mediaAcsr != nullptr) mp_mediaAcsr->ClearCancelFlag(mmgrId);
}
MPR::ErrCd FeaCore::CancelDelete() {
    // The flag is raised even when no delete is pending. The media manager is told only when one
    // is, and for the manager id kept for that edit.
    mb_mmgrCancel = true;
    if (m_pendingSub == MprId::kDelete) mp_mediaAcsr->CancelDelete(m_editMMgrId);
    return MPR::ER_OK;
}
MPR::ErrCd FeaCore::CancelProtect() {
    // Works as the delete's cancel does and shares its flag, so ClearMMgrCancelFlag lowers it for
    // both.
    mb_mmgrCancel = true;
    if (m_pendingSub == MprId::kProtect) mp_mediaAcsr->CancelProtect(m_editMMgrId);
    return MPR::ER_OK;
}
MPR::ErrCd FeaCore::CancelRepairAvi() {
    // Outside the repair state the call does nothing and still answers ER_OK. That includes the
    // time when a begin is still waiting in idle.
    if (m_state == MprFeaStat::kRepair) FeaRepair::RepairStateControl(FeaRepair::kCmdCancel, nullptr);
    return MPR::ER_OK;
}

// Answers 0 for quality 1 and 1 for quality 2 where the size allows it, and 255 for anything else.
// With type 0, 1280x720 at quality 2 gives 1; with type 2 the same size gives 255, because there
// only 1440x1080 has the second quality. The last parameter is ignored.
UInt32 FeaCore::CheckMp4RecQuality(UInt32 videoType, UInt32 xSize, UInt32 ySize, UInt32 quality, UInt32) {
    if (xSize == 0 || ySize == 0) return 255;
    bool vga = xSize == 640 && ySize == 480;
    bool hd = xSize == 1280 && ySize == 720;
    bool fullHd = xSize == 1440 && ySize == 1080;
    if (videoType == 0) {
        if ((vga || hd) && quality == 1) return 0;
        if (hd && quality == 2) return 1;
    } else if (videoType == 2) {
        if ((vga || hd || fullHd) && quality == 1) return 0;
        if (fullHd && quality == 2) return 1;
    }
    return 255;
}

