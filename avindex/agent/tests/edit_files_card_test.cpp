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
#include "avindex/agent/tests/avi_editor_card_case.h"
#include "avindex/lib/avi_host_port.h"
#include "avindex/sdk/avi_sdk.h"
#include "fs/fsys/fsys.h"
#include "fs/fsys/tests/fsys_fixture.h"

namespace {

class AviEditFilesCard : public AviEditorCardCase {
protected:
    AviEditFilesCard() : AviEditorCardCase("avi-edit-files-card", {"mtype"}) {}
    void SetUp() override {
        AviEditorCardCase::SetUp();
        if (!IsSkipped() && !HasFatalFailure()) Make();
    }
    // The original property file's backup cache goes with the editor.
    void EditorGoes() override { avi_bkcache_DeleteBackupCache(Orig()); }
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
