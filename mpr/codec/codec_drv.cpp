#include "mpr/codec/codec_drv.h"

#include <fcntl.h>

#include <cstdio>
#include <cstring>

#include "drivers/corehub/ipcm_msg.h"
#include "mpr/codec/codec_device.h"
#include "mpr/codec/codec_mon_lib.h"
#include "mpr/memlib/mem_info.h"
#include "mpr/utils/clock_lib.h"
#include "mpr/utils/mon_debug_rw.h"
#include "mpr/utils/mon_lib.h"
#include "mpr/utils/mpr_util_lock.h"
#include "mpr/utils/mpr_util_thread.h"
#include "platform/posix/posix.h"

using codec::FactorGroup;
using codec::FactorInfo;

namespace {

constexpr UInt32 kIpcmPayloadArea = 7;
constexpr ThreadInfo::Tid kCompletionTid = 28;


// The command lock: one request, and one block in "IPCM Payload", at a time.
MprUtil_Lock* s_cmdLock = nullptr;
MprUtil_Thread* s_thread = nullptr;

// Guards the owners while a factor is handed out, and the thread's ready and stop state.
sys::Mutex s_state;
sys::CondVar s_stateChanged;
CodecDrvOwner* s_dispatching = nullptr;  // the owner being called on the completion thread
bool s_ready = false;                    // the thread is in (or about to enter) its wait
bool s_stop = false;
bool s_threadRunning = false;

struct Command {
    UInt32 request;
    UInt32 logId;
    const char* text;
    const char* errorText;
    const char* completeText;
};

const Command kEncOpen = {avcodec::kEncOpen, 0x3002, "Enc Open!", "Enc Open ioctl error !", "Enc Open ioctl complete !"};
const Command kEncStart = {avcodec::kEncStart, 0x3005, "Enc Start!", "Enc Start ioctl error !", "Enc Start ioctl complete !"};
const Command kEncNextFrame = {avcodec::kEncNextFrame, 0x3006, "Enc Next Frame!", "Enc Next Frame ioctl error !",
                               "Enc NextFrame ioctl complete !"};
const Command kEncStop = {avcodec::kEncStop, 0x3007, "Enc Stop!", "Enc Stop ioctl error !", "Enc Stop ioctl complete !"};
const Command kEncClose = {avcodec::kEncClose, 0x3009, "Enc Close!", "Enc Close ioctl error !", "Enc Close ioctl complete !"};
const Command kStillBufConfig = {avcodec::kStillBufConfig, 0x4005, "Still Buf Config!", "Still Buf Config ioctl error !",
                                 "Still Buf Config ioctl complete !"};
const Command kStillBufRelease = {avcodec::kStillBufRelease, 0x4006, "Still Buf Release!", "Still Buf Release ioctl error !",
                                  "Still Buf Release ioctl complete !"};
const Command kStillResizeEnc = {avcodec::kStillResizeEnc, 0x4007, "Still Resize Enc!", "Still Resize Enc ioctl error !",
                                 "Still Resize Enc ioctl complete !"};
const Command kDecOpen = {avcodec::kDecOpen, 0x1002, "Dec Open!", "Dec Open ioctl error !", "Dec Open ioctl complete !"};
const Command kDecStart = {avcodec::kDecStart, 0x1004, "Dec Start!", "Dec Start ioctl error !", "Dec Start ioctl complete !"};
const Command kDecChangeSpeed = {avcodec::kDecChangeSpeed, 0x1005, "Dec Change Speed!", "Dec Change Speed ioctl error !",
                                 "Dec Change Speed ioctl complete !"};
const Command kDecNextFrame = {avcodec::kDecNextFrame, 0x1006, "Dec Next Frame Speed!", "Dec Next Frame ioctl error !",
                               "Dec Next Frame ioctl complete !"};
const Command kDecStop = {avcodec::kDecStop, 0x1008, "Dec Stop!", "Dec Stop ioctl error !", "Dec Stop ioctl complete !"};
const Command kDecClose = {avcodec::kDecClose, 0x100A, "Dec Close!", "Dec Close ioctl error !", "Dec Close ioctl complete !"};
const Command kDecNextThumbnail = {avcodec::kDecNextThumbnail, 0x1016, "Dec Next Thumbnail ",
                                   "Dec Next Thumbnail ioctl error !", "Dec Next Thumbnail ioctl complete !"};
const Command kEncFaceSet = {avcodec::kEncFaceSet, 0x3010, "Enc Face Set!", "Enc FaceSet ioctl error !",
                             "Enc Face Set ioctl complete !"};
const Command kEffectOpen = {avcodec::kEffectOpen, 0x8001, "Effect Open!", "Effect Open ioctl error !",
                             "Effect Open ioctl complete !"};
const Command kEffectClose = {avcodec::kEffectClose, 0x8002, "Effect Close!", "Effect Close ioctl error !",
                              "Effect Close ioctl complete !"};
const Command kDecSetPicSize = {avcodec::kDecSetPicSize, 0x101B, "Dec Set Pic Size!", "Dec Set Pic Size ioctl error !",
                                "Dec Set Pic Size ioctl complete !"};
const Command kEffectBreak = {avcodec::kEffectBreak, 0x8003, "Effect Break!", "Effect Break ioctl error !",
                              "Effect Break ioctl complete !"};
const Command kEffectRestart = {avcodec::kEffectRestart, 0x8004, "Effect Restart!", "Effect Restart ioctl error !",
                                "Effect Restart ioctl complete !"};

enum class ArgKind { kBlock, kStillBlock, kDirect };

// The driver's debug channel: its interface switch and the DEBUG filter of the monitor.
bool debug_on() { return CodecMonLib::DebugOn(CodecMonLib::kDriver); }

void debug_line(const char* text) {
    if (!debug_on()) return;
    CodecMonLib::PutDebugPrefix(CodecMonLib::kDriver, 1);
    MonLib::PutStr(text);
    MonLib::PutCrLf();
}

void always_line(const char* text) {
    MonLib::PutStr(text);
    MonLib::PutCrLf();
}

}  // namespace

CodecDrvOwner::~CodecDrvOwner() = default;

Int16 CodecDrv::m_fd = -1;
UInt32 CodecDrv::m_errCd = CodecDrv::kOpenFailed;  // nothing is sent before Open
CodecDrvOwner* CodecDrv::mp_movieEncoderOwner = nullptr;
CodecDrvOwner* CodecDrv::mp_movieDecoderOwner = nullptr;
CodecDrvOwner* CodecDrv::mp_stillEncoderOwner = nullptr;
CodecDrv::IntHandlerFunc CodecDrv::IntHandler = nullptr;
CodecLog* CodecDrv::mp_codecLogSend = nullptr;
CodecLog* CodecDrv::mp_codecLogRecv = nullptr;
UInt8 CodecDrv::m_errDebugPrintNum = 0;

// ---- the command envelope ---------------------------------------------------------------

namespace {

// `block` goes to the device (blockLength bytes at the start of "IPCM Payload"); `logData`
// is what the send log keeps of it. A direct command passes `block` itself as the argument.
UInt32 run_command(Int16 fd, UInt32 errCd, CodecLog* sendLog, CodecLog* recvLog, const Command& c, ArgKind kind,
                   const void* block, UInt32 blockLength, const void* logData, UInt32 logLength, UInt8 bufferKind = 0) {
    if (errCd != 0) return errCd;
    s_cmdLock->m_mutex.lock();
    CodecMonLib::LogCommand(CodecMonLib::kDriver, c.logId, 0);
    avcodec::StillBufConfigArg arg{};
    void* argument = &arg;
    if (kind == ArgKind::kDirect) {
        argument = const_cast<void*>(block);
    } else {
        UInt32 physical = 0, size = 0;
        void* logical = nullptr;
        MemInfo::GetArea(kIpcmPayloadArea, &physical, &logical, &size);
        if (blockLength > 0) {
            if (logical == nullptr || size < blockLength) {
                // No room for the block: the device is not asked.
                debug_line(c.errorText);
                s_cmdLock->m_mutex.unlock();
                return CodecDrv::kRefused;
            }
            std::memcpy(logical, block, blockLength);
        }
        arg.physical = physical;
        arg.length = blockLength;
        arg.bufferKind = bufferKind;
    }
    debug_line(c.text);
    if (sendLog != nullptr) sendLog->Put(fd, static_cast<Int32>(c.request), logLength, logData);
    UInt32 result = 0;
    if (static_cast<Int16>(posix::ioctl(fd, avcodec::request_code(c.request), argument)) < 0) {
        result = CodecDrv::kRefused;
        debug_line(c.errorText);
    } else {
        if (recvLog != nullptr) recvLog->Put(fd, static_cast<Int32>(c.request), 0, nullptr);
        debug_line(c.completeText);
    }
    s_cmdLock->m_mutex.unlock();
    return result;
}

}  // namespace

#define CODEC_COMMAND(cmd, kind, block, length, logData, logLength) \
    run_command(m_fd, m_errCd, mp_codecLogSend, mp_codecLogRecv, cmd, kind, block, length, logData, logLength)

UInt32 CodecDrv::EncOpen(const EncOpenParam* p) {
    if (m_errCd != 0) return m_errCd;
    avcodec::EncOpenBlock b{};
    b.videoEsAddr = p->videoEsAddr;
    b.videoEsSize = p->videoEsSize;
    b.audioEsAddr = p->audioEsAddr;
    b.audioEsSize = p->audioEsSize;
    b.videoInfoAddr = p->videoInfoAddr;
    b.videoInfoCount = p->videoInfoCount;
    b.audioInfoAddr = p->audioInfoAddr;
    b.audioInfoCount = p->audioInfoCount;
    b.hostStatusAddr = p->hostStatusAddr;
    b.encoderStatusAddr = p->encoderStatusAddr;
    return CODEC_COMMAND(kEncOpen, ArgKind::kBlock, &b, sizeof b, &b, sizeof b);
}

UInt32 CodecDrv::EncStart(const EncStartParam* p) {
    if (m_errCd != 0) return m_errCd;
    avcodec::EncStartBlock b{};
    b.videoCodec = p->videoCodec;
    b.audioCodec = p->audioCodec;
    b.audioChannels = p->audioChannels;
    b.tvSystem = p->tvSystem;
    b.videoEsAddr = p->videoEsAddr;
    b.audioEsAddr = p->audioEsAddr;
    b.streamFlag[0] = p->streamFlag[0];
    b.streamFlag[1] = p->streamFlag[1];
    b.hSize = p->hSize;
    b.vSize = p->vSize;
    b.frameRate = p->frameRate;
    b.quality = p->quality;
    b.pictureType = p->pictureType;
    b.aspectRatio = p->aspectRatio;
    b.displayHSize = p->displayHSize;
    b.photoMovie = p->photoMovie;
    b.photoMovieEsSize = p->photoMovieEsSize;
    b.seamless = p->seamless;
    b.reserved = p->reserved;
    b.zero42 = p->zero[0];
    b.zero43 = p->zero[1];
    b.videoStartPts = p->videoStartPts;
    b.audioStartPts = p->audioStartPts;
    b.vbvBuffer = p->vbvBuffer;
    b.vbrInfoG = p->vbrInfoG;
    b.vbrInfoT = p->vbrInfoT;
    b.audioNotStereo = p->audioNotStereo;
    b.syncStill = p->syncStill;
    b.mainJpeg = p->mainJpeg;
    b.vgaJpeg = p->vgaJpeg;
    b.vgaYuv = p->vgaYuv;
    b.mainJpegSize = p->mainJpegSize;
    b.mainJpegHSize = p->mainJpegHSize;
    b.mainJpegVSize = p->mainJpegVSize;
    b.vgaJpegSize = p->vgaJpegSize;
    b.sequenceEndCode = p->sequenceEndCode;
    b.line21 = p->line21;
    b.fastRecording = p->fastRecording;
    b.one = 1;
    b.videoOnly = p->videoOnly;
    return CODEC_COMMAND(kEncStart, ArgKind::kBlock, &b, sizeof b, &b, avcodec::kEncStartLogged);
}

UInt32 CodecDrv::EncNextFrame(const EncNextFrameParam* p) {
    if (m_errCd != 0) return m_errCd;
    avcodec::EncNextFrameBlock b{p->frameDuration};
    return CODEC_COMMAND(kEncNextFrame, ArgKind::kBlock, &b, sizeof b, &b, sizeof b);
}

UInt32 CodecDrv::EncStop(const void* s) { return CODEC_COMMAND(kEncStop, ArgKind::kBlock, nullptr, 0, s, 1); }
UInt32 CodecDrv::EncClose(const void* s) { return CODEC_COMMAND(kEncClose, ArgKind::kBlock, nullptr, 0, s, 1); }

UInt32 CodecDrv::EncFaceSet(const EncFaceSetParam* p) {
    if (m_errCd != 0) return m_errCd;
    avcodec::EncFaceSetBlock b{};
    b.faceRec = p->faceRec;
    b.total = p->total;
    b.perFrameMax = p->perFrameMax;
    b.faceDataAddr = p->faceDataAddr;
    b.faceDataSize = p->faceDataSize;
    b.faceStatusAddr = p->faceStatusAddr;
    return CODEC_COMMAND(kEncFaceSet, ArgKind::kBlock, &b, sizeof b, &b, sizeof b);
}

UInt32 CodecDrv::StillBufConfig(const StillBufConfigParam* p) {
    if (m_errCd != 0) return m_errCd;
    avcodec::StillBufConfigBlock b{};
    std::memcpy(b.version, "0200", 4);
    b.streamAddr = p->streamAddr;
    b.streamSize = p->streamSize;
    b.fifthWord = p->fifthWord;
    b.streamStart = p->streamStart;
    b.infoTableAddr = p->infoTableAddr;
    b.infoTableCount = p->infoTableCount;
    b.afterCount = p->afterCount;
    b.ninthWord = p->ninthWord;
    b.codecWriteIndexAddr = p->codecWriteIndexAddr;
    b.hostReadIndexAddr = p->hostReadIndexAddr;
    b.lastWord = p->lastWord;
    return run_command(m_fd, m_errCd, mp_codecLogSend, mp_codecLogRecv, kStillBufConfig, ArgKind::kStillBlock, &b,
                       sizeof b, &b, sizeof b, p->bufferKind);
}

UInt32 CodecDrv::StillBufRelease(const StillBufReleaseParam* p) {
    if (m_errCd != 0) return m_errCd;
    avcodec::StillBufReleaseArg a{};
    a.bufferKind = p->bufferKind;
    a.readIndex = p->readIndex;
    a.entryWord = p->entryWord;
    return CODEC_COMMAND(kStillBufRelease, ArgKind::kDirect, &a, 0, &a, sizeof a);
}

UInt32 CodecDrv::StillResizeEnc(const StillResizeEncParam* p) {
    if (m_errCd != 0) return m_errCd;
    avcodec::StillResizeEncBlock b{};
    b.first = static_cast<UInt16>(p->first);
    b.sourceAddr = p->sourceAddr;
    b.sourceWidth = static_cast<UInt16>(p->sourceWidth);
    b.sourceHeight = static_cast<UInt16>(p->sourceHeight);
    for (int i = 0; i < 4; ++i) {
        b.rectA[i] = static_cast<UInt16>(p->rectA[i]);
        b.rectB[i] = static_cast<UInt16>(p->rectB[i]);
    }
    b.byte28 = p->byte28;
    b.destWidth = static_cast<UInt16>(p->destWidth);
    b.destHeight = static_cast<UInt16>(p->destHeight);
    for (int i = 0; i < 3; ++i) b.flag[i] = p->flag[i] ? 1 : 0;
    b.destTargetSize = p->destTargetSize;
    b.word44 = p->word44;
    b.word48 = p->word48;
    return CODEC_COMMAND(kStillResizeEnc, ArgKind::kBlock, &b, sizeof b, &b, sizeof b);
}

UInt32 CodecDrv::DecOpen(const DecOpenParam* p) {
    if (m_errCd != 0) return m_errCd;
    avcodec::DecOpenBlock b{};
    b.videoEsAddr = p->videoEsAddr;
    b.videoEsSize = p->videoEsSize;
    b.audioEsAddr = p->audioEsAddr;
    b.audioEsSize = p->audioEsSize;
    b.bifAddr = p->bifAddr;
    b.bifSize = p->bifSize;
    b.videoPiAddr = p->videoPiAddr;
    b.videoPiCount = p->videoPiCount;
    b.audioPiAddr = p->audioPiAddr;
    b.audioPiCount = p->audioPiCount;
    b.videoInfoAddr = p->videoInfoAddr;
    b.videoInfoCount = p->videoInfoCount;
    b.audioInfoAddr = p->audioInfoAddr;
    b.audioInfoCount = p->audioInfoCount;
    b.hostStatusAddr = p->hostStatusAddr;
    b.decoderStatusAddr = p->decoderStatusAddr;
    b.vmuteY = p->vmuteY;
    b.vmuteCb = p->vmuteCb;
    b.vmuteCr = p->vmuteCr;
    return CODEC_COMMAND(kDecOpen, ArgKind::kBlock, &b, sizeof b, &b, sizeof b);
}

UInt32 CodecDrv::DecStart(const DecStartParam* p) {
    if (m_errCd != 0) return m_errCd;
    avcodec::DecStartBlock b{};
    b.videoDecodeType = p->videoDecodeType;
    b.playDirection = p->playDirection;
    b.zero = p->zero;
    b.continueOnError = p->continueOnError;
    b.playSpeedM = p->playSpeedM;
    b.playSpeedN = p->playSpeedN;
    b.videoEsAddr = p->videoEsAddr;
    b.audioEsAddr = p->audioEsAddr;
    for (int i = 0; i < 4; ++i) b.streamFlag[i] = p->streamFlag[i];
    b.startThreshold = p->startThreshold;
    const UInt8 constants[5] = {1, 1, 1, 0, 1};
    std::memcpy(b.constants, constants, sizeof constants);
    return CODEC_COMMAND(kDecStart, ArgKind::kBlock, &b, sizeof b, &b, sizeof b);
}

UInt32 CodecDrv::DecChangeSpeed(const DecChangeSpeedParam* p) {
    if (m_errCd != 0) return m_errCd;
    avcodec::DecChangeSpeedBlock b{};
    b.playSpeedM = p->playSpeedM;
    b.playSpeedN = p->playSpeedN;
    return CODEC_COMMAND(kDecChangeSpeed, ArgKind::kBlock, &b, sizeof b, &b, sizeof b);
}

UInt32 CodecDrv::DecNextFrame(const void* s) { return CODEC_COMMAND(kDecNextFrame, ArgKind::kBlock, nullptr, 0, s, 4); }
UInt32 CodecDrv::DecStop(const void* s) { return CODEC_COMMAND(kDecStop, ArgKind::kBlock, nullptr, 0, s, 1); }
UInt32 CodecDrv::DecClose(const void* s) { return CODEC_COMMAND(kDecClose, ArgKind::kBlock, nullptr, 0, s, 4); }
UInt32 CodecDrv::DecNextThumbnail(const void* s) {
    return CODEC_COMMAND(kDecNextThumbnail, ArgKind::kBlock, nullptr, 0, s, 4);
}

UInt32 CodecDrv::DecSetPicSize(const DecPicSizeParam* p) {
    if (m_errCd != 0) return m_errCd;
    avcodec::DecPicSizeArg a{};
    a.hSize[0] = static_cast<UInt8>(p->hSize);
    a.hSize[1] = static_cast<UInt8>(p->hSize >> 8);
    a.vSize[0] = static_cast<UInt8>(p->vSize);
    a.vSize[1] = static_cast<UInt8>(p->vSize >> 8);
    a.isProgressive = p->b_isProgressive;
    a.framerate = p->framerate;
    return CODEC_COMMAND(kDecSetPicSize, ArgKind::kDirect, &a, 0, &a, sizeof a);
}

UInt32 CodecDrv::EffectOpen(const EffectOpenParam* p) {
    if (m_errCd != 0) return m_errCd;
    avcodec::EffectOpenBlock b{};
    b.zero = p->zero;
    b.piAddr = p->piAddr;
    b.piCount = p->piCount;
    b.hostStatusAddr = p->hostStatusAddr;
    b.decoderStatusAddr = p->decoderStatusAddr;
    b.zeroWord = p->zeroWord;
    return CODEC_COMMAND(kEffectOpen, ArgKind::kBlock, &b, sizeof b, &b, sizeof b);
}

UInt32 CodecDrv::EffectClose(const void* s) { return CODEC_COMMAND(kEffectClose, ArgKind::kBlock, nullptr, 0, s, 1); }
UInt32 CodecDrv::EffectBreak(const void* s) { return CODEC_COMMAND(kEffectBreak, ArgKind::kBlock, nullptr, 0, s, 1); }
UInt32 CodecDrv::EffectRestart(const void* s) {
    return CODEC_COMMAND(kEffectRestart, ArgKind::kBlock, nullptr, 0, s, 1);
}

#undef CODEC_COMMAND

// ---- open, close and the completion thread ------------------------------------------------

void CodecDrv::Open() {
    mp_movieEncoderOwner = nullptr;
    mp_movieDecoderOwner = nullptr;
    mp_stillEncoderOwner = nullptr;
    IntHandler = nullptr;
    if (s_threadRunning) return;  // once per process
    int fd = posix::open("/dev/avcodec", O_RDWR);
    m_fd = static_cast<Int16>(fd);
    if (m_fd < 0) {
        m_errCd = kOpenFailed;
        CodecMonLib::LogError(CodecMonLib::kDriver, kOpenFailed, static_cast<UInt32>(static_cast<Int32>(m_fd)));
        return;
    }
    m_errCd = kNoError;
    UInt32 monitor = CodecMonLib::GetDrvDebugSwitch();
    if (monitor == 1 && posix::ioctl(fd, avcodec::request_code(avcodec::kMonitorOn), nullptr) < 0) {
        debug_line("Monitor on ioctl error !");
    } else if (monitor == 0 && posix::ioctl(fd, avcodec::request_code(avcodec::kMonitorOff), nullptr) < 0) {
        debug_line("Monitor off ioctl error !");
    }
    if (s_cmdLock == nullptr) s_cmdLock = new MprUtil_Lock();
    delete mp_codecLogSend;
    delete mp_codecLogRecv;
    mp_codecLogSend = new CodecLog(CodecLog::kSend, 10, 3, 100);
    mp_codecLogRecv = new CodecLog(CodecLog::kReceive, 10, 3, 20);
    s_state.lock();
    s_ready = false;
    s_stop = false;
    s_threadRunning = true;
    s_state.unlock();
    s_thread = new MprUtil_Thread(OpenThread, nullptr, kCompletionTid);
    if (s_thread->Start() != 0) {
        s_state.lock();
        s_threadRunning = false;
        s_state.unlock();
    }
}

void CodecDrv::Close() {
    if (m_fd < 0) return;
    s_state.lock();
    while (s_threadRunning && !s_ready) s_stateChanged.wait(s_state);
    s_stop = true;
    s_state.unlock();
    if (s_threadRunning) posix::ioctl(m_fd, avcodec::request_code(avcodec::kWakeWait), nullptr);
    if (s_thread != nullptr) {
        s_thread->Join();
        delete s_thread;
        s_thread = nullptr;
    }
    int result = posix::close(m_fd);
    if (result < 0) {
        m_errCd = kCloseFailed;
        CodecMonLib::LogError(CodecMonLib::kDriver, kCloseFailed, static_cast<UInt32>(result));
    } else {
        m_errCd = kOpenFailed;  // closed: nothing more reaches the device
    }
    m_fd = -1;
    delete s_cmdLock;
    s_cmdLock = nullptr;
    delete mp_codecLogSend;
    delete mp_codecLogRecv;
    mp_codecLogSend = nullptr;
    mp_codecLogRecv = nullptr;
    m_errDebugPrintNum = 0;
}

int CodecDrv::OpenThread(void*) {
    // The device's asynchronous notice is not used: the blocking wait alone brings the
    // factors, so no owner or O_ASYNC is set on the descriptor.
    for (;;) {
        s_state.lock();
        s_ready = true;
        s_stateChanged.broadcast();
        bool stop = s_stop;
        s_state.unlock();
        if (stop) break;
        UInt32 factor = 0;
        if (static_cast<Int16>(posix::ioctl(m_fd, avcodec::request_code(avcodec::kWaitEvent), &factor)) < 0) {
            debug_line("Wait Event ioctl error !");
            continue;
        }
        s_state.lock();
        s_ready = false;
        stop = s_stop;
        s_state.unlock();
        if (stop) break;
        if (mp_codecLogRecv != nullptr) mp_codecLogRecv->Put(m_fd, static_cast<Int32>(factor), 0, nullptr);
        Dispatch(factor);
    }
    s_state.lock();
    s_threadRunning = false;
    s_stateChanged.broadcast();
    s_state.unlock();
    return 0;
}

UInt32 CodecDrv::GetResult(UInt32 factor) {
    const FactorInfo& info = codec::GetFactorInfo(factor);
    UInt32 word = 0;
    if (info.fetchRequest == 0 || info.group == FactorGroup::kDebugFile) return 0;
    if (posix::ioctl(m_fd, avcodec::request_code(info.fetchRequest), &word) < 0) return 0;
    return word;
}

namespace {

// Hands one factor to an owner with the dispatch marked, so that clearing the owner waits.
void call_owner(CodecDrvOwner* const* slot, UInt32 factor, UInt32 result) {
    s_state.lock();
    CodecDrvOwner* owner = *slot;
    if (owner == nullptr) {
        s_state.unlock();
        return;
    }
    s_dispatching = owner;
    s_state.unlock();
    owner->CodecEvent(factor, result);
    s_state.lock();
    s_dispatching = nullptr;
    s_stateChanged.broadcast();
    s_state.unlock();
}

// A completion's texts and logs; returns the word the owner receives.
UInt32 trace_completion(UInt32 factor, UInt32 result) {
    const FactorInfo& info = codec::GetFactorInfo(factor);
    if (factor == codec::ENCODE_ERROR || factor == codec::DECODE_ERROR) {
        CodecDrv::ConvertResult(&result);
        CodecMonLib::LogCallback(CodecMonLib::kDriver, info.logId, result);
        debug_line(info.completionText);
        return result;
    }
    if (result == 0) {
        if (info.recorded) CodecMonLib::LogCallback(CodecMonLib::kDriver, info.logId, 0);
        debug_line(info.completionText);
        return 0;
    }
    CodecDrv::ConvertResult(&result);
    CodecMonLib::LogError(CodecMonLib::kDriver, result, factor);
    always_line(info.errorText != nullptr ? info.errorText : info.completionText);
    return result;
}

}  // namespace

void CodecDrv::ReportNoCallback(const char* text) {
    if (m_errDebugPrintNum >= kMaxNoCallbackReports) return;
    CodecMonLib::LogError(CodecMonLib::kDriver, codec::kNoCallbackCode, 0);
    always_line(text);
    ++m_errDebugPrintNum;
}

void CodecDrv::Dispatch(UInt32 factor) {
    const FactorInfo& info = codec::GetFactorInfo(factor);
    switch (info.group) {
    case FactorGroup::kMovieEncoder: {
        if (mp_movieEncoderOwner == nullptr) {
            ReportNoCallback("MovieEncoderDrv CallBack Function not registered");
            return;
        }
        UInt32 result = trace_completion(factor, GetResult(factor));
        call_owner(&mp_movieEncoderOwner, factor, result);
        return;
    }
    case FactorGroup::kMovieDecoder: {
        if (mp_movieDecoderOwner == nullptr) {
            ReportNoCallback("MovieDecoderDrv CallBack Function not registered");
            return;
        }
        UInt32 result = trace_completion(factor, GetResult(factor));
        call_owner(&mp_movieDecoderOwner, factor, result);
        return;
    }
    case FactorGroup::kStill: {
        // The still completions fetch, trace and convert their word before the handler or
        // the owner is looked for: the resize handler gets the codec side's code, as every
        // owner does, not the raw status.
        UInt32 result = trace_completion(factor, GetResult(factor));
        if (factor == codec::STILL_RESIZE_ENCODE_COMPLETE) {
            IntHandlerFunc handler = IntHandler;
            if (handler == nullptr) {
                ReportNoCallback("CallBack Function not registered");
                return;
            }
            CodecMonLib::LogCallback(CodecMonLib::kDriver, 0x4007, 0);
            handler(factor, result);
            return;
        }
        if (mp_stillEncoderOwner == nullptr) {
            ReportNoCallback("StillEncoderDrv CallBack Function not registered");
            return;
        }
        call_owner(&mp_stillEncoderOwner, factor, 0);
        return;
    }
    case FactorGroup::kDebugFile:
        HandleDebugFile(factor);
        return;
    case FactorGroup::kNotice:
        CodecMonLib::LogError(CodecMonLib::kDriver, codec::kIllegalEventCode, factor);
        debug_line(info.completionText);
        return;
    case FactorGroup::kIllegal:
        CodecMonLib::LogError(CodecMonLib::kDriver, codec::kIllegalEventCode, factor);
        always_line("Codec illegal event !!");
        return;
    }
}

void CodecDrv::HandleDebugFile(UInt32 factor) {
    const FactorInfo& info = codec::GetFactorInfo(factor);
    CodecMonLib::LogCallback(CodecMonLib::kDriver, info.logId, 0);
    debug_line(info.completionText);
    avcodec::DebugFileRequest request{};
    if (posix::ioctl(m_fd, avcodec::request_code(avcodec::kDebugFileRequest), &request) < 0) return;
    if (mp_codecLogRecv != nullptr) mp_codecLogRecv->Put(m_fd, static_cast<Int32>(factor), sizeof request, &request);
    auto field = [](const char* name, UInt32 value) {
        if (!debug_on()) return;
        CodecMonLib::PutDebugPrefix(CodecMonLib::kDriver, 1);
        MonLib::PutStr(name);
        MonLib::PutHex(8, value);
        MonLib::PutStr("h\r\n");
    };
    switch (factor) {
    case codec::AVCON_DEBUG_OPEN:
        field("AVCon Debug Info Phys Address = ", request.address);
        field("AVCon Debug Info Size = ", request.size);
        field("AVCon Debug Info file No. = ", request.fileNumber);
        field("AVCon Debug Info file Attribute = ", request.attribute);
        MonDebugRW::SendOpen(request.address, request.size, request.fileNumber, request.attribute);
        break;
    case codec::AVCON_DEBUG_READ:
        field("AVCon Debug Info Read Offset = ", request.address);
        field("AVCon Debug Info Read Size = ", request.size);
        MonDebugRW::SendRead(request.address, request.size);
        break;
    case codec::AVCON_DEBUG_WRITE:
        field("AVCon Debug Info Write Offset = ", request.address);
        field("AVCon Debug Info Write Size = ", request.size);
        MonDebugRW::SendWrite(request.address, request.size);
        break;
    default:
        MonDebugRW::SendClose();
        break;
    }
}

void CodecDrv::SignalHandler(UInt32 factor, UInt32 result) {
    if (debug_on()) {
        CodecMonLib::PutDebugPrefix(CodecMonLib::kDriver, 1);
        MonLib::PutStr("Signal Handler Factor = ");
        MonLib::PutDec(factor);
        MonLib::PutCrLf();
    }
    const FactorInfo& info = codec::GetFactorInfo(factor);
    bool handled = factor <= 19 || factor == 34 || factor == 39 || factor == 52 || factor == 53 ||
                   (factor >= 55 && factor <= 57);
    if (!handled) return;
    auto trace = [&] {
        CodecMonLib::LogCallback(CodecMonLib::kDriver, info.logId, result);
        debug_line(info.dummyText);
    };
    switch (info.group) {
    case FactorGroup::kMovieEncoder:
        if (mp_movieEncoderOwner == nullptr) return ReportNoCallback("MovieEncoderDrv CallBack Function not registered");
        trace();
        return call_owner(&mp_movieEncoderOwner, factor, result);
    case FactorGroup::kMovieDecoder:
        if (mp_movieDecoderOwner == nullptr) return ReportNoCallback("MovieDecoderDrv CallBack Function not registered");
        trace();
        return call_owner(&mp_movieDecoderOwner, factor, result);
    case FactorGroup::kStill:
        if (factor == codec::THM_ENCODE_COMPLETE) {
            trace();
            if (mp_stillEncoderOwner == nullptr) return ReportNoCallback("StillEncoderDrv CallBack Function not registered");
            return call_owner(&mp_stillEncoderOwner, factor, 0);
        }
        if (mp_stillEncoderOwner == nullptr) return;
        trace();
        return call_owner(&mp_stillEncoderOwner, factor, 0);
    default:
        return;
    }
}

void CodecDrv::ConvertResult(UInt32* word) { *word = codec::ConvertRawResult(*word); }

// ---- owners ---------------------------------------------------------------------------------

void CodecDrv::SetMovieEncoderOwner(CodecDrvOwner* owner) { mp_movieEncoderOwner = owner; }
void CodecDrv::SetMovieDecoderOwner(CodecDrvOwner* owner) { mp_movieDecoderOwner = owner; }
void CodecDrv::SetStillEncoderOwner(CodecDrvOwner* owner) { mp_stillEncoderOwner = owner; }
void CodecDrv::ClearMovieEncoderOwner() { ClearOwner(&mp_movieEncoderOwner); }
void CodecDrv::ClearMovieDecoderOwner() { ClearOwner(&mp_movieDecoderOwner); }
void CodecDrv::ClearStillEncoderOwner() { ClearOwner(&mp_stillEncoderOwner); }
void CodecDrv::SetIntHandler(IntHandlerFunc handler) { IntHandler = handler; }
void CodecDrv::ClearIntHandler() { IntHandler = nullptr; }

void CodecDrv::ClearOwner(CodecDrvOwner** slot) {
    s_state.lock();
    CodecDrvOwner* owner = *slot;
    *slot = nullptr;
    // An owner that clears itself from its own callback (on the completion thread) must
    // not wait for itself.
    bool onThread = s_thread != nullptr && s_thread->IsSelf();
    while (owner != nullptr && s_dispatching == owner && !onThread) s_stateChanged.wait(s_state);
    s_state.unlock();
}

// ---- the debug-file answer ----------------------------------------------------------------

UInt32 IPCM_SendMsg(UInt32 messageId, const UInt8 data[8]) {
    int fd = posix::open("/dev/ipcm", O_RDWR);
    if (fd < 0) return 4;
    ipcm_addr address{IPCM_EP_AP, IPCM_EP_COMPANION, messageId};
    if (posix::ioctl(fd, IPCMIOC_CONNECT, &address) < 0) {
        posix::close(fd);
        return 4;
    }
    if (posix::write(fd, data, 8) < 0) {
        posix::close(fd);
        return 2;
    }
    return posix::close(fd) < 0 ? 3 : 0;
}

UInt32 CodecDrv::SendAVConDebugResponse(UInt32 result, UInt32 kind) {
    if (kind > kWrite) return 0;
    UInt8 message[8] = {0x00, 0x03, static_cast<UInt8>(kind), 0x01,
                        static_cast<UInt8>(result), static_cast<UInt8>(result >> 8),
                        static_cast<UInt8>(result >> 16), static_cast<UInt8>(result >> 24)};
    return IPCM_SendMsg(kDebugResponseMessage, message);
}
