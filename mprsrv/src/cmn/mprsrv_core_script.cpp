#include "mprsrv/src/cmn/mprsrv_core_script.h"

#include <atomic>

namespace {

std::atomic<MprsrvCoreScript> s_core_script{nullptr};

// The asynchronous wrappers by number and the completion that ends each.
struct WrapperCompletion {
    uint32_t number;
    uint32_t completion;
};
constexpr WrapperCompletion kCompletions[] = {
    {0, 0x40000001},  {1, 0x40000002},  {2, 0x40000003},  {3, 0x40000004},  {5, 0x40000005},
    {6, 0x40000006},  {7, 0x40000007},  {16, 0x40000008}, {18, 0x40000009}, {19, 0x4000000A},
    {20, 0x4000000B}, {21, 0x4000000C}, {23, 0x4000000D}, {25, 0x4000000E}, {27, 0x4000000F},
    {29, 0x40000010}, {30, 0x40000011}, {32, 0x40000012}, {34, 0x40000013}, {36, 0x40000014},
    {37, 0x40000015}, {38, 0x40000016}, {41, 0x41000001}, {42, 0x41000002}, {43, 0x41000003},
    {45, 0x41000004}, {46, 0x41000005}, {47, 0x41000006}, {48, 0x41000007}, {49, 0x41000008},
    {50, 0x41000009}, {51, 0x4100000A}, {52, 0x4100000B}, {53, 0x4100000C}, {54, 0x4100000D},
    {55, 0x4100000E}, {56, 0x4100000F}, {59, 0x41000010}, {63, 0x41000011}, {65, 0x40000017},
    {67, 0x41000012},
};

}  // namespace

uint32_t mprsrv_WrapperCompletion(uint32_t number) {
    for (const WrapperCompletion& row : kCompletions) {
        if (row.number == number) return row.completion;
    }
    return 0;
}

void mprsrv_SetCoreScript(MprsrvCoreScript script) { s_core_script.store(script); }

bool mprsrv_CoreScripted(uint32_t number) {
    MprsrvCoreScript script = s_core_script.load();
    uint32_t completion = mprsrv_WrapperCompletion(number);
    return script != nullptr && completion != 0 && script(completion);
}
