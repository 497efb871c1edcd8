// The adapters' registration tables, the managed memory's error word and remaining size,
// the path operations over the medium's folders, and the string routines.
#include <fcntl.h>
#include <sys/stat.h>

#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

#include "avindex/acsr/avi_acsr.h"
#include "avindex/lib/tests/avi_test_files.h"

namespace adapters_test {

// Both tables are the process's: each case leaves them finished.
class AviAdapters : public AviHeapCase {
protected:
    // Both tables are finished while the heap is still attached, because the base TearDown counts
    // the live blocks and then detaches it. Fin therefore also runs on a table that was never
    // initialised or that the case has already finished.
    void TearDown() override {
        qmf_avi_stdio_Fin();
        qmf_avi_stdlib_Fin();
        AviHeapCase::TearDown();
    }
    // Only the addresses serve, as three distinct accessor keys; the values are not read.
    const int a_ = 0, b_ = 0, c_ = 0;
    // Its address is the non-null memory manager that the memory adapter's Regist asks for.
    int manager_ = 0;
};

// GetRegistIdx gives the index of the entry the calling thread has locked, or -1 when it has none,
// so the case reads the table's state through Lock followed by GetRegistIdx.
TEST_F(AviAdapters, ATableTakesEachAccessorOnceAndAThreadFindsTheEntryItLocked) {
    const qmf_AviThreadId self = qmf_avi_GetThreadId();
    EXPECT_EQ(qmf_avi_stdio_GetRegistIdx(), -1) << "not initialised";
    qmf_avi_stdio_Regist(&a_);  // before Init: nothing
    ASSERT_EQ(qmf_avi_stdio_Init(2), 0u);
    // The size stays 2, not 5; the refusal of C below depends on it.
    ASSERT_EQ(qmf_avi_stdio_Init(5), 0u) << "a second Init keeps the table";
    qmf_avi_stdio_Lock(&a_, self);
    EXPECT_EQ(qmf_avi_stdio_GetRegistIdx(), -1) << "A was registered before Init";
    qmf_avi_stdio_Regist(&a_);
    qmf_avi_stdio_Regist(&a_);
    qmf_avi_stdio_Regist(&b_);
    qmf_avi_stdio_Regist(&c_);  // the table is full
    // Locking an accessor that has no entry has no visible effect, so a failed Regist shows only
    // as the -1 that follows.
    qmf_avi_stdio_Lock(&c_, self);
    EXPECT_EQ(qmf_avi_stdio_GetRegistIdx(), -1) << "C has no entry";
    qmf_avi_stdio_Lock(&b_, self);
    EXPECT_EQ(qmf_avi_stdio_GetRegistIdx(), 1) << "A twice kept one entry, B took the second";
    // B's entry 1 is still locked here, so the thread holds both entries and the lookup has to
    // choose between 0 and 1.
    qmf_avi_stdio_Lock(&a_, self);
    EXPECT_EQ(qmf_avi_stdio_GetRegistIdx(), 0) << "two locks: the lower index";
    qmf_avi_stdio_Unlock(&a_);
    qmf_avi_stdio_Unlock(&b_);
    EXPECT_EQ(qmf_avi_stdio_GetRegistIdx(), -1);
    // This frees entry 0 while B keeps entry 1, so the full table has room for one accessor again.
    qmf_avi_stdio_Unregist(&a_);
    qmf_avi_stdio_Regist(&c_);
    qmf_avi_stdio_Lock(&c_, self);
    EXPECT_EQ(qmf_avi_stdio_GetRegistIdx(), 0) << "C takes the entry A left";
    qmf_avi_stdio_Unlock(&c_);
    qmf_avi_stdio_Fin();
    qmf_avi_stdio_Lock(&c_, self);
    EXPECT_EQ(qmf_avi_stdio_GetRegistIdx(), -1) << "finished";

    // The memory adapter needs the memory manager too.
    ASSERT_EQ(qmf_avi_stdlib_Init(1), 0u);
    // A null manager leaves the accessor without an entry, although the table has a free one; the
    // same accessor is taken below once a manager is given.
    qmf_avi_stdlib_Regist(&a_, nullptr);
    qmf_avi_stdlib_Lock(&a_, self);
    EXPECT_EQ(qmf_avi_stdlib_GetRegistIdx(), -1);
    qmf_avi_stdlib_Regist(&a_, &manager_);
    qmf_avi_stdlib_Lock(&a_, self);
    EXPECT_EQ(qmf_avi_stdlib_GetRegistIdx(), 0);
    qmf_avi_stdlib_Unlock(&a_);
}

TEST_F(AviAdapters, AnInitThatCannotAllocateItsTableLeavesTheAdapterUninitialised) {
    // The next allocation is made to fail, which is the one for the table. FailNth(0) ends this,
    // and has to come before the last Init, which must succeed.
    CS_AviMem::FailNth(1);
    EXPECT_EQ(qmf_avi_stdlib_Init(4), QMF_AVI_ERR_NO_MEMORY);
    CS_AviMem::FailNth(0);
    qmf_avi_stdlib_Regist(&a_, &manager_);
    qmf_avi_stdlib_Lock(&a_, qmf_avi_GetThreadId());
    EXPECT_EQ(qmf_avi_stdlib_GetRegistIdx(), -1);
    // The failed Init leaves nothing that hinders a second attempt.
    EXPECT_EQ(qmf_avi_stdlib_Init(4), 0u);
}

TEST_F(AviAdapters, TheMemoryErrorWordIsTakenOnceAndAThreadWithoutHeapHasNone) {
    EXPECT_EQ(qmf_avi_PopMemoryError(), 0u);
    // Pop returns the word and clears it: 0x8001 the first time, 0 the second.
    qmf_avi_SetMemoryError(0x8001);
    EXPECT_EQ(qmf_avi_PopMemoryError(), 0x8001u);
    EXPECT_EQ(qmf_avi_PopMemoryError(), 0u);
    qmf_avi_SetMemoryError(7);
    qmf_avi_ClearMemoryError();
    EXPECT_EQ(qmf_avi_PopMemoryError(), 0u);
    qmf_avi_stdlib_MemoryCheckPoint("avi_NewAVIndexAgent Start");
    // Without a heap, Pop reports an internal error instead of 0, so "no error" and "no place for
    // an error" stay distinct.
    qmf_avi_HostHeap_Detach();
    EXPECT_EQ(qmf_avi_PopMemoryError(), QMF_AVI_ERR_INTERNAL);
    EXPECT_EQ(qmf_avi_GetRemainMemorySize(), 0u);
    // The 5 is dropped rather than kept for later: the Pop at the end of the case finds 0 on the
    // new heap.
    qmf_avi_SetMemoryError(5);  // nothing to store it in
    // A heap limited to 1000 bytes. Taking 300 leaves exactly 700, so the remaining size counts
    // the bytes asked for and no overhead per block. The base TearDown also needs an attached heap
    // to check and detach.
    qmf_avi_HostHeap_Attach(1000);
    void* block = qmf_avi_Malloc(300);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(qmf_avi_GetRemainMemorySize(), 700u);
    qmf_avi_Free(block);
    EXPECT_EQ(qmf_avi_GetRemainMemorySize(), 1000u);
    EXPECT_EQ(qmf_avi_PopMemoryError(), 0u);
}

class AviPaths : public AviFolderCase {};

TEST_F(AviPaths, ExistenceSizeTimesAndFlagsComeFromTheFindInformation) {
    std::string big = put("AVIN0001.INP", (5ull << 30) + 7, "2009-03-14 10:20:30");  // sparse
    std::filesystem::create_directories(sys::host_path(folder_ + "/SUB"));
    // The outputs start at 9, so a 0 written by the call can be told from a variable it left
    // alone.
    uint32_t exists = 9, dir = 9, a = 9, b = 9;
    qmf_AviPathDateTime created{}, modified{};
    uint8_t ro = 9, sysFlag = 9, hidden = 9;
    ASSERT_EQ(qmf_avi_IsExistFile(big.c_str(), &exists, &dir, &a, &b, &created, &modified, &ro, &sysFlag, &hidden), 0u);
    EXPECT_EQ(exists, 1u);
    EXPECT_EQ(dir, 0u);
    // The size is 0x140000007, which splits into the high word 1 and the low word 0x40000007.
    EXPECT_EQ(a, 1u);  // 5 GiB + 7: the high word
    EXPECT_EQ(b, 0x40000007u);
    EXPECT_EQ(modified.year, 2009);
    EXPECT_EQ(modified.month, 3);
    EXPECT_EQ(modified.day, 14);
    EXPECT_EQ(modified.hour, 10);
    EXPECT_EQ(modified.minute, 20);
    EXPECT_EQ(modified.second, 30);
    // The file is made while the case runs, yet its creation time is expected in 2009, the year
    // put gave to its access and modification times.
    EXPECT_EQ(created.year, 2009);
    EXPECT_EQ(ro, 0);
    EXPECT_EQ(sysFlag, 0);
    EXPECT_EQ(hidden, 0);

    ASSERT_EQ(qmf_avi_IsExistPath((folder_ + "/SUB").c_str(), &exists, &dir), 0u);
    EXPECT_EQ(exists, 1u);
    EXPECT_EQ(dir, 1u);

    // A missing file: result 0, every output 0, nothing left pending.
    std::string missing = folder_ + "/AVIN0001.BNP";
    // The outputs still hold what the calls above stored (exists and dir 1, size words 1 and
    // 0x40000007, dates in 2009), so the zeros below show that the call clears them.
    ASSERT_EQ(qmf_avi_IsExistFile(missing.c_str(), &exists, &dir, &a, &b, &created, &modified, &ro, &sysFlag, &hidden), 0u);
    qmf_AviPathDateTime zero{};
    EXPECT_EQ(exists + dir + a + b, 0u);
    EXPECT_EQ(std::memcmp(&modified, &zero, sizeof zero), 0);
    EXPECT_EQ(std::memcmp(&created, &zero, sizeof zero), 0);
    ASSERT_EQ(qmf_avi_GetFileModificationTime(missing.c_str(), &exists, &modified), 0u);
    EXPECT_EQ(exists, 0u);
    ASSERT_EQ(qmf_avi_IsExistPath(missing.c_str(), &exists, &dir), 0u);
    EXPECT_EQ(exists, 0u);
    EXPECT_EQ(qmf_avi_PopAviIOError(nullptr), 0u);

    ASSERT_EQ(qmf_avi_GetFileModificationTime(big.c_str(), &exists, &modified), 0u);
    EXPECT_EQ(exists, 1u);
    EXPECT_EQ(modified.second, 30);
}

TEST_F(AviPaths, MissingArgumentsAndRefusalsAreReturnedAndTheFirstStaysPending) {
    std::string f = put("A.JPG", 10, "2010-01-01 00:00:00");
    uint32_t exists = 0;
    // Every output of IsExistPath is required; one null pointer is refused even for a file that
    // exists.
    EXPECT_EQ(qmf_avi_IsExistPath(f.c_str(), &exists, nullptr), QMF_AVI_IO_ERR_ARGUMENT);
    EXPECT_EQ(qmf_avi_Mkdir(nullptr), QMF_AVI_IO_ERR_ARGUMENT);
    EXPECT_EQ(qmf_avi_PopAviIOError(nullptr), QMF_AVI_IO_ERR_ARGUMENT) << "the first failure stays";
    // Two calls failed but only one error comes out: a single error is held, not a queue, and Pop
    // clears it.
    EXPECT_EQ(qmf_avi_PopAviIOError(nullptr), 0u);
    // Attributes that do not change are not written; a change goes to the file interface
    // (whose attribute change is not built yet and refuses).
    EXPECT_EQ(qmf_avi_ModChmod(f.c_str(), 0x01, 0x01), 0u) << "clear wins, nothing to write";
    // The second argument holds the bits to set and the third the bits to clear. The file is not
    // hidden, so clearing that bit changes nothing and succeeds.
    EXPECT_EQ(qmf_avi_ModChmod(f.c_str(), 0, QMF_AVI_ATTR_HIDDEN), 0u);
    EXPECT_EQ(qmf_avi_PopAviIOError(nullptr), 0u);
    // Setting read-only is a real change, so it reaches the file interface, and its refusal is
    // both returned and left pending.
    EXPECT_EQ(qmf_avi_ModChmod(f.c_str(), QMF_AVI_ATTR_READ_ONLY, 0), INT_ERCD_INTERNAL);
    EXPECT_EQ(qmf_avi_PopAviIOError(nullptr), INT_ERCD_INTERNAL);
    // A missing file is an error here, unlike in the existence queries, which answer it with
    // result 0.
    EXPECT_EQ(qmf_avi_ModChmod((folder_ + "/NONE.JPG").c_str(), 1, 0), QMF_AVI_IO_ERR_NOT_FOUND);
    uint64_t whole = 9, remaining = 9;
    EXPECT_EQ(qmf_avi_GetMediaRemainInfo(folder_.c_str(), &whole, &remaining), INT_ERCD_INTERNAL);
    // Both sizes started at 9, so the failing call has set them to 0.
    EXPECT_EQ(whole + remaining, 0u);
    // Clears the error the refusals above left pending; its value is not checked.
    qmf_avi_PopAviIOError(nullptr);
}

TEST(AviStrings, CopyAndAppendKeepTheTerminatorAndReturnTheDestination) {
    // Fifteen x's and the terminator fill the array. A copy or append that left out its own
    // terminator would let the remaining x's show up in the comparison.
    char text[16] = "xxxxxxxxxxxxxxx";
    EXPECT_EQ(qmf_avi_StrCpy(text, "AVF_"), text);
    EXPECT_EQ(qmf_avi_StrCat(text, "INFO"), text);
    EXPECT_STREQ(text, "AVF_INFO");
}

}  // namespace adapters_test
