// The display layer over the generated scenes: ids, labels and texts of the tables, and
// the object operations as the engine's object API records them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/stg/stg.h"
#include "app/ui/draw_osd.h"
#include "app/ui/osd_tables.h"
#include "app/ui/tests/osd_fixture.h"
#include "gui/text/qv_text.h"
#include "platform/bkup/bkup.h"

namespace {

using osdtest::OsdScene;

// Drives the display layer's drawing functions against scenarios loaded in a live engine and reads
// the result back from the engine's objects. A typical case takes a scenario root from the
// fixture, passes it with a static id or a path to a drawing function, then finds the same object
// by path and compares its label, frame, visibility or position. The meaning of the answer differs
// by function, so the cases check the object as well as the number. The blink list, the dialog id
// and the language hold live in the display layer between calls, and cases that read settings call
// start_settings first.
TEST_F(OsdScene, TheTablesNameTheRowsTheScreensUse) {
    struct Row {
        uint32_t id;
        const char* path;
    } rows[] = {{15536, "_qvroot.reclvn.Icon.L10.Wb"},     {24624, "_qvroot.uud_dlg.ProgBar.Text"},
                {12918, "_qvroot.reclvn"},                 {15555, "_qvroot.reclvn.Icon.L10.Wb.Flash.figure1"},
                {20776, "_qvroot.stg.Cwb"},                {768, "_qvroot.play_hist.Hist.HistB"},
                {771, "_qvroot.play_hist.Hist.HistY"},     {17429, "_qvroot.reclvn.LV_histgram_base.histgram_disp"},
                {14740, "_qvroot.reclvn.Face.Smile"},      {17413, "_qvroot.reclvn.Smile.Indicator"},
                {17533, "_qvroot.reclvn.Bokeh.Level"},     {11361, "_qvroot.recginfov.S2"},
                {11362, "_qvroot.recginfov.S2.S2"},        {10713, "_qvroot.recginfov.A2"},
                {10714, "_qvroot.recginfov.A2.A2"},        {17901, "_qvroot.sandglass"},
                {22, "_qvroot.dialog"},                    {0, ""}};
    // An empty path and a null path mean different things: row 0 exists and gives "", while an id
    // outside the table gives null, as the checks on 24625 and 0x63FFFF show.
    for (const Row& r : rows) {
        ASSERT_NE(DRAW_OSD_GetPath(r.id), nullptr) << r.id;
        EXPECT_STREQ(DRAW_OSD_GetPath(r.id), r.path) << r.id;
    }
    // Names are not unique, so the check runs from id to name: 3 and 2760 are both "none", 4288
    // and 4488 are both "_F6". A lookup by name could not tell such rows apart.
    struct Label {
        uint16_t id;
        const char* name;
    } labels[] = {{2426, "_space"}, {2375, "_0"},     {1, "leftbottom"}, {3, "none"},     {3839, "start"}, {3844, "progbar"},
                  {2226, "anime"},  {2259, "ev0_0"},  {2263, "ev1_3"},   {2271, "ev_2_0"}, {2538, "focus_locked"},
                  {2539, "focus_unlocked"}, {2760, "none"}, {2895, "_7"}, {2910, "_colon"}, {4288, "_F6"},
                  {4299, "_F6E"}, {4373, "_R39E"}, {4414, "_R58"}, {4415, "_R58E"}, {4420, "_R60"}, {4421, "_R60E"},
                  {4488, "_F6"},  {4530, "_R39"},  {0, ""}};
    for (const Label& l : labels) EXPECT_STREQ(DRAW_OSD_GetLabel(l.id), l.name) << l.id;
    // 24624 above still has a row and the very next id has none, which pins the end of the path
    // table.
    EXPECT_EQ(DRAW_OSD_GetPath(24625), nullptr);
    EXPECT_EQ(DRAW_OSD_GetPath(0x63FFFF), nullptr);
    EXPECT_EQ(DRAW_OSD_GetLabel(4742), nullptr);
    // The mode dial's reverse turn is twelve labels on.
    uint16_t forward = DRAW_OSD_FindLabel("_FF_auto");
    // Id 0 is the empty label. Without this stop, a name that was not found would make the sum
    // below 12 and compare an unrelated label.
    ASSERT_NE(forward, 0);
    EXPECT_STREQ(DRAW_OSD_GetLabel(static_cast<uint16_t>(forward + 12)), "_RW_auto");
}

// Walks the whole path table and looks for a scenario root below which each path can be found, so
// a scene object that is renamed or dropped without its row shows up here with its id.
TEST_F(OsdScene, EveryRowResolvesInTheGeneratedScenes) {
    uint32_t empty = 0;
    // Starts at 0, unlike the fixture's id_of, because the empty row 0 belongs to the count
    // checked at the end.
    for (uint32_t id = 0; id < DRAW_OSD_STATIC_IDS; ++id) {
        std::string path = DRAW_OSD_GetPath(id);
        if (path.empty()) {
            ++empty;
            continue;
        }
        ASSERT_LE(path.size(), 127u) << id;
        // The live view's frames and its soft-key guide, and the help guide's scroll bar, are
        // movies of their own inside their scenes: their objects exist once the scene is on
        // stage (the recording screen's and the guide's cases draw them).
        bool own_movie = false;
        for (const char* movie : {"_qvroot.reclvn.Frames", "_qvroot.reclvn.KeyGuide", "_qvroot.rhg.ScrollBar"}) {
            // The added dot limits the exception to objects below the movie.
            // "_qvroot.reclvn.Frames" itself does not match and goes on to the ordinary check,
            // while a path such as "_qvroot.reclvn.Frames.X" is excused once its movie is found.
            if (path.rfind(std::string(movie) + ".", 0) != 0) continue;
            EXPECT_NE(holder(movie), nullptr) << id << " " << path;
            own_movie = true;
        }
        if (own_movie) continue;
        EXPECT_NE(holder(path), nullptr) << id << " " << path;
    }
    // Pins the number of empty rows, since the loop skips them: a row that lost its path would
    // otherwise pass unnoticed.
    EXPECT_EQ(empty, 2u);  // row 0 and one more
}

TEST_F(OsdScene, RegisteredPathsAndLabelsKeepTheirIdsAsTheRegistriesGrow) {
    // The text may equal that of a static row. The new id still comes from the registered range,
    // which starts at DRAW_OSD_REGISTERED_ID.
    uint32_t first = DRAW_OSD_RegisterPath("_qvroot.dialog.MsgOnly.Text");
    ASSERT_GE(first, DRAW_OSD_REGISTERED_ID);
    EXPECT_STREQ(DRAW_OSD_GetPath(first), "_qvroot.dialog.MsgOnly.Text");
    // Enough entries to make the registry grow after the first id was given out. Just the id is
    // kept across the loop, and the text is fetched again through it afterwards.
    for (int i = 0; i < 150; ++i) {
        std::string text = "p" + std::to_string(i);
        uint32_t id = DRAW_OSD_RegisterPath(text.c_str());
        ASSERT_NE(id, DRAW_OSD_REGISTER_FAILED);
    }
    EXPECT_STREQ(DRAW_OSD_GetPath(first), "_qvroot.dialog.MsgOnly.Text");
    EXPECT_EQ(DRAW_OSD_RegisterPath(nullptr), DRAW_OSD_REGISTER_FAILED);
    uint16_t label = DRAW_OSD_RegisterLabel("extra");
    ASSERT_GE(label, DRAW_OSD_REGISTERED_LABEL);
    EXPECT_STREQ(DRAW_OSD_GetLabel(label), "extra");
    // Holds because "extra" is the newest label at this point. Registering another label before
    // this line would give the next id a text.
    EXPECT_EQ(DRAW_OSD_GetLabel(static_cast<uint16_t>(label + 1)), nullptr);
}

// Uses one request several times, changing a field between calls, so each step starts from the
// state the step before left on the dialog.
TEST_F(OsdScene, ALabelIdMovesTheMovieAndTheHideIdHidesIt) {
    QvEngineObject* dlg = root("dlg");
    ASSERT_NE(dlg, nullptr);
    QvEngineObject* dialog = QvEngineMovie_findObject(dlg, "_qvroot.dialog");
    ASSERT_NE(dialog, nullptr);
    DrawOsdItemReq request{dlg, 22, DRAW_OSD_FindLabel("progbar"), 0, 0};
    // A label id of 0 asks for no label, as the later step with label_id 0 shows, so a name
    // missing from the table has to stop the case here.
    ASSERT_NE(request.label_id, 0);
    EXPECT_EQ(DRAW_OSD_DrawObject(&request), 0);
    EXPECT_EQ(label_of(dialog), "progbar");
    EXPECT_TRUE(shown(dialog));
    request.label_id = DRAW_OSD_LABEL_HIDE;
    EXPECT_EQ(DRAW_OSD_DrawObject(&request), 0);
    EXPECT_FALSE(shown(dialog));
    // Colour code 10 is no colour: the item is shown, then refused.
    request.label_id = 0;
    // The dialog is still hidden from the step before. Being shown afterwards therefore comes from
    // this call, and an answer of 1 does not mean that the object was left untouched.
    request.colour = 10;
    EXPECT_EQ(DRAW_OSD_DrawObject(&request), 1);
    EXPECT_TRUE(shown(dialog));
    // Unknown ids and labels draw nothing.
    DrawOsdItemReq unknown{dlg, 24625, 0, 0, 0};
    EXPECT_EQ(DRAW_OSD_DrawObject(&unknown), 1);
    DrawOsdItemReq bad_label{dlg, 22, 4742, 0, 0};
    EXPECT_EQ(DRAW_OSD_DrawObject(&bad_label), 1);
    EXPECT_EQ(DRAW_OSD_DrawObject(nullptr), 1);
}

// Row 12918 is "_qvroot.reclvn". A plain draw of it is refused, but the same request with blink
// set is accepted and enters the blink list.
TEST_F(OsdScene, TheRecordingRootsAreRefusedAndTheBlinkListHoldsTen) {
    QvEngineObject* rec = root("rec");
    DrawOsdItemReq reclvn{rec, 12918, 0, 0, 0};
    EXPECT_EQ(DRAW_OSD_DrawObject(&reclvn), 1);
    reclvn.blink = 1;
    EXPECT_EQ(DRAW_OSD_DrawObject(&reclvn), 0);
    EXPECT_EQ(DRAW_OSD_DrawObject(&reclvn), 1);  // already in the list
    // The fixture empties the list before each case. Row 12918 holds one place, so ids 12919 to
    // 12927 take the other nine.
    for (uint32_t id = 12919; DRAW_OSD_BlinkCount() < 10; ++id) EXPECT_EQ(DRAW_OSD_BlinkAdd(rec, id), 0);
    // 13000 is not in the list yet, so this refusal comes from the full list and not from a
    // duplicate.
    EXPECT_EQ(DRAW_OSD_BlinkAdd(rec, 13000), 1);
    EXPECT_EQ(DRAW_OSD_BlinkRemove(12918), 0);
    EXPECT_EQ(DRAW_OSD_BlinkRemove(12918), 1);
    EXPECT_EQ(DRAW_OSD_BlinkCount(), 9u);
}

TEST_F(OsdScene, ProgressGoesToFramePercentPlusOne) {
    QvEngineObject* uud = root("uud");
    QvEngineObject* bar = QvEngineMovie_findObject(uud, "_qvroot.uud_dlg.ProgBar.Text");
    ASSERT_NE(bar, nullptr);
    // The order of the rows matters: the last two are refused and must leave the bar where 1 of 3
    // put it. That is 33 percent, hence frame 34; 5 of 5 gives 100 percent and frame 101. Refused
    // are a done value above the total and a total of 0, which has no percentage.
    struct Case {
        uint16_t total, done;
        int32_t answer;
        uint32_t frame;
    } cases[] = {{5, 0, 0, 1}, {5, 5, 0, 101}, {3, 1, 0, 34}, {5, 6, 1, 34}, {0, 0, 1, 34}};
    for (const Case& c : cases) {
        DrawOsdProgressReq request{uud, 24624, c.total, c.done};
        EXPECT_EQ(DRAW_OSD_DrawProgress(&request), c.answer) << c.done << "/" << c.total;
        EXPECT_EQ(QvEngineObjectEntity_currentFrame(bar), c.frame) << c.done << "/" << c.total;
    }
}

TEST_F(OsdScene, DigitsFillTheCellsFromTheLeftAndSpacesAfterTheText) {
    QvEngineObject* play = root("play");
    const char* item = "_qvroot.play_hist.Total";
    ASSERT_EQ(DRAW_OSD_DrawDigits(play, item, "12", 4, 1), 0);
    // Figure numbers run against the reading direction: the text's first character goes to
    // figure4, the second to figure3, and the cells left over become spaces.
    const char* expect[] = {"space", "space", "num2", "num1"};  // figure1 .. figure4
    for (int i = 0; i < 4; ++i) {
        std::string cell = std::string(item) + ".figure" + std::to_string(i + 1);
        QvEngineObject* o = QvEngineMovie_findObject(play, cell.c_str());
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(label_of(o), expect[i]) << cell;
    }
    // The glyph's colour child takes the colour's frame.
    QvEngineObject* colour = QvEngineMovie_findObject(play, "_qvroot.play_hist.Total.figure4.no32_1");
    EXPECT_EQ(label_of(colour), "white");
    // Eleven cells are more than this function takes, although the Total item has that many;
    // DRAW_OSD_DrawTotal is what fills them.
    EXPECT_EQ(DRAW_OSD_DrawDigits(play, item, "1", 11, 1), 1);
    EXPECT_EQ(DRAW_OSD_DrawDigits(nullptr, item, "1", 2, 1), 1);
}

// Here the cells come from an id list and not from a path with figure numbers. Neighbouring
// entries are neighbouring cells in reading order, and the glyph labels are "_1" or "_slash" where
// DRAW_OSD_DrawDigits uses "num1".
TEST_F(OsdScene, ListCellsTakeGlyphLabelsUpToTheirRunsEnd) {
    QvEngineObject* rec = root("rec");
    const uint32_t* list = DRAW_OSD_IdList(0);
    ASSERT_NE(list, nullptr);
    uint32_t first = list[0];
    // The length of 6 is one more than the five characters of "1/250" and matches the six cells of
    // the run.
    EXPECT_EQ(DRAW_OSD_DrawDigitsInList(rec, first, "1/250", 6, 0, 0), 0);
    std::string cell0 = DRAW_OSD_GetPath(first);
    EXPECT_EQ(label_of(QvEngineMovie_findObject(rec, cell0.c_str())), "_1");
    std::string cell1 = DRAW_OSD_GetPath(list[1]);
    EXPECT_EQ(label_of(QvEngineMovie_findObject(rec, cell1.c_str())), "_slash");
    // Seven characters in a run of six cells stop at its end.
    EXPECT_EQ(DRAW_OSD_DrawDigitsInList(rec, first, "1234567", 7, 0, 0), 1);
    // An answer of 0 is thus no proof that anything was drawn.
    EXPECT_EQ(DRAW_OSD_DrawDigitsInList(rec, 5, "1", 1, 0, 0), 0);  // not in the list: nothing drawn
}

TEST_F(OsdScene, TextsReachOnlyTextObjects) {
    QvEngineObject* dlg = root("dlg");
    static const uint16_t kHello[] = {'H', 'i', 0};
    DrawOsdTextReq request{};
    request.root = dlg;
    request.object_id = 23;  // "_qvroot.dialog.MsgOnly"? resolved below
    // Finds the row by its path, so the start value 23 is replaced and the case does not depend on
    // where the row stands between 22 and 213.
    for (uint32_t id = 22; id < 214; ++id)
        if (std::strcmp(DRAW_OSD_GetPath(id), "_qvroot.dialog.MsgOnly.Text") == 0) request.object_id = id;
    request.text = kHello;
    request.colour = 1;
    request.horizontal = 2;
    EXPECT_EQ(DRAW_OSD_SetText(&request), 0);
    request.object_id = 22;  // the dialog scene itself takes no text
    EXPECT_EQ(DRAW_OSD_SetText(&request), 1);
    request.colour = 10;
    EXPECT_EQ(DRAW_OSD_SetText(&request), 1);
    EXPECT_EQ(DRAW_OSD_FontSizeClass(0), 60);
    EXPECT_EQ(DRAW_OSD_FontSizeClass(3), 28);
    EXPECT_EQ(DRAW_OSD_FontSizeClass(9), 36);
}

// The answers run opposite to those of DRAW_OSD_DrawObject: 0 comes with a refused range and a
// printed message, 1 with a drawn one. The label joins both numbers, so 2 and 4 give "range24".
TEST_F(OsdScene, TheMenuRangeHasLabelsOnlyFromItsCount) {
    QvEngineObject* menu = root("menu");
    // The refusal is reported on standard output, and the captured text is compared whole. Another
    // print inside the call would break the comparison.
    testing::internal::CaptureStdout();
    EXPECT_EQ(DRAW_OSD_DrawMenuLayer2Range(menu, 2, 1), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "index out of range(2)\n");
    // Reading the captured text ended the capture, so the second call needs its own.
    testing::internal::CaptureStdout();
    EXPECT_EQ(DRAW_OSD_DrawMenuLayer2Range(menu, 6, 1), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "index out of range(1)\n");
    EXPECT_EQ(DRAW_OSD_DrawMenuLayer2Range(menu, 2, 4), 1);
    QvEngineObject* background = QvEngineMovie_findObject(menu, "_qvroot.new_menu.Layer2.Background");
    EXPECT_EQ(label_of(background), "range24");
}

TEST_F(OsdScene, DialogsTakeTheirTypesFrameAndBackground) {
    QvEngineObject* dlg = root("dlg");
    static const uint16_t kText[] = {'O', 'K', 0};
    // Zeroed as a whole, which leaves the style at 0 and the soft keys null until a step sets
    // them.
    DrawOsdDialog d{};
    d.type = 9;
    d.message = kText;
    d.message_colour = 1;
    d.root = dlg;
    // The dialog id is not part of the request. It stays set between calls and takes part in how a
    // type is drawn, so it is put into a known state first.
    DRAW_OSD_SetDialogId(0);
    EXPECT_EQ(DRAW_OSD_DrawDialog(&d), 0);
    EXPECT_EQ(label_of(QvEngineMovie_findObject(dlg, "_qvroot.dialog")), "progbar");
    EXPECT_EQ(label_of(QvEngineMovie_findObject(dlg, "_qvroot.dialog.ProgBar.BackGround")), "off");
    // Type 12 for dialog 768 hides all three soft keys.
    d.type = 12;
    // The style picks the background: with 0 the progress box above got "off", with 1 this box
    // gets "on".
    d.style = 1;
    // This 768 is a dialog's id and has nothing to do with row 768 of the path table, which is a
    // histogram.
    DRAW_OSD_SetDialogId(768);
    EXPECT_EQ(DRAW_OSD_DrawDialog(&d), 0);
    for (const char* b : {"Sk1Btn", "CenterBtn", "Sk2Btn"}) {
        std::string path = std::string("_qvroot.dialog.MsgSkIcon.SoftKey.SkBackOn.") + b;
        EXPECT_FALSE(shown(QvEngineMovie_findObject(dlg, path.c_str()))) << b;
    }
    EXPECT_EQ(label_of(QvEngineMovie_findObject(dlg, "_qvroot.dialog.MsgSkIcon.BackGround")), "on");
    // Back to the neutral id, so that the refusal of type 24 is tested without the rule for dialog
    // 768.
    DRAW_OSD_SetDialogId(0);
    d.type = 24;
    EXPECT_EQ(DRAW_OSD_DrawDialog(&d), 1);
}

TEST_F(OsdScene, HistogramBarsFillTheirRowsFromTheBottom) {
    QvEngineObject* play = root("play");
    uint16_t bins[128] = {};
    bins[0] = 512;
    bins[1] = 256;
    // The 512 in the request is the value that fills the full height of 74 rows. Bin 0 with 512
    // gets 74 rows, bin 1 with 256 gets 37, and an empty bin gets none.
    DrawOsdHistReq request{play, 768, 0xF00F, bins, 0x80, 512, 0};
    EXPECT_EQ(DRAW_OSD_DrawHistogram(&request), 0);
    uint32_t rows = 0;
    const uint16_t* pixels = DRAW_OSD_HistogramPixels(768, &rows);
    ASSERT_NE(pixels, nullptr);
    ASSERT_EQ(rows, 74u);
    // Counts the coloured pixels of one column; the bitmap is 128 pixels wide and stored row by
    // row. A count says nothing about where the bar stands, which is why the top pixel of the half
    // bar is checked separately.
    auto bar = [&](uint32_t column) {
        uint32_t n = 0;
        for (uint32_t y = 0; y < rows; ++y) n += pixels[y * 128 + column] == 0xF00F ? 1 : 0;
        return n;
    };
    EXPECT_EQ(bar(0), 74u);
    EXPECT_EQ(bar(1), 37u);
    EXPECT_EQ(bar(2), 0u);
    EXPECT_EQ(pixels[0 * 128 + 1], 0);  // the top of a half bar stays clear
    // The live view's histogram doubles its bins: a largest bin of 100 fills all 90 rows.
    uint16_t live[128] = {};
    live[5] = 100;
    // No full-scale value is given here, unlike the 512 above.
    DrawOsdHistReq lv{root("rec"), 17429, 0x0F0F, live, 0x80, 0, 0};
    EXPECT_EQ(DRAW_OSD_DrawHistogram(&lv), 0);
    // Pixels and row count belong to one histogram id, so both are fetched again before the live
    // view's 90 rows are read.
    pixels = DRAW_OSD_HistogramPixels(17429, &rows);
    ASSERT_EQ(rows, 90u);
    EXPECT_EQ(pixels[0 * 128 + 5], 0x0F0F);
    request.marker = 0;
    EXPECT_EQ(DRAW_OSD_DrawHistogram(&request), 1);
    // The marker is restored so that the next refusal can come from the id alone: 772 is the row
    // after HistY, the last play_hist histogram named in the table test.
    request.marker = 0x80;
    request.object_id = 772;
    EXPECT_EQ(DRAW_OSD_DrawHistogram(&request), 1);
}

TEST_F(OsdScene, UiStringsAndTemplatesInTheDisplayLanguage) {
    start_settings();
    // Starts outside the accepted range, so a read that left the variable alone would fail the
    // check below instead of passing as language 0.
    uint8_t language = 0xFF;
    ASSERT_EQ(STG_GetValue(1, 164, &language), 0);
    ASSERT_LE(language, 9) << "an English-table language";
    const uint16_t* cancel = DRAW_OSD_GetString(712, 1);
    ASSERT_NE(cancel, nullptr);
    std::u16string text(reinterpret_cast<const char16_t*>(cancel));
    EXPECT_EQ(text, u"Cancel");
    EXPECT_NE(DRAW_OSD_GetString(1016, 1), nullptr);
    EXPECT_EQ(DRAW_OSD_GetString(0x8010, 1), nullptr);
    // Compares the pointers, not the texts: 0x100A is 0x1000 plus 10 and must lead to the very
    // same string as 10.
    EXPECT_EQ(DRAW_OSD_GetString(0x100A, 1), DRAW_OSD_GetString(10, 1));
    for (uint32_t kind : {0u, 4u}) EXPECT_EQ(DRAW_OSD_GetString(712, kind), nullptr);
    EXPECT_EQ(DRAW_OSD_GetString(2186, 1), nullptr);  // no text in use
    EXPECT_EQ(DRAW_OSD_LineCount(1904), 2u);
    EXPECT_EQ(DRAW_OSD_LineCount(2186), 0u);
    uint16_t out[64];
    // The size is in bytes, 128 for the 64 units. String 712 comes out as plain "Cancel", so the
    // three arguments leave no trace in it.
    EXPECT_EQ(DRAW_OSD_FormatStringAscii(712, "a", "b", "c", sizeof out, out), 0);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(out)), u"Cancel");
    // "Cancel" needs seven units with its terminator, 14 bytes, and 2 bytes hold one. The call
    // answers 2 and leaves an empty string, so the caller does not see half a text.
    EXPECT_EQ(DRAW_OSD_FormatStringAscii(712, "a", "b", "c", 2, out), 2);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(DRAW_OSD_FormatString(712, nullptr, sizeof out, out), 2);
    uint16_t wide[8];
    EXPECT_EQ(DRAW_OSD_WidenText("ab", wide), 0);
    EXPECT_EQ(DRAW_OSD_TextLength(wide), 2u);
    std::string long_text(512, 'x');
    EXPECT_EQ(DRAW_OSD_WidenText(long_text.c_str(), nullptr), 2);
}

// A drawing holds the display language: its first string reads the setting (and the store's
// check corrects a language outside the group), its later strings take what that read gave,
// and the string after the outermost release reads the setting again.
TEST_F(OsdScene, ADrawingReadsTheDisplayLanguageOnceAndTheNextDrawingAgain) {
    start_settings();
    constexpr uint32_t kLanguageItems[2] = {0x0210BD00, 0x0211BD00};  // slots 0 and 1
    // Group 1 allows Japanese (code 1) only, which is also the default language.
    ASSERT_EQ(Bkup_write(0x00120200, 1), 0);
    ASSERT_EQ(Bkup_write(0x120400, 0x2), 0);
    ASSERT_EQ(Bkup_write(0x00120000, 1), 0);
    // This is the probe of the case. Both slots get language 0, which group 1 does not allow. A
    // string that reads the setting turns it into 1, while a string that uses the held language
    // leaves the 0 in place, so the stored value tells whether a read took place.
    auto outside_group = [&] {
        for (uint32_t item : kLanguageItems) ASSERT_EQ(Bkup_write(item, 0), 0);
    };
    outside_group();
    DRAW_OSD_HoldLanguage();
    ASSERT_NE(DRAW_OSD_GetString(712, 1), nullptr);
    EXPECT_EQ(Bkup_read(kLanguageItems[1]), 1) << "the first string reads and corrects the language";
    outside_group();
    DRAW_OSD_HoldLanguage();  // a drawing inside the drawing
    ASSERT_NE(DRAW_OSD_GetString(1016, 1), nullptr);
    // Ends just the inner hold. The outer one stays in force, so the next string must still leave
    // the 0 in the store.
    DRAW_OSD_ReleaseLanguage();
    ASSERT_NE(DRAW_OSD_GetString(712, 1), nullptr);
    EXPECT_EQ(Bkup_read(kLanguageItems[1]), 0) << "the drawing's later strings take the language it read";
    // The outermost release. The 0 written before the inner hold is still stored, so the next
    // string finds it and corrects it without another reset.
    DRAW_OSD_ReleaseLanguage();
    ASSERT_NE(DRAW_OSD_GetString(712, 1), nullptr);
    EXPECT_EQ(Bkup_read(kLanguageItems[1]), 1) << "a string outside a drawing reads the language";
    outside_group();
    ASSERT_NE(DRAW_OSD_GetString(712, 1), nullptr);
    EXPECT_EQ(Bkup_read(kLanguageItems[1]), 1) << "and so does each one after it";
    DRAW_OSD_ReleaseLanguage();  // a release without a hold holds nothing
    outside_group();
    ASSERT_NE(DRAW_OSD_GetString(712, 1), nullptr);
    EXPECT_EQ(Bkup_read(kLanguageItems[1]), 1);
}

// A display language loads the engine font that draws its script; a language outside the
// table leaves the loaded font as it is.
TEST_F(OsdScene, TheDisplayLanguageLoadsItsFont) {
    struct Case {
        uint32_t language;
        int32_t font;
    } cases[] = {{1, 0}, {8, 3}, {11, 3}, {12, 2}, {0, 1}, {24, 1}};
    // The last row loads font 1, and the refused language after the loop is checked against it, so
    // that row has to stay last or the later expectation must change with it.
    for (const Case& c : cases) {
        EXPECT_EQ(DRAW_OSD_SelectFont(c.language), 0) << c.language;
        EXPECT_EQ(qvText_getFontType(), c.font) << c.language;
    }
    // The answer to a language outside the table is the language number itself, not a fixed error
    // code.
    EXPECT_EQ(DRAW_OSD_SelectFont(30), 30);
    EXPECT_EQ(qvText_getFontType(), 1);
    // A text mode takes the same numbers as a language here: 12 loads font 2 and 0 loads font 1,
    // as in the rows above.
    EXPECT_EQ(DRAW_OSD_SetTextMode(12), 0);
    EXPECT_EQ(qvText_getFontType(), 2);
    EXPECT_EQ(DRAW_OSD_SetTextMode(0), 0);
    EXPECT_EQ(qvText_getFontType(), 1);
}

TEST_F(OsdScene, TheAreaClockLeavesTheAreaSettingsAsTheyAre) {
    start_settings();
    ASSERT_EQ(STG_SetValue(STG_MODE_USER, STG_PARAM_ID_DATETIME_FORMAT, 3), 0);
    // Zone and summer time are read before the clock texts are made and compared afterwards. The
    // texts are made for area 8 with two summer time values, and neither may remain in the
    // settings.
    uint8_t zone = 0, summer = 0;
    ASSERT_EQ(STG_GetValue(0, STG_PARAM_ID_TIMEZONE, &zone), 0);
    ASSERT_EQ(STG_GetValue(0, STG_PARAM_ID_SUMMERTIME, &summer), 0);
    std::string tehran = DRAW_OSD_AreaTimeText(8, 1);
    std::string tehran_summer = DRAW_OSD_AreaTimeText(8, 16);
    EXPECT_FALSE(tehran.empty());
    EXPECT_NE(tehran, tehran_summer);  // an hour on, minutes alike
    EXPECT_EQ(tehran.substr(tehran.size() - 3), tehran_summer.substr(tehran_summer.size() - 3));
    uint8_t after = 0;
    ASSERT_EQ(STG_GetValue(0, STG_PARAM_ID_TIMEZONE, &after), 0);
    EXPECT_EQ(after, zone);
    ASSERT_EQ(STG_GetValue(0, STG_PARAM_ID_SUMMERTIME, &after), 0);
    EXPECT_EQ(after, summer);
    EXPECT_EQ(STG_GetValue(1, STG_PARAM_ID_TIMEZONE, &after), 0);
}


TEST_F(OsdScene, PlaybackItemsFormatTheirValues) {
    QvEngineObject* play = root("play");
    // Stands in for the fixture's id_of within this case and searches just rows 761 to 9730.
    auto id_of = [](const char* path) {
        for (uint32_t id = 761; id < 9731; ++id)
            if (std::strcmp(DRAW_OSD_GetPath(id), path) == 0) return id;
        // The unsigned suffix is needed: a lambda without a stated return type must return the
        // same type everywhere, and the loop returns a uint32_t.
        return 0u;
    };
    // Joins the labels from figure n down to figure1, which is reading order because the highest
    // figure is the leftmost cell.
    auto cells = [&](const char* item, int n) {
        std::string out;
        for (int i = n; i >= 1; --i) {
            std::string p = std::string(item) + ".figure" + std::to_string(i);
            out += label_of(QvEngineMovie_findObject(play, p.c_str())) + (i > 1 ? "," : "");
        }
        return out;
    };
    EXPECT_EQ(DRAW_OSD_DrawInfoNumber(play, id_of("_qvroot.play_hist.ExpComp"), 0, 1), 0);
    EXPECT_EQ(cells("_qvroot.play_hist.ExpComp", 4), "plusminus,num0,dot,num0");
    // The value is in tenths with the sign in a cell of its own: -7 becomes minus, 0, dot, 7. Zero
    // gets the plus-minus glyph in that cell.
    EXPECT_EQ(DRAW_OSD_DrawInfoNumber(play, id_of("_qvroot.play_hist.ExpComp"), -7, 1), 0);
    EXPECT_EQ(cells("_qvroot.play_hist.ExpComp", 4), "minus,num0,dot,num7");
    EXPECT_EQ(DRAW_OSD_DrawIso(play, "_qvroot.play_hist.Iso", 100, 1), 0);
    EXPECT_EQ(label_of(QvEngineMovie_findObject(play, "_qvroot.play_hist.Iso")), "iso2");
    // The item itself takes a label too, and the three digits of 100 stand at the right of five
    // cells with spaces before them.
    EXPECT_EQ(cells("_qvroot.play_hist.Iso", 5), "space,space,num1,num0,num0");
    EXPECT_EQ(DRAW_OSD_DrawIso(play, "_qvroot.play_hist.Iso", 12801, 1), 1);
    EXPECT_EQ(DRAW_OSD_DrawTotal(play, id_of("_qvroot.play_hist.Total"), 12, 345, 1), 0);
    // "12/345" has six characters, so five of the eleven cells before it are spaces.
    EXPECT_EQ(cells("_qvroot.play_hist.Total", 11), "space,space,space,space,space,num1,num2,slash,num3,num4,num5");
    EXPECT_EQ(DRAW_OSD_DrawApertureFigures(play, id_of("_qvroot.play_hist.Aperture"), 110, 1), 0);
    // 110 tenths is f11, drawn without a decimal part. Unlike the ISO value, it starts in the
    // leftmost cell and the space follows it.
    EXPECT_EQ(cells("_qvroot.play_hist.Aperture", 3), "num1,num1,space");
    uint32_t cursor = id_of("_qvroot.play_index_4.CursorBase");
    EXPECT_EQ(DRAW_OSD_DrawIndexCursor(play, cursor, 2), 0);
    for (int i = 1; i <= 4; ++i) {
        std::string p = "_qvroot.play_index_4.CursorBase.Cursor" + std::to_string(i);
        // The cursor index counts from 0 and the object names from 1, so index 2 lights Cursor3.
        // With four cursors, index 4 is already too high.
        EXPECT_EQ(label_of(QvEngineMovie_findObject(play, p.c_str())), i == 3 ? "on" : "off") << i;
    }
    EXPECT_EQ(DRAW_OSD_DrawIndexCursor(play, cursor, 4), 1);
}

TEST_F(OsdScene, RecordingFramesAndBarsTakeTheirLabels) {
    QvEngineObject* rec = root("rec");
    uint32_t af = 0;
    for (uint32_t id = 12918; id < 17901 && af == 0; ++id)
        if (std::strcmp(DRAW_OSD_GetPath(id), "_qvroot.reclvn.AfFrame") == 0) af = id;
    ASSERT_NE(af, 0u);
    // The widths 8 and 9 stand on either side of the limit: the narrower frame is refused, the
    // other is drawn.
    DrawOsdRect narrow{10, 10, 8, 20}, wide{10, 10, 9, 20};
    EXPECT_EQ(DRAW_OSD_DrawAfFrames(rec, af, &narrow, 1, 0), 1);
    EXPECT_EQ(DRAW_OSD_DrawAfFrames(rec, af, &wide, 2, 1), 0);
    int32_t x = 0, y = 0;
    QvEngineObject* bottom = QvEngineMovie_findObject(rec, "_qvroot.reclvn.AfFrame.Bottom");
    ASSERT_EQ(QvEngineObjectEntity_getPosition(bottom, &x, &y), 0);
    // Positions are in 65536ths of a pixel. The frame's x of 10 gives 12 pixels, and its y of 10
    // with the height of 20 gives 62.
    EXPECT_EQ(x, 12 * 65536);
    EXPECT_EQ(y, (10 + 38 + 20 - 4 - 2) * 65536);
    // The shutter bar's pointer label: 1/250 against a reference of 1/60, step -45.
    DrawOsdShutterBarReq bar{};
    bar.root = rec;
    bar.object_id = 11362;
    bar.denominator = 60;
    bar.reference = {250, 0};
    bar.step = -45;
    EXPECT_EQ(DRAW_OSD_DrawShutterBar(&bar, 2), 0);
    uint32_t g = DRAW_OSD_ShutterPosition(60, 0);
    QvEngineObject* pointer = QvEngineMovie_findObject(rec, "_qvroot.recginfov.S2.S2");
    // The label id counts back from 4414, "_R58". The subtraction is unsigned and wraps below
    // zero, but adding 4414 brings it back: a position of 5 would give 4409.
    EXPECT_EQ(label_of(pointer), DRAW_OSD_GetLabel(static_cast<uint16_t>(0 - g + 4414)));
    EXPECT_EQ(label_of(QvEngineMovie_findObject(rec, "_qvroot.recginfov.S2.S2.S1.m_53")), "_normal");
    bar.denominator = 0xFFFF;
    // A denominator of 0xFFFF is still accepted; it shows in the scale's mark, which changes from
    // "_normal" to "_disable".
    EXPECT_EQ(DRAW_OSD_DrawShutterBar(&bar, 1), 0);
    EXPECT_EQ(label_of(QvEngineMovie_findObject(rec, "_qvroot.recginfov.S2.S2.S1.m_53")), "_disable");
}

TEST_F(OsdScene, SettingScreensShowTheirAreaModeAndLists) {
    start_settings();
    QvEngineObject* stg = root("stg");
    // An answer of 1 goes with a drawn screen here, as the labels after it show, whereas the list
    // cursor and the screen title below answer 0 when they draw.
    EXPECT_EQ(DRAW_OSD_DrawAreaScreen(stg, 8, 1, 0), 1);
    EXPECT_EQ(label_of(QvEngineMovie_findObject(stg, "_qvroot.stg.Area.Map")), "p35");
    EXPECT_EQ(label_of(QvEngineMovie_findObject(stg, "_qvroot.stg")), "area");
    EXPECT_FALSE(shown(QvEngineMovie_findObject(stg, "_qvroot.stg.Area.CurrentTimeText")));
    EXPECT_EQ(DRAW_OSD_DrawExposureModeScreen(stg, 0, 1, -1), 1);
    EXPECT_EQ(label_of(QvEngineMovie_findObject(stg, "_qvroot.stg.ExposureMode.Layer1")), "p_mu");
    // Only the last argument differs from the call before: -1 gives "p_mu" and 0 gives "p".
    EXPECT_EQ(DRAW_OSD_DrawExposureModeScreen(stg, 0, 1, 0), 1);
    EXPECT_EQ(label_of(QvEngineMovie_findObject(stg, "_qvroot.stg.ExposureMode.Layer1")), "p");
    EXPECT_EQ(DRAW_OSD_DrawListCursor(stg, 1, 0), 1);
    EXPECT_EQ(DRAW_OSD_DrawListCursor(stg, 1, 4), 0);
    EXPECT_EQ(label_of(QvEngineMovie_findObject(stg, "_qvroot.stg.Wblv")), "moveleft");
    EXPECT_EQ(DRAW_OSD_DrawScreenTitle(22, stg), 0);
    EXPECT_EQ(DRAW_OSD_DrawScreenTitle(33, stg), 1);
    char text[4];
    struct Case {
        int32_t value;
        const char* text;
    } cases[] = {{-3, "g3"}, {0, " 0"}, {9, "m9"}};
    for (const Case& c : cases) {
        ASSERT_EQ(DRAW_OSD_DrawColourFilterText(c.value, text), 0);
        EXPECT_STREQ(text, c.text);
    }
    EXPECT_EQ(DRAW_OSD_DrawColourFilterText(10, text), 1);
}

}  // namespace
