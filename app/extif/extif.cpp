// System, settings, sound and movie families; the output-port and display-device hooks;
// the debug ring; the start of all families.
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "app/core/cmn.h"
#include "app/extif/extif_family.h"
#include "app/extif/extif_haif.h"
#include "app/extif/extif_ops.h"
#include "app/stg/stg.h"
#include "app/sys/sys_dbg.h"
#include "app/sys/sys_rtc.h"
#include "platform/sys/sys.h"

namespace {

constexpr uint32_t kSetTimeRecordSize = 10;  // {u32 0; year - 2000, month, day, hour, minute, second}

// Last write per port, for diagnosis: value, latch flag and whether it was written.
struct PortLog {
    std::atomic<uint32_t> value;
    std::atomic<uint32_t> latch;
    std::atomic<bool> written;
};
PortLog s_ports[EXTIF_PORT_NUM];
std::atomic<uint32_t> s_disp_item;

std::atomic<uint8_t> s_hdmi_connected;
std::atomic<uintptr_t> s_stg_pending;

// The debug ring: write index, 340 entries of 24 bytes, spare bytes to the published size.
alignas(4) uint8_t s_ring[EXTIF_DBG_RING_SIZE];
sys::Mutex s_ring_lock;  // the debug ring: written by the event manager's log and the menu

uint8_t* ring_entry(uint32_t index) { return s_ring + 4 + index * EXTIF_DBG_RING_ENTRY_SIZE; }
uint32_t ring_index() {
    uint32_t index;
    std::memcpy(&index, s_ring, sizeof index);
    return index < EXTIF_DBG_RING_ENTRIES ? index : 0;  // the ring is published: never trust it
}
void ring_advance() {
    uint32_t next = ring_index() + 1;
    if (next >= EXTIF_DBG_RING_ENTRIES) next = 0;
    std::memcpy(s_ring, &next, sizeof next);
}

int32_t notify_hdmi(uint32_t cmd_id, void* data) { return EXTIF_NotifyLocal(EXTIF_LAYER_HDMI, cmd_id, data); }

}  // namespace

void extif_family_Report(int32_t result, int32_t line) { SYS_ErrReport(EXTIF_MODULE, 1, 128, result | (line << 16)); }

void extif_family_Init() {
    for (PortLog& port : s_ports) {
        port.value = 0;
        port.latch = 0;
        port.written = false;
    }
    s_disp_item = 0;
    extif_draw_Init();
    extif_mode_Init();
    extif_rec_Init();
    extif_sys_Init();
    extif_dbgRing_Init();
}

void extif_sys_Init() {
    s_hdmi_connected = 0;
    s_stg_pending = 0;
}

// ---- hooks ----------------------------------------------------------------------------------------

int32_t extif_PortWrite(uint32_t port, uint32_t value, uint32_t latch) {
    if (port < EXTIF_PORT_NUM) {
        s_ports[port].value = value;
        s_ports[port].latch = latch;
        s_ports[port].written = true;
    }
    return 0;
}

bool extif_PortLast(uint32_t port, uint32_t* value, uint32_t* latch) {
    if (port >= EXTIF_PORT_NUM || !s_ports[port].written) return false;
    if (value != nullptr) *value = s_ports[port].value;
    if (latch != nullptr) *latch = s_ports[port].latch;
    return true;
}

int32_t extif_DispDevWrite(uint32_t item) {
    s_disp_item = item;
    return 0;
}
uint32_t extif_DispDevLast() { return s_disp_item; }

void extif_DbgPrint(int32_t, const char*, ...) {}
void EXTIF_TracePoint(uint32_t) {}

// ---- system ------------------------------------------------------------------------------------------

int32_t EXTIF_SYS_SetTime(const uint8_t* record, uint32_t length) {
    if (record == nullptr || length < kSetTimeRecordSize) return EXTIF_ERR_NOT_SUPPORTED;
    // The converter only reads the record; the send path takes it as a client's data.
    return EXTIF_SendCommand(EXTIF_LAYER_DATE, EXTIF_CMD_ID_SET_TIME, const_cast<uint8_t*>(record), nullptr);
}

int32_t EXTIF_SYS_NotifyHdmiDetect(uint32_t state) {
    uint8_t connected = state == 1 ? 1 : 0;
    s_hdmi_connected = connected;
    extif_PortWrite(59, connected, 1);
    return notify_hdmi(EXTIF_CMD_ID_HDMI_DETECT, &connected);
}
uint8_t EXTIF_SYS_GetHdmiDetect() { return s_hdmi_connected; }

int32_t EXTIF_SYS_NotifyCecStandby() { return notify_hdmi(EXTIF_CMD_ID_CEC_SYSTEM_STANDBY, nullptr); }
int32_t EXTIF_SYS_NotifyCecRemocon(uint32_t w0, uint32_t, uint32_t, uint32_t w3) {
    uint32_t words[4] = {w0 & 0x1ffff, 0, 0, w3 & 0x3a800};
    return notify_hdmi(EXTIF_CMD_ID_CEC_REMOCON, words);
}
int32_t EXTIF_SYS_NotifyHdmiOneTouchPlay(void* data) { return notify_hdmi(EXTIF_CMD_ID_HDMI_ONE_TOUCH_PLAY, data); }
int32_t EXTIF_SYS_NotifyHdmiCecComponent(void* data) { return notify_hdmi(EXTIF_CMD_ID_HDMI_CEC_CONPONENT, data); }

int32_t EXTIF_SYS_NotifyInitComp(void* record) {
    return EXTIF_PostInfLocal(EXTIF_LAYER_SYSTEM, EXTIF_CMD_ID_NOTIFY_INIT_COMP, record);
}
int32_t EXTIF_SYS_SaveSwState() { return EXTIF_PostReqLocal(EXTIF_LAYER_SYSTEM, EXTIF_CMD_ID_SAVE_SW_STATE, nullptr); }

int32_t EXTIF_SYS_DirectionDet(uint32_t a, uint32_t b) {
    uint32_t value = (a & 0x1ff) | ((b << 14) & 0xffff);
    return EXTIF_SendInf(EXTIF_LAYER_SYSTEM, EXTIF_CMD_ID_DIRECTION_DET, &value);
}

int32_t EXTIF_SYS_SetCipaMode(uint32_t milliseconds) {
    uint8_t record[2] = {static_cast<uint8_t>(milliseconds / 32000), static_cast<uint8_t>(milliseconds / 125)};
    std::printf("time.standby_control1 = 0x%x %d\n", record[0], record[0]);
    std::printf("time.standby_control2 = 0x%x %d\n", record[1], record[1]);
    EXTIF_SendCommand(EXTIF_LAYER_MEASURE, EXTIF_CMD_ID_CIPA_MODE, record, nullptr);
    return 0;
}

int32_t extif_sys_PostMediaLocal(uint32_t cmd_id, void* data) {
    static constexpr uint32_t kMediaIds[6] = {EXTIF_CMD_ID_DETECT_MEDIA,       EXTIF_CMD_ID_DETECT_USB_JACK,
                                              EXTIF_CMD_ID_DETECT_MEDIA_COVER, EXTIF_CMD_ID_DETECT_INIT_MEDIA,
                                              EXTIF_CMD_ID_RECV_THERMAL_DATA,  EXTIF_CMD_ID_MOUNT_MEDIA};
    for (uint32_t id : kMediaIds) {
        if (id == cmd_id) return EXTIF_NotifyLocal(EXTIF_LAYER_SYSTEM, cmd_id, data);
    }
    return EXTIF_ERR_NO_ROW;
}

int32_t EXTIF_SYS_NotifyMedia(uint32_t slot, uint32_t state) {
    if (slot != 0 || state > 1) return 1;
    uint8_t record[2] = {static_cast<uint8_t>(slot), static_cast<uint8_t>(state)};
    return extif_sys_PostMediaLocal(EXTIF_CMD_ID_DETECT_MEDIA, record);
}
int32_t EXTIF_SYS_NotifyMountMedia() { return extif_sys_PostMediaLocal(EXTIF_CMD_ID_MOUNT_MEDIA, nullptr); }
int32_t EXTIF_SYS_NotifyInitMedia(uint32_t vx_present, uint32_t sd_present) {
    if (vx_present > 1 || sd_present > 1) return 1;
    uint8_t record[4] = {0, static_cast<uint8_t>(vx_present), 0, static_cast<uint8_t>(sd_present)};
    return extif_sys_PostMediaLocal(EXTIF_CMD_ID_DETECT_INIT_MEDIA, record);
}

int32_t EXTIF_SYS_Reset() {
    extif_haif_Init();
    sys_tc_boottime_clear();
    extif_conv_ClearMutePending();
    return 0;
}

// ---- settings -------------------------------------------------------------------------------------

static_assert(EXTIF_ERR_STG_PENDING == STG_SINK_PENDING, "the settings store waits on this answer");

int32_t EXTIF_STG_SettingInfo(uintptr_t pending, void* address, uint32_t size) {
    uintptr_t none = 0;
    if (!s_stg_pending.compare_exchange_strong(none, pending)) return EXTIF_ERR_STG_PENDING;
    ExtifSettingInfoReq record{address, size};
    int32_t result = EXTIF_SendCommand(EXTIF_LAYER_STG, EXTIF_CMD_ID_SETTING_INFO, &record, nullptr);
    if (result != EXTIF_OK) s_stg_pending = 0;
    return result;
}

uintptr_t extif_stg_GetPending() { return s_stg_pending; }

void extif_stg_Forget() { s_stg_pending = 0; }

int32_t extif_stg_Complete(uint8_t error_code) {
    uintptr_t pending = s_stg_pending.exchange(0);
    if (pending == 0) return EXTIF_ERR_NOT_SUPPORTED;  // no request: the completion is dropped
    STG_ExtifNotifyAck(pending, error_code);
    return EXTIF_OK;
}

// ---- sound ------------------------------------------------------------------------------------------

int32_t EXTIF_SOUND_Play(ExtifSoundPlayReq* record) {
    if (record == nullptr) return 0;
    extif_SetCallback(EXTIF_CMD_ID_SOUND_PLAY_PRECOMP, record->precomp);
    extif_SetCallback(EXTIF_CMD_ID_SOUND_PLAY_ACK, record->ack);
    EXTIF_SendCommand(EXTIF_LAYER_SOUND, EXTIF_CMD_ID_SOUND_PLAY, record, record->completion);
    return 0;
}

int32_t EXTIF_SOUND_SetVolume(ExtifReqHead* record) {
    if (record == nullptr) return 0;
    EXTIF_SendCommand(EXTIF_LAYER_SOUND, EXTIF_CMD_ID_SOUND_VOLUME, record, record->callback);
    EXTIF_SendCommand(EXTIF_LAYER_SOUND, EXTIF_CMD_ID_SOUND_MUTE, record, record->callback);
    return 0;
}

int32_t EXTIF_SOUND_AudioVolume(ExtifReqHead* record) {
    if (record != nullptr) EXTIF_SendCommand(EXTIF_LAYER_SOUND, EXTIF_CMD_ID_AUDIO_VOLUME, record, record->callback);
    return 0;
}

int32_t EXTIF_SOUND_AudioInsel(ExtifReqHead* record) {
    if (record != nullptr) EXTIF_SendCommand(EXTIF_LAYER_SOUND, EXTIF_CMD_ID_AUDIO_INSEL, record, record->callback);
    return 0;
}

// ---- movie ------------------------------------------------------------------------------------------

int32_t EXTIF_MOVIE_MakeMp4Thumbnail(ExtifCbReq* record) {
    return extif_family_Request(EXTIF_LAYER_MOVIE, EXTIF_CMD_ID_MAKE_MP4_THUMBNAIL, record);
}
int32_t EXTIF_MOVIE_ReleaseMp4Thumbnail(void* record) {
    return EXTIF_SendCommand(EXTIF_LAYER_MOVIE, EXTIF_CMD_ID_RELEASE_MP4_THUMBNAIL, record, nullptr);
}
int32_t EXTIF_MOVIE_SetMovieFormat(uint8_t* record) {
    return extif_family_RequestPlain(EXTIF_LAYER_MOVIE, EXTIF_CMD_ID_SET_MOVIE_FORMAT, record);
}
int32_t EXTIF_MOVIE_WaitCamModeSw(ExtifCbReq* record) {
    return extif_family_Request(EXTIF_LAYER_MOVIE, EXTIF_CMD_ID_WAIT_CAM_MODESW, record);
}

// ---- debug ring ----------------------------------------------------------------------------------------

void extif_dbgRing_Init() {
    std::lock_guard<sys::Mutex> hold(s_ring_lock);
    std::memset(s_ring, 0, sizeof s_ring);
    const uint32_t first = 1;
    std::memcpy(s_ring, &first, sizeof first);
    if (pRam_VarselAddr_L_2 != nullptr) {
        static constexpr uint8_t kRingSign[4] = {248, 190, 249, 0};
        std::memcpy(pRam_VarselAddr_L_2 + 176, kRingSign, sizeof kRingSign);
    }
}

void extif_dbgRing_Put(const void* data, uint32_t length, bool advance) {
    std::lock_guard<sys::Mutex> hold(s_ring_lock);
    uint8_t* entry = ring_entry(ring_index());
    uint32_t n = data == nullptr ? 0 : length < EXTIF_DBG_RING_ENTRY_SIZE ? length : EXTIF_DBG_RING_ENTRY_SIZE;
    if (n != 0) std::memcpy(entry, data, n);
    std::memset(entry + n, 0, EXTIF_DBG_RING_ENTRY_SIZE - n);
    if (advance) ring_advance();
}

void* extif_dbgRing_Mark(void** address, uint32_t* size) {
    std::lock_guard<sys::Mutex> hold(s_ring_lock);
    std::memset(ring_entry(ring_index()), 0xff, EXTIF_DBG_RING_ENTRY_SIZE);
    ring_advance();
    if (address != nullptr) *address = s_ring;
    if (size != nullptr) *size = EXTIF_DBG_RING_SIZE;
    return s_ring;
}

void* extif_dbgRing_Get() { return s_ring; }
