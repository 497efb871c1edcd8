// The device layer and the helpers around it: direct transfer through the registered
// areas, the 90 ms timer list, error injection, read errors inside a file (records,
// recovery, the persistent device error log), and the cluster-link lists.
#include <fcntl.h>
#include <unistd.h>

#include <cstring>

#include "fs/fsys/fsys_dep.h"
#include "fs/fsys/tests/fsys_fixture.h"
#include "fs/mediamount/mediamount.h"
#include "sim/testkit/testkit.h"

using namespace fsystest;
using sim::CardKind;

namespace {

uint32_t le32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint16_t le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

// First sector of a cluster of an image made by mkfs.fat (no partition table).
uint32_t cluster_sector(const std::string& image, uint32_t cluster) {
    std::vector<uint8_t> b(512);
    int fd = ::open(image.c_str(), O_RDONLY);
    if (fd < 0 || ::pread(fd, b.data(), 512, 0) != 512) ADD_FAILURE() << image;
    if (fd >= 0) ::close(fd);
    uint32_t reserved = le16(&b[14]), fats = b[16], root = le16(&b[17]) * 32 / 512;
    uint32_t fat = le16(&b[22]) ? le16(&b[22]) : le32(&b[36]);
    return reserved + fats * fat + root + (cluster - 2) * b[13];
}

class Device : public ::testing::Test {
protected:
    void SetUp() override {
        FSYS_REQUIRE_TOOLS("mkfs.fat");
        machine("fsys-device");
        image = fat_image("sd.img", 16, 64);
        insert(CardKind::Sd, "sd.img");
        init_fsys();
        letter = mount("/dev/mmca");
    }
    std::string file(const char* name) { return std::string(1, letter) + ":\\" + name; }
    std::string image;
    char letter = 0;
};

alignas(4096) uint8_t s_stream[256 * 1024];

struct ReadCall {
    FsysFileHandle h;
    void* buffer;
    int32_t size;
    int32_t result;
};

void do_read(void* p) {
    ReadCall* c = static_cast<ReadCall*>(p);
    c->result = Fsys_Read(c->h, c->buffer, c->size);
}

TEST_F(Device, OnlyAlignedBuffersInsideTheAreasGoDirect) {
    std::vector<uint8_t> data = pattern(128 * 1024, 7);
    ASSERT_EQ(write_file(file("BIG.DAT"), data), 0);
    Fsys_SetStreamArea(s_stream, sizeof s_stream);
    g_fsys.dep_switch = 0x08;
    FsysFileHandle h = 0;
    ASSERT_EQ(Fsys_Open(file("BIG.DAT").c_str(), &h, FSYS_OPEN_READ), 0);
    ReadCall direct{h, s_stream, 64 * 1024, 0};
    std::string out = capture(do_read, &direct);
    EXPECT_EQ(direct.result, 64 * 1024);
    EXPECT_NE(out.find("[RW]   Read"), std::string::npos) << out;
    EXPECT_EQ(std::memcmp(s_stream, data.data(), 64 * 1024), 0);
    static uint8_t odd[64 * 1024 + 1];
    ReadCall copied{h, odd + 1, 64 * 1024, 0};
    out = capture(do_read, &copied);
    EXPECT_EQ(copied.result, 64 * 1024);
    EXPECT_NE(out.find("[RW] * Read"), std::string::npos) << out;
    EXPECT_EQ(out.find("[RW]   Read"), std::string::npos) << out;
    EXPECT_EQ(std::memcmp(odd + 1, data.data() + 64 * 1024, 64 * 1024), 0);
    g_fsys.dep_switch = 0;
    EXPECT_EQ(Fsys_Close(h), 0);
}

TEST(DirectAreas, StoredAlignedAndReplacedInOrder) {
    fsys_AreasEnd();  // those of the machine before, if it is still there
    alignas(512) static uint8_t pool[9 * 4096];
    uintptr_t base = reinterpret_cast<uintptr_t>(pool);
    Fsys_SetObexArea(pool + 100, 1000);
    EXPECT_EQ(m_directBufferMPR[10].start, base + 512);
    EXPECT_EQ(m_directBufferMPR[10].size, 512u);
    for (int i = 0; i < 8; ++i) Fsys_SetStreamArea(pool + i * 4096, 4096);
    Fsys_SetStreamArea(pool + 8 * 4096, 4096);
    EXPECT_EQ(m_directBufferMPR[0].start, base + 8 * 4096) << "the ninth replaces the first";
    EXPECT_EQ(Fsys_StreamArea(pool, 512), 0);
    EXPECT_EQ(Fsys_StreamArea(pool, 512), 1);
    EXPECT_EQ(Fsys_StreamArea(pool, 512), 0);
    fsys_AreasEnd();  // the pool is this case's own
}

// Areas stored on one machine name its memory: the next machine finds none of them, the
// stream list in its first order and the rotating pair at its first.
TEST(DirectAreas, TheNextMachineFindsNoneStoredAndTheFirstOrder) {
    alignas(512) static uint8_t pool[10 * 4096];
    uintptr_t base = reinterpret_cast<uintptr_t>(pool);
    {
        machine("fsys-areas-1");
        for (int i = 0; i < 3; ++i) Fsys_SetStreamArea(pool + i * 4096, 4096);
        Fsys_ClearStreamArea(pool);
        Fsys_StreamArea(pool + 9 * 4096, 4096);
        Fsys_SetObexArea(pool + 9 * 4096, 4096);
        testkit::end_machine();
    }
    machine("fsys-areas-2");
    for (const FsysDirectArea& area : m_directBufferMPR) EXPECT_EQ(area.size, 0u);
    Fsys_SetStreamArea(pool + 4 * 4096, 4096);
    EXPECT_EQ(m_directBufferMPR[0].start, base + 4 * 4096) << "the first free area in the first order";
    EXPECT_EQ(Fsys_StreamArea(pool, 512), 0);
}

struct TimerRecord {
    FsysTimerNode node;
    int64_t fired_ns;
};
TimerRecord s_timers[2];

void timer_fired(FsysTimerNode* node) {
    for (TimerRecord& t : s_timers)
        if (&t.node == node) t.fired_ns = sys::monotonic_ns();
}

TEST(Timers, FireAfterTheirTicksOfNinetyMilliseconds) {
    machine("fsys-timers");
    sys::AttachThread attach;
    init_fsys();
    int64_t start = sys::monotonic_ns();
    s_timers[0] = TimerRecord{};
    s_timers[1] = TimerRecord{};
    fsysDep_TimerStart(&s_timers[0].node, 5, timer_fired, nullptr);
    fsysDep_TimerStart(&s_timers[1].node, 8, timer_fired, nullptr);
    EXPECT_EQ(s_timers[1].node.ticks, 3) << "delta list";
    sys::sleep_ns(2 * sys::kNsPerSec);
    ASSERT_NE(s_timers[0].fired_ns, 0);
    ASSERT_NE(s_timers[1].fired_ns, 0);
    EXPECT_NEAR(double(s_timers[0].fired_ns - start) / 1e6, 5 * 90, 95);
    EXPECT_NEAR(double(s_timers[1].fired_ns - start) / 1e6, 8 * 90, 95);
    // Stopping the first hands its ticks to the second.
    fsysDep_TimerStart(&s_timers[0].node, 5, timer_fired, nullptr);
    fsysDep_TimerStart(&s_timers[1].node, 8, timer_fired, nullptr);
    fsysDep_TimerStop(&s_timers[0].node);
    EXPECT_EQ(s_timers[1].node.ticks, 8);
    fsysDep_TimerStop(&s_timers[1].node);
}

// The machine may end while a timer's callback runs (its power-off, a case's end): the tick
// that called it finds, when it takes the list again, the list of no machine, and neither
// reads it nor fires the timers that were due beside the first.
void end_during_callback(FsysTimerNode* node) {
    timer_fired(node);
    fsys_AreasEnd();
}

TEST(Timers, AMachineEndedWhileATimersCallbackRunsIsNotTickedAgain) {
    machine("fsys-timers-end");
    sys::AttachThread attach;
    init_fsys();
    s_timers[0] = TimerRecord{};
    s_timers[1] = TimerRecord{};
    // Due in the same tick, the ending one first (a node goes before those of its own ticks).
    fsysDep_TimerStart(&s_timers[1].node, 2, timer_fired, nullptr);
    fsysDep_TimerStart(&s_timers[0].node, 2, end_during_callback, nullptr);
    ASSERT_EQ(s_timers[0].node.next, &s_timers[1].node);
    sys::sleep_ns(sys::kNsPerSec);
    EXPECT_NE(s_timers[0].fired_ns, 0);
    EXPECT_EQ(s_timers[1].fired_ns, 0) << "a timer of the ended machine fired";
    s_timers[0] = TimerRecord{};
    s_timers[1] = TimerRecord{};
    testkit::end_machine();
}

// The timer thread belongs to its machine: each machine's init starts its own, and its
// timers fire after their ticks.
TEST(Timers, EachMachinesInitStartsItsOwnThread) {
    for (int round = 0; round < 2; ++round) {
        machine("fsys-timers-" + std::to_string(round));
        sys::AttachThread attach;
        init_fsys();
        int64_t start = sys::monotonic_ns();
        s_timers[0] = TimerRecord{};
        fsysDep_TimerStart(&s_timers[0].node, 3, timer_fired, nullptr);
        sys::sleep_ns(sys::kNsPerSec);
        EXPECT_NE(s_timers[0].fired_ns, 0) << "round " << round;
        EXPECT_NEAR(double(s_timers[0].fired_ns - start) / 1e6, 3 * 90, 95) << "round " << round;
        if (round == 0) fsysDep_TimerStart(&s_timers[0].node, 50, timer_fired, nullptr);  // armed at the end
        testkit::end_machine();
    }
}

TEST_F(Device, ErrGenFailsReadsThatTouchItsRange) {
    ASSERT_EQ(write_file(file("E.DAT"), pattern(8192, 1)), 0);
    FsysFind find;
    ASSERT_EQ(Fsys_FindFirst(file("E.DAT").c_str(), 0, &find), 0);
    uint32_t sector = cluster_sector(image, find.dta.ent.first_cluster);
    // An entry that begins right after the file's first sector still touches a one-sector read of it.
    ASSERT_EQ(fsysDep_SetErrGen(1, 19, sector + 1, 4, 0x01), 0);
    FsysDrive* d = g_fsys.letter_slots[letter - 'A'];
    uint8_t buf[512];
    EXPECT_EQ(fsysDep_ReadSectors(d, buf, sector, 1), FSYS_ERR_READ);
    EXPECT_EQ(fsysDep_ReadSectors(d, buf, sector + 6, 1), 0);
    EXPECT_EQ(fsysDep_SetErrGen(6, 19, 0, 1, 1), FSYS_ERR_PARAM);
    ASSERT_EQ(fsysDep_SetErrGen(1, 19, 0, 0, 0), 0);
    bool injected = false;
    for (const auto& r : area_records(MML_AREA_FSYSLOG))
        if (r.size() >= 4 && r[1] != 0xFF && r[3] == 6) injected = true;
    EXPECT_TRUE(injected) << "device-error record of kind 6";
}

TEST_F(Device, ReadErrorInsideAFileIsReportedRecoveredAndLogged) {
    std::vector<uint8_t> data = pattern(256 * 1024, 3);
    ASSERT_EQ(write_file(file("MOVIE.MP4"), data), 0);
    ASSERT_EQ(Fsys_Unmount(letter, 0), 0);
    letter = mount("/dev/mmca");
    std::vector<uint8_t> before = host_file(image);
    FsysFind find;
    ASSERT_EQ(Fsys_FindFirst(file("MOVIE.MP4").c_str(), 0, &find), 0);
    uint32_t first = cluster_sector(image, find.dta.ent.first_cluster);
    FsysFileHandle h = 0;
    ASSERT_EQ(Fsys_Open(file("MOVIE.MP4").c_str(), &h, FSYS_OPEN_READ), 0);
    std::vector<uint8_t> got(64 * 1024);
    ASSERT_EQ(Fsys_Read(h, got.data(), 64 * 1024), 64 * 1024);
    // Sectors from 128 KiB into the file fail once the read reaches them.
    sim::cardslot_fail(CardKind::Sd, false, first + 256, 64, false, false);
    EXPECT_EQ(Fsys_Read(h, got.data(), 128 * 1024), FSYS_ERR_READ);
    bool error_record = false, device_record = false;
    for (const auto& r : area_records(MML_AREA_FSYSLOG)) {
        if (r.size() == 8 && r[0] == 5 && r[1] == 0xFF && r[2] == FSYS_C_READ && le32(&r[4]) == uint32_t(FSYS_ERR_READ))
            error_record = true;
        if (r.size() >= 4 && r[1] != 0xFF && r[2] == (0x80 | FSYS_C_READ) && r[3] == 2) device_record = true;
    }
    EXPECT_TRUE(error_record);
    EXPECT_TRUE(device_record);
    // The persistent device error log (area 19) holds a read record of the SD/MMC device.
    uint8_t* area = nullptr;
    uint32_t size = 0;
    ASSERT_EQ(MediaMountLog_GetAreaInfo(MML_AREA_DEVERRLOG, nullptr, &area, &size), 0);
    ASSERT_EQ(size, 256u);
    bool logged = false;
    for (uint32_t i = 0; i < 16; ++i) {
        const uint8_t* rec = area + 16 * i;
        if (le16(rec + 4) == 2 && le16(rec + 2) == 19) logged = true;
    }
    EXPECT_TRUE(logged);
    // The file stays open for reading at the position before the failed read.
    sim::cardslot_clear_faults(CardKind::Sd);
    int64_t pos = -1;
    ASSERT_EQ(Fsys_Seek(h, 0, 1, &pos), 0);
    EXPECT_EQ(pos, 64 * 1024);
    ASSERT_EQ(Fsys_Read(h, got.data(), 64 * 1024), 64 * 1024);
    EXPECT_EQ(std::memcmp(got.data(), data.data() + 64 * 1024, 64 * 1024), 0);
    EXPECT_EQ(Fsys_Close(h), 0);
    EXPECT_EQ(host_file(image), before) << "a failed read changes nothing on the card";
}

// ---- cluster-link lists ----------------------------------------------------------------------

// Adds contiguous files of the given sizes to the root of a FAT32 image made by mkfs.fat,
// their data left as holes.
void add_fat32_files(const std::string& image, const std::vector<std::pair<std::string, uint64_t>>& files) {
    std::vector<uint8_t> b(512);
    int fd = ::open(image.c_str(), O_RDWR);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::pread(fd, b.data(), 512, 0), 512);
    uint32_t reserved = le16(&b[14]), fats = b[16], fat = le32(&b[36]), spc = b[13], root = le32(&b[44]);
    uint32_t data = reserved + fats * fat;
    uint32_t next = root + 1;
    std::vector<uint8_t> dir(512, 0);
    int slot = 0;
    for (const auto& f : files) {
        uint32_t clusters = uint32_t((f.second + spc * 512 - 1) / (spc * 512));
        std::vector<uint32_t> chain(clusters);
        for (uint32_t i = 0; i < clusters; ++i) chain[i] = i + 1 < clusters ? next + i + 1 : 0x0FFFFFFF;
        for (uint32_t k = 0; k < fats; ++k)
            ASSERT_EQ(::pwrite(fd, chain.data(), chain.size() * 4, off_t((uint64_t(reserved) + k * fat) * 512 + next * 4)),
                      ssize_t(chain.size() * 4));
        uint8_t* e = &dir[32 * slot++];
        std::memset(e, ' ', 11);
        std::memcpy(e, f.first.data(), std::min<size_t>(f.first.size(), 8));
        std::memcpy(e + 8, "DAT", 3);
        e[11] = 0x20;
        e[20] = uint8_t(next >> 16);
        e[21] = uint8_t(next >> 24);
        e[26] = uint8_t(next);
        e[27] = uint8_t(next >> 8);
        uint32_t size = uint32_t(f.second);
        std::memcpy(e + 28, &size, 4);
        next += clusters;
    }
    ASSERT_EQ(::pwrite(fd, dir.data(), 512, off_t((uint64_t(data) + uint64_t(root - 2) * spc) * 512)), 512);
    ::close(fd);
}

TEST(ClusterLists, SmallFilesSampleEverySixtyFourAndLargeOnesByTheirLength) {
    FSYS_REQUIRE_TOOLS("mkfs.fat");
    machine("fsys-clst");
    std::string image = fat_image("sd.img", 32, 600, "-s 1");
    add_fat32_files(image, {{"SMALL", 1 << 20}, {"LARGE", 200ull << 20}});
    insert(CardKind::Sd, "sd.img");
    init_fsys();
    char l = mount("/dev/mmca");
    FsysFileHandle small = 0, large = 0, again = 0;
    ASSERT_EQ(Fsys_Open((std::string(1, l) + ":\\SMALL.DAT").c_str(), &small, 1), 0);
    ASSERT_EQ(Fsys_Open((std::string(1, l) + ":\\LARGE.DAT").c_str(), &large, 1), 0);
    ASSERT_EQ(Fsys_Open((std::string(1, l) + ":\\LARGE.DAT").c_str(), &again, 1), 0);
    EXPECT_EQ(g_fsysClstSmall[0].use, 1u);
    EXPECT_EQ(g_fsysClstSmall[0].interval, 63);
    EXPECT_EQ(g_fsysClstLarge[0].use, 2u) << "two opens of one file share a list";
    uint32_t clusters = (200u << 20) / 512;
    EXPECT_EQ(g_fsysClstLarge[0].interval, (clusters + 4095) / 4096 - 1);
    // Seeking far into the large file and reading works through the sampled list.
    int64_t pos = 0;
    EXPECT_EQ(Fsys_Seek(large, 150ll << 20, 0, &pos), 0);
    uint8_t buf[512];
    EXPECT_EQ(Fsys_Read(large, buf, sizeof buf), 512);
    EXPECT_EQ(Fsys_Close(again), 0);
    EXPECT_EQ(g_fsysClstLarge[0].use, 1u);
    EXPECT_EQ(Fsys_Close(large), 0);
    EXPECT_EQ(Fsys_Close(small), 0);
    EXPECT_EQ(g_fsysClstLarge[0].use + g_fsysClstSmall[0].use, 0u);
}

// Files a machine left open held cluster-link lists: the next machine's init finds every
// list free, so its first large file samples by its own length and shares with nobody.
TEST(ClusterLists, TheNextInitFindsEveryListFree) {
    FSYS_REQUIRE_TOOLS("mkfs.fat");
    uint32_t clusters = (200u << 20) / 512;
    for (int round = 0; round < 2; ++round) {
        machine("fsys-clst-next-" + std::to_string(round));
        std::string image = fat_image("sd.img", 32, 600, "-s 1");
        add_fat32_files(image, {{"SMALL", 1 << 20}, {"LARGE", 200ull << 20}});
        insert(CardKind::Sd, "sd.img");
        init_fsys();
        char l = mount("/dev/mmca");
        FsysFileHandle small = 0, large = 0;
        ASSERT_EQ(Fsys_Open((std::string(1, l) + ":\\SMALL.DAT").c_str(), &small, 1), 0);
        ASSERT_EQ(Fsys_Open((std::string(1, l) + ":\\LARGE.DAT").c_str(), &large, 1), 0);
        EXPECT_EQ(g_fsysClstSmall[0].use, 1u) << "round " << round;
        EXPECT_EQ(g_fsysClstLarge[0].use, 1u) << "round " << round;
        EXPECT_EQ(g_fsysClstLarge[0].interval, (clusters + 4095) / 4096 - 1) << "round " << round;
        for (int i = 1; i < FSYS_CLST_LARGE_POOL; ++i) EXPECT_EQ(g_fsysClstLarge[i].use, 0u) << "round " << round;
        testkit::end_machine();  // both files still open
    }
}

struct OpenCall {
    std::string path;
    FsysFileHandle h;
    int32_t result;
};

void do_open(void* p) {
    OpenCall* c = static_cast<OpenCall*>(p);
    c->result = Fsys_Open(c->path.c_str(), &c->h, 1);
}

TEST(ClusterLists, AFourthLargeFileWarnsAndTakesASmallList) {
    FSYS_REQUIRE_TOOLS("mkfs.fat");
    machine("fsys-clst-warn");
    std::string image = fat_image("sd.img", 32, 700, "-s 64");
    add_fat32_files(image, {{"L1", 130ull << 20}, {"L2", 130ull << 20}, {"L3", 130ull << 20}, {"L4", 130ull << 20}});
    insert(CardKind::Sd, "sd.img");
    init_fsys();
    char l = mount("/dev/mmca");
    FsysFileHandle h[3];
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(Fsys_Open((std::string(1, l) + ":\\L" + std::to_string(i + 1) + ".DAT").c_str(), &h[i], 1), 0);
    OpenCall fourth{std::string(1, l) + ":\\L4.DAT", 0, 0};
    std::string out = capture(do_open, &fourth);
    ASSERT_EQ(fourth.result, 0);
    EXPECT_NE(out.find("[WARNING] ### Free LargeClusterLinkList is Empty. ###"), std::string::npos) << out;
    EXPECT_NE(out.find("[WARNING] Target"), std::string::npos);
    size_t using_lines = 0;
    for (size_t p = out.find("[WARNING] Using"); p != std::string::npos; p = out.find("[WARNING] Using", p + 1)) ++using_lines;
    EXPECT_EQ(using_lines, 3u);
    EXPECT_EQ(g_fsysClstSmall[0].use, 1u);
    uint8_t buf[512];
    EXPECT_EQ(Fsys_Read(fourth.h, buf, sizeof buf), 512);
}

}  // namespace
