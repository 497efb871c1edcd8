// avidx makes and prints property files that an independent reader of the format reads
// the same, a filled index is written back unchanged by a reopen and flush, damaged files
// are refused with the library's result, and the file survives a trip through a card.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "avindex/lib/avi_host_port.h"
#include "avindex/lib/avi_lib.h"
#include "cmake/test_main.h"
#include "platform/sys/sys.h"

namespace {

int avidx_run(const std::string& cmd, std::string* out = nullptr) {
    FILE* p = popen((cmd + " 2>&1").c_str(), "r");
    if (!p) return -1;
    std::array<char, 4096> buf;
    std::string s;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) s.append(buf.data(), n);
    int st = pclose(p);
    if (out) *out = s;
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

// A folder of the test's own below $TMPDIR, removed however the test ends.
struct AvidxScratch {
    std::string dir;
    explicit AvidxScratch(const char* name) {
        const char* tmp = getenv("TMPDIR");
        dir = std::string(tmp ? tmp : "/tmp") + "/avidx-test-" + name + "-" + std::to_string(getpid());
        avidx_run("rm -rf '" + dir + "' && mkdir -p '" + dir + "'");
    }
    ~AvidxScratch() { avidx_run("rm -rf '" + dir + "'"); }
};

std::string avidx_bytes(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

const std::string& avidx() {
    static const std::string path = camera_test_built(AVIDX_PATH) + " ";
    return path;
}

// The reader's command, with the interpreter found once: a version manager's launcher
// takes seconds a start.
const std::string& avidx_reader() {
    static const std::string command = [] {
        std::string python;
        if (avidx_run("python3 -c 'import sys; print(sys.executable)'", &python) != 0 || python.empty())
            python = "python3\n";
        python.pop_back();
        return python + " " + camera_test_built(AVIDX_READER) + " ";
    }();
    return command;
}

// The tool's dump and the independent reader's print of the same file.
void avidx_expect_same_reading(const std::string& file) {
    std::string dump, reader;
    ASSERT_EQ(avidx_run(avidx() + "dump " + file, &dump), 0) << dump;
    ASSERT_EQ(avidx_run(avidx_reader() + file, &reader), 0) << reader;
    EXPECT_EQ(dump, reader);
}

}  // namespace

TEST(Avidx, ANewIndexReadsTheSameByTheToolAndAnIndependentReader) {
    AvidxScratch scratch("new");
    const std::string f = scratch.dir + "/AVIN0001.INP";
    std::string out;
    ASSERT_EQ(avidx_run(avidx() + "new " + f + " --capacity 8192 --block-size 512 --blocks 16 --code 3 --owner 77 "
                                     "--time 123456",
                        &out),
              0)
        << out;
    ASSERT_EQ(avidx_run(avidx() + "dump " + f, &out), 0) << out;
    for (const char* line : {"section capacity=8192 used=", "record 1 length=42", "record 6 length=36",
                             "record 17 length=8", "creator=77 modifier=77 created=123456 modified=123456",
                             "root=1 serial=0:1", "record 6 file 0 id=AVIN0001.INP blocks=16",
                             "entry 1 kind=1 parent=0 blocks=1 tags=257\n"})
        EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;
    avidx_expect_same_reading(f);
    EXPECT_EQ(avidx_run(avidx() + "new " + f + " --minor 267", &out), 1);
    EXPECT_NE(out.find("result 20226"), std::string::npos) << out;
    EXPECT_EQ(avidx_run(avidx() + "new " + f + " --blocks", &out), 2);
}

// FILE is the host's path wherever it lies (below /dev/shm too, which the camera's own paths
// would take for a device node), a missing file is named with the reason, and --help gives
// the usage on standard output.
TEST(Avidx, AHostPathAnywhereIsTheHostsFileAndAMissingOneIsNamed) {
    std::string out;
    ASSERT_EQ(avidx_run("(" + avidx() + "--help 2>/dev/null)", &out), 0);
    EXPECT_EQ(out.rfind("usage: avidx new FILE", 0), 0u) << out;
    EXPECT_EQ(avidx_run(avidx() + "dump nosuch.inp", &out), 1);
    EXPECT_NE(out.find("avidx: nosuch.inp: No such file or directory"), std::string::npos) << out;
    {
        AvidxScratch scratch("missing");
        const std::string f = scratch.dir + "/AVIN0001.INP";
        EXPECT_EQ(avidx_run(avidx() + "scan " + f + " " + scratch.dir + "/nosuch", &out), 1) << out;
        EXPECT_NE(out.find("nosuch: no such folder"), std::string::npos) << out;
        EXPECT_NE(::access(f.c_str(), F_OK), 0) << "a refused scan makes no index";
    }
    if (::access("/dev/shm", W_OK) != 0) GTEST_SKIP() << "no /dev/shm to write";
    struct ShmFolder {
        std::string dir = "/dev/shm/avidx-test-" + std::to_string(getpid());
        ShmFolder() { avidx_run("rm -rf '" + dir + "' && mkdir -p '" + dir + "'"); }
        ~ShmFolder() { avidx_run("rm -rf '" + dir + "'"); }
    } shm;
    const std::string f = shm.dir + "/AVIN0001.INP";
    ASSERT_EQ(avidx_run(avidx() + "new " + f, &out), 0) << out;
    ASSERT_EQ(avidx_run(avidx() + "dump " + f, &out), 0) << out;
    EXPECT_NE(out.find("record 6 file 0 id=AVIN0001.INP"), std::string::npos) << out;
}

TEST(Avidx, AFilledIndexIsWrittenBackUnchanged) {
    AvidxScratch scratch("fill");
    for (const char* map : {"0", "1"}) {
        const std::string f = scratch.dir + "/AVIN0001.INP";
        std::string out;
        ASSERT_EQ(avidx_run(avidx() + "new " + f + " --block-size 256 --blocks 8 --map " + map, &out), 0) << out;
        ASSERT_EQ(avidx_run(avidx() + "fill " + f + " 50 600", &out), 0) << out;
        ASSERT_EQ(avidx_run(avidx() + "dump " + f, &out), 0) << out;
        EXPECT_NE(out.find("kind=2 parent=1 blocks=4 tags=308\n"), std::string::npos) << out;
        avidx_expect_same_reading(f);
        // Opened again and flushed, the file is byte for byte the same.
        const std::string before = avidx_bytes(f);
        sys::set_root("/");
        qmf_avi_HostHeap_Attach();
        qmf_AviFile file;
        ASSERT_EQ(qmf_avi_FOpen(f.c_str(), &file, QMF_AVI_OPEN_UPDATE), 0u);
        qmf_AviIndex* index = nullptr;
        const qmf_AviSectionConfig section{1u << 20, 8};
        const qmf_AviAreaConfig area{64 * 1024, 4, 16};
        ASSERT_EQ(qmf_AviApi_NewAVIndex(&index), 0u);
        EXPECT_EQ(qmf_AviApi_ReadPropFile(index, &file, &section, &area), 0u);
        EXPECT_EQ(qmf_AviApi_Flush(index), 0u);
        qmf_AviApi_DeleteAVIndex(index);
        qmf_avi_FClose(&file);
        EXPECT_EQ(qmf_avi_HostHeap_LiveBlocks(), 0u);
        qmf_avi_HostHeap_Detach();
        EXPECT_TRUE(avidx_bytes(f) == before) << "map " << map;
    }
}

TEST(Avidx, DamagedFilesAreRefusedWithTheLibrarysResult) {
    AvidxScratch scratch("damaged");
    const std::string f = scratch.dir + "/AVIN0001.INP";
    std::string out;
    ASSERT_EQ(avidx_run(avidx() + "new " + f + " --capacity 4096", &out), 0) << out;
    const std::string sound = avidx_bytes(f);
    struct {
        const char* what;
        size_t at;
        std::string bytes;
        size_t keep;
    } cases[] = {
        {"11 bytes", 0, "", 11},
        {"used past the capacity", 4, std::string("\x00\x00\x20\x00", 4), 0},
        {"a record of length 0", 12, std::string(4, '\0'), 0},
        {"a record past the used length", 12, std::string("\x00\x00\x10\x00", 4), 0},
        {"the file shorter than its capacity", 0, "", 4000},
    };
    for (auto& c : cases) {
        std::string damaged = sound;
        damaged.replace(c.at, c.bytes.size(), c.bytes);
        if (c.keep != 0) damaged.resize(c.keep);
        std::ofstream(f, std::ios::binary | std::ios::trunc) << damaged;
        EXPECT_EQ(avidx_run(avidx() + "dump " + f, &out), 1) << c.what;
        EXPECT_NE(out.find("result 16385"), std::string::npos) << c.what << ": " << out;
        EXPECT_NE(avidx_run(avidx_reader() + f, &out), 0) << c.what;
    }
}

TEST(Avidx, TheIndexFileComesBackFromACardByteForByte) {
    if (avidx_run("command -v mtype && (command -v mkfs.fat || test -x /usr/sbin/mkfs.fat)") != 0)
        GTEST_SKIP() << "mtools or mkfs.fat is not installed (scripts/setup.sh)";
    AvidxScratch scratch("card");
    const std::string f = scratch.dir + "/AVIN0001.INP", img = scratch.dir + "/card.img";
    const std::string cardimg = camera_test_built(AVIDX_CARDIMG_PATH) + " ";
    std::string out;
    ASSERT_EQ(avidx_run(avidx() + "new " + f + " --blocks 32", &out), 0) << out;
    ASSERT_EQ(avidx_run(avidx() + "fill " + f + " 10 300", &out), 0) << out;
    ASSERT_EQ(avidx_run("truncate -s 40M " + img + " && PATH=$PATH:/usr/sbin:/sbin mkfs.fat -F 32 -s 1 " + img, &out),
              0)
        << out;
    ASSERT_EQ(avidx_run(cardimg + "mkdir " + img + " '\\AVF_INFO'", &out), 0) << out;
    ASSERT_EQ(avidx_run(cardimg + "put " + img + " " + f + " '\\AVF_INFO\\AVIN0001.INP'", &out), 0) << out;
    ASSERT_EQ(avidx_run("mtype -i " + img + " ::/AVF_INFO/AVIN0001.INP > " + scratch.dir + "/back.inp", &out), 0)
        << out;
    EXPECT_TRUE(avidx_bytes(scratch.dir + "/back.inp") == avidx_bytes(f));
}

TEST(Avidx, FindPrintsTheFilesWithTimesAndSizesThenTheFolders) {
    AvidxScratch scratch("find");
    const std::string d = scratch.dir + "/100TEST";
    ASSERT_EQ(avidx_run("mkdir -p '" + d + "/SUB' && truncate -s 5G '" + d + "/BIG.MP4' && touch -d '1971-06-01 UTC' '" +
                        d + "/OLD.JPG' && touch -d '1972-01-01 00:01:00 UTC' '" + d + "/NEW.JPG'"),
              0);
    std::string out;
    ASSERT_EQ(avidx_run(avidx() + "find '" + d + "/*'", &out), 0) << out;
    // BIG.MP4's times are those of now; the others' fixed.
    size_t big = out.find("F BIG.MP4 1 1073741824 ");
    EXPECT_EQ(big, 0u) << out;
    EXPECT_NE(out.find("\nF NEW.JPG 0 0 60 60\nF OLD.JPG 0 0 0 0\nD SUB\n"), std::string::npos) << out;
    ASSERT_EQ(avidx_run(avidx() + "find '" + d + "/*.JPG'", &out), 0) << out;
    EXPECT_EQ(out, "F NEW.JPG 0 0 60 60\nF OLD.JPG 0 0 0 0\n");
    ASSERT_EQ(avidx_run(avidx() + "find '" + d + "/NONE/*'", &out), 0) << out;
    EXPECT_EQ(out, "");
}

TEST(Avidx, ExtensionBlocksReadTheSameByTheToolAndAnIndependentReader) {
    AvidxScratch scratch("blocks");
    const std::string f = scratch.dir + "/AVIN0001.INP";
    std::string out;
    ASSERT_EQ(avidx_run(avidx() + "new " + f + " --capacity 16384 --block-size 512 --blocks 16", &out), 0) << out;
    ASSERT_EQ(avidx_run(avidx() + "blocks " + f, &out), 0) << out;
    ASSERT_EQ(avidx_run(avidx() + "dump " + f, &out), 0) << out;
    for (const char* line : {"block 0x205 length=", "block 0x203 length=43\n", "block 0x202 length=127\n",
                             "block 0x201 length=78\n", "marks count=3 next=4 at=98 ids=1:1,2:805306369,3:0\n",
                             "segments type=2 length=388 entries=2 next=3,4\n", "segment 2 records=3 ids=1,2,3\n",
                             "segments type=32769 length=161 entries=1 next=2,2\n"})
        EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;
    avidx_expect_same_reading(f);
}

TEST(Avidx, ScanListsAFoldersFilesInTimeOrderAsTheIndependentReaderFindsThem) {
    AvidxScratch scratch("scan");
    const std::string d = scratch.dir + "/DCIM/100TEST", f = scratch.dir + "/AVIN0001.INP";
    std::string cmd = "mkdir -p '" + d + "'";
    for (const char* file : {"A.JPG 1972-01-01 00:03:00", "B.JPG 1972-01-01 00:01:00", "C.JPG 1972-01-01 00:04:00",
                             "D.JPG 1972-01-01 00:02:00"}) {
        const std::string s = file;
        cmd += " && touch -d '" + s.substr(6) + " UTC' '" + d + "/" + s.substr(0, 5) + "'";
    }
    ASSERT_EQ(avidx_run(cmd), 0);
    std::string out;
    ASSERT_EQ(avidx_run(avidx() + "scan " + f + " " + scratch.dir + "/DCIM", &out), 0) << out;
    ASSERT_EQ(avidx_run(avidx() + "dump " + f, &out), 0) << out;
    const size_t tree = out.find("entry 1 kind 1 parent 0 created 0\nentry 2 kind 2 parent 1 created 0\n"
                                 "entry 3 kind 2 parent 2 created 60\n");
    ASSERT_NE(tree, std::string::npos) << out;
    std::string stills;
    for (size_t at = out.find(" kind 18 parent 3 created ", tree); at != std::string::npos;
         at = out.find(" kind 18 parent 3 created ", at + 1))
        stills += out.substr(at + 26, out.find('\n', at) - at - 26) + ",";
    EXPECT_EQ(stills, "60,120,180,240,") << out;
    avidx_expect_same_reading(f);
}

namespace {

bool avidx_has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The accessor on card images: a 128 MiB FAT32 card from mkfs.fat holding three stills in
// DCIM/101VXDCF (1001, 2002 and 3003 bytes), sessions of console lines, and the card read
// back with mtools and fsck.fat.
class AvidxAcsr : public ::testing::Test {
protected:
    void SetUp() override {
        if (avidx_run("command -v mcopy && command -v mdir && PATH=$PATH:/usr/sbin:/sbin command -v mkfs.fat && "
                      "PATH=$PATH:/usr/sbin:/sbin command -v fsck.fat") != 0)
            GTEST_SKIP() << "mtools or the FAT tools are not installed (scripts/setup.sh)";
        m_scratch = std::make_unique<AvidxScratch>("acsr");
        m_image = m_scratch->dir + "/card.img";
        std::string cmd = "cd '" + m_scratch->dir + "' && truncate -s 128M card.img && PATH=$PATH:/usr/sbin:/sbin "
                          "mkfs.fat -F 32 card.img && mmd -i card.img ::/DCIM ::/DCIM/101VXDCF";
        for (int i = 1; i <= 3; ++i) {
            const std::string name = "DSC0000" + std::to_string(i) + ".JPG";
            cmd += " && head -c " + std::to_string(1001 * i) + " /dev/zero > " + name + " && mcopy -i card.img " +
                   name + " ::/DCIM/101VXDCF/";
        }
        std::string out;
        ASSERT_EQ(avidx_run(cmd, &out), 0) << out;
    }

    // One session of `lines` on the card: its exit status, standard output (its lines' CR
    // dropped) and error apart.
    int Session(const std::string& lines, std::string* out, std::string* err = nullptr,
                const std::string& options = "") {
        const std::string in = m_scratch->dir + "/in.txt", o = m_scratch->dir + "/out.txt",
                          e = m_scratch->dir + "/err.txt";
        std::ofstream(in, std::ios::binary | std::ios::trunc) << lines;
        const int status = avidx_run("(CAMERA_TIME=virtual TMPDIR='" + m_scratch->dir + "' " + avidx() + "acsr '" +
                                     m_image + "' " + options + " < '" + in + "' > '" + o + "' 2> '" + e + "')");
        *out = avidx_bytes(o);
        out->erase(std::remove(out->begin(), out->end(), '\r'), out->end());  // the console's CR LF
        if (err != nullptr) *err = avidx_bytes(e);
        return status;
    }

    void ExpectCardClean() {
        std::string out;
        EXPECT_EQ(avidx_run("PATH=$PATH:/usr/sbin:/sbin fsck.fat -n '" + m_image + "'", &out), 0) << out;
    }

    static constexpr const char* kRegister = "FLT ON\nCREA\nREG 3 DCF 1 280 1E0\n";

    std::unique_ptr<AvidxScratch> m_scratch;
    std::string m_image;
};

}  // namespace

TEST_F(AvidxAcsr, ACardsStillsAreRegisteredCountedAndTheIndexFilesAreLeftOnTheCard) {
    std::string out, err;
    ASSERT_EQ(Session(std::string(kRegister) + "DATE DCF 1\nREG 1 DCF 9 280 1E0\nINFO ORG DCF 1 1 0\n", &out, &err), 0)
        << out << err;
    EXPECT_TRUE(avidx_has(out, "[AVI]CreateAVIndex Success\n")) << out;
    EXPECT_TRUE(avidx_has(out, "\n  ContentCount : 3\n")) << out;
    EXPECT_TRUE(avidx_has(out, "Error RegisterDCFContent=[00000607]\n")) << out;
    EXPECT_TRUE(avidx_has(out, "\n  AccessPath : vx:/DCIM/101VXDCF/DSC00001.JPG\n  FileSize : 1001\n")) << out;
    EXPECT_TRUE(avidx_has(out, "\n  Width/Height : 640/480\n")) << out;
    EXPECT_FALSE(avidx_has(out, "MMgr")) << "the manager's own chatter stays off the answers: " << out;
    ASSERT_EQ(avidx_run("mdir -a -b -i '" + m_image + "' ::/AVF_INFO", &out), 0) << out;
    for (const char* file : {"AVIN0001.INP", "AVIN0001.BNP", "AVIN0001.INT"})
        EXPECT_TRUE(avidx_has(out, std::string("::/AVF_INFO/") + file)) << file << "\n" << out;
    const std::string copied = m_scratch->dir + "/AVIN0001.INP";
    ASSERT_EQ(avidx_run("mcopy -n -i '" + m_image + "' ::/AVF_INFO/AVIN0001.INP '" + copied + "'", &out), 0) << out;
    ASSERT_EQ(avidx_run(avidx() + "dump '" + copied + "'", &out), 0) << out;
    EXPECT_TRUE(avidx_has(out, " creator=1555 modifier=1555 ")) << "owner 0x0613\n" << out;
    avidx_expect_same_reading(copied);
    ExpectCardClean();

    // A later session reads the index back, another owner's.
    ASSERT_EQ(Session("READ TRUE\nDATE DCF 1\nINFO ORG DCF 1 3 0\n", &out, &err, "--owner 0x0077"), 0) << out << err;
    EXPECT_TRUE(avidx_has(out, "[AVI]ReadAVIndexFile Success\n")) << out;
    EXPECT_TRUE(avidx_has(out, "\n  ContentCount : 3\n")) << out;
    EXPECT_TRUE(avidx_has(out, "\n  AccessPath : vx:/DCIM/101VXDCF/DSC00003.JPG\n  FileSize : 3003\n")) << out;
    ExpectCardClean();
}

TEST_F(AvidxAcsr, EachQueryLinePrintsOneLineInItsForm) {
    std::string out, err;
    ASSERT_EQ(Session(std::string(kRegister) +
                          "Q PROFILE 1 1\nQ SUMMARY 0 1 1 0\nQ RECORDS 0 1 1 1 4\nQ RECORDS 0 1 1 0 0\n"
                          "Q MPLS 1\nQ GPS 2 0 1\nQ GPS 3 0 1\n",
                      &out, &err),
              0)
        << out << err;
    std::vector<std::string> answers;
    for (size_t at = 0, end; (end = out.find('\n', at)) != std::string::npos; at = end + 1) {
        const std::string line = out.substr(at, end - at);
        for (const char* verb : {"PROFILE ", "SUMMARY ", "RECORDS ", "MPLS ", "GPS "})
            if (line.rfind(verb, 0) == 0) answers.push_back(line);
    }
    ASSERT_EQ(answers.size(), 7u) << out;
    const char* const forms[] = {
        "PROFILE [0-9A-F]{8} [0-9]{4}/[0-9]{2}/[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}\\(-?[0-9]+\\) [0-9A-F]{8}",
        "SUMMARY [0-9A-F]{8} [0-9A-F]{8} [0-9A-F]{16} [0-9A-F]{16}",
        "RECORDS [0-9A-F]{8} [0-9A-F]{8} [0-9A-F]{8} guard intact",
        "RECORDS [0-9A-F]{8} [0-9A-F]{8} [0-9A-F]{8} guard intact",
        "MPLS [0-9A-F]{8} [0-9A-F]{8} [0-9A-F]{8} [0-9A-F]{8}:[0-9A-F]{8}:[0-9A-F]{8} [!-~]+",
        "GPS [0-9A-F]{8} [0-9A-F]{4} [0-9A-F]{4} [0-9A-F]{4} [0-9A-F]{264}",
        "GPS [0-9A-F]{8} [0-9A-F]{4} [0-9A-F]{4} [0-9A-F]{4} [0-9A-F]{264}",
    };
    for (size_t i = 0; i < answers.size(); ++i)
        EXPECT_TRUE(CameraTestRegex(forms[i]).match(answers[i])) << answers[i];
    // The still's profile: its codec 'JPEG'. A still's category (0) has no file totals nor
    // records: refused as an invalid argument, the guard behind the four records intact.
    EXPECT_EQ(answers[0].rfind("PROFILE 00000000 ", 0), 0u) << answers[0];
    EXPECT_EQ(answers[0].substr(answers[0].size() - 9), " 4A504547") << answers[0];
    EXPECT_EQ(answers[1].rfind("SUMMARY 00000202 ", 0), 0u) << answers[1];
    EXPECT_EQ(answers[2].rfind("RECORDS 00000202 00000000 00000000 guard intact", 0), 0u) << answers[2];
    // The MPLS entry made, its state written and read back with its name.
    EXPECT_EQ(answers[4], "MPLS 00000000 00000000 00000000 00000000:00000001:00000001 TESTPL") << answers[4];
    // The repairer's conversion: the identifier, the five value bytes, the text, the codes
    // ("N", "T", "M") and from byte 44 the position record as the index stores it: the
    // status letter "A" big-endian at 50-51, "N" and "E" with their words, mode "3".
    const std::string gps = answers[5];
    EXPECT_EQ(gps.substr(0, 27), "GPS 00000000 4E00 5400 4D00") << gps;
    const std::string record = gps.substr(28);
    EXPECT_EQ(record.substr(0, 18), "010000000102030405") << record;
    EXPECT_EQ(record.substr(30, 18), "03FF47505354455354") << record;
    EXPECT_EQ(record.substr(68, 12), "004E0054004D") << "16-bit values in the machine's order\n" << record;
    EXPECT_EQ(record.substr(2 * 50, 4), "0041") << "byte 51: the status letter\n" << record;
    EXPECT_EQ(record.substr(2 * 52, 28), "004E0023000100270001001F0001") << "N 35/1 39/1 31/1\n" << record;
    EXPECT_EQ(record.substr(2 * 66, 4), "0045") << "E\n" << record;
    EXPECT_EQ(record.substr(2 * 104, 4), "0033") << "measure mode 3\n" << record;
    // Speed code 3 is out of the three units: refused before the codes are written.
    EXPECT_EQ(answers[6].substr(0, 27), "GPS 00001017 0000 0000 0000") << answers[6];
    ExpectCardClean();
}

TEST_F(AvidxAcsr, DamagedConsoleLinesAreAnsweredAndTheCardStaysSound) {
    std::string lines = std::string(kRegister);
    lines += std::string("\x01\x02\xff\xfeREG\x80 3 DCF\n", 16);
    lines += std::string(5000, 'A') + "\n";
    for (int i = 0; i < 50; ++i) lines += "REG ";
    lines += "\nREG 3 DCF\nINFO ORG DCF 99999999999 1 0\nCHMOD vx:/" + std::string(300, 'A') + "\n";
    lines += "TIME 2006/13/45 99:99:99\n\nAVI AVI AVI\n" + std::string("\0\0\0\n", 4) + "ERROR 1-0001 99\nPLADD\n";
    lines += "DEL DCF 1 1\nDATE DCF 1\n";
    std::string out, err;
    ASSERT_EQ(Session(lines, &out, &err), 0) << out << err;
    EXPECT_TRUE(avidx_has(out, "\n  ContentCount : 2\n")) << "the last lines still ran\n" << out;
    ExpectCardClean();
    ASSERT_EQ(Session("READ TRUE\nDATE DCF 1\n", &out, &err), 0) << out << err;
    EXPECT_TRUE(avidx_has(out, "\n  ContentCount : 2\n")) << out;
}

// With --flash the accessor takes the internal flash's set definition (device type 5): its
// index of the card's stills is made the same way.
TEST_F(AvidxAcsr, WithFlashTheInternalFlashsSetDefinitionKeepsTheIndex) {
    std::string out, err;
    ASSERT_EQ(Session(std::string(kRegister) + "DATE DCF 1\n", &out, &err, "--flash"), 0) << out << err;
    EXPECT_TRUE(avidx_has(out, "\n  ContentCount : 3\n")) << out;
    std::string files;
    ASSERT_EQ(avidx_run("mdir -a -b -i '" + m_image + "' ::/AVF_INFO", &files), 0) << files;
    EXPECT_TRUE(avidx_has(files, "::/AVF_INFO/AVIN0001.INP")) << files;
    ExpectCardClean();
}

TEST_F(AvidxAcsr, UsageErrorsAndRefusalsEndWithTheirStatus) {
    std::string out, err;
    EXPECT_EQ(Session(std::string(kRegister) + "Q NOPE\nQ PROFILE 1\nDATE DCF 1\n", &out, &err), 1) << out << err;
    EXPECT_TRUE(avidx_has(err, "avidx: " + m_image + ": line 4: not a query")) << err;
    EXPECT_TRUE(avidx_has(err, "avidx: " + m_image + ": line 5: not a query")) << err;
    EXPECT_TRUE(avidx_has(out, "\n  ContentCount : 3\n")) << "the lines after a refusal run\n" << out;
    ASSERT_EQ(avidx_run(avidx() + "acsr --help 2>/dev/null", &out), 0);
    EXPECT_EQ(out.rfind("usage: avidx acsr IMAGE [--flash] [--owner N]\n", 0), 0u) << out;
    EXPECT_EQ(avidx_run(avidx() + "acsr", &out), 2) << out;
    EXPECT_EQ(avidx_run(avidx() + "acsr '" + m_image + "' --owner", &out), 2) << out;
    EXPECT_EQ(avidx_run(avidx() + "acsr '" + m_image + "' --owner 0x10000", &out), 2) << out;
    EXPECT_EQ(avidx_run(avidx() + "acsr '" + m_image + "' --bogus", &out), 2) << out;
    EXPECT_EQ(avidx_run(avidx() + "acsr '" + m_scratch->dir + "/none.img' < /dev/null", &out), 1) << out;
    EXPECT_TRUE(avidx_has(out, "none.img: No such file or directory")) << out;
    const std::string blank = m_scratch->dir + "/blank.img";
    ASSERT_EQ(avidx_run("truncate -s 4M '" + blank + "'"), 0);
    EXPECT_EQ(avidx_run("TMPDIR='" + m_scratch->dir + "' " + avidx() + "acsr '" + blank + "' < /dev/null", &out), 1)
        << out;
    EXPECT_TRUE(avidx_has(out, "blank.img: the card does not mount")) << out;
}

namespace {

// The editor on card images: a 128 MiB FAT32 card from mkfs.fat without an index, sessions
// of editor commands, and the card read back with mtools and fsck.fat.
class AvidxEdit : public ::testing::Test {
protected:
    void SetUp() override {
        if (avidx_run("command -v mdir && PATH=$PATH:/usr/sbin:/sbin command -v mkfs.fat && "
                      "PATH=$PATH:/usr/sbin:/sbin command -v fsck.fat") != 0)
            GTEST_SKIP() << "mtools or the FAT tools are not installed (scripts/setup.sh)";
        m_scratch = std::make_unique<AvidxScratch>("edit");
        m_image = m_scratch->dir + "/card.img";
        std::string out;
        ASSERT_EQ(avidx_run("cd '" + m_scratch->dir + "' && truncate -s 128M card.img && PATH=$PATH:/usr/sbin:/sbin "
                            "mkfs.fat -F 32 card.img",
                            &out),
                  0)
            << out;
    }
    // One session: its exit status, its answers line by line, standard error apart.
    int Session(const std::string& lines, std::vector<std::string>* answers, std::string* err = nullptr) {
        const std::string in = m_scratch->dir + "/in.txt", o = m_scratch->dir + "/out.txt",
                          e = m_scratch->dir + "/err.txt";
        std::ofstream(in, std::ios::binary | std::ios::trunc) << lines;
        const int status = avidx_run("(CAMERA_TIME=virtual TMPDIR='" + m_scratch->dir + "' " + avidx() + "edit '" +
                                     m_image + "' < '" + in + "' > '" + o + "' 2> '" + e + "')");
        const std::string out = avidx_bytes(o);
        answers->clear();
        for (size_t at = 0, end; (end = out.find('\n', at)) != std::string::npos; at = end + 1)
            answers->push_back(out.substr(at, end - at));
        if (err != nullptr) *err = avidx_bytes(e);
        return status;
    }
    void ExpectCardClean() {
        std::string out;
        EXPECT_EQ(avidx_run("PATH=$PATH:/usr/sbin:/sbin fsck.fat -n '" + m_image + "'", &out), 0) << out;
    }
    static std::string Joined(const std::vector<std::string>& lines) {
        std::string all;
        for (const auto& l : lines) all += l + "\n";
        return all;
    }

    std::unique_ptr<AvidxScratch> m_scratch;
    std::string m_image;
};

}  // namespace

// A play-list body's state and a movie linked into it, each answered in its line; written and
// backed up, a new editor on the same card reads them back; fsck.fat passes the card, which
// holds the index files and the movie's two files.
TEST_F(AvidxEdit, ABodysStateAndALinkedMovieReadBackFromANewEditor) {
    std::vector<std::string> a;
    std::string err;
    ASSERT_EQ(Session("reg m2ps 1000 2000\nbody 1\nstate 1 name=PLAYLISTSTATE001 type=2 kind=1\neditor\ngetstate 1\n"
                      "link 1 1 1 start=0x123456789A end=0x12345689AB\ndetail 1 1\ndetail 1 2\nflush\neditor\n",
                      &a, &err),
              0)
        << Joined(a) << err;
    const std::vector<std::string> expected = {
        "reg rc=0 folder=1 content=1",
        "body rc=0",
        "state rc=0",
        "editor rc=0 state=0 modify=\"Need Flush\"",
        "getstate rc=0 items=0 header=1 current=1 name=\"PLAYLISTSTATE001\" type=2 kind=1",
        "link rc=0",
        "detail rc=0 present=1 kind=1 start=0x123456789A end=0x12345689AB",
        "detail rc=0 present=0 kind=0 start=0x0 end=0x0",
        "flush rc=0",
        "editor rc=0 state=0 modify=\"Modify Complete\"",
    };
    EXPECT_EQ(a, expected);
    ExpectCardClean();

    ASSERT_EQ(Session("getstate 1\ndetail 1 1\neditor\n", &a, &err), 0) << Joined(a) << err;
    const std::vector<std::string> again = {
        "getstate rc=0 items=1 header=1 current=1 name=\"PLAYLISTSTATE001\" type=2 kind=1",
        "detail rc=0 present=1 kind=1 start=0x123456789A end=0x12345689AB",
        "editor rc=0 state=0 modify=\"Modify Complete\"",
    };
    EXPECT_EQ(a, again);
    std::string files;
    ASSERT_EQ(avidx_run("mdir -a -b -i '" + m_image + "' ::/AVF_INFO ::/MP_ROOT/101PNV01", &files), 0) << files;
    for (const char* file : {"AVF_INFO/AVIN0001.INP", "AVF_INFO/AVIN0001.BNP", "AVF_INFO/AVIN0001.INT",
                             "MP_ROOT/101PNV01/M2U00001.MPG", "MP_ROOT/101PNV01/M2U00002.MPG"})
        EXPECT_NE(files.find(std::string("::/") + file), std::string::npos) << file << "\n" << files;
    ExpectCardClean();
}

// A two-part movie's pair record in the group holder, divided at its second part: each half
// keeps one identifier and its place in the holder; a movie whose first identifier is zero
// leaves the holder with its first half; the index read back by a new editor.
TEST_F(AvidxEdit, APairRecordIsSharedOutByTheDivisionOfItsMovie) {
    const std::string A(32, 'A'), B = "0123456789ABCDEF0123456789ABCDEF", zero(32, '0');
    std::vector<std::string> a;
    std::string err;
    ASSERT_EQ(Session("reg m2ps 1000 2000\npair 1 1 " + A + " " + B + "\nholder 1 1\ndivide 1 1 2\nholder 1 1\n"
                      "holder 1 2\nreg m2ps 500 600\npair 1 3 " + zero + " " + B + "\ndivide 1 3 2\nholder 1 3\n"
                      "holder 1 4\nflush\n",
                      &a, &err),
              0)
        << Joined(a) << err;
    const std::vector<std::string> expected = {
        "reg rc=0 folder=1 content=1",
        "pair rc=0",
        "holder rc=0 flag=1 a=" + A + " b=" + B,
        "divide rc=0 first=1.1 second=1.2 moved=1",
        "holder rc=0 flag=1 a=" + A + " b=" + zero,
        "holder rc=0 flag=1 a=" + zero + " b=" + B,
        "reg rc=0 folder=1 content=3",
        "pair rc=0",
        "divide rc=0 first=1.3 second=1.4 moved=1",
        "holder rc=0 flag=0 a=" + zero + " b=" + zero,
        "holder rc=0 flag=1 a=" + zero + " b=" + B,
        "flush rc=0",
    };
    EXPECT_EQ(a, expected);
    ExpectCardClean();
    ASSERT_EQ(Session("holder 1 1\nholder 1 2\n", &a, &err), 0) << Joined(a) << err;
    EXPECT_EQ(a, (std::vector<std::string>{"holder rc=0 flag=1 a=" + A + " b=" + zero,
                                           "holder rc=0 flag=1 a=" + zero + " b=" + B}));
}

// The editor's refusals answer in their lines and change nothing: a state of no body, a
// named record the conversion refuses; a line that is no command is refused by the tool and
// the lines after it still run; usage errors and images that are no card.
TEST_F(AvidxEdit, RefusalsAnswerInTheirLinesAndUsageErrorsEndWithTheirStatus) {
    std::vector<std::string> a;
    std::string err;
    EXPECT_EQ(Session("body 1\nstate 2 name=X type=2 kind=1\nnope\nstate 1 name=X\neditor\ngetstate 1\n", &a, &err), 1)
        << Joined(a) << err;
    ASSERT_EQ(a.size(), 4u) << Joined(a);
    EXPECT_EQ(a[0], "body rc=0");
    EXPECT_EQ(a[1], "state rc=32781") << "play list 2 without its body: the index's 13 (0x800D)";
    EXPECT_EQ(a[2], "editor rc=0 state=10 modify=\"Need Flush\"") << "the failed edit broke the editor";
    EXPECT_EQ(a[3].rfind("getstate rc=4102 ", 0), 0u) << "a broken editor admits nothing";
    EXPECT_NE(err.find("avidx: " + m_image + ": line 3: not an editor command"), std::string::npos) << err;
    EXPECT_NE(err.find("avidx: " + m_image + ": line 4: not an editor command"), std::string::npos) << err;
    ExpectCardClean();

    std::string out;
    ASSERT_EQ(avidx_run(avidx() + "edit --help 2>/dev/null", &out), 0);
    EXPECT_EQ(out.rfind("usage: avidx edit IMAGE\n", 0), 0u) << out;
    EXPECT_EQ(avidx_run(avidx() + "edit", &out), 2) << out;
    EXPECT_EQ(avidx_run(avidx() + "edit '" + m_image + "' --bogus", &out), 2) << out;
    EXPECT_EQ(avidx_run(avidx() + "edit '" + m_scratch->dir + "/none.img' < /dev/null", &out), 1) << out;
    EXPECT_NE(out.find("none.img: No such file or directory"), std::string::npos) << out;
}

// avidx dsc: the still-camera API on a card as the card's media manager makes and loads it,
// each line to the "MON>" console; the card read back with mtools, avidx dump and fsck.fat.
class AvidxDsc : public ::testing::Test {
protected:
    void SetUp() override {
        if (avidx_run("command -v mcopy && command -v mdir && command -v mattrib && PATH=$PATH:/usr/sbin:/sbin "
                      "command -v mkfs.fat && PATH=$PATH:/usr/sbin:/sbin command -v fsck.fat") != 0)
            GTEST_SKIP() << "mtools or the FAT tools are not installed (scripts/setup.sh)";
        m_scratch = std::make_unique<AvidxScratch>("dsc");
        m_image = m_scratch->dir + "/card.img";
        m_flash = m_scratch->dir + "/flash.img";
        std::string out;
        ASSERT_EQ(avidx_run("cd '" + m_scratch->dir + "' && truncate -s 64M card.img && PATH=$PATH:/usr/sbin:/sbin "
                            "mkfs.fat -F 32 card.img && mmd -i card.img ::/DCIM ::/DCIM/100TEST && head -c 3000 "
                            "/dev/urandom > DSC00001.JPG && mcopy -i card.img DSC00001.JPG ::/DCIM/100TEST/",
                            &out),
                  0)
            << out;
    }
    int Session(const std::string& lines, std::string* out, const std::string& options = "") {
        const std::string in = m_scratch->dir + "/in.txt", o = m_scratch->dir + "/out.txt",
                          e = m_scratch->dir + "/err.txt";
        std::ofstream(in, std::ios::binary | std::ios::trunc) << lines;
        const int status = avidx_run("(CAMERA_TIME=virtual TMPDIR='" + m_scratch->dir + "' " + avidx() + "dsc '" +
                                     m_image + "' " + options + " < '" + in + "' > '" + o + "' 2> '" + e + "')");
        *out = avidx_bytes(o);
        out->erase(std::remove(out->begin(), out->end(), '\r'), out->end());
        *out += avidx_bytes(e);
        return status;
    }
    std::string State(const std::string& options = "") {
        std::string out;
        EXPECT_EQ(Session("AVI CAM GetAviState\n", &out, options), 0) << out;
        const size_t at = out.find("aviState = [");
        return at == std::string::npos ? out : out.substr(at + 12, out.find(']', at) - at - 12);
    }
    std::string CardFile(const std::string& name) {
        const std::string host = m_scratch->dir + "/" + name + ".host";
        std::string out;
        std::remove(host.c_str());
        EXPECT_EQ(avidx_run("mcopy -n -i '" + m_image + "' ::/AVF_INFO/" + name + " '" + host + "'", &out), 0) << out;
        return avidx_bytes(host);
    }
    void PutCardFile(const std::string& name, const std::string& bytes) {
        const std::string host = m_scratch->dir + "/" + name + ".put";
        std::ofstream(host, std::ios::binary | std::ios::trunc) << bytes;
        std::string out;
        EXPECT_EQ(avidx_run("mattrib -i '" + m_image + "' -h -r ::/AVF_INFO/" + name + " ; mcopy -o -i '" + m_image +
                                "' '" + host + "' ::/AVF_INFO/" + name,
                            &out),
                  0)
            << out;
    }
    static uint32_t Word(const std::string& b, size_t i) {
        return static_cast<uint8_t>(b[i]) | static_cast<uint8_t>(b[i + 1]) << 8 | static_cast<uint8_t>(b[i + 2]) << 16 |
               static_cast<uint32_t>(static_cast<uint8_t>(b[i + 3])) << 24;
    }
    // The status file with `status` and its sum kept right (or not).
    void SetStatus(uint32_t status, bool rightSum = true) {
        std::string stat = CardFile("STAT0000.BIN");
        ASSERT_EQ(stat.size(), 20u);
        uint32_t w[5];
        std::memcpy(w, stat.data(), sizeof w);
        w[1] = status;
        w[4] = w[0] + w[1] + w[2] + w[3] + (rightSum ? 0 : 1);
        std::memcpy(stat.data(), w, sizeof w);
        PutCardFile("STAT0000.BIN", stat);
    }
    void ExpectCardClean() {
        std::string out;
        EXPECT_EQ(avidx_run("PATH=$PATH:/usr/sbin:/sbin fsck.fat -n '" + m_image + "'", &out), 0) << out;
    }
    static constexpr const char* kFormat = "AVI CAM UnloadForFormat\nAVI CAM Format\nAVI CAM GetAviState\n";
    static constexpr const char* kRegister =
        "AVI DSC RegisterDCFContent 640 480 vx:/DCIM/100TEST/DSC00001.JPG 2026 1 2 3 4 5\n";

    std::unique_ptr<AvidxScratch> m_scratch;
    std::string m_image, m_flash;
};

// A blank card loads in AV state 0; the format leaves the two property files, the thumbnail
// file, the private file and the hidden 20-byte status file at 0 whose words 2 and 3 are the
// property files' modification times as the dump reads them, its last word their sum.
TEST_F(AvidxDsc, AFormatLeavesTheIndexFilesAndTheStatusFileWithThePropertyFilesTimes) {
    EXPECT_EQ(State(), "0") << "nothing on the card to use";
    std::string out;
    ASSERT_EQ(Session(kFormat, &out), 0) << out;
    EXPECT_TRUE(avidx_has(out, "aviState = [1]")) << out;
    ASSERT_EQ(avidx_run("mdir -a -b -i '" + m_image + "' ::/AVF_INFO", &out), 0) << out;
    for (const char* file : {"AVIN0001.INP", "AVIN0001.BNP", "AVIN0001.INT", "PRV00001.BIN", "STAT0000.BIN"})
        EXPECT_TRUE(avidx_has(out, std::string("::/AVF_INFO/") + file)) << file << "\n" << out;
    ASSERT_EQ(avidx_run("mattrib -i '" + m_image + "' ::/AVF_INFO/STAT0000.BIN", &out), 0) << out;
    EXPECT_TRUE(avidx_has(out, "H")) << out;
    const std::string stat = CardFile("STAT0000.BIN");
    ASSERT_EQ(stat.size(), 20u);
    EXPECT_EQ(Word(stat, 0), 0x00010000u);
    EXPECT_EQ(Word(stat, 4), 0u);
    EXPECT_EQ(Word(stat, 16), Word(stat, 0) + Word(stat, 4) + Word(stat, 8) + Word(stat, 12));
    for (const char* name : {"AVIN0001.INP", "AVIN0001.BNP"}) {
        const std::string host = m_scratch->dir + "/" + name;
        std::ofstream(host, std::ios::binary | std::ios::trunc) << CardFile(name);
        ASSERT_EQ(avidx_run(avidx() + "dump '" + host + "'", &out), 0) << out;
        const std::string modified = " modified=" + std::to_string(Word(stat, std::string(name) == "AVIN0001.INP" ? 8 : 12)) + " ";
        EXPECT_TRUE(avidx_has(out, modified)) << name << modified << "\n" << out;
    }
    EXPECT_EQ(CardFile("AVIN0001.INP"), CardFile("AVIN0001.BNP"));
    EXPECT_EQ(CardFile("PRV00001.BIN").size(), 736512u);
    ExpectCardClean();
    EXPECT_EQ(State(), "1");
}

// The status file says how the last update ended: 1 the original to rescue (3), 3 the
// backup (4), 2 a whole copy pending (6); a wrong sum is no status file (1, and a new one at
// 0); an original cut to 11 bytes without its backup leaves nothing to use (0).
TEST_F(AvidxDsc, TheStatusFileDecidesTheLoadsAvState) {
    std::string out;
    ASSERT_EQ(Session(kFormat, &out), 0) << out;
    const struct {
        uint32_t status;
        bool rightSum;
        const char* state;
    } kRows[] = {{1, true, "3"}, {3, true, "4"}, {2, true, "6"}, {1, false, "1"}};
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.status);
        ASSERT_NO_FATAL_FAILURE(SetStatus(row.status, row.rightSum));
        EXPECT_EQ(State(), row.state);
    }
    EXPECT_EQ(Word(CardFile("STAT0000.BIN"), 4), 0u) << "the wrong sum's file made anew at 0";
    PutCardFile("AVIN0001.INP", CardFile("AVIN0001.INP").substr(0, 11));
    ASSERT_EQ(avidx_run("mattrib -i '" + m_image + "' -r -h ::/AVF_INFO/AVIN0001.BNP ; mdel -i '" + m_image +
                            "' ::/AVF_INFO/AVIN0001.BNP",
                        &out),
              0)
        << out;
    EXPECT_EQ(State(), "0");
    ExpectCardClean();
}

// With the journal kept in the flash's file: a registration opens the update cycle (status
// 1), the flush closes it in six calls, the backup the original's copy; a power cut with the
// cycle open leaves the next run a salvage to do (2).
TEST_F(AvidxDsc, TheFlushClosesTheCycleAndACutOneAsksForItsSalvage) {
    const std::string flash = "--flash '" + m_flash + "'";
    std::string out;
    ASSERT_EQ(Session(kFormat, &out, flash), 0) << out;
    std::string lines = std::string(kRegister) + "AVI DSC GetStatusFileNo\n";
    for (int i = 0; i < 6; ++i) lines += "AVI DSC FlushAVIndexFile\n";
    lines += "AVI DSC GetStatusFileNo\nAVI CAM GetAviState\n";
    ASSERT_EQ(Session(lines, &out, flash), 0) << out;
    EXPECT_TRUE(CameraTestRegex("contentId   = \\[0x[1-9a-f][0-9a-f]*\\]\nresult : ER_OK\n").search(out)) << out;
    size_t notDone = 0, at = 0;
    while ((at = out.find("bIsDone   = [false]", at)) != std::string::npos) ++notDone, ++at;
    EXPECT_EQ(notDone, 5u) << out;
    EXPECT_TRUE(avidx_has(out, "bIsDone   = [true]")) << out;
    EXPECT_TRUE(avidx_has(out, "state = [1]")) << out;
    EXPECT_TRUE(avidx_has(out, "state = [0]")) << out;
    EXPECT_EQ(CardFile("AVIN0001.INP"), CardFile("AVIN0001.BNP"));
    EXPECT_EQ(State(flash), "1");
    ExpectCardClean();
    ASSERT_EQ(Session(kRegister, &out, flash + " --power-cut"), 0) << out;
    EXPECT_EQ(State(flash), "2") << "the journal's registration start is open";
}

// The "AVI" console on the card's control object: its list and the one the console makes
// ("CAM Init", registered though its Init fails), Change, the status file set directly
// (what the card then holds, its sum right), the AVCHD state after a format, the prepared
// deletion's seven values, keywords in any case, and the dump of both instances after the
// accessor manager's own.
TEST_F(AvidxDsc, TheConsoleListsItsControlObjectsCallsTheirOperationsAndDumpsThem) {
    std::string out;
    ASSERT_EQ(Session(std::string(kFormat) +
                          "AVI CAM GetAvcHdState\nAVI CAM DiskLoad\nAVI DSC SetStatusFileNo 1\nAVI DSC GetStatusFileNo\n"
                          "AVI cam preparedeleteavchdcontent\nFLT AVI MSG ON\nAVI List\nAVI Change 2\n"
                          "AVI CAM Init vxm: / FALSH 10 1 1 ntsc\nAVI CAM GetAviState\nAVI DSC SetStatusFileNo 1\n"
                          "AVI CAM Init vxm: / VX 10 1 1 PAL\nAVI Change 0\nAVI CAM GetAviState\nAVI Dump\n",
                      &out),
              0)
        << out;
    EXPECT_TRUE(avidx_has(out, "aviState = [1]\nresult : ER_OK\nMON>avchdState = [0]\nresult : ER_OK\nMON>result : ER_OK\n"))
        << "the AVCHD state after the format, then a disk load\n" << out;
    const std::string stat = CardFile("STAT0000.BIN");
    ASSERT_EQ(stat.size(), 20u);
    EXPECT_EQ(Word(stat, 4), 1u);
    EXPECT_EQ(Word(stat, 16), Word(stat, 0) + Word(stat, 4) + Word(stat, 8) + Word(stat, 12));
    EXPECT_TRUE(avidx_has(out, "state = [1] orgPropFileModTime = [" + std::to_string(Word(stat, 8)) +
                                   "] bckPropFileModTime = [" + std::to_string(Word(stat, 12)) + "]\nresult : ER_OK\n"))
        << out;
    EXPECT_TRUE(avidx_has(out, "MON>state = [1]\nresult : ER_OK\n")) << out;
    EXPECT_TRUE(avidx_has(out, "entryId = [0 0 0] avcHdEntryId = [0] bIsLastEntry = [0] playListNo = [0] "
                               "bIsNeedDelete = [0]\nresult : ER_OK\n"))
        << out;
    EXPECT_TRUE(avidx_has(out, "Regist AviAcsrDsc List\n---------------------------\n[AVI]  s_registCount=[1]\n"
                               "[AVI]  s_aviCtrlId[0]=[0x"))
        << out;
    EXPECT_TRUE(avidx_has(out, "]\n[AVI]  s_aviCtrlId[1]=[0x00000000]\n")) << out;
    EXPECT_TRUE(avidx_has(out, "MON>2 : INVALID PARAM\n")) << out;
    // The console's own instance: on the flash's prefix without a flash medium behind it, its
    // Init fails; it is registered and selected, and its status file has no path.
    EXPECT_TRUE(avidx_has(out, "[AVI]  s_registCount=[2]\n")) << out;
    EXPECT_TRUE(avidx_has(out, "aviState = [0]\nresult : ER_OK\n")) << out;
    EXPECT_TRUE(avidx_has(out, "MON>result : ER_INTERNAL\nMON>result : ER_INTERNAL\nMON>Instance Change OK : 0\n"))
        << "the status file without its path, then a third instance\n" << out;
    EXPECT_TRUE(avidx_has(out, "aviState = [1]\nresult : ER_OK\n")) << out;
    const size_t mgr = out.find("AVIndex Accesser Manager"), dsc = out.find("AVIndex Accesser DSC I/F");
    ASSERT_NE(mgr, std::string::npos) << out;
    ASSERT_NE(dsc, std::string::npos) << out;
    EXPECT_LT(mgr, dsc) << "the accessor manager's dump first";
    size_t at = dsc;
    for (const char* line :
         {"[AVI]  version=[910230100]\n", "[AVI]  s_registCount=[2]\n", "  --AviAcsrDsc[0]--\n", "    m_state ",
          "      -m_statusFile\n", "        status ", "=[1]\n", "        orgModificationTime ", "      m_filePath ",
          "=[vx:/AVF_INFO/STAT0000.BIN]\n", "    -AviStatus class\n", "    -DcfPrvFileAcsr class\n",
          "      -DcfPrvFileHeader\n", "        -lastContentInfo[4]\n", "        nextEntryOrder ",
          "    -AviDscIdCache class\n", "      m_maxCount ", "=[40000]\n", "    -AviDscUsrGrpTblMgr class\n",
          "      -m_cache[CATEGORY_SHAREMARK]\n", "        -table[TYPE_MP4_AVC]\n", "  --AviAcsrDsc[1]--\n",
          "    m_maxContentCount ", "=[10]\n"}) {
        const size_t found = out.find(line, at);
        ASSERT_NE(found, std::string::npos) << line << "\n" << out.substr(dsc);
        at = found + std::strlen(line);
    }
    ExpectCardClean();

    // The recording qualities by their words, in any case: XP and HQ_PLUS reach the API,
    // which has no such mode (ER_BADARG); the others start a recording (each in a session of
    // its own: the journal holds one recording start in each of the recorder's two slots).
    std::string results;
    for (const char* quality : {"fx", "FH", "Fs", "XP", "hq_plus", "HQ", "sp", "LP"}) {
        ASSERT_EQ(Session(std::string("AVI CAM RecStartAvcHdContent ntsc 1920 1080 I ") + quality + " ac3 2 16_9 true\n",
                          &out),
                  0)
            << out;
        for (size_t at = 0; (at = out.find("result : ", at)) != std::string::npos; at += 9)
            results += out.substr(at + 9, out.find('\n', at) - at - 9) + " ";
    }
    EXPECT_EQ(results, "ER_OK ER_OK ER_OK ER_BADARG ER_BADARG ER_OK ER_OK ER_OK ") << out;
}

// A word out of its set, a number out of range or not one, a missing or extra argument, a
// path over 43 characters: the row's usage, nothing called (no result line, nothing on the
// card changed); a refused call its result.
TEST_F(AvidxDsc, TheConsolesTestCommandsShowTheirUsageForABadLineAndCallNothing) {
    std::string out;
    ASSERT_EQ(Session(kFormat, &out), 0) << out;
    const std::string before = CardFile("STAT0000.BIN");
    const std::string path44 = "vx:/DCIM/100TEST/" + std::string(23, 'D') + ".JPG";
    ASSERT_EQ(path44.size(), 44u);
    const struct {
        const char* line;
        const char* help;
    } kRows[] = {
        {"AVI CAM Format 1", "Format"},
        {"AVI CAM GetSalvageType", "GetSalvageType [ContentType(0:DCF/1:M2PS/2:AVCHD)]"},
        {"AVI CAM GetSalvageType 2x", "GetSalvageType [ContentType(0:DCF/1:M2PS/2:AVCHD)]"},
        {"AVI CAM Init vx: / VIDEO 10 1 1 NTSC", "Init [prefix(vxm:)]"},
        {"AVI CAM Init vxmvxmvxmvxmvxmvx: / VX 10 1 1 NTSC", "Init [prefix(vxm:)]"},
        {"AVI CAM RecStartAvcHdContent NTSC 1920 1080 I ZZ AC3 2 16_9 TRUE", "RecStartAvcHdContent [NTSC/PAL]"},
        {"AVI CAM RecStartAvcHdContent NTSC 70000 1080 I FX AC3 2 16_9 TRUE", "RecStartAvcHdContent [NTSC/PAL]"},
        {"AVI CAM RegisterAvcHdContent 0 0 0 2026 1 2 3 4 5 100 100 TRUE 101", "RegisterAvcHdContent [playlistNo(0-)]"},
        {"AVI DSC SetStatusFileNo 4", "SetStatusFileNo [state(0/1/2/3)]"},
        {"AVI DSC SetStatusFileNo -1", "SetStatusFileNo [state(0/1/2/3)]"},
        {"AVI DSC SetContentGpsRepresentativeInfo 1g 90000", "SetContentGpsRepresentativeInfo [contentId(Hex)]"},
        {"AVI DSC RegisterDCFContent 640 480 vx:/DCIM/100TEST/DSC00001.JPG 2026 1 2 3 4", "RegisterDCFContent [width]"},
        {"AVI DSC RegisterMP4Content NTSC 4K Q_1 AAC_1 AVC 16_9 10 vx:/MP_ROOT/100ANV01/MAH00001.MP4 2026 1 2 3 4 5",
         "RegisterMP4Content [NTSC/PAL]"},
        {"AVI SetDbgLevel 8", "SetDbgLevel [0-7]"},
    };
    std::string lines;
    for (const auto& row : kRows) lines += std::string(row.line) + "\n";
    lines += "AVI DSC RegisterDCFContent 640 480 " + path44 + " 2026 1 2 3 4 5\n";
    lines += "AVI DSC RegisterDCFContent 640 480 vx:/DCIM/100TEST/DSC00009.JPG 2026 1 2 3 4 5\nAVI DSC GetStatusFileNo\n";
    ASSERT_EQ(Session(lines, &out), 0) << out;
    size_t at = 0;
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.line);
        const size_t found = out.find(std::string(": Few argument(s).\n") + row.help, at);
        ASSERT_NE(found, std::string::npos) << out.substr(at);
        at = found + 1;
    }
    const size_t found = out.find("MON>: Few argument(s).\nRegisterDCFContent [width]", at);
    ASSERT_NE(found, std::string::npos) << "the path over 43 characters\n" << out.substr(at);
    EXPECT_EQ(out.find("result : ", 0), out.find("result : ER_BADARG\n", found)) << "no call before the last lines\n"
                                                                                 << out;
    // The registration of a file that is not there is refused by the accessor, inside the
    // update: the status file says the original is being changed (1), its sum kept right.
    EXPECT_TRUE(avidx_has(out, "state = [1]\nresult : ER_OK\n")) << "refused inside its update\n" << out;
    const std::string after = CardFile("STAT0000.BIN");
    ASSERT_EQ(after.size(), 20u);
    EXPECT_EQ(Word(after, 4), 1u);
    EXPECT_EQ(Word(after, 16), Word(after, 0) + Word(after, 4) + Word(after, 8) + Word(after, 12));
    EXPECT_EQ(after.substr(0, 4), before.substr(0, 4));
}

// A still of a DCF folder registered and the cycle flushed: the property file and its
// backup, read by the dump, each list the one still content (an entry of kind 17 in a date
// folder); the same registration in the next run replaces it (one still again, under a new
// id, its DCF number 101 x 10000 + 1 the same).
TEST_F(AvidxDsc, ARegisteredStillIsInBothPropertyFilesAndTheSameFileAgainReplacesIt) {
    const std::string flash = "--flash '" + m_flash + "'";
    std::string out;
    ASSERT_EQ(avidx_run("cd '" + m_scratch->dir + "' && mmd -i card.img ::/DCIM/101VXDCF && mcopy -i card.img "
                        "DSC00001.JPG ::/DCIM/101VXDCF/", &out), 0) << out;
    ASSERT_EQ(Session(kFormat, &out, flash), 0) << out;
    std::string flushes;
    for (int i = 0; i < 6; ++i) flushes += "AVI DSC FlushAVIndexFile\n";
    auto stills = [&](const char* name) {
        const std::string host = m_scratch->dir + "/" + name;
        std::ofstream(host, std::ios::binary | std::ios::trunc) << CardFile(name);
        std::string dump;
        EXPECT_EQ(avidx_run(avidx() + "dump '" + host + "'", &dump), 0) << dump;
        std::vector<std::string> entries;
        const CameraTestRegex still("\nentry ([0-9]+) kind=17 parent=[0-9]+ ");
        for (const std::vector<std::string>& m : still.search_all(dump)) entries.push_back(m[1]);
        return entries;
    };
    std::string ids[2];
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run == 0 ? "the first registration" : "the same file again");
        ASSERT_EQ(Session("AVI DSC RegisterDCFContent 640 480 vx:/DCIM/101VXDCF/DSC00001.JPG 2026 1 2 3 4 5\n" + flushes +
                              "AVI DSC GetStatusFileNo\n",
                          &out, flash),
                  0)
            << out;
        std::vector<std::string> id;
        ASSERT_TRUE(CameraTestRegex("contentId   = \\[0x([0-9a-f]+)\\]\nresult : ER_OK\n").search(out, &id)) << out;
        ids[run] = id[1];
        EXPECT_TRUE(avidx_has(out, "bIsDone   = [true]")) << out;
        EXPECT_TRUE(avidx_has(out, "state = [0]")) << out;
        const std::vector<std::string> inp = stills("AVIN0001.INP"), bnp = stills("AVIN0001.BNP");
        ASSERT_EQ(inp.size(), 1u) << "one still in the original";
        EXPECT_EQ(bnp, inp) << "and the same in the backup";
        EXPECT_EQ(std::stoul(inp[0]), std::stoul(ids[run], nullptr, 16)) << "the content id is the index's entry";
    }
    EXPECT_NE(ids[0], ids[1]);
    EXPECT_EQ(State(flash), "1");
    ExpectCardClean();
}

TEST_F(AvidxDsc, UsageErrorsAndRefusalsEndWithTheirStatus) {
    std::string out;
    ASSERT_EQ(avidx_run(avidx() + "dsc --help 2>/dev/null", &out), 0);
    EXPECT_EQ(out.rfind("usage: avidx dsc IMAGE [--flash FILE] [--power-cut]\n", 0), 0u) << out;
    EXPECT_EQ(avidx_run(avidx() + "dsc", &out), 2) << out;
    EXPECT_EQ(avidx_run(avidx() + "dsc '" + m_image + "' --flash", &out), 2) << out;
    EXPECT_EQ(avidx_run(avidx() + "dsc '" + m_image + "' --bogus", &out), 2) << out;
    EXPECT_EQ(avidx_run(avidx() + "dsc '" + m_scratch->dir + "/none.img' < /dev/null", &out), 1) << out;
    EXPECT_TRUE(avidx_has(out, "none.img: No such file or directory")) << out;
    EXPECT_EQ(avidx_run(avidx() + "dsc '" + m_image + "' --flash '" + m_scratch->dir + "' < /dev/null", &out), 1)
        << out;
    EXPECT_TRUE(avidx_has(out, "not a flash image file")) << out;
}
