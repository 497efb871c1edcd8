/*
 * Converts the mode task's records to the bridge's own and passes each call straight on, keeping
 * no state. Locals and parameters are handed over by address; they need to live only for the call,
 * because the bridge reads them before it posts work to its thread. A null record goes on as null
 * for the bridge to log and reject, except in the 3D call, where it means off.
 */
#include "connect/hdmibrg/hdmi_brg.h"

#include "connect/hdmibrg/hdmi_bridge.h"

int32_t HDMI_BRG_Start(const HdmiBrgStartReq* record) {
    if (record == nullptr) return HDMI_BRIDGE_Start(nullptr);
    const HdmiBridgeStart start{record->mode, record->value};
    return HDMI_BRIDGE_Start(&start);
}
int32_t HDMI_BRG_Stop() { return HDMI_BRIDGE_Stop(); }
int32_t HDMI_BRG_ReqShutdown(HdmiBrgCompletion completion) { return HDMI_BRIDGE_ReqShutdown(&completion); }
int32_t HDMI_BRG_ReqPremium(uint32_t value) { return HDMI_BRIDGE_ReqPremium(&value); }
int32_t HDMI_BRG_ReqWideTone(uint32_t value) { return HDMI_BRIDGE_ReqWideTone(&value); }

int32_t HDMI_BRG_ReqMute(const HdmiBrgMuteReq* record) {
    if (record == nullptr) return HDMI_BRIDGE_ReqMute(nullptr);
    const HdmiBridgeMuteReq r{record->value, record->completion};
    return HDMI_BRIDGE_ReqMute(&r);
}
int32_t HDMI_BRG_ReqAudioMute(const HdmiBrgMuteReq* record) {
    if (record == nullptr) return HDMI_BRIDGE_ReqAudioMute(nullptr);
    const HdmiBridgeMuteReq r{record->value, record->completion};
    return HDMI_BRIDGE_ReqAudioMute(&r);
}

int32_t HDMI_BRG_GetVideoFormat(HdmiBrgVideoFormat* out) {
    HdmiBridgeFormat f{};
    int32_t r = HDMI_BRIDGE_GetVideoFormat(&f);
    // The bridge fills f whatever it returns, so r need not be checked first. The word it calls
    // mode is the aspect here.
    if (out != nullptr) *out = HdmiBrgVideoFormat{f.format, f.mode};
    return r;
}

int32_t HDMI_BRG_SetSignal(const HdmiBrgSignalReq* record) {
    if (record == nullptr || record->signal == nullptr) return HDMI_BRIDGE_SetHdmiSignal(nullptr);
    const HdmiBridgeFormat f{record->signal->format, record->signal->aspect};
    const HdmiBridgeSignalReq r{&f, record->completion};
    return HDMI_BRIDGE_SetHdmiSignal(&r);
}

int32_t HDMI_BRG_SetMainSwFlag(uint8_t on) { return HDMI_BRIDGE_SetAutoOneTouchPlay(&on); }

int32_t HDMI_BRG_GetCapability(uint8_t* out) {
    uint32_t answer = 0;
    int32_t r = HDMI_BRIDGE_Get3dSupport(&answer);
    // The answer is 0 or 1, so the cut to a byte loses nothing.
    if (out != nullptr) *out = uint8_t(answer);
    return r;
}

int32_t HDMI_BRG_Set3dMode(const HdmiBrg3dReq* record) {
    const uint32_t on = record != nullptr ? record->on : 0;
    return HDMI_BRIDGE_Set3dMode(&on);
}
int32_t HDMI_BRG_SetDevice() { return HDMI_BRIDGE_SetDevice(); }

// The mode task passes the configuration as the fourth word.
int32_t HDMI_BRG_HostCmd(void* context, uint32_t category, uint32_t code, uint32_t argument, uint32_t unused) {
    // The last two words change places: the bridge ignores its fourth parameter and reads the
    // configuration from the fifth.
    HDMI_BRIDGE_ChangeVideoFormat(context, category, code, unused, argument);
    return 0;
}
int32_t HDMI_BRG_StartOtp() { return HDMI_BRIDGE_StartOneTouchPlay(); }
int32_t Bridge_StgHdmiControlCb(const void* change_record) { return HDMI_BRIDGE_NotifyCtrlHdmiSetting(change_record); }
int32_t connect_ResetBackupItems() { return HDMI_BRIDGE_ResetCecAddress(); }
