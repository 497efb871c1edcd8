// What the camera sees and hears: the scene before its sensor and the sound at its
// microphone. The live view, the stills, the movie recorder and the HDMI output take their
// pictures from the one scene, the movie recorder its sound from the microphone.
//
// The scene is a picture (a JPEG or PNG still), a movie (anything libavformat reads that has
// a video stream: MP4, MTS, y4m), or one of the companion's own test pictures: "card" (each
// road its own, as the companion always drew them: the live view's sky over a field with a
// tree and a grey chart, a still's test card, a movie's moving colour bars) or "pattern" (the
// moving colour bars, for every road). A file is scaled and cropped to the sensor's frame,
// 3:2 like the camera's largest picture; each road then takes the frame's part its own shape
// gives (a 16:9 still or movie crops it above and below) or, for the live view, a thumbnail
// and the HDMI output, the whole frame with black beside it.
//
// A movie runs on the machine's clock and loops: the frame shown at machine time t is the one
// whose time in the file is (t - the time the scene was set) modulo the movie's length, on
// virtual time too, so a run stays a function of its scenario. A still picture is decoded
// once, at a fraction of its size where its decoder can (a JPEG much larger than the sensor),
// scaled to the sensor's frame and kept so: no more than one decoded picture of it is held.
//
// The microphone is a sound file's first sound stream (anything libavformat reads), resampled
// to the rate and channels a recording asks for and looping on the machine's clock as the
// scene does; or "tone" (the 1 kHz tone a recording has always had) or "silence".
//
// Threads: the scene and the microphone are set from the scenario's thread (the `scene` and
// `mic` verbs) or at the program's start; each road reads them through a reader of its own,
// on its own thread. Decoding runs in the reader's caller: on virtual time it takes no time.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace sim {

// The sensor's frame: the camera's largest picture, L at 3:2.
constexpr uint32_t kSensorWidth = 4272;
constexpr uint32_t kSensorHeight = 2848;

// ---- the scene ------------------------------------------------------------------------------

enum class SceneKind { Card, Pattern, Picture, Movie };

struct SceneInfo {
    SceneKind kind = SceneKind::Card;
    std::string path;             // the file of a picture or a movie, as given
    uint32_t width = 0;           // the file's pictures
    uint32_t height = 0;
    uint32_t decoded_width = 0;   // a still picture as it was decoded (a large JPEG at a fraction)
    uint32_t decoded_height = 0;
    int64_t set_ns = 0;           // machine time the scene was set at: a movie's first frame
};

// A scene opened from a file, not yet before the sensor.
struct SceneSource;
using SceneHandle = std::shared_ptr<const SceneSource>;

// Opens `host_path` as a scene: a still picture is decoded and scaled to the sensor's frame,
// a movie's first frame decoded. Null, with the reason in *why, for a file that cannot be
// read or does not decode, a picture of no size, or a movie without a video stream.
SceneHandle scene_open(const std::string& host_path, std::string* why);
// Puts an opened scene, the card or the pattern before the sensor from now on.
void scene_use(SceneHandle scene);
void scene_use_card();
void scene_use_pattern();
SceneInfo scene_info();
// "card", "pattern", or the file of the scene (as it was given).
std::string scene_name();

// What a road takes of the scene.
enum class ScenePixels {
    Rgb24,   // three bytes a pixel, red first
    Words,   // 0xRRGGBB in a 32-bit word a pixel (the display's planes)
    Yuv420,  // planes of Y, Cb and Cr (limited range), the chroma halved both ways
};
struct SceneView {
    uint32_t width = 0;   // the picture, in pixels
    uint32_t height = 0;
    // The picture's shape as it is shown (a 1440 x 1080 movie is shown 16:9); 0: as its pixels.
    uint32_t shape_width = 0;
    uint32_t shape_height = 0;
    // The whole sensor frame inside the picture, black beside it (the live view, a thumbnail);
    // false: the picture filled, the frame cropped to the picture's shape (a still, a movie).
    bool whole = false;
};
// Where a road wants its picture: plane 0 only for Rgb24 and Words; strides in bytes.
struct ScenePlanes {
    uint8_t* data[3] = {nullptr, nullptr, nullptr};
    int stride[3] = {0, 0, 0};
};

// One road's reader of the scene (not shared between threads). It follows the scene: a
// scene set anew is read from its next picture on.
class SceneReader {
public:
    SceneReader();
    ~SceneReader();
    SceneReader(const SceneReader&) = delete;
    SceneReader& operator=(const SceneReader&) = delete;
    // The scene at machine time `t_ns` as the view's picture. False, and nothing written, for
    // the card: the road draws its own test picture.
    bool take(int64_t t_ns, const SceneView& view, ScenePixels pixels, const ScenePlanes& to);
    // The kind of the scene the reader follows now.
    SceneKind kind() const;
    // Frees what the reader holds (its decoder, its scaler); the next take opens them again.
    void close();

private:
    struct State;
    std::unique_ptr<State> state_;
};

// The moving colour bars, picture `index` of them, at `width` x `height` into planes of 4:2:0
// (limited range): eight bars sliding four pixels a picture, a bright square crossing them.
void scene_draw_pattern(uint64_t index, int width, int height, const ScenePlanes& yuv420);

// ---- the microphone -------------------------------------------------------------------------

enum class MicKind { Tone, Silence, File };

struct MicInfo {
    MicKind kind = MicKind::Tone;
    std::string path;
    uint32_t rate = 0;      // the file's sound as it is stored
    uint32_t channels = 0;
    int64_t set_ns = 0;     // machine time the microphone was set at: the file's first sample
};

struct MicSource;
using MicHandle = std::shared_ptr<const MicSource>;

// Opens `host_path` as the microphone's sound: null, with the reason, for a file that cannot
// be read, has no sound stream, or whose sound does not decode.
MicHandle mic_open(const std::string& host_path, std::string* why);
void mic_use(MicHandle mic);
void mic_use_tone();
void mic_use_silence();
MicInfo mic_info();
std::string mic_name();

// One road's reader of the microphone (not shared between threads).
class MicReader {
public:
    MicReader();
    ~MicReader();
    MicReader(const MicReader&) = delete;
    MicReader& operator=(const MicReader&) = delete;
    // The sample of the microphone at machine time `t_ns`, counted at `rate` from the time
    // the microphone was set.
    static uint64_t position(int64_t t_ns, uint32_t rate);
    // `count` samples from position `at` on, at `rate` in `channels` channels, as floats
    // (-1..1) into one plane a channel. False, and nothing written, for the tone: the
    // recording makes its own.
    bool take(uint64_t at, uint32_t rate, uint32_t channels, uint32_t count, float* const* planes);
    MicKind kind() const;
    void close();

private:
    struct State;
    std::unique_ptr<State> state_;
};

// ---- the machine ----------------------------------------------------------------------------

// The machine's start (sim::machine_install): the card before the sensor, the tone at the
// microphone.
void scene_install();

// The scenario verbs (verbs.cpp):
//   scene FILE | scene pattern | scene card
//   mic FILE | mic tone | mic silence
// FILE is below $CAMERA_ROOT unless absolute. A file that does not decode fails the line with
// the reason and leaves the scene (the microphone) as it was.
void scene_register_verbs();

}  // namespace sim
