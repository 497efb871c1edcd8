// The editor's fuzz target's work (avi_edit_fuzz.h) on the inputs it once stopped on and on
// seeded ones: no crash, no leak, and an input of zeros reaches the file queries over the
// damaged index read back.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

#include "avindex/agent/fuzz/avi_edit_fuzz.h"
#include "avindex/lib/tests/avi_test_files.h"
#include "cmake/test_main.h"

namespace edit_fuzz_replay_test {

class AviEditFuzzReplay : public AviHeapCase {};

TEST_F(AviEditFuzzReplay, TheCorpusAndSeededInputsEndCleanly) {
    const std::vector<uint8_t> zeros(600, 0);
    EXPECT_TRUE(avi_edit_fuzz(zeros.data(), zeros.size(), "/card")) << "the queries were asked";
    EXPECT_EQ(qmf_avi_HostHeap_LiveBlocks(), 0u);
    std::mt19937 random(7);
    for (int seed = 0; seed < 6; ++seed) {
        std::vector<uint8_t> b(800);
        for (auto& x : b) x = static_cast<uint8_t>(random());
        avi_edit_fuzz(b.data(), b.size(), "/card");
        ASSERT_EQ(qmf_avi_HostHeap_LiveBlocks(), 0u) << "seed " << seed;
    }
    uint32_t seen = 0;
    for (const auto& item : std::filesystem::directory_iterator(camera_test_built(AVI_EDIT_FUZZ_CORPUS))) {
        std::ifstream in(item.path(), std::ios::binary);
        const std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), {});
        avi_edit_fuzz(data.data(), data.size(), "/card");
        EXPECT_EQ(qmf_avi_HostHeap_LiveBlocks(), 0u) << item.path();
        ++seen;
    }
    EXPECT_GT(seen, 0u);
}

}  // namespace edit_fuzz_replay_test
