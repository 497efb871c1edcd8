#include "mprsrv/src/cmn/mprsrv_callback.h"
#include "mprsrv/src/cmn/tests/mprsrv_fixture.h"

namespace {

using CoreCallback = ServerFixture;

constexpr uint32_t kEvtInternalRecStop = 0x40008004;
constexpr uint32_t kEvtPbTime = 0x4000800A;

TEST_F(CoreCallback, AnInternalRecordingStopBecomesItsAsynchronousEvent) {
    struct Case {
        uint32_t result, event;
    } cases[] = {{0, 0x200}, {3, 0x8}};
    for (const Case& c : cases) {
        uint32_t result = c.result;
        MPRSRV_MprCallback(0, kEvtInternalRecStop, &result, sizeof result);
        MprsrvMessage posted{};
        ASSERT_GT(CMN_RcvMbfTmo(MPRSRV_MBF, &posted, 0), 0);
        EXPECT_EQ(MPRSRV_KIND_ASYNC, posted.kind);
        EXPECT_EQ(c.event, posted.id);
        EXPECT_EQ(MPRSRV_MODULE_SELF, posted.moduleId);
    }
    EXPECT_EQ(1u, mprsrv_GetInternalStopFlag());
}

TEST_F(CoreCallback, AnInternalStopWhileRecordingEndsAtTheInternalStop) {
    send(request(MPRSRV_MODULE_APP, 0x7204004, 1));
    ASSERT_EQ(4u, g_mprsrvTc.currentMode);
    uint32_t result = 0;
    MPRSRV_MprCallback(0, kEvtInternalRecStop, &result, sizeof result);
    pump();
    EXPECT_EQ(6u, g_mprsrvTc.currentMode);
}

TEST_F(CoreCallback, PlaybackTimeIsReportedInMilliseconds) {
    const uint32_t times[3] = {2997, 300, 900};
    MPRSRV_MprCallback(0, kEvtPbTime, const_cast<uint32_t*>(times), sizeof times);
    ASSERT_EQ(1u, app_reports().size());
    EXPECT_EQ(0x8008, app_reports()[0].id);
    EXPECT_EQ(10010u, app_reports()[0].word(0));
    EXPECT_EQ(30030u, app_reports()[0].word(1));
    MprsrvMessage posted{};
    EXPECT_LE(CMN_RcvMbfTmo(MPRSRV_MBF, &posted, 0), 0);  // nothing for the charts
    const uint32_t still[3] = {0, 300, 900};
    MPRSRV_MprCallback(0, kEvtPbTime, const_cast<uint32_t*>(still), sizeof still);
    EXPECT_EQ(0u, app_reports()[1].word(0));
}

TEST_F(CoreCallback, EachCompletionCarriesItsOwnData) {
    uint32_t first[2] = {11, 12};
    uint32_t second[3] = {21, 22, 23};
    MPRSRV_MprCallback(0, 0x40000003, first, sizeof first);
    MPRSRV_MprCallback(0, 0x41000002, second, sizeof second);
    MPRSRV_MprCallback(0, 0x40000004, nullptr, 0);
    uint8_t big[200] = {};
    MPRSRV_MprCallback(0, 0x40000005, big, sizeof big);   // too large for a message: not posted
    MPRSRV_MprCallback(0, 0x40007777, first, sizeof first);  // not an event of the core
    MprsrvMessage posted[3] = {};
    for (MprsrvMessage& message : posted) ASSERT_GT(CMN_RcvMbfTmo(MPRSRV_MBF, &message, 0), 0);
    MprsrvMessage extra{};
    EXPECT_LE(CMN_RcvMbfTmo(MPRSRV_MBF, &extra, 0), 0);
    EXPECT_EQ(0x40000003u, posted[0].id);
    EXPECT_EQ(8u, posted[0].paramSize);
    EXPECT_EQ(0, std::memcmp(posted[0].param, first, sizeof first));
    EXPECT_EQ(0x41000002u, posted[1].id);
    EXPECT_EQ(12u, posted[1].paramSize);
    EXPECT_EQ(0, std::memcmp(posted[1].param, second, sizeof second));
    EXPECT_EQ(MPRSRV_KIND_COMPLETION, posted[2].kind);
    EXPECT_EQ(0u, posted[2].paramSize);
}

}  // namespace
