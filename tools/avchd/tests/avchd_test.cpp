// The avchd tool end to end: a card from mkfs.fat, console lines on standard input, the
// answers on standard output, and the card read back with mtools and fsck.fat.
#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cmake/test_main.h"

namespace {

int avchd_run(const std::string& cmd, std::string* out = nullptr) {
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

struct AvchdScratch {
    std::string dir;
    AvchdScratch() {
        const char* tmp = getenv("TMPDIR");
        dir = std::string(tmp ? tmp : "/tmp") + "/avchd-test-" + std::to_string(getpid());
        avchd_run("rm -rf '" + dir + "' && mkdir -p '" + dir + "/root'");
    }
    ~AvchdScratch() { avchd_run("rm -rf '" + dir + "'"); }
};

bool avchd_has_tools() {
    return avchd_run("PATH=$PATH:/usr/sbin:/sbin command -v mkfs.fat && command -v mdir && "
                     "PATH=$PATH:/usr/sbin:/sbin command -v fsck.fat") == 0;
}

std::string avchd_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A recording of `seconds` (320x240 H.264 with a key frame every 10 pictures, AC-3) as source
// packets in `stream`, its key frames as "PTS SPN IEND" lines in `epList`. The recording is
// made once per build folder and copied.
std::string avchd_recording_command(const std::string& stream, int seconds, const std::string& epList) {
    const std::string made = camera_test_made(
        "ffmpeg -v error -y -f lavfi -i testsrc=size=320x240:rate=25 -f lavfi -i sine=frequency=440 -t " +
            std::to_string(seconds) +
            " -c:v libx264 -g 10 -c:a ac3 -streamid 0:0x1011 -streamid 1:0x1100 -f mpegts -mpegts_m2ts_mode 1 {out}",
        ".mts");
    if (made.empty()) return "false";
    return "cp '" + made + "' '" + stream +
           "' && ffprobe -v error -select_streams v -show_packets -show_entries packet=pts,pos,flags -of csv=p=0 '" +
           stream + "' | awk -F, '$3 ~ /^K/ {print $1, int($2/192), 100}' > '" + epList + "'";
}

}  // namespace

TEST(AvchdTool, TheConsoleDrivesTheDatabaseOfTheCard) {
    if (!avchd_has_tools()) GTEST_SKIP() << "mkfs.fat, mtools or fsck.fat missing (scripts/setup.sh)";
    AvchdScratch s;
    std::string image = s.dir + "/card.img";
    ASSERT_EQ(avchd_run("truncate -s 64M '" + image + "' && PATH=$PATH:/usr/sbin:/sbin mkfs.fat -F 32 '" + image + "'"), 0);
    {
        std::ofstream lines(s.dir + "/lines");
        lines << "HDAVC\nHDAVC ?\nHDAVC ???\nhdavc file find\nHDAVC DEBUG ENDBUILD 5 MAYBE\n"
                 "HDAVC FILE MKDIR \\AVCHD\nHDAVC FILE CHDIR \\AVCHD\nHDAVC FILE OPEN 00001.MTS CR DISC\n"
                 "HDAVC FILE CLOSE\nHDAVC FILE FIND\nMDV LS\nmdv\n";
    }
    std::string tool = "CAMERA_ROOT='" + s.dir + "/root' CAMERA_TIME=virtual " + camera_test_built(AVCHD_PATH);
    std::string out;
    ASSERT_EQ(avchd_run(tool + " mon '" + image + "' VX < '" + s.dir + "/lines'", &out), 0) << out;
    EXPECT_TRUE(has(out, ": Few argument(s).")) << out;
    EXPECT_TRUE(has(out, "LS\tINFO\tLOG")) << out;
    EXPECT_TRUE(has(out, "DEBUG\tLDEBUG\tSHOW\tFILE\tVER\tCONFIG")) << out;
    EXPECT_TRUE(has(out, "???")) << out;
    EXPECT_TRUE(has(out, "[HDAVC]0001 : NO MORE ENTRY...")) << "an empty card: " << out;
    EXPECT_TRUE(has(out, "\r\n[HDAVC]INVALID ARG\r\n")) << out;
    EXPECT_TRUE(has(out, "[HDAVC]0001 : [0]00001.MTS\r\n[HDAVC]0002 : NO MORE ENTRY...")) << out;
    EXPECT_TRUE(has(out, "no exist instance.")) << "no movie-metadata object yet: " << out;
    std::string listing;
    std::ofstream(s.dir + "/rc") << "drive x: file=\"" << image << "\"\nmtools_skip_check=1\n";
    avchd_run("MTOOLSRC='" + s.dir + "/rc' mdir -/ -b x:/", &listing);
    EXPECT_TRUE(has(listing, "X:/AVCHD/00001.MTS")) << listing;
    EXPECT_EQ(avchd_run("PATH=$PATH:/usr/sbin:/sbin fsck.fat -n '" + image + "'"), 0);

    EXPECT_EQ(avchd_run(tool + " mon '" + image + "' BD < /dev/null"), 2) << "no such device";
    EXPECT_EQ(avchd_run(tool + " mon '" + s.dir + "/none.img' VX < /dev/null"), 1) << "no image";
    EXPECT_EQ(avchd_run(tool + " --help", &out), 0);
    EXPECT_TRUE(has(out, "usage: avchd mon IMAGE DEVICE"));
}

// The console of a card without an AV index shows no repair state; the consistency word the
// console once took on the command line is no option any more (the card's own index gives the
// state: AvchdAviTool).
TEST(AvchdTool, TheConsoleOfACardWithoutAnIndexShowsNoRepairState) {
    if (!avchd_has_tools()) GTEST_SKIP() << "mkfs.fat, mtools or fsck.fat missing (scripts/setup.sh)";
    AvchdScratch s;
    std::string image = s.dir + "/card.img";
    ASSERT_EQ(avchd_run("truncate -s 64M '" + image + "' && PATH=$PATH:/usr/sbin:/sbin mkfs.fat -F 32 '" + image + "'"), 0);
    std::ofstream(s.dir + "/lines") << "HDAVC GETSTATUS\n";
    std::string tool = "CAMERA_ROOT='" + s.dir + "/root' CAMERA_TIME=virtual " + camera_test_built(AVCHD_PATH);
    std::string out;
    ASSERT_EQ(avchd_run(tool + " mon '" + image + "' VX < '" + s.dir + "/lines'", &out), 0) << out;
    EXPECT_FALSE(has(out, "RepairState")) << "a card without an AV index has no repair state: " << out;
    EXPECT_EQ(avchd_run(tool + " mon '" + image + "' VX --avi 1 < /dev/null"), 2);
    EXPECT_EQ(avchd_run(tool + " mon '" + image + "' VX --avi 1 --avi-contents '" + s.dir + "/lines' < /dev/null"), 2);
    EXPECT_EQ(avchd_run("PATH=$PATH:/usr/sbin:/sbin fsck.fat -n '" + image + "'"), 0);
}

// A stream file copied between two cards through the file-copy filters: the whole clip byte
// for byte; a part of it with padded ends, whose end packets keep only the system PIDs
// (the others become null packets, their arrival headers kept) while the packets between
// them are the source's; ffprobe reads both copies, fsck finds both cards clean.
TEST(AvchdTool, AStreamFileCopiedToAnotherCardIsTheSourcesWithItsEndsPadded) {
    if (!avchd_has_tools() || avchd_run("command -v ffmpeg && command -v ffprobe && command -v python3") != 0)
        GTEST_SKIP() << "mkfs.fat, mtools, fsck.fat, ffmpeg or python3 missing (scripts/setup.sh)";
    AvchdScratch s;
    std::string src = s.dir + "/src.img", dst = s.dir + "/dst.img", stream = s.dir + "/00000.MTS";
    for (const std::string& image : {src, dst})
        ASSERT_EQ(avchd_run("truncate -s 64M '" + image + "' && PATH=$PATH:/usr/sbin:/sbin mkfs.fat -F 32 '" + image + "'"), 0);
    ASSERT_EQ(avchd_run("ffmpeg -v error -f lavfi -i testsrc=size=320x240:rate=25 -f lavfi -i sine=frequency=440 -t 3 "
                        "-c:v libx264 -g 10 -c:a ac3 -streamid 0:0x1011 -streamid 1:0x1100 -mpegts_pmt_start_pid 0x100 "
                        "-f mpegts -mpegts_m2ts_mode 1 '" + stream + "'"),
              0);
    std::ofstream(s.dir + "/rc") << "drive x: file=\"" << src << "\"\nmtools_skip_check=1\n"
                                 << "drive y: file=\"" << dst << "\"\nmtools_skip_check=1\n";
    std::string mtools = "MTOOLSRC='" + s.dir + "/rc' ";
    ASSERT_EQ(avchd_run(mtools + "mmd x:/AVCHD x:/AVCHD/BDMV x:/AVCHD/BDMV/STREAM && " + mtools + "mcopy '" + stream +
                        "' x:/AVCHD/BDMV/STREAM/"),
              0);
    const std::string source = avchd_file(stream);
    const size_t packets = source.size() / 192;
    ASSERT_GT(packets, 200u);
    std::string tool = "CAMERA_ROOT='" + s.dir + "/root' CAMERA_TIME=virtual " + camera_test_built(AVCHD_PATH);
    std::string out;
    ASSERT_EQ(avchd_run(tool + " copy '" + src + "' '" + dst + "' VX 0", &out), 0) << out;
    EXPECT_TRUE(has(out, "bytes")) << out;
    std::string whole = s.dir + "/whole.MTS";
    ASSERT_EQ(avchd_run(mtools + "mcopy -o y:/AVCHD/BDMV/STREAM/00000.MTS '" + whole + "'"), 0);
    EXPECT_TRUE(avchd_file(whole) == source) << "the whole clip is byte-identical";

    // From packet 10, all but the last 5, the first 40 and the last 60 padded.
    const size_t start = 10, count = packets - 15, top = 40, last = 60;
    ASSERT_EQ(avchd_run(tool + " copy '" + src + "' '" + dst + "' VX 0 " + std::to_string(start) + " " +
                            std::to_string(count) + " " + std::to_string(top) + " " + std::to_string(last),
                        &out),
              0)
        << out;
    std::string part = s.dir + "/part.MTS";
    ASSERT_EQ(avchd_run(mtools + "mcopy -o y:/AVCHD/BDMV/STREAM/00000.MTS '" + part + "'"), 0);
    const std::string copy = avchd_file(part);
    ASSERT_EQ(copy.size(), count * 192);
    size_t nulled = 0;
    for (size_t i = 0; i < count; ++i) {
        const char* c = copy.data() + i * 192;
        const char* o = source.data() + (start + i) * 192;
        const unsigned pid = (static_cast<unsigned char>(c[5]) & 0x1f) << 8 | static_cast<unsigned char>(c[6]);
        const unsigned was = (static_cast<unsigned char>(o[5]) & 0x1f) << 8 | static_cast<unsigned char>(o[6]);
        ASSERT_EQ(std::string(c, 4), std::string(o, 4)) << "arrival header of packet " << i;
        const bool padded = i < top || i >= count - last;
        const bool kept = was == 0 || was == 0x100 || was == 0x1F || was == 0x1001 || was == 0x1FFF;
        if (!padded || kept) {
            ASSERT_EQ(std::string(c, 192), std::string(o, 192)) << "packet " << i;
        } else {
            ASSERT_EQ(pid, 0x1FFFu) << "packet " << i << " of PID " << was;
            ++nulled;
        }
    }
    EXPECT_GT(nulled, 50u) << "the padded ends held video and audio";
    for (const std::string& file : {whole, part}) {
        std::string probe;
        EXPECT_EQ(avchd_run("ffprobe -v error -show_entries stream=codec_name -of csv=p=0 '" + file + "'", &probe), 0)
            << probe;
        EXPECT_TRUE(has(probe, "h264") && has(probe, "ac3")) << probe;
    }
    EXPECT_EQ(avchd_run("PATH=$PATH:/usr/sbin:/sbin fsck.fat -n '" + src + "'"), 0);
    EXPECT_EQ(avchd_run("PATH=$PATH:/usr/sbin:/sbin fsck.fat -n '" + dst + "'"), 0);

    EXPECT_NE(avchd_run(tool + " copy '" + src + "' '" + dst + "' VX 7", &out), 0) << "no such clip: " << out;
    EXPECT_EQ(avchd_run(tool + " copy '" + src + "' '" + src + "' VX 0"), 2) << "one image";
    EXPECT_EQ(avchd_run(tool + " copy '" + src + "' '" + dst + "' VX 0 0 10 6 6"), 2) << "more padded than copied";
}

// A host file recorded twice as recording files of the card, in units that do not divide
// it: the next free numbers, every byte as written (read back with mcopy), fsck clean.
TEST(AvchdTool, RecordingFilesTakeTheNextNumbersAndHoldEveryByte) {
    if (!avchd_has_tools()) GTEST_SKIP() << "mkfs.fat, mtools or fsck.fat missing (scripts/setup.sh)";
    AvchdScratch s;
    std::string image = s.dir + "/card.img";
    ASSERT_EQ(avchd_run("truncate -s 64M '" + image + "' && PATH=$PATH:/usr/sbin:/sbin mkfs.fat -F 32 '" + image + "'"), 0);
    {
        std::ofstream stream(s.dir + "/s.ts", std::ios::binary);
        for (unsigned i = 0; i < 700000; ++i) stream.put(static_cast<char>((i * 2654435761u) >> 24));
    }
    std::string tool = "CAMERA_ROOT='" + s.dir + "/root' CAMERA_TIME=virtual " + camera_test_built(AVCHD_PATH);
    std::string out;
    ASSERT_EQ(avchd_run(tool + " rec '" + image + "' VX '" + s.dir + "/s.ts' 65536", &out), 0) << out;
    EXPECT_TRUE(has(out, "00000.MTS 700000")) << out;
    ASSERT_EQ(avchd_run(tool + " rec '" + image + "' VX '" + s.dir + "/s.ts'", &out), 0) << out;
    EXPECT_TRUE(has(out, "00001.MTS 700000")) << out;
    std::ofstream(s.dir + "/rc") << "drive x: file=\"" << image << "\"\nmtools_skip_check=1\n";
    std::string mtools = "MTOOLSRC='" + s.dir + "/rc' ";
    for (const char* name : {"00000.MTS", "00001.MTS"}) {
        EXPECT_EQ(avchd_run(mtools + "mcopy -n x:/AVCHD/BDMV/STREAM/" + name + " '" + s.dir + "/back' && cmp '" +
                            s.dir + "/s.ts' '" + s.dir + "/back'", &out),
                  0)
            << name << ": " << out;
    }
    EXPECT_EQ(avchd_run("PATH=$PATH:/usr/sbin:/sbin fsck.fat -n '" + image + "'", &out), 0) << out;
    EXPECT_EQ(avchd_run(tool + " rec '" + image + "' VX '" + s.dir + "/s.ts' 0"), 2) << "no unit";
    EXPECT_EQ(avchd_run(tool + " rec '" + image + "' VX '" + s.dir + "/none.ts'"), 1) << "no stream";
}

// Streams that end on a unit's edge, inside a unit, at once, or after one unit short of a
// page: each recording holds every byte and no more (read back with mcopy), the card fsck
// clean; the same stream onto two copies of one card leaves the two images byte for byte
// equal.
TEST(AvchdTool, RecordingsHoldEveryUnitWhereverTheStreamEnds) {
    if (!avchd_has_tools()) GTEST_SKIP() << "mkfs.fat, mtools or fsck.fat missing (scripts/setup.sh)";
    AvchdScratch s;
    const std::string blank = s.dir + "/blank.img";
    ASSERT_EQ(avchd_run("truncate -s 64M '" + blank + "' && PATH=$PATH:/usr/sbin:/sbin mkfs.fat -i 1234ABCD -F 32 '" +
                        blank + "'"),
              0);
    std::ofstream(s.dir + "/rc") << "drive x: file=\"" << s.dir << "/card.img\"\nmtools_skip_check=1\n";
    const std::string mtools = "MTOOLSRC='" + s.dir + "/rc' ";
    const std::string tool = "CAMERA_ROOT='" + s.dir + "/root' CAMERA_TIME=virtual " + camera_test_built(AVCHD_PATH);
    struct Case {
        size_t bytes;
        unsigned unit;
    };
    const Case cases[] = {
        {0, 65536},          // nothing
        {1, 65536},          // one byte
        {8 * 65536, 65536},  // whole units, as many as the stream area holds twice over
        {8 * 65536 + 1, 65536},
        {5 * 65536 - 1, 65536},
        {1000000, 100000},   // units of no whole number of pages
        {3000001, 1048576},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.bytes) + " bytes in units of " + std::to_string(c.unit));
        {
            std::ofstream stream(s.dir + "/s.ts", std::ios::binary);
            for (size_t i = 0; i < c.bytes; ++i) stream.put(static_cast<char>((i * 2654435761u) >> 24));
        }
        std::string out;
        ASSERT_EQ(avchd_run("cp '" + blank + "' '" + s.dir + "/card.img'"), 0);
        ASSERT_EQ(avchd_run(tool + " rec '" + s.dir + "/card.img' VX '" + s.dir + "/s.ts' " + std::to_string(c.unit), &out),
                  0)
            << out;
        EXPECT_TRUE(has(out, "00000.MTS " + std::to_string(c.bytes) + "\n")) << out;
        EXPECT_EQ(avchd_run(mtools + "mcopy -n x:/AVCHD/BDMV/STREAM/00000.MTS '" + s.dir + "/back' && cmp '" + s.dir +
                            "/s.ts' '" + s.dir + "/back'", &out),
                  0)
            << out;
        EXPECT_EQ(avchd_run("PATH=$PATH:/usr/sbin:/sbin fsck.fat -n '" + s.dir + "/card.img'", &out), 0) << out;
        ASSERT_EQ(avchd_run("cp '" + blank + "' '" + s.dir + "/again.img' && " + tool + " rec '" + s.dir +
                            "/again.img' VX '" + s.dir + "/s.ts' " + std::to_string(c.unit) + " && cmp '" + s.dir +
                            "/card.img' '" + s.dir + "/again.img'", &out),
                  0)
            << out;
    }
}

// A stream larger than the card: the recording stops where the card is full, says how far it
// came, and leaves the card fsck clean with the recording file closed.
TEST(AvchdTool, ARecordingThatFillsTheCardStopsAndLeavesItClean) {
    if (!avchd_has_tools()) GTEST_SKIP() << "mkfs.fat, mtools or fsck.fat missing (scripts/setup.sh)";
    AvchdScratch s;
    const std::string image = s.dir + "/card.img";
    ASSERT_EQ(avchd_run("truncate -s 64M '" + image + "' && PATH=$PATH:/usr/sbin:/sbin mkfs.fat -F 32 '" + image + "'"), 0);
    ASSERT_EQ(avchd_run("head -c 80000000 /dev/zero > '" + s.dir + "/s.ts'"), 0);
    const std::string tool = "CAMERA_ROOT='" + s.dir + "/root' CAMERA_TIME=virtual " + camera_test_built(AVCHD_PATH);
    std::string out;
    EXPECT_EQ(avchd_run(tool + " rec '" + image + "' VX '" + s.dir + "/s.ts'", &out), 1) << out;
    EXPECT_TRUE(has(out, "the recording stopped after ")) << out;
    EXPECT_EQ(avchd_run("PATH=$PATH:/usr/sbin:/sbin fsck.fat -n '" + image + "'", &out), 0) << out;
    std::ofstream(s.dir + "/rc") << "drive x: file=\"" << image << "\"\nmtools_skip_check=1\n";
    EXPECT_EQ(avchd_run("MTOOLSRC='" + s.dir + "/rc' mdir -b x:/AVCHD/BDMV/STREAM", &out), 0) << out;
    EXPECT_TRUE(has(out, "00000.MTS")) << out;
}

// A recording of 250 entry points, more than the database takes in one call: the tool hands
// them in parts and the clip holds every one, the title's time line to the last. A stream
// larger than the card's free room is refused before anything is written: the card loads as
// it did (no database folders without their files), fsck clean.
TEST(AvchdTool, ManyEntryPointsGoInBatchesAndAStreamThatDoesNotFitLeavesTheCardAsItWas) {
    if (!avchd_has_tools() || avchd_run("command -v python3") != 0)
        GTEST_SKIP() << "mkfs.fat, mtools, fsck.fat or python3 missing (scripts/setup.sh)";
    AvchdScratch s;
    const std::string image = s.dir + "/card.img", small = s.dir + "/small.img";
    ASSERT_EQ(avchd_run("truncate -s 64M '" + image + "' && PATH=$PATH:/usr/sbin:/sbin mkfs.fat -F 32 '" + image +
                        "' && truncate -s 33M '" + small + "' && PATH=$PATH:/usr/sbin:/sbin mkfs.fat -F 32 '" + small +
                        "'"),
              0);
    {
        std::ofstream stream(s.dir + "/s.ts", std::ios::binary);
        for (unsigned i = 0; i < 1000 * 192; ++i) stream.put(static_cast<char>((i * 2654435761u) >> 24));
        std::ofstream ep(s.dir + "/s.ep");
        for (int i = 0; i < 250; ++i) ep << i * 3003 << " " << i * 4 << " 2\n";
        std::ofstream big(s.dir + "/big.ts", std::ios::binary);
        for (unsigned i = 0; i < 200000 * 192; ++i) big.put(static_cast<char>(i));
        std::ofstream(s.dir + "/big.ep") << "0 0\n90000 100\n";
    }
    const std::string tool = "CAMERA_ROOT='" + s.dir + "/root' CAMERA_TIME=virtual " + camera_test_built(AVCHD_PATH);
    std::string out;
    ASSERT_EQ(avchd_run(tool + " record '" + image + "' VX '" + s.dir + "/s.ts' '" + s.dir + "/s.ep'", &out), 0) << out;
    EXPECT_EQ(out, "clip 00000\n") << "the clip's number alone, nothing on standard error";
    ASSERT_EQ(avchd_run(tool + " load '" + image + "' VX 2>'" + s.dir + "/load.err'", &out), 0) << out;
    EXPECT_TRUE(has(out, "item 0 00000 0 373873")) << "the last unit's time, 249 x 3003 / 2: " << out;
    EXPECT_EQ(avchd_file(s.dir + "/load.err"), "") << "the machine's drivers all probe";
    std::ofstream(s.dir + "/rc") << "drive x: file=\"" << image << "\"\nmtools_skip_check=1\n";
    ASSERT_EQ(avchd_run("MTOOLSRC='" + s.dir + "/rc' mcopy -o x:/AVCHD/BDMV/CLIPINF/00000.CPI '" + s.dir + "/clip'"), 0);
    ASSERT_EQ(avchd_run("python3 '" + camera_test_built(AVCHD_BDCHECK) + "' clpi '" + s.dir +
                            "/clip' | python3 -c \"import json,sys; d=json.load(sys.stdin); "
                            "print(len(d['cpi']['streams'][0]['fine']))\"",
                        &out),
              0)
        << out;
    EXPECT_EQ(out, "250\n");
    EXPECT_EQ(avchd_run("PATH=$PATH:/usr/sbin:/sbin fsck.fat -n '" + image + "'", &out), 0) << out;

    EXPECT_EQ(avchd_run(tool + " record '" + small + "' VX '" + s.dir + "/big.ts' '" + s.dir + "/big.ep'", &out), 1)
        << out;
    EXPECT_TRUE(has(out, "does not fit on the card")) << out;
    ASSERT_EQ(avchd_run(tool + " load '" + small + "' VX", &out), 0) << out;
    EXPECT_TRUE(has(out, "index NOT_FOUND")) << "as a card without a database: " << out;
    EXPECT_EQ(avchd_run("MTOOLS_SKIP_CHECK=1 mdir -i '" + small + "' ::/AVCHD", &out), 1) << "no folders: " << out;
    EXPECT_EQ(avchd_run("PATH=$PATH:/usr/sbin:/sbin fsck.fat -n '" + small + "'", &out), 0) << out;

    // A card of 512-byte clusters with room for the stream and 24 clusters more: too little
    // for the database's folders and files (it once took the stream, then failed to write
    // the database and left the card unloadable, 0xA0510002). Refused before anything is
    // written, the card as it was.
    const std::string tight = s.dir + "/tight.img";
    ASSERT_EQ(avchd_run("truncate -s 64M '" + tight + "' && PATH=$PATH:/usr/sbin:/sbin mkfs.fat -F 32 -s 1 -S 512 '" +
                            tight + "' && MTOOLS_SKIP_CHECK=1 mdir -i '" + tight + "' :: | awk '/bytes free/ {gsub(/ /, \"\"); "
                            "print $0+0}'",
                        &out),
              0)
        << out;
    const long long room = std::atoll(out.substr(out.find_last_of('\n', out.size() - 2) + 1).c_str());
    ASSERT_GT(room, 1000 * 192 + 24 * 512) << out;
    ASSERT_EQ(avchd_run("head -c " + std::to_string(room - 1000 * 192 - 24 * 512) + " /dev/zero > '" + s.dir +
                        "/fill' && MTOOLS_SKIP_CHECK=1 mcopy -i '" + tight + "' '" + s.dir + "/fill' ::/FILL.BIN"),
              0);
    EXPECT_EQ(avchd_run(tool + " record '" + tight + "' VX '" + s.dir + "/s.ts' '" + s.dir + "/s.ep'", &out), 1) << out;
    EXPECT_TRUE(has(out, "does not fit on the card")) << out;
    ASSERT_EQ(avchd_run(tool + " load '" + tight + "' VX", &out), 0) << out;
    EXPECT_TRUE(has(out, "index NOT_FOUND")) << "as a card without a database: " << out;
    EXPECT_EQ(avchd_run("MTOOLS_SKIP_CHECK=1 mdir -i '" + tight + "' ::/AVCHD", &out), 1) << "no folders: " << out;
    EXPECT_EQ(avchd_run("PATH=$PATH:/usr/sbin:/sbin fsck.fat -n '" + tight + "'", &out), 0) << out;
}

// The console's card has its journal on the tool's internal flash, as on the camera: "FBM
// View" lists the card's AVCHD sector, "HDAVC GETSTATUS" a sound backup, and a chapter
// deleted from the console is gone from the card the next load reads, fsck clean.
TEST(AvchdTool, TheConsoleEditsThroughTheCardsJournal) {
    if (!avchd_has_tools()) GTEST_SKIP() << "mkfs.fat, mtools or fsck.fat missing (scripts/setup.sh)";
    AvchdScratch s;
    const std::string image = s.dir + "/card.img";
    ASSERT_EQ(avchd_run("truncate -s 64M '" + image + "' && PATH=$PATH:/usr/sbin:/sbin mkfs.fat -F 32 '" + image + "'"), 0);
    {
        std::ofstream stream(s.dir + "/s.ts", std::ios::binary);
        for (unsigned i = 0; i < 400 * 192; ++i) stream.put(static_cast<char>((i * 2654435761u) >> 24));
        std::ofstream ep(s.dir + "/s.ep");
        for (int i = 0; i < 4; ++i) ep << i * 45045 << " " << i * 100 << " 2\n";
        std::ofstream(s.dir + "/lines") << "FBM View\nHDAVC GETSTATUS\nHDAVC DEBUG DELETE O ALL 1\nHDAVC GETCHPCNT\n";
    }
    const std::string tool = "CAMERA_ROOT='" + s.dir + "/root' CAMERA_TIME=virtual " + camera_test_built(AVCHD_PATH);
    std::string out;
    for (int i = 0; i < 2; ++i)
        ASSERT_EQ(avchd_run(tool + " record '" + image + "' VX '" + s.dir + "/s.ts' '" + s.dir + "/s.ep'", &out), 0) << out;
    ASSERT_EQ(avchd_run(tool + " mon '" + image + "' VX < '" + s.dir + "/lines'", &out), 0) << out;
    EXPECT_TRUE(has(out, "  HD-AVC AP     VX1    [index:9]: valid data:")) << out;
    EXPECT_TRUE(has(out, "Backup Failed     : OK\r\n")) << out;
    EXPECT_TRUE(has(out, "Title[0001]       : 1\r\n")) << "one of the two chapters deleted: " << out;
    ASSERT_EQ(avchd_run(tool + " load '" + image + "' VX", &out), 0) << out;
    EXPECT_TRUE(has(out, "item 0 ")) << out;
    EXPECT_FALSE(has(out, "item 1 ")) << "one play item left: " << out;
    EXPECT_EQ(avchd_run("PATH=$PATH:/usr/sbin:/sbin fsck.fat -n '" + image + "'", &out), 0) << out;
}

// A recorded stream (ffmpeg, PIDs 0x1011 and 0x1100) on a card; its key frames from
// ffprobe become the entry points; the file written is read by bdcheck.py, which knows
// nothing of the library, and a rewrite leaves it byte for byte as it was.
TEST(AvchdTool, AStreamGetsAClipInformationFileThatAnIndependentReaderReads) {
    if (!avchd_has_tools() || avchd_run("command -v ffmpeg && command -v ffprobe && command -v python3") != 0)
        GTEST_SKIP() << "mkfs.fat, mtools, fsck.fat, ffmpeg or python3 missing (scripts/setup.sh)";
    AvchdScratch s;
    std::string image = s.dir + "/card.img", stream = s.dir + "/00007.MTS", rc = s.dir + "/rc";
    ASSERT_EQ(avchd_run("truncate -s 64M '" + image + "' && PATH=$PATH:/usr/sbin:/sbin mkfs.fat -F 32 '" + image + "'"), 0);
    ASSERT_EQ(avchd_run("ffmpeg -v error -f lavfi -i testsrc=size=320x240:rate=25 -f lavfi -i sine=frequency=440 -t 4 "
                        "-c:v libx264 -g 10 -c:a ac3 -streamid 0:0x1011 -streamid 1:0x1100 -f mpegts "
                        "-mpegts_m2ts_mode 1 '" + stream + "'"),
              0);
    std::ofstream(rc) << "drive x: file=\"" << image << "\"\nmtools_skip_check=1\n";
    std::string mtools = "MTOOLSRC='" + rc + "' ";
    ASSERT_EQ(avchd_run(mtools + "mmd x:/AVCHD x:/AVCHD/BDMV x:/AVCHD/BDMV/STREAM && " + mtools + "mcopy '" + stream +
                        "' x:/AVCHD/BDMV/STREAM/"),
              0);
    std::string frames;
    ASSERT_EQ(avchd_run("ffprobe -v error -select_streams v -show_packets -show_entries packet=pts,pos,flags "
                        "-of csv=p=0 '" + stream + "'",
                        &frames),
              0);
    struct Key {
        unsigned long long pts;
        unsigned long spn;
    };
    std::vector<Key> keys;
    {
        std::istringstream lines(frames);
        std::ofstream ep(s.dir + "/ep");
        std::string line;
        while (std::getline(lines, line)) {
            unsigned long long pts = 0, pos = 0;
            char flags[8] = {};
            if (std::sscanf(line.c_str(), "%llu,%llu,%7s", &pts, &pos, flags) == 3 && flags[0] == 'K') {
                keys.push_back({pts, static_cast<unsigned long>(pos / 192)});
                ep << pts << " " << pos / 192 << " 100\n";
            }
        }
    }
    ASSERT_GE(keys.size(), 3u) << frames;
    std::string tool = "CAMERA_ROOT='" + s.dir + "/root' CAMERA_TIME=virtual " + camera_test_built(AVCHD_PATH);
    std::string out;
    ASSERT_EQ(avchd_run(tool + " clip '" + image + "' VX 7 '" + s.dir + "/ep'", &out), 0) << out;
    std::string clip = s.dir + "/00007.CPI";
    ASSERT_EQ(avchd_run(mtools + "mcopy -o x:/AVCHD/BDMV/CLIPINF/00007.CPI '" + clip + "'"), 0);
    std::string first = avchd_file(clip);
    std::string reader = "python3 '" + camera_test_built(AVCHD_BDCHECK) + "' clpi '" + clip +
                         "' | python3 -c \"import json,sys; d=json.load(sys.stdin); "
                         "print(d['src_packets']); "
                         "print(' '.join('%x' % t['pid'] for t in d['program_info']['programs'][0]['streams'])); "
                         "print(' '.join('%d/%d' % (f['pts_ep'], f['spn_ep']) for f in d['cpi']['streams'][0]['fine'])); "
                         "print(len(d['sequence_info']['atc'][0]['stc'])); "
                         "print(' '.join(e['tag'] for e in d['extension_data']['entries']))\"";
    ASSERT_EQ(avchd_run(reader, &out), 0) << out;
    std::ostringstream expected;
    expected << avchd_file(stream).size() / 192 << "\n1011 1100\n";
    for (size_t i = 0; i < keys.size(); ++i)
        expected << (i ? " " : "") << ((keys[i].pts >> 9) & 0x7ff) << "/" << (keys[i].spn & 0x1ffff);
    expected << "\n1\nCLEX\n";
    EXPECT_EQ(out, expected.str());

    ASSERT_EQ(avchd_run(tool + " clip '" + image + "' VX 7 '" + s.dir + "/ep' --reread --dump", &out), 0) << out;
    EXPECT_TRUE(has(out, "EP map: 1 coarse, " + std::to_string(keys.size()) + " fine entries")) << out;
    EXPECT_TRUE(has(out, "I-end bytes 131071")) << "an I-end of 100 packets is class 1: " << out;
    ASSERT_EQ(avchd_run(mtools + "mcopy -o x:/AVCHD/BDMV/CLIPINF/00007.CPI '" + clip + "'"), 0);
    EXPECT_EQ(avchd_file(clip), first) << "read and written again unchanged";
    EXPECT_EQ(avchd_run("PATH=$PATH:/usr/sbin:/sbin fsck.fat -n '" + image + "'"), 0);

    // Refused: a stream that is not there, entry points beyond the stream, a bad list.
    EXPECT_EQ(avchd_run(tool + " clip '" + image + "' VX 8 '" + s.dir + "/ep'", &out), 1) << out;
    std::ofstream(s.dir + "/far") << "90000 99999999\n";
    EXPECT_EQ(avchd_run(tool + " clip '" + image + "' VX 7 '" + s.dir + "/far'", &out), 1) << out;
    std::ofstream(s.dir + "/bad") << "pts spn\n";
    EXPECT_EQ(avchd_run(tool + " clip '" + image + "' VX 7 '" + s.dir + "/bad'", &out), 1) << out;
    ASSERT_EQ(avchd_run(mtools + "mcopy -o x:/AVCHD/BDMV/CLIPINF/00007.CPI '" + clip + "'"), 0);
    EXPECT_EQ(avchd_file(clip), first) << "a refused clip changes nothing";
    EXPECT_EQ(avchd_run(tool + " clip '" + image + "' VX x7 '" + s.dir + "/ep'"), 2);
}

// Two recordings through the database set on an SD card: the next clip names, one title
// playlist with both play items, every navigation file read by bdcheck.py from a copy
// under its long name, the set loaded back, fsck clean; a shortened stream is reported; a
// third recording with --title makes a second title playlist.
// Each database command writes the mount's and the unmount's backup records; once the log
// is as long as the store's file allows, the command that made it so folds it, and the fold
// lands before the command ends: no part-written file is left and the log does not grow on.
TEST(AvchdTool, TheBackupStoresLogFoldsAcrossDatabaseCommands) {
    if (!avchd_has_tools()) GTEST_SKIP() << "mkfs.fat, mtools or fsck.fat missing (scripts/setup.sh)";
    AvchdScratch s;
    std::string image = s.dir + "/card.img";
    ASSERT_EQ(avchd_run("truncate -s 64M '" + image + "' && PATH=$PATH:/usr/sbin:/sbin mkfs.fat -F 32 '" + image + "'"), 0);
    std::string tool = "CAMERA_ROOT='" + s.dir + "/root' CAMERA_TIME=virtual " + camera_test_built(AVCHD_PATH);
    const std::string store = s.dir + "/root/nv/bkup.txt";
    std::string out;
    avchd_run(tool + " load '" + image + "' MMC", &out);
    const size_t first = avchd_file(store).size();
    ASSERT_GT(first, 0u) << out;
    for (int i = 0; i < 16; ++i) avchd_run(tool + " load '" + image + "' MMC", &out);
    const size_t last = avchd_file(store).size();
    EXPECT_LT(last, first + 8192) << "the log was folded in";
    EXPECT_NE(::access((store + ".fold").c_str(), F_OK), 0) << "no part-written fold";
    EXPECT_NE(::access((store + ".new").c_str(), F_OK), 0);
}

TEST(AvchdTool, TwoRecordingsMakeADatabaseThatLoadsAndReadsIndependently) {
    if (!avchd_has_tools() || avchd_run("command -v ffmpeg && command -v ffprobe && command -v python3") != 0)
        GTEST_SKIP() << "mkfs.fat, mtools, fsck.fat, ffmpeg or python3 missing (scripts/setup.sh)";
    AvchdScratch s;
    std::string image = s.dir + "/card.img", stream = s.dir + "/s.mts", rc = s.dir + "/rc";
    ASSERT_EQ(avchd_run("truncate -s 64M '" + image + "' && PATH=$PATH:/usr/sbin:/sbin mkfs.fat -F 32 '" + image + "'"), 0);
    ASSERT_EQ(avchd_run(avchd_recording_command(stream, 2, s.dir + "/ep")), 0);
    std::string tool = "CAMERA_ROOT='" + s.dir + "/root' CAMERA_TIME=virtual " + camera_test_built(AVCHD_PATH);
    std::string out;
    ASSERT_EQ(avchd_run(tool + " record '" + image + "' MMC '" + stream + "' '" + s.dir + "/ep'", &out), 0) << out;
    EXPECT_TRUE(has(out, "clip 00000")) << out;
    ASSERT_EQ(avchd_run(tool + " record '" + image + "' MMC '" + stream + "' '" + s.dir + "/ep'", &out), 0) << out;
    EXPECT_TRUE(has(out, "clip 00001")) << out;
    ASSERT_EQ(avchd_run(tool + " load '" + image + "' MMC", &out), 0) << out;
    EXPECT_TRUE(has(out, "index NOT_UPDATED\nplaylist 00000 NOT_UPDATED\nitem 0 00000 ")) << out;
    EXPECT_TRUE(has(out, "item 1 00001 ")) << out;
    EXPECT_TRUE(has(out, "mark 1 item 1 ")) << out;
    EXPECT_TRUE(has(out, "last clip 00001 ")) << out;
    EXPECT_TRUE(has(out, "mismatch 0")) << out;
    // The database commands keep the machine's RAM in memory: no RAM file is written below
    // the root.
    EXPECT_NE(::access((s.dir + "/root/sim/ram.bin").c_str(), F_OK), 0);
    EXPECT_EQ(avchd_run("PATH=$PATH:/usr/sbin:/sbin fsck.fat -n '" + image + "'", &out), 0) << out;
    // A chapter mark half a second into the second recording: between the two entry marks.
    std::string first;
    ASSERT_EQ(avchd_run(tool + " load '" + image + "' MMC | grep '^item 0'", &first), 0);
    unsigned in0 = 0, out0 = 0;
    ASSERT_EQ(std::sscanf(first.c_str(), "item 0 00000 %u %u", &in0, &out0), 2) << first;
    const double at = (out0 - in0) / 45000.0 + 0.5;
    ASSERT_EQ(avchd_run(tool + " edit '" + image + "' MMC mark " + std::to_string(at), &out), 0) << out;
    EXPECT_TRUE(has(out, "mark item 1 time ")) << out;
    ASSERT_EQ(avchd_run(tool + " load '" + image + "' MMC", &out), 0) << out;
    EXPECT_TRUE(has(out, "mark 2 item 1 time ")) << "three marks now: " << out;
    EXPECT_EQ(avchd_run(tool + " edit '" + image + "' MMC mark soon", &out), 2) << "not a time";
    EXPECT_EQ(avchd_run("PATH=$PATH:/usr/sbin:/sbin fsck.fat -n '" + image + "'", &out), 0) << out;
    // Opened as the camera opens a medium: complete metadata, nothing rebuilt or written;
    // the alignment unit follows the sector size.
    ASSERT_EQ(avchd_run(tool + " open '" + image + "' MMC 4096", &out), 0) << out;
    EXPECT_TRUE(has(out, "open 0x00000000\nmetadata 0x7 after checks 0x7\nmaker data kept\nrebuilt no\n")) << out;
    EXPECT_TRUE(has(out, "titles 1 clips 2 invalid clips 0 invalid playlists 0\n")) << out;
    EXPECT_TRUE(has(out, "alignment 12288 bytes 64 packets\n")) << out;
    EXPECT_FALSE(has(out, "written")) << out;
    ASSERT_EQ(avchd_run(tool + " open '" + image + "' MMC 512", &out), 0) << out;
    EXPECT_TRUE(has(out, "alignment 6144 bytes 32 packets\n")) << out;
    EXPECT_EQ(avchd_run(tool + " open '" + image + "' MMC 100", &out), 2) << "not a sector size";

    // The tree copied off the card under the long names, each file read independently.
    std::ofstream(rc) << "drive x: file=\"" << image << "\"\nmtools_skip_check=1\n";
    std::string mtools = "MTOOLSRC='" + rc + "' ", bdmv = "x:/PRIVATE/AVCHD/BDMV/", copy = s.dir + "/BDMV/";
    ASSERT_EQ(avchd_run("mkdir -p '" + copy + "PLAYLIST' '" + copy + "CLIPINF' && " + mtools + "mcopy -n " + bdmv +
                        "INDEX.BDM '" + copy + "index.bdmv' && " + mtools + "mcopy -n " + bdmv + "MOVIEOBJ.BDM '" +
                        copy + "MovieObject.bdmv' && " + mtools + "mcopy -n " + bdmv + "PLAYLIST/00000.MPL '" + copy +
                        "PLAYLIST/00000.mpls' && " + mtools + "mcopy -n " + bdmv + "CLIPINF/00000.CPI '" + copy +
                        "CLIPINF/00000.clpi' && " + mtools + "mcopy -n " + bdmv + "CLIPINF/00001.CPI '" + copy +
                        "CLIPINF/00001.clpi'",
                        &out),
              0)
        << out;
    std::string check = "python3 '" + camera_test_built(AVCHD_BDCHECK) + "' ";
    auto read = [&](const std::string& kind, const std::string& file, const std::string& summary) {
        std::string text;
        int status = avchd_run(check + kind + " '" + copy + file + "' | python3 -c \"import json,sys; "
                               "d=json.load(sys.stdin); print(" + summary + ")\"", &text);
        return status == 0 ? text : "failed: " + text;
    };
    EXPECT_EQ(read("index", "index.bdmv",
                   "d['first_playback']['id'], d['top_menu']['id'], [t['id'] for t in d['titles']], "
                   "[t['name'] for t in d['idex']['titles']], d['idex']['summaries']['clips']"),
              "0 2 [1] ['00000'] 2\n");
    EXPECT_EQ(read("mobj", "MovieObject.bdmv",
                   "';'.join(','.join(c['op'] + ':' + str(c['dst']) for c in o['commands']) for o in d['objects'])"),
              "JumpTitle:1,Break:0;PlayPL:0,Break:0;JumpTitle:1,Break:0\n");
    EXPECT_EQ(read("mpls", "PLAYLIST/00000.mpls",
                   "' '.join(i['clip'] + ':' + str(len(i['stn']['streams'])) for i in d['play_list']['play_items']), "
                   "len(d['marks']), d['plex']['makers_private_start'] > 0"),
              "00000:2 00001:2 3 True\n");
    for (const char* clip : {"CLIPINF/00000.clpi", "CLIPINF/00001.clpi"})
        EXPECT_EQ(read("clpi", clip, "d['src_packets'] * 192"), std::to_string(avchd_file(stream).size()) + "\n");
    // A disc reader's view of the same tree, with the streams under their long names too.
    if (avchd_run("command -v bd_info") == 0) {
        ASSERT_EQ(avchd_run("mkdir -p '" + copy + "STREAM' && " + mtools + "mcopy -n " + bdmv + "STREAM/00000.MTS '" +
                            copy + "STREAM/00000.m2ts' && " + mtools + "mcopy -n " + bdmv + "STREAM/00001.MTS '" +
                            copy + "STREAM/00001.m2ts'"),
                  0);
        ASSERT_EQ(avchd_run("bd_info '" + s.dir + "'", &out), 0) << out;
        EXPECT_TRUE(has(out, "HDMV titles         : 1")) << out;
        EXPECT_TRUE(has(out, "First Play supported: yes")) << out;
        EXPECT_TRUE(has(out, "Top menu supported  : yes")) << out;
    }

    // Chapters appended to the virtual title through the API, which writes the database.
    ASSERT_EQ(avchd_run(tool + " edit '" + image + "' MMC copy 2", &out), 0) << out;
    EXPECT_TRUE(has(out, "copied chapter 2 of 3: virtual chapters 1\n")) << out;
    ASSERT_EQ(avchd_run(tool + " edit '" + image + "' MMC copy 1", &out), 0) << out;
    EXPECT_TRUE(has(out, "copied chapter 1 of 3: virtual chapters 2\n")) << out;
    EXPECT_EQ(avchd_run(tool + " edit '" + image + "' MMC copy 4", &out), 1) << "no fourth chapter: " << out;
    EXPECT_EQ(avchd_run(tool + " edit '" + image + "' MMC copy 0", &out), 2) << "chapters count from 1";
    ASSERT_EQ(avchd_run(tool + " open '" + image + "' MMC 0", &out), 0) << out;
    EXPECT_TRUE(has(out, "titles 2 ")) << out;
    EXPECT_EQ(avchd_run("PATH=$PATH:/usr/sbin:/sbin fsck.fat -n '" + image + "'", &out), 0) << out;

    // The last stream cut short on the card: the load reports the mismatch.
    ASSERT_EQ(avchd_run("head -c 19200 '" + stream + "' > '" + s.dir + "/short' && " + mtools + "mcopy -o '" + s.dir +
                        "/short' " + bdmv + "STREAM/00001.MTS"),
              0);
    ASSERT_EQ(avchd_run(tool + " load '" + image + "' MMC", &out), 0) << out;
    EXPECT_TRUE(has(out, "File Length Mismatch") || has(out, "mismatch 1")) << out;
    EXPECT_TRUE(has(out, "mismatch 1")) << out;

    // A recording with --title starts a title playlist of its own, the one the card loads.
    ASSERT_EQ(avchd_run(tool + " record '" + image + "' MMC '" + stream + "' '" + s.dir + "/ep' --title", &out), 0)
        << out;
    EXPECT_TRUE(has(out, "clip 00002")) << out;
    ASSERT_EQ(avchd_run(tool + " load '" + image + "' MMC", &out), 0) << out;
    EXPECT_TRUE(has(out, "playlist 00001 NOT_UPDATED\nitem 0 00002 ")) << out;
    EXPECT_FALSE(has(out, "item 1 ")) << out;
    EXPECT_EQ(avchd_run("PATH=$PATH:/usr/sbin:/sbin fsck.fat -n '" + image + "'", &out), 0) << out;
}

// A 6-second recording with chapters at 2 s and 4 s, its middle chapter deleted: the stream
// file is divided at aligned entry points into a head and a tail under fresh names (the old
// file and its clip information gone), each clip declares its file's length, the playlist
// keeps the two outer parts, ffprobe plays both, a disc reader sees one title and fsck
// finds the card clean. A chapter starting in the last entry-point interval is refused and
// changes nothing.
TEST(AvchdTool, DeletingAChapterCutsItsStreamAtAlignedEntryPointsAndLeavesAReadableCard) {
    if (!avchd_has_tools() || avchd_run("command -v ffmpeg && command -v ffprobe && command -v python3") != 0)
        GTEST_SKIP() << "mkfs.fat, mtools, fsck.fat, ffmpeg or python3 missing (scripts/setup.sh)";
    AvchdScratch s;
    std::string image = s.dir + "/card.img", stream = s.dir + "/s.mts", rc = s.dir + "/rc";
    // 2 KiB clusters: the alignment unit (6144 bytes) is a whole number of them.
    ASSERT_EQ(avchd_run("truncate -s 256M '" + image + "' && PATH=$PATH:/usr/sbin:/sbin mkfs.fat -F 32 -s 4 '" + image +
                        "'"),
              0);
    ASSERT_EQ(avchd_run(avchd_recording_command(stream, 6, s.dir + "/ep")), 0);
    std::string tool = "CAMERA_ROOT='" + s.dir + "/root' CAMERA_TIME=virtual " + camera_test_built(AVCHD_PATH);
    std::string out;
    ASSERT_EQ(avchd_run(tool + " record '" + image + "' MMC '" + stream + "' '" + s.dir + "/ep'", &out), 0) << out;
    ASSERT_EQ(avchd_run(tool + " edit '" + image + "' MMC mark 2", &out), 0) << out;
    ASSERT_EQ(avchd_run(tool + " edit '" + image + "' MMC mark 4", &out), 0) << out;
    EXPECT_EQ(avchd_run(tool + " edit '" + image + "' MMC delete 0", &out), 2) << "chapters count from 1";
    EXPECT_EQ(avchd_run(tool + " edit '" + image + "' MMC delete 2 3", &out), 1) << "only two chapters from 2: " << out;
    ASSERT_EQ(avchd_run(tool + " edit '" + image + "' MMC delete 2", &out), 0) << out;
    EXPECT_TRUE(has(out, "deleted chapters 2-2 of 3: chapters 2\n")) << out;

    ASSERT_EQ(avchd_run(tool + " load '" + image + "' MMC", &out), 0) << out;
    unsigned in0 = 0, out0 = 0, in1 = 0, out1 = 0;
    const size_t at = out.find("item 0 ");
    ASSERT_NE(at, std::string::npos) << out;
    ASSERT_EQ(std::sscanf(out.c_str() + at, "item 0 00001 %u %u\nitem 1 00002 %u %u", &in0, &out0, &in1, &out1), 4)
        << "the head and the tail under fresh names: " << out;
    EXPECT_FALSE(has(out, "item 2 ")) << out;
    const double kept = (out0 - in0 + out1 - in1) / 45000.0;
    EXPECT_GE(kept, 3.4) << out;
    EXPECT_LE(kept, 4.6) << out;
    EXPECT_TRUE(has(out, "mark 1 item 1 time " + std::to_string(in1))) << "the third chapter starts the tail: " << out;
    EXPECT_TRUE(has(out, "mismatch 0")) << out;
    EXPECT_EQ(avchd_run("PATH=$PATH:/usr/sbin:/sbin fsck.fat -n '" + image + "'", &out), 0) << out;

    std::ofstream(rc) << "drive x: file=\"" << image << "\"\nmtools_skip_check=1\n";
    std::string mtools = "MTOOLSRC='" + rc + "' ", bdmv = "x:/PRIVATE/AVCHD/BDMV/", copy = s.dir + "/BDMV/";
    ASSERT_EQ(avchd_run(mtools + "mdir -b " + bdmv + "STREAM " + bdmv + "CLIPINF", &out), 0) << out;
    EXPECT_EQ(out, "X:/PRIVATE/AVCHD/BDMV/STREAM/00001.MTS\nX:/PRIVATE/AVCHD/BDMV/STREAM/00002.MTS\n"
                   "X:/PRIVATE/AVCHD/BDMV/CLIPINF/00001.CPI\nX:/PRIVATE/AVCHD/BDMV/CLIPINF/00002.CPI\n");
    ASSERT_EQ(avchd_run("mkdir -p '" + copy + "PLAYLIST' '" + copy + "CLIPINF' '" + copy + "STREAM' && " + mtools +
                        "mcopy -n " + bdmv + "INDEX.BDM '" + copy + "index.bdmv' && " + mtools + "mcopy -n " + bdmv +
                        "MOVIEOBJ.BDM '" + copy + "MovieObject.bdmv' && " + mtools + "mcopy -n " + bdmv +
                        "PLAYLIST/00000.MPL '" + copy + "PLAYLIST/00000.mpls'"),
              0);
    for (const char* clip : {"00001", "00002"})
        ASSERT_EQ(avchd_run(mtools + "mcopy -n " + bdmv + "CLIPINF/" + clip + ".CPI '" + copy + "CLIPINF/" + clip +
                            ".clpi' && " + mtools + "mcopy -n " + bdmv + "STREAM/" + clip + ".MTS '" + copy + "STREAM/" +
                            clip + ".m2ts'"),
                  0);
    const size_t head = avchd_file(copy + "STREAM/00001.m2ts").size(), tail = avchd_file(copy + "STREAM/00002.m2ts").size();
    EXPECT_EQ(head % 6144, 0u) << head;
    EXPECT_GT(head, 0u);
    EXPECT_GT(tail, 0u);
    EXPECT_LT(head + tail, avchd_file(stream).size()) << "the middle chapter's material is gone";
    std::string check = "python3 '" + camera_test_built(AVCHD_BDCHECK) + "' ";
    auto read = [&](const std::string& kind, const std::string& file, const std::string& summary) {
        std::string text;
        int status = avchd_run(check + kind + " '" + copy + file + "' | python3 -c \"import json,sys; "
                               "d=json.load(sys.stdin); print(" + summary + ")\"", &text);
        return status == 0 ? text : "failed: " + text;
    };
    EXPECT_EQ(read("clpi", "CLIPINF/00001.clpi", "d['src_packets'] * 192"), std::to_string(head) + "\n");
    EXPECT_EQ(read("clpi", "CLIPINF/00002.clpi", "d['src_packets'] * 192"), std::to_string(tail) + "\n");
    EXPECT_EQ(read("mpls", "PLAYLIST/00000.mpls",
                   "' '.join(i['clip'] for i in d['play_list']['play_items']), len(d['marks'])"),
              "00001 00002 2\n");
    for (const char* clip : {"00001", "00002"}) {
        ASSERT_EQ(avchd_run("ffprobe -v error -show_entries format=duration -of csv=p=0 '" + copy + "STREAM/" + clip +
                            ".m2ts'",
                            &out),
                  0)
            << clip << ": " << out;
        EXPECT_GT(std::atof(out.c_str()), 1.0) << clip << ": " << out;
    }
    if (avchd_run("command -v bd_info") == 0) {
        ASSERT_EQ(avchd_run("bd_info '" + s.dir + "'", &out), 0) << out;
        EXPECT_TRUE(has(out, "HDMV titles         : 1")) << out;
    }

    // A chapter starting a tenth of a second before the end lies in the tail's last
    // entry-point interval, one at the very end removes nothing: both refused before
    // anything changes.
    ASSERT_EQ(avchd_run(tool + " edit '" + image + "' MMC mark " + std::to_string(kept - 0.1), &out), 0) << out;
    ASSERT_EQ(avchd_run(tool + " edit '" + image + "' MMC mark 100", &out), 0) << out;
    std::string before;
    ASSERT_EQ(avchd_run(tool + " load '" + image + "' MMC", &before), 0) << before;
    EXPECT_TRUE(has(before, "mark 3 item 1 time " + std::to_string(out1))) << before;
    const std::string card = avchd_file(image);
    EXPECT_EQ(avchd_run(tool + " edit '" + image + "' MMC delete 3", &out), 1) << out;
    EXPECT_TRUE(has(out, "0xA0F20016")) << out;
    EXPECT_EQ(avchd_run(tool + " edit '" + image + "' MMC delete 4", &out), 1) << out;
    EXPECT_TRUE(has(out, "0xA0F2000B")) << out;
    ASSERT_EQ(avchd_run(tool + " load '" + image + "' MMC", &out), 0) << out;
    EXPECT_EQ(out, before);
    EXPECT_TRUE(avchd_file(image) == card) << "a refused deletion writes nothing";

    // The first chapter is the whole head clip: its files go, no new name is taken.
    ASSERT_EQ(avchd_run(tool + " edit '" + image + "' MMC delete 1", &out), 0) << out;
    EXPECT_TRUE(has(out, "deleted chapters 1-1 of 4: chapters 3\n")) << out;
    ASSERT_EQ(avchd_run(tool + " load '" + image + "' MMC", &out), 0) << out;
    EXPECT_TRUE(has(out, "item 0 00002 " + std::to_string(in1) + " " + std::to_string(out1) + "\n")) << out;
    EXPECT_FALSE(has(out, "item 1 ")) << out;
    ASSERT_EQ(avchd_run(mtools + "mdir -b " + bdmv + "STREAM " + bdmv + "CLIPINF", &out), 0) << out;
    EXPECT_EQ(out, "X:/PRIVATE/AVCHD/BDMV/STREAM/00002.MTS\nX:/PRIVATE/AVCHD/BDMV/CLIPINF/00002.CPI\n");
    EXPECT_EQ(avchd_run("PATH=$PATH:/usr/sbin:/sbin fsck.fat -n '" + image + "'", &out), 0) << out;
}
