#include "mprsrv/src/tccmd/mprsrv_mpr_calls.h"

#include <atomic>

namespace {

// A call of a core that is not there: the answer of the interface not yet created.
template <UInt32 Code, typename F>
struct Absent;
template <UInt32 Code, typename... Args>
struct Absent<Code, UInt32 (*)(Args...)> {
    static UInt32 call(Args...) { return Code; }
};

bool no_work_area(uint32_t*, uint32_t*) { return false; }

const MprsrvMprCalls kAbsent = {
#define MPRSRV_ABSENT_MOV(name) Absent<10, decltype(&::name)>::call,
#define MPRSRV_ABSENT_AVI(name) Absent<3, decltype(&::name)>::call,
    MPRSRV_MPR_CALLS(MPRSRV_ABSENT_MOV, MPRSRV_ABSENT_AVI)
#undef MPRSRV_ABSENT_MOV
#undef MPRSRV_ABSENT_AVI
    no_work_area,
};

std::atomic<const MprsrvMprCalls*> s_calls{&kAbsent};

}  // namespace

void mprsrv_SetMprCalls(const MprsrvMprCalls* calls) {
    s_calls.store(calls != nullptr ? calls : &kAbsent, std::memory_order_release);
}

const MprsrvMprCalls& mprsrv_MprCalls() { return *s_calls.load(std::memory_order_acquire); }
