// The SDK wrapper of one step of the index's time-ordered walk over the typed lists 6, 8
// and 7 (the folders of codes 32, 33 and 34) from the state its caller set up.
#include "avindex/sdk/avi_sdk_frame.h"

namespace {

constexpr uint32_t kAviSdkMergeNext = 0x8164;  // a free code: 0x817E is FindDateEntry's

}  // namespace

uint32_t avi_sdk_MergeNext(CS_AviAcsr* owner, qmf_AviMergeState* state, qmf_AviMergeStep* step, uint32_t* found) {
    return avi_sdk_OnIndex(owner, kAviSdkMergeNext, __LINE__,
                           [&](qmf_AviIndex* h) { return qmf_AviApi_MergeNext(h, state, step, found); });
}
