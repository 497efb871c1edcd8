// avchd mux end to end: ffmpeg's H.264 and MPEG-2 streams with AC-3 split into elementary
// streams and frame lists, multiplexed, and the result read by ffprobe (the same packets
// per stream, the entry points at the key frames) and by the stream checker (packet
// layout, tables and their CRCs, clocks, continuity, audio lead, alignment, division).
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cmake/test_main.h"

namespace avchd_mux_test {

int mux_run(const std::string& cmd, std::string* out = nullptr) {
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

std::string mux_dir() {
    const char* tmp = getenv("TMPDIR");
    return std::string(tmp ? tmp : "/tmp") + "/avchd-mux-test-" + std::to_string(getpid());
}

class AvchdMux : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir = mux_dir();
        mux_run("rm -rf '" + dir + "' && mkdir -p '" + dir + "'");
        if (mux_run("command -v ffmpeg && command -v ffprobe && command -v python3") != 0) return;
        // 1080 lines at 30000/1001 with two B pictures and an I picture every 15, AC-3 stereo
        // at 256 kbit/s, as MPEG-TS; split into the elementary streams and their lists.
        const std::string tone = "-f lavfi -i sine=frequency=440:sample_rate=48000 ";
        const std::string src = "-f lavfi -i testsrc2=size=1920x1080:rate=30000/1001 ";
        const std::string audio = "-c:a ac3 -b:a 256k -ac 2 -f mpegts ";
        // Made once per build folder: every process of these suites starts from the same two.
        const std::string avc =
            camera_test_made("ffmpeg -v error -y " + src + tone + "-t 3 -c:v libx264 -preset ultrafast -g 15 -bf 2 -b:v 8M " +
                                 audio + "{out}",
                             ".ts");
        const std::string m2v = camera_test_made(
            "ffmpeg -v error -y " + src + tone + "-t 2 -c:v mpeg2video -g 15 -bf 2 -b:v 12M " + audio + "{out}", ".ts");
        ready = !avc.empty() && !m2v.empty() &&
                mux_run("cp '" + avc + "' '" + dir + "/avc.ts' && cp '" + m2v + "' '" + dir + "/m2v.ts'") == 0 &&
                Split("avc", "h264") && Split("m2v", "mpeg2video");
    }
    static void TearDownTestSuite() { mux_run("rm -rf '" + dir + "'"); }
    static bool Split(const std::string& name, const std::string& format) {
        const std::string probe = "ffprobe -v error -show_entries packet=pts,dts,size,flags -of csv=p=0 ";
        return mux_run("cd '" + dir + "' && ffmpeg -v error -y -i " + name + ".ts -map 0:v -c copy -f " + format + " " +
                       name + ".v -map 0:a -c copy -f ac3 " + name + ".a && " + probe + "-select_streams v " + name +
                       ".ts > " + name + ".v.frames && " + probe + "-select_streams a " + name + ".ts > " + name +
                       ".a.frames") == 0;
    }
    void SetUp() override {
        if (!ready) GTEST_SKIP() << "ffmpeg, ffprobe or python3 missing (scripts/setup.sh)";
    }
    // The packets of one stream as "pts,dts,size,flags" lines.
    static std::string Packets(const std::string& file, const char* stream) {
        std::string out;
        mux_run("ffprobe -v error -select_streams " + std::string(stream) +
                    " -show_entries packet=pts,dts,size,flags -of csv=p=0 '" + file + "' | grep -v '^$' | cut -d, -f1-4",
                &out);
        return out;
    }
    static std::string Mux(const std::string& name, const std::string& options, std::string* log) {
        const std::string out = dir + "/" + name + ".m2ts";
        EXPECT_EQ(mux_run(camera_test_built(AVCHD_PATH) + " mux '" + dir + "/" + name + ".v' '" + dir + "/" + name + ".a' '" +
                              out + "' " + options + " > '" + out + ".log'",
                          nullptr),
                  0);
        std::ifstream in(out + ".log");
        std::ostringstream all;
        all << in.rdbuf();
        *log = all.str();
        return out;
    }
    static std::string dir;
    static bool ready;
};
std::string AvchdMux::dir;
bool AvchdMux::ready = false;

TEST_F(AvchdMux, TheStreamCarriesTheSamePacketsAndItsEntryPointsAreTheKeyFrames) {
    std::string log;
    const std::string out = Mux("avc", "", &log);
    EXPECT_EQ(Packets(out, "v"), Packets(dir + "/avc.ts", "v"));
    EXPECT_EQ(Packets(out, "a"), Packets(dir + "/avc.ts", "a"));
    std::string check;
    EXPECT_EQ(mux_run("python3 '" + camera_test_built(AVCHD_TSCHECK) + "' '" + out + "' '" + out + ".log'", &check), 0) << check;
    // Each EP's intra picture: its source packet number and PTS are ffprobe's key frame's.
    std::string keys;
    mux_run("ffprobe -v error -select_streams v -show_entries packet=pos,pts,flags -of csv=p=0 '" + out +
                "' | grep K | cut -d, -f1-2",
            &keys);
    std::istringstream keyLines(keys);
    const CameraTestRegex ep("ep \\d+: startPtm \\d+ endPtm \\d+ intraPtm (\\d+) size (\\d+) firstRefEndAddressOffset \\d+ "
                             "firstVideoPacketOffset (\\d+)");
    unsigned long long spn = 0;
    int eps = 0;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);) {
        std::vector<std::string> m;
        if (!ep.search(line, &m)) continue;
        std::string key;
        ASSERT_TRUE(static_cast<bool>(std::getline(keyLines, key))) << "more EPs than key frames";
        const unsigned long long pts = std::stoull(key.substr(0, key.find(',')));
        const unsigned long long pos = std::stoull(key.substr(key.find(',') + 1));
        EXPECT_EQ(spn + std::stoull(m[3]), pos / 192) << line;
        EXPECT_EQ(std::stoull(m[1]), pts >> 1) << line;
        spn += std::stoull(m[2]);
        ++eps;
    }
    EXPECT_EQ(eps, 6);  // 90 pictures, an I picture every 15
    EXPECT_NE(log.find("last 1"), std::string::npos);
}

TEST_F(AvchdMux, DivisionPalGraphicsRoomAndMpeg2StreamsPassTheChecks) {
    const struct {
        const char* source;
        const char* options;
        const char* checks;
    } cases[] = {
        {"avc", "--divide 0x1600401", "--divide"},
        {"avc", "--pal --pg", "--pal --pg"},
        {"m2v", "", "--mpeg2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.source) + " " + c.options);
        std::string log;
        const std::string name = c.source;
        mux_run("cp '" + dir + "/" + name + ".v' '" + dir + "/case.v' && cp '" + dir + "/" + name + ".v.frames' '" +
                dir + "/case.v.frames' && cp '" + dir + "/" + name + ".a' '" + dir + "/case.a' && cp '" + dir + "/" +
                name + ".a.frames' '" + dir + "/case.a.frames'");
        const std::string out = Mux("case", c.options, &log);
        EXPECT_EQ(Packets(out, "v"), Packets(dir + "/" + name + ".ts", "v"));
        EXPECT_EQ(Packets(out, "a"), Packets(dir + "/" + name + ".ts", "a"));
        std::string check;
        EXPECT_EQ(mux_run("python3 '" + camera_test_built(AVCHD_TSCHECK) + "' '" + out + "' '" + out + ".log' " + c.checks, &check), 0) << check;
        // Whether a division point meets a PAT in the 50 slots before it (which becomes a null
        // packet) depends on how the feeds' units reach the multiplexer on the host (one core,
        // or a busy two, gives another layout than an idle machine): the check holds each
        // division point to the rule either way, and the count is not asked for.
    }
}

TEST_F(AvchdMux, AFrameListThatDisagreesWithItsStreamOrAnEmptyFrameIsRefused) {
    std::string out;
    const std::string v = dir + "/bad.v", a = dir + "/avc.a";
    mux_run("cp '" + dir + "/avc.v' '" + v + "'");
    mux_run("head -n -2 '" + dir + "/avc.v.frames' > '" + v + ".frames'");
    EXPECT_EQ(mux_run(camera_test_built(AVCHD_PATH) + " mux '" + v + "' '" + a + "' '" + dir + "/bad.m2ts'", &out), 1);
    EXPECT_NE(out.find("its frame list counts"), std::string::npos) << out;
    mux_run("(echo 1,1,0,K_; cat '" + dir + "/avc.v.frames') > '" + v + ".frames'");
    EXPECT_EQ(mux_run(camera_test_built(AVCHD_PATH) + " mux '" + v + "' '" + a + "' '" + dir + "/bad.m2ts'", &out), 1);
    EXPECT_NE(out.find("a frame of 0 bytes"), std::string::npos) << out;
    EXPECT_EQ(mux_run(camera_test_built(AVCHD_PATH) + " mux '" + v + "' '" + a + "' '" + dir + "/bad.m2ts' --divide x", &out),
              2);
}

// avchd menu: a disc-menu page of the first intra picture of each stream decodes to that
// picture's frame, lists the interactive-graphics stream beside it and is whole blocks of
// 1,024 source packets; an empty picture is refused.
TEST_F(AvchdMux, AMenuPageOfAnIntraPictureDecodesToItsFrame) {
    for (const char* name : {"avc", "m2v"}) {
        SCOPED_TRACE(name);
        const std::string picture = dir + "/" + name + ".ipic", page = dir + "/" + name + ".page.m2ts";
        ASSERT_EQ(mux_run("ffmpeg -v error -y -i '" + dir + "/" + name + ".ts' -map 0:v -frames:v 1 -c copy -f " +
                          (std::string(name) == "avc" ? "h264" : "mpeg2video") + " '" + picture + "'"),
                  0);
        std::string out;
        ASSERT_EQ(mux_run(camera_test_built(AVCHD_PATH) + " menu '" + picture + "' '" + page + "'", &out), 0) << out;
        EXPECT_NE(out.find("RUV size"), std::string::npos) << out;
        std::ifstream in(page, std::ios::binary | std::ios::ate);
        const auto bytes = static_cast<long long>(in.tellg());
        EXPECT_GT(bytes, 0);
        EXPECT_EQ(bytes % (1024 * 192), 0);
        std::string frames, original;
        mux_run("ffmpeg -v error -i '" + page + "' -map 0:v -f framemd5 - | grep -v '^#'", &frames);
        mux_run("ffmpeg -v error -i '" + picture + "' -f framemd5 - | grep -v '^#'", &original);
        EXPECT_EQ(std::count(frames.begin(), frames.end(), '\n'), 1) << frames;
        EXPECT_EQ(frames.substr(frames.rfind(',')), original.substr(original.rfind(','))) << frames << original;
        std::string streams;
        mux_run("ffprobe -v error -show_entries stream=id,codec_tag_string -of csv=p=0 '" + page + "'", &streams);
        EXPECT_NE(streams.find("0x1400"), std::string::npos) << "the graphics stream of type 0x91\n" << streams;
    }
    std::string out;
    mux_run(": > '" + dir + "/empty.ipic'");
    EXPECT_EQ(mux_run(camera_test_built(AVCHD_PATH) + " menu '" + dir + "/empty.ipic' '" + dir + "/empty.m2ts'", &out), 1);
    EXPECT_NE(out.find("not a picture"), std::string::npos) << out;
}

// avchd menu with a card: the menu-picture writer writes the page to the card's file through
// the file system, IG's PES packets in the room after the picture (the graphics PID's payload
// is IG byte for byte); the page decodes to the picture's frame and lists the graphics stream;
// without IG the page is written alone; an IG that is not whole PES packets, or none, is
// refused and nothing is written; the card stays clean.
TEST_F(AvchdMux, AMenuPageOnTheCardCarriesItsGraphicsAfterThePicture) {
    if (mux_run("PATH=$PATH:/usr/sbin:/sbin command -v mkfs.fat && command -v mcopy && PATH=$PATH:/usr/sbin:/sbin "
                "command -v fsck.fat") != 0)
        GTEST_SKIP() << "mkfs.fat, mtools or fsck.fat missing (scripts/setup.sh)";
    const std::string picture = dir + "/card.ipic", ig = dir + "/card.ig", image = dir + "/menu.img",
                      root = dir + "/menu-root";
    ASSERT_EQ(mux_run("ffmpeg -v error -y -i '" + dir + "/avc.ts' -map 0:v -frames:v 1 -c copy -f h264 '" + picture + "'"),
              0);
    // Three PES packets of 300, 40 and 184 bytes of data.
    ASSERT_EQ(mux_run("python3 -c \"import sys\nout=b''\nfor n,size in ((0,300),(1,40),(2,184)):\n"
                      "    data=bytes(((n*16+i+1)&255) for i in range(size))\n"
                      "    out+=bytes([0,0,1,0xBD])+(len(data)+3).to_bytes(2,'big')+bytes([0x81,0,0])+data\n"
                      "open(sys.argv[1],'wb').write(out)\" '" + ig + "'"),
              0);
    ASSERT_EQ(mux_run("truncate -s 64M '" + image + "' && PATH=$PATH:/usr/sbin:/sbin mkfs.fat -F 32 '" + image +
                      "' >/dev/null && mkdir -p '" + root + "'"),
              0);
    auto menu = [&](const std::string& args, std::string* out) {
        return mux_run("CAMERA_ROOT='" + root + "' CAMERA_TIME=virtual " + camera_test_built(AVCHD_PATH) + " menu '" +
                           image + "' VX " + args + " > '" + dir + "/menu.log' 2>&1; rc=$?; grep -v '^sys:' '" + dir +
                           "/menu.log'; exit $rc",
                       out);
    };
    std::string out;
    ASSERT_EQ(menu("'" + picture + "' '\\MENU.MTS' '" + ig + "'", &out), 0) << out;
    EXPECT_NE(out.find("pages 1 graphics 551 bytes in 5 packets"), std::string::npos) << out;
    const std::string page = dir + "/card-menu.m2ts";
    ASSERT_EQ(mux_run("mcopy -o -i '" + image + "' ::/MENU.MTS '" + page + "'"), 0);
    std::string frames, original, streams, graphics;
    mux_run("ffmpeg -v error -i '" + page + "' -map 0:v -f framemd5 - | grep -v '^#'", &frames);
    mux_run("ffmpeg -v error -i '" + picture + "' -f framemd5 - | grep -v '^#'", &original);
    EXPECT_EQ(std::count(frames.begin(), frames.end(), '\n'), 1) << frames;
    EXPECT_EQ(frames.substr(frames.rfind(',')), original.substr(original.rfind(','))) << frames << original;
    mux_run("ffprobe -v error -show_entries stream=id,codec_tag_string -of csv=p=0 '" + page + "'", &streams);
    EXPECT_NE(streams.find("0x1400"), std::string::npos) << streams;
    // The graphics PID's payload, packet by packet, against IG.
    ASSERT_EQ(mux_run("python3 -c \"import sys\nd=open(sys.argv[1],'rb').read()\ng=b''\n"
                      "for i in range(0,len(d),192):\n    p=d[i+4:i+192]\n"
                      "    if ((p[1]&31)<<8|p[2])!=0x1400: continue\n    at=4+(1+p[4] if p[3]&0x20 else 0)\n"
                      "    g+=p[at:] if p[3]&0x10 else b''\nprint(len(g), g==open(sys.argv[2],'rb').read())\" '" +
                          page + "' '" + ig + "'",
                      &graphics),
              0);
    EXPECT_EQ(graphics, "551 True\n");

    ASSERT_EQ(menu("'" + picture + "' '\\ALONE.MTS'", &out), 0) << out;
    EXPECT_NE(out.find("pages 1 graphics 0 bytes in 0 packets"), std::string::npos) << out;
    ASSERT_EQ(mux_run("mcopy -o -i '" + image + "' ::/ALONE.MTS '" + page + "'"), 0);
    mux_run("ffmpeg -v error -i '" + page + "' -map 0:v -f framemd5 - | grep -v '^#'", &frames);
    EXPECT_EQ(frames.substr(frames.rfind(',')), original.substr(original.rfind(','))) << frames;

    for (const std::string& bad : {picture, dir + "/none.ig"}) {
        EXPECT_EQ(menu("'" + picture + "' '\\BAD.MTS' '" + bad + "'", &out), 1) << bad;
        EXPECT_NE(out.find("not a readable stream of whole PES packets"), std::string::npos) << out;
    }
    std::string listing;
    mux_run("mdir -b -i '" + image + "' ::/", &listing);
    EXPECT_EQ(listing.find("BAD"), std::string::npos) << listing;
    std::string fsck;
    EXPECT_EQ(mux_run("PATH=$PATH:/usr/sbin:/sbin fsck.fat -n '" + image + "'", &fsck), 0) << fsck;
}

// The whole graph's recordings, each case in a process of its own (they take the longest).
class AvchdRec : public AvchdMux {};

// avchd rec: the whole graph records the same input onto a FAT32 card; the stream file is
// the multiplexer's stream byte for byte, each printed "SPN PTS" is a key frame's position
// and stamp as ffprobe reads them, and fsck finds the card clean.
TEST_F(AvchdRec, TheRecordingOnTheCardIsTheMultiplexersStreamWithItsEntryPoints) {
    if (mux_run("PATH=$PATH:/usr/sbin:/sbin command -v mkfs.fat && command -v mcopy && PATH=$PATH:/usr/sbin:/sbin "
                "command -v fsck.fat") != 0)
        GTEST_SKIP() << "mkfs.fat, mtools or fsck.fat missing (scripts/setup.sh)";
    std::string log;
    const std::string muxed = Mux("avc", "", &log);
    const std::string image = dir + "/rec.img", root = dir + "/root";
    ASSERT_EQ(mux_run("truncate -s 64M '" + image + "' && PATH=$PATH:/usr/sbin:/sbin mkfs.fat -F 32 '" + image + "'"), 0);
    std::string eps;
    ASSERT_EQ(mux_run("mkdir -p '" + root + "' && { CAMERA_ROOT='" + root + "' CAMERA_TIME=virtual " +
                          camera_test_built(AVCHD_PATH) + " rec '" + image + "' VX '" + dir + "/avc.v' '" + dir +
                          "/avc.a' 2>/dev/null; }",
                      &eps),
              0)
        << eps;
    ASSERT_EQ(mux_run("mcopy -o -i '" + image + "' ::/AVCHD/BDMV/STREAM/00000.MTS '" + dir + "/rec.m2ts' && cmp '" +
                      dir + "/rec.m2ts' '" + muxed + "'"),
              0)
        << "the stream file is the multiplexer's stream";
    std::string keys;
    mux_run("ffprobe -v error -select_streams v -show_entries packet=pos,pts,flags -of csv=p=0 '" + dir +
                "/rec.m2ts' | grep K | cut -d, -f1-2 | awk -F, '{print $2 / 192, $1}'",
            &keys);
    EXPECT_EQ(eps, keys);
    EXPECT_EQ(std::count(eps.begin(), eps.end(), '\n'), 6);
    std::string fsck;
    EXPECT_EQ(mux_run("PATH=$PATH:/usr/sbin:/sbin fsck.fat -n '" + image + "'", &fsck), 0) << fsck;

    // Divided: the recording goes on in the next files, which together are avchd mux
    // --divide's stream.
    const std::string divided = Mux("avc", "--divide 3000000", &log);
    ASSERT_EQ(mux_run("PATH=$PATH:/usr/sbin:/sbin mkfs.fat -F 32 '" + image + "'"), 0);
    ASSERT_EQ(mux_run("{ CAMERA_ROOT='" + root + "' CAMERA_TIME=virtual " + camera_test_built(AVCHD_PATH) + " rec '" +
                          image + "' VX '" + dir + "/avc.v' '" + dir + "/avc.a' --divide 3000000 2>/dev/null; }",
                      &eps),
              0)
        << eps;
    std::string files;
    mux_run("mdir -b -i '" + image + "' ::/AVCHD/BDMV/STREAM | sort", &files);
    EXPECT_NE(files.find("00001.MTS"), std::string::npos) << files;
    ASSERT_EQ(mux_run("cd '" + dir + "' && rm -f joined.m2ts && for f in $(mdir -b -i '" + image +
                      "' ::/AVCHD/BDMV/STREAM | sort); do mcopy -o -i '" + image +
                      "' \"$f\" part.m2ts && cat part.m2ts >> joined.m2ts; done && cmp joined.m2ts '" + divided + "'"),
              0)
        << files;
    EXPECT_EQ(mux_run("PATH=$PATH:/usr/sbin:/sbin fsck.fat -n '" + image + "'", &fsck), 0) << fsck;
}

// The MMC card keeps its database under "\PRIVATE": the recording's stream file is there,
// the same stream. On a card without room for the recording the writer stops with the
// write unit's code, the tool fails, and the card stays consistent.
TEST_F(AvchdRec, AnMmcCardRecordsUnderPrivateAndAFullCardStopsTheRecordingCleanly) {
    if (mux_run("PATH=$PATH:/usr/sbin:/sbin command -v mkfs.fat && command -v mcopy && PATH=$PATH:/usr/sbin:/sbin "
                "command -v fsck.fat") != 0)
        GTEST_SKIP() << "mkfs.fat, mtools or fsck.fat missing (scripts/setup.sh)";
    std::string log;
    const std::string muxed = dir + "/ref-mmc.m2ts";
    ASSERT_EQ(mux_run("mv '" + Mux("avc", "", &log) + "' '" + muxed + "'"), 0);
    const std::string image = dir + "/mmc.img", root = dir + "/mmc-root";
    const std::string rec = "CAMERA_ROOT='" + root + "' CAMERA_TIME=virtual " + camera_test_built(AVCHD_PATH) + " rec '" +
                            image + "' ";
    ASSERT_EQ(mux_run("mkdir -p '" + root + "' && truncate -s 64M '" + image + "' && PATH=$PATH:/usr/sbin:/sbin mkfs.fat -F 32 '" +
                      image + "'"),
              0);
    std::string out;
    ASSERT_EQ(mux_run(rec + "MMC '" + dir + "/avc.v' '" + dir + "/avc.a' 2>/dev/null", &out), 0) << out;
    EXPECT_EQ(mux_run("mcopy -o -i '" + image + "' ::/PRIVATE/AVCHD/BDMV/STREAM/00000.MTS '" + dir + "/mmc.m2ts' && cmp '" +
                      dir + "/mmc.m2ts' '" + muxed + "'"),
              0);
    EXPECT_EQ(mux_run("PATH=$PATH:/usr/sbin:/sbin fsck.fat -n '" + image + "'", &out), 0) << out;

    // 40 MiB with 36 MiB taken: about 2.5 MB left for a 4.2 MB stream.
    ASSERT_EQ(mux_run("rm -f '" + image + "' && truncate -s 40M '" + image + "' && PATH=$PATH:/usr/sbin:/sbin mkfs.fat -F 32 '" +
                      image + "' && head -c 37748736 /dev/zero > '" + dir + "/big.bin' && mcopy -i '" + image + "' '" +
                      dir + "/big.bin' ::/BIG.BIN && rm -f '" + dir + "/big.bin'"),
              0);
    EXPECT_EQ(mux_run(rec + "VX '" + dir + "/avc.v' '" + dir + "/avc.a' 2>&1 | grep -v '^sys:'", &out), 0);
    EXPECT_NE(out.find("writer 0x56000309"), std::string::npos) << out;
    EXPECT_NE(mux_run(rec + "VX '" + dir + "/avc.v' '" + dir + "/avc.a' >/dev/null 2>&1"), 0);
    EXPECT_EQ(mux_run("PATH=$PATH:/usr/sbin:/sbin fsck.fat -n '" + image + "'", &out), 0) << out;
    mux_run("rm -rf '" + image + "' '" + root + "'");
}

// Eight recordings side by side, each on its own card, load the machine as a busy CI host
// does: every stream file still ends with the recording's last unit (its writer was once
// handed the last unit before the multiplexer had committed the unit's padding, and the
// file lost it while the recording reported its end), plain and divided.
TEST_F(AvchdRec, EveryRecordingKeepsItsLastUnitWhenEightRunSideBySide) {
    if (mux_run("PATH=$PATH:/usr/sbin:/sbin command -v mkfs.fat && command -v mcopy") != 0)
        GTEST_SKIP() << "mkfs.fat or mtools missing (scripts/setup.sh)";
    std::string log;
    const std::string plain = dir + "/ref-plain.m2ts", divided = dir + "/ref-divided.m2ts";
    ASSERT_EQ(mux_run("mv '" + Mux("avc", "", &log) + "' '" + plain + "'"), 0);
    ASSERT_EQ(mux_run("mv '" + Mux("avc", "--divide 0x1700000", &log) + "' '" + divided + "'"), 0);
    for (const char* options : {"", "--divide 0x1700000"}) {
        SCOPED_TRACE(options);
        const std::string expected = *options != 0 ? divided : plain;
        std::string script = "cd '" + dir + "' && export PATH=$PATH:/usr/sbin:/sbin && for i in 1 2 3 4 5 6 7 8; do (" +
                             "rm -rf side$i && mkdir -p side$i/root && truncate -s 64M side$i/card.img && " +
                             "mkfs.fat -F 32 side$i/card.img >/dev/null && CAMERA_ROOT=$PWD/side$i/root " +
                             "CAMERA_TIME=virtual " + camera_test_built(AVCHD_PATH) +
                             " rec side$i/card.img VX avc.v avc.a " + options +
                             " >side$i/eps 2>side$i/err; echo $? >side$i/rc) & done; wait";
        ASSERT_EQ(mux_run(script), 0);
        for (int i = 1; i <= 8; ++i) {
            const std::string side = dir + "/side" + std::to_string(i);
            std::string rc, joined;
            mux_run("cat '" + side + "/rc' '" + side + "/err'", &rc);
            EXPECT_EQ(rc.substr(0, 2), "0\n") << "recording " << i << ": " << rc;
            EXPECT_EQ(mux_run("cd '" + side + "' && rm -f joined.m2ts && for f in $(mdir -b -i card.img " +
                                  "::/AVCHD/BDMV/STREAM | sort); do mcopy -o -i card.img \"$f\" part.m2ts && cat " +
                                  "part.m2ts >> joined.m2ts; done && cmp joined.m2ts '" + expected + "'",
                              &joined),
                      0)
                << "recording " << i << ": " << joined;
        }
        mux_run("rm -rf '" + dir + "'/side*");
    }
}

// avchd play: the reader's units of a card's stream file through the demultiplexer to the
// decoder's rings. The video that reaches them is ffmpeg's extraction byte for byte, the
// audio ffmpeg's from the first PES packet at or after the first picture (a packet whose
// time is earlier goes whole); the I pictures alone with --ionly; ffmpeg's own H.264 and
// MPEG-2 streams, and a stream that avchd rec recorded with the entry points it printed.
class AvchdPlay : public AvchdMux {
protected:
    void SetUp() override {
        AvchdMux::SetUp();
        if (IsSkipped()) return;
        if (mux_run("PATH=$PATH:/usr/sbin:/sbin command -v mkfs.fat && command -v mcopy") != 0)
            GTEST_SKIP() << "mkfs.fat or mtools missing (scripts/setup.sh)";
        image = dir + "/play.img";
        root = dir + "/play-root";
        ASSERT_EQ(mux_run("rm -rf '" + root + "' && mkdir -p '" + root + "' && rm -f '" + image + "' && truncate -s 64M '" +
                          image + "' && PATH=$PATH:/usr/sbin:/sbin mkfs.fat -F 32 '" + image + "'"),
                  0);
    }
    void TearDown() override { mux_run("rm -rf '" + image + "' '" + root + "' '" + dir + "'/played.*"); }
    // Remuxed as the camera's streams are (192-byte packets, video 0x1011, audio 0x1100),
    // put at STREAM\NNNNN.MTS; its key frames as "SPN PTS" lines in FILE.ep.
    void Put(const std::string& name, const char* number) {
        ASSERT_EQ(mux_run("cd '" + dir + "' && ffmpeg -v error -y -i " + name + ".ts -c copy -f mpegts -mpegts_m2ts_mode 1 " +
                          name + ".m2ts && { mmd -i '" + image + "' ::/AVCHD ::/AVCHD/BDMV ::/AVCHD/BDMV/STREAM " +
                          "2>/dev/null; true; } && mcopy -o -i '" + image + "' " + name + ".m2ts ::/AVCHD/BDMV/STREAM/" + number +
                          ".MTS && ffprobe -v error -select_streams v -show_entries packet=pos,pts,flags -of csv=p=0 " +
                          name + ".m2ts | grep K | awk -F, '{print $2 / 192, $1}' > " + name + ".ep"),
                  0);
    }
    // Plays STREAM\NNNNN.MTS into played.v and played.a; the tool's exit status.
    int Play(const char* number, const std::string& eps, const std::string& options, std::string* out) {
        return mux_run("CAMERA_ROOT='" + root + "' CAMERA_TIME=virtual " + camera_test_built(AVCHD_PATH) + " play '" + image +
                           "' VX '\\AVCHD\\BDMV\\STREAM\\" + number + ".MTS' '" + eps + "' '" + dir + "/played.v' '" + dir +
                           "/played.a' " + options + " > '" + dir + "/played.log' 2>&1; rc=$?; grep -v '^sys:' '" + dir +
                           "/played.log'; exit $rc",
                       out);
    }
    // The audio ffmpeg extracts from TS, less its PES packets (ffprobe's packets with a
    // position start one; its columns are pts, size, pos) that begin before PTS `first`.
    bool AudioFrom(const std::string& ts, const std::string& extracted, const std::string& first) {
        return mux_run("cd '" + dir + "' && ffprobe -v error -select_streams a -show_entries packet=pts,pos,size -of csv=p=0 " +
                       ts + " | python3 -c \"import sys\nskip=0\ndrop=False\nfor l in sys.stdin:\n f=l.strip().split(',')\n"
                       " if len(f)<3 or not f[0]: continue\n if f[2]!='N/A': drop=int(f[0])<" + first + "\n"
                       " if not drop: break\n skip+=int(f[1])\nprint(skip)\" > skip && tail -c +$(( $(cat skip) + 1 )) " +
                       extracted + " | cmp - played.a") == 0;
    }
    std::string image, root;
};

TEST_F(AvchdPlay, FfmpegsStreamsReachTheDecoderAsFfmpegExtractsThem) {
    ASSERT_NO_FATAL_FAILURE(Put("avc", "00000"));
    ASSERT_NO_FATAL_FAILURE(Put("m2v", "00001"));
    std::string out;
    ASSERT_EQ(Play("00000", dir + "/avc.ep", "", &out), 0) << out;
    EXPECT_NE(out.find("units 6 pictures 90"), std::string::npos) << out;
    ASSERT_EQ(mux_run("cd '" + dir + "' && ffmpeg -v error -y -i avc.m2ts -map 0:v -c copy -f h264 ff.v -map 0:a -c copy -f "
                      "ac3 ff.a && cmp ff.v played.v"),
              0);
    std::string first;
    mux_run("head -1 '" + dir + "/avc.ep' | cut -d' ' -f2 | tr -d '\\n'", &first);
    EXPECT_TRUE(AudioFrom("avc.m2ts", "ff.a", first));

    // The intra pictures alone: ffmpeg's key packets, cut from its extraction by their sizes.
    ASSERT_EQ(Play("00000", dir + "/avc.ep", "--ionly", &out), 0) << out;
    EXPECT_NE(out.find("pictures 6 audio 0"), std::string::npos) << out;
    EXPECT_EQ(mux_run("cd '" + dir + "' && ffprobe -v error -select_streams v -show_entries packet=size,flags -of csv=p=0 "
                      "avc.m2ts | python3 -c \"import sys\ndata=open('ff.v','rb').read()\nat=0\nout=b''\nfor l in "
                      "sys.stdin:\n f=l.strip().split(',')\n if len(f)<2 or not f[0]: continue\n n=int(f[0])\n if 'K' in "
                      "f[1]: out+=data[at:at+n]\n at+=n\nopen('keys.v','wb').write(out)\" && cmp keys.v played.v && test ! "
                      "-s played.a"),
              0);

    ASSERT_EQ(Play("00001", dir + "/m2v.ep", "", &out), 0) << out;
    ASSERT_EQ(mux_run("cd '" + dir + "' && ffmpeg -v error -y -i m2v.m2ts -map 0:v -c copy -f mpeg2video ffm.v -map 0:a "
                      "-c copy -f ac3 ffm.a && cmp ffm.v played.v"),
              0);
    mux_run("head -1 '" + dir + "/m2v.ep' | cut -d' ' -f2 | tr -d '\\n'", &first);
    EXPECT_TRUE(AudioFrom("m2v.m2ts", "ffm.a", first));

    // An entry point list that is no list, a clip that is not on the card.
    ASSERT_EQ(mux_run("echo 'twelve' > '" + dir + "/bad.ep'"), 0);
    EXPECT_EQ(Play("00000", dir + "/bad.ep", "", &out), 1);
    EXPECT_NE(out.find("no entry point list (line 1)"), std::string::npos) << out;
    EXPECT_EQ(Play("00007", dir + "/avc.ep", "", &out), 1);
    EXPECT_NE(out.find("cannot be read on the card"), std::string::npos) << out;
}

TEST_F(AvchdPlay, AStreamAvchdRecRecordedPlaysBackAsItsInput) {
    std::string eps;
    ASSERT_EQ(mux_run("{ CAMERA_ROOT='" + root + "' CAMERA_TIME=virtual " + camera_test_built(AVCHD_PATH) + " rec '" +
                          image + "' VX '" + dir + "/avc.v' '" + dir + "/avc.a' 2>/dev/null > '" + dir + "/rec.ep'; }",
                      &eps),
              0)
        << eps;
    std::string out;
    ASSERT_EQ(Play("00000", dir + "/rec.ep", "", &out), 0) << out;
    EXPECT_EQ(mux_run("cmp '" + dir + "/avc.v' '" + dir + "/played.v'"), 0);
    // One AC-3 frame a PES packet: the frames before the first picture go, one by one.
    std::string first;
    mux_run("head -1 '" + dir + "/rec.ep' | cut -d' ' -f2 | tr -d '\\n'", &first);
    EXPECT_EQ(mux_run("cd '" + dir + "' && skip=$(awk -F, -v p=" + first +
                      " '$1 != \"\" && $1 < p {s += $3} END {print s + 0}' avc.a.frames) && test $skip -gt 0 && tail -c "
                      "+$((skip + 1)) avc.a | cmp - played.a"),
              0);
}

// avchd ipic: the index reader and demultiplexer show entry point N of a card's stream. The
// picture that reaches the decoder decodes to one frame, the N-th key frame of the original
// as ffmpeg decodes it; an entry point past the list is refused.
TEST_F(AvchdPlay, AThumbnailIsTheKeyFrameOfItsEntryPoint) {
    ASSERT_NO_FATAL_FAILURE(Put("avc", "00000"));
    const std::string md5 = " -f framemd5 - | grep -v '^#' | cut -d, -f6 | tr -d ' '";
    std::string keys;
    ASSERT_EQ(mux_run("cd '" + dir + "' && ffmpeg -v error -i avc.m2ts -map 0:v -vf 'select=eq(pict_type\\,I)' "
                      "-fps_mode passthrough" + md5, &keys),
              0);
    std::vector<std::string> key;
    std::istringstream lines(keys);
    for (std::string line; std::getline(lines, line);)
        if (!line.empty()) key.push_back(line);
    ASSERT_EQ(key.size(), 6u) << keys;
    auto ipic = [&](unsigned n, std::string* out) {
        return mux_run("CAMERA_ROOT='" + root + "' CAMERA_TIME=virtual " + camera_test_built(AVCHD_PATH) + " ipic '" +
                           image + "' VX '\\AVCHD\\BDMV\\STREAM\\00000.MTS' '" + dir + "/avc.ep' " + std::to_string(n) +
                           " '" + dir + "/played.v' > '" + dir + "/played.log' 2>&1; rc=$?; grep -v '^sys:' '" + dir +
                           "/played.log'; exit $rc",
                       out);
    };
    for (unsigned n : {0u, 3u, 5u}) {
        SCOPED_TRACE(n);
        std::string out;
        ASSERT_EQ(ipic(n, &out), 0) << out;
        EXPECT_NE(out.find("pictures 1 entry points 1 au 1 "), std::string::npos) << out;
        std::string frames;
        ASSERT_EQ(mux_run("cd '" + dir + "' && ffmpeg -v error -i played.v" + md5, &frames), 0);
        EXPECT_EQ(frames, key[n] + "\n") << "one frame, the key frame's";
    }
    std::string out;
    EXPECT_EQ(ipic(6, &out), 1);
    EXPECT_NE(out.find("none numbered 6"), std::string::npos) << out;
}

}  // namespace avchd_mux_test
