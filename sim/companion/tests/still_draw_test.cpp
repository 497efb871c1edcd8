// The companion's still draw: a JPEG held in RAM blocks, named by a draw-cache header's
// block lists, lands in the panel's image plane as djpeg decodes it, fitted; damaged
// headers and pictures are refused without touching the plane.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "app/core/cmn.h"
#include "app/extif/extif_defs.h"
#include "cmake/test_main.h"
#include "fs/file_ctrl/file_img_cache.h"
#include "platform/hw/hw.h"
#include "sim/boot/boot.h"
#include "sim/companion/capture.h"
#include "sim/companion/still_draw.h"
#include "sim/display/display.h"
#include "sim/stillenc/stillenc.h"
#include "sim/testkit/testkit.h"

namespace {

constexpr uint32_t kPhysFlag = 0x80000000u;
constexpr uint32_t kHeaderPhys = hw::kRamBase + 0x01000000;
constexpr uint32_t kBlocksPhys = hw::kRamBase + 0x02000000;

bool have(const char* tool) { return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0; }

std::vector<uint8_t> read_all(const std::string& path) { return camera_test_read_bytes(path); }

// A picture with detail in both directions, written as PPM and compressed by cjpeg.
// The same pixels as the formula at each one, from a sine per column and a cosine per row,
// written a row at a time (the tests are built without optimisation: a call per pixel made
// the largest picture take seconds).
std::vector<uint8_t> make_jpeg(const std::string& dir, uint32_t w, uint32_t h) {
    std::string ppm = dir + "/still.ppm", jpg = dir + "/still.jpg";
    std::ofstream out(ppm, std::ios::binary);
    out << "P6\n" << w << " " << h << "\n255\n";
    std::vector<double> wave(w);
    for (uint32_t x = 0; x < w; ++x) wave[x] = std::sin(x / 23.0);
    std::vector<unsigned char> row(size_t(w) * 3);
    for (uint32_t y = 0; y < h; ++y) {
        const double across = std::cos(y / 31.0);
        const double* column = wave.data();
        unsigned char* px = row.data();
        for (uint32_t x = 0; x < w; ++x, px += 3) {
            px[0] = static_cast<unsigned char>(x * 255 / w);
            px[1] = static_cast<unsigned char>(y * 255 / h);
            px[2] = static_cast<unsigned char>(128 + 100 * column[x] * across);
        }
        out.write(reinterpret_cast<char*>(row.data()), std::streamsize(row.size()));
    }
    out.close();
    if (std::system(("cjpeg -quality 92 '" + ppm + "' > '" + jpg + "'").c_str()) != 0) return {};
    return read_all(jpg);
}

// djpeg's full-size decode, averaged down by an integer factor.
std::vector<uint32_t> reference(const std::string& dir, uint32_t w, uint32_t h, uint32_t factor) {
    std::string ppm = dir + "/ref.ppm";
    if (std::system(("djpeg -ppm '" + dir + "/still.jpg' > '" + ppm + "'").c_str()) != 0) return {};
    std::vector<uint8_t> data = read_all(ppm);
    if (data.size() < size_t(w) * h * 3) return {};
    const uint8_t* pixels = data.data() + (data.size() - size_t(w) * h * 3);
    std::vector<uint32_t> out(size_t(w / factor) * (h / factor));
    uint32_t* to = out.data();
    for (uint32_t y = 0; y < h / factor; ++y) {
        for (uint32_t x = 0; x < w / factor; ++x) {
            uint32_t sum[3] = {0, 0, 0};
            for (uint32_t dy = 0; dy < factor; ++dy) {
                const uint8_t* px = pixels + ((size_t(y) * factor + dy) * w + x * factor) * 3;
                for (const uint8_t* end = px + size_t(factor) * 3; px != end; px += 3) {
                    sum[0] += px[0];
                    sum[1] += px[1];
                    sum[2] += px[2];
                }
            }
            uint32_t n = factor * factor;
            *to++ = (sum[0] + n / 2) / n << 16 | (sum[1] + n / 2) / n << 8 | (sum[2] + n / 2) / n;
        }
    }
    return out;
}

// Over the `b.size()` words that `a` and `b` hold alike (sim::display_psnr, at the simulation's
// optimisation: the tests are built without it).
double psnr(const uint32_t* a, const std::vector<uint32_t>& b) {
    return sim::display_psnr(a, b.data(), uint32_t(b.size()), 0, 0, uint32_t(b.size()), 1);
}

class StillDraw : public ::testing::Test {
protected:
    void SetUp() override {
        testkit::fresh_machine("still-draw");
        ASSERT_TRUE(hw::ram_init());
        header = static_cast<CacheHeader*>(hw::ram_ptr(kHeaderPhys, sizeof(CacheHeader)));
        ASSERT_NE(header, nullptr);
        *header = CacheHeader{};
        std::memset(display_plane(), 0, sizeof(uint32_t) * sim::kPanelWidth * sim::kPanelHeight);
        sim::display_show_image_plane(false);
    }
    static uint32_t* display_plane() { return sim::display_image_plane(); }
    // A pixel of the plane as it is looked at (a snapshot, the front panel): the live view's
    // picture is painted then.
    static uint32_t shown_at(uint32_t at) {
        sim::PanelSources sources;
        EXPECT_TRUE(sim::display_panel_sources(&sources));
        return sources.plane.size() > at ? sources.plane[at] : 0u;
    }
    // The file into consecutive blocks from `offset`, named in the primary area.
    void hold_primary(const std::vector<uint8_t>& file, uint32_t offset) {
        auto* ram = static_cast<uint8_t*>(hw::ram_ptr(kBlocksPhys, 8 * FILE_IMG_BLOCK_SIZE));
        std::memcpy(ram + offset, file.data(), file.size());
        uint32_t blocks = (offset + uint32_t(file.size()) + FILE_IMG_BLOCK_SIZE - 1) / FILE_IMG_BLOCK_SIZE;
        for (uint32_t i = 0; i < blocks; ++i) header->primary.blk_list[i] = (kBlocksPhys + i * FILE_IMG_BLOCK_SIZE) | kPhysFlag;
        header->primary.offset = offset;
        header->primary.size = uint32_t(file.size());
    }
    void panel(uint16_t w, uint16_t h, uint8_t rotation = DEC_ROT_NONE) {
        DecParamArea& p = header->dec_param;
        p.select = DEC_SELECT_PRIMARY;
        p.dest = DEC_DEST_PANEL;
        p.panel_rotation = rotation;
        uint16_t crop[4] = {0, 0, w, h};
        uint16_t dst[4] = {0, 0, 640, 480};
        std::memcpy(p.panel_crop, crop, sizeof crop);
        std::memcpy(p.panel_dst, dst, sizeof dst);
    }
    CacheHeader* header = nullptr;
};

TEST_F(StillDraw, ThePrimaryLandsInThePlaneAsDjpegDecodesIt) {
    if (!have("cjpeg") || !have("djpeg")) GTEST_SKIP() << "cjpeg and djpeg are needed";
    std::vector<uint8_t> file = make_jpeg(testkit::root(), 1280, 960);
    ASSERT_FALSE(file.empty());
    hold_primary(file, FILE_IMG_BLOCK_SIZE - 1000);  // across a block boundary
    panel(1280, 960);
    ASSERT_EQ(sim::still_draw::decode_and_draw(kHeaderPhys), "");
    EXPECT_TRUE(sim::display_image_plane_shown());
    std::vector<uint32_t> ref = reference(testkit::root(), 1280, 960, 2);
    ASSERT_EQ(ref.size(), size_t(640) * 480);
    EXPECT_GE(psnr(display_plane(), ref), 30.0);
    // Kept for a look with CAMERA_KEEP_ROOTS set.
    std::ofstream out(testkit::root() + "/plane.ppm", std::ios::binary);
    out << "P6\n640 480\n255\n";
    for (size_t i = 0; i < ref.size(); ++i) {
        const char px[3] = {char(display_plane()[i] >> 16), char(display_plane()[i] >> 8), char(display_plane()[i])};
        out.write(px, 3);
    }
}

// The zoom draw's magnified view: a window of the primary, from its middle, fills the panel.
TEST_F(StillDraw, AMagnifiedWindowShowsThatRegionOfThePicture) {
    if (!have("cjpeg") || !have("djpeg")) GTEST_SKIP() << "cjpeg and djpeg are needed";
    std::vector<uint8_t> file = make_jpeg(testkit::root(), 2560, 1920);
    ASSERT_FALSE(file.empty());
    hold_primary(file, 0);
    panel(2560, 1920);
    DecParamArea& p = header->dec_param;
    p.mode = 1;
    const uint16_t window[4] = {640, 480, 1280, 960};
    std::memcpy(p.panel_crop, window, sizeof window);
    ASSERT_EQ(sim::still_draw::decode_and_draw(kHeaderPhys), "");
    // djpeg's whole picture at half size, and the window's quarter of it.
    std::vector<uint32_t> half = reference(testkit::root(), 2560, 1920, 2);
    ASSERT_EQ(half.size(), size_t(1280) * 960);
    std::vector<uint32_t> ref(size_t(640) * 480);
    for (uint32_t y = 0; y < 480; ++y)
        for (uint32_t x = 0; x < 640; ++x) ref[size_t(y) * 640 + x] = half[size_t(y + 240) * 1280 + x + 320];
    EXPECT_GE(psnr(display_plane(), ref), 30.0);
    // The whole picture shown instead is far from it.
    std::vector<uint32_t> whole = reference(testkit::root(), 2560, 1920, 4);
    EXPECT_LT(psnr(display_plane(), whole), 25.0);
}

TEST_F(StillDraw, AQuarterTurnShowsThePictureUpright) {
    if (!have("cjpeg") || !have("djpeg")) GTEST_SKIP() << "cjpeg and djpeg are needed";
    // A camera held upright: the 1280 x 960 picture turned clockwise shows 360 x 480.
    std::vector<uint8_t> file = make_jpeg(testkit::root(), 1280, 960);
    ASSERT_FALSE(file.empty());
    hold_primary(file, 0);
    panel(1280, 960, DEC_ROT_90);
    header->dec_param.panel_dst[0] = 140;
    header->dec_param.panel_dst[2] = 360;
    ASSERT_EQ(sim::still_draw::decode_and_draw(kHeaderPhys), "");
    // The source's top-left corner shows at the top right, its bottom-right at the bottom left.
    uint32_t top_right = display_plane()[size_t(0) * 640 + 140 + 359];
    uint32_t bottom_left = display_plane()[size_t(479) * 640 + 140];
    EXPECT_LT(top_right >> 16 & 0xff, 40u) << "red grows to the source's right";
    EXPECT_LT(top_right >> 8 & 0xff, 40u) << "green grows downwards";
    EXPECT_GT(bottom_left >> 16 & 0xff, 200u);
    EXPECT_GT(bottom_left >> 8 & 0xff, 200u);
}

TEST_F(StillDraw, BadHeadersAndPicturesAreRefusedAndDrawNothing) {
    if (!have("cjpeg")) GTEST_SKIP() << "cjpeg is needed";
    std::vector<uint8_t> file = make_jpeg(testkit::root(), 320, 240);
    ASSERT_FALSE(file.empty());
    struct Case {
        const char* what;
        void (*damage)(CacheHeader* h, uint8_t* blocks);
    } cases[] = {
        {"no block", [](CacheHeader* h, uint8_t*) { h->primary.blk_list[0] = 0; }},
        {"unflagged block", [](CacheHeader* h, uint8_t*) { h->primary.blk_list[0] &= ~kPhysFlag; }},
        {"block outside RAM", [](CacheHeader* h, uint8_t*) { h->primary.blk_list[0] = 0x00001000 | kPhysFlag; }},
        {"longer than its blocks", [](CacheHeader* h, uint8_t*) { h->primary.size = 3 * FILE_IMG_BLOCK_SIZE; }},
        {"starts beyond its block", [](CacheHeader* h, uint8_t*) { h->primary.offset = FILE_IMG_BLOCK_SIZE; }},
        {"empty", [](CacheHeader* h, uint8_t*) { h->primary.size = 0; }},
        {"not a JPEG", [](CacheHeader*, uint8_t* b) { std::memset(b, 0x55, 64); }},
        {"cut short", [](CacheHeader* h, uint8_t*) { h->primary.size = 300; }},
        {"unknown picture", [](CacheHeader* h, uint8_t*) { h->dec_param.select = 7; }},
        {"empty destination", [](CacheHeader* h, uint8_t*) { h->dec_param.panel_dst[2] = 0; }},
        {"crop beyond the picture", [](CacheHeader* h, uint8_t*) { h->dec_param.panel_crop[2] = 4000; }},
        {"thumbnail beyond the header block", [](CacheHeader* h, uint8_t*) {
             h->dec_param.select = DEC_SELECT_THUMBNAIL;
             h->header.addr = kBlocksPhys | kPhysFlag;
             h->header.size = 100;
             h->parse_data.thm_img.offset = 90;
             h->parse_data.thm_img.size = 20;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        *header = CacheHeader{};
        hold_primary(file, 0);
        panel(320, 240);
        c.damage(header, static_cast<uint8_t*>(hw::ram_ptr(kBlocksPhys, 64)));
        EXPECT_NE(sim::still_draw::decode_and_draw(kHeaderPhys), "");
        EXPECT_FALSE(sim::display_image_plane_shown());
    }
    EXPECT_NE(sim::still_draw::decode_and_draw(0x00002000), "") << "a header outside RAM";
}

// The panorama scroll: the picture decoded into the scroll buffer (not the panel), a run
// between two positions that shows its window on the panel, one notice a step, the end's
// notice at the second position; a stop told with the next run, a resume that goes on from
// where the run stopped; records that do not fit are refused.
TEST_F(StillDraw, AScrollRunShowsItsWindowStepByStepToItsEnd) {
    if (!have("cjpeg") || !have("djpeg")) GTEST_SKIP() << "cjpeg and djpeg are needed";
    constexpr uint32_t kW = 1600, kH = 480;
    std::vector<uint8_t> file = make_jpeg(testkit::root(), kW, kH);
    ASSERT_FALSE(file.empty());
    hold_primary(file, 0);
    auto* bytes = static_cast<uint8_t*>(hw::ram_ptr(kHeaderPhys, EXTIF_CACHE_HEADER_SIZE));
    ASSERT_NE(bytes, nullptr);
    auto put16 = [&](uint32_t at, uint16_t v) { std::memcpy(bytes + at, &v, sizeof v); };
    const uint32_t height = kH;
    put16(3138, kW);
    std::memcpy(bytes + 3140, &height, sizeof height);
    ASSERT_EQ(sim::still_draw::scroll_open(kHeaderPhys), "");
    ASSERT_TRUE(sim::still_draw::is_scroll_header(kHeaderPhys));
    DecParamArea& p = header->dec_param;
    p.select = DEC_SELECT_PRIMARY;
    p.dest = DEC_DEST_PANEL;
    const uint16_t whole[4] = {0, 0, kW, kH};
    std::memcpy(p.ext_crop, whole, sizeof whole);
    std::memcpy(p.ext_dst, whole, sizeof whole);
    ASSERT_EQ(sim::still_draw::scroll_decode(kHeaderPhys), "");
    EXPECT_FALSE(sim::display_image_plane_shown()) << "the decode goes into the scroll buffer";
    // A run from x 0 to x 960 in a window of 640 x 480 on the panel.
    auto display = [&](uint16_t mode, uint16_t x0, uint16_t x1) {
        put16(3244, mode);
        put16(3254, 1);
        put16(3256, x0);
        put16(3264, x1);
        put16(3268, 640);
        put16(3270, 480);
        uint8_t run = 0;
        std::string problem = sim::still_draw::scroll_display(kHeaderPhys, &run);
        return problem.empty() ? int(run) : -1;
    };
    std::vector<uint32_t> ref = reference(testkit::root(), kW, kH, 1);
    ASSERT_EQ(ref.size(), size_t(kW) * kH);
    auto window_psnr = [&](uint32_t x) {
        std::vector<uint32_t> part(size_t(640) * 480);
        for (uint32_t y = 0; y < 480; ++y)
            for (uint32_t i = 0; i < 640; ++i) part[size_t(y) * 640 + i] = ref[size_t(y) * kW + x + i];
        return psnr(display_plane(), part);
    };
    EXPECT_EQ(display(1, 0, 960), 1) << "the first run after 255";
    EXPECT_TRUE(sim::display_image_plane_shown());
    EXPECT_GE(window_psnr(0), 30.0);
    EXPECT_TRUE(sim::still_draw::scroll_take_notices().empty()) << "a start is told by its answer";
    // Steps of 64: after five the window stands at 320; the stop is told with run 2.
    for (int i = 0; i < 5; ++i) sim::still_draw::scroll_step();
    std::vector<sim::still_draw::ScrollNotice> n = sim::still_draw::scroll_take_notices();
    ASSERT_EQ(n.size(), 5u);
    for (size_t i = 0; i < n.size(); ++i) {
        EXPECT_EQ(n[i].kind, 0);
        EXPECT_EQ(n[i].run_id, 1);
        EXPECT_EQ(n[i].x, 64 * (i + 1));
        EXPECT_EQ(n[i].y, 0);
    }
    EXPECT_GE(window_psnr(320), 30.0);
    EXPECT_EQ(display(0, 0, 0), 1) << "the stop names the run stopped";
    n = sim::still_draw::scroll_take_notices();
    ASSERT_EQ(n.size(), 1u);
    EXPECT_EQ(n[0].kind, 1);
    EXPECT_EQ(n[0].run_id, 2);
    EXPECT_EQ(n[0].x, 320);
    sim::still_draw::scroll_step();
    EXPECT_TRUE(sim::still_draw::scroll_take_notices().empty()) << "a stopped run stands";
    // The resume goes on from 320 to its end at 960 in ten steps, the last one told twice.
    EXPECT_EQ(display(2, 0, 960), 3);
    EXPECT_GE(window_psnr(320), 30.0);
    for (int i = 0; i < 12; ++i) sim::still_draw::scroll_step();
    n = sim::still_draw::scroll_take_notices();
    ASSERT_EQ(n.size(), 11u);
    EXPECT_EQ(n[9].kind, 0);
    EXPECT_EQ(n[9].x, 960);
    EXPECT_EQ(n[10].kind, 1);
    EXPECT_EQ(n[10].run_id, 3);
    EXPECT_EQ(n[10].x, 960);
    EXPECT_GE(window_psnr(960), 30.0);
    // Positions whose window reaches beyond the picture, an empty window, a display on another
    // header, and, after the close, on this one.
    EXPECT_EQ(display(1, 0, 961), -1);
    EXPECT_EQ(display(1, 1000, 0), -1);
    put16(3268, 0);
    uint8_t run = 0;
    EXPECT_NE(sim::still_draw::scroll_display(kHeaderPhys, &run), "");
    EXPECT_NE(sim::still_draw::scroll_display(kHeaderPhys + 0x4000, &run), "");
    sim::still_draw::scroll_close();
    EXPECT_FALSE(sim::still_draw::is_scroll_header(kHeaderPhys));
    EXPECT_EQ(display(1, 0, 960), -1);
    EXPECT_NE(sim::still_draw::scroll_decode(kHeaderPhys), "") << "no scroll is open";
    // An open of no size, or beyond the buffer.
    put16(3138, 0);
    EXPECT_NE(sim::still_draw::scroll_open(kHeaderPhys), "");
    put16(3138, 0xFFFF);
    const uint32_t tall = 0xFFFF;
    std::memcpy(bytes + 3140, &tall, sizeof tall);
    EXPECT_NE(sim::still_draw::scroll_open(kHeaderPhys), "");
}

// The live view's picture under the screen: gone while playback shows its pictures, back
// when the camera leaves playback with the live view still set; a finder (kind 0) leaves
// the plane off, also after playback.
TEST_F(StillDraw, TheLiveViewShowsAgainWhenPlaybackEnds) {
    const uint32_t sky_at = 20 * sim::kPanelWidth + 320;
    sim::still_draw::live_view(1);
    ASSERT_TRUE(sim::display_image_plane_shown());
    const uint32_t sky = shown_at(sky_at);
    EXPECT_NE(sky, 0u);
    sim::still_draw::switch_mode(2);  // playback: its own pictures take the plane
    std::memset(display_plane(), 0, sizeof(uint32_t) * sim::kPanelWidth * sim::kPanelHeight);
    sim::display_show_image_plane(true);
    sim::still_draw::switch_mode(17);  // a cancelled switch changes nothing
    EXPECT_EQ(shown_at(sky_at), 0u);
    sim::still_draw::switch_mode(1);
    EXPECT_TRUE(sim::display_image_plane_shown()) << "the live view runs on";
    EXPECT_EQ(shown_at(sky_at), sky);
    sim::still_draw::live_view(0);
    EXPECT_FALSE(sim::display_image_plane_shown());
    sim::still_draw::switch_mode(2);
    sim::display_show_image_plane(true);  // a playback picture
    sim::still_draw::switch_mode(1);
    EXPECT_FALSE(sim::display_image_plane_shown()) << "the finder shows no picture";
}

}  // namespace

namespace {

// A machine whose companion has just powered on: no mode, nothing lent, no kept shot.
class PlayMemory : public ::testing::Test {
protected:
    void SetUp() override {
        testkit::fresh_machine(std::string("play-memory-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        ASSERT_TRUE(hw::ram_init());
        sim::still_draw::power_on();
        sim::capture::keep_picture({});
    }
};

// The memory lent for playback lies in the shared area behind the captures' spool: small
// blocks for cache headers, then whole 1 MiB blocks, none overlapping.
TEST_F(PlayMemory, TheLentBlocksLieBehindTheSpoolInTheSharedArea) {
    sim::still_draw::switch_mode(1);  // outside playback: nothing is lent
    EXPECT_TRUE(sim::still_draw::lends_play_memory(2));
    EXPECT_TRUE(sim::still_draw::lends_play_memory(18)) << "the panorama scroll";
    EXPECT_FALSE(sim::still_draw::lends_play_memory(6));
    uint32_t info = sim::still_draw::lend_play_memory();
    ASSERT_NE(info, 0u);
    EXPECT_NE(info & kPhysFlag, 0u);
    const sim::AreaLayout* area = sim::area_layout(CNF_AV_DATAFLOW);
    ASSERT_NE(area, nullptr);
    const auto* words = static_cast<const uint32_t*>(hw::ram_ptr(info & ~kPhysFlag, EXTIF_MEMINFO_WORDS * 4));
    ASSERT_NE(words, nullptr);
    EXPECT_EQ(words[0], 0x2000u);
    EXPECT_EQ(words[EXTIF_MEMINFO_ARRAY_START[0]], 0u) << "no pictures of the companion's own";
    uint32_t spool_end = area->start + (16u << 20);
    uint32_t end = area->start + area->size;
    uint32_t small = 0, big = 0, last = info & ~kPhysFlag;
    for (uint32_t a = 1; a < EXTIF_MEMINFO_ARRAYS; ++a) {
        for (uint32_t i = 0; i < EXTIF_MEMINFO_ENTRIES; ++i) {
            uint32_t word = words[EXTIF_MEMINFO_ARRAY_START[a] + i];
            if (word == 0) break;
            uint32_t phys = word & ~kPhysFlag;
            uint32_t size = a == 1 ? sizeof(CacheHeader) : FILE_IMG_BLOCK_SIZE;
            EXPECT_GE(phys, spool_end);
            EXPECT_LE(uint64_t(phys) + size, end);
            EXPECT_GT(phys, last) << "in order, none overlapping";
            last = phys + size - 1;
            ++(a == 1 ? small : big);
        }
    }
    EXPECT_GE(small, 16u);
    EXPECT_GE(big, 16u) << "room for a large primary and the pictures around it";
}

// The lent memory is the camera's while its mode lasts (the information block itself is
// among the small blocks it uses): a second switch to the same playback, as a card put back
// in playback brings, lends nothing and leaves the block as the camera wrote it; after a
// switch to another mode the memory is lent afresh.
TEST_F(PlayMemory, TheMemoryIsLentOnceAModeAndAfreshAfterAChange) {
    sim::still_draw::switch_mode(6);
    sim::still_draw::switch_mode(2);
    uint32_t info = sim::still_draw::lend_play_memory();
    ASSERT_NE(info, 0u);
    auto* words = static_cast<uint32_t*>(hw::ram_ptr(info & ~kPhysFlag, EXTIF_MEMINFO_WORDS * 4));
    ASSERT_NE(words, nullptr);
    words[0] = 0x12345678;  // the camera's picture bytes in the block
    for (uint8_t again : {2, 17, 2}) {
        sim::still_draw::switch_mode(again);
        EXPECT_EQ(sim::still_draw::lend_play_memory(), 0u) << "mode " << int(again);
    }
    EXPECT_EQ(words[0], 0x12345678u) << "the camera's block is left alone";
    sim::still_draw::switch_mode(18);  // the panorama scroll: the camera's caches start again
    EXPECT_EQ(sim::still_draw::lend_play_memory(), info);
    EXPECT_EQ(words[0], 0x2000u);
    sim::still_draw::switch_mode(6);
    sim::still_draw::switch_mode(2);
    EXPECT_EQ(sim::still_draw::lend_play_memory(), info);
    sim::still_draw::switch_mode(6);
}

// While the companion keeps a shot of its own, the camera's image cache restarts at a card's
// change and forgets the memory it was lent: the switch to the same playback that the card's
// mount asks for lends it afresh (a playback left waiting for a picture for ever otherwise).
TEST_F(PlayMemory, WithAKeptShotTheSamePlaybackAgainLendsTheMemoryAfresh) {
    sim::stillenc::StillInfo still;
    sim::capture::keep_picture({0xC001, sim::stillenc::encode_still(still)});
    sim::still_draw::switch_mode(6);
    sim::still_draw::switch_mode(2);
    uint32_t info = sim::still_draw::lend_play_memory();
    ASSERT_NE(info, 0u);
    sim::still_draw::switch_mode(2);
    EXPECT_EQ(sim::still_draw::lend_play_memory(), info);
    sim::capture::keep_picture({});
    sim::still_draw::switch_mode(2);
    EXPECT_EQ(sim::still_draw::lend_play_memory(), 0u) << "no kept shot: the memory stays the camera's";
    sim::still_draw::switch_mode(6);
}

// A kept shot (an object number without drive bits) is the companion's own cache: the first
// list names its header, which holds all three pictures in blocks that are not lent, and
// each picture it names decodes; the screennail of a grey shot measures as grey.
TEST_F(PlayMemory, AKeptShotIsOneOfTheCompanionsOwnCachesWithItsThreePictures) {
    sim::stillenc::StillInfo still;
    still.flat = 0x808080;
    sim::capture::KeptPicture kept{0xC001, sim::stillenc::encode_still(still)};
    ASSERT_FALSE(kept.file.empty());
    sim::capture::keep_picture(kept);
    sim::still_draw::switch_mode(1);
    uint32_t info = sim::still_draw::lend_play_memory();
    sim::capture::keep_picture({});
    ASSERT_NE(info, 0u);
    const auto* words = static_cast<const uint32_t*>(hw::ram_ptr(info & ~kPhysFlag, EXTIF_MEMINFO_WORDS * 4));
    ASSERT_NE(words, nullptr);
    uint32_t header_phys = words[EXTIF_MEMINFO_ARRAY_START[0]] & ~kPhysFlag;
    auto* h = static_cast<CacheHeader*>(hw::ram_ptr(header_phys, EXTIF_CACHE_HEADER_SIZE));
    ASSERT_NE(h, nullptr) << "the first list names the kept shot's header";
    EXPECT_EQ(words[EXTIF_MEMINFO_ARRAY_START[0] + 1], 0u);
    EXPECT_EQ(h->sblk_type, FILE_IMG_SBLK_IN_USE);
    EXPECT_EQ(h->dcf_obj_no, 0xC001u);
    EXPECT_EQ(h->cache_type, FILE_IMG_PRI | FILE_IMG_SCN | FILE_IMG_THM);
    const STL_ParseData& pd = h->parse_data;
    EXPECT_EQ(pd.pri_img.size, kept.file.size());
    EXPECT_EQ(pd.pri_img.width, still.width);
    EXPECT_EQ(pd.pri_img.height, still.height);
    EXPECT_EQ(pd.thm_img.width, sim::stillenc::kThumbWidth);
    EXPECT_EQ(pd.thm_img.height, sim::stillenc::kThumbHeight);
    EXPECT_EQ(pd.scn_img.width, sim::stillenc::kScreennailWidth);
    EXPECT_EQ(pd.scn_img.height, sim::stillenc::kScreennailHeight);
    const auto* data = static_cast<const uint8_t*>(hw::ram_ptr(h->primary.blk_list[0] & ~kPhysFlag, h->primary.size));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(data, data + h->primary.size), kept.file);
    for (const STL_ImgInfo* img : {&pd.thm_img, &pd.scn_img}) {
        ASSERT_GT(img->size, 4u);
        EXPECT_EQ(data[img->offset], 0xFF);
        EXPECT_EQ(data[img->offset + 1], 0xD8);
        EXPECT_EQ(data[img->offset + img->size - 1], 0xD9) << "each embedded picture ends where its EOI does";
    }
    // None of the lent data blocks is one of the kept shot's.
    for (uint32_t i = 0; i < EXTIF_MEMINFO_ENTRIES && words[EXTIF_MEMINFO_ARRAY_START[2] + i] != 0; ++i)
        EXPECT_NE(words[EXTIF_MEMINFO_ARRAY_START[2] + i], h->primary.blk_list[0]);
    for (uint8_t select : {DEC_SELECT_THUMBNAIL, DEC_SELECT_PREVIEW, DEC_SELECT_PRIMARY}) {
        DecParamArea& p = h->dec_param;
        p.select = select;
        p.dest = DEC_DEST_PANEL;
        uint16_t w = select == DEC_SELECT_THUMBNAIL ? pd.thm_img.width
                     : select == DEC_SELECT_PREVIEW ? pd.scn_img.width : pd.pri_img.width;
        uint16_t ht = select == DEC_SELECT_THUMBNAIL ? pd.thm_img.height
                      : select == DEC_SELECT_PREVIEW ? pd.scn_img.height : pd.pri_img.height;
        const uint16_t crop[4] = {0, 0, w, ht}, dst[4] = {0, 0, 640, 480};
        std::memcpy(p.panel_crop, crop, sizeof crop);
        std::memcpy(p.panel_dst, dst, sizeof dst);
        EXPECT_EQ(sim::still_draw::decode_and_draw(header_phys), "") << "picture " << int(select);
        CwbMeasurement m{};
        std::memcpy(&m, reinterpret_cast<const uint8_t*>(h) + CACHE_CWB_MEASURE_OFFSET, sizeof m);
        EXPECT_EQ(m.status, 0) << "picture " << int(select);
        EXPECT_EQ(m.temperature, 55) << "a grey measures 5500 K";
    }
    sim::display_show_image_plane(false);
}

}  // namespace
