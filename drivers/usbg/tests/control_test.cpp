// The control node's requests and their refusals, the notifications, and the trace
// records the function writes instead of printing.
#include "drivers/usbg/storage.h"
#include "drivers/usbg/tests/storage_fixture.h"
#include "platform/posix/posix.h"

namespace storage_test {
namespace {

TEST_F(MassStorage, OnlyTheFiveRequestsOfTheNodeAreKnown) {
    ASSERT_EQ(client.open(), 0);
    for (unsigned long number : {0xE000ul, 0xE002ul, 0xE0FFul, 0x4008E403ul, 0x4008E404ul, 0xC004EB00ul, 0x1234ul}) {
        SCOPED_TRACE(number);
        // The argument is null throughout, so the refusal has to come from the number alone.
        EXPECT_EQ(client.ioctl(number, nullptr), -ENOTTY);
    }
    MscClient second;
    EXPECT_EQ(second.open(), -EBUSY);  // one opener at a time
}

TEST_F(MassStorage, TheUnitsRequestRefusesWhatTheUnitTableCannotHold) {
    ASSERT_TRUE(sim::usb::add_block_disk("usbd0", image("a", 1 << 20)));
    ASSERT_EQ(client.open(), 0);
    UnitSpec unit;
    unit.path = "/dev/usbd0";
    // One to eight units are accepted. The refused requests up to the 16-character path must leave
    // the table empty, or that later request would fail too.
    EXPECT_EQ(client.init({}), -ENOBUFS);                         // no unit
    EXPECT_EQ(client.init(std::vector<UnitSpec>(9, unit)), -ENOBUFS);  // more than eight
    // Two extension opcodes.
    storage_unit_record rec{};
    rec.path = "/dev/usbd0";
    rec.kind = 3;
    const storage_unit_record* recs[1] = {&rec};
    uint8_t op1 = 0xC6;
    uint8_t op2 = 0xC7;
    const uint8_t* ops[2] = {&op1, &op2};
    // The header is filled by hand to pass two opcodes with a single unit, which leaves their
    // number as the reason for the refusal.
    storage_init_header header{1, recs, 2, ops, nullptr};
    EXPECT_EQ(client.ioctl(STORAGE_IOC_INIT, &header), -ENOBUFS);
    // A path of 17 characters fails, 16 pass.
    UnitSpec longer = unit;
    longer.path = "/dev/usbd0/abcdef";
    // Guards the literal itself: the case only tests the limit if the path is exactly one
    // character too long.
    ASSERT_EQ(longer.path.size(), 17u);
    EXPECT_EQ(client.init({longer}), -ENOBUFS);
    UnitSpec sixteen = unit;
    sixteen.path = "/dev/usbd0/abcde";
    // No node of this name was added, yet the request succeeds. Only the length matters at this
    // point, since a path is first opened when a medium is reported.
    EXPECT_EQ(client.init({sixteen}), 0);
    // Units are set up once until the function is removed.
    EXPECT_EQ(client.init({unit}), -ENOBUFS);
}

TEST_F(MassStorage, RegisterRefusesAnEmptyIdentificationArray) {
    ASSERT_EQ(client.open(), 0);
    usbg_probe_info probe{};
    uint16_t ids[1] = {0x0108};
    probe.ids = ids;
    probe.id_count = 0;
    // The array itself is valid here; the count of zero alone causes the refusal.
    EXPECT_EQ(client.ioctl(STORAGE_IOC_REGISTER, &probe), -ENOBUFS);
    probe.id_count = 1;
    probe.notify = nullptr;
    probe.notify_length = 64;  // ignored without a table
    // No units request came before this one, so a function can be registered while its unit table
    // is still empty.
    EXPECT_EQ(client.ioctl(STORAGE_IOC_REGISTER, &probe), 0);
    EXPECT_EQ(client.ioctl(STORAGE_IOC_REGISTER, &probe), -ENOBUFS);  // registered already
    EXPECT_EQ(client.remove(), 0);
}

TEST_F(MassStorage, MediaStatusRequestsOutsideTheUnitsChangeNothing) {
    start_block_unit(64);
    klib::usb::Event e;
    EXPECT_EQ(client.media_status(1, STORAGE_MEDIA_INSERTED), -ENOBUFS);
    // The largest unsigned value would be -1 if taken as signed and would slip under an upper
    // bound, so it is tried besides the plain first index past the end.
    EXPECT_EQ(client.media_status(0xFFFFFFFF, STORAGE_MEDIA_INSERTED), -ENOBUFS);
    // A refused request raises no notification. Proving an absence costs the whole time-out, so
    // the wait is 200 ms and not the usual 2000.
    EXPECT_FALSE(client.wait_notification(STORAGE_NOTIFY_MEDIA_STATUS, 200));
    // For a unit in range even the value 4 is accepted and answered with a notification, but the
    // unit that start_block_unit made ready stays ready.
    EXPECT_EQ(client.media_status(0, 4), 0);
    ASSERT_TRUE(client.wait_notification(STORAGE_NOTIFY_MEDIA_STATUS, 2000, &e));
    EXPECT_EQ(e.data, std::vector<uint8_t>{0});
    EXPECT_EQ(host.test_unit_ready(0).status, 0);
}

TEST_F(MassStorage, AMediumThatDoesNotOpenIsReportedAsFailed) {
    UnitSpec spec;
    spec.path = "/dev/nothing";
    ASSERT_EQ(client.open(), 0);
    // The missing node goes unnoticed here, as the units request does not open the path.
    ASSERT_EQ(client.init({spec}), 0);
    ASSERT_EQ(client.register_function(), 0);
    ASSERT_EQ(host.attach(), 0);
    ASSERT_TRUE(client.wait_notification(STORAGE_NOTIFY_STORAGE_IN, 2000));
    // The request only hands the report over and returns 0. That the open failed is learnt from
    // the notification's data byte, 0x97 in place of 0.
    ASSERT_EQ(client.media_status(0, STORAGE_MEDIA_INSERTED), 0);
    klib::usb::Event e;
    ASSERT_TRUE(client.wait_notification(STORAGE_NOTIFY_MEDIA_STATUS, 2000, &e));
    EXPECT_EQ(e.data, std::vector<uint8_t>{0x97});
    EXPECT_EQ(host.test_unit_ready(0).status, 1);
}

TEST_F(MassStorage, StopStartAndRemoveAreReportedAndTheFunctionCanBeSetUpAgain) {
    start_block_unit(64);
    host.detach();
    EXPECT_TRUE(client.wait_notification(STORAGE_NOTIFY_STORAGE_OUT, 2000));
    ASSERT_EQ(host.attach(), 0);
    EXPECT_TRUE(client.wait_notification(STORAGE_NOTIFY_STORAGE_IN, 2000));
    // After each new attach the medium is reported again, and the unit is then ready at once,
    // without the medium change that a reinsertion within one connection gives.
    ASSERT_EQ(client.media_status(0, STORAGE_MEDIA_INSERTED), 0);
    ASSERT_TRUE(client.wait_notification(STORAGE_NOTIFY_MEDIA_STATUS, 2000));
    EXPECT_EQ(host.test_unit_ready(0).status, 0);
    // Removal while configured: the function stops, then goes.
    EXPECT_EQ(client.remove(), 0);
    EXPECT_TRUE(client.wait_notification(STORAGE_NOTIFY_REMOVED, 2000));
    EXPECT_FALSE(klib::usb::driver_registered());
    UnitSpec spec;
    spec.path = "/dev/usbd0";
    // The control node stays open through the removal. That this request succeeds shows that the
    // unit table was emptied, because a second setup without a removal is refused.
    ASSERT_EQ(client.init({spec}), 0);
    ASSERT_EQ(client.register_function(), 0);
    ASSERT_EQ(host.attach(), 0);
    EXPECT_TRUE(client.wait_notification(STORAGE_NOTIFY_STORAGE_IN, 2000));
    ASSERT_EQ(client.media_status(0, STORAGE_MEDIA_INSERTED), 0);
    ASSERT_TRUE(client.wait_notification(STORAGE_NOTIFY_MEDIA_STATUS, 2000));
    EXPECT_EQ(host.read10(0, 0, 8).status, 0);
    // Closing the node without a remove removes the function.
    client.close();
    EXPECT_FALSE(klib::usb::driver_registered());
}

TEST_F(MassStorage, TheControlNodeCannotBeRegisteredTwice) {
    // The control node exists already, so another registration has to fail without taking the
    // existing node down.
    EXPECT_EQ(init_usbdisk_gadget(), -EBUSY);
    EXPECT_TRUE(posix::has_node(STORAGE_NODE));
}

// Reading leaves the records in place, which the test below relies on when it compares their
// number before and after a request.
std::vector<posix::BlogRecord> usb_trace() { return testkit::blog("/dev/blog_usb"); }

TEST_F(MassStorage, TheTraceKeepsFailuresOnlyByDefaultAndTimeStampsOnRequest) {
    ASSERT_TRUE(sim::usb::add_block_disk("usbd0", image("a", 1 << 20)));
    UnitSpec spec;
    spec.path = "/dev/usbd0";
    ASSERT_EQ(client.open(), 0);
    ASSERT_EQ(client.ioctl(0xE002, nullptr), -ENOTTY);  // no record: unknown numbers are not traced
    // A units request without a unit fails and so leaves a failure record under the default
    // settings, giving the loop below something to inspect.
    ASSERT_EQ(client.init({}), -ENOBUFS);
    std::vector<posix::BlogRecord> records = usb_trace();
    ASSERT_FALSE(records.empty());
    for (const posix::BlogRecord& r : records) {
        ASSERT_EQ(r.bytes.size(), 32u);
        EXPECT_EQ(r.bytes[0], STORAGE_TRACE_MODULE);  // no time stamp
        EXPECT_EQ(r.bytes[1], 2);                      // failures only
    }
    size_t before = records.size();
    // Settings 0x253: level 1, size class 16, time stamps.
    ASSERT_EQ(client.init({spec}, -1, 0x253), 0);
    // Unit 5 does not exist, so this is a reliable way to get one more failure recorded.
    ASSERT_EQ(client.media_status(5, 1), -ENOBUFS);
    records = usb_trace();
    ASSERT_GT(records.size(), before);
    // The time stamp takes the first four bytes, which moves the module from byte 0 to byte 4 and
    // the record's kind from byte 1 to byte 5.
    EXPECT_EQ(records.back().bytes[4], STORAGE_TRACE_MODULE);
    EXPECT_EQ(records.back().bytes[5], 2);
    // The node is closed and opened again because units can be set up only once per opening unless
    // the function is removed.
    client.close();
    // Settings 0x24B: size class 8, so no time stamp although bit 9 is set; level 1.
    ASSERT_EQ(client.open(), 0);
    // 0x24B differs from 0x253 only in bits 3 and 4, which select the size class: 0x08 here
    // against 0x10 before.
    ASSERT_EQ(client.init({spec}, -1, 0x24B), 0);
    // Counted after the setup, so that records the setup itself may write are not taken for the
    // one expected from the next request.
    before = usb_trace().size();
    ASSERT_EQ(client.media_status(5, 1), -ENOBUFS);
    records = usb_trace();
    ASSERT_GT(records.size(), before);
    EXPECT_EQ(records.back().bytes[0], STORAGE_TRACE_MODULE);
    // Settings 0x57: entries too (level 3).
    before = records.size();
    // The settings are changed directly because the units are already set up and another units
    // request would be refused.
    usbg_trace_set(0x57, 0xFFFFFFFF);
    uint8_t bits;
    ASSERT_EQ(client.media_access(&bits), 0);
    records = usb_trace();
    ASSERT_GT(records.size(), before);
    // The access request succeeds, so it leaves no failure record of kind 2; what it adds at this
    // level is an entry record, kind 4.
    EXPECT_EQ(records.back().bytes[1], 4);
    // A mask without the module's bit writes nothing.
    usbg_trace_set(0x57, ~(1u << (STORAGE_TRACE_MODULE % 32)));
    before = usb_trace().size();
    ASSERT_EQ(client.media_access(&bits), 0);
    // The same request added a record a moment ago under the same settings, so the mask alone
    // keeps it out now.
    EXPECT_EQ(usb_trace().size(), before);
}

TEST(MessageBuffer, TheEleventhMessageIsLostAndTheTenAreDeliveredInOrder) {
    storage_mbf* mbf = cre_mbf(STORAGE_MBF_SLOT, STORAGE_MBF_SLOTS);
    ASSERT_NE(mbf, nullptr);
    uint8_t message[28];
    for (uint8_t i = 0; i < 10; ++i) {
        std::memset(message, i, sizeof message);
        // Each message has its own fill byte and length, so mixed-up slots are noticed. Message 0
        // is sent with 28 bytes, the most a slot holds, in place of a length of 0.
        EXPECT_EQ(snd_mbf(mbf, message, i == 0 ? 28 : i), 0);
    }
    // All ten slots are taken. The send fails at once instead of waiting for room or overwriting
    // the oldest message, which the loop below still finds first.
    EXPECT_EQ(snd_mbf(mbf, message, 4), -1);
    EXPECT_EQ(snd_mbf(mbf, message, 29), -1);  // longer than a slot holds
    uint8_t out[32];
    for (uint8_t i = 0; i < 10; ++i) {
        // The return value is the length given at the send, so the receiver can tell how much of
        // its buffer is valid.
        ASSERT_EQ(rcv_mbf(mbf, out), i == 0 ? 28 : i);
        EXPECT_EQ(out[0], i);
    }
    EXPECT_EQ(mbf->nonempty, 0u);
    EXPECT_EQ(snd_mbf(mbf, message, 8), 0);  // room again, around the end of the ring
    EXPECT_EQ(rcv_mbf(mbf, out), 8);
    del_mbf(mbf);
    // Deleting a null buffer is allowed and does nothing, while sending to one is reported as a
    // failure.
    del_mbf(nullptr);
    EXPECT_EQ(snd_mbf(nullptr, message, 4), -1);
}

}  // namespace
}  // namespace storage_test
