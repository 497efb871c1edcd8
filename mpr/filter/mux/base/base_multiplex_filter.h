// BaseMultiplexFilter: the thread-filter base of every multiplexer of a recording graph.
// It owns the run and stop protocol the recorder drives and the pacing loop: while running
// it asks the derived multiplexer whether enough input is there (CheckExecutableMultiplex)
// and lets it multiplex one step (Multiplex), polling the queue between steps, waking every
// 100 milliseconds while input is short and blocking while stopped. A stop that arrives
// while running is answered when the input has ended.
//
// Threads: Control and Terminate from any thread; Main, the hooks and the owner's
// callback on the multiplexer's own thread.
#pragma once

#include "mpr/filter/base_filter.h"
#include "mpr/filter/mux/base/ruv_table.h"
#include "mpr/utils/mon_lib.h"
#include "mpr/utils/mpr_types.h"

class BaseMultiplexFilter : public BaseThreadFilter {
public:
    enum State : UInt32 { ST_STOP = 0, ST_RUN = 1, ST_INTERNALSTOP = 2, ST_TERMINATE = 3 };
    enum Command : UInt32 {
        CMD_MUX_NULL = 3, CMD_MUX_RUN = 4, CMD_MUX_STOP = 5, CMD_MUX_FORCE_STOP = 6, EVT_MUX_ERROR = 7,
        LOCAL_EVT_MUX_TERMINATE = 8
    };
    enum Result : UInt32 {
        ER_CONTROL = 0x5F000001, ER_CONTROL_CODE = 0x5F000002, ER_ILLEGAL_CMD = 0x5F000003,
        ER_ILLEGAL_STATE = 0x5F000004, ER_RUN_RUNNING = 0x5F000005, ER_RUN_TERMINATED = 0x5F000006,
        ER_STOP_STOPPED = 0x5F000007, ER_STOP_TERMINATED = 0x5F000008, ER_FORCE_STOP_TERMINATED = 0x5F00000A,
        ER_MULTIPLEX_END = 0x5F00000B, ER_EXECUTABLE_STATUS = 0x5F00000C
    };
    static constexpr UInt32 kLogMain = 128;
    static constexpr UInt32 kConsoleLevelItem = 0x101E600;

    explicit BaseMultiplexFilter(ThreadInfo::Tid tid);
    // Derived destructors call Terminate first.
    ~BaseMultiplexFilter() override;

    UInt32 Control(UInt32 command) override;
    UInt32 Main() override;
    void Terminate() override;
    void PrintStatus() const;

    UInt32 GetState() const { return m_filterState; }
    bool IsDetectTerminate() const { return mb_isDetectTerminate; }
    bool IsCmdStop() const { return mb_IsCmdStop; }
    static const char* StateName(UInt32 state);
    static const char* CommandName(UInt32 command);

    static const char* const m_strMuxStateStop;
    static const char* const m_strMuxStateRun;
    static const char* const m_strMuxStateInternalStop;
    static const char* const m_strMuxStateTerminate;
    static const char* const m_strMuxCommandNull;
    static const char* const m_strMuxCommandRun;
    static const char* const m_strMuxCommandStop;
    static const char* const m_strMuxCommandForceStop;
    static const char* const m_strMuxEventError;
    static const char* const m_strMuxEventTerminate;

protected:
    virtual UInt32 Run() = 0;
    virtual UInt32 Stop() = 0;
    virtual UInt32 ForceStop() = 0;
    // status 0: enough input, multiplex now; 1: not yet.
    virtual UInt32 CheckExecutableMultiplex(UInt32* p_status) = 0;
    // end 0: more to do; 1: the input has ended.
    virtual UInt32 Multiplex(UInt32* p_end) = 0;

private:
    // Run, stop and force stop by state (answered with their results, but for a stop while
    // running, which the pacing step answers), terminate; the pacing step while running.
    static const FilterMachine<BaseMultiplexFilter>& Machine();
    void SetState(UInt32 state);
    void Report(UInt32 event, UInt32 result);
    void Error(UInt32 record, const char* text, UInt32 code, int line);
    int ModeRunProcess();
    // A command refused in the state: logged as `record` with its code, which it gives back.
    UInt32 Refuse(UInt32 record, const char* text, UInt32 code, int line);

    bool mb_isDetectTerminate;
    bool mb_IsCmdStop;
};

// The "BASEM" console command, its switches and the family's print functions.
class BaseMultiplexMcmd {
public:
    static BaseMultiplexFilter* mp_baseMultiplexFilter;
    static bool m_monFlagErr;
    static bool m_monFlagInfo;
    static bool m_monFlagFuncInOut;
    static MonFltTbl m_fltTbl[4];
    static const MonCmdTbl m_cmdSubTbl[3];

    static void Init();
    static int MonBaseMux(long argc, char** argv);
    static int Info(long argc, char** argv);
    static int ControlCmd(long argc, char** argv);
};

class BaseMultiplexMon {
public:
    static void PrintRule();
    static void PrintTitle(const char* title);
    static void PrintBool(const char* text, bool value);
    static void PrintHex(const char* text, UInt32 digits, UInt32 value);
    static void PrintDec(const char* text, UInt32 value);
    static void PrintDecWidth(const char* text, UInt32 width, UInt32 value);
    static void PrintAreaList(const class BaseList* list);
    // One recording-unit record under its index.
    static void PrintRuvInfo(UInt32 index, const RuvTable::RuvInfo& info);
    // An entry of a video unit list: its type, unit-start flag, length and time stamps.
    struct VideoUnit {
        UInt8 type;
        UInt8 unitStart;
        UInt32 length;
        UInt32 pts;
        UInt32 dts;
    };
    static void PrintVideoUnitList(const VideoUnit* units, UInt32 count);
    static void FuncIn(const char* signature);
    static void FuncOut(const char* signature, UInt32 result);
};
