// The accessor's thin methods on a mounted card: the editor held by the accessor makes a
// burst-shot group and writes items 7 and 8 of a member folder through the accessor's
// methods, the index is written to the card and read back by the next editor, which finds
// the group and the items; fsck.fat passes the card. The case mounts a card image on a
// machine of its own.
#include <gtest/gtest.h>

#include <string>

#include "avindex/acsr/avi_acsr.h"
#include "avindex/agent/avi_editor.h"
#include "avindex/lib/avi_host_port.h"
#include "avindex/sdk/avi_sdk.h"
#include "fs/fsys/fsys.h"
#include "fs/fsys/tests/fsys_fixture.h"

namespace {

class AviAcsrApiCard : public ::testing::Test {
protected:
    void SetUp() override {
        FSYS_REQUIRE_TOOLS("mkfs.fat", "fsck.fat", "mdir");
        fsystest::machine("avi-acsr-api-card");
        m_image = fsystest::fat_image("vx.img", 32, 40);
        fsystest::insert(sim::CardKind::Vx, "vx.img");
        fsystest::init_fsys();
        m_letter = fsystest::mount("/dev/vx");
        ASSERT_NE(m_letter, 0);
        CS_AviFileIf::Init();
        qmf_avi_HostHeap_Attach();
        m_heap = true;
        m_setDef.Init(0x0101);
        m_state.SetState(CS_AviFileState::NORMAL);
        m_prefix = std::string(1, m_letter) + ":";
    }
    void TearDown() override {
        m_owner.HoldEditorForCases(nullptr);
        if (m_heap) {
            EXPECT_EQ(avi_DeleteAVIndexEditor(&m_owner, &m_editor), 0u);
            EXPECT_EQ(qmf_avi_HostHeap_LiveBlocks(), 0u) << "blocks left allocated";
            qmf_avi_HostHeap_Detach();
        }
        if (m_letter != 0) Fsys_Unmount(m_letter, 0);
    }
    void Make() {
        const uint8_t support[6] = {1, 1, 1, 1, 1, 1};
        ASSERT_EQ(avi_NewAVIndexEditor(&m_owner, &m_state, &m_setDef, AVI_MEDIUM_WRITABLE, support, m_prefix.c_str(),
                                       '/', nullptr, &m_log, &m_editor),
                  0u);
    }
    avi_AviFileManager* Manager() { return m_editor->head.pAviFileMan; }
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

TEST_F(AviAcsrApiCard, AGroupAndAFoldersItemsMadeThroughTheAccessorAreOnTheCardForTheNextEditor) {
    Make();
    ASSERT_EQ(avi_man_CreateAviInfoDir(&m_owner, Manager()), 0u);
    ASSERT_EQ(avi_man_CreateOrigPropFile(&m_owner, Manager(), 0, 0), 0u);
    ASSERT_EQ(avi_man_CreateBkupPropFile(&m_owner, Manager(), 0, 0), 0u);
    ASSERT_EQ(avi_man_CreateThumPictFile(&m_owner, Manager(), 0, 0), 0u);
    ASSERT_EQ(avi_man_SetOrigPropFileOpen(&m_owner, Manager(), 1), 0u);
    const qmf_AviCreateParams format{8192, 2, 266, 0x1234, 700000, 8000, 9};
    const qmf_AviAreaConfig area{64 * 1024, 4, 16};
    ASSERT_EQ(avi_sdk_CreateAVIndex(&m_owner, avi_edit_GetOrigPropHandle(m_editor), "AVIN0001.INP", &format, 0x7FFF,
                                    32, 512, &area, 1, 0),
              0u);
    qmf_AviEntryId root = 0, folder = 0;
    ASSERT_EQ(avi_sdk_GetRootEntry(&m_owner, &root), 0u);
    ASSERT_EQ(avi_sdk_CreateCollectionFolder(&m_owner, root, 200, 18, 0x7FFF, 1, &folder), 0u);

    m_owner.HoldEditorForCases(m_editor);
    const CS_AviDateTime shot{540, 2026, 12, 18, 9, 30, 0};
    uint32_t group = 0;
    ASSERT_EQ(m_owner.AddBurstShotGroup(&shot, &group), 0u);
    ASSERT_NE(group, 0u);
    ASSERT_EQ(m_owner.SetEntryItem7(folder, 0x0707), 0u);
    ASSERT_EQ(m_owner.SetEntryItem8(folder, 0x0808), 0u);
    m_owner.HoldEditorForCases(nullptr);
    ASSERT_EQ(avi_edit_WriteIndex(m_editor, 0x2000000), 0u);
    ASSERT_EQ(avi_DeleteAVIndexEditor(&m_owner, &m_editor), 0u);

    // The next editor reads what the first wrote.
    Make();
    ASSERT_EQ(avi_man_SetOrigPropFileOpen(&m_owner, Manager(), 0), 0u);
    ASSERT_EQ(avi_sdk_ReadPropFile(&m_owner, avi_edit_GetOrigPropHandle(m_editor), 512, &area), 0u);
    uint32_t valid = 0, count = 0;
    uint8_t type = 0, code = 0;
    ASSERT_EQ(avi_sdk_GetEntryInfo(&m_owner, group, &valid, &type), 0u);
    EXPECT_EQ(valid, 1u);
    EXPECT_EQ(type, 5u) << "the group";
    ASSERT_EQ(avi_sdk_GetEntryByteCount(&m_owner, group, &count), 0u);
    ASSERT_EQ(count, 1u);
    ASSERT_EQ(avi_sdk_GetEntryByteList(&m_owner, group, 0, 1, &code), 0u);
    EXPECT_EQ(code, 7u) << "of type code 7";
    uint32_t exists = 0, value = 0;
    ASSERT_EQ(avi_sdk_GetEntryItem7(&m_owner, folder, &exists, &value), 0u);
    EXPECT_EQ(exists, 1u);
    EXPECT_EQ(value, 0x0707u);
    ASSERT_EQ(avi_sdk_GetEntryItem8(&m_owner, folder, &exists, &value), 0u);
    EXPECT_EQ(exists, 1u);
    EXPECT_EQ(value, 0x0808u);
    ASSERT_EQ(avi_DeleteAVIndexEditor(&m_owner, &m_editor), 0u);

    ASSERT_EQ(Fsys_Unmount(m_letter, 0), 0);
    m_letter = 0;
    std::string out;
    EXPECT_EQ(fsystest::fsck(m_image, false, &out), 0) << out;
    ASSERT_EQ(fsystest::run(fsystest::mtools(m_image) + "mdir -a x:/AVF_INFO", &out), 0) << out;
    EXPECT_NE(out.find("AVIN0001 INP"), std::string::npos) << out;
}

}  // namespace
