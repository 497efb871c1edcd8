// Mass-storage units on the card drivers: a Vexa Card in its slot (unit kinds 0 and 6,
// "/dev/vx") and an SD card (kind 7, "/dev/mmca"), inserted and mounted through the drivers'
// character nodes, then read and written by the scripted host through the Bulk-Only
// transport: the capacity is the card's, sectors read back as the image holds them, written
// sectors land in the image, and a pulled card, once rejected, answers as a removed medium;
// a read the host sent between the pull and the reject gets its status at the reject.
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include "drivers/corehub2/corehub2.h"
#include "drivers/usbg/tests/storage_fixture.h"
#include "platform/klib/module.h"
#include "platform/posix/posix.h"
#include "sim/cardslot/cardslot.h"

KLIB_DECLARE_MODULE(cardslot_drv);
KLIB_DECLARE_MODULE(sdhost_drv);

namespace storage_test {
namespace {

struct Card {
    const char* name;
    sim::CardKind slot;
    uint32_t unit_kind;
    const char* block_node;
};

class CardUnits : public MassStorage, public ::testing::WithParamInterface<Card> {
protected:
    // The card drivers a case loads go with it, however it ends, so that the next case
    // loads them afresh (a loaded module refuses a second load).
    void TearDown() override {
        MassStorage::TearDown();
        klib::rmmod("sdhost_drv");
        klib::rmmod("cardslot_drv");
        klib::rmmod("corehub2_drv");
    }

    static constexpr uint64_t kSectors = 64 * 2048;  // 64 MiB

    static constexpr uint64_t kPatternFrom = 4096;  // behind the file system's own sectors

    // The card's image in the machine's media folder: a FAT16 volume (mkfs.fat), each sector
    // of its data area from kPatternFrom holding its number; put in the slot and mounted.
    std::string insert_card() {
        std::string path = sys::host_path("/media/card.img", true);
        {
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
        }
        EXPECT_EQ(::truncate(path.c_str(), off_t(kSectors * 512)), 0);
        EXPECT_EQ(std::system(("mkfs.fat -F 16 '" + path + "' >/dev/null 2>&1").c_str()), 0);
        std::fstream out(path, std::ios::binary | std::ios::in | std::ios::out);
        out.seekp(std::streamoff(kPatternFrom * 512));
        std::vector<uint8_t> sector(512);
        for (uint64_t s = kPatternFrom; s < kSectors; ++s) {
            for (size_t i = 0; i < 512; i += 4) std::memcpy(&sector[i], &s, 4);
            out.write(reinterpret_cast<const char*>(sector.data()), 512);
        }
        out.close();
        const Card& c = GetParam();
        EXPECT_EQ(sim::cardslot_insert(c.slot, "card.img"), "");
        int fd = posix::open(c.slot == sim::CardKind::Vx ? "/dev/vx-char" : "/dev/mmca-char", O_RDWR);
        EXPECT_GE(fd, 0);
        uint8_t record[72] = {};
        EXPECT_EQ(posix::ioctl(fd, c.slot == sim::CardKind::Vx ? sim::kVxMount : sim::kSdMount, record), 0);
        int32_t status = -1;
        std::memcpy(&status, record, 4);
        EXPECT_EQ(status, 0);
        posix::close(fd);
        return path;
    }

    static std::vector<uint8_t> image_bytes(const std::string& path, uint64_t sector, size_t count) {
        std::ifstream in(path, std::ios::binary);
        in.seekg(std::streamoff(sector * 512));
        std::vector<uint8_t> bytes(count * 512);
        in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()));
        return bytes;
    }
};

TEST_P(CardUnits, TheHostReadsAndWritesTheCardThroughItsDriver) {
    const Card& c = GetParam();
    ASSERT_EQ(klib::insmod(KLIB_MODULE(corehub2_drv), "debug_flag=0"), 0);
    ASSERT_EQ(klib::insmod(KLIB_MODULE(cardslot_drv)), 0);
    ASSERT_EQ(klib::insmod(KLIB_MODULE(sdhost_drv)), 0);
    const std::string image = insert_card();
    ASSERT_TRUE(posix::has_node(c.block_node));
    UnitSpec spec;
    spec.kind = c.unit_kind;
    spec.path = c.block_node;
    ASSERT_EQ(client.setup({spec}, &host), 0);

    uint32_t last = 0, block = 0;
    ASSERT_TRUE(host.read_capacity(0, &last, &block));
    EXPECT_EQ(last, kSectors - 1);
    EXPECT_EQ(block, 512u);
    CommandResult boot = host.read10(0, 0, 1);
    ASSERT_EQ(boot.status, 0);
    EXPECT_EQ(boot.data, image_bytes(image, 0, 1)) << "the boot sector mkfs.fat wrote";
    // Sectors of the data area, the last ones, and 96 KiB in the middle (two chunks, one read ahead).
    for (auto [lba, blocks] : {std::pair<uint32_t, uint16_t>{uint32_t(kPatternFrom), 8}, {uint32_t(kSectors - 4), 4}, {5000, 192}}) {
        CommandResult r = host.read10(0, lba, blocks);
        ASSERT_EQ(r.status, 0) << lba;
        ASSERT_EQ(r.data.size(), size_t(blocks) * 512);
        EXPECT_EQ(sector_word(r.data, 0), lba);
        EXPECT_EQ(sector_word(r.data, blocks - 1u), lba + blocks - 1u);
    }
    EXPECT_EQ(host.read10(0, uint32_t(kSectors), 1).status, 1);
    EXPECT_EQ(host.request_sense(0), kOutOfRange);
    std::vector<uint8_t> data(64 * 512);
    for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i * 7 + 3);
    ASSERT_EQ(host.write10(0, 30000, data).status, 0);
    EXPECT_EQ(host.read10(0, 30000, 64).data, data);
    EXPECT_EQ(host.command(0, Dir::None, 0, {0x35, 0, 0, 0, 0, 0, 0, 0, 0, 0}).status, 0);  // SYNCHRONIZE CACHE
    EXPECT_EQ(image_bytes(image, 30000, 64), data) << "the written sectors are on the card";
    if (c.unit_kind == STORAGE_KIND_CARD) {
        // A card unit's MODE SENSE carries the card's system information as page 0x20.
        CommandResult r = host.command(0, Dir::In, 255, {0x5A, 0, 0x20, 0, 0, 0, 0, 0, 255, 0});
        EXPECT_EQ(r.status, 0);
        ASSERT_EQ(r.data.size(), 108u);
        EXPECT_EQ(r.data[8], 0x20);
    }
    // Pulled: the camera's media detection rejects the card at its driver, the next access
    // fails, and the unit reports the medium gone once user space says so.
    sim::cardslot_remove(c.slot);
    int fd = posix::open(c.slot == sim::CardKind::Vx ? "/dev/vx-char" : "/dev/mmca-char", O_RDWR);
    ASSERT_GE(fd, 0);
    int32_t word = 0;
    EXPECT_EQ(posix::ioctl(fd, c.slot == sim::CardKind::Vx ? sim::kVxReject : sim::kSdReject, &word), 0);
    posix::close(fd);
    CommandResult pulled = host.read10(0, 0, 8);
    EXPECT_EQ(pulled.status, 1) << "transport " << pulled.transport;
    ASSERT_EQ(client.media_status(0, STORAGE_MEDIA_REMOVED), 0);
    ASSERT_TRUE(client.wait_notification(STORAGE_NOTIFY_MEDIA_STATUS, 2000));
    EXPECT_EQ(host.command(0, Dir::None, 0, {0x00, 0, 0, 0, 0, 0}).status, 1);
    EXPECT_EQ(host.request_sense(0), kMediumChanged);
    EXPECT_EQ(host.command(0, Dir::None, 0, {0x00, 0, 0, 0, 0, 0}).status, 1);
    EXPECT_EQ(host.request_sense(0), kNotPresent);
}

// The card rejected a second after it was pulled, as the camera's media detection does when
// it sees the detect line go.
void* reject_after_a_second(void* arg) {
    sys::sleep_ns(1000000000);
    const Card* c = static_cast<const Card*>(arg);
    int fd = posix::open(c->slot == sim::CardKind::Vx ? "/dev/vx-char" : "/dev/mmca-char", O_RDWR);
    int32_t word = 0;
    (void)posix::ioctl(fd, c->slot == sim::CardKind::Vx ? sim::kVxReject : sim::kSdReject, &word);
    posix::close(fd);
    return nullptr;
}

TEST_P(CardUnits, AReadOfACardPulledBeforeItsRejectEndsWithAStatusOnceRejected) {
    const Card& c = GetParam();
    ASSERT_EQ(klib::insmod(KLIB_MODULE(corehub2_drv), "debug_flag=0"), 0);
    ASSERT_EQ(klib::insmod(KLIB_MODULE(cardslot_drv)), 0);
    ASSERT_EQ(klib::insmod(KLIB_MODULE(sdhost_drv)), 0);
    (void)insert_card();
    UnitSpec spec;
    spec.kind = c.unit_kind;
    spec.path = c.block_node;
    ASSERT_EQ(client.setup({spec}, &host), 0);
    ASSERT_EQ(host.read10(0, uint32_t(kPatternFrom), 8).status, 0);
    sim::cardslot_remove(c.slot);
    sys::ThreadHandle thread = nullptr;
    sys::ThreadAttr attr;
    attr.name = "media-detect";
    ASSERT_EQ(sys::thread_create(&thread, attr, reject_after_a_second, const_cast<Card*>(&c)), 0);
    int64_t start = sys::monotonic_ns();
    CommandResult pulled = host.read10(0, uint32_t(kPatternFrom) + 64, 8);
    int64_t took = sys::monotonic_ns() - start;
    ASSERT_EQ(sys::thread_join(thread), 0);
    EXPECT_EQ(pulled.transport, 0);
    EXPECT_EQ(pulled.status, 1) << "transport " << pulled.transport << " after " << took / 1000000 << " ms";
    // The card falls silent when pulled; the driver's waits end at the reject, so the host
    // has its status within moments of it, well inside its own time-out.
    EXPECT_LT(took, 1500000000) << took / 1000000 << " ms";
    EXPECT_EQ(host.request_sense(0), 0x031100u) << "an unrecovered read error";
}

INSTANTIATE_TEST_SUITE_P(Slots, CardUnits,
                         ::testing::Values(Card{"vx_kind0", sim::CardKind::Vx, STORAGE_KIND_CARD, "/dev/vx"},
                                           Card{"vx_kind6", sim::CardKind::Vx, STORAGE_KIND_CARD_NOTYPE, "/dev/vx"},
                                           Card{"sd_kind7", sim::CardKind::Sd, STORAGE_KIND_SD, "/dev/mmca"}),
                         [](const ::testing::TestParamInfo<Card>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace storage_test
