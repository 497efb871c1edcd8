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
#include "libs/fwrenew/host/fw_image.h"
#include "platform/bkup/bkup.h"
#include "platform/usbcmd/usbcmd.h"

namespace {

constexpr int32_t kChannel = 122;
constexpr int64_t kSecond = 1000000000;

// The firmware header of a new image (valid, as the host sends it first), as one scrambled
// record.
std::vector<uint8_t> image_start(uint8_t major, uint8_t minor, uint32_t model, uint32_t region) {
    fwimage::Header h;
    h.major = major;
    h.minor = minor;
    h.model = model;
    h.region = region;
    return fwimage::scrambled_stream(fwimage::firmware_header(h));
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
    // One packet to the camera and its answer (empty when none came); the next receive is
    // posted before it returns.
    static std::vector<uint8_t> exchange(const std::vector<uint8_t>& packet) {
        uint32_t before = usbcmd_host_receives(kChannel);
        std::vector<uint8_t> answer;
        if (!usbcmd_host_send(kChannel, packet) || !usbcmd_host_receive(kChannel, &answer, kSecond)) return {};
        if (!receives_reach(before + 1)) return {};
        return answer;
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

    // The channel still works: Init is answered with its sizes and the exchange's start is
    // posted to the mode task.
    answer = exchange(fwimage::packet(0x0001, {}, 0xBEEF));
    ASSERT_EQ(answer.size(), 512u);
    EXPECT_EQ(fwimage::command_of(answer.data()), 0x0001);
    EXPECT_EQ(fwimage::status_of(answer.data()), 1) << "accepted";
    EXPECT_EQ(ByteOrder_ReadLE16(answer.data() + 10), 0xBEEF);
    EXPECT_EQ(ByteOrder_ReadLE32(answer.data() + 32), 65536u);
    EXPECT_EQ(ByteOrder_ReadLE32(answer.data() + 36), 512u);
    EXPECT_EQ(updater_state(), UpdaterAPI::CALLBACK_INIT);

    // QueryVersion: the installed firmware 1.2.
    answer = exchange(fwimage::packet(0x0020));
    ASSERT_EQ(answer.size(), 512u);
    EXPECT_EQ(fwimage::status_of(answer.data()), 1);
    EXPECT_EQ(ByteOrder_ReadLE16(answer.data() + 32), 2);
    EXPECT_EQ(ByteOrder_ReadLE16(answer.data() + 34), 1);
}

TEST_F(UsbUpdate, AnUnknownCommandIsAnsweredWithTheClearedBuffer) {
    std::vector<uint8_t> answer = exchange(fwimage::packet(0x1234, std::vector<uint8_t>(32, 0x5A)));
    EXPECT_EQ(answer, std::vector<uint8_t>(512, 0));
}

TEST_F(UsbUpdate, AFailedTransferIsReportedToTheModeTask) {
    ASSERT_TRUE(usbcmd_host_fail(kChannel, false, USBCMD_ERR_IO));
    ModeMsg m{};
    ASSERT_TRUE(next_mode_msg(&m));
    EXPECT_EQ(m.operation, MODE_OP_USBCMD_FAILED);
}

// The guard results the updater gets once the image's header is known: the pass code, then
// one code per check that fails; the host reads them in the guard check's completion reply.
TEST_F(UsbUpdate, TheGuardResultsFollowTheBatteryTheModelTheRegionAndTheVersion) {
    struct Case {
        uint8_t major, minor;
        uint32_t model, region;
        uint8_t battery_level;
        bool checks;
        std::vector<uint16_t> codes;
    } cases[] = {
        {1, 3, 0x00310000, 1, 3, true, {1}},
        {1, 3, 0x00310000, 1, 0, true, {1, 256}},
        {1, 3, 0x00320000, 1, 3, true, {1, 320}},
        {1, 3, 0x00310000, 2, 3, true, {1, 321}},
        {1, 2, 0x00310000, 1, 3, true, {1, 322}},
        {0, 9, 0x00320000, 2, 3, true, {1, 320, 321, 322}},
        {0, 9, 0x00320000, 2, 3, false, {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        ASSERT_EQ(CMN_BkupWrite(0x1134600, c.checks ? 1 : 0), 0);
        mode_ctrl_PowerSource = 0;
        mode_ctrl_BattStatus[0] = c.battery_level;
        mode_ctrl_BattStatus[2] = 0;
        mode_ctrl_BattStatus[4] = 0;
        std::vector<uint8_t> answer = exchange(fwimage::packet(0x0001));
        ASSERT_EQ(answer.size(), 512u);
        ASSERT_EQ(fwimage::status_of(answer.data()), 1);
        int state = updater_state();
        if (state == UpdaterAPI::CALLBACK_INIT) state = updater_state();  // the first exchange's start
        std::vector<uint8_t> stream = image_start(c.major, c.minor, c.model, c.region);
        answer = exchange(fwimage::data_packet(0x0010, 1, 0, stream.data(), static_cast<uint32_t>(stream.size())));
        ASSERT_EQ(answer.size(), 512u);
        ASSERT_EQ(fwimage::status_of(answer.data()), 1);
        ASSERT_EQ(fwimage::items_of(answer.data()), std::vector<uint16_t>{2});
        ASSERT_EQ(updater_state(), UpdaterAPI::CALLBACK_CHK_GUARD);
        ASSERT_EQ(mode_ctrl_FwSetGuardResult(), 0);
        answer = exchange(fwimage::data_packet(0x0010, 2, 0, nullptr, 0));
        ASSERT_EQ(answer.size(), 512u);
        ASSERT_EQ(fwimage::status_of(answer.data()), 1);
        EXPECT_EQ(fwimage::items_of(answer.data()), c.codes);
    }
}

}  // namespace
