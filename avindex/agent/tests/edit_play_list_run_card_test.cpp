// A play-list edit on a mounted card: M2PS movies registered by the editor in an index
// created on the card, their contents inserted into a play list in steps, items moved and
// removed, the index written to the card, and the next editor reads the play list as the
// steps left it; fsck.fat passes the card. The case mounts a card image on a machine of its
// own.
#include <gtest/gtest.h>

#include <cstdio>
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

using Items = std::vector<qmf_AviEntryId>;

class AviEditPlayListRunCard : public AviEditorCardCase {
protected:
    AviEditPlayListRunCard() : AviEditorCardCase("avi-edit-play-list-run-card", {"mdir"}) {}
    // The work array is the case's own.
    void EditorGoes() override { m_editor->workArray = nullptr; }
    qmf_AviIndex* Index() { return m_editor->head.aviHandle; }
    // An M2PS movie registered by the editor on the day (March 2009, 12:00:second at +9:00).
    qmf_AviEntryId Movie(uint8_t day, uint8_t second) {
        avi_ContentRegInfo info{};
        info.kind = 1;
        info.rootCode = 1;
        std::snprintf(info.relName, sizeof info.relName, "%s", "100ANV01/MAH00001.MPG");
        info.dataSize = 0x200000;
        info.duration = 90000;
        const avi_DateTime local{540, 2009, 3, day, 12, 0, second};
        const avi_DateTime file{0, 2009, 3, day, 3, 0, second};
        const avi_ContentDateTimes dates{local, file, file, local, local};
        avi_ContentTimes times{};
        EXPECT_EQ(avi_edit_MakeContentTimes(m_editor, &dates, &times), 0u);
        qmf_AviEntryId content = 0;
        avi_ContentPosition id{};
        uint8_t created = 0;
        EXPECT_EQ(avi_edit_RegisterContent(m_editor, &info, &local, &times, 0, &content, &id, &created), 0u);
        return content;
    }
    Items ItemsOf(qmf_AviEntryId playList) {
        uint32_t n = 0;
        EXPECT_EQ(qmf_AviApi_GetPlayListItemEntryCount(Index(), playList, &n), 0u);
        Items got(n);
        if (n > 0) { EXPECT_EQ(qmf_AviApi_GetPlayListItemEntryList(Index(), playList, 0, n, got.data()), 0u); }
        return got;
    }
    // Steps of the open edit until one does nothing: the points each did.
    std::vector<uint32_t> RunThrough(uint32_t n) {
        std::vector<uint32_t> steps;
        for (int guard = 0; guard < 20; ++guard) {
            uint32_t done = 0, visited = 0;
            EXPECT_EQ(avi_edit_RunPlayListEdit(m_editor, n, &kWhen, &done, &visited), 0u);
            if (done == 0) break;
            steps.push_back(done);
        }
        EXPECT_EQ(avi_edit_EndPlayListEdit(m_editor), 0u);
        return steps;
    }
    static constexpr avi_DateTime kWhen{540, 2010, 6, 1, 9, 30, 0};
    uint32_t m_work[8] = {};
};

TEST_F(AviEditPlayListRunCard, APlayListEditedInStepsIsReadBackByTheNextEditor) {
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
    qmf_AviEntryId info = 0;
    ASSERT_EQ(qmf_AviApi_CreateRecordRegistry(Index(), 1, &info), 0u);
    m_editor->values.defaultValue = 90000;
    m_editor->values.defaultTzOffset = 540;
    avi_EntryCache* cache = m_editor->values.pEntryCache;
    avi_cache_SetProfileInfo(cache, info);
    // day 5: a, b, c; day 6: d
    const qmf_AviEntryId a = Movie(5, 0);
    Movie(5, 1);
    const qmf_AviEntryId c = Movie(5, 2), d = Movie(6, 0);
    // one empty play list of the kind, cached as the index load caches it
    qmf_AviEntryId root = 0, lists = 0, category = 0, playList = 0;
    ASSERT_EQ(qmf_AviApi_GetRootEntry(Index(), &root), 0u);
    ASSERT_EQ(qmf_AviApi_AppendPlayListFolderEntry(Index(), root, 1, kQmfAviHoldsPlayListFolders, kQmfAviZoneDefault,
                                                   4, &lists),
              0u);
    ASSERT_EQ(qmf_AviApi_AppendPlayListFolderEntry(Index(), lists, 1, kQmfAviHoldsPlayListFolders, kQmfAviZoneDefault,
                                                   4, &category),
              0u);
    ASSERT_EQ(qmf_AviApi_AppendPlayListFolderEntry(Index(), category, 1, kQmfAviHoldsPlayListItems, kQmfAviZoneDefault,
                                                   4, &playList),
              0u);
    avi_cache_SetPlaylistCategoryFolder(cache, 1, category);
    avi_cache_SetPlaylistFolder(cache, 1, playList);
    avi_cache_SetPlaylistNum(cache, 1, 1);
    m_editor->workArray = m_work;
    m_editor->workArrayWords = 8;

    // the listed contents in two steps, then the second day's behind them
    const avi_ContentPosition front{1, 1};
    ASSERT_EQ(avi_edit_BeginPlayListEditForInsertList(m_editor, 1, &front), 0u);
    const avi_ContentPosition listed[3] = {{1, 3}, {2, 1}, {1, 1}};
    ASSERT_EQ(avi_edit_SetPlayListEditTargetContents(m_editor, 3, listed), 0u);
    EXPECT_EQ(RunThrough(2), (std::vector<uint32_t>{2, 1}));
    EXPECT_EQ(ItemsOf(playList), (Items{c, d, a}));
    const avi_ContentPosition behind{1, 4};
    ASSERT_EQ(avi_edit_BeginPlayListEditForInsertDate(m_editor, 1, 2, &behind), 0u);
    EXPECT_EQ(RunThrough(5), (std::vector<uint32_t>{}))
        << "the second day's movie has no file on the card: visited, not inserted";
    // the first item moved behind the second, the third removed
    const avi_ContentPosition destination{1, 3};
    ASSERT_EQ(avi_edit_BeginPlayListEditForMoveList(m_editor, 1, &destination), 0u);
    const avi_ContentPosition first[1] = {{1, 1}};
    ASSERT_EQ(avi_edit_SetPlayListEditTargetContents(m_editor, 1, first), 0u);
    EXPECT_EQ(RunThrough(4), (std::vector<uint32_t>{1}));
    EXPECT_EQ(ItemsOf(playList), (Items{d, c, a}));
    ASSERT_EQ(avi_edit_BeginPlayListEditForRemoveList(m_editor, 1), 0u);
    const avi_ContentPosition third[1] = {{1, 3}};
    ASSERT_EQ(avi_edit_SetPlayListEditTargetContents(m_editor, 1, third), 0u);
    EXPECT_EQ(RunThrough(4), (std::vector<uint32_t>{1}));
    EXPECT_EQ(ItemsOf(playList), (Items{d, c}));
    EXPECT_EQ(avi_cache_GetPlaylistContentNum(cache, 1), 2u);
    EXPECT_EQ(m_editor->values.modifyState, AVI_MODIFY_NEED_FLUSH);
    m_editor->workArray = nullptr;
    ASSERT_EQ(avi_edit_WriteIndex(m_editor, 0x2000000), 0u);
    ASSERT_EQ(avi_DeleteAVIndexEditor(&m_owner, &m_editor), 0u);

    // The next editor reads the play list the steps left.
    Make();
    ASSERT_EQ(avi_man_SetOrigPropFileOpen(&m_owner, Manager(), 0), 0u);
    ASSERT_EQ(avi_sdk_ReadPropFile(&m_owner, avi_edit_GetOrigPropHandle(m_editor), 512, &area), 0u);
    EXPECT_EQ(ItemsOf(playList), (Items{d, c}));
    uint32_t count = 0;
    ASSERT_EQ(qmf_AviApi_GetPlayListFolderEntryCount(Index(), a, &count), 0u);
    EXPECT_EQ(count, 0u) << "the removed movie lists the play list no more";
    ASSERT_EQ(avi_DeleteAVIndexEditor(&m_owner, &m_editor), 0u);

    ASSERT_EQ(Fsys_Unmount(m_letter, 0), 0);
    m_letter = 0;
    std::string out;
    EXPECT_EQ(fsystest::fsck(m_image, false, &out), 0) << out;
    ASSERT_EQ(fsystest::run(fsystest::mtools(m_image) + "mdir -a x:/AVF_INFO", &out), 0) << out;
    EXPECT_NE(out.find("AVIN0001 INP"), std::string::npos) << out;
}

}  // namespace
