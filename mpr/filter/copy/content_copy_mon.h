// The debug side of the content-copy filters: per filter a console command ("CNTBUF",
// "CNTRD", "CNTWT") and four print channels carrying the module's name, and the module's
// binary records in the media core's event log (main ids 151, 150, 152). The command
// channel prints every line; the ERR, MSG and DBG flags choose which lines it prints.
// Nothing here changes a filter.
#pragma once

#include "mpr/utils/mon_ctrl.h"
#include "mpr/utils/mon_lib.h"
#include "mpr/utils/mpr_types.h"

class BaseContentCopyBufferFilter;
class BaseContentCopyReaderFilter;
class BaseContentCopyWriterFilter;

// What one module's records and lines are made of.
struct ContentCopyTraceModule {
    const char* name;
    UInt32 main;  // event-log main id
    MonCtrl* cmd;
    MonCtrl* err;
    MonCtrl* msg;
    MonCtrl* dbg;
    const char* source;  // where its errors are found, as printed
    const char* (*eventName)(UInt32 event);
};

class ContentCopyTrace {
public:
    static constexpr UInt32 kSourceFileId = 0x1002;
    // Operation ids of the entry and exit records.
    enum Operation : UInt32 {
        OP_CONSTRUCTOR = 0x1001, OP_DESTRUCTOR = 0x1002, OP_CONTROL = 0x1003, OP_REGISTER_AVI_INFO = 0x1005,
        OP_MAIN = 0x1006
    };
    // The four steps of a command's or event's life in the command record.
    enum Step : UInt32 { STEP_CONTROL = 1, STEP_RECEIVE = 2, STEP_ANSWER = 3, STEP_NOTIFY = 4 };

    static void Enter(const ContentCopyTraceModule& m, UInt32 operation);
    static void Leave(const ContentCopyTraceModule& m, UInt32 operation, UInt32 result);
    // A command posted, received or answered, or an event reported: its record, and its line
    // while MSG is on.
    static void Command(const ContentCopyTraceModule& m, UInt32 step, UInt32 code);
    static void State(const ContentCopyTraceModule& m, UInt32 from, UInt32 to);
    // The error's two records, and its line while ERR is on (message may be null).
    static void Error(const ContentCopyTraceModule& m, const char* message, UInt32 code, UInt32 line);
    // The read-end or write-end record and its message line (" ReadEnd.", " WriteEnd.").
    static void End(const ContentCopyTraceModule& m, const char* text);

    static const char* CommandName(UInt32 code);  // null for an unknown one
    // "ER_OK", or "0x" and 8 hexadecimal digits, printed on the channel.
    static void PutResult(const MonCtrl& channel, UInt32 code);
};

// The buffer's print channels and console.
class ContentCopyBufferMon {
public:
    static MonCtrl m_monCmd, m_monErr, m_monMsg, m_monDbg;
    static MonFltTbl m_fltdesc[4];
    static const ContentCopyTraceModule m_module;
};
class ContentCopyBufferMcmd {
public:
    static const MonCmdTbl m_cmdSubTbl[2];
    static BaseContentCopyBufferFilter* mp_ContentCopyBuffer;  // the live buffer, or null
    // "CNTBUF" and its filter group (ERR on, MSG and DBG off).
    static void Init();
    static int ExecCmd(long argc, char** argv);
    static int Show(long argc, char** argv);
};

class ContentCopyReaderMon {
public:
    static MonCtrl m_monCmd, m_monErr, m_monMsg, m_monDbg;
    static MonFltTbl m_fltdesc[4];
    static const ContentCopyTraceModule m_module;
};
class ContentCopyReaderMcmd {
public:
    static const MonCmdTbl m_cmdSubTbl[2];
    static BaseContentCopyReaderFilter* mp_ContentCopyReader;
    static void Init();
    static int ExecCmd(long argc, char** argv);
    static int Show(long argc, char** argv);
};

class ContentCopyWriterMon {
public:
    static MonCtrl m_monCmd, m_monErr, m_monMsg, m_monDbg;
    static MonFltTbl m_fltdesc[4];
    static const ContentCopyTraceModule m_module;
};
class ContentCopyWriterMcmd {
public:
    static const MonCmdTbl m_cmdSubTbl[2];
    static BaseContentCopyWriterFilter* mp_ContentCopyWriter;
    static void Init();
    static int ExecCmd(long argc, char** argv);
    static int Show(long argc, char** argv);
};
