// The server's request API as the play, recording, format and service screens call it:
// every request is a server message {module 0x101, category of its id, kind 2, id, data}
// posted to mailbox 14; its end comes back through the application callback, whose id is
// the request's first data word. Also the MP4 name makers, the held media notification and
// the selection-list entries of the play screens.
#pragma once

#include <cstdint>

// 0 posted; nonzero: the mailbox refused it, its size is above 100, its id names no category
// (nothing is posted then), or a null record was passed (5).
int32_t mprsrv_SndFinalUpdate(uint32_t id, const void* data, uint32_t size);

// Play speeds of the movie requests.
constexpr uint32_t MPRSRV_PBSPEED_NORMAL = 0;
constexpr uint32_t MPRSRV_PBSPEED_PAUSE = 1;
constexpr uint32_t MPRSRV_PBSPEED_CUE = 2;
constexpr uint32_t MPRSRV_PBSPEED_REV = 6;
constexpr uint32_t MPRSRV_PBSPEED_SLOW_P = 10;
constexpr uint32_t MPRSRV_PBSPEED_SLOW_M = 12;
// The final mode a play speed asks for; an unknown speed logs and plays normally (MPB).
uint32_t mprsrv_PbSpeedToFinal(uint32_t speed);

struct MprsrvPlayMovieParam {
    uint32_t contentId;
    uint32_t pbSpeed;
    uint32_t startOffset;
    uint32_t bIsEndStart;
    uint32_t bContinuousFlag;
    uint32_t bIsPlayOutValid;
    uint32_t playOutContentId;
};
// Edit units and protect kinds of the delete and protect requests.
constexpr uint32_t MPRSRV_EDIT_UNIT_SELECT = 0;
constexpr uint32_t MPRSRV_EDIT_UNIT_DATE = 1;
constexpr uint32_t MPRSRV_EDIT_UNIT_ALL = 2;
struct MprsrvEditDeleteParam {
    uint32_t unit;
    uint32_t date;
};
struct MprsrvEditProtectParam {
    uint32_t unit;
    uint32_t date;
    uint32_t kind;  // 1 SET, 0 RELEASE
};

// The playback flag byte of the service shared area: 1 while the play screens hold playback
// stopped (a request is out or a movie is left), 0 once a movie shows. Any task.
void MPRSRV_SetPlayFlagInSharedRam(uint8_t flag);
uint8_t MPRSRV_GetPlayFlagInSharedRam();

int32_t MPRSRV_PLAY_Enter();
int32_t MPRSRV_PLAY_Exit();
int32_t MPRSRV_PLAY_PlayMovie(const MprsrvPlayMovieParam* param);
int32_t MPRSRV_PLAY_PbStop();
int32_t MPRSRV_PLAY_ChangePbSpeed(const uint32_t* speed);
int32_t MPRSRV_PLAY_ReadyChapterChange();
int32_t MPRSRV_PLAY_GetContentInfo2(const uint32_t* contentId);
int32_t MPRSRV_EDIT_Delete(const MprsrvEditDeleteParam* param);
int32_t MPRSRV_EDIT_CancelDelete();
int32_t MPRSRV_EDIT_Protect(const MprsrvEditProtectParam* param);
int32_t MPRSRV_EDIT_CancelProtect();
int32_t MPRSRV_GetContentInfo(const uint32_t* contentId);

int32_t MPRSRV_REC_Start();
int32_t MPRSRV_REC_Stop();
int32_t MPRSRV_REC_Exit();

// The format request of the format menu: {word, callback}, kept until the format steps take it.
// The callback is the file server's format completion (its record).
using MprsrvFsCallback = void (*)(const void* record);
struct MprsrvOtherFormatReq {
    uint32_t word;
    MprsrvFsCallback callback;
};
int32_t MPRSRV_OTHER_Format(const MprsrvOtherFormatReq* request);
int32_t MPRSRV_OTHER_FormatEnd();
void MPRSRV_OTHER_GetSavedFormat(MprsrvOtherFormatReq* out);
struct MprsrvOtherUsbReq {
    uint32_t on;  // 1 into USB, else out of it
    int32_t (*callback)(int32_t module);
};
int32_t MPRSRV_OTHER_Usb(const MprsrvOtherUsbReq* request);
void MPRSRV_OTHER_GetSavedUsb(MprsrvOtherUsbReq* out);
int32_t MPRSRV_OTHER_Recovery();
int32_t MPRSRV_OTHER_Salvage();
int32_t MPRSRV_OTHER_Restore();
int32_t MPRSRV_OTHER_Dispose();
int32_t MPRSRV_OTHER_RepairReady();
int32_t MPRSRV_OTHER_RepairExec();
int32_t MPRSRV_OTHER_Utility();
int32_t MPRSRV_OTHER_Exit26();
int32_t MPRSRV_OTHER_Exit27();
int32_t MPRSRV_OTHER_Exit28();
int32_t MPRSRV_OTHER_Exit29();
int32_t MPRSRV_OTHER_Exit30();
// The firmware update's hooks. The suspend asks the server to suspend the media core (request
// 0x780400C) unless the medium needs a restore, repair or salvage reset: then the callback
// hears (39, 1) at once; after the suspend it hears (39, 1) when the recovery status is 3,
// else (39, 0). The resume sets the release-lock bit and, with a text, asks for NUTRL. The
// two further hooks keep their callback and call it with (39, 0) at once. 0, or the
// mailbox's refusal.
using MprsrvUpdCallback = int32_t (*)(int32_t module, uint32_t flag);
int32_t MPRSRV_OTHER_UpdSuspend(MprsrvUpdCallback callback);
int32_t MPRSRV_OTHER_UpdResume(const char* text);
int32_t MPRSRV_OTHER_UpdHook1(MprsrvUpdCallback callback);
int32_t MPRSRV_OTHER_UpdHook2(MprsrvUpdCallback callback);
// The suspend's callback, for the end of the suspend chart (null when none was given).
MprsrvUpdCallback mprsrv_GetUpdSuspendCallback();
// The event manager's entry for events 0x8090-0x809F: (event, kind).
void MPRSRV_OTHER_EventEntry(uint32_t event, uint32_t kind);
// The file server's completion of the event-started format: posts {0x801, category 5, kind 4,
// id 0x704C} with the record's second word (its result); a null record posts nothing.
void MPRSRV_FormatCb(const void* record);

// The media notification held until the application is ready (semaphore 156): only the first
// notification before then is held; the release reports it with data {0}.
constexpr uint16_t MPRSRV_MEDIA_NOTIFY_NONE = 0x801C;
void MPRSRV_HoldMediaNotify(uint16_t id);
void MPRSRV_ReleaseMediaNotify();
// The server's start: nothing held, the application not ready yet.
void mprsrv_InitMediaNotify();

// MP4 names: "MAQ0nnnn"/"MAH0nnnn" (codec type 2, size kind 3 or other), "M4V0nnnn"/"M4H0nnnn"
// (codec type 4), and folders "nnnANV01"/"nnnMNV01". 0 made; 1 for a buffer below 9 bytes, an
// unknown codec type, a file number above 9999 or a folder number outside 100-999.
int32_t mprsrv_MakeMp4FileName(uint32_t codecType, uint32_t sizeKind, uint32_t number, char* buffer,
                               uint32_t length);
int32_t mprsrv_MakeMp4DirName(uint32_t codecType, uint32_t number, char* buffer, uint32_t length);

// The selection list as the play screens reach it (the list's own results).
int32_t MPRSRV_InitCList();
int32_t MPRSRV_AddCList(uint32_t contentId, uint32_t kind);
int32_t MPRSRV_ModifyCList(uint32_t contentId, uint32_t kind);
int32_t MPRSRV_RemoveCList(uint32_t contentId);
int32_t MPRSRV_SearchCList(uint32_t contentId, uint32_t* exists);
int32_t MPRSRV_GetCListItemNum(uint32_t* total, uint32_t* used);

// ---- the play lists' queries, in the caller's task ------------------------------------------------
// Each gives 0 or the server code of its failure (5 for a null out record); the current
// content's getters give 6 when there is none (out then 0).
int32_t MPRSRV_GetCurrentContent(uint32_t* contentId);
int32_t MPRSRV_GetCurrentDate(uint32_t* date);  // YYYYMMDD
// The cached totals of the medium under the play lists' codec filter.
int32_t MPRSRV_GetContentsCount(uint32_t* count);
int32_t MPRSRV_GetDateCount(uint32_t* count);
struct MprsrvContentSeqInfo {
    uint32_t seqNoInMedia;
    uint32_t seqNoInDate;
};
int32_t MPRSRV_GetContentInfoSync(uint32_t contentId, MprsrvContentSeqInfo* info);
int32_t MPRSRV_GetSeqNoFromContentId(uint32_t date, uint32_t contentId, uint32_t* seqNo);
// The content `offset` steps from the current one, in date order (wrapping at both ends of
// the medium) or in AVCHD recording order.
int32_t MPRSRV_GetContentId(int32_t offset, uint32_t* contentId);
int32_t MPRSRV_GetContentIdRecOrder(int32_t offset, uint32_t* contentId);
// Object numbers of `count` contents from `offset` after contentId; the answer comes at once
// through the application callback with id 17 and {result, number found, buffer}.
struct MprsrvObjectNoReq {
    uint32_t contentId;
    uint32_t count;
    int32_t offset;
    uint32_t* buffer;
};
int32_t MPRSRV_GetObjectNo(const MprsrvObjectNoReq* request);
// The play lists' codec filter (a server codec mask); the current content moves onto a
// content of that type (1 when the medium has none).
int32_t MPRSRV_SetCodecType(uint32_t codecType);
// Recording order (AVCHD only, else 5): the cache holds the recording-order list while it is set.
int32_t MPRSRV_SetCodecTypeRecOrder(uint32_t codecType);
int32_t MPRSRV_RelCodecTypeRecOrder();
// Moves the current content by offset contents, by offset in recording order, or to the
// first content of the date offset dates away (wrapping at both ends).
int32_t MPRSRV_SetCurrentContent(int32_t offset);
int32_t MPRSRV_SetCurrentContentRecOrder(int32_t offset);
int32_t MPRSRV_SetCurrentDate(int32_t offset);
// The date offset dates from the current one: its sequence number and its content count.
int32_t MPRSRV_GetDateInfo(int32_t offset, uint32_t* count, uint32_t* dateSeqNo);
