// Damaged property files: a sound index with entries and a map, its bytes changed at
// random (seeded) in the section and the blocks, is read, walked, changed and flushed
// without a crash, a hang or a leak; so are the fuzz target's seeds and the inputs it once stopped on (its corpus folder).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "avindex/lib/fuzz/avi_fuzz_walk.h"
#include "avindex/lib/tests/avi_test_files.h"
#include "cmake/test_main.h"

class AviDamage : public AviHeapCase {
protected:
    // A filled index: entries under the root, each with a byte array, some deleted.
    std::vector<uint8_t> sound(qmf_AviFile* f, uint32_t mapBlocks) {
        qmf_AviIndex* index = nullptr;
        EXPECT_EQ(qmf_AviApi_NewAVIndex(&index), 0u);
        const qmf_AviCreateParams params{1024, 2, 266, 1, 5, 200, 0};
        const qmf_AviSectionConfig section{1u << 16, 8};
        const qmf_AviAreaConfig area{64 * 1024, 4, 16};
        EXPECT_EQ(qmf_AviApi_CreatePropFile(index, f, reinterpret_cast<const uint8_t*>("AVIN0001.INP"), &params, 3,
                                            128, 8, &section, &area, 1, mapBlocks),
                  0u);
        qmf_AviDb* db = nullptr;
        qmf_AviApi_GetDatabaseCore(index, &db);
        const uint8_t bytes[150] = {9, 8, 7};
        for (uint32_t i = 0; i < 8; ++i) {
            qmf_AviEntryId e = 0;
            uint32_t sub = 0;
            EXPECT_EQ(qmf_AviDb_CreateEntry(db, 1, i % 2 ? 0x02 : 0x23, 1, &e), 0u);
            EXPECT_EQ(qmf_AviEa_AppendSubRecord(db, e, 308, &sub), 0u);
            EXPECT_EQ(qmf_AviEa_InsertSubRecordBytes(db, e, sub, 0, 50 + 12 * i, bytes), 0u);
            if (i % 3 == 2) {
                EXPECT_EQ(qmf_AviDb_DeleteEntry(db, e), 0u);
            }
        }
        EXPECT_EQ(qmf_AviApi_Flush(index), 0u);
        qmf_AviApi_DeleteAVIndex(index);
        std::vector<uint8_t> data(qmf_avi_FGetFileSize(f));
        EXPECT_EQ(qmf_avi_ReadAt(f, 0, static_cast<uint32_t>(data.size()), data.data()), 0u);
        return data;
    }
    // The result of the walk; `size` (when given) the file's size after it.
    uint32_t walk(const std::vector<uint8_t>& data, uint32_t* size = nullptr) {
        qmf_AviFile fresh;
        std::string path = "/avi/" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                           "-walk";
        sys::host_path(path, true);
        EXPECT_EQ(qmf_avi_FOpen(path.c_str(), &fresh, QMF_AVI_OPEN_CREATE), 0u);
        if (!data.empty()) {
            EXPECT_EQ(qmf_avi_WriteAt(&fresh, 0, static_cast<uint32_t>(data.size()), data.data()), 0u);
        }
        uint32_t r = avi_fuzz_walk(&fresh);
        if (size != nullptr) *size = qmf_avi_FGetFileSize(&fresh);
        qmf_avi_FClose(&fresh);
        return r;
    }
};

TEST_F(AviDamage, RandomlyChangedFilesAreReadOrRefusedNeverFollowedOutside) {
    for (uint32_t map : {0u, 1u}) {
        qmf_AviFile* f = open_new("sound" + std::to_string(map));
        const std::vector<uint8_t> base = sound(f, map);
        ASSERT_EQ(walk(base), 0u);
        std::mt19937 rng(1000 + map);
        uint32_t refused = 0;
        for (int round = 0; round < 100; ++round) {
            std::vector<uint8_t> data = base;
            const uint32_t changes = 1 + rng() % 6;
            for (uint32_t c = 0; c < changes; ++c) {
                // Mostly the section and the head blocks' headers and fixed parts.
                uint32_t at = rng() % 2 ? rng() % 200 : 1024 + (rng() % 12) * 128 + rng() % 40;
                if (at >= data.size()) continue;
                data[at] = static_cast<uint8_t>(rng() % 4 == 0 ? 0xFF : rng());
            }
            if (rng() % 10 == 0) data.resize(rng() % data.size());
            uint32_t r = walk(data);
            if (r != 0) ++refused;
            EXPECT_TRUE(r == 0 || r == 16385 || r == 9 || r == 10 || r == 12) << round << ": " << r;
            ASSERT_EQ(qmf_avi_HostHeap_LiveBlocks(), 0u) << round;
        }
        EXPECT_GT(refused, 0u);
    }
}

TEST_F(AviDamage, InputsTheFuzzTargetStoppedOn) {
    const std::filesystem::path folder = camera_test_built(AVI_FUZZ_CORPUS);
    uint32_t seen = 0;
    for (const auto& item : std::filesystem::directory_iterator(folder)) {
        std::ifstream in(item.path(), std::ios::binary);
        std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), {});
        walk(data);
        EXPECT_EQ(qmf_avi_HostHeap_LiveBlocks(), 0u) << item.path();
        ++seen;
    }
    EXPECT_GT(seen, 0u);
}

// The inputs the fuzz target took seconds on ("slow-*" in its corpus): a 24-block property
// file whose entry area's high-water mark lies past its blocks (25, 67,109,109, 2^31 - 1,
// all ones; with a map and without) and whose area may grow to 2^32 - 1 blocks. The read
// refuses it as damaged (16385) and nothing is written: adding an entry to it once grew the
// area to the mark, 8.6 GB of zeros.
TEST_F(AviDamage, AHighWaterMarkPastTheAreasBlocksIsRefusedAndNothingWritten) {
    const std::filesystem::path folder = camera_test_built(AVI_FUZZ_CORPUS);
    uint32_t seen = 0;
    for (const auto& item : std::filesystem::directory_iterator(folder)) {
        if (item.path().filename().string().rfind("slow-", 0) != 0) continue;
        std::ifstream in(item.path(), std::ios::binary);
        std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), {});
        uint32_t size = 0;
        EXPECT_EQ(walk(data, &size), 16385u) << item.path();
        EXPECT_EQ(size, data.size()) << item.path();
        EXPECT_EQ(qmf_avi_HostHeap_LiveBlocks(), 0u) << item.path();
        ++seen;
    }
    EXPECT_EQ(seen, 5u);
}
