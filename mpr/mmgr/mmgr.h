// The media managers' base: MMgr holds a manager's names, state word, busy mark, run
// counts and locks and gives every operation its default (most answer ER_DISABLED, the
// manager kind does not support it); MMgrBaseThread adds the command thread with its
// queue of 16 messages of at most 512 bytes and the three callback slots through which
// results leave the manager.
#pragma once

#include "mpr/mmgr/mmgr_file.h"
#include "mpr/mmgr/mmgr_global.h"
#include "mpr/utils/mpr_util_lock.h"
#include "platform/sys/sys.h"

class MMgrIf;
class MMgr_Log;
class MMgr_Mcmd;
class MprUtil_Thread;
class MprUtil_Event;
class MprUtil_MsgQueue;

typedef UInt32 (*MMgrCallbackFunc)(unsigned long targetId, unsigned long eventId, void* msg,
                                   unsigned long msgLen, void* user);

struct MMgrCallbackSlot {
    MMgrCallbackFunc func;
    unsigned long targetId;
    void* user;
};

namespace MMgrId {
// Commands of the manager thread.
constexpr UInt32 CMD_DESTRUCT = 0x23000000, CMD_MOUNT = 0x23000001, CMD_UNMOUNT = 0x23000002,
                 CMD_LOAD = 0x23000003, CMD_UNLOAD = 0x23000004, CMD_GET_FORMAT_TIME = 0x23000007, CMD_GET_MOVIE_REMAIN = 0x23000008,
                 CMD_GET_INH_INFO = 0x23000009, CMD_GET_MOVIE_INH_INFO = 0x2300000a, CMD_NOTIFY_PULLOUT_MEDIA = 0x2300000e,
                 CMD_FORMAT = 0x23000013, CMD_GET_RESTORE_STATUS = 0x23000005,
                 CMD_DISPOSE_RESTORE_STATUS = 0x23000006, CMD_GET_MEDIA_INFO = 0x2300000b,
                 CMD_GET_MOVIE_MEDIA_INFO = 0x2300000c, CMD_GET_MP4_CONTENT_INFO = 0x2300000f,
                 CMD_GET_MP4_CONTENT_DETAIL_INFO = 0x23000010,
                 CMD_GET_MOVIE_ATTRIBUTE_INFO = 0x23000011, CMD_GET_AVCHD_CONTENT_DETAIL_INFO = 0x23000012,
                 CMD_SALVAGE = 0x23000014, CMD_RECONSTRUCTION = 0x23000015, CMD_RESTORE = 0x23000016,
                 CMD_DELETE = 0x23000017, CMD_PROTECT = 0x23000018,
                 CMD_GET_REPAIR_INFO = 0x2300000d, CMD_BEGIN_REPAIR = 0x23000019, CMD_REPAIR = 0x2300001a,
                 CMD_END_REPAIR = 0x2300001b,
                 CMD_SUSPEND = 0x2300001c, CMD_RESUME = 0x2300001d, CMD_LAST = 0x2300001d;
// Results to the general callback.
constexpr UInt32 CB_MOUNT = 0x24000001, CB_UNMOUNT = 0x24000002, CB_LOAD = 0x24000003, CB_UNLOAD = 0x24000004,
                 CBID_NOTIFY_PULLOUT_MEDIA = 0x24000005, CB_GET_FORMAT_TIME = 0x24000008, CB_GET_MOVIE_REMAIN = 0x24000009,
                 CB_GET_INH_INFO = 0x2400000a, CB_GET_MOVIE_INH_INFO = 0x2400000b, CB_FORMAT = 0x2400f001,
                 EVT_FORMAT_PROGRESS = 0x2400f00d, EVT_RECOVERY_START = 0x24008001,
                 EVT_RECOVERY_COMPLETE = 0x24008002, CB_GET_RESTORE_STATUS = 0x24000006,
                 CB_DISPOSE_RESTORE_STATUS = 0x24000007, CB_GET_MEDIA_INFO = 0x2400000d,
                 CB_GET_MOVIE_MEDIA_INFO = 0x2400000e, CB_GET_MP4_CONTENT_INFO = 0x24000010,
                 CB_GET_MP4_CONTENT_DETAIL_INFO = 0x24000011,
                 CB_GET_MOVIE_ATTRIBUTE_INFO = 0x24000012, CB_GET_AVCHD_CONTENT_DETAIL_INFO = 0x24000013,
                 CB_SALVAGE = 0x2400f002, CB_RECONSTRUCTION = 0x2400f003, CB_RESTORE = 0x2400f004,
                 CB_DELETE = 0x2400f006, CB_PROTECT = 0x2400f009, EVT_DELETE_PROGRESS = 0x2400f00f,
                 EVT_PROTECT_PROGRESS = 0x2400f011, EVT_RENAME_PROGRESS = 0x2400f014,
                 CB_GET_REPAIR_INFO = 0x2400000f, CB_BEGIN_REPAIR = 0x2400f00a, CB_REPAIR = 0x2400f00b,
                 CB_END_REPAIR = 0x2400f00c, EVT_REPAIR_CHECK_PROGRESS = 0x2400f012, EVT_REPAIR_PROGRESS = 0x2400f013;
// Results to the control callback.
constexpr UInt32 CB_SUSPEND_DONE = 0x20004006, CB_RESUME_DONE = 0x20004007;
// A still pre-load of the feature side and the commands that interrupt it (Fea callback,
// no record).
constexpr UInt32 EVT_PRE_LOAD_STILL_END = 0x2400f015, EVT_PRE_LOAD_STILL_RESTART_ENABLE = 0x2400f016,
                 EVT_PRE_LOAD_STILL_RESTART_DISABLE = 0x2400f017;
}  // namespace MMgrId

// Manager states (one at a time in the state word; the same numbers serve as mask bits).
namespace MMgrState {
constexpr UInt32 UNKNOWN = 0x1, Init = 0x2, Mount = 0x4, Unmount = 0x8, USB = 0x10, ReadRun = 0x20,
                 WriteRun = 0x40, PowerOff = 0x80, USBHostReady = 0x100, Disconnected = 0x200, Suspend = 0x400,
                 Busy = 0x8000;
}  // namespace MMgrState

class DriveMonitor;

class MMgr {
public:
    static constexpr UInt32 kMaxMMgr = 5;
    static constexpr UInt32 kNameSize = 16;

    struct RecoveredInfo {
        UInt32 contentsType;
        UInt32 recoveryStatus;  // 0 Success, 1 Failed, 2 No Need, 3 Need Thumbnail
    };

    MMgr();
    virtual ~MMgr();
    MMgr(const MMgr&) = delete;
    MMgr& operator=(const MMgr&) = delete;

    // ---- virtual operations (defaults: the manager kind does not support them) -----------
    virtual MMgrGlobal::ErrCd SetCallbackFunc(MMgrCallbackFunc func, unsigned long targetId, void* user) = 0;
    virtual MMgrGlobal::ErrCd ClearCallbackFunc() = 0;
    virtual MMgrGlobal::ErrCd SetFeaCallbackFunc(MMgrCallbackFunc func, unsigned long targetId, void* user) = 0;
    virtual MMgrGlobal::ErrCd ClearFeaCallbackFunc() = 0;
    virtual MMgr* GetMMgr() { return this; }
    virtual UInt32 GetMMgrType() { return 0; }
    virtual void GetAviManage(bool* movie, bool* still);
    virtual void SetAviMovieManage(bool) {}
    virtual void GetMsmDeviceType(bool* flag);
    virtual MMgrGlobal::ErrCd MovieReadStart() { return MMgrGlobal::ER_DISABLED; }
    virtual MMgrGlobal::ErrCd MovieReadEnd() { return MMgrGlobal::ER_DISABLED; }
    virtual MMgrGlobal::ErrCd MovieWriteStart() { return MMgrGlobal::ER_DISABLED; }
    virtual MMgrGlobal::ErrCd MovieWriteEnd() { return MMgrGlobal::ER_DISABLED; }
    virtual void* GetDfsIf() { return nullptr; }
    // The medium's drive monitor, background-music information object and the address of
    // its DCF object pointer (null where the manager kind keeps none).
    virtual DriveMonitor* GetDriveMonitor() const { return nullptr; }
    virtual void* GetBgmIfo() { return nullptr; }
    virtual void** GetDcf() { return nullptr; }
    virtual void* GetAvcHdIfo() { return nullptr; }
    virtual void* GetAviCtrl() { return nullptr; }
    virtual MMgrGlobal::ErrCd EnterRecovery();
    virtual MMgrGlobal::ErrCd ExitRecovery();
    virtual MMgrGlobal::ErrCd LoadForMMgrControl(UInt32, const UInt32*) { return MMgrGlobal::ER_DISABLED; }
    virtual MMgrGlobal::ErrCd UnloadForMMgrControl(UInt32, const UInt32*) { return MMgrGlobal::ER_DISABLED; }
    virtual MMgrGlobal::ErrCd Remount() { return MMgrGlobal::ER_DISABLED; }
    virtual MMgrGlobal::ErrCd SetCtrlCallbackFunc(MMgrCallbackFunc, unsigned long, void*) {
        return MMgrGlobal::ER_DISABLED;
    }
    virtual MMgrGlobal::ErrCd ClearCtrlCallbackFunc() { return MMgrGlobal::ER_DISABLED; }
    // The content types to suspend (MPR::ContentType values) and their number.
    virtual MMgrGlobal::ErrCd Suspend(const UInt32*, UInt32) { return MMgrGlobal::ER_DISABLED; }
    virtual MMgrGlobal::ErrCd CancelSuspend() { return MMgrGlobal::ER_DISABLED; }
    virtual MMgrGlobal::ErrCd Resume(bool) { return MMgrGlobal::ER_DISABLED; }
    virtual void PrintStatus() {}

    // ---- file access by path and handle (the media core's file layer calls these on the
    // caller's thread; handles are the file system's own) --------------------------------
    virtual MMgrGlobal::ErrCd Open(const char*, MPR::OpenMode, UInt32*) { return MMgrGlobal::ER_DISABLED; }
    virtual MMgrGlobal::ErrCd Read(UInt32, void*, UInt32, UInt32*) { return MMgrGlobal::ER_DISABLED; }
    virtual MMgrGlobal::ErrCd Seek(UInt32, Int64, MPR::FileSeek, UInt64*) { return MMgrGlobal::ER_DISABLED; }
    virtual MMgrGlobal::ErrCd Close(UInt32, bool) { return MMgrGlobal::ER_DISABLED; }
    virtual MMgrGlobal::ErrCd FindFirst(const char*, MPR::_FindInfo*) { return MMgrGlobal::ER_DISABLED; }
    virtual MMgrGlobal::ErrCd FindNext(MPR::_FindInfo*) { return MMgrGlobal::ER_DISABLED; }
    virtual MMgrGlobal::ErrCd GetFileSize(UInt32, UInt64*) { return MMgrGlobal::ER_DISABLED; }
    virtual MMgrGlobal::ErrCd Access(const char*, MPR::AccessMode) { return MMgrGlobal::ER_DISABLED; }
    virtual MMgrGlobal::ErrCd Chmod(const char*, UInt8) { return MMgrGlobal::ER_DISABLED; }
    virtual MMgrGlobal::ErrCd Fstat(UInt32, MPR::Stat*) { return MMgrGlobal::ER_DISABLED; }
    virtual MMgrGlobal::ErrCd Mkdir(const char*) { return MMgrGlobal::ER_DISABLED; }
    virtual MMgrGlobal::ErrCd Remove(const char*) { return MMgrGlobal::ER_DISABLED; }
    virtual MMgrGlobal::ErrCd Stat(const char*, MPR::Stat*) { return MMgrGlobal::ER_DISABLED; }
    virtual MMgrGlobal::ErrCd Write(UInt32, const void*, UInt32, UInt32*) { return MMgrGlobal::ER_DISABLED; }
    virtual MMgrGlobal::ErrCd WriteAndFlush(UInt32, const void*, UInt32, UInt32*) { return MMgrGlobal::ER_DISABLED; }
    // Megabytes: the medium's size, its remaining size, and what is left for movies and stills.
    virtual MMgrGlobal::ErrCd GetMediaRemainInfo(UInt32*, UInt32*, UInt32*, UInt32*) {
        return MMgrGlobal::ER_DISABLED;
    }
    virtual MMgrGlobal::ErrCd ClearCancel() { return MMgrGlobal::ER_DISABLED; }
    virtual MMgrGlobal::ErrCd SetCancel(UInt32) { return MMgrGlobal::ER_DISABLED; }

    // ---- state -------------------------------------------------------------------------
    UInt32 GetDeviceType() const { return m_deviceType; }
    MMgrGlobal::ErrCd GetPathPrefix(char** out);
    MMgrGlobal::ErrCd GetDevicePath(char** out);
    MMgrGlobal::ErrCd ChangeBusy();
    MMgrGlobal::ErrCd ChangeNotBusy();
    bool IsBusy();
    MMgrGlobal::ErrCd ChangeState(UInt32 opId, UInt32 newState);
    bool CheckState(UInt32 mask);
    MMgrGlobal::ErrCd GetState(UInt32* out);
    // The movie read and write counts (the movie readers and writers change them).
    void AddRunCounts(int reads, int writes);
    // The same in one step with the check under the state lock: only while the state
    // matches the mask (CheckState) and, with notBusy, no command holds the busy mark;
    // false when nothing was changed.
    bool AddRunCountsIf(UInt32 mask, bool notBusy, int reads, int writes);
    const MMgr_Log* GetLog() const { return mp_log; }
    MMgr_Mcmd* GetMcmd() const { return mp_mcmd; }
    // A still pre-load of the feature side on this medium marks itself running; the next
    // command then tells it to yield (EVT_PRE_LOAD_STILL_END) and waits until it clears the
    // mark, and after its completion tells whether the pre-load may start again. The id of
    // the command that interrupted it while that command runs, else 0.
    void SetPreLoadStill();
    void ClearPreLoadStill();
    UInt32 GetPreLoadBreakCmdId();

    // ---- the table of live manager interfaces -----------------------------------------
    static void InitStatic();
    static bool AddMMgrIf(MMgrIf* mmgrIf);
    static void RemoveMMgrIf(MMgrIf* mmgrIf);
    static bool GetMMgrIf(UInt32 index, MMgrIf** out);
    static MMgrIf* m_mmgrIfList[kMaxMMgr];

    // ---- path conversions (the manager's own paths use '\') ----------------------------
    static MMgrGlobal::ErrCd MakeFullPath(MMgr* mmgr, const char* relative, UInt32 size, char* out);
    static MMgrGlobal::ErrCd MakeRelativePath(MMgr* mmgr, const char* path, UInt32 size, char* out);
    MMgrGlobal::ErrCd MakeDfsPath(const char* path, UInt32 size, char* out);
    // The media core's path separator (its start-up data sets it).
    static char m_pathDelimiter;

    // One-byte parameter items of the backup store; the default when a read fails, and
    // for 0 unless allowZero.
    static UInt32 GetEepU32(UInt32 id1, UInt32 id2, UInt32 id3, UInt32 id4, UInt32 defaultValue, bool allowZero);
    static UInt8 GetEepU8(UInt32 id, UInt8 defaultValue, bool allowZero);

protected:
    MMgr_Log* mp_log;
    MMgr_Mcmd* mp_mcmd;
    char m_pathPrefix[kNameSize];
    char m_deviceName[kNameSize];
    char m_currentPrefix[kNameSize];
    UInt32 m_deviceType;
    MprUtil_Lock m_stateLock;
    UInt32 m_state;
    UInt32 m_busy;
    UInt32 m_readRuns;
    UInt32 m_writeRuns;
    MprUtil_Lock m_commandLock;
    UInt32 m_currentCommandId;
    MprUtil_SignalLock m_preLoadSignal;
    UInt32 m_preLoadBreakCommandId;
    UInt32 m_movieRecModeCount;
    UInt8 m_flagA, m_flagB, m_flagC;
    UInt8 m_dubbingErrorFlag;
    UInt8 m_preLoadRunning;
    MprUtil_Lock m_execLock;
    MprUtil_Lock m_recoveryFlagLock;
    UInt32 m_recoveryFlag;
    MprUtil_Lock m_cancelLock;
    UInt32 m_dcfCountLimitPlay;
    UInt32 m_dcfCountLimitRec;
    UInt32 m_openFileCount;
    MprUtil_Lock m_fileLock;
};

class MMgrBaseThread : public MMgr {
public:
    static constexpr UInt32 kQueueCount = 16;
    static constexpr UInt32 kMessageSize = 512;

    struct Record {
        UInt32 eventId;
        UInt8 data[kMessageSize];
    };

    MMgrBaseThread();
    ~MMgrBaseThread() override;

    // The command handler, run on the command thread.
    virtual void Main(UInt32 commandId, void* data) = 0;

    bool PostCommand(UInt32 commandId, const void* data, UInt32 length);
    static UInt32 CallCallback(const MMgrCallbackSlot& slot, UInt32 eventId, void* record, UInt32 length);
    // Puts another record in place of the feature callback and answers the one it replaced
    // (the console's hooks; nothing else changes).
    MMgrCallbackSlot ExchangeFeaCallbackFunc(const MMgrCallbackSlot& slot);
    MMgrGlobal::ErrCd Init(bool createThread, UInt32 threadId);
    MMgrGlobal::ErrCd StartThread();
    bool HasThread() const { return mp_thread != nullptr; }
    bool IsThreadStarted() const { return m_threadStarted != 0; }
    static int ThreadMain(void* self);

    // The request pattern: the busy mark, then one post; a refusal (busy, or the queue
    // refuses the post, which then gives the mark back) is reported as ER_CMD_CONFLICT.
    MMgrGlobal::ErrCd PostRequest(UInt32 kind, UInt32 opId, UInt32 commandId, const void* data, UInt32 length,
                                  const char* file, const char* text, UInt32 line, bool clearCancel);
    // Stops the thread: running off, CMD_DESTRUCT posted, joined.
    void StopThread();
    UInt32 GetCurrentCommandId();
    void SetCurrentCommandId(UInt32 id);
    sys::Mutex& ExecLock() { return m_execLock.m_mutex; }

protected:
    sys::Mutex m_wakeMutex;
    sys::CondVar m_wakeCond;
    MprUtil_Thread* mp_thread;
    UInt8 m_running;
    UInt8 m_threadStarted;
    Record m_cmdResult;
    Record m_notification;
    MMgrCallbackSlot m_feaCallback;
    MMgrCallbackSlot m_clientCallback;
    MMgrCallbackSlot m_ctrlCallback;
    MprUtil_Event* mp_event;
    MprUtil_MsgQueue* mp_queue;
};
