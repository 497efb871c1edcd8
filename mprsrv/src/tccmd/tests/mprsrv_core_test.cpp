// The media server over the media core's real interface: the server's start creates the core
// and the card's manager (the feature core and the manager are the media core's scripted
// doubles), the play lists ask the manager's AV index through the wrappers, and the playback
// charts drive the core and hear its completions through the server's callback.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/core/cmn.h"
#include "app/stg/stg.h"
#include "fs/dfm/dfm_table.h"
#include "mpr/if/dsc/fea_if.h"
#include "mpr/mmgrif/mmgr_if.h"
#include "mpr/mmgrif/tests/script_mmgr_if.h"
#include "mpr/mprif/mpr_core.h"
#include "mpr/mprif/mpr_if.h"
#include "mpr/mprif/tests/script_fea_core.h"
#include "mpr/utils/clock_lib.h"
#include "mprsrv/src/cmn/mprsrv_api.h"
#include "mprsrv/src/cmn/tests/mprsrv_fixture.h"
#include "mprsrv/src/mediadb/mprsrv_mediadb.h"
#include "mprsrv/src/play/mprsrv_playlist.h"
#include "mprsrv/src/tccmd/mprsrv_mpr_wrapper.h"
#include "mprsrv/src/tccmd/tccmd.h"
#include "platform/bkup/bkup.h"
#include "platform/sys/sys.h"
#include "sim/monitor/monitor_link.h"
#include "sim/testkit/testkit.h"

namespace {

using mpriftest::ScriptFeaCore;

class MprsrvCore : public ::testing::Test {
protected:
    void SetUp() override {
        testkit::fresh_machine("mprsrv_core");
        FeaIf::mp_makeCore = ScriptFeaCore::Make;
        MMgrIf::mp_makeAviMMgr = ScriptMMgrIf::Make;
        MprCoreInitData data{};
        data.workAreaPhysical = sim::kMediaWorkAreaPhys;
        data.workAreaSize = sim::kMediaWorkAreaSize;
        data.streamAreaNum = 1;
        data.streamArea[0] = {sim::kMediaStreamAreaPhys, sim::kMediaStreamAreaSize, MemConfig::kStream};
        ASSERT_EQ(MprCore::Init(&data), 0u);
        CMN_CreateOsalObjects();
        ASSERT_EQ(0, Bkup_init());
        ASSERT_EQ(0, Bkup_start());
        before_start();
        mprsrv_Init();
        mprsrv_TccmdMountReset();
        mprsrv_TccmdInit();
        app_reports().clear();
        MPRSRV_SetCallbackFunc(record_app_report);
        ASSERT_EQ(0, mprsrv_MprStart());
        manager_ = ScriptMMgrIf::Of(g_mprsrvMprCtrlParam.mmgrId);
        ASSERT_NE(nullptr, manager_);
    }
    // The media core the server started ends with the case, its manager with it, as at the
    // camera's power-off, so that the next case's start makes its own.
    void TearDown() override {
        MPRSRV_SetCallbackFunc(nullptr);
        MprMov_End();
        FeaIf::mp_makeCore = nullptr;
        MMgrIf::mp_makeAviMMgr = nullptr;
    }
    // What a case sets up before the server's start.
    virtual void before_start() {}

    // One movie of a date (AVC MP4 unless said), DCF number (or AVCHD group) folder * 10000 + file, DCF number folder * 10000 + file.
    uint32_t add_movie(uint32_t date, uint32_t folder, uint32_t file, uint32_t typeCombi = 8) {
        ScriptMMgrIf::Content c{};
        c.contentId = static_cast<UInt32>(manager_->Contents().size()) + 1;
        c.entryId = {typeCombi == 16 ? 1u : 8u, folder, typeCombi == 16 ? file : c.contentId};
        c.typeCombi = typeCombi;
        c.folderId = date;
        c.date = date;
        c.attrib.dcfNumberInfo = {typeCombi, folder * 10000 + file};
        c.attrib.contentCreationTime = {0, UInt16(date / 10000), UInt8(date / 100 % 100), UInt8(date % 100), 10, 0, 0};
        manager_->AddContent(c);
        return c.contentId;
    }
    // Processes the server's mailbox as its task would, until the application hears `id`.
    bool run_until_report(uint16_t id) {
        for (int i = 0; i < 400; ++i) {
            for (const AppReport& r : app_reports()) {
                if (r.id == id) return true;
            }
            MprsrvMessage message{};
            if (CMN_RcvMbfTmo(MPRSRV_MBF, &message, 10) > 0) mprsrv_ProcMsg(&message);
        }
        return false;
    }
    static const AppReport* report(uint16_t id) {
        for (const AppReport& r : app_reports()) {
            if (r.id == id) return &r;
        }
        return nullptr;
    }

    sys::AttachThread attached_;
    ScriptMMgrIf* manager_ = nullptr;
};

// The start: the card's manager, and the current content empty until a medium is loaded.
TEST_F(MprsrvCore, TheStartMakesTheCardsManagerWithNoCurrentContent) {
    const MPR::DscAviMMgrParam& param = manager_->GetParam();
    EXPECT_STREQ("/dev/vx", param.pDevice);
    EXPECT_STREQ("vx:", param.pPrefix);
    EXPECT_EQ(40000u, param.maxContentCount);
    uint32_t id = 0;
    EXPECT_EQ(0, mprsrv_GetMmgrId(&id));
    EXPECT_EQ(g_mprsrvMprCtrlParam.mmgrId, id);
    MprsrvCurrentInfo current{};
    EXPECT_EQ(6, mprsrv_GetCurrentInfo(0, &current));
    // A second create is refused: the core exists.
    EXPECT_NE(0, mprsrv_MprStart());
}

// A model name longer than the media core takes (15 characters) is passed as its first 12;
// the core's work area is the running runtime's.
class MprsrvCoreLongModel : public MprsrvCore {
protected:
    void before_start() override {
        const char name[16] = "MODELNAME-LONG1";
        for (uint32_t i = 0; i < sizeof name; ++i) {
            ASSERT_LE(0, Bkup_write(0x116000 + i * 0x100, uint8_t(name[i])));  // one byte an item
        }
    }
};

TEST_F(MprsrvCoreLongModel, TheModelNameIsCutToWhatTheCoreTakes) {
    EXPECT_STREQ("MODELNAME-LO", MprCore::m_initData.productName);
    EXPECT_EQ(1u, MprCore::m_workArea.valid);
    EXPECT_EQ(uint32_t(sim::kMediaWorkAreaPhys), MprCore::m_workArea.start);
    EXPECT_EQ(uint32_t(sim::kMediaWorkAreaSize), MprCore::m_workArea.size);
}

// Where no runtime of the media core runs yet, the start gives the core its own work area.
TEST(MprsrvCoreOwnArea, WithoutARunningRuntimeTheStartGivesTheCoreItsWorkArea) {
    testkit::fresh_machine("mprsrv_core_area");
    sys::AttachThread attached;
    FeaIf::mp_makeCore = ScriptFeaCore::Make;
    MMgrIf::mp_makeAviMMgr = ScriptMMgrIf::Make;
    struct End {  // whatever the start made goes with the case, however it ends
        ~End() {
            MprMov_End();
            FeaIf::mp_makeCore = nullptr;
            MMgrIf::mp_makeAviMMgr = nullptr;
        }
    } end;
    CMN_CreateOsalObjects();
    ASSERT_EQ(0, Bkup_init());
    ASSERT_EQ(0, Bkup_start());
    ASSERT_EQ(nullptr, MprCore::GetInitData());
    mprsrv_Init();
    mprsrv_TccmdMountReset();
    mprsrv_TccmdInit();
    mprsrv_MprStart();  // its result: whatever the core makes of an area it has not mapped
    EXPECT_EQ(1u, MprCore::m_workArea.valid);
    EXPECT_EQ(0x10071000u, MprCore::m_workArea.start);
    EXPECT_EQ(0x10000u, MprCore::m_workArea.size);
}

// The file server names MP4 recordings by the codec the camera records: AVC unless the
// camera records only MPEG-4 (backup item 0x1120600 with bit 2 alone).
class MprsrvCoreMpeg4 : public MprsrvCore {
protected:
    void before_start() override { ASSERT_LE(0, Bkup_write(0x1120600, 4)); }
};

TEST_F(MprsrvCore, TheStartTellsTheFileServerTheAvcFormat) {
    EXPECT_EQ(5u, mprsrv_GetSupportedCodecSet());
    EXPECT_EQ(DFM_MP4_FORMAT_TYPE_AVC, dfm_movRecType);
}

TEST_F(MprsrvCoreMpeg4, TheStartTellsTheFileServerTheMpeg4Format) {
    EXPECT_EQ(2u, mprsrv_GetSupportedCodecSet());
    EXPECT_EQ(DFM_MP4_FORMAT_TYPE_MPEG4, dfm_movRecType);
}

// The time zone of settings 224 (the zone's offset in minutes, west of UTC negative) and 225
// (16 summer time) reaches the core's clock.
TEST_F(MprsrvCore, TheTimeZoneOfTheSettingsReachesTheCore) {
    struct {
        uint8_t zone, summer;
        int32_t minutes;
        bool summerTime;
    } rows[] = {{19, 16, 540, true}, {130, 0, -90, false}, {1, 0, 0, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(int(row.zone));
        ASSERT_EQ(STG_OK, STG_SetValue(STG_MODE_USER, 224, row.zone));
        ASSERT_EQ(STG_OK, STG_SetValue(STG_MODE_USER, 225, row.summer));
        EXPECT_EQ(0u, mprsrv_MprApplyTimeZone());
        EXPECT_EQ(row.minutes, static_cast<int32_t>(ClockLib::GetTimeDifference()));
        EXPECT_EQ(row.summerTime, ClockLib::GetSummerTime());
    }
}

// The mount's device switch: none to the device the manager is on (the card's manager offers
// none), one to another device, and none again to the device the last switch chose.
TEST_F(MprsrvCore, TheDeviceSwitchGoesToTheManagerOnlyForAnotherDevice) {
    auto switches = [&] {
        std::vector<std::string> devices;
        for (const ScriptMMgrIf::Request& r : manager_->Requests()) {
            if (r.id == ScriptMMgrIf::kOpChangeDevice) devices.push_back(r.text);
        }
        return devices;
    };
    const uint32_t id = g_mprsrvMprCtrlParam.mmgrId;
    EXPECT_EQ(0u, MPRWRAPPER_MprMov_ChangeDevice(id, 0, "/dev/vx", "vx:"));
    EXPECT_TRUE(switches().empty());
    EXPECT_EQ(0u, MPRWRAPPER_MprMov_ChangeDevice(id, 0, "/dev/mmca", "vx:"));
    EXPECT_EQ(0u, MPRWRAPPER_MprMov_ChangeDevice(id, 0, "/dev/mmca", "vx:"));
    EXPECT_EQ((std::vector<std::string>{"/dev/mmca"}), switches());
    // A refused switch leaves the manager where it was: the next one asks again.
    manager_->SetResult(ScriptMMgrIf::kOpChangeDevice, MPR::ER_INVALID_PARAM);
    EXPECT_NE(0u, MPRWRAPPER_MprMov_ChangeDevice(id, 0, "/dev/vx", "vx:"));
    manager_->SetResult(ScriptMMgrIf::kOpChangeDevice, MPR::ER_OK);
    EXPECT_EQ(0u, MPRWRAPPER_MprMov_ChangeDevice(id, 0, "/dev/vx", "vx:"));
    EXPECT_EQ(0u, MPRWRAPPER_MprMov_ChangeDevice(id, 0, "/dev/mmca", "vx:"));
    EXPECT_EQ((std::vector<std::string>{"/dev/mmca", "/dev/vx", "/dev/vx", "/dev/mmca"}), switches());
}

// The play lists through the wrappers and the media core's interface onto the manager's index.
TEST_F(MprsrvCore, ThePlayListsReadTheManagersIndex) {
    uint32_t a = add_movie(20260301, 100, 1);
    uint32_t b = add_movie(20260301, 100, 2);
    uint32_t c = add_movie(20260305, 101, 1);
    ASSERT_EQ(0, MPRSRV_SetCodecType(MPRSRV_CODEC_TYPE_AVCMP4));
    uint32_t id = 0;
    ASSERT_EQ(0, MPRSRV_GetCurrentContent(&id));
    EXPECT_EQ(c, id);
    uint32_t count = 0;
    ASSERT_EQ(0, MPRSRV_GetContentsCount(&count));
    EXPECT_EQ(3u, count);
    ASSERT_EQ(0, MPRSRV_GetContentId(1, &id));
    EXPECT_EQ(a, id);
    ASSERT_EQ(0, MPRSRV_SetCurrentContent(-1));
    ASSERT_EQ(0, MPRSRV_GetCurrentContent(&id));
    EXPECT_EQ(b, id);
    ASSERT_EQ(0, MPRSRV_GetContentsCountByCodecType(MPRSRV_CODEC_TYPE_AVCMP4, &count));
    EXPECT_EQ(3u, count);
}

// PBSTBY to MPB on an AVCHD movie: the codec and the share area, the core's playback entry,
// the content's checks and details, the play, and callback 6 with the content's information.
TEST_F(MprsrvCore, PlayingAMovieRunsItsChartsAgainstTheCore) {
    add_movie(20260301, 100, 1, 16);
    uint32_t movie = add_movie(20260302, 0, 7, 16);
    ASSERT_EQ(0, MPRSRV_SetCodecType(MPRSRV_CODEC_TYPE_AVCHD));
    MPR::AvcHdContentDetailInfoRec info{};
    info.bIsContentInfoValid = 1;
    info.mainSizeX = 1920;
    info.mainSizeY = 1080;
    info.protectInfo = 1;
    info.aviContentCreDate = {0, 2026, 3, 2, 10, 0, 0};
    info.quality = 6;
    info.durationOfContent = 9000;
    manager_->SetCompletion(MprId::kGetAvcHdContentDetailInfo, &info, sizeof info);
    ASSERT_EQ(0, MPRSRV_PLAY_Enter());
    ASSERT_TRUE(run_until_report(4));
    ScriptFeaCore::Get().TakePosted();
    MprsrvPlayMovieParam play{movie, MPRSRV_PBSPEED_NORMAL, 0, 0, 0, 0, 0};
    ASSERT_EQ(0, MPRSRV_PLAY_PlayMovie(&play));
    ASSERT_TRUE(run_until_report(6));
    const AppReport* played = report(6);
    ASSERT_NE(nullptr, played);
    ASSERT_EQ(60u, played->data.size());
    EXPECT_EQ(0u, played->word(0));  // errCd
    EXPECT_EQ(1u, played->word(1));  // the information is valid
    EXPECT_EQ(MPRSRV_CODEC_TYPE_AVCHD, played->word(2));
    EXPECT_EQ(1920u, played->word(3));
    EXPECT_EQ(1080u, played->word(4));
    EXPECT_EQ(1u, played->word(5));
    EXPECT_EQ(6u, played->word(9));
    EXPECT_EQ(9000u, played->word(10));
    EXPECT_EQ(1u, played->word(11));  // the second of the medium
    EXPECT_EQ(0u, played->word(12));  // the first of its date
    std::vector<UInt32> commands;
    for (const ScriptFeaCore::Posted& p : ScriptFeaCore::Get().TakePosted()) commands.push_back(p.cmd);
    EXPECT_EQ((std::vector<UInt32>{MprId::kEnterMoviePb, MprId::kPlayAvcHdMovie}), commands);
    // The stop returns to PBSTBY through the core's stop and exit.
    app_reports().clear();
    ASSERT_EQ(0, MPRSRV_PLAY_PbStop());
    ASSERT_TRUE(run_until_report(7));
    EXPECT_EQ(0u, report(7)->word(0));
    commands.clear();
    for (const ScriptFeaCore::Posted& p : ScriptFeaCore::Get().TakePosted()) commands.push_back(p.cmd);
    EXPECT_EQ((std::vector<UInt32>{MprId::kPbStop, MprId::kExitMoviePb}), commands);
}

// An MP4 movie whose file the file server cannot name (no card here): the play still starts,
// the file server's failure is the reported code and no detail is claimed.
TEST_F(MprsrvCore, AnMp4MovieWithoutItsFileIsReportedWithTheFileServersCode) {
    uint32_t movie = add_movie(20260301, 123, 45);
    ASSERT_EQ(0, MPRSRV_SetCodecType(MPRSRV_CODEC_TYPE_AVCMP4));
    ASSERT_EQ(0, MPRSRV_PLAY_Enter());
    ASSERT_TRUE(run_until_report(4));
    ScriptFeaCore::Get().TakePosted();
    MprsrvPlayMovieParam play{movie, MPRSRV_PBSPEED_NORMAL, 0, 0, 0, 0, 0};
    ASSERT_EQ(0, MPRSRV_PLAY_PlayMovie(&play));
    ASSERT_TRUE(run_until_report(6));
    EXPECT_NE(0u, report(6)->word(0));
    EXPECT_EQ(0u, report(6)->word(1));
    EXPECT_EQ(123u, report(6)->word(13));
    EXPECT_EQ(45u, report(6)->word(14));
}

// A core that refuses the play: the chart ends on its failure path and reports the code.
TEST_F(MprsrvCore, ARefusedPlayEndsWithItsCode) {
    uint32_t movie = add_movie(20260301, 100, 1);
    ASSERT_EQ(0, MPRSRV_SetCodecType(MPRSRV_CODEC_TYPE_AVCMP4));
    ASSERT_EQ(0, MPRSRV_PLAY_Enter());
    ASSERT_TRUE(run_until_report(4));
    const MPR::ErrCd failed = MPR::ER_INVALID_PARAM;
    ScriptFeaCore::Get().SetCompletion(MprId::kPlayMp4Movie, &failed, sizeof failed);
    MprsrvPlayMovieParam play{movie, MPRSRV_PBSPEED_NORMAL, 0, 0, 0, 0, 0};
    ASSERT_EQ(0, MPRSRV_PLAY_PlayMovie(&play));
    ASSERT_TRUE(run_until_report(6));
    EXPECT_NE(0u, report(6)->word(0));
}

}  // namespace
