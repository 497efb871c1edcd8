// USB connection control's table of 7 states, driven through its requests, the event
// manager's notices, the USB host's events and the classes' answers: the mode task's
// completions, the notices to the event manager, the release lock and the mass-storage
// unit's media status.
#include <gtest/gtest.h>

#include <sys/ipc.h>
#include <sys/msg.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "app/core/cmn.h"
#include "app/evnt/evnt_mgr.h"
#include "app/stg/stg.h"
#include "app/stg/stg_local.h"
#include "platform/bkup/bkup.h"
#include "app/sys/sys_info.h"
#include "app/sys/sys_rl.h"
#include "app/sys/sys_timer.h"
#include "connect/usbctrl/usb_ctrl_local.h"
#include "mprsrv/src/mediadb/mprsrv_mediadb.h"
#include "platform/usb/usbgmscif.h"
#include "platform/usb/usbif.h"
#include "sim/testkit/testkit.h"

namespace usb_ctrl_test {

std::vector<uint32_t> g_connect;
std::vector<uint32_t> g_disconnect;
int32_t g_answer = 0;

int32_t on_connect(const uint32_t* result) {
    g_connect.push_back(*result);
    return g_answer;
}
int32_t on_disconnect(const uint32_t* result) {
    g_disconnect.push_back(*result);
    return g_answer;
}

struct Notice {
    uint16_t code;
    uint8_t value;
};

class UsbCtrl : public ::testing::Test {
protected:
    void SetUp() override {
        testkit::fresh_machine("usb-ctrl");
        CMN_CreateOsalObjects();
        CMN_Setconf_Param();
        STG_Init();
        usb_blog_Reset();
        usb_ctrl_ResetForTest();
        g_connect.clear();
        g_disconnect.clear();
        g_answer = 0;
        ASSERT_EQ(USB_CTRL_Init(), 0);
    }
    void TearDown() override {
        USB_CTRL_Term();
        usb_ctrl_RunPending();
        if (usb_ctrl_mscStart.info.queueId >= 0) msgctl(usb_ctrl_mscStart.info.queueId, IPC_RMID, nullptr);
        usb_ctrl_mscStart.info.queueId = -1;
        usb_ctrl_ResetForTest();
    }
    // The event manager's mailbox: what the module told the application.
    static std::vector<Notice> notices() {
        std::vector<Notice> out;
        EvntMsg m{};
        while (CMN_RcvMbfTmo(EVNT_MGR_MBF, &m, 0) > 0)
            if (m.source == 12) out.push_back({m.code, m.param[0]});
        return out;
    }
    // The release-lock task's mailbox: the last state of factor 0x40 asked for (-1 none).
    static int rl_factor() {
        int last = -1;
        SysRlMsg m{};
        while (CMN_RcvMbfTmo(SYS_RL_MBF, &m, 0) > 0)
            if (m.command == SYS_RL_CMD_SET && (m.value & 0x40) != 0) last = m.argument;
        return last;
    }
    static void card_notice(uint16_t code, std::vector<uint8_t> data) {
        uint8_t record[28] = {};
        std::memcpy(record + 2, &code, 2);
        std::memcpy(record + 4, data.data(), data.size());
        EXPECT_EQ(USB_CTRL_SendEventNotifyCb(record), 0);
    }
    // The connectivity log's records of this module: {kind, code, value} (the default layout:
    // no time stamp).
    struct Logged {
        uint8_t kind;
        uint16_t code;
        uint32_t value;
        bool operator==(const Logged& o) const { return kind == o.kind && code == o.code && value == o.value; }
    };
    static std::vector<Logged> logged() {
        std::vector<Logged> out;
        for (const posix::BlogRecord& r : testkit::blog("/dev/blog_usb")) {
            if (r.bytes.size() < 8 || r.bytes[0] != USB_CTRL_MODULE) continue;
            Logged l{r.bytes[1], 0, 0};
            std::memcpy(&l.code, &r.bytes[2], 2);
            std::memcpy(&l.value, &r.bytes[4], 4);
            out.push_back(l);
        }
        return out;
    }
    // The cable's disconnect asked and done, then the module ended and started again for the
    // next connection of a table's row (`fresh`: its classes' state too).
    static void disconnect_and_start_again(bool fresh) {
        rl_factor();
        notices();
        ASSERT_EQ(USB_CTRL_ReqDisconnect(on_disconnect), 0);
        usb_ctrl_RunPending();
        EXPECT_EQ(usb_ctrl_State(), 2);
        rl_factor();
        notices();
        ASSERT_EQ(USB_CTRL_Term(), 0);
        usb_ctrl_RunPending();
        if (fresh) usb_ctrl_ResetForTest();
        ASSERT_EQ(USB_CTRL_Init(), 0);
        g_connect.clear();
        g_disconnect.clear();
    }
    // Both slots' states: slot 0 present and ready, slot 1 empty.
    static void first_card_state() { card_notice(0x7006, {1, 0, 0, 0, 0, 0}); }
    static void connect() {
        first_card_state();
        ASSERT_EQ(USB_CTRL_ReqConnect(on_connect), 0);
        usb_ctrl_RunPending();
    }
};

TEST_F(UsbCtrl, TheFirstCardStateMovesIdleOnAndLaterOnesAreIgnoredThere) {
    card_notice(0x7006, {1, 0, 0, 0, 0, 0});
    card_notice(0x7006, {1, 0, 0, 0, 0, 0});
    UsbCtrlMsg m{};
    ASSERT_GT(CMN_RcvMbfTmo(USB_CTRL_MBF, &m, 0), 0);
    EXPECT_EQ(m.event, USB_EV_FIRST_CARD_STATE);
    ASSERT_GT(CMN_RcvMbfTmo(USB_CTRL_MBF, &m, 0), 0);
    EXPECT_EQ(m.event, USB_EV_CARD_STATE);
    EXPECT_EQ(USB_CTRL_SendEventNotifyCb(nullptr), 2);
    uint8_t other[28] = {0, 0, 0x01, 0x70};
    EXPECT_EQ(USB_CTRL_SendEventNotifyCb(other), 2);

    usb_ctrl_ResetForTest();
    card_notice(0x7006, {1, 0, 0, 0, 0, 0});
    usb_ctrl_RunPending();
    EXPECT_EQ(usb_ctrl_State(), 2);
    card_notice(0x7006, {0, 0, 0, 0, 0, 0});
    usb_ctrl_RunPending();
    EXPECT_EQ(usb_ctrl_State(), 2);
}

TEST_F(UsbCtrl, AConnectBeforeTheCardStateWaitsAndADisconnectThereIsRefused) {
    ASSERT_EQ(USB_CTRL_ReqConnect(on_connect), 0);
    usb_ctrl_RunPending();
    EXPECT_EQ(usb_ctrl_State(), 1);
    EXPECT_EQ(rl_factor(), 1) << "the lock is set while connecting";
    EXPECT_TRUE(g_connect.empty());
    ASSERT_EQ(USB_CTRL_ReqDisconnect(on_disconnect), 0);
    usb_ctrl_RunPending();
    EXPECT_EQ(usb_ctrl_State(), 0);
    EXPECT_EQ(g_disconnect, std::vector<uint32_t>{5});
    EXPECT_EQ(USB_CTRL_ReqConnect(nullptr), 1);
    EXPECT_EQ(USB_CTRL_ReqDisconnect(nullptr), 1);
}

TEST_F(UsbCtrl, MassStorageConnectsConfiguresAndDisconnects) {
    // "USB_CONNECTION" 1, and 0 or 3 taken as 1 and logged: the setting's failure record
    // (area 5, site 1) and the value after it. The store holds values its set call refuses
    // (a store written by another firmware): they are written into its item.
    ASSERT_EQ(Bkup_init(), 0);
    ASSERT_EQ(Bkup_start(), 0);
    ASSERT_EQ(STG_Init(), STG_OK);
    // The log's default configuration in the store too (four one-byte items a word), which
    // the module reads again at each start.
    for (uint32_t i = 0; i < 4; ++i) {
        Bkup_write(USB_BLOG_ITEM_CONFIG + i * 0x100, i == 0 ? 0x53 : 0);
        Bkup_write(USB_BLOG_ITEM_MASK + i * 0x100, 0xFF);
    }
    for (uint8_t setting : {1, 0, 3}) {
        SCOPED_TRACE(int(setting));
        stg_ItemWrite(stg_GetRow(STG_PARAM_ID_USB_CONNECTION), 0, setting);
        uint8_t stored = 0xFF;
        ASSERT_EQ(STG_GetValue(0, STG_PARAM_ID_USB_CONNECTION, &stored), STG_OK);
        ASSERT_EQ(stored, setting);
        size_t before = logged().size();
        connect();
        std::vector<Logged> log = logged();
        log.erase(log.begin(), log.begin() + long(before));
        const Logged fail{USB_BLOG_FAIL, 5, 1};
        auto at = std::find(log.begin(), log.end(), fail);
        if (setting == 1) {
            EXPECT_EQ(at, log.end()) << "the mass-storage value itself is not logged";
        } else {
            ASSERT_NE(at, log.end());
            ASSERT_NE(at + 1, log.end());
            EXPECT_EQ(at[1].kind, USB_BLOG_DETAIL);
            EXPECT_EQ(at[1].value, setting);
        }
        EXPECT_EQ(g_connect, std::vector<uint32_t>{0});
        EXPECT_EQ(usb_ctrl_State(), 4);
        EXPECT_EQ(usb_host_started_function(), kUsbifMassStorageFunction);
        EXPECT_STREQ(usbgmscif_host_device(0), "/dev/vx");
        EXPECT_EQ(rl_factor(), 1);
        notices();

        usb_host_configure(0);
        usb_ctrl_RunPending();
        EXPECT_EQ(usbgmscif_host_media_status(0), USBGMSCIF_MEDIA_PRESENT);
        std::vector<Notice> n = notices();
        ASSERT_EQ(n.size(), 2u);
        EXPECT_EQ(n[0].code, 0x700A);
        EXPECT_EQ(n[0].value, 0) << "mass storage active";
        EXPECT_EQ(n[1].code, 0x7008);
        EXPECT_EQ(n[1].value, 0) << "the slot exposed";

        ASSERT_EQ(USB_CTRL_ReqDisconnect(on_disconnect), 0);
        usb_ctrl_RunPending();
        EXPECT_EQ(g_disconnect, std::vector<uint32_t>{0});
        EXPECT_EQ(usb_ctrl_State(), 2);
        EXPECT_EQ(usb_host_started_function(), -1);
        EXPECT_EQ(rl_factor(), 0) << "the lock clears at disconnection";
        ASSERT_EQ(USB_CTRL_Term(), 0);
        usb_ctrl_RunPending();
        EXPECT_EQ(usb_ctrl_State(), 0);
        ASSERT_EQ(USB_CTRL_Init(), 0);
        g_connect.clear();
        g_disconnect.clear();
    }
}

TEST_F(UsbCtrl, TheMassStorageUnitIsTheMediumTheMediaServerNames) {
    struct Case {
        uint32_t state;
        const char* device;
    };
    const Case cases[] = {
        {0x8400, "/dev/mmca"}, {0x8401, "/dev/mmca"}, {0x8000, "/dev/vx"}, {0xFFFFFFFF, "/dev/vx"}, {0x1234, "/dev/vx"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        mprsrv_SetMediaStateRecord(MprsrvMediaStateRecord{c.state, 0});
        connect();
        EXPECT_EQ(usb_ctrl_State(), 4);
        EXPECT_STREQ(usbgmscif_host_device(0), c.device);
        disconnect_and_start_again(false);
    }
    mprsrv_SetMediaStateRecord(MprsrvMediaStateRecord{0xFFFFFFFF, 0});
}

// The unit's card state comes from the slot of the medium the media server has mounted, as
// its name does: a body without the media switch keeps setting 169 at 1 while the SD card is
// the medium, and the empty slot's state lent the host no drive. With no drive known, the
// slot the setting names.
TEST_F(UsbCtrl, TheMassStorageUnitTakesTheCardStateOfTheMountedMediumsSlot) {
    struct Case {
        uint32_t state;
        std::vector<uint8_t> slots;  // the card states of slot 0 and slot 1
        uint8_t slot;                // the slot exposed
        uint32_t status;
        const char* device;
    };
    // Setting 169 reads 1 throughout (slot 0), as on a body without the media switch.
    const Case cases[] = {
        {0x8400, {0, 1, 0, 0, 0, 0}, 1, USBGMSCIF_MEDIA_PRESENT, "/dev/mmca"},
        {0x8401, {1, 0, 0, 0, 0, 0}, 1, USBGMSCIF_MEDIA_ABSENT, "/dev/mmca"},
        {0x8000, {1, 0, 0, 0, 0, 0}, 0, USBGMSCIF_MEDIA_PRESENT, "/dev/vx"},
        {0x8000, {0, 1, 0, 0, 0, 0}, 0, USBGMSCIF_MEDIA_ABSENT, "/dev/vx"},
        {0xFFFFFFFF, {1, 0, 0, 0, 0, 0}, 0, USBGMSCIF_MEDIA_PRESENT, "/dev/vx"},
        {0xFFFFFFFF, {0, 1, 0, 0, 0, 0}, 0, USBGMSCIF_MEDIA_ABSENT, "/dev/vx"},
    };
    // The settings go to the running backup store, which refuses every write while stopped.
    ASSERT_EQ(Bkup_init(), 0);
    ASSERT_EQ(Bkup_start(), 0);
    ASSERT_EQ(STG_SetValue(0, STG_PARAM_ID_USB_CONNECTION, 1), 0);
    ASSERT_EQ(STG_SetValue(0, STG_PARAM_ID_MEMORY_CARD, 1), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << std::hex << c.state << " slot 1 " << int(c.slots[1]));
        mprsrv_SetMediaStateRecord(MprsrvMediaStateRecord{c.state, 0});
        card_notice(0x7006, c.slots);
        ASSERT_EQ(USB_CTRL_ReqConnect(on_connect), 0);
        usb_ctrl_RunPending();
        ASSERT_EQ(usb_ctrl_State(), 4);
        usb_host_configure(0);
        usb_ctrl_RunPending();
        EXPECT_STREQ(usbgmscif_host_device(0), c.device);
        EXPECT_EQ(usbgmscif_host_media_status(0), c.status);
        std::vector<Notice> n = notices();
        auto exposed = std::find_if(n.begin(), n.end(), [](const Notice& x) { return x.code == 0x7008; });
        ASSERT_NE(exposed, n.end());
        EXPECT_EQ(exposed->value, c.slot);
        // That slot's card pulled while connected reaches the host; the other slot's does not.
        card_notice(0x7005, {uint8_t(1 - c.slot)});
        usb_ctrl_RunPending();
        EXPECT_EQ(usbgmscif_host_media_status(0), c.status);
        card_notice(0x7005, {c.slot});
        usb_ctrl_RunPending();
        EXPECT_EQ(usbgmscif_host_media_status(0), USBGMSCIF_MEDIA_ABSENT);
        disconnect_and_start_again(true);
    }
    mprsrv_SetMediaStateRecord(MprsrvMediaStateRecord{0xFFFFFFFF, 0});
}

TEST_F(UsbCtrl, RequestsOutOfTurnAreRefusedAndAFailingCompletionKeepsTheState) {
    connect();
    ASSERT_EQ(USB_CTRL_ReqConnect(on_connect), 0);
    usb_ctrl_RunPending();
    EXPECT_EQ(g_connect, (std::vector<uint32_t>{0, 5}));
    EXPECT_EQ(usb_ctrl_State(), 4);
    // The mode task could not post the outcome: the table stays where it was.
    g_answer = 2;
    ASSERT_EQ(USB_CTRL_ReqDisconnect(on_disconnect), 0);
    usb_ctrl_RunPending();
    EXPECT_EQ(g_disconnect, std::vector<uint32_t>{0});
    EXPECT_EQ(usb_ctrl_State(), 6);
}

TEST_F(UsbCtrl, TwoConfigurationsRestartTheClassWithTheMemoryCardSlotsState) {
    STG_SetValue(0, STG_PARAM_ID_USB_CONNECTION, 1);
    card_notice(0x7006, {1, 0, 0, 0, 0, 0});  // slot 0 ready, slot 1 empty
    ASSERT_EQ(USB_CTRL_ReqConnect(on_connect), 0);
    usb_ctrl_RunPending();
    ASSERT_EQ(usb_ctrl_State(), 4);
    usb_host_configure(0);
    usb_ctrl_RunPending();
    EXPECT_EQ(usbgmscif_host_media_status(0), USBGMSCIF_MEDIA_PRESENT);
    notices();
    // The function goes away and comes back with the host's second choice.
    usbgmscif_host_ready(2);
    EXPECT_EQ(usbgmscif_host_media_status(0), 0u);
    usb_host_configure(0);
    usb_ctrl_RunPending();
    EXPECT_EQ(usbgmscif_host_media_status(0), USBGMSCIF_MEDIA_PRESENT) << "the unit announced again";
    EXPECT_EQ(usb_msc_Unit(0).busy, 0);
    std::vector<Notice> n = notices();
    EXPECT_TRUE(n.empty()) << "the same class again: no new notice";
    EXPECT_EQ(usb_ctrl_State(), 4);
}

TEST_F(UsbCtrl, ACardPulledWhileConnectedIsReportedOnceApplied) {
    STG_SetValue(0, STG_PARAM_ID_MEMORY_CARD, 1);
    connect();
    usb_host_configure(0);
    usb_ctrl_RunPending();
    notices();
    card_notice(0x7005, {0});
    usb_ctrl_RunPending();
    EXPECT_EQ(usb_ctrl_State(), 4);
    EXPECT_EQ(usbgmscif_host_media_status(0), USBGMSCIF_MEDIA_ABSENT);
    std::vector<Notice> n = notices();
    ASSERT_EQ(n.size(), 1u);
    EXPECT_EQ(n[0].code, 0x7050);
    EXPECT_EQ(n[0].value, 0);
}

// A card mounted or pulled while connected, before any host configured the device (the
// service tool's cable): the change waits in the unit's queue for a library that is not
// ready, and the disconnect asked meanwhile has the first class of the list flush it, whose
// answer starts the stop: the disconnect is answered 0 and the lock clears. Before, only an
// active class was flushed; with none, nothing answered and the disconnect waited for ever.
TEST_F(UsbCtrl, ADisconnectWhileACardChangeWaitsForAnUnconfiguredHostIsAnswered) {
    struct Case {
        uint16_t code;
        std::vector<uint8_t> data;
        size_t removals;  // notices 0x7050
    };
    const Case cases[] = {{0x7004, {0, 0, 0, 0}, 0}, {0x7005, {0}, 1}};
    STG_SetValue(0, STG_PARAM_ID_MEMORY_CARD, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        connect();
        ASSERT_EQ(usb_ctrl_State(), 4);
        ASSERT_FALSE(usb_msc_Initialised());
        card_notice(c.code, c.data);
        usb_ctrl_RunPending();
        ASSERT_EQ(usb_ctrl_State(), 5) << "the change waits for the unit";
        notices();
        rl_factor();
        ASSERT_EQ(USB_CTRL_ReqDisconnect(on_disconnect), 0);
        usb_ctrl_RunPending();
        EXPECT_EQ(g_disconnect, std::vector<uint32_t>{0});
        EXPECT_EQ(usb_ctrl_State(), 2);
        EXPECT_EQ(rl_factor(), 0);
        std::vector<Notice> n = notices();
        EXPECT_EQ(size_t(std::count_if(n.begin(), n.end(), [](const Notice& x) { return x.code == 0x7050; })), c.removals);
        ASSERT_EQ(USB_CTRL_Term(), 0);
        usb_ctrl_RunPending();
        if (usb_ctrl_mscStart.info.queueId >= 0) msgctl(usb_ctrl_mscStart.info.queueId, IPC_RMID, nullptr);
        usb_ctrl_mscStart.info.queueId = -1;
        usb_ctrl_ResetForTest();
        ASSERT_EQ(USB_CTRL_Init(), 0);
        g_connect.clear();
        g_disconnect.clear();
    }
}

TEST_F(UsbCtrl, AChangeTheUnitCannotApplyIsNotice9AndNoConfigurationIsNotice8) {
    connect();
    usb_host_configure(0);
    usb_ctrl_RunPending();
    notices();
    usb_ctrl_send(USB_EV_CONNECT_TIMEOUT, USB_CTRL_NO_VALUE, nullptr, 0);
    usb_ctrl_RunPending();
    std::vector<Notice> n = notices();
    ASSERT_EQ(n.size(), 1u);
    EXPECT_EQ(n[0].code, 0x700A);
    EXPECT_EQ(n[0].value, 8) << "no configuration in time";
    EXPECT_EQ(usb_ctrl_State(), 4) << "the connection stays up";
    usbgmscif_host_fault(1, false, 3);
    card_notice(0x7005, {0});
    usb_ctrl_RunPending();
    n = notices();
    ASSERT_FALSE(n.empty());
    EXPECT_EQ(n.back().code, 0x700A);
    EXPECT_EQ(n.back().value, 9);
}

TEST_F(UsbCtrl, TheConnectTimerGivesNotice8TenSecondsAfterTheStartUnlessTheHostConfigures) {
    SYS_TIMER_Init();
    // The timer manager's ticks of 10 ms, one a cycle; the connection was started at 0.
    auto ticks = [](int n) {
        for (int i = 0; i < n; ++i) sys_timer_Cycle(-1);
        usb_ctrl_RunPending();
    };
    auto count_8 = [] {
        int n = 0;
        for (const Notice& x : notices()) n += x.code == 0x700A && x.value == 8;
        return n;
    };
    connect();
    notices();
    ticks(999);
    EXPECT_EQ(count_8(), 0) << "9.99 s";
    ticks(1);
    EXPECT_EQ(count_8(), 1) << "10 s without a configuration";
    ticks(1000);
    EXPECT_EQ(count_8(), 0) << "once";
    EXPECT_EQ(usb_ctrl_State(), 4) << "the connection stays up";
    ASSERT_EQ(USB_CTRL_ReqDisconnect(on_disconnect), 0);
    usb_ctrl_RunPending();

    // Configured in time: the timer is stopped.
    ASSERT_EQ(USB_CTRL_ReqConnect(on_connect), 0);
    usb_ctrl_RunPending();
    ticks(500);
    usb_host_configure(0);
    usb_ctrl_RunPending();
    notices();
    ticks(1000);
    EXPECT_EQ(count_8(), 0);
}

TEST_F(UsbCtrl, TheBusEventsAreNoticesAndTheProductStringIsTheModelName) {
    usb_host_plug(1);
    usb_host_unplug();
    usb_ctrl_RunPending();
    std::vector<Notice> n = notices();
    ASSERT_EQ(n.size(), 2u);
    EXPECT_EQ(n[0].value, 10);
    EXPECT_EQ(n[1].value, 11);
    connect();
    char model[16] = {};
    SYS_GetModelName(model);
    model[15] = 0;
    EXPECT_STREQ(usb_host_product_string(), model);
}

// Mailbox 15 has six slots and its senders never wait for one: the plug-in and plug-out
// that find it full are still handled, after what was there, in order.
TEST_F(UsbCtrl, BusEventsThatFindTheMailboxFullAreHandledInOrder) {
    for (int i = 0; i < 6; ++i) EXPECT_EQ(USB_CTRL_ClassMediaReq(0, 0), 0);  // unhandled while idle
    usb_host_plug(1);
    usb_host_unplug();
    usb_host_plug(1);
    EXPECT_EQ(usb_ctrl_RunPending(), 9);
    std::vector<Notice> n = notices();
    ASSERT_EQ(n.size(), 3u);
    EXPECT_EQ(n[0].value, 10);
    EXPECT_EQ(n[1].value, 11);
    EXPECT_EQ(n[2].value, 10);
    usb_host_unplug();
    EXPECT_EQ(usb_ctrl_RunPending(), 1) << "the mailbox is used again once the overflow is empty";
    n = notices();
    ASSERT_EQ(n.size(), 1u);
    EXPECT_EQ(n[0].value, 11);
}

TEST_F(UsbCtrl, WithoutTheLibraryTheStartFailsAndTheConnectIsAnswered5) {
    ASSERT_EQ(USB_CTRL_Term(), 0);
    usb_ctrl_RunPending();
    EXPECT_EQ(USB_CTRL_Term(), 2);
    connect();
    EXPECT_EQ(g_connect, std::vector<uint32_t>{5});
    EXPECT_EQ(usb_ctrl_State(), 3);
    ASSERT_EQ(USB_CTRL_ReqDisconnect(on_disconnect), 0);
    usb_ctrl_RunPending();
    EXPECT_EQ(g_disconnect, std::vector<uint32_t>{5});
    EXPECT_EQ(usb_ctrl_State(), 2);
    ASSERT_EQ(USB_CTRL_Init(), 0);
}

}  // namespace usb_ctrl_test
