// MsmMcmd: the "MSM" command of the "MON>" console, the registry of live state managers it
// works on, and the five "MSM" print channels. The media core's start-up calls Init once,
// before any media manager creates a state manager.
#pragma once

#include "mpr/core/msm/msm_if.h"
#include "mpr/utils/mon_ctrl.h"
#include "mpr/utils/mon_lib.h"

class MsmMonCtrl : public MonCtrl {
public:
    MsmMonCtrl(const char* tag, bool enable) : MonCtrl(tag, enable) {}
    ~MsmMonCtrl() override;
};

class MsmMcmd {
public:
    static constexpr UInt32 kLevelItem = 0x101F800;  // backup item: the channels' switches
    static constexpr UInt32 kInstanceNum = 3;

    // Switches channels on from the backup item, registers "MSM" and its filter group,
    // empties the registry.
    static void Init();
    static int Msm(long argc, char** argv);

    // The factor names in bit order, for the console and the tests (null: no name).
    static const char* FactorName(UInt32 bit);

    static MsmIf* mp_msmInfo[kInstanceNum];
    static UInt8 m_msmNum;

    static MsmMonCtrl m_dbgMCtrl;
    static MsmMonCtrl m_errMCtrl;
    static MsmMonCtrl m_logMCtrl;
    static MsmMonCtrl m_mcmdMCtrl;
    static MsmMonCtrl m_fncMCtrl;
    static MonFltTbl m_MsmFilter[6];
    static const MonCmdTbl m_cmdSubTableMsm[10];
    static const char* const m_MsgTbl_MsmAvi[];

private:
    static int Ls(long argc, char** argv);
    static int Ch(long argc, char** argv);
    static int InitClass(long argc, char** argv);
    static int Get(long argc, char** argv);
    static int GetInhStat(long argc, char** argv);
    static int Nothing(long argc, char** argv);
    static int Set(long argc, char** argv);
    static int GetInhInfo(long argc, char** argv);
};

// Print and log helpers of the state manager (no component of this system calls them).
void MsmDbgFlag(const char* text, bool flag, UInt32 line);
void MsmDbgStr(const char* text, UInt32 line);
void MsmDbgDec(const char* text, UInt32 value, UInt32 line);
void MsmDbgHex(const char* text, UInt32 value, UInt32 line);
void MsmErrCode(UInt32 ignored, UInt32 code, const char* text, UInt32 line);
void MsmPutValue(const char* text, UInt32 value, UInt32 digits);
void MsmDebugLogRecord(UInt32 subId, UInt32 value, UInt32 third);
