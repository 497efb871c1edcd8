// The record queue of a character device's open file: records in the order put, each cut to
// the queue's record size, reads that never block, and poll's bits.
#include <gtest/gtest.h>

#include <poll.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/klib/record_queue.h"

namespace {

// Lies between the test records' lengths: those of 1 to 3 bytes fit whole, while the one of 20
// must be cut.
constexpr size_t kRecord = 12;
constexpr unsigned int kDropped = 0x08;

std::vector<u8> bytes(std::initializer_list<int> values) {
    std::vector<u8> out;
    for (int v : values) out.push_back(static_cast<u8>(v));
    return out;
}

TEST(RecordQueue, RecordsComeOutOneAReadInTheirOrderCutToTheRecordSize) {
    record_queue q;
    record_queue_init(&q, kRecord, kDropped);
    char buffer[32] = {};
    EXPECT_EQ(record_queue_read(&q, buffer, sizeof buffer), -EAGAIN) << "an empty queue answers at once";
    EXPECT_EQ(record_queue_poll(&q, nullptr, nullptr), 0u);

    std::vector<u8> first = bytes({1, 2, 3});
    // Eight bytes over the record size, and nonzero throughout, so a copied byte can be told from
    // the buffer's zeros.
    std::vector<u8> long_one(20, 0x5A);
    record_queue_put(&q, first.data(), static_cast<int>(first.size()));
    record_queue_put(&q, long_one.data(), static_cast<int>(long_one.size()));
    EXPECT_EQ(record_queue_poll(&q, nullptr, nullptr), static_cast<unsigned int>(POLLIN | POLLRDNORM));

    // The size is checked against the queue's record size, not the waiting record: 11 bytes would
    // hold these 3, yet the read is refused. The record stays queued for the next read.
    EXPECT_EQ(record_queue_read(&q, buffer, kRecord - 1), -EMSGSIZE) << "a buffer smaller than a record";
    EXPECT_EQ(record_queue_read(&q, buffer, sizeof buffer), 3);
    EXPECT_EQ(std::memcmp(buffer, first.data(), 3), 0);
    std::memset(buffer, 0, sizeof buffer);
    EXPECT_EQ(record_queue_read(&q, buffer, sizeof buffer), static_cast<ssize_t>(kRecord)) << "cut to 12 bytes";
    EXPECT_EQ(buffer[kRecord - 1], 0x5A);
    EXPECT_EQ(buffer[kRecord], 0) << "nothing past the record size is copied";
    // The 8 bytes cut from the long record are gone, not kept as a further record.
    EXPECT_EQ(record_queue_read(&q, buffer, sizeof buffer), -EAGAIN);
    record_queue_purge(&q);
}

TEST(RecordQueue, AFailedCopyKeepsTheRecordFirstAndPurgeFreesWhatIsLeft) {
    record_queue q;
    record_queue_init(&q, kRecord, kDropped);
    std::vector<u8> a = bytes({0xA1}), b = bytes({0xB2, 0xB3});
    record_queue_put(&q, a.data(), 1);
    record_queue_put(&q, b.data(), 2);
    auto* unmapped = reinterpret_cast<char*>(static_cast<uintptr_t>(64));  // the null page
    // The length passes the size check, so the error comes from the copy itself.
    EXPECT_EQ(record_queue_read(&q, unmapped, kRecord), -EINVAL);
    char buffer[kRecord] = {};
    EXPECT_EQ(record_queue_read(&q, buffer, sizeof buffer), 1) << "the record a failed copy left stays first";
    // Where char is signed, 0xA1 would read as -95 and never equal 161 without the cast.
    EXPECT_EQ(static_cast<u8>(buffer[0]), 0xA1);
    record_queue_purge(&q);  // the second record: freed (the sanitizer sees a leak otherwise)
    EXPECT_EQ(record_queue_read(&q, buffer, sizeof buffer), -EAGAIN);
}

}  // namespace
