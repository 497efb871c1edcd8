// Between the device "/dev/avcodec" (avcodec.cpp) and its movie engine (movie_engine.cpp).
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "sim/avcodec/avcodec.h"

namespace sim {

namespace codec_factor {
constexpr uint32_t kEncNextFrame = 2;
constexpr uint32_t kCameraDataUpdate = 5;
constexpr uint32_t kEncodeError = 6;
constexpr uint32_t kHideToShow = 9;
constexpr uint32_t kShowToHide = 10;
constexpr uint32_t kVideoPiConsumed = 17;
constexpr uint32_t kStreamEnd = 18;
constexpr uint32_t kDecodeError = 19;
constexpr uint32_t kFastRecComplete = 34;
}  // namespace codec_factor

// Queues a factor with its status word.
void device_raise(uint32_t factor, uint32_t word);
// The movie thumbnail the codec makes of a recording's first picture (packed YCbCr 4:2:2,
// width x height): a plain JPEG at the still buffer's start of the last kind-1 (movie
// thumbnail) configuration, its record at the next write index, then factor 8. False, and
// nothing raised, without such a configuration or when it does not fit.
bool device_movie_thumbnail(const uint8_t* ycbcr422, uint32_t width, uint32_t height);
// Queues the completion of a command (request number) as its faults say.
void device_complete(uint32_t request);
// True once after "a damaged access unit" was armed.
bool device_take_damage();
// A picture the decoder shows: counted, and written by `write` when a dump is open.
void device_picture_shown(int width, int height, const std::function<void(FILE*)>& write);
// A picture already counted as shown, written to the dump when one is open.
void device_picture_written(const std::function<void(FILE*)>& write);
// True while something takes every picture the decoder shows (a dump is open): then it
// decodes them all, else only the one on the panel when the panel's picture is taken.
bool device_decoding_wanted();
// The encoder's source: the y4m file set ("" for the moving pattern).
std::string device_source();
void device_source_ended();
// The coded units avcodec_source_coded set (both empty when none); shared, not copied.
struct CodedSource {
    std::vector<AvcodecCodedUnit> video, audio;
    AvcodecCodedRead read;  // the units' bytes, when they are not in the units
    std::vector<uint8_t> mpeg4Dsi;  // MPEG-4 Visual pictures: their decoder-specific information
};
std::shared_ptr<const CodedSource> device_coded_source();

}  // namespace sim
