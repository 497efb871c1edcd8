// The one controller above all media managers: suspends and resumes them on its own
// control thread (answering through its response callback), remounts chosen managers
// while unloading and reloading the contents of all of them, and puts all of them into
// recovery and out of it. MMgrCtrlState is its table of the registered managers with
// the content types each has loaded.
#pragma once

#include "mpr/mmgr/mmgr.h"

class MMgrCtrlState {
public:
    static constexpr UInt32 kEntries = 5;
    static constexpr UInt32 kFreeId = 0xFFFFFFFF;
    // Load-content bits.
    static constexpr UInt16 kLoadDvd = 0x1, kLoadAvcHd = 0x2, kLoadM2ps = 0x4, kLoadStill = 0x8;

    struct Entry {
        UInt32 mmgrId;
        MMgr* instance;
        UInt16 loadContent;
    };

    static void Init();
    static MMgrGlobal::ErrCd SetMMgrInstance(UInt32 mmgrId, MMgr* instance);
    static MMgrGlobal::ErrCd ClearMMgrInstance(UInt32 mmgrId, MMgr* instance);
    static MMgrGlobal::ErrCd GetMMgrInstance(UInt32 mmgrId, MMgr** out);
    static MMgrGlobal::ErrCd GetMMgrId(MMgr* instance, UInt32* out);
    static MMgrGlobal::ErrCd GetMMgrInstanceByIndex(UInt32 index, MMgr** out);
    static MMgrGlobal::ErrCd GetMMgrIdByIndex(UInt32 index, UInt32* out);
    static UInt16 GetMMgrLoadInfo(UInt32 mmgrId);
    static void SetMMgrLoadInfo(UInt32 mmgrId, UInt16 mask);
    static UInt32 GetMMgrTableCount();
    static void PrintInfo();
    // The mask's labels ("[AVCHD][STILL]", "[UNLOAD]" for 0).
    static void PrintLabels(UInt16 mask, int enable);
    // The content types (MPR::ContentType values) of a mask, in bit order; their number.
    static UInt32 ContentList(UInt16 mask, UInt32 list[4]);

private:
    static Entry m_mmgrLoadInfo[kEntries];
    static UInt32 m_mmgrTableCount;
    static MprUtil_Lock m_mutex;
};

class MMgrCtrl {
public:
    static constexpr UInt32 CMD_SUSPEND = 0x10000000, CMD_RESUME = 0x10000001;
    static constexpr UInt32 CB_SUSPEND = 0x29000001, CB_RESUME = 0x29000002;

    struct SuspendOrderList {
        UInt32 mmgrId;
        UInt16 loadContent;
    };
    typedef SuspendOrderList RemountOrderList;
    struct RemountInfo {
        MMgr* manager;
        MMgrGlobal::ErrCd result;
    };
    struct Response {
        UInt32 responseId;
        UInt8 data[512];
    };

    static void Init();
    static MMgrGlobal::ErrCd SetCallbackFunc(MMgrCallbackFunc func, unsigned long tgtId, void* p_this);
    static MMgrGlobal::ErrCd Suspend();
    static MMgrGlobal::ErrCd Resume(bool bDrivePowerOff);
    static MMgrGlobal::ErrCd CancelSuspend();
    static MMgrGlobal::ErrCd Remount(UInt32 count, MMgr** ppMMgr, RemountInfo* pRemountInfo);
    static MMgrGlobal::ErrCd EnterRecovery(UInt32 count, MMgr** ppMMgr);
    static MMgrGlobal::ErrCd ExitRecovery(UInt32 count, MMgr** ppMMgr);
    static UInt32 CallbackPoint(unsigned long tgtId, unsigned long eventId, void* data, unsigned long size,
                                void* p_this);
    static UInt32 DummyCallbackFunc(unsigned long tgtId, unsigned long eventId, void* data, unsigned long size,
                                    void* p_this);
    static void PrintInfo();
    static MMgrGlobal::ErrCd GetSuspendOrderList(SuspendOrderList* list, UInt32 capacity, bool* flag);
    static MMgrGlobal::ErrCd GetRemountOrderList(UInt32 n, RemountOrderList* list, UInt32* length, bool* flag);
    // Whether a suspend or resume is posted or running.
    static UInt32 GetBusyCount();
    // The media core's reset of its self-check codes, run at every resume (the media core
    // sets it at its start).
    static void (*mp_resetSelfCheckCodes)();

private:
    static void ThreadInit();
    static int ThreadCallback(void* argument);
    static void DispatchCommand(UInt32 id, const void* data, UInt32 size);
    static void SuspendCmd();
    static void ResumeCmd(const void* data);
    static MMgrGlobal::ErrCd ChangeBusy();
    static MMgrGlobal::ErrCd ChangeNotBusy();
    static bool SendCommand(UInt32 id, const void* data, UInt32 size);
    static MMgrGlobal::ErrCd UnloadMMgr(MMgr* mmgr, UInt16 mask);
    static MMgrGlobal::ErrCd LoadMMgr(MMgr* mmgr, UInt16 mask);
    static MMgrGlobal::ErrCd RemountMMgr(MMgr* mmgr);
    static MMgrGlobal::ErrCd SuspendMMgr(MMgr* mmgr, UInt16 mask);
    static MMgrGlobal::ErrCd ResumeMMgr(MMgr* mmgr, bool bDrivePowerOff);
    static MMgrGlobal::ErrCd ClearAndSetMMgrIfCallbackFunc(MMgr* mmgr, unsigned long tgtId);
    static MMgrGlobal::ErrCd UnloadAll();
    static MMgrGlobal::ErrCd WaitMMgrCallback(UInt32 eventId);
    static MMgrGlobal::ErrCd WaitMMgrCallbackForSuspend(MMgr** manager, UInt32* result);
    static MMgrGlobal::ErrCd BuildOrder(SuspendOrderList* list, UInt32 capacity);
    static void PrintCallback(unsigned long tgtId, UInt32 responseId, void* data, UInt32 size, void* p_this);

    static UInt32 ReadWord(MprUtil_Lock& lock, const UInt32& word);
    static void WriteWord(MprUtil_Lock& lock, UInt32& word, UInt32 value);
};
