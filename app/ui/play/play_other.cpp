// The auto review's display-type states 7251-7253. The review's top state 7250 goes to its
// working families itself (play_arev.cpp) and the scenario never enters these three; should
// one be entered, it records its entry and hands the keys to the common handlers, so that
// every change of screen still works from it, and the index key opens the index.
#include "app/ui/play/play.h"
#include "app/ui/play/play_local.h"

namespace {

int32_t entry(const EvthContext* ctx) {
    if (ctx != nullptr && ctx->param_count > 1) app_PlayMng_SetCurState(static_cast<uint32_t>(ctx->params[1]));
    return 0;
}

const EvthHandlerRow kRows[] = {{EVTH_EVENT_STATE_ENTRY, entry}, {QVT_KEY_EV_ON, evth_play_cmn_indexKey}};
const EvthHandlerTable kOther = evth_Table(kRows, &play_CmnIdleTbl);

}  // namespace

const EvthStateRow play_OtherStates[] = {
    {7251, &kOther}, {7252, &kOther}, {7253, &kOther}, {0, nullptr},
};
