// The DFS library's names and the FAT access log's ring, on memory of the test's own.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "mpr/dfs/dfs_core.h"
#include "mpr/dfs/dfs_debug.h"
#include "mpr/dfs/dfs_fat_log.h"

TEST(DfsNames, FunctionsResultsAndOpenModes) {
    EXPECT_STREQ(dfs_Debug::GetFunctionName(0), "Access");
    EXPECT_STREQ(dfs_Debug::GetFunctionName(48), "Open");
    EXPECT_STREQ(dfs_Debug::GetFunctionName(101), "Move");
    EXPECT_EQ(dfs_Debug::GetFunctionName(18), nullptr);
    EXPECT_EQ(dfs_Debug::GetFunctionName(102), nullptr);
    const struct {
        UInt32 code;
        const char* name;
    } cases[] = {
        {0, "ok"}, {1, "Invalid Parameter"}, {0xE800004, "Function busy"}, {0xEF20001, "Not exist Backup Data "},
        {0xE620002, "Repaire error"}, {0xE000000, "Unknown"}, {0xC000800, "Unknown"}, {0x50000001, "Unknown"},
    };
    for (const auto& c : cases) EXPECT_STREQ(dfs_Debug::GetErrorName(c.code), c.name) << std::hex << c.code;
}

TEST(DfsNames, FunctionTableRowsAndPermissions) {
    EXPECT_STREQ(dfs_Core::FTable[0].name, "STDFS");
    EXPECT_EQ(dfs_Core::FTable[0].kindMask, 0x20u);
    EXPECT_STREQ(dfs_Core::FTable[1].name, "FAT");
    EXPECT_EQ(dfs_Core::FTable[1].kindMask, 0x1Eu);
    EXPECT_EQ(dfs_Core::FTable[5].poolSize, 0x131C00u);
    for (const dfs_FTableRow& row : dfs_Core::FTable) {
        // The stubs flush nothing and succeed; the two back ends refuse a volume that is none.
        bool backEnd = &row == &dfs_Core::FTable[0] || &row == &dfs_Core::FTable[1];
        EXPECT_EQ(row.fpFlushVolume(nullptr, 0), backEnd ? 0xE810001u : 0u) << row.name;
    }
    EXPECT_EQ(dfs_Core::FTable[3].fpMount(nullptr), 0xE100004u);
    EXPECT_EQ(dfs_Core::FunctionExecTable[dfs::kMount], 0x00);
    EXPECT_EQ(dfs_Core::FunctionExecTable[dfs::kGetwd], 0xE0);
    EXPECT_EQ(dfs_Core::FunctionExecTable[dfs::kOpen], 0xC0);
    EXPECT_EQ(dfs_Core::FunctionExecTable[dfs::kSalvage], 0xA0);
    EXPECT_EQ(dfs_Core::FunctionExecTable[dfs::kWrite], 0x80);
}

namespace {

struct LogArea {
    explicit LogArea(size_t size) : bytes(size, 0) {}
    dfs_FatLog::Info* info() { return reinterpret_cast<dfs_FatLog::Info*>(bytes.data()); }
    const UInt8* record(UInt32 i) const { return bytes.data() + 36 + 12 * i; }
    std::vector<UInt8> bytes;
};

}  // namespace

TEST(DfsFatLog, RecordsCarryKindDeviceAndChecksum) {
    LogArea area(36 + 12 * 8);
    dfs_FatLog::Init(area.bytes.data(), static_cast<UInt32>(area.bytes.size()));
    ASSERT_NE(dfs_FatLog::m_pinfo, nullptr);
    EXPECT_EQ(area.info()->entryCount, 8u);
    EXPECT_EQ(area.info()->entryOffset, 1u) << "the initialisation mark";
    UInt8 r[12] = {0x31, 0, 7};
    dfs_FatLog::Append(r);
    EXPECT_EQ(area.record(1)[0], 0x31);
    EXPECT_EQ(area.record(1)[1], 0x38);
    EXPECT_EQ(dfs_FatLog::GetDeviceCode("/dev/hrda"), 0x30);
    EXPECT_EQ(dfs_FatLog::GetDeviceCode("/dev/sdz"), 0);

    dfs_FatLog::LogName(0x10, "\\DCIM\\100MEDIA\\IMG_0001.JPG");
    const UInt8* name = area.record(2);
    EXPECT_EQ(name[0], 0x15);
    EXPECT_EQ(name[2], 9);
    EXPECT_EQ(name[3], 8);
    EXPECT_EQ(std::memcmp(name + 4, "IMG_0001", 8), 0);
    dfs_FatLog::LogName(0x10, "\\LOG\\A.XYZ");
    const UInt8* tail = area.record(3);
    EXPECT_EQ(tail[0], 0x16);
    EXPECT_EQ(std::memcmp(tail + 2, "\\LOG\\A.XYZ", 10), 0);
}

TEST(DfsFatLog, InitAdoptsOnlyAHeaderWhoseRingFits) {
    LogArea area(36 + 12 * 4);
    dfs_FatLog::Init(area.bytes.data(), static_cast<UInt32>(area.bytes.size()));
    UInt8 r[12] = {0x11, 0, 3};
    dfs_FatLog::Append(r);
    // A restart over the same memory continues the ring after the last record.
    dfs_FatLog::Init(area.bytes.data(), static_cast<UInt32>(area.bytes.size()));
    EXPECT_EQ(area.info()->entryOffset, 3u);
    EXPECT_EQ(area.record(1)[0], 0x11);
    // entryOffset equal to the slot count wraps to 0 and keeps the records.
    area.info()->entryOffset = 4;
    dfs_FatLog::Init(area.bytes.data(), static_cast<UInt32>(area.bytes.size()));
    EXPECT_EQ(area.info()->entryOffset, 1u);
    EXPECT_EQ(area.record(1)[0], 0x11);
    // An offset past the count, a count past the area, or a wrong magic start a new ring.
    for (int fault = 0; fault < 3; ++fault) {
        dfs_FatLog::Append(r);
        if (fault == 0) area.info()->entryOffset = 3, area.info()->entryCount = 2;
        if (fault == 1) area.info()->entryCount = 5;
        if (fault == 2) area.info()->magicNumber2 = 0x05050504;
        dfs_FatLog::Init(area.bytes.data(), static_cast<UInt32>(area.bytes.size()));
        EXPECT_EQ(area.info()->entryCount, 4u) << fault;
        EXPECT_EQ(area.info()->entryOffset, 1u) << fault;
        EXPECT_EQ(area.record(1)[0], 0) << fault;
    }
}

TEST(DfsFatLog, TheRingWrapsInsideItsArea) {
    // One slot behind a guard: every append overwrites it and sets the wrap flag.
    std::vector<UInt8> memory(48 + 16, 0xEE);
    dfs_FatLog::Init(memory.data(), 48);
    EXPECT_EQ(reinterpret_cast<dfs_FatLog::Info*>(memory.data())->entryCount, 1u);
    for (UInt8 id = 0; id < 5; ++id) {
        UInt8 r[12] = {0x21, 0, id};
        dfs_FatLog::Append(r);
        EXPECT_EQ(memory[36 + 2], id);
    }
    EXPECT_EQ(reinterpret_cast<dfs_FatLog::Info*>(memory.data())->wrapFlag & 0xFF, 1u);
    for (size_t i = 48; i < memory.size(); ++i) EXPECT_EQ(memory[i], 0xEE) << "written past the area at " << i;
    dfs_FatLog::Init(memory.data(), 40);  // too small: the log is off
    EXPECT_EQ(dfs_FatLog::m_pinfo, nullptr);
    UInt8 r[12] = {0x21};
    dfs_FatLog::Append(r);  // does nothing
    // An area set by hand off a word boundary (the console's SetArea) holds no header the
    // writers can use: the log stays off and the memory untouched.
    std::vector<UInt8> odd(4 + 36 + 12 * 4, 0xEE);
    dfs_FatLog::Init(odd.data() + 1, 36 + 12 * 4);
    EXPECT_EQ(dfs_FatLog::m_pinfo, nullptr);
    dfs_FatLog::Append(r);
    for (size_t i = 0; i < odd.size(); ++i) EXPECT_EQ(odd[i], 0xEE) << i;
}
