// The menu's layer handlers through its state table, as the menu screen's listener
// dispatches scene events to them, on virtual time. The test stands in for the menu view.
#include <gtest/gtest.h>

#include <string>

#include "app/core/app/app.h"
#include "app/core/app/app_view.h"
#include "app/core/app/tests/app_fixture.h"
#include "app/stg/stg.h"
#include "app/ui/dlg.h"
#include "app/ui/menu/menu.h"
#include "app/ui/menu/menu_listener.h"
#include "app/ui/rec/rec.h"

namespace {

using apptest::SceneRecord;
using apptest::settle;

int32_t g_draws = 0;
int32_t fake_view(void*) {
    ++g_draws;
    return 0;
}

class MenuKeys : public apptest::AppMachine {
protected:
    void SetUp() override {
        AppMachine::SetUp();
        boot();
        MENU_TMenu_Initialize();
        appTabMenu_ResetListener();
        view_SetExecutor(MENU_VIEW_KIND, fake_view);
        g_draws = 0;
    }
    void TearDown() override {
        MENU_TMenu_Initialize();
        AppMachine::TearDown();
    }
    static int32_t send(std::vector<uint32_t> params) {
        SceneRecord record(params);
        return evth_StateDispatch(nullptr, APP_GetCurrentContext(), record.params(), record.event(), nullptr,
                                  appTabMenu_StateTbl, APP_TYPE_MENU, 0);
    }
    // The settings server with the store's defaults, for the settings whose changes chain on.
    static void start_store() {
        apptest::run_task(tsk_stg);
        settle(200);
        ASSERT_EQ(STG_Init(), 0);
    }
    static int32_t state(uint32_t s) { return send({EVTH_EVENT_STATE_ENTRY, s}); }
    static int32_t key(uint32_t k) { return send({k}); }
    static int32_t index_of(int32_t item) {
        for (int32_t i = 0; i < MENU_TMenu_Layer1_GetItemCount(); ++i)
            if (MENU_TMenu_Layer1_GetItem(i) == item) return i;
        return -1;
    }
    static uint8_t setting(int32_t id) {
        uint8_t v = 0;
        EXPECT_EQ(STG_GetValue(0, id, &v), 0);
        return v;
    }
    // Layer 1 of a tab with the cursor on an item.
    static void open_tab_at(int32_t tab, int32_t item) {
        ASSERT_EQ(MENU_TMenu_Layer0_SetPosition(tab), 1);
        ASSERT_EQ(state(556), 0);
        ASSERT_EQ(key(3133), 0);
        ASSERT_EQ(state(502), 0);
        int32_t p = index_of(item);
        ASSERT_GE(p, 0);
        ASSERT_EQ(MENU_TMenu_Layer1_SetPosition(p), 1);
    }
};

TEST_F(MenuKeys, SetOnTheCameraEntryOpensItsTab) {
    ASSERT_EQ(MENU_TMenu_Layer0_SetPosition(0), 1);
    ASSERT_EQ(state(556), 0);
    EXPECT_EQ(g_draws, 1);
    ASSERT_EQ(key(3130), 0);  // right
    EXPECT_EQ(MENU_TMenu_Layer0_GetPosition(), 1);
    ASSERT_EQ(key(3133), 0);
    EXPECT_EQ(MENU_TMenu_GetLastExecuteMenuItemId(), MENU_ITEM_ID_LAYER0_CAMERA);
    EXPECT_EQ(setting(STG_PARAM_ID_MENU_LAYER1_CURSOR), 2);
    EXPECT_EQ(MENU_TMenu_Layer1_GetItem(0), 247);  // EX_DRIVE heads the camera tab
    ASSERT_EQ(state(502), 0);
    EXPECT_EQ(MENU_TMenu_Layer1_GetCursor(), 0);
}

TEST_F(MenuKeys, ASecondDialStepWithinAHundredMillisecondsIsIgnored) {
    ASSERT_EQ(MENU_TMenu_Layer0_SetPosition(0), 1);
    ASSERT_EQ(state(556), 0);
    ASSERT_EQ(key(3401), 0);
    EXPECT_EQ(MENU_TMenu_Layer0_GetPosition(), 1);
    settle(50);
    ASSERT_EQ(key(3401), 0);
    EXPECT_EQ(MENU_TMenu_Layer0_GetPosition(), 1);
    settle(60);
    ASSERT_EQ(key(3401), 0);
    EXPECT_EQ(MENU_TMenu_Layer0_GetPosition(), 2);
    ASSERT_EQ(key(3402), 0);  // locked again by the step just taken
    EXPECT_EQ(MENU_TMenu_Layer0_GetPosition(), 2);
}

TEST_F(MenuKeys, DownOnTheLastItemWrapsPastTheHeader) {
    open_tab_at(2, 28);
    int32_t last = MENU_TMenu_Layer1_GetItemCount() - 1;
    ASSERT_EQ(MENU_TMenu_Layer1_SetPosition(last), 1);
    ASSERT_EQ(key(3124), 0);
    EXPECT_EQ(MENU_TMenu_Layer1_GetCursor(), 1);  // item 0 is the still header
}

TEST_F(MenuKeys, SetOnAGrayedItemShowsTheGuideAndStaysOnLayerOne) {
    ASSERT_EQ(STG_SetValue(STG_MODE_USER, STG_PARAM_ID_MOVIE_TYPE, 1), 0);  // AVCHD: its size item is grayed
    open_tab_at(2, MENU_ITEM_ID_AVCHD_MOVIE_SIZE);
    EXPECT_EQ(key(3133), 0);
    settle();
    const DlgReqData* guide = dlg_GetCurrentRequest();
    ASSERT_NE(guide, nullptr);
    EXPECT_EQ(guide->kind, DLGKIND_INVGUIDE);
    EXPECT_EQ(guide->dlg_id, 3351);  // the invalid-operation guide
    EXPECT_EQ(MENU_TMenu_Layer2_GetItemCount(), 0);
    EXPECT_NE(MENU_TMenu_GetLastExecuteMenuItemId(), MENU_ITEM_ID_AVCHD_MOVIE_SIZE);
}

TEST_F(MenuKeys, AValueChosenOnLayerTwoIsWritten) {
    open_tab_at(5, MENU_ITEM_ID_REDEYE_REDUC);
    ASSERT_EQ(MENU_TMenuItem_SetSettingValue(MENU_ITEM_ID_REDEYE_REDUC, 16), 1);  // On
    ASSERT_EQ(MENU_TMenu_SelectLayer1(MENU_TMenu_Layer1_GetCursor()), 1);
    ASSERT_EQ(state(503), 0);
    EXPECT_EQ(MENU_TMenu_Layer2_GetCursor(), 0);
    ASSERT_EQ(key(3124), 0);
    ASSERT_EQ(key(3124), 0);  // clamps on the last value
    EXPECT_EQ(MENU_TMenu_Layer2_GetCursor(), 1);
    ASSERT_EQ(key(3133), 0);
    EXPECT_EQ(setting(STG_PARAM_ID_RED_EYE_REDUCE), 1);  // Off
}

// Back on the size tab after a new aspect is chosen, its image-size row is the item of that
// aspect, whose values include the size the store now holds.
TEST_F(MenuKeys, TheImageSizeRowFollowsTheAspectChosenOnLayerTwo) {
    ASSERT_EQ(STG_SetValue(STG_MODE_USER, STG_PARAM_ID_ASPECT_RATIO, 4), 0);
    open_tab_at(2, 78);
    ASSERT_GE(index_of(MENU_ITEM_ID_IMGSIZE_A__3_2), 0);
    ASSERT_EQ(MENU_TMenu_SelectLayer1(MENU_TMenu_Layer1_GetCursor()), 1);
    ASSERT_EQ(state(503), 0);
    ASSERT_EQ(key(3124), 0);  // down to 16:9
    ASSERT_EQ(key(3133), 0);
    EXPECT_EQ(setting(STG_PARAM_ID_ASPECT_RATIO), 8);
    ASSERT_EQ(state(502), 0);
    EXPECT_GE(index_of(MENU_ITEM_ID_IMGSIZE_A_16_9), 0);
    EXPECT_LT(index_of(MENU_ITEM_ID_IMGSIZE_A__3_2), 0);
    EXPECT_EQ(MENU_TMenu_Layer1_GetItem(MENU_TMenu_Layer1_GetCursor()), 78) << "the cursor stays on the aspect";
}

TEST_F(MenuKeys, TheLayerOneCursorIsKeptInTheStoreAndForgottenWithTheLastMenu) {
    ASSERT_EQ(STG_SetValue(STG_MODE_USER, STG_PARAM_ID_MENU_START, 1), 0);
    open_tab_at(5, 216);  // REMEMBERLASTMENU
    key(3133);
    EXPECT_EQ(setting(STG_PARAM_ID_MENU_LAYER2_5_CURSOR), index_of(216) + 1);
    EXPECT_EQ(setting(STG_PARAM_ID_MENU_LAYER2_5_NUM), MENU_TMenu_Layer1_GetItemCount() + 1);
    ASSERT_EQ(MENU_TMenu_SelectLayer1(MENU_TMenu_Layer1_GetCursor()), 1);
    ASSERT_EQ(state(503), 0);
    ASSERT_EQ(MENU_TMenu_Layer2_SetPosition(0), 1);  // REMEMBERLASTMENU_OFF
    ASSERT_EQ(key(3133), 0);
    for (int32_t id = STG_PARAM_ID_MENU_LAYER2_1_NUM; id <= STG_PARAM_ID_MENU_LAYER2_5_NUM; ++id)
        EXPECT_EQ(setting(id), 255) << id;
}

// The last-menu row chosen On brings a tab back at the row last set; chosen Off, every
// opening of a tab starts at its top again.
TEST_F(MenuKeys, TheLastMenuRowRemembersTheCursorOnlyWhenOn) {
    static constexpr int32_t kAfMode = 1;
    auto choose = [](const char* value_name) {
        open_tab_at(5, 216);  // REMEMBERLASTMENU
        ASSERT_EQ(MENU_TMenu_SelectLayer1(MENU_TMenu_Layer1_GetCursor()), 1);
        ASSERT_EQ(state(503), 0);
        int32_t row = -1;
        for (int32_t i = 0; i < MENU_TMenu_Layer2_GetItemCount(); ++i)
            if (std::string(MENU_TMenuItem_GetMenuItem(MENU_TMenu_Layer2_GetItem(i))->name) == value_name) row = i;
        ASSERT_GE(row, 0) << value_name;
        ASSERT_EQ(MENU_TMenu_Layer2_SetPosition(row), 1);
        ASSERT_EQ(key(3133), 0);
        ASSERT_EQ(state(502), 0);
    };
    // Set on AFMODE of the camera tab, back to the top page and into the tab again.
    auto reopen_after_set = [] {
        open_tab_at(1, kAfMode);
        ASSERT_EQ(key(3133), 0);
        ASSERT_EQ(state(556), 0);
        ASSERT_EQ(key(3133), 0);
        ASSERT_EQ(state(502), 0);
    };
    choose("MENU_ITEM_ID_REMEMBERLASTMENU_ON");
    reopen_after_set();
    EXPECT_EQ(MENU_TMenu_Layer1_GetSelectedItem(), kAfMode) << "On: the tab comes back where it was";
    choose("MENU_ITEM_ID_REMEMBERLASTMENU_OFF");
    reopen_after_set();
    EXPECT_EQ(MENU_TMenu_Layer1_GetCursor(), 0) << "Off: the tab opens at its top";
    int32_t start = -1, end = -1;
    MENU_TMenu_Layer1_GetWindow(&start, &end);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 5);
}

// A value chosen on layer 2 is stored as the code the camera reads for it, and the row on
// layer 1 names the value the store holds.
TEST_F(MenuKeys, AChosenValueIsStoredAsTheStoresCode) {
    struct Case {
        int32_t tab;
        int32_t item;
        const char* value;
        int32_t setting;
        uint8_t code;
    };
    const Case cases[] = {
        {5, 106, "MENU_ITEM_ID_GRIDLINE_ON", STG_PARAM_ID_LV_GRID, 16},
        {5, 106, "MENU_ITEM_ID_GRIDLINE_OFF", STG_PARAM_ID_LV_GRID, 1},
        {5, 109, "MENU_ITEM_ID_REDEYE_REDUC_ON", STG_PARAM_ID_RED_EYE_REDUCE, 16},
        {5, 67, "MENU_ITEM_ID_WIDEIMAGE_ON", STG_PARAM_ID_WIDEIMAGE, 16},
        {5, 20, "MENU_ITEM_ID_HISTGRAM_ON", STG_PARAM_ID_HISTGRAM, 16},
        {5, 317, "MENU_ITEM_ID_AFMICROADJ_ON", STG_PARAM_ID_AF_ADJUST_SET, 16},
        {5, 320, "MENU_ITEM_ID_AMOUNT_0", STG_PARAM_ID_AF_ADJUST_NUM, 40},
        {5, 320, "MENU_ITEM_ID_AMOUNT_P20", STG_PARAM_ID_AF_ADJUST_NUM, 60},
        {5, 320, "MENU_ITEM_ID_AMOUNT_M20", STG_PARAM_ID_AF_ADJUST_NUM, 20},
        {5, 181, "MENU_ITEM_ID_DEMOMODE_ON", STG_PARAM_ID_DEMO_MODE, 16},
        {4, 58, "MENU_ITEM_ID_PLAYDISP_OFF", STG_PARAM_ID_PLAYDISP, 1},
        {4, 58, "MENU_ITEM_ID_PLAYDISP_ON", STG_PARAM_ID_PLAYDISP, 16},
        {4, 172, "MENU_ITEM_ID_VOLUME_7", STG_PARAM_ID_VOLUME, 23},
        {4, 172, "MENU_ITEM_ID_VOLUME_0", STG_PARAM_ID_VOLUME, 16},
    };
    // A phase-detection lens the fine adjustment may be registered for.
    ASSERT_EQ(STG_SetValue(STG_MODE_USER, STG_PARAM_ID_PHASE_AF_VARSEL_DETECT, 16), 0);
    ASSERT_EQ(STG_SetValue(STG_MODE_USER, STG_PARAM_ID_AF_ADJUST_REGIST_ENABLE, 16), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        open_tab_at(c.tab, c.item);
        ASSERT_EQ(MENU_TMenu_SelectLayer1(MENU_TMenu_Layer1_GetCursor()), 1);
        ASSERT_EQ(state(503), 0);
        int32_t row = -1, chosen = 0;
        for (int32_t i = 0; i < MENU_TMenu_Layer2_GetItemCount(); ++i) {
            if (std::string(MENU_TMenuItem_GetMenuItem(MENU_TMenu_Layer2_GetItem(i))->name) != c.value) continue;
            row = i;
            chosen = MENU_TMenu_Layer2_GetItem(i);
        }
        ASSERT_GE(row, 0);
        ASSERT_EQ(MENU_TMenu_Layer2_SetPosition(row), 1);
        ASSERT_EQ(key(3133), 0);
        EXPECT_EQ(setting(c.setting), c.code);
        EXPECT_EQ(MENU_TMenu_Layer1_GetCurrentSettingItemInternal(c.item), chosen) << "the row names the stored value";
    }
}

TEST_F(MenuKeys, AnExecuteItemBranchesToItsModel) {
    open_tab_at(5, MENU_ITEM_ID_RESET_DEFAULT);
    ASSERT_EQ(key(3133), 0);
    EXPECT_EQ(MENU_TMenu_GetLastExecuteMenuItemId(), MENU_ITEM_ID_RESET_DEFAULT);
    EXPECT_EQ(state(505), 0);
    MENU_TMenu_SetLastExecuteMenuItemId(5000);
    EXPECT_EQ(state(505), 1);  // no item: refused, nothing else happens
}

// The stabiliser's fault redraws the list of the tab that shows SUPER_CALMFRAME only; the
// stabiliser and the medium leave the top page as it is.
TEST_F(MenuKeys, TheStabilisersFaultRedrawsOnlyTheTabThatShowsIt) {
    struct Case {
        int32_t tab, item, draws;
    } cases[] = {{5, MENU_ITEM_ID_SUPER_CALMFRAME, 1}, {5, MENU_ITEM_ID_FORMAT, 1}, {1, 247, 0}, {3, 255, 0}};
    for (const Case& c : cases) {
        open_tab_at(c.tab, c.item);
        g_draws = 0;
        EXPECT_EQ(key(4202), 0);
        EXPECT_EQ(g_draws, c.draws) << "tab " << c.tab;
        EXPECT_EQ(key(4201), 0);
        EXPECT_EQ(g_draws, c.draws + 1) << "the stabiliser back: the list is drawn again";
    }
    ASSERT_EQ(state(556), 0);
    g_draws = 0;
    for (uint32_t event : {4021u, 4023u, 4022u, 4202u, 4201u}) EXPECT_EQ(key(event), 0) << event;
    EXPECT_EQ(g_draws, 0);
}

TEST_F(MenuKeys, AKeyWithoutAHandlerIsRefused) {
    ASSERT_EQ(state(556), 0);
    EXPECT_EQ(key(3999), 1);
    EXPECT_EQ(state(503), 0);  // an empty layer 2
    EXPECT_EQ(key(3133), 1);
    EXPECT_EQ(key(3124), 0);
}

}  // namespace

namespace {

// Each key of the pages asks for its sound: class 1 on the top page, class 3 on the lists.
TEST_F(MenuKeys, EachKeyAsksForTheSoundOfItsPageAndKind) {
    struct Case {
        uint32_t state;
        uint32_t key;
        uint32_t bits;  // the pending beep the key leaves
    };
    const Case cases[] = {
        {556, 3121, 64}, {556, 3124, 32}, {556, 3127, 32}, {556, 3130, 64}, {556, 3133, 2048},
        {502, 3121, 64}, {502, 3124, 32}, {502, 3101, 1},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(MENU_TMenu_Layer0_SetPosition(1), 1);
        ASSERT_EQ(state(556), 0);
        if (c.state == 502) {
            ASSERT_EQ(key(3133), 0);
            ASSERT_EQ(state(502), 0);
        }
        APP_SetPendingBeep(0);
        key(c.key);
        EXPECT_EQ(APP_GetPendingBeep(), c.bits) << c.state << " " << c.key;
    }
    APP_SetPendingBeep(0);
}

}  // namespace

namespace {

// A quick-function slot or the centre soft key's function chosen on layer 2 puts the quick
// function's cursor back on its first slot; any other choice leaves it where it was.
TEST_F(MenuKeys, ChangingTheQuickFunctionsPutsTheirCursorBackOnTheFirstSlot) {
    start_store();
    ASSERT_EQ(STG_SetValue(STG_MODE_USER, STG_PARAM_ID_MODE_DIAL, 1), 0);  // a manual mode: the items are enabled
    ASSERT_EQ(STG_SetValue(STG_MODE_USER, STG_PARAM_ID_SKCENTER_CUSTOMFUNCTION, 18), 0);
    struct Case {
        int32_t item;
        const char* value;
        uint8_t stored;
        bool forgets;
    };
    const Case cases[] = {
        {205, "MENU_ITEM_ID_QUICKFUNCTION_WB", 22, true},
        {214, "MENU_ITEM_ID_QUICKFUNCTION_TLR", 23, true},
        {215, "MENU_ITEM_ID_QUICKFUNCTION_NA", 35, true},
        {202, "MENU_ITEM_ID_SKCENTER_CUSTOMFUNCTION_QUICKFN", 18, true},
        {202, "MENU_ITEM_ID_SKCENTER_CUSTOMFUNCTION_EXPOSUREMODE", 16, false},
        {MENU_ITEM_ID_REDEYE_REDUC, "MENU_ITEM_ID_REDEYE_REDUC_ON", 16, false},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(STG_SetValue(STG_MODE_USER, STG_PARAM_ID_SKCENTER_CUSTOMFUNCTION, 18), 0);
        // Every slot empty: the cursor steps on past the slots it finds disabled.
        for (int32_t slot : {STG_PARAM_ID_QUICKFUNCTION1, STG_PARAM_ID_QUICKFUNCTION2, STG_PARAM_ID_QUICKFUNCTION3})
            ASSERT_EQ(STG_SetValue(STG_MODE_USER, slot, 35), 0);
        appstg_ResetQuickFunctionCursor();
        EXPECT_EQ(appstg_MoveQuickFunctionCursor(1), 0);
        ASSERT_EQ(appstg_GetQuickFunctionCursor(), 2);
        open_tab_at(5, c.item);
        ASSERT_EQ(MENU_TMenu_SelectLayer1(MENU_TMenu_Layer1_GetCursor()), 1);
        ASSERT_EQ(state(503), 0);
        int32_t row = -1;
        for (int32_t i = 0; i < MENU_TMenu_Layer2_GetItemCount(); ++i)
            if (std::string(MENU_TMenuItem_GetMenuItem(MENU_TMenu_Layer2_GetItem(i))->name) == c.value) row = i;
        ASSERT_GE(row, 0) << c.value;
        ASSERT_EQ(MENU_TMenu_Layer2_SetPosition(row), 1);
        ASSERT_EQ(key(3133), 0) << c.value;
        EXPECT_EQ(setting(MENU_TMenuItem_GetSettingId(c.item)), c.stored) << c.value;
        EXPECT_EQ(appstg_GetQuickFunctionCursor(), c.forgets ? 0 : 2) << c.value;
    }
}

// The quick function's cursor over its slots: empty slots are passed over, and with none
// enabled the drive screen opens ("param error").
TEST_F(MenuKeys, TheQuickFunctionOpensOnItsFirstEnabledSlot) {
    start_store();
    ASSERT_EQ(STG_SetValue(STG_MODE_USER, STG_PARAM_ID_MODE_DIAL, 1), 0);
    ASSERT_EQ(STG_SetValue(STG_MODE_USER, STG_PARAM_ID_SKCENTER_CUSTOMFUNCTION, 18), 0);
    const int32_t slots[] = {STG_PARAM_ID_QUICKFUNCTION1, STG_PARAM_ID_QUICKFUNCTION2, STG_PARAM_ID_QUICKFUNCTION3};
    for (int32_t slot : slots) ASSERT_EQ(STG_SetValue(STG_MODE_USER, slot, 35), 0);
    appstg_ResetQuickFunctionCursor();
    EXPECT_EQ(appstg_GetCurrentQuickFunctionTransInfo(), 7);
    EXPECT_EQ(appstg_GetQuickFunctionCursor(), 1);  // one step past where it started
    // Slot 3 holds the metering mode, an enabled setting in a manual mode.
    ASSERT_EQ(STG_IsEnabled(STG_PARAM_ID_METERING_MODE), 1);
    ASSERT_EQ(STG_SetValue(STG_MODE_USER, slots[2], 25), 0);
    appstg_ResetQuickFunctionCursor();
    EXPECT_EQ(appstg_GetCurrentQuickFunctionTransInfo(), 4);  // the metering screen
    EXPECT_EQ(appstg_GetQuickFunctionCursor(), 2);
    EXPECT_EQ(appstg_QuickFunctionCode(), 44);
    EXPECT_EQ(appstg_GetQuickFunctionSettingId(99), 0);
    EXPECT_EQ(appstg_AdjustQuickFunctionCursor(2), 0);  // not a direction
}

}  // namespace
