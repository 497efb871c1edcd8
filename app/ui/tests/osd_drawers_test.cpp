// The value drawers of the playback, recording and setting screens and the menu of the
// earlier design, over the generated scenes: the labels, texts, colours and places they
// leave on the scene objects.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "app/ui/draw_osd.h"
#include "app/ui/draw_osd_internal.h"
#include "app/ui/rec/rec.h"
#include "app/ui/tests/osd_fixture.h"

namespace {

// Draws onto generated scenes and reads the result back from the scene objects. A test takes a
// scene root, passes path ids and values to the DRAW_OSD_ functions, then looks the same objects
// up by path and compares label, text, visibility, colour, position or scale; the helpers here do
// that reading. A result of 0 stands for a request that was accepted and 1 for one that was
// refused. Calls inside a test build on each other, because a cell keeps its label until something
// draws it again, so reordering draws changes what later checks find. The thumb arithmetic is
// tested apart, with plain numbers and no scene.
class OsdDrawers : public osdtest::OsdScene {
protected:
    // A wrong path is recorded as a failure with the path as its message, and the test goes on.
    // The "?" handed back differs from "", which the tests use for a cell that no drawer has
    // touched, so the two cases cannot be confused.
    std::string label_at(const char* scenario, const std::string& path) {
        QvEngineObject* o = QvEngineMovie_findObject(root(scenario), path.c_str());
        EXPECT_NE(o, nullptr) << path;
        return o != nullptr ? label_of(o) : "?";
    }
    // A missing object yields false, but the check inside has failed by then, so an EXPECT_FALSE
    // on a misspelt path cannot pass unnoticed.
    bool shown_at(const char* scenario, const std::string& path) {
        QvEngineObject* o = QvEngineMovie_findObject(root(scenario), path.c_str());
        EXPECT_NE(o, nullptr) << path;
        return o != nullptr && shown(o);
    }
    std::u16string text_at(const char* scenario, const std::string& path) {
        return text_of(QvEngineMovie_findObject(root(scenario), path.c_str()));
    }
    // The labels of cells "<item>.<prefix><n><suffix>" from n = high down to 1, joined by ",".
    std::string cells(const char* scenario, const std::string& item, int high, const char* prefix = "figure",
                      const char* suffix = "") {
        std::string out;
        // An untouched cell adds an empty field, so the commas still tell which cell is meant:
        // eight cells of which the last two are filled read ",,,,,,_plus,_3". Where cell 1 is the
        // rightmost, counting down gives the reading order.
        for (int n = high; n >= 1; --n)
            out += label_at(scenario, item + "." + prefix + std::to_string(n) + suffix) + (n > 1 ? "," : "");
        return out;
    }
    // The labels of a run of id-list cells, left to right.
    std::string run_labels(const char* scenario, uint32_t first, int count) {
        // The first id is searched in id list 0 and then in list 2. If neither holds it, the
        // result is an empty string, which fails against an expected run instead of reading
        // through a null pointer.
        const uint32_t* at = DRAW_OSD_FindInIdList(DRAW_OSD_IdList(0), first);
        if (at == nullptr) at = DRAW_OSD_FindInIdList(DRAW_OSD_IdList(2), first);
        std::string out;
        // Neighbouring cells are neighbouring entries of the id list, so the run is walked by
        // entry and not by cell name. The count must stay within the run, as the loop does not
        // look for its end.
        for (int i = 0; at != nullptr && i < count; ++i)
            out += label_at(scenario, DRAW_OSD_GetPath(at[i])) + (i + 1 < count ? "," : "");
        return out;
    }
    // Packs outputs 4, 5 and 6 of the colour transform into one number, so 255, 104, 0 becomes
    // 0xFF6800. The failure value 0xFFFFFFFF has its top byte set and therefore differs from
    // white, 0xFFFFFF.
    static uint32_t rgb_of(QvEngineObject* o) {
        int32_t v[8];
        int32_t* outs[8];
        for (int i = 0; i < 8; ++i) outs[i] = &v[i];
        if (QvEngineObjectEntity_getColorTransform(o, outs) < 0) return 0xFFFFFFFF;
        return static_cast<uint32_t>(v[4] << 16 | v[5] << 8 | v[6]);
    }
    // The values are returned raw, in 16.16 fixed point: a place of 100 pixels reads as 100 *
    // 65536. Expected values must be scaled the same way.
    static std::pair<int32_t, int32_t> position_of(QvEngineObject* o) {
        int32_t x = 0, y = 0;
        EXPECT_EQ(QvEngineObjectEntity_getPosition(o, &x, &y), 0);
        return {x, y};
    }
    // Scale is 16.16 fixed point too, so 0x10000 is full size and 0x8000 is half.
    static std::pair<int32_t, int32_t> scale_of(QvEngineObject* o) {
        int32_t x = 0, y = 0;
        EXPECT_EQ(QvEngineObjectEntity_getScale(o, &x, &y), 0);
        return {x, y};
    }
    // Id 0 means that the name has no label. Some drawers accept 0 as a label argument, so a
    // misspelt name must fail here and not pass as a request without a label.
    static uint16_t label(const char* name) {
        uint16_t id = DRAW_OSD_FindLabel(name);
        EXPECT_NE(id, 0) << name;
        return id;
    }
};

// ---- playback ------------------------------------------------------------------------------------

TEST_F(OsdDrawers, CountersFillTheirCellsFromTheRightAndKeepTheCellsAbove) {
    QvEngineObject* play = root("play");
    const std::string item = "_qvroot.play_hist.Counter";
    uint32_t id = id_of(item);
    // Path id 0 means the path is unknown; the rest of the test would then draw on nothing, hence
    // the assertion.
    ASSERT_NE(id, 0u);
    auto digit = [&](int figure, const char* child) { return label_at("play", item + ".figure" + std::to_string(figure) + "." + child); };
    // The lowest digit goes to figure1, so 42 puts "_2" in figure1 and "_4" in figure2. The
    // figure's own label selects its state, and the digit sits on the child of that state, here
    // Normal.
    EXPECT_EQ(DRAW_OSD_DrawCounter(play, id, 42, 0, 0), 0);
    EXPECT_EQ(digit(1, "Normal"), "_2");
    EXPECT_EQ(digit(2, "Normal"), "_4");
    EXPECT_EQ(label_at("play", item + ".figure1"), "normal");
    EXPECT_EQ(digit(3, "Normal"), "");  // above the value's last digit: untouched
    // Format 1 gives figure1 to the percent sign and moves the digits one cell up, so 7 lands in
    // figure2.
    EXPECT_EQ(DRAW_OSD_DrawCounter(play, id, 7, 1, 0), 0);
    EXPECT_EQ(digit(1, "Normal"), "_percent");
    EXPECT_EQ(digit(2, "Normal"), "_7");
    struct Fixed {
        uint32_t format;
        const char* label;
    } fixed[] = {{2, "_NOCARD"}, {3, "_nnnn"}, {4, "_nnen"}};
    // Formats 2 to 4 put one fixed label into figure4 in place of digits. The value passed is 0,
    // and no digit is expected from it.
    for (const Fixed& f : fixed) {
        EXPECT_EQ(DRAW_OSD_DrawCounter(play, id, 0, f.format, 0), 0) << f.format;
        EXPECT_EQ(digit(4, "Normal"), f.label) << f.format;
    }
    // A last argument other than 0 switches the figures to "disable", and the digits then go to
    // the Disable child. The Normal children still hold the earlier labels, so reading the wrong
    // child would show old digits.
    EXPECT_EQ(DRAW_OSD_DrawCounter(play, id, 305, 0, 5), 0);
    EXPECT_EQ(label_at("play", item + ".figure3"), "disable");
    EXPECT_EQ(digit(3, "Disable"), "_3");
    EXPECT_EQ(digit(1, "Disable"), "_5");
    // Refusals: a plain value of seven digits, a percent value of four, a format above 4 and an
    // item id that is no counter for this function.
    EXPECT_EQ(DRAW_OSD_DrawCounter(play, id, 1000000, 0, 0), 1);
    EXPECT_EQ(DRAW_OSD_DrawCounter(play, id, 1000, 1, 0), 1);
    EXPECT_EQ(DRAW_OSD_DrawCounter(play, id, 1, 5, 0), 1);
    EXPECT_EQ(DRAW_OSD_DrawCounter(play, 24625, 1, 0, 0), 1);
}

TEST_F(OsdDrawers, DatesTakeTheirScenesClockAndFoldersNone) {
    QvEngineObject* play = root("play");
    DrawOsdDate date{2011, 3, 5, 13, 7, 1};
    // Passing the date item alone also fills the clock of the same screen. Order 1 selects the Mdy
    // child with the month as a name. Hour 13 becomes 1 pm with a "space" in the tens cell,
    // whereas minute 7 keeps its zero.
    EXPECT_EQ(DRAW_OSD_DrawDateClock(play, id_of("_qvroot.play_hist.Date"), &date), 0);
    EXPECT_EQ(label_at("play", "_qvroot.play_hist.Date.Mdy.Month"), "mar");
    EXPECT_EQ(label_at("play", "_qvroot.play_hist.Clock.Ampm"), "pm");
    EXPECT_EQ(cells("play", "_qvroot.play_hist.Clock", 2, "H_figure"), "space,num1");
    EXPECT_EQ(cells("play", "_qvroot.play_hist.Clock", 2, "M_figure"), "num0,num7");
    // Order 0 moves the drawing to the Ymd child, where the year fills four cells from Y_figure4
    // down to Y_figure1.
    date.order = 0;
    EXPECT_EQ(DRAW_OSD_DrawDateClock(play, id_of("_qvroot.play_index_6.DateFolder"), &date), 0);
    EXPECT_EQ(cells("play", "_qvroot.play_index_6.DateFolder.Ymd", 4, "Y_figure"), "num2,num0,num1,num1");
    EXPECT_EQ(label_at("play", "_qvroot.play_index_6.Clock.Ampm"), "");  // no clock with a folder date
    // The clock is drawn through its date and is not accepted as the item itself; a null date is
    // refused as well.
    EXPECT_EQ(DRAW_OSD_DrawDateClock(play, id_of("_qvroot.play_hist.Clock"), &date), 1);
    EXPECT_EQ(DRAW_OSD_DrawDateClock(play, id_of("_qvroot.play_hist.Date"), nullptr), 1);
}

TEST_F(OsdDrawers, ViewTabsTakeTheActiveOrTheWhiteColour) {
    QvEngineObject* play = root("play");
    const char* tab = "_qvroot.play_index_12.ViewTab.MovieActive";
    // Argument 8 gives the active tab's orange and 0 gives white. The colour is read from the tab
    // object itself, so the second call must replace the first one's transform and not add to it.
    EXPECT_EQ(DRAW_OSD_SetViewTabColour(play, id_of(tab), 8), 0);
    EXPECT_EQ(rgb_of(QvEngineMovie_findObject(play, tab)), 0xFF6800u);
    EXPECT_EQ(DRAW_OSD_SetViewTabColour(play, id_of(tab), 0), 0);
    EXPECT_EQ(rgb_of(QvEngineMovie_findObject(play, tab)), 0xFFFFFFu);
    // The group around the tabs and another item of the same screen are refused, so a wrong id
    // cannot tint a whole group.
    EXPECT_EQ(DRAW_OSD_SetViewTabColour(play, id_of("_qvroot.play_index_12.ViewTab"), 8), 1);
    EXPECT_EQ(DRAW_OSD_SetViewTabColour(play, id_of("_qvroot.play_index_12.Total"), 8), 1);
}

TEST_F(OsdDrawers, TheIndexScrollBarShowsItsBarAndWaitsForTheThumbsPlace) {
    QvEngineObject* play = root("play");
    uint32_t bar = id_of("_qvroot.play_index_9.ScrollBar.BarOut");
    ASSERT_NE(bar, 0u);
    // The numbers after the bar's id are the total, the entries on a page and the current index.
    // With an unsupported page size of 5 the bar is still shown and the call succeeds, while the
    // thumb is hidden.
    EXPECT_EQ(DRAW_OSD_DrawIndexScrollBar(play, bar, 30, 5, 0), 0);  // no such page size: no thumb
    EXPECT_TRUE(shown_at("play", "_qvroot.play_index_9.ScrollBar.BarOut"));
    EXPECT_FALSE(shown_at("play", "_qvroot.play_index_9.ScrollBar.BarIn"));
    // An empty list, and nine entries on a page of nine, both return 0 although the thumb is not
    // on stage yet. They therefore end before the placing that makes the next call fail.
    EXPECT_EQ(DRAW_OSD_DrawIndexScrollBar(play, bar, 0, 9, 0), 0);
    EXPECT_EQ(DRAW_OSD_DrawIndexScrollBar(play, bar, 9, 9, 9), 0);
    // Before the thumb's movie is on stage its place is unknown: no thumb, and no place kept.
    EXPECT_EQ(DRAW_OSD_DrawIndexScrollBar(play, bar, 30, 9, 10), 1);
    EXPECT_FALSE(shown_at("play", "_qvroot.play_index_9.ScrollBar.BarIn"));
    EXPECT_EQ(DRAW_OSD_DrawIndexScrollBar(play, id_of("_qvroot.play_index_9.ScrollBar.BarIn"), 30, 9, 10), 1);
}

// Two screens' scroll bars of different heights, drawn in turn: each thumb is placed by the
// place and height of its own bar (the white-balance list's 228 pixels, the help guide's 204),
// whichever was drawn first.
TEST_F(OsdDrawers, EachScrollBarPlacesItsThumbByItsOwnBar) {
    QvEngineObject* rhg = root("rhg");
    QvEngineObject* stg = root("stg");
    ASSERT_NE(rhg, nullptr);
    ASSERT_NE(stg, nullptr);
    // The scene is moved to its second frame and the engine updated before the first draw. A thumb
    // that is not on stage has no place to start from, and drawing it would be refused.
    QvEngineObjectEntity_gotoFrame(rhg, 2);
    QvEngine_update();
    struct Bar {
        QvEngineObject* root;
        const char* thumb;
        int32_t height;
    } bars[] = {{stg, "_qvroot.wb.ScrollBar.Inner", 228}, {rhg, "_qvroot.rhg.ScrollBar.Scroll", 204}};
    // In the second round each thumb has already been moved. If its current place were taken as
    // the starting point, the offsets would add up, 114 pixels becoming 228, so the second round
    // proves that the original place is kept for each bar.
    for (int round = 0; round < 2; ++round) {
        for (const Bar& b : bars) {
            SCOPED_TRACE(b.thumb);
            DrawOsdScrollReq request{b.root, 10, 5, 9, DRAW_OSD_RegisterPath(b.thumb)};
            ASSERT_EQ(DRAW_OSD_DrawScrollBar(&request), 0);
            QvEngineObject* thumb = QvEngineMovie_findObject(b.root, b.thumb);
            // Half of 228 pixels is 114 and half of 204 is 102, in 16.16 fixed point. A height
            // remembered from the other bar would give the other number.
            EXPECT_EQ(position_of(thumb), std::make_pair(0, (b.height << 16) / 2));
            EXPECT_EQ(scale_of(thumb), std::make_pair(0x10000, 0x8000));
        }
    }
    // All lines shown: the thumb back at its place, the whole bar.
    DrawOsdScrollReq all{rhg, 6, 0, 5, DRAW_OSD_RegisterPath("_qvroot.rhg.ScrollBar.Scroll")};
    ASSERT_EQ(DRAW_OSD_DrawScrollBar(&all), 0);
    QvEngineObject* thumb = QvEngineMovie_findObject(rhg, "_qvroot.rhg.ScrollBar.Scroll");
    EXPECT_EQ(position_of(thumb), std::make_pair(0, 0));
    EXPECT_EQ(scale_of(thumb), std::make_pair(0x10000, 0x10000));
}

TEST(OsdThumb, ThePagesThumbFillsItsShareOfTheBar) {
    // The index is first turned into a page. 40 entries at 12 a page make 4 pages, so the thumb is
    // 100 / 4 = 25 high; entry 24 is on page 2 and gives offset 50, entry 39 on page 3 gives 75.
    struct Case {
        uint32_t height, total, per_page, current;
        uint32_t offset, thumb;
    } cases[] = {
        {100, 40, 12, 0, 0, 25},  {100, 40, 12, 12, 25, 25}, {100, 40, 12, 24, 50, 25}, {100, 40, 12, 39, 75, 25},
        {40, 100, 4, 0, 0, 8},    {40, 100, 4, 4, 2, 8},     {40, 100, 4, 96, 32, 8},   {100, 5, 25, 4, 0, 100},
        {6, 4, 4, 3, 0, 8},  // a bar shorter than the smallest thumb
    };
    for (const Case& c : cases) {
        // Both outputs start at 99, which no case expects, so a function that returned true
        // without writing them would fail even where the offset is 0.
        uint32_t offset = 99, thumb = 99;
        // The thumb is at least 8 high. 100 entries at 4 a page on a bar of 40 would give less
        // than 2, so 8 is used, and the last page's offset is 32 so that the thumb ends exactly at
        // the bar's end. Five entries on a page of 25 make one page, and the thumb fills the bar.
        ASSERT_TRUE(osd::index_thumb(c.height, c.total, c.per_page, c.current, &offset, &thumb)) << c.current;
        EXPECT_EQ(offset, c.offset) << c.height << " " << c.total << " " << c.current;
        EXPECT_EQ(thumb, c.thumb) << c.height << " " << c.total << " " << c.current;
    }
    uint32_t offset = 0, thumb = 0;
    // Index 10 of 10 entries is one past the end, since indices count from 0, and a bar without
    // height has no place for a thumb.
    EXPECT_FALSE(osd::index_thumb(100, 10, 4, 10, &offset, &thumb));
    EXPECT_FALSE(osd::index_thumb(0, 10, 4, 1, &offset, &thumb));
}

// ---- recording -----------------------------------------------------------------------------------

TEST_F(OsdDrawers, TheSmileFrameSpansItsRectangleWithItsCorners) {
    QvEngineObject* rec = root("rec");
    DrawOsdRect r{100, 100, 90, 60};
    ASSERT_EQ(DRAW_OSD_DrawSmileFrame(rec, 14740, &r, 2538, 1), 0);
    // The corners take 18 pixels at each end, so the edges span 90 - 36 = 54 across and 60 - 36 =
    // 24 down. The frame is drawn 38 pixels below the rectangle's own top, which makes its y 138.
    const int32_t lw = 54, lh = 24, y = 100 + 38;
    struct Part {
        const char* name;
        int32_t x, y;
    } parts[] = {{"LT", 100, y}, {"Top", 118, y}, {"RT", 100 + lw + 18, y}, {"Right", 100 + lw + 18, y + 18},
                 {"Bottom", 118, y + lh + 18}, {"LB", 100, y + lh + 18}, {"Left", 100, y + 18},
                 {"RB", 100 + lw + 18, y + lh + 18}};
    // The parts must meet without a gap: Top starts at 100 + 18 = 118 and is 54 wide, so RT starts
    // at 172, and LB starts at 138 + 18 + 24 = 180. The label passed to the call reaches all eight
    // parts.
    for (const Part& p : parts) {
        QvEngineObject* o = QvEngineMovie_findObject(rec, (std::string("_qvroot.reclvn.Face.Smile.") + p.name).c_str());
        ASSERT_NE(o, nullptr) << p.name;
        EXPECT_EQ(position_of(o), std::make_pair(p.x * 65536, p.y * 65536)) << p.name;
        EXPECT_EQ(label_of(o), "focus_locked") << p.name;
    }
    QvEngineObject* top = QvEngineMovie_findObject(rec, "_qvroot.reclvn.Face.Smile.Top");
    // An edge is stretched from a piece of 18 pixels: 54 / 18 = 3.0, plus 6553, about a tenth in
    // 16.16 fixed point. The side edge gets 24 / 18 plus the same tenth. The stretch applies along
    // the edge, and the other axis stays at 0x10000.
    EXPECT_EQ(scale_of(top), std::make_pair(lw * 65536 / 18 + 6553, 0x10000));
    QvEngineObject* left = QvEngineMovie_findObject(rec, "_qvroot.reclvn.Face.Smile.Left");
    EXPECT_EQ(scale_of(left), std::make_pair(0x10000, lh * 65536 / 18 + 6553));
    // A width of 8 cannot hold two corners of 18 pixels. The next two calls are refused for their
    // label and their item id.
    DrawOsdRect narrow{100, 100, 8, 60};
    EXPECT_EQ(DRAW_OSD_DrawSmileFrame(rec, 14740, &narrow, 0, 0), 1);
    EXPECT_EQ(DRAW_OSD_DrawSmileFrame(rec, 14740, &r, 2226, 0), 1);
    EXPECT_EQ(DRAW_OSD_DrawSmileFrame(rec, 14741, &r, 0, 0), 1);
    // Hiding needs no rectangle, so the hide label has to be handled before the rectangle is
    // looked at; a null check placed first would leave the frame on screen.
    EXPECT_EQ(DRAW_OSD_DrawSmileFrame(rec, 14740, nullptr, DRAW_OSD_LABEL_HIDE, 0), 0);
    EXPECT_FALSE(shown_at("rec", "_qvroot.reclvn.Face.Smile"));
}

TEST_F(OsdDrawers, TimeCellsHideTheirLeadingZerosAndColons) {
    QvEngineObject* rec = root("rec");
    std::vector<uint32_t> ids;
    // These ids run from left to right, figure1 being the tens of the hours. That is the reverse
    // of the counter, whose figure1 is the rightmost cell.
    for (int n = 1; n <= 8; ++n) ids.push_back(id_of("_qvroot.reclvn.RecTime.figure" + std::to_string(n)));
    // Writes all eight cells in reading order, with "-" for a hidden cell. A hidden cell keeps its
    // old label, so visibility has to be asked first.
    auto shown_cells = [&]() {
        std::string out;
        for (int n = 1; n <= 8; ++n) {
            std::string p = "_qvroot.reclvn.RecTime.figure" + std::to_string(n);
            out += shown_at("rec", p) ? label_at("rec", p) : std::string("-");
            out += n < 8 ? " " : "";
        }
        return out;
    };
    // 330 seconds are 0:05:30. With the flag set, the hours, their colon and the tens of the
    // minutes are hidden, which leaves 5:30.
    EXPECT_EQ(DRAW_OSD_DrawTimeCells(rec, 330, 1, ids.data(), 8), 0);
    EXPECT_EQ(shown_cells(), "- - - - _5 _colon _3 _0");
    // Without the flag only the first cell's zero is hidden and the rest reads 0:05:30. Cells 2 to
    // 4, hidden by the call before, must be shown again.
    EXPECT_EQ(DRAW_OSD_DrawTimeCells(rec, 330, 0, ids.data(), 8), 0);
    EXPECT_EQ(shown_cells(), "- _0 _colon _0 _5 _colon _3 _0");
    EXPECT_EQ(DRAW_OSD_DrawTimeCells(rec, 36000 + 3723, 1, ids.data(), 8), 0);  // 11:02:03: nothing leading
    EXPECT_EQ(shown_cells(), "_1 _1 _colon _0 _2 _colon _0 _3");
    // Five cells take the minutes and seconds; the labels are the time cells' own.
    EXPECT_EQ(DRAW_OSD_DrawTimeCells(rec, 3723, 0, ids.data(), 5), 0);
    EXPECT_FALSE(shown_at("rec", "_qvroot.reclvn.RecTime.figure1"));
    EXPECT_EQ(label_at("rec", "_qvroot.reclvn.RecTime.figure2"), "_2");
    // Nine cells fit neither the long nor the short form, and a null id array is refused before it
    // is read.
    EXPECT_EQ(DRAW_OSD_DrawTimeCells(rec, 1, 0, ids.data(), 9), 1);
    EXPECT_EQ(DRAW_OSD_DrawTimeCells(rec, 1, 0, nullptr, 8), 1);
    // A glyph digit or colon maps to the time cells' label; other labels are refused.
    DrawOsdItemReq mapped{rec, ids[0], 2377, 0, 0};
    EXPECT_EQ(DRAW_OSD_DrawMappedLabel(&mapped), 0);
    // Different label ids can carry the same text, as 2377 and 2902 do, so equal text does not
    // prove equal ids.
    EXPECT_STREQ(DRAW_OSD_GetLabel(2377), "_2");
    EXPECT_STREQ(DRAW_OSD_GetLabel(2902), "_2");
    EXPECT_STREQ(DRAW_OSD_GetLabel(2389), "_colon");
    EXPECT_EQ(label_at("rec", "_qvroot.reclvn.RecTime.figure1"), "_2");
    mapped.label_id = 2385;  // "_am"
    EXPECT_EQ(DRAW_OSD_DrawMappedLabel(&mapped), 1);
}

TEST_F(OsdDrawers, LayoutsStartTheValueAtTheirCellOfTheRun) {
    QvEngineObject* rec = root("rec");
    const std::string tv = "_qvroot.reclvn.SA_info.Text1.tv";
    uint32_t first = id_of(tv + ".Normal.figure6");
    ASSERT_NE(first, 0u);
    // 250 is written as 1/250, which takes five of the run's six cells. The layout's label names
    // the arrangement, and the cells are filled from the one where that arrangement begins,
    // figure5 here.
    uint16_t layout = DRAW_OSD_ShutterLayoutOf(250, 0);
    EXPECT_STREQ(DRAW_OSD_GetLabel(layout), "_2");
    DrawOsdShutterReq cells{rec, first, 250, 0, 0};
    // The request is both input and output: its first cell is replaced by the cell where the value
    // starts, and this is the id the cell drawer needs afterwards. Drawing with the original id
    // would start one cell too early.
    ASSERT_EQ(DRAW_OSD_SetShutterLayout(id_of(tv), layout, &cells), 0);
    EXPECT_EQ(cells.first_cell, id_of(tv + ".Normal.figure5"));
    EXPECT_EQ(label_at("rec", tv), "_2");
    ASSERT_EQ(DRAW_OSD_SetShutterLayout(id_of(tv), layout, &cells), 0);  // from the run's start again
    EXPECT_EQ(cells.first_cell, id_of(tv + ".Normal.figure5"));
    EXPECT_EQ(DRAW_OSD_DrawShutterCells(rec, cells.first_cell, 250, 0, 0), 0);
    // The leading empty field is figure6, which the layout skips and the drawer leaves alone.
    EXPECT_EQ(run_labels("rec", first, 6), ",_1,_slash,_2,_5,_0");
    struct Case {
        uint32_t a, b;
        const char* label;
        uint32_t start;
    } cases[] = {{0, 0, "_8", 5}, {1, 5, "_5", 2}, {1, 20, "_6", 4}, {1, 300, "_7", 3}, {4000, 0, "_1", 0}, {8, 0, "_4", 3}};
    // The start column counts cells from the left end of the run, so the expected cell is figure(6
    // - start). 1/4000 needs all six cells and starts at figure6; 1/8 needs three and starts at
    // figure3.
    for (const Case& c : cases) {
        DrawOsdShutterReq r{rec, first, static_cast<uint16_t>(c.a), static_cast<uint16_t>(c.b), 0};
        uint16_t l = DRAW_OSD_ShutterLayoutOf(c.a, c.b);
        EXPECT_STREQ(DRAW_OSD_GetLabel(l), c.label) << c.a << " " << c.b;
        ASSERT_EQ(DRAW_OSD_SetShutterLayout(id_of(tv), l, &r), 0) << c.label;
        EXPECT_EQ(r.first_cell, id_of(tv + ".Normal.figure" + std::to_string(6 - c.start))) << c.label;
    }
    const std::string av = "_qvroot.reclvn.SA_info.Text2.av";
    // Apertures are given in tenths, so 80 is f8. Its two characters need the last two of four
    // cells, which moves the first cell from figure4 to figure2.
    DrawOsdApertureReq aperture{rec, id_of(av + ".Focus.figure4"), 80, 0, 0};
    uint16_t alayout = DRAW_OSD_ApertureLayoutOf(80, 0);
    EXPECT_STREQ(DRAW_OSD_GetLabel(alayout), "_3");
    ASSERT_EQ(DRAW_OSD_SetApertureLayout(id_of(av), alayout, &aperture), 0);
    EXPECT_EQ(aperture.first_cell, id_of(av + ".Focus.figure2"));
    // "_9" is an existing label but no aperture layout, so knowing the name is not enough to be
    // accepted.
    EXPECT_EQ(DRAW_OSD_SetApertureLayout(id_of(av), label("_9"), &aperture), 1);
    EXPECT_EQ(DRAW_OSD_SetShutterLayout(id_of(tv), layout, nullptr), 1);
    // The first cell must belong to a known run; id 5 lies outside, and there is no start to count
    // from.
    DrawOsdShutterReq outside{rec, 5, 250, 0, 0};
    EXPECT_EQ(DRAW_OSD_SetShutterLayout(id_of(tv), layout, &outside), 1);
}

TEST_F(OsdDrawers, TheWhiteBalanceValueClearsOrFillsItsShiftCells) {
    QvEngineObject* rec = root("rec");
    uint32_t kelvin = id_of("_qvroot.reclvn.Icon.L10.Wb.Kelvin");
    // A shift of 3 adds "_m" and "_3" behind the kelvin digits. The cells are read from kelvin + 1
    // on, as the id passed is that of the item before them.
    ASSERT_EQ(DRAW_OSD_DrawWhiteBalanceValue(rec, kelvin, 5500, 3), 0);
    EXPECT_EQ(run_labels("rec", kelvin + 1, 7), "_5,_5,_0,_0,_k,_m,_3");
    // A shift of 0 writes "_space" into both shift cells. Were they skipped, the "_m,_3" of the
    // draw before would stay beside the new temperature.
    ASSERT_EQ(DRAW_OSD_DrawWhiteBalanceValue(rec, kelvin, 3200, 0), 0);
    EXPECT_EQ(run_labels("rec", kelvin + 1, 7), "_3,_2,_0,_0,_k,_space,_space");
    EXPECT_EQ(DRAW_OSD_DrawWhiteBalanceValue(rec, kelvin, 0, 0), 1);
}

// A sign and one digit fill the two cells: a step or colour shift of two digits is refused,
// not shown by its last digit, and the cells keep what they show.
TEST_F(OsdDrawers, StepAndShiftCellsRefuseValuesTheirTwoCellsCannotHold) {
    QvEngineObject* rec = root("rec");
    uint32_t kelvin = id_of("_qvroot.reclvn.Icon.L10.Wb.Kelvin");
    ASSERT_EQ(DRAW_OSD_DrawWhiteBalanceValue(rec, kelvin, 5500, -9), 0);
    // The run is remembered whole, so a refused call that changed just the sign cell would be
    // noticed too.
    const std::string shift = run_labels("rec", kelvin + 1, 7);
    EXPECT_EQ(shift.substr(shift.size() - 2), "_9");
    // -128 is in the list because its magnitude does not fit an int8_t; a range check that negated
    // it in that type would get a negative number back. INT32_MIN plays the same part for the
    // steps below.
    for (int8_t s : {int8_t{10}, int8_t{-12}, int8_t{127}, int8_t{-128}}) {
        EXPECT_EQ(DRAW_OSD_DrawColourShiftCells(rec, kelvin + 5, s, 0), 1) << int{s};
        EXPECT_EQ(run_labels("rec", kelvin + 1, 7), shift) << int{s};
    }
    // The step drawer takes the id before its cells: called with kelvin, its digit is read back
    // from the second entry after it. The first cells of the temperature serve as its target and
    // lose their digits.
    ASSERT_EQ(DRAW_OSD_DrawStepCells(rec, kelvin, 9, 0), 0);
    const std::string step = run_labels("rec", kelvin + 1, 2);
    EXPECT_EQ(step.substr(step.size() - 2), "_9");
    for (int32_t s : {10, -13, INT32_MAX, INT32_MIN}) {
        EXPECT_EQ(DRAW_OSD_DrawStepCells(rec, kelvin, s, 0), 1) << s;
        EXPECT_EQ(run_labels("rec", kelvin + 1, 2), step) << s;
    }
}

TEST_F(OsdDrawers, PointersRangesAndTheDefocusLevel) {
    QvEngineObject* rec = root("rec");
    uint32_t pointer = id_of("_qvroot.reclvn.EVsetting.StepPointer");
    DrawOsdStepReq step{rec, pointer, -46};
    EXPECT_EQ(DRAW_OSD_DrawStepPointer(&step), 0);
    EXPECT_EQ(label_at("rec", "_qvroot.reclvn.EVsetting.StepPointer"), "_8");
    step.step = -44;  // a step count below 0
    EXPECT_EQ(DRAW_OSD_DrawStepPointer(&step), 1);
    // The limits 20 and 40 lie on a scale from 0 to 100, which has 101 marks. Mark k stands for
    // value k - 1, so marks 21 to 41 are active, both ends included; the loop checks each border
    // from both sides.
    DrawOsdRangeReq range{rec, id_of("_qvroot.reclvn.Bokeh.Range"), 0, 20, 40, 0, 100};
    ASSERT_EQ(DRAW_OSD_DrawRangeBar(&range), 0);
    for (int k : {1, 20, 21, 41, 42, 101}) {
        bool active = k >= 21 && k <= 41;
        EXPECT_EQ(label_at("rec", "_qvroot.reclvn.Bokeh.Range.Range" + std::to_string(k)), active ? "active" : "inactive") << k;
    }
    // Levels run against the value: the lower limit gives 101, the upper gives 1, and 30, halfway
    // between 20 and 40, gives 51. Limits that coincide give the middle, which avoids a division
    // by zero, and a value below the range is held at its end.
    struct Level {
        uint32_t value, lower, upper;
        const char* label;
    } levels[] = {{30, 20, 40, "level51"}, {20, 20, 40, "level101"}, {40, 20, 40, "level1"}, {9, 9, 9, "level51"},
                  {10, 20, 40, "level101"}};
    for (const Level& l : levels) {
        DrawOsdRangeReq bokeh{rec, 17533, l.value, l.lower, l.upper, 0, 0};
        EXPECT_EQ(DRAW_OSD_DrawBokehLevel(&bokeh), 0) << l.value;
        EXPECT_EQ(label_at("rec", "_qvroot.reclvn.Bokeh.Level"), l.label) << l.value;
    }
    DrawOsdRangeReq other{rec, pointer, 1, 0, 2, 0, 0};
    EXPECT_EQ(DRAW_OSD_DrawBokehLevel(&other), 1);
}

TEST_F(OsdDrawers, ExposureScalesMarkTheirRangeAndFocusTheDialsLine) {
    QvEngineObject* rec = root("rec");
    app_Rec_Init();
    const std::string gr = "_qvroot.reclvn.GR.";
    // A limit of 0, 0 means no limit, so mark 51 is active although the value itself sits at level
    // 40.
    DrawOsdShutterScaleReq shutter{rec, {250, 0}, {0, 0}};
    ASSERT_EQ(DRAW_OSD_DrawShutterScale(&shutter), 0);
    EXPECT_EQ(label_at("rec", gr + "SsRange.Range51"), "active");
    EXPECT_EQ(label_at("rec", gr + "SsLevel"), "level40");
    EXPECT_EQ(label_at("rec", gr + "SsLevel.Line"), "normal");
    // Selector 1 focuses the shutter line and selector 2 the aperture line; before it is set, the
    // line is "normal".
    app_Rec_SetExposureSelector(1);
    // The limit cuts the scale at its position: mark 37 stays active and 38 does not. The number
    // for 1/30 lies below the cut and the one for 1/250 above it.
    shutter.limit = {160, 0};  // position 38
    ASSERT_EQ(DRAW_OSD_DrawShutterScale(&shutter), 0);
    EXPECT_EQ(label_at("rec", gr + "SsLevel.Line"), "focused");
    EXPECT_EQ(label_at("rec", gr + "SsRange.Range37"), "active");
    EXPECT_EQ(label_at("rec", gr + "SsRange.Range38"), "inactive");
    EXPECT_EQ(label_at("rec", gr + "SsNum.Ss130"), "active");
    EXPECT_EQ(label_at("rec", gr + "SsNum.Ss1250"), "inactive");
    // 7 is not a value of the scale. The call still succeeds and turns the line off instead of
    // leaving it at the last value's place.
    shutter.value = {7, 0};  // no position
    ASSERT_EQ(DRAW_OSD_DrawShutterScale(&shutter), 0);
    EXPECT_EQ(label_at("rec", gr + "SsLevel.Line"), "off");

    // The values are in tenths: 56 within 28 to 110. The numbers at both ends are active, marks 7
    // and 18 are the outermost active ones, and the value lands at level 13.
    DrawOsdApertureScaleReq aperture{rec, 0, 56, 28, 110, 0};
    app_Rec_SetExposureSelector(2);
    ASSERT_EQ(DRAW_OSD_DrawApertureScale(&aperture), 0);
    struct Mark {
        const char* name;
        const char* label;
    } marks[] = {{"FNum.F14", "inactive"},      {"FNum.F28", "active"},       {"FNum.F110", "active"},
                 {"FNum.F220", "inactive"},     {"FRange.Range6", "inactive"}, {"FRange.Range7", "active"},
                 {"FRange.Range18", "active"}, {"FRange.Range19", "inactive"}, {"FLevel", "level13"},
                 {"FLevel.Line", "focused"}};
    for (const Mark& m : marks) EXPECT_EQ(label_at("rec", gr + m.name), m.label) << m.name;
    // Without a value, the range and the numbers are cleared along with the line, although the
    // limits in the request are unchanged.
    aperture.no_value = 255;
    ASSERT_EQ(DRAW_OSD_DrawApertureScale(&aperture), 0);
    EXPECT_EQ(label_at("rec", gr + "FNum.F28"), "inactive");
    EXPECT_EQ(label_at("rec", gr + "FRange.Range7"), "inactive");
    EXPECT_EQ(label_at("rec", gr + "FLevel.Line"), "off");
    EXPECT_EQ(DRAW_OSD_DrawApertureScale(nullptr), 1);
    // The selector is set without a scene and belongs to the recording module, so it is put back
    // for tests that run later in the same process.
    app_Rec_SetExposureSelector(0);
}

TEST_F(OsdDrawers, FnItemsShowTheirIconsAndValuesBelowTheSceneOffset) {
    start_settings();
    QvEngineObject* rec = root("rec");
    const std::string fn = "_qvroot.reclvn.Fn.";
    const uint32_t offset = 7;  // every id of an item is reduced by it
    // Adds the offset that the drawer takes off again, so the labels land on the real items.
    auto id = [&](const std::string& part) { return id_of(fn + part) + offset; };
    struct Case {
        uint32_t kind;
        int8_t value, second;
        uint32_t mode;
        const char* icon;    // the icon's label, "" untouched
        const char* value1;  // Value cells figure8..figure1
        const char* value2;  // Value2 cells
    } cases[] = {
        {60, 3, 0, 0, "_display", "", ""},
        {60, 0, 0, 0, "_normal", "", ""},
        {60, 0, 0, 28, "_display", "", ""},
        {66, 55, -2, 0, "", "", ""},
        {68, 32, 0, 0, "_display", "", ""},
        {99, 0, 0, 0, "_normal", "", ""},
    };
    // The expected rows are matched to the cases by position. All cases draw on the same item, so
    // a row also holds what earlier cases left: the second expects "_plus,_3" still there, as a
    // value of 0 without mode 28 changes the icon and not the cells.
    const char* expect_value[] = {
        ",,,,,,_plus,_3",  ",,,,,,_plus,_3",        ",,,,,,_plusminus,_0",
        ",,,_5,_5,_0,_0,_k", ",_space,_3,_2,_0,_0,_k,_space", ",_space,_3,_2,_0,_0,_k,_space"};
    const char* expect_second[] = {"", "", "", ",,,,,,_g,_2", ",,,,,,_g,_2", ",,,,,,_g,_2"};
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const Case& c = cases[i];
        // Kinds 66 and 68 take the temperature in hundreds, so 55 fills the cells with 5500. For
        // kind 66 the second value, -2, goes to Value2 as "_g,_2", and the later cases leave it
        // there.
        DrawOsdFnItem item{c.kind, rec, id("Item1.Icon"), offset, 0, c.value, c.second, c.mode, id("Item1.Value"), id("Item1.Value2")};
        ASSERT_EQ(DRAW_OSD_FnDrawItem(&item), 0) << c.kind;
        // An empty icon entry is not compared, because the icon then still carries the label of
        // the case before.
        if (*c.icon != 0) {
            EXPECT_EQ(label_at("rec", fn + "Item1.Icon"), c.icon) << c.kind;
        }
        EXPECT_EQ(cells("rec", fn + "Item1.Value", 8), expect_value[i]) << c.kind;
        if (*expect_second[i] != 0) {
            EXPECT_EQ(cells("rec", fn + "Item1.Value2", 8), expect_second[i]) << c.kind;
        }
    }
    DrawOsdFnItem focus{21, rec, id("Item2.Icon"), offset, 1, 0, 0, 0, 0, 0};
    ASSERT_EQ(DRAW_OSD_FnDrawItem(&focus), 0);
    EXPECT_EQ(label_at("rec", fn + "Item2.Icon"), "_disable");
    ASSERT_EQ(STG_SetValue(STG_MODE_USER, STG_PARAM_ID_AF_MF_DISP, 32), 0);
    focus.icon_id = id_of(fn + "Item3.Icon");
    focus.offset = 0;
    ASSERT_EQ(DRAW_OSD_FnDrawItem(&focus), 0);  // manual focus: the focus icon, not the item's
    EXPECT_EQ(label_at("rec", "_qvroot.reclvn.Icon.L1.Af.mf"), "_disable");
    EXPECT_EQ(label_at("rec", fn + "Item3.Icon"), "");
    // Taking offset 7 from id 3 or 2 would wrap round to a huge unsigned id, so such ids must be
    // refused before the subtraction.
    DrawOsdFnItem below{60, rec, 3, offset, 0, 1, 0, 0, 2, 0};  // ids below the offset
    EXPECT_EQ(DRAW_OSD_FnDrawItem(&below), 1);

    EXPECT_EQ(DRAW_OSD_FnShowBase(rec, 1), 0);
    EXPECT_EQ(label_at("rec", fn + "LiveViewFn_base2"), "s1");
    // The base is chosen by an index from 0, so 1 addresses LiveViewFn_base2 and 2 is past the
    // last one.
    EXPECT_EQ(DRAW_OSD_FnShowBase(rec, 2), 1);
    EXPECT_EQ(DRAW_OSD_FnAnimate(rec, 1), 0);
    // Both sides take part in the animation, each with a label of its own.
    EXPECT_EQ(label_at("rec", fn + "Left_anime"), "s2");
    EXPECT_EQ(label_at("rec", fn + "Right_anime"), "s1");
    EXPECT_EQ(DRAW_OSD_FnCursor(rec, id_of(fn + "Cursor2")), 0);
    EXPECT_EQ(label_at("rec", fn + "Cursor2"), "on");
    EXPECT_EQ(DRAW_OSD_FnTitleLine(rec), 0);
    EXPECT_TRUE(shown_at("rec", fn + "Dial.LVFnTitelLine"));
}

TEST_F(OsdDrawers, TheFnFlashLevelShowsItsStepAndItsEndArrows) {
    QvEngineObject* rec = root("rec");
    const std::string light = "_qvroot.reclvn.Fn.Dial.FlashLight";
    struct Case {
        uint8_t code;
        const char* cells;  // figure4..figure1
        const char* position;
        bool left, right;
    } cases[] = {{80, "_minus,_2,_piliod,_0", "ev_2_0", false, true},
                 {128, "_plusminus,_0,_piliod,_0", "ev0_0", true, true},
                 {136, "_plus,_0,_piliod,_3", "ev0_3", true, true},
                 {176, "_plus,_2,_piliod,_0", "ev2_0", true, false}};
    for (const Case& c : cases) {
        // The item's value field is signed, so 176 travels as -80. The drawer has to read it back
        // as an unsigned byte, or the upper half of the scale would be taken for negative codes.
        DrawOsdFnItem item{0, rec, 0, 0, 0, static_cast<int8_t>(c.code), 0, 0, 0, 0};
        ASSERT_EQ(DRAW_OSD_FnFlashLevel(&item), 0) << int(c.code);
        EXPECT_EQ(cells("rec", light, 4, "figure", ".Focus"), c.cells) << int(c.code);
        EXPECT_EQ(label_at("rec", light + ".EV_positon_al2"), c.position) << int(c.code);
        EXPECT_EQ(shown_at("rec", light + ".ArrowLeft"), c.left) << int(c.code);
        EXPECT_EQ(shown_at("rec", light + ".ArrowRight"), c.right) << int(c.code);
    }
    // 81 lies between two steps, and there is no rounding to the nearer one.
    DrawOsdFnItem odd{0, rec, 0, 0, 0, 81, 0, 0, 0, 0};
    EXPECT_EQ(DRAW_OSD_FnFlashLevel(&odd), 1);
}

// ---- setting screens -----------------------------------------------------------------------------

TEST_F(OsdDrawers, SoftKeysHideByPositionAndGuidesAndFramesFollowThePositions) {
    start_settings();
    QvEngineObject* stg = root("stg");
    // Both keys are drawn first, so that the checks below see the hiding at work and not an item
    // that was never shown.
    ASSERT_EQ(DRAW_OSD_DrawSoftKeys(3, stg), 0);
    EXPECT_EQ(DRAW_OSD_HideSoftKey1(stg, 3), 0);
    EXPECT_FALSE(shown_at("stg", "_qvroot.stg.Wblv.SK1Text"));
    EXPECT_FALSE(shown_at("stg", "_qvroot.stg.Wblv.SK1Icon"));
    EXPECT_TRUE(shown_at("stg", "_qvroot.stg.Wblv.SK2Text"));
    EXPECT_EQ(DRAW_OSD_HideSoftKey2(stg, 3), 0);
    EXPECT_FALSE(shown_at("stg", "_qvroot.stg.Wblv.SK2Icon"));
    // A position as high as 40 still returns 0 here, unlike the guide text and the indexed label,
    // which refuse 32 and 33.
    EXPECT_EQ(DRAW_OSD_HideSoftKey1(stg, 40), 0);

    EXPECT_EQ(DRAW_OSD_DrawGuideText(3, stg), 0);
    EXPECT_TRUE(shown_at("stg", "_qvroot.stg.Wblv.Guide"));
    // U+EB06 is a private-use code point: it has no meaning of its own and depends on the font for
    // its shape, so it must be kept as it is.
    EXPECT_EQ(text_at("stg", "_qvroot.stg.Wblv.Guide.Text"), u"\uEB06 Changes soft key C function");
    // The root has to belong to the position's scene: position 3 is an item of the setting scene,
    // 27 one of the playback menu.
    EXPECT_EQ(DRAW_OSD_DrawGuideText(27, root("play")), 0);
    EXPECT_EQ(text_at("play", "_qvroot.app_playmenu.Guide.Text"), u"\uEB06 Changes soft key C function");
    EXPECT_EQ(DRAW_OSD_DrawGuideText(32, stg), 1);

    EXPECT_EQ(DRAW_OSD_SetIndexedLabel(1, stg), 0);
    // "meaterlv" is the label as the scene spells it; correcting the spelling here would make the
    // comparison fail.
    EXPECT_EQ(label_at("stg", "_qvroot.stg"), "meaterlv");
    EXPECT_EQ(DRAW_OSD_SetIndexedLabel(23, stg), 0);
    EXPECT_EQ(label_at("stg", "_qvroot.stg"), "date");
    EXPECT_EQ(DRAW_OSD_SetIndexedLabel(26, root("play")), 0);
    EXPECT_EQ(label_at("play", "_qvroot.app_playmenu"), "protect");
    EXPECT_EQ(DRAW_OSD_SetIndexedLabel(33, stg), 1);

    EXPECT_EQ(DRAW_OSD_DrawLightSoftKey(stg), 0);
    EXPECT_EQ(text_at("stg", "_qvroot.stg.Light.SK1Text"), u"Cancel");
}

TEST_F(OsdDrawers, TheWhiteBalancePreviewShowsTheSettingsValues) {
    start_settings();
    QvEngineObject* stg = root("stg");
    uint8_t kelvin = 0, filter = 0;
    // The stored settings are read first and the expectation is derived from them, so the test
    // does not depend on particular initial values.
    ASSERT_EQ(STG_GetValue(0, 37, &kelvin), 0);
    ASSERT_EQ(STG_GetValue(0, 38, &filter), 0);
    DrawOsdWbScreen screen{stg, 1, 812, 821, 2, 1, 1, 2};
    int32_t rc = DRAW_OSD_DrawWhiteBalanceScreen(&screen);
    const std::string base = "_qvroot.stg.Wblv.Preview";
    char expect[8];
    // The setting holds hundreds of kelvin. A value of 55 is expected as 5500; 0, or anything
    // above 99, cannot be shown in four digits and makes the screen report 1.
    bool kelvin_ok = kelvin >= 1 && kelvin <= 99;
    if (kelvin_ok) {
        std::snprintf(expect, sizeof expect, "%04u", kelvin * 100u);
        std::string want;
        // The cells are read from f4 down to f1, which is the order of the printed digits, so 5500
        // gives num5,num5,num0,num0.
        for (int i = 0; i < 4; ++i) want += std::string("num") + expect[i] + (i < 3 ? "," : "");
        EXPECT_EQ(cells("stg", base + ".KelvinVal_f", 4), want);
        EXPECT_FALSE(shown_at("stg", base + ".KelvinVal_n"));
    }
    char filter_text[4];
    // The text itself is not compared; the call serves to find out whether the stored filter value
    // can be drawn at all.
    bool filter_ok = DRAW_OSD_DrawColourFilterText(static_cast<int8_t>(filter), filter_text) == 0;
    // The screen reports 1 if either value cannot be drawn, yet the labels and titles below are
    // expected in both cases, so one bad value must not stop the rest of the drawing.
    EXPECT_EQ(rc, kelvin_ok && filter_ok ? 0 : 1);
    EXPECT_EQ(label_at("stg", base + ".Cstm"), "customset");
    EXPECT_EQ(label_at("stg", base + ".ArrowLeft"), "off");
    EXPECT_EQ(label_at("stg", base + ".ArrowRight"), "on");
    EXPECT_EQ(text_at("stg", base + ".PreviewTitle"), u"White Balance");
    EXPECT_EQ(text_at("stg", base + ".CfilterTitle"), u"Color Filter");
    EXPECT_FALSE(shown_at("stg", base + ".CstmGetVal"));
    EXPECT_EQ(DRAW_OSD_DrawWbKelvin(stg, 1, 39, 0), 1);  // not a kelvin setting
    EXPECT_EQ(DRAW_OSD_DrawWbCustomState(stg, 0, 0), 0);
    EXPECT_FALSE(shown_at("stg", "_qvroot.stg.Wbovf.Preview.Cstm"));
    uint32_t item = id_of(base);
    // The same two arrows are reversed from the state the screen left, which shows that both are
    // written and not just the one turned on.
    EXPECT_EQ(DRAW_OSD_DrawWbAdjustArrows(stg, item, 1), 0);
    EXPECT_EQ(label_at("stg", base + ".ArrowLeft"), "on");
    EXPECT_EQ(label_at("stg", base + ".ArrowRight"), "off");
}

TEST_F(OsdDrawers, TheColourFrameFocusesTheChosenValueAndShowsBoth) {
    start_settings();
    QvEngineObject* stg = root("stg");
    const std::string frame = "_qvroot.stg.Wblv.ColorModifyFrame";
    // The second argument picks the focused value: 0 is the temperature and 1 the filter.
    // Temperatures start at 2500 and go up by 100, so index 30 is k5500; filter index 9 is zero,
    // so 3 lies six below it and is g6.
    ASSERT_EQ(DRAW_OSD_DrawColourModifyFrame(stg, 1, 30, 3, 1), 0);
    EXPECT_EQ(label_at("stg", frame + ".Temperature"), "normal");
    EXPECT_EQ(label_at("stg", frame + ".Filter"), "focused");
    EXPECT_EQ(label_at("stg", frame + ".ArrowUp"), "on");
    EXPECT_EQ(label_at("stg", frame + ".ArrowDn"), "off");
    EXPECT_EQ(label_at("stg", frame + ".TemperatureValue"), "k5500");
    EXPECT_EQ(label_at("stg", frame + ".FilterValue"), "g6");
    EXPECT_EQ(text_at("stg", frame + ".TemperatureText"), u"Color Temp.");
    EXPECT_EQ(text_at("stg", frame + ".FilterText"), u"Color Filter");
    ASSERT_EQ(DRAW_OSD_DrawColourModifyFrame(stg, 0, 74, 9, 2), 0);
    EXPECT_EQ(label_at("stg", frame + ".TemperatureValue"), "k9900");
    EXPECT_EQ(label_at("stg", frame + ".FilterValue"), "zero");
    EXPECT_EQ(label_at("stg", frame + ".Temperature"), "focused");
    EXPECT_NE(DRAW_OSD_FindLabel("k2500"), 0);
    EXPECT_NE(DRAW_OSD_FindLabel("zero"), 0);
    // Index 74 is k9900, the last temperature, so 75 is refused. A focus choice of 2 and a filter
    // index of 19 lie outside their tables as well.
    EXPECT_EQ(DRAW_OSD_DrawColourModifyFrame(stg, 0, 75, 0, 0), 1);
    EXPECT_EQ(DRAW_OSD_DrawColourModifyFrame(stg, 2, 0, 0, 0), 1);
    EXPECT_EQ(DRAW_OSD_DrawColourModifyFrame(stg, 0, 0, 19, 0), 1);
}

TEST_F(OsdDrawers, TheCustomWhiteBalanceShowsItsCaptureAndItsResult) {
    start_settings();
    QvEngineObject* stg = root("stg");
    const std::string cwb = "_qvroot.stg.Cwb";
    // Root and first cell are left empty in both requests, and the live drawing still fills the
    // right cells, so it supplies them itself.
    DrawOsdShutterReq shutter{nullptr, 0, 250, 0, 0};
    DrawOsdApertureReq aperture{nullptr, 0, 56, 0, 0};
    DrawOsdItemReq icon1{stg, id_of(cwb + ".SKCenterIcon"), label("on"), 0, 0};
    DrawOsdItemReq icon2{stg, id_of(cwb + ".Title_text"), label("on"), 0, 0};
    ASSERT_EQ(DRAW_OSD_CwbDrawLive(stg, &shutter, &aperture, &icon1, &icon2), 0);
    EXPECT_EQ(label_at("stg", cwb), "prerec_lv");
    EXPECT_EQ(text_at("stg", cwb + ".SK1Text"), u"Cancel");
    EXPECT_TRUE(shown_at("stg", cwb + ".SK1Icon"));
    EXPECT_EQ(label_at("stg", cwb + ".SA_info.Text1.tv"), "_2");
    EXPECT_EQ(run_labels("stg", id_of(cwb + ".SA_info.Text1.tv.Normal.figure6"), 6), ",_1,_slash,_2,_5,_0");
    EXPECT_EQ(label_at("stg", cwb + ".SA_info.Text2.av"), "_1");
    EXPECT_EQ(run_labels("stg", id_of(cwb + ".SA_info.Text2.av.Normal.figure4"), 4), "_f,_5,_piliod,_6");
    EXPECT_EQ(label_at("stg", cwb + ".SKCenterIcon"), "on");
    EXPECT_EQ(label_at("stg", cwb + ".Title_text"), "");  // the second icon is never the title

    uint8_t kelvin = 0, filter = 0;
    // The custom white balance has settings of its own, 40 and 41, apart from the 37 and 38 that
    // the preview reads.
    ASSERT_EQ(STG_GetValue(0, 40, &kelvin), 0);
    ASSERT_EQ(STG_GetValue(0, 41, &filter), 0);
    DrawOsdCwbResult result{0, 1, stg};
    int32_t rc = DRAW_OSD_CwbDrawResult(&result);
    EXPECT_EQ(label_at("stg", cwb), "setvalcheck");
    EXPECT_EQ(label_at("stg", cwb + ".CstmGetVal"), "getboth");
    EXPECT_EQ(text_at("stg", cwb + ".Title_text"), u"Custom White Balance");
    EXPECT_EQ(text_at("stg", cwb + ".SKCenterText"), u"OK");
    EXPECT_EQ(text_at("stg", cwb + ".ErrGuide.Text"), u"Custom WB Error");
    // The value exists in a Normal and an Err version in the same place. With an error the Normal
    // one has to be hidden, or both would be seen on top of each other.
    EXPECT_FALSE(shown_at("stg", cwb + ".CstmGetVal.KelvinVal.Normal"));
    char filter_text[4];
    bool values_ok = kelvin >= 1 && kelvin <= 99 && DRAW_OSD_DrawColourFilterText(static_cast<int8_t>(filter), filter_text) == 0;
    EXPECT_EQ(rc, values_ok ? 0 : 1);
    if (values_ok) {
        char want[8];
        // Here the unit has a cell too: figure1 holds "k" and figure5 the leading digit, so a
        // stored 55 gives num5 in figure5.
        std::snprintf(want, sizeof want, "%04uk", kelvin * 100u);
        EXPECT_EQ(label_at("stg", cwb + ".CstmGetVal.KelvinVal.Err.figure1"), "k");
        EXPECT_EQ(label_at("stg", cwb + ".CstmGetVal.KelvinVal.Err.figure5"), std::string("num") + want[0]);
    }
    result = DrawOsdCwbResult{9, 0, stg};
    DRAW_OSD_CwbDrawResult(&result);
    EXPECT_EQ(label_at("stg", cwb + ".CstmGetVal"), "getkelvinonly");
    EXPECT_EQ(DRAW_OSD_CwbDrawResult(nullptr), 1);
    EXPECT_EQ(DRAW_OSD_CwbStart(stg), 0);
    EXPECT_EQ(label_at("stg", cwb), "prerec_ovf");
    EXPECT_EQ(text_at("stg", cwb + ".OpeguideOVF"), u"Press shutter button to capture\ndata of central area of screen.");
}

TEST_F(OsdDrawers, OptionIconsStepValuesAndListFocus) {
    start_settings();
    QvEngineObject* stg = root("stg");
    struct Case {
        uint32_t list;
        uint8_t value;
        uint32_t index, state;
        const char* path;
        const char* label;
    } cases[] = {{3, 17, 2, 2, "Drivelv.Option.Item3.Rensya.rensyaHi", "focus"},
                 {10, 49, 0, 1, "Tlrovf.Option.Item1.HDR_on.HDR15", "diseible"},
                 {16, 4, 7, 0, "Isolv.Option.Item8.iso800", "normal"},
                 {17, 16, 1, 2, "Flashovf.Option.Item2.Force", "focus"},
                 {20, 16, 0, 0, "Wblv.Option.Item1.AWB", "normal"}};
    for (const Case& c : cases) {
        DrawOsdOptionItem item{c.value, c.state, c.index, stg, c.list};
        EXPECT_EQ(DRAW_OSD_DrawOptionIcon(&item), 0) << c.path;
        EXPECT_EQ(label_at("stg", std::string("_qvroot.stg.") + c.path), c.label) << c.path;
    }
    // Each of these differs from the first valid case in one field: an unknown value, another
    // list, a state above 2 and an index past the eighth item.
    for (DrawOsdOptionItem bad : {DrawOsdOptionItem{99, 0, 0, stg, 3}, DrawOsdOptionItem{17, 0, 0, stg, 4},
                                  DrawOsdOptionItem{17, 3, 0, stg, 3}, DrawOsdOptionItem{17, 0, 8, stg, 3}})
        EXPECT_EQ(DRAW_OSD_DrawOptionIcon(&bad), 1);

    const std::string step = "_qvroot.stg.Exposureovf.StepVal";
    // Each character takes one cell, from figure4 down to figure1, so a text of five characters
    // cannot be placed and is refused.
    EXPECT_EQ(DRAW_OSD_DrawStepText(id_of(step), "+1.3", stg), 0);
    EXPECT_EQ(cells("stg", step, 4), "_plus,_1,_piliod,_3");
    EXPECT_EQ(DRAW_OSD_DrawStepText(id_of(step), "+1.33", stg), 1);
    uint8_t code = 0;
    ASSERT_EQ(STG_GetValue(0, 2, &code), 0);
    // The outcome depends on the stored code, so the same conversion decides what the drawer
    // should return; a code without a text makes it refuse.
    const char* text = osd::step_text(code, nullptr);
    EXPECT_EQ(DRAW_OSD_DrawExposureSetting(id_of(step), stg), text != nullptr ? 0 : 1);
    // In a step text "#" stands for the plus-minus sign, which is used for zero.
    if (text != nullptr && std::strcmp(text, "#0.0") == 0) {
        EXPECT_EQ(cells("stg", step, 4), "_plusminus,_0,_piliod,_0");
    }
    ASSERT_EQ(STG_GetValue(0, 26, &code), 0);
    EXPECT_EQ(DRAW_OSD_DrawFlashSetting(id_of("_qvroot.stg.Flashexlv.StepVal"), stg), osd::step_text(code, nullptr) != nullptr ? 0 : 1);
    uint32_t row = 0;
    struct StepRow {
        uint32_t code;
        const char* text;
        uint32_t row;
    } rows[] = {{80, "-2.0", 0}, {120, "-0.3", 5}, {128, "#0.0", 6}, {176, "+2.0", 12}};
    for (const StepRow& r : rows) {
        EXPECT_STREQ(osd::step_text(r.code, &row), r.text);
        EXPECT_EQ(row, r.row);
    }
    // 84 falls between two steps, and 184 would be one row beyond +2.0.
    EXPECT_EQ(osd::step_text(84, &row), nullptr);
    EXPECT_EQ(osd::step_text(184, &row), nullptr);

    // The chosen entry counts from 0 while item names count from 1, so entry 3 is Item4. The other
    // items are set to "normal" in the same call.
    ASSERT_EQ(DRAW_OSD_DrawFocusInList(1, 3, stg), 0);
    for (int i = 1; i <= 8; ++i)
        EXPECT_EQ(label_at("stg", "_qvroot.stg.Focusarealv.Option.Item" + std::to_string(i)), i == 4 ? "focus" : "normal") << i;
    EXPECT_EQ(DRAW_OSD_DrawFocusInList(1, 7, stg), 1);
    // A refused entry still removes the old focus, so a caller must not take a result of 1 to mean
    // that the list is unchanged.
    EXPECT_EQ(label_at("stg", "_qvroot.stg.Focusarealv.Option.Item4"), "normal");
    EXPECT_EQ(DRAW_OSD_DrawFocusInList(3, 0, stg), 1);
}

TEST_F(OsdDrawers, SuffixedLabelsAndTriplesOfSoftKeys) {
    QvEngineObject* stg = root("stg");
    const std::string level = "_qvroot.stg.Light.Level";
    // Character n of the text picks the child "Level<n>_<character>", so "10110" labels Level1_1,
    // Level2_0 and so on. The other child of each pair is left untouched, as Level1_0 shows.
    EXPECT_EQ(DRAW_OSD_DrawSuffixedLabels(stg, "10110", 5, id_of(level), label("on")), 0);
    for (const char* child : {"Level1_1", "Level2_0", "Level3_1", "Level4_1", "Level5_0"})
        EXPECT_EQ(label_at("stg", level + "." + child), "on") << child;
    EXPECT_EQ(label_at("stg", level + ".Level1_0"), "");
    EXPECT_EQ(DRAW_OSD_DrawSuffixedLabels(stg, "2", 1, id_of(level), label("on")), 1);  // no such child

    // The flags stand for the left key, the right key and the centre key of the screen chosen by
    // the second argument, which runs from 0 to 2.
    EXPECT_EQ(DRAW_OSD_ShowTriple(stg, 0, 1, 0, 1), 0);
    EXPECT_TRUE(shown_at("stg", "_qvroot.stg.Area.SK1Text"));
    EXPECT_FALSE(shown_at("stg", "_qvroot.stg.Area.SK2Text"));
    EXPECT_TRUE(shown_at("stg", "_qvroot.stg.Area.SKCenterText"));
    EXPECT_EQ(DRAW_OSD_ShowTriple(stg, 2, 0, 0, 0), 0);
    EXPECT_FALSE(shown_at("stg", "_qvroot.stg.ExposureMode.SceneSK1Text"));
    EXPECT_EQ(DRAW_OSD_ShowTriple(stg, 3, 1, 1, 1), 1);
}

TEST_F(OsdDrawers, TheDatePageDrawsItsOrderFieldsAndSummerTime) {
    start_settings();
    QvEngineObject* stg = root("stg");
    const std::string date = "_qvroot.stg.Date.";
    DrawOsdDateEdit d{2011, 3, 5, 0, 7, 2, 1};
    // Order 2 puts the day first and uses a 24-hour clock, so hour 0 stays 0 and AmPm is hidden.
    // The leading zero is dropped in the first date field and in the hour, while month and minute
    // keep theirs.
    ASSERT_EQ(DRAW_OSD_DrawDateScreen(stg, &d), 0);
    EXPECT_EQ(label_at("stg", "_qvroot.stg.Date"), "dmy");
    EXPECT_FALSE(shown_at("stg", date + "DmyTxt_day.t1"));  // the first field's leading zero
    EXPECT_EQ(label_at("stg", date + "DmyTxt_day.t2"), "_5");
    // The t cells are numbered from the left, so this helper lists them backwards: "_3,_0" is
    // month 03 and "_1,_1,_0,_2" is the year 2011.
    EXPECT_EQ(cells("stg", date + "DmyTxt_mon", 2, "t"), "_3,_0");
    EXPECT_EQ(cells("stg", date + "DmyTxt_year", 4, "t"), "_1,_1,_0,_2");
    EXPECT_FALSE(shown_at("stg", date + "AmPm"));
    EXPECT_FALSE(shown_at("stg", date + "Hour.t1"));
    EXPECT_EQ(label_at("stg", date + "Hour.t2"), "_0");
    EXPECT_EQ(cells("stg", date + "Min", 2, "t"), "_7,_0");
    EXPECT_EQ(label_at("stg", date + "SummerTime"), "on");
    EXPECT_EQ(text_at("stg", date + "SummerTimeText"), u"Daylight Svg.:");
    EXPECT_EQ(text_at("stg", date + "DispTypeText"), u"Date Format:");
    EXPECT_EQ(text_at("stg", date + "FutterGuide"), u"\uEB06Select \uEB07Adjust");
    // Order 1 shows the month by name and uses a 12-hour clock, so hour 13 becomes 1 pm.
    d = DrawOsdDateEdit{2011, 12, 25, 13, 30, 1, 0};
    ASSERT_EQ(DRAW_OSD_DrawDateScreen(stg, &d), 0);
    EXPECT_EQ(label_at("stg", date + "MdyTxt_mon.t1_english"), "dec");
    EXPECT_EQ(label_at("stg", date + "AmPm.t2"), "pm");
    EXPECT_EQ(label_at("stg", date + "Hour.t2"), "_1");
    EXPECT_EQ(label_at("stg", date + "SummerTime"), "off");
    d.order = 0;
    d.hour = 0;
    ASSERT_EQ(DRAW_OSD_DrawDateScreen(stg, &d), 0);
    EXPECT_EQ(label_at("stg", date + "AmPm.t2"), "am");
    EXPECT_EQ(cells("stg", date + "Hour", 2, "t"), "_2,_1");  // 12 at midnight
    EXPECT_EQ(cells("stg", date + "YmdTxt_mon", 2, "t"), "_2,_1");
    d.hour = 24;
    EXPECT_EQ(DRAW_OSD_DrawDateScreen(stg, &d), 1);
    // The hour is made valid again first, so that the refusal can come from month 13 alone.
    d.hour = 1;
    d.month = 13;
    EXPECT_EQ(DRAW_OSD_DrawDateScreen(stg, &d), 1);
    EXPECT_EQ(DRAW_OSD_DrawDateOrder(3, stg), 1);
}

// ---- menu of the earlier design ------------------------------------------------------------------

TEST_F(OsdDrawers, TheEarlierMenusTabsAndPageTakeColourAndLabel) {
    QvEngineObject* menu = root("menu");
    // Tabs count from 0, so 2 is Icon3. The following arguments are visibility, the index of a
    // colour, 3 being orange, and the label.
    EXPECT_EQ(DRAW_OSD_DrawOldMenuTabIcon(menu, 2, 1, 3, label("on")), 0);
    QvEngineObject* icon = QvEngineMovie_findObject(menu, "_qvroot.menu.Tab.Icon3");
    EXPECT_EQ(label_of(icon), "on");
    EXPECT_EQ(rgb_of(icon), 0xFF6800u);
    EXPECT_TRUE(shown(icon));
    // Label 0 means that no label is set, so Number6 stays empty. Index 5 is the last tab, and 6
    // is refused.
    EXPECT_EQ(DRAW_OSD_DrawOldMenuTabNumber(menu, 5, 0, 0, 0), 0);
    EXPECT_EQ(label_of(QvEngineMovie_findObject(menu, "_qvroot.menu.Tab.Number6")), "");
    EXPECT_EQ(DRAW_OSD_DrawOldMenuTabNumber(menu, 6, 0, 0, 0), 1);
    EXPECT_EQ(DRAW_OSD_DrawOldMenuTabIcon(menu, 0, 0, 10, 0), 1);  // no such colour
    // Page 1 is the second layer, whose Base takes the label. The calls after it are refused for a
    // label the page does not accept and for a null root.
    EXPECT_EQ(DRAW_OSD_DrawOldMenuPage(menu, 1, 0, label("sub")), 0);
    EXPECT_EQ(label_of(QvEngineMovie_findObject(menu, "_qvroot.menu.Layer2.Base")), "sub");
    EXPECT_EQ(DRAW_OSD_DrawOldMenuPage(menu, 0, 0, 4742), 1);
    EXPECT_EQ(DRAW_OSD_DrawOldMenuPage(nullptr, 0, 0, 0), 1);
}

}  // namespace
