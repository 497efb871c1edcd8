// The codec device "/dev/avcodec": its request codes, the records its requests take and
// the parameter blocks the driver interface writes into the shared area "IPCM Payload".
// The one definition of these layouts: the driver interface and the simulated codec both
// include it. Everything is little-endian; offsets are checked below.
#pragma once

#include <cstddef>
#include <cstdint>

#include "mpr/utils/mpr_types.h"

namespace avcodec {

// Every request is type 'x', direction write, size 4: 0x40047800 plus the number.
constexpr unsigned long kRequestBase = 0x40047800;
constexpr unsigned long request_code(uint32_t number) { return kRequestBase + number; }
constexpr uint32_t request_number(unsigned long code) { return static_cast<uint32_t>(code & 0xFF); }

enum Request : uint32_t {
    kEncOpen = 1,
    kEncStart = 2,
    kEncNextFrame = 3,
    kEncStop = 4,
    kEncClose = 5,
    kStillBufConfig = 6,
    kStillBufRelease = 7,
    kStillResizeEnc = 8,
    kDecOpen = 9,
    kDecStart = 10,
    kDecChangeSpeed = 11,
    kDecNextFrame = 12,
    kDecStop = 13,
    kDecClose = 14,
    kDebugFileRequest = 26,
    kEncoderResult = 27,
    kDecoderResult = 28,
    kStillResult = 29,
    kMonitorOn = 32,
    kMonitorOff = 33,
    kDecNextThumbnail = 34,
    kEncFaceSet = 39,
    kWaitEvent = 45,
    kEffectOpen = 46,
    kEffectClose = 47,
    kEffectResult = 48,
    kDecSetPicSize = 49,
    kEffectBreak = 50,
    kEffectRestart = 51,
    // Ends a wait in progress with factor 58 (DRIVER_WAKE_UP): how Close frees the
    // completion thread. Argument ignored.
    kWakeWait = 60,
};

// The argument of a command request: where the block lies and how long it is (0: none).
struct CommandArg {
    uint32_t physical;
    uint32_t length;
};
static_assert(sizeof(CommandArg) == 8, "command argument");

// Request 6 appends the buffer kind (0-3).
struct StillBufConfigArg {
    uint32_t physical;
    uint32_t length;
    uint8_t bufferKind;
};
static_assert(offsetof(StillBufConfigArg, bufferKind) == 8, "still buffer argument");

// Request 7: the record itself is the argument.
struct StillBufReleaseArg {
    uint8_t bufferKind;  // 0, 1 or 3
    uint8_t notWritten[3];
    uint32_t readIndex;    // the host's new read index into the still information table
    uint32_t entryWord;    // the second word of that table entry
};
static_assert(sizeof(StillBufReleaseArg) == 12, "still release record");

// Request 49: the record itself is the argument (6 bytes).
struct DecPicSizeArg {
    uint8_t hSize[2];  // 16-bit little-endian
    uint8_t vSize[2];
    uint8_t isProgressive;
    uint8_t framerate;
};
static_assert(sizeof(DecPicSizeArg) == 6, "picture size record");

// Request 26: what the AV processor asks of the debug file.
struct DebugFileRequest {
    uint32_t address;  // physical address, or the offset of a read or write
    uint32_t size;
    uint8_t reserved;
    uint8_t attribute;
    uint16_t fileNumber;
    uint32_t reserved2;
};
static_assert(sizeof(DebugFileRequest) == 16, "debug file request");

// ---- parameter blocks ---------------------------------------------------------------

#pragma pack(push, 1)

struct DecOpenBlock {  // 68 bytes
    uint32_t videoEsAddr, videoEsSize;
    uint32_t audioEsAddr, audioEsSize;
    uint32_t bifAddr, bifSize;
    uint32_t videoPiAddr;
    uint16_t videoPiCount, pad30;
    uint32_t audioPiAddr;
    uint16_t audioPiCount, pad38;
    uint32_t videoInfoAddr;
    uint16_t videoInfoCount, pad46;
    uint32_t audioInfoAddr;
    uint16_t audioInfoCount, pad54;
    uint32_t hostStatusAddr;
    uint32_t decoderStatusAddr;
    uint8_t vmuteY, vmuteCb, vmuteCr, pad67;
};
static_assert(sizeof(DecOpenBlock) == 68 && offsetof(DecOpenBlock, hostStatusAddr) == 56, "DecOpen block");

struct DecStartBlock {  // 44 bytes
    uint8_t videoDecodeType, playDirection, zero, continueOnError;
    uint8_t playSpeedM, playSpeedN;
    uint16_t pad6;
    uint32_t videoEsAddr, audioEsAddr;
    uint32_t streamFlag[4];
    uint16_t startThreshold, pad34;
    uint8_t constants[5];  // 1, 1, 1, 0, 1
    uint8_t pad41[3];
};
static_assert(sizeof(DecStartBlock) == 44 && offsetof(DecStartBlock, constants) == 36, "DecStart block");

struct DecChangeSpeedBlock {
    uint8_t playSpeedM, playSpeedN, pad[2];
};
static_assert(sizeof(DecChangeSpeedBlock) == 4, "DecChangeSpeed block");

struct EffectOpenBlock {  // 24 bytes
    uint8_t zero, pad1[3];
    uint32_t piAddr;
    uint16_t piCount, pad10;
    uint32_t hostStatusAddr, decoderStatusAddr;
    uint32_t zeroWord;
};
static_assert(sizeof(EffectOpenBlock) == 24, "EffectOpen block");

struct EncOpenBlock {  // 48 bytes
    uint32_t videoEsAddr, videoEsSize;
    uint32_t audioEsAddr, audioEsSize;
    uint8_t pad16[8];
    uint32_t videoInfoAddr;
    uint16_t videoInfoCount, pad30;
    uint32_t audioInfoAddr;
    uint16_t audioInfoCount, pad38;
    uint32_t hostStatusAddr;
    uint32_t encoderStatusAddr;
};
static_assert(sizeof(EncOpenBlock) == 48 && offsetof(EncOpenBlock, hostStatusAddr) == 40, "EncOpen block");

struct EncStartBlock {  // 104 bytes; the send log keeps bytes 0-83
    uint8_t videoCodec, audioCodec, audioChannels, tvSystem;
    uint32_t videoEsAddr, audioEsAddr;
    uint32_t streamFlag[2];
    uint16_t hSize, vSize;
    uint8_t frameRate, quality, pictureType, aspectRatio;
    uint16_t displayHSize;
    uint8_t pad30, photoMovie;
    uint32_t photoMovieEsSize;
    uint32_t pad36;
    uint8_t seamless, reserved, zero42, zero43;
    uint32_t videoStartPts, audioStartPts;
    uint32_t vbvBuffer, vbrInfoG, vbrInfoT;
    uint8_t audioNotStereo, pad65[3];
    uint8_t syncStill, mainJpeg, vgaJpeg, vgaYuv;
    uint32_t mainJpegSize;
    uint16_t mainJpegHSize, mainJpegVSize;
    uint32_t vgaJpegSize;
    uint8_t sequenceEndCode, line21, fastRecording, one, videoOnly;
    uint8_t pad89[15];
};
static_assert(sizeof(EncStartBlock) == 104 && offsetof(EncStartBlock, sequenceEndCode) == 84, "EncStart block");
constexpr uint32_t kEncStartLogged = 84;

struct EncNextFrameBlock {
    uint32_t frameDuration;
};

struct EncFaceSetBlock {  // 20 bytes
    uint8_t faceRec, pad1[3];
    uint16_t total, perFrameMax;
    uint32_t faceDataAddr, faceDataSize, faceStatusAddr;
};
static_assert(sizeof(EncFaceSetBlock) == 20, "EncFaceSet block");

// The still information table's two index words: the codec writes its write index into
// one, the host its read index into the other. Each block names both by role, so a caller
// that gives them in either order still places them where the codec reads them.
struct StillBufConfigBlock {  // 52 bytes
    uint8_t version[4];  // "0200"
    uint32_t zero;
    uint32_t streamAddr, streamSize;
    uint32_t fifthWord;
    uint32_t streamStart;
    uint32_t infoTableAddr;
    uint32_t infoTableCount;
    uint32_t afterCount;
    uint32_t ninthWord;
    uint32_t codecWriteIndexAddr;  // offset 40: the encoder status word
    uint32_t hostReadIndexAddr;    // offset 44: the host status word
    uint32_t lastWord;
};
static_assert(sizeof(StillBufConfigBlock) == 52 && offsetof(StillBufConfigBlock, codecWriteIndexAddr) == 40 &&
                  offsetof(StillBufConfigBlock, hostReadIndexAddr) == 44,
              "StillBufConfig block");

struct StillResizeEncBlock {  // 52 bytes
    uint16_t first, pad2;
    uint32_t sourceAddr;
    uint16_t sourceWidth, sourceHeight;
    uint16_t rectA[4];
    uint16_t rectB[4];
    uint8_t byte28, pad29[3];
    uint16_t destWidth, destHeight;
    uint8_t flag[3], pad39;
    uint32_t destTargetSize;
    uint32_t word44, word48;
};
static_assert(sizeof(StillResizeEncBlock) == 52 && offsetof(StillResizeEncBlock, destTargetSize) == 40,
              "StillResizeEnc block");

#pragma pack(pop)

}  // namespace avcodec

namespace codec {

// The interrupt factors the codec device reports, one a completion or a notice; the wait
// request hands them out in the order they were raised.
enum IntFactor : UInt32 {
    ENC_OPEN_COMPLETE = 0,
    ENC_START_COMPLETE = 1,
    ENC_NEXT_FRAME_COMPLETE = 2,
    ENC_STOP_COMPLETE = 3,
    ENC_CLOSE_COMPLETE = 4,
    CAMERA_DATA_UPDATE = 5,
    ENCODE_ERROR = 6,
    STILL_RESIZE_ENCODE_COMPLETE = 7,
    THM_ENCODE_COMPLETE = 8,
    HIDE_TO_SHOW = 9,
    SHOW_TO_HIDE = 10,
    DEC_OPEN_COMPLETE = 11,
    DEC_START_COMPLETE = 12,
    DEC_CHANGE_SPEED_COMPLETE = 13,
    DEC_NEXT_FRAME_COMPLETE = 14,
    DEC_STOP_COMPLETE = 15,
    DEC_CLOSE_COMPLETE = 16,
    VIDEO_PI_CONSUMED = 17,
    STREAM_END = 18,
    DECODE_ERROR = 19,
    AVCON_DEBUG_OPEN = 30,
    AVCON_DEBUG_READ = 31,
    AVCON_DEBUG_WRITE = 32,
    AVCON_DEBUG_CLOSE = 33,
    FAST_REC_COMPLETE = 34,
    DEC_NEXT_THUMBNAIL_COMPLETE = 39,
    ENC_FACE_SET_COMPLETE = 44,
    FACE_NUM_UPDATE = 45,
    DEC_SET_BB_PLAY_MOVIE_COMPLETE = 51,
    EFFECT_OPEN_COMPLETE = 52,
    EFFECT_CLOSE_COMPLETE = 53,
    DEC_SET_PIC_SIZE_COMPLETE = 55,
    EFFECT_BREAK_COMPLETE = 56,
    EFFECT_RESTART_COMPLETE = 57,
    DRIVER_WAKE_UP = 58,
};
constexpr UInt32 kFactorNum = 59;

}  // namespace codec
