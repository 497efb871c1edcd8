// The "MP4W" console of the MP4 movie writer: its four channels (only the command channel
// on after start-up), the "GETWFILEIFO" and "TEST" commands, and the writer's print
// functions. The writer registers itself as the commands' target while it exists.
#pragma once

#include "mpr/utils/mon_ctrl.h"
#include "mpr/utils/mon_lib.h"
#include "mpr/utils/mpr_types.h"

class Mp4MovieWriterFilter;

class Mp4WriterMonCtrl : public MonCtrl {
public:
    Mp4WriterMonCtrl(const char* tag, bool enable) : MonCtrl(tag, enable) {}
    ~Mp4WriterMonCtrl() override = default;
};

class Mp4WriterMcmd {
public:
    static Mp4WriterMonCtrl m_dbgMCtrl;
    static Mp4WriterMonCtrl m_errMCtrl;
    static Mp4WriterMonCtrl m_logMCtrl;
    static Mp4WriterMonCtrl m_mcmdMCtrl;
    static MonFltTbl m_Mp4WtFilter[5];
    static const MonCmdTbl m_cmdSubTableMp4Wt[3];
    static Mp4MovieWriterFilter* mp_writer;

    static void Init();
    static int Mp4Writer(long argc, char** argv);
    static int GetWFileInfo(long argc, char** argv);
    static int Test(long argc, char** argv);

    static void PutLog(int line, const char* text);
    static void PutDbg(int line, const char* text);
    static void PutDbgDec(int line, const char* label, UInt32 value);
    static void PutDbgHex(int line, const char* label, UInt32 value);
    // level 0x100 the filters, 0x200 the video and 0x300 the audio track parameters.
    static void PutErr(UInt32 level, UInt32 code, const char* file, int line);
    static void PutTrace(UInt32 record, UInt32 value, UInt32 second);
    static void PutOutBandData(const UInt8* bytes, UInt32 count);
};
