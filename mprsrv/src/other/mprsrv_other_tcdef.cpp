// The OTHER category's charts: format, USB, repair, restore, salvage, suspend and resume, media information, utility.
#include <atomic>

#include "mprsrv/src/cmn/mprsrv_srv.h"

namespace {

// The chart-start hook the chart commands install (their records live with them).
std::atomic<MprsrvTcStartHook> s_other_start_hook{nullptr};

void other_start_hook(uint32_t svcTcNo) {
    if (MprsrvTcStartHook hook = s_other_start_hook.load(); hook != nullptr) hook(svcTcNo);
}

const char* const kOtherTransitions[] = {
    "NUTRL | FORMATEXEC -> 1: FORMATRDY / 1; USB -> 2: USBRDY / 3; REPAIRRDY -> 9: REPAIRRDY / 5; "
    "REPAIREXEC -> 9: REPAIRRDY / 5; RESTORE -> 10: RESTORE / 7; DISPOSE -> 11: DISPOSE / 8; "
    "RECOVERY -> 12: RECOVERY / 9; SALVAGE -> 13: SALVAGE / 10; SUSPEND -> 21: SUSPEND / 11; "
    "GETINFO -> 23: GETINFO / 13; UTILITY -> 25: UTILITY / 14",
    "FORMATRDY | NUTRL -> 3: NUTRL / 0; FORMATEXEC -> 4: FORMATEXEC / 2",
    "FORMATEXEC | NUTRL -> 5: NUTRL / 0",
    "USBRDY | NUTRL -> 6: NUTRL / 0; USB -> 7: USB / 0",
    "USB | NUTRL -> 8: NUTRL / 4",
    "REPAIRRDY | NUTRL -> 14: NUTRL / 0; REPAIREXEC -> 15: REPAIREXEC / 6",
    "REPAIREXEC | NUTRL -> 16: NUTRL / 0",
    "RESTORE | NUTRL -> 17: NUTRL / 0",
    "DISPOSE | NUTRL -> 18: NUTRL / 0",
    "RECOVERY | NUTRL -> 19: NUTRL / 0",
    "SALVAGE | NUTRL -> 20: NUTRL / 0",
    "SUSPEND | NUTRL -> 22: NUTRL / 12",
    "GETINFO | NUTRL -> 24: NUTRL / 15",
    // UTILITY ends as the other operations do, so that the category is released.
    "UTILITY | NUTRL -> 26: NUTRL / 0",
    nullptr,
};

const char* const kOtherCharts[] = {
    "0 | start -> 255; 255 mprsrv_ExecCmdDummyTcEnd",
    "1 | start -> 2; 1 _GETAVCHDSUPPORT (2 -> 3, 1 -> 4); 2 _INITFORMATPARAM (1 -> 1); "
    "3 _MPR_UNMOUNT (1 -> 6, 2 -> 6); 4 _MPR_UNLOAD (1 -> 3, 1 -> 3); 5 _CLEARCURRENT (1 -> 255); "
    "6 _CHANGEMSTATFSMOUNT (1 -> 5); 255 _CMNEND",
    "2 | start -> 7; 1 _FS_FORMAT (1 -> 2); 2 _MPR_FORMAT (1 -> 3); "
    "3 _CHKMNTSTAT (2 -> 8, 1 -> 13, 3 -> 13, 4 -> 13); 4 _MPR_GETINHINFO (1 -> 14); "
    "5 _GETAVCHDSUPPORT (1 -> 16, 2 -> 19); 6 _INITIALIZEEF (1 -> 4); 7 _FINALIZEEF (1 -> 1); "
    "8 _MPR_MOUNT (1 -> 13); 9 _MPR_LOAD (1 -> 10, cancel -> 9); 10 _DUMMY (1 -> 6); "
    "11 _GETAVCHDSUPPORT (1 -> 9, 2 -> 12); 12 _CHANGEMSTATMPRLOAD (1 -> 10); "
    "13 _CHKMNTSTAT (1 -> 10, 2 -> 10, 3 -> 11, 4 -> 10); 14 _MPR_GETMEDIAINFO (1 -> 5); "
    "15 _MPR_GETMOVIEMEDIAINFO (1 -> 17); 16 _MPR_GETMOVIEINHINFO (1 -> 15); "
    "17 _MPR_GETMOVIEREMAIN (1 -> 19); 18 _SENDMEDIAINFO (1 -> 255); 19 _PREPAREGETCAPACITY (1 -> 18); "
    "255 _FORMATEXECEND",
    "3 | start -> 3; 1 _GETAVCHDSUPPORT (2 -> 4, 1 -> 5); 2 _CLEARMEDIAINFO (1 -> 255); "
    "3 _FINALIZEEF (1 -> 1); 4 _MPR_UNMOUNT (1 -> 7, 2 -> 7); 5 _MPR_UNLOAD (1 -> 4, 1 -> 4); "
    "6 _CLEARCURRENT (1 -> 2); 7 _CHANGEMSTATFSMOUNT (1 -> 6); 255 _USBEND",
    "4 | start -> 4; 1 _CHKMNTSTAT (2 -> 10, 1 -> 15, 3 -> 15, 4 -> 15); 2 _MPR_GETINHINFO (1 -> 16); "
    "3 _GETAVCHDSUPPORT (1 -> 18, 2 -> 21); 4 _FS_GETDRIVEINFO (1 -> 5, 2 -> 7, 3 -> 7); "
    "5 _CHANGEMSTATFSMOUNT (1 -> 8); 6 _INITIALIZECURRENT (1 -> 255); 7 _CHANGEMSTATFSUNMOUNT (1 -> 9); "
    "8 _SETDRIVEINFO (1 -> 1); 9 _CLEARDRIVEINFOFORUSB (1 -> 6); 10 _MPR_MOUNT (1 -> 15); "
    "11 _MPR_LOAD (1 -> 12, cancel -> 11); 12 _DUMMY (1 -> 2); 13 _GETAVCHDSUPPORT (1 -> 11, 2 -> 14); "
    "14 _CHANGEMSTATMPRLOAD (1 -> 12); 15 _CHKMNTSTAT (1 -> 12, 2 -> 12, 3 -> 13, 4 -> 12); "
    "16 _MPR_GETMEDIAINFO (1 -> 3); 17 _MPR_GETMOVIEMEDIAINFO (1 -> 19); "
    "18 _MPR_GETMOVIEINHINFO (1 -> 17); 19 _MPR_GETMOVIEREMAIN (1 -> 21); 20 _SENDMEDIAINFO (1 -> 6); "
    "21 _PREPAREGETCAPACITY (1 -> 20); 255 _USBEND",
    "5 | start -> 4; 1 _CREATEAVIAVCHDPARAM (2 -> 6, 1 -> 7); 2 _CHECKREPAIREND (2 -> 255, 1 -> 3); "
    "3 _CHECKCANCELREPAIR (1 -> 11, 2 -> 9); 4 _CLEARREPAIRINFO (1 -> 1); "
    "5 _GETREPAIRINFO (1 -> 6, cancel -> 5); 6 _CHECKREPAIRAVILOOP (1 -> 2, 2 -> 7); "
    "7 _SETREPAIRAVIPARAM (1 -> 5); 8 _CHECKNEEDREPAIRMP4 (2 -> 9, 1 -> 9); "
    "9 _CHECKREPAIRREADYMP4LOOP (1 -> 255, 2 -> 3); 10 _GETCONTENTEXISTBITMAPFROMAVI (1 -> 8, 2 -> 9); "
    "11 _GETCONTENTEXISTBITMAPFROMFILE (1 -> 10, 2 -> 9); 255 _REPAIRREADYEND",
    "6 | start -> 3; 1 _CREATEAVIAVCHDPARAM (1 -> 14, 2 -> 13); 2 _CLEARSHAREAREA (1 -> 255); "
    "3 _SETSHAREAREA (1 -> 1); 4 _CHECKCANCELREPAIR (1 -> 17, 2 -> 18); 5 _MPR_GETINHINFO (1 -> 20); "
    "6 _GETAVCHDSUPPORT (1 -> 22, 2 -> 25); 7 _CHECKNEEDMP4REPAIR (1 -> 4, 2 -> 8); "
    "8 _CHKMNTSTAT (3 -> 26, 1 -> 28, 2 -> 28, 4 -> 30); "
    "9 _CHKMNTSTAT (1 -> 32, 2 -> 32, 4 -> 34, 3 -> 35); 10 _BEGINAVIREPAIR (1 -> 12); "
    "11 _ENDAVIREPAIR (1 -> 13); 12 _REPAIRAVI (1 -> 11, cancel -> 12); "
    "13 _CHECKREPAIRAVILOOP (1 -> 7, 2 -> 14); 14 _SETREPAIRAVIPARAM (1 -> 10); "
    "15 _CHECKNEEDREPAIRMP4 (2 -> 18, 1 -> 19); 16 _GETCONTENTEXISTBITMAPFROMAVI (2 -> 18, 1 -> 15); "
    "17 _GETCONTENTEXISTBITMAPFROMFILE (1 -> 16, 2 -> 18); 18 _CHECKREPAIRMP4LOOP (1 -> 8, 2 -> 4); "
    "19 _CHECKCANCELREPAIR (1 -> 41, 2 -> 44); 20 _MPR_GETMEDIAINFO (1 -> 6); "
    "21 _MPR_GETMOVIEMEDIAINFO (1 -> 23); 22 _MPR_GETMOVIEINHINFO (1 -> 21); "
    "23 _MPR_GETMOVIEREMAIN (1 -> 25); 24 _SENDMEDIAINFO (1 -> 2); 25 _PREPAREGETCAPACITY (1 -> 24); "
    "26 _MPR_UNMOUNT (2 -> 29, 1 -> 31); 27 _MPR_UNLOAD (1 -> 26, 1 -> 26); 28 _DUMMY (1 -> 9); "
    "29 _CLEARCURRENT (1 -> 28); 30 _GETAVCHDSUPPORT (2 -> 26, 1 -> 27); "
    "31 _CHANGEMSTATFSMOUNT (1 -> 29); 32 _MPR_MOUNT (1 -> 35); 33 _MPR_LOAD (1 -> 34, cancel -> 33); "
    "34 _DUMMY (1 -> 5); 35 _GETAVCHDSUPPORT (1 -> 33, 2 -> 36); 36 _CHANGEMSTATMPRLOAD (1 -> 34); "
    "37 _MPR_FLUSHAVINDEXFILE (1 -> 46, 2 -> 46); 38 _GETMP4CONTENTDETAILINFO (1 -> 39, 2 -> 45); "
    "39 _REGISTERIMPORTMP4CONTENT (1 -> 43); 40 _REMOVEREGISTEREDCONTENTS (1 -> 43); "
    "41 _CREATEREPAIREXECLISTINARRAY (1 -> 42, 2 -> 44); 42 _CHECKIMPORTORREMOVE (1 -> 40, 2 -> 48); "
    "43 _CHECKFLUSHTOAVI (1 -> 37, 2 -> 45); 44 _MPR_FLUSHAVINDEXFILE (1 -> 47, 2 -> 47); "
    "45 _CHECKENDOFREMOVEANDIMPORT (2 -> 42, 1 -> 44, 3 -> 19); 46 _CHECKCANCELREPAIRASYNC (1 -> 45); "
    "47 _DUMMY (1 -> 18); 48 _CHECKCONTENTSCOUNT (1 -> 38, 2 -> 45); 255 _REPAIREXECEND",
    "7 | start -> 1; 1 _SETSHAREAREA (1 -> 2); 2 _RESTORE (1 -> 5); 3 _MPR_GETINHINFO (1 -> 7); "
    "4 _GETAVCHDSUPPORT (1 -> 9, 2 -> 12); 5 _CHKMNTSTAT (3 -> 13, 1 -> 15, 2 -> 15, 4 -> 17); "
    "6 _CHKMNTSTAT (1 -> 19, 2 -> 19, 4 -> 21, 3 -> 22); 7 _MPR_GETMEDIAINFO (1 -> 4); "
    "8 _MPR_GETMOVIEMEDIAINFO (1 -> 10); 9 _MPR_GETMOVIEINHINFO (1 -> 8); "
    "10 _MPR_GETMOVIEREMAIN (1 -> 12); 11 _SENDMEDIAINFO (1 -> 255); 12 _PREPAREGETCAPACITY (1 -> 11); "
    "13 _MPR_UNMOUNT (2 -> 16, 1 -> 18); 14 _MPR_UNLOAD (1 -> 13, 1 -> 13); 15 _DUMMY (1 -> 6); "
    "16 _CLEARCURRENT (1 -> 15); 17 _GETAVCHDSUPPORT (2 -> 13, 1 -> 14); "
    "18 _CHANGEMSTATFSMOUNT (1 -> 16); 19 _MPR_MOUNT (1 -> 22); 20 _MPR_LOAD (1 -> 21, cancel -> 20); "
    "21 _DUMMY (1 -> 3); 22 _GETAVCHDSUPPORT (1 -> 20, 2 -> 23); 23 _CHANGEMSTATMPRLOAD (1 -> 21); "
    "255 _RESTOREEND",
    "8 | start -> 1; 1 _SETSHAREAREA (1 -> 4); 2 _MPR_GETINHINFO (1 -> 7); "
    "3 _GETAVCHDSUPPORT (1 -> 9, 2 -> 12); 4 _DISPOSERESTORESTATUS (1 -> 5); "
    "5 _CHKMNTSTAT (3 -> 13, 1 -> 15, 2 -> 15, 4 -> 17); "
    "6 _CHKMNTSTAT (1 -> 19, 2 -> 19, 4 -> 21, 3 -> 22); 7 _MPR_GETMEDIAINFO (1 -> 3); "
    "8 _MPR_GETMOVIEMEDIAINFO (1 -> 10); 9 _MPR_GETMOVIEINHINFO (1 -> 8); "
    "10 _MPR_GETMOVIEREMAIN (1 -> 12); 11 _SENDMEDIAINFO (1 -> 255); 12 _PREPAREGETCAPACITY (1 -> 11); "
    "13 _MPR_UNMOUNT (2 -> 16, 1 -> 18); 14 _MPR_UNLOAD (1 -> 13, 1 -> 13); 15 _DUMMY (1 -> 6); "
    "16 _CLEARCURRENT (1 -> 15); 17 _GETAVCHDSUPPORT (2 -> 13, 1 -> 14); "
    "18 _CHANGEMSTATFSMOUNT (1 -> 16); 19 _MPR_MOUNT (1 -> 22); 20 _MPR_LOAD (1 -> 21, cancel -> 20); "
    "21 _DUMMY (1 -> 2); 22 _GETAVCHDSUPPORT (1 -> 20, 2 -> 23); 23 _CHANGEMSTATMPRLOAD (1 -> 21); "
    "255 _DISPOSEEND",
    "9 | start -> 1; 1 _CHECKRECOVERYRESULT (2 -> 2, 1 -> 5); 2 _ISNEEDSALVAGERESET (1 -> 255); "
    "3 _MPR_GETINHINFO (1 -> 7); 4 _GETAVCHDSUPPORT (1 -> 9, 2 -> 12); "
    "5 _CHKMNTSTAT (3 -> 13, 1 -> 15, 2 -> 15, 4 -> 17); "
    "6 _CHKMNTSTAT (1 -> 19, 2 -> 19, 4 -> 21, 3 -> 22); 7 _MPR_GETMEDIAINFO (1 -> 4); "
    "8 _MPR_GETMOVIEMEDIAINFO (1 -> 10); 9 _MPR_GETMOVIEINHINFO (1 -> 8); "
    "10 _MPR_GETMOVIEREMAIN (1 -> 12); 11 _SENDMEDIAINFO (1 -> 255); 12 _PREPAREGETCAPACITY (1 -> 11); "
    "13 _MPR_UNMOUNT (2 -> 16, 1 -> 18); 14 _MPR_UNLOAD (1 -> 13, 1 -> 13); 15 _DUMMY (1 -> 6); "
    "16 _CLEARCURRENT (1 -> 15); 17 _GETAVCHDSUPPORT (2 -> 13, 1 -> 14); "
    "18 _CHANGEMSTATFSMOUNT (1 -> 16); 19 _MPR_MOUNT (1 -> 22); 20 _MPR_LOAD (1 -> 21, cancel -> 20); "
    "21 _DUMMY (1 -> 3); 22 _GETAVCHDSUPPORT (1 -> 20, 2 -> 23); 23 _CHANGEMSTATMPRLOAD (1 -> 21); "
    "255 _RECOVERYEND",
    "10 | start -> 1; 1 _SETSHAREAREA (1 -> 4); 2 _MPR_GETINHINFO (1 -> 7); "
    "3 _GETAVCHDSUPPORT (1 -> 9, 2 -> 12); 4 _SALVAGE (1 -> 5); "
    "5 _CHKMNTSTAT (3 -> 13, 1 -> 15, 2 -> 15, 4 -> 17); "
    "6 _CHKMNTSTAT (1 -> 19, 2 -> 19, 4 -> 21, 3 -> 22); 7 _MPR_GETMEDIAINFO (1 -> 3); "
    "8 _MPR_GETMOVIEMEDIAINFO (1 -> 10); 9 _MPR_GETMOVIEINHINFO (1 -> 8); "
    "10 _MPR_GETMOVIEREMAIN (1 -> 12); 11 _SENDMEDIAINFO (1 -> 255); 12 _PREPAREGETCAPACITY (1 -> 11); "
    "13 _MPR_UNMOUNT (2 -> 16, 1 -> 18); 14 _MPR_UNLOAD (1 -> 13, 1 -> 13); 15 _DUMMY (1 -> 6); "
    "16 _CLEARCURRENT (1 -> 15); 17 _GETAVCHDSUPPORT (2 -> 13, 1 -> 14); "
    "18 _CHANGEMSTATFSMOUNT (1 -> 16); 19 _MPR_MOUNT (1 -> 22); 20 _MPR_LOAD (1 -> 21, cancel -> 20); "
    "21 _DUMMY (1 -> 2); 22 _GETAVCHDSUPPORT (1 -> 20, 2 -> 23); 23 _CHANGEMSTATMPRLOAD (1 -> 21); "
    "255 _SALVAGEEND",
    "11 | start -> 2; 1 _SUSPEND (1 -> 255, cancel -> 1); 2 _FINALIZEEF (1 -> 1); 255 _CMNEND",
    "12 | start -> 2; 1 _RESUME (1 -> 255); 2 _RESUMEEF (1 -> 1); 255 _RESUMEEND",
    "13 | start -> 1; 1 _MPR_GETINHINFO (1 -> 3); 2 _GETAVCHDSUPPORT (1 -> 5, 2 -> 8); "
    "3 _MPR_GETMEDIAINFO (1 -> 2); 4 _MPR_GETMOVIEMEDIAINFO (1 -> 6); 5 _MPR_GETMOVIEINHINFO (1 -> 4); "
    "6 _MPR_GETMOVIEREMAIN (1 -> 8); 7 _SENDMEDIAINFO (1 -> 255); 8 _PREPAREGETCAPACITY (1 -> 7); "
    "255 _CMNEND",
    "14 | start -> 1; 1 _UTILITY (1 -> 255); 255 _CMNEND",
    "15 | start -> 1; 1 _DUMMY (1 -> 255); 255 _GETINFOEND",
    nullptr,
};

const MprsrvTableText kOtherText = {
    MPRSRV_CTG_OTHER,
    "OTHER",
    "1 NUTRL, 2 FORMATRDY, 3 FORMATEXEC, 4 USBRDY, 5 USB, 6 REPAIRRDY, 7 REPAIREXEC, 8 RESTORE, 9 DISPOSE, "
    "10 RECOVERY, 11 SALVAGE, 12 SUSPEND, 13 GETINFO, 14 UTILITY",
    kOtherTransitions,
    "GETINFO: 1 -> NUTRL",
    nullptr,
    nullptr,
    "GETINFO: NUTRL -> NUTRL",
    "REPAIRRDY: NUTRL; REPAIREXEC: NUTRL",
    kOtherCharts,
};

}  // namespace

uint32_t mprsrv_OtherExecTc(uint32_t svcTcNo, MprsrvTcEvent* event, uint32_t tcStat) {
    return mprsrv_ScriptedExecTc(MPRSRV_CTG_OTHER, svcTcNo, event, tcStat);
}

void mprsrv_SetOtherTcStartHook(MprsrvTcStartHook hook) { s_other_start_hook.store(hook); }

const MprsrvCtgTables& mprsrv_OtherTables() {
    static const MprsrvCtgTables tables = [] {
        MprsrvCtgTables built = mprsrv_BuildTables(kOtherText);
        built.execTc = mprsrv_OtherExecTc;
        built.setParam = mprsrv_CmnSetParam;
        built.startHook = other_start_hook;
        // The log names only the first five modes; the others print as "NULL".
        for (uint32_t mode = 6; mode <= 14; ++mode) built.modes.erase(mode);
        return built;
    }();
    return tables;
}
