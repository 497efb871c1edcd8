// The simulated card slots: nodes that exist only while the driver has the card mounted,
// transfers in whole sectors, the card requests, and the faults scenarios and tests set.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/hw/hw.h"
#include "platform/posix/blog.h"
#include "platform/posix/posix.h"
#include "platform/sys/sys.h"
#include "sim/cardslot/cardslot.h"
#include "sim/scenario/scenario.h"
#include "sim/testkit/testkit.h"

namespace {

using sim::CardKind;

// Makes an image of `bytes` zero bytes: O_TRUNC drops what an earlier run left and ftruncate
// extends the file without writing data. It holds no volume, and a sector that was never written
// reads back as zeros, which the power-cut test relies on. Failures are EXPECTs because an ASSERT
// cannot be used in a function that returns a value.
std::string make_image(const char* name, uint64_t bytes) {
    std::string path = sys::host_path(std::string("/media/") + name, true);
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(::ftruncate(fd, off_t(bytes)), 0);
    ::close(fd);
    return path;
}

// Sends one request over a descriptor of its own, so a mount made here has to outlast the close.
// The return value is the ioctl's, or -1 when the node did not open; the driver's own status
// arrives separately in `arg`. Callers read errno after this returns, so the posix::close in
// between must leave it as the failed ioctl set it.
int32_t char_request(const char* node, unsigned long request, void* arg) {
    int fd = posix::open(node, O_RDWR);
    if (fd < 0) return -1;
    int r = posix::ioctl(fd, request, arg);
    posix::close(fd);
    return r;
}

// The SD card mounted in its driver and its block node opened; -1 when either fails.
int open_sd() {
    int32_t result = 0;
    // Two results are checked: the ioctl's return says that the request was served, and the word
    // it filled says whether the card was mounted. With an empty slot the first can be 0 while the
    // second is an error.
    if (char_request("/dev/mmca-char", sim::kSdMount, &result) != 0 || result != 0) return -1;
    return posix::open("/dev/mmca", O_RDWR);
}

// Walks one slot through its life: no card, mounted, mounted twice, unmounted, unmounted twice. A
// missing card is reported in the record while the ioctl returns 0, but a request that does not
// fit the mount state makes the ioctl itself fail and set errno.
TEST(CardSlot, BlockNodesExistOnlyWhileTheDriverHasTheCard) {
    testkit::fresh_machine("cardslot-nodes");
    make_image("vx.img", 4 << 20);
    EXPECT_GE(posix::open("/dev/vx-char", O_RDWR), 0);
    EXPECT_LT(posix::open("/dev/vx", O_RDWR), 0);
    uint8_t rec[72] = {};
    ASSERT_EQ(char_request("/dev/vx-char", sim::kVxMount, rec), 0);
    int32_t status;
    // The first four bytes of the mount record are the driver's status; memcpy reads them without
    // assuming that the byte array is aligned for an int32_t.
    std::memcpy(&status, rec, 4);
    EXPECT_EQ(status, -12) << "no card";
    ASSERT_EQ(sim::cardslot_insert(CardKind::Vx, "vx.img"), "");
    ASSERT_EQ(char_request("/dev/vx-char", sim::kVxMount, rec), 0);
    std::memcpy(&status, rec, 4);
    EXPECT_EQ(status, 0);
    // The card is already mounted, so this one fails as a call, with EBUSY, instead of through the
    // status in the record.
    EXPECT_EQ(char_request("/dev/vx-char", sim::kVxMount, rec), -1);
    EXPECT_EQ(errno, EBUSY);
    int fd = posix::open("/dev/vx", O_RDWR);
    ASSERT_GE(fd, 0);
    uint8_t sector[512];
    std::memset(sector, 0x5A, sizeof sector);
    EXPECT_EQ(posix::write(fd, sector, 100), -1) << "whole sectors only";
    // The seek gives the write a known start at sector 3, byte 1536, whatever the refused 100-byte
    // write did to the position.
    EXPECT_EQ(posix::lseek(fd, 512 * 3, SEEK_SET), 512 * 3);
    EXPECT_EQ(posix::write(fd, sector, 512), 512);
    uint8_t info[120] = {};
    EXPECT_EQ(posix::ioctl(fd, sim::kVxInfo, info), 0);
    uint32_t total;
    // Bytes 8 to 11 of the information record hold the card's size in sectors: 4 << 20 is
    // 4,194,304 bytes, and divided by 512 that is 8192.
    std::memcpy(&total, info + 8, 4);
    EXPECT_EQ(total, 8192u);
    EXPECT_EQ(posix::ioctl(fd, 0xC0047620, nullptr), 0) << "other low bytes answer 0";
    EXPECT_EQ(posix::ioctl(fd, sim::kBlockFlush, nullptr), 0);
    posix::close(fd);
    int32_t r = 0;
    ASSERT_EQ(char_request("/dev/vx-char", sim::kVxUnmount, &r), 0);
    EXPECT_LT(posix::open("/dev/vx", O_RDWR), 0);
    EXPECT_EQ(char_request("/dev/vx-char", sim::kVxUnmount, &r), -1);
    EXPECT_EQ(errno, EINVAL);
}

TEST(CardSlot, ScenarioVerbsDriveTheSlots) {
    testkit::fresh_machine("cardslot-verbs");
    std::string image = make_image("sd.img", 8 << 20);
    sim::cardslot_register_verbs();
    // The fault covers sectors 10 and 11 and clears at its first hit. The cut lets one more write
    // through and drops those after it, yet still answers them as done, so the write lengths
    // checked below hold on both sides of the cut.
    sim::ScenarioResult r = sim::scenario_run_text(
        "insert card sd sd.img\ncard sd wp on\ncard sd fail read 10 2 once\ncard sd crash-after 1\n");
    EXPECT_FALSE(r.ended) << r.message;
    EXPECT_TRUE(sim::cardslot_present(CardKind::Sd));
    int fd = open_sd();
    ASSERT_GE(fd, 0);
    uint8_t info[64] = {};
    ASSERT_EQ(posix::ioctl(fd, sim::kSdInfo, info), 0);
    EXPECT_EQ(info[59], 1) << "write-protect switch";
    uint8_t buf[1024];
    // Reading 1024 bytes from sector 9 takes sectors 9 and 10. Sector 10 is in the fault's range,
    // and as the fault was not set to be short the whole read fails instead of returning sector 9.
    posix::lseek(fd, 512 * 9, SEEK_SET);
    EXPECT_EQ(posix::read(fd, buf, 1024), -1);
    EXPECT_EQ(errno, EIO);
    // Seeks again so that the retry covers the same two sectors without depending on where a
    // failed read leaves the position.
    posix::lseek(fd, 512 * 9, SEEK_SET);
    EXPECT_EQ(posix::read(fd, buf, 1024), 1024) << "once: the fault is gone";
    // A slow card: each write takes its time, reads do not; 0 makes it quick again.
    r = sim::scenario_run_text("card sd wp off\ncard sd slow 250\n");
    EXPECT_FALSE(r.ended) << r.message;
    // The delay is 250 ms, or 250,000,000 ns. Reading the clock again between the write and the
    // read lets each be timed alone.
    int64_t before = sys::monotonic_ns();
    EXPECT_EQ(posix::write(fd, buf, 512), 512);
    int64_t written = sys::monotonic_ns();
    EXPECT_GE(written - before, 250000000);
    EXPECT_EQ(posix::read(fd, buf, 512), 512);
    EXPECT_LT(sys::monotonic_ns() - written, 250000000);
    r = sim::scenario_run_text("card sd slow 0\n");
    EXPECT_FALSE(r.ended) << r.message;
    before = sys::monotonic_ns();
    EXPECT_EQ(posix::write(fd, buf, 512), 512);
    EXPECT_LT(sys::monotonic_ns() - before, 250000000);
    EXPECT_TRUE(sim::scenario_run_text("card sd slow fast\n").ended) << "milliseconds only";
    posix::close(fd);
    r = sim::scenario_run_text("card sd wp off\nremove card sd\n");
    EXPECT_FALSE(r.ended) << r.message;
    EXPECT_FALSE(sim::cardslot_present(CardKind::Sd));
    // `xd` names neither slot, so the line ends the scenario with the bad-line status.
    r = sim::scenario_run_text("card xd wp on\n");
    EXPECT_TRUE(r.ended);
    EXPECT_EQ(r.status, sim::kScenarioBadLine);
}

// `mounted` waits for the camera's record of a completed mount in its event log, written since
// the last card went in: one from before that card counts for nothing, and none within the
// line's seconds fails the line.
TEST(CardSlot, MountedWaitsForAMountsEndLoggedSinceTheCardWentIn) {
    testkit::fresh_machine("cardslot-mounted");
    posix::blog_install();
    make_image("vx.img", 4 << 20);
    sim::cardslot_register_verbs();
    // Both records are 24 bytes, with the bytes after the listed eleven filled with zeros. They
    // differ in byte 8 alone, 0x04 against 0x05, so the second shows that `mounted` tells events
    // apart by that byte and does not accept just any record.
    const uint8_t mount_end[24] = {0x01, 0x84, 0x00, 0x03, 0x00, 0x00, 0x82, 0x70, 0x04, 0xFF, 0xFF};
    const uint8_t other[24] = {0x01, 0x84, 0x00, 0x03, 0x00, 0x00, 0x82, 0x70, 0x05, 0xFF, 0xFF};
    // The ASSERT returns from this lambda, not from the test, so a node that fails to open is
    // recorded as a failure and the test goes on.
    auto log = [](const uint8_t* record) {
        int fd = posix::open("/dev/blog_event", O_WRONLY);
        ASSERT_GE(fd, 0);
        EXPECT_EQ(posix::write(fd, record, 24), 24);
        posix::close(fd);
    };
    log(mount_end);  // the boot's mount
    sim::ScenarioResult r = sim::scenario_run_text("insert card vx vx.img\nmounted 0.05\n");
    EXPECT_TRUE(r.ended);
    EXPECT_EQ(r.status, sim::kScenarioBadLine);
    EXPECT_NE(r.message.find("line 2: mounted: the camera ended no mount since the card went in"), std::string::npos)
        << r.message;
    log(other);
    r = sim::scenario_run_text("mounted 0.05\n");
    EXPECT_TRUE(r.ended) << "another event is no mount's end";
    log(mount_end);
    // The record is already in the log when the script starts, so the first line has nothing to
    // wait for. The second passes with zero seconds, which shows that finding a mount's end does
    // not use it up.
    r = sim::scenario_run_text("mounted 0.05\nmounted 0\n");
    EXPECT_FALSE(r.ended) << r.message;
    // The matching record logged above is older than this insertion, so it no longer counts and
    // the wait runs out.
    r = sim::scenario_run_text("remove card vx\nwait 0.2\ninsert card vx vx.img\nmounted 0.05\n");
    EXPECT_TRUE(r.ended) << "the card put in again waits for its own mount";
    r = sim::scenario_run_text("mounted soon\n");
    EXPECT_TRUE(r.ended);
    EXPECT_NE(r.message.find("mounted takes SECONDS"), std::string::npos) << r.message;
    sim::cardslot_remove(CardKind::Vx);
}

// The write-protect switch and worn-out blocks belong to the card: set while the slot is
// empty, they hold for the card inserted next (over its profile), and for that card only.
TEST(CardSlot, SettingsGivenWhileTheSlotIsEmptyHoldForTheNextCard) {
    testkit::fresh_machine("cardslot-pending");
    make_image("sd.img", 8 << 20);
    make_image("vx.img", 1 << 20);
    sim::cardslot_register_verbs();
    // Both settings come before the insertions on purpose. With `badblocks-after 0` no write is
    // needed first, so the first write-status request already finds the spare blocks gone.
    sim::ScenarioResult r = sim::scenario_run_text(
        "card sd wp on\ncard vx badblocks-after 0\ninsert card sd sd.img\ninsert card vx vx.img\n");
    ASSERT_FALSE(r.ended) << r.message;
    int fd = open_sd();
    ASSERT_GE(fd, 0);
    uint8_t info[64] = {};
    ASSERT_EQ(posix::ioctl(fd, sim::kSdInfo, info), 0);
    EXPECT_EQ(info[59], 1) << "write-protect switch set before the insertion";
    uint8_t ones[512];
    std::memset(ones, 1, sizeof ones);
    EXPECT_EQ(posix::write(fd, ones, 512), -1);
    posix::close(fd);
    uint8_t rec[72] = {};
    ASSERT_EQ(char_request("/dev/vx-char", sim::kVxMount, rec), 0);
    fd = posix::open("/dev/vx", O_RDWR);
    ASSERT_GE(fd, 0);
    int32_t st = 0;
    EXPECT_EQ(posix::ioctl(fd, sim::kVxWriteStatus, &st), 0);
    EXPECT_EQ(st, -10) << "spare blocks ran out before the insertion";
    posix::close(fd);

    // For that card only: the next one after an "off" given while empty is writable, and
    // a fresh card has its spare blocks.
    r = sim::scenario_run_text("remove card sd\ncard sd wp off\ninsert card sd sd.img\n"
                               "remove card vx\ninsert card vx vx.img\n");
    ASSERT_FALSE(r.ended) << r.message;
    int32_t result = 0;
    // Pulling the card does not end the driver's mount: this unmount still succeeds after the
    // removal and reinsertion. It has to come before open_sd, whose mount request expects a slot
    // that is not mounted.
    ASSERT_EQ(char_request("/dev/mmca-char", sim::kSdUnmount, &result), 0);
    fd = open_sd();
    ASSERT_GE(fd, 0);
    ASSERT_EQ(posix::ioctl(fd, sim::kSdInfo, info), 0);
    EXPECT_EQ(info[59], 0);
    EXPECT_EQ(posix::write(fd, ones, 512), 512);
    posix::close(fd);
    ASSERT_EQ(char_request("/dev/vx-char", sim::kVxUnmount, &result), 0);
    ASSERT_EQ(char_request("/dev/vx-char", sim::kVxMount, rec), 0);
    fd = posix::open("/dev/vx", O_RDWR);
    ASSERT_GE(fd, 0);
    // `st` still holds -10 from the first card, so reading 0 afterwards proves that the request
    // wrote a new answer. The same goes for info[59], which was 1 before.
    EXPECT_EQ(posix::ioctl(fd, sim::kVxWriteStatus, &st), 0);
    EXPECT_EQ(st, 0);
    posix::close(fd);
}

TEST(CardSlot, CrashAfterStoresNothingMoreAndShortReadsStopAtTheFault) {
    testkit::fresh_machine("cardslot-faults");
    std::string image = make_image("vx.img", 1 << 20);
    ASSERT_EQ(sim::cardslot_insert(CardKind::Vx, "vx.img"), "");
    uint8_t rec[72] = {};
    ASSERT_EQ(char_request("/dev/vx-char", sim::kVxMount, rec), 0);
    int fd = posix::open("/dev/vx", O_RDWR);
    ASSERT_GE(fd, 0);
    uint8_t ones[512];
    std::memset(ones, 1, sizeof ones);
    // One write is let through: the first fills sector 0 with ones and the second, aimed at sector
    // 1, is dropped. As the image began as zeros, reading sector 1 later tells a lost write from a
    // stored one.
    sim::cardslot_crash_after(CardKind::Vx, 1);
    EXPECT_EQ(posix::write(fd, ones, 512), 512);
    EXPECT_EQ(posix::write(fd, ones, 512), 512) << "a cut card answers as if it stored";
    uint8_t back[1024];
    posix::lseek(fd, 0, SEEK_SET);
    // A lasting, short read fault on sector 1 alone. The read of sectors 0 and 1 therefore returns
    // 512 bytes, the part before the fault, and not an error.
    sim::cardslot_fail(CardKind::Vx, false, 1, 1, false, true);
    EXPECT_EQ(posix::read(fd, back, 1024), 512);
    EXPECT_EQ(back[0], 1);
    // The fault was not set to clear itself, so without this the next read, which starts at sector
    // 1, would fail. It also ends the cut, so that later writes are stored again.
    sim::cardslot_clear_faults(CardKind::Vx);
    posix::lseek(fd, 512, SEEK_SET);
    EXPECT_EQ(posix::read(fd, back, 512), 512);
    EXPECT_EQ(back[0], 0) << "the second write was lost";
    // The count starts here: status 0 before the next write, -10 once that write has happened.
    sim::cardslot_badblocks_after(CardKind::Vx, 1);
    int32_t st = 0;
    EXPECT_EQ(posix::ioctl(fd, sim::kVxWriteStatus, &st), 0);
    EXPECT_EQ(st, 0);
    EXPECT_EQ(posix::write(fd, ones, 512), 512);
    EXPECT_EQ(posix::ioctl(fd, sim::kVxWriteStatus, &st), 0);
    EXPECT_EQ(st, -10);
    // With 0 transfers left the card goes during the very next one, so the read fails on a
    // descriptor that was opened while the card was in.
    sim::cardslot_remove_after(CardKind::Vx, 0);
    EXPECT_EQ(posix::read(fd, back, 512), -1);
    EXPECT_FALSE(sim::cardslot_present(CardKind::Vx));
    posix::close(fd);
}

// A scenario's cut is the machine's power cut: what the machine set to be cut with the card
// (the internal flash, by the machine's power) is cut once, at the card's first dropped write;
// a cut given by a test alone cuts the card alone.
TEST(CardSlot, AScenariosCutCutsWhatTheMachineSetBesidesTheCard) {
    testkit::fresh_machine("cardslot-scenario-cut");
    make_image("vx.img", 1 << 20);
    sim::cardslot_register_verbs();
    // Static so that the lambda below can count without capturing anything; each row sets it back
    // to 0.
    static int cuts = 0;
    sim::cardslot_set_scenario_cut([] { ++cuts; });
    // However the case ends, the slots cut the card alone again.
    struct Unset {
        ~Unset() { sim::cardslot_set_scenario_cut(nullptr); }
    } unset;
    // `how` serves as the trace label and, when `scenario` is true, also as the script line to
    // run; `expected` is the number of callback calls after three dropped writes.
    struct Row {
        const char* how;
        bool scenario;
        int expected;
    };
    ASSERT_EQ(sim::cardslot_insert(CardKind::Vx, "vx.img"), "");
    uint8_t rec[72] = {};
    ASSERT_EQ(char_request("/dev/vx-char", sim::kVxMount, rec), 0);
    int fd = posix::open("/dev/vx", O_RDWR);
    ASSERT_GE(fd, 0);
    // Both rows cut after one stored write and differ in who asks. The scenario line picks up the
    // callback set above, giving 1 for three dropped writes, while the direct call passes no
    // `on_cut` and so gives 0.
    for (const Row& row : {Row{"card vx crash-after 1", true, 1}, Row{"cardslot_crash_after", false, 0}}) {
        SCOPED_TRACE(row.how);
        cuts = 0;
        if (row.scenario) {
            sim::ScenarioResult r = sim::scenario_run_text(std::string(row.how) + "\n");
            EXPECT_FALSE(r.ended) << r.message;
        } else {
            sim::cardslot_crash_after(CardKind::Vx, 1);
        }
        uint8_t ones[512];
        std::memset(ones, 1, sizeof ones);
        EXPECT_EQ(posix::write(fd, ones, 512), 512);
        EXPECT_EQ(cuts, 0) << "the write before the cut is stored";
        for (int i = 0; i < 3; ++i) EXPECT_EQ(posix::write(fd, ones, 512), 512);
        EXPECT_EQ(cuts, row.expected);
        // Ends this row's cut, so that the next row starts with a card that stores writes and its
        // own countdown.
        sim::cardslot_clear_faults(CardKind::Vx);
    }
    posix::close(fd);
    sim::cardslot_remove(CardKind::Vx);
}

TEST(CardSlot, DetectLinesShowTheCardAndMountsAndFormatsBehaveAsSet) {
    testkit::fresh_machine("cardslot-lines");
    make_image("vx.img", 1 << 20);
    make_image("sd.img", 1 << 20);
    // The mask keeps bit 27 (0x08000000) and bits 22 to 20 (0x00700000). An SD card leaves bit 27
    // and bit 21 set, 0x08200000; a Vexa Card leaves bits 22 and 20, 0x00500000.
    auto lines = [] { return hw::phys_rd32(sim::kDetectWordPhys) & 0x08700000u; };
    EXPECT_EQ(lines(), 0x08700000u) << "no card";
    ASSERT_EQ(sim::cardslot_insert(CardKind::Sd, "sd.img"), "");
    EXPECT_EQ(lines(), 0x08200000u) << "SD: bit 27 high, lines 0,1,0";
    // The SD card is still in its slot here, so the next check also shows that the Vexa Card wins
    // the shared lines.
    ASSERT_EQ(sim::cardslot_insert(CardKind::Vx, "vx.img"), "");
    EXPECT_EQ(lines(), 0x00500000u) << "VX: bit 27 low, lines 1,0,1";
    // The call blocks until the glitch is over, so the check after it sees the settled lines, not
    // the glitch itself.
    sim::cardslot_detect_glitch(CardKind::Vx, 1);
    EXPECT_EQ(lines(), 0x00500000u) << "a bounce ends";
    sim::cardslot_remove(CardKind::Vx);
    sim::cardslot_remove(CardKind::Sd);
    EXPECT_EQ(lines(), 0x08700000u);

    // Mount failures, the format's mode and time, sparse zeros.
    ASSERT_EQ(sim::cardslot_insert(CardKind::Vx, "vx.img"), "");
    // Arms a single failure. The next mount request reports -7 and leaves the slot unmounted, so
    // the one after it can succeed with no unmount between.
    sim::cardslot_mount_fails(CardKind::Vx, -7, 1);
    uint8_t rec[72] = {};
    ASSERT_EQ(char_request("/dev/vx-char", sim::kVxMount, rec), 0);
    int32_t status;
    std::memcpy(&status, rec, 4);
    EXPECT_EQ(status, -7);
    EXPECT_FALSE(sim::cardslot_driver_mounted(CardKind::Vx));
    ASSERT_EQ(char_request("/dev/vx-char", sim::kVxMount, rec), 0);
    int fd = posix::open("/dev/vx", O_RDWR);
    ASSERT_GE(fd, 0);
    sim::cardslot_format_timing(CardKind::Vx, 300, 0, 0);
    // The second word is the format mode, which the counters report back as 1; the first is
    // checked as the result, 0 for success.
    int32_t format[2] = {0, 1};
    int64_t t0 = sys::monotonic_ns();
    EXPECT_EQ(posix::ioctl(fd, sim::kVxFormat, format), 0);
    EXPECT_GE(sys::monotonic_ns() - t0, 300 * 1000000ll);
    EXPECT_EQ(format[0], 0);
    EXPECT_EQ(sim::cardslot_counters(CardKind::Vx).last_format_mode, 1);
    posix::close(fd);
    hw::phys_wr32(sim::kPinControlPhys + 0x2E8, 0x1F0000);
    // An ASSERT, because indexing an empty vector on the next line would be undefined. The size of
    // 1 also shows that nothing else wrote to the page since the fresh machine.
    ASSERT_EQ(sim::cardslot_pin_writes().size(), 1u);
    EXPECT_EQ(sim::cardslot_pin_writes()[0].phys, 0x7A4102E8u);
}

}  // namespace

// A card image is a file name in $CAMERA_ROOT/media/: the verbs' check refuses a name that
// reaches elsewhere before any line runs, and a new card is one the camera formats as its
// own, made only where no file is.
TEST(CardSlot, ImageNamesStayInTheMediaFolderAndANewCardIsMadeFormatted) {
    testkit::fresh_machine("cardslot-names");
    sim::cardslot_register_verbs();
    // This file really exists at the place `../outside.img` leads to from the media folder, so
    // that line's refusal cannot be put down to a missing file.
    const std::string outside = sys::root() + "/outside.img";
    {
        int fd = ::open(outside.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, 4 << 20), 0);
        ::close(fd);
    }
    struct Case {
        const char* line;
        const char* reason;
    } refused[] = {
        {"insert card vx ../outside.img", "bad image name ../outside.img (a file name in $CAMERA_ROOT/media/)"},
        {"insert card sd sub/card.img", "bad image name sub/card.img (a file name in $CAMERA_ROOT/media/)"},
        {"card vx new /tmp/x.img 64", "bad image name /tmp/x.img (a file name in $CAMERA_ROOT/media/)"},
        {"card vx new fresh.img 0", "card new takes IMAGE MIB (1 to 65536)"},
        {"card vx new fresh.img 65537", "card new takes IMAGE MIB (1 to 65536)"},
        {"insert card xx fresh.img", "insert takes: card vx|sd IMAGE"},
        {"remove card", "remove takes: card vx|sd"},
    };
    for (const Case& c : refused) {
        sim::ScenarioResult r = sim::scenario_check_text(c.line);
        EXPECT_TRUE(r.ended) << c.line;
        EXPECT_EQ(r.message, std::string("scenario: line 1: ") + c.reason);
        EXPECT_EQ(sim::scenario_check_live_line(c.line), c.reason);
    }
    EXPECT_FALSE(sim::cardslot_present(CardKind::Vx));
    EXPECT_FALSE(sim::cardslot_present(CardKind::Sd));

    sim::ScenarioResult r = sim::scenario_run_text("card vx new fresh.img 64\ninsert card vx fresh.img\n");
    ASSERT_FALSE(r.ended) << r.message;
    EXPECT_TRUE(sim::cardslot_present(CardKind::Vx));
    const std::string image = sys::host_path("/media/fresh.img");
    struct stat st {};
    ASSERT_EQ(::stat(image.c_str(), &st), 0);
    EXPECT_EQ(st.st_size, 64 << 20);
    // The volume behind the card's boot record, as fsck.fat reads it.
    if (std::system("command -v fsck.fat >/dev/null 2>&1") == 0) {
        uint8_t mbr[512] = {};
        int fd = ::open(image.c_str(), O_RDONLY);
        ASSERT_EQ(::pread(fd, mbr, sizeof mbr, 0), 512);
        ::close(fd);
        uint32_t start = 0;
        // The partition table starts at byte 446 and an entry's first sector is at offset 8 in it,
        // so the value lies at byte 454. That is not a multiple of 4, hence the memcpy; the field
        // is little-endian and is read in the host's byte order.
        std::memcpy(&start, mbr + 446 + 8, 4);
        const std::string volume = sys::root() + "/volume.img";
        // Copies the volume out so that it begins at byte 0, where fsck.fat looks for it. The skip
        // counts in 512-byte blocks, the same unit as `start`, and conv=sparse avoids writing out
        // the empty clusters.
        std::string copy = "dd if=" + image + " of=" + volume + " bs=512 conv=sparse skip=" + std::to_string(start) + " 2>/dev/null";
        ASSERT_EQ(std::system(copy.c_str()), 0);
        EXPECT_EQ(std::system(("fsck.fat -n " + volume + " >/dev/null 2>&1").c_str()), 0);
    }
    // A second one of the name is refused and the card there stays as it is.
    r = sim::scenario_run_text("card sd new fresh.img 8\n");
    EXPECT_TRUE(r.ended);
    EXPECT_EQ(r.message, "scenario: line 1: cannot make fresh.img: File exists");
    ASSERT_EQ(::stat(image.c_str(), &st), 0);
    EXPECT_EQ(st.st_size, 64 << 20);
}
