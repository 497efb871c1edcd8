#include "app/ui/draw_osd.h"

#include <atomic>
#include <cstdio>

#include "app/core/cmn.h"
#include "app/extif/extif_ops.h"

namespace {

constexpr uint32_t kDdsDataTypeFirst = 1;
constexpr uint32_t kDdsDataTypeSecond = 2;

uint32_t s_text_mode = 0;
// Written by the application task, read by the EXTIF notification thread.
std::atomic<DrawOsdDdsCallback> s_dds_callback{nullptr};
uint32_t s_dds_type = 0;
uint32_t s_dds_value = 0;

bool dds_type_valid(uint32_t type) { return (type >= 1 && type <= 14) || (type >= 47 && type <= 50); }

int32_t forward_dds(uint32_t type, uint32_t word0, uint32_t word1) {
    DrawOsdDdsCallback callback = s_dds_callback.load();
    return callback != nullptr ? callback(type, word0, word1) : 0;
}
int32_t forward_dds_first(uint32_t word0, uint32_t word1) { return forward_dds(kDdsDataTypeFirst, word0, word1); }
int32_t forward_dds_second(uint32_t word0, uint32_t word1) { return forward_dds(kDdsDataTypeSecond, word0, word1); }

// The scene object of an object id: its registered path resolved in the scene.
QvEngineObject* find_object(QvEngineContext* context, uint16_t object_id) {
    const char* path = DRAW_OSD_GetObjectPath(object_id);
    return path != nullptr ? SCN_FindObject(context, path) : nullptr;
}

}  // namespace

int32_t DRAW_OSD_Init(int32_t value) { return value; }

int32_t DRAW_OSD_SetTextMode(uint32_t mode) {
    if (mode > DRAW_OSD_TEXT_MODE_MAX) return 1;
    s_text_mode = mode;
    return 0;
}

uint32_t DRAW_OSD_GetTextMode() { return s_text_mode; }

// ---- frame buffers -------------------------------------------------------------------------------

int32_t DRAW_OSD_DispRequest(const DrawOsdDispReq* record) {
    if (record == nullptr || (record->buffer != 1 && record->buffer != 2)) return 1;
    CmnCnfData area{};
    CMN_GetConfData(CNF_FRAME_BUFFER, &area);
    if (area.logical == nullptr) return 1;
    uint8_t* osd = area.logical + (record->buffer - 1) * DRAW_OSD_BUFFER_BYTES;
    if (!CMN_ConfRangeValid(CNF_FRAME_BUFFER, reinterpret_cast<uintptr_t>(osd), DRAW_OSD_BUFFER_BYTES)) return 1;
    ExtifDispOsdReq request{0, osd, record->draw, nullptr};
    return EXTIF_DRAW_DispOsd(&request);
}

int32_t DRAW_OSD_YuvLayoutSet(uint8_t flag) { return EXTIF_DRAW_YuvLayoutSet(&flag); }

// ---- scene objects by id -------------------------------------------------------------------------
// What a found object would be given (frame, label, text, icon) comes with the scene
// resources; without them no id has an object.

int32_t DRAW_OSD_ObjectCommand(const DrawOsdObjectCommand* record) {
    if (record == nullptr || record->object_id > UINT16_MAX) return 1;
    return find_object(nullptr, static_cast<uint16_t>(record->object_id)) != nullptr ? 0 : 1;
}

int32_t DRAW_OSD_DrawObject(const DrawOsdDrawObject* record) {
    if (record == nullptr) return 1;
    return find_object(nullptr, record->object_id) != nullptr ? 0 : 1;
}

int32_t DRAW_OSD_SetObjectText(QvEngineContext* context, uint16_t object_id, uint16_t label_id) {
    QvEngineObject* movie = QvEngineObjectEntity_asMovie(find_object(context, object_id));
    const char* label = DRAW_OSD_GetLabelName(label_id);
    if (movie == nullptr || label == nullptr) return 1;
    return QvEngineObjectEntity_gotoLabel(movie, label) == QV_OK ? 0 : 1;
}

int32_t DRAW_OSD_SetText(const DrawOsdSetTextReq* record) {
    if (record == nullptr || record->text == nullptr) return 1;
    return find_object(record->context, record->object_id) != nullptr ? 0 : 1;
}

int32_t DRAW_OSD_UpdateObject(const DrawOsdUpdateReq* record) {
    if (record == nullptr || record->object_id > DRAW_OSD_UPDATE_ID_MAX) return 1;
    QvEngineObject* object = find_object(record->context, record->object_id);
    if (object == nullptr) return 1;
    return QvEngineObjectEntity_prepareTree(object) == QV_OK ? 0 : 1;
}

// No string resources in this build: every id, valid or not, has no text.
const char* DRAW_OSD_GetString(uint16_t, uint32_t) { return nullptr; }

const char* DRAW_OSD_GetLabelName(uint16_t) { return nullptr; }
const char* DRAW_OSD_GetObjectPath(uint16_t) { return nullptr; }

// No scene is loaded yet, so nothing is registered.
void DRAW_OSD_PrintRegistered() {
    std::printf("Registered Path = %d:\n", 0);
    std::printf("Registered Label = %d:\n", 0);
}

// ---- direct print (DDS) --------------------------------------------------------------------------

int32_t DRAW_OSD_SetDdsCallback(DrawOsdDdsCallback callback) {
    s_dds_callback.store(callback);
    if (callback == nullptr) {
        s_dds_type = 0;
        s_dds_value = 0;
        return 0;
    }
    int32_t result = EXTIF_DRAW_DdsSetCallback(kDdsDataTypeFirst, forward_dds_first);
    if (result != 0) return result;
    return EXTIF_DRAW_DdsSetCallback(kDdsDataTypeSecond, forward_dds_second);
}

int32_t DRAW_OSD_SetDdsState(uint32_t type, uint32_t value) {
    if (!dds_type_valid(type)) return 1;
    s_dds_type = type;
    s_dds_value = value;
    return 0;
}

uint32_t DRAW_OSD_GetDdsState() { return s_dds_type; }

int32_t DRAW_OSD_DdsCheck(uint32_t, uint32_t, uint32_t type) { return s_dds_type != 0 && type == s_dds_type ? 1 : 0; }

// The status block is a scene object, and no scene is loaded: there is nothing to draw on
// for any record.
int32_t DRAW_OSD_DdsDraw(const DrawOsdDdsDrawReq*) { return 1; }
