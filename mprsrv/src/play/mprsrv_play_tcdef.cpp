// The PLAY category's charts: movie playback, delete, protect and content information.
#include "mprsrv/src/cmn/mprsrv_srv.h"
#include "mprsrv/src/play/mprsrv_playparam.h"

namespace {

// Drives the PLAY category from text: the state transitions, the step charts that carry them out
// and the state list are strings, which mprsrv_BuildTables turns into tables once. A transition
// row reads as present state, then per goal a transition number, the next state and the chart to
// run. One row gives one step, so a distant goal is reached by looking up the same goal again in
// each new state. From NUTRL, goal MPB passes PBENTRY (chart 2), PBSTBY (1), MPBENTRY (5) and MPB
// (4). mprsrv_PlayExecTc then hands the single steps of a chart to the common scripted executor.
const char* const kPlayTransitions[] = {
    "NUTRL | PBSTBY -> 1: PBENTRY / 2; MPB -> 1: PBENTRY / 2; MPB_PAUSE -> 1: PBENTRY / 2; "
    "MPB_REV -> 1: PBENTRY / 2; MPB_CUE -> 1: PBENTRY / 2; MPB_SLOW_M -> 1: PBENTRY / 2; "
    "MPB_SLOW_P -> 1: PBENTRY / 2; EDITDELETE -> 1: PBENTRY / 2; EDITPROTECT -> 1: PBENTRY / 2; "
    "GETCONTINFO -> 66: GETCONTINFO / 11",
    "PBSTBY | NUTRL -> 2: PBEXIT / 3; MPB -> 3: MPBENTRY / 5; MPB_PAUSE -> 3: MPBENTRY / 5; "
    "MPB_REV -> 3: MPBENTRY / 5; MPB_CUE -> 3: MPBENTRY / 5; MPB_SLOW_M -> 3: MPBENTRY / 5; "
    "MPB_SLOW_P -> 3: MPBENTRY / 5; EDITDELETE -> 62: EDITDELETE / 9; "
    "EDITPROTECT -> 63: EDITPROTECT / 10; GETCONTINFO2 -> 70: GETCONTINFO2 / 11",
    "PBENTRY | PBSTBY -> 4: PBSTBY / 1; MPB -> 4: PBSTBY / 1; MPB_PAUSE -> 4: PBSTBY / 1; "
    "MPB_REV -> 4: PBSTBY / 1; MPB_CUE -> 4: PBSTBY / 1; MPB_SLOW_M -> 4: PBSTBY / 1; "
    "MPB_SLOW_P -> 4: PBSTBY / 1; EDITDELETE -> 4: PBSTBY / 1; EDITPROTECT -> 4: PBSTBY / 1",
    "PBEXIT | NUTRL -> 5: NUTRL / 0",
    "MPB | NUTRL -> 6: MPBEXIT / 6; PBSTBY -> 6: MPBEXIT / 6; MPB_PAUSE -> 7: MPB_PAUSE / 7; "
    "MPBNEXT -> 12: MPBNEXT / 8; MPB_REV -> 13: MPB_REV / 7; MPB_CUE -> 14: MPB_CUE / 7; "
    "MPB_SLOW_M -> 15: MPB_SLOW_M / 7; MPB_SLOW_P -> 16: MPB_SLOW_P / 7",
    "MPBEXIT | NUTRL -> 8: PBSTBY / 1; PBSTBY -> 8: PBSTBY / 1",
    "MPBENTRY | MPB -> 9: MPB / 4; MPB_PAUSE -> 17: MPB_PAUSE / 4; MPB_REV -> 18: MPB_REV / 4; "
    "MPB_CUE -> 19: MPB_CUE / 4; MPB_SLOW_M -> 20: MPB_SLOW_M / 4; MPB_SLOW_P -> 21: MPB_SLOW_P / 4",
    "MPB_PAUSE | NUTRL -> 10: MPBEXIT / 6; PBSTBY -> 10: MPBEXIT / 6; MPB -> 11: MPB / 7; "
    "MPBNEXT -> 22: MPBNEXT / 8; MPB_REV -> 23: MPB_REV / 7; MPB_CUE -> 24: MPB_CUE / 7; "
    "MPB_SLOW_M -> 25: MPB_SLOW_M / 7; MPB_SLOW_P -> 26: MPB_SLOW_P / 7",
    "MPBNEXT | NUTRL -> 61: MPBEXIT / 6; PBSTBY -> 61: MPBEXIT / 6; MPB -> 55: MPB / 4; "
    "MPB_PAUSE -> 56: MPB_PAUSE / 4; MPB_REV -> 57: MPB_REV / 4; MPB_CUE -> 58: MPB_CUE / 4; "
    "MPB_SLOW_M -> 59: MPB_SLOW_M / 4; MPB_SLOW_P -> 60: MPB_SLOW_P / 4",
    "MPB_REV | NUTRL -> 27: MPBEXIT / 6; PBSTBY -> 27: MPBEXIT / 6; MPB -> 28: MPB / 7; "
    "MPB_PAUSE -> 29: MPB_PAUSE / 7; MPBNEXT -> 30: MPBNEXT / 8; MPB_CUE -> 31: MPB_CUE / 7; "
    "MPB_SLOW_M -> 32: MPB_SLOW_M / 7; MPB_SLOW_P -> 33: MPB_SLOW_P / 7",
    "MPB_CUE | NUTRL -> 34: MPBEXIT / 6; PBSTBY -> 34: MPBEXIT / 6; MPB -> 35: MPB / 7; "
    "MPB_PAUSE -> 36: MPB_PAUSE / 7; MPBNEXT -> 37: MPBNEXT / 8; MPB_REV -> 38: MPB_REV / 7; "
    "MPB_SLOW_M -> 39: MPB_SLOW_M / 7; MPB_SLOW_P -> 40: MPB_SLOW_P / 7",
    "MPB_SLOW_M | NUTRL -> 41: MPBEXIT / 6; PBSTBY -> 41: MPBEXIT / 6; MPB -> 42: MPB / 7; "
    "MPB_PAUSE -> 43: MPB_PAUSE / 7; MPBNEXT -> 44: MPBNEXT / 8; MPB_REV -> 45: MPB_REV / 7; "
    "MPB_CUE -> 46: MPB_CUE / 7; MPB_SLOW_P -> 47: MPB_SLOW_P / 7",
    "MPB_SLOW_P | NUTRL -> 48: MPBEXIT / 6; PBSTBY -> 48: MPBEXIT / 6; MPB -> 49: MPB / 7; "
    "MPB_PAUSE -> 50: MPB_PAUSE / 7; MPBNEXT -> 51: MPBNEXT / 8; MPB_REV -> 52: MPB_REV / 7; "
    "MPB_CUE -> 53: MPB_CUE / 7; MPB_SLOW_M -> 54: MPB_SLOW_M / 7",
    "EDITDELETE | NUTRL -> 64: PBSTBY / 1; PBSTBY -> 64: PBSTBY / 1; MPB -> 68: MPBENTRY / 5; "
    "MPB_PAUSE -> 68: MPBENTRY / 5; GETCONTINFO2 -> 75: GETCONTINFO2 / 11",
    "EDITPROTECT | NUTRL -> 65: PBSTBY / 1; PBSTBY -> 65: PBSTBY / 1; MPB -> 69: MPBENTRY / 5; "
    "MPB_PAUSE -> 69: MPBENTRY / 5; GETCONTINFO2 -> 76: GETCONTINFO2 / 11",
    "GETCONTINFO | NUTRL -> 67: NUTRL / 0",
    "GETCONTINFO2 | PBSTBY -> 72: PBSTBY / 1; MPB -> 71: MPBENTRY / 5; MPB_PAUSE -> 71: MPBENTRY / 5; "
    "EDITDELETE -> 73: EDITDELETE / 9; EDITPROTECT -> 74: EDITPROTECT / 10",
    nullptr,
};

// A chart names its first step, then per step a function and the step that follows each result;
// the numbers are labels, not an order, and 255 closes the chart. In chart 4 codec result 1 runs
// 3, 5, 7, 8, 9, 4, 2, while results 2 and 3 run 3, 6, 10, 13, 11, 12, 1. Chart 9 loops 11, 2, 3,
// 4, 5 and back to 11 until a result other than 1 leads to step 6, so the share area is cleared
// and the media information fetched again after a failed delete too. Where a cancel is listed, it
// names the step itself.
const char* const kPlayCharts[] = {
    "0 | start -> 255; 255 mprsrv_ExecCmdDummyTcEnd",
    "1 | start -> 1; 1 _TEMPDUMMY (1 -> 255); 255 _CMNEND",
    "2 | start -> 1; 1 _TEMPDUMMY (1 -> 255); 255 _CMNEND",
    "3 | start -> 1; 1 _TEMPDUMMY (1 -> 255); 255 _PLAYEXITEND",
    "4 | start -> 3; 1 _MPR_PLAYMP4MOVIE (1 -> 255, 2 -> 255, cancel -> 1); "
    "2 _MPR_PLAYAVCHDMOVIE (1 -> 255, 2 -> 255, cancel -> 2); "
    "3 _CHKPBCODECTYPE (4 -> 255, 1 -> 5, 2 -> 6, 3 -> 6); 4 _CHECKANDSETPLAYOUT (1 -> 2, 2 -> 255); "
    "5 _MPR_GETENTRYIDFROMCONTENTID (1 -> 7, 2 -> 9); "
    "6 _MPRAVI_GETDCFNUMBERFROMCONTENTID (1 -> 10, 2 -> 12); 7 _MPR_GETAVCHDCONTENTDETAILINFO (1 -> 8); "
    "8 _GETCONTENTSURROUNDINFO (1 -> 9); 9 _DUMMY (1 -> 4); 10 _MPR_GETMP4CONTENTINFO (1 -> 13); "
    "11 _GETCONTENTSURROUNDINFO (1 -> 12); 12 _DUMMY (1 -> 1); 13 _FS_GETFILEDETAIL (1 -> 11); "
    "255 _CMNEND",
    "5 | start -> 1; 1 _MPR_SETPBCODECTYPE (1 -> 3, 2 -> 255); 2 _MPR_ENTERMOVIEPB (1 -> 255); "
    "3 _SETSHAREAREA (1 -> 2); 255 _CMNEND",
    "6 | start -> 1; 1 _MPR_PBSTOP (1 -> 2); 2 _MPR_EXITMOVIEPB (1 -> 3); 3 _CLEARSHAREAREA (1 -> 255); "
    "255 _CMNEND",
    "7 | start -> 1; 1 _MPR_CHANGEPBSPEED (1 -> 255, 2 -> 255, cancel -> 1); 255 _CMNEND",
    "8 | start -> 1; 1 _MPR_PBSTOP (1 -> 255); 255 _CMNEND",
    "9 | start -> 12; 1 _SETSHAREAREA (1 -> 9); 2 _FS_DELETEMULTI (1 -> 3, 2 -> 6, cancel -> 2); "
    "3 _MPR_REMOVEREGISTEREDCONTENTS (1 -> 4, 2 -> 6); 4 _MPR_FLUSHAVINDEXFILE (1 -> 5, 2 -> 6); "
    "5 _MPR_DELETE (1 -> 11, 2 -> 6, cancel -> 5); 6 _CLEARSHAREAREA (1 -> 7); "
    "7 _MPR_GETINHINFO (1 -> 13); 8 _GETAVCHDSUPPORT (1 -> 15, 2 -> 18); 9 _CALCNEXTCURRENT (1 -> 11); "
    "10 _SETNEXTCURRENT (1 -> 255); 11 _MAKEWORKCLIST (1 -> 2, 2 -> 6, 3 -> 6); "
    "12 _SETEDIT (1 -> 1, 2 -> 6); 13 _MPR_GETMEDIAINFO (1 -> 8); 14 _MPR_GETMOVIEMEDIAINFO (1 -> 16); "
    "15 _MPR_GETMOVIEINHINFO (1 -> 14); 16 _MPR_GETMOVIEREMAIN (1 -> 18); 17 _SENDMEDIAINFO (1 -> 10); "
    "18 _PREPAREGETCAPACITY (1 -> 17); 255 _CMNEND",
    "10 | start -> 8; 1 _SETSHAREAREA (1 -> 11); 2 _CLEARSHAREAREA (1 -> 3); "
    "3 _MPR_GETINHINFO (1 -> 12); 4 _GETAVCHDSUPPORT (1 -> 14, 2 -> 17); "
    "5 _MAKEWORKCLIST (2 -> 2, 1 -> 9, 3 -> 11); 6 _MPR_SETPROTECT (1 -> 7, 2 -> 2, cancel -> 6); "
    "7 _MPR_RELPROTECT (1 -> 5, 2 -> 2, cancel -> 7); 8 _SETEDIT (1 -> 1, 2 -> 2); "
    "9 _FS_SETPROTECT (1 -> 10, 2 -> 2, cancel -> 9); 10 _FS_RELPROTECT (1 -> 6, 2 -> 2, cancel -> 10); "
    "11 _SETWORKDATE (1 -> 5, 2 -> 2); 12 _MPR_GETMEDIAINFO (1 -> 4); "
    "13 _MPR_GETMOVIEMEDIAINFO (1 -> 15); 14 _MPR_GETMOVIEINHINFO (1 -> 13); "
    "15 _MPR_GETMOVIEREMAIN (1 -> 17); 16 _SENDMEDIAINFO (1 -> 255); 17 _PREPAREGETCAPACITY (1 -> 16); "
    "255 _CMNEND",
    "11 | start -> 1; 1 _CHKPBCODECTYPE (1 -> 2, 2 -> 3, 3 -> 3, 4 -> 255); "
    "2 _MPR_GETENTRYIDFROMCONTENTID (1 -> 4, 2 -> 6); "
    "3 _MPRAVI_GETDCFNUMBERFROMCONTENTID (1 -> 7, 2 -> 9); 4 _MPR_GETAVCHDCONTENTDETAILINFO (1 -> 5); "
    "5 _GETCONTENTSURROUNDINFO (1 -> 6); 6 _DUMMY (1 -> 255); 7 _MPR_GETMP4CONTENTINFO (1 -> 10); "
    "8 _GETCONTENTSURROUNDINFO (1 -> 9); 9 _DUMMY (1 -> 255); 10 _FS_GETFILEDETAIL (1 -> 8); 255 _CMNEND",
    nullptr,
};

// The initializer is positional: the strings stand in the field order of MprsrvTableText, and
// dropping one of the two nullptr entries would shift everything behind it. The state names used
// in kPlayTransitions are the ones numbered here, and the number after a slash there is a chart
// number in kPlayCharts, so a renamed state or renumbered chart has to be changed in all these
// places. Both arrays are handed over without a length; their closing nullptr marks the end.
const MprsrvTableText kPlayText = {
    MPRSRV_CTG_PLAY,
    "PLAY",
    "1 NUTRL, 2 PBSTBY, 3 PBENTRY, 4 PBEXIT, 5 MPB, 6 MPBEXIT, 7 MPBENTRY, 8 MPB_PAUSE, 9 MPBNEXT, 10 MPB_REV, "
    "11 MPB_CUE, 12 MPB_SLOW_M, 13 MPB_SLOW_P, 14 EDITDELETE, 15 EDITPROTECT, 16 GETCONTINFO, 17 GETCONTINFO2",
    kPlayTransitions,
    "GETCONTINFO: 1 -> NUTRL",
    nullptr,
    nullptr,
    "GETCONTINFO: NUTRL -> NUTRL",
    "MPB: MPBEXIT; MPB_PAUSE: MPBEXIT; EDITDELETE: NUTRL, PBSTBY; EDITPROTECT: NUTRL, PBSTBY",
    kPlayCharts,
};

}  // namespace

// Adds just the category to the call, so that the common executor looks svcTcNo up among the PLAY
// charts; the event and tcStat pass through unchanged.
uint32_t mprsrv_PlayExecTc(uint32_t svcTcNo, MprsrvTcEvent* event, uint32_t tcStat) {
    return mprsrv_ScriptedExecTc(MPRSRV_CTG_PLAY, svcTcNo, event, tcStat);
}

// Gives the same table object at each call, by reference, so callers may keep the address but
// share what it points to.
const MprsrvCtgTables& mprsrv_PlayTables() {
    // A function-local static is built at the first call, and C++ makes that initialisation
    // thread-safe: tasks arriving together wait for the one that builds. It also avoids relying on
    // the order in which other source files set up their globals.
    static const MprsrvCtgTables tables = [] {
        MprsrvCtgTables built = mprsrv_BuildTables(kPlayText);
        // The text holds no function pointers, so the two handlers are put in after the build and
        // before the result is published through the static.
        built.execTc = mprsrv_PlayExecTc;
        built.setParam = mprsrv_PlaySetParam;
        return built;
    }();
    return tables;
}
