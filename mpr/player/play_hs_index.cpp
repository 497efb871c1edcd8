/*
 * Runs index playback as a state machine with INIT, IDLE and INDEX, where INDEX has sub-states for
 * waiting, running and stopping. ConvertCallback turns a filter's callback into an event number
 * and an error code, and ProcessEvent then picks the handler for the current state. Handlers queue
 * their answers with Notify, and these go to the upper module after the handler has returned. A
 * start goes through the reader's Ready and Run answers into RUNNING, then through a stop in which
 * the reader, demultiplexer and decoder each have to be accounted for. That stop is shared state:
 * three callbackFrom...OkFlag flags, which StopCheck tests together before the list ends or a new
 * run begins.
 */
#include "mpr/player/play_hs_index.h"

#include <cstring>

#include "mpr/codec/movie_decoder_if.h"
#include "mpr/etc/movie_play_etc.h"
#include "mpr/player/play_hs_index_print.h"
#include "mpr/utils/mpr_log.h"

using namespace play_hs_index;

PlayHSIndex::PlayHSIndex(void* owner, PlayFilterCallback filterCallback, UInt32 callbackIdBase, UInt32 callbackIdMask)
    : PlayMedia(owner, filterCallback), m_callbackIdBase(static_cast<Int32>(callbackIdBase)),
      m_callbackIdMask(callbackIdMask) {
    Inf("PlayHSIndex()\r\n");
    changeState(STATE_INIT, STATE_SUB_NONE);
    m_filterType = MEDIA_UNKNOWN;
    // Zero means that no command is under way. The handlers compare it with 1 for an enter, and
    // set 2 for an exit and 3 for an index start.
    m_cmdId = 0;
    initThumbnailTable();
}

PlayHSIndex::~PlayHSIndex() {
    Inf("~PlayHSIndex()\r\n");
    deleteFilters();
    Inf("End of ~PlayHSIndex()\r\n");
}

void PlayHSIndex::SetIndexPbStartParam(const IndexPlayer::IndexPbStartParam* list, UInt32 count,
                                       const UInt32* option) {
    // Just the pointer is kept here; the entries are copied when the start command is processed.
    // The option words are copied at once. Without an option the old words stay in m_optionParam,
    // so mb_optionParam has to be tested before they are used.
    mp_indexPbStartList = list;
    m_indexPbStartListNum = count;
    mb_optionParam = option != nullptr;
    if (option != nullptr) {
        m_optionParam[0] = option[0];
        m_optionParam[1] = option[1];
    }
}

// Maps the codes of the filters and the codec to the codes the upper module gets. Exact codes are
// matched first, then families by their top byte, and the rest becomes ER_PLAY_FAILED. The
// function must not be applied twice: a result such as ER_FATAL has the top byte 0x1C, matches
// nothing here and would come back as ER_PLAY_FAILED.
UInt32 PlayHSIndex::ConvertErrorCode(UInt32 code) {
    switch (code) {
    case 0: return 0;
    case 0x16001001:
    case 0x16001003: return ER_PLAY_FAILED;
    case 0x16001002: return 0x1C000007;
    case 0x51000201: return 0x1C00000B;
    case 0x51000202:
    case 0x51000302:
    case 0x51000303:
    case 0x51000304: return 0x1C000032;
    case 0x53000002:
    case 0x6B00000B:
    case 0x85000002: return ER_FATAL;
    case 0x5300001B: return 0x1C000034;
    default: break;
    }
    // For example 0x5B000123 gives 0x5B and becomes 0x1C00000F, while 0x5300001C misses the exact
    // case 0x5300001B, gives 0x53 and becomes ER_PLAY_FAILED.
    const UInt32 top = code >> 24;
    if (top == 0x5B || top == 0x5C || top == 0x6D) return 0x1C00000F;
    return ER_PLAY_FAILED;
}

// Translates the owner and type of a callback through one table per owner. The return value is 0
// in every case, so a callback that could not be placed shows itself through EV_UNKNOWN, and a
// foreign or unknown owner also through ER_ILLEGAL.
UInt32 PlayHSIndex::ConvertCallback(UInt32 ownerId, UInt32 type, void* data, UInt32 size, UInt32* eventId,
                                    UInt32* errCode) {
    UInt32 event = EV_UNKNOWN;
    UInt32 error = ER_ILLEGAL;
    // With the base 0x10000000 and the mask 0xF0000000, owner 0x10000004 passes the test and
    // leaves kind 4, the decoder. Owner 0x20000004 gives 0x20000000 after masking and is turned
    // away.
    if ((ownerId & m_callbackIdMask) == static_cast<UInt32>(m_callbackIdBase)) {
        const UInt32 kind = ownerId - static_cast<UInt32>(m_callbackIdBase);
        struct Row {
            UInt32 type, event;
        };
        // The same type number means different events for different owners, so the tables cannot
        // be merged: type 4 is 768 from the demultiplexer, 1024 from the decoder and 1542 from the
        // side information.
        static const Row kReader[] = {{0x1001, 512}, {0x1002, 513}, {0x1003, 514}, {0x1004, 515}, {0x1005, 516},
                                      {0x1006, 517}, {0x1007, 518}, {0x2002, 640}, {0x2003, 641}, {0x2001, 752}};
        static const Row kDemux[] = {{4, 768}, {5, 769}, {6, 896}, {7, 1008}, {8, 1009}, {9, 1010}};
        static const Row kDecoder[] = {{4, 1024},  {5, 1025},  {7, 1027},  {12, 1029}, {3, 1030}, {13, 1031},
                                       {14, 1152}, {15, 1153}, {17, 1154}, {19, 1155}, {16, 1264}};
        static const Row kEtc[] = {{0, 1536}, {1, 1537}, {2, 1538}, {3, 1539}, {5, 1540},
                                   {6, 1541}, {4, 1542}, {7, 1543}, {8, 1544}};
        const Row* rows = nullptr;
        size_t n = 0;
        switch (kind) {
        case kOwnerReader: rows = kReader; n = sizeof kReader / sizeof kReader[0]; break;
        case kOwnerDemux: rows = kDemux; n = sizeof kDemux / sizeof kDemux[0]; break;
        case kOwnerDecoder: rows = kDecoder; n = sizeof kDecoder / sizeof kDecoder[0]; break;
        case kOwnerEtc: rows = kEtc; n = sizeof kEtc / sizeof kEtc[0]; break;
        default: break;
        }
        if (rows != nullptr) {
            m_eventSize = size;
            error = 0;
            // The first four bytes of the data are taken as the error code; memcpy makes no demand
            // on the alignment of data. With no data, or fewer than four bytes, the callback
            // counts as successful. An unlisted type still gets its error code, but keeps
            // EV_UNKNOWN.
            if (data != nullptr && size >= 4) std::memcpy(&error, data, 4);
            for (size_t i = 0; i < n; ++i)
                if (rows[i].type == type) event = rows[i].event;
        }
    }
    if (eventId != nullptr) *eventId = event;
    if (errCode != nullptr) *errCode = error;
    return 0;
}

// The code is handed over twice, as the four bytes of data and as the result, so a receiver can
// read it from either.
void PlayHSIndex::Notify(UInt32 id, UInt32 code) { SendMessage(id, &code, sizeof code, code); }

// The result is reset first, so a state without a handler reports 0 and not the result of the
// event before. Notifications go out after the handler, so the upper module is called when the
// change of state has already been made.
void PlayHSIndex::ProcessEvent(void*) {
    m_handlerResult = 0;
    switch (m_state) {
    case STATE_INIT: m_handlerResult = ProcInInit(); break;
    case STATE_IDLE: m_handlerResult = ProcInIdle(); break;
    case STATE_INDEX:
        switch (m_stateSub) {
        case STATE_SUB_WAIT_READY: m_handlerResult = ProcInIndexWaitReady(); break;
        case STATE_SUB_WAIT_RUN: m_handlerResult = ProcInIndexWaitRun(); break;
        case STATE_SUB_WAIT_STOP:
        case STATE_SUB_WAIT_STOP_ERROR: m_handlerResult = ProcInIndexWaitStop(); break;
        case STATE_SUB_RUNNING:
        case STATE_SUB_RUNNING_ERROR:
        case STATE_SUB_RUNNING_CANCEL: m_handlerResult = ProcInIndexRunning(); break;
        default:
            Rule('#', true);
            Err("m_stateSub is Illegal!: m_stateSub[");
            ErrValue(m_stateSub);
            Rule('#', true);
            break;
        }
        break;
    default: break;
    }
    DeliverNotifications();
}

void PlayHSIndex::DeliverNotifications() {
    static const char* const kName[] = {"EnterPbStandby", "ExitPbStandby", "IndexPbStart", "MovieThumbnailDecoded"};
    PlayMediaCallbackEntry* entry = nullptr;
    while (IsCallbackPending() && GetSendCallbackEntry(&entry) != 0) {
        const bool on = PlayerMcmd::InfMsgFlag;
        MonLib::PutStr(kHead, on);
        MonLib::PutStr("Upper Module <<< callback : ", on);
        MonLib::PutDec(entry->Id, on);
        // The test keeps the index inside the four names of kName; an id of 4 or more is printed
        // as a number followed by ".unknown".
        MonLib::PutStr(entry->Id < 4 ? "." : "", on);
        MonLib::PutStr(entry->Id < 4 ? kName[entry->Id] : ".unknown", on);
        MonLib::PutStr(" : err=[0x", on);
        MonLib::PutHex(8, entry->result, on);
        MonLib::PutStr("] : size[", on);
        MonLib::PutDec(entry->Size, on);
        MonLib::PutStr("]\r\n", on);
        log::Put(kLogKind, kLogMain, 5440, entry->Id, 0, 0);
        log::Put(kLogKind, kLogMain, 17728, entry->result, 0, 0);
        NotifySequenceCallback(entry->Id, entry->data, entry->Size, entry->result);
        // The entry goes back to the free list after the callback has used its data. Giving it
        // back earlier would let it be filled again while the upper module still reads it.
        PutFreeCallbackEntry(entry);
        entry = nullptr;
    }
    ClearCallbackPending();
}

// Logs an event that does not fit the current state, and leaves the state as it is. The three
// commands that have a notification of their own are answered with ER_SEQUENCE, so their caller
// does not go on waiting; filter callbacks and a cancel are just logged.
UInt32 PlayHSIndex::ProcIllegalSequence() {
    Err("Illegal Sequence ( or cannot correspond) \r\n            : State[");
    ErrValue(m_state, false);
    MonLib::PutStr("] : Sub[", PlayerMcmd::ErrMsgFlag);
    MonLib::PutDec(m_stateSub, PlayerMcmd::ErrMsgFlag);
    MonLib::PutStr("]\r\n            : EventCode[0x", PlayerMcmd::ErrMsgFlag);
    MonLib::PutHex(8, m_eventId, PlayerMcmd::ErrMsgFlag);
    MonLib::PutStr("] ", PlayerMcmd::ErrMsgFlag);
    // PrintEventName passes no message flag of its own, so the flag has to be tested here.
    if (PlayerMcmd::ErrMsgFlag) PrintEventName(m_eventId);
    log::Put(kLogKind, kLogMain, 4224, m_eventId, 0, 0);
    if (m_eventId == CMD_ENTER_PB_STANDBY) Notify(IndexPlayer::kCbEnterPbStandby, ER_SEQUENCE);
    if (m_eventId == CMD_EXIT_PB_STANDBY) Notify(IndexPlayer::kCbExitPbStandby, ER_SEQUENCE);
    if (m_eventId == CMD_INDEX_PB_START) Notify(IndexPlayer::kCbIndexPbStart, ER_SEQUENCE);
    return ER_SEQUENCE;
}

// ---- INIT and IDLE ----------------------------------------------------------------------------

UInt32 PlayHSIndex::ProcInInit() {
    if (m_eventId == CMD_ENTER_PB_STANDBY) {
        Inf("ProcInInitCmdEnterPbStandby()\r\n");
        // A result of 0 means that the answer is still to come: the state stays INIT until
        // CB_DECODER_ENTER arrives.
        const UInt32 r = enterPbStandbyInInit();
        // No decoder answer follows a missing memory table or an open the codec refused:
        // the enter is answered here, or its caller would wait for ever.
        if (r == ER_NO_MEMORY_INFO) {
            // This code is sent unconverted, because ConvertErrorCode would turn it into
            // ER_PLAY_FAILED and the caller could not tell the missing memory table from other
            // failures.
            Notify(IndexPlayer::kCbEnterPbStandby, r);
            m_cmdId = 0;
        } else if (r != 0) {
            Err("Player >>> MovieDecoder : CMD_ENTER refused (0x");
            ErrHexValue(r);
            Notify(IndexPlayer::kCbEnterPbStandby, ConvertErrorCode(r));
            m_cmdId = 0;
        }
        return r;
    }
    // An enter answer when no enter is under way (one already answered) is only logged.
    if (m_eventId == CB_DECODER_ENTER && m_cmdId == 1) {
        Inf("ProcInInitCbMovieDecoderEnter()\r\n");
        Check(m_errCode == 0, "ENTER from Movie Decoder", m_eventId, m_errCode, "cmdId[");
        const UInt32 r = ConvertErrorCode(m_errCode);
        Notify(IndexPlayer::kCbEnterPbStandby, r);
        m_eventId = 0;
        m_cmdId = 0;
        // A failed enter leaves the state at INIT, where a new enter command is accepted.
        if (r == 0) {
            ++m_decoderEnterCount;
            changeState(STATE_IDLE, STATE_SUB_NONE);
        }
        return r;
    }
    ProcIllegalSequence();
    return ER_SEQUENCE;
}

UInt32 PlayHSIndex::ProcInIdle() {
    switch (m_eventId) {
    case CMD_EXIT_PB_STANDBY:
        Inf("ProcInIdleCmdExitPbStandby()\r\n");
        m_cmdId = 2;
        Inf("Player >>> MovieDecoder : CMD_EXIT\r\n");
        if (mp_movieDecoder == nullptr) {
            // Nothing to leave: the exit is complete at once.
            Notify(IndexPlayer::kCbExitPbStandby, 0);
            m_cmdId = 0;
            changeState(STATE_INIT, STATE_SUB_NONE);
            return 0;
        }
        {
            // When the codec accepts the exit, the state stays IDLE with m_cmdId at 2, and the
            // answer to the upper module waits for CB_DECODER_EXIT.
            const UInt32 r = mp_movieDecoder->Control(MovieDecoderIf::CMD_EXIT);
            if (r != 0) {
                // A close the codec refused gives no answer: the decoder stays entered and
                // the exit is answered now.
                Err("Player >>> MovieDecoder : CMD_EXIT refused (0x");
                ErrHexValue(r);
                Notify(IndexPlayer::kCbExitPbStandby, ConvertErrorCode(r));
                m_cmdId = 0;
            }
            return r;
        }
    case CMD_INDEX_PB_START: return ProcInIdleCmdIndexPbStart();
    case CB_DECODER_EXIT: {
        Inf("ProcInIdleCbMovieDecoderExit()\r\n");
        Check(m_errCode == 0, "EXIT from Movie Decoder", m_eventId, m_errCode, "cmdId[");
        const UInt32 r = ConvertErrorCode(m_errCode);
        Notify(IndexPlayer::kCbExitPbStandby, r);
        m_eventId = 0;
        m_cmdId = 0;
        // Unlike a failed enter, a failed exit still changes the state: the error is reported, but
        // the player goes to INIT either way.
        ++m_decoderExitCount;
        changeState(STATE_INIT, STATE_SUB_NONE);
        return r;
    }
    default:
        ProcIllegalSequence();
        return ER_ILLEGAL;
    }
}

// Takes over the list, readies the reader for the first content and enters INDEX. Failures found
// here are answered at once and leave the state at IDLE; after a successful return the answer
// comes from EndIndex.
UInt32 PlayHSIndex::ProcInIdleCmdIndexPbStart() {
    Inf("ProcInIdleCmdIndexPbStart()\r\n");
    log::Put(kLogKind, kLogMain, 5825, 0, 0, 0);
    m_cmdId = 3;
    UInt32 r = pbStandbyInIdle();
    if (r == ER_NO_MEMORY_INFO) {
        Notify(IndexPlayer::kCbIndexPbStart, r);
        m_cmdId = 0;
        return r;
    }
    initThumbnailTable();
    // A null list counts as an empty one, whatever number came with it, and so ends in
    // ER_NO_CONTENT below.
    const UInt32 count = mp_indexPbStartList == nullptr ? 0 : m_indexPbStartListNum;
    // The table has one entry more than the longest list. nextThumbnailIndex takes 31 to 32 and
    // wraps to 0 just after that, so with 32 contents a pointer that has passed the last one
    // stands at 32, equal to m_listValidNum, and is not mistaken for the first content.
    if (count > kListMax) {
        // More than the table holds is not a list this playback can take.
        Notify(IndexPlayer::kCbIndexPbStart, ER_ILLEGAL);
        m_cmdId = 0;
        return ER_ILLEGAL;
    }
    // The parameters are copied by value, so the caller's list is no longer needed once this
    // command has been processed. The option words are copied as well, and a later
    // SetIndexPbStartParam does not change them for the list that is running.
    for (UInt32 i = 0; i < count; ++i) m_thumbInfo[i].param = mp_indexPbStartList[i];
    mb_optionParamCopy = mb_optionParam;
    m_optionParamCopy[0] = m_optionParam[0];
    m_optionParamCopy[1] = m_optionParam[1];
    m_listValidNum = count;
    mb_sizeBreak = false;
    // readyFirstIndexContent
    if (m_listValidNum == 0) {
        Inf("IndexPbStart : \r\n");
        Inf("  : m_listValidNum == 0\r\n");
        Notify(IndexPlayer::kCbIndexPbStart, ER_NO_CONTENT);
        m_cmdId = 0;
        return ER_NO_CONTENT;
    }
    r = readyIndexReaderFilter(m_thumbInfo[m_thumbInfoWtReader]);
    if (r != 0) {
        // No Ready callback can follow (no graph for the medium): the start ends here.
        Err("IndexPbStart : the reader cannot be readied (0x");
        ErrHexValue(r);
        Notify(IndexPlayer::kCbIndexPbStart, r);
        m_cmdId = 0;
        log::Put(kLogKind, kLogMain, 5826, 0, 0, 0);
        return r;
    }
    // The entry becomes busy after the reader has accepted it, and before the Ready callback can
    // be processed.
    m_thumbInfo[m_thumbInfoWtReader].status = THUMB_BUSY;
    changeState(STATE_INDEX, STATE_SUB_WAIT_READY);
    Rule('#');
    return 0;
}

// ---- INDEX: waiting for the reader's Ready and Run ----------------------------------------------

UInt32 PlayHSIndex::ProcInIndexWaitReady() {
    // A cancel cannot take effect while the reader still owes its Ready answer. It is carried out
    // when that answer arrives and m_cancelFlag is tested.
    if (m_eventId == CMD_CANCEL_INDEX_PB_START) {
        Inf("Cancel Received!!  (STATE_SUB_WAIT_READY)\r\n");
        return 0;
    }
    if (m_eventId == CB_READER_READY) return ProcInIndexCbMovieReaderReady();
    if (m_eventId == IND_DECODER_READY) {
        DecoderReady();
        return 0;
    }
    return ProcIllegalSequence();
}

UInt32 PlayHSIndex::ProcInIndexCbMovieReaderReady() {
    Inf("ProcInIndexCbMovieReaderReady()\r\n");
    if (m_errCode == 0) {
        Check(true, "READY from Movie Reader", m_eventId, 0, "cmdId[");
        if (m_cancelFlag == CANCEL_ON) {
            Inf("Cancel Exec!!\r\n");
            // No demultiplexer or decoder stop is requested on this path, so their parts count as
            // done beforehand. StopCheck is then left waiting for the reader's CANCEL answer
            // alone.
            callbackFromDemuxOkFlag = true;
            callbackFromDecoderOkFlag = true;
            callbackFromReaderOkFlag = false;
            cancelIndexReaderFilter();
            changeState(STATE_INDEX, STATE_SUB_WAIT_STOP);
            return ER_CANCELLED;
        }
        if (mp_movieDecoder != nullptr) mp_movieDecoder->InitTable();
        if (mp_moviePlayEtc != nullptr) mp_moviePlayEtc->InitVpiSyncInfoTable(false);
        setPlayFormatType();
        runMovieReader();
        // The collected flags must be false when WAIT_RUN begins. A bCompleteReaderRun left from
        // the run before would end the wait at the first event, whatever that event was.
        m_statusSubWaitRun = StatusSubWaitRun{};
        changeState(STATE_INDEX, STATE_SUB_WAIT_RUN);
        return 0;
    }
    Check(false, "READY from Movie Reader", m_eventId, m_errCode, "cmdId[");
    const UInt32 r = ConvertErrorCode(m_errCode);
    if (r == ER_FATAL) {
        // After a fatal error the remaining contents are each completed as failed, so the upper
        // module hears of them before the list ends. The write pointer is passed by address so
        // that it can be moved on; the loop ends when either pointer reaches the end of the list.
        while (m_thumbInfoRd < m_listValidNum && static_cast<UInt32>(m_thumbInfoWtReader) < m_listValidNum) {
            CompleteWithError(&m_thumbInfoWtReader, ER_PLAY_FAILED);
            CheckAndIssueEvThumDecoded();
        }
        EndIndex(ER_FATAL);
        return r;
    }
    // Another error costs this one content, and EndOrRestart goes on with the rest of the list.
    CompleteWithError(&m_thumbInfoWtReader, r);
    CheckAndIssueEvThumDecoded();
    EndOrRestart();
    return r;
}

// Ends the list and returns to IDLE. The code is sent as it is, so callers pass 0 or a code of the
// upper module and not one from a filter.
void PlayHSIndex::EndIndex(UInt32 code) {
    Notify(IndexPlayer::kCbIndexPbStart, code);
    m_cmdId = 0;
    log::Put(kLogKind, kLogMain, 5826, code, 0, 0);
    changeState(STATE_IDLE, STATE_SUB_NONE);
}

// After a failed Ready, in WAIT_STOP_ERROR and after a run that ended before a content of
// another picture size: the list ends, or goes on with its first content not yet reported.
void PlayHSIndex::EndOrRestart() {
    // This test comes before the one for a cancel: if a cancel arrives when the last content has
    // already been reported, the list ends with ER_PLAY_FAILED and not ER_CANCELLED. With 3
    // contents, a read pointer of 3 ends here, while 1 leaves the contents 1 and 2 for a new run.
    if (m_thumbInfoRd >= m_listValidNum) {
        EndIndex(ER_PLAY_FAILED);
        return;
    }
    if (m_cancelFlag == CANCEL_ON) {
        EndIndex(ER_CANCELLED);
        return;
    }
    resetThumbnailTableFromReadPointer();
    const UInt32 r = readyIndexReaderFilter(m_thumbInfo[m_thumbInfoWtReader]);
    if (r != 0) {
        // No Ready callback can follow: the rest of the list fails and the start ends.
        Err("BUG BUG BUG BUG BUG BUG BUG BUG BUG BUG BUG \r\n");
        while (m_thumbInfoRd < m_listValidNum && static_cast<UInt32>(m_thumbInfoWtReader) < m_listValidNum) {
            CompleteWithError(&m_thumbInfoWtReader, ER_PLAY_FAILED);
            CheckAndIssueEvThumDecoded();
        }
        EndIndex(ER_ILLEGAL);
        return;
    }
    // The size break has been dealt with by this new run. Left set, it could make StopCheck start
    // yet another run when this one stops.
    mb_sizeBreak = false;
    m_thumbInfo[m_thumbInfoWtReader].status = THUMB_BUSY;
    changeState(STATE_INDEX, STATE_SUB_WAIT_READY);
}

// Collects what arrives until the reader has answered its Run, and only then judges it. If
// IND_READER_ERROR comes first, it is stored and the method returns; the CB_READER_RUN that
// follows with code 0 then leads into the read error branch.
UInt32 PlayHSIndex::ProcInIndexWaitRun() {
    StatusSubWaitRun& w = m_statusSubWaitRun;
    switch (m_eventId) {
    case CMD_CANCEL_INDEX_PB_START: Inf("Cancel Received!!  (STATE_SUB_WAIT_RUN)\r\n"); break;
    case CB_READER_RUN:
        Inf("ProcInIndexCbMovieReaderRun()\r\n");
        w.bCompleteReaderRun = true;
        w.readerRunErrCode = m_errCode;
        break;
    case IND_READER_READ_END:
        w.bReadEndEvtReceiveFlag = true;
        w.readEndEvtErrCode = m_errCode;
        break;
    case IND_READER_ERROR:
        w.bReadErrorEvtReceiveFlag = true;
        w.readErrorEvtErrCode = m_errCode;
        break;
    case IND_DECODER_ERROR:
        w.bDecoderErrorEvtReceiveFlag = true;
        w.decoderErrorEvtErrCode = m_errCode;
        break;
    case CB_DECODER_RUN: ProcInIndexCbMovieDecoderRun(); break;
    case IND_DECODER_READY:
        Inf("EVENT : \"Decode Ready\" from MovieDecoder  ----> Ignore\r\n");
        DecoderReady();
        break;
    default: ProcIllegalSequence(); break;
    }
    if (!w.bCompleteReaderRun) return 0;
    if (m_cancelFlag == CANCEL_ON) {
        Inf("Cancel!! Exec\r\n");
        // The demultiplexer is not asked to stop on this path, so its part counts as done.
        callbackFromDemuxOkFlag = true;
        callbackFromReaderOkFlag = false;
        callbackFromDecoderOkFlag = false;
        // A reader whose Run failed is cancelled, and a running one is stopped. WAIT_STOP accepts
        // either answer as the reader's part of the stop.
        if (w.readerRunErrCode != 0) cancelIndexReaderFilter();
        else stopMovieReaderFilter();
        // This must follow the clearing of callbackFromDecoderOkFlag: a refused stop sets the flag
        // to true, and clearing it afterwards would leave the wait without an end.
        StopDecoderAwaited();
        changeState(STATE_INDEX, STATE_SUB_WAIT_STOP);
        return ER_CANCELLED;
    }
    bool failed = true;
    // The order of the branches is the order of precedence when several errors were collected: a
    // failed Run, then a decoder error, then a read error. Just one of them is charged to a
    // content.
    if (w.readerRunErrCode != 0) {
        Check(false, "RUN from Movie Reader", CB_READER_RUN, w.readerRunErrCode, "cmdId[");
        CompleteWithError(&m_thumbInfoWtReader, ConvertErrorCode(w.readerRunErrCode));
        CheckAndIssueEvThumDecoded();
        cancelIndexReaderFilter();
    } else if (w.bDecoderErrorEvtReceiveFlag) {
        ErrCode("!!! Error from Movie Decoder : m_eventId[", IND_DECODER_ERROR, w.decoderErrorEvtErrCode);
        // The error belongs to the content the decoder is working on, which need not be the one
        // the reader has reached, so the decoder's own pointer is used.
        CompleteWithError(&m_thumbInfoWtDecoder, ConvertErrorCode(w.decoderErrorEvtErrCode));
        CheckAndIssueEvThumDecoded();
        stopMovieReaderFilter();
    } else if (w.bReadErrorEvtReceiveFlag) {
        ErrCode("!!! ERROR !!!  from Index Reader ) : m_eventId[", IND_READER_ERROR, w.readErrorEvtErrCode);
        CompleteWithError(&m_thumbInfoWtReader, ConvertErrorCode(w.readErrorEvtErrCode));
        CheckAndIssueEvThumDecoded();
        stopMovieReaderFilter();
    } else {
        failed = false;
    }
    if (failed) {
        callbackFromDemuxOkFlag = true;
        callbackFromReaderOkFlag = false;
        callbackFromDecoderOkFlag = false;
        StopDecoderAwaited();
        changeState(STATE_INDEX, STATE_SUB_WAIT_STOP_ERROR);
        return 0;
    }
    indexDemuxFirstFlag = true;
    m_indexDisplayEventFlag = false;
    // The control data of the four stages must be set up before RUNNING handles its first event.
    initReadCtrl();
    initDemuxCtrl();
    initDecodeCtrl();
    initEtcCtrl();
    changeState(STATE_INDEX, STATE_SUB_RUNNING);
    Rule('#');
    // A Read End that came before the Run answer was only stored. It is handled now, after
    // initReadCtrl, which would otherwise come after it and start the read control anew.
    if (w.bReadEndEvtReceiveFlag) procReadEnd();
    CheckAndIssueEvThumDecoded();
    return 0;
}

// ---- INDEX: stopping --------------------------------------------------------------------------

UInt32 PlayHSIndex::ProcInIndexWaitStop() {
    const bool error = m_stateSub == STATE_SUB_WAIT_STOP_ERROR;
    switch (m_eventId) {
    // The stop is already under way, so nothing more is started. Whether the list ends as
    // cancelled is decided from m_cancelFlag when the stop is complete.
    case CMD_CANCEL_INDEX_PB_START:
        Inf(error ? "Cancel Received!!  (STATE_SUB_WAIT_STOP_ERROR)\r\n" : "Cancel Received!!  (STATE_SUB_WAIT_STOP)\r\n");
        break;
    case CB_READER_CANCEL:
        Inf("ProcInIndexCbMovieReaderCancel()\r\n");
        Check(m_errCode == 0, "CANCEL from Index Reader", m_eventId, m_errCode, "cmdId[");
        callbackFromReaderOkFlag = true;
        break;
    case CB_READER_STOP:
        Inf("ProcInIndexCbMovieReaderStop()\r\n");
        Check(m_errCode == 0, "STOP from Index Reader", m_eventId, m_errCode, "cmdId[");
        callbackFromReaderOkFlag = true;
        break;
    case CB_DEMUX_STOP:
        Inf("ProcInIndexCbMovieDemuxStop()\r\n");
        Check(m_errCode == 0, "STOP from Movie Demux", m_eventId, m_errCode, "m_eventId[");
        callbackFromDemuxOkFlag = true;
        break;
    case CB_DECODER_STOP:
        Inf("ProcInIndexCbMovieDecoderStop()\r\n");
        Check(m_errCode == 0, "STOP from Movie Decoder", m_eventId, m_errCode, "cmdId[");
        callbackFromDecoderOkFlag = true;
        break;
    case IND_READER_READ_END: Inf("EVENT : \"Read End\" from MovieReader  ----> Ignore\r\n"); break;
    case IND_READER_ERROR: Inf("EVENT : \"Read Error\" from MovieReader  ----> Ignore\r\n"); break;
    case CB_DEMUX_END: Inf("EVENT : \"Demux End\" from Demux  ----> Ignore\r\n"); break;
    case IND_DEMUX_ERROR: Inf("EVENT : \"Demux Error\" from Demux  ----> Ignore\r\n"); break;
    case IND_DEMUX_SCRAMBLE: Inf("EVENT : \"Demux Scramble\" from Demux  ----> Ignore\r\n"); break;
    case IND_DECODER_DISPLAYED: Inf("EVENT : \"Decoder Displayed\" from MovieDecoder  ----> Ignore\r\n"); break;
    case IND_DECODER_VIDEO_PI_CONSUMED: Inf("EVENT : \"Video PI Consumed\" from MovieDecoder  ----> Ignore\r\n"); break;
    case IND_DECODER_READY:
        Inf("EVENT : \"Decode Ready\" from MovieDecoder  ----> Ignore\r\n");
        // This event is passed on even while stopping, unlike the other late indications around
        // it.
        DecoderReady();
        break;
    case IND_DECODER_ERROR: Inf("EVENT : \"Decoder Error\" from MovieDecoder  ----> Ignore\r\n"); break;
    case IND_ETC_FLUSH:
    case CB_DECODER_NEXT_THUMBNAIL:
    case IND_DECODER_STREAM_END:
        // Late answers of a stopped run.
        break;
    default: ProcIllegalSequence(); break;
    }
    StopCheck();
    return 0;
}

void PlayHSIndex::StopCheck() {
    if (!callbackFromReaderOkFlag || !callbackFromDemuxOkFlag || !callbackFromDecoderOkFlag) return;
    // The flags are cleared before anything else happens, so that a late event cannot complete the
    // same stop a second time.
    callbackFromReaderOkFlag = false;
    callbackFromDemuxOkFlag = false;
    callbackFromDecoderOkFlag = false;
    if (m_stateSub == STATE_SUB_WAIT_STOP_ERROR) {
        EndOrRestart();
        return;
    }
    if (mb_sizeBreak && m_cancelFlag == CANCEL_OFF && m_thumbInfoRd < m_listValidNum) {
        // The run ended before a content of another picture size: a new run for it.
        EndOrRestart();
        return;
    }
    // Reached from WAIT_STOP, which follows both a normal end and a cancel; m_cancelFlag tells the
    // two apart.
    EndIndex(m_cancelFlag != CANCEL_OFF ? ER_CANCELLED : 0);
}

// ---- INDEX: running ---------------------------------------------------------------------------

UInt32 PlayHSIndex::ProcInIndexRunning() {
    // The sub-state test makes the forced stops happen once per run, although m_cancelFlag may
    // stay on for the events that follow. The cancel is noticed either as a command or through the
    // flag, whichever is seen first.
    if (m_stateSub != STATE_SUB_RUNNING_CANCEL &&
        (m_eventId == CMD_CANCEL_INDEX_PB_START || m_cancelFlag == CANCEL_ON)) {
        Inf("Cance Request Receive!!!!!!!!!!!!!!!!!!!\r\n");
        ForceStopReadCtrl();
        ForceStopDemuxCtrl();
        ForceStopDecodeCtrl();
        ForceStopEtcCtrl();
        changeState(STATE_INDEX, STATE_SUB_RUNNING_CANCEL);
    }
    // The event is still handled after a cancel, since answers that were already on their way are
    // what lets the stages come to rest. Finished thumbnails are reported before the test for the
    // stop, so they precede the end of the list.
    RunningEvent();
    CheckAndIssueEvThumDecoded();
    if (!DrainedForStop()) return m_handlerResult;
    Rule('*');
    if (m_stateSub == STATE_SUB_RUNNING) Inf("***       STOP PROCESS     ***\r\n");
    else if (m_stateSub == STATE_SUB_RUNNING_ERROR) Inf("***  ERROR STOP PROCESS\r\n");
    else Inf("***  CANCEL STOP PROCESS   ***\r\n");
    Rule('*');
    // The flags are cleared before the stops are requested, because a refused decoder stop sets
    // its flag inside StopDecoderAwaited. Here the demultiplexer is stopped too, so all three
    // answers are needed.
    callbackFromReaderOkFlag = false;
    callbackFromDemuxOkFlag = false;
    callbackFromDecoderOkFlag = false;
    stopMovieReaderFilter();
    stopDemuxFilter();
    StopDecoderAwaited();
    // The error case keeps its own sub-state, because StopCheck then goes on with the remaining
    // contents instead of ending the list with 0.
    changeState(STATE_INDEX, m_stateSub == STATE_SUB_RUNNING_ERROR ? STATE_SUB_WAIT_STOP_ERROR : STATE_SUB_WAIT_STOP);
    return m_handlerResult;
}

// A stop the codec refuses (or a decoder that is missing) gives no stop answer: the
// decoder's part of the stop is then not waited for.
void PlayHSIndex::StopDecoderAwaited() {
    const UInt32 r = stopMovieDecoder();
    if (r == 0) return;
    Err("Player >>> MovieDecoder : CMD_STOP refused (0x");
    ErrHexValue(r);
    callbackFromDecoderOkFlag = true;
}

// Tells whether the stages are at rest, so that the stop commands can be sent. A normal or failed
// run must also have finished the side information of its contents; a cancelled run need not, as
// its remaining contents are given up.
bool PlayHSIndex::DrainedForStop() {
    if (!isReadCtrlStopped() || !isDemuxCtrlStopped() || !isDecodeCtrlStopped() || m_indexEtcBusyFlag) return false;
    // While the decoder is being left and entered again, its exit or enter answer is still due,
    // and a stop has to wait until that is over.
    if (m_reenterStep != 0) return false;
    if (m_stateSub == STATE_SUB_RUNNING_CANCEL) return true;
    return m_indexEtcAllEndFlag;
}

// ---- names ------------------------------------------------------------------------------------

void PlayHSIndex::PrintCmdName(UInt32 cmdId) {
    MonLib::PutStr(cmdId == 1 ? "EnterPbStandby" : cmdId == 2 ? "ExitPbStandby" : "unknown");
    MonLib::PutCrLf();
}

void PlayHSIndex::PrintEventName(UInt32 eventId) {
    struct Name {
        UInt32 id;
        const char* text;
    };
    static const Name kNames[] = {
        {256, "CMD_EnterPbStandby"},   {257, "CMD_ExitPbStandby"},     {512, "CB_MovieReaderReady"},
        {513, "CB_MovieReaderCancel"}, {514, "CB_MovieReaderRun"},     {515, "CB_MovieReaderStop"},
        {516, "CB_MovieReaderPause"},  {517, "CB_MovieReaderPause_Release"}, {518, "CB_MovieReaderClear"},
        {640, "IND_MovieReaderReadEnd"}, {752, "IND_MovieReaderError"}, {768, "CB_DemuxRun"},
        {769, "CB_DemuxStop"},         {1008, "IND_DemuxError"},      {1024, "CB_MovieDecoderRun"},
        {1027, "CB_MovieDecoderNextThumbnail"}, {1029, "CB_MovieDecoderStop"}, {1152, "IND_DecoderDisplayed"},
        {1153, "IND_DecoderStreamEnd"}, {1264, "IND_DecoderError"},
    };
    const char* text = "unknown";
    // The loop runs on after a match, which is harmless because the ids in the table differ from
    // each other; an id that is not listed prints "unknown".
    for (const Name& n : kNames)
        if (n.id == eventId) text = n.text;
    MonLib::PutStr(text);
    MonLib::PutCrLf();
}

// Returns string literals, so the caller may keep the pointer and must not free it.
const char* PlayHSIndex::GetStateName(UInt32 state) {
    switch (state) {
    case STATE_INIT: return "INIT";
    case STATE_IDLE: return "IDLE";
    case STATE_INDEX: return "INDEX";
    default: return "unknown";
    }
}
