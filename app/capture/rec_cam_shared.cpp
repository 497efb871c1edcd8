#include "app/capture/rec_cam_shared.h"

#include <cstring>

#include "app/capture/rec_ctrl.h"
#include "app/core/cmn.h"
#include "app/extif/extif_defs.h"
#include "app/extif/extif_ipcm.h"
#include "app/stg/stg.h"

// The weak stand-ins: the shooting states, release lock and parameter records replace them.
#define REC_CAM_STAND_IN __attribute__((weak))

REC_CAM_STAND_IN int32_t rec_cam_SendCamParam(const uint8_t* record) {
    if (record == nullptr) return 1;
    uint8_t data[7] = {record[REC_CAM_PARAM_KIND_AT]};
    CMN_BlogEventDataArgs(REC_CTRL_BLOG_ID, REC_CAM_BLOG_CAM_PARAM, data);
    return ipcm_Send(0, 0, IPCM_MID_CAM, record, REC_CAM_PARAM_RECORD_SIZE) == 0 ? 0 : 1;
}
REC_CAM_STAND_IN void rec_cam_UpdateCamParam() {}
REC_CAM_STAND_IN int32_t rec_cam_SetRlReason(uint32_t reason, uint8_t) { return reason > 15 ? 3 : 0; }
REC_CAM_STAND_IN int32_t rec_cam_KeyAction(uint32_t n) { return n > 17 ? 3 : 0; }
REC_CAM_STAND_IN uint8_t rec_cam_GetKeyFlag(uint32_t) { return 0; }
REC_CAM_STAND_IN int32_t rec_cam_SetKeyFlag(uint32_t, uint8_t) { return 0; }
REC_CAM_STAND_IN uint8_t rec_cam_GetFinderMode() { return 0; }
REC_CAM_STAND_IN uint8_t rec_cam_GetMfcMode() { return 0; }
REC_CAM_STAND_IN uint8_t rec_cam_GetModeWord(uint32_t) { return 0; }
REC_CAM_STAND_IN uint8_t rec_cam_IsBusy1() { return 0; }
REC_CAM_STAND_IN int32_t REC_CAM_IsBusy() { return 0; }
REC_CAM_STAND_IN uint8_t rec_cam_GetExtChargeByte() { return 0; }
REC_CAM_STAND_IN void rec_cam_SetFlashAfAssist(uint8_t) {}
REC_CAM_STAND_IN uint8_t rec_cam_LensBitsAllowed() { return 0; }
REC_CAM_STAND_IN int32_t REC_CAM_GetBokeMode() { return 0; }
REC_CAM_STAND_IN void rec_cam_GetFlashInfo(uint8_t* out5) {
    if (out5 != nullptr) std::memset(out5, 0, 5);
}

int32_t rec_cam_SendParamByte(uint8_t kind, uint8_t byte5) {
    uint8_t record[REC_CAM_PARAM_RECORD_SIZE] = {};
    record[REC_CAM_PARAM_KIND_AT] = kind;
    record[REC_CAM_PARAM_DATA_AT] = byte5;
    return rec_cam_SendCamParam(record);
}

uint8_t rec_cam_GetSetting(int32_t id) {
    uint8_t value = STG_NO_VALUE;
    if (STG_GetValue(0, id, &value) != 0) return STG_NO_VALUE;
    return value;
}
