// The event debug menu and the service host's key commands: they inject events as the
// companion processor would report them.
#include <gtest/gtest.h>

#include "app/evnt/tests/evnt_fixture.h"

namespace {

using namespace evnttest;
using EventMenu = EvntMachine;

int32_t run(std::vector<const char*> words) {
    return evnt_dbg_Exec(static_cast<int32_t>(words.size()), words.data());
}

std::vector<std::vector<uint8_t>> params_of(const std::vector<Delivery>& all, uint16_t code, size_t count) {
    std::vector<std::vector<uint8_t>> out;
    for (const Delivery& d : of(all, code, EVNT_SLOT_REC)) out.emplace_back(d.msg.param, d.msg.param + count);
    return out;
}

TEST_F(EventMenu, AKeyIsPressedAndReleased) {
    open_events();
    run({"Key", "4"});
    settle();
    EXPECT_EQ(params_of(take(), EVNT_CODE_NORMAL_KEY, 2), (std::vector<std::vector<uint8_t>>{{4, 1}, {4, 0}}));
}

TEST_F(EventMenu, AWrongNumberOfArgumentsDoesNothing) {
    open_events();
    run({"Key"});
    run({"Key", "4", "1"});
    run({"StatChg", "32"});
    settle();
    EXPECT_TRUE(of(take(), EVNT_CODE_NORMAL_KEY).empty());
    EXPECT_EQ(EVNT_STAT_GetAppStatus(), 0u);
    run({"StatChg", "32", "1"});
    EXPECT_EQ(EVNT_STAT_GetAppStatus(), 32u);
}

TEST_F(EventMenu, CursorLettersPickTheDirectionAndTheCentreIsTheAfKey) {
    open_events();
    run({"Cursor", "r"});
    run({"Cursor", "c"});
    settle();
    std::vector<Delivery> got = take();
    EXPECT_EQ(params_of(got, EVNT_CODE_CURSOR_KEY, 2), (std::vector<std::vector<uint8_t>>{{4, 1}, {4, 0}}));
    std::vector<std::vector<uint8_t>> af;
    for (const std::vector<uint8_t>& p : params_of(got, EVNT_CODE_CAPT_KEY, 2)) {
        if (p[0] == 0x2E) af.push_back(p);
    }
    EXPECT_EQ(af, (std::vector<std::vector<uint8_t>>{{0x2E, 1}, {0x2E, 0}}));
}

TEST_F(EventMenu, NumbersAreDecimalNegativeOrHexadecimal) {
    open_events();
    run({"req_evnt", "0x7051", "1", "2", "3"});
    run({"KeyDial", "0", "-1"});
    settle();
    std::vector<Delivery> got = take();
    std::vector<Delivery> resume = of(got, 0x7051, EVNT_SLOT_APP);
    ASSERT_EQ(resume.size(), 1u);
    EXPECT_EQ(std::vector<uint8_t>(resume[0].msg.param, resume[0].msg.param + 3), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(params_of(got, EVNT_CODE_DIAL, 2), (std::vector<std::vector<uint8_t>>{{0, 0xFF}}));
}

TEST_F(EventMenu, MediaInitShowsItsFirstTwoArguments) {
    testing::internal::CaptureStdout();
    run({"MediaInit", "1", "0x10", "3", "4"});
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("ascii2bin( argv[ EVNT_DBG_CMD_ARRAY_NUM_1 ] ) = 1\n"), std::string::npos) << out;
    EXPECT_NE(out.find("ascii2bin( argv[ EVNT_DBG_CMD_ARRAY_NUM_2 ] ) = 16\n"), std::string::npos) << out;
}

TEST_F(EventMenu, TheServiceHostsKeyCommandsChangeOneKeyOfTheCurrentSnapshot) {
    open_events();
    EXPECT_EQ(evnt_mgr_VarselKeyCommand(0, 0x26, 0x806C, 1, 1, nullptr), 0);  // cursor right on
    settle();
    EXPECT_EQ(evnt_mgr_VarselKeyCommand(0, 0x26, 0x806B, 1, 1, nullptr), 0);  // and up
    evnt_mgr_VarselKeyCommand(1, 0x26, 0x806D, 1, 1, nullptr);               // another section: nothing
    evnt_mgr_VarselKeyCommand(0, 0x26, 0x806D, 1, 2, nullptr);               // a value above 1: nothing
    settle();
    std::vector<std::vector<uint8_t>> got = params_of(take(), EVNT_CODE_CURSOR_KEY, 2);
    ASSERT_GE(got.size(), 2u);
    EXPECT_EQ(got[0], (std::vector<uint8_t>{4, 1}));
    EXPECT_EQ(got[1], (std::vector<uint8_t>{5, 1}));
    testing::internal::CaptureStdout();
    evnt_mgr_VarselKeyCommand(0, 0x26, 0x8060, 1, 0x2A, nullptr);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("EvntSrv: Varsel RAM Command: Key Scan 0x2A"), std::string::npos);
}

}  // namespace
