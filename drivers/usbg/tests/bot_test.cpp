// Bulk-Only Transport against a plain block unit: the class requests, readiness and medium
// changes, reads and writes with the read-ahead, malformed CBWs and reset recovery, and
// data phases that end early.
#include "drivers/usbg/tests/storage_fixture.h"

namespace storage_test {
namespace {

TEST_F(MassStorage, GetMaxLunAnswersTheHighestUnitAndRefusesOtherInterfaces) {
    ASSERT_TRUE(sim::usb::add_block_disk("usbd0", image("a", 1 << 20)));
    ASSERT_TRUE(sim::usb::add_block_disk("usbd1", image("b", 1 << 20)));
    UnitSpec a;
    a.path = "/dev/usbd0";
    UnitSpec b;
    b.path = "/dev/usbd1";
    ASSERT_EQ(client.setup({a, b}, &host), 0);
    // With two units set up, the answer is 1, the index of the last unit, and not the count of 2.
    EXPECT_EQ(host.get_max_lun(1), 1);
    EXPECT_EQ(host.get_max_lun(0), -ENODATA);  // an empty data stage
    EXPECT_EQ(host.get_max_lun(1, 1), -EPIPE);
    EXPECT_EQ(host.reset(1), -EPIPE);
}

TEST_F(MassStorage, AUnitIsNotReadyUntilItsMediumIsReportedAndReportsAReinsertionOnce) {
    ASSERT_TRUE(sim::usb::add_block_disk("usbd0", image("a", 1 << 20)));
    UnitSpec spec;
    spec.path = "/dev/usbd0";
    // The function is brought up step by step here, because the test needs a host command to
    // arrive between the STORAGE_IN notification and the first media status.
    ASSERT_EQ(client.open(), 0);
    ASSERT_EQ(client.init({spec}), 0);
    ASSERT_EQ(client.register_function(), 0);
    ASSERT_EQ(host.attach(), 0);
    ASSERT_TRUE(client.wait_notification(STORAGE_NOTIFY_STORAGE_IN, 2000));
    // The first CBW is taken only after the wait for a medium (100 ticks).
    int64_t before = sys::monotonic_ns();
    EXPECT_EQ(host.test_unit_ready(0).status, 1);
    // The clock is read after the notification, so part of the wait may already have passed by
    // then; the bound of 900 ms leaves room for that.
    EXPECT_GE(sys::monotonic_ns() - before, 900000000);
    EXPECT_EQ(host.request_sense(0), kNotReady);

    klib::usb::Event e;
    ASSERT_EQ(client.media_status(0, STORAGE_MEDIA_INSERTED), 0);
    ASSERT_TRUE(client.wait_notification(STORAGE_NOTIFY_MEDIA_STATUS, 2000, &e));
    EXPECT_EQ(e.data, std::vector<uint8_t>{0});
    EXPECT_EQ(e.code, sim::usb::kNotifyBase + 3);
    EXPECT_EQ(e.owner, sim::usb::kOwner);
    // The first insertion raises no medium change: the unit goes straight from not ready to ready.
    // Only the removal and the reinsertion below are announced to the host.
    EXPECT_EQ(host.test_unit_ready(0).status, 0);

    ASSERT_EQ(client.media_status(0, STORAGE_MEDIA_REMOVED), 0);
    ASSERT_TRUE(client.wait_notification(STORAGE_NOTIFY_MEDIA_STATUS, 2000));
    // A removal is told in two steps. The first failing command carries the medium change, and
    // once its sense data has been fetched, the next one fails with the lasting state, no medium.
    EXPECT_EQ(host.test_unit_ready(0).status, 1);
    EXPECT_EQ(host.request_sense(0), kMediumChanged);
    EXPECT_EQ(host.test_unit_ready(0).status, 1);
    EXPECT_EQ(host.request_sense(0), kNotPresent);
    ASSERT_EQ(client.media_status(0, STORAGE_MEDIA_INSERTED), 0);
    ASSERT_TRUE(client.wait_notification(STORAGE_NOTIFY_MEDIA_STATUS, 2000));
    EXPECT_EQ(host.test_unit_ready(0).status, 1);
    EXPECT_EQ(host.request_sense(0), kMediumChanged);
    // Fetching the sense data clears it, so a second REQUEST SENSE with no failing command in
    // between finds nothing, and the unit is ready afterwards.
    EXPECT_EQ(host.request_sense(0), kNoSense);  // reported once, then cleared
    EXPECT_EQ(host.test_unit_ready(0).status, 0);
}

TEST_F(MassStorage, AMediumReportedDuringTheWaitForACbwEndsTheWaitAtOnce) {
    ASSERT_TRUE(sim::usb::add_block_disk("usbd0", image("a", 1 << 20)));
    UnitSpec spec;
    spec.path = "/dev/usbd0";
    ASSERT_EQ(client.open(), 0);
    ASSERT_EQ(client.init({spec}), 0);
    ASSERT_EQ(client.register_function(), 0);
    // The clock starts before the attach, so the 500 ms have to cover the attach, both
    // notifications and the command. A wait that ran its full 100 ticks would exceed them.
    int64_t start = sys::monotonic_ns();
    ASSERT_EQ(host.attach(), 0);
    ASSERT_TRUE(client.wait_notification(STORAGE_NOTIFY_STORAGE_IN, 2000));
    ASSERT_EQ(client.media_status(0, STORAGE_MEDIA_INSERTED), 0);
    ASSERT_TRUE(client.wait_notification(STORAGE_NOTIFY_MEDIA_STATUS, 2000));
    EXPECT_EQ(host.test_unit_ready(0).status, 0);
    EXPECT_LT(sys::monotonic_ns() - start, 500000000);  // well before the 100 ticks
}

TEST_F(MassStorage, ReadsCoverTheMediumUpToItsLastBlock) {
    // The unit has 2048 blocks of 512 bytes, so block 2047 is the last valid address and 2048 the
    // first one refused.
    start_block_unit(2048);
    uint32_t last = 0;
    uint32_t size = 0;
    ASSERT_TRUE(host.read_capacity(0, &last, &size));
    EXPECT_EQ(last, 2047u);
    EXPECT_EQ(size, 512u);
    CommandResult r = host.read10(0, 2047, 1);
    EXPECT_EQ(r.status, 0);
    ASSERT_EQ(r.data.size(), 512u);
    EXPECT_EQ(sector_word(r.data, 0), 2047u);
    r = host.read10(0, 2048, 1);
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.data_stalled);
    // Nothing was sent for the refused read, so the residue is the whole length asked for, and the
    // halted bulk-in endpoint ends the data phase in place of data.
    EXPECT_EQ(r.residue, 512u);
    EXPECT_EQ(host.request_sense(0), kOutOfRange);
    // READ (12) at the last 32-bit address: the end is computed in 64 bits.
    r = host.command(0, Dir::In, 1024, {0xA8, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 2, 0, 0});
    // 0xFFFFFFFF plus 2 blocks is 0x100000001. In 32 bits the sum would wrap to 1, which lies
    // inside the medium, and the range check would let the read pass.
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(host.request_sense(0), kOutOfRange);
    // READ (6) with count 0 reads 256 blocks.
    r = host.command(0, Dir::In, 256 * 512, {0x08, 0, 0, 10, 0, 0});
    EXPECT_EQ(r.status, 0);
    ASSERT_EQ(r.data.size(), 256u * 512);
    // The read starts at block 10, so its 256th block is 10 + 255 = 265. Checking both ends shows
    // that the count was not taken as zero.
    EXPECT_EQ(sector_word(r.data, 0), 10u);
    EXPECT_EQ(sector_word(r.data, 255), 265u);
}

TEST_F(MassStorage, ALongReadIsServedInChunksWithTheSecondFromTheReadAhead) {
    start_block_unit(2048);
    // Requests made while the unit was brought up are dropped here, so that the first record is
    // the first chunk of the read below.
    sim::usb::clear_records("usbd0");
    CommandResult r = host.read10(0, 100, 192);  // 96 KiB
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.residue, 0u);
    ASSERT_EQ(r.data.size(), 96u * 1024);
    // Steps of 37 visit sectors 0, 37, 74, 111, 148 and 185. The last two lie past sector 128, so
    // data from the read-ahead chunk is checked as well.
    for (size_t s = 0; s < 192; s += 37) EXPECT_EQ(sector_word(r.data, s), 100 + s);
    std::vector<sim::usb::BlockRequest> reqs = sim::usb::block_requests("usbd0");
    // At least two, because further read-ahead may add requests after those the host's data came
    // from.
    ASSERT_GE(reqs.size(), 2u);
    EXPECT_EQ(reqs[0].sector, 100u);
    EXPECT_EQ(reqs[0].sectors, 128u);
    EXPECT_EQ(reqs[1].sector, 228u);  // read ahead while the first chunk went out
    // The read-ahead takes a full chunk of 128 sectors although the host wants only 64 more: it
    // covers sectors 228 to 355, while the command ends at 291.
    EXPECT_EQ(reqs[1].sectors, 128u);
}

TEST_F(MassStorage, WritesReachTheMediumAndAreReadBack) {
    start_block_unit(4096, false);
    std::vector<uint8_t> data(200 * 1024);
    // i * 7 alone repeats every 256 bytes and would make all sectors alike. Adding the sector
    // index shifts each one, so that neighbouring sectors swapped or written twice show up in the
    // comparison.
    for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i * 7 + i / 512);
    CommandResult w = host.write10(0, 50, data);
    EXPECT_EQ(w.status, 0);
    EXPECT_EQ(w.residue, 0u);
    // 200 KiB are 400 blocks, 50 to 449, which is more than three chunks of 64 KiB.
    CommandResult r = host.read10(0, 50, uint16_t(data.size() / 512));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.data, data);
    uint8_t accessed = 0;
    ASSERT_EQ(client.media_access(&accessed), 0);
    EXPECT_EQ(accessed, 1);
    // The request clears what it reports: the first call sees the transfers above, the second
    // finds no access since then.
    ASSERT_EQ(client.media_access(&accessed), 0);
    EXPECT_EQ(accessed, 0);
}

TEST_F(MassStorage, AMalformedCbwHaltsBothEndpointsUntilResetRecovery) {
    start_block_unit(64);
    struct Case {
        const char* what;
        std::vector<uint8_t> cbw;
    };
    // A well-formed TEST UNIT READY is the base, and each case below alters one thing in it, so
    // that a refusal can have no other cause.
    std::vector<uint8_t> good = BotHost::make_cbw(7, 0, false, 0, {0, 0, 0, 0, 0, 0});
    std::vector<Case> cases;
    // A CBW is exactly 31 bytes long; this case and the next are one byte off on either side.
    cases.push_back({"30 bytes", std::vector<uint8_t>(good.begin(), good.end() - 1)});
    std::vector<uint8_t> longer = good;
    longer.push_back(0);
    cases.push_back({"32 bytes", longer});
    std::vector<uint8_t> bad = good;
    // The signature starts with 0x55, the letter U, so one wrong bit pattern in its first byte is
    // enough to refuse the block.
    bad[0] = 0x56;
    cases.push_back({"signature", bad});
    bad = good;
    // Byte 13 names the unit. Only unit 0 is set up, so 1 is the first number out of range.
    bad[13] = 1;
    cases.push_back({"unit", bad});
    bad = good;
    // Byte 14 is the length of the command block, valid from 1 to 16; the values tried are the
    // nearest ones outside, 0 and 17.
    bad[14] = 0;
    cases.push_back({"CDB length 0", bad});
    bad = good;
    bad[14] = 17;
    cases.push_back({"CDB length 17", bad});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(host.send_raw_cbw(c.cbw), 0);
        // The halts may come some time after the send returns, so they are polled for up to 100
        // rounds of 1 ms. If they never come, the expectations below report it.
        for (int i = 0; i < 100 && !(klib::usb::halted(klib::usb::kBulkIn) && klib::usb::halted(klib::usb::kBulkOut)); ++i)
            sys::sleep_ns(1000000);
        EXPECT_TRUE(klib::usb::halted(klib::usb::kBulkIn));
        EXPECT_TRUE(klib::usb::halted(klib::usb::kBulkOut));
        // A clear-halt before the reset leaves the endpoint halted.
        EXPECT_EQ(host.clear_halt_out(), 0);
        EXPECT_TRUE(klib::usb::halted(klib::usb::kBulkOut));
        // The reset does not lift the halts itself; it only makes the following clear-halt
        // requests effective. Each endpoint then needs its own, as the checks between the steps
        // show.
        EXPECT_EQ(host.reset(), 0);
        EXPECT_TRUE(klib::usb::halted(klib::usb::kBulkIn));
        EXPECT_EQ(host.clear_halt_in(), 0);
        EXPECT_TRUE(klib::usb::halted(klib::usb::kBulkOut));
        EXPECT_EQ(host.clear_halt_out(), 0);
        EXPECT_FALSE(klib::usb::halted(klib::usb::kBulkIn));
        EXPECT_FALSE(klib::usb::halted(klib::usb::kBulkOut));
        // A command that works proves the recovery complete, and gives the next case a working
        // transport to start from.
        EXPECT_EQ(host.test_unit_ready(0).status, 0);
    }
}

TEST_F(MassStorage, DataPhasesThatEndEarly) {
    start_block_unit(64);
    // A REQUEST SENSE of 252 bytes: 18 sent, a bulk-in halt, then the CSW with the residue.
    CommandResult r = host.command(0, Dir::In, 252, {0x03, 0, 0, 0, 0xFC, 0});
    EXPECT_EQ(r.data.size(), 18u);
    EXPECT_TRUE(r.data_stalled);
    EXPECT_EQ(r.status, 0);
    // 252 bytes asked for less 18 sent leaves 234.
    EXPECT_EQ(r.residue, 234u);
    // A first data-out chunk shorter than the CBW says: phase error.
    std::vector<uint8_t> part(1024, 0xAB);
    // The command writes 8 blocks, 4096 bytes, which agrees with the CBW, but the host supplies
    // only 1024. The CSW still arrives, so the error shows in its status and not in the transport.
    r = host.command(0, Dir::Out, 4096, {0x2A, 0, 0, 0, 0, 1, 0, 0, 8, 0}, part);
    EXPECT_EQ(r.transport, 0);
    EXPECT_EQ(r.status, 2);
    // A command the unit does not know: invalid operation code.
    r = host.command(0, Dir::In, 8, {0xC5, 0, 0, 0, 0, 0});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(host.request_sense(0), kInvalidOpcode);
    // A reset outside recovery drops nothing that matters: the next command works.
    EXPECT_EQ(host.reset(), 0);
    CommandResult ready = host.test_unit_ready(0);
    EXPECT_EQ(ready.transport, 0);
    EXPECT_EQ(ready.status, 0);
}

// The host sends the reset as soon as it has a CSW, often before the main controller has
// handled that CSW's completion; the command right after the reset must still work.
TEST_F(MassStorage, ResetsRightAfterCommandsLoseNoCommand) {
    start_block_unit(64);
    // Whether the reset overtakes the completion is a matter of timing, so the sequence is
    // repeated 300 times to give the overlap many chances.
    for (int i = 0; i < 300; ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(host.test_unit_ready(0).status, 0);
        ASSERT_EQ(host.reset(), 0);
        // The whole result is kept because a lost command shows in the transport, whereas the
        // status is only meaningful once a CSW has arrived.
        CommandResult ready = host.test_unit_ready(0);
        ASSERT_EQ(ready.transport, 0);
        ASSERT_EQ(ready.status, 0);
    }
}

TEST_F(MassStorage, InquiryGivesTheUnitDataAndItsVitalProductPages) {
    UnitSpec spec;
    spec.serial = "SER-0123456X";
    start_block_unit(64, false, {}, spec);
    CommandResult r = host.command(0, Dir::In, 36, {0x12, 0, 0, 0, 36, 0});
    ASSERT_EQ(r.status, 0);
    ASSERT_EQ(r.data.size(), 36u);
    // Bytes 8 to 15 hold the vendor name, padded with spaces to its fixed eight characters.
    EXPECT_EQ(std::string(r.data.begin() + 8, r.data.begin() + 16), "CAMERA  ");
    r = host.command(0, Dir::In, 255, {0x12, 1, 0x00, 0, 255, 0});
    // Byte 3 counts the entries that follow: three supported pages, the list itself included.
    EXPECT_EQ(r.data, (std::vector<uint8_t>{0, 0, 0, 3, 0x00, 0x80, 0x83}));
    r = host.command(0, Dir::In, 255, {0x12, 1, 0x80, 0, 255, 0});
    // A header of 4 bytes and the 12 characters of the serial number make 16, so the text comes
    // without padding or a terminator.
    ASSERT_EQ(r.data.size(), 16u);
    EXPECT_EQ(std::string(r.data.begin() + 4, r.data.end()), "SER-0123456X");
    r = host.command(0, Dir::In, 255, {0x12, 1, 0x83, 0, 255, 0});
    // The page is a 4-byte header, a 4-byte descriptor header and an identifier of 8 bytes, whose
    // length stands in byte 7.
    ASSERT_EQ(r.data.size(), 16u);
    EXPECT_EQ(r.data[4], 0xF1);
    EXPECT_EQ(r.data[5], 0x03);
    EXPECT_EQ(r.data[7], 8);
    EXPECT_EQ(r.data[8] >> 4, 2);  // NAA 2
    // A page code without the bit in byte 1 that asks for vital product data is refused, even
    // though page 0x80 exists.
    r = host.command(0, Dir::In, 255, {0x12, 0, 0x80, 0, 255, 0});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(host.request_sense(0), kInvalidField);
}

TEST_F(MassStorage, AFailingMediumGivesAnUnrecoveredReadError) {
    sim::usb::DriveOptions options;
    options.fail_first = 1000;
    options.fail_count = 8;
    start_block_unit(2048, true, options);
    // The read covers sectors 996 to 1003 and the failing ones are 1000 to 1007, so it starts on
    // good sectors and must still fail as a whole.
    CommandResult r = host.read10(0, 996, 8);
    EXPECT_EQ(r.status, 1);
    // The value packs sense key 3, a medium error, with the additional code 0x11 and qualifier 0.
    EXPECT_EQ(host.request_sense(0), 0x031100u);
    // The error belongs to the sectors and not to the unit: a read elsewhere succeeds straight
    // after it.
    r = host.read10(0, 0, 8);
    EXPECT_EQ(r.status, 0);
}

}  // namespace
}  // namespace storage_test
