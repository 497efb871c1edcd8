// RepairProgress: one monotonic percentage over the three stages of a medium repair, every
// increase handed to one registered callback. All members are static: one meter for the
// program. Products are computed in 64 bits, so stage counts of a large card cannot wrap.
#pragma once

#include "mpr/utils/mon_ctrl.h"
#include "mpr/utils/mpr_types.h"

class RepairProgress {
public:
    typedef void (*CallBack)(unsigned long progress, void* user);

    static void Init();
    // Keeps the callback already set ("CallBackFunc has already set!").
    static void SetCallBack(CallBack callback, void* user);
    static void ClearCallBack();
    // Stage weights in any unit.
    static void SetRate(UInt32 a, UInt32 b, UInt32 c);
    static void StartStage3();
    static void Update(UInt32 stage, UInt32 total, UInt32 current);
    static void Complete();
    static void PrintStatus();
    static UInt32 GetProgress() { return m_repairProgData; }

    // The names the feature core's repair sequence uses.
    static void Reset() { Init(); }
    static void ClearCallback() { ClearCallBack(); }
    static void SetCallback(CallBack callback, void* user) { SetCallBack(callback, user); }
    static void SetStageTimes(UInt32 a, UInt32 b, UInt32 c) { SetRate(a, b, c); }

    static CallBack mp_callBackForRepair;
    static void* mp_this;
    static UInt32 m_repairProgData;
    static UInt32 m_rate1;
    static UInt32 m_rate2;
    static UInt32 m_rate3;
    static MonCtrl m_msgErr;
    static MonCtrl m_msgWarn;
    static MonCtrl m_msgMon;
};
