// The MP4 demultiplexer's console "MP4D": four channels tagged "MP4D" (only errors on after
// start-up), an empty sub-command table and the demultiplexer's print functions.
#pragma once

#include "mpr/utils/mon_ctrl.h"
#include "mpr/utils/mon_lib.h"
#include "mpr/utils/mpr_types.h"

class Mp4DmxMonCtrl : public MonCtrl {
public:
    Mp4DmxMonCtrl(const char* tag, bool enable) : MonCtrl(tag, enable) {}
    ~Mp4DmxMonCtrl() override = default;
};

class Mp4DmxMcmd {
public:
    static Mp4DmxMonCtrl m_dbgMCtrl;
    static Mp4DmxMonCtrl m_errMCtrl;
    static Mp4DmxMonCtrl m_logMCtrl;
    static Mp4DmxMonCtrl m_mcmdMCtrl;
    static MonFltTbl m_Mp4DxFilter[5];
    static const MonCmdTbl m_cmdSubTableMp4Dx[1];

    static void Init();
    static int Mp4Dmx(long argc, char** argv);

    static void PutLog(int line, const char* text);
    static void PutDbg(int line, const char* text);
    static void PutDbgDec(int line, const char* label, UInt32 value);
    static void PutDbgHex(int line, const char* label, UInt32 value);
    // Nothing for code 0 (no event record either); else the event record and the error line.
    static void PutErr(UInt32 level, UInt32 code, const char* file, int line);
    static void PutEvent(UInt32 event, UInt32 a, UInt32 b);
};
