// The editor's close of the index files on a mounted card, as the accessor lets the medium
// go: the three files closed, they and "AVF_INFO" hidden and read-only as mattrib reads
// them back, a change not yet backed up answered with 4102 all the same, and the card
// checked by fsck.fat. The case mounts a card image on a machine of its own.
#include <gtest/gtest.h>

#include <string>

#include "avindex/acsr/avi_acsr.h"
#include "avindex/agent/avi_editor.h"
#include "avindex/agent/tests/avi_editor_card_case.h"
#include "avindex/lib/avi_host_port.h"
#include "avindex/sdk/avi_sdk.h"
#include "fs/fsys/fsys.h"
#include "fs/fsys/tests/fsys_fixture.h"

namespace {

class AviEditCloseCard : public AviEditorCardCase {
protected:
    AviEditCloseCard() : AviEditorCardCase("avi-edit-close-card", {"mdir", "mattrib"}) {}
    void SetUp() override {
        AviEditorCardCase::SetUp();
        if (!IsSkipped() && !HasFatalFailure()) Make();
    }
    // An edit the case left open is closed as committed.
    void EditorGoes() override { m_editor->values.modifyState = AVI_MODIFY_COMPLETE; }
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
