// The translation layer and the storage manager through the nodes: repairs after a power
// loss (with a second cut at every program or erase of the repair), block swaps, the
// physical ioctls, the character path and the boot data.
#include <algorithm>
#include <map>
#include <set>

#include "drivers/corehub2/tests/flash_fixture.h"
#include "platform/hw/hw.h"

namespace flash_test {
// The file's own names: a unity batch compiles it with the other test sources beside it.
namespace ftl_cases {
namespace {

constexpr uint32_t kSector = 512;
constexpr uint32_t kBlockSectors = 256;
constexpr uint32_t kBlockBytes = kBlockSectors * kSector;
constexpr uint32_t kUserArea = 480;

sim::onenand::Config ftl_flash() {
    sim::onenand::Config c;
    c.density = 2;
    c.user_area = kUserArea;
    return c;
}

std::vector<uint8_t> pattern(size_t bytes, uint32_t seed) {
    std::vector<uint8_t> v(bytes);
    for (size_t i = 0; i < bytes; ++i) v[i] = static_cast<uint8_t>(i * 13 + seed * 101 + (i >> 9));
    return v;
}

struct Tables {
    uint16_t user;
    std::vector<uint16_t> lpt, free_table, bad;
};

class Ftl : public Flash {
protected:
    void SetUp() override { start(ftl_flash(), false); }

    // A block as the translation layer leaves it: data of `seed` in every sector, and the
    // marks in the spare areas of sectors 0-3.
    static void craft(uint32_t block, uint16_t logical, uint16_t origin, bool written, bool valid, uint32_t seed) {
        std::vector<uint8_t> data = pattern(kBlockBytes, seed);
        for (uint32_t s = 0; s < kBlockSectors; ++s) {
            uint8_t spare[16];
            std::memset(spare, 0xFF, sizeof spare);
            auto word = [&](uint16_t w) {
                spare[2] = static_cast<uint8_t>(w);
                spare[3] = static_cast<uint8_t>(w >> 8);
            };
            if (s == 0 && valid) word(0);
            if (s == 1 && written) word(0);
            if (s == 2) word(logical);
            if (s == 3) word(origin);
            sim::onenand::poke(block, s, data.data() + size_t(s) * kSector, spare);
        }
    }

    std::vector<uint8_t> read_logical(uint32_t logical) {
        std::vector<uint8_t> out(kBlockBytes);
        int fd = open_node("/dev/nflasha0", O_RDONLY);
        posix::lseek(fd, off_t(logical) * kBlockBytes, SEEK_SET);
        EXPECT_EQ(posix::read(fd, out.data(), out.size()), ssize_t(kBlockBytes));
        posix::close(fd);
        return out;
    }

    Tables tables() {
        Tables t;
        int fd = open_node("/dev/cnflasha0");
        t.user = ioctl_out<uint16_t>(fd, MMS_IOC_GETUSERAREA);
        t.lpt = table(fd, MMS_IOC_GETNUMBLOCK, MMS_IOC_GETLPTABLE, false);
        t.free_table = table(fd, MMS_IOC_GETNUMFREEBLOCKS, MMS_IOC_GETFREETABLE, true);
        t.bad = table(fd, MMS_IOC_GETNUMBADBLOCKS, MMS_IOC_GETBADTABLE, true);
        posix::close(fd);
        return t;
    }

    static bool has(const std::vector<uint16_t>& v, uint16_t b) { return std::find(v.begin(), v.end(), b) != v.end(); }

    // Each block of the user area is mapped, free or bad, and once.
    void expect_whole(const Tables& t, const std::string& when, uint32_t blocks = 512) {
        std::vector<int> seen(blocks, 0);
        for (uint16_t b : t.lpt) {
            if (b != 0xFFFF) seen[b]++;
        }
        for (uint16_t b : t.free_table) seen[b]++;
        for (uint16_t b : t.bad) seen[b]++;
        for (uint32_t b = t.user; b < blocks; ++b) EXPECT_EQ(seen[b], 1) << "block " << b << " " << when;
    }

    // Loads the module on the crafted flash, then again after a second cut at every
    // program or erase of that load; `check` sees each result.
    void load_with_second_cuts(const std::function<void(const std::string&)>& check) {
        sim::onenand::Snapshot crafted = sim::onenand::snapshot();
        sim::onenand::journal_start();
        load("debug_flag=0");
        std::vector<sim::onenand::Op> repair = sim::onenand::journal_take();
        check("after the repair");
        ASSERT_FALSE(repair.empty());
        for (size_t cut = 1; cut <= repair.size() && !HasFailure(); ++cut) {
            unload();
            sim::onenand::restore(crafted);
            for (size_t i = 0; i + 1 < cut; ++i) sim::onenand::apply(repair[i], false);
            sim::onenand::apply(repair[cut - 1], true);
            load("debug_flag=0");
            check("after a second cut at operation " + std::to_string(cut) + " of " + std::to_string(repair.size()));
        }
    }
};

TEST_F(Ftl, AnInterruptedMoveWithItsOriginIsFinishedAtTheBuildEvenWhenCutAgain) {
    craft(490, 0, 0xFFFF, true, true, 1);  // the old copy
    craft(500, 0, 490, true, false, 2);    // the new one: written, not yet valid
    std::vector<uint8_t> fresh = pattern(kBlockBytes, 2);
    bool first = true;
    load_with_second_cuts([&](const std::string& when) {
        Tables t = tables();
        EXPECT_EQ(read_logical(0), fresh) << when;
        EXPECT_NE(t.lpt[0], 490) << when;
        expect_whole(t, when);
        if (first) {
            EXPECT_EQ(t.lpt[0], 500);
            EXPECT_TRUE(has(t.free_table, 490));
            uint8_t spare[16];
            sim::onenand::peek(500, 0, nullptr, spare);
            EXPECT_EQ(spare[2] | spare[3], 0);  // valid now
            first = false;
        }
    });
}

TEST_F(Ftl, AnInterruptedCopyWithoutOriginIsCopiedToAFreshBlockEvenWhenCutAgain) {
    craft(500, 3, 0xFFFF, true, false, 5);
    std::vector<uint8_t> data = pattern(kBlockBytes, 5);
    bool first = true;
    load_with_second_cuts([&](const std::string& when) {
        Tables t = tables();
        EXPECT_EQ(read_logical(3), data) << when;
        expect_whole(t, when);
        if (first) {
            EXPECT_NE(t.lpt[3], 500);
            EXPECT_TRUE(has(t.free_table, 500));
            first = false;
        }
    });
}

TEST_F(Ftl, TheRepairLeavesAnOriginThatNowHoldsAnotherLogicalBlock) {
    craft(490, 7, 0xFFFF, true, true, 7);  // reused since: logical block 7
    craft(500, 1, 490, true, false, 8);    // names 490 as its origin
    load("debug_flag=0");
    Tables t = tables();
    EXPECT_EQ(t.lpt[7], 490);
    EXPECT_EQ(read_logical(7), pattern(kBlockBytes, 7));
    EXPECT_EQ(t.lpt[1], 500);
    EXPECT_EQ(read_logical(1), pattern(kBlockBytes, 8));
    expect_whole(t, "");
}

TEST_F(Ftl, APendingMoveIsNotFinishedOnceALaterBlockHoldsTheLogicalBlock) {
    craft(485, 2, 0xFFFF, true, false, 9);  // an older, unfinished copy
    craft(495, 2, 0xFFFF, true, true, 10);  // the block that holds it now
    load("debug_flag=0");
    EXPECT_EQ(tables().lpt[2], 495);
    EXPECT_EQ(read_logical(2), pattern(kBlockBytes, 10));
}

TEST_F(Ftl, SwappingWithAnUnmappedBlockLeavesThatSideUnmapped) {
    load("debug_flag=0");
    int blk = open_node("/dev/nflasha0");
    std::vector<uint8_t> data = pattern(kBlockBytes, 3);
    ASSERT_EQ(posix::write(blk, data.data(), data.size()), ssize_t(kBlockBytes));
    posix::close(blk);
    uint16_t physical = tables().lpt[0];
    int fd = open_node("/dev/cnflasha0");
    uint32_t pair[2] = {0, kBlockSectors};
    EXPECT_EQ(posix::ioctl(fd, SDM_IOC_SWAPBLK, pair), 0);
    EXPECT_EQ(pair[0], 0u);
    posix::close(fd);
    Tables t = tables();
    EXPECT_EQ(t.lpt[0], 0xFFFF);
    EXPECT_EQ(t.lpt[1], physical);
    EXPECT_EQ(read_logical(1), std::vector<uint8_t>(kBlockBytes, 0xFF));  // contents are not kept
    expect_whole(t, "after the swap");
}

TEST_F(Ftl, AWriteInPlaceThatFallsBackToAMoveKeepsTheBlocksLaterSectors) {
    load("debug_flag=0");
    std::vector<uint8_t> old = pattern(kBlockBytes, 11);
    std::fill(old.begin() + 100 * kSector, old.begin() + 104 * kSector, 0xFF);  // left erased
    int blk = open_node("/dev/nflasha0");
    ASSERT_EQ(posix::write(blk, old.data(), old.size()), ssize_t(kBlockBytes));
    posix::close(blk);
    uint16_t physical = tables().lpt[0];
    sim::onenand::fail_program(physical, 1);
    std::vector<uint8_t> fresh = pattern(4 * kSector, 12);
    int fd = open_node("/dev/cnflasha0");
    ASSERT_EQ(posix::lseek(fd, 100 * kSector, SEEK_SET), 100 * kSector);
    ASSERT_EQ(posix::write(fd, fresh.data(), fresh.size()), ssize_t(fresh.size()));
    posix::close(fd);
    Tables t = tables();
    EXPECT_NE(t.lpt[0], physical);
    std::vector<uint8_t> want = old;
    std::copy(fresh.begin(), fresh.end(), want.begin() + 100 * kSector);
    EXPECT_EQ(read_logical(0), want);
    expect_whole(t, "after the move");
}

TEST_F(Ftl, PhysicalRequestsRefuseBlocksBeyondTheDevice) {
    load("debug_flag=0");
    int fd = open_node("/dev/cnflasha0");
    uint8_t data[512];
    uint8_t extra[16];
    mms_phys_record r{};
    r.address = 512u << 8;
    r.data_length = 512;
    r.data = data;
    errno = 0;
    EXPECT_EQ(posix::ioctl(fd, MMS_IOC_PREAD, &r), -1);
    EXPECT_EQ(errno, EINVAL);
    EXPECT_EQ(posix::ioctl(fd, MMS_IOC_PWRITE, &r), -1);
    EXPECT_EQ(errno, EINVAL);
    r.address = 500u << 8;
    r.area = 1;
    r.extra_length = 17;
    r.extra = extra;
    EXPECT_EQ(posix::ioctl(fd, MMS_IOC_PREAD, &r), -1);
    EXPECT_EQ(errno, EINVAL);
    uint32_t block = 512;
    EXPECT_EQ(posix::ioctl(fd, MMS_IOC_PERASE, &block), 0);
    EXPECT_EQ(block, 0xFFFFFFFFu);
    block = 0xFFFF;
    EXPECT_EQ(posix::ioctl(fd, MMS_IOC_PERASE, &block), 0);
    EXPECT_EQ(block, 0xFFFFFFFFu);
    posix::close(fd);
}

TEST_F(Ftl, AFailedPhysicalEraseOfAFreeBlockLeavesTheFreeTable) {
    load("debug_flag=0");
    Tables before = tables();
    ASSERT_FALSE(before.free_table.empty());
    uint16_t victim = before.free_table[0];
    sim::onenand::fail_erase(victim);
    int fd = open_node("/dev/cnflasha0");
    uint32_t block = victim;
    EXPECT_EQ(posix::ioctl(fd, MMS_IOC_PERASE, &block), 0);
    EXPECT_EQ(block, 0xFFFFFFFFu);
    posix::close(fd);
    Tables t = tables();
    EXPECT_FALSE(has(t.free_table, victim));
    EXPECT_TRUE(has(t.bad, victim));
    expect_whole(t, "after the failed erase");
}

TEST_F(Ftl, PhysicalWriteOfTenBytesProgramsAWholeErasedSector) {
    load("debug_flag=0");
    int fd = open_node("/dev/cnflasha0");
    const char text[] = "0123456789";
    mms_phys_record r{};
    r.address = (505u << 8) | 9;
    r.data_length = 10;
    r.data = const_cast<char*>(text);
    ASSERT_EQ(posix::ioctl(fd, MMS_IOC_PWRITE, &r), 0);
    EXPECT_EQ(r.result, 0);
    uint8_t data[512];
    uint8_t spare[16];
    sim::onenand::peek(505, 9, data, spare);
    EXPECT_EQ(std::memcmp(data, text, 10), 0);
    EXPECT_EQ(std::vector<uint8_t>(data + 10, data + 512), std::vector<uint8_t>(502, 0xFF));
    EXPECT_EQ(std::vector<uint8_t>(spare, spare + 16), std::vector<uint8_t>(16, 0xFF));
    uint8_t back[512] = {};
    r.data = back;
    r.data_length = 512;
    ASSERT_EQ(posix::ioctl(fd, MMS_IOC_PREAD, &r), 0);
    EXPECT_EQ(std::memcmp(back, data, 512), 0);
    // The dirty state of a sector written through the translation layer.
    uint32_t sector = 3;
    EXPECT_EQ(posix::ioctl(fd, SDM_IOC_GETPBLKID, &sector), 0);
    EXPECT_EQ(sector, 0xFFFFu);
    uint16_t user[2] = {0xAAAA, 0xAAAA};
    EXPECT_EQ(posix::ioctl(fd, MMS_IOC_GETUSERAREA, user), 0);
    EXPECT_EQ(user[0], kUserArea);
    EXPECT_EQ(user[1], 0xAAAA);  // two bytes written
    posix::close(fd);
}

TEST_F(Ftl, CharacterWritesPadTheirLastSectorAndStayInsideThePartition) {
    load("debug_flag=0");
    int fd = open_node("/dev/cnflasha128");
    std::vector<uint8_t> text = pattern(700, 4);
    EXPECT_EQ(posix::write(fd, text.data(), text.size()), 1024);
    EXPECT_EQ(posix::lseek(fd, 0, SEEK_CUR), 1024);
    std::vector<uint8_t> back(1024);
    EXPECT_EQ(posix::lseek(fd, 0, SEEK_SET), 0);
    EXPECT_EQ(posix::read(fd, back.data(), back.size()), 1024);
    EXPECT_TRUE(std::equal(text.begin(), text.end(), back.begin()));
    EXPECT_EQ(std::vector<uint8_t>(back.begin() + 700, back.end()), std::vector<uint8_t>(324, 0xFF));
    EXPECT_EQ(posix::lseek(fd, 100, SEEK_SET), 100);
    errno = 0;
    EXPECT_EQ(posix::write(fd, text.data(), 10), -1);
    EXPECT_EQ(errno, EINVAL);
    off_t end = posix::lseek(fd, 0, SEEK_END);
    EXPECT_EQ(end, off_t(32) * kBlockBytes);
    EXPECT_EQ(posix::write(fd, text.data(), 512), -1);
    EXPECT_EQ(errno, ENOSPC);
    EXPECT_EQ(posix::read(fd, back.data(), 512), 0);
    EXPECT_EQ(posix::open("/dev/cnflasha1", O_RDWR), -1);  // no partition table: only partition 0
    EXPECT_EQ(errno, ENODEV);
    posix::close(fd);
}

// A sector whose main area stays uncorrectable through every attempt is no data: a read
// through the character node and through the disk fails, where the device's last attempt
// answers the error without its failure bit.
TEST_F(Ftl, ASectorUncorrectableInEveryAttemptFailsTheReadInsteadOfPassingItsData) {
    load("debug_flag=0");
    std::vector<uint8_t> text = pattern(kBlockBytes, 9);
    int fd = open_node("/dev/cnflasha0", O_RDWR);
    ASSERT_EQ(posix::write(fd, text.data(), text.size()), ssize_t(kBlockBytes));
    posix::close(fd);
    Tables t = tables();
    ASSERT_NE(t.lpt.at(0), 0xFFFF);
    sim::onenand::ecc_error(t.lpt[0], 2, 0x8, -1);
    std::vector<uint8_t> back(kBlockBytes);
    for (const char* node : {"/dev/cnflasha0", "/dev/nflasha0"}) {
        fd = open_node(node, O_RDONLY);
        errno = 0;
        EXPECT_EQ(posix::read(fd, back.data(), back.size()), -1) << node;
        EXPECT_EQ(errno, EIO) << node;
        posix::close(fd);
    }
    sim::onenand::clear_faults();
    EXPECT_EQ(read_logical(0), text) << "the sector reads again once the chip reads it";
}

TEST_F(Ftl, EraseNumberReusesBySectorOnCharacterNodesAndErasesByBlockOnTheDisk) {
    load("debug_flag=0");
    int blk = open_node("/dev/nflasha0");
    std::vector<uint8_t> data = pattern(2 * kBlockBytes, 6);
    ASSERT_EQ(posix::write(blk, data.data(), data.size()), ssize_t(data.size()));
    uint32_t logical = 1;
    EXPECT_EQ(posix::ioctl(blk, SDM_IOC_ERASE, &logical), 0);
    EXPECT_EQ(logical, 0u);
    posix::close(blk);
    EXPECT_EQ(tables().lpt[1], 0xFFFF);
    int fd = open_node("/dev/cnflasha0");
    uint32_t sector = 10;
    EXPECT_EQ(posix::ioctl(fd, SDM_IOC_ERASE_REUSE, &sector), 0);
    EXPECT_EQ(sector, 0u);
    sector = 32 * kBlockSectors;
    errno = 0;
    EXPECT_EQ(posix::ioctl(fd, SDM_IOC_ERASE_REUSE, &sector), -1);
    EXPECT_EQ(errno, EINVAL);
    posix::close(fd);
    Tables t = tables();
    EXPECT_NE(t.lpt[0], 0xFFFF);  // a fresh, erased block
    EXPECT_EQ(read_logical(0), std::vector<uint8_t>(kBlockBytes, 0xFF));
    expect_whole(t, "after the erasures");
}

TEST_F(Ftl, SuspendHoldsTheIoLockSoRequestsWaitForTheResume) {
    load("debug_flag=0");
    ASSERT_EQ(klib::suspend_devices(), 0);
    struct Reader {
        std::atomic<bool> done{false};
        static void* run(void* arg) {
            auto* self = static_cast<Reader*>(arg);
            uint8_t buffer[512];
            int fd = posix::open("/dev/nflasha0", O_RDONLY);
            posix::read(fd, buffer, sizeof buffer);
            posix::close(fd);
            self->done = true;
            return nullptr;
        }
    } reader;
    sys::ThreadHandle thread;
    ASSERT_EQ(sys::thread_create(&thread, {}, Reader::run, &reader), 0);
    sys::sleep_ns(5000 * kMs);
    EXPECT_FALSE(reader.done.load());
    ASSERT_EQ(klib::resume_devices(), 0);
    sys::thread_join(thread);
    EXPECT_TRUE(reader.done.load());
}

TEST_F(Ftl, ANewUserAreaReachesTheDiskAtItsNextOpen) {
    load("debug_flag=0");
    int fd = open_node("/dev/cnflasha0");
    int32_t first = 512 - 10;
    errno = 0;
    EXPECT_EQ(posix::ioctl(fd, MMS_IOC_SETUSERAREA, &first), -1);
    EXPECT_EQ(errno, EINVAL);
    first = 496;
    EXPECT_EQ(posix::ioctl(fd, MMS_IOC_SETUSERAREA, &first), 1);
    posix::close(fd);
    int blk = open_node("/dev/nflasha0");
    EXPECT_EQ(posix::lseek(blk, 0, SEEK_END), off_t(16) * kBlockBytes);
    posix::close(blk);
}

// The boot loader's tables in the boot-data region (0x10052400, 0x5C00 bytes).
void put_bootdata(const std::vector<uint32_t>& header, uint32_t table_offset, const std::vector<uint16_t>& tables) {
    auto* base = static_cast<uint8_t*>(hw::ram_ptr(0x10052400, 0x5C00));
    ASSERT_NE(base, nullptr);
    std::memset(base, 0, 0x5C00);
    std::memcpy(base, header.data(), header.size() * 4);
    if (table_offset + tables.size() * 2 <= 0x5C00) std::memcpy(base + table_offset, tables.data(), tables.size() * 2);
}

TEST_F(Ftl, BootDataTablesAreTakenOnceAndOnlyWhenTheyFitTheRegion) {
    // bad: none; logical-to-physical: 2 entries; free: 1 entry, each in its own sector.
    std::vector<uint16_t> tables_in = {500, 0xFFFF, 0, 0, 0, 0, 0, 0};
    auto header = [](uint32_t bbt_start, uint32_t lpt_start, uint32_t frt_start, uint32_t user) {
        return std::vector<uint32_t>{0x314C4254u, 1, 0 + 4 + 2, bbt_start, 0, lpt_start, 4, frt_start, 2, user};
    };
    struct Case {
        std::vector<uint32_t> header;
        std::vector<uint16_t> tables;
        bool taken;
        const char* line;
    } cases[] = {
        {header(1, 1, 2, kUserArea), {500, 0xFFFF}, true, nullptr},
        {header(1, 100, 2, kUserArea), {500, 0xFFFF}, false, "lptSize out of range"},  // past the region
        {header(1, 1, 2, kUserArea), {600, 0xFFFF}, false, "illegal block"},           // no such block
        {header(1, 1, 2, 512), {500, 0xFFFF}, false, "illegal userarea 512"},
    };
    (void)tables_in;
    for (const Case& c : cases) {
        start(ftl_flash(), false);
        put_bootdata(c.header, 512, c.tables);
        auto* base = static_cast<uint8_t*>(hw::ram_ptr(0x10052400, 0x5C00));
        uint16_t free_entry = 501;
        std::memcpy(base + 1024, &free_entry, 2);
        load("debug_flag=0x04");
        Tables t = tables();
        if (c.taken) {
            EXPECT_EQ(t.lpt[0], 500);
            EXPECT_EQ(t.free_table, std::vector<uint16_t>{501});
            uint32_t signature;
            std::memcpy(&signature, base, 4);
            EXPECT_EQ(signature, 0u);  // taken once
        } else {
            EXPECT_TRUE(printk_has(c.line)) << c.line;
            EXPECT_TRUE(printk_has("MMS:load_meta failed")) << c.line;
            expect_whole(t, c.line);
        }
        unload();
    }
}

// The boot loader leaves its tables only where the chip holds nothing the driver's scan
// would change; the driver then reads them instead of every block's marks, and they are the
// tables the scan builds. A move cut short, a block of no known logical number, data in a
// block marked free or a fault waiting for the scan's erases leave the region clear: the
// driver scans as before.
TEST_F(Ftl, TheBootLoadersTablesAreTheScansOwnAndOnlyWhereTheScanWouldChangeNothing) {
    auto* region = static_cast<uint8_t*>(hw::ram_ptr(sim::onenand::kBootDataPhys, sim::onenand::kBootDataSize));
    ASSERT_NE(region, nullptr);
    struct Case {
        const char* what;
        std::function<void()> make;  // the chip's contents
        bool left;
        bool erase_fails = false;  // an erase of block 499 fails, armed before each load
    };
    const Case cases[] = {
        {"an erased chip", [] {}, true},
        {"mapped blocks and factory-bad ones",
         [] {
             craft(490, 3, 0xFFFF, true, true, 1);
             craft(500, 7, 0xFFFF, true, true, 2);
             uint8_t bad[16];
             std::memset(bad, 0xFF, sizeof bad);
             bad[0] = 0;
             sim::onenand::poke(495, 0, nullptr, bad);
             uint8_t marked[16];
             std::memset(marked, 0xFF, sizeof marked);
             marked[4] = 0;
             sim::onenand::poke(497, 2, nullptr, marked);
         },
         true},
        {"a move cut short",
         [] {
             craft(490, 0, 0xFFFF, true, true, 1);
             craft(500, 0, 490, true, false, 2);
         },
         false},
        {"a block of no known logical number", [] { craft(490, 600, 0xFFFF, true, true, 1); }, false},
        {"data in a block marked free",
         [] {
             std::vector<uint8_t> data = pattern(kSector, 4);
             sim::onenand::poke(499, 9, data.data(), nullptr);
         },
         false},
        {"an erase failure waiting", [] {}, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        start(ftl_flash(), false);
        c.make();
        sim::onenand::Snapshot made = sim::onenand::snapshot();
        std::memset(region, 0, sim::onenand::kBootDataSize);
        if (c.erase_fails) sim::onenand::fail_erase(499, 1);
        load("debug_flag=0x04");
        const Tables scanned = tables();
        unload();
        sim::onenand::restore(made);
        sim::onenand::clear_faults();
        if (c.erase_fails) sim::onenand::fail_erase(499, 1);
        klib::printk_clear();
        EXPECT_EQ(sim::onenand::write_boot_data(), c.left);
        uint32_t signature = 0;
        std::memcpy(&signature, region, 4);
        EXPECT_EQ(signature, c.left ? 0x314C4254u : 0u);
        load("debug_flag=0x04");
        EXPECT_EQ(printk_has("MMS:load_meta failed"), !c.left);
        const Tables loaded = tables();
        EXPECT_EQ(loaded.user, scanned.user);
        EXPECT_EQ(loaded.lpt, scanned.lpt);
        EXPECT_EQ(loaded.free_table, scanned.free_table);
        EXPECT_EQ(loaded.bad, scanned.bad);
        if (c.left) expect_whole(loaded, c.what);
        unload();
        sim::onenand::clear_faults();
    }
    std::memset(region, 0, sim::onenand::kBootDataSize);
}

// A chip of 2048 blocks, nearly all erased, with repairs whose origins are erased before
// the scan comes to them, were erased already, or wait erased in the scan's unfinished batch:
// each free block is in the free table once, and a second build finds the same.
TEST_F(Ftl, AFlashOfTwoThousandFreeBlocksBuildsEachFreeBlockOnceWithTheRepairsOrigins) {
    sim::onenand::Config big = small_flash(4);
    big.factory_bad = {50, 1234};
    big.image = "/media/big.img";  // the machine's own chip is of this size: a new image, formatted
    start(big, false);
    ASSERT_EQ(sim::onenand::geometry().blocks, 2048u);
    // No boot loader tables: the RAM outlives a machine, with what an earlier case left there.
    void* boot_data = hw::ram_ptr(0x10052400, 0x5C00);
    ASSERT_NE(boot_data, nullptr);
    std::memset(boot_data, 0, 0x5C00);
    craft(600, 3, 0xFFFF, true, true, 1);   // the old copy, after its new one
    craft(300, 3, 600, true, false, 2);     // the new one: written, not yet valid
    craft(1500, 5, 100, true, false, 3);    // its origin erased long before
    craft(1000, 6, 990, true, false, 4);    // its origin erased in the same batch of the scan
    craft(2000, 9, 0xFFFF, true, true, 5);  // an ordinary block
    load("debug_flag=0x10");
    const std::map<uint16_t, uint16_t> mapped = {{3, 300}, {5, 1500}, {6, 1000}, {9, 2000}};
    std::vector<uint16_t> want;
    for (uint16_t b = 8; b < 2048; ++b) {
        if (b != 50 && b != 1234 && b != 300 && b != 1500 && b != 1000 && b != 2000) want.push_back(b);
    }
    auto check = [&](const std::string& when) {
        Tables t = tables();
        EXPECT_EQ(t.user, 8) << when;
        for (auto [logical, physical] : mapped) EXPECT_EQ(t.lpt[logical], physical) << logical << " " << when;
        std::vector<uint16_t> free_blocks = t.free_table;
        std::sort(free_blocks.begin(), free_blocks.end());
        EXPECT_EQ(t.free_table.size(), want.size()) << when;
        EXPECT_EQ(free_blocks, want) << "each free block once " << when;
        std::vector<uint16_t> bad = t.bad;
        std::sort(bad.begin(), bad.end());
        EXPECT_EQ(bad, (std::vector<uint16_t>{50, 1234})) << when;
    };
    check("at the load");
    EXPECT_EQ(read_logical(3), pattern(kBlockBytes, 2));
    EXPECT_TRUE(printk_has("Outage while moving block(lbn: 0x0006) from 0x03de(erase) to 0x03e8(valid)"));
    int fd = open_node("/dev/cnflasha0");
    int32_t user = 8;
    EXPECT_EQ(posix::ioctl(fd, MMS_IOC_SETUSERAREA, &user), 1);
    posix::close(fd);
    check("built again");
}

// A repair's origin that no longer erases is bad, in no other table, and keeps its bad mark:
// one the scan holds erased in its unfinished batch fails at the repair (every attempt of
// the driver's three) and is left out of the batch's erase after it; one that failed in an
// earlier batch is left alone by the repair.
TEST_F(Ftl, ARepairsOriginThatFailsItsEraseIsBadAndNotFree) {
    sim::onenand::Config big = small_flash(4);
    big.image = "/media/big.img";
    start(big, false);
    void* boot_data = hw::ram_ptr(0x10052400, 0x5C00);
    ASSERT_NE(boot_data, nullptr);
    std::memset(boot_data, 0, 0x5C00);
    craft(1500, 5, 100, true, false, 3);  // its origin in an earlier batch
    craft(1000, 6, 990, true, false, 4);  // its origin in the same batch
    sim::onenand::fail_erase(100);
    sim::onenand::fail_erase(990, 3);
    load("debug_flag=0");
    Tables t = tables();
    EXPECT_EQ(t.lpt[5], 1500);
    EXPECT_EQ(t.lpt[6], 1000);
    for (uint16_t b : {uint16_t(100), uint16_t(990)}) {
        EXPECT_TRUE(has(t.bad, b)) << b;
        EXPECT_FALSE(has(t.free_table, b)) << b;
    }
    expect_whole(t, "after the failed erases", 2048);
    // Loaded again, the flash says the same.
    unload();
    sim::onenand::clear_faults();
    load("debug_flag=0");
    t = tables();
    for (uint16_t b : {uint16_t(100), uint16_t(990)}) EXPECT_TRUE(has(t.bad, b)) << b << " at the next load";
    expect_whole(t, "at the next load", 2048);
}

}  // namespace
}  // namespace ftl_cases
}  // namespace flash_test
