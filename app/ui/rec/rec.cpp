#include "app/ui/rec/rec.h"

#include <cstring>

#include "app/capture/rec_cam.h"
#include "app/core/app/app_evth.h"
#include "app/core/app/app_status.h"
#include "app/stg/stg.h"
#include "app/sys/sys_info.h"
#include "app/ui/rec/rec_local.h"

namespace {

constexpr uint32_t kSettingRecMode = 180;
constexpr uint8_t kRecModeSlotOne = 112;
constexpr int32_t kKeyRows = 7;

struct RecState {
    uint8_t start_factor;
    uint8_t rec_mode;
    uint32_t const_remain;
    uint8_t iauto;
    uint8_t cwb_flag;
    uint8_t disp[2];
    uint8_t info[2 * APP_REC_INFO_PART_SIZE];
    int32_t exposure_selector;
};
RecState s_rec;

int32_t noop_cb(uint8_t*) { return 0; }

RecModel s_model;

// The module tables of the screens not built yet: no state.
const EvthStateRow kNoStates[] = {{0, nullptr}};

}  // namespace

RecModel& rec_model() { return s_model; }

void app_Rec_Init() {
    s_rec = RecState{};
    s_model = RecModel{};
    s_model.exit_reason = REC_EXIT_NONE;
    s_model.dialog_id = REC_DIALOG_NONE;
    s_rec.start_factor = static_cast<uint8_t>(SYS_GetStartFactor());
    s_rec.rec_mode = app_Rec_GetRecMode();
}

int32_t app_Rec_SetConstRemain(uint32_t value) {
    s_rec.const_remain = value;
    return 0;
}
uint32_t app_Rec_GetConstRemain() { return s_rec.const_remain; }

// The mount-related scene events of the recording screens come with them.
void app_Rec_OnMediaNotify() {}

uint8_t app_Rec_GetRecMode() {
    uint8_t value = 0;
    if (STG_GetValue(0, kSettingRecMode, &value) != STG_OK) return 0;
    if (value == kRecModeSlotOne && STG_GetValue(1, kSettingRecMode, &value) != STG_OK) return 0;
    return value;
}

void app_Rec_ResetMode() {
    s_rec.rec_mode = app_Rec_GetRecMode();
    REC_CAM_ReqCmd51(noop_cb);
}

uint8_t app_Rec_GetIAutoStatus() { return s_rec.iauto; }
void app_Rec_SetIAutoStatus(uint8_t value) { s_rec.iauto = value; }

// Without recording screens no row holds a key back.
int32_t app_Rec_JudgeKeyRow(int32_t row) { return row >= 0 && row < kKeyRows ? 1 : 255; }

void app_Cwb_SetFlag(uint8_t value) { s_rec.cwb_flag = value; }
uint8_t app_Cwb_GetFlag() { return s_rec.cwb_flag; }

int32_t app_Rec_ResetDispDefaults() {
    s_rec.disp[0] = 16;
    s_rec.disp[1] = 10;
    return 0;
}

void APP_CopyRecInfoHead(uint8_t* destination) {
    if (destination != nullptr) std::memcpy(destination, s_rec.info, APP_REC_INFO_PART_SIZE);
}
void APP_CopyRecInfoTail(uint8_t* destination) {
    if (destination != nullptr) std::memcpy(destination, s_rec.info + APP_REC_INFO_PART_SIZE, APP_REC_INFO_PART_SIZE);
}

int32_t APP_GetExposureSelector() { return s_rec.exposure_selector; }
void app_Rec_SetExposureSelector(int32_t selector) { s_rec.exposure_selector = selector; }

int32_t evth_RecListener(void* user, QvEngineContext* engine, int32_t count, const QvEvent* event, void* user2) {
    return evth_StateDispatch(user, engine, count, event, user2, kRecStateTable, APP_TYPE_REC, 1);
}
int32_t evth_MovieRecListener(void* user, QvEngineContext* engine, int32_t count, const QvEvent* event, void* user2) {
    return evth_StateDispatch(user, engine, count, event, user2, kNoStates, APP_TYPE_MOVIE, 1);
}
int32_t evth_StgListener(void* user, QvEngineContext* engine, int32_t count, const QvEvent* event, void* user2) {
    return evth_StateDispatch(user, engine, count, event, user2, kNoStates, APP_TYPE_STG, 1);
}
int32_t evth_CwbListener(void* user, QvEngineContext* engine, int32_t count, const QvEvent* event, void* user2) {
    return evth_StateDispatch(user, engine, count, event, user2, kNoStates, APP_TYPE_REC, 1);
}
