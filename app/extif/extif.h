// EXTIF: the command interface to the companion processor. Clients send requests and
// answers through it and receive completions and notifications as callbacks, which run
// on the IPCM receive task (tsk_sys_ipcm).
#pragma once

#include <cstdint>

#include "app/extif/extif_defs.h"
#include "app/extif/extif_ipcm.h"
#include "app/extif/extif_records.h"

// ---- result codes ------------------------------------------------------------------------------

constexpr int32_t EXTIF_OK = 0;
constexpr int32_t EXTIF_ERR_NO_ROW = 1;         // no table row for the command
constexpr int32_t EXTIF_ERR_TRAFFIC = 2;        // IPCM traffic closed, or the message could not be written
constexpr int32_t EXTIF_ERR_NO_CALLBACK = 3;    // empty callback slot
constexpr int32_t EXTIF_ERR_BUSY = 4;           // a one-shot responder is busy
constexpr int32_t EXTIF_ERR_STG_PENDING = 7;    // a settings request is pending
constexpr int32_t EXTIF_ERR_NO_VALUE = 8;       // value not available
constexpr int32_t EXTIF_ERR_VARIANT = 9;        // key-scan variant not supported
constexpr int32_t EXTIF_ERR_NOT_SUPPORTED = 10; // not supported, out of range, null argument

// ---- commands and callbacks -------------------------------------------------------------------
// The descriptor (ExtifCmdDesc) and the callback type (ExtifCallback) are the client records'
// (extif_records.h).

struct ExtifEventReg {
    uint32_t reserved;
    uint32_t kind;  // notification kind 0..106
    ExtifCallback callback;
};
constexpr uint32_t EXTIF_EVENT_KIND_NUM = 107;
extern const uint32_t extif_eventKindTable[EXTIF_EVENT_KIND_NUM];

// Client layers: the first argument of every send operation.
constexpr uint32_t EXTIF_LAYER_DRAW = 0;
constexpr uint32_t EXTIF_LAYER_SYSTEM = 1;
constexpr uint32_t EXTIF_LAYER_MODE = 2;
constexpr uint32_t EXTIF_LAYER_PLAY = 3;
constexpr uint32_t EXTIF_LAYER_REC = 4;
constexpr uint32_t EXTIF_LAYER_IPCM = 5;
constexpr uint32_t EXTIF_LAYER_UNUSED = 6;
constexpr uint32_t EXTIF_LAYER_LOCAL = 7;
constexpr uint32_t EXTIF_LAYER_STG = 8;
constexpr uint32_t EXTIF_LAYER_MEASURE = 9;
constexpr uint32_t EXTIF_LAYER_HDMI = 10;
constexpr uint32_t EXTIF_LAYER_FILE = 11;
constexpr uint32_t EXTIF_LAYER_SOUND = 12;
constexpr uint32_t EXTIF_LAYER_MOVIE = 13;
constexpr uint32_t EXTIF_LAYER_DATE = 14;
constexpr uint32_t EXTIF_LAYER_NUM = 15;  // a layer number at or above selects layer 0

using ExtifLayerFunc = int32_t (*)(ExtifCmdDesc* desc);
struct ExtifLayer {
    ExtifLayerFunc check;
    ExtifLayerFunc deliver;
};
extern const ExtifLayer extif_layerTable[EXTIF_LAYER_NUM];
// The check and the deliver of a layer (15 and above: layer 0).
int32_t extif_LayerCheck(uint32_t layer, ExtifCmdDesc* desc);
int32_t extif_LayerDeliver(uint32_t layer, ExtifCmdDesc* desc);

// Called once by task 0 before the other tasks start; installs the service requests
// (EXTIF_InstallServiceRequests). The services that build on it (the event manager, the
// settings store, the usage counters) the program start starts after it. Returns 0.
int32_t EXTIF_Init();
// Hands the system services and the settings store below this interface what they send to
// the companion processor (SYS_SetCompanionOps, STG_SetSettingInfoSink); EXTIF_Init does, and
// a test of those services over the "/dev/ipcm" link without EXTIF's start.
void EXTIF_InstallServiceRequests();

// Sends a request; the callback takes the id's slot (null empties it) and runs on the
// receive task when the completion arrives. 0, 1 when the id has no request route, or
// the converter's result.
int32_t EXTIF_SendCommand(uint32_t layer, uint32_t cmd_id, void* data, ExtifCallback callback);
// The generic path without a callback: the checking layer's check, the delivering
// layer's check and deliver; returns the deliver's result.
int32_t extif_SendMsg(uint32_t kind, uint32_t check_layer, uint32_t deliver_layer, uint32_t cmd_id, void* data);
int32_t EXTIF_SendCmp(uint32_t layer, uint32_t cmd_id, void* data);       // answer a companion request
int32_t EXTIF_SendInf(uint32_t layer, uint32_t cmd_id, void* data);       // information to the companion
int32_t EXTIF_PostReqLocal(uint32_t layer, uint32_t cmd_id, void* data);  // request to the local callback
int32_t EXTIF_PostInfLocal(uint32_t layer, uint32_t cmd_id, void* data);  // information, local loop-back layer
int32_t EXTIF_NotifyLocal(uint32_t layer, uint32_t cmd_id, void* data);   // information, system layer

// Subscribes to a notification kind; the result of the first store. Kind 12 also fills
// the slot of EXTIF_CMD_ID_DETECT_VG_FRONT_DIAL, kind 14 those of the DC and HDMI jacks.
// A kind above 106 gives 10.
int32_t EXTIF_SetEventCallback(const ExtifEventReg* reg);
int32_t extif_SetCallback(uint32_t slot, ExtifCallback callback);  // 10 above slot 166
ExtifCallback extif_GetCallback(uint32_t slot);                     // null above slot 166

const char* extif_GetCmdName(uint32_t cmd_id);

// ---- IPCM layer ----------------------------------------------------------------------------------

// The receive entry of the IPCM port handlers (receive task). Returns the result the
// message ended with (0 delivered; 1 no row; 2 traffic closed; 3 no callback; ...).
int32_t extif_sys_ipcm_RecvMsg(uint32_t message_id, uint32_t reserved, const uint8_t* message, uint32_t length);
int32_t extif_sys_ipcm_Check(ExtifCmdDesc* desc);
int32_t extif_sys_ipcm_Dispatch(ExtifCmdDesc* desc);
int32_t extif_sys_ipcm_SendMsg(ExtifCmdDesc* desc);
// First route of a table matching the key, or null.
const ExtifRoute* extif_sys_ipcm_FindMaster(uint32_t message_id, uint16_t code);
const ExtifRoute* extif_sys_ipcm_FindMasterById(uint32_t cmd_id, uint32_t kind);
const ExtifRoute* extif_sys_ipcm_FindSlave(uint32_t cmd_id, uint32_t kind);

// Traffic state; the last two fields are diagnostics only.
struct ExtifIpcmTraffic {
    uint32_t open;          // 1 when the companion processor accepts commands
    uint32_t last_request;  // message id << 16 | command code of the last request sent
    uint32_t unused[2];
    int32_t outstanding;    // requests sent minus completion codes received
};
extern ExtifIpcmTraffic extif_ipcmTraffic;

extern char extifName[32];

// ---- debug flags (set by the EXTIF debug menu) -------------------------------------------------

extern uint32_t gExtifTestMode;
extern uint32_t gExtifHaifMode;  // 0 normal, 1 slow, 2 stop
extern uint32_t gExtifHaifIllumiDisp;
extern uint32_t gExtifHaifCcAveBvDisp;
extern uint32_t gExtifHaifTempDisp;
extern uint32_t gExtifHaifLensOn;  // 0 none, 1 Helix mount, 2 GP
extern uint32_t gExtifMFLens;
extern uint32_t gExtifSingleLens;
extern uint32_t gExtifLensInfo;

// ---- system family -------------------------------------------------------------------------------

// Sends EXTIF_CMD_ID_SET_TIME with the clock record {u32 0; year - 2000, month, day,
// hour, minute, second} (UTC), at least 10 bytes; 0 when sent, 10 for a short record.
int32_t EXTIF_SYS_SetTime(const uint8_t* record, uint32_t length);
