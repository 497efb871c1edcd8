// The memory map: work areas, the stream area lay-out per use, and MEMI.
#include <cstring>

#include "mpr/memlib/mem_info.h"
#include "mpr/memlib/mem_noncache.h"
#include "mpr/utils/mpr_upcalls.h"
#include "mpr/utils/tests/console_fixture.h"

class MemInfoTest : public mprtest::ConsoleTest {
    const char* MachineName() const override { return "mpr-meminfo"; }
};

TEST_F(MemInfoTest, WorkAreasByIdAndZerosForOthers) {
    UInt32 physical = 0, size = 0;
    void* logical = nullptr;
    EXPECT_EQ(MemInfo::GetArea(0, &physical, &logical, &size), 0x8C00u);
    EXPECT_EQ(physical, sim::kMediaWorkAreaPhys);
    EXPECT_EQ(MemInfo::GetArea(1, &physical, &logical, &size), 0x5000u);
    EXPECT_EQ(physical, sim::kMonitorRingsPhys);
    EXPECT_EQ(MemInfo::GetArea(2, &physical, &logical, &size), 0u);
    EXPECT_EQ(physical, 0u);
    EXPECT_EQ(logical, nullptr);
    EXPECT_EQ(MemInfo::GetArea(4, &physical, &logical, &size), 0x400u);
    EXPECT_EQ(MemInfo::GetArea(7, &physical, &logical, &size), 0u) << "fixed areas exist after Setup";
    ASSERT_EQ(MemInfo::Setup(0), 1u);
    EXPECT_EQ(MemInfo::GetArea(7, &physical, &logical, &size), 0x200u);
    EXPECT_EQ(physical, sim::kMediaStreamAreaPhys + 0x600);
}

// The media core's start lays the memory out anew: the fixed areas an earlier start's set-up
// laid out at the stream area's head are not there until this start's own set-up.
TEST_F(MemInfoTest, ACoreStartHasNoFixedAreasOfTheStartBefore) {
    UInt32 physical = 0, size = 0;
    void* logical = nullptr;
    ASSERT_EQ(MemInfo::Setup(0), 1u);
    ASSERT_EQ(MemInfo::GetArea(7, &physical, &logical, &size), 0x200u);
    MprCore::End();
    MprCoreInitData data = mprtest::machine_init_data();
    ASSERT_EQ(MprCore::Init(&data), 0u);
    m_link.read_until("MON>", kTimeout);
    EXPECT_EQ(MemInfo::GetArea(7, &physical, &logical, &size), 0u);
    EXPECT_EQ(logical, nullptr);
    EXPECT_EQ(MemInfo::GetArea(5, &physical, &logical, &size), 0u);
    ASSERT_EQ(MemInfo::Setup(0), 1u);
    EXPECT_EQ(MemInfo::GetArea(7, &physical, &logical, &size), 0x200u);
    EXPECT_EQ(physical, sim::kMediaStreamAreaPhys + 0x600);
}

// What the console's memory commands may touch, as the media core's start hands it down.
TEST_F(MemInfoTest, TheRuntimeSeesTheWorkAreasAndTheSharedMemoryThroughItsUpcalls) {
    UInt32 physical = 0, size = 0;
    void* logical = nullptr;
    EXPECT_EQ(MprUtil_GetWorkArea(1, &physical, &logical, &size), 0x5000u);
    EXPECT_EQ(physical, sim::kMonitorRingsPhys);
    MemAreaInfo work;
    Mem_NonCache::GetWorkArea(&work);
    ASSERT_NE(work.logical, nullptr);
    auto* start = static_cast<const UInt8*>(work.logical);
    EXPECT_TRUE(MprUtil_IsSharedMemory(start, 16));
    EXPECT_TRUE(MprUtil_IsSharedMemory(start + work.size - 4, 4));
    EXPECT_FALSE(MprUtil_IsSharedMemory(start + work.size - 4, 8)) << "a range past the work area's end";
    static const UInt8 kElsewhere[16] = {};
    EXPECT_FALSE(MprUtil_IsSharedMemory(kElsewhere, sizeof kElsewhere));
}

TEST_F(MemInfoTest, MoviePlaybackLayout) {
    ASSERT_EQ(MemInfo::Setup(0), 1u);
    EXPECT_EQ(MemInfo::AllocStreamArea(0, 2), nullptr) << "(HD) is not a movie playback sub type";
    EXPECT_EQ(MemInfo::m_streamBufferType, 16u);
    MemAreaInfo* table = MemInfo::AllocStreamArea(0, 4);
    ASSERT_NE(table, nullptr);
    UInt32 sum = 0x1400000 + 0x580000 + 0x80000 + 0x1800 + 0x1000 + 0x2000 + 0x2000 + 0x800 + 0x7D000 + 0x400 + 0x400;
    EXPECT_EQ(reinterpret_cast<uintptr_t>(table[11].logical) % 4096, 0u) << "page aligned";
    EXPECT_EQ(table[11].size, 0x1400000u);
    EXPECT_EQ(table[0].physical, table[11].physical + 0x1400000);
    EXPECT_EQ(table[23].physical + table[23].size - table[11].physical, sum);
    EXPECT_EQ(table[11].physical, Mem_NonCache::GetPhysAddr(table[11].logical));
    EXPECT_EQ(table[11].offset, static_cast<Int64>(reinterpret_cast<uintptr_t>(table[11].logical)) - table[11].physical);
    EXPECT_GE(MemInfo::m_allocatedSize, sum);
    EXPECT_EQ(MemInfo::AllocStreamArea(0, 4), nullptr) << "one block at a time";
    EXPECT_EQ(MemInfo::ChangeStreamArea(2, 4), nullptr) << "movie recording does not fit the playback block";
    EXPECT_NE(MemInfo::ChangeStreamArea(13, 0), nullptr);
    EXPECT_EQ(MemInfo::m_streamBuffer[35].size, 0x300000u);
    // The "other" sub type of the uses whose layout does not follow the medium.
    ASSERT_NE(MemInfo::ChangeStreamArea(12, 6), nullptr);
    EXPECT_EQ(MemInfo::m_streamBuffer[34].size, 0x4000u);
    EXPECT_NE(Run("MEMI Info").find("...\r\n"), std::string::npos) << "its print names no sub type";
    EXPECT_EQ(MemInfo::ChangeStreamArea(12, 7), nullptr);
    EXPECT_EQ(MemInfo::ChangeStreamArea(2, 6), nullptr);
    EXPECT_EQ(MemInfo::m_streamBuffer[11].size, 0u);
    EXPECT_EQ(MemInfo::FreeStreamArea(), 1u);
    EXPECT_EQ(MemInfo::FreeStreamArea(), 0u);
}

TEST_F(MemInfoTest, MemiCommands) {
    ASSERT_EQ(MemInfo::Setup(2), 1u);
    std::string info = Run("MEMI Info");
    EXPECT_NE(info.find("   Type      : not allocated"), std::string::npos) << info;
    EXPECT_NE(info.find("  MPR Log                       0x10F00000"), std::string::npos);
    std::string alloc = Run("MEMI Alloc 2 4");
    EXPECT_NE(alloc.find("Movie Rec(AVC.MP4) ..."), std::string::npos) << alloc;
    EXPECT_NE(Run("MEMI Alloc 2 4").find("MEMI ALLOC failed ... Already allocated"), std::string::npos);
    std::string view = Run("MEMI View 1 0");
    EXPECT_NE(view.find(" 02  Still Stream                  0x01000000(16777216)"), std::string::npos) << view;
    EXPECT_NE(Run("MEMI View 99 0").find(" MEMI View [main(0-14)] [sub(0-5)]"), std::string::npos);
    EXPECT_NE(Run("MEMI Alloc x").find(" main type 13 : Content Edit"), std::string::npos);
    EXPECT_NE(Run("MEMI Free").find(" not allocated"), std::string::npos);
    EXPECT_NE(Run("MEMI Change 1 0").find("MEMI ChangeALLOC failed ... not allocated!"), std::string::npos);
    EXPECT_NE(Run("MEMI Free").find("MEMI FREE failed"), std::string::npos);
}

TEST_F(MemInfoTest, NonCacheAlignmentIsRaisedToAMultipleOfFour) {
    ASSERT_EQ(MemInfo::Setup(1), 1u);
    m_link.read();
    UInt32 consumed = 0;
    void* p = Mem_NonCache::Alloc(100, true, 6, 0, &consumed);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 8, 0u);
    EXPECT_GE(consumed, 100u);
    std::string said = m_link.read_until("multiple of 4", kTimeout);
    EXPECT_NE(said.find("[MEM] Bad Arg! - Make the adrAlignSize the multiple of 4. in memlib/Mem_NonCache : "),
              std::string::npos) << said;
    void* rear = Mem_NonCache::Alloc(10, false, 64, 1, &consumed);
    ASSERT_NE(rear, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(rear) % 64, 0u);
    UInt32 released = 0;
    EXPECT_EQ(Mem_NonCache::Free(rear, &released), 0u);
    EXPECT_EQ(released, consumed);
    Mem_NonCache::Free(p, nullptr);
    EXPECT_EQ(Mem_NonCache::CheckLeak(), 1);
    EXPECT_EQ(Mem_NonCache::Alloc(0x7FFFFFFF, true, 4, 0, &consumed), nullptr);
    EXPECT_NE(m_link.read_until("Insufficient Memmory!", kTimeout).find("Insufficient Memmory!"), std::string::npos);
}

TEST_F(MemInfoTest, NonCacheRefusesAnAlignmentNoAreaCanMeet) {
    // Raised to a multiple of 4, these alignments pass 4 GB: refused, never wrapped to 0.
    ASSERT_EQ(MemInfo::Setup(1), 1u);
    const UInt32 freeBefore = Mem_NonCache::GetFreeSize();
    for (UInt32 alignment : {0xFFFFFFFDu, 0xFFFFFFFEu, 0xFFFFFFFFu}) {
        for (bool front : {true, false}) {
            m_link.read();
            UInt32 consumed = 1;
            EXPECT_EQ(Mem_NonCache::Alloc(16, front, alignment, 0, &consumed), nullptr) << alignment << front;
            EXPECT_EQ(consumed, 0u);
            std::string said = m_link.read_until("Alignment!", kTimeout);
            EXPECT_NE(said.find("[MEM] Can't Allocate Memory with Adress Alignment! in memlib/Mem_NonCache : "),
                      std::string::npos) << said;
        }
    }
    EXPECT_EQ(Mem_NonCache::GetFreeSize(), freeBefore);
    EXPECT_EQ(Mem_NonCache::CheckLeak(), 1);
}

TEST_F(MemInfoTest, MemiTypesBeyondTheirRangeGetTheUsage) {
    // 4294967296 and 4294967299 are 0 and 3 once cut to 32 bits: still out of range.
    ASSERT_EQ(MemInfo::Setup(0), 1u);
    for (const char* line : {"MEMI View 4294967296 3", "MEMI View 0 4294967299", "MEMI Alloc 4294967296 3",
                             "MEMI View 00000000000000000000000 3x", "MEMI View 15 0", "MEMI View 0 6"}) {
        std::string answer = Run(line);
        EXPECT_NE(answer.find("[main(0-14)] [sub(0-5)]"), std::string::npos) << line << answer;
        EXPECT_EQ(answer.find(" ...\r\n"), std::string::npos) << line << answer;
    }
    EXPECT_EQ(MemInfo::mp_streamAreaAddr, nullptr);
    std::string view = Run("MEMI View 00000000000000000000000 0000003");
    EXPECT_NE(view.find("Movie Pb(HD+AVI) ..."), std::string::npos) << view;
}
