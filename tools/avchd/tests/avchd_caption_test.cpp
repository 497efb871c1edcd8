// avchd rec --pg end to end: the writer asks the card's database for each entry point's
// date caption and puts it into the graphics room after the intra picture; ffprobe finds the
// presentation-graphics stream and its five packets an entry point with their time stamps,
// ffmpeg's overlay of it changes the picture inside the caption's window only, and the
// clip and play item list the stream.
#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cmake/test_main.h"

namespace avchd_caption_test {

int run(const std::string& cmd, std::string* out = nullptr) {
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

std::vector<std::vector<long long>> csv_rows(const std::string& text) {
    std::vector<std::vector<long long>> rows;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (line.empty()) continue;
        std::vector<long long> row;
        std::istringstream fields(line);
        for (std::string f; std::getline(fields, f, ',');) row.push_back(f.empty() ? -1 : std::stoll(f));
        rows.push_back(row);
    }
    return rows;
}

class AvchdCaption : public ::testing::Test {
protected:
    void SetUp() override {
        const char* tmp = getenv("TMPDIR");
        dir = std::string(tmp ? tmp : "/tmp") + "/avchd-caption-test-" + std::to_string(getpid());
        run("rm -rf '" + dir + "' && mkdir -p '" + dir + "/root'");
        if (run("command -v ffmpeg && command -v ffprobe && command -v python3 && command -v mcopy && "
                "PATH=$PATH:/usr/sbin:/sbin command -v mkfs.fat && PATH=$PATH:/usr/sbin:/sbin command -v fsck.fat") != 0)
            GTEST_SKIP() << "ffmpeg, python3, mtools or the FAT tools missing (scripts/setup.sh)";
        // Two seconds of 1080 lines at 30000/1001, an I picture every 15, AC-3 stereo.
        const std::string probe = "ffprobe -v error -show_entries packet=pts,dts,size,flags -of csv=p=0 ";
        // The source stream is made once per build folder and copied by each case.
        const std::string made = camera_test_made(
            "ffmpeg -v error -y -f lavfi -i testsrc2=size=1920x1080:rate=30000/1001 "
            "-f lavfi -i sine=frequency=440:sample_rate=48000 -t 2 -c:v libx264 -preset ultrafast -g 15 "
            "-bf 2 -b:v 8M -c:a ac3 -b:a 256k -ac 2 -f mpegts {out}",
            ".ts");
        ASSERT_FALSE(made.empty());
        ASSERT_EQ(run("cd '" + dir + "' && cp '" + made + "' src.ts && ffmpeg -v error -y -i src.ts "
                      "-map 0:v -c copy -f h264 src.v -map 0:a -c copy -f ac3 src.a && " +
                      probe + "-select_streams v src.ts > src.v.frames && " + probe +
                      "-select_streams a src.ts > src.a.frames"),
                  0);
    }
    void TearDown() override { run("rm -rf '" + dir + "'"); }
    std::string dir;
};


TEST_F(AvchdCaption, EachEntryPointCarriesTheDatabasesDateCaption) {
    const std::string image = dir + "/rec.img";
    ASSERT_EQ(run("truncate -s 64M '" + image + "' && PATH=$PATH:/usr/sbin:/sbin mkfs.fat -F 32 '" + image + "'"), 0);
    std::string eps;
    ASSERT_EQ(run("{ CAMERA_ROOT='" + dir + "/root' CAMERA_TIME=virtual " + camera_test_built(AVCHD_PATH) + " rec '" +
                      image + "' VX '" + dir + "/src.v' '" + dir + "/src.a' --pg 2>/dev/null; }",
                  &eps),
              0)
        << eps;
    const std::string stream = dir + "/rec.m2ts";
    ASSERT_EQ(run("mcopy -o -i '" + image + "' ::/AVCHD/BDMV/STREAM/00000.MTS '" + stream + "'"), 0);
    std::string streams;
    run("ffprobe -v error -show_entries stream=codec_name,id -of csv=p=0 '" + stream + "'", &streams);
    EXPECT_NE(streams.find("hdmv_pgs_subtitle,0x1200"), std::string::npos) << streams;

    // Five packets an entry point: composition at the key frame's stamp T and decoded 5923
    // ticks before it, window 91 before T, palette, object and end once the text is drawn.
    std::string keys, captions;
    run("ffprobe -v error -select_streams v -show_entries packet=pts,flags -of csv=p=0 '" + stream +
            "' | grep K | cut -d, -f1",
        &keys);
    run("ffprobe -v error -select_streams s -show_entries packet=pts,dts -of csv=p=0 '" + stream + "'", &captions);
    const auto keyRows = csv_rows(keys);
    const auto rows = csv_rows(captions);
    ASSERT_EQ(keyRows.size(), 4u) << keys;
    ASSERT_EQ(rows.size(), 5 * keyRows.size()) << captions;
    for (size_t k = 0; k < keyRows.size(); ++k) {
        SCOPED_TRACE(k);
        const long long t = keyRows[k][0];
        const long long drawn = rows[5 * k + 3][0];
        EXPECT_EQ(rows[5 * k][0], t);
        EXPECT_EQ(rows[5 * k][1], t - 5923);
        EXPECT_EQ(rows[5 * k + 1][0], t - 91);
        EXPECT_EQ(rows[5 * k + 1][1], t - 5923);
        EXPECT_EQ(rows[5 * k + 2][0], t - 5923);
        EXPECT_EQ(rows[5 * k + 3][1], t - 5923);
        EXPECT_GT(drawn, t - 5923) << "a text takes its decode time";
        EXPECT_LE(drawn, t - 5923 + 175);
        EXPECT_EQ(rows[5 * k + 4][0], drawn);
    }

    // The caption over the picture: the frame at one second with and without it, as gray
    // bytes; they differ inside the window (896, 900, 896 x 36) and nowhere else.
    ASSERT_EQ(run("cd '" + dir + "' && ffmpeg -v error -y -i rec.m2ts -filter_complex '[0:v][0:s]overlay[v]' -map '[v]' "
                  "-ss 1 -frames:v 1 -pix_fmt gray -f rawvideo with.gray && ffmpeg -v error -y -i rec.m2ts -map 0:v "
                  "-ss 1 -frames:v 1 -pix_fmt gray -f rawvideo without.gray"),
              0);
    std::string compare;
    ASSERT_EQ(run("cd '" + dir + "' && python3 -c \"\nw=open('with.gray','rb').read()\no=open('without.gray','rb')"
                  ".read()\ninside=outside=0\nfor y in range(1080):\n    for x in range(0,1920):\n"
                  "        if w[y*1920+x]!=o[y*1920+x]:\n"
                  "            if 896<=x<1792 and 900<=y<936: inside+=1\n            else: outside+=1\n"
                  "print(len(w), inside, outside)\"",
                  &compare),
              0)
        << compare;
    std::istringstream counts(compare);
    long long bytes = 0, inside = 0, outside = 0;
    counts >> bytes >> inside >> outside;
    EXPECT_EQ(bytes, 1920 * 1080) << compare;
    EXPECT_GT(inside, 896 * 36 / 4) << "the caption's box and text are drawn: " << compare;
    EXPECT_EQ(outside, 0) << compare;
    // The clip and its play item list the graphics stream beside the video and audio.
    std::string listed;
    ASSERT_EQ(run("cd '" + dir + "' && mcopy -o -i '" + image + "' ::/AVCHD/BDMV/CLIPINF/00000.CPI c.cpi && mcopy -o -i '" +
                      image + "' ::/AVCHD/BDMV/PLAYLIST/00000.MPL p.mpl && python3 '" + camera_test_built(AVCHD_BDCHECK) +
                      "' clpi c.cpi | python3 -c \"import json,sys; d=json.load(sys.stdin); print([(s['pid'], "
                      "s['coding_type']) for s in d['program_info']['programs'][0]['streams']])\" && python3 '" +
                      camera_test_built(AVCHD_BDCHECK) +
                      "' mpls p.mpl | python3 -c \"import json,sys; d=json.load(sys.stdin); print([(s['kind'], s['pid'], "
                      "s.get('language')) for s in d['play_list']['play_items'][0]['stn']['streams']])\"",
                  &listed),
              0)
        << listed;
    EXPECT_EQ(listed, "[(4113, 27), (4352, 129), (4608, 144)]\n[('video', 4113, None), ('audio', 4352, 'und'), "
                      "('pg', 4608, 'und')]\n");
    std::string fsck;
    EXPECT_EQ(run("PATH=$PATH:/usr/sbin:/sbin fsck.fat -n '" + image + "'", &fsck), 0) << fsck;
}

}  // namespace avchd_caption_test
