// The console side of the media core interface, as far as the interface itself needs it:
// its three print channels (debug, error, frequent events), the objects the console works
// on, the switch that disables the recording setters, the result-code printers and the
// "MPR" command with its "debug DispList" sub-command (the list switches of the call
// trace). The rest of the "MPR" console comes with the consoles.
#pragma once

#include "mpr/mprif/mpr_def.h"
#include "mpr/mprif/mpr_mon_ctrl.h"
#include "mpr/utils/mon_lib.h"

class MprIf;
class FeaCore;
struct GpsInfoWithTime;

class MprIfMcmd {
public:
    static MprMonCtrl m_dbg;  // "MprIf", off
    static MprMonCtrl m_err;  // "MprIf", on
    static MprMonCtrl m_frq;  // "MprIf", off: the frequent events
    static MprMonCtrl m_msg;  // "MPR", on: the console's messages
    static MprMonCtrl m_fif;  // "MprIf", off: the file layer's trace
    static MprMonCtrl m_lib;  // "MprIf", off: the media core library

    static MprIf* mp_mprIf;
    static FeaCore* mp_feaCore;
    static void* mp_owner;
    static MprCallbackFunc mp_callback;
    static bool mb_isRecParamDisableOn;
    static bool mb_isFileIfTraceEnable;  // the file layer's "[MPRFILE] <name>" lines
    static bool mb_isIllegalParamOn;

    // The first MprIf registers; the others are not the console's.
    static void RegisterMprIf(MprIf* mprIf);
    static void UnregisterMprIf(MprIf* mprIf);
    static void RegisterFeaCore(FeaCore* core);
    static void UnregisterFeaCore(FeaCore* core);
    static void SetCallback(void* owner, MprCallbackFunc callback);

    // Nothing for 0; else the message channel's tag, "### Error ### ", the result's name.
    static void PutMovErrCd(UInt32 result);
    static void PutAviErrCd(UInt32 result);

    // The "MPR" command (once a process) and the "MPRIF" filter group (every start).
    static void Init();
    static int Mpr(long argc, char** argv);

    // The top level of "MPR" and its "Debug" table.
    static const MonCmdTbl m_subCmdTbl[];
    static const MonCmdTbl m_subCmdTblDebug[];
    static int Debug(long argc, char** argv);
    static int DispList(long argc, char** argv);
    static const MonCtrl* GetErrChannel() { return &m_err; }
    static const MonCtrl* GetLibChannel() { return &m_lib; }

    // "MPR MMgr": media managers by hand.
    static const MonCmdTbl m_subCmdTblMMgrIf[];
    static int MMgrIfCmd(long argc, char** argv);
    // The callback the console registers (DummyUI's) and the owner handed with it.
    static MprCallbackFunc GetDummyCallback();
    static void* GetDummyOwner();
    // The stand-in's fixed records: the recording date (2010/1/1 12:34:56), the GPS time
    // scale (90000) and a GPS record with time whose items are all valid.
    static const MPR::ContentTime& GetDummyRecDate();
    static const MPR::GpsCommonInfo& GetDummyGpsCommonInfo();
    static const GpsInfoWithTime& GetDummyGpsInfoWithTime();

    // The conventions of every table: a registered core ("MprIf instance doesn't exist"), a
    // manager by its console index 0-4 ("MMgr is not available"; null word: index 0), a
    // result printed with PutMovErrCd or, for 0, the done line (none for a null text).
    static bool NeedCore();
    static bool ManagerOf(const char* word, UInt32* id);
    static int Done(UInt32 result, const char* done);

    // "MPR Play", "MPR Rec", "MPR Edit", "MPR Rescue": the movie operations by hand.
    static const MonCmdTbl m_subCmdTblPlay[];
    static const MonCmdTbl m_subCmdTblRec[];
    static const MonCmdTbl m_subCmdTblEdit[];
    static const MonCmdTbl m_subCmdTblRescue[];
    static int Play(long argc, char** argv);
    static int Rec(long argc, char** argv);
    static int Edit(long argc, char** argv);
    static int Rescue(long argc, char** argv);
    // "MPR Avi": the AV-index entries by hand.
    static const MonCmdTbl m_subCmdTblAviIf[];
    static int AviIf(long argc, char** argv);

    // "MPR File": the media file layer's commands.
    static const MonCmdTbl m_subCmdTblFileIf[];
    static int FileIf(long argc, char** argv);
    // The file commands' state (current handle, find record, Init done) as at the start: a
    // runtime start begins with it.
    static void ResetFileConsole();
};
