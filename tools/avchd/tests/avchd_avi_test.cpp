// The avchd tool on a card whose movies are also contents of its own AV index, end to end:
// recordings by `avchd record`, the index formatted by `avidx dsc`, the check and the repair
// by `avchd avi` (the flash with both journals kept between the runs), the index's property
// files read back by `avidx dump`, the database by bdcheck.py (and bd_info when it is there)
// and the card by fsck.fat.
#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "cmake/test_main.h"

namespace {

int avi_run(const std::string& cmd, std::string* out = nullptr) {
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

bool avi_has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

bool avi_has_tools() {
    return avi_run("PATH=$PATH:/usr/sbin:/sbin command -v mkfs.fat && command -v mcopy && "
                   "PATH=$PATH:/usr/sbin:/sbin command -v fsck.fat && command -v python3") == 0;
}

// A card with two recordings of the database alone, then its AV index formatted by the
// still-camera API (the flash with the index's journal in `flash`): the index knows nothing
// of the recordings.
class AvchdAviTool : public testing::Test {
protected:
    void SetUp() override {
        if (!avi_has_tools()) GTEST_SKIP() << "mkfs.fat, mtools, fsck.fat or python3 missing (scripts/setup.sh)";
        const char* tmp = getenv("TMPDIR");
        dir = std::string(tmp ? tmp : "/tmp") + "/avchd-avi-test-" + std::to_string(getpid());
        avi_run("rm -rf '" + dir + "' && mkdir -p '" + dir + "/root'");
        image = dir + "/card.img";
        flash = dir + "/flash.img";
        ASSERT_EQ(avi_run("truncate -s 64M '" + image + "' && PATH=$PATH:/usr/sbin:/sbin mkfs.fat -F 32 '" + image + "'"), 0);
        {
            std::ofstream stream(dir + "/s.ts", std::ios::binary);
            for (unsigned i = 0; i < 400 * 192; ++i) stream.put(static_cast<char>((i * 2654435761u) >> 24));
            std::ofstream ep(dir + "/s.ep");
            for (int i = 0; i < 4; ++i) ep << i * 45045 << " " << i * 100 << " 2\n";
        }
        env = "CAMERA_ROOT='" + dir + "/root' CAMERA_TIME=virtual ";
        avchd = env + camera_test_built(AVCHD_PATH);
        std::string out;
        for (int i = 0; i < 2; ++i)
            ASSERT_EQ(avi_run(avchd + " record '" + image + "' VX '" + dir + "/s.ts' '" + dir + "/s.ep'", &out), 0) << out;
        ASSERT_EQ(avi_run("printf 'AVI CAM UnloadForFormat\\nAVI CAM Format\\nAVI CAM GetAviState\\n' | " + env +
                              camera_test_built(AVCHD_AVIDX) + " dsc '" + image + "' --flash '" + flash + "'",
                          &out),
                  0)
            << out;
        ASSERT_TRUE(avi_has(out, "aviState = [1]")) << out;
    }
    void TearDown() override {
        if (!dir.empty()) avi_run("rm -rf '" + dir + "'");
    }
    // `avchd avi IMAGE VX VERB --flash FLASH` and what it printed (the machine's own line
    // about virtual time left out).
    int Avi(const std::string& verb, std::string* out, const std::string& more = "") {
        std::string all;
        const int status = avi_run(avchd + " avi '" + image + "' VX " + verb + " --flash '" + flash + "' " + more, &all);
        std::istringstream lines(all);
        out->clear();
        for (std::string line; std::getline(lines, line);)
            if (line.rfind("sys: ", 0) != 0) *out += line + "\n";
        return status;
    }
    // The entries of the card's property file ("INP") or its backup ("BNP") of a kind.
    int Entries(const std::string& extension, const std::string& kind) {
        const std::string copy = dir + "/index." + extension;
        std::string out;
        if (avi_run("mcopy -n -o -i '" + image + "' ::/AVF_INFO/AVIN0001." + extension + " '" + copy + "'", &out) != 0)
            return -1;
        if (avi_run(camera_test_built(AVCHD_AVIDX) + " dump '" + copy + "' | grep -c ' kind=" + kind + " '", &out) > 1)
            return -1;
        return std::atoi(out.c_str());
    }

    std::string dir, image, flash, env, avchd;
};

}  // namespace

// The check finds the two recordings missing from the index; the repair registers both into
// the property file and its backup, after which the check finds index and database agreeing;
// the database is as the recordings left it, and the card is sound.
TEST_F(AvchdAviTool, TheRepairRegistersTheRecordingsTheIndexLacksInBothCopies) {
    const int before = Entries("INP", "18");
    ASSERT_EQ(Entries("BNP", "18"), before);
    std::string out;
    ASSERT_EQ(Avi("check", &out), 0) << out;
    EXPECT_EQ(out, "repair needed 1\n");
    ASSERT_EQ(Avi("repair", &out), 0) << out;
    EXPECT_EQ(out, "registered 2 removed 0\n");
    ASSERT_EQ(Avi("check", &out), 0) << out;
    EXPECT_EQ(out, "repair needed 0\n");
    EXPECT_EQ(Entries("INP", "18"), before + 2);
    EXPECT_EQ(Entries("BNP", "18"), before + 2);
    // A second repair finds nothing to do.
    ASSERT_EQ(Avi("repair", &out), 0) << out;
    EXPECT_EQ(out, "registered 0 removed 0\n");
    EXPECT_EQ(Entries("INP", "18"), before + 2);

    // The database read by a reader of its own: the playlist's two items and both clips.
    const std::string bdmv = "::/AVCHD/BDMV/", copy = dir + "/BDMV/";
    ASSERT_EQ(avi_run("mkdir -p '" + copy + "PLAYLIST' '" + copy + "CLIPINF' '" + copy + "STREAM' && mcopy -n -i '" +
                      image + "' " + bdmv + "PLAYLIST/00000.MPL '" + copy + "PLAYLIST/00000.mpls' && mcopy -n -i '" +
                      image + "' " + bdmv + "CLIPINF/00000.CPI '" + copy + "CLIPINF/00000.clpi' && mcopy -n -i '" +
                      image + "' " + bdmv + "CLIPINF/00001.CPI '" + copy + "CLIPINF/00001.clpi' && mcopy -n -i '" +
                      image + "' " + bdmv + "INDEX.BDM '" + copy + "index.bdmv' && mcopy -n -i '" + image + "' " +
                      bdmv + "MOVIEOBJ.BDM '" + copy + "MovieObject.bdmv'",
                      &out),
              0)
        << out;
    ASSERT_EQ(avi_run("python3 '" + camera_test_built(AVCHD_BDCHECK) + "' mpls '" + copy +
                          "PLAYLIST/00000.mpls' | python3 -c \"import json,sys; d=json.load(sys.stdin); "
                          "print(' '.join(i['clip'] for i in d['play_list']['play_items']))\"",
                      &out),
              0)
        << out;
    EXPECT_EQ(out, "00000 00001\n");
    if (avi_run("command -v bd_info") == 0) {
        ASSERT_EQ(avi_run("mcopy -n -i '" + image + "' " + bdmv + "STREAM/00000.MTS '" + copy +
                          "STREAM/00000.m2ts' && mcopy -n -i '" + image + "' " + bdmv + "STREAM/00001.MTS '" + copy +
                          "STREAM/00001.m2ts'"),
                  0);
        ASSERT_EQ(avi_run("bd_info '" + dir + "'", &out), 0) << out;
        EXPECT_TRUE(avi_has(out, "HDMV titles         : 1")) << out;
    }
    EXPECT_EQ(avi_run("PATH=$PATH:/usr/sbin:/sbin fsck.fat -n '" + image + "'", &out), 0) << out;
}

// The console over the same pair: the database's status shows the repair state the index
// gives; a new run's journal keeps no AVCHD state, so nothing vouches for the database yet.
TEST_F(AvchdAviTool, TheConsoleRunsOverTheCardsOwnIndex) {
    std::ofstream(dir + "/lines") << "HDAVC GETSTATUS\n";
    std::string out;
    ASSERT_EQ(avi_run(avchd + " mon '" + image + "' VX --avi-index --flash '" + flash + "' < '" + dir + "/lines'", &out),
              0)
        << out;
    EXPECT_TRUE(avi_has(out, "RepairState      : \r\nUnknown\r\n")) << out;
    // Usage errors: another slot, an unknown verb or option.
    EXPECT_EQ(avi_run(avchd + " avi '" + image + "' MMC check"), 2);
    EXPECT_EQ(avi_run(avchd + " avi '" + image + "' VX mend"), 2);
    EXPECT_EQ(avi_run(avchd + " avi '" + image + "' VX check --cut-after x"), 2);
    EXPECT_EQ(avi_run(avchd + " mon '" + image + "' VX --avi-index --cut-after x < /dev/null"), 2);
    EXPECT_EQ(avi_run(avchd + " avi '" + dir + "/none.img' VX check"), 1) << "no image";
}

// The power goes at a card write of the repair (every fourth of them, from the first to the
// last): the next runs, on the flash's journal the cut left, salvage the interrupted operation,
// rescue the index the load finds damaged and repair what is still missing, after which the
// check finds index and database agreeing and both property files hold the two recordings.
TEST_F(AvchdAviTool, APowerCutAtACardWriteOfTheRepairIsSalvagedAndRepairedAtTheNextLoads) {
    const int before = Entries("INP", "18");
    std::string out;
    ASSERT_EQ(avi_run("cp '" + image + "' '" + dir + "/card0.img' && cp '" + flash + "' '" + dir + "/flash0.img'"), 0);
    bool ended = false;
    int cuts = 0;
    for (int n = 0; n < 400 && !ended; n += 4) {
        SCOPED_TRACE("power cut after " + std::to_string(n) + " card writes");
        ASSERT_EQ(avi_run("cp '" + dir + "/card0.img' '" + image + "' && cp '" + dir + "/flash0.img' '" + flash + "'"), 0);
        ASSERT_EQ(Avi("repair", &out, "--cut-after " + std::to_string(n)), 0) << out;
        if (out != "power cut\n") {
            // The repair's writes were all done before the cut: the last round.
            EXPECT_EQ(out, "registered 2 removed 0\n");
            ended = true;
        } else {
            ++cuts;
            ASSERT_EQ(Avi("salvage", &out), 0) << out;
            EXPECT_TRUE(out == "salvage type 5\n" || out == "salvage type 0\n") << out;
            ASSERT_EQ(Avi("check", &out), 0) << out;
            if (out == "repair needed 1\n") {
                ASSERT_EQ(Avi("repair", &out), 0) << out;
                EXPECT_TRUE(avi_has(out, "registered ")) << out;
            }
        }
        ASSERT_EQ(Avi("check", &out), 0) << out;
        EXPECT_EQ(out, "repair needed 0\n");
        EXPECT_EQ(Entries("INP", "18"), before + 2);
        EXPECT_EQ(Entries("BNP", "18"), before + 2);
        if (HasFailure()) break;
    }
    EXPECT_TRUE(ended) << "the repair ends within the cuts tried";
    EXPECT_GT(cuts, 10) << "the repair writes the card many times";
}

// A chapter deleted through the console over the pair goes from the database and, inside the
// journal's deletion marks, from the index: one recording left in the database, in the
// property file and in its backup, the status file back at 0, nothing left to salvage, and
// index and database agreeing.
TEST_F(AvchdAviTool, AChapterDeletedThroughTheDatabaseLeavesBothPropertyFiles) {
    const int before = Entries("INP", "18");
    std::string out;
    ASSERT_EQ(Avi("repair", &out), 0) << out;
    ASSERT_EQ(out, "registered 2 removed 0\n");
    std::ofstream(dir + "/lines") << "HDAVC DEBUG DELETE O 1 1\nHDAVC GETCHPCNT\n";
    ASSERT_EQ(avi_run(avchd + " mon '" + image + "' VX --avi-index --flash '" + flash + "' < '" + dir + "/lines'", &out),
              0)
        << out;
    EXPECT_TRUE(avi_has(out, "Title[0001]       : 1\r\n")) << "one of the two chapters deleted: " << out;
    EXPECT_EQ(Entries("INP", "18"), before + 1);
    EXPECT_EQ(Entries("BNP", "18"), before + 1);
    ASSERT_EQ(avi_run("mcopy -n -o -i '" + image + "' ::/AVF_INFO/STAT0000.BIN '" + dir + "/stat' && od -An -tu4 -j4 -N4 '" +
                          dir + "/stat'",
                      &out),
              0)
        << out;
    EXPECT_EQ(std::atoi(out.c_str()), 0) << "the status file's status";
    ASSERT_EQ(Avi("salvage", &out), 0) << out;
    EXPECT_EQ(out, "salvage type 0\n");
    // The index's play list as long as the database's: the two agree.
    ASSERT_EQ(Avi("check", &out), 0) << out;
    EXPECT_EQ(out, "repair needed 0\n");
    EXPECT_EQ(avi_run("PATH=$PATH:/usr/sbin:/sbin fsck.fat -n '" + image + "'", &out), 0) << out;
}

// The power goes at a card write of a chapter's deletion through the console (every tenth of
// them): the next runs end with index and database agreeing, the property file and its backup
// holding as many recordings as the database has chapters (the chapter gone or kept whole).
// The first run after a cut in the database's own writes may refuse the card: the pair starts
// the database's journal afresh from the card's files, which the cut left mid-edit.
TEST_F(AvchdAviTool, APowerCutAtACardWriteOfADeletionLeavesIndexAndDatabaseAgreeing) {
    const int before = Entries("INP", "18");
    std::string out;
    ASSERT_EQ(Avi("repair", &out), 0) << out;
    ASSERT_EQ(avi_run("cp '" + image + "' '" + dir + "/card0.img' && cp '" + flash + "' '" + dir + "/flash0.img'"), 0);
    std::ofstream(dir + "/delete") << "HDAVC DEBUG DELETE O 1 1\n";
    std::ofstream(dir + "/count") << "HDAVC GETCHPCNT\n";
    bool ended = false;
    for (int n = 0; n < 400 && !ended; n += 10) {
        SCOPED_TRACE("power cut after " + std::to_string(n) + " card writes");
        ASSERT_EQ(avi_run("cp '" + dir + "/card0.img' '" + image + "' && cp '" + dir + "/flash0.img' '" + flash + "'"), 0);
        ASSERT_EQ(avi_run(avchd + " mon '" + image + "' VX --avi-index --flash '" + flash + "' --cut-after " +
                              std::to_string(n) + " < '" + dir + "/delete'",
                          &out),
                  0)
            << out;
        ended = !avi_has(out, "power cut");
        std::string trail;
        Avi("salvage", &out);
        trail += "salvage: " + out;
        // The first load after a cut in the database's writes may mend the database's files,
        // after which the next check sees what the index lacks: checked and repaired again.
        for (int round = 0; round < 3; ++round) {
            Avi("check", &out);
            trail += "check: " + out;
            if (out != "repair needed 1\n") continue;
            Avi("repair", &out);
            trail += "repair: " + out;
        }
        SCOPED_TRACE(trail);
        ASSERT_EQ(Avi("check", &out), 0) << out;
        EXPECT_EQ(out, "repair needed 0\n");
        ASSERT_EQ(avi_run(avchd + " mon '" + image + "' VX --avi-index --flash '" + flash + "' < '" + dir + "/count'", &out),
                  0)
            << out;
        const int chapters = avi_has(out, "Title[0001]       : 2\r\n") ? 2 : avi_has(out, "Title[0001]       : 1\r\n") ? 1 : -1;
        ASSERT_NE(chapters, -1) << out;
        EXPECT_EQ(Entries("INP", "18"), before + chapters);
        EXPECT_EQ(Entries("BNP", "18"), before + chapters);
        if (ended) { EXPECT_EQ(chapters, 1) << "the deletion's writes all done"; }
        if (HasFailure()) break;
    }
    EXPECT_TRUE(ended) << "the deletion ends within the cuts tried";
}
