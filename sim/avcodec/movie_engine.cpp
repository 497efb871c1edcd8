#include "sim/avcodec/movie_engine.h"

#include <link.h>
#include <sys/stat.h>

#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <algorithm>
#include <deque>
#include <map>
#include <memory>
#include <set>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include "mpr/codec/codec_device.h"
#include "mpr/codec/codec_tables.h"
#include "platform/hw/hw.h"
#include "platform/sys/sys.h"
#include "sim/avcodec/avcodec.h"
#include "sim/avcodec/avc_parse.h"
#include "sim/avcodec/avcodec_internal.h"
#include "sim/avcodec/encode_cache.h"
#include "sim/display/display.h"
#include "sim/scene/scene.h"

namespace sim {
namespace movie_engine {

namespace {

// The raw word a decode or encode error carries (the codec's "bad argument").
constexpr uint32_t kErrorWord = 0xF1000004;
constexpr int64_t kPollNs = 1000000;         // a look at the host's indexes every millisecond
constexpr int64_t kStopDrainNs = 2 * sys::kNsPerSec;  // a stop gives up on a host that reads no more
constexpr uint8_t kEncEntryDsi = 6;  // an encoder info entry of MPEG-4 Visual decoder-specific information

// ---- the bus: words and byte runs at physical addresses --------------------------------------

uint32_t load(uint32_t phys) {
    auto* p = static_cast<uint32_t*>(hw::ram_ptr(phys, 4));
    return p == nullptr ? 0 : __atomic_load_n(p, __ATOMIC_ACQUIRE);
}
void store(uint32_t phys, uint32_t value) {
    auto* p = static_cast<uint32_t*>(hw::ram_ptr(phys, 4));
    if (p != nullptr) __atomic_store_n(p, value, __ATOMIC_RELEASE);
}
uint32_t next(uint32_t index, uint32_t count) { return count == 0 ? 0 : (index + 1) % count; }
uint32_t used(uint32_t write, uint32_t read, uint32_t count) {
    return count == 0 ? 0 : (write % count + count - read % count) % count;
}

// A byte ring in simulated RAM: copies in or out at an offset, across the end in two pieces.
struct Ring {
    uint32_t phys = 0, size = 0;
    bool copy_out(uint32_t at, uint8_t* out, uint32_t n) const {
        if (n == 0) return true;  // an empty entry: nothing to copy (its buffer may be null)
        if (size == 0 || n > size) return false;
        uint32_t first = n < size - at ? n : size - at;
        const auto* a = static_cast<const uint8_t*>(hw::ram_ptr(phys + at, first));
        const auto* b = first < n ? static_cast<const uint8_t*>(hw::ram_ptr(phys, n - first)) : nullptr;
        if (a == nullptr || (first < n && b == nullptr)) return false;
        std::memcpy(out, a, first);
        if (first < n) std::memcpy(out + first, b, n - first);
        return true;
    }
    bool copy_in(uint32_t at, const uint8_t* in, uint32_t n) const {
        if (n == 0) return true;
        if (size == 0 || n > size) return false;
        uint32_t first = n < size - at ? n : size - at;
        auto* a = static_cast<uint8_t*>(hw::ram_ptr(phys + at, first));
        auto* b = first < n ? static_cast<uint8_t*>(hw::ram_ptr(phys, n - first)) : nullptr;
        if (a == nullptr || (first < n && b == nullptr)) return false;
        std::memcpy(a, in, first);
        if (first < n) std::memcpy(b, in + first, n - first);
        return true;
    }
    uint32_t advance(uint32_t at, uint64_t n) const { return size == 0 ? 0 : static_cast<uint32_t>((at + n) % size); }
    // The n bytes from `at` as a unit's room (its first piece null when they are not RAM).
    AvcodecRingRoom room(uint32_t at, uint32_t n) const {
        AvcodecRingRoom r;
        if (size == 0 || n > size) return r;
        uint32_t first = n < size - at ? n : size - at;
        auto* a = static_cast<uint8_t*>(hw::ram_ptr(phys + at, first));
        auto* b = first < n ? static_cast<uint8_t*>(hw::ram_ptr(phys, n - first)) : nullptr;
        if (a == nullptr || (first < n && b == nullptr)) return r;
        r.first = a;
        r.firstSize = first;
        r.second = b;
        r.size = n;
        return r;
    }
};

template <typename T>
bool read_record(uint32_t phys, T* out) {
    const void* p = hw::ram_ptr(phys, sizeof(T));
    if (p == nullptr) return false;
    std::memcpy(out, p, sizeof(T));
    return true;
}
template <typename T>
bool write_record(uint32_t phys, const T& in) {
    void* p = hw::ram_ptr(phys, sizeof(T));
    if (p == nullptr) return false;
    std::memcpy(p, &in, sizeof(T));
    return true;
}

// One engine thread with its stop flag; naps end early on a stop.
class Worker {
public:
    bool start(const char* name, void* (*entry)(void*), void* arg) {
        mutex_.lock();
        stopping_ = false;
        mutex_.unlock();
        sys::ThreadAttr attr;
        attr.name = name;
        attr.role = sys::ThreadRole::Device;  // the codec's own processor
        return sys::thread_create(&thread_, attr, entry, arg) == 0;
    }
    void request_stop() { request_stop_at(INT64_MIN); }
    // A stop that came at machine time `at_ns`: what was due before it still counts
    // (due_before_stop).
    void request_stop_at(int64_t at_ns) {
        mutex_.lock();
        if (!stopping_) stopAt_ = at_ns;
        stopping_ = true;
        cond_.broadcast();
        mutex_.unlock();
    }
    // Whether work due at machine time `t_ns` came before the stop asked for (false while
    // no stop was asked, and after one that gave no time).
    bool due_before_stop(int64_t t_ns) {
        mutex_.lock();
        bool before = stopping_ && t_ns < stopAt_;
        mutex_.unlock();
        return before;
    }
    void join() {
        if (thread_ != nullptr) sys::thread_join(thread_);
        thread_ = nullptr;
    }
    // True while a thread runs that no stop was asked of; a stopped one is joined here, so
    // that a start after a stop (without a close) runs anew.
    bool busy() {
        if (thread_ == nullptr) return false;
        if (!stopping()) return true;
        join();
        return false;
    }
    bool running() const { return thread_ != nullptr; }
    bool stopping() {
        mutex_.lock();
        bool s = stopping_;
        mutex_.unlock();
        return s;
    }
    // Sleeps until the monotonic deadline; false when a stop came first.
    bool nap_until(int64_t deadline) {
        mutex_.lock();
        while (!stopping_ && sys::monotonic_ns() < deadline) cond_.wait_until_monotonic(mutex_, deadline);
        bool s = stopping_;
        mutex_.unlock();
        return !s;
    }
    bool nap(int64_t ns) { return nap_until(sys::monotonic_ns() + ns); }
    // The worker's lock, for counters the device and the thread share.
    void lock() { mutex_.lock(); }
    void unlock_and_wake() {
        cond_.broadcast();
        mutex_.unlock();
    }

private:
    sys::Mutex mutex_;
    sys::CondVar cond_;
    bool stopping_ = false;
    int64_t stopAt_ = INT64_MIN;  // under mutex_: the machine time of the stop asked
    sys::ThreadHandle thread_ = nullptr;
};

// A coded unit the decoder keeps for the panel: the bytes of an H.264 unit as they were fed
// (parameter sets put ahead, start codes), with its count since the decoder's start.
struct KeptUnit {
    uint64_t serial;
    std::vector<uint8_t> bytes;
};
using KeptUnits = std::vector<std::shared_ptr<const KeptUnit>>;

// The picture on the panel: a reference to the last one shown, converted into the panel's
// image plane only when the panel's picture is taken. Where the decoder did not decode it,
// the units from its IDR picture on are kept instead and decoded then. The decoder's thread
// sets it, the thread taking the picture reads it.
struct PanelPicture {
    sys::Mutex mutex;
    AVFrame* frame = nullptr;
    SwsContext* sws = nullptr;
    KeptUnits units;       // not decoded yet: the units up to the shown picture's
    uint64_t target = 0;   // the shown picture's unit
};
PanelPicture& panel_picture() {
    static PanelPicture* p = new PanelPicture();  // never destroyed: a snapshot may come late
    return *p;
}

// Decodes the kept units and keeps the picture of the target unit (or the last one before
// it in display order, when the decoder gave none for it).
void panel_decode(PanelPicture& p) {
    const AVCodec* c = avcodec_find_decoder(AV_CODEC_ID_H264);
    AVCodecContext* ctx = c != nullptr ? avcodec_alloc_context3(c) : nullptr;
    if (ctx == nullptr) return;
    ctx->thread_count = 1;
    ctx->flags2 |= AV_CODEC_FLAG2_SHOW_ALL;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    if (avcodec_open2(ctx, c, nullptr) == 0 && packet != nullptr && frame != nullptr) {
        auto take = [&] {
            while (avcodec_receive_frame(ctx, frame) == 0) {
                if (p.frame == nullptr || frame->pts == static_cast<int64_t>(p.target) || p.frame->pts != static_cast<int64_t>(p.target)) {
                    if (p.frame == nullptr) p.frame = av_frame_alloc();
                    av_frame_unref(p.frame);
                    if (p.frame != nullptr) av_frame_ref(p.frame, frame);
                }
                av_frame_unref(frame);
            }
        };
        for (const std::shared_ptr<const KeptUnit>& u : p.units) {
            if (av_new_packet(packet, static_cast<int>(u->bytes.size())) < 0) break;
            std::memcpy(packet->data, u->bytes.data(), u->bytes.size());
            packet->pts = static_cast<int64_t>(u->serial);
            avcodec_send_packet(ctx, packet);
            av_packet_unref(packet);
            take();
            if (p.frame != nullptr && p.frame->pts == static_cast<int64_t>(p.target)) break;
        }
        if (p.frame == nullptr || p.frame->pts != static_cast<int64_t>(p.target)) {
            avcodec_send_packet(ctx, nullptr);
            take();
        }
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&ctx);
    p.units.clear();
}

// Letterboxed into the panel, keeping the picture's shape.
void paint_panel(uint32_t* plane) {
    PanelPicture& p = panel_picture();
    p.mutex.lock();
    std::fill(plane, plane + size_t(kPanelWidth) * kPanelHeight, 0u);
    if (!p.units.empty()) panel_decode(p);
    const AVFrame* f = p.frame;
    if (f != nullptr && f->width > 0 && f->height > 0) {
        int w = static_cast<int>(kPanelWidth), h = static_cast<int>(kPanelHeight);
        if (int64_t{f->width} * h >= int64_t{f->height} * w) h = static_cast<int>(int64_t{w} * f->height / f->width) & ~1;
        else w = static_cast<int>(int64_t{h} * f->width / f->height) & ~1;
        if (w < 2) w = 2;
        if (h < 2) h = 2;
        p.sws = sws_getCachedContext(p.sws, f->width, f->height, static_cast<AVPixelFormat>(f->format), w, h,
                                     AV_PIX_FMT_BGR0, SWS_BILINEAR, nullptr, nullptr, nullptr);
        // Scaled into a buffer of its own, then copied to its place: swscale's vector code
        // stores whole aligned blocks (its ARM code asks for rows on 16 bytes) and a
        // letterbox's place in the panel starts at any 4-byte address. Only a negative
        // answer is a failure: its ARM converters of a picture of the panel's own size answer
        // 0 rows for a picture they converted whole.
        const int scaled_stride = (w * 4 + 63) & ~63;
        auto* scaled = p.sws != nullptr ? static_cast<uint8_t*>(std::aligned_alloc(64, size_t(scaled_stride) * h)) : nullptr;
        if (scaled != nullptr) {
            uint8_t* dst[4] = {scaled, nullptr, nullptr, nullptr};
            int stride[4] = {scaled_stride, 0, 0, 0};
            if (sws_scale(p.sws, f->data, f->linesize, 0, f->height, dst, stride) >= 0) {
                uint32_t* at = plane + size_t((kPanelHeight - static_cast<uint32_t>(h)) / 2) * kPanelWidth +
                               (kPanelWidth - static_cast<uint32_t>(w)) / 2;
                for (int y = 0; y < h; ++y)
                    std::memcpy(at + size_t(y) * kPanelWidth, scaled + size_t(y) * scaled_stride, size_t(w) * 4);
            }
            std::free(scaled);
        }
    }
    p.mutex.unlock();
}

void panel_show(const AVFrame* f) {
    PanelPicture& p = panel_picture();
    p.mutex.lock();
    p.units.clear();
    if (p.frame == nullptr) p.frame = av_frame_alloc();
    av_frame_unref(p.frame);
    bool held = p.frame != nullptr && av_frame_ref(p.frame, f) == 0;
    p.mutex.unlock();
    if (held) display_set_image_painter(&paint_panel);
}

// A picture not decoded: its units, decoded when the panel's picture is taken.
void panel_show_coded(const KeptUnits& units, uint64_t target) {
    PanelPicture& p = panel_picture();
    p.mutex.lock();
    p.units = units;
    p.target = target;
    av_frame_free(&p.frame);
    p.mutex.unlock();
    display_set_image_painter(&paint_panel);
}

void panel_hide() {
    display_clear_image_painter(&paint_panel);
    PanelPicture& p = panel_picture();
    p.mutex.lock();
    av_frame_free(&p.frame);
    p.units.clear();
    p.mutex.unlock();
}

// Writes a picture as I420 (planes of the shown size) to the dump file.
void dump_i420(FILE* out, const AVFrame* f, SwsContext** sws) {
    const AVFrame* src = f;
    AVFrame* converted = nullptr;
    if (f->format != AV_PIX_FMT_YUV420P && f->format != AV_PIX_FMT_YUVJ420P) {
        *sws = sws_getCachedContext(*sws, f->width, f->height, static_cast<AVPixelFormat>(f->format), f->width,
                                    f->height, AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr);
        converted = av_frame_alloc();
        converted->format = AV_PIX_FMT_YUV420P;
        converted->width = f->width;
        converted->height = f->height;
        if (*sws == nullptr || av_frame_get_buffer(converted, 0) < 0) {
            av_frame_free(&converted);
            return;
        }
        sws_scale(*sws, f->data, f->linesize, 0, f->height, converted->data, converted->linesize);
        src = converted;
    }
    for (int plane = 0; plane < 3; ++plane) {
        int w = plane == 0 ? src->width : (src->width + 1) / 2;
        int h = plane == 0 ? src->height : (src->height + 1) / 2;
        if (src->linesize[plane] == w) {
            std::fwrite(src->data[plane], 1, static_cast<size_t>(w) * static_cast<size_t>(h), out);
            continue;
        }
        for (int y = 0; y < h; ++y) {
            std::fwrite(src->data[plane] + static_cast<ptrdiff_t>(y) * src->linesize[plane], 1, static_cast<size_t>(w), out);
        }
    }
    av_frame_free(&converted);
}

// ---- the decoder ---------------------------------------------------------------------------

class Decoder {
public:
    void open(const std::vector<uint8_t>& block) {
        stop_thread();
        std::memset(&open_, 0, sizeof open_);
        std::memcpy(&open_, block.data(), block.size() < sizeof open_ ? block.size() : sizeof open_);
        opened_ = true;
        es_ = {open_.videoEsAddr, open_.videoEsSize};
        close_codec();
    }
    // The start's and the speed changes' picture rate: M and N both 255 hold the picture on
    // screen (a pause) until a change of speed lets the decoder go on; in skip frame that speed
    // is the thumbnails' mode instead.
    void speed(uint8_t m, uint8_t n) { paused_.store(m == 255 && n == 255 && !skipFrame_); }
    // The start's block: skip frame at the pause speed (255/255) is the thumbnails' mode, one
    // picture a unit, each unit after the first on its next thumbnail; skip frame at a play
    // speed plays on as before.
    void set_start(const std::vector<uint8_t>& block) {
        avcodec::DecStartBlock b{};
        std::memcpy(&b, block.data(), block.size() < sizeof b ? block.size() : sizeof b);
        skipFrame_ = b.videoDecodeType == 1 && b.playSpeedM == 255 && b.playSpeedN == 255;
    }
    // Skip frame: one next thumbnail asked; it completes once the next unit's picture is shown.
    Completion next_thumbnail() {
        if (!skipFrame_ || !worker_.busy()) return Completion::Now;
        worker_.lock();
        ++thumbCredits_;
        worker_.unlock_and_wake();
        return Completion::Later;
    }
    // Skip frame at the pause speed: a next frame shows the next unit's picture too; it
    // completes at once, as at a play speed.
    void next_frame() {
        if (!skipFrame_ || !worker_.busy()) return;
        worker_.lock();
        ++frameCredits_;
        worker_.unlock_and_wake();
    }
    // A start reads the tables from their beginning, as the host's InitTable left them.
    void start() {
        if (!opened_ || worker_.busy()) return;
        thumbCredits_ = 0;
        frameCredits_ = 0;
        unitsTaken_ = 0;
        holding_ = false;
        thumbOwed_ = false;
        for (uint32_t at = 0; at < sizeof(MovieDecoderStatus) - sizeof(MovieDecoderStatus::additionalInfo); at += 4) {
            store(open_.decoderStatusAddr + at, 0);
        }
        esAt_ = 0;
        piRead_ = 0;
        infoRead_ = 0;
        counter_ = 0;
        havePi_ = false;
        ended_ = false;
        unitData_ = false;
        header_.clear();
        shown_ = false;
        nextShow_ = 0;
        stopByCommand_ = false;
        reset_avc();
        worker_.start("avcodec-decoder", &Decoder::main, this);
    }
    // A stop: the thread ends, shows nothing more and queues the stop's completion.
    Completion stop() {
        if (!worker_.busy()) return Completion::Now;
        stopByCommand_ = true;
        worker_.request_stop();
        return Completion::Later;
    }
    void close() {
        stop_thread();
        close_codec();
        sws_freeContext(sws_);
        sws_ = nullptr;
        opened_ = false;
    }
    void stop_thread() {
        if (!worker_.running()) return;
        worker_.request_stop();
        worker_.join();
    }

private:
    static void* main(void* arg) {
        auto* self = static_cast<Decoder*>(arg);
        self->run();
        return nullptr;
    }

    void run() {
        while (!worker_.stopping()) {
            if (!step() && !worker_.nap(kPollNs)) break;
        }
        if (shown_) {
            panel_hide();
            device_raise(codec_factor::kShowToHide, 0);
        }
        if (stopByCommand_) {
            device_complete(avcodec::kDecStop);
            stopByCommand_ = false;
        }
        // The next start decodes from a clean state.
        close_codec();
        header_.clear();
        reset_avc();
    }

    uint32_t host(size_t offset) const { return load(open_.hostStatusAddr + static_cast<uint32_t>(offset)); }
    void status(size_t offset, uint32_t value) const {
        store(open_.decoderStatusAddr + static_cast<uint32_t>(offset), value);
    }

    // One piece of work; false when nothing was there to do.
    bool step() {
        // Audio is not decoded: what the host wrote is taken as read so its producers go on.
        status(offsetof(MovieDecoderStatus, audioInfoRead), host(offsetof(MovieDecoderHostStatus, audioInfoWrite)));
        status(offsetof(MovieDecoderStatus, audioPiRead), host(offsetof(MovieDecoderHostStatus, audioPiWrite)));
        if (ended_) return false;
        uint32_t piWrite = host(offsetof(MovieDecoderHostStatus, videoPiWrite));
        uint32_t infoWrite = host(offsetof(MovieDecoderHostStatus, videoInfoWrite));
        if (!havePi_) {
            if (piWrite == piRead_) return false;
            // Skip frame: a unit after the first waits for its next thumbnail.
            if (skipFrame_ && unitsTaken_ > 0) {
                worker_.lock();
                const bool thumbnail = thumbCredits_ > 0;
                const bool frame = !thumbnail && frameCredits_ > 0;
                if (thumbnail) --thumbCredits_;
                if (frame) --frameCredits_;
                worker_.unlock_and_wake();
                if (!thumbnail && !frame) return false;
                thumbOwed_ = thumbnail;
            }
            ++unitsTaken_;
            uint32_t index = next(piRead_, open_.videoPiCount);
            VideoPiEntry pi{};
            if (!read_record(open_.videoPiAddr + index * sizeof(VideoPiEntry), &pi)) return fail();
            if (pi.type == kPiTerminate) {
                if (avc_) finish_avc();
                else flush();
                consume_pi(index);
                device_raise(codec_factor::kStreamEnd, 0);
                ended_ = true;
                return true;
            }
            havePi_ = true;
            piIndex_ = index;
            // Byte-stream AVC and MPEG-2 from transport streams; from MP4 files AVC with a
            // 4-byte length ahead of each NAL unit (3) and MPEG-4 Visual (2).
            skip_ = pi.type != kPiVideoAvc && pi.type != kPiVideoMpeg2 && pi.type != kPiVideoAvcMp4 &&
                    pi.type != kPiVideoMpeg4;
            lengthPrefixed_ = pi.type == kPiVideoAvcMp4;
            // H.264 is parsed, and decoded only where its pictures are taken.
            avc_ = pi.type == kPiVideoAvc || pi.type == kPiVideoAvcMp4;
            if (pi.timeScale != 0 && pi.frameDuration != 0) {
                frameNs_ = static_cast<int64_t>(pi.frameDuration) * sys::kNsPerSec / pi.timeScale;
            }
            const AVCodecID id = pi.type == kPiVideoMpeg2   ? AV_CODEC_ID_MPEG2VIDEO
                                 : pi.type == kPiVideoMpeg4 ? AV_CODEC_ID_MPEG4
                                                            : AV_CODEC_ID_H264;
            if (!skip_ && !avc_ && !ensure_codec(id)) return fail();
            return true;
        }
        if (infoWrite == infoRead_) {
            // Everything of the unit read and the next PI there: the unit is done.
            if (unitData_ && piWrite != piIndex_) {
                end_unit(piIndex_);
                return true;
            }
            return false;
        }
        uint32_t index = next(infoRead_, open_.videoInfoCount);
        CodecInfoEntry e{};
        if (!read_record(open_.videoInfoAddr + index * sizeof(CodecInfoEntry), &e)) return fail();
        if (e.type == kInfoPiMarker) {
            take_info(index);
            if (unitData_) end_unit(piIndex_);
            return true;
        }
        if (e.length > es_.size) return fail();
        std::vector<uint8_t> bytes(e.length);
        if (!es_.copy_out(esAt_, bytes.data(), e.length)) return fail();
        esAt_ = es_.advance(esAt_, e.length);
        take_info(index);
        bool firstData = !unitData_;
        unitData_ = true;
        if (skip_ || e.type == kInfoError) return true;
        // Skip frame: only the unit's first access unit (its I picture) is decoded.
        if (skipFrame_ && !firstData && e.type == kInfoStream) return true;
        if (lengthPrefixed_) to_start_codes(&bytes);
        if (e.type == kInfoAvcHeader || e.type == kInfoMpeg4Dsi) {
            header_.insert(header_.end(), bytes.begin(), bytes.end());
            return true;
        }
        if (!header_.empty()) {
            bytes.insert(bytes.begin(), header_.begin(), header_.end());
            if (avc_) params_ = header_;
            header_.clear();
        }
        if (avc_) feed_avc(bytes);
        else decode(bytes);
        return true;
    }

    // NAL units each behind a 4-byte big-endian length, as byte-stream units.
    static void to_start_codes(std::vector<uint8_t>* bytes) {
        for (size_t at = 0; at + 4 <= bytes->size();) {
            uint8_t* p = bytes->data() + at;
            const size_t length = static_cast<size_t>(p[0]) << 24 | static_cast<size_t>(p[1]) << 16 |
                                  static_cast<size_t>(p[2]) << 8 | p[3];
            p[0] = p[1] = p[2] = 0;
            p[3] = 1;
            at += 4 + length;
        }
    }

    // The end of a unit. Skip frame: its picture is drained out and shown, a next thumbnail
    // that asked for it completes, and the unit before it is consumed only then (the picture
    // on screen moved on); this unit is held until the next one is shown.
    void end_unit(uint32_t index) {
        if (!skipFrame_) {
            consume_pi(index);
            return;
        }
        if (avc_) {
            drain_avc();
        } else if (ctx_ != nullptr) {
            avcodec_send_packet(ctx_, nullptr);
            receive();
            avcodec_flush_buffers(ctx_);
        }
        piRead_ = index;
        havePi_ = false;
        unitData_ = false;
        if (thumbOwed_) {
            thumbOwed_ = false;
            device_complete(avcodec::kDecNextThumbnail);
        }
        if (holding_) {
            status(offsetof(MovieDecoderStatus, videoPiRead), heldPi_);
            device_raise(codec_factor::kVideoPiConsumed, 0);
        }
        holding_ = true;
        heldPi_ = index;
    }

    void take_info(uint32_t index) {
        infoRead_ = index;
        status(offsetof(MovieDecoderStatus, videoInfoRead), index);
    }
    void consume_pi(uint32_t index) {
        piRead_ = index;
        havePi_ = false;
        unitData_ = false;
        status(offsetof(MovieDecoderStatus, videoPiRead), index);
        device_raise(codec_factor::kVideoPiConsumed, 0);
    }
    // A table or ring the codec cannot read: a decode error, and nothing more of this run.
    bool fail() {
        device_raise(codec_factor::kDecodeError, kErrorWord);
        ended_ = true;
        return true;
    }

    bool ensure_codec(AVCodecID id) {
        if (ctx_ != nullptr && ctx_->codec_id == id) return true;
        close_codec();
        const AVCodec* c = avcodec_find_decoder(id);
        if (c == nullptr) return false;
        ctx_ = avcodec_alloc_context3(c);
        ctx_->thread_count = 1;
        if (avcodec_open2(ctx_, c, nullptr) < 0) {
            avcodec_free_context(&ctx_);
            return false;
        }
        packet_ = av_packet_alloc();
        frame_ = av_frame_alloc();
        return true;
    }
    void close_codec() {
        avcodec_free_context(&ctx_);
        av_packet_free(&packet_);
        av_frame_free(&frame_);
    }

    void decode(std::vector<uint8_t>& bytes) {
        if (ctx_ == nullptr || bytes.empty()) return;
        if (device_take_damage()) {
            for (size_t i = bytes.size() / 4; i < bytes.size(); i += 3) bytes[i] ^= 0x5A;
        }
        av_packet_unref(packet_);
        if (av_new_packet(packet_, static_cast<int>(bytes.size())) < 0) return;
        std::memcpy(packet_->data, bytes.data(), bytes.size());
        int r = avcodec_send_packet(ctx_, packet_);
        if (r < 0 && r != AVERROR(EAGAIN)) device_raise(codec_factor::kDecodeError, kErrorWord);
        receive();
    }
    void flush() {
        if (ctx_ == nullptr) return;
        avcodec_send_packet(ctx_, nullptr);
        receive();
        close_codec();
    }
    void receive() {
        while (avcodec_receive_frame(ctx_, frame_) == 0) {
            if (frame_->decode_error_flags != 0 || (frame_->flags & AV_FRAME_FLAG_CORRUPT) != 0) {
                device_raise(codec_factor::kDecodeError, kErrorWord);
            }
            show(frame_);
            av_frame_unref(frame_);
            if (worker_.stopping()) return;
        }
    }

    // ---- H.264: the pictures as the stream gives them, decoded only where they are taken ----

    void reset_avc() {
        parser_.reset();
        params_.clear();
        reorder_.clear();
        kept_.clear();
        keptBefore_.clear();
        for (auto& f : frames_) av_frame_free(&f.second);
        frames_.clear();
        owed_.clear();
        serial_ = 0;
        decodeAll_ = false;
    }

    // One unit: parsed for its pictures; decoded as well while every picture is taken, else
    // kept (from its IDR picture on) for the panel. The pictures go out as a decoder with the
    // stream's reorder depth would give them, at the same times in either case.
    void feed_avc(std::vector<uint8_t>& bytes) {
        const uint64_t serial = serial_++;
        std::vector<avc::Picture> pictures;
        const bool good = parser_.feed(bytes.data(), bytes.size(), serial, &pictures);
        const bool damaged = device_take_damage();
        if (damaged) {
            for (size_t i = bytes.size() / 4; i < bytes.size(); i += 3) bytes[i] ^= 0x5A;
        }
        if (!good || damaged) device_raise(codec_factor::kDecodeError, kErrorWord);
        // Whether to decode is decided where decoding can begin: at an IDR picture.
        if (parser_.unit_idr() || serial == 0 || (kept_.size() >= kKeptLimit && parser_.unit_intra())) {
            const bool wanted = device_decoding_wanted();
            if (wanted != decodeAll_) {
                close_codec();
                for (auto& f : frames_) av_frame_free(&f.second);
                frames_.clear();
                decodeAll_ = wanted && ensure_codec(AV_CODEC_ID_H264);
            }
            keptBefore_ = std::move(kept_);
            kept_.clear();
            // The parameter sets came once, before the first unit: a later group's units
            // decode for the panel only behind them.
            if (serial != 0 && !params_.empty()) {
                kept_.push_back(std::make_shared<const KeptUnit>(KeptUnit{serial, params_}));
            }
        }
        if (decodeAll_) {
            decode_avc(&bytes, serial);
        } else {
            kept_.push_back(std::make_shared<const KeptUnit>(KeptUnit{serial, std::move(bytes)}));
        }
        reorder_.set_depth(parser_.reorder_depth());
        std::vector<avc::Picture> out;
        for (const avc::Picture& p : pictures) reorder_.push(p, &out);
        show_avc(out);
    }
    // Every picture given so far out now (skip frame: the unit's), the decoder ready for more.
    void drain_avc() {
        if (decodeAll_ && ctx_ != nullptr) {
            decode_avc(nullptr, 0);
            avcodec_flush_buffers(ctx_);
        }
        std::vector<avc::Picture> pictures, out;
        parser_.finish(&pictures);
        for (const avc::Picture& p : pictures) reorder_.push(p, &out);
        reorder_.flush(&out);
        show_avc(out);
    }
    // The stream's end: every picture out, then a clean state for the next stream.
    void finish_avc() {
        drain_avc();
        close_codec();
        reset_avc();
    }
    // Into the decoder (null: its end); its pictures held by their unit until shown. The
    // decoder's own complaints are not the codec's: those come from the parsing, as in
    // either case.
    void decode_avc(std::vector<uint8_t>* bytes, uint64_t serial) {
        if (ctx_ == nullptr) return;
        if (bytes != nullptr) {
            av_packet_unref(packet_);
            if (av_new_packet(packet_, static_cast<int>(bytes->size())) < 0) return;
            std::memcpy(packet_->data, bytes->data(), bytes->size());
            packet_->pts = static_cast<int64_t>(serial);
            avcodec_send_packet(ctx_, packet_);
        } else {
            avcodec_send_packet(ctx_, nullptr);
        }
        while (avcodec_receive_frame(ctx_, frame_) == 0) {
            const auto unit = static_cast<uint64_t>(frame_->pts);
            if (owed_.erase(unit) != 0) {
                // Shown before the decoder gave it: written now, in its place in the file.
                device_picture_written([&](FILE* out) { dump_i420(out, frame_, &sws_); });
            } else if (AVFrame* held = av_frame_alloc()) {
                av_frame_ref(held, frame_);
                AVFrame*& slot = frames_[unit];
                av_frame_free(&slot);
                slot = held;
                if (frames_.size() > kHeldLimit) {
                    av_frame_free(&frames_.begin()->second);
                    frames_.erase(frames_.begin());
                }
            }
            av_frame_unref(frame_);
        }
    }
    void show_avc(const std::vector<avc::Picture>& out) {
        for (const avc::Picture& p : out) {
            if (worker_.stopping() || !pace()) return;
            AVFrame* f = nullptr;
            auto held = frames_.find(p.serial);
            if (held != frames_.end()) {
                f = held->second;
                frames_.erase(held);
            }
            if (decodeAll_ && f == nullptr) owed_.insert(p.serial);
            device_picture_shown(p.width, p.height, [&](FILE* dump) {
                if (f != nullptr) dump_i420(dump, f, &sws_);
            });
            status(offsetof(MovieDecoderStatus, videoFrameCounter), ++counter_);
            if (f != nullptr) {
                panel_show(f);
            } else if (!decodeAll_) {
                const bool earlier = !kept_.empty() && p.serial < kept_.front()->serial;
                panel_show_coded(earlier ? keptBefore_ : kept_, p.serial);
            }
            av_frame_free(&f);
            if (!shown_) {
                shown_ = true;
                device_raise(codec_factor::kHideToShow, 0);
            }
            hold_while_paused();
        }
    }

    // Waits for the next picture's time on the machine's clock; false on a stop.
    bool pace() {
        int64_t now = sys::monotonic_ns();
        if (nextShow_ == 0 || nextShow_ < now - frameNs_) nextShow_ = now;
        if (!worker_.nap_until(nextShow_)) return false;
        nextShow_ += frameNs_;
        return true;
    }

    // Shows a picture for its frame duration on the machine's clock.
    void show(const AVFrame* f) {
        if (!pace()) return;
        device_picture_shown(f->width, f->height, [&](FILE* out) { dump_i420(out, f, &sws_); });
        status(offsetof(MovieDecoderStatus, videoFrameCounter), ++counter_);
        panel_show(f);
        if (!shown_) {
            shown_ = true;
            device_raise(codec_factor::kHideToShow, 0);
        }
        hold_while_paused();
    }
    // Paused: the picture shown stays until the speed changes; the next is timed from then.
    void hold_while_paused() {
        if (!paused_.load()) return;
        while (paused_.load() && worker_.nap(kPollNs)) {
        }
        nextShow_ = 0;
    }

    Worker worker_;
    avcodec::DecOpenBlock open_{};
    bool opened_ = false;
    Ring es_;
    uint32_t esAt_ = 0, piRead_ = 0, infoRead_ = 0, counter_ = 0, piIndex_ = 0;
    bool havePi_ = false, ended_ = false, unitData_ = false, skip_ = false, shown_ = false, lengthPrefixed_ = false;
    bool stopByCommand_ = false;
    std::atomic<bool> paused_{false};
    bool skipFrame_ = false, holding_ = false, thumbOwed_ = false;
    uint32_t thumbCredits_ = 0, frameCredits_ = 0, unitsTaken_ = 0, heldPi_ = 0;
    int64_t frameNs_ = sys::kNsPerSec * 1001 / 30000, nextShow_ = 0;
    std::vector<uint8_t> header_, params_;
    // H.264
    static constexpr size_t kKeptLimit = 300;  // past it a picture of I slices starts anew
    static constexpr size_t kHeldLimit = 64;
    bool avc_ = false, decodeAll_ = false;
    uint64_t serial_ = 0;
    avc::Parser parser_;
    avc::Reorder reorder_;
    KeptUnits kept_, keptBefore_;
    std::map<uint64_t, AVFrame*> frames_;
    std::set<uint64_t> owed_;
    AVCodecContext* ctx_ = nullptr;
    AVPacket* packet_ = nullptr;
    AVFrame* frame_ = nullptr;
    SwsContext* sws_ = nullptr;
};


// ---- the encoder's source ------------------------------------------------------------------

// A y4m file of 4:2:0 pictures, or (no file) the scene before the sensor: a picture, a movie,
// or the companion's own moving pattern; pictures at the run size, the scene's cropped to the
// run's shape (`shape_width` x `shape_height`, the picture as it is shown). A
// file is read ahead on a thread of its own, as a camera's pictures arrive while the last one
// is being encoded: a pipe's writer then makes the next pictures meanwhile. The camera's
// pictures are never late: while the encoder waits for one, virtual time stands still (the
// reader, blocked in the read, does not hold it, so the machine's time goes on while the
// encoder still has pictures). The reader reads each picture straight into a frame of its
// own, which the encoder's frame then trades its buffers with: the picture is copied once, by
// the file's read, and that copy is off the encoder's turn.
class Source {
public:
    ~Source() { close(); }
    bool open(const std::string& path, int width, int height, uint32_t shape_width, uint32_t shape_height) {
        close();
        width_ = width;
        height_ = height;
        shape_width_ = shape_width;
        shape_height_ = shape_height;
        ended_ = false;
        index_ = 0;
        if (path.empty()) return true;
        file_ = std::fopen(path.c_str(), "rb");
        if (file_ == nullptr) return false;
        // The planes are read in one piece each, straight into the frame: a read at least the
        // stream's buffer goes past it (the buffer takes only the header lines and a plane's
        // tail below its size), so the bytes are not copied through it.
        std::setvbuf(file_, nullptr, _IOFBF, size_t{64} << 10);
        char line[512];
        if (std::fgets(line, sizeof line, file_) == nullptr || std::strncmp(line, "YUV4MPEG2 ", 10) != 0) return false;
        for (char* t = std::strtok(line + 10, " \n"); t != nullptr; t = std::strtok(nullptr, " \n")) {
            if (t[0] == 'W') srcWidth_ = std::atoi(t + 1);
            if (t[0] == 'H') srcHeight_ = std::atoi(t + 1);
            if (t[0] == 'C' && std::strncmp(t + 1, "420", 3) != 0) return false;
        }
        if (srcWidth_ <= 0 || srcHeight_ <= 0 || srcWidth_ > 8192 || srcHeight_ > 8192) return false;
        traded_ = av_frame_alloc();
        if (traded_ == nullptr) return false;
        stop_ = readEnd_ = false;
        sys::ThreadAttr attr;
        attr.name = "avcodec-source";
        attr.role = sys::ThreadRole::Device;  // the codec's own processor
        if (sys::thread_create(&reader_, attr, &Source::read_entry, this) != 0) {
            reader_ = nullptr;
            return false;
        }
        return true;
    }
    void close() {
        if (reader_ != nullptr) {
            lock_.lock();
            stop_ = true;
            cond_.broadcast();
            lock_.unlock();
            sys::thread_join(reader_);
            reader_ = nullptr;
        }
        if (file_ != nullptr) std::fclose(file_);
        file_ = nullptr;
        for (auto* frames : {&ready_, &spare_}) {
            for (AVFrame*& f : *frames) av_frame_free(&f);
            frames->clear();
        }
        av_frame_free(&traded_);
        sws_freeContext(sws_);
        sws_ = nullptr;
        scene_.close();
    }
    bool ended() const { return ended_; }
    // Fills `out` (yuv420p at the run size) with the next picture, the scene's as it is at
    // machine time `t_ns`; false at the end.
    bool next(AVFrame* out, int64_t t_ns) {
        if (ended_) return false;
        if (file_ == nullptr) {
            if (av_frame_make_writable(out) < 0) return false;
            ScenePlanes planes;
            for (int p = 0; p < 3; ++p) {
                planes.data[p] = out->data[p];
                planes.stride[p] = out->linesize[p];
            }
            SceneView view;
            view.width = static_cast<uint32_t>(width_);
            view.height = static_cast<uint32_t>(height_);
            view.shape_width = shape_width_;
            view.shape_height = shape_height_;
            // The companion's own test card: the pattern, moved on a step each picture taken.
            if (!scene_.take(t_ns, view, ScenePixels::Yuv420, planes)) scene_draw_pattern(index_, width_, height_, planes);
            ++index_;
            return true;
        }
        AVFrame* picture = nullptr;
        lock_.lock();
        const bool wait = ready_.empty() && !readEnd_;
        if (wait) sys::hold_time();
        while (ready_.empty() && !readEnd_) cond_.wait(lock_);
        if (wait) sys::release_time();
        if (!ready_.empty()) {
            picture = ready_.front();
            ready_.pop_front();
        }
        lock_.unlock();
        if (picture == nullptr) {
            ended_ = true;
            return false;
        }
        bool ok = true;
        if (srcWidth_ == width_ && srcHeight_ == height_ && out->format == picture->format &&
            out->width == picture->width && out->height == picture->height) {
            // At the run size the encoder's frame takes the picture's buffers, and the reader
            // the frame's (its picture encoded) for a later picture.
            av_frame_move_ref(traded_, out);
            av_frame_move_ref(out, picture);
            av_frame_move_ref(picture, traded_);
        } else {
            sws_ = sws_getCachedContext(sws_, srcWidth_, srcHeight_, AV_PIX_FMT_YUV420P, width_, height_,
                                        AV_PIX_FMT_YUV420P, SWS_BICUBIC, nullptr, nullptr, nullptr);
            ok = sws_ != nullptr && av_frame_make_writable(out) >= 0;
            if (ok) sws_scale(sws_, picture->data, picture->linesize, 0, srcHeight_, out->data, out->linesize);
        }
        lock_.lock();
        spare_.push_back(picture);
        cond_.broadcast();
        lock_.unlock();
        if (!ok) return false;
        ++index_;
        return true;
    }

private:
    static void* read_entry(void* self) {
        static_cast<Source*>(self)->read_ahead();
        return nullptr;
    }
    // Up to kAhead pictures wait for the encoder; a short or missing picture ends the file.
    void read_ahead() {
        for (;;) {
            AVFrame* picture = nullptr;
            lock_.lock();
            while (!stop_ && ready_.size() >= kAhead) cond_.wait(lock_);
            if (stop_) {
                lock_.unlock();
                return;
            }
            if (!spare_.empty()) {
                picture = spare_.back();
                spare_.pop_back();
            }
            lock_.unlock();
            // A new frame (with the turn: allocations keep the machine's order) while fewer
            // than the pictures under way were read.
            if (picture == nullptr || av_frame_make_writable(picture) < 0) {
                av_frame_free(&picture);
                picture = new_picture();
            }
            bool ok = false;
            if (picture != nullptr) {
                sys::OutsideWork outside;  // a host file read: it ends by itself
                char line[256];
                ok = std::fgets(line, sizeof line, file_) != nullptr && std::strncmp(line, "FRAME", 5) == 0 &&
                     read_planes(picture);
            }
            lock_.lock();
            if (ok) ready_.push_back(picture);
            else av_frame_free(&picture);
            if (!ok) readEnd_ = true;
            cond_.broadcast();
            lock_.unlock();
            if (!ok) return;
        }
    }

    // A frame of the file's size, or null.
    AVFrame* new_picture() const {
        AVFrame* f = av_frame_alloc();
        if (f == nullptr) return nullptr;
        f->format = AV_PIX_FMT_YUV420P;
        f->width = srcWidth_;
        f->height = srcHeight_;
        if (av_frame_get_buffer(f, 0) < 0) av_frame_free(&f);
        return f;
    }
    // The picture's three planes from the file, each in one read where its rows follow on.
    bool read_planes(AVFrame* f) {
        for (int plane = 0; plane < 3; ++plane) {
            const size_t w = static_cast<size_t>(plane == 0 ? srcWidth_ : (srcWidth_ + 1) / 2);
            const size_t h = static_cast<size_t>(plane == 0 ? srcHeight_ : (srcHeight_ + 1) / 2);
            if (static_cast<size_t>(f->linesize[plane]) == w) {
                if (std::fread(f->data[plane], 1, w * h, file_) != w * h) return false;
                continue;
            }
            for (size_t y = 0; y < h; ++y) {
                if (std::fread(f->data[plane] + y * static_cast<size_t>(f->linesize[plane]), 1, w, file_) != w)
                    return false;
            }
        }
        return true;
    }

    static constexpr size_t kAhead = 3;
    FILE* file_ = nullptr;
    int width_ = 0, height_ = 0, srcWidth_ = 0, srcHeight_ = 0;
    uint32_t shape_width_ = 0, shape_height_ = 0;
    SceneReader scene_;
    bool ended_ = false;
    uint64_t index_ = 0;
    AVFrame* traded_ = nullptr;  // empty but while the encoder's frame trades its buffers
    SwsContext* sws_ = nullptr;
    sys::ThreadHandle reader_ = nullptr;
    sys::Mutex lock_;
    sys::CondVar cond_;
    bool stop_ = false, readEnd_ = false;             // under lock_
    std::deque<AVFrame*> ready_, spare_;  // under lock_: pictures read, frames to read into
};

// ---- the encoder ---------------------------------------------------------------------------

class Encoder {
public:
    void open(const std::vector<uint8_t>& block) {
        stop_thread();
        std::memset(&open_, 0, sizeof open_);
        std::memcpy(&open_, block.data(), block.size() < sizeof open_ ? block.size() : sizeof open_);
        opened_ = true;
        video_ = {open_.videoEsAddr, open_.videoEsSize};
        audio_ = {open_.audioEsAddr, open_.audioEsSize};
    }
    bool start(const std::vector<uint8_t>& block) {
        if (!opened_ || worker_.busy()) return false;
        std::memset(&start_, 0, sizeof start_);
        std::memcpy(&start_, block.data(), block.size() < sizeof start_ ? block.size() : sizeof start_);
        // The status the host reads from the start's completion on.
        for (uint32_t at = 0; at < 12; at += 4) store(open_.encoderStatusAddr + at, 0);
        videoWrite_ = audioWrite_ = 0;
        videoAt_ = audioAt_ = 0;
        videoSpans_.clear();
        audioSpans_.clear();
        counter_ = 0;
        samples_ = 0;  // the audio clock starts with the pictures' again
        nextFrames_ = 0;
        stopByCommand_ = false;
        startAt_ = sys::monotonic_ns();
        return true;
    }
    void run_thread() {
        if (opened_ && !worker_.busy()) worker_.start("avcodec-encoder", &Encoder::main, this);
    }
    Completion next_frame() {
        if (!worker_.busy()) return Completion::Now;
        worker_.lock();
        ++nextFrames_;
        worker_.unlock_and_wake();
        return Completion::Later;
    }
    Completion stop() {
        if (!worker_.busy()) return Completion::Now;
        stopByCommand_ = true;
        worker_.request_stop_at(sys::monotonic_ns());
        return Completion::Later;
    }
    void close() {
        stop_thread();
        opened_ = false;
    }
    void stop_thread() {
        if (!worker_.running()) return;
        worker_.request_stop();
        worker_.join();
    }

private:
    static void* main(void* arg) {
        static_cast<Encoder*>(arg)->run();
        return nullptr;
    }

    int width() const { return start_.hSize != 0 ? start_.hSize : 1920; }
    int height() const { return start_.vSize != 0 ? start_.vSize : 1080; }
    bool pal() const { return start_.tvSystem == 1; }
    // The pictures' shape as they are shown, by the start block's aspect-ratio information
    // (2 4:3, 3 16:9; 1 and the rest: square pixels, 0 x 0).
    void shape(uint32_t* shape_width, uint32_t* shape_height) const {
        *shape_width = *shape_height = 0;
        if (start_.aspectRatio == 2) *shape_width = 4, *shape_height = 3;
        if (start_.aspectRatio == 3) *shape_width = 16, *shape_height = 9;
    }
    uint32_t frame_ticks() const { return pal() ? 3600 : 3003; }  // 90 kHz
    bool with_audio() const {
        return start_.videoOnly == 0 && start_.photoMovie == 0 && open_.audioEsSize != 0 && open_.audioInfoCount != 0;
    }

    // The recording definition's video bit rate at most, bits per second. A recording with
    // AAC sound is an MP4 movie: the rate its writer gives as the track's maximum (10 Mbit/s
    // up to 640 x 480, 16 above). Any other (AC-3 or linear PCM) is an AVCHD one: 17 Mbit/s,
    // what the multiplexer's 18 Mbit/s transport stream carries beside the sound and tables.
    int64_t max_video_rate() const {
        const bool aac = start_.audioCodec == 2 || start_.audioCodec == 3;
        if (!aac) return 17000000;
        return width() * height() <= 640 * 480 ? 10000000 : 16000000;
    }

    // The encoder's x264 preset: veryfast, or the one CAMERA_CODEC_PRESET names of the
    // fast ones (the test programs set ultrafast: the same streams' structure, GOP, B
    // pictures, profile and level, in a fraction of the encoding time, which was most of a
    // movie recording case's).
    static const char* x264_preset() {
        static const char* const kPresets[] = {"ultrafast", "superfast", "veryfast", "faster", "fast"};
        const char* wanted = std::getenv("CAMERA_CODEC_PRESET");
        if (wanted != nullptr) {
            for (const char* preset : kPresets)
                if (std::strcmp(wanted, preset) == 0) return preset;
        }
        return "veryfast";
    }
    bool open_video() {
        const AVCodec* c = avcodec_find_encoder_by_name("libx264");
        if (c == nullptr) return false;
        video_codec_ = c;
        video_ctx_ = avcodec_alloc_context3(c);
        AVCodecContext* v = video_ctx_;
        v->width = width();
        v->height = height();
        v->pix_fmt = AV_PIX_FMT_YUV420P;
        v->time_base = pal() ? AVRational{1, 25} : AVRational{1001, 30000};
        v->framerate = pal() ? AVRational{25, 1} : AVRational{30000, 1001};
        v->gop_size = pal() ? 12 : 15;
        v->max_b_frames = 2;
        v->thread_count = 1;
        av_opt_set(v->priv_data, "preset", x264_preset(), 0);
        // Main profile at level 3.0 up to VGA and 4.0 above, what the camera's MP4 reader
        // takes (x264's own choice, High, made the camera's movies unplayable on it).
        av_opt_set(v->priv_data, "profile", "main", 0);
        av_opt_set(v->priv_data, "level", v->width * v->height <= 640 * 480 ? "3.0" : "4.0", 0);
        // Quality codes 0-7 (and the second set, 16-23): constant quality from 18 to 25, held
        // under the recording definition's bit rate by x264's rate control with its VBV: a
        // buffer of one second at that rate, nine tenths full at the first picture (the AVCHD
        // multiplexer starts its clock a second before the first decoding time, so every
        // picture is in its decoder's buffer before it is decoded).
        int q = start_.quality & 0x0F;
        av_opt_set_int(v->priv_data, "crf", 18 + (q > 7 ? 7 : q), 0);
        const int64_t rate = max_video_rate();
        v->rc_max_rate = rate;
        v->rc_buffer_size = static_cast<int>(rate);
        v->rc_initial_buffer_occupancy = static_cast<int>(rate / 10 * 9);
        av_opt_set(v->priv_data, "x264-params", "repeat-headers=1:aud=1", 0);
        // With kept units the encoder opens at the first picture whose units are not kept.
        videoOpen_ = false;
        if (!cache_.open(cache_folder(), settings(v)) && !open_encoder()) return false;
        // Two pictures' frames: the next picture is taken into one while the helper encodes
        // the one before from the other.
        for (AVFrame*& f : frames_) {
            f = av_frame_alloc();
            f->format = AV_PIX_FMT_YUV420P;
            f->width = v->width;
            f->height = v->height;
            if (av_frame_get_buffer(f, 0) < 0) return false;
        }
        frame_ = frames_[0];
        return true;
    }
    bool open_audio() {
        // 0 AC-3, 1 linear PCM, 2 AAC at 24 kHz, 3 AAC at 48 kHz.
        lpcm_ = start_.audioCodec == 1;
        rate_ = start_.audioCodec == 2 ? 24000 : 48000;
        channels_ = start_.audioChannels != 0 && start_.audioChannels <= 6 ? start_.audioChannels : 2;
        if (lpcm_) return true;
        const AVCodec* c = avcodec_find_encoder(start_.audioCodec == 0 ? AV_CODEC_ID_AC3 : AV_CODEC_ID_AAC);
        if (c == nullptr) return false;
        audio_ctx_ = avcodec_alloc_context3(c);
        AVCodecContext* a = audio_ctx_;
        a->sample_rate = rate_;
        av_channel_layout_default(&a->ch_layout, static_cast<int>(channels_));
        a->sample_fmt = AV_SAMPLE_FMT_FLTP;
        a->bit_rate = start_.audioCodec == 0 ? 256000 : 128000;
        a->time_base = AVRational{1, rate_};
        if (avcodec_open2(a, c, nullptr) < 0) return false;
        audio_frame_ = av_frame_alloc();
        audio_frame_->format = AV_SAMPLE_FMT_FLTP;
        audio_frame_->nb_samples = a->frame_size;
        audio_frame_->sample_rate = rate_;
        av_channel_layout_copy(&audio_frame_->ch_layout, &a->ch_layout);
        return av_frame_get_buffer(audio_frame_, 0) >= 0;
    }
    void close_codecs() {
        if (cache_.enabled()) {
            std::fprintf(stderr, "avcodec: %d of %d steps' units kept from before\n", cache_.found(),
                         cache_.found() + cache_.encoded());
        }
        cache_.close();
        held_.clear();
        heldBytes_ = 0;
        av_frame_free(&replay_);
        avcodec_free_context(&video_ctx_);
        avcodec_free_context(&audio_ctx_);
        for (AVFrame*& f : frames_) av_frame_free(&f);
        frame_ = nullptr;
        av_frame_free(&audio_frame_);
        source_.close();
    }

    void run() {
        if (std::shared_ptr<const CodedSource> coded = device_coded_source()) {
            run_coded(*coded);
            if (stopByCommand_) device_complete(avcodec::kEncStop);
            return;
        }
        packet_ = av_packet_alloc();
        uint32_t shape_width = 0, shape_height = 0;
        shape(&shape_width, &shape_height);
        bool ok = open_video() && source_.open(device_source(), width(), height(), shape_width, shape_height) &&
                  (!with_audio() || open_audio());
        if (!ok) device_raise(codec_factor::kEncodeError, kErrorWord);
        if (ok && start_.photoMovie == 0) run_ahead();
        else if (ok) run_on_demand();
        close_codecs();
        av_packet_free(&packet_);
        if (stopByCommand_) device_complete(avcodec::kEncStop);
    }

    // Units already coded, written as their decoding times come: one picture a frame time
    // and the audio frames up to it, the times counted from the first picture's.
    void run_coded(const CodedSource& coded) {
        const uint32_t base = !coded.video.empty() ? coded.video[0].dts : coded.audio.empty() ? 0 : coded.audio[0].pts;
        auto since = [base](uint32_t t) { return t >= base ? t - base : 0u; };
        size_t v = 0, a = 0;
        uint32_t latestPts = 0;
        int64_t frameNs = static_cast<int64_t>(frame_ticks()) * sys::kNsPerSec / 90000;
        int64_t due = sys::monotonic_ns();
        while (!worker_.stopping()) {
            if (!worker_.nap_until(due)) break;
            due += frameNs;
            if (v == coded.video.size()) {
                device_source_ended();
                while (worker_.nap(10 * kPollNs)) {
                }
                break;
            }
            if (v == 0 && !coded.mpeg4Dsi.empty()) {
                // The VOS and VOL headers in their own entry, at the first picture's times.
                EncVideoInfoEntry d{};
                d.type = kEncEntryDsi;
                d.length = static_cast<uint32_t>(coded.mpeg4Dsi.size());
                d.padding = static_cast<uint8_t>((4 - d.length % 4) % 4);
                d.word[0] = start_.videoStartPts + since(coded.video[0].pts);
                d.word[1] = start_.videoStartPts;
                write_unit(true, coded.mpeg4Dsi.data(), d.length, d.padding, &d, sizeof d);
            }
            const AvcodecCodedUnit& picture = coded.video[v++];
            EncVideoInfoEntry e{};
            uint32_t pts = since(picture.pts);
            // Sync pictures: an IDR picture (0), or an I-VOP (1).
            e.type = picture.sync ? (coded.mpeg4Dsi.empty() ? 0 : 1) : (v > 1 && pts < latestPts ? 3 : 2);
            e.word[0] = start_.videoStartPts + pts;
            e.word[1] = start_.videoStartPts + since(picture.dts);
            if (coded.read) {
                if (!write_read_unit(coded, true, v - 1, picture.length, &e, sizeof e, &e.length, &e.padding)) {
                    v = coded.video.size();  // the source ends here
                    continue;
                }
            } else {
                e.length = static_cast<uint32_t>(picture.bytes.size());
                e.padding = static_cast<uint8_t>((4 - e.length % 4) % 4);
                write_unit(true, picture.bytes.data(), e.length, e.padding, &e, sizeof e);
            }
            latestPts = std::max(latestPts, pts);
            store(open_.encoderStatusAddr, ++counter_);
            const uint32_t upTo = counter_ * frame_ticks();
            for (; with_audio() && a < coded.audio.size() && since(coded.audio[a].pts) < upTo; ++a) {
                const AvcodecCodedUnit& frame = coded.audio[a];
                const uint32_t at = start_.audioStartPts + since(frame.pts);
                if (!coded.read) {
                    write_audio(frame.bytes.data(), static_cast<uint32_t>(frame.bytes.size()), at);
                    continue;
                }
                if (frame.length == 0) continue;  // as an empty frame: nothing written
                EncAudioInfoEntry f{};
                f.type = kEncAudioData;
                f.word1 = at;
                if (!write_read_unit(coded, false, a, frame.length, &f, sizeof f, &f.length, nullptr)) {
                    a = coded.audio.size();  // no audio after it
                    break;
                }
            }
            camera_data_update();
        }
    }

    // The camera information is new with the first picture and then once a second: more
    // often, the side information's 100-millisecond time-outs (its time code) never come.
    void camera_data_update() {
        const uint32_t perSecond = pal() ? 25 : 30;
        if (counter_ % perSecond == 1) device_raise(codec_factor::kCameraDataUpdate, 0);
    }

    bool take_next_frame() {
        worker_.lock();
        bool have = nextFrames_ > 0;
        if (have) --nextFrames_;
        worker_.unlock_and_wake();
        return have;
    }

    // The recording's pictures, each encoded while the machine goes on: the codec is a
    // processor of its own, so a picture is encoded on a helper that does not hold virtual
    // time, and its units go out at the next frame time (one not encoded by then holds the
    // time until it is). Pictures are taken and counted at their own frame times, so a stop
    // ends the stream with the same pictures as one encoded at once.
    // The picture is taken, and handed to the helper, before the one before is published: the
    // helper goes from one picture to the next without waiting for the copy of the next.
    // The pictures keep the sensor's frame clock from the start command on, as a camera's
    // sensor never skips a frame: on real time, where opening the encoder takes time and a
    // busy host encodes a picture in more than its frame time, the worker falls behind that
    // clock and catches up, and at a stop the pictures whose times came before it are still
    // taken and encoded, so that a movie lasts from the start to the stop as it does on
    // virtual time.
    void run_ahead() {
        const int64_t frameNs = static_cast<int64_t>(frame_ticks()) * sys::kNsPerSec / 90000;
        int64_t due = startAt_ != 0 ? startAt_ : sys::monotonic_ns();
        // The sound's first sample is the microphone's at the first picture's time.
        micBase_ = MicReader::position(due, static_cast<uint32_t>(rate_));
        Ahead ahead(this);
        int next = 0;  // the frame the next picture goes into (the other may still be encoded)
        while (worker_.nap_until(due) || worker_.due_before_stop(due)) {
            due += frameNs;
            AVFrame* picture = frames_[next];
            const bool taken = source_.next(picture, due - frameNs);
            if (taken) {
                if (counter_ == 0) movie_thumbnail(picture);
                picture->pts = counter_;
                ahead.submit(picture);
            }
            ahead.publish(taken ? 1 : 0);  // the picture before
            if (!taken) {
                device_source_ended();
                // Nothing more to record: the encoder idles until the stop.
                while (worker_.nap(10 * kPollNs)) {
                }
                break;
            }
            next ^= 1;
            store(open_.encoderStatusAddr, ++counter_);
            if (with_audio()) encode_audio_until(counter_);
            camera_data_update();
        }
        // The last picture taken, then the pictures still inside the encoder.
        ahead.publish(0);
        ahead.finish();
        encode_video(nullptr);
        if (audio_ctx_ != nullptr) {
            avcodec_send_frame(audio_ctx_, nullptr);
            drain_audio();
        }
    }

    // The recording's first picture as the index's thumbnail: 160 x 120, nearest pixel, as
    // packed YCbCr 4:2:2 for the codec's still encoder.
    static void movie_thumbnail(const AVFrame* f) {
        constexpr uint32_t kWidth = 160, kHeight = 120;
        if (f == nullptr || f->width <= 0 || f->height <= 0) return;
        std::vector<uint8_t> packed(size_t{kWidth} * kHeight * 2);
        for (uint32_t y = 0; y < kHeight; ++y) {
            const int sy = static_cast<int>(y * static_cast<uint32_t>(f->height) / kHeight);
            const uint8_t* luma = f->data[0] + static_cast<ptrdiff_t>(sy) * f->linesize[0];
            const uint8_t* cb = f->data[1] + static_cast<ptrdiff_t>(sy / 2) * f->linesize[1];
            const uint8_t* cr = f->data[2] + static_cast<ptrdiff_t>(sy / 2) * f->linesize[2];
            uint8_t* out = packed.data() + size_t{y} * kWidth * 2;
            for (uint32_t x = 0; x < kWidth; x += 2) {
                const int sx0 = static_cast<int>(x * static_cast<uint32_t>(f->width) / kWidth);
                const int sx1 = static_cast<int>((x + 1) * static_cast<uint32_t>(f->width) / kWidth);
                out[2 * x] = luma[sx0];
                out[2 * x + 1] = cb[sx0 / 2];
                out[2 * x + 2] = luma[sx1];
                out[2 * x + 3] = cr[sx0 / 2];
            }
        }
        device_movie_thumbnail(packed.data(), kWidth, kHeight);
    }

    // A photo movie's pictures, one for each next-frame command, encoded at once.
    void run_on_demand() {
        while (!worker_.stopping()) {
            if (!take_next_frame()) {
                if (!worker_.nap(kPollNs)) break;
                continue;
            }
            if (!source_.next(frame_, sys::monotonic_ns())) {
                device_source_ended();
                while (worker_.nap(10 * kPollNs)) {
                }
                break;
            }
            frame_->pts = counter_;
            encode_video(frame_);
            store(open_.encoderStatusAddr, ++counter_);
            camera_data_update();
            device_complete(avcodec::kEncNextFrame);
        }
        encode_video(nullptr);  // the pictures still inside the encoder
    }

    // The helper that encodes the pictures handed to it, in turn, while the worker goes on; at
    // most two wait (the worker's two frames).
    class Ahead {
    public:
        explicit Ahead(Encoder* owner) : owner_(owner) {
            sys::ThreadAttr attr;
            attr.name = "avcodec-ahead";
            attr.role = sys::ThreadRole::Device;  // the codec's own processor
            started_ = sys::thread_create(&thread_, attr, &Ahead::entry, this) == 0;
        }
        ~Ahead() { finish(); }
        void submit(AVFrame* f) {
            ++pending_;
            if (!started_) {
                std::vector<CodedUnit> units;
                owner_->encode_frame(f, &units);
                done_.push_back(std::move(units));
                return;
            }
            lock_.lock();
            queued_.push_back(f);
            cond_.broadcast();
            lock_.unlock();
        }
        // The units of the pictures submitted first, into the rings, until `keep` are left
        // unpublished (each waited for until it is encoded).
        void publish(int keep) {
            while (pending_ > keep) {
                lock_.lock();
                const bool wait = done_.empty();
                if (wait) sys::hold_time();
                while (done_.empty()) cond_.wait(lock_);
                if (wait) sys::release_time();
                std::vector<CodedUnit> units = std::move(done_.front());
                done_.pop_front();
                lock_.unlock();
                --pending_;
                for (CodedUnit& u : units) owner_->write_video(u);
            }
        }
        void finish() {
            if (!started_) return;
            lock_.lock();
            stop_ = true;
            cond_.broadcast();
            lock_.unlock();
            sys::thread_join(thread_);
            started_ = false;
        }

    private:
        static void* entry(void* self) {
            static_cast<Ahead*>(self)->loop();
            return nullptr;
        }
        void loop() {
            lock_.lock();
            for (;;) {
                while (!stop_ && queued_.empty()) cond_.wait(lock_);
                if (queued_.empty()) break;  // stopped with nothing left to encode
                AVFrame* f = queued_.front();
                lock_.unlock();
                // With its turn: the encoder's allocations (every coded packet's) then come in
                // the machine's order, and the heap the camera's records point into is laid
                // out the same in every run of a seed.
                std::vector<CodedUnit> units;
                owner_->encode_frame(f, &units);
                lock_.lock();
                queued_.pop_front();
                done_.push_back(std::move(units));
                cond_.broadcast();
            }
            lock_.unlock();
        }

        Encoder* owner_;
        sys::ThreadHandle thread_ = nullptr;
        bool started_ = false;
        int pending_ = 0;  // the caller's: pictures submitted and not yet published
        sys::Mutex lock_;
        sys::CondVar cond_;
        std::deque<AVFrame*> queued_;                  // under lock_: submitted, not yet encoded
        std::deque<std::vector<CodedUnit>> done_;    // under lock_: encoded, not yet published
        bool stop_ = false;
    };

    // The units the encoder gives for one picture (null: its last ones): the units kept for
    // the same settings and pictures when there are (the encoder is not given the picture then,
    // but holds it for later), else the encoder's, given first the pictures held till then.
    void encode_frame(AVFrame* f, std::vector<CodedUnit>* out) {
        if (!cache_.enabled()) {
            encode_with_library(f, out);
            return;
        }
        // A picture with side data, or a frame type forced on it, is the encoder's own.
        const bool plain = f == nullptr || (f->nb_side_data == 0 && f->pict_type == AV_PICTURE_TYPE_NONE);
        std::unique_ptr<HeldPicture> picture;
        if (f != nullptr) {
            PicturePlanes planes;
            for (int p = 0; p < 3; ++p) {
                planes.data[p] = f->data[p];
                planes.stride[p] = f->linesize[p];
            }
            planes.width = f->width;
            planes.height = f->height;
            planes.pts = f->pts;
            picture = std::make_unique<HeldPicture>(planes);
            cache_.step(*picture);
        } else {
            cache_.step_end();
        }
        if (!videoOpen_ && plain) {
            if (const std::vector<CodedUnit>* kept = cache_.find()) {
                *out = *kept;
                if (picture) {
                    heldBytes_ += picture->bytes();
                    held_.push_back(std::move(picture));
                }
                // Too many pictures held (a scene's, each its own): the encoder takes them now.
                if (heldBytes_ > kHeldPicturesBytes && !catch_up()) cannot_encode();
                return;
            }
        }
        if (!videoOpen_ && !catch_up()) {
            cannot_encode();
            return;
        }
        encode_with_library(f, out);
        if (plain) cache_.keep(*out);
        else cache_.open("", "");  // no later step's key can stand for what this one was given
    }
    static constexpr size_t kHeldPicturesBytes = size_t{64} << 20;
    // The encoder could not take over where the kept units ran out (it did not open, or a
    // held picture could not go into it): the encode error a start without them raises at
    // once for an encoder that does not open.
    void cannot_encode() {
        cache_.open("", "");
        device_raise(codec_factor::kEncodeError, kErrorWord);
    }
    // The encoder opened and given the pictures held so far, their units (the kept ones again)
    // let go. False when it cannot be opened.
    bool catch_up() {
        if (!videoOpen_ && !open_encoder()) return false;
        if (!held_.empty() && replay_ == nullptr) {
            replay_ = av_frame_alloc();
            replay_->format = AV_PIX_FMT_YUV420P;
            replay_->width = video_ctx_->width;
            replay_->height = video_ctx_->height;
            if (av_frame_get_buffer(replay_, 0) < 0) return false;
        }
        std::vector<CodedUnit> again;
        for (const std::unique_ptr<HeldPicture>& p : held_) {
            if (av_frame_make_writable(replay_) < 0) return false;
            p->fill(replay_->data, replay_->linesize);
            replay_->pts = p->pts();
            again.clear();
            encode_with_library(replay_, &again);
        }
        held_.clear();
        heldBytes_ = 0;
        return true;
    }
    bool open_encoder() {
        videoOpen_ = avcodec_open2(video_ctx_, video_codec_, nullptr) >= 0;
        return videoOpen_;
    }
    // The encoding library as it is loaded: its file's path, size and time (a library
    // installed anew encodes anew).
    static std::string encoder_library_identity() {
        std::string identity;
        dl_iterate_phdr(
            [](dl_phdr_info* info, size_t, void* out) {
                const char* name = info->dlpi_name;
                struct stat st {};
                if (name != nullptr && std::strstr(name, "libx264") != nullptr && ::stat(name, &st) == 0) {
                    *static_cast<std::string*>(out) += std::string(name) + " " + std::to_string(st.st_size) + " " +
                                                       std::to_string(st.st_mtim.tv_sec) + "." +
                                                       std::to_string(st.st_mtim.tv_nsec) + " ";
                }
                return 0;
            },
            &identity);
        return identity;
    }
    // The folder of kept units (CAMERA_CODEC_CACHE), or "".
    static std::string cache_folder() {
        const char* folder = std::getenv("CAMERA_CODEC_CACHE");
        return folder != nullptr ? folder : "";
    }
    // Every setting the encoder is opened with, and the libraries' identity: the kept units'
    // key starts from it.
    static std::string settings(AVCodecContext* v) {
        std::string all = std::to_string(avcodec_version()) + " " + std::to_string(avutil_version()) + " " +
                          encoder_library_identity() + "\n";
        all += std::to_string(v->width) + "x" + std::to_string(v->height) + " " + std::to_string(v->pix_fmt) + " " +
               std::to_string(v->time_base.num) + "/" + std::to_string(v->time_base.den) + " " +
               std::to_string(v->framerate.num) + "/" + std::to_string(v->framerate.den) + "\n";
        for (void* options : {static_cast<void*>(v), v->priv_data}) {
            char* text = nullptr;
            if (av_opt_serialize(options, 0, 0, &text, '=', ';') >= 0 && text != nullptr) all += text;
            av_free(text);
            all += "\n";
        }
        return all;
    }
    void encode_with_library(AVFrame* f, std::vector<CodedUnit>* out) {
        if (avcodec_send_frame(video_ctx_, f) < 0) return;
        AVPacket* pkt = av_packet_alloc();
        while (avcodec_receive_packet(video_ctx_, pkt) == 0) {
            size_t statsSize = 0;
            const uint8_t* stats = av_packet_get_side_data(pkt, AV_PKT_DATA_QUALITY_STATS, &statsSize);
            out->push_back(CodedUnit{std::vector<uint8_t>(pkt->data, pkt->data + pkt->size), pkt->flags,
                                       statsSize >= 5 ? stats[4] : 0, pkt->pts, pkt->dts});
            av_packet_unref(pkt);
        }
        av_packet_free(&pkt);
    }
    void write_video(CodedUnit& u) {
        uint8_t type = 2;  // P picture
        if ((u.flags & AV_PKT_FLAG_KEY) != 0) type = 0;
        else if (u.pict == AV_PICTURE_TYPE_I) type = 1;
        else if (u.pict == AV_PICTURE_TYPE_B) type = 3;
        const int size = static_cast<int>(u.bytes.size());
        if (device_take_damage()) {
            for (int i = size / 4; i < size; i += 3) u.bytes[static_cast<size_t>(i)] ^= 0x5A;
        }
        EncVideoInfoEntry e{};
        e.type = type;
        e.length = static_cast<uint32_t>(size);
        e.padding = static_cast<uint8_t>((4 - e.length % 4) % 4);
        e.word[0] = start_.videoStartPts + static_cast<uint32_t>(u.pts) * frame_ticks();
        e.word[1] = start_.videoStartPts + static_cast<uint32_t>(u.dts) * frame_ticks();
        write_unit(true, u.bytes.data(), e.length, e.padding, &e, sizeof e);
    }

    void encode_video(AVFrame* f) {
        std::vector<CodedUnit> units;
        encode_frame(f, &units);
        for (CodedUnit& u : units) write_video(u);
    }

    // Audio up to the end of video picture n: what the microphone hears from the first
    // picture's time on, or a 1 kHz tone at -12 dBFS (the microphone's tone).
    void encode_audio_until(uint32_t pictures) {
        uint64_t target = static_cast<uint64_t>(pictures) * frame_ticks() * static_cast<uint64_t>(rate_) / 90000;
        if (lpcm_) {
            // One access unit a picture: big-endian 16-bit samples.
            const uint32_t count = static_cast<uint32_t>(target > samples_ ? target - samples_ : 0);
            std::vector<std::vector<float>> heard(channels_, std::vector<float>(count));
            std::vector<float*> planes(channels_);
            for (uint32_t c = 0; c < channels_; ++c) planes[c] = heard[c].data();
            const bool mic = count != 0 && mic_.take(micBase_ + samples_, static_cast<uint32_t>(rate_), channels_, count, planes.data());
            std::vector<uint8_t> pcm;
            for (uint32_t i = 0; samples_ < target; ++samples_, ++i) {
                auto tone_sample = static_cast<int16_t>(8192 * tone(samples_));
                for (uint32_t c = 0; c < channels_; ++c) {
                    const int16_t s = mic ? pcm16(heard[c][i]) : tone_sample;
                    pcm.push_back(static_cast<uint8_t>(static_cast<uint16_t>(s) >> 8));
                    pcm.push_back(static_cast<uint8_t>(s & 0xFF));
                }
            }
            write_audio(pcm.data(), static_cast<uint32_t>(pcm.size()), static_cast<uint32_t>(samples_ * 90000 / rate_));
            return;
        }
        int n = audio_ctx_->frame_size;
        const int channels = audio_ctx_->ch_layout.nb_channels;
        while (samples_ + static_cast<uint64_t>(n) <= target) {
            if (av_frame_make_writable(audio_frame_) < 0) return;
            std::vector<float*> planes(static_cast<size_t>(channels));
            for (int c = 0; c < channels; ++c) planes[static_cast<size_t>(c)] = reinterpret_cast<float*>(audio_frame_->data[c]);
            if (!mic_.take(micBase_ + samples_, static_cast<uint32_t>(rate_), static_cast<uint32_t>(channels),
                           static_cast<uint32_t>(n), planes.data())) {
                for (int i = 0; i < n; ++i) {
                    float s = 0.25f * static_cast<float>(tone(samples_ + static_cast<uint64_t>(i)));
                    for (int c = 0; c < channels; ++c) planes[static_cast<size_t>(c)][i] = s;
                }
            }
            audio_frame_->pts = static_cast<int64_t>(samples_);
            samples_ += static_cast<uint64_t>(n);
            if (avcodec_send_frame(audio_ctx_, audio_frame_) < 0) return;
            drain_audio();
        }
    }
    static int16_t pcm16(float v) {
        const float scaled = v * 32767.0f;
        return static_cast<int16_t>(scaled >= 32767.0f ? 32767 : scaled <= -32768.0f ? -32768 : std::lrint(scaled));
    }
    void drain_audio() {
        while (avcodec_receive_packet(audio_ctx_, packet_) == 0) {
            uint32_t pts = start_.audioStartPts + static_cast<uint32_t>(packet_->pts * 90000 / rate_);
            write_audio(packet_->data, static_cast<uint32_t>(packet_->size), pts);
            av_packet_unref(packet_);
        }
    }
    void write_audio(const uint8_t* data, uint32_t length, uint32_t pts) {
        if (length == 0) return;
        EncAudioInfoEntry e{};
        e.type = kEncAudioData;
        e.word1 = pts;
        e.length = length;
        write_unit(false, data, length, 0, &e, sizeof e);
    }
    static double tone(uint64_t sample) {
        return __builtin_sin(static_cast<double>(sample % 48000) * 2 * 3.14159265358979 * 1000 / 48000);
    }

    // Writes a unit into its ring and its info entry into the table once the host has read
    // enough: never past the host's read index. A stop gives up on a host that reads no more.
    void write_unit(bool video, const uint8_t* data, uint32_t length, uint32_t padding, const void* entry,
                    size_t entrySize) {
        const uint64_t need = uint64_t{length} + padding;
        if (!wait_for_room(video, need)) return;
        if (!(video ? video_ : audio_).copy_in(video ? videoAt_ : audioAt_, data, length)) {
            device_raise(codec_factor::kEncodeError, kErrorWord);
            return;
        }
        put_entry(video, need, entry, entrySize);
    }
    // The same for a unit of at most `most` bytes that the coded source reads straight into
    // its room (a picture's padding to four bytes; audio frames have none): once there is
    // room, its bytes are read and *length (and *padding) set to what they took before the
    // entry goes into the table. False when the source ends there (nothing written).
    bool write_read_unit(const CodedSource& coded, bool video, size_t index, uint32_t most, const void* entry,
                         size_t entrySize, uint32_t* length, uint8_t* padding) {
        auto pad = [padding](uint32_t n) { return padding == nullptr ? 0u : (4 - n % 4) % 4; };
        if (!wait_for_room(video, uint64_t{most} + pad(most))) return true;
        const AvcodecRingRoom room = (video ? video_ : audio_).room(video ? videoAt_ : audioAt_, most);
        if (room.first == nullptr && most != 0) {
            device_raise(codec_factor::kEncodeError, kErrorWord);
            return true;
        }
        uint32_t n = 0;
        if (!coded.read(video, index, room, &n) || n > most) return false;
        if (n == 0 && !video) return true;  // an empty audio frame is not written
        *length = n;
        if (padding != nullptr) *padding = static_cast<uint8_t>(pad(n));
        put_entry(video, uint64_t{n} + pad(n), entry, entrySize);
        return true;
    }
    // Waits until the ring has room for `need` bytes and the table for an entry; false when
    // the unit cannot go (larger than the ring: an error raised; a stop gave up).
    bool wait_for_room(bool video, uint64_t need) {
        const Ring& ring = video ? video_ : audio_;
        uint32_t count = video ? open_.videoInfoCount : open_.audioInfoCount;
        uint32_t& write = video ? videoWrite_ : audioWrite_;
        std::deque<Span>& spans = video ? videoSpans_ : audioSpans_;
        if (count < 2 || need >= ring.size) {
            device_raise(codec_factor::kEncodeError, kErrorWord);
            return false;
        }
        int64_t giveUp = -1;
        for (;;) {
            uint32_t read = load(open_.hostStatusAddr + (video ? 0 : 4));
            while (!spans.empty() && used(write, read, count) < used(write, spans.front().index, count) + 1) {
                spans.pop_front();
            }
            uint64_t held = 0;
            for (const Span& s : spans) held += s.bytes;
            if (used(write, read, count) < count - 1 && held + need <= ring.size - 1) break;
            if (worker_.stopping()) {
                if (giveUp < 0) giveUp = sys::monotonic_ns() + kStopDrainNs;
                if (sys::monotonic_ns() >= giveUp) return false;
                sys::sleep_ns(kPollNs);
            } else if (!worker_.nap(kPollNs)) {
                continue;  // a stop: the loop above bounds the wait from here on
            }
        }
        return true;
    }
    // The unit's `need` bytes are in the ring from its write place: the place moves on and
    // the entry goes into the table.
    void put_entry(bool video, uint64_t need, const void* entry, size_t entrySize) {
        const Ring& ring = video ? video_ : audio_;
        uint32_t count = video ? open_.videoInfoCount : open_.audioInfoCount;
        uint32_t tableAddr = video ? open_.videoInfoAddr : open_.audioInfoAddr;
        uint32_t& write = video ? videoWrite_ : audioWrite_;
        uint32_t& at = video ? videoAt_ : audioAt_;
        std::deque<Span>& spans = video ? videoSpans_ : audioSpans_;
        at = ring.advance(at, need);
        uint32_t index = next(write, count);
        if (!write_bytes(tableAddr + index * static_cast<uint32_t>(entrySize), entry, entrySize)) return;
        spans.push_back({index, static_cast<uint32_t>(need)});
        write = index;
        store(open_.encoderStatusAddr + (video ? 4 : 8), index);
    }
    static bool write_bytes(uint32_t phys, const void* data, size_t n) {
        void* p = hw::ram_ptr(phys, n);
        if (p == nullptr) return false;
        std::memcpy(p, data, n);
        return true;
    }

    struct Span {
        uint32_t index;  // the info entry
        uint32_t bytes;  // ring bytes it holds, padding included
    };

    Worker worker_;
    avcodec::EncOpenBlock open_{};
    avcodec::EncStartBlock start_{};
    bool opened_ = false;
    Ring video_, audio_;
    uint32_t videoWrite_ = 0, audioWrite_ = 0, videoAt_ = 0, audioAt_ = 0, counter_ = 0, nextFrames_ = 0;
    std::deque<Span> videoSpans_, audioSpans_;
    bool stopByCommand_ = false, lpcm_ = false;
    int rate_ = 48000;
    uint32_t channels_ = 2;
    uint64_t samples_ = 0;
    uint64_t micBase_ = 0;  // the microphone's sample at the recording's first picture
    int64_t startAt_ = 0;   // machine time of the start command: the first picture's
    MicReader mic_;
    Source source_;
    const AVCodec* video_codec_ = nullptr;
    AVCodecContext* video_ctx_ = nullptr;
    AVCodecContext* audio_ctx_ = nullptr;
    AVFrame* frames_[2] = {};
    AVFrame* frame_ = nullptr;  // frames_[0], the one-at-a-time paths'
    // The kept units (on the helper's thread while a recording runs).
    EncodeCache cache_;
    bool videoOpen_ = false;                         // video_ctx_ opened
    std::vector<std::unique_ptr<HeldPicture>> held_;  // given their kept units, not the encoder
    size_t heldBytes_ = 0;
    AVFrame* replay_ = nullptr;                       // a held picture on its way into the encoder
    AVFrame* audio_frame_ = nullptr;
    AVPacket* packet_ = nullptr;
};

Decoder& decoder() {
    static auto* d = new Decoder();  // outlives the machine's threads at exit
    return *d;
}
Encoder& encoder() {
    static auto* e = new Encoder();
    return *e;
}

// The picture rate a start or speed-change block names, to the decoder.
template <typename Block>
void speed_of(const std::vector<uint8_t>& block) {
    if (block.size() < sizeof(Block)) return;
    Block b{};
    std::memcpy(&b, block.data(), sizeof b);
    decoder().speed(b.playSpeedM, b.playSpeedN);
}

}  // namespace

Completion command(uint32_t request, const std::vector<uint8_t>& block) {
    switch (request) {
    case avcodec::kDecOpen: decoder().open(block); return Completion::Now;
    case avcodec::kDecStart:
        decoder().set_start(block);
        speed_of<avcodec::DecStartBlock>(block);
        return Completion::Now;
    case avcodec::kDecChangeSpeed: speed_of<avcodec::DecChangeSpeedBlock>(block); return Completion::Now;
    case avcodec::kDecNextThumbnail: return decoder().next_thumbnail();
    case avcodec::kDecNextFrame: decoder().next_frame(); return Completion::Now;
    case avcodec::kDecStop: return decoder().stop();
    case avcodec::kDecClose: decoder().close(); return Completion::Now;
    case avcodec::kEncOpen: encoder().open(block); return Completion::Now;
    case avcodec::kEncStart: encoder().start(block); return Completion::Now;
    case avcodec::kEncNextFrame: return encoder().next_frame();
    case avcodec::kEncStop: return encoder().stop();
    case avcodec::kEncClose: encoder().close(); return Completion::Now;
    default: return Completion::Now;
    }
}

void after(uint32_t request) {
    if (request == avcodec::kDecStart) decoder().start();
    if (request == avcodec::kEncStart) encoder().run_thread();
}

void reset() {
    decoder().close();
    encoder().close();
}

}  // namespace movie_engine
}  // namespace sim
