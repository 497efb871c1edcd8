// The libav functions the simulator calls (the movie codec, the scene and the microphone),
// bound on the first call instead of at program start. Linked as ordinary shared libraries,
// libavcodec, libavformat, libavutil, libswscale and libswresample bring about
// ninety more libraries into every process that holds the simulated machine (x264, x265, dav1d,
// the audio codecs, ...), and a process under the sanitizers pays for each at its start whether
// or not it decodes a picture: most test cases and tool runs never do. Here the libraries are
// opened, by the names their packages install, when the simulator first calls into one of them.
//
// Each definition below is the libav function of that name (the headers declare them, so a
// signature that drifts from the installed headers does not compile); it resolves its twin in
// the opened library once and calls it. The frees of nothing, which libav answers by doing
// nothing, return at once: the engine's reset at the machine's start frees what it does not
// hold, and would open the libraries in every process.

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace {

enum Library { kAvcodec, kAvformat, kAvutil, kSwscale, kSwresample, kLibraryCount };

// Shared-object names with their major version, from the build's configuration.
const char* const kLibraryNames[kLibraryCount] = {SIM_LIBAVCODEC_SONAME, SIM_LIBAVFORMAT_SONAME,
                                                  SIM_LIBAVUTIL_SONAME, SIM_LIBSWSCALE_SONAME,
                                                  SIM_LIBSWRESAMPLE_SONAME};

void* open_library(Library library) {
    static void* handles[kLibraryCount];
    static std::once_flag opened[kLibraryCount];
    std::call_once(opened[library], [library] {
        handles[library] = ::dlopen(kLibraryNames[library], RTLD_NOW | RTLD_LOCAL);
        if (handles[library] == nullptr) {
            // The simulated codec and scene cannot work without it; setup installs the packages.
            std::fprintf(stderr, "sim_libav: cannot open %s: %s\n", kLibraryNames[library], ::dlerror());
            std::abort();
        }
    });
    // The codec speaks through its factors, the scene through its verbs; the libraries' own
    // notes stay quiet.
    static std::once_flag quiet;
    std::call_once(quiet, [] {
        void* util = ::dlopen(kLibraryNames[kAvutil], RTLD_NOW | RTLD_LOCAL);
        void* set = util != nullptr ? ::dlsym(util, "av_log_set_level") : nullptr;
        if (set != nullptr) reinterpret_cast<decltype(&av_log_set_level)>(set)(AV_LOG_QUIET);
    });
    return handles[library];
}

template <typename Function>
Function* bind_twin(Library library, const char* name) {
    void* symbol = ::dlsym(open_library(library), name);
    if (symbol == nullptr) {
        std::fprintf(stderr, "sim_libav: %s has no %s\n", kLibraryNames[library], name);
        std::abort();
    }
    return reinterpret_cast<Function*>(symbol);
}

}  // namespace

// The twin of NAME in LIBRARY, bound at the first call (a function-local static: thread-safe).
#define SIM_LIBAV_TWIN(library, name) static auto* const twin = bind_twin<decltype(name)>(library, #name)

extern "C" {

// libavcodec
int av_new_packet(AVPacket* pkt, int size) {
    SIM_LIBAV_TWIN(kAvcodec, av_new_packet);
    return twin(pkt, size);
}
AVPacket* av_packet_alloc(void) {
    SIM_LIBAV_TWIN(kAvcodec, av_packet_alloc);
    return twin();
}
void av_packet_free(AVPacket** pkt) {
    if (pkt == nullptr || *pkt == nullptr) return;  // nothing to free: no library to open
    SIM_LIBAV_TWIN(kAvcodec, av_packet_free);
    twin(pkt);
}
uint8_t* av_packet_get_side_data(const AVPacket* pkt, enum AVPacketSideDataType type, size_t* size) {
    SIM_LIBAV_TWIN(kAvcodec, av_packet_get_side_data);
    return twin(pkt, type, size);
}
void av_packet_unref(AVPacket* pkt) {
    SIM_LIBAV_TWIN(kAvcodec, av_packet_unref);
    twin(pkt);
}
unsigned avcodec_version(void) {
    SIM_LIBAV_TWIN(kAvcodec, avcodec_version);
    return twin();
}
AVCodecContext* avcodec_alloc_context3(const AVCodec* codec) {
    SIM_LIBAV_TWIN(kAvcodec, avcodec_alloc_context3);
    return twin(codec);
}
const AVCodec* avcodec_find_decoder(enum AVCodecID id) {
    SIM_LIBAV_TWIN(kAvcodec, avcodec_find_decoder);
    return twin(id);
}
const AVCodec* avcodec_find_encoder(enum AVCodecID id) {
    SIM_LIBAV_TWIN(kAvcodec, avcodec_find_encoder);
    return twin(id);
}
const AVCodec* avcodec_find_encoder_by_name(const char* name) {
    SIM_LIBAV_TWIN(kAvcodec, avcodec_find_encoder_by_name);
    return twin(name);
}
void avcodec_free_context(AVCodecContext** avctx) {
    if (avctx == nullptr || *avctx == nullptr) return;
    SIM_LIBAV_TWIN(kAvcodec, avcodec_free_context);
    twin(avctx);
}
int avcodec_open2(AVCodecContext* avctx, const AVCodec* codec, AVDictionary** options) {
    SIM_LIBAV_TWIN(kAvcodec, avcodec_open2);
    return twin(avctx, codec, options);
}
int avcodec_receive_frame(AVCodecContext* avctx, AVFrame* frame) {
    SIM_LIBAV_TWIN(kAvcodec, avcodec_receive_frame);
    return twin(avctx, frame);
}
int avcodec_receive_packet(AVCodecContext* avctx, AVPacket* avpkt) {
    SIM_LIBAV_TWIN(kAvcodec, avcodec_receive_packet);
    return twin(avctx, avpkt);
}
int avcodec_send_frame(AVCodecContext* avctx, const AVFrame* frame) {
    SIM_LIBAV_TWIN(kAvcodec, avcodec_send_frame);
    return twin(avctx, frame);
}
int avcodec_send_packet(AVCodecContext* avctx, const AVPacket* avpkt) {
    SIM_LIBAV_TWIN(kAvcodec, avcodec_send_packet);
    return twin(avctx, avpkt);
}
void avcodec_flush_buffers(AVCodecContext* avctx) {
    SIM_LIBAV_TWIN(kAvcodec, avcodec_flush_buffers);
    twin(avctx);
}

// libavutil
int av_channel_layout_copy(AVChannelLayout* dst, const AVChannelLayout* src) {
    SIM_LIBAV_TWIN(kAvutil, av_channel_layout_copy);
    return twin(dst, src);
}
void av_channel_layout_default(AVChannelLayout* ch_layout, int nb_channels) {
    SIM_LIBAV_TWIN(kAvutil, av_channel_layout_default);
    twin(ch_layout, nb_channels);
}
AVFrame* av_frame_alloc(void) {
    SIM_LIBAV_TWIN(kAvutil, av_frame_alloc);
    return twin();
}
void av_frame_free(AVFrame** frame) {
    if (frame == nullptr || *frame == nullptr) return;
    SIM_LIBAV_TWIN(kAvutil, av_frame_free);
    twin(frame);
}
int av_frame_get_buffer(AVFrame* frame, int align) {
    SIM_LIBAV_TWIN(kAvutil, av_frame_get_buffer);
    return twin(frame, align);
}
int av_frame_make_writable(AVFrame* frame) {
    SIM_LIBAV_TWIN(kAvutil, av_frame_make_writable);
    return twin(frame);
}
int av_frame_ref(AVFrame* dst, const AVFrame* src) {
    SIM_LIBAV_TWIN(kAvutil, av_frame_ref);
    return twin(dst, src);
}
void av_frame_unref(AVFrame* frame) {
    SIM_LIBAV_TWIN(kAvutil, av_frame_unref);
    twin(frame);
}
void av_frame_move_ref(AVFrame* dst, AVFrame* src) {
    SIM_LIBAV_TWIN(kAvutil, av_frame_move_ref);
    twin(dst, src);
}
void av_log_set_level(int level) {
    SIM_LIBAV_TWIN(kAvutil, av_log_set_level);
    twin(level);
}
int av_opt_set(void* obj, const char* name, const char* val, int search_flags) {
    SIM_LIBAV_TWIN(kAvutil, av_opt_set);
    return twin(obj, name, val, search_flags);
}
int av_opt_set_int(void* obj, const char* name, int64_t val, int search_flags) {
    SIM_LIBAV_TWIN(kAvutil, av_opt_set_int);
    return twin(obj, name, val, search_flags);
}
int av_opt_serialize(void* obj, int opt_flags, int flags, char** buffer, const char key_val_sep, const char pairs_sep) {
    SIM_LIBAV_TWIN(kAvutil, av_opt_serialize);
    return twin(obj, opt_flags, flags, buffer, key_val_sep, pairs_sep);
}
void av_free(void* ptr) {
    if (ptr == nullptr) return;
    SIM_LIBAV_TWIN(kAvutil, av_free);
    twin(ptr);
}
unsigned avutil_version(void) {
    SIM_LIBAV_TWIN(kAvutil, avutil_version);
    return twin();
}

// libswscale
void sws_freeContext(struct SwsContext* swsContext) {
    if (swsContext == nullptr) return;
    SIM_LIBAV_TWIN(kSwscale, sws_freeContext);
    twin(swsContext);
}
struct SwsContext* sws_getCachedContext(struct SwsContext* context, int srcW, int srcH, enum AVPixelFormat srcFormat,
                                        int dstW, int dstH, enum AVPixelFormat dstFormat, int flags,
                                        SwsFilter* srcFilter, SwsFilter* dstFilter, const double* param) {
    SIM_LIBAV_TWIN(kSwscale, sws_getCachedContext);
    return twin(context, srcW, srcH, srcFormat, dstW, dstH, dstFormat, flags, srcFilter, dstFilter, param);
}
int sws_scale(struct SwsContext* c, const uint8_t* const srcSlice[], const int srcStride[], int srcSliceY,
              int srcSliceH, uint8_t* const dst[], const int dstStride[]) {
    SIM_LIBAV_TWIN(kSwscale, sws_scale);
    return twin(c, srcSlice, srcStride, srcSliceY, srcSliceH, dst, dstStride);
}

// libavcodec: the scene's and the microphone's decoders
const char* avcodec_get_name(enum AVCodecID id) {
    SIM_LIBAV_TWIN(kAvcodec, avcodec_get_name);
    return twin(id);
}
int avcodec_parameters_to_context(AVCodecContext* codec, const AVCodecParameters* par) {
    SIM_LIBAV_TWIN(kAvcodec, avcodec_parameters_to_context);
    return twin(codec, par);
}

// libavformat: the scene's and the microphone's files
int avformat_open_input(AVFormatContext** ps, const char* url, const AVInputFormat* fmt, AVDictionary** options) {
    SIM_LIBAV_TWIN(kAvformat, avformat_open_input);
    return twin(ps, url, fmt, options);
}
int avformat_find_stream_info(AVFormatContext* ic, AVDictionary** options) {
    SIM_LIBAV_TWIN(kAvformat, avformat_find_stream_info);
    return twin(ic, options);
}
int av_find_best_stream(AVFormatContext* ic, enum AVMediaType type, int wanted_stream_nb, int related_stream,
                        const AVCodec** decoder_ret, int flags) {
    SIM_LIBAV_TWIN(kAvformat, av_find_best_stream);
    return twin(ic, type, wanted_stream_nb, related_stream, decoder_ret, flags);
}
int av_read_frame(AVFormatContext* s, AVPacket* pkt) {
    SIM_LIBAV_TWIN(kAvformat, av_read_frame);
    return twin(s, pkt);
}
void avformat_close_input(AVFormatContext** s) {
    if (s == nullptr || *s == nullptr) return;
    SIM_LIBAV_TWIN(kAvformat, avformat_close_input);
    twin(s);
}

// libavutil: options, errors, times, layouts, cropping
int av_dict_set(AVDictionary** pm, const char* key, const char* value, int flags) {
    SIM_LIBAV_TWIN(kAvutil, av_dict_set);
    return twin(pm, key, value, flags);
}
void av_dict_free(AVDictionary** m) {
    if (m == nullptr || *m == nullptr) return;
    SIM_LIBAV_TWIN(kAvutil, av_dict_free);
    twin(m);
}
int av_strerror(int errnum, char* errbuf, size_t errbuf_size) {
    SIM_LIBAV_TWIN(kAvutil, av_strerror);
    return twin(errnum, errbuf, errbuf_size);
}
int64_t av_rescale(int64_t a, int64_t b, int64_t c) {
    SIM_LIBAV_TWIN(kAvutil, av_rescale);
    return twin(a, b, c);
}
void av_channel_layout_uninit(AVChannelLayout* channel_layout) {
    SIM_LIBAV_TWIN(kAvutil, av_channel_layout_uninit);
    twin(channel_layout);
}
int av_frame_apply_cropping(AVFrame* frame, int flags) {
    SIM_LIBAV_TWIN(kAvutil, av_frame_apply_cropping);
    return twin(frame, flags);
}

// libswscale
struct SwsContext* sws_getContext(int srcW, int srcH, enum AVPixelFormat srcFormat, int dstW, int dstH,
                                  enum AVPixelFormat dstFormat, int flags, SwsFilter* srcFilter, SwsFilter* dstFilter,
                                  const double* param) {
    SIM_LIBAV_TWIN(kSwscale, sws_getContext);
    return twin(srcW, srcH, srcFormat, dstW, dstH, dstFormat, flags, srcFilter, dstFilter, param);
}

// libswresample: the microphone's sound at the recording's rate
int swr_alloc_set_opts2(struct SwrContext** ps, AVChannelLayout* out_ch_layout, enum AVSampleFormat out_sample_fmt,
                        int out_sample_rate, AVChannelLayout* in_ch_layout, enum AVSampleFormat in_sample_fmt,
                        int in_sample_rate, int log_offset, void* log_ctx) {
    SIM_LIBAV_TWIN(kSwresample, swr_alloc_set_opts2);
    return twin(ps, out_ch_layout, out_sample_fmt, out_sample_rate, in_ch_layout, in_sample_fmt, in_sample_rate,
                log_offset, log_ctx);
}
int swr_init(struct SwrContext* s) {
    SIM_LIBAV_TWIN(kSwresample, swr_init);
    return twin(s);
}
int swr_convert(struct SwrContext* s, uint8_t** out, int out_count, const uint8_t** in, int in_count) {
    SIM_LIBAV_TWIN(kSwresample, swr_convert);
    return twin(s, out, out_count, in, in_count);
}
int swr_get_out_samples(struct SwrContext* s, int in_samples) {
    SIM_LIBAV_TWIN(kSwresample, swr_get_out_samples);
    return twin(s, in_samples);
}
void swr_free(struct SwrContext** s) {
    if (s == nullptr || *s == nullptr) return;
    SIM_LIBAV_TWIN(kSwresample, swr_free);
    twin(s);
}

}  // extern "C"
