// The playback states that are not built here yet answer their entries and hand the keys to
// the common handlers, so that every change of screen still works from them; the index key
// opens the index.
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
