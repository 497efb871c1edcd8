// The still-image class through USB connection control: "USB_CONNECTION" 2 starts the PTP
// camera functions and the print function; a printer on the cable finds the camera, print
// control takes its capabilities and a print request reaches it as a job; card changes are
// StoreAdded and StoreRemoved.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "app/core/cmn.h"
#include "app/evnt/evnt_mgr.h"
#include "app/stg/stg.h"
#include "app/sys/sys_timer.h"
#include "connect/dps/dps_client.h"
#include "connect/prtctrl/prt_ctrl.h"
#include "connect/ptp/ptp_api.h"
#include "connect/ptp/ptp_dsc.h"
#include "connect/usbctrl/usb_ctrl.h"
#include "connect/usbctrl/usb_ctrl_local.h"
#include "connect/usbctrl/usb_ctrl_sic.h"
#include "platform/bkup/bkup.h"
#include "platform/sys/sys.h"
#include "platform/usb/ptpt.h"
#include "platform/usb/ptpt_usb.h"
#include "platform/usb/usbif.h"
#include "sim/printer/dps_printer.h"
#include "sim/testkit/testkit.h"

namespace usb_sic_test {

std::vector<uint32_t> g_connect, g_disconnect;
// Returning 0 accepts the outcome. A nonzero answer to a disconnect would hold the state table at
// 6, and the waits for state 2 would run out.
int32_t on_connect(const uint32_t* result) {
    g_connect.push_back(*result);
    return 0;
}
int32_t on_disconnect(const uint32_t* result) {
    g_disconnect.push_back(*result);
    return 0;
}

// The timer and print control tasks run on threads of their own, while connection control has none
// here: its mailbox moves only when the test thread calls pump() or usb_ctrl_RunPending().
class UsbStillImage : public ::testing::Test {
protected:
    void SetUp() override {
        testkit::fresh_machine(::testing::UnitTest::GetInstance()->current_test_info()->name());
        ptpt_select_usb(false);  // the printer on the transport's loopback
        CMN_CreateOsalObjects();
        CMN_Setconf_Param();
        // The store must run before the settings are used: stopped, it would refuse the
        // USB_CONNECTION write at the end of this setup.
        ASSERT_EQ(Bkup_init(), 0);
        ASSERT_EQ(Bkup_start(), 0);
        ASSERT_EQ(STG_Init(), STG_OK);
        usb_blog_Reset();
        usb_sic_Register();
        usb_ctrl_ResetForTest();
        start_thread([](void*) -> void* {
            tsk_sys_timer_mgr();
            return nullptr;
        });
        start_thread([](void*) -> void* {
            tsk_prt_ctrl();
            return nullptr;
        });
        ASSERT_EQ(USB_CTRL_Init(), 0);
        ASSERT_EQ(STG_SetValue(0, STG_PARAM_ID_USB_CONNECTION, 2), 0);
    }
    void TearDown() override {
        printer_.stop();
        // Reached with state 4 when a case stopped at a failed assertion; the connection is then
        // taken down before the module ends.
        if (usb_ctrl_State() == 4) {
            USB_CTRL_ReqDisconnect(on_disconnect);
            pump([] { return usb_ctrl_State() == 2; });
        }
        USB_CTRL_Term();
        usb_ctrl_RunPending();
        usb_ctrl_ResetForTest();
        usb_sic_Reset();
        // Cleared after the disconnect above, whose completion still adds to g_disconnect.
        g_connect.clear();
        g_disconnect.clear();
        // The timer and print control tasks end with the case's machine: neither serves the
        // next case's mailboxes.
        testkit::end_machine();
    }
    static void start_thread(void* (*entry)(void*)) {
        sys::ThreadHandle h;
        ASSERT_EQ(sys::thread_create(&h, {}, entry, nullptr), 0);
    }
    // Runs connection control's mailbox on this thread until `done` holds.
    template <typename Pred>
    static bool pump(Pred done, uint32_t ms = 30000) {
        // The default 30000 ms gives 3000 rounds of 10 ms. The mailbox is emptied before each
        // check, so a message posted just before the call is handled before `done` is first asked.
        for (uint32_t i = 0; i < ms / 10; ++i) {
            usb_ctrl_RunPending();
            if (done()) return true;
            sys::sleep_ns(10000000);
        }
        // One more look after the last sleep, since another thread may have met the condition
        // meanwhile.
        return done();
    }
    static void card_notice(uint16_t code, std::vector<uint8_t> data) {
        uint8_t record[28] = {};
        // The code sits at offset 2 and the data from 4, which leaves room for at most 24 data
        // bytes.
        std::memcpy(record + 2, &code, 2);
        std::memcpy(record + 4, data.data(), data.size());
        EXPECT_EQ(USB_CTRL_SendEventNotifyCb(record), 0);
    }
    // The first parameter of a PTP event container, little-endian after its 12-byte header. A
    // container too short to hold one gives 0.
    static uint32_t event_param(const std::vector<uint8_t>& e) {
        if (e.size() < 16) return 0;
        // The top byte is widened before the shift, as 0x80 or more shifted by 24 would not fit an
        // int.
        return uint32_t(e[12] | e[13] << 8 | e[14] << 16 | uint32_t(e[15]) << 24);
    }
    sys::AttachThread attach_;
    sim::DpsPrinter printer_;
};

TEST_F(UsbStillImage, APrinterOnTheCableIsFoundAndPrintsAJobAndTheCardComesAndGoes) {
    card_notice(0x7006, {1, 0, 0, 0, 0, 0});
    ASSERT_EQ(USB_CTRL_ReqConnect(on_connect), 0);
    ASSERT_TRUE(pump([] { return usb_ctrl_State() == 4; })) << int(usb_ctrl_State());
    EXPECT_EQ(g_connect, std::vector<uint32_t>{0});
    EXPECT_TRUE(ptp_dsc_Running());
    EXPECT_EQ(prt_ctrl_State(), 1);
    EXPECT_EQ(DPSC_Init(), 3) << "the print function started the client";
    usb_host_configure(0);
    // A condition that never holds: this just serves the mailbox for ten rounds, about 100 ms, so
    // the result is ignored.
    pump([] { return false; }, 100);
    printer_.start(sim::PrinterScript{});
    ASSERT_TRUE(pump([] { return prt_ctrl_State() == 2; })) << "print control never took the capabilities";
    // Names the next image to print. The counter is static because the lambda captures nothing;
    // `later` 0 starts it over, so two calls give folder 100 with files 1 and 2, the handles
    // expected from the printer below.
    auto next = [](uint32_t, uint32_t later, PrtCtrlImage* out) -> int32_t {
        static uint16_t file = 0;
        if (later == 0) file = 0;
        *out = PrtCtrlImage{100, ++file};
        return 0;
    };
    auto date = [](uint32_t, char* out) -> int32_t {
        std::strcpy(out, "2026:12:16 10:30:00");
        return 0;
    };
    PrtCtrlPrintReq req{next, date, 2, {0, 0}};
    ASSERT_EQ(PRT_CTRL_Print(&req), 0);
    ASSERT_TRUE(pump([this] { return printer_.jobs() == 1; }, 120000));
    EXPECT_EQ(printer_.jobFiles(), (std::vector<uint32_t>{ptp_dsc_EncodeHandle(0, 100, 1),
                                                         ptp_dsc_EncodeHandle(0, 100, 2)}));

    // The printer goes; a PC reads the events now. The card goes: StoreRemoved of the
    // storage the last StoreAdded named; it comes back: StoreAdded.
    printer_.stop();
    std::vector<uint8_t> e;
    // Drops the events left from the printer's session, until none arrives for 50 ms; otherwise
    // one of them would be taken for the StoreRemoved awaited next.
    while (ptpt_host_read_event(e, 50)) {
    }
    for (uint16_t expect : {0x4005, 0x4004}) {
        SCOPED_TRACE(expect);
        if (expect == 0x4005) card_notice(0x7005, {0});
        else card_notice(0x7004, {0, 0, 0, 0});
        // The state is already 4 before the notice. The wait still works because pump() handles
        // the notice first, and a change not yet applied shows as state 5.
        ASSERT_TRUE(pump([] { return usb_ctrl_State() == 4; }));
        ASSERT_TRUE(ptpt_host_read_event(e, 5000));
        ASSERT_GE(e.size(), 16u);
        EXPECT_EQ(e[6] | e[7] << 8, expect);
        EXPECT_EQ(event_param(e), 0x00010001u);
    }
    ASSERT_EQ(USB_CTRL_ReqDisconnect(on_disconnect), 0);
    ASSERT_TRUE(pump([] { return usb_ctrl_State() == 2; })) << int(usb_ctrl_State()) << " " << int(prt_ctrl_State());
    EXPECT_EQ(g_disconnect, std::vector<uint32_t>{0});
    EXPECT_FALSE(ptp_dsc_Running());
    // A return of 0 means this call itself started the client, so it has to be ended again below.
    EXPECT_EQ(DPSC_Init(), 0) << "the print function's stop ended the client";
    DPSC_Term();
}

}  // namespace usb_sic_test
