// The SDK's wrappers of an entry's tagged items and of its sub-entries on an editor's new
// index: each item set, read back and deleted on the entries that may carry it, refused on
// the others with the exists flag 0, item 9's record handed over in the caller's order and
// left as it was when the read fails, and the sub-entries under a content counted, listed
// and deleted.
#include <cstring>

#include "avindex/sdk/tests/avi_sdk_tree_case.h"

namespace entry_items_test {

// The caller's item-9 record.
struct Item9Record {
    // The record's address is passed straight to the item 9 wrappers, so order and widths here
    // have to match what they read and write, and the compiler won't notice a difference. The
    // fields take 16 + 16 + 4 + 4 + 1 = 41 bytes, before any padding at the end.
    uint8_t blockA[16];
    uint8_t blockB[16];
    uint32_t valueX;
    uint32_t valueY;
    uint8_t flag;
};

class AviSdkEntryItems : public AviSdkTreeCase {
protected:
    // Makes the kind of folder that items 7 and 8 accept. EXPECT is used because ASSERT can't
    // stand in a function that returns a value, so after a failed creation the test goes on with
    // id 0.
    qmf_AviEntryId memberFolder() {
        qmf_AviEntryId folder = 0;
        EXPECT_EQ(avi_sdk_CreateCollectionFolder(&owner_, root_, 200, 18, 0x7FFF, 1, &folder), 0u);
        return folder;
    }
};

TEST_F(AviSdkEntryItems, ItemsFourAndFiveAreAFoldersAndRoundTrip) {
    const qmf_AviEntryId m = movie(movies_, 300);
    uint32_t exists = 9;
    uint16_t word = 0x5555;
    ASSERT_EQ(avi_sdk_GetEntryItem4(&owner_, movies_, &exists, &word), 0u);
    EXPECT_EQ(exists, 0u) << "not set yet";
    EXPECT_EQ(word, 0x5555u) << "the value is the library's to write";
    ASSERT_EQ(avi_sdk_SetEntryItem4(&owner_, movies_, 0xBEEF), 0u);
    ASSERT_EQ(avi_sdk_GetEntryItem4(&owner_, movies_, &exists, &word), 0u);
    EXPECT_EQ(exists, 1u);
    EXPECT_EQ(word, 0xBEEFu);
    ASSERT_EQ(avi_sdk_DeleteEntryItem4(&owner_, movies_), 0u);
    ASSERT_EQ(avi_sdk_GetEntryItem4(&owner_, movies_, &exists, &word), 0u);
    EXPECT_EQ(exists, 0u);

    // Item 5: a 1-bit flag and a 15-bit value.
    struct {
        uint32_t flag, value, flagRead, valueRead;
    } cases[] = {{1, 0x1234, 1, 0x1234}, {0, 0x7FFF, 0, 0x7FFF}, {3, 0x8001, 1, 1}};
    // The last row goes beyond the fields: flag 3 keeps bit 0 and reads as 1, and 0x8001 loses its
    // top bit and reads as 1. The middle row sets all 15 value bits with flag 0, so a spill into
    // the flag would show. Each set overwrites the one before without a delete.
    for (const auto& c : cases) {
        uint32_t flag = 7, value = 7;
        ASSERT_EQ(avi_sdk_SetEntryItem5(&owner_, stills_, c.flag, c.value), 0u) << c.value;
        ASSERT_EQ(avi_sdk_GetEntryItem5(&owner_, stills_, &exists, &flag, &value), 0u) << c.value;
        EXPECT_EQ(exists, 1u);
        EXPECT_EQ(flag, c.flagRead) << c.value;
        EXPECT_EQ(value, c.valueRead) << c.value;
    }
    ASSERT_EQ(avi_sdk_DeleteEntryItem5(&owner_, stills_), 0u);
    uint32_t flag = 0, value = 0;
    ASSERT_EQ(avi_sdk_GetEntryItem5(&owner_, stills_, &exists, &flag, &value), 0u);
    EXPECT_EQ(exists, 0u);

    // A content carries neither: refused, and the flag 0 again.
    EXPECT_EQ(avi_sdk_SetEntryItem4(&owner_, m, 1), 0x8014u);
    exists = 1;
    EXPECT_EQ(avi_sdk_GetEntryItem4(&owner_, m, &exists, &word), 0x8014u);
    EXPECT_EQ(exists, 0u) << "a failed read";
    exists = 1;
    EXPECT_EQ(avi_sdk_GetEntryItem5(&owner_, m, &exists, &flag, &value), 0x8014u);
    EXPECT_EQ(exists, 0u);
    // The delete is refused by class as well; it does not pass as "already absent", which a movie
    // without the item might suggest.
    EXPECT_EQ(avi_sdk_DeleteEntryItem5(&owner_, m), 0x8014u);
}

TEST_F(AviSdkEntryItems, ItemSixIsAFoldersOrAContentsPairOfBytes) {
    const qmf_AviEntryId m = movie(movies_, 400);
    // The same steps run on a folder and on a content, as both may carry the item. Each pass ends
    // with the delete, and the two bytes differ so that a swapped pair would show.
    for (qmf_AviEntryId e : {movies_, m}) {
        uint32_t exists = 9;
        uint8_t first = 0, second = 0;
        ASSERT_EQ(avi_sdk_GetEntryItem6(&owner_, e, &exists, &first, &second), 0u) << e;
        EXPECT_EQ(exists, 0u) << e;
        ASSERT_EQ(avi_sdk_SetEntryItem6(&owner_, e, 0x12, 0xFE), 0u) << e;
        ASSERT_EQ(avi_sdk_GetEntryItem6(&owner_, e, &exists, &first, &second), 0u) << e;
        EXPECT_EQ(exists, 1u);
        EXPECT_EQ(first, 0x12u);
        EXPECT_EQ(second, 0xFEu);
        ASSERT_EQ(avi_sdk_DeleteEntryItem6(&owner_, e), 0u) << e;
        ASSERT_EQ(avi_sdk_GetEntryItem6(&owner_, e, &exists, &first, &second), 0u) << e;
        EXPECT_EQ(exists, 0u) << e;
    }
    uint32_t exists = 1;
    uint8_t first = 0, second = 0;
    // An id that matches no entry gives 0x8013, apart from the 0x8014 for an entry of another
    // class. The exists flag is cleared in both cases, so it alone doesn't tell why nothing was
    // found.
    EXPECT_EQ(avi_sdk_GetEntryItem6(&owner_, 0xFFF0, &exists, &first, &second), 0x8013u) << "no such entry";
    EXPECT_EQ(exists, 0u);
}

TEST_F(AviSdkEntryItems, ItemsSevenAndEightAreAMemberFoldersAndAnAbsentItemIsNoFailure) {
    const qmf_AviEntryId folder = memberFolder();
    // Items 7 and 8 have calls of the same shape, so one table of function pointers runs both
    // through the same steps. A further item fits in only if its set, get and delete have these
    // signatures.
    struct {
        const char* name;
        uint32_t (*set)(CS_AviAcsr*, qmf_AviEntryId, uint32_t);
        uint32_t (*get)(CS_AviAcsr*, qmf_AviEntryId, uint32_t*, uint32_t*);
        uint32_t (*del)(CS_AviAcsr*, qmf_AviEntryId);
    } items[] = {
        {"item 7", avi_sdk_SetEntryItem7, avi_sdk_GetEntryItem7, avi_sdk_DeleteEntryItem7},
        {"item 8", avi_sdk_SetEntryItem8, avi_sdk_GetEntryItem8, avi_sdk_DeleteEntryItem8},
    };
    for (const auto& it : items) {
        // Both start at values no step should produce: exists must be written to 0, while value
        // must stay 0xAAAA because an absent item leaves it alone.
        uint32_t exists = 9, value = 0xAAAA;
        ASSERT_EQ(it.get(&owner_, folder, &exists, &value), 0u) << it.name;
        EXPECT_EQ(exists, 0u) << it.name << ": absent, and the call succeeds";
        EXPECT_EQ(value, 0xAAAAu) << it.name;
        ASSERT_EQ(it.set(&owner_, folder, 0x89ABCDEF), 0u) << it.name;
        ASSERT_EQ(it.get(&owner_, folder, &exists, &value), 0u) << it.name;
        EXPECT_EQ(exists, 1u) << it.name;
        EXPECT_EQ(value, 0x89ABCDEFu) << it.name;
        ASSERT_EQ(it.del(&owner_, folder), 0u) << it.name;
        ASSERT_EQ(it.get(&owner_, folder, &exists, &value), 0u) << it.name;
        EXPECT_EQ(exists, 0u) << it.name;
        // A folder of movies is no member folder; without an engine there is no index.
        EXPECT_EQ(it.set(&owner_, movies_, 1), 0x8014u) << it.name;
        exists = 1;
        EXPECT_EQ(it.get(&owner_, movies_, &exists, &value), 0x8014u) << it.name;
        EXPECT_EQ(exists, 0u) << it.name << ": a failing call";
        exists = 1;
        // Without an owner the answer is 0x8004, ahead of any look at the folder, and exists is
        // still cleared; the wrapper therefore writes the flag without needing an index.
        EXPECT_EQ(it.get(nullptr, folder, &exists, &value), 0x8004u) << it.name;
        EXPECT_EQ(exists, 0u) << it.name;
    }
}

TEST_F(AviSdkEntryItems, ItemNineKeepsTheRecordAndAFailedReadLeavesItAlone) {
    const qmf_AviEntryId m = movie(movies_, 500);
    Item9Record in{};
    // The comma joins two assignments into the loop's single statement. The blocks get 1 to 16 and
    // 0xF0 to 0xFF, which share no byte, so exchanged blocks can't compare equal.
    for (uint8_t i = 0; i < 16; ++i) in.blockA[i] = uint8_t(i + 1), in.blockB[i] = uint8_t(0xF0 + i);
    in.valueX = 0x01020304;
    in.valueY = 0xA0B0C0D0;
    in.flag = 0x03;  // only bit 0 is the flag

    Item9Record out{};
    std::memset(&out, 0x77, sizeof out);
    // A copy of the filled record. Comparing all its bytes later catches a write to any field,
    // even a partial one.
    const Item9Record untouched = out;
    uint32_t exists = 9, value = 0x1111;
    ASSERT_EQ(avi_sdk_GetEntryItem9(&owner_, m, &exists, &value, &out), 0u);
    EXPECT_EQ(exists, 0u) << "not set yet";
    EXPECT_EQ(value, 0x1111u);
    EXPECT_EQ(std::memcmp(&out, &untouched, sizeof out), 0);

    ASSERT_EQ(avi_sdk_SetEntryItem9(&owner_, m, 0xCAFEF00D, &in), 0u);
    ASSERT_EQ(avi_sdk_GetEntryItem9(&owner_, m, &exists, &value, &out), 0u);
    EXPECT_EQ(exists, 1u);
    EXPECT_EQ(value, 0xCAFEF00Du);
    // Field by field, not the whole record at once: the flag goes in as 3 and comes back as 1, so
    // the two records are not meant to be identical.
    EXPECT_EQ(std::memcmp(out.blockA, in.blockA, 16), 0);
    EXPECT_EQ(std::memcmp(out.blockB, in.blockB, 16), 0);
    EXPECT_EQ(out.valueX, in.valueX);
    EXPECT_EQ(out.valueY, in.valueY);
    EXPECT_EQ(out.flag, 1u);

    // A folder carries no item 9: the caller's record and value as they were.
    std::memset(&out, 0x77, sizeof out);
    value = 0x2222;
    exists = 1;
    // The set is refused with 0x8014 and must not create the item; the read after it fails with
    // the same code, clears exists and keeps value and record. A caller may thus hold defaults in
    // them before asking.
    EXPECT_EQ(avi_sdk_SetEntryItem9(&owner_, movies_, 1, &in), 0x8014u);
    EXPECT_EQ(avi_sdk_GetEntryItem9(&owner_, movies_, &exists, &value, &out), 0x8014u);
    EXPECT_EQ(exists, 0u);
    EXPECT_EQ(value, 0x2222u);
    EXPECT_EQ(std::memcmp(&out, &untouched, sizeof out), 0);
    exists = 1;
    EXPECT_EQ(avi_sdk_GetEntryItem9(nullptr, m, &exists, &value, &out), 0x8004u);
    EXPECT_EQ(exists, 0u);
    EXPECT_EQ(std::memcmp(&out, &untouched, sizeof out), 0);
}

TEST_F(AviSdkEntryItems, TheSubEntriesOfAContentAreCountedListedAndDeleted) {
    const qmf_AviEntryId m = movie(movies_, 600);
    uint32_t count = 9;
    ASSERT_EQ(avi_sdk_GetSubEntryCount(&owner_, m, &count), 0u);
    EXPECT_EQ(count, 0u);
    qmf_AviEntryId made[2] = {};
    for (uint32_t i = 0; i < 2; ++i)
        ASSERT_EQ(qmf_AviApi_CreateExtensionEntry(editor_->head.aviHandle, m, 610 + i, kQmfAviNoUserCode, 1, &made[i]),
                  0u);
    ASSERT_EQ(avi_sdk_GetSubEntryCount(&owner_, m, &count), 0u);
    EXPECT_EQ(count, 2u);
    uint32_t ids[2] = {};
    ASSERT_EQ(avi_sdk_GetSubEntryList(&owner_, m, 0, 2, ids), 0u);
    // Either order is accepted, so callers shouldn't rely on the list following the order of
    // creation.
    EXPECT_TRUE((ids[0] == made[0] && ids[1] == made[1]) || (ids[0] == made[1] && ids[1] == made[0]));
    // Start 1 and count 2 ask for positions 1 and 2, but two sub-entries end at position 1. The
    // call fails instead of returning a shorter list, so ask for the count first.
    EXPECT_NE(avi_sdk_GetSubEntryList(&owner_, m, 1, 2, ids), 0u) << "past the end";
    ASSERT_EQ(avi_sdk_DeleteSubEntry(&owner_, made[0]), 0u);
    ASSERT_EQ(avi_sdk_GetSubEntryCount(&owner_, m, &count), 0u);
    EXPECT_EQ(count, 1u);
    ASSERT_EQ(avi_sdk_GetSubEntryList(&owner_, m, 0, 1, ids), 0u);
    // After the delete the remaining sub-entry is found at position 0. Positions shift, so a loop
    // that deletes while it lists by position would skip entries.
    EXPECT_EQ(ids[0], made[1]);
    // The movie itself is refused here, which keeps a mixed-up id from removing a content along
    // with what hangs under it.
    EXPECT_NE(avi_sdk_DeleteSubEntry(&owner_, m), 0u) << "a content is no sub-entry";
    EXPECT_EQ(avi_sdk_GetSubEntryCount(nullptr, m, &count), 0x8004u);
}

}  // namespace entry_items_test
