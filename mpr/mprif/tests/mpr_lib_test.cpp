// The media core library's still encoding on memory over the codec driver and the simulated
// codec: a 160 x 120 picture in RAM encoded near its target into a buffer that djpeg reads,
// the refusals before the codec starts, and the ends that are not a completion.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "mpr/codec/codec_device.h"
#include "mpr/codec/codec_drv.h"
#include "mpr/memlib/mem_info.h"
#include "mpr/mprif/mpr_lib.h"
#include "platform/hw/hw.h"
#include "platform/sys/sys.h"
#include "sim/avcodec/avcodec.h"
#include "sim/testkit/testkit.h"

namespace {

constexpr UInt32 kCommPhys = 0x16000000;     // area 5
constexpr UInt32 kInfoPhys = 0x16001000;     // area 6
constexpr UInt32 kPayloadPhys = 0x16002000;  // area 7
constexpr UInt32 kSourcePhys = 0x16100000;
constexpr UInt32 kDestPhys = 0x16200000;
constexpr UInt32 kDestSize = 0x4000;

void set_area(UInt32 id, UInt32 phys, UInt32 size) {
    MemAreaInfo& a = MemInfo::m_fixedArea[id];
    a = MemAreaInfo{hw::ram_ptr(phys, size), phys, size, 0, 0};
    a.offset = static_cast<Int64>(reinterpret_cast<uintptr_t>(a.logical)) - phys;
}

size_t resize_requests() {
    size_t n = 0;
    for (const sim::AvcodecCommand& c : sim::avcodec_commands())
        if (c.request == avcodec::kStillResizeEnc) ++n;
    return n;
}

class MprLibStill : public ::testing::Test {
protected:
    void SetUp() override {
        testkit::fresh_machine("mpr-lib-still");
        set_area(5, kCommPhys, 0x100);
        set_area(6, kInfoPhys, 0x100);
        set_area(7, kPayloadPhys, 0x10000);
        CodecDrv::Open();
        ASSERT_EQ(CodecDrv::GetErrCd(), 0u);
        // A YCbCr 4:2:2 picture: a luma ramp with two colour bands.
        auto* pixels = static_cast<UInt8*>(hw::ram_ptr(kSourcePhys, 160 * 120 * 2));
        for (UInt32 y = 0; y < 120; ++y) {
            for (UInt32 x = 0; x < 160; x += 2) {
                UInt8* p = pixels + (y * 160 + x) * 2;
                p[0] = static_cast<UInt8>(x + y);
                p[1] = y < 60 ? 90 : 160;
                p[2] = static_cast<UInt8>(x + y + 1);
                p[3] = y < 60 ? 200 : 60;
            }
        }
        std::memset(hw::ram_ptr(kDestPhys, kDestSize), 0, kDestSize);
    }
    void TearDown() override {
        CodecDrv::Close();
        for (UInt32 id : {5u, 6u, 7u}) MemInfo::m_fixedArea[id] = MemAreaInfo{};
    }
    MprLib_EncodeStillParam Param(UInt32 target, UInt32 bufferSize = kDestSize) {
        return MprLib_EncodeStillParam{kSourcePhys, 160, 120, 160, 120, target, kDestPhys, bufferSize, &m_offset,
                                       &m_size};
    }

    sys::AttachThread m_attached;
    UInt32 m_offset = 0xFFFFFFFF;
    UInt32 m_size = 0xFFFFFFFF;
};

}  // namespace

TEST_F(MprLibStill, APictureInMemoryIsEncodedNearItsTargetAndDjpegReadsIt) {
    for (UInt32 target : {11776u, 11777u}) {  // 11,777 only warns
        m_offset = m_size = 0xFFFFFFFF;
        MprLib_EncodeStillParam p = Param(target);
        ASSERT_EQ(MprLib_EncodeStillOnMemory(&p), MPR::ER_OK) << target;
        EXPECT_EQ(CodecDrv::GetIntHandler(), nullptr) << "the handler is removed after the encoding";
        ASSERT_GT(m_size, 0u);
        ASSERT_LE(m_offset + m_size, kDestSize);
        EXPECT_LE(m_size, target);
        const UInt8* jpeg = static_cast<const UInt8*>(hw::ram_ptr(kDestPhys + m_offset, m_size));
        ASSERT_EQ(jpeg[0], 0xFF);
        ASSERT_EQ(jpeg[1], 0xD8);
        if (std::system("command -v djpeg >/dev/null 2>&1") != 0) continue;
        std::string file = testkit::root() + "/thumb.jpg";
        std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(jpeg), m_size);
        std::string cmd = "djpeg -pnm " + file + " | head -c 16";
        FILE* pipe = popen(cmd.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        char head[17] = {};
        size_t got = std::fread(head, 1, 16, pipe);
        pclose(pipe);
        EXPECT_EQ(std::string(head, got).rfind("P6\n160 120\n", 0), 0u) << std::string(head, got);
    }
}

TEST_F(MprLibStill, RefusalsAndEndsThatAreNoCompletion) {
    MprLib_EncodeStillParam small = Param(11776, 11775);
    EXPECT_EQ(MprLib_EncodeStillOnMemory(&small), MPR::ER_INVALID_PARAM) << "the encoder would overrun the buffer";
    EXPECT_EQ(resize_requests(), 0u) << "nothing sent";
    EXPECT_EQ(MprLib_EncodeStillOnMemory(nullptr), MPR::ER_INVALID_PARAM);

    // A codec error with the completion: 26, the results untouched.
    sim::avcodec_fault_status(avcodec::kStillResizeEnc, 0x80000001);
    MprLib_EncodeStillParam p = Param(11776);
    EXPECT_EQ(MprLib_EncodeStillOnMemory(&p), MPR::ER_FAILED);
    EXPECT_EQ(m_size, 0xFFFFFFFFu);

    // Factor 20 instead of the completion: 8.
    sim::avcodec_fault_drop(avcodec::kStillResizeEnc);
    sys::ThreadHandle other = nullptr;
    sys::ThreadAttr attr;
    attr.name = "late20";
    ASSERT_EQ(sys::thread_create(
                  &other, attr,
                  [](void*) -> void* {
                      sys::sleep_ns(50'000'000);
                      MprLibCore::EventHandler(20, 0);
                      return nullptr;
                  },
                  nullptr),
              0);
    EXPECT_EQ(MprLib_EncodeStillOnMemory(&p), MPR::ER_INTERNAL);
    sys::thread_join(other);
    EXPECT_EQ(CodecDrv::GetIntHandler(), nullptr);

    // No completion at all: the wait ends, 8, the handler removed.
    sim::avcodec_fault_drop(avcodec::kStillResizeEnc);
    EXPECT_EQ(MprLib_EncodeStillOnMemory(&p), MPR::ER_INTERNAL);
    EXPECT_EQ(CodecDrv::GetIntHandler(), nullptr);
    EXPECT_EQ(m_size, 0xFFFFFFFFu);
}
