// The recording write unit on a card, one table of units: what each CMD_WRITE writes,
// reports and keeps back, and the file it leaves.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "fs/fsys/tests/fsys_fixture.h"
#include "mpr/dfs/fs_exclusive.h"
#include "mpr/dfs/tests/dfs_fixture.h"
#include "mpr/filter/write/base/plain_movie_writer_filter.h"
#include "mpr/filter/write/base/tests/movie_writer_fixture.h"
#include "mpr/filter/write/base/register_avi_thumbnail/base/base_register_avi_thumbnail.h"
#include "mpr/filter/write/base/file_creator/base/base_file_creator.h"
#include "mpr/filter/write/base/write_recording_unit/write_recording_unit.h"
#include "sim/testkit/testkit.h"

namespace {

constexpr UInt32 kRing = 4u << 20;
constexpr int kWaitMs = 20000;

struct Step {
    UInt32 unitBytes;  // appended to the ring before the command
    bool last;
    bool remainAll;    // SetWriteRemainAll instead of SetWriteParam
    UInt32 written;    // reported
    UInt32 remain;     // GetRemainWriteSize after
};

struct Case {
    const char* name;
    UInt32 block, align;
    bool underAlignment;
    UInt32 startSize, startNum;
    UInt32 readOffset;  // of the ring before the first unit (skipped bytes lie before it)
    std::vector<Step> steps;
    UInt32 fileBytes;   // the file's length at the end
};

class WriteUnitTable : public dfstest::CardTest {};

}  // namespace

TEST_F(WriteUnitTable, WritesKeepsAndSkipsByTheTable) {
    StartCard("wru-table", 32, 64);
    dfs_If* dfs = MountedClient();
    ASSERT_EQ(FsExclusive::SetDfsInstance(dfs), 0u);
    const UInt32 K = 1024;
    const std::vector<Case> cases = {
        {"one and a half alignment units, not last", 4 * K, K, true, 0, 0, 0,
         {{1536, false, false, 1024, 512}}, 1024},
        {"below the alignment, not last", 4 * K, K, true, 0, 0, 0, {{512, false, false, 0, 512}}, 0},
        {"held back below the start size", 64 * K, 16 * K, true, 1024 * K, 20, 0,
         {{100 * K, false, false, 0, 100 * K}, {100 * K, false, false, 0, 200 * K}, {100 * K, false, false, 0, 300 * K},
          {100 * K, false, false, 0, 400 * K}, {100 * K, false, false, 0, 500 * K}, {100 * K, false, false, 0, 600 * K},
          {100 * K, false, false, 0, 700 * K}, {100 * K, false, false, 0, 800 * K}, {100 * K, false, false, 0, 900 * K},
          {100 * K, false, false, 0, 1000 * K}, {100 * K, false, false, 1088 * K, 12 * K}},
         1088 * K},
        {"last unit of 3.5 blocks at quarter-block alignment", 4 * K, K, true, 0, 0, 0,
         {{14 * K, true, false, 14 * K, 0}}, 14 * K},
        {"unaligned tail of a last unit", 4 * K, K, true, 0, 0, 0, {{5000, true, false, 5000, 0}}, 5000},
        {"remain-all of 100 bytes, written", 4 * K, 512, true, 0, 0, 0,
         {{100, false, false, 0, 100}, {0, false, true, 100, 0}}, 100},
        {"remain-all of 100 bytes, skipped", 4 * K, 512, false, 0, 0, 0,
         {{100, false, false, 0, 100}, {0, false, true, 0, 0}}, 0},
        {"read offset 100 past a boundary", 4 * K, 512, true, 0, 0, 100, {{1024, true, false, 1024, 0}}, 1024},
    };
    UInt8* ring = static_cast<UInt8*>(std::aligned_alloc(4096, kRing));
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RingBuffer buffer(ring, kRing);
        WriteRecordingUnit::WriteRecordingUnitInitParam init{&buffer, c.block, c.align, c.underAlignment, 4, 0,
                                                            c.startSize, c.startNum};
        WriteRecordingUnit unit(&init, 0x14);
        MovieWriterEvents events;
        unit.SetCallback(0, &MovieWriterEvents::Receive, &events);
        std::string path = "\\WRU" + std::to_string(++n) + ".BIN";
        UInt32 handle = 0;
        ASSERT_EQ(dfs->Open(path.c_str(), 0x46, &handle), 0u);
        std::vector<UInt8> stream = fsystest::pattern(2u << 20, static_cast<UInt32>(n));
        UInt32 put = 0;
        if (c.readOffset != 0) {
            // Bytes before the boundary are skipped: a read offset 100 past 0 skips 412.
            buffer.SetWriteSize(c.readOffset);
            buffer.SetReadSize(c.readOffset);
            UInt32 skip = (c.align - c.readOffset % c.align) % c.align;
            std::memset(ring + c.readOffset, 0xAA, skip);
            buffer.SetWriteSize(skip);
        }
        std::string expected;
        for (size_t i = 0; i < c.steps.size(); ++i) {
            const Step& s = c.steps[i];
            std::memcpy(buffer.GetWritePointer(), stream.data() + put, s.unitBytes);
            buffer.SetWriteSize(s.unitBytes);
            put += s.unitBytes;
            if (s.remainAll) {
                ASSERT_EQ(unit.SetWriteRemainAll(), 0u);
            } else {
                ASSERT_EQ(unit.SetWriteParam(nullptr, s.unitBytes, i == 0, s.last, dfs,
                                             reinterpret_cast<void*>(static_cast<uintptr_t>(handle)), nullptr, nullptr, 0),
                          0u);
            }
            ASSERT_EQ(unit.Control(WriteRecordingUnit::CMD_WRITE), 0u);
            ASSERT_TRUE(events.WaitFor(WriteRecordingUnit::CMD_WRITE, static_cast<UInt32>(i + 1), kWaitMs));
            MovieWriterEvents::Record r = events.Get(WriteRecordingUnit::CMD_WRITE, static_cast<UInt32>(i));
            EXPECT_EQ(r.word0, 0u) << "step " << i;
            EXPECT_EQ(r.word1, s.written) << "step " << i;
            EXPECT_EQ(unit.GetRemainWriteSize(), s.remain) << "step " << i;
        }
        EXPECT_EQ(unit.SetWriteRemainAll(), c.steps.back().remain == 0 ? 0x56001007u : 0u) << "nothing left";
        EXPECT_EQ(FsExclusive::GetStatus(dfs), 0u) << "the movie bit goes with the command";
        ASSERT_EQ(dfs->Close(handle, 0), 0u);
        std::string file = dfstest::ReadCardFile(dfs, path.c_str());
        EXPECT_EQ(file.size(), c.fileBytes);
        EXPECT_TRUE(file == std::string(stream.begin(), stream.begin() + c.fileBytes)) << "the stream's own bytes";
    }
    std::free(ring);
    FsExclusive::ClearDfsInstance(dfs);
    std::string out;
    EXPECT_EQ(fsystest::fsck(m_image, false, &out), 0) << out;
}

TEST_F(WriteUnitTable, MediumErrorReportsTheBytesBeforeIt) {
    StartCard("wru-error", 32, 64);
    dfs_If* dfs = MountedClient();
    UInt8* ring = static_cast<UInt8*>(std::aligned_alloc(4096, kRing));
    RingBuffer buffer(ring, kRing);
    WriteRecordingUnit::WriteRecordingUnitInitParam init{&buffer, 64 * 1024, 4096, true, 1, 0, 0, 0};
    WriteRecordingUnit unit(&init, 0x14);
    MovieWriterEvents events;
    unit.SetCallback(0, &MovieWriterEvents::Receive, &events);
    UInt32 handle = 0;
    ASSERT_EQ(dfs->Open("\\ERR.BIN", 0x46, &handle), 0u);
    std::memset(ring, 0x5A, 1u << 20);
    buffer.SetWriteSize(1u << 20);
    // The first 64 KiB reach the card, then every write fails.
    ASSERT_EQ(unit.SetWriteParam(nullptr, 64 * 1024, true, false, dfs, reinterpret_cast<void*>(uintptr_t{handle}), nullptr,
                                 nullptr, 0),
              0u);
    ASSERT_EQ(unit.Control(WriteRecordingUnit::CMD_WRITE), 0u);
    ASSERT_TRUE(events.WaitFor(WriteRecordingUnit::CMD_WRITE, 1, kWaitMs));
    EXPECT_EQ(events.Get(WriteRecordingUnit::CMD_WRITE, 0).word1, 65536u);
    sim::cardslot_fail(sim::CardKind::Vx, true, 0, 0x7fffffff, false, false);
    ASSERT_EQ(unit.SetWriteParam(nullptr, 256 * 1024, false, true, dfs, reinterpret_cast<void*>(uintptr_t{handle}), nullptr,
                                 nullptr, 0),
              0u);
    ASSERT_EQ(unit.Control(WriteRecordingUnit::CMD_WRITE), 0u);
    ASSERT_TRUE(events.WaitFor(WriteRecordingUnit::CMD_WRITE, 2, kWaitMs));
    MovieWriterEvents::Record r = events.Get(WriteRecordingUnit::CMD_WRITE, 1);
    EXPECT_NE(r.word0, 0u);
    EXPECT_TRUE((r.word0 >= 0x56001101 && r.word0 <= 0x56001104) || (r.word0 >= 0x56001201 && r.word0 <= 0x56001205) ||
                r.word0 == 0x56001008)
        << std::hex << r.word0;
    EXPECT_EQ(r.word1 % 65536, 0u) << "whole blocks before the failure";
    EXPECT_EQ(unit.GetRemainWriteSize(), 256u * 1024 - r.word1) << "the unwritten rest stays counted";
    sim::cardslot_fail(sim::CardKind::Vx, true, 0, 0, false, false);
    dfs->Close(handle, 1);
    std::free(ring);
}

TEST_F(WriteUnitTable, WriteAndFlushFollowsTheInterval) {
    // Each command writes two blocks; the last write of every interval-th command that wrote
    // is a write-and-flush, and so is that of a last unit. Interval 1: every command.
    StartCard("wru-interval", 32, 64);
    dfs_If* dfs = MountedClient();
    UInt8* ring = static_cast<UInt8*>(std::aligned_alloc(4096, kRing));
    const UInt32 block = 8192;
    struct Row {
        UInt32 interval;
        std::vector<std::string> calls;  // per command; the fifth is the last unit
    };
    const std::vector<Row> rows = {
        {1, {"WF", "WF", "WF", "WF", "WF"}},
        {3, {"WW", "WW", "WF", "WW", "WF"}},
        {4, {"WW", "WW", "WW", "WF", "WF"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.interval);
        RingBuffer buffer(ring, kRing);
        WriteRecordingUnit::WriteRecordingUnitInitParam init{&buffer, block, 4096, true, row.interval, 0, 0, 0};
        WriteRecordingUnit unit(&init, 0x14);
        MovieWriterEvents events;
        unit.SetCallback(0, &MovieWriterEvents::Receive, &events);
        std::string path = "\\WRUI" + std::to_string(row.interval) + ".BIN";
        UInt32 handle = 0;
        ASSERT_EQ(dfs->Open(path.c_str(), 0x46, &handle), 0u);
        movwtest::DfsCallSpy spy(dfs);
        for (UInt32 i = 0; i < row.calls.size(); ++i) {
            std::memset(buffer.GetWritePointer(), static_cast<int>(i + 1), 2 * block);
            buffer.SetWriteSize(2 * block);
            ASSERT_EQ(unit.SetWriteParam(nullptr, 2 * block, i == 0, i + 1 == row.calls.size(), dfs,
                                         reinterpret_cast<void*>(uintptr_t{handle}), nullptr, nullptr, 0),
                      0u);
            ASSERT_EQ(unit.Control(WriteRecordingUnit::CMD_WRITE), 0u);
            ASSERT_TRUE(events.WaitFor(WriteRecordingUnit::CMD_WRITE, i + 1, kWaitMs));
            EXPECT_EQ(events.Get(WriteRecordingUnit::CMD_WRITE, i).word1, 2 * block);
            EXPECT_EQ(spy.Take(), row.calls[i]) << "command " << i + 1;
        }
        ASSERT_EQ(dfs->Close(handle, 0), 0u);
        EXPECT_EQ(dfstest::ReadCardFile(dfs, path.c_str()).size(), 10u * block);
    }
    std::free(ring);
    std::string out;
    EXPECT_EQ(fsystest::fsck(m_image, false, &out), 0) << out;
}

TEST(MovieWriterCodes, FileSystemCodesMapIntoTheWriteUnitsFamily) {
    const UInt32 rows[][2] = {{0x0E200001, 0x56001101}, {0x0E400002, 0x56001102}, {0x0E800007, 0x56001103},
                              {0x0E800006, 0x56001104}, {0x0E900001, 0x56001201}, {0x0EF0000E, 0x56001202},
                              {0x0EF0000F, 0x56001203}, {0x0EF00010, 0x56001204}, {0x0EF00011, 0x56001205},
                              {0x0EF00008, 0x56001008}, {0, 0}};
    for (const auto& row : rows) EXPECT_EQ(WriteRecordingUnit::MapDfsError(row[0], 0x56001008), row[1]) << std::hex << row[0];
}

class MovieWriterSubThreads : public ::testing::Test {
protected:
    void SetUp() override { testkit::fresh_machine("movw-subthreads"); }
    sys::AttachThread m_attached;
};

TEST_F(MovieWriterSubThreads, RegistrationAndFileCreatorProtocols) {
    MovieWriterEvents events;
    {
        BaseRegisterAviThumbnail rat(0x3D);
        rat.SetCallback(1, &MovieWriterEvents::Receive, &events);
        ASSERT_EQ(rat.Control(BaseRegisterAviThumbnail::CMD_REGISTER), 0u);
        ASSERT_TRUE(events.WaitFor(BaseRegisterAviThumbnail::CMD_REGISTER, 1, kWaitMs));
        EXPECT_EQ(events.Get(BaseRegisterAviThumbnail::CMD_REGISTER, 0).word0, 0x56003103u) << "no parameters";
        BaseRegisterAviThumbnail::REGISTER_PARAM param{};
        param.registerType = 1;
        ASSERT_EQ(rat.SetRegisterParam(&param), 0u);
        ASSERT_EQ(rat.Control(BaseRegisterAviThumbnail::CMD_REGISTER), 0u);
        ASSERT_EQ(rat.Control(BaseRegisterAviThumbnail::CMD_REGISTER), 0u);
        ASSERT_TRUE(events.WaitFor(BaseRegisterAviThumbnail::CMD_REGISTER, 3, kWaitMs));
        EXPECT_EQ(events.Get(BaseRegisterAviThumbnail::CMD_REGISTER, 1).word0, 0u) << "the base registers nothing";
        EXPECT_EQ(events.Get(BaseRegisterAviThumbnail::CMD_REGISTER, 2).word0, 0u) << "the stored parameters again";
        BaseRegisterAviThumbnail::INIT_PARAM init{0};
        rat.Init(&init);
        EXPECT_FALSE(rat.HasRegisterParam());
        ASSERT_EQ(rat.Control(0x1777), 0u);
        ASSERT_TRUE(events.WaitFor(0x1777, 1, kWaitMs));
        EXPECT_EQ(events.Get(0x1777, 0).word0, 0x56003105u);
    }
    {
        BaseFileCreator creator(0x50);
        MovieWriterEvents fc;
        creator.SetCallback(2, &MovieWriterEvents::Receive, &fc);
        for (UInt32 cmd : {UInt32{BaseFileCreator::CMD_OPEN_REC_FILE}, UInt32{BaseFileCreator::CMD_CHANGE_REC_FILE},
                           UInt32{BaseFileCreator::CMD_MOVIE_REC_READY}, 0x1009u}) {
            ASSERT_EQ(creator.Control(cmd), 0u);
            ASSERT_TRUE(fc.WaitFor(cmd, 1, kWaitMs)) << std::hex << cmd;
            EXPECT_EQ(fc.Get(cmd, 0).word0, cmd == 0x1009u ? 0x56004103u : 0x56004105u) << std::hex << cmd;
        }
        EXPECT_EQ(creator.GetState(), BaseFileCreator::STATE_STOP);
    }
}
