// Diagnostics of the movie-writer family (the writer, its write unit, its registration
// worker and its file creators): four switchable "MOVW" channels (errors, messages, debug,
// function entry and exit), the console print object, the names of the family's commands,
// states and events, the event-log records (main id 99) and the "MOVW" console command.
#pragma once

#include "mpr/utils/mon_ctrl.h"
#include "mpr/utils/mon_lib.h"
#include "mpr/utils/mpr_types.h"

class BaseMovieWriterFilter;

class BaseMovieWriterMonCtrl : public MonCtrl {
public:
    BaseMovieWriterMonCtrl(const char* tag, bool enable);
    ~BaseMovieWriterMonCtrl() override;
};

class BaseMovieWriterMon {
public:
    enum Channel : UInt32 { CH_ERR = 0, CH_MSG = 1, CH_DBG = 2, CH_FIO = 3, kChannelNum = 4 };
    // Object kinds: the second argument of every channel print.
    enum Kind : UInt32 { KIND_FLT = 0, KIND_WRU = 1, KIND_RAT = 2, KIND_FC = 3 };
    // Container formats: the third argument.
    enum Format : UInt32 { FMT_BASE = 0, FMT_DVD = 1, FMT_M2PS = 2, FMT_AVCHD = 3, FMT_MP4 = 4 };
    static constexpr UInt32 kLogMain = 99;
    static constexpr UInt32 kLogItem = 0x101e900;  // one byte: bit n switches channel n on

    struct DefaultRow {
        const char* tag;
        bool enable;
    };

    static MonCtrl* mp_monCmd;
    static BaseMovieWriterMonCtrl* mp_monCtrl[kChannelNum];
    static const DefaultRow monCtrlDefaultTable[kChannelNum];
    static MonFltTbl m_fltDesc[kChannelNum + 1];

    // Media-core start-up: the console command, the channels and their filter group, and
    // the channel switches from the backup store (errors only when the item is unreadable).
    static void Init();
    // Creates what is missing without touching the console or the store (for users that
    // print before start-up).
    static void CreateChannels();
    static bool GetEnable(UInt32 channel);
    static const MonCtrl* Channel(UInt32 channel);

    // Names by object kind; null for a value without a name.
    static const char* CommandName(UInt32 kind, UInt32 command);
    static const char* StateName(UInt32 kind, UInt32 state);
    static const char* EventName(UInt32 kind, UInt32 event);

    // Traced lines: "[MOVW]", the kind text, the format text, then the line.
    static void TraceFunctionIn(UInt32 kind, UInt32 format, const char* signature);
    static void TraceFunctionOut(UInt32 kind, UInt32 format, const char* signature, UInt32 result);
    static void TraceCommandControl(UInt32 kind, UInt32 format, UInt32 command);
    static void TraceCommandReceive(UInt32 kind, UInt32 format, UInt32 command);
    static void TraceCommandCallback(UInt32 kind, UInt32 format, UInt32 command, UInt32 result);
    static void TraceEvent(UInt32 kind, UInt32 format, UInt32 event);
    static void TraceState(UInt32 kind, UInt32 format, UInt32 oldState, UInt32 newState);
    // "[State][WRU_REQ] " and the like, with the two values in decimal.
    static void TraceRequestState(UInt32 kind, UInt32 format, const char* label, UInt32 oldValue, UInt32 newValue);
    static void TraceError(UInt32 kind, UInt32 format, const char* message, UInt32 code, const char* file, int line);
    static void TraceText(UInt32 channel, UInt32 kind, UInt32 format, const char* text);
    static void TraceDec(UInt32 channel, UInt32 kind, UInt32 format, const char* text, UInt32 value);
    static void TraceHex(UInt32 channel, UInt32 kind, UInt32 format, const char* text, UInt32 value);

    // Event-log records: a trace {code, first value, second value in two halves}, an error
    // {site, code in two halves, source line}.
    static void LogTrace(UInt32 code, UInt32 value1, UInt32 value2);
    static void LogError(UInt32 site, UInt32 code, int line);

private:
    static void PutHeader(const MonCtrl* channel, UInt32 kind, UInt32 format);
    static void PutName(const MonCtrl* channel, const char* name, UInt32 value);
};

// The "MOVW" console command: the status of the registered writer and commands posted to it.
class BaseMovieWriterMcmd {
public:
    static BaseMovieWriterFilter* mp_movieWriter;
    static const MonCmdTbl m_cmdSubTbl[];
    static const MonCmdTbl m_cmdSubTblDebug[];

    static int ExecCmd(long argc, char** argv);
    static int Show(long argc, char** argv);
    static int Debug(long argc, char** argv);
    static int DebugControl(long argc, char** argv);
};

// One error line and one error record, with the caller's source position.
#define MOVW_ERROR(kind, format, site, message, code) \
    BaseMovieWriterMon::TraceError((kind), (format), (message), (code), __FILE__, __LINE__), \
        BaseMovieWriterMon::LogError((site), (code), __LINE__)
