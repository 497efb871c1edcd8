// The FILEBF, FILERD and FILEWT consoles on a started media core: the NULL lines without
// filters, the sub-command answers, the status and record tables of live filters, and the
// error, trace and state lines that the switches of backup item 0x101FF00 enable.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "flashbackup/backuplib/backup_lib.h"
#include "mpr/filter/copy/file_copy_mon.h"
#include "mpr/filter/copy/hdavc_file_copy.h"
#include "mpr/utils/tests/console_fixture.h"
#include "platform/bkup/bkup.h"

namespace {

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class FileCopyConsole : public mprtest::ConsoleTest {
protected:
    const char* MachineName() const override { return "file-copy-console"; }
    // The backup store runs for one case and is stopped however the case ends.
    void SetUp() override {
        mprtest::ConsoleTest::SetUp();
        ASSERT_EQ(Bkup_init(), 0);
        ASSERT_EQ(Bkup_start(), 0);
    }
    void TearDown() override {
        Bkup_stop();
        ConsoleTest::TearDown();
    }
    // The switches stored (none: the item left unwritten) and the consoles registered.
    void Register(int switches) {
        if (switches >= 0) {
            const UInt8 value = static_cast<UInt8>(switches);
            EXPECT_EQ(BackupLib::SetEepData(0x101FF00, 1, &value), 0u);
        }
        FileBufferMcmd::Init();
        FileReaderMcmd::Init();
        FileWriterMcmd::Init();
    }
};

}  // namespace

TEST_F(FileCopyConsole, WithoutFiltersTheConsolesPrintTheirNullLines) {
    EXPECT_FALSE(has(m_banner, "Over Flow")) << "the start's commands all fit: " << m_banner;
    Register(1);
    const std::string groups = Run("FLT LIST");
    EXPECT_TRUE(has(groups, "FILERD") && has(groups, "FILEBF") && has(groups, "FILEWT")) << groups;
    std::string out = Run("FILEBF SHOW FILEINFO");
    EXPECT_TRUE(has(out, "FILEBF SHOW FILEINFO : \r\n[FILEBF] FileBuffer Instance : NULL\r\n")) << out;
    out = Run("?");
    ASSERT_NE(out.find("FILEBF"), std::string::npos) << out;
    EXPECT_EQ(out.find("FILEBF"), out.rfind("FILEBF")) << "registered once, at the start and here: " << out;
    EXPECT_TRUE(has(Run("FILEBF SHOW STATUS"), "[FILEBF] FileBuffer Instance : NULL"));
    EXPECT_TRUE(has(Run("FILERD SHOW"), "FILERD SHOW : \r\n[FILERD] FileReader Instance : NULL"));
    EXPECT_TRUE(has(Run("FILEWT SHOW"), "FILEWT SHOW : \r\n[FILEWT] FileWriter Instance : NULL"));
    EXPECT_TRUE(has(Run("FILEBF SHOW"), ": Few argument(s)."));
    EXPECT_TRUE(has(Run("FILEBF SHOW NOTHING"), "???"));
    EXPECT_TRUE(has(Run("FILEBF ?"), "SHOW"));
}

// Live filters: the status of each, the buffer's two tables (never-written entries are
// Undefined, the write and read marks on entry 0); with the switches at 7 a refused cancel
// writes the error line, the trace lines and, on a run, the state line.
TEST_F(FileCopyConsole, LiveFiltersShowTheirStatusTablesAndEnabledLines) {
    Register(7);
    std::vector<UInt8> stream(1u << 20);
    hdAvcIfo_If* none = nullptr;
    {
        HdAvcFileReaderFilter reader;
        HdAvcFileBufferFilter buffer(&none);
        HdAvcFileWriterFilter writer;
        ASSERT_EQ(buffer.SetInitParam({stream.data(), 1u << 20, 512}), 0u);
        std::string out = Run("FILEBF SHOW STATUS");
        EXPECT_TRUE(has(out, " [BaseFileBufferFilter]\r\n")) << out;
        EXPECT_TRUE(has(out, "   m_streamBufferSize         : 0x00100000\r\n")) << out;
        EXPECT_TRUE(has(out, "   m_paddingTopSizeCancel     : ----------\r\n")) << out;
        EXPECT_TRUE(has(out, "     Remain Size              : 0x000FFFFF\r\n")) << out;
        EXPECT_TRUE(has(out, std::string(59, '-') + "\r\n")) << out;
        out = Run("FILEBF SHOW FILEINFO");
        EXPECT_TRUE(has(out, "FileInfoSrcTable\r\nPt Idx InfoType  Byte/Size Offset   DubSize          Pad(T)   Pad(B)   "
                             "FileType last\r\n" + std::string(84, '-')))
            << out;
        EXPECT_TRUE(has(out, "WR   0 Undefined( 00000000 )\r\n__   1 Undefined( 00000000 )\r\n")) << out;
        EXPECT_TRUE(has(out, "FileInfoDstTable")) << out;
        EXPECT_TRUE(has(out, std::string(75, '-') + "\r\n")) << out;
        out = Run("FILERD SHOW");
        EXPECT_TRUE(has(out, " [BaseFileReaderFilter]") && has(out, "   m_fileHandle               : 0xFFFFFFFF")) << out;
        out = Run("FILEWT SHOW");
        EXPECT_TRUE(has(out, " [BaseFileWriterFilter]") && has(out, "   mb_dfsError                : 0x00000000")) << out;

        const size_t from = m_link.read().size();
        ASSERT_EQ(buffer.Control(FileCopyThreadFilter::CMD_CANCEL), 0u);
        ASSERT_EQ(buffer.Control(FileCopyThreadFilter::CMD_RUN), 0u);
        out = m_link.read_until("-> 0x00000001", kTimeout, from);
        EXPECT_TRUE(has(out, "[FILEBF][Command] Control 0x00001003")) << out;
        EXPECT_TRUE(has(out, "[FILEBF][Command] Receive 0x00001003")) << out;
        EXPECT_TRUE(has(out, "[FILEBF][Error] Recv Undefined Command. 0x72000003 buffer/file/base/baseFileBufferFilter("))
            << out;
        EXPECT_TRUE(has(out, "[FILEBF][Command] Callback of 0x00001003")) << out;
        EXPECT_TRUE(has(out, "[FILEBF][Command] Control CMD_RUN")) << out;
        EXPECT_TRUE(has(out, "[FILEBF] m_state         : 0x00000000 -> 0x00000001")) << out;
        BaseThreadFilter::TerminateAll({&reader, &buffer, &writer});
    }
    EXPECT_TRUE(has(Run("FILEBF SHOW STATUS"), "[FILEBF] FileBuffer Instance : NULL")) << "cleared by the destructor";
}

// Switches 1, or a backup store that cannot be read: only the error lines; trace and state
// lines stay off.
TEST_F(FileCopyConsole, TheSwitchesOneEnableOnlyTheErrorLines) {
    Register(7);
    EXPECT_TRUE(FileWriterMon::m_monDbg.GetEnable());
    Bkup_final();  // a stopped store still answers: the store ended cannot be read
    UInt8 unread = 0;
    ASSERT_NE(BackupLib::GetEepData(0x101FF00, 1, &unread), 0u) << "the store has ended";
    Register(-1);
    EXPECT_TRUE(FileReaderMon::m_monErr.GetEnable());
    EXPECT_FALSE(FileReaderMon::m_monMsg.GetEnable());
    EXPECT_FALSE(FileReaderMon::m_monDbg.GetEnable());
    ASSERT_EQ(Bkup_init(), 0);
    ASSERT_EQ(Bkup_start(), 0);
    Register(1);
    EXPECT_TRUE(FileWriterMon::m_monErr.GetEnable());
    EXPECT_FALSE(FileWriterMon::m_monMsg.GetEnable());
    EXPECT_FALSE(FileWriterMon::m_monDbg.GetEnable());
    EXPECT_TRUE(FileWriterMon::m_monCmd.GetEnable());
    HdAvcFileWriterFilter writer;
    const size_t from = m_link.read().size();
    ASSERT_EQ(writer.Control(0x4321), 0u);
    // The whole line: the console writes it in pieces, which a slow machine sees apart.
    std::string out = m_link.read_until("Recv Undefined Command. 0x71000003 ", kTimeout, from);
    EXPECT_TRUE(has(out, "[FILEWT][Error] Recv Undefined Command. 0x71000003 ")) << out;
    EXPECT_FALSE(has(out, "[Command]")) << out;
    BaseThreadFilter::TerminateAll({&writer});
}

// The event log: a buffer whose job ends in error writes the error code, the state change
// and the EVT_ERROR report as records of main id 145.
TEST_F(FileCopyConsole, ABufferEndingInErrorWritesItsRecordsToTheEventLog) {
    Register(1);
    std::vector<UInt8> stream(1u << 20);
    hdAvcIfo_If* none = nullptr;
    HdAvcFileBufferFilter buffer(&none);
    ASSERT_EQ(buffer.SetInitParam({stream.data(), 1u << 20, 512}), 0u);
    FileInfoOutputPlug readerInfo;
    FileInfoInputPlug writerInfo;
    ASSERT_EQ(buffer.ConnectFileInfoInputPlug(&readerInfo), 0u);
    ASSERT_EQ(buffer.ConnectFileInfoOutputPlug(&writerInfo), 0u);
    BaseList slots(3);
    ASSERT_EQ(readerInfo.GetWritePointer(&slots), 0u);
    void* slot = nullptr;
    UInt32 size = 0;
    ASSERT_EQ(slots.Get(0, &slot, &size), 0u);
    FileInfo cancel{};
    cancel.infoType = FileInfo::CANCEL;
    std::memcpy(slot, &cancel, sizeof cancel);
    ASSERT_EQ(readerInfo.SetWriteNum(1), 0u);
    const size_t from = m_link.read().size();
    ASSERT_EQ(buffer.Control(FileCopyThreadFilter::CMD_RUN), 0u);
    m_link.read_until("Detected Invalid File Info.", kTimeout, from);
    BaseThreadFilter::TerminateAll({&buffer});
    const std::string printed = Run("LOG Print 64");
    EXPECT_TRUE(has(printed, "  91  0001 7200 0202 0000 ")) << "the error code: " << printed;
    EXPECT_TRUE(has(printed, "  91  0004 0001 0000 0000 ")) << "STATE_RUN to STATE_STOP: " << printed;
    EXPECT_TRUE(has(printed, "  91  0003 0004 0000 2001 ")) << "EVT_ERROR reported: " << printed;
    EXPECT_TRUE(has(printed, "  91  0003 0002 0000 1001 ")) << "CMD_RUN taken: " << printed;
}
