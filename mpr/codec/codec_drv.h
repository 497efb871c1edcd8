// CodecDrv: the media core's only door to the codec on the companion AV processor, over
// the device "/dev/avcodec" (requests and blocks: codec_device.h). A class of statics.
//
// Commands come from the filters' threads and run strictly one after another under the
// command lock, each writing its parameter block into the shared area "IPCM Payload".
// Completions and notices arrive on the codec completion thread (thread identity 28) as
// interrupt factors (codec_result.h) and are handed to the registered owner of their
// group, on that thread.
#pragma once

#include "mpr/codec/codec_result.h"
#include "mpr/utils/mpr_types.h"

// Sends one 8-byte message to the companion processor: 0 done, 4 the device or the
// connect failed, 2 the write failed, 3 the close failed.
UInt32 IPCM_SendMsg(UInt32 messageId, const UInt8 data[8]);

// Who receives the factors of a group. Called on the codec completion thread; must not
// block for long (the next factor is read only after it returns). The still encoder's
// owner gets result 0 always.
class CodecDrvOwner {
public:
    virtual ~CodecDrvOwner();
    virtual void CodecEvent(UInt32 factor, UInt32 result) = 0;
};

// Argument records of the commands, as their callers fill them.
struct DecOpenParam {
    UInt32 videoEsAddr, videoEsSize;  // size without the BIF buffer
    UInt32 audioEsAddr, audioEsSize;
    UInt32 videoPiAddr;
    UInt16 videoPiCount;
    UInt32 audioPiAddr;
    UInt16 audioPiCount;
    UInt32 videoInfoAddr;
    UInt16 videoInfoCount;
    UInt32 audioInfoAddr;
    UInt16 audioInfoCount;
    UInt32 hostStatusAddr, decoderStatusAddr;
    UInt32 bifAddr, bifSize;
    UInt8 vmuteY, vmuteCr, vmuteCb;
};
struct DecStartParam {
    UInt8 videoDecodeType, playDirection, zero, continueOnError, playSpeedM, playSpeedN;
    UInt32 videoEsAddr, audioEsAddr;
    UInt16 streamFlag[4];
    UInt16 startThreshold;
};
struct DecChangeSpeedParam {
    UInt8 playSpeedM, playSpeedN;
};
struct DecPicSizeParam {
    UInt16 hSize, vSize;
    UInt8 b_isProgressive, framerate;
};
struct EffectOpenParam {
    UInt8 zero;
    UInt32 piAddr;
    UInt16 piCount;
    UInt32 hostStatusAddr, decoderStatusAddr;
    UInt32 zeroWord;
};
struct EncOpenParam {
    UInt32 videoEsAddr, videoEsSize, audioEsAddr, audioEsSize;
    UInt32 videoInfoAddr;
    UInt16 videoInfoCount;
    UInt32 audioInfoAddr;
    UInt16 audioInfoCount;
    UInt32 hostStatusAddr, encoderStatusAddr;
};
struct EncStartParam {
    UInt8 videoCodec, audioCodec, frameRate, pictureType, quality;
    UInt16 hSize, vSize;
    UInt8 aspectRatio;
    UInt16 displayHSize;
    UInt8 line21, audioChannels, seamless, reserved;
    UInt32 vbvBuffer, vbrInfoG, vbrInfoT;
    UInt8 audioNotStereo, zero[2];
    UInt32 videoStartPts, audioStartPts;
    UInt8 photoMovie;
    UInt32 photoMovieEsSize;
    UInt32 videoEsAddr, audioEsAddr;
    UInt16 streamFlag[2];
    UInt8 syncStill, mainJpeg, vgaJpeg, vgaYuv;
    UInt32 mainJpegSize;
    UInt16 mainJpegHSize, mainJpegVSize;
    UInt32 vgaJpegSize;
    UInt8 sequenceEndCode, fastRecording, tvSystem, videoOnly;
};
struct EncNextFrameParam {
    UInt32 frameDuration;  // 90 kHz ticks
};
struct EncFaceSetParam {
    UInt8 faceRec;
    UInt16 total, perFrameMax;
    UInt32 faceDataAddr, faceDataSize, faceStatusAddr;
};
// The two index words are named by role: whichever order a caller has them in, the
// codec finds its write index and the host's read index where it looks for them.
struct StillBufConfigParam {
    UInt8 bufferKind;  // 0-3
    UInt32 streamAddr, streamSize;
    UInt32 fifthWord;    // 512 on the encode-on-memory path
    UInt32 streamStart;  // the stream buffer's start again
    UInt32 infoTableAddr;
    UInt16 infoTableCount;
    UInt16 afterCount;
    UInt32 ninthWord;
    UInt32 codecWriteIndexAddr;  // the encoder status word
    UInt32 hostReadIndexAddr;    // the host status word (starts at count - 1)
    UInt32 lastWord;
};
struct StillBufReleaseParam {
    UInt8 bufferKind;  // 0, 1 or 3
    UInt32 readIndex;
    UInt32 entryWord;
};
struct StillResizeEncParam {
    UInt32 first;
    UInt32 sourceAddr;
    UInt32 sourceWidth, sourceHeight;
    UInt32 rectA[4], rectB[4];
    UInt8 byte28;
    UInt32 destWidth, destHeight;
    bool flag[3];
    UInt32 destTargetSize;
    UInt32 word44, word48;
};

// One direction's traffic, for the codec console: a ring of entries {time, ID, code, data
// slot} and a few data slots holding a copy of each entry's data.
class CodecLog {
public:
    enum Kind : UInt32 { kSend = 0, kReceive = 1 };
    struct Entry {
        UInt8 minute, second;
        UInt16 millisecond;
        Int32 id, code, dataSlot;  // dataSlot -1: none
    };
    struct Slot {
        Int32 owner;  // entry index, -1 free
        UInt32 length;
        UInt8* data;
    };

    CodecLog(UInt32 kind, UInt32 entryNum, UInt32 slotNum, UInt32 slotSize);
    ~CodecLog();
    CodecLog(const CodecLog&) = delete;
    CodecLog& operator=(const CodecLog&) = delete;

    void Put(Int32 id, Int32 code, UInt32 length, const void* data);
    void Clear();
    void Print() const;

    UInt32 GetKind() const { return m_kind; }
    UInt32 GetEntryNum() const { return m_entryNum; }
    const Entry* GetEntry(UInt32 index) const { return index < m_entryNum ? &mp_entry[index] : nullptr; }
    const Slot* GetSlot(UInt32 index) const { return index < m_slotNum ? &mp_slot[index] : nullptr; }
    UInt32 GetCurrentEntry() const { return m_curEntry; }

    // The logs that exist, for the console: index 0 and up, null past the last.
    static CodecLog* GetLog(UInt32 index);

private:
    Int32 PutData(Int32 entry, UInt32 length, const void* data);

    UInt32 m_kind;
    Entry* mp_entry;
    Slot* mp_slot;
    UInt32 m_curEntry, m_curSlot, m_entryNum, m_slotNum, m_slotSize;
};

class CodecDrv {
public:
    static constexpr UInt32 kDebugResponseMessage = 0x520;
    enum DebugKind : UInt32 { kOpen = 0, kClose = 1, kRead = 2, kWrite = 3 };
    enum ErrCd : UInt32 { kNoError = 0, kOpenFailed = 2, kCloseFailed = 3 };
    static constexpr UInt32 kRefused = 4;  // the device refused a command request
    static constexpr UInt32 kMaxNoCallbackReports = 10;

    // Opens the device, creates the lock and the logs and starts the completion thread.
    // A missing device makes every later command return 2.
    static void Open();
    // Waits for the thread to reach its wait, ends it and closes the device.
    static void Close();
    static UInt32 GetErrCd() { return m_errCd; }

    static void SetMovieEncoderOwner(CodecDrvOwner* owner);
    static void SetMovieDecoderOwner(CodecDrvOwner* owner);
    static void SetStillEncoderOwner(CodecDrvOwner* owner);
    // Clearing an owner returns only once no factor is being handed to it, so an owner may
    // clear itself in its destructor while the completion thread runs.
    static void ClearMovieEncoderOwner();
    static void ClearMovieDecoderOwner();
    static void ClearStillEncoderOwner();
    static CodecDrvOwner* GetStillEncoderOwner() { return mp_stillEncoderOwner; }
    typedef void (*IntHandlerFunc)(UInt32 factor, UInt32 result);
    static void SetIntHandler(IntHandlerFunc handler);
    static void ClearIntHandler();
    static IntHandlerFunc GetIntHandler() { return IntHandler; }

    // Commands: 0 done, 4 refused by the device, or the sticky error (2, 3).
    static UInt32 EncOpen(const EncOpenParam* param);
    static UInt32 EncStart(const EncStartParam* param);
    static UInt32 EncNextFrame(const EncNextFrameParam* param);
    static UInt32 EncStop(const void* scratch);
    static UInt32 EncClose(const void* scratch);
    static UInt32 EncFaceSet(const EncFaceSetParam* param);
    static UInt32 StillBufConfig(const StillBufConfigParam* param);
    static UInt32 StillBufRelease(const StillBufReleaseParam* param);
    static UInt32 StillResizeEnc(const StillResizeEncParam* param);
    static UInt32 DecOpen(const DecOpenParam* param);
    static UInt32 DecStart(const DecStartParam* param);
    static UInt32 DecChangeSpeed(const DecChangeSpeedParam* param);
    static UInt32 DecNextFrame(const void* scratch);
    static UInt32 DecStop(const void* scratch);
    static UInt32 DecClose(const void* scratch);
    static UInt32 DecNextThumbnail(const void* scratch);
    static UInt32 DecSetPicSize(const DecPicSizeParam* param);
    static UInt32 EffectOpen(const EffectOpenParam* param);
    static UInt32 EffectClose(const void* scratch);
    static UInt32 EffectBreak(const void* scratch);
    static UInt32 EffectRestart(const void* scratch);

    // Dispatches one factor as the completion thread would, without the device (the
    // console's dummy events).
    static void SignalHandler(UInt32 factor, UInt32 result);
    // {0x0300, 0x0100 + kind, result} as message 0x520; a kind above 3 sends nothing.
    static UInt32 SendAVConDebugResponse(UInt32 result, UInt32 kind);
    // The raw status word as the codec side's code, in place.
    static void ConvertResult(UInt32* word);

    static CodecLog* GetSendLog() { return mp_codecLogSend; }
    static CodecLog* GetRecvLog() { return mp_codecLogRecv; }
    static UInt8 GetNoCallbackReports() { return m_errDebugPrintNum; }

private:
    static int OpenThread(void* argument);
    static void Dispatch(UInt32 factor);
    static UInt32 GetResult(UInt32 factor);
    static void ReportNoCallback(const char* text);
    static void HandleDebugFile(UInt32 factor);
    static void ClearOwner(CodecDrvOwner** slot);

    static Int16 m_fd;
    static UInt32 m_errCd;
    static CodecDrvOwner* mp_movieEncoderOwner;
    static CodecDrvOwner* mp_movieDecoderOwner;
    static CodecDrvOwner* mp_stillEncoderOwner;
    static IntHandlerFunc IntHandler;
    static CodecLog* mp_codecLogSend;
    static CodecLog* mp_codecLogRecv;
    static UInt8 m_errDebugPrintNum;
};
