// The drive kinds behind the units: ATA power and cache commands, the platform disk's own
// commands, the DVD drive's packet commands, and card units read through the card
// drivers' information requests (here a block disk of the test answers them).
#include "drivers/usbg/platform_disk.h"
#include "drivers/usbg/tests/storage_fixture.h"

namespace storage_test {
namespace {

TEST_F(MassStorage, StopOnAnAtaUnitFlushesTheCacheThenStandsBy) {
    sim::usb::DriveOptions options;
    options.ata = true;
    UnitSpec spec;
    spec.kind = STORAGE_KIND_ATA;
    spec.cache_flush = true;
    start_block_unit(64, false, options, spec);
    sim::usb::clear_records("usbd0");
    CommandResult r = host.command(0, Dir::None, 0, {0x1B, 0, 0, 0, 0x00, 0});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(sim::usb::ata_commands("usbd0"), (std::vector<uint8_t>{0xE7, 0xE0}));
    EXPECT_EQ(host.test_unit_ready(0).status, 1);  // stopped: becoming ready
    EXPECT_EQ(host.request_sense(0), kNotReady);
    sim::usb::clear_records("usbd0");
    EXPECT_EQ(host.command(0, Dir::None, 0, {0x1B, 0, 0, 0, 0x01, 0}).status, 0);
    EXPECT_EQ(sim::usb::ata_commands("usbd0"), (std::vector<uint8_t>{0xE1}));  // stopped: no usable medium to flush
    EXPECT_EQ(host.test_unit_ready(0).status, 0);
    sim::usb::clear_records("usbd0");
    EXPECT_EQ(host.command(0, Dir::None, 0, {0x35, 0, 0, 0, 0, 0, 0, 0, 0, 0}).status, 0);
    EXPECT_EQ(sim::usb::ata_commands("usbd0"), (std::vector<uint8_t>{0xE7}));
}

TEST_F(MassStorage, StopWithEjectReportsAChangeThenNoMedium) {
    start_block_unit(64);
    EXPECT_EQ(host.command(0, Dir::None, 0, {0x1B, 0, 0, 0, 0x02, 0}).status, 0);
    EXPECT_EQ(host.test_unit_ready(0).status, 1);
    EXPECT_EQ(host.request_sense(0), kMediumChanged);
    EXPECT_EQ(host.test_unit_ready(0).status, 1);
    EXPECT_EQ(host.request_sense(0), kNotPresent);
    EXPECT_EQ(host.test_unit_ready(0).status, 1);
    // Until user space reports a medium again.
    ASSERT_EQ(client.media_status(0, STORAGE_MEDIA_INSERTED), 0);
    ASSERT_TRUE(client.wait_notification(STORAGE_NOTIFY_MEDIA_STATUS, 2000));
    EXPECT_EQ(host.test_unit_ready(0).status, 1);
    EXPECT_EQ(host.request_sense(0), kMediumChanged);
    EXPECT_EQ(host.test_unit_ready(0).status, 0);
}

TEST_F(MassStorage, PreventedRemovalRefusesTheStop) {
    UnitSpec spec;
    spec.removal_kind = 1;
    spec.prevent_allowed = true;
    start_block_unit(64, false, {}, spec);
    EXPECT_EQ(host.command(0, Dir::None, 0, {0x1E, 0, 0, 0, 1, 0}).status, 0);
    EXPECT_EQ(host.command(0, Dir::None, 0, {0x1B, 0, 0, 0, 0x02, 0}).status, 1);
    EXPECT_EQ(host.request_sense(0), 0x055302u);
    EXPECT_EQ(host.command(0, Dir::None, 0, {0x1E, 0, 0, 0, 0, 0}).status, 0);
    EXPECT_EQ(host.command(0, Dir::None, 0, {0x1B, 0, 0, 0, 0x02, 0}).status, 0);
}

TEST_F(MassStorage, TheDvdDriveGetsLongReadsAsPacketsOf32Blocks) {
    ASSERT_TRUE(sim::usb::add_dvd("dvd0", image("dvd", 2048 * 256, true)));
    UnitSpec spec;
    spec.kind = STORAGE_KIND_DVD;
    spec.path = "/dev/dvd0";
    ASSERT_EQ(client.setup({spec}, &host), 0);
    // No media status needed: the drive answers at once.
    sim::usb::clear_records("dvd0");
    CommandResult r = host.command(0, Dir::In, 128 * 1024, {0x28, 0, 0, 0, 0, 10, 0, 0, 64, 0}, {}, 5000);
    EXPECT_EQ(r.status, 0);
    ASSERT_EQ(r.data.size(), 128u * 1024);
    EXPECT_EQ(sector_word(r.data, 0), 40u);  // block 10 is sector 40
    EXPECT_EQ(sector_word(r.data, 255), 295u);
    std::vector<std::vector<uint8_t>> packets = sim::usb::dvd_packets("dvd0");
    ASSERT_EQ(packets.size(), 2u);
    EXPECT_EQ(packets[0][5], 10);
    EXPECT_EQ(packets[0][8], 32);
    EXPECT_EQ(packets[1][5], 42);
    EXPECT_EQ(packets[1][8], 32);
    // READ (12) of 2^21 blocks: phase error.
    r = host.command(0, Dir::In, 128 * 1024, {0xA8, 0, 0, 0, 0, 0, 0, 0x20, 0, 0, 0, 0});
    EXPECT_EQ(r.status, 2);
    // Media status requests are ignored by a DVD unit.
    ASSERT_EQ(client.media_status(0, STORAGE_MEDIA_REMOVED), 0);
    ASSERT_TRUE(client.wait_notification(STORAGE_NOTIFY_MEDIA_STATUS, 2000));
    EXPECT_EQ(host.command(0, Dir::In, 2048, {0x28, 0, 0, 0, 0, 1, 0, 0, 1, 0}).status, 0);
}

// A long DVD transfer is cut into chunks that carry the host's whole block address: one
// far beyond the disc must reach the drive as far, not fold onto a block near the start.
TEST_F(MassStorage, ALongDvdTransferKeepsTheFullBlockAddress) {
    ASSERT_TRUE(sim::usb::add_dvd("dvd0", image("dvd", 2048 * 256, true)));
    UnitSpec spec;
    spec.kind = STORAGE_KIND_DVD;
    spec.path = "/dev/dvd0";
    ASSERT_EQ(client.setup({spec}, &host), 0);
    struct Case {
        uint8_t opcode;
        Dir dir;
    };
    for (const Case& c : {Case{0x28, Dir::In}, Case{0x2A, Dir::Out}, Case{0xA8, Dir::In}, Case{0xAA, Dir::Out}}) {
        SCOPED_TRACE(int(c.opcode));
        sim::usb::clear_records("dvd0");
        std::vector<uint8_t> cdb(c.opcode >= 0xA8 ? 12 : 10, 0);
        cdb[0] = c.opcode;
        cdb[2] = 0x01;  // block 0x0100000A
        cdb[5] = 10;
        cdb[c.opcode >= 0xA8 ? 9 : 8] = 64;  // 128 KiB
        std::vector<uint8_t> out(c.dir == Dir::Out ? 128 * 1024 : 0, 0xEE);
        CommandResult r = host.command(0, c.dir, 128 * 1024, cdb, out, 5000);
        EXPECT_EQ(r.status, 1);
        std::vector<std::vector<uint8_t>> packets = sim::usb::dvd_packets("dvd0");
        ASSERT_EQ(packets.size(), 1u);
        EXPECT_EQ(packets[0][2], 0x01);
        EXPECT_EQ(packets[0][5], 10);
    }
    // Block 10 near the start was neither read for nor overwritten by those commands.
    CommandResult r = host.command(0, Dir::In, 2048, {0x28, 0, 0, 0, 0, 10, 0, 0, 1, 0});
    EXPECT_EQ(r.status, 0);
    ASSERT_EQ(r.data.size(), 2048u);
    EXPECT_EQ(sector_word(r.data, 0), 40u);
}

// A DVD read or write whose CBW moves data the other way is a phase error: no packet goes
// to the drive, so a write never puts a stale buffer on the disc.
TEST_F(MassStorage, ADvdTransferAgainstTheCbwDirectionIsAPhaseError) {
    ASSERT_TRUE(sim::usb::add_dvd("dvd0", image("dvd", 2048 * 256, true)));
    UnitSpec spec;
    spec.kind = STORAGE_KIND_DVD;
    spec.path = "/dev/dvd0";
    ASSERT_EQ(client.setup({spec}, &host), 0);
    // A write that leaves its data in the receive buffer.
    std::vector<uint8_t> stale(2048, 0x77);
    ASSERT_EQ(host.command(0, Dir::Out, 2048, {0x2A, 0, 0, 0, 0, 20, 0, 0, 1, 0}, stale).status, 0);
    struct Case {
        std::vector<uint8_t> cdb;
        Dir dir;
    };
    const Case cases[] = {
        {{0x2A, 0, 0, 0, 0, 10, 0, 0, 1, 0}, Dir::In},
        {{0xAA, 0, 0, 0, 0, 10, 0, 0, 0, 1, 0, 0}, Dir::In},
        {{0x28, 0, 0, 0, 0, 10, 0, 0, 1, 0}, Dir::Out},
        {{0xA8, 0, 0, 0, 0, 10, 0, 0, 0, 1, 0, 0}, Dir::Out},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.cdb[0]));
        sim::usb::clear_records("dvd0");
        std::vector<uint8_t> out(c.dir == Dir::Out ? 2048 : 0, 0x55);
        CommandResult r = host.command(0, c.dir, 2048, c.cdb, out);
        EXPECT_EQ(r.transport, 0);
        EXPECT_EQ(r.status, 2);
        EXPECT_TRUE(sim::usb::dvd_packets("dvd0").empty());
        EXPECT_EQ(host.request_sense(0), kInvalidOpcode);
    }
    CommandResult r = host.command(0, Dir::In, 2048, {0x28, 0, 0, 0, 0, 10, 0, 0, 1, 0});
    EXPECT_EQ(r.status, 0);
    ASSERT_EQ(r.data.size(), 2048u);
    EXPECT_EQ(sector_word(r.data, 0), 40u);  // block 10 kept its own data
}

TEST_F(MassStorage, ThePlatformDiskIsReadAndWrittenWithItsOwnCommands) {
    ASSERT_TRUE(sim::usb::add_platform_disk("hdd0", image("hdd", 1 << 20, true)));
    UnitSpec spec;
    spec.kind = STORAGE_KIND_HARD;
    spec.path = "/dev/hdd0";
    spec.cache_flush = true;
    ASSERT_EQ(client.setup({spec}, &host), 0);
    uint32_t last = 0;
    uint32_t size = 0;
    ASSERT_TRUE(host.read_capacity(0, &last, &size));
    EXPECT_EQ(last, 2047u);
    CommandResult r = host.read10(0, 7, 3);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(sector_word(r.data, 2), 9u);
    std::vector<uint8_t> data(1024, 0x3C);
    EXPECT_EQ(host.write10(0, 100, data).status, 0);
    EXPECT_EQ(host.read10(0, 100, 2).data, data);
    sim::usb::clear_records("hdd0");
    EXPECT_EQ(host.command(0, Dir::None, 0, {0x1B, 0, 0, 0, 0x00, 0}).status, 0);
    EXPECT_EQ(sim::usb::platform_commands("hdd0"), (std::vector<uint32_t>{HARD_IOC_FLUSH, HARD_IOC_STANDBY}));
}

TEST_F(MassStorage, ACardUnitReportsItsMediumTypeAndAttributePage) {
    sim::usb::DriveOptions options;
    options.card_info = 0;
    options.card_flags = 0x10 | 0x04;  // medium type 0x12
    options.system_info.assign(96, 0);
    for (int i = 0; i < 96; ++i) options.system_info[size_t(i)] = uint8_t(i + 1);
    UnitSpec spec;
    spec.kind = STORAGE_KIND_CARD;
    start_block_unit(256, false, options, spec);
    CommandResult r = host.command(0, Dir::In, 255, {0x5A, 0, 0x20, 0, 0, 0, 0, 0, 255, 0});
    EXPECT_EQ(r.status, 0);
    ASSERT_EQ(r.data.size(), 108u);
    EXPECT_EQ(r.data[1], 106);
    EXPECT_EQ(r.data[2], 0x12);
    EXPECT_EQ(r.data[8], 0x20);
    EXPECT_EQ(r.data[9], 0x62);
    EXPECT_EQ(r.data[12], 1);
    EXPECT_EQ(r.data[107], 96);
    r = host.command(0, Dir::In, 255, {0x1A, 0, 0x3F, 0, 255, 0});
    ASSERT_EQ(r.data.size(), 104u);
    EXPECT_EQ(r.data[0], 103);
    r = host.command(0, Dir::In, 255, {0x1A, 0, 0x00, 0, 255, 0});
    EXPECT_EQ(r.data.size(), 4u);
    r = host.command(0, Dir::In, 255, {0x1A, 0, 0x08, 0, 255, 0});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(host.request_sense(0), kInvalidField);
    // READ FORMAT CAPACITIES of an ejected card: the blocks the unit record names.
    r = host.command(0, Dir::In, 20, {0x23, 0, 0, 0, 0, 0, 0, 0, 20, 0});
    EXPECT_EQ(r.status, 0);
    ASSERT_EQ(r.data.size(), 20u);
    EXPECT_EQ(r.data[8], 2);
}

TEST_F(MassStorage, AWriteProtectedSdCardRefusesWrites) {
    sim::usb::DriveOptions options;
    options.card_info = 7;
    options.card_write_protect = true;
    UnitSpec spec;
    spec.kind = STORAGE_KIND_SD;
    start_block_unit(256, false, options, spec);
    EXPECT_EQ(host.read10(0, 0, 4).status, 0);
    std::vector<uint8_t> data(512, 1);
    EXPECT_EQ(host.write10(0, 0, data).status, 1);
    EXPECT_EQ(host.request_sense(0), 0x072700u);
    CommandResult r = host.command(0, Dir::In, 8, {0x1A, 0, 0x3F, 0, 8, 0});
    ASSERT_EQ(r.data.size(), 4u);
    EXPECT_EQ(r.data[2], 0x80);
}

}  // namespace
}  // namespace storage_test
