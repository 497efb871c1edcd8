// The PTP support framework: the tracked allocator's slots and limits, the checked
// objects' magic words, the queue across threads, and the container and string encoders.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "connect/ptp/pfw_alloc.h"

namespace pfw_test {

// Tests the support framework directly, with no responder running. A null allocator argument
// stands for the default allocator, whose counters the first test reads through the pointer its
// init returns. The thread test passes pointers through two queues, and the encoder test compares
// bytes in a local buffer.
TEST(PtpFramework, TheDefaultAllocatorHolds32BlocksAndRefusesThe33rd) {
    pfw_alloc* a = pfw_alloc_default_init();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->slotCount, 32);
    std::vector<void*> blocks;
    for (int i = 0; i < 32; ++i) {
        void* b = pfw_malloc(nullptr, 100, __LINE__, "pfw_test");
        ASSERT_NE(b, nullptr) << i;
        blocks.push_back(b);
    }
    // The slots are the limit here: 32 live blocks fill the table, and the refused request leaves
    // the counters as they were.
    EXPECT_EQ(pfw_malloc(nullptr, 100, __LINE__, "pfw_test"), nullptr);
    EXPECT_EQ(a->liveBlocks, 32);
    EXPECT_EQ(a->liveBytes, 3200u);
    // An address the allocator never gave out is left alone.
    int outside = 0;
    pfw_free(nullptr, &outside);
    EXPECT_EQ(a->liveBlocks, 32);
    for (void* b : blocks) pfw_free(nullptr, b);
    EXPECT_EQ(a->liveBlocks, 0);
    EXPECT_EQ(a->liveBytes, 0u);
    // The peak keeps its highest value after the live counts have gone back to zero.
    EXPECT_EQ(a->peakBlocks, 32);
    auto* z = static_cast<uint8_t*>(pfw_calloc(nullptr, 64, __LINE__, "pfw_test"));
    ASSERT_NE(z, nullptr);
    for (int i = 0; i < 64; ++i) EXPECT_EQ(z[i], 0);
    pfw_free(nullptr, z);
}

TEST(PtpFramework, AnAllocatorNeedsRoomFor16Slots) {
    // What remains of the default size without its slot array is the fixed part, so the sizes
    // below differ by exactly one slot.
    const uint32_t header = ag_pfw_alloc_buf_size - PFW_ALLOC_DEFAULT_SLOTS * sizeof(pfw_slot);
    std::vector<uint8_t> buffer(header + 16 * sizeof(pfw_slot) + 8);
    alignas(16) static uint8_t small[1024];
    ASSERT_LE(buffer.size(), sizeof small);
    EXPECT_EQ(pfw_alloc_init(nullptr, uint32_t(header + 15 * sizeof(pfw_slot)), small), nullptr);
    pfw_alloc* a = pfw_alloc_init(nullptr, uint32_t(header + 16 * sizeof(pfw_slot)), small);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->slotCount, 16);
    pfw_alloc_term(a);
    // A null buffer is refused even when the stated size would be enough.
    EXPECT_EQ(pfw_alloc_init(nullptr, 4096, nullptr), nullptr);
}

TEST(PtpFramework, CheckedObjectsRefuseNullObjects) {
    EXPECT_EQ(pfw_queue_put(nullptr, nullptr), PFW_EINVAL);
    EXPECT_EQ(pfw_mutex_lock(nullptr), PFW_EINVAL);
    EXPECT_EQ(pfw_thread_start(nullptr), PFW_EINVAL);
    pfw_mutex* m = pfw_mutex_create();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(pfw_mutex_lock(m), 0);
    EXPECT_EQ(pfw_mutex_unlock(m), 0);
    EXPECT_EQ(pfw_mutex_destroy(m), 0);
    pfw_queue* q = pfw_queue_create();
    void* out = nullptr;
    // The call that does not wait reports an empty queue with a code of its own.
    EXPECT_EQ(pfw_queue_get_now(q, &out), PFW_ENODATA);
    EXPECT_EQ(pfw_queue_destroy(q), 0);
}

struct Relay {
    pfw_queue* in;
    pfw_queue* out;
};

// The null item is passed on before the thread returns, so it serves both as data and as the end
// mark.
void relay(void* argument) {
    auto* r = static_cast<Relay*>(argument);
    for (;;) {
        void* item = nullptr;
        pfw_queue_get_wait(r->in, &item);
        pfw_queue_put(r->out, item);
        if (item == nullptr) return;
    }
}

TEST(PtpFramework, AQueueCarriesItemsInOrderBetweenThreads) {
    Relay r{pfw_queue_create(), pfw_queue_create()};
    pfw_thread* t = pfw_thread_create(relay, &r, "relay");
    ASSERT_EQ(pfw_thread_start(t), 0);
    int values[3] = {1, 2, 3};
    // The queue carries the addresses of these locals, and the loop below compares the pointers,
    // not the numbers.
    for (int& v : values) pfw_queue_put(r.in, &v);
    pfw_queue_put(r.in, nullptr);
    for (int& v : values) {
        void* item = nullptr;
        ASSERT_EQ(pfw_queue_get_wait(r.out, &item), 0);
        EXPECT_EQ(item, &v);
    }
    // Joined before the queues are destroyed, because the thread uses both until it returns.
    EXPECT_EQ(pfw_thread_join_destroy(t), 0);
    pfw_queue_destroy(r.in);
    pfw_queue_destroy(r.out);
}

TEST(PtpFramework, StringsArraysAndContainersAreLittleEndian) {
    uint8_t buf[64] = {};
    uint8_t* end = pfw_put_string(buf, "DSC");
    // One count byte and four two-byte units, the three letters and the closing zero, make 9
    // bytes. The count includes that zero.
    ASSERT_EQ(end - buf, 9);
    const std::vector<uint8_t> dsc = {4, 0x44, 0, 0x53, 0, 0x43, 0, 0, 0};
    EXPECT_EQ(std::vector<uint8_t>(buf, end), dsc);
    EXPECT_EQ(pfw_put_string(buf, "") - buf, 1);
    EXPECT_EQ(buf[0], 0);
    EXPECT_EQ(pfw_put_string(buf, nullptr) - buf, 1);
    // A null destination comes back as null, so a chain of puts carries it through to the end.
    EXPECT_EQ(pfw_put32(nullptr, 1), nullptr);

    // The zero ends the list and is not written: a four-byte count of 2 and two codes make 8
    // bytes.
    const uint16_t formats[] = {0x3002, 0x3801, 0};
    end = pfw_put_array16(buf, formats);
    EXPECT_EQ(std::vector<uint8_t>(buf, end), (std::vector<uint8_t>{2, 0, 0, 0, 0x02, 0x30, 0x01, 0x38}));

    const uint32_t params[2] = {0x00010001, 7};
    ASSERT_EQ(pfw_event_container(buf, 0x4004, 2, params), 20u);
    const uint8_t* at = buf;
    EXPECT_EQ(pfw_get32(&at), 20u);
    EXPECT_EQ(pfw_get16(&at), PTP_CONTAINER_EVENT);
    EXPECT_EQ(pfw_get16(&at), 0x4004);
    // An event belongs to no transaction, so its id field holds all ones.
    EXPECT_EQ(pfw_get32(&at), 0xFFFFFFFFu);
    EXPECT_EQ(pfw_get32(&at), 0x00010001u);
    EXPECT_EQ(pfw_get32(&at), 7u);

    // The return value is the 12 header bytes written, while the length field states the 1000
    // bytes given by the caller.
    ASSERT_EQ(pfw_data_header(buf, 1000, 0x1009, 5), 12u);
    at = buf;
    EXPECT_EQ(pfw_get32(&at), 1000u);
    EXPECT_EQ(pfw_get16(&at), PTP_CONTAINER_DATA);
    ASSERT_EQ(pfw_response_container(buf, 0x201E, 9, 1, params), 16u);
    at = buf + 6;
    EXPECT_EQ(pfw_get16(&at), 0x201E);
    EXPECT_EQ(pfw_get32(&at), 9u);
}

}  // namespace pfw_test
