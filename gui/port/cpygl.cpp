// The 2D copy engine: its register block (mapped from "/dev/mem"), completion and cache
// maintenance through "/dev/fb0", and the software path that computes the same pixels.
#include <fcntl.h>
#include <sys/mman.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "gui/port/port.h"
#include "platform/hw/hw.h"
#include "platform/posix/posix.h"

namespace {

// Register offsets.
constexpr uint32_t kRegAfter = 0x000;
// The Before and After registers work in pairs: bits set in the one ahead of an operation are set
// again in its partner once the operation has finished.
constexpr uint32_t kRegBefore = 0x008;
// Base offsets of the channel blocks; the kCh offsets below are added to them. W writes the
// target. R0 reads the source of a copy but the target of a blend, whose source then comes through
// R1.
constexpr uint32_t kChannelR0 = 0x200;
constexpr uint32_t kChannelW = 0x280;
constexpr uint32_t kChannelR1 = 0x300;
constexpr uint32_t kRegPortsBefore = 0x1004;
constexpr uint32_t kRegPortsAfter = 0x1008;
constexpr uint32_t kRegBusy = 0x100C;
constexpr uint32_t kRegStart = 0x1010;
constexpr uint32_t kRegMode = 0x1014;
constexpr uint32_t kRegModeConfig = 0x1018;
constexpr uint32_t kRegConstant = 0x101C;
constexpr uint32_t kRegScaleLow = 0x1020;
constexpr uint32_t kRegScaleHigh = 0x1024;
constexpr uint32_t kRegCoeffCb = 0x1028;
constexpr uint32_t kRegCoeffCr = 0x102C;
constexpr uint32_t kRegMaskBefore = 0x1030;
constexpr uint32_t kRegMaskAfter = 0x1034;
// Channel block.
constexpr uint32_t kChControl = 0x00;
constexpr uint32_t kChFill = 0x0C;
constexpr uint32_t kChAddress = 0x20;
// Line bytes plus line gap make up the pitch, and the lines register takes the number of rows less
// one.
constexpr uint32_t kChLineBytes = 0x24;
constexpr uint32_t kChLineGap = 0x28;
constexpr uint32_t kChLines = 0x2C;
constexpr uint32_t kChRun = 0x01;
constexpr uint32_t kChConstantFill = 0x20;

// The word goes to kRegMode as it is. The mask has one bit per channel in use: bit 0 for R0, bit 1
// for R1, bit 2 for W. So 5 is a plain read and write, and 7 adds the second read.
struct Mode {
    uint32_t word;
    uint32_t mask;
};
constexpr Mode kCopy{0x11100001, 5};
constexpr Mode kConstantBlend{0x10400401, 7};
constexpr Mode kPixelBlend{0x10010101, 7};
constexpr Mode kScaledBlend{0x10000301, 7};
constexpr Mode kYcc{0x01100001, 5};

// Driver state: the application task only.
struct Driver {
    int fbfd = -1;
    int memfd = -1;
    volatile uint8_t* regs = nullptr;
    uint32_t length = 0;
    // Kept apart from regs: cpygl_Terminate() closes only after a successful initialisation, and
    // cpygl_IsOpen() wants both this and the mapping.
    int result = -1;  // of the last initialisation
    uint32_t screen_width = 0, screen_height = 0, screen_pitch = 0;
};
Driver s_cpy;

uint32_t rd(uint32_t offset) { return hw::rd32(s_cpy.regs + offset); }
void wr(uint32_t offset, uint32_t value) { hw::wr32(s_cpy.regs + offset, value); }
// A read followed by a write, which keeps the register's other bits. The two accesses are not
// atomic, so the registers must stay with one thread.
void set_bits(uint32_t offset, uint32_t bits) { wr(offset, rd(offset) | bits); }
void clear_bits(uint32_t offset, uint32_t bits) { wr(offset, rd(offset) & ~bits); }

// Packs four components into 4-4-4-4, the first on top and the opacity lowest. Only the low nibble
// of each counts, so the range is 0 to 15: {15, 8, 0, 15} gives 0xF80F, while 240 would give 0.
uint16_t pack(const uint8_t c[4]) {
    return static_cast<uint16_t>((c[0] & 0xF) << 12 | (c[1] & 0xF) << 8 | (c[2] & 0xF) << 4 | (c[3] & 0xF));
}

// Address of pixel (x, y) as the engine sees it, at two bytes a pixel: with a stride of 640, x 3
// and y 2 lie (3 + 1280) * 2 = 2566 bytes in. The surface must lie in one of the mapped regions,
// since MEM_Log2Phy() answers 0 for other addresses.
uint32_t bus_address(const CpySurface& s, int32_t x, int32_t y) {
    return MEM_Log2Phy(s.pixels) + static_cast<uint32_t>((x + s.stride * y) * 2) - CPY_BUS_OFFSET;
}
// Stride in bytes, kept to 16 bits: 640 pixels give 1280, and strides up to 32767 pixels come
// through whole.
uint32_t channel_pitch(const CpySurface& s) { return (static_cast<uint32_t>(s.stride) * 2u) & 0xFFFFu; }

void wait_done() {
    if (s_cpy.fbfd != -1) posix::ioctl(s_cpy.fbfd, FB_IOC_WAIT_DONE, nullptr);  // the result is not examined
}

// Direction 0 writes cached data back, 1 discards it. A request the driver refuses ends the
// process, so the callers have no error to pass on.
void cache_op(const void* address, uint32_t length, uint32_t direction) {
    if (s_cpy.fbfd == -1) return;  // no device (the software path): nothing to maintain
    FbCacheRequest request{reinterpret_cast<uintptr_t>(address), length, direction};
    int ans = posix::ioctl(s_cpy.fbfd, FB_IOC_CACHE, &request);
    if (ans == -1) PORT_AssertFail("cpygl", "-1 != ans");
}

// Clips a fill to its target: false for a negative size.
bool clip_fill(CpyFillDesc* d) {
    if (d->width < 0 || d->height < 0) return false;
    int32_t x0 = std::max(d->x, 0), y0 = std::max(d->y, 0);
    // The right and bottom edges come from the original position, so cutting the left also
    // shortens the size: x -10 and width 50 on a target 100 wide give x 0 and width 40.
    int32_t x1 = std::min(d->x + d->width, static_cast<int32_t>(d->target.width));
    int32_t y1 = std::min(d->y + d->height, static_cast<int32_t>(d->target.height));
    d->x = x0;
    d->y = y0;
    d->width = std::max(x1 - x0, 0);
    d->height = std::max(y1 - y0, 0);
    // An empty result has both sizes zero, which lets the callers test the width alone.
    if (d->width == 0 || d->height == 0) d->width = d->height = 0;
    return true;
}

// Clips a blit to both surfaces, moving source and destination together.
bool clip_blit(CpyBlitDesc* d) {
    if (d->width < 0 || d->height < 0) return false;
    // An unknown kind is treated as a plain copy, not as an error.
    if (d->kind != CPY_KIND_COPY && d->kind != CPY_KIND_BLEND) d->kind = CPY_KIND_COPY;
    auto cut = [](int32_t* a, int32_t* b, int32_t* size) {
        // The larger overhang on the negative side is skipped in both surfaces to keep the pixels
        // paired: target -5, source 2 and size 20 become 0, 7 and 15.
        int32_t skip = std::max({-*a, -*b, 0});
        *a += skip;
        *b += skip;
        *size -= skip;
    };
    cut(&d->dstX, &d->srcX, &d->width);
    cut(&d->dstY, &d->srcY, &d->height);
    // The size may already be negative here after the cut; the test below turns that into an empty
    // blit, which still succeeds.
    d->width = std::min({d->width, static_cast<int32_t>(d->dst.width) - d->dstX, static_cast<int32_t>(d->src.width) - d->srcX});
    d->height = std::min({d->height, static_cast<int32_t>(d->dst.height) - d->dstY, static_cast<int32_t>(d->src.height) - d->srcY});
    if (d->width <= 0 || d->height <= 0) d->width = d->height = 0;
    return true;
}

// Describes a rectangle to one channel. For a pitch of 1280, width 100 and height 50 it writes 200
// bytes, a gap of 1080 and 49. The height must be at least 1 and the pitch no smaller than the
// row, or the subtractions wrap round.
void program_channel(uint32_t base, uint32_t address, uint32_t pitch, int32_t width, int32_t height) {
    wr(base + kChAddress, address);
    wr(base + kChLineBytes, static_cast<uint32_t>(width) * 2);
    wr(base + kChLineGap, pitch - static_cast<uint32_t>(width) * 2);
    wr(base + kChLines, static_cast<uint32_t>(height) - 1);
    for (uint32_t o = 0x30; o <= 0x3C; o += 4) wr(base + o, 0);
}

// Spreads the channel mask over two nibbles, each shifted up by one, and adds the fixed bits 0x11:
// mask 5 gives 0xBB, mask 7 gives 0xFF.
uint32_t ports_value(uint32_t mask) { return (mask << 1) | (mask << 5) | 0x11; }

// The copy-family sequence with the channels already chosen.
struct Channel {
    uint32_t base;
    uint32_t address;
    uint32_t pitch;
};
// Runs one engine operation from set-up to completion and returns when the wait is over. A
// constant of 0xFFFFFFFF leaves that register alone, and a4 is used only together with
// scale_table.
void run_copy_family(const Mode& mode, const Channel* channels, int count, int32_t width, int32_t height,
                     uint32_t config_set, uint32_t config_clear, uint32_t constant, bool scale_table, uint32_t a4) {
    set_bits(kRegPortsBefore, ports_value(mode.mask));
    set_bits(kRegMaskBefore, mode.mask | (mode.mask << 4));
    set_bits(kRegBusy, 1);
    wr(kRegMode, mode.word);
    // The configuration register keeps its bits from one operation to the next, so each caller
    // names both what it needs set and what it needs cleared. Copies clear 0x01 and 0x10, blends
    // set the first and clear the second, and the YCC conversion does the reverse.
    if (config_set != 0) set_bits(kRegModeConfig, config_set);
    if (config_clear != 0) clear_bits(kRegModeConfig, config_clear);
    if (constant != 0xFFFFFFFFu) wr(kRegConstant, constant);
    // Sixteen 4-bit entries, a4 * (i + 1) / 16 rounded down, lowest entry in the lowest nibble.
    // For a4 = 8 the words are 0x43322110 and 0x87766554.
    if (scale_table) {
        uint32_t low = 0, high = 0;
        for (uint32_t i = 0; i < 16; ++i) {
            uint32_t nibble = (a4 * (i + 1) / 16) & 0xF;
            if (i < 8) low |= nibble << (4 * i);
            else high |= nibble << (4 * (i - 8));
        }
        wr(kRegScaleLow, low);
        wr(kRegScaleHigh, high);
    }
    set_bits(kRegBefore, 0x10);
    for (int i = 0; i < count; ++i) {
        if (width == 0) return;
        wr(channels[i].base + kChControl, 0);
        program_channel(channels[i].base, channels[i].address, channels[i].pitch, width, height);
    }
    // The channels are set running only after each has its full description, and the start bit is
    // pulsed last, so that nothing moves with half-written parameters.
    for (int i = 0; i < count; ++i) set_bits(channels[i].base + kChControl, kChRun);
    set_bits(kRegStart, 1);
    clear_bits(kRegStart, 1);
    // The steps below undo the set-up and must come after the wait, while the engine no longer
    // works on the channels.
    wait_done();
    set_bits(kRegAfter, 0x10);
    clear_bits(kRegBusy, 1);
    set_bits(kRegMaskAfter, mode.mask | (mode.mask << 4));
    set_bits(kRegPortsAfter, ports_value(mode.mask));
}

// Mixes the four nibbles, opacity included, with the same weight a of 0 to 255, rounding down. A
// source nibble of 15 over 0 at a = 128 gives 1920 / 255 = 7. At 255 the result is the source, at
// 0 the target.
uint16_t blend_constant(uint16_t s, uint16_t d, uint32_t a) {
    uint16_t out = 0;
    for (int shift = 0; shift < 16; shift += 4) {
        uint32_t sc = (s >> shift) & 0xF, dc = (d >> shift) & 0xF;
        out |= static_cast<uint16_t>(((sc * a + dc * (255 - a)) / 255 & 0xF) << shift);
    }
    return out;
}

// x / 15 for the numerators of the per-pixel blend (at most 15 x 15).
struct Div15 {
    // Indices 0 to 225. The two weights of a blend add up to 15 and a nibble is at most 15, so 15
    // * 15 is the largest numerator. The table is filled at compile time and saves a division per
    // channel.
    uint8_t q[226];
    constexpr Div15() : q() {
        for (int i = 0; i < 226; ++i) q[i] = static_cast<uint8_t>(i / 15);
    }
};
constexpr Div15 kDiv15;

// Blends by the source pixel's own opacity, scaled by a. The colours are weighted here, so the
// source must not be multiplied by its opacity beforehand. With a = 255, 0xF008 over 0x00FF gives
// 0x807F: red 120 / 15 = 8, blue 105 / 15 = 7, opacity 225 / 15 = 15.
uint16_t blend_pixel(uint16_t s, uint16_t d, uint32_t a) {
    uint32_t sa = s & 0xF, da = d & 0xF;
    uint16_t out = 0;
    if (a == 255) {
        // The formulas give the source for an opaque source and the target for a clear one.
        if (sa == 15) return s;
        if (sa == 0) return d;
        // s = sa / 15: channels src * s + dst * (1 - s); opacity sa + da * (1 - s).
        for (int shift = 4; shift < 16; shift += 4) {
            uint32_t sc = (s >> shift) & 0xF, dc = (d >> shift) & 0xF;
            out |= static_cast<uint16_t>((kDiv15.q[sc * sa + dc * (15 - sa)] & 0xF) << shift);
        }
        out |= static_cast<uint16_t>(kDiv15.q[15 * sa + da * (15 - sa)] & 0xF);
    } else {
        // g = a / 255, s = sa / 15 * g: over the common denominator 15 * 255 = 3825.
        uint32_t k = sa * a;
        // k is at most 15 * 255 = 3825, so the unsigned 3825 - k cannot wrap. For an opaque source
        // at a = 128, k is 1920 and a nibble of 15 over 0 gives 28800 / 3825 = 7.
        for (int shift = 4; shift < 16; shift += 4) {
            uint32_t sc = (s >> shift) & 0xF, dc = (d >> shift) & 0xF;
            out |= static_cast<uint16_t>(((sc * k + dc * (3825 - k)) / 3825 & 0xF) << shift);
        }
        out |= static_cast<uint16_t>((15 * k + da * (3825 - k)) / 3825 & 0xF);
    }
    return out;
}

// Writes the source back from the cache so that the engine, which reads memory, sees what the
// processor drew. It covers the whole surface, not just the clipped part. Without padding one
// request is enough; otherwise each row gets its own and the padding is left out.
int flush_source(const CpyBlitDesc& d) {
    const CpySurface& s = d.src;
    if (s.stride == s.width) return fbMemFlush(s.pixels, static_cast<uint32_t>(s.height) * s.stride * 2);
    for (uint32_t row = 0; row < s.height; ++row)
        fbMemFlush(s.pixels + static_cast<size_t>(s.stride) * row, static_cast<uint32_t>(s.width) * 2);
    return 0;
}

}  // namespace

[[noreturn]] void PORT_AssertFail(const char* module, const char* expression) {
    // abort() need not flush the streams, so text still buffered for stdout is pushed out first.
    std::fflush(stdout);
    std::fprintf(stderr, "%s: assertion failed: %s\n", module, expression);
    std::abort();
}

// ---- driver ---------------------------------------------------------------------------------------

int cpygl_Open(uint32_t length, uint32_t physical) {
    // Each step runs only if the one before it succeeded, and a failure anywhere arrives at the
    // test below as MAP_FAILED.
    s_cpy.fbfd = posix::open("/dev/fb0", O_RDWR);
    s_cpy.memfd = s_cpy.fbfd >= 0 ? posix::open("/dev/mem", O_RDWR | O_SYNC) : -1;
    void* map = s_cpy.memfd >= 0 ? posix::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_SHARED, s_cpy.memfd,
                                               static_cast<off_t>(physical))
                                 : MAP_FAILED;
    // Only the register model answers at this address: RAM there would be no engine.
    if (map == MAP_FAILED || map == nullptr || !hw::is_register(physical)) {
        // cpygl_Close() takes only -1 as closed, so other negative results are brought to that
        // value first.
        if (s_cpy.fbfd < 0) s_cpy.fbfd = -1;
        if (s_cpy.memfd < 0) s_cpy.memfd = -1;
        cpygl_Close();
        return -1;
    }
    s_cpy.regs = static_cast<volatile uint8_t*>(map);
    s_cpy.length = length;
    return 0;
}

// Releases whatever is held and resets it, so it also serves a half-finished open and a repeated
// call. With regs null the engine functions return -1 instead of touching registers.
int cpygl_Close() {
    if (s_cpy.regs != nullptr) posix::munmap(const_cast<uint8_t*>(s_cpy.regs), s_cpy.length);
    s_cpy.regs = nullptr;
    if (s_cpy.fbfd != -1) posix::close(s_cpy.fbfd);
    if (s_cpy.memfd != -1) posix::close(s_cpy.memfd);
    s_cpy.fbfd = s_cpy.memfd = -1;
    return 0;
}

int cpygl_Initialize() {
    s_cpy.screen_width = MEM_SCREEN_WIDTH;
    s_cpy.screen_height = MEM_SCREEN_HEIGHT;
    s_cpy.screen_pitch = 0x500;
    if (cpygl_Open(CPY_REGISTER_SIZE, CPY_REGISTER_PHYS) != 0) {
        BLOG_Printf("CPY0001E: failed to initialize copyengine");
        cpygl_Close();
        s_cpy.result = -1;
        return -1;
    }
    s_cpy.result = 0;
    return 0;
}

int cpygl_Terminate() {
    if (s_cpy.result == 0) {
        cpygl_Close();
        s_cpy.result = -1;
    }
    return 0;
}

// The port functions below ask this on each call to choose between the engine and the software
// path.
bool cpygl_IsOpen() { return s_cpy.result == 0 && s_cpy.regs != nullptr; }

int fbMemFlush(const void* address, uint32_t length) {
    cache_op(address, length, 0);
    return 0;
}

int fbMemInval(const void* address, uint32_t length) {
    cache_op(address, length, 1);
    return 0;
}

// Fills through the write channel alone, with no read channel. The values 0x44 and 0x88 are that
// channel's bit in the mask and port registers. The caller's descriptor is changed: it holds the
// clipped rectangle afterwards.
int cpygl_FillRect(CpyFillDesc* d) {
    if (d == nullptr || !clip_fill(d)) return -1;
    if (s_cpy.regs == nullptr) return -1;
    uint16_t pixel = pack(d->color);
    // An empty rectangle may lie outside the surface, so no address is worked out for it.
    uint32_t address = d->width != 0 ? bus_address(d->target, d->x, d->y) : 0;
    uint32_t pitch = channel_pitch(d->target);
    set_bits(kRegPortsBefore, 0x88);
    set_bits(kRegMaskBefore, 0x44);
    set_bits(kRegBefore, 0x10);
    wr(kChannelW + kChControl, 0);
    set_bits(kChannelW + kChControl, kChConstantFill);
    // The fill word holds two pixels, hence the same value in both halves: 0xF80F becomes
    // 0xF80FF80F.
    wr(kChannelW + kChFill, static_cast<uint32_t>(pixel) | static_cast<uint32_t>(pixel) << 16);
    wr(kChannelW + kChAddress, address);
    if (d->width == 0) return 0;
    wr(kChannelW + kChLineBytes, static_cast<uint32_t>(d->width) * 2);
    wr(kChannelW + kChLineGap, pitch - static_cast<uint32_t>(d->width) * 2);
    wr(kChannelW + kChLines, static_cast<uint32_t>(d->height) - 1);
    for (uint32_t o = 0x30; o <= 0x3C; o += 4) wr(kChannelW + o, 0);
    set_bits(kChannelW + kChControl, kChRun);
    wait_done();
    set_bits(kRegAfter, 0x10);
    // Takes back the constant-fill bit set above, so that the channel is not left in fill mode.
    clear_bits(kChannelW + kChControl, kChConstantFill);
    set_bits(kRegMaskAfter, 0x44);
    set_bits(kRegPortsAfter, 0x88);
    return 0;
}

// Clips the descriptor in place, then chooses the mode and its channels. Without a mapped engine
// it returns -1 and does not fall back to software; blit() makes that choice.
int cpygl_Blit(CpyBlitDesc* d) {
    if (d == nullptr || !clip_blit(d)) return -1;
    if (s_cpy.regs == nullptr) return -1;
    if (d->flushSource) flush_source(*d);
    // The engine gets the opacity as four bits: 128 becomes 8, 254 becomes 15, and values below 16
    // become 0. Full opacity is recognised by the exact value 255 and has modes of its own.
    uint32_t a4 = static_cast<uint32_t>(d->opacity) >> 4;
    bool opaque = d->opacity == 255;
    const Mode& mode = d->kind == CPY_KIND_COPY ? (opaque ? kCopy : kConstantBlend) : (opaque ? kPixelBlend : kScaledBlend);
    uint32_t dst = d->width != 0 ? bus_address(d->dst, d->dstX, d->dstY) : 0;
    uint32_t src = d->width != 0 ? bus_address(d->src, d->srcX, d->srcY) : 0;
    Channel dst_read{kChannelR0, dst, channel_pitch(d->dst)};
    Channel src_read{kChannelR1, src, channel_pitch(d->src)};
    Channel dst_write{kChannelW, dst, channel_pitch(d->dst)};
    // The modes are told apart by address, so mode must stay a reference to one of the constants;
    // a copy of it would match none.
    if (&mode == &kCopy) {
        Channel copy[2] = {{kChannelR0, src, channel_pitch(d->src)}, dst_write};
        run_copy_family(mode, copy, 2, d->width, d->height, 0, 0x11, 0xFFFFFFFFu, false, 0);
    } else {
        // A blend needs the old target pixels, so the target is both read and written, at the same
        // address and pitch.
        Channel blend[3] = {dst_read, src_read, dst_write};
        // Only the constant blend carries its opacity here, in bits 8 to 11: opacity 128 gives
        // 0x800. The scaled blend takes it through the table instead.
        uint32_t constant = &mode == &kConstantBlend ? (a4 & 0xF) << 8 : 0xFFFFFFFFu;
        run_copy_family(mode, blend, 3, d->width, d->height, 0x01, 0x10, constant, &mode == &kScaledBlend, a4);
    }
    return 0;
}

int cpygl_SwFillRect(CpyFillDesc* d) {
    if (d == nullptr || !clip_fill(d)) return -1;
    uint16_t pixel = pack(d->color);
    // The first row pixel by pixel, the others copied from it.
    uint16_t* first = d->target.pixels + static_cast<ptrdiff_t>(d->y) * d->target.stride + d->x;
    if (d->height > 0) std::fill(first, first + d->width, pixel);
    // memcpy needs rows that do not overlap, so the stride must be no smaller than the clipped
    // width.
    for (int32_t row = 1; row < d->height; ++row) {
        uint16_t* p = first + static_cast<ptrdiff_t>(row) * d->target.stride;
        std::memcpy(p, first, static_cast<size_t>(d->width) * 2);
    }
    return 0;
}

namespace {

// A row of the per-pixel blend at full opacity: runs of opaque source pixels are copied and
// clear ones leave the target, as blend_pixel() has them, the others blended.
void blend_row_opaque(uint16_t* dst, const uint16_t* src, int32_t width) {
    // The loop has no step of its own, because a run of opaque pixels moves i forward by its whole
    // length.
    for (int32_t i = 0; i < width;) {
        const uint32_t sa = src[i] & 0xF;
        if (sa == 15) {
            int32_t j = i + 1;
            while (j < width && (src[j] & 0xF) == 15) ++j;
            std::memcpy(dst + i, src + i, static_cast<size_t>(j - i) * 2);
            i = j;
            continue;
        }
        if (sa != 0) dst[i] = blend_pixel(src[i], dst[i], 255);
        ++i;
    }
}

}  // namespace

// Works on one row at a time and picks the cheapest method that fits the kind and opacity. It
// reads the pixels through the processor, so flushSource has no effect here.
int cpygl_SwBlit(CpyBlitDesc* d) {
    if (d == nullptr || !clip_blit(d)) return -1;
    for (int32_t row = 0; row < d->height; ++row) {
        uint16_t* dst = d->dst.pixels + static_cast<ptrdiff_t>(d->dstY + row) * d->dst.stride + d->dstX;
        const uint16_t* src = d->src.pixels + static_cast<ptrdiff_t>(d->srcY + row) * d->src.stride + d->srcX;
        if (d->kind == CPY_KIND_COPY && d->opacity == 255) {
            // memmove, because source and target may be the same surface and a row can overlap
            // itself.
            std::memmove(dst, src, static_cast<size_t>(d->width) * 2);
        } else if (d->kind == CPY_KIND_COPY) {
            for (int32_t i = 0; i < d->width; ++i) dst[i] = blend_constant(src[i], dst[i], d->opacity);
        } else if (d->opacity == 255 && d->src.pixels != d->dst.pixels) {
            // The run copies inside use memcpy, so this way is taken only when the two surfaces
            // start at different addresses. A blend within one surface goes pixel by pixel.
            blend_row_opaque(dst, src, d->width);
        } else {
            for (int32_t i = 0; i < d->width; ++i) dst[i] = blend_pixel(src[i], dst[i], d->opacity);
        }
    }
    return 0;
}

int cpygl_ConvertYcc(uint32_t srcPitch, uint32_t srcBus, uint32_t dstPitch, uint32_t dstBus, uint32_t width,
                     uint32_t height, uint32_t p, int standard) {
    // The addresses are bus addresses already, as bus_address() makes them, and go to the channels
    // unchanged. Nothing is clipped, so the caller must keep the rectangle inside both buffers.
    if (s_cpy.regs == nullptr || (standard != 1 && standard != 2)) return -1;
    // The coefficients depend on the standard, 1 from the 601 wrapper and 2 from the 709 one, and
    // are loaded before the sequence that starts the engine.
    wr(kRegCoeffCb, standard == 1 ? 0x03A801C6u : 0x03D001DBu);
    wr(kRegCoeffCr, standard == 1 ? 0x01670349u : 0x01930388u);
    Channel channels[2] = {{kChannelR0, srcBus, srcPitch & 0xFFFFu}, {kChannelW, dstBus, dstPitch & 0xFFFFu}};
    // The low four bits of p land in bits 16 to 19 of the constant register: 15 gives 0xF0000.
    run_copy_family(kYcc, channels, 2, static_cast<int32_t>(width), static_cast<int32_t>(height), 0x10, 0x01,
                    (p & 0xF) << 16, false, 0);
    return 0;
}

int cpygl_ConvertYcc601(uint32_t srcPitch, uint32_t srcBus, uint32_t dstPitch, uint32_t dstBus, uint32_t width,
                        uint32_t height, uint32_t p) {
    return cpygl_ConvertYcc(srcPitch, srcBus, dstPitch, dstBus, width, height, p, 1);
}

int cpygl_ConvertYcc709(uint32_t srcPitch, uint32_t srcBus, uint32_t dstPitch, uint32_t dstBus, uint32_t width,
                        uint32_t height, uint32_t p) {
    return cpygl_ConvertYcc(srcPitch, srcBus, dstPitch, dstBus, width, height, p, 2);
}

// ---- port drawing interface --------------------------------------------------------------------------

namespace {

// Turns a pitch in bytes into a stride in pixels, 1280 into 640. A negative size becomes 0 here,
// but the descriptor keeps the original value and the clipping rejects it. The const is cast away
// because one surface type serves both sides; a source is only read.
CpySurface surface(uint32_t pitch, const uint16_t* pixels, int32_t width, int32_t height) {
    return CpySurface{const_cast<uint16_t*>(pixels), static_cast<uint16_t>(pitch / 2),
                      static_cast<uint16_t>(std::clamp(width, 0, 0xFFFF)), static_cast<uint16_t>(std::clamp(height, 0, 0xFFFF))};
}

// Maps the result to the port's convention of 0 for success and 1 for failure.
int blit(CpyBlitDesc* d) { return (cpygl_IsOpen() ? cpygl_Blit(d) : cpygl_SwBlit(d)) == 0 ? 0 : 1; }

}  // namespace

// A failure here does not stop drawing, as the functions below then use the software path.
int PORT_CopyEngineInit() { return cpygl_Initialize() == -1 ? 1 : 0; }

int PORT_CopyEngineTerm() { return cpygl_Terminate() == 0 ? 0 : 2; }

uint16_t* PORT_GetOnScreenAddr() { return MEM_OnScrAddr(); }
uint16_t* PORT_GetOffScreenAddr() { return MEM_OffScrAddr(); }
void* PORT_GetUserAddr() { return MEM_UserAddr(); }
uint32_t PORT_GetUserSize() { return MEM_UserSize(); }

int PORT_FlushCache(const void* address, size_t length) {
    fbMemFlush(address, static_cast<uint32_t>(length));
    return 0;
}

int PORT_FlushRange(const void* address, size_t length) {
    PORT_FlushCache(address, length);
    return 0;
}

int PORT_FillSurface(uint32_t pitch, uint16_t* pixels, int32_t width, int32_t height, const uint8_t color[4]) {
    if (pixels == nullptr || color == nullptr) return 1;
    CpyFillDesc d{surface(pitch, pixels, width, height), 0, 0, width, height, {color[0], color[1], color[2], color[3]}};
    return (cpygl_IsOpen() ? cpygl_FillRect(&d) : cpygl_SwFillRect(&d)) == 0 ? 0 : 1;
}

// Both surfaces get the size of the rectangle and start at (0, 0). To copy part of a larger
// picture, the caller passes the address of the part's first pixel with the full pitch.
int PORT_CopySurface(uint32_t dstPitch, uint16_t* dst, uint32_t srcPitch, const uint16_t* src, int32_t width,
                     int32_t height, uint8_t flushSource) {
    if (dst == nullptr || src == nullptr) return 1;
    CpyBlitDesc d{surface(dstPitch, dst, width, height), 0, 0, {0, 0}, surface(srcPitch, src, width, height), 0, 0,
                  width, height, CPY_KIND_COPY, 255, flushSource};
    return blit(&d);
}

int PORT_BlendSurface(uint32_t dstPitch, uint16_t* dst, uint32_t srcPitch, const uint16_t* src, int32_t width,
                      int32_t height, uint8_t opacity, uint8_t flushSource) {
    if (dst == nullptr || src == nullptr) return 1;
    CpyBlitDesc d{surface(dstPitch, dst, width, height), 0, 0, {0, 0}, surface(srcPitch, src, width, height), 0, 0,
                  width, height, CPY_KIND_BLEND, opacity, flushSource};
    // An opacity below 255 scales each source pixel's own opacity and does not replace it.
    return blit(&d);
}

int PORT_PlayerStart() { return 0; }
int PORT_PlayerStop(int value) { return value; }
