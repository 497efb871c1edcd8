// The "MSM" console on a started media core, with managers made as a media manager makes them.
#include <gtest/gtest.h>

#include <memory>

#include "mpr/core/msm/msm_avi.h"
#include "mpr/core/msm/msm_mcmd.h"
#include "mpr/utils/mpr_log.h"
#include "mpr/utils/tests/console_fixture.h"

namespace msm_console_test {

// Drives the "MSM" command over the console of a started media core and compares the printed text
// with the state of the managers themselves. A manager enters the command's registry when it is
// constructed, and the newest one becomes the selected instance, so a test creates its managers
// first and then sends commands through Run. What the console sets is read back through the
// manager's getters, and direct setter calls are checked through the log ring.
class MsmConsole : public mprtest::ConsoleTest {
protected:
    const char* MachineName() const override { return "msm-console"; }
    void TearDown() override {
        // The managers are fixture members, so without this reset they would live on until the
        // fixture object is destroyed, after ConsoleTest::TearDown has already run.
        for (auto& m : m_managers) m.reset();
        ConsoleTest::TearDown();
    }
    std::unique_ptr<MsmAvi> m_managers[2];
};

TEST_F(MsmConsole, ListSelectInitGetAndSet) {
    m_managers[0] = std::make_unique<MsmAvi>();
    m_managers[1] = std::make_unique<MsmAvi>();
    // Only the first manager gets a device type, so the rows differ: 0 names the card, 1 stays
    // UNKNOWN but carries the arrow as the last one registered, and 2 is an empty entry.
    m_managers[0]->SetDeviceType(3);
    std::string out = Run("msm ls");
    EXPECT_NE(out.find(" 0  :        : Avi      : VexaCard : "), std::string::npos) << out;
    EXPECT_NE(out.find(" 1  :  --->  : Avi      : UNKNOWN  : "), std::string::npos) << out;
    EXPECT_NE(out.find(" 2  :        : -------  : ------- : "), std::string::npos) << out;

    // An empty entry can be selected; the missing manager is reported only by the next command
    // that needs it, here init.
    out = Run("msm ch 2");
    EXPECT_NE(out.find(" 2  :  --->  : -------"), std::string::npos) << out;
    out = Run("msm init");
    EXPECT_NE(out.find("MSM [2] Instance Not Created ! \r\n"), std::string::npos) << out;
    out = Run("msm ch 9");
    EXPECT_NE(out.find("[MSM]Err Ch Param err"), std::string::npos) << out;
    EXPECT_NE(out.find("msm ch <idx> \r\n"), std::string::npos) << out;
    // The refused index 9 leaves the earlier selection of entry 2 in place.
    EXPECT_EQ(MsmMcmd::m_msmNum, 2u);

    out = Run("msm get 5");
    EXPECT_NE(out.find("[MSM]Err instance id No."), std::string::npos) << out;
    EXPECT_NE(out.find("MSM Type [0] -- : MsmAvi  "), std::string::npos) << out;
    EXPECT_NE(out.find("MSM Type [2] -- :MSM[2] Instance Not Created ! "), std::string::npos) << out;

    Run("msm ch 0");
    // The console takes the value in decimal: 262144 is 0x40000, the bit that get then prints as
    // Media ON.
    Run("msm set protect 262144");
    EXPECT_EQ(m_managers[0]->GetWriteProtect(), 0x40000u);
    out = Run("msm get 0");
    EXPECT_NE(out.find("MEDIA_PROTECT     :"), std::string::npos) << out;
    EXPECT_NE(out.find("   Media             : ON\r\n"), std::string::npos) << out;

    out = Run("msm set dubbing 1");
    EXPECT_NE(out.find("[MSM]arg Invalid!\r\n"), std::string::npos) << out;
    EXPECT_NE(out.find("[supported by MsmAvi]"), std::string::npos) << out;
    Run("msm set DubbingState 1");
    EXPECT_EQ(m_managers[0]->GetDubbingState(), 1u);
    // A non-zero console argument reaches this flag as 1, whereas a direct SetFsMount(7) keeps the
    // 7.
    Run("msm set FSMount 7");
    EXPECT_EQ(m_managers[0]->GetFsMount(), 1u);
    out = Run("msm init");
    EXPECT_NE(out.find("[MSM]Success!"), std::string::npos) << out;
    EXPECT_EQ(m_managers[0]->GetFsMount(), 0u);
}

TEST_F(MsmConsole, InhibitInformationNamesTheFactors) {
    m_managers[0] = std::make_unique<MsmAvi>();
    std::string out = Run("msm getinhinfo");
    EXPECT_NE(out.find("40200060 :avcHdMovieRecInh"), std::string::npos) << out;
    EXPECT_NE(out.find(" :avcHdMovieDeleteInh_"), std::string::npos) << out;
    // The record answer 0x40200060 is 0x40000000 + 0x200000 + 0x40 + 0x20. The factor 0x80 is not
    // part of it, so that line has to come from another answer in the listing.
    for (const char* factor : {"00000020 :INH_INVALID_FS_INFO  ", "00000040 :INH_INVALID_MOVIE_INFO  ",
                               "00000080 :INH_INVALID_STILL_INFO  ", "00200000 :INH_IMPOSSIBLE_TYPE  ",
                               "40000000 :INH_INVALID_AVI_INFO  "}) {
        EXPECT_NE(out.find(factor), std::string::npos) << factor << out;
    }
    EXPECT_EQ(out.find("INH_OTHER "), std::string::npos) << out;
    out = Run("msm getinhinfo 1");
    EXPECT_NE(out.find("[MSM]Invalid!"), std::string::npos) << out;
    out = Run("msm ?");
    EXPECT_NE(out.find("GETINHINFO"), std::string::npos) << out;
    // An edit query of the record side's argument says so and inhibits nothing.
    EXPECT_EQ(m_managers[0]->GetDeleteMovieInh(40), 0u);
    // The query was called directly and not through Run, so its message has to be read from the
    // link here.
    out = m_link.read_until("Invalid Arg!", kTimeout);
    EXPECT_NE(out.find("[MSM]GetDeleteMovieInh, Invalid Arg!"), std::string::npos) << out;
}

TEST_F(MsmConsole, SettersTraceTheirRecords) {
    m_managers[0] = std::make_unique<MsmAvi>();
    // Remembers the ring position before the first setter, so that entries written during start-up
    // are not counted.
    UInt32 from = log_template::m_pLogMngInfo->index;
    MsmAvi& m = *m_managers[0];
    m.SetDeviceType(6);
    m.SetVxFlag(1);  // not a card: no record
    m.SetDeviceType(3);
    m.SetVxFlag(1);
    m.SetVxFlag(1);  // unchanged: no record
    m.SetFsType(1);
    m.SetWriteProtect(1);  // stored without a record
    std::vector<std::array<UInt32, 4>> recs;
    // The index wraps at the table size, so the walk runs modulo GetTableNum and compares with !=
    // because the end can lie below the start.
    for (UInt32 i = from; i != log_template::m_pLogMngInfo->index; i = (i + 1) % log::GetTableNum()) {
        const UInt8* r = log_template::m_pBuffer + i * 16;
        // Entries are 16 bytes long; those whose byte 5 differs are skipped, and the rest give
        // four 16-bit values, low byte first: 0x57, 0x02 becomes 0x257.
        if (r[5] != 0x4D) continue;
        recs.push_back({UInt32(r[6] | r[7] << 8), UInt32(r[8] | r[9] << 8), UInt32(r[10] | r[11] << 8),
                        UInt32(r[12] | r[13] << 8)});
    }
    // ASSERT stops the test on a wrong count, before recs[0] and recs[1] could be read past the
    // end.
    ASSERT_EQ(recs.size(), 2u);
    EXPECT_EQ(recs[0], (std::array<UInt32, 4>{0x257, 0, 0, 1}));
    EXPECT_EQ(recs[1], (std::array<UInt32, 4>{0x102, 0, 0, 1}));
}

}  // namespace msm_console_test
