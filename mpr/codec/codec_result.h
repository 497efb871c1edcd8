// The codec side's vocabulary: the interrupt factors the codec device reports (who gets
// each, which request fetches its result word, its log id and texts) and the 32-bit result
// codes with their names.
#pragma once

#include "mpr/codec/codec_device.h"
#include "mpr/utils/mpr_types.h"

namespace codec {

enum class FactorGroup : UInt8 { kIllegal, kMovieEncoder, kStill, kMovieDecoder, kDebugFile, kNotice };

struct FactorInfo {
    FactorGroup group;
    UInt8 fetchRequest;    // request number of the result word; 0: the word is 0 unasked
    UInt16 logId;          // what CodecMonLib::LogCallback is given
    bool recorded;         // the trace also goes to the binary event log
    const char* completionText;
    const char* errorText;  // null: the factor carries no completion status
    const char* dummyText;  // what a dummy event of the console prints
};

// The row of a factor; the illegal row (group kIllegal) for values outside the table.
const FactorInfo& GetFactorInfo(UInt32 factor);

// Result codes.
constexpr UInt32 ER_OK = 0;
constexpr UInt32 E_AVCON_MOVIE_CODEC_EMERGENCY = 0x1600F000;
constexpr UInt32 E_AVCON_MOVIE_CODEC_STOP = 0x1600F101;
constexpr UInt32 E_AVCON_MOVIE_CODEC_CMD_BUSY = 0x1600F102;
constexpr UInt32 E_AVCON_MOVIE_CODEC_ILLEGAL = 0x1600F103;
constexpr UInt32 E_AVCON_MOVIE_CODEC_BADARG = 0x1600F104;
constexpr UInt32 E_AVCON_STILL_CODEC_EMERGENCY = 0x1600F201;
constexpr UInt32 E_AVCON_STILL_CODEC_DECODE_NG = 0x1600F301;
constexpr UInt32 ER_CODEC_COMMAND_WAS_REFUSED = 0x1600EEF0;
constexpr UInt32 ER_AVM_COMMAND_WAS_REFUSED = 0x1600EEF1;
constexpr UInt32 ER_INVALID_PARAM = 0x1600EEFD;
constexpr UInt32 ER_INTERFACE_ERROR = 0x1600EEFE;
constexpr UInt32 ER_INTERNAL_ERROR = 0x1600EEFF;
constexpr UInt32 ER_READ_POINTER_WAS_NOT_ABLE_TO_PROGRESS = 0x16004002;
constexpr UInt32 E_INVALID_ARG = 0x50000001;
constexpr UInt32 E_INTERNAL = 0x50000002;
constexpr UInt32 kIllegalEventCode = 0x5000000D;  // an illegal factor, and the wake-up notice
constexpr UInt32 kNoCallbackCode = 0x5000000E;    // a factor with no owner registered

// The raw status word of a completion as the result code of the codec side.
UInt32 ConvertRawResult(UInt32 raw);
// The name the console prints for a result code; null for a value not listed.
const char* GetResultName(UInt32 code);

}  // namespace codec
