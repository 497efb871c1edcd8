// The decompressor through /dev/ldec (pinned user pages) and the kernel's decompression
// framework, on raw deflate data.
#include <zlib.h>

#include "drivers/corehub2/ldec.h"
#include "drivers/corehub2/tests/flash_fixture.h"
#include "platform/klib/decompress.h"
#include "platform/klib/slab.h"

namespace flash_test {
namespace {

std::vector<uint8_t> deflate_raw(const std::vector<uint8_t>& in) {
    z_stream z{};
    EXPECT_EQ(deflateInit2(&z, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY), Z_OK);
    std::vector<uint8_t> out(deflateBound(&z, in.size()) + 16);
    z.next_in = const_cast<uint8_t*>(in.data());
    z.avail_in = static_cast<uInt>(in.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

std::vector<uint8_t> text(size_t n, uint32_t seed) {
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>("flash and lens "[(i + seed) % 15] + (i / 977) % 3);
    return v;
}

class Ldec : public Flash {
protected:
    void SetUp() override {
        start(small_flash(), true, "debug_flag=0");
        fd_ = open_node("/dev/ldec");
    }
    void TearDown() override {
        posix::close(fd_);
        Flash::TearDown();
    }

    // Decompresses into `dst` (dstlen bytes); the ioctl's result.
    int run(const std::vector<uint8_t>& packed, uint8_t* dst, int dstlen) {
        ldec_arg a{packed.data(), static_cast<int32_t>(packed.size()), dst, dstlen};
        return posix::ioctl(fd_, LDEC_IOC_DECOMPRESS, &a);
    }

    std::string proc() {
        int fd = posix::open("/proc/ldec", O_RDONLY);
        char t[256] = {};
        posix::read(fd, t, sizeof t - 1);
        posix::close(fd);
        return t;
    }

    int fd_ = -1;
};

TEST_F(Ldec, TheLastBytesShortOfAnOutputUnitComeFromTheEngineWindow) {
    struct Case {
        size_t length;
        uint64_t dma;  // bytes moved by the output channel
    } cases[] = {{100, 96}, {4096, 4096}, {640, 640}, {20000, 20000 - 20000 % 32}};
    for (const Case& c : cases) {
        std::vector<uint8_t> plain = text(c.length, 3);
        std::vector<uint8_t> packed = deflate_raw(plain);
        alignas(64) static uint8_t out[32768];
        std::memset(out, 0, sizeof out);
        uint64_t before = sim::dmac::channel_bytes(3);
        ASSERT_EQ(run(packed, out, static_cast<int>(c.length)), 0) << c.length;
        EXPECT_EQ(std::vector<uint8_t>(out, out + c.length), plain) << c.length;
        EXPECT_EQ(sim::dmac::channel_bytes(3) - before, c.dma) << c.length;
    }
    EXPECT_NE(proc().find("mode: 0x0020200f"), std::string::npos);
}

TEST_F(Ldec, AnUnalignedDestinationSwitchesToByteUnitsAndBack) {
    std::vector<uint8_t> plain = text(12001, 5);  // full pages of byte items on the way
    std::vector<uint8_t> packed = deflate_raw(plain);
    std::vector<uint8_t> buffer(16384 + 8);
    uint8_t* odd = buffer.data() + ((4096 - (reinterpret_cast<uintptr_t>(buffer.data()) & 4095)) & 4095) + 1;
    ASSERT_EQ(run(packed, odd, static_cast<int>(plain.size())), 0);
    EXPECT_EQ(std::vector<uint8_t>(odd, odd + plain.size()), plain);
    EXPECT_NE(proc().find("mode: 0x0010100f"), std::string::npos);
    alignas(64) static uint8_t out[12032];
    ASSERT_EQ(run(packed, out, static_cast<int>(plain.size())), 0);
    EXPECT_EQ(std::vector<uint8_t>(out, out + plain.size()), plain);
    EXPECT_NE(proc().find("mode: 0x0020200f"), std::string::npos);
}

TEST_F(Ldec, ASilentEngineTimesOutAfterThreeSecondsAndTheNextTransferWorks) {
    std::vector<uint8_t> plain = text(2048, 7);
    std::vector<uint8_t> packed = deflate_raw(plain);
    alignas(64) static uint8_t out[2048];
    sim::ldec::silence(1);
    int64_t t0 = sys::monotonic_ns();
    errno = 0;
    EXPECT_EQ(run(packed, out, 2048), -1);
    EXPECT_EQ(errno, EIO);
    int64_t waited = sys::monotonic_ns() - t0;
    EXPECT_GE(waited, 3000 * kMs);
    EXPECT_LT(waited, 3200 * kMs);
    EXPECT_TRUE(printk_has("LDEC: ldec_wait_until_done: timeout (done = 0)"));
    EXPECT_TRUE(printk_has("<3>LDEC: WRCTRL:"));
    ASSERT_EQ(run(packed, out, 2048), 0);
    EXPECT_EQ(std::vector<uint8_t>(out, out + 2048), plain);
}

TEST_F(Ldec, BadRequestsGetTheirErrors) {
    alignas(64) static uint8_t out[256];
    std::vector<uint8_t> packed = deflate_raw(text(256, 1));
    struct Case {
        int32_t srclen;
        int32_t dstlen;
        int error;
    } cases[] = {{0, 256, EINVAL}, {static_cast<int32_t>(packed.size()), 0, EINVAL}};
    for (const Case& c : cases) {
        ldec_arg a{packed.data(), c.srclen, out, c.dstlen};
        errno = 0;
        EXPECT_EQ(posix::ioctl(fd_, LDEC_IOC_DECOMPRESS, &a), -1);
        EXPECT_EQ(errno, c.error);
    }
    errno = 0;
    EXPECT_EQ(posix::ioctl(fd_, 0x80046C02, out), -1);
    EXPECT_EQ(errno, ENOTTY);
    std::vector<uint8_t> broken(64, 0xFF);  // not a deflate stream
    EXPECT_EQ(run(broken, out, 256), -1);
    EXPECT_EQ(errno, EIO);
    ASSERT_EQ(run(packed, out, 256), 0);  // the engine was reset
}

TEST_F(Ldec, KernelCallersDecompressBuffersOfMoreThan4095Words) {
    std::vector<uint8_t> plain = text(40000, 9);
    std::vector<uint8_t> packed = deflate_raw(plain);
    auto* src = static_cast<uint8_t*>(kmalloc(packed.size(), GFP_KERNEL | GFP_DMA));
    auto* dst = static_cast<uint8_t*>(kmalloc(plain.size(), GFP_KERNEL | GFP_DMA));
    ASSERT_NE(src, nullptr);
    ASSERT_NE(dst, nullptr);
    std::memcpy(src, packed.data(), packed.size());
    EXPECT_EQ(decompress(LDEC_DECOMPRESS_TYPE, dst, static_cast<int>(plain.size()), src, static_cast<int>(packed.size())),
              static_cast<int>(plain.size()));
    EXPECT_EQ(std::vector<uint8_t>(dst, dst + plain.size()), plain);
    kfree(src);
    kfree(dst);
}

}  // namespace
}  // namespace flash_test
