// The request interface and the notification entry: bad records are refused with 1, a full
// mailbox gives "post failed" (2) at once instead of waiting, and each event reaches its
// control block as the message the translators make of it; the host commands of category 38.
#include <gtest/gtest.h>

#include <cstring>
#include <tuple>
#include <vector>

#include "app/core/cmn.h"
#include "app/stg/stg.h"
#include "app/mode/mode_local.h"
#include "app/mode/tests/mode_fixture.h"

namespace {

// Stands in where a request must carry a callback, so that a refusal or a failed post can't be put
// down to a null pointer.
int32_t no_answer(uint8_t*) { return 0; }

// The messages waiting on mailbox 6: {class, operation, first payload bytes}.
using Posted = std::tuple<uint16_t, uint16_t, std::vector<uint8_t>>;
// Takes messages with a timeout of 0 until a receive no longer returns a whole message, so it
// empties the mailbox without ever waiting. The messages are discarded, not handed to a control
// block. payload_bytes must stay within the payload array; 0 keeps just class and operation.
std::vector<Posted> drain(size_t payload_bytes) {
    std::vector<Posted> out;
    alignas(ModeMsg) uint8_t buffer[MODE_MSG_SIZE];
    while (CMN_RcvMbfTmo(MODE_CTRL_MBF, buffer, 0) == MODE_MSG_SIZE) {
        ModeMsg m;
        std::memcpy(&m, buffer, sizeof m);
        out.emplace_back(m.msg_class, m.operation, std::vector<uint8_t>(m.payload, m.payload + payload_bytes));
    }
    return out;
}

// Fills mailbox 6; false when it never filled.
bool fill_mailbox() {
    ModeMsg m = {};
    m.msg_class = MODE_MSG_CLASS_MODE;
    // Posts with timeout 0 until one send fails. The bound of 1000 ends the loop with false if the
    // mailbox never reports itself full.
    for (int i = 0; i < 1000; ++i) {
        if (MODE_CTRL_SendMsg(&m, 0) != 0) return true;
    }
    return false;
}

class Requests : public ModeMachine {};

TEST_F(Requests, RecordsOutsideTheirRangesAreRefusedWithOne) {
    // The callback is valid here, so only the application number 18 can cause the refusal; the
    // next record turns this round, with a known application and a null callback.
    ModeAppChangeReq app{18, 0, 0, no_answer};
    EXPECT_EQ(MODE_CTRL_ReqAppChange(&app), 1) << "no such application";
    app = ModeAppChangeReq{MODE_APP_REC, 0, 0, nullptr};
    EXPECT_EQ(MODE_CTRL_ReqAppChange(&app), 1) << "no callback";
    EXPECT_EQ(MODE_CTRL_ReqAppChange(nullptr), 1);
    ModeUsbStopReq usb{1, no_answer};
    EXPECT_EQ(MODE_CTRL_ReqUsbStop(&usb), 1);
    ModeMediaChangeReq media{2, no_answer};
    EXPECT_EQ(MODE_CTRL_ReqMediaChange(&media), 1);
    ModeMuteReq mute{0x40, no_answer};
    EXPECT_EQ(MODE_CTRL_ReqDispMute(&mute), 1);
    mute.control_id = 0x10;
    EXPECT_EQ(MODE_CTRL_ReqYuvMute(&mute), 1);
    ModeDispDeviceReq dev{6, no_answer, 0};
    EXPECT_EQ(MODE_CTRL_ReqDispDevice(&dev), 1);
    ModeLiveViewReq lv{4, 0, no_answer};
    EXPECT_EQ(MODE_CTRL_ReqLiveViewChange(&lv), 1);
    lv = ModeLiveViewReq{2, 6, no_answer};
    EXPECT_EQ(MODE_CTRL_ReqLiveViewChange(&lv), 1);
    // These requests take a pointer to a single byte, so each value needs a variable of its own.
    const uint8_t two = 2, twelve = 12, eleven = 11;
    EXPECT_EQ(MODE_CTRL_ReqBacklight(&two), 1);
    EXPECT_EQ(MODE_CTRL_ReqForcedOut(&twelve), 1);
    EXPECT_EQ(MODE_CTRL_ReqColorBar(&eleven), 1);
    EXPECT_EQ(MODE_CTRL_ReqMfc15fps(nullptr), 1);
    // A return of 1 alone would not show that the check comes before the post; an entry that
    // posted first would leave its message here.
    EXPECT_TRUE(drain(0).empty()) << "nothing refused was posted";
}

TEST_F(Requests, AFullMailboxAnswersPostFailedAtOnce) {
    // Without a mailbox known to be full, the results of 2 below would prove nothing.
    ASSERT_TRUE(fill_mailbox());
    // This record and those below pass the range checks, so a 2 can only come from the post
    // itself.
    ModeAppChangeReq app{2, 0, 0, no_answer};
    EXPECT_EQ(MODE_CTRL_ReqAppChange(&app), 2);
    EXPECT_EQ(MODE_CTRL_NotifyTaskStart(MODE_TASK_START_APP), 2);
    ModeUsbStopReq usb{0, no_answer};
    EXPECT_EQ(MODE_CTRL_ReqUsbStop(&usb), 2);
    ModeMediaChangeReq media{1, no_answer};
    EXPECT_EQ(MODE_CTRL_ReqMediaChange(&media), 2);
    ModeLiveViewReq lv{1, 0, no_answer};
    EXPECT_EQ(MODE_CTRL_ReqLiveViewChange(&lv), 2);
    const uint8_t on = 0;
    EXPECT_EQ(MODE_CTRL_ReqBacklight(&on), 2);
    EXPECT_EQ(MODE_CTRL_ReqHdmiOtp(), 2);
    // Completions from other threads say so with 10; the notification entry with 1.
    uint8_t kind[8] = {6, 0};
    EXPECT_EQ(mode_ctrl_CbModeSwComp(kind, nullptr, 0), 10);
    uint8_t event[28] = {};
    event[2] = 0x04;
    event[3] = 0x70;  // 0x7004
    EXPECT_EQ(MODE_CTRL_SendEventNotifyCb(event), 1);
    // Once there is room again the requests go.
    drain(0);
    // The same record that failed is accepted now, so a failed post leaves nothing behind that
    // blocks a retry.
    EXPECT_EQ(MODE_CTRL_ReqAppChange(&app), 0);
}

// ---- notification entry -------------------------------------------------------------------------

struct NotifyCase {
    uint16_t code;
    // Copied in from byte 4 of the event; what the row leaves out stays 0.
    std::vector<uint8_t> data;
    // The expected messages in posting order. An empty list means that the entry still returns 0
    // but posts nothing.
    std::vector<Posted> posted;
};

class Notify : public ModeMachine {
protected:
    void SetUp() override {
        ModeMachine::SetUp();
        display_ctrl_Reset();
        power_ctrl_Init();
        // Must come last: anything posted while the blocks are being set up would otherwise be
        // counted with the first event.
        drain(0);
    }
    // Builds a 28-byte event with the code at bytes 2 and 3 and the data from byte 4, which leaves
    // room for 24 data bytes. Even an unknown code has to return 0. Five payload bytes are read
    // back, so every expected row lists five.
    static std::vector<Posted> notify(uint16_t code, const std::vector<uint8_t>& data) {
        uint8_t event[28] = {};
        std::memcpy(event + 2, &code, sizeof code);
        // An empty vector may have a null data pointer, which memcpy must not be given.
        if (!data.empty()) std::memcpy(event + 4, data.data(), std::min<size_t>(data.size(), 24));
        EXPECT_EQ(MODE_CTRL_SendEventNotifyCb(event), 0);
        return drain(5);
    }
};

TEST_F(Notify, EachEventBecomesTheMessagesOfItsBlocks) {
    // One event can feed several blocks, and the order counts. For 0x703B the third byte decides:
    // 1 is a start completion, 2 an end completion, 5 gives nothing. For 0x3000 the power message
    // carries the first byte inverted: {1, 1} becomes {0, 1} and {0, 1} becomes {1, 1}. For 0x7031
    // the second and fourth bytes are dropped, so 9 8 7 6 5 arrives as 9 0 7 0 5. For 0x2000 the
    // value 16 posts and 15 does not.
    const NotifyCase cases[] = {
        {0x703B, {3, 4, 1, 1}, {{MODE_MSG_CLASS_MODE, MODE_OP_EVNT_CTRL_START_COMP, {3, 4, 1, 1, 0}}}},
        {0x703B, {3, 4, 2, 1}, {{MODE_MSG_CLASS_MODE, MODE_OP_EVNT_CTRL_END_COMP, {3, 4, 2, 1, 0}}}},
        {0x703B, {3, 4, 5, 1}, {}},
        {0x3000,
         {1, 1},
         {{MODE_MSG_CLASS_MODE, MODE_OP_POWER_SOURCE, {1, 0, 0, 0, 0}},
          {MODE_MSG_CLASS_POWER, 4, {0, 1, 0, 0, 0}},
          {MODE_MSG_CLASS_DISPLAY, 24, {1, 0, 0, 0, 0}}}},
        {0x3000, {0, 1}, {{MODE_MSG_CLASS_POWER, 4, {1, 1, 0, 0, 0}}}},
        {0x7031, {9, 8, 7, 6, 5}, {{MODE_MSG_CLASS_MODE, MODE_OP_BATTERY, {9, 0, 7, 0, 5}}}},
        {0x7004, {}, {{MODE_MSG_CLASS_MODE, MODE_OP_EVNT_7004, {0, 0, 0, 0, 0}}, {MODE_MSG_CLASS_POWER, 6, {0, 0, 0, 0, 0}}}},
        {0x700A, {11}, {{MODE_MSG_CLASS_MODE, MODE_OP_CONNECTION_KIND, {11, 0, 0, 0, 0}}}},
        {0x2000, {16, 0}, {{MODE_MSG_CLASS_POWER, 3, {1, 0, 0, 0, 0}}}},
        {0x2000, {15, 0}, {}},
        {0x6001, {}, {{MODE_MSG_CLASS_POWER, 1, {0, 0, 0, 0, 0}}}},
        {0x701E, {1}, {{MODE_MSG_CLASS_POWER, 18, {3, 1, 0, 0, 0}}}},
        {0x7026, {}, {{MODE_MSG_CLASS_POWER, 0, {1, 0, 0, 0, 0}}}},
        {0x7043, {0}, {{MODE_MSG_CLASS_POWER, 8, {1, 0, 0, 0, 0}}}},
        {0x8001, {1, 0}, {{MODE_MSG_CLASS_POWER, 9, {0, 1, 0, 0, 0}}}},
        {0x8028, {0, 0, 0, 0}, {}},
        {0x700B, {0x78, 0x56, 0x34, 0x12}, {{MODE_MSG_CLASS_LIST, 0, {0x78, 0x56, 0x34, 0x12, 0}}}},
        {0x7032, {9}, {{MODE_MSG_CLASS_DISPLAY, 14, {9, 0, 0, 0, 0}}}},
        {0x7060, {4}, {}},
        {0x8027, {1, 2, 3, 4}, {{MODE_MSG_CLASS_DISPLAY, 25, {1, 2, 3, 4, 0}}}},
        {0x8022, {}, {{MODE_MSG_CLASS_DISPLAY, 16, {0, 0, 0, 0, 0}}}},
        {0x1234, {1}, {}},
    };
    // The blocks are not reset between rows, so what one row stores is still there after the loop.
    for (const NotifyCase& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.code);
        EXPECT_EQ(notify(c.code, c.data), c.posted);
    }
    // The automatic levels are kept by the entry itself, for the LCD and the viewfinder.
    EXPECT_EQ(display_ctrl_Backlight(0)->level_auto, 9);
    // The 4 comes from the 0x7060 row, which posts no message at all.
    EXPECT_EQ(display_ctrl_Backlight(1)->level_auto, 4);
    EXPECT_EQ(MODE_CTRL_SendEventNotifyCb(nullptr), 1);
}

TEST_F(Notify, TheHostCommandsOfCategory38WriteTheServiceRamAndTheForcedOutput) {
    CmnCnfData area{};
    CMN_GetConfData(CNF_HOST_VARSEL_RAM, &area);
    // Guards the memset and the byte accesses below, which reach up to 0x5F.
    ASSERT_GE(area.size, 256u);
    std::memset(area.logical, 0, 256);
    // The commands write through this global pointer, so it has to be set before the first one.
    pRam_VarselAddr_L_0 = area.logical;

    // The low byte of the code is the offset written: 0x8040 sets byte 0x40.
    MODE_CTRL_HostCmd(nullptr, 38, 0x8040, 1, 0);
    EXPECT_EQ(area.logical[0x40], 1);
    MODE_CTRL_HostCmd(nullptr, 37, 0x8040, 0, 0);
    EXPECT_EQ(area.logical[0x40], 1) << "another category changes nothing";
    // A non-zero start value makes the write of 0 visible.
    area.logical[0x51] = 7;
    MODE_CTRL_HostCmd(nullptr, 38, 0x8051, 0, 0);
    EXPECT_EQ(area.logical[0x51], 0);
    // A forced output request is posted and the busy byte set.
    MODE_CTRL_HostCmd(nullptr, 38, 0x8050, 0, 0);
    // The message is drained without being handled, so the byte is still 255 when the second
    // request comes.
    EXPECT_EQ(area.logical[0x5F], 255);
    std::vector<Posted> posted = drain(1);
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(std::get<0>(posted[0]), MODE_MSG_CLASS_DISPLAY);
    EXPECT_EQ(std::get<2>(posted[0]), std::vector<uint8_t>{0});
    // While busy, a second one is not taken.
    MODE_CTRL_HostCmd(nullptr, 38, 0x8050, 0, 0);
    EXPECT_TRUE(drain(0).empty());
    // Codes outside 0x8040..0x805F do nothing; a varsel row reaches the same table.
    MODE_CTRL_HostCmd(nullptr, 38, 0x8060, 1, 0);
    EXPECT_EQ(MODE_CTRL_VarselCb(0, 38, 0x8040, 0, 0, nullptr), 0);
    // The byte held 1 since the first command, so the 0 shows that the callback's write arrived.
    EXPECT_EQ(area.logical[0x40], 0);
    // The pointer outlives this test, so it is cleared here.
    pRam_VarselAddr_L_0 = nullptr;
}

// ---- settings the mode task follows ------------------------------------------------------------------

struct StgCase {
    int32_t id;
    uint8_t new_value, old_value;
    // STG_OK_NOSYNC is also the answer when a followed setting changes without needing a message;
    // a setting that is not followed gets STG_ERR_INVALID_OPERATION.
    int32_t result;
    std::vector<Posted> posted;
};

TEST_F(Notify, AFollowedSettingsChangeReachesItsBlockOnlyWhenItMatters) {
    // Some rows come in pairs around a condition: a shutter speed going from 5 to 0 posts 1 to the
    // thermal block, while 5 to 7 posts nothing. The ISO number is passed on as it is, 9 as 9. The
    // two power-save settings share operation 13 and are told apart by the payload, 0 or 1.
    const StgCase cases[] = {
        {STG_PARAM_ID_USER_SHUTTER_SPEED, 0, 5, STG_OK_NOSYNC, {{MODE_MSG_CLASS_THERMAL, 0, {1}}}},
        {STG_PARAM_ID_USER_SHUTTER_SPEED, 7, 5, STG_OK_NOSYNC, {}},
        {STG_PARAM_ID_DRIVE_MODE_DETAIL, 192, 0, STG_OK_NOSYNC, {{MODE_MSG_CLASS_POWER, 14, {1}}}},
        {STG_PARAM_ID_DRIVE_MODE_DETAIL, 1, 0, STG_OK_NOSYNC, {}},
        {STG_PARAM_ID_USER_ISO_NUMBER, 9, 0, STG_OK_NOSYNC, {{MODE_MSG_CLASS_THERMAL, 1, {9}}}},
        {STG_PARAM_ID_ISO_AUTO_MAX, 9, 0, STG_OK_NOSYNC, {}},
        {STG_PARAM_ID_EYE_START_AF, 16, 0, STG_OK_NOSYNC, {{MODE_MSG_CLASS_POWER, 16, {1}}}},
        {STG_PARAM_ID_AUTO_OFF_VF, 1, 16, STG_OK_NOSYNC, {{MODE_MSG_CLASS_POWER, 15, {0}}}},
        {STG_PARAM_ID_POWER_SAVE_LV, 1, 0, STG_OK_NOSYNC, {{MODE_MSG_CLASS_POWER, 13, {0}}}},
        {STG_PARAM_ID_POWER_SAVE_OVF, 1, 0, STG_OK_NOSYNC, {{MODE_MSG_CLASS_POWER, 13, {1}}}},
        {STG_PARAM_ID_MODE_DIAL, 54, 3, STG_OK_NOSYNC, {{MODE_MSG_CLASS_THERMAL, 2, {1}}}},
        {STG_PARAM_ID_MODE_DIAL, 4, 3, STG_OK_NOSYNC, {}},
        {STG_PARAM_ID_DEMO_MODE, 16, 0, STG_OK_NOSYNC, {{MODE_MSG_CLASS_POWER, 23, {1}}}},
        // The viewfinder's brightness while the LCD is the device: nothing to do.
        {STG_PARAM_ID_EVF_BRIGHTNESS_LEVEL, 3, 0, STG_OK_NOSYNC, {}},
        {STG_PARAM_ID_IMAGE_QUALITY, 1, 0, STG_ERR_INVALID_OPERATION, {}},
    };
    for (const StgCase& c : cases) {
        SCOPED_TRACE(c.id);
        StgNotifyView view{0, c.id, 0, c.new_value, c.old_value, nullptr, nullptr};
        EXPECT_EQ(MODE_CTRL_StgChangeCb(&view), c.result);
        // Just the first payload byte is compared, which is why the rows list one.
        EXPECT_EQ(drain(1), c.posted);
    }
    EXPECT_EQ(MODE_CTRL_StgChangeCb(nullptr), STG_ERR_PARAMETER);
    // A full mailbox answers the store with its failure.
    ASSERT_TRUE(fill_mailbox());
    // The ISO row above shows that this setting posts a message, so with the mailbox full the
    // failure must come from the post.
    StgNotifyView iso{0, STG_PARAM_ID_USER_ISO_NUMBER, 0, 3, 0, nullptr, nullptr};
    EXPECT_EQ(MODE_CTRL_StgChangeCb(&iso), STG_NG);
}

}  // namespace
