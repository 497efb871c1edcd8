// An editor on a mounted card: its index files made in the card's "AVF_INFO", an index
// created in the original property file, both property files passing the check, the
// pending edit written and read back by the next editor, and the card checked by fsck.fat
// and listed by mtools. The case mounts a card image on a machine of its own.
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

class AviEditorCard : public AviEditorCardCase {
protected:
    AviEditorCard() : AviEditorCardCase("avi-editor-card", {"mdir"}) {}
};

TEST_F(AviEditorCard, AnIndexWrittenByOneEditorIsReadByTheNextAndBothPropertyFilesPass) {
    Make();
    EXPECT_STREQ(avi_man_GetOrigPropPath(Manager()), (m_prefix + "/AVF_INFO/AVIN0001.INP").c_str());
    uint32_t valid = 9;
    EXPECT_EQ(avi_edit_CheckPropFiles(m_editor, &valid), 0u);
    EXPECT_EQ(valid, 0u) << "no index files yet";
    ASSERT_EQ(avi_man_CreateAviInfoDir(&m_owner, Manager()), 0u);
    // Empty files: the index object writes what it needs.
    ASSERT_EQ(avi_man_CreateOrigPropFile(&m_owner, Manager(), 0, 0), 0u);
    ASSERT_EQ(avi_man_CreateBkupPropFile(&m_owner, Manager(), 0, 0), 0u);
    ASSERT_EQ(avi_man_CreateThumPictFile(&m_owner, Manager(), 0, 0), 0u);
    ASSERT_EQ(avi_man_SetOrigPropFileOpen(&m_owner, Manager(), 1), 0u);
    const qmf_AviCreateParams format{8192, 2, 266, 0x1234, 700000, 8000, 9};
    const qmf_AviAreaConfig area{64 * 1024, 4, 16};
    ASSERT_EQ(avi_sdk_CreateAVIndex(&m_owner, avi_edit_GetOrigPropHandle(m_editor), "AVIN0001.INP", &format, 0x7FFF,
                                    32, 512, &area, 1, 0),
              0u);
    const CS_AviSetSpec* spec = CS_AviSetDef::GetSetSpec();
    ASSERT_EQ(qmf_AviApi_SetIndexLabel(m_editor->head.aviHandle, spec->indexInfoCode, spec->indexInfoName), 0u);
    EXPECT_EQ(avi_edit_CheckPropFiles(m_editor, &valid), 0u);
    EXPECT_EQ(valid, 1u) << "both files there, the index carrying the set definition's identity";
    EXPECT_EQ(avi_cache_GetPropFilesValid(m_editor->values.pEntryCache), 1u);

    // The growth check finds the three files and the card's free space, and the index the
    // blocks and slots it wants: the new index's block area has room for the set's
    // allowance and it has no thumbnail table, so nothing grows; the state is kept in the
    // entry cache.
    uint32_t state = 9, blocks = 9, slots = 9;
    avi_cache_SetGrowthState(m_editor->values.pEntryCache, 7);
    EXPECT_EQ(avi_edit_CheckGrowth(m_editor, &state, &blocks, &slots), 0u);
    EXPECT_EQ(state, 0u);
    EXPECT_EQ(blocks, 0u);
    EXPECT_EQ(slots, 0u);
    EXPECT_EQ(avi_cache_GetGrowthState(m_editor->values.pEntryCache), 0u);

    ASSERT_EQ(avi_edit_WriteIndex(m_editor, 0x2000000), 0u);
    ASSERT_EQ(avi_DeleteAVIndexEditor(&m_owner, &m_editor), 0u);

    // The next editor reads what the first wrote.
    Make();
    ASSERT_EQ(avi_man_SetOrigPropFileOpen(&m_owner, Manager(), 0), 0u);
    ASSERT_EQ(avi_sdk_ReadPropFile(&m_owner, avi_edit_GetOrigPropHandle(m_editor), 512, &area), 0u);
    uint32_t time = 0;
    uint16_t ownerId = 0;
    EXPECT_EQ(qmf_AviApi_GetIndexModificationTime(m_editor->head.aviHandle, &time), 0u);
    EXPECT_EQ(time, 0x2000000u);
    EXPECT_EQ(qmf_AviApi_GetModifierOwnerId(m_editor->head.aviHandle, &ownerId), 0u);
    EXPECT_EQ(ownerId, 0x0101u);
    avi_PropFileHeader header;
    ASSERT_EQ(avi_edit_ReadPropFileHeader(m_editor, avi_edit_GetOrigPropHandle(m_editor), &header), 0u);
    EXPECT_EQ(header.complete, 1u);
    EXPECT_EQ(header.identityCode, spec->indexInfoCode);
    ASSERT_EQ(avi_DeleteAVIndexEditor(&m_owner, &m_editor), 0u);

    ASSERT_EQ(Fsys_Unmount(m_letter, 0), 0);
    m_letter = 0;
    std::string out;
    EXPECT_EQ(fsystest::fsck(m_image, false, &out), 0) << out;
    ASSERT_EQ(fsystest::run(fsystest::mtools(m_image) + "mdir -a x:/AVF_INFO", &out), 0) << out;
    EXPECT_NE(out.find("AVIN0001 INP"), std::string::npos) << out;
    EXPECT_NE(out.find("AVIN0001 BNP"), std::string::npos) << out;
    EXPECT_NE(out.find("AVIN0001 INT"), std::string::npos) << out;
}

}  // namespace
