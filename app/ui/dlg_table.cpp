// The dialog module's tables: DlgConvTbl (252 rows in 16 id groups), FnGuideConvTbl (the
// function guides of groups 1-21), and the per-dialog rows of the listener and the view: the
// sound class of a dialog type, the soft-key labels of a type, the APO rows and the dialog
// icons.
#include <array>
#include <cstddef>

#include "app/ui/dlg_internal.h"
#include "app/ui/dlg_tables.h"

namespace {

// Builds the 252 dialog rows at compile time from inclusive id ranges and finds them at run time
// by splitting an id into a high byte (group) and a low byte (index). Small functions each derive
// one value of a row from its id; row_of joins them, make_rows packs the rows group after group,
// and kGroupStarts records where a group begins. The other functions answer questions about sound,
// soft keys, focus, auto power off and icons, mostly by type, with the id deciding for type 12.
// All data is constant, so calls need no set order.
struct Span {
    uint16_t first, last;
};

// N is deduced from the array, so a list can grow without a separate length to maintain. Both ends
// count: {259, 261} holds 259, 260 and 261, and a single id is written with equal ends.
template <size_t N>
constexpr bool in_spans(const Span (&spans)[N], uint16_t id) {
    for (const Span& s : spans)
        if (id >= s.first && id <= s.last) return true;
    return false;
}

// ---- the id groups -----------------------------------------------------------------------------

struct Group {
    // Must stay the group's position in kGroups times 256. make_rows derives ids from this field
    // while dlg_GetConvRow takes the group from the id's high byte, so a mismatch would hand out
    // the row of another id.
    uint16_t first;
    uint16_t count;
};
// The position in the array is the group number, so entries cannot be reordered or dropped. The
// counts add up to kRowCount; adding an id means raising a count and kRowCount together.
constexpr Group kGroups[16] = {{0, 3},     {256, 27},  {512, 14},  {768, 18},  {1024, 18}, {1280, 34},
                               {1536, 9},  {1792, 17}, {2048, 2},  {2304, 23}, {2560, 7},  {2816, 8},
                               {3072, 32}, {3328, 35}, {3584, 4},  {3840, 1}};
constexpr size_t kRowCount = 252;

// ---- types ---------------------------------------------------------------------------------------

constexpr Span kType0[] = {{257, 257}, {259, 261}, {264, 265}, {271, 271}, {274, 277}, {2819, 2821}};
constexpr Span kType1[] = {{0, 2},       {262, 263},   {266, 266},   {268, 269},   {273, 273},   {281, 281},
                           {513, 514},   {516, 518},   {520, 520},   {522, 522},   {524, 525},   {770, 774},
                           {776, 776},   {779, 782},   {784, 785},   {1024, 1027}, {1029, 1041}, {1283, 1283},
                           {1286, 1286}, {1289, 1291}, {1293, 1293}, {1306, 1306}, {1795, 1795}, {1798, 1799},
                           {1801, 1801}, {1803, 1803}, {2048, 2049}, {2304, 2304}, {2308, 2308}, {2311, 2311},
                           {2313, 2314}, {2316, 2316}, {2319, 2320}, {2323, 2324}, {2561, 2566}, {2816, 2818},
                           {2822, 2823}, {3077, 3078}, {3084, 3087}, {3103, 3103}, {3344, 3344}, {3347, 3349},
                           {3584, 3587}, {3840, 3840}};
constexpr Span kType2[] = {{258, 258},   {270, 270},   {272, 272},   {278, 280},   {777, 778},   {783, 783},
                           {1028, 1028}, {1287, 1287}, {1292, 1292}, {1309, 1309}, {1796, 1796}, {2306, 2307},
                           {2309, 2310}, {2312, 2312}, {2315, 2315}, {2317, 2318}, {2325, 2326}, {3092, 3092},
                           {3095, 3102}, {3329, 3330}, {3332, 3332}, {3338, 3339}, {3341, 3342}, {3345, 3346},
                           {3351, 3354}, {3356, 3360}};
constexpr Span kType3[] = {{1285, 1285}, {1288, 1288}, {1295, 1296}, {1299, 1300}, {1792, 1794}, {1797, 1797},
                           {1805, 1806}, {2305, 2305}, {3072, 3076}, {3079, 3083}, {3088, 3091}, {3093, 3093}};
constexpr Span kType5[] = {{2321, 2322}};
constexpr Span kType6[] = {{1302, 1303}, {2560, 2560}};
constexpr Span kType8[] = {{1280, 1280}};
constexpr Span kType9[] = {{1536, 1540}, {1544, 1544}};
constexpr Span kType10[] = {{1304, 1305}, {1541, 1543}};
constexpr Span kType11[] = {{282, 282}};
constexpr Span kType12[] = {{256, 256},   {512, 512},   {768, 769},   {1281, 1282}, {1284, 1284}, {1294, 1294},
                            {1297, 1298}, {1800, 1800}, {1802, 1802}, {1807, 1808}, {3328, 3328}, {3331, 3331},
                            {3333, 3337}, {3340, 3340}, {3343, 3343}, {3350, 3350}};
constexpr Span kType13[] = {{1804, 1804}};
constexpr Span kType14[] = {{3094, 3094}};
constexpr Span kType15[] = {{515, 515}, {521, 521}, {523, 523}, {775, 775}};
constexpr Span kType16[] = {{519, 519}};
constexpr Span kType18[] = {{1307, 1308}};
constexpr Span kType19[] = {{267, 267}};
constexpr Span kType20[] = {{1310, 1311}};
constexpr Span kType21[] = {{1301, 1301}};
constexpr Span kType22[] = {{3355, 3355}, {3361, 3362}};
constexpr Span kType23[] = {{1312, 1313}};

// Tests the lists in ascending type order and takes the first hit, so an id entered in two lists
// would silently get the lower type. An id moved to another type has to leave its old list.
constexpr uint32_t type_of(uint16_t id) {
    if (in_spans(kType0, id)) return 0;
    if (in_spans(kType1, id)) return 1;
    if (in_spans(kType2, id)) return 2;
    if (in_spans(kType3, id)) return 3;
    if (in_spans(kType5, id)) return 5;
    if (in_spans(kType6, id)) return 6;
    if (in_spans(kType8, id)) return 8;
    if (in_spans(kType9, id)) return 9;
    if (in_spans(kType10, id)) return 10;
    if (in_spans(kType11, id)) return 11;
    if (in_spans(kType12, id)) return 12;
    if (in_spans(kType13, id)) return 13;
    if (in_spans(kType14, id)) return 14;
    if (in_spans(kType15, id)) return 15;
    if (in_spans(kType16, id)) return 16;
    if (in_spans(kType18, id)) return 18;
    if (in_spans(kType19, id)) return 19;
    if (in_spans(kType20, id)) return 20;
    if (in_spans(kType21, id)) return 21;
    if (in_spans(kType22, id)) return 22;
    if (in_spans(kType23, id)) return 23;
    // Also catches a new id that was added to kGroups but to no list: it would get type 4 and with
    // it the three soft keys 712, 975 and 701.
    return 4;  // the rows the lists above do not name
}

// ---- time-outs, classes, cursors, icons ------------------------------------------------------------

constexpr Span kTimeout2000[] = {
    {1, 1},       {266, 269},   {281, 281},   {513, 514},   {516, 518},   {520, 520},   {522, 522},
    {524, 525},   {772, 774},   {776, 776},   {779, 782},   {785, 785},   {1024, 1027}, {1029, 1030},
    {1032, 1036}, {1283, 1283}, {1286, 1286}, {1289, 1291}, {1293, 1293}, {1306, 1306}, {1795, 1795},
    {1798, 1799}, {1801, 1801}, {1803, 1803}, {2304, 2304}, {2308, 2308}, {2311, 2311}, {2313, 2314},
    {2316, 2316}, {2319, 2320}, {2323, 2324}, {2561, 2561}, {2566, 2566}, {2816, 2818}, {2821, 2823},
    {3103, 3103}, {3344, 3344}, {3347, 3349}, {3585, 3586}, {3840, 3840}};

// The fixed ranges are tested before the list. Group 6 (1536 to 1544) gets 300 as a whole; 2562 to
// 2565 have their own long values, while their neighbours 2561 and 2566 come from the list with
// 2000. An id in none of them gets 0.
constexpr uint32_t timeout_of(uint16_t id) {
    if (id >= 1536 && id <= 1544) return 300;
    if (id == 2562) return 10000;
    if (id >= 2563 && id <= 2565) return 300000;
    return in_spans(kTimeout2000, id) ? 2000 : 0;
}

constexpr Span kClass2[] = {{256, 257}, {262, 263}, {268, 269}, {273, 273}, {276, 276}, {278, 281},
                            {512, 513}, {518, 519}, {524, 525}, {1537, 1538}};
constexpr Span kClass3[] = {{258, 260}, {264, 266}, {514, 516}, {520, 522}};
constexpr Span kClass4[] = {{267, 267}, {277, 277}, {523, 523}, {785, 785}};

// The first match decides. For example 519 lies in {518, 519} and gets 2, 523 is left out of {520,
// 522} and gets 4, and 1024 is in no list and gets 0.
constexpr uint32_t class_of(uint16_t id) {
    if (id <= 2) return 1;
    if (in_spans(kClass2, id)) return 2;
    if (in_spans(kClass3, id)) return 3;
    if (in_spans(kClass4, id)) return 4;
    if (id == 770) return 5;
    if (id == 768 || id == 769) return 6;
    return 0;
}

// The number is the choice that starts selected, counted from 1. A 0 leaves it to draw_cursor,
// which then starts at choice 1.
constexpr uint32_t initial_cursor_of(uint16_t id) {
    if (id >= 1301 && id <= 1303) return 2;
    if (id == 1312 || id == 1313) return 1;
    return 0;
}

constexpr Span kIcon1[] = {{261, 261}, {770, 771}, {2048, 2049}, {3584, 3584}};
constexpr Span kIcon0[] = {{0, 0},       {258, 260},   {264, 267},   {271, 272},   {274, 276},   {768, 769},
                           {777, 785},   {1026, 1027}, {1029, 1030}, {1036, 1036}, {1280, 1280}, {1282, 1283},
                           {1285, 1293}, {1295, 1295}, {1301, 1301}, {1306, 1306}, {1536, 1536}, {1539, 1539},
                           {1793, 1793}, {1805, 1805}, {2817, 2817}, {2822, 2823}, {3328, 3359}, {3361, 3361},
                           {3585, 3586}};

// These are the table's own icon codes; icon_for_view translates them before drawing, swapping 1
// and 2.
constexpr uint32_t icon_of(uint16_t id) {
    if (in_spans(kIcon1, id)) return 1;
    if (id == 3587) return 3;
    if (in_spans(kIcon0, id)) return 0;
    // The default is a real icon code and not "none". 3360 shows it: it falls between {3328, 3359}
    // and {3361, 3361}, gets 2 here and reaches the drawing layer as 1.
    return 2;
}

// ---- factors -------------------------------------------------------------------------------------

constexpr Span kMediaErr[] = {{257, 257}, {262, 263}, {268, 269}, {273, 273}, {513, 513}, {518, 519}, {524, 524}};
constexpr Span kMediaWarning[] = {{256, 256}, {258, 260}, {264, 265}, {267, 267}, {270, 271}, {274, 275},
                                  {278, 279}, {512, 512}, {514, 515}, {520, 521}, {523, 523}};
constexpr Span kRelLock[] = {{768, 769}, {774, 776}};
constexpr Span kPrintNormal[] = {{2304, 2307}, {2309, 2309}};

// Single ids are settled in the switch, ranges after it. 2308 needs its own case because it sits
// in the gap of kPrintNormal and below the error range that starts at 2310; without the case it
// would end as DLG_FACTOR_NORMAL.
constexpr uint32_t factor_of(uint16_t id) {
    switch (id) {
        case 2818: return DLG_FACTOR_ERR_2818;
        case 2817: return DLG_FACTOR_ERR_2817;
        case 2816: return DLG_FACTOR_ERR_2816;
        case 2: return DLG_FACTOR_ERR_2;
        case 0: case 1: return DLG_FACTOR_ERR_0;
        case 2308: return DLG_FACTOR_PRINTWARNING;
        default: break;
    }
    if (id == 2048 || id == 2049) return DLG_FACTOR_USB;
    if (id >= 2310 && id <= 2326) return DLG_FACTOR_PRINTERR;
    if (id >= 2819 && id <= 2823) return DLG_FACTOR_CARDERR;
    if (in_spans(kRelLock, id)) return DLG_FACTOR_RELLOCK;
    if (in_spans(kMediaErr, id)) return DLG_FACTOR_MEDIAERR;
    if (in_spans(kMediaWarning, id)) return DLG_FACTOR_MEDIAWARNING;
    if (in_spans(kPrintNormal, id)) return DLG_FACTOR_PRINTNORMAL;
    return DLG_FACTOR_NORMAL;
}

// ---- button labels and titles --------------------------------------------------------------------

constexpr uint16_t kButtons1301[2] = {708, 712};
constexpr uint16_t kButtonsExec[2] = {975, 712};
// A 0 means no second button; draw_dialog then leaves that button's text empty.
constexpr uint16_t kButtonsOk[2] = {1016, 0};
// The first word is the template and the other two are its arguments: draw_dialog formats string
// 648 with strings 1835 and 1595 when the row's title_flag is 1.
constexpr uint16_t kTitleVersion[3] = {648, 1835, 1595};

// A pointer here is not enough to show buttons: draw_dialog also requires type 6 or 21 to 23. The
// arrays have static storage, so their addresses can be stored in the constant rows.
constexpr const uint16_t* buttons_of(uint16_t id) {
    if (id == 1301) return kButtons1301;
    if (id == 1302 || id == 1303 || id == 1312 || id == 1313 || id == 2560 || (id >= 3072 && id <= 3103)) return kButtonsExec;
    if (id == 3355 || id == 3361 || id == 3362) return kButtonsOk;
    return nullptr;
}

constexpr const uint16_t* title_of(uint16_t id) {
    return id == 2560 || (id >= 3072 && id <= 3103) ? kTitleVersion : nullptr;
}

// Scans kDlgMessages and takes the first row for the id. Several dialogs may share a text, as 256
// and 512 share 2243.
constexpr uint32_t text_of(uint16_t id) {
    for (const DlgMessageRow& row : kDlgMessages)
        if (row.dialog == id) return row.string;
    // draw_dialog reads 0 as "no message" and skips composing one.
    return 0;
}

// The initialiser is positional, so the order of the values has to follow the members of
// DlgConvRow. Several members are plain integers, and swapping two of them would still compile.
constexpr DlgConvRow row_of(uint16_t id) {
    return DlgConvRow{type_of(id), text_of(id), buttons_of(id), title_of(id), icon_of(id), 0, initial_cursor_of(id),
                      timeout_of(id), class_of(id), factor_of(id)};
}

// n runs on across the groups, which leaves no holes between them: group 0 fills rows 0 to 2 and
// id 256 lands in row 3. Because the result is a constant expression, writing past kRowCount stops
// the build.
constexpr std::array<DlgConvRow, kRowCount> make_rows() {
    std::array<DlgConvRow, kRowCount> rows{};
    size_t n = 0;
    for (const Group& g : kGroups)
        for (uint16_t i = 0; i < g.count; ++i) rows[n++] = row_of(static_cast<uint16_t>(g.first + i));
    return rows;
}

constexpr std::array<DlgConvRow, kRowCount> kRows = make_rows();

// Repeats the packing order of make_rows as running sums: the counts 3, 27, 14 give the starts 0,
// 3, 30, 44. Both functions have to walk kGroups in the same order.
constexpr std::array<size_t, 16> make_group_starts() {
    std::array<size_t, 16> starts{};
    size_t n = 0;
    for (size_t g = 0; g < 16; ++g) {
        // Stored before the count is added, so a start is the sum of the earlier groups without
        // its own.
        starts[g] = n;
        n += kGroups[g].count;
    }
    return starts;
}
constexpr std::array<size_t, 16> kGroupStarts = make_group_starts();

// ---- function guides -----------------------------------------------------------------------------

// The guide ids of groups 1-21 ({first, count} by group; group 0 has none).
constexpr Group kGuideGroups[22] = {{0, 0},     {256, 14},  {512, 9},   {768, 7},   {1024, 7},  {1280, 21},
                                    {1536, 4},  {1792, 4},  {2048, 10}, {2304, 17}, {2560, 5},  {2816, 3},
                                    {3072, 2},  {3328, 2},  {3584, 20}, {3840, 6},  {4096, 6},  {4352, 4},
                                    {4608, 5},  {4864, 4},  {5120, 40}, {5376, 40}};
// The guides' frame kinds and texts are data of the string tables that this build does not
// have: every row is the message-only frame without texts.
constexpr DlgGuideRow kGuideRow{0, 0, 0, 0};

}  // namespace

// Catches the case the array bound cannot: counts that add up to less than 252 would leave zeroed
// rows at the end. Here the last group starts at 251 and holds one row.
static_assert(kGroupStarts[15] + kGroups[15].count == kRowCount, "the groups hold the 252 rows");

// Worked example: 2563 is 0x0A03, so group 10 and index 3; group 10 starts at 165, which gives row
// 168. The pointer refers to static data and stays valid.
const DlgConvRow* dlg_GetConvRow(uint16_t dialog_id) {
    uint32_t group = dialog_id >> 8;
    uint32_t index = dialog_id & 0xFF;
    // The group is tested first because it indexes kGroups in the second test. Ids in the gaps
    // give null: 3 has group 0, whose indexes end at 2.
    if (group >= 16 || index >= kGroups[group].count) return nullptr;
    return &kRows[kGroupStarts[group] + index];
}

// All valid guide ids share one row, so the result mainly tells whether the id exists. 5159 (group
// 20, index 39) is found; 5160 gives null.
const DlgGuideRow* dlg_GetGuideRow(uint16_t guide_id) {
    uint32_t group = guide_id >> 8;
    uint32_t index = guide_id & 0xFF;
    if (group == 0 || group >= 22 || index >= kGuideGroups[group].count) return nullptr;
    return &kGuideRow;
}

// ---- the listener's and the view's per-type rows ----------------------------------------------------

int32_t dlg_SoundClass(uint32_t type, uint16_t dialog_id) {
    // Types 0-21; 12 is chosen by id below; 22 and 23 have no entry.
    static const int32_t kByType[22] = {0, 0, 33, 34, 36, 0, 37, 38, 0, 0, 39, 46, 0, 33, 45, 0, 0, 0, 47, 31, 40, 33};
    // Overrides the table, whose entry for type 8 is 0.
    if (type == 8) return 34;
    // Type 12 has to be settled before the table is read, since its entry there is only a
    // placeholder 0. An id without a case gets 34, for example 256 or 3334.
    if (type == 12) {
        switch (dialog_id) {
            case 3328: case 3331: case 3333: case 3335: case 3337: case 3340: case 3343: return 33;
            case 1297: case 1298: case 1800: case 1802: case 1807: case 1808: return 47;
            case 3350: return 0;
            default: return 34;
        }
    }
    // The bound keeps types 22 and 23, and larger values, from reading past the 22 entries.
    return type < 22 ? kByType[type] : 0;
}

// Returns a pointer to three ids on all paths, so callers can read it without a null test; 0 in a
// place means no label there. The rows are static and may be kept.
const uint16_t* dlg_SoftKeyRow(uint32_t type, uint16_t dialog_id) {
    static const uint16_t kNone[3] = {0, 0, 0};
    static const uint16_t kRow1[3] = {0, 0, 0};
    static const uint16_t kRow2[3] = {0, 1016, 0};
    static const uint16_t kRow3[3] = {712, 975, 0};
    static const uint16_t kRow4[3] = {712, 975, 701};
    static const uint16_t kRow8[3] = {712, 975, 0};
    static const uint16_t kRow10[3] = {712, 0, 0};
    static const uint16_t kRow11[3] = {0, 1016, 0};
    static const uint16_t kRow12[3] = {712, 975, 0};
    static const uint16_t kRow13[3] = {0, 1016, 0};
    static const uint16_t kRow14[3] = {1833, 0, 0};
    static const uint16_t kRow18[3] = {712, 0, 975};
    static const uint16_t kRow19[3] = {684, 0, 0};
    static const uint16_t kRow20[3] = {712, 975, 0};
    if (type == 12) {
        // Covers group 13 by range, so its type-12 dialogs get a single centre key, 1016, before
        // the case list is looked at.
        if (dialog_id >= 3328 && dialog_id <= 3583) return kRow2;
        switch (dialog_id) {
            case 1297: case 1298: case 1800: case 1802: case 1807: case 1808: return kRow18;
            case 768: case 769: return kRow1;
            default: return kRow12;
        }
    }
    switch (type) {
        case 2: return kRow2;
        case 3: return kRow3;
        case 4: return kRow4;
        case 8: return kRow8;
        case 10: return kRow10;
        case 11: return kRow11;
        case 13: return kRow13;
        case 14: return kRow14;
        case 18: return kRow18;
        case 19: return kRow19;
        case 20: return kRow20;
        default: return kNone;
    }
}

// Type 0 counts although its row holds three zeros: draw_dialog then sets style 1 without passing
// labels. Type 1 does not count.
int32_t dlg_HasSoftKeys(uint32_t type) {
    return type == 0 || (type >= 2 && type <= 4) || type == 8 || (type >= 10 && type <= 14) || (type >= 18 && type <= 20);
}

bool dlg_GetFocusKeys(uint32_t type, uint16_t dialog_id, DlgFocusKeys* keys) {
    // The card dialogs 256 and 512 keep the dial cursor of their own key rules.
    if (keys == nullptr || dlg_HasSoftKeys(type) == 0 || dialog_id == 256 || dialog_id == 512) return false;
    const uint16_t* row = dlg_SoftKeyRow(type, dialog_id);
    // Two keys are needed, and the first has to be the left one. Rows with just a centre key, such
    // as {0, 1016, 0}, stop here.
    if (row[0] == 0) return false;
    // Finds the place of the second key, 2 for centre or 3 for right. {712, 975, 0} gives 2 and
    // {712, 0, 975} gives 3; {712, 975, 701} and {712, 0, 0} give 0, as they are not a two-way
    // choice.
    uint8_t second = row[1] != 0 && row[2] == 0 ? 2 : row[1] == 0 && row[2] != 0 ? 3 : 0;
    if (second == 0) return false;
    // Where SET alone confirmed nothing (the deletes of everything, the format, the resets:
    // their second button is the delete key's), the focus starts on Cancel; where SET
    // confirmed at once, on the second button, so that SET does what it did.
    bool set_confirms = type != 18 && !(type == 12 && (dialog_id == 1297 || dialog_id == 1298 || dialog_id == 1800 ||
                                                         dialog_id == 1802 || dialog_id == 1807 || dialog_id == 1808));
    *keys = DlgFocusKeys{1, second, static_cast<uint8_t>(set_confirms ? 2 : 1)};
    // The first two values written are key places, the third is a choice number (1 or 2). On the
    // false returns *keys is left untouched, which draw_cursor relies on.
    return true;
}

// Null means the dialog has no auto-power-off row, the usual case for ids outside the short list.
const DlgApoRow* dlg_GetApoRow(uint16_t dialog_id) {
    for (const DlgApoRow& row : kDlgApoRows)
        if (row.dlg_id == dialog_id) return &row;
    return nullptr;
}

uint32_t dlg_DialogIconValue(uint16_t dialog_id) {
    switch (dialog_id) {
        case 256: case 1282: case 1297: case 1298: case 1800: case 1802: case 1807: case 1808: return 75;
        case 768: return 36;
        case 3328: return 7;
        case 3331: return 34;
        case 3333: return 35;
        case 3335: return 10;
        case 3337: return 6;
        case 3340: return 14;
        case 3343: return 11;
        case 3350: return 12;
        // Type-12 dialogs without a case, such as 512 or 1281, pass 0 on to the drawing of the
        // icon object.
        default: return 0;
    }
}
