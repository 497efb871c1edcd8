// Stand-ins for the focus side that the shooting states drive (focus drive, AF indicator,
// AF lamp, focus hold, the AE-lock word as the focus code keeps it). Until that code is
// linked they keep only what status A shows of it; each definition there replaces the
// stand-in of the same name.
#include "app/capture/rec_shoot.h"

#define REC_SHOOT_STAND_IN __attribute__((weak))

namespace {

void shown(uint8_t* bit, uint8_t on) {
    if (*bit == on) return;
    *bit = on;
    rec_cam_UpdateCamParam();
}

// An AF trigger or an AE lock asks for the flash as AF assist.
void assist() {
    rec_cam_FlashAssist(rec_cam_ParamBits().af_indicator != 0 || rec_cam_GetShootAeLock() != 0 ? 1 : 0);
}

}  // namespace

REC_SHOOT_STAND_IN void rec_cam_FocusDrive(uint8_t) {}

REC_SHOOT_STAND_IN void rec_cam_SetAfIndicator(uint8_t type) {
    shown(&rec_cam_ParamBits().af_indicator, type != 0 ? 1 : 0);
    assist();
}

REC_SHOOT_STAND_IN void rec_cam_SetAfLampAllowed(uint8_t allowed) {
    if (!allowed) shown(&rec_cam_ParamBits().af_lamp, 0);
}

REC_SHOOT_STAND_IN void rec_cam_SetAfLampInhibit(uint32_t, uint8_t) {}

REC_SHOOT_STAND_IN void rec_cam_AfLampOff() { shown(&rec_cam_ParamBits().af_lamp, 0); }

REC_SHOOT_STAND_IN void rec_cam_SetAeLock(uint8_t) { assist(); }

REC_SHOOT_STAND_IN uint8_t rec_cam_GetAeLock() { return rec_cam_GetShootAeLock(); }

REC_SHOOT_STAND_IN void rec_cam_SetFocusHold(uint8_t on) { shown(&rec_cam_ParamBits().focus_hold, on != 0 ? 1 : 0); }

REC_SHOOT_STAND_IN void rec_cam_SetLensBits(uint8_t bit6, uint8_t bit7) {
    RecCamParamBits& b = rec_cam_ParamBits();
    b.lens_ext[0] = bit6 != 0 ? 1 : 0;
    b.lens_ext[1] = bit7 != 0 ? 1 : 0;
}

REC_SHOOT_STAND_IN void rec_cam_SetLensPresent(uint8_t) {}
REC_SHOOT_STAND_IN void rec_cam_ResetAfDisplay() {}
REC_SHOOT_STAND_IN void rec_cam_HoldIndicators() {}
REC_SHOOT_STAND_IN void rec_cam_ReleaseIndicators() {}
REC_SHOOT_STAND_IN void rec_cam_ClearAfLock() {}
REC_SHOOT_STAND_IN void rec_cam_SetMfIndicator(uint8_t) {}
