// The live view's soft-key guide: what the MENU, DEL and SET keys do on the screen as it
// stands, and what the control dial sets. The rules follow the keys' handlers of the live-view
// families, so that each guide names what its key does now.
#include "app/capture/rec_cam.h"
#include "app/capture/rec_expo.h"
#include "app/capture/rec_shoot.h"
#include "app/core/app/app_status.h"
#include "app/stg/stg.h"
#include "app/ui/rec/rec.h"
#include "app/ui/rec/rec_local.h"

// The file's own names: a unity batch compiles it with the other sources beside it.
namespace rec_keyguide {
namespace {

// The recording scene's guide texts (gui/scenes/app_rec_snr.scene).
constexpr uint16_t kStrMenu = 1780, kStrExit = 1781, kStrCancel = 1782, kStrZoomNext3 = 1783, kStrZoomNext2 = 1784,
                   kStrMfAssist = 1785, kStrFlexSpot = 1786, kStrHelpGuide = 1787, kStrOk = 1788, kStrDefocus = 1789,
                   kStrExposureMode = 1790;
constexpr uint16_t kStrDialAperture = 1805, kStrDialShutter = 1806, kStrDialExposure = 1807;

constexpr uint32_t kSettingSk2Function = 266, kSettingCentreFunction = 267, kSettingDialSetup = 132;
constexpr uint8_t kDialSmartAuto = 64;
constexpr uint8_t kLensWithAf = 2;

// The text of a custom key's function (settings 266 and 267): 0 for a function without one.
uint16_t function_text(uint8_t function) {
    struct Row {
        uint8_t function;
        uint16_t text;
    };
    static constexpr Row kRows[] = {{16, kStrExposureMode}, {17, kStrHelpGuide}, {18, 1791}, {19, kStrMfAssist},
                                    {20, 1792},             {21, 1793},          {22, 1794}, {23, 1795},
                                    {25, 1796},             {26, 1797},          {28, 1798}};
    for (const Row& r : kRows)
        if (r.function == function) return r.text;
    return 0;
}

uint8_t setting(uint32_t id) {
    uint8_t value = 0;
    return STG_GetValue(0, id, &value) == STG_OK ? value : 0;
}

}  // namespace

RecKeyGuide key_guide(uint8_t mode_dial) {
    RecKeyGuide g{};
    const RecModel& m = rec_model();
    if (m.selftimer_flag == 1) return g;
    const bool idle = REC_CAM_IsIdle() == 1;
    uint8_t level = 0;
    app_Rec_GetZoomPos(nullptr, nullptr, &level);
    const bool magnified = level != 0;
    const bool zoomed = m.lv_zoom == 1;
    const uint8_t mode = m.disp_mode;
    const uint8_t dial = mode_dial != 0 ? mode_dial : app_Rec_GetRecMode();
    const bool pasm = dial >= 1 && dial <= 4;
    const bool defocus = dial == kDialSmartAuto && REC_CAM_GetBokeMode() != 0;
    uint8_t record[224] = {};
    const uint8_t af_type = REC_CAM_GetDispCtrlInfo(record) == 0 ? record[0] : 0;
    const bool mf_assist = app_Rec_MfAssistTest(dial, af_type);
    const uint16_t zoom_next = level == 2 ? kStrZoomNext3 : level == 3 ? kStrZoomNext2 : 0;

    // MENU: the menu; leaving the adjustment or the magnified display; the defocus's end.
    if (idle) {
        g.menu = zoomed || magnified || mode == 1 ? kStrExit : mode == 2 ? 0 : defocus ? kStrCancel : kStrMenu;
    } else {
        g.menu = magnified && !zoomed ? kStrExit : 0;
    }
    // DEL: the magnifier's next level, the manual-focus assist, the flexible spot, the custom
    // key's function at P, A, S and M, else the help guide.
    if (idle) {
        if (mode == 1 || zoomed) {
            g.del = 0;
        } else if (zoom_next != 0) {
            g.del = zoom_next;
        } else if (mode == 2) {
            g.del = 0;
        } else if (mf_assist) {
            g.del = kStrMfAssist;
        } else if (app_Rec_IsFlexSpotAdjustable() == 1) {
            g.del = kStrFlexSpot;
        } else {
            g.del = pasm ? function_text(setting(kSettingSk2Function)) : kStrHelpGuide;
        }
    } else {
        g.del = zoomed ? 0 : zoom_next != 0 ? zoom_next : mode == 0 && mf_assist ? kStrMfAssist : 0;
    }
    // SET: only while nothing else holds the keys.
    if (idle && !zoomed && !magnified && mode != 1) {
        if (mode == 2) {
            g.centre = kStrOk;
        } else if (dial == kDialSmartAuto) {
            g.centre = APP_GetLensState() == kLensWithAf && !defocus ? kStrDefocus : 0;
        } else if (m.dial_guide != 0) {
            g.centre = kStrOk;
        } else {
            g.centre = pasm ? function_text(setting(kSettingCentreFunction)) : kStrExposureMode;
        }
    }
    // The control dial: the aperture at A, the shutter speed at S, at M the one the dial
    // set-up names; the compensation during the exposure update.
    if (idle) {
        if (dial == 2) g.dial = kStrDialAperture;
        if (dial == 3) g.dial = kStrDialShutter;
        if (dial == 4) g.dial = setting(kSettingDialSetup) == 2 ? kStrDialAperture : kStrDialShutter;
    }
    if (mode == 1) {
        g.dial = kStrDialExposure;
    } else if (mode == 2 || zoomed || magnified) {
        g.dial = 0;
    }
    return g;
}

}  // namespace rec_keyguide

RecKeyGuide rec_view_KeyGuide(uint8_t mode_dial) { return rec_keyguide::key_guide(mode_dial); }
