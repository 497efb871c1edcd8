#include "mpr/mprif/mprif_mcmd.h"

#include "mpr/mprif/cwrap_trace.h"
#include "mpr/mprif/mpr_if.h"
#include "mpr/utils/mon_lib.h"
#include "mpr/utils/mpr_util_str.h"

MprMonCtrl MprIfMcmd::m_dbg("MprIf", false);
MprMonCtrl MprIfMcmd::m_err("MprIf", true);
MprMonCtrl MprIfMcmd::m_frq("MprIf", false);
MprMonCtrl MprIfMcmd::m_msg("MPR", true);
MprMonCtrl MprIfMcmd::m_fif("MprIf", false);
MprMonCtrl MprIfMcmd::m_lib("MprIf", false);
MprIf* MprIfMcmd::mp_mprIf = nullptr;
FeaCore* MprIfMcmd::mp_feaCore = nullptr;
void* MprIfMcmd::mp_owner = nullptr;
MprCallbackFunc MprIfMcmd::mp_callback = nullptr;
bool MprIfMcmd::mb_isRecParamDisableOn = false;
bool MprIfMcmd::mb_isFileIfTraceEnable = false;
bool MprIfMcmd::mb_isIllegalParamOn = false;

namespace {

MonFltTbl s_mprIfFlt[] = {
    {"ERR", MprIfMcmd::m_err.GetEnableFlag()},
    {"DBG", MprIfMcmd::m_dbg.GetEnableFlag()},
    {"FRQ", MprIfMcmd::m_frq.GetEnableFlag()},
    {"FIF", MprIfMcmd::m_fif.GetEnableFlag()},
    {"LIB", MprIfMcmd::m_lib.GetEnableFlag()},
    {"MSG", MprIfMcmd::m_msg.GetEnableFlag()},
    {nullptr, nullptr},
};

}  // namespace

int MprIfMcmd::DispList(long argc, char** argv) {
    if (argc < 3) {
        MonLib::PutStr(" ex) mpr debug DispList [MOV/AVI/ALL] [on/off]\r\n");
        return 0;
    }
    bool mov = MprUtil_StrCaseCmp(argv[1], "MOV") == 0;
    bool avi = MprUtil_StrCaseCmp(argv[1], "AVI") == 0;
    bool all = MprUtil_StrCaseCmp(argv[1], "ALL") == 0;
    bool on = MprUtil_StrCaseCmp(argv[2], "on") == 0;
    bool off = MprUtil_StrCaseCmp(argv[2], "off") == 0;
    if (!(mov || avi || all) || !(on || off)) {
        MonLib::PutStr(" ex) mpr debug DispListAll [MOV/AVI/ALL] [on/off]\r\n");
        return 0;
    }
    CWrapFlt::SetDispList(mov || all, on, avi || all, on);
    MonLib::PutStr("mpr debug DispList Done..\r\n");
    return 1;
}

namespace {

void mprif_put_error(const char* name) {
    MprIfMcmd::m_msg.PutTag();
    MprIfMcmd::m_msg.PutStr("### Error ### ");
    MprIfMcmd::m_msg.PutStr(name);
    MprIfMcmd::m_msg.PutCrLf();
}

}  // namespace

void MprIfMcmd::RegisterMprIf(MprIf* mprIf) {
    if (mp_mprIf == nullptr) mp_mprIf = mprIf;
}

void MprIfMcmd::UnregisterMprIf(MprIf* mprIf) {
    if (mp_mprIf == mprIf) mp_mprIf = nullptr;
}

void MprIfMcmd::RegisterFeaCore(FeaCore* core) {
    if (mp_feaCore == nullptr) mp_feaCore = core;
}

void MprIfMcmd::UnregisterFeaCore(FeaCore* core) {
    if (mp_feaCore == core) mp_feaCore = nullptr;
}

void MprIfMcmd::SetCallback(void* owner, MprCallbackFunc callback) {
    mp_owner = owner;
    mp_callback = callback;
}

void MprIfMcmd::PutMovErrCd(UInt32 result) {
    if (result != 0) mprif_put_error(CWrapGetMovErName(result));
}

void MprIfMcmd::PutAviErrCd(UInt32 result) {
    if (result != 0) mprif_put_error(CWrapGetAviErName(result));
}

// The console's start clears the filter groups but keeps the commands: the group is
// registered at every start, the command once.
void MprIfMcmd::Init() {
    static bool s_commandAdded = false;
    if (!s_commandAdded) s_commandAdded = MonLib::AddCmd("MPR", Mpr, "Media Player Recorder Monitor Command") != 0;
    MonLib::AddFilterGroup("MPRIF", s_mprIfFlt);
    ResetFileConsole();
}

int MprIfMcmd::Mpr(long argc, char** argv) { return MonLib::ExecSubCmd(m_subCmdTbl, argc - 1, argv + 1); }
