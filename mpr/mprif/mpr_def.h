// The media core's public numbering: its own result codes (MPR::ErrCd), the result codes
// the flat API hands to the application (MPR_MOV_ER_*, MPR_AVI_ER_*), the command and event
// ids that travel between the application, the interface, the feature core and the media
// managers, and the feature core's status values.
#pragma once

#include "mpr/utils/mpr_types.h"

namespace MPR {

typedef UInt32 ErrCd;

constexpr ErrCd ER_OK = 0;
constexpr ErrCd ER_KERNEL = 1;
constexpr ErrCd ER_DRIVER = 2;
constexpr ErrCd ER_MALLOC = 3;
constexpr ErrCd ER_AVCON = 4;
constexpr ErrCd ER_INVALID_PARAM = 5;
constexpr ErrCd ER_NOT_SUPPORT = 6;
constexpr ErrCd ER_ID_FULL = 7;
constexpr ErrCd ER_INTERNAL = 8;
constexpr ErrCd ER_CANNOT_ACCEPT = 9;
constexpr ErrCd ER_SEQUENCE = 10;
constexpr ErrCd ER_CANCELED = 11;
constexpr ErrCd ER_PLAY_FAILED = 12;
constexpr ErrCd ER_PLAY_STILL_ALT = 13;
constexpr ErrCd ER_FAILED = 26;
constexpr ErrCd ER_DRIVE = 27;
constexpr ErrCd ER_MEDIUM = 28;
constexpr ErrCd ER_NO_MEDIUM = 29;
constexpr ErrCd ER_DISC_FULL = 30;
constexpr ErrCd ER_MEDIA_FULL = 31;
constexpr ErrCd ER_QUEUE_FULL = 32;
constexpr ErrCd ER_FILE_FULL = 33;
constexpr ErrCd ER_STREAM_END = 34;
constexpr ErrCd ER_STREAM_TOP = 35;
constexpr ErrCd ER_HWDEC_FAILED = 36;
constexpr ErrCd ER_SWDEC = 37;
constexpr ErrCd ER_TOO_SMALL_SIZE = 38;
constexpr ErrCd ER_UNRECOGNIZED = 39;
constexpr ErrCd ER_WRITE_PROTECTED = 40;
constexpr ErrCd ER_ENTRY_INDEX = 41;
constexpr ErrCd ER_NO_EXIST = 42;
constexpr ErrCd ER_DELETE_FAILED = 43;
constexpr ErrCd ER_DISABLED = 44;
constexpr ErrCd ER_LIST_NOT_FOUND = 45;
constexpr ErrCd ER_NEXT_NOT_FOUND = 46;
constexpr ErrCd ER_APP_FORMAT = 47;
constexpr ErrCd ER_BUSY = 48;
constexpr ErrCd ER_OVER_MAX = 49;
constexpr ErrCd ER_UNSUPPORTED_MEDIUM = 50;
constexpr ErrCd ER_UNIDENTIFIED_DATA_MEDIUM = 51;
constexpr ErrCd ER_TIMEOUT = 53;
constexpr ErrCd ER_ACCESS = 54;
constexpr ErrCd ER_HARDWARE = 55;
constexpr ErrCd ER_TIME_MAX = 56;
constexpr ErrCd ER_DECODE_FAILED = 58;
constexpr ErrCd ER_NEED_STOP = 59;
constexpr ErrCd ER_DEVICE_NOT_ACCESSIBLE = 60;
constexpr ErrCd ER_OBSERVE_FORMAT = 61;
constexpr ErrCd ER_NEED_CONTINUE = 62;
constexpr ErrCd ER_NEED_SALVAGE = 63;
constexpr ErrCd ER_WRITE_STILL_FAILED = 64;
constexpr ErrCd ER_NOTSAME_MEDIA_ID = 70;
constexpr ErrCd ER_UNCONFORM = 0x100;
constexpr ErrCd ER_NO_AVI_THUMBNAIL = 0x101;
constexpr ErrCd ER_AVI_FORMAT = 0x102;
constexpr ErrCd ER_ALL_CONTENT_UNCONFORM = 0x103;
constexpr ErrCd ER_AVI_MEDIUM_FULL = 0x104;
constexpr ErrCd ER_AVI_SAME_NAME = 0x105;  // no printed name
constexpr ErrCd ER_CANNOT_CREATE = 0x106;  // no printed name
constexpr ErrCd ER_ACCESS_DENIED = 0x1000;
constexpr ErrCd ER_DISC_CORRUPT = 0x1002;
constexpr ErrCd ER_WRITE_VERIFY_ERROR = 0x1011;
constexpr ErrCd ER_DISC_ACCESS = 0x1013;

// Codec, resolution and the other enumerations the interface hands to the core.
typedef UInt32 CodecType;
typedef UInt32 VResolution;
typedef UInt32 VAspect;  // 0 normal (4:3), 1 wide (16:9)
typedef UInt32 RepairType;
typedef UInt32 DeviceType;
typedef UInt32 ManageType;

}  // namespace MPR

// Results of the MprMov_ entries.
enum : UInt32 {
    MPR_MOV_ER_OK = 0,
    MPR_MOV_ER_KERNEL,
    MPR_MOV_ER_DRIVER,
    MPR_MOV_ER_MALLOC,
    MPR_MOV_ER_AVCON,
    MPR_MOV_ER_INVALID_PARAM,
    MPR_MOV_ER_NOT_SUPPORT,
    MPR_MOV_ER_ID_FULL,
    MPR_MOV_ER_INTERNAL,
    MPR_MOV_ER_CANNOT_ACCEPT,
    MPR_MOV_ER_SEQUENCE,
    MPR_MOV_ER_CANCELED,
    MPR_MOV_ER_PLAY_FAILED,
    MPR_MOV_ER_FAILED,
    MPR_MOV_ER_DRIVE,
    MPR_MOV_ER_MEDIUM,
    MPR_MOV_ER_NO_MEDIUM,
    MPR_MOV_ER_DISC_FULL,
    MPR_MOV_ER_MEDIA_FULL,
    MPR_MOV_ER_QUEUE_FULL,
    MPR_MOV_ER_FILE_FULL,
    MPR_MOV_ER_STREAM_END,
    MPR_MOV_ER_STREAM_TOP,
    MPR_MOV_ER_HWDEC_FAILED,
    MPR_MOV_ER_SWDEC,
    MPR_MOV_ER_TOO_SMALL_SIZE,
    MPR_MOV_ER_UNRECOGNIZED,
    MPR_MOV_ER_WRITE_PROTECTED,
    MPR_MOV_ER_ENTRY_INDEX,
    MPR_MOV_ER_NO_EXIST,
    MPR_MOV_ER_DELETE_FAILED,
    MPR_MOV_ER_DISABLED,
    MPR_MOV_ER_LIST_NOT_FOUND,
    MPR_MOV_ER_NEXT_NOT_FOUND,
    MPR_MOV_ER_APP_FORMAT,
    MPR_MOV_ER_BUSY,
    MPR_MOV_ER_OVER_MAX,
    MPR_MOV_ER_UNSUPPORTED_MEDIUM,
    MPR_MOV_ER_UNIDENTIFIED_DATA_MEDIUM,
    MPR_MOV_ER_SCRAMBLE,
    MPR_MOV_ER_TIMEOUT,
    MPR_MOV_ER_ACCESS,
    MPR_MOV_ER_HARDWARE,
    MPR_MOV_ER_TIME_MAX,
    MPR_MOV_ER_DECODE_FAILED = 45,
    MPR_MOV_ER_NEED_STOP,
    MPR_MOV_ER_DEVICE_NOT_ACCESSIBLE,
    MPR_MOV_ER_OBSERVE_FORMAT,
    MPR_MOV_ER_NOTSAME_MEDIA_ID,
    MPR_MOV_ER_NEED_SALVAGE,
};

// Results of the MprAvi_ entries.
enum : UInt32 {
    MPR_AVI_ER_OK = 0,
    MPR_AVI_ER_INTERNAL,
    MPR_AVI_ER_CANNOT_ACCEPT,
    MPR_AVI_ER_SEQUENCE,
    MPR_AVI_ER_INVALID_PARAM,
    MPR_AVI_ER_MALLOC,
    MPR_AVI_ER_KERNEL,
    MPR_AVI_ER_NOT_SUPPORT,
    MPR_AVI_ER_FAILED,
    MPR_AVI_ER_DRIVE,
    MPR_AVI_ER_MEDIUM,
    MPR_AVI_ER_ACCESS,
    MPR_AVI_ER_UNRECOGNIZED,
    MPR_AVI_ER_DISC_CORRUPT,
    MPR_AVI_ER_WRITE_VERIFY_ERROR,
    MPR_AVI_ER_NO_MEDIUM,
    MPR_AVI_ER_AVI_FORMAT,
    MPR_AVI_ER_AVI_MEDIUM_FULL,
    MPR_AVI_ER_AVI_SAME_NAME_EXIST,
    MPR_AVI_ER_CANNOT_CREATE,
};

// Command and event ids.
namespace MprId {
// feature-core commands; a command's completion comes back under its own id
constexpr UInt32 kCmdNone = 0x40000000;
constexpr UInt32 kSalvage = 0x40000001;
constexpr UInt32 kRestore = 0x40000002;
constexpr UInt32 kFormat = 0x40000003;
constexpr UInt32 kSuspend = 0x40000004;
constexpr UInt32 kResume = 0x40000005;
constexpr UInt32 kEnterMovieRec = 0x40000006;
constexpr UInt32 kExitMovieRec = 0x40000007;
constexpr UInt32 kRecStart = 0x40000008;
constexpr UInt32 kRecStop = 0x40000009;
constexpr UInt32 kEnterMoviePb = 0x4000000A;
constexpr UInt32 kExitMoviePb = 0x4000000B;
constexpr UInt32 kPlayMp4Movie = 0x4000000C;
constexpr UInt32 kSeekPlayMp4Movie = 0x4000000D;
constexpr UInt32 kPlayAvcHdMovie = 0x4000000E;
constexpr UInt32 kSeekPlayAvcHdMovie = 0x4000000F;
constexpr UInt32 kPbStop = 0x40000010;
constexpr UInt32 kChangePbSpeed = 0x40000011;
constexpr UInt32 kDelete = 0x40000012;
constexpr UInt32 kProtect = 0x40000013;
constexpr UInt32 kBeginAviRepair = 0x40000014;
constexpr UInt32 kEndAviRepair = 0x40000015;
constexpr UInt32 kRepairAvi = 0x40000016;
constexpr UInt32 kExecMprUtility = 0x40000017;
constexpr UInt32 kCmdLast = kExecMprUtility;
// feature-core events
constexpr UInt32 kEventNull = 0x40008000;
constexpr UInt32 kEvtIssueSelfCheckCode = 0x40008001;
constexpr UInt32 kEvtClearSelfCheckCode = 0x40008002;
constexpr UInt32 kEvtFormatProgress = 0x40008003;
constexpr UInt32 kEvtInternalRecStop = 0x40008004;
constexpr UInt32 kEvtRecTime = 0x40008005;
constexpr UInt32 kEvtMovieRecRemain = 0x40008006;
constexpr UInt32 kEvtRecCreateContent = 0x40008007;
constexpr UInt32 kEvtStreamWriteComplete = 0x40008008;
constexpr UInt32 kEvtPbPresentationStart = 0x40008009;
constexpr UInt32 kEvtPbTime = 0x4000800A;
constexpr UInt32 kEvtChgEntryId = 0x4000800B;
constexpr UInt32 kEvtChgStreamAttr = 0x4000800C;
constexpr UInt32 kEvtInternalPbStop = 0x4000800D;
constexpr UInt32 kEvtAriDataSet = 0x4000800E;
constexpr UInt32 kEvtXvyccInfo = 0x4000800F;
constexpr UInt32 kEvtGpsInfo = 0x40008010;
constexpr UInt32 kEvtContentDeleted = 0x40008011;
constexpr UInt32 kEvtContentProtected = 0x40008012;
constexpr UInt32 kEvtRepairAviProgress = 0x40008013;
constexpr UInt32 kEvtLast = kEvtRepairAviProgress;
// media-manager commands
constexpr UInt32 kMount = 0x41000001;
constexpr UInt32 kUnmount = 0x41000002;
constexpr UInt32 kLoad = 0x41000003;
constexpr UInt32 kUnload = 0x41000004;
constexpr UInt32 kNotifyPullOutMedia = 0x41000005;
constexpr UInt32 kGetRestoreStatus = 0x41000006;
constexpr UInt32 kDisposeRestoreStatus = 0x41000007;
constexpr UInt32 kGetMp4ContentInfo = 0x41000008;
constexpr UInt32 kGetFormatTime = 0x41000009;
constexpr UInt32 kGetMovieRemain = 0x4100000A;
constexpr UInt32 kGetInhInfo = 0x4100000B;
constexpr UInt32 kGetMovieInhInfo = 0x4100000C;
constexpr UInt32 kGetMediaInfo = 0x4100000D;
constexpr UInt32 kGetMovieMediaInfo = 0x4100000E;
constexpr UInt32 kGetMovieAttributeInfo = 0x4100000F;
constexpr UInt32 kGetRepairInfo = 0x41000010;
constexpr UInt32 kGetMp4ContentDetailInfo = 0x41000011;
constexpr UInt32 kGetAvcHdContentDetailInfo = 0x41000012;
constexpr UInt32 kMMgrCmdLast = kGetAvcHdContentDetailInfo;
// media-manager events
constexpr UInt32 kEvtRecoveryStart = 0x41008001;
constexpr UInt32 kEvtRecoveryComplete = 0x41008002;
}  // namespace MprId

// Trace ids of the AV index operations (0x30000001 on in the order of the AV index name
// table; RegisterImportMP4Content, eighth in the table, has the last one).
namespace MprAviId {
constexpr UInt32 kAddBurstShotGrp = 0x30000001;
constexpr UInt32 kBreakupBurstShotGrp = 0x30000002;
constexpr UInt32 kRegisterDCFContent = 0x30000003;
constexpr UInt32 kRegisterImportDCFContent = 0x30000004;
constexpr UInt32 kRegisterMP4Content = 0x30000005;
constexpr UInt32 kSetContentsAttributeList = 0x30000006;
constexpr UInt32 kSetContentGpsRepresentativeInfo = 0x30000007;
constexpr UInt32 kRemoveRegisteredContents = 0x30000008;
constexpr UInt32 kFlushAVIndexFile = 0x30000009;
constexpr UInt32 kGetDateCount = 0x3000000A;
constexpr UInt32 kGetDateCountAndId = 0x3000000B;
constexpr UInt32 kGetGrpCategoryCount = 0x3000000C;
constexpr UInt32 kGetGrpCategoryCountAndId = 0x3000000D;
constexpr UInt32 kGetContentsCountByType = 0x3000000E;
constexpr UInt32 kGetFolderAttribute = 0x3000000F;
constexpr UInt32 kGetContentExistBitmap = 0x30000010;
constexpr UInt32 kGetBurstShotGrpCount = 0x30000011;
constexpr UInt32 kGetBurstShotGrpCountAndId = 0x30000012;
constexpr UInt32 kGetContentsCount = 0x30000013;
constexpr UInt32 kGetContentsCountAndId = 0x30000014;
constexpr UInt32 kGetContentsAttributeList = 0x30000015;
constexpr UInt32 kGetContentGpsRepresentativeInfo = 0x30000016;
constexpr UInt32 kGetContentThumbnailData = 0x30000017;
constexpr UInt32 kGetContentIdFromDcfNumber = 0x30000018;
constexpr UInt32 kGetDcfNumberFromContentId = 0x30000019;
constexpr UInt32 kGetContentIdFromEntryId = 0x3000001A;
constexpr UInt32 kGetEntryIdFromContentId = 0x3000001B;
constexpr UInt32 kGetBurstShotGrpContentsCount = 0x3000001C;
constexpr UInt32 kGetBurstShotGrpContentsCountAndId = 0x3000001D;
constexpr UInt32 kGetAVIndexStatus = 0x3000001E;
constexpr UInt32 kRegisterImportMP4Content = 0x3000001F;
}  // namespace MprAviId

// Feature-core status values.
namespace MprFeaStat {
constexpr UInt32 kInit = 1;
constexpr UInt32 kIdle = 2;
constexpr UInt32 kMRecStby = 3;
constexpr UInt32 kMRecRun = 4;
constexpr UInt32 kMPlayStby = 5;
constexpr UInt32 kMPlayRun = 6;
constexpr UInt32 kFormat = 7;
constexpr UInt32 kEdit = 8;
constexpr UInt32 kRecovery = 9;
constexpr UInt32 kSalvage = 10;
constexpr UInt32 kRepair = 11;
}  // namespace MprFeaStat

// The application's callback (and the core's): target id, event id, record, record size,
// the pointer given at registration.
typedef UInt32 (*MprCallbackFunc)(UInt32 tgtId, UInt32 eventId, void* data, UInt32 size, void* p_this);
