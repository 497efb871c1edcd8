#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/core/cmn.h"
#include "app/core/drawsrv/varsel_cmd.h"
#include "app/stg/stg.h"
#include "platform/bkup/bkup.h"
#include "app/sys/sys_send.h"
#include "platform/varsel/varsel_host.h"
#include "sim/testkit/testkit.h"

struct HostCommand {
    std::string owner;
    bool context;
    uint32_t category, code, argument;
};
std::vector<HostCommand> g_host_commands;

extern "C" int32_t __wrap__Z16HDMI_BRG_HostCmdPvjjjj(void* context, uint32_t category, uint32_t code,
                                                     uint32_t argument, uint32_t) {
    g_host_commands.push_back({"hdmi", context != nullptr, category, code, argument});
    return 0;
}
extern "C" int32_t __wrap__Z24EXTIF_MODE_PanelOutEventPvjjjj(void* context, uint32_t group, uint32_t code, uint32_t,
                                                             uint32_t type) {
    g_host_commands.push_back({"extif", context != nullptr, group, code, type});
    return 0;
}

namespace {

uint32_t varsel_ram_physical() {
    CmnCnfData area{};
    CMN_GetConfData(CNF_HOST_VARSEL_RAM, &area);
    return area.physical;
}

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
        uint32_t offset;
    } cases[] = {
        {0x26, 0x80c0, 8, 3, 0x10},  // the all-settings log
        {0x26, 0x80c5, 1, 0, 0x10},  // categories 0-2: 0x7010 lies in no configuration area
        {0x26, 0x80c5, 0, 3, varsel_ram_physical() - 0x7000},  // but an address in an area serves
        {0x26, 0x80c0, 5, 0, 0x10},  // unknown category: nothing runs
        {0x27, 0x80c0, 8, 0, 0x10},  // a page nobody serves
    };
    size_t total = 0;
    for (const Case& c : cases) {
        SysVarselRequest req{};
        req.uc_sect = 0;
        req.uc_page = c.page;
        req.us_addr = c.addr;
        req.ul_categoryId = c.category;
        req.ul_offset = c.offset;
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

// On the settings pages the host names an item by its code, as 0x7000 + offset of categories
// 0 to 2: the write goes through the bridge task into both slots of the setting.
TEST_F(VarselBridge, AnItemWriteOnTheSettingsPagesReachesTheStore) {
    ASSERT_EQ(Bkup_init(), 0);
    ASSERT_EQ(Bkup_start(), 0);
    ASSERT_EQ(STG_Init(), STG_OK);
    struct Case {
        uint8_t page;
        uint16_t addr;  // the item code
        uint32_t category;
        uint8_t data;
        int32_t id;
        uint8_t expected;  // both slots (slot 1 only where the setting has one)
    } cases[] = {
        {0x22, 0x80B4, 0, 3, STG_PARAM_ID_LCD_BRIGHTNESS, 3},  // slot-0 code
        {0x22, 0x81B4, 2, 2, STG_PARAM_ID_LCD_BRIGHTNESS, 2},  // slot-1 code
        {0x21, 0x8200, 1, 3, STG_PARAM_ID_LOCALIZED_CODE, 3},
        {0x22, 0x806D, 8, 0xFE, STG_PARAM_ID_WB_DAYLIGHT, 0},  // Varsel RAM is no item code
        {0x22, 0x806D, 5, 0xFE, STG_PARAM_ID_WB_DAYLIGHT, 0},  // nor is an unknown category
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << int(c.page) << " " << c.addr << " " << c.category);
        SysVarselRequest req{};
        req.uc_page = c.page;
        req.us_addr = c.addr;
        req.ul_categoryId = c.category;
        req.ul_offset = c.category == 8 ? 0x10 : c.addr - 0x7000u;
        req.ul_size = 1;
        req.uc_data = c.data;
        uint8_t reply = 0xff;
        ASSERT_EQ(varsel_host_request(&req, sizeof req, &reply, 10000), 0);
        EXPECT_EQ(reply, 0);
        for (int32_t slot = 0; slot < 2; ++slot) {
            uint8_t value = 0xBB;
            if (STG_GetValue(slot, c.id, &value) != STG_OK) continue;
            EXPECT_EQ(value, c.expected) << "slot " << slot;
        }
    }
}

// Every row has its owner's callback. On page 0x26 each gets the memory the host names
// inside the Varsel RAM area, never an address of its own making; on the settings pages
// categories 0 to 2 give the item code 0x7000 + offset itself.
TEST(VarselTable, EveryRowRunsItsOwnerWithMemoryInsideTheArea) {
    testkit::fresh_machine("varsel-rows");
    CMN_Setconf_Param();
    CmnCnfData area{};
    CMN_GetConfData(CNF_HOST_VARSEL_RAM, &area);
    ASSERT_NE(area.logical, nullptr);
    const CmnVarselRow* rows = CMN_VarselTable();
    for (uint32_t i = 0; i < CMN_VARSEL_ROWS; ++i) {
        const CmnVarselRow& row = rows[i];
        SCOPED_TRACE(testing::Message() << std::hex << int(row.page) << " " << row.first);
        EXPECT_NE(row.callback, nullptr);
        for (uint16_t addr : {row.first, row.last}) {
            testing::internal::CaptureStdout();
            CMN_VarselCommand(row.sect, row.page, addr, 8, 0x20, 4, 0);
            std::string out = testing::internal::GetCapturedStdout();
            char expected[64];
            std::snprintf(expected, sizeof expected, "ram_addr = %p\n", static_cast<void*>(area.logical + 0x20));
            EXPECT_NE(out.find(expected), std::string::npos) << out;
        }
        testing::internal::CaptureStdout();
        CMN_VarselCommand(row.sect, row.page, row.first, 0, row.first - 0x7000u, 1, 0);
        std::string out = testing::internal::GetCapturedStdout();
        bool item_code = row.page == 0x21 || row.page == 0x22;
        char expected[64];
        std::snprintf(expected, sizeof expected, "ram_addr = %p\n", reinterpret_cast<void*>(uintptr_t{row.first}));
        EXPECT_EQ(out.find(expected) != std::string::npos, item_code) << out;
    }
    // Memory that leaves every area, or a category without memory, runs nothing.
    struct Refused {
        uint32_t category, offset, size;
    } refused[] = {{8, area.size - 2, 4}, {8, 0xFFFFFFF0u, 4}, {1, 0x10, 4}, {0, 0xFFFFFFFFu, 1}, {5, 0x20, 4}};
    for (const Refused& r : refused) {
        testing::internal::CaptureStdout();
        CMN_VarselCommand(0, 0x26, 0x8010, r.category, r.offset, r.size, 0);
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(out.find("ram_addr"), std::string::npos) << r.category << " " << std::hex << r.offset << out;
    }
}

// The HDMI bridge's output configuration and EXTIF's panel output come as host commands of
// page 0x26 with the request's data byte; the storage and media servers' rows and EXTIF's
// second service hand on nothing.
TEST(VarselHostCommands, TheBridgeAndThePanelOutputTakeTheDataByteOfTheirRows) {
    testkit::fresh_machine("varsel-host");
    CMN_Setconf_Param();
    g_host_commands.clear();
    struct Case {
        uint16_t addr;
        uint8_t data;
        const char* owner;  // null: nothing handed on
    } cases[] = {{0x81a0, 3, "hdmi"},  {0x81af, 6, "hdmi"}, {0x80b0, 2, "extif"}, {0x80bf, 1, "extif"},
                 {0x81b0, 1, nullptr}, {0x8030, 1, nullptr}, {0x8090, 1, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.addr);
        g_host_commands.clear();
        testing::internal::CaptureStdout();
        CMN_VarselCommand(0, 0x26, c.addr, 8, 0x20, 4, c.data);
        testing::internal::GetCapturedStdout();
        if (c.owner == nullptr) {
            EXPECT_TRUE(g_host_commands.empty());
            continue;
        }
        ASSERT_EQ(g_host_commands.size(), 1u);
        const HostCommand& h = g_host_commands[0];
        EXPECT_EQ(h.owner, c.owner);
        EXPECT_FALSE(h.context);
        EXPECT_EQ(h.category, 38u);
        EXPECT_EQ(h.code, c.addr);
        EXPECT_EQ(h.argument, c.data);
    }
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
