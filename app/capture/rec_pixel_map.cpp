// Pixel mapping: the menu's (or the debug menu's) request becomes command 45, which asks the
// companion to map the sensor's defective pixels; the companion's completion comes back as
// command 80, which answers the requester. Both run on tsk_rec_cam, so the waiting callback
// needs no lock.
#include <cstring>

#include "app/capture/rec_shoot.h"
#include "app/core/app_log.h"
#include "app/extif/extif_ops.h"

namespace {

constexpr uint16_t kLog = APP_LOG_MODULE_REC;

struct PixelMapping {
    bool running;
    RecCamCallback done;  // may be null: the debug menu asks without one
};
PixelMapping s_map{};

void pixel_map_trace(const char* text, uint32_t value = 0) { APP_LogInf(kLog, 0, 0, value, text); }

void finish() {
    RecCamCallback done = s_map.done;
    s_map = PixelMapping{};
    if (done != nullptr) done(nullptr);
}

}  // namespace

// The companion's completion, on the EXTIF receive thread: handed to tsk_rec_cam.
int32_t rec_ctrl_rcvPixelMappingCb(void*, uint32_t, ExtifCmdDesc*) {
    RecCamCmd record{};
    rec_ctrl_ClearCmd(&record);
    record.id = RECCAM_CMD_PIXEL_MAPPING_DONE;
    return REC_CAM_PostCmd(&record) == 0 ? 0 : 10;
}

int32_t rec_map_Start(const RecCamCmd* record) {
    RecCamCallback done = nullptr;
    std::memcpy(&done, record->param + REC_CAM_DONE_AT, sizeof done);
    if (s_map.running) {
        // One mapping at a time: a second request is answered at once, without a mapping.
        pixel_map_trace("rec_map_Start: pixel mapping already running");
        if (done != nullptr) done(nullptr);
        return 1;
    }
    s_map = PixelMapping{true, done};
    ExtifCbReq request{rec_ctrl_rcvPixelMappingCb};
    int32_t sent = EXTIF_REC_PixelMapping(&request);
    if (sent != EXTIF_OK) {
        // Nothing will complete: answer the requester so its screen does not wait forever.
        pixel_map_trace("rec_map_Start: pixel mapping not sent", static_cast<uint32_t>(sent));
        finish();
        return 1;
    }
    return 0;
}

int32_t rec_map_Done(const RecCamCmd*) {
    if (!s_map.running) {
        pixel_map_trace("rec_map_Done: no pixel mapping running");
        return 1;
    }
    finish();
    return 0;
}

void rec_map_Init() { s_map = PixelMapping{}; }

int32_t REC_CAM_ReqPixelMapping(RecCamCallback done) {
    RecCamCmd record{};
    rec_ctrl_ClearCmd(&record);
    record.id = RECCAM_CMD_PIXEL_MAPPING;
    std::memcpy(record.param + REC_CAM_DONE_AT, &done, sizeof done);
    return REC_CAM_PostCmd(&record);
}
