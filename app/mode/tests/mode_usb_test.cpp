// The firmware update over USB: the command channel with the updater behind it (packets from
// the host's end, answers back, the updater's states to the mode task), a short packet
// dropped while the channel listens on, a failed transfer reported, and the update guard
// results.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "app/mode/tests/mode_fixture.h"
#include "app/stg/stg.h"
#include "libs/fwrenew/fwrenew.h"
#include "platform/bkup/bkup.h"
#include "platform/usbcmd/usbcmd.h"

namespace {

constexpr int32_t kChannel = 122;
constexpr int64_t kSecond = 1000000000;

void put16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
void put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
uint16_t get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

std::vector<uint8_t> packet(uint16_t sequence, uint16_t command) {
    std::vector<uint8_t> p(fwrenew::kPacketHead, 0);
    std::memcpy(p.data(), "FWUP", 4);
    put16(p.data() + 4, sequence);
    put16(p.data() + 6, command);
    return p;
}
// The header of a new firmware: valid, major, minor, model, region.
std::vector<uint8_t> header(uint16_t sequence, uint32_t major, uint32_t minor, uint32_t model, uint32_t region) {
    std::vector<uint8_t> p = packet(sequence, fwrenew::kCmdHeader);
    p[8] = 1;
    put32(p.data() + 12, major);
    put32(p.data() + 16, minor);
    put32(p.data() + 20, model);
    put32(p.data() + 24, region);
    return p;
}

class UsbUpdate : public ModeMachine {
protected:
    void SetUp() override {
        ModeMachine::SetUp();
        ASSERT_EQ(Bkup_init(), 0);
        ASSERT_EQ(Bkup_start(), 0);
        ASSERT_EQ(mode_ctrl_FwUsbOpen(), 0);
        ASSERT_TRUE(usbcmd_host_open(kChannel));
        ASSERT_TRUE(receives_reach(1));
    }
    void TearDown() override { mode_ctrl_FwUsbClose(); }

    static bool receives_reach(uint32_t n) {
        return ipcm_test::wait_until([n] { return usbcmd_host_receives(kChannel) >= n; });
    }
    // The updater state posted to the mode task, -1 when none came.
    static int updater_state() {
        ModeMsg m{};
        if (!next_mode_msg(&m) || m.operation != MODE_OP_UPDATER_STATE) return -1;
        return m.payload[0];
    }
};

TEST_F(UsbUpdate, AShortPacketIsDroppedAndTheChannelListensOn) {
    ASSERT_TRUE(usbcmd_host_send(kChannel, std::vector<uint8_t>(31, 0)));
    ASSERT_TRUE(receives_reach(2)) << "a new receive is posted";
    std::vector<uint8_t> answer;
    EXPECT_FALSE(usbcmd_host_receive(kChannel, &answer, kSecond / 10)) << "nothing is answered";
    ModeMsg m{};
    EXPECT_FALSE(next_mode_msg(&m)) << "the channel is not reported failed";

    // The channel still works: a header packet is answered and the updater's state follows.
    ASSERT_TRUE(usbcmd_host_send(kChannel, header(7, 1, 3, 0x00310000, 1)));
    ASSERT_TRUE(usbcmd_host_receive(kChannel, &answer, kSecond));
    ASSERT_EQ(answer.size(), 512u);
    EXPECT_EQ(std::memcmp(answer.data(), "FWUP", 4), 0);
    EXPECT_EQ(get16(answer.data() + 4), 7);
    EXPECT_EQ(get16(answer.data() + 6), fwrenew::kCmdHeader);
    EXPECT_EQ(get16(answer.data() + 8), 1) << "accepted";
    EXPECT_EQ(updater_state(), 1);

    ASSERT_TRUE(receives_reach(3));
    ASSERT_TRUE(usbcmd_host_send(kChannel, packet(8, fwrenew::kCmdTransferEnd)));
    ASSERT_TRUE(usbcmd_host_receive(kChannel, &answer, kSecond));
    EXPECT_EQ(get16(answer.data() + 8), 1);
    EXPECT_EQ(updater_state(), 2);
}

TEST_F(UsbUpdate, APacketThatIsNoCommandIsAnsweredWithTheClearedBuffer) {
    std::vector<uint8_t> junk(64, 0x5A);
    ASSERT_TRUE(usbcmd_host_send(kChannel, junk));
    std::vector<uint8_t> answer;
    ASSERT_TRUE(usbcmd_host_receive(kChannel, &answer, kSecond));
    EXPECT_EQ(answer, std::vector<uint8_t>(512, 0));
    EXPECT_TRUE(receives_reach(2));
}

TEST_F(UsbUpdate, AFailedTransferIsReportedToTheModeTask) {
    ASSERT_TRUE(usbcmd_host_fail(kChannel, false, USBCMD_ERR_IO));
    ModeMsg m{};
    ASSERT_TRUE(next_mode_msg(&m));
    EXPECT_EQ(m.operation, MODE_OP_USBCMD_FAILED);
}

// The guard results the updater gets once the header is known: the pass code, then one code
// per check that fails.
TEST_F(UsbUpdate, TheGuardResultsFollowTheBatteryTheModelTheRegionAndTheVersion) {
    struct Case {
        uint32_t major, minor, model, region;
        uint8_t battery_level;
        bool checks;
        std::vector<uint32_t> codes;
    } cases[] = {
        {1, 3, 0x00310000, 1, 3, true, {1}},
        {1, 3, 0x00310000, 1, 0, true, {1, 256}},
        {1, 3, 0x00320000, 1, 3, true, {1, 320}},
        {1, 3, 0x00310000, 2, 3, true, {1, 321}},
        {1, 2, 0x00310000, 1, 3, true, {1, 322}},
        {0, 9, 0x00320000, 2, 3, true, {1, 320, 321, 322}},
        {0, 9, 0x00320000, 2, 3, false, {1}},
    };
    uint16_t sequence = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        ASSERT_EQ(CMN_BkupWrite(0x1134600, c.checks ? 1 : 0), 0);
        mode_ctrl_PowerSource = 0;
        mode_ctrl_BattStatus[0] = c.battery_level;
        mode_ctrl_BattStatus[2] = 0;
        mode_ctrl_BattStatus[4] = 0;
        uint32_t before = usbcmd_host_receives(kChannel);
        ASSERT_TRUE(usbcmd_host_send(kChannel, header(sequence++, c.major, c.minor, c.model, c.region)));
        std::vector<uint8_t> answer;
        ASSERT_TRUE(usbcmd_host_receive(kChannel, &answer, kSecond));
        ASSERT_EQ(updater_state(), 1);
        ASSERT_TRUE(receives_reach(before + 1));
        ASSERT_EQ(mode_ctrl_FwSetGuardResult(), 0);
        uint32_t got[16] = {};
        uint32_t n = fwrenew::LastGuardResults(got, 16);
        EXPECT_EQ(std::vector<uint32_t>(got, got + n), c.codes);
    }
}

}  // namespace
