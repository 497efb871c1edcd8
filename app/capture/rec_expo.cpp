/*
 * Keeps the companion's exposure values, limits and indicators in one static record, turns dial
 * steps into camera parameter bytes and lays the record out for the screens. Companion reports are
 * reordered in place by rec_expo_ConvExtif before the handlers store them, so the handlers count
 * on the converted byte order. REC_CAM_GetDispCtrlInfo reads the same record under semaphore 19,
 * which the handlers already hold. A requested exposure change travels as a posted command, and
 * its handler sets a flag that stops the next settings report from overwriting the user setting.
 */
#include "app/capture/rec_expo.h"

#include <array>
#include <cstdlib>
#include <cstring>

#include "app/capture/rec_af.h"
#include "app/capture/rec_cam_shared.h"
#include "app/core/cmn.h"
#include "app/stg/stg.h"
#include "platform/bytes/byte_order.h"

namespace {

// The last half-step row covers raw 247 to 252 (13 + 6 * 39) and the last third-step row 242 to
// 245 (14 + 4 * 57). Both fit the 8-bit bounds; a 41st half-step row would wrap its upper end.
constexpr uint32_t kHalfStepRows = 40;
constexpr uint32_t kThirdStepRows = 58;
// Lies outside both code ranges (A runs from 10 to 67, B from 100 to 157), so it cannot be
// mistaken for a real exposure code.
constexpr uint8_t kShownNone = 255;

// The exposure code tables: raw value ranges of the companion's exposure values and the
// display codes the recording screens draw them with. The companion counts its values in
// twelfths of a stop from raw 16 (30 s, F1.0); each row holds the raw values nearest to its
// third (rows of 4 from raw 14) or half step (rows of 6 from raw 13). Code A counts the rows
// from 10, code B from 100, the extra byte gives the position within the whole step.
template <uint32_t N>
constexpr std::array<RecExpoCodeRow, N> make_codes(uint8_t first, uint8_t width, uint8_t per_step) {
    std::array<RecExpoCodeRow, N> rows{};
    for (uint32_t i = 0; i < N; ++i) {
        // In the third-step table, i = 1 gives low 14 + 4 = 18, high 21, code A 11, code B 101 and
        // extra byte 1; i = 3 starts the next whole step with extra byte 0.
        uint8_t low = static_cast<uint8_t>(first + width * i);
        rows[i] = RecExpoCodeRow{low, static_cast<uint8_t>(low + width - 1), static_cast<uint16_t>(REC_EXPO_CODE_A_FIRST + i),
                                 static_cast<uint16_t>(REC_EXPO_CODE_B_FIRST + i), static_cast<uint8_t>(i % per_step), 0};
    }
    return rows;
}
constexpr auto kHalfStepCodes = make_codes<kHalfStepRows>(13, 6, 2);
constexpr auto kThirdStepCodes = make_codes<kThirdStepRows>(14, 4, 3);

// Whether each row begins where the one before it ended and is as wide as the first: then
// the row of a raw value is its distance from the first row's low end in row widths.
template <size_t N>
constexpr bool rows_run_on(const std::array<RecExpoCodeRow, N>& rows) {
    for (size_t i = 1; i < N; ++i) {
        if (rows[i].low != rows[i - 1].high + 1 || rows[i].high - rows[i].low != rows[0].high - rows[0].low) return false;
    }
    return N > 0 && rows[0].low <= rows[0].high;
}
// rec_expo_FindCode divides instead of comparing bounds, so a gap or an uneven row would make it
// return the wrong row; this stops the build instead.
static_assert(rows_run_on(kHalfStepCodes) && rows_run_on(kThirdStepCodes), "the exposure code rows run on without a gap");

// Written by the handlers on tsk_rec_cam and read back mainly by REC_CAM_GetDispCtrlInfo. Exposure
// values are kept raw and become display codes when they are read, so a change of the exposure
// step needs no recalculation here.
struct ExpoData {
    uint8_t aperture;
    uint8_t shutter;
    // Held in the converted order of conv_avtv_control; the second converted byte goes to
    // step_flag.
    uint8_t control[5];  // c0..c4
    uint8_t limits[6];   // l0..l5
    uint8_t step_flag;
    uint8_t normal_indicator[8];
    uint8_t flash_indicator[8];
    // One-shot flags: set when a request from this side changes the setting, cleared by the next
    // settings report, which then leaves that setting alone.
    uint8_t suppress_aperture;
    uint8_t suppress_shutter;
    uint8_t reset_once;

    uint8_t dial_modifiers;  // bit 1, bit 2
    // The dials act from the start; the recording screens lock them while a view of theirs
    // takes the dial (the magnified display, the AF point) and let them go again.
    uint32_t dial_enable = 1;

    uint8_t stabiliser_warning;
    uint8_t stabiliser_indicator;
    uint16_t info158[2];
    uint8_t af_illuminator;
    uint8_t focus_ring;
    uint8_t lens_ext[2];  // p8, p9 of command 26
};
ExpoData s_expo{};

void expo_set_if_different(int32_t id, uint8_t value) {
    if (rec_cam_GetSetting(id) != value) STG_SetValue(STG_MODE_EFFECTIVE, id, value);
}


uint16_t code_a(uint8_t v) {
    // Code A 17 is row 7, raw 42 to 45 in third steps or 55 to 60 in half steps. While step_flag
    // is 1 it is shown as 18 in either table; the other codes pass unchanged.
    const RecExpoCodeRow* row = rec_expo_FindCode(rec_cam_GetSetting(STG_PARAM_ID_EXPOSUER_STEP), v);
    if (row == nullptr) return REC_EXPO_NO_CODE;
    return row->code_a == 17 && s_expo.step_flag == 1 ? 18 : row->code_a;
}

// u16 code B then the extra byte.
void put_code_b(uint8_t* at, uint8_t v) {
    const RecExpoCodeRow* row = rec_expo_FindCode(rec_cam_GetSetting(STG_PARAM_ID_EXPOSUER_STEP), v);
    // A raw value that no row holds gives REC_EXPO_NO_CODE and extra byte 0, so all three bytes
    // are written in either case.
    ByteOrder_WriteLE16(at, row != nullptr ? row->code_b : REC_EXPO_NO_CODE);
    at[2] = row != nullptr ? row->extra : 0;
}

// The dial function by the mode dial: 0 none that acts, 1 and 2 the two exposure values,
// -1 a dial that does nothing in this mode.
int32_t dial_function(uint8_t mode_dial, uint32_t kind) {
    // The caller treats 0 and -1 alike and drops the turn. The kind matters on mode dial 4 alone,
    // where the setup decides which value the plain dial moves.
    switch (mode_dial) {
        case 2: return 1;
        case 3: return 2;
        case 4:
            switch (rec_cam_GetSetting(STG_PARAM_ID_CTRL_DIAL_SETUP)) {
                // With setup 1 the plain dial (kind 1) gives function 2 and the modified dial
                // (kind 2) gives function 1; setup 2 is the reverse.
                case 1: return kind == 1 ? 2 : 1;
                case 2: return kind == 1 ? 1 : 2;
                default: return -1;
            }
        case 64: return REC_CAM_GetBokeMode() != 0 ? 1 : 0;
        case 1:
        case 16:
        case 17: return 0;
        default:
            if ((mode_dial >= 49 && mode_dial <= 54) || (mode_dial >= 128 && mode_dial <= 138)) return 0;
            return -1;
    }
}

int32_t conv_avtv_control(uint8_t* p) {
    // The bytes trade places within the same area, so they are copied first. Received as 1, 0, 7,
    // 9, 1 they become 9, 1, 0, 7, 1. The range check precedes the first write, so a refused
    // record stays as it came.
    const uint8_t c[5] = {p[0], p[1], p[2], p[3], p[4]};
    if (c[0] > 1 || c[1] > 1 || c[4] > 1) return 3;
    p[0] = c[3];
    p[1] = c[4];
    p[2] = c[1];
    p[3] = c[2];
    p[4] = c[0];
    return 0;
}

void swap_pairs(uint8_t* p, uint32_t pairs) {
    for (uint32_t i = 0; i < pairs; ++i) std::swap(p[2 * i], p[2 * i + 1]);
}

}  // namespace

const RecExpoCodeRow* rec_expo_FindCode(uint8_t step_setting, uint8_t v) {
    // Every drawing of the recording screen's information asks for several codes: the row
    // is counted from the first (the rows run on, above), not searched for.
    const RecExpoCodeRow* rows = step_setting == 1 ? kHalfStepCodes.data() : kThirdStepCodes.data();
    const uint32_t count = step_setting == 1 ? kHalfStepRows : kThirdStepRows;
    if (v < rows[0].low) return nullptr;
    // Raw 20 in third steps gives (20 - 14) / 4 = 1, the second row, with code A 11. Raw 250 gives
    // 59, past the 58 rows, and so null; in half steps it is row 39.
    const uint32_t i = static_cast<uint32_t>(v - rows[0].low) / (rows[0].high - rows[0].low + 1u);
    return i < count ? &rows[i] : nullptr;
}

int32_t rec_expo_ConvExtif(RecCamCmd* record) {
    uint8_t* p = record->param;
    switch (record->id) {
        case RECCAM_CMD_AVTV_SETTING_INFO: swap_pairs(p, 1); return 0;
        case RECCAM_CMD_AVTV_CONTROL_INFO: return conv_avtv_control(p);
        // The first four bytes swap in pairs; the fifth and sixth stay put, which is the order in
        // which the limits are stored.
        case RECCAM_CMD_AVTV_MINMAX_INFO: swap_pairs(p, 2); return 0;
        case RECCAM_CMD_AS_WARNING_INFO: return p[0] <= 2 ? 0 : 3;
        // Value 6 is a gap in the accepted range; rec_expo_HandleStabiliser applies the same test
        // again before storing.
        case RECCAM_CMD_AS_INDICATOR_INFO: return p[0] <= 5 || p[0] == 7 ? 0 : 3;
        default: return 0;
    }
}

int32_t rec_expo_HandleReport(const RecCamCmd* record) {
    const uint8_t* p = record->param;
    switch (record->id) {
        case RECCAM_CMD_AVTV_SETTING_INFO:
            s_expo.aperture = p[0];
            s_expo.shutter = p[1];
            // The reported value is stored for this module in any case; the flag holds back just
            // the write to the user setting. It covers a single report, whatever value that report
            // carries, and the shutter has its own flag.
            if (s_expo.suppress_aperture) {
                s_expo.suppress_aperture = 0;
            } else {
                expo_set_if_different(STG_PARAM_ID_USER_APERTURE, p[0]);
            }
            if (s_expo.suppress_shutter) {
                s_expo.suppress_shutter = 0;
            } else {
                expo_set_if_different(STG_PARAM_ID_USER_SHUTTER_SPEED, p[1]);
            }
            return 0;
        case RECCAM_CMD_AVTV_CONTROL_INFO:
            // Tested before the first store, so a refused report leaves the previous control
            // values whole.
            if (p[1] > 1) return 3;
            s_expo.control[0] = p[0];
            s_expo.control[2] = p[2];
            s_expo.control[3] = p[3];
            s_expo.control[4] = p[4];
            s_expo.step_flag = p[1];
            return 0;
        case RECCAM_CMD_AVTV_MINMAX_INFO: std::memcpy(s_expo.limits, p, sizeof s_expo.limits); return 0;
        case RECCAM_CMD_NORMAL_INDICATOR_INFO: std::memcpy(s_expo.normal_indicator, p, 8); return 0;
        case RECCAM_CMD_FL_INDICATOR_INFO: std::memcpy(s_expo.flash_indicator, p, 8); return 0;
        default: return 3;
    }
}

int32_t rec_expo_HandleDialModifier(const RecCamCmd* record) {
    // Each modifier has its own bit so that releasing one leaves the other in force: both held
    // give 0x06, and releasing the first leaves 0x04, which rec_expo_HandleDial still takes as
    // modified.
    uint8_t bit = record->id == RECCAM_CMD_KEY_DIAL_MOD_1 ? 0x02 : 0x04;
    switch (record->param[0]) {
        case 1: s_expo.dial_modifiers |= bit; break;
        case 0: s_expo.dial_modifiers &= static_cast<uint8_t>(~bit); break;
        default: break;  // a repeat changes nothing
    }
    return 0;
}

int32_t rec_expo_HandleDial(const RecCamCmd* record) {
    uint32_t state = rec_ctrl_GetState();
    if (state != 0 && state != 1 && state != 9) return 0;
    uint8_t word_e = rec_cam_GetModeWord(2);
    // The dials act when the enable word is exactly 1, mode word 1 is 0 and mode word 2 is 0 or 3;
    // otherwise the turn is dropped without an event.
    if (s_expo.dial_enable != 1 || rec_cam_GetModeWord(1) != 0 || (word_e != 0 && word_e != 3)) return 0;
    uint8_t mode_dial = rec_cam_GetSetting(STG_PARAM_ID_MODE_DIAL);
    uint32_t kind = mode_dial == 4 && s_expo.dial_modifiers != 0 ? 2 : 1;
    int32_t f = dial_function(mode_dial, kind);
    if (f <= 0) return 0;
    if (rec_cam_IsBusy1()) return 0;
    // The event carries 0 for function 1 and 1 for function 2, one less than the function number.
    uint8_t result = f == 1 ? 0 : 1;
    rec_ctrl_SendEvent(REC_EXPO_EVENT_DIAL, &result, 1);

    // The step count is the dial event's signed byte.
    int32_t steps = static_cast<int8_t>(record->param[4]);
    // The dial event has already gone out, so a turn of zero steps is announced but sends no
    // camera parameter.
    if (steps == 0) return 0;
    // On mode dial 4 with a non-zero shutter setting, AE lock or mfc mode 2 turns the step into
    // code 3, whichever value the dial would have moved.
    uint8_t shift = mode_dial == 4 && rec_cam_GetSetting(STG_PARAM_ID_USER_SHUTTER_SPEED) != 0 &&
                            (rec_cam_GetAeLock() != 0 || rec_cam_GetMfcMode() == 2)
                        ? 2
                        : 0;
    uint8_t code = shift == 2 ? 3 : (f == 1 ? 1 : 2);
    // Normally 1 stands for negative steps. For function 1 under code 3 the sense is reversed, so
    // there a positive turn gives 1.
    uint8_t direction = ((f == 1 && shift == 2) != (steps < 0)) ? 1 : 0;
    uint32_t count = static_cast<uint32_t>(std::abs(steps));
    // Bits 4 to 7 hold the count, bit 3 the direction, the low bits the code. Three negative steps
    // of function 2 without the shift give 0x30 + 0x08 + 2 = 0x3A. The count has four bits, so 20
    // steps are sent as 15.
    uint8_t byte5 = static_cast<uint8_t>((count < 15 ? count : 15) << 4 | direction << 3 | code);
    rec_cam_SendParamByte(REC_CAM_PARAM_DIAL, byte5);
    return 0;
}

uint8_t rec_expo_LensExtOn() { return s_expo.lens_ext[0] == 1 || s_expo.lens_ext[1] == 1 ? 1 : 0; }

int32_t rec_expo_HandleLensInfoExt(const RecCamCmd* record) {
    s_expo.lens_ext[0] = record->param[8];
    s_expo.lens_ext[1] = record->param[9];
    // The stored bytes stay as reported even when the bits are not allowed, so rec_expo_LensExtOn
    // can be 1 while both lens bits are clear. A value above 1 raises the lamp inhibit without
    // setting a lens bit.
    bool set = rec_cam_LensBitsAllowed() && (s_expo.lens_ext[0] != 0 || s_expo.lens_ext[1] != 0);
    rec_cam_SetLensBits(set && s_expo.lens_ext[0] == 1, set && s_expo.lens_ext[1] == 1);
    rec_cam_SetAfLampInhibit(2, set ? 1 : 0);
    return 0;
}

int32_t rec_expo_HandleSetExposure(const RecCamCmd* record) {
    uint32_t which = 0;
    RecCamResultFn done = nullptr;
    // The byte area gives no alignment guarantee for a pointer, so it is copied out and not read
    // through a cast.
    std::memcpy(&done, record->param + REC_CAM_DONE_AT, sizeof done);
    std::memcpy(&which, record->param + REC_CAM_SET_EXPOSURE_WHICH_AT, sizeof which);
    uint8_t value = record->param[REC_CAM_SET_EXPOSURE_VALUE_AT];
    if (which == 0) {
        // Set even if the value equals the current setting, in which case nothing is written but
        // the next report's shutter value is still passed over.
        s_expo.suppress_shutter = 1;
        expo_set_if_different(STG_PARAM_ID_USER_SHUTTER_SPEED, value);
    } else if (which == 1) {
        s_expo.suppress_aperture = 1;
        expo_set_if_different(STG_PARAM_ID_USER_APERTURE, value);
    }
    // Runs on tsk_rec_cam with semaphore 19 held and without waiting for the companion's report,
    // so the completion must not call REC_CAM_GetDispCtrlInfo, which takes that semaphore.
    if (done != nullptr) done(0);
    return 0;
}

int32_t rec_expo_HandleStabiliser(const RecCamCmd* record) {
    uint8_t v = record->param[0];
    if (record->id == RECCAM_CMD_AS_WARNING_INFO) {
        if (v > 2) return 3;
        s_expo.stabiliser_warning = v;
        return 0;
    }
    if (v > 7 || v == 6) return 3;
    uint8_t old = s_expo.stabiliser_indicator;
    s_expo.stabiliser_indicator = v;
    // The event marks entering or leaving value 7: 3 to 7 sends 1, 7 to 2 sends 0, and 2 to 3
    // sends nothing.
    if ((v == 7) != (old == 7)) {
        uint8_t entered = v == 7 ? 1 : 0;
        rec_ctrl_SendEvent(REC_EXPO_EVENT_STABILISER, &entered, 1);
    }
    return 0;
}

int32_t rec_expo_HandleSceneJudge(const RecCamCmd* record) {
    // Indexed by the companion's value and giving the setting's number: 0 becomes 1, 2 becomes 5,
    // 8 becomes 7. The limit of 10 below keeps the index inside the table.
    static const uint8_t kScenes[11] = {1, 6, 5, 4, 3, 2, 9, 8, 7, 10, 11};
    uint8_t v = record->param[0];
    if (v > 10) return 3;
    STG_SetValue(STG_MODE_EFFECTIVE, STG_PARAM_ID_ISCENE, kScenes[v]);
    return 0;
}

int32_t rec_expo_HandleByteStore(const RecCamCmd* record) {
    if (record->id == RECCAM_CMD_AF_ILLUMI) {
        s_expo.af_illuminator = record->param[0];
    } else {
        s_expo.focus_ring = record->param[0];
    }
    return 0;
}

int32_t rec_expo_HandleInfo158(const RecCamCmd* record) {
    std::memcpy(s_expo.info158, record->param, sizeof s_expo.info158);
    return 0;
}

int32_t REC_CAM_ReqSetExposure(const RecCamSetExposureReq* request) {
    // The handler would complete an unknown `which` with 0 and change nothing, so such a request
    // is refused here. A result of 0 means posted, not yet applied.
    if (request == nullptr || request->which > 1) return 3;
    RecCamCmd record{};
    rec_ctrl_ClearCmd(&record);
    record.id = RECCAM_CMD_SET_EXPOSURE;
    std::memcpy(record.param + REC_CAM_DONE_AT, &request->done, sizeof request->done);
    std::memcpy(record.param + REC_CAM_SET_EXPOSURE_WHICH_AT, &request->which, sizeof request->which);
    record.param[REC_CAM_SET_EXPOSURE_VALUE_AT] = request->value;
    return REC_CAM_PostCmd(&record);
}

int32_t REC_CAM_GetDispCtrlInfo(uint8_t* record) {
    if (record == nullptr) return 3;
    // Keeps the handlers from changing values halfway, so the record shows one moment. The null
    // test comes first because its return would otherwise leave the semaphore taken.
    CMN_WaiSem(REC_CTRL_SEM);
    // Must come before the fills, since bytes that nothing below writes are to read 0.
    std::memset(record, 0, REC_CAM_DISP_INFO_SIZE);
    rec_af_FillDisplay(record);
    put_code_b(record + 156, s_expo.limits[2]);
    put_code_b(record + 160, s_expo.limits[3]);
    record[168] = s_expo.control[4];
    ByteOrder_WriteLE16(record + 172, code_a(s_expo.limits[0]));
    ByteOrder_WriteLE16(record + 174, code_a(s_expo.limits[1]));
    // Used up by this read: one record shows 255 for both current values, and the next call gives
    // real codes again.
    if (s_expo.reset_once) {
        ByteOrder_WriteLE16(record + 164, kShownNone);
        ByteOrder_WriteLE16(record + 176, kShownNone);
        s_expo.reset_once = 0;
    } else {
        put_code_b(record + 164, s_expo.control[3]);
        ByteOrder_WriteLE16(record + 176, code_a(s_expo.control[0]));
    }
    record[179] = s_expo.control[2];
    ByteOrder_WriteLE16(record + 180, code_a(s_expo.limits[5]));
    ByteOrder_WriteLE16(record + 182, code_a(s_expo.limits[4]));
    std::memcpy(record + 192, s_expo.normal_indicator, 8);
    std::memcpy(record + 200, s_expo.flash_indicator, 8);
    // Fills five bytes, 208 to 212, from the flash state.
    rec_cam_GetFlashInfo(record + 208);
    record[216] = s_expo.stabiliser_indicator;
    record[217] = s_expo.stabiliser_warning;
    record[220] = s_expo.focus_ring;
    record[221] = s_expo.af_illuminator;
    CMN_SigSem(REC_CTRL_SEM);
    return 0;
}

int32_t REC_CAM_SetDialEnable(uint32_t value) {
    // Any value but 1 locks the dials, because rec_expo_HandleDial compares with 1.
    s_expo.dial_enable = value;
    return 0;
}

int32_t REC_CAM_GetInfo158(uint16_t* out2) {
    if (out2 == nullptr) return 3;
    std::memcpy(out2, s_expo.info158, sizeof s_expo.info158);
    return 0;
}

void rec_expo_SetResetOnce() { s_expo.reset_once = 1; }

void rec_expo_Init() {
    // A fresh record starts with the dials enabled, so without this copy a reset would undo a lock
    // that a screen still holds.
    uint32_t dial_enable = s_expo.dial_enable;
    s_expo = ExpoData{};
    // The enable word belongs to the recording screens, which set it once.
    s_expo.dial_enable = dial_enable;
}
