// The simulated companion's still encoder: one captured picture as a whole Exif JPEG file,
// every byte from SOI to EOI, the pictures encoded with libjpeg-turbo.
//
// Layout of what it writes, as the camera's own parser and the outside readers expect it:
// SOI, APP1 Exif at once (no JFIF APP0, no second APP1), then the main picture's single DQT,
// baseline SOF0, single DHT, SOS and its scan, EOI. IFD1 carries a 160 x 120 thumbnail; the
// maker note carries the screennail behind its "QIRU DSC " header. Every embedded JPEG also
// has exactly one DQT and one DHT segment. No IFD holds more than 50 entries and the APP1
// segment stays within 64 KiB (the screennail's quality is lowered until it fits).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace sim::stillenc {

constexpr uint32_t kThumbWidth = 160;
constexpr uint32_t kThumbHeight = 120;
constexpr uint32_t kScreennailWidth = 640;
constexpr uint32_t kScreennailHeight = 480;
constexpr size_t kApp1Limit = 65535;  // the segment's length field, its two bytes included
constexpr size_t kIfdEntryLimit = 50;

struct StillDate {
    uint16_t year = 2000;
    uint8_t month = 1, day = 1, hour = 0, minute = 0, second = 0;
};

struct StillInfo {
    uint32_t width = 1024;  // the main picture, in pixels (at least 16 x 16)
    uint32_t height = 768;
    std::string make;       // at most 31 characters are kept
    std::string model;
    std::string software;
    StillDate date;
    // Exposure of the shot: time as a fraction of a second, aperture in tenths, ISO speed,
    // exposure bias in thirds of a stop.
    uint32_t exposure_num = 1, exposure_den = 125;
    uint32_t fnumber_tenths = 56;
    uint16_t iso = 100;
    int32_t bias_thirds = 0;
    uint32_t seed = 0;      // varies the test picture from shot to shot
    int32_t flat = -1;      // 0xRRGGBB: a picture of that one colour instead of the test card
    int quality = 85;
    // The most bytes the whole file may take (what the camera reserved for the shot), 0 none:
    // a sensor's picture over it has its main picture encoded with tables made for it, and
    // then, when that is not enough, at the highest quality below `quality` (at least 1) at
    // which it fits.
    uint32_t size_limit = 0;
    // The picture the sensor saw, where it is no test card and no one colour: fills `rgb`
    // (width x height pixels of three bytes, red first, rows top down) with it at that size,
    // for the main picture filled (`whole` false), for the thumbnail and the screennail whole
    // with black beside it; false when it has none (the test card is encoded then).
    std::function<bool(uint32_t width, uint32_t height, bool whole, uint8_t* rgb)> picture;
};

// The file's bytes; empty when the picture could not be encoded (a bad size).
std::vector<uint8_t> encode_still(const StillInfo& info);

// A JPEG of the picture alone (SOI .. EOI, one DQT, one DHT, baseline), for the embedded
// pictures; exposed for the tests.
std::vector<uint8_t> encode_plain(uint32_t width, uint32_t height, uint32_t seed, int quality, int32_t flat = -1);

// A JFIF JPEG of rows of 0xRRGGBB words (the panel's picture, for a live view of it).
std::vector<uint8_t> encode_rgb_words(const uint32_t* pixels, uint32_t width, uint32_t height, int quality);

// The codec's resize encode: a picture of packed YCbCr 4:2:2 (Y0 Cb Y1 Cr, two bytes a
// pixel, the layout of the camera's work area) scaled to dstWidth x dstHeight (nearest
// pixel) and encoded as a plain JPEG at the highest quality (95 down in steps of 5, at least
// 10) whose size does not pass targetSize; empty for a size out of range. A picture that does
// not get under the target at quality 10 is given at 10.
std::vector<uint8_t> encode_resized_ycbcr422(const uint8_t* source, uint32_t width, uint32_t height,
                                             uint32_t dstWidth, uint32_t dstHeight, uint32_t targetSize);

}  // namespace sim::stillenc
