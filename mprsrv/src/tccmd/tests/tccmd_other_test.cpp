#include "mprsrv/src/tccmd/tccmd.h"

#include <sstream>
#include <string>
#include <vector>

#include "mprsrv/src/cmn/mprsrv_api.h"
#include "mprsrv/src/cmn/tests/mprsrv_fixture.h"
#include "mprsrv/src/mediadb/mprsrv_mediadb.h"
#include "mprsrv/src/tccmd/mprsrv_mpr_wrapper.h"
#include "sim/mprindex/mprcore.h"

namespace {

TEST(MprsrvOtherCodes, FormatWordDriveAndRepairCodes) {
    EXPECT_EQ(0x0502u, mprsrv_FormatResultWord(MprsrvFormatParam{2, 5}));
    EXPECT_STREQ("B:", mprsrv_FormatDriveLetter(0x8401));
    EXPECT_STREQ("A:", mprsrv_FormatDriveLetter(0x8003));
    EXPECT_STREQ("A:", mprsrv_FormatDriveLetter(0xFFFFFFFF));
    struct Case {
        MprsrvRepairParam param;
        uint32_t ready, exec;
    } cases[] = {
        {{0, 0, 0, 0}, 0, 0},
        {{0, 2, 0, 0}, 1, 0},     // an MP4 repair that stopped at its end
        {{0, 3, 0, 0}, 1, 1},
        {{11, 0, 0, 0}, 7, 7},    // cancelled
        {{0, 1, 0, 0}, 7, 7},
        {{4, 0, 0, 0}, 1, 1},
        {{0, 0, 0x20, 1}, 11, 0},  // MP4 files need repair
        {{0, 0, 0x20, 0}, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.ready, mprsrv_RepairReadyCode(c.param)) << c.param.result << "/" << c.param.mp4StopCode;
        EXPECT_EQ(c.exec, mprsrv_RepairExecCode(c.param)) << c.param.result << "/" << c.param.mp4StopCode;
    }
}

std::vector<uint32_t>& format_words() {
    static std::vector<uint32_t> words;
    return words;
}
void record_format(const void* record) {
    uint32_t words[2];
    std::memcpy(words, record, sizeof words);
    format_words().push_back(words[1]);
}

class OtherCommands : public ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        mprsrv_TccmdMountReset();
        mprsrv_TccmdMountInit();
        mprsrv_TccmdOtherInit();
        format_words().clear();
    }
    void TearDown() override {
        mprsrv_ClearTcCmds();
        ServerFixture::TearDown();
    }
};

TEST_F(OtherCommands, AFormatReportsBothResultsInOneWord) {
    mprsrv_SetMediaStateRecord(MprsrvMediaStateRecord{0x8401, 0});
    const MprsrvOtherFormatReq request{0, record_format};
    ASSERT_EQ(0, MPRSRV_OTHER_Format(&request));
    pump();
    ASSERT_EQ(0x704Cu, g_mprsrvTc.ctrlParam.tcCmdWaitEvent);  // the file server formats
    const uint32_t done[2] = {0, 2};
    MPRSRV_FormatCb(done);
    pump();
    // The media core (not running here) refused its format when asked: its result is the
    // refusal, and the chart still reached its end.
    ASSERT_EQ(1u, format_words().size());
    EXPECT_EQ(2u, format_words()[0] & 0xFF);
    EXPECT_NE(0u, format_words()[0] >> 8);
    EXPECT_EQ(2u, g_stFormatParam.fsResult);
}

TEST_F(OtherCommands, TheRepairEndTellsTheApplicationHowTheRepairEnded) {
    for (uint32_t stop : {2u, 3u}) {
        app_reports().clear();
        g_stRepairParam = MprsrvRepairParam{0, stop, 0, 0};
        send(request(MPRSRV_MODULE_APP, 0x7804006, 24));
        send(request(MPRSRV_MODULE_APP, 0x7804007, 25));
        bool found = false;
        for (const AppReport& report : app_reports()) {
            if (report.id == 25 && report.data.size() == 4) {
                EXPECT_EQ(stop == 2 ? 0u : 1u, report.word(0));
                found = true;
            }
        }
        EXPECT_TRUE(found) << stop;
        send(request(MPRSRV_MODULE_APP, 0x7804001, 26));
    }
}

}  // namespace

namespace {

// Restore, salvage and recovery against the media core as a script answers it: the end tells
// the application whether the core's operation failed (1) or not (0).
TEST_F(OtherCommands, RestoreAndSalvageReportTheCoresResultAndARecoveryThatFailedAsksForTheReset) {
    struct {
        uint32_t request;
        const char* answer;  // none: the core (not running here) refuses the call
        uint16_t event;
        uint32_t word;
    } rows[] = {
        {0x7804008, "answer 0x40000002 0", 22, 0}, {0x7804008, "answer 0x40000002 28", 22, 1},
        {0x7804008, nullptr, 22, 1},               {0x780400B, "answer 0x40000001 0", 21, 0},
        {0x780400B, nullptr, 21, 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.answer != nullptr ? row.answer : "refused");
        mprsrv_ClearStepTrace();
        app_reports().clear();
        if (row.answer != nullptr) {
            std::vector<std::string> words;
            std::istringstream in(row.answer);
            for (std::string w; in >> w;) words.push_back(w);
            ASSERT_EQ("", sim::mprcore_verb(words, true));
        }
        send(request(MPRSRV_MODULE_APP, row.request, 1));
        sim::mprcore_clear();
        bool told = false;
        for (const AppReport& report : app_reports()) {
            if (report.id == row.event) {
                told = true;
                EXPECT_EQ(row.word, report.word(0));
            }
        }
        EXPECT_TRUE(told);
        send(request(MPRSRV_MODULE_APP, 0x7804001, 26));  // back to NUTRL
        EXPECT_EQ(MPRSRV_CTG_DEFAULT, g_mprsrvTc.category);
    }
    mprsrv_SetCoreScript(nullptr);

    // A recovery that failed asks the core whether a salvage must reset the medium; a core
    // that cannot answer leaves the flag clear.
    MPRSRV_MEDIA_DB_SetSalvageReset(1);
    MPRSRV_MEDIA_DB_SetRecoveryStatus(3);
    mprsrv_ClearStepTrace();
    send(request(MPRSRV_MODULE_APP, 0x780400A, 1));
    bool asked = false;
    for (const std::string& line : mprsrv_StepTrace()) asked |= line.find("_ISNEEDSALVAGERESET") != std::string::npos;
    EXPECT_TRUE(asked);
    EXPECT_EQ(0u, MPRSRV_MEDIA_DB_GetSalvageReset());
    MPRSRV_MEDIA_DB_SetRecoveryStatus(0);
    send(request(MPRSRV_MODULE_APP, 0x7804001, 26));
}

}  // namespace
