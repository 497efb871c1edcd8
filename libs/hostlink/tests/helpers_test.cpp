// The number conversions, the binary log's records and the descriptor wrapper.
#include <gtest/gtest.h>

#include "libs/hostlink/hostlink.h"
#include "platform/sys/sys.h"
#include "sim/testkit/testkit.h"

TEST(VarselConversions, HexAndDecimalDigits) {
    EXPECT_EQ(htoi(0x00001234), 1234);
    EXPECT_EQ(itoh(1234), 0x00001234);
    EXPECT_EQ(htoi(0x99999999), static_cast<int>(99999999u));
    EXPECT_EQ(itoh(99999999), static_cast<int>(0x99999999u));
    for (int v : {0, 7, 10, 4321, 12345678}) EXPECT_EQ(htoi(itoh(v)), v) << v;
    EXPECT_EQ(atonx("1F", 4), 0x1Fu);
    EXPECT_EQ(atonx("1F2E", 2), 0x1Fu);
    EXPECT_EQ(atonx("abCD", 4), 0xABCDu);
    EXPECT_EQ(atox("1G"), 0x10u);
    EXPECT_EQ(atox(""), 0u);
    EXPECT_EQ(atox("DEADBEEF"), 0xDEADBEEFu);
}

TEST(VarselConversions, AClosedDescriptorHasNoSize) {
    DeviceIo io;
    EXPECT_FALSE(io.is_open());
    EXPECT_EQ(io.size(), 0);
}

// Every machine of the program starts the service's log afresh, as its process's start does.
const bool kLogEndsWithItsMachine = (testkit::at_machine_end(varsel_log_end), true);

TEST(VarselLogRecords, TheNextMachinesRecordsGoToItsOwnLog) {
    for (const char* name : {"hl-blog-first", "hl-blog-next"}) {
        SCOPED_TRACE(name);
        testkit::fresh_machine(name);
        blog(VarselLog::kFailure, name);
        std::vector<posix::BlogRecord> records = testkit::blog("/dev/blog_varsel");
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(0, std::memcmp(records[0].bytes.data() + 4, name, std::strlen(name)));
    }
}

TEST(VarselLogRecords, LongTextsContinueInFurtherRecords) {
    testkit::fresh_machine("hl-blog");
    blog(VarselLog::kFailure, "12345678901234567890");
    blog(VarselLog::kFailure, "123456789012345678901");
    blog(VarselLog::kWorkerStart, static_cast<int>(kVarselWorkerTag));
    const uint8_t header_bytes[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    blog(VarselLog::kRequestHeader, header_bytes, 12);
    std::vector<posix::BlogRecord> records = testkit::blog("/dev/blog_varsel");
    ASSERT_EQ(records.size(), 5u);
    for (const auto& r : records) ASSERT_EQ(r.bytes.size(), 24u);
    auto info = [&](size_t i) { return records[i].bytes[3]; };
    EXPECT_EQ(records[0].bytes[2], 130);
    EXPECT_EQ(info(0), 20 | (1 << 6));  // 20 bytes, text, nothing follows
    EXPECT_EQ(info(1), 20 | 0x20 | (1 << 6));
    EXPECT_EQ(info(2), 1 | (1 << 6));
    EXPECT_EQ(records[2].bytes[4], '1');
    EXPECT_EQ(records[2].bytes[5], 0);
    EXPECT_EQ(info(3), 4 | (3 << 6));
    uint32_t tag = 0;
    std::memcpy(&tag, records[3].bytes.data() + 4, 4);
    EXPECT_EQ(tag, kVarselWorkerTag);
    EXPECT_EQ(info(4), 12);
    EXPECT_EQ(0, std::memcmp(records[4].bytes.data() + 4, header_bytes, 12));
    // The process id the software sees: the host's on real time, a fixed one on virtual time.
    const auto pid = static_cast<uint16_t>(sys::process_id());
    uint16_t logged = 0;
    std::memcpy(&logged, records[0].bytes.data(), 2);
    EXPECT_EQ(logged, pid);
    EXPECT_EQ(logged, sys::time_mode() == sys::TimeMode::Virtual ? 500 : static_cast<uint16_t>(::getpid()));
}
