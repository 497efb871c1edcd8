// EXTIF operation families: one small operation per command, which picks the client
// layer, the command id and the completion callback and hands the client's record to the
// EXTIF core. Unless noted an operation returns the result of the core's send.
//
// Records: "callback in the head" is ExtifReqHead::callback (the parameter word before
// it); records whose callback comes first are ExtifCbReq; ExtifCb8Req keeps eight
// parameter bytes before its callback. The other records are the structs of
// extif_conv.h. An operation that needs a callback out of a null record returns 10 and
// sends nothing.
#pragma once

#include <cstdint>

#include "app/extif/extif.h"
#include "app/extif/extif_conv.h"
#include "app/extif/extif_spool.h"

struct ExtifCbReq {
    ExtifCallback callback;
};
struct ExtifCb8Req {
    uint8_t data[8];
    ExtifCallback callback;
};
// The AV DDS control record.
struct ExtifDdsControlReq {
    uint32_t on;
    uint32_t state;
};

// ---- hooks ------------------------------------------------------------------------------------

// Output ports and display-device items have no effect here: both hooks return 0. The last
// value and latch flag handed to each port are kept for diagnosis.
int32_t extif_PortWrite(uint32_t port, uint32_t value, uint32_t latch);
int32_t extif_DispDevWrite(uint32_t item);
constexpr uint32_t EXTIF_PORT_NUM = 256;
// The last write to a port: its value and latch flag; false when none was made (since
// EXTIF_Init) or the port is out of range.
bool extif_PortLast(uint32_t port, uint32_t* value, uint32_t* latch);
uint32_t extif_DispDevLast();  // the last item code handed to the display device
// The EXTIF print hook (prints nothing in this system) and the trace hook.
void extif_DbgPrint(int32_t level, const char* format, ...) __attribute__((format(printf, 2, 3)));
void EXTIF_TracePoint(uint32_t checkpoint);

// ---- drawing family (layer 0) ----------------------------------------------------------------

using ExtifDdsCallback = int32_t (*)(uint32_t word0, uint32_t word1);

int32_t EXTIF_DRAW_DispOsd(ExtifDispOsdReq* record);
int32_t EXTIF_DRAW_DispYuv(ExtifDispYuvReq* record);
int32_t EXTIF_DRAW_DispYuvCancel();
int32_t EXTIF_DRAW_PaintYuv(ExtifPaintYuvReq* record);
int32_t EXTIF_DRAW_SetBwCaution(ExtifBodyReq* record);
int32_t EXTIF_DRAW_MfcZoomRateChange(ExtifBodyReq* record);
int32_t EXTIF_DRAW_MfcZoomWindowMove(ExtifBodyReq* record);
// The live-view size {width, height}; 8 with zeros before the first live-view completion.
int32_t EXTIF_DRAW_MfcGetImageSize(uint16_t out[2]);
int32_t EXTIF_DRAW_YuvLayoutSet(uint8_t* flag);
int32_t EXTIF_DRAW_SetPeaking(ExtifCb8Req* record);
int32_t extif_draw_DdsControl(uint32_t on, uint32_t state);
// Logical start of configuration area 1; null when it is not mapped.
void* EXTIF_DRAW_GetCacheHeader();
// Clears the 3,288-byte header and fills it from the 29-byte source record; the header.
void* EXTIF_DRAW_InitCacheHeader(void* header, const uint8_t* source);
int32_t EXTIF_DRAW_GetAfIslandShift(ExtifAfIslandShift* out);
int32_t EXTIF_DRAW_DdsSetCallback(uint32_t type, ExtifDdsCallback callback);
// Hands two data words to the DDS data callback the DDS state selects, as DDS data from the
// companion would arrive; 0.
int32_t EXTIF_DRAW_DdsData(uint32_t word0, uint32_t word1);
int32_t EXTIF_DRAW_DdsSetState(uint32_t state);
uint8_t extif_draw_GetDdsState();
int32_t EXTIF_DRAW_DispCtrl1();
int32_t EXTIF_DRAW_DispCtrl2(uint32_t type);
int32_t EXTIF_DRAW_DispCtrl3(uint32_t type);
int32_t EXTIF_DRAW_DispCtrl4(uint32_t type, uint32_t kind, uint32_t value);
int32_t EXTIF_DRAW_DispCtrl5(uint32_t type);
int32_t EXTIF_DRAW_DispCtrl6(uint32_t type);
int32_t EXTIF_DRAW_DispCtrl7();
int32_t EXTIF_DRAW_DispCtrl8();
int32_t EXTIF_DRAW_Port4(uint32_t value, uint32_t latch);
int32_t EXTIF_FILE_CacheObjectFlush();

// ---- mode family (layer 2) -------------------------------------------------------------------

// One-shot requests keep their callback until the completion's responder calls it: the
// switch, its cancel and the audio output select with (completion record, scratch record,
// mode byte or 0) (ExtifModeCallback), the histogram start and the lens update with
// (completion record, 0, descriptor).
constexpr uint32_t EXTIF_MODE_SCRATCH32_SIZE = 32;
constexpr uint32_t EXTIF_MODE_SCRATCH16_SIZE = 16;
int32_t EXTIF_MODE_CheckIpcmTraffic(ExtifReqHead* record);
int32_t EXTIF_MODE_NotifyIpcmTraffic(uint8_t open);
int32_t EXTIF_MODE_SwitchAvMode(ExtifModeReq* record);  // mode at body[0]
int32_t EXTIF_MODE_SetLiveviewMode(ExtifBodyReq* record);
int32_t EXTIF_MODE_PanelOutSet(ExtifBodyReq* record);
int32_t EXTIF_MODE_PanelOsdOutSet(uint8_t* record);
int32_t EXTIF_MODE_VideoOutSet(ExtifBodyReq* record);
int32_t EXTIF_MODE_VideoOsdOutSet(uint8_t* record);
int32_t EXTIF_MODE_HistogramStart(ExtifReqHead* record);
int32_t EXTIF_MODE_HistogramStop(ExtifReqHead* record);
int32_t EXTIF_MODE_SetHdmiIdck(ExtifBodyReq* record);
int32_t EXTIF_MODE_BacklightSet(uint8_t* record);
int32_t EXTIF_MODE_DispMuteSet(ExtifBodyReq* record);
int32_t EXTIF_MODE_HaifStart(uint32_t* record);
int32_t EXTIF_MODE_AudioOutSel(ExtifModeReq* record);
int32_t EXTIF_MODE_MediaCheckStart(ExtifCb8Req* record);  // parameter at data[0]
int32_t EXTIF_MODE_LensUpdate(ExtifLensUpdateReq* record);
int32_t EXTIF_MODE_BootKeyStatus(ExtifReqHead* record);
int32_t EXTIF_MODE_LensUpdateVersion(uint8_t* record);
int32_t EXTIF_MODE_AllowAuthentication(uint32_t* value);
int32_t EXTIF_MODE_LensCurrentVersion(ExtifReqHead* record);
int32_t EXTIF_MODE_PanelOutEvent(void* context, uint32_t group, uint32_t code, uint32_t unused, uint32_t type);
int32_t EXTIF_MODE_GetHistogramAddr(uintptr_t* out);
int32_t EXTIF_MODE_Port1(uint32_t value, uint32_t latch);
int32_t EXTIF_MODE_Port2(uint32_t value, uint32_t latch);
int32_t EXTIF_MODE_Port3(uint32_t value, uint32_t latch);
int32_t EXTIF_MODE_Port4(uint32_t value, uint32_t latch);
int32_t EXTIF_MODE_Port59(uint32_t value);
int32_t EXTIF_MODE_Port125(uint32_t value);

// The responders, in callback slots 2, 60, 117 and 122.
int32_t extif_mode_respSwitchAvMode(void* data, uint32_t reserved, ExtifCmdDesc* desc);
int32_t extif_mode_respHistogramStart(void* data, uint32_t reserved, ExtifCmdDesc* desc);
int32_t extif_mode_respAudioOutSel(void* data, uint32_t reserved, ExtifCmdDesc* desc);
int32_t extif_mode_respLensUpdate(void* data, uint32_t reserved, ExtifCmdDesc* desc);

// ---- still-play family (layer 3) -------------------------------------------------------------

int32_t EXTIF_PLAY_DecDrawYuv(ExtifCacheReq* record);
int32_t EXTIF_PLAY_GetHistogramData(ExtifCacheReq* record);
int32_t EXTIF_PLAY_GetPicture(ExtifCacheReq* record);
int32_t EXTIF_PLAY_ScrollOpen(ExtifCacheReq* record);
int32_t EXTIF_PLAY_ScrollClose(ExtifReqHead* record);
int32_t EXTIF_PLAY_ScrollDisplay(ExtifCacheReq* record);
void* EXTIF_PLAY_GetCacheHeader();

// ---- recording family (layer 4) --------------------------------------------------------------

// Where it lands in the capture's spool header.
constexpr uint32_t EXTIF_HOST_DBG_DATA_SIZE = sizeof(SpoolHeader::hostDbgData);
constexpr uint32_t EXTIF_HOST_DBG_DATA_AT = offsetof(SpoolHeader, hostDbgData);

int32_t extif_rec_SetHostDbgData(ExtifStartCaptCmp* record);
int32_t EXTIF_REC_EndCaptCmp();
int32_t EXTIF_REC_WriteCaptFileCmp(ExtifWriteCaptFileCmp* record);
int32_t EXTIF_REC_AfInfoCmp(ExtifAfInfoCmp* record);
int32_t EXTIF_REC_FcInfoCmp(ExtifAfInfoCmp* record);
int32_t EXTIF_REC_FpnrEndCmp();
int32_t EXTIF_REC_AutoHdrInfoCmp();
int32_t EXTIF_REC_S2PermissionCmp(uint8_t* record);
int32_t EXTIF_REC_PixelMapping(ExtifCbReq* record);
int32_t EXTIF_REC_FpnrCancel();
int32_t EXTIF_REC_AfFineTuning();
int32_t EXTIF_REC_LedSelftimerSet(uint32_t value);
int32_t EXTIF_REC_StartStitch(ExtifCbReq* record);
int32_t EXTIF_REC_LockControl(ExtifReqHead* record);
int32_t EXTIF_REC_CaptureCancel(ExtifReqHead* record);
int32_t EXTIF_REC_CamStrobeIn(ExtifCbReq* record);
int32_t EXTIF_REC_CamStrobeOut(ExtifCbReq* record);

int32_t EXTIF_REC_Port55(uint32_t value);
int32_t EXTIF_REC_Port130(uint32_t value);
int32_t EXTIF_REC_PortFlags(uint32_t flags);
int32_t EXTIF_REC_PortTriple(uint32_t a, uint32_t b, uint32_t c, uint32_t set);
int32_t EXTIF_REC_Port62(uint32_t bits);
int32_t EXTIF_REC_Port71(uint32_t bits);
constexpr uint16_t EXTIF_PORT_OWNER_IDLE = 0xffff;
int32_t EXTIF_REC_Port120Request(uint16_t owner, uint32_t value);
int32_t EXTIF_REC_Port121Request(uint16_t owner, uint32_t value);
int32_t EXTIF_REC_PopUpRequest(uint16_t owner, uint32_t value);
int32_t EXTIF_REC_Port83Request(uint16_t owner, uint32_t value);
int32_t EXTIF_REC_Port83Release();
int32_t EXTIF_REC_Port83Write(uint32_t value);
int32_t EXTIF_REC_Port123(uint32_t value);
int32_t EXTIF_REC_Port129(uint32_t value);
uint8_t EXTIF_REC_GetSetting185();
int32_t EXTIF_REC_TracePoint7();
// The owner of a pending port request (0 port 120, 1 port 121, 2 port 82, 3 port 83).
uint16_t extif_rec_GetPortOwner(uint32_t request);

// ---- movie family (layer 13) -----------------------------------------------------------------

int32_t EXTIF_MOVIE_MakeMp4Thumbnail(ExtifCbReq* record);
int32_t EXTIF_MOVIE_ReleaseMp4Thumbnail(void* record);
int32_t EXTIF_MOVIE_SetMovieFormat(uint8_t* record);
int32_t EXTIF_MOVIE_WaitCamModeSw(ExtifCbReq* record);

// ---- sound family (layer 12): each returns 0 --------------------------------------------------

int32_t EXTIF_SOUND_Play(ExtifSoundPlayReq* record);
int32_t EXTIF_SOUND_SetVolume(ExtifReqHead* record);  // volume in byte 0, mute in byte 1
int32_t EXTIF_SOUND_AudioVolume(ExtifReqHead* record);
int32_t EXTIF_SOUND_AudioInsel(ExtifReqHead* record);

// ---- settings family (layer 8) ---------------------------------------------------------------

// 7 while a settings request is pending; else sends {address, size} and keeps `pending`
// for the completion, which goes to STG_ExtifNotifyAck.
int32_t EXTIF_STG_SettingInfo(uintptr_t pending, void* address, uint32_t size);
uintptr_t extif_stg_GetPending();
// Forgets the page sent that waits for its acknowledgement (the settings server's start).
void extif_stg_Forget();

// ---- system family ---------------------------------------------------------------------------

int32_t EXTIF_SYS_NotifyHdmiDetect(uint32_t state);
uint8_t EXTIF_SYS_GetHdmiDetect();
int32_t EXTIF_SYS_NotifyCecStandby();
int32_t EXTIF_SYS_NotifyCecRemocon(uint32_t w0, uint32_t w1, uint32_t w2, uint32_t w3);
int32_t EXTIF_SYS_NotifyHdmiOneTouchPlay(void* data);
int32_t EXTIF_SYS_NotifyHdmiCecComponent(void* data);
int32_t EXTIF_SYS_NotifyInitComp(void* record);
int32_t EXTIF_SYS_SaveSwState();
int32_t EXTIF_SYS_DirectionDet(uint32_t a, uint32_t b);
int32_t EXTIF_SYS_SetCipaMode(uint32_t milliseconds);
int32_t EXTIF_SYS_NotifyMedia(uint32_t slot, uint32_t state);
int32_t EXTIF_SYS_NotifyMountMedia();
// The media found when detection starts: posts 23 locally with {0, Vexa Card present, 0, SD
// present}, which the event manager routes as 0x7003 to the media server and on to the file
// server's media sequence. A flag above 1 posts nothing and gives 1.
int32_t EXTIF_SYS_NotifyInitMedia(uint32_t vx_present, uint32_t sd_present);
// Posts an information of one of the media ids {24, 20, 19, 23, 90, 160} on layer 1; 1 for
// any other id.
int32_t extif_sys_PostMediaLocal(uint32_t cmd_id, void* data);
int32_t EXTIF_SYS_Reset();

// ---- debug ring --------------------------------------------------------------------------------

constexpr uint32_t EXTIF_DBG_RING_ENTRIES = 340;
constexpr uint32_t EXTIF_DBG_RING_ENTRY_SIZE = 24;
// Index, entries and 16 spare bytes: the size the ring is published with.
constexpr uint32_t EXTIF_DBG_RING_SIZE = 8180;
void extif_dbgRing_Init();
void extif_dbgRing_Put(const void* data, uint32_t length, bool advance);
void* extif_dbgRing_Mark(void** address, uint32_t* size);
void* extif_dbgRing_Get();
