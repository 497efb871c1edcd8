#include "sim/scene/scene.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/frame.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include "platform/sys/sys.h"
#include "sim/scene/scene_file.h"

namespace sim {

namespace {

// The pattern's pictures come at the NTSC picture rate, as a movie's do.
constexpr int64_t kPatternRateNum = 30000, kPatternRateDen = 1001;

// A rectangle of a picture, in its pixels.
struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
};

int even_down(int v) { return v & ~1; }

// The sensor's frame inside a picture of w x h: the largest centred 3:2 rectangle.
Rect sensor_rect(int w, int h) {
    Rect r;
    if (int64_t{w} * kSensorHeight > int64_t{h} * kSensorWidth) {
        r.h = h;
        r.w = static_cast<int>(int64_t{h} * kSensorWidth / kSensorHeight);
    } else {
        r.w = w;
        r.h = static_cast<int>(int64_t{w} * kSensorHeight / kSensorWidth);
    }
    r.w = std::max(2, even_down(r.w));
    r.h = std::max(2, even_down(r.h));
    r.x = even_down((w - r.w) / 2);
    r.y = even_down((h - r.h) / 2);
    return r;
}

// The part of `frame` (a rectangle of 3:2) a picture of shape sw:sh filled from it shows.
Rect crop_to_shape(const Rect& frame, uint32_t sw, uint32_t sh) {
    Rect r = frame;
    if (uint64_t{sw} * static_cast<uint64_t>(frame.h) > uint64_t{sh} * static_cast<uint64_t>(frame.w)) {
        r.h = std::max(2, even_down(static_cast<int>(uint64_t(frame.w) * sh / sw)));
    } else {
        r.w = std::max(2, even_down(static_cast<int>(uint64_t(frame.h) * sw / sh)));
    }
    r.x = frame.x + even_down((frame.w - r.w) / 2);
    r.y = frame.y + even_down((frame.h - r.h) / 2);
    return r;
}

// Where the whole 3:2 frame lies in a picture of w x h pixels shown as sw:sh.
Rect fit_whole(uint32_t w, uint32_t h, uint32_t sw, uint32_t sh) {
    Rect r{0, 0, static_cast<int>(w), static_cast<int>(h)};
    // The frame's shape in the picture's own pixels: 3:2 shown, as sw:sh is shown by w:h.
    const uint64_t fw = uint64_t{kSensorWidth} * sh * w, fh = uint64_t{kSensorHeight} * sw * h;
    if (fw * h > fh * w) {
        r.h = static_cast<int>(uint64_t{w} * fh / fw);
    } else {
        r.w = static_cast<int>(uint64_t{h} * fw / fh);
    }
    r.w = std::max(2, even_down(r.w));
    r.h = std::max(2, even_down(r.h));
    r.x = even_down((static_cast<int>(w) - r.w) / 2);
    r.y = even_down((static_cast<int>(h) - r.h) / 2);
    return r;
}

AVPixelFormat pixel_format(ScenePixels pixels) {
    switch (pixels) {
    case ScenePixels::Rgb24: return AV_PIX_FMT_RGB24;
    case ScenePixels::Words: return AV_PIX_FMT_0RGB32;  // 0xRRGGBB in the host's words
    case ScenePixels::Yuv420: return AV_PIX_FMT_YUV420P;
    }
    return AV_PIX_FMT_RGB24;
}

int plane_count(ScenePixels pixels) { return pixels == ScenePixels::Yuv420 ? 3 : 1; }

// The planes of `to` moved to pixel (x, y) (even for 4:2:0).
ScenePlanes offset_planes(const ScenePlanes& to, ScenePixels pixels, int x, int y) {
    ScenePlanes at = to;
    if (pixels == ScenePixels::Yuv420) {
        at.data[0] += static_cast<ptrdiff_t>(y) * to.stride[0] + x;
        for (int p = 1; p < 3; ++p) at.data[p] += static_cast<ptrdiff_t>(y / 2) * to.stride[p] + x / 2;
    } else {
        const int bytes = pixels == ScenePixels::Words ? 4 : 3;
        at.data[0] += static_cast<ptrdiff_t>(y) * to.stride[0] + static_cast<ptrdiff_t>(x) * bytes;
    }
    return at;
}

// Black over the whole picture.
void fill_black(const SceneView& view, ScenePixels pixels, const ScenePlanes& to) {
    if (pixels == ScenePixels::Yuv420) {
        const uint8_t value[3] = {16, 128, 128};
        for (int p = 0; p < 3; ++p) {
            const uint32_t rows = p == 0 ? view.height : (view.height + 1) / 2;
            const uint32_t columns = p == 0 ? view.width : (view.width + 1) / 2;
            for (uint32_t y = 0; y < rows; ++y) std::memset(to.data[p] + static_cast<ptrdiff_t>(y) * to.stride[p], value[p], columns);
        }
        return;
    }
    const size_t row = size_t{view.width} * (pixels == ScenePixels::Words ? 4 : 3);
    for (uint32_t y = 0; y < view.height; ++y) std::memset(to.data[0] + static_cast<ptrdiff_t>(y) * to.stride[0], 0, row);
}

// A new reference to the rectangle `from` of `frame` (no copy of its pixels), or null.
AVFrame* cropped_ref(const AVFrame* frame, const Rect& from) {
    AVFrame* part = av_frame_alloc();
    bool ok = part != nullptr && av_frame_ref(part, frame) >= 0;
    if (ok) {
        part->crop_left = static_cast<size_t>(from.x);
        part->crop_top = static_cast<size_t>(from.y);
        part->crop_right = static_cast<size_t>(frame->width - from.x - from.w);
        part->crop_bottom = static_cast<size_t>(frame->height - from.y - from.h);
        ok = av_frame_apply_cropping(part, AV_FRAME_CROP_UNALIGNED) >= 0;
    }
    if (!ok) av_frame_free(&part);
    return part;
}

// The rectangle `from` of `frame` scaled into a w x h picture at `to`. The scaler writes into
// a picture of its own first: it may write past a row's end (its vector code works in whole
// blocks), which in a road's plane would be the next pixels of the row or past the plane.
bool scale_into(SwsContext** sws, const AVFrame* frame, const Rect& from, int w, int h, ScenePixels pixels,
                const ScenePlanes& to) {
    if (w <= 0 || h <= 0 || from.w <= 0 || from.h <= 0) return false;
    AVFrame* part = cropped_ref(frame, from);
    AVFrame* out = av_frame_alloc();
    bool ok = part != nullptr && out != nullptr;
    if (ok) {
        out->format = pixel_format(pixels);
        out->width = w;
        out->height = h;
        ok = av_frame_get_buffer(out, 0) >= 0;
    }
    if (ok) {
        *sws = sws_getCachedContext(*sws, part->width, part->height, static_cast<AVPixelFormat>(part->format), w, h,
                                    pixel_format(pixels), SWS_BICUBIC, nullptr, nullptr, nullptr);
        // A negative answer is the failure; some of swscale's ARM converters answer 0 rows
        // for a picture they converted whole.
        ok = *sws != nullptr && sws_scale(*sws, part->data, part->linesize, 0, part->height, out->data, out->linesize) >= 0;
    }
    for (int p = 0; ok && p < plane_count(pixels); ++p) {
        const int rows = p == 0 ? h : (h + 1) / 2;
        const size_t bytes = pixels == ScenePixels::Yuv420 ? static_cast<size_t>(p == 0 ? w : (w + 1) / 2)
                                                           : static_cast<size_t>(w) * (pixels == ScenePixels::Words ? 4 : 3);
        for (int y = 0; y < rows; ++y)
            std::memcpy(to.data[p] + static_cast<ptrdiff_t>(y) * to.stride[p],
                        out->data[p] + static_cast<ptrdiff_t>(y) * out->linesize[p], bytes);
    }
    av_frame_free(&out);
    av_frame_free(&part);
    return ok;
}

// A frame's sensor rectangle (`frame_rect`, the whole of a picture kept at the sensor's
// size) as the view's picture.
bool view_of(SwsContext** sws, const AVFrame* frame, const Rect& frame_rect, const SceneView& view, ScenePixels pixels,
             const ScenePlanes& to) {
    const uint32_t sw = view.shape_width != 0 ? view.shape_width : view.width;
    const uint32_t sh = view.shape_height != 0 ? view.shape_height : view.height;
    if (sw == 0 || sh == 0) return false;
    if (!view.whole) {
        return scale_into(sws, frame, crop_to_shape(frame_rect, sw, sh), static_cast<int>(view.width),
                          static_cast<int>(view.height), pixels, to);
    }
    const Rect inside = fit_whole(view.width, view.height, sw, sh);
    fill_black(view, pixels, to);
    return scale_into(sws, frame, frame_rect, inside.w, inside.h, pixels, offset_planes(to, pixels, inside.x, inside.y));
}

bool supported_view(const SceneView& view, const ScenePlanes& to, ScenePixels pixels) {
    if (view.width < 2 || view.height < 2 || view.width > 16384 || view.height > 16384) return false;
    for (int p = 0; p < plane_count(pixels); ++p)
        if (to.data[p] == nullptr || to.stride[p] <= 0) return false;
    return true;
}

}  // namespace

// ---- an opened scene --------------------------------------------------------------------------

struct SceneSource {
    SceneKind kind = SceneKind::Card;
    std::string path;  // to open a movie again
    uint32_t width = 0, height = 0;
    uint32_t decoded_width = 0, decoded_height = 0;
    AVFrame* sensor = nullptr;  // a still picture at the sensor's frame
    ~SceneSource() { av_frame_free(&sensor); }
};

namespace {

struct Current {
    std::mutex mutex;
    SceneHandle scene;
    int64_t set_ns = 0;
    uint64_t generation = 1;
};
Current& current() {
    static auto* c = new Current();  // readers may outlive the machine's threads at exit
    return *c;
}

SceneHandle builtin(SceneKind kind) {
    auto source = std::make_shared<SceneSource>();
    source->kind = kind;
    return source;
}

void use(SceneHandle scene) {
    Current& c = current();
    std::lock_guard<std::mutex> lock(c.mutex);
    c.scene = std::move(scene);
    c.set_ns = sys::monotonic_ns();
    ++c.generation;
}

// The pixel format a still picture is kept in at the sensor's size: its own where it is one
// of eight bits a sample the roads' scaler reads directly, else RGB.
AVPixelFormat kept_format(int format) {
    switch (format) {
    case AV_PIX_FMT_YUV420P:
    case AV_PIX_FMT_YUVJ420P:
    case AV_PIX_FMT_YUV422P:
    case AV_PIX_FMT_YUVJ422P:
    case AV_PIX_FMT_YUV444P:
    case AV_PIX_FMT_YUVJ444P:
    case AV_PIX_FMT_RGB24: return static_cast<AVPixelFormat>(format);
    default: return AV_PIX_FMT_RGB24;
    }
}

// The decoded picture's sensor rectangle scaled to the sensor's frame.
AVFrame* to_sensor(const AVFrame* picture) {
    AVFrame* sensor = av_frame_alloc();
    if (sensor == nullptr) return nullptr;
    sensor->format = kept_format(picture->format);
    sensor->width = kSensorWidth;
    sensor->height = kSensorHeight;
    SwsContext* sws = nullptr;
    bool ok = av_frame_get_buffer(sensor, 0) >= 0;
    if (ok) {
        // Scaled as a picture of the kept format's own planes.
        const Rect from = sensor_rect(picture->width, picture->height);
        AVFrame* part = cropped_ref(picture, from);
        ok = part != nullptr;
        if (ok) {
            sws = sws_getContext(part->width, part->height, static_cast<AVPixelFormat>(part->format), sensor->width,
                                 sensor->height, static_cast<AVPixelFormat>(sensor->format), SWS_BICUBIC, nullptr,
                                 nullptr, nullptr);
            ok = sws != nullptr &&
                 sws_scale(sws, part->data, part->linesize, 0, part->height, sensor->data, sensor->linesize) >= 0;
        }
        av_frame_free(&part);
    }
    sws_freeContext(sws);
    if (!ok) av_frame_free(&sensor);
    return sensor;
}

}  // namespace

SceneHandle scene_open(const std::string& host_path, std::string* why) {
    SceneFile file;
    // A still picture decodes at the smallest fraction that still covers the sensor's frame.
    if (!file.open(host_path, SceneFile::kVideo, kSensorWidth, kSensorHeight, why)) return nullptr;
    AVFrame* first = av_frame_alloc();
    AVFrame* second = av_frame_alloc();
    if (first == nullptr || second == nullptr) {
        av_frame_free(&first);
        av_frame_free(&second);
        *why = "no memory for its pictures";
        return nullptr;
    }
    SceneFile::Times times;
    auto source = std::make_shared<SceneSource>();
    source->path = host_path;
    source->width = static_cast<uint32_t>(file.width());
    source->height = static_cast<uint32_t>(file.height());
    bool ok = file.next_picture(first, &times);
    if (!ok) {
        *why = "its pictures do not decode" + file.error_text();
    } else if (first->width <= 0 || first->height <= 0) {
        *why = "a picture of no size";
        ok = false;
    }
    if (ok && !file.next_picture(second, &times)) {
        // One picture: a still, kept at the sensor's frame; the decoded picture goes.
        source->kind = SceneKind::Picture;
        source->decoded_width = static_cast<uint32_t>(first->width);
        source->decoded_height = static_cast<uint32_t>(first->height);
        source->sensor = to_sensor(first);
        if (source->sensor == nullptr) {
            *why = "its picture could not be scaled to the sensor's frame";
            ok = false;
        }
    } else if (ok) {
        source->kind = SceneKind::Movie;
        source->decoded_width = static_cast<uint32_t>(first->width);
        source->decoded_height = static_cast<uint32_t>(first->height);
    }
    av_frame_free(&first);
    av_frame_free(&second);
    return ok ? source : nullptr;
}

void scene_use(SceneHandle scene) {
    if (scene) use(std::move(scene));
}
void scene_use_card() { use(builtin(SceneKind::Card)); }
void scene_use_pattern() { use(builtin(SceneKind::Pattern)); }

SceneInfo scene_info() {
    Current& c = current();
    std::lock_guard<std::mutex> lock(c.mutex);
    SceneInfo info;
    info.set_ns = c.set_ns;
    if (!c.scene) return info;
    info.kind = c.scene->kind;
    info.path = c.scene->path;
    info.width = c.scene->width;
    info.height = c.scene->height;
    info.decoded_width = c.scene->decoded_width;
    info.decoded_height = c.scene->decoded_height;
    return info;
}

std::string scene_name() {
    SceneInfo info = scene_info();
    switch (info.kind) {
    case SceneKind::Card: return "card";
    case SceneKind::Pattern: return "pattern";
    default: return info.path;
    }
}

void scene_draw_pattern(uint64_t index, int width, int height, const ScenePlanes& out) {
    static const uint8_t kBars[8][3] = {{235, 128, 128}, {210, 16, 146}, {170, 166, 16}, {145, 54, 34},
                                        {106, 202, 222}, {81, 90, 240},  {41, 240, 110}, {16, 128, 128}};
    if (width <= 0 || height <= 0) return;
    const int shift = static_cast<int>(index * 4);
    // Every row of a plane is the same: the first is worked out, the others copy it.
    uint8_t* first = out.data[0];
    for (int x = 0; x < width; ++x) first[x] = kBars[((x + shift) * 8 / width) % 8][0];
    for (int y = 1; y < height; ++y)
        std::memcpy(out.data[0] + static_cast<ptrdiff_t>(y) * out.stride[0], first, static_cast<size_t>(width));
    for (int plane = 1; plane < 3; ++plane) {
        const int rows = (height + 1) / 2, columns = (width + 1) / 2;
        uint8_t* row = out.data[plane];
        for (int x = 0; x < columns; ++x) row[x] = kBars[((2 * x + shift) * 8 / width) % 8][plane];
        for (int y = 1; y < rows; ++y)
            std::memcpy(out.data[plane] + static_cast<ptrdiff_t>(y) * out.stride[plane], row, static_cast<size_t>(columns));
    }
    const int side = height / 6;
    if (side <= 0 || width <= side) return;
    const int left = static_cast<int>((index * 8) % static_cast<uint64_t>(width - side)), top = height / 2 - side / 2;
    for (int y = top; y < top + side; ++y)
        std::memset(out.data[0] + static_cast<ptrdiff_t>(y) * out.stride[0] + left, 235, static_cast<size_t>(side));
}

// ---- a road's reader ----------------------------------------------------------------------------

struct SceneReader::State {
    SceneHandle scene;
    uint64_t generation = 0;
    int64_t set_ns = 0;
    SwsContext* sws = nullptr;
    // A movie: its file, the frame shown and the one after it, the movie's length once its
    // end has been met (-1 before).
    SceneFile movie;
    bool movie_open = false, movie_ended = false;
    AVFrame* shown = nullptr;
    SceneFile::Times shown_times;
    AVFrame* pending = nullptr;
    bool pending_valid = false;
    SceneFile::Times pending_times;
    int64_t length_ns = -1;
    // The pattern's picture before it is converted.
    AVFrame* pattern = nullptr;
    // The picture last taken, given again while the scene shows the same (a still picture,
    // a movie's frame looked at twice): `shown_serial` counts the movie's frames shown.
    uint64_t shown_serial = 0;
    struct Kept {
        bool valid = false;
        uint64_t generation = 0, serial = 0;
        uint32_t width = 0, height = 0, shape_width = 0, shape_height = 0;
        bool whole = false;
        ScenePixels pixels = ScenePixels::Rgb24;
        std::vector<uint8_t> planes[3];
    } kept;

    ~State() { release(); }
    void release() {
        kept.valid = false;
        sws_freeContext(sws);
        sws = nullptr;
        movie.close();
        movie_open = movie_ended = pending_valid = false;
        av_frame_free(&shown);
        av_frame_free(&pending);
        av_frame_free(&pattern);
        length_ns = -1;
    }
    // Follows the scene set now.
    void follow() {
        Current& c = current();
        std::lock_guard<std::mutex> lock(c.mutex);
        if (c.generation == generation) return;
        SceneHandle now = c.scene ? c.scene : builtin(SceneKind::Card);
        const int64_t at = c.set_ns;
        generation = c.generation;
        // The same movie set anew starts from its beginning again: its file is opened anew.
        release();
        scene = std::move(now);
        set_ns = at;
    }
    // The movie from its start: its first frame shown.
    bool rewind() {
        movie.close();
        movie_open = movie_ended = pending_valid = false;
        std::string why;
        if (!movie.open(scene->path, SceneFile::kVideo, 0, 0, &why)) return false;
        if (shown == nullptr) shown = av_frame_alloc();
        if (pending == nullptr) pending = av_frame_alloc();
        if (shown == nullptr || pending == nullptr || !movie.next_picture(shown, &shown_times)) return false;
        movie_open = true;
        ++shown_serial;
        return true;
    }
    // The movie's frame at `at` since the scene was set, into `shown`.
    bool movie_at(int64_t at) {
        if (!movie_open && !rewind()) return false;
        if (length_ns > 0) at %= length_ns;
        if (at < shown_times.start_ns && !rewind()) return false;
        for (;;) {
            if (!pending_valid && !movie_ended) {
                if (movie.next_picture(pending, &pending_times)) {
                    pending_valid = true;
                } else {
                    movie_ended = true;
                    length_ns = std::max<int64_t>(shown_times.start_ns + shown_times.duration_ns, 1);
                }
            }
            if (pending_valid && pending_times.start_ns <= at) {
                std::swap(shown, pending);
                shown_times = pending_times;
                pending_valid = false;
                ++shown_serial;
                continue;
            }
            if (movie_ended && at >= length_ns) {
                // Past the end: round again from the start.
                at %= length_ns;
                if (!rewind()) return false;
                continue;
            }
            return true;
        }
    }
};

namespace {

// A plane's rows and the bytes of each, of a picture of the view's size.
void plane_shape(const SceneView& view, ScenePixels pixels, int plane, uint32_t* rows, size_t* bytes) {
    if (pixels == ScenePixels::Yuv420) {
        *rows = plane == 0 ? view.height : (view.height + 1) / 2;
        *bytes = plane == 0 ? view.width : (view.width + 1) / 2;
        return;
    }
    *rows = view.height;
    *bytes = size_t{view.width} * (pixels == ScenePixels::Words ? 4 : 3);
}

}  // namespace

SceneReader::SceneReader() : state_(new State()) {}
SceneReader::~SceneReader() = default;

void SceneReader::close() {
    state_->release();
    state_->generation = 0;
}

SceneKind SceneReader::kind() const {
    state_->follow();
    return state_->scene->kind;
}

bool SceneReader::take(int64_t t_ns, const SceneView& view, ScenePixels pixels, const ScenePlanes& to) {
    State& s = *state_;
    s.follow();
    if (!supported_view(view, to, pixels)) return false;
    const int64_t since = std::max<int64_t>(0, t_ns - s.set_ns);
    // A still picture, or a movie's frame, as taken the last time: the same bytes again.
    auto again = [&](uint64_t serial) {
        const State::Kept& k = s.kept;
        if (!k.valid || k.generation != s.generation || k.serial != serial || k.width != view.width ||
            k.height != view.height || k.shape_width != view.shape_width || k.shape_height != view.shape_height ||
            k.whole != view.whole || k.pixels != pixels)
            return false;
        for (int p = 0; p < plane_count(pixels); ++p) {
            uint32_t rows = 0;
            size_t bytes = 0;
            plane_shape(view, pixels, p, &rows, &bytes);
            for (uint32_t y = 0; y < rows; ++y)
                std::memcpy(to.data[p] + static_cast<ptrdiff_t>(y) * to.stride[p], k.planes[p].data() + y * bytes, bytes);
        }
        return true;
    };
    auto keep = [&](uint64_t serial) {
        // What a display shows at most (the HDMI output's 1920 x 1080 words); a still's main
        // picture is taken once.
        if (size_t{view.width} * view.height > size_t{1920} * 1080) return true;
        State::Kept& k = s.kept;
        k = State::Kept{true, s.generation, serial, view.width, view.height, view.shape_width, view.shape_height,
                        view.whole, pixels, {}};
        for (int p = 0; p < plane_count(pixels); ++p) {
            uint32_t rows = 0;
            size_t bytes = 0;
            plane_shape(view, pixels, p, &rows, &bytes);
            k.planes[p].resize(bytes * rows);
            for (uint32_t y = 0; y < rows; ++y)
                std::memcpy(k.planes[p].data() + y * bytes, to.data[p] + static_cast<ptrdiff_t>(y) * to.stride[p], bytes);
        }
        return true;
    };
    switch (s.scene->kind) {
    case SceneKind::Card: return false;
    case SceneKind::Picture: {
        if (again(0)) return true;
        const AVFrame* sensor = s.scene->sensor;
        return view_of(&s.sws, sensor, Rect{0, 0, sensor->width, sensor->height}, view, pixels, to) && keep(0);
    }
    case SceneKind::Movie: {
        if (!s.movie_at(since)) return false;
        if (again(s.shown_serial)) return true;
        return view_of(&s.sws, s.shown, sensor_rect(s.shown->width, s.shown->height), view, pixels, to) &&
               keep(s.shown_serial);
    }
    case SceneKind::Pattern: {
        // Picture n of the bars at the picture rate since the scene was set, at the view's size.
        const uint64_t index = static_cast<uint64_t>(since / (sys::kNsPerSec * kPatternRateDen / kPatternRateNum));
        const int w = static_cast<int>(view.width), h = static_cast<int>(view.height);
        if (pixels == ScenePixels::Yuv420) {
            scene_draw_pattern(index, w, h, to);
            return true;
        }
        if (s.pattern == nullptr || s.pattern->width != w || s.pattern->height != h) {
            av_frame_free(&s.pattern);
            s.pattern = av_frame_alloc();
            if (s.pattern == nullptr) return false;
            s.pattern->format = AV_PIX_FMT_YUV420P;
            s.pattern->width = w;
            s.pattern->height = h;
            if (av_frame_get_buffer(s.pattern, 0) < 0) {
                av_frame_free(&s.pattern);
                return false;
            }
        }
        if (av_frame_make_writable(s.pattern) < 0) return false;
        ScenePlanes planes;
        for (int p = 0; p < 3; ++p) {
            planes.data[p] = s.pattern->data[p];
            planes.stride[p] = s.pattern->linesize[p];
        }
        scene_draw_pattern(index, w, h, planes);
        return scale_into(&s.sws, s.pattern, Rect{0, 0, w, h}, w, h, pixels, to);
    }
    }
    return false;
}

void scene_install() {
    scene_use_card();
    mic_use_tone();
}

}  // namespace sim
