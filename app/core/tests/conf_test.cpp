#include <gtest/gtest.h>

#include "app/core/cmn.h"
#include "platform/hw/hw.h"
#include "sim/boot/boot.h"
#include "platform/posix/sched_clock.h"
#include "sim/testkit/testkit.h"

namespace {

class ConfAreas : public ::testing::Test {
protected:
    void SetUp() override {
        testkit::fresh_machine("conf");
        CMN_Setconf_Param();
    }
};

TEST_F(ConfAreas, EveryAreaMapsWhereTheMemoryMapSays) {
    for (int32_t id = 0; id < CNF_ID_NUM; ++id) {
        const sim::AreaLayout* layout = sim::area_layout(id);
        CmnCnfData row{};
        CMN_GetConfData(id, &row);
        EXPECT_EQ(row.id, id);
        EXPECT_EQ(row.physical, layout->start) << CMN_GetConfIdName(id);
        EXPECT_EQ(row.size, layout->size);
        EXPECT_TRUE(testkit::maps_ram(row.logical, layout->start, layout->size)) << CMN_GetConfIdName(id);
    }
    EXPECT_STREQ(CMN_GetConfIdName(4), "CNF_SIC");
    EXPECT_STREQ(CMN_GetConfIdName(9), "CMN_GetConfIdName NG");
}

TEST_F(ConfAreas, AddressesConvertBothWaysWithTheFlagBit) {
    CmnCnfData sic{};
    CMN_GetConfData(CNF_SIC, &sic);
    uint32_t phys = sic.physical + 0x40;
    uintptr_t logical = CMN_GetLogicalAddr(CNF_SIC, phys | CMN_PHYS_FLAG, "test");
    EXPECT_EQ(logical, reinterpret_cast<uintptr_t>(sic.logical) + 0x40);
    EXPECT_EQ(CMN_GetPhysicalAddr(CNF_SIC, logical, "test"), phys | CMN_PHYS_FLAG);
    EXPECT_EQ(CMN_GetConfIdByPhysical(phys), CNF_SIC);
    EXPECT_EQ(CMN_GetConfIdByPhysical(phys | CMN_PHYS_FLAG), CNF_SIC);
    EXPECT_EQ(CMN_GetConfIdByLogical(logical), CNF_SIC);
    EXPECT_EQ(CMN_GetConfIdByPhysical(0x30000000), CNF_ID_NUM);  // past the RAM's end
    EXPECT_TRUE(CMN_ConfRangeValid(CNF_SIC, logical, sic.size - 0x40));
    EXPECT_FALSE(CMN_ConfRangeValid(CNF_SIC, logical, sic.size - 0x3f));
    EXPECT_FALSE(CMN_ConfRangeValid(CNF_SIC, reinterpret_cast<uintptr_t>(sic.logical) - 1, 1));

    ::testing::internal::CaptureStdout();
    CMN_GetLogicalAddr(CNF_SIC, sic.physical - 4, "test");
    std::string said = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(said.find("    CMN_GetLogicalAddr addr Err \n"), std::string::npos);
    EXPECT_NE(said.find("use thread = UNKNOWN TASK   "), std::string::npos);
}

TEST_F(ConfAreas, BadIdPrintsInRedAndCopiesNothing) {
    CmnCnfData row{};
    row.id = 77;
    ::testing::internal::CaptureStdout();
    CMN_GetConfData(9, &row);
    CMN_GetConfData(1, nullptr);
    std::string said = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(said.substr(0, said.find("\33[0m") + 4), "\33[31m    conf_id Err = 9\n\33[0m");
    EXPECT_NE(said.find("data Err = "), std::string::npos);
    EXPECT_EQ(row.id, 77);
}

TEST(ConfMapLength, CoversTheAreaInWholePages) {
    EXPECT_EQ(CMN_ConfMapLength(0x10131000, 4096), 8192u);
    EXPECT_EQ(CMN_ConfMapLength(0x10131000, 100), 4096u);
    EXPECT_EQ(CMN_ConfMapLength(0x10131000, 0x10000), 0x11000u);
    EXPECT_EQ(CMN_ConfMapLength(0x10131F00, 0x1F00), 0x3000u);  // off-page start reaching a third page
}

TEST(BinaryLogs, RecordsHaveTheirLayouts) {
    testkit::fresh_machine("blog");
    const uint8_t seven[7] = {1, 2, 3, 4, 5, 6, 7};
    CMN_BlogEventParamArgs(0x1234, 0x8A000001, 0xBEEF, seven);
    CMN_BlogEventDataArgs(0x0102, 0x85000002, seven);
    CMN_BlogKey(0x0203, 0x0405);
    CMN_BlogStg(224, 1, 17, 0);
    CMN_BlogApp(3, 0x4001);
    CMN_BlogWrite(9, 4, seven);  // no such kind: ignored

    auto events = testkit::blog("/dev/blog_event");
    ASSERT_EQ(events.size(), 2u);
    const std::vector<uint8_t> form0 = {0, 0x34, 0x12, 0x01, 0, 0, 0x8A, 0xEF, 0xBE, 1, 2, 3, 4, 5, 6, 7,
                                        0, 0, 0, 0, 0, 0, 0, 0};
    const std::vector<uint8_t> form1 = {1, 0x02, 0x01, 0x02, 0, 0, 0x85, 1, 2, 3, 4, 5, 6, 7, 0, 0,
                                        0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(events[0].bytes, form0);
    EXPECT_EQ(events[1].bytes, form1);
    EXPECT_EQ(testkit::blog("/dev/blog_key")[0].bytes, (std::vector<uint8_t>{3, 2, 5, 4, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(testkit::blog("/dev/blog_stg")[0].bytes,
              (std::vector<uint8_t>{224, 0, 0, 0, 1, 17, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(testkit::blog("/dev/blog_app")[0].bytes, (std::vector<uint8_t>{3, 0x01, 0x40, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(Marks, WithoutTheMarkFileNothingIsWrittenAndNothingFails) {
    testkit::fresh_machine("nomarks");
    CMN_SchedClockMark("before open");  // the entry point has not opened the file
    EXPECT_TRUE(posix::sched_clock_marks().empty());
}

}  // namespace
