// The settings server: the AV page the companion processor reads, change notification, the
// release lock while deliveries are outstanding, and the mode task's steps.
#include <atomic>

#include "app/extif/extif.h"
#include "app/stg/stg_local.h"
#include "app/stg/tests/stg_fixture.h"
#include "app/sys/tests/sys_task_fixture.h"

namespace {

using stgtest::g_heard;
using stgtest::g_heard_result;
using stgtest::hear;
using stgtest::Page;
using stgtest::StgMachine;

std::atomic<int> g_done_calls{0};
std::atomic<int> g_done_module{0};
int32_t done(int32_t module) {
    g_done_calls++;
    g_done_module = module;
    return 0;
}

class Server : public StgMachine {
protected:
    void SetUp() override {
        StgMachine::SetUp();
        g_done_calls = 0;
        g_done_module = 0;
    }
    // The start-up's AV sync, answered by the companion.
    void sync_and_acknowledge() {
        ASSERT_EQ(STG_StartAvSyncReq(), STG_OK);
        settle();
        ASSERT_EQ(pages().size(), 1u);
        acknowledge_page();
    }
    static int av_index(int32_t id) { return stg_ParamTable[static_cast<size_t>(id)].avPageIndex; }
};

TEST_F(Server, TheStartUpSyncSendsTheWholePage) {
    EXPECT_TRUE(pages().empty()) << "the AV link is off until the start-up asks for it";
    ASSERT_EQ(STG_StartAvSyncReq(), STG_OK);
    settle();
    std::vector<Page> sent = pages();
    ASSERT_EQ(sent.size(), 1u);
    for (const StgParamRow& row : stg_ParamTable) {
        if (row.avPageIndex == STG_NO_AV_INDEX) continue;
        EXPECT_EQ(sent[0].value(row.avPageIndex), value(row.id)) << row.name;
        EXPECT_EQ(sent[0].state(row.avPageIndex), 1) << row.name;
    }
    for (int unused : {53, 55}) {
        EXPECT_EQ(sent[0].value(unused), STG_NO_VALUE);
        EXPECT_EQ(sent[0].state(unused), 0);
    }
    // The page-send record: the token of a whole-page sync, high byte first.
    bool logged = false;
    for (const auto& r : systest::event_records(140)) {
        if (r.code == 0x8A000003 && r.data[2] == 0xFF && r.data[3] == 0xFF) logged = true;  // after the parameter
    }
    EXPECT_TRUE(logged);

    acknowledge_page();
    stgtest::Page taken = pages()[0];
    EXPECT_EQ(taken.state(av_index(STG_PARAM_ID_MODE_DIAL)), 2) << "acknowledged entries";
    EXPECT_FALSE(release_locked());
}

// A machine that ends with its page unanswered and a change waiting behind it leaves the
// next machine's server as a power-on's: its start-up sync sends the whole page at once.
TEST_F(Server, TheNextMachinesStartUpSyncSendsItsPageAfterAPageLeftUnanswered) {
    ASSERT_EQ(STG_StartAvSyncReq(), STG_OK);
    settle();
    ASSERT_EQ(STG_SetValue(STG_MODE_USER, STG_PARAM_ID_AUTO_REVIEW, 5), STG_OK);
    settle();
    ASSERT_EQ(pages().size(), 1u) << "the change waits for the answer";
    TearDown();
    SetUp();
    if (HasFatalFailure()) return;
    EXPECT_TRUE(pages().empty()) << "the AV link is off until the start-up asks for it";
    ASSERT_EQ(STG_StartAvSyncReq(), STG_OK);
    settle();
    EXPECT_EQ(pages().size(), 1u);
}

// A machine that ends with the store holding the release lock (a change the companion has
// not taken yet) leaves the next machine's store as a power-on's: its first change with
// consequences asks for the lock again.
TEST_F(Server, TheNextMachinesFirstChangeTakesTheReleaseLockAgain) {
    ASSERT_EQ(STG_SetValue(STG_MODE_USER, STG_PARAM_ID_AUTO_REVIEW, 5), STG_OK);
    settle();
    ASSERT_TRUE(release_locked());
    TearDown();
    SetUp();
    if (HasFatalFailure()) return;
    EXPECT_FALSE(release_locked());
    ASSERT_EQ(STG_SetValue(STG_MODE_USER, STG_PARAM_ID_AUTO_REVIEW, 6), STG_OK);
    settle();
    EXPECT_TRUE(release_locked());
}

TEST_F(Server, ASettingWithoutConsequencesTakesNoLockAndMakesNoRecord) {
    sync_and_acknowledge();
    ASSERT_EQ(STG_SetNotifyCallback(STG_PARAM_ID_USER_ISO_NUMBER, 0x302, hear), STG_OK);
    ASSERT_EQ(STG_SetValue(STG_MODE_USER, STG_PARAM_ID_PLAYBACK_DISPLAY, 3), STG_OK);
    settle();
    EXPECT_EQ(value(STG_PARAM_ID_PLAYBACK_DISPLAY), 3);
    EXPECT_EQ(pages().size(), 1u);
    EXPECT_FALSE(release_locked());
    EXPECT_EQ(g_heard.calls, 0);
}

TEST_F(Server, AMirroredChangeHoldsTheReleaseLockUntilThePageIsTaken) {
    sync_and_acknowledge();
    ASSERT_EQ(STG_SetValue(STG_MODE_USER, STG_PARAM_ID_AUTO_REVIEW, 5), STG_OK);
    settle();
    std::vector<Page> sent = pages();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].value(av_index(STG_PARAM_ID_AUTO_REVIEW)), 5);
    EXPECT_EQ(sent[1].state(av_index(STG_PARAM_ID_AUTO_REVIEW)), 1);
    EXPECT_NE(sent[1].physical, sent[0].physical) << "the other page buffer";
    EXPECT_TRUE(release_locked());
    acknowledge_page();
    EXPECT_FALSE(release_locked());
}

TEST_F(Server, ChangesWhileAPageIsOutstandingGoInOneNextPage) {
    sync_and_acknowledge();
    ASSERT_EQ(STG_SetValue(STG_MODE_USER, STG_PARAM_ID_AUTO_REVIEW, 5), STG_OK);
    settle();
    ASSERT_EQ(pages().size(), 2u);
    // Two more changes before the companion has taken the page: both wait.
    ASSERT_EQ(STG_SetValue(STG_MODE_USER, STG_PARAM_ID_AUDIO_SIGNALS, 18), STG_OK);
    ASSERT_EQ(STG_SetValue(STG_MODE_USER, STG_PARAM_ID_RED_EYE_REDUCE, 16), STG_OK);
    settle();
    EXPECT_EQ(pages().size(), 2u);
    acknowledge_page();
    std::vector<Page> sent = pages();
    ASSERT_EQ(sent.size(), 3u) << "the second record's page was the one just sent: dropped";
    EXPECT_EQ(sent[2].value(av_index(STG_PARAM_ID_AUDIO_SIGNALS)), 18);
    EXPECT_EQ(sent[2].state(av_index(STG_PARAM_ID_AUDIO_SIGNALS)), 1);
    EXPECT_EQ(sent[2].value(av_index(STG_PARAM_ID_RED_EYE_REDUCE)), value(STG_PARAM_ID_RED_EYE_REDUCE));
    EXPECT_TRUE(release_locked());
    acknowledge_page();
    EXPECT_EQ(pages().size(), 3u);
    EXPECT_FALSE(release_locked());
}

TEST_F(Server, AReceiverThatAcknowledgesLaterHoldsTheOffRequest) {
    sync_and_acknowledge();
    g_heard_result = STG_OK_SYNC;
    ASSERT_EQ(STG_SetNotifyCallback(STG_PARAM_ID_USER_ISO_NUMBER, 0x302, hear), STG_OK);
    ASSERT_EQ(STG_SetValue(STG_MODE_USER, STG_PARAM_ID_USER_ISO_NUMBER, 100), STG_OK);
    ASSERT_EQ(g_heard.calls, 1);
    settle();
    acknowledge_page();  // the ISO limits that followed are mirrored
    ASSERT_EQ(STG_OffReq(done), STG_OK);
    settle();
    EXPECT_EQ(g_done_calls.load(), 0) << "a record waits for its acknowledgement";
    EXPECT_TRUE(release_locked());
    ASSERT_EQ(STG_NotifyAck(g_heard.last.token, 0x302), STG_OK);
    settle();
    EXPECT_EQ(g_done_calls.load(), 1);
    EXPECT_EQ(g_done_module.load(), 8);
    EXPECT_FALSE(release_locked());
}

TEST_F(Server, AnIdleStoreCompletesItsStepsAtOnce) {
    ASSERT_EQ(STG_IdleWaitReq(done), STG_OK);
    settle();
    EXPECT_EQ(g_done_calls.load(), 1);
    ASSERT_EQ(STG_SetValue(STG_MODE_USER, STG_PARAM_ID_SPECIAL_SETTING, 16), STG_OK);
    ASSERT_EQ(STG_PreOffReq(done), STG_OK);
    EXPECT_EQ(value(STG_PARAM_ID_SPECIAL_SETTING), 1) << "pre-off leaves the special setting";
    settle();
    EXPECT_EQ(g_done_calls.load(), 2);
    EXPECT_EQ(g_done_module.load(), 8);
}

TEST_F(Server, ResumeStartsAgainAndReportsAtOnce) {
    sync_and_acknowledge();
    ASSERT_EQ(STG_AddValueToList(STG_PARAM_ID_PRINT_PAPER_SIZE, 9), STG_OK);
    ASSERT_EQ(STG_ResumeReq(done), STG_OK);
    EXPECT_EQ(g_done_calls.load(), 1);
    EXPECT_EQ(g_done_module.load(), 8);
    EXPECT_EQ(STG_GetValueListCount(STG_PARAM_ID_PRINT_PAPER_SIZE), 1) << "the lists are built again";
    ASSERT_EQ(STG_SetValue(STG_MODE_USER, STG_PARAM_ID_AUTO_REVIEW, 9), STG_OK);
    settle();
    EXPECT_EQ(pages().size(), 1u) << "the AV link is off again until the next sync";
    ASSERT_EQ(STG_StartAvSyncReq(), STG_OK);
    settle();
    ASSERT_EQ(pages().size(), 2u);
    EXPECT_EQ(pages()[1].value(av_index(STG_PARAM_ID_AUTO_REVIEW)), 9);
}

// The resume's start-up changes (the mode dial's consequences) land in the page its sync
// sends, not in the other buffer left active by the page before the resume: once that sync
// is answered, a setting without consequences sends nothing more.
TEST_F(Server, AResumesStartUpChangesGoOutWithItsSync) {
    sync_and_acknowledge();
    ASSERT_EQ(STG_ResumeReq(done), STG_OK);
    ASSERT_EQ(STG_StartAvSyncReq(), STG_OK);
    settle();
    ASSERT_EQ(pages().size(), 2u);
    acknowledge_page();
    ASSERT_EQ(STG_SetValue(STG_MODE_USER, STG_PARAM_ID_PLAYBACK_DISPLAY, 3), STG_OK);
    settle();
    EXPECT_EQ(pages().size(), 2u);
    EXPECT_FALSE(release_locked());
}

// A page the companion never answers (sent as the power went off, with the companion's link
// asleep, it was dropped): the resume forgets it with the records of the pages before, its
// sync goes out, and the pages after that sync's answer too.
TEST_F(Server, APageLeftUnansweredAtTheOffHoldsNothingAfterTheResume) {
    ASSERT_EQ(STG_StartAvSyncReq(), STG_OK);
    settle();
    ASSERT_EQ(pages().size(), 1u);
    ASSERT_EQ(STG_ResumeReq(done), STG_OK);
    ASSERT_EQ(STG_StartAvSyncReq(), STG_OK);
    settle();
    ASSERT_EQ(pages().size(), 2u) << "the resume's sync waited for the page before it";
    acknowledge_page();
    ASSERT_EQ(STG_SetValue(STG_MODE_USER, STG_PARAM_ID_AUTO_REVIEW, 9), STG_OK);
    settle();
    ASSERT_EQ(pages().size(), 3u);
    EXPECT_EQ(pages()[2].value(av_index(STG_PARAM_ID_AUTO_REVIEW)), 9);
}

TEST_F(Server, SoundSettingsReachTheCompanion) {
    const ExtifRoute* route = extif_sys_ipcm_FindSlave(EXTIF_CMD_ID_SOUND_VOLUME, EXTIF_KIND_REQ);
    ASSERT_NE(route, nullptr);
    size_t before = sent_count(route->message_id, route->code);
    ASSERT_EQ(STG_SetValue(STG_MODE_USER, STG_PARAM_ID_AUDIO_SIGNALS, 16), STG_OK);
    settle();
    EXPECT_EQ(sent_count(route->message_id, route->code), before + 1);
}

TEST_F(Server, TheCompanionsErrorByteStillAcknowledgesThePage) {
    ASSERT_EQ(STG_StartAvSyncReq(), STG_OK);
    settle();
    ASSERT_EQ(pages().size(), 1u);
    acknowledge_page(1);  // the companion's error byte is not consulted
    EXPECT_FALSE(release_locked());
    ASSERT_EQ(STG_SetValue(STG_MODE_USER, STG_PARAM_ID_AUTO_REVIEW, 7), STG_OK);
    settle();
    EXPECT_EQ(pages().size(), 2u);
}

TEST_F(Server, ReceiversHearTheValueBeforeTheSet) {
    struct Case {
        int32_t id;
        uint16_t module;
        uint8_t before;
        uint8_t after;
    };
    // SUMMERTIME keeps both of its slots in one item.
    const Case cases[] = {{STG_PARAM_ID_SUMMERTIME, 0xE01, 0x01, 0x10}, {STG_PARAM_ID_TIMEZONE, 0xE01, 0x01, 0x05}};
    for (const Case& c : cases) {
        ASSERT_EQ(STG_SetNotifyCallback(c.id, c.module, hear), STG_OK);
        ASSERT_EQ(value(c.id), c.before) << STG_GetParamName(c.id);
        g_heard = stgtest::Heard{};
        ASSERT_EQ(STG_SetValue(STG_MODE_USER, c.id, c.after), STG_OK);
        ASSERT_EQ(g_heard.calls, 1) << STG_GetParamName(c.id);
        EXPECT_EQ(g_heard.last.new_value, c.after) << STG_GetParamName(c.id);
        EXPECT_EQ(g_heard.last.old_value, c.before) << STG_GetParamName(c.id);
        EXPECT_EQ(value(c.id, 1), c.after) << STG_GetParamName(c.id);
    }
}

TEST_F(Server, AReceiversAcknowledgementLeavesTheChangesPageToBeSent) {
    sync_and_acknowledge();
    g_heard_result = STG_OK_SYNC;
    ASSERT_EQ(STG_SetNotifyCallback(STG_PARAM_ID_COLOR_SPACE, 0x801, hear), STG_OK);
    ASSERT_EQ(STG_SetValue(STG_MODE_USER, STG_PARAM_ID_AUTO_REVIEW, 5), STG_OK);
    settle();
    ASSERT_EQ(pages().size(), 2u);
    // A mirrored setting with a receiver, changed while the page is outstanding: its page waits,
    // the receiver acknowledges first.
    ASSERT_EQ(STG_SetValue(STG_MODE_USER, STG_PARAM_ID_COLOR_SPACE, 2), STG_OK);
    ASSERT_EQ(g_heard.calls, 1);
    ASSERT_EQ(STG_NotifyAck(g_heard.last.token, 0x801), STG_OK);
    settle();
    EXPECT_TRUE(release_locked()) << "the change has not reached the companion yet";
    acknowledge_page();
    std::vector<Page> sent = pages();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[2].value(av_index(STG_PARAM_ID_COLOR_SPACE)), 2);
    EXPECT_EQ(sent[2].state(av_index(STG_PARAM_ID_COLOR_SPACE)), 1);
    acknowledge_page();
    EXPECT_FALSE(release_locked());
    g_heard_result = 0;
}

}  // namespace
