// Power cuts: a fixed script of block-device and character writes, erasures and
// reuses runs once with the flash journal on; then for every N the flash is rebuilt as it
// stood when power was cut at the N-th program or erase (that one torn), the module
// reloads from the flash alone, and every write that had completed (and was not erased
// since) reads back, a block-device chunk in flight reads all old or all new, and every
// user-area block is mapped, free or bad exactly once.
//
// The flash is small for this (512 blocks of 128 KiB, user area from block 480: 32
// logical blocks), so the whole loop stays fast.
#include <functional>
#include <set>

#include "drivers/corehub2/tests/flash_fixture.h"

namespace flash_test {
namespace {

constexpr uint32_t kSector = 512;
constexpr uint32_t kBlockSectors = 256;
constexpr uint32_t kBlockBytes = kBlockSectors * kSector;

sim::onenand::Config cut_flash() {
    sim::onenand::Config c;
    c.density = 2;
    c.user_area = 480;
    return c;
}

using Image = std::vector<uint8_t>;  // the logical device as it should read

struct Step {
    std::string what;
    std::function<void()> run;
    std::function<void(Image&)> apply;  // the step's effect once complete
    std::set<uint32_t> blocks;          // logical blocks it touches
    bool block_device;                  // chunks all old or all new while in flight
    uint64_t before = 0, after = 0;     // flash operations around it
};

std::vector<uint8_t> pattern(size_t bytes, uint32_t seed) {
    std::vector<uint8_t> v(bytes);
    for (size_t i = 0; i < bytes; ++i) v[i] = static_cast<uint8_t>((i * 31 + seed * 97 + (i >> 9) * 13) ^ seed);
    return v;
}

class PowerCut : public Flash {
protected:
    void SetUp() override { start(cut_flash(), true, "debug_flag=0"); }

    void reload() {
        if (loaded_) unload();
        load("debug_flag=0");
    }

    // Block by block: a block that cannot be read (a torn page of a write in flight) reads
    // as zeros here, which no expected content holds.
    Image read_device(std::set<uint32_t>* unreadable = nullptr) {
        Image image;
        read_device_into(&image, unreadable);
        return image;
    }

    // The same into `image`, whose room is kept from one cut to the next (every byte is
    // written).
    void read_device_into(Image* into, std::set<uint32_t>* unreadable) {
        int fd = open_node("/dev/nflasha0", O_RDONLY);
        uint32_t blocks = ioctl_out<uint32_t>(fd, MMS_IOC_GETNUMBLOCK);
        Image& image = *into;
        image.resize(size_t(blocks) * kBlockBytes);
        for (uint32_t b = 0; b < blocks; ++b) {
            posix::lseek(fd, off_t(b) * kBlockBytes, SEEK_SET);
            if (posix::read(fd, image.data() + size_t(b) * kBlockBytes, kBlockBytes) != ssize_t(kBlockBytes)) {
                std::fill(image.begin() + long(b) * kBlockBytes, image.begin() + long(b + 1) * kBlockBytes, 0);
                if (unreadable != nullptr) unreadable->insert(b);
            }
        }
        posix::close(fd);
    }

    // Every user-area block is mapped, free or bad, once.
    void expect_tables_whole(const std::string& when) {
        int fd = open_node("/dev/cnflasha0");
        uint16_t user = ioctl_out<uint16_t>(fd, MMS_IOC_GETUSERAREA);
        uint32_t physical = ioctl_out<uint32_t>(fd, MMS_IOC_GETNUMPBLOCKS);
        std::vector<uint16_t> lpt = table(fd, MMS_IOC_GETNUMBLOCK, MMS_IOC_GETLPTABLE, false);
        std::vector<uint16_t> free_table = table(fd, MMS_IOC_GETNUMFREEBLOCKS, MMS_IOC_GETFREETABLE, true);
        std::vector<uint16_t> bad = table(fd, MMS_IOC_GETNUMBADBLOCKS, MMS_IOC_GETBADTABLE, true);
        posix::close(fd);
        std::vector<int> seen(physical, 0);
        for (uint16_t b : lpt) {
            if (b != 0xFFFF && b < physical) seen[b]++;
        }
        for (uint16_t b : free_table) {
            if (b < physical) seen[b]++;
        }
        for (uint16_t b : bad) {
            if (b < physical) seen[b]++;
        }
        for (uint32_t b = user; b < physical; ++b) EXPECT_EQ(seen[b], 1) << "block " << b << " " << when;
    }

    void write_at(const char* node, uint32_t sector, const std::vector<uint8_t>& data) {
        int fd = open_node(node);
        ASSERT_EQ(posix::lseek(fd, off_t(sector) * kSector, SEEK_SET), off_t(sector) * kSector);
        ASSERT_EQ(posix::write(fd, data.data(), data.size()), static_cast<ssize_t>(data.size())) << node;
        posix::close(fd);
    }

    uint32_t char_ioctl(unsigned long cmd, uint32_t value) {
        int fd = open_node("/dev/cnflasha0");
        EXPECT_EQ(posix::ioctl(fd, cmd, &value), 0);
        posix::close(fd);
        return value;
    }

    // The script, with the flash journal recording its programs and erases.
    std::vector<Step> script() {
        std::vector<Step> steps;
        auto block_write = [&](const std::string& what, uint32_t sector, uint32_t count, uint32_t seed) {
            Step s;
            s.what = what;
            auto data = std::make_shared<std::vector<uint8_t>>(pattern(size_t(count) * kSector, seed));
            s.run = [this, sector, data] { write_at("/dev/nflasha0", sector, *data); };
            s.apply = [sector, data](Image& image) {
                std::copy(data->begin(), data->end(), image.begin() + long(sector) * kSector);
            };
            for (uint32_t b = sector / kBlockSectors; b <= (sector + count - 1) / kBlockSectors; ++b) s.blocks.insert(b);
            s.block_device = true;
            steps.push_back(s);
        };
        block_write("one sector", 3, 1, 1);
        block_write("part of a block", kBlockSectors + 10, 61, 2);
        block_write("a whole block", 2 * kBlockSectors, kBlockSectors, 3);
        block_write("across two blocks", 4 * kBlockSectors - 26, 58, 4);
        block_write("into a written block", 50, 11, 5);

        // Character range 1 writes in place, into an unmapped block.
        {
            Step s;
            s.what = "overwrite range";
            auto data = std::make_shared<std::vector<uint8_t>>(pattern(4 * kSector, 6));
            uint32_t sector = 6 * kBlockSectors + 8;
            s.run = [this, sector, data] { write_at("/dev/cnflasha0", sector, *data); };
            s.apply = [sector, data](Image& image) {
                std::copy(data->begin(), data->end(), image.begin() + long(sector) * kSector);
            };
            s.blocks = {6};
            s.block_device = false;
            steps.push_back(s);
        }
        // Character range 2 erases a block that a write starts.
        {
            Step s;
            s.what = "autoerase range";
            auto data = std::make_shared<std::vector<uint8_t>>(pattern(8 * kSector, 7));
            uint32_t sector = 2 * kBlockSectors;
            s.run = [this, sector, data] { write_at("/dev/cnflasha128", sector, *data); };
            s.apply = [sector, data](Image& image) {
                std::fill(image.begin() + long(sector) * kSector, image.begin() + long(sector + kBlockSectors) * kSector, 0xFF);
                std::copy(data->begin(), data->end(), image.begin() + long(sector) * kSector);
            };
            s.blocks = {2};
            s.block_device = false;
            steps.push_back(s);
        }
        {
            Step s;
            s.what = "erase_reuse";
            s.run = [this] { EXPECT_EQ(char_ioctl(SDM_IOC_ERASE_REUSE, kBlockSectors), 0u); };
            s.apply = [](Image& image) {
                std::fill(image.begin() + long(kBlockBytes), image.begin() + long(2 * kBlockBytes), 0xFF);
            };
            s.blocks = {1};
            s.block_device = false;
            steps.push_back(s);
        }
        {
            Step s;
            s.what = "perase";
            s.run = [this] {
                uint32_t physical = char_ioctl(SDM_IOC_GETPBLKID, 4 * kBlockSectors);
                ASSERT_NE(physical, 0xFFFFu);
                EXPECT_EQ(char_ioctl(MMS_IOC_PERASE, physical), 0u);
            };
            s.apply = [](Image& image) {
                std::fill(image.begin() + long(4 * kBlockBytes), image.begin() + long(5 * kBlockBytes), 0xFF);
            };
            s.blocks = {4};
            s.block_device = false;
            steps.push_back(s);
        }
        return steps;
    }

    // The step in flight at operation `cut` (1-based): what the device should read changes
    // only from one step to the next.
    static size_t step_in_flight(const std::vector<Step>& steps, uint64_t cut) {
        for (size_t i = 0; i < steps.size(); ++i) {
            if (steps[i].before < cut && steps[i].after >= cut) return i;
        }
        return steps.size();
    }

    // The device as it should read after a cut at operation `cut` (1-based); blocks whose
    // content is free (in flight, not a block-device chunk) are listed in `loose`, and
    // block-device chunks in flight may also read as in `alternative`.
    void expected_at(const std::vector<Step>& steps, uint64_t cut, const Image& blank, Image* image, Image* alternative,
                     std::set<uint32_t>* loose, std::set<uint32_t>* either) {
        *image = blank;
        for (const Step& s : steps) {
            if (s.after < cut) {
                s.apply(*image);
            } else if (s.before < cut) {
                *alternative = *image;
                s.apply(*alternative);
                for (uint32_t b : s.blocks) (s.block_device ? either : loose)->insert(b);
            }
        }
        if (alternative->empty()) *alternative = *image;
    }

    void check_block(const Image& got, const Image& want, const Image& other, uint32_t block, bool may_differ,
                     const std::string& when) {
        auto begin = long(block) * kBlockBytes;
        auto end = begin + long(kBlockBytes);
        bool as_want = std::equal(got.begin() + begin, got.begin() + end, want.begin() + begin);
        bool as_other = std::equal(got.begin() + begin, got.begin() + end, other.begin() + begin);
        if (may_differ) {
            EXPECT_TRUE(as_want || as_other) << "block " << block << " is neither old nor new " << when;
        } else {
            EXPECT_TRUE(as_want) << "block " << block << " lost its data " << when;
        }
    }
};

TEST_F(PowerCut, EveryCommittedWriteSurvivesACutAtAnyProgramOrErase) {
    Image blank = read_device();
    ASSERT_EQ(blank.size(), size_t(32) * kBlockBytes);
    std::vector<Step> steps = script();
    sim::onenand::Snapshot base = sim::onenand::snapshot();
    sim::onenand::journal_start();
    uint64_t first = sim::onenand::operations();
    for (Step& s : steps) {
        s.before = sim::onenand::operations() - first;
        s.run();
        s.after = sim::onenand::operations() - first;
    }
    std::vector<sim::onenand::Op> journal = sim::onenand::journal_take();
    ASSERT_EQ(journal.size(), steps.back().after);
    Image final_image = blank;
    for (const Step& s : steps) s.apply(final_image);
    EXPECT_EQ(read_device(), final_image);

    // The expected images (4 MiB each) are made once per step, and the device is read into
    // the same room at every cut: copying them per cut took most of the sweep's time.
    Image want;
    Image other;
    std::set<uint32_t> loose;
    std::set<uint32_t> either;
    size_t expected_step = steps.size() + 1;
    Image got;
    for (uint64_t cut = 1; cut <= journal.size() && !HasFailure(); ++cut) {
        unload();
        sim::onenand::restore(base);
        for (uint64_t i = 0; i + 1 < cut; ++i) sim::onenand::apply(journal[i], false);
        sim::onenand::apply(journal[cut - 1], true);
        klib::printk_clear();
        load(getenv("DBG") ? "debug_flag=0x1f" : "debug_flag=0");
        if (step_in_flight(steps, cut) != expected_step) {
            expected_step = step_in_flight(steps, cut);
            want.clear();
            other.clear();
            loose.clear();
            either.clear();
            expected_at(steps, cut, blank, &want, &other, &loose, &either);
        }
        std::set<uint32_t> unreadable;
        read_device_into(&got, &unreadable);
        for (uint32_t b : unreadable) EXPECT_TRUE(loose.count(b) != 0) << "block " << b << " unreadable at cut " << cut;
        std::string when = "after a cut at operation " + std::to_string(cut) + " of " + std::to_string(journal.size());
        for (uint32_t b = 0; b < 32; ++b) {
            if (loose.count(b) != 0) continue;
            check_block(got, want, other, b, either.count(b) != 0, when);
        }
        expect_tables_whole(when);
        if (HasFailure() && getenv("DBG")) {
            for (uint64_t i = 20; i < cut + 2 && i < journal.size(); ++i) {
                const auto& op = journal[i];
                std::fprintf(stderr, "op %lu: %s b%u p%u s%u n%u main%d spare[2..3]=%02x%02x\n", (unsigned long)i + 1,
                             op.erase ? "erase" : "prog", op.block, op.page, op.first_sector, op.sectors, op.main,
                             op.spare.size() > 3 ? op.spare[2] : 0, op.spare.size() > 3 ? op.spare[3] : 0);
            }
        }
        if (HasFailure()) {
            for (auto& l : klib::printk_lines()) std::fprintf(stderr, "K %s", l.c_str());
            for (int i = 1536; i < 1552; ++i) std::fprintf(stderr, "%02x/%02x ", got[i], want[i]);
            std::fprintf(stderr, "\n");
        }
    }
}

}  // namespace
}  // namespace flash_test
