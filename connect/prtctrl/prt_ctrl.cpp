#include "connect/prtctrl/prt_ctrl.h"

#include "app/core/cmn.h"

// The service itself comes later; until then the task marks its start and serves its
// mailbox, so senders never block on it.
void tsk_prt_ctrl() {
    CMN_SchedClockMark("tsk_prt_ctrl");
    CMN_TaskServeIdle(16);
}

// ---- the mode task's requests -------------------------------------------------------------------

namespace {

int32_t done(PrtCtrlDoneCallback completion) {
    if (completion != nullptr) completion(14);
    return 0;
}

}  // namespace

int32_t PRT_CTRL_ReqPreOff(PrtCtrlDoneCallback completion) { return done(completion); }
int32_t PRT_CTRL_ReqPreOffCancel(PrtCtrlDoneCallback completion) { return done(completion); }
int32_t PRT_CTRL_ReqOff(PrtCtrlDoneCallback completion) { return done(completion); }
