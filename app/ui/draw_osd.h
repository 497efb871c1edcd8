// The on-screen display layer between the screens and the scene engine: the two OSD frame
// buffers and their display command, the YUV layout command, scene objects and texts by
// id, and the direct-print (DDS) state.
//
// This build has no scene resources: the id tables are empty, so object, label and text
// look-ups find nothing and the object operations report that.
#pragma once

#include <cstdint>

#include "gui/qv_engine.h"

// Initialisation of the layer; returns its argument.
int32_t DRAW_OSD_Init(int32_t value);

constexpr uint32_t DRAW_OSD_TEXT_MODE_MAX = 24;
// Selects the text-layout mode from the value of setting 164: 0, or 1 for a value above
// 24 (the mode is kept).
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
// Sends the YUV layout command with the on/off flag; the EXTIF result.
int32_t DRAW_OSD_YuvLayoutSet(uint8_t flag);

// ---- scene objects by id -------------------------------------------------------------------------

constexpr uint16_t DRAW_OSD_TEXT_HIDE = 0xFFFF;
constexpr uint16_t DRAW_OSD_UPDATE_ID_MAX = 24624;

struct DrawOsdObjectCommand {
    uint32_t object_id;
    uint32_t value;
    uint16_t kind;
};
struct DrawOsdDrawObject {
    uint16_t object_id;
    uint16_t text_id;  // DRAW_OSD_TEXT_HIDE hides the object
    uint32_t colour;
    uint32_t flag;
};
struct DrawOsdSetTextReq {
    QvEngineContext* context;
    uint16_t object_id;
    const char* text;
    uint16_t font_size;
    uint16_t colour;
    uint16_t background;
};
struct DrawOsdUpdateReq {
    QvEngineContext* context;
    uint16_t object_id;
};

// Each gives 1 when the record is null or the object (or label) of the id is not found.
int32_t DRAW_OSD_ObjectCommand(const DrawOsdObjectCommand* record);
int32_t DRAW_OSD_DrawObject(const DrawOsdDrawObject* record);
int32_t DRAW_OSD_SetObjectText(QvEngineContext* context, uint16_t object_id, uint16_t label_id);
int32_t DRAW_OSD_SetText(const DrawOsdSetTextReq* record);
int32_t DRAW_OSD_UpdateObject(const DrawOsdUpdateReq* record);  // also 1 for ids above 24624

// The UI text of a string id (kind 1-3) in the current language; null for an id with bit
// 15 set, a kind outside 1-3 or an unknown id.
const char* DRAW_OSD_GetString(uint16_t string_id, uint32_t kind);
// The frame-label name and the object path of an id; null when unknown.
const char* DRAW_OSD_GetLabelName(uint16_t label_id);
const char* DRAW_OSD_GetObjectPath(uint16_t object_id);

// Prints the registered scene paths and labels.
void DRAW_OSD_PrintRegistered();

// ---- direct print (DDS) --------------------------------------------------------------------------

// The direct-print state callback: (EXTIF DDS data type 1 or 2, the two data words). It
// runs in the EXTIF notification thread.
using DrawOsdDdsCallback = int32_t (*)(uint32_t type, uint32_t word0, uint32_t word1);
// Registers the callback and hooks EXTIF DDS data types 1 and 2 to it: 0, or the first
// failing hook's result. A null callback only clears the callback and the DDS state.
int32_t DRAW_OSD_SetDdsCallback(DrawOsdDdsCallback callback);

struct DrawOsdDdsDrawReq {
    uint32_t type;
    uint32_t value;
};
// Keeps a DDS state type (1-14, 47-50) with its value: 0, or 1 for another type.
int32_t DRAW_OSD_SetDdsState(uint32_t type, uint32_t value);
uint32_t DRAW_OSD_GetDdsState();  // the kept type, 0 none
// 1 when `type` is the kept type, else 0. `a` and `b` select the status row to check in the
// scene and are not used without one.
int32_t DRAW_OSD_DdsCheck(uint32_t a, uint32_t b, uint32_t type);
// Draws the DDS status block: 1 for a null record, without a kept state, and while the
// block's scene object is not found.
int32_t DRAW_OSD_DdsDraw(const DrawOsdDdsDrawReq* record);
