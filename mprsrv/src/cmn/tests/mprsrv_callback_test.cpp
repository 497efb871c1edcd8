/*
 * Drives the callbacks through which the media core, the companion, the event manager and the file
 * server reach the server, and watches where each event ends up. There are three outlets: the
 * server's mailbox MPRSRV_MBF, the reports to the application collected in app_reports(), and the
 * event manager's mailbox EVNT_MGR_MBF. A callback only posts to the server's mailbox; the charts
 * act on it when pump() runs, so a test either polls the raw message or pumps and looks at the
 * mode. Tests that look for a forwarded event in the event manager's mailbox empty it first, or
 * run inside the busy event manager helper.
 */
#include "mprsrv/src/cmn/mprsrv_callback.h"

#include <algorithm>

#include "mprsrv/src/cmn/tests/busy_event_manager.h"
#include "mprsrv/src/cmn/tests/mprsrv_fixture.h"

#include "app/evnt/evnt_mgr.h"
#include "app/extif/extif.h"
#include "mpr/mprif/mpr_if.h"
#include "mprsrv/src/mediadb/mprsrv_mediadb.h"
#include "mprsrv/src/rec/mprsrv_rec.h"

namespace {

using CoreCallback = ServerFixture;

constexpr uint32_t kEvtInternalRecStop = 0x40008004;
constexpr uint32_t kEvtPbTime = 0x4000800A;

TEST_F(CoreCallback, AnInternalRecordingStopBecomesItsAsynchronousEvent) {
    struct Case {
        // A stop with result 0 becomes event 0x200 and one with result 3 becomes 0x8. Both are
        // posted as asynchronous events from the server's own module, not as completions with the
        // core's id.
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
    // This is the request MPRSRV_REC_Start posts, and it has to bring the server to mode 4 first.
    // The callback after it only posts its event; the change to mode 6 happens in pump().
    send(request(MPRSRV_MODULE_APP, 0x7204004, 1));
    ASSERT_EQ(4u, g_mprsrvTc.currentMode);
    uint32_t result = 0;
    MPRSRV_MprCallback(0, kEvtInternalRecStop, &result, sizeof result);
    pump();
    EXPECT_EQ(6u, g_mprsrvTc.currentMode);
}

TEST_F(CoreCallback, PlaybackTimeIsReportedInMilliseconds) {
    // The first word is the frame rate in hundredths, and the two counts after it are converted
    // with the fraction dropped: 300 * 100000 / 2997 = 10010.01 gives 10010, and 900 * 100000 /
    // 2997 = 30030.03 gives 30030.
    const uint32_t times[3] = {2997, 300, 900};
    MPRSRV_MprCallback(0, kEvtPbTime, const_cast<uint32_t*>(times), sizeof times);
    ASSERT_EQ(1u, app_reports().size());
    EXPECT_EQ(0x8008, app_reports()[0].id);
    EXPECT_EQ(10010u, app_reports()[0].word(0));
    EXPECT_EQ(30030u, app_reports()[0].word(1));
    MprsrvMessage posted{};
    EXPECT_LE(CMN_RcvMbfTmo(MPRSRV_MBF, &posted, 0), 0);  // nothing for the charts
    // A rate of 0 cannot be divided by. The report is still sent, with a time of 0.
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
    uint8_t big[224] = {};
    // The marks stand on the first and the last of the 100 bytes that a message can hold, so a
    // copy cut short would show.
    big[0] = 9;
    big[99] = 7;
    MPRSRV_MprCallback(0, 0x41000012, big, sizeof big);   // longer than a message: its front and its size
    MPRSRV_MprCallback(0, 0x40007777, first, sizeof first);  // not an event of the core
    // All five calls are made before anything is read, so a record kept in one shared buffer would
    // show up here as the second event's data in the first message. The unknown id leaves no fifth
    // message.
    MprsrvMessage posted[4] = {};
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
    EXPECT_EQ(0x41000012u, posted[3].id);
    // The size is that of the whole record, although param holds only its first 100 bytes. A
    // reader must therefore not copy paramSize bytes out of param; the full record is kept apart,
    // for mprsrv_TakeLongCompletion.
    EXPECT_EQ(224u, posted[3].paramSize);
    EXPECT_EQ(0, std::memcmp(posted[3].param, big, 100));
}

// The first step of the mount chart, standing in for a step that asks the media core for an
// MP4 file's detail: it waits for the completion and keeps what the event brought.
uint32_t s_detail_event[31] = {};
// The step runs twice. At state 1 it moves to state 2, names the event it waits for and returns
// WAIT. At the next call another event keeps it waiting, while the awaited one is copied, the
// state goes back to 0 and the step leaves by OUT1.
uint32_t wait_for_mp4_detail(MprsrvTcEvent* event) {
    if (g_mprsrvTc.tcCmdStat == 1) {
        g_mprsrvTc.tcCmdStat = 2;
        g_mprsrvTc.ctrlParam.tcCmdWaitEvent = 0x41000011;
        return MPRSRV_TCEV_WAIT;
    }
    if (event->m_cmd != 0x41000011) return MPRSRV_TCEV_WAIT;
    // The copy has the fixed size of 31 words, 124 bytes, more than the 108 the test sends. Only
    // the front that was sent has a defined content to compare.
    std::memcpy(s_detail_event, event->data, sizeof s_detail_event);
    g_mprsrvTc.tcCmdStat = 0;
    return MPRSRV_TCEV_OUT1;
}

// The detail of an MP4 file (the result, then its 104-byte content information, whose last
// words are the modification time and the duration) is longer than a message: the waiting
// step still reads it whole, so a repair registers the file with its duration. A later
// shorter completion of the same id brings only its own record.
TEST_F(CoreCallback, ACompletionLongerThanAMessageReachesTheWaitingStepWhole) {
    // The step is replaced by its name, and it must be in place before the chart is started. The
    // chart is then set up by hand, without a request: category, chart number, the running flag
    // and a START event, which takes the step through its first half.
    mprsrv_SetTcCmd("_CHECKFIRSTMEDIADETECT", wait_for_mp4_detail);
    mprsrv_SetCategory(MPRSRV_CTG_PREPARE);
    mprsrv_SetTc(1);
    g_mprsrvTc.ctrlParam.isTcOn = 1;
    MprsrvTcEvent start{};
    start.m_cmd = MPRSRV_TCEV_START;
    ASSERT_EQ(0, mprsrv_ExecTc(&start));
    ASSERT_EQ(0x41000011u, g_mprsrvTc.ctrlParam.tcCmdWaitEvent);

    // One word of result and 26 words of content information make 27 words. A message holds 100
    // bytes, so words 25 and 26 lie beyond it, and the duration in word 26 would be lost if only
    // the message were read.
    uint32_t detail[27] = {};  // 108 bytes
    detail[0] = 0;             // the result
    detail[1] = 1;             // bValid
    // Each word gets a different value, from 0x104 to 0x119, so a record put together at a wrong
    // offset does not match.
    for (uint32_t i = 4; i < 26; ++i) detail[i] = 0x100 + i;
    detail[26] = 12345;        // durationTime, milliseconds
    MPRSRV_MprCallback(0, 0x41000011, detail, sizeof detail);
    // Overwritten after the callback and before the pump, so the matching bytes can only have been
    // copied by the waiting step.
    std::memset(s_detail_event, 0xEE, sizeof s_detail_event);
    pump();
    EXPECT_EQ(0, std::memcmp(s_detail_event, detail, sizeof detail));
    EXPECT_EQ(12345u, s_detail_event[26]);
    // Takes the replacement out again; otherwise the chart would go on using the step of this
    // test.
    mprsrv_ClearTcCmds();

    // Nothing is held for the next one.
    uint32_t small[2] = {4, 5};
    MPRSRV_MprCallback(0, 0x41000011, small, sizeof small);
    MprsrvMessage posted{};
    ASSERT_GT(CMN_RcvMbfTmo(MPRSRV_MBF, &posted, 0), 0);
    EXPECT_EQ(8u, posted.paramSize);
    uint32_t rest[31] = {};
    // A result of 0 means that no long record is waiting under this id: the first one was used up
    // by the step, and the short completion, which fits its message, left none.
    EXPECT_EQ(0u, mprsrv_TakeLongCompletion(0x41000011, rest, sizeof rest));
}

// A media notification of the event manager or the file server: {module, event, data}.
std::vector<uint8_t> notification(uint16_t module, uint16_t event, std::vector<uint8_t> data) {
    // The record is 28 bytes and zeroed, with the module at byte 0, the event at byte 2 and the
    // data from byte 4. The data may be at most 24 bytes long, since the copy does not check it.
    std::vector<uint8_t> record(28, 0);
    std::memcpy(record.data(), &module, 2);
    std::memcpy(record.data() + 2, &event, 2);
    std::memcpy(record.data() + 4, data.data(), data.size());
    return record;
}

TEST_F(CoreCallback, TheCompanionsMovieStillNoticeReachesTheApplicationAsCallback15) {
    // The callback is looked up through the table of event kinds, so the test also covers its
    // registration and not just its behaviour.
    ExtifCallback callback = extif_GetCallback(extif_eventKindTable[88]);
    ASSERT_NE(nullptr, callback);
    uint8_t on[4] = {1, 0, 0, 0};
    uint8_t other[4] = {2, 0, 0, 0};
    callback(on, 0, nullptr);
    callback(other, 0, nullptr);
    callback(nullptr, 0, nullptr);
    // Each call is reported, even the one with null data. Only a first byte of exactly 1 gives 1
    // in word 1; the value 2 and null both give 0.
    ASSERT_EQ(std::vector<uint16_t>({15, 15, 15}), report_ids());
    EXPECT_EQ(0u, app_reports()[0].word(0));
    EXPECT_EQ(1u, app_reports()[0].word(1));
    EXPECT_EQ(0u, app_reports()[1].word(1));
    EXPECT_EQ(0u, app_reports()[2].word(1));
}

TEST_F(CoreCallback, ARecoveryIsToldAndItsResultKept) {
    MPRSRV_MprCallback(0, 0x41008001, nullptr, 0);
    EXPECT_EQ(1u, MPRSRV_MEDIA_DB_GetRecoveryStatus());
    ASSERT_EQ(std::vector<uint16_t>({0x8011}), report_ids());
    MprsrvMessage posted{};
    EXPECT_LE(CMN_RcvMbfTmo(MPRSRV_MBF, &posted, 0), 0);  // a notification only
    // The status goes from 1, under way, to 2 for result 0 and to 3 for any other result tried
    // here. Unlike the start of the recovery, its end is also posted as a completion.
    for (uint32_t result : {0u, 5u}) {
        MPRSRV_MprCallback(0, 0x41008002, &result, sizeof result);
        EXPECT_EQ(result != 0 ? 3u : 2u, MPRSRV_MEDIA_DB_GetRecoveryStatus());
        ASSERT_GT(CMN_RcvMbfTmo(MPRSRV_MBF, &posted, 0), 0);  // the chart waits for it
        EXPECT_EQ(MPRSRV_KIND_COMPLETION, posted.kind);
        EXPECT_EQ(0x41008002u, posted.id);
    }
}

TEST_F(CoreCallback, TheCameraInformationGivesItsDateAndTheMakersCode) {
    struct Case {
        uint8_t maker;
        uint32_t code;
    } cases[] = {{0, 2}, {1, 1}, {2, 0}, {5, 5}, {7, 7}, {8, 255}};
    // The first three codes are turned round (0 becomes 2, 1 stays 1, 2 becomes 0), 5 and 7 pass
    // unchanged, and 8 becomes 255. The reports are cleared in each round so that index 0 is the
    // report of that round.
    for (const Case& c : cases) {
        app_reports().clear();
        ContentCamInfo info{};
        info.bDataValid = 1;
        info.recDate = ContentTime{540, 2026, 12, 16, 17, 30, 5};
        info.mnfiHiData[0] = c.maker;
        MPRSRV_MprCallback(0, 0x4000800E, &info, sizeof info);
        ASSERT_EQ(std::vector<uint16_t>({0x800C}), report_ids()) << int(c.maker);
        const std::vector<uint8_t>& data = app_reports()[0].data;
        // The date stands at the front of the 16 bytes and the maker's code is the fourth word, at
        // bytes 12 to 15.
        ASSERT_EQ(16u, data.size());
        EXPECT_EQ(0, std::memcmp(data.data(), &info.recDate, sizeof info.recDate));
        EXPECT_EQ(c.code, app_reports()[0].word(3)) << int(c.maker);
    }
    app_reports().clear();
    // With bDataValid at 0 the information is ignored, and the application is not told a date of
    // zeros.
    ContentCamInfo invalid{};
    MPRSRV_MprCallback(0, 0x4000800E, &invalid, sizeof invalid);
    EXPECT_TRUE(app_reports().empty());
}

TEST_F(CoreCallback, AWrittenStreamIsKeptBeforeItsCompletionIsPosted) {
    struct Case {
        uint32_t result, errorFlag;
    } cases[] = {{0, 0}, {18, 0}, {20, 0}, {43, 0}, {5, 1}};
    for (const Case& c : cases) {
        // Set back in each round, so that DONE has to come from this round's callback. The results
        // 18, 20 and 43 are not counted as recording errors, although they are not 0; the result 5
        // is.
        mprsrv_SetRecWriteState(MPRSRV_REC_WRITE_IDLE);
        uint32_t result = c.result;
        MPRSRV_MprCallback(0, 0x40008008, &result, sizeof result);
        EXPECT_EQ(MPRSRV_REC_WRITE_DONE, mprsrv_GetRecWriteState());
        EXPECT_EQ(c.errorFlag, mprsrv_GetRecErrorFlag()) << c.result;
        MprsrvMessage posted{};
        ASSERT_GT(CMN_RcvMbfTmo(MPRSRV_MBF, &posted, 0), 0);
        EXPECT_EQ(0x40008008u, posted.id);
    }
    // The content's registration record is kept whole; a short one is not taken.
    uint8_t regist[MPRSRV_REC_REGIST_SIZE];
    for (uint32_t i = 0; i < sizeof regist; ++i) regist[i] = uint8_t(i + 1);
    MPRSRV_MprCallback(0, 0x40008007, regist, sizeof regist);
    // The short call comes second on purpose: if it were taken, its 8 bytes would replace or mark
    // the full record, and the comparison is with the data of the first call.
    MPRSRV_MprCallback(0, 0x40008007, regist, 8);
    uint8_t kept[MPRSRV_REC_REGIST_SIZE] = {};
    mprsrv_GetRecRegistData(kept);
    EXPECT_EQ(0, std::memcmp(regist, kept, sizeof kept));
}

TEST_F(CoreCallback, TheMediaCoresFormatProgressIsKeptOneBelowItsTime) {
    for (uint32_t time : {0u, 1u, 61u}) {
        const uint32_t record[2] = {0, time};
        MPRSRV_MprCallback(0, 0x40008003, const_cast<uint32_t*>(record), sizeof record);
        // One is taken off only above 0: time 61 gives 60 and time 1 gives 0, while time 0 stays
        // 0, where an unsigned subtraction would wrap to the largest value.
        EXPECT_EQ(time == 0 ? 0u : time - 1, MPRSRV_MEDIA_DB_GetFormatProgress()) << time;
    }
    MprsrvMessage posted{};
    EXPECT_LE(CMN_RcvMbfTmo(MPRSRV_MBF, &posted, 0), 0);
}

using MediaEntries = ServerFixture;

TEST_F(MediaEntries, TheEventManagersMediaEventsBecomePrepareRequests) {
    // The order of the rows matters. The same detection {1, 1} posts nothing in the first row and
    // a load request later, because an accepted 0x7003 has come in between. Values above 1 and the
    // event 0x7005 are refused with 3, while a detection left to the start notice still returns 0.
    struct Case {
        uint16_t event;
        std::vector<uint8_t> data;
        int32_t result;
        uint32_t id;  // 0: nothing posted
    } cases[] = {
        {0x7001, {1, 1}, 0, 0},  // before the media found at start are notified: left to that notice
        {0x7003, {2, 0}, 3, 0},
        {0x7003, {1, 0}, 0, MPRSRV_REQ_PREPARE_LOAD},
        {0x7003, {0, 1}, 0, MPRSRV_REQ_PREPARE_LOAD},  // a medium in the second drive only
        {0x7003, {0, 0}, 0, MPRSRV_REQ_PREPARE_OPEN},
        {0x7001, {1, 1}, 0, MPRSRV_REQ_PREPARE_LOAD},  // detected: the drive byte is cleared
        {0x7001, {0, 0}, 0, MPRSRV_REQ_PREPARE_OPEN},
        {0x7001, {0, 2}, 3, 0},
        {0x7005, {1, 1}, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.event << " " << int(c.data[1]));
        std::vector<uint8_t> record = notification(0x0201, c.event, c.data);
        EXPECT_EQ(c.result, MPRSRV_SendEventNotifyCb(record.data()));
        MprsrvMessage posted{};
        if (c.id == 0) {
            EXPECT_LE(CMN_RcvMbfTmo(MPRSRV_MBF, &posted, 0), 0);
            continue;
        }
        ASSERT_GT(CMN_RcvMbfTmo(MPRSRV_MBF, &posted, 0), 0);
        EXPECT_EQ(MPRSRV_MODULE_EVNT, posted.moduleId);
        EXPECT_EQ(MPRSRV_CTG_PREPARE, posted.category);
        EXPECT_EQ(MPRSRV_KIND_REQUEST, posted.kind);
        EXPECT_EQ(c.id, posted.id);
        EXPECT_EQ(28u, posted.paramSize);
        // Byte 4 is the first data byte. It is cleared in the expected record only after the call,
        // and the other 27 bytes must arrive as they were sent.
        if (c.event == 0x7001) record[4] = 0;
        EXPECT_EQ(0, std::memcmp(posted.param, record.data(), 28));
    }
    EXPECT_EQ(2, MPRSRV_SendEventNotifyCb(nullptr));
}

// The start notice counts for the start it came in: the server's next start (a power-on) leaves
// a detection before its own start notice to that notice again.
TEST_F(MediaEntries, AServerStartedAgainLeavesADetectionToItsOwnStartNotice) {
    std::vector<uint8_t> start = notification(0x0201, 0x7003, {1, 0});
    std::vector<uint8_t> detected = notification(0x0201, 0x7001, {1, 1});
    MprsrvMessage posted{};
    ASSERT_EQ(0, MPRSRV_SendEventNotifyCb(start.data()));
    ASSERT_GT(CMN_RcvMbfTmo(MPRSRV_MBF, &posted, 0), 0);
    ASSERT_EQ(0, MPRSRV_SendEventNotifyCb(detected.data()));
    ASSERT_GT(CMN_RcvMbfTmo(MPRSRV_MBF, &posted, 0), 0) << "after the start notice a detection is served";
    // Stands for the next power-on. The reset and the new initialisation have to forget the
    // earlier start notice, or the detection below would be posted at once.
    mprsrv_ResetPower();
    mprsrv_Init();
    EXPECT_EQ(0, MPRSRV_SendEventNotifyCb(detected.data()));
    EXPECT_LE(CMN_RcvMbfTmo(MPRSRV_MBF, &posted, 0), 0) << "left to the next start's notice";
    ASSERT_EQ(0, MPRSRV_SendEventNotifyCb(start.data()));
    ASSERT_GT(CMN_RcvMbfTmo(MPRSRV_MBF, &posted, 0), 0);
    EXPECT_EQ(MPRSRV_REQ_PREPARE_LOAD, posted.id);
}

TEST_F(MediaEntries, TheFileServersMediaEventsAreCompletionsOfTheChartsOrGoToTheEventManager) {
    struct Case {
        uint16_t event;
        int32_t result;
        bool completion, toEventManager;
    } cases[] = {
        {0x7004, 0, true, false}, {0x7005, 0, true, false}, {0x7061, 0, true, false},
        {0x7006, 0, false, true}, {0x703C, 0, false, true}, {0x7001, 3, false, false},
    };
    // Emptied first, since an event left in this mailbox would be taken for a forwarded one.
    uint8_t drain[EVNT_MGR_MSG_SIZE];
    while (CMN_RcvMbfTmo(EVNT_MGR_MBF, drain, 0) > 0) {
    }
    // In this table an accepted event takes exactly one way: it becomes a completion for the
    // charts or goes to the event manager. The refused 0x7001 takes neither, so both mailboxes are
    // polled in each round.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.event);
        std::vector<uint8_t> record = notification(0x0801, c.event, {0, 0, 0x01, 0x80});
        EXPECT_EQ(c.result, MPRSRV_RequestSendEvent(record.data()));
        MprsrvMessage posted{};
        bool got = CMN_RcvMbfTmo(MPRSRV_MBF, &posted, 0) > 0;
        EXPECT_EQ(c.completion, got);
        if (got) {
            EXPECT_EQ(MPRSRV_MODULE_FILESRV, posted.moduleId);
            EXPECT_EQ(MPRSRV_CTG_PREPARE, posted.category);
            EXPECT_EQ(MPRSRV_KIND_COMPLETION, posted.kind);
            EXPECT_EQ(c.event, posted.id);
            EXPECT_EQ(0, std::memcmp(posted.param, record.data(), 28));
        }
        uint8_t forwarded[EVNT_MGR_MSG_SIZE];
        bool sent = CMN_RcvMbfTmo(EVNT_MGR_MBF, forwarded, 0) > 0;
        EXPECT_EQ(c.toEventManager, sent);
        if (sent) {
            EXPECT_EQ(0, std::memcmp(forwarded, record.data(), sizeof forwarded));
        }
    }
    EXPECT_EQ(2, MPRSRV_RequestSendEvent(nullptr));
}

TEST_F(MediaEntries, AMountNoChartWaitsForStillReachesTheEventManager) {
    uint8_t drain[EVNT_MGR_MSG_SIZE];
    while (CMN_RcvMbfTmo(EVNT_MGR_MBF, drain, 0) > 0) {
    }
    std::vector<uint8_t> record = notification(0x0801, 0x7004, {0, 0, 0, 0});
    // This call only posts the completion to the server. The forwarding is done when the server
    // task takes the message in pump() and finds no chart waiting for it; the category at the end
    // shows that no chart was started by it either.
    ASSERT_EQ(0, MPRSRV_RequestSendEvent(record.data()));
    pump();
    uint8_t forwarded[EVNT_MGR_MSG_SIZE];
    ASSERT_GT(CMN_RcvMbfTmo(EVNT_MGR_MBF, forwarded, 0), 0);
    EXPECT_EQ(0, std::memcmp(forwarded, record.data(), sizeof forwarded));
    EXPECT_EQ(MPRSRV_CTG_DEFAULT, g_mprsrvTc.category);
}

// The file server's media events that go on to the event manager while it is busy are delayed,
// not lost: the slots' state and the start of a mount, a mount no chart waits for (through the
// server task), and in USB a mount the host's medium had.
TEST_F(MediaEntries, ABusyEventManagerStillHearsTheFileServersEvents) {
    // The USB row stands last because the server stays in USB once it has been sent there, and the
    // rows before it need the other state, which the ASSERT below checks.
    struct Case {
        uint16_t event;
        bool usb;
    } cases[] = {{0x7006, false}, {0x703C, false}, {0x7004, false}, {0x7004, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.event << (c.usb ? " in USB" : ""));
        if (c.usb) send(request(MPRSRV_MODULE_APP, 0x7804005));  // OTHER to USB
        ASSERT_EQ(c.usb, mprsrv_InUsb());
        std::vector<uint8_t> record = notification(0x0801, c.event, {0, 0, 0x01, 0x80});
        // The pump belongs inside the busy phase: a mount outside USB reaches the event manager
        // only from the server task, so its send has to meet the full mailbox there. The other
        // rows send from the callback itself.
        auto heads = mprsrv_testing::with_busy_event_manager([&] {
            EXPECT_EQ(0, MPRSRV_RequestSendEvent(record.data()));
            pump();
        });
        // The count must be exactly 1: 0 would mean that the event was lost to the full mailbox,
        // and 2 that it was sent again after a successful send.
        EXPECT_EQ(1, std::count(heads.begin(), heads.end(), std::make_pair(uint16_t(0x0801), c.event)));
    }
}

TEST_F(MediaEntries, InUsbTheFileServersMountSetsTheMediaStateAndGoesOnAtOnce) {
    send(request(MPRSRV_MODULE_APP, 0x7804005));  // OTHER to USB
    ASSERT_TRUE(mprsrv_InUsb());
    uint8_t drain[EVNT_MGR_MSG_SIZE];
    while (CMN_RcvMbfTmo(EVNT_MGR_MBF, drain, 0) > 0) {
    }
    std::vector<uint8_t> record = notification(0x0801, 0x7004, {0, 0, 0, 0});
    ASSERT_EQ(0, MPRSRV_RequestSendEvent(record.data()));
    MprsrvMessage posted{};
    // In USB the mount does not pass through the server's mailbox. Without any pump the event is
    // already with the event manager and the media state is already set.
    EXPECT_LE(CMN_RcvMbfTmo(MPRSRV_MBF, &posted, 0), 0);
    uint8_t forwarded[EVNT_MGR_MSG_SIZE];
    EXPECT_GT(CMN_RcvMbfTmo(EVNT_MGR_MBF, forwarded, 0), 0);
    // No drive is mounted on this machine: the Vexa Card's family.
    EXPECT_EQ(0x8000u, mprsrv_GetMediaStateRecord().state);
}

}  // namespace
