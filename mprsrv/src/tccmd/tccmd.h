// The chart commands of the media server: each runs one step of a chart in the server task
// and answers a chart event (outcome 1-4, or wait). Their progress is the engine's
// tcCmdStat (1 start, 2 waiting for tcCmdWaitEvent, 0 done); what they learn goes into the
// mount state, the media-state record and the notification records.
#pragma once

#include <cstdint>

#include "mpr/mprif/mpr_core_types.h"
#include "mprsrv/src/cmn/mprsrv_tc.h"
#include "mprsrv/src/mediadb/mprsrv_mediadb.h"

constexpr uint32_t MPRSRV_MNTSTAT_NOMED = 0;
constexpr uint32_t MPRSRV_MNTSTAT_FSMNT = 1;
constexpr uint32_t MPRSRV_MNTSTAT_MPRMNT = 2;
constexpr uint32_t MPRSRV_MNTSTAT_MPRLOAD = 3;
constexpr uint32_t MPRSRV_MNTSTAT_INIT = 4;

extern uint32_t g_mprsrvMntStat;
extern uint32_t g_mprsrvFsNotyStat;
void mprsrv_SetMntStat(uint32_t state);

// 1 once the media core failed to mount or load the medium (until the next reset).
uint32_t mprsrv_GetMediaErrorFlag();

// The device and drive letter the media core mounts for a media state: a card family selects
// its device ("/dev/vx" with "A:", "/dev/mmca" with "B:"); any other state no device, "A:".
void mprsrv_ChooseMountDevice(uint32_t state, const char** device, const char** driveLetter);

// Completion and event ids the mount commands await.
constexpr uint32_t MPRSRV_CMP_MPR_MOUNT = 0x41000001;
constexpr uint32_t MPRSRV_CMP_MPR_UNMOUNT = 0x41000002;
constexpr uint32_t MPRSRV_CMP_MPR_LOAD = 0x41000003;
constexpr uint32_t MPRSRV_CMP_MPR_UNLOAD = 0x41000004;
constexpr uint32_t MPRSRV_FSEV_MOUNT_COMP = 0x7004;
constexpr uint32_t MPRSRV_FSEV_MEDIA_WRITE = 0x7005;
constexpr uint32_t MPRSRV_FSEV_UNMOUNT_DONE = 0x7061;

// Binds the mount and media commands to their chart steps (mprsrv_SetTcCmd).
void mprsrv_TccmdMountInit();
// Resets the mount state to INIT, the media-state record and the join flags (server start).
void mprsrv_TccmdMountReset();
// A new run of the program (a test's): the event manager hears again, once, that the first
// medium's state is known (0x7057).
void mprsrv_TccmdMountNewRun();

// ---- recording -----------------------------------------------------------------------------------

// The MP4 names of a recording. The access path holds the longest name the camera makes,
// "vx:/MP_ROOT/999ANV01/MAH09999.MP4" (33 characters), with its terminator.
constexpr uint32_t MPRSRV_REC_ACCESS_PATH_SIZE = 34;
constexpr uint32_t MPRSRV_REC_THM_PATH_SIZE = 36;
struct MprsrvRecMp4Param {
    uint32_t folderNumber;  // 100-999
    uint32_t fileNumber;    // 1-9999
    uint32_t fileKind;      // 3 the small size
    char accessPath[MPRSRV_REC_ACCESS_PATH_SIZE];
    MPR::MP4ContentRegistryInfo regInfo;  // the content's registration in the AV index
};
extern MprsrvRecMp4Param g_stRecMp4Param;
struct MprsrvRecParam;
// The MP4 file kind and the AV index's registration words of a recording's parameters: by the
// definition (0 kind 3, size 0; 1 kind 2, size 1; other kind 0, size 2), the high-quality
// flag (quality 1), the constant 6, the codec flag (2 for AVC) and the definition flag (0
// for definition 0); `configFlag` the camera's configuration flag 3.
void mprsrv_SetMp4RecKind(MprsrvRecMp4Param& mp4, const MprsrvRecParam& rec, bool configFlag);
// The recorded MP4 content into the AV index: the registration data the core reported (two
// time records and the duration), the access path, then the index flushed; the content id
// kept as the recording's. 0, or the AV index's code (the content stays unregistered).
uint32_t mprsrv_RegisterRecMp4Content(const uint8_t* registData, uint32_t* contentId);

// {start result (11 cancelled before it was asked), stop result, internal stop, MP4 folders made}.
struct MprsrvRecResult {
    uint32_t startResult;
    uint32_t stopResult;
    uint32_t internalStop;
    uint32_t mp4FoldersMade;
};
extern MprsrvRecResult g_stRecResult;

// The companion's thumbnail of the last MP4 recording: {result, its address in RAM, bytes}.
struct MprsrvMp4ThumbData {
    uint32_t result;
    uint32_t address;
    uint32_t size;
};
extern MprsrvMp4ThumbData g_stMakeMp4ThumbData;
// The MP4 recording's date (valid while the clock was set when the recording was named).
struct MprsrvRecDate {
    uint32_t valid;
    uint16_t year;
    uint8_t month, day, hour, minute, second;
};

// The completions of the MP4 recording's follow-up work, posted to the server as the
// recording chart's events: the file server's folders (0x10000002) and thumbnail file
// (0x10000001), the companion's thumbnail (0x50000000, {result, address, size}) and camera
// mode switch (0x50000002), capture control's S1 inhibit (0x50000003).
// The file server's answer to the capacity preparation of a media-information tail
// (0x10000007 with its {id, result}), to whichever chart waits for it.
void MPRSRV_PrepareGetCapacityCb(const void* completion);
void MPRSRV_MakeFoldersCallBack(const void* completion);
void MPRSRV_RecMp4ThmCallBack(const void* completion);
struct ExtifCmdDesc;
int32_t MPRSRV_MakeMp4ThumbnailCb(void* data, uint32_t reserved, ExtifCmdDesc* desc);
int32_t MPRSRV_WaitCamModeSwCallBack(void* data, uint32_t reserved, ExtifCmdDesc* desc);
int32_t mprsrv_SendS1InhCallback(uint8_t* data);

// Completes the access path "vx:/MP_ROOT/" for (media-core codec type, folder, kind, file):
// 0, or 1 when a number does not fit its name or the path its field.
int32_t mprsrv_MakeRecAccessPath(uint32_t codecType, uint32_t folder, uint32_t kind, uint32_t file, char* path,
                                 uint32_t size);
// "A:" and the access path from its first "/", its extension replaced by ".THM": 0, or 1
// when the path has no "/" or the result does not fit `size`.
int32_t mprsrv_MakeMp4ThmPath(const char* accessPath, char* path, uint32_t size);

// Binds the recording commands; resets their records at the recording entry.
void mprsrv_TccmdRecInit();
void mprsrv_TccmdRecReset();

// ---- format, USB, suspend and resume, the ends of operations --------------------------------------

struct MprsrvFormatParam {
    uint32_t fsResult;   // the file server's format result
    uint32_t mprResult;  // the media core's
};
extern MprsrvFormatParam g_stFormatParam;
constexpr uint32_t MPRSRV_REPAIR_FLAG_MP4 = 0x20;
constexpr uint32_t MPRSRV_REPAIR_CANCELLED = 11;  // the repair result of a repair cancelled before its call
// The AV index's repair: the kinds it needs (bits 0-4 of the media database's active-phase
// flags, bit 5 the MP4 files) and the steps made of them, the current step's media-core repair
// type and the core's last result. The MP4 part is the walk below.
struct MprsrvRepairParam {
    uint32_t result;      // the media core's last repair result (11 cancelled)
    uint32_t flags;       // what the medium needs repaired
    uint8_t stepCount;
    uint8_t stepIndex;
    uint8_t stepList[6];  // the single bits of flags 0-4, lowest first
    uint32_t repairType;
};
extern MprsrvRepairParam g_stRepairParam;
struct MprsrvOpResult {
    uint32_t result;
};
extern MprsrvOpResult g_stRestoreParam;
extern MprsrvOpResult g_stDisposeParam;
extern MprsrvOpResult g_stSalvageParam;

// The drive a format of the media core formats: "B:" for the SD/MMC family, else "A:".
const char* mprsrv_FormatDriveLetter(uint32_t state);
// The word the format's requester receives: the file server's result, the media core's above.
uint32_t mprsrv_FormatResultWord(const MprsrvFormatParam& param);
// What the application is told at the end of a repair's preparation and of its run.
struct MprsrvMp4RepairWalk;
uint32_t mprsrv_RepairReadyCode(const MprsrvRepairParam& param, const MprsrvMp4RepairWalk& walk);
uint32_t mprsrv_RepairExecCode(const MprsrvRepairParam& param, const MprsrvMp4RepairWalk& walk);
// The AV-index repair steps of the repair flags: 1 with a list made, 2 when no step is needed.
uint32_t mprsrv_RepairMakeSteps(MprsrvRepairParam& param, uint8_t flags);
// The media-core repair type of a step (1 -> 0, 2 -> 1, 4 -> 4, 8 -> 2, 16 -> 3).
uint32_t mprsrv_RepairTypeOfStep(uint8_t step);
// The other category's chart-start hook: a format's results, a repair's records (the repair
// run keeps the MP4 folder and content types its preparation found), the result word of a
// restore, a disposal or a salvage are cleared when their chart starts.
void mprsrv_OtherTcStartHook(uint32_t svcTcNo);
void mprsrv_TccmdOtherInit();

// ---- the MP4 repair walk ----------------------------------------------------------------------------

constexpr uint32_t MPRSRV_MP4_BITMAP_WORDS = 313;  // file numbers 0-9999, bit j of word w is w * 32 + j
constexpr uint32_t MPRSRV_MP4_FILE_MAX = 9999;
constexpr uint32_t MPRSRV_MP4_FOLDER_LAST = 999;
constexpr uint32_t MPRSRV_AVI_CONTENTS_FULL = 40000;
constexpr uint32_t MPRSRV_MP4_STOP_CANCELLED = 1;
constexpr uint32_t MPRSRV_MP4_STOP_AVI_FULL = 2;
constexpr uint32_t MPRSRV_MP4_STOP_FAILED = 3;
constexpr uint8_t MPRSRV_MP4_WORK_REMOVE = 0;
constexpr uint8_t MPRSRV_MP4_WORK_IMPORT = 1;
struct MprsrvMp4WorkEntry {
    uint16_t file;
    uint8_t kind;  // remove from the AV index, or import into it
};
struct MprsrvMp4RepairWalk {
    uint32_t typeCombi;   // the AV index's content types of the MP4 files (4 or 8)
    uint32_t folder;      // 100-999
    int32_t file;
    uint32_t wordIndex;   // 0-313
    MprsrvMp4WorkEntry work[32];
    uint8_t workIndex;
    uint8_t workCount;
    uint32_t wrapFolder;  // where the AV index was first found full; 0 never
    uint32_t removeOnly;
    int32_t wrapped;
    uint8_t flushCounter;
    uint32_t repairNeeded;
    uint32_t stopCode;
    uint32_t progress;    // percent of the folder walk
    int32_t imported;
    int32_t removed;
    int32_t pathFailures;
    int32_t detailFailures;
    char filePath[36];    // the MP4 file being imported, "A:/MP_ROOT/..."
    uint8_t detail[104];  // its detail from the media core (an Mp4ContentInfo)
    uint32_t aviBitmap[MPRSRV_MP4_BITMAP_WORDS];   // the AV index's view of the folder
    uint32_t fileBitmap[MPRSRV_MP4_BITMAP_WORDS];  // the file system's
};
extern MprsrvMp4RepairWalk g_stMp4Repair;

// The work list of the next word in which the two bitmaps differ: true when one was made.
bool mprsrv_Mp4RepairMakeWorkList(MprsrvMp4RepairWalk& walk);
// The AV index's content count before an import: false when the import must not happen (the
// index is full; the walk then turns to removals only, or stops when it already had).
bool mprsrv_Mp4RepairCountAllows(MprsrvMp4RepairWalk& walk, uint32_t count);
// After a work entry: 1 the walk stops, 2 the next entry, 3 the word is done.
uint32_t mprsrv_Mp4RepairNextEntry(MprsrvMp4RepairWalk& walk);
// After a folder: true when the walk goes on (the next folder, or once the wrap folder).
bool mprsrv_Mp4RepairNextFolder(MprsrvMp4RepairWalk& walk, bool openDataSaved);

// "vx:" and an MP4 file's path from its first "/" (the AV index's access path of the file):
// false when the path has no "/" or the result does not fit `size`.
bool mprsrv_MakeAviAccessPath(const char* filePath, char* path, uint32_t size);
// The file server's completion of a folder's movie bitmap (FileCtrlMovieBitmapDone), posted
// to the server as the repair chart's completion; a null record is a failed request.
constexpr uint32_t MPRSRV_CMP_MOVIE_BITMAP = 0x10000005;
// The walk's own check for a cancel queued behind its batches.
constexpr uint32_t MPRSRV_CMP_REPAIR_CANCEL_CHECK = 0x60000000;
void mprsrv_GetMovieBitmapCallBack(const void* record);

// Flushes the AV index until it reports done: 0, or the AV index's code of a failed call; a
// flush that is still not done after `limit` calls fails with 1.
using MprsrvAviFlushFunc = uint32_t (*)(uint32_t mmgrId, uint32_t* isDone);
constexpr uint32_t MPRSRV_AVI_FLUSH_LIMIT = 1000;
uint32_t mprsrv_FlushAvIndex(MprsrvAviFlushFunc flush, uint32_t limit);
void mprsrv_TccmdRepairInit();

// Binds the delete, protect and share-area commands.
void mprsrv_TccmdPlayInit();
// Every built command at once (the program start).
void mprsrv_TccmdInit();

// The remaining recording time the card still holds, in seconds: the core's figure while
// AVCHD is recorded, else an estimate from the free clusters of drive 0, the core's limit
// size and average rate for the MP4 settings and the room kept for the file's management.
// 0 and 1 when it cannot be made.
int32_t mprsrv_EstimateMovieRemain(uint64_t* seconds);

// ---- playback and edit ------------------------------------------------------------------------------
// The file server's completions of a batch's MP4 delete and protect (its FileCtrlMovieDone),
// posted to the server as the chart's completions 0x10000003 and 0x10000004.
void MPRSRV_FileCbDelete(const void* record);
void MPRSRV_FileCbSetAttr(const void* record);
