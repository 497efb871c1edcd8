// The EXTIF debug menu: its flags, its refusals and the callback-table dump.
#include <sstream>
#include <string>
#include <vector>

#include "app/extif/extif_dbg.h"
#include "app/extif/extif_haif.h"
#include "app/extif/tests/extif_fixture.h"

namespace {

using ipcm_test::message;

std::string extif_dbg_run(std::vector<const char*> argv) {
    testing::internal::CaptureStdout();
    extif_dbg_Dispatch(static_cast<int32_t>(argv.size()), argv.data());
    return testing::internal::GetCapturedStdout();
}

// The menu's flags are the process's: each case puts back what it found, so that a later
// case's key-scan handler (a slow or stopped one) and lens see the flags of a power-on.
class ExtifMenu : public ExtifMachine {
protected:
    void SetUp() override {
        ExtifMachine::SetUp();
        for (uint32_t* flag : flags()) saved_.push_back(*flag);
    }
    void TearDown() override {
        for (size_t i = 0; i < flags().size(); ++i) *flags()[i] = saved_[i];
        ExtifMachine::TearDown();
    }

private:
    static std::vector<uint32_t*> flags() {
        return {&gExtifTestMode, &gExtifHaifMode, &gExtifHaifIllumiDisp, &gExtifHaifCcAveBvDisp, &gExtifHaifTempDisp,
                &gExtifHaifLensOn, &gExtifMFLens, &gExtifSingleLens, &gExtifLensInfo};
    }
    std::vector<uint32_t> saved_;
};

TEST_F(ExtifMenu, FlagCommandsSetTheirFlagOrChangeNothing) {
    gExtifHaifLensOn = 1;
    gExtifHaifMode = 2;
    struct Case {
        std::vector<const char*> argv;
        std::string output;
        const uint32_t* flag;
        uint32_t value;
    } cases[] = {
        {{"lens", "3"}, "", &gExtifHaifLensOn, 1},  // no such lens
        {{"lens", "2"}, "Lens = GP\n", &gExtifHaifLensOn, 2},
        {{"haifmode", "7"}, "haifmode = Normal\n", &gExtifHaifMode, 0},
        {{"haifmode", "1"}, "haifmode = Slow\n", &gExtifHaifMode, 1},
        {{"testmode", "1"}, "testmode = test mode\n", &gExtifTestMode, 1},
        {{"testmode", "x"}, "sscanf error\ntestmode = normal mode\n", &gExtifTestMode, 0},
        {{"testmode"}, "sscanf error\ntestmode = normal mode\n", &gExtifTestMode, 0},
        {{"illumi", "1"}, "IllumiDisp = TRUE\n", &gExtifHaifIllumiDisp, 1},
        {{"mfonly", "1"}, "MF Only Lens\n", &gExtifMFLens, 1},
        {{"mfonly", "5"}, "", &gExtifMFLens, 1},
        {{"lensinfo", "1"}, "Force Lens Info Event\n", &gExtifLensInfo, 1},
    };
    for (const Case& c : cases) {
        std::string line = c.argv[0] + std::string(c.argv.size() > 1 ? c.argv[1] : "");
        EXPECT_EQ(extif_dbg_run(c.argv), c.output) << line;
        EXPECT_EQ(*c.flag, c.value) << line;
    }
}

TEST_F(ExtifMenu, UnknownCommandsAndKindsAreRefusedWithTheirTexts) {
    EXPECT_EQ(extif_dbg_run({"keylog", "9"}), "type Err\n");
    std::string unknown = extif_dbg_run({"nosuch"});
    EXPECT_EQ(unknown.rfind("Unknown Command\n\n*** Help ***\nversion\t:\tDisplay current version.\n", 0), 0u);
    EXPECT_NE(unknown.find("exit\t:\tGo to Top Menu.\n"), std::string::npos);
    EXPECT_EQ(extif_dbg_run({}).rfind("Unknown Command\n", 0), 0u);
}

TEST_F(ExtifMenu, TheCallbackDumpNamesEverySlot) {
    std::istringstream dump(extif_dbg_run({"totallog"}));
    std::vector<std::string> lines;
    for (std::string line; std::getline(dump, line);) lines.push_back(line);
    ASSERT_GE(lines.size(), EXTIF_CMD_ID_NUM);
    EXPECT_EQ(lines[0], "              EXTIF_CMD_ID_CHECK_IPCM_TRAFFIC  CBAddr =    (nil)");
    // Slot 158 is fed by the key-scan map and holds the event manager's callback.
    EXPECT_EQ(lines[158].rfind("                         Unknown extif_eCmdId  CBAddr = ", 0), 0u);
    EXPECT_EQ(lines[91].find("CBAddr =    (nil)"), std::string::npos) << "slot 91 holds its start-up callback";
}

TEST_F(ExtifMenu, TheLensVersionTestAsksTheCompanionAndPrintsItsAnswer) {
    open_traffic();
    EXPECT_EQ(extif_dbg_run({"T99"}), "test099 START\ntest099 END\n");
    ASSERT_EQ(dev_->sent().size(), 1u);
    EXPECT_EQ(dev_->sent()[0].message_id, IPCM_MID_CAM_LENS);
    EXPECT_EQ(dev_->sent()[0].code(), 0x0004);

    testing::internal::CaptureStdout();
    ASSERT_EQ(dev_->inject(IPCM_MID_CAM_LENS, message(0x8002, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0})), 1);
    // Virtual time stands still while the receive task works: the sleep ends once the
    // answer has been handled.
    sys::sleep_ns(10 * 1000000);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("test099_cb IN\nmajor_version: 0x00000002\nminor_version: 0x00000001\n"), std::string::npos)
        << out;
    EXPECT_NE(out.find("errCode: 0x00000000\n"), std::string::npos) << out;
}

}  // namespace

namespace {

// The dumps read the key-scan state: a first map fills the snapshot the dumps print.
TEST_F(ExtifMenu, TheMapAndKeyDumpsShowTheLastMapByName) {
    uint8_t map[EXTIF_HAIF_MAP_SIZE] = {};
    map[16] = 26;
    map[17] = 12;
    map[18] = 15;
    map[33] = 0x01;  // main switch bit
    map[46] = 0x18;  // external flash charge 3
    map[359] = 0x34;
    map[360] = 0x02;
    extif_haif_Scan(map);
    std::string dump = extif_dbg_run({"haifdata"});
    EXPECT_NE(dump.find("Print HAIF Data\n2026:12:15  0:0:0 \nRTC was set\n"), std::string::npos) << dump;
    EXPECT_NE(dump.find("  main_sw                  = ON[1]\n"), std::string::npos);
    EXPECT_NE(dump.find("  fl_popup                 = OFF[0]\n"), std::string::npos);
    EXPECT_NE(dump.find("  ext_fl_charge            = 3\n"), std::string::npos);
    EXPECT_NE(dump.find("  img_tmp                  = 0x34 0x02\n"), std::string::npos);

    std::string keys = extif_dbg_run({"keylog", "3"});
    EXPECT_EQ(keys.rfind("=CaptKey=\nCaptKey[", 0), 0u) << keys;
    size_t entries = 0;
    for (size_t at = keys.find("\nCaptKey["); at != std::string::npos; at = keys.find("\nCaptKey[", at + 1)) ++entries;
    EXPECT_EQ(entries, 10u);
    EXPECT_NE(keys.find("]\n  S2              = "), std::string::npos);
    EXPECT_NE(keys.find("  LENS_DETACH     = "), std::string::npos);
    std::string face = extif_dbg_run({"facedata"});
    EXPECT_EQ(face.rfind("FOCUSED_FACE_ID\n  num             = 0\n  id[0]           = 0\n", 0), 0u) << face;
    std::string thermal = extif_dbg_run({"thermaldata"});
    EXPECT_EQ(thermal.rfind("Thermal Data\n  chg_mtr_tmp             = 0\n  img_tmp                 = 564\n", 0), 0u)
        << thermal;
}

}  // namespace

namespace {

// The face dump reads the face data of the last map field by field.
TEST_F(ExtifMenu, TheFaceDumpShowsTheFocusedFacesAndEveryFaceByField) {
    uint8_t map[EXTIF_HAIF_MAP_SIZE] = {};
    uint8_t* face = map + EXTIF_HAIF_FACE_AT;
    face[EXTIF_HAIF_FACE_FOCUSED_NUM] = 1;
    face[EXTIF_HAIF_FACE_FOCUSED_IDS + 2] = 7;  // the second focused id
    face[EXTIF_HAIF_FACE_NUM] = 2;
    const uint16_t second[EXTIF_HAIF_FACE_FIELDS] = {7, 320, 200, 64, 80, 90, 55, 640, 480};
    for (uint32_t f = 0; f < EXTIF_HAIF_FACE_FIELDS; ++f) {
        uint32_t at = EXTIF_HAIF_FACE_ENTRIES + EXTIF_HAIF_FACE_ENTRY_SIZE + 2 * f;
        face[at] = static_cast<uint8_t>(second[f]);
        face[at + 1] = static_cast<uint8_t>(second[f] >> 8);
    }
    extif_haif_Scan(map);
    std::string dump = extif_dbg_run({"facedata"});
    EXPECT_NE(dump.find("FOCUSED_FACE_ID\n  num             = 1\n  id[0]           = 0\n  id[1]           = 7\n"),
              std::string::npos)
        << dump;
    EXPECT_NE(dump.find("FACE_DATA\n  num             = 2\n  face[0]\n"), std::string::npos) << dump;
    EXPECT_NE(dump.find("  face[1]\n    id            = 7\n    x             = 320\n    y             = 200\n"
                        "    width         = 64\n    height        = 80\n    score         = 90\n"
                        "    smile_score   = 55\n    frame_width   = 640\n    frame_height  = 480\n"),
              std::string::npos)
        << dump;
    size_t faces = 0;
    for (size_t at = dump.find("  face["); at != std::string::npos; at = dump.find("  face[", at + 1)) ++faces;
    EXPECT_EQ(faces, EXTIF_HAIF_FACES);
}

}  // namespace
