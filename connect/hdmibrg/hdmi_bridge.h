// The HDMI bridge: the camera's control flow to the HDMI output and HDMI-CEC. The mode task
// starts and stops it and asks it to mute or unmute video, mute audio, shut down, change
// the video format and switch picture options; the settings store tells it the HDMI-control
// setting. Every request is posted to the "HDMI Bridge Thread", where four state machines
// (power, output, audio, CEC) decide what the transmitter and the CEC core are sent; the
// "HDMI Polling HPD Thread" watches "/dev/hpd". Detection, the TV's standby and its remote
// keys go to the AV processor as EXTIF 77, 78 and 79; the CEC addresses live in the backup
// store.
#pragma once

#include <cstdint>

#include "connect/hdmi/extension/sources/self_thread.h"
#include "connect/hdmibrg/hdmi_brg.h"

// A completion gets a pointer to the 32-bit result word (0 done, 1 failed); its first byte
// is the status the mode task reads.
using HdmiBridgeCompletion = HdmiBrgCompletion;

struct HdmiBridgeStart {
    uint32_t cec_control;  // 1 HDMI control on, 2 off
    uint32_t restriction;  // 1 60-Hz formats only, 2 50-Hz only, else both
};
struct HdmiBridgeMuteReq {
    uint32_t kind;  // 1 mute, 2 unmute
    HdmiBridgeCompletion completion;
};
struct HdmiBridgeFormat {
    uint32_t format;  // 10, 12, 14 or 16
    uint32_t mode;    // 1 or 2
};
struct HdmiBridgeSignalReq {
    const HdmiBridgeFormat* signal;
    HdmiBridgeCompletion completion;
};

int32_t HDMI_BRIDGE_Start(const HdmiBridgeStart* record);
int32_t HDMI_BRIDGE_Stop();
int32_t HDMI_BRIDGE_ReqMute(const HdmiBridgeMuteReq* record);
int32_t HDMI_BRIDGE_GetVideoFormat(HdmiBridgeFormat* out);
int32_t HDMI_BRIDGE_SetHdmiSignal(const HdmiBridgeSignalReq* record);
int32_t HDMI_BRIDGE_ReqAudioMute(const HdmiBridgeMuteReq* record);
int32_t HDMI_BRIDGE_ReqWideTone(const uint32_t* value);
int32_t HDMI_BRIDGE_SetGmp(const uint8_t* data28);
int32_t HDMI_BRIDGE_ReqPremium(const uint32_t* value);
int32_t HDMI_BRIDGE_ReqShutdown(const HdmiBridgeCompletion* completion);
int32_t HDMI_BRIDGE_SetAutoOneTouchPlay(const uint8_t* value);
int32_t HDMI_BRIDGE_Get3dSupport(uint32_t* out);
int32_t HDMI_BRIDGE_Set3dMode(const uint32_t* value);
void HDMI_BRIDGE_ChangeVideoFormat(const void* pointer, uint32_t parameter, uint32_t event, uint32_t ignored,
                                   uint32_t value);
int32_t HDMI_BRIDGE_StartOneTouchPlay();
// The settings store's change handler of "HDMI_CONTROL": the record's byte 12 is the new
// value (16 on, 1 off). 0 when posted, -1 otherwise.
int32_t HDMI_BRIDGE_NotifyCtrlHdmiSetting(const void* change_record);
int32_t HDMI_BRIDGE_ResetCecAddress();
int32_t HDMI_BRIDGE_SetDevice();
int32_t HDMI_BRIDGE_Reserved();

namespace Bridge {

extern uint8_t g_gmp[28];
extern sthread* g_bridge_thread;

void notify_of_ctrl_hdmi_setting(uintptr_t value, uintptr_t, uintptr_t, uintptr_t);
void req_mute(uintptr_t kind, uintptr_t completion, uintptr_t, uintptr_t);
void set_hdmi_signal(uintptr_t format, uintptr_t mode, uintptr_t completion, uintptr_t);
void req_audio_mute(uintptr_t kind, uintptr_t completion, uintptr_t, uintptr_t);
void req_shutdown(uintptr_t completion, uintptr_t, uintptr_t, uintptr_t);
void start_otp(uintptr_t, uintptr_t, uintptr_t, uintptr_t);
void req_premium(uintptr_t value, uintptr_t, uintptr_t, uintptr_t);
void req_widetone(uintptr_t value, uintptr_t, uintptr_t, uintptr_t);
void set_gmp(uintptr_t, uintptr_t, uintptr_t, uintptr_t);
void change_video_format(uintptr_t format, uintptr_t mode, uintptr_t override_format, uintptr_t);

// The bridge's helpers for EXTIF notices and for the backup store.
class extif_mgr {
public:
    virtual ~extif_mgr() = default;
    virtual int32_t detect(uint32_t flag);
    virtual int32_t standby();
    virtual int32_t remote(const uint32_t* words);
};
class backup_mgr {
public:
    virtual ~backup_mgr() = default;
    virtual uint16_t read_physical_address();
    virtual uint8_t read_logical_address();
    virtual int32_t write_physical_address(uint16_t address);
    virtual int32_t write_logical_address(uint8_t address);
    virtual uint16_t read_polling_cycle();
};
// Replaces the helpers (null: the product's own); before a start.
void install_helpers(extif_mgr* extif, backup_mgr* backup);

// The state machines' states, for the cases.
struct States {
    uint32_t power, output, audio, cec;
};
States states();

}  // namespace Bridge
