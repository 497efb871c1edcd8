// The repairer's index open on a sandbox folder: the file state choosing the file the index
// is read from (or none), the status each open leaves, the structure checked against the
// file set (a root of another id, a category twice, a thumbnail table without the set's
// record); the header values written back and flushed, the files' growth judged and the
// files grown to the slots their table counts; and on a registrar's index the newest date
// folder and content of each category and the contents counted in chunks.

#include "avindex/agent/tests/avi_repair_open_case.h"

namespace sdk_repair_open_test {

using namespace sdk_repair_case;

class AviRepairOpen : public AviRepairOpenCase {};

TEST_F(AviRepairOpen, TheFileStateChoosesTheFileTheIndexIsReadFrom) {
    index_files(false);
    const uint32_t failed = 0xFFFFFFFF;  // any failure but the stand-in's
    struct {
        const char* name;
        uint32_t fileState;
        uint32_t result;
        std::pair<uint32_t, uint32_t> status;
        bool indexMade;
    } cases[] = {
        // Formatting, or a state without a file to trust: nothing is opened.
        {"need format", CS_AviFileState::NEED_FORMAT, 0, {4, 0}, false},
        {"unknown", CS_AviFileState::UNKNOWN, 0, {4, 0}, false},
        // The original is read, its structure checked and, in a normal open, its
        // thumbnail file record taken.
        {"normal", CS_AviFileState::NORMAL, 0, {2, 0}, true},
        {"backup to restore", CS_AviFileState::NEED_BACKUP_RESTORE, 0, {3, 2}, true},
        // The original to restore: the backup is read, here a file that holds no index.
        {"original to restore", CS_AviFileState::NEED_ORIGINAL_RESTORE, failed, {1, 0}, true},
    };
    for (const auto& c : cases) {
        repairer_->thumbFileNumber = 9;
        const uint32_t r = open_in(c.fileState);
        if (c.result == failed) {
            EXPECT_NE(r, 0u) << c.name;
            EXPECT_NE(r, AVI_SDK_ERR_INTERNAL) << c.name;
        } else {
            EXPECT_EQ(r, c.result) << c.name;
        }
        EXPECT_EQ(status(), c.status) << c.name;
        EXPECT_EQ(repairer_->index != nullptr, c.indexMade) << c.name << ": a failed open leaves the object";
        EXPECT_EQ(repairer_->thumbFileNumber, c.status.first == 2 ? 1u : 0u) << c.name;
        // The next close takes it away.
        EXPECT_EQ(open_in(CS_AviFileState::NEED_FORMAT), 0u) << c.name;
        EXPECT_EQ(repairer_->index, nullptr) << c.name;
        EXPECT_EQ(status(), (std::pair<uint32_t, uint32_t>{4, 0})) << c.name;
    }
}

TEST_F(AviRepairOpen, TheOpenModesAndSources) {
    index_files();
    // The backup is a copy of the original: every open reads an index. A mode or source out
    // of the table opens the original normally, without the thumbnail file.
    struct {
        uint32_t mode, source;
        std::pair<uint32_t, uint32_t> status;
        bool index;
        uint16_t thumbFile;
    } cases[] = {
        {0, 1, {4, 0}, false, 0}, {0, 2, {4, 0}, false, 0}, {1, 0, {2, 0}, true, 1}, {2, 1, {3, 1}, true, 0},
        {2, 2, {3, 2}, true, 0},  {2, 3, {2, 0}, true, 0},  {3, 0, {2, 0}, true, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(avi_repair_OpenIndex(repairer_, 0, c.mode, c.source), 0u) << c.mode << "/" << c.source;
        EXPECT_EQ(status(), c.status) << c.mode << "/" << c.source;
        EXPECT_EQ(repairer_->index != nullptr, c.index) << c.mode << "/" << c.source;
        EXPECT_EQ(repairer_->thumbFileNumber, c.thumbFile) << c.mode << "/" << c.source;
    }

}

TEST_F(AviRepairOpen, TheValuesOfAnIndexAreReset) {
    repairer_->defaultTimeZone = 540;
    repairer_->headerValue = 7;
    repairer_->thumbFileNumber = 3;
    avi_cache_SetCategoryFolder(repairer_->entryCache, 1, 77);
    EXPECT_EQ(avi_repair_ResetIndexValues(repairer_), 0u);
    EXPECT_EQ(repairer_->defaultTimeZone, 0);
    EXPECT_EQ(repairer_->headerValue, 90000u) << "the 90 kHz clock of a new index";
    EXPECT_EQ(repairer_->thumbFileNumber, 0u);
    EXPECT_EQ(avi_cache_GetCategoryFolder(repairer_->entryCache, 1), 0u);
    EXPECT_EQ(avi_repair_ResetIndexValues(nullptr), AVI_LIB_ERR_ARGUMENT);
}

TEST_F(AviRepairOpen, AfterARepairTheHeaderValuesAreWrittenBackAndFlushed) {
    EXPECT_EQ(avi_repair_FlushIndex(repairer_, 5), 0u) << "no index: nothing to do";
    index_files();
    // The original read into a new index object as the open reads it.
    ASSERT_EQ(open_in(CS_AviFileState::NORMAL), 0u);
    ASSERT_NE(repairer_->index, nullptr);
    ASSERT_EQ(qmf_AviApi_SetModifierOwnerId(repairer_->index, 0x0999), 0u);
    const uint32_t before = avi_utc(2024, 3, 1, 9, 0);
    uint32_t time = 0;
    ASSERT_EQ(qmf_AviApi_GetIndexModificationTime(repairer_->index, &time), 0u);
    // Without a modification time held the index keeps its own.
    ASSERT_EQ(avi_man_SetOrigPropFileOpen(&acsr_, manager(), 1), 0u);
    EXPECT_EQ(avi_repair_FlushIndex(repairer_, before + 100), 0u);
    uint16_t modifier = 0;
    EXPECT_EQ(qmf_AviApi_GetModifierOwnerId(repairer_->index, &modifier), 0u);
    EXPECT_EQ(modifier, 0x0101u) << "the set definition's owner";
    uint32_t kept = 0;
    EXPECT_EQ(qmf_AviApi_GetIndexModificationTime(repairer_->index, &kept), 0u);
    EXPECT_EQ(kept, time);
    // With one held, the time given.
    avi_repair_SetModificationTime(repairer_, before + 200, 0);
    EXPECT_EQ(avi_repair_FlushIndex(repairer_, before + 300), 0u);
    EXPECT_EQ(qmf_AviApi_GetIndexModificationTime(repairer_->index, &kept), 0u);
    EXPECT_EQ(kept, before + 300);
    // The file holds them: read again into a fresh object.
    ASSERT_EQ(open_in(CS_AviFileState::NORMAL), 0u);
    EXPECT_EQ(qmf_AviApi_GetIndexModificationTime(repairer_->index, &kept), 0u);
    EXPECT_EQ(kept, before + 300);
    EXPECT_EQ(qmf_AviApi_GetModifierOwnerId(repairer_->index, &modifier), 0u);
    EXPECT_EQ(modifier, 0x0101u);
}

TEST_F(AviRepairOpen, TheFilesGrowthIsJudgedOnAMediumAndTheFilesGrownThroughTheSdk) {
    index_files();
    ASSERT_EQ(open_in(CS_AviFileState::NORMAL), 0u);
    // The thumbnail file record the open takes once the structure check passes.
    repairer_->thumbFileNumber = 1;
    ASSERT_EQ(avi_man_SetOrigPropFileOpen(&acsr_, manager(), 1), 0u);
    ASSERT_EQ(avi_man_OpenThumPictFile(&acsr_, manager(), 1), 0u);
    const std::string info = sys::host_path(root_ + "/AVF_INFO") + "/";
    const CS_AviSetSpec* spec = CS_AviSetDef::GetSetSpec();
    const auto orig = std::filesystem::file_size(info + spec->origPropFileName);
    const auto thumb = std::filesystem::file_size(info + spec->thumbPictFileName);
    // The property file's block area and the thumbnail file grow by at least the counts
    // asked, and the growth is done.
    uint32_t before = 0, after = 0;
    ASSERT_EQ(qmf_AviApi_GetEntryAreaBlockCount(repairer_->index, &before), 0u);
    avi_cache_SetGrowthState(repairer_->entryCache, 1);
    EXPECT_EQ(avi_repair_ExtendIndexFiles(repairer_, 10, 2), 0u);
    EXPECT_EQ(avi_cache_GetGrowthState(repairer_->entryCache), 0u);
    ASSERT_EQ(qmf_AviApi_GetEntryAreaBlockCount(repairer_->index, &after), 0u);
    EXPECT_GE(after, before + 10);
    EXPECT_GE(std::filesystem::file_size(info + spec->origPropFileName), orig);
    EXPECT_GT(std::filesystem::file_size(info + spec->thumbPictFileName), thumb);
    // Nothing to add: done, and the files need no more growth.
    EXPECT_EQ(avi_repair_ExtendIndexFiles(repairer_, 0, 0), 0u);
    EXPECT_EQ(avi_cache_GetGrowthState(repairer_->entryCache), 0u);
    // The judgement asks the medium for its free space: a host folder is none.
    avi_cache_SetGrowthState(repairer_->entryCache, 2);
    uint32_t kind = 9, blocks = 9, slots = 9;
    EXPECT_EQ(avi_repair_CheckIndexFileGrowth(repairer_, &kind, &blocks, &slots), INT_ERCD_INTERNAL);
    EXPECT_EQ(avi_cache_GetGrowthState(repairer_->entryCache), 2u) << "not judged";
    EXPECT_EQ(kind, 9u);
    // A file missing.
    ASSERT_EQ(avi_man_CloseAviFiles(manager()), 0u);
    std::filesystem::remove(info + spec->bkupPropFileName);
    EXPECT_EQ(avi_repair_CheckIndexFileGrowth(repairer_, &kind, &blocks, &slots), AVI_LIB_ERR_ARGUMENT);
}

TEST_F(AviRepairOpen, ARootOfAnotherIdIsACountError) {
    index_files();
    for (uint32_t root : {2u, 0u}) {
        // The header record holds the creation time at 4 and the root entry's id at 24.
        patch_original(be32(avi_utc(2024, 3, 1, 9, 0)), 20, be32(root == 2 ? 1 : 2), be32(root));
        EXPECT_EQ(open_in(CS_AviFileState::NORMAL), AVI_ERR_NOT_ONE) << root;
        EXPECT_EQ(status(), (std::pair<uint32_t, uint32_t>{1, 0})) << root;
    }
}

TEST_F(AviRepairOpen, ACategoryFolderTwiceOrATableWithoutTheSetsThumbnailRecordIsUnexpected) {
    index_files();
    ASSERT_EQ(open_in(CS_AviFileState::NORMAL), 0u);
    qmf_AviEntryId root = 0, top = 0, added = 0;
    ASSERT_EQ(avi_sdk_GetRootEntry(&acsr_, &root), 0u);
    ASSERT_EQ(avi_sdk_GetFolderEntryList(&acsr_, root, 0, 1, &top), 0u);
    ASSERT_EQ(qmf_AviApi_AppendFolderEntry(repairer_->index, top, 1, kQmfAviHoldsFolders, 1, kQmfAviNoUserCode, 16,
                                           &added),
              0u);
    ASSERT_EQ(avi_repair_ResetIndexValues(repairer_), 0u);
    EXPECT_EQ(avi_repair_LoadIndexStructure(repairer_), AVI_ERR_UNEXPECTED) << "two movie category folders";
    EXPECT_NE(avi_cache_GetCategoryFolder(repairer_->entryCache, 1), added) << "the first one was taken";
    // The thumbnail table's record of another picture format: the structure passes, the
    // thumbnail file is not found.
    ASSERT_EQ(avi_repair_CloseIndex(repairer_), 0u);
    const auto& thumb = CS_AviSetDef::GetSetSpec()->thumbnail;
    std::vector<uint8_t> head = {thumb.format[0], thumb.format[1]};
    std::vector<uint8_t> other = {uint8_t(thumb.format[0] ^ 0xFF)};
    patch_original(head, 6, be32(thumb.dataLimit), other, 0);  // the record's first format byte
    EXPECT_EQ(open_in(CS_AviFileState::NORMAL), AVI_ERR_UNEXPECTED);
    EXPECT_EQ(status(), (std::pair<uint32_t, uint32_t>{1, 0}));
    EXPECT_EQ(repairer_->thumbFileNumber, 0u);
    EXPECT_EQ(open_in(CS_AviFileState::NEED_BACKUP_RESTORE), 0u) << "a restore open takes no thumbnail file";
}

// The table item's slot count is stored big-endian; its readers (the growth judgement and
// the thumbnail file's lengthening, the editor's thumbnail reads) take it as stored.
TEST_F(AviRepairOpen, TheThumbnailTableItemsSlotCountIsReadAsStored) {
    index_files();
    ASSERT_EQ(open_in(CS_AviFileState::NORMAL), 0u);
    // The thumbnail file's area grown by the library to hold slots.
    uint32_t grown = 0;
    ASSERT_EQ(qmf_AviDb_GrowThumbnailArea(repairer_->index->db, 1, 5, &grown), 0u);
    qmf_AviFileEntryInfo info{};
    ASSERT_EQ(qmf_AviApi_GetThumbnailAreaFileList(repairer_->index, 1, 0, 1, &info), 0u);
    ASSERT_GE(info.blockCount, 5u);
    uint32_t item[4] = {};
    ASSERT_EQ(avi_sdk_GetThumbnailTableList(&acsr_, 1, 0, 1, item), 0u);
    EXPECT_EQ(avi_sdk_FileItemCount(item), info.blockCount);
    EXPECT_EQ(std::memcmp(item, info.fileId, 12), 0);
    // So is the property block table's.
    ASSERT_EQ(qmf_AviApi_GetEntryAreaFileList(repairer_->index, 0, 1, &info), 0u);
    ASSERT_EQ(avi_sdk_GetPropBlockTable(&acsr_, 0, 1, item), 0u);
    EXPECT_EQ(avi_sdk_FileItemCount(item), info.blockCount);
}

// ---- on a registrar's index ---------------------------------------------------------------------

const char kContent = 1;

// A repairer as its creation leaves it, made by hand with an entry cache, as the owner's
// engine with the registrar's index.
class AviRepairLoad : public AviFolderCase {
protected:
    void SetUp() override {
        AviFolderCase::SetUp();
        // Room for thousands of date folders.
        file_ = open_new("prop");
        ASSERT_EQ(qmf_AviApi_NewAVIndex(&index_), 0u);
        const qmf_AviCreateParams params{8192, 2, 266, 1, 1000, 12000, 0};
        const qmf_AviSectionConfig section{16384, 8};
        ASSERT_EQ(qmf_AviApi_CreatePropFile(index_, file_, reinterpret_cast<const uint8_t*>("AVIN0001.INP"), &params,
                                            kQmfAviNoUserCode, 256, 8000, &section, &area_, 1, 0),
                  0u);
        ASSERT_EQ(qmf_AviRcstRegistrar_New(1, 0xC0000000u, &reg_), 0u);
        ASSERT_EQ(qmf_AviRcstRegistrar_Attach(reg_, index_), 0u);
        std::memset(&repairer_, 0, sizeof repairer_);
        repairer_.owner = &acsr_;
        avi_repair_Init(&repairer_, nullptr, kSupport, "/card", '/', nullptr);
        ASSERT_EQ(avi_cache_NewEntryCache(&acsr_, &repairer_.entryCache, nullptr, nullptr,
                                          CS_AviSetDef::GetSizeSpecForCheck()),
                  0u);
        repairer_.index = index_;
        avi_SdkEngines e;
        e.repairer = &repairer_;
        ASSERT_EQ(avi_sdk_SetEngines(&acsr_, &e), 0u);
    }
    void TearDown() override {
        avi_cache_DeleteEntryCache(&acsr_, &repairer_.entryCache);
        repairer_.index = nullptr;
        avi_sdk_SetEngines(&acsr_, nullptr);
        qmf_AviRcstRegistrar_Delete(reg_);
        qmf_AviApi_DeleteAVIndex(index_);
        AviFolderCase::TearDown();
    }
    qmf_AviRcstFileRecord file(const char* path, uint8_t kind) {
        qmf_AviRcstFileRecord f{};
        f.directoryKind = kind;
        std::memcpy(f.path, path, std::strlen(path));
        return f;
    }
    void still(uint32_t time, int16_t zone) {
        const qmf_AviRcstFileRecord f = file("100ABCDE/ABCD0001.JPG", kQmfAviRcstStills);
        ASSERT_EQ(qmf_AviRcstRegistrar_AddStill(reg_, &kContent, zone, time, time, nullptr, 0, 4096, &f, nullptr), 0u);
    }
    void movie(uint32_t time) {
        const qmf_AviRcstFileRecord f = file("PRG001/MOV001.MOD", kQmfAviRcstMovies);
        ASSERT_EQ(qmf_AviRcstRegistrar_AddMovie(reg_, &kContent, 0, time, time, 10, nullptr, 0, 300, &f, nullptr), 0u);
    }
    void clip(uint32_t running, uint32_t time) {
        ASSERT_EQ(qmf_AviRcstRegistrar_AddMplsClip(reg_, 1, 0, 5000, 0, running, &kContent, 0, time, time, 1000,
                                                   nullptr, nullptr),
                  0u);
    }
    // The category folder of a registrar kind, put into the cache's slot.
    qmf_AviEntryId category(uint8_t kind, uint32_t slot) {
        qmf_AviEntryId c = 0;
        EXPECT_EQ(qmf_AviRcstRegistrar_FindCategory(reg_, kind, &c), 0u);
        avi_cache_SetCategoryFolder(repairer_.entryCache, slot, c);
        return c;
    }
    std::vector<qmf_AviEntryId> folders(qmf_AviEntryId parent) {
        uint32_t n = 0;
        EXPECT_EQ(qmf_AviApi_GetChildFolderCount(index_, parent, &n), 0u);
        std::vector<qmf_AviEntryId> ids(n);
        if (n != 0) { EXPECT_EQ(qmf_AviApi_GetChildFolderList(index_, parent, 0, n, ids.data()), 0u); }
        return ids;
    }
    qmf_AviEntryId empty_date_folder(qmf_AviEntryId category) {
        qmf_AviEntryId added = 0;
        EXPECT_EQ(qmf_AviApi_AppendFolderEntry(index_, category, 1, kQmfAviHoldsMovies, 0, kQmfAviNoUserCode, 1, &added),
                  0u);
        return added;
    }
    avi_EntryCache* cache() { return repairer_.entryCache; }
    const qmf_AviAreaConfig area_{64 * 1024, 4, 4};
    qmf_AviFile* file_ = nullptr;
    qmf_AviIndex* index_ = nullptr;
    qmf_AviRcstRegistrar* reg_ = nullptr;
    CS_AviAcsr acsr_;
    avi_AVIndexRepairer repairer_{};
};

TEST_F(AviRepairLoad, TheNewestDateFolderAndContentOfEachCategory) {
    // Stills on two local days in zone +9 h: the evening of 1 May UTC is 2 May there.
    still(avi_utc(2020, 4, 30, 10, 0), 540);
    still(avi_utc(2020, 5, 1, 20, 0), 540);
    still(avi_utc(2020, 5, 1, 21, 0), 540);
    movie(avi_utc(2021, 7, 4, 12, 0));
    movie(avi_utc(2021, 7, 4, 13, 0));
    clip(1, avi_utc(2022, 1, 2, 3, 0));
    clip(2, avi_utc(2022, 1, 3, 3, 0));
    struct {
        uint8_t kind;
        uint32_t slot, dates;
        int16_t zone;
        uint16_t year;
        uint8_t month, day;
    } cases[] = {
        {kQmfAviRcstStills, 0, 2, 540, 2020, 5, 2},
        {kQmfAviRcstMovies, 1, 1, 0, 2021, 7, 4},
        {kQmfAviRcstAvchd, 2, 2, 0, 2022, 1, 3},
    };
    for (const auto& c : cases) {
        const qmf_AviEntryId cat = category(c.kind, c.slot);
        ASSERT_EQ(avi_repair_UpdateLastDateCache(&repairer_, c.slot), 0u) << c.slot;
        const std::vector<qmf_AviEntryId> dates = folders(cat);
        ASSERT_EQ(dates.size(), c.dates) << c.slot;
        EXPECT_EQ(avi_cache_GetDateNum(cache(), c.slot), c.dates) << c.slot;
        EXPECT_EQ(avi_cache_GetLastDateFolder(cache(), c.slot), dates.back()) << c.slot;
        avi_DateTime date{};
        date.td = c.zone, date.year = c.year, date.month = c.month, date.day = c.day;
        EXPECT_EQ(avi_cache_IsLastFolderDate(cache(), c.slot, &date), 1u) << c.slot;
        EXPECT_NE(avi_cache_GetLastContent(cache(), c.slot), 0u) << c.slot;
    }
    // A movie without parts is its own last movie.
    EXPECT_EQ(avi_cache_GetLastMovie(cache(), 1), avi_cache_GetLastContent(cache(), 1));
}

TEST_F(AviRepairLoad, ACategoryWithoutDateFoldersHasNoLastContent) {
    // A still lays out the top folder; a movie category beside it, empty.
    still(avi_utc(2020, 4, 30, 10, 0), 0);
    qmf_AviEntryId root = 0, added = 0;
    ASSERT_EQ(qmf_AviApi_GetRootEntry(index_, &root), 0u);
    ASSERT_EQ(qmf_AviApi_AppendFolderEntry(index_, folders(root).at(0), 1, kQmfAviHoldsFolders, kQmfAviRcstMovies,
                                           kQmfAviNoUserCode, 16, &added),
              0u);
    ASSERT_EQ(category(kQmfAviRcstMovies, 1), added);
    avi_cache_SetLastMovie(cache(), 1, 55);
    EXPECT_EQ(avi_repair_UpdateLastDateCache(&repairer_, 1), 0u);
    EXPECT_EQ(avi_cache_GetDateNum(cache(), 1), 0u);
    EXPECT_EQ(avi_cache_GetLastDateFolder(cache(), 1), 0u);
    EXPECT_EQ(avi_cache_GetLastContent(cache(), 1), 0u);
    EXPECT_EQ(avi_cache_GetLastMovie(cache(), 1), 0u);
    EXPECT_EQ(avi_repair_UpdateLastDateCache(&repairer_, 3), AVI_LIB_ERR_ARGUMENT) << "three slots";
}

TEST_F(AviRepairLoad, ALastDateFolderWithoutContentsFails) {
    still(avi_utc(2020, 4, 30, 10, 0), 0);
    const qmf_AviEntryId empty = empty_date_folder(category(kQmfAviRcstStills, 0));
    EXPECT_EQ(avi_repair_UpdateLastDateCache(&repairer_, 0), AVI_ERR_UNEXPECTED);
    EXPECT_EQ(avi_cache_GetLastDateFolder(cache(), 0), empty);
}

TEST_F(AviRepairLoad, ThousandsOfDateFoldersAreCountedInChunksOfTheIdBuffer) {
    still(avi_utc(2020, 4, 28, 10, 0), 0);
    still(avi_utc(2020, 4, 29, 10, 0), 0);
    still(avi_utc(2020, 4, 29, 11, 0), 0);
    still(avi_utc(2020, 4, 30, 10, 0), 0);
    const qmf_AviEntryId cat = category(kQmfAviRcstStills, 0);
    qmf_AviEntryId last = 0;
    for (uint32_t i = 3; i < 2500; ++i) last = empty_date_folder(cat);
    ASSERT_EQ(folders(cat).size(), 2500u);
    uint32_t total = 9;
    ASSERT_EQ(avi_repair_CountCategoryContents(0, &acsr_, cache(), repairer_.idBuffer, &total), 0u);
    EXPECT_EQ(total, 4u);
    // The third chunk held the last 452.
    EXPECT_EQ(repairer_.idBuffer[451], last);
    EXPECT_EQ(repairer_.idBuffer[452], folders(cat)[1024 + 452]) << "left from the second chunk";
    // AVCHD clips count from the folders' other list.
    clip(1, avi_utc(2022, 1, 2, 3, 0));
    clip(2, avi_utc(2022, 1, 2, 4, 0));
    category(kQmfAviRcstAvchd, 2);
    ASSERT_EQ(avi_repair_CountCategoryContents(2, &acsr_, cache(), repairer_.idBuffer, &total), 0u);
    EXPECT_EQ(total, 2u);
    EXPECT_EQ(avi_repair_CountCategoryContents(0, &acsr_, cache(), nullptr, &total), AVI_LIB_ERR_ARGUMENT);
    EXPECT_EQ(total, 0u);
}

TEST_F(AviRepairLoad, TheStructureCheckRefusesAnIndexLaidOutOtherwiseThanTheFileSet) {
    // The registrar's index has blocks of its own size.
    uint32_t blockSize = 0;
    ASSERT_EQ(avi_sdk_GetPropBlockSize(&acsr_, &blockSize), 0u);
    ASSERT_NE(blockSize, CS_AviSetDef::GetSetSpec()->indexCreationValue);
    EXPECT_EQ(avi_repair_LoadIndexStructure(&repairer_), AVI_ERR_UNEXPECTED);
    EXPECT_EQ(avi_repair_LoadIndexStructure(nullptr), AVI_LIB_ERR_ARGUMENT);
}

}  // namespace sdk_repair_open_test
