#include "app/ui/rec/rec.h"

#include <atomic>
#include <cstring>

#include "app/capture/rec_af.h"
#include "app/capture/rec_cam.h"
#include "app/core/app/app.h"
#include "app/core/app/app_evth.h"
#include "app/core/app/app_status.h"
#include "app/core/cmn.h"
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

}  // namespace

RecModel& rec_model() { return s_model; }

namespace {
constexpr uint32_t kSettingDispType = 204;
constexpr uint32_t kBkupFinderDispType = 0x2120400, kBkupExpandedDispType = 0x2120700,
                   kBkupExposureDispType = 0x2120800;
uint32_t disp_type_item(uint8_t kind) {
    switch (kind) {
        case REC_KIND_LV_EXPANDED: return kBkupExpandedDispType;
        case REC_KIND_EXPOSURE:
        case REC_KIND_EXPOSURE + 1: return kBkupExposureDispType;
        default: return kBkupFinderDispType;
    }
}
}  // namespace

uint8_t app_Rec_GetDispType(uint8_t kind) {
    if (kind == REC_KIND_LV || kind == REC_KIND_DIRECT) {
        uint8_t value = 0;
        return STG_GetValue(0, kSettingDispType, &value) == STG_OK ? value : 0;
    }
    return static_cast<uint8_t>(CMN_BkupRead(disp_type_item(kind)));
}

void app_Rec_SetDispType(uint8_t kind, uint8_t value) {
    if (kind == REC_KIND_LV || kind == REC_KIND_DIRECT) {
        evth_Stg_SetValue(kSettingDispType, value);
    } else {
        CMN_BkupWrite(disp_type_item(kind), value);
    }
    s_model.disp_kind = kind;
}

void app_Rec_GetCurDispType(uint8_t* kind, uint8_t* value) {
    if (kind != nullptr) *kind = s_model.disp_kind;
    if (value != nullptr) *value = app_Rec_GetDispType(s_model.disp_kind);
}

void app_Rec_Init() {
    s_rec = RecState{};
    s_model = RecModel{};
    s_model.exit_reason = REC_EXIT_NONE;
    s_model.dialog_id = REC_DIALOG_NONE;
    app_Rec_ZoomPosReset();
    app_Rec_PublishJudgeState(0, 0, 0);
    REC_CAM_InstallKeyJudge(APP_JudgeRecKeySend);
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
    REC_CAM_ReqResetBracket(noop_cb);
}

uint8_t app_Rec_GetIAutoStatus() { return s_rec.iauto; }
void app_Rec_SetIAutoStatus(uint8_t value) { s_rec.iauto = value; }

namespace {

// What the judge reads of the application task's screen, published after every event the
// recording listener handled: capture control's task reads them without the model.
std::atomic<int32_t> s_judge_state{0};
std::atomic<uint8_t> s_judge_zoom{0};
std::atomic<uint8_t> s_judge_dial_guide{0};

constexpr int32_t kStateLvDraw = 371, kStateLvIdle = 372, kStateDirectIdle = 422;
constexpr uint8_t kJudgeTable[kKeyRows][7] = {
    {0, 0, 0, 0, 0, 1, 1}, {0, 0, 0, 0, 1, 1, 1}, {0, 0, 0, 0, 0, 1, 1}, {0, 0, 0, 0, 0, 1, 1},
    {0, 0, 0, 0, 0, 1, 1}, {0, 0, 0, 0, 0, 1, 1}, {0, 0, 0, 0, 0, 1, 1},
};

uint8_t judge_setting(uint32_t id) {
    uint8_t value = 0;
    return STG_GetValue(0, id, &value) == STG_OK ? value : 0;
}

// The MF-assist situation: the magnified manual-focus view may take the cursor keys.
bool mf_assist_on(uint8_t dial) {
    if (judge_setting(217) == 1) return false;
    uint8_t disp = judge_setting(19);
    if (judge_setting(266) != 19 || dial < 1 || dial > 4) return false;
    return disp == 32 || (disp == 48 && REC_CAM_GetAfLockFlag() == 1 && REC_CAM_IsIdle() != 1);
}

uint32_t situation_bits() {
    int32_t state = s_judge_state.load();
    uint8_t zoom = s_judge_zoom.load();
    if (state == kStateLvIdle || (state == kStateLvDraw && zoom == 0)) {
        uint8_t dial = app_Rec_GetRecMode();
        uint32_t bits = dial == 4 ? 8 : dial == 64 ? 4 : 0;
        if (mf_assist_on(dial)) bits |= 0x10;
        if (dial != 64 && s_judge_dial_guide.load() != 0) bits |= 2;
        return bits == 0 ? 1 : bits;
    }
    if (state == kStateDirectIdle || state == kStateLvDraw) return 0x20;
    return 0;
}

}  // namespace

void app_Rec_PublishJudgeState(int32_t state, uint8_t zoom_level, uint8_t dial_guide) {
    s_judge_state.store(state);
    s_judge_zoom.store(zoom_level);
    s_judge_dial_guide.store(dial_guide);
}

// Keys go on to capture control only where the live-view screens let them: the first
// situation whose answer is 1 passes the key; a row without an answer gives 255.
int32_t app_Rec_JudgeKeyRow(int32_t row) {
    uint32_t bits = situation_bits();
    if (bits == 0) return 0;
    if (row < 0 || row >= kKeyRows) return 255;
    int32_t last = 255;
    for (uint32_t j = 0; j < 7; ++j) {
        if ((bits & (1u << j)) == 0) continue;
        last = kJudgeTable[row][j];
        if (last == 1) return 1;
    }
    return last;
}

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
    int32_t result = evth_StateDispatch(user, engine, count, event, user2, kRecStateTable, APP_TYPE_REC, 1);
    uint8_t level = 0;
    app_Rec_GetZoomPos(nullptr, nullptr, &level);
    app_Rec_PublishJudgeState(evth_GetNowState(APP_TYPE_REC), level, rec_model().dial_guide);
    return result;
}
