// The memory configuration the application hands to the media core at start.
#include <gtest/gtest.h>

#include <cstdint>

#include "mpr/memlib/mem_config.h"
#include "mpr/memlib/mem_info.h"

// The memory areas' chain: the stream area heads it, the dual-recording and dubbing areas
// are appended, the work area stands apart; the configuration of the process is put back.
TEST(MemConfig, TheChainCountsItsAreasAndClearsAsItsUsersExpect) {
    MemConfigAreaCopy saved[MemConfig::kChainAreas] = {}, savedWork{};
    const UInt32 savedCount = MemConfig::GetValidAreaNum();
    MemConfig::GetAreas(saved);
    MemConfig::GetWorkArea(&savedWork);

    MemConfig::ClearAreas();
    MemConfig::ClearAreas();  // whatever the chain held, now only the stream area
    EXPECT_EQ(MemConfig::GetValidAreaNum(), 0u);
    MemConfigArea* before = MemConfig::SetArea(MemConfig::kStream, 0x20000000, 0x100000);
    EXPECT_EQ(before, MemConfig::GetLastArea()) << "the stream area is the chain's last record";
    EXPECT_EQ(MemConfig::SetArea(MemConfig::kDualRec, 0x21000000, 0x2000), before);
    EXPECT_EQ(MemConfig::GetValidAreaNum(), 2u);
    EXPECT_EQ(MemConfig::GetLastArea()->type, MemConfig::kDualRec);
    MemConfig::SetArea(MemConfig::kWork, 0x30000000, 0x4000);
    EXPECT_EQ(MemConfig::GetValidAreaNum(), 2u) << "the work area is not in the chain";
    MemConfigAreaCopy areas[MemConfig::kChainAreas] = {}, work{};
    MemConfig::GetAreas(areas);
    EXPECT_EQ(areas[0].physical, 0x20000000u);
    EXPECT_EQ(areas[0].type, 1u);
    EXPECT_EQ(areas[1].physical, 0x21000000u);
    EXPECT_EQ(areas[1].length, 0x2000u);
    EXPECT_EQ(areas[1].type, 3u);
    MemConfig::GetWorkArea(&work);
    EXPECT_EQ(work.physical, 0x30000000u);
    EXPECT_EQ(work.type, 2u);
    // Set again, an area is replaced in its place and not counted twice (the chain stays a
    // chain: a dual-recording area linked behind itself would never end).
    MemConfig::SetArea(MemConfig::kStream, 0x20100000, 0x200000);
    MemConfig::SetArea(MemConfig::kDualRec, 0x21100000, 0x3000);
    EXPECT_EQ(MemConfig::GetValidAreaNum(), 2u);
    MemConfig::SetArea(MemConfig::kDubbing, 0x22000000, 0x1000);
    EXPECT_EQ(MemConfig::GetValidAreaNum(), 3u);
    MemConfig::GetAreas(areas);
    EXPECT_EQ(areas[0].physical, 0x20100000u);
    EXPECT_EQ(areas[1].length, 0x3000u);
    EXPECT_EQ(areas[2].type, 4u);
    MemConfig::SetArea(7, 1, 1);
    EXPECT_EQ(MemConfig::GetValidAreaNum(), 3u) << "another type changes nothing";
    MemConfig::ClearAreas();
    EXPECT_EQ(MemConfig::GetValidAreaNum(), 0u);
    EXPECT_EQ(MemConfig::GetLastArea()->next, nullptr);
    MemConfigArea* stream = MemConfig::GetLastArea();
    EXPECT_EQ(stream->physical, 0u);
    EXPECT_EQ(stream->length, 0u);
    EXPECT_EQ(stream->type, 0u) << "the stream area is cleared when anything was appended";

    MemAreaInfo laid[2];
    const UInt32 sizes[] = {16, 32};
    EXPECT_EQ(MemInfo::LayOutAreas(laid, sizes, 2, 256, 4096, 0), 48u);
    EXPECT_EQ(laid[1].physical, 272u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(laid[1].logical), 4368u);
    EXPECT_EQ(laid[1].size, 32u);
    EXPECT_EQ(laid[1].offset, 4096);
    MemInfo::InitAreaInfos(laid, 2);
    EXPECT_EQ(laid[1].physical, 0u);
    EXPECT_EQ(laid[1].logical, nullptr);

    MemConfig::ClearAreas();
    for (UInt32 i = 0; i < savedCount && i < MemConfig::kChainAreas; ++i)
        MemConfig::SetArea(saved[i].type, saved[i].physical, saved[i].length);
    MemConfig::SetArea(MemConfig::kWork, savedWork.physical, savedWork.length);
}
