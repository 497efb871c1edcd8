// The movie player Play2D: plays the SWF-subset movies of the scene engine's Movie2D
// objects ("FWS" versions 1-5 and the engine's "QWS" extension versions 1 and 2). One
// Play2DPlayer per movie holds the movie's bytes, its character dictionary, its display
// list and root movie clip; it steps timelines, runs frame actions and renders into a
// 16-bit RGBA4444 target through the copy engine of the port, or its own scanline
// rasteriser where the copy engine cannot draw.
//
// Threads: the application task only (the scene engine's task). All memory comes from
// the engine arena.
#pragma once

#include <cstddef>
#include <cstdint>

#include "gui/base/qv_container.h"
#include "gui/base/qv_diag.h"
#include "gui/play2d/swf_stream.h"

struct Play2DPlayer;
struct Play2DBitmapProperties;
class FlashDisplayListObj;
class FlashMovie;

// ---- result codes (negative = failure) ----------------------------------------------------------------

constexpr int32_t PLAY2D_ERR_RANGE = static_cast<int32_t>(0x80f00005u);        // transform out of range
constexpr int32_t PLAY2D_ERR_TARGET = static_cast<int32_t>(0x80ff0010u);       // target not found / kind
constexpr int32_t PLAY2D_ERR_NO_FONT = static_cast<int32_t>(0x80ff0020u);      // font missing at render time
constexpr int32_t PLAY2D_ERR_UNREACHABLE = static_cast<int32_t>(0x80ff0060u);  // frame unreachable
constexpr int32_t PLAY2D_ERR_HEADER = static_cast<int32_t>(0x80ff0070u);       // bad header / character
constexpr int32_t PLAY2D_TEXT_LATER = 0x00FF0080;  // a text image will be delivered later

// ---- the scenario layer's hooks ---------------------------------------------------------------------

// Called by the display objects with an object's owner data first, only when that owner
// data is set.
struct Play2DOwnerCallbacks {
    void (*destroyed)(void* owner, FlashDisplayListObj* object);
    void (*removing)(void* owner, FlashDisplayListObj* object);
    void (*removalCancelled)(void* owner, FlashDisplayListObj* object);
    void (*placed)(void* owner, FlashDisplayListObj* child, uint32_t frame);  // frame 1-based
    void (*unused4)(void* owner);
    void (*unused5)(void* owner);
    // A negative answer refuses a SetTarget action.
    int32_t (*targetChanging)(void* owner, FlashMovie* movie, const char* path);
    // 1: a root movie and all its sub-movies stopped; 0: one of them plays again.
    void (*movieState)(void* owner, FlashMovie* movie, int32_t stopped);
    // The text of an object; *mustFree 1 when the player frees it (qvFree).
    char* (*textRequest)(void* owner, uint8_t* mustFree);
};

// Bitmap data held outside the movie (the engine's resource set).
struct Play2DResourceProvider {
    void* set;
    int32_t (*get)(void* set, uint32_t index, uint32_t type, const void** data, uint32_t* length);
    int32_t (*release)(void* set, uint32_t index, const void* data);
};

// GetURL actions (and with them FSCommands): fn(user, owner data of the running movie, URL,
// target).
using Play2DUrlCallback = void (*)(void* user, void* owner, const char* url, const char* target);
// The reader's messages ("Unsupported SWF Version : Please export as version 3.0\n", ...).
using Play2DMessageCallback = void (*)(void* user, const char* text);

// ---- process-wide -------------------------------------------------------------------------------------

int32_t Play2D_GlobalInit();
void Play2D_GlobalTerm();
void Play2D_SetMessageCallback(void* user, Play2DMessageCallback fn);
// Every group is rasterised in software and the background filled row by row when set.
void Play2D_SetCopyEngineDisabled(int32_t flag);
int32_t Play2D_GetCopyEngineDisabled();
// Asked whenever a group falls back to software rasterising: 1 logs "Copy engine selected
// render type Software Rasterize. [%s]\n". The engine hands its report flag over; none, no log.
using Play2DFlagQuery = int32_t (*)();
void Play2D_SetSoftwareReportQuery(Play2DFlagQuery query);
int32_t Play2D_GetSoftwareReport();

// ---- the player ---------------------------------------------------------------------------------------

int32_t Play2D_Create(Play2DPlayer** player);
// A player whose movies are running (an action's callback destroys or unloads it) stops them
// at once: the owners of its objects are told they went and no callback follows; what it
// holds goes when the call that ran them returns. A load meanwhile is refused (0x80f00004).
int32_t Play2D_Destroy(Play2DPlayer* player);
int32_t Play2D_SetDefaultColour(Play2DPlayer* player, uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3);
int32_t Play2D_SetResourceProvider(Play2DPlayer* player, const Play2DResourceProvider* provider);
int32_t Play2D_SetKeepDecodedImages(Play2DPlayer* player, int32_t flag);
int32_t Play2D_SetStageOffset(Play2DPlayer* player, int32_t x, int32_t y);
int32_t Play2D_SetOwnerCallbacks(Play2DPlayer* player, const Play2DOwnerCallbacks* callbacks);
int32_t Play2D_SetClearBackground(Play2DPlayer* player, int32_t flag);
// The data stays the caller's and must outlive the player's use of it.
int32_t Play2D_Load(Play2DPlayer* player, const void* data, uint32_t length, int32_t scaleX, int32_t scaleY);
// The started root movie; null when none started (or its first frame's actions unloaded or
// destroyed the player).
FlashMovie* Play2D_StartRootMovie(Play2DPlayer* player, int32_t scaleX, int32_t scaleY);
FlashMovie* Play2D_GetRootMovie(Play2DPlayer* player);
int32_t Play2D_Unload(Play2DPlayer* player);
int32_t Play2D_GetStageSize(Play2DPlayer* player, int32_t* width, int32_t* height);
int32_t Play2D_GetFrameRate(Play2DPlayer* player, int32_t* rate);  // integer part, 16.16
int32_t Play2D_GetFrameCount(Play2DPlayer* player, uint32_t* count);
int32_t Play2D_GetCurrentFrame(Play2DPlayer* player, uint32_t* frame);  // 1-based
int32_t Play2D_IsPlaying(Play2DPlayer* player, int32_t* flag);
// The header's frame interval in milliseconds (0 for a frame rate of 0).
int32_t Play2D_GetFrameInterval(Play2DPlayer* player);

// Drawing: the whole stage at (0, 0) of a target as large as the stage, or the stage placed
// with its origin at target pixel (x, y) of a target of pitch / 2 columns and `height` rows.
// Pitch in bytes. The update rectangle (target pixels) limits what is drawn.
int32_t Play2D_RenderFull(Play2DPlayer* player, uint16_t* target, int32_t pitch);
int32_t Play2D_RenderAt(Play2DPlayer* player, uint16_t* target, int32_t pitch, int32_t height, int32_t x, int32_t y);
// What the last render drew by which path (a diagnostic of the display list).
struct Play2DRenderCounts {
    uint32_t fills;       // copy-engine fills (PORT_FillSurface)
    uint32_t blends;      // copy-engine blends (PORT_BlendSurface)
    uint32_t copies;      // copy-engine copies (PORT_CopySurface)
    uint32_t rasterised;  // software batches
};
Play2DRenderCounts Play2D_GetRenderCounts(Play2DPlayer* player);

// ---- player control ----------------------------------------------------------------------------------

// The movie the control operations act on: the top of the target stack, else the root movie.
int32_t Play2D_PlayCurrent(Play2DPlayer* player);
int32_t Play2D_StopCurrent(Play2DPlayer* player);
int32_t Play2D_GotoFrameCurrent(Play2DPlayer* player, uint32_t frame);  // 1-based
int32_t Play2D_GotoLabelCurrent(Play2DPlayer* player, const char* label);
int32_t Play2D_GotoLabelExactCurrent(Play2DPlayer* player, const char* label);
int32_t Play2D_RewindCurrent(Play2DPlayer* player);
// The target stack (10 clips): a path resolved from `from` is pushed; an empty or null path
// pops. 0x80ff0010 when the path names no clip, 0x80000000 when the stack is full.
int32_t Play2D_PushTarget(Play2DPlayer* player, FlashMovie* from, const char* path);
int32_t Play2D_PushTargetFromRoot(Play2DPlayer* player, const char* path);
// As PushTargetFromRoot with the n-th (0-based) match of each path element instead of the
// first; "*.name" names a clip anywhere below the root.
int32_t Play2D_PushTargetNth(Play2DPlayer* player, const char* path, uint32_t n);
// 1 when something changed since the last render.
int32_t Play2D_NeedsRedraw(Play2DPlayer* player, int32_t* flag);
// One engine frame: every playing movie of the tree advances one frame.
int32_t Play2D_Step(Play2DPlayer* player);
// 1 when a step would change nothing: no movie of the tree plays, waits for its first frame
// or holds a queued goto's skip or a play or stop mark of its last step, and nothing the last
// frame let go of waits for the clean-up.
int32_t Play2D_IsResting(Play2DPlayer* player);
int32_t Play2D_SetUrlCallback(Play2DPlayer* player, void* user, Play2DUrlCallback fn);
FlashMovie* Play2D_FindMovie(Play2DPlayer* player, const char* path);
int32_t Play2D_InvalidateAll(Play2DPlayer* player);

// ---- frames, dirty areas and the screen ---------------------------------------------------------------

// The rectangle (target pixels) renders may touch, until reset.
int32_t Play2D_SetUpdateRect(Play2DPlayer* player, int32_t x, int32_t y, int32_t width, int32_t height);
int32_t Play2D_ResetUpdateRect(Play2DPlayer* player);
// The stage areas (stage pixels) that changed since the last render move into `region`
// (null: they stay). Mode 1 forces the transforms to be applied again first.
int32_t Play2D_CollectDirtyRegion(Play2DPlayer* player, QvRegion* region, int32_t mode);
int32_t Play2D_MarkAllDirty(Play2DPlayer* player);
// After each engine frame: deletes the objects the timeline let go of.
int32_t Play2D_CleanUpFrame(Play2DPlayer* player);
// Every decoded bitmap and text image goes; they are made again when next drawn.
int32_t Play2D_ReleaseAllImages(Play2DPlayer* player);
// Load scale (16.16) of the whole movie: the root transform, every text and the stage size
// follow; `mirror` is the mirror position (pixels) of mirrored clips.
int32_t Play2D_SetLoadScale(Play2DPlayer* player, int32_t scaleX, int32_t scaleY, int32_t mirror);
int32_t Play2D_SetMirrorBase(Play2DPlayer* player, int32_t mirror);
// Screen rotation: kind 0 none, 1 quarter turn, 2 quarter turn the other way, 3 half turn,
// inside a target of `width` x `height`. origin[2] in: where the unrotated stage lies
// (kept from the first turn); out: where the turned stage lies. *changed 1 when it turned.
int32_t Play2D_RotateScreen(Play2DPlayer* player, int32_t kind, int32_t width, int32_t height, int32_t origin[2],
                            int32_t* changed);
int32_t Play2D_GetRotation(Play2DPlayer* player);
int32_t Play2D_SetRendererParameters(Play2DPlayer* player, uint32_t a, uint32_t b);
// Up to 256 colours, A R G B from the most significant byte; kept by the player in its own
// byte order, drawing does not use them. 0x80f00001 for more or a null list.
int32_t Play2D_SetPalette(Play2DPlayer* player, uint32_t count, const uint32_t* colours);

// Actions queued for a later frame; kinds: 0 play, 1 stop, 2 go to frame and play, 3 go to
// frame and stop, 4 go to label and play, 5 go to label and stop, 7 set target.
struct Play2DQueuedAction {
    FlashMovie* target;  // null: resolved from targetPath when run
    int32_t actionKind;
    uint32_t frame;      // 0-based
    char* label;         // owned by the queue
    char* targetPath;    // owned by the queue
    Play2DQueuedAction* next;
};
int32_t Play2D_QueueAction(Play2DPlayer* player, FlashMovie* target, const char* targetPath, int32_t kind,
                           uint32_t frame, const char* label);
// With noStep a goto's clip does not step again in the same frame.
int32_t Play2D_ExecuteQueuedAction(Play2DPlayer* player, Play2DQueuedAction* action, int32_t noStep);
int32_t Play2D_RunQueuedActions(Play2DPlayer* player, int32_t noStep);
int32_t Play2D_CancelQueuedActions(Play2DPlayer* player, FlashMovie* target);

// Objects polled once a frame: when check(entry) answers 1 the object is redrawn.
struct Play2DPollEntry {
    FlashDisplayListObj* object;
    int32_t (*check)(Play2DPollEntry* entry);
    Play2DPollEntry* next;
};
int32_t Play2D_AddPollEntry(Play2DPlayer* player, Play2DPollEntry* entry);
int32_t Play2D_RemovePollEntry(Play2DPlayer* player, Play2DPollEntry* entry);
int32_t Play2D_PollObjects(Play2DPlayer* player, int32_t* changed);
int32_t Play2D_AddTimerObject(Play2DPlayer* player, FlashDisplayListObj* object);
int32_t Play2D_RemoveTimerObject(Play2DPlayer* player, FlashDisplayListObj* object);

// Pointer: kind 1 press, any other release, at stage pixel (x, y). Buttons get their
// conditions; the display list finds no object under a point, so none is hit.
enum : uint8_t {
    PLAY2D_POINTER_ENTER = 0x01,
    PLAY2D_POINTER_LEAVE = 0x02,
    PLAY2D_POINTER_PRESS = 0x04,
    PLAY2D_POINTER_RELEASE_INSIDE = 0x08,
    PLAY2D_POINTER_LEAVE_PRESSED = 0x10,
    PLAY2D_POINTER_ENTER_PRESSED = 0x20,
    PLAY2D_POINTER_RELEASE_OUTSIDE = 0x40,
};
int32_t Play2D_PointerEvent(Play2DPlayer* player, int32_t kind, int32_t x, int32_t y);
FlashDisplayListObj* Play2D_HitTest(Play2DPlayer* player, int32_t x, int32_t y);
int32_t Play2D_RefreshButtons(Play2DPlayer* player);
// An object that goes: the pointer no longer tracks it.
void Play2D_ForgetObject(Play2DPlayer* player, FlashDisplayListObj* object);

// ---- display objects ---------------------------------------------------------------------------------

int32_t Play2D_ObjGotoFrame(FlashMovie* movie, uint32_t frame);  // 1-based
int32_t Play2D_ObjGotoLabel(FlashMovie* movie, const char* label);
int32_t Play2D_ObjPlay(FlashMovie* movie);
int32_t Play2D_ObjStop(FlashMovie* movie);
int32_t Play2D_ObjGetCurrentFrame(FlashMovie* movie);  // 0-based, -1 before the first
int32_t Play2D_ObjIsPlaying(FlashMovie* movie);
int32_t Play2D_ObjGotoLabelExact(FlashMovie* movie, const char* label);
int32_t Play2D_ObjGetFrameCount(FlashMovie* movie);
// 1 when the clip is on its last frame.
int32_t Play2D_ObjIsAtEnd(FlashMovie* movie);
// 1 when the clip and every clip in it are stopped and that was reported upwards (for the
// root movie: to the owner's movieState callback).
int32_t Play2D_ObjIsStopReported(FlashMovie* movie);

// Single display objects (shapes, texts, clips). Positions are 16.16 pixels in the parent's
// space; colour multipliers 16.16 (1.0 = 0x10000), add terms 0-255. A position or colour set
// here stays until reapplied or restored, whatever the timeline does meanwhile. 0x80000000
// for an object without a character.
int32_t Play2D_ObjGetDepth(FlashDisplayListObj* object);
int32_t Play2D_ObjGetKind(FlashDisplayListObj* object);  // character kind
// Character kinds a display object can have.
enum : int32_t { PLAY2D_KIND_MOVIE = 0, PLAY2D_KIND_SHAPE = 2, PLAY2D_KIND_TEXT = 3 };
// The character id the object was placed with (0 for the root movie and a null object).
int32_t Play2D_ObjGetCharacterId(FlashDisplayListObj* object);
// A clip as a display object, and a display object as the clip it is (null for any other).
FlashDisplayListObj* Play2D_MovieObject(FlashMovie* movie);
FlashMovie* Play2D_ObjAsMovie(FlashDisplayListObj* object);
// The whole display list of the object's player is drawn again at the next render.
int32_t Play2D_ObjInvalidate(FlashDisplayListObj* object);
// Back to the clip's first frame without playing it (Play2D_ObjRestart also plays).
int32_t Play2D_ObjRewind(FlashMovie* movie);
// 1 for an object a timeline placed, 0 for the root movie (and a null object).
int32_t Play2D_ObjGetOwnerTag(FlashDisplayListObj* object);
int32_t Play2D_ObjSetOwnerData(FlashDisplayListObj* object, void* data);
void* Play2D_ObjGetOwnerData(FlashDisplayListObj* object);
// The objects a clip shows, in depth order: its first child, then each one's next sibling
// (null at the end).
FlashDisplayListObj* Play2D_ObjFirstChild(FlashMovie* movie);
FlashDisplayListObj* Play2D_ObjNextSibling(FlashDisplayListObj* object);
int32_t Play2D_ObjIsVisible(FlashDisplayListObj* object);
// Hiding the root movie draws nothing at all and lets its decoded images go at the next
// render; showing it again decodes them as they are drawn.
int32_t Play2D_ObjShow(FlashDisplayListObj* object, int32_t show);
int32_t Play2D_ObjSetPosition(FlashDisplayListObj* object, int32_t x, int32_t y);
int32_t Play2D_ObjGetPosition(FlashDisplayListObj* object, int32_t* x, int32_t* y);
int32_t Play2D_ObjGetWorldPosition(FlashDisplayListObj* object, int32_t* x, int32_t* y);
int32_t Play2D_ObjGetScale(FlashDisplayListObj* object, int32_t* sx, int32_t* sy);
// Scale (16.16) and rotation (degrees, 16.16) of the local matrix, the translation kept.
// 0x80f00005 for a matrix whose terms exceed 256.0.
int32_t Play2D_ObjSetScale(FlashDisplayListObj* object, int32_t sx, int32_t sy);
int32_t Play2D_ObjSetRotation(FlashDisplayListObj* object, int32_t degrees);
// A stamp that moves on whenever what the player's movies show may have changed (a frame
// read or rewound, an object made, anything that has the display list built again): the
// same stamp twice means nothing changed in between. No two players share a stamp.
uint32_t Play2D_GetChangeStamp(Play2DPlayer* player);
// The change stamp of the player the object belongs to (0 for none).
uint32_t Play2D_ObjGetChangeStamp(FlashDisplayListObj* object);
// Counts the object's visible changes made through these calls: a set that leaves it as it was
// does not move it.
uint32_t Play2D_ObjGetRevision(FlashDisplayListObj* object);
int32_t Play2D_ObjGetRotation(FlashDisplayListObj* object, int32_t* degrees);
// Mirrors a clip about the vertical line at stage column `position` (the horizontal line at
// that row on a quarter-turned screen): the whole image, or with PLAY2D_MIRROR_POSITION only
// its place (the content keeps its orientation). 0x80f00001 for an object that is no clip.
enum : uint32_t { PLAY2D_MIRROR_POSITION = 0x01 };
int32_t Play2D_ObjSetMirror(FlashDisplayListObj* object, int32_t position, uint32_t flags);
int32_t Play2D_ObjClearMirror(FlashDisplayListObj* object);
// The object's drawn area in whole stage pixels; 0x80000000 when it draws nothing.
int32_t Play2D_ObjGetBounds(FlashDisplayListObj* object, int32_t* x, int32_t* y, int32_t* width, int32_t* height);
int32_t Play2D_ObjStepFrame(FlashMovie* movie);
int32_t Play2D_ObjRestart(FlashMovie* movie);
// The label of the clip's current frame, or null.
const char* Play2D_ObjGetCurrentLabel(FlashMovie* movie);
int32_t Play2D_ObjReapplyTransform(FlashDisplayListObj* object);
int32_t Play2D_ObjSetColor(FlashDisplayListObj* object, const int32_t mul[4], const int32_t add[4]);  // R, G, B, A
int32_t Play2D_ObjGetColor(FlashDisplayListObj* object, int32_t mul[4], int32_t add[4]);
int32_t Play2D_ObjRestoreColor(FlashDisplayListObj* object);

// By target path from the root ("clip.inner.name"; the last part may name any object).
// 0x80000000 when the path names nothing.
FlashDisplayListObj* Play2D_FindObject(Play2DPlayer* player, const char* path);
int32_t Play2D_ExistsByPath(Play2DPlayer* player, const char* path);
int32_t Play2D_SetPositionByPath(Play2DPlayer* player, const char* path, int32_t x, int32_t y);
int32_t Play2D_GetPositionByPath(Play2DPlayer* player, const char* path, int32_t* x, int32_t* y);
int32_t Play2D_ShowByPath(Play2DPlayer* player, const char* path, int32_t show);
// Tint: red << 16 | green << 8 | blue replaces the colour, opacity kept. Opacity 16.16.
int32_t Play2D_SetTintByPath(Play2DPlayer* player, const char* path, uint32_t rgb);
int32_t Play2D_SetOpacityByPath(Play2DPlayer* player, const char* path, int32_t opacity);

// Text properties of a placed static text: `flags` selects the members present. A change
// gives the object its own copy of the text; the other objects keep the shared one.
enum : uint32_t {
    PLAY2D_TEXT_REVERT = 0x01,
    PLAY2D_TEXT_STRING = 0x02,
    PLAY2D_TEXT_ENCODING = 0x04,
    PLAY2D_TEXT_WIDTH = 0x08,
    PLAY2D_TEXT_HEIGHT = 0x10,
    PLAY2D_TEXT_COLOUR = 0x20,
    PLAY2D_TEXT_LINE_SPACING = 0x40,
    PLAY2D_TEXT_PARAM_A = 0x80,
    PLAY2D_TEXT_FONT_HEIGHT = 0x1000,
    PLAY2D_TEXT_HALIGN = 0x2000,
    PLAY2D_TEXT_VALIGN = 0x4000,
    PLAY2D_TEXT_PARAM_B = 0x8000,  // the renderer's weight
    PLAY2D_TEXT_SECOND_COLOUR = 0x10000,
    PLAY2D_TEXT_FONT_NAME = 0x20000,
    PLAY2D_TEXT_LAYOUT = 0x40000,
    PLAY2D_TEXT_PARAM_C = 0x100000,  // the renderer's direction
    PLAY2D_TEXT_PARAM_D = 0x200000,  // the renderer's font selector
    PLAY2D_TEXT_PARAM_E = 0x400000,  // the renderer's style
    PLAY2D_TEXT_PARAM_F = 0x800000,  // the renderer's effect
    PLAY2D_TEXT_FONT_STYLE = 0x1000000,
    PLAY2D_TEXT_PARAM_BLOCK = 0x2000000,  // the first two bytes: bold, large icons
};
struct Play2DTextProperties {
    uint32_t flags;
    uint16_t encoding;   // 3, 17, 1000 (16-bit units) or 1001
    const void* text;    // ended by a zero unit of the encoding
    uint16_t width, height;  // pixels
    uint32_t colour;     // A R G B from the most significant byte
    int32_t lineSpacing; // pixels
    uint16_t fontHeight; // pixels
    int16_t hAlign, vAlign;
    const char* fontName;
    int32_t paramA, paramB;
    uint32_t secondColour;  // A R G B from the most significant byte: the edge colour
    uint8_t layout;
    uint8_t paramC;
    int32_t paramD, paramE, paramF;
    int32_t fontStyle;
    const uint8_t* paramBlock;  // 16 bytes
};
// `changed`, when given, says whether anything changed: a property set to the value it has
// leaves the object as it is and needs no redraw.
int32_t Play2D_ObjSetTextProperties(FlashDisplayListObj* object, const Play2DTextProperties* list,
                                    bool* changed = nullptr);
int32_t Play2D_ObjGetTextProperties(FlashDisplayListObj* object, Play2DTextProperties* list);
// Bitmap properties of a placed shape that shows a bitmap through a clipped-bitmap fill:
// `flags` selects what changes. A change gives the object its own copy of the shape and of
// a lossless bitmap; the other objects keep the shared ones.
enum : uint8_t {
    PLAY2D_BITMAP_PIXELS = 0x01,     // replace the pixels
    PLAY2D_BITMAP_DROP = 0x02,       // drop the pixels: decoded from the movie again when next drawn
    PLAY2D_BITMAP_SMOOTHING = 0x04,
    PLAY2D_BITMAP_OPAQUE = 0x10,     // drawn without blending
    PLAY2D_BITMAP_REVERT = 0x80,     // 0x80 and above: the shared shape again
};
struct Play2DBitmapProperties {
    uint8_t flags;
    uint32_t format;     // of `pixels`: 13 (RGBA4444)
    uint16_t* pixels;    // `width` x `height`, rows `width` pixels apart
    uint16_t width, height;
    uint16_t x;          // first column in the bitmap's stored rows (x + width = stored width)
    uint8_t bottomUp;    // rows from the bottom up
    uint8_t wrap;        // 1: used in place until let go, else copied
    // Called with the pixels once the player no longer needs them (at once for a copy).
    void (*release)(void* user, void* pixels);
    void* releaseUser;
    int32_t smoothing;
    uint8_t opaque;
    int32_t reserved;    // must be 0
};
int32_t Play2D_ObjSetBitmapProperties(FlashDisplayListObj* object, const Play2DBitmapProperties* list);
// The size and format class of the bitmap a shape (or a movie's first child) shows:
// 0x80ff0010 when there is none.
int32_t Play2D_ObjGetBitmapInfo(FlashDisplayListObj* object, uint32_t* width, uint32_t* height, int32_t* format);
// By target path from the root. A text list for a path that names nothing counts as done;
// a bitmap list for one fails with 0x80ff0010, one with new pixels not of format 13 with
// 0x80f00001.
int32_t Play2D_SetTextPropertiesByPath(Play2DPlayer* player, const char* path, const Play2DTextProperties* list);
int32_t Play2D_GetTextPropertiesByPath(Play2DPlayer* player, const char* path, Play2DTextProperties* list);
int32_t Play2D_SetBitmapPropertiesByPath(Play2DPlayer* player, const char* path, const Play2DBitmapProperties* list);

// ---- text images --------------------------------------------------------------------------------------

// What a text asks its renderer for: the box, the string and how it looks.
struct Play2DTextRequest {
    uint16_t width, height;              // the box, pixels
    uint16_t bufferWidth, bufferHeight;  // the image, pixels (rows padded to 4 pixels)
    const void* text;                    // in `encoding`; 1000: 16-bit units
    uint32_t textLength;                 // bytes, without the ending zero
    uint8_t colour[4];                   // R, G, B, A
    uint16_t encoding;                   // 3 bytes, 1000 16-bit units (17 and 1001 cannot be drawn)
    int32_t paramB;
    uint8_t secondColour[4];  // R, G, B, A
    const char* fontName;
    uint16_t fontHeight;  // pixels
    uint8_t fontFlags;    // the font's bold (0x01) and italic (0x02) bits
    int16_t hAlign, vAlign;
    int32_t lineSpacing;  // pixels
    uint8_t layoutMode;   // 0, 1, 2
    uint8_t paramC;
    int32_t paramD, paramE, paramF;
    int32_t fontStyle;
    const uint8_t* paramBlock;  // 16 bytes or null
    uint16_t characterId;
    Play2DPlayer* player;
    int32_t slot;  // the player's text-image message slot
    uint16_t serial;
    int32_t paramA;
};

// A rendered image: format 13 (RGBA4444), pixels from qvImageBuffer_alloc, the caller's.
struct Play2DTextImage {
    uint32_t format;
    uint16_t* pixels;
};

// Composes the text into a new cleared image of the buffer size at once: 0 with the image,
// or 0x80000000 (nothing left allocated).
int32_t Play2D_RenderText(const Play2DTextRequest* request, Play2DTextImage* image);
// A text that drops a request still waiting for its image; answers its argument.
int32_t Play2D_CancelTextRequest(int32_t characterId);
// Not supported (0x80f00003): texts measure with their font definition's advances.
int32_t Play2D_GetGlyphAdvance(const void* font, uint32_t glyph);
// A later image of the text `characterId` for its request `serial` (bitmap format 16, the
// text then owns the pixels). 0x80000000 when the character is no text or the serial is not
// that of its pending request.
int32_t Play2D_DeliverTextImage(Play2DPlayer* player, uint16_t characterId, uint16_t serial, uint32_t format,
                                void* image);
// The message slot the players' text images come through (-1 none).
int32_t Play2D_GetTextImageSlot();

// The string of the object's text (its copy when it has one) and its length in bytes; null
// for an object that shows no text.
const uint8_t* Play2D_ObjGetText(FlashDisplayListObj* object, uint32_t* length);
