// The records of joined threads: kept for the whole run where the thread's handle may be kept
// (a camera task's), freed at the join where only the joiner knew the thread.
#include <gtest/gtest.h>

#include <cstddef>

#include "platform/sys/sys.h"

#if defined(__SANITIZE_ADDRESS__)
#define THREAD_RECORDS_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define THREAD_RECORDS_ASAN 1
#endif
#endif
#ifdef THREAD_RECORDS_ASAN
#include <sanitizer/allocator_interface.h>
#else
#include <malloc.h>
#endif

namespace {

// The bytes the program's heap holds now.
size_t heap_bytes() {
#ifdef THREAD_RECORDS_ASAN
    return __sanitizer_get_current_allocated_bytes();
#else
    return mallinfo2().uordblks;
#endif
}

void* returns(void*) { return nullptr; }

class ThreadRecords : public ::testing::Test {
protected:
    void SetUp() override { sys::set_time_mode(sys::TimeMode::Virtual); }
};

// Threads made and joined one after another, as a bridge makes its pumps for each session: a
// record nobody keeps goes at the join, and the heap is where it was; a record whose handle
// may be kept stays, one for each thread.
TEST_F(ThreadRecords, AJoinedThreadsRecordGoesWhenNothingKeepsItsHandle) {
    sys::AttachThread attach;
    constexpr int kThreads = 200;
    const struct {
        bool kept;
        const char* what;
    } rows[] = {{false, "nothing keeps the handle"}, {true, "the handle may be kept"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        sys::ThreadAttr attr;
        attr.name = "joined";
        attr.handle_outlives_join = row.kept;
        // One thread first, so that what the platform makes once (the list's room) is made.
        sys::ThreadHandle h = nullptr;
        ASSERT_EQ(sys::thread_create(&h, attr, returns, nullptr), 0);
        ASSERT_EQ(sys::thread_join(h), 0);
        const size_t before = heap_bytes();
        for (int i = 0; i < kThreads; ++i) {
            ASSERT_EQ(sys::thread_create(&h, attr, returns, nullptr), 0);
            ASSERT_EQ(sys::thread_join(h), 0);
        }
        const size_t after = heap_bytes();
        const size_t grown = after > before ? after - before : 0;
        if (row.kept) {
            EXPECT_GE(grown, size_t(kThreads) * 64) << "a record of some hundred bytes for each thread";
        } else {
            EXPECT_LT(grown, size_t(kThreads) * 8) << "grown by " << grown << " bytes";
        }
    }
}

}  // namespace
