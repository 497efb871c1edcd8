/*
 * Opens one video or sound stream of a file through libavformat and hands out its decoded frames
 * in order. open must succeed before frames can be had; it picks the stream, sets up the decoder
 * and keeps the time base. next_picture draws on next_frame and turns the stream's timestamps into
 * nanoseconds from the first picture. Both move the same demuxer and decoder forward and nothing
 * here seeks, so going back to the start takes another open.
 */
#include "sim/scene/scene_file.h"

#include <algorithm>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/error.h>
#include <libavutil/mathematics.h>
}

namespace sim {

std::string scene_error_words(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    if (av_strerror(code, text, sizeof text) < 0) return "error " + std::to_string(code);
    return text;
}

namespace {

// The decoder's largest fraction (1 / 2^k) whose 3:2 centre still covers the wanted size.
int fraction_for(const AVCodec* codec, int width, int height, uint32_t cover_width, uint32_t cover_height) {
    // Zero means full size: the answer for a decoder that cannot reduce, or a caller that names no
    // size to cover.
    if (codec->max_lowres <= 0 || cover_width == 0 || cover_height == 0) return 0;
    // The centre of 3:2 the sensor's frame takes.
    int64_t w = width, h = height;
    // The longer side is cut to 3:2 before measuring, since the cut-off part must not count as
    // cover. With 12000 x 6000 and 4272 x 2848 wanted, the centre is 9000 x 6000; half is 4500 x
    // 3000 and still covers, a quarter is 2250 wide and does not, so k is 1.
    if (w * 2 > h * 3) w = h * 3 / 2;
    else h = w * 2 / 3;
    int k = 0;
    while (k < codec->max_lowres && (w >> (k + 1)) >= int64_t{cover_width} && (h >> (k + 1)) >= int64_t{cover_height}) ++k;
    return k;
}

}  // namespace

// Every failure after the input is opened goes through close, so a false return leaves nothing
// half open and the reason in *why, which must not be null.
bool SceneFile::open(const std::string& host_path, Kind kind, uint32_t cover_width, uint32_t cover_height,
                     std::string* why) {
    close();
    AVDictionary* options = nullptr;
    // The file alone: nothing it names (a movie's reference to another file, a playlist's
    // entries) is opened, and a picture's name is no pattern of several files.
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    av_dict_set(&options, "pattern_type", "none", 0);
    int rc = avformat_open_input(&format_, host_path.c_str(), nullptr, &options);
    // libavformat leaves the options it did not use in the dictionary, so it is freed on success
    // and failure alike.
    av_dict_free(&options);
    if (rc < 0) {
        *why = "cannot be read as a picture, a movie or a sound: " + scene_error_words(rc);
        format_ = nullptr;
        return false;
    }
    rc = avformat_find_stream_info(format_, nullptr);
    if (rc < 0) {
        *why = "its streams cannot be read: " + scene_error_words(rc);
        close();
        return false;
    }
    const AVMediaType type = kind == kVideo ? AVMEDIA_TYPE_VIDEO : AVMEDIA_TYPE_AUDIO;
    stream_ = av_find_best_stream(format_, type, -1, -1, nullptr, 0);
    if (stream_ >= 0 && kind == kVideo && (format_->streams[stream_]->disposition & AV_DISPOSITION_ATTACHED_PIC) != 0) {
        stream_ = -1;  // a sound file's cover is no scene
        // The best stream may be a cover although a real video stream exists, so the first one
        // that is no cover is taken; with none, stream_ stays -1 and the open fails below.
        for (unsigned i = 0; i < format_->nb_streams; ++i) {
            const AVStream* s = format_->streams[i];
            if (s->codecpar->codec_type == type && (s->disposition & AV_DISPOSITION_ATTACHED_PIC) == 0) {
                stream_ = static_cast<int>(i);
                break;
            }
        }
    }
    if (stream_ < 0) {
        *why = kind == kVideo ? "it has no video stream" : "it has no sound stream";
        close();
        return false;
    }
    const AVStream* stream = format_->streams[stream_];
    const AVCodecParameters* parameters = stream->codecpar;
    width_ = parameters->width;
    height_ = parameters->height;
    if (kind == kVideo && (width_ <= 0 || height_ <= 0)) {
        *why = "a picture of no size";
        close();
        return false;
    }
    const AVCodec* decoder = avcodec_find_decoder(parameters->codec_id);
    if (decoder == nullptr) {
        *why = std::string("no decoder for its ") + (kind == kVideo ? "pictures" : "sound") + " (" +
               avcodec_get_name(parameters->codec_id) + ")";
        close();
        return false;
    }
    codec_ = avcodec_alloc_context3(decoder);
    packet_ = av_packet_alloc();
    if (codec_ == nullptr || packet_ == nullptr || avcodec_parameters_to_context(codec_, parameters) < 0) {
        *why = "no memory for its decoder";
        close();
        return false;
    }
    // One thread: the same pictures whatever the host, and no thread of libav's own beside the
    // machine's.
    codec_->thread_count = 1;
    // lowres has to be set before avcodec_open2. width_ and height_ keep the file's own size, not
    // the reduced one.
    if (kind == kVideo) codec_->lowres = fraction_for(decoder, width_, height_, cover_width, cover_height);
    rc = avcodec_open2(codec_, decoder, nullptr);
    if (rc < 0) {
        *why = std::string("its decoder does not open: ") + scene_error_words(rc);
        close();
        return false;
    }
    time_num_ = stream->time_base.num;
    time_den_ = stream->time_base.den;
    AVRational rate = stream->avg_frame_rate.num > 0 && stream->avg_frame_rate.den > 0 ? stream->avg_frame_rate
                                                                                       : stream->r_frame_rate;
    if (rate.num > 0 && rate.den > 0) nominal_ns_ = std::max<int64_t>(1, av_rescale(1000000000, rate.den, rate.num));
    return true;
}

// Works from any state, as libav's free calls accept null pointers and reset them; open relies on
// this.
void SceneFile::close() {
    avcodec_free_context(&codec_);
    av_packet_free(&packet_);
    if (format_ != nullptr) avformat_close_input(&format_);
    format_ = nullptr;
    stream_ = -1;
    flushed_ = false;
    have_first_ = false;
    last_start_ns_ = -1;
    error_.clear();
}

// Asks the decoder first and feeds it only when it wants more, because one packet may give no
// frame or several.
bool SceneFile::next_frame(AVFrame* out) {
    if (codec_ == nullptr) return false;
    for (;;) {
        int rc = avcodec_receive_frame(codec_, out);
        if (rc == 0) return true;
        if (rc != AVERROR(EAGAIN)) {
            if (rc != AVERROR_EOF) error_ = ": " + scene_error_words(rc);
            return false;
        }
        if (flushed_) return false;
        rc = av_read_frame(format_, packet_);
        if (rc < 0) {
            // The end of the file, or what cannot be read as the end: the decoder gives what
            // it still holds.
            if (rc != AVERROR_EOF) error_ = ": " + scene_error_words(rc);
            // A null packet starts draining; the loop then collects the delayed frames until the
            // decoder reports its end.
            avcodec_send_packet(codec_, nullptr);
            flushed_ = true;
            continue;
        }
        if (packet_->stream_index == stream_) {
            // The error is only remembered here, so a non-empty error_ does not mean that reading
            // stopped.
            rc = avcodec_send_packet(codec_, packet_);
            // A packet that does not decode is passed over, as a player does.
            if (rc < 0 && rc != AVERROR(EAGAIN)) error_ = ": " + scene_error_words(rc);
        }
        av_packet_unref(packet_);
    }
}

bool SceneFile::next_picture(AVFrame* out, Times* times) {
    if (!next_frame(out)) return false;
    const int64_t ts = out->best_effort_timestamp != AV_NOPTS_VALUE ? out->best_effort_timestamp : out->pts;
    int64_t start = last_start_ns_ + nominal_ns_;
    if (ts != AV_NOPTS_VALUE) {
        if (!have_first_) {
            first_pts_ = ts;
            have_first_ = true;
        }
        // With a time base of 1/90000, a timestamp 3600 past the first gives 40000000 ns.
        start = av_rescale(ts - first_pts_, int64_t{time_num_} * 1000000000, time_den_);
    }
    // A negative last start marks that no picture has been given yet.
    if (last_start_ns_ < 0) start = 0;
    // Pictures only move on, whatever the file says of them.
    if (start <= last_start_ns_) start = last_start_ns_ + 1;
    times->start_ns = start;
    times->duration_ns = out->pkt_duration > 0 ? av_rescale(out->pkt_duration, int64_t{time_num_} * 1000000000, time_den_)
                                               : nominal_ns_;
    if (times->duration_ns <= 0) times->duration_ns = nominal_ns_;
    // Kept after the correction, so starts rise strictly: a picture stamped like its predecessor
    // at 40000000 gets 40000001.
    last_start_ns_ = start;
    return true;
}

}  // namespace sim
