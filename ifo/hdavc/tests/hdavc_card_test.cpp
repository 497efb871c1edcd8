// The file layer and the front end's root-directory commands on FAT cards made by
// mkfs.fat, read back with mtools and checked with fsck.fat.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "flashbackup/backuplib/backup_lib.h"
#include "flashbackup/backupmgr/tests/manager_on_flash.h"
#include "fs/fsys/tests/fsys_fixture.h"
#include "ifo/framework/ifo_framework.h"
#include "ifo/hdavc/CMN/hdavc_backup.h"
#include "ifo/hdavc/CMN/hdavc_config.h"
#include "ifo/hdavc/CMN/hdavc_file.h"
#include "ifo/hdavc/CMN/hdavc_mcmd.h"
#include "ifo/hdavc/DB/hdavc_clpi.h"
#include "ifo/hdavc/DB/hdavc_clpi_maker_priv.h"
#include "ifo/hdavc/DB/hdavc_db.h"
#include "ifo/hdavc/DB/hdavc_db_codes.h"
#include "ifo/hdavc/DB/hdavc_index.h"
#include "ifo/hdavc/DB/hdavc_mobj.h"
#include "ifo/hdavc/DB/hdavc_mpls.h"
#include "ifo/hdavc/hdavc_frontend.h"
#include "ifo/hdavc/CMN/hdavc_mon.h"
#include "ifo/hdavc/tests/hdavc_mon_switch.h"
#include "ifo/hdavc/hdavc_ifo_if.h"
#include "ifo/hdavc/hdavc_lib.h"
#include "ifo/hdavc/hdavc_sequence.h"
#include "mpr/dfs/tests/dfs_fixture.h"
#include "mpr/etc/pub_gps.h"

namespace {

// Each test runs on a card and a mounted client of its own, made in SetUp. The journal in m_backup
// starts only in the tests that call Start, while every TearDown stops it, so Stop also has to
// work when nothing was started.
class HdavcCard : public dfstest::CardTest {
protected:
    void SetUp() override {
        StartCard("hdavc-card", 32, 64);
        dfs = MountedClient();
        // The instance lists outlive a single test, and several tests run in one process, so the
        // kind is added only when it is not there yet.
        if (!InsList::HasInstanceList(hdavc::kInsListKind)) InsList::AddInstanceList(hdavc::kInsListKind);
    }
    // The backup manager is stopped before the base class takes the card away. The call stands
    // here and not at the end of the tests because a failed ASSERT leaves a test body early, and
    // TearDown still runs then.
    void TearDown() override {
        m_backup.Stop();
        CardTest::TearDown();
    }
    // mdir with -/ goes through the subdirectories and with -b prints one full path a line,
    // directories ending in a slash. The tests depend on this form: they search for whole paths
    // from "X:/" on, so a folder of the same name deeper in the tree does not match.
    std::string Listing() { return Mtools("mdir -/ -b x:/"); }
    // The verdict is fsck's result alone; its text is collected because the call wants a place for
    // it, and then dropped. Most tests ask this last, after the objects that write to the card are
    // done.
    bool Clean() {
        std::string out;
        return fsystest::fsck(m_image, false, &out) == 0;
    }
    // The tests hand this client to the code under test and also use it directly, to plant files
    // the library was not told of and to read back what it wrote.
    dfs_If* dfs = nullptr;
    backuptest::ManagerOnFlash m_backup;
};

// Changes the ASCII letters only, whatever the locale: 'a' (97) becomes 'A' (65), every other byte
// stays. Listing and expected path both go through it, so letter case cannot decide a comparison.
std::string hdavc_upper(std::string text) {
    for (char& c : text) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    return text;
}

// Turns a path of the library into the form mdir prints: "\AVCHD\BDMV" becomes "X:/AVCHD/BDMV".
// The path has to begin with a backslash, since the slash after the drive letter comes from there.
std::string hdavc_mtools_path(const char* path) {
    std::string out = "X:";
    for (const char* p = path; *p != 0; ++p) out += *p == '\\' ? '/' : *p;
    return out;
}

}  // namespace

// The card's file system takes 8.3 names only: the two certificate folders, whose name
// is longer, are refused with the layer's own code and everything else is made.
TEST_F(HdavcCard, EveryPathOfTheThreeNamingFormsIsMadeWhereMtoolsFindsIt) {
    // Three of the four combinations are tried; long names together with the private prefix is not
    // among them.
    const struct {
        bool longNames, privatePrefix;
    } forms[] = {{false, false}, {false, true}, {true, false}};
    // Ids 10 and 11 are the two folders whose names are too long for 8.3. The same rule serves
    // twice: for the code MkdirWithChk must return, and for whether mtools may find the folder.
    auto fits83 = [](UInt32 id) { return id != 10 && id != 11; };
    // The library prints while it works, and the capture keeps that out of the test's own output.
    // googletest allows one stdout capture at a time, so every CaptureStdout needs its
    // GetCapturedStdout before the next one begins.
    testing::internal::CaptureStdout();
    for (const auto& form : forms) {
        hdAvcIfo_File file(2);
        file.SetDfs(dfs);
        file.SetFileNameFormat(form.longNames, form.privatePrefix);
        // The two long names must fail with exactly this code, not just with some failure, and the
        // ids after them must still be made: a refusal does not end the work of the file object.
        for (UInt32 i = 0; i < hdAvcIfo_File::kPathCount; ++i)
            EXPECT_EQ(file.MkdirWithChk(file.GetPath(i)), fits83(i) ? 0u : 0xa0520006u) << file.GetPath(i);
    }
    testing::internal::GetCapturedStdout();
    // One listing is taken after all three forms were made, so it also shows that the trees stand
    // side by side on one card.
    std::string listing = hdavc_upper(Listing());
    for (const auto& form : forms) {
        // This object gets no client. GetPath depends on the naming format alone, so the expected
        // names can be asked for without touching the card.
        hdAvcIfo_File file(2);
        file.SetFileNameFormat(form.longNames, form.privatePrefix);
        for (UInt32 i = 0; i < hdAvcIfo_File::kPathCount; ++i) {
            // The "/\n" at the end ties the match to a complete directory line. Without it a
            // parent would be found through any of its children: "X:/AVCHD/BDMV" is also the
            // beginning of the line for its STREAM folder.
            std::string path = hdavc_upper(hdavc_mtools_path(file.GetPath(i)) + "/\n");
            EXPECT_EQ(listing.find(path) != std::string::npos, fits83(i)) << path << " in\n" << listing;
        }
    }
    EXPECT_TRUE(Clean());
}

// One stream file goes through its whole life in the file layer: created, written, measured, read,
// listed, made read-only and removed. Each step also tries the matching refusal, and mtools
// confirms at the end that the removal reached the card.
TEST_F(HdavcCard, FilesAreWrittenReadListedAndRefusedAsTheLayerSays) {
    hdAvcIfo_File file(2);
    file.SetDfs(dfs);
    file.SetFileNameFormat(false, false);
    // Nothing was made on this card before, so a single call has to make the parents \AVCHD and
    // \AVCHD\BDMV as well; the Chdir below would fail otherwise.
    ASSERT_EQ(file.MkdirWithChk(file.GetPath(hdAvcIfo_File::kStream)), 0u);
    ASSERT_EQ(file.Chdir(file.GetPath(hdAvcIfo_File::kStream)), 0u);
    // The current directory is reported with a backslash at its end. The bare file names used from
    // here on are looked up in it.
    EXPECT_STREQ(file.GetCurrentDir(), "\\AVCHD\\BDMV\\STREAM\\");
    UInt32 handle = 0;
    ASSERT_EQ(file.OpenStreamFile("00000.MTS", 9, &handle), 0u);
    // 100 packets of 192 bytes, 19200 bytes in all, more than the 256-byte buffer further down can
    // take, so that read must fill its buffer completely.
    std::string data(192 * 100, 'p');
    EXPECT_EQ(file.WriteStreamFile(handle, data.data(), static_cast<UInt32>(data.size())), 0u);
    EXPECT_EQ(file.CloseStreamFile(handle), 0u);
    // The file was created by the open with 9. The open with 6 refuses a name that is taken, while
    // the open with 7 below accepts it and gives a handle to read from.
    EXPECT_EQ(file.OpenStreamFile("00000.MTS", 6, &handle), hdAvcIfo_File::kExists);
    UInt64 length = 0;
    EXPECT_EQ(file.GetFileLength("00000.MTS", &length), 0u);
    EXPECT_EQ(length, data.size());
    ASSERT_EQ(file.OpenStreamFile("00000.MTS", 7, &handle), 0u);
    char buffer[256];
    // The size goes both ways: the room in the buffer on entry, the bytes really read on return.
    UInt32 size = sizeof buffer;
    EXPECT_EQ(file.ReadStreamFile(handle, buffer, &size), 0u);
    EXPECT_EQ(size, sizeof buffer);
    EXPECT_EQ(file.CloseStreamFile(handle), 0u);
    EXPECT_EQ(file.OpenStreamFile("00001.MTS", 0, &handle), hdAvcIfo_File::kNotFound);

    // The buffer must hold kNameBufferSize characters. The search covers the current directory and
    // has to report the one file and then kNoMoreEntry, so the "." and ".." entries that a FAT
    // subdirectory carries are not passed on.
    char name[hdAvcIfo_File::kNameBufferSize];
    UInt64 found = 0;
    EXPECT_EQ(file.FindFirst(name, &found), 0u);
    EXPECT_STREQ(name, "00000.MTS");
    EXPECT_EQ(found, data.size());
    EXPECT_EQ(file.FindNext(name, &found), hdAvcIfo_File::kNoMoreEntry);
    // Both words are cleared first, so the two ones below must come from the call. A path that is
    // not there is told by the return code.
    UInt32 status[2] = {};
    EXPECT_EQ(file.GetFileEntryStatus("\\AVCHD\\BDMV\\STREAM\\00000.MTS", status), 0u);
    EXPECT_EQ(status[0], 1u);
    EXPECT_EQ(status[1], 1u);
    EXPECT_EQ(file.GetFileEntryStatus("\\AVCHD\\NONE", status), hdAvcIfo_File::kNotFound);

    // A read-only file is made writable once and changed.
    ASSERT_EQ(file.Chmod("00000.MTS", true), 0u);
    EXPECT_EQ(file.Remove("00000.MTS"), 0u) << "cleared and removed";
    EXPECT_EQ(file.Remove("00000.MTS"), hdAvcIfo_File::kNotFound);
    // 256 characters with a leading backslash: the form is that of a path from the root, and only
    // the length is wrong. Both calls must answer kBadArgument and not the kNotFound that a
    // well-formed but missing path gets below.
    std::string tooLong(256, 'A');
    tooLong[0] = '\\';
    EXPECT_EQ(file.ChdirWithChk(tooLong.c_str()), hdAvcIfo_File::kBadArgument);
    EXPECT_EQ(file.MkdirWithChk(tooLong.c_str()), hdAvcIfo_File::kBadArgument);
    EXPECT_EQ(file.Chdir("\\NOWHERE"), hdAvcIfo_File::kNotFound);
    EXPECT_EQ(file.Move(nullptr, "\\X"), hdAvcIfo_File::kBadArgument);
    // Looks at the card image from outside the library, so a removal that only the client believed
    // in would show here.
    EXPECT_EQ(Mtools("mdir -b x:/AVCHD/BDMV/STREAM").find("00000"), std::string::npos);
    EXPECT_TRUE(Clean());
}

// The query is asked in three states of the card, with no \AVCHD, with a plain file of that name
// and with a real directory; then the tree is moved below \PRIVATE. A second move, with the
// destination occupied, must leave everything where it is.
TEST_F(HdavcCard, TheRootDirectoryIsFoundAndMovedToTheMmcForm) {
    // Both flags start as true, so the two false answers must have been written by the call. A
    // missing root directory is no error: the code is 0 and the flags carry the answer.
    bool exists = true, isDirectory = true;
    testing::internal::CaptureStdout();
    EXPECT_EQ(hdAvcIfo_If::IsExistRootDirectory(dfs, 2, &exists, &isDirectory), 0u);
    EXPECT_FALSE(exists);
    EXPECT_FALSE(isDirectory);
    EXPECT_EQ(hdAvcIfo_If::IsExistRootDirectory(dfs, 2, nullptr, &isDirectory), hdavc::kBadArgument);
    // A file that has the directory's name separates the two flags: something exists, but it is
    // not a directory.
    ASSERT_EQ(PutFile(dfs, "\\AVCHD", "not a directory"), 0u);
    EXPECT_EQ(hdAvcIfo_If::IsExistRootDirectory(dfs, 2, &exists, &isDirectory), 0u);
    EXPECT_TRUE(exists);
    EXPECT_FALSE(isDirectory);
    // The plain file has to go before the directory tree can be made under the same name.
    ASSERT_EQ(dfs->Remove("\\AVCHD"), 0u);
    ASSERT_EQ(dfs->Mkpath("\\AVCHD\\BDMV\\STREAM"), 0u);
    // The stream file is the witness of the move: finding it below \PRIVATE shows that the
    // contents went along, not just the top folder.
    ASSERT_EQ(PutFile(dfs, "\\AVCHD\\BDMV\\STREAM\\00000.MTS", std::string(192, 's')), 0u);
    EXPECT_EQ(hdAvcIfo_If::IsExistRootDirectory(dfs, 2, &exists, &isDirectory), 0u);
    EXPECT_TRUE(exists && isDirectory);

    EXPECT_EQ(hdAvcIfo_If::MoveRootDirectory(dfs, 2, 5), 0u) << "\\PRIVATE made first";
    std::string out = testing::internal::GetCapturedStdout();
    std::string listing = Listing();
    EXPECT_NE(listing.find("X:/PRIVATE/AVCHD/BDMV/STREAM/00000.MTS"), std::string::npos) << listing;
    // The old place is searched with its drive prefix. "X:/AVCHD/" does not occur inside
    // "X:/PRIVATE/AVCHD/", so this fails only if the old root is still there.
    EXPECT_EQ(listing.find("X:/AVCHD/"), std::string::npos) << listing;
    EXPECT_TRUE(Clean());

    // Makes a new source directory while the moved tree still occupies \PRIVATE\AVCHD. The refusal
    // below is then due to the destination and not to a missing source.
    ASSERT_EQ(dfs->Mkpath("\\AVCHD"), 0u);
    testing::internal::CaptureStdout();
    EXPECT_EQ(hdAvcIfo_If::MoveRootDirectory(dfs, 2, 5), hdavc::kNotPossible) << "the destination exists";
    EXPECT_EQ(hdAvcIfo_If::MoveRootDirectory(nullptr, 2, 5), hdavc::kBadArgument);
    testing::internal::GetCapturedStdout();
    EXPECT_NE(Listing().find("X:/PRIVATE/AVCHD/BDMV/STREAM/00000.MTS"), std::string::npos) << "nothing moved";
    EXPECT_TRUE(Clean());
    (void)out;
}

// Follows the client through one load: Load hands it to the file object behind the front end,
// Flush works while it is there, and Unload takes it out again. The inner block ends the API
// object before the captured output is fetched and the card is checked.
TEST_F(HdavcCard, ALoadedDatabaseFlushesThroughItsClient) {
    testing::internal::CaptureStdout();
    {
        hdAvcIfo_If api(nullptr, 2);
        hdAvcIfo_Lib* lib = api.GetSequence()->GetLib();
        EXPECT_EQ(lib->IsExistBDAVStructure(dfs), 0u);
        ASSERT_EQ(dfs->Mkpath("\\AVCHD\\BDAV"), 0u);
        EXPECT_EQ(lib->IsExistBDAVStructure(dfs), 0u) << "a memory card with no index read: the medium is not looked at";
        EXPECT_EQ(api.Flush(0), 0u) << "nothing loaded: nothing to flush";
        EXPECT_EQ(api.Load(dfs, 1, 2), 0u);
        EXPECT_EQ(api.Flush(1), 0u);
        // The front end object stays valid across Unload; only its file object's client pointer
        // goes back to null, which the last check reads through this same pointer.
        hdAvcIfo* front = api.GetSequence()->GetLib()->GetHdAvcIfo();
        EXPECT_EQ(front->GetFile()->GetDfs(), dfs);
        EXPECT_EQ(api.Unload(0), 0u);
        EXPECT_EQ(front->GetFile()->GetDfs(), nullptr);
    }
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(Clean());
}

// Two checks from outside the library: od shows the byte order of what the Rw calls wrote, and
// Python computes the same CRC over the same stretch. The Rw calls write with a first argument of
// 0, read with 1 and refuse 7.
TEST_F(HdavcCard, SerialisationIsBigEndianAndItsCrcMatchesAnIndependentOne) {
    hdAvcIfo_File file(2);
    file.SetDfs(dfs);
    file.SetFileNameFormat(false, false);
    // Written through the primitives, read back by mtools.
    ASSERT_EQ(file.Open("DB.BIN", 2, 0), 0u);
    // Seven different byte values in a row, so the dump shows the order inside each number as well
    // as the order of the three calls. They leave the stream position at 4 + 2 + 1 = 7.
    UInt32 word = 0x11223344;
    UInt16 half = 0x5566;
    UInt8 byte = 0x77;
    EXPECT_EQ(file.RwData32(0, &word), 0u);
    EXPECT_EQ(file.RwData16(0, &half), 0u);
    EXPECT_EQ(file.RwData8(0, &byte), 0u);
    EXPECT_EQ(file.RwPadTo(0, 4), hdAvcIfo_File::kBadArgument) << "behind the stream position";
    EXPECT_EQ(file.RwPadTo(0, 7), 0u) << "at it: nothing";
    // The target is an absolute position and not a count: from 7 to 10 three zero bytes are
    // written. They are the last six digits of the expected dump.
    EXPECT_EQ(file.RwPadTo(0, 10), 0u);
    EXPECT_EQ(file.RwData32(7, &word), hdAvcIfo_File::kBadArgument);
    // The refused calls must not have moved the position, otherwise this would not be 10.
    EXPECT_EQ(file.GetStreamPosition(), 10u);
    EXPECT_EQ(file.FlushBuffer(), 0u);
    EXPECT_EQ(file.Close(), 0u);
    std::string hex;
    // od prints each byte as two hex digits without offsets and tr removes blanks and line ends,
    // so the ten bytes become one string of 20 digits.
    fsystest::run(fsystest::mtools(m_image) + "mtype x:/DB.BIN | od -An -tx1 | tr -d ' \\n'", &hex);
    EXPECT_EQ(hex, "11223344556677000000");

    // A stretch across a buffer refill (32 KiB) against Python's crc_hqx.
    std::string data(100000, '\0');
    // The i / 7 term keeps the pattern from repeating every 256 bytes; it repeats after 1792. That
    // is no divisor of 32768, so a buffer used twice or left out would give other bytes and
    // another CRC.
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>((i * 131 + i / 7) & 0xff);
    ASSERT_EQ(PutFile(dfs, "\\CRC.BIN", data), 0u);
    // Python reads a plain host file and never the card, so its result does not depend on the code
    // under test. The file goes into TMPDIR, or into /tmp where that is not set.
    std::string host = std::string(std::getenv("TMPDIR") != nullptr ? std::getenv("TMPDIR") : "/tmp") + "/hdavc-crc.bin";
    {
        FILE* f = std::fopen(host.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(data.data(), 1, data.size(), f);
        std::fclose(f);
    }
    std::string oracle;
    // The slice 1000:61000 is the same 60000 bytes that are read between StartCalcCrcValue and
    // EndCalcCrcValue below. print adds a line end, hence the "\n" in the comparison.
    ASSERT_EQ(fsystest::run("python3 -c \"import binascii; d=open('" + host +
                                "','rb').read(); print(binascii.crc_hqx(d[1000:61000], 0))\"",
                            &oracle),
              0);
    std::remove(host.c_str());
    ASSERT_EQ(file.Open("CRC.BIN", 0, 0), 0u);
    // These 1000 bytes are read before the calculation starts and must not count. They also put
    // the start of the CRC at an odd place inside the buffer.
    std::string skipped(1000, '\0');
    EXPECT_EQ(file.Access(1, skipped.data(), 1000), 0u);
    UInt16 crc = 0;
    // Ending a calculation that was never started answers kNoCrc and leaves the caller's variable
    // alone.
    EXPECT_EQ(file.EndCalcCrcValue(&crc), hdAvcIfo_File::kNoCrc);
    EXPECT_EQ(crc, 0u) << "untouched";
    file.StartCalcCrcValue(0);
    // Padding in the read direction passes over bytes, but they still enter the CRC. 60000 bytes
    // are more than one buffer, so at least one refill falls inside the stretch.
    EXPECT_EQ(file.RwPadding(1, 60000), 0u);
    EXPECT_EQ(file.EndCalcCrcValue(&crc), 0u);
    EXPECT_EQ(std::to_string(crc) + "\n", oracle);
    // The function that works on plain memory must agree with the running calculation over the
    // stream, including the start value of 0.
    EXPECT_EQ(hdAvcIfo_File::Crc16(0, reinterpret_cast<const UInt8*>(data.data()) + 1000, 60000), crc);
    // Past the end of the file.
    EXPECT_EQ(file.RwPadding(1, 39000), 0u);
    // 1000 + 60000 + 39000 bytes are used up, which is the whole file of 100000, so these four
    // bytes lie completely behind its end.
    UInt32 tail = 0;
    EXPECT_EQ(file.RwData32(1, &tail), hdAvcIfo_File::kReadFailed);
    EXPECT_EQ(file.Close(), 0u);
    EXPECT_TRUE(Clean());
}

// Two recordings are made on a card where number 00000 is taken. Each one opens its file, writes
// three units through the client's handle, reports each unit and closes; the order matters, since
// reports and closes without an open file are refused.
TEST_F(HdavcCard, RecordingFilesTakeTheNextFreeNumberAndKeepTheirEntryPoints) {
    m_backup.Start({{16, 3}}, {{4, 3}});  // the entry points are journalled in the card's AVCHD file
    testing::internal::CaptureStdout();
    {
        hdAvcIfo_If api(nullptr, 2);
        UInt32 handle = 0;
        EXPECT_EQ(api.OpenRecFile(0, &handle), hdavc::kBadArgument) << "nothing loaded";
        ASSERT_EQ(api.Load(dfs, 1, 2), 0u);
        ASSERT_EQ(dfs->Mkpath("\\AVCHD\\BDMV\\STREAM"), 0u);
        // Planted after Load and behind the library's back, so the number can only be found taken
        // by looking at the card. The two recordings therefore become 1 and 2.
        ASSERT_EQ(PutFile(dfs, "\\AVCHD\\BDMV\\STREAM\\00000.MTS", "taken"), 0u);
        hdAvcIfo* front = api.GetSequence()->GetLib()->GetHdAvcIfo();
        for (UInt32 recording = 0; recording < 2; ++recording) {
            ASSERT_EQ(api.OpenRecFile(0, &handle), 0u);
            EXPECT_EQ(front->GetRecFileNumber(), static_cast<Int32>(recording + 1));
            // The refused call gets the variable that holds the open handle, and the writes below
            // go on through it, so it must still name the open file afterwards.
            EXPECT_EQ(api.OpenRecFile(0, &handle), 0xa051001bu) << "one recording file at a time";
            // 'a' fills the first recording and 'b' the second. The contents check at the end
            // would show units that landed in the wrong file.
            std::string units(192 * 32, static_cast<char>('a' + recording));
            for (UInt32 ep = 0; ep < 3; ++ep) {
                UInt32 written = 0;
                ASSERT_EQ(dfs->Write(handle, units.data(), static_cast<UInt32>(units.size()), &written), 0u);
                // One unit's end is the next one's start: unit 0 runs from 0x1000000 for 3003
                // ticks and unit 1 begins there. The size is in bytes here, which goes with the 1
                // as AddEPInfo's last argument; the tests that count in packets pass 0.
                hdAvcIfo_EpRecord record{0x1000000 + ep * 3003, 0x1000000 + (ep + 1) * 3003, 0x1000000 + ep * 3003,
                                         static_cast<UInt32>(units.size()), 0x800};
                // The third argument is 1 only with the recording's last unit.
                EXPECT_EQ(api.AddEPInfo(&record, 1, ep == 2 ? 1 : 0, nullptr, nullptr, 1), 0u);
                EXPECT_EQ(front->GetRecEpCount(), ep + 1);
            }
            EXPECT_EQ(front->GetRecEpCount(), 3u);
            EXPECT_EQ(front->GetRecEp(2)->startTime, 0x1000000u + 2 * 3003);
            EXPECT_EQ(api.CloseRecFile(1, 1), 0u);
            // The first close ended the recording, so a second one has nothing to close and must
            // say so.
            EXPECT_EQ(api.CloseRecFile(1, 1), hdavc::kNotPossible);
        }
        hdAvcIfo_EpRecord late{};
        EXPECT_EQ(api.AddEPInfo(&late, 1, 0, nullptr, nullptr, 1), hdavc::kNotPossible) << "no file open";
        EXPECT_EQ(front->GetBackup()->GetEpCount(), 2) << "the units journalled a batch at a time, one a chapter";
        EXPECT_EQ(api.Unload(0), 0u);
    }
    std::string out = testing::internal::GetCapturedStdout();
    std::string listing = Listing();
    EXPECT_NE(listing.find("X:/AVCHD/BDMV/STREAM/00001.MTS"), std::string::npos) << listing;
    EXPECT_NE(listing.find("X:/AVCHD/BDMV/STREAM/00002.MTS"), std::string::npos) << listing;
    std::string data = Mtools("mtype x:/AVCHD/BDMV/STREAM/00002.MTS");
    // Three units of 32 packets, 18432 bytes, all of the second recording's letter: nothing
    // missing, nothing from the first.
    EXPECT_EQ(data, std::string(192 * 32 * 3, 'b'));
    EXPECT_TRUE(Clean());
    (void)out;
}

// A stream file already under the next free clip number (one the journal lost, or put there
// from outside) is not written over: the card's name check lists it in the index as an
// invalid stream, journalled, which takes its number, and the recording takes the next.
TEST_F(HdavcCard, AStreamFileUnderTheNextFreeNumberIsListedInvalidAndKept) {
    m_backup.Start({{16, 3}}, {{4, 3}});
    testing::internal::CaptureStdout();
    {
        hdAvcIfo_If api(nullptr, 2);
        ASSERT_EQ(api.Load(dfs, 1, 2), 0u);
        hdAvcIfo* front = api.GetSequence()->GetLib()->GetHdAvcIfo();
        ASSERT_TRUE(front->GetConfig()->GetRecFileNameCheck()) << "a card checks the names it records to";
        ASSERT_EQ(dfs->Mkpath("\\AVCHD\\BDMV\\STREAM"), 0u);
        // The file appears only after the load, so the database in memory does not know it. The
        // number stays free there until opening the recording looks at the card.
        ASSERT_EQ(PutFile(dfs, "\\AVCHD\\BDMV\\STREAM\\00000.MTS", "taken"), 0u);
        UInt32 handle = 0;
        ASSERT_EQ(api.OpenRecFile(0, &handle), 0u);
        EXPECT_EQ(front->GetRecFileNumber(), 1);
        hdAvcIfo_IndexMakerPriv& maker = *front->GetDB()->GetIndex()->GetExtData()->GetMakerPriv();
        ASSERT_EQ(maker.GetInvalidClipCount(), 1u);
        UInt32 kind = 0;
        char name[6] = {};
        // The name is five characters; the buffer has a sixth, zeroed one, and only the first five
        // are compared.
        ASSERT_EQ(maker.GetInvalidClip(0, &kind, name), 0u);
        EXPECT_EQ(kind, 2u) << "an invalid stream";
        EXPECT_EQ(std::string(name, 5), "00000");
        char next[6] = {};
        ASSERT_EQ(maker.GetFreeClipNumber(next, 0), 0u);
        EXPECT_EQ(std::string(next, 5), "00001") << "the listed number stays taken; 00001 is still only open";
        // The journal says so before the recording's own file.
        std::vector<UInt8> ids;
        hdAvcIfo_File& file = *front->GetDB()->GetFile();
        UInt8 id = 0;
        UInt32 length = 0;
        const UInt8* payload = nullptr;
        std::string listed;
        // The journal is walked from its beginning while a pack is returned with code 0. Only the
        // two kinds of interest are noted, in the order they were written; all others are passed
        // over.
        for (UInt32 r = file.ReadPackBegin(&id, &length, &payload); r == 0;
             r = file.ReadPackNext(&id, &length, &payload)) {
            // The pack's payload begins with the five characters of the clip name.
            if (id == Backup::ID_ADD_INVALID_STREAM_FILE) listed.assign(reinterpret_cast<const char*>(payload), 5);
            if (id == Backup::ID_ADD_INVALID_STREAM_FILE || id == Backup::ID_CREATE_STREAM_FILE) ids.push_back(id);
        }
        file.ReadPackEnd();
        // The order is the point: the entry for the foreign file comes first, so a journal that
        // breaks off between the two still has the number 00000 taken.
        EXPECT_EQ(ids, (std::vector<UInt8>{Backup::ID_ADD_INVALID_STREAM_FILE, Backup::ID_CREATE_STREAM_FILE}));
        EXPECT_EQ(listed, "00000");
        EXPECT_EQ(api.CloseRecFile(0, 1), 0u);
        EXPECT_EQ(api.Unload(0), 0u);
    }
    (void)testing::internal::GetCapturedStdout();
    // The file still has its five bytes, so opening the recording neither emptied nor replaced it.
    EXPECT_EQ(Mtools("mtype x:/AVCHD/BDMV/STREAM/00000.MTS"), "taken");
    EXPECT_TRUE(Clean());
}

// Recordings through the API become the card's chapters: a recording that goes on in a
// second file is one chapter of two play items, the next recording a second chapter of the
// same title; a unit reported past what reached the file is not kept, a file without units
// is no chapter; everything loads back from the card, in the frame rate of the camera's TV
// system, and a camera of the other system may not record onto it.
TEST_F(HdavcCard, RecordedFilesBecomeChaptersOfTheTitleAndLoadBack) {
    testing::internal::CaptureStdout();
    // 192-byte source packets, 45 kHz units of one second from 1 s on.
    auto write = [this](UInt32 handle, UInt32 packets) {
        std::string bytes(192 * packets, static_cast<char>(0xff));
        for (UInt32 p = 0; p < packets; ++p) bytes[p * 192 + 4] = 0x47;
        UInt32 written = 0;
        return dfs->Write(handle, bytes.data(), static_cast<UInt32>(bytes.size()), &written);
    };
    // Unit k lasts from second k + 1 to second k + 2: unit(2, 30) runs from 135000 to 180000 and
    // has 30 packets. Sizes are counted in packets here, matched by a last argument of 0 in
    // AddEPInfo.
    auto unit = [](UInt32 k, UInt32 packets) {
        return hdAvcIfo_EpRecord{45000 * (k + 1), 45000 * (k + 2), 45000 * (k + 1), packets, 10};
    };
    {
        hdAvcIfo_If api(nullptr, 2);
        ASSERT_EQ(api.Load(dfs, 1, 2), 0u);
        ASSERT_EQ(api.MovieRecReady(), 0u);
        UInt32 handle = 0;
        ASSERT_EQ(api.OpenRecFile(0, &handle), 0u);
        ASSERT_EQ(write(handle, 100), 0u);
        // 50 + 50 packets are exactly the 100 written. The units must add up to the file, as one
        // that reaches past its end is dropped.
        const hdAvcIfo_EpRecord first[2] = {unit(0, 50), unit(1, 50)};
        ASSERT_EQ(api.AddEPInfo(first, 2, 0, nullptr, nullptr, 0), 0u);
        // The call replaces the handle: what is written from here on goes to the second file. The
        // units before it were reported with a third argument of 0, as the recording is not over
        // yet.
        ASSERT_EQ(api.ChangeRecFile(&handle), 0u);
        ASSERT_EQ(write(handle, 60), 0u);
        const hdAvcIfo_EpRecord second[2] = {unit(2, 30), unit(3, 30)};
        ASSERT_EQ(api.AddEPInfo(second, 2, 1, nullptr, nullptr, 0), 0u);
        ASSERT_EQ(api.CloseRecFile(1, 1), 0u);
        // The next recording: two units told, one written.
        ASSERT_EQ(api.MovieRecReady(), 0u);
        ASSERT_EQ(api.OpenRecFile(0, &handle), 0u);
        ASSERT_EQ(write(handle, 50), 0u);
        // Both units claim 50 packets but only 50 were written in all. The first one fits and the
        // second starts where the file ends, so one second remains of this recording.
        const hdAvcIfo_EpRecord third[2] = {unit(0, 50), unit(1, 50)};
        ASSERT_EQ(api.AddEPInfo(third, 2, 1, nullptr, nullptr, 0), 0u);
        ASSERT_EQ(api.CloseRecFile(1, 1), 0u);
        // A file that got no units.
        ASSERT_EQ(api.OpenRecFile(0, &handle), 0u);
        ASSERT_EQ(api.CloseRecFile(1, 1), 0u);
        EXPECT_EQ(api.Unload(0), 0u);
    }
    {
        // A new object loads the card again, so what is checked below was read from the files and
        // does not come from the memory of the recording.
        hdAvcIfo_If api(nullptr, 2);
        ASSERT_EQ(api.Load(dfs, 1, 2), 0u);
        hdAvcIfo_Lib& lib = *api.GetSequence()->GetLib();
        UInt32 titles = 0, chapters = 0;
        ASSERT_EQ(lib.GetTitleCnt(0, &titles), 0u);
        EXPECT_EQ(titles, 1u);
        // 0xffff instead of a title number asks for all titles together. Titles and chapters are
        // numbered from 1.
        ASSERT_EQ(lib.GetChapterCnt(0, 0xffff, &chapters), 0u);
        EXPECT_EQ(chapters, 2u);
        UInt64 time = 0;
        ASSERT_EQ(lib.GetChapterPbTime(0, 0xffff, 1, &time), 0u);
        // Four units of one second each, two from either file. Playing times are answered at 90
        // kHz, while the units were given at 45 kHz.
        EXPECT_EQ(time, 4u * 90000) << "both files of the first recording";
        ASSERT_EQ(lib.GetChapterPbTime(0, 0xffff, 2, &time), 0u);
        EXPECT_EQ(time, 1u * 90000) << "only the unit that reached the file";
        hdAvcIfo* front = lib.GetHdAvcIfo();
        hdAvcIfo_Mpls& pl = *front->GetDB()->GetPlayList(0);
        // One play item a file: two for the first recording and one for the second. The marks
        // count chapters, so there is none at the change of file.
        EXPECT_EQ(pl.GetPlayItemCount(), 3u);
        EXPECT_EQ(pl.GetMarkCount(), 2u);
        PlayItemDesc item{};
        ASSERT_EQ(pl.GetPlayItemGI(1, &item), 0u);
        EXPECT_EQ(std::string(item.clipName, 5), "00001");
        // The second file holds units 2 and 3, from 45000 * 3 to 45000 * 5. Its times go on from
        // the first file and do not start again.
        EXPECT_EQ(item.inTime, 135000u);
        EXPECT_EQ(item.outTime, 225000u);
        // Binds slot 1 to the clip by name; GetClipInfo(1) then answers from it. The 60 packets
        // are the two units of 30.
        ASSERT_EQ(front->GetDB()->SetClipInfo(1, "00001"), 0u);
        EXPECT_EQ(front->GetDB()->GetClipInfo(1)->GetNumberOfSourcePackets(), 60u);
        // Recorded by a 60 Hz camera: 29.97 pictures a second, the medium marked 60 Hz.
        hdAvcIfo_IndexExtData& ext = *front->GetDB()->GetIndex()->GetExtData();
        IndexVideoAttr attr{};
        ASSERT_EQ(ext.GetMakerPriv()->GetVideoAttr(ext.GetTable()->FindTitle(pl.GetName()), &attr), 0u);
        EXPECT_EQ(attr.frameRate, 4u);
        UInt8 is60 = 0, is50 = 0;
        ASSERT_EQ(ext.GetUIAppInfo()->GetFlags(&is60, &is50, nullptr), 0u);
        EXPECT_EQ(is60, 1u);
        EXPECT_EQ(is50, 0u);
        // The same call that the 50 Hz camera is refused below. It succeeds here on the same card,
        // so the refusal comes from the TV system.
        EXPECT_EQ(api.MovieRecReady(), 0u);
        EXPECT_EQ(api.Unload(0), 0u);
    }
    {
        // A 50 Hz camera records nothing onto it.
        hdAvcIfo_If api(nullptr, 2);
        // Set before Load, because without it the object counts as a 60 Hz camera. The card still
        // loads; only getting ready to record is refused.
        ASSERT_EQ(api.SetTvSystemOfDevice(1), 0u);
        ASSERT_EQ(api.Load(dfs, 1, 2), 0u);
        EXPECT_EQ(api.MovieRecReady(), hdavc::kNotPossible);
        EXPECT_EQ(api.Unload(0), 0u);
    }
    testing::internal::GetCapturedStdout();
    std::string listing = Listing();
    // Nothing names the empty file, but a card not known as the camera's may hold another
    // device's files: the load leaves it.
    EXPECT_NE(listing.find("X:/AVCHD/BDMV/STREAM/00003.MTS"), std::string::npos) << "the file without units stays\n"
                                                                                  << listing;
    // The empty recording left its stream file on the card but no clip information, which is how
    // it differs from 00002.
    EXPECT_NE(listing.find("X:/AVCHD/BDMV/CLIPINF/00002.CPI"), std::string::npos) << listing;
    EXPECT_EQ(listing.find("X:/AVCHD/BDMV/CLIPINF/00003.CPI"), std::string::npos) << listing;
    EXPECT_TRUE(Clean());
}

// A recording asked to divide the playlist starts a second title; a later recording goes
// on the latest title though a query bound the first title's playlist in between, and the
// first title keeps what it had.
TEST_F(HdavcCard, RecordingsGoOnTheLatestTitle) {
    testing::internal::CaptureStdout();
    hdAvcIfo_If api(nullptr, 2);
    ASSERT_EQ(api.Load(dfs, 1, 2), 0u);
    hdAvcIfo_Lib& lib = *api.GetSequence()->GetLib();
    hdAvcIfo* front = lib.GetHdAvcIfo();
    // Makes a complete recording of the given length, one unit of 10 packets a second. It returns
    // a bool because googletest's ASSERT macros work only in functions that return void; the
    // caller asserts on the result. A false leaves the recording where it stopped.
    auto record = [&](UInt32 seconds) {
        if (api.MovieRecReady() != 0) return false;
        UInt32 handle = 0;
        if (api.OpenRecFile(0, &handle) != 0) return false;
        std::string bytes(192 * 10 * seconds, static_cast<char>(0xff));
        for (UInt32 p = 0; p < 10 * seconds; ++p) bytes[p * 192 + 4] = 0x47;
        UInt32 written = 0;
        if (dfs->Write(handle, bytes.data(), static_cast<UInt32>(bytes.size()), &written) != 0) return false;
        std::vector<hdAvcIfo_EpRecord> units;
        // For two seconds this gives 45000 to 90000 and 90000 to 135000, with 20 packets in the
        // file to cover both units.
        for (UInt32 k = 0; k < seconds; ++k) units.push_back({45000 * (k + 1), 45000 * (k + 2), 45000 * (k + 1), 10, 5});
        if (api.AddEPInfo(units.data(), seconds, 1, nullptr, nullptr, 0) != 0) return false;
        return api.CloseRecFile(1, 1) == 0;
    };
    ASSERT_TRUE(record(1));
    front->GetRec()->SetPlayListDivide(1);
    ASSERT_TRUE(record(2));
    EXPECT_EQ(front->GetRec()->GetPlayListDivide(), 1u) << "every recording divides until it is switched off";
    front->GetRec()->SetPlayListDivide(0);
    UInt32 titles = 0;
    ASSERT_EQ(lib.GetTitleCnt(0, &titles), 0u);
    EXPECT_EQ(titles, 2u);
    UInt64 time = 0;
    // This query is part of the scenario and not only a check: it binds title 1's playlist, and
    // the next recording must still go to title 2.
    ASSERT_EQ(lib.GetChapterPbTime(0, 1, 1, &time), 0u);
    EXPECT_EQ(time, 1u * 90000);
    ASSERT_TRUE(record(3));
    UInt32 first = 0, latest = 0;
    ASSERT_EQ(lib.GetChapterCnt(0, 1, &first), 0u);
    ASSERT_EQ(lib.GetChapterCnt(0, 2, &latest), 0u);
    EXPECT_EQ(first, 1u);
    EXPECT_EQ(latest, 2u);
    // Title 2 now has the recording of two seconds as chapter 1 and this one of three seconds as
    // chapter 2; title 1 is still at one chapter.
    ASSERT_EQ(lib.GetChapterPbTime(0, 2, 2, &time), 0u);
    EXPECT_EQ(time, 3u * 90000);
    EXPECT_EQ(api.Unload(0), 0u);
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(Clean());
}

// A recording that goes on in a second file, with its GPS and face records.
TEST_F(HdavcCard, AChangedRecordingFileClosesTheFirstAndOpensTheNextNumber) {
    testing::internal::CaptureStdout();
    // The "Start ..." lines checked at the end are trace output of the commands, so message
    // printing is switched on for this test and put back before the capture is read.
    hdavctest::MonSwitch msg(hdAvcIfo_Mon::Msg(), true);
    {
        hdAvcIfo_If api(nullptr, 2);
        ASSERT_EQ(api.Load(dfs, 1, 2), 0u);
        hdAvcIfo* front = api.GetSequence()->GetLib()->GetHdAvcIfo();
        UInt8 enable = 0;
        EXPECT_EQ(api.CheckHRecEnable(&enable), 0u);
        EXPECT_EQ(enable, 0) << "the card's first recording makes its title: the files are written first";
        UInt32 handle = 0;
        ASSERT_EQ(api.OpenRecFile(0, &handle), 0u);
        UInt32 written = 0;
        ASSERT_EQ(dfs->Write(handle, "first", 5, &written), 0u);
        hdAvcIfo_GpsRecord gps[2] = {};
        // A time above 32 bits, so the trace must show both halves of the number. The second time,
        // 90000, appears as 0x15F90.
        gps[0].time = 0x100000002ull;
        gps[1].time = 90000;
        EXPECT_EQ(api.AddGpsInfo(2, gps), 0u);
        // The fields are time, y, x, height, width and score. The expected trace shows it: 10 and
        // 20 come out as y and x, 30 and 40 as h and w.
        hdAvcIfo_FaceRecord faces[1] = {{0x5, 10, 20, 30, 40, 999}};
        EXPECT_EQ(api.AddDetectedFaceInfo(1, "ENG1", faces), 0u);
        EXPECT_EQ(front->GetGpsCount(), 2u);
        EXPECT_EQ(front->GetFaceCount(), 1u);
        ASSERT_EQ(api.ChangeRecFile(&handle), 0u);
        EXPECT_EQ(front->GetRecFileNumber(), 1);
        EXPECT_EQ(front->GetGpsCount(), 2u) << "the fixes are the recording's, each clip takes its own";
        EXPECT_EQ(front->GetFaceCount(), 1u);
        ASSERT_EQ(dfs->Write(handle, "second", 6, &written), 0u);
        // Closing ends the recording, so a change of file afterwards is refused and no third file
        // is begun.
        EXPECT_EQ(api.CloseRecFile(1, 1), 0u);
        EXPECT_EQ(api.ChangeRecFile(&handle), hdavc::kNotPossible);
        EXPECT_EQ(api.Unload(0), 0u);
    }
    msg.Restore();
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Start AddGpsInfoCmd( gps_count : 2\r\n#    time(90kHz)\r\n0000 0x0000000100000002\r\n"
                       "0001 0x0000000000015F90\r\n )\r\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("Start AddDetectedFaceInfoCmd( face_count : 1 eng_info : ENG1 )\r\n0000 | time_offset : "
                       "0000000000000005 | x : 0020 | y : 0010 | w : 0040 | h : 0030 | score : 00000999\r\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("Start ChangeRecFileCmd()"), std::string::npos) << out;
    // The client wrote through the handle it held at the time, so each text must be in its own
    // file. No units were reported here, and the files keep their contents all the same.
    EXPECT_EQ(Mtools("mtype x:/AVCHD/BDMV/STREAM/00000.MTS"), "first");
    EXPECT_EQ(Mtools("mtype x:/AVCHD/BDMV/STREAM/00001.MTS"), "second");
    EXPECT_TRUE(Clean());
}

namespace {
// A GPS fix of the recorder at `time` (90 kHz from the recording's start); latitude and
// status as given, the other fields unset.
hdAvcIfo_GpsRecord hdavc_fix(UInt64 time, bool statusValid, UInt32 status, UInt32 latitudeRef) {
    // Value-initialised, so every valid flag not set below is false and the field counts as
    // missing.
    PubGps::GpsInfo g{};
    g.bStatusValid = statusValid;
    g.status = status;
    g.bLatitudeValid = true;
    g.latitudeRef = latitudeRef;
    // Each part is a numerator and a denominator: 35, 40 and 1234/100 = 12.34 for degrees, minutes
    // and seconds.
    g.latitude[0] = {35, 1};
    g.latitude[1] = {40, 1};
    g.latitude[2] = {1234, 100};
    hdAvcIfo_GpsRecord fix{};
    // The record carries the structure as raw bytes, so it is copied in here and has to be copied
    // out, changed and copied back by a test that wants other fields.
    std::memcpy(fix.info, &g, sizeof g);
    fix.time = time;
    return fix;
}
}  // namespace

// A recording in two files with GPS fixes and faces: each clip takes the faces of its
// presentation time (one at the second clip's first instant included) and one fix of its
// time, status A before V, an unset status passed over; a fix at a clip's end is the next
// clip's. Everything reads back from the card after a reload; the fixes and faces beyond
// their limits are not kept, a list without records is refused.
TEST_F(HdavcCard, ARecordingsFacesAndGpsFixesAreStoredInTheClipsOfTheirTime) {
    m_backup.Start({{16, 3}}, {{4, 3}});
    testing::internal::CaptureStdout();
    auto write = [this](UInt32 handle, UInt32 packets) {
        std::string bytes(192 * packets, static_cast<char>(0xff));
        for (UInt32 p = 0; p < packets; ++p) bytes[p * 192 + 4] = 0x47;
        UInt32 written = 0;
        return dfs->Write(handle, bytes.data(), static_cast<UInt32>(bytes.size()), &written);
    };
    auto unit = [](UInt32 k, UInt32 packets) {
        return hdAvcIfo_EpRecord{45000 * (k + 1), 45000 * (k + 2), 45000 * (k + 1), packets, 10};
    };
    // A 60 Hz camera counts from one frame after the first second: 45 kHz time t is offset
    // 2t - 93003 at 90 kHz. Clip 1 shows [45000, 135000), clip 2 [135000, 225000).
    auto at = [](UInt32 t) { return 2ull * t - 93003; };
    {
        hdAvcIfo_If api(nullptr, 2);
        ASSERT_EQ(api.Load(dfs, 1, 2), 0u);
        hdAvcIfo* front = api.GetSequence()->GetLib()->GetHdAvcIfo();
        ASSERT_EQ(api.MovieRecReady(), 0u);
        UInt32 handle = 0;
        ASSERT_EQ(api.OpenRecFile(0, &handle), 0u);
        ASSERT_EQ(write(handle, 100), 0u);
        const hdAvcIfo_EpRecord first[2] = {unit(0, 50), unit(1, 50)};
        ASSERT_EQ(api.AddEPInfo(first, 2, 0, nullptr, nullptr, 0), 0u);
        // Clip 1 has a V at 50000 and an A at 70000, and the A wins although it comes later. In
        // clip 2's time the fix at 135000 has no valid status and the one at 140000 an unknown
        // value, so the V at 150000 is taken. The last one, at 225000, is exactly clip 2's end and
        // belongs to neither.
        hdAvcIfo_GpsRecord fixes[] = {hdavc_fix(at(50000), true, PubGps::GPS_STATUS_V, PubGps::LATITUDE_REF_N),
                                      hdavc_fix(at(70000), true, PubGps::GPS_STATUS_A, PubGps::LATITUDE_REF_S),
                                      hdavc_fix(at(135000), false, PubGps::GPS_STATUS_A, PubGps::LATITUDE_REF_N),
                                      hdavc_fix(at(140000), true, 7, PubGps::LATITUDE_REF_N),
                                      hdavc_fix(at(150000), true, PubGps::GPS_STATUS_V, 5),
                                      hdavc_fix(at(225000), true, PubGps::GPS_STATUS_A, PubGps::LATITUDE_REF_N)};
        {
            // The second clip's fix carries every field.
            PubGps::GpsInfo g{};
            std::memcpy(&g, fixes[4].info, sizeof g);
            // The date stamp's flag is not among these, so the date reads back as missing further
            // down.
            g.bLongitudeValid = g.bAltitudeValid = g.bTimeStampValid = g.bMeasureModeValid = true;
            g.bDopValid = g.bSpeedValid = g.bTrackValid = g.bImgDirectionValid = g.bMapDatumValid = true;
            g.longitudeRef = PubGps::LONGITUDE_REF_W;
            g.longitude[0] = {139, 1};
            g.longitude[1] = {45, 1};
            g.longitude[2] = {0, 1};
            g.altitudeRef = PubGps::ALTITUDE_REF_BELOW_SEA_LEVEL;
            g.altitude = {12, 10};
            g.timeStamp[0] = {23, 1};
            g.timeStamp[1] = {59, 1};
            g.timeStamp[2] = {30, 1};
            g.measureMode = PubGps::GPS_MEASURE_MODE_3;
            g.dop = {15, 10};
            g.speed_ref = PubGps::SPEED_REF_N;
            g.speed = {3, 1};
            g.track_ref = PubGps::TRACK_REF_M;
            g.track = {90, 1};
            g.imgDirectionRef = 2;  // no such reference: the direction stays out
            g.imgDirection = {45, 1};
            // Seven bytes are the six characters and their terminator.
            std::memcpy(g.mapDatum, "WGS-84", 7);
            std::memcpy(fixes[4].info, &g, sizeof g);
        }
        // All six fixes, and below all three faces, are handed over while the first file is open,
        // although some belong to the second clip. They wait with the recording, and each clip
        // takes those of its own time.
        ASSERT_EQ(api.AddGpsInfo(6, fixes), 0u);
        const hdAvcIfo_FaceRecord faces[] = {{at(60000), 10, 20, 30, 40, 500},
                                             {at(135000), 11, 21, 31, 41, 600},
                                             {at(150000), 12, 22, 32, 42, 700}};
        ASSERT_EQ(api.AddDetectedFaceInfo(3, "FACE ENGINE 1.0", faces), 0u);
        ASSERT_EQ(api.ChangeRecFile(&handle), 0u);
        ASSERT_EQ(write(handle, 60), 0u);
        const hdAvcIfo_EpRecord second[2] = {unit(2, 30), unit(3, 30)};
        ASSERT_EQ(api.AddEPInfo(second, 2, 1, nullptr, nullptr, 0), 0u);
        ASSERT_EQ(api.CloseRecFile(1, 1), 0u);
        // A second chapter with neither faces nor fixes: the first recording's are not its.
        ASSERT_EQ(api.MovieRecReady(), 0u);
        ASSERT_EQ(api.OpenRecFile(0, &handle), 0u);
        ASSERT_EQ(write(handle, 50), 0u);
        // Only the first of the two units is passed this time, for the 50 packets just written.
        ASSERT_EQ(api.AddEPInfo(first, 1, 1, nullptr, nullptr, 0), 0u);
        ASSERT_EQ(api.CloseRecFile(1, 1), 0u);

        // Limits and refusals on the next recording.
        ASSERT_EQ(api.MovieRecReady(), 0u);
        EXPECT_EQ(front->GetGpsCount(), 0u) << "a new recording has no fixes yet";
        // One more than the limit of 4800: the call still succeeds and the surplus is dropped. The
        // faces below act alike, with 100 of 150 kept.
        std::vector<hdAvcIfo_GpsRecord> many(4801);
        EXPECT_EQ(api.AddGpsInfo(4801, many.data()), 0u);
        EXPECT_EQ(front->GetGpsCount(), 4800u);
        std::vector<hdAvcIfo_FaceRecord> crowd(150);
        EXPECT_EQ(api.AddDetectedFaceInfo(150, "E", crowd.data()), 0u);
        EXPECT_EQ(front->GetFaceCount(), 100u);
        EXPECT_EQ(api.AddGpsInfo(1, nullptr), hdavc::kBadArgument);
        EXPECT_EQ(api.AddDetectedFaceInfo(1, "E", nullptr), hdavc::kBadArgument);
        EXPECT_EQ(front->GetGpsCount(), 4800u) << "a refused list changes nothing";
        EXPECT_EQ(api.Unload(0), 0u);
    }
    {
        hdAvcIfo_If api(nullptr, 2);
        ASSERT_EQ(api.Load(dfs, 1, 2), 0u);
        hdAvcIfo_DB& db = *api.GetSequence()->GetLib()->GetHdAvcIfo()->GetDB();
        ASSERT_EQ(db.SetClipInfo(0, "00000"), 0u);
        ASSERT_EQ(db.SetClipInfo(1, "00001"), 0u);
        hdAvcIfo_ClpiMakerPriv& one = *db.GetClipInfo(0)->GetExtData()->GetMakerPriv();
        hdAvcIfo_ClpiMakerPriv& two = *db.GetClipInfo(1)->GetExtData()->GetMakerPriv();
        ClipGpsRecord gps{};
        ASSERT_EQ(one.GetGpsInfo(&gps), 1u);
        // The stored reference is two bytes, the letter and a zero, so both are compared.
        EXPECT_EQ(std::string(gps.latitudeRef, 2), std::string("S\0", 2)) << "status A before V";
        // No version was set in the fix; the library puts one in when it stores the record.
        EXPECT_EQ(gps.versionId[0], 2u);
        // Numerators and denominators alternate in the stored array, so the third part of the
        // latitude is at indices 4 and 5.
        EXPECT_EQ(gps.latitude[4], 1234u);
        EXPECT_EQ(gps.latitude[5], 100u);
        EXPECT_EQ(gps.status[0], 'A');
        EXPECT_EQ(gps.altitudeRef, 255u) << "no altitude";
        EXPECT_EQ(gps.longitudeRef[0], 0);
        ASSERT_EQ(two.GetGpsInfo(&gps), 1u);
        EXPECT_EQ(gps.status[0], 'V');
        // The reference 5 given above is none of the known ones. Only the latitude is lost by it;
        // the rest of the fix is stored.
        EXPECT_EQ(gps.latitudeRef[0], 0) << "an unknown reference leaves the latitude out";
        EXPECT_EQ(gps.latitude[0], 0u);
        EXPECT_EQ(gps.longitudeRef[0], 'W');
        EXPECT_EQ(gps.longitude[0], 139u);
        EXPECT_EQ(gps.altitudeRef, 1u);
        EXPECT_EQ(gps.altitude[0], 12u);
        EXPECT_EQ(gps.timeStamp[0], 23u);
        EXPECT_EQ(gps.measureMode[0], '3');
        EXPECT_EQ(gps.dop[1], 10u);
        EXPECT_EQ(gps.speedRef[0], 'N');
        EXPECT_EQ(gps.trackRef[0], 'M');
        EXPECT_EQ(gps.track[0], 90u);
        EXPECT_EQ(gps.imgDirRef[0], 0);
        EXPECT_EQ(gps.imgDir[0], 0u);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(gps.mapDatum), 6), "WGS-84");
        FaceTableInfo table{};
        ASSERT_EQ(one.GetFaceTableInfo(&table), 0u);
        EXPECT_EQ(table.numOfFaces, 1u);
        EXPECT_EQ(table.timescale, 45000u);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(table.engineInfo)), "FACE ENGINE 1.0");
        FaceEntryBasic basic[2] = {};
        FaceEntryOptional area[2] = {};
        ASSERT_EQ(one.GetFaceEntries(0, 1, basic, area), 0u);
        // The face was given as an offset at 90 kHz and is stored as 45 kHz presentation time: the
        // offset 26997 plus 93003, halved, is 60000 again.
        EXPECT_EQ(basic[0].pts, 60000u);
        EXPECT_EQ(area[0].x, 20u);
        EXPECT_EQ(area[0].y, 10u);
        EXPECT_EQ(area[0].width, 40u);
        EXPECT_EQ(area[0].height, 30u);
        EXPECT_EQ(area[0].score, 500u);
        ASSERT_EQ(two.GetFaceTableInfo(&table), 0u);
        EXPECT_EQ(table.numOfFaces, 2u) << "the face at the clip's first instant is its own";
        ASSERT_EQ(two.GetFaceEntries(0, 2, basic, area), 0u);
        EXPECT_EQ(basic[0].pts, 135000u);
        EXPECT_EQ(basic[1].pts, 150000u);
        EXPECT_EQ(area[1].score, 700u);

        // The same through the front end's queries: chapter 1 of the title set holds both
        // clips, chapter 2 neither faces nor fixes.
        hdAvcIfo_Lib& lib = *api.GetSequence()->GetLib();
        UInt32 count = 0;
        // One face from the first clip and two from the second: a chapter's count adds up over its
        // clips.
        ASSERT_EQ(lib.GetDetectedFaceCount(0, 0xffff, 1, &count), 0u);
        EXPECT_EQ(count, 3u);
        ASSERT_EQ(lib.GetDetectedFaceCount(0, 1, 1, &count), 0u);
        EXPECT_EQ(count, 3u) << "title 1 is the title set's only title";
        hdAvcIfo_FaceGeneralInfo general{};
        ASSERT_EQ(lib.GetFaceGeneralInfo(0, 0xffff, 1, &general), 0u);
        EXPECT_EQ(general.numOfFaces, 3u);
        EXPECT_EQ(general.timeScale, 90000u);
        EXPECT_EQ(general.flags, 0x0bu) << "area and score, and the time offset answered";
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(general.engineInfo), 15), "FACE ENGINE 1.0");
        // And through the API by the chapter's entry id.
        const pub_EntryId::EntryId chapterOne{0, 1, 1};
        count = 0;
        ASSERT_EQ(api.GetDetectedFaceCount(&chapterOne, &count), 0u);
        EXPECT_EQ(count, 3u);
        general = {};
        ASSERT_EQ(api.GetFaceGeneralInfo(&chapterOne, &general), 0u);
        EXPECT_EQ(general.numOfFaces, 3u);
        PubGps::GpsInfoWithTime first{};
        EXPECT_EQ(api.GetGpsInfo(&chapterOne, 1, &first), hdavc::kNotSupported) << "only with the AV index";
        // Each face's time from the chapter's start, across the clips (90 kHz, high word
        // first), and its box as given.
        const UInt32 offsets[] = {30000, 180000, 210000};
        for (UInt32 n = 1; n <= 3; ++n) {
            UInt32 record[5] = {};
            ASSERT_EQ(lib.GetDetectedFaceInfo(0, 0xffff, 1, n, record), 0u) << n;
            EXPECT_EQ(record[0], 0u) << n;
            EXPECT_EQ(record[1], offsets[n - 1]) << n;
            UInt16 box[4] = {};
            // Two 32-bit words hold four 16-bit values, so they are copied out as an array. Face n
            // was given y = 9 + n, x = 19 + n and so on, which makes one formula do for all three.
            std::memcpy(box, record + 2, sizeof box);
            EXPECT_EQ(box[0], 9u + n) << "y of face " << n;
            EXPECT_EQ(box[1], 19u + n) << "x";
            EXPECT_EQ(box[2], 29u + n) << "height";
            EXPECT_EQ(box[3], 39u + n) << "width";
            EXPECT_EQ(record[4], 400u + 100 * n) << "score";
        }
        UInt32 none[5] = {};
        // Faces are numbered from 1. One past the last is a missing entry, while 0 is a wrong
        // argument.
        EXPECT_EQ(lib.GetDetectedFaceInfo(0, 0xffff, 1, 4, none), hdavc_db::kNoEntry);
        EXPECT_EQ(lib.GetDetectedFaceInfo(0, 0xffff, 1, 0, none), hdavc_db::kBadArgument);
        EXPECT_NE(lib.GetDetectedFaceInfo(0, 0xffff, 2, 1, none), 0u) << "the second chapter has no face";
        ASSERT_EQ(lib.GetGpsCount(0, 0xffff, 1, &count), 0u);
        // Of the six fixes handed in, each clip kept one.
        EXPECT_EQ(count, 2u);
        PubGps::GpsInfoWithTime fix{};
        ASSERT_EQ(lib.GetGpsInfo(0, 0xffff, 1, 1, &fix), 0u);
        EXPECT_TRUE(fix.info.bLatitudeValid);
        EXPECT_EQ(fix.info.latitudeRef, PubGps::LATITUDE_REF_S);
        EXPECT_EQ(fix.info.latitude[2].numerator, 1234u);
        EXPECT_EQ(fix.info.latitude[2].denominator, 100u);
        EXPECT_TRUE(fix.info.bStatusValid);
        EXPECT_EQ(fix.info.status, PubGps::GPS_STATUS_A);
        EXPECT_TRUE(fix.info.bVersionIdValid);
        EXPECT_FALSE(fix.info.bAltitudeValid);
        EXPECT_FALSE(fix.info.bLongitudeValid);
        EXPECT_FALSE(fix.info.bDateStampValid);
        // The time handed in with this fix, 46997, does not come back; a fix is read with a time
        // of 0.
        EXPECT_EQ(fix.time, 0u);
        ASSERT_EQ(lib.GetGpsInfo(0, 0xffff, 1, 2, &fix), 0u);
        EXPECT_FALSE(fix.info.bLatitudeValid);
        EXPECT_TRUE(fix.info.bLongitudeValid);
        EXPECT_EQ(fix.info.longitudeRef, PubGps::LONGITUDE_REF_W);
        EXPECT_EQ(fix.info.longitude[0].numerator, 139u);
        EXPECT_TRUE(fix.info.bAltitudeValid);
        EXPECT_EQ(fix.info.altitudeRef, PubGps::ALTITUDE_REF_BELOW_SEA_LEVEL);
        EXPECT_EQ(fix.info.status, PubGps::GPS_STATUS_V);
        EXPECT_TRUE(fix.info.bTimeStampValid);
        EXPECT_EQ(fix.info.measureMode, PubGps::GPS_MEASURE_MODE_3);
        EXPECT_EQ(fix.info.speed_ref, PubGps::SPEED_REF_N);
        EXPECT_EQ(fix.info.track_ref, PubGps::TRACK_REF_M);
        EXPECT_FALSE(fix.info.bImgDirectionValid);
        EXPECT_TRUE(fix.info.bMapDatumValid);
        EXPECT_STREQ(fix.info.mapDatum, "WGS-84");
        EXPECT_EQ(lib.GetGpsInfo(0, 0xffff, 1, 3, &fix), hdavc_db::kNoEntry);
        ASSERT_EQ(lib.GetDetectedFaceCount(0, 0xffff, 2, &count), 0u);
        EXPECT_EQ(count, 0u);
        // A chapter without faces has a count of 0 with a good result code, but asking for its
        // general information is an error.
        EXPECT_EQ(lib.GetFaceGeneralInfo(0, 0xffff, 2, &general), 0xa0f2001eu);
        ASSERT_EQ(lib.GetGpsCount(0, 0xffff, 2, &count), 0u);
        EXPECT_EQ(count, 0u);
        EXPECT_EQ(lib.GetGpsInfo(0, 0xffff, 2, 1, &fix), hdavc_db::kNoEntry);
        // Bad arguments.
        EXPECT_EQ(lib.GetDetectedFaceCount(3, 0xffff, 1, &count), hdavc_db::kBadArgument);
        EXPECT_EQ(lib.GetGpsCount(3, 0xffff, 1, &count), hdavc_db::kBadArgument);
        EXPECT_EQ(lib.GetGpsInfo(0, 0xffff, 1, 0, &fix), hdavc_db::kBadArgument);
        EXPECT_EQ(lib.GetGpsInfo(0, 0xffff, 1, 1, nullptr), hdavc_db::kBadArgument);
        EXPECT_EQ(lib.GetDetectedFaceCount(0, 0xffff, 1, nullptr), hdavc_db::kBadArgument);
        EXPECT_NE(lib.GetDetectedFaceCount(0, 0xffff, 3, &count), 0u) << "no third chapter";
        EXPECT_EQ(count, 0u);

        // The console's library rows over the same queries.
        std::string printed;
        // Runs one console line and returns just what it printed. The capture already running has
        // to be ended first and a new one started afterwards, since only one may exist; its text
        // is saved in `printed` so that nothing is lost. strtok writes into the line, so the line
        // is taken by value, and the words in argv point into that copy.
        auto console = [&printed](std::string line) {
            std::vector<char*> argv;
            for (char* word = std::strtok(line.data(), " "); word != nullptr; word = std::strtok(nullptr, " "))
                argv.push_back(word);
            printed += testing::internal::GetCapturedStdout();
            testing::internal::CaptureStdout();
            hdAvcIfo_Mcmd::ExecCmdHdAvc(static_cast<long>(argv.size()), argv.data());
            std::string answer = testing::internal::GetCapturedStdout();
            testing::internal::CaptureStdout();
            printed += answer;
            return answer;
        };
        std::string text = console("HDAVC LDEBUG GETFACECOUNT 1");
        EXPECT_NE(text.find("face_count   : 3\r\n"), std::string::npos) << text;
        text = console("HDAVC LDEBUG GETFACECOUNT 2 0 1");
        EXPECT_NE(text.find("face_count   : 0\r\n"), std::string::npos) << text;
        // The title is read as hexadecimal here, so FFFF is the 0xffff of the calls above.
        text = console("HDAVC LDEBUG GETGPSCOUNT R FFFF 1");
        EXPECT_NE(text.find("gps_count   : 2\r\n"), std::string::npos) << text;
        // With the chapter left out, the row prints its usage line and asks nothing.
        text = console("HDAVC LDEBUG GETGPSCOUNT R FFFF");
        EXPECT_NE(text.find("GETGPSCOUNT [CAT(R/V/H]) [TTL] [CHP]: Few argument(s)."), std::string::npos) << text;
        text = console("HDAVC LDEBUG GETGPSINFO R FFFF 1 2");
        EXPECT_NE(text.find(" GPSInfo[0002] --\r\n time offset       : 0x0000000000000000\r\n ## gpsInfo \r\n"
                            " bVersionIdValid   : true [02][02][00][00]\r\n bLatitudeValid    : false\r\n"
                            " bLongitudeValid   : true [LONGITUDE_REF_W] 139/1: 45/1: 0/1\r\n"
                            " bAltitudeValid    : true [ALTITUDE_REF_BELOW_SEA_LEVEL] 12/10\r\n"
                            " bDateStampValid   : false\r\n bTimeStampValid   : true 23/1: 59/1: 30/1\r\n"
                            " bStatusValid      : true [GPS_STATUS_V]\r\n"
                            " bMeasureModeValid : true [GPS_MEASURE_MODE_3]\r\n bDopValid         : true 15/10\r\n"
                            " bSpeedValid       : true [SPEED_REF_N] 3/1\r\n bTrackValid       : true [TRACK_REF_M] 90/1\r\n"
                            " bImgDirectionValid: false\r\n bMapDatumValid    : true WGS-84\r\n"),
                  std::string::npos)
            << text;
        text = console("HDAVC LDEBUG GETGPSINFO R FFFF 1 3");
        EXPECT_EQ(text.find("GPSInfo["), std::string::npos) << "nothing printed for a record the chapter lacks\n" << text;
        text = console("HDAVC LDEBUG GETGPSINFO X FFFF 1 1");
        EXPECT_EQ(text.find("GPSInfo["), std::string::npos) << text;
        // The output of these two rows is not compared; they are run, and what they print is shown
        // only when the test fails.
        console("HDAVC LDEBUG GETFACEGI 1");
        console("HDAVC LDEBUG GETFACEINFO 1 0 65535 2");
        EXPECT_EQ(api.Unload(0), 0u);
        // Written to stderr because stdout is still being captured at this point.
        if (HasFailure()) std::fputs(printed.c_str(), stderr);
    }
    std::string out = testing::internal::GetCapturedStdout();
    if (HasFailure()) std::fputs(out.c_str(), stderr);  // the failures were printed into the capture
    EXPECT_TRUE(Clean());
}

// A recording's attribute gives its picture size and profile; the recording information
// follows them, the date subtitle and the seamless values of the previous recording, whose
// 33-bit clock the new stream goes on from.
TEST_F(HdavcCard, TheRecAttributeSetsThePictureAndTheInformationFollowsThePreviousRecording) {
    m_backup.Start({{16, 3}}, {{4, 3}});
    testing::internal::CaptureStdout();
    {
        hdAvcIfo_If api(nullptr, 2);
        ASSERT_EQ(api.Load(dfs, 1, 2), 0u);
        hdAvcIfo_Lib& lib = *api.GetSequence()->GetLib();
        hdAvcIfo* front = lib.GetHdAvcIfo();
        // Asks for the current attribute and picture size. tv starts at 9 so that the expected 0
        // must have been written by the call.
        auto size = [&lib](UInt16* width, UInt16* height) {
            UInt32 tv = 9;
            hdAvcIfo_RecAttribute attribute{};
            EXPECT_EQ(lib.GetRecInformation(&tv, &attribute, width, height), 0u);
            EXPECT_EQ(tv, 0u) << "a 60 Hz camera";
            return attribute;
        };
        UInt16 width = 0, height = 0;
        struct Mode {
            UInt32 mode, aspect, result;
            UInt16 width;
        };
        // The order of the rows matters: each expected width may depend on the row before. Modes
        // 24 and 15 are unknown and leave the 1920 set by mode 23, then mode 18 in 4:3 is refused
        // and still sets 1440, and mode 22 sets 1920 again.
        const Mode modes[] = {{16, 1, 0, 1440}, {20, 1, 0, 1440}, {21, 1, 0, 1920}, {23, 1, 0, 1920},
                              {24, 1, 0xa051001b, 1920}, {15, 1, 0xa051001b, 1920}, {18, 0, 0xa051001b, 1440},
                              {22, 0, 0xa051001b, 1920}};
        for (const Mode& m : modes) {
            const hdAvcIfo_RecAttribute attribute{m.mode, 1, 1, 6, m.aspect, 2};
            EXPECT_EQ(api.SetRecAttribute(&attribute), m.result) << m.mode << " " << m.aspect;
            const hdAvcIfo_RecAttribute kept = size(&width, &height);
            EXPECT_EQ(width, m.width) << m.mode << ": an unknown mode leaves the size, a 4:3 one sets it";
            EXPECT_EQ(height, 1080u);
            // Even a refused attribute is remembered and given back; the return code alone tells
            // that it was not accepted.
            EXPECT_EQ(kept.recMode, m.mode) << "the values are kept as given";
            EXPECT_EQ(kept.audioChannels, 6u);
        }
        // The debug switches: widths exchanged, the High profile, no end of sequence.
        const UInt8 swaps = 0xc1, clear = 0;
        // Mode 21 gave a width of 1920 in the table above; with the switch byte set it gives 1440.
        // The byte stays set until it is cleared, which must happen before the next attribute is
        // checked.
        ASSERT_EQ(BackupLib::SetEepData(0x101a800, 1, &swaps), 0u);
        const hdAvcIfo_RecAttribute full{21, 0, 0, 2, 1, 0};
        ASSERT_EQ(api.SetRecAttribute(&full), 0u);
        size(&width, &height);
        EXPECT_EQ(width, 1440u);
        hdAvcIfo_RecInformation info{};
        ASSERT_EQ(api.GetRecInformation(&info), 0u);
        EXPECT_EQ(info.resolutionH, 1440u);
        EXPECT_EQ(info.b_isHighProfile, 1u);
        EXPECT_EQ(info.b_existEndOfSequence, 0u);
        EXPECT_EQ(info.pgPid, 0xffffu) << "no date subtitle";
        ASSERT_EQ(BackupLib::SetEepData(0x101a800, 1, &clear), 0u);
        const hdAvcIfo_RecAttribute sp{17, 0, 0, 2, 1, 3};
        ASSERT_EQ(api.SetRecAttribute(&sp), 0u);
        ASSERT_EQ(api.GetRecInformation(&info), 0u);
        EXPECT_EQ(info.resolutionH, 1440u);
        EXPECT_EQ(info.resolutionV, 1080u);
        EXPECT_EQ(info.b_isHighProfile, 0u) << "the camera's codec codes Main profile";
        EXPECT_EQ(info.b_existEndOfSequence, 1u);
        EXPECT_EQ(info.b_existEndOfStream, 0u);
        EXPECT_EQ(info.pgPid, 0x1200u);
        EXPECT_EQ(info.frameRate, 3u);
        EXPECT_EQ(info.b_isSeamlessRec, 0u);
        // 90000 + 3003: one second and one picture of 29.97 Hz at 90 kHz. This is where a stream
        // starts when no recording before it is to be continued, and its SCR then starts at 0.
        EXPECT_EQ(info.videoStartPts31_0, 93003u);
        EXPECT_EQ(info.audioStartPts31_0, 93003u);
        EXPECT_EQ(info.startScrBase31_0, 0u);

        // After a recording that may be followed seamlessly: its video ended at 2^32, its
        // SCR at 2^31; the new SCR is 2^31 - (2^32 - 93003) taken modulo 2^33.
        Backup::SeamlessInfo previous{7, 8, 9, 10, 0, 0, 0, 0x80000000u, 300, 0x01};
        front->GetBackup()->SetSeamlessInfo(previous, true);
        ASSERT_EQ(api.GetRecInformation(&info), 0u);
        EXPECT_EQ(info.b_isSeamlessRec, 1u);
        // 2^31 - 2^32 + 93003 is negative, so 2^33 is added: 2^32 + 2^31 + 93003. The low 32 bits
        // are 0x80016B4B, as 93003 is 0x16B4B, and the bit left over is bit 32, reported in
        // timeBits.
        EXPECT_EQ(info.startScrBase31_0, 0x80016B4Bu);
        EXPECT_EQ(info.timeBits, 0x08u) << "bit 32 of the SCR, the other stamps' bits cleared";
        EXPECT_EQ(info.startScrExtension, 300u);
        EXPECT_EQ(info.videoInputBufferValue, 7u);
        EXPECT_EQ(info.guaranteedVbrBufferValue, 10u);
        EXPECT_EQ(info.videoStartPts31_0, 93003u);
        EXPECT_EQ(info.audioStartPts31_0, 93003u);
        // Decoding starts one picture before presentation: 93003 - 3003.
        EXPECT_EQ(info.videoStartDts31_0, 90000u);
        // The previous recording's values remain in the backup object until they are cleared, and
        // would make later recordings go on from them too.
        front->GetBackup()->ClearSeamlessInfo();
        EXPECT_EQ(api.SetRecAttribute(nullptr), hdavc::kBadArgument);
        EXPECT_EQ(api.Unload(0), 0u);
    }
    std::string out = testing::internal::GetCapturedStdout();
    if (HasFailure()) std::fputs(out.c_str(), stderr);
}

// A stream divided in two, a rename and a read-only move, the cut the card cannot make,
// and the medium's queries.
TEST_F(HdavcCard, StreamFilesAreDividedRenamedAndTheMediumAnswersItsQueries) {
    hdAvcIfo_File file(2);
    file.SetDfsIf(dfs);
    hdAvcIfo_File::DiscSizeInfo size{};
    ASSERT_EQ(file.GetDiscSizeInfo(&size), 0u);
    const UInt32 unit = size.bytesPerSector;  // the card's allocation unit
    ASSERT_GE(unit, 512u);
    EXPECT_GT(size.freeForMovie, 16u * 1024 * 1024) << "most of a 32 MiB card is free";
    ASSERT_EQ(dfs->Mkpath("\\AVCHD\\BDMV\\STREAM"), 0u);
    std::string data;
    // Two allocation units and 100 bytes, so the second part of the division ends inside a unit,
    // as real files do. The running letters show which stretch a part was cut from.
    for (UInt32 i = 0; i < 2 * unit + 100; ++i) data += static_cast<char>('A' + i % 26);
    ASSERT_EQ(PutFile(dfs, "\\AVCHD\\BDMV\\STREAM\\00001.MTS", data), 0u);
    // The client names the files in its own current directory.
    ASSERT_EQ(file.Chdir("\\AVCHD\\BDMV\\STREAM"), 0u);
    // The first part keeps the source's name and ends at the given position; the second begins
    // there and takes the rest, one unit and 100 bytes.
    ASSERT_EQ(file.Divide("00001.MTS", "00001.MTS", "00002.MTS", unit, unit), 0u);
    std::string first = Mtools("mtype x:/AVCHD/BDMV/STREAM/00001.MTS");
    std::string second = Mtools("mtype x:/AVCHD/BDMV/STREAM/00002.MTS");
    EXPECT_EQ(first, data.substr(0, unit));
    EXPECT_EQ(second, data.substr(unit));
    // The cut is only possible on a multiple of the allocation unit, and 100 is none, as a unit
    // has at least 512 bytes.
    EXPECT_EQ(file.Divide("00001.MTS", "00001.MTS", "00004.MTS", 100, 100), 0xa052000cu) << "not on a unit";
    EXPECT_EQ(file.Divide(nullptr, "a", "b", 0, 0), hdAvcIfo_File::kBadArgument);
    // A read-only file is renamed after its attribute is cleared.
    ASSERT_EQ(file.Chmod("00002.MTS", true), 0u);
    EXPECT_EQ(file.Rename("00002.MTS", "00003.MTS"), 0u);
    EXPECT_EQ(Mtools("mtype x:/AVCHD/BDMV/STREAM/00003.MTS"), second);
    EXPECT_EQ(file.Cutoff("00001.MTS", 0, 100), hdAvcIfo_File::kNotSupported) << "a FAT card cannot cut";
    // A missing file gets its own code, not the kNotSupported of the call before it, so the two
    // cases can be told apart.
    EXPECT_EQ(file.Cutoff("00009.MTS", 0, 100), hdAvcIfo_File::kNotFound);
    Int32 quick = 0;
    EXPECT_EQ(file.GetQCFileCount(&quick), 0u);
    // 9 is neither of the possible answers, so the 1 must have been written by the call.
    UInt8 enable = 9;
    EXPECT_EQ(file.GetEnableHRec(1000, &enable), 0u);
    EXPECT_EQ(enable, 1) << "no restriction on a card";
    EXPECT_EQ(file.ExecRecovery(), 0u) << "a clean volume needs none";
    EXPECT_EQ(file.FlushQCVolume(), 0u);
    EXPECT_EQ(file.FlushVolume(), 0u);
    EXPECT_TRUE(Clean());
}

// A file's attributes and seamless status by name and by the open file; the card keeps no
// extent map and gives no direct sector reads.
TEST_F(HdavcCard, AFilesAttributeSeamlessStatusAndPlaceAreQueriedByNameAndOpenFile) {
    hdAvcIfo_File file(2);
    file.SetDfs(dfs);
    file.SetFileNameFormat(false, false);
    ASSERT_EQ(file.MkdirWithChk(file.GetPath(hdAvcIfo_File::kStream)), 0u);
    ASSERT_EQ(file.Chdir(file.GetPath(hdAvcIfo_File::kStream)), 0u);
    std::string data(192 * 32, 's');
    UInt32 handle = 0;
    ASSERT_EQ(file.OpenStreamFile("00000.MTS", 9, &handle), 0u);
    ASSERT_EQ(file.WriteStreamFile(handle, data.data(), static_cast<UInt32>(data.size())), 0u);
    ASSERT_EQ(file.CloseStreamFile(handle), 0u);

    // Starts at a value that is neither 0 nor 1, and is set to it again before later queries, so
    // an answer left over from an earlier call cannot pass for a new one.
    UInt8 flag = 9;
    EXPECT_EQ(file.GetReadOnlyStatus1("00000.MTS", &flag), 0u);
    EXPECT_EQ(flag, 0);
    ASSERT_EQ(file.Chmod("00000.MTS", true), 0u);
    EXPECT_EQ(file.GetReadOnlyStatus1("00000.MTS", &flag), 0u);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(file.GetReadOnlyStatus1("00001.MTS", &flag), hdAvcIfo_File::kNotFound);
    EXPECT_EQ(file.GetReadOnlyStatus1("00000.MTS", nullptr), hdAvcIfo_File::kBadArgument);
    flag = 9;
    EXPECT_EQ(file.GetSeamlessStatus("00000.MTS", &flag), 0u);
    EXPECT_EQ(flag, 1) << "a card records on seamlessly";
    EXPECT_EQ(file.GetSeamlessStatus("00001.MTS", &flag), hdAvcIfo_File::kNotFound);
    flag = 9;
    // The form without a name needs no file: none is open at this point.
    EXPECT_EQ(file.GetSeamlessStatus(&flag), 0u);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(file.GetSeamlessStatus(nullptr), hdAvcIfo_File::kBadArgument);

    // The open file: its attribute and length; an attached image has no attribute and its
    // own length.
    ASSERT_EQ(file.Open("00000.MTS", 0, 0), 0u);
    flag = 9;
    EXPECT_EQ(file.GetReadOnlyStatus(&flag), 0u);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(file.FileLength(), data.size());
    // Filled with sevens so that the zeros below prove the call wrote all three fields. No extent
    // is a good result here and not an error.
    hdAvcIfo_File::ExtentInfo extent{7, 7, 7};
    EXPECT_EQ(file.GetExtentInfo(file.GetOpenFile(), 192, &extent), 0u);
    EXPECT_EQ(extent.startSector, 0u);
    EXPECT_EQ(extent.sectorCount, 0u);
    EXPECT_EQ(extent.offset, 0u);
    EXPECT_EQ(file.GetExtentInfo(file.GetOpenFile(), 0, nullptr), hdAvcIfo_File::kBadArgument);
    EXPECT_EQ(file.Close(), 0u);
    EXPECT_EQ(file.FileLength("00000.MTS"), data.size());
    // A missing file has length 0 and no error code of its own, so this query cannot tell whether
    // a file exists.
    EXPECT_EQ(file.FileLength("00001.MTS"), 0u);
    const UInt8 image[10] = {};
    // From here on the object works on ten bytes of memory instead of a file on the card: the
    // length is the image's, and questions about attributes have no answer.
    ASSERT_EQ(file.AttachImage(sizeof image, image), 0u);
    EXPECT_EQ(file.GetReadOnlyStatus(&flag), hdAvcIfo_File::kNotInImage);
    EXPECT_EQ(file.FileLength(), sizeof image);

    UInt8 sector[2048];
    EXPECT_NE(file.DirectRead(0, 1, sector, 0), 0u) << "the card gives no direct reads";
    EXPECT_EQ(file.DirectRead(0, 1, nullptr, 0), hdAvcIfo_File::kBadArgument);
    EXPECT_TRUE(Clean());
}

// Playback of the last recording: one read description per entry-point unit, at the
// unit's address in the file, which holds the unit's bytes.
TEST_F(HdavcCard, ReadDescriptionsFollowTheRecordedEntryPoints) {
    testing::internal::CaptureStdout();
    {
        hdAvcIfo_If api(nullptr, 2);
        ASSERT_EQ(api.Load(dfs, 1, 2), 0u);
        hdAvcIfo_ReadInfo info{};
        EXPECT_EQ(api.GetReadInfo(&info), hdavc::kNotPossible) << "no playback file open";
        UInt32 handle = 0;
        ASSERT_EQ(api.OpenRecFile(0, &handle), 0u);
        // Three different sizes, so the addresses are 0, 6144 and 9216, and a description that
        // repeats or skips a unit would show in both size and address.
        const UInt32 sizes[3] = {192 * 32, 192 * 16, 192 * 8};
        for (UInt32 ep = 0; ep < 3; ++ep) {
            std::string unit(sizes[ep], static_cast<char>('k' + ep));
            UInt32 written = 0;
            ASSERT_EQ(dfs->Write(handle, unit.data(), sizes[ep], &written), 0u);
            hdAvcIfo_EpRecord record{ep * 3003, (ep + 1) * 3003, ep * 3003, sizes[ep], 0x1000};
            ASSERT_EQ(api.AddEPInfo(&record, 1, ep == 2 ? 1 : 0, nullptr, nullptr, 1), 0u);
        }
        ASSERT_EQ(api.OpenPBFile(), 0u);
        // Opening the playback file is allowed during the recording, but descriptions are given
        // only after CloseRecFile.
        EXPECT_EQ(api.GetReadInfo(&info), hdavc::kNotPossible) << "the recording is still open";
        ASSERT_EQ(api.CloseRecFile(1, 1), 0u);
        UInt64 address = 0;
        for (UInt32 ep = 0; ep < 3; ++ep) {
            // Each call moves on to the next unit, so the loop must ask exactly once a round.
            ASSERT_EQ(api.GetReadInfo(&info), 0u) << ep;
            EXPECT_EQ(std::string(info.fileName, 9), "00000.MTS");
            EXPECT_EQ(std::string(info.dirName, 6), "STREAM");
            EXPECT_EQ(info.epAddress[0], address);
            EXPECT_EQ(info.sizeOfFullFrame, sizes[ep]);
            EXPECT_EQ(info.sizeOfOnlyI, std::min<UInt32>(0x1000, sizes[ep]));
            EXPECT_EQ(info.videoPid, 0x1011);
            EXPECT_EQ(info.ep[51], ep < 2 ? 1 : 0) << "the last has no next entry point";
            UInt32 frame = 0;
            // The field is copied out of the raw bytes instead of read through a cast pointer. It
            // is the unit's duration, its end less its start.
            std::memcpy(&frame, info.ptm + 12, 4);
            EXPECT_EQ(frame, 3003u);
            // The unit read back from where the description points.
            UInt32 file = 0, done = 0;
            ASSERT_EQ(dfs->Open("\\AVCHD\\BDMV\\STREAM\\00000.MTS", 1, &file), 0u);
            UInt64 at = 0;
            ASSERT_EQ(dfs->Seek(file, 0, static_cast<Int64>(address), &at), 0u);
            std::string back(sizes[ep], '\0');
            ASSERT_EQ(dfs->Read(file, &back[0], sizes[ep], &done), 0u);
            dfs->Close(file, 0);
            EXPECT_EQ(back, std::string(sizes[ep], static_cast<char>('k' + ep))) << ep;
            // And through the description's own handle, which the reader reads with.
            ASSERT_NE(info.fileHandle, 0u);
            // The description's handle is left open: it belongs to the playback file, is used
            // again with the next unit and goes with ClosePBFile.
            ASSERT_EQ(dfs->Seek(info.fileHandle, 0, static_cast<Int64>(address), &at), 0u);
            std::string own(sizes[ep], '\0');
            ASSERT_EQ(dfs->Read(info.fileHandle, &own[0], sizes[ep], &done), 0u);
            EXPECT_EQ(own, back) << ep;
            // Advanced only after both reads, as each of them seeks to this unit's address.
            address += sizes[ep];
        }
        // After the last unit there is nothing more to describe, which is a different answer from
        // the kNotPossible given when no playback file is open.
        EXPECT_EQ(api.GetReadInfo(&info), hdavc::kNoEntry);
        ASSERT_EQ(api.ClosePBFile(), 0u);
        EXPECT_EQ(api.GetReadInfo(&info), hdavc::kNotPossible);
        EXPECT_EQ(api.Unload(0), 0u);
    }
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(Clean());
}

namespace {
using HdavcBytes = std::vector<UInt8>;

// The whole of a file on the card, through the library's own file object.
HdavcBytes hdavc_card_bytes(hdAvcIfo_File& file, const char* dir, const char* name) {
    // 64 KiB is the most this helper returns. The size goes in as the room available and comes
    // back as the bytes read. A file that cannot be opened gives an empty vector, which the
    // callers catch by asserting a minimum size.
    HdavcBytes out(1 << 16);
    UInt32 size = static_cast<UInt32>(out.size());
    if (file.ChdirWithChk(dir) != 0 || file.Open(name, 0, 0) != 0) return {};
    file.Read(out.data(), &size);
    file.Close();
    out.resize(size);
    return out;
}

// Feeds damaged copies of a good file to `read` through an image of exactly their size, so
// that any access past the end is caught: every shortening, every byte and 16- and 32-bit
// field set to values a corrupt card gives, and random flips. Counts the copies read.
template <typename Read>
UInt32 hdavc_damaged_copies(hdAvcIfo_File& file, const HdavcBytes& good, Read read) {
    UInt32 accepted = 0;
    auto feed = [&](const HdavcBytes& copy) {
        // The copy lies in a heap block of exactly its own length, so a memory checker sees the
        // first byte read beyond it. The block lives only for this call, so `read` must finish
        // with the image before it returns. An empty copy gets one byte of memory but is attached
        // with length 0.
        std::unique_ptr<UInt8[]> image(new UInt8[copy.empty() ? 1 : copy.size()]);
        if (!copy.empty()) std::memcpy(image.get(), copy.data(), copy.size());
        file.AttachImage(static_cast<UInt32>(copy.size()), image.get());
        if (read() == 0) ++accepted;
    };
    // Every length from 0 up to one byte less than the whole file.
    for (size_t n = 0; n < good.size(); ++n) feed(HdavcBytes(good.begin(), good.begin() + static_cast<long>(n)));
    // The largest unsigned and signed values, an offset just at the end of the file, and zero, for
    // fields that are lengths, counts or addresses.
    const UInt32 values[] = {0xffffffff, 0x7fffffff, static_cast<UInt32>(good.size()), 0};
    // Fields of 16 and 32 bits stand on their own alignment in these files; a field set at
    // every byte would read each file some ten thousand times more for little more reach.
    for (size_t at = 0; at < good.size(); ++at) {
        for (UInt32 width : {1u, 2u, 4u}) {
            if (at + width > good.size() || at % width != 0) continue;
            for (UInt32 v : values) {
                HdavcBytes copy = good;
                // Writes the value in big-endian order, as the files store their numbers. Narrow
                // fields get its low bytes: 0x7fffffff in a 16-bit field is 0xffff.
                for (UInt32 k = 0; k < width; ++k) copy[at + k] = static_cast<UInt8>(v >> (8 * (width - 1 - k)));
                // A field that already had the value gives the good file back, which would be
                // counted as a damaged copy that was read.
                if (copy != good) feed(copy);
            }
        }
    }
    // Bytes lost or added move everything behind them.
    for (size_t at = 0; at < good.size(); at += 5) {
        HdavcBytes shorter = good;
        // One byte is taken out and, in the next copy, four zero bytes are put in, so everything
        // behind the place is off by one back or four forward.
        shorter.erase(shorter.begin() + static_cast<long>(at));
        feed(shorter);
        HdavcBytes longer = good;
        longer.insert(longer.begin() + static_cast<long>(at), 4, 0);
        feed(longer);
    }
    // The fixed start value gives the same copies on every run, so a failure can be repeated.
    UInt32 seed = 12345;
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
    for (UInt32 round = 0; round < 400; ++round) {
        HdavcBytes copy = good;
        // One to six bytes are changed in each copy. The | 1 keeps the mask from being 0, so every
        // hit really alters its byte.
        for (UInt32 k = next() % 6 + 1; k > 0; --k) copy[next() % copy.size()] ^= static_cast<UInt8>(next() >> 16 | 1);
        feed(copy);
    }
    // The callers want this above zero. If every copy were refused at the door, the look-ups
    // behind a successful read would never have run.
    return accepted;
}
// Two chapters on the card, the first with two faces and a GPS fix in its clip.
void hdavc_record_sample(dfs_If* dfs) {
    // Each chapter is recorded in a load of its own, so the second one is added to a database that
    // was read back from the card. The clips become 00000 and 00001. An ASSERT that fails in here
    // only leaves this function; the callers notice through the files they then miss.
    for (UInt32 chapter = 0; chapter < 2; ++chapter) {
        hdAvcIfo_If api(nullptr, 2);
        ASSERT_EQ(api.Load(dfs, 1, 2), 0u);
        ASSERT_EQ(api.MovieRecReady(), 0u);
        UInt32 handle = 0;
        ASSERT_EQ(api.OpenRecFile(0, &handle), 0u);
        std::string bytes(192 * 100, static_cast<char>(0xff));
        UInt32 written = 0;
        ASSERT_EQ(dfs->Write(handle, bytes.data(), static_cast<UInt32>(bytes.size()), &written), 0u);
        // Two units of 50 packets, the 100 written, over [45000, 135000). All offsets below lie in
        // this time: 30000 at 90 kHz is (30000 + 93003) / 2 = 61501 at 45 kHz, rounded down.
        const hdAvcIfo_EpRecord units[2] = {{45000, 90000, 45000, 50, 10}, {90000, 135000, 90000, 50, 10}};
        ASSERT_EQ(api.AddEPInfo(units, 2, 0, nullptr, nullptr, 0), 0u);
        if (chapter == 0) {
            hdAvcIfo_GpsRecord fix = hdavc_fix(20000, true, PubGps::GPS_STATUS_A, PubGps::LATITUDE_REF_N);
            ASSERT_EQ(api.AddGpsInfo(1, &fix), 0u);
            const hdAvcIfo_FaceRecord faces[] = {{30000, 10, 20, 30, 40, 500}, {40000, 11, 21, 31, 41, 600}};
            ASSERT_EQ(api.AddDetectedFaceInfo(2, "FACE ENGINE 1.0", faces), 0u);
        }
        ASSERT_EQ(api.CloseRecFile(1, 1), 0u);
        EXPECT_EQ(api.Unload(0), 0u);
    }
}
}  // namespace

// Database files damaged on the card: the index, the movie objects, a playlist and a clip
// with faces and GPS data in its maker's data, cut short or with lengths, counts, start
// addresses and bytes changed, are read with a result code or kept without the damaged
// extension; never read past their end, never past a table.
TEST_F(HdavcCard, DamagedDatabaseFilesReadWithACodeAndStayInsideTheirBytes) {
    m_backup.Start({{16, 3}}, {{4, 3}});
    testing::internal::CaptureStdout();
    hdavc_record_sample(dfs);
    hdAvcIfo_File file{2};
    file.SetDfsIf(dfs);
    hdAvcIfo_Config config{&file, 2};
    hdAvcIfo_Ver ver{2};
    // The good files are read once, before any damage, and all copies are made from these bytes in
    // memory.
    const HdavcBytes index = hdavc_card_bytes(file, file.GetBdmvPath(), "INDEX.BDM");
    const HdavcBytes movie = hdavc_card_bytes(file, file.GetBdmvPath(), "MOVIEOBJ.BDM");
    const HdavcBytes playlist = hdavc_card_bytes(file, file.GetPlayListPath(), "00000.MPL");
    const HdavcBytes clip = hdavc_card_bytes(file, file.GetClipInfPath(), "00000.CPI");
    ASSERT_GT(index.size(), 100u);
    ASSERT_GT(movie.size(), 40u);
    ASSERT_GT(playlist.size(), 100u);
    ASSERT_GT(clip.size(), 200u);
    {
        // A face table whose entries declare fewer optional bytes than their fields take is
        // kept as stored; the fields that do not fit into an entry read as 0.
        const char engine[] = "FACE ENGINE 1.0";
        auto found = std::search(clip.begin(), clip.end(), engine, engine + 15);
        ASSERT_NE(found, clip.end());
        HdavcBytes narrow = clip;
        // The 16-bit size of an entry's optional part stands directly before the engine name, high
        // byte first. The lower byte is therefore at blockSize + 1, where the 12 is found and a 2
        // is put in.
        const size_t blockSize = static_cast<size_t>(found - clip.begin()) - 2;
        ASSERT_EQ(narrow[blockSize + 1], 12u) << "face area and score";
        narrow[blockSize + 1] = 2;
        std::unique_ptr<UInt8[]> image(new UInt8[narrow.size()]);
        std::memcpy(image.get(), narrow.data(), narrow.size());
        file.AttachImage(static_cast<UInt32>(narrow.size()), image.get());
        hdAvcIfo_Clpi back(&file, nullptr, &ver, 2, nullptr);
        ASSERT_EQ(back.Read(), 0u);
        hdAvcIfo_ClpiMakerPriv& maker = *back.GetExtData()->GetMakerPriv();
        CaoInfo cao{};
        ASSERT_EQ(maker.GetCaoInfo(&cao), 0u);
        EXPECT_EQ(cao.faceBlockSize, 2u);
        ASSERT_EQ(maker.GetFaceCount(), 2u);
        FaceEntryBasic basic[2] = {};
        // Filled with ones, so the zeros checked below must come from GetFaceEntries and cannot be
        // left over from the setup.
        FaceEntryOptional area[2] = {{1, 1, 1, 1, 1, 1, {}, 1, 1}, {1, 1, 1, 1, 1, 1, {}, 1, 1}};
        ASSERT_EQ(maker.GetFaceEntries(0, 2, basic, area), 0u);
        EXPECT_EQ(basic[0].pts, 61501u) << "the first face's time, as the recorder keeps it";
        for (const FaceEntryOptional& a : area) {
            EXPECT_EQ(a.x, 0u);
            EXPECT_EQ(a.height, 0u);
            EXPECT_EQ(a.score, 0u);
        }
    }
    {
        // A coarse entry point whose reference leads past the fine entries is refused, as
        // counts beyond the tables are, and leaves an empty map.
        const size_t cpi = static_cast<size_t>(clip[16]) << 24 | clip[17] << 16 | clip[18] << 8 | clip[19];
        ASSERT_LT(cpi + 28, clip.size());
        ASSERT_EQ(clip[cpi + 24] | clip[cpi + 25] | (clip[cpi + 26] & 0xc0), 0) << "coarse entry 0 refers to fine entry 0";
        HdavcBytes past = clip;
        // The reference is 18 bits wide, two bytes and the top two bits of the third. With all of
        // them set it is 262143, far beyond the fine entries of a clip with two units. The lower
        // six bits of the third byte belong to another field and are kept.
        past[cpi + 24] = past[cpi + 25] = 0xff;
        past[cpi + 26] |= 0xc0;
        std::unique_ptr<UInt8[]> image(new UInt8[past.size()]);
        std::memcpy(image.get(), past.data(), past.size());
        file.AttachImage(static_cast<UInt32>(past.size()), image.get());
        hdAvcIfo_Clpi back(&file, nullptr, &ver, 2, nullptr);
        EXPECT_EQ(back.Read(), 0xa0510007u);
    }
    // What was read is also written again as changed, into a scratch file on the card; every
    // few copies, for the time the card takes.
    UInt32 copies = 0;
    auto writeBack = [&](auto& object) {
        // The counter runs through all four kinds of file, and each 64th copy that was read
        // without error is written.
        if (++copies % 64 != 0) return;
        // Marks the object as changed, so that Write has something to write although nothing was
        // edited.
        object.GetStatus()->SetStatus(hdAvcIfo_Status::kUpdated);
        ASSERT_EQ(file.ChdirWithChk(file.GetBdmvPath()), 0u);
        // The scratch file is left over from the last time, so it is removed before it is made
        // anew. The first time there is none, and the result is not looked at.
        file.Remove("DAMAGED.BIN");
        ASSERT_EQ(file.Open("DAMAGED.BIN", 2, 0), 0u);
        // The file object is turned from the attached image to a file on the card for this. That
        // does not disturb the next copy, since each one attaches its own image before it is read.
        object.Write();
        file.Close();
    };

    UInt32 read = hdavc_damaged_copies(file, index, [&] {
        hdAvcIfo_Index back(&file, &ver, 2);
        UInt32 rc = back.Read();
        if (rc == 0) {
            // From here on the results do not matter: the look-ups run over the tables as read, to
            // show that none of them leaves its table.
            back.GetFileLength();
            hdAvcIfo_IndexExtData& ext = *back.GetExtData();
            ext.GetMakerPriv()->FindClipEntry("00000");
            IndexEntry entry{};
            // The count comes from the damaged file and may be huge, so the loop is also held to
            // four.
            for (UInt32 i = 0; i < back.GetTitleCount() && i < 4; ++i) back.GetTitle(i, &entry);
            UInt32 item = 0, mark = 0, group = 0, before = 0, rest = 0;
            UInt64 duration = 0;
            IndexVideoAttr attr{};
            char name[6] = {};
            UInt16 at = 0;
            // The numbers 0 to 2 are asked without regard to the counts, so tables that the damage
            // made shorter are asked past their end as well.
            for (UInt32 i = 0; i < 3; ++i) {
                ext.GetType1TitleEntry(i, &attr);
                ext.GetType1TitleInfo(i, &item, &mark, &duration);
                ext.GetType2TitleInfo(i, &item, &mark, &duration, &group);
                ext.GetType2TitleName(i, 0, name, &at);
                ext.FindTitleByEntryNumber(i + 1, &at, &before, &rest);
                IndexClipRecord clipRecord{};
                ext.GetMakerPriv()->GetClipEntry(i, &clipRecord);
                ext.GetMakerPriv()->GetEntryInfo(i, &item, &mark, &duration, nullptr, nullptr);
            }
            ext.SumTitleEntryCounts();
            ext.GetFreeNumber(name, 1);
            writeBack(back);
        }
        return rc;
    });
    EXPECT_GT(read, 0u);
    read = hdavc_damaged_copies(file, movie, [&] {
        hdAvcIfo_MovieObject back(&file, &ver, 2);
        UInt32 rc = back.Read();
        if (rc == 0) writeBack(back);
        return rc;
    });
    EXPECT_GT(read, 0u);
    PlayListLimits limits = PlayListLimits::Default(2);
    // Playlists and clips are read into one object each, reset before each read as the
    // database set does when it binds a slot again.
    hdAvcIfo_Mpls reused(&file, nullptr, &ver, 2, limits);
    read = hdavc_damaged_copies(file, playlist, [&] {
        hdAvcIfo_Mpls& back = reused;
        // One object serves all copies, so what the copy before left behind, also after a failed
        // read, has to be cleared first.
        back.Initialize("00000");
        UInt32 rc = back.Read();
        if (rc == 0) {
            back.GetFileLength();
            back.GetTotalDuration();
            // Five characters and no terminator; the buffer is exactly as large as a clip name.
            char name[5];
            for (UInt32 i = 0; i < back.GetPlayItemCount(); ++i) back.GetClipName(i, name);
            PlayListMarkDesc mark{};
            for (UInt32 i = 0; i < back.GetMarkCount(); ++i) back.GetPlayListMark(i, &mark);
            PlayItemDesc desc{};
            StreamInfo stream{};
            UInt32 counts[4] = {};
            for (UInt32 i = 0; i < back.GetPlayItemCount(); ++i) {
                back.GetPlayItemGI(i, &desc);
                // Four counts, one for each kind of stream. The kinds are numbered from 1, so kind
                // k has its count at index k - 1 in the loop below.
                back.GetStreamCounts(i, &counts[0], &counts[1], &counts[2], &counts[3]);
                for (UInt32 kind = 1; kind <= 4; ++kind)
                    for (UInt32 k = 0; k < counts[kind - 1] && k < 4; ++k) back.GetSTNEntry(i, kind, k, &stream);
            }
            UInt32 item = 0, stamp = 0;
            Int32 chapter = 0;
            back.GetEntryMarkPosition(1, &item, &stamp);
            back.GetChapterNumberAt(&chapter, 0, 60000);
            char product[16];
            back.GetProductName(product);
            writeBack(back);
        }
        return rc;
    });
    EXPECT_GT(read, 0u);
    // Read as the database set reads (tables sized by the file) and as recording does (the
    // recorder's fixed tables), alternately.
    ClpiParam recording = hdAvcIfo_Clpi::RecordingParam(2);
    UInt32 kind = 0;
    hdAvcIfo_Clpi sized(&file, nullptr, &ver, 2, nullptr), fixed(&file, nullptr, &ver, 2, &recording);
    read = hdavc_damaged_copies(file, clip, [&] {
        // The first copy goes to `sized`, the second to `fixed`, and so on, so each object sees
        // every other copy.
        hdAvcIfo_Clpi& back = ++kind % 2 == 0 ? fixed : sized;
        back.Initialize("00000");
        UInt32 rc = back.Read();
        if (rc == 0) {
            back.GetFileLength();
            EntryPointInfo point{};
            EpEntryRecord record{};
            for (UInt32 i = 0; i < 4; ++i) {
                back.GetEntryPointInfo(i, &point);
                back.GetEntryRecord(i, &record);
            }
            UInt32 index = 0, end = 0;
            // Packet 60 and time 60000 lie inside the undamaged clip, which has 100 packets and
            // runs from 45000 to 135000, so the searches go into the tables and do not stop at the
            // edges.
            back.SearchEntryBySpn(60, &index);
            back.SearchEntryByStcTime(0, 60000, &index);
            UInt8 inside = 0;
            back.IsTimeInsideStc(0, 60000, &inside);
            StcRecord stc{};
            for (UInt32 i = 0; i < back.GetStcCount() && i < 8; ++i) back.GetStcInfo(i, &stc);
            back.GetLastStc(&index, &end);
            ProgramStream stream{};
            // This `kind` is the loop's own and hides the one outside, so the alternation between
            // the two objects is not disturbed.
            for (UInt32 kind = 0; kind < 4; ++kind) back.GetStream(kind, 0, &stream);
            UInt8 summary[6];
            back.GetVideoSummary(summary);
            back.GetVideoSummaryEx(summary);
            SeamlessInfo seamless{};
            back.GetSeamlessInfo(&seamless);
            UInt8 reserved[hdAvcIfo_Clpi::kReservedAreaSize];
            back.GetReservedArea(reserved);
            UInt16 face = 0;
            hdAvcIfo_ClpiMakerPriv& maker = *back.GetExtData()->GetMakerPriv();
            ClipGpsRecord gps{};
            maker.GetGpsInfo(&gps);
            FaceTableInfo table{};
            maker.GetFaceTableInfo(&table);
            FaceEntryBasic basic[4] = {};
            FaceEntryOptional area[4] = {};
            // The arrays hold four entries, so the count from the file is limited to that.
            maker.GetFaceEntries(0, maker.GetFaceCount() < 4 ? maker.GetFaceCount() : 4, basic, area);
            CaoInfo cao{};
            maker.GetCaoInfo(&cao);
            maker.FindFaceEntry(0, 35000, &face);
            const FaceEntryBasic more[1] = {{0, 99999}};
            const FaceEntryOptional moreArea[1] = {};
            // Adds to the table as it was read, with whatever counts and sizes the damage left in
            // it. The additions are part of what writeBack may then write.
            maker.AddFaceEntries(1, 45000, reinterpret_cast<const UInt8*>("FACE ENGINE 1.0"), more, moreArea);
            const FaceRecord record17[1] = {};
            maker.AddFaceRecords(1, 45000, reinterpret_cast<const UInt8*>("FACE ENGINE 1.0"), record17);
            writeBack(back);
        }
        return rc;
    });
    EXPECT_GT(read, 0u);
    testing::internal::GetCapturedStdout();
}

// The same damage on the card itself: loading the medium, counting its titles and chapters
// and unloading it end with a result code, whatever file of the set is damaged.
TEST_F(HdavcCard, ADamagedDatabaseFileOnTheCardLoadsWithACode) {
    m_backup.Start({{16, 3}}, {{4, 3}});
    testing::internal::CaptureStdout();
    hdavc_record_sample(dfs);
    hdAvcIfo_File file{2};
    file.SetDfsIf(dfs);
    hdAvcIfo_Config config{&file, 2};
    struct Sample {
        const char* dir;
        const char* name;
        HdavcBytes good;
    };
    // Both clips are in the list, so the one with faces and a GPS fix is damaged in some rounds
    // and the one without in others.
    std::vector<Sample> samples = {{file.GetBdmvPath(), "INDEX.BDM", {}},
                                   {file.GetBdmvPath(), "MOVIEOBJ.BDM", {}},
                                   {file.GetPlayListPath(), "00000.MPL", {}},
                                   {file.GetClipInfPath(), "00000.CPI", {}},
                                   {file.GetClipInfPath(), "00001.CPI", {}}};
    for (Sample& s : samples) {
        s.good = hdavc_card_bytes(file, s.dir, s.name);
        ASSERT_GT(s.good.size(), 40u) << s.name;
    }
    // Replaces one file on the card: the old one is removed and the new one is made with exactly
    // these bytes. Used both to restore and to damage. An ASSERT in here ends only this helper,
    // not the test.
    auto put = [&](const Sample& s, const HdavcBytes& bytes) {
        ASSERT_EQ(file.ChdirWithChk(s.dir), 0u);
        file.Remove(s.name);
        ASSERT_EQ(file.Open(s.name, 2, 0), 0u);
        ASSERT_EQ(file.Write(bytes.data(), static_cast<UInt32>(bytes.size())), 0u);
        file.Close();
    };
    UInt32 seed = 777;
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
    UInt32 loaded = 0;
    for (const Sample& damaged : samples) {
        for (UInt32 round = 0; round < 100; ++round) {
            // All files are written again each round, because loading and unloading may have
            // changed them. That way exactly one file is damaged at a time.
            for (const Sample& s : samples) put(s, s.good);
            HdavcBytes copy = damaged.good;
            if (round < 4) {
                // The first four rounds cut the file to one, two, three and four fifths of its
                // length.
                copy.resize(copy.size() * (round + 1) / 5);
            } else if (round < 60) {
                // A 32-bit length, count or start address near the start of a block.
                size_t at = (next() >> 8) % (copy.size() - 4);
                // Even rounds put in the largest value, odd ones twice the file's length: an
                // address that looks reasonable but lies beyond the end.
                UInt32 v = round % 2 == 0 ? 0xffffffff : static_cast<UInt32>(copy.size() * 2);
                for (UInt32 k = 0; k < 4; ++k) copy[at + k] = static_cast<UInt8>(v >> (24 - 8 * k));
            } else {
                // One to four bytes are changed. The shift leaves out the lowest bits of this kind
                // of generator, which repeat after a few steps.
                for (UInt32 k = next() % 4 + 1; k > 0; --k) copy[(next() >> 8) % copy.size()] ^= static_cast<UInt8>(next() >> 16 | 1);
            }
            put(damaged, copy);
            hdAvcIfo_If api(nullptr, 2);
            // A refused load does not end the round: the queries and Unload below are made either
            // way and must cope with a database that is not there.
            if (api.Load(dfs, 1, 2) == 0) ++loaded;
            UInt32 count = 0;
            api.GetTitleCnt(&count, 0);
            api.GetChapterCnt(0, 0xffffffff, &count);
            api.GetChapterCnt(1, 0xffffffff, &count);
            // The chapters' own look-ups walk the marks, items and clips as read.
            hdAvcIfo_Lib& lib = *api.GetSequence()->GetLib();
            // The sample has two chapters, so number 3 asks for one that is missing even when the
            // files are whole.
            for (UInt32 chapter = 1; chapter <= 3; ++chapter) {
                const pub_EntryId::EntryId id{0, 1, chapter};
                api.GetDetectedFaceCount(&id, &count);
                hdAvcIfo_FaceGeneralInfo general{};
                api.GetFaceGeneralInfo(&id, &general);
                UInt16 width = 0, height = 0;
                api.GetChapterVideoResolution(&id, &width, &height);
                UInt32 record[5] = {};
                lib.GetDetectedFaceInfo(0, 0xffff, chapter, 1, record);
                lib.GetGpsCount(0, 0xffff, chapter, &count);
            }
            hdAvcIfo_RecInformation info{};
            api.GetRecInformation(&info);
            api.Unload(0);
        }
    }
    // Some of the damaged sets must have loaded, otherwise the look-ups would have run only
    // against an empty database.
    EXPECT_GT(loaded, 0u);
    testing::internal::GetCapturedStdout();
}
