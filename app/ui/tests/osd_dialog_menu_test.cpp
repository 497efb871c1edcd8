// The dialog boxes, function guides, menu pages and the debug display over the generated
// scenes: the labels, visibility and texts each drawing leaves on its scene objects, and the
// console texts of its refusals.
#include <gtest/gtest.h>

#include <string>

#include "app/ui/draw_osd.h"
#include "app/ui/tests/osd_fixture.h"

namespace {

// A UTF-16 literal as the drawing layer takes texts.
const uint16_t* operator""_t(const char16_t* text, size_t) { return reinterpret_cast<const uint16_t*>(text); }

// Adds lookups by object path to the scene fixture. They take the name of a scenario and a path
// from "_qvroot", and search the scene again on every call, so they read what the latest drawing
// left there.
class OsdDialogMenu : public osdtest::OsdScene {
protected:
    QvEngineObject* at(const char* scenario, const std::string& path) {
        QvEngineObject* o = QvEngineMovie_findObject(root(scenario), path.c_str());
        // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and cannot
        // stand in a function that returns one. The test goes on after a failed search, so callers
        // must be ready for a null object.
        EXPECT_NE(o, nullptr) << path;
        return o;
    }
    std::string label_at(const char* scenario, const std::string& path) {
        QvEngineObject* o = at(scenario, path);
        // "?" stands for a missing object and equals none of the labels expected below, so the
        // comparison fails as well.
        return o != nullptr ? label_of(o) : "?";
    }
    bool shown_at(const char* scenario, const std::string& path) {
        QvEngineObject* o = at(scenario, path);
        // A missing object reads as hidden, but at() has already recorded a failure by then. A
        // mistyped path therefore cannot make an EXPECT_FALSE on this method pass unnoticed.
        return o != nullptr && shown(o);
    }
    std::u16string text_at(const char* scenario, const std::string& path) { return text_of(at(scenario, path)); }
    // An 8-bit text the drawing layer gave an object.
    std::string bytes_at(const char* scenario, const std::string& path) {
        QvEngineObject* o = at(scenario, path);
        // The texts of an object hang on one property entry whose value holds the address of a
        // list head. The first record's setting is the text record, and later records in the list
        // are not looked at.
        QvPropertyEntry* e = o != nullptr ? QvPropertyList_find(o->properties, false, QV_PROP_TEXTS) : nullptr;
        auto* head = e != nullptr ? reinterpret_cast<QvPropertyHead*>(e->value) : nullptr;
        if (head == nullptr || head->first == nullptr) return "";
        auto* r = static_cast<const QvTextRecord*>(head->first->setting);
        // Only charset 3 is read as 8-bit characters. A text in another charset gives an empty
        // string, so it shows up as a mismatch instead of being read with the wrong character
        // width.
        return r->text != nullptr && r->charset == 3 ? static_cast<const char*>(r->text) : "";
    }
};

// ---- menu -----------------------------------------------------------------------------------------

TEST_F(OsdDialogMenu, TheTopPageShowsItsTitlesAndEachItemItsState) {
    QvEngineObject* menu = root("menu");
    // The menu drawings answer 1 when they have drawn and 0 when they refuse. The dialog, guide
    // and debug drawings further down use the opposite sense, 0 for success.
    EXPECT_EQ(DRAW_OSD_DrawMenuTop(menu, u"Menu"_t, u"Back"_t), 1);
    EXPECT_EQ(label_at("menu", "_qvroot.new_menu"), "top");
    EXPECT_TRUE(shown_at("menu", "_qvroot.new_menu.Layer0"));
    EXPECT_TRUE(shown_at("menu", "_qvroot.new_menu.Layer0.Element22.Text"));
    EXPECT_EQ(text_at("menu", "_qvroot.new_menu.Layer0.TitleText"), u"Menu");
    EXPECT_EQ(text_at("menu", "_qvroot.new_menu.Layer0.ReturnText"), u"Back");

    // Positions run across the rows of the 3 x 3 page; the fall-off label follows every
    // state but the focused one.
    struct Case {
        // The two digits in an icon's name are its column and then its row: position 3 is column 3
        // % 3 = 0 and row 3 / 3 = 1, hence Element01, while position 1 is Element10.
        uint32_t position, state, fall_off;
        const char* icon;
        const char* label;
    } cases[] = {
        {0, 0, 0, "Element00", "normal"},   {1, 1, 1, "Element10", "focused"}, {2, 2, 0, "Element20", "disabled"},
        {3, 2, 1, "Element01", "falloff"},  {4, 0, 1, "Element11", "falloff"}, {8, 7, 1, "Element22", "falloff"},
    };
    // The fall-off label wins over the disabled one, as position 3 shows, and also over a state
    // such as 7 that has no label in this table. Position 1 asks for both focus and fall-off and
    // stays focused.
    for (const Case& c : cases) {
        EXPECT_EQ(DRAW_OSD_DrawMenuTopItem(menu, c.position, c.state, u"Item"_t, c.fall_off), 1) << c.position;
        std::string icon = std::string("_qvroot.new_menu.Layer0.") + c.icon;
        EXPECT_EQ(label_at("menu", icon + ".Icon"), c.label) << c.position;
        EXPECT_TRUE(shown_at("menu", icon + ".Icon")) << c.position;
        EXPECT_EQ(text_at("menu", icon + ".Text"), u"Item") << c.position;
    }
    // The capture has to start before the call and ends when its text is fetched. Position 9 is
    // the first one past the nine cells, and the refusal is recognised by its answer and its exact
    // console line.
    testing::internal::CaptureStdout();
    EXPECT_EQ(DRAW_OSD_DrawMenuTopItem(menu, 9, 0, u"Item"_t, 0), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "index over error\n");
    // A root without the menu's scene has no first layer.
    testing::internal::CaptureStdout();
    EXPECT_EQ(DRAW_OSD_DrawMenuTop(root("dds"), u"Menu"_t, u"Back"_t), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "QvEngineMovie_findObject error\n");
}

TEST_F(OsdDialogMenu, TheFirstLayerShowsItsParentTitleAndCursorRow) {
    QvEngineObject* menu = root("menu");
    // Zeroed first, so fields not assigned below are 0 or null. The same structure is changed and
    // drawn again through the rest of the test, and values set once stay in force until they are
    // overwritten.
    DrawOsdMenuLayer layer{};
    layer.root = menu;
    layer.parent = 4;
    layer.title = u"Shooting"_t;
    layer.return_text = u"Back"_t;
    layer.total = 3;
    layer.first = 0;
    layer.last = 2;
    layer.cursor = 2;
    EXPECT_EQ(DRAW_OSD_DrawMenuLayer1(&layer), 1);
    EXPECT_EQ(label_at("menu", "_qvroot.new_menu"), "sub");
    EXPECT_TRUE(shown_at("menu", "_qvroot.new_menu.Layer1"));
    EXPECT_FALSE(shown_at("menu", "_qvroot.new_menu.Layer2"));
    // The parent's icon label follows the column-and-row naming of the top page: parent 4 is
    // column 1 and row 1, hence "element11".
    EXPECT_EQ(label_at("menu", "_qvroot.new_menu.Layer1.RootIcon"), "element11");
    EXPECT_EQ(text_at("menu", "_qvroot.new_menu.Layer1.RootText"), u"Shooting");
    EXPECT_EQ(text_at("menu", "_qvroot.new_menu.Layer1.ReturnText"), u"Back");
    EXPECT_EQ(label_at("menu", "_qvroot.new_menu.Layer1"), "focused2");

    // The menu of the remote: its own icon and no way back.
    layer.parent = -1;
    // Moved from 2 to 0 so that the "focused0" check below can only pass if this second drawing
    // really set the cursor label again.
    layer.cursor = 0;
    EXPECT_EQ(DRAW_OSD_DrawMenuLayer1(&layer), 1);
    EXPECT_EQ(label_at("menu", "_qvroot.new_menu.Layer1.RootIcon"), "cec");
    EXPECT_FALSE(shown_at("menu", "_qvroot.new_menu.Layer1.ReturnText"));
    EXPECT_FALSE(shown_at("menu", "_qvroot.new_menu.Layer1.SK1Icon"));
    EXPECT_EQ(label_at("menu", "_qvroot.new_menu.Layer1"), "focused0");

    // Each entry puts just one value out of range, so the console text tells which check refused
    // it: parent 10 comes with a valid cursor, and cursor 6 with a valid parent. The text is
    // compared whole, including its spelling and newline.
    struct Refusal {
        int32_t parent;
        uint32_t cursor;
        const char* text;
    } refusals[] = {{10, 0, "ParentIndex over error\n"}, {0, 6, "CorsorPosition over error\n"}};
    for (const Refusal& r : refusals) {
        layer.parent = r.parent;
        layer.cursor = r.cursor;
        testing::internal::CaptureStdout();
        EXPECT_EQ(DRAW_OSD_DrawMenuLayer1(&layer), 0) << r.text;
        EXPECT_EQ(testing::internal::GetCapturedStdout(), r.text);
    }
    EXPECT_EQ(label_at("menu", "_qvroot.new_menu.Layer1"), "focused0") << "a refused cursor moves nothing";
    EXPECT_EQ(DRAW_OSD_DrawMenuLayer1(nullptr), 0);
}

TEST_F(OsdDialogMenu, FirstLayerRowsAreHeadersOrNormalOrGrayedWithTheirCursor) {
    QvEngineObject* menu = root("menu");
    const std::string row0 = "_qvroot.new_menu.Layer1.Element0.";
    // The numbers after the root are the row, the header flag, the focus flag and the grayed flag,
    // followed by the name, the value and the icon label. A header has neither value nor icon, so
    // null is passed for both and all four of their objects must be hidden.
    EXPECT_EQ(DRAW_OSD_DrawMenuLayer1Row(menu, 0, 1, 0, 0, u"Still"_t, nullptr, nullptr), 1);
    EXPECT_EQ(label_at("menu", row0 + "Background"), "header");
    EXPECT_EQ(label_at("menu", row0 + "NameText"), "header");
    EXPECT_EQ(text_at("menu", row0 + "NameText.FrameSelector.Text"), u"Still");
    for (const char* part : {"ValueNormal", "ValueDisabled", "IconNormal", "IconDisabled"})
        EXPECT_FALSE(shown_at("menu", row0 + part)) << part;
    EXPECT_EQ(label_at("menu", row0 + "Cursor"), "off");

    // A focused row draws into the focused twin of its objects.
    const std::string row1 = "_qvroot.new_menu.Layer1.Element1Focused.";
    // The focus flag changes the path as well as the cursor: row 1 is drawn into Element1Focused
    // and not into Element1. Checks on a focused row have to use that name or they would read the
    // other twin.
    EXPECT_EQ(DRAW_OSD_DrawMenuLayer1Row(menu, 1, 0, 1, 0, u"Size"_t, u"12M"_t, "normal"), 1);
    EXPECT_EQ(label_at("menu", row1 + "Background"), "normal");
    EXPECT_EQ(label_at("menu", row1 + "NameText"), "normal");
    EXPECT_FALSE(shown_at("menu", row1 + "ValueDisabled"));
    EXPECT_FALSE(shown_at("menu", row1 + "IconDisabled"));
    EXPECT_TRUE(shown_at("menu", row1 + "IconNormal"));
    EXPECT_EQ(label_at("menu", row1 + "IconNormal"), "normal");
    // The label that picks the look sits on the Text object, while the characters sit two levels
    // deeper, under FrameSelector.Text. Both have to be set for the value to appear in the right
    // style.
    EXPECT_EQ(label_at("menu", row1 + "ValueNormal.Text"), "normal");
    EXPECT_EQ(text_at("menu", row1 + "ValueNormal.Text.FrameSelector.Text"), u"12M");
    EXPECT_EQ(text_at("menu", row1 + "NameText.FrameSelector.Text"), u"Size");
    EXPECT_EQ(label_at("menu", row1 + "Cursor"), "on");

    const std::string row2 = "_qvroot.new_menu.Layer1.Element2.";
    // Graying swaps the objects as well as the labels: value and icon go to the Disabled objects
    // and the Normal ones are hidden, the reverse of row 1 above. The row has no focus, so the
    // plain Element2 is used.
    EXPECT_EQ(DRAW_OSD_DrawMenuLayer1Row(menu, 2, 0, 0, 1, u"Flash"_t, u"Off"_t, "disabled"), 1);
    EXPECT_FALSE(shown_at("menu", row2 + "ValueNormal"));
    EXPECT_FALSE(shown_at("menu", row2 + "IconNormal"));
    EXPECT_TRUE(shown_at("menu", row2 + "IconDisabled"));
    EXPECT_EQ(label_at("menu", row2 + "NameText"), "disabled");
    EXPECT_EQ(label_at("menu", row2 + "ValueDisabled.Text"), "disabled");
    EXPECT_EQ(text_at("menu", row2 + "ValueDisabled.Text.FrameSelector.Text"), u"Off");
    EXPECT_EQ(label_at("menu", row2 + "Cursor"), "off");

    testing::internal::CaptureStdout();
    // The rows run from 0 to 5, so 6 is the first index refused.
    EXPECT_EQ(DRAW_OSD_DrawMenuLayer1Row(menu, 6, 0, 0, 0, u"x"_t, u"y"_t, nullptr), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "index over error\n");
}

TEST_F(OsdDialogMenu, TheSecondLayerPlacesItsRowsArrowsAndChecks) {
    QvEngineObject* menu = root("menu");
    EXPECT_EQ(DRAW_OSD_DrawMenuLayer2(menu, u"Back"_t), 1);
    EXPECT_EQ(label_at("menu", "_qvroot.new_menu"), "sub");
    EXPECT_TRUE(shown_at("menu", "_qvroot.new_menu.Layer2"));
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(label_at("menu", "_qvroot.new_menu.Layer2.Element" + std::to_string(i)), "position" + std::to_string(i));
    // The way-back text belongs to the first layer's object even when the second layer is the one
    // being drawn.
    EXPECT_EQ(text_at("menu", "_qvroot.new_menu.Layer1.ReturnText"), u"Back");

    // The two flags ask for the up and the down arrow. The up arrow sits at "position0", the place
    // of the first row, and the down arrow at "position5", the place of the last.
    EXPECT_EQ(DRAW_OSD_DrawMenuLayer2Arrows(menu, 1, 0), 1);
    EXPECT_EQ(label_at("menu", "_qvroot.new_menu.Layer2.UpArrow"), "position0");
    EXPECT_TRUE(shown_at("menu", "_qvroot.new_menu.Layer2.UpArrow"));
    EXPECT_FALSE(shown_at("menu", "_qvroot.new_menu.Layer2.DownArrow"));
    EXPECT_EQ(DRAW_OSD_DrawMenuLayer2Arrows(menu, 0, 1), 1);
    EXPECT_FALSE(shown_at("menu", "_qvroot.new_menu.Layer2.UpArrow"));
    EXPECT_EQ(label_at("menu", "_qvroot.new_menu.Layer2.DownArrow"), "position5");
    EXPECT_TRUE(shown_at("menu", "_qvroot.new_menu.Layer2.DownArrow")) << "back for a page that scrolls down";

    const std::string row3 = "_qvroot.new_menu.Layer2.Element3.";
    // After the row number come the flags for showing the row, for the cursor and for graying. In
    // this call the row is shown, has the cursor and is not grayed.
    EXPECT_EQ(DRAW_OSD_DrawMenuLayer2Row(menu, 3, 1, 1, 0, 1, u"English"_t, nullptr, 1), 1);
    EXPECT_EQ(label_at("menu", row3 + "Cursor"), "on");
    EXPECT_EQ(label_at("menu", row3 + "Value.State"), "on");
    EXPECT_EQ(label_at("menu", row3 + "Background"), "normal");
    EXPECT_EQ(label_at("menu", row3 + "Value.Text"), "normal");
    EXPECT_EQ(text_at("menu", row3 + "Value.Text.FrameSelector.Text"), u"English");
    // The same row is drawn again with its flags turned round. Scene objects keep their labels
    // between drawings, so the cursor, the check state and the background must each be set back
    // explicitly.
    EXPECT_EQ(DRAW_OSD_DrawMenuLayer2Row(menu, 3, 1, 0, 1, 0, u"Off"_t, nullptr, 0), 1);
    EXPECT_EQ(label_at("menu", row3 + "Cursor"), "off");
    EXPECT_EQ(label_at("menu", row3 + "Value.State"), "off");
    EXPECT_EQ(label_at("menu", row3 + "Background"), "disabled");
    EXPECT_EQ(label_at("menu", row3 + "Value.Text"), "disabled");
    // A row without content is hidden as a whole. That counts as a successful drawing, so the
    // answer is 1 and the null text is accepted.
    EXPECT_EQ(DRAW_OSD_DrawMenuLayer2Row(menu, 3, 0, 0, 0, 0, nullptr, nullptr, 0), 1);
    EXPECT_FALSE(shown_at("menu", "_qvroot.new_menu.Layer2.Element3"));

    testing::internal::CaptureStdout();
    EXPECT_EQ(DRAW_OSD_DrawMenuLayer2Row(menu, 6, 1, 0, 0, 0, u"x"_t, nullptr, 0), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "index over error\n");
}

// ---- dialogs and guides -----------------------------------------------------------------------------

TEST_F(OsdDialogMenu, SoftKeysOfTheToneDownDialogEndItWithoutABackground) {
    QvEngineObject* dlg = root("dlg");
    DrawOsdDialog d{};
    d.type = 8;
    d.style = 1;
    d.message = u"Format?"_t;
    d.message_colour = 1;
    d.soft_left = u"Cancel"_t;
    d.soft_centre = u"OK"_t;
    d.root = dlg;
    // The dialog id is kept by the drawing layer between calls, so it is set to a known value
    // before the first box is drawn.
    DRAW_OSD_SetDialogId(0);
    EXPECT_EQ(DRAW_OSD_DrawDialog(&d), 0);
    EXPECT_EQ(label_at("dlg", "_qvroot.dialog"), "tonedownsk");
    EXPECT_EQ(text_at("dlg", "_qvroot.dialog.TonedownSk.Text"), u"Format?");
    EXPECT_EQ(text_at("dlg", "_qvroot.dialog.TonedownSk.Sk1.Text"), u"Cancel");
    EXPECT_EQ(text_at("dlg", "_qvroot.dialog.TonedownSk.Center.Text"), u"OK");

    // The three-button dialog's keys: the style picks the key frame, unused buttons hide.
    d.type = 3;
    d.style = 0;
    d.soft_left = u"No"_t;
    d.soft_centre = u"Yes"_t;
    EXPECT_EQ(DRAW_OSD_DrawDialog(&d), 0);
    EXPECT_EQ(label_at("dlg", "_qvroot.dialog"), "msgsk");
    EXPECT_EQ(label_at("dlg", "_qvroot.dialog.MsgSk.SoftKey"), "skbackoff");
    EXPECT_FALSE(shown_at("dlg", "_qvroot.dialog.MsgSk.SoftKey.SkBackOff.Sk2Btn"));
    EXPECT_EQ(text_at("dlg", "_qvroot.dialog.MsgSk.SoftKey.SkBackOff.Sk1Btn.Sk1BtnText"), u"No");
    EXPECT_EQ(text_at("dlg", "_qvroot.dialog.MsgSk.SoftKey.SkBackOff.CenterBtn.CenterBtnText"), u"Yes");
    EXPECT_EQ(label_at("dlg", "_qvroot.dialog.MsgSk.BackGround"), "off");
}

// A box with the title flag: no box has a title object, so the title draw fails and says so
// on the console; the box then fails only when its message or buttons failed too.
TEST_F(OsdDialogMenu, ATitledBoxReportsItsTitleAndFailsOnlyWithItsMessage) {
    QvEngineObject* dlg = root("dlg");
    struct Case {
        uint32_t type;
        uint32_t title_flag;
        int32_t result;
        const char* console;
    };
    const Case cases[] = {
        {2, 1, 0, "DRAW_RESULT_ERR 691 \n"},  // the message drawn: the box stands
        {5, 1, 1, "DRAW_RESULT_ERR 691 \n"},  // a type without a message object
        {5, 0, 0, ""},                        // without the flag the box goes on
        {2, 0, 0, ""},
    };
    // A fresh structure and a reset dialog id for each case keep one box's title or id from
    // reaching the next. Only the type and the title flag differ between the cases.
    for (const Case& c : cases) {
        DrawOsdDialog d{};
        d.type = c.type;
        d.message = u"Format?"_t;
        d.message_colour = 1;
        d.title_flag = c.title_flag;
        d.title = u"Title"_t;
        d.soft_centre = u"OK"_t;
        d.root = dlg;
        DRAW_OSD_SetDialogId(0);
        testing::internal::CaptureStdout();
        EXPECT_EQ(DRAW_OSD_DrawDialog(&d), c.result) << c.type << "/" << c.title_flag;
        // The empty text in the table is checked too: a box without the title flag must print
        // nothing.
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.console) << c.type << "/" << c.title_flag;
    }
    // Type 5 has no message object, so this text can only come from the cases of type 2.
    EXPECT_EQ(text_at("dlg", "_qvroot.dialog.MsgSk.Text"), u"Format?");
}

TEST_F(OsdDialogMenu, CursorsAndTheExtraLinesOfTheCapacityVersionAndMenuDialogs) {
    QvEngineObject* dlg = root("dlg");
    struct Cursor {
        uint32_t type, row;
        const char* object;
        const char* label;
    } cursors[] = {{6, 0, "MsgCEC.Focus", "focus1"},      {7, 1, "MsgCEC.Focus", "focus2"},
                   {21, 1, "Tonedown2Btn.Focus", "focus2"}, {22, 0, "Msg1BtnCEC.Focus", "focus1"},
                   {23, 1, "S3MenuCEC.Focus", "focus2"}};
    // The label counts from 1 while the row counts from 0, so row 0 gives "focus1" and row 1
    // "focus2". No box is drawn first, so the cursor drawing has to find its object by the type
    // alone.
    for (const Cursor& c : cursors) {
        EXPECT_EQ(DRAW_OSD_DrawDialogCursor(c.type, c.row, dlg), 0) << c.type;
        EXPECT_EQ(label_at("dlg", std::string("_qvroot.dialog.") + c.object), c.label) << c.type;
    }
    EXPECT_EQ(DRAW_OSD_DrawDialogCursor(3, 0, dlg), 0) << "a type without a cursor";

    // Version lines go to the second, fourth, third and fifth text, in that order.
    const char16_t* lines[] = {u"one", u"two", u"three", u"four"};
    for (uint32_t i = 0; i < 4; ++i) {
        // The _t suffix works on literals only, so texts taken from an array need the cast written
        // out.
        EXPECT_EQ(DRAW_OSD_DrawDialogCapacityLines(i, reinterpret_cast<const uint16_t*>(lines[i]), 1, dlg), 0) << i;
        EXPECT_EQ(DRAW_OSD_DrawDialogVersionLines(i, reinterpret_cast<const uint16_t*>(lines[i]), 1, dlg), 0) << i;
    }
    const char* capacity[] = {"Text2", "Text3", "Text4", "Text5"};
    // The middle two are swapped against the capacity dialog: index 1, "two", lands in Text4 and
    // index 2, "three", in Text3.
    const char* version[] = {"Text2", "Text4", "Text3", "Text5"};
    // Compared only after all eight lines are drawn, so a line that overwrote an earlier one's
    // object would show here.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(text_at("dlg", std::string("_qvroot.dialog.MediaCapacity.") + capacity[i]), lines[i]);
        EXPECT_EQ(text_at("dlg", std::string("_qvroot.dialog.version.") + version[i]), lines[i]);
    }
    EXPECT_EQ(DRAW_OSD_DrawDialogCapacityLines(4, u"x"_t, 1, dlg), 1);
    EXPECT_EQ(DRAW_OSD_DrawDialogVersionLines(4, u"x"_t, 1, dlg), 1);

    // Has to run before the first-line drawings: they are given text ids, and the words behind
    // 1016 and 712 are looked up in the display language.
    start_settings();  // the display language
    EXPECT_EQ(DRAW_OSD_DrawDialogFirstLine(1, 1016, 1, dlg), 0);
    EXPECT_EQ(text_at("dlg", "_qvroot.dialog.S3MenuCEC.Text1"), u"OK");
    EXPECT_EQ(DRAW_OSD_DrawDialogFirstLine(0, 712, 1, dlg), 0);
    EXPECT_EQ(text_at("dlg", "_qvroot.dialog.S3MenuSk.Text1"), u"Cancel");
    // The first argument picks the box, 1 for S3MenuCEC and 0 for S3MenuSk. The value 2 names
    // neither and is refused with 1, although its text id is a valid one.
    EXPECT_EQ(DRAW_OSD_DrawDialogFirstLine(2, 712, 1, dlg), 1);
}

TEST_F(OsdDialogMenu, GuidesShowTheirKindsTitleAndBody) {
    QvEngineObject* dlg = root("dlg");
    // The fields are the kind, the title, the body and the root to draw under. The kind picks both
    // the frame label and the object that holds the texts, here "titlesk" and TitleSk.
    DrawOsdGuide g{3, u"Title"_t, u"Body"_t, dlg};
    EXPECT_EQ(DRAW_OSD_DrawGuide(&g), 0);
    EXPECT_EQ(label_at("dlg", "_qvroot.functionguide"), "titlesk");
    EXPECT_TRUE(shown_at("dlg", "_qvroot.functionguide.TitleSk"));
    EXPECT_EQ(text_at("dlg", "_qvroot.functionguide.TitleSk.Title"), u"Title");
    EXPECT_EQ(text_at("dlg", "_qvroot.functionguide.TitleSk.Text"), u"Body");
    // Kind 1 has no title; kind 0 without its title is drawn but answers 1.
    g = {1, nullptr, u"Only"_t, dlg};
    EXPECT_EQ(DRAW_OSD_DrawGuide(&g), 0);
    EXPECT_EQ(label_at("dlg", "_qvroot.functionguide"), "msgsk_1");
    EXPECT_EQ(text_at("dlg", "_qvroot.functionguide.MsgSk_1.Text"), u"Only");
    g = {0, nullptr, u"Body"_t, dlg};
    EXPECT_EQ(DRAW_OSD_DrawGuide(&g), 1);
    // An answer of 1 therefore does not mean an untouched scene: the body is in place even though
    // the drawing reported a failure.
    EXPECT_EQ(text_at("dlg", "_qvroot.functionguide.MsgOnly.Text"), u"Body");
    // Kind 4 is refused even with both texts present, as kinds 0, 1 and 3 are the ones drawn
    // above.
    g = {4, u"x"_t, u"y"_t, dlg};
    EXPECT_EQ(DRAW_OSD_DrawGuide(&g), 1);
    EXPECT_EQ(DRAW_OSD_DrawGuide(nullptr), 1);

    DrawOsdInvalidGuide invalid{3, u"No card"_t, u"Press OK"_t, dlg};
    EXPECT_EQ(DRAW_OSD_DrawInvalidGuide(&invalid), 0);
    EXPECT_TRUE(shown_at("dlg", "_qvroot.invalidguide.BackBase"));
    EXPECT_EQ(label_at("dlg", "_qvroot.invalidguide.Icon"), "nocard");
    EXPECT_EQ(text_at("dlg", "_qvroot.invalidguide.Text"), u"No card");
    EXPECT_EQ(text_at("dlg", "_qvroot.invalidguide.Footer.Text"), u"Press OK");
    // Only the icon changes, so the refusal comes from its number and not from the texts, which
    // were drawn a moment ago.
    invalid.icon = 15;
    EXPECT_EQ(DRAW_OSD_DrawInvalidGuide(&invalid), 1);
}

// ---- debug display ------------------------------------------------------------------------------

TEST_F(OsdDialogMenu, TheDebugDisplayShowsItsBlockAndBothDataWordsInItsCorner) {
    QvEngineObject* dds = root("dds");
    // The kind and the data words are kept by the drawing layer, so they are cleared here and
    // again at the end of the test, where they would otherwise reach the next one.
    ASSERT_EQ(DRAW_OSD_DdsInit(nullptr), 0);
    // No kind yet: the panel is hidden in its "none" corner and nothing else is drawn.
    EXPECT_EQ(DRAW_OSD_DdsDraw(dds), 0);
    EXPECT_EQ(label_at("dds", "_qvroot.dds"), "none");

    // The label and the part are spelled differently, and the label must match the scene's own
    // exactly, "rightbotto" included. Corner 7 falls back to the left top. Kind 20 has no name, so
    // its title is the number in hexadecimal: 20 is 0x14, hence "[14]".
    struct Case {
        uint32_t kind, corner;
        const char* label;
        const char* part;
        const char* title;
    } cases[] = {
        {3, 1, "leftbottom", "left_bottom", "HOST[EVNTSRV]"}, {49, 2, "righttop", "right_top", "CA[EC]"},
        {64, 3, "rightbotto", "right_bottom", "AV[-]"}, {20, 7, "lefttop", "left_top", "[14]"},
    };
    for (const Case& c : cases) {
        // The kind must be set before the notification, which is taken only when it carries the
        // current kind. The order of the cases matters as well: kinds 49 and 64 show the words
        // that kind 3 left behind.
        DRAW_OSD_DdsSetKind(c.kind, c.corner);
        // Host kinds take their words from the host's notifications; the companion's kinds
        // keep the last words until their debug channels bring new ones.
        if (c.kind < 48) DRAW_OSD_DdsNotify(0x12345678, 0x00A0B0C0, c.kind);
        EXPECT_EQ(DRAW_OSD_DdsDraw(dds), 0) << c.kind;
        EXPECT_EQ(label_at("dds", "_qvroot.dds"), c.label) << c.kind;
        std::string corner = std::string("_qvroot.dds.") + c.part;
        EXPECT_EQ(bytes_at("dds", corner + ".info"), c.title) << c.kind;
        EXPECT_EQ(bytes_at("dds", corner + ".data_top"), "12 34 56 78") << c.kind;
        // Bytes are printed from the highest down, with two digits each, so 0x00A0B0C0 keeps its
        // leading "00".
        EXPECT_EQ(bytes_at("dds", corner + ".data_bottom"), "00 A0 B0 C0") << c.kind;
    }
    // A notification of another host kind than the current one is not taken.
    DRAW_OSD_DdsSetKind(3, 0);
    // The answer is the first word handed in even when the notification is dropped, so it does not
    // tell whether the words were taken. Only the drawing below shows that the old ones stayed.
    EXPECT_EQ(DRAW_OSD_DdsNotify(0x11111111, 0x22222222, 4), 0x11111111u);
    EXPECT_EQ(DRAW_OSD_DdsDraw(dds), 0);
    EXPECT_EQ(bytes_at("dds", "_qvroot.dds.left_top.data_top"), "12 34 56 78");
    DRAW_OSD_DdsInit(nullptr);
}

}  // namespace
