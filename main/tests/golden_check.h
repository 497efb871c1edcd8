// Golden pictures of the screens on camera_main: a snapshot compared pixel by pixel with
// main/tests/golden/NAME.png; with CAMERA_UPDATE_GOLDENS=1 (scripts/update_goldens.sh) the
// snapshot becomes the golden picture.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "main/tests/camera_run.h"
#include "sim/display/display.h"

inline void camera_expect_golden(const std::filesystem::path& shot, const std::string& name) {
    std::filesystem::path golden = camera_test_built(CAMERA_GOLDEN_DIR) + "/" + name + ".png";
    const char* update = std::getenv("CAMERA_UPDATE_GOLDENS");
    if (update != nullptr && std::string(update) == "1") {
        std::filesystem::copy_file(shot, golden, std::filesystem::copy_options::overwrite_existing);
        std::printf("wrote %s\n", golden.string().c_str());
        return;
    }
    std::vector<uint32_t> want, got;
    uint32_t ww = 0, wh = 0, gw = 0, gh = 0;
    std::string error;
    ASSERT_TRUE(sim::display_read_png(golden.string(), &want, &ww, &wh, &error)) << golden << ": " << error;
    ASSERT_TRUE(sim::display_read_png(shot.string(), &got, &gw, &gh, &error)) << shot << ": " << error;
    ASSERT_EQ(want.size(), got.size()) << name;
    size_t differing = 0, first = 0;
    for (size_t i = 0; i < want.size(); ++i)
        if (want[i] != got[i] && differing++ == 0) first = i;
    EXPECT_EQ(differing, 0u) << name << ": first difference at (" << first % 640 << ", " << first / 640
                             << ") (scripts/update_goldens.sh writes the golden pictures)";
}

// A 640x480 snapshot's pixels (all black when it cannot be read, with a failure).
inline std::vector<uint32_t> camera_shot(const std::filesystem::path& png) {
    std::vector<uint32_t> pixels;
    uint32_t width = 0, height = 0;
    std::string error;
    EXPECT_TRUE(sim::display_read_png(png.string(), &pixels, &width, &height, &error)) << error;
    if (width * height != 640u * 480u) pixels.assign(640 * 480, 0);
    return pixels;
}

// How many pixels of the rectangle (x0, y0, w, h) differ between two 640x480 snapshots.
inline size_t camera_differing(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, uint32_t x0,
                               uint32_t y0, uint32_t w, uint32_t h) {
    size_t n = 0;
    for (uint32_t y = y0; y < y0 + h; ++y) {
        for (uint32_t x = x0; x < x0 + w; ++x) n += a[size_t(y) * 640 + x] != b[size_t(y) * 640 + x] ? 1 : 0;
    }
    return n;
}
