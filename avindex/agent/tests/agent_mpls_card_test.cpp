// The agent's play-list check on a mounted card: an index made from the movie set with three
// AVCHD play lists of clips, checked against the records the camera reads from the
// medium's play-list files (all there, one missing, one changed, one more); the card is
// checked by fsck.fat afterwards. The case mounts a card image on a machine of its own.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "avindex/acsr/avi_acsr.h"
#include "avindex/agent/avi_agent_record.h"
#include "avindex/lib/avi_host_port.h"
#include "avindex/sdk/avi_sdk.h"
#include "fs/fsys/fsys.h"
#include "fs/fsys/tests/fsys_fixture.h"

namespace {

constexpr uint32_t kMovieSet = 1;

class AviAgentMplsCard : public ::testing::Test {
protected:
    void SetUp() override {
        FSYS_REQUIRE_TOOLS("mkfs.fat", "fsck.fat", "mdir");
        m_letter = fsystest::mount_card("avi-agent-mpls-card", &m_image);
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
    // The index files of the movie set on the card, the play lists' clips {duration,
    // recording time} registered in its MPLS folder as a camera's recordings left them.
    void IndexFiles(const std::vector<std::pair<uint32_t, std::vector<std::pair<uint32_t, uint32_t>>>>& lists) {
        ASSERT_EQ(avi_man_CreateOrigPropFile(&m_owner, Manager(), 0, 0), 0u);
        ASSERT_EQ(avi_man_CreateThumPictFile(&m_owner, Manager(), 0, 0), 0u);
        ASSERT_EQ(avi_man_SetOrigPropFileOpen(&m_owner, Manager(), 1), 0u);
        ASSERT_EQ(avi_man_OpenThumPictFile(&m_owner, Manager(), 1), 0u);
        ASSERT_EQ(avi_sdk_NewAVIndex(&m_owner), 0u);
        qmf_AviIndex* index = m_agent->head.aviHandle;
        const qmf_AviDefaultParams* params = nullptr;
        ASSERT_EQ(qmf_AviApi_GetDefaultParams(index, kMovieSet, &params), 0u);
        const CS_AviSetSpec* spec = CS_AviSetDef::GetSetSpec();
        ASSERT_EQ(qmf_AviApi_InitIndex(index, avi_man_GetOrigPropHandle(Manager()), avi_man_GetThumPictHandle(Manager()),
                                       kTime, 540, 540, m_setDef.GetOwnerId(),
                                       reinterpret_cast<const char*>(spec->indexInfoName), 0, params),
                  0u);
        qmf_AviRcstRegistrar* reg = nullptr;
        ASSERT_EQ(qmf_AviRcstRegistrar_New(static_cast<uint16_t>(m_setDef.GetOwnerId()), 0, &reg), 0u);
        ASSERT_EQ(qmf_AviRcstRegistrar_Attach(reg, index), 0u);
        const char content = 1;
        uint32_t running = 0;
        for (uint32_t mpls = 0; mpls < lists.size(); ++mpls) {
            const auto& clips = lists[mpls].second;
            for (uint32_t i = 0; i < clips.size(); ++i)
                ASSERT_EQ(qmf_AviRcstRegistrar_AddMplsClip(reg, i == 0, mpls, lists[mpls].first, i, ++running, &content,
                                                           540, clips[i].second, clips[i].second, clips[i].first,
                                                           nullptr, nullptr),
                          0u);
        }
        qmf_AviRcstRegistrar_Delete(reg);
        ASSERT_EQ(avi_sdk_Flush(&m_owner), 0u);
        avi_sdk_DeleteAVIndex(&m_owner);
        m_agent->head.aviHandle = nullptr;
        ASSERT_EQ(avi_man_CloseAviFiles(Manager()), 0u);
    }
    // The check of the index against the play-list files' records {clip count, duration},
    // as the camera hands them over: whether the agent finds both sides consistent.
    uint32_t Check(const std::vector<std::pair<uint32_t, uint32_t>>& files, uint32_t* listed) {
        EXPECT_EQ(avi_agent_PrepareMplsCheck(m_agent, 1, 0), 0u);
        uint32_t count = 0, done = 0;
        BeginPhaseOne(&count);
        EXPECT_NE(m_agent->head.rcstHandle, nullptr);
        // In steps of two, as the camera takes them.
        for (uint32_t at = 0; at < count; at += done) {
            EXPECT_EQ(avi_agent_ExecAviMplsCheck(m_agent, 2, &done), 0u);
            if (done == 0) break;
        }
        EXPECT_EQ(avi_agent_EndAviMplsCheck(m_agent), 0u);
        *listed = count;
        void* buffer = nullptr;
        EXPECT_EQ(avi_agent_StartAviRealMplsCheck(m_agent, static_cast<uint32_t>(files.size()), &buffer), 0u);
        uint32_t* record = static_cast<uint32_t*>(buffer);
        for (uint32_t i = 0; record != nullptr && i < files.size(); ++i)
            record[3 * i] = i, record[3 * i + 1] = files[i].first, record[3 * i + 2] = files[i].second;
        EXPECT_EQ(avi_agent_ExecAviRealMplsCheck(m_agent, static_cast<uint32_t>(files.size()), &done), 0u);
        EXPECT_EQ(done, files.size());
        EXPECT_EQ(avi_agent_EndAviRealMplsCheck(m_agent), 0u);
        EXPECT_EQ(avi_agent_GetState(m_agent), AGNT_STATE_END_MPLS_CHECK);
        uint32_t consistent = 9;
        EXPECT_EQ(avi_agent_FinishMplsCheck(m_agent, &consistent), 0u);
        EXPECT_EQ(avi_agent_GetState(m_agent), AGNT_STATE_IDLE);
        EXPECT_EQ(m_agent->head.rcstHandle, nullptr) << "the reconstructor goes with the check";
        return consistent;
    }
    // Phase 1 begun as the agent begins it from the file state NORMAL, but for the entry
    // cache's load, which waits for the SDK's readers of the index-wide values: the index
    // read from the original property file into a fresh object, the reconstructor made of
    // type 0 on the agent's root path, put in check mode and its listing of kind 3 begun.
    void BeginPhaseOne(uint32_t* count) {
        if (m_agent->head.aviHandle != nullptr) {
            avi_sdk_DeleteAVIndex(&m_owner);
            m_agent->head.aviHandle = nullptr;
        }
        ASSERT_EQ(avi_sdk_NewAVIndex(&m_owner), 0u);
        ASSERT_EQ(avi_sdk_SetThumbPictFileAccessFlag(&m_owner, 0), 0u);
        ASSERT_EQ(avi_man_SetOrigPropFileOpen(&m_owner, Manager(), 0), 0u);
        const qmf_AviAreaConfig area{64 * 1024, 4, 16};
        ASSERT_EQ(avi_sdk_ReadPropFile(&m_owner, avi_man_GetOrigPropHandle(Manager()), 512, &area), 0u);
        ASSERT_EQ(avi_sdk_NewReconstructor(static_cast<uint16_t>(m_setDef.GetOwnerId()),
                                           m_setDef.GetManagedContCateFlags(), '/', avi_man_GetRootPath(Manager()), 0,
                                           &m_owner),
                  0u);
        ASSERT_EQ(avi_sdk_TransitToCheckMode(&m_owner), 0u);
        ASSERT_EQ(avi_sdk_StartMplsCheck(&m_owner, 3, count), 0u);
        ASSERT_EQ(avi_agent_SetState(m_agent, AGNT_STATE_AVI_MPLS_CHECK), 0u);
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
    avi_AVIndexAgent* m_agent = nullptr;
};

TEST_F(AviAgentMplsCard, ThePlayListCheckRunsThroughAndFindsAMissingOrChangedPlayListFile) {
    // Play lists 0 and 2 of one clip, play list 1 of two.
    IndexFiles({{10, {{100, kTime}}}, {21, {{200, kTime + 60}, {300, kTime + 120}}}, {5, {{50, kTime + 300}}}});
    struct {
        const char* what;
        std::vector<std::pair<uint32_t, uint32_t>> files;
        uint32_t consistent;
    } cases[] = {
        {"every play-list file as the index has it", {{1, 10}, {2, 21}, {1, 5}}, 1},
        {"the last play-list file missing", {{1, 10}, {2, 21}}, 0},
        {"play list 1 changed in duration", {{1, 10}, {2, 20}, {1, 5}}, 0},
        {"play list 1 changed in its clips", {{1, 10}, {3, 21}, {1, 5}}, 0},
        {"a play-list file the index lacks", {{1, 10}, {2, 21}, {1, 5}, {1, 7}}, 0},
        {"again as the index has it", {{1, 10}, {2, 21}, {1, 5}}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        uint32_t listed = 0;
        EXPECT_EQ(Check(c.files, &listed), c.consistent);
        EXPECT_EQ(listed, 3u) << "the index's three play lists";
    }

    ASSERT_EQ(avi_DeleteAVIndexAgent(&m_owner, &m_agent), 0u);
    m_heap = false;
    EXPECT_EQ(qmf_avi_HostHeap_LiveBlocks(), 0u);
    qmf_avi_HostHeap_Detach();
    ASSERT_EQ(Fsys_Unmount(m_letter, 0), 0);
    m_letter = 0;
    std::string out;
    EXPECT_EQ(fsystest::fsck(m_image, false, &out), 0) << out;
}

}  // namespace
