// avchd finalize end to end: a card of recordings from mkfs.fat finalized by the tool with a
// menu (the menu-page multiplexer and the menu-picture writer over the card's database) and
// without one, read back with mtools, fsck.fat, bdcheck, ffmpeg and bd_info.
#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "cmake/test_main.h"

namespace avchd_finalize_test {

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

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class AvchdFinalize : public ::testing::Test {
protected:
    void SetUp() override {
        const char* tmp = getenv("TMPDIR");
        dir = std::string(tmp ? tmp : "/tmp") + "/avchd-finalize-test-" + std::to_string(getpid());
        run("rm -rf '" + dir + "' && mkdir -p '" + dir + "/root'");
        if (run("command -v ffmpeg && command -v ffprobe && command -v python3 && command -v mcopy && "
                "PATH=$PATH:/usr/sbin:/sbin command -v mkfs.fat && PATH=$PATH:/usr/sbin:/sbin command -v fsck.fat") != 0)
            GTEST_SKIP() << "ffmpeg, python3, mtools or the FAT tools missing (scripts/setup.sh)";
        tool = "CAMERA_ROOT='" + dir + "/root' CAMERA_TIME=virtual " + camera_test_built(AVCHD_PATH);
        // A two-second recording with its key frames, and one 1440 x 1080 intra picture, made
        // once per build folder and copied by each case.
        const std::string stream = camera_test_made(
            "ffmpeg -v error -y -f lavfi -i testsrc=size=320x240:rate=25 -f lavfi -i sine=frequency=440 -t 2 "
            "-c:v libx264 -g 10 -c:a ac3 -streamid 0:0x1011 -streamid 1:0x1100 -f mpegts -mpegts_m2ts_mode 1 {out}",
            ".mts");
        const std::string page = camera_test_made(
            "ffmpeg -v error -y -f lavfi -i testsrc=size=1440x1080:rate=30000/1001 -frames:v 1 -c:v libx264 "
            "-pix_fmt yuv420p -f h264 {out}",
            ".264");
        ASSERT_FALSE(stream.empty());
        ASSERT_FALSE(page.empty());
        ASSERT_EQ(run("cd '" + dir + "' && cp '" + stream + "' s.mts && ffprobe -v error -select_streams v -show_packets "
                      "-show_entries packet=pts,pos,flags -of csv=p=0 s.mts | awk -F, '$3 ~ /^K/ {print $1, "
                      "int($2/192), 100}' > ep && cp '" + page + "' page.264"),
                  0);
    }
    void TearDown() override { run("rm -rf '" + dir + "'"); }
    // A fresh FAT32 card with `recordings` recordings of the stream.
    std::string Card(const std::string& name, int recordings) {
        const std::string image = dir + "/" + name;
        EXPECT_EQ(run("truncate -s 64M '" + image + "' && PATH=$PATH:/usr/sbin:/sbin mkfs.fat -F 32 '" + image + "'"), 0);
        for (int i = 0; i < recordings; ++i) {
            std::string out;
            EXPECT_EQ(run(tool + " record '" + image + "' MMC '" + dir + "/s.mts' '" + dir + "/ep'", &out), 0) << out;
        }
        return image;
    }
    // The card's BDMV tree copied into `into` under the long names a disc reader looks for.
    int Disc(const std::string& image, const std::string& into, std::string* out) {
        std::ofstream(dir + "/rc") << "drive x: file=\"" << image << "\"\nmtools_skip_check=1\n";
        return run("mkdir -p '" + into + "' && cd '" + into + "' && MTOOLSRC='" + dir +
                       "/rc' mcopy -s -n x:/PRIVATE/AVCHD/BDMV . && for d in BDMV BDMV/BACKUP; do [ -d $d ] || "
                       "continue; ( cd $d && mv INDEX.BDM index.bdmv && mv MOVIEOBJ.BDM MovieObject.bdmv && for f in "
                       "PLAYLIST/*.MPL; do mv \"$f\" \"${f%.MPL}.mpls\"; done && for f in CLIPINF/*.CPI; do mv "
                       "\"$f\" \"${f%.CPI}.clpi\"; done && for f in STREAM/*.MTS; do [ -e \"$f\" ] && mv \"$f\" "
                       "\"${f%.MTS}.m2ts\"; done; true ) || exit 1; done",
                   out);
    }
    // bdcheck's reading of a file as one line of `summary` (Python over d).
    std::string Read(const std::string& kind, const std::string& file, const std::string& summary) {
        std::string text;
        const int status = run("python3 '" + camera_test_built(AVCHD_BDCHECK) + "' " + kind + " '" + file +
                                   "' | python3 -c \"import json,sys; d=json.load(sys.stdin); print(" + summary + ")\"",
                               &text);
        return status == 0 ? text : "failed: " + text;
    }
    std::string dir, tool;
};


// Seven recordings make a menu of two pages: the tool finalizes the card with the page
// picture through the writer. The card is clean; a disc reader finds the first play and the
// top menu; the index points them at the return object and the menu object; the menu
// playlist has a play item per page of the menu clip, whose stream holds two pages of 1,024
// packets that decode to the page picture; the database files have their BACKUP copies.
TEST_F(AvchdFinalize, ACardFinalizedWithAMenuReadsAsADiscWithTopMenuAndFirstPlay) {
    const std::string image = Card("card.img", 7);
    if (HasFatalFailure()) return;
    std::string out;
    ASSERT_EQ(run(tool + " finalize '" + image + "' MMC '" + dir + "/page.264'", &out), 0) << out;
    EXPECT_TRUE(has(out, "finalized with a menu of 2 pages\n")) << out;
    EXPECT_EQ(run("PATH=$PATH:/usr/sbin:/sbin fsck.fat -n '" + image + "'", &out), 0) << out;
    const std::string disc = dir + "/disc", bdmv = disc + "/BDMV/";
    ASSERT_EQ(Disc(image, disc, &out), 0) << out;
    EXPECT_EQ(Read("index", bdmv + "index.bdmv", "d['first_playback']['id'], d['top_menu']['id'], len(d['titles'])"),
              "0 2 1\n")
        << "first play: the return object; top menu: the menu object after the one title";
    EXPECT_EQ(Read("mobj", bdmv + "MovieObject.bdmv", "len(d['objects'])"), "3\n");
    EXPECT_EQ(Read("mpls", bdmv + "PLAYLIST/01200.mpls", "[i['clip'] for i in d['play_list']['play_items']]"),
              "['00007', '00007']\n");
    EXPECT_EQ(Read("clpi", bdmv + "CLIPINF/00007.clpi",
                   "d['src_packets'], [(s['pid'], s['coding_type']) for s in d['program_info']['programs'][0]['streams']]"),
              "2048 [(4113, 27), (5120, 145)]\n");
    std::ifstream stream(bdmv + "STREAM/00007.m2ts", std::ios::binary | std::ios::ate);
    EXPECT_EQ(static_cast<long long>(stream.tellg()), 2LL * 1024 * 192);
    ASSERT_EQ(run("ffmpeg -v fatal -i '" + bdmv + "STREAM/00007.m2ts' -map 0:v -f framemd5 - | grep -v '^#'", &out), 0)
        << out;
    std::string picture;
    ASSERT_EQ(run("ffmpeg -v error -i '" + dir + "/page.264' -f framemd5 - | grep -v '^#' | awk -F, '{print $6}'",
                  &picture),
              0);
    std::istringstream lines(out);
    int pictures = 0;
    for (std::string line; std::getline(lines, line); ++pictures)
        EXPECT_EQ(line.substr(line.rfind(',') + 1) + "\n", picture) << "each page shows the picture: " << line;
    EXPECT_EQ(pictures, 2);
    for (const char* file : {"index.bdmv", "MovieObject.bdmv", "PLAYLIST/01200.mpls", "PLAYLIST/00000.mpls",
                             "CLIPINF/00007.clpi", "CLIPINF/00000.clpi"}) {
        std::string backup = file;
        EXPECT_EQ(run("cmp '" + bdmv + file + "' '" + bdmv + "BACKUP/" + backup + "'", &out), 0) << file << out;
    }
    if (run("command -v bd_info") != 0) GTEST_SKIP() << "bd_info missing";
    ASSERT_EQ(run("bd_info '" + disc + "'", &out), 0) << out;
    EXPECT_TRUE(has(out, "First Play supported: yes")) << out;
    EXPECT_TRUE(has(out, "Top menu supported  : yes")) << out;
    EXPECT_TRUE(has(out, "HDMV titles         : 1")) << out;
}

// Without a picture the card is finalized without a menu: the finalization's status only,
// no menu playlist or clip and no BACKUP copies, the card as it was. A menu needs chapters
// and a picture; a card without recordings, a file that is no picture and a wrong argument
// are refused, and the refused card is left as it was.
TEST_F(AvchdFinalize, WithoutAPictureThereIsNoMenuAndWhatCannotMakeOneIsRefused) {
    const std::string image = Card("plain.img", 2);
    if (HasFatalFailure()) return;
    std::string out;
    ASSERT_EQ(run("cp '" + image + "' '" + image + ".before'"), 0);
    ASSERT_EQ(run(tool + " finalize '" + image + "' MMC", &out), 0) << out;
    EXPECT_TRUE(has(out, "finalized without a menu\n")) << out;
    EXPECT_EQ(run("PATH=$PATH:/usr/sbin:/sbin fsck.fat -n '" + image + "'", &out), 0) << out;
    const std::string disc = dir + "/plain", bdmv = disc + "/BDMV/";
    ASSERT_EQ(Disc(image, disc, &out), 0) << out;
    EXPECT_NE(run("test -e '" + bdmv + "PLAYLIST/01200.mpls'"), 0) << "no menu playlist";
    EXPECT_NE(run("test -e '" + bdmv + "CLIPINF/00002.clpi'"), 0) << "no menu clip";
    EXPECT_NE(run("test -e '" + bdmv + "BACKUP'"), 0) << "no copies";
    EXPECT_EQ(run("cmp '" + image + "' '" + image + ".before'", &out), 0) << out;

    const std::string empty = Card("empty.img", 0);
    ASSERT_EQ(run(tool + " open '" + empty + "' MMC 0", &out), 0) << out;  // a database, no recording
    const std::string before = dir + "/empty.before";
    ASSERT_EQ(run("cp '" + empty + "' '" + before + "'"), 0);
    EXPECT_EQ(run(tool + " finalize '" + empty + "' MMC '" + dir + "/page.264'", &out), 1) << out;
    EXPECT_TRUE(has(out, "no chapter for a menu")) << out;
    EXPECT_EQ(run("cmp '" + empty + "' '" + before + "'"), 0) << "nothing written";
    EXPECT_EQ(run("touch '" + dir + "/none.264' && " + tool + " finalize '" + image + "' MMC '" + dir + "/none.264'", &out),
              1)
        << out;
    EXPECT_TRUE(has(out, "not a picture")) << out;
    EXPECT_EQ(run(tool + " finalize '" + image + "' MMC '" + dir + "/page.264' --ntsc", &out), 2) << out;
    EXPECT_EQ(run(tool + " finalize '" + image + "' SD", &out), 2) << out;
}

}  // namespace avchd_finalize_test
