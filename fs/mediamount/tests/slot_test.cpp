// The power and mount sequences of both slots on the simulated slots: the GPIO writes in
// order with their waits, the driver results and their retries, the log records, the
// interface parameters and the debug command.
#include <fcntl.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "fs/fsys/fsys_dep.h"
#include "fs/fsys/tests/fsys_fixture.h"
#include "fs/mediamount/mediamount.h"
#include "platform/posix/posix.h"
#include "platform/posix/sysv_queue.h"
#include "platform/sys/sys.h"
#include "sim/cardslot/cardslot.h"
#include "sim/testkit/testkit.h"
#include "sim/devices/devices.h"

std::string camera_test_built(const char* relative);

using namespace fsystest;
using sim::CardKind;

namespace {

constexpr int64_t kMs = 1000000;

class Slot : public ::testing::Test {
protected:
    void start(const char* name, CardKind kind, const sim::CardProfile* profile = nullptr, uint64_t sectors = 8192) {
        machine(name);
        ASSERT_EQ(Fsys_Init(), 0);
        blank_image("card.img", sectors);
        std::string e = profile ? sim::cardslot_insert(kind, "card.img", *profile) : sim::cardslot_insert(kind, "card.img");
        ASSERT_EQ(e, "");
        // What detection would have said.
        MediaMountVX_SetMediaExist("/dev/vx", kind == CardKind::Vx);
        MediaMountMMCP_SetMediaExist("/dev/mmca", kind == CardKind::Sd);
    }
    // The set-mode writes of one pin (or mask) since index `from`.
    static std::vector<sim::GpioModeWrite> writes(int32_t port, uint8_t pin, uint32_t mask, size_t from = 0) {
        std::vector<sim::GpioModeWrite> out;
        std::vector<sim::GpioModeWrite> all = sim::gpio_mode_history();
        for (size_t i = from; i < all.size(); ++i)
            if (all[i].port == port && all[i].pin == pin && all[i].mask == mask) out.push_back(all[i]);
        return out;
    }
    // Detection's worker and observer, and any thread of the case, end with its machine.
    void TearDown() override { testkit::end_machine(); }
    sys::AttachThread attach_;
};

std::vector<uint8_t> vx_log(int32_t result, int32_t detail, uint8_t last) {
    return {0, uint8_t(result), uint8_t(result >> 8), uint8_t(detail), uint8_t(detail >> 8), last};
}

TEST_F(Slot, VxPowersUpWithItsWaitsMountsAndARemountWaitsOutThePowerOffTime) {
    start("slot-vx", CardKind::Vx);
    int64_t t0 = sys::monotonic_ns();
    EXPECT_EQ(SequenceMediaMountVX("/dev/vx"), MEDIA_MOUNT_OK);
    EXPECT_GE(sys::monotonic_ns() - t0, 520 * kMs) << "20 ms after the first power-off, then 500 ms on";
    EXPECT_TRUE(sim::cardslot_driver_mounted(CardKind::Vx));
    std::vector<sim::GpioModeWrite> power = writes(0, 6, 0);
    ASSERT_EQ(power.size(), 2u);
    EXPECT_EQ(power[0].mode, MEDIA_GPIO_MODE_LOW) << "the slot starts off";
    EXPECT_EQ(power[1].mode, MEDIA_GPIO_MODE_HIGH);

    // Two power-ups in a row: the second finds the slot on and writes nothing.
    EXPECT_EQ(SequencePowerOnOffVX("/dev/vx", 1), 0);
    EXPECT_EQ(writes(0, 6, 0).size(), 2u);

    EXPECT_EQ(SequenceMediaUnMountVX("/dev/vx"), MEDIA_UNMOUNT_OK);
    EXPECT_FALSE(sim::cardslot_driver_mounted(CardKind::Vx));
    EXPECT_EQ(SequenceMediaUnMountVX("/dev/vx"), MEDIA_UNMOUNT_NOT_MOUNTED);
    sys::sleep_ns(100 * kMs);
    EXPECT_EQ(SequenceMediaMountVX("/dev/vx"), MEDIA_MOUNT_OK);
    power = writes(0, 6, 0);
    ASSERT_EQ(power.size(), 4u);
    EXPECT_EQ(power[2].mode, MEDIA_GPIO_MODE_LOW);
    EXPECT_EQ(power[3].mode, MEDIA_GPIO_MODE_HIGH);
    EXPECT_GE(power[3].ns - power[2].ns, 500 * kMs) << "a remount waits out the power-off time";

    std::vector<std::vector<uint8_t>> recs = area_records(MML_AREA_VXMOUNT);
    ASSERT_GE(recs.size(), 3u);
    EXPECT_EQ(recs[0], vx_log(MEDIA_MOUNT_OK, 0, 0));
    EXPECT_EQ(recs[1], vx_log(MEDIA_UNMOUNT_OK, 0, 0));
}

TEST_F(Slot, VxRetriesFourTimesLoggingEachAttemptAndABusyDriverCountsAsMounted) {
    start("slot-vx-retry", CardKind::Vx);
    sim::cardslot_mount_fails(CardKind::Vx, -2, 4);
    EXPECT_EQ(SequenceMediaMountVX("/dev/vx"), MEDIA_MOUNT_FAILED);
    std::vector<std::vector<uint8_t>> recs = area_records(MML_AREA_VXMOUNT);
    ASSERT_EQ(recs.size(), 4u);
    for (uint8_t i = 0; i < 4; ++i) EXPECT_EQ(recs[i], vx_log(MEDIA_MOUNT_FAILED, -2, i));
    // Each failed attempt powered the slot off again.
    EXPECT_EQ(sim::gpio_pin(0, 6).level, 0);

    sim::cardslot_mount_fails(CardKind::Vx, -7, 1);
    EXPECT_EQ(SequenceMediaMountVX("/dev/vx"), MEDIA_MOUNT_OK) << "the second attempt succeeds";
    EXPECT_EQ(area_records(MML_AREA_VXMOUNT).back(), vx_log(MEDIA_MOUNT_OK, 0, 1));
    EXPECT_EQ(SequenceMediaMountVX("/dev/vx"), MEDIA_MOUNT_ALREADY) << "errno 16";
    EXPECT_EQ(area_records(MML_AREA_VXMOUNT).back(), vx_log(MEDIA_MOUNT_ALREADY, MEDIA_DETAIL_ALREADY, 0));
}

TEST_F(Slot, VxPulledDuringThePowerWaitEndsWithNoMediaAndTheSlotOff) {
    start("slot-vx-pull", CardKind::Vx);
    sys::ThreadHandle h = nullptr;
    ASSERT_EQ(sys::thread_create(&h, {}, [](void*) -> void* {
        sys::sleep_ns(200 * kMs);
        MediaMountVX_SetMediaExist("/dev/vx", 0);
        return nullptr;
    }, nullptr), 0);
    EXPECT_EQ(SequenceMediaMountVX("/dev/vx"), MEDIA_MOUNT_NO_MEDIA);
    sys::thread_join(h);
    EXPECT_EQ(sim::gpio_pin(0, 6).level, 0);
    EXPECT_EQ(area_records(MML_AREA_VXMOUNT).back(), vx_log(MEDIA_MOUNT_NO_MEDIA, MEDIA_DETAIL_REMOVED, 0));
    EXPECT_FALSE(sim::cardslot_driver_mounted(CardKind::Vx));
}

TEST_F(Slot, VxDriveCurrentComesFromTheTableAndAnUnknownValueWritesNothing) {
    start("slot-vx-drive", CardKind::Vx);
    const char* six[] = {"fsys", "mm", "vx", "setdrv", "6"};
    MediaMount_DebugCommand(5, six);
    EXPECT_EQ(SequenceMediaMountVX("/dev/vx"), MEDIA_MOUNT_OK);
    EXPECT_TRUE(sim::cardslot_pin_writes().empty());
    SequenceMediaUnMountVX("/dev/vx");
    const char* eight[] = {"fsys", "mm", "vx", "setdrv", "8"};
    MediaMount_DebugCommand(5, eight);
    EXPECT_EQ(SequenceMediaMountVX("/dev/vx"), MEDIA_MOUNT_OK);
    std::vector<sim::PinWrite> w = sim::cardslot_pin_writes();
    ASSERT_EQ(w.size(), 2u);
    EXPECT_EQ(w[0].phys, 0x7A410304u);
    EXPECT_EQ(w[1].phys, 0x7A410318u);
    EXPECT_EQ(w[1].value, 0x3FFu);
    // Too few words change nothing.
    const char* few[] = {"fsys", "mm", "vx", "setwait", "on"};
    MediaMount_DebugCommand(5, few);
    EXPECT_EQ(MediaMountVX_GetPowerOnWait(), 0u);
}

TEST_F(Slot, SdSwitchesItsPinsPowersHandsOverItsParametersAndMounts) {
    start("slot-sd", CardKind::Sd);
    const char* clk[] = {"fsys", "mm", "mmcp", "setclk", "40"};
    MediaMount_DebugCommand(5, clk);
    EXPECT_EQ(MediaMountMMCP(MEDIA_MMCP_DEVICE_ID), MEDIA_MOUNT_OK);
    std::vector<sim::GpioModeWrite> all = sim::gpio_mode_history();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].port, 3);
    EXPECT_EQ(all[0].pin, 2);
    EXPECT_EQ(all[0].mode, MEDIA_GPIO_MODE_HIGH);
    EXPECT_EQ(all[1].port, 4);
    EXPECT_EQ(all[1].mask, 0x4F80u);
    EXPECT_EQ(all[1].mode, 2);
    std::vector<sim::PinWrite> pins = sim::cardslot_pin_writes();
    ASSERT_EQ(pins.size(), 3u);
    EXPECT_EQ(pins[2].phys, 0x7A4102E4u);
    EXPECT_EQ(pins[2].value, 0x200000u);
    sim::CardSlotCounters c = sim::cardslot_counters(CardKind::Sd);
    EXPECT_EQ(c.set_params, 1u);
    int32_t base = 0, freq = 0, pon = 0;
    std::memcpy(&base, c.last_params + 12, 4);
    std::memcpy(&freq, c.last_params + 16, 4);
    std::memcpy(&pon, c.last_params + 20, 4);
    EXPECT_EQ(base, 40);
    EXPECT_EQ(freq, 40000);
    EXPECT_EQ(pon, 500);

    EXPECT_EQ(MediaUnMountMMCP(MEDIA_MMCP_DEVICE_ID), MEDIA_UNMOUNT_OK);
    all = sim::gpio_mode_history();
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[2].mask, 0x4F80u);
    EXPECT_EQ(all[2].mode, 5);
    EXPECT_EQ(all[3].pin, 2);
    EXPECT_EQ(all[3].mode, MEDIA_GPIO_MODE_LOW);
    EXPECT_EQ(MediaUnMountMMCP(MEDIA_MMCP_DEVICE_ID), MEDIA_UNMOUNT_NOT_MOUNTED);
}

TEST_F(Slot, SdResultsEndOrRetryTheAttemptsAsTheDriverAnswers) {
    start("slot-sd-results", CardKind::Sd);
    sim::cardslot_mount_fails(CardKind::Sd, -8, 4);
    EXPECT_EQ(MediaMountMMCP(MEDIA_MMCP_DEVICE_ID), MEDIA_MOUNT_CARD_ERR2);
    EXPECT_EQ(area_records(MML_AREA_MMCMOUNT).size(), 1u) << "-8 ends at once";
    sim::cardslot_clear_faults(CardKind::Sd);
    sim::cardslot_mount_fails(CardKind::Sd, -3, 4);
    EXPECT_EQ(MediaMountMMCP(MEDIA_MMCP_DEVICE_ID), MEDIA_MOUNT_FAILED);
    EXPECT_EQ(area_records(MML_AREA_MMCMOUNT).size(), 5u) << "-3 is tried four times";
    EXPECT_EQ(MediaMountMMCP(0x999), MEDIA_MOUNT_FAILED);
    g_MediaMount_StartTestFlag = 5;
    size_t before = sim::gpio_mode_history().size();
    EXPECT_EQ(MediaMountMMCP(MEDIA_MMCP_DEVICE_ID), 0x105);
    EXPECT_EQ(sim::gpio_mode_history().size(), before) << "the start test touches no hardware";
    g_MediaMount_StartTestFlag = 0;
}

TEST_F(Slot, AnSdCardOfAnotherMediaTypeIsUnmountedAgainAndAnswers105) {
    sim::CardProfile p;
    p.kind = CardKind::Sd;
    p.media_type = 2;
    start("slot-sd-type", CardKind::Sd, &p);
    EXPECT_EQ(MediaMountMMCP(MEDIA_MMCP_DEVICE_ID), MEDIA_MOUNT_CARD_ERR1);
    EXPECT_FALSE(sim::cardslot_driver_mounted(CardKind::Sd));
    EXPECT_EQ(sim::gpio_pin(3, 2).level, 0);
    std::vector<uint8_t> last = area_records(MML_AREA_MMCMOUNT).back();
    EXPECT_EQ(last[0], 0x01);
    EXPECT_EQ(last[1] | last[2] << 8, MEDIA_MOUNT_CARD_ERR1);
    EXPECT_EQ(last[5], 240);
}

// One line of the Fsys debug console ("mapfmt vx quick") and what it printed.
std::string fsys_console(const std::string& line) {
    std::vector<std::string> words{"fsys"};
    for (size_t at = 0; at < line.size();) {
        size_t end = line.find(' ', at);
        if (end == std::string::npos) end = line.size();
        if (end > at) words.push_back(line.substr(at, end - at));
        at = end + 1;
    }
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    struct Call {
        std::vector<char*>* argv;
    } call{&argv};
    return capture(
        [](void* p) {
            auto* c = static_cast<Call*>(p);
            Fsys_SetDebug(int32_t(c->argv->size()), c->argv->data());
        },
        &call);
}

// The Fsys console's format of the adjustment commands on a blank VX card that is neither
// powered nor mounted: the card is powered up for it, formatted, and powered down again
// (the next power-up powers it on anew); mtools reads the new volume of its partition. The
// media check then mounts the card, tests its sectors and leaves the card as it was, byte
// for byte, unmounted and powered down.
TEST_F(Slot, TheConsolesFormatAndMediaCheckPowerTheCardUpAndLeaveItAsTheyFoundIt) {
    FSYS_REQUIRE_TOOLS("minfo");
    start("slot-format", CardKind::Vx);
    EXPECT_EQ(fsys_console("mapfmt vx quick"), "mapfmt Result = 0x00000000\n");
    EXPECT_EQ(Fsys_GetDriveLetter("/dev/vx"), 0) << "the card is not left mounted";
    EXPECT_EQ(SequenceMediaMountVX("/dev/vx"), MEDIA_MOUNT_OK) << "it was powered down again";
    EXPECT_EQ(SequenceMediaUnMountVX("/dev/vx"), MEDIA_UNMOUNT_OK);
    std::vector<uint8_t> image = host_file(media("card.img"));
    ASSERT_GE(image.size(), 512u);
    EXPECT_EQ(image[510], 0x55);
    EXPECT_EQ(image[511], 0xAA);
    uint32_t first = uint32_t(image[454]) | uint32_t(image[455]) << 8 | uint32_t(image[456]) << 16 |
                     uint32_t(image[457]) << 24;
    std::string report;
    EXPECT_EQ(run(mtools(media("card.img"), uint64_t(first) * 512) + "minfo x:", &report), 0) << report;
    EXPECT_NE(report.find("FAT"), std::string::npos) << report;
    EXPECT_EQ(fsys_console("mediachk"), "error:\n mediachk [media]\n");
    EXPECT_EQ(fsys_console("mediachk mmc"), "mediachk Result = 0x80000011\n") << "no card device for the type";
    g_fsysDependTrace = 0x20;  // the check's trace shows each of its steps
    std::string check = fsys_console("mediachk vx");
    g_fsysDependTrace = 0;
    for (const char* step : {"MediaMount(/dev/vx)\n", "Backup Data ok.\n", "Write Test ok.\n", "Read Test ok.\n",
                             "Compare Test ok.\n", "Recover Data ok.\n", "Fsys_Unmount(/dev/vx)\n"})
        EXPECT_NE(check.find(step), std::string::npos) << step << check;
    EXPECT_NE(check.find("mediachk Result = 0x00000000\n"), std::string::npos) << check;
    EXPECT_EQ(host_file(media("card.img")), image) << "the tested sectors are written back";
    EXPECT_EQ(Fsys_GetDriveLetter("/dev/vx"), 0) << "the card is not left mounted";
    EXPECT_EQ(SequenceMediaMountVX("/dev/vx"), MEDIA_MOUNT_OK) << "it was powered down again";
    EXPECT_EQ(SequenceMediaUnMountVX("/dev/vx"), MEDIA_UNMOUNT_OK);
}

// The adjustment commands' replies: the command then its result or data, a parameter the
// text is too short for counted absent; the check leaves the card byte-identical and the
// media information of the VX card (no write-protect switch) is its drive information alone.
TEST_F(Slot, TheAdjustmentCommandsAnswerInTheirReplyShapes) {
    start("slot-adjust", CardKind::Vx);
    ASSERT_EQ(fsys_AdjFormat(2, 0), 0);
    auto serve = [](std::vector<uint8_t> text) {
        FsysAdjRequest r = fsys_AdjParse(text.data(), text.size());
        EXPECT_TRUE(r.valid);
        return fsys_AdjServe(r);
    };
    auto word = [](const std::vector<uint8_t>& reply, size_t at) {
        return uint32_t(reply[at]) | uint32_t(reply[at + 1]) << 8 | uint32_t(reply[at + 2]) << 16 |
               uint32_t(reply[at + 3]) << 24;
    };
    EXPECT_FALSE(fsys_AdjParse(std::vector<uint8_t>{9}.data(), 1).valid) << "fewer than 2 bytes";
    EXPECT_EQ(serve({9, 0}), (std::vector<uint8_t>{9, 0, 0x13, 0, 0, 0x80})) << "not supported";
    EXPECT_EQ(serve({77, 0}), (std::vector<uint8_t>{77, 0, 0x11, 0, 0, 0x80})) << "an unknown command";
    EXPECT_EQ(serve({1, 0}), (std::vector<uint8_t>{1, 0, 0x11, 0, 0, 0x80})) << "no media type: no device";
    EXPECT_EQ(serve({1, 0, 4, 0}), (std::vector<uint8_t>{1, 0, 0x11, 0, 0, 0x80})) << "mmc has no card device";
    std::vector<uint8_t> before = host_file(media("card.img"));
    EXPECT_EQ(serve({1, 0, 2, 0}), (std::vector<uint8_t>{1, 0, 0, 0, 0, 0})) << "the media check of the VX card";
    EXPECT_EQ(host_file(media("card.img")), before) << "the card byte-identical after the check";
    std::vector<uint8_t> info = serve({5, 0, 2, 0});
    ASSERT_EQ(info.size(), 2u + 56u) << "the drive information alone";
    EXPECT_EQ(info[0], 5);
    EXPECT_EQ(serve({6, 0, 2, 0}), (std::vector<uint8_t>{6, 0, 0x30, 0, 0, 0x80})) << "a selector above 1";
    EXPECT_EQ(word(serve({7, 0}), 2), 0x80000088u) << "the card driver takes no JET request here";
    std::vector<uint8_t> status = serve({8, 0});
    ASSERT_EQ(status.size(), 10u);
    EXPECT_EQ(serve({10, 0, 1, 0, 1, 0, 2, 0, 3, 0}), (std::vector<uint8_t>{10, 0, 0, 0, 0, 0})) << "at once";
    EXPECT_EQ(serve({11, 0}).size(), 10u);
    EXPECT_EQ(Fsys_GetDriveLetter("/dev/vx"), 0) << "nothing is left mounted";
}

// The command thread serves the queues of this camera instance: command 9 and command 10
// are answered through the reply queue, command 11 once command 10's JET sequence has run;
// the queues are owner-only and go with the stop.
TEST_F(Slot, TheCommandThreadAnswersOnTheQueuesOfThisCamera) {
    start("slot-adjust-queue", CardKind::Vx);
    ASSERT_EQ(fsys_AdjCmdStart(), 0);
    int requests = posix::msgget(posix::instance_key(0x11010001), 0);
    int replies = posix::msgget(posix::instance_key(0x11010002), 0);
    ASSERT_GE(requests, 0);
    ASSERT_GE(replies, 0);
    EXPECT_NE(posix::instance_key(0x11010001), 0x11010001) << "the instance's own key";
    struct msqid_ds ds {};
    ASSERT_EQ(posix::msgctl(requests, IPC_STAT, &ds), 0);
    EXPECT_EQ(ds.msg_perm.mode & 0777, 0600u);
    auto ask = [&](std::vector<uint8_t> text) {
        struct {
            long type;
            uint8_t text[64];
        } in{1, {}}, out{};
        std::memcpy(in.text, text.data(), text.size());
        EXPECT_EQ(posix::msgsnd(requests, &in, text.size(), 0), 0);
        ssize_t n = -1;
        {
            sys::OutsideWait outside;
            n = posix::msgrcv(replies, &out, sizeof out.text, 0, 0);
        }
        EXPECT_EQ(out.type, 1);
        return std::vector<uint8_t>(out.text, out.text + (n > 0 ? n : 0));
    };
    // A text longer than any request is cut to a request's length and answered; the queue
    // goes on.
    {
        struct {
            long type;
            uint8_t text[2048];
        } big{1, {77}};
        EXPECT_EQ(posix::msgsnd(requests, &big, sizeof big.text, 0), 0);
    }
    {
        struct {
            long type;
            uint8_t text[64];
        } out{};
        ssize_t n = -1;
        {
            sys::OutsideWait outside;
            n = posix::msgrcv(replies, &out, sizeof out.text, 0, 0);
        }
        EXPECT_EQ(std::vector<uint8_t>(out.text, out.text + (n > 0 ? n : 0)),
                  (std::vector<uint8_t>{77, 0, 0x11, 0, 0, 0x80}));
    }
    EXPECT_EQ(ask({9, 0}), (std::vector<uint8_t>{9, 0, 0x13, 0, 0, 0x80}));
    EXPECT_EQ(ask({10, 0, 1, 0, 1, 0, 2, 0, 3, 0}), (std::vector<uint8_t>{10, 0, 0, 0, 0, 0}));
    EXPECT_EQ(ask({11, 0}).size(), 10u) << "served once the sequence has run";
    fsys_AdjCmdStop();
    EXPECT_LT(posix::msgget(posix::instance_key(0x11010001), 0), 0) << "the queues are removed";
}

// With the SD card's write-protect switch on (GPIO port 3 pin 20) the media check reads its
// backup sectors and answers 0 without writing anything.
TEST_F(Slot, WithTheSdSwitchOnTheMediaCheckAnswersZeroAndWritesNothing) {
    start("slot-adjust-wp", CardKind::Sd, nullptr, 65536);
    ASSERT_EQ(fsys_AdjFormat(6, 0), 0);
    sim::gpio_pin_set_input(3, 20, 1);
    EXPECT_EQ(fsys_AdjWpGpio(6), 1);
    std::vector<uint8_t> before = host_file(media("card.img"));
    uint64_t written = sim::cardslot_counters(CardKind::Sd).write_calls;
    g_fsysDependTrace = 0x20;  // the check's trace shows each of its steps
    std::vector<uint8_t> reply;
    std::string out = capture(
        [](void* r) {
            const uint8_t text[4] = {1, 0, 6, 0};
            *static_cast<std::vector<uint8_t>*>(r) = fsys_AdjServe(fsys_AdjParse(text, sizeof text));
        },
        &reply);
    g_fsysDependTrace = 0;
    EXPECT_EQ(reply, (std::vector<uint8_t>{1, 0, 0, 0, 0, 0}));
    EXPECT_NE(out.find("Backup Data ok.\n"), std::string::npos) << out;
    EXPECT_NE(out.find("Write Protect.\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("Write Test ok."), std::string::npos) << out;
    EXPECT_EQ(sim::cardslot_counters(CardKind::Sd).write_calls, written) << "nothing written";
    EXPECT_EQ(host_file(media("card.img")), before);
    sim::gpio_pin_set_input(3, 20, 0);
    EXPECT_EQ(fsys_AdjWpGpio(6), 0);
}

// Command 10 {selector 1, 1 s, 2 s, 3 s} is answered at once, then the JET set of selector 1
// goes to the card-format driver, the status 2 s later, the JET request 3 s after it.
TEST_F(Slot, ACommandTenRunsItsThreeJetRequestsOverSixSeconds) {
    start("slot-adjust-jet", CardKind::Vx);
    ASSERT_EQ(SequenceMediaMountVX("/dev/vx"), MEDIA_MOUNT_OK) << "the driver holds the card: /dev/vx opens";
    ASSERT_EQ(fsys_AdjCmdStart(), 0);
    int requests = posix::msgget(posix::instance_key(0x11010001), 0);
    int replies = posix::msgget(posix::instance_key(0x11010002), 0);
    ASSERT_GE(requests, 0);
    ASSERT_GE(replies, 0);
    auto ask = [&](std::vector<uint8_t> text) {
        struct {
            long type;
            uint8_t text[64];
        } in{1, {}}, out{};
        std::memcpy(in.text, text.data(), text.size());
        EXPECT_EQ(posix::msgsnd(requests, &in, text.size(), 0), 0);
        ssize_t n = -1;
        {
            sys::OutsideWait outside;
            n = posix::msgrcv(replies, &out, sizeof out.text, 0, 0);
        }
        return std::vector<uint8_t>(out.text, out.text + (n > 0 ? n : 0));
    };
    // The reply comes first: while the sequence runs, the thread serves nothing else.
    EXPECT_EQ(ask({10, 0, 1, 0, 1, 0, 2, 0, 3, 0}), (std::vector<uint8_t>{10, 0, 0, 0, 0, 0}));
    std::vector<uint8_t> last = ask({11, 0});
    ASSERT_EQ(last.size(), 10u) << "served once the sequence has run";
    std::vector<sim::CardSlotRequest> jet = sim::cardslot_other_requests(CardKind::Vx);
    ASSERT_EQ(jet.size(), 3u);
    EXPECT_EQ(jet[0].request, 0xC0047635ul) << "JET set, selector 1";
    EXPECT_EQ(jet[1].request, 0xC004764Aul) << "JET status";
    EXPECT_EQ(jet[2].request, 0xC0047640ul) << "JET request";
    // The machine's time runs on while this thread waits outside it: the pauses between the
    // requests are the sequence's own.
    EXPECT_GE(jet[1].at_ns - jet[0].at_ns, 2000 * kMs);
    EXPECT_LT(jet[1].at_ns - jet[0].at_ns, 2100 * kMs);
    EXPECT_GE(jet[2].at_ns - jet[1].at_ns, 3000 * kMs);
    EXPECT_LT(jet[2].at_ns - jet[1].at_ns, 3100 * kMs);
    fsys_AdjCmdStop();
    EXPECT_EQ(SequenceMediaUnMountVX("/dev/vx"), MEDIA_UNMOUNT_OK);
}

// The tool of the adjustment channel against this camera, started with it by the file system:
// the media check of the SD card (type 6) replies {1, 0} in 6 bytes and leaves the image
// byte-identical; a refused command exits 1 with its reply; no camera on a root, 1; a word
// that is no number, 2.
TEST_F(Slot, TheAdjustmentToolChecksTheSdCardOfARunningCamera) {
    start("slot-adjust-tool", CardKind::Sd, nullptr, 65536);
    ASSERT_EQ(fsys_AdjFormat(6, 0), 0);
    std::vector<uint8_t> before = host_file(media("card.img"));
    const std::string tool = "CAMERA_ROOT=" + sys::root() + " " + camera_test_built(ADJCMD_PATH);
    auto adjcmd = [&](const std::string& words, std::string* out) {
        sys::OutsideWait outside;  // the tool is another process: the camera's time goes on
        return run(tool + " " + words, out);
    };
    std::string out;
    EXPECT_EQ(adjcmd("1 6", &out), 0) << out;
    EXPECT_EQ(out, "reply 1: 0x00000000\n");
    EXPECT_EQ(host_file(media("card.img")), before) << "the checked sectors are written back";
    EXPECT_EQ(Fsys_GetDriveLetter("/dev/mmca"), 0) << "nothing is left mounted";
    EXPECT_EQ(adjcmd("9", &out), 1) << out;
    EXPECT_EQ(out, "reply 9: 0x80000013\n");
    EXPECT_EQ(adjcmd("5 6", &out), 0) << out;
    EXPECT_EQ(out.rfind("reply 5: 0x00000000 ", 0), 0u) << "the switch off, then the drive information: " << out;
    EXPECT_EQ(adjcmd("1 six", &out), 2) << out;
    EXPECT_NE(out.find("adjcmd: six: not a command or parameter"), std::string::npos) << out;
    EXPECT_EQ(run("CAMERA_ROOT=" + media("no-camera") + " " + camera_test_built(ADJCMD_PATH) + " 9", &out), 1) << out;
    EXPECT_NE(out.find("no camera runs on this CAMERA_ROOT"), std::string::npos) << out;
}

}  // namespace
