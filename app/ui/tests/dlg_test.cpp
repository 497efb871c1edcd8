/*
 * Drives the dialog module through its own calls, without the application around it, and checks
 * the words, log lines and events that come out. The module keeps its state between calls, so a
 * fresh machine and dlg_Init precede each test, and in the factor and release-look tables a row's
 * expected word depends on the rows before it. The timer test adds a small scene on the real
 * engine, so that an event travels from the module through the scene to a listener.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/core/app_log.h"
#include "app/core/cmn.h"
#include "app/ui/dlg.h"
#include "platform/bkup/bkup.h"
#include "sim/testkit/testkit.h"
#include "tools/scenegen/scenegen.h"

namespace {

class Dlg : public ::testing::Test {
protected:
    void SetUp() override {
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        testkit::fresh_machine("ui-dlg-" + name);
        CMN_Setconf_Param();
        dlg_Init();
    }
    // As a member it is built before SetUp runs and goes only with the fixture, so the whole test
    // body runs attached.
    sys::AttachThread attach_;
};

TEST_F(Dlg, StartsWithNoRequestAndQuietWords) {
    const DlgReqData* current = dlg_GetCurrentRequest();
    ASSERT_NE(current, nullptr);
    uint16_t id_at_4;
    // Reading by byte offset pins the request's layout as well as the id's value.
    std::memcpy(&id_at_4, reinterpret_cast<const uint8_t*>(current) + 4, sizeof id_at_4);
    EXPECT_EQ(id_at_4, DLG_ID_NONE);
    EXPECT_EQ(dlg_GetLayerState(), DLG_STATE_IDLE);
    EXPECT_EQ(dlg_IsBusy(), 0u);
    EXPECT_EQ(dlg_GetDispFactor(), 0u);
    EXPECT_EQ(dlg_GetBootKeyMemory(), 0u);
    EXPECT_EQ(dlg_GetPending()->dialog_id, -1);
}

// The next power-on's application start (a host program holds one machine after another)
// finds none of the dialog, factors, boot keys and notice the machine before left.
TEST_F(Dlg, TheNextStartFindsNothingOfTheMachineBefore) {
    dlg_SetDispFactor(0x40000, 0);
    dlg_BootKeyMemory(3);
    dlg_SetLayerState(DLG_LAYER_TAKES_EVENTS);
    // Arming moves the timer sequence off zero and stopping does not put it back, so the zero
    // expected below has to come from the new start.
    ASSERT_EQ(dlg_SetTimer(60000, dlg_TimerCB), 0);
    dlg_StopTimer();
    testkit::fresh_machine("ui-dlg-next");
    CMN_Setconf_Param();
    dlg_Init();
    EXPECT_EQ(dlg_GetLayerState(), DLG_STATE_IDLE);
    EXPECT_EQ(dlg_GetDispFactor(), 0u);
    EXPECT_EQ(dlg_GetBootKeyMemory(), 0u);
    EXPECT_EQ(dlg_GetTimerSequence(), 0u);
    EXPECT_EQ(dlg_GetCurrentRequest()->dlg_id, DLG_ID_NONE);
}

TEST_F(Dlg, DisplayFactorSetsOnZeroAndClearsOtherwise) {
    struct Case {
        uint32_t bits, off, word;
    };
    // The word carries over: 0x40000 then 0x800 give 0x40800, a repeat changes nothing, and
    // clearing 0x40000 leaves 0x800. The values 1, 7 and 0xFFFFFFFF all clear, and only the bits
    // named: 0xF0 without 0x30 is 0xC0.
    const Case cases[] = {{0x40000, 0, 0x40000}, {0x800, 0, 0x40800}, {0x800, 0, 0x40800}, {0x40000, 1, 0x800},
                          {0x801, 7, 0},         {0xF0, 0, 0xF0},     {0x30, 0xFFFFFFFFu, 0xC0}};
    for (const Case& c : cases) {
        EXPECT_EQ(dlg_SetDispFactor(c.bits, c.off), c.word) << std::hex << c.bits << " " << c.off;
        EXPECT_EQ(dlg_GetDispFactor(), c.word);
    }
}

TEST_F(Dlg, ReleaseLookOnlyForBit800WithItsInformationLine) {
    ASSERT_EQ(Bkup_init(), 0);
    ASSERT_EQ(Bkup_start(), 0);
    ASSERT_EQ(APP_LogSetLevel(0x10), 0);  // the dialog module's lines are built
    struct Case {
        uint32_t flags, off;
        bool logs;
        const char* line;
        uint32_t rlook;
    };
    // Bit 0x800 is tested by itself, so 0x40800 counts too. Unlike the display factor, an off
    // value of 2 does not clear: the call still returns 0, logs nothing and leaves the word at 1.
    const Case cases[] = {
        {0x800, 0, true, "dlg_Setrlook DLG_FACTOR_ON = ", 1},
        {0x400, 1, false, nullptr, 1},
        {0x800, 1, true, "dlg_Setrlook DLG_FACTOR_OFF = ", 0},
        {0x40800, 0, true, "dlg_Setrlook DLG_FACTOR_ON = ", 1},
        {0x800, 2, false, nullptr, 1},
    };
    for (const Case& c : cases) {
        APP_LogErr(APP_LOG_MODULE_MAIN, 1, 1, 0);  // a different last record
        EXPECT_EQ(dlg_Setrlook(c.flags, c.off), 0);
        AppLogRecord record = APP_LogLastRecord();
        if (c.logs) {
            EXPECT_EQ(record.module, APP_LOG_MODULE_DLG);
            EXPECT_EQ(record.klass, 32 | 3);
            EXPECT_NE(std::string(APP_LogLastLine()).find(c.line), std::string::npos) << APP_LogLastLine();
        } else {
            EXPECT_EQ(record.module, APP_LOG_MODULE_MAIN) << std::hex << c.flags << " " << c.off;
        }
        EXPECT_EQ(dlg_GetRlook(), c.rlook);
    }
}

TEST_F(Dlg, BootKeysAreRememberedUnlessTheStartFactorIsTwo) {
    CmnCnfData area{};
    // This yields a pointer into the configuration data, so writing logical[0] changes the start
    // factor the module reads on its next call.
    CMN_GetConfData(CNF_DD_COMM_DATA, &area);
    ASSERT_NE(area.logical, nullptr);
    area.logical[0] = 1;
    dlg_BootKeyMemory(5);
    EXPECT_EQ(dlg_GetBootKeyMemory(), 0);
    dlg_BootKeyMemory(3);
    EXPECT_EQ(dlg_GetBootKeyMemory(), 0x02);
    // Key 33 is dropped here and the word stays 0x02; under factor 3 the same key adds 0x04,
    // giving 0x06 with the earlier key kept.
    area.logical[0] = 2;
    dlg_BootKeyMemory(33);
    EXPECT_EQ(dlg_GetBootKeyMemory(), 0x02);
    area.logical[0] = 3;
    dlg_BootKeyMemory(33);
    EXPECT_EQ(dlg_GetBootKeyMemory(), 0x06);
}

TEST_F(Dlg, PrintCurrentShowsIdAndRequester) {
    // Requested before the capture begins, so only dlg_PrintCurrent's output is compared.
    ASSERT_EQ(dlg_DrawRequest(2816, 3590), 0);
    ::testing::internal::CaptureStdout();
    dlg_PrintCurrent();
    std::string expected =
        "dlg_id:2816\nrequest from:3590\ngrep dlg_DrawReq. Dlg_id is defined app_dlg_id_define.h \n";
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), expected);
}

TEST_F(Dlg, TimerEventsOfTheCurrentSequencePostTheirSceneEvent) {
    // A dialog scenario whose handlers hand each timer event back to the listener.
    scenegen::Scene scene;
    std::string error;
    ASSERT_TRUE(scenegen::parse_scene("scenario d.qvf\nroot frames 1\n"
                                      " on event 4143\n  param 4143\n  fire\n end\n"
                                      " on event 4144\n  param 4144\n  fire\n end\nend\n",
                                      &scene, &error)) << error;
    static std::vector<uint8_t> image;
    image = scenegen::write_qvf(scene, &error);
    // The scene engine started as the application starts it, and shut down again: a context
    // made without the start would start the engine's heap on its own, small and for good,
    // and a later start over it would keep that heap instead of the region it is given.
    ASSERT_EQ(QvEngine_startup(640, 480), 0);
    // Declared after the start has succeeded, so the engine is also shut down when a later ASSERT
    // returns early.
    struct Shutdown {
        ~Shutdown() { QvEngine_shutdown(); }
    } shutdown;
    QvEngineContext context;
    ASSERT_EQ(QvEngineContext_Init(&context, 0, 1), QV_OK);
    ASSERT_EQ(QvEngine_loadTopScenarioData(&context, image.data(), static_cast<uint32_t>(image.size())), QV_OK);
    static int32_t s_last = 0;
    // The handlers fire with their own event number as parameter 0, so s_last tells which scene
    // event came through.
    ASSERT_EQ(QvEngineContext_SetListener(&context, [](void*, QvEngineContext*, int32_t, const QvEvent* e, void*) {
        return QvEvent_getParam(e, 0, &s_last);
    }, nullptr, nullptr), QV_OK);
    ASSERT_EQ(QvEngineContext_SetRun(&context, 1), QV_OK);
    QvEngine_update();
    DlgTimerEventMsg message{0x101, 0, 0x101, 18, 5};
    EXPECT_EQ(dlg_TimerEvent(&message), 1);  // no context yet
    dlg_SetContext(&context);
    while (dlg_GetTimerSequence() != 5) ASSERT_EQ(dlg_SetTimer(60000, dlg_TimerCB), 0);
    // Stopping leaves the sequence at 5, so messages marked 5 count as current.
    dlg_StopTimer();
    struct Case {
        uint16_t event_id;
        uint8_t sequence;
        int32_t result;
        int32_t scene_event;
    };
    // Ids 18 and 19 become 4143 and 4144. A message of the earlier sequence 4, and the
    // neighbouring ids 17 and 20, return 1 and post nothing.
    const Case cases[] = {{18, 5, 0, 4143}, {19, 5, 0, 4144}, {18, 4, 1, 0}, {20, 5, 1, 0}, {17, 5, 1, 0}};
    for (const Case& c : cases) {
        message.event_id = c.event_id;
        message.sequence = c.sequence;
        // Cleared so that a refused message is seen as 0, not as the previous case's event.
        s_last = 0;
        EXPECT_EQ(dlg_TimerEvent(&message), c.result) << c.event_id << " " << int(c.sequence);
        sys::sleep_ns(100000000);
        QvEngine_update();
        EXPECT_EQ(s_last, c.scene_event);
    }
    EXPECT_EQ(dlg_TimerEvent(nullptr), 1);
    // The context is a local, so the module lets go of it before it is terminated.
    dlg_SetContext(nullptr);
    QvEngineContext_Term(&context);
}

}  // namespace
