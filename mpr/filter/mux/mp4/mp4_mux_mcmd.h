// The "MP4M" console of the MP4 multiplexer: its four channels (only the error channel on
// after start-up), the "TEST" command and the multiplexer's print functions.
#pragma once

#include "mpr/utils/mon_ctrl.h"
#include "mpr/utils/mon_lib.h"
#include "mpr/utils/mpr_types.h"

class BaseList;

class Mp4MuxMonCtrl : public MonCtrl {
public:
    Mp4MuxMonCtrl(const char* tag, bool enable) : MonCtrl(tag, enable) {}
    ~Mp4MuxMonCtrl() override = default;
};

class Mp4MuxMcmd {
public:
    static Mp4MuxMonCtrl m_dbgMCtrl;
    static Mp4MuxMonCtrl m_errMCtrl;
    static Mp4MuxMonCtrl m_logMCtrl;
    static Mp4MuxMonCtrl m_mcmdMCtrl;
    static MonFltTbl m_Mp4MxFilter[5];
    static const MonCmdTbl m_cmdSubTableMp4Mx[2];

    static void Init();
    static int Mp4Mux(long argc, char** argv);
    static int Test(long argc, char** argv);

    static void PutLog(int line, const char* text);
    static void PutDbg(int line, const char* text);
    static void PutDbgDec(int line, const char* label, UInt32 value);
    static void PutDbgHex(int line, const char* label, UInt32 value);
    // Nothing for code 0; else the error record and the "[ERROR] at" line.
    static void PutErr(UInt32 level, UInt32 code, const char* file, int line);
    static void PutTrace(UInt32 record, UInt32 value, UInt32 second);
    static void PutBytes(const UInt8* bytes, UInt32 count);
    static void DumpVideoInfoList(const BaseList* list);
    static void DumpAudioInfoList(const BaseList* list);
};
