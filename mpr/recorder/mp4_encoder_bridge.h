// Mp4EncoderBridge: the passive step between the movie encoder interface and the MP4
// multiplexer. The codec hands out H.264 access units as a byte stream (start codes, an
// access-unit delimiter and the parameter sets repeated in every IDR unit) and ends a
// recording with its stop completion; the multiplexer takes pictures of length-prefixed NAL
// units, the parameter sets once in their own entry ahead of the first picture, and a
// termination entry on each stream. The bridge reads the encoder's plugs, rewrites each unit
// and offers the result on its own plugs; audio units pass through as they are. Once told
// the encoder stopped, it ends each stream with a termination entry after its last unit.
//
// Threads: the plug calls run on the multiplexer's thread; EncoderStopped on the
// recorder's. Only the stop flag is shared.
#pragma once

#include <atomic>
#include <deque>
#include <vector>

#include "mpr/codec/movie_decoder_if.h"  // the audio stream plug pair
#include "mpr/filter/typed_plugs.h"
#include "mpr/filter/write/mp4/mp4_writer_table.h"

class MovieEncoderIf;

class Mp4EncoderBridge {
public:
    Mp4EncoderBridge();
    Mp4EncoderBridge(const Mp4EncoderBridge&) = delete;
    Mp4EncoderBridge& operator=(const Mp4EncoderBridge&) = delete;

    // Connects to the encoder's four stream plugs; 0 or the plug's error.
    UInt32 Connect(MovieEncoderIf* encoder);
    // A new recording of pictures `frameDuration` 90 kHz ticks long: everything pending
    // is dropped. Units of another codec than AVC pass as they are.
    void Reset(UInt32 frameDuration, bool avc);
    // The encoder's stop completed: everything it wrote is in its tables.
    void EncoderStopped() { mb_stopped = true; }

    EncodeVideoInfoOutputPlug* GetVideoInfoOutputPlug() { return &m_videoInfoOut; }
    EncodeAudioInfoOutputPlug* GetAudioInfoOutputPlug() { return &m_audioInfoOut; }
    VideoEsOutputPlug* GetVideoEsOutputPlug() { return &m_videoEsOut; }
    AudioEsOutputPlug* GetAudioEsOutputPlug() { return &m_audioEsOut; }

    // A byte-stream access unit as length-prefixed NAL units without delimiters and
    // parameter sets; the parameter sets go to *sps and *pps (each 4-byte length prefixed)
    // when they are given. Exposed for the tests.
    static void Rewrite(const UInt8* data, UInt32 size, std::vector<UInt8>* out, std::vector<UInt8>* sps,
                        std::vector<UInt8>* pps);

private:
    template <typename Info>
    struct Unit {
        Info info;
        std::vector<UInt8> bytes;
    };

    static UInt32 GetVideoInfo(BaseList* list, void* owner);
    static UInt32 ReleaseVideoInfo(unsigned long n, void* owner);
    static UInt32 GetAudioInfo(BaseList* list, void* owner);
    static UInt32 ReleaseAudioInfo(unsigned long n, void* owner);
    static UInt32 GetVideoEs(BaseList* list, void* owner);
    static UInt32 GetAudioEs(BaseList* list, void* owner);
    static UInt32 Ignore(unsigned long, void*) { return 0; }

    void PumpVideo();
    void PumpAudio();
    // A unit's bytes: a buffer a released unit left (its room kept), else a new one.
    std::vector<UInt8> TakeBuffer();
    // The unit's bytes go back to the buffers for the next units.
    template <typename Info>
    void Recycle(Unit<Info>* unit);
    // `length` bytes of the spans from (*span, *used) as one piece: the span itself when it
    // holds them whole, else copied into m_raw; null when the spans end first.
    const UInt8* Piece(BaseList& spans, UInt32* span, UInt32* used, UInt32 length);

    EncodeVideoInfoInputPlug m_videoInfoIn;
    VideoEsInputPlug m_videoEsIn;
    EncodeAudioInfoInputPlug m_audioInfoIn;
    AudioEsInputPlug m_audioEsIn;
    EncodeVideoInfoOutputPlug m_videoInfoOut;
    EncodeAudioInfoOutputPlug m_audioInfoOut;
    VideoEsOutputPlug m_videoEsOut;
    AudioEsOutputPlug m_audioEsOut;

    std::deque<Unit<EncodeVideoInfo>> m_video;
    std::deque<Unit<EncodeAudioInfo>> m_audio;
    // Kept from unit to unit: the units' buffers released, a unit gathered from two spans,
    // the parameter sets of a picture, the lists of a pump. A recording passes its stream
    // through them without asking the heap for memory at each picture.
    std::vector<std::vector<UInt8>> m_buffers;
    std::vector<UInt8> m_raw, m_sps, m_pps;
    BaseList m_entries, m_spans;
    UInt32 m_frameDuration = 3003;
    bool mb_avc = true;
    bool mb_paramsSent = false;
    bool mb_videoEnded = false;
    bool mb_audioEnded = false;
    std::atomic<bool> mb_stopped{false};
};
