// The modules of the test FIFO ("/tmp/test_fifo"), by the name a record gives: the menu the
// drawing server's task registers for each and its help line. One list for the camera and
// for the writers that check a name before they send it (`testcmd`, the scenario verb):
// the camera ignores a record whose name it does not know.
#pragma once

// X(name, handler, help) for each module, in the order the task registers them.
#define DRAWSRV_TEST_COMMANDS(X)                            \
    X("drawsrv", DRAWSRV_DrawSrvMenu, "DrawSrv Test Call")   \
    X("playsrv", PLAY_DbgMenu, "PlaySrv Test Call")          \
    X("stgsrv", STG_DbgMenu, "StgSrv Test Call")             \
    X("evntsrv", EVNT_DbgMenu, "EvntSrv Test Call")          \
    X("modesrv", MODE_DbgMenu, "ModeSrv Test Call")          \
    X("extif", extif_dbg_Dispatch, "Extif Test Call")        \
    X("mprsrv", DRAWSRV_MprsrvMenu, "MprSrv Test Call")      \
    X("efsrv", EFSrv_DbgMenu, "EFSrv Test Call")             \
    X("soundsrv", sys_dbg_PlayerDispatch, "SoundSrv Test Call") \
    X("test", test_cmd, "Test ")                             \
    X("recsrv", REC_STRG_DbgMenu, "RecSrv Test Call")        \
    X("filesrv", FILE_CTRL_DbgMenu, "FileSrv Test Call")     \
    X("dfm", DFM_DbgMenu, "DFM Test Call")                   \
    X("system", sys_dbg_Dispatch, "System Test Call")        \
    X("app", APP_DbgMenu, "App Test Call")                   \
    X("apprec", APP_DbgMenuRec, "AppRec Test Call")          \
    X("cmnsrv", DRAWSRV_CmnSrvMenu, "CmnSrv Test Call")

#define DRAWSRV_TEST_COMMAND_NAME(name, handler, help) name,
// The names alone, for the writers.
inline constexpr const char* DRAWSRV_TEST_COMMAND_NAMES[] = {DRAWSRV_TEST_COMMANDS(DRAWSRV_TEST_COMMAND_NAME)};
#undef DRAWSRV_TEST_COMMAND_NAME
