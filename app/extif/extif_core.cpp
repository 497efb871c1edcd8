/*
 * Carries commands between the application's clients and the companion processor, and loops some
 * back inside the application. An outgoing command becomes an ExtifCmdDesc, passes its layer
 * checks, is looked up in EXTIF_SLAVE_ROUTES by id and kind, and is then converted and written as
 * a 20-byte message. An incoming message goes the other way: EXTIF_MASTER_ROUTES turns its message
 * id and code into a command, and extif_layerTable picks how that command is delivered, often
 * through the callback slot of its id. Senders and the receive task share the slots and
 * extif_ipcmTraffic through atomics instead of a lock. EXTIF_Init clears both, so it must run
 * before clients register or messages arrive.
 */
#include <atomic>
#include <cstdio>
#include <cstring>

#include "app/extif/extif.h"
#include "app/extif/extif_conv.h"
#include "app/extif/extif_haif.h"
#include "app/extif/extif_family.h"
#include "app/extif/extif_ipcm.h"
#include "app/extif/extif_ops.h"
#include "app/stg/stg.h"
#include "app/sys/sys_dbg.h"
#include "app/sys/sys_led.h"
#include "app/sys/sys_rtc.h"
#include "app/sys/sys_upcalls.h"

// Plain words shared between threads. Outside EXTIF_Init this code reaches them through
// std::atomic_ref, and new accesses must do the same, because mixing plain and atomic access to
// one word is a data race.
ExtifIpcmTraffic extif_ipcmTraffic;
char extifName[32];

uint32_t gExtifTestMode;
// Set by the debug menu's haifmode command: 0 normal, 1 slow, 2 stop.
uint32_t gExtifHaifMode;
uint32_t gExtifHaifIllumiDisp;
uint32_t gExtifHaifCcAveBvDisp;
uint32_t gExtifHaifTempDisp;
uint32_t gExtifHaifLensOn;
uint32_t gExtifMFLens;
uint32_t gExtifSingleLens;
uint32_t gExtifLensInfo;

namespace {

// One callback per command id. Written by senders and registrations on their threads,
// read by the receive task: each slot is one word, without a lock.
std::atomic<ExtifCallback> s_callbacks[EXTIF_CMD_ID_NUM];

void core_report(int32_t result, int32_t line) {
    SYS_ErrReport(EXTIF_MODULE, 1, 128, result | (line << 16));
}
void core_trace(int32_t klass, uint32_t message_id) {
    SYS_ErrReport(EXTIF_MODULE, 2, klass, static_cast<int32_t>(message_id));
}

uint32_t traffic_open() { return std::atomic_ref<uint32_t>(extif_ipcmTraffic.open).load(); }

int32_t check_ok(ExtifCmdDesc*) { return EXTIF_OK; }
// Reports a null descriptor but still passes it, so the layers using this check rely on their
// deliver function to handle null.
int32_t check_report_null(ExtifCmdDesc* desc) {
    if (desc == nullptr) core_report(EXTIF_ERR_NOT_SUPPORTED, __LINE__);
    return EXTIF_OK;
}
int32_t check_refuse_null(ExtifCmdDesc* desc) { return desc == nullptr ? EXTIF_ERR_NO_ROW : EXTIF_OK; }

// Completions and notifications reach their client through the slot of the command id.
int32_t deliver_callback(ExtifCmdDesc* desc) {
    // The bound also stops EXTIF_CMD_ID_NONE, which is 168 while the slots end at 166.
    if (desc == nullptr || desc->cmd_id >= EXTIF_CMD_ID_NUM) return EXTIF_ERR_NOT_SUPPORTED;
    // Loaded once into a local, so a registration that clears the slot at the same moment cannot
    // turn the tested pointer into null before the call.
    ExtifCallback callback = s_callbacks[desc->cmd_id].load(std::memory_order_acquire);
    if (callback == nullptr) return EXTIF_ERR_NO_CALLBACK;
    // The client runs on the thread that delivers, and its return value becomes the delivery
    // result: in extif_sys_ipcm_RecvMsg anything but EXTIF_OK is reported as an error.
    return callback(desc->data, 0, desc);
}
int32_t deliver_refuse(ExtifCmdDesc*) { return EXTIF_ERR_NOT_SUPPORTED; }
// Settings completions skip the callback slots: the first byte of the record is handed to
// extif_stg_Complete.
int32_t deliver_settings(ExtifCmdDesc* desc) {
    if (desc == nullptr || desc->data == nullptr) return EXTIF_ERR_NOT_SUPPORTED;
    return extif_stg_Complete(*static_cast<const uint8_t*>(desc->data));
}

// Fills the slot of EXTIF_CMD_ID_AVTV_MINMAX_INFO until a client registers, so delivering that id
// returns 0 instead of EXTIF_ERR_NO_CALLBACK.
int32_t ignore_avtv_minmax(void*, uint32_t, ExtifCmdDesc*) { return 0; }

// The senders that answer inside the application.
int32_t send_notify_traffic(ExtifCmdDesc* desc) {
    if (desc->data == nullptr) return EXTIF_ERR_NOT_SUPPORTED;
    // The converter writes a payload as a matter of course, so it gets a scratch buffer; nothing
    // is sent from here.
    uint8_t unused[IPCM_PAYLOAD_SIZE] = {};
    return extif_sys_ipcm_ConvSlave(desc, unused);  // sets the traffic-open flag
}
// Writes width, then height, as two 16-bit values, so desc->data must have room for 4 bytes.
int32_t send_image_size(ExtifCmdDesc* desc) {
    if (desc->data == nullptr) return EXTIF_ERR_NOT_SUPPORTED;
    uint16_t size[2] = {extif_liveviewWidth, extif_liveviewHeight};
    int32_t result = EXTIF_OK;
    // A half-known size is not passed on: 640 x 0 is written as 0 x 0 and returns
    // EXTIF_ERR_NO_VALUE, so the caller's buffer is filled in either case.
    if (size[0] == 0 || size[1] == 0) {
        size[0] = size[1] = 0;
        result = EXTIF_ERR_NO_VALUE;
    }
    std::memcpy(desc->data, size, sizeof size);
    return result;
}

// Linear search in which the first matching row wins. The kind is part of the key because one id
// can travel in both directions: id 8 is a request from the companion and a completion from the
// application.
const ExtifRoute* find_route(const ExtifRoute* table, int32_t count, uint32_t cmd_id, uint32_t kind) {
    for (int32_t i = 0; i < count; ++i) {
        if (table[i].cmd_id == cmd_id && table[i].kind == kind) return &table[i];
    }
    return nullptr;
}

}  // namespace

// Indexed by layer number, and the same numbers stand in the extra column of EXTIF_MASTER_ROUTES,
// so rows cannot be reordered or removed without changing the routes. The completion of id 52, for
// example, carries 8 and therefore ends in deliver_settings.
const ExtifLayer extif_layerTable[EXTIF_LAYER_NUM] = {
    {check_report_null, deliver_callback},            // 0 drawing and display
    {check_ok, deliver_callback},                     // 1 system notifications
    {check_report_null, deliver_callback},            // 2 mode control
    {check_report_null, deliver_callback},            // 3 still playback
    {check_ok, deliver_callback},                     // 4 recording and capture
    {extif_sys_ipcm_Check, extif_sys_ipcm_Dispatch},  // 5 IPCM transport
    {check_ok, deliver_refuse},                       // 6 not used
    {check_ok, deliver_callback},                     // 7 local loop-back
    {check_ok, deliver_settings},                     // 8 settings
    {check_report_null, deliver_refuse},              // 9 measurement
    {check_report_null, deliver_refuse},              // 10 HDMI and CEC notices
    {check_report_null, deliver_refuse},              // 11 file cache flush
    {check_ok, deliver_callback},                     // 12 sound and audio
    {check_refuse_null, deliver_callback},            // 13 movie thumbnail, camera mode wait
    {check_ok, deliver_callback},                     // 14 date and time
};

int32_t extif_LayerCheck(uint32_t layer, ExtifCmdDesc* desc) {
    // An unknown layer number falls back to row 0 instead of indexing past the table;
    // extif_LayerDeliver does the same, so check and delivery stay on the same row.
    return extif_layerTable[layer < EXTIF_LAYER_NUM ? layer : 0].check(desc);
}
int32_t extif_LayerDeliver(uint32_t layer, ExtifCmdDesc* desc) {
    return extif_layerTable[layer < EXTIF_LAYER_NUM ? layer : 0].deliver(desc);
}

// ---- callbacks --------------------------------------------------------------------------------

int32_t extif_SetCallback(uint32_t slot, ExtifCallback callback) {
    if (slot >= EXTIF_CMD_ID_NUM) return EXTIF_ERR_NOT_SUPPORTED;
    // Release pairs with the acquire load in deliver_callback: what the registering thread wrote
    // before this call is visible to the client code when the receive task runs it. Storing
    // nullptr empties the slot.
    s_callbacks[slot].store(callback, std::memory_order_release);
    return EXTIF_OK;
}

ExtifCallback extif_GetCallback(uint32_t slot) {
    // Null means either an empty slot or a slot number out of range.
    return slot < EXTIF_CMD_ID_NUM ? s_callbacks[slot].load(std::memory_order_acquire) : nullptr;
}

int32_t EXTIF_SetEventCallback(const ExtifEventReg* reg) {
    if (reg == nullptr || reg->kind >= EXTIF_EVENT_KIND_NUM) {
        core_report(EXTIF_ERR_NOT_SUPPORTED, __LINE__);
        return EXTIF_ERR_NOT_SUPPORTED;
    }
    // extif_eventKindTable translates the event kind into a command id. The range test above has
    // to come first, since kind is the index.
    int32_t result = extif_SetCallback(extif_eventKindTable[reg->kind], reg->callback);
    // Two kinds cover several commands: 12 also serves the VG front dial, and 14 also serves the
    // DC and HDMI jacks. Registering a null callback clears these extra slots too, while the
    // returned result is that of the first slot alone.
    if (reg->kind == 12) {
        extif_SetCallback(EXTIF_CMD_ID_DETECT_VG_FRONT_DIAL, reg->callback);
    } else if (reg->kind == 14) {
        extif_SetCallback(EXTIF_CMD_ID_DETECT_DC_JACK, reg->callback);
        extif_SetCallback(EXTIF_CMD_ID_DETECT_HDMI_JACK, reg->callback);
    }
    return result;
}

// ---- send -----------------------------------------------------------------------------------------

int32_t EXTIF_SendCommand(uint32_t layer, uint32_t cmd_id, void* data, ExtifCallback callback) {
    // The descriptor lives for this call only; a client that answers later gets a new one built by
    // extif_sys_ipcm_RecvMsg. The kind is fixed to request, so an id whose application row is an
    // information, such as 98, ends with EXTIF_ERR_NO_ROW here.
    ExtifCmdDesc desc{cmd_id, EXTIF_KIND_REQ, data};
    // Neither check stops the request: one sent while traffic is closed still goes out.
    int32_t result = extif_LayerCheck(layer, &desc);
    if (result != EXTIF_OK) core_report(result, __LINE__);
    result = extif_sys_ipcm_Check(&desc);
    if (result != EXTIF_OK) core_report(result, __LINE__);
    // The callback is in place before the request leaves, so an early completion finds it.
    if (extif_SetCallback(cmd_id, callback) != EXTIF_OK) core_report(EXTIF_ERR_NOT_SUPPORTED, __LINE__);
    // There is one slot per command id, so a second request with the same id replaces the callback
    // of the first even if that one is still unanswered. A failed dispatch leaves the new callback
    // in place.
    result = extif_sys_ipcm_Dispatch(&desc);
    if (result != EXTIF_OK) core_report(result, __LINE__);
    return result;
}

// Shared body of the senders that register no callback. check_layer is the client's own layer and
// deliver_layer the destination: the IPCM layer puts the command on its way to the companion,
// while the local and system layers call the registered client before this returns. A failed check
// is reported and delivery still goes ahead, so the returned value is the delivery result alone.
int32_t extif_SendMsg(uint32_t kind, uint32_t check_layer, uint32_t deliver_layer, uint32_t cmd_id, void* data) {
    ExtifCmdDesc desc{cmd_id, kind, data};
    int32_t result = extif_LayerCheck(check_layer, &desc);
    if (result != EXTIF_OK) core_report(result, __LINE__);
    result = extif_LayerCheck(deliver_layer, &desc);
    if (result != EXTIF_OK) core_report(result, __LINE__);
    return extif_LayerDeliver(deliver_layer, &desc);
}

int32_t EXTIF_SendCmp(uint32_t layer, uint32_t cmd_id, void* data) {
    return extif_SendMsg(EXTIF_KIND_CMP, layer, EXTIF_LAYER_IPCM, cmd_id, data);
}
int32_t EXTIF_SendInf(uint32_t layer, uint32_t cmd_id, void* data) {
    return extif_SendMsg(EXTIF_KIND_INF, layer, EXTIF_LAYER_IPCM, cmd_id, data);
}
int32_t EXTIF_PostReqLocal(uint32_t layer, uint32_t cmd_id, void* data) {
    return extif_SendMsg(EXTIF_KIND_REQ, layer, EXTIF_LAYER_LOCAL, cmd_id, data);
}
int32_t EXTIF_PostInfLocal(uint32_t layer, uint32_t cmd_id, void* data) {
    return extif_SendMsg(EXTIF_KIND_INF, layer, EXTIF_LAYER_LOCAL, cmd_id, data);
}
int32_t EXTIF_NotifyLocal(uint32_t layer, uint32_t cmd_id, void* data) {
    return extif_SendMsg(EXTIF_KIND_INF, layer, EXTIF_LAYER_SYSTEM, cmd_id, data);
}

// ---- IPCM layer -------------------------------------------------------------------------------------

const ExtifRoute* extif_sys_ipcm_FindSlave(uint32_t cmd_id, uint32_t kind) {
    return find_route(EXTIF_SLAVE_ROUTES, EXTIF_SLAVE_ROUTE_NUM, cmd_id, kind);
}
const ExtifRoute* extif_sys_ipcm_FindMasterById(uint32_t cmd_id, uint32_t kind) {
    return find_route(EXTIF_MASTER_ROUTES, EXTIF_MASTER_ROUTE_NUM, cmd_id, kind);
}
// Receive lookup by what is on the wire. Message id 0x4000 with code 0x0005 finds the row of id
// 70, a request for layer 4.
const ExtifRoute* extif_sys_ipcm_FindMaster(uint32_t message_id, uint16_t code) {
    for (const ExtifRoute& route : EXTIF_MASTER_ROUTES) {
        if (route.message_id == message_id && route.code == code) return &route;
    }
    return nullptr;
}

int32_t extif_sys_ipcm_Check(ExtifCmdDesc* desc) {
    if (desc == nullptr) return EXTIF_ERR_NOT_SUPPORTED;
    // The two traffic commands pass while the flag is still closed. extif_sys_ipcm_RecvMsg drops
    // what fails here, so without the exception the companion's answer to the traffic check would
    // be lost before traffic opens.
    bool passes = traffic_open() != 0 || desc->cmd_id == EXTIF_CMD_ID_CHECK_IPCM_TRAFFIC ||
                  desc->cmd_id == EXTIF_CMD_ID_NOTIFY_IPCM_TRAFFIC;
    return passes ? EXTIF_OK : EXTIF_ERR_TRAFFIC;
}

int32_t extif_sys_ipcm_Dispatch(ExtifCmdDesc* desc) {
    if (desc == nullptr) return EXTIF_ERR_NOT_SUPPORTED;
    // The row is required even for the two ids answered locally, so they too must be sent with the
    // kind their row names, EXTIF_KIND_INF.
    if (extif_sys_ipcm_FindSlave(desc->cmd_id, desc->kind) == nullptr) return EXTIF_ERR_NO_ROW;
    switch (desc->cmd_id) {
        case EXTIF_CMD_ID_NOTIFY_IPCM_TRAFFIC: return send_notify_traffic(desc);
        case EXTIF_CMD_ID_MFC_GET_IMAGE_SIZE: return send_image_size(desc);
        default: return extif_sys_ipcm_SendMsg(desc);
    }
}

int32_t extif_sys_ipcm_SendMsg(ExtifCmdDesc* desc) {
    if (desc == nullptr) return EXTIF_ERR_NOT_SUPPORTED;
    const ExtifRoute* route = extif_sys_ipcm_FindSlave(desc->cmd_id, desc->kind);
    if (route == nullptr) return EXTIF_ERR_NO_ROW;
    // Zeroed first, so payload bytes the converter leaves alone go out as 0.
    uint8_t message[IPCM_MSG_SIZE] = {};
    // Written byte by byte to be little-endian on any host: id 62 has attribute 4 and code 0x000e,
    // giving 04 00 0e 00. The message id is passed to ipcm_Send separately.
    message[0] = static_cast<uint8_t>(route->extra);
    message[1] = static_cast<uint8_t>(route->extra >> 8);
    message[2] = static_cast<uint8_t>(route->code);
    message[3] = static_cast<uint8_t>(route->code >> 8);
    uint8_t* payload = message + 4;
    int32_t result = extif_sys_ipcm_ConvSlave(desc, payload);
    if (result != EXTIF_OK) core_report(result, __LINE__);  // the message goes out anyway
    // AF and face answers run continuously: they are not traced.
    bool traced = desc->cmd_id != EXTIF_CMD_ID_AF_INFO && desc->cmd_id != EXTIF_CMD_ID_FC_INFO;
    if (traced) SYS_ErrReport(EXTIF_MODULE, 2, 4, static_cast<int32_t>(route->message_id));
    // A message that could not be written (port not open, write refused) never reaches the
    // companion: the sender hears of it instead of waiting for an answer that cannot come.
    if (ipcm_Send(0, 0, route->message_id, message, IPCM_MSG_SIZE) != 0) {
        core_report(EXTIF_ERR_TRAFFIC, __LINE__);
        return EXTIF_ERR_TRAFFIC;
    }
    if (traced && desc->kind == EXTIF_KIND_REQ) {
        // Recorded only after a successful write, so a refused request is not counted. Message id
        // 0x0810 with code 0x0004 is stored as 0x08100004. The receive task may handle the answer
        // before this add runs, which is why the count is signed and may briefly fall below zero.
        std::atomic_ref<uint32_t>(extif_ipcmTraffic.last_request).store(route->message_id << 16 | route->code);
        std::atomic_ref<int32_t>(extif_ipcmTraffic.outstanding).fetch_add(1);
    }
    // An error here comes from the converter; the message itself has already been written.
    return result;
}

// Runs one incoming message through lookup, conversion, traffic check and delivery, all on the
// calling thread. For example, message id 0x0410 with bytes 2 and 3 equal to 02 80 gives code
// 0x8002, the completion of id 2, which layer 2 passes to the callback in slot 2.
int32_t extif_sys_ipcm_RecvMsg(uint32_t message_id, uint32_t, const uint8_t* message, uint32_t length) {
    if (message == nullptr || length != IPCM_MSG_SIZE) return EXTIF_ERR_NOT_SUPPORTED;
    // The converted record lives on this stack: the receive task and a test command's
    // injection may run here at the same time.
    alignas(8) uint8_t record[EXTIF_RECV_RECORD_SIZE] = {};
    // The descriptor points into this stack frame, so a client must copy whatever it needs after
    // its callback returns.
    ExtifCmdDesc desc{EXTIF_CMD_ID_NONE, EXTIF_KIND_NONE, record};
    uint16_t code = static_cast<uint16_t>(message[2] | (message[3] << 8));
    const uint8_t* payload = message + 4;

    if (code != 5 && code != 6) {  // AF and face requests arrive continuously
        core_trace(3, message_id);
        if ((code & IPCM_CODE_CMP_FLAG) != 0) std::atomic_ref<int32_t>(extif_ipcmTraffic.outstanding).fetch_sub(1);
    }
    const ExtifRoute* route = extif_sys_ipcm_FindMaster(message_id, code);
    if (route == nullptr) {
        std::fprintf(stderr, "!!! [ExtIF]NULL_id:%x Msg_id:%x cmdId:%x !!!\n", EXTIF_CMD_ID_NONE, message_id, code);
        core_report(EXTIF_ERR_NO_ROW, __LINE__);
        return EXTIF_ERR_NO_ROW;
    }
    desc.cmd_id = route->cmd_id;
    desc.kind = route->kind;
    int32_t result = extif_sys_ipcm_ConvMaster(&desc, payload);
    if (result != EXTIF_OK) {
        core_report(result, __LINE__);
        return result;
    }
    // The layer comes from the first row with this id and kind, not from the row that matched. Ids
    // 143, 144, 145 and 153 have two rows each, so both rows of a pair must name the same layer,
    // as they do now.
    const ExtifRoute* first = extif_sys_ipcm_FindMasterById(desc.cmd_id, desc.kind);
    uint32_t layer = first != nullptr ? first->extra : EXTIF_LAYER_NUM + 1;
    // A refusal here is returned without a report, unlike a failed lookup or conversion.
    result = extif_sys_ipcm_Check(&desc);
    if (result != EXTIF_OK) return result;  // converted, then dropped while traffic is closed
    result = extif_LayerCheck(layer, &desc);
    if (result == EXTIF_OK) result = extif_LayerDeliver(layer, &desc);
    if (result != EXTIF_OK) core_report(result, __LINE__);
    return result;
}

// ---- start --------------------------------------------------------------------------------------------

int32_t EXTIF_Init() {
    std::snprintf(extifName, sizeof extifName, "%s", "[EXTIF]");
    sys_tc_map();
    SYS_LED_Init();
    extif_conv_Init();
    gExtifTestMode = 0;
    gExtifHaifMode = 0;
    gExtifHaifIllumiDisp = 0;
    gExtifHaifCcAveBvDisp = 0;
    gExtifHaifTempDisp = 0;
    gExtifHaifLensOn = 0;
    gExtifMFLens = 0;
    gExtifSingleLens = 0;
    gExtifLensInfo = 0;
    sys_tc_boottime_clear();
    // Drops earlier registrations, so the default for the minmax id has to be stored after this
    // loop. Relaxed order is enough because a null pointer publishes no data.
    for (auto& slot : s_callbacks) slot.store(nullptr, std::memory_order_relaxed);
    extif_SetCallback(EXTIF_CMD_ID_AVTV_MINMAX_INFO, ignore_avtv_minmax);
    extif_family_Init();
    // Closes traffic: extif_sys_ipcm_Check then refuses ordinary commands until the traffic
    // notification sets the flag. This is a plain write, so no other thread may be using the
    // record yet.
    std::memset(&extif_ipcmTraffic, 0, sizeof extif_ipcmTraffic);
    extif_haif_Init();
    EXTIF_InstallServiceRequests();
    return 0;
}

void EXTIF_InstallServiceRequests() {
    // The functions are matched to the members of SysCompanionOps by position, so their order must
    // follow that struct.
    SYS_SetCompanionOps(SysCompanionOps{EXTIF_SOUND_Play, EXTIF_SOUND_SetVolume, EXTIF_SOUND_AudioVolume,
                                        EXTIF_SOUND_AudioInsel, EXTIF_SYS_SetTime, extif_haif_Scan, ipcm_Inject,
                                        [](bool on) { ipcm_printf = on ? 1 : 0; }});
    STG_SetSettingInfoSink(EXTIF_STG_SettingInfo, extif_stg_Forget);
}
