// The dialog module in the application: requests, the listener's states, the view, the timer
// and the hand-over to waiting dialogs, on virtual time. The test acts as the dialog scene: it
// sees the scene events the module posts and enters the states the scene would.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>


#include "cmake/test_main.h"
#include "app/core/app/app_view.h"
#include "app/core/app/tests/app_fixture.h"
#include "app/ui/draw_osd.h"
#include "app/ui/tests/osd_fixture.h"
#include "app/stg/stg.h"
#include "app/ui/dlg.h"
#include "app/ui/dlg_internal.h"
#include "app/sys/sys_timer.h"

namespace {

using apptest::AppMachine;
using apptest::SceneRecord;
using apptest::settle;

constexpr uint32_t kEntry = 10000000;  // the event history's mark of a state entry

// The application over a top scenario that loads the real dialog scene on its level and
// hands every other scene event the application posts straight back to the listener, so
// that the history shows what was posted.
class DlgFlow : public AppMachine {
protected:
    void SetUp() override {
        AppMachine::SetUp();
        run();
        boot();
    }
    void install_scenarios() override {
        scenegen::Program load;
        load.kind = 1;
        load.frames = {1};
        load.actions = {{"load", {"11", "dlg"}}, {"stop", {}}};
        apptest::install_echo_scenario({load}, [](uint32_t id) {
            return id == 4143 || id == 4144 || (id >= 11201 && id <= 11231);  // the dialog scene's
        });
        std::ifstream in(camera_test_built(CAMERA_SCENARIOS_DIR) + "/app_dlg_snr.qvf", std::ios::binary);
        ASSERT_TRUE(in.good());
        std::ofstream dlg(sys::host_path("/usr/data/scenarios/app_dlg_snr.qvf", true), std::ios::binary);
        dlg << in.rdbuf();
    }

    // Lets the application and the scenes answer each other until they are quiet.
    static void run() {
        for (int i = 0; i < 6; ++i) pump();
    }
    // A key or event as the scene hands it to the dialog listener: its answer.
    static int32_t answer(uint32_t event) {
        SceneRecord record({event});
        return evth_DlgListener(nullptr, APP_GetCurrentContext(), record.params(), record.event(), nullptr);
    }
    // The scene draws the current request and enters its key state.
    void draw_and_wait_for_keys(uint32_t key_state = 921) {
        APP_DbgEventHistoryClear();
        run();
        ASSERT_TRUE(saw(kEntry + 911));
        ASSERT_TRUE(saw(kEntry + key_state));
        APP_DbgEventHistoryClear();
    }
    // An object of the dialog scene, with what the view gave it.
    static QvEngineObject* object(const char* path) {
        QvEngineObject* root = view_PushScenario(23);
        QvEngineObject* o = root != nullptr ? QvEngineMovie_findObject(root, path) : nullptr;
        view_PopScenario();
        return o;
    }
    static std::string label(const char* path) {
        QvEngineObject* o = object(path);
        const char* l = o != nullptr ? QvEngineObjectEntity_currentLabel(o) : nullptr;
        return l != nullptr ? l : "";
    }
    static std::u16string text(const char* path) { return osdtest::recorded_text(object(path)); }
    // After 11202 the scene enters the hide state.
    void hide() {
        run();
        ASSERT_TRUE(saw(kEntry + 912));
    }
};

TEST_F(DlgFlow, ADialogByIdIsDrawnAndClosesAfterItsTime) {
    ASSERT_EQ(dlg_DrawRequest(266, 0), 0);
    EXPECT_EQ(dlg_GetLayerState(), DLG_LAYER_TAKES_EVENTS);
    draw_and_wait_for_keys();
    EXPECT_EQ(dlg_GetShownDialog()->dlg_id, 266);
    EXPECT_EQ(dlg_GetShownDialog()->type, 1u);
    settle(1900);
    run();
    EXPECT_FALSE(saw(4143));
    settle(200);
    run();
    EXPECT_TRUE(saw(4143));
    hide();
    EXPECT_EQ(dlg_GetLayerState(), DLG_STATE_IDLE);
    EXPECT_EQ(dlg_GetShownDialog()->dlg_id, DLG_ID_NONE);
}

TEST_F(DlgFlow, ANormalDialogWaitsUnderAMediaErrorAndIsShownAfterIt) {
    ASSERT_EQ(dlg_DrawRequest(257, 0), 0);  // mediaerr, no time-out
    draw_and_wait_for_keys(923);
    ASSERT_EQ(dlg_GetShownDialog()->dlg_id, 257);
    ASSERT_EQ(dlg_DrawRequest(266, 0), 0);  // normal: waits in its slot
    EXPECT_EQ(dlg_GetCurrentRequest()->dlg_id, 257);
    EXPECT_EQ(dlg_GetSlots()->slot[0].dlg_id, 266);
    ASSERT_EQ(dlg_EraseRequest(9), 0);  // the media error goes
    hide();
    EXPECT_TRUE(saw(kEntry + 911));  // the waiting dialog comes up
    EXPECT_EQ(dlg_GetCurrentRequest()->dlg_id, 266);
    EXPECT_EQ(dlg_GetLayerState(), DLG_LAYER_TAKES_EVENTS);
    // A media error over a normal dialog replaces it at once.
    ASSERT_EQ(dlg_DrawRequest(262, 0), 0);
    EXPECT_EQ(dlg_GetCurrentRequest()->dlg_id, 262);
}

TEST_F(DlgFlow, AReplacedTimerDoesNotFireAndTheNewDialogGetsItsFullTime) {
    ASSERT_EQ(dlg_DrawRequest(266, 0), 0);
    draw_and_wait_for_keys();
    settle(1500);
    ASSERT_EQ(dlg_DrawRequest(2816, 0), 0);  // an error dialog of 2000 ms outranks it
    draw_and_wait_for_keys(923);
    settle(1000);  // 2500 ms after the first draw
    run();
    EXPECT_FALSE(saw(4143));
    settle(1100);
    run();
    EXPECT_TRUE(saw(4143));
}

TEST_F(DlgFlow, AFullProgressClosesAfterHalfASecond) {
    ASSERT_EQ(dlg_DrawReq_ProgBar(1540, 100), 0);
    draw_and_wait_for_keys();
    settle(400);
    run();
    EXPECT_FALSE(saw(4144));
    settle(200);
    run();
    EXPECT_TRUE(saw(4144));
}

TEST_F(DlgFlow, AnUnknownDialogIdIsRefusedAndNothingIsShown) {
    for (uint16_t id : {uint16_t{3}, uint16_t{283}, uint16_t{3841}, uint16_t{0x1000}, uint16_t{0xFFFF}}) {
        EXPECT_EQ(dlg_DrawRequest(id, 0), 1) << id;
        EXPECT_EQ(dlg_GetLayerState(), DLG_STATE_IDLE) << id;
    }
    EXPECT_EQ(dlg_DrawReq_InvGuide(0x1234), 1);
    run();
    EXPECT_FALSE(saw(kEntry + 911));
}

TEST_F(DlgFlow, CursorKeysOnAnInvalidOperationGuideAreConsumedWhateverCameBefore) {
    ASSERT_EQ(dlg_DrawReq_InvGuide(3351), 0);
    draw_and_wait_for_keys();
    EXPECT_EQ(answer(3104), 2);  // PLAY passes to the screen below
    EXPECT_EQ(answer(3121), 1);  // not the PLAY key's answer
    EXPECT_EQ(answer(3124), 1);
    EXPECT_EQ(answer(3127), 1);
}

TEST_F(DlgFlow, TwoChoiceCursorStopsAtTheFirstChoiceAndSetAnswersByTheChoice) {
    ASSERT_EQ(dlg_DrawRequest(1301, 0), 0);  // type 21, the cursor starts on the second choice
    draw_and_wait_for_keys();
    EXPECT_EQ(dlg_Cursor()->cursor, 2u);
    EXPECT_EQ(answer(3121), 1);  // up: toggles on the next draw
    draw_and_wait_for_keys();
    EXPECT_EQ(dlg_Cursor()->cursor, 1u);
    APP_DbgEventHistoryClear();
    EXPECT_EQ(answer(3121), 1);  // on the first choice: no move
    run();
    EXPECT_FALSE(saw(kEntry + 911));
    EXPECT_EQ(answer(3133), 2);
    run();
    EXPECT_TRUE(saw(4141));
}

// The view draws on the dialog box's movie itself: the class's frame, its texts and keys,
// the progress gauge's frame and the icon of an icon dialog, and the scene then takes keys.
// Every dialog of the table, drawn by its id through the view as the listener draws it, shows
// a text on each text object it fills: its message, keys and buttons all have English texts
// (no missing-string mark), and every box with a message object shows a message.
TEST_F(DlgFlow, EveryDialogByIdShowsItsTexts) {
    static const uint16_t kGroups[][2] = {{0, 3},     {256, 27},  {512, 14},  {768, 18},  {1024, 18}, {1280, 34},
                                          {1536, 9},  {1792, 17}, {2048, 2},  {2304, 23}, {2560, 7},  {2816, 8},
                                          {3072, 32}, {3328, 35}, {3584, 4},  {3840, 1}};
    constexpr uint32_t kDialogFirst = 22, kDialogLast = 213;  // the dialog box's object ids
    const std::u16string kMissing = u"[!STRID]";
    int32_t drawn = 0;
    for (const auto& g : kGroups) {
        for (uint16_t id = g[0]; id < g[0] + g[1]; ++id) {
            const DlgConvRow* row = dlg_GetConvRow(id);
            ASSERT_NE(row, nullptr) << id;
            EXPECT_NE(row->text, 0u) << "dialog " << id << " has no message";
            if (row->text != 0) {
                EXPECT_NE(DRAW_OSD_GetString(static_cast<uint16_t>(row->text), 1), nullptr) << id;
            }
            // What the view draws: the battery dialog names the batteries of the status it reads.
            if (id == 1) continue;
            DlgReqData request{};
            request.kind = DLGKIND_DIALOG;
            request.dlg_id = id;
            if (id == 1805 || id == 1806) dlg_Put16(&request, 16, 1612);  // the zone's name
            dlg_Module().current = request;
            uint32_t event = VIEW_EVENT_DISPUPDATE;
            ASSERT_EQ(view_Dlg(&event), 0) << id;
            ++drawn;
            QvEngineObject* root = view_PushScenario(23);
            for (uint32_t o = kDialogFirst; o <= kDialogLast; ++o) {
                QvEngineObject* object = QvEngineMovie_findObject(root, DRAW_OSD_GetPath(o));
                std::u16string shown = osdtest::recorded_text(object);
                EXPECT_EQ(shown.find(kMissing), std::u16string::npos) << "dialog " << id << ": " << DRAW_OSD_GetPath(o);
            }
            view_PopScenario();
        }
    }
    EXPECT_EQ(drawn, 251);
}

// Whatever display language the setting accepts, the dialogs the view draws show texts on
// every text object they fill, never the missing-text mark, and the English texts that stand
// in for a language without its own (Arabic, 13, among them) are laid out left to right.
TEST_F(DlgFlow, EveryLanguageTheSettingAcceptsDrawsReadableDialogsLeftToRight) {
    constexpr uint32_t kDialogFirst = 22, kDialogLast = 213;
    // A question with two keys, a guide with OK, a progress box and a formatted message.
    static const uint16_t kDialogs[] = {1302, 3351, 1541, 1282};
    int32_t accepted = 0, texts = 0;
    bool right_to_left_language = false;
    for (int v = 0; v < 256; ++v) {
        const auto lang = static_cast<uint8_t>(v);
        if (STG_SetValue(STG_MODE_USER, STG_PARAM_ID_LANGUAGE, lang) != STG_OK) continue;
        uint8_t user = 0, system = 0;
        ASSERT_EQ(STG_GetValue(1, STG_PARAM_ID_LANGUAGE, &user), 0);
        ASSERT_EQ(STG_GetValue(0, STG_PARAM_ID_LANGUAGE, &system), 0);
        if (user != lang || system != lang) continue;
        ++accepted;
        right_to_left_language = right_to_left_language || v == 13;
        for (uint16_t id : kDialogs) {
            DlgReqData request{};
            request.kind = DLGKIND_DIALOG;
            request.dlg_id = id;
            dlg_Module().current = request;
            uint32_t event = VIEW_EVENT_DISPUPDATE;
            ASSERT_EQ(view_Dlg(&event), 0) << "language " << v << ", dialog " << id;
            QvEngineObject* root = view_PushScenario(23);
            for (uint32_t o = kDialogFirst; o <= kDialogLast; ++o) {
                QvEngineObject* object = QvEngineMovie_findObject(root, DRAW_OSD_GetPath(o));
                QvPropertyEntry* e = object != nullptr ? QvPropertyList_find(object->properties, false, QV_PROP_TEXTS)
                                                       : nullptr;
                auto* head = e != nullptr ? reinterpret_cast<QvPropertyHead*>(e->value) : nullptr;
                if (head == nullptr || head->first == nullptr) continue;
                const auto* record = static_cast<const QvTextRecord*>(head->first->setting);
                std::u16string shown = osdtest::recorded_text(object);
                if (shown.empty()) continue;
                ++texts;
                EXPECT_EQ(shown.find(u"[!"), std::u16string::npos)
                    << "language " << v << ", dialog " << id << ": " << DRAW_OSD_GetPath(o);
                EXPECT_NE(record->paramC, 2) << "language " << v << ", dialog " << id << ": " << DRAW_OSD_GetPath(o);
            }
            view_PopScenario();
        }
    }
    EXPECT_GE(accepted, 25);
    EXPECT_TRUE(right_to_left_language);
    EXPECT_GT(texts, accepted * 4);
}

// The recording screens' no-card dialogs, the finder's (768) and the live view's (769), say
// that there is no card, in the words of the recording screens.
TEST_F(DlgFlow, TheRecordingScreensNoCardDialogsSayThereIsNoCard) {
    constexpr uint32_t kDialogFirst = 22, kDialogLast = 213;
    for (uint16_t id : {768, 769}) {
        const DlgConvRow* row = dlg_GetConvRow(id);
        ASSERT_NE(row, nullptr) << id;
        DlgReqData request{};
        request.kind = DLGKIND_DIALOG;
        request.dlg_id = id;
        dlg_Module().current = request;
        uint32_t event = VIEW_EVENT_DISPUPDATE;
        ASSERT_EQ(view_Dlg(&event), 0) << id;
        QvEngineObject* root = view_PushScenario(23);
        std::vector<std::u16string> shown;
        for (uint32_t o = kDialogFirst; o <= kDialogLast; ++o) {
            std::u16string text = osdtest::recorded_text(QvEngineMovie_findObject(root, DRAW_OSD_GetPath(o)));
            if (!text.empty()) shown.push_back(text);
        }
        view_PopScenario();
        EXPECT_NE(std::find(shown.begin(), shown.end(), u"No memory card."), shown.end()) << "dialog " << id;
        for (const std::u16string& text : shown) EXPECT_EQ(text.find(u"Lens"), std::u16string::npos) << "dialog " << id;
    }
}

// The capture phase is the application's: while its capture-end status (the capture hide flag)
// reads 1 a media dialog only waits; the capture-end redraw clears the status and shows it.
TEST_F(DlgFlow, AMediaDialogWaitsForTheApplicationsCaptureEnd) {
    APP_SetMountType(1);  // a medium: its dialogs outlive the capture
    APP_SetCaptHideFlag(1);
    EXPECT_EQ(dlg_GetCaptStatus(), 1u);
    ASSERT_EQ(dlg_DrawRequest(257, 0), 0);  // mediaerr
    run();
    EXPECT_EQ(dlg_GetShownDialog()->dlg_id, DLG_ID_NONE);
    EXPECT_EQ(dlg_CaptEnd_ReDraw(), 0);
    EXPECT_EQ(APP_GetCaptHideFlag(), 0);
    run();
    EXPECT_EQ(dlg_GetShownDialog()->dlg_id, 257);
}

// An error dialog keeps the view suspended behind it: the drawing is let through once (view
// flag 2) while the application's draw-suspended flag and the view's suspended flag go.
TEST_F(DlgFlow, AnErrorDialogKeepsTheViewSuspendedBehindIt) {
    view_SuspendDraw();
    ASSERT_EQ(dlg_DrawRequest(2816, 0), 0);
    run();
    EXPECT_EQ(dlg_GetShownDialog()->dlg_id, 2816);
    EXPECT_EQ(APP_GetAppFlag() & APP_FLAG_DRAW_SUSPENDED, 0u);
    EXPECT_EQ(view_GetFlags() & VIEW_FLAG_SUSPENDED, 0);
    EXPECT_NE(view_GetFlags() & VIEW_FLAG_FORCED, 0);
}

TEST_F(DlgFlow, TheEraseConfirmationIsDrawnOnTheBoxAndTakesKeys) {
    ASSERT_EQ(dlg_DrawRequest(DLG_ID_ONE_DELL, 0), 0);
    draw_and_wait_for_keys();
    ASSERT_NE(object("_qvroot.dialog")->entity, nullptr);
    EXPECT_EQ(label("_qvroot.dialog"), "tonedownsk");
    ASSERT_NE(object("_qvroot.dialog.TonedownSk.Text")->entity, nullptr);
    EXPECT_EQ(text("_qvroot.dialog.TonedownSk.Text"), u"Erase this image?");
    EXPECT_EQ(text("_qvroot.dialog.TonedownSk.Sk1.Text"), u"Cancel");
    EXPECT_EQ(text("_qvroot.dialog.TonedownSk.Center.Text"), u"Enter");
}

// The focus of a two-button confirmation: "Erase this image?" starts on its second button
// (Enter, the centre key), LEFT and RIGHT move it (drawn again; at the end nothing is drawn)
// and SET acts as the focused button's key: on Cancel the no. "Delete all in this folder?"
// starts on Cancel (SET there is MENU's PLAY), RIGHT moves to the delete key's Enter, which SET
// then answers with yes. A dialog without the focus clears it.
TEST_F(DlgFlow, AConfirmationsFocusMovesWithLeftAndRightAndSetActsOnTheFocusedButton) {
    struct Case {
        uint16_t dialog;
        const char* starts_on;
        uint32_t move;  // the arrow pressed first (0 none)
        const char* moved_to;
        int32_t set_answer;
        uint32_t posted, not_posted;
    } cases[] = {
        {DLG_ID_ONE_DELL, "focus2", 3127, "focus1", 1, 4142, 4141},  // LEFT to Cancel: the no
        {DLG_ID_ONE_DELL, "focus2", 0, "focus2", 2, 4141, 4142},     // SET at once: the yes
        {1297, "focus1", 0, "focus1", 1, 3104, 4141},                // Cancel: MENU's PLAY
        {1297, "focus1", 3130, "focus3", 2, 4141, 3104},             // RIGHT to the delete key's Enter
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.dialog) + " " + std::to_string(c.move));
        ASSERT_EQ(dlg_DrawRequest(c.dialog, 0), 0);
        draw_and_wait_for_keys();
        EXPECT_EQ(label("_qvroot.dialog.SoftFocus"), c.starts_on);
        // The arrow towards the button that has the focus already: consumed, nothing drawn.
        EXPECT_EQ(answer(std::string(c.starts_on) == "focus1" ? 3127 : 3130), 1);
        run();
        EXPECT_FALSE(saw(kEntry + 911));
        if (c.move != 0) {
            EXPECT_EQ(answer(c.move), 1);
            draw_and_wait_for_keys();
        }
        EXPECT_EQ(label("_qvroot.dialog.SoftFocus"), c.moved_to);
        EXPECT_EQ(answer(3133), c.set_answer);
        run();
        EXPECT_TRUE(saw(c.posted));
        EXPECT_FALSE(saw(c.not_posted));
        dlg_EraseRequest(12);
        hide();
    }
    ASSERT_EQ(dlg_DrawRequest(266, 0), 0);
    draw_and_wait_for_keys();
    EXPECT_EQ(label("_qvroot.dialog.SoftFocus"), "nofocus");
    EXPECT_EQ(answer(3127), 1) << "a message box takes LEFT as before";
    dlg_EraseRequest(12);
    hide();

    // The buttons side by side ("Delete" and "Cancel" of 1301, which starts on Cancel): LEFT
    // to "Delete", whose SET is the yes.
    ASSERT_EQ(dlg_DrawRequest(1301, 0), 0);
    draw_and_wait_for_keys();
    EXPECT_EQ(label("_qvroot.dialog.Tonedown2Btn.Focus"), "focus2");
    EXPECT_EQ(answer(3130), 1);  // RIGHT: there already
    run();
    EXPECT_FALSE(saw(kEntry + 911));
    EXPECT_EQ(answer(3127), 1);
    draw_and_wait_for_keys();
    EXPECT_EQ(label("_qvroot.dialog.Tonedown2Btn.Focus"), "focus1");
    EXPECT_EQ(answer(3133), 2);
    run();
    EXPECT_TRUE(saw(4141));
}

TEST_F(DlgFlow, TheProgressGaugeShowsTheProgressOnTheObjectTheViewNamesById) {
    // The ids the view names by number, on the objects they mean.
    static const struct {
        uint32_t id;
        const char* path;
    } kNamed[] = {{55, "ProgBar.Bar"},       {56, "ProgBar.Bar.Gauge"},       {62, "ProgBarSk.Bar"},
                  {63, "ProgBarSk.Bar.Gauge"}, {131, "MsgSkIcon.Icon"},         {156, "MediaCapacity.MovieIcon"},
                  {159, "MediaCapacity.QualityIcon"}, {160, "MediaCapacity.SizeIcon"}};
    for (const auto& n : kNamed) EXPECT_EQ(std::string(DRAW_OSD_GetPath(n.id)), std::string("_qvroot.dialog.") + n.path);
    ASSERT_EQ(dlg_DrawReq_ProgBar(1537, 40), 0);  // formatting, 40 %
    draw_and_wait_for_keys();
    EXPECT_EQ(label("_qvroot.dialog"), "progbar");
    QvEngineObject* gauge = object("_qvroot.dialog.ProgBar.Bar.Gauge");
    ASSERT_NE(gauge->entity, nullptr);
    EXPECT_EQ(DRAW_OSD_CurrentFrameOfObject(gauge), 41u);
    EXPECT_EQ(text("_qvroot.dialog.ProgBar.Text"), u"Formatting...");
}

TEST_F(DlgFlow, AnIconDialogShowsItsIconByTheIconsLabel) {
    ASSERT_EQ(dlg_DrawRequest(3335, 0), 0);  // an icon dialog: icon value 10
    draw_and_wait_for_keys();
    EXPECT_EQ(label("_qvroot.dialog"), "msgskicon");
    ASSERT_NE(object("_qvroot.dialog.MsgSkIcon.Icon")->entity, nullptr);
    EXPECT_EQ(label("_qvroot.dialog.MsgSkIcon.Icon"), "icon10");
}

TEST_F(DlgFlow, TheMediaCapacityDialogShowsTheRecordingModesIcons) {
    ASSERT_EQ(STG_SetValue(STG_MODE_USER, STG_PARAM_ID_IMAGE_SIZE, 22), 0);
    ASSERT_EQ(STG_SetValue(STG_MODE_USER, STG_PARAM_ID_MOVIE_SIZE, 3), 0);
    ASSERT_EQ(dlg_DrawRequest(282, 0), 0);
    draw_and_wait_for_keys();
    EXPECT_EQ(label("_qvroot.dialog"), "mediaCapacity");
    ASSERT_NE(object("_qvroot.dialog.MediaCapacity.SizeIcon")->entity, nullptr);
    EXPECT_EQ(label("_qvroot.dialog.MediaCapacity.SizeIcon"), "icon25");
    EXPECT_EQ(label("_qvroot.dialog.MediaCapacity.MovieIcon"), "icon19");
}

}  // namespace
