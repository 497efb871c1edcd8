// MovieEncoderIf: the passive filter between the codec's movie encoder and a movie
// recording graph. The codec writes access-unit info entries and elementary-stream bytes
// into shared tables and rings; the filter's five output plugs hand them to the
// multiplexer in place and give the space back when the multiplexer reports what it
// consumed. The recorder drives it with Control; completions arrive on the codec
// completion thread as events and side-information factors.
//
// Threads: Control and the set-up calls on the recorder's thread, the plug callbacks on
// the multiplexer's thread, CodecEvent on the completion thread. No lock: every index has
// one writer. One encoder exists at a time.
#pragma once

#include "mpr/codec/codec_drv.h"
#include "mpr/codec/codec_tables.h"
#include "mpr/codec/movie_decoder_if.h"
#include "mpr/filter/base_filter.h"
#include "mpr/filter/face_info_queue.h"
#include "mpr/filter/typed_plugs.h"
#include "mpr/utils/mpr_util_lock.h"

class MdvIf;

struct MovieEncoderEnterParam {
    CodecAreaInfo videoInfo;   // EncVideoInfoEntry table; size = entries
    CodecAreaInfo videoEs;     // bytes
    CodecAreaInfo audioInfo;   // EncAudioInfoEntry table
    CodecAreaInfo audioEs;     // bytes; 0: no audio
    CodecAreaInfo hostStatus;  // MovieEncoderHostStatus and the MDV areas
    CodecAreaInfo encStatus;   // MovieEncoderStatus
};

struct MovieEncoderFaceParam {
    UInt8 faceRec;          // non-zero: face functions on
    UInt16 maxFaceNumApp;   // what the application is told at most
    UInt16 maxFaceNumAvcon; // at most 100
    UInt16 maxFaceNum1Frame;  // at most 12
    CodecAreaInfo faceStatus;
    CodecAreaInfo faceData;
};

struct MovieEncoderRunParam {
    UInt32 videoCodec;  // 0 MPEG-1, 1 MPEG-2, 2 MPEG-4, 3 AVC, 4 AVC (BSF)
    UInt16 hSize, vSize, displayHSize;
    UInt32 aspectRatio;      // dumped only
    UInt32 aspectRatioInfo;  // 0, 1 or 2
    UInt32 pictureType;      // 0 interlace, 1 progressive
    UInt32 tvSystem;         // 0 NTSC, 1 PAL
    UInt8 sequenceEndCode, line21, avcQualitySet;
    CodecAreaInfo faceStatus, faceData;  // dumped only
    UInt8 photoMovie;
    UInt32 unused;
    UInt32 fastRecording;  // 0 off, 1 video only, 2 with audio
    UInt32 audioCodec;     // 0 AC-3, 1 LPCM, 2 AAC 24 kHz, 3 AAC 48 kHz
    UInt32 audioChannels;
    UInt32 pictureQuality;  // 16-23
    UInt32 syncStill;       // 0 none, 1 movie thumbnail, 2 motion thumbnail
    UInt8 mainJpeg;
    UInt32 mainJpegHSize, mainJpegVSize, mainJpegSize;
    UInt8 vgaJpeg;
    UInt32 vgaJpegSize;
    UInt8 vgaYuv;
    UInt8 seamless;
    UInt32 videoStartPts, audioStartPts;
    UInt32 vbvBuffer, vbrInfoG, vbrInfoT;
    UInt32 photoMovieEsSize;
    UInt8 gpsDataValid;
    MdvIf* mdv;  // the MDV builder (AVCHD recording), else null
};

class MovieEncoderIf : public BaseFilter, public CodecDrvOwner {
    friend class CodecMonLib;  // the monitor's dumps read the blocks and positions as they are

public:
    enum Command : UInt32 { CMD_ENTER = 3, CMD_RUN = 5, CMD_NEXT_FRAME = 6, CMD_STOP = 7, CMD_EXIT = 8 };
    enum Event : UInt32 {
        CB_ENTER = 3,
        CB_RUN = 5,
        CB_NEXT_FRAME = 6,
        CB_STOP = 7,
        CB_EXIT = 8,
        CB_FAST_REC_COMPLETED = 9,
        IND_FACE_INFO = 10,  // payload: FaceStatusAreaInfo
        IND_ENCODE_ERROR = 11,
    };
    enum EtcFactor : UInt32 {
        EVENT_FACTOR_ENCODER_OPEN_COMPLETED = 1,
        EVENT_FACTOR_ENCODER_START_COMPLETED = 2,
        EVENT_FACTOR_ENCODER_STOP_COMPLETED = 3,
        EVENT_FACTOR_ENCODER_CAMERA_INFO_UPDATED = 4,
        EVENT_FACTOR_ENCODER_START_ACCEPTED = 5,
        EVENT_FACTOR_ENCODER_STOP_ACCEPTED = 6,
        EVENT_FACTOR_ENCODER_DESTRUCT = 7,
    };
    static constexpr UInt32 ER_MOVIE_ENCODE_FAILED = 0x16003001;
    static constexpr UInt32 ER_MOVIE_ENCODER_HW_ERROR = 0x16003002;
    static constexpr UInt32 kFaceEntrySize = 20;  // face data bytes per face
    // How long CMD_RUN waits for the face-set completion (milliseconds).
    static constexpr int kFaceSetWaitMs = 3000;

    typedef void (*EtcCallback)(UInt32 factor, void* context);

    MovieEncoderIf();
    ~MovieEncoderIf() override;

    UInt32 Control(UInt32 command) override;

    void SetMovieRecEtcCallback(EtcCallback callback, void* context);
    UInt32 SetEnterParameters(const MovieEncoderEnterParam& param);
    UInt32 SetFaceParam(const MovieEncoderFaceParam& param);
    UInt32 SetRunParam(const MovieEncoderRunParam& param);
    UInt32 InitTable();

    UInt32 GetVideoFrameCounter() const;
    UInt8* GetCameraInfoArea() const { return mp_status->cameraInfo; }
    const MovieEncoderFaceParam& GetFaceParam() const { return m_face; }

    EncodeVideoInfoOutputPlug* GetVideoInfoOutputPlug() { return mp_videoInfoPlug; }
    EncodeAudioInfoOutputPlug* GetAudioInfoOutputPlug() { return mp_audioInfoPlug; }
    VideoEsOutputPlug* GetVideoEsOutputPlug() { return mp_videoEsPlug; }
    AudioEsOutputPlug* GetAudioEsOutputPlug() { return mp_audioEsPlug; }
    FaceInfoOutputPlug* GetFaceInfoOutputPlug() { return mp_faceInfoPlug; }

    void CodecEvent(UInt32 factor, UInt32 result) override { OnCodecEvent(factor, result); }
    void OnCodecEvent(UInt32 factor, UInt32 result);

    static UInt32 GetVideoInfoReadPointer(BaseList* list, void* owner);
    static UInt32 SetVideoInfoReadIndexNum(unsigned long n, void* owner);
    static UInt32 GetAudioInfoReadPointer(BaseList* list, void* owner);
    static UInt32 SetAudioInfoReadIndexNum(unsigned long n, void* owner);
    static UInt32 GetVideoEsReadPointer(BaseList* list, void* owner);
    static UInt32 SetVideoEsReadSize(unsigned long n, void* owner);
    static UInt32 GetAudioEsReadPointer(BaseList* list, void* owner);
    static UInt32 SetAudioEsReadSize(unsigned long n, void* owner);
    static UInt32 GetFaceInfoReadPointer(BaseList* list, void* owner);
    static UInt32 SetFaceInfoReadSize(unsigned long n, void* owner);
    static void DummyMovieRecEtcCallback(UInt32 factor, void* context);

    const MovieEncoderEnterParam& GetEnterParam() const { return m_enter; }

    static MovieEncoderIf* GetInstance() { return s_instance; }

    // How SetRunParam hands the MDV builder of its run parameter the host status area: the
    // builder's library sits above this one, so the media core installs the call at its
    // start (MprCore::Init, as the self-check issuer); with none installed nothing is added.
    // hostStatus is the area's top, hostSize its bytes.
    using MdvRecording = void (*)(MdvIf* mdv, bool photoMovie, UInt32 pictureQuality, UInt8* hostStatus,
                                  UInt32 hostSize, bool gpsValid);
    static void SetMdvRecording(MdvRecording recording) { s_mdvRecording = recording; }

private:
    struct EsRing {
        uintptr_t top;
        UInt32 size;
        uintptr_t read;      // last byte consumed
        uintptr_t produced;  // end of the last unit handed out
    };

    void Raise(UInt32 event, UInt32 logId);
    void PostEtc(UInt32 factor) { mp_etcCallback(factor, mp_etcContext); }
    UInt32 WaitEvent(int timeout, UInt32 expected);
    UInt32 EncFaceSet();
    UInt32 EncStart();
    UInt32 Issue(UInt32 logId, UInt32 (*command)(const void*));
    void EsReadPieces(bool video, BaseList* list);
    MovieEncoderHostStatus* Host() const {
        return reinterpret_cast<MovieEncoderHostStatus*>(m_enter.hostStatus.topAddress);
    }
    UInt32 FrameDuration() const { return m_run.tvSystem == 0 ? 3003 : 3600; }

    static MdvRecording s_mdvRecording;

    EncodeVideoInfoOutputPlug* mp_videoInfoPlug;
    EncodeAudioInfoOutputPlug* mp_audioInfoPlug;
    VideoEsOutputPlug* mp_videoEsPlug;
    AudioEsOutputPlug* mp_audioEsPlug;
    FaceInfoOutputPlug* mp_faceInfoPlug;
    MprUtil_Event* mp_event;
    MovieEncoderEnterParam m_enter;
    MovieEncoderRunParam m_run;
    MovieEncoderFaceParam m_face;
    bool mb_faceEnabled;
    UInt32 m_lastFaceNum;
    MovieEncoderStatus* volatile mp_status;
    MovieEncoderStatus m_localStatus;
    EsRing m_videoEs, m_audioEs;
    UInt32 m_result;
    EtcCallback mp_etcCallback;
    void* mp_etcContext;
    // The record the face plug hands out: the writer copies its faces from the data address,
    // so it is the framework's record with the faces where this processor sees them.
    ::FaceInfoRecord m_faceInfo;
    UInt32 m_stopError;
    bool mb_faceSetArrived;  // the face-set completion came (completion thread writes)

    static MovieEncoderIf* s_instance;
};
