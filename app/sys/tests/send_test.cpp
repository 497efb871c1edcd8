#include <gtest/gtest.h>

#include "app/core/cmn.h"
#include "app/sys/sys_send.h"
#include "platform/varsel/varsel_host.h"
#include "sim/testkit/testkit.h"

namespace {

class VarselBridge : public ::testing::Test {
protected:
    void SetUp() override {
        testkit::fresh_machine("varsel");
        CMN_Setconf_Param();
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

TEST(SendTask, RelayMessagesKeepTheirOrderAndLength) {
    testkit::fresh_machine("relay");
    sys::AttachThread attach;
    sys::ThreadHandle h;
    ASSERT_EQ(sys::thread_create(&h, {}, [](void*) -> void* {
        tsk_sys_send();
        return nullptr;
    }, nullptr), 0);
    for (uint8_t i = 0; i < 10; ++i) {
        uint8_t data[12] = {i};
        ASSERT_EQ(sys_send_Relay(6, data, 1 + i), 0);
    }
    uint8_t out[32];
    for (uint8_t i = 0; i < 10; ++i) {
        ASSERT_EQ(CMN_RcvMbf(6, out), 1 + i);
        EXPECT_EQ(out[0], i);
    }
    uint8_t big[245] = {};
    EXPECT_EQ(sys_send_Relay(6, big, 245), -1);
    // A relay message that claims more than it carries is cut to what it carries; the
    // destination's slot size then refuses it instead of reading past the message.
    SysSendRelayMsg forged{};
    forged.destination = 6;
    forged.length = 100000;
    ASSERT_EQ(CMN_SndMbf(18, &forged, sizeof forged), 0);
    uint8_t probe[8] = {42};
    ASSERT_EQ(sys_send_Relay(6, probe, 1), 0);
    ASSERT_EQ(CMN_RcvMbf(6, out), 1);
    EXPECT_EQ(out[0], 42);
}

}  // namespace
