// The wireless-card status server on the simulated wireless SD card: initialise and
// finalise, the upload setting, the worker's reports to the application and the event
// manager, a card that never answers, the lock the screens read the status under, and the
// test console.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "app/core/cmn.h"
#include "app/stg/stg.h"
#include "fs/efsrv/efsrv.h"
#include "fs/eyefi/eyefi.h"
#include "fs/fsys/tests/fsys_fixture.h"
#include "mprsrv/src/mediadb/mprsrv_mediadb.h"
#include "platform/bkup/bkup.h"
#include "platform/sys/sys.h"
#include "sim/cardslot/wireless.h"
#include "sim/testkit/testkit.h"

namespace efsrv_test {

constexpr int64_t kMs = 1000000;
constexpr uint32_t kUploadItem = 0x0210F300;  // setting 220, the current slot

// A wireless SD card mounted as drive B, the media state saying so, the card function on.
void wireless_card(const char* name, uint8_t upload, const sim::WirelessCardControls& k = {}) {
    fsystest::machine(name);
    fsystest::fat_image("ef.img", 16, 64);
    sim::CardProfile profile;
    profile.kind = sim::CardKind::Sd;
    profile.erase_sectors = 8192;
    profile.wireless = true;
    fsystest::insert(sim::CardKind::Sd, "ef.img", &profile);
    sim::wireless_set_controls(k);
    fsystest::init_fsys();
    ASSERT_EQ(fsystest::mount("/dev/mmca", FSYS_MOUNT_LETTER('B')), 'B');
    ASSERT_EQ(Bkup_write(EFSRV_ACTIVE_ITEM, 1), 0);
    ASSERT_EQ(Bkup_write(kUploadItem, upload), 0);
    mprsrv_SetMediaStateRecord(MprsrvMediaStateRecord{0x8400, 2});
}

struct AppEvent {
    uint16_t source, event;
    EFSrvStatus status;
};

std::vector<AppEvent> app_events() {
    std::vector<AppEvent> out;
    uint8_t m[128];
    while (CMN_RcvMbfTmo(4, m, 0) > 0) {
        uint16_t head[4];
        std::memcpy(head, m, sizeof head);
        EXPECT_EQ(head[0], 0x101);
        AppEvent e{head[2], head[3], {}};
        std::memcpy(&e.status, m + 8, 4);
        out.push_back(e);
    }
    return out;
}

// The APO flags sent to the event manager.
std::vector<uint8_t> apo_flags() {
    std::vector<uint8_t> out;
    uint8_t m[32];
    while (CMN_RcvMbfTmo(5, m, 0) > 0) {
        uint16_t head[2];
        std::memcpy(head, m, sizeof head);
        EXPECT_EQ(head[0], EFSRV_SOURCE);
        EXPECT_EQ(head[1], EFSRV_EVENT_APO);
        out.push_back(m[4]);
    }
    return out;
}

EFSrvStatus status() {
    EFSrvStatus s{};
    EFSrv_GetStatus(&s);
    return s;
}

bool same(const EFSrvStatus& a, const EFSrvStatus& b) { return std::memcmp(&a, &b, 4) == 0; }

size_t status_requests() {
    size_t n = 0;
    for (const sim::WirelessRequest& r : sim::wireless_requests()) n += r.bytes[0] == 's' ? 1 : 0;
    return n;
}

TEST(EFSrv, AnUploadCapableCardWithUploadOnRunsItsWorkerAndEachNewStateIsPostedOnce) {
    wireless_card("efsrv-on", EFSRV_UPLOAD_ON_VALUE);
    sys::AttachThread attach;
    EXPECT_EQ(EFSrv_IsCardActive(), 1);
    ASSERT_EQ(EF_Initialize(EFSrv_CardDrivePath()), 0);
    EXPECT_STREQ(EFSrv_CardDrivePath(), "B:");
    EXPECT_TRUE(same(status(), EFSrvStatus{3, 153, 1, 1}));
    EXPECT_EQ(sim::wireless_written_param(EYEFI_PARAM_UPLOAD), 1) << "upload switched on";
    std::vector<AppEvent> events = app_events();
    ASSERT_EQ(events.size(), 2u) << "at the start and at the end";
    EXPECT_EQ(events[0].source, EFSRV_SOURCE);
    EXPECT_EQ(events[0].event, EFSRV_EVENT_STATUS);
    EXPECT_TRUE(same(events[1].status, EFSrvStatus{3, 153, 1, 1}));
    EXPECT_EQ(EF_Initialize("B:"), 3) << "once";
    EXPECT_TRUE(app_events().empty());

    // The worker: state 3 (status 4 with parameter 11) sends APO flag 1, the same state
    // again nothing, the next state flag 0.
    sim::WirelessCardControls k;
    k.status = 4;
    k.param11 = 1;
    sim::wireless_set_controls(k);
    sys::sleep_ns(10500 * kMs);
    events = app_events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_TRUE(same(events[0].status, EFSrvStatus{5, 3, 1, 1}));
    EXPECT_EQ(apo_flags(), (std::vector<uint8_t>{1}));
    sys::sleep_ns(30000 * kMs);
    EXPECT_GE(status_requests(), 2u);
    EXPECT_TRUE(app_events().empty()) << "a repeated state posts nothing";
    EXPECT_TRUE(apo_flags().empty());
    k.status = 0;
    k.param11 = 1;
    sim::wireless_set_controls(k);
    sys::sleep_ns(30000 * kMs);
    events = app_events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_TRUE(same(events[0].status, EFSrvStatus{6, 1, 1, 1}));
    EXPECT_EQ(apo_flags(), (std::vector<uint8_t>{0}));
    // A card error (status 6) ends the reports: life 2, mode 1.
    k.status = 6;
    sim::wireless_set_controls(k);
    sys::sleep_ns(15000 * kMs);
    EXPECT_TRUE(same(status(), EFSrvStatus{1, 5, 1, 2}));
    app_events();
    apo_flags();
    EFSrv_EventCallback(0, nullptr);
    EXPECT_TRUE(app_events().empty()) << "not while life is 2";

    EXPECT_EQ(EF_Finalize(), 0);
    EXPECT_TRUE(same(status(), EFSrvStatus{1, 153, 0, 0}));
    EXPECT_EQ(apo_flags(), (std::vector<uint8_t>{0}));
    size_t polls = status_requests();
    sys::sleep_ns(40000 * kMs);
    EXPECT_EQ(status_requests(), polls) << "the worker stopped";
    EXPECT_EQ(EF_Finalize(), 2);
}

TEST(EFSrv, WithTheUploadSettingOffTheCardIsSwitchedOffAndNoWorkerRuns) {
    wireless_card("efsrv-off", 0);
    sys::AttachThread attach;
    ASSERT_EQ(EF_Initialize("B:"), 0);
    EXPECT_TRUE(same(status(), EFSrvStatus{2, 153, 1, 1}));
    EXPECT_EQ(sim::wireless_written_param(EYEFI_PARAM_UPLOAD), 0);
    sys::sleep_ns(40000 * kMs);
    EXPECT_EQ(status_requests(), 0u) << "no worker";

    // The setting turned on through the store's listener: the worker starts.
    app_events();
    StgNotifyView change{};
    change.id = EFSRV_UPLOAD_SETTING;
    change.new_value = EFSRV_UPLOAD_ON_VALUE;
    EXPECT_EQ(EFSrv_SettingChanged(&change), STG_OK_NOSYNC);
    EXPECT_EQ(sim::wireless_written_param(EYEFI_PARAM_UPLOAD), 1);
    EXPECT_TRUE(same(status(), EFSrvStatus{3, 153, 1, 1}));
    sys::sleep_ns(10500 * kMs);
    EXPECT_EQ(status_requests(), 1u);
    // And off again: worker stopped, APO flag 0, mode 2.
    apo_flags();
    change.new_value = 0;
    EFSrv_SettingChanged(&change);
    EXPECT_EQ(sim::wireless_written_param(EYEFI_PARAM_UPLOAD), 0);
    EXPECT_EQ(apo_flags(), (std::vector<uint8_t>{0}));
    EXPECT_EQ(status().mode, 2);
    sys::sleep_ns(40000 * kMs);
    EXPECT_EQ(status_requests(), 1u);
    // Another setting changes nothing; neither does a card that is not the medium.
    change.id = 219;
    change.new_value = EFSRV_UPLOAD_ON_VALUE;
    EFSrv_SettingChanged(&change);
    EXPECT_EQ(status().mode, 2);
    mprsrv_SetMediaStateRecord(MprsrvMediaStateRecord{0x8400, 0});
    EXPECT_EQ(EFSrv_IsCardActive(), 0);
    EXPECT_EQ(EFSrv_SetUpload(1), 0);
    EXPECT_EQ(status().mode, 2);
    EXPECT_EQ(EF_Finalize(), 0);
}

struct InitCall {
    int32_t result = -1;
};

void* initialize_thread(void* arg) {
    static_cast<InitCall*>(arg)->result = EF_Initialize("B:");
    return nullptr;
}

TEST(EFSrv, ASilentCardFailsItsStartWhileTheStatusStaysReadable) {
    sim::WirelessCardControls silent;
    silent.silent = true;
    wireless_card("efsrv-silent", EFSRV_UPLOAD_ON_VALUE, silent);
    sys::AttachThread attach;
    InitCall call;
    sys::ThreadHandle thread = nullptr;
    sys::ThreadAttr attr;
    attr.name = "init";
    int64_t t0 = sys::monotonic_ns();
    ASSERT_EQ(sys::thread_create(&thread, attr, initialize_thread, &call), 0);
    sys::sleep_ns(5000 * kMs);
    // The card's open takes seconds; the screens' reads never wait for it.
    int64_t before = sys::monotonic_ns();
    EXPECT_TRUE(same(status(), EFSrvStatus{3, 153, 0, 1}));
    EXPECT_EQ(sys::monotonic_ns(), before);
    EXPECT_EQ(app_events().size(), 1u) << "posted when the open began, not held under the lock";
    ASSERT_EQ(sys::thread_join(thread), 0);
    EXPECT_EQ(call.result, 1);
    EXPECT_GE(sys::monotonic_ns() - t0, 12000 * kMs);
    EXPECT_LT(sys::monotonic_ns() - t0, 12500 * kMs);
    EXPECT_TRUE(same(status(), EFSrvStatus{1, 153, 0, 3}));
    size_t requests = sim::wireless_requests().size();
    EXPECT_EQ(requests, 1u);
    EXPECT_EQ(EF_Initialize("B:"), 3) << "stays failed: the card is not touched again";
    sys::sleep_ns(60000 * kMs);
    EXPECT_EQ(sim::wireless_requests().size(), requests);
    EXPECT_EQ(EF_Finalize(), 2);
    EXPECT_EQ(status().life, 0);
}

TEST(EFSrv, TheBatteryLevelStartsAndStopsTheCardAndTheConsoleDrivesTheServer) {
    wireless_card("efsrv-console", EFSRV_UPLOAD_ON_VALUE);
    sys::AttachThread attach;
    const uint8_t full[4] = {0, 0, 15, 0}, low[4] = {0, 0, 10, 0}, middle[4] = {0, 0, 12, 0};
    EXPECT_EQ(EFSrv_BatteryCheck(middle), 0);
    EXPECT_EQ(status().life, 0);
    EXPECT_EQ(EFSrv_BatteryCheck(full), 0);
    EXPECT_EQ(status().life, 1);
    FsysStat st;
    EXPECT_EQ(Fsys_Stat("B:/EyeFi/RSPC", &st), 0) << "on the card's own drive";
    EXPECT_EQ(EFSrv_BatteryCheck(middle), 0);
    EXPECT_EQ(EFSrv_BatteryCheck(low), 0);
    EXPECT_EQ(status().life, 0);

    auto run = [](std::vector<const char*> argv) { return EFSrv_DbgMenu(int32_t(argv.size()), argv.data()); };
    EXPECT_EQ(apo_flags(), (std::vector<uint8_t>{0})) << "from the stop";
    EXPECT_EQ(run({"help"}), 19);
    EXPECT_EQ(run({"nosuch"}), 19);
    EXPECT_EQ(EFSrv_DbgMenu(0, nullptr), 19);
    EXPECT_EQ(run({"ver"}), 0);
    app_events();
    EXPECT_EQ(run({"setstatus", "4"}), 0);
    EXPECT_EQ(status().cardState, 4);
    EXPECT_EQ(run({"setstatus", "9"}), 0);
    EXPECT_EQ(status().cardState, 153) << "0-6, else 153";
    EXPECT_TRUE(app_events().empty());
    EXPECT_EQ(run({"eventsend", "2"}), 0);
    std::vector<AppEvent> events = app_events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].status.cardState, 2);
    testing::internal::CaptureStdout();
    EXPECT_EQ(run({"getstatus"}), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "EFSrv status: mode 3, card state 2, upload capable 0, life 0\n");
    EXPECT_EQ(run({"initialize"}), 0);
    EXPECT_EQ(run({"initialize"}), 3);
    EXPECT_EQ(run({"apo", "1"}), 0);
    EXPECT_EQ(apo_flags(), (std::vector<uint8_t>{1}));
    EXPECT_EQ(run({"emenu", "0"}), 0);
    EXPECT_EQ(status().mode, 2);
    EXPECT_EQ(run({"eventcb", "3"}), 0);
    EXPECT_EQ(status().mode, 5);
    EXPECT_EQ(run({"isE"}), 0);
    EXPECT_EQ(run({"lowbat", "5"}), 0);
    EXPECT_EQ(status().life, 0);
    EXPECT_EQ(run({"finalize"}), 2);
    EXPECT_EQ(run({"exit"}), 0);
}

}  // namespace efsrv_test
