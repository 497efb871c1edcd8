// The payload objects on their own, through a loopback channel table.
#include <fcntl.h>
#include <gtest/gtest.h>

#include <fstream>

#include "libs/hostlink/hostlink_internal.h"
#include "platform/sys/sys.h"
#include "sim/testkit/testkit.h"

namespace {

int loop_io(vsrif_handle_t*, unsigned char*, unsigned count, const vsrif_channel_t*) { return static_cast<int>(count); }
const vsrif_channel_t kLoopChannel = {loop_io, loop_io, loop_io, loop_io};

class VarselPacketData : public ::testing::Test {
protected:
    void SetUp() override {
        testkit::fresh_machine("hl-data");
    }
    void TearDown() override { g_varsel_active_channel = nullptr; }
};

}  // namespace

TEST_F(VarselPacketData, MemoryDataHealthAndSizes) {
    EXPECT_TRUE(MemoryData(VarselIfReceive, nullptr, 0, nullptr).IsHealthy());
    EXPECT_EQ(MemoryData(VarselIfReceive, nullptr, 0, nullptr).GetBufferSize(), 0u);
    EXPECT_FALSE(MemoryData(VarselIfReceive, nullptr, 5, nullptr).IsHealthy());
    EXPECT_EQ(MemoryData(VarselIfReceive, nullptr, 5, nullptr).GetBufferSize(), 0u);
    EXPECT_TRUE(MemoryData(VarselIfRcvPhys, nullptr, 5, nullptr).IsHealthy());
    std::vector<uint8_t> area(4096);
    MemoryData receive(VarselIfReceive, area.data(), 4096, nullptr);
    receive.Advance(100);
    EXPECT_EQ(receive.GetSize(), 100u);
    EXPECT_EQ(receive.GetCapacity(), 4096u);
    MemoryData send(VarselIfSend, area.data(), 4096, nullptr);
    send.Advance(100);
    EXPECT_EQ(send.GetSize(), 4096u);
    EXPECT_EQ(send.GetBufferSize(), 3996u);
}

TEST_F(VarselPacketData, PutCountsInTheSizeAndLeavesLessForTheChannel) {
    std::vector<uint8_t> area(28);
    MemoryData data(VarselIfReceive, area.data(), 28, nullptr);
    data.Put(BackupOperation{1, 2, 16});
    EXPECT_EQ(data.GetSize(), 12u);
    EXPECT_EQ(data.GetBufferSize(), 16u);
    EXPECT_EQ(area[0], 1);
    EXPECT_EQ(area[4], 2);
    // A record that does not fit is not written past the area.
    MemoryData small(VarselIfReceive, area.data(), 8, nullptr);
    small.Put(BackupOperation{9, 9, 9});
    EXPECT_EQ(small.GetSize(), 0u);
}

TEST_F(VarselPacketData, ReleaseRunsTheDeallocatorOnce) {
    static int s_freed = 0;
    s_freed = 0;
    {
        MemoryData data(VarselIfSend, static_cast<uint8_t*>(std::malloc(10)), 10, [](void* p) {
            ++s_freed;
            std::free(p);
        });
        data.Release();
        EXPECT_EQ(data.Begin(), nullptr);
    }
    EXPECT_EQ(s_freed, 1);
}

TEST_F(VarselPacketData, AFileIsReadInChunksOfItsStagingBuffer) {
    {
        std::ofstream out(sys::host_path("/tmp/seventy.bin", true), std::ios::binary);
        for (int i = 0; i < 70000; ++i) out.put(static_cast<char>(i % 253));
    }
    ReadDeviceData data("/tmp/seventy.bin", O_RDONLY, 32768);
    ASSERT_TRUE(data.IsHealthy());
    EXPECT_EQ(data.GetSize(), 70000u);
    std::vector<uint32_t> pieces;
    uint32_t offset = 0;
    bool in_order = true;
    while (data.GetBufferSize() != 0) {
        const uint32_t n = data.GetBufferSize();
        for (uint32_t i = 0; i < n; ++i) in_order &= data.GetBuffer()[i] == static_cast<uint8_t>((offset + i) % 253);
        pieces.push_back(n);
        offset += n;
        ASSERT_TRUE(data.Advance(n));
    }
    EXPECT_EQ(pieces, (std::vector<uint32_t>{32768, 32768, 4464}));
    EXPECT_TRUE(in_order);
    EXPECT_FALSE(ReadDeviceData("/tmp/missing.bin", O_RDONLY, 32768).IsHealthy());
}

TEST_F(VarselPacketData, AWriteWhoseOpenFailedDropsEveryByte) {
    g_varsel_active_channel = &kLoopChannel;
    WriteDeviceData data("/tmp/../../outside", O_WRONLY | O_CREAT, 32768);
    EXPECT_FALSE(data.IsHealthy());
    EXPECT_TRUE(Serialize(&data, 100000));
    EXPECT_EQ(data.GetSize(), 0u);

    WriteDeviceData file("/tmp/written.bin", O_WRONLY | O_CREAT | O_TRUNC, 32768);
    ASSERT_TRUE(file.IsHealthy());
    EXPECT_TRUE(Serialize(&file, 70000));
    EXPECT_EQ(file.GetSize(), 70000u);
}

TEST_F(VarselPacketData, WithoutAChannelEveryFunctionAnswersNoChannel) {
    g_varsel_active_channel = nullptr;
    unsigned char byte = 0;
    testing::internal::CaptureStdout();
    EXPECT_EQ(VarselIfReceive(&byte, 1), kVarselNoChannel);
    EXPECT_EQ(VarselIfSend(&byte, 1), kVarselNoChannel);
    EXPECT_EQ(VarselIfRcvPhys(&byte, 1), kVarselNoChannel);
    EXPECT_EQ(VarselIfSndPhys(&byte, 1), kVarselNoChannel);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("[usb_handle_data] : vsrif object is NULL"), std::string::npos);
    g_varsel_active_channel = &kLoopChannel;
    std::vector<uint8_t> big(100000);
    NumberOfBytesReceived = 0;
    EXPECT_EQ(VarselIfSend(big.data(), 100000), 32768);
    EXPECT_EQ(VarselIfReceive(big.data(), 100000), 32768);
    EXPECT_EQ(NumberOfBytesReceived.load(), 32768u);
}
