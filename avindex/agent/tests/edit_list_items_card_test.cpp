// The typed lists' items on a mounted card: M2PS movies registered by the editor in an index
// created on the card, items of a dated and a plain type made, contents moved into them and
// an item split by date, the index written to the card, and the next editor reads the items,
// their times, attribute and text and their members back; fsck.fat passes the card. The
// case mounts a card image on a machine of its own.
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

// Items are made and filled through the editor, then listed through SDK queries that take the
// owner and an entry id but no editor. The same readers therefore serve both halves of the test:
// the ids collected while the first editor lives are compared with what the second one finds on
// the card.
class AviEditListItemsCard : public AviEditorCardCase {
protected:
    AviEditListItemsCard() : AviEditorCardCase("avi-edit-list-items-card", {"mdir"}) {}
    // Looked up from m_editor on each call, because the test deletes one editor and makes another;
    // a handle kept across that change would belong to the deleted editor.
    qmf_AviIndex* Index() { return m_editor->head.aviHandle; }
    // An M2PS movie registered by the editor on 5 March 2009 at 12:00:second, +9:00.
    qmf_AviEntryId Movie(uint8_t second) {
        avi_ContentRegInfo info{};
        info.kind = 1;
        info.rootCode = 1;
        std::snprintf(info.relName, sizeof info.relName, "%s", "100ANV01/MAH00001.MPG");
        info.dataSize = 0x200000;
        info.duration = 90000;
        // Both values name one instant: 12:00 with an offset of 540 minutes is 03:00 with offset
        // 0. Change them together, or the movie's local and file times no longer agree.
        const avi_DateTime local{540, 2009, 3, 5, 12, 0, second};
        const avi_DateTime file{0, 2009, 3, 5, 3, 0, second};
        const avi_ContentDateTimes dates{local, file, file, local, local};
        avi_ContentTimes times{};
        // EXPECT is used because ASSERT returns without a value and does not compile in a function
        // that returns an id. After a failure here the test runs on, possibly with id 0.
        EXPECT_EQ(avi_edit_MakeContentTimes(m_editor, &dates, &times), 0u);
        qmf_AviEntryId content = 0;
        avi_ContentPosition id{};
        uint8_t created = 0;
        EXPECT_EQ(avi_edit_RegisterContent(m_editor, &info, &local, &times, 0, &content, &id, &created), 0u);
        return content;
    }
    // The count sizes the buffer for the list call. With no children that call is skipped, as the
    // data pointer of an empty vector may be null.
    Items Children(qmf_AviEntryId key) {
        uint32_t n = 0;
        EXPECT_EQ(avi_sdk_GetCollectionFolderCount(&m_owner, key, &n), 0u);
        Items got(n);
        if (n > 0) { EXPECT_EQ(avi_sdk_GetCollectionFolderList(&m_owner, key, 0, n, got.data()), 0u); }
        return got;
    }
    Items Members(qmf_AviEntryId item) {
        uint32_t n = 0;
        EXPECT_EQ(avi_sdk_GetCollectionItemEntryCount(&m_owner, item, &n), 0u);
        Items got(n);
        if (n > 0) { EXPECT_EQ(avi_sdk_GetCollectionItemEntryList(&m_owner, item, 0, n, got.data()), 0u); }
        return got;
    }
};

// The directory and the property files are made first, then the index, its registry record and the
// editor's defaults, and then the movies that build on them.
TEST_F(AviEditListItemsCard, ItemsMadeMovedIntoAndSplitOnTheCardAreReadBackByTheNextEditor) {
    Make();
    ASSERT_EQ(avi_man_CreateAviInfoDir(&m_owner, Manager()), 0u);
    ASSERT_EQ(avi_man_CreateOrigPropFile(&m_owner, Manager(), 0, 0), 0u);
    ASSERT_EQ(avi_man_CreateBkupPropFile(&m_owner, Manager(), 0, 0), 0u);
    ASSERT_EQ(avi_man_CreateThumPictFile(&m_owner, Manager(), 0, 0), 0u);
    ASSERT_EQ(avi_man_SetOrigPropFileOpen(&m_owner, Manager(), 1), 0u);
    const qmf_AviCreateParams format{8192, 2, 266, 0x1234, 700000, 8000, 9};
    // Passed again when the next editor reads the file, so the index is created and read with one
    // and the same area setting.
    const qmf_AviAreaConfig area{64 * 1024, 4, 16};
    ASSERT_EQ(avi_sdk_CreateAVIndex(&m_owner, avi_edit_GetOrigPropHandle(m_editor), "AVIN0001.INP", &format, 0x7FFF,
                                    32, 512, &area, 1, 0),
              0u);
    qmf_AviEntryId info = 0;
    ASSERT_EQ(qmf_AviApi_CreateRecordRegistry(Index(), 1, &info), 0u);
    m_editor->values.defaultValue = 90000;
    m_editor->values.defaultTzOffset = 540;
    avi_cache_SetProfileInfo(m_editor->values.pEntryCache, info);
    Items movies;
    // Seconds 0 to 4 make the creation time rise with the position, so movies[3] and movies[4] are
    // the two newest.
    for (uint8_t s = 0; s < 5; ++s) movies.push_back(Movie(s));

    const avi_DateTime noon{540, 2009, 4, 1, 12, 0, 0}, ten{540, 2009, 4, 1, 10, 0, 0}, b{540, 2009, 4, 2, 8, 0, 0};
    qmf_AviEntryId late = 0, early = 0, plain = 0;
    // The noon item is made before the ten o'clock one, so finding early ahead of late proves
    // sorting by date and not by order of making.
    ASSERT_EQ(avi_edit_NewListItem(m_editor, 6, &noon, &b, &late), 0u);
    ASSERT_EQ(avi_edit_NewListItem(m_editor, 6, &ten, &b, &early), 0u);
    ASSERT_EQ(avi_edit_NewListItem(m_editor, 1, &noon, &b, &plain), 0u);
    const qmf_AviEntryId dated = avi_cache_GetListKey(m_editor->values.pEntryCache, 6);
    EXPECT_EQ(Children(dated), (Items{early, late}));
    ASSERT_EQ(avi_edit_SetListItemAttribute(m_editor, 1, plain, 3), 0u);
    ASSERT_EQ(avi_edit_SetListItemText(m_editor, 6, late, 1, 1, 6, "travel"), 0u);
    const avi_ListItemRef intoEarly[1] = {{6, early}};
    // The contents go in as 3, 0, 4, 1, 2 and must come out as 0 to 4, which shows that each is
    // placed by its creation time.
    for (qmf_AviEntryId m : {movies[3], movies[0], movies[4], movies[1], movies[2]})
        ASSERT_EQ(avi_edit_MoveContentBetweenListItems(m_editor, m, 0, nullptr, 1, intoEarly, &b), 0u);
    EXPECT_EQ(Members(early), movies);
    // the two newest into a new item of the next day
    const avi_DateTime rows[2] = {ten, {540, 2009, 4, 2, 10, 0, 0}};
    // The last row's number is not passed: of five members the first row keeps 3, and the
    // remaining 2 go to the second.
    const uint32_t three[1] = {3};
    qmf_AviEntryId table[2] = {};
    ASSERT_EQ(avi_edit_SplitListItems(m_editor, 1, intoEarly, 2, three, rows, &b, table), 0u);
    // The new item is dated 2 April at 10:00, so it sorts behind late, which is dated 1 April at
    // noon.
    EXPECT_EQ(Children(dated), (Items{early, late, table[1]}));
    // The write has to come before the editor is deleted, since the next editor learns of the
    // items from the card alone.
    ASSERT_EQ(avi_edit_WriteIndex(m_editor, 0x2000000), 0u);
    ASSERT_EQ(avi_DeleteAVIndexEditor(&m_owner, &m_editor), 0u);

    // The next editor reads the items back.
    Make();
    ASSERT_EQ(avi_man_SetOrigPropFileOpen(&m_owner, Manager(), 0), 0u);
    ASSERT_EQ(avi_sdk_ReadPropFile(&m_owner, avi_edit_GetOrigPropHandle(m_editor), 512, &area), 0u);
    EXPECT_EQ(Children(dated), (Items{early, late, table[1]}));
    EXPECT_EQ(Members(early), (Items{movies[0], movies[1], movies[2]}));
    EXPECT_EQ(Members(table[1]), (Items{movies[3], movies[4]}));
    uint32_t code = 0, stored = 0, flag = 9, exists = 0;
    ASSERT_EQ(avi_sdk_GetFolderCategory(&m_owner, dated, &code), 0u);
    EXPECT_EQ(code, 32u) << "type 6's kind code";
    uint32_t seconds = 0;
    ASSERT_EQ(avi_lib_LocalDateTimeToSec(&rows[1], &seconds), 0u);
    ASSERT_EQ(avi_sdk_GetFolderCreationTime(&m_owner, table[1], &stored), 0u);
    EXPECT_EQ(stored, seconds) << "the row's date";
    uint32_t value = 0;
    ASSERT_EQ(avi_sdk_GetEntryItem5(&m_owner, plain, &exists, &flag, &value), 0u);
    EXPECT_EQ(exists, 1u);
    EXPECT_EQ(value, 3u);
    uint32_t tagCode = 0;
    uint16_t tagValue = 0;
    int16_t length = 0;
    // The length is that of "travel", six letters without a terminating zero.
    ASSERT_EQ(avi_sdk_GetEntryTag124Data(&m_owner, late, &exists, &tagCode, &tagValue, &length), 0u);
    EXPECT_EQ(tagCode, 0x55C4u);
    EXPECT_EQ(tagValue, 1u);
    EXPECT_EQ(length, 6);
    ASSERT_EQ(avi_DeleteAVIndexEditor(&m_owner, &m_editor), 0u);

    // The card is unmounted before the host tools open its image, so that they see the finished
    // file system and not one still in use.
    ASSERT_EQ(Fsys_Unmount(m_letter, 0), 0);
    m_letter = 0;
    std::string out;
    EXPECT_EQ(fsystest::fsck(m_image, false, &out), 0) << out;
    ASSERT_EQ(fsystest::run(fsystest::mtools(m_image) + "mdir -a x:/AVF_INFO", &out), 0) << out;
    // mdir prints the name and the extension in separate columns, so the text to find has a space
    // where the path has a dot.
    EXPECT_NE(out.find("AVIN0001 INP"), std::string::npos) << out;
}

}  // namespace
