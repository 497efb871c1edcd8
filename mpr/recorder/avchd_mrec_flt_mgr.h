// The AVCHD movie-record filter manager: for a medium whose manager records codec type 0 it
// builds the movie encoder interface's plugs into the transport-stream multiplexer, the
// multiplexer into the AVCHD stream writer, and the side-information manager beside them.
// Most stream parameters come from the writer's own recording parameter once it is ready;
// each recording gets a slot of the media's thumbnail ring, and the medium's MD-pack builder
// gets the recording's maker data and xvYCC colour data.
//
// Between the encoder interface and the multiplexer stands HdAvcEncoderBridge: the
// encoder's records and stream bytes pass through in place; once the encoder has stopped,
// each information list ends with the end-of-stream record the multiplexer closes its
// stream on.
#pragma once

#include <atomic>

#include "mpr/codec/movie_encoder_if.h"
#include "mpr/filter/mux/hdavc/hdavc_multiplex_filter.h"
#include "mpr/filter/write/hdavc/hdavc_writer_filter.h"
#include "mpr/recorder/mrec_flt_mgr.h"

class AviThmInfo;
class HddDcfRemcap;

// Threads: the plug calls on the multiplexer's thread; Reset and EncoderStopped on the
// recorder's while the multiplexer waits for input. Only the stop flag is shared.
class HdAvcEncoderBridge {
public:
    HdAvcEncoderBridge();
    HdAvcEncoderBridge(const HdAvcEncoderBridge&) = delete;
    HdAvcEncoderBridge& operator=(const HdAvcEncoderBridge&) = delete;

    // Connects to the encoder's four stream plugs; 0 or the plug's error.
    UInt32 Connect(MovieEncoderIf* encoder);
    // A new recording: no end of stream yet.
    void Reset() { mb_stopped = false; }
    // The encoder's stop completed: everything it wrote is in its tables.
    void EncoderStopped() { mb_stopped = true; }

    EncodeVideoInfoOutputPlug* GetVideoInfoOutputPlug() { return &m_videoInfoOut; }
    EncodeAudioInfoOutputPlug* GetAudioInfoOutputPlug() { return &m_audioInfoOut; }
    VideoEsOutputPlug* GetVideoEsOutputPlug() { return &m_videoEsOut; }
    AudioEsOutputPlug* GetAudioEsOutputPlug() { return &m_audioEsOut; }

private:
    static UInt32 GetVideoInfo(BaseList* list, void* owner);
    static UInt32 ReleaseVideoInfo(unsigned long n, void* owner);
    static UInt32 GetAudioInfo(BaseList* list, void* owner);
    static UInt32 ReleaseAudioInfo(unsigned long n, void* owner);
    static UInt32 GetVideoEs(BaseList* list, void* owner);
    static UInt32 ReleaseVideoEs(unsigned long n, void* owner);
    static UInt32 GetAudioEs(BaseList* list, void* owner);
    static UInt32 ReleaseAudioEs(unsigned long n, void* owner);
    // After the encoder's pending records, the end record when the encoder has stopped and
    // the list had room for every pending one.
    void AppendEnd(BaseList* list, void* end, UInt32 size) const;

    EncodeVideoInfoInputPlug m_videoInfoIn;
    EncodeAudioInfoInputPlug m_audioInfoIn;
    VideoEsInputPlug m_videoEsIn;
    AudioEsInputPlug m_audioEsIn;
    EncodeVideoInfoOutputPlug m_videoInfoOut;
    EncodeAudioInfoOutputPlug m_audioInfoOut;
    VideoEsOutputPlug m_videoEsOut;
    AudioEsOutputPlug m_audioEsOut;
    HdAvcMultiplexFilter::VideoInfoRecord m_videoEnd;
    HdAvcMultiplexFilter::AudioInfoRecord m_audioEnd;
    std::atomic<bool> mb_stopped{false};
};

class AvchdMRecFltMgr : public MRecFltMgr {
public:
    // The MDV hand-over the movie encoder interface makes at its run parameter
    // (MovieEncoderIf::SetMdvRecording, installed by the media core): the builder fills the
    // four areas of the host status at bytes 8, 236, 488 and 600, then its GPS record from
    // the run parameter's valid flag (no GPS information with it: counted as not valid). A
    // host status too small for the four areas is left alone.
    static void RecordMdv(MdvIf* mdv, bool photoMovie, UInt32 pictureQuality, UInt8* hostStatus, UInt32 hostSize,
                          bool gpsValid);

    static constexpr UInt32 kMuxTid = 13;
    static constexpr UInt32 kWriterTid = 15;
    // The multiplexer's alignment and the writer's start sizes (bytes).
    static constexpr UInt32 kAlignmentBytes = 0x18000;
    static constexpr UInt32 kWriteStartDvd = 0x1100000;
    static constexpr UInt32 kWriteStartOther = 0x400000;

    // `ring`: the media's thumbnail ring (null: the media records no thumbnails);
    // `tuning`: the media's tuning value (the movie file's divide size).
    AvchdMRecFltMgr(FeaMMgr* mmgr, const MemAreaInfo* table, AviThmInfo* ring, UInt32 tuning);
    ~AvchdMRecFltMgr() override;

    bool CreateFilters() override;
    // Also hands the attribute to the writer.
    void SetWriteAttribute() override;
    // Reads the writer's recording parameter and hands the encoder its run and face
    // parameters and the multiplexer its parameter.
    void SetEncParam() override;
    // The same from a recording parameter of the writer's (SetEncParam asks the writer's):
    // the encoder's run and face parameters, the MDV data, the multiplexer's parameter, each
    // to the filter there is.
    void SetEncParam(const HdAvcWriterFilter::RecParam& writer);
    UInt32 ClassifyError(UInt32 code) override;
    void SetMdvInfo() override;
    void EncoderStopped() override;

    bool IsDvdDevice() const { return mb_dvd; }
    // The writer's result of the last attribute or parameter handed over (0 without a graph).
    UInt32 GetLastFilterResult() const { return m_lastResult; }
    const HdAvcWriterFilter::WriteAttribute& GetWriteAttribute() const { return m_attribute; }
    const MovieEncoderRunParam& GetEncParam() const { return m_run; }
    const MovieEncoderFaceParam& GetFaceParam() const { return m_face; }
    const MultiplexMuxParam& GetMuxParam() const { return m_muxParam; }
    HdAvcWriterFilter* GetHdAvcWriter() const { return mp_hdWriter; }
    HdAvcMultiplexFilter* GetHdAvcMux() const { return mp_hdMux; }

private:
    void DeleteFilters();

    bool mb_dvd;
    AviThmInfo* mp_ring;
    UInt32 m_tuning;
    HdAvcWriterFilter::WriteAttribute m_attribute = {};
    MovieEncoderRunParam m_run = {};
    MovieEncoderFaceParam m_face = {};
    MultiplexMuxParam m_muxParam = {};
    UInt32 m_lastResult = 0;
    HdAvcEncoderBridge* mp_bridge = nullptr;
    HdAvcMultiplexFilter* mp_hdMux = nullptr;
    HdAvcWriterFilter* mp_hdWriter = nullptr;
    DriveMonitor* mp_monitor = nullptr;
    HddDcfRemcap* mp_remcap = nullptr;  // own calculator when the media manager has none
};
