// The playback descriptors: the medium's services taken from its manager once, the 24
// movie-playback areas picked out of the stream-buffer table, and their console dumps.
#include <gtest/gtest.h>

#include <string>

#include "mpr/mmgr/mmgr.h"
#include "mpr/player/play_media_info.h"
#include "mpr/player/player.h"
#include "sim/testkit/testkit.h"

namespace play_media_info_test {

// A manager whose services are addresses the test owns (only compared, never used).
class ServiceMMgr : public MMgr {
public:
    MMgrGlobal::ErrCd SetCallbackFunc(MMgrCallbackFunc, unsigned long, void*) override { return MMgrGlobal::ER_OK; }
    MMgrGlobal::ErrCd ClearCallbackFunc() override { return MMgrGlobal::ER_OK; }
    MMgrGlobal::ErrCd SetFeaCallbackFunc(MMgrCallbackFunc, unsigned long, void*) override { return MMgrGlobal::ER_OK; }
    MMgrGlobal::ErrCd ClearFeaCallbackFunc() override { return MMgrGlobal::ER_OK; }
    void* GetDfsIf() override { return dfs; }
    DriveMonitor* GetDriveMonitor() const override { return reinterpret_cast<DriveMonitor*>(monitor); }
    void* GetBgmIfo() override { return bgm; }
    // Two levels of pointer, so a DCF can be lacking in two ways: this returns null, or it returns
    // an address whose content is null. The first test uses the second way.
    void** GetDcf() override { return dcf; }

    void* dfs = nullptr;
    void* monitor = nullptr;
    void* bgm = nullptr;
    void** dcf = nullptr;
};

// The tests look for messages on the console, so the error message flag is forced on for each of
// them. The flag is static and outlives the fixture, so its old value is saved before the change
// and put back in TearDown; otherwise later tests in the same process would inherit it.
class PlayDescriptors : public ::testing::Test {
protected:
    void SetUp() override {
        testkit::fresh_machine("mpr-play-media-info");
        m_savedErr = PlayerMcmd::ErrMsgFlag;
        PlayerMcmd::ErrMsgFlag = true;
    }
    void TearDown() override { PlayerMcmd::ErrMsgFlag = m_savedErr; }

private:
    bool m_savedErr = true;
};

TEST_F(PlayDescriptors, GettersRefuseUntilSetAndNameWhatTheManagerLacks) {
    int objects[4] = {};
    void* dcfObject = nullptr;
    ServiceMMgr mmgr;
    mmgr.dfs = &objects[0];
    mmgr.monitor = &objects[1];
    mmgr.bgm = nullptr;          // no background-music information
    mmgr.dcf = &dcfObject;       // a DCF pointer that points at nothing

    PlayMediaInfo info;
    testing::internal::CaptureStdout();
    EXPECT_EQ(info.GetDfsInstance(), nullptr);
    EXPECT_EQ(info.GetDriveMonitorInstance(), nullptr);
    EXPECT_EQ(info.GetDcfInstance(), nullptr);
    EXPECT_EQ(info.GetBgmIfoInstance(), nullptr);
    // A null manager is answered with an error code and leaves the object unset, so the getter
    // called next still refuses.
    EXPECT_EQ(info.SetMediaInfo(nullptr), 0x1C000001u);
    EXPECT_EQ(info.GetDfsInstance(), nullptr);  // the null manager changed nothing
    std::string said = testing::internal::GetCapturedStdout();
    // Each getter names itself in its refusal, so one captured text is enough to check all four.
    for (const char* text :
         {"GetDfsInstance(): mb_setMediaInfoFlag == false", "GetDriveMonitorInstance(): mb_setMediaInfoFlag == false",
          "GetDcfInstance(): mb_setMediaInfoFlag == false", "GetBgmIfoInstance(): mb_setMediaInfoFlag == false"})
        EXPECT_NE(said.find(std::string("[PlayMediaInfo] : ") + text), std::string::npos) << text << "\n" << said;

    ASSERT_EQ(info.SetMediaInfo(&mmgr), 0u);
    testing::internal::CaptureStdout();
    EXPECT_EQ(info.GetDfsInstance(), static_cast<void*>(&objects[0]));
    EXPECT_EQ(static_cast<void*>(info.GetDriveMonitorInstance()), static_cast<void*>(&objects[1]));
    EXPECT_EQ(info.GetBgmIfoInstance(), nullptr);
    // The stored DCF pointer is not null here, but dcfObject behind it is, and the getter answers
    // null for that as well.
    EXPECT_EQ(info.GetDcfInstance(), nullptr);
    said = testing::internal::GetCapturedStdout();
    EXPECT_NE(said.find("GetBgmIfoInstance(): mp_bgmIfo == NULL"), std::string::npos) << said;
    EXPECT_NE(said.find("GetDcfInstance(): mpp_dcf == NULL"), std::string::npos) << said;
    // Once set, a missing service is reported by its own name and no longer as "not set"; the
    // service that is present prints no complaint.
    EXPECT_EQ(said.find("mb_setMediaInfoFlag == false"), std::string::npos) << said;
    EXPECT_EQ(said.find("mp_dfs == NULL"), std::string::npos) << said;

    // Taken once: what the manager answers later is not seen.
    dcfObject = &objects[2];
    // The descriptor keeps the address of dcfObject, not its content: the object filled in above
    // is seen through it, while clearing the manager's own pointer has no effect.
    mmgr.dcf = nullptr;
    EXPECT_EQ(info.GetDcfInstance(), &dcfObject);

    testing::internal::CaptureStdout();
    info.ShowDebugInfo();
    said = testing::internal::GetCapturedStdout();
    EXPECT_NE(said.find("  : mb_setMediaInfoFlag [true]\r\n"), std::string::npos) << said;
    EXPECT_NE(said.find("  : mp_bgmIfo       0x00000000\r\n"), std::string::npos) << said;
    // Only the prefix is compared, since the address of a local object differs from run to run.
    EXPECT_NE(said.find("  : mp_driveMonitor 0x"), std::string::npos) << said;
}

TEST_F(PlayDescriptors, MemoryAreasComeFromTheirTableEntriesAndTheDumpNamesTwentyOne) {
    PlayMemInfo mem;
    MemAreaInfo out[PlayMemInfo::kAreaNum];
    // Recognisable filler, so that a refused GetMemInfo can be shown to leave the caller's array
    // alone.
    for (MemAreaInfo& area : out) area = MemAreaInfo{nullptr, 0xDEAD, 0xBEEF, 0, 7};
    testing::internal::CaptureStdout();
    EXPECT_EQ(mem.GetMemInfo(out), 0x1C000010u);
    testing::internal::GetCapturedStdout();
    for (const MemAreaInfo& area : out) EXPECT_EQ(area.physical, 0xDEADu);  // untouched

    MemInfo::MemTbl table;
    // Each entry carries its own index in address, size and offset. Entry 11 becomes 0x1000B000,
    // 0x10B and 11, so a wrongly picked entry shows in any of the three.
    for (UInt32 i = 0; i < MemInfo::kStreamBufferNum; ++i)
        table[i] = MemAreaInfo{nullptr, 0x10000000 + i * 0x1000, 0x100 + i, 0, static_cast<Int64>(i)};
    mem.SetMemInfo(table);
    ASSERT_EQ(mem.GetMemInfo(out), 0u);
    // Position is the output slot, value is the table entry it is taken from: slot 7 comes from
    // entry 11, slot 23 from entry 44.
    const UInt32 expected[PlayMemInfo::kAreaNum] = {0,  1,  2,  3,  4,  5,  6,  11, 12, 13, 15, 20,
                                                    21, 22, 23, 24, 25, 28, 39, 40, 41, 42, 43, 44};
    for (UInt32 i = 0; i < PlayMemInfo::kAreaNum; ++i) {
        EXPECT_EQ(out[i].physical, 0x10000000 + expected[i] * 0x1000) << i;
        EXPECT_EQ(out[i].size, 0x100 + expected[i]) << i;
        EXPECT_EQ(out[i].offset, static_cast<Int64>(expected[i])) << i;
    }

    testing::internal::CaptureStdout();
    mem.PrintMemInfo();
    const std::string dump = testing::internal::GetCapturedStdout();
    EXPECT_NE(dump.find("  : mb_setMemInfoFlag [true]\r\n"), std::string::npos) << dump;
    EXPECT_NE(dump.find("  Name                  L.addr     P.addr     size       offset\r\n"), std::string::npos);
    EXPECT_NE(dump.find("  " + std::string(65, '-') + "\r\n"), std::string::npos);
    EXPECT_NE(dump.find("PS/TS_Stream_Buffer...[00000000] [1000B000] [0000010B] [0000000B]\r\n"), std::string::npos)
        << dump;
    // Entry 44 is 0x2C, hence 1002C000, 0000012C and 0000002C; the logical address is zero because
    // the table was filled with null pointers.
    EXPECT_NE(dump.find("effectMdec2host.......[00000000] [1002C000] [0000012C] [0000002C]\r\n"), std::string::npos)
        << dump;
    // A row is a line ending in CR LF that holds "] [", which the heading, the rule and the flag
    // line with its single bracket pair lack. The dump lists 21 of the 24 areas.
    size_t rows = 0;
    for (size_t start = 0, end; (end = dump.find("\r\n", start)) != std::string::npos; start = end + 2)
        if (dump.substr(start, end - start).find("] [") != std::string::npos) ++rows;
    EXPECT_EQ(rows, 21u) << dump;
}

}  // namespace play_media_info_test
