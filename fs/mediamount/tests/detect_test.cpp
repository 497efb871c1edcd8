// Media detection end to end on the simulated slots: the observer's debounce, the status
// word with its removal count, the callbacks around exchanges, the notices to the mount
// layer and the glue, the rejects, the log records and the front end's refusals.
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "fs/fsys/cardglue.h"
#include "fs/fsys/tests/fsys_fixture.h"
#include "fs/mediamount/mediamount.h"
#include "platform/bkup/bkup.h"
#include "platform/sys/sys.h"
#include "sim/cardslot/cardslot.h"
#include "sim/testkit/testkit.h"

using namespace fsystest;
using sim::CardKind;

namespace {

struct Call {
    std::string device;
    uint16_t status;
    int64_t ns;
};
std::mutex s_calls_mutex;
std::vector<Call> s_calls;

int32_t record(const char* device, uint16_t status) {
    std::lock_guard<std::mutex> guard(s_calls_mutex);
    s_calls.push_back({device, status, sys::monotonic_ns()});
    return 0;
}

std::vector<Call> calls() {
    std::lock_guard<std::mutex> guard(s_calls_mutex);
    return s_calls;
}

// Waits (simulated time) until `n` callbacks have come; false after `ms`.
bool wait_calls(size_t n, int ms = 2000) {
    for (int waited = 0; waited < ms; waited += 5) {
        if (calls().size() >= n) return true;
        sys::sleep_ns(5 * 1000000ll);
    }
    return calls().size() >= n;
}

class Detect : public ::testing::Test {
protected:
    void start(const char* name, int32_t fake_mode) {
        machine(name);
        {
            std::lock_guard<std::mutex> guard(s_calls_mutex);
            s_calls.clear();
        }
        // Adjustment item 195 (set 195) holds the fake mode that Fsys_Init applies.
        ASSERT_EQ(Bkup_write(0x01031000, uint32_t(fake_mode)), 0);
        ASSERT_EQ(Fsys_Init(), 0);
        ASSERT_EQ(MediaDetect_GetFakeMode(), fake_mode);
        fat_image("vx.img", 16, 16);
        fat_image("sd.img", 16, 16);
    }
    // Detection's worker and observer, and any thread of the case, end with its machine.
    void TearDown() override { testkit::end_machine(); }
    sys::AttachThread attach_;
};

TEST_F(Detect, AVxCardIsSeenAfterTwoStableSamplesAndItsRemovalCounts) {
    start("detect-vx", 0);
    EXPECT_EQ(MediaDetect_StartInOutDetect("/dev/vx", record), 0);
    EXPECT_EQ(MediaDetect_StartInOutDetect("/dev/mmca", record), 0);
    EXPECT_EQ(MediaDetect_CheckInOutDetect("/dev/vx"), 1);
    int64_t t0 = sys::monotonic_ns();
    ASSERT_EQ(sim::cardslot_insert(CardKind::Vx, "vx.img"), "");
    ASSERT_TRUE(wait_calls(1));
    Call in = calls()[0];
    EXPECT_EQ(in.device, "/dev/vx");
    EXPECT_EQ(in.status, 0x0001);
    EXPECT_GE(in.ns - t0, 50 * 1000000ll) << "two samples 50 ms apart";
    EXPECT_LE(in.ns - t0, 100 * 1000000ll);
    EXPECT_EQ(MediaMountVX_GetMediaExist(), 1);

    // A bounce of one sample period between two samples is never published.
    sys::sleep_until_ns(in.ns + 1025 * 1000000ll);
    sim::cardslot_detect_glitch(CardKind::Vx, 50);
    sys::sleep_ns(400 * 1000000ll);
    EXPECT_EQ(calls().size(), 1u);

    uint64_t rejects = sim::cardslot_counters(CardKind::Vx).rejects;
    sim::cardslot_remove(CardKind::Vx);
    ASSERT_TRUE(wait_calls(2));
    EXPECT_EQ(calls()[1].status, 0x0100) << "present clear, removal count 1";
    EXPECT_EQ(MediaMountVX_GetMediaExist(), 0);
    EXPECT_GT(sim::cardslot_counters(CardKind::Vx).rejects, rejects);
    ASSERT_EQ(sim::cardslot_insert(CardKind::Vx, "vx.img"), "");
    ASSERT_TRUE(wait_calls(3));
    EXPECT_EQ(calls()[2].status, 0x0101) << "present again, count kept";
    EXPECT_EQ(MediaDetect_GetInOutDetectStatus("/dev/vx"), 0x0101);

    // Fake mode 0 watches the VX line only: an SD card stays unseen.
    sim::cardslot_remove(CardKind::Vx);
    ASSERT_TRUE(wait_calls(4));
    ASSERT_EQ(sim::cardslot_insert(CardKind::Sd, "sd.img"), "");
    sys::sleep_ns(300 * 1000000ll);
    EXPECT_EQ(calls().size(), 4u);
    EXPECT_EQ(MediaDetect_GetInOutDetectStatus("/dev/mmca") & 1, 0);

    // Start, then the callbacks: event 1 per medium, 5 and 6 around each callback, with the
    // status word; the VX records are mirrored to the log device.
    std::vector<std::vector<uint8_t>> recs = area_records(MML_AREA_DETECT);
    ASSERT_GE(recs.size(), 2u + 2 * 4);
    EXPECT_EQ(recs[0][0], 0x01);
    EXPECT_EQ(recs[1][0], 0x31) << "the SD/MMC medium logs as id 3";
    EXPECT_EQ(recs[2], (std::vector<uint8_t>{0x05, 0, 0, 0x01, 0x00}));
    EXPECT_EQ(recs[3], (std::vector<uint8_t>{0x06, 0, 0, 0x01, 0x00}));
    EXPECT_EQ(recs[4], (std::vector<uint8_t>{0x05, 0, 0, 0x00, 0x01}));
    size_t mirrored = 0;
    for (const Mirror& m : mirror_records())
        if (m.area == MML_AREA_DETECT) ++mirrored;
    EXPECT_EQ(mirrored, recs.size());
}

TEST_F(Detect, ASwapWithoutAnEmptySampleGivesTheOldMediumAGoneCallbackThenTheNewOneItsOwn) {
    start("detect-swap", 3);
    MediaDetect_StartInOutDetect("/dev/vx", record);
    MediaDetect_StartInOutDetect("/dev/mmca", record);
    ASSERT_EQ(sim::cardslot_insert(CardKind::Vx, "vx.img"), "");
    ASSERT_TRUE(wait_calls(1));
    sim::cardslot_remove(CardKind::Vx);
    ASSERT_EQ(sim::cardslot_insert(CardKind::Sd, "sd.img"), "");
    ASSERT_TRUE(wait_calls(3));
    std::vector<Call> c = calls();
    EXPECT_EQ(c[1].device, "/dev/vx");
    EXPECT_EQ(c[1].status, 0x0100);
    EXPECT_EQ(c[2].device, "/dev/mmca");
    EXPECT_EQ(c[2].status, 0x0101);
    EXPECT_EQ(MediaMountMMCP_GetMediaExist("/dev/mmca"), 1);
    EXPECT_EQ(MediaMountVX_GetMediaExist(), 0);
}

// Stopped (the power going off), the detection tells the client nothing, but a card that
// leaves is still rejected and its glue told it is gone: the card's driver must not wait for
// a card that is out.
TEST_F(Detect, ACardPresentAtStartIsReportedByTheStartAloneAndStopSilencesCallbacksNotTheReject) {
    start("detect-start", 0);
    ASSERT_EQ(sim::cardslot_insert(CardKind::Vx, "vx.img"), "");
    EXPECT_EQ(MediaDetect_StartInOutDetect("/dev/vx", record) & 1, 1);
    sys::sleep_ns(300 * 1000000ll);
    EXPECT_TRUE(calls().empty());
    EXPECT_EQ(MediaMountVX_GetMediaExist(), 1);
    EXPECT_EQ(MediaDetect_StopInOutDetect("/dev/vx") & 1, 1);
    EXPECT_EQ(MediaDetect_CheckInOutDetect("/dev/vx"), 0);
    const uint64_t rejects = sim::cardslot_counters(CardKind::Vx).rejects;
    sim::cardslot_remove(CardKind::Vx);
    sys::sleep_ns(300 * 1000000ll);
    EXPECT_TRUE(calls().empty());
    EXPECT_GT(sim::cardslot_counters(CardKind::Vx).rejects, rejects);
    EXPECT_EQ(MediaMountVX_GetMediaExist(), 0);
    // Stop without a mounted file system records the detail 2 in its "stop finished".
    std::vector<std::vector<uint8_t>> recs = area_records(MML_AREA_DETECT);
    ASSERT_GE(recs.size(), 3u);
    EXPECT_EQ(recs[1][0], 0x02);
    EXPECT_EQ(recs[2][0], 0x09);
    EXPECT_EQ(recs[2][1], 2);
}

// Each machine's detection is its own, as after a power cycle: a second machine's start
// samples its own slots (its worker and observer are made anew), finds no card, sees the one
// put in and says so once; the log of the first machine went with it.
TEST_F(Detect, TheNextMachinesDetectionSeesItsOwnSlotsFromAPowerOn) {
    start("detect-first", 0);
    ASSERT_EQ(sim::cardslot_insert(CardKind::Vx, "vx.img"), "");
    // The first machine sees its card, by the start itself or by its worker's samples soon
    // after (on a busy host the slot's line may settle after the start looked).
    MediaDetect_StartInOutDetect("/dev/vx", record);
    for (int i = 0; i < 100 && MediaMountVX_GetMediaExist() != 1; ++i) sys::sleep_ns(20 * 1000000ll);
    EXPECT_EQ(MediaMountVX_GetMediaExist(), 1);
    testkit::end_machine();

    start("detect-second", 0);
    EXPECT_EQ(MediaMountVX_GetMediaExist(), 0) << "no medium before the start looked";
    EXPECT_EQ(MediaDetect_CheckInOutDetect("/dev/vx"), 0) << "not started on this machine";
    EXPECT_EQ(MediaDetect_StartInOutDetect("/dev/vx", record), 0) << "the second machine's slot is empty";
    ASSERT_EQ(sim::cardslot_insert(CardKind::Vx, "vx.img"), "");
    ASSERT_TRUE(wait_calls(1));
    sys::sleep_ns(300 * 1000000ll);
    std::vector<Call> c = calls();
    ASSERT_EQ(c.size(), 1u);
    EXPECT_EQ(c[0].device, "/dev/vx");
    EXPECT_EQ(c[0].status, 0x0001);
    EXPECT_EQ(MediaMountVX_GetMediaExist(), 1);
    std::vector<std::vector<uint8_t>> recs = area_records(MML_AREA_DETECT);
    ASSERT_FALSE(recs.empty());
    EXPECT_EQ(recs[0][0], 0x01) << "this machine's log starts with its own start";
}

TEST_F(Detect, UnknownDevicesAndEmptyCategoriesAnswerZero) {
    start("detect-params", 0);
    EXPECT_EQ(MediaDetect_StartInOutDetect("/dev/hard", record), 0);
    EXPECT_EQ(MediaDetect_StartInOutDetect("/dev/none", record), 0);
    EXPECT_EQ(MediaDetect_StartInOutDetect(nullptr, record), 0);
    EXPECT_EQ(MediaDetect_StartKind2("/dev/vx", record), 0);
    EXPECT_EQ(MediaDetect_StartKind3("/dev/vx", record), 0);
    EXPECT_EQ(MediaDetect_CheckKind2("/dev/vx"), 0);
    EXPECT_EQ(MediaDetectCommon_SearchCallBackInfo(0x101, "/dev/hard"), nullptr);
    EXPECT_NE(MediaDetectCommon_SearchCallBackInfo(0x101, "/dev/mmcb"), nullptr);
}

}  // namespace
