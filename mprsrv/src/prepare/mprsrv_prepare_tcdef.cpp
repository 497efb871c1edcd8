// The PREPARE category's charts: mounting, loading and opening the movie medium.
#include <cstring>

#include "mprsrv/src/cmn/mprsrv_log.h"
#include "mprsrv/src/cmn/mprsrv_srv.h"

// Request parameters of this category, all zero until the first LOAD, OPEN or RELOAD request.
// mprsrv_PrepareSetParam fills only the record a request carries, so the other one keeps its
// earlier content.
MprsrvPrepParam g_mprsrvPrepParam = {};

namespace {

// Each row reads "state | request -> transition: next state / chart". A LOAD in NUTRL takes two
// steps: to MOUNT with chart 1, then to LOAD with chart 3, and chart 0 brings it back to NUTRL.
// RELOAD strings the same charts together as 2, 1, 3, 0. The list carries no count, so the nullptr
// has to stay last.
const char* const kPrepareTransitions[] = {
    "NUTRL | MOUNT -> 1: MOUNT / 1; LOAD -> 1: MOUNT / 1; OPEN -> 2: OPEN / 2; RELOAD -> 7: RL_OPEN / 2",
    "MOUNT | LOAD -> 3: LOAD / 3",
    "LOAD | NUTRL -> 4: NUTRL / 0",
    "OPEN | NUTRL -> 5: NUTRL / 0",
    "RELOAD | NUTRL -> 6: NUTRL / 0",
    "RL_MOUNT | RELOAD -> 8: RELOAD / 3",
    "RL_OPEN | RELOAD -> 9: RL_MOUNT / 1",
    nullptr,
};

// Each chart lists "step function (result -> next step)", and step 255 closes it. Steps run by
// their arrows, not in numeric order: chart 3 starts at step 3, where result 3 leads to 5 and, on
// its result 1, to the load in step 1, while results 1, 2 and 4 go straight to 4 and skip the
// load. Renumbering a step means changing each arrow that points to it.
const char* const kPrepareCharts[] = {
    "0 | start -> 255; 255 mprsrv_ExecCmdDummyTcEnd",
    "1 | start -> 7; 1 _MPR_GETINHINFO (1 -> 10); 2 _MPR_MOUNT (1 -> 1); "
    "3 _CHKMNTSTAT (1 -> 4, 2 -> 5, 3 -> 9, 4 -> 9); 4 _FS_DETECTMEDIA_MOUNT (1 -> 5, 2 -> 8); "
    "5 _SETDRIVEINFO (1 -> 9); 6 _FS_NOTIFYEXISTMEDIA (1 -> 5); 7 _CHECKFIRSTMEDIADETECT (1 -> 3, 2 -> 6); "
    "8 _WAIT_FS_UNMOUNTCOMP (1 -> 5); 9 _CHKMNTSTAT (1 -> 1, 2 -> 2, 3 -> 1, 4 -> 1); "
    "10 _MPR_GETMEDIAINFO (1 -> 255); 255 _CMNEND",
    "2 | start -> 7; 1 _MPR_NOTIFYPULLOUTMEDIA (1 -> 3); 2 _FS_DETECTMEDIA_UNMOUNT (1 -> 13); "
    "3 _GETRESTORESTATUS (1 -> 12); 4 _CLEARMEDIAINFO (1 -> 10); 5 _CLEARDRIVEINFO (1 -> 11); "
    "6 _FS_NOTIFYNOMEDIA (1 -> 8); 7 _CHECKFIRSTMEDIADETECT (2 -> 6, 1 -> 1); 8 _MPR_NOTIFYPULLOUTMEDIA (1 -> 9); "
    "9 _GETRESTORESTATUS (1 -> 11); 10 _CLEARCURRENT (1 -> 255); 11 _CHANGEMSTATFSUNMOUNT (1 -> 4); "
    "12 _FS_GETDRIVEINFO (1 -> 2, 2 -> 5, 3 -> 5); 13 _WAIT_FS_UNMOUNTCOMP (1 -> 5); 255 _OPENEND",
    "3 | start -> 3; 1 _MPR_LOAD (1 -> 4, cancel -> 1); 2 _GETAVCHDSUPPORT (1 -> 8, 2 -> 11); "
    "3 _CHKMNTSTAT (3 -> 5, 1 -> 4, 2 -> 4, 4 -> 4); 4 _SETCURRENTFORMEDIAMOUNT (1 -> 2); "
    "5 _GETAVCHDSUPPORT (1 -> 1, 2 -> 6); 6 _CHANGEMSTATMPRLOAD (1 -> 4); 7 _MPR_GETMOVIEMEDIAINFO (1 -> 9); "
    "8 _MPR_GETMOVIEINHINFO (1 -> 7); 9 _MPR_GETMOVIEREMAIN (1 -> 11); 10 _SENDMEDIAINFO (1 -> 255); "
    "11 _PREPAREGETCAPACITY (1 -> 10); 255 _LOADEND",
    nullptr,
};

const MprsrvTableText kPrepareText = {
    MPRSRV_CTG_PREPARE,
    "PREPARE",
    "1 NUTRL, 2 MOUNT, 3 LOAD, 4 OPEN, 5 RELOAD, 6 RL_MOUNT, 7 RL_OPEN",
    kPrepareTransitions,
    "LOAD: 1 -> NUTRL, 4 -> MOUNT; OPEN: 1 -> NUTRL; RELOAD: 1 -> NUTRL",
    nullptr,
    nullptr,
    "LOAD: NUTRL -> NUTRL, MOUNT -> MOUNT; OPEN: NUTRL -> NUTRL; RELOAD: NUTRL -> NUTRL",
    "LOAD: NUTRL, OPEN; OPEN: NUTRL; RELOAD: NUTRL, OPEN",
    kPrepareCharts,
};

uint32_t prepare_exec_tc(uint32_t svcTcNo, MprsrvTcEvent* event, uint32_t tcStat) {
    return mprsrv_ScriptedExecTc(MPRSRV_CTG_PREPARE, svcTcNo, event, tcStat);
}

}  // namespace

// Requests with other ids, and messages of another kind, leave both records untouched and still
// return 0.
int32_t mprsrv_PrepareSetParam(const MprsrvMessage* message) {
    if (message->kind != MPRSRV_KIND_REQUEST) return 0;
    MprsrvPrepParam& prep = g_mprsrvPrepParam;
    // One size serves both records, so loadRecord and openRecord must stay equally large.
    constexpr uint32_t kRecord = sizeof prep.loadRecord;
    switch (message->id) {
    case MPRSRV_REQ_PREPARE_LOAD: std::memcpy(prep.loadRecord, message->param, kRecord); break;
    case MPRSRV_REQ_PREPARE_OPEN: std::memcpy(prep.openRecord, message->param, kRecord); break;
    case MPRSRV_REQ_PREPARE_RELOAD:
        // A RELOAD carries both records back to back: load first, open right behind it at offset
        // kRecord.
        std::memcpy(prep.loadRecord, message->param, kRecord);
        std::memcpy(prep.openRecord, message->param + kRecord, kRecord);
        break;
    default: return 0;
    }
    mprsrv_Log(2, "LOAD");
    mprsrv_Log(2, "type = 0x%X,  detect = 0x%X", prep.loadRecord[4], prep.loadRecord[5]);
    mprsrv_Log(2, "OPEN");
    mprsrv_Log(2, "type = 0x%X,  detect = 0x%X", prep.openRecord[4], prep.openRecord[5]);
    return 0;
}

uint32_t mprsrv_PrepareExecTc(uint32_t svcTcNo, MprsrvTcEvent* event, uint32_t tcStat) {
    return prepare_exec_tc(svcTcNo, event, tcStat);
}

// Built from the text on the first call and kept for the life of the program, so the returned
// reference stays valid. The two handlers are set on the built copy before it becomes the shared
// const table.
const MprsrvCtgTables& mprsrv_PrepareTables() {
    static const MprsrvCtgTables tables = [] {
        MprsrvCtgTables built = mprsrv_BuildTables(kPrepareText);
        built.execTc = mprsrv_PrepareExecTc;
        built.setParam = mprsrv_PrepareSetParam;
        return built;
    }();
    return tables;
}
