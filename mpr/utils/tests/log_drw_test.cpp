// The event log ring and the LOG command, and the debug file transfer DRW.
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "console_fixture.h"
#include "fs/fsys/tests/fsys_fixture.h"
#include "mpr/dfs/tests/dfs_fixture.h"
#include "mpr/dfs/dfs_debug.h"
#include "mpr/dfs/dfs_if.h"
#include "platform/bkup/bkup.h"
#include "sim/cardslot/cardslot.h"
#include "mpr/utils/mon_debug_rw.h"
#include "mpr/utils/mpr_log.h"
#include "platform/hw/hw.h"
#include "platform/posix/posix.h"

using mprtest::ConsoleTest;

namespace {

struct RawRecord {
    UInt32 main, sub, d1, d2, d3;
};

RawRecord record_at(UInt32 index) {
    const UInt8* r = log_template::m_pBuffer + index * 16;
    return RawRecord{r[5], UInt32(r[6] | r[7] << 8), UInt32(r[8] | r[9] << 8), UInt32(r[10] | r[11] << 8),
                     UInt32(r[12] | r[13] << 8)};
}

UInt32 newest_index() { return (log_template::m_pLogMngInfo->index + log::GetTableNum() - 1) % log::GetTableNum(); }

// The flash backup service starts with the media core and, on a machine without the
// internal flash or a started backup store, records that (main ids 196, 120, 198); the
// backup manager records its start (31).
bool from_flash_backup(UInt32 main) { return main == 196 || main == 120 || main == 198 || main == 31; }

}  // namespace

class LogTest : public ConsoleTest {
    const char* MachineName() const override { return "mpr-log"; }
};

TEST_F(LogTest, AreaHoldsItsRecordsAndTimeMark) {
    EXPECT_EQ(log::GetTableNum(), 2238u);
    EXPECT_TRUE(log::IsValid());
    EXPECT_EQ(log_template::m_pLogMngInfo->clockFrequency, 180000u);
    UInt32 i = newest_index();
    while (from_flash_backup(record_at(i).main) && i > 0) --i;
    EXPECT_EQ(record_at(i).main, 255u) << "start writes a time mark";
}

TEST_F(LogTest, MaskZeroDropsOddKinds) {
    log::m_mask = 0;
    UInt32 before = log_template::m_pLogMngInfo->index;
    log::Put(1, 7, 1, 2, 3, 4);
    EXPECT_EQ(log_template::m_pLogMngInfo->index, before);
    log::Put(2, 7, 0x1234, 0x10005, 6, 7);  // data truncated to 16 bits
    RawRecord r = record_at(newest_index());
    EXPECT_EQ(r.main, 7u);
    EXPECT_EQ(r.sub, 0x1234u);
    EXPECT_EQ(r.d1, 5u);
    log::m_mask = 255;
}

TEST_F(LogTest, WithoutRingModeTheLogStopsWhenFull) {
    log_template::m_bRing = 0;
    // The first record is the start's time mark on a fresh area; an area that went on from
    // an earlier start (cases sharing a process) holds another record there.
    RawRecord first = record_at(0);
    for (UInt32 i = log_template::m_pLogMngInfo->index; i < log::GetTableNum(); ++i) log::Put(2, 9, i, 0, 0, 0);
    EXPECT_EQ(log_template::m_pLogMngInfo->index, 0u);
    EXPECT_EQ(log_template::m_bStop, 1);
    log::Put(2, 10, 0, 0, 0, 0);
    RawRecord after = record_at(0);
    EXPECT_EQ(after.main, first.main) << "nothing written after the stop";
    EXPECT_EQ(after.sub, first.sub);
    EXPECT_NE(after.main, 10u);
}

TEST_F(LogTest, ValidAreaSurvivesARestartAndBadOneIsCleared) {
    log::Put(2, 0x42, 0xBEEF, 1, 2, 3);
    UInt32 starts = log_template::m_pLogMngInfo->startCount;
    MprCoreInitData data = mprtest::machine_init_data();
    ASSERT_EQ(MprCore::Init(&data), 0u);  // the media core starts again over the same memory
    EXPECT_EQ(log_template::m_pLogMngInfo->startCount, starts + 1);
    std::string printed = Run("LOG Print 64");  // the start writes records of its own
    EXPECT_NE(printed.find("  42  BEEF 0001 0002 0003 "), std::string::npos) << printed;

    log_template::m_pLogMngInfo->magic2 = 0;
    ASSERT_EQ(MprCore::Init(&data), 0u);
    EXPECT_EQ(log_template::m_pLogMngInfo->startCount, 1u);
    EXPECT_EQ(record_at(0).main, 255u) << "only the new time mark";
    for (UInt32 i = 1; i < log_template::m_pLogMngInfo->index; ++i) EXPECT_TRUE(from_flash_backup(record_at(i).main)) << i;
}

TEST_F(LogTest, PrintShowsTheNewestRecordsFirst) {
    log::Put(2, 1, 0x11, 0, 0, 0);
    log::Put(2, 2, 0x22, 0, 0, 0);
    log::Put(2, 3, 0x33, 0, 0, 0);
    log::Put(2, 4, 0x44, 0, 0, 0);
    UInt32 index = log_template::m_pLogMngInfo->index;
    std::string printed = Run("LOG Print 3");
    size_t four = printed.find("  04  0044 ");
    size_t three = printed.find("  03  0033 ");
    size_t two = printed.find("  02  0022 ");
    ASSERT_NE(four, std::string::npos) << printed;
    ASSERT_NE(three, std::string::npos);
    EXPECT_TRUE(four < three && three < two);
    EXPECT_EQ(printed.find("  01  0011 "), std::string::npos) << "only three lines";
    EXPECT_NE(printed.find(" MAIN   SUB  CAT  DAT0 DAT1 DAT2 DAT3 CSUM"), std::string::npos);
    EXPECT_EQ(log_template::m_pLogMngInfo->index, index + 1) << "print adds only its time mark";
    Run("LOG DOFL ON");
    EXPECT_EQ(Run("LOG Print 1").find("CSUM"), std::string::npos);
    Run("LOG DOFL OFF");
}

TEST_F(LogTest, CommandsOfTheLog) {
    std::string info = Run("LOG Info");
    EXPECT_NE(info.find("table num              2238"), std::string::npos) << info;
    EXPECT_NE(info.find("magic number1          0xA0A00A0A"), std::string::npos);
    EXPECT_NE(Run("LOG SetMask 0").find("SETMASK 00"), std::string::npos);
    EXPECT_EQ(log::m_mask, 0);
    EXPECT_NE(Run("LOG Ring maybe").find("RING Illegal"), std::string::npos);
    EXPECT_NE(Run("LOG Ring ON").find("RING ON"), std::string::npos);
    EXPECT_NE(Run("LOG Clear").find("Clear Log"), std::string::npos);
    EXPECT_EQ(log_template::m_pLogMngInfo->index, 0u);
    EXPECT_EQ(log_template::m_pLogMngInfo->startCount, 0u);
}

TEST_F(LogTest, PrintOfAStoppedLogTakesAnIndexBeyondTheTableAsZero) {
    // The header is shared memory the other side can write. The table is taken as its first
    // 100 slots, so that the slots past its end are still the log area's own memory.
    struct Restore {
        UInt32 tableNum = log_template::m_tableNum;
        ~Restore() {
            log_template::m_tableNum = tableNum;
            log_template::m_bStop = 0;
            log::Clear();
        }
    } restore;
    log::Clear();
    log_template::m_tableNum = 100;
    log::Put(2, 0x61, 0x1111, 0, 0, 0);                   // slot 0
    std::memcpy(log_template::m_pBuffer + 120 * 16, log_template::m_pBuffer, 16);
    log_template::m_pBuffer[120 * 16 + 5] = 0x62;          // a record past the table's end
    log_template::m_bStop = 1;                              // a full table without ring mode
    log_template::m_pLogMngInfo->index = 150;
    std::string printed = Run("LOG Print");
    EXPECT_EQ(printed.find("  62  1111 "), std::string::npos) << "read past the table\n" << printed;
    EXPECT_NE(printed.find("  61  1111 "), std::string::npos) << printed;
}

// ---- DRW --------------------------------------------------------------------------------------

namespace {

// The inter-processor device as the codec driver's answers see it: each connect and write.
struct Answers {
    std::vector<std::vector<UInt8>> messages;
    std::vector<UInt32> ids;
};
Answers* s_answers = nullptr;

class AnswerFile : public posix::File {
public:
    int ioctl(unsigned long request, void* argument) override {
        if (request == 0x400C4901u) s_answers->ids.push_back(static_cast<UInt32*>(argument)[2]);
        return 0;
    }
    ssize_t write(const void* buffer, size_t length) override {
        auto* p = static_cast<const UInt8*>(buffer);
        s_answers->messages.emplace_back(p, p + length);
        return static_cast<ssize_t>(length);
    }
};
class AnswerDevice : public posix::Device {
public:
    int open(int, std::unique_ptr<posix::File>* out) override {
        *out = std::make_unique<AnswerFile>();
        return 0;
    }
};

// {0x0300, 0x0100 + kind, result} as the companion receives it.
std::vector<UInt8> answer(UInt32 kind, UInt32 result) {
    return {0x00, 0x03, static_cast<UInt8>(kind), 0x01, static_cast<UInt8>(result), static_cast<UInt8>(result >> 8),
            static_cast<UInt8>(result >> 16), static_cast<UInt8>(result >> 24)};
}

}  // namespace

class DrwTest : public ConsoleTest {
protected:
    void SetUp() override {
        ConsoleTest::SetUp();
        s_answers = &m_answers;
        posix::register_node("/dev/ipcm", &m_device);
        // A FAT card in the VX slot and its client, which the transfer finds by device.
        FSYS_REQUIRE_TOOLS("mkfs.fat");
        ASSERT_EQ(Bkup_init(), 0);
        ASSERT_EQ(Bkup_start(), 0);
        fsystest::fat_image("vx.img", 16, 32);
        fsystest::insert(sim::CardKind::Vx, "vx.img");
        fsystest::init_fsys();
        mp_dfs = new dfs_If("/dev/vx", 4, 100);
        ASSERT_EQ(mp_dfs->Mount(8, nullptr), 0u);
    }
    void TearDown() override {
        delete mp_dfs;
        dfs_Debug::ResetSimulateError();
        posix::unregister_node("/dev/ipcm");
        s_answers = nullptr;
        ConsoleTest::TearDown();
    }
    const char* MachineName() const override { return "mpr-drw"; }

    static constexpr UInt32 kWindowPhys = 0x10F0F000;  // the last page of the work area
    Answers m_answers;
    AnswerDevice m_device;
    dfs_If* mp_dfs = nullptr;
};

TEST_F(DrwTest, RefusesWhatIsNotOpenOrNotAligned) {
    std::string read = Run("DRW READ 0 200");
    EXPECT_NE(read.find("IPCM::Read( 00000000, 00000200 )"), std::string::npos) << read;
    EXPECT_NE(read.find("ERROR : Not opened"), std::string::npos);
    std::string open = Run("DRW OPEN 10F0F100 200 12 0");
    EXPECT_NE(open.find("ERROR : Illegal parameter"), std::string::npos) << open;
    EXPECT_NE(Run("DRW OPEN 10F0F000 201 12 0").find("ERROR : Illegal parameter"), std::string::npos);
    EXPECT_NE(Run("DRW OPEN 10F0F000").find("DRW OPEN [P.ADDR] [SIZE] [NO] [MODE]"), std::string::npos);
    ASSERT_EQ(m_answers.messages.size(), 3u);
    EXPECT_EQ(m_answers.ids[0], 0x520u);
    EXPECT_EQ(m_answers.messages[0], answer(2, 0xEEEEEE01));
    EXPECT_EQ(m_answers.messages[1], answer(0, 0xEEEEEE02));
    EXPECT_EQ(dfstest::ReadCardFile(mp_dfs, "\\FILE0012.DAT"), "<missing>") << "nothing opened";
}

TEST_F(DrwTest, WritesAWindowToACardFileAndReadsItBack) {
    auto* window = static_cast<UInt8*>(hw::ram_ptr(kWindowPhys, 0x1000));
    for (int i = 0; i < 0x400; ++i) window[i] = static_cast<UInt8>(i * 7);
    std::string open = Run("DRW OPEN 10F0F000 1000 12 A0");
    EXPECT_NE(open.find("IPCM::Open( 10F0F000, 00001000, 0012, A0 )"), std::string::npos) << open;
    EXPECT_NE(Run("DRW OPEN 10F0F000 1000 12 0").find("ERROR : Already opened"), std::string::npos);
    EXPECT_NE(Run("DRW WRITE 0 400").find("IPCM::Write( 00000000, 00000400 )"), std::string::npos);
    EXPECT_NE(Run("DRW WRITE E00 400").find("ERROR : Illegal parameter"), std::string::npos) << "one sector past";
    EXPECT_NE(Run("DRW CLOSE").find("IPCM::Close()"), std::string::npos);
    std::string written = dfstest::ReadCardFile(mp_dfs, "\\FILE0012.DAT");
    ASSERT_EQ(written.size(), 0x400u) << "created when missing";
    EXPECT_EQ(std::memcmp(written.data(), window, 0x400), 0);

    std::memset(window, 0, 0x1000);
    ASSERT_EQ(MonDebugRW::SendOpen(kWindowPhys, 0x1000, 0x12, 0), 1);
    m_link.read_until("MON>", kTimeout);
    ASSERT_EQ(MonDebugRW::SendRead(0x200, 0x400), 1);
    m_link.read_until("MON>", kTimeout);
    ASSERT_EQ(MonDebugRW::SendClose(), 1);
    m_link.read_until("IPCM::Close()", kTimeout);
    m_link.read_until("MON>", kTimeout);
    EXPECT_EQ(std::memcmp(written.data(), window + 0x200, 0x400), 0);
    std::vector<UInt8> last = m_answers.messages.back();
    EXPECT_EQ(last, answer(1, 0));
}

TEST_F(DrwTest, AFailedCloseClosesAgainAndSaysSo) {
    Run("DRW OPEN 10F0F000 1000 1 0");
    // The card client refuses the first, normal close of the file once.
    dfs_Debug::ResetSimulateError();
    dfs_Debug::SetSimulateDevice("/dev/vx");
    dfs_Debug::SimulateError refuse{};
    refuse.active = 1;
    refuse.funcId = 5;
    refuse.result = 0xE800002;
    std::strcpy(refuse.fileName, "FILE0001.DAT");
    ASSERT_EQ(dfs_Debug::SetSimulateError(0, refuse), 0u);
    dfs_Debug::EnableSimulateError(true);
    std::string closed = Run("DRW CLOSE");
    EXPECT_NE(closed.find("ERROR : Failed to close file"), std::string::npos) << closed;
    EXPECT_EQ(mp_dfs->GetCore()->GetOpenCount(), 0u) << "the forced close closed it";
    EXPECT_NE(Run("DRW CLOSE").find("ERROR : Not opened"), std::string::npos) << "closed whatever the result";
}

TEST_F(LogTest, RecordsCarryTheFieldCounter) {
    sys::sleep_ns(2 * sys::kNsPerSec);
    log::Put(2, 0x55, 1, 0, 0, 0);
    const UInt8* r = log_template::m_pBuffer + newest_index() * 16;
    UInt32 fields = (UInt32{r[0]} << 16) | (UInt32{r[1]} << 8) | r[2];
    UInt32 ticks = (UInt32{r[3]} << 8) | r[4];
    int64_t expected = sys::monotonic_ns() / (sys::kNsPerSec / 180000);
    EXPECT_EQ(fields, static_cast<UInt32>(expected / 3003));
    EXPECT_EQ(ticks, static_cast<UInt32>(expected % 3003));
    EXPECT_GT(fields, 0u);
}
