// Capture control: the task `tsk_rec_cam` on mailbox 7, its internal command records, the
// conversion of events and companion commands into them, the dispatch by (state, command)
// and the capture sequence from the companion's start of capture to its end.
//
// Every handler runs on tsk_rec_cam under semaphore 19; other tasks only post.
#pragma once

#include <cstdint>

#include "app/capture/rec_cam.h"

constexpr uint32_t RECCAM_CMD_NUM = 137;
constexpr uint32_t RECCAM_STATE_NUM = 21;
constexpr uint32_t RECCAM_CMD_NONE_ID = 0xFFFFFFFF;
constexpr uint32_t RECCAM_PARAM_SIZE = 200;
constexpr int32_t REC_CTRL_SEM = 19;
constexpr uint16_t REC_CTRL_EVENT_ROUTE = 0x0302;
constexpr uint16_t REC_CTRL_BLOG_ID = 138;

// Command ids the capture sequence uses (the rest are numbered in the dispatch table).
enum : uint32_t {
    RECCAM_CMD_START_CAPT = 39,
    RECCAM_CMD_END_CAPT = 40,
    RECCAM_CMD_WRITE_CAPT_FILE = 41,
    RECCAM_CMD_CTRL_CHANGE = 42,
    RECCAM_CMD_CANCEL_SELFTIMER = 50,
    RECCAM_CMD_RESET_BRACKET = 51,
    RECCAM_CMD_MEDIA_MOUNTED = 55,
    RECCAM_CMD_MEDIA_UNMOUNTED = 56,
    RECCAM_CMD_POWER_DOWN_A = 57,
    RECCAM_CMD_LENS_INFO = 64,
    RECCAM_CMD_EXT_FL_CHARGE_INFO = 66,
    RECCAM_CMD_FL_CHARGE_INFO = 67,
    RECCAM_CMD_EXT_FL_TYPE_INFO = 79,
    RECCAM_CMD_FPNR_END = 85,
    RECCAM_CMD_AUTO_HDR_INFO = 86,
    RECCAM_CMD_END_CAPT_HOST_COMM = 87,
    RECCAM_CMD_CHECK_CAPACITY = 91,
    RECCAM_CMD_POWER_DOWN_B = 92,
    RECCAM_CMD_POWER_DOWN_C = 93,
    RECCAM_CMD_POWER_DOWN_D = 94,
    RECCAM_CMD_ABORT_FPNR = 49,
    RECCAM_CMD_S2_PERMISSION = 100,
    RECCAM_CMD_PROGRESS_NOTIFY = 101,
    RECCAM_CMD_ARC_STITCH = 102,
    RECCAM_CMD_STITCH_DONE = 103,
    RECCAM_CMD_CANCEL_CONTROL = 115,
    RECCAM_CMD_CAM_SET_PARAM_COMP = 112,
    RECCAM_CMD_NONE = 123,
    RECCAM_CMD_CANCEL_ON_1000 = 113,
    RECCAM_CMD_CANCEL_ON_705D = 120,
    RECCAM_CMD_CANCEL_ON_705F = 129,
    RECCAM_CMD_REQUEST_BESTSHOT = 131,
    RECCAM_CMD_MA_DETECT = 132,
};

// Internal command record: id, then the parameter area whose layout belongs to the command.
struct RecCamCmd {
    uint32_t id;
    uint8_t param[RECCAM_PARAM_SIZE];
};
static_assert(sizeof(RecCamCmd) == REC_CAM_CMD_SIZE, "internal command record layout");

// The capture request of START_CAPT as capture control keeps it: the header's host address
// (widened from the companion's 32-bit word), the second word and the bytes b8..b10.
struct RecCamCaptReq {
    uintptr_t header;
    uint32_t word1;
    uint8_t b8;
    uint8_t b9;
    uint8_t b10;
};
static_assert(sizeof(RecCamCaptReq) <= RECCAM_PARAM_SIZE, "capture request fits the area");

// The posting request of any command record: 0 sent, 1 failure.
int32_t REC_CAM_PostCmd(const RecCamCmd* record);

// Conversions (0 ready, 2 no row, 3 a value out of range); a record left at
// RECCAM_CMD_NONE_ID carries no command.
void rec_ctrl_ClearCmd(RecCamCmd* record);
int32_t rec_ctrl_ConvEvent(const uint8_t* event, RecCamCmd* record);
int32_t rec_ctrl_ConvExtif(const uint8_t* payload, RecCamCmd* record);
// 1 when the id is above 136 or the state above 20, else runs the handler and gives 0.
int32_t rec_ctrl_Dispatch(const RecCamCmd* record);
uint32_t rec_ctrl_GetState();
// 3 above 20; entering 18 first asks for the bracket reset.
int32_t rec_ctrl_SetState(uint32_t state);

// Capture control's EXTIF callbacks, one per host-command index; called once at start-up
// after the event manager's, so that capture control owns START_CAPT and END_CAPT.
void rec_ctrl_RegisterExtifCallbacks();

// An event of capture control to the event manager: data and length both given or both
// absent (3 otherwise); 0 sent, 1 failure.
int32_t rec_ctrl_SendEvent(uint16_t id, const void* data, uint32_t length);
// A remote control's key report (group, device, key, an unused word, state 0 released or 1
// pressed): the wired remote's three release keys 32-34 of device 18 in group 0 go to the
// event manager as 0x8017-0x8019 with the state; anything else sends nothing. 0, or the send's
// result.
int32_t rec_ctrl_RemoteKeyReport(uint32_t group, uint32_t device, uint32_t key, uint32_t unused, uint32_t state);
// The companion's converted record of a host command (200 bytes) with its index, to
// capture control's mailbox as a kind-1 message: 0 sent, 10 for a null record or a failure.
int32_t rec_ctrl_RcvExtif(uint32_t index, const void* data);

// Capture phase 0..4 (idle, self-timer, capturing, noise reduction, multi-frame).
uint32_t rec_cam_GetCapturePhase();
int32_t rec_cam_SetCapturePhase(uint32_t phase);
// Whether an END_CAPT acknowledgement (command 87) is pending.
uint8_t rec_cam_HostAckPending();
// Whether the companion's S2 permission started the capture early (the AF result then
// takes key action 11).
uint8_t rec_cam_EarlyStartPending();
// Module reset: clears the capture sequence's flags.
void rec_cam_Init();
// The early-start flag: set, the capture's START_CAPT finds phase 2 and 0x8000 already done
// and a cancel waits for it.
void rec_cam_SetEarlyStart(uint8_t value);
// The start of a capture announced by the S2 permission (phase 2 and 0x8000 at once).
void rec_cam_EarlyStart();

// ---- the capture sequence's requests ---------------------------------------------------------

constexpr uint32_t REC_CAM_CAPT_SETTINGS_SIZE = 128;
// The capture-settings block of the current settings (zero-filled, the first 56 bytes
// used); a block shorter than 128 bytes is left alone.
void rec_cam_MakeCaptSettings(uint8_t* block, uint32_t size);
// The cancel of the capture the companion runs (reason byte to the companion); nothing
// outside a capture.
void rec_cam_CaptureCancel(uint8_t reason);
void rec_cam_CancelDeferred();

// A multi-shot capture's progress {frames done, frames in all}; the sub pair reads
// 0xFFFFFFFF until the companion reports one. 3 for a null record.
struct RecCamProgress {
    uint32_t done;
    uint32_t total;
};
int32_t REC_CAM_GetProgressMain(RecCamProgress* out);
int32_t REC_CAM_GetProgressSub(RecCamProgress* out);
// The recording screen asks the companion to stitch the panorama; its end comes back as
// command 103.
int32_t REC_CAM_ReqStartStitch();
// The stitch of a sweep that ended well when no screen asked for it as the sweep's end was
// dispatched (the end reached a screen other than the sweep's): asked for as the screen
// would, so that the capture ends and the stitched picture is written. 1 when one was owed.
int32_t REC_CAM_AskOwedStitch();
// 1 when the capture last started (its 0x8000) was taken as a sweep: at the sweep's mode dial
// with its image step. A plain shot at that dial (the companion chose it by the mode it knew
// as the dial turned at the full press) reads 0, and its end comes as any shot's.
uint8_t REC_CAM_SweepStarted();
// In state 3 the running capture is cancelled (reason 1); 0.
int32_t REC_CAM_CancelIfCapturing();
// Cancels the noise reduction after a long exposure (command 49); `done` (may be null) is
// called on tsk_rec_cam. 0 posted, 1 failure.
int32_t REC_CAM_ReqAbortFpnr(RecCamCallback done);
// The mode controller's reset and preparation steps: each calls `done` with 10.
int32_t REC_CAM_Reset(RecCamDoneCallback done);
void REC_CAM_TimersDropped();  // after SYS_TIMER_Init (the wake-up): forgets the timers it held
int32_t REC_CAM_PrepareA(RecCamDoneCallback done);
int32_t REC_CAM_PrepareB(RecCamDoneCallback done);
int32_t REC_CAM_PrepareC(RecCamDoneCallback done);
// The EXTIF start-up's registration of capture control's callbacks.
void REC_CAM_RegisterExtif();
// Completions of the commands capture control sends: posted as host-command index 79 (the
// stitch) and 89 (the capture cancel).
struct ExtifCmdDesc;
int32_t rec_ctrl_rcvPanoramaStitchCb(void* data, uint32_t reserved, ExtifCmdDesc* desc);
int32_t rec_ctrl_rcvCaptureCansel(void* data, uint32_t reserved, ExtifCmdDesc* desc);
