/*
 * Runs a movie recording as a state machine. Commands and filter callbacks only raise flags; Step
 * then runs the handler of the current state, which consumes the flags, commands the encoder,
 * multiplexer and writer and reports outcomes through Notify. A recording goes from standby
 * through writer ready, writer run and encoder and multiplexer run to running, then through the
 * stop back to standby. Errors lead through the forced stop to the error state, which an exit
 * leaves. The handlers share one slot for the current callback and three done flags, which each
 * waiting phase clears when it completes.
 */
#include "mpr/recorder/rec_movie.h"

#include <cstring>

#include "mpr/codec/movie_encoder_if.h"
#include "mpr/etc/movie_rec_etc.h"
#include "mpr/player/base_cc.h"
#include "mpr/recorder/mrec_flt_mgr.h"
#include "mpr/recorder/rec_log.h"
#include "mpr/recorder/recorder.h"
#include "mpr/utils/mon_ctrl.h"
#include "mpr/utils/mpr_upcalls.h"

namespace rec_movie {
// Must equal the wildcard that RecMedia::IsCallbackFrom tests for.
constexpr UInt32 kAnyEvent = 0xF0000000u;
// As the answer to a ready command this is no failure: the start stays pending until the writer
// reports the end of the previous recording.
constexpr UInt32 kWriterRefused = 0x56000005;
// As the answer to a cancel it means that the start can no longer be taken back, so the start goes
// on.
constexpr UInt32 kWriterCancelLate = 0x56000006;
// As the answer to a flush during a recording it counts as success.
constexpr UInt32 kWriterFlushNothing = 0x5600000C;
}  // namespace rec_movie
using namespace rec_movie;


RecMovie::RecMovie(Recorder* owner, FeaMMgr* mmgr) : RecMedia(owner, nullptr, mmgr) { m_state = STATE_IDLE; }

// The filter manager was set up with the encoder, so it goes first. mp_movieEnc points to the same
// object as mp_encoder and must not be deleted as well.
RecMovie::~RecMovie() {
    delete mp_fltMgr;
    delete mp_encoder;
}

// Adapts the filters' callback signature to the recorder's by narrowing the numbers to 32 bits.
// The owner is the recorder and not this media, so the callback returns through the recorder's
// thread to ProcCallback.
Int32 RecMovie::FilterCallback(unsigned long id, unsigned long event, void* param, unsigned long size, bool sync,
                               void* owner) {
    return static_cast<Int32>(BaseCc::CallbackFromFilter(static_cast<UInt32>(id), static_cast<UInt32>(event), param,
                                                         static_cast<UInt32>(size), sync, owner));
}

UInt32 RecMovie::EtcCallback(UInt32 user, UInt32 event, void* data, UInt32 size, bool sync, void* owner) {
    return BaseCc::CallbackFromFilter(user, event, data, size, sync, owner);
}

// The word lives in this call's parameter, so the pointer handed on is valid only until
// NotifyCallback returns.
void RecMovie::Notify(UInt32 id, UInt32 word) { Notify(id, &word, sizeof word); }

// The log keeps the sequence's outcomes (callbacks 0-6), not the reports that come with
// every recorded second (time, remaining capacity, faces, file information).
void RecMovie::Notify(UInt32 id, const void* data, UInt32 size) {
    if (id <= 6) mp_log->PutCallback(id);
    mp_owner->NotifyCallback(id, const_cast<void*>(data), size);
}

// Callback 11: {totalFaceNumMax, totalFaceNum} of the encoder's face status (bytes 18, 16).
void RecMovie::NotifyFaces() {
    UInt16 faces[2] = {};
    GetEncoderInfo(m_cbPayload, m_cbSize, faces);
    Notify(11, faces, sizeof faces);
}

// 0 when the encoder took the command; a refusal (or no encoder) means no answer comes.
UInt32 RecMovie::EncoderCommand(UInt32 command) {
    if (mp_encoder == nullptr) return RecMovieErr::kFilterFailed;
    return mp_encoder->Control(command);
}

// The codec refused the encoder's command: no answer comes, the refusal stands for it.
void RecMovie::EncoderRefused(const char* what, UInt32 code) {
    if (!Enabled(kErr)) return;
    mp_channels[kErr]->PutTag();
    mp_channels[kErr]->PutStr(" ### Error ### ");
    mp_channels[kErr]->PutStr(what);
    mp_channels[kErr]->PutStr(" refused, ErrCd = 0x");
    mp_channels[kErr]->PutHexLn(8, code);
}
// Without a graph or a multiplexer the command is dropped and no callback will answer it. The
// outcome of a delivered command is judged from its callback, not from the result of Control.
void RecMovie::MuxCommand(UInt32 command) {
    BaseFilter* mux = mp_fltMgr != nullptr ? mp_fltMgr->GetMux() : nullptr;
    if (mux != nullptr) mux->Control(command);
}
void RecMovie::WriterCommand(UInt32 command) {
    BaseFilter* writer = mp_fltMgr != nullptr ? mp_fltMgr->GetWriter() : nullptr;
    if (writer != nullptr) writer->Control(command);
}

// CreateEncoder uses areas 0, 1, 2, 3, 6 and 7 itself; the filter manager receives the whole
// table. One area without a size makes the call fail with nothing taken.
UInt32 RecMovie::SetBufferTable(const MemAreaInfo table[kAreas]) {
    static const UInt32 kNeeded[] = {0, 1, 2, 3, 5, 6, 7, 10};
    return TakeAreas(table, kNeeded, sizeof kNeeded / sizeof kNeeded[0]);
}

// Unlike the commands this acts at once, without a request flag. The state is tested before the
// kind, so an unknown kind outside a recording answers kNotAllowed and not the parameter error.
// Kind 0 becomes factor 2 and kind 1 becomes factor 1.
UInt32 RecMovie::AddHighlightMark(UInt32 kind) {
    if (m_state != STATE_REC_RUNNING) return RecMovieErr::kNotAllowed;
    UInt32 factor;
    if (kind == 0) factor = 2;
    else if (kind == 1) factor = 1;
    else return 0x1C000001;
    MovieRecEtc* etc = mp_fltMgr != nullptr ? mp_fltMgr->GetEtc() : nullptr;
    if (etc == nullptr) return RecMovieErr::kEnterFailed;
    UInt32 r = etc->AddHighlightMark(factor);
    if (r == 0) return 0;
    return r == MovieRecOthersMgr::kErrTableFull ? RecMovieErr::kWriterStop : RecMovieErr::kEnterFailed;
}

// ---- commands and callbacks only set flags ----------------------------------------------------

void RecMovie::ProcCommand(UInt32 id, const void*, UInt32) {
    // A flag holds one request, so a command repeated before the state handler consumes it is
    // answered once. A request that the current state does not handle stays up for a later state.
    switch (id) {
    case kCmdEnter: mb_reqEnter = true; break;
    case kCmdExit: mb_reqExit = true; break;
    case kCmdRecStart:
        mb_reqStart = true;
        // The recorder's cancel request travels as its flag on the media base.
        if (GetCancelStartFlag()) mb_reqCancelRecStart = true;
        break;
    case kCmdRecStop: mb_reqStop = true; break;
    case kCmdFlushRecRemain: mb_reqFlush = true; break;
    default: break;
    }
}

void RecMovie::ProcCallback(UInt32 id, UInt32 parameter, const void* data, UInt32 size) {
    // The new callback replaces the slot even if the previous flag is still up. That is why the
    // handlers test a flag together with IsCallbackFrom: the flag alone may belong to an older
    // callback whose payload is gone.
    SetCurrentCallback(id, parameter, data, size);
    switch (id) {
    case kTgtEncoder: mb_cbEnc = true; break;
    case kTgtMux: mb_cbMux = true; break;
    case kTgtWriter: mb_cbWriter = true; break;
    case kTgtEtc: mb_cbEtc = true; break;
    case kTgtFault: mb_cbFault = m_state == STATE_REC_RUNNING; break;  // only a recording fails
    default: break;
    }
}

// The remaining-capacity reports and the side information's events come throughout a
// recording and leave no filter-callback record.
bool RecMovie::RecordsCallback(UInt32 target, UInt32 event) const {
    return target != kTgtEtc && !(target == kTgtWriter && event == EVT_REC_REMAIN);
}

// A terminate outside idle and exit forces the graph down and leaves the encoder, so that
// deleting a recorder never waits on a recording that cannot end.
void RecMovie::OnTerminate() {
    // In idle there is nothing to take down, and in the exit wait the encoder's exit has already
    // been dealt with.
    if (m_state == STATE_IDLE || m_state == STATE_WAIT_EXIT_CB) return;
    Print(kDbg, "Terminate: Force Stop");
    // In standby and in the error state the graph is not running, so the encoder's exit is enough.
    // Elsewhere the filters are forced down first. The answers are not awaited, because the media
    // finishes right after this. An encoder with a fatal error gets no further commands.
    if (m_state != STATE_REC_STANDBY && m_state != STATE_ERROR) {
        MuxCommand(kMuxForceStop);
        WriterCommand(CMD_FORCE_STOP);
        if (!mb_encFatal) EncoderCommand(MovieEncoderIf::CMD_STOP);
    }
    if (!mb_encFatal && mp_encoder != nullptr) EncoderCommand(MovieEncoderIf::CMD_EXIT);
}

void RecMovie::Step() {
    // mb_reqStart stays up until the start is answered, so a cancel set after the start command is
    // still noticed at the next step. Once the start has been answered the flag is no longer
    // picked up here.
    if (mb_reqCancelRecStart == false && GetCancelStartFlag() && mb_reqStart) mb_reqCancelRecStart = true;
    // One handler runs per step, even when it changes the state; the new state's handler runs at
    // the next step.
    switch (m_state) {
    case STATE_IDLE: StateIdle(); break;
    case STATE_REC_STANDBY: StateStandby(); break;
    case STATE_REC_RUNNING: StateRunning(); break;
    case STATE_WAIT_ENTER_CB: StateWaitEnter(); break;
    case STATE_WAIT_READY_CB: StateWaitReady(); break;
    case STATE_WAIT_WRITER_CANCEL_CB: StateWaitCancel(); break;
    case STATE_WAIT_WRITER_RUN_CB: StateWaitWriterRun(); break;
    case STATE_WAIT_RUN_CB: StateWaitRun(); break;
    case STATE_WAIT_STOP_CB: StateWaitStop(); break;
    case STATE_WAIT_EXIT_CB: StateWaitExit(); break;
    case STATE_WAIT_FORCE_STOP_CB: StateWaitForceStop(); break;
    case STATE_ERROR: StateError(); break;
    default: break;
    }
}

// ---- the encoder and the graph ------------------------------------------------------------------

UInt32 RecMovie::CreateEncoder() {
    // The encoder is kept under two pointers, one for the general commands and one for the calls
    // specific to the movie encoder. Its callback is installed before the enter parameters are
    // set.
    auto* enc = new MovieEncoderIf();
    mp_encoder = enc;
    mp_movieEnc = enc;
    enc->SetCallback(kTgtEncoder, &FilterCallback, mp_owner);
    MovieEncoderEnterParam p = {};
    CodecAreaInfo* groups[6] = {&p.videoInfo, &p.videoEs, &p.audioInfo, &p.audioEs, &p.hostStatus, &p.encStatus};
    // Each entry is the memory area for the group at the same index: video info takes area 2, the
    // video stream 0, audio info 3, the audio stream 1, and the two status blocks 6 and 7. Both
    // lists must be changed together.
    const UInt32 areas[6] = {2, 0, 3, 1, 6, 7};
    for (UInt32 i = 0; i < 6; ++i) {
        const MemAreaInfo& a = m_areas[areas[i]];
        groups[i]->topAddress = reinterpret_cast<uintptr_t>(a.logical);
        // The two info tables, areas 2 and 3, are given the encoder's table size; the other groups
        // get the full size of their area.
        groups[i]->size = (areas[i] == 2 || areas[i] == 3) ? EncoderTableSize() : a.size;
        groups[i]->virtualPhysicalOffset = a.offset;
    }
    return enc->SetEnterParameters(p);
}

MRecFltMgr* RecMovie::CreateFilterMgr() { return MRecFltMgr::Create(mp_mmgr, m_areas, nullptr, m_divideSize); }

// Used for a fresh start and for the retry after a refused ready. BeforeReady must run ahead of
// the command, and the answer is then taken by StateWaitReady.
void RecMovie::ReadyWriter() {
    BeforeReady();
    WriterCommand(CMD_READY);
    ChangeState(STATE_WAIT_READY_CB);
}

void RecMovie::WriteEndLastRecordingUnit() {
    Print(kDbg, "Writer::Write End Last Recording Unit");
    // m_recCount is the number of recordings started whose last unit has not been reported as
    // written. It can reach 2 because a new recording may start while the previous one is still
    // being written. Any other value is left alone, so the count cannot wrap below 0; callback 6
    // goes out in either case.
    if (m_recCount == 1 || m_recCount == 2) --m_recCount;
    else Print(kErr, "??? WriteEndLastRecordingUnit ???");
    Notify(6, 0u);
}

// Sends the stop to all three filters and lets StateWaitStop collect the answers. The state
// changes before the encoder's command so that a refusal can set its flags for that state.
void RecMovie::StopGraph() {
    WriterCommand(CMD_STOP);
    MuxCommand(kMuxStop);
    ChangeState(STATE_WAIT_STOP_CB);
    const UInt32 r = EncoderCommand(MovieEncoderIf::CMD_STOP);
    if (r != 0) {
        // As a stop answered with an error: the graph goes down by force.
        EncoderRefused("Encoder::Stop", r);
        mb_encDone = true;
        EncoderErrorMark(r);
        // No encoder answer will come, so all three are marked done. The next StateWaitStop then
        // finds the error mark and calls ForceStop for the multiplexer and the writer.
        mb_muxDone = mb_writerDone = true;
    }
}

// Each argument selects a filter to force down, and a filter not selected counts as done at once.
// Failures before the encoder and multiplexer run pass the writer alone; a failed stop leaves out
// the encoder, which has already answered.
void RecMovie::ForceStop(bool encoder, bool mux, bool writer) {
    if (Enabled(kDbg)) {
        const MonCtrl* c = mp_channels[kDbg];
        c->PutTag();
        c->PutStr(" Force Stop to : ");
        if (encoder) c->PutStr("Enc ");
        if (mux) c->PutStr("Mux ");
        if (writer) c->PutStr("Writer");
        c->PutCrLf();
    }
    ChangeState(STATE_WAIT_FORCE_STOP_CB);
    // An encoder with a fatal error gets no stop command, so waiting for its answer would hold the
    // state for good.
    mb_encDone = !encoder || mb_encFatal;
    mb_muxDone = !mux;
    mb_writerDone = !writer;
    if (!mb_encDone) {
        const UInt32 r = EncoderCommand(MovieEncoderIf::CMD_STOP);
        if (r != 0) {
            EncoderRefused("Enc::Stop", r);
            // A refused stop brings no callback; marking it done lets the wait end on the other
            // filters.
            mb_encDone = true;
        }
    }
    if (mux) MuxCommand(kMuxForceStop);
    if (writer) WriterCommand(CMD_FORCE_STOP);
}

void RecMovie::EncoderErrorMark(UInt32 code) {
    mb_error = true;
    // The hardware error also raises mb_encFatal, which keeps later stop and exit commands away
    // from the encoder. The mark lasts until an enter after the exit replaces the encoder.
    if (code == MovieEncoderIf::ER_MOVIE_ENCODER_HW_ERROR) {
        m_errorCode = RecMovieErr::kEncoderFatal;
        mb_encFatal = true;
    } else {
        m_errorCode = RecMovieErr::kFilterFailed;
    }
}

// Without a filter manager there is nobody to sort the code, and class 7 makes it an internal
// error.
UInt32 RecMovie::ConvWriterError(UInt32 code) { return mp_fltMgr != nullptr ? mp_fltMgr->ClassifyError(code) : 7; }

// Sorts a writer code into a class and, as a side effect, sets m_errorCode for the later report.
// Class 0 is success, 1 a refused ready, 2 the writer's own request to stop, 3 and 6 access
// errors, 4 the drive, 5 the medium, and the rest internal errors. For example, 0x56000603 falls
// in class 5 and leaves kWriterMedium. Codes not listed here are classified by the filter manager.
UInt32 RecMovie::ClassifyWriterError(UInt32 code) {
    UInt32 cls;
    if (code == 0) cls = 0;
    else if (code == kWriterRefused) cls = 1;
    else if (code == 0x56000309) cls = 3;
    else if (code == 0x56000345 || (code >= 0x56000401 && code <= 0x56000404) || code == 0x56000501 ||
             code == 0x56000503)
        cls = 6;
    else if (code == 0x56000601) cls = 4;
    else if ((code >= 0x56000602 && code <= 0x56000604) || (code >= 0x56000701 && code <= 0x56000705)) cls = 5;
    else cls = ConvWriterError(code);
    switch (cls) {
    case 0:
    case 1:
        // A success must not wipe a cause that is still to be reported. After a stop requested by
        // the writer, its stop answer arrives with code 0 while m_errorCode holds the reason for
        // callback 5.
        if (!mb_internalStop && !mb_error) m_errorCode = 0;
        break;
    case 2: m_errorCode = RecMovieErr::kWriterStop; break;
    case 3:
    case 6: m_errorCode = RecMovieErr::kWriterAccess; break;
    case 4: m_errorCode = RecMovieErr::kWriterDrive; break;
    case 5:
        m_errorCode = RecMovieErr::kWriterMedium;
        if (IssuesSelfCheck()) MprUtil_IssueSelfCheckCode(1);
        break;
    default: m_errorCode = RecMovieErr::kWriterInternal; break;
    }
    if (PrintsSequenceDetail() && cls == 6) Print(kDbg, "Access Error Detect! (ER_ACCESS)");
    if (PrintsSequenceDetail() && cls >= 7) Print(kDbg, "Internal Error Detect! (ER_INTERNAL)");
    return cls;
}

// The 0x2005 payload: words 0-7 the 5.1-channel times FX, FH, FS, XP, HQ+, HQ, SP, LP,
// words 8-15 the two-channel ones, word 16 the still value.
UInt32 RecMovie::CheckRecRemain(const void* payload, UInt32 size) {
    // Reports the remaining capacity and answers 1 when no time is left in the mode being
    // recorded. A payload below 17 words, 68 bytes, is neither reported nor taken as full.
    if (payload == nullptr || size < 17 * 4) {
        Print(kErr, "Writer::EVT_REC_REMAIN too short");
        return 0;
    }
    UInt32 w[17];
    std::memcpy(w, payload, sizeof w);
    UInt32 table[20] = {};
    for (UInt32 i = 0; i < 8; ++i) {
        // Each column is reversed, so that LP comes first and FX last: table[0] is word 7 and
        // table[7] is word 0. The two-channel column starts at entry 10, and entries 8, 9, 18 and
        // 19 stay 0.
        table[i] = w[7 - i];
        table[10 + i] = w[15 - i];
    }
    if (Enabled(kRem)) {
        // Each audio column in the payload's order, its still count behind it.
        static const char* const kNames[8] = {"FX:", ", FH:", ", FS:", ", XP:", ", HQ+:", ", HQ:", ", SP:", ", LP:"};
        const MonCtrl* c = mp_channels[kRem];
        for (UInt32 column = 0; column < 2; ++column) {
            c->PutTag();
            c->PutStr(column == 0 ? " Remain Movie(sec) 5.1CH " : " Remain Movie(sec) 2CH   ");
            for (UInt32 i = 0; i < 8; ++i) {
                c->PutStr(kNames[i]);
                c->PutDec(w[column * 8 + i]);
            }
            c->PutStr("/ Still:");
            c->PutDecLn(w[16]);
        }
    }
    Notify(9, table, sizeof table);
    Notify(10, w[16]);
    UInt32 quality = m_param.recMode;
    // An unknown mode has no word to look at and answers 0, so it does not stop the recording.
    if (quality < 16 || quality > 23) return 0;
    // Quality 16 HQ, 17 SP, 18 LP, 19 HQ+, 20 XP, 21 FS, 22 FH, 23 FX: its word in a column.
    static const UInt32 kWord[8] = {5, 6, 7, 4, 3, 2, 1, 0};
    UInt32 column = m_param.audioChannels == 2 ? 8 : 0;
    // For mode 17 (SP) with two channels this reads word 8 + 6 = 14; a 0 there answers 1, and
    // StateRunning ends the recording as media full.
    return w[column + kWord[quality - 16]] == 0 ? 1 : 0;
}

// ---- the states ------------------------------------------------------------------------------------

void RecMovie::StateIdle() {
    // The request is consumed before the encoder is called. A refused enter is reported at once
    // and the state stays idle, since no callback will follow.
    if (mb_reqEnter) {
        mb_reqEnter = false;
        CreateEncoder();
        const UInt32 r = EncoderCommand(MovieEncoderIf::CMD_ENTER);
        if (r != 0) {
            EncoderRefused("Encoder::Enter", r);
            Notify(0, RecMovieErr::kEnterFailed);
            return;
        }
        ChangeState(STATE_WAIT_ENTER_CB);
        return;
    }
    // Exit and start need an entered encoder, so both are answered with kNotAllowed rather than
    // left waiting.
    if (mb_reqExit) {
        mb_reqExit = false;
        Notify(1, RecMovieErr::kNotAllowed);
    }
    if (mb_reqStart) {
        mb_reqStart = false;
        Notify(2, RecMovieErr::kNotAllowed);
    }
}

void RecMovie::StateWaitEnter() {
    if (!mb_cbEnc) return;
    // Reads the result before the event is known, which is harmless: the slot stays as it is until
    // the next callback.
    UInt32 code = CbWord(0);
    if (IsCallbackFrom(kTgtEncoder, MovieEncoderIf::CB_ENTER)) {
        mb_cbEnc = false;
        if (code == 0) {
            Print(kDbg, "Encoder::Enter OK");
            Notify(0, 0u);
            ChangeState(STATE_REC_STANDBY);
            return;
        }
        PrintCode(kDbg, "Encoder::Enter NG", code);
        // The hardware error is reported as its own code so that the recorder can tell it from an
        // ordinary failed enter. Both lead back to idle.
        if (code == MovieEncoderIf::ER_MOVIE_ENCODER_HW_ERROR) {
            mb_encFatal = true;
            Notify(0, RecMovieErr::kEncoderFatal);
        } else {
            Notify(0, RecMovieErr::kEnterFailed);
        }
        ChangeState(STATE_IDLE);
    } else if (IsCallbackFrom(kTgtEncoder, kAnyEvent) && code == MovieEncoderIf::ER_MOVIE_ENCODER_HW_ERROR) {
        mb_cbEnc = false;
        mb_encFatal = true;
        Notify(0, RecMovieErr::kEncoderFatal);
        ChangeState(STATE_IDLE);
    }
}

void RecMovie::StateStandby() {
    // The writer may finish the previous recording after the media is back in standby, so its
    // last-unit event is taken here before any request.
    if (mb_cbWriter && IsCallbackFrom(kTgtWriter, EVT_WRITE_END_LAST_RECORDING_UNIT)) {
        mb_cbWriter = false;
        ClassifyWriterError(CbWord(0));
        WriteEndLastRecordingUnit();
        // A start was held back because the writer refused to get ready. With the previous
        // recording written, the start is either answered as cancelled or tried again.
        if (mb_readyRefused) {
            mb_readyRefused = false;
            if (mb_reqCancelRecStart) {
                mb_reqCancelRecStart = false;
                mb_reqStart = false;
                ClearReqCancelRecStart();
                Notify(2, RecMovieErr::kStartCancelled);
                OnStartCancelled();
            } else if (mb_reqStart) {
                ReadyWriter();
            }
        }
        return;
    }
    if (mb_cbWriter && IsCallbackFrom(kTgtWriter, EVT_ERROR)) {
        mb_cbWriter = false;
        ClassifyWriterError(CbWord(0));
        // Neither the encoder nor the multiplexer is running in standby, so the writer alone is
        // forced down.
        ForceStop(false, false, true);
        return;
    }
    // A late capacity report or flush answer only releases the flush here; nothing is reported for
    // it.
    if (mb_cbWriter && (IsCallbackFrom(kTgtWriter, EVT_REC_REMAIN) || IsCallbackFrom(kTgtWriter, CMD_NOTIFY_REC_REMAIN))) {
        mb_cbWriter = false;
        mb_flushBusy = false;
    }
    if (mb_reqStart) {
        // At this point the writer has not been commanded for this start, so a cancel needs no
        // CMD_CANCEL and is answered directly.
        if (mb_reqCancelRecStart) {
            mb_reqStart = mb_reqCancelRecStart = false;
            ClearReqCancelRecStart();
            Notify(2, RecMovieErr::kStartCancelled);
            return;
        }
        // The start waits for the last-unit event above. The return also holds back the stop,
        // flush and exit requests below until then.
        if (mb_readyRefused) return;
        if (mp_fltMgr == nullptr) {
            // The graph is built at the first start and kept for later ones, which only pass the
            // current parameters to Setup. Setup comes before CreateFilters, and the callbacks are
            // installed last because they need the filters to exist.
            mp_fltMgr = CreateFilterMgr();
            if (mp_fltMgr != nullptr) {
                mp_fltMgr->Setup(&m_param, mp_movieEnc);
                mp_fltMgr->CreateFilters();
                // The graph's filters answer this recorder.
                if (mp_fltMgr->GetMux() != nullptr) mp_fltMgr->GetMux()->SetCallback(kTgtMux, &FilterCallback, mp_owner);
                if (mp_fltMgr->GetWriter() != nullptr)
                    mp_fltMgr->GetWriter()->SetCallback(kTgtWriter, &FilterCallback, mp_owner);
                if (mp_fltMgr->GetEtc() != nullptr)
                    mp_fltMgr->GetEtc()->SetCallback(kTgtEtc, &EtcCallback, mp_owner);
            }
        } else {
            mp_fltMgr->Setup(&m_param, mp_movieEnc);
        }
        if (mp_fltMgr == nullptr || mp_fltMgr->GetWriter() == nullptr) {
            // No graph for this medium: nothing can record.
            mb_reqStart = false;
            Print(kErr, "### Error ### no movie recording graph for the medium");
            Notify(2, RecMovieErr::kWriterInternal);
            return;
        }
        // The write attribute follows the Setup just done and must be in place before the writer
        // is told to get ready.
        mp_fltMgr->SetWriteAttribute();
        ReadyWriter();
        return;
    }
    if (mb_reqStop) {
        // Nothing is recording in standby, so a stop is answered as done.
        mb_reqStop = false;
        if (PrintsSequenceDetail()) Print(kDbg, "Rec Stop");
        Notify(3, 0u);
        return;
    }
    if (mb_reqFlush) {
        mb_reqFlush = false;
        Print(kDbg, "Cb Flush Rec Remain");
        Notify(4, 0u);
        return;
    }
    if (mb_reqExit) {
        mb_reqExit = false;
        Print(kDbg, " Exit");
        // The exit is refused while the last unit of a recording is still to be written, since the
        // writer is not finished with it.
        if (m_recCount != 0) {
            Notify(1, RecMovieErr::kNotAllowed);
        } else {
            ExitEncoder();
        }
    }
}

// Waits for the writer's ready answer, then either cancels the start or runs the writer. The
// last-unit event of the previous recording may come first and is counted without ending the wait.
void RecMovie::StateWaitReady() {
    if (mb_cbWriter && IsCallbackFrom(kTgtWriter, CMD_READY)) {
        mb_cbWriter = false;
        UInt32 cls = ClassifyWriterError(CbWord(0));
        if (cls == 0) {
            Print(kDbg, "Writer::Ready OK");
            mb_writerDone = true;
        } else if (cls == 1) {
            Print(kDbg, "Writer::Disable Ready hRec NG...is waited for...");
            // mb_reqStart is left up, so standby knows that a start is waiting and sends the ready
            // again after the last-unit event.
            mb_readyRefused = true;
            ChangeState(STATE_REC_STANDBY);
            return;
        } else {
            ForceStop(false, false, true);
            return;
        }
    } else if (mb_cbWriter && IsCallbackFrom(kTgtWriter, EVT_ERROR)) {
        mb_cbWriter = false;
        ClassifyWriterError(CbWord(0));
        ForceStop(false, false, true);
        return;
    } else if (mb_cbWriter && IsCallbackFrom(kTgtWriter, EVT_WRITE_END_LAST_RECORDING_UNIT)) {
        mb_cbWriter = false;
        WriteEndLastRecordingUnit();
    }
    if (!mb_writerDone) return;
    mb_writerDone = false;
    // The writer is ready by now, so the cancel has to go through it. The start is answered when
    // StateWaitCancel has the result.
    if (mb_reqCancelRecStart) {
        mb_reqCancelRecStart = false;
        ClearReqCancelRecStart();
        WriterCommand(CMD_CANCEL);
        ChangeState(STATE_WAIT_WRITER_CANCEL_CB);
        return;
    }
    // The encoder's parameters are set before the writer runs; the encoder itself is started only
    // after the writer's run answer.
    mp_fltMgr->SetEncParam();
    WriterCommand(CMD_RUN);
    ChangeState(STATE_WAIT_WRITER_RUN_CB);
}

void RecMovie::StateWaitCancel() {
    if (!mb_cbWriter) return;
    if (IsCallbackFrom(kTgtWriter, CMD_CANCEL)) {
        mb_cbWriter = false;
        UInt32 code = CbWord(0);
        ClassifyWriterError(code);
        // The cancel came too late. Its flags are already cleared, so the start continues exactly
        // as from StateWaitReady and is reported as an ordinary start.
        if (code == kWriterCancelLate) {
            mp_fltMgr->SetEncParam();
            WriterCommand(CMD_RUN);
            ChangeState(STATE_WAIT_WRITER_RUN_CB);
        } else {
            mb_reqStart = false;
            Notify(2, RecMovieErr::kStartCancelled);
            // The hook runs only for a cancel the writer accepted with code 0; the recorder is
            // told kStartCancelled for other codes too.
            if (code == 0) OnStartCancelled();
            ChangeState(STATE_REC_STANDBY);
        }
    } else if (IsCallbackFrom(kTgtWriter, EVT_WRITE_END_LAST_RECORDING_UNIT)) {
        mb_cbWriter = false;
        WriteEndLastRecordingUnit();
    } else if (IsCallbackFrom(kTgtWriter, EVT_ERROR)) {
        mb_cbWriter = false;
        ClassifyWriterError(CbWord(0));
        ForceStop(false, false, true);
    }
}

void RecMovie::StateWaitWriterRun() {
    if (mb_cbWriter && IsCallbackFrom(kTgtWriter, CMD_RUN)) {
        mb_cbWriter = false;
        UInt32 code = CbWord(0);
        ClassifyWriterError(code);
        if (code == 0) {
            Print(kDbg, "Writer::Run OK");
        } else {
            PrintCode(kDbg, "Writer::Run NG", code);
            mb_error = true;
        }
        // Set for a failed run as well, so that success and failure leave the wait by the same
        // path and mb_error decides between them.
        mb_writerDone = true;
    } else if (mb_cbWriter && IsCallbackFrom(kTgtWriter, EVT_WRITE_END_LAST_RECORDING_UNIT)) {
        mb_cbWriter = false;
        WriteEndLastRecordingUnit();
    } else if (mb_cbWriter && IsCallbackFrom(kTgtWriter, EVT_ERROR)) {
        mb_cbWriter = false;
        ClassifyWriterError(CbWord(0));
        // An error event does not end the wait: the error is remembered and acted on when the run
        // answer arrives.
        mb_error = true;
    }
    if (!mb_writerDone) return;
    mb_writerDone = false;
    if (mb_error) {
        mb_error = false;
        // The encoder and the multiplexer have not been started yet, so only the writer goes down.
        ForceStop(false, false, true);
        return;
    }
    AfterWriterRun();
    // The encoder's tables are reset before its run command, so that a new recording does not
    // begin with the entries of the last one.
    if (mp_movieEnc != nullptr) mp_movieEnc->InitTable();
    const UInt32 r = EncoderCommand(MovieEncoderIf::CMD_RUN);
    MuxCommand(kMuxRun);
    ChangeState(STATE_WAIT_RUN_CB);
    if (r != 0) {
        // As a run answered with an error: the graph goes down once the multiplexer ran.
        EncoderRefused("Encoder::Run", r);
        // Only the multiplexer's answer is still awaited. When it comes, StateWaitRun sees the
        // error and forces the graph down.
        mb_encDone = true;
        EncoderErrorMark(r);
    }
}

// Collects the run answers of the encoder and the multiplexer in either order. A failed answer
// still counts as done, so that the forced stop begins only after both have replied.
void RecMovie::StateWaitRun() {
    if (mb_cbMux && IsCallbackFrom(kTgtMux, kMuxRun)) {
        mb_cbMux = false;
        mb_muxDone = true;
        if (CbWord(0) == 0) {
            Print(kDbg, "Mux::Run OK");
        } else {
            PrintCode(kDbg, "Mux::Run NG", CbWord(0));
            mb_error = true;
            m_errorCode = RecMovieErr::kFilterFailed;
        }
    } else if (mb_cbMux && IsCallbackFrom(kTgtMux, kMuxError)) {
        mb_cbMux = false;
        PrintCode(kErr, "### Error ### Mux::Error", CbWord(0));
        mb_error = true;
        m_errorCode = RecMovieErr::kFilterFailed;
    }
    if (mb_cbEnc && IsCallbackFrom(kTgtEncoder, MovieEncoderIf::CB_RUN)) {
        mb_cbEnc = false;
        mb_encDone = true;
        if (CbWord(0) == 0) {
            Print(kDbg, "Encoder::Run OK");
        } else {
            PrintCode(kDbg, "Encoder::Run NG", CbWord(0));
            EncoderErrorMark(CbWord(0));
        }
    }
    if (mb_cbWriter && IsCallbackFrom(kTgtWriter, EVT_WRITE_END_LAST_RECORDING_UNIT)) {
        mb_cbWriter = false;
        WriteEndLastRecordingUnit();
    } else if (mb_cbWriter && IsCallbackFrom(kTgtWriter, EVT_ERROR)) {
        mb_cbWriter = false;
        const bool normalStop = ClassifyWriterError(CbWord(0)) == 2;
        // A stop request from the writer is not an error: the start is completed and reported
        // first, and the stop follows directly.
        if (normalStop) mb_internalStop = true;
        else mb_error = true;
        if (PrintsSequenceDetail())
            PrintCode(kDbg, normalStop ? "Writer::Error, Normal Stop" : "Writer::Error, Write Error", CbWord(0));
    }
    if (!mb_encDone || !mb_muxDone) return;
    mb_encDone = mb_muxDone = false;
    if (mb_error) {
        mb_error = false;
        ForceStop(true, true, true);
        return;
    }
    // Counted only once the recording really runs, so that each count is matched by one last-unit
    // event in WriteEndLastRecordingUnit.
    ++m_recCount;
    mb_reqStart = false;
    Notify(2, 0u);
    OnRecordingRunning();
    ChangeState(STATE_REC_RUNNING);
    if (mb_internalStop) {
        if (PrintsSequenceDetail()) Print(kDbg, "## INTERNAL STOP on RunCb ##");
        // The recorder has already had callback 2 for the start, so this recording ends with
        // callback 5 like any other internal stop.
        StopGraph();
    }
}

void RecMovie::EtcInRunning() {
    // Shared by the running state and the stop wait, so times that arrive while the graph stops
    // are still reported. The time limit counts only while recording, since a stop is already
    // under way otherwise.
    if (!mb_cbEtc) return;
    mb_cbEtc = false;
    if (m_cbEvent == MovieRecEtc::MRETC_CB_SET_REC_HMS) {
        UInt32 in[5] = {CbWord(0), CbWord(1), CbWord(2), CbWord(3), CbWord(4)};
        UInt32 out[3];
        CalcRecTime(in, out);
        Notify(7, out, sizeof out);
    } else if (m_cbEvent == MovieRecEtc::MRETC_CB_SET_ARI_MNFI) {
        if (PrintsSequenceDetail()) Print(kEvt, "MovieRecEtc::Set ARI MNFI");
        Notify(8, nullptr, 0);
    } else if (m_cbEvent == MovieRecEtc::MRETC_CB_REC_LIMIT_TIME && StopsAtRecLimit() &&
               m_state == STATE_REC_RUNNING) {
        Print(kEvt, "MovieRecEtc::Rec Limit Time");
        // Only marks the stop. StateRunning calls this first and sends the stop at the end of the
        // same step, unless a flush is outstanding.
        mb_internalStop = true;
        mb_recLimit = true;
    }
}

void RecMovie::FlushAnswered() {
    mb_reqFlush = false;
    Print(kDbg, "Cb Flush Rec Remain");
    Notify(4, 0u);
}

// First takes in the events of every filter, which only set marks, and then makes one decision at
// the end. An error outranks a stop, and a stop outranks a flush.
void RecMovie::StateRunning() {
    EtcInRunning();
    if (mb_cbWriter && IsCallbackFrom(kTgtWriter, kAnyEvent)) {
        mb_cbWriter = false;
        UInt32 code = CbWord(0);
        // The first word of a capacity report is a recording time and not a result code, so it
        // must not be classified or it would overwrite m_errorCode.
        UInt32 cls = m_cbEvent == EVT_REC_REMAIN ? 0 : ClassifyWriterError(code);
        if (m_cbEvent == EVT_REC_REMAIN) {
            if (CheckRecRemain(m_cbPayload, m_cbSize) != 0) {
                Print(kDbg, "Writer::Request(Rec Stop)");
                mb_internalStop = true;
                mb_mediaFull = true;
            }
        } else if (m_cbEvent == EVT_WRITE_END_LAST_RECORDING_UNIT) {
            OnWriteEnd();
        } else if (m_cbEvent == CMD_NOTIFY_REC_REMAIN) {
            Print(kDbg, "Writer::NotifyRecRemain ");
            mb_flushBusy = false;
            // Having nothing to flush still answers the recorder's request, so both codes lead to
            // callback 4.
            if (code == 0 || code == kWriterFlushNothing) {
                Print(kDbg, code == 0 ? "OK" : "NG(NOT ERROR)");
                FlushAnswered();
            } else {
                PrintCode(kDbg, "NG", code);
                Print(kErr, "Cb Flush Rec Remain Error");
                Print(kErr, " Don't Call Callback For Emergency ");
            }
        } else if (m_cbEvent == EVT_ERROR) {
            if (cls == 2) {
                Print(kDbg, "Writer::Request(Rec Stop)");
            } else {
                PrintCode(kErr, "### Error ### Writer Error", code);
                mb_error = true;
            }
            // Set for errors too. For class 2 it leads to the ordinary stop, with kWriterStop from
            // the classification as the reason.
            mb_internalStop = true;
        }
    }
    if (mb_cbMux && IsCallbackFrom(kTgtMux, kMuxError)) {
        mb_cbMux = false;
        UInt32 code = mp_fltMgr->ConvertMuxError(CbWord(0));
        // A full file can end the recording as a normal stop, if StopsAtFileFull allows it.
        // Otherwise every multiplexer error forces the graph down.
        if (code == RecMovieErr::kFileFull && StopsAtFileFull()) {
            Print(kDbg, "Mux::Request(Rec Stop)");
            mb_fileFull = true;
        } else {
            PrintCode(kErr, "### Error ### Mux Error", CbWord(0));
            mb_error = true;
            m_errorCode = StopsAtFileFull() ? code : RecMovieErr::kFilterFailed;
        }
        mb_internalStop = true;
    }
    if (mb_cbEnc && IsCallbackFrom(kTgtEncoder, kAnyEvent)) {
        mb_cbEnc = false;
        UInt32 code = CbWord(0);
        if (m_cbEvent == MovieEncoderIf::CB_FAST_REC_COMPLETED) {
            if (code == 0) {
                if (PrintsSequenceDetail()) Print(kErr, "FastRec Complete from Encoder");
                mb_internalStop = true;
                // Completion of the fast recording is a normal end, reported by StateWaitStop with
                // reason 0. A failed completion is marked as an encoder error instead.
                mb_fastRecComplete = true;
            } else {
                EncoderErrorMark(code);
            }
        } else if (m_cbEvent == MovieEncoderIf::IND_FACE_INFO) {
            NotifyFaces();
        } else {
            // Any event other than the two above is unexpected during a recording and is handled
            // as an encoder error.
            PrintCode(kErr, "### Error ### Encoder Error", code);
            mb_internalStop = true;
            EncoderErrorMark(code);
        }
    }
    if (mb_cbFault) {
        mb_cbFault = false;
        PrintCode(kErr, "### Error ### Forced Error", CbWord(0));
        mb_error = true;
        // The callback's own word becomes the code that callback 12 reports.
        m_errorCode = CbWord(0);
        mb_internalStop = true;
    }
    // While the writer owes a flush answer, errors and stops wait. Their marks stay up and are
    // acted on in the step that clears mb_flushBusy.
    if (mb_flushBusy) return;
    if (mb_error) {
        mb_error = false;
        ForceStop(true, true, true);
    } else if (mb_internalStop || (mb_reqStop && !StillBusy())) {
        if (!mb_internalStop && PrintsSequenceDetail()) Print(kDbg, "## Request RecStop on Running ##");
        StopGraph();
    } else if (mb_reqFlush) {
        Print(kDbg, "## Request Remain Flush on Running ##");
        mb_flushBusy = true;
        WriterCommand(CMD_NOTIFY_REC_REMAIN);
    }
}

// Waits until all three filters have stopped, then reports callback 3 for a requested stop or 5
// with a reason for an internal one. An error on the way turns the stop into a forced one.
void RecMovie::StateWaitStop() {
    if (mb_cbWriter && IsCallbackFrom(kTgtWriter, kAnyEvent)) {
        UInt32 code = CbWord(0);
        if (m_cbEvent == EVT_REC_REMAIN) {
            mb_cbWriter = false;
            // The capacity is still reported, but its result no longer matters because the
            // recording is already stopping.
            CheckRecRemain(m_cbPayload, m_cbSize);
        } else if (m_cbEvent == CMD_NOTIFY_REC_REMAIN) {
            // A flush answer that came after the stop was sent: the flush is no longer busy.
            mb_cbWriter = false;
            mb_flushBusy = false;
        } else {
            UInt32 cls = ClassifyWriterError(code);
            if (m_cbEvent == CMD_STOP) {
                mb_cbWriter = false;
                mb_writerDone = true;
                if (code == 0) Print(kDbg, "Writer::Stop OK");
                else {
                    PrintCode(kDbg, "Writer::Stop NG", code);
                    mb_error = true;
                }
            } else if (m_cbEvent == EVT_WRITE_END_LAST_RECORDING_UNIT) {
                mb_cbWriter = false;
                OnWriteEnd();
            } else if (m_cbEvent == EVT_ERROR) {
                mb_cbWriter = false;
                if (cls != 2) {
                    Print(kDbg, "Writer::Error");
                    mb_muxDone = mb_writerDone = false;
                    ChangeState(STATE_WAIT_FORCE_STOP_CB);
                    // ForceStop is not used here, because it would send the encoder a second stop
                    // and lose an answer already received. The encoder's done flag is kept, and
                    // only the other two filters are commanded again.
                    mb_encDone = mb_encDone || mb_encFatal;
                    MuxCommand(kMuxForceStop);
                    WriterCommand(CMD_FORCE_STOP);
                    return;
                }
            }
        }
    }
    if (mb_cbMux && IsCallbackFrom(kTgtMux, kMuxStop)) {
        mb_cbMux = false;
        mb_muxDone = true;
        if (CbWord(0) == 0) Print(kDbg, "Mux::Stop OK");
        else {
            PrintCode(kDbg, "Mux::Stop NG", CbWord(0));
            // The writer's answer is no longer waited for. With the error mark set, both filters
            // are forced down as soon as the encoder has stopped.
            mb_writerDone = true;
            m_errorCode = RecMovieErr::kFilterFailed;
            mb_error = true;
        }
    } else if (mb_cbMux && IsCallbackFrom(kTgtMux, kMuxError)) {
        mb_cbMux = false;
        PrintCode(kErr, "### Error ### Mux::Error", CbWord(0));
        m_errorCode = RecMovieErr::kFilterFailed;
        mb_writerDone = true;
        mb_error = true;
    }
    if (mb_cbEnc && IsCallbackFrom(kTgtEncoder, kAnyEvent)) {
        mb_cbEnc = false;
        UInt32 code = CbWord(0);
        auto mark = [&] {
            EncoderErrorMark(code);
            // After an encoder error the normal stop answers do not matter any more; the forced
            // stop will collect new ones.
            mb_muxDone = mb_writerDone = true;
        };
        if (m_cbEvent == MovieEncoderIf::CB_FAST_REC_COMPLETED) {
            Print(kDbg, "Encoder::FAST_REC_COMPLETED  but Ignored!!");
            if (code != 0) mark();
        } else if (m_cbEvent == MovieEncoderIf::IND_FACE_INFO) {
            NotifyFaces();
        } else if (m_cbEvent == MovieEncoderIf::CB_STOP) {
            mb_encDone = true;
            // The multiplexer ends its streams after the last units the encoder wrote.
            if (mp_fltMgr != nullptr) mp_fltMgr->EncoderStopped();
            if (code == 0) Print(kDbg, "Encoder::Stop OK");
            else {
                PrintCode(kDbg, "Encoder::Stop NG", code);
                mark();
            }
        } else {
            PrintCode(kErr, "### Error ### Encoder Error", code);
            mark();
        }
    }
    EtcInRunning();
    // The answers may come over several steps and in any order, and the flags keep those already
    // received.
    if (!(mb_encDone && mb_muxDone && mb_writerDone) || StillBusy()) return;
    mb_encDone = mb_muxDone = mb_writerDone = false;
    if (mb_error) {
        mb_error = false;
        // The encoder is left out because its stop has already been answered or refused.
        ForceStop(false, true, true);
        return;
    }
    if (mb_internalStop) {
        mb_internalStop = false;
        Print(kDbg, "Internal Stop ");
        // The default reason is what the last classification left, for example kWriterStop. The
        // marks below replace it, and when several are set the first in this order wins.
        UInt32 reason = m_errorCode;
        // Each cause is cleared once reported: a later stop reports its own.
        if (mb_mediaFull) {
            mb_mediaFull = false;
            Print(kDbg, "Media Full");
            reason = RecMovieErr::kMediaFull;
        } else if (mb_fastRecComplete) {
            mb_fastRecComplete = false;
            Print(kDbg, "Fast Rec Complete");
            reason = 0;
        } else if (mb_recLimit) {
            mb_recLimit = false;
            Print(kDbg, "Rec Limit Time");
            reason = RecMovieErr::kTimeLimit;
        } else if (mb_fileFull) {
            mb_fileFull = false;
            Print(kDbg, "File Full");
            reason = RecMovieErr::kFileFull;
        }
        Notify(5, reason);
        AfterStopReported();
        if (mb_reqFlush) FlushAnswered();
        // A stop requested in the meantime is covered by callback 5, so no callback 3 follows.
        mb_reqStop = false;
        ChangeState(STATE_REC_STANDBY);
    } else if (mb_reqStop) {
        mb_reqStop = false;
        Notify(3, 0u);
        AfterStopReported();
        ChangeState(STATE_REC_STANDBY);
    }
}

// Only the encoder's exit result ends the exit; any other encoder event is dropped.
void RecMovie::StateWaitExit() {
    if (mb_cbEnc) {
        mb_cbEnc = false;
        if (IsCallbackFrom(kTgtEncoder, MovieEncoderIf::CB_EXIT)) {
            if (CbWord(0) == 0) Print(kDbg, "Encoder::Exit OK");
            else PrintCode(kDbg, "Encoder::Exit NG", CbWord(0));
            // The state does not change here. The media rests in the exit wait until it is entered
            // again or terminated.
            Notify(1, 0u);
        }
    }
    if (mb_reqEnter) {
        // A new enter after the exit: the mode starts again from idle.
        mb_reqEnter = false;
        // The graph is bound to the encoder's plugs: both go, the next start builds them anew.
        delete mp_fltMgr;
        mp_fltMgr = nullptr;
        // Deleted after the graph that refers to it. Both pointers are cleared, since they name
        // the same object.
        delete mp_encoder;
        mp_encoder = nullptr;
        mp_movieEnc = nullptr;
        mb_encFatal = false;
        ChangeState(STATE_IDLE);
        // The request is raised again so that StateIdle finds it at the next step and creates the
        // new encoder.
        mb_reqEnter = true;
    }
}

// Collects the forced-stop answers, then clears what is left of the recording, moves to the error
// state and reports callback 12.
void RecMovie::StateWaitForceStop() {
    if (mb_cbMux && IsCallbackFrom(kTgtMux, kMuxForceStop)) {
        mb_cbMux = false;
        Print(kDbg, "Mux::ForceStop OK");
        mb_muxDone = true;
    }
    if (mb_cbWriter && IsCallbackFrom(kTgtWriter, CMD_FORCE_STOP)) {
        mb_cbWriter = false;
        Print(kDbg, "Writer::ForceStop OK");
        // The second word of the writer's answer tells whether a file is still open, and callback
        // 12 passes it on.
        mb_fileOpen = CbWord(1) != 0;
        Print(kDbg, mb_fileOpen ? "File Open Status : true" : "File Open Status : false");
        mb_writerDone = true;
    } else if (mb_cbWriter && IsCallbackFrom(kTgtWriter, EVT_WRITE_END_LAST_RECORDING_UNIT)) {
        mb_cbWriter = false;
        OnWriteEnd();
    } else if (mb_cbWriter && IsCallbackFrom(kTgtWriter, CMD_NOTIFY_REC_REMAIN)) {
        mb_cbWriter = false;
        mb_flushBusy = false;
    }
    if (mb_cbEnc && IsCallbackFrom(kTgtEncoder, kAnyEvent)) {
        mb_cbEnc = false;
        if (m_cbEvent == MovieEncoderIf::CB_STOP) {
            Print(kDbg, "Enc::Stop OK");
            mb_encDone = true;
        } else if (m_cbEvent == MovieEncoderIf::IND_FACE_INFO) {
            NotifyFaces();
        } else {
            PrintCode(kErr, "### Error ### Encoder Error", CbWord(0));
            EncoderErrorMark(CbWord(0));
            // An encoder that fails while it is being stopped will not be waited for; the error
            // replaces its answer.
            mb_encDone = true;
        }
    }
    // Where ReportsInternalStopOnForce allows it, the internal stop is reported without waiting
    // for the writer. Clearing the mark makes it a single report.
    if (mb_encDone && mb_muxDone && mb_internalStop && ReportsInternalStopOnForce()) {
        mb_internalStop = false;
        Print(kDbg, "Internal Stop ");
        Notify(5, m_errorCode);
    }
    if (!(mb_encDone && mb_muxDone && mb_writerDone) || StillBusy()) return;
    mb_encDone = mb_muxDone = mb_writerDone = false;
    // No last-unit event is expected for the abandoned recordings, and a start or flush still
    // pending is dropped. An exit request is kept, because StateError acts on it.
    m_recCount = 0;
    mb_reqStart = mb_reqFlush = false;
    mb_internalStop = mb_mediaFull = mb_fastRecComplete = mb_fileFull = mb_recLimit = false;
    mb_flushBusy = false;
    ChangeState(STATE_ERROR);
    UInt8 report[8] = {};
    // The report holds the error code in bytes 0-3 and the open-file mark in byte 4; bytes 5-7
    // stay 0.
    std::memcpy(report, &m_errorCode, 4);
    report[4] = mb_fileOpen ? 1 : 0;
    Notify(12, report, sizeof report);
}

void RecMovie::StateError() {
    // Starts are refused here, and an exit is the way out. Unlike in standby the exit does not
    // look at m_recCount, which the forced stop has set to 0.
    if (mb_reqStart) {
        mb_reqStart = false;
        Notify(2, RecMovieErr::kNotAllowed);
    }
    if (!mb_reqExit) return;
    mb_reqExit = false;
    Print(kDbg, PrintsSequenceDetail() ? "Exit" : " Exit");
    ExitEncoder();
}

// The encoder's exit: at once without an encoder or after its fatal error, else through its
// exit command. The exit's result is not passed on: a refused exit is complete.
void RecMovie::ExitEncoder() {
    // No command is sent, so no answer can come and callback 1 is sent directly. The state still
    // moves to the exit wait, where a later enter replaces the encoder.
    if (mp_encoder == nullptr || mb_encFatal) {
        Print(kDbg, "MovieEncoderIf::CB_EXIT");
        Notify(1, 0u);
        ChangeState(STATE_WAIT_EXIT_CB);
        return;
    }
    ChangeState(STATE_WAIT_EXIT_CB);
    const UInt32 r = EncoderCommand(MovieEncoderIf::CMD_EXIT);
    if (r != 0) {
        EncoderRefused("Encoder::Exit", r);
        // A refused command brings no callback, so the exit is reported here instead of in
        // StateWaitExit.
        Notify(1, 0u);
    }
}
