// The SDK's wrappers of an entry's attributes on an editor's new index: the fields of a
// content's flag word each set alone, its times, size, duration, profile index, zone and
// text, a folder's and a bookmark's own fields, and the coded string of an entry, each
// refused on an entry of another class.
#include <cstring>

#include "avindex/sdk/tests/avi_sdk_tree_case.h"

namespace entry_attributes_test {

// Adds nothing to the tree fixture but a name of its own for the tests. GoogleTest builds a new
// fixture for each test, so the root, top, movies and stills folders are made afresh and no
// attribute set in one test is seen by the next.
class AviSdkEntryAttributes : public AviSdkTreeCase {};

TEST_F(AviSdkEntryAttributes, EachFieldOfTheFlagWordIsSetAloneAndReadBack) {
    const qmf_AviEntryId m = movie(movies_, 200);
    // Values are given and read back as small numbers counted from bit 0 of the field, not as
    // masks: 2 in bits 6-7 goes in as 2 and shows up in the word as 0x0080. The mask column serves
    // the check that a setter stays inside its field.
    struct {
        const char* name;
        uint32_t (*set)(CS_AviAcsr*, qmf_AviEntryId, uint32_t);
        uint32_t (*get)(CS_AviAcsr*, qmf_AviEntryId, uint32_t*);
        uint32_t value;
        uint16_t mask;
    } fields[] = {
        {"nibble", avi_sdk_SetContentFlagNibble, avi_sdk_GetContentFlagNibble, 9, 0x000F},
        {"bit 4", avi_sdk_SetContentFlagBit4, avi_sdk_GetContentFlagBit4, 1, 0x0010},
        {"bits 6-7", avi_sdk_SetContentFlagBits6, avi_sdk_GetContentFlagBits6, 2, 0x00C0},
        {"bit 14", avi_sdk_SetContentFlagBit14, avi_sdk_GetContentFlagBit14, 1, 0x4000},
        {"bit 15", avi_sdk_SetContentFlagBit15, avi_sdk_GetContentFlagBit15, 0, 0x8000},
    };
    // The rows work on the same movie one after another, so the word read before a set already
    // holds the fields of the earlier rows, and a setter that cleared them would be caught.
    for (const auto& f : fields) {
        uint16_t before = 0, after = 0;
        ASSERT_EQ(avi_sdk_GetContentFlagWord(&owner_, m, &before), 0u);
        ASSERT_EQ(f.set(&owner_, m, f.value), 0u) << f.name;
        ASSERT_EQ(avi_sdk_GetContentFlagWord(&owner_, m, &after), 0u);
        EXPECT_EQ(after & ~f.mask, before & ~f.mask) << f.name << ": the other bits unchanged";
        // 77 fits none of the fields, so a getter that succeeds without writing can't pass, not
        // even for bit 15, where 0 is expected.
        uint32_t back = 77;
        ASSERT_EQ(f.get(&owner_, m, &back), 0u) << f.name;
        EXPECT_EQ(back, f.value) << f.name;
    }
    uint16_t word = 0;
    ASSERT_EQ(avi_sdk_GetContentFlagWord(&owner_, m, &word), 0u);
    EXPECT_EQ(word & 0x00C0u, 0x0080u) << "bits 6-7 at 2: bit 7 set";
    uint32_t flag = 7;
    // The failing getter replaces the 7 with 0. A caller that ignores the result therefore reads
    // "flag off" for a folder, so the code has to be checked to tell the two apart.
    EXPECT_EQ(avi_sdk_GetContentFlagBit4(&owner_, top_, &flag), 0x8014u) << "a folder has no content flags";
    EXPECT_EQ(flag, 0u) << "the flag of a failed call";
}

TEST_F(AviSdkEntryAttributes, TimesValuesAndTheProfileIndexOfAContent) {
    const qmf_AviEntryId m = movie(movies_, 300);
    // Five neighbouring numbers are written first and read back later, so a setter that hit
    // another one's field, or a getter that read it, gives a visible mismatch.
    ASSERT_EQ(avi_sdk_SetContentCreationTime(&owner_, m, 1001), 0u);
    ASSERT_EQ(avi_sdk_SetContentModificationTime(&owner_, m, 1002), 0u);
    ASSERT_EQ(avi_sdk_SetContentTime46(&owner_, m, 1003), 0u);
    ASSERT_EQ(avi_sdk_SetContentTime50(&owner_, m, 1004), 0u);
    ASSERT_EQ(avi_sdk_SetContentDuration(&owner_, m, 1005), 0u);
    // The halves differ, and the low one has its top bit set: swapping them or widening the low
    // half with its sign would change what is read back.
    ASSERT_EQ(avi_sdk_SetContentValuePair24(&owner_, m, 1, 0x80000000u), 0u);
    reread();
    uint32_t t16 = 0, t20 = 0, t46 = 0, t50 = 0, duration = 0, high = 0, low = 0;
    ASSERT_EQ(avi_sdk_GetContentCreationTime(&owner_, m, &t16), 0u);
    ASSERT_EQ(avi_sdk_GetContentModificationTime(&owner_, m, &t20), 0u);
    ASSERT_EQ(avi_sdk_GetContentTime46(&owner_, m, &t46), 0u);
    ASSERT_EQ(avi_sdk_GetContentTime50(&owner_, m, &t50), 0u);
    ASSERT_EQ(avi_sdk_GetContentDuration(&owner_, m, &duration), 0u);
    ASSERT_EQ(avi_sdk_GetContentValuePair24(&owner_, m, &high, &low), 0u);
    EXPECT_EQ(t16, 1001u);
    EXPECT_EQ(t20, 1002u);
    EXPECT_EQ(t46, 1003u);
    EXPECT_EQ(t50, 1004u);
    EXPECT_EQ(duration, 1005u);
    EXPECT_EQ(high, 1u);
    EXPECT_EQ(low, 0x80000000u);
    uint32_t idHigh = 9, idLow = 9;
    ASSERT_EQ(avi_sdk_GetContentId(&owner_, m, &idHigh, &idLow), 0u);
    // The halves are joined with | because one of them may be 0 in a valid id; only both at 0
    // would mean that none was given.
    EXPECT_NE(idHigh | idLow, 0u) << "taken from the counter when it was made";

    // Two profile records: index 3 is refused and the index stays; 0 always goes.
    qmf_AviRegistryRecord record{};
    // The profile index counts from 1 and is checked against the records present, so both must be
    // added before index 2 is accepted. With two records, 3 is out of range and gives 0x800C.
    ASSERT_EQ(qmf_AviApi_AddRecordRegistryItem(index(), info_, &record), 0u);
    ASSERT_EQ(qmf_AviApi_AddRecordRegistryItem(index(), info_, &record), 0u);
    ASSERT_EQ(avi_sdk_SetContentProfileIndex(&owner_, m, 2), 0u);
    EXPECT_EQ(avi_sdk_SetContentProfileIndex(&owner_, m, 3), 0x800Cu);
    uint16_t profile = 0;
    // Read after the refusal on purpose: the 2 stored before must still be there.
    ASSERT_EQ(avi_sdk_GetContentProfileIndex(&owner_, m, &profile), 0u);
    EXPECT_EQ(profile, 2u);
    ASSERT_EQ(avi_sdk_SetContentProfileIndex(&owner_, m, 0), 0u);

    EXPECT_EQ(avi_sdk_GetContentCreationTime(&owner_, movies_, &t16), 0x8014u) << "a folder is no content";
    // Folders have time calls of their own; the content getter above refuses the same entry with
    // 0x8014. Code that walks mixed entries has to choose the call by class.
    ASSERT_EQ(avi_sdk_SetFolderCreationTime(&owner_, movies_, 2001), 0u);
    ASSERT_EQ(avi_sdk_SetFolderModificationTime(&owner_, movies_, 2002), 0u);
    ASSERT_EQ(avi_sdk_GetFolderCreationTime(&owner_, movies_, &t16), 0u);
    ASSERT_EQ(avi_sdk_GetFolderModificationTime(&owner_, movies_, &t20), 0u);
    EXPECT_EQ(t16, 2001u);
    EXPECT_EQ(t20, 2002u);
}

// Absence is told in two ways: the has call succeeds with 0, while the getter fails with 0x8009.
// No zone value can stand for "none", because the number is signed and 0 is an ordinary offset.
TEST_F(AviSdkEntryAttributes, AZoneIsAbsentUntilSetAndGoneAfterItsDelete) {
    const qmf_AviEntryId m = movie(movies_, 400);
    uint32_t has = 7;
    int16_t zone = 0;
    ASSERT_EQ(avi_sdk_HasEntryTimeZone(&owner_, m, &has), 0u);
    EXPECT_EQ(has, 0u);
    EXPECT_EQ(avi_sdk_GetEntryTimeZone(&owner_, m, &zone), 0x8009u);
    ASSERT_EQ(avi_sdk_SetEntryTimeZone(&owner_, m, -540), 0u);
    ASSERT_EQ(avi_sdk_SetEntryTimeZone(&owner_, top_, 60), 0u) << "folders keep a zone too";
    ASSERT_EQ(avi_sdk_HasEntryTimeZone(&owner_, m, &has), 0u);
    EXPECT_EQ(has, 1u);
    ASSERT_EQ(avi_sdk_GetEntryTimeZone(&owner_, m, &zone), 0u);
    EXPECT_EQ(zone, -540);
    ASSERT_EQ(avi_sdk_DeleteEntryTimeZone(&owner_, m), 0u);
    // Deleting what is already gone succeeds, so a caller may delete without asking first.
    ASSERT_EQ(avi_sdk_DeleteEntryTimeZone(&owner_, m), 0u) << "absent already";
    EXPECT_EQ(avi_sdk_GetEntryTimeZone(&owner_, m, &zone), 0x8009u);
}

TEST_F(AviSdkEntryAttributes, AMovieKeepsATextAStillDoesNot) {
    const qmf_AviEntryId m = movie(movies_, 500), s = still(stills_, 501);
    uint32_t count = 0;
    ASSERT_EQ(avi_sdk_GetContentTextCount(&owner_, m, &count), 0u);
    // The count includes the terminator, so an absent text and an empty one both need one byte and
    // the count can't be used to tell them apart.
    EXPECT_EQ(count, 1u) << "no text: its terminator";
    ASSERT_EQ(avi_sdk_SetContentText(&owner_, m, "a title"), 0u);
    ASSERT_EQ(avi_sdk_GetContentTextCount(&owner_, m, &count), 0u);
    EXPECT_EQ(count, 8u);
    // The getter is given no buffer size, so the buffer must be sized from the count: seven
    // letters and the terminator make exactly 8.
    char text[8] = {};
    ASSERT_EQ(avi_sdk_GetContentText(&owner_, m, text), 0u);
    EXPECT_STREQ(text, "a title");
    ASSERT_EQ(avi_sdk_DeleteContentText(&owner_, m), 0u);
    ASSERT_EQ(avi_sdk_GetContentTextCount(&owner_, m, &count), 0u);
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(avi_sdk_SetContentText(&owner_, s, "x"), 0x8014u);
}

// The record is one code, one length and the bytes. A second set replaces all three, and a range
// read must lie wholly inside the current length.
TEST_F(AviSdkEntryAttributes, TheCodedStringIsMadeReadInRangesResizedAndDeleted) {
    const qmf_AviEntryId m = movie(movies_, 600);
    uint32_t exists = 7;
    uint16_t code = 0, length = 0;
    ASSERT_EQ(avi_sdk_GetEntryTag141Head(&owner_, m, &exists, &code, &length), 0u);
    EXPECT_EQ(exists, 0u);
    uint8_t data[40];
    for (int i = 0; i < 40; ++i) data[i] = static_cast<uint8_t>(i + 1);
    uint8_t out[40] = {};
    // Reading a range without a record fails with 0x8009, whereas the head call above succeeds and
    // reports exists 0; ask for the head first when absence is normal.
    EXPECT_EQ(avi_sdk_GetEntryTag141Range(&owner_, m, 0, 1, out), 0x8009u);
    ASSERT_EQ(avi_sdk_SetEntryTag141(&owner_, m, 0x0123, 40, data), 0u);
    // The new bytes start at data + 5, so they are 6 to 15. They differ from the first ten of the
    // longer record, which shows that the contents were replaced and not just cut short.
    ASSERT_EQ(avi_sdk_SetEntryTag141(&owner_, m, 0x0456, 10, data + 5), 0u) << "shrunk";
    ASSERT_EQ(avi_sdk_GetEntryTag141Head(&owner_, m, &exists, &code, &length), 0u);
    EXPECT_EQ(exists, 1u);
    EXPECT_EQ(code, 0x0456u);
    EXPECT_EQ(length, 10u);
    // Offset 2 and length 8 end exactly at the stored length 10. The first byte read is data[5 +
    // 2], hence the comparison with data + 7. One byte more, 2 + 9 = 11, is refused with 0x800C
    // below.
    ASSERT_EQ(avi_sdk_GetEntryTag141Range(&owner_, m, 2, 8, out), 0u);
    EXPECT_EQ(std::memcmp(out, data + 7, 8), 0);
    EXPECT_EQ(avi_sdk_GetEntryTag141Range(&owner_, m, 2, 9, out), 0x800Cu);
    // The buffer has 40 bytes, so a length of 256 must be refused before the bytes are read.
    EXPECT_EQ(avi_sdk_SetEntryTag141(&owner_, m, 1, 256, data), 0x800Cu);
    ASSERT_EQ(avi_sdk_DeleteEntryTag141(&owner_, m), 0u);
    ASSERT_EQ(avi_sdk_DeleteEntryTag141(&owner_, m), 0u) << "absent already";
    ASSERT_EQ(avi_sdk_GetEntryTag141Head(&owner_, m, &exists, &code, &length), 0u);
    EXPECT_EQ(exists, 0u);
}

TEST_F(AviSdkEntryAttributes, AFoldersWordAndCodeAndABookmarksTimes) {
    uint16_t word = 0;
    uint32_t category = 0;
    ASSERT_EQ(avi_sdk_SetFolderCategory(&owner_, movies_, 0x81), 0u);
    ASSERT_EQ(avi_sdk_GetFolderWord(&owner_, movies_, &word), 0u);
    ASSERT_EQ(avi_sdk_GetFolderCategory(&owner_, movies_, &category), 0u);
    // The category is the low byte of the folder's word. The test looks at that byte alone and
    // leaves open what the upper byte holds.
    EXPECT_EQ(word & 0xFFu, 0x81u);
    EXPECT_EQ(category, 0x81u);
    const qmf_AviEntryId m = movie(movies_, 700);
    EXPECT_EQ(avi_sdk_GetFolderWord(&owner_, m, &word), 0x8014u);
    qmf_AviEntryId mark = 0;
    // The bookmark is made under the movie by the library call itself, with the handle from
    // index(); the wrappers then work on it through the owner. Its creation time is the 710 passed
    // here.
    ASSERT_EQ(qmf_AviApi_CreateBookmarkEntry(index(), m, 710, 5000, 0x7FFF, 1, &mark), 0u);
    uint32_t t = 0;
    ASSERT_EQ(avi_sdk_GetBookmarkCreationTime(&owner_, mark, &t), 0u);
    EXPECT_EQ(t, 710u);
    ASSERT_EQ(avi_sdk_SetBookmarkCreationTime(&owner_, mark, 720), 0u);
    // Set to another number than the creation time, so that the two reads below can't both succeed
    // from one shared field.
    ASSERT_EQ(avi_sdk_SetBookmarkModificationTime(&owner_, mark, 730), 0u);
    ASSERT_EQ(avi_sdk_GetBookmarkCreationTime(&owner_, mark, &t), 0u);
    EXPECT_EQ(t, 720u);
    ASSERT_EQ(avi_sdk_GetBookmarkModificationTime(&owner_, mark, &t), 0u);
    EXPECT_EQ(t, 730u);
    ASSERT_EQ(avi_sdk_GetBookmarkWord(&owner_, mark, &word), 0u);
    EXPECT_EQ(avi_sdk_GetBookmarkWord(&owner_, m, &word), 0x8014u) << "a content is no bookmark";
    // The class 2 getter takes the registry entry and refuses the movie: as with the folder and
    // bookmark words, the entry's class decides, not its position in the tree.
    ASSERT_EQ(avi_sdk_GetClass2EntryWord(&owner_, info_, &word), 0u) << "the profile registry";
    EXPECT_EQ(avi_sdk_GetClass2EntryWord(&owner_, m, &word), 0x8014u);
}

TEST_F(AviSdkEntryAttributes, TheTag124RecordKeepsItsHeadAndBytesWhateverItsCode) {
    const qmf_AviEntryId m = movie(movies_, 700);
    qmf_AviEntryId set = 0;
    ASSERT_EQ(avi_sdk_CreateGroupSetEntry(&owner_, nullptr, &set), 0u);
    uint8_t data[129];
    // 129 bytes are one more than a record may hold, for the refusal at the end. The values run
    // from 0x80 to 0xFF and the last wraps to 0, so bytes with the top bit set are covered.
    for (int i = 0; i < 129; ++i) data[i] = static_cast<uint8_t>(0x80 + i);
    // A collection folder's record of code class 1 (0x55C4) with flag 1, and any bytes.
    struct {
        qmf_AviEntryId entry;
        uint32_t codeValue, length;
        uint16_t value;
        uint32_t code;
    } cases[] = {{movies_, 0x55C40001u, 5, 1, 0x55C4}, {m, 0x2A0E0000u, 128, 0, 0x2A0E}, {m, 0xFFFF1234u, 0, 0x1234, 0x7FFF}};
    // The 32-bit code value is split on reading: the low 16 bits are the value and the high 16
    // bits without their top bit are the code. 0x55C40001 gives 0x55C4 and 1, and 0xFFFF1234 gives
    // 0x7FFF and 0x1234. The lengths 5, 128 and 0 cover the usual case and both ends of the range.
    for (const auto& c : cases) {
        uint32_t exists = 7, code = 0;
        uint16_t value = 0;
        // -1 is no length a record can have. It stays when the record is absent, so length, code
        // and value mean something only once exists is 1.
        int16_t length = -1;
        ASSERT_EQ(avi_sdk_GetEntryTag124Data(&owner_, c.entry, &exists, &code, &value, &length), 0u);
        EXPECT_EQ(exists, 0u) << c.codeValue << ": absent";
        EXPECT_EQ(length, -1) << "nothing written without the record";
        uint8_t out[128] = {};
        EXPECT_EQ(avi_sdk_GetEntryTag124Body(&owner_, c.entry, out), 0x8009u);
        // A 3-byte record with another code comes first, so the set that follows must grow it to 5
        // or 128 bytes or shrink it to 0, and replace its head.
        ASSERT_EQ(avi_sdk_SetEntryTag124(&owner_, c.entry, 0x12345678u, 3, data + 20), 0u) << "then resized";
        ASSERT_EQ(avi_sdk_SetEntryTag124(&owner_, c.entry, c.codeValue, c.length, data), 0u) << c.codeValue;
        ASSERT_EQ(avi_sdk_GetEntryTag124Data(&owner_, c.entry, &exists, &code, &value, &length), 0u);
        EXPECT_EQ(exists, 1u);
        EXPECT_EQ(code, c.code) << c.codeValue;
        EXPECT_EQ(value, c.value) << c.codeValue;
        EXPECT_EQ(length, static_cast<int16_t>(c.length));
        ASSERT_EQ(avi_sdk_GetEntryTag124Body(&owner_, c.entry, out), 0u);
        // For the row of length 0 this compares nothing; there the head checks above carry the
        // test.
        EXPECT_EQ(std::memcmp(out, data, c.length), 0) << c.codeValue;
        ASSERT_EQ(avi_sdk_DeleteEntryTag124(&owner_, c.entry), 0u);
        ASSERT_EQ(avi_sdk_DeleteEntryTag124(&owner_, c.entry), 0u) << "absent already";
        ASSERT_EQ(avi_sdk_GetEntryTag124Data(&owner_, c.entry, &exists, &code, &value, &length), 0u);
        EXPECT_EQ(exists, 0u);
    }
    EXPECT_EQ(avi_sdk_SetEntryTag124(&owner_, m, 0x55C40001u, 129, data), 0x800Cu) << "at most 128 bytes";
    // exists starts at 1 so that the 0 expected after the refusal must have been written by the
    // failing call.
    uint32_t exists = 1, code = 0;
    uint16_t value = 0;
    int16_t length = 0;
    EXPECT_EQ(avi_sdk_GetEntryTag124Data(&owner_, set, &exists, &code, &value, &length), 0x8014u)
        << "the group set is of another class";
    EXPECT_EQ(exists, 0u);
    EXPECT_EQ(avi_sdk_SetEntryTag124(&owner_, set, 0, 0, nullptr), 0x8014u);
}

}  // namespace entry_attributes_test
