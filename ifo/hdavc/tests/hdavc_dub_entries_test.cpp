// The stream-copy entries of a build through the dubbing object: appended to the caller's
// file list or, without one, kept as the build's single entry; read field by field, with
// the out-of-range answers; the destination playlist's number written into all of them.
#include <gtest/gtest.h>

#include <vector>

#include "ifo/hdavc/IF/hdavc_dubbing.h"

namespace hdavc_dub_entries_test {

struct Entry {
    UInt32 startSpn, copyCount;
    UInt16 orgFileNo, newFileNo, top, last;
    UInt32 playList;
};

void ExpectEntry(const hdAvcIfo_Dubbing& dubbing, const AvchdDubFileList* list, UInt32 n, const Entry& e) {
    EXPECT_EQ(dubbing.GetStartSpnOfEntry(list, n), e.startSpn) << n;
    EXPECT_EQ(dubbing.GetCopyCount(list, n), e.copyCount) << n;
    EXPECT_EQ(dubbing.GetOrgFileNo(list, n), e.orgFileNo) << n;
    EXPECT_EQ(dubbing.GetNewFileNo(list, n), e.newFileNo) << n;
    EXPECT_EQ(dubbing.GetTopPaddingCount(list, n), e.top) << n;
    EXPECT_EQ(dubbing.GetLastPaddingCount(list, n), e.last) << n;
    EXPECT_EQ(dubbing.GetFilePlayListNo(list, n), e.playList) << n;
}

TEST(HdavcOperations, StreamCopyEntriesGoIntoTheListOrTheSingleEntry) {
    hdAvcIfo_Dubbing dubbing(nullptr, nullptr, nullptr, nullptr);
    std::vector<UInt8> pool(4096);
    DubWorkArea area = {pool.data(), static_cast<UInt32>(pool.size())};
    AvchdDubFileList list(&area, 2);
    const Entry entries[] = {{0, 2048, 3, 1, 97, 0, 0}, {1024, 512, 3, 2, 0, 300, 0}, {7, 7, 7, 7, 7, 7, 7}};
    for (const Entry& e : entries) {
        const UInt32 expected = list.GetEntryCount() < 2 ? 1 : 0;
        ASSERT_EQ(dubbing.AddStreamCopyEntry(&list, e.startSpn, e.copyCount, e.orgFileNo, e.newFileNo, e.top, e.last,
                                             e.playList),
                  expected)
            << "two fit, the third is refused";
    }
    ASSERT_EQ(list.GetEntryCount(), 2u);
    ExpectEntry(dubbing, &list, 0, entries[0]);
    ExpectEntry(dubbing, &list, 1, entries[1]);
    ExpectEntry(dubbing, &list, 2, {0xffffffffu, 0xffffffffu, 0xffff, 0xffff, 0xffff, 0xffff, 0xffffffffu});

    // The destination playlist's number reaches every entry and nothing else changes.
    ASSERT_EQ(dubbing.SetFileListPlayListNo(&list, 42), 1u);
    ExpectEntry(dubbing, &list, 0, {0, 2048, 3, 1, 97, 0, 42});
    ExpectEntry(dubbing, &list, 1, {1024, 512, 3, 2, 0, 300, 42});

    // Without a list the build keeps one entry, whatever number is asked for.
    ExpectEntry(dubbing, nullptr, 0, {0, 0, 0, 0, 0, 0, 0});
    ASSERT_EQ(dubbing.AddStreamCopyEntry(nullptr, 96, 4096, 12, 5, 0, 17, 9), 1u);
    ExpectEntry(dubbing, nullptr, 0, {96, 4096, 12, 5, 0, 17, 9});
    ExpectEntry(dubbing, nullptr, 5, {96, 4096, 12, 5, 0, 17, 9});
    ASSERT_EQ(dubbing.AddStreamCopyEntry(nullptr, 1, 2, 3, 4, 5, 6, 7), 1u) << "the single entry is replaced";
    ASSERT_EQ(dubbing.SetFileListPlayListNo(nullptr, 1000), 1u);
    ExpectEntry(dubbing, nullptr, 0, {1, 2, 3, 4, 5, 6, 1000});
    // The list is not the single entry.
    ExpectEntry(dubbing, &list, 0, {0, 2048, 3, 1, 97, 0, 42});

    // A list whose work area could not hold it refuses every entry.
    DubWorkArea none = {nullptr, 0};
    AvchdDubFileList empty(&none, 2);
    EXPECT_EQ(dubbing.AddStreamCopyEntry(&empty, 1, 2, 3, 4, 5, 6, 7), 0u);
    EXPECT_EQ(dubbing.GetCopyCount(&empty, 0), 0xffffffffu);
    EXPECT_EQ(dubbing.SetFileListPlayListNo(&empty, 3), 1u) << "no entry to write";

    // Without the dubbing database there is no destination clip to register.
    EXPECT_EQ(dubbing.RegisterDummyClipInfo(), 0xa0100006u);
}

}  // namespace hdavc_dub_entries_test

TEST(HdavcOperations, OnlyTheStopFullAndLimitResultsLetADubbingGoOn) {
    const struct {
        UInt32 code, ignorable;
    } cases[] = {{0, 1},          {0xa0510028, 1}, {0xa0f2001a, 1}, {0xa0f2001c, 1}, {0xa0510002, 0},
                 {0xa0f2001d, 0}, {0xa0f30001, 0}, {0xa0810001, 0}, {1, 0}};
    for (const auto& c : cases) EXPECT_EQ(hdAvcIfo_Dubbing::IsIgnorableError(c.code), c.ignorable) << std::hex << c.code;
}
