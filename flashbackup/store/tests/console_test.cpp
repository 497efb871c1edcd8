// The "DFB" console on a started media core: the flash status, and a file made with the
// API calls that reads back after a restart.
#include <functional>
#include <string>

#include "flashbackup/engine/dfcm.h"
#include "flashbackup/engine/tests/flash_machine.h"
#include "mpr/utils/tests/console_fixture.h"
#include "sim/monitor/monitor_link.h"

namespace fbtest {
namespace {

// Fixture that starts the media core on the simulated flash machine and talks to it as an operator
// would: a test types a line with Run, searches the text printed before the next prompt, and
// cross-checks through FlashLib, DvdFlashBackupLib or the DFB members. State carries over from one
// command to the next within a test, so the order of the lines matters.
class DfbConsole : public FlashMachine {
protected:
    void SetUp() override {
        FlashMachine::SetUp();
        MprCoreInitData data = mprtest::machine_init_data();
        ASSERT_EQ(MprCore::Init(&data), 0u);
        // The start-up output has to be consumed up to its prompt, or the first Run could stop at
        // that prompt and return the wrong text.
        m_link.read_until("MON>", kTimeout);
        // The texts the tests look for come through this channel, so it must be on before the
        // first DFB command.
        Run("FLT DFB MCmd ON");
    }
    // The result runs up to the next prompt, so a test that looks only for "MON>" proves that the
    // command came back and nothing more.
    std::string Run(const std::string& line) { return m_link.command(line, "MON>", kTimeout); }
    // The LL suffix makes the product 64 bits wide; 60,000,000,000 would overflow a 32-bit int.
    static constexpr int64_t kTimeout = 60LL * 1000 * 1000 * 1000;
    sim::MonitorLink m_link;
};

TEST_F(DfbConsole, FlashStatusAndAFileThatOutlivesARestart) {
    std::string pfs = Run("DFB pfs");
    // These three values fix the sizes used below: 252 sectors of 512 bytes make a block of 129024
    // bytes, and seven such blocks make 903168.
    EXPECT_NE(pfs.find(" m_blockNum      [      80]"), std::string::npos) << pfs;
    EXPECT_NE(pfs.find(" m_sectorNum     [     252]"), std::string::npos);
    EXPECT_NE(pfs.find(" m_sectorSize    [     512]"), std::string::npos);
    EXPECT_NE(pfs.find(" pathName [/dev/cnflasha9]"), std::string::npos);

    // The file type is typed in hex, so 50 is type 0x50, printed elsewhere as 80. The base size is
    // one block and the limit seven. The later lines rely on the file getting handle 1.
    std::string create = Run("dfb ca CreateSector 50 1 129024 903168");
    EXPECT_NE(create.find("fileHandle[1]"), std::string::npos) << create;
    std::string add = Run("DFB ca AddSectorData 1 1000");
    EXPECT_NE(add.find("resultLength[1000]"), std::string::npos) << add;
    EXPECT_NE(Run("DFB ca ChangeSectorToValid 1").find("errCode[FBS_OK]"), std::string::npos);
    EXPECT_NE(Run("DFB ca NoSuchCall 1").find("[DFB]not found function!"), std::string::npos);
    std::string info = Run("DFB ca getsectorinfoX 1");
    EXPECT_NE(info.find("status[3(VALID)]"), std::string::npos) << info;
    EXPECT_NE(Run("DFB ca CheckExistFile 50 1").find("errCode[FBS_FILETYPE_EXISTED]"), std::string::npos);
    // One argument short of the create above (no maximum length), so the usage text is expected
    // instead of a second file.
    EXPECT_NE(Run("DFB ca CreateSector 50 1 129024").find("[DFB]ID CheckFlag :FBS_ID_CHECK 0/FBS_ID_NO_CHECK 1"), std::string::npos);
    EXPECT_NE(Run("DFB vfs").find("UDF"), std::string::npos);

    // Power off and on: the media core's start brings the store up again.
    FlashLib::Abandon();
    // The order matters: Abandon writes nothing and leaves the store as before its first Init, so
    // what is found after the Init below can only have come from the flash.
    Reload();
    ASSERT_EQ(FlashLib::Init(), 0u);
    Run("FLT DFB MCmd ON");  // the start set the channels from the EEPROM again
    EXPECT_NE(Run("DFB ca OpenSector 50 0 1").find("fileHandle[1]"), std::string::npos);
    EXPECT_NE(Run("DFB ca GetSectorLength 1").find("length[-1]"), std::string::npos) << "the write point is not known yet";
    // The end is supplied by the caller: 1000 data bytes rounded up to two whole sectors is 1024.
    EXPECT_NE(Run("DFB ca SetWritePoint 1 1024").find("errCode[FBS_OK]"), std::string::npos);
    std::string length = Run("DFB ca GetSectorLength 1");
    EXPECT_NE(length.find("result:length[1024]"), std::string::npos) << length;
    // Back to the first byte, so that the indexes into the buffer below equal offsets in the file.
    ASSERT_EQ(DvdFlashBackupLib::ChangeSeekPoint(1, 0, 0), 0);
    std::vector<uint8_t> back(1024);
    UInt32 got = 0;
    ASSERT_EQ(DvdFlashBackupLib::ReadSector(1, 1024, back.data(), &got), 0);
    EXPECT_EQ(back[0], 0xEE);
    EXPECT_EQ(back[999], 0xEE);
    // The padding record starts right after the data. The gap is 1024 - 1000 = 24 bytes, so n =
    // (24 - 2) / 2 = 11 = 0x0B, and a reader skips 2 + 2 * 11 = 24 bytes, exactly to the sector's
    // end.
    EXPECT_EQ(back[1000], 0xF0);
    EXPECT_EQ(back[1001], 0x0B);
    EXPECT_EQ(back[1002], 0x00);
    std::string read = Run("DFB ca ReadSector 1 16");
    EXPECT_NE(read.find("resultLength[16]"), std::string::npos) << read;
}

TEST_F(DfbConsole, RecordCommandsRefuseOutOfRangeArguments) {
    EXPECT_NE(Run("DFB cisd 0 512").find("[DFB]invalid param [count 512 (MAX 511)]"), std::string::npos);
    EXPECT_NE(Run("DFB cisd 0 1").find("[DFB]CtrlInfo::Index[0]"), std::string::npos);
    // The number does not fit in 32 bits; it must be refused as out of range, and the check below
    // shows that the current index did not move.
    EXPECT_NE(Run("DFB ciic 5000000000").find("index range[0]to[503]"), std::string::npos);
    EXPECT_EQ(DFB::m_ctrlInfoIndex, 2 * 252 - 1);
    EXPECT_NE(Run("DFB fvds 40").find("[DFB]invalid fileInfoIndex:[0]to[31]"), std::string::npos);
    EXPECT_NE(Run("DFB she 60 3").find("fileHandle invalid![60]"), std::string::npos);
    // Entry 4 takes exactly 16 bytes, so two values are refused. The next line gives all sixteen
    // in hex, the last one, 10, being the byte 0x10.
    EXPECT_NE(Run("DFB scdaf 4 1 2").find("invalid data number! length [16] input data parts number [2]"), std::string::npos);
    EXPECT_NE(Run("DFB scdaf 4 1 2 3 4 5 6 7 8 9 a b c d e f 10").find("MON>"), std::string::npos);
    std::string gcd = Run("DFB gcd");
    EXPECT_NE(gcd.find("Custom Data:index [4] id [04h] data(Hex)[01 02 03 04 05 06 07 08 09 0a 0b 0c 0d 0e 0f 10 ]"),
              std::string::npos) << gcd;
    EXPECT_NE(Run("DFB fuci 3").find("fuci 3"), std::string::npos);
    // The index wraps after 503: the flush of the custom data goes to slot 0, and the three
    // rewrites of fuci 3 go to 1, 2 and 3.
    EXPECT_EQ(DFB::m_ctrlInfoIndex, 3) << "the custom data's flush and three rewrites";
}

TEST_F(DfbConsole, DumpsAndTheControlAreaMapThenTheWholePartitionErased) {
    std::string sd = Run("DFB sd 3 251 3");
    EXPECT_NE(sd.find("[DFB]read sector:read Length fixed[512]"), std::string::npos) << sd;
    // Block 80 is the first one past the end; the dump above used 251, the last valid sector of a
    // block.
    EXPECT_NE(Run("DFB sd 80 0").find("[DFB]right range blockNo[00-79]sectorNo[000-251]"), std::string::npos);
    UInt8 reserve[156] = {};
    // Two rewrites are needed for the map below: from slot 503 the first lands in slot 0 and the
    // second in slot 1, so one old and one current record show up in different blocks.
    ASSERT_EQ(DvdFlashBackupLib::SetAndUpdateReserveAreaData(reserve), 0);
    ASSERT_EQ(DvdFlashBackupLib::SetAndUpdateReserveAreaData(reserve), 0);
    std::string map = Run("DFB cicl");
    EXPECT_NE(map.find("\no....."), std::string::npos) << map;  // slot 0, block 0
    EXPECT_NE(map.find("\n*....."), std::string::npos) << map;  // slot 1, the current one, block 1
    std::string cip = Run("DFB cip");
    EXPECT_NE(cip.find("[DFB]check sum evaluation[OK]:"), std::string::npos) << cip;
    EXPECT_NE(Run("DFB cip 504").find("index range[0]to[503]"), std::string::npos);
    // This erases the whole partition and switches the service off, so it has to come last in the
    // test.
    std::string pabe = Run("DFB pabe");
    EXPECT_NE(pabe.find("[DFB]:FlashBackup AllFunction Disabled!!"), std::string::npos) << pabe;
    UInt32 h = 0;
    EXPECT_EQ(FlashLib::CreateSector(0x50, FBS_REMOVAL, &h), FlashLib::kDisabled);
    // Asked of the lower library, because FlashLib's own sector operations return -1 while the
    // switch is off.
    EXPECT_TRUE(DvdFlashBackupLib::IsFlashAllCleared());
}

// The editing commands, the file dump and the local tests, one after the other on one flash:
// each row is typed at the console, its text looked for and the record checked where it changes.
TEST_F(DfbConsole, RecordEditsFileDumpAndLocalTestsInSequence) {
    // The lambdas look at the control record anew on each call, so a row sees what its command
    // changed. File index 0 is the file that the second row creates.
    auto status = [] { return DFCM(DFB::m_ctrlInfo).GetFileStatus(0); };
    auto block = [](int d) { return DFCM(DFB::m_ctrlInfo).GetBlockStatus(d); };
    auto uses = [](int d) { return DFCM(DFB::m_ctrlInfo).GetBlockUseCount(d); };
    // -1 stands for a failed call, which lets the row after "sclr 50" tell a deleted file from an
    // empty one.
    auto length = [] {
        UInt32 n = 0;
        return FlashLib::GetSectorLength(1, &n) == 0 ? static_cast<int>(n) : -1;
    };
    // Set by the check of the "MCmd OFF" row and read by the "lt 1" row, which wants at least 24 *
    // 3 = 72 rewrites. As the index wraps after 503, that comparison holds only if the earlier
    // rows leave it at 431 or below.
    Int32 indexBefore = 0;
    struct Row {
        const char* line;
        const char* expect;
        // Optional check run after the text was compared; nullptr makes an empty function, which
        // the loop skips.
        std::function<bool()> after;
    };
    // The rows depend on each other and cannot be reordered: "add 50" fails before the create and
    // works after it, and "sd 60 3" reads the sector that "asw 60 3" handled. Where the expected
    // text is just the typed command, the check or a later row carries the proof. Dump addresses
    // are hex: 10 is 16, and 1f800 is 129024, one past the last valid address.
    const Row rows[] = {
        {"DFB add 50", "[DFB]invalid filetype or ID", nullptr},
        {"DFB ca CreateSector 50 1 129024 903168", "fileHandle[1]", nullptr},
        {"DFB add 50", ":fileType(UDF", [&] { return length() == 512; }},
        {"DFB apd 50 100", "apd 50 100", [&] { return length() == 1024; }},  // each append takes whole sectors
        {"DFB apd 50", "[DFB]:add padding data:apd [fileType(Hex)] [length]", nullptr},
        {"DFB afp 1", "FileTypeIndex[0]writingID[0]", nullptr},
        {"DFB afp 1", "[DFB]RB[0]:fileID[0]-fType[80]:", nullptr},
        {"DFB afp 9", "[DFB]fileHandle invalid![9]", nullptr},
        {"DFB fd 50 10 32", "[DFB]start Address [16] dump length [32] file max Length [129024]", nullptr},
        {"DFB fd 50 1f800 4", "[DFB]start address range[0] to [129023]", nullptr},
        {"DFB fd 51 0 4", "[DFB] file type not found", nullptr},
        {"DFB sss 50 ready", "[DFB] sector status set", [&] { return status() == 2; }},
        {"DFB sss 50 Valid", "[DFB] sector status set", [&] { return status() == 3; }},
        {"DFB sss 50 stale", "[DFB]:status select list [\"READY\"or\"VALID\"or\"MOVE\"]", [&] { return status() == 3; }},
        {"DFB sss 51 move", "[DFB]invalid filetype or ID", nullptr},
        {"DFB sbs 5 6", "sbs 5 6", [&] { return block(5) == 2 && block(4) != 2; }},
        {"DFB sbs 256 1", "sbs 256 1", [&] { return block(0) == 1 && block(77) == 1; }},
        {"DFB sbs 3 64", "Set BlockStatus:invalid count(0 to 63)", [&] { return block(3) == 1; }},
        {"DFB sbuc 78 1", "Set BlockUseCount:invalid block no.(0 to 77 | 256=all)", nullptr},
        {"DFB sbuc 3 17", "sbuc 3 17", [&] { return uses(3) == 17 && uses(2) != 17; }},
        {"DFB sbuc", "Set BlockUseCount:sbuc [blocNo] [count]", nullptr},
        {"DFB asw 80 0", "[DFB]right range blockNo[00-79]sectorNo[000-251]", nullptr},
        {"DFB asw 60 3", "asw 60 3", nullptr},
        {"DFB sd 60 3", "| FF FF FF FF FF FF", nullptr},
        {"DFB lt 8", "DebugLocalTest8::IsFlashAllCleared ret=false", nullptr},
        {"DFB lt 9", "DebugLocalTest9::IsValidCtrlInfoFormation ret=true", nullptr},
        {"DFB lt 10", "not found cmd[10]", nullptr},
        {"DFB sclr 50", "[DFB] a sector deleted", [&] { return length() == -1; }},
        {"DFB sclr 50", "[DFB]invalid filetype or ID", nullptr},
        // Twenty-four passes print more than the link holds: run them quietly, count the rewrites.
        {"FLT DFB MCmd OFF", "MON>", [&] { return (indexBefore = DFB::m_ctrlInfoIndex) >= 0; }},
        {"DFB lt 1", "MON>", [&] { return DFB::m_ctrlInfoIndex >= indexBefore + 24 * 3 && DvdFlashBackupLib::CheckExistFile(1, FBS_ID_NO_CHECK) == FBS_NOT_FOUND_FILETYPE; }},
        {"FLT DFB MCmd ON", "MON>", nullptr},
        {"DFB lt 2", "[DFB]FlashLib::OpenSector success! result resultHandle[", nullptr},
        {"DFB sclr 0", "[DFB] all sector deleted", [] { return DFCM(DFB::m_ctrlInfo).GetFileType(0) == 0xFFFFFFFFu; }},
        {"DFB lt 7", "[DFB]FlashLib::DebugLocalTest7 end  err[0(FBS_OK)]line[0]", nullptr},
        {"DFB lt 6", "[DFB]FlashLib::DebugLocalTest6 ChangeSectorToValid!. :err code[0(FBS_OK)]", [] {
             UInt32 n = 0;
             // The sum is 520 + 1540 + 700 + 1000 = 3760 bytes. It is a lower bound, since padding
             // to whole sectors can make the file longer.
             return FlashLib::GetSectorLength(1, &n) == 0 && n >= 100 + 120 + 140 + 160 + 14 * 110 + 7 * 100 + 2 * 500;  // all of it landed
         }},
        {"DFB lt 3 100000 4096", "[DFB]read data size resize to 903168", nullptr},
        {"DFB lt 3 100000 4096", "[DFB]-length[903168]time[", nullptr},
        {"DFB lt 3 100 0", "[DFB]dfb lt 3 [read data size] [read packet size]", nullptr},
    };
    for (const Row& row : rows) {
        std::string out = Run(row.line);
        // A mismatch does not stop the loop, so one failed row can make later ones fail too; look
        // at the first reported line.
        EXPECT_NE(out.find(row.expect), std::string::npos) << row.line << "\n" << out;
        if (row.after) {
            EXPECT_TRUE(row.after()) << row.line << " length " << length();
        }
    }
}

// The two long local tests on a fresh flash: the random reads of one whole file, then three
// files written a sector at a time in random turns, then the random reads again (which first
// delete those three). Each test checks every byte it reads against what it wrote.
TEST_F(DfbConsole, RandomReadsAndThreeFilesWrittenInTurnReadBackWhole) {
    // A file counts as existing here only once it is valid; one that is merely ready does not,
    // which the check on type 2 below relies on.
    auto exists = [](UInt32 type) { return DvdFlashBackupLib::CheckExistFile(type, FBS_ID_NO_CHECK) == FBS_FILETYPE_EXISTED; };
    // The second round runs only the random reads, this time over the three files left by "lt 5";
    // only then does the check on type 3 prove that they were deleted.
    for (int round = 0; round < 2; ++round) {
        std::string out = Run("DFB lt 4");
        EXPECT_NE(out.find("[DFB]test data wrote"), std::string::npos) << out;
        EXPECT_NE(out.find("[DFB]-read size[903168]count["), std::string::npos) << out;
        EXPECT_EQ(out.find("data error"), std::string::npos) << out;
        EXPECT_NE(out.find("[DFB]seekPoint[0]:readLength[8]:readSize[8]---read success--verify OK"), std::string::npos) << out;
        EXPECT_FALSE(exists(3)) << "the first test deletes every file";
        EXPECT_FALSE(exists(2)) << "its own file stays ready and closed";
        if (round == 1) break;
        out = Run("DFB lt 5");
        // The write count follows from the sizes: 903168 / 512 = 1764 sectors per file, times
        // three files is 5292.
        for (const char* line : {"[DFB]-length[903168]", "[DFB]data[handle[1]] verify OK!!", "[DFB]data[handle[2]] verify OK!!",
                                 "[DFB]data[handle[3]] verify OK!!", "[DFB]FlashLib::DebugLocalTest5 end :write count[5292]",
                                 "[DFB]rand data make time["}) {
            EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;
        }
        EXPECT_EQ(out.find("err!"), std::string::npos) << out;
        EXPECT_TRUE(exists(2) && exists(3) && exists(4));
        // An index of -1 marks a handle with no file attached.
        EXPECT_EQ(DFB::m_handleMgr[1].fileInfoIndex, -1) << "the test closes its files";
    }
}

TEST_F(DfbConsole, InspectionNeedsTheServiceButTheFlashStatusDoesNot) {
    // Only the store is dropped; the media core keeps running, so the console still answers.
    FlashLib::Abandon();
    EXPECT_NE(Run("DFB hl").find("<<not initilized>>"), std::string::npos);
    EXPECT_NE(Run("DFB pfs").find("[DFB] Flash status"), std::string::npos);
}

}  // namespace
}  // namespace fbtest
