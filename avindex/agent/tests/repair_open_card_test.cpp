// The repairer's index on a mounted card: the index files of the movie set laid out on the
// card, opened from the file state with its structure loaded and its thumbnail file record taken,
// the files' growth check carried to the SDK's judgement with the card's free space, the
// header values flushed back; the card is checked by fsck.fat afterwards.
// The case mounts a card image on a machine of its own.
#include <gtest/gtest.h>

#include <string>

#include "avindex/acsr/avi_acsr.h"
#include "avindex/lib/avi_host_port.h"
#include "avindex/agent/avi_repairer.h"
#include "avindex/sdk/avi_sdk.h"
#include "fs/fsys/fsys.h"
#include "fs/fsys/tests/fsys_fixture.h"

namespace {

constexpr uint32_t kRepairMovieSet = 1;

class AviRepairOpenCard : public ::testing::Test {
protected:
    void SetUp() override {
        FSYS_REQUIRE_TOOLS("mkfs.fat", "fsck.fat", "mdir");
        m_letter = fsystest::mount_card("avi-repair-open-card", &m_image);
        ASSERT_NE(m_letter, 0);
        CS_AviFileIf::Init();
        qmf_avi_HostHeap_Attach(4u << 20);
        m_heap = true;
        m_setDef.Init(0x0101);
        m_setDef.SetPropFileSize(256 * 1024);
        m_setDef.SetThumbPictFileSize(128 * 1024);
        m_prefix = std::string(1, m_letter) + ":";
        const uint8_t support[6] = {1, 1, 1, 0, 1, 1};
        ASSERT_EQ(avi_NewAVIndexRepairer(&m_owner, &m_state, &m_setDef, AVI_MEDIUM_WRITABLE, support, m_prefix.c_str(),
                                         '/', &m_log, &m_repairer),
                  0u);
        avi_SdkEngines e;
        e.repairer = m_repairer;
        ASSERT_EQ(avi_sdk_SetEngines(&m_owner, &e), 0u);
        ASSERT_EQ(avi_man_CreateAviInfoDir(&m_owner, Manager()), 0u);
    }
    void TearDown() override {
        if (m_heap) {
            EXPECT_EQ(avi_DeleteAVIndexRepairer(&m_owner, &m_repairer), 0u);
            avi_sdk_SetEngines(&m_owner, nullptr);
            EXPECT_EQ(qmf_avi_HostHeap_LiveBlocks(), 0u) << "blocks left allocated";
            qmf_avi_HostHeap_Detach();
        }
        if (m_letter != 0) Fsys_Unmount(m_letter, 0);
    }
    avi_AviFileManager* Manager() { return m_repairer->fileManager; }
    // The movie set's index files: the original and the thumbnail picture file laid out
    // together, the backup made at the set's size and written with the same index.
    void IndexFiles() {
        ASSERT_EQ(avi_man_CreateOrigPropFile(&m_owner, Manager(), 0, 0), 0u);
        ASSERT_EQ(avi_man_CreateBkupPropFile(&m_owner, Manager(), 0, 0), 0u);
        ASSERT_EQ(avi_man_CreateThumPictFile(&m_owner, Manager(), 0, 0), 0u);
        ASSERT_EQ(avi_man_SetOrigPropFileOpen(&m_owner, Manager(), 1), 0u);
        ASSERT_EQ(avi_man_OpenThumPictFile(&m_owner, Manager(), 1), 0u);
        ASSERT_EQ(avi_sdk_NewAVIndex(&m_owner), 0u);
        const qmf_AviDefaultParams* params = nullptr;
        ASSERT_EQ(qmf_AviApi_GetDefaultParams(m_repairer->index, kRepairMovieSet, &params), 0u);
        const CS_AviSetSpec* spec = CS_AviSetDef::GetSetSpec();
        ASSERT_EQ(qmf_AviApi_InitIndex(m_repairer->index, avi_man_GetOrigPropHandle(Manager()),
                                       avi_man_GetThumPictHandle(Manager()), kTime, 540, 540, m_setDef.GetOwnerId(),
                                       reinterpret_cast<const char*>(spec->indexInfoName), 0, params),
                  0u);
        ASSERT_EQ(avi_sdk_Flush(&m_owner), 0u);
        ASSERT_EQ(avi_sdk_DeleteAVIndex(&m_owner), 0u);
        m_repairer->index = nullptr;  // the engine clears its member
        ASSERT_EQ(avi_man_CloseAviFiles(Manager()), 0u);
    }
    std::pair<uint32_t, uint32_t> Status() {
        std::pair<uint32_t, uint32_t> s{9, 9};
        EXPECT_EQ(avi_status_GetAviStatus(m_repairer->status, &s.first, &s.second), 0u);
        return s;
    }
    static constexpr uint32_t kTime = 1600000000;
    std::string m_image;
    char m_letter = 0;
    bool m_heap = false;
    std::string m_prefix;
    CS_AviAcsr m_owner;
    CS_AviLog m_log;
    CS_VxAviDscDef m_setDef;
    CS_AviFileState m_state;
    avi_AVIndexRepairer* m_repairer = nullptr;
};

TEST_F(AviRepairOpenCard, OnTheCardTheGrowthCheckReachesTheSdksJudgementAndTheHeaderValuesAreFlushed) {
    IndexFiles();
    m_state.SetState(CS_AviFileState::NORMAL);
    EXPECT_EQ(avi_repair_OpenIndexByFileState(m_repairer, 0), 0u);
    EXPECT_EQ(Status(), (std::pair<uint32_t, uint32_t>{2, 0}));
    ASSERT_NE(m_repairer->index, nullptr) << "the original read into the index object";
    EXPECT_EQ(m_repairer->thumbFileNumber, 1u) << "the set's thumbnail file record taken";
    const qmf_AviEntryId dcf = avi_cache_GetCategoryFolder(m_repairer->entryCache, 0);
    EXPECT_NE(dcf, 0u) << "the structure loaded into the entry cache";
    // The three files are there and the card answers its free space; the SDK's judgement
    // asks the library for the blocks and slots the set's contents want: the files must
    // grow and the card has room. Grown by those counts, they want nothing more.
    avi_cache_SetGrowthState(m_repairer->entryCache, 2);
    uint32_t kind = 9, blocks = 9, slots = 9;
    ASSERT_EQ(avi_repair_CheckIndexFileGrowth(m_repairer, &kind, &blocks, &slots), 0u);
    EXPECT_EQ(kind, 1u) << blocks << " " << slots;
    EXPECT_EQ(avi_cache_GetGrowthState(m_repairer->entryCache), kind);
    EXPECT_NE(blocks + slots, 0u);
    ASSERT_EQ(avi_man_SetOrigPropFileOpen(&m_owner, Manager(), 1), 0u);
    EXPECT_EQ(avi_repair_ExtendIndexFiles(m_repairer, blocks, slots), 0u);
    EXPECT_EQ(avi_cache_GetGrowthState(m_repairer->entryCache), 0u);
    ASSERT_EQ(avi_repair_CheckIndexFileGrowth(m_repairer, &kind, &blocks, &slots), 0u);
    EXPECT_EQ(blocks, 0u);
    EXPECT_EQ(slots, 0u);
    EXPECT_EQ(kind, 0u);

    // The header values go back into the original.
    ASSERT_EQ(avi_man_SetOrigPropFileOpen(&m_owner, Manager(), 1), 0u);
    avi_repair_SetModificationTime(m_repairer, kTime + 60, 0);
    EXPECT_EQ(avi_repair_FlushIndex(m_repairer, kTime + 60), 0u);
    EXPECT_EQ(avi_repair_OpenIndexByFileState(m_repairer, 0), 0u);
    EXPECT_EQ(avi_cache_GetCategoryFolder(m_repairer->entryCache, 0), dcf);
    uint32_t time = 0;
    EXPECT_EQ(qmf_AviApi_GetIndexModificationTime(m_repairer->index, &time), 0u);
    EXPECT_EQ(time, kTime + 60);
    m_state.SetState(CS_AviFileState::NEED_FORMAT);
    EXPECT_EQ(avi_repair_OpenIndexByFileState(m_repairer, 0), 0u);
    EXPECT_EQ(m_repairer->index, nullptr);

    ASSERT_EQ(avi_DeleteAVIndexRepairer(&m_owner, &m_repairer), 0u);
    avi_sdk_SetEngines(&m_owner, nullptr);
    m_heap = false;
    EXPECT_EQ(qmf_avi_HostHeap_LiveBlocks(), 0u);
    qmf_avi_HostHeap_Detach();
    ASSERT_EQ(Fsys_Unmount(m_letter, 0), 0);
    m_letter = 0;
    std::string out;
    EXPECT_EQ(fsystest::fsck(m_image, false, &out), 0) << out;
}

// The restore's copy on a card: the backup there is replaced by a copy of the original
// through a buffer far smaller than the file; the two then compare equal over their whole
// length, and the card stays clean.
TEST_F(AviRepairOpenCard, TheOriginalIsCopiedOverTheBackupAndBothCompareEqual) {
    IndexFiles();
    avi_FileObject* orig = avi_man_GetOrigPropFile(Manager());
    avi_FileObject* bkup = avi_man_GetBkupPropFile(Manager());
    uint32_t exists = 0;
    uint64_t origSize = 0, bkupSize = 0;
    qmf_AviPathDateTime d1{}, d2{};
    ASSERT_EQ(avi_man_GetOrigPropFileInfo(&m_owner, Manager(), &exists, &origSize, &d1, &d2), 0u);
    ASSERT_EQ(avi_man_GetBkupPropFileInfo(&m_owner, Manager(), &exists, &bkupSize, &d1, &d2), 0u);
    ASSERT_EQ(exists, 1u) << "a backup there to be replaced";
    ASSERT_NE(bkupSize, origSize);
    uint32_t result = 9;
    // Leave some 3 KiB of the heap to the copy: 6 pieces of 512 bytes a step.
    uint32_t remain = 0;
    ASSERT_EQ(avi_lib_GetRemainMemorySize(&m_owner, &remain), 0u);
    void* filler = nullptr;
    ASSERT_EQ(avi_lib_Malloc(&m_owner, remain - 3300, &filler), 0u);
    EXPECT_EQ(avi_repair_CopyFile(m_repairer, orig, bkup), 0u);
    avi_lib_Free(&m_owner, filler);
    ASSERT_EQ(avi_man_GetBkupPropFileInfo(&m_owner, Manager(), &exists, &bkupSize, &d1, &d2), 0u);
    EXPECT_EQ(bkupSize, origSize);
    ASSERT_EQ(avi_repair_CompFileWithinRange(m_repairer, orig, bkup, 0, static_cast<uint32_t>(origSize), &result), 0u);
    EXPECT_EQ(result, 0u);

    ASSERT_EQ(avi_DeleteAVIndexRepairer(&m_owner, &m_repairer), 0u);
    avi_sdk_SetEngines(&m_owner, nullptr);
    m_heap = false;
    EXPECT_EQ(qmf_avi_HostHeap_LiveBlocks(), 0u);
    qmf_avi_HostHeap_Detach();
    ASSERT_EQ(Fsys_Unmount(m_letter, 0), 0);
    m_letter = 0;
    std::string out;
    EXPECT_EQ(fsystest::fsck(m_image, false, &out), 0) << out;
}

// The property files restored from each other, the files grown by the size-full rescue and
// a change flushed into the original, the whole set formatted anew over the old files; the
// card stays clean.
TEST_F(AviRepairOpenCard, ThePropertyFilesAreRestoredFlushedAndFormattedOnTheCard) {
    IndexFiles();
    avi_FileObject* orig = avi_man_GetOrigPropFile(Manager());
    avi_FileObject* bkup = avi_man_GetBkupPropFile(Manager());
    auto same = [&]() {
        uint32_t exists = 0, result = 9;
        uint64_t origSize = 0, bkupSize = 0;
        qmf_AviPathDateTime d1{}, d2{};
        EXPECT_EQ(avi_man_GetOrigPropFileInfo(&m_owner, Manager(), &exists, &origSize, &d1, &d2), 0u);
        EXPECT_EQ(avi_man_GetBkupPropFileInfo(&m_owner, Manager(), &exists, &bkupSize, &d1, &d2), 0u);
        if (origSize != bkupSize) return false;
        EXPECT_EQ(avi_repair_CompFileWithinRange(m_repairer, orig, bkup, 0, static_cast<uint32_t>(origSize), &result), 0u);
        return result == 0;
    };
    ASSERT_FALSE(same());
    // The backup from the original, then the original, its owner id changed, from the backup.
    m_state.SetState(CS_AviFileState::NEED_BACKUP_RESTORE);
    avi_repair_SetState(m_repairer, 1);
    ASSERT_EQ(avi_repair_RestorePropertyFile(m_repairer, AVIRESCUE_TYPE_BACKUP_RESCUE), 0u);
    EXPECT_TRUE(same());
    EXPECT_EQ(m_state.GetState(), static_cast<uint32_t>(CS_AviFileState::NORMAL));
    ASSERT_EQ(avi_repair_ModifyOwnerId(m_repairer, 1, 0xBEEF), 0u);
    EXPECT_FALSE(same());
    m_state.SetState(CS_AviFileState::NEED_ORIGINAL_RESTORE);
    ASSERT_EQ(avi_repair_RestorePropertyFile(m_repairer, AVIRESCUE_TYPE_ORIGINAL_RESCUE), 0u);
    EXPECT_TRUE(same());
    EXPECT_EQ(m_state.GetState(), static_cast<uint32_t>(CS_AviFileState::NORMAL));
    EXPECT_EQ(m_repairer->state, 1u);

    // The size-full rescue writes the original and leaves the backup due.
    ASSERT_EQ(avi_repair_RestorePropertyFile(m_repairer, AVIRESCUE_TYPE_SIZE_FULL_RESCUE), 0u);
    EXPECT_EQ(m_repairer->modificationState, 2u);
    EXPECT_EQ(m_state.GetState(), static_cast<uint32_t>(CS_AviFileState::NORMAL));

    // A change flushed: its time in the original's header, the backup due.
    ASSERT_EQ(avi_repair_OpenIndexByFileState(m_repairer, 0), 0u);
    avi_repair_SetModificationTime(m_repairer, kTime + 600, 540);
    ASSERT_EQ(avi_repair_FlushIndexFiles(m_repairer), 0u);
    EXPECT_EQ(m_repairer->modificationState, 2u);
    EXPECT_EQ(Status(), (std::pair<uint32_t, uint32_t>{2, 0}));
    ASSERT_EQ(avi_repair_OpenIndexByFileState(m_repairer, 0), 0u);
    uint32_t time = 0;
    EXPECT_EQ(qmf_AviApi_GetIndexModificationTime(m_repairer->index, &time), 0u);
    EXPECT_EQ(time, kTime + 600);

    // A format over the old files: the three made at the set's sizes, the index readable
    // from either property file.
    avi_repair_SetState(m_repairer, 1);
    m_state.SetState(CS_AviFileState::NEED_FORMAT);
    avi_DateTime when{};
    avi_lib_SecToDateTime(kTime + 3600, 540, &when);
    ASSERT_EQ(avi_repair_FormatPropertyFiles(m_repairer, &when, CS_AviSetDef::GetSetSpec()->indexInfoName, 1), 0u);
    EXPECT_EQ(m_state.GetState(), static_cast<uint32_t>(CS_AviFileState::NORMAL));
    uint32_t exists = 0;
    uint64_t sizes[3] = {};
    qmf_AviPathDateTime d1{}, d2{};
    EXPECT_EQ(avi_man_GetOrigPropFileInfo(&m_owner, Manager(), &exists, &sizes[0], &d1, &d2), 0u);
    EXPECT_EQ(avi_man_GetBkupPropFileInfo(&m_owner, Manager(), &exists, &sizes[1], &d1, &d2), 0u);
    EXPECT_EQ(avi_man_GetThumPictFileInfo(&m_owner, Manager(), &exists, &sizes[2], &d1, &d2), 0u);
    // The template's index may want more than the set's size the files are made at.
    EXPECT_GE(sizes[0], m_setDef.GetPropFileSize());
    EXPECT_EQ(sizes[1], sizes[0]);
    EXPECT_EQ(sizes[2], m_setDef.GetThumbPictFileSize());
    m_state.SetState(CS_AviFileState::NORMAL);
    EXPECT_EQ(avi_repair_OpenIndexByFileState(m_repairer, 0), 0u);
    m_state.SetState(CS_AviFileState::NEED_ORIGINAL_RESTORE);
    EXPECT_EQ(avi_repair_OpenIndexByFileState(m_repairer, 0), 0u);

    ASSERT_EQ(avi_DeleteAVIndexRepairer(&m_owner, &m_repairer), 0u);
    avi_sdk_SetEngines(&m_owner, nullptr);
    m_heap = false;
    EXPECT_EQ(qmf_avi_HostHeap_LiveBlocks(), 0u);
    qmf_avi_HostHeap_Detach();
    ASSERT_EQ(Fsys_Unmount(m_letter, 0), 0);
    m_letter = 0;
    std::string out;
    EXPECT_EQ(fsystest::fsck(m_image, false, &out), 0) << out;
}

}  // namespace
