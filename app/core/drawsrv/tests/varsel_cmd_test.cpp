#include <gtest/gtest.h>

#include "app/core/drawsrv/varsel_cmd.h"
#include "app/stg/stg.h"
#include "platform/bkup/bkup.h"
#include "app/sys/sys_send.h"
#include "platform/varsel/varsel_host.h"
#include "sim/testkit/testkit.h"

namespace {

class VarselBridge : public ::testing::Test {
protected:
    void SetUp() override {
        testkit::fresh_machine("varsel");
        CMN_Setconf_Param();
        CmnUpcalls upcalls{};
        upcalls.varsel_command = CMN_VarselCommand;
        CMN_SetUpcalls(upcalls);
        sys::ThreadHandle h;
        ASSERT_EQ(sys::thread_create(&h, {}, [](void*) -> void* {
            tsk_sys_varsel();
            return nullptr;
        }, nullptr), 0);
    }
    sys::AttachThread attach_;
};

TEST_F(VarselBridge, EveryRequestIsAnsweredWithZero) {
    struct Case {
        uint8_t page;
        uint16_t addr;
        uint32_t category;
        size_t blocks;  // all-settings blocks written
    } cases[] = {
        {0x26, 0x80c0, 8, 3},  // the all-settings log
        {0x26, 0x80c5, 1, 3},  // categories 0-2 address the host item area
        {0x26, 0x80c0, 5, 0},  // unknown category: nothing runs
        {0x27, 0x80c0, 8, 0},  // a page nobody serves
    };
    size_t total = 0;
    for (const Case& c : cases) {
        SysVarselRequest req{};
        req.uc_sect = 0;
        req.uc_page = c.page;
        req.us_addr = c.addr;
        req.ul_categoryId = c.category;
        req.ul_offset = 0x10;
        req.ul_size = 4;
        uint8_t reply = 0xff;
        ASSERT_EQ(varsel_host_request(&req, sizeof req, &reply, 10000), 0);
        EXPECT_EQ(reply, 0);
        total += c.blocks;
        EXPECT_EQ(testkit::blog("/dev/blog_allstg").size(), total) << std::hex << c.addr;
    }
}

TEST_F(VarselBridge, AnOffsetOutsideTheVarselAreaRunsNothing) {
    SysVarselRequest req{};
    req.uc_page = 0x26;
    req.us_addr = 0x80c0;
    req.ul_categoryId = 8;
    req.ul_offset = 0x100000;
    req.ul_size = 4;
    uint8_t reply = 0xff;
    ASSERT_EQ(varsel_host_request(&req, sizeof req, &reply, 10000), 0);
    EXPECT_EQ(reply, 0);
    EXPECT_TRUE(testkit::blog("/dev/blog_allstg").empty());
}

TEST(BinaryLogs, AllSettingsFillThreeBlocks) {
    testkit::fresh_machine("allstg");
    ASSERT_EQ(Bkup_init(), 0);
    ASSERT_EQ(Bkup_start(), 0);
    ASSERT_EQ(STG_Init(), STG_OK);
    CMN_BlogAllStg();
    auto blocks = testkit::blog("/dev/blog_allstg");
    ASSERT_EQ(blocks.size(), 3u);
    for (const auto& b : blocks) ASSERT_EQ(b.bytes.size(), 128u);
    EXPECT_EQ(blocks[0].bytes[0], 1);
    EXPECT_EQ(blocks[1].bytes[0], 2);
    EXPECT_EQ(blocks[2].bytes[0], 3);
    // Settings 0-118 follow the clock in block 1, 119-245 fill block 2, 246-291 begin block 3.
    for (int32_t id = 0; id < STG_PARAM_ID_NUM; ++id) {
        uint8_t value = 0;
        ASSERT_EQ(STG_GetValue(0, id, &value), STG_OK) << id;
        size_t block = id <= 118 ? 0 : id <= 245 ? 1 : 2;
        size_t at = id <= 118 ? 9 + id : id <= 245 ? 1 + (id - 119) : 1 + (id - 246);
        EXPECT_EQ(blocks[block].bytes[at], value) << id;
    }
    EXPECT_EQ(blocks[2].bytes[47], 0);    // nothing after setting 291
}

}  // namespace
