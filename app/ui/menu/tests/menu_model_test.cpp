// The menu's item table and layers over the settings store of a booted application, on
// virtual time.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "app/core/app/tests/app_fixture.h"
#include "app/stg/stg.h"
#include "app/ui/dlg.h"
#include "app/ui/draw_osd.h"
#include "app/ui/menu/menu.h"
#include "app/ui/menu/menu_listener.h"
#include "fs/efsrv/efsrv.h"
#include "mprsrv/src/mediadb/mprsrv_mediadb.h"
#include "sim/testkit/testkit.h"

namespace {

// Fixture that boots the application and empties the menu's layers around each test, so that a
// body starts with no pages and no open list. A test then writes the settings store or the
// application's state, opens a tab with MENU_TMenu_SelectLayer0, and reads the result through the
// layer, page and gray-out accessors. The order matters: a tab's content is worked out from the
// state at the time it is selected, so a setting has to be written before the tab is opened.
class MenuModel : public apptest::AppMachine {
protected:
    void SetUp() override {
        AppMachine::SetUp();
        boot();
        // Several tests expect "no pages yet" as their first answer, which holds only if the
        // layers are cleared after the boot.
        MENU_TMenu_Initialize();
    }
    void TearDown() override {
        MENU_TMenu_Initialize();
        // Dynamic items are dropped here as well as in the test that adds them: a failed ASSERT
        // leaves the body early, and the next test counts on its first item getting exactly
        // MENU_DYNAMIC_ITEM_BASE.
        MENU_TMenuItem_DeleteAllDynamicItems();
        AppMachine::TearDown();
    }
    // An id without a record reads as an empty string, so a wrong id shows up as a failed
    // comparison and no string is built from a null record.
    static std::string name(int32_t id) {
        const MenuItem* item = MENU_TMenuItem_GetMenuItem(id);
        return item == nullptr ? "" : item->name;
    }
    // Searches the list now open on layer 1, not the item table. -1 therefore means "not in this
    // tab", and tests use it both to find a row and to prove an item is left out.
    static int32_t index_of(int32_t item) {
        for (int32_t i = 0; i < MENU_TMenu_Layer1_GetItemCount(); ++i)
            if (MENU_TMenu_Layer1_GetItem(i) == item) return i;
        return -1;
    }
};

TEST_F(MenuModel, EveryStaticIdHasItsRecordAndValueItemsFollowTheirSetting) {
    // The id is the record's position in the table, so inserting a record shifts each later id;
    // this loop and the named ids below catch a table out of step.
    for (int32_t id = 0; id < MENU_STATIC_ITEM_COUNT; ++id) ASSERT_EQ(MENU_TMenuItem_GetMenuItem(id)->id, id);
    struct Case {
        int32_t id;
        const char* name;
        // -1 stands for an item with no value list at all, as FORMAT has.
        int32_t children;
        const char* first_child;
    } cases[] = {
        {1, "MENU_ITEM_ID_AFMODE", 2, "MENU_ITEM_ID_AFMODE_SINGLE"},
        {143, "MENU_ITEM_ID_LANGUAGE", 25, "MENU_ITEM_ID_LANG_JAPANESE"},
        {191, "MENU_ITEM_ID_SK2_CUSTOMFUNCTION", 10, "MENU_ITEM_ID_CUSTOMFUNCTION_EXPOSUREMODE"},
        {215, "MENU_ITEM_ID_QUICKFUNCTION3", 8, "MENU_ITEM_ID_QUICKFUNCTION_AFAREA"},
        {320, "MENU_ITEM_ID_AMOUNT", 41, "MENU_ITEM_ID_AMOUNT_P20"},
        {78, "MENU_ITEM_ID_ASPECT", 2, "MENU_ITEM_ID_ASPECT__3_2"},
        {367, "MENU_ITEM_ID_FORMAT", -1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(name(c.id), c.name);
        EXPECT_EQ(MENU_TMenuItem_GetChildItemCount(c.id), c.children);
        // FORMAT's -1 skips the lookup, as it has no first value to name.
        if (c.children > 0) {
            EXPECT_EQ(name(MENU_TMenuItem_GetMenuItem(c.id)->child), c.first_child);
        }
    }
    // The items after a value list start where the list ends.
    EXPECT_EQ(name(216), "MENU_ITEM_ID_REMEMBERLASTMENU");
    EXPECT_EQ(name(362), "MENU_ITEM_ID_NEW_FOLDER");
    // A value record carries the same setting id as the item it belongs to: 2 is a value of item
    // 1, and both name the AF mode.
    EXPECT_EQ(MENU_TMenuItem_GetMenuItem(2)->setting, STG_PARAM_ID_AF_MODE);
    EXPECT_EQ(MENU_TMenuItem_GetMenuItem(1)->setting, STG_PARAM_ID_AF_MODE);
}

TEST_F(MenuModel, UnknownIdsGiveNoRecordAndLabelsSayWhy) {
    EXPECT_EQ(MENU_TMenuItem_GetMenuItem(-1), nullptr);
    EXPECT_EQ(MENU_TMenuItem_GetMenuItem(411), nullptr);
    // The dynamic range is empty until an item is added, so even its first id has no record.
    EXPECT_EQ(MENU_TMenuItem_GetMenuItem(MENU_DYNAMIC_ITEM_BASE), nullptr);
    EXPECT_EQ(MENU_TMenuItem_GetSettingId(5000), MENU_NO_SETTING);
    char text[64];
    // The call still returns 1 for an unknown id; the failure is told only by the text. The label
    // tests further down search for the same "[!" opening.
    ASSERT_EQ(MENU_TMenuItem_GetLabel(5000, text, sizeof text), 1);
    EXPECT_STREQ(text, "[!ITEMID]");
    ASSERT_EQ(MENU_TMenuItem_GetLabel(0, text, sizeof text), 1);  // the null item has no text id
    EXPECT_STREQ(text, "@NULL");
    ASSERT_EQ(MENU_TMenuItem_GetIconLabel(65, text, sizeof text), 1);  // UICOLOR_BLUE
    EXPECT_STREQ(text, "UICOLOR_BROWN");
    ASSERT_EQ(MENU_TMenuItem_GetIconLabel(206, text, sizeof text), 1);
    EXPECT_STREQ(text, "TEXTONLY");
}

TEST_F(MenuModel, TheCurrentValueItemFollowsTheStore) {
    // REDEYE_REDUC: On is the store's 16, Off its 1.
    for (auto [v, id] : {std::pair{uint8_t(16), 110}, std::pair{uint8_t(1), 111}}) {
        // The write goes through the parent item, and the current value is then found among its
        // children by the stored code: 16 gives item 110, 1 gives item 111.
        ASSERT_EQ(MENU_TMenuItem_SetSettingValue(109, v), 1) << int(v);
        const MenuItem* current = MENU_TMenuItem_GetCurrentSettingSubItem(109);
        ASSERT_NE(current, nullptr);
        EXPECT_EQ(current->id, id);
    }
    // Without a setting there is nothing to write or to compare with, so the write answers 0 and
    // the current value is null.
    EXPECT_EQ(MENU_TMenuItem_SetSettingValue(367, 1), 0);  // FORMAT has no setting
    EXPECT_EQ(MENU_TMenuItem_GetCurrentSettingSubItem(367), nullptr);
}

TEST_F(MenuModel, LayerZeroCursorRunsRoundTheSixCells) {
    ASSERT_EQ(MENU_TMenu_Layer0_SetPosition(0), 1);
    int32_t seen[6] = {};
    for (int i = 0; i < 6; ++i) {
        // Six steps forward from cell 0 must touch six different cells and end on 0 again, so each
        // counter ends at 1.
        ASSERT_EQ(MENU_TMenu_Layer0_Move(1, 0), 1);
        // Checked before the position is used as an index into the six counters.
        ASSERT_LT(MENU_TMenu_Layer0_GetPosition(), 6);
        ++seen[MENU_TMenu_Layer0_GetPosition()];
    }
    for (int32_t n : seen) EXPECT_EQ(n, 1);
    EXPECT_EQ(MENU_TMenu_Layer0_GetPosition(), 0);
    MENU_TMenu_Layer0_Move(-1, 0);
    EXPECT_EQ(MENU_TMenu_Layer0_GetPosition(), 5);
    // The previous position is the one before the last move: the step back went from 0 to 5.
    EXPECT_EQ(MENU_TMenu_Layer0_GetPrevPosition(), 0);
    EXPECT_EQ(MENU_TMenu_Layer0_GetItem(1), MENU_ITEM_ID_LAYER0_CAMERA);
    // Position 9 lies past the six cells: it has item 0, cannot be selected, and leaves layer 1
    // empty.
    EXPECT_EQ(MENU_TMenu_Layer0_GetItem(9), 0);
    EXPECT_EQ(MENU_TMenu_SelectLayer0(9), 0);
    EXPECT_EQ(MENU_TMenu_Layer1_GetItemCount(), 0);
}

TEST_F(MenuModel, TheSetupTabLeavesOutTheWirelessCardItems) {
    ASSERT_EQ(MENU_TMenu_SelectLayer0(5), 1);
    EXPECT_EQ(index_of(MENU_ITEM_ID_EF), -1);
    EXPECT_EQ(index_of(MENU_ITEM_ID_HEADER_EF), -1);
    // FORMAT being present shows that the tab was filled, so the two -1 answers above do not come
    // from an empty list.
    EXPECT_GE(index_of(MENU_ITEM_ID_FORMAT), 0);
}

TEST_F(MenuModel, TheSizeTabTakesTheImageSizeOfTheAspect) {
    // The code 8 is 16:9 and 4 is 3:2. Row 0 of this tab is a header, so the image-size item is
    // looked for at row 1.
    ASSERT_EQ(STG_SetValue(STG_MODE_USER, STG_PARAM_ID_ASPECT_RATIO, 8), 0);
    ASSERT_EQ(MENU_TMenu_SelectLayer0(2), 1);
    EXPECT_EQ(MENU_TMenu_Layer1_GetItem(1), MENU_ITEM_ID_IMGSIZE_A_16_9);
    ASSERT_EQ(STG_SetValue(STG_MODE_USER, STG_PARAM_ID_ASPECT_RATIO, 4), 0);
    // The tab is selected again so that its list is built from the aspect just written.
    ASSERT_EQ(MENU_TMenu_SelectLayer0(2), 1);
    EXPECT_EQ(MENU_TMenu_Layer1_GetItem(1), MENU_ITEM_ID_IMGSIZE_A__3_2);
}

TEST_F(MenuModel, LayerOneWrapsPastTheHeadersAndTheWindowFollows) {
    ASSERT_EQ(MENU_TMenu_SelectLayer0(2), 1);  // starts with a header
    int32_t count = MENU_TMenu_Layer1_GetItemCount();
    // The list must be longer than the window; otherwise the expected start, count -
    // MENU_WINDOW_ROWS, would not be a valid row.
    ASSERT_GT(count, MENU_WINDOW_ROWS);
    ASSERT_EQ(MENU_TMenu_Layer1_SetPosition(count - 1), 1);
    int32_t start = 0, end = 0;
    MENU_TMenu_Layer1_GetWindow(&start, &end);
    EXPECT_EQ(start, count - MENU_WINDOW_ROWS);
    EXPECT_EQ(end, count - 1);
    // The first argument is the step, the second turns bouncing on. With 0 the cursor wraps from
    // the last row to the top.
    ASSERT_EQ(menu_Layer1_UpdatePosition(1, 0), 1);
    EXPECT_EQ(MENU_TMenu_Layer1_GetCursor(), 1);  // past the header at 0
    MENU_TMenu_Layer1_GetWindow(&start, &end);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, MENU_WINDOW_ROWS - 1);
    // Upwards from the first item wraps to the last; with bounce it stays and turns.
    ASSERT_EQ(menu_Layer1_UpdatePosition(-1, 0), 1);
    EXPECT_EQ(MENU_TMenu_Layer1_GetCursor(), count - 1);
    ASSERT_EQ(MENU_TMenu_Layer1_SetPosition(1), 1);
    // Only the header lies above row 1, so an upward step with bounce finds no row to take and the
    // cursor ends where it began.
    ASSERT_EQ(menu_Layer1_UpdatePosition(-1, 1), 1);
    EXPECT_EQ(MENU_TMenu_Layer1_GetCursor(), 1);
    // Three full rounds check the rules at every row: the cursor is not on a header, it lies
    // inside the window, and the window keeps its full height without running past the list.
    for (int i = 0; i < 3 * count; ++i) {
        menu_Layer1_UpdatePosition(1, 0);
        ASSERT_NE(MENU_TMenuItem_GetMenuItem(MENU_TMenu_Layer1_GetSelectedItem())->kind, MENU_KIND_HEADER);
        MENU_TMenu_Layer1_GetWindow(&start, &end);
        int32_t p = MENU_TMenu_Layer1_GetCursor();
        ASSERT_TRUE(start <= p && p <= end && end - start == MENU_WINDOW_ROWS - 1 && end < count) << p;
    }
}

TEST_F(MenuModel, AShortListDrawsAndMovesInsideItsOwnRows) {
    // The list handed to InitializeLayer1 ends at the 0, which is not counted: four rows, numbered
    // 0 to 3.
    const int32_t list[] = {405, 95, 109, 101, 0};  // a header and three items
    ASSERT_EQ(MENU_TMenu_InitializeLayer1(list), 1);
    // -9 is no possible answer, so a window call that writes nothing makes the test fail.
    int32_t start = -9, end = -9;
    MENU_TMenu_Layer1_GetWindow(&start, &end);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 3);
    // Eight steps over three selectable rows wrap more than twice. The window has to shrink to the
    // list, 0 to 3, and stay there while the cursor keeps off row 0.
    for (int i = 0; i < 8; ++i) {
        ASSERT_EQ(menu_Layer1_UpdatePosition(1, 0), 1);
        MENU_TMenu_Layer1_GetWindow(&start, &end);
        EXPECT_EQ(start, 0);
        EXPECT_EQ(end, 3);
        EXPECT_GE(MENU_TMenu_Layer1_GetCursor(), 1);
    }
    ASSERT_EQ(MENU_TMenu_Layer1_Update(), 1);
    EXPECT_EQ(MENU_TMenu_Layer1_GetTabItemCount(), 4);
    // Row 4 is one past the last of the four rows and reads as 0, the empty item.
    EXPECT_EQ(MENU_TMenu_Layer1_GetTabItem(4, 0), 0);
    const int32_t headers[] = {401, 402, 0};
    ASSERT_EQ(MENU_TMenu_InitializeLayer1(headers), 1);
    // With headers alone the search for a selectable row has to give up after a round and answer
    // 0.
    EXPECT_EQ(menu_Layer1_UpdatePosition(1, 0), 0);  // nothing to select, and no hang
}

TEST_F(MenuModel, APageTakesAtMostSevenRows) {
    // The same item may be added again and again; only the number of rows limits a page. The
    // eighth row is refused with 0, and layer 2 has a limit of its own that layer 1's rows do not
    // use up.
    for (int32_t i = 0; i < MENU_PAGE_ROWS; ++i) EXPECT_EQ(MENU_TMenu_Layer1_AddItem(95, 0, 1), 1);
    EXPECT_EQ(MENU_TMenu_Layer1_AddItem(95, 0, 1), 0);
    for (int32_t i = 0; i < MENU_PAGE_ROWS; ++i) EXPECT_EQ(MENU_TMenu_Layer2_AddItem(96, 0), 1);
    EXPECT_EQ(MENU_TMenu_Layer2_AddItem(96, 0), 0);
}

TEST_F(MenuModel, LayerTwoStartsOnTheCurrentValueAndClamps) {
    ASSERT_EQ(MENU_TMenu_SelectLayer0(5), 1);
    int32_t p = index_of(101);  // AUTO_REVIEW: four values
    ASSERT_GE(p, 0);
    // Written before layer 2 is opened, because SelectLayer1 places the cursor by the stored
    // value: the third of four values is row 2, counted from 0.
    ASSERT_EQ(MENU_TMenuItem_SetSettingValue(101, 2), 1);  // 2 seconds: the third value
    ASSERT_EQ(MENU_TMenu_Layer1_SetPosition(p), 1);
    ASSERT_EQ(MENU_TMenu_SelectLayer1(p), 1);
    EXPECT_EQ(MENU_TMenu_Layer2_GetItemCount(), 4);
    EXPECT_EQ(MENU_TMenu_Layer2_GetCursor(), 2);
    // Four values fit the window, so the list does not scroll; the 41 values of AMOUNT in the next
    // test give mode 1.
    EXPECT_EQ(MENU_TMenu_Layer2_GetScrollMode(), 0);
    ASSERT_EQ(MENU_TMenu_Layer2_TabUpdate(), 1);
    EXPECT_EQ(MENU_TMenu_Layer2_GetTabItem(2, 2), 2);
    EXPECT_EQ(MENU_TMenu_Layer2_GetTabItem(0, 2), 0);
    // Five steps are more than the list's four rows allow. Layer 2 stops at row 3, and at row 0 on
    // the way back, where layer 1 would wrap.
    for (int i = 0; i < 5; ++i) menu_Layer2_UpdatePosition(1);
    EXPECT_EQ(MENU_TMenu_Layer2_GetCursor(), 3);
    for (int i = 0; i < 5; ++i) menu_Layer2_UpdatePosition(-1);
    EXPECT_EQ(MENU_TMenu_Layer2_GetCursor(), 0);
    EXPECT_EQ(MENU_TMenu_Layer2_SetPosition(4), 0);
    // The item count is the first position past the list, so it opens nothing.
    EXPECT_EQ(MENU_TMenu_SelectLayer1(MENU_TMenu_Layer1_GetItemCount()), 0);
}

TEST_F(MenuModel, ALongValueListScrollsSixRows) {
    ASSERT_EQ(MENU_TMenu_SelectLayer0(5), 1);
    int32_t p = index_of(320);  // AMOUNT: 41 values
    ASSERT_GE(p, 0);
    ASSERT_EQ(MENU_TMenu_SelectLayer1(p), 1);
    ASSERT_EQ(MENU_TMenu_Layer2_GetScrollMode(), 1);
    // Opening the list puts the cursor on the stored value, so it is moved to the top to make the
    // steps below count from row 0.
    ASSERT_EQ(MENU_TMenu_Layer2_SetPosition(0), 1);
    // Forty steps reach the last of the 41 rows, and the remaining ten push against the end, where
    // the window must keep its full height.
    for (int i = 0; i < 50; ++i) {
        menu_Layer2_UpdatePosition(1);
        int32_t start = 0, end = 0;
        MENU_TMenu_Layer2_GetWindow(&start, &end);
        int32_t q = MENU_TMenu_Layer2_GetCursor();
        ASSERT_TRUE(start <= q && q <= end && end - start == MENU_WINDOW_ROWS - 1) << q;
    }
    EXPECT_EQ(MENU_TMenu_Layer2_GetCursor(), 40);
}

TEST_F(MenuModel, CardItemsAreGrayedWithoutAMedium) {
    struct Case {
        // The mount type decides together with the item: FILE_NUMBER is free at 0 and grayed at 3,
        // while NEW_FOLDER is already grayed at 0, where there is no medium.
        uint8_t mount;
        int32_t item;
        int32_t grayed;
    } cases[] = {
        {0, MENU_ITEM_ID_NEW_FOLDER, 1},  {0, MENU_ITEM_ID_MEDIA_FREESPACE, 1}, {0, MENU_ITEM_ID_SELECT_FOLDER, 1},
        {0, MENU_ITEM_ID_FILE_NUMBER, 0}, {3, MENU_ITEM_ID_FILE_NUMBER, 1},      {3, MENU_ITEM_ID_RESET_DEFAULT, 1},
        {0, MENU_ITEM_ID_RESET_DEFAULT, 0}, {0, MENU_ITEM_ID_AVCHD_MOVIE_SIZE, 1}, {0, 364, 0},
        {0, MENU_ITEM_ID_FORMAT, 1},
    };
    for (const Case& c : cases) {
        APP_SetMountType(c.mount);
        // Neither 0 nor 1, so a check that succeeds without writing its answer is noticed.
        int32_t grayed = -1;
        // Success is 0 here, the reverse of the MENU_TMenu select and move calls, which answer 1.
        ASSERT_EQ(appTabMenu_CmnMdl_CheckItemGrayOut(c.item, &grayed), 0);
        EXPECT_EQ(grayed, c.grayed) << "mount " << int(c.mount) << " item " << c.item;
    }
    // The mount type belongs to the application, not to the menu, so MENU_TMenu_Initialize in
    // TearDown is no substitute for putting it back.
    APP_SetMountType(0);
    int32_t grayed = 0;
    EXPECT_EQ(appTabMenu_CmnMdl_CheckItemGrayOut(5000, &grayed), 1);
}

// The items the application's state grays: the monitor brightness while an HDMI output is
// active (a non-zero output signal type), the stabiliser while status word 200 reads 1.
TEST_F(MenuModel, TheApplicationsOutputAndStatusWordGrayTheirItems) {
    struct Case {
        uint8_t output;
        uint32_t stat200;
        int32_t item;
        int32_t grayed;
    } cases[] = {
        {0, 0, MENU_ITEM_ID_EX_MONITORBRIGHTNESS, 0}, {2, 0, MENU_ITEM_ID_EX_MONITORBRIGHTNESS, 1},
        {0, 1, MENU_ITEM_ID_SUPER_CALMFRAME, 1},
    };
    for (const Case& c : cases) {
        APP_SetOutputSignalType(c.output);
        // Setting the word has a side effect in the store, read back after the loop.
        APP_SetStat200(c.stat200);
        int32_t grayed = -1;
        ASSERT_EQ(appTabMenu_CmnMdl_CheckItemGrayOut(c.item, &grayed), 0);
        EXPECT_EQ(grayed, c.grayed) << "output " << int(c.output) << " item " << c.item;
    }
    // The value read is the one left by the last case, the only one that sets the word to 1. A
    // case added after it with 0 would change what this check sees.
    uint8_t value = 0;
    ASSERT_EQ(STG_GetValue(1, STG_PARAM_ID_SUPER_CALMFRAME, &value), 0);
    EXPECT_EQ(value, 1) << "status word 200 writes the stabiliser setting";
    APP_SetOutputSignalType(0);
    APP_SetStat200(0);
}

// The volume of a mounted medium's movies is grayed while an HDMI output plays the sound.
TEST_F(MenuModel, TheVolumeIsGrayedWhileAnHdmiOutputIsActive) {
    // A medium has to be mounted first: without one the volume is grayed whatever the output is,
    // and the case for output 0 could not expect 0.
    APP_SetMountType(1);
    ASSERT_EQ(STG_SetValue(STG_MODE_USER, STG_PARAM_ID_PLAYMODE, 2), 0);
    for (uint8_t output : {uint8_t(0), uint8_t(2)}) {
        APP_SetOutputSignalType(output);
        int32_t grayed = -1;
        ASSERT_EQ(appTabMenu_CmnMdl_CheckItemGrayOut(MENU_ITEM_ID_VOLUME, &grayed), 0);
        EXPECT_EQ(grayed, output != 0 ? 1 : 0) << "output " << int(output);
    }
    APP_SetOutputSignalType(0);
    APP_SetMountType(0);
}

// The pages of the size tab: each tab header opens a page it heads.
TEST_F(MenuModel, TheTabsAreCutIntoPagesAtTheirHeaders) {
    for (int32_t tab = 0; tab <= 6; ++tab) EXPECT_EQ(appTabMenu_CmnMdl_GetTabPageMax(tab), -1) << "no pages yet";
    // Has to come before the tab is selected, since the first page is expected to hold item 74,
    // the image size of 16:9.
    ASSERT_EQ(STG_SetValue(STG_MODE_USER, STG_PARAM_ID_ASPECT_RATIO, 8), 0);  // 16:9: its image sizes
    ASSERT_EQ(MENU_TMenu_SelectLayer0(2), 1);
    struct Page {
        int32_t header;
        // Seven items under four headers: each header starts a new page even where the page before
        // it has free rows, as 408 does after three items.
        std::vector<int32_t> items;
    } pages[] = {{401, {74, 78, 81}}, {408, {187}}, {402, {45}}, {403, {37, 28}}};
    ASSERT_EQ(appTabMenu_CmnMdl_GetTabPageMax(2), 4);
    ASSERT_EQ(MENU_TMenu_Layer0_GetTabItemCount(), 4);
    // FindParent gives a page number that counts over the pages of all tabs. The pages of one tab
    // follow each other, so the page of its first item plus i reaches the rest.
    int32_t first = MENU_TMenu_Layer0_FindParent(74);
    ASSERT_GE(first, 0);
    for (int32_t i = 0; i < 4; ++i) {
        const MenuComponentPage* page = appTabMenu_CmnMdl_GetComponentPage(first + i);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->tab, 2);
        EXPECT_EQ(page->header, pages[i].header);
        for (size_t r = 0; r < MENU_PAGE_ROWS; ++r) {
            // Rows past a page's last item read as 0.
            int32_t want = r < pages[i].items.size() ? pages[i].items[r] : 0;
            EXPECT_EQ(page->items[r], want) << "page " << i << " row " << r;
            if (want == 0) continue;
            int32_t at_page = -1, at_row = -1;
            ASSERT_EQ(MENU_TMenu_Layer1_Find(want, &at_page, &at_row), 1);
            // Three routes must agree on the same place: the search over the pages, the page
            // number and the row index of the item.
            EXPECT_EQ(at_page, first + i);
            EXPECT_EQ(at_row, static_cast<int32_t>(r));
            EXPECT_EQ(appTabMenu_CmnMdl_GetItemPageNo(want), first + i);
            int32_t row = -1;
            EXPECT_EQ(appTabMenu_CmnMdl_GetItemIndex(want, &row), 0);
            EXPECT_EQ(row, static_cast<int32_t>(r));
        }
    }
    // The other tabs have their pages too; the mode entry and the positions past the six none.
    EXPECT_EQ(appTabMenu_CmnMdl_GetTabPageMax(1), 2);  // 13 items without a header
    EXPECT_EQ(appTabMenu_CmnMdl_GetTabPageMax(3), 1);
    EXPECT_EQ(appTabMenu_CmnMdl_GetTabPageMax(0), -1);
    EXPECT_EQ(appTabMenu_CmnMdl_GetTabPageMax(6), -1);
    EXPECT_EQ(MENU_TMenu_Layer0_FindParent(401), -1) << "a header heads its page, it is on none";
    EXPECT_EQ(MENU_TMenu_Layer0_FindParent(2), -1) << "a value item is on no page";
    // A search that finds nothing has nothing to write, so the null outputs are not a problem
    // here.
    EXPECT_EQ(MENU_TMenu_Layer1_Find(5000, nullptr, nullptr), 0);
    int32_t row = 7;
    EXPECT_EQ(appTabMenu_CmnMdl_GetItemIndex(5000, &row), 1);
    EXPECT_EQ(appTabMenu_CmnMdl_GetItemIndex(74, nullptr), 1);
    // A header group longer than a page goes on under its header.
    int32_t afillum = MENU_TMenu_Layer0_FindParent(95), colour_space = MENU_TMenu_Layer0_FindParent(92);
    ASSERT_GE(afillum, 0);
    EXPECT_EQ(colour_space, afillum + 1);
    EXPECT_EQ(appTabMenu_CmnMdl_GetComponentPage(colour_space)->header, 405);
    EXPECT_EQ(appTabMenu_CmnMdl_GetComponentPage(afillum)->items[6], 20);
    EXPECT_EQ(appTabMenu_CmnMdl_GetComponentPage(-1), nullptr);
    // MENU_COMPONENT_PAGE_MAX is the first number past the last page, so both ends of the range
    // answer null.
    EXPECT_EQ(appTabMenu_CmnMdl_GetComponentPage(MENU_COMPONENT_PAGE_MAX), nullptr);
    MENU_TMenu_Initialize();
    EXPECT_EQ(appTabMenu_CmnMdl_GetTabPageMax(2), -1) << "cleared with the layers";
}

// The component record follows the cursors: the page the layer-1 cursor is on, its tab and its
// header, and the records under both cursors.
TEST_F(MenuModel, TheCurrentPageIsTheOneTheCursorIsOn) {
    ASSERT_EQ(MENU_TMenu_SelectLayer0(2), 1);
    // The cursor is placed by item, not by row number, so the test does not depend on how many
    // rows precede the S3D size.
    ASSERT_EQ(MENU_TMenu_Layer1_SetPosition(index_of(187)), 1);
    const MenuComponentPage* page = appTabMenu_CmnMdl_GetCurrentPageComponentData();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->header, 408);
    // Field 1 of the current page is its tab and field 2 its header; a field it does not have
    // reads as -1.
    EXPECT_EQ(MENU_TMenu_Layer0_GetTabItem(1), 2);
    EXPECT_EQ(MENU_TMenu_Layer0_GetTabItem(2), 408);
    EXPECT_EQ(MENU_TMenu_Layer0_GetTabItem(3), -1);
    MenuComponentInfo info{};
    ASSERT_EQ(appTabMenu_CmnMdl_GetCurrentComponentInfo(&info), 0);
    // The record holds the page number over all tabs, but the cursor as a row of the whole layer-1
    // list, not of the page.
    EXPECT_EQ(info.page, MENU_TMenu_Layer0_FindParent(187));
    EXPECT_EQ(info.layer1Cursor, index_of(187));
    EXPECT_EQ(appTabMenu_CmnMdl_GetCurrentComponentInfo(nullptr), 1);
    EXPECT_EQ(appTabMenu_CmnMdl_GetLayer1CursorSelectItemInfo()->id, 187);
    EXPECT_EQ(appTabMenu_CmnMdl_GetLayer1Cursor(), index_of(187));
    // Layer 2 of the S3D size: its values, the cursor's row.
    ASSERT_EQ(MENU_TMenu_SelectLayer1(index_of(187)), 1);
    ASSERT_EQ(MENU_TMenu_Layer2_SetPosition(1), 1);
    // Runs after the cursor is moved, so that the records read below belong to row 1.
    ASSERT_EQ(MENU_TMenu_Layer2_TabUpdate(), 1);
    const MenuItem* value = appTabMenu_CmnMdl_GetLayer2CursorSelectItemInfo();
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->id, MENU_TMenu_Layer2_GetItem(1));
    EXPECT_EQ(MENU_TMenu_Layer2_GetSelectedTabItem(0), value->id);
    EXPECT_EQ(appTabMenu_CmnMdl_GetLayer2Cursor(), 1);
    ASSERT_EQ(appTabMenu_CmnMdl_GetCurrentComponentInfo(&info), 0);
    EXPECT_EQ(info.layer2Cursor, 1);
    // An empty list: no page, no record.
    ASSERT_EQ(MENU_TMenu_SelectLayer0(9), 0);
    EXPECT_EQ(appTabMenu_CmnMdl_GetCurrentPageComponentData(), nullptr);
    EXPECT_EQ(appTabMenu_CmnMdl_GetLayer1CursorSelectItemInfo(), nullptr);
    EXPECT_EQ(MENU_TMenu_Layer0_GetTabItem(1), -1);
}

// A row of a page is rewritten with an item of the table; the replace rules do it for the
// image size when the aspect changes under the list.
TEST_F(MenuModel, APageRowTakesAnotherItem) {
    // With 3:2 the image-size row of the first page is item 70; the 16:9 item 74 is to take its
    // place later.
    ASSERT_EQ(STG_SetValue(STG_MODE_USER, STG_PARAM_ID_ASPECT_RATIO, 4), 0);
    ASSERT_EQ(MENU_TMenu_SelectLayer0(2), 1);
    int32_t page = MENU_TMenu_Layer0_FindParent(70);
    ASSERT_GE(page, 0);
    // Refused are the rows on both sides of 0 to 6, the pages on both sides of the range, and an
    // item without a record. Item 0 is accepted and empties the row; it comes last because it is
    // the one case that changes the page.
    struct Case {
        int32_t page, row, item, result;
    } cases[] = {{page, 7, 78, 1}, {page, -1, 78, 1}, {-1, 0, 78, 1}, {MENU_COMPONENT_PAGE_MAX, 0, 78, 1},
                 {page, 1, 5000, 1}, {page, 2, 0, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(appTabMenu_CmnMdl_ChangeComponentDataItem(c.page, c.row, c.item), c.result) << c.page << "/" << c.row;
    // Row 2 of this page held the quality item, after the image size and the aspect.
    EXPECT_EQ(MENU_TMenu_Layer0_FindParent(81), -1) << "its row was emptied";
    ASSERT_EQ(STG_SetValue(STG_MODE_USER, STG_PARAM_ID_ASPECT_RATIO, 8), 0);
    // Called without selecting the tab again: the rules must rewrite the page's row and the open
    // layer-1 list together, or the two would name different items.
    MENU_TMenu_Layer1_ApplyReplaceRules();
    EXPECT_EQ(MENU_TMenu_Layer0_FindParent(70), -1);
    EXPECT_EQ(MENU_TMenu_Layer0_FindParent(74), page);
    EXPECT_EQ(index_of(70), -1);
    EXPECT_GE(index_of(74), 0);
}

// The specific item: the model keeps the page and the row of the stabiliser's item of the
// setup tab; the accessors answer for that item only, and locate only items on a page.
TEST_F(MenuModel, TheSpecificItemsPageAndRowAreKept) {
    EXPECT_EQ(MENU_TMenu_Layer1_GetPageOfSpesificItem(MENU_ITEM_ID_SUPER_CALMFRAME), -1) << "no pages yet";
    // Selecting any tab that has items builds the pages of all of them, so tab 1 is enough to
    // place an item of tab 5.
    ASSERT_EQ(MENU_TMenu_SelectLayer0(1), 1);
    int32_t page = -1, row = -1;
    ASSERT_EQ(MENU_TMenu_Layer1_Find(MENU_ITEM_ID_SUPER_CALMFRAME, &page, &row), 1);
    EXPECT_EQ(appTabMenu_CmnMdl_GetComponentPage(page)->tab, 5);
    EXPECT_EQ(MENU_TMenu_Layer1_GetPageOfSpesificItem(MENU_ITEM_ID_SUPER_CALMFRAME), page);
    EXPECT_EQ(MENU_TMenu_Layer1_GetSpesificItemIndex(MENU_ITEM_ID_SUPER_CALMFRAME), row);
    EXPECT_EQ(MENU_TMenu_Layer1_GetPageOfSpesificItem(187), -1) << "another item";
    EXPECT_EQ(MENU_TMenu_Layer1_GetSpesificItemIndex(0), -1);
    struct Case {
        // A refusal answers 0 and must leave the item, page and row kept so far untouched, as
        // checked after the loop.
        int32_t item, result;
    } refused[] = {{0, 0}, {5000, 0}, {2, 0}, {401, 0}};  // none, no record, a value item, a header
    for (const Case& c : refused) {
        EXPECT_EQ(MENU_TMenu_Layer1_SetPageOfSpesificItem(c.item), c.result) << c.item;
        EXPECT_EQ(MENU_TMenu_Layer1_SetSpesificItemIndex(c.item), c.result) << c.item;
    }
    EXPECT_EQ(MENU_TMenu_Layer1_GetPageOfSpesificItem(MENU_ITEM_ID_SUPER_CALMFRAME), page) << "a refusal keeps it";
    // Another item: its row first, its page once asked for.
    ASSERT_EQ(MENU_TMenu_Layer1_SetSpesificItemIndex(187), 1);
    EXPECT_EQ(MENU_TMenu_Layer1_GetSpesificItemIndex(187), 0);
    EXPECT_EQ(MENU_TMenu_Layer1_GetPageOfSpesificItem(187), -1);
    // Only one item is kept at a time, so the stabiliser's answers are gone as soon as 187 takes
    // its place.
    EXPECT_EQ(MENU_TMenu_Layer1_GetSpesificItemIndex(MENU_ITEM_ID_SUPER_CALMFRAME), -1);
    ASSERT_EQ(MENU_TMenu_Layer1_SetPageOfSpesificItem(187), 1);
    EXPECT_EQ(MENU_TMenu_Layer1_GetPageOfSpesificItem(187), MENU_TMenu_Layer0_FindParent(187));
    EXPECT_EQ(MENU_TMenu_Layer1_GetSpesificItemIndex(187), 0);
}

// The wireless card's items are in the setup tab only while a wireless card is active.
TEST_F(MenuModel, TheWirelessCardsItemsNeedAnActiveCard) {
    struct Case {
        uint8_t cardKind;
        int32_t item;
        // Both conditions are needed: a card kind of 2 and the active item at 1. Each of the first
        // two cases leaves one of them out.
        bool listed;
    } cases[] = {{0, 1, false}, {2, 0, false}, {2, 1, true}};
    for (const Case& c : cases) {
        mprsrv_SetMediaStateRecord(MprsrvMediaStateRecord{0x8400, c.cardKind});
        ASSERT_EQ(CMN_BkupWrite(EFSRV_ACTIVE_ITEM, static_cast<uint32_t>(c.item)), 0);
        // The selection comes after both writes because it decides which items enter the list and
        // the pages; an open tab is not expected to change by itself.
        ASSERT_EQ(MENU_TMenu_SelectLayer0(5), 1);
        EXPECT_EQ(index_of(MENU_ITEM_ID_EF) >= 0, c.listed) << int(c.cardKind) << "/" << c.item;
        EXPECT_EQ(index_of(MENU_ITEM_ID_HEADER_EF) >= 0, c.listed);
        EXPECT_EQ(MENU_TMenu_Layer0_FindParent(MENU_ITEM_ID_EF) >= 0, c.listed);
    }
    // The media record and the backup item lie outside the menu's layers, so they are put back by
    // hand to keep the card from appearing in later tests.
    mprsrv_SetMediaStateRecord(MprsrvMediaStateRecord{0xFFFFFFFFu, 0});
    ASSERT_EQ(CMN_BkupWrite(EFSRV_ACTIVE_ITEM, 0), 0);
}

// The repair item of a mounted medium is grayed while the media core inhibits the medium.
TEST_F(MenuModel, TheRepairItemFollowsTheMediumsInhibitFactors) {
    // Without a medium the item is grayed even with no factor set. With one, it is grayed only if
    // the database knows the medium and its factors are not 0; a medium unknown to the database
    // leaves it enabled.
    struct Case {
        uint8_t mount;
        bool known;
        uint32_t factors;
        int32_t grayed;
    } cases[] = {{0, true, 0, 1}, {1, false, 0, 0}, {1, true, 0, 0}, {1, true, 0x10, 1}};
    for (const Case& c : cases) {
        // Clearing in each round keeps the records of an earlier case from making the "unknown"
        // case a known one.
        MPRSRV_MEDIA_DB_Clear();
        if (c.known) {
            uint32_t media[MPRSRV_MEDIA_DB_MEDIA_WORDS] = {0, 1, 0, 1, 0, 0, 0, 1, 0};
            uint32_t movie[MPRSRV_MEDIA_DB_MOVIE_MEDIA_WORDS] = {0, 0, 0, 0};
            // The third word carries the inhibit factors, so 0 and 0x10 in the table differ in
            // this word alone.
            uint32_t inh[MPRSRV_MEDIA_DB_INH_WORDS] = {0, 0, c.factors};
            MPRSRV_MEDIA_DB_SetMediaInfo(media);
            MPRSRV_MEDIA_DB_SetMovieMediaInfo(movie);
            MPRSRV_MEDIA_DB_SetInhInfo(inh);
        }
        APP_SetMountType(c.mount);
        int32_t grayed = -1;
        ASSERT_EQ(appTabMenu_CmnMdl_CheckItemGrayOut(MENU_ITEM_ID_REPAIR, &grayed), 0);
        EXPECT_EQ(grayed, c.grayed) << int(c.mount) << "/" << c.known << "/" << c.factors;
    }
    MPRSRV_MEDIA_DB_Clear();
    APP_SetMountType(0);
}

// Without a medium the play items are grayed; the play display too while the camera holds no
// contents of its own.
TEST_F(MenuModel, WithoutAMediumThePlayItemsAreGrayed) {
    APP_SetMountType(0);
    // Both play modes are tried, so that the missing medium alone is seen to gray the four items.
    for (uint8_t mode : {uint8_t(1), uint8_t(2)}) {
        ASSERT_EQ(STG_SetValue(STG_MODE_USER, STG_PARAM_ID_PLAYMODE, mode), 0);
        for (int32_t item : {MENU_ITEM_ID_PLAYDISP, 373, 382, MENU_ITEM_ID_VOLUME}) {
            int32_t grayed = -1;
            ASSERT_EQ(appTabMenu_CmnMdl_CheckItemGrayOut(item, &grayed), 0);
            EXPECT_EQ(grayed, 1) << "mode " << int(mode) << " item " << item;
        }
    }
}

TEST_F(MenuModel, DynamicItemsGrowPastTheFirstHundred) {
    // A template for all 250 additions. Its id of 0 is not used as the new item's id:
    // AddDynamicItem hands out the next one and returns it.
    MenuItem item{0, "MENU_ITEM_ID_SELECT_FOLDER", 0, 0, 0, MENU_KIND_DYNAMIC, 293, "", 0, "", 0, 0};
    for (int32_t i = 0; i < 250; ++i) {
        item.dynamicIndex = i;
        // The ids must run on without a gap from the base, also where the list grows beyond its
        // first hundred: the 101st item is base + 100.
        ASSERT_EQ(MENU_TMenuItem_AddDynamicItem(&item), MENU_DYNAMIC_ITEM_BASE + i);
    }
    EXPECT_EQ(MENU_TMenuItem_GetMenuItem(MENU_DYNAMIC_ITEM_BASE + 249)->dynamicIndex, 249);
    MENU_TMenuItem_DeleteAllDynamicItems();
    // Looking up the first id is enough to see that the list was emptied and not merely shortened.
    EXPECT_EQ(MENU_TMenuItem_GetMenuItem(MENU_DYNAMIC_ITEM_BASE), nullptr);
}

// Every item, tab header and value of the table reads as a user's English text from the UI
// strings; and a few by their texts.
TEST_F(MenuModel, EveryItemHeaderAndValueHasAnEnglishLabel) {
    // Turns the 16-bit text into a plain string for the comparisons below. A character outside
    // ASCII becomes '?', so it fails a comparison visibly instead of being cut to its low byte.
    auto label = [](int32_t id) {
        uint16_t text[128];
        EXPECT_EQ(MENU_TMenuItem_GetLabelText(id, text, 128), 1);
        std::string out;
        for (int i = 0; text[i] != 0; ++i) out.push_back(text[i] < 0x80 ? static_cast<char>(text[i]) : '?');
        return out;
    };
    int32_t labelled = 0;
    // Starts at 1 because item 0 is the null item, which has no text id.
    for (int32_t id = 1; id < MENU_STATIC_ITEM_COUNT; ++id) {
        const MenuItem* item = MENU_TMenuItem_GetMenuItem(id);
        if (item->kind == MENU_KIND_NULL) continue;
        std::string text = label(id);
        EXPECT_NE(item->text, 0) << item->name;
        EXPECT_FALSE(text.empty()) << item->name;
        // Three signs of a text that was not resolved: the "[!" of a missing one, the '@' of a
        // label such as "@NULL", and an underscore, which would come from an identifier.
        EXPECT_EQ(text.find("[!"), std::string::npos) << item->name << ": " << text;
        EXPECT_NE(text[0], '@') << item->name << ": " << text;
        EXPECT_EQ(text.find('_'), std::string::npos) << item->name << ": " << text;
        ++labelled;
    }
    // A floor for the count, so that the loop cannot pass by skipping most of the table as null
    // records.
    EXPECT_GT(labelled, 350);
    struct Case {
        int32_t id;
        const char* text;
    } cases[] = {
        {70, "Image Size"}, {71, "Large"}, {78, "Aspect Ratio"}, {79, "3:2"}, {80, "16:9"}, {81, "Quality"},
        {84, "Fine"}, {85, "Standard"}, {395, "Camera"}, {401, "Still Images"}, {206, "Autofocus Area"},
        {214, "Quick Function 2"}, {231, "Flexible Spot"}, {256, "+2.0"}, {262, "0.0"}, {144, "Japanese"}, {367, "Format"},
    };
    for (const Case& c : cases) EXPECT_EQ(label(c.id), c.text) << c.id;
    // A language without texts of its own (Korean) shows the English ones.
    ASSERT_EQ(STG_SetValue(STG_MODE_USER, STG_PARAM_ID_LANGUAGE, 12), 0);
    EXPECT_EQ(label(78), "Aspect Ratio");
}

// Every display language the setting accepts leaves the menu's labels readable: the items,
// tab headers and values, and the messages and keys of a few dialogs the menu opens, never
// show the missing-text mark.
TEST_F(MenuModel, EveryLanguageTheSettingAcceptsKeepsEveryLabelReadable) {
    // An empty text counts as unreadable too. Looking one character ahead stays inside the text:
    // the current one is not 0, so the next is at worst the terminator.
    auto readable = [](const uint16_t* text) {
        if (text == nullptr || text[0] == 0) return false;
        for (int i = 0; text[i] != 0; ++i)
            if (text[i] == '[' && text[i + 1] == '!') return false;
        return true;
    };
    // Format's question, its progress and result, the invalid-operation guide, the keys.
    static const uint16_t kDialogs[] = {1302, 1541, 1024, 3351};
    static const uint16_t kKeys[] = {712, 975, 1016, 701, 1833};
    int32_t accepted = 0;
    bool saw_others = false;
    // Every value a byte can hold is offered and the store decides which are languages, so the
    // test needs no list of its own.
    for (int v = 0; v < 256; ++v) {
        const auto lang = static_cast<uint8_t>(v);
        if (STG_SetValue(STG_MODE_USER, STG_PARAM_ID_LANGUAGE, lang) != STG_OK) continue;
        uint8_t now = 0;
        // STG_OK alone does not prove that the language was taken; the value is read back, and one
        // that did not stick is not counted.
        ASSERT_EQ(STG_GetValue(1, STG_PARAM_ID_LANGUAGE, &now), 0);
        if (now != lang) continue;
        ++accepted;
        saw_others = saw_others || (v >= 10 && v <= 24);
        SCOPED_TRACE(testing::Message() << "language " << v);
        // An eighth of the items per language, a different eighth for the next: every item is
        // read in every run of eight languages.
        for (int32_t id = 1 + v % 8; id < MENU_STATIC_ITEM_COUNT; id += 8) {
            const MenuItem* item = MENU_TMenuItem_GetMenuItem(id);
            if (item->kind == MENU_KIND_NULL) continue;
            uint16_t text[128];
            ASSERT_EQ(MENU_TMenuItem_GetLabelText(id, text, 128), 1);
            EXPECT_TRUE(readable(text)) << item->name;
        }
        // A dialog id is not a text id: its row in the conversion table names the text. The key
        // ids below are looked up as texts directly.
        for (uint16_t id : kDialogs) {
            const DlgConvRow* row = dlg_GetConvRow(id);
            ASSERT_NE(row, nullptr) << id;
            EXPECT_TRUE(readable(DRAW_OSD_GetString(static_cast<uint16_t>(row->text), 1))) << "dialog " << id;
        }
        for (uint16_t id : kKeys) EXPECT_TRUE(readable(DRAW_OSD_GetString(id, 1))) << "key " << id;
    }
    // Without this floor a store that refused each value would let the loop pass without reading a
    // single label.
    EXPECT_GE(accepted, 25);
    EXPECT_TRUE(saw_others) << "the languages past the English table's";
}

}  // namespace

namespace {

// A record of the menu trace as the event log holds it: {form 1, kind, code, name, line or
// message}.
struct Trace {
    uint32_t code;
    uint32_t name;
    uint32_t detail;
};

// Reads four bytes, lowest first, and needs at + 3 to lie inside the record. The top byte is
// widened to unsigned before the shift, since as an int a value of 0x80 or more would be shifted
// into the sign bit.
uint32_t word(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

// Returns all menu records the log holds, oldest first, so a caller notes the size beforehand and
// looks only at what follows.
std::vector<Trace> menu_traces() {
    std::vector<Trace> out;
    for (const posix::BlogRecord& r : testkit::blog("/dev/blog_event")) {
        const std::vector<uint8_t>& b = r.bytes;
        // The shortest usable record is 15 bytes: one for the form, two for the kind and three
        // words of four. Kind 10 is the menu's; its low byte comes first.
        if (b.size() < 15 || b[0] != 1 || (b[1] | b[2] << 8) != 10) continue;
        out.push_back({word(b, 3), word(b, 7), word(b, 11)});
    }
    return out;
}

constexpr uint32_t kModelEntry = 0x10000;
constexpr uint32_t kModelExit = 0x20000;

// Every item operation writes an entry and an exit record under its own name; an operation
// that calls another encloses the other's pair.
TEST_F(MenuModel, ItemOperationsWriteTheirEntryAndExitToTheEventLog) {
    // Done before the count is taken, so that records written while the table is built are not
    // mixed with those under test.
    MENU_TMenuItem_GetMenuItem(1);  // the table is built
    size_t before = menu_traces().size();
    // The two sides of the comparison are two separate calls. The compiler may run either first,
    // but they do not interleave, so the log shows the same four records twice.
    EXPECT_EQ(MENU_TMenuItem_GetHelpId(1), MENU_TMenuItem_GetHelpId(1));
    std::vector<Trace> all = menu_traces();
    std::vector<Trace> t(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
    // Twice: GetHelpId { GetMenuItem { } }.
    ASSERT_EQ(t.size(), 8u);
    // In each group of four, records 0 and 3 are the ends of the outer call and 1 and 2 those of
    // the inner one. A pair out of order would show as a wrong code or a name without its partner.
    for (size_t i = 0; i < 8; i += 4) {
        EXPECT_EQ(t[i].code, kModelEntry);
        EXPECT_EQ(t[i + 1].code, kModelEntry);
        EXPECT_EQ(t[i + 2].code, kModelExit);
        EXPECT_EQ(t[i + 3].code, kModelExit);
        EXPECT_EQ(t[i + 1].name, t[i + 2].name) << "the inner pair";
        EXPECT_EQ(t[i].name, t[i + 3].name) << "the outer pair";
        EXPECT_NE(t[i].name, t[i + 1].name);
        EXPECT_GT(t[i].detail, 0u) << "the source line";
    }
    // The same operation must give the same name and source line on each call, so that records of
    // different calls can be matched.
    EXPECT_EQ(t[0].name, t[4].name);
    EXPECT_EQ(t[0].detail, t[4].detail);
    // The locale restriction restricts nothing but says so.
    before = menu_traces().size();
    EXPECT_EQ(MENU_TMenu_SetLocaleRestriction(), 1);
    all = menu_traces();
    // Exactly one entry and one exit: the operation calls no other traced one in between.
    ASSERT_EQ(all.size(), before + 2);
    EXPECT_EQ(all[before].code, kModelEntry);
    EXPECT_EQ(all[before + 1].code, kModelExit);
    EXPECT_EQ(all[before].name, all[before + 1].name);
}

// A message of the layer handlers is a record whose code is its source line.
TEST_F(MenuModel, AMessageIsRecordedWithItsSourceLine) {
    size_t before = menu_traces().size();
    // Puts the top-page cursor on a known cell first; the entry and exit records this call writes
    // are filtered out below.
    MENU_TMenu_Layer0_SetPosition(5);
    ASSERT_EQ(menu_Layer2_InitCursor(), 0);  // traces the list's count, position and window
    std::vector<Trace> all = menu_traces();
    std::vector<Trace> messages;
    // Source lines are smaller than 0x10000, so the comparison with kModelEntry separates messages
    // from entry and exit records.
    for (size_t i = before; i < all.size(); ++i)
        if (all[i].code < kModelEntry) messages.push_back(all[i]);
    ASSERT_EQ(messages.size(), 4u);
    // Starts at 1 because each message is compared with the one before it. Rising codes show that
    // the lines were recorded in the order in which the function runs them.
    for (size_t i = 1; i < messages.size(); ++i) {
        EXPECT_EQ(messages[i].name, messages[0].name) << "one function";
        EXPECT_GT(messages[i].code, messages[i - 1].code) << "lines in order";
        EXPECT_NE(messages[i].detail, messages[i - 1].detail) << "four texts";
    }
}

}  // namespace
