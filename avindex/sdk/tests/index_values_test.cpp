// The SDK's wrappers of the index-wide values on an editor's new index: the header
// record's words, times and flags, the 16 bytes of record 2, the index information record
// with its byte pairs, the named values, the default zone, and the tables of the property
// data, thumbnail and extension files, each read back after the index was written and read
// again where it keeps what it was given.
#include <string>

#include "avindex/agent/tests/avi_editor_case.h"

namespace index_values_test {

// Adds a thumbnail file to the editor case it derives from. The tests work on the base's owner_,
// editor_ and index(), and the few that need thumbnails call thumbnail_file() themselves, so the
// others see an index without that table.
class AviSdkIndexValues : public AviEditorCase {
protected:
    // Runs even when a failed ASSERT cut the test short, so it can't take for granted that the
    // thumbnail file was ever opened.
    void TearDown() override {
        // The index goes before the thumbnail file it reads from.
        avi_sdk_DeleteAVIndex(&owner_);
        // The editor keeps its own copy of the index handle. It is cleared by hand so that the
        // base's TearDown doesn't find a handle to the index just deleted.
        if (editor_ != nullptr) editor_->head.aviHandle = nullptr;
        // The handle is still null in a test that never called thumbnail_file(), and then there is
        // nothing to close.
        if (thumb_.handle != nullptr) qmf_avi_FClose(&thumb_);
        AviEditorCase::TearDown();
    }
    // A thumbnail file of one area beside the property file.
    void thumbnail_file() {
        // An ASSERT in a helper returns from the helper only. The calling test goes on after a
        // failure here, and its own checks then fail as well.
        ASSERT_EQ(qmf_avi_FOpen((folder_ + "/AVIN0001.INT").c_str(), &thumb_, QMF_AVI_OPEN_CREATE), 0u);
        // These four values come back in the tests below: 1 and 2 as the record's type bytes, 160
        // and 120 as 16-bit numbers behind them.
        const qmf_AviPictureFormat format{1, 2, 160, 120};
        uint32_t area = 0;
        ASSERT_EQ(qmf_AviApi_CreateThumbPictFile(index(), &thumb_, reinterpret_cast<const uint8_t*>("AVIN0001.INT"),
                                                 &format, 16, 8, &area_, 4, &area),
                  0u);
        // The table's first file gets number 1, not 0, and the tests pass that number to the calls
        // that take a file.
        ASSERT_EQ(area, 1u);
    }
    // A member and not a local of thumbnail_file(), since the index goes on using the file until
    // TearDown. The braces zero it, which is what the null check in TearDown relies on.
    qmf_AviFile thumb_{};
};

// Sets what can be set, has the index written and read again, then compares each single getter
// with the getter that returns the whole header at once.
TEST_F(AviSdkIndexValues, HeaderWordsTimesAndFlagsAreReadAsSetAndTogether) {
    ASSERT_EQ(avi_sdk_SetHeaderWord4(&owner_, 0x11223344), 0u);
    ASSERT_EQ(avi_sdk_SetIndexHeaderValue(&owner_, 0x55667788), 0u);
    ASSERT_EQ(avi_sdk_SetHeaderWord2(&owner_, 0x0321), 0u);
    ASSERT_EQ(avi_sdk_SetModificationTimeZone(&owner_, -540), 0u);
    // Flag 17 is set between setting and clearing flag 16, so a setter that wrote more than its
    // own bit would show: 16 must end as 0, 17 as 1, and the zone in the low half must survive all
    // three calls.
    ASSERT_EQ(avi_sdk_SetHeaderFlag16(&owner_, 1), 0u);
    ASSERT_EQ(avi_sdk_SetHeaderFlag17(&owner_, 1), 0u);
    ASSERT_EQ(avi_sdk_SetHeaderFlag16(&owner_, 0), 0u);
    reread();
    // The flags start at 9, a value no single bit can give, so a getter that succeeds without
    // writing its result is noticed.
    uint32_t word4 = 0, time = 0, flags = 0, flag16 = 9, flag17 = 9, flag30 = 9, flag31 = 9;
    int16_t zone = 0;
    ASSERT_EQ(avi_sdk_GetHeaderWord4(&owner_, &word4), 0u);
    ASSERT_EQ(avi_sdk_GetIndexHeaderValue(&owner_, &time), 0u);
    ASSERT_EQ(avi_sdk_GetHeaderFlags(&owner_, &flags), 0u);
    ASSERT_EQ(avi_sdk_GetHeaderFlag16(&owner_, &flag16), 0u);
    ASSERT_EQ(avi_sdk_GetHeaderFlag17(&owner_, &flag17), 0u);
    ASSERT_EQ(avi_sdk_GetHeaderFlag30(&owner_, &flag30), 0u);
    ASSERT_EQ(avi_sdk_GetHeaderFlag31(&owner_, &flag31), 0u);
    ASSERT_EQ(avi_sdk_GetModificationTimeZone(&owner_, &zone), 0u);
    EXPECT_EQ(word4, 0x11223344u);
    EXPECT_EQ(time, 0x55667788u);
    EXPECT_EQ(zone, -540);
    // In 16 bits -540 is 65536 - 540 = 64996, which is 0xFDE4. The mask leaves out the flags in
    // the upper half.
    EXPECT_EQ(flags & 0xFFFFu, 0xFDE4u) << "the zone in the low half";
    EXPECT_EQ(flag16, 0u);
    EXPECT_EQ(flag17, 1u);
    // Nothing in this test sets bits 30 and 31, so their expected values are taken from the flags
    // word itself. Bit 31 needs no mask, as shifting an unsigned 32-bit word by 31 leaves one bit.
    EXPECT_EQ(flag30, (flags >> 30) & 1u);
    EXPECT_EQ(flag31, flags >> 31);
    // Each pair compared below starts with different values, one 0 and the other 1, so two getters
    // that both wrote nothing could not pass as equal.
    uint16_t w0 = 0, w2 = 0, w0all = 1, w2all = 1;
    uint32_t w4 = 0, t8 = 0, f12 = 0, w16 = 0, w20 = 0, w16one = 1, w20one = 1;
    ASSERT_EQ(avi_sdk_GetHeaderWord0(&owner_, &w0), 0u);
    ASSERT_EQ(avi_sdk_GetHeaderWord2(&owner_, &w2), 0u);
    ASSERT_EQ(avi_sdk_GetHeaderWord16(&owner_, &w16one), 0u);
    ASSERT_EQ(avi_sdk_GetHeaderWord20(&owner_, &w20one), 0u);
    ASSERT_EQ(avi_sdk_GetHeaderValues(&owner_, &w0all, &w2all, &w4, &t8, &f12, &w16, &w20), 0u);
    EXPECT_EQ(w0all, w0);
    EXPECT_EQ(w2all, 0x0321u);
    EXPECT_EQ(w2, 0x0321u);
    EXPECT_EQ(w4, 0x11223344u);
    EXPECT_EQ(t8, 0x55667788u);
    EXPECT_EQ(f12, flags);
    EXPECT_EQ(w16, w16one);
    EXPECT_EQ(w20, w20one);
    uint32_t high = 9, low = 9;
    ASSERT_EQ(avi_sdk_GetNextContentId(&owner_, &high, &low), 0u);
    uint32_t h2 = 7, l2 = 7;
    // The library's own answer is the expected value, because the test fixes no number for the
    // next content. The differing starts, 9 and 7, keep two unwritten results from matching.
    ASSERT_EQ(qmf_AviApi_GetNextContentSerial(index(), &h2, &l2), 0u);
    EXPECT_EQ(high, h2);
    EXPECT_EQ(low, l2);
}

TEST_F(AviSdkIndexValues, TheDefaultZoneIsTheUnknownOneUntilSetAndKeptThen) {
    int16_t zone = 0;
    ASSERT_EQ(avi_sdk_GetDefaultTimeZone(&owner_, &zone), 0u);
    // 0x7FFF is 32767, the largest int16_t, and marks a zone that was never set. The call succeeds
    // with it, so a caller has to compare the value and can't go by the result code.
    EXPECT_EQ(zone, 0x7FFF);
    ASSERT_EQ(avi_sdk_SetDefaultTimeZone(&owner_, -540), 0u);
    reread();
    ASSERT_EQ(avi_sdk_GetDefaultTimeZone(&owner_, &zone), 0u);
    // The variable still held 0x7FFF before the second read, so -540 can only come from the index
    // that was read again.
    EXPECT_EQ(zone, -540);
}

TEST_F(AviSdkIndexValues, TheInformationRecordKeepsItsNameModeFlagAndCategoriesApart) {
    // Seventeen bytes because C++ doesn't let a string literal drop its terminator. The comparison
    // below covers the 16 characters only.
    const uint8_t name[17] = "0123456789ABCDEF";
    ASSERT_EQ(avi_sdk_SetIndexInfoName(&owner_, 0x06FF, name), 0u);
    ASSERT_EQ(avi_sdk_SetIndexInfoMode(&owner_, 5), 0u);
    ASSERT_EQ(avi_sdk_SetIndexInfoFlag0(&owner_, 1), 0u);
    // 0xF8000000 is bits 27 to 31, all five category bits. Setting 0x18000000 afterwards, bits 27
    // and 28, must also clear 29 to 31, so a setter that only ORs its bits in would fail.
    ASSERT_EQ(avi_sdk_SetManagedContCateFlags(&owner_, 0xF8000000u), 0u);
    uint32_t before = 0;
    // Taken after the name, mode and flag 0 were set, so the low 27 bits compared later already
    // hold whatever those calls put there.
    ASSERT_EQ(avi_sdk_GetIndexInfoFlags(&owner_, &before), 0u);
    ASSERT_EQ(avi_sdk_SetManagedContCateFlags(&owner_, 0x18000000u), 0u);
    reread();
    uint32_t after = 0, managed = 0, mode = 0, flag0 = 0;
    ASSERT_EQ(avi_sdk_GetIndexInfoFlags(&owner_, &after), 0u);
    ASSERT_EQ(avi_sdk_GetManagedContCateFlags(&owner_, &managed), 0u);
    ASSERT_EQ(avi_sdk_GetIndexInfoMode(&owner_, &mode), 0u);
    ASSERT_EQ(avi_sdk_GetIndexInfoFlag0(&owner_, &flag0), 0u);
    EXPECT_EQ(after & 0x07FFFFFFu, before & 0x07FFFFFFu) << "bits 0-26 as they were";
    EXPECT_EQ(managed, 0x18000000u);
    EXPECT_EQ(mode, 5u);
    EXPECT_EQ(flag0, 1u);
    uint16_t code = 0;
    uint8_t back[16] = {};
    ASSERT_EQ(avi_sdk_GetIndexInfoName(&owner_, &code, back), 0u);
    EXPECT_EQ(code, 0x06FFu);
    EXPECT_EQ(std::memcmp(back, name, 16), 0);
    // Twelve characters, three zeros and then a 7: the last byte comes back only if all 16 are
    // copied, not just the text up to its first zero.
    const uint8_t last[16] = {'M', '2', 'U', '0', '0', '0', '0', '1', '.', 'M', 'T', 'S', 0, 0, 0, 7};
    ASSERT_EQ(avi_sdk_SetLastMovieFileName(&owner_, last), 0u);
    uint8_t got[16] = {};
    ASSERT_EQ(avi_sdk_GetLastMovieFileName(&owner_, got), 0u);
    EXPECT_EQ(std::memcmp(got, last, 16), 0);
}

TEST_F(AviSdkIndexValues, BytePairsAreAddedListedLookedUpAndDeleted) {
    // Key 4 appears twice on purpose. Adding doesn't replace an earlier pair with the same key, so
    // the count is 3.
    const uint8_t pairs[3][2] = {{4, 0x44}, {18, 0x12}, {4, 0x99}};
    for (const auto& p : pairs) ASSERT_EQ(avi_sdk_AddBytePair(&owner_, p), 0u);
    uint16_t count = 0;
    ASSERT_EQ(avi_sdk_GetBytePairCount(&owner_, &count), 0u);
    ASSERT_EQ(count, 3u);
    struct {
        uint8_t key, value;
    } lookups[] = {{4, 0x44}, {18, 0x12}, {7, 0}};  // the first with the key; none gives 0
    for (const auto& l : lookups) {
        // The start value 0xEE shows that the 0 for the missing key 7 was written by the call. A
        // missing key is a success here, not an error.
        uint8_t value = 0xEE;
        ASSERT_EQ(avi_sdk_GetBytePairValue(&owner_, l.key, &value), 0u);
        EXPECT_EQ(value, l.value) << int(l.key);
    }
    // Deletes by position, not by key. {4, 0x44} goes and the rest move up: {18, 0x12} to position
    // 0 and {4, 0x99} to position 1.
    ASSERT_EQ(avi_sdk_DeleteBytePair(&owner_, 0), 0u);
    uint8_t list[4] = {};
    ASSERT_EQ(avi_sdk_GetBytePairList(&owner_, 0, 2, list), 0u);
    const uint8_t expect[4] = {18, 0x12, 4, 0x99};
    EXPECT_EQ(std::memcmp(list, expect, 4), 0);
    // Two pairs are left. Start 1 with count 2 would reach position 2, one past the end, and the
    // whole request is refused instead of being cut short. Deleting position 2 fails for the same
    // reason.
    EXPECT_EQ(avi_sdk_GetBytePairList(&owner_, 1, 2, list), 0x800Cu);
    EXPECT_EQ(avi_sdk_DeleteBytePair(&owner_, 2), 0x800Cu);
}

TEST_F(AviSdkIndexValues, NamedValuesAreCutAtTheirLongestAndFoundByKey) {
    const std::string longName(300, 'n');
    ASSERT_EQ(avi_sdk_AddNamedValue(&owner_, 3, longName.c_str()), 0u);
    ASSERT_EQ(avi_sdk_AddNamedValue(&owner_, 1, "first"), 0u);
    // Room for the longest name kept, 252 characters, and its terminator. The 300 characters given
    // are cut to that without an error.
    char name[253];
    ASSERT_EQ(avi_sdk_GetNamedValueByKey(&owner_, 3, name), 0u);
    EXPECT_EQ(std::string(name), longName.substr(0, 252));
    uint32_t size = 0;
    ASSERT_EQ(avi_sdk_GetNamedValueSize(&owner_, 1, &size), 0u);
    EXPECT_EQ(size, 6u) << "the name with its terminator";
    ASSERT_EQ(avi_sdk_GetNamedValueSize(&owner_, 9, &size), 0u);
    EXPECT_EQ(size, 1u) << "a key without a value";
    ASSERT_EQ(avi_sdk_GetNamedValueByKey(&owner_, 9, name), 0u);
    EXPECT_EQ(name[0], '\0');
    uint32_t key = 0;
    ASSERT_EQ(avi_sdk_GetUnusedNamedValueKey(&owner_, &key), 0u);
    // Keys 3 and 1 are taken, so the call fills the gap between them instead of going on after the
    // highest.
    EXPECT_EQ(key, 2u);
    uint16_t count = 0;
    ASSERT_EQ(avi_sdk_GetNamedValueCount(&owner_, &count), 0u);
    ASSERT_EQ(count, 2u);
    uint8_t list[4] = {};
    // The count comes before the start here, the other way round from GetBytePairList: 2 and 0 ask
    // for two items from the first. Swapped, they would ask for none.
    ASSERT_EQ(avi_sdk_GetNamedValueList(&owner_, 2, 0, list), 0u);
    // Items come in the order they were added, not by key. Each is a key byte and a size byte, and
    // the longest size, 252 + 1 = 253, still fits in a byte.
    EXPECT_EQ(list[0], 3u);
    EXPECT_EQ(list[1], 253u);
    EXPECT_EQ(list[2], 1u);
    EXPECT_EQ(list[3], 6u);
    EXPECT_EQ(avi_sdk_GetNamedValueList(&owner_, 1, 2, list), 0x800Cu);
}

TEST_F(AviSdkIndexValues, ThePropertyDataTableNamesItsFileAndBlocks) {
    uint32_t size = 0, blocks = 0, used = 0, map = 0;
    uint16_t files = 0;
    ASSERT_EQ(avi_sdk_GetPropBlockSize(&owner_, &size), 0u);
    ASSERT_EQ(avi_sdk_GetPropBlockTableCount(&owner_, &files), 0u);
    ASSERT_EQ(avi_sdk_GetPropBlockCount(&owner_, &blocks), 0u);
    ASSERT_EQ(avi_sdk_GetPropBlockWord4(&owner_, &used), 0u);
    ASSERT_EQ(avi_sdk_GetPropBlockWord8(&owner_, &map), 0u);
    EXPECT_EQ(size, 512u);
    ASSERT_EQ(files, 1u);
    // One item is 16 bytes: a 12-byte file name without a terminator, then the block count in 4
    // bytes. It is checked byte by byte, so the machine's byte order plays no part.
    uint32_t items[4] = {};
    ASSERT_EQ(avi_sdk_GetPropBlockTable(&owner_, 0, 1, items), 0u);
    const uint8_t* item = reinterpret_cast<const uint8_t*>(items);
    EXPECT_EQ(std::memcmp(item, "AVIN0001.INP", 12), 0);
    EXPECT_EQ(uint32_t(item[12]) << 24 | uint32_t(item[13]) << 16 | uint32_t(item[14]) << 8 | item[15], blocks)
        << "the one file holds every block, its count big-endian";
    EXPECT_GE(blocks, used);
    EXPECT_EQ(avi_sdk_GetPropBlockTable(&owner_, 1, 1, items), 0x800Cu);
}

// Without a table, flags and counts succeed with 0, values of a file or table fail with 0x8009,
// and lists fail with 0x800C like any range past the end.
TEST_F(AviSdkIndexValues, AbsentThumbnailAndExtensionTablesAnswerByKind) {
    uint32_t flag = 7, value = 0;
    uint16_t count = 7;
    uint32_t items[4] = {};
    ASSERT_EQ(avi_sdk_HasThumbnailTable(&owner_, &flag), 0u);
    EXPECT_EQ(flag, 0u);
    ASSERT_EQ(avi_sdk_GetThumbnailFileCount(&owner_, &count), 0u);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(avi_sdk_GetThumbnailFileWord10(&owner_, 1, &value), 0x8009u);
    EXPECT_EQ(avi_sdk_GetThumbnailSlotSize(&owner_, 1, &value), 0x8009u);
    uint8_t record[20] = {};
    EXPECT_EQ(avi_sdk_GetThumbnailFileRecord(&owner_, 1, record), 0x8009u);
    EXPECT_EQ(avi_sdk_GetThumbnailTableList(&owner_, 1, 0, 1, items), 0x800Cu) << "a list, as the others";
    // Set back to 7, since the thumbnail calls above left both at 0 and an unwritten result would
    // go unnoticed.
    flag = 7;
    count = 7;
    ASSERT_EQ(avi_sdk_HasExtDataTable(&owner_, &flag), 0u);
    EXPECT_EQ(flag, 0u);
    ASSERT_EQ(avi_sdk_GetExtDataTableCount(&owner_, &count), 0u);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(avi_sdk_GetExtDataTableWord0(&owner_, &value), 0x8009u);
    EXPECT_EQ(avi_sdk_GetExtDataTableWord4(&owner_, &value), 0x8009u);
    EXPECT_EQ(avi_sdk_GetExtDataTableList(&owner_, 0, 1, items), 0x800Cu);
    // Without an engine the call fails, and the flags are written all the same.
    for (auto has : {avi_sdk_HasThumbnailTable, avi_sdk_HasExtDataTable}) {
        flag = 7;
        EXPECT_EQ(has(nullptr, &flag), 0x8004u);
        EXPECT_EQ(flag, 0u);
    }
}

TEST_F(AviSdkIndexValues, AThumbnailFileIsDescribedByItsRecordAndItems) {
    thumbnail_file();
    uint32_t flag = 0, slot = 0, word10 = 9, word14 = 9;
    uint16_t files = 0, items = 0;
    ASSERT_EQ(avi_sdk_HasThumbnailTable(&owner_, &flag), 0u);
    EXPECT_EQ(flag, 1u);
    ASSERT_EQ(avi_sdk_GetThumbnailFileCount(&owner_, &files), 0u);
    EXPECT_EQ(files, 1u);
    ASSERT_EQ(avi_sdk_GetThumbnailSlotSize(&owner_, 1, &slot), 0u);
    ASSERT_EQ(avi_sdk_GetThumbnailFileWord10(&owner_, 1, &word10), 0u);
    ASSERT_EQ(avi_sdk_GetThumbnailFileWord14(&owner_, 1, &word14), 0u);
    ASSERT_EQ(avi_sdk_GetThumbnailTableItemCount(&owner_, 1, &items), 0u);
    EXPECT_EQ(items, 1u);
    uint8_t record[20] = {};
    ASSERT_EQ(avi_sdk_GetThumbnailFileRecord(&owner_, 1, record), 0u);
    // The first six of the record's 20 bytes: the two type bytes, then 160 and 120 as 16-bit
    // numbers, high byte first.
    const uint8_t format[6] = {1, 2, 0, 160, 0, 120};
    EXPECT_EQ(std::memcmp(record, format, 6), 0);
    // Puts the number together from single bytes, because offsets 6, 10 and 14 aren't multiples of
    // 4 and the high byte comes first.
    auto be32 = [&](int p) {
        return uint32_t(record[p]) << 24 | uint32_t(record[p + 1]) << 16 | uint32_t(record[p + 2]) << 8 | record[p + 3];
    };
    EXPECT_EQ(be32(6), slot);
    EXPECT_EQ(be32(10), word10);
    EXPECT_EQ(be32(14), word14);
    EXPECT_EQ(record[18] << 8 | record[19], 1);
    uint32_t list[4] = {};
    ASSERT_EQ(avi_sdk_GetThumbnailTableList(&owner_, 1, 0, 1, list), 0u);
    EXPECT_EQ(std::memcmp(list, "AVIN0001.INT", 12), 0);
    // File numbers start at 1 and item positions at 0. With one file of one item, this leaves out
    // file 0, file 2, start 1 and count 2 in turn.
    struct {
        uint32_t file, start, count, code;
    } refused[] = {{0, 0, 1, 0x800C}, {2, 0, 1, 0x800C}, {1, 1, 1, 0x800C}, {1, 0, 2, 0x800C}};
    for (const auto& c : refused)
        EXPECT_EQ(avi_sdk_GetThumbnailTableList(&owner_, c.file, c.start, c.count, list), c.code)
            << c.file << " " << c.start << " " << c.count;
}

TEST_F(AviSdkIndexValues, TheAgentsReadersGiveWhatTheEditorsWrappersRead) {
    // Without a thumbnail table: flag 0, no records, record 1 absent.
    uint8_t flag = 9, type[2] = {9, 9};
    uint32_t count = 9;
    ASSERT_EQ(avi_sdk_GetThumbFileFlag(&owner_, &flag), 0u);
    EXPECT_EQ(flag, 0u);
    ASSERT_EQ(avi_sdk_GetThumbFileCount(&owner_, &count), 0u);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(avi_sdk_GetThumbFileRecord(&owner_, 1, type), 0x8009u);
    EXPECT_EQ(type[0], 9u) << "untouched on a failure";
    thumbnail_file();
    ASSERT_EQ(avi_sdk_GetThumbFileFlag(&owner_, &flag), 0u);
    EXPECT_EQ(flag, 1u);
    ASSERT_EQ(avi_sdk_GetThumbFileCount(&owner_, &count), 0u);
    EXPECT_EQ(count, 1u);
    ASSERT_EQ(avi_sdk_GetThumbFileRecord(&owner_, 1, type), 0u);
    EXPECT_EQ(type[0], 1u);
    EXPECT_EQ(type[1], 2u);
    // With a table present, a record number past the end gives 0x800C. The 0x8009 above was for
    // having no table at all.
    EXPECT_EQ(avi_sdk_GetThumbFileRecord(&owner_, 2, type), 0x800Cu);
    // The header's default value is its word 20.
    uint32_t value = 0, word20 = 1;
    ASSERT_EQ(avi_sdk_GetDefaultValue(&owner_, &value), 0u);
    ASSERT_EQ(avi_sdk_GetHeaderWord20(&owner_, &word20), 0u);
    EXPECT_EQ(value, word20);
    // A folder's recorded content count: none until registration records one.
    qmf_AviEntryId root = 0, folder = 0;
    ASSERT_EQ(qmf_AviApi_GetRootEntry(index(), &root), 0u);
    ASSERT_EQ(qmf_AviApi_AppendFolderEntry(index(), root, 100, kQmfAviHoldsFolders, 1, kQmfAviNoUserCode, 4, &folder),
              0u);
    uint32_t valid = 9;
    count = 9;
    // Having no recorded count is no error: the call succeeds and valid tells. The number may be
    // used only when valid is 1.
    ASSERT_EQ(avi_sdk_GetCategoryContentCount(&owner_, folder, &valid, &count), 0u);
    EXPECT_EQ(valid, 0u);
    // This is the value the count reader returns, so setting 42 stands in for what registration
    // would record.
    ASSERT_EQ(avi_sdk_SetTopEntryValue(&owner_, folder, 42), 0u);
    ASSERT_EQ(avi_sdk_GetCategoryContentCount(&owner_, folder, &valid, &count), 0u);
    EXPECT_EQ(valid, 1u);
    EXPECT_EQ(count, 42u);
    uint8_t kind = 0, typeByte = 1;
    ASSERT_EQ(avi_sdk_GetContentType(&owner_, folder, &kind), 0u);
    ASSERT_EQ(avi_sdk_GetEntryType(&owner_, folder, &typeByte), 0u);
    EXPECT_EQ(kind, typeByte);
    // Without an engine.
    EXPECT_EQ(avi_sdk_GetDefaultValue(nullptr, &value), 0x8004u);
    EXPECT_EQ(avi_sdk_GetThumbFileCount(nullptr, &count), 0x8004u);
}

TEST_F(AviSdkIndexValues, AnIndexNotReadYetRefusesEveryValue) {
    // Replaces the index from SetUp with one that was made but neither created nor read. TearDown
    // then deletes this new one.
    avi_sdk_DeleteAVIndex(&owner_);
    editor_->head.aviHandle = nullptr;
    ASSERT_EQ(avi_sdk_NewAVIndex(&owner_), 0u);
    uint32_t word = 0;
    uint16_t count = 0;
    uint32_t flag = 7;
    // 0x800E means that the index exists but isn't ready, as opposed to 0x8004 where there is no
    // engine.
    EXPECT_EQ(avi_sdk_GetHeaderFlags(&owner_, &word), 0x800Eu);
    EXPECT_EQ(avi_sdk_GetBytePairCount(&owner_, &count), 0x800Eu);
    EXPECT_EQ(avi_sdk_SetDefaultTimeZone(&owner_, 60), 0x800Eu);
    EXPECT_EQ(avi_sdk_HasExtDataTable(&owner_, &flag), 0x800Eu);
    EXPECT_EQ(flag, 0u) << "the flag of a failed call";
}

}  // namespace index_values_test
