// The disc operations and the console's item names and attribute service, on a FAT volume
// (whose back end answers "Not supported" to every disc entry) and as pure tables.
#include <gtest/gtest.h>

#include "mpr/dfs/dfs_mcmd.h"
#include "mpr/dfs/tests/dfs_fixture.h"

namespace dfs_disc_test {

using dfstest::CardTest;

// Each test starts on a freshly formatted 64 MiB FAT32 card with the client already mounted. The
// pointer is borrowed: CardTest::TearDown deletes the client, so the tests must not.
class DfsDisc : public CardTest {
protected:
    void SetUp() override {
        StartCard("dfs-disc", 32, 64);
        dfs = MountedClient();
    }
    dfs_If* dfs = nullptr;
};

TEST_F(DfsDisc, DiscOperationsOnFatAreNotSupportedAndLeaveNoOpenFile) {
    // Both start at 7 so that the zeros expected below can only come from the calls, which clear
    // their output even when they fail.
    UInt32 owner = 7, item = 7;
    EXPECT_EQ(dfs->OpenVMG(0, &owner), 0xE100004u);
    EXPECT_EQ(owner, 0u);
    EXPECT_EQ(dfs->OpenVTS(1, 0, &owner), 0xE100004u);
    EXPECT_EQ(dfs->OpenVXXItem(1, 0, 0x6, &item), 0xE100004u);
    EXPECT_EQ(item, 0u);
    EXPECT_EQ(dfs->OpenVXXItem(1, 0, 0x801, &item), 0xE810001u) << "two-byte names only on STDFS";
    for (UInt32 type : {0u, 2u, 3u}) EXPECT_EQ(dfs->CloseVTS(1, type), 0xE100004u) << "the layout's answer, type " << type;
    EXPECT_EQ(dfs->CloseVMG(1, 1), 0xE100004u) << "a forced close calls the close entry";
    EXPECT_EQ(dfs->RemoveVXXItem(1, 0), 0xE100004u);
    EXPECT_EQ(dfs->GetCore()->GetOpenCount(), 0u);
    UInt32 handle = 0;
    // The text parses as title set 1, item 1, so the console takes the disc route instead of
    // looking for a file of that name, and passes the back end's answer on.
    EXPECT_EQ(dfs_Mcmd::Open(dfs, "vts1:ifo2", 1, &handle), 0xE100004u);
    EXPECT_EQ(dfs_Mcmd::m_vxxItemHandle, 0u) << "a failed owner leaves no item";
    EXPECT_EQ(dfs_Mcmd::Close(dfs, 0), 0xE810001u);
    // Starts at 9, since this call succeeds on FAT and its 0 has to be seen as written, not left
    // over.
    UInt8 out = 9;
    EXPECT_EQ(dfs->SetLastSeamlessFile("00000.MTS", 0, &out), 0u);
    EXPECT_EQ(out, 0u);
    EXPECT_EQ(dfs->ExpandMDP(0, 1, 0), 0xE810001u);
    UInt32 hrec[6] = {1, 1, 1, 1, 1, 1};
    EXPECT_EQ(dfs->GetHRecInfo(hrec), 0u);
    for (UInt32 w : hrec) EXPECT_EQ(w, 0u);
    EXPECT_EQ(dfs->Finalize(), 0xE100006u) << "no finalize capability";
}

TEST_F(DfsDisc, AttributesChangeBySelectorAndTheConsoleOpensFiles) {
    ASSERT_EQ(PutFile(dfs, "\\A.TXT", "a"), 0u);
    ASSERT_EQ(PutFile(dfs, "\\B.TXT", "b"), 0u);
    // The first selector is the read-only one: 1 sets it, and -1 leaves an attribute as it is,
    // which the archive check below confirms.
    const Int32 readOnlyKeepRest[4] = {1, -1, -1, -1};
    EXPECT_EQ(dfs_Mcmd::ChangeAttributes(dfs, "A.TXT", readOnlyKeepRest), 0u);
    dfs_Global::Status status{};
    ASSERT_EQ(dfs->Stat("A.TXT", &status), 0u);
    EXPECT_EQ(status.readOnly, 1);
    EXPECT_EQ(status.archive, 1) << "kept";
    // 2 also keeps an attribute: A.TXT stays read-only and B.TXT stays without it. The 0 clears
    // archive and the last 1 sets hidden.
    const Int32 hiddenNoArchive[4] = {2, 0, 2, 1};
    EXPECT_EQ(dfs_Mcmd::ChangeAttributes(dfs, "*", hiddenNoArchive), 0u);
    // mattrib reads the image itself, so this checks what reached the card and not what the client
    // remembers.
    std::string attrib = Mtools("mattrib -i " + m_image + " ::/A.TXT ::/B.TXT");
    EXPECT_NE(attrib.find("      HR     ::/A.TXT"), std::string::npos) << attrib;
    EXPECT_NE(attrib.find("      H      ::/B.TXT"), std::string::npos) << attrib;
    UInt32 handle = 0;
    ASSERT_EQ(dfs_Mcmd::Open(dfs, "B.TXT", 1, &handle), 0u);
    EXPECT_EQ(dfs_Mcmd::Close(dfs, handle), 0u);
    EXPECT_EQ(dfs->GetCore()->GetOpenCount(), 0u);
}

TEST(DfsItemNames, OwnersItemsAndSelectors) {
    struct Case {
        const char* text;
        bool ok;
        UInt32 kind, vts, item;
    };
    // Case does not matter, and a digit after the item counts from one: ifo2 gives item 1, BUP3
    // gives 0x30000002, and BUP1 gives the bare 0x30000000. A title set takes one or two digits,
    // so VTS123 is refused, as are a fourth IFO and trailing text.
    const Case cases[] = {
        {"VMG:IFO", true, 1, 0, 0},           {"vts1:ifo2", true, 0, 1, 1},
        {"VTS12:MENU", true, 0, 12, 0x10000000}, {"vts01:tt", true, 0, 1, 0x20000000},
        {"VMG:BUP3", true, 1, 0, 0x30000002}, {"VTS1:BUP1", true, 0, 1, 0x30000000},
        {"VTS123:IFO", false, 0, 0, 0},       {"VTSX:IFO", false, 0, 0, 0},
        {"VMG:IFO4", false, 0, 0, 0},         {"DCIM\\A.JPG", false, 0, 0, 0},
        {"VTS12:BUP2X", false, 0, 0, 0},      {"VTS:IFO", false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        UInt32 kind = 9, vts = 9, item = 9;
        ASSERT_EQ(dfs_Mcmd::ParseItemName(c.text, &kind, &vts, &item), c.ok) << c.text;
        // For a refused name only the return value is checked, not what the outputs hold.
        if (!c.ok) continue;
        EXPECT_EQ(kind, c.kind) << c.text;
        EXPECT_EQ(vts, c.vts) << c.text;
        EXPECT_EQ(item, c.item) << c.text;
    }
    // The tens digit picks the group and the units digit the index within it: 31 becomes
    // 0x30000000 + 1, while 2 stays 2.
    const UInt32 selectors[][2] = {{0, 0},           {1, 1},           {2, 2},           {10, 0x10000000},
                                   {20, 0x20000000}, {30, 0x30000000}, {31, 0x30000001}, {32, 0x30000002}};
    for (const auto& s : selectors) {
        UInt32 item = 9;
        EXPECT_EQ(dfs_Mcmd::ItemFromSelector(s[0], &item), 0u);
        EXPECT_EQ(item, s[1]);
    }
    // 3 lies between the accepted 2 and 10. The null output shows that a refusal comes back
    // without writing through the pointer.
    EXPECT_EQ(dfs_Mcmd::ItemFromSelector(3, nullptr), 0xE810001u);
    // Names are padded to nine characters and count from one, so index 1 reads BUP_02.
    EXPECT_STREQ(dfs_Mcmd::ItemName(0x30000001), "BUP_02   ");
    EXPECT_STREQ(dfs_Mcmd::ItemName(0x30000003), "Unknown  ");
}

TEST(DfsItemNames, MillisecondsBecomeWholeSeconds) {
    // Rounds to the nearest second, halves up, but a nonzero time never drops below 1: 499 gives
    // 1, 1499 gives 1, 1500 gives 2. The last case guards against overflow, as adding 500 to it in
    // 32 bits would wrap to 499.
    const UInt32 cases[][2] = {{0, 0}, {1, 1}, {499, 1}, {500, 1}, {1499, 1}, {1500, 2}, {0xFFFFFFFF, 4294967}};
    for (const auto& c : cases) EXPECT_EQ(dfs_If::MsToSeconds(c[0]), c[1]) << c[0];
}

}  // namespace dfs_disc_test
