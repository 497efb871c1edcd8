// PiMakeFilter: the passive filter between a playback graph's reader and demultiplexer and
// the movie decoder's presentation-information (PI) tables. The reader writes one
// PiReadData record per stream unit into the read ring, the demultiplexer one PiDemuxData
// record into the demux ring; each demux record pairs the oldest of both and writes the
// unit's video PI, audio PI and effect PIs into the decoder's tables, and hands its V.PI
// sync record to the play-etc object.
//
// No thread of its own: the read side runs on the reader's thread, the demux side (and so
// all PI making) on the demultiplexer's. Each ring has one producer, which alone moves the
// tail, and one consumer, which alone moves the head. ClearInfoTable runs while neither
// producer runs.
//
// Times: a PI time is a 33-bit count of a 90 kHz clock, held in 64 bits; the read data's
// IN and OUT times are 32-bit counts of 45 kHz and are doubled.
#pragma once

#include "mpr/codec/codec_tables.h"
#include "mpr/etc/movie_play_etc.h"
#include "mpr/filter/base_filter.h"
#include "mpr/filter/typed_plugs.h"
#include "mpr/utils/mon_lib.h"

MPR_TYPED_PLUG_PAIR(PiReadData)
MPR_TYPED_PLUG_PAIR(PiDemuxData)

#pragma pack(push, 1)

struct PiEffectData {
    UInt8 on;
    UInt8 pad[3];
    UInt32 timeBit32;
    UInt32 time;
    UInt32 period;
    UInt16 type;
    UInt8 pad2[2];
    UInt8 parameters[48];
};
static_assert(sizeof(PiEffectData) == 68, "effect record of the read data");

// One stream unit as the reader describes it, written in place into the read ring.
struct PiReadData {  // 312 bytes
    UInt32 videoCoding;  // 1 MPEG-2, 3 AVC
    UInt32 frameRate;    // frame-rate code 0-5
    UInt16 hSize;        // 0xFFFF unknown
    UInt16 vSize;
    UInt32 progressive;
    UInt32 aspectRatio;  // 0 4:3, 1 16:9
    UInt8 line21;
    UInt8 pad21[3];
    UInt32 audioCoding;  // 0 AC3, 1 L-PCM
    UInt32 audioChannel;
    UInt32 position;  // bit 0 first, bit 1 last
    UInt8 resume[44];  // bytes 4-47 of the resume record; [32..35] the halved first decode time
    UInt8 protect;
    UInt8 playListMarkMax;
    UInt8 photoMovie;
    UInt8 nextUnit;  // another unit of the same run follows
    UInt32 notRead84;
    UInt32 inTime;   // 45 kHz
    UInt32 outTime;  // 45 kHz
    UInt32 iPictureTime;
    UInt32 picturePeriod;  // 90 kHz ticks
    UInt32 unitDuration;   // 90 kHz ticks, coding type 1
    UInt32 notRead108;
    UInt64 chapterTotal;
    UInt64 chapterCurrent;
    UInt64 chapterOffset;
    UInt8 stcDiscontinuity;
    UInt8 bufferDiscontinuity;
    UInt8 pad138[2];
    UInt32 notRead140;
    UInt32 codingType;  // 0 full frame, 1 I picture only
    UInt32 pbType;      // 1: video only
    UInt32 readError;
    UInt8 endUnit;
    UInt8 pad157[3];
    UInt32 entryId[3];
    PiEffectData startEffect;
    PiEffectData endEffect;
    UInt32 notRead308;
};
static_assert(sizeof(PiReadData) == 312 && offsetof(PiReadData, inTime) == 88 &&
                  offsetof(PiReadData, codingType) == 144 && offsetof(PiReadData, entryId) == 160 &&
                  offsetof(PiReadData, startEffect) == 172 && offsetof(PiReadData, endEffect) == 240,
              "read data record");

// One stream unit as the demultiplexer found it.
struct PiDemuxData {  // 20 bytes
    UInt32 firstPresentVpts31_0;
    UInt32 lastPresentVpts31_0;
    UInt32 firstDecodeVpts31_0;
    UInt32 bit32;  // bit 0 first presentation, bit 1 last presentation, bit 2 first decode
    UInt32 error;
};
static_assert(sizeof(PiDemuxData) == 20, "demux data record");

#pragma pack(pop)

class PiMakeFilter : public BaseFilter {
public:
    static constexpr UInt32 ER_END = 0x5000000B;  // a unit marked last was made
    static constexpr UInt32 kOutputRoom = 4;       // free entries every used PI table must have
    static constexpr UInt64 kTimeMask = (UInt64{1} << 33) - 1;

    // mode 0 normal, 1 video only (no audio, effect or terminate PIs).
    PiMakeFilter(MoviePlayEtc* playEtc, UInt32 count, UInt32 mode);
    ~PiMakeFilter() override;

    // The passive filter takes no command.
    UInt32 Control(UInt32) override { return E_INTERNAL; }

    PiReadDataInputPlug* GetPiReadDataInputPlug() { return mp_readPlug; }
    PiDemuxDataInputPlug* GetPiDemuxDataInputPlug() { return mp_demuxPlug; }
    DecodeVideoPiOutputPlug* GetDecodeVideoPiOutputPlug() { return mp_videoPiPlug; }
    DecodeAudioPiOutputPlug* GetDecodeAudioPiOutputPlug() { return mp_audioPiPlug; }
    EffectPiOutputPlug* GetEffectPiOutputPlug() { return mp_effectPiPlug; }

    static UInt32 GetPiReadDataList(BaseList* list, void* owner);
    static UInt32 SetPiReadData(unsigned long count, void* owner);
    static UInt32 GetPiDemuxDataList(BaseList* list, void* owner);
    static UInt32 SetPiDemuxData(unsigned long count, void* owner);

    // Starts a new run: rings empty, timeline restarted, end flag cleared.
    UInt32 ClearInfoTable();
    // true: no audio terminate PI.
    UInt32 SendTerminatePi(bool videoOnly);

    // The smallest time F + k * P not before T (33-bit times); bit 32 of the result in
    // *bit32 when given. A period of 0 gives T.
    static UInt64 GetVideoFrameGrid(UInt64 t, UInt64 f, UInt32 p, UInt32* bit32 = nullptr);

    // Registers the "PIMAKE" print-filter group.
    static void Init();

    bool IsEnd() const { return mb_end; }
    UInt64 GetTotalDuration() const { return m_totalDuration; }

    static bool mb_monIF;
    static bool mb_monData;
    static bool mb_monInfo;
    static MonFltTbl m_monFilter[4];

    // The video PI entry of a video PI slot (word 0 holds the entry's physical address).
    // The default asks the decoder that exists; a graph may put in its own (null: the
    // default again).
    typedef VideoPiEntry* (*VideoPiResolver)(const VideoCtrlEntry* slot);
    static void SetVideoPiResolver(VideoPiResolver resolver);

private:
    struct Outputs {
        VideoCtrlEntry* ctrl = nullptr;
        VideoPiEntry* video = nullptr;
        AudioPiEntry* audio = nullptr;
        EffectPiEntry* effect[2] = {};
    };
    struct Window {
        UInt64 start = 0, end = 0, lastEnd = 0, dispStart = 0, dispEnd = 0;
        bool display = false;
    };

    bool IsOutputReady();
    UInt32 MakePi();
    bool TakeOutputs(Outputs* out, bool audio, bool effect);
    void MakeUnitPi(const Outputs& out, PiReadData& r, const PiDemuxData& d, const PiReadData* nextR,
                    const PiDemuxData* nextD);
    void MakeDirectVideoPi(const Outputs& out, PiReadData& r, const PiDemuxData& d);
    void MakeTerminatePi(bool videoOnly);
    void MakeErrorPi(bool audio);
    void MakeSkipPi(bool audio);
    void MakeMarkPi(UInt8 type, UInt32 state, bool audio);
    UInt32 MakeEffectPi(const Outputs& out, PiReadData& r, const Window& w);
    void WriteVideoPi(VideoPiEntry* v, VideoCtrlEntry* ctrl, const PiReadData& r, const Window& w, bool direct);
    void FillSync(const PiReadData& r, const Window& w, const VideoPiEntry& v, bool direct);
    void SendSync();

    PiReadDataInputPlug* mp_readPlug;
    PiDemuxDataInputPlug* mp_demuxPlug;
    DecodeVideoPiOutputPlug* mp_videoPiPlug;
    DecodeAudioPiOutputPlug* mp_audioPiPlug;
    EffectPiOutputPlug* mp_effectPiPlug;
    PiReadData* mp_readRing;
    volatile UInt32 m_readHead, m_readTail;
    UInt32 m_readSize;
    PiDemuxData* mp_demuxRing;
    volatile UInt32 m_demuxHead, m_demuxTail;
    UInt32 m_demuxSize;
    MoviePlayEtc* mp_playEtc;
    VpiSyncInfo m_sync;
    UInt8 m_resume[48];
    UInt32 m_mode;
    volatile bool mb_end;
    UInt64 m_totalDuration;
    bool mb_firstPi;

    static VideoPiResolver s_resolver;
};
