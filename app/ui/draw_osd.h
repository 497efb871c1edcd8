// The on-screen display layer between the screens and the scene engine. Screens name every
// display item by an object id and every frame label by a label id (app/ui/osd_tables.h,
// generated from the scene descriptions); this layer resolves them to scene objects below
// a root object (the root of the scenario that shows them) and shows, hides, moves, labels,
// colours and fills them through the engine's object API. It also draws texts from the UI
// string tables, numbers as digit glyphs, histograms, dialogs, guides, the menu's pages,
// the debug display and the screens' value drawers, and asks the AV processor to paint and
// show YUV pictures, peaking and the magnifier.
//
// Answers: 0 done, 1 failure, except where a group says otherwise (the menu family: 1
// done, 0 failure). Every operation runs in the application task except the AV processor's
// completions (its receiving task) and DRAW_OSD_DdsNotify.
#pragma once

#include <cstddef>
#include <cstdint>

#include "gui/qv_engine.h"

// Initialisation of the layer; returns its argument.
int32_t DRAW_OSD_Init(int32_t value);

constexpr uint32_t DRAW_OSD_TEXT_MODE_MAX = 24;
// Selects the text-layout mode from the value of setting 164 (the display language) and
// the engine font that suits it (DRAW_OSD_SelectFont): 0, or 1 for a value above 24 (the
// mode is kept).
int32_t DRAW_OSD_SetTextMode(uint32_t mode);
uint32_t DRAW_OSD_GetTextMode();

// ---- frame buffers -------------------------------------------------------------------------------

constexpr uint32_t DRAW_OSD_BUFFER_BYTES = 307200;  // one 640 x 480 OSD buffer in CNF_FRAME_BUFFER
struct DrawOsdDispReq {
    uint32_t buffer;  // 1 first, 2 second OSD buffer
    uint32_t draw;    // drawing flag, handed to the display command
};
// Displays the selected buffer through the EXTIF draw command: its result, or 1 for a null
// record, a selector other than 1 or 2, or a buffer outside the mapped area.
int32_t DRAW_OSD_DispRequest(const DrawOsdDispReq* record);
// OSD plane 1 or 2 as the display source (mode 0; SelectOsdPlaneEx: mode 1/2/3 -> code
// 8/9/7): 1 when the send fails or the mode is refused.
int32_t DRAW_OSD_SelectOsdPlane(uint32_t plane);
int32_t DRAW_OSD_SelectOsdPlaneEx(uint32_t plane, uint32_t mode);

// ---- ids: registry and lookup --------------------------------------------------------------------

constexpr uint32_t DRAW_OSD_STATIC_IDS = 24625;  // object ids 0..24624
constexpr uint32_t DRAW_OSD_REGISTERED_ID = 0x640000;
constexpr uint32_t DRAW_OSD_LABELS = 4742;  // label ids 0..4741
constexpr uint16_t DRAW_OSD_REGISTERED_LABEL = 50000;
constexpr uint16_t DRAW_OSD_LABEL_HIDE = 0xFFFF;
constexpr uint32_t DRAW_OSD_REGISTER_FAILED = 0xFFFFFFFF;  // no room for a registration
constexpr uint32_t DRAW_OSD_ID_END = 0xFFFFFFFF;           // end of a run of an id list

// The full target path of an object id: a registered id's stored copy, or a static row
// expanded into a buffer valid until the next call (at most 127 characters); null for
// any other id.
const char* DRAW_OSD_GetPath(uint32_t object_id);
// The frame-label name of a label id; null when the id has none.
const char* DRAW_OSD_GetLabel(uint16_t label_id);
// The first label id whose name is `name`: 0 when none.
uint16_t DRAW_OSD_FindLabel(const char* name);
// Stores a copy of the text: its id (0x640000 + index, or 50000 + index kept to 16
// bits), or DRAW_OSD_REGISTER_FAILED (0xFFFF for a label) when memory is short or the ids
// are used up; a failed registration changes nothing.
uint32_t DRAW_OSD_RegisterPath(const char* text);
uint16_t DRAW_OSD_RegisterLabel(const char* text);
// Prints the registered paths and labels (the debug monitor's listing).
void DRAW_OSD_DumpRegistered();
// The entry of the id in an id list (scanned to the list's end), or null.
const uint32_t* DRAW_OSD_FindInIdList(const uint32_t* table, uint32_t object_id);
const uint32_t* DRAW_OSD_IdList(uint32_t kind);  // list 0, 1 or 2; null otherwise
// The index of the first of `count` elements equal to `value`; 0 when none matches.
uint32_t DRAW_OSD_IndexOf(int32_t value, uint32_t count, const int32_t* array);
uint32_t DRAW_OSD_IndexOfByte(uint8_t value, uint32_t count, const uint8_t* array);

// The scene object of an object id below `root`; null when the id or the object is unknown.
QvEngineObject* DRAW_OSD_FindObject(QvEngineObject* root, uint32_t object_id);

// ---- object operations ---------------------------------------------------------------------------

struct DrawOsdItemReq {
    QvEngineObject* root;
    uint32_t object_id;
    uint16_t label_id;  // 0 no change, 0xFFFF hide
    uint16_t blink;     // 1 adds the item to the blink list
    uint32_t colour;    // colour code, 0 unchanged
};
struct DrawOsdCommandReq {
    QvEngineObject* root;
    uint32_t object_id;
    uint16_t mode;  // 1 show, 2 show with hidden ancestors, 3 show the subtree, 4 hide the subtree, else hide
};
struct DrawOsdPositionReq {
    QvEngineObject* root;
    uint32_t object_id;
    int16_t x, y;
};
struct DrawOsdRect {
    uint16_t x, y, width, height;
};
struct DrawOsdObjectReq {
    QvEngineObject* root;
    uint32_t object_id;
};
struct DrawOsdCentreReq {
    QvEngineObject* root;
    uint32_t object_id;
    uint32_t vertical;  // 1: the vertical layout's y
    uint32_t zoom;      // tenths; 0 none
    uint32_t use_offset;
};
struct DrawOsdRectReq {
    QvEngineObject* root;
    uint32_t object_id;
    int16_t* out;  // x, y, width, height
};
struct DrawOsdValueReq {
    QvEngineObject* root;
    uint32_t object_id;
    uint32_t value;  // scale mode, angle
};
struct DrawOsdFrameReq {
    QvEngineObject* root;
    uint32_t object_id;
    const DrawOsdRect* rect;
};
struct DrawOsdScrollReq {
    QvEngineObject* root;
    uint32_t total, first, last;
    uint32_t thumb_id;
};
struct DrawOsdProgressReq {
    QvEngineObject* root;
    uint32_t object_id;
    uint16_t total, done;
};

// The colour of a colour code (0xRRGGBB): 0, or 1 for an invalid code.
int32_t DRAW_OSD_GetColour(uint32_t code, uint32_t* rgb);
int32_t DRAW_OSD_DrawObject(const DrawOsdItemReq* request);
int32_t DRAW_OSD_DrawObjectByPath(QvEngineObject* root, const char* path, uint16_t label_id, uint32_t colour);
int32_t DRAW_OSD_GotoFrameByPath(QvEngineObject* root, const char* path, uint32_t frame, uint32_t colour);
int32_t DRAW_OSD_GotoLabelNameByPath(QvEngineObject* root, const char* path, const char* label, uint32_t colour);
int32_t DRAW_OSD_DrawObjectLabel(QvEngineObject* root, uint32_t object_id, uint16_t label_id);
int32_t DRAW_OSD_DrawObjectPlain(const DrawOsdItemReq* request);
int32_t DRAW_OSD_ObjectCommand(const DrawOsdCommandReq* request);
int32_t DRAW_OSD_SetObjectText(QvEngineObject* root, uint32_t object_id, uint16_t label_id);
int32_t DRAW_OSD_UpdateObject(const DrawOsdObjectReq* request);
int32_t DRAW_OSD_SetPosition(const DrawOsdPositionReq* request);
int32_t DRAW_OSD_SetCentredPosition(const DrawOsdCentreReq* request);
void DRAW_OSD_ResetDisplayOffset();
int32_t DRAW_OSD_GetRect(const DrawOsdRectReq* request);
int32_t DRAW_OSD_GetPosition(const DrawOsdRectReq* request, uint32_t frame);
int32_t DRAW_OSD_GetScreenPosition(const DrawOsdRectReq* request);
int32_t DRAW_OSD_SetScale(const DrawOsdValueReq* request);     // mode 1: 1.4, 2: 2.0, else 1.0
int32_t DRAW_OSD_Rotate(const DrawOsdValueReq* request);       // 0, 90, 180, 270 degrees
int32_t DRAW_OSD_SetRotation(const DrawOsdValueReq* request);  // degrees
int32_t DRAW_OSD_DrawFrame(const DrawOsdFrameReq* request);
int32_t DRAW_OSD_DrawScrollBar(const DrawOsdScrollReq* request);
int32_t DRAW_OSD_DrawProgress(const DrawOsdProgressReq* request);
int32_t DRAW_OSD_SetBitmapSwitch(const DrawOsdObjectReq* request);
int32_t DRAW_OSD_GotoFrameOfObject(QvEngineObject* object, uint32_t frame);
uint32_t DRAW_OSD_CurrentFrameOfObject(QvEngineObject* object);

// The blink list (10 items, flipped every 250,000 timer counts) and six interval timers of
// the free-running timer counter.
int32_t DRAW_OSD_BlinkAdd(QvEngineObject* root, uint32_t object_id);
int32_t DRAW_OSD_BlinkRemove(uint32_t object_id);
void DRAW_OSD_BlinkClear();
int32_t DRAW_OSD_BlinkApply(uint16_t mode);
int32_t DRAW_OSD_BlinkTick();
uint32_t DRAW_OSD_BlinkCount();
int32_t DRAW_OSD_TimerStart(uint32_t slot, uint32_t duration);
int32_t DRAW_OSD_TimerExpired(uint32_t slot);

// The engine's tick: update, and a render when a frame is due (EngineStep).
int32_t DRAW_OSD_EngineStep();
int32_t DRAW_OSD_EngineUpdate();

// Menu family: 1 done, 0 failure; each prints its message on failure.
int32_t goto_movie(QvEngineObject* root, uint32_t object_id, uint16_t label_id);
int32_t goto_movie_direct(QvEngineObject* root, uint32_t object_id, const char* label);
int32_t goto_movie_again(QvEngineObject* root, uint32_t object_id, const char* label);
int32_t show_object(QvEngineObject* root, uint32_t object_id);
int32_t hide_object(QvEngineObject* root, uint32_t object_id);
int32_t DRAW_OSD_GotoLabel(QvEngineObject* root, uint32_t object_id, uint16_t label_id);
int32_t DRAW_OSD_ShowTree(QvEngineObject* root, uint32_t object_id);
int32_t DRAW_OSD_HideTree(QvEngineObject* root, uint32_t object_id);
// 0 done, 1 failure.
int32_t DRAW_OSD_ShowAndGoto(QvEngineObject* root, uint32_t object_id, uint16_t label_id, uint32_t subtree);

// ---- texts ---------------------------------------------------------------------------------------

struct DrawOsdTextReq {
    QvEngineObject* root;
    uint32_t object_id;
    const void* text;  // UTF-16, or 8-bit with the byte-text flag
    uint32_t colour;   // 18: the object's colour is kept
    uint32_t horizontal;  // 1, 2, 4, 64 or 128
    uint32_t vertical;    // 8, 16 or 32
    uint32_t byte_text;
    uint32_t colour2;
    uint32_t effect;
    uint32_t prop220;
};
constexpr uint32_t DRAW_OSD_KEEP_COLOUR = 18;

int32_t DRAW_OSD_SetText(DrawOsdTextReq* request);
int32_t DRAW_OSD_SetTextEx(DrawOsdTextReq* request);
int32_t DRAW_OSD_SetTextBytes(DrawOsdTextReq* request);
int32_t DRAW_OSD_DrawText(const DrawOsdTextReq* request);
int32_t DRAW_OSD_FontSizeClass(uint32_t cls);  // 60, 36, 32, 28; 36 otherwise
// Shorthands; each answers 1 whatever the drawing did.
int32_t DRAW_OSD_SetTextAlign1(QvEngineObject* root, uint32_t object_id, const uint16_t* text, uint32_t colour);
int32_t DRAW_OSD_SetTextAlign4(QvEngineObject* root, uint32_t object_id, const uint16_t* text, uint32_t colour);
int32_t DRAW_OSD_SetTextAlign64(QvEngineObject* root, uint32_t object_id, const uint16_t* text, uint32_t colour);
int32_t DRAW_OSD_SetTextAlign128(QvEngineObject* root, uint32_t object_id, const uint16_t* text, uint32_t colour);
int32_t DRAW_OSD_SetTextExAlign1(QvEngineObject* root, uint32_t object_id, const uint16_t* text, uint32_t colour);
int32_t DRAW_OSD_SetTextExAlign1V8(QvEngineObject* root, uint32_t object_id, const uint16_t* text, uint32_t colour);
int32_t DRAW_OSD_SetTextExAlign2(QvEngineObject* root, uint32_t object_id, const uint16_t* text, uint32_t colour);
int32_t DRAW_OSD_SetTextExAlign128(QvEngineObject* root, uint32_t object_id, const uint16_t* text, uint32_t colour);
extern const uint16_t DRAW_OSD_NO_STRING[];  // "[!STRID]"

// ---- UI strings ----------------------------------------------------------------------------------

struct DrawOsdArgs {
    const uint16_t* arg[3];
};
// The text of a string id (kind 1-3; bits 12-14 are the caller's tag) in the display
// language (setting 164); a language without its own text for the id gives the English text.
// Null for bit 15, another kind, or an id with no text in any table.
const uint16_t* DRAW_OSD_GetString(uint16_t string_id, uint32_t kind);
const uint16_t* DRAW_OSD_GetStringByIndex(uint32_t index);
// A drawing's one reading of the display language on the calling thread: between the hold
// and its release, the first read of each slot of setting 164 (with the store's check of it
// against the language group) stands for every later string and text of the drawing. Holds
// nest; the outermost release forgets the language, so the next drawing reads it again.
void DRAW_OSD_HoldLanguage();
void DRAW_OSD_ReleaseLanguage();
int32_t DRAW_OSD_FormatString(uint16_t string_id, const DrawOsdArgs* args, uint32_t capacity, uint16_t* out);
int32_t DRAW_OSD_FormatStringAscii(uint16_t string_id, const char* a, const char* b, const char* c, uint32_t capacity,
                                   uint16_t* out);
int32_t DRAW_OSD_WidenText(const char* text, uint16_t* out);
uint32_t DRAW_OSD_TextLength(const uint16_t* text);
uint32_t DRAW_OSD_LineCount(uint32_t index);
// Loads the engine's secondary font for a display language (1 Japanese: font 0; 8, 11
// Chinese: 3; 12 Korean: 2; the others: 1): qvText_selectFont's answer (0 loaded, 2 when
// the font cannot be had); a language above 24 selects nothing and is returned.
int32_t DRAW_OSD_SelectFont(uint32_t language);

// ---- digits and values ---------------------------------------------------------------------------

int32_t DRAW_OSD_DrawDigits(QvEngineObject* root, const char* path, const char* text, uint32_t length, uint32_t colour);
int32_t DRAW_OSD_DrawDigitsInList(QvEngineObject* root, uint32_t first_cell, const char* text, uint32_t length,
                                  uint32_t colour, uint32_t list);
int32_t DRAW_OSD_DrawGlyphs(QvEngineObject* root, const char* text, uint32_t length, uint32_t item_id);
int32_t DRAW_OSD_DrawGlyphAt(QvEngineObject* root, const char* path, char glyph, uint32_t colour);
// Number texts: 0, or 1 when the buffer is too small.
int32_t DRAW_OSD_ShutterText(uint32_t denominator, uint32_t numerator, char* out, size_t size);
int32_t DRAW_OSD_ShutterTextShort(uint32_t a, uint32_t b, char* out, size_t size);
int32_t DRAW_OSD_ShutterTextPadded(uint32_t a, uint32_t b, char* out, size_t size);
int32_t DRAW_OSD_ApertureText(uint32_t tenths, uint32_t dash, char* out, size_t size);
int32_t DRAW_OSD_ApertureTextAlt(uint32_t tenths, uint32_t dash, char* out, size_t size);
int32_t DRAW_OSD_ExposureStepText(uint16_t label_id, char* out, size_t size);
int32_t DRAW_OSD_TenthsText(int32_t value, char* out, size_t size);
// Layout labels: the label name, and the cell the text starts at.
const char* DRAW_OSD_ShutterLayout(uint32_t a, uint32_t b, uint32_t* first_cell);
const char* DRAW_OSD_ApertureLayout(uint32_t tenths, uint32_t dash, uint32_t* first_cell);

// ---- histogram -----------------------------------------------------------------------------------

struct DrawOsdHistReq {
    QvEngineObject* root;
    uint32_t object_id;  // 768-771 or 17429
    uint16_t colour;     // the pixel of a bar
    const uint16_t* values;  // 128 bins, or null
    uint8_t marker;          // 0x80
    uint32_t scale;          // 0: 1024
    uint32_t target_id;      // the object drawn into (a registered stage object); 0: object_id's own
};
int32_t DRAW_OSD_DrawHistogram(const DrawOsdHistReq* request);
// The bitmap of an object's last drawing (tests, the debug monitor): its pixels and rows.
const uint16_t* DRAW_OSD_HistogramPixels(uint32_t object_id, uint32_t* rows);
// Forgets the histograms' bitmaps, which live in the scene engine's heap: for an engine that
// shuts down (the camera's runs for ever; a test's ends with its case), whose heap goes with
// it. The next drawing takes them anew from the next engine's heap.
void DRAW_OSD_DropHistogramBitmaps();

// ---- YUV, layout, peaking, magnifier, display adjustments ----------------------------------------

// A screen's completion: (status pointer: 1 when the AV processor answered non-zero, 0,
// a, b).
using DrawOsdYuvCallback = int32_t (*)(uint32_t* status, uint32_t zero, uint32_t a, uint32_t b);
struct DrawOsdYuvRect {
    uint16_t x, y, width, height, full_width, full_height;
};
struct DrawOsdPaintReq {
    uint32_t mode;  // 0 full screen, 1 rectangles
    uint32_t keep;
    uint32_t plane;  // 1, 2, 3
    const DrawOsdYuvRect* source;
    const DrawOsdYuvRect* destination;
    uint32_t colour;
    DrawOsdYuvCallback callback;
};
struct DrawOsdDispYuvReq {
    uint32_t mode;
    DrawOsdYuvCallback callback;
    uint32_t on;
};
struct DrawOsdCautionReq {
    uint8_t a, b;
    DrawOsdYuvCallback callback;
};
struct DrawOsdMfcReq {
    DrawOsdYuvCallback callback;
    uint16_t x, y;
    uint8_t rate;
};
struct DrawOsdPeaking {
    uint8_t p[7];
    uint32_t colour;  // 0x80000000: the colour is p3, p4, p5
    DrawOsdYuvCallback callback;
};

int32_t DRAW_OSD_PaintYuv(const DrawOsdPaintReq* request);
int32_t DRAW_OSD_DispYuv(const DrawOsdDispYuvReq* request, uint32_t on);
int32_t DRAW_OSD_DispYuvDefault(const DrawOsdDispYuvReq* request);
int32_t DRAW_OSD_DispYuvEx(const DrawOsdDispYuvReq* request);
int32_t DRAW_OSD_DispYuvClear(const DrawOsdDispYuvReq* request);
int32_t DRAW_OSD_DispYuvCancel();
// Has the AV processor fade the YUV plane in (kind 1: up from black) or out (kind 2: down to
// black, where it stays until a fade in or a display request); the completion is called once
// the fade has run. With the no-picture flag (the plane holds no picture) the plane is at once as the
// fade would leave it. 0 sent, 1 for a null request, another kind or a failed send.
constexpr uint32_t DRAW_OSD_FADE_IN = 1;
constexpr uint32_t DRAW_OSD_FADE_OUT = 2;
struct DrawOsdFadeReq {
    uint32_t kind;
    DrawOsdYuvCallback callback;
    uint32_t no_picture;
};
int32_t DRAW_OSD_FadeYuv(const DrawOsdFadeReq* request);
int32_t DRAW_OSD_SetBwCaution(const DrawOsdCautionReq* request);
// The magnifier through capture control: a rate change with `flag` set has capture control
// announce the focus area again once it is answered.
int32_t DRAW_OSD_MfcZoomRate(const DrawOsdMfcReq* request, uint32_t flag);
int32_t DRAW_OSD_MfcZoomWindow(const DrawOsdMfcReq* request);
int32_t DRAW_OSD_MfcGetImageSize(uint16_t* out);
// Sends the YUV layout command with the on/off flag; 0 sent, 1 failure.
int32_t DRAW_OSD_YuvLayoutSet(uint8_t flag);
int32_t DRAW_OSD_SetPeaking(const DrawOsdPeaking* setting);  // 1
int32_t DRAW_OSD_ResetPeaking();                             // 1
int32_t draw_yuv_SetPeaking_cb(uint32_t answer, uint32_t zero, uint32_t a, uint32_t b);
int32_t DRAW_OSD_DisplayAdjustA(uint32_t index);
int32_t DRAW_OSD_DisplayAdjustB(uint32_t index);
int32_t DRAW_OSD_DisplayAdjustC(uint32_t first, uint32_t second, uint32_t third);
int32_t DRAW_OSD_DisplayAdjustD(uint32_t index);
int32_t DRAW_OSD_DisplayAdjustE(uint32_t index);
int32_t DRAW_OSD_DisplayAdjustF();
int32_t DRAW_OSD_DisplayAdjustG(uint32_t word);
int32_t DRAW_OSD_DisplayAdjustH();

// ---- dialogs, guides, menu pages, debug display ---------------------------------------------------

struct DrawOsdDialog {
    uint32_t type;  // 0-23
    const uint16_t* message;
    uint32_t message_colour;
    const uint16_t* button1;
    const uint16_t* button2;
    uint32_t title_flag;
    const uint16_t* title;
    uint32_t style;  // 1 SkBackOn (and the "on" background), 2 "Black", 3 "poweroff"
    uint32_t reserved;
    const uint16_t* soft_left;
    const uint16_t* soft_centre;
    const uint16_t* soft_right;
    QvEngineObject* root;
};
struct DrawOsdGuide {
    uint32_t kind;  // 0-3
    const uint16_t* title;
    const uint16_t* body;
    QvEngineObject* root;
};
struct DrawOsdInvalidGuide {
    uint32_t icon;  // 0-14
    const uint16_t* text;
    const uint16_t* footer;
    QvEngineObject* root;
};
struct DrawOsdMenuLayer {
    QvEngineObject* root;
    int32_t parent;  // -1, 0-9
    const uint16_t* title;
    const uint16_t* return_text;
    uint32_t total, first, last;
    uint32_t cursor;
};

// The dialog currently requested (the dialog layer sets it before drawing).
void DRAW_OSD_SetDialogId(uint32_t dialog_id);
int32_t DRAW_OSD_DrawDialog(const DrawOsdDialog* dialog);
int32_t DRAW_OSD_DrawDialogCursor(uint32_t type, uint32_t row, QvEngineObject* root);
// The focus on a soft key of a dialog type's box: key 1 left, 2 centre, 3 right, 0 none. 0, 1
// for a type or key out of range or a scene without the focus (asked for a key).
int32_t DRAW_OSD_DrawDialogFocus(uint32_t type, uint32_t key, QvEngineObject* root);
int32_t DRAW_OSD_DrawDialogCapacityLines(uint32_t line, const uint16_t* text, uint32_t colour, QvEngineObject* root);
int32_t DRAW_OSD_DrawDialogVersionLines(uint32_t line, const uint16_t* text, uint32_t colour, QvEngineObject* root);
int32_t DRAW_OSD_DrawDialogFirstLine(uint32_t which, uint16_t string_id, uint32_t colour, QvEngineObject* root);
int32_t DRAW_OSD_HideById(uint32_t object_id, QvEngineObject* root);
int32_t DRAW_OSD_DrawGuide(const DrawOsdGuide* guide);
int32_t DRAW_OSD_DrawInvalidGuide(const DrawOsdInvalidGuide* guide);
// Menu: 1 done, 0 failure.
int32_t DRAW_OSD_DrawMenuTop(QvEngineObject* root, const uint16_t* title, const uint16_t* return_text);
int32_t DRAW_OSD_DrawMenuTopItem(QvEngineObject* root, uint32_t position, uint32_t state, const uint16_t* text,
                                 uint32_t fall_off);
int32_t DRAW_OSD_DrawMenuLayer1(const DrawOsdMenuLayer* layer);
int32_t DRAW_OSD_DrawMenuLayer1ScrollBar(const DrawOsdMenuLayer* layer);
int32_t DRAW_OSD_DrawMenuLayer1Row(QvEngineObject* root, uint32_t row, uint32_t header, uint32_t focused,
                                   uint32_t grayed, const uint16_t* name, const uint16_t* value, const char* icon);
int32_t DRAW_OSD_DrawMenuLayer2(QvEngineObject* root, const uint16_t* return_text);
int32_t DRAW_OSD_DrawMenuLayer2Range(QvEngineObject* root, uint32_t count, uint32_t first);
int32_t DRAW_OSD_DrawMenuLayer2Arrows(QvEngineObject* root, uint32_t up, uint32_t down);
int32_t DRAW_OSD_DrawMenuLayer2Row(QvEngineObject* root, uint32_t row, uint32_t shown, uint32_t focused, uint32_t grayed,
                                   uint32_t checked, const uint16_t* value, const char* icon, uint32_t language);

// The menu of the earlier design ("_qvroot.menu": the tab icons and numbers of its Tab and
// the base of its Layer2 page; no caller in the screens). Each shows its object with its
// hidden ancestors, its subtree too when `subtree` is 1, sets the colour code (0: unchanged)
// and moves it to the label id (0: none): 0 done, 1 failure (a tab outside 0-5 included).
int32_t DRAW_OSD_DrawOldMenuTabIcon(QvEngineObject* root, uint32_t tab, uint32_t subtree, uint32_t colour,
                                    uint16_t label_id);
int32_t DRAW_OSD_DrawOldMenuTabNumber(QvEngineObject* root, uint32_t tab, uint32_t subtree, uint32_t colour,
                                      uint16_t label_id);
int32_t DRAW_OSD_DrawOldMenuPage(QvEngineObject* root, uint32_t subtree, uint32_t colour, uint16_t label_id);

// The debug display: callback(0, b, the two data words, kind).
using DrawOsdDdsHandler = int32_t (*)(uint32_t zero, uint32_t b, const uint32_t* words, uint32_t kind);
int32_t DRAW_OSD_DdsInit(DrawOsdDdsHandler callback);
int32_t DRAW_OSD_DdsSetKind(uint32_t kind, uint32_t corner);
uint32_t DRAW_OSD_DdsNotify(uint32_t a, uint32_t b, uint32_t kind);
int32_t DRAW_OSD_DdsDraw(QvEngineObject* root);

// ---- direct print (DDS) state of the application ------------------------------------------------

// The direct-print state callback: (EXTIF DDS data type 1 or 2, the two data words). It
// runs in the EXTIF notification thread.
using DrawOsdDdsCallback = int32_t (*)(uint32_t type, uint32_t word0, uint32_t word1);
// Registers the callback and hooks EXTIF DDS data types 1 and 2 to it: 0, or the first
// failing hook's result. A null callback only clears the callback and the DDS state.
int32_t DRAW_OSD_SetDdsCallback(DrawOsdDdsCallback callback);
// Keeps a DDS state type (1-14, 47-50) with its value: 0, or 1 for another type.
int32_t DRAW_OSD_SetDdsState(uint32_t type, uint32_t value);
uint32_t DRAW_OSD_GetDdsState();  // the kept type, 0 none
// 1 when `type` is the kept type, else 0.
int32_t DRAW_OSD_DdsCheck(uint32_t a, uint32_t b, uint32_t type);

// ---- playback and recording value drawers --------------------------------------------------------

struct DrawOsdDate {
    uint16_t year;
    uint8_t month, day, hour, minute;
    uint8_t order;  // 0 year-month-day, 1 month-day-year, 2 day-month-year
};
int32_t DRAW_OSD_DrawShutterFigures(QvEngineObject* root, uint32_t object_id, uint32_t denominator, uint32_t numerator,
                                    uint32_t colour);
int32_t DRAW_OSD_DrawApertureFigures(QvEngineObject* root, uint32_t object_id, uint32_t tenths, uint32_t colour);
int32_t DRAW_OSD_DrawInfoNumber(QvEngineObject* root, uint32_t object_id, int16_t value, uint32_t colour);
int32_t DRAW_OSD_DrawIso(QvEngineObject* root, const char* path, uint32_t iso, uint32_t colour);
int32_t DRAW_OSD_DrawTotal(QvEngineObject* root, uint32_t object_id, uint32_t current, uint32_t total, uint32_t colour);
int32_t DRAW_OSD_DrawFileNumber(QvEngineObject* root, uint32_t object_id, uint32_t folder, uint32_t file);
int32_t DRAW_OSD_DrawBattery(QvEngineObject* root, uint32_t object_id, uint32_t percent, uint32_t colour);
int32_t DRAW_OSD_DrawPlayTime(QvEngineObject* root, uint32_t object_id, uint32_t seconds);
int32_t DRAW_OSD_DrawDate(QvEngineObject* root, const char* date_path, const char* clock_path, const DrawOsdDate* date);
int32_t DRAW_OSD_DrawIndexCursor(QvEngineObject* root, uint32_t cursor_base, uint32_t position);
int32_t DRAW_OSD_DrawDpofMark(QvEngineObject* root, uint32_t object_id, uint32_t count, uint32_t colour);
int32_t DRAW_OSD_DrawShutterCells(QvEngineObject* root, uint32_t first_cell, uint32_t a, uint32_t b, uint32_t colour);
int32_t DRAW_OSD_DrawApertureCells(QvEngineObject* root, uint32_t first_cell, uint32_t tenths, uint32_t dash,
                                   uint32_t colour);
int32_t DRAW_OSD_DrawExposureCells(QvEngineObject* root, uint32_t first_cell, uint16_t label_id, uint32_t colour);
int32_t DRAW_OSD_DrawTenthsCells(QvEngineObject* root, uint32_t item_id, int32_t value, uint32_t colour);
int32_t DRAW_OSD_DrawStepCells(QvEngineObject* root, uint32_t item_id, int32_t step, uint32_t colour);
int32_t DRAW_OSD_DrawKelvinCells(QvEngineObject* root, uint32_t item_id, uint32_t kelvin, uint32_t colour);
int32_t DRAW_OSD_DrawColourShiftCells(QvEngineObject* root, uint32_t item_id, int8_t shift, uint32_t colour);
int32_t DRAW_OSD_ClearCells(const DrawOsdItemReq* request, uint32_t count);  // 1
int32_t DRAW_OSD_DrawAfFrames(QvEngineObject* root, uint32_t object_id, const DrawOsdRect* rect, uint32_t style,
                              uint32_t mode);
int32_t DRAW_OSD_DrawSmileLevel(QvEngineObject* root, uint32_t object_id, uint32_t level);
int32_t DRAW_OSD_DrawModeDial(QvEngineObject* root, uint16_t current, uint16_t previous);
int32_t DRAW_OSD_DrawBlinkingLabel(QvEngineObject* root, uint32_t object_id, uint16_t label_id);
uint32_t DRAW_OSD_ShutterPosition(uint16_t denominator, uint16_t tenths);
uint32_t DRAW_OSD_AperturePosition(uint16_t f_tenths);
int32_t DRAW_OSD_StepCount(int32_t step);
uint32_t DRAW_OSD_ScalePercent(uint32_t a, uint32_t low, uint32_t high);
struct DrawOsdPair {
    uint16_t denominator, tenths;
};
struct DrawOsdShutterBarReq {
    QvEngineObject* root;
    uint32_t object_id;
    uint32_t denominator, tenths;
    DrawOsdPair reference, first_object, limit;
    uint32_t unused;
    DrawOsdPair alternative;
    int16_t step;
};
struct DrawOsdApertureBarReq {
    QvEngineObject* root;
    uint32_t object_id;
    uint16_t value, reference, range_start, unused1, range_end, unused2, alternative;
    int16_t step;
    uint8_t no_value;
};
int32_t DRAW_OSD_DrawShutterBar(const DrawOsdShutterBarReq* request, uint32_t mode);
int32_t DRAW_OSD_DrawApertureBar(const DrawOsdApertureBarReq* request, uint32_t mode);

// Playback items: the counter's cells (formats 0 six digits, 1 "_percent" and three digits,
// 2 "_NOCARD", 3 "_nnnn", 4 "_nnen"; mode 5 draws the disabled cells), a scene's shooting
// date with its clock (none for DateFolder), the index scroll bar (bar id: the scene's
// ScrollBar.BarOut) and the view-tab colour (mode 8: 0xFF6800, else white).
int32_t DRAW_OSD_DrawCounter(QvEngineObject* root, uint32_t item_id, uint32_t value, uint32_t format, uint32_t mode);
int32_t DRAW_OSD_DrawDateClock(QvEngineObject* root, uint32_t date_id, const DrawOsdDate* date);
int32_t DRAW_OSD_DrawIndexScrollBar(QvEngineObject* root, uint32_t bar_id, uint32_t total, uint32_t per_page,
                                    uint32_t current);
int32_t DRAW_OSD_SetViewTabColour(QvEngineObject* root, uint32_t object_id, uint32_t mode);

// Recording items. A cell request names the first cell of a run of id list 0; the layout
// entries move it to the cell at which the value's text starts and show the group's
// layout label (the label ids of the layout names "_1" to "_8").
struct DrawOsdShutterReq {
    QvEngineObject* root;
    uint32_t first_cell;
    uint16_t a, b;  // DRAW_OSD_ShutterTextShort's pair
    uint32_t colour;
};
struct DrawOsdApertureReq {
    QvEngineObject* root;
    uint32_t first_cell;
    uint16_t tenths;
    uint8_t dash;  // 255: no value ("f--")
    uint32_t colour;
};
uint16_t DRAW_OSD_ShutterLayoutOf(uint32_t a, uint32_t b);
uint16_t DRAW_OSD_ApertureLayoutOf(uint32_t tenths, uint32_t dash);
int32_t DRAW_OSD_SetShutterLayout(uint32_t group_id, uint16_t layout_label, DrawOsdShutterReq* cells);
int32_t DRAW_OSD_SetApertureLayout(uint32_t group_id, uint16_t layout_label, DrawOsdApertureReq* cells);
// The white-balance kelvin cells of an item (list 2), with the colour shift after them.
int32_t DRAW_OSD_DrawWhiteBalanceValue(QvEngineObject* root, uint32_t item_id, uint32_t kelvin, int8_t shift);
// The smile frame (object 14740) around a rectangle: label 0, 2538, 2539, 2760, or 0xFFFF
// (hides it); mode 1 moves it 38 pixels down.
int32_t DRAW_OSD_DrawSmileFrame(QvEngineObject* root, uint32_t object_id, const DrawOsdRect* rect, uint16_t label_id,
                                uint32_t mode);
// A time as hours:minutes:seconds in the last `count` (at most 8) of its eight cells; the
// leading zero and colon cells are hidden, up to four of them with `leading` 1, else one.
int32_t DRAW_OSD_DrawTimeCells(QvEngineObject* root, uint32_t seconds, uint32_t leading, const uint32_t* cells,
                               uint32_t count);
// The item with its glyph digit or colon label replaced by the time cells' one.
int32_t DRAW_OSD_DrawMappedLabel(const DrawOsdItemReq* request);
struct DrawOsdShutterScaleReq {
    QvEngineObject* root;
    DrawOsdPair value, limit;
};
struct DrawOsdApertureScaleReq {
    QvEngineObject* root;
    uint32_t object_id;
    uint16_t value, lower, upper;
    uint8_t no_value;  // 255: no value
};
int32_t DRAW_OSD_DrawShutterScale(const DrawOsdShutterScaleReq* request);
int32_t DRAW_OSD_DrawApertureScale(const DrawOsdApertureScaleReq* request);
struct DrawOsdStepReq {
    QvEngineObject* root;
    uint32_t object_id;
    int16_t step;
};
int32_t DRAW_OSD_DrawStepPointer(const DrawOsdStepReq* request);
// A range of a scale from `minimum` to `maximum` (8-bit spans, DRAW_OSD_ScalePercent): the
// range bar's 101 ticks ("Range1"-"Range101" of the object) are active from the lower to
// the upper percent; the defocus level (17533) shows where the value lies between lower and
// upper.
struct DrawOsdRangeReq {
    QvEngineObject* root;
    uint32_t object_id;
    uint32_t value, lower, upper, minimum, maximum;
};
int32_t DRAW_OSD_DrawRangeBar(const DrawOsdRangeReq* request);
int32_t DRAW_OSD_DrawBokehLevel(const DrawOsdRangeReq* request);

// The recording screen's Fn menu ("_qvroot.reclvn.Fn"). Every object id of an item is
// reduced by the scene offset, so that one drawer serves the scenes laid out alike.
struct DrawOsdFnItem {
    uint32_t kind;
    QvEngineObject* root;
    uint32_t icon_id;
    uint32_t offset;
    uint32_t disabled;
    int8_t value;   // the flash level code for DRAW_OSD_FnFlashLevel
    int8_t second;
    uint32_t mode;  // 28: the values are shown even when 0
    uint32_t value_id, second_id;
};
int32_t DRAW_OSD_FnShowBase(QvEngineObject* root, uint32_t which);
int32_t DRAW_OSD_FnShowBaseOvf(QvEngineObject* root);
int32_t DRAW_OSD_FnShowBaseNoLabel(QvEngineObject* root, uint32_t which);
int32_t DRAW_OSD_FnCursor(QvEngineObject* root, uint32_t object_id);
int32_t DRAW_OSD_FnAnimate(QvEngineObject* root, uint32_t which);
int32_t DRAW_OSD_FnShowObject(QvEngineObject* root, uint32_t object_id, uint16_t label_id);
int32_t DRAW_OSD_FnTitleLine(QvEngineObject* root);
int32_t DRAW_OSD_FnDrawItem(const DrawOsdFnItem* item);
int32_t DRAW_OSD_FnDrawItemFinder(const DrawOsdFnItem* item);
int32_t DRAW_OSD_FnFlashLevel(const DrawOsdFnItem* item);

// ---- setting screens -----------------------------------------------------------------------------

int32_t DRAW_OSD_DrawScreenTitle(uint32_t position, QvEngineObject* root);
int32_t DRAW_OSD_DrawSoftKeys(uint32_t position, QvEngineObject* root);
int32_t DRAW_OSD_DrawScreenHeader(uint32_t position, QvEngineObject* root);
int32_t DRAW_OSD_DrawListArrows(uint32_t item_id, uint32_t position, QvEngineObject* root);
int32_t DRAW_OSD_DrawListCursor(QvEngineObject* root, uint32_t list, int32_t move);
int32_t DRAW_OSD_DrawExposureModeScreen(QvEngineObject* root, uint32_t layer, uint32_t mode, int32_t direction);  // 1
// The local date and time of an area as the date-format setting 163 writes it; valid
// until the next call. The two settings of the area clock keep their values.
const char* DRAW_OSD_AreaTimeText(uint8_t area, uint8_t summer);
int32_t DRAW_OSD_DrawAreaScreen(QvEngineObject* root, uint8_t area, uint8_t summer, uint32_t with_time);  // 1
int32_t DRAW_OSD_CwbPrepare(uint32_t variant, QvEngineObject* root);
int32_t DRAW_OSD_CwbGuide(uint32_t which, QvEngineObject* root);
int32_t DRAW_OSD_DrawColourFilterText(int32_t value, char* out);  // 0, or 1 for a value outside -9..9
int32_t DRAW_OSD_DrawWbAdjustValue(QvEngineObject* root, uint32_t item_id, uint32_t mode);

// Soft keys: hide the first or second key's text and icon of a position; 0.
int32_t DRAW_OSD_HideSoftKey1(QvEngineObject* root, uint32_t position);
int32_t DRAW_OSD_HideSoftKey2(QvEngineObject* root, uint32_t position);

// The white-balance screens' preview ("Wbovf.Preview", live: "Wblv.Preview").
struct DrawOsdWbScreen {
    QvEngineObject* root;
    uint32_t live;
    uint16_t title, filter_title;  // string ids of PreviewTitle and CfilterTitle; 0 none
    uint32_t custom;               // 0 none, 1 "custom1", 2 "customset"
    uint32_t values;               // 0 none, 1 colour temperature (37, 38), 2 custom (40, 41)
    uint32_t focused;              // 1: the focused value cells (_f), else the normal ones (_n)
    uint32_t arrows;               // bit 0 ArrowLeft, bit 1 ArrowRight "on", else "off"
};
int32_t DRAW_OSD_DrawWhiteBalanceScreen(const DrawOsdWbScreen* screen);
// The kelvin value (setting x 100, four cells) and the colour filter (two cells) of a
// setting; the custom state; the fine-adjust arrows of the preview item (both "off", then
// position 0 ArrowRight, 1 ArrowLeft, 2 both "on").
int32_t DRAW_OSD_DrawWbKelvin(QvEngineObject* root, uint32_t live, int32_t setting, uint32_t focused);
int32_t DRAW_OSD_DrawWbColourFilter(QvEngineObject* root, uint32_t live, int32_t setting, uint32_t focused);
int32_t DRAW_OSD_DrawWbCustomState(QvEngineObject* root, uint32_t live, uint32_t state);
int32_t DRAW_OSD_DrawWbAdjustArrows(QvEngineObject* root, uint32_t item_id, uint32_t position);
// The colour frame of "Wblv": mode 0 the temperature part active, 1 the filter part;
// temperature index 0-74 (2500 K to 9900 K), filter index 0-18 (G9 to M9); flags bit 0
// ArrowUp, bit 1 ArrowDn.
int32_t DRAW_OSD_DrawColourModifyFrame(QvEngineObject* root, uint32_t mode, uint32_t temperature, uint32_t filter,
                                       uint32_t flags);
// The custom white balance: its capture screen (live view) and its result.
int32_t DRAW_OSD_CwbStart(QvEngineObject* root);
// The shutter and aperture requests name the first cell of the Normal or Focus run (0:
// Normal) of "Cwb.SA_info.Text1.tv" and "Cwb.SA_info.Text2.av".
int32_t DRAW_OSD_CwbDrawLive(QvEngineObject* root, const DrawOsdShutterReq* shutter, const DrawOsdApertureReq* aperture,
                             const DrawOsdItemReq* icon1, const DrawOsdItemReq* icon2);
struct DrawOsdCwbResult {
    uint32_t variant;  // 9: the kelvin value only
    uint32_t error;
    QvEngineObject* root;
};
int32_t DRAW_OSD_CwbDrawResult(const DrawOsdCwbResult* state);
// An option icon: the child of the list's item for the setting value goes to "normal"
// (state 0), "diseible" (1) or "focus" (2). Lists 2/3 drive, 10/11 dynamic range, 15/16
// ISO, 17/18 flash, 19/20 white balance (finder and live-view screens).
struct DrawOsdOptionItem {
    uint8_t value;
    uint32_t state;
    uint32_t index;  // the item, 0-7
    QvEngineObject* root;
    uint32_t list;
};
int32_t DRAW_OSD_DrawOptionIcon(const DrawOsdOptionItem* item);
// Step values in four cells (glyph labels): a text, or settings 2 (exposure) and 26
// (flash) as their step codes show them.
int32_t DRAW_OSD_DrawStepText(uint32_t item_id, const char* text, QvEngineObject* root);
int32_t DRAW_OSD_DrawExposureSetting(uint32_t item_id, QvEngineObject* root);
int32_t DRAW_OSD_DrawFlashSetting(uint32_t item_id, QvEngineObject* root);
// The focus of a list of eight options (lists 0 Stylelv, 1 Focusarealv, 2 Face): all go to
// "normal", the index's to "focus"; index 7 and above answer 1.
int32_t DRAW_OSD_DrawFocusInList(uint32_t list, uint32_t index, QvEngineObject* root);
// For each character c at position i (from 1) the item's child "<name><i>_<c>" goes to
// the label.
int32_t DRAW_OSD_DrawSuffixedLabels(QvEngineObject* root, const char* text, uint32_t length, uint32_t item_id,
                                    uint16_t label_id);
// The soft-key texts of a screen (0 Area, 1 ExposureMode, 2 its scene keys): hidden, then
// shown by the flags.
int32_t DRAW_OSD_ShowTriple(QvEngineObject* root, uint32_t index, uint32_t first, uint32_t second, uint32_t third);
// The date screen: its order label and its whole page.
struct DrawOsdDateEdit {
    uint16_t year;
    uint8_t month, day, hour, minute;
    uint8_t order;   // 0 ymd, 1 mdy, 2 dmy
    uint8_t summer;  // 1 on
};
int32_t DRAW_OSD_DrawDateOrder(uint32_t order, QvEngineObject* root);
int32_t DRAW_OSD_DrawDateScreen(QvEngineObject* root, const DrawOsdDateEdit* date);
int32_t DRAW_OSD_DrawLightSoftKey(QvEngineObject* root);
// The soft-key guide of a position (0-31) and the frame of a position's screen (0-32).
int32_t DRAW_OSD_DrawGuideText(uint32_t index, QvEngineObject* root);
int32_t DRAW_OSD_SetIndexedLabel(uint32_t index, QvEngineObject* root);
