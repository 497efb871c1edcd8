// Counted allocation: statistics, peak, failure and the thread table.
#include <gtest/gtest.h>

#include <algorithm>
#include <new>
#include <vector>

#include "mpr/utils/onew.h"

TEST(MprOnew, CountsBlocksBytesAndPeak) {
    UInt32 count = onew::GetCount();
    UInt32 size = onew::GetSize();
    // Large enough to set a new peak over whatever the test program held before.
    char* first = new char[100000000];
    char* second = new char[50000000];
    EXPECT_EQ(onew::GetCount(), count + 2);
    EXPECT_EQ(onew::GetSize(), size + 150000000);
    delete[] first;
    EXPECT_EQ(onew::GetCount(), count + 1);
    EXPECT_EQ(onew::GetSize(), size + 50000000);
    EXPECT_EQ(onew::GetPeak(), size + 150000000);
    EXPECT_EQ(onew::GetPeakWithHeader(), size + 150000000 + 4 * (count + 2));
    delete[] second;
    EXPECT_EQ(onew::GetSize(), size);
}

TEST(MprOnew, ZeroBytesIsARealBlockAndNullDeletesNothing) {
    UInt32 count = onew::GetCount();
    UInt32 size = onew::GetSize();
    void* p = ::operator new(0);
    EXPECT_NE(p, nullptr);
    EXPECT_EQ(onew::GetCount(), count + 1);
    EXPECT_EQ(onew::GetSize(), size);
    ::operator delete(p);
    ::operator delete(nullptr);
    ::operator delete[](nullptr);
    EXPECT_EQ(onew::GetCount(), count);
}

TEST(MprOnew, AZeroedBlockIsZeroCountedAndFreedByDelete) {
    // A small block from a heap whose bytes were written before, and a large one.
    unsigned char* dirty[16];
    for (unsigned char*& p : dirty) p = static_cast<unsigned char*>(::operator new(100));
    for (unsigned char* p : dirty) {
        std::fill(p, p + 100, 0xA5);
        ::operator delete(p);
    }
    for (size_t n : {size_t(100), size_t(3) << 20}) {
        UInt32 count = onew::GetCount(), size = onew::GetSize();
        auto* p = static_cast<unsigned char*>(onew::NewZeroed(n));
        UInt32 countHeld = onew::GetCount(), sizeHeld = onew::GetSize();
        ASSERT_NE(p, nullptr);
        bool zero = std::count(p, p + n, 0) == static_cast<std::ptrdiff_t>(n);
        bool aligned = reinterpret_cast<uintptr_t>(p) % __STDCPP_DEFAULT_NEW_ALIGNMENT__ == 0;
        ::operator delete(p);
        UInt32 countAfter = onew::GetCount(), sizeAfter = onew::GetSize();
        EXPECT_TRUE(zero) << n;
        EXPECT_TRUE(aligned) << n;
        EXPECT_EQ(countHeld, count + 1) << n;
        EXPECT_EQ(sizeHeld, size + n) << n;
        EXPECT_EQ(countAfter, count) << n;
        EXPECT_EQ(sizeAfter, size) << n;
    }
    UInt32 count = onew::GetCount();
    onew::FailNth(1);
    void* refused = onew::NewZeroed(10);
    UInt32 countRefused = onew::GetCount();
    EXPECT_EQ(refused, nullptr);
    EXPECT_EQ(countRefused, count);
}

TEST(MprOnew, BlocksKeepTheDefaultAlignment) {
    std::vector<void*> blocks;
    for (size_t n = 1; n < 64; ++n) blocks.push_back(::operator new(n));
    for (void* p : blocks) {
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % __STDCPP_DEFAULT_NEW_ALIGNMENT__, 0u);
        ::operator delete(p);
    }
}

TEST(MprOnew, TheNthAllocationFailsAndIsNotCounted) {
    UInt32 count = onew::GetCount();
    onew::FailNth(2);
    char* first = new (std::nothrow) char[10];
    char* second = new (std::nothrow) char[10];
    char* third = new (std::nothrow) char[10];
    EXPECT_NE(first, nullptr);
    EXPECT_EQ(second, nullptr);
    EXPECT_NE(third, nullptr);
    EXPECT_EQ(onew::GetCount(), count + 2);
    delete[] first;
    delete[] third;
    onew::FailNth(1);
    EXPECT_THROW({ auto* p = new int[4]; delete[] p; }, std::bad_alloc);
    EXPECT_EQ(onew::GetCount(), count);
    auto* p = new int[4];  // disarmed after the failure
    delete[] p;
}

TEST(MprOnew, HeapExhaustionThrowsBadAlloc) {
    volatile size_t huge = SIZE_MAX - 8;
    EXPECT_THROW(::operator delete(::operator new(huge)), std::bad_alloc);
    EXPECT_EQ(::operator new(huge, std::nothrow), nullptr);
}

TEST(MprOnew, ThreadTableHoldsAHundredEntries) {
    EXPECT_EQ(onew::GetTid(reinterpret_cast<sys::ThreadHandle>(0x10)), -1);
    onew::AddThread(reinterpret_cast<sys::ThreadHandle>(0x10), 5);
    EXPECT_EQ(onew::GetTid(reinterpret_cast<sys::ThreadHandle>(0x10)), -1) << "no table before Init";
    onew::Init();
    for (uintptr_t i = 1; i <= 101; ++i) onew::AddThread(reinterpret_cast<sys::ThreadHandle>(i * 16), static_cast<Int32>(i));
    EXPECT_EQ(onew::GetTid(reinterpret_cast<sys::ThreadHandle>(16 * 100)), 100);
    EXPECT_EQ(onew::GetTid(reinterpret_cast<sys::ThreadHandle>(16 * 101)), -1);
    EXPECT_EQ(onew::GetTid(reinterpret_cast<sys::ThreadHandle>(16 * 3)), 3);
    onew::RemoveThread(reinterpret_cast<sys::ThreadHandle>(16 * 3));
    EXPECT_EQ(onew::GetTid(reinterpret_cast<sys::ThreadHandle>(16 * 3)), -1);
    onew::AddThread(reinterpret_cast<sys::ThreadHandle>(16 * 101), 101);  // takes the freed entry
    EXPECT_EQ(onew::GetTid(reinterpret_cast<sys::ThreadHandle>(16 * 101)), 101);
    onew::End();
    EXPECT_EQ(onew::GetTid(reinterpret_cast<sys::ThreadHandle>(16 * 101)), -1) << "no table after the end";
    onew::AddThread(reinterpret_cast<sys::ThreadHandle>(0x10), 5);
    EXPECT_EQ(onew::GetTid(reinterpret_cast<sys::ThreadHandle>(0x10)), -1) << "no table until the next Init";
}
