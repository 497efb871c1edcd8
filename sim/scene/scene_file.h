// One stream of a file as the scene and the microphone read it: the file's best video or
// sound stream, decoded one frame after another through libavformat and libavcodec. Private
// to sim/scene.
#pragma once

#include <cstdint>
#include <string>

extern "C" {
struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
}

namespace sim {

class SceneFile {
public:
    enum Kind { kVideo, kAudio };
    // A picture's place on the file's clock, from its first picture on.
    struct Times {
        int64_t start_ns = 0;
        int64_t duration_ns = 0;
    };

    SceneFile() = default;
    ~SceneFile() { close(); }
    SceneFile(const SceneFile&) = delete;
    SceneFile& operator=(const SceneFile&) = delete;

    // Opens the best stream of `kind` of the file (never a cover picture as a video); false,
    // with the reason in words in *why. Only the file itself is read: no other protocol, no
    // file it names. A video decoder that can decode at a fraction of the size (a JPEG's) does
    // so at the smallest fraction whose 3:2 centre still covers cover_width x cover_height
    // (0: at full size).
    bool open(const std::string& host_path, Kind kind, uint32_t cover_width, uint32_t cover_height, std::string* why);
    void close();

    // The next decoded frame of the stream into `out`; false at the end (or where the rest
    // does not decode). next_picture gives its place on the file's clock as well.
    bool next_frame(AVFrame* out);
    bool next_picture(AVFrame* out, Times* times);

    int width() const { return width_; }    // the stream's pictures, before any fraction
    int height() const { return height_; }
    AVCodecContext* codec() const { return codec_; }
    // ": REASON" of the failure that ended the frames, or "".
    std::string error_text() const { return error_; }

private:
    AVFormatContext* format_ = nullptr;
    AVCodecContext* codec_ = nullptr;
    AVPacket* packet_ = nullptr;
    int stream_ = -1;
    int width_ = 0, height_ = 0;
    bool flushed_ = false;
    int time_num_ = 1, time_den_ = 1;  // the stream's time base
    int64_t nominal_ns_ = 40000000;   // a picture's time where the file gives none
    int64_t first_pts_ = 0;
    bool have_first_ = false;
    int64_t last_start_ns_ = -1;
    std::string error_;
};

// libav's words for an error code.
std::string scene_error_words(int code);

}  // namespace sim
