// The editor's look at the index as a whole, on a sandbox index: the header of a property
// file and the check of both files against the set definition, the final write of a
// pending edit read back from the written file, an entry's thumbnail data, the number of a
// mark across the MPLS entries, and the refusals of the growth operations.
#include <filesystem>
#include <fstream>
#include <string>

#include "avindex/agent/tests/avi_editor_case.h"

namespace edit_header_test {

class AviEditHeader : public AviEditorCase {
protected:
    // The identity and values of the medium's own index in the open index object.
    void own_identity() {
        const CS_AviSetSpec* spec = CS_AviSetDef::GetSetSpec();
        ASSERT_EQ(qmf_AviApi_SetIndexLabel(index(), spec->indexInfoCode, spec->indexInfoName), 0u);
    }
    // Empty index files in "AVF_INFO" (the names given; "" none).
    void files(const char* orig, const char* bkup, const char* thumb) {
        std::filesystem::create_directories(sys::host_path(root_ + "/AVF_INFO"));
        for (const char* name : {orig, bkup, thumb})
            if (*name != '\0') {
                const std::string host = sys::host_path(root_ + "/AVF_INFO/" + name);
                std::ofstream(host).close();
                std::filesystem::resize_file(host, 4096);
            }
    }
    // A still registered in the index: a content the relations may take.
    qmf_AviEntryId content(uint8_t second) {
        const avi_StillDescription d{640, 480, 4096};
        avi_ContentRegInfo info{};
        EXPECT_EQ(avi_edit_MakeStillRegInfo(editor_, &d, "\x02" "100MSDCF/DSC00001.JPG", &info), 0u);
        const avi_DateTime local{540, 2009, 3, 5, 12, 0, second};
        const avi_ContentDateTimes dates{local, local, local, local, local};
        avi_ContentTimes times{};
        EXPECT_EQ(avi_edit_MakeContentTimes(editor_, &dates, &times), 0u);
        qmf_AviEntryId entry = 0;
        avi_ContentPosition id{};
        uint8_t created = 0;
        EXPECT_EQ(avi_edit_RegisterContent(editor_, &info, &local, &times, 0, &entry, &id, &created), 0u);
        return entry;
    }
};

TEST_F(AviEditHeader, TheHeaderIsReadWholeWithTheBackupSwitchKeptAsItWas) {
    ASSERT_EQ(qmf_AviApi_SetModifierOwnerId(index(), 0x0321), 0u);
    ASSERT_EQ(qmf_AviApi_SetIndexLabel(index(), 0x06FF, reinterpret_cast<const uint8_t*>("0123456789ABCDEF")), 0u);
    ASSERT_EQ(qmf_AviApi_SetListOrderMode(index(), 2), 0u);
    ASSERT_EQ(qmf_AviApi_AddCodePair(index(), 4, 0x44), 0u);
    ASSERT_EQ(qmf_AviApi_AddCodePair(index(), 18, 0x12), 0u);
    qmf_AviFile* orig = avi_edit_GetOrigPropHandle(editor_);
    ASSERT_NE(orig, nullptr);
    EXPECT_EQ(orig, avi_man_GetOrigPropHandle(editor_->head.pAviFileMan));
    EXPECT_EQ(orig->backupSwitch, 1u) << "the editor registers the original's writes";
    avi_PropFileHeader header;
    std::memset(&header, 0x5A, sizeof header);
    ASSERT_EQ(avi_edit_ReadPropFileHeader(editor_, orig, &header), 0u);
    EXPECT_EQ(header.read, 1u);
    EXPECT_EQ(header.complete, 1u);
    EXPECT_EQ(header.formatVersion, 2u);
    EXPECT_EQ(header.ownerId, 0x0321u);
    EXPECT_EQ(header.identityCode, 0x06FFu);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(header.identifier), 16), "0123456789ABCDEF");
    EXPECT_EQ(header.formatBytes[0], 2u);
    EXPECT_EQ(header.formatBytes[1], 0u);
    const uint8_t kinds[4] = {0, 0x44, 0, 0x12};  // kinds 2, 4, 17, 18: a kind without a value reads 0
    for (int i = 0; i < 4; ++i) EXPECT_EQ(header.kindValues[i], kinds[i]) << i;
    EXPECT_EQ(orig->backupSwitch, 1u) << "the registration switch is back on";

    // Without an index object the reads are not available: success with nothing read.
    avi_sdk_DeleteAVIndex(&owner_);
    editor_->head.aviHandle = nullptr;
    ASSERT_EQ(avi_edit_ReadPropFileHeader(editor_, orig, &header), 0u);
    EXPECT_EQ(header.read, 0u);
    EXPECT_EQ(header.complete, 0u);
    EXPECT_EQ(orig->backupSwitch, 1u);
    uint32_t found = 9, figures[4] = {9, 9, 9, 9};
    EXPECT_EQ(avi_edit_GetUsedLengthInfo(editor_, &found, &figures[0], &figures[1], &figures[2], &figures[3]), 0u);
    EXPECT_EQ(found, 0u);
    for (uint32_t f : figures) EXPECT_EQ(f, 0u);
    EXPECT_EQ(avi_edit_WriteIndex(editor_, 1234), 0u) << "no index: nothing to write";

    EXPECT_EQ(avi_edit_ReadPropFileHeader(editor_, orig, nullptr), AVI_ERR_INTERNAL);
    EXPECT_EQ(avi_edit_ReadPropFileHeader(nullptr, orig, &header), AVI_ERR_NULL_HANDLE);
    EXPECT_EQ(avi_edit_GetOrigPropHandle(nullptr), nullptr);
}

TEST_F(AviEditHeader, BothPropertyFilesMustExistAndCarryTheSetDefinitionsIdentity) {
    const CS_AviSetSpec* spec = CS_AviSetDef::GetSetSpec();
    uint8_t other[16];
    std::memcpy(other, spec->indexInfoName, sizeof other);
    other[15] ^= 1;
    struct {
        const char* orig;
        const char* bkup;
        uint16_t code;
        const uint8_t* identifier;
        uint32_t valid;
    } cases[] = {
        {"", "", spec->indexInfoCode, spec->indexInfoName, 0},
        {"AVIN0001.INP", "", spec->indexInfoCode, spec->indexInfoName, 0},
        {"", "AVIN0001.BNP", spec->indexInfoCode, spec->indexInfoName, 0},
        {"AVIN0001.INP", "AVIN0001.BNP", spec->indexInfoCode, spec->indexInfoName, 1},
        {"AVIN0001.INP", "AVIN0001.BNP", static_cast<uint16_t>(spec->indexInfoCode + 1), spec->indexInfoName, 0},
        {"AVIN0001.INP", "AVIN0001.BNP", spec->indexInfoCode, other, 0},
    };
    for (const auto& c : cases) {
        std::filesystem::remove_all(sys::host_path(root_ + "/AVF_INFO"));
        files(c.orig, c.bkup, "");
        ASSERT_EQ(qmf_AviApi_SetIndexLabel(index(), c.code, c.identifier), 0u);
        avi_cache_SetPropFilesValid(editor_->values.pEntryCache, 7);
        uint32_t valid = 9;
        EXPECT_EQ(avi_edit_ArePropFilesValid(editor_, &valid), 0u) << c.orig << "|" << c.bkup;
        EXPECT_EQ(valid, c.valid) << c.orig << "|" << c.bkup << " " << c.code;
        EXPECT_EQ(avi_cache_GetPropFilesValid(editor_->values.pEntryCache), c.valid);
    }
    // A folder in place of the backup file is no valid file either.
    std::filesystem::remove_all(sys::host_path(root_ + "/AVF_INFO"));
    files("AVIN0001.INP", "", "");
    std::filesystem::create_directories(sys::host_path(root_ + "/AVF_INFO/AVIN0001.BNP"));
    own_identity();
    uint32_t valid = 9;
    EXPECT_EQ(avi_edit_ArePropFilesValid(editor_, &valid), 0u);
    EXPECT_EQ(valid, 0u);
    EXPECT_EQ(avi_edit_ArePropFilesValid(nullptr, &valid), AVI_ERR_NULL_HANDLE);
}

TEST_F(AviEditHeader, TheWriteStoresTimeOwnerAndClearedFlagsAndReachesTheFile) {
    ASSERT_EQ(qmf_AviApi_SetModifierOwnerId(index(), 0x0777), 0u);
    ASSERT_EQ(qmf_AviApi_SetIndexFlagLow(index(), 0x5A5A), 0u);
    ASSERT_EQ(avi_edit_WriteIndex(editor_, 0x12345678), 0u);
    // Read back from the file into a new index object.
    qmf_avi_FClose(&file_);
    avi_sdk_DeleteAVIndex(&owner_);
    editor_->head.aviHandle = nullptr;
    ASSERT_EQ(qmf_avi_FOpen(path_.c_str(), &file_, QMF_AVI_OPEN_UPDATE), 0u);
    ASSERT_EQ(avi_sdk_NewAVIndex(&owner_), 0u);
    ASSERT_EQ(avi_sdk_ReadPropFile(&owner_, &file_, 512, &area_), 0u);
    uint32_t time = 0, flags = 9;
    uint16_t ownerId = 0;
    EXPECT_EQ(qmf_AviApi_GetIndexModificationTime(index(), &time), 0u);
    EXPECT_EQ(time, 0x12345678u);
    EXPECT_EQ(qmf_AviApi_GetModifierOwnerId(index(), &ownerId), 0u);
    EXPECT_EQ(ownerId, 0x0101u) << "the set definition's owner";
    EXPECT_EQ(qmf_AviApi_GetIndexFlagLow(index(), &flags), 0u);
    EXPECT_EQ(flags, 0u);
    EXPECT_EQ(avi_edit_WriteIndex(nullptr, 1), AVI_ERR_NULL_HANDLE);
}

TEST_F(AviEditHeader, ThumbnailDataIsReadAsFarAsTheBufferTakesIt) {
    // The index's thumbnail area, in a thumbnail picture file of its own.
    // (the editor makes its index object with thumbnail picture files off: a new one here)
    qmf_avi_FClose(&file_);
    avi_sdk_DeleteAVIndex(&owner_);
    editor_->head.aviHandle = nullptr;
    ASSERT_EQ(avi_sdk_NewAVIndex(&owner_), 0u);
    ASSERT_EQ(avi_sdk_SetThumbPictFileAccessFlag(&owner_, 1), 0u);
    ASSERT_EQ(qmf_avi_FOpen(path_.c_str(), &file_, QMF_AVI_OPEN_CREATE), 0u);
    ASSERT_EQ(avi_sdk_CreateAVIndex(&owner_, &file_, "AVIN0001.INP", &format_, 0x7FFF, 32, 512, &area_, 1, 0), 0u);
    ASSERT_EQ(qmf_AviApi_CreateRecordRegistry(index(), 1, &info_), 0u);
    avi_cache_SetProfileInfo(editor_->values.pEntryCache, info_);
    const qmf_AviPictureFormat format{1, 2, 3, 4};
    uint32_t area = 0;
    ASSERT_EQ(qmf_AviApi_CreateThumbPictFile(index(), open_new("thumb"), reinterpret_cast<const uint8_t*>("AVIN0001.INT"),
                                             &format, 16, 8, &area_, 4, &area),
              0u);
    const qmf_AviEntryId entry = content(1);
    ASSERT_NE(entry, 0u);
    ASSERT_EQ(qmf_AviApi_CreateThumbnailData(index(), entry, area, 0, nullptr), 0u);
    uint8_t data[300];
    for (int i = 0; i < 300; ++i) data[i] = static_cast<uint8_t>(i * 7);
    struct {
        uint32_t stored, buffer;
        uint32_t found, read, complete;
    } cases[] = {
        {0, 100, 0, 0, 0},      // none stored
        {300, 400, 1, 300, 1},  // all of it fits
        {300, 300, 1, 300, 1},
        {300, 120, 1, 120, 0},  // the buffer's worth
        {300, 0, 1, 0, 0},
    };
    for (const auto& c : cases) {
        uint32_t size = 0;
        ASSERT_EQ(qmf_AviApi_GetThumbnailDataSize(index(), entry, &size), 0u);
        if (size != 0) { ASSERT_EQ(qmf_AviApi_DeleteThumbnailData(index(), entry, 0, size), 0u); }
        if (c.stored != 0) { ASSERT_EQ(qmf_AviApi_WriteThumbnailData(index(), entry, 0, c.stored, data), 0u); }
        uint8_t out[400] = {};
        uint32_t found = 9, total = 9, complete = 9, read = 9;
        ASSERT_EQ(avi_edit_GetThumbData(editor_, entry, c.buffer, &found, &total, &complete, &read, out), 0u)
            << c.stored << " " << c.buffer;
        EXPECT_EQ(found, c.found);
        EXPECT_EQ(total, c.stored);
        EXPECT_EQ(read, c.read);
        EXPECT_EQ(complete, c.complete);
        EXPECT_EQ(std::memcmp(out, data, c.read), 0);
        EXPECT_EQ(out[c.read], 0u) << "nothing past the read size";
    }
    uint32_t found = 9;
    EXPECT_EQ(avi_edit_GetThumbData(nullptr, entry, 10, &found, nullptr, nullptr, nullptr, nullptr),
              AVI_ERR_NULL_HANDLE);
    EXPECT_EQ(found, 0u);
}

TEST_F(AviEditHeader, AMarksNumberCountsTheMarksOfTheMplsEntriesBeforeItsOwn) {
    const qmf_AviEntryId first = content(1), second = content(2);
    const qmf_AviEntryId marks[4] = {content(3), content(4), content(5), content(6)};
    const qmf_AviEntryId stray = content(7);
    // The first MPLS entry holds two marks, the second the other two; the cache counts
    // three marks before the second (the cache's numbering, not the index's).
    ASSERT_EQ(qmf_AviApi_AppendReferenceEntry(index(), first, marks[0]), 0u);
    ASSERT_EQ(qmf_AviApi_AppendReferenceEntry(index(), first, marks[1]), 0u);
    ASSERT_EQ(qmf_AviApi_AppendReferenceEntry(index(), second, marks[2]), 0u);
    ASSERT_EQ(qmf_AviApi_AppendReferenceEntry(index(), second, marks[3]), 0u);
    ASSERT_EQ(avi_cache_AppendMplsEntry(editor_->values.pEntryCache, first, 1, 3), 0u);
    ASSERT_EQ(avi_cache_AppendMplsEntry(editor_->values.pEntryCache, second, 2, 2), 0u);
    struct {
        qmf_AviEntryId mark;
        uint32_t result, number;
        qmf_AviEntryId mpls;
    } cases[] = {
        {marks[0], 0, 1, first}, {marks[1], 0, 2, first}, {marks[2], 0, 4, second}, {marks[3], 0, 5, second},
        {stray, AVI_ERR_NOT_ONE, 0, 0},  // referenced by none
    };
    for (const auto& c : cases) {
        uint32_t number = 9;
        qmf_AviEntryId mpls = 9;
        EXPECT_EQ(avi_edit_GetMarkNumber(editor_, c.mark, &number, &mpls), c.result) << c.mark;
        EXPECT_EQ(number, c.number) << c.mark;
        EXPECT_EQ(mpls, c.mpls) << c.mark;
    }
    // Referenced by two entries: not the index the editor expects.
    ASSERT_EQ(qmf_AviApi_AppendReferenceEntry(index(), first, marks[3]), 0u);
    uint32_t number = 9;
    EXPECT_EQ(avi_edit_GetMarkNumber(editor_, marks[3], &number, nullptr), AVI_ERR_UNEXPECTED);
    EXPECT_EQ(number, 0u);
    // An MPLS entry the cache does not hold has no mark base.
    ASSERT_EQ(qmf_AviApi_AppendReferenceEntry(index(), stray, first), 0u);
    EXPECT_EQ(avi_edit_GetMarkNumber(editor_, first, &number, nullptr), AVI_ERR_INTERNAL);
}

TEST_F(AviEditHeader, TheGrowthNeedsAllThreeFilesAndTheThumbnailReadsItsFileRecord) {
    constexpr uint32_t kNoThumbnailTable = 0x800C;
    struct {
        const char* orig;
        const char* bkup;
        const char* thumb;
        uint32_t check, grow;
    } cases[] = {
        {"", "", "", AVI_ERR_INTERNAL, AVI_ERR_INTERNAL},
        {"AVIN0001.INP", "AVIN0001.BNP", "", AVI_ERR_INTERNAL, AVI_ERR_INTERNAL},
        // with the thumbnail picture file there, the growth reaches the index, whose
        // thumbnail table the case does not make: the library's bad file index (12)
        {"", "AVIN0001.BNP", "AVIN0001.INT", AVI_ERR_INTERNAL, kNoThumbnailTable},
        {"AVIN0001.INP", "", "AVIN0001.INT", AVI_ERR_INTERNAL, kNoThumbnailTable},
        // every file there: a sandbox folder's free space is not known to the file
        // interface
        {"AVIN0001.INP", "AVIN0001.BNP", "AVIN0001.INT", INT_ERCD_INTERNAL, kNoThumbnailTable},
    };
    for (const auto& c : cases) {
        std::filesystem::remove_all(sys::host_path(root_ + "/AVF_INFO"));
        files(c.orig, c.bkup, c.thumb);
        avi_cache_SetGrowthState(editor_->values.pEntryCache, 7);
        uint32_t state = 9, blocks = 9, slots = 9;
        EXPECT_EQ(avi_edit_CheckGrowth(editor_, &state, &blocks, &slots), c.check) << c.orig << c.bkup << c.thumb;
        EXPECT_EQ(state, 0u);
        EXPECT_EQ(blocks, 0u);
        EXPECT_EQ(slots, 0u);
        EXPECT_EQ(avi_edit_GrowFiles(editor_, 1, 1), c.grow) << c.orig << c.bkup << c.thumb;
        EXPECT_EQ(avi_cache_GetGrowthState(editor_->values.pEntryCache), 7u) << "kept on a failure";
    }
    EXPECT_EQ(avi_edit_CheckGrowth(nullptr, nullptr, nullptr, nullptr), AVI_ERR_NULL_HANDLE);
    EXPECT_EQ(avi_edit_GrowFiles(nullptr, 0, 0), AVI_ERR_NULL_HANDLE);
    // The thumbnail picture file's record comes from the index, which has no thumbnail
    // table: nothing found, nothing read.
    uint32_t found = 9, length = 9, complete = 9, read = 9;
    uint8_t buffer[16];
    EXPECT_EQ(avi_edit_ReadThumbPicture(editor_, 1, sizeof buffer, &found, &length, &complete, &read, buffer),
              0x800Cu);
    EXPECT_EQ(found + length + complete + read, 0u);
    EXPECT_EQ(avi_edit_ReadThumbPicture(nullptr, 1, 0, &found, nullptr, nullptr, nullptr, nullptr),
              AVI_ERR_NULL_HANDLE);
}

}  // namespace edit_header_test
