// Progress: the progress service of long medium operations (format, finalise, unfinalise,
// repair). One callback is registered per event type; reporters hand it the percentage of
// one step, and it receives the event type's whole progress record.
#pragma once

#include "mpr/utils/mpr_types.h"

class Progress {
public:
    enum SPEventType : UInt32 { kFormat = 0, kFinalize = 1, kUnfinalize = 2, kRepair = 3 };
    static constexpr UInt32 kStepNum = 10;  // steps 0-9 of every reporter
    typedef UInt32 (*CallBack)(UInt32 eventType, const UInt32* data, UInt32 count, void* user);

    // 0; 1 with "Error : CallBackFunc has already set!" while one is registered or for an
    // unknown type.
    static UInt32 SetCallBackFunc(SPEventType type, CallBack callback, void* user);
    static UInt32 ClearCallBackFunc(SPEventType type);
    // The callback's result; 0 with a warning when there is no callback or the percentage
    // is above 100.
    static UInt32 SetProgress(UInt32 step, UInt32 percentage);
};
