// Power cuts: for every write count N of a fixed scenario the card stops storing writes
// after N; the next mount succeeds, files closed before the cut read back, and fsck finds
// at most lost clusters. An interrupted format leaves a volume that does not mount, never
// a damaged one, and the next format succeeds.
#include <fcntl.h>
#include <unistd.h>

#include <cstring>

#include "fs/fsys/fsys_dep.h"
#include "fs/fsys/tests/fsys_fixture.h"
#include "platform/posix/posix.h"

using namespace fsystest;
using sim::CardKind;

namespace {

// The scenario writes this block three times, so NEW.DAT is complete at 48 KiB and each third can
// be compared with the same source.
std::vector<uint8_t> kBlock = pattern(16 * 1024, 11);

// The scenario; answers the write count at which each step had completed.
std::vector<uint64_t> scenario() {
    // The counts are the card's running totals, not restarted here, so the caller subtracts the
    // count it took before. Results of the calls are ignored because they may fail once the card
    // has stopped storing.
    std::vector<uint64_t> done;
    auto writes = [] { return sim::cardslot_counters(CardKind::Vx).write_calls; };
    FsysFileHandle h = 0;
    if (Fsys_Open("A:\\NEW.DAT", &h, 0x06) == 0) {
        for (int i = 0; i < 3; ++i) Fsys_Write(h, kBlock.data(), int32_t(kBlock.size()));
        Fsys_Close(h);
    }
    done.push_back(writes());
    Fsys_Mkdir("A:\\DIR");
    done.push_back(writes());
    Fsys_Rename("A:\\PRE.TXT", "MOVED.TXT");
    done.push_back(writes());
    Fsys_Remove("A:\\OLD.TXT");
    done.push_back(writes());
    Fsys_SetVolumeLabel('A', "CUT");
    done.push_back(writes());
    return done;
}

TEST(PowerCut, EveryCutOfTheScenarioLeavesAMountableConsistentCard) {
    FSYS_REQUIRE_TOOLS("mkfs.fat", "fsck.fat");
    machine("fsys-powercut");
    std::string base = fat_image("base.img", 16, 16);
    insert(CardKind::Vx, "base.img");
    init_fsys();
    std::vector<uint8_t> pre = pattern(5000, 1), old = pattern(3000, 2);
    ASSERT_EQ(mount("/dev/vx"), 'A');
    ASSERT_EQ(write_file("A:\\PRE.TXT", pre), 0);
    ASSERT_EQ(write_file("A:\\OLD.TXT", old), 0);
    ASSERT_EQ(Fsys_Unmount('A', 0), 0);
    eject(CardKind::Vx);

    uint64_t total = 0;
    // Starts with a card that stores nothing and ends at total + 1, past the number of writes
    // measured at n = 0.
    for (uint64_t n = 0;; ++n) {
        std::string out;
        // Each round starts from the same unmounted image, so a cut does not work on damage from
        // the round before.
        ASSERT_EQ(run("cp --sparse=always " + base + " " + media("cut.img"), &out), 0) << out;
        insert(CardKind::Vx, "cut.img");
        ASSERT_EQ(mount("/dev/vx"), 'A') << "n=" << n;
        uint64_t start = sim::cardslot_counters(CardKind::Vx).write_calls;
        sim::cardslot_crash_after(CardKind::Vx, int64_t(n));
        std::vector<uint64_t> done = scenario();
        uint64_t used = done.back() - start;
        // Writes that are not stored still count, so the run at n = 0 measures the length of the
        // whole scenario.
        if (n == 0) total = used;
        Fsys_Unmount('A', 3);
        eject(CardKind::Vx);

        insert(CardKind::Vx, "cut.img");
        char letter = 0;
        ASSERT_EQ(Fsys_Mount("/dev/vx", 0, &letter, nullptr), 0) << "n=" << n;
        std::vector<uint8_t> a = read_file("A:\\PRE.TXT"), b = read_file("A:\\MOVED.TXT");
        // The rename must look atomic: one name holds the whole file and the other reads as empty.
        // Both or neither would mean a half-done directory change.
        EXPECT_TRUE((a == pre && b.empty()) || (a.empty() && b == pre)) << "n=" << n;
        std::vector<uint8_t> o = read_file("A:\\OLD.TXT");
        EXPECT_TRUE(o.empty() || o == old) << "n=" << n;
        // NEW.DAT is promised only when the cut falls after its close. With 40 writes at the start
        // and 52 after the close, rounds from n = 12 on must read it back whole.
        if (n >= done[0] - start) {
            std::vector<uint8_t> nw = read_file("A:\\NEW.DAT");
            ASSERT_EQ(nw.size(), 3 * kBlock.size()) << "n=" << n;
            for (int i = 0; i < 3; ++i)
                EXPECT_EQ(std::memcmp(nw.data() + i * kBlock.size(), kBlock.data(), kBlock.size()), 0) << "n=" << n;
        }
        ASSERT_EQ(Fsys_Unmount('A', 3), 0);
        eject(CardKind::Vx);
        int status = fsck(media("cut.img"), false, &out);
        EXPECT_TRUE(only_lost_clusters(status, out)) << "n=" << n << "\n" << out;
        if (n > total) break;
    }
    // Guards against a scenario that failed early and wrote next to nothing, which would pass the
    // loop without testing a cut.
    EXPECT_GT(total, 5u);
}

TEST(PowerCut, AnInterruptedFormatNeverLeavesADamagedVolume) {
    FSYS_REQUIRE_TOOLS("fsck.fat");
    machine("fsys-formatcut");
    init_fsys();
    sim::CardProfile p;
    p.kind = CardKind::Sd;
    p.erase_sectors = 8192;
    uint64_t total = 0;
    for (uint64_t n = 0;; ++n) {
        blank_image("sd.img", 131072 * 2);
        insert(CardKind::Sd, "sd.img", &p);
        uint64_t start = sim::cardslot_counters(CardKind::Sd).write_calls;
        sim::cardslot_crash_after(CardKind::Sd, int64_t(n));
        // The result is ignored, since a cut format may report either outcome; what counts is what
        // the next mount finds.
        Fsys_Format("/dev/mmca", nullptr, 0, nullptr, nullptr, nullptr);
        uint64_t used = sim::cardslot_counters(CardKind::Sd).write_calls - start;
        if (n == 0) total = used;
        eject(CardKind::Sd);
        insert(CardKind::Sd, "sd.img", &p);
        char letter = 0;
        int32_t r = Fsys_Mount("/dev/mmca", 0, &letter, nullptr);
        EXPECT_TRUE(r == 0 || r == FSYS_ERR_MOUNT) << std::hex << r << " n=" << std::dec << n;
        // A volume that mounts has to be usable, so a file is written and read back; a mount alone
        // could hide damaged tables.
        if (r == 0) {
            std::vector<uint8_t> probe = pattern(2000, 5);
            EXPECT_EQ(write_file(std::string(1, letter) + ":\\PROBE.TXT", probe), 0) << "n=" << n;
            EXPECT_EQ(read_file(std::string(1, letter) + ":\\PROBE.TXT"), probe) << "n=" << n;
            ASSERT_EQ(Fsys_Unmount(letter, 0), 0);
        }
        // A new format succeeds on what the cut left.
        ASSERT_EQ(Fsys_Format("/dev/mmca", nullptr, 0, nullptr, nullptr, nullptr), 0) << "n=" << n;
        ASSERT_EQ(Fsys_Mount("/dev/mmca", 0, &letter, nullptr), 0) << "n=" << n;
        ASSERT_EQ(Fsys_Unmount(letter, 0), 0);
        eject(CardKind::Sd);
        if (n > total) break;
    }
    EXPECT_GT(total, 5u);
}

}  // namespace
