// The editor's backup on a mounted card: an edit written into the original property file
// through its stream with the accessor's backup cache on, then the backup brought up to
// date; the card checked by fsck.fat and the backup property file read back with mtools,
// holding exactly the ranges the edit wrote. The case mounts a card image on a machine of
// its own.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "avindex/acsr/avi_acsr.h"
#include "avindex/agent/avi_editor.h"
#include "avindex/lib/avi_host_port.h"
#include "avindex/sdk/avi_sdk.h"
#include "fs/fsys/fsys.h"
#include "fs/fsys/tests/fsys_fixture.h"

namespace {

class AviEditFilesCard : public ::testing::Test {
protected:
    void SetUp() override {
        FSYS_REQUIRE_TOOLS("mkfs.fat", "fsck.fat", "mtype");
        m_letter = fsystest::mount_card("avi-edit-files-card", &m_image);
        ASSERT_NE(m_letter, 0);
        CS_AviFileIf::Init();
        qmf_avi_HostHeap_Attach();
        m_heap = true;
        m_setDef.Init(0x0101);
        m_state.SetState(CS_AviFileState::NORMAL);
        const std::string prefix = std::string(1, m_letter) + ":";
        const uint8_t support[6] = {1, 1, 1, 1, 1, 1};
        ASSERT_EQ(avi_NewAVIndexEditor(&m_owner, &m_state, &m_setDef, AVI_MEDIUM_WRITABLE, support, prefix.c_str(), '/',
                                       nullptr, &m_log, &m_editor),
                  0u);
    }
    void TearDown() override {
        if (m_heap) {
            if (m_editor != nullptr) avi_bkcache_DeleteBackupCache(Orig());
            EXPECT_EQ(avi_DeleteAVIndexEditor(&m_owner, &m_editor), 0u);
            EXPECT_EQ(qmf_avi_HostHeap_LiveBlocks(), 0u) << "blocks left allocated";
            qmf_avi_HostHeap_Detach();
        }
        if (m_letter != 0) Fsys_Unmount(m_letter, 0);
    }
    avi_AviFileManager* Manager() { return m_editor->head.pAviFileMan; }
    qmf_AviFile* Orig() { return avi_man_GetOrigPropHandle(Manager()); }
    void Edit(uint32_t offset, uint32_t size, uint8_t value) {
        ASSERT_EQ(avi_man_SetOrigPropFileOpen(&m_owner, Manager(), 1), 0u);
        std::vector<uint8_t> data(size, value);
        ASSERT_EQ(avi_io_FSeekUInt32(Orig(), offset, QMF_AVI_SEEK_SET), 0u);
        ASSERT_EQ(avi_io_FWrite(data.data(), size, Orig()), 0u);
        ASSERT_EQ(avi_man_CloseAviFiles(Manager()), 0u);
    }
    // A file of the card read with mtools, byte by byte.
    std::vector<uint8_t> Read(const std::string& path) {
        std::string out;
        EXPECT_EQ(fsystest::run(fsystest::mtools(m_image) + "mtype x:" + path + " | od -An -v -tu1", &out), 0) << out;
        std::vector<uint8_t> bytes;
        std::istringstream in(out);
        for (unsigned value = 0; in >> value;) bytes.push_back(static_cast<uint8_t>(value));
        return bytes;
    }
    std::string m_image;
    char m_letter = 0;
    bool m_heap = false;
    CS_AviAcsr m_owner;
    CS_AviLog m_log;
    CS_VxAviDscDef m_setDef;
    CS_AviFileState m_state;
    avi_AVIndexEditor* m_editor = nullptr;
    std::vector<uint8_t> m_block;
};

TEST_F(AviEditFilesCard, TheBackupOnTheCardHoldsExactlyTheRangesTheEditWrote) {
    ASSERT_EQ(avi_man_CreateAviInfoDir(&m_owner, Manager()), 0u);
    // The files made empty and written from their start: the card's files take no seek
    // past their end.
    ASSERT_EQ(avi_man_CreateOrigPropFile(&m_owner, Manager(), 0, 0), 0u);
    ASSERT_EQ(avi_man_CreateBkupPropFile(&m_owner, Manager(), 0, 0), 0u);
    ASSERT_EQ(avi_man_CreateThumPictFile(&m_owner, Manager(), 0, 0), 0u);
    Edit(0, 8192, 0x33);  // the original differs from the backup everywhere before the cache
    ASSERT_EQ(avi_man_OpenBkupPropFile(&m_owner, Manager(), 1), 0u);
    const std::vector<uint8_t> zeros(12288, 0);
    ASSERT_EQ(avi_io_FWrite(zeros.data(), 8192, avi_man_GetBkupPropHandle(Manager())), 0u);
    ASSERT_EQ(avi_man_OpenThumPictFile(&m_owner, Manager(), 1), 0u);
    ASSERT_EQ(avi_io_FWrite(zeros.data(), 12288, avi_man_GetThumPictHandle(Manager())), 0u);
    ASSERT_EQ(avi_man_CloseAviFiles(Manager()), 0u);
    m_block.assign(8192, 0);
    ASSERT_EQ(avi_bkcache_NewBackupCache(Orig(), m_block.data(), 8192, 8, 512), 0u);
    ASSERT_EQ(avi_bkcache_BkupCacheOn(Orig()), 0u);
    Edit(0x400, 16, 0xA1);
    Edit(0x1800, 64, 0xB2);
    m_editor->values.modifyState = AVI_MODIFY_NEED_BACKUP;
    const uint32_t r = avi_edit_BackupAVIndexFile(m_editor);
    EXPECT_EQ(m_editor->values.modifyState, AVI_MODIFY_COMPLETE);
    EXPECT_EQ(m_state.GetState(), r == 0 ? CS_AviFileState::NORMAL : CS_AviFileState::NEED_BACKUP_RESTORE) << r;
    avi_bkcache_DeleteBackupCache(Orig());
    ASSERT_EQ(avi_DeleteAVIndexEditor(&m_owner, &m_editor), 0u);

    ASSERT_EQ(Fsys_Unmount(m_letter, 0), 0);
    m_letter = 0;
    std::string out;
    EXPECT_EQ(fsystest::fsck(m_image, false, &out), 0) << out;
    const std::vector<uint8_t> bkup = Read("/AVF_INFO/AVIN0001.BNP");
    ASSERT_EQ(bkup.size(), 8192u);
    for (size_t i = 0; i < bkup.size(); ++i) {
        const uint8_t want = i >= 0x400 && i < 0x410 ? 0xA1 : i >= 0x1800 && i < 0x1840 ? 0xB2 : 0;
        ASSERT_EQ(bkup[i], want) << i;
    }
    EXPECT_EQ(Read("/AVF_INFO/AVIN0001.INP")[0x1800], 0xB2u);
}

}  // namespace
