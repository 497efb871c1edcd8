#include "mpr/codec/codec_result.h"

namespace codec {

namespace {

using G = FactorGroup;
constexpr UInt8 kEnc = 27, kDec = 28, kStill = 29, kEffect = 48, kDebug = 26;

const FactorInfo kIllegalRow = {G::kIllegal, 0, 0, true, "Codec illegal event !!", nullptr, nullptr};

// Indexed by factor; rows left empty are illegal events.
const FactorInfo kFactorTable[kFactorNum] = {
    /* 0 */ {G::kMovieEncoder, kEnc, 0x3002, true, "enc open complete", "enc open complete error!!", "enc open complete"},
    /* 1 */ {G::kMovieEncoder, kEnc, 0x3005, true, "enc start complete", "enc start complete error!!", "enc start complete"},
    /* 2 */ {G::kMovieEncoder, kEnc, 0x3006, true, "enc Next Frame complete", "enc Next Frame complete error!!", "enc Next Frame complete"},
    /* 3 */ {G::kMovieEncoder, kEnc, 0x3007, true, "enc stop complete", "enc stop complete error!!", "enc stop complete"},
    /* 4 */ {G::kMovieEncoder, kEnc, 0x3009, true, "enc close complete", "enc close complete error!!", "enc close complete"},
    /* 5 */ {G::kMovieEncoder, 0, 0x300D, false, "camera data update", nullptr, "camera data update"},
    /* 6 */ {G::kMovieEncoder, kEnc, 0x300E, true, "encode error", nullptr, "encode error"},
    /* 7 */ {G::kStill, kStill, 0x4007, true, "Still Resize Encode complete", "Still Resize Encode complete error!!", "Still Resize Encode complete"},
    /* 8 */ {G::kStill, kStill, 0x4008, true, ".thm Encode complete", ".thm Encode complete error!!", ".thm Encode complete"},
    /* 9 */ {G::kMovieDecoder, 0, 0x1011, true, "hide to show frame", nullptr, "hide to show frame"},
    /* 10 */ {G::kMovieDecoder, 0, 0x1012, true, "show to hide frame", nullptr, "show to hide frame"},
    /* 11 */ {G::kMovieDecoder, kDec, 0x1002, true, "Dec open complete", "Dec open complete error!!", "Dec open complete"},
    /* 12 */ {G::kMovieDecoder, kDec, 0x1004, true, "Dec start complete", "Dec start complete error!!", "Dec start complete"},
    /* 13 */ {G::kMovieDecoder, kDec, 0x1005, true, "Dec change speed complete", "Dec change speed complete error!!", "dec change speed complete"},
    /* 14 */ {G::kMovieDecoder, kDec, 0x1006, true, "Dec next frame complete", "Dec next frame complete error!!", "dec next frame complete"},
    /* 15 */ {G::kMovieDecoder, kDec, 0x1008, true, "Dec stop complete", "Dec stop complete error!!", "dec stop complete"},
    /* 16 */ {G::kMovieDecoder, kDec, 0x100A, true, "Dec close complete", "Dec close complete error!!", "dec close complete"},
    /* 17 */ {G::kMovieDecoder, 0, 0x1013, false, "video PI consumed", nullptr, "video PI consumed"},
    /* 18 */ {G::kMovieDecoder, 0, 0x100C, true, "stream end", nullptr, "stream end"},
    /* 19 */ {G::kMovieDecoder, kDec, 0x1015, true, "decode error", nullptr, "decode error"},
    {}, {}, {}, {}, {}, {}, {}, {}, {}, {},  // 20-29
    /* 30 */ {G::kDebugFile, kDebug, 0xF001, true, "AVCon Debug Open", nullptr, nullptr},
    /* 31 */ {G::kDebugFile, kDebug, 0xF002, true, "AVCon Debug Read", nullptr, nullptr},
    /* 32 */ {G::kDebugFile, kDebug, 0xF003, true, "AVCon Debug Write", nullptr, nullptr},
    /* 33 */ {G::kDebugFile, kDebug, 0xF004, true, "AVCon Debug Close", nullptr, nullptr},
    /* 34 */ {G::kMovieEncoder, 0, 0x300F, false, "Fast-Rec Complete", nullptr, "Fast-Rec Complete"},
    {}, {}, {}, {},  // 35-38
    /* 39 */ {G::kMovieDecoder, kDec, 0x1016, true, "Dec next thumbnail complete", "Dec next thumbnail complete error!!", "dec next thumbnail complete"},
    {}, {}, {}, {},  // 40-43
    /* 44 */ {G::kMovieEncoder, kEnc, 0x3010, true, "enc face set complete", "enc face set complete error!!", "enc face set complete"},
    /* 45 */ {G::kMovieEncoder, 0, 0x3012, false, "face num update", nullptr, "face num update"},
    {}, {}, {}, {}, {},  // 46-50
    /* 51 */ {G::kMovieDecoder, kDec, 0x1017, true, "Dec set bb play movie complete", "Dec set bb play movie complete error!!", nullptr},
    /* 52 */ {G::kMovieDecoder, kEffect, 0x8001, true, "Effect Open complete", "Effect Open complete error!!", "effect open complete"},
    /* 53 */ {G::kMovieDecoder, kEffect, 0x8002, true, "Effect Close complete", "Effect Close complete error!!", "effect close complete"},
    {},  // 54
    /* 55 */ {G::kMovieDecoder, kDec, 0x101B, true, "Dec set pic size complete", "Dec set pic size complete error!!", "Dec set pic size complete"},
    /* 56 */ {G::kMovieDecoder, kEffect, 0x8003, true, "Effect Break complete", "Effect Break complete error!!", "effect break complete"},
    /* 57 */ {G::kMovieDecoder, kEffect, 0x8004, true, "Effect Restart complete", "Effect Restart complete error!!", "effect restart complete"},
    /* 58 */ {G::kNotice, 0, 0, true, "AVCodec Driver wake up !!", nullptr, nullptr},
};

struct Name {
    UInt32 code;
    const char* name;
};

const Name kNames[] = {
    {0x16001001, "ER_MOVIE_DECODE_FAILED"},
    {0x16001002, "ER_MOVIE_DECODER_HW_ERROR"},
    {0x16001003, "ER_MOVIE_DECODER_DEMUX_ERROR_STREAM"},
    {0x16002001, "ER_JPEG_DECODE_FAILED"},
    {0x16002002, "ER_PICTURE_SIZE_ERROR"},
    {0x16002003, "ER_STILL_DECODER_HW_ERROR"},
    {0x160020F1, "ER_PICTURE_SIZE_WAS_TOO_LARGE"},
    {0x160020F2, "ER_PICTURE_SIZE_TABLE_IS_NOT_DEFINED"},
    {0x160020F3, "ER_STILL_INFO_WAS_UNACQUIRABLE"},
    {0x16003001, "ER_MOVIE_ENCODE_FAILED"},
    {0x16003002, "ER_MOVIE_ENCODER_HW_ERROR"},
    {0x16004001, "ER_ENCODER_WRITE_POINTER_WAS_TOO_BIG"},
    {0x16004002, "ER_READ_POINTER_WAS_NOT_ABLE_TO_PROGRESS"},
    {0x16006001, "ER_AUDIO_DECODE_FAILED"},
    {0x16006002, "ER_AUDIO_DECODER_HW_ERROR"},
    {0x16007001, "ER_HEADER_SEARCH_FAILED"},
    {0x16007002, "ER_HEADER_SEARCH_HW_ERROR"},
    {0x16007003, "ER_HEADER_SEARCH_PICTURE_ERROR"},
    {0x16007004, "ER_HEADER_SEARCH_TIME_STAMP_OVER_FLOW"},
    {0x16007005, "ER_HEADER_SEARCH_AUDIO_ERROR"},
    {0x16007006, "ER_HEADER_SEARCH_FACE_ERROR"},
    {0x1600E000, "E_AVM_DRIVER_ERROR"},
    {0x1600E001, "E_AVM_INVALID_PARAM"},
    {0x1600E002, "E_AVM_BASEBAND_NG"},
    {0x1600EEF0, "ER_CODEC_COMMAND_WAS_REFUSED"},
    {0x1600EEF1, "ER_AVM_COMMAND_WAS_REFUSED"},
    {0x1600EEFD, "ER_INVALID_PARAM"},
    {0x1600EEFE, "ER_INTERFACE_ERROR"},
    {0x1600EEFF, "ER_INTERNAL_ERROR"},
    {0, "ER_OK"},
    {0x1600F000, "E_AVCON_MOVIE_CODEC_EMERGENCY"},
    {0x1600F101, "E_AVCON_MOVIE_CODEC_STOP"},
    {0x1600F102, "E_AVCON_MOVIE_CODEC_CMD_BUSY"},
    {0x1600F103, "E_AVCON_MOVIE_CODEC_ILLEGAL"},
    {0x1600F104, "E_AVCON_MOVIE_CODEC_BADARG"},
    {0x1600F201, "E_AVCON_STILL_CODEC_EMERGENCY"},
    {0x1600F301, "E_AVCON_STILL_CODEC_DECODE_NG"},
    {0x50000001, "E_INVALID_ARG"},
    {0x50000002, "E_INTERNAL"},
    {0x50000003, "E_ALREADY_CONNECTED"},
    {0x50000004, "E_NOT_CONNECTED"},
    {0x50000005, "E_CALLBACK_REJECTED"},
    {0x50000006, "E_CMD_TIMEOUT"},
    {0x50000007, "E_CMD_NOT_REACHED"},
    {0x50000008, "E_NOT_IMPLEMENTED"},
    {0x5000000A, "E_DRV_OPEN_FAILED"},
    {0x5000000B, "E_DRV_CLOSE_FAILED"},
    {0x5000000C, "E_DRV_IOCTL_FAILED"},
};

}  // namespace

const FactorInfo& GetFactorInfo(UInt32 factor) {
    if (factor >= kFactorNum || kFactorTable[factor].group == G::kIllegal) return kIllegalRow;
    return kFactorTable[factor];
}

UInt32 ConvertRawResult(UInt32 raw) {
    switch (raw) {
    case 0: return ER_OK;
    case 0xF0000000: return E_AVCON_MOVIE_CODEC_EMERGENCY;
    case 0xF1000001: return E_AVCON_MOVIE_CODEC_STOP;
    case 0xF1000002: return E_AVCON_MOVIE_CODEC_CMD_BUSY;
    case 0xF1000003: return E_AVCON_MOVIE_CODEC_ILLEGAL;
    case 0xF1000004: return E_AVCON_MOVIE_CODEC_BADARG;
    case 0xF2000001: return E_AVCON_STILL_CODEC_EMERGENCY;
    case 0xF3000001: return E_AVCON_STILL_CODEC_DECODE_NG;
    default: return E_INTERNAL;
    }
}

const char* GetResultName(UInt32 code) {
    for (const Name& n : kNames) {
        if (n.code == code) return n.name;
    }
    return nullptr;
}

}  // namespace codec
