// The REC category's charts: movie recording.
#include "mprsrv/src/cmn/mprsrv_srv.h"
#include "mprsrv/src/rec/mprsrv_rec.h"

namespace {

const char* const kRecTransitions[] = {
    "NUTRL | REC -> 1: RECENTRY / 1",
    "RECENTRY | REC -> 2: RECSTART / 2",
    "RECSTART | NUTRL -> 3: RECSTOP / 3; REC -> 4: REC / 0; RECSTOP -> 3: RECSTOP / 3; "
    "INTRECSTOP -> 5: INTRECSTOP / 3; WAIT_WRITEEND -> 3: RECSTOP / 3",
    "REC | NUTRL -> 6: RECSTOP / 3; RECSTOP -> 6: RECSTOP / 3; INTRECSTOP -> 7: INTRECSTOP / 3; "
    "WAIT_WRITEEND -> 6: RECSTOP / 3",
    "RECSTOP | NUTRL -> 8: WAIT_WRITEEND / 4; WAIT_WRITEEND -> 8: WAIT_WRITEEND / 4",
    "INTRECSTOP | NUTRL -> 9: WAIT_WRITEEND / 4; WAIT_WRITEEND -> 9: WAIT_WRITEEND / 4",
    "WAIT_WRITEEND | NUTRL -> 10: RECEXIT / 5",
    "RECEXIT | NUTRL -> 11: NUTRL / 0",
    nullptr,
};

const char* const kRecCharts[] = {
    "0 | start -> 255; 255 mprsrv_ExecCmdDummyTcEnd",
    "1 | start -> 4; 1 _ENTERMOVIEREC (1 -> 5); 2 _SETRECCODECTYPE (1 -> 3); 3 _SETSHAREAREA (1 -> 1); "
    "4 _WAITMICSEL (1 -> 2, 2 -> 2); 5 _CANCELS1INH (1 -> 255); 255 _CMNEND",
    "2 | start -> 2; 1 _RECSTART (1 -> 255, cancel -> 1); 2 _SETRECPARAMCMN (1 -> 3); "
    "3 _CHECKMOVIEFORMAT (1 -> 4, 2 -> 5); 4 _SETRECPARAMAVCHD (1 -> 1); 5 _SETRECPARAMMP4 (1 -> 6); "
    "6 _MAKEMP4FOLDER (1 -> 1); 255 _RECSTARTEND",
    "3 | start -> 1; 1 _RECSTOP (1 -> 255); 255 _RECSTOPEND",
    "4 | start -> 1; 1 _WAITWRITESTREAM (1 -> 4, cancel -> 1); 2 _MPR_GETINHINFO (1 -> 16); "
    "3 _GETAVCHDSUPPORT (1 -> 18, 2 -> 21); 4 _CHECKMOVIEFORMAT (1 -> 11, 2 -> 14); "
    "5 _REGISTERMP4CONTENTS (1 -> 6); 6 _GETMP4THUMBNAIL (1 -> 9); 7 _WRITEMP4THUMBNAIL (1 -> 8); "
    "8 _RELEASEMP4THUMBNAIL (1 -> 13); 9 _CHECKMP4THUMBNAILERROR (1 -> 7, 2 -> 13); 10 _SETRECNUMBERS (1 -> 15); "
    "11 _GETLASTAVCHDCONTENT (1 -> 15); 12 _SETCURRENTCONTENT (1 -> 2); 13 _SETMP4RECDEF (1 -> 10); "
    "14 _CHECKRECRESULT (1 -> 5, 2 -> 13); 15 _CHECKRECRESULT (1 -> 12, 2 -> 2); 16 _MPR_GETMEDIAINFO (1 -> 3); "
    "17 _MPR_GETMOVIEMEDIAINFO (1 -> 19); 18 _MPR_GETMOVIEINHINFO (1 -> 17); 19 _MPR_GETMOVIEREMAIN (1 -> 21); "
    "20 _SENDMEDIAINFO (1 -> 255); 21 _PREPAREGETCAPACITY (1 -> 20); 255 _CMNEND",
    // The exit holds the half press while the camera switches back (4, 3) and lets it go once
    // it has left the recording (6): capture control sends no status records while it is held.
    "5 | start -> 4; 1 _EXITMOVIEREC (1 -> 2); 2 _CLEARSHAREAREA (1 -> 6); 3 _WAITCAMMODESW (1 -> 1); "
    "4 _SENDS1INH (1 -> 3); 6 _CANCELS1INH (1 -> 255); 255 _RECEXITEND",
    nullptr,
};

const MprsrvTableText kRecText = {
    MPRSRV_CTG_REC,
    "REC",
    "1 NUTRL, 2 RECENTRY, 3 RECSTART, 4 REC, 5 RECSTOP, 6 INTRECSTOP, 7 WAIT_WRITEEND, 8 RECEXIT",
    kRecTransitions,
    "RECSTART: 4 -> RECSTOP, 9 -> INTRECSTOP",
    "RECSTART: 0x200 -> INTRECSTOP, 0x8 -> INTRECSTOP; REC: 0x200 -> INTRECSTOP, 0x8 -> INTRECSTOP",
    "REC: INTRECSTOP -> INTRECSTOP",
    "REC: NUTRL -> RECSTOP, RECSTOP -> RECSTOP, INTRECSTOP -> INTRECSTOP; INTRECSTOP: NUTRL -> INTRECSTOP",
    "RECSTART: RECSTOP, INTRECSTOP",
    kRecCharts,
};

}  // namespace

uint32_t mprsrv_RecExecTc(uint32_t svcTcNo, MprsrvTcEvent* event, uint32_t tcStat) {
    return mprsrv_ScriptedExecTc(MPRSRV_CTG_REC, svcTcNo, event, tcStat);
}

const MprsrvCtgTables& mprsrv_RecTables() {
    static const MprsrvCtgTables tables = [] {
        MprsrvCtgTables built = mprsrv_BuildTables(kRecText);
        built.execTc = mprsrv_RecExecTc;
        built.setParam = mprsrv_CmnSetParam;
        built.startHook = mprsrv_RecTcStartHook;
        return built;
    }();
    return tables;
}
