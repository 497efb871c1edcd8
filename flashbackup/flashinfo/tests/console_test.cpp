// The "FLASH" rows of the "AVI" console command, run as the console runs them.
#include <string>

#include "avindex/port/avi_dsc_mon.h"
#include "flashbackup/flashinfo/tests/flashinfo_machine.h"

namespace flash_console_test {

// Sends whole command lines through the console's entry point and checks the printed text, the
// result code and the state of the accessor behind it. IDADD creates an accessor in a static slot
// table, and the other commands work on the currently selected slot, so most tests begin with it.
// A result of 1 means the command completed and 0 that it was refused or failed. As the slots
// outlive a test, teardown has to empty them before the simulated machine goes away. Some tests
// also call the accessor directly, either to prepare a state or to confirm what a command did.
class FlashConsole : public fitest::FlashInfoMachine {
protected:
    void SetUp() override {
        FlashInfoMachine::SetUp();
        CS_FlashMon::InstallConsole();
    }
    void TearDown() override {
        // The loop variable is a reference into the slot table, so it turns null when the
        // destructor clears the slot. The copy taken below keeps the address for the release.
        for (CS_FlashAcsr*& a : CS_FlashMon::m_pFlashAcsr) {
            if (a == nullptr) continue;
            CS_FlashAcsr* made = a;
            // Destruction and release are two steps: operator delete frees storage without running
            // a destructor, so this call must come first.
            made->~CS_FlashAcsr();  // the console made it; it clears its own slot
            ::operator delete(made);
        }
        // Removed after the accessors are gone and before the base class takes the machine down,
        // the reverse of setup.
        CS_FlashMon::RemoveConsole();
        FlashInfoMachine::TearDown();
    }
    // One command line, "AVI FLASH ..."; its console output.
    std::string Run(std::vector<std::string> words, int* result = nullptr) {
        // The prefix goes in before the argument pointers are taken, since inserting can move the
        // strings. An empty list still yields the two words AVI and FLASH.
        words.insert(words.begin(), {"AVI", "FLASH"});
        std::vector<char*> argv;
        // The pointers refer to the local copy of the words, which stays alive until the function
        // returns.
        for (std::string& w : words) argv.push_back(w.data());
        // Capture spans the command alone, so test messages do not mix with the console text.
        testing::internal::CaptureStdout();
        int rc = AviDscMon::SetCmd(static_cast<long>(argv.size()), argv.data());
        std::string out = testing::internal::GetCapturedStdout();
        if (result != nullptr) *result = rc;
        return out;
    }
    // Power lost and back, with no accessor left in the slots.
    void PowerCycle() {
        for (CS_FlashAcsr*& a : CS_FlashMon::m_pFlashAcsr) {
            if (a == nullptr) continue;
            CS_FlashAcsr* made = a;
            made->~CS_FlashAcsr();
            ::operator delete(made);
        }
        // Comes after the accessors are destroyed; then the flash is loaded again and the library
        // initialised, so a later accessor starts from what is on the flash.
        FlashLib::Abandon();
        Reload();
        ASSERT_EQ(FlashLib::Init(), 0u);
    }
};

TEST_F(FlashConsole, AJournalMadeOnTheConsoleReadsTheSameAfterARestart) {
    // Console ids start at 1 and table indexes at 0, so id 1 lands in slot 0.
    std::string out = Run({"IDADD", "1"});
    EXPECT_NE(out.find("New CS_FlashAcsr Create !  ID = 1"), std::string::npos) << out;
    out = Run({"markinfo", "30", "0"});
    // A new journal already holds one mark, the initial unmount of 35 bytes.
    EXPECT_NE(out.find("MARK INFO COUNT = 1"), std::string::npos) << out;
    EXPECT_NE(out.find("Type = MARK_INIT_UNMOUNT[0x1101], Size = 35"), std::string::npos) << out;
    // The first still chain finds the journal unmounted, not idle: it is refused with a
    // wrong-idle mark. The second starts from that idle mark and stops at its end, for
    // want of the recorded-content counts: the chain stays open.
    int rc = 1;
    Run({"Adddcfmark", "1"}, &rc);
    EXPECT_EQ(rc, 0);
    Run({"Adddcfmark", "1"}, &rc);
    EXPECT_EQ(rc, 0);
    std::string count = Run({"markcnt"});
    std::string list = Run({"markinfo", "30", "0"});
    // The count has gone from 1 to 5 although both commands returned 0: a chain that fails
    // part-way leaves its marks in the journal.
    EXPECT_NE(count.find("MarkCount      5"), std::string::npos) << count;
    EXPECT_NE(list.find("MARK_DCF_CONTENT_REC_START"), std::string::npos) << list;
    PowerCycle();
    out = Run({"IDADD", "1"});
    EXPECT_NE(out.find("Create !"), std::string::npos) << out;
    // The complete output is compared with the text captured before the power cycle, so any change
    // in a mark's type, size or order would show.
    EXPECT_EQ(Run({"markcnt"}), count);
    EXPECT_EQ(Run({"markinfo", "30", "0"}), list);
    uint32_t salvage = 0, kind = 0;
    ASSERT_NE(CS_FlashMon::m_pFlashAcsr[0], nullptr);
    ASSERT_EQ(CS_FlashMon::m_pFlashAcsr[0]->GetSalvageInfo(&salvage, &kind), 0u);
    EXPECT_EQ(salvage, SLVG_NEED) << "the still chain was left open";
    EXPECT_EQ(kind, MARK_BACKUP_START);
}

TEST_F(FlashConsole, BadIdsAndCountsAreRefused) {
    int rc = 1;
    // Id 4 lies outside the slot table and gets the id error; a valid id with an empty slot gets a
    // different message.
    std::string out = Run({"IDchange", "4"}, &rc);
    EXPECT_NE(out.find(" Flash ID Error!"), std::string::npos) << out;
    EXPECT_EQ(rc, 0);
    Run({"IDADD", "1"});
    // The second request for the same id must not replace the accessor already in the slot.
    out = Run({"IDADD", "1"}, &rc);
    EXPECT_NE(out.find(" There is already a FlashAcsr"), std::string::npos) << out;
    // One above the limit of 1024.
    out = Run({"loop", "1025"}, &rc);
    EXPECT_NE(out.find(" loopcount Error [loop > 1024 ]"), std::string::npos) << out;
    EXPECT_EQ(rc, 0);
    std::string before = Run({"markcnt"});
    // A count that is too large and a count of zero are both refused before any mark is written,
    // which the unchanged mark count confirms.
    Run({"AddUnmountmark", "192"}, &rc);
    EXPECT_EQ(rc, 0);
    out = Run({"AddUnmountmark", "0"}, &rc);
    EXPECT_NE(out.find(" cnt Error!"), std::string::npos) << out;
    EXPECT_EQ(Run({"markcnt"}), before) << "nothing was written";
    out = Run({"loop", "3"}, &rc);
    EXPECT_NE(out.find("FlashWriteloop Completed"), std::string::npos) << out;
}

TEST_F(FlashConsole, TheMarkTestCommandsWriteTheirSequences) {
    Run({"IDADD", "1"});
    CS_FlashAcsr* a = CS_FlashMon::m_pFlashAcsr[0];
    ASSERT_NE(a, nullptr);
    // Stores all-zero recorded-content counts, then writes an idle mark, so the mark chains below
    // have a normal idle to start from.
    GRecInfo g{};
    ASSERT_EQ(a->UpdateGRecInfoCache(&g), 0u);
    ASSERT_EQ(a->MarkFlashMountInfoUpdate(), 0u);
    int rc = 0;
    std::string out = Run({"Dubbingmark", "2", "1"}, &rc);
    EXPECT_EQ(rc, 1) << out;
    EXPECT_NE(out.find("MARK_CONTENT_DUBBING_IDLE"), std::string::npos) << out;
    DifferenceDubbingInfo d{};
    ASSERT_EQ(a->GetDifferenceDubbingInfoCache(1, &d), 0u);
    // Two contents were dubbed and the order ends at 3.
    EXPECT_EQ(d.avcHdDifferenceInfo.RecOrder, 3u) << "one more per dubbed content";
    out = Run({"ClearDubbingInfo", "1"}, &rc);
    EXPECT_EQ(rc, 1) << out;
    EXPECT_NE(out.find("     entryIndex:            2\n"), std::string::npos) << out;
    ASSERT_EQ(a->GetDifferenceDubbingInfoCache(1, &d), 0u);
    // The M2PS half is empty while the last byte of the file id is still 16, so the command
    // cleared one member and not the whole slot.
    EXPECT_EQ(d.m2psDifferenceInfo.entryIndex, 0u);
    EXPECT_EQ(d.AviFileId[15], 16);
    out = Run({"DscRegMarkTest", "0"}, &rc);
    EXPECT_EQ(rc, 0);
    EXPECT_NE(out.find(" MarkAVIndexFileContentRegBackupEnd Error!"), std::string::npos) << out;
    Run({"DscRegMarkTest", "2"}, &rc);
    EXPECT_EQ(rc, 1);
    std::string before = Run({"markcnt"});
    // Refused as a whole: the mark count is the same afterwards, so no part of the sequence was
    // started.
    Run({"AvcHdDualmark", "174"}, &rc);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(Run({"markcnt"}), before) << "nothing was written";
    out = Run({"AvcHdDualmark", "1"}, &rc);
    EXPECT_EQ(rc, 1) << out;
    // A completed sequence has to end at normal idle, because the next command starts from there.
    EXPECT_EQ(a->CurMarkType(), MARK_NORMAL_IDLE);
    // Each of the two must bring the journal back to idle by itself, so neither depends on the one
    // before it.
    for (const char* command : {"AvcHddischargemark", "M2psdischargemark"}) {
        out = Run({command}, &rc);
        EXPECT_EQ(rc, 1) << command << out;
        EXPECT_EQ(a->CurMarkType(), MARK_NORMAL_IDLE) << command;
    }
    out = Run({"M2psDualmark", "2"}, &rc);
    EXPECT_EQ(rc, 1) << out;
    EXPECT_EQ(a->CurMarkType(), MARK_NORMAL_IDLE);
}

// The journal's sector file driven by hand: framed writes, raw reads and the record dump.
TEST_F(FlashConsole, TheSectorFileIsWrittenReadAndDumpedByHand) {
    int rc = 1;
    // Run before IDADD on purpose: with the slot empty the command has to report the missing
    // accessor instead of using it.
    std::string out = Run({"getdata"}, &rc);
    EXPECT_NE(out.find("m_pFlashDataAcsr NULL Error!!! "), std::string::npos) << out;
    EXPECT_EQ(rc, 0);
    Run({"IDADD", "1"});
    out = Run({"getdata"}, &rc);
    // The 35 bytes are the initial unmount mark that a new journal contains.
    EXPECT_NE(out.find("FlashGetTotalDataSize Completed\r\n  GetTotalDataSize      35\r\n"), std::string::npos) << out;
    // Two hex digits make one byte, so 0102 is stored as the two bytes 1 and 2.
    out = Run({"writedata", "0102", "0"}, &rc);
    EXPECT_NE(out.find("  Length -> 2\r\n"), std::string::npos) << out;
    EXPECT_NE(out.find("  writebuffer[1] 2\n"), std::string::npos) << out;
    EXPECT_NE(out.find("WriteData Completed"), std::string::npos) << out;
    out = Run({"writedata", "A0B0C", "1"}, &rc);  // the unpaired last digit is not written
    EXPECT_NE(out.find("  Length -> 2\r\n"), std::string::npos) << out;
    out = Run({"getdata"});
    // 35 bytes from the first mark plus two writes of 2 bytes each.
    EXPECT_NE(out.find("  GetTotalDataSize      39\r\n"), std::string::npos) << out;
    out = Run({"readdata", "2", "2"}, &rc);  // the newest two bytes
    // 160 and 176 are 0xA0 and 0xB0, the bytes of the last write.
    EXPECT_NE(out.find("  ReadDataBuffer[0]-> 160\n  ReadDataBuffer[1]-> 176\n"), std::string::npos) << out;

    // Cases just past each limit, with a piece of the expected message. For example, 1026 digits
    // make 513 bytes where 512 are allowed, and a single digit makes no byte at all. The last row
    // reads a sector from offset 1, so the data does not begin at a record header and is reported
    // as broken; the same read from offset 0 succeeds further down.
    const struct {
        std::vector<std::string> words;
        const char* text;
    } refused[] = {
        {{"writedata", "12G4"}, " Data include BadChar"},
        {{"writedata", std::string(1026, '1')}, " Length Error [Length > 512]"},
        {{"writedata", "1"}, " Length Error [Length < 1]"},
        {{"WRITE", "1"}, " Length Error [Length < 2]"},
        {{"READ", "600000"}, "LENGTH Error LENGTH > 524288 "},
        {{"dump", "0", "600000"}, "offset size Error [offset]or[size] > FileSize "},
        {{"GetSts", "1", "2"}, "csvc flash GetSts <Handle>"},
        {{"SetWP"}, "csvc flash SetWP [WP] <Handle>  "},
        {{"seekreadc", "1", "512"}, "CS_FlashAcsrReadData Error = [INT_ERCD_DATA_BROKEN(0x00002202)]"},
    };
    for (const auto& r : refused) {
        out = Run(r.words, &rc);
        EXPECT_NE(out.find(r.text), std::string::npos) << r.words[0] << ": " << out;
        EXPECT_EQ(rc, 0) << r.words[0];
    }
    // One size check after the loop covers every refused write in the table.
    out = Run({"getdata"});
    EXPECT_NE(out.find("  GetTotalDataSize      39\r\n"), std::string::npos) << "nothing written: " << out;

    // Eight bytes go on a row, so 16 bytes fill rows 01 and 02, and row 03 is printed with its
    // label but no data.
    out = Run({"dump", "0", "16"}, &rc);
    EXPECT_EQ(rc, 1);
    EXPECT_NE(out.find("ReadData Completed\r\n\nDUMP DATA\n       1  2  3  4  5  6  7  8\n"), std::string::npos) << out;
    EXPECT_NE(out.find("\n 02 : "), std::string::npos) << out;
    EXPECT_NE(out.find("\n 03 : \n"), std::string::npos) << out;
    out = Run({"seekread", "0", "3"}, &rc);
    EXPECT_NE(out.find(" 01 : 02 01 01 "), std::string::npos) << out;  // id, closing flag, count
    out = Run({"seekreadc", "0", "512"}, &rc);
    EXPECT_EQ(rc, 1) << out;

    out = Run({"sectorinfo"}, &rc);
    EXPECT_EQ(rc, 1) << out;
    // Numbering starts at 0: the first mark and the two hand writes take sectors 0, 1 and 2, so a
    // sector 3 must not appear.
    EXPECT_NE(out.find("[CS_FLSH] Sector [2]"), std::string::npos) << out;
    EXPECT_EQ(out.find("[CS_FLSH] Sector [3]"), std::string::npos) << out;
    EXPECT_NE(out.find("[CS_FLSH] FlashDataAcsrPutAllDataSize  = 39\n[CS_FLSH] FlashDataAcsrPutDataSize     = 2\n"
                       "[CS_FLSH] FlashDataAcsrContinuflg      = 0\n"),
              std::string::npos)
        << out;

    out = Run({"GetSecLen"}, &rc);
    // Three sectors of 512 bytes, however few payload bytes each one holds.
    EXPECT_NE(out.find("FlashGetSectorLength Completed\r\n  filelength      1536\r\n"), std::string::npos) << out;
    out = Run({"GetSecInfo"}, &rc);
    EXPECT_NE(out.find("  FBS_INFO->us_ValidDataSize    1536\r\n"), std::string::npos) << out;
    out = Run({"2SectorWrite"}, &rc);
    EXPECT_NE(out.find("2SectorWrite Completed"), std::string::npos) << out;
    out = Run({"getdata"});
    // The command added 800 payload bytes to the 39. At 502 bytes for each record that takes two
    // sectors, 502 and 298.
    EXPECT_NE(out.find("  GetTotalDataSize      839\r\n"), std::string::npos) << out;
}

// A sector with a size field that does not fit shows no checksum; a file closed and deleted
// by hand no longer reads until a new one is made.
TEST_F(FlashConsole, ADamagedRecordAndAnEndedFileAreShownAsTheyAre) {
    Run({"IDADD", "1"});
    int rc = 0;
    // Writes a raw sector without framing: 8 header bytes and 504 bytes of 0xFF make 512. The
    // header carries id 2 and the length 0x7FFF, and its top length bit is clear, so it is not
    // marked as continued.
    std::string out = Run({"WRITE", "0200000000007FFF" + std::string(1008, 'F')}, &rc);
    EXPECT_NE(out.find("FlashWrite Completed"), std::string::npos) << out;
    out = Run({"sectorinfo"}, &rc);
    EXPECT_NE(out.find("[CS_FLSH] Sector [1]"), std::string::npos) << out;
    // A length of 32767 would put the checksum far beyond the 512-byte sector, so zero is shown in
    // place of a value read from there.
    EXPECT_NE(out.find("FlashDataAcsrPutDataSize     = 32767\n[CS_FLSH] FlashDataAcsrContinuflg      = 0\n"
                       "[CS_FLSH] FlashDataAcsrCheckSum        = 0\n"),
              std::string::npos)
        << out;
    out = Run({"end"}, &rc);
    EXPECT_NE(out.find("FileEnd Completed"), std::string::npos) << out;
    out = Run({"sectorinfo"}, &rc);  // the closed handle is refused by the store
    EXPECT_NE(out.find("CS_FlashAcsrChangeSeekPoint Error = ["), std::string::npos) << out;
    EXPECT_EQ(rc, 0);
    out = Run({"alllog", "30", "0"}, &rc);  // stops at the slot whose sector does not read
    EXPECT_EQ(rc, 0);
    out = Run({"CREATE"}, &rc);
    EXPECT_NE(out.find("FileCreate Completed"), std::string::npos) << out;
    // The new file begins empty; none of the old sectors are counted.
    out = Run({"GetSecLen"}, &rc);
    EXPECT_NE(out.find("  filelength      0\r\n"), std::string::npos) << out;
}

// The slot table, process tables and caches, and the logs of every slot.
TEST_F(FlashConsole, TheSlotsProcessesAndCachesAreShown) {
    int rc = 1;
    std::string out = Run({}, &rc);
    // Compared in full, so nothing else may be printed when no subcommand is given.
    EXPECT_EQ(out, "FLASH : Few argument(s).\r\n");
    EXPECT_EQ(rc, 0);
    Run({"IDADD", "1"});
    // The extra word makes the command print its usage line instead of the count.
    out = Run({"markcnt", "1"}, &rc);
    EXPECT_EQ(out, "FLASH \r\ncsvc flash markcnt\r\n");
    out = Run({"IDchange", "3"}, &rc);
    EXPECT_NE(out.find(" There is not the FlashAcsr"), std::string::npos) << out;
    // A refused change leaves the selection on the slot that was current.
    EXPECT_EQ(CS_FlashMon::m_curFlashId, 0);
    CS_FlashAcsr* a = CS_FlashMon::m_pFlashAcsr[0];
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->MarkUnmount(), 0u);
    EXPECT_EQ(a->MarkAvcHdContentRecStart(1, 0, 0, 2, 0, 6, 1, 2, 3, 1), 0u);
    out = Run({"procmgrinfo"}, &rc);
    EXPECT_EQ(rc, 1) << out;
    // Table 0 is empty and the open recording start sits in table 1, so the two are kept and
    // listed separately.
    EXPECT_NE(out.find("ProcMgr[0]\n    ProcDataCnt = 0\nProcMgr[1]\n    ProcDataCnt = 1\n"
                       "    MarkType = MARK_AVCHD_CONTENT_REC_START [0x"),
              std::string::npos)
        << out;

    LastTCUBInfo tc = {1, 0x0000005B, 1, 0x12345678};
    EXPECT_EQ(a->UpdateAvcHdLastTCUBInfoCache(&tc), 0u);
    DifferenceDubbingInfo d{};
    // Each byte equals its index, so the dump below shows both the byte order and the break after
    // every 16 bytes.
    for (uint8_t i = 0; i < 64; ++i) d.avcHdDifferenceInfo.DubbingStartPoint[i] = i;
    // Larger than 32 bits, so a print that dropped the upper half would lose the leading 1.
    d.avcHdDifferenceInfo.RecOrder = 0x100000002ull;
    EXPECT_EQ(a->UpdateDifferenceDubbingInfoCache(1, &d), 0u);
    out = Run({"flashinfocache"}, &rc);
    EXPECT_EQ(rc, 1);
    EXPECT_NE(out.find("\n   GRecInfo:\n     avcHdContentCount:      0\n"), std::string::npos) << out;
    EXPECT_NE(out.find("     mp4Mpeg4ContentCount:   0\n"), std::string::npos) << out;
    EXPECT_NE(out.find("   avcHdTvSystem:        0x"), std::string::npos) << out;
    EXPECT_NE(out.find("   mp4Mpeg4LoadState:    0x"), std::string::npos) << out;
    EXPECT_NE(out.find("   DifferenceDubbingInfo No.1:\n"), std::string::npos) << out;
    EXPECT_NE(out.find("     RecOrder:           0x0000000100000002\n"), std::string::npos) << out;
    EXPECT_NE(out.find("     DubbingStartPoint:  0x000102030405060708090a0b0c0d0e0f\n"
                       "                         0x101112131415161718191a1b1c1d1e1f\n"
                       "                         0x202122232425262728292a2b2c2d2e2f\n"
                       "                         0x303132333435363738393a3b3c3d3e3f\n"),
              std::string::npos)
        << out;
    // The word 0x5B is printed as fields from the lowest bit up: 1 + 1*2 + 2*4 + 5*16 = 91.
    EXPECT_NE(out.find("     lastFrameTC      :1,1,2,5,0,0,0,0,0,0,0,0,0,0\n"), std::string::npos) << out;
    // Digits of four bits, lowest first, so 0x12345678 comes out as 8 down to 1.
    EXPECT_NE(out.find("     lastFrameUB      :0x08,0x07,0x06,0x05,0x04,0x03,0x02,0x01\n"), std::string::npos) << out;

    out = Run({"alllog", "30", "0"}, &rc);
    EXPECT_EQ(rc, 1) << out;
    EXPECT_NE(out.find("  1 :    ---> :     exist : HDD/FLASH/SSD :"), std::string::npos) << out;
    EXPECT_NE(out.find("ProcMgr[2]"), std::string::npos) << out;
    EXPECT_NE(out.find("FlashAcsrLayer DumpData Start"), std::string::npos) << out;
    // Listing the logs of all slots must leave the selected slot as it was.
    EXPECT_EQ(CS_FlashMon::m_curFlashId, 0);
}

}  // namespace flash_console_test
