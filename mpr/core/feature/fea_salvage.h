// The salvage and restore of a medium's management data in the feature core: the manager's
// salvage, a whole repair (begin, repair, end) when it says the contents need one, the
// thumbnails it says are missing, the outcome told to the manager, the stream area given
// back and the result reported. A repair begun here is always ended, also after a failure
// (whose code is then reported). Everything runs on the feature core's thread.
#pragma once

#include "mpr/utils/mpr_types.h"

class FeaCore;
class FeaMediaAcsr;

class FeaSalvage {
public:
    static constexpr UInt32 kEvtSalvaged = 0x20600002;
    static constexpr UInt32 kEvtRestored = 0x20600004;
    static constexpr UInt32 kEvtBegun = 0x20600007;
    static constexpr UInt32 kEvtRepaired = 0x20600008;
    static constexpr UInt32 kEvtEnded = 0x20600009;
    static constexpr UInt32 kEvtThumbnails = 0x20700000;
    enum State : UInt32 {
        STATE_STANDBY = 0, STATE_WAIT_SALVAGE_CB, STATE_WAIT_MAKE_THUMB_CB, STATE_WAIT_BEGIN_REPAIR_CB,
        STATE_WAIT_REPAIR_CB, STATE_WAIT_END_REPAIR_CB, STATE_POST_PROCESS, STATE_ERROR
    };
    struct CtrlParam {
        UInt32 mmgrId;
        UInt32 mmgrResult;
        UInt32 contentType;
        UInt32 repairType;
        bool execMode;  // true salvage, false restore
        UInt32 physAddrForMakeThumb;
        UInt32 workAreaSizeForMakeThumb;
        bool isNeedEndRepair;
        UInt32 reserved;
        UInt32 firstAccident;
        UInt32 state;
    };

    static void Init();
    static void SetSalvageCtrl(UInt32 mmgrId, bool execMode, UInt32 physAddr, UInt32 workAreaSize);
    static void SalvageStateControl(UInt32 eventId, const UInt32* data);
    static UInt32 CallbackPointForMakeThumb(UInt32 value, UInt32 eventId, void* data, UInt32 size, void* user);
    static const CtrlParam& GetCtrlParam() { return m_salvageCtrlParam; }
    static const char* StateName(UInt32 state);

private:
    static void ChangeSalvageState(UInt32 state);
    // The medium's events routed to the core: 0, or the manager's refusal.
    static UInt32 RouteEvents();
    // State 7 with the code, run at once.
    static void GoError(const char* where, UInt32 eventId, UInt32 code);
    static void CallBeginRepair();
    static void CallEndRepair();
    static void CallMakeThumb();
    static void PostProcess(UInt32 result);

    static FeaCore* mp_core;
    static FeaMediaAcsr* mp_mediaAcsr;
    static CtrlParam m_salvageCtrlParam;
};
