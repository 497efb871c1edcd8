// Types, result codes and the operation tables shared by the AVCHD database API, its
// sequences, the library core and the command front end.
#pragma once

#include "mpr/mprif/mpr_core_types.h"
#include "mpr/utils/mpr_types.h"

class dfs_If;

// One content, the media core's entry id: its entryType is the category (title type), the
// group the playlist (-1 all), the content the chapter from 1 (-1 all).
namespace pub_EntryId {
typedef MPR::EntryId EntryId;
}  // namespace pub_EntryId

// Progress and event callback: (user value 1, event code, data, data size, user value 2).
typedef void (*hdAvcIfo_Callback)(unsigned long userData, unsigned long eventId, void* param, unsigned long paramSize,
                                  void* context);

// The recording attribute of the next recording.
struct hdAvcIfo_RecAttribute {
    UInt32 recMode;        // 16 HQ, 17 SP, 18 LP, 19 HQ+, 20 XP
    UInt32 pictureType;    // 0 interlace, else progressive
    UInt32 audioType;      // 0 AC3, 1 L-PCM
    UInt32 audioChannels;
    UInt32 aspect;         // 0 4:3, 1 16:9
    UInt32 pgType;         // date display of the presentation graphics, 0..4
};

// What the stream writer and its multiplexer are set up with for the next recording: the
// stream's PIDs (0xFFFF for no graphics stream), its picture size, the frame-rate code
// (2 for 25, 3 for 29.97), the graphics room, the decoder buffer values of a seamless
// A disc-menu recording: its attribute, what its pages are made of, and each page's
// picture time (90 kHz; the clock's extension in 27 MHz; the page's first arrival stamp).
struct hdAvcIfo_MenuRecAttribute {
    UInt32 pictureType;  // 0 interlace, else progressive
    UInt32 aspect;       // 0 4:3, 1 16:9
    UInt32 menuMake;     // non-zero: a menu is made
    UInt32 menuType;
};
struct hdAvcIfo_MenuRecInformation {
    UInt16 pmtPid, videoPid, igPid, resolutionH, resolutionV;
    UInt32 frameRate, maxEpPacketCnt, maxGraphicsPacketCnt, leastGraphicsBufSize, maxEsSize;
    UInt8 b_line21Switch, b_existEndOfSequence, b_existEndOfStream, b_isHighProfile;
};
struct hdAvcIfo_MenuPictureTime {
    UInt32 videoPts, videoDts, scrBase, scrExtension, arrivalTime;
};

// connection and the stamps the recording starts at (low 32 bits; bit 32 of each in
// timeBits: V_E_PTS, A_E_PTS, V_E_DTS, SCR base).
struct hdAvcIfo_RecInformation {
    UInt16 pmtPid, videoPid, audioPid, pgPid;
    UInt16 resolutionH, resolutionV;
    UInt32 frameRate;
    UInt32 maxGraphicsPacketCnt;
    UInt32 leastGraphicsBufSize;
    UInt32 videoInputBufferValue, audioInputBufferValue, targetVbrBufferValue, guaranteedVbrBufferValue;
    UInt32 videoStartPts31_0, audioStartPts31_0, videoStartDts31_0, startScrBase31_0, startScrExtension;
    UInt8 timeBits;
    UInt8 b_isSeamlessRec, b_isLine21Rec, b_existEndOfSequence, b_existEndOfStream, b_isHighProfile;
};

// One entry-point unit as the stream writer reports it (90 kHz times, bytes).
struct hdAvcIfo_EpRecord {
    UInt32 startTime;
    UInt32 endTime;
    UInt32 iPictureTime;
    UInt32 size;
    UInt32 iPictureEnd;
};

// The medium's status: TV systems of its content (0 none, 1 PAL, 2 NTSC, 3 both) and the
// flags 0x1 protected against update, 0x2 a menu exists, 0x4 a photo movie exists, 0x8 the
// top directory is missing.
struct hdAvcIfo_MediaStatus {
    UInt32 tvSystem;
    UInt8 flags;
};

// A title's information: its validity and its creation date and time.
struct hdAvcIfo_TitleInfo {
    UInt8 valid;
    Int16 timeZone;  // minutes
    Int16 year;
    UInt8 month, day, hour, minute, second;
};

// Where playback resumes: the category (0 real, 1 virtual, else highlight), the playlist,
// play item and mark, the title and chapter, the entry point and its times (90 kHz).
struct hdAvcIfo_ResumeInfo {
    UInt32 category;
    UInt16 playListId;
    UInt16 playItemId;
    UInt16 markId;
    UInt16 titleNo;
    UInt16 chapterNo;
    Int32 epIndex;
    UInt32 ptsEpStart;
    UInt32 inTime;
    UInt32 outTime;
};

// A play position: category, title and chapter.
struct hdAvcIfo_PlayPosition {
    UInt32 category;
    UInt16 titleNo;
    UInt16 chapterNo;
};

// One GPS record of a recording: the recorder's 128 bytes and their time (90 kHz).
struct hdAvcIfo_GpsRecord {
    UInt8 info[128];
    UInt64 time;
};

// One detected face of a recording.
struct hdAvcIfo_FaceRecord {
    UInt64 timeOffset;
    UInt16 y, x, height, width;
    UInt32 score;
};

// One read description of playback: the stretch of one entry-point unit of a stream file,
// then the parts that the presentation information completes for the play index.
struct hdAvcIfo_ReadInfo {
    char fileName[11];  // "NNNNN.MTS", not terminated
    char dirName[7];    // "STREAM"
    UInt8 reserved[2];
    UInt32 fileHandle;
    UInt32 epAddress[2];  // the unit's byte address in the file, low word first
    UInt32 sizeOfFullFrame;
    UInt32 sizeOfOnlyI;
    UInt16 pmtPid, videoPid, audioPid;
    UInt8 streamReserved[2];
    UInt8 video[24];  // first word: the video coding type
    UInt8 audio[8];   // first word: the audio coding type
    UInt8 ep[56];     // byte 51: a next entry point follows
    UInt8 ptm[56];    // bytes 12-15: the frame duration (90 kHz); byte 49: a buffer discontinuity
    UInt8 entry[12];
    UInt8 effect1[68];
    UInt8 effect2[72];
};
static_assert(sizeof(hdAvcIfo_ReadInfo) == 344, "the read description is 344 bytes");

namespace hdavc {
constexpr UInt32 kOk = 0;
constexpr UInt32 kBusy = 0xa0000001;
constexpr UInt32 kNoSequenceMade = 0xa0000002;
constexpr UInt32 kHasSequence = 0xa0000003;
constexpr UInt32 kNoSequence = 0xa0000004;
constexpr UInt32 kNoEntryList = 0xa0000005;
constexpr UInt32 kNotSupported = 0xa0100001;
constexpr UInt32 kNoMemory = 0xa0100005;
constexpr UInt32 kNotPossible = 0xa0100006;
constexpr UInt32 kNoFrontEnd = 0xa0100008;
constexpr UInt32 kInternal = 0xa0800001;
constexpr UInt32 kForcedSalvageReset = 0xa0800003;
constexpr UInt32 kBadArgument = 0xa0810001;
constexpr UInt32 kNoEntry = 0xa0810004;
constexpr UInt32 kNotFound = 0xa0810005;
constexpr UInt32 kCancelled = 0xa0f30001;

constexpr UInt32 kInsListKind = 3;  // the instance list of hdAvcIfo_If objects
constexpr UInt32 kDeviceTypeCount = 6;
// Labels of the device types 0..5 in the logs.
extern const char* const kDeviceLabels[kDeviceTypeCount];
inline const char* DeviceLabel(UInt32 type) { return type < kDeviceTypeCount ? kDeviceLabels[type] : "UNKNOWN"; }
}  // namespace hdavc

// The operations that the common sequence hands unchanged to the library core and on to
// the front-end command of the same name with "Cmd": X(name, command number, parameters,
// arguments). The API wraps each as a guarded call.
#define HDAVC_FORWARDED_OPS(X)                                                 \
    X(Unload, 1, (UInt32 mode), (mode))                                        \
    X(Restructure, 5, (), ())                                                  \
    X(PowerOff, 6, (), ())                                                     \
    X(Flush, 7, (UInt32 value), (value))                                       \
    X(ChkAndUpdateFlash, 8, (), ())                                            \
    X(ChangeSector, 12, (), ())                                                \
    X(SetTvSystemOfDevice, 48, (UInt32 system), (system))                      \
    X(SetProductName, 49, (const char* name), (name))                          \
    X(GetFormatTime, 52, (UInt32* time), (time))                               \
    X(GetRecFrameInfo, 59, (UInt32* duration, UInt32* rate), (duration, rate)) \
    X(GetRestructureTime, 72, (UInt32* time), (time))                          \
    X(SetVirtualVideoResolution, 77, (UInt32 resolution), (resolution))        \
    X(GetPoweroffInfo, 84, (bool* writeNeeded), (writeNeeded))                 \
    X(OpenPBFile, 96, (), ())                                                  \
    X(ClosePBFile, 97, (), ())                                                 \
    X(FlushFileInfo, 103, (), ())                                              \
    X(ReservePhotoMovieResource, 61, (UInt32 amount), (amount))                \
    X(SetRecAttribute, 144, (const hdAvcIfo_RecAttribute* attribute), (attribute)) \
    X(GetRecInformation, 145, (hdAvcIfo_RecInformation * info), (info))          \
    X(CheckHRecEnable, 149, (UInt8 * enable), (enable))                        \
    X(ChangeRecFile, 154, (UInt32 * handle), (handle))                         \
    X(GetRemainFaceCount, 156, (UInt32 * count), (count))                      \
    X(MovieRecReady, 146, (), ())                                              \
    X(OpenRecFile, 147, (UInt32 flag, UInt32* handle), (flag, handle))         \
    X(CloseRecFile, 148, (UInt32 flushClipInfo, UInt32 flushDb), (flushClipInfo, flushDb)) \
    X(WriteDatabaseFiles, 229, (), ())

// Bool queries: the sequence answers a bool that the API stores into its output.
// X(name, command number, whether the API clears the output before the guard).
#define HDAVC_BOOL_OPS(X)                  \
    X(IsNeedRestructure, 65, true)         \
    X(IsNeedRestartRestructure, 66, true)  \
    X(IsBackupFailed, 67, false)           \
    X(IsExistDBStructure, 68, true)        \
    X(UnWrittenDataExist, 69, false)       \
    X(IsNeedReloadMedia, 85, true)

// Operations that only a concrete sequence carries out; the default class answers
// 0xa0100001. X(name, identifying number, parameters, arguments).
#define HDAVC_SEQUENCE_OWN_OPS(X)                                                                      \
    X(Load, 0, (dfs_If * fileSystem, UInt32 mediumClass, UInt32 mediaType), (fileSystem, mediumClass, mediaType)) \
    X(Recovery, 3, (), ())                                                                             \
    X(Salvage, 4, (), ())                                                                              \
    X(SetCancelFlag, 9, (), ())                                                                        \
    X(ClrCancelFlag, 10, (), ())                                                                       \
    X(GetTitleCnt, 55, (UInt32 * count, UInt32 kind), (count, kind))                                   \
    X(GetChapterCnt, 56, (UInt32 category, UInt32 groupId, UInt32* count), (category, groupId, count)) \
    X(IsNeedRecovery, 63, (bool* need), (need))                                                        \
    X(IsNeedSalvage, 64, (bool* need), (need))                                                         \
    X(GetDubbingTime, 189, (UInt32 a, UInt32 b, UInt32* c, UInt32* d), (a, b, c, d))                  \
    X(LoadSecondaryMedia, 164, (dfs_If * fileSystem, UInt32 deviceType, UInt32 mediaType, void* param), \
      (fileSystem, deviceType, mediaType, param))                                                      \
    X(BeginCopyChapter, 240, (), ())                                                                   \
    X(ExecCopyChapter, 241, (), ())                                                                    \
    X(EndCopyChapter, 242, (UInt32 result), (result))                                                  \
    X(BeginMoveChapter, 243, (), ())                                                                   \
    X(ExecMoveChapter, 244, (), ())                                                                    \
    X(EndMoveChapter, 245, (UInt32 result), (result))                                                  \
    X(BeginDeleteChapter, 246, (), ())                                                                 \
    X(ExecDeleteChapter, 247, (), ())                                                                  \
    X(EndDeleteChapter, 248, (UInt32 result), (result))                                                \
    X(BeginProtectChapter, 249, (), ())                                                                \
    X(ExecProtectChapter, 250, (UInt8 protect), (protect))

// API operations that the default class answers with 0xa0100001 and that the sequences
// override where they carry them out (the dub lists are the common sequence's):
// X(name, command number, parameters, arguments).
#define HDAVC_API_DEFAULT_OPS(X)                                                                              \
    X(RenameDirectory, 11, (dfs_If * fileSystem, UInt32 mode), (fileSystem, mode))                            \
    X(SetMenuRecAttribute, 224, (const hdAvcIfo_MenuRecAttribute* attribute), (attribute))                   \
    X(GetMenuRecInformation, 226, (void* record), (record))                                                     \
    X(GetMenuRecPictureTime, 236, (UInt32 page, void* record), (page, record))                                  \
    X(GetMenuGraphicsStream, 237, (UInt32 page, void* buffer), (page, buffer))                                \
    X(OpenMenuRecFile, 238, (UInt32 * handle), (handle))                                                      \
    X(CloseMenuRecFile, 239, (UInt32 value), (value))                                                         \
    X(AddMenuPageInfo, 240, (const void* pages, UInt32 count), (pages, count))                                \
    X(RegisterContent, 213, (const void* thumbnail), (thumbnail))                                           \
    X(GetPlayThumbnailInfo, 119, (const pub_EntryId::EntryId* entry, void* info), (entry, info))            \
    X(GetContentDuration, 116, (const pub_EntryId::EntryId* entry, UInt64* duration), (entry, duration))      \
    X(GetDetectedFaceCount, 80, (const pub_EntryId::EntryId* entry, UInt32* count), (entry, count))           \
    X(GetDetectedFaceInfo, 81, (const pub_EntryId::EntryId* entry, UInt32 face, void* info), (entry, face, info)) \
    X(GetFaceGeneralInfo, 82, (const pub_EntryId::EntryId* entry, void* info), (entry, info))                 \
    X(DivideChapter, 198, (const void* divide), (divide))                                                     \
    X(CreateDubbingInfoList, 172, (void* pool, UInt32 poolSize), (pool, poolSize))                            \
    X(DestroyDubbingInfoList, 173, (), ())                                                                    \
    X(UnloadSecondaryMedia, 165, (UInt32 mode, bool error), (mode, error))                                    \
    X(CheckDubbingContents, 186,                                                                              \
      (UInt32 dbAlign, UInt32 streamAlign, const void* limits, bool* all, bool* divide, UInt32* factor),      \
      (dbAlign, streamAlign, limits, all, divide, factor))                                                    \
    X(BeginBuildAvchd, 160, (), ())                                                                           \
    X(ExecBuildAvchd, 161, (UInt32 count), (count))                                                           \
    X(EndBuildAvchd, 162, (bool success, bool cancel, UInt32 count), (success, cancel, count))                \
    X(AddDubbingContent, 174, (const pub_EntryId::EntryId* entry, UInt32 position), (entry, position))        \
    X(AddBackupDubbingContent, 175, (), ())                                                                   \
    X(DeleteDubbingContent, 185, (UInt32 position), (position))                                               \
    X(SetDiffDubbedInfoToMediaEnd, 219, (), ())                                                               \
    X(CheckRequiredCountOfMedia, 187, (UInt32 dbAlign, UInt32 streamAlign, const void* limits, UInt32* count), \
      (dbAlign, streamAlign, limits, count))                                                                  \
    X(GetDubbingBreakPoint, 168,                                                                              \
      (const char* name, UInt32 start, UInt32 current, UInt32 total, UInt32* breakCount, UInt32* padding),    \
      (name, start, current, total, breakCount, padding))                                                     \
    X(UpdateDubbingEndPosition, 218, (bool success, bool cancel, UInt32 count), (success, cancel, count))     \
    X(GetNextDubbingFileInfo, 190, (void* info), (info))                                                      \
    X(GetNextDubbingContentInfo, 191, (void* info, void* thumbnail), (info, thumbnail))                       \
    X(BeginMakeHighlightPL, 176, (void* buffer, UInt32 size), (buffer, size))                                 \
    X(AddHighlightScene, 177, (const pub_EntryId::EntryId* entry, UInt64 offset, UInt32 duration),            \
      (entry, offset, duration))                                                                              \
    X(SetEffectInfo, 178, (const pub_EntryId::EntryId* entry, const void* start, const void* end),            \
      (entry, start, end))                                                                                    \
    X(EndMakeHighlightPL, 179, (), ())                                                                        \
    X(ClearHighlightPL, 180, (), ())                                                                          \
    X(GetGpsBasicInfo, 125, (const pub_EntryId::EntryId* entry, void* info), (entry, info))                   \
    X(GetGpsComInfo, 126, (const pub_EntryId::EntryId* entry, void* info), (entry, info))                     \
    X(GetGpsInfo, 127, (const pub_EntryId::EntryId* entry, UInt32 number, void* info), (entry, number, info)) \
    X(GetDemoContentInfo, 124, (UInt8 * exists), (exists))                                                    \
    X(GetMarkingCount, 130, (const pub_EntryId::EntryId* entry, UInt32* count), (entry, count))               \
    X(GetMarkingList, 131,                                                                                    \
      (const pub_EntryId::EntryId* entry, UInt32 start, UInt32 max, void* list, UInt32* count),               \
      (entry, start, max, list, count))                                                                       \
    X(SetMediaName, 50, (UInt8 charCode, const char* name), (charCode, name))                                 \
    X(GetMediaName, 51, (UInt8 * charCode, char* name), (charCode, name))                                     \
    X(GetMediaStatus, 53, (hdAvcIfo_MediaStatus * status), (status))                                          \
    X(GetEnableFuncTbl, 54, (UInt32 * table), (table))                                                        \
    X(GetTitleCntOfResolution, 55, (UInt32 category, UInt32 resolution, UInt32* count),                       \
      (category, resolution, count))                                                                          \
    X(CheckSalvageStatus, 78,                                                                                 \
      (dfs_If * fileSystem, UInt32 mediaType, bool* needSalvage, bool* needRestartRestructure, bool* needReload), \
      (fileSystem, mediaType, needSalvage, needRestartRestructure, needReload))                               \
    X(GetBuildDisableInfo, 83, (UInt32 * flags), (flags))                                                     \
    X(GetTitleInfo, 112, (UInt32 word1, UInt32 word2, hdAvcIfo_TitleInfo* info), (word1, word2, info))        \
    X(IsNeedRepair, 208, (bool* need), (need))                                                                \
    X(GetRepairState, 220, (UInt32 * state), (state))                                                         \
    X(CheckRepairState, 221, (bool* need), (need))                                                            \
    X(GetCurrentFinalizeStep, 227, (UInt32 * step, UInt32* cancelled), (step, cancelled))
