// The editor's close of the index files on a mounted card, as the accessor lets the medium
// go: the three files closed, they and "AVF_INFO" hidden and read-only as mattrib reads
// them back, a change not yet backed up answered with 4102 all the same, and the card
// checked by fsck.fat. The case mounts a card image on a machine of its own.
#include <gtest/gtest.h>

#include <string>

#include "avindex/acsr/avi_acsr.h"
#include "avindex/agent/avi_editor.h"
#include "avindex/lib/avi_host_port.h"
#include "avindex/sdk/avi_sdk.h"
#include "fs/fsys/fsys.h"
#include "fs/fsys/tests/fsys_fixture.h"

namespace {

class AviEditCloseCard : public ::testing::Test {
protected:
    void SetUp() override {
        FSYS_REQUIRE_TOOLS("mkfs.fat", "fsck.fat", "mdir", "mattrib");
        m_letter = fsystest::mount_card("avi-edit-close-card", &m_image);
        ASSERT_NE(m_letter, 0);
        CS_AviFileIf::Init();
        qmf_avi_HostHeap_Attach();
        m_heap = true;
        m_setDef.Init(0x0101);
        m_state.SetState(CS_AviFileState::NORMAL);
        m_prefix = std::string(1, m_letter) + ":";
        const uint8_t support[6] = {1, 1, 1, 1, 1, 1};
        ASSERT_EQ(avi_NewAVIndexEditor(&m_owner, &m_state, &m_setDef, AVI_MEDIUM_WRITABLE, support, m_prefix.c_str(),
                                       '/', nullptr, &m_log, &m_editor),
                  0u);
    }
    void TearDown() override {
        if (m_heap) {
            if (m_editor != nullptr) m_editor->values.modifyState = AVI_MODIFY_COMPLETE;
            EXPECT_EQ(avi_DeleteAVIndexEditor(&m_owner, &m_editor), 0u);
            EXPECT_EQ(qmf_avi_HostHeap_LiveBlocks(), 0u) << "blocks left allocated";
            qmf_avi_HostHeap_Detach();
        }
        if (m_letter != 0) Fsys_Unmount(m_letter, 0);
    }
    avi_AviFileManager* Manager() { return m_editor->head.pAviFileMan; }
    // The card read back by the independent tools, unmounted first.
    std::string Tool(const std::string& command) {
        if (m_letter != 0) {
            EXPECT_EQ(Fsys_Unmount(m_letter, 0), 0);
            m_letter = 0;
        }
        std::string out;
        EXPECT_EQ(fsystest::run(fsystest::mtools(m_image) + command, &out), 0) << command << "\n" << out;
        return out;
    }
    std::string Flags(const std::string& path) {
        std::string out = Tool("mattrib x:" + path);
        return out.substr(0, out.find("X:"));
    }
    std::string m_image;
    char m_letter = 0;
    bool m_heap = false;
    std::string m_prefix;
    CS_AviAcsr m_owner;
    CS_AviLog m_log;
    CS_VxAviDscDef m_setDef;
    CS_AviFileState m_state;
    avi_AVIndexEditor* m_editor = nullptr;
};

TEST_F(AviEditCloseCard, TheFilesAreClosedHiddenAndReadOnlyEvenWithAChangeNotBackedUp) {
    ASSERT_EQ(avi_man_CreateAviInfoDir(&m_owner, Manager()), 0u);
    ASSERT_EQ(avi_man_CreateOrigPropFile(&m_owner, Manager(), 8192, 0), 0u);
    ASSERT_EQ(avi_man_CreateBkupPropFile(&m_owner, Manager(), 8192, 0), 0u);
    ASSERT_EQ(avi_man_CreateThumPictFile(&m_owner, Manager(), 12288, 0), 0u);
    ASSERT_EQ(avi_edit_OpenAVIndexFiles(m_editor), 0u);
    ASSERT_NE(avi_file_IsOpen(avi_man_GetOrigPropFile(Manager())), 0u);

    // An open index whose last change reached the original but not the backup.
    avi_status_SetAviStatus(m_editor->head.pAviStatus, AVI_STATUS_OPEN, AVI_RESTORE_UNKNOWN);
    m_editor->values.modifyState = AVI_MODIFY_NEED_BACKUP;
    EXPECT_EQ(avi_edit_CloseAndProtectFiles(m_editor), AVI_ERR_STATE);
    EXPECT_EQ(avi_file_IsOpen(avi_man_GetOrigPropFile(Manager())), 0u);
    EXPECT_EQ(avi_file_IsOpen(avi_man_GetBkupPropFile(Manager())), 0u);
    EXPECT_EQ(m_editor->values.modifyState, AVI_MODIFY_NEED_BACKUP) << "the change is not forgotten";

    // With nothing pending the close answers success; protecting again changes nothing.
    m_editor->values.modifyState = AVI_MODIFY_COMPLETE;
    ASSERT_EQ(avi_edit_OpenAVIndexFiles(m_editor), 0u) << "the editor opens its read-only files";
    EXPECT_EQ(avi_edit_CloseAndProtectFiles(m_editor), 0u);
    ASSERT_EQ(avi_DeleteAVIndexEditor(&m_owner, &m_editor), 0u);

    for (const char* name : {"/AVF_INFO/AVIN0001.INP", "/AVF_INFO/AVIN0001.BNP", "/AVF_INFO/AVIN0001.INT",
                             "/AVF_INFO"}) {
        const std::string flags = Flags(name);
        EXPECT_NE(flags.find('H'), std::string::npos) << name << ": " << flags;
        EXPECT_NE(flags.find('R'), std::string::npos) << name << ": " << flags;
    }
    std::string out;
    EXPECT_EQ(fsystest::fsck(m_image, false, &out), 0) << out;
    out = Tool("mdir -a x:/AVF_INFO");
    EXPECT_NE(out.find("AVIN0001 INP      8192"), std::string::npos) << out;
    EXPECT_NE(out.find("AVIN0001 INT     12288"), std::string::npos) << out;
}

}  // namespace
