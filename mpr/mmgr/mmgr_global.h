// The result codes of every media-manager operation: 0 success, errors with 0x31 in the
// top byte. The media core's interfaces convert them with MMgrErr.
#pragma once

#include "mpr/utils/mpr_types.h"

namespace MMgrGlobal {
typedef UInt32 ErrCd;
constexpr ErrCd ER_OK = 0;
constexpr ErrCd ER_INVALID_PARAM = 0x31000001;
constexpr ErrCd ER_FAILED = 0x31000002;
constexpr ErrCd ER_DISABLED = 0x31000003;
constexpr ErrCd ER_APP_FORMAT = 0x31000004;
constexpr ErrCd ER_CMD_CONFLICT = 0x31000005;
constexpr ErrCd ER_INTERNAL = 0x31000006;
constexpr ErrCd ER_SEQUENCE = 0x31000007;
constexpr ErrCd ER_CANCELED = 0x31000008;
constexpr ErrCd ER_NO_EXIST = 0x31000009;
constexpr ErrCd ER_MEDIUM = 0x3100000A;
constexpr ErrCd ER_NO_MEDIUM = 0x3100000B;
constexpr ErrCd ER_MEDIA_FULL = 0x3100000C;
constexpr ErrCd ER_UNSUPPORTED_MEDIUM = 0x3100000D;
constexpr ErrCd ER_OVER_MAX = 0x3100000E;
constexpr ErrCd ER_ACCESS = 0x3100000F;
constexpr ErrCd ER_HARDWARE = 0x31000010;
constexpr ErrCd ER_TIMEOUT = 0x31000011;
constexpr ErrCd ER_UNRECOGNIZED = 0x31000012;
constexpr ErrCd ER_WRITE_PROTECTED = 0x31000013;
constexpr ErrCd ER_DRIVE = 0x31000014;
constexpr ErrCd ER_DEVICE_NOT_ACCESSIBLE = 0x31000015;
constexpr ErrCd ER_NEED_SALVAGE = 0x31000016;
constexpr ErrCd ER_NEXT_NOT_FOUND = 0x31000017;
constexpr ErrCd ER_NEED_THUMBNAIL = 0x31000018;
constexpr ErrCd ER_AVI_FORMAT_LIMIT = 0x31000019;
constexpr ErrCd ER_NEED_REPAIR = 0x3100001A;
constexpr ErrCd ER_AVI_FORMAT = 0x3100001B;
constexpr ErrCd ER_UNCONFORM = 0x3100001C;
constexpr ErrCd ER_NOTSAME_MEDIA_ID = 0x31001001;
constexpr ErrCd ER_ACCESS_DENIED = 0x31002000;
constexpr ErrCd ER_DEVICE_BUSY = 0x31002001;
constexpr ErrCd ER_DISC_CORRUPT = 0x31002002;
constexpr ErrCd ER_FUNCTION_BUSY = 0x31002003;
constexpr ErrCd ER_END_OF_FILE = 0x31002004;
constexpr ErrCd ER_INVALID_HANDLE = 0x31002005;
constexpr ErrCd ER_MEDIA_WRITE_PROTECTED = 0x31002006;
constexpr ErrCd ER_MEMORY_INSUFFICIENT = 0x31002007;
constexpr ErrCd ER_NO_MORE_FILES = 0x31002008;
constexpr ErrCd ER_NO_SUCH_FILE = 0x31002009;
constexpr ErrCd ER_NOT_IMPLEMENTED = 0x3100200A;
constexpr ErrCd ER_NOT_MOUNTED = 0x3100200B;
constexpr ErrCd ER_NOT_OPENED = 0x3100200C;
constexpr ErrCd ER_OBJECT_NAME_NOT_FOUND = 0x3100200D;
constexpr ErrCd ER_OS_ERR = 0x3100200E;
constexpr ErrCd ER_TOO_MANY_OPEN_FILES = 0x3100200F;
constexpr ErrCd ER_UNSUCCESSFUL = 0x31002010;
constexpr ErrCd ER_WRITE_VERIFY_ERROR = 0x31002011;
constexpr ErrCd ER_OBJECT_NAME_COLLISION = 0x31002012;
constexpr ErrCd ER_DISC_ACCESS = 0x31002013;
}  // namespace MMgrGlobal
