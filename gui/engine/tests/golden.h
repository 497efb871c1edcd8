// Golden pictures of the panel: the on-screen buffer compared, pixel by pixel as a PNG shows
// it (each channel nibble x 17), with gui/engine/tests/golden/NAME.png. With
// CAMERA_UPDATE_GOLDENS=1 (scripts/update_goldens.sh) the picture is written there instead.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "cmake/test_main.h"
#include "gui/port/port.h"
#include "sim/display/display.h"

namespace enginetest {

inline void expect_golden(const std::string& name) {
    std::string path = camera_test_built(CAMERA_GOLDEN_DIR) + "/" + name + ".png";
    const uint16_t* panel = MEM_OnScrAddr();
    std::string error;
    const char* update = std::getenv("CAMERA_UPDATE_GOLDENS");
    if (update != nullptr && std::string(update) == "1") {
        ASSERT_TRUE(sim::display_write_png(path, panel, 640, 480, 640, &error)) << error;
        std::printf("wrote %s\n", path.c_str());
        return;
    }
    std::vector<uint32_t> rgb;
    uint32_t width = 0, height = 0;
    ASSERT_TRUE(sim::display_read_png(path, &rgb, &width, &height, &error))
        << error << " (scripts/update_goldens.sh writes the golden pictures)";
    ASSERT_EQ(width, 640u);
    ASSERT_EQ(height, 480u);
    size_t differing = 0, first = 0;
    for (size_t i = 0; i < rgb.size(); ++i) {
        uint16_t p = panel[i];
        uint32_t shown = ((p >> 12) & 0xF) * 17u << 16 | ((p >> 8) & 0xF) * 17u << 8 | ((p >> 4) & 0xF) * 17u;
        if (shown != rgb[i] && differing++ == 0) first = i;
    }
    EXPECT_EQ(differing, 0u) << name << ": first difference at (" << first % 640 << ", " << first / 640 << ")";
}

}  // namespace enginetest
