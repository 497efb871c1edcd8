// Recording family: capture answers and requests, the host debug data stamped into each
// capture, and the capture control's output ports with their one-shot port requests.
#include <atomic>
#include <cstring>

#include "app/core/cmn.h"
#include "app/extif/extif_family.h"
#include "app/extif/extif_ops.h"
#include "app/stg/stg.h"
#include "app/sys/sys_rtc.h"

namespace {

constexpr uint32_t kSettingFlash = 185;  // read when a port-120/121 request starts

// Host debug data: 32 bytes of the service host's shared RAM (bytes 224..255 of its first
// window), the counter difference to the previous capture start, then zeros.
uint32_t s_prev_counter;
uint8_t s_host_dbg[EXTIF_HOST_DBG_DATA_SIZE];
constexpr uint32_t kHostRamFrom = 224;
constexpr uint32_t kHostRamBytes = 32;

// One-shot port requests: 0 port 120, 1 port 121, 2 port 82 (pop-up), 3 port 83.
struct PortRequest {
    std::atomic<uint16_t> owner{EXTIF_PORT_OWNER_IDLE};
    uint32_t value = 0;
    uint8_t setting = 0;
};
PortRequest s_requests[4];
constexpr uint32_t kRequestPorts[4] = {120, 121, 82, 83};
uint32_t s_port83_last;

int32_t answer(uint32_t cmd_id, void* record) {
    if (record == nullptr) return EXTIF_ERR_NOT_SUPPORTED;
    return EXTIF_SendCmp(EXTIF_LAYER_REC, cmd_id, record);
}

uint8_t read_setting_flash() {
    uint8_t value = 0;
    STG_GetValue(0, kSettingFlash, &value);
    return value;
}

// Value 0 gives the request back; a pending one refuses another; otherwise the port goes
// to 1 for the owner (idle again when the write fails).
int32_t port_request(uint32_t index, uint16_t owner, uint32_t value, const char* caller) {
    PortRequest& request = s_requests[index];
    if (value == 0) {
        request.owner = EXTIF_PORT_OWNER_IDLE;
        return EXTIF_ERR_NOT_SUPPORTED;
    }
    if (owner == EXTIF_PORT_OWNER_IDLE) return EXTIF_ERR_NOT_SUPPORTED;  // the idle marker owns nothing
    uint16_t idle = EXTIF_PORT_OWNER_IDLE;
    if (!request.owner.compare_exchange_strong(idle, owner)) {
        if (index == 2) extif_DbgPrint(9, "[executing]%s(), %d\n", caller, request.owner.load());
        return EXTIF_ERR_BUSY;
    }
    if (index < 2) request.setting = read_setting_flash();
    request.value = value;
    int32_t result = extif_PortWrite(kRequestPorts[index], 1, 1);
    if (result != 0) request.owner = EXTIF_PORT_OWNER_IDLE;
    return result;
}

int32_t bit_port(uint32_t bits, uint32_t bit, uint32_t port, uint32_t latch = 0) {
    return extif_PortWrite(port, (bits >> bit) & 1, latch);
}

}  // namespace

void extif_rec_Init() {
    s_prev_counter = 0;
    std::memset(s_host_dbg, 0, sizeof s_host_dbg);
    for (PortRequest& request : s_requests) {
        request.owner = EXTIF_PORT_OWNER_IDLE;
        request.value = 0;
        request.setting = 0;
    }
    s_port83_last = 0;
}

// ---- capture commands -----------------------------------------------------------------------------

int32_t extif_rec_SetHostDbgData(ExtifStartCaptCmp* record) {
    if (record == nullptr) return EXTIF_ERR_NOT_SUPPORTED;
    uint32_t now = 0;
    if (sys_tc_get(&now) != 0) extif_DbgPrint(20, "[EXTIF][err]sys_tc_get(), in %s()", __func__);
    if (pRam_VarselAddr_L_1 != nullptr) std::memcpy(s_host_dbg, pRam_VarselAddr_L_1 + kHostRamFrom, kHostRamBytes);
    uint32_t difference = now - s_prev_counter;
    std::memcpy(s_host_dbg + kHostRamBytes, &difference, sizeof difference);
    s_prev_counter = now;
    // The spool header is the capture's request object; it must lie in the shared area
    // (the answer's converter refuses it otherwise).
    auto header = reinterpret_cast<uintptr_t>(record->spool_header);
    if (CMN_ConfRangeValid(CNF_AV_DATAFLOW, header, EXTIF_HOST_DBG_DATA_AT + EXTIF_HOST_DBG_DATA_SIZE)) {
        std::memcpy(static_cast<uint8_t*>(record->spool_header) + EXTIF_HOST_DBG_DATA_AT, s_host_dbg,
                    EXTIF_HOST_DBG_DATA_SIZE);
    }
    return answer(EXTIF_CMD_ID_START_CAPT, record);
}

int32_t EXTIF_REC_EndCaptCmp() { return EXTIF_SendCmp(EXTIF_LAYER_REC, EXTIF_CMD_ID_END_CAPT, nullptr); }
int32_t EXTIF_REC_WriteCaptFileCmp(ExtifWriteCaptFileCmp* record) {
    return answer(EXTIF_CMD_ID_WRITE_CAPT_FILE, record);
}
int32_t EXTIF_REC_AfInfoCmp(ExtifAfInfoCmp* record) { return answer(EXTIF_CMD_ID_AF_INFO, record); }
int32_t EXTIF_REC_FcInfoCmp(ExtifAfInfoCmp* record) { return answer(EXTIF_CMD_ID_FC_INFO, record); }
int32_t EXTIF_REC_FpnrEndCmp() { return EXTIF_SendCmp(EXTIF_LAYER_REC, EXTIF_CMD_ID_FPNR_END, nullptr); }
int32_t EXTIF_REC_AutoHdrInfoCmp() { return EXTIF_SendCmp(EXTIF_LAYER_REC, EXTIF_CMD_ID_AUTO_HDR_INFO, nullptr); }
int32_t EXTIF_REC_S2PermissionCmp(uint8_t* record) { return answer(EXTIF_CMD_ID_S2_PERMISSION, record); }
int32_t EXTIF_REC_PixelMapping(ExtifCbReq* record) {
    return extif_family_Request(EXTIF_LAYER_REC, EXTIF_CMD_ID_PIXELMAPPING, record);
}
int32_t EXTIF_REC_FpnrCancel() { return EXTIF_SendInf(EXTIF_LAYER_REC, EXTIF_CMD_ID_FPNR_CANCEL, nullptr); }
int32_t EXTIF_REC_AfFineTuning() {
    uint32_t record = 0;
    extif_family_RequestPlain(EXTIF_LAYER_REC, EXTIF_CMD_ID_AF_FINE_TUNING, &record);
    return 0;
}
int32_t EXTIF_REC_LedSelftimerSet(uint32_t value) {
    return EXTIF_SendInf(EXTIF_LAYER_REC, EXTIF_CMD_ID_LED_SELFTIMER_SET, &value);
}
int32_t EXTIF_REC_StartStitch(ExtifCbReq* record) {
    return extif_family_Request(EXTIF_LAYER_REC, EXTIF_CMD_ID_START_STITCH, record);
}
int32_t EXTIF_REC_LockControl(ExtifReqHead* record) {
    return extif_family_Request(EXTIF_LAYER_REC, EXTIF_CMD_ID_LOCK_CONTROL, record);
}
int32_t EXTIF_REC_CaptureCancel(ExtifReqHead* record) {
    return extif_family_Request(EXTIF_LAYER_REC, EXTIF_CMD_ID_CAPTURE_CANCEL, record);
}
int32_t EXTIF_REC_CamStrobeIn(ExtifCbReq* record) {
    return extif_family_Request(EXTIF_LAYER_REC, EXTIF_CMD_ID_CAM_STROBE_IN, record);
}
int32_t EXTIF_REC_CamStrobeOut(ExtifCbReq* record) {
    return extif_family_Request(EXTIF_LAYER_REC, EXTIF_CMD_ID_CAM_STROBE_OUT, record);
}

// ---- ports ------------------------------------------------------------------------------------------

int32_t EXTIF_REC_Port55(uint32_t value) { return value <= 1 ? extif_PortWrite(55, value, 1) : 1; }
int32_t EXTIF_REC_Port130(uint32_t value) { return value <= 1 ? extif_PortWrite(130, value, 1) : 1; }

int32_t EXTIF_REC_PortFlags(uint32_t flags) {
    bit_port(flags, 2, 81);
    bit_port(flags, 3, 80);
    bit_port(flags, 4, 79);
    extif_PortWrite(89, (flags & 1u << 5) != 0 ? 1 : (flags & 1u << 15) != 0 ? 2 : 0, 0);
    bit_port(flags, 6, 88);
    bit_port(flags, 16, 127);
    bit_port(flags, 17, 128);
    bit_port(flags, 7, 87);
    bit_port(flags, 8, 86);
    bit_port(flags, 9, 85);
    bit_port(flags, 10, 92);
    bit_port(flags, 11, 91, 1);
    return bit_port(flags, 14, 122, 1);
}

int32_t EXTIF_REC_PortTriple(uint32_t a, uint32_t b, uint32_t c, uint32_t set) {
    if (set > 1) return EXTIF_ERR_NOT_SUPPORTED;
    const uint32_t first = set == 0 ? 95 : 99;
    extif_PortWrite(first, c < 15 ? c : 15, 0);
    if (b < 2) extif_PortWrite(first + 1, b, 0);
    if (a > 3) {
        extif_PortWrite(first + 2, 0, 1);
        return EXTIF_ERR_NOT_SUPPORTED;
    }
    return extif_PortWrite(first + 2, a, 1);
}

int32_t EXTIF_REC_Port62(uint32_t bits) {
    bit_port(bits, 0, 66);
    bit_port(bits, 1, 65);
    bit_port(bits, 2, 64);
    bit_port(bits, 3, 63);
    return bit_port(bits, 4, 62, 1);
}

int32_t EXTIF_REC_Port71(uint32_t bits) {
    uint32_t low = bits & 7;
    extif_PortWrite(71, low > 4 ? 0 : low, 0);
    static constexpr uint32_t kBits[8] = {11, 3, 4, 5, 6, 7, 8, 9};
    static constexpr uint32_t kPorts[8] = {119, 70, 69, 68, 77, 76, 75, 74};
    for (int i = 0; i < 8; ++i) bit_port(bits, kBits[i], kPorts[i]);
    return bit_port(bits, 10, 73, 1);
}

int32_t EXTIF_REC_Port120Request(uint16_t owner, uint32_t value) { return port_request(0, owner, value, __func__); }
int32_t EXTIF_REC_Port121Request(uint16_t owner, uint32_t value) { return port_request(1, owner, value, __func__); }
int32_t EXTIF_REC_PopUpRequest(uint16_t owner, uint32_t value) { return port_request(2, owner, value, __func__); }
int32_t EXTIF_REC_Port83Request(uint16_t owner, uint32_t value) { return port_request(3, owner, value, __func__); }

int32_t EXTIF_REC_Port83Release() {
    PortRequest& request = s_requests[3];
    if (request.owner != EXTIF_PORT_OWNER_IDLE) {
        if (s_port83_last == 0) extif_PortWrite(83, 0, 1);
        request.owner = EXTIF_PORT_OWNER_IDLE;
    }
    return 0;
}

int32_t EXTIF_REC_Port83Write(uint32_t value) {
    s_port83_last = value;
    return extif_PortWrite(83, value, 1);
}

int32_t EXTIF_REC_Port123(uint32_t value) { return extif_PortWrite(123, value > 2 ? 0 : value, 1); }
int32_t EXTIF_REC_Port129(uint32_t value) { return extif_PortWrite(129, value > 1 ? 0 : value, 1); }

uint8_t EXTIF_REC_GetSetting185() {
    if (s_requests[0].owner != EXTIF_PORT_OWNER_IDLE) return s_requests[0].setting;
    if (s_requests[1].owner != EXTIF_PORT_OWNER_IDLE) return s_requests[1].setting;
    return read_setting_flash();
}

int32_t EXTIF_REC_TracePoint7() {
    EXTIF_TracePoint(7);
    return 0;
}

uint16_t extif_rec_GetPortOwner(uint32_t request) {
    return request < 4 ? s_requests[request].owner.load() : EXTIF_PORT_OWNER_IDLE;
}
