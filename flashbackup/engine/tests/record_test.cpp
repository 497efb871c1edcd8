// Result codes, the control record's checksum, checks and allocation, and the device
// layer's bad-block handling on a partition node whose bad blocks the test chooses.
#include <gtest/gtest.h>

#include <fcntl.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <set>
#include <vector>

#include "flashbackup/engine/dfa.h"
#include "flashbackup/engine/dfb.h"
#include "flashbackup/engine/dfb_mcmd.h"
#include "flashbackup/engine/dfcm.h"
#include "mpr/utils/mpr_upcalls.h"
#include "platform/posix/posix.h"
#include "platform/sys/sys.h"
#include "sim/testkit/testkit.h"

namespace {

// NormalizeResult is not idempotent, so it must run once per code: 5 becomes 16, but 16 fed in
// again becomes 31.
TEST(FbsCodes, NormalizeMapsDetailCodesToPublicOnes) {
    // Each pair is a code going in and the public code expected back; the last one, 17, passes
    // through unchanged.
    const int cases[][2] = {{0, 0},   {5, 16},  {72, 16}, {73, 16}, {16, 31}, {74, 31}, {18, 31}, {77, 31}, {81, 31},
                            {200, 31}, {64, 1}, {75, 6},  {76, 6},  {79, 7},  {83, 8},  {84, 8},  {87, 9},  {17, 17}};
    for (const auto& c : cases) EXPECT_EQ(DFB::NormalizeResult(c[0]), c[1]) << c[0];
    EXPECT_STREQ(DVDFlashBackup_Mcmd::GetErrorName(76), "FBS_NO_FREE_FILEHANDLE");
    // A code without a name gives an empty string, so callers can print the result without a null
    // check.
    EXPECT_STREQ(DVDFlashBackup_Mcmd::GetErrorName(77), "");
    // The id starts at -1 so that the 0 expected below proves the parser wrote it.
    Int32 type = 0, id = -1;
    EXPECT_EQ(DVDFlashBackup_Mcmd::ParseFileTypeName("udf", &type, &id), 0);
    EXPECT_EQ(type, 80);
    EXPECT_EQ(id, 0);
}

// A control record in memory with its accessor working directly on the bytes. The 78 data blocks
// match a partition of 80 blocks less the two control blocks.
struct Record {
    UInt8 bytes[512];
    DFCM cm{bytes};
    Record() {
        cm.InitCtrlInfo();
        cm.SetDataBlockNum(78);
        cm.SetFreeBlockNum(78);
    }
};

TEST(CtrlRecord, ChecksumAndValidation) {
    UInt8 bytes[512] = {};
    bytes[2] = 0x4E;
    bytes[3] = 0x4C;
    DFCM cm(bytes);
    // Two bytes are set, and the low byte of the result is their sum: 0x4E + 0x4C = 0x9A.
    EXPECT_EQ(cm.CalcCheckSum(), 0x0200009Au);

    // A record of nothing but 0xFF, as erased flash reads, gets its own result, 1, apart from 0
    // for a good record and 2 for a damaged one.
    std::memset(bytes, 0xFF, sizeof bytes);
    EXPECT_EQ(cm.IsCorrect(), 1);
    bytes[2] = 10;
    bytes[3] = 5;
    // The checksum has to be renewed after every edit; otherwise IsCorrect would answer 2 for the
    // stale sum and the field checks would go untested.
    cm.SetCheckSum();
    EXPECT_EQ(cm.IsCorrect(), 0);
    cm.SetFileType(0, 0x50);
    cm.SetBaseSize(0, 3);
    cm.SetMaxLength(0, 2);
    cm.SetCheckSum();
    EXPECT_EQ(cm.IsCorrect(), 2) << "a maximum below the base";
    // 0xFF as the maximum is accepted although the base is 3, so it is exempt from the rule that
    // the maximum may not lie below the base.
    cm.SetMaxLength(0, 0xFF);
    cm.SetCheckSum();
    EXPECT_EQ(cm.IsCorrect(), 0);
    bytes[2] = 0xFF;
    bytes[3] = 5;
    cm.SetCheckSum();
    EXPECT_EQ(cm.IsCorrect(), 0) << "0xFF data blocks passes the range check";
    // One bit flips and the checksum is deliberately left alone, so the mismatch alone must give
    // 2.
    bytes[100] ^= 1;
    EXPECT_EQ(cm.IsCorrect(), 2) << "a torn record";
}

TEST(CtrlRecord, LeastUsedAllocationAndSaturation) {
    Record r;
    r.cm.SetDataBlockNum(4);
    // Blocks 1 and 2 tie at the lowest count, 3; the lower index wins and its count rises to 4.
    const UInt8 counts[4] = {5, 3, 3, 7};
    for (int d = 0; d < 4; ++d) r.cm.SetBlockUseCount(d, counts[d]);
    UInt8 b = 0xFF;
    ASSERT_EQ(r.cm.AllocateFreeBlock(&b), 0);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(r.cm.GetBlockUseCount(1), 4);
    EXPECT_EQ(r.cm.GetBlockStatus(1), kBlockUsed);

    Record full;
    // 63 is the highest use count. With every block there, allocation sets all counts back to 0
    // and then counts the new use: block 0 ends at 1, block 77 at 0.
    for (int d = 0; d < 78; ++d) full.cm.SetBlockUseCount(d, 63);
    ASSERT_EQ(full.cm.AllocateFreeBlock(&b), 0);
    EXPECT_EQ(b, 0);
    EXPECT_EQ(full.cm.GetBlockUseCount(0), 1);
    EXPECT_EQ(full.cm.GetBlockUseCount(77), 0);
}

TEST(CtrlRecord, ChainsOfSevenAndBrokenChains) {
    Record r;
    r.cm.SetFileType(0, 0x50);
    r.cm.SetTopBlock(0, 10);
    // Links 10 to 16 into one chain of seven blocks, which 0xFF at block 16 ends.
    for (int i = 0; i < 6; ++i) r.cm.SetNextBlock(10 + i, static_cast<UInt8>(11 + i));
    r.cm.SetNextBlock(16, 0xFF);
    // Entry 0 takes the number of blocks and entries 1 to 7 the blocks in chain order, so seven is
    // the longest chain that fits.
    UInt8 list[8];
    ASSERT_EQ(r.cm.GetFileConstBlockList(0, list), 0);
    EXPECT_EQ(list[0], 7);
    EXPECT_EQ(list[7], 16);
    // An eighth block makes the chain too long, which is reported as a crashed record instead of
    // being cut short.
    r.cm.SetNextBlock(16, 17);
    EXPECT_EQ(r.cm.GetFileConstBlockList(0, list), FBS_CTRL_CRASHED);
    r.cm.SetNextBlock(16, 16);  // a loop
    EXPECT_EQ(r.cm.GetFileConstBlockList(0, list), FBS_CTRL_CRASHED);
    r.cm.SetNextBlock(12, 200);  // outside the data area
    EXPECT_EQ(r.cm.GetFileConstBlockList(0, list), FBS_CTRL_CRASHED);
}

// A type owns two neighbouring file slots, ids 0 and 1, so a third allocation fails. The type
// entry is cleared to 0xFFFFFFFF only when both slots have been released.
TEST(CtrlRecord, FilesTakeTheOtherIdAndReleaseMovesTheCurrentOne) {
    Record r;
    int f = -1, id = -1;
    ASSERT_EQ(r.cm.AllocateFileInfo(0x50, &f, &id), 0);
    EXPECT_EQ(id, 0);
    ASSERT_EQ(r.cm.AllocateFileInfo(0x50, &f, &id), 0);
    EXPECT_EQ(id, 1);
    EXPECT_EQ(r.cm.AllocateFileInfo(0x50, &f, &id), FBS_NO_FREE_ID);
    r.cm.ReleaseFileInfo(1);
    EXPECT_EQ(r.cm.GetCurrentFileId(0), 0);
    r.cm.ReleaseFileInfo(0);
    EXPECT_EQ(r.cm.GetFileType(0), 0xFFFFFFFFu);
    EXPECT_EQ(r.cm.AllocateFileInfo(0, &f, &id), FBS_INVALID_FILETYPE);
}

// A partition node of `blocks` blocks whose bad ones have no physical block.
class FakeNand : public posix::Device {
public:
    // The blocks in `bad` and the count `driverBad` are independent, so a test can have the driver
    // report bad blocks while every block is still mapped.
    FakeNand(int blocks, std::set<int> bad, int driverBad) : m_blocks(blocks), m_driverBad(driverBad) {
        for (int b = 0; b < blocks; ++b) m_map.push_back(bad.count(b) != 0 ? 0xFFFF : 100 + b);
    }
    int open(int, std::unique_ptr<posix::File>* out) override {
        out->reset(new FakeFile(this));
        return 0;
    }
    // Physical block behind each logical one: 100 + b for a good block, 0xFFFF for a bad one.
    std::vector<int> m_map;
    std::vector<std::pair<int, int>> m_swaps;

private:
    static constexpr int kFull = 131072;
    class FakeFile : public posix::File {
    public:
        explicit FakeFile(FakeNand* n) : m_nand(n) {}
        off_t lseek(off_t offset, int whence) override {
            // Seeking to the end reveals the node's size: ten blocks give 10 * 131072 = 1310720
            // bytes.
            off_t size = off_t(m_nand->m_blocks) * kFull;
            m_pos = whence == SEEK_END ? size + offset : offset;
            return m_pos;
        }
        ssize_t read(void* buffer, size_t length) override {
            // Nothing written is kept; each read returns 0xFF, like erased flash.
            std::memset(buffer, 0xFF, length);
            return ssize_t(length);
        }
        ssize_t write(const void*, size_t length) override { return ssize_t(length); }
        int ioctl(unsigned long request, void* argument) override {
            int* arg = static_cast<int*>(argument);
            switch (request) {
            case MMS_IOC_GETBLOCKSIZE: *arg = kFull; return 0;
            case MMS_IOC_GETPAGESIZE: *arg = 512; return 0;
            // Only 16 bits are written through the argument, so the caller's variable must be of
            // that width or cleared beforehand.
            case MMS_IOC_GETNUMBADBLK: *reinterpret_cast<uint16_t*>(arg) = uint16_t(m_nand->m_driverBad); return 0;
            // Requests address a block by its first 512-byte page, 256 pages to a block: page 768
            // is block 3. The answer replaces the argument.
            case SDM_IOC_GETPBLKID: *arg = m_nand->m_map[size_t(*arg / 256)]; return 0;
            case SDM_IOC_ERASE_REUSE: *arg = m_nand->m_map[size_t(*arg / 256)] == 0xFFFF ? 1 : 0; return 0;
            case SDM_IOC_SWAPBLK: {
                int a = arg[0] / 256, b = arg[1] / 256;
                // The swap changes the map itself, so later lookups see the new order; the log
                // lets a test check which pair was exchanged.
                std::swap(m_nand->m_map[size_t(a)], m_nand->m_map[size_t(b)]);
                m_nand->m_swaps.push_back({a, b});
                return 0;
            }
            case MMS_IOC_PERASE: return 0;
            default: return -25;
            }
        }

    private:
        FakeNand* m_nand;
        off_t m_pos = 0;
    };
    int m_blocks;
    int m_driverBad;
};

// The self-check codes the engine raises, through the sink the media core's start installs.
std::vector<UInt32> s_selfChecks;

UInt32 record_self_check(UInt32 kind) {
    s_selfChecks.push_back(kind);
    return kind;
}

bool self_check_issued(UInt32 kind) {
    return std::find(s_selfChecks.begin(), s_selfChecks.end(), kind) != s_selfChecks.end();
}

class DeviceAccess : public ::testing::Test {
protected:
    void SetUp() override {
        testkit::fresh_machine("dfa");
        m_before = MprUtil_Upcalls();
        // Starts from the installed upcalls and replaces a single entry, so the others go on
        // working; TearDown puts the saved set back.
        MprUpcalls upcalls = m_before;
        upcalls.issue_self_check_code = record_self_check;
        MprUtil_SetUpcalls(upcalls);
        s_selfChecks.clear();
        // Static state that outlives a test, and one test sets it to 2.
        DFB::m_eepData = 0;
    }
    void TearDown() override {
        if (DFA::m_ffd >= 0) DFA::CloseDriver();
        posix::unregister_node("/dev/cnflasha9");
        MprUtil_SetUpcalls(m_before);
    }
    sys::AttachThread m_attach;
    MprUpcalls m_before{};
};

TEST_F(DeviceAccess, BadBlocksMoveBehindTheGoodOnes) {
    FakeNand nand(10, {3, 9}, 2);
    posix::register_node("/dev/cnflasha9", &nand);
    EXPECT_EQ(DFA::Init(), 0) << "block 3 has no physical block: self-check, still open";
    EXPECT_TRUE(self_check_issued(4));
    EXPECT_EQ(DFA::m_blockNum, 10);
    // 256 sectors in a block less the 4 of its head leave 252.
    EXPECT_EQ(DFA::m_sectorNum, 252);
    UInt8 bad = 0;
    DFA::GetBadBlock(3, &bad);
    EXPECT_EQ(bad, 1);
    DFB::m_eepData = 2;
    // Must come before ReplaceBadBlock, which gives logical block 3 a good physical block.
    EXPECT_EQ(DFA::FlashErase(3), FBS_ERASE_MISS);
    int good = 0;
    ASSERT_EQ(DFA::ReplaceBadBlock(&good), 0);
    // Block 9 is bad and already last, so block 3 changes places with 8, the last good one. One
    // swap leaves blocks 0 to 7 good.
    EXPECT_EQ(good, 8);
    ASSERT_EQ(nand.m_swaps.size(), 1u);
    EXPECT_EQ(nand.m_swaps[0], (std::pair<int, int>{3, 8}));
    EXPECT_EQ(DFA::CountNormalBlockNum(80), 8);
    UInt8 odd[512] = {};
    UInt32 n = 0;
    EXPECT_EQ(DFA::FlashWrite(2, 0, odd, 100, &n), FBS_DRIVER_ERROR) << "not a whole sector";
    EXPECT_EQ(DFA::FlashWrite(2, 0, odd, 0, &n), 0);
}

TEST_F(DeviceAccess, ManyDriverBadBlocksRaiseSelfCheckOnceAndStillOpen) {
    // Every block is mapped here, so the self-check can come only from the driver's count of 18;
    // the node with 17 below raises none.
    FakeNand nand(100, {}, 18);
    posix::register_node("/dev/cnflasha9", &nand);
    EXPECT_EQ(DFA::Init(), 0);
    EXPECT_EQ(DFA::m_blockNum, 80) << "at most 80 blocks are used";
    EXPECT_TRUE(self_check_issued(4));
    DfaDriverInfo info{};
    ASSERT_EQ(DFA::GetDriverInfo(&info), 0);
    EXPECT_EQ(info.internalBadBlockNum, 18);
    DFA::CloseDriver();
    DfaDriverInfo closed{};
    // A marker value, to show that the failed call leaves this field alone.
    closed.internalBadBlockNum = 12345;
    EXPECT_EQ(DFA::GetDriverInfo(&closed), FBS_DRIVER_ERROR) << "a closed device asks the driver nothing";
    EXPECT_EQ(closed.fd, -1);
    EXPECT_EQ(closed.path, info.path) << "the service's own path text, not a copy";
    EXPECT_EQ(closed.blockOffset, 0);
    EXPECT_EQ(closed.internalBadBlockNum, 12345) << "left unwritten";
    FakeNand few(10, {}, 17);
    posix::register_node("/dev/cnflasha9", &few);
    // Without this the code 4 from the first Init would still be in the list.
    s_selfChecks.clear();
    EXPECT_EQ(DFA::Init(), 0);
    EXPECT_FALSE(self_check_issued(4));
}

}  // namespace
