// Progress: the progress relay of long medium operations run in steps (format, finalise in
// two step orders, unfinalise). One client at a time registers a callback for one kind of
// operation; whoever does the work reports a step's percentage, and the relay keeps one
// percentage per step of that kind and hands the client the whole table each time a step
// has grown. Statics only.
#pragma once

#include "mpr/utils/mon_ctrl.h"
#include "mpr/utils/mon_lib.h"
#include "mpr/utils/mpr_types.h"

class Progress {
public:
    enum SPEventType : UInt32 { kFormat = 0, kFinalize = 1, kFinalize2 = 2, kUnfinalize = 3, kNone = 4 };
    // Step ids 0-9 of the reporters (0 physical format, 1 file-system format, 4/5/7
    // finalise, 6 the AVCHD database's share of finalising, 8/9 unfinalise).
    static constexpr UInt32 kStepNum = 10;
    typedef UInt32 (*CallBack)(UInt32 eventType, const UInt32* data, UInt32 count, void* user);

    // Registers the "PROGRESS" print-filter group; nothing registered.
    static void Init();
    // 0; 1 with "Error : CallBackFunc has already set!" while one is registered (also for
    // an unknown type or a null callback, which register nothing).
    static UInt32 SetCallBackFunc(SPEventType type, CallBack callback, void* user);
    // 0; 1 with the event-type error for another type than the registered one.
    static UInt32 ClearCallBackFunc(SPEventType type);
    // The callback's result when it was called, else 0 (a refusal prints its warning; a
    // value not above the step's last calls nothing).
    static UInt32 SetProgress(UInt32 step, UInt32 percentage);
    // "Progress Status" and one line per step of the registered kind.
    static void Print();

    // The steps of a kind (3, 5, 5, 2; 0 for none).
    static UInt32 DataNum(UInt32 type);

    static MonCtrl m_msgErr;
    static MonCtrl m_msgWarn;
    static MonCtrl m_msgMon;
    static MonFltTbl m_fltTable[4];
};
