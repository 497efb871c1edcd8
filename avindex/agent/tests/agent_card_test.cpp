// The agent on a mounted card: one property file restored from the other as a copy within
// the card's free space, a format refused for want of room and formats by the agent's writer
// and by the template that replace the old files, the three files closed hidden and read-only and deleted; the card checked by
// fsck.fat and listed by mtools. The case mounts a card image on a machine of its own.
#include <gtest/gtest.h>

#include <string>

#include "avindex/acsr/avi_acsr.h"
#include "avindex/agent/avi_agent_record.h"
#include "avindex/lib/avi_host_port.h"
#include "avindex/sdk/avi_sdk.h"
#include "fs/fsys/fsys.h"
#include "fs/fsys/tests/fsys_fixture.h"

namespace {

class AviAgentCard : public ::testing::Test {
protected:
    void SetUp() override {
        FSYS_REQUIRE_TOOLS("mkfs.fat", "fsck.fat", "mdir");
        m_letter = fsystest::mount_card("avi-agent-card", &m_image);
        ASSERT_NE(m_letter, 0);
        CS_AviFileIf::Init();
        qmf_avi_HostHeap_Attach(4u << 20);
        m_heap = true;
        m_setDef.Init(0x0101);
        m_setDef.SetPropFileSize(256 * 1024);
        m_setDef.SetThumbPictFileSize(128 * 1024);
        m_state.SetState(CS_AviFileState::NORMAL);
        m_prefix = std::string(1, m_letter) + ":";
        const uint8_t support[6] = {1, 1, 1, 0, 1, 1};
        ASSERT_EQ(avi_NewAVIndexAgent(&m_owner, &m_state, &m_setDef, AVI_MEDIUM_WRITABLE, support, m_prefix.c_str(),
                                      '/', &m_log, &m_agent),
                  0u);
        ASSERT_EQ(avi_man_CreateAviInfoDir(&m_owner, Manager()), 0u);
    }
    void TearDown() override {
        if (m_heap) {
            EXPECT_EQ(avi_DeleteAVIndexAgent(&m_owner, &m_agent), 0u);
            EXPECT_EQ(qmf_avi_HostHeap_LiveBlocks(), 0u) << "blocks left allocated";
            qmf_avi_HostHeap_Detach();
        }
        if (m_letter != 0) Fsys_Unmount(m_letter, 0);
    }
    avi_AviFileManager* Manager() { return m_agent->head.pAviFileMan; }
    // An index with the medium's identity in a property file of the card.
    void IndexFile(qmf_AviFile* handle, bool original) {
        ASSERT_EQ(original ? avi_man_CreateOrigPropFile(&m_owner, Manager(), 0, 0)
                           : avi_man_CreateBkupPropFile(&m_owner, Manager(), 0, 0),
                  0u);
        ASSERT_EQ(original ? avi_man_SetOrigPropFileOpen(&m_owner, Manager(), 1)
                           : avi_man_OpenBkupPropFile(&m_owner, Manager(), 1),
                  0u);
        ASSERT_EQ(avi_sdk_NewAVIndex(&m_owner), 0u);
        const qmf_AviCreateParams format{8192, 2, 266, 0x0101, 700000, 8000, 9};
        const qmf_AviAreaConfig area{64 * 1024, 4, 16};
        ASSERT_EQ(avi_sdk_CreateAVIndex(&m_owner, handle, "AVIN0001.INP", &format, 540, 32, 512, &area, 1, 0), 0u);
        const CS_AviSetSpec* spec = CS_AviSetDef::GetSetSpec();
        ASSERT_EQ(qmf_AviApi_SetIndexLabel(m_agent->head.aviHandle, spec->indexInfoCode, spec->indexInfoName), 0u);
        ASSERT_EQ(avi_sdk_Flush(&m_owner), 0u);
        avi_sdk_DeleteAVIndex(&m_owner);
        m_agent->head.aviHandle = nullptr;
        ASSERT_EQ(avi_man_CloseAviFiles(Manager()), 0u);
    }
    // A property file of some length that holds no index.
    void Garbage(bool original, uint32_t length) {
        ASSERT_EQ(original ? avi_man_CreateOrigPropFile(&m_owner, Manager(), length, 0)
                           : avi_man_CreateBkupPropFile(&m_owner, Manager(), length, 0),
                  0u);
    }
    bool Complete(bool original) {
        avi_PropFileHeader header{};
        EXPECT_EQ(avi_agent_ReadHeader(m_agent, original ? avi_man_GetOrigPropFile(Manager())
                                                         : avi_man_GetBkupPropFile(Manager()),
                                       &header),
                  0u);
        return header.complete == 1;
    }
    uint64_t Size(bool original) {
        uint32_t exists = 0;
        uint64_t size = 0;
        qmf_AviPathDateTime d1{}, d2{};
        EXPECT_EQ(original ? avi_man_GetOrigPropFileInfo(&m_owner, Manager(), &exists, &size, &d1, &d2)
                           : avi_man_GetBkupPropFileInfo(&m_owner, Manager(), &exists, &size, &d1, &d2),
                  0u);
        return exists != 0 ? size : ~uint64_t{0};
    }
    std::string Listing() {
        std::string out;
        EXPECT_EQ(fsystest::run(fsystest::mtools(m_image) + "mdir -a x:/AVF_INFO", &out), 0) << out;
        return out;
    }
    std::string m_image;
    char m_letter = 0;
    bool m_heap = false;
    std::string m_prefix;
    CS_AviAcsr m_owner;
    CS_AviLog m_log;
    CS_VxAviDscDef m_setDef;
    CS_AviFileState m_state;
    avi_AVIndexAgent* m_agent = nullptr;
};

TEST_F(AviAgentCard, EachPropertyFileIsRestoredFromTheOtherAndTheFilesAreClosedProtectedAndDeleted) {
    ASSERT_EQ(avi_man_CreateThumPictFile(&m_owner, Manager(), 4096, 0), 0u);
    IndexFile(avi_man_GetBkupPropHandle(Manager()), false);
    Garbage(true, 3u << 20);  // a damaged original, longer than the backup
    ASSERT_FALSE(Complete(true));
    m_state.SetState(CS_AviFileState::NEED_ORIGINAL_RESTORE);
    ASSERT_EQ(avi_agent_RestoreAVIndex(m_agent, 1), 0u);
    EXPECT_EQ(m_state.GetState(), CS_AviFileState::NORMAL);
    EXPECT_TRUE(Complete(true)) << "the backup copied over the original";
    EXPECT_EQ(Size(true), Size(false));

    Garbage(false, 1000);
    m_state.SetState(CS_AviFileState::NEED_BACKUP_RESTORE);
    ASSERT_EQ(avi_agent_RestoreAVIndex(m_agent, 2), 0u);
    EXPECT_EQ(m_state.GetState(), CS_AviFileState::NORMAL);
    EXPECT_TRUE(Complete(false)) << "the original copied over the backup";
    EXPECT_EQ(Size(true), Size(false));
    uint32_t identical = 9;
    EXPECT_EQ(avi_agent_ComparePropFiles(m_agent, &identical), 0u);

    // Closed: the three files hidden and read-only.
    ASSERT_EQ(avi_agent_CloseAviFiles(m_agent), 0u);
    ASSERT_EQ(avi_DeleteAVIndexAgent(&m_owner, &m_agent), 0u);
    m_heap = false;
    EXPECT_EQ(qmf_avi_HostHeap_LiveBlocks(), 0u);
    qmf_avi_HostHeap_Detach();
    ASSERT_EQ(Fsys_Unmount(m_letter, 0), 0);
    m_letter = 0;
    std::string out;
    EXPECT_EQ(fsystest::fsck(m_image, false, &out), 0) << out;
    out = Listing();
    for (const char* name : {"AVIN0001 INP", "AVIN0001 BNP", "AVIN0001 INT"}) EXPECT_NE(out.find(name), std::string::npos) << out;
    ASSERT_EQ(fsystest::run(fsystest::mtools(m_image) + "mattrib x:/AVF_INFO/AVIN0001.INP", &out), 0) << out;
    EXPECT_NE(out.find('R'), std::string::npos) << out;
    EXPECT_NE(out.find('H'), std::string::npos) << out;
}

TEST_F(AviAgentCard, ARestoreWithoutMemoryForItsBufferFailsForWantOfMemory) {
    ASSERT_EQ(avi_man_CreateThumPictFile(&m_owner, Manager(), 4096, 0), 0u);
    IndexFile(avi_man_GetBkupPropHandle(Manager()), false);
    Garbage(true, 8192);
    // The files the copy opens are opened first, then the memory is taken down below 512
    // bytes: no buffer of whole 512-byte units is left.
    ASSERT_EQ(avi_man_SetOrigPropFileOpen(&m_owner, Manager(), 1), 0u);
    ASSERT_EQ(avi_man_OpenBkupPropFile(&m_owner, Manager(), 0), 0u);
    uint32_t remain = 0;
    ASSERT_EQ(avi_lib_GetRemainMemorySize(&m_owner, &remain), 0u);
    ASSERT_GT(remain, 300u);
    void* hog = nullptr;
    ASSERT_EQ(avi_lib_Malloc(&m_owner, remain - 300, &hog), 0u);
    m_state.SetState(CS_AviFileState::NEED_ORIGINAL_RESTORE);
    EXPECT_EQ(avi_agent_RestoreAVIndex(m_agent, 1), AVI_SDK_ERR_NO_MEMORY);
    EXPECT_EQ(m_state.GetState(), CS_AviFileState::NEED_ORIGINAL_RESTORE);
    EXPECT_EQ(avi_lib_Free(&m_owner, hog), 0u);
    EXPECT_EQ(avi_man_CloseAviFiles(Manager()), 0u);
}

TEST_F(AviAgentCard, AFormatNeedsRoomForTheNewFilesAndReplacesTheOldOnes) {
    ASSERT_EQ(avi_man_CreateThumPictFile(&m_owner, Manager(), 77, 0), 0u);
    IndexFile(avi_man_GetOrigPropHandle(Manager()), true);
    const uint64_t oldSize = Size(true);
    const avi_DateTime when{540, 2026, 12, 18, 9, 30, 0};
    const uint8_t fileId[16] = {'A', 'V', 'I', 'D', 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};

    // Two property files of 30 MiB do not fit a card of 40: nothing is touched.
    m_setDef.SetPropFileSize(30u << 20);
    EXPECT_EQ(avi_agent_CreateAVIndex(m_agent, &when, fileId), 4132u);
    EXPECT_EQ(m_state.GetState(), CS_AviFileState::NEED_FORMAT);
    EXPECT_EQ(Size(true), oldSize);
    EXPECT_EQ(m_agent->head.aviHandle, nullptr);

    // With room the old files go and the three are written anew: the backup first, then
    // the original, each holding the new index; the empty index is open with no contents.
    m_setDef.SetPropFileSize(256 * 1024);
    m_state.SetState(CS_AviFileState::NORMAL);
    ASSERT_EQ(avi_agent_CreateAVIndex(m_agent, &when, fileId), 0u);
    EXPECT_EQ(m_state.GetState(), CS_AviFileState::NORMAL);
    EXPECT_NE(m_agent->head.aviHandle, nullptr);
    EXPECT_EQ(Size(true), 256u * 1024) << "the original made anew in the set's size";
    EXPECT_EQ(Size(false), 256u * 1024) << "the backup made in the set's size";
    EXPECT_EQ(avi_man_GetOrigPropHandle(Manager())->backupSwitch, 1u) << "the registration is on again";
    EXPECT_TRUE(Complete(true));
    EXPECT_TRUE(Complete(false));
    EXPECT_EQ(avi_agent_CheckAviFiles(m_agent), 0u);

    // The files deleted, then a format without AVF_INFO makes the folder.
    ASSERT_EQ(avi_agent_DeleteAviFiles(m_agent), 0u);
    EXPECT_EQ(Size(false), ~uint64_t{0});
    uint32_t found = 0;
    EXPECT_EQ(avi_agent_CheckAviFiles(m_agent), 4103u);
    m_state.SetState(CS_AviFileState::NORMAL);
    ASSERT_EQ(avi_agent_RecreateAVIndex(m_agent, &when, fileId, 0), 0u);
    EXPECT_EQ(m_state.GetState(), CS_AviFileState::NORMAL);
    EXPECT_EQ(avi_man_CheckAviInfoDir(&m_owner, Manager(), &found), 0u);
    EXPECT_EQ(found, 1u);
    EXPECT_EQ(avi_agent_CheckAviFiles(m_agent), 0u) << "the three files made from the template";
    EXPECT_TRUE(Complete(true));
    EXPECT_TRUE(Complete(false));
    // A template switch beyond the two templates is refused before the files change.
    EXPECT_EQ(avi_agent_RecreateAVIndex(m_agent, &when, fileId, 2), AVI_LIB_ERR_ARGUMENT);
    EXPECT_EQ(m_state.GetState(), CS_AviFileState::NORMAL);
    EXPECT_TRUE(Complete(true)) << "the index made from the template kept";
    EXPECT_EQ(avi_agent_CheckAviFiles(m_agent), 0u);

    ASSERT_EQ(avi_DeleteAVIndexAgent(&m_owner, &m_agent), 0u);
    m_heap = false;
    qmf_avi_HostHeap_Detach();
    ASSERT_EQ(Fsys_Unmount(m_letter, 0), 0);
    m_letter = 0;
    std::string out;
    EXPECT_EQ(fsystest::fsck(m_image, false, &out), 0) << out;
}

}  // namespace
