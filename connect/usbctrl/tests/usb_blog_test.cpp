// The connectivity binary log: the configuration word's fields, the record layout, the
// module filter and the default configuration of an unreadable backup store.
#include <gtest/gtest.h>

#include <vector>

#include "connect/usbctrl/usb_blog.h"
#include "platform/bkup/bkup.h"
#include "sim/testkit/testkit.h"

namespace usb_blog_test {

// Checks the log at two levels: first the pure steps that derive a configuration from a word and
// build a record into a buffer, then the running module, whose records are read back from its
// device. The running cases differ in the backup store: one leaves it unstarted and gets the
// default, the other writes its items before the log is initialised.
TEST(UsbBlogConfig, TheWordsFieldsAndTheirLimits) {
    struct Case {
        uint32_t word;
        uint8_t enabled, level, size, timestamp, device, echo;
    };
    // The size in bytes is the word masked with 0x38: 0x53 gives 16, 0x229 gives 40 and is capped
    // at 32. Bit 0x200 asks for the time stamp, which 0x209 loses because its size is 8.
    const Case cases[] = {
        {0x53, 1, 1, 16, 0, 1, 0},    // the default
        {0x3F9, 1, 0, 32, 1, 1, 1},   // 56 bytes capped at 32, with the time stamp
        {0x229, 1, 0, 32, 1, 0, 0},   // 40 bytes: 32
        {0x209, 1, 0, 8, 0, 0, 0},    // a time stamp does not fit 8 bytes
        {0x0, 0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        UsbBlogConfig d = usb_blog_Derive(c.word, 0xFFFFFFFF);
        EXPECT_EQ(d.enabled, c.enabled);
        EXPECT_EQ(d.levelLimit, c.level);
        EXPECT_EQ(d.recordSize, c.size);
        EXPECT_EQ(d.timestamp, c.timestamp);
        EXPECT_EQ(d.deviceOutput, c.device);
        EXPECT_EQ(d.textEcho, c.echo);
    }
}

TEST(UsbBlogConfig, RecordsHoldTheirFieldsAfterAnyTimeStamp) {
    uint8_t out[32];
    UsbBlogConfig plain = usb_blog_Derive(0x53, 0xFFFFFFFF);
    ASSERT_EQ(usb_blog_Build(plain, 60, 1, 0x1234, 0xA1B2C3D4, out), 16u);
    const std::vector<uint8_t> want = {60, 1, 0x34, 0x12, 0xD4, 0xC3, 0xB2, 0xA1, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(std::vector<uint8_t>(out, out + 16), want);
    // 0x253 is 0x53 with the time stamp bit added. The record stays 16 bytes long: the stamp takes
    // the first four, the fields move up to offset 4 and the zero padding shrinks. The stamp's own
    // value is not checked.
    UsbBlogConfig stamped = usb_blog_Derive(0x253, 0xFFFFFFFF);
    ASSERT_EQ(usb_blog_Build(stamped, 60, 1, 0x1234, 0xA1B2C3D4, out), 16u);
    EXPECT_EQ(std::vector<uint8_t>(out + 4, out + 12), std::vector<uint8_t>(want.begin(), want.begin() + 8));
    EXPECT_EQ(usb_blog_Build(usb_blog_Derive(0x41, 0xFFFFFFFF), 60, 1, 1, 1, out), 0u) << "size 0: nothing";
}

class UsbBlog : public ::testing::Test {
protected:
    void SetUp() override {
        testkit::fresh_machine("usb-blog");
        usb_blog_Reset();
    }
    void TearDown() override { usb_blog_Reset(); }
    static std::vector<posix::BlogRecord> records() { return testkit::blog("/dev/blog_usb"); }
};

// The backup store is never started here, so the default word 0x53 applies, with its level limit
// of 1. Of the three puts the second is dropped, and the third arrives with module 60 & 0x1F = 28.
TEST_F(UsbBlog, AnUnreadableStoreGivesTheDefaultAndModule60KeepsItsNumber) {
    usb_blog_init();
    usb_blog_put(60, 1, 2, 7, 9);
    usb_blog_put(60, 2, 2, 7, 9);  // above the level limit
    pb_dbg_put(60, 1, 2, 7, 9);
    std::vector<posix::BlogRecord> r = records();
    ASSERT_EQ(r.size(), 2u);
    ASSERT_EQ(r[0].bytes.size(), 16u);
    EXPECT_EQ(r[0].bytes[0], 60) << "the USB side stores the module as it is";
    EXPECT_EQ(r[1].bytes[0], 60 & 0x1F) << "the PTP side keeps five bits";
    usb_blog_term();
}

TEST_F(UsbBlog, TheModuleMaskFiltersModule60ByBit28) {
    ASSERT_EQ(Bkup_init(), 0);
    ASSERT_EQ(Bkup_start(), 0);
    // Four one-byte items a word: 0x53 and a mask without bit 28.
    const uint8_t config[4] = {0x53, 0, 0, 0};
    // Lowest byte first, this is 0xEFFFFFFF: 0xEF lacks bit 4 of the top byte, which is bit 24 + 4
    // = 28. Module 59 falls on bit 27, which is set, so its record passes.
    const uint8_t mask[4] = {0xFF, 0xFF, 0xFF, 0xEF};
    for (uint32_t i = 0; i < 4; ++i) {
        Bkup_write(USB_BLOG_ITEM_CONFIG + i * 0x100, config[i]);
        Bkup_write(USB_BLOG_ITEM_MASK + i * 0x100, mask[i]);
    }
    usb_blog_init();
    usb_blog_put(60, 1, 2, 7, 9);
    usb_blog_put(59, 1, 2, 7, 9);
    std::vector<posix::BlogRecord> r = records();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].bytes[0], 59);
    usb_blog_term();
}

}  // namespace usb_blog_test
