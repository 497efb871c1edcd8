// The face and GPS data block: its layout as other readers of movies find it, the round
// trip through the analyser, and blocks whose sizes or versions are wrong.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "mpr/etc/cao.h"

namespace cao_test {

UInt16 be16(const UInt8* p) { return static_cast<UInt16>((p[0] << 8) | p[1]); }

struct Faces {
    CaoComInfo com = {};
    std::vector<CaoFDetectInfo> detect;
    std::vector<CaoRecFaceInfo> faces;
    explicit Faces(UInt32 n) {
        com.fblk_timescale = 90000;
        com.fblk_ns = static_cast<UInt16>(n);
        for (UInt32 i = 0; i < n; ++i) {
            detect.push_back(CaoFDetectInfo{static_cast<UInt8>(i), 1000 + i});
            faces.push_back(CaoRecFaceInfo{0, 5000 + i, {20, 10, 40, 30}, 700 + i});
        }
    }
};

PubGps::GpsInfo reading() {
    PubGps::GpsInfo g = {};
    g.bStatusValid = g.bLatitudeValid = g.bAltitudeValid = g.bMapDatumValid = true;
    g.status = PubGps::GPS_STATUS_A;
    g.latitudeRef = PubGps::LATITUDE_REF_S;
    g.latitude[0] = {35, 1};
    g.latitude[1] = {37, 1};
    g.latitude[2] = {32059, 1000};
    g.altitudeRef = 1;
    g.altitude = {12345, 10};
    std::strcpy(g.mapDatum, "WGS-84");
    return g;
}

TEST(Cao, TheBlockIsLaidOutForItsFaceCount) {
    struct Case {
        UInt32 faces;
        bool gps;
        UInt16 sat, gpsAt;
    };
    const Case cases[] = {{0, true, 68, 84}, {1, true, 92, 108}, {84, true, 1916, 1932}, {2, false, 112, 0xFFFF}};
    PubGps::GpsInfo g = reading();
    for (const Case& c : cases) {
        Faces f(c.faces);
        UInt8 block[cao::kSize];
        UInt8 result = 9;
        cao maker;
        maker.MakeCaoData(&f.com, nullptr, f.detect.data(), f.faces.data(), 0, c.gps, &g, block, &result);
        SCOPED_TRACE(c.faces);
        EXPECT_EQ(result, 0);
        EXPECT_EQ(std::memcmp(block, "CAO_DATA", 8), 0);
        EXPECT_EQ(be16(block + 8), 0x0110);
        EXPECT_EQ(be16(block + 10), c.sat);
        EXPECT_EQ(be16(block + c.sat), c.gpsAt);
        if (c.gps) {
            EXPECT_EQ(be16(block + c.gpsAt), 90);
            EXPECT_EQ(block[c.gpsAt + 9], 'S');
        }
        if (c.faces == 84) {
            EXPECT_EQ(block[2021], 0xFF) << "the GPS block's last two bytes are not written";
            EXPECT_EQ(std::memcmp(block + 2012, "WGS-84\0", 7), 0) << "the block ends at 2022";
        }
    }
    Faces many(85);
    UInt8 block[cao::kSize];
    UInt8 result = 0;
    cao maker;
    maker.MakeCaoData(&many.com, nullptr, many.detect.data(), many.faces.data(), 0, true, &g, block, &result);
    EXPECT_EQ(result, 1);
    for (UInt8 b : block) ASSERT_EQ(b, 0xFF);
}

TEST(Cao, FacesAndTheReadingComeBackFromTheBlock) {
    Faces f(3);
    f.faces[2].face_detect_time_offset_low = 5;  // before the list's start: wraps modulo 2^40
    CaoComCorrectInfo correct = {77, 88};
    PubGps::GpsInfo g = reading();
    UInt8 block[cao::kSize];
    UInt8 result = 0;
    cao c(2);
    EXPECT_EQ(c.GetInstanceKind(), 0x40003u);
    c.MakeCaoData(&f.com, &correct, f.detect.data(), f.faces.data(), 10, true, &g, block, &result);
    c.AnaCaoData(block);
    EXPECT_EQ(c.GetAnaCaoDataStat(), 0);
    EXPECT_EQ(c.GetAnaGpsDataStat(), 0);
    UInt8 found = 0;
    CaoComCorrectInfo cc = {};
    c.GetAnaCaoComCorrectInfo(&found, &cc);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(cc.stream_start_ptm, 88u);
    CaoFaceData face = {};
    c.GetAnaFBlockInfo(2, &found, &face);
    ASSERT_EQ(found, 1);
    EXPECT_EQ(face.face_detect_time_offset_low, 5001u - 10);
    EXPECT_EQ(face.fbasic_info.x, 10);
    EXPECT_EQ(face.fbasic_info.width, 30);
    EXPECT_EQ(face.face_score, 701u);
    c.GetAnaFBlockInfo(3, &found, &face);
    EXPECT_EQ(face.face_detect_time_offset_high, 0xFF);
    EXPECT_EQ(face.face_detect_time_offset_low, 0xFFFFFFFBu);
    c.GetAnaFBlockInfo(4, &found, &face);
    EXPECT_EQ(found, 0);
    CaoFDetectInfo d = {};
    c.GetAnaFDetectInfo(1, &found, &d);
    EXPECT_EQ(d.offset, 1000u);
    PubGps::GpsInfo back = {};
    c.GetAnaGpsInfo(&found, &back);
    ASSERT_EQ(found, 1);
    EXPECT_TRUE(back.bLatitudeValid);
    EXPECT_EQ(back.latitudeRef, PubGps::LATITUDE_REF_S);
    EXPECT_EQ(back.latitude[2].numerator, 32059);
    EXPECT_TRUE(back.bAltitudeValid);
    EXPECT_EQ(back.altitude.numerator, 12345);
    EXPECT_FALSE(back.bLongitudeValid);
    EXPECT_FALSE(back.bDateStampValid);
    EXPECT_STREQ(back.mapDatum, "WGS-84");

    // Without a status there is no GPS block; an older version has no table to look in.
    g.bStatusValid = false;
    c.MakeCaoData(&f.com, nullptr, f.detect.data(), f.faces.data(), 0, true, &g, block, &result);
    c.AnaCaoData(block);
    EXPECT_EQ(c.GetAnaCaoDataStat(), 0);
    EXPECT_EQ(c.GetAnaGpsDataStat(), 255);
    c.SetCaoVerOverride(true, 0x0100);
    g.bStatusValid = true;
    c.MakeCaoData(&f.com, nullptr, f.detect.data(), f.faces.data(), 0, true, &g, block, &result);
    c.AnaCaoData(block);
    EXPECT_EQ(c.GetAnaGpsDataStat(), 255);
}

TEST(Cao, WiderFaceBlocksAreSkippedAndBadBlocksRefused) {
    Faces f(2);
    UInt8 block[cao::kSize];
    UInt8 result = 0;
    cao c;
    c.MakeCaoData(&f.com, nullptr, f.detect.data(), f.faces.data(), 0, false, nullptr, block, &result);
    // The same two faces with 30-byte blocks: 13 bytes more per face after the 17 written.
    std::vector<UInt8> wide(block, block + cao::kSize);
    wide[41] = 30;
    wide[9] = 0x00;  // no start-address table
    std::memset(wide.data() + 68, 0xEE, 2 * 35);
    for (UInt32 i = 0; i < 2; ++i) std::memcpy(wide.data() + 68 + 35 * i, block + 68 + 22 * i, 22);
    c.AnaCaoData(wide.data());
    EXPECT_EQ(c.GetAnaCaoDataStat(), 0);
    EXPECT_EQ(c.GetAnaFBlockSize(), 30);
    CaoFaceData face = {};
    UInt8 found = 0;
    c.GetAnaFBlockInfo(2, &found, &face);
    ASSERT_EQ(found, 1);
    EXPECT_EQ(face.face_score, 701u);
    EXPECT_EQ(cao::BlockSize(0x3F), 24u);
    EXPECT_EQ(cao::BlockSize(0x0B), 17u);

    struct Bad {
        UInt32 at;
        UInt8 value;
        UInt8 caoFlg;
    };
    const Bad bad[] = {
        {0, 'X', 2},   // not "CAO_DATA"
        {8, 2, 3},     // major version
        {10, 0x08, 4}, // start-address table past the block
        {36, 0x7F, 4}, // faces past the block's end
        {41, 16, 4},   // a face block smaller than its flags say
    };
    for (const Bad& b : bad) {
        std::vector<UInt8> damaged(block, block + cao::kSize);
        damaged[b.at] = b.value;
        c.AnaCaoData(damaged.data());
        EXPECT_EQ(c.GetAnaCaoDataStat(), b.caoFlg) << b.at;
        c.GetAnaFBlockInfo(1, &found, &face);
        EXPECT_EQ(found, 0) << "no face of a refused block: " << b.at;
    }
    c.AnaCaoData(nullptr);
    EXPECT_EQ(c.GetAnaCaoDataStat(), 1);
    c.Close();
    EXPECT_EQ(c.GetAnaCaoDataStat(), 255);
}

int run(std::vector<std::string> words) {
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    return cao_mcmd::Cao(static_cast<long>(argv.size()), argv.data());
}

// With the display switch on every step names itself and its fields; off, nothing is said.
TEST(Cao, TheDisplaySwitchNamesEachStepAndItsFields) {
    Faces f(1);
    const PubGps::GpsInfo g = reading();
    UInt8 block[cao::kSize];
    UInt8 result = 9;
    cao c(1);
    testing::internal::CaptureStdout();
    c.MakeCaoData(&f.com, nullptr, f.detect.data(), f.faces.data(), 0, true, &g, block, &result);
    c.AnaCaoData(block);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "the display is off";

    c.SetDisp(true);
    testing::internal::CaptureStdout();
    c.Init();
    c.MakeCaoData(&f.com, nullptr, f.detect.data(), f.faces.data(), 0, true, &g, block, &result);
    c.AnaCaoData(block);
    EXPECT_EQ(c.GetAnaCaoDataStat(), 0u);
    UInt8 found = 0;
    CaoFaceData face{};
    c.GetAnaFBlockInfo(1, &found, &face);
    EXPECT_EQ(found, 1u);
    c.GetAnaFDetectInfo(2, &found, nullptr);
    EXPECT_EQ(found, 0u);
    PubGps::GpsInfo back{};
    c.GetAnaGpsInfo(&found, &back);
    c.Close();
    const std::string said = testing::internal::GetCapturedStdout();
    c.SetDisp(false);
    for (const char* line :
         {"[CAO] cao::Init \r\n", "[CAO] ** MakeCaoData ** \r\n[CAO] fblk_timescale = [90000]\r\n[CAO] fblk_ns = [1]\r\n",
          "[CAO] face = [1]\r\n[CAO] cell_id = [0]\r\n[CAO] offset = [1000]\r\n", "[CAO] result = [0]\r\n",
          "[CAO] ** AnaCaoData ** \r\n[CAO] DISP AnaCaoData \r\n[CAO] m_caoDataFlg = [0]\r\n[CAO] m_faceDataFlg = [0]\r\n"
          "[CAO] m_gpsDataFlg = [0]\r\n[CAO] cao_dat_ver = [272]\r\n",
          "[CAO] ** GetAnaCaoDataStat ** \r\n[CAO] m_caoDataFlg = [0]\r\n",
          "[CAO] ** GetAnaFBlockInfo ** \r\n[CAO] index = [1]\r\n[CAO] found = [1]\r\n[CAO] cell_id = [0]\r\n",
          "[CAO] fbasic_info.x = [10]\r\n[CAO] fbasic_info.y = [20]\r\n[CAO] fbasic_info.width = [30]\r\n"
          "[CAO] fbasic_info.height = [40]\r\n",
          "[CAO] ** GetAnaFDetectInfo ** \r\n[CAO] index = [2]\r\n[CAO] found = [0]\r\n",
          "[CAO] ** GetAnaGpsInfo ** \r\n[CAO] found = [1]\r\n[CAO] bStatusValid = [1]\r\n",
          "[CAO] cao::Close \r\n[CAO] mp_caoFData Delete \r\n"}) {
        EXPECT_NE(said.find(line), std::string::npos) << line << "\n" << said;
    }
}

TEST(Cao, TheConsoleSwitchesTheCurrentInstance) {
    EXPECT_EQ(run({"CAO", "DISP", "ON"}), 0) << "no instance";
    {
        cao c(1);
        EXPECT_EQ(run({"CAO", "DISP", "ON"}), 1);
        EXPECT_TRUE(c.GetDisp());
        EXPECT_EQ(run({"CAO", "DEBUGVER", "CAODATVER", "SET", "0200"}), 1);
        EXPECT_EQ(run({"CAO", "DEBUGVER", "ALL", "ON"}), 1);
        UInt16 v = 0;
        EXPECT_TRUE(c.GetCaoVerOverride(&v));
        EXPECT_EQ(v, 0x0200);
        EXPECT_TRUE(c.GetFaceVerOverride(&v));
        EXPECT_EQ(v, 0x0100);
        EXPECT_EQ(run({"CAO", "LS"}), 1);
        EXPECT_EQ(run({"CAO", "DEBUGVER", "ALL", "MAYBE"}), 0);
        // The override reaches the block, which the analyser then refuses (major 2).
        Faces f(0);
        UInt8 block[cao::kSize];
        UInt8 result = 0;
        c.SetDisp(false);
        c.MakeCaoData(&f.com, nullptr, nullptr, nullptr, 0, false, nullptr, block, &result);
        c.AnaCaoData(block);
        EXPECT_EQ(c.GetAnaCaoDataStat(), 3);
    }
    EXPECT_EQ(run({"CAO", "DISP"}), 0) << "the instance left the list";
}

// A console command on one task while another creates and destroys objects: the command
// uses its instance under the registry's lock, so no object goes while it is used (a use
// after its deletion shows under the address sanitizer).
TEST(Cao, TheConsoleUsesItsInstanceWhileAnotherTaskDestroysIt) {
    std::atomic<bool> done{false};
    std::thread churn([&] {
        for (int i = 0; i < 2000; ++i) {
            auto* c = new cao(static_cast<UInt32>(i % 4));
            std::this_thread::yield();
            delete c;
        }
        done = true;
    });
    int ran = 0, refused = 0;
    testing::internal::CaptureStdout();
    // At least one command, however fast the other task ends.
    do {
        int rc = run({"CAO", "DEBUGVER", "ALL", "ON"});
        (rc == 1 ? ran : refused)++;
    } while (!done);
    churn.join();
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_GT(ran + refused, 0);
    EXPECT_EQ(out.find("### ERROR ###"), std::string::npos) << out.substr(0, 400);
    EXPECT_EQ(run({"CAO", "DISP"}), 0) << "every object left the list";
}

}  // namespace cao_test
