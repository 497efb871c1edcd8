// The HDMI bridge under the names the mode task calls it by (hdmi_bridge.h has the
// bridge's own): each is the bridge function of the same meaning.
#pragma once

#include <cstdint>

// A bridge completion gets a pointer to the result word; its first byte is the status (0 ok).
using HdmiBrgCompletion = int32_t (*)(const uint8_t* status);

struct HdmiBrgStartReq {
    uint32_t mode;  // 1 or 2
    uint32_t value;
};
struct HdmiBrgMuteReq {
    uint32_t value;  // 1 mute on, 2 mute off
    HdmiBrgCompletion completion;
};
struct HdmiBrgVideoFormat {
    uint32_t format;  // 10, 12, 14 or 16
    uint32_t aspect;  // 1 or 2
};
struct HdmiBrgSignalReq {
    const HdmiBrgVideoFormat* signal;
    HdmiBrgCompletion completion;
};
struct HdmiBrg3dReq {
    uint32_t on;  // 1 on, 0 off
};

int32_t HDMI_BRG_Start(const HdmiBrgStartReq* record);  // 1 on failure
int32_t HDMI_BRG_Stop();
int32_t HDMI_BRG_ReqShutdown(HdmiBrgCompletion completion);
int32_t HDMI_BRG_ReqPremium(uint32_t value);    // 2 on, 1 off
int32_t HDMI_BRG_ReqWideTone(uint32_t value);
int32_t HDMI_BRG_ReqMute(const HdmiBrgMuteReq* record);
int32_t HDMI_BRG_ReqAudioMute(const HdmiBrgMuteReq* record);
int32_t HDMI_BRG_GetVideoFormat(HdmiBrgVideoFormat* out);
int32_t HDMI_BRG_SetSignal(const HdmiBrgSignalReq* record);
int32_t HDMI_BRG_SetMainSwFlag(uint8_t on);
int32_t HDMI_BRG_GetCapability(uint8_t* out);  // 1 when the read failed
int32_t HDMI_BRG_Set3dMode(const HdmiBrg3dReq* record);
int32_t HDMI_BRG_SetDevice();                   // an empty operation: -1
int32_t HDMI_BRG_HostCmd(void* context, uint32_t category, uint32_t code, uint32_t argument, uint32_t unused);
int32_t HDMI_BRG_StartOtp();
// The settings store's change handler of "HDMI_CONTROL".
int32_t Bridge_StgHdmiControlCb(const void* change_record);
int32_t connect_ResetBackupItems();
