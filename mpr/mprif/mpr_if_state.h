// The flat API's process-wide state, private to the media core interface: the list
// switches of the trace, the two channels, the callback registry and the MprIf instance.
//
// The registry is written by the registering calls (the application's thread) while the
// dispatchers read it on the core's threads: a slot or the core triple is published and
// read whole under one lock, so a dispatcher never sees half of a registration.
#pragma once

#include "mpr/mprif/mpr_def.h"

class MonCtrl;
class MprIf;

struct MprIfCoreCallback {
    MprCallbackFunc funcAddr;
    UInt32 tgtId;
    void* p_this;
};

struct MprIfMMgrSlot {
    UInt32 mmgrId;  // 0: free
    MprCallbackFunc funcAddr;
    UInt32 tgtId;
    void* p_this;
};

constexpr UInt32 kMprIfMMgrSlots = 2;

struct MprIfState {
    UInt32 dispListMov;
    UInt32 dispListAvi;
    const MonCtrl* err;
    const MonCtrl* dbg;
    MprIf* instance;
};

extern MprIfState g_mprIfState;

MprIfCoreCallback mprif_get_core_callback();
void mprif_set_core_callback(const MprIfCoreCallback& callback);
MprIfMMgrSlot mprif_get_slot(UInt32 slot);
void mprif_set_slot(UInt32 slot, const MprIfMMgrSlot& value);
void mprif_clear_registry();
