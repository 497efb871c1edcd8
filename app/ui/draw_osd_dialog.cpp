// Dialog boxes, function and invalid-operation guides, the tabbed menu's pages and the
// debug display.
#include <atomic>
#include <cstdio>
#include <cstring>

#include "app/extif/extif_ops.h"
#include "app/ui/draw_osd.h"
#include "app/ui/draw_osd_internal.h"

namespace {

// Draws dialogs, guides, menus and the debug display by finding named movie objects below a root,
// moving them to labelled frames and setting text on objects beneath them. Most of the work is
// building an object path from a table entry and a few flags in a local buffer, then handing it to
// the osd helpers. Dialog, guide, earlier-menu and debug drawing return 0 on success, while the
// new_menu functions return 1 on success and 0 on failure. The dialog id kept here must be set
// before DRAW_OSD_DrawDialog, which reads it. The debug display keeps a selected kind and the last
// two words, filled by callbacks and drawn later.
uint32_t s_dialog_id = 0;

// One row per dialog type, indexed directly by the type number, so the order of the rows is part
// of the interface. The frame is the label the dialog movie moves to, and the group is the object
// below the dialog that holds the box's parts. The two differ in some rows: type 14 moves to
// "msgskicon" but works in "MsgSk".
struct DialogType {
    const char* frame;
    const char* group;
    const char* message;  // below the group; null: none
    // Passed on as the horizontal argument of the message text.
    uint32_t placement;
    bool soft_frame;
    // The three places are left, centre and right, matching the soft texts of the request. A null
    // entry means that no text is drawn there, and with soft_frame set it also makes the button
    // hidden, except for type 12, which goes by the dialog id instead.
    const char* soft[3];  // buttons of the soft-key frame or text objects (below the group)
    const char* background;
};
// Soft texts: button names of the group's SoftKey, or "!" + a text path below the group.
const DialogType kTypes[24] = {
    {"msgonly", "MsgOnly", "Text", 2, false, {}, "BackGround"},
    {"msgonly", "MsgOnly", "Text", 2, false, {}, "BackGround"},
    {"msgsk", "MsgSk", "Text", 2, true, {nullptr, "CenterBtn", nullptr}, "BackGround"},
    {"msgsk", "MsgSk", "Text", 2, true, {"Sk1Btn", "CenterBtn", nullptr}, "BackGround"},
    {"msgsk", "MsgSk", "Text", 2, true, {"Sk1Btn", "CenterBtn", "Sk2Btn"}, "BackGround"},
    {"msgsk", "MsgCEC", nullptr, 2, false, {}, "BackGround"},
    {"msgcec", "MsgCEC", "MsgText9", 2, false, {}, "BackGround"},
    {"msgcec", "MsgCEC", "_MsgOnly.Text", 2, false, {}, "BackGround"},
    {"tonedownsk", "TonedownSk", "Text", 2, false, {"!Sk1.Text", "!Center.Text", nullptr}, nullptr},
    {"progbar", "ProgBar", "Text", 2, false, {}, "BackGround"},
    {"progbarsk", "ProgBarSk", "MsgText", 2, true, {"Sk1Btn", nullptr, nullptr}, "BackGround"},
    {"mediaCapacity", "MediaCapacity", "Text1", 64, false, {"!Sk1.Text", "!Center.Text", nullptr}, "BackGround"},
    {"msgskicon", "MsgSkIcon", "Text1", 2, true, {"Sk1Btn", "CenterBtn", "Sk2Btn"}, "BackGround"},
    {"version", "version", "Text1", 64, false, {nullptr, "!Center.Text", nullptr}, "BackGround"},
    {"msgskicon", "MsgSk", "Text", 2, true, {"Sk1Btn", nullptr, nullptr}, "BackGround"},
    {"msgskicon", "MsgSkIcon", nullptr, 2, false, {}, "BackGround"},
    {"msgonly", "MsgSk", nullptr, 2, false, {}, "BackGround"},
    {"msgsk", "MsgSk", nullptr, 2, false, {}, "BackGround"},
    {"msgsk", "MsgSk", "Text", 2, true, {"Sk1Btn", nullptr, "Sk2Btn"}, "BackGround"},
    {"msgsk", "MsgSk", "Text", 2, true, {"Sk1Btn", nullptr, nullptr}, "BackGround"},
    {"s3menusk", "S3MenuSk", "Text2", 1, false, {"!Sk1.Text", "!Center.Text", nullptr}, "BackGround"},
    {"tonedown2btn", "Tonedown2Btn", "Text", 2, false, {}, nullptr},
    {"msg1btncec", "Msg1BtnCEC", "MsgText", 2, false, {}, "BackGround"},
    {"s3menucec", "S3MenuCEC", "Text2", 1, false, {}, "BackGround"},
};

constexpr uint32_t kDialog = 22;  // "_qvroot.dialog"

// A text object below "_qvroot.dialog" by relative path, drawn with the given flags.
int32_t dialog_text(QvEngineObject* root, const char* path, const uint16_t* text, uint32_t colour, uint32_t horizontal,
                    uint32_t vertical) {
    // The path is built in full before anything is looked up, and a path that could not be
    // formatted gives 1, the same failure value the callers collect in their result.
    char full[160];
    if (!osd::path_format(full, sizeof full, "_qvroot.dialog.%s", path)) return 1;
    return osd::text_at(root, full, text, colour, horizontal, vertical, 1);
}

// Gives null for a null root, for a path that cannot be formatted and for an object that is not
// found. Callers pass the result straight on to the osd helpers without telling these cases apart.
QvEngineObject* dialog_object(QvEngineObject* root, const char* path) {
    char full[160];
    if (root == nullptr || !osd::path_format(full, sizeof full, "_qvroot.dialog.%s", path)) return nullptr;
    return QvEngineMovie_findObject(root, full);
}

int32_t hide_button(QvEngineObject* root, const char* group, const char* style, const char* button) {
    char path[128];
    osd::path_format(path, sizeof path, "%s.SoftKey.%s.%s", group, style, button);
    return osd::hide(dialog_object(root, path));
}

// The dialogs of type 12 whose buttons are hidden, by the dialog requested.
void hide_icon_buttons(QvEngineObject* root, const char* style) {
    struct Row {
        uint32_t id;
        bool sk1, centre, sk2;
    };
    // The flags name the buttons to hide, not those to keep. Dialog 1297 loses its centre button,
    // 3328 loses left and right and keeps the centre, and 768 loses all three. An id without a row
    // keeps every button. The ids are unique, so at most one row acts.
    static const Row kRows[] = {{1297, 0, 1, 0}, {1298, 0, 1, 0}, {1800, 0, 1, 0}, {1802, 0, 1, 0}, {1807, 0, 1, 0},
                                {1808, 0, 1, 0}, {3328, 1, 0, 1}, {3333, 1, 0, 1}, {3335, 1, 0, 1}, {3337, 1, 0, 1},
                                {3340, 1, 0, 1}, {3343, 1, 0, 1}, {3350, 1, 0, 1}, {3349, 0, 0, 1}, {768, 1, 1, 1},
                                {769, 1, 1, 1},  {256, 0, 0, 1},  {1282, 0, 0, 1}, {1294, 0, 0, 1}};
    for (const Row& r : kRows) {
        if (r.id != s_dialog_id) continue;
        if (r.sk1) hide_button(root, "MsgSkIcon", style, "Sk1Btn");
        if (r.centre) hide_button(root, "MsgSkIcon", style, "CenterBtn");
        if (r.sk2) hide_button(root, "MsgSkIcon", style, "Sk2Btn");
    }
}

// ---- menu --------------------------------------------------------------------------------------

QvEngineObject* menu_object(QvEngineObject* root, const char* path) {
    char full[160];
    if (root == nullptr || !osd::path_format(full, sizeof full, "_qvroot.new_menu.%s", path)) return nullptr;
    return QvEngineMovie_findObject(root, full);
}

// A null text is replaced by DRAW_OSD_NO_STRING, so a caller without a string still overwrites
// what the object showed before. The result follows text_at, with 1 for a failed path, which is
// the reverse of menu_label's sense.
int32_t menu_text(QvEngineObject* root, const char* path, const uint16_t* text, uint32_t horizontal) {
    char full[160];
    if (!osd::path_format(full, sizeof full, "_qvroot.new_menu.%s", path)) return 1;
    return osd::text_at(root, full, text != nullptr ? text : DRAW_OSD_NO_STRING, DRAW_OSD_KEEP_COLOUR, horizontal, 16, 1);
}

// Without a label the object is shown with its ancestors and subtree; with one its movie
// only moves to the label, so that what an earlier step hid below it stays hidden.
int32_t menu_label(QvEngineObject* root, const char* path, const char* label) {
    QvEngineObject* o = menu_object(root, path);
    if (o == nullptr) {
        std::printf("QvEngineMovie_findObject error\n");
        return 0;
    }
    // The osd helpers report success as 0 and the menu functions report it as 1, so the result is
    // turned round here.
    return (label == nullptr ? osd::show_named(o, nullptr, 0) : osd::goto_named(o, label)) == 0 ? 1 : 0;
}

int32_t menu_again(QvEngineObject* root, const char* path, const char* label) {
    QvEngineObject* o = menu_object(root, path);
    if (o == nullptr) return 0;
    // Moving to another label first makes the second move a real change even when the movie
    // already stands on the wanted label. The object is not shown by this, so a hidden one has to
    // be shown beforehand.
    osd::goto_named(o, "INVALID");
    return osd::goto_named(o, label) == 0 ? 1 : 0;
}

// ---- debug display --------------------------------------------------------------------------------

std::atomic<DrawOsdDdsHandler> s_dds_handler{nullptr};
// The selected kind decides which source may deliver words: 1 to 47 come through
// DRAW_OSD_DdsNotify, 48 to 63 through channel 1 and 64 to 79 through channel 2. The ranges do not
// overlap, so one kind has one source, and 0 lets nothing through.
std::atomic<uint32_t> s_dds_kind{0};
uint32_t s_dds_corner = 0;
uint32_t s_dds_words[2] = {0, 0};

// The words are stored before the handler runs, because it receives a pointer to this shared pair.
// They are kept even without a handler, since DRAW_OSD_DdsDraw shows them. The pair is overwritten
// by the next delivery. The return value is the first word unchanged, whatever the handler does.
uint32_t dds_forward(uint32_t a, uint32_t b, uint32_t kind) {
    s_dds_words[0] = a;
    s_dds_words[1] = b;
    if (DrawOsdDdsHandler h = s_dds_handler.load()) h(0, b, s_dds_words, kind);
    return a;
}
int32_t dds_channel1(uint32_t a, uint32_t b) {
    // Loaded once, so the kind that passes the range check is the same one that is forwarded, even
    // if another kind is selected in between.
    uint32_t k = s_dds_kind.load();
    if (k >= 48 && k <= 63) dds_forward(a, b, k);
    return 0;
}
int32_t dds_channel2(uint32_t a, uint32_t b) {
    uint32_t k = s_dds_kind.load();
    if (k >= 64 && k <= 79) dds_forward(a, b, k);
    return 0;
}

}  // namespace

// The id stays in force until the next call. It decides whether the message is drawn and, for type
// 12, which buttons are hidden, so it has to be set before the dialog is drawn.
void DRAW_OSD_SetDialogId(uint32_t dialog_id) { s_dialog_id = dialog_id; }

int32_t DRAW_OSD_DrawDialog(const DrawOsdDialog* d) {
    // The type indexes kTypes, which has 24 rows, so 23 is the highest accepted.
    if (d == nullptr || d->type >= 24) return 1;
    const DialogType& t = kTypes[d->type];
    QvEngineObject* dialog = DRAW_OSD_FindObject(d->root, kDialog);
    if (dialog == nullptr || osd::show_named(dialog, t.frame, 0) != 0) return 1;
    int32_t failed = 0;
    // For dialog 3587 the message object is left untouched and the missing message does not count
    // as a failure.
    if (s_dialog_id != 3587) {
        // The path is normally group and message, so type 0 writes to "MsgOnly.Text". A leading
        // underscore means that the text lies in another group and the row's own group is left
        // out: type 7 writes to "MsgOnly.Text", not to "MsgCEC.MsgOnly.Text". A row without a
        // message sets failed, which matters further down when title_flag is 1.
        char path[96];
        bool whole = false;
        if (t.message == nullptr) failed = 1;
        else if (t.message[0] == '_') whole = osd::path_format(path, sizeof path, "%s", t.message + 1);
        else whole = osd::path_format(path, sizeof path, "%s.%s", t.group, t.message);
        if (t.message != nullptr && !whole) failed = 1;
        else if (t.message != nullptr)
            failed = dialog_text(d->root, path, d->message != nullptr ? d->message : DRAW_OSD_NO_STRING, d->message_colour,
                                 t.placement, 16);
    }
    uint32_t type = d->type;
    // These types have their own button texts, taken from button1 and button2 and not from the
    // soft texts. Types 5, 8 and 15 name no button object here, so for them the branch just checks
    // the root. A null button text is skipped and leaves its object as it was.
    if (type == 5 || type == 6 || type == 8 || type == 15 || type == 21 || type == 22 || type == 23) {
        const char* b1 = nullptr;
        const char* b2 = nullptr;
        if (type == 6) b1 = "MsgCEC.Sk1Btn", b2 = "MsgCEC.CenterBtn";
        if (type == 21) b1 = "Tonedown2Btn.Btn1.Btn1Text", b2 = "Tonedown2Btn.Btn2.Btn2Text";
        if (type == 22) b1 = "Msg1BtnCEC.Btn1.Btn1Text";
        // The order crosses here: button1 goes to Sk2Btn and button2 to Sk1Btn. Both lie below
        // SkBackOn whatever style the request has.
        if (type == 23) b1 = "S3MenuCEC.SoftKey.SkBackOn.Sk2Btn.Sk2BtnText", b2 = "S3MenuCEC.SoftKey.SkBackOn.Sk1Btn.Sk1BtnText";
        if (d->root == nullptr) failed = 1;
        if (b1 != nullptr && d->button1 != nullptr) failed |= dialog_text(d->root, b1, d->button1, 18, 2, 16);
        if (b2 != nullptr && d->button2 != nullptr) failed |= dialog_text(d->root, b2, d->button2, 18, 2, 16);
    }
    if (d->title_flag == 1) {
        // No box has a title object: the title goes to object 0, and with it the box stands
        // or falls with its message and buttons.
        DrawOsdTextReq title{};
        title.root = d->root;
        title.object_id = 0;
        title.text = d->title != nullptr ? d->title : DRAW_OSD_NO_STRING;
        title.colour = DRAW_OSD_KEEP_COLOUR;
        title.horizontal = 1;
        if (DRAW_OSD_SetText(&title) != 0) std::printf("DRAW_RESULT_ERR %d \n", 691);
        // With title_flag 1, an earlier failure ends the drawing before the soft keys and the
        // background. Without it, a failed message or button does not change the result. Types 5,
        // 15, 16 and 17 have no message, so with a title they stop here unless the dialog id is
        // 3587.
        if (failed != 0) return 1;
    }
    // Types outside this set ignore the three soft texts of the request. Types 0 and 15 are in it,
    // but their rows name no buttons and no soft-key frame, so nothing is drawn for them here.
    bool soft = type == 0 || (type >= 2 && type <= 4) || type == 8 || (type >= 10 && type <= 15) || (type >= 18 && type <= 20);
    if (soft) {
        const char* style = d->style == 1 ? "SkBackOn" : "SkBackOff";
        if (t.soft_frame) {
            char frame[64];
            osd::path_format(frame, sizeof frame, "%s.SoftKey", t.group);
            // The soft-key frame is shown before the unused buttons are hidden. In the other
            // order, showing the frame could bring the hidden buttons back.
            osd::show_named(dialog_object(d->root, frame), d->style == 1 ? "skbackon" : "skbackoff", 0);
            const char* all[3] = {"Sk1Btn", "CenterBtn", "Sk2Btn"};
            // Type 12 picks its hidden buttons by dialog id. The others hide each button whose
            // place in the row is null: type 2 names just the centre, so Sk1Btn and Sk2Btn go.
            if (type == 12) hide_icon_buttons(d->root, style);
            else
                for (int i = 0; i < 3; ++i)
                    if (t.soft[i] == nullptr) hide_button(d->root, t.group, style, all[i]);
        }
        const uint16_t* texts[3] = {d->soft_left, d->soft_centre, d->soft_right};
        for (int i = 0; i < 3; ++i) {
            // A null text is skipped and not replaced by an empty one, unlike the message above,
            // so the button keeps the text it had.
            if (t.soft[i] == nullptr || texts[i] == nullptr) continue;
            char path[128];
            // An entry with "!" is a plain text path below the group: type 8 gives
            // "TonedownSk.Sk1.Text". Other entries are button names, and the text object repeats
            // the name: type 3 with style 1 gives "MsgSk.SoftKey.SkBackOn.Sk1Btn.Sk1BtnText".
            if (t.soft[i][0] == '!') osd::path_format(path, sizeof path, "%s.%s", t.group, t.soft[i] + 1);
            else if (type == 10 && d->style != 1) osd::path_format(path, sizeof path, "ProgBarSk.SoftKey.SkBackOn.Sk1Btn");
            else osd::path_format(path, sizeof path, "%s.SoftKey.%s.%s.%sText", t.group, style, t.soft[i], t.soft[i]);
            dialog_text(d->root, path, texts[i], 18, 4, 16);
        }
        if (type == 8) return 0;
    }
    if (type != 21 && t.background != nullptr) {
        // Styles other than 1, 2 and 3 fall back to "off". The soft keys distinguish just style 1
        // from the rest, so "Black" and "poweroff" backgrounds go with the SkBackOff buttons.
        const char* label = d->style == 1 ? "on" : d->style == 2 ? "Black" : d->style == 3 ? "poweroff" : "off";
        char path[64];
        osd::path_format(path, sizeof path, "%s.%s", type == 5 ? "MsgCEC" : t.group, t.background);
        if (osd::show_named(dialog_object(d->root, path), label, 0) != 0) return 1;
    }
    return 0;
}

int32_t DRAW_OSD_DrawDialogCursor(uint32_t type, uint32_t row, QvEngineObject* root) {
    // Types without a cursor object count as success and draw nothing, so a caller need not know
    // which types have one. Row 0 is the first focus position, and any other row takes the second.
    const char* cursor = type == 6 || type == 7 ? "MsgCEC.Focus" : type == 21 ? "Tonedown2Btn.Focus" : type == 22 ? "Msg1BtnCEC.Focus" : type == 23 ? "S3MenuCEC.Focus" : nullptr;
    if (cursor == nullptr) return 0;
    return osd::show_named(dialog_object(root, cursor), row == 0 ? "focus1" : "focus2", 0);
}

int32_t DRAW_OSD_DrawDialogFocus(uint32_t type, uint32_t key, QvEngineObject* root) {
    static const char* const kLabels[4] = {"nofocus", "focus1", "focus2", "focus3"};
    if (type >= 24 || key > 3) return 1;
    // One frame over the box serves every type: their soft keys stand at the same places.
    QvEngineObject* focus = dialog_object(root, "SoftFocus");
    // Removing the focus from a box without the focus object is no failure, since there is nothing
    // to remove. Asking for a key to be focused there is one.
    if (focus == nullptr) return key == 0 ? 0 : 1;
    return osd::show_named(focus, kLabels[key], 0);
}

int32_t DRAW_OSD_DrawDialogCapacityLines(uint32_t line, const uint16_t* text, uint32_t colour, QvEngineObject* root) {
    if (line > 3) return 1;
    char path[40];
    osd::path_format(path, sizeof path, "MediaCapacity.Text%u", static_cast<unsigned>(line + 2));
    return dialog_text(root, path, text != nullptr ? text : DRAW_OSD_NO_STRING, colour, 64, 16);
}

int32_t DRAW_OSD_DrawDialogVersionLines(uint32_t line, const uint16_t* text, uint32_t colour, QvEngineObject* root) {
    static const char* const kLines[] = {"version.Text2", "version.Text4", "version.Text3", "version.Text5"};
    if (line > 3) return 1;
    return dialog_text(root, kLines[line], text != nullptr ? text : DRAW_OSD_NO_STRING, colour, 64, 16);
}

int32_t DRAW_OSD_DrawDialogFirstLine(uint32_t which, uint16_t string_id, uint32_t colour, QvEngineObject* root) {
    const uint16_t* text = DRAW_OSD_GetString(string_id, 1);
    // A string id without a text is a failure here and not drawn as an empty line. The objects
    // belong to types 20 and 23, whose message in kTypes is Text2.
    if (which >= 2 || text == nullptr) return 1;
    return dialog_text(root, which == 0 ? "S3MenuSk.Text1" : "S3MenuCEC.Text1", text, colour, 64, 16);
}

int32_t DRAW_OSD_HideById(uint32_t object_id, QvEngineObject* root) { return osd::hide(DRAW_OSD_FindObject(root, object_id)); }

int32_t DRAW_OSD_DrawGuide(const DrawOsdGuide* g) {
    static const struct {
        const char* label;
        const char* group;
        const char* title;
        const char* body;
    } kKinds[] = {{"msgonly", "MsgOnly", "MsgOnly.Title", "MsgOnly.Text"},
                  {"msgsk_1", "MsgSk_1", nullptr, "MsgSk_1.Text"},
                  {"msgsk_2", "MsgSk_2", nullptr, "MsgSk_2.Text"},
                  {"titlesk", "TitleSk", "TitleSk.Title", "TitleSk.Text"}};
    if (g == nullptr || g->kind > 3 || g->root == nullptr) return 1;
    QvEngineObject* guide = QvEngineMovie_findObject(g->root, "_qvroot.functionguide");
    if (guide == nullptr || osd::show_named(guide, kKinds[g->kind].label, 0) != 0) return 1;
    // A null text fails the guide, but the remaining parts are still drawn, since the results are
    // gathered with |= and reported together at the end. Only kinds 0 and 3 have a title, so
    // g->title may be null for the others.
    auto text = [&](const char* below, const uint16_t* t) {
        char path[96];
        osd::path_format(path, sizeof path, "_qvroot.functionguide.%s", below);
        if (t == nullptr) return 1;
        return osd::text_at(g->root, path, t, 18, 1, 8, 1);
    };
    int32_t failed = 0;
    if (kKinds[g->kind].title != nullptr) failed |= text(kKinds[g->kind].title, g->title);
    failed |= text(kKinds[g->kind].body, g->body);
    char group[64];
    osd::path_format(group, sizeof group, "_qvroot.functionguide.%s", kKinds[g->kind].group);
    failed |= osd::show_named(QvEngineMovie_findObject(g->root, group), nullptr, 0);
    return failed != 0 ? 1 : 0;
}

int32_t DRAW_OSD_DrawInvalidGuide(const DrawOsdInvalidGuide* g) {
    // The icon number is the index, so entries must keep their places. Some numbers share a
    // picture: 3 and 4 both show "nocard", 5 and 6 "noimages", 7 and 8 "readerr".
    static const char* const kIcons[] = {"pasmchg",  "lvchg",    "otherRAW", "nocard",    "nocard",
                                         "noimages", "noimages", "readerr",  "readerr",   "autohdr",
                                         "smarttelecon", "mfc",  "noflash",  "noself",    "nolens"};
    if (g == nullptr || g->icon > 14 || g->root == nullptr) return 1;
    int32_t failed = osd::show_named(QvEngineMovie_findObject(g->root, "_qvroot.invalidguide.BackBase"), nullptr, 0);
    failed |= osd::show_named(QvEngineMovie_findObject(g->root, "_qvroot.invalidguide.Icon"), kIcons[g->icon], 0);
    DrawOsdTextReq r{};
    r.root = g->root;
    r.object_id = osd::id_of("_qvroot.invalidguide.Text");
    r.text = g->text != nullptr ? g->text : DRAW_OSD_NO_STRING;
    r.colour = 1;
    r.horizontal = 2;
    failed |= DRAW_OSD_SetText(&r);
    // The request is reused for the footer, so root and colour carry over from the first text, and
    // just the object, the text and the horizontal placement are changed.
    r.object_id = osd::id_of("_qvroot.invalidguide.Footer.Text");
    r.text = g->footer != nullptr ? g->footer : DRAW_OSD_NO_STRING;
    r.horizontal = 4;
    failed |= DRAW_OSD_SetText(&r);
    return failed != 0 ? 1 : 0;
}

// ---- menu of the earlier design ------------------------------------------------------------------

namespace {

// Shows the object's ancestors, and its subtree when subtree is exactly 1, then sets the colour
// and last moves to the label. Zero for the colour or the label id means that step is left out. A
// colour that cannot be looked up or set ends the call before the label move, though the object
// has already been prepared.
int32_t old_menu_object(QvEngineObject* root, const char* path, uint32_t subtree, uint32_t colour, uint16_t label_id) {
    QvEngineObject* object = root != nullptr ? QvEngineMovie_findObject(root, path) : nullptr;
    if (object == nullptr) return 1;
    QvEngineObjectEntity_prepareAncestors(object);
    if (subtree == 1) QvEngineObjectEntity_prepareTree(object);
    if (colour != 0) {
        uint32_t rgb = 0;
        if (DRAW_OSD_GetColour(colour, &rgb) != 0 || QvEngineObjectEntity_setColor(object, rgb) < 0) return 1;
    }
    if (label_id == 0) return 0;
    return osd::goto_named(object, DRAW_OSD_GetLabel(label_id));
}

int32_t old_menu_tab(QvEngineObject* root, const char* part, uint32_t tab, uint32_t subtree, uint32_t colour,
                     uint16_t label_id) {
    if (tab > 5) return 1;
    char path[64];
    // Tabs count from 0 but their objects from 1: part "Icon" with tab 0 is
    // "_qvroot.menu.Tab.Icon1", and tab 5 is Icon6.
    osd::path_format(path, sizeof path, "_qvroot.menu.Tab.%s%u", part, tab + 1);
    return old_menu_object(root, path, subtree, colour, label_id);
}

}  // namespace

int32_t DRAW_OSD_DrawOldMenuTabIcon(QvEngineObject* root, uint32_t tab, uint32_t subtree, uint32_t colour,
                                    uint16_t label_id) {
    return old_menu_tab(root, "Icon", tab, subtree, colour, label_id);
}

int32_t DRAW_OSD_DrawOldMenuTabNumber(QvEngineObject* root, uint32_t tab, uint32_t subtree, uint32_t colour,
                                      uint16_t label_id) {
    return old_menu_tab(root, "Number", tab, subtree, colour, label_id);
}

int32_t DRAW_OSD_DrawOldMenuPage(QvEngineObject* root, uint32_t subtree, uint32_t colour, uint16_t label_id) {
    return old_menu_object(root, "_qvroot.menu.Layer2.Base", subtree, colour, label_id);
}

// ---- menu --------------------------------------------------------------------------------------

int32_t DRAW_OSD_DrawMenuTop(QvEngineObject* root, const uint16_t* title, const uint16_t* return_text) {
    QvEngineObject* layer = menu_object(root, "Layer0");
    if (layer == nullptr) {
        std::printf("QvEngineMovie_findObject error\n");
        return 0;
    }
    // The layer is shown with its whole subtree before the menu movie goes to "top" and the texts
    // are set. The results of the two texts are not looked at, so a return of 1 does not prove
    // that they were drawn.
    QvEngineObjectEntity_prepareAncestors(layer);
    QvEngineObjectEntity_prepareTree(layer);
    QvEngineObject* menu = root != nullptr ? QvEngineMovie_findObject(root, "_qvroot.new_menu") : nullptr;
    if (menu == nullptr) {
        std::printf("QvEngineMovie_findObject error(2)\n");
    } else if (QvEngineObject_getMovie(menu) == nullptr) {
        std::printf("QvEngineObject_getMovie error\n");
        return 0;
    } else {
        osd::goto_named(menu, "top");
    }
    menu_text(root, "Layer0.TitleText", title, 64);
    menu_text(root, "Layer0.ReturnText", return_text, 4);
    return 1;
}

int32_t DRAW_OSD_DrawMenuTopItem(QvEngineObject* root, uint32_t position, uint32_t state, const uint16_t* text,
                                 uint32_t fall_off) {
    // The first digit is the column and the second the row, with positions counted along the rows
    // of three: position 5 has 5 % 3 = 2 and 5 / 3 = 1, which gives "21".
    static const char* const kCells[] = {"00", "10", "20", "01", "11", "21", "02", "12", "22"};
    if (position > 8) {
        std::printf("index over error\n");
        return 0;
    }
    char icon[48], label_text[48];
    osd::path_format(icon, sizeof icon, "Layer0.Element%s.Icon", kCells[position]);
    osd::path_format(label_text, sizeof label_text, "Layer0.Element%s.Text", kCells[position]);
    QvEngineObject* o = menu_object(root, icon);
    if (o == nullptr) {
        std::printf("QvEngineMovie_findObject error\n");
        return 0;
    }
    osd::show_named(o, nullptr, 0);
    const char* label = state == 2 ? "disabled" : state == 0 ? "normal" : state == 1 ? "focused" : nullptr;
    if (label != nullptr) osd::goto_named(o, label);
    // This comes after the state's label and replaces it, so a falling-off item that is normal or
    // disabled ends on "falloff", while a focused one keeps "focused".
    if (fall_off != 0 && state != 1) osd::goto_named(o, "falloff");
    menu_text(root, label_text, text, 2);
    return 1;
}

int32_t DRAW_OSD_DrawMenuLayer1(const DrawOsdMenuLayer* layer) {
    // Same order as the cells of DRAW_OSD_DrawMenuTopItem, so the position of a top item is also
    // its parent number: 5 is "element21".
    static const char* const kParents[] = {"element00", "element10", "element20", "element01", "element11",
                                           "element21", "element02", "element12", "element22"};
    if (layer == nullptr) return 0;
    QvEngineObject* root = layer->root;
    if (menu_label(root, "Layer1", nullptr) == 0) return 0;
    // Layer2 is hidden whenever Layer1 is drawn, so the pop-up layer has to be drawn after this
    // one.
    if (QvEngineObject* l2 = menu_object(root, "Layer2")) QvEngineObjectEntity_hideTree(l2);
    if (osd::goto_named(root != nullptr ? QvEngineMovie_findObject(root, "_qvroot.new_menu") : nullptr, "sub") != 0) return 0;
    if (layer->parent > 9) {
        std::printf("ParentIndex over error\n");
        return 0;
    }
    // A parent of -1 stands for the "cec" tab, which has no return text and no key icon below.
    // Without an icon name, as for 9, RootIcon is not moved.
    const char* icon = layer->parent == -1 ? "cec" : layer->parent >= 0 && layer->parent <= 8 ? kParents[layer->parent] : nullptr;
    if (icon != nullptr) menu_label(root, "Layer1.RootIcon", icon);
    menu_text(root, "Layer1.RootText", layer->title, 64);
    if (layer->parent == -1) {
        osd::hide(menu_object(root, "Layer1.ReturnText"));
        osd::hide(menu_object(root, "Layer1.SK1Icon"));
    } else {
        menu_text(root, "Layer1.ReturnText", layer->return_text, 4);
        // The key the return text stands for, on its cap.
        static const uint16_t kMenuCap[] = {'M', 'E', 'N', 'U', 0};
        menu_label(root, "Layer1.SK1Icon", nullptr);
        // The last argument is 0, where menu_text passes 1, so the key cap is drawn without the
        // property-220 flag.
        osd::text_at(root, "_qvroot.new_menu.Layer1.SK1Icon.Cap", kMenuCap, DRAW_OSD_KEEP_COLOUR, 2, 16, 0);
    }
    DRAW_OSD_DrawMenuLayer1ScrollBar(layer);
    // The layer, its titles and the scroll bar are already drawn at this point, so a cursor above
    // 5 returns 0 but leaves them on the screen.
    if (layer->cursor > 5) {
        std::printf("CorsorPosition over error\n");
        return 0;
    }
    char focused[16];
    osd::path_format(focused, sizeof focused, "focused%u", static_cast<unsigned>(layer->cursor));
    // This result is the one returned. The moves of the tab icon that follow do not affect it.
    int32_t shown = menu_label(root, "Layer1", focused);
    // A move back along the list's frames (the cursor round from the last row to the first)
    // places the tab's icon anew on its first frame while it keeps its label: it is moved
    // off and onto its parent's frame again.
    if (icon != nullptr) {
        menu_label(root, "Layer1.RootIcon", "cec");
        menu_label(root, "Layer1.RootIcon", icon);
    }
    return shown;
}

int32_t DRAW_OSD_DrawMenuLayer1Row(QvEngineObject* root, uint32_t row, uint32_t header, uint32_t focused,
                                   uint32_t grayed, const uint16_t* name, const uint16_t* value, const char* icon) {
    if (row > 5) {
        std::printf("index over error\n");
        return 0;
    }
    char base[40];
    // A row has two separate objects, and the focus chooses between them: row 2 is
    // "Layer1.Element2" or, with the focus, "Layer1.Element2Focused". Everything below works on
    // the chosen one and does not touch its twin.
    osd::path_format(base, sizeof base, "Layer1.Element%u%s", static_cast<unsigned>(row), focused != 0 ? "Focused" : "");
    auto part = [&](const char* p) {
        // The buffer is shared by all calls, so a returned path holds until the next call of part
        // and two of them cannot be kept side by side. Names put together at run time are
        // therefore formatted in a separate buffer before they are passed in.
        static char path[128];  // the row base (under 40) and a part name
        osd::path_format(path, sizeof path, "%s.%s", base, p);
        return static_cast<const char*>(path);
    };
    if (header != 0) {
        menu_label(root, part("Background"), "header");
        menu_label(root, part("NameText"), "header");
        menu_text(root, part("NameText.FrameSelector.Text"), name, 64);
        // A header has just a name, so both variants of value and icon are hidden, whichever an
        // earlier row at this place had used.
        for (const char* p : {"ValueNormal", "ValueDisabled", "IconNormal", "IconDisabled"}) osd::hide(menu_object(root, part(p)));
    } else {
        menu_label(root, part("Background"), "normal");
        // Value and icon exist in a normal and a disabled variant. The unused one is hidden and
        // the other filled: a grayed row hides ValueNormal and IconNormal and works on
        // ValueDisabled and IconDisabled.
        const char* on = grayed != 0 ? "Disabled" : "Normal";
        const char* off = grayed != 0 ? "Normal" : "Disabled";
        char path[64];
        osd::path_format(path, sizeof path, "Value%s", off);
        osd::hide(menu_object(root, part(path)));
        osd::path_format(path, sizeof path, "Value%s", on);
        if (icon != nullptr) menu_again(root, part(path), icon);
        if (grayed == 0) menu_label(root, part("NameText.FrameSelector.Text"), nullptr);
        menu_label(root, part("NameText"), grayed != 0 ? "disabled" : "normal");
        menu_text(root, part("NameText.FrameSelector.Text"), name, 64);
        osd::path_format(path, sizeof path, "Icon%s", off);
        osd::hide(menu_object(root, part(path)));
        osd::path_format(path, sizeof path, "Icon%s", on);
        // Shown first, because an earlier header or a row of the other variant may have hidden it
        // and menu_again moves the movie without showing it.
        menu_label(root, part(path), nullptr);
        if (icon != nullptr) menu_again(root, part(path), icon);
        osd::path_format(path, sizeof path, "Value%s.Text", on);
        menu_label(root, part(path), grayed != 0 ? "disabled" : "normal");
        osd::path_format(path, sizeof path, "Value%s.Text.FrameSelector.Text", on);
        menu_text(root, part(path), value, 4);
    }
    menu_label(root, part("Cursor"), focused != 0 ? "on" : "off");
    return 1;
}

int32_t DRAW_OSD_DrawMenuLayer2(QvEngineObject* root, const uint16_t* return_text) {
    if (menu_label(root, "Layer2", nullptr) == 0) return 0;
    if (osd::goto_named(root != nullptr ? QvEngineMovie_findObject(root, "_qvroot.new_menu") : nullptr, "sub") != 0) return 0;
    // The six elements are placed at their own positions regardless of how many rows will be used.
    // Rows that stay empty are hidden afterwards through DRAW_OSD_DrawMenuLayer2Row with shown 0.
    for (unsigned i = 0; i < 6; ++i) {
        char path[32], label[16];
        osd::path_format(path, sizeof path, "Layer2.Element%u", i);
        osd::path_format(label, sizeof label, "position%u", i);
        menu_label(root, path, label);
    }
    // Layer1 is not hidden while Layer2 is drawn, so the return text is still the one in Layer1.
    menu_text(root, "Layer1.ReturnText", return_text, 4);
    return 1;
}

int32_t DRAW_OSD_DrawMenuLayer2Range(QvEngineObject* root, uint32_t count, uint32_t first) {
    if (count > 5 || first > 5) {
        std::printf("index out of range(1)\n");
        return 0;
    }
    // Labels exist for first >= count, and for every first with a count of 0.
    if (count != 0 && first < count) {
        std::printf("index out of range(2)\n");
        return 0;
    }
    char label[16];
    // The label joins both digits: count 2 with first 3 gives "range23", and count 0 with first 4
    // gives "range04". Count 3 with first 2 was refused above.
    osd::path_format(label, sizeof label, "range%u%u", static_cast<unsigned>(count), static_cast<unsigned>(first));
    return menu_label(root, "Layer2.Background", label);
}

int32_t DRAW_OSD_DrawMenuLayer2Arrows(QvEngineObject* root, uint32_t up, uint32_t down) {
    // An arrow hidden for an earlier page comes back when its page can scroll again.
    auto arrow = [&](const char* path, uint32_t on, const char* label) {
        if (on == 0) return osd::hide(menu_object(root, path)) == 0 ? 1 : 0;
        return menu_label(root, path, nullptr) != 0 ? menu_label(root, path, label) : 0;
    };
    // Both arrows are drawn before their results are combined, so a failure of the upper one does
    // not leave the lower one in its old state.
    int32_t a = arrow("Layer2.UpArrow", up, "position0");
    int32_t b = arrow("Layer2.DownArrow", down, "position5");
    return a != 0 && b != 0 ? 1 : 0;
}

int32_t DRAW_OSD_DrawMenuLayer2Row(QvEngineObject* root, uint32_t row, uint32_t shown, uint32_t focused, uint32_t grayed,
                                   uint32_t checked, const uint16_t* value, const char* icon, uint32_t language) {
    if (row > 5) {
        std::printf("index over error\n");
        return 0;
    }
    char base[32];
    osd::path_format(base, sizeof base, "Layer2.Element%u", static_cast<unsigned>(row));
    // Hiding an unused row succeeds even when its object is not found. A move to a label does not
    // show a hidden row again; DRAW_OSD_DrawMenuLayer2 does, by showing Layer2 with its subtree.
    if (shown == 0) {
        if (QvEngineObject* o = menu_object(root, base)) QvEngineObjectEntity_hideTree(o);
        return 1;
    }
    char path[96];
    osd::path_format(path, sizeof path, "%s.Value", base);
    // The Value movie is moved first because State and Text lie below it and are set afterwards.
    if (icon != nullptr) menu_again(root, path, icon);
    osd::path_format(path, sizeof path, "%s.Cursor", base);
    menu_label(root, path, focused != 0 ? "on" : "off");
    osd::path_format(path, sizeof path, "%s.Value.State", base);
    menu_label(root, path, checked != 0 ? "on" : "off");
    osd::path_format(path, sizeof path, "%s.Background", base);
    menu_label(root, path, grayed != 0 ? "disabled" : "normal");
    osd::path_format(path, sizeof path, "%s.Value.Text", base);
    menu_label(root, path, grayed != 0 ? "disabled" : "normal");
    osd::path_format(path, sizeof path, "_qvroot.new_menu.%s.Value.Text.FrameSelector.Text", base);
    const uint16_t* text = value != nullptr ? value : DRAW_OSD_NO_STRING;
    // A language name is drawn in its own script: without the property-220 flag.
    if (language != 0) osd::text_at(root, path, text, 18, 1, 16, 0);
    else osd::text_at(root, path, text, 18, 1, 16, 1);
    return 1;
}

// ---- debug display -----------------------------------------------------------------------------

int32_t DRAW_OSD_DdsInit(DrawOsdDdsHandler callback) {
    // Kind 0 is stored first, so a word arriving from a channel during the reset finds no matching
    // range and is dropped. A null callback registers no channels, but it does not remove those
    // set earlier.
    s_dds_kind.store(0);
    s_dds_corner = 0;
    s_dds_words[0] = s_dds_words[1] = 0;
    s_dds_handler.store(callback);
    if (callback != nullptr) {
        EXTIF_DRAW_DdsSetCallback(1, dds_channel1);
        EXTIF_DRAW_DdsSetCallback(2, dds_channel2);
    }
    return 0;
}

int32_t DRAW_OSD_DdsSetKind(uint32_t kind, uint32_t corner) {
    // The source is switched just when the kind changes, so moving the display to another corner
    // leaves it alone. Kinds 1 to 14 share state 48, kinds 48 to 51 map to 32 to 35, so 50 gives
    // 34, and 64 gives 16. Other kinds give 0.
    if (kind != s_dds_kind.load()) {
        uint32_t source = kind >= 1 && kind <= 14 ? 48 : kind == 48 ? 32 : kind == 49 ? 33 : kind == 50 ? 34 : kind == 51 ? 35 : kind == 64 ? 16 : 0;
        EXTIF_DRAW_DdsSetState(source);
    }
    s_dds_kind.store(kind);
    s_dds_corner = corner;
    return 0;
}

uint32_t DRAW_OSD_DdsNotify(uint32_t a, uint32_t b, uint32_t kind) {
    // The first word comes back unchanged whether or not it was forwarded, so a caller can pass
    // its value through this call. Words of a kind that is not selected are dropped.
    if (kind < 1 || kind > 47 || kind != s_dds_kind.load()) return a;
    return dds_forward(a, b, kind);
}

int32_t DRAW_OSD_DdsDraw(QvEngineObject* root) {
    static const char* const kCorners[] = {"lefttop", "leftbottom", "righttop", "rightbotto", "none"};
    static const char* const kHost[] = {"APP",    "FILESRV", "EVNTSRV", "PLAYSRV", "CMNSRV",   "RECSRV", "MODESRV",
                                        "PRTSRV", "RMTSRV",  "STGSRV",  "USBSRV",  "DRAWSRV", "SYS",    "MID"};
    static const char* const kCa[] = {"CS", "EC", "AF", "AS"};
    uint32_t kind = s_dds_kind.load();
    // Entry 4 is "none" and is used when no kind is selected. A corner outside 0 to 3 falls back
    // to the first one, which keeps the index within the table.
    uint32_t corner = kind == 0 ? 4 : s_dds_corner < 4 ? s_dds_corner : 0;
    DrawOsdItemReq item{root, 1, DRAW_OSD_FindLabel(kCorners[corner]), 0, 0};
    int32_t rc = DRAW_OSD_DrawObject(&item);
    if (rc != 0 || corner == 4) return rc;
    char title[32];
    // Kinds in the named ranges get a name, the others their number in hexadecimal: 1 gives
    // "HOST[APP]", 49 gives "CA[EC]" and 32 gives "[20]".
    if (kind >= 1 && kind <= 14) std::snprintf(title, sizeof title, "%s[%s]", "HOST", kHost[kind - 1]);
    else if (kind >= 48 && kind <= 51) std::snprintf(title, sizeof title, "%s[%s]", "CA", kCa[kind - 48]);
    else if (kind == 64) std::snprintf(title, sizeof title, "%s[%s]", "AV", "-");
    else std::snprintf(title, sizeof title, "[%02X]", static_cast<unsigned>(kind));
    // The corner's children follow it: info, data_top, data_bottom.
    uint32_t base = 2 + corner * 4;
    auto line = [&](uint32_t id, const char* text) {
        DrawOsdTextReq r{};
        r.root = root;
        r.object_id = id;
        r.text = text;
        r.colour = 1;
        return DRAW_OSD_SetTextBytes(&r);
    };
    // Corner 2 has base 2 + 2 * 4 = 10, so the title goes to object 11 and the two words to 12 and
    // 13. The object ids must keep this spacing of four.
    line(base + 1, title);
    char data[2][16];
    for (int i = 0; i < 2; ++i) {
        uint32_t w = s_dds_words[i];
        // The bytes are printed from the highest down: 0x0102A0FF becomes "01 02 A0 FF", 11
        // characters, which fits the 16 of the buffer.
        std::snprintf(data[i], sizeof data[i], "%02X %02X %02X %02X", w >> 24, (w >> 16) & 0xFF, (w >> 8) & 0xFF, w & 0xFF);
    }
    line(base + 2, data[0]);
    // The result of the last line stands for the whole display; those of the title and the first
    // word are not looked at.
    return line(base + 3, data[1]);
}
