// The dialog view (view kind 23): composes the current request with its table row into the
// drawing layer's dialog or function guide in scenario 23, then the cursor, the progress bar
// and the lines of the special dialogs, and starts the dialog's timer. Runs in the
// application task, inside the view layer's executor.
#include <cstdio>
#include <cstring>

#include "app/core/app/app_status.h"
#include "app/core/app/app_view.h"
#include "app/core/app_log.h"
#include "app/core/cmn.h"
#include "app/stg/stg.h"
#include "app/sys/sys_info.h"
#include "app/ui/dlg.h"
#include "app/ui/dlg_internal.h"
#include "app/ui/dlg_tables.h"
#include "app/ui/draw_osd.h"
#include "mprsrv/src/cmn/mprsrv.h"

namespace {

// Handles the two events of the dialog view: a clear stops the timer and hides everything, an
// update hides the old picture and draws the current request. view_Dlg records what is shown and
// sends function guides to draw_guide and the other kinds to draw_dialog. draw_dialog collects
// texts from the table row and the request's payload, hands them to the drawing layer in one
// structure, then adds the extras of some types and the cursor, and starts the timer on success.
// Scenario pushes and pops have to pair up on each path, and the cursor state in the dialog module
// carries over between draws.
constexpr uint16_t kLocView = 80;
constexpr uint32_t kTextUnits = 512;  // UTF-16 units of a text buffer, terminator included
constexpr uint32_t kTitleUnits = 128;
constexpr uint32_t kObjectDialog = 22;
constexpr uint32_t kObjectGuide = 214;
constexpr uint32_t kObjectInvalidGuide = 225;
constexpr uint32_t kObjectDialogIcon = 131;
// The media-capacity dialog's icons: the movie size, the still quality and the image size.
constexpr uint32_t kObjectMovieIcon = 156;
constexpr uint32_t kObjectQualityIcon = 159;
constexpr uint32_t kObjectSizeIcon = 160;
constexpr uint8_t kModeDialS3 = 57;
constexpr uint8_t kModeDialPanorama = 80;
constexpr uint32_t kMessageStyle = 18;
constexpr uint32_t kBackupErrorHistory = 0x1100300;  // the error-history item of dialog 2818

// A bounded UTF-16 text: appends cut at kTextUnits - 1 units.
struct Text {
    uint16_t unit[kTextUnits];
    // Units in use without the terminator. The append functions keep unit[length] at 0 and length
    // at 511 or less, so unit can be passed on as a string at any moment after clear.
    uint32_t length;
};

// Needed before the first append: a local Text starts with undefined contents, and a static one
// still holds the text of the last draw. Resetting the first unit is enough.
void clear(Text* t) {
    t->length = 0;
    t->unit[0] = 0;
}

// A null text changes nothing, so optional parts can be passed without a test. A text that is too
// long is cut without notice to the caller.
void append(Text* t, const uint16_t* s) {
    if (s == nullptr) return;
    while (*s != 0 && t->length < kTextUnits - 1) t->unit[t->length++] = *s++;
    t->unit[t->length] = 0;
}

// The cast to uint8_t stops sign extension where char is signed: the byte 0xE9 becomes 0x00E9 and
// not 0xFFE9.
void append_ascii(Text* t, const char* s) {
    if (s == nullptr) return;
    while (*s != 0 && t->length < kTextUnits - 1) t->unit[t->length++] = static_cast<uint8_t>(*s++);
    t->unit[t->length] = 0;
}

// An 8-bit text of at most `size` bytes (no terminator needed).
void append_bytes(Text* t, const char* s, size_t size) {
    if (s == nullptr) return;
    // The size test comes before s[i] is read, so a field filled to its last byte is not read past
    // its end.
    for (size_t i = 0; i < size && s[i] != 0 && t->length < kTextUnits - 1; ++i) t->unit[t->length++] = static_cast<uint8_t>(s[i]);
    t->unit[t->length] = 0;
}

// Gives a usable pointer even for an unknown id, so callers can pass it straight to append or to
// the formatter. append_string instead makes a missing id visible in the text.
const uint16_t* string_of(uint32_t id) {
    const uint16_t* s = DRAW_OSD_GetString(static_cast<uint16_t>(id), 1);
    return s != nullptr ? s : DRAW_OSD_NO_STRING;
}

void append_string(Text* t, uint32_t id) {
    const uint16_t* s = DRAW_OSD_GetString(static_cast<uint16_t>(id), 1);
    if (s == nullptr) append_ascii(t, "[!STRID]\n");
    else append(t, s);
}

// The string `id` with its placeholders filled by up to three 8-bit texts.
void append_format(Text* t, uint32_t id, const char* a, const char* b = nullptr) {
    // The formatter writes to a buffer of its own, so text already in t stays and the result is
    // added behind it.
    uint16_t out[kTextUnits] = {};
    // The formatter refuses a null text even for a placeholder the template does not have.
    if (DRAW_OSD_FormatStringAscii(static_cast<uint16_t>(id), a != nullptr ? a : "", b != nullptr ? b : "", "",
                                   kTextUnits, out) != 0) {
        // When formatting fails the raw template is shown, placeholders included, so the dialog
        // still has its message.
        append_string(t, id);
        return;
    }
    out[kTextUnits - 1] = 0;
    append(t, out);
}

const char* const kMonths[12] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN", "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

// The date text of the 12-byte date payload: 0, or 1 for an unknown form.
int32_t append_date(Text* t, const DlgReqData* r) {
    // The payload begins at offset 8: a two-byte year, then month, day, hour, minute, second and,
    // at 15, the form of the date. Nothing is appended when the form is unknown, but text added by
    // the caller stays in t.
    uint16_t year = dlg_Get16(r, 8);
    uint32_t month = dlg_Get8(r, 10), day = dlg_Get8(r, 11), hour = dlg_Get8(r, 12), minute = dlg_Get8(r, 13),
             second = dlg_Get8(r, 14);
    // Turns 0 to 23 into a 12-hour clock: 0 gives 12 AM, 12 gives 12 PM and 13 gives 1 PM.
    uint32_t hour12 = hour == 0 || hour == 12 ? 12 : hour % 12;
    const char* ampm = hour < 12 ? "AM" : "PM";
    char line[64];
    switch (dlg_Get8(r, 15)) {
        case DLG_DATE_YMD_AMPM:
            std::snprintf(line, sizeof line, "%4u/%2u/%2u %2u:%02u %s\n", year, month, day, hour12, minute, ampm);
            break;
        case DLG_DATE_MDY_AMPM:
            // The month is checked before it indexes kMonths; a value outside 1 to 12 prints an
            // empty name.
            std::snprintf(line, sizeof line, "%s/%2u/%4u %2u:%02u %s\n", month >= 1 && month <= 12 ? kMonths[month - 1] : "",
                          day, year, hour12, minute, ampm);
            break;
        case DLG_DATE_DMY_24H: std::snprintf(line, sizeof line, "%2u/%2u/%4u %2u:%02u\n", day, month, year, hour, minute); break;
        case DLG_DATE_ONLY: std::snprintf(line, sizeof line, "%2u/%2u/%2u \n", year, month, day); break;
        case DLG_TIME_ONLY: std::snprintf(line, sizeof line, "%2u/%2u/%2u \n", hour, minute, second); break;
        default: return 1;
    }
    append_ascii(t, line);
    return 0;
}

// The clock-mark text: string 1682 filled with one of the two mark characters.
void append_clock_mark(Text* t, uint8_t flag) {
    static const uint16_t kMarkOn[2] = {0x2600, 0};
    static const uint16_t kMarkOff[2] = {0x0020, 0};
    // The off state passes a space and not an empty text, so the placeholder is filled with one
    // character in both states.
    DrawOsdArgs args{{flag != 0 ? kMarkOn : kMarkOff, nullptr, nullptr}};
    uint16_t out[kTextUnits] = {};
    // A failure leaves t as it was; the callers go on without the mark.
    if (DRAW_OSD_FormatString(1682, &args, kTextUnits, out) != 0) return;
    out[kTextUnits - 1] = 0;
    append(t, out);
}

bool between(uint16_t id, uint16_t first, uint16_t last) { return id >= first && id <= last; }

// The message of a dialog: 0, or 1 when it cannot be composed.
int32_t compose_message(Text* t, const DlgReqData* r, const DlgConvRow* row) {
    uint16_t id = r->dlg_id;
    // The row's string id. Most cases use it as a template or as a heading in front of payload
    // data.
    uint32_t format = row->text;
    char number[32];
    switch (id) {
        case 1: {
            uint8_t status = evth_GetFakeBatteryStatus();
            // Status 1 gives "[1]", 2 gives "[2]" and 3 names both as "[1][2]". Another status
            // returns 1, and draw_dialog then gives up the dialog.
            if (status == 1 || status == 2) std::snprintf(number, sizeof number, "[%u]", status);
            else if (status == 3) std::snprintf(number, sizeof number, "[1][2]");
            else return 1;
            append_format(t, format, number);
            return 0;
        }
        case 1028: {
            // One byte longer than the field and zeroed, so a name that fills the whole field
            // still ends in 0 after the memcpy. Without a text the placeholder is filled with an
            // empty name.
            char name[DLG_FOLDER_NAME_SIZE + 1] = {};
            if (const char* text = dlg_GetText(r)) std::memcpy(name, text, DLG_FOLDER_NAME_SIZE);
            append_format(t, format, name);
            return 0;
        }
        case 1281: case 1297: case 1299: case 1302: case 1304:
            append_string(t, format);
            append_ascii(t, "\n");
            // Reads the name in place with its size as the limit, so no terminated copy is needed
            // here.
            append_bytes(t, dlg_GetText(r), DLG_FOLDER_NAME_SIZE);
            return 0;
        case 1282: case 1288:
            std::snprintf(number, sizeof number, "%d", static_cast<int32_t>(dlg_Get32(r, 8)));
            append_format(t, format, number);
            return 0;
        case 1298: case 1300: case 1303: case 1305: case 3080: case 3081:
            append_string(t, format);
            append_ascii(t, "\n");
            return append_date(t, r);
        case 1793: case 1806:
            if (id == 1806) {
                append_string(t, dlg_Get16(r, 16));
                append_ascii(t, "\n");
            }
            // The mark belongs behind the date, so a date that cannot be written ends the message
            // with an error before the mark is added.
            if (append_date(t, r) != 0) return 1;
            append_clock_mark(t, dlg_Get8(r, 18));
            return 0;
        case 1805:
            append_string(t, dlg_Get16(r, 16));
            append_ascii(t, "\n");
            append_clock_mark(t, dlg_Get8(r, 18));
            return 0;
        case 1807: {
            if (format == 0) {
                append_ascii(t, "[!STRID]\n");
                return 0;
            }
            uint8_t value = 0;
            STG_GetValue(0, 288, &value);
            // The sum is an int and does not wrap at 255: a stored 0 shows as 128, and 200 shows
            // as 328.
            std::snprintf(number, sizeof number, "%d", value + 128);
            append_format(t, format, number);
            return 0;
        }
        case 2560: {
            char versions[32];
            std::snprintf(versions, sizeof versions, "%x.%02x", dlg_Get8(r, 12), dlg_Get8(r, 13));
            std::snprintf(number, sizeof number, "%x.%02x", dlg_Get8(r, 14), dlg_Get8(r, 15));
            append_format(t, format, versions, number);
            return 0;
        }
        case 2563: append_format(t, format, "10"); return 0;
        case 2564: append_format(t, format, "40"); return 0;
        case 2565: append_format(t, format, "50"); return 0;
        case 2818:
            append_string(t, format);
            if (dlg_GetErrorHistory() == 0x3 || CMN_BkupRead(kBackupErrorHistory) == 1) {
                std::snprintf(number, sizeof number, "0x%08x", APP_GetLastErrorCode());
                append_ascii(t, number);
            }
            return 0;
        case 3088: case 3089: case 3090:
            append_string(t, format);
            std::snprintf(number, sizeof number, "\n%02u:%02u:%02u\n", dlg_Get8(r, 12), dlg_Get8(r, 13), dlg_Get8(r, 14));
            append_ascii(t, number);
            return 0;
        case DLG_ID_DEBUG: append_ascii(t, dlg_Module().debug_text); return 0;
        default: append_string(t, format); return 0;
    }
}

// The four lines of the media-capacity dialog (282).
int32_t draw_media_capacity(QvEngineObject* root) {
    uint32_t count = APP_GetCaptRemain();
    // Keeps the number within the four columns of "%4u".
    if (count > 9999) count = 9999;
    uint64_t seconds = 0;
    // No remaining shots means 0 minutes without asking, and a failed query counts as 0 too. The
    // division drops part minutes: 3599 seconds show as 59.
    uint32_t minutes = count == 0 || MPRSRV_GetRemainRecTime(&seconds) != 0 ? 0 : static_cast<uint32_t>(seconds / 60);
    if (minutes > 999) minutes = 999;
    Text line;
    char number[16];
    int32_t failed = 0;
    clear(&line);
    append(&line, string_of(733));
    failed |= DRAW_OSD_DrawDialogCapacityLines(0, line.unit, kMessageStyle, root);
    clear(&line);
    std::snprintf(number, sizeof number, "%4u\n", count);
    append_ascii(&line, number);
    append(&line, string_of(1907));
    failed |= DRAW_OSD_DrawDialogCapacityLines(1, line.unit, kMessageStyle, root);
    clear(&line);
    append(&line, string_of(951));
    failed |= DRAW_OSD_DrawDialogCapacityLines(2, line.unit, kMessageStyle, root);
    clear(&line);
    std::snprintf(number, sizeof number, "%u", minutes);
    append_ascii(&line, number);
    append(&line, string_of(1906));
    failed |= DRAW_OSD_DrawDialogCapacityLines(3, line.unit, kMessageStyle, root);
    if (failed != 0) APP_LogInf(kDlgLog, kLocView, 0, 0, "view_Dlg_DrawMediaCapacity");
    return failed != 0 ? 1 : 0;
}

struct IconValue {
    uint8_t setting;
    uint16_t icon;
};

// The icon of a setting's current value; 0 for a value without a row.
template <size_t N>
uint16_t capacity_icon(int32_t setting, const IconValue (&rows)[N]) {
    uint8_t value = 0;
    if (STG_GetValue(0, setting, &value) != STG_OK) return 0;
    for (const IconValue& r : rows)
        if (r.setting == value) return r.icon;
    return 0;
}

// The icons of the media-capacity dialog by the recording mode's settings (icon value 0:
// the icon shown as it stands).
int32_t draw_capacity_icons(QvEngineObject* root) {
    static const IconValue kQuality[] = {{2, 55}, {4, 56}, {6, 13}, {7, 70}};
    static const IconValue kS3Size[] = {{2, 63}, {3, 58}};
    static const IconValue kPanoramaSize[] = {{1, 70}, {2, 74}};
    static const IconValue kImageSize[] = {{21, 23}, {22, 25}, {23, 59}, {25, 22}, {26, 24}, {27, 57}};
    static const IconValue kMovieSize[] = {{1, 17}, {2, 18}, {3, 19}, {4, 21}, {5, 20}};
    // Starts at 0, which matches neither special mode, so the image quality and image size
    // settings are used when the read leaves the variable alone.
    uint8_t mode = 0;
    STG_GetValue(0, STG_PARAM_ID_MODE_DIAL, &mode);
    uint16_t quality = 0, size = 0;
    if (mode == kModeDialS3) {
        uint16_t s3 = capacity_icon(STG_PARAM_ID_S3_SIZE, kS3Size);
        // 62 replaces a missing row: in this mode 2 gives 63, 3 gives 58 and other values give 62.
        // quality stays 0.
        size = s3 != 0 ? s3 : 62;
    } else if (mode == kModeDialPanorama) {
        quality = 50;
        size = capacity_icon(STG_PARAM_ID_PANORAMA_SIZE, kPanoramaSize);
    } else {
        quality = capacity_icon(STG_PARAM_ID_IMAGE_QUALITY, kQuality);
        size = capacity_icon(STG_PARAM_ID_IMAGE_SIZE, kImageSize);
    }
    // Read outside the mode branches, so the movie icon follows its setting in all modes.
    uint16_t movie = capacity_icon(STG_PARAM_ID_MOVIE_SIZE, kMovieSize);
    const DrawOsdItemReq icons[] = {{root, kObjectQualityIcon, quality, 0, 2},
                                    {root, kObjectSizeIcon, size, 0, 2},
                                    {root, kObjectMovieIcon, movie, 0, 2}};
    int32_t failed = 0;
    for (const DrawOsdItemReq& icon : icons) failed |= DRAW_OSD_DrawObject(&icon) != 0 ? 1 : 0;
    if (failed != 0) APP_LogInf(kDlgLog, kLocView, 0, 0, "view_Dlg_DrawMediaCapacity");
    return failed;
}

int32_t draw_version(QvEngineObject* root, const DlgReqData* r) {
    Text line;
    char text[32];
    int32_t failed = 0;
    clear(&line);
    append(&line, string_of(2055));
    append_ascii(&line, ": ");
    // Sixteen characters and a terminator. The buffer is zeroed first and read with a limit of 16,
    // so a name of full length is handled.
    char model[17] = {};
    SYS_GetModelName(model);
    append_bytes(&line, model, 16);
    failed |= DRAW_OSD_DrawDialogVersionLines(0, line.unit, kMessageStyle, root);
    clear(&line);
    // The byte is printed in hexadecimal, so 0x12 reads "Ver. 12" and not "Ver. 18". The second
    // version is taken the same way from offset 20.
    std::snprintf(text, sizeof text, "Ver. %02x", dlg_Get8(r, 12));
    append_ascii(&line, text);
    failed |= DRAW_OSD_DrawDialogVersionLines(1, line.unit, kMessageStyle, root);
    clear(&line);
    append(&line, string_of(2056));
    failed |= DRAW_OSD_DrawDialogVersionLines(2, line.unit, kMessageStyle, root);
    clear(&line);
    std::snprintf(text, sizeof text, "Ver. %02x", dlg_Get8(r, 20));
    append_ascii(&line, text);
    failed |= DRAW_OSD_DrawDialogVersionLines(3, line.unit, kMessageStyle, root);
    if (failed != 0) APP_LogInf(kDlgLog, kLocView, 0, 0, "view_Dlg_DrawVersion");
    return failed != 0 ? 1 : 0;
}

int32_t draw_capacity_line(QvEngineObject* root, uint16_t id) {
    uint16_t string = id == 1310 || id == 1312 ? 2086 : id == 1311 || id == 1313 ? 876 : 0;
    if (string == 0) {
        APP_LogInf(kDlgLog, kLocView, 0, id, "view_Dlg_DrawMediaCapacity");
        return 1;
    }
    return DRAW_OSD_DrawDialogFirstLine(id == 1311 || id == 1313 ? 1 : 0, string, kMessageStyle, root) != 0 ? 1 : 0;
}

// The cursor of the cursor dialogs; the drawn row is 0 for the first choice, 1 for the second.
// A two-button confirmation shows its focus on the soft key of the focused button; every other
// dialog clears the focus a dialog drawn before it left on the box.
int32_t draw_cursor(QvEngineObject* root, const DlgReqData* r, const DlgConvRow* row) {
    uint32_t type = row->type;
    int32_t failed = 0;
    // Zeroed so that focus.first tells later whether the dialog has two focus keys:
    // dlg_GetFocusKeys fills it only when it returns true.
    DlgFocusKeys focus{};
    if (r->kind == DLGKIND_DIALOG && dlg_GetFocusKeys(type, r->dlg_id, &focus)) {
        DlgCursor* c = dlg_Cursor();
        // draw_mode 0 means a fresh dialog and takes the initial choice, 2 asks for a switch to
        // the other choice, and 1 redraws as it is. A cursor outside 1 and 2 is also reset to the
        // initial choice.
        if (c->draw_mode == 0 || (c->cursor != 1 && c->cursor != 2)) c->cursor = focus.initial;
        else if (c->draw_mode == 2) c->cursor = c->cursor == 1 ? 2 : 1;
        // Translates the choice into a key place. For type 18 the start is choice 1, the left key;
        // after a switch choice 2 is drawn at place 3, the right key.
        failed = DRAW_OSD_DrawDialogFocus(type, c->cursor == 1 ? focus.first : focus.second, root);
    } else {
        failed = DRAW_OSD_DrawDialogFocus(type, 0, root);
    }
    if (failed != 0) return 1;
    // Two-key dialogs are finished here, so they do not also get a row cursor below. Setting
    // draw_mode to 1 keeps a plain redraw from switching the focus again.
    if (focus.first != 0) {
        dlg_Cursor()->draw_mode = 1;
        return 0;
    }
    // These types have a single row to mark, so the cursor is drawn at row 0 and no stored choice
    // is used.
    if (type == 2 || type == 5 || type == 13 || type == 22) {
        failed = DRAW_OSD_DrawDialogCursor(type, 0, root);
    } else if (type == 6 || type == 8 || type == 21 || type == 23) {
        DlgCursor* c = r->dlg_id == 256 || r->dlg_id == 512 ? dlg_DialCursor() : dlg_Cursor();
        // The row's own start value wins and 0 falls back to 1. Dialog 1301 starts at 2 and is
        // drawn on row 1; 2560 has 0, starts at 1 and is drawn on row 0.
        if (c->draw_mode == 0 || c->cursor == 0) c->cursor = row->cursor != 0 ? row->cursor : 1;
        else if (c->draw_mode == 2) c->cursor = c->cursor == 1 ? 2 : 1;
        failed = DRAW_OSD_DrawDialogCursor(type, c->cursor == 2 ? 1 : 0, root);
    } else {
        return 0;
    }
    if (failed == 0) dlg_Cursor()->draw_mode = 1;
    return failed != 0 ? 1 : 0;
}

int32_t draw_progress(QvEngineObject* root, const DlgReqData* r, uint32_t type) {
    // Other types have no bar and succeed without drawing, which lets draw_dialog call this for
    // all dialogs.
    if (type != 9 && type != 10) return 0;
    APP_LogInf(kDlgLog, kLocView, 0, dlg_Get8(r, 8), "view_Dlg_DrawProgBarVal");
    DrawOsdCommandReq show{root, type == 9 ? 55u : 62u, 1};
    DrawOsdProgressReq bar{root, type == 9 ? 56u : 63u, 100, dlg_Get8(r, 8)};
    // The bar's object is shown first, and its value is not drawn if that fails. The value is the
    // payload byte at offset 8 on a scale of 100.
    if (DRAW_OSD_ObjectCommand(&show) != 0 || DRAW_OSD_DrawProgress(&bar) != 0) {
        APP_LogInf(kDlgLog, kLocView, 0, 0, "DRAW_OSD_SetProgBar err");
        return 1;
    }
    return 0;
}

// Maps the table's icon codes to those of the drawing layer: 1 and 2 change places, 3 stays, and
// the rest become 0.
uint32_t icon_for_view(uint32_t icon) { return icon == 2 ? 1 : icon == 1 ? 2 : icon == 3 ? 3 : 0; }

int32_t draw_dialog(const DlgReqData* r) {
    const DlgConvRow* row = dlg_GetConvRow(r->dlg_id);
    // Checked before the scenario is pushed, so this return needs no pop.
    if (row == nullptr) return 1;
    uint16_t id = r->dlg_id;
    // The request's mount flags are touched only for a real dialog, not for an invalid-operation
    // guide with the same id: if flag 0x01 is clear, flag 0x02 is set before drawing.
    if (r->kind == DLGKIND_DIALOG && between(id, 2819, 2821) && (APP_GetMountFlags() & 0x01) == 0)
        APP_SetMountFlags(0x02, 1);
    QvEngineObject* root = view_PushScenario(static_cast<int32_t>(VIEW_KIND_DLG));
    // Seven buffers of 1028 bytes, about 7 KB, kept off the task's stack. They hold the texts that
    // d points to while the dialog is drawn. Being shared by all calls, they must be cleared
    // before use, and the function must not be entered twice at once.
    static Text message, button1, button2, title, soft[3];
    clear(&message);
    clear(&title);
    // Zeroing leaves the text pointers null, so parts that are not filled in below count as
    // absent.
    DrawOsdDialog d{};
    d.type = row->type;
    d.root = root;
    d.message_colour = kMessageStyle;
    DRAW_OSD_SetDialogId(id);
    // The text comes from kDlgMessages, so an id needs a row there before its case in
    // compose_message can run.
    if (row->text != 0 && id != 3587) {
        if (compose_message(&message, r, row) != 0) {
            // The scenario is already pushed at this point, so this early return has to pop it
            // itself.
            view_PopScenario();
            return 1;
        }
        d.message = message.unit;
    }
    // Both texts are cleared and passed even when the second id is 0, so kButtonsOk gives one
    // label and one empty text.
    if (row->buttons != nullptr && (row->type == 6 || (row->type >= 21 && row->type <= 23))) {
        clear(&button1);
        clear(&button2);
        if (row->buttons[0] != 0) append(&button1, string_of(row->buttons[0]));
        if (row->buttons[1] != 0) append(&button2, string_of(row->buttons[1]));
        d.button1 = button1.unit;
        d.button2 = button2.unit;
    }
    if (dlg_HasSoftKeys(row->type) != 0) {
        const uint16_t* keys = dlg_SoftKeyRow(row->type, id);
        // Lists the members in the order of dlg_SoftKeyRow: left, centre, right. A 0 skips its
        // turn and leaves that pointer null.
        const uint16_t** out[3] = {&d.soft_left, &d.soft_centre, &d.soft_right};
        for (int i = 0; i < 3; ++i) {
            if (keys[i] == 0) continue;
            clear(&soft[i]);
            append(&soft[i], string_of(keys[i]));
            *out[i] = soft[i].unit;
        }
        d.style = 1;
    }
    if (row->title_flag == 1 && row->title != nullptr) {
        uint16_t out[kTitleUnits] = {};
        DrawOsdArgs args{{string_of(row->title[1]), string_of(row->title[2]), nullptr}};
        // If formatting fails, the title stays empty but is still passed with its flag set.
        if (DRAW_OSD_FormatString(static_cast<uint16_t>(row->title[0]), &args, kTitleUnits, out) == 0) {
            out[kTitleUnits - 1] = 0;
            append(&title, out);
        }
        d.title_flag = 1;
        d.title = title.unit;
    }
    d.reserved = icon_for_view(row->icon);
    // From here on each step runs only if the ones before it succeeded. Dialog 282, type 11, goes
    // through the box, its four lines, the cursor and then the capacity icons; the box has to come
    // first as the others are drawn on it.
    int32_t failed = DRAW_OSD_DrawDialog(&d) != 0 ? 1 : 0;
    if (failed == 0 && row->type == 11) failed = draw_media_capacity(root);
    if (failed == 0 && row->type == 13) failed = draw_version(root, r);
    if (failed == 0 && (row->type == 20 || row->type == 23)) failed = draw_capacity_line(root, id);
    if (failed == 0) failed = draw_cursor(root, r, row);
    if (failed == 0 && row->type == 11) failed = draw_capacity_icons(root);
    if (failed == 0 && row->type == 12) {
        DrawOsdItemReq icon{root, kObjectDialogIcon, static_cast<uint16_t>(dlg_DialogIconValue(id)), 0, 2};
        failed = DRAW_OSD_DrawObject(&icon) != 0 ? 1 : 0;
    }
    if (failed == 0) failed = draw_progress(root, r, row->type);
    // Reached by success and failure alike, which is why the steps above collect a result and do
    // not return.
    view_PopScenario();
    if (failed != 0) return 1;
    // Started last, so a dialog that failed to draw does not get a time-out running.
    dlg_StartRowTimer();
    return 0;
}

int32_t draw_guide(const DlgReqData* r) {
    uint8_t guide = 0;
    // Guides that are switched off, or whose setting cannot be read, count as success: view_Dlg
    // carries on as after a draw and the screen stays as hide_all left it.
    if (STG_GetValue(0, kDlgSettingGuide, &guide) != STG_OK || guide != kDlgGuideOn) return 0;
    const DlgGuideRow* row = dlg_GetGuideRow(r->dlg_id);
    if (row == nullptr) return 1;
    // Indexed by the low byte of ids 513 to 520, so 514 shows "ISO 200". Entry 0 is null because
    // 512 takes its title from the row.
    static const char* const kIsoTitles[9] = {nullptr,    "ISO AUTO", "ISO 200",  "ISO 400",  "ISO 800",
                                              "ISO 1600", "ISO 3200", "ISO 6400", "ISO 12800"};
    static Text title, body;
    clear(&title);
    clear(&body);
    uint32_t group = r->dlg_id >> 8, index = r->dlg_id & 0xFF;
    if (group == 2 && r->dlg_id != 512) {
        // The group holds nine ids, so an index that passed dlg_GetGuideRow fits; the test keeps
        // the array guarded if the group grows.
        if (index < 9) append_ascii(&title, kIsoTitles[index]);
    } else if (row->title != 0) {
        append(&title, string_of(row->title));
    }
    if (row->body != 0) append(&body, string_of(row->body));
    // A 1 at payload offset 8 adds string 1969 on a new line below the body.
    if (dlg_Get8(r, 8) == 1) {
        append_ascii(&body, "\n");
        append(&body, string_of(1969));
    }
    QvEngineObject* root = view_PushScenario(static_cast<int32_t>(VIEW_KIND_DLG));
    DrawOsdGuide g{row->frame, title.unit, body.unit, root};
    int32_t failed = DRAW_OSD_DrawGuide(&g) != 0 ? 1 : 0;
    view_PopScenario();
    return failed;
}

// Hides the dialog, the function guide and the invalid-operation guide: 0, 1 on failure.
int32_t hide_all() {
    QvEngineObject* root = view_PushScenario(static_cast<int32_t>(VIEW_KIND_DLG));
    int32_t failed = 0;
    for (uint32_t id : {kObjectDialog, kObjectGuide, kObjectInvalidGuide}) {
        DrawOsdObjectReq request{root, id};
        if (DRAW_OSD_UpdateObject(&request) != 0) failed = 1;
    }
    view_PopScenario();
    return failed;
}

}  // namespace

int32_t view_Dlg(void* data) {
    // A call without data counts as a request to draw.
    uint32_t event = data != nullptr ? *static_cast<const uint32_t*>(data) : VIEW_EVENT_DISPUPDATE;
    DlgModule& m = dlg_Module();
    if (event == VIEW_EVENT_DRAW_OSD_CLEAR) {
        APP_LogInf(kDlgLog, kLocView, 0, 0, "view_Dlg VIEW_EVENT_DRAW_OSD_CLEAR");
        // The timer is stopped before the dialog is hidden. A failure to hide is not passed on:
        // the clear finishes its notice, resumes drawing and returns 0.
        dlg_StopTimer();
        hide_all();
        dlg_NoticeOnClear();
        view_ResumeDraw(false);
        return 0;
    }
    if (event != VIEW_EVENT_DISPUPDATE) {
        APP_LogErr(kDlgLog, kLocView, 2, event);
        return 2;
    }
    APP_LogInf(kDlgLog, kLocView, 0, 0, "view_Dlg VIEW_EVENT_DISPUPDATE");
    // The old picture goes first, since a guide and a dialog use different objects and the new one
    // would not replace the other.
    if (hide_all() != 0) return 1;
    const DlgReqData& r = m.current;
    // Stays 0 when the id has no row; the draw call below then reports the failure.
    uint32_t type = 0;
    if (r.kind == DLGKIND_FNGUIDE) {
        if (const DlgGuideRow* row = dlg_GetGuideRow(r.dlg_id)) type = row->frame;
    } else if (const DlgConvRow* row = dlg_GetConvRow(r.dlg_id)) {
        type = row->type;
    }
    // Recorded before drawing, so it names the current request even if the draw fails.
    m.shown = DlgShown{r.kind, r.dlg_id, type};
    static const char* const kKinds[3] = {"DLGKIND_DIALOG", "DLGKIND_FNGUIDE", "DLGKIND_INVGUIDE"};
    // Has to come before kKinds is indexed, as the array has just three names.
    if (r.kind > DLGKIND_INVGUIDE) return 1;
    APP_LogInf(kDlgLog, kLocView, 0, r.kind, kKinds[r.kind]);
    APP_LogInf(kDlgLog, kLocView, 0, r.dlg_id, "ID == ");
    // An invalid-operation guide is drawn from the dialog rows too. draw_cursor checks the kind
    // and gives it no focus on the soft keys.
    int32_t failed = r.kind == DLGKIND_FNGUIDE ? draw_guide(&r) : draw_dialog(&r);
    if (failed != 0) return 1;
    // Runs after a successful draw only; a failed one has already returned 1.
    dlg_NoticeOnDraw();
    if (r.kind == DLGKIND_DIALOG && (r.dlg_id <= 2 || between(r.dlg_id, 2816, 2818))) {
        view_KeepSuspended();  // dialogs 0-2 and 2816-2818 leave the view suspended behind them
        return 0;
    }
    view_ResumeDraw(false);
    return 0;
}
