/*
 * Feeds hand-built messages to the server's dispatcher and checks which charts started, the
 * category and mode it settles in, and what it told the application, the event manager or the file
 * server. Each send() also works off what the server posted to itself, so the expectations that
 * follow see a settled state, unless a scripted step is holding a chart. The step trace and the
 * report list grow through a case, so expected lists include the results of earlier sends until
 * they are cleared. DispatchRecords puts its own function in place of one chart step to see the
 * records the chart was given.
 */
#include <algorithm>

#include "app/evnt/evnt_mgr.h"
#include "mprsrv/src/cmn/tests/mprsrv_fixture.h"

namespace {

using Dispatch = ServerFixture;

// The fixture's request() takes the category from bits 16 to 23 of these ids: 0x7404002 gives
// 0x40, so category 4, and 0x7204004 gives 0x20, so category 3. The low digits match the mode a
// case then expects, such as 2 after kPlayStandby and 4 after kRecRecord.
constexpr uint32_t kPlayStandby = 0x7404002;
constexpr uint32_t kPlayNeutral = 0x7404001;
constexpr uint32_t kPlayMovie = 0x7404005;
constexpr uint32_t kRecRecord = 0x7204004;
constexpr uint32_t kRecNeutral = 0x7204001;

// A PREPARE request of the event manager: its 28-byte event record {module, event, data}.
MprsrvMessage prepare_request(uint32_t id, uint16_t event_id, uint8_t fill) {
    MprsrvMessage message{};
    message.moduleId = MPRSRV_MODULE_EVNT;
    message.category = MPRSRV_CTG_PREPARE;
    message.kind = MPRSRV_KIND_REQUEST;
    message.id = id;
    // In memory the event id takes bytes 2 and 3, low byte first: 0x7001 is stored as 01 70.
    const uint16_t head[2] = {0x0501, event_id};
    std::memcpy(message.param, head, sizeof head);
    // Everything after the four-byte head holds the fill value, so byte 4 of a record tells later
    // which request it came from.
    std::memset(message.param + 4, fill, MPRSRV_PARAM_MAX - 4);
    message.paramSize = MPRSRV_PARAM_MAX;
    return message;
}

// Drains the event manager's mailbox without waiting. What it returns is gone from the mailbox, so
// a call whose result is ignored serves to discard earlier messages before the step under test.
std::vector<std::vector<uint8_t>> event_manager_messages() {
    std::vector<std::vector<uint8_t>> messages;
    uint8_t buffer[EVNT_MGR_MSG_SIZE];
    while (CMN_RcvMbfTmo(EVNT_MGR_MBF, buffer, 0) > 0) messages.emplace_back(buffer, buffer + sizeof buffer);
    return messages;
}

// The word passed as the third argument of request() comes back as the id of the report on that
// request's end, so the 4 expected here belongs to this very request.
TEST_F(Dispatch, PlayBindsAtOnceAndReportsItsEnd) {
    send(request(MPRSRV_MODULE_APP, kPlayStandby, 4));
    EXPECT_EQ(std::vector<uint32_t>({2, 1}), charts_run(MPRSRV_CTG_PLAY));
    EXPECT_EQ(MPRSRV_CTG_PLAY, g_mprsrvTc.category);
    EXPECT_EQ(2u, g_mprsrvTc.currentMode);
    ASSERT_EQ(std::vector<uint16_t>({4}), report_ids());
    EXPECT_EQ(0u, app_reports()[0].word(0));
    EXPECT_EQ(0u, g_mprsrvTc.ctrlParam.transingFlag);
}

// A REC request is held while PLAY is bound, and there is room for one. The reports show it: 4 and
// 5 for PLAY, then 3 for the second REC request, while the replaced request 1 is not reported at
// all.
TEST_F(Dispatch, RecWaitsForPlayToLeaveAndTheLatestReplacesTheFirst) {
    send(request(MPRSRV_MODULE_APP, kPlayStandby, 4));
    send(request(MPRSRV_MODULE_APP, kRecRecord, 1));
    send(request(MPRSRV_MODULE_APP, kRecNeutral, 3));
    EXPECT_TRUE(charts_run(MPRSRV_CTG_REC).empty());
    EXPECT_EQ(MPRSRV_CTG_PLAY, g_mprsrvTc.category);
    send(request(MPRSRV_MODULE_APP, kPlayNeutral, 5));
    EXPECT_EQ(std::vector<uint32_t>({2, 1, 3, 0}), charts_run(MPRSRV_CTG_PLAY));
    // Only the second REC request ran: to NUTRL, which REC already is at.
    EXPECT_TRUE(charts_run(MPRSRV_CTG_REC).empty());
    EXPECT_EQ(std::vector<uint16_t>({4, 5, 3}), report_ids());
    EXPECT_EQ(MPRSRV_CTG_DEFAULT, g_mprsrvTc.category);
}

// With one held request, leaving PLAY starts it without a further send. PLAY's end (5) is reported
// before REC's (1).
TEST_F(Dispatch, ASavedRecRunsWhenPlayEnds) {
    send(request(MPRSRV_MODULE_APP, kPlayStandby, 4));
    send(request(MPRSRV_MODULE_APP, kRecRecord, 1));
    send(request(MPRSRV_MODULE_APP, kPlayNeutral, 5));
    EXPECT_EQ(std::vector<uint32_t>({1, 2, 0}), charts_run(MPRSRV_CTG_REC));
    EXPECT_EQ(MPRSRV_CTG_REC, g_mprsrvTc.category);
    EXPECT_EQ(4u, g_mprsrvTc.currentMode);
    EXPECT_EQ(std::vector<uint16_t>({4, 5, 1}), report_ids());
}

// The first step of the mount and removal charts, standing in for the mount commands: it
// notes the notifications the chart runs on and forwards a file-server record as they do.
struct ChartRecords {
    // Byte 4 of each record as the chart step last saw it; 0 means that no filled record was seen.
    uint8_t load = 0, open = 0;
    int steps = 0;
};
ChartRecords s_chart_records;
uint32_t note_records(MprsrvTcEvent*) {
    // The step acts only when the status is 1 and clears it at once, so calling it again within
    // the same run waits and is not counted twice.
    if (g_mprsrvTc.tcCmdStat != 1) return MPRSRV_TCEV_WAIT;
    g_mprsrvTc.tcCmdStat = 0;
    s_chart_records.load = g_mprsrvPrepParam.loadRecord[4];
    s_chart_records.open = g_mprsrvPrepParam.openRecord[4];
    ++s_chart_records.steps;
    // Little-endian, this is module 0x0801 and event 0x7004. The 0xCC at byte 4 differs from the
    // fills 0xAA and 0xBB, so a forwarded record can be told from a request's own.
    const uint8_t forwarded[28] = {0x01, 0x08, 0x04, 0x70, 0xCC};
    std::memcpy(g_mprsrvPrepParam.eventRecord, forwarded, sizeof forwarded);
    return MPRSRV_TCEV_OUT1;
}

class DispatchRecords : public ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        s_chart_records = ChartRecords{};
        mprsrv_SetTcCmd("_CHECKFIRSTMEDIADETECT", note_records);
    }
    // The replacement must go with its case, because the plain Dispatch cases count on the chart's
    // own step, among them the one that expects nothing to be sent to the event manager.
    void TearDown() override {
        mprsrv_ClearTcCmds();
        ServerFixture::TearDown();
    }
};

TEST_F(DispatchRecords, LoadAtStandbyTellsTheMediumIsOutAndAFollowingOpenRunsAlone) {
    send(request(MPRSRV_MODULE_APP, kPlayStandby, 4));
    send(prepare_request(MPRSRV_REQ_PREPARE_LOAD, 0x7001, 0xAA));
    // 0x801A is not the word of a request sent here; it is the server's own notice, raised when
    // the LOAD arrives during PLAY.
    ASSERT_EQ(std::vector<uint16_t>({4, 0x801A}), report_ids());
    EXPECT_EQ(0u, app_reports()[1].word(0));
    EXPECT_EQ(2u, g_mprsrvSaveParam.mediaParam.nextSavedMedStat);
    send(prepare_request(MPRSRV_REQ_PREPARE_OPEN, 0x7003, 0xBB));
    // The later OPEN supersedes the held LOAD: the state goes from 2 to 4, not to the combined 5
    // that the opposite order gives.
    EXPECT_EQ(4u, g_mprsrvSaveParam.mediaParam.nextSavedMedStat);
    EXPECT_EQ(std::vector<uint16_t>({4, 0x801A}), report_ids());  // told once
    // Empties the mailbox so that the count of one below covers only what the return to neutral
    // sends.
    event_manager_messages();
    send(request(MPRSRV_MODULE_APP, kPlayNeutral, 5));
    EXPECT_EQ(std::vector<uint32_t>({2, 0}), charts_run(MPRSRV_CTG_PREPARE));  // OPEN, back to NUTRL
    EXPECT_EQ(1, s_chart_records.steps);
    EXPECT_EQ(0xBB, s_chart_records.open);
    // The event manager is answered with what the chart forwarded, as the server's own, once;
    // never with its own notification, which it would route back here.
    std::vector<std::vector<uint8_t>> sent = event_manager_messages();
    ASSERT_EQ(1u, sent.size());
    // The chart forwarded module bytes 01 08, and they arrive as 01 0E, while the event's low byte
    // 04 and the marker 0xCC are unchanged.
    EXPECT_EQ(0x01, sent[0][0]);  // moduleID 0xE01
    EXPECT_EQ(0x0E, sent[0][1]);
    EXPECT_EQ(0x04, sent[0][2]);
    EXPECT_EQ(0xCC, sent[0][4]);
    EXPECT_EQ(1u, g_mprsrvSaveParam.mediaParam.nextSavedMedStat);
}

// In this order both notices are kept and joined into state 5, so one run handles the removal and
// the mount. The replaced step runs once in chart 2 and once in chart 1, hence the two steps
// counted.
TEST_F(DispatchRecords, OpenThenLoadRunOneReload) {
    send(request(MPRSRV_MODULE_APP, kPlayStandby, 4));
    send(prepare_request(MPRSRV_REQ_PREPARE_OPEN, 0x7003, 0xBB));
    send(prepare_request(MPRSRV_REQ_PREPARE_LOAD, 0x7001, 0xAA));
    EXPECT_EQ(5u, g_mprsrvSaveParam.mediaParam.nextSavedMedStat);
    event_manager_messages();
    send(request(MPRSRV_MODULE_APP, kPlayNeutral, 5));
    // RELOAD: charts 2 (RL_OPEN), 1 (RL_MOUNT), 3 (RELOAD), then back to NUTRL.
    EXPECT_EQ(std::vector<uint32_t>({2, 1, 3, 0}), charts_run(MPRSRV_CTG_PREPARE));
    // The combined request carries the LOAD's record first, then the OPEN's.
    EXPECT_EQ(2, s_chart_records.steps);
    EXPECT_EQ(0xAA, s_chart_records.load);
    EXPECT_EQ(0xBB, s_chart_records.open);
    std::vector<std::vector<uint8_t>> sent = event_manager_messages();
    ASSERT_FALSE(sent.empty());
    for (const std::vector<uint8_t>& message : sent) EXPECT_EQ(0xCC, message[4]);
}

TEST_F(Dispatch, TheRequestsOwnNotificationIsNeverSentBack) {
    event_manager_messages();
    send(prepare_request(MPRSRV_REQ_PREPARE_OPEN, 0x7003, 0));
    EXPECT_EQ(std::vector<uint32_t>({2, 0}), charts_run(MPRSRV_CTG_PREPARE));
    EXPECT_TRUE(event_manager_messages().empty());
}

TEST_F(Dispatch, LoadAndReloadAtNeutralRunTheirCharts) {
    send(prepare_request(MPRSRV_REQ_PREPARE_LOAD, 0x7001, 0));
    EXPECT_EQ(std::vector<uint32_t>({1, 3, 0}), charts_run(MPRSRV_CTG_PREPARE));
    EXPECT_EQ(MPRSRV_CTG_DEFAULT, g_mprsrvTc.category);
    EXPECT_EQ(3u, g_mprsrvSaveParam.mediaParam.oldFinMod);
    // Without clearing, the second list would still begin with the LOAD's 1, 3, 0.
    mprsrv_ClearStepTrace();
    send(prepare_request(MPRSRV_REQ_PREPARE_RELOAD, 0x7001, 0));
    EXPECT_EQ(std::vector<uint32_t>({2, 1, 3, 0}), charts_run(MPRSRV_CTG_PREPARE));
    EXPECT_EQ(MPRSRV_CTG_DEFAULT, g_mprsrvTc.category);
}

// send() requires mprsrv_ProcMsg to return 0, so dropping a request is not an error return. It
// shows only in the unchanged category and the empty trace.
TEST_F(Dispatch, AMinorRequestIsDroppedBeforeItBinds) {
    send(request(MPRSRV_MODULE_APP, kPlayStandby | MPRSRV_REQ_MINOR, 4));
    EXPECT_EQ(MPRSRV_CTG_DEFAULT, g_mprsrvTc.category);
    EXPECT_EQ(0u, g_mprsrvTc.ctrlParam.transingFlag);
    EXPECT_TRUE(mprsrv_StepTrace().empty());
}

TEST_F(Dispatch, UnknownKindsAndCategoriesAreDropped) {
    MprsrvMessage odd = request(MPRSRV_MODULE_APP, kPlayStandby, 4);
    odd.kind = 9;
    send(odd);
    // Bits 16 to 23 of 0x7004001 are 0, so request() yields category 0, which is then overwritten
    // with the value under test.
    MprsrvMessage nowhere = request(MPRSRV_MODULE_APP, 0x7004001, 4);
    nowhere.category = 7;
    send(nowhere);
    MprsrvMessage reserve = request(MPRSRV_MODULE_APP, 0x7004001, 4);
    reserve.category = MPRSRV_CTG_RESERVE;
    send(reserve);
    EXPECT_EQ(MPRSRV_CTG_DEFAULT, g_mprsrvTc.category);
    EXPECT_TRUE(mprsrv_StepTrace().empty());
    EXPECT_TRUE(app_reports().empty());
}

// The list outlives a case, so a case that uses it has to clear it first.
std::vector<std::vector<uint8_t>>& file_events() {
    static std::vector<std::vector<uint8_t>> events;
    return events;
}
int32_t record_file_event(const uint8_t* event) {
    file_events().emplace_back(event, event + 28);
    return 0;
}

// While USB is bound, a LOAD notice is passed to the registered file-notify entry and is not saved
// for later, unlike the same notice during PLAY. Bytes 2 and 3 of the event received are 01 70,
// the id 0x7001.
TEST_F(Dispatch, InUsbAMediaNoticeGoesToTheFileServer) {
    file_events().clear();
    MPRSRV_SetFileNotifyEntry(record_file_event);
    send(request(MPRSRV_MODULE_APP, 0x7804005, 0));
    EXPECT_EQ(std::vector<uint32_t>({3, 0}), charts_run(MPRSRV_CTG_OTHER));
    EXPECT_EQ(5u, g_mprsrvTc.currentMode);
    MprsrvMessage notice = prepare_request(MPRSRV_REQ_PREPARE_LOAD, 0x7001, 0x11);
    send(notice);
    ASSERT_EQ(1u, file_events().size());
    EXPECT_EQ(0x70, file_events()[0][3]);
    EXPECT_EQ(0x01, file_events()[0][2]);
    EXPECT_EQ(0u, g_mprsrvSaveParam.mediaParam.bIsLoadDataSaved);
    // Any other request in USB is taken at once, even of another category: back to NUTRL.
    send(request(MPRSRV_MODULE_APP, kPlayNeutral, 5));
    EXPECT_EQ(std::vector<uint32_t>({3, 0, 4}), charts_run(MPRSRV_CTG_OTHER));
    EXPECT_EQ(MPRSRV_CTG_DEFAULT, g_mprsrvTc.category);
    // The fixture's TearDown does not reset this entry, so the case removes it itself.
    MPRSRV_SetFileNotifyEntry(nullptr);
}

// Entering with word 0 leaves no report; only the return to neutral, sent with 27, gives one.
TEST_F(Dispatch, UtilityReturnsToNeutral) {
    send(request(MPRSRV_MODULE_APP, 0x780400E, 0));
    EXPECT_EQ(14u, g_mprsrvTc.currentMode);
    send(request(MPRSRV_MODULE_APP, 0x7804001, 27));
    EXPECT_EQ(std::vector<uint32_t>({14, 0}), charts_run(MPRSRV_CTG_OTHER));
    EXPECT_EQ(MPRSRV_CTG_DEFAULT, g_mprsrvTc.category);
    EXPECT_EQ(std::vector<uint16_t>({27}), report_ids());
}

TEST_F(Dispatch, StandbyToMovieReportsTheContentRecord) {
    send(request(MPRSRV_MODULE_APP, kPlayStandby, 4));
    // Only the trace is cleared. The standby report stays in the list, so the movie's report is at
    // index 1.
    mprsrv_ClearStepTrace();
    send(request(MPRSRV_MODULE_APP, kPlayMovie, 6));
    EXPECT_EQ(std::vector<uint32_t>({5, 4}), charts_run(MPRSRV_CTG_PLAY));
    ASSERT_EQ(std::vector<uint16_t>({4, 6}), report_ids());
    EXPECT_EQ(60u, app_reports()[1].data.size());
}

TEST_F(Dispatch, AnInternalStopDuringRecordingStopsIt) {
    // Both events must give the same result, so the server is initialised again for each and the
    // second starts from neutral, not from the mode the first ended in.
    for (uint32_t event : {0x200u, 0x8u}) {
        SCOPED_TRACE(event);
        mprsrv_Init();
        mprsrv_ClearStepTrace();
        send(request(MPRSRV_MODULE_APP, kRecRecord, 1));
        ASSERT_EQ(4u, g_mprsrvTc.currentMode);
        send(async(MPRSRV_CTG_REC, event));
        EXPECT_EQ(std::vector<uint32_t>({1, 2, 0, 3}), charts_run(MPRSRV_CTG_REC));
        EXPECT_EQ(6u, g_mprsrvTc.currentMode);  // INTRECSTOP
        EXPECT_EQ(0u, g_mprsrvTc.ctrlParam.transingFlag);
    }
}

// While the recording starts (RECSTART, its start step held), an internal stop of the core
// (0x200 or 0x8) leads on to INTRECSTOP and a stop request on through RECSTOP to the end of
// the writing, where its end is reported once.
TEST_F(Dispatch, AStopDuringRecordingStartGoesOnToItsFinalMode) {
    // The request flag picks how the id is sent, as an application request or as an internal
    // event; mode is where the server must end up.
    struct {
        bool request;
        uint32_t id;
        uint32_t mode;
    } rows[] = {{false, 0x200, 6}, {false, 0x8, 6}, {true, 0x7204007, 7}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.id);
        mprsrv_Init();
        // The previous row's held step and reports would otherwise carry over, and the count of
        // stop reports below would include them.
        mprsrv_ClearScripts();
        mprsrv_ClearStepTrace();
        app_reports().clear();
        MprsrvStepScript waits;
        waits.waits = true;
        mprsrv_ScriptStep(MPRSRV_CTG_REC, 2, 1, waits);  // _RECSTART
        send(request(MPRSRV_MODULE_APP, kRecRecord, 1));
        ASSERT_EQ(3u, g_mprsrvTc.currentMode);  // RECSTART, the start waiting
        ASSERT_EQ(1u, g_mprsrvTc.ctrlParam.isTcOn);
        if (row.request) {
            send(request(MPRSRV_MODULE_APP, row.id, 2));
        } else {
            send(async(MPRSRV_CTG_REC, row.id));
        }
        // The test sends no completion for the held step, so the stop alone has to carry the
        // server on to its final mode.
        EXPECT_EQ(row.mode, g_mprsrvTc.currentMode);
        EXPECT_EQ(0u, g_mprsrvTc.ctrlParam.transingFlag);
        if (row.request) {
            std::vector<uint16_t> ids = report_ids();
            // Counting id 2 alone leaves open whether the interrupted recording request, id 1, is
            // reported as well.
            EXPECT_EQ(1, std::count(ids.begin(), ids.end(), uint16_t(2))) << "the stop is reported once";
        }
    }
}

// Standby runs charts 2 and 1, the movie runs 5 and then 4, which is held, and the stop adds 6 and
// 1. Chart 6 appears once, and the movie's id 6 is missing from the reports because its start was
// cancelled.
TEST_F(Dispatch, AStopDuringPlaybackStartCancelsOnceAndIsReportedOnce) {
    MprsrvStepScript waits;
    waits.waits = true;
    mprsrv_ScriptStep(MPRSRV_CTG_PLAY, 4, 2, waits);  // _MPR_PLAYAVCHDMOVIE
    send(request(MPRSRV_MODULE_APP, kPlayStandby, 4));
    send(request(MPRSRV_MODULE_APP, kPlayMovie, 6));
    ASSERT_EQ(5u, g_mprsrvTc.currentMode);  // MPB, chart 4 waiting to play
    ASSERT_EQ(1u, g_mprsrvTc.ctrlParam.isTcOn);
    send(request(MPRSRV_MODULE_APP, kPlayStandby, 7));
    EXPECT_EQ(std::vector<uint32_t>({2, 1, 5, 4, 6, 1}), charts_run(MPRSRV_CTG_PLAY));
    EXPECT_EQ(2u, g_mprsrvTc.currentMode);
    EXPECT_EQ(std::vector<uint16_t>({4, 7}), report_ids());
}

}  // namespace
