// MovieDecoderIf: the passive filter between a movie playback graph and the codec's movie
// decoder. Producers write PI entries, access-unit info entries and elementary-stream
// bytes straight into the shared tables and rings through its seven input plugs; the
// player drives it with Control; the codec's completions arrive on the codec completion
// thread and come out as the filter's events and as side-information factors.
//
// Threads: Control and the set-up calls on the player's thread, the plug callbacks on the
// producers' threads, OnCodecEvent (CodecEvent) on the completion thread. Every ring index
// has one writer, so nothing here takes a lock. One decoder exists at a time.
#pragma once

#include "mpr/codec/codec_drv.h"
#include "mpr/codec/codec_tables.h"
#include "mpr/filter/base_filter.h"
#include "mpr/filter/typed_plugs.h"
#include "mpr/utils/mpr_util_lock.h"

// The nine areas of a decoder, in this order.
struct MovieDecoderMemInfo {
    CodecAreaInfo videoPi;      // VideoPiEntry table; size = entries
    CodecAreaInfo videoInfo;    // CodecInfoEntry table
    CodecAreaInfo videoEs;      // bytes; the last 256 become the BIF buffer
    CodecAreaInfo audioPi;      // AudioPiEntry table
    CodecAreaInfo audioInfo;    // CodecInfoEntry table
    CodecAreaInfo audioEs;      // bytes; 0: the content has no audio
    CodecAreaInfo hostStatus;   // MovieDecoderHostStatus
    CodecAreaInfo decStatus;    // MovieDecoderStatus
    CodecAreaInfo videoCtrl;    // VideoCtrlEntry table, at least as many as video PI entries
};

struct MovieDecoderRunParam {
    UInt32 videoDecodeType;  // 0 full frame, 1 skip frame
    UInt32 playDirection;    // 0 forward, 1 backward
    UInt32 effectPiContinue;
    UInt32 playSpeedM;  // (0, 0) normal, (255, 255) pause, else M/N
    UInt32 playSpeedN;
    UInt32 startThreshold;
    UInt32 needErrorStop;  // low byte non-zero: stop on an error
};

struct MovieDecoderEffectInfo {
    CodecAreaInfo piTable;       // EffectPiEntry table
    CodecAreaInfo hostStatus;    // one word: the effect PI write index
    CodecAreaInfo decoderStatus; // one word: the effect PI read index (codec)
};

class MovieDecoderIf : public BaseFilter, public CodecDrvOwner {
    friend class CodecMonLib;  // the monitor's dumps read the blocks and positions as they are

public:
    enum Command : UInt32 {
        CMD_ENTER = 3,
        CMD_RUN = 4,
        CMD_CHANGE_SPEED = 5,
        CMD_NEXT_FRAME = 6,
        CMD_NEXT_THUMBNAIL = 7,
        CMD_EFFECT_OPEN = 8,
        CMD_EFFECT_CLOSE = 9,
        CMD_EFFECT_BREAK = 10,
        CMD_EFFECT_RESTART = 11,
        CMD_STOP = 12,
        CMD_EXIT = 13,
    };
    // Events: 3-13 the completions of the commands of the same code, then these. Payload
    // {result, next command}, 8 bytes.
    enum Event : UInt32 {
        CB_ENTER = 3,
        CB_RUN = 4,
        CB_CHANGE_SPEED = 5,
        CB_NEXT_FRAME = 6,
        CB_NEXT_THUMBNAIL = 7,
        CB_EFFECT_OPEN = 8,
        CB_EFFECT_CLOSE = 9,
        CB_EFFECT_BREAK = 10,
        CB_EFFECT_RESTART = 11,
        CB_STOP = 12,
        CB_EXIT = 13,
        IND_DISPLAYED = 14,
        IND_STREAM_END = 15,
        IND_DECODE_ERROR = 16,
        IND_VIDEO_PI_CONSUMED = 17,
        IND_READY = 19,
    };
    // Side-information factors.
    enum EtcFactor : UInt32 {
        EVENT_FACTOR_DECODER_DISPLAYED = 1,
        EVENT_FACTOR_DECODER_UNDISPLAYED = 2,
        EVENT_FACTOR_DECODER_CHANGE_SPEED_COMPLETED = 3,
        EVENT_FACTOR_DECODER_NEXT_FRAME_COMPLETED = 4,
        EVENT_FACTOR_DECODER_STOP_COMPLETED = 5,
        EVENT_FACTOR_DECODER_STREAM_END = 6,
        EVENT_FACTOR_DECODER_VIDEO_PI_CONSUMED = 7,
        EVENT_FACTOR_DECODER_START_ACCEPTED = 8,
        EVENT_FACTOR_DECODER_STOP_ACCEPTED = 9,
        EVENT_FACTOR_DECODER_DESTRUCT = 10,
    };
    static constexpr UInt32 ER_MOVIE_DECODE_FAILED = 0x16001001;
    static constexpr UInt32 ER_MOVIE_DECODER_HW_ERROR = 0x16001002;
    static constexpr UInt32 ER_MOVIE_DECODER_DEMUX_ERROR_STREAM = 0x16001003;
    static constexpr UInt32 kBifSize = 256;
    static constexpr UInt32 kErrorModeItem = 0x2004000;  // backup byte: 'D' stops on errors
    // How long CMD_ENTER waits for the picture-size completion (milliseconds).
    static constexpr int kPicSizeWaitMs = 3000;

    typedef void (*EtcCallback)(UInt32 factor, void* context);

    MovieDecoderIf();
    ~MovieDecoderIf() override;

    UInt32 Control(UInt32 command) override;

    void SetMoviePlayEtcCallback(EtcCallback callback, void* context);
    UInt32 InitMemory(const MovieDecoderMemInfo& info);
    UInt32 SetEnterParameters(UInt8 y, UInt8 cb, UInt8 cr);
    UInt32 InitTable();
    UInt32 SetRunParam(const MovieDecoderRunParam& param, UInt32 runMode);
    UInt32 SetChangeSpeedParam(UInt32 m, UInt32 n);
    UInt32 SetEffectParam(const MovieDecoderEffectInfo& info);

    UInt32 GetVideoFrameCounter() const;
    UInt8* GetAdditionalInfoArea() const { return mp_status->additionalInfo; }
    const MovieDecoderRunParam& GetRunParam() const { return m_runParam; }

    // The seven input plugs, for the producers to connect to.
    DecodeVideoPiInputPlug* GetVideoPiInputPlug() { return mp_videoPiPlug; }
    DecodeAudioPiInputPlug* GetAudioPiInputPlug() { return mp_audioPiPlug; }
    DecodeVideoInfoInputPlug* GetVideoInfoInputPlug() { return mp_videoInfoPlug; }
    DecodeAudioInfoInputPlug* GetAudioInfoInputPlug() { return mp_audioInfoPlug; }
    VideoEsInputPlug* GetVideoEsInputPlug() { return mp_videoEsPlug; }
    AudioEsInputPlug* GetAudioEsInputPlug() { return mp_audioEsPlug; }
    EffectPiInputPlug* GetEffectPiInputPlug() { return mp_effectPiPlug; }

    // The completion entry (the codec driver's owner callback).
    void CodecEvent(UInt32 factor, UInt32 result) override { OnCodecEvent(factor, result); }
    void OnCodecEvent(UInt32 factor, UInt32 result);

    // Plug callbacks (owner = the filter).
    static UInt32 GetVideoPiWritePointer(BaseList* list, void* owner);
    static UInt32 SetVideoPiWriteIndexNum(unsigned long n, void* owner);
    static UInt32 GetVideoInfoWritePointer(BaseList* list, void* owner);
    static UInt32 SetVideoInfoWriteIndexNum(unsigned long n, void* owner);
    static UInt32 GetVideoEsWritePointer(BaseList* list, void* owner);
    static UInt32 SetVideoEsWriteSize(unsigned long n, void* owner);
    static UInt32 GetAudioPiWritePointer(BaseList* list, void* owner);
    static UInt32 SetAudioPiWriteIndexNum(unsigned long n, void* owner);
    static UInt32 GetAudioInfoWritePointer(BaseList* list, void* owner);
    static UInt32 SetAudioInfoWriteIndexNum(unsigned long n, void* owner);
    static UInt32 GetAudioEsWritePointer(BaseList* list, void* owner);
    static UInt32 SetAudioEsWriteSize(unsigned long n, void* owner);
    static UInt32 GetEffectPiWritePointer(BaseList* list, void* owner);
    static UInt32 SetEffectPiWriteIndexNum(unsigned long n, void* owner);
    static void DummyMoviePlayEtcCallback(UInt32 factor, void* context);

    // The video PI entry a slot handed out by the video PI plug stands for (its word 0
    // holds the entry's physical address); null for an address outside the table.
    VideoPiEntry* GetVideoPiEntry(const VideoCtrlEntry* slot) const;

    const MovieDecoderMemInfo& GetMemInfo() const { return m_mem; }

    // The decoder that exists, for the codec monitor; null when none.
    static MovieDecoderIf* GetInstance() { return s_instance; }

private:
    struct EsRing {
        uintptr_t top;
        UInt32 size;
        uintptr_t write;     // last byte written
        uintptr_t consumed;  // last byte consumed
    };

    void Raise(UInt32 event, UInt32 logId);
    void PostEtc(UInt32 factor);
    UInt32 SetPicSize();
    UInt32 WaitEvent(int timeout, UInt32 expected);
    UInt32 DecOpen();
    UInt32 DecStart();
    UInt32 Issue(UInt32 logId, UInt32 (*command)(const void*));
    bool CheckDemuxErrorStream();
    bool CheckDemuxErrorTable(const CodecAreaInfo& table, UInt32 readIndex, UInt32 writeIndex, UInt32 written);
    void UpdateEsConsumed(EsRing& ring, const CodecAreaInfo& info, UInt32* accounted, UInt32 readIndex, bool video);
    static void AddEsAreas(EsRing& ring, BaseList* list);
    static UInt32 EsFree(const EsRing& ring);
    static UInt32 Written(unsigned long n, UInt32 room);
    static void AddTableAreas(const CodecAreaInfo& table, UInt32 entrySize, UInt32 readIndex, UInt32 writeIndex,
                              BaseList* list);
    MovieDecoderHostStatus* Host() const {
        return reinterpret_cast<MovieDecoderHostStatus*>(m_mem.hostStatus.topAddress);
    }

    DecodeVideoPiInputPlug* mp_videoPiPlug;
    DecodeAudioPiInputPlug* mp_audioPiPlug;
    DecodeVideoInfoInputPlug* mp_videoInfoPlug;
    DecodeAudioInfoInputPlug* mp_audioInfoPlug;
    VideoEsInputPlug* mp_videoEsPlug;
    AudioEsInputPlug* mp_audioEsPlug;
    EffectPiInputPlug* mp_effectPiPlug;
    bool mb_tableReady;
    MprUtil_Event* mp_event;
    MovieDecoderMemInfo m_mem;
    UInt8 m_enter[3];  // V-mute Y, Cb, Cr
    MovieDecoderRunParam m_runParam;
    UInt32 m_runMode;  // 1 index playback
    UInt32 m_speedM, m_speedN;
    CodecAreaInfo m_bif;
    MovieDecoderEffectInfo m_effect;
    MovieDecoderStatus* volatile mp_status;
    UInt32* volatile mp_effectRead;
    MovieDecoderStatus m_localStatus;
    UInt32 m_localEffectRead;
    VideoCtrlEntry* mp_videoCtrl;
    EsRing m_videoEs, m_audioEs;
    UInt32 m_videoInfoAccounted, m_audioInfoAccounted;
    UInt32 m_displayedVideoPi;
    UInt32 m_videoInfoWritten, m_audioInfoWritten;
    struct Payload {
        UInt32 result;
        UInt32 nextCommand;
    } m_payload;
    volatile bool mb_firstDisplay, mb_firstPi;
    UInt32 m_picVSize, m_picHSize;
    EtcCallback mp_etcCallback;
    void* mp_etcContext;
    UInt32 m_videoPiConsumed;
    UInt32 m_stopError;

    static MovieDecoderIf* s_instance;
};
