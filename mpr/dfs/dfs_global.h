// Types shared by every caller of dfs_If and every DFS back end: function identifiers,
// result codes, device kinds, open-mode bits, seek origins, directory entries and the
// volume information record.
#pragma once

#include <cstddef>

#include "mpr/utils/mpr_types.h"

namespace dfs {

// DFS function identifiers: the index of the function-name list.
enum FuncID : UInt32 {
    kAccess = 0, kChdir = 1, kChmod = 2, kChmodAll = 3, kClearCancelFlag = 4, kClose = 5, kCloseVMG = 6,
    kCloseVTS = 7, kCloseVXXItem = 8, kCutoff = 9, kDirectRead = 10, kDivide = 11, kFinalize = 12,
    kFindFirst = 13, kFindNext = 14, kFlush = 15, kFormat = 16, kFstat = 17, kGetDataSectionStartLsn = 19,
    kGetDeviceInfo = 20, kGetDirEntry = 21, kGetDirEntryCount = 22, kGetEmptyEntries = 23, kGetExtentInfo = 24,
    kGetFileLength = 25, kGetFinalizeTime = 26, kGetFormatTime = 27, kGetFreeSpaceSize = 28, kGetLayerNumber = 29,
    kGetPlusVRSpaceSize = 30, kGetQuickCreatableFileCount = 31, kGetRemainCalcParameters = 32,
    kGetSeamlessStatus = 33, kGetUnfinalizeTime = 34, kGetVFBackupSizeForCreateVTS = 35, kGetVolumeInfo = 36,
    kGetVXXLayout = 37, kGetwd = 38, kGetWriteDataInfo = 39, kGetWriteProtectInfo = 40, kGRecMount = 41,
    kInit = 42, kLink = 43, kMaintenanceSparingTable = 44, kMkdir = 45, kMount = 46, kMovieRecReady = 47,
    kOpen = 48, kOpenVMG = 49, kOpenVTS = 50, kOpenVXXItem = 51, kPrintLog = 52, kRead = 53,
    kRecoverFinalizeFault = 54, kRecovery = 55, kRemove = 56, kRemoveAll = 57, kRemoveVXXItem = 58,
    kRename = 59, kRestructure = 60, kRmdir = 61, kSalvage = 62, kSeek = 63, kSetApplicationMode = 64,
    kSetCancelFlag = 65, kSetDcfDirectoryName = 66, kSetFileTime = 67, kSetPlusVRMode = 68,
    kSetRemainWriteSectors = 69, kSetVolumeLabel = 70, kSetVXXParameter = 71, kSetWriteProtect = 72, kStat = 73,
    kTruncatePlusVRBupFiles = 74, kUnfinalize = 75, kUnmount = 76, kWrite = 77, kWriteAndFlush = 78,
    kWriteUDF102 = 79, kWriteVFBackupBaseData = 80, kGetHRecInfo = 81, kSetSeamlessFile = 82,
    kEnterMovieRec = 83, kExitMovieRec = 84, kGetApplicationMode = 85, kAdjustDividePoint = 86, kExpandMDP = 87,
    kSetDubbingStatus = 88, kGetAlignmentSize = 89, kMkpath = 90, kGetEfficFileAccessAlignSize = 91,
    kDestroyBackup = 92, kDestroyAppendData = 93, kSetLastSeamlessFile = 94, kSetPrevSeamlessFile = 95,
    kFlushFileForDubbing = 96, kGetSkipErrorInfo = 97, kSetStreamArea = 98, kClearStreamArea = 99,
    kGetFinalizeTimeForDubbing = 100, kMove = 101,
};
constexpr UInt32 kFuncNum = 102;

// Result codes (names in dfs_Debug::GetErrorName).
constexpr UInt32 OK = 0;
constexpr UInt32 ER_INVALID_PARAMETER_1 = 1;
constexpr UInt32 ER_ACCESS_DENIED = 0xE600002;
constexpr UInt32 ER_AREA_INSUFFICIENT = 0xE800003;
constexpr UInt32 ER_INVALID_PARAMETER = 0xE810001;
constexpr UInt32 ER_CANCELED = 0xEF30001;
constexpr UInt32 ER_DISC_FULL = 0xEF00008;
constexpr UInt32 ER_END_OF_FILE = 0xEF00007;
constexpr UInt32 ER_FAT_BAD_BLOCK_OVER = 0xEF00010;
constexpr UInt32 ER_FAT_READ = 0xEF0000E;
constexpr UInt32 ER_FAT_WRITE = 0xEF0000F;
constexpr UInt32 ER_FAT_POWER = 0xEF00011;
constexpr UInt32 ER_FUNCTION_BUSY = 0xE800004;
constexpr UInt32 ER_FUNCTION_IMPOSSIBLE = 0xE800005;
constexpr UInt32 ER_HARDWARE = 0xE900001;
constexpr UInt32 ER_DRIVER_INTERNAL = 0xE800001;
constexpr UInt32 ER_INVALID_HANDLE = 0xE100001;
constexpr UInt32 ER_LIMIT_OF_FILE_LENGTH = 0xE100007;
constexpr UInt32 ER_WRITE_PROTECTED = 0xE600001;
constexpr UInt32 ER_MEMORY_INSUFFICIENT = 0xE100002;
constexpr UInt32 ER_MOUNTED = 0xEF10002;
constexpr UInt32 ER_NO_MORE_ENTRIES = 0xE100003;
constexpr UInt32 ER_NO_MORE_FILES = 0xEF00003;
constexpr UInt32 ER_NOT_MOUNTED = 0xEF10001;
constexpr UInt32 ER_NOT_SUPPORTED = 0xE100004;
constexpr UInt32 ER_NAME_COLLISION = 0xEF00002;
constexpr UInt32 ER_NAME_NOT_FOUND = 0xEF00001;
constexpr UInt32 ER_OPENED = 0xEF00006;
constexpr UInt32 ER_PATH_NOT_FOUND = 0xEF00012;
constexpr UInt32 ER_SEQUENCE = 0xE100006;
constexpr UInt32 ER_UNRECOGNIZED_VOLUME = 0xE520001;
constexpr UInt32 ER_UNSUCCESSFUL = 0xE800002;
constexpr UInt32 ER_TOO_MANY_FILES = 0xEF0000C;
constexpr UInt32 ER_TOO_MANY_OPEN_FILES = 0xEF0000D;
constexpr UInt32 ER_SYSTEM_CALL = 0xE10000B;

// Device kinds (one bit each).
enum DeviceKind : Int32 { kDVD = 1, kHDD = 2, kVX = 4, kFLASH = 8, kCF = 16, kVFS = 32, kUnknownKind = -1 };

// Open-mode bits.
constexpr UInt32 omRead = 0x1;
constexpr UInt32 omWrite = 0x2;
constexpr UInt32 omReadWrite = 0x3;
constexpr UInt32 omCreate = 0x6;
constexpr UInt32 omCompulsionCreate = 0x26;
constexpr UInt32 omAppend = 0x12;
constexpr UInt32 omTruncate = 0x42;
constexpr UInt32 omPassThrough = 0x300;
constexpr UInt32 omUse2byteCode = 0x800;
constexpr UInt32 omReadTime = 0x1700;
constexpr UInt32 omMenuForAVCHD = 0xB300;

// Attribute byte.
constexpr UInt8 kAttrReadOnly = 0x01;
constexpr UInt8 kAttrHidden = 0x02;
constexpr UInt8 kAttrSystem = 0x04;
constexpr UInt8 kAttrLabel = 0x08;
constexpr UInt8 kAttrDirectory = 0x10;
constexpr UInt8 kAttrArchive = 0x20;
constexpr UInt8 kAttrHeaderOnly = 0x80;

}  // namespace dfs

class dfs_Global {
public:
    enum _SeekWhence : UInt32 { SEEK_FROM_START = 0, SEEK_FROM_CURRENT = 1, SEEK_FROM_END = 2 };

    struct DateTime {
        UInt16 zero;
        UInt16 year;
        UInt8 month, day, hour, minute, second, zero2;
    };

    // The status part of a directory entry (also the file-status record of Fstat and Stat).
    struct Status {
        UInt32 kind;  // 1 directory, 2 file
        UInt8 hidden;
        UInt8 nonrelocatable;
        UInt8 archive;
        UInt8 system;
        UInt8 readOnly;
        UInt64 size;
        UInt32 word1, word2;  // both -1
        DateTime access, modify, create;
    };

    static constexpr UInt32 kNameMax = 263;
    struct DirEntry {
        UInt8 detail;  // set by the caller: 1 asks for the status
        UInt32 kind;   // 1 directory, 2 file
        UInt8 hidden;
        char name[kNameMax];
        Status status;
    };

    // Filled by fpGetVolumeInfo; 31 words.
    struct VolumeInfo {
        UInt8 ftIndex;
        UInt8 pad0;
        UInt16 formatRevision;
        UInt16 version2;
        char label[12];
        UInt8 writeProtect;  // 0, 16 medium protected, 128 no usable file system
        UInt8 badBlock;
        UInt8 zero8;
        UInt8 capability;    // 0x10 finalize supported, 0x20 unfinalize supported
        UInt16 pad1;
        UInt32 one;
        UInt32 volumeStatus;  // 1 or 2: needs salvage, 3 after a salvage
        UInt32 zero32;
        UInt32 restructure;
        UInt32 reserved[12];
        UInt32 eccSectors;
        UInt32 sectorSize;
        UInt32 freeSpace[4];
        UInt32 alignment[3];
    };

    // GetDeviceInfo's record (device kinds 4 and 8 are filled by the FAT back end).
    struct DeviceInfo {
        const char* deviceName;  // set by the caller for the back end; the empty text when none
        Int32 deviceKind;
        UInt8 valid;
        UInt8 writeProtected;
        UInt8 flag02, flag40, flag80;
        UInt8 badBlock;
        UInt8 mediumType;  // 0x8000..0x8005 -> 0..5, 0x200 -> 6, 0x8400..0x8402 and 0x8501 -> 7, else 8
        UInt8 pad;
        UInt8 id[16];
    };

    // Filled by fpGetVXXLayout for a VMG or VTS handle: the owner's item sizes in sectors.
    // The client asks only whether any of the seven sizes is non-zero.
    struct VxxLayout {
        UInt32 ifoSize, menuSize, titleSize, bupSize, ifo2Size, ifo3Size, reserveSize;
        UInt32 detail[9];  // the back end's own words
        bool HasContent() const {
            return (ifoSize | menuSize | titleSize | bupSize | ifo2Size | ifo3Size | reserveSize) != 0;
        }
    };

    struct FindRecord {
        char name[256];
        Status status;
        UInt32 nextIndex;
        UInt8 backEndState[2120];  // the back end's enumeration state
    };
};

static_assert(sizeof(dfs_Global::VolumeInfo) == 124, "volume information: 31 words");
static_assert(offsetof(dfs_Global::VolumeInfo, eccSectors) == 22 * 4, "sectors per ECC block at word 22");
static_assert(offsetof(dfs_Global::VolumeInfo, alignment) == 28 * 4, "alignment triple at words 28-30");
