// The copy engine: the software path's pixels, the hardware path's register sequences (on a
// recording model of the register block) and the port functions over both.
#include <map>
#include <memory>

#include "gui/port/tests/port_fixture.h"
#include "platform/hw/hw.h"
#include "platform/posix/posix.h"

namespace porttest {
namespace {

// Packs without masking, so each channel must already be 0-15; a larger one would spill into its
// neighbour. px(15, 8, 0, 15) is 0xF80F.
uint16_t px(uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
    return static_cast<uint16_t>(r << 12 | g << 8 | b << 4 | a);
}
// Takes one nibble out: shift 12 is red, 8 green, 4 blue and 0 opacity.
uint32_t ch(uint16_t p, int shift) { return (p >> shift) & 0xF; }

// The blends as the truncation formulas state them, in exact rational arithmetic of their own.
uint16_t expected_blit(uint16_t s, uint16_t d, int kind, int opacity) {
    // The small addend keeps a result that is whole in exact arithmetic, but lands just under it
    // in floating point, from dropping to the next lower value. Everything else is cut, not
    // rounded: 7.8 gives 7.
    auto trunc = [](double v) { return static_cast<uint32_t>(v + 1e-9) & 0xF; };
    uint16_t out = 0;
    if (kind == 1 && opacity == 255) return s;
    if (kind == 1) {
        double b = opacity / 255.0;
        // A constant opacity weighs all four nibbles alike, the opacity nibble included. With
        // opacity 128, red 15 over red 0 gives 15 * 128 / 255 = 7.53, stored as 7.
        for (int shift = 0; shift < 16; shift += 4) out |= trunc(ch(s, shift) * b + ch(d, shift) * (1 - b)) << shift;
        return out;
    }
    double g = opacity / 255.0;
    double sa = ch(s, 0), da = ch(d, 0);
    // The source's weight is its own opacity scaled by the constant one. Source opacity 9 at 255
    // gives k = 0.6, so red 3 over red 15 is 3 * 0.6 + 15 * 0.4 = 7.8, stored as 7.
    double k = opacity == 255 ? sa / 15 : sa / 15 * g;
    for (int shift = 4; shift < 16; shift += 4) out |= trunc(ch(s, shift) * k + ch(d, shift) * (1 - k)) << shift;
    // The opacity nibble has its own formula: the source's part is scaled by the constant opacity
    // but not by k, which would apply the source's opacity twice. Source 9 over target 2 at 255
    // gives 9 + 2 * 0.4 = 9.8, stored as 9.
    double a = opacity == 255 ? sa + da * (1 - k) : sa * g + da * (1 - k);
    return static_cast<uint16_t>(out | trunc(a));
}

TEST_F(Port, TheSoftwareBlendsFollowTheTruncationFormulas) {
    const uint16_t sources[] = {px(15, 8, 0, 15), px(3, 12, 7, 9), px(0, 0, 15, 0), px(9, 9, 9, 4), px(15, 15, 15, 15)};
    const uint16_t targets[] = {px(0, 0, 0, 15), px(1, 14, 3, 2), px(15, 15, 15, 0), px(6, 0, 11, 15)};
    // 255 takes its own branch in both kinds, so 254 beside it checks the nearest value that still
    // blends. 0 must leave the target's pixel as it was.
    const int opacities[] = {0, 1, 17, 128, 200, 254, 255};
    for (int kind : {1, 2})
        for (int opacity : opacities)
            for (uint16_t s : sources)
                for (uint16_t d : targets) {
                    // The target is built anew for each combination, since the blit overwrites it
                    // and the expected value needs the original d.
                    uint16_t src[1] = {s}, dst[1] = {d};
                    CpyBlitDesc desc{{dst, 1, 1, 1}, 0, 0, {0, 0}, {src, 1, 1, 1}, 0, 0, 1, 1,
                                     static_cast<uint8_t>(kind), static_cast<uint8_t>(opacity), 0};
                    ASSERT_EQ(cpygl_SwBlit(&desc), 0);
                    EXPECT_EQ(dst[0], expected_blit(s, d, kind, opacity))
                        << "kind " << kind << " opacity " << opacity << " src " << std::hex << s << " dst " << d;
                }
}

TEST_F(Port, AFillPacksItsNibblesAndStaysInItsSurface) {
    std::vector<uint16_t> pixels(8 * 6, 0x1111);
    // The stride is larger than the width, so a fill that clipped to the stride would spill into
    // columns 4-7 and be caught below.
    CpySurface target{pixels.data(), 8, 4, 4};  // a 4 x 4 image in rows of 8
    // From (2, 1) a 10 x 10 rectangle is cut to columns 2-3 and rows 1-3 of the image. Red 0x1F
    // keeps only its low nibble, F, hence 0xF80F.
    CpyFillDesc fill{target, 2, 1, 10, 10, {0x1F, 0x8, 0x0, 0xF}};  // each byte masked to 4 bits
    ASSERT_EQ(cpygl_SwFillRect(&fill), 0);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x) {
            bool inside = x >= 2 && x < 4 && y >= 1 && y < 4;
            EXPECT_EQ(pixels[y * 8 + x], inside ? 0xF80F : 0x1111) << x << "," << y;
        }
    // A negative size is an error, while a size of 0 further down is a success that draws nothing.
    // Both rectangles start at (0, 0), so pixel 0 would show a stray write.
    CpyFillDesc negative{target, 0, 0, -1, 2, {1, 1, 1, 1}};
    EXPECT_EQ(cpygl_SwFillRect(&negative), -1);
    EXPECT_EQ(pixels[0], 0x1111);
    CpyFillDesc empty{target, 0, 0, 0, 3, {1, 1, 1, 1}};
    EXPECT_EQ(cpygl_SwFillRect(&empty), 0);
    EXPECT_EQ(pixels[0], 0x1111);
    EXPECT_EQ(cpygl_SwFillRect(nullptr), -1);
}

TEST_F(Port, ABlitIsClippedToBothSurfacesAndOtherKindsActAsACopy) {
    std::vector<uint16_t> src(4 * 4), dst(6 * 6, 0xEEEE);
    // Each source pixel gets a value of its own, so a shifted or swapped pixel cannot pass for the
    // right one.
    for (size_t i = 0; i < src.size(); ++i) src[i] = static_cast<uint16_t>(0x1000 + i);
    // Placed at (-1, 4): only the source's columns 1-3 and rows 0-1 land inside.
    CpyBlitDesc d{{dst.data(), 6, 6, 6}, -1, 4, {0, 0}, {src.data(), 4, 4, 4}, 0, 0, 4, 4, 7, 255, 0};
    ASSERT_EQ(cpygl_SwBlit(&d), 0);
    EXPECT_EQ(d.kind, 1);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x) {
            bool inside = x < 3 && y >= 4;
            // Cutting one column on the left moves the source start by one as well: target (0, 4)
            // receives source (1, 0), which is 0x1001.
            uint16_t want = inside ? src[(y - 4) * 4 + x + 1] : 0xEEEE;
            EXPECT_EQ(dst[y * 6 + x], want) << x << "," << y;
        }
    CpyBlitDesc negative{{dst.data(), 6, 6, 6}, 0, 0, {0, 0}, {src.data(), 4, 4, 4}, 0, 0, 2, -2, 1, 255, 0};
    EXPECT_EQ(cpygl_SwBlit(&negative), -1);
}

// ---- without the engine: the software path ----------------------------------------------------------

TEST_F(Port, WithoutItsRegisterBlockTheEngineFailsAndDrawingGoesOnInSoftware) {
    MemParams p = regions();
    ASSERT_EQ(MEM_Initialize(&p), 0);
    // The 1 reports only that the engine is not in use; the fill and copy below still return 0.
    EXPECT_EQ(PORT_CopyEngineInit(), 1);
    EXPECT_TRUE(logged("CPY0001E: failed to initialize copyengine"));
    EXPECT_FALSE(cpygl_IsOpen());
    // The write-back of a range needs no device then: nothing happens, nothing stops.
    uint16_t* off = PORT_GetOffScreenAddr();
    EXPECT_EQ(PORT_FlushRange(off, 64), 0);
    EXPECT_EQ(fbMemInval(off, 64), 0);
    const uint8_t colour[4] = {15, 8, 0, 15};
    // The pitch is in bytes: 640 pixels of 2 bytes make 1280. The first and last pixel are then
    // checked to show that the fill reaches both ends of the screen.
    EXPECT_EQ(PORT_FillSurface(1280, off, 640, 480, colour), 0);
    EXPECT_EQ(off[0], 0xF80F);
    EXPECT_EQ(off[640 * 480 - 1], 0xF80F);
    EXPECT_EQ(PORT_CopySurface(1280, PORT_GetOnScreenAddr(), 1280, off, 640, 480, 1), 0);
    EXPECT_EQ(PORT_GetOnScreenAddr()[1000], 0xF80F);
    // The port functions report failure as 1, where the cpygl functions under them return -1.
    EXPECT_EQ(PORT_FillSurface(1280, off, -4, 4, colour), 1);
    // Termination succeeds even though the engine never opened.
    EXPECT_EQ(PORT_CopyEngineTerm(), 0);
}

// ---- the register block -----------------------------------------------------------------------

class Registers : public hw::RegisterModel {
public:
    // An offset never written reads as 0, and the lookup also creates an entry for it in the map.
    uint32_t read32(uint32_t offset) override { return values_[offset]; }
    void write32(uint32_t offset, uint32_t value) override {
        values_[offset] = value;
        writes_.emplace_back(offset, value);
    }
    uint32_t at(uint32_t offset) { return values_[offset]; }
    // Searches the list of writes rather than the map, because a mere read leaves an entry in the
    // map too.
    bool written(uint32_t offset) const {
        for (const auto& w : writes_)
            if (w.first == offset) return true;
        return false;
    }
    // Drops values and writes together, so that later checks see only what the next operation
    // programs.
    void clear() {
        values_.clear();
        writes_.clear();
    }

private:
    std::map<uint32_t, uint32_t> values_;
    std::vector<std::pair<uint32_t, uint32_t>> writes_;
};

// "/dev/fb0" that counts its requests.
struct FbCounts {
    int waits = 0;
    std::vector<FbCacheRequest> cache;
};
class CountingFb : public posix::Device {
public:
    // The counters are borrowed: they must outlive the device and every file it opens.
    explicit CountingFb(FbCounts* counts) : counts_(counts) {}
    int open(int, std::unique_ptr<posix::File>* out) override {
        struct F : posix::File {
            // All opened files count into the same FbCounts, so totals hold however often the
            // device is opened.
            FbCounts* c;
            explicit F(FbCounts* counts) : c(counts) {}
            // Both requests succeed at once, so a wait for completion never blocks in these tests.
            // The cache record is copied, which keeps it valid after the caller's own one is gone.
            int ioctl(unsigned long request, void* arg) override {
                if (request == FB_IOC_WAIT_DONE) ++c->waits;
                else if (request == FB_IOC_CACHE) c->cache.push_back(*static_cast<FbCacheRequest*>(arg));
                else return -ENOTTY;
                return 0;
            }
        };
        *out = std::make_unique<F>(counts_);
        return 0;
    }

private:
    FbCounts* counts_;
};

class CopyEngine : public Port {
protected:
    // The order matters: the device node and the register block must be in place before
    // PORT_CopyEngineInit looks for them, and the regions must be mapped before screen() can ask
    // for the off-screen address.
    void SetUp() override {
        Port::SetUp();
        posix::register_node("/dev/fb0", &fb_);
        hw::map_registers(CPY_REGISTER_PHYS, CPY_REGISTER_SIZE, &regs_);
        MemParams p = regions();
        ASSERT_EQ(MEM_Initialize(&p), 0);
        ASSERT_EQ(PORT_CopyEngineInit(), 0);
        ASSERT_TRUE(cpygl_IsOpen());
    }
    // The engine is closed first, while its registers and "/dev/fb0" still exist.
    void TearDown() override {
        PORT_CopyEngineTerm();
        hw::unmap_registers(CPY_REGISTER_PHYS);
        posix::unregister_node("/dev/fb0");
        Port::TearDown();
    }
    CpySurface screen(uint16_t stride = 640) { return CpySurface{MEM_OffScrAddr(), stride, 640, 480}; }

    Registers regs_;
    // Declared before fb_, which keeps a pointer to it, so it is built first and destroyed last.
    FbCounts counts_;
    CountingFb fb_{&counts_};
};

TEST_F(CopyEngine, ABlitChoosesItsModeByKindAndOpacity) {
    struct Case {
        uint8_t kind;
        uint8_t opacity;
        uint32_t mode;
    };
    const Case cases[] = {{1, 255, 0x11100001}, {1, 254, 0x10400401}, {2, 255, 0x10010101}, {2, 0x80, 0x10000301}, {7, 255, 0x11100001}};
    for (const Case& c : cases) {
        regs_.clear();
        // Source and target are the same buffer, but rows 100-107 and rows 0-7 do not overlap.
        CpyBlitDesc d{screen(), 0, 0, {0, 0}, screen(), 0, 100, 16, 8, c.kind, c.opacity, 0};
        ASSERT_EQ(cpygl_Blit(&d), 0);
        EXPECT_EQ(regs_.at(0x1014), c.mode) << int(c.kind) << "/" << int(c.opacity);
        EXPECT_EQ(d.kind, c.kind == 7 ? 1 : c.kind);
    }
    // One wait for each of the five blits: none returns before asking for completion.
    EXPECT_EQ(counts_.waits, 5);
    // Opacity 254 is the constant 15; 0x80 gives the opacity-scale table.
    regs_.clear();
    CpyBlitDesc constant{screen(), 0, 0, {0, 0}, screen(), 0, 0, 4, 4, 1, 254, 0};
    cpygl_Blit(&constant);
    EXPECT_EQ(regs_.at(0x101C), 0xF00u);
    regs_.clear();
    CpyBlitDesc scaled{screen(), 0, 0, {0, 0}, screen(), 0, 0, 4, 4, 2, 0x80, 0};
    cpygl_Blit(&scaled);
    // Read from the lowest nibble up, the two words hold i * 128 / 255 rounded to nearest for i =
    // 0 to 15: 0, 1, 1, 2, 2, 3, 3, 4 and then 4, 5, 5, 6, 6, 7, 7, 8.
    EXPECT_EQ(regs_.at(0x1020), 0x43322110u);
    EXPECT_EQ(regs_.at(0x1024), 0x87766554u);
}

TEST_F(CopyEngine, AFillProgramsTheWriteChannel) {
    CpyFillDesc f{screen(), 10, 2, 20, 3, {15, 8, 0, 15}};
    ASSERT_EQ(cpygl_FillRect(&f), 0);
    // The 16-bit colour fills both halves of the 32-bit register.
    EXPECT_EQ(regs_.at(0x280 + 0x0C), 0xF80FF80Fu);
    // The start is the off-screen buffer plus 2 * 640 + 10 pixels, 2580 bytes, given as a bus
    // address.
    EXPECT_EQ(regs_.at(0x280 + 0x20), kFrameBuffer + 614400 + (10 + 640 * 2) * 2 - CPY_BUS_OFFSET);
    EXPECT_EQ(regs_.at(0x280 + 0x24), 40u);
    // This register takes the gap from the end of one row to the start of the next, not the pitch:
    // 1280 - 40 = 1240 bytes. The one after it takes the number of rows less one.
    EXPECT_EQ(regs_.at(0x280 + 0x28), 1280u - 40);
    EXPECT_EQ(regs_.at(0x280 + 0x2C), 2u);
    EXPECT_EQ(regs_.at(0x1004) & 0x88, 0x88u);
    EXPECT_EQ(counts_.waits, 1);
    // Width 0 starts nothing.
    regs_.clear();
    CpyFillDesc empty{screen(), 0, 0, 0, 3, {1, 1, 1, 1}};
    EXPECT_EQ(cpygl_FillRect(&empty), 0);
    EXPECT_FALSE(regs_.written(0x280 + 0x24));
    // Still 1: an empty fill must not wait either, as nothing was started.
    EXPECT_EQ(counts_.waits, 1);
}

TEST_F(CopyEngine, ASourceWithGapsIsWrittenBackRowByRow) {
    // Rows of 16 pixels lie 64 apart, so each flush covers 32 bytes and the next begins 128 bytes
    // further on. The gaps are left out.
    CpySurface gapped{MEM_OffScrAddr(), 64, 16, 4};
    CpyBlitDesc d{screen(), 0, 0, {0, 0}, gapped, 0, 0, 16, 4, 1, 255, 1};
    ASSERT_EQ(cpygl_Blit(&d), 0);
    ASSERT_EQ(counts_.cache.size(), 4u);
    for (size_t row = 0; row < 4; ++row) {
        EXPECT_EQ(counts_.cache[row].length, 32u);
        EXPECT_EQ(counts_.cache[row].direction, 0u);
        EXPECT_EQ(counts_.cache[row].address, reinterpret_cast<uintptr_t>(MEM_OffScrAddr() + 64 * row));
    }
    counts_.cache.clear();
    // With the stride equal to the width the rows touch, and a single flush of 128 bytes covers
    // them all.
    CpySurface packed{MEM_OffScrAddr(), 16, 16, 4};
    CpyBlitDesc one{screen(), 0, 0, {0, 0}, packed, 0, 0, 16, 4, 1, 255, 1};
    cpygl_Blit(&one);
    ASSERT_EQ(counts_.cache.size(), 1u);
    EXPECT_EQ(counts_.cache[0].length, 16u * 4 * 2);
}

TEST_F(CopyEngine, APitchOfSixtyFourKilobytesIsUsedModuloItsSize) {
    // A stride of 32800 pixels: 65600 bytes a row, programmed as 64.
    CpySurface wide{MEM_OffScrAddr(), 32800, 4, 2};
    CpyFillDesc f{wide, 0, 0, 4, 2, {1, 2, 3, 4}};
    ASSERT_EQ(cpygl_FillRect(&f), 0);
    // 65600 modulo 65536 is 64; less the 8 bytes of a 4-pixel row, the programmed gap is 56.
    EXPECT_EQ(regs_.at(0x280 + 0x28), 64u - 8);
}

}  // namespace
}  // namespace porttest
