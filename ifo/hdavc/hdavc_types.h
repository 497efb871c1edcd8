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

// One entry-point unit as the stream writer reports it (45 kHz times, source packets).
struct hdAvcIfo_EpRecord {
    UInt32 startTime;
    UInt32 endTime;
    UInt32 iPictureTime;
    UInt32 size;
    UInt32 iPictureEnd;
    UInt32 videoOffset = 0;  // packets from the unit's start to its I picture's first
};

// What the stream writer reports with each batch of units for a seamless join of the next
// recording (its recording unit's end values): the decoder buffers' fill (video, audio, the
// target and guaranteed VBR buffers), the end time stamps' low 32 bits (video PTS, audio
// PTS, video DTS, SCR base) and the SCR extension, then bit 32 of the four time stamps in
// bits 0..3 of `timeBit32` (in that order); padded to 40 bytes.
struct hdAvcIfo_SeamlessRecord {
    UInt32 videoBuffer, audioBuffer, targetVbrBuffer, guaranteedVbrBuffer;
    UInt32 videoEndPts, audioEndPts, videoEndDts, scrBase, scrExtension;
    UInt8 timeBit32;
    UInt8 reserved[3];
};
static_assert(sizeof(hdAvcIfo_SeamlessRecord) == 40, "the seamless record is 40 bytes");

// The local date and time a recording's units were made, as the writer hands them with
// the units: the time difference to UTC in minutes, the date and time, daylight saving.
struct hdAvcIfo_RecDateTime {
    Int16 timeZone;
    UInt16 year;
    UInt8 month, day, hour, minute, second;
    UInt8 dst;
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

// A chapter's face with every field: the time offset from the chapter's start (90 kHz, high
// word first), the box, the thumbnail reference, score, expression bytes and priority.
struct hdAvcIfo_DetectedFaceInfoEx {
    UInt32 timeOffset[2];
    UInt16 y, x, height, width;
    UInt16 thumbnailRef;
    Int32 score;
    UInt8 smileAttribute;
    UInt8 reserved[3];
    UInt8 priority;
};

// The face general information of a chapter.
struct hdAvcIfo_FaceGeneralInfo {
    UInt8 reserved[15];
    UInt8 flags;  // 0x01 time offset, 0x02 position and size, 0x04 thumbnail, 0x08 score, ...
    UInt32 timeScale;
    UInt16 numOfFaces;
    UInt8 engineInfo[16];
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
// A flash journal written for another recording device (a card's other layout).
constexpr UInt32 kOtherRecordingDevice = 0xa0810008;
constexpr UInt32 kNoEntry = 0xa0810004;
constexpr UInt32 kNotFound = 0xa0810005;
constexpr UInt32 kCancelled = 0xa0f30001;

constexpr UInt32 kInsListKind = 3;  // the instance list of hdAvcIfo_If objects
constexpr UInt32 kDeviceTypeCount = 6;
// Labels of the device types 0..5 in the logs.
extern const char* const kDeviceLabels[kDeviceTypeCount];
inline const char* DeviceLabel(UInt32 type) { return type < kDeviceTypeCount ? kDeviceLabels[type] : "UNKNOWN"; }
}  // namespace hdavc

// The recording attribute of a disc menu.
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
// Each menu page's picture time (90 kHz; the clock's extension in 27 MHz; the page's first
// arrival stamp).
struct hdAvcIfo_MenuPictureTime {
    UInt32 videoPts, videoDts, scrBase, scrExtension, arrivalTime;
};

// What the stream writer and its multiplexer are set up with for the next recording: the
// stream's PIDs (0xFFFF for no graphics stream), its picture size, the frame-rate code
// (2 for 25, 3 for 29.97), the graphics room, the decoder buffer values of a seamless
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

// A resume or interrupt position of a disc build or a division: valid, the play items
// after the chapter's first, a time (45 kHz).
struct DubbingPosition {
    UInt8 b_isValid;
    UInt16 PIOffset;
    UInt32 time;
};

// The limits of a destination disc of a build: directories, files and bytes of its files.
struct avchd_disc_limits {
    UInt32 dirCount;
    UInt32 fileCount;
    UInt64 totalFileSize;
};

// What a disc build will write, for the time estimate of a dubbing: the time of the
// database files (ms), the stream files and their bytes.
struct hdAvcIfo_DubProgressInfo {
    UInt32 dbWriteTime;
    UInt32 streamCount;
    UInt64 totalStreamSize;
};

// The database files a flush would write now: the changed files and their sizes, their
// backup copies, and the menu pages a finalization would add.
struct hdAvcIfo_UnwrittenFileInfo {
    UInt32 unwrittenFileCount;
    UInt32 unwrittenFileSize;
    UInt32 backupFileCount;
    UInt32 backupFileSize;
    UInt32 totalMenuPageCount;
};

// A chapter's video as the information object tells it: coding profile (0 high, 1 main, 2
// other), level (0 3, 1 3.1, 2 3.2, 3 4, 4 4.1, 5 other), frame rate (0 23.976, 1 24, 2 25,
// 3 29.97, 4 50, 5 59.94, 0xff unknown), picture size, aspect (0 4:3, 1 16:9, 3 other) and
// picture type (0 interlaced, 1 progressive, 0xff unknown).
struct hdAvcIfo_ChapterVideoAttr {
    UInt8 codingProfile;
    UInt8 codingLevel;
    UInt8 frameRate;
    UInt16 horizontal;
    UInt16 vertical;
    UInt8 aspectRatio;
    UInt8 pictureType;
};

// A chapter's first audio stream: present, its type (0 AC-3, 1 LPCM, 0xff other), its
// sampling rate in kHz and its channels (0 mono, 1 stereo, 2 multi-channel, 3 other or none).
struct hdAvcIfo_ChapterAudioAttr {
    UInt8 exists;
    UInt8 typeOfAudio;
    UInt32 samplingRate;
    Int32 channels;
};

// A resume record as the API takes it: the entry id, then the front end's resume information.
struct hdAvcIfo_EntryResumeInfo {
    pub_EntryId::EntryId entry;
    hdAvcIfo_ResumeInfo resume;
};

// The records the database fills for the copy and thumbnail filters above it.

// What the database's GetNextDubbingContentInfo fills for one content.
struct HdAvcContentCopyRecord {
    pub_EntryId::EntryId entry;
    UInt32 last;  // 1: the last content of the copy (8 bits used)
    UInt32 dubbingMode;
    UInt8 copyInfo[72];
    UInt8 copyInfo2[64];  // its twelfth word: the 20-byte items written into the work area
    UInt32 dstPlayList;
    UInt32 dstMark;
    UInt64 dstPlayListDuration;
    UInt8 copyInfo3[16];
    UInt32 copyInfo4;
    UInt8* workArea;  // set by the reader before the call
};

// The database's GPS and marking summaries of a content (the info of GetGpsComInfo and
// GetMarkingComInfo).
struct HdAvcGpsComInfo {
    UInt8 present;
    UInt32 count;
    UInt32 value;
    UInt8 common[136];
};
struct HdAvcMarkingComInfo {
    UInt32 count;
    UInt32 value;
};

// What GetPlayThumbnailInfo is given besides the entry, and fills: the thumbnail reader's
// request (mode, the name's room, kind, size, the name, the read buffer, the picture's
// width, height and aspect code, the content-information record of kContentInfoSize bytes).
struct HdAvcThumbnailRequest {
    static constexpr UInt32 kContentInfoSize = 256;

    UInt32 mode;
    UInt32 textLength;
    UInt32 kind;
    UInt32 size;
    char* text;
    void* thumbnail;
    UInt32 width, height, aspect;
    void* contentInfo;
};

// The operation tables: X(name, command number, default line, parameters, arguments). The
// default line is the line the default class's error record carries for the operation
// (its slot in the sequence interface); the command number is the API's.

// The operations that the common sequence hands unchanged to the library core and on to
// the front-end command of the same name with "Cmd". The API wraps each as a guarded call.
#define HDAVC_FORWARDED_OPS(X)                                                                  \
    X(Unload, 1, 82, (UInt32 mode), (mode))                                                     \
    X(Restructure, 5, 132, (), ())                                                              \
    X(PowerOff, 6, 156, (), ())                                                                 \
    X(Flush, 7, 171, (UInt32 value), (value))                                                   \
    X(ChkAndUpdateFlash, 8, 208, (), ())                                                        \
    X(ChangeSector, 12, 235, (), ())                                                            \
    X(SetTvSystemOfDevice, 48, 252, (UInt32 system), (system))                                  \
    X(SetProductName, 49, 266, (const char* name), (name))                                      \
    X(GetFormatTime, 52, 310, (UInt32* time), (time))                                           \
    X(GetRecFrameInfo, 59, 432, (UInt32* duration, UInt32* rate), (duration, rate))             \
    X(GetRestructureTime, 72, 582, (UInt32* time), (time))                                      \
    X(SetVirtualVideoResolution, 77, 616, (UInt32 resolution), (resolution))                    \
    X(GetBuildDisableInfo, 83, 768, (UInt32* flags), (flags))                                   \
    X(GetPoweroffInfo, 84, 782, (bool* writeNeeded), (writeNeeded))                             \
    X(OpenPBFile, 96, 1022, (), ())                                                             \
    X(ClosePBFile, 97, 1034, (), ())                                                            \
    X(FlushFileInfo, 103, 1161, (), ())                                                         \
    X(ReservePhotoMovieResource, 61, 536, (UInt32 amount), (amount))                            \
    X(SetRecAttribute, 144, 1249, (const hdAvcIfo_RecAttribute* attribute), (attribute))        \
    X(GetRecInformation, 145, 1263, (hdAvcIfo_RecInformation* info), (info))                  \
    X(CheckHRecEnable, 149, 1319, (UInt8* enable), (enable))                                    \
    X(ChangeRecFile, 154, 1388, (UInt32* handle), (handle))                                     \
    X(GetRemainFaceCount, 156, 1435, (UInt32* count), (count))                                  \
    X(MovieRecReady, 146, 1275, (), ())                                                         \
    X(CloseRecFile, 148, 1305, (UInt32 flushClipInfo, UInt32 flushDb), (flushClipInfo, flushDb)) \
    X(GetBuildInterruptPosition, 169, 797, (UInt8* interrupted, void* position), (interrupted, position)) \
    X(WriteDatabaseFiles, 229, 144, (), ())

// Bool queries: the sequence answers a bool that the API stores into its output; their
// default is false. X(name, command number, whether the API clears the output first).
#define HDAVC_BOOL_OPS(X)                  \
    X(IsNeedRestructure, 65, true)         \
    X(IsNeedRestartRestructure, 66, true)  \
    X(IsBackupFailed, 67, false)           \
    X(IsExistDBStructure, 68, true)        \
    X(UnWrittenDataExist, 69, false)       \
    X(IsNeedReloadMedia, 85, true)

// Operations that the plain and the AV-index sequences carry out themselves; the API of
// each is written out by hand (guard kinds and output clearing differ).
#define HDAVC_SEQUENCE_OWN_OPS(X)                                                                           \
    X(Load, 0, 68, (dfs_If * fileSystem, UInt32 mediumClass, UInt32 mediaType), (fileSystem, mediumClass, mediaType)) \
    X(Recovery, 3, 108, (), ())                                                                             \
    X(Salvage, 4, 120, (), ())                                                                              \
    X(SetCancelFlag, 9, 183, (), ())                                                                        \
    X(ClrCancelFlag, 10, 195, (), ())                                                                       \
    X(GetTitleCnt, 55, 353, (UInt32 * count, UInt32 kind), (count, kind))                                   \
    X(GetChapterCnt, 56, 401, (UInt32 category, UInt32 groupId, UInt32* count), (category, groupId, count)) \
    X(IsNeedRecovery, 63, 2443, (bool* need), (need))                                                       \
    X(IsNeedSalvage, 64, 2429, (bool* need), (need))                                                        \
    X(GetDubbingTime, 189, 1709, (UInt32 * a, UInt32* b, UInt32* c, UInt32* d), (a, b, c, d))              \
    X(LoadSecondaryMedia, 164, 1521, (dfs_If * fileSystem, UInt32 deviceType, UInt32 mediaType, void* param), \
      (fileSystem, deviceType, mediaType, param))                                                           \
    X(BeginCopyChapter, 192, 1987, (), ())                                                                  \
    X(ExecCopyChapter, 193, 2000, (), ())                                                                   \
    X(EndCopyChapter, 194, 2014, (UInt32 result), (result))                                                 \
    X(BeginMoveChapter, 195, 2027, (), ())                                                                  \
    X(ExecMoveChapter, 196, 2040, (), ())                                                                   \
    X(EndMoveChapter, 197, 2054, (UInt32 result), (result))                                                 \
    X(BeginDeleteChapter, 200, 2066, (), ())                                                                \
    X(ExecDeleteChapter, 201, 2078, (), ())                                                                 \
    X(EndDeleteChapter, 202, 2092, (UInt32 result), (result))                                               \
    X(BeginProtectChapter, 205, 2104, (), ())                                                               \
    X(ExecProtectChapter, 206, 2118, (UInt8 protect), (protect))                                            \
    X(BuildEntryIdList, 0, 2145, (), ())                                                                         \
    X(SplitEntryId, 0, 2619,                                                                                \
      (const pub_EntryId::EntryId* entry, UInt32* category, UInt32* group, UInt32* contentId),             \
      (entry, category, group, contentId))

// API operations that the default class refuses and whose outputs the API clears before it
// tries the guard, so that a refused call leaves no answer of an earlier one behind.
#define HDAVC_API_CLEARED_OPS(X)                                                                            \
    X(GetDemoContentInfo, 124, 847, (UInt8 * exists), (exists))                                             \
    X(IsNeedRepair, 208, 2458, (bool* need), (need))                                                        \
    X(GetRepairState, 220, 2472, (UInt32 * state), (state))                                                 \
    X(CheckRepairState, 221, 2486, (bool* need), (need))                                                    \
    X(GetSalvageInfo, 216, 2599, (bool* needSalvage, bool* needRegister), (needSalvage, needRegister))

// API operations that the default class refuses and the API wraps as guarded calls; the
// sequences override those they carry out.
#define HDAVC_API_DEFAULT_OPS(X)                                                                              \
    X(RenameDirectory, 11, 223, (dfs_If * fileSystem, UInt32 mode), (fileSystem, mode))                      \
    X(GetRenameDirTime, 73, 602, (dfs_If * fileSystem, UInt32 mode, UInt32* time), (fileSystem, mode, time)) \
    X(SetMediaName, 50, 281, (UInt8 charCode, const char* name), (charCode, name))                           \
    X(GetMediaName, 51, 296, (UInt8 * charCode, char* name), (charCode, name))                               \
    X(GetMediaStatus, 53, 324, (hdAvcIfo_MediaStatus * status), (status))                                    \
    X(GetTitleInfo, 112, 385, (UInt32 word1, UInt32 word2, hdAvcIfo_TitleInfo* info), (word1, word2, info))  \
    X(GetContentDuration, 116, 416, (const pub_EntryId::EntryId* entry, UInt64* duration), (entry, duration)) \
    X(GetUnwrittenFileInfo, 70, 498, (void* info), (info))                                                    \
    X(ResumeInfoToPlayPosition, 71, 566,                                                                      \
      (const hdAvcIfo_EntryResumeInfo* resume, pub_EntryId::EntryId* entry), (resume, entry))                \
    X(CheckSalvageStatus, 78, 634,                                                                            \
      (dfs_If * fileSystem, UInt32 mediaType, bool* needSalvage, bool* needRestartRestructure, bool* needReload), \
      (fileSystem, mediaType, needSalvage, needRestartRestructure, needReload))                               \
    X(GetStreamFullPathStr, 79, 651, (UInt32 fileNumber, UInt32 kind, char* path), (fileNumber, kind, path)) \
    X(GetDetectedFaceCount, 80, 666, (const pub_EntryId::EntryId* entry, UInt32* count), (entry, count))      \
    X(GetDetectedFaceInfo, 81, 682, (const pub_EntryId::EntryId* entry, UInt32 face, void* info), (entry, face, info)) \
    X(GetFaceGeneralInfo, 82, 715, (const pub_EntryId::EntryId* entry, void* info), (entry, info))            \
    X(GetPlayThumbnailInfo, 119, 754, (const pub_EntryId::EntryId* entry, void* info), (entry, info))        \
    X(GetNextEntryId, 122, 816, (const pub_EntryId::EntryId* current, UInt32 direction, pub_EntryId::EntryId* next), \
      (current, direction, next))                                                                             \
    X(GetEditDivideInfo, 123, 833, (const pub_EntryId::EntryId* entry, UInt8* divisible), (entry, divisible)) \
    X(GetGpsBasicInfo, 125, 865, (const pub_EntryId::EntryId* entry, void* info), (entry, info))              \
    X(GetGpsComInfo, 126, 883, (const pub_EntryId::EntryId* entry, void* info), (entry, info))                \
    X(GetGpsInfo, 127, 899, (const pub_EntryId::EntryId* entry, UInt32 number, void* info), (entry, number, info)) \
    X(GetGpsInfoList, 89, 917,                                                                                \
      (const pub_EntryId::EntryId* entry, UInt32 start, UInt32 max, void* list, UInt32* count),               \
      (entry, start, max, list, count))                                                                       \
    X(GetMarkingComInfo, 132, 933, (const pub_EntryId::EntryId* entry, void* info), (entry, info))            \
    X(GetMarkingCount, 130, 948, (const pub_EntryId::EntryId* entry, UInt32* count), (entry, count))          \
    X(GetMarkingList, 131, 968,                                                                               \
      (const pub_EntryId::EntryId* entry, UInt32 start, UInt32 max, void* list, UInt32* count),               \
      (entry, start, max, list, count))                                                                       \
    X(GetContentDurationList, 183, 987, (UInt32 category, UInt32 start, void* list, UInt32* count),          \
      (category, start, list, count))                                                                         \
    X(GetDateContentsCountList, 184, 1006, (UInt32 category, UInt32 start, void* list, UInt32* count),       \
      (category, start, list, count))                                                                         \
    X(SetPBAttribute, 98, 1059,                                                                               \
      (UInt32 pbType, UInt32 codingType, Int32 skipFrame, UInt32 noSkipEp, const pub_EntryId::EntryId* entry,  \
       Int32 startPoint, UInt32 flags, const pub_EntryId::EntryId* endEntry, Int32 endPoint),                 \
      (pbType, codingType, skipFrame, noSkipEp, entry, startPoint, flags, endEntry, endPoint))                \
    X(SetRsmAttribute, 99, 1079,                                                                              \
      (UInt32 pbType, UInt32 codingType, Int32 skipFrame, UInt32 noSkipEp, const hdAvcIfo_EntryResumeInfo* resume, \
       Int32 epOffset),                                                                                       \
      (pbType, codingType, skipFrame, noSkipEp, resume, epOffset))                                            \
    X(SetThumbnailPBAttribute, 100, 1094, (const pub_EntryId::EntryId* entry, UInt64 startTimeOffset),       \
      (entry, startTimeOffset))                                                                               \
    X(SetFacePBAttribute, 101, 1109, (const pub_EntryId::EntryId* entry, UInt32 face), (entry, face))         \
    X(SetTimeOffsetPBAttribute, 158, 1129,                                                                    \
      (UInt32 codingType, Int32 skipFrame, UInt32 noSkipEp, const pub_EntryId::EntryId* entry, UInt64 startOffset, \
       UInt8 playLastEp),                                                                                     \
      (codingType, skipFrame, noSkipEp, entry, startOffset, playLastEp))                                      \
    X(ChgPBAttribute, 102, 1149,                                                                              \
      (UInt32 codingType, Int32 skipFrame, UInt32 noSkipEp, const hdAvcIfo_EntryResumeInfo* resume, Int32 offset), \
      (codingType, skipFrame, noSkipEp, resume, offset))                                                      \
    X(GetResumeInfo, 104, 1175, (hdAvcIfo_EntryResumeInfo * record), (record))                                \
    X(GetChapterVideoResolution, 120, 1192, (const pub_EntryId::EntryId* entry, UInt16* width, UInt16* height), \
      (entry, width, height))                                                                                 \
    X(OpenRecFile, 147, 1290, (UInt32 flag, UInt32* handle), (flag, handle))                                  \
    X(GetPgStream, 153, 1374, (UInt32 a, UInt32 b, UInt32 c, void* stream, UInt32* size), (a, b, c, stream, size)) \
    X(CreateDubbingInfoList, 172, 1492, (void* pool, UInt32 poolSize), (pool, poolSize))                      \
    X(DestroyDubbingInfoList, 173, 1504, (), ())                                                              \
    X(UnloadSecondaryMedia, 165, 1536, (UInt32 mode, bool error), (mode, error))                              \
    X(AddDubbingContent, 174, 1551, (const pub_EntryId::EntryId* entry, UInt32 position), (entry, position))  \
    X(AddBackupDubbingContent, 175, 1563, (), ())                                                             \
    X(DeleteDubbingContent, 185, 1577, (UInt32 position), (position))                                         \
    X(CheckDubbingContents, 186, 1598,                                                                        \
      (UInt32 dbAlign, UInt32 streamAlign, const void* limits, bool* all, bool* divide, UInt32* factor),      \
      (dbAlign, streamAlign, limits, all, divide, factor))                                                    \
    X(BeginBuildAvchd, 160, 1610, (), ())                                                                     \
    X(ExecBuildAvchd, 161, 1624, (UInt32 count), (count))                                                     \
    X(EndBuildAvchd, 162, 1640, (bool success, bool cancel, UInt32 count), (success, cancel, count))          \
    X(CheckRequiredCountOfMedia, 187, 1657, (UInt32 dbAlign, UInt32 streamAlign, const void* limits, UInt32* count), \
      (dbAlign, streamAlign, limits, count))                                                                  \
    X(UpdateDubbingEndPosition, 218, 1675, (bool success, bool cancel, UInt32 count), (success, cancel, count)) \
    X(SetDiffDubbedInfoToMediaEnd, 219, 1723, (), ())                                                         \
    X(GetDubbingBreakPoint, 168, 1742,                                                                        \
      (const char* name, UInt32 start, UInt32 current, UInt32 total, UInt32* breakCount, UInt32* padding),    \
      (name, start, current, total, breakCount, padding))                                                     \
    X(GetNextDubbingFileInfo, 190, 1756, (void* info), (info))                                                \
    X(GetNextDubbingContentInfo, 191, 1771, (void* info, void* thumbnail), (info, thumbnail))                 \
    X(DivideChapter, 198, 1845, (const hdAvcIfo_EntryResumeInfo* divide, pub_EntryId::EntryId* created),      \
      (divide, created))      \
    X(CombineChapter, 199, 1860, (const pub_EntryId::EntryId* entry), (entry))                                \
    X(BeginMakeHighlightPL, 176, 1895, (void* buffer, UInt32 size), (buffer, size))                           \
    X(AddHighlightScene, 177, 1914, (const pub_EntryId::EntryId* entry, UInt64 offset, UInt32 duration),      \
      (entry, offset, duration))                                                                              \
    X(SetEffectInfo, 178, 1930, (const pub_EntryId::EntryId* entry, const void* start, const void* end),      \
      (entry, start, end))                                                                                    \
    X(EndMakeHighlightPL, 179, 1943, (), ())                                                                  \
    X(ClearHighlightPL, 180, 1956, (), ())                                                                    \
    X(BeginRepair, 209, 2501, (UInt32 mode, UInt32* count), (mode, count))                                    \
    X(GetRepairTime, 210, 2517, (UInt32 mode, UInt32* time, UInt32* second), (mode, time, second))            \
    X(ExecRepair, 211, 2530, (), ())                                                                          \
    X(GetNeedRegisterCount, 215, 2544, (UInt32 * count), (count))                                             \
    X(GetNextRegisterContent, 212, 2558, (pub_EntryId::EntryId * entry), (entry))                             \
    X(RegisterContent, 213, 2572, (const void* thumbnail), (thumbnail))                                       \
    X(EndRepair, 214, 2584, (), ())

// The disc-menu and finalize operations: the plain sequence hands each unchanged to the
// front-end command of its name; the API wraps each as a guarded call.
#define HDAVC_MENU_OPS(X)                                                                                     \
    X(SetMenuRecAttribute, 224, 2163, (const hdAvcIfo_MenuRecAttribute* attribute), (attribute))             \
    X(GetFinalizeTime, 225, 2177, (UInt32 * time), (time))                                                    \
    X(GetMakeMenuTime, 241, 2191, (UInt32 * time), (time))                                                    \
    X(GetMenuRecInformation, 226, 2205, (void* record), (record))                                             \
    X(GetCurrentFinalizeStep, 227, 2220, (UInt32 * step, UInt32* cancelled), (step, cancelled))              \
    X(GetMenuProgressInformation, 228, 2234, (void* record), (record))                                        \
    X(BeginFinalize, 230, 2246, (), ())                                                                       \
    X(CancelFinalize, 231, 2258, (), ())                                                                      \
    X(EndFinalize, 232, 2273, (void* address, UInt32 size), (address, size))                                  \
    X(RestartFinalize, 233, 2285, (), ())                                                                     \
    X(GetMenuPageInformation, 235, 2301, (UInt32 page, void* record), (page, record))                         \
    X(GetMenuRecPictureTime, 236, 2317, (UInt32 page, void* record), (page, record))                          \
    X(GetMenuGraphicsStream, 237, 2333, (UInt32 page, void* buffer), (page, buffer))                          \
    X(OpenMenuRecFile, 238, 2348, (UInt32 * handle), (handle))                                                \
    X(CloseMenuRecFile, 239, 2363, (UInt32 value), (value))                                                   \
    X(AddMenuPageInfo, 240, 2379, (const void* pages, UInt32 count), (pages, count))

// Queries that the API answers without the guard (only its trace records): they run while
// a long operation holds the guard.
#define HDAVC_API_UNGUARDED_OPS(X)                                                             \
    X(GetEnableFuncTbl, 54, 338, (UInt32 * table), (table))                                                 \
    X(GetTitleCntOfResolution, 55, 369, (UInt32 category, UInt32 resolution, UInt32* count),  \
      (category, resolution, count))                                                                 \
    X(RegisterContent, 213, 1457,                                                                           \
      (const void* content, const void* thumbnail, UInt32 faceCount, const void* faceParam, const void* faces, \
       UInt32 gpsCount, const void* gps, UInt32 markingCount, const void* markings),                        \
      (content, thumbnail, faceCount, faceParam, faces, gpsCount, gps, markingCount, markings))
