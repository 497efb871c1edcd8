/*
 * Runs the server's mode changes from messages handed in one at a time. A request binds a category
 * and sets a final mode; a tournament then picks the chart that leads one mode closer, and the
 * chart's posted result comes back as a message that starts the next, until the final mode is
 * reached and reported. Arrival in mode 1 releases the category and replays a request that was
 * saved meanwhile. The state lies in globals without a lock, so messages must be handled on one
 * thread; the USB flag is atomic for readers on another. mprsrv_Init has to run before the first
 * message.
 */
#include <atomic>
#include <cstdio>
#include <cstring>

#include "app/core/cmn.h"
#include "app/evnt/evnt_mgr.h"
#include "fs/file_ctrl/file_ctrl.h"
#include "mprsrv/src/cmn/mprsrv_api.h"
#include "mprsrv/src/cmn/mprsrv_callback.h"
#include "mprsrv/src/cmn/mprsrv_log.h"
#include "mprsrv/src/cmn/mprsrv_srv.h"
#include "mprsrv/src/mediadb/mprsrv_mediadb.h"
#include "mprsrv/src/play/mprsrv_playlist.h"
#include "mprsrv/src/play/mprsrv_playparam.h"
#include "mprsrv/src/rec/mprsrv_rec.h"

// Requests that came while another transition held the server. LOAD, OPEN and non-media requests
// have one slot each, so a later one of the same sort replaces the earlier; nextSavedMedStat
// remembers the order in which LOAD and OPEN came.
MprsrvSaveParam g_mprsrvSaveParam = {};

namespace {

// Whether OTHER stands in USBRDY or USB, as the server task last left it: the file server's
// thread reads it.
std::atomic<bool> s_in_usb{false};
int32_t srv_proc_msg(const MprsrvMessage* message);

// mprsrv_ErrRecord turns this text into the file id of its log record; a name it does not know is
// logged as 0, so the spelling matters.
const char kTskFile[] = "src/cmn/tsk_mprsrv.c";
constexpr uint32_t kEventMediaStat = 0x801A;
constexpr uint32_t kBkupSupportedCodecs = 0x1120600;

// (state, final mode of the newly saved PREPARE request) -> next state; 0 refused.
uint32_t srv_change_savedmedstat(uint32_t state, uint32_t final) {
    // State 1 means nothing saved. A LOAD leads to 2 and an OPEN after it to 4; an OPEN first
    // leads to 3 and a LOAD after it to 5. A second LOAD in state 2 is refused.
    static const uint32_t kTable[6][6] = {
        // final: -, NUTRL, -, LOAD, OPEN, RELOAD
        {0, 0, 0, 0, 0, 0},
        {0, 0, 0, 2, 3, 5},
        {0, 0, 0, 0, 4, 5},
        {0, 0, 0, 5, 0, 5},
        {0, 0, 0, 5, 0, 5},
        {0, 0, 0, 0, 3, 5},
    };
    // The final mode comes from the low 11 bits of a request id and can be as high as 2047, so it
    // is checked before it indexes the table.
    if (state > 5 || final > 5) return 0;
    return kTable[state][final];
}

// (state, oldFinMod) -> final mode to run once PREPARE is idle again.
uint32_t srv_prep_delay_exec(uint32_t state, uint32_t oldFinMod) {
    // The last PREPARE final decides whether the saved request still changes anything. With a LOAD
    // saved (state 2), an old final of OPEN gives 3 and the LOAD runs, while an old final of LOAD
    // gives 0 and it is dropped. In state 5 an old final of OPEN needs just the LOAD, and one of
    // LOAD needs the RELOAD.
    static const uint32_t kTable[6][6] = {
        // oldFinMod: -, NUTRL, -, LOAD, OPEN, RELOAD
        {0, 0, 0, 0, 0, 0},
        {0, 0, 0, 0, 0, 0},
        {0, 3, 0, 0, 3, 0},
        {0, 4, 0, 4, 0, 4},
        {0, 4, 0, 4, 0, 4},
        {0, 5, 0, 5, 3, 5},
    };
    if (state > 5 || oldFinMod > 5) return 0;
    return kTable[state][oldFinMod];
}

// After a category other than PREPARE there is no earlier media final to weigh, so the saved state
// alone decides: 2 runs LOAD, 3 and 4 run OPEN, 5 runs RELOAD.
uint32_t srv_delay_exec_other(uint32_t state) {
    static const uint32_t kTable[6] = {0, 0, 3, 4, 4, 5};
    return state > 5 ? 0 : kTable[state];
}

uint16_t srv_sender_code(uint16_t moduleId) {
    switch (moduleId) {
    case MPRSRV_MODULE_APP: return 0;
    case MPRSRV_MODULE_EVNT: return 132;
    case MPRSRV_MODULE_FILESRV: return 145;
    case MPRSRV_MODULE_SELF: return 144;
    default: return 255;
    }
}

void srv_clear_media_param() {
    g_mprsrvSaveParam.mediaParam = MprsrvMediaParam{};
    // The empty state is 1 and not 0: row 0 of the transition table holds zeros, so from state 0
    // each later save would be refused.
    g_mprsrvSaveParam.mediaParam.nextSavedMedStat = 1;
}

// Bytes of 0xFF make the event id read 0xFFFF, which srv_send_event_record takes as no event to
// send.
void srv_reset_event_record() { std::memset(g_mprsrvPrepParam.eventRecord, 0xFF, sizeof g_mprsrvPrepParam.eventRecord); }

void srv_send_event_record() {
    uint8_t* record = g_mprsrvPrepParam.eventRecord;
    uint16_t eventId = 0;
    std::memcpy(&eventId, record + 2, 2);
    if (eventId == 0xFFFF) return;
    const uint16_t self = MPRSRV_MODULE_SELF;
    // The first two bytes are the sender; they are overwritten with the server's own id before the
    // record goes out. The record stays filled afterwards, and clearing it is left to the caller.
    std::memcpy(record, &self, 2);
    mprsrv_Log(2, "  Send message for EvntSrv.");
    mprsrv_Log(2, "    moduleID:0x%x", self);
    mprsrv_Log(2, "    eventID :0x%x", eventId);
    uint8_t data[7] = {static_cast<uint8_t>(g_mprsrvTc.currentMode), static_cast<uint8_t>(eventId >> 8),
                       static_cast<uint8_t>(eventId), 0xFF, 0xFF, 0, 0};
    CMN_BlogEventParamArgs(0x90, 0x8E0000B5, srv_sender_code(g_mprsrvTc.moduleId), data);
    static_assert(EVNT_MGR_MSG_SIZE == sizeof g_mprsrvPrepParam.eventRecord, "the event record is an event message");
    mprsrv_SendEvntMgr(record);
}

void srv_log_message(const MprsrvMessage* message) {
    mprsrv_Log(2, "  moduleId:0x%x category:0x%x kind:0x%x id:0x%x", message->moduleId, message->category,
               message->kind, message->id);
    uint8_t data[7] = {static_cast<uint8_t>(message->category), static_cast<uint8_t>(message->kind),
                       static_cast<uint8_t>(message->id >> 24),  static_cast<uint8_t>(message->id >> 16),
                       static_cast<uint8_t>(message->id >> 8),   static_cast<uint8_t>(message->id), 0};
    CMN_BlogEventParamArgs(0x90, 0x8E0000B3, srv_sender_code(message->moduleId), data);
}

void srv_save_request(const MprsrvMessage* message) {
    if (message->category != MPRSRV_CTG_PREPARE) {
        mprsrv_Log(2, "  Save Non-Media API.");
        g_mprsrvSaveParam.bNonMediaSaved = 1;
        g_mprsrvSaveParam.nonMediaMsg = *message;
        return;
    }
    mprsrv_Log(2, "  Save Media API.");
    // LOAD and OPEN are the media requests that can be saved. A RELOAD is built from the two when
    // they are replayed, so one arriving here is logged and dropped.
    if (message->id != MPRSRV_REQ_PREPARE_LOAD && message->id != MPRSRV_REQ_PREPARE_OPEN) {
        mprsrv_Log(0, "  !!!Unknown Prepare Data [id = 0x%X]!!!", message->id);
        return;
    }
    MprsrvMediaParam& media = g_mprsrvSaveParam.mediaParam;
    uint32_t curMod = g_mprsrvTc.currentMode;
    bool playBusy = g_mprsrvTc.category == MPRSRV_CTG_PLAY && curMod != 4 && curMod != 14 && curMod != 15 &&
                    curMod != 16;
    bool repairBusy = g_mprsrvTc.category == MPRSRV_CTG_OTHER && (curMod == 6 || curMod == 7);
    // The application hears this once per run of saved media requests: as soon as either flag is
    // set, a further LOAD or OPEN is stored without another event.
    if (media.bIsLoadDataSaved == 0 && media.bIsOpenDataSaved == 0 && (playBusy || repairBusy)) {
        const uint32_t stat = 0;  // the medium is going
        mprsrv_ExecAppCb(kEventMediaStat, &stat, sizeof stat);
    }
    if (message->id == MPRSRV_REQ_PREPARE_LOAD) {
        media.loadMsg = *message;
        media.bIsLoadDataSaved = 1;
    } else {
        media.openMsg = *message;
        media.bIsOpenDataSaved = 1;
    }
    // The message is already stored when the state is worked out. For a second LOAD in state 2 the
    // state is refused and stays 2, but loadMsg holds the newer request.
    mprsrv_UpdateSavedMedStat(message->id);
}

void srv_delayed_requests(uint32_t oldCategory) {
    MprsrvSaveParam& save = g_mprsrvSaveParam;
    if (save.mediaParam.bIsLoadDataSaved != 0 || save.mediaParam.bIsOpenDataSaved != 0) {
        mprsrv_Log(2, "    bIsLoadDataSaved   = 0x%X", save.mediaParam.bIsLoadDataSaved);
        mprsrv_Log(2, "    bIsOpenDataSaved   = 0x%X", save.mediaParam.bIsOpenDataSaved);
        uint32_t done = 0;
        mprsrv_SavedMediaFuncDelayExec(oldCategory, &done);
        // The media request has started a transition of its own, so a saved non-media request
        // keeps its slot until the server is next back in mode 1.
        if (done != 0) return;
    }
    if (save.bNonMediaSaved != 0) {
        mprsrv_Log(2, "  DelayExec Non-Media API.");
        // The slot is emptied and the request copied out before it is processed, because
        // mprsrv_ProcMsg can come back to srv_save_request and fill the same slot.
        save.bNonMediaSaved = 0;
        MprsrvMessage message = save.nonMediaMsg;
        save.nonMediaMsg = MprsrvMessage{};
        mprsrv_ProcMsg(&message);
    }
}

void srv_illegal(const char* text) {
    mprsrv_Log(0, "%s", text);
    mprsrv_ErrRecord(kTskFile, "mprsrv_ProcMsg", 0, 3);
}

// Steps 3 to 5 of a message that may change the mode: the tournament, then a chart start, a
// cancel, or the report of the transition's end.
int32_t srv_decide(uint32_t tcMod) {
    MprsrvTc& tc = g_mprsrvTc;
    if (tc.tables == nullptr) return 0;
    const MprsrvCtgTables& tables = *tc.tables;
    uint32_t tcNo = 0, final = 0;
    mprsrv_NextModeTournament(tc.currentMode, tc.finalMode, tcMod, tc.asyncNextMode, tables, &tcNo, &final);
    // An asynchronous event counts for one tournament; left standing, it would steer the next
    // decision too.
    tc.asyncNextMode = 0;
    tc.finalMode = final;
    // A chart number beyond the table counts as no move, like an entry whose next mode is 0.
    uint32_t nextMode = tcNo < tables.tcinfo.size() ? tables.tcinfo[tcNo].nextMode : 0;
    mprsrv_Log(2, "    tempTcNo:0x%x", tcNo);
    mprsrv_Log(2, "    nextMode:0x%x", nextMode);
    if (nextMode != 0) {
        // A running chart is not replaced. The new final is already stored, so the chart's result
        // will lead on to it; the most that happens now is one cancel, with cancelFlag holding
        // back a second until that result has come.
        if (tc.ctrlParam.isTcOn != 0) {
            mprsrv_Log(2, "    TcOn.");
            uint32_t isCancel = 0;
            mprsrv_CheckCancel(tc.currentMode, nextMode, tables, &isCancel);
            if (isCancel != 0 && tc.ctrlParam.cancelFlag == 0) {
                // The final stays the tournament's: once the cancelled chart has ended, the
                // next tournament leads on to it and the transition is reported once, there.
                tc.ctrlParam.cancelFlag = 1;
                MprsrvTcEvent cancel{};
                cancel.m_cmd = MPRSRV_TCEV_CANCEL;
                return mprsrv_ExecTc(&cancel);
            }
            return 0;
        }
        mprsrv_Log(2, "    TcOff.");
        // The mode being entered becomes current before its chart runs, so a waiting chart is seen
        // in its target mode. The start hook needs the number that mprsrv_SetTc has just set, and
        // must be done before the first step uses what it prepares. isTcOn is set before
        // mprsrv_ExecTc because a chart whose steps do not wait runs to its end inside that call.
        tc.currentMode = nextMode;
        mprsrv_SetTc(tcNo);
        if (tables.startHook != nullptr) tables.startHook(tc.svcTcNo);
        tc.ctrlParam.isTcOn = 1;
        tc.tcCmdStat = 1;
        MprsrvTcEvent start{};
        start.m_cmd = MPRSRV_TCEV_START;
        return mprsrv_ExecTc(&start);
    }
    bool arrived = tc.finalMode == tc.currentMode;
    mprsrv_Log(2, arrived ? "    Final Arrival." : "    Final don't Arrival.");
    if (tc.ctrlParam.isTcOn != 0) {
        srv_illegal("    But TcOn.(Illegal)");
        return 0;
    }
    if (tc.ctrlParam.transingFlag == 0) {
        srv_illegal("    But TransingOff.(Illegal)");
        return 0;
    }
    if (!arrived) mprsrv_ErrRecord(kTskFile, "mprsrv_ProcMsg", 0, 4);
    else mprsrv_Log(2, "    TransingOn");
    // The report reads the requester's id and the error code, so both are reset after it. If the
    // final was not reached, the transition is still reported as ended, in the mode where it
    // stopped.
    mprsrv_SendTransOffEvent(tc.currentMode);
    tc.moduleId = 0xFFFF;
    tc.ctrlParam.transingFlag = 0;
    if (!arrived) return 0;
    tc.ctrlParam.errCd = 0;
    if (tc.currentMode == 1) {
        // The category is kept aside because mprsrv_InitTcCtrl clears it. The release has to come
        // before the replay, since mprsrv_CheckFinalChange would otherwise find the server still
        // taken and save the request again.
        uint32_t oldCategory = tc.category;
        mprsrv_InitTcCtrl();
        srv_delayed_requests(oldCategory);
    }
    return 0;
}

}  // namespace

// Binds a category to its tables and starts it in mode 1. The reserve category changes nothing but
// the category number, and an unknown one leaves the control as it was.
void mprsrv_SetCategory(uint32_t category) {
    const MprsrvCtgTables* tables = nullptr;
    switch (category) {
    case MPRSRV_CTG_RESERVE: g_mprsrvTc.category = category; return;
    case MPRSRV_CTG_PREPARE: tables = &mprsrv_PrepareTables(); break;
    case MPRSRV_CTG_REC: tables = &mprsrv_RecTables(); break;
    case MPRSRV_CTG_PLAY: tables = &mprsrv_PlayTables(); break;
    case MPRSRV_CTG_OTHER: tables = &mprsrv_OtherTables(); break;
    default: mprsrv_Log(0, "  !!!MODE_CtgSet() error.!!!"); return;
    }
    g_mprsrvTc.category = category;
    g_mprsrvTc.tables = tables;
    g_mprsrvTc.currentMode = 1;
}

void mprsrv_Init() {
    g_mprsrvTc = MprsrvTc{};
    mprsrv_InitTcCtrl();
    // The fresh transition control stands in no category: not in USB, whatever the last
    // message of a server before this one left.
    s_in_usb.store(false);
    g_mprsrvCtrlParam.logLevel = 1;
    g_mprsrvCtrlParam.counter = 0;
    g_mprsrvSaveParam = MprsrvSaveParam{};
    g_mprsrvSaveParam.mediaParam.nextSavedMedStat = 1;
    g_mprsrvPrepParam = MprsrvPrepParam{};
    // This has to follow the assignment above, which would wipe the 0xFF fill that marks the
    // record as empty.
    srv_reset_event_record();
    g_mprsrvAppCbId = 0;
    // An item the store cannot read counts as never written.
    int32_t codecItem = CMN_BkupRead(kBkupSupportedCodecs);
    mprsrv_SetSupportedCodecSet(mprsrv_CodecSetOfItem(codecItem > 0 ? static_cast<uint32_t>(codecItem) : 0));
    MPRSRV_MEDIA_DB_Init();
    mprsrv_PlayInit();
    mprsrv_RecInfoInit();
    mprsrv_RemainQueryInit();
    mprsrv_InitMediaNotify();
    mprsrv_InitEventNotify();
    mprsrv_RegisterCompanionNotify();
}

// Moves the saved-request state on by the final mode in the low 11 bits of the id. A refused move
// returns 1 and leaves the state unchanged.
int32_t mprsrv_UpdateSavedMedStat(uint32_t id) {
    MprsrvMediaParam& media = g_mprsrvSaveParam.mediaParam;
    uint32_t next = srv_change_savedmedstat(media.nextSavedMedStat, id & 0x7FF);
    if (next == 0) {
        mprsrv_Log(0, "!!!mprsrv_UpdateSavedMedStat() failed.!!!");
        mprsrv_Log(0, "  tblAdr++:%u tbl++:%u", media.nextSavedMedStat, id & 0x7FF);
        return 1;
    }
    media.nextSavedMedStat = next;
    mprsrv_Log(2, "  nextSavedMedStat:0x%x", next);
    return 0;
}

// Replays what the saved media requests come down to: the LOAD, the OPEN, or a RELOAD made of
// both. done becomes 1 when a request was run; when it stays 0 the saved state has been dropped,
// and the caller may go on to a non-media request.
int32_t mprsrv_SavedMediaFuncDelayExec(uint32_t oldCategory, uint32_t* done) {
    MprsrvMediaParam& media = g_mprsrvSaveParam.mediaParam;
    mprsrv_Log(2, "    oldCtg:0x%x, g_mprsrvSaveParam.mediaParam.oldFinMod:0x%x", oldCategory, media.oldFinMod);
    uint32_t state = media.nextSavedMedStat;
    uint32_t final = oldCategory == MPRSRV_CTG_PREPARE ? srv_prep_delay_exec(state, media.oldFinMod)
                                                       : srv_delay_exec_other(state);
    uint8_t data[7] = {static_cast<uint8_t>(final != 0), static_cast<uint8_t>(final), 0, 0, 0, 0, 0};
    CMN_BlogEventDataArgs(0x90, 0x8E0000B4, data);
    if (done != nullptr) *done = 0;
    MprsrvMessage message{};
    if (final == 3) {
        message = media.loadMsg;
    } else if (final == 4) {
        message = media.openMsg;
    } else if (final == 5) {
        message.moduleId = MPRSRV_MODULE_EVNT;
        message.category = MPRSRV_CTG_PREPARE;
        message.kind = MPRSRV_KIND_REQUEST;
        message.id = MPRSRV_REQ_PREPARE_RELOAD;
        // The combined request takes its first 28 parameter bytes from the LOAD and the rest from
        // the start of the OPEN's parameters.
        std::memcpy(message.param, media.loadMsg.param, 28);
        std::memcpy(message.param + 28, media.openMsg.param, MPRSRV_PARAM_MAX - 28);
        message.paramSize = MPRSRV_PARAM_MAX;
    } else {
        srv_clear_media_param();
        mprsrv_Log(0, final == 0 ? "  DelayExec no need. (or Error.)" : "  !!!Error Unknown FinalMde.!!!");
        mprsrv_Log(0, "  tblAdr++:%u tbl++:%u", state, media.oldFinMod);
        return final == 0 ? 1 : 0;
    }
    // The saved state is cleared once the message has been copied out and before it runs; clearing
    // it afterwards would lose a request that was saved during the run.
    srv_clear_media_param();
    if (done != nullptr) *done = 1;
    mprsrv_ProcMsg(&message);
    return 0;
}

bool mprsrv_InUsb() { return s_in_usb.load(); }

int32_t mprsrv_SendEvntMgr(const uint8_t* record) {
    // A failed send is tried once more straight away; 1 is returned when both attempts fail.
    if (CMN_SndMbf(EVNT_MGR_MBF, record, EVNT_MGR_MSG_SIZE) == 0) return 0;
    return CMN_SndMbf(EVNT_MGR_MBF, record, EVNT_MGR_MSG_SIZE) == 0 ? 0 : 1;
}

// Decides what becomes of a request. 1 means that the caller goes on with it now, with
// transingFlag set so that its end is reported; 0 means that it was dropped, passed to the file
// notification or saved for later.
int32_t mprsrv_CheckFinalChange(const MprsrvMessage* message) {
    MprsrvTc& tc = g_mprsrvTc;
    if (message->category < MPRSRV_CTG_PREPARE || message->category > MPRSRV_CTG_OTHER) {
        mprsrv_Log(0, "  !!!MODE_CtgSet() error.!!!");  // no request has another category: dropped
        return 0;
    }
    if (tc.category == MPRSRV_CTG_DEFAULT) {
        mprsrv_SetCategory(message->category);
        tc.ctrlParam.transingFlag = 1;
        return 1;
    }
    // In these two modes a request of another category is taken at once instead of being saved,
    // without rebinding the category. The two codes singled out below are file notices and start
    // no transition.
    if (tc.category == MPRSRV_CTG_OTHER && (tc.currentMode == 4 || tc.currentMode == 5)) {
        uint16_t code = 0;
        std::memcpy(&code, message->param + 2, 2);
        if (code == 0x7003 || code == 0x7001) {
            mprsrv_Log(2, "  USB Special through.");
            mprsrv_FileNotify(message->param);
            return 0;
        }
        tc.ctrlParam.transingFlag = 1;
        return 1;
    }
    // Within the same category a new request simply changes the final mode. PREPARE is the
    // exception: its requests are saved and weighed against the final that was reached once it is
    // back in mode 1.
    if (tc.category == message->category && tc.category != MPRSRV_CTG_PREPARE) {
        tc.ctrlParam.transingFlag = 1;
        return 1;
    }
    srv_save_request(message);
    return 0;
}

int32_t mprsrv_ProcMsg(const MprsrvMessage* message) {
    int32_t result = srv_proc_msg(message);
    // The flag is published after the message is done, so the other thread sees the mode it led
    // to. A replayed request passes through here as well, inside the outer call, which then stores
    // the same end state again.
    s_in_usb.store(g_mprsrvTc.category == MPRSRV_CTG_OTHER &&
                   (g_mprsrvTc.currentMode == 4 || g_mprsrvTc.currentMode == 5));
    return result;
}

namespace {

int32_t srv_proc_msg(const MprsrvMessage* message) {
    MprsrvTc& tc = g_mprsrvTc;
    srv_log_message(message);
    // The stated size is capped at what a message holds, so the copies below do not read past its
    // parameters.
    uint32_t paramSize = message->paramSize > MPRSRV_PARAM_MAX ? MPRSRV_PARAM_MAX : message->paramSize;
    switch (message->kind) {
    case MPRSRV_KIND_TCRESULT: {
        if (tc.tables == nullptr) {
            mprsrv_Log(0, "    !!!Chart result with no category.!!!");
            return 0;
        }
        uint32_t result = 0;
        std::memcpy(&result, message->param, sizeof result);
        uint32_t tcMod = 0;
        mprsrv_GetNextModeFromTcRes(tc.currentMode, result, tc.tables->tcresult, &tcMod);
        if (tc.category == MPRSRV_CTG_PREPARE) {
            if (tcMod == 1 && (tc.finalMode == 3 || tc.finalMode == 4 || tc.finalMode == 5)) {
                // The final must be noted here, since srv_decide overwrites it;
                // srv_prep_delay_exec later compares the saved requests with it.
                g_mprsrvSaveParam.mediaParam.oldFinMod = tc.finalMode;
            }
            if (tc.currentMode == 7) srv_send_event_record();
        }
        // Both flags go down before the decision: with isTcOn still set, srv_decide would take the
        // finished chart as running and not start the next, and with cancelFlag set that one could
        // not be cancelled.
        tc.ctrlParam.isTcOn = 0;
        tc.ctrlParam.cancelFlag = 0;
        return srv_decide(tcMod);
    }
    case MPRSRV_KIND_REQUEST: {
        // A minor request is dropped before it can bind a category or start a transition.
        if ((message->id & MPRSRV_REQ_MINOR) != 0) {
            mprsrv_Log(2, "    Minor event exclusion.");
            return 0;
        }
        if (mprsrv_CheckFinalChange(message) == 0) return 0;
        // The category's tables exist only after mprsrv_CheckFinalChange has bound it, and the
        // parameters must be stored before srv_decide, which may run the first chart at once. The
        // final mode is the low 11 bits of the id: 0x7404005 asks for mode 5.
        if (tc.tables != nullptr && tc.tables->setParam != nullptr) tc.tables->setParam(message);
        tc.finalMode = message->id & 0x7FF;
        tc.moduleId = message->moduleId;
        return srv_decide(0);
    }
    case MPRSRV_KIND_ASYNC: {
        if (tc.tables == nullptr) return 0;
        mprsrv_GetNextModeFromAsyncEv(tc.currentMode, message->id, tc.tables->async, &tc.asyncNextMode);
        if (tc.asyncNextMode != 0) tc.ctrlParam.transingFlag = 1;
        return srv_decide(0);
    }
    case MPRSRV_KIND_COMPLETION: {
        if (message->moduleId == MPRSRV_MODULE_FILESRV && message->category == MPRSRV_CTG_PREPARE &&
            !(tc.category == MPRSRV_CTG_PREPARE && tc.ctrlParam.isTcOn != 0)) {
            // A media event of the file server that no PREPARE chart waits for (a mount the
            // file server made on its own: after a format, a repair, the USB host) still
            // reaches the event manager, as the file server sent it.
            mprsrv_Log(2, "    FileSrv event 0x%x with no chart: to EvntSrv.", message->id);
            mprsrv_SendEvntMgr(message->param);
            return 0;
        }
        MprsrvTcEvent event{};
        event.m_cmd = message->id;
        if (message->moduleId == MPRSRV_MODULE_SELF) {
            std::memcpy(event.data, message->param, paramSize);
            // A record longer than the message: as much of it as the event holds.
            if (message->paramSize > MPRSRV_PARAM_MAX) {
                mprsrv_TakeLongCompletion(message->id, event.data, sizeof event.data);
            }
        } else if (message->moduleId == MPRSRV_MODULE_FILESRV) {
            // File server results are placed five elements into the event data, while the server's
            // own start at its beginning. For PLAY the length depends on the id; an id not listed
            // copies nothing, but its completion still moves the chart on.
            uint32_t size = 28;
            if (message->category == MPRSRV_CTG_PLAY) {
                if (message->id == 0x10000003 || message->id == 0x10000004) {
                    size = sizeof(FileCtrlMovieDone);  // the movie list's completion, as the host lays it out
                } else if (message->id == 0x10000006) {
                    size = 12;
                } else {
                    mprsrv_Log(0, "    FileSrv res Handling Error (Unkown).");
                    size = 0;
                }
            }
            // The copy is held to what the message says it carries, even where the expected record
            // is longer.
            if (size > paramSize) size = paramSize;
            std::memcpy(event.data + 5, message->param, size);
        }
        return mprsrv_ExecTc(&event);
    }
    default:
        mprsrv_Log(0, "    !!!In ProcMsg() Unknown kind Msg.!!!");
        return 0;
    }
}

}  // namespace

void mprsrv_SendTransOffEvent(uint32_t curMod) {
    MprsrvTc& tc = g_mprsrvTc;
    mprsrv_Log(2, "    curMod:0x%x", curMod);
    // 0xFFFF means that no requester is waiting, as after a finished transition; there is nobody
    // to tell, so an error is recorded instead.
    if (tc.moduleId == 0xFFFF) {
        mprsrv_ErrRecord(kTskFile, "mprsrv_SendTransOffEvent", 0, 5);
        return;
    }
    uint8_t data[7] = {static_cast<uint8_t>(curMod), static_cast<uint8_t>(g_mprsrvAppCbId), 0, 0, 0, 0, 0};
    CMN_BlogEventParamArgs(0x90, 0x8E0000B5, srv_sender_code(tc.moduleId), data);
    switch (tc.moduleId) {
    case MPRSRV_MODULE_APP: mprsrv_ExecCallBackFunc(curMod); break;
    case MPRSRV_MODULE_EVNT:
        srv_send_event_record();
        g_mprsrvPrepParam = MprsrvPrepParam{};
        // A fresh parameter block does not mark the record as empty, so the 0xFF fill has to
        // follow it.
        srv_reset_event_record();
        break;
    case MPRSRV_MODULE_NOREPORT: break;
    default: mprsrv_Log(0, "    !!!Unknown moduleId.!!!"); break;
    }
}

void mprsrv_ExecCallBackFunc(uint32_t curMod) {
    MprsrvTc& tc = g_mprsrvTc;
    uint32_t id = g_mprsrvAppCbId;
    switch (tc.category) {
    // For recording, the mode reached picks the callback id and g_mprsrvAppCbId is not consulted:
    // mode 1 reports 3, mode 4 reports 1 and mode 7 reports 2 with a second word.
    case MPRSRV_CTG_REC: {
        const uint32_t stopped[2] = {0, 0x8006};
        const uint32_t zero = 0;
        if (curMod == 1) mprsrv_ExecAppCb(3, &zero, sizeof zero);
        else if (curMod == 4) mprsrv_ExecAppCb(1, &zero, sizeof zero);
        else if (curMod == 7) mprsrv_ExecAppCb(2, stopped, sizeof stopped);
        break;
    }
    case MPRSRV_CTG_PLAY: {
        // Ids 4 to 12 and 16 belong to playback; with another id the transition ends without a
        // report.
        if (id < 4 || id > 16 || (id >= 13 && id <= 15)) break;
        mprsrv_Log(2, "    callback go!");
        // These three ids hand over a whole content record with the error code worked in; the
        // others get the error code as a single word.
        if (id == 6 || id == 10 || id == 16) {
            uint32_t record[MPRSRV_PLAY_CONTENT_RECORD_WORDS] = {};
            mprsrv_PlayContentRecord(tc.ctrlParam.errCd, record);
            mprsrv_ExecAppCb(static_cast<uint16_t>(id), record, sizeof record);
        } else {
            uint32_t errCd = tc.ctrlParam.errCd;
            mprsrv_ExecAppCb(static_cast<uint16_t>(id), &errCd, sizeof errCd);
        }
        break;
    }
    case MPRSRV_CTG_OTHER: {
        const uint32_t zero = 0;
        // Here the id and the mode must both fit: ids 26 to 30 are answered on the return to mode
        // 1, while 31 is answered at the suspend mode through a callback of its own.
        if (curMod == 1 && id >= 26 && id <= 30) mprsrv_ExecAppCb(static_cast<uint16_t>(id), &zero, sizeof zero);
        // The firmware update's suspend hears the recovery status at the suspend's end.
        constexpr uint32_t kSuspendMode = 0xC;
        if (curMod == kSuspendMode && id == 31) {
            if (MprsrvUpdCallback callback = mprsrv_GetUpdSuspendCallback(); callback != nullptr) {
                callback(39, MPRSRV_MEDIA_DB_GetRecoveryStatus() == 3 ? 1 : 0);
            }
        }
        break;
    }
    default: break;
    }
}

