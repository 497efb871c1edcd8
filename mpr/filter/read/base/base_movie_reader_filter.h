// BaseMovieReaderFilter: the thread-filter base of every movie reader. A player drives it
// with commands through Control and gets the completions (event id = the command) and the
// reader's events through the filter callback. The base owns the command protocol and the
// mode machine, the drive monitor's access and movie-play counts, the automatic pause when
// the buffers downstream are full (CheckNeedToSuspend) and the resume (CheckNeedToResume,
// checked once per command wait), and the read-end, read-performance and error reports.
// The derived reader supplies the reading through the virtual operations.
//
// Threads: Control and SetEditDivideEntryId run on the caller's thread; everything else,
// callbacks included, on the reader's own thread.
#pragma once

#include "mpr/filter/base_filter.h"
#include "mpr/mprif/mpr_core_types.h"
#include "mpr/utils/mon_ctrl.h"
#include "mpr/utils/mon_lib.h"
#include "mpr/utils/mpr_types.h"

class dfs_If;
class DriveMonitor;

namespace pub_EntryId {
typedef MPR::EntryId EntryId;  // {category, group id, content id}
}  // namespace pub_EntryId

class BaseMovieReaderFilter : public BaseThreadFilter {
public:
    struct BaseMovieReaderInitParam {
        dfs_If* p_dfs;
        DriveMonitor* p_driveMonitor;  // may be null: every drive-monitor call then succeeds
        UInt32 execMode;               // 0 playback, 1 a dubbing read that takes CMD_DUBBING_CANCEL
    };

    enum Mode : UInt32 {
        MODE_STOP = 0, MODE_READY = 1, MODE_RUN = 2, MODE_SUSPEND = 3, MODE_PAUSE = 4, MODE_DUBBING_CANCEL = 5,
        MODE_TERMINATE = 6
    };
    enum Command : UInt32 {
        CMD_READY = 0x1001, CMD_CANCEL = 0x1002, CMD_RUN = 0x1003, CMD_STOP = 0x1004, CMD_PAUSE = 0x1005,
        CMD_PAUSE_RELEASE = 0x1006, CMD_CLEAR = 0x1007, CMD_DUBBING_CANCEL = 0x1008,
        CMD_GET_EDIT_DIVIDE_INFO = 0x1009, LOCAL_CMD_TERMINATE = 0x3001
    };
    enum Event : UInt32 {
        EVT_ERROR = 0x2001, EVT_READ_END = 0x2002, EVT_READ_PERFORMANCE = 0x2003, EVT_DUBBING_CANCEL_END = 0x2004
    };
    enum Result : UInt32 {
        ER_UNDEFINED_COMMAND = 0x51000001, ER_CONTROL = 0x51000002, ER_INVALID_MODE = 0x51000003,
        ER_TERMINATE_NOT_STOP = 0x51000004, ER_START_MOVIE_PLAY = 0x51000101, ER_STOP_MOVIE_PLAY = 0x51000102,
        ER_START_ACCESS = 0x51000103, ER_STOP_ACCESS = 0x51000104
    };
    // CMD_GET_EDIT_DIVIDE_INFO's answer and EVT_DUBBING_CANCEL_END's parameter.
    struct FlagResult {
        UInt32 result;
        UInt8 flag;
        UInt8 pad[3];
    };
    static_assert(sizeof(FlagResult) == 8, "two words");

    static constexpr UInt32 kLogMain = 98;
    static constexpr UInt32 kCommandWaitItem = 0x1016000;

    BaseMovieReaderFilter(const BaseMovieReaderInitParam* p_initParam, ThreadInfo::Tid tid);
    // Derived destructors call Terminate first.
    ~BaseMovieReaderFilter() override;

    UInt32 Control(UInt32 command) override;
    UInt32 Main() override;
    UInt32 SetEditDivideEntryId(const pub_EntryId::EntryId* p_entryId);
    void Terminate() override;

    UInt32 GetMode() const { return m_filterState; }
    bool IsReadEnd() const { return m_readEnd; }
    bool IsReadErrorStop() const { return m_readErrorStop; }
    UInt32 GetPausePrevMode() const { return m_pausePrevMode; }
    Int32 GetReadPerformance() const { return m_readPerformance; }
    Int32 GetCommandWaitTimeSetting() const { return m_commandWaitTime; }
    static const char* ModeName(UInt32 mode);
    // The name of a command of the table, null for any other id (the edit-divide query too).
    static const char* CommandName(UInt32 command);
    // The name, or "CMD_UNKNOWN(" and the id in hexadecimal and ")".
    static void PutCommandName(const MonCtrl& channel, UInt32 command);

protected:
    virtual UInt32 Ready();
    virtual UInt32 ReadyFromPause();
    virtual UInt32 Cancel();
    virtual UInt32 Run();
    virtual UInt32 Stop();
    virtual UInt32 Pause();
    virtual UInt32 PauseRelease();
    virtual UInt32 Suspend();
    virtual UInt32 Resume();
    virtual UInt32 Clear() = 0;
    virtual UInt32 DubbingCancel();
    virtual UInt32 CheckNewReadAttribute(bool* pb_newReadAttribute) = 0;
    virtual UInt32 CheckNeedToSuspend(bool* pb_needToSuspend) = 0;
    virtual UInt32 CheckNeedToResume(bool* pb_needToResume) = 0;
    // The read performance is -2 when there is no new measurement.
    virtual UInt32 ReadMovie(bool* pb_readEnd, Int32* p_readPerformance) = 0;
    virtual UInt32 GetEditDivideInfo(bool* pb_protect);

    // The wait between two resume checks in MODE_SUSPEND (milliseconds).
    void SetCommandWaitTime(Int32 ms) { m_commandWaitTime = ms; }

    dfs_If* mp_dfs;
    pub_EntryId::EntryId m_editDivideEntryId;

private:
    // The commands by mode (a command out of its modes is refused as invalid, unanswered) and
    // the working modes' steps.
    static const FilterMachine<BaseMovieReaderFilter>& Machine();
    int GetCommandWaitTime() const;
    UInt32 SetMode(UInt32 mode);
    void CallCallback(UInt32 id, UInt32 result);
    void SendEvent(UInt32 event, UInt32 value);
    void ReportError(UInt32 site, const char* what, UInt32 code);
    UInt32 AccessOn();
    UInt32 AccessOff();
    UInt32 PlayOn();
    UInt32 PlayOff();
    void ModeRunProcess();
    void ModeSuspendProcess();
    void ModeDubbingCancelProcess();
    bool RetryPendingSuspend();
    // The commands' work in the modes that accept them (Machine's rows); each gives the
    // command's result.
    UInt32 CmdReadyFromStop();
    UInt32 CmdReadyFromPause();
    UInt32 CmdCancel();
    UInt32 CmdRun();
    UInt32 CmdStop();
    UInt32 CmdPause();
    UInt32 CmdPauseRelease();
    UInt32 CmdClear();
    void RecvDubbingCancelCommand();
    void RecvGetEditDivideInfoCommand();
    void RecvUndefinedCommand(UInt32 command);
    void InvalidCommand(UInt32 command);

    bool m_threadEnded;
    UInt32 m_pausePrevMode;
    bool m_readEnd;
    bool m_readErrorStop;
    Int32 m_readPerformance;
    DriveMonitor* mp_driveMonitor;
    UInt32 m_execMode;
    bool m_dubbingCancel;
    bool m_dubbingCancelEnd;
    Int32 m_commandWaitTime;
    // The read end was reported but Suspend failed: only Suspend is tried again, once per
    // command wait, until it succeeds.
    bool mb_suspendPending;
    bool mb_cancelEndSent;  // EVT_DUBBING_CANCEL_END went out for the current cancel
};

// The "BASER" console command and the reader family's log channels.
class BaseMovieReaderMcmd {
public:
    static BaseMovieReaderFilter* mp_reader;
    static MonCtrl m_mon;
    static MonCtrl m_err;
    static MonCtrl m_msg;
    static MonCtrl m_stt;
    static MonCtrl m_dbg;
    static MonCtrl m_fio;
    static MonFltTbl m_fltTbl[6];
    static const MonCmdTbl m_cmdSubTbl[2];
    static constexpr UInt32 kLogLevelItem = 0x101e800;

    // Media-core start: the filter group, the console command and the log level.
    static void Init();
    static int ExecCmd(long argc, char** argv);
    static int Info(long argc, char** argv);
};
