// The decode parameters the draw pipeline gives the companion: picture choice, limits,
// rotation and the fit of the picture into the target rectangle.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "app/playsrv/play_still.h"
#include "platform/bkup/bkup.h"
#include "sim/testkit/testkit.h"

namespace {

struct Rect {
    uint16_t x, y, w, h;
};

// The rows of kCases fill these fields by position, so a field added or moved here shifts the
// values in every row. Everything up to rect is input; built and the fields after it are what the
// call must give.
struct Case {
    const char* what;
    uint8_t source;
    uint16_t width, height, orientation;
    uint32_t rotate, output, draw_kind;
    uint16_t plane_w, plane_h;
    Rect rect;
    // Expected return value: 0 when the parameters were filled in, 1 when the picture or its
    // source is refused. Rows with 1 leave the later fields zero, and the test does not compare
    // them.
    int32_t built;
    uint8_t select, rotation;
    Rect dst;
    uint16_t out_plane_w, out_plane_h;
};

class DecParam : public ::testing::Test {
protected:
    void SetUp() override {
        testkit::fresh_machine("play-dec-param");
        play_still_ImageXMAX = 7360;
        play_still_ImageYMAX = 4912;
        block = std::make_unique<CacheHeader>();
    }
    // Asks for entry 0 of a one-image request. entry and req are members because the request
    // points at entry, and because a test may change a word afterwards and build again from the
    // same request.
    int32_t build(const Case& c) {
        *block = CacheHeader{};
        // A source that is neither thumbnail nor preview lands on the primary. The row with source
        // 9 therefore has a valid picture in place and can be refused for its source alone.
        STL_ImgInfo* img = c.source == PLAY_SRC_THUMBNAIL ? &block->parse_data.thm_img
                           : c.source == PLAY_SRC_PREVIEW ? &block->parse_data.scn_img
                                                          : &block->parse_data.pri_img;
        img->width = c.width;
        img->height = c.height;
        block->parse_data.pri_img.orien = c.orientation;
        // Filled with something other than 0, so that the later check for zeros shows the build
        // cleared the area.
        std::memset(block->dec_param.work, 0x5a, sizeof block->dec_param.work);
        entry = PlayImageRect{{c.rect.x, c.rect.y, c.rect.w, c.rect.h}, {c.rect.x, c.rect.y, c.rect.w, c.rect.h}, 0x04190001};
        req = PlayDrawImagesReq{};
        req.draw_kind = c.draw_kind;
        req.rotate = c.rotate;
        req.output = c.output;
        req.panel_plane_width = req.ext_plane_width = c.plane_w;
        req.panel_plane_height = req.ext_plane_height = c.plane_h;
        req.images = &entry;
        req.count = 1;
        return play_still_BuildDecParam(&req, 0, c.source, block.get());
    }
    std::unique_ptr<CacheHeader> block;
    PlayImageRect entry{};
    PlayDrawImagesReq req{};
};

// The fit keeps the picture's shape, centres it, and rounds sizes up and positions down to even
// numbers. 6000 x 4000 on 640 x 480 is 426.7 high, so 428, at (480 - 428) / 2 = 26. The 160 x 120
// thumbnail in 200 x 100 at (10, 11) is 133.3 wide, so 134, at 10 + 33 = 43, so 42, and y 11
// becomes 10. A quarter turn swaps the sides: 480 x 3000 / 4000 = 360 wide, at 140.
const Case kCases[] = {
    {"4:3 primary fills the panel", 2, 4000, 3000, 1, 0, 0, 2, 640, 480, {0, 0, 640, 480}, 0, 0, 0, {0, 0, 640, 480}, 640, 480},
    {"3:2 primary is letterboxed", 2, 6000, 4000, 1, 0, 0, 2, 640, 480, {0, 0, 640, 480}, 0, 0, 0, {0, 26, 640, 428}, 640, 480},
    {"turned 90 degrees by its orientation", 2, 4000, 3000, 6, 1, 0, 2, 640, 480, {0, 0, 640, 480}, 0, 0, 1, {140, 0, 360, 480}, 640, 480},
    {"orientation ignored without the flag", 2, 4000, 3000, 6, 0, 0, 2, 640, 480, {0, 0, 640, 480}, 0, 0, 0, {0, 0, 640, 480}, 640, 480},
    {"orientation 3 turns 180 degrees", 2, 4000, 3000, 3, 1, 0, 2, 640, 480, {0, 0, 640, 480}, 0, 0, 2, {0, 0, 640, 480}, 640, 480},
    {"orientation 8 turns 270 degrees", 2, 4000, 3000, 8, 1, 0, 2, 640, 480, {0, 0, 640, 480}, 0, 0, 3, {140, 0, 360, 480}, 640, 480},
    {"thumbnail into an index cell", 1, 160, 120, 1, 0, 0, 0, 640, 480, {10, 11, 200, 100}, 0, 2, 0, {42, 10, 134, 100}, 640, 480},
    {"preview picks select 1", 3, 1920, 1280, 1, 0, 0, 0, 640, 480, {0, 0, 640, 480}, 0, 1, 0, {0, 26, 640, 428}, 640, 480},
    {"width 15 is refused", 2, 15, 8, 1, 0, 0, 2, 640, 480, {0, 0, 640, 480}, 1, 0, 0, {0, 0, 0, 0}, 0, 0},
    {"16 x 8 is inside the limits", 2, 16, 8, 1, 0, 0, 2, 640, 480, {0, 0, 640, 480}, 0, 0, 0, {0, 80, 640, 320}, 640, 480},
    {"height 7 is refused", 2, 16, 7, 1, 0, 0, 2, 640, 480, {0, 0, 640, 480}, 1, 0, 0, {0, 0, 0, 0}, 0, 0},
    {"wider than the limit is refused", 2, 7361, 4000, 1, 0, 0, 2, 640, 480, {0, 0, 640, 480}, 1, 0, 0, {0, 0, 0, 0}, 0, 0},
    {"unknown source is refused", 9, 4000, 3000, 1, 0, 0, 2, 640, 480, {0, 0, 640, 480}, 1, 0, 0, {0, 0, 0, 0}, 0, 0},
    {"full-HD external output", 2, 4000, 3000, 1, 0, 2, 2, 1920, 1080, {0, 0, 1920, 1080}, 0, 0, 0, {240, 0, 1440, 1080}, 1920, 1080},
    {"a 720-wide external plane scales the 640 space", 2, 4000, 3000, 1, 0, 2, 2, 720, 480, {0, 0, 640, 480}, 0, 0, 0, {0, 0, 720, 480}, 720, 480},
    {"a quarter turn rounds the plane to 16", 2, 4000, 3000, 6, 1, 2, 2, 1922, 1090, {0, 0, 1920, 1080}, 0, 0, 1, {554, 0, 810, 1080}, 1936, 1104},
};

TEST_F(DecParam, FitsThePictureIntoItsRectangle) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(build(c), c.built);
        if (c.built != 0) continue;
        const DecParamArea& p = block->dec_param;
        EXPECT_EQ(p.select, c.select);
        EXPECT_EQ(p.panel_rotation, c.rotation);
        EXPECT_EQ(p.ext_rotation, c.rotation);
        // The source size goes up to a multiple of 16 across and 8 down while the crop keeps the
        // exact size: a width of 4001 would be expected as 4016 here and as 4001 in the crop.
        EXPECT_EQ(p.src_width, (c.width + 15) / 16 * 16);
        EXPECT_EQ(p.src_height, (c.height + 7) / 8 * 8);
        EXPECT_EQ(p.src_crop[2], c.width);
        EXPECT_EQ(p.src_crop[3], c.height);
        bool ext = c.output == PLAY_OUTPUT_EXTERNAL;
        const uint16_t* dst = ext ? p.ext_dst : p.panel_dst;
        EXPECT_EQ(dst[0], c.dst.x);
        EXPECT_EQ(dst[1], c.dst.y);
        EXPECT_EQ(dst[2], c.dst.w);
        EXPECT_EQ(dst[3], c.dst.h);
        EXPECT_EQ(ext ? p.ext_plane_width : p.panel_plane_width, c.out_plane_w);
        EXPECT_EQ(ext ? p.ext_plane_height : p.panel_plane_height, c.out_plane_h);
        EXPECT_EQ(p.dest, ext ? DEC_DEST_EXTERNAL : DEC_DEST_PANEL);
        for (uint8_t b : p.work) EXPECT_EQ(b, 0);
        const uint8_t tone[10] = {128, 128, 0, 0, 128, 128, 0, 255, 128, 128};
        EXPECT_EQ(std::memcmp(p.tone, tone, sizeof tone), 0);
    }
}

TEST_F(DecParam, NonSquarePanelPixelsNarrowTheFit) {
    // Has to be in place before build() runs. The 640 wide fit then becomes 640 x 3 / 4 = 480,
    // centred at (640 - 480) / 2 = 80, and the height stays 480.
    bkup_host_force_read(0x1100c00, 2, 1);
    Case c{"", 2, 4000, 3000, 1, 0, 0, 2, 640, 480, {0, 0, 640, 480}, 0, 0, 0, {}, 0, 0};
    ASSERT_EQ(build(c), 0);
    const uint16_t* dst = block->dec_param.panel_dst;
    EXPECT_EQ(dst[0], 80);
    EXPECT_EQ(dst[2], 480);
    EXPECT_EQ(dst[3], 480);
}

TEST_F(DecParam, RequestWordsReachTheirBytes) {
    Case c{"", 2, 4000, 3000, 1, 0, 0, 1, 640, 480, {0, 0, 640, 480}, 0, 0, 0, {}, 0, 0};
    ASSERT_EQ(build(c), 0);
    EXPECT_EQ(block->dec_param.byte109, 3);
    EXPECT_EQ(block->dec_param.flag40, 0);
    // The call below goes straight to the server, because build() would reset req and lose this
    // word.
    req.word12 = 1;
    ASSERT_EQ(play_still_BuildDecParam(&req, 0, PLAY_SRC_PRIMARY, block.get()), 0);
    EXPECT_EQ(block->dec_param.flag40, 1);
    EXPECT_EQ(play_still_BuildDecParam(&req, 1, PLAY_SRC_PRIMARY, block.get()), 1) << "index beyond the list";
    EXPECT_EQ(play_still_BuildDecParam(&req, 0, PLAY_SRC_PRIMARY, nullptr), 1);
    EXPECT_EQ(play_still_BuildDecParam(nullptr, 0, PLAY_SRC_PRIMARY, block.get()), 1);
}

}  // namespace
