// The menu's common model, start, dialog states and sub-models in the application, through
// the real dialog and menu scenes, on virtual time. The test stands in for the menu's
// listener (the menu's own state table and the models' rows) and for the menu view.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <atomic>
#include <cstring>
#include <vector>

#include "app/capture/rec_cam.h"
#include "app/capture/rec_ctrl.h"
#include "app/core/cmn.h"
#include "app/capture/rec_shoot.h"
#include "app/core/app/app_status.h"
#include "app/core/app/app_view.h"
#include "app/core/app/tests/app_fixture.h"
#include "app/evnt/evnt_mgr.h"
#include "app/stg/stg.h"
#include "app/ui/dlg.h"
#include "app/ui/draw_osd.h"
#include "gui/engine/qv_internal.h"
#include "app/ui/menu/menu.h"
#include "app/ui/menu/menu_common.h"
#include "app/ui/menu/menu_listener.h"
#include "app/ui/menu/tests/menu_models_fixture.h"
#include "fs/file_ctrl/file_ctrl.h"
#include "mprsrv/src/cmn/mprsrv.h"

namespace {

using menutest::MenuModels;
using menutest::kEntry;
using apptest::settle;

// The media server's format entry of these tests: answers at once with the result the test
// sets (in the media server's task, as the file server would from its own).
std::atomic<int32_t> g_format_result{0};
std::atomic<int32_t> g_formats{0};
int32_t answer_format(uint8_t, MprsrvFormatDone done) {
    g_formats.fetch_add(1);
    done(g_format_result.load());
    return 0;
}

class MenuFormat : public MenuModels {
protected:
    void SetUp() override {
        MenuModels::SetUp();
        g_format_result = 0;
        g_formats = 0;
        MPRSRV_SetFormatEntry(answer_format);
        APP_SetMountType(1);
    }
    void TearDown() override {
        MPRSRV_SetFormatEntry(nullptr);
        MenuModels::TearDown();
    }
};

TEST_F(MenuModels, TheMenuKeyStartsAtLayerZeroOnTheRememberedEntry) {
    ASSERT_EQ(STG_SetValue(STG_MODE_USER, STG_PARAM_ID_MENU_LAYER1_CURSOR, 3), 0);  // position 2 + 1
    APP_SetTransInfoMenu(MENU_TRANS_REC);
    open_menu();
    EXPECT_TRUE(saw(kEntry + 556));
    EXPECT_EQ(MENU_TMenu_Layer0_GetPosition(), 2);
    EXPECT_EQ(MENU_TMenu_Layer0_GetPrevPosition(), 2);
    EXPECT_EQ(appTabMenu_CmnMdl_GetLastTransInfo(), MENU_TRANS_REC);
}

TEST_F(MenuModels, EnteredFromPlaybackTheMenuOpensOnThePlayEntryAndMenuGoesBack) {
    APP_SetTransInfoMenu(MENU_TRANS_PLAY);
    open_menu();
    EXPECT_EQ(MENU_TMenu_Layer0_GetItem(MENU_TMenu_Layer0_GetPosition()), MENU_ITEM_ID_LAYER0_PLAY);
    ASSERT_EQ(appTabMenu_CmnMdl_PushMenuKey(nullptr), 0);
    EXPECT_EQ(APP_GetTransInfoPlay(), 2);
    EXPECT_EQ(APP_GetTopNextAppType(), 1);  // playback
}

TEST_F(MenuModels, AReturnFromASubScreenGoesStraightToTheList) {
    APP_SetTransInfoMenu(MENU_TRANS_REC);
    open_menu();
    ASSERT_EQ(MENU_TMenu_Layer0_SetPosition(5), 1);
    ASSERT_EQ(MENU_TMenu_SelectLayer0(5), 1);
    ASSERT_EQ(appTabMenu_CmnMdl_PushFnKey(nullptr), 0);  // FUNC: the function menu, opened from here
    EXPECT_EQ(APP_GetTransInfoStgMenu(), 0);
    APP_SetTransInfoMenu(MENU_TRANS_RETURN);
    clear();
    ASSERT_EQ(dispatch({EVTH_EVENT_STATE_ENTRY, 501}), 0);  // the module change's entry
    run();
    EXPECT_TRUE(saw(kEntry + 502));
    EXPECT_EQ(MENU_TMenu_Layer0_GetPosition(), 5);  // kept
}

// A medium that comes or goes, or the stabiliser's fault, while a value list is open takes the
// menu back to the list, which shows the values anew.
TEST_F(MenuModels, AMediumOrTheStabiliserTakesAValueListBackToTheList) {
    ASSERT_EQ(STG_Init(), 0);
    for (uint32_t event : {4021u, 4023u, 4022u, 4202u}) {
        open_setup_item(86);  // FILE_NUMBER: two values
        ASSERT_EQ(dispatch({3133}), 0);
        run();
        ASSERT_TRUE(saw(kEntry + 503)) << event;
        clear();
        EXPECT_EQ(dispatch({event}), 0) << event;
        run();
        EXPECT_TRUE(saw(kEntry + 502)) << event;
    }
}

// A settings screen opened from recording (the function menu by FUNC) leaves with the same
// "return" as one opened from the menu; with no list to return to the menu opens afresh on
// its top page, as from recording, and MENU there goes back to recording. Only the next
// hand-over from the menu makes a return go back to the list again.
TEST_F(MenuModels, AReturnWithNoListToReturnToOpensTheTopPage) {
    ASSERT_EQ(STG_SetValue(STG_MODE_USER, STG_PARAM_ID_MENU_LAYER1_CURSOR, 2), 0);  // position 1 + 1
    APP_SetTransInfoMenu(MENU_TRANS_PLAY);
    open_menu();  // the menu was last entered from playback
    ASSERT_EQ(MENU_TMenu_Layer0_SetPosition(5), 1);
    ASSERT_EQ(MENU_TMenu_SelectLayer0(5), 1);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        APP_SetTransInfoMenu(MENU_TRANS_RETURN);
        clear();
        ASSERT_EQ(dispatch({EVTH_EVENT_STATE_ENTRY, 501}), 0);  // the module change's entry
        run();
        EXPECT_TRUE(saw(kEntry + 556));
        EXPECT_FALSE(saw(kEntry + 502));
        EXPECT_EQ(MENU_TMenu_Layer0_GetPosition(), 1);  // the remembered entry
        EXPECT_EQ(appTabMenu_CmnMdl_GetLastTransInfo(), MENU_TRANS_REC);
        ASSERT_EQ(appTabMenu_CmnMdl_PushMenuKey(nullptr), 0);
        EXPECT_EQ(APP_GetTopNextAppType(), 0);  // recording, not playback
    }
}

// The format model end to end: confirmation, progress, the media server's answer from its own
// task, the full bar, the result dialog.
TEST_F(MenuFormat, FormatRunsFromConfirmationToTheResultDialog) {
    open_setup_item(MENU_ITEM_ID_FORMAT);
    ASSERT_EQ(dispatch({3133}), 0);  // set on FORMAT
    run();
    ASSERT_TRUE(saw(kEntry + 510));
    ASSERT_TRUE(saw(kEntry + 593));
    EXPECT_EQ(shown_dialog(), 1802);
    clear();
    accept_dialog();
    settle(20);  // the media server's task answers
    run();
    EXPECT_TRUE(saw(kEntry + 511));
    EXPECT_TRUE(saw(kEntry + 594));
    EXPECT_EQ(g_formats.load(), 1);
    EXPECT_TRUE(saw(4650));
    settle(600);  // the full bar stays 500 ms
    run();
    EXPECT_TRUE(saw(4144));
    EXPECT_TRUE(saw(kEntry + 512));
    EXPECT_TRUE(saw(kEntry + 596));
    EXPECT_EQ(shown_dialog(), 1803);
    EXPECT_EQ(tabMenu_FmtMdl_GetResult(), 0);
    std::vector<uint32_t> h = history();
    auto at = [&](uint32_t e) { return std::find(h.begin(), h.end(), e) - h.begin(); };
    EXPECT_LT(at(kEntry + 511), at(4650));
    EXPECT_LT(at(4650), at(kEntry + 512));
}

TEST_F(MenuFormat, AFailedFormatShowsTheErrorDialog) {
    g_format_result = 10;
    open_setup_item(MENU_ITEM_ID_FORMAT);
    ASSERT_EQ(dispatch({3133}), 0);
    run();
    clear();
    accept_dialog();
    settle(20);
    run();
    settle(600);
    run();
    EXPECT_TRUE(saw(kEntry + 512));
    EXPECT_TRUE(saw(kEntry + 591));
    EXPECT_EQ(shown_dialog(), 2819);
}

TEST_F(MenuFormat, WhileRecordingTheFormatShowsTheRecordingDialogInstead) {
    EVNT_STAT_SetAppActForRec(0x1, 1);
    open_setup_item(MENU_ITEM_ID_FORMAT);
    ASSERT_EQ(dispatch({3133}), 0);
    run();
    EXPECT_TRUE(saw(kEntry + 590));
    EXPECT_EQ(shown_dialog(), 3586);
    EVNT_STAT_SetAppActForRec(0x1, 0);
}

// A power-off during the progress is held and acted on after the result dialog; a later USB
// connection does not replace it.
TEST_F(MenuFormat, APowerOffDuringTheProgressIsActedOnAfterTheResult) {
    MPRSRV_SetFormatEntry([](uint8_t, MprsrvFormatDone) -> int32_t { return 0; });  // never answers
    open_setup_item(MENU_ITEM_ID_FORMAT);
    ASSERT_EQ(dispatch({3133}), 0);
    run();
    clear();
    accept_dialog();
    ASSERT_TRUE(saw(kEntry + 594));
    ASSERT_EQ(dispatch({3302}), 0);
    ASSERT_EQ(dispatch({3801}), 0);
    EXPECT_EQ(appTabMenu_FmtMdl_GetCancelEpsEvtId(), 3302u);
    EXPECT_NE(APP_GetTopNextAppType(), 7);  // held, not acted on
    tabMenu_FmtMdl_FormatCB(0);  // the server answers now
    run();
    settle(600);
    run();
    EXPECT_TRUE(saw(kEntry + 512));
    EXPECT_TRUE(saw(kEntry + 596));
    EXPECT_TRUE(saw(kEntry + 513));
    EXPECT_EQ(APP_GetTopNextAppType(), 7);  // the power-off transition
    EXPECT_EQ(appTabMenu_FmtMdl_GetCancelEpsEvtId(), 0u);
}

TEST(MenuHeldEvent, AHeldEventIsReplacedOnlyByAHigherOne) {
    struct Case {
        uint32_t held;
        uint32_t event;
        int32_t replaces;
    };
    const Case cases[] = {
        {0, 3124, 1},    {3124, 3392, 1}, {3392, 3801, 1}, {3801, 3302, 1},
        {3302, 3801, 0}, {3801, 3392, 0}, {3392, 3124, 0}, {3302, 3302, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tabMenu_FmtMdl_CheckHighPriorityEvent(c.held, c.event), c.replaces) << c.held << " " << c.event;
}

TEST_F(MenuModels, AcceptingTheCecConfirmationOpensTheSecondOne) {
    appTabMenu_CmnMdl_SetExeDlgId(1807);
    ASSERT_EQ(enter(593), 0);
    run();
    clear();
    ASSERT_EQ(dispatch({4141}), 0);
    run();
    EXPECT_TRUE(saw(kEntry + 593));
    EXPECT_EQ(appTabMenu_CmnMdl_GetExeDlgId(), 1808);
    EXPECT_FALSE(saw(MENU_EVENT_CONFIRMED));
}

TEST_F(MenuModels, TheResetModelRestoresTheDefaults) {
    ASSERT_EQ(STG_Init(), STG_OK);
    ASSERT_EQ(STG_SetValue(STG_MODE_USER, STG_PARAM_ID_RED_EYE_REDUCE, 2), 0);  // its default is 1
    open_setup_item(MENU_ITEM_ID_RESET_DEFAULT);
    ASSERT_EQ(dispatch({3133}), 0);
    run();
    ASSERT_TRUE(saw(kEntry + 515));
    EXPECT_EQ(shown_dialog(), 1800);
    clear();
    accept_dialog();
    settle(50);  // the settings server resets in its task
    run();
    EXPECT_TRUE(saw(kEntry + 516));
    EXPECT_TRUE(saw(4651));
    uint8_t now = 0;
    ASSERT_EQ(STG_GetValue(0, STG_PARAM_ID_RED_EYE_REDUCE, &now), 0);
    EXPECT_EQ(now, 1);
}

// Layer 2 of SELECT_FOLDER waits for the file server's answer; one that never comes ends
// the wait after its time-out instead of hanging the application task.
TEST_F(MenuModels, AFolderAssignmentThatIsNeverAnsweredEndsAfterItsTimeOut) {
    MenuItem folder{0, "MENU_ITEM_ID_SELECT_FOLDER", 0, 0, 0, MENU_KIND_DYNAMIC, 293, "", 0, "", 0, 1};
    int32_t id = MENU_TMenuItem_AddDynamicItem(&folder);
    ASSERT_GE(id, MENU_DYNAMIC_ITEM_BASE);
    // The file server's task does not run: the request is taken and never answered.
    int64_t before = sys::monotonic_ns();
    EXPECT_EQ(menu_Layer2_SelectFolder(id), 0);
    int64_t waited_ms = (sys::monotonic_ns() - before) / 1000000;
    EXPECT_GE(waited_ms, MENU_FOLDER_ASSIGN_TIMEOUT_MS);
    EXPECT_LT(waited_ms, MENU_FOLDER_ASSIGN_TIMEOUT_MS + 100);
    EXPECT_EQ(menu_Layer2_SelectFolder(id + 1), 0);  // no such item: nothing is asked
    MENU_TMenuItem_DeleteAllDynamicItems();
}

}  // namespace

namespace {

// The value items stand for the store's own codes of their settings.
TEST(MenuValues, ValueItemsCarryTheStoreValuesOfTheirSettings) {
    struct Case {
        const char* name;
        int32_t value;
    };
    const Case cases[] = {
        {"MENU_ITEM_ID_AUTO_REVIEW_10SEC", 10},       {"MENU_ITEM_ID_AUTO_REVIEW_OFF", 128},
        {"MENU_ITEM_ID_QUALITY_FINE", 6},             {"MENU_ITEM_ID_ASPECT_16_9", 8},
        {"MENU_ITEM_ID_IMGSIZE_A_16_9_S", 27},        {"MENU_ITEM_ID_EX_DRIVE_REMOTE", 192},
        {"MENU_ITEM_ID_EX_ISO_AUTO", 0},              {"MENU_ITEM_ID_EX_ISO_12800", 104},
        {"MENU_ITEM_ID_EX_WB_TEMP_FILTER", 240},      {"MENU_ITEM_ID_EX_EXPOSURE_LEVEL_OFF", 128},
        {"MENU_ITEM_ID_EX_FLASH_LEVEL_M20", 80},      {"MENU_ITEM_ID_EX_FLASH_REAR", 19},
        {"MENU_ITEM_ID_FOCUSMODE_DMF", 48},           {"MENU_ITEM_ID_AFMODE_CONTINUS", 18},
        {"MENU_ITEM_ID_FOLDER_NAME_DATE", 2},         {"MENU_ITEM_ID_EX_DR_HDR", 32},
        {"MENU_ITEM_ID_FACE_SENSITIVITY_PLUS", 17},   {"MENU_ITEM_ID_FACE_SENSITIVITY_MINUS", 19},
        {"MENU_ITEM_ID_GRINTRIGGER_ON", 16},          {"MENU_ITEM_ID_GRINTRIGGER_OFF", 1},
        {"MENU_ITEM_ID_RECDISP_GRAPHIC", 17},         {"MENU_ITEM_ID_RECDISP_OFF", 1},
        {"MENU_ITEM_ID_FACEDETECTION_OFF", 1},        {"MENU_ITEM_ID_FACEDETECTION_AUTO", 16},
    };
    for (const Case& c : cases) {
        const MenuItem* found = nullptr;
        for (int32_t id = 0; id < MENU_STATIC_ITEM_COUNT && found == nullptr; ++id) {
            const MenuItem* item = MENU_TMenuItem_GetMenuItem(id);
            if (item != nullptr && std::string(item->name) == c.name) found = item;
        }
        ASSERT_NE(found, nullptr) << c.name;
        EXPECT_EQ(found->kind, MENU_KIND_VALUE) << c.name;
        EXPECT_EQ(static_cast<int8_t>(found->value), static_cast<int8_t>(c.value)) << c.name;
    }
    // A stored AUTO_REVIEW of 128 (off) is found as its value item.
    const MenuItem* off = MENU_TMenuItem_GetSubItemBySettingValue(101, 128);
    ASSERT_NE(off, nullptr);
    EXPECT_STREQ(off->name, "MENU_ITEM_ID_AUTO_REVIEW_OFF");
}

}  // namespace

namespace {

using menutest::MenuModels;

// Every dialog a menu model opens has its message text (the dialog view would otherwise show
// the missing-text mark).
TEST_F(MenuModels, TheMenuModelsDialogsHaveTheirMessages) {
    const uint16_t dialogs[] = {1537, 1802, 1803, 2819, 3586, 3351, 1029, 1028,
                                1797, 1798, 1799, 1800, 1801, 1794, 1795, 1796};
    for (uint16_t id : dialogs) {
        const DlgConvRow* row = dlg_GetConvRow(id);
        ASSERT_NE(row, nullptr) << id;
        ASSERT_NE(row->text, 0u) << id;
        const uint16_t* text = DRAW_OSD_GetString(static_cast<uint16_t>(row->text), 1);
        ASSERT_NE(text, nullptr) << id;
        EXPECT_NE(text[0], 0) << id;
    }
}

// The cleaning asks for its confirmation only with enough battery, unless status bit 0x4 of
// the application skips the check: without a battery it then asks all the same.
TEST_F(MenuModels, TheCleaningSkipsItsBatteryCheckOnTheApplicationsStatusBit) {
    ASSERT_EQ(enter(540), 0);
    run();
    EXPECT_EQ(shown_dialog(), 1799) << "no battery";
    APP_SetStat92(0x4);
    ASSERT_EQ(enter(540), 0);
    run();
    EXPECT_EQ(shown_dialog(), 1797);
    APP_SetStat92(0);
}

// The message text the dialog view gave the shown dialog's text object.
std::u16string dialog_text(const char* path) {
    QvEngineObject* root = view_PushScenario(23);
    QvEngineObject* o = root != nullptr ? QvEngineMovie_findObject(root, path) : nullptr;
    view_PopScenario();
    QvPropertyEntry* e = o != nullptr ? QvPropertyList_find(o->properties, false, QV_PROP_TEXTS) : nullptr;
    auto* head = e != nullptr ? reinterpret_cast<QvPropertyHead*>(e->value) : nullptr;
    if (head == nullptr || head->first == nullptr) return u"";
    auto* r = static_cast<const QvTextRecord*>(head->first->setting);
    return r->text != nullptr ? std::u16string(static_cast<const char16_t*>(r->text)) : u"";
}

// The made folder's dialog shows the folder's name in its message.
TEST_F(MenuModels, TheNewFolderDialogNamesTheFolder) {
    DlgFolder folder{};
    folder.folder_number = 101;
    std::memcpy(folder.name, "101VXDCF", 8);
    ASSERT_EQ(dlg_DrawReq_Folder(1028, &folder), 0);
    run();
    ASSERT_EQ(shown_dialog(), 1028);
    EXPECT_EQ(dialog_text("_qvroot.dialog.MsgSk.Text"), u"Folder 101VXDCF created.");
}

}  // namespace

namespace {

using menutest::MenuModels;

// The language model spins over the languages the store offers and writes the chosen one.
TEST_F(MenuModels, TheLanguageModelWritesTheChosenLanguage) {
    // The list lives in the process: the store's start empties it again when the case ends,
    // so that a later case finds every language of the group accepted.
    struct ListBack {
        ~ListBack() { EXPECT_EQ(STG_Init(), STG_OK); }
    } list_back;
    ASSERT_EQ(STG_Init(), STG_OK);
    ASSERT_EQ(STG_ClearValueList(STG_PARAM_ID_LANGUAGE), STG_OK);
    for (uint8_t v : {2, 3}) ASSERT_EQ(STG_AddValueToList(STG_PARAM_ID_LANGUAGE, v), STG_OK);
    int32_t count = STG_GetValueListCount(STG_PARAM_ID_LANGUAGE);
    ASSERT_GE(count, 2);
    uint8_t first = 0;
    int32_t enabled = 0;
    ASSERT_EQ(STG_GetValueListItem(STG_PARAM_ID_LANGUAGE, 0, &first, &enabled), 0);
    ASSERT_EQ(STG_SetValue(STG_MODE_USER, STG_PARAM_ID_LANGUAGE, first), 0);
    ASSERT_EQ(enter(536), 0);
    EXPECT_GE(appTabMenu_SpinMdl_GetItemStgData(0), 1);
    ASSERT_EQ(dispatch({3121}), 0);  // up on the first: stays
    ASSERT_EQ(dispatch({3124}), 0);  // down: the second language
    clear();
    ASSERT_EQ(dispatch({3133}), 0);
    run();
    uint8_t second = 0;
    ASSERT_EQ(STG_GetValueListItem(STG_PARAM_ID_LANGUAGE, 1, &second, &enabled), 0);
    uint8_t now = 0;
    ASSERT_EQ(STG_GetValue(1, STG_PARAM_ID_LANGUAGE, &now), 0);
    EXPECT_EQ(now, second);
    EXPECT_TRUE(saw(kEntry + 502));
}

}  // namespace

namespace {

using menutest::MenuModels;

TEST_F(MenuModels, TheSpinStatesGoToPlaybackOrStayQuiet) {
    ASSERT_EQ(enter(680), 0);
    EXPECT_EQ(APP_GetTransInfoPlay(), 24);
    evth_SetListener(menutest::menu_listener);
    EXPECT_EQ(enter(696), 0);
    EXPECT_EQ(enter(697), 0);
    EXPECT_EQ(enter(685), 1);  // the layer-2 spin answers 1 and draws nothing
    int32_t draws = menutest::g_draws;
    EXPECT_EQ(dispatch({3124}), 1);
    EXPECT_EQ(menutest::g_draws, draws);
}

}  // namespace

namespace {

using menutest::MenuModels;

// The text a menu text object was last given (empty when none).
std::u16string menu_text(QvEngineObject* root, const std::string& path) {
    QvEngineObject* o = root != nullptr ? QvEngineMovie_findObject(root, path.c_str()) : nullptr;
    QvPropertyEntry* e = o != nullptr ? QvPropertyList_find(o->properties, false, QV_PROP_TEXTS) : nullptr;
    auto* head = e != nullptr ? reinterpret_cast<QvPropertyHead*>(e->value) : nullptr;
    if (head == nullptr || head->first == nullptr) return u"";
    auto* r = static_cast<const QvTextRecord*>(head->first->setting);
    return r->text != nullptr ? std::u16string(static_cast<const char16_t*>(r->text)) : u"";
}

std::string narrow(const std::u16string& s) {
    std::string out;
    for (char16_t c : s) out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    return out;
}

// Every row the view draws on every tab, with the cursor walked down each list and the value
// list of each row with values opened, reads as a user's text: no missing-string mark, no
// item name ("@..."), no name with underscores, no row whose stored value has no value item.
TEST_F(MenuModels, EveryPageOfEveryTabShowsReadableTexts) {
    ASSERT_EQ(STG_Init(), 0);  // the store's defaults, as the camera starts with them: English
    settle(200);  // the store's tasks finish what the changes set off
    run();
    APP_SetTransInfoMenu(MENU_TRANS_REC);
    std::vector<std::string> seen;
    int32_t value_lists = 0;
    // The rows of the page with their items' stored values, for a failure's message.
    auto rows_now = [] {
        std::string out;
        for (int32_t row = 0; row < MENU_TMenu_Layer1_GetTabItemCount(); ++row) {
            int32_t item = MENU_TMenu_Layer1_GetTabItem(row, 0);
            uint8_t value = 0;
            int32_t read = MENU_TMenuItem_GetSettingValue(item, &value);
            const MenuItem* record = MENU_TMenuItem_GetMenuItem(item);
            out += "\n  " + std::string(record != nullptr ? record->name : "?") + " = " +
                   (read != 0 ? std::to_string(value) : "unread");
        }
        return out;
    };
    auto collect = [&](int32_t state) {
        if (state == 503) ++value_lists;
        QvEngineObject* root = view_PushScenario(20);
        ASSERT_NE(root, nullptr);
        ASSERT_EQ(menu_View_SetMenu(root), 0) << "state " << state;
        std::vector<std::string> paths;
        if (state == 556) {
            paths.push_back("_qvroot.new_menu.Layer0.TitleText");
            for (const char* cell : {"00", "10", "20", "01", "11", "21"})
                paths.push_back(std::string("_qvroot.new_menu.Layer0.Element") + cell + ".Text");
        } else {
            paths.push_back("_qvroot.new_menu.Layer1.RootText");
            for (int32_t row = 0; row < MENU_TMenu_Layer1_GetTabItemCount(); ++row)
                for (const char* variant : {"", "Focused"}) {
                    std::string base = "_qvroot.new_menu.Layer1.Element" + std::to_string(row) + variant;
                    paths.push_back(base + ".NameText.FrameSelector.Text");
                    paths.push_back(base + ".ValueNormal.Text.FrameSelector.Text");
                }
            if (state == 503)
                for (int32_t row = 0; row < MENU_WINDOW_ROWS; ++row)
                    paths.push_back("_qvroot.new_menu.Layer2.Element" + std::to_string(row) + ".Value.Text.FrameSelector.Text");
        }
        for (const std::string& path : paths) {
            std::string text = narrow(menu_text(root, path));
            if (text.empty()) continue;
            EXPECT_EQ(text.find("[!"), std::string::npos) << path << ": " << text;
            EXPECT_NE(text[0], '@') << path << ": " << text;
            EXPECT_EQ(text.find('_'), std::string::npos) << path << ": " << text;
            EXPECT_EQ(text.find("[Unknown Value]"), std::string::npos) << path << rows_now();
            seen.push_back(text);
        }
        view_PopScenario();
    };
    // In the automatic mode the camera starts in, and in a manual mode, where more items are
    // offered and the store gives some settings other values.
    for (int32_t tab = 1; tab < 11; ++tab) {
        if (tab == 1 || tab == 6) {
            ASSERT_EQ(STG_SetValue(STG_MODE_USER, STG_PARAM_ID_MODE_DIAL, tab == 1 ? 64 : 1), 0);
            settle(200);
            run();
        }
        open_menu();
        ASSERT_EQ(MENU_TMenu_Layer0_SetPosition(tab > 5 ? tab - 5 : tab), 1);
        collect(556);
        ASSERT_EQ(dispatch({3133}), 0);
        run();
        ASSERT_EQ(evth_GetNowState(APP_TYPE_MENU), 502) << "tab " << tab;
        int32_t count = MENU_TMenu_Layer1_GetItemCount();
        for (int32_t step = 0; step < count; ++step) {
            collect(502);
            int32_t item = MENU_TMenu_Layer1_GetSelectedItem();
            const MenuItem* record = MENU_TMenuItem_GetMenuItem(item);
            if (record != nullptr && record->kind == MENU_KIND_SETTING && record->child != 0 &&
                MENU_TMenu_Layer1_GetItemFlag(MENU_TMenu_Layer1_GetCursor()) == 0) {
                ASSERT_EQ(dispatch({3133}), 0);
                run();
                if (evth_GetNowState(APP_TYPE_MENU) == 503) {
                    collect(503);
                    ASSERT_EQ(dispatch({3101}), 0);  // back to the list, nothing chosen
                    run();
                }
            }
            ASSERT_EQ(dispatch({3124}), 0);  // down
            run();
        }
    }
    EXPECT_GT(value_lists, 10);
    for (const char* text :
         {"Camera", "Image Size", "Aspect Ratio", "3:2", "16:9", "Quality", "Fine", "Still Images", "Setup", "English"})
        EXPECT_NE(std::find(seen.begin(), seen.end(), text), seen.end()) << text;
}

}  // namespace

namespace {

// The cleaning, pixel-mapping and AF fine-adjustment reset models with capture control
// behind them. A test that looks at what happens before capture control's answer holds its
// handlers' semaphore meanwhile. Without the companion's link the pixel mapping cannot be
// asked for, and capture control answers at once.
class MenuCapture : public MenuModels {
protected:
    void SetUp() override {
        MenuModels::SetUp();
        apptest::run_task(tsk_rec_cam);
        settle(200);
        run();
    }
    static void hold_capture_control() { CMN_WaiSem(REC_CTRL_SEM); }
    static void release_capture_control() {
        CMN_SigSem(REC_CTRL_SEM);
        settle(200);
        run();
    }
    // The events capture control sent to the event manager since the last call.
    static std::vector<uint16_t> capture_events() {
        std::vector<uint16_t> out;
        EvntMsg m{};
        while (CMN_RcvMbfTmo(EVNT_MGR_MBF, &m, 0) == static_cast<int32_t>(sizeof m))
            if (m.source == APP_SRC_REC) out.push_back(m.code);
        return out;
    }
    static bool has(const std::vector<uint16_t>& events, uint16_t code) {
        return std::find(events.begin(), events.end(), code) != events.end();
    }
};

TEST_F(MenuCapture, PixelMappingShowsItsDialogUntilCaptureControlAnswersThenTheResult) {
    open_menu();
    clear();
    ASSERT_EQ(enter(545), 0);
    run();
    EXPECT_EQ(appTabMenu_CmnMdl_GetExeDlgId(), 1794);
    hold_capture_control();
    ASSERT_TRUE(saw(kEntry + 593));
    clear();
    ASSERT_EQ(dispatch({4141}), 0);  // the confirmation accepted
    run();
    ASSERT_TRUE(saw(kEntry + 546));
    EXPECT_EQ(shown_dialog(), 1795);
    settle(200);
    run();
    EXPECT_FALSE(saw(4660)) << "finished before capture control served the request";
    release_capture_control();
    EXPECT_TRUE(saw(4660));
    EXPECT_TRUE(saw(kEntry + 547));
    EXPECT_EQ(appTabMenu_CmnMdl_GetExeDlgId(), 1796);
}

TEST_F(MenuCapture, TheHighestEventHeldDuringPixelMappingIsActedOnAfterIt) {
    open_menu();
    ASSERT_EQ(enter(545), 0);
    run();
    hold_capture_control();
    ASSERT_EQ(dispatch({4141}), 0);
    run();
    ASSERT_TRUE(saw(kEntry + 546));
    for (uint32_t event : {3392u, 3302u, 3801u, 3392u}) ASSERT_EQ(dispatch({event}), 0) << event;
    run();
    EXPECT_NE(APP_GetTopNextAppType(), 7) << "the power key was acted on during the mapping";
    release_capture_control();
    EXPECT_TRUE(saw(4660));
    EXPECT_FALSE(saw(kEntry + 547));
    EXPECT_EQ(APP_GetTopNextAppType(), 7);  // the power-off transition
}

TEST_F(MenuCapture, CleaningStartsWhenTheScreenIsQuietAndABatteryErrorStopsIt) {
    capture_events();
    ASSERT_EQ(enter(541), 0);
    run();
    ASSERT_EQ(dispatch({4171}), 0);
    settle(200);
    EXPECT_TRUE(has(capture_events(), 0x702F));  // capture control's cleaning flag is set
    EXPECT_EQ(rec_cam_ParamBits().cleaning_b, 0);
    ASSERT_EQ(dispatch({4163}), 0);
    settle(200);
    run();
    EXPECT_EQ(APP_GetStopCause(), 9);
    EXPECT_EQ(rec_cam_ParamBits().cleaning_b, 1);  // the stop went to capture control
}

TEST_F(MenuCapture, AUsbCableOrTheModeDialDuringCleaningIsDroppedAndTheCleaningGoesOn) {
    ASSERT_EQ(enter(541), 0);
    run();
    EVNT_MGR_SetAppChangeStatus(2 | 8, 1);
    APP_SetJackFlag(1);
    ASSERT_EQ(dispatch({3801}), 0);
    EXPECT_EQ(EVNT_MGR_GetAppChangeStatus() & 2, 0);
    EXPECT_EQ(APP_GetJackFlag(), 0);
    ASSERT_EQ(dispatch({3392}), 0);
    EXPECT_EQ(EVNT_MGR_GetAppChangeStatus() & 8, 0);
    run();
    EXPECT_NE(APP_GetTopNextAppType(), 7) << "the cable switched the camera off";
    EXPECT_FALSE(saw(kEntry + 502));
}

TEST_F(MenuCapture, TheCecConfirmationResetsTheAfFineAdjustmentAndReturnsToTheList) {
    ASSERT_EQ(STG_SetValue(STG_MODE_USER, STG_PARAM_ID_AF_ADJUST_REGIST_LENS_NUM, 130), 0);
    clear();
    hold_capture_control();
    ASSERT_EQ(enter(561), 0);
    settle(200);
    run();
    EXPECT_FALSE(saw(4661));
    release_capture_control();
    EXPECT_TRUE(saw(4661));
    EXPECT_TRUE(saw(kEntry + 502));  // back on the list
    uint8_t lenses = 0;
    ASSERT_EQ(STG_GetValue(0, STG_PARAM_ID_AF_ADJUST_REGIST_LENS_NUM, &lenses), 0);
    EXPECT_EQ(lenses, 128);  // no lens registered
}

}  // namespace

namespace {

using menutest::MenuModels;
using menutest::kEntry;

int32_t entries_of(const std::vector<uint32_t>& history, uint32_t state) {
    return static_cast<int32_t>(std::count(history.begin(), history.end(), kEntry + state));
}

// The TV remote's menu key turns the menu into the CEC menu: the colour state links the
// scheme of the UI colour once and the menu starts again as the CEC menu.
TEST_F(MenuModels, TheCecMenuKeyLinksTheColoursOnceAndStartsTheCecMenu) {
    ASSERT_EQ(STG_SetValue(STG_MODE_USER, STG_PARAM_ID_UICOLOR, 4), 0);  // pink
    APP_SetTransInfoMenu(MENU_TRANS_REC);
    open_menu();
    clear();
    ASSERT_EQ(dispatch({3761}), 0);
    run();
    std::vector<uint32_t> h = history();
    EXPECT_EQ(entries_of(h, 557), 1);
    EXPECT_EQ(entries_of(h, 501), 1);
    EXPECT_TRUE(saw(kEntry + 504));
    EXPECT_EQ(MENU_TMenu_GetType(), 1);
    EXPECT_EQ(menu_GetColour(), 4);
}

// A colour under the layer-2 cursor is shown at once; leaving without choosing it brings the
// chosen colour back, choosing it keeps it.
TEST_F(MenuModels, APreviewedColourLastsUntilTheListIsLeftUnlessItIsChosen) {
    ASSERT_EQ(STG_Init(), 0);
    ASSERT_EQ(STG_SetValue(STG_MODE_USER, STG_PARAM_ID_UICOLOR, 2), 0);  // white
    open_setup_item(95);  // the first item, with the window at the top
    for (int32_t step = 0; step < 80 && MENU_TMenu_Layer1_GetSelectedItem() != 62; ++step) dispatch({3124});
    ASSERT_EQ(MENU_TMenu_Layer1_GetSelectedItem(), 62);  // UICOLOR, its row in the window
    ASSERT_EQ(dispatch({3133}), 0);
    run();
    ASSERT_EQ(evth_GetNowState(APP_TYPE_MENU), 503);
    EXPECT_EQ(menu_GetColour(), 2);
    ASSERT_EQ(dispatch({3124}), 0);  // down: blue
    EXPECT_EQ(menu_GetColour(), 3);
    ASSERT_EQ(dispatch({3101}), 0);  // back without choosing
    run();
    ASSERT_EQ(evth_GetNowState(APP_TYPE_MENU), 502);
    EXPECT_EQ(menu_GetColour(), 2);
    ASSERT_EQ(dispatch({3133}), 0);
    run();
    ASSERT_EQ(dispatch({3124}), 0);
    ASSERT_EQ(dispatch({3124}), 0);  // pink
    ASSERT_EQ(dispatch({3133}), 0);  // chosen
    run();
    ASSERT_EQ(evth_GetNowState(APP_TYPE_MENU), 502);
    uint8_t stored = 0;
    ASSERT_EQ(STG_GetValue(0, STG_PARAM_ID_UICOLOR, &stored), 0);
    EXPECT_EQ(stored, 4);
    EXPECT_EQ(menu_GetColour(), 4);
}

}  // namespace
