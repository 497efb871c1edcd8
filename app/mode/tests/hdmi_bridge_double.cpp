// The HDMI bridge as the display cases want it: no sink behind it, every request succeeds
// at once and calls its completion in the caller's thread with status 0; the sink reports
// no capability and the 1080i signal (code 12, aspect 1). The product's bridge needs the
// HDMI driver, which these cases do not load. A case may have it keep an unmute's completion
// instead (`hdmi_bridge_double::HoldUnmutes`), as a bridge whose output is slow to start
// does: the stop forgets it, as the product's bridge forgets what it held.
#include "app/mode/tests/hdmi_bridge_double.h"

#include <atomic>

namespace {

constexpr uint32_t kFormat720p = 12;
constexpr uint32_t kAspectWide = 1;
const uint8_t kStatusOk = 0;

std::atomic<uint8_t> s_main_sw{0};
std::atomic<bool> s_hold_unmutes{false};
std::atomic<HdmiBrgCompletion> s_held{nullptr};
constexpr uint32_t kUnmute = 2;

int32_t complete(HdmiBrgCompletion completion) {
    if (completion != nullptr) completion(&kStatusOk);
    return 0;
}

}  // namespace

int32_t HDMI_BRG_Start(const HdmiBrgStartReq* record) { return record == nullptr ? 1 : 0; }
int32_t HDMI_BRG_Stop() {
    s_held = nullptr;
    return 0;
}
int32_t HDMI_BRG_ReqShutdown(HdmiBrgCompletion completion) { return complete(completion); }
int32_t HDMI_BRG_ReqPremium(uint32_t) { return 0; }
int32_t HDMI_BRG_ReqWideTone(uint32_t) { return 0; }

int32_t HDMI_BRG_ReqMute(const HdmiBrgMuteReq* record) {
    if (record == nullptr) return 1;
    if (record->value == kUnmute && s_hold_unmutes) {
        s_held = record->completion;
        return 0;
    }
    return complete(record->completion);
}

int32_t HDMI_BRG_ReqAudioMute(const HdmiBrgMuteReq* record) { return HDMI_BRG_ReqMute(record); }

int32_t HDMI_BRG_GetVideoFormat(HdmiBrgVideoFormat* out) {
    if (out != nullptr) *out = HdmiBrgVideoFormat{kFormat720p, kAspectWide};
    return 0;
}

int32_t HDMI_BRG_SetSignal(const HdmiBrgSignalReq* record) {
    if (record == nullptr || record->signal == nullptr) return 1;
    return complete(record->completion);
}

int32_t HDMI_BRG_SetMainSwFlag(uint8_t on) {
    s_main_sw = on == 1 ? 1 : 0;
    return 0;
}

int32_t HDMI_BRG_GetCapability(uint8_t* out) {
    if (out == nullptr) return 1;
    *out = 0;
    return 0;
}

int32_t HDMI_BRG_Set3dMode(const HdmiBrg3dReq*) { return 0; }
int32_t HDMI_BRG_SetDevice() { return -1; }
int32_t HDMI_BRG_HostCmd(void*, uint32_t, uint32_t, uint32_t, uint32_t) { return 0; }
int32_t HDMI_BRG_StartOtp() { return 0; }
int32_t Bridge_StgHdmiControlCb(const void*) { return 0; }
int32_t connect_ResetBackupItems() { return 0; }

namespace hdmi_bridge_double {

void HoldUnmutes(bool on) {
    s_hold_unmutes = on;
    if (!on) s_held = nullptr;
}
bool HoldsAnUnmute() { return s_held.load() != nullptr; }

}  // namespace hdmi_bridge_double
