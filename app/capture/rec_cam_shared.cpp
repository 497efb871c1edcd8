/*
 * Sends camera-parameter records that carry a single data byte, and reads single settings with a
 * fallback value.
 */
#include "app/capture/rec_cam_shared.h"

#include <cstring>

#include "app/capture/rec_ctrl.h"
#include "app/core/cmn.h"
#include "app/extif/extif_defs.h"
#include "app/extif/extif_ipcm.h"
#include "app/stg/stg.h"

int32_t rec_cam_SendParamByte(uint8_t kind, uint8_t byte5) {
    uint8_t record[REC_CAM_PARAM_RECORD_SIZE] = {};
    record[REC_CAM_PARAM_KIND_AT] = kind;
    record[REC_CAM_PARAM_DATA_AT] = byte5;
    return rec_cam_SendCamParam(record);
}

uint8_t rec_cam_GetSetting(int32_t id) {
    uint8_t value = STG_NO_VALUE;
    // A failed read gives the same marker whatever was left in value, so callers test for one
    // value.
    if (STG_GetValue(0, id, &value) != 0) return STG_NO_VALUE;
    return value;
}
