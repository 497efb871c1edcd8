// Scripts of API calls on a new index (the API fuzz driver's): random scripts end without a
// crash or a leak and their index reads back; a script with each allocation failed in turn
// gives back every block.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "avindex/lib/fuzz/avi_fuzz_api.h"
#include "avindex/lib/tests/avi_test_files.h"

namespace api_script_test {

class AviApiScripts : public AviHeapCase {
protected:
    static std::vector<uint8_t> script(uint32_t seed, size_t size) {
        std::mt19937 random(seed);
        std::vector<uint8_t> b(size);
        for (auto& x : b) x = static_cast<uint8_t>(random());
        return b;
    }
    std::string prefix() const {
        return "/avi/" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name());
    }
};

TEST_F(AviApiScripts, RandomScriptsEndCleanlyAndTheirIndexReadsBack) {
    uint32_t readBack = 0;
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        const std::vector<uint8_t> b = script(seed, 1200);
        const uint32_t r = avi_fuzz_api(b.data(), b.size(), prefix());
        if (r == 0) ++readBack;
        ASSERT_EQ(qmf_avi_HostHeap_LiveBlocks(), 0u) << "seed " << seed;
    }
    EXPECT_EQ(readBack, 40u);  // every flushed index reopens
}

TEST_F(AviApiScripts, EachAllocationFailedInTurnGivesBackEveryBlock) {
    const std::vector<uint8_t> b = script(77, 1200);
    const uint32_t before = qmf_avi_HostHeap_AllocationCount();
    ASSERT_EQ(avi_fuzz_api(b.data(), b.size(), prefix(), 200), 0u);
    const uint32_t total = qmf_avi_HostHeap_AllocationCount() - before;
    ASSERT_GT(total, 10u);
    // Every allocation of the first 300, then a spread over the rest.
    const uint32_t step = total <= 300 ? 1 : (total - 300) / 100 + 1;
    for (uint32_t n = 1; n <= total; n += n < 300 ? 1 : step) {
        qmf_avi_HostHeap_FailNth(n);
        avi_fuzz_api(b.data(), b.size(), prefix(), 200);
        qmf_avi_HostHeap_FailNth(0);
        ASSERT_EQ(qmf_avi_HostHeap_LiveBlocks(), 0u) << "allocation " << n << " of " << total;
    }
    EXPECT_EQ(avi_fuzz_api(b.data(), b.size(), prefix(), 200), 0u);
}

}  // namespace api_script_test
