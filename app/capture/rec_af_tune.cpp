// The AF fine-adjustment registry: one row per lens code in the backup store, its value
// made the current AF_ADJUST_NUM when the lens reports, sent to the companion as
// camera-parameter record 54.
#include <atomic>
#include <cstring>

#include "app/capture/rec_af.h"
#include "app/capture/rec_cam_shared.h"
#include "app/core/cmn.h"
#include "app/stg/stg.h"

namespace {

constexpr uint8_t kRegistryFull = 1;
// The lens count setting is stored with an offset of 128: 128 means no lenses and 158 all 30 rows.
constexpr uint8_t kNoLenses = 128;
constexpr uint8_t kAllLenses = kNoLenses + REC_AF_TUNE_ROWS;
constexpr uint16_t kModuleId = 0x302;
constexpr uint32_t kCodeBytes = 4;
constexpr uint8_t kEmpty[kCodeBytes] = {REC_AF_TUNE_EMPTY, REC_AF_TUNE_EMPTY, REC_AF_TUNE_EMPTY, REC_AF_TUNE_EMPTY};

// The attached lens and its place in the registry. The row can be reserved before its code is in
// the backup store: rec_af_HandleAdjustNum writes the code once the value leaves neutral.
struct TuneData {
    uint8_t lens_code[kCodeBytes];  // afTuning: the attached lens
    uint32_t row;                   // lensCodeBkupPos
    // Whether `row` belongs to the attached lens (found or free for it): a value change of a
    // lens the full registry has no row for must not land in another lens's row.
    uint8_t row_held;
};
TuneData s_tune{};

// afAdjustSetSyncFlg: written on tsk_rec_cam, read and set by the settings callbacks.
std::atomic<uint8_t> s_sync{1};

// Row 2, byte 3 gives 0x21C0B00. The last code item, row 29 byte 3, is 0x21C7700, just below the
// value items.
uint32_t code_item(uint32_t row, uint32_t byte) { return REC_AF_TUNE_CODE_ITEM + 0x400 * row + 0x100 * byte; }
uint32_t value_item(uint32_t row) { return REC_AF_TUNE_VALUE_ITEM + 0x100 * row; }

// A negative result is a failed read and is returned as 255, the same byte that an empty row holds
// in its code.
uint8_t read_byte(uint32_t id) {
    int32_t v = CMN_BkupRead(id);
    return v < 0 ? REC_AF_TUNE_EMPTY : static_cast<uint8_t>(v);
}

bool row_matches(uint32_t row, const uint8_t* code) {
    for (uint32_t j = 0; j < kCodeBytes; ++j) {
        if (read_byte(code_item(row, j)) != code[j]) return false;
    }
    return true;
}

bool row_empty(uint32_t row) {
    return row_matches(row, kEmpty);
}

void write_code(uint32_t row, const uint8_t* code) {
    for (uint32_t j = 0; j < kCodeBytes; ++j) CMN_BkupWrite(code_item(row, j), code[j]);
}

// An empty row is one whose four code bytes are 255; its value goes back to neutral along with
// them.
void empty_row(uint32_t row) {
    write_code(row, kEmpty);
    CMN_BkupWrite(value_item(row), REC_AF_TUNE_NEUTRAL);
}

// Capture control's own change of the value: the callback it raises is not a user's.
void set_adjust_num(uint8_t value) {
    // An equal value is left alone before the flag is touched: if no callback followed, the flag
    // would stay 0 and the next user change would be taken for an own one.
    if (rec_cam_GetSetting(STG_PARAM_ID_AF_ADJUST_NUM) == value) return;
    // Cleared before the store, because the callback may run inside STG_SetValue.
    s_sync.store(0);
    // Nothing comes back to set the flag again when the store refused the value.
    if (STG_SetValue(STG_MODE_USER, STG_PARAM_ID_AF_ADJUST_NUM, value) != 0) s_sync.store(1);
}

// Moves the count by one lens and drops a result outside 128..158: with no lenses registered, -1
// would give 127 and is not stored.
void set_lens_count(int32_t delta) {
    int32_t count = rec_cam_GetSetting(STG_PARAM_ID_AF_ADJUST_REGIST_LENS_NUM);
    if (count == STG_NO_VALUE) return;
    count += delta;
    if (count < kNoLenses || count > kAllLenses) return;
    STG_SetValue(STG_MODE_USER, STG_PARAM_ID_AF_ADJUST_REGIST_LENS_NUM, static_cast<uint8_t>(count));
}

void send_adjust(uint8_t value) { rec_cam_SendParamByte(REC_CAM_PARAM_AF_ADJUST, value); }

bool phase_af_present() { return rec_cam_GetSetting(STG_PARAM_ID_PHASE_AF_VARSEL_DETECT) == REC_CAM_SETTING_ON; }

// The handlers rely on this order: new value in byte 0, old value in byte 1.
int32_t post_change(uint32_t id, uint8_t new_value, uint8_t old_value) {
    RecCamCmd record{};
    rec_ctrl_ClearCmd(&record);
    record.id = id;
    record.param[0] = new_value;
    record.param[1] = old_value;
    return REC_CAM_PostCmd(&record);
}

// Settings callbacks: they run in the setter's thread or tsk_stg and only post.
int32_t adjust_num_changed(const StgNotifyView* view) {
    // s_sync covers one callback: it is read, then set back to 1, so the change after an own one
    // counts as the user's again.
    bool ignored = view->flag == 1 || s_sync.load() == 0;
    s_sync.store(1);
    if (!ignored) post_change(RECCAM_CMD_AF_ADJ_NUM_CHANGED, view->new_value, view->old_value);
    return 0;
}

int32_t adjust_set_changed(const StgNotifyView* view) {
    if (view->flag != 1) post_change(RECCAM_CMD_AF_ADJ_SET_CHANGED, view->new_value, view->old_value);
    return 0;
}

}  // namespace

void rec_af_TuneInit() {
    s_tune = TuneData{};
    // A code of four 255 bytes means no lens has reported yet; rec_af_HandleAdjustReset tests for
    // it.
    std::memset(s_tune.lens_code, REC_AF_TUNE_EMPTY, sizeof s_tune.lens_code);
    s_sync.store(1);
    // Fills the registry only if all code and value bytes of all rows read 0, a store that was
    // never written. Any other byte, or a failed read, ends the check and leaves the rows alone.
    // After a fill the first byte reads 255, so the next start returns at once.
    for (uint32_t row = 0; row < REC_AF_TUNE_ROWS; ++row) {
        for (uint32_t j = 0; j < kCodeBytes; ++j) {
            if (CMN_BkupRead(code_item(row, j)) != 0) return;
        }
        if (CMN_BkupRead(value_item(row)) != 0) return;
    }
    for (uint32_t row = 0; row < REC_AF_TUNE_ROWS; ++row) empty_row(row);
}

void rec_af_RegisterSettingCallbacks() {
    STG_SetNotifyCallback(STG_PARAM_ID_AF_ADJUST_SET, kModuleId, adjust_set_changed);
    STG_SetNotifyCallback(STG_PARAM_ID_AF_ADJUST_NUM, kModuleId, adjust_num_changed);
}

// Finds the attached lens's row, or reserves an empty one, and brings the setting and the
// companion to its value. A lens without a row starts at neutral. Nothing is done without phase AF
// or for an all-255 code, which would match an empty row.
int32_t rec_af_HandleLensCode(const RecCamCmd* record) {
    if (!phase_af_present()) return 0;
    const uint8_t* code = record->param;
    if (std::memcmp(code, kEmpty, kCodeBytes) == 0) return 0;
    std::memcpy(s_tune.lens_code, code, kCodeBytes);
    uint8_t value = REC_AF_TUNE_NEUTRAL;
    bool found = false;
    for (uint32_t row = 0; row < REC_AF_TUNE_ROWS && !found; ++row) {
        if (!row_matches(row, code)) continue;
        found = true;
        s_tune.row = row;
        s_tune.row_held = 1;
        value = read_byte(value_item(row));
        STG_SetValue(STG_MODE_EFFECTIVE, STG_PARAM_ID_AF_ADJUST_REGIST_ENABLE, REC_CAM_SETTING_ON);
    }
    if (!found) {
        // Dropped first, so that a lens that gets no row does not keep the previous lens's row.
        s_tune.row_held = 0;
        if (rec_cam_GetSetting(STG_PARAM_ID_AF_ADJUST_REGIST_LENS_NUM) >= kAllLenses) {
            STG_SetValue(STG_MODE_EFFECTIVE, STG_PARAM_ID_AF_ADJUST_REGIST_ENABLE, kRegistryFull);
        } else {
            // Takes the first empty row but writes nothing to it. A lens that stays at neutral
            // therefore uses up neither a row nor the count.
            for (uint32_t row = 0; row < REC_AF_TUNE_ROWS; ++row) {
                if (!row_empty(row)) continue;
                s_tune.row = row;
                s_tune.row_held = 1;
                STG_SetValue(STG_MODE_EFFECTIVE, STG_PARAM_ID_AF_ADJUST_REGIST_ENABLE, REC_CAM_SETTING_ON);
                break;
            }
        }
    }
    // The callback of this change is ignored, so no command follows from it and the value has to
    // be sent from here.
    set_adjust_num(value);
    send_adjust(rec_cam_GetSetting(STG_PARAM_ID_AF_ADJUST_SET) == REC_CAM_SETTING_ON ? value : REC_AF_TUNE_NEUTRAL);
    return 0;
}

// Stores a user's change and keeps the registry to lenses with a non-neutral value. For a new
// lens, 40 to 45 writes its code, adds one to the count and stores 45; 45 to 42 stores only the
// value; 42 to 40 empties the code and takes one off the count. The row stays reserved, so the
// lens can be registered again.
int32_t rec_af_HandleAdjustNum(const RecCamCmd* record) {
    uint8_t new_value = record->param[0];
    uint8_t old_value = record->param[1];
    if (s_tune.row_held) {
        if (new_value == REC_AF_TUNE_NEUTRAL && old_value != REC_AF_TUNE_NEUTRAL) {
            write_code(s_tune.row, kEmpty);
            set_lens_count(-1);
        } else if (new_value != REC_AF_TUNE_NEUTRAL && old_value == REC_AF_TUNE_NEUTRAL) {
            write_code(s_tune.row, s_tune.lens_code);
            set_lens_count(+1);
        }
        CMN_BkupWrite(value_item(s_tune.row), new_value);
    }
    // Also sent when no row is held: the value then reaches the companion but is not kept in the
    // registry.
    send_adjust(new_value);
    return 0;
}

// Switching the adjustment on sends the current value, switching it off sends neutral; the
// registry itself does not change. Nothing is sent while the enable setting shows a full registry.
int32_t rec_af_HandleAdjustSet(const RecCamCmd* record) {
    if (!phase_af_present() || rec_cam_GetSetting(STG_PARAM_ID_AF_ADJUST_REGIST_ENABLE) != REC_CAM_SETTING_ON) return 0;
    send_adjust(record->param[0] == REC_CAM_SETTING_ON ? rec_cam_GetSetting(STG_PARAM_ID_AF_ADJUST_NUM) : REC_AF_TUNE_NEUTRAL);
    return 0;
}

int32_t rec_af_HandleAdjustReset(const RecCamCmd* record) {
    for (uint32_t row = 0; row < REC_AF_TUNE_ROWS; ++row) empty_row(row);
    STG_SetValue(STG_MODE_USER, STG_PARAM_ID_AF_ADJUST_REGIST_LENS_NUM, kNoLenses);
    STG_SetValue(STG_MODE_EFFECTIVE, STG_PARAM_ID_AF_ADJUST_REGIST_ENABLE, REC_CAM_SETTING_ON);
    // With all rows empty, row 0 is free for the attached lens. It is held only if a lens has
    // reported its code, since a later value change would otherwise write an all-255 code and
    // still count it.
    s_tune.row = 0;
    s_tune.row_held = std::memcmp(s_tune.lens_code, kEmpty, kCodeBytes) != 0 ? 1 : 0;
    set_adjust_num(REC_AF_TUNE_NEUTRAL);
    if (phase_af_present() && rec_cam_GetSetting(STG_PARAM_ID_AF_ADJUST_SET) == REC_CAM_SETTING_ON) {
        send_adjust(REC_AF_TUNE_NEUTRAL);
    }
    RecCamResultCallback done = nullptr;
    // The callback travels as raw bytes in the parameter area and is copied out, as that offset
    // need not be aligned for a pointer. It is called last, after the rows and settings have been
    // reset.
    std::memcpy(&done, record->param + REC_CAM_DONE_AT, sizeof done);
    if (done != nullptr) done(0);
    return 0;
}

// Returns the result of posting; the reset itself runs later, in rec_af_HandleAdjustReset, and
// reports through done. A null done is allowed.
int32_t REC_CAM_ReqAfAdjustReset(RecCamResultCallback done) {
    RecCamCmd record{};
    rec_ctrl_ClearCmd(&record);
    record.id = RECCAM_CMD_AF_ADJ_RESET;
    std::memcpy(record.param + REC_CAM_DONE_AT, &done, sizeof done);
    return REC_CAM_PostCmd(&record);
}

// Takes back the kRegistryFull that rec_af_HandleLensCode may have set for the lens now gone.
void rec_af_LensRemoved() { STG_SetValue(STG_MODE_EFFECTIVE, STG_PARAM_ID_AF_ADJUST_REGIST_ENABLE, REC_CAM_SETTING_ON); }
