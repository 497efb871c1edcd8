// The recording help guide: the shooting tips of the mode-dial position, pages of a title, a
// heading and a description of up to six lines at a time, turned with LEFT and RIGHT and
// scrolled with UP and DOWN. The live view chose the guide index before it left; the list of
// every page (index 25) keeps its place across visits. Runs in tsk_app.
#include <cstdio>

#include "app/core/app/app.h"
#include "app/core/app/app_evth.h"
#include "app/core/app/app_status.h"
#include "app/core/app/app_view.h"
#include "app/core/app_log.h"
#include "app/evnt/evnt_mgr.h"
#include "app/ui/draw_osd.h"
#include "app/ui/rec/rec.h"
#include "app/ui/rec/rec_local.h"

namespace {
namespace rhg {

constexpr int32_t kAppTypeGuide = 34;
// kPages is sized by this count and page numbers are checked against it, so a page added to the
// table needs the count raised too. A row left out would compile and become a page with zero
// string ids.
constexpr uint32_t kPageCount = 86;
constexpr uint32_t kListCount = 26;
// Ends a page list and can't be mistaken for a page, since page numbers stay below kPageCount.
constexpr uint16_t kListEnd = 0xFFFF;
constexpr uint8_t kIndexAll = 25;
// scroll_range, shown_lines and the scroll bar all work from this height, so the text shown and
// the bar's thumb stay in step.
constexpr uint32_t kShownLines = 6;
// Upper bound, in 16-bit units, on how much of a description is read. line_count and shown_lines
// both stop there, so the scroll range doesn't count line breaks that shown_lines would never
// reach.
constexpr uint32_t kDescriptionMax = 1024;
constexpr uint32_t QVT_RHG_START = 17000;
constexpr int32_t kGuideView = 24;
constexpr uint16_t kStrPageCount = 1483, kStrBack = 702;
// The key lines: with the description's scrolling, and the turn alone.
constexpr uint16_t kStrKeysScroll = 2214, kStrKeys = 2215;

// One page as string ids. Pages refer to their texts by id only, and the strings are looked up at
// each draw.
struct RhgPage {
    uint16_t title, heading, description;
    // The key line is fixed per page and not worked out from the scroll range. A description that
    // grows past six lines scrolls anyway, but its row must name kStrKeysScroll for the key line
    // to say so.
    uint16_t keys = kStrKeys;
    uint16_t extra1 = 0, extra2 = 0;  // 0: the line stays empty
};

// {title, heading, description (0 none)[, key line, extra lines]} of pages 0-85.
constexpr RhgPage kPages[kPageCount] = {
    {1484, 1501, 1587, kStrKeysScroll}, {1484, 1502, 1588}, {1485, 1503, 1589}, {1485, 1504, 0}, {1485, 1505, 0},
    {1485, 1506, 0}, {1485, 1507, 0}, {1485, 1508, 0}, {1485, 1509, 0}, {1486, 1510, 1590, kStrKeysScroll},
    {1486, 1511, 0}, {1486, 1512, 0},
    {1486, 1513, 0}, {1486, 1514, 0}, {1486, 1515, 0}, {1486, 1516, 0}, {1486, 1517, 0}, {1486, 1518, 0},
    {1487, 1519, 0}, {1487, 1520, 0}, {1487, 1521, 0}, {1487, 1522, 0}, {1487, 1523, 0}, {1487, 1524, 0},
    {1488, 1525, 0}, {1488, 1526, 0}, {1488, 1527, 0}, {1488, 1528, 0}, {1489, 1529, 0}, {1489, 1530, 0},
    {1490, 1531, 1591}, {1490, 1532, 0}, {1490, 1533, 0}, {1490, 1534, 0}, {1490, 1535, 0}, {1490, 1536, 0},
    {1490, 1537, 0}, {1490, 1538, 0}, {1490, 1539, 0}, {1490, 1540, 0}, {1490, 1541, 0}, {1490, 1542, 0},
    {1490, 1543, 0}, {1491, 1544, 0}, {1491, 1545, 0}, {1491, 1546, 0}, {1491, 1547, 0}, {1492, 1548, 0, kStrKeys, 2216},
    {1492, 1549, 0, kStrKeys, 2216}, {1492, 1550, 0, kStrKeys, 2216}, {1493, 1551, 0}, {1493, 1552, 0}, {1493, 1553, 0}, {1493, 1554, 0},
    {1493, 1555, 0}, {1494, 1556, 1592}, {1494, 1557, 0}, {1494, 1558, 0}, {1494, 1559, 0}, {1494, 1560, 0},
    {1494, 1561, 0}, {1494, 1562, 0}, {1495, 1563, 0}, {1495, 1564, 0}, {1495, 1565, 0}, {1496, 1566, 0},
    {1497, 1567, 0}, {1497, 1568, 0}, {1497, 1569, 0}, {1497, 1570, 0}, {1497, 1571, 0}, {1497, 1572, 0},
    {1498, 1573, 1593}, {1498, 1574, 0}, {1498, 1575, 0}, {1498, 1576, 0}, {1498, 1577, 0}, {1498, 1578, 0},
    {1498, 1579, 0}, {1498, 1580, 0}, {1499, 1581, 0}, {1499, 1582, 0}, {1499, 1583, 0}, {1499, 1584, 0},
    {1499, 1585, 0}, {1500, 1586, 1594, kStrKeys, 2217, 2218},
};
// The page lists of guide indexes 0-25, each ended by kListEnd.
constexpr uint16_t kList0[] = {2, 3, 4, 5, 6, 7, 8, kListEnd};
constexpr uint16_t kList1[] = {72, 73, 74, 75, 76, 77, 78, 79, kListEnd};
constexpr uint16_t kList2[] = {30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, kListEnd};
constexpr uint16_t kList3[] = {9, 10, 11, 12, 13, 14, 15, 16, 17, kListEnd};
constexpr uint16_t kList4[] = {24, 25, 26, 27, kListEnd};
constexpr uint16_t kList5[] = {55, 56, 57, 58, 59, 60, 61, kListEnd};
constexpr uint16_t kList6[] = {66, 67, 68, 69, 70, 71, kListEnd};
constexpr uint16_t kList7[] = {18, 19, 20, 21, 22, 23, kListEnd};
constexpr uint16_t kList8[] = {43, 44, 45, 46, kListEnd};
// Same pages as kList1, but a separate array: a page added to one doesn't reach the other. The
// same goes for kList2 and kList10, kList3 and kList11, kList4 and kList12, kList5 and kList13.
constexpr uint16_t kList9[] = {72, 73, 74, 75, 76, 77, 78, 79, kListEnd};
constexpr uint16_t kList10[] = {30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, kListEnd};
constexpr uint16_t kList11[] = {9, 10, 11, 12, 13, 14, 15, 16, 17, kListEnd};
constexpr uint16_t kList12[] = {24, 25, 26, 27, kListEnd};
constexpr uint16_t kList13[] = {55, 56, 57, 58, 59, 60, 61, kListEnd};
constexpr uint16_t kList14[] = {80, 81, 82, 83, 84, kListEnd};
constexpr uint16_t kList15[] = {47, 48, 49, kListEnd};
constexpr uint16_t kList16[] = {62, 63, 64, kListEnd};
constexpr uint16_t kList17[] = {28, 29, kListEnd};
constexpr uint16_t kList18[] = {65, kListEnd};
// Lists 19 to 22 open with pages 0 and 1 and then string shorter lists together; this one takes
// the pages of kList0, kList7 and kList4. They hold copies, so a change to a short list has to be
// repeated here.
constexpr uint16_t kList19[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, kListEnd};
// Pages turn in list order, not by page number: after page 42 at position 14 comes page 9 at
// position 15.
constexpr uint16_t kList20[] = {0, 1, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 9, 10, 11, 12, 13, 14, 15, 16, 17, kListEnd};
constexpr uint16_t kList21[] = {0, 1, 24, 25, 26, 27, 62, 63, 64, 28, 29, 43, 44, 45, 46, 80, 81, 82, 83, 84, 47, 48, 49, kListEnd};
constexpr uint16_t kList22[] = {0, 1, 55, 56, 57, 58, 59, 60, 61, 66, 67, 68, 69, 70, 71, 85, 50, 51, 52, 53, 54, 65, kListEnd};
constexpr uint16_t kList23[] = {85, kListEnd};
constexpr uint16_t kList24[] = {50, 51, 52, 53, 54, kListEnd};
// Pages 0 to 85 in order, so in this list the position equals the page number.
constexpr uint16_t kList25[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63, 64, 65, 66, 67, 68, 69, 70, 71, 72, 73, 74, 75, 76, 77, 78, 79, 80, 81, 82, 83, 84, 85, kListEnd};
// The guide index selects the entry, so the order here is fixed. With the size given, a missing
// entry would compile and leave a null list at the end.
constexpr const uint16_t* kLists[kListCount] = {kList0, kList1, kList2, kList3, kList4, kList5, kList6, kList7, kList8, kList9, kList10, kList11, kList12, kList13, kList14, kList15, kList16, kList17, kList18, kList19, kList20, kList21, kList22, kList23, kList24, kList25};

// What is on screen. list points at one of the constant lists and isn't owned; position stays
// below the list's length, never on its end mark; first_line stays between 0 and range. The
// defaults already give a valid page, the first of kList0.
struct GuideState {
    const uint16_t* list = kLists[0];
    uint32_t position = 0;
    uint32_t first_line = 0;
    uint32_t range = 0;
};
GuideState s_guide;
// Kept outside GuideState because guide_init resets that whole structure on each entry.
uint32_t s_all_position = 0;  // the place in the list of every page, kept across visits

// The end mark isn't counted: kList15 with 47, 48, 49 gives 3.
uint32_t list_length(const uint16_t* list) {
    uint32_t n = 0;
    while (list[n] != kListEnd) ++n;
    return n;
}
uint16_t current_page() { return s_guide.list[s_guide.position]; }

// Counts line breaks plus one, so "a\nb" is two lines and a trailing break adds an empty third.
// Null or empty text has no lines.
uint32_t line_count(const uint16_t* text) {
    if (text == nullptr || text[0] == 0) return 0;
    uint32_t lines = 1;
    for (uint32_t i = 0; text[i] != 0 && i < kDescriptionMax; ++i)
        if (text[i] == '\n') ++lines;
    return lines;
}

// The scroll range of the page: the description's lines beyond the six shown. A page without
// a description has none (rather than keep the range of the page shown before).
uint32_t scroll_range(uint16_t page) {
    if (page >= kPageCount || kPages[page].description == 0) return 0;
    uint32_t lines = line_count(DRAW_OSD_GetString(kPages[page].description, 1));
    return lines >= kShownLines + 1 ? lines - kShownLines : 0;
}

// Must run after position is set and before the redraw, as the range is read from the new page. A
// new page starts at its top line; without that reset a first_line from a longer description could
// lie beyond the new range.
void page_changed() {
    if (app_Rec_GetHelpGuideIndex() == kIndexAll) s_all_position = s_guide.position;
    s_guide.first_line = 0;
    s_guide.range = scroll_range(current_page());
}

// ---- drawing ----------------------------------------------------------------------------------------

struct GuideIds {
    // guide_ids fills these by position, so the order here and the order of the registrations
    // there must change together.
    uint32_t title, heading, count, keys, description, scroll_bar, scroll, extra1, extra2, soft_key;
};
// The paths are registered once, on the first call, and the ids are reused by later draws.
const GuideIds& guide_ids() {
    static const GuideIds ids = {
        DRAW_OSD_RegisterPath("_qvroot.rhg.Title"),       DRAW_OSD_RegisterPath("_qvroot.rhg.Heading"),
        DRAW_OSD_RegisterPath("_qvroot.rhg.Count"),       DRAW_OSD_RegisterPath("_qvroot.rhg.Keys"),
        DRAW_OSD_RegisterPath("_qvroot.rhg.Description"), DRAW_OSD_RegisterPath("_qvroot.rhg.ScrollBar"),
        DRAW_OSD_RegisterPath("_qvroot.rhg.ScrollBar.Scroll"), DRAW_OSD_RegisterPath("_qvroot.rhg.Extra1"),
        DRAW_OSD_RegisterPath("_qvroot.rhg.Extra2"),      DRAW_OSD_RegisterPath("_qvroot.rhg.SoftKey"),
    };
    return ids;
}
// An extra line's text; none leaves the line empty (not the previous page's).
const uint16_t* extra_text(uint16_t id) { return id != 0 ? DRAW_OSD_GetString(id, 1) : nullptr; }

// Writes one text object of the guide. Null or empty text is sent as a single space, so the object
// is still written and the text of the page before is replaced. A nonzero result means failure,
// and draw_page collects these.
int32_t put(QvEngineObject* root, uint32_t id, const uint16_t* text, uint32_t colour) {
    static const uint16_t kEmpty[] = {' ', 0};
    DrawOsdTextReq request{};
    request.root = root;
    request.object_id = id;
    request.text = text != nullptr && text[0] != 0 ? text : kEmpty;
    request.colour = colour;
    request.horizontal = 1;
    return DRAW_OSD_SetText(&request);
}

// Lines first_line .. first_line + 5 of the description.
void shown_lines(const uint16_t* text, uint32_t first, uint16_t* out, uint32_t capacity) {
    uint32_t line = 0, n = 0;
    // The n + 1 test keeps one unit free for the closing zero, so the text is cut to fit rather
    // than written past the buffer.
    for (uint32_t i = 0; text != nullptr && text[i] != 0 && i < kDescriptionMax && n + 1 < capacity; ++i) {
        if (text[i] == '\n') {
            ++line;
            if (line >= first + kShownLines) break;
            if (line <= first) continue;
        }
        if (line >= first) out[n++] = text[i];
    }
    out[n] = 0;
}

// Draws the whole page afresh from s_guide and changes none of it, so handlers update the state
// first and then call this. Returns 0 when the texts were set, and 1 if the view had no root or a
// text failed.
int32_t draw_page() {
    QvEngineObject* root = view_PushScenario(kGuideView);
    int32_t rc = 1;
    if (root != nullptr) {
        // Frame 2 is the guide's visible frame; clear_page goes back to frame 1.
        QvEngineObjectEntity_gotoFrame(root, 2);
        const GuideIds& ids = guide_ids();
        uint16_t page = current_page();
        // A page number outside the table falls back to page 0 instead of reading past kPages.
        const RhgPage& p = kPages[page < kPageCount ? page : 0];
        rc = put(root, ids.title, DRAW_OSD_GetString(p.title, 1), 6);
        rc |= put(root, ids.heading, DRAW_OSD_GetString(p.heading, 1), 1);
        char position[8], total[8];
        // Positions count from 0 but are shown from 1: position 0 of kList0 gives "1" and "7".
        std::snprintf(position, sizeof position, "%u", s_guide.position + 1);
        std::snprintf(total, sizeof total, "%u", list_length(s_guide.list));
        uint16_t count[48] = {};
        // If the count can't be formatted, its text is left as it was and the draw still counts as
        // a success.
        if (DRAW_OSD_FormatStringAscii(kStrPageCount, position, total, "", sizeof count, count) == 0) {
            rc |= put(root, ids.count, count, 1);
        }
        // Starts zeroed, so a page without a description hands put an empty text and the old
        // description is blanked.
        uint16_t lines[kDescriptionMax + 1] = {};
        if (p.description != 0) shown_lines(DRAW_OSD_GetString(p.description, 1), s_guide.first_line, lines, kDescriptionMax);
        rc |= put(root, ids.description, lines, 1);
        rc |= put(root, ids.keys, DRAW_OSD_GetString(p.keys, 1), 1);
        rc |= put(root, ids.soft_key, DRAW_OSD_GetString(kStrBack, 1), 1);
        // The scroll bar: the six lines shown of the description's six and its scroll range.
        DRAW_OSD_ShowTree(root, ids.scroll_bar);
        // Total, first and last line shown. With range 3 and first_line 1 that is 9, 1 and 6; with
        // range 0 it is 6, 0 and 5, a thumb over the full bar.
        DrawOsdScrollReq bar{root, s_guide.range + kShownLines, s_guide.first_line, s_guide.first_line + kShownLines - 1,
                             ids.scroll};
        // The bar is a movie of its own: on the page's first frame its thumb may not be on
        // stage yet, and the next draw places it.
        DRAW_OSD_DrawScrollBar(&bar);
        rc |= put(root, ids.extra1, extra_text(p.extra1), 1);
        rc |= put(root, ids.extra2, extra_text(p.extra2), 1);
        rc = rc != 0 ? 1 : 0;
    }
    // Outside the root test, so the push is matched by a pop even when there was no root.
    view_PopScenario();
    return rc;
}

int32_t clear_page() {
    QvEngineObject* root = view_PushScenario(kGuideView);
    if (root != nullptr) QvEngineObjectEntity_gotoFrame(root, 1);
    view_PopScenario();
    return 0;
}

// ---- states 9001, 9002 --------------------------------------------------------------------------------

int32_t guide_init(const EvthContext* ctx) {
    // State 9001 only prepares s_guide; the first draw comes with the entry of state 9002, which
    // relies on this having run. An index outside the table falls back to kList0.
    uint8_t index = app_Rec_GetHelpGuideIndex();
    s_guide = GuideState{};
    s_guide.list = kLists[index < kListCount ? index : 0];
    // Only the full list resumes at its old place; the others open at their first page. The saved
    // position is checked against the length before it is used as an index.
    if (index == kIndexAll && s_all_position < list_length(s_guide.list)) s_guide.position = s_all_position;
    s_guide.range = scroll_range(current_page());
    return evth_Post(ctx, QVT_RHG_START);
}
int32_t guide_draw(const EvthContext*) { return draw_page(); }

// The key's sound of the guide's screen (18) for the key kind.
constexpr uint32_t kKeySound = 18;
constexpr uint32_t kKindPlay = 0, kKindBack = 1, kKindUp = 4, kKindDown = 5, kKindLeft = 6, kKindRight = 7,
                   kKindSlideshow = 14, kKindMenu = 18;
// The page drawn again after a change: the key sounds only when it was drawn.
int32_t redraw(uint32_t kind) {
    const int32_t rc = draw_page();
    if (rc == 0) APP_SetDlgKeyMask(kKeySound, kind);
    return rc;
}

// At the top line nothing moves, but the page is still drawn and the key still sounds. scroll_down
// does the same at the end of its range.
int32_t scroll_up(const EvthContext*) {
    if (s_guide.range != 0 && s_guide.first_line != 0) --s_guide.first_line;
    return redraw(kKindUp);
}
int32_t scroll_down(const EvthContext*) {
    if (s_guide.first_line < s_guide.range) ++s_guide.first_line;
    return redraw(kKindDown);
}
int32_t next_page(const EvthContext*) {
    // Looks one entry ahead for the end mark and wraps to the first page. In a list of one page,
    // such as kList18, this stays at position 0.
    s_guide.position = s_guide.list[s_guide.position + 1] == kListEnd ? 0 : s_guide.position + 1;
    page_changed();
    return redraw(kKindRight);
}
int32_t previous_page(const EvthContext*) {
    // Wraps from the first page to the last: in kList0, position 0 goes to 6, which is page 8.
    s_guide.position = s_guide.position == 0 ? list_length(s_guide.list) - 1 : s_guide.position - 1;
    page_changed();
    return redraw(kKindLeft);
}

// Shared way back to recording. The page is cleared before the transition is requested, and stays
// cleared if the request fails and 1 is returned.
int32_t leave_to(int32_t info) {
    clear_page();
    return APP_TransToRec(info) == 0 ? 0 : 1;
}
int32_t back(const EvthContext*) { return leave_to(0); }
// Same exit as back, with the key sound added; the sound is set whether or not the transition was
// accepted.
int32_t back_key(const EvthContext*) {
    const int32_t rc = leave_to(0);
    APP_SetDlgKeyMask(kKeySound, kKindBack);
    return rc;
}
int32_t lens(const EvthContext*) { return leave_to(5); }
// Playback on an external output draws its first screen again (screen-state bit 31).
int32_t to_play(int32_t info, uint32_t kind) {
    clear_page();
    if (APP_GetOutputSignalType() != 0) APP_SetScreenStateBit(kScreenBit31, 1);
    const int32_t rc = APP_TransToPlay(info) == 0 ? 0 : 1;
    APP_SetDlgKeyMask(kKeySound, kind);
    return rc;
}
int32_t play(const EvthContext*) { return to_play(0, kKindPlay); }
int32_t slideshow(const EvthContext*) { return to_play(27, kKindSlideshow); }
int32_t cec_menu(const EvthContext*) {
    clear_page();
    APP_TransToMenu(3);
    APP_SetDlgKeyMask(kKeySound, kKindMenu);
    return 0;
}
int32_t usb_in(const EvthContext*) {
    clear_page();
    APP_TransToUsbWrap();
    return 0;
}
int32_t usb_out(const EvthContext*) {
    EVNT_MGR_SetAppChangeStatus(2, 0);
    APP_SetJackFlag(0);
    APP_RequestUsbOutMode();
    return 0;
}
int32_t power_off(const EvthContext*) {
    clear_page();
    // Set before the transition is requested, so the value is in place when the power-off request
    // is made.
    APP_SetTopNextAppType(10);
    return APP_TransToPowerOff() == 0 ? 0 : 1;
}
int32_t movie_key(const EvthContext*) {
    clear_page();
    APP_TransToRecLv7();
    return 0;
}
int32_t repair(const EvthContext*) {
    clear_page();
    APP_TransToRepair(APP_GetTransInfoRepair());
    return 0;
}

constexpr EvthHandlerRow k9001[] = {{QVT_ENTRY, guide_init}};
// The remote control's keys (an external output's): the joystick turns and scrolls like the
// cursor keys, its centre, MENU and DELETE close the guide like SET, MENU and DEL.
constexpr uint32_t kRmcnMenu = 3713, kRmcnDelete = 3714, kRmcnCentre = 3715, kRmcnUp = 3716, kRmcnDown = 3718,
                   kRmcnLeft = 3720, kRmcnRight = 3722;
// Several event codes share a handler: 3121, 3123, 3402 and the remote's up key all scroll up.
// QVT_KEY_S1_ON and 3901 use back and so close without a key sound, while MENU, DEL and SET use
// back_key.
constexpr EvthHandlerRow k9002[] = {
    {kRmcnUp, scroll_up},    {kRmcnDown, scroll_down}, {kRmcnLeft, previous_page}, {kRmcnRight, next_page},
    {kRmcnMenu, back_key},   {kRmcnDelete, back_key},  {kRmcnCentre, back_key},
    {QVT_ENTRY, guide_draw}, {3121, scroll_up},     {3123, scroll_up},     {3402, scroll_up},   {3124, scroll_down},
    {3126, scroll_down},     {3401, scroll_down},   {3127, previous_page}, {3129, previous_page}, {3130, next_page},
    {3132, next_page},       {QVT_KEY_S1_ON, back}, {3901, back},          {QVT_KEY_MENU, back_key}, {QVT_KEY_DEL, back_key},
    {QVT_KEY_SET, back_key}, {QVT_KEY_PLAY, play},  {4181, play},          {QVT_KEY_RMCN_PLAY, play}, {3708, slideshow},
    {3761, cec_menu},
    {3762, cec_menu},        {QVT_USB_IN, usb_in},  {QVT_USB_OUT, usb_out}, {3371, lens},       {3381, lens},
    {3382, lens},            {QVT_SW_PWER_OFF, power_off}, {4041, power_off}, {3903, movie_key}, {4310, repair},
};
constexpr EvthHandlerTable kT9001 = evth_Table(k9001), kT9002 = evth_Table(k9002);
// The row with a null table ends the list; new states go before it.
const EvthStateRow kGuideStates[] = {{9001, &kT9001}, {9002, &kT9002}, {0, nullptr}};

}  // namespace rhg
}  // namespace

int32_t evth_RhgListener(void* user, QvEngineContext* engine, int32_t count, const QvEvent* event, void* user2) {
    return evth_StateDispatch(user, engine, count, event, user2, rhg::kGuideStates, rhg::kAppTypeGuide, 1);
}

// Also forgets the place in the full list, which guide_init on its own preserves.
void app_Rec_HelpGuideInit() {
    rhg::s_guide = rhg::GuideState{};
    rhg::s_all_position = 0;
}

// Counts from 0 within the current list, unlike the number drawn on screen.
uint32_t app_Rec_HelpGuidePosition() { return rhg::s_guide.position; }
uint32_t app_Rec_HelpGuidePage() { return rhg::current_page(); }
// Returns the top line shown; range may be null when the caller doesn't need it. A range of 0
// means there is nothing to scroll.
uint32_t app_Rec_HelpGuideScroll(uint32_t* range) {
    if (range != nullptr) *range = rhg::s_guide.range;
    return rhg::s_guide.first_line;
}
