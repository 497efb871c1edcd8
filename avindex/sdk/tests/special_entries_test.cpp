// The SDK's wrappers of the single entries, thumbnail data and extension data on an
// editor's new index: a second single entry refused, the profile records counted from 1,
// an entry's thumbnail data set, written past its end, cut and cleared in a thumbnail
// file, and its extension items set for a registered owner, written past their end, cut,
// locked and cleared; the auxiliary entry's items are its owners' names by key.
#include <cstring>

#include "avindex/sdk/tests/avi_sdk_tree_case.h"

namespace special_entries_test {

// Exercises entries that may exist once per index, and the thumbnail and extension data kept in
// files beside the property file. The base class makes the index and the usual entries, while the
// two files here are opened by the cases that need them. Data cases follow one path: set, write
// past the end, read back, cut, clear. Reads and cuts must stay within the current length, but a
// write may go beyond it and makes the record longer. Teardown runs index first, then these files,
// then the base class.
class AviSdkSpecialEntries : public AviSdkTreeCase {
protected:
    void TearDown() override {
        // The index goes before the files it reads from.
        avi_sdk_DeleteAVIndex(&owner_);
        // The index is deleted by now, so the editor must not still name it when the base class
        // tears down.
        if (editor_ != nullptr) editor_->head.aviHandle = nullptr;
        // A file that no case opened keeps the null handle from its empty initializer and is
        // skipped.
        for (qmf_AviFile* f : {&thumb_, &ext_})
            if (f->handle != nullptr) qmf_avi_FClose(f);
        AviSdkTreeCase::TearDown();
    }
    qmf_AviFile thumb_{}, ext_{};
};

TEST_F(AviSdkSpecialEntries, EachSingleEntryIsMadeOnceAndItsRecordsCountFromOne) {
    qmf_AviEntryId again = 9, named = 0;
    EXPECT_EQ(avi_sdk_CreateProfileInfoEntry(&owner_, nullptr, &again), 0x801Bu) << "the case made one";
    ASSERT_EQ(avi_sdk_GetProfileInfoEntry(&owner_, &named), 0u);
    EXPECT_EQ(named, info_) << "the first one stays";
    // The bytes not listed are zero, so the whole 96-byte record has defined content.
    const uint8_t record[96] = {1, 2, 3};
    ASSERT_EQ(avi_sdk_AddProfileData(&owner_, info_, record), 0u);
    uint16_t count = 0;
    ASSERT_EQ(avi_sdk_GetProfileDataCount(&owner_, info_, &count), 0u);
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(avi_sdk_DeleteProfileInfoEntry(&owner_, info_), 0x800Du) << "it holds a record";
    qmf_AviEntryId aux = 0, aux2 = 0;
    ASSERT_EQ(avi_sdk_CreateAuxiliaryEntry(&owner_, nullptr, &aux), 0u);
    EXPECT_EQ(avi_sdk_CreateAuxiliaryEntry(&owner_, nullptr, &aux2), 0x801Bu);
    // The limit is one at a time, not one per index for good: after the delete a new entry is
    // accepted.
    ASSERT_EQ(avi_sdk_DeleteAuxiliaryEntry(&owner_, aux), 0u);
    ASSERT_EQ(avi_sdk_CreateAuxiliaryEntry(&owner_, nullptr, &aux2), 0u) << "made again after its delete";
}

TEST_F(AviSdkSpecialEntries, ThumbnailDataIsSetWrittenCutAndClearedInItsFile) {
    // The index made again with its thumbnail picture files on, and a thumbnail file.
    avi_sdk_DeleteAVIndex(&owner_);
    // The old index is gone, so the handle to it is cleared and its property file closed before
    // the same path is created afresh.
    editor_->head.aviHandle = nullptr;
    qmf_avi_FClose(&file_);
    ASSERT_EQ(avi_sdk_NewAVIndex(&owner_), 0u);
    // The setting is made on the new index object, between making the object and creating the
    // index in it.
    ASSERT_EQ(avi_sdk_SetThumbPictFileAccessFlag(&owner_, 1), 0u);
    ASSERT_EQ(qmf_avi_FOpen(path_.c_str(), &file_, QMF_AVI_OPEN_CREATE), 0u);
    ASSERT_EQ(avi_sdk_CreateAVIndex(&owner_, &file_, "AVIN0001.INP", &format_, 0x7FFF, 32, 512, &area_, 1, 0), 0u);
    ASSERT_EQ(qmf_avi_FOpen((folder_ + "/AVIN0001.INT").c_str(), &thumb_, QMF_AVI_OPEN_CREATE), 0u);
    const qmf_AviPictureFormat format{1, 2, 3, 4};
    uint32_t area = 0;
    ASSERT_EQ(qmf_AviApi_CreateThumbPictFile(index(), &thumb_, reinterpret_cast<const uint8_t*>("AVIN0001.INT"),
                                             &format, 16, 8, &area_, 4, &area),
              0u);
    qmf_AviEntryId root = 0, top = 0, folder = 0, content = 0;
    // Entries the base class made belonged to the deleted index. Root, folders and content are
    // therefore looked up or made again here, and root_ or stills_ must not be used in this case.
    ASSERT_EQ(avi_sdk_GetRootEntry(&owner_, &root), 0u);
    ASSERT_EQ(avi_sdk_CreateFolderEntry(&owner_, root, 1, 17, 1, 0x7FFF, 1, &top), 0u);
    ASSERT_EQ(avi_sdk_CreateFolderEntry(&owner_, top, 1, 34, 3, 0x7FFF, 1, &folder), 0u);
    ASSERT_EQ(avi_sdk_AppendType12Entry(&owner_, folder, 2, 2, 2, 2, 0, 0, 0x7FFF, 1, &content), 0u);
    // The bytes run from 0xA0 to 0xC7, all different and none zero, so a shift by one shows and
    // the zeros of a filled gap cannot be mistaken for data.
    uint8_t data[40];
    for (int i = 0; i < 40; ++i) data[i] = static_cast<uint8_t>(0xA0 + i);
    // Thumbnail files are numbered from 1 and one was made, so 0 and 2 lie just outside on either
    // side.
    EXPECT_EQ(avi_sdk_SetThumbnailData(&owner_, content, 0, 10, data), 0x800Cu) << "no file 0";
    EXPECT_EQ(avi_sdk_SetThumbnailData(&owner_, content, 2, 10, data), 0x800Cu) << "one file only";
    ASSERT_EQ(avi_sdk_SetThumbnailData(&owner_, content, 1, 10, data), 0u);
    // The source starts one byte further on, so each position gets a new value and anything left
    // of the first ten bytes would be seen in the comparison below.
    ASSERT_EQ(avi_sdk_SetThumbnailData(&owner_, content, 1, 12, data + 1), 0u) << "replaced whole";
    uint32_t size = 0;
    ASSERT_EQ(avi_sdk_GetThumbnailDataSize(&owner_, content, &size), 0u);
    EXPECT_EQ(size, 12u);
    uint16_t sub = 0;
    ASSERT_EQ(avi_sdk_GetEntrySubType(&owner_, content, &sub), 0u);
    EXPECT_EQ(sub, 1u) << "the thumbnail file in the type word";
    // A write past the end: the gap filled with zeros.
    ASSERT_EQ(avi_sdk_WriteThumbnailData(&owner_, content, 20, 4, data), 0u);
    ASSERT_EQ(avi_sdk_GetThumbnailDataSize(&owner_, content, &size), 0u);
    EXPECT_EQ(size, 24u);
    uint8_t back[24] = {};
    ASSERT_EQ(avi_sdk_ReadThumbnailData(&owner_, content, 0, 24, back), 0u);
    EXPECT_EQ(std::memcmp(back, data + 1, 12), 0);
    for (int i = 12; i < 20; ++i) EXPECT_EQ(back[i], 0u) << i;
    EXPECT_EQ(std::memcmp(back + 20, data, 4), 0);
    // A cut closes up the record: 24 less 20 leaves 4, the bytes written at 20, which now start at
    // 0.
    ASSERT_EQ(avi_sdk_DeleteThumbnailDataRange(&owner_, content, 0, 20), 0u);
    ASSERT_EQ(avi_sdk_GetThumbnailDataSize(&owner_, content, &size), 0u);
    EXPECT_EQ(size, 4u);
    // Starting at 2 and cutting 3 would end at 5, past the 4 bytes left. The range is refused, not
    // shortened.
    EXPECT_EQ(avi_sdk_DeleteThumbnailDataRange(&owner_, content, 2, 3), 0x800Cu);
    uint32_t used = 0, filled = 0, block = 0;
    ASSERT_EQ(avi_sdk_GetEntryUsedBlockCount(&owner_, content, &used), 0u);
    ASSERT_EQ(avi_sdk_GetEntryFilledBlockCount(&owner_, content, &filled), 0u);
    // The exact number of blocks is left open. What must hold is that data takes at least one
    // block and that no more are filled than used.
    EXPECT_GE(used, 1u);
    EXPECT_GE(used, filled);
    ASSERT_EQ(avi_sdk_GetEntryBlockList(&owner_, content, 0, 1, &block), 0u);
    // Positions run from 0 to used - 1, so asking at used is the first one outside.
    EXPECT_EQ(avi_sdk_GetEntryBlockList(&owner_, content, used, 1, &block), 0x800Cu);
    uint32_t link = 0;
    ASSERT_EQ(avi_sdk_GetEntryTag1Value(&owner_, content, &link), 0u);
    EXPECT_NE(link, 0u) << "the head block carries thumbnail data";
    // Clearing gives up the blocks along with the data. Afterwards both questions still succeed
    // and answer 0, so a content without a thumbnail is no error.
    ASSERT_EQ(avi_sdk_ClearEntryThumbnailData(&owner_, content), 0u);
    ASSERT_EQ(avi_sdk_GetEntryUsedBlockCount(&owner_, content, &used), 0u);
    EXPECT_EQ(used, 0u);
    ASSERT_EQ(avi_sdk_GetThumbnailDataSize(&owner_, content, &size), 0u);
    EXPECT_EQ(size, 0u);
}

TEST_F(AviSdkSpecialEntries, ExtensionItemsAreKeptForARegisteredOwnerAndLocked) {
    ASSERT_EQ(qmf_avi_FOpen((folder_ + "/AVIN0001.EXT").c_str(), &ext_, QMF_AVI_OPEN_CREATE), 0u);
    ASSERT_EQ(qmf_AviApi_CreateExtensionFile(index(), &ext_, reinterpret_cast<const uint8_t*>("AVIN0001.EXT"), 256, 4,
                                             &area_, 1),
              0u);
    const qmf_AviEntryId s = still(stills_, 100);
    uint16_t count = 9;
    ASSERT_EQ(avi_sdk_GetExtDataKeyCount(&owner_, s, &count), 0u);
    EXPECT_EQ(count, 0u) << "no extension data";
    // The first number is the owner and the 10 is the length of the data, since SetExtData takes
    // no other. The descriptor keeps its 10 while the record grows to 44, because the later
    // writes, reads and cuts go by their own offset and length.
    qmf_AviExtItemDescriptor key{{0x55C4, 0x0123, 7, 0}, 10};
    uint8_t ten[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    EXPECT_EQ(avi_sdk_SetExtData(&owner_, s, &key, ten), 0x8019u) << "no owner registered";
    qmf_AviEntryId owners = 0;
    ASSERT_EQ(avi_sdk_CreateAuxiliaryEntry(&owner_, nullptr, &owners), 0u);
    const qmf_AviTextItemKey name{0x55C4, 1, 0};
    // An owner is registered by giving it an item in the auxiliary entry, here under the same
    // 0x55C4 and without a text. After that the very call that failed with 0x8019 succeeds.
    ASSERT_EQ(qmf_AviApi_SetExtensionOwnerName(index(), owners, &name, nullptr), 0u);
    ASSERT_EQ(avi_sdk_SetExtData(&owner_, s, &key, ten), 0u);
    // Four bytes at 40 of ten: a record of 44 whose bytes 10-39 are 0.
    const uint8_t four[4] = {0xF1, 0xF2, 0xF3, 0xF4};
    ASSERT_EQ(avi_sdk_WriteExtData(&owner_, s, &key, 40, 4, four), 0u);
    qmf_AviExtItemInfo info[1] = {};
    ASSERT_EQ(avi_sdk_GetExtDataKeyCount(&owner_, s, &count), 0u);
    ASSERT_EQ(count, 1u);
    // The wrapper takes a plain pointer to 32-bit words, so the compiler cannot check the array.
    // It must have room for one whole info record per item asked for.
    ASSERT_EQ(avi_sdk_GetExtDataKeyList(&owner_, s, 0, 1, reinterpret_cast<uint32_t*>(info)), 0u);
    EXPECT_EQ(info[0].owner, 0x55C4u);
    EXPECT_EQ(info[0].dataLength, 44u);
    uint8_t back[44] = {};
    ASSERT_EQ(avi_sdk_ReadExtData(&owner_, s, &key, 0, 44, back), 0u);
    EXPECT_EQ(std::memcmp(back, ten, 10), 0);
    for (int i = 10; i < 40; ++i) EXPECT_EQ(back[i], 0u) << i;
    EXPECT_EQ(std::memcmp(back + 40, four, 4), 0);
    // The cut removes exactly the zero gap: 44 less 30 leaves 14, and the four bytes move from 40
    // down to 10.
    ASSERT_EQ(avi_sdk_DeleteExtDataRange(&owner_, s, &key, 10, 30), 0u);
    ASSERT_EQ(avi_sdk_ReadExtData(&owner_, s, &key, 0, 14, back), 0u);
    EXPECT_EQ(std::memcmp(back + 10, four, 4), 0);
    // One byte more than the 14 that are left is refused outright.
    EXPECT_EQ(avi_sdk_ReadExtData(&owner_, s, &key, 0, 15, back), 0x800Cu);
    uint32_t locked = 7;
    ASSERT_EQ(avi_sdk_GetExtDataLock(&owner_, s, &key, &locked), 0u);
    EXPECT_EQ(locked, 0u);
    ASSERT_EQ(avi_sdk_SetExtDataLock(&owner_, s, &key, 1), 0u);
    ASSERT_EQ(avi_sdk_GetExtDataLock(&owner_, s, &key, &locked), 0u);
    EXPECT_EQ(locked, 1u);
    // The three calls run while this table is being built, in the order written. The loop below
    // merely compares their codes, so the record must be locked before the table and unlocked
    // after it.
    struct {
        const char* name;
        uint32_t code;
    } refused[] = {
        {"write", avi_sdk_WriteExtData(&owner_, s, &key, 0, 4, four)},
        {"set", avi_sdk_SetExtData(&owner_, s, &key, ten)},
        {"cut", avi_sdk_DeleteExtDataRange(&owner_, s, &key, 0, 1)},
    };
    for (const auto& c : refused) EXPECT_EQ(c.code, 0x800Du) << c.name << " of a locked record";
    // A lock does not stop reading. This one read covers all three refusals: the write and the cut
    // would have changed the first ten bytes, and the set would have left 10 bytes, too few for a
    // read of 14.
    ASSERT_EQ(avi_sdk_ReadExtData(&owner_, s, &key, 0, 14, back), 0u);
    EXPECT_EQ(std::memcmp(back, ten, 10), 0) << "the locked record unchanged";
    ASSERT_EQ(avi_sdk_SetExtDataLock(&owner_, s, &key, 0), 0u);
    ASSERT_EQ(avi_sdk_DeleteExtData(&owner_, s, &key), 0u);
    ASSERT_EQ(avi_sdk_DeleteExtData(&owner_, s, &key), 0u) << "absent already: nothing";
    ASSERT_EQ(avi_sdk_GetExtDataKeyCount(&owner_, s, &count), 0u);
    EXPECT_EQ(count, 0u);
    // An item is put back first, because the count is already 0 and the clear would otherwise
    // prove nothing.
    ASSERT_EQ(avi_sdk_SetExtData(&owner_, s, &key, ten), 0u);
    ASSERT_EQ(avi_sdk_ClearEntryExtData(&owner_, s), 0u);
    ASSERT_EQ(avi_sdk_GetExtDataKeyCount(&owner_, s, &count), 0u);
    EXPECT_EQ(count, 0u) << "its extension data released";
}

TEST_F(AviSdkSpecialEntries, TheAuxiliaryEntrysItemsAreItsOwnersNamesByKey) {
    qmf_AviEntryId aux = 0;
    ASSERT_EQ(avi_sdk_CreateAuxiliaryEntry(&owner_, nullptr, &aux), 0u);
    uint16_t count = 9;
    ASSERT_EQ(avi_sdk_GetAuxiliaryItemCount(&owner_, aux, &count), 0u);
    EXPECT_EQ(count, 0u);
    // Two keys share the owner 0x1111 and differ in their second number, and the third has another
    // owner. That allows a removal by key and a removal by owner to be told apart.
    const qmf_AviTextItemKey a{0x1111, 1, 1}, b{0x1111, 2, 1}, c{0x2222, 1, 1};
    const uint16_t name[] = {'C', 'a', 'm', 0};
    // The text is the same each time, so three items in the count show that the whole key keeps
    // them separate.
    for (const qmf_AviTextItemKey* k : {&a, &b, &c}) ASSERT_EQ(avi_sdk_SetAuxiliaryItem(&owner_, aux, k, name), 0u);
    ASSERT_EQ(avi_sdk_GetAuxiliaryItemCount(&owner_, aux, &count), 0u);
    EXPECT_EQ(count, 3u);
    qmf_AviTextItemInfo listed[3] = {};
    ASSERT_EQ(avi_sdk_GetAuxiliaryItemList(&owner_, aux, 0, 3, reinterpret_cast<uint32_t*>(listed)), 0u);
    // Owners are counted instead of compared place by place, so the check does not depend on the
    // order of the list.
    uint32_t owners1111 = 0;
    for (const auto& i : listed) {
        owners1111 += i.owner == 0x1111 ? 1 : 0;
        EXPECT_EQ(i.textLength, 8u) << "four units with the terminator";
    }
    EXPECT_EQ(owners1111, 2u);
    uint8_t text[32];
    // The stored text begins and ends with zero bytes. Filling the buffer with 0xEE makes sure
    // those zeros came from the call.
    std::memset(text, 0xEE, sizeof text);
    ASSERT_EQ(avi_sdk_GetAuxiliaryItem(&owner_, aux, &b, text), 0u);
    // The name went in as 16-bit units of the host, but comes back with the high byte first, so
    // 'C' reads as 0 and then 'C'. A caller must convert before using it as text.
    const uint8_t stored[8] = {0, 'C', 0, 'a', 0, 'm', 0, 0};
    EXPECT_EQ(std::memcmp(text, stored, sizeof stored), 0) << "big-endian units as stored";

    // The key record's item goes, then every item of an owner.
    ASSERT_EQ(avi_sdk_SetAuxiliaryRecord(&owner_, aux, &a), 0u);
    // Three items less the one under key a leaves those of b and c.
    ASSERT_EQ(avi_sdk_GetAuxiliaryItemCount(&owner_, aux, &count), 0u);
    EXPECT_EQ(count, 2u);
    // This call takes an owner's number and drops the items under it. Owner 0x2222 has just the
    // one of c, so two become one.
    ASSERT_EQ(avi_sdk_SetAuxiliaryValue(&owner_, aux, 0x2222), 0u);
    ASSERT_EQ(avi_sdk_GetAuxiliaryItemCount(&owner_, aux, &count), 0u);
    EXPECT_EQ(count, 1u);
    ASSERT_EQ(avi_sdk_GetAuxiliaryItemList(&owner_, aux, 0, 1, reinterpret_cast<uint32_t*>(listed)), 0u);
    // The item left is that of b: owner 0x1111, with the 2 from its key read back as the type.
    EXPECT_EQ(listed[0].owner, 0x1111u);
    EXPECT_EQ(listed[0].type, 2u);
    // An entry of the wrong kind is refused with some error, and the call after it shows that a
    // missing owner has its own code, 0x8004.
    EXPECT_NE(avi_sdk_GetAuxiliaryItemCount(&owner_, stills_, &count), 0u) << "a folder is no auxiliary entry";
    EXPECT_EQ(avi_sdk_GetAuxiliaryItemCount(nullptr, aux, &count), 0x8004u);
}

}  // namespace special_entries_test
