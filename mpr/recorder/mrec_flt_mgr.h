// The movie-record filter managers: a recording media asks the manager for its medium's
// codec to build the multiplexer, the movie writer and the side-information manager
// around its encoder, and later hands each its parameters. The MP4 manager's parameters
// (geometry, codecs, the writer's attribute, the encoder's run parameter) are worked out
// here, and the MP4 manager builds its graph: the movie encoder interface's plugs into the
// MP4 multiplexer, the multiplexer into the MP4 movie writer, and the recording side
// information the writer tells of the recorded time.
#pragma once

#include "mpr/filter/write/base/base_movie_writer_filter.h"
#include "mpr/memlib/mem_config.h"
#include "mpr/recorder/rec_media.h"
#include "mpr/utils/mpr_types.h"

class AviThmInfo;
class BaseFilter;
class DriveMonitor;
class Mp4EncoderBridge;
class FeaMMgr;
class MovieRecEtc;
class Mp4MovieWriterFilter;
class Mp4MultiplexFilter;
class DscMp4Remcap;
struct Mp4RecTime;

// The recorded file's times as the movie writer reports them at the end of a recording.
struct RecFileInfo {
    UInt8 creationTime[10];      // time-zone offset (16 bits), year (16), month, day, hour, minute, second, 0
    UInt8 modificationTime[10];
    UInt64 durationTicks;        // 90 kHz
};

class MRecFltMgr {
public:
    // What the write path is set up with (the write parameter's inputs).
    struct WriteParam {
        UInt32 kind;
        UInt32 deviceIndex;
        UInt32 streamBufferSize;
        UInt32 alignment;
    };
    // Filter ids the filters' callbacks come back with.
    enum FilterId : UInt32 { kIdEncoder = 1, kIdMux = 2, kIdWriter = 3, kIdEtc = 4 };

    // The manager for the medium's codec: 0 the AVCHD manager (with the media's thumbnail
    // ring and tuning value), 3 or 4 the MP4 manager; others none.
    static MRecFltMgr* Create(FeaMMgr* mmgr, const MemAreaInfo* table, AviThmInfo* ring = nullptr,
                              UInt32 tuning = 0x80000000u);

    MRecFltMgr(FeaMMgr* mmgr, const MemAreaInfo* table, UInt32 thumbnailKind);
    virtual ~MRecFltMgr();
    MRecFltMgr(const MRecFltMgr&) = delete;
    MRecFltMgr& operator=(const MRecFltMgr&) = delete;

    virtual void Setup(const MovieRecParam* param, void* encoder);
    // Builds the graph's filters around the encoder Setup gave; false when they cannot be
    // built (no encoder, no stream buffer, no file-system client), with none left behind.
    virtual bool CreateFilters() = 0;
    virtual void SetWriteAttribute() = 0;
    virtual void SetEncParam() = 0;
    virtual UInt32 ClassifyError(UInt32 code) = 0;
    virtual UInt32 ConvertMuxError(UInt32 code);
    virtual void SetMdvInfo() {}
    // The encoder's stop completed (the recorder tells it before anything else).
    virtual void EncoderStopped() {}
    // The writer's recorded file information: 0, or the writer's error (0x1C000003 without
    // a writer that keeps it).
    virtual UInt32 GetRecFileInfo(RecFileInfo* out);

    // The graph's filters once CreateFilters made them (not owned by the caller).
    BaseFilter* GetMux() const { return mp_mux; }
    BaseFilter* GetWriter() const { return mp_writer; }
    MovieRecEtc* GetEtc() const { return mp_etc; }
    // The three at once, for the recording media (null until CreateFilters has run).
    void GetFilters(BaseFilter** writer, BaseFilter** mux, MovieRecEtc** etc) const {
        *writer = mp_writer;
        *mux = mp_mux;
        *etc = mp_etc;
    }
    // The kind the write parameter lookup is told of (0 for both managers).
    UInt32 GetKind() const { return m_thumbnailKind; }

    const WriteParam& GetWriteParam() const { return m_writeParam; }
    // 0 DVD, 1 HDD, 2 memory card, 3 flash, 4 others.
    static UInt32 DeviceIndex(UInt32 deviceType);
    // The manager's alignment in bytes; 0x100000 when it reports none.
    static UInt32 Alignment(FeaMMgr* mmgr);

protected:
    // The writer's base parameter over the stream ring (its size cut to the alignment, the
    // write parameter's block and flush sizes) with the medium's client: false when the
    // ring is missing, too small or not aligned.
    bool FillWriterBase(const MemAreaInfo* ring, dfs_If* dfs, BaseMovieWriterFilter::BaseMovieWriterInitParam* b) const;

    UInt32 m_thumbnailKind;
    FeaMMgr* mp_mmgr;
    const MemAreaInfo* mp_table;
    WriteParam m_writeParam = {};
    const MovieRecParam* mp_param = nullptr;
    void* mp_encoder = nullptr;
    BaseFilter* mp_mux = nullptr;
    BaseFilter* mp_writer = nullptr;
    MovieRecEtc* mp_etc = nullptr;
};

class Mp4DscMRecFltMgr : public MRecFltMgr {
public:
    // The writer's attribute and the encoder's and multiplexer's parameters of a recording.
    struct WriteAttribute {
        UInt32 recMode, tvSystem, videoType, visualType, pictureType, aspectRatio;
        UInt16 resolutionX, resolutionY;
        UInt32 audioType, audioChannelCount, audioSamplingFreq;
        char filePath[32];
        UInt32 filePathSize;
        UInt8 ltm[10];
    };
    struct EncParam {
        UInt32 videoType;
        UInt16 resolutionX, resolutionY, displayHorizontalSize;
        UInt32 aspectRatio, pictureType, tvSystem;
        UInt8 isFastRec, fastRec;
        UInt32 audioCodec, audioChannelCount, pictureQuality;
    };
    struct MuxParam {
        UInt32 tvSystem, codingType, recMode, audioSamplingFreq;
    };

    Mp4DscMRecFltMgr(FeaMMgr* mmgr, const MemAreaInfo* table);
    ~Mp4DscMRecFltMgr() override;

    // The writer's thread and the multiplexer's; the side information keeps thread 25.
    static constexpr UInt32 kWriterTid = 19;
    static constexpr UInt32 kMuxTid = 17;

    void Setup(const MovieRecParam* param, void* encoder) override;
    bool CreateFilters() override;
    // Also hands the attribute to the writer (and the recording's time base to the side
    // information).
    void SetWriteAttribute() override;
    // Also hands the run parameter to the encoder and the multiplexer's parameter to it.
    void SetEncParam() override;
    UInt32 ClassifyError(UInt32 code) override;
    UInt32 ConvertMuxError(UInt32 code) override;
    UInt32 GetRecFileInfo(RecFileInfo* out) override;
    void EncoderStopped() override;
    // The writer's result of the last attribute or parameter handed over (0 without a graph).
    UInt32 GetLastFilterResult() const { return m_lastResult; }

    UInt32 GetVideoType() const { return m_videoType; }
    UInt32 GetVisualType() const { return m_visualType; }
    UInt32 GetPictureType() const { return m_pictureType; }
    UInt16 GetHorizontal() const { return m_horizontal; }
    UInt16 GetVertical() const { return m_vertical; }
    UInt32 GetAudioSamplingFreq() const { return m_audioFreq; }
    const WriteAttribute& GetWriteAttribute() const { return m_attribute; }
    const EncParam& GetEncParam() const { return m_encParam; }
    const MuxParam& GetMuxParam() const { return m_muxParam; }

private:
    UInt32 m_videoType = 3;
    UInt32 m_visualType = 0;
    UInt32 m_pictureType = 1;
    UInt16 m_horizontal = 1440;
    UInt16 m_vertical = 1080;
    UInt32 m_audioFreq = 48000;
    WriteAttribute m_attribute = {};
    EncParam m_encParam = {};
    MuxParam m_muxParam = {};

    // The writer's recorded-time report, told to the side information.
    static void UpdateRecTime(void* recEtc, const Mp4RecTime* time);
    void DeleteFilters();

    Mp4EncoderBridge* mp_bridge = nullptr;
    Mp4MultiplexFilter* mp_mp4Mux = nullptr;
    Mp4MovieWriterFilter* mp_mp4Writer = nullptr;
    DriveMonitor* mp_monitor = nullptr;
    DscMp4Remcap* mp_remcap = nullptr;  // this recording's MP4 calculator; the writer sees its facade
    UInt32 m_lastResult = 0;
    char m_writerPath[256] = {};
};
