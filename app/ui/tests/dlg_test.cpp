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
    }
    sys::AttachThread attach_;
};

TEST_F(Dlg, StartsWithNoRequestAndQuietWords) {
    const DlgRequest* current = dlg_GetCurrentRequest();
    ASSERT_NE(current, nullptr);
    uint16_t id_at_4;
    std::memcpy(&id_at_4, reinterpret_cast<const uint8_t*>(current) + 4, sizeof id_at_4);
    EXPECT_EQ(id_at_4, DLG_ID_NONE);
    EXPECT_EQ(dlg_GetLayerState(), 0u);
    EXPECT_EQ(dlg_IsBusy(), 0u);
    EXPECT_EQ(dlg_GetDispFactor(), 0u);
    EXPECT_EQ(dlg_GetBootKeyMemory(), 0u);
    EXPECT_EQ(dlg_GetPending()->dialog_id, -1);
}

TEST_F(Dlg, DrawRequestsBecomeTheCurrentRequestAndRefusalsLeaveIt) {
    const DlgFolder folder{100, 1, "100CAMRA"};
    const DlgDate date{2026, 12, 15};
    const SysRtcDateTime now{2026, 12, 15, 6, 30, 59, 0};
    const DlgVersion version{{11, 22, 33, 44}};
    const DlgTimeSec duration{0, 0, 1, 2, 3, 4};
    const uint16_t counts[2] = {123, 456};
    struct Case {
        const char* what;
        int32_t result;
        uint16_t kind, dialog_id;
        uint32_t value;
    };
    auto check = [](const Case& c, int32_t result) {
        EXPECT_EQ(result, c.result) << c.what;
        const DlgRequest* r = dlg_GetCurrentRequest();
        EXPECT_EQ(r->kind, c.kind) << c.what;
        uint16_t id_at_4;
        std::memcpy(&id_at_4, reinterpret_cast<const uint8_t*>(r) + 4, sizeof id_at_4);
        EXPECT_EQ(id_at_4, c.dialog_id) << c.what;
        EXPECT_EQ(r->value, c.value) << c.what;
    };
    check({"plain", 0, DLG_REQ_DRAW, 2818, 3384}, dlg_DrawRequest(2818, 3384));
    check({"no id", 1, DLG_REQ_DRAW, 2818, 3384}, dlg_DrawRequest(DLG_ID_NONE, 1));
    check({"one delete", 0, DLG_REQ_ONE_DELL, 1280, 7}, dlg_DrawReq_OneDell(7));
    check({"progress", 0, DLG_REQ_PROG_BAR, 1536, 50}, dlg_DrawReq_ProgBar(1536, 50));
    check({"progress over 100", 1, DLG_REQ_PROG_BAR, 1536, 50}, dlg_DrawReq_ProgBar(1537, 101));
    check({"null folder", 1, DLG_REQ_PROG_BAR, 1536, 50}, dlg_DrawReq_Folder(1028, nullptr));
    check({"folder", 0, DLG_REQ_FOLDER, 1028, 0}, dlg_DrawReq_Folder(1028, &folder));
    EXPECT_STREQ(dlg_GetCurrentRequest()->contents.folder.name, "100CAMRA");
    check({"date", 0, DLG_REQ_SPECIFIED_DATE, 1281, 0}, dlg_DrawReq_specifiedDate(1281, &date));
    EXPECT_EQ(dlg_GetCurrentRequest()->contents.date.day, 15);
    check({"remain", 0, DLG_REQ_MEDIA_REMAIN, 282, 0}, dlg_DrawReq_MediaRemain(282, counts));
    EXPECT_EQ(dlg_GetCurrentRequest()->contents.counts[1], 456);
    check({"select", 0, DLG_REQ_SELECT_VAL, 1297, 3}, dlg_DrawReq_SelectVal(1297, 3));
    check({"time", 0, DLG_REQ_TIME, DLG_ID_TIME, 0}, dlg_DrawReq_Time(&now));
    EXPECT_EQ(dlg_GetCurrentRequest()->contents.date_time.second, 59);
    check({"null time", 1, DLG_REQ_TIME, DLG_ID_TIME, 0}, dlg_DrawReq_Time(nullptr));
    check({"version", 0, DLG_REQ_VERSION, 1804, 0}, dlg_DrawReq_Version(1804, &version));
    EXPECT_EQ(dlg_GetCurrentRequest()->contents.version.value[3], 44u);
    check({"seconds", 0, DLG_REQ_TIME_SEC, 1299, 0}, dlg_DrawReq_timeSec(1299, &duration));
    EXPECT_EQ(dlg_GetCurrentRequest()->contents.time_sec.seconds, 4);
    check({"fn guide", 0, DLG_REQ_FN_GUIDE, 3329, 0}, dlg_DrawReq_FnGuide(3329));
    check({"fn guide ex", 0, DLG_REQ_FN_GUIDE_EX, 3330, 0}, dlg_DrawReq_FnGuideEx(3330));
    check({"inv guide", 0, DLG_REQ_INV_GUIDE, 3335, 0}, dlg_DrawReq_InvGuide(3335));
    check({"null debug", 1, DLG_REQ_INV_GUIDE, 3335, 0}, dlg_DrawReq_Debug(nullptr));
}

TEST_F(Dlg, DebugDialogKeepsTwentyCharacters) {
    ASSERT_EQ(dlg_DrawReq_Debug("OK"), 0);
    EXPECT_STREQ(dlg_GetCurrentRequest()->contents.text, "OK");
    ASSERT_EQ(dlg_DrawReq_Debug("abcdefghijklmnopqrstuvwxyz"), 0);
    EXPECT_STREQ(dlg_GetCurrentRequest()->contents.text, "abcdefghijklmnopqrst");
    EXPECT_EQ(dlg_GetCurrentRequest()->kind, DLG_REQ_DEBUG);
}

TEST_F(Dlg, EraseTypesOneToFourteen) {
    for (uint32_t type = 0; type <= 16; ++type) {
        int32_t expected = type >= 1 && type <= 14 ? 0 : 1;
        EXPECT_EQ(dlg_EraseRequest(type), expected) << type;
    }
    EXPECT_EQ(dlg_GetLastEraseType(), 14u);
    EXPECT_EQ(dlg_EraseRequest(0xFFFFFFFFu), 1);
    EXPECT_EQ(dlg_EraseGuide(), 0);
    EXPECT_EQ(dlg_GetLastEraseType(), 1u);
}

TEST_F(Dlg, EraseType10OnlyForAnIdle267Or523) {
    struct Case {
        uint32_t request_state;
        uint16_t dialog_id;
        bool erases;
    };
    const Case cases[] = {{0, 267, true}, {0, 523, true}, {1, 267, false}, {0, 268, false}, {2, 523, false}};
    for (const Case& c : cases) {
        ASSERT_EQ(dlg_EraseGuide(), 0);
        ASSERT_EQ(dlg_DrawRequest(c.dialog_id, 0), 0);
        dlg_SetRequestState(c.request_state);
        EXPECT_EQ(dlg_EraseType10IfIdle(), 0);
        EXPECT_EQ(dlg_GetLastEraseType(), c.erases ? 10u : 1u) << c.request_state << " " << c.dialog_id;
    }
}

TEST_F(Dlg, ResetPendingGivesNoDialogTypeThreeEraseEight) {
    dlg_ResetPending();
    const DlgPending* p = dlg_GetPending();
    EXPECT_EQ(p->dialog_id, -1);
    EXPECT_EQ(p->type, 3);
    EXPECT_EQ(p->erase_type, 8);
}

TEST_F(Dlg, DisplayFactorSetsOnZeroAndClearsOtherwise) {
    struct Case {
        uint32_t bits, off, word;
    };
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
    CMN_GetConfData(CNF_DD_COMM_DATA, &area);
    ASSERT_NE(area.logical, nullptr);
    area.logical[0] = 1;
    dlg_BootKeyMemory(5);
    EXPECT_EQ(dlg_GetBootKeyMemory(), 0);
    dlg_BootKeyMemory(3);
    EXPECT_EQ(dlg_GetBootKeyMemory(), 0x02);
    area.logical[0] = 2;
    dlg_BootKeyMemory(33);
    EXPECT_EQ(dlg_GetBootKeyMemory(), 0x02);
    area.logical[0] = 3;
    dlg_BootKeyMemory(33);
    EXPECT_EQ(dlg_GetBootKeyMemory(), 0x06);
}

TEST_F(Dlg, PrintCurrentShowsIdAndRequester) {
    ASSERT_EQ(dlg_DrawRequest(2816, 3590), 0);
    ::testing::internal::CaptureStdout();
    dlg_PrintCurrent();
    std::string expected = "dlg_id:2816\nrequest from:" + std::to_string(CMN_GetTid()) + "\n";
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
    QvEngineContext context;
    ASSERT_EQ(QvEngineContext_Init(&context, 0, 1), QV_OK);
    ASSERT_EQ(QvEngine_loadTopScenarioData(&context, image.data(), static_cast<uint32_t>(image.size())), QV_OK);
    static int32_t s_last = 0;
    ASSERT_EQ(QvEngineContext_SetListener(&context, [](void*, QvEngineContext*, int32_t, const QvEvent* e, void*) {
        return QvEvent_getParam(e, 0, &s_last);
    }, nullptr, nullptr), QV_OK);
    ASSERT_EQ(QvEngineContext_SetRun(&context, 1), QV_OK);
    QvEngine_update();
    DlgTimerEventMsg message{0x101, 0, 0x101, 18, 5};
    EXPECT_EQ(dlg_TimerEvent(&message), 1);  // no context yet
    dlg_SetContext(&context);
    dlg_SetTimerSequence(5);
    struct Case {
        uint16_t event_id;
        uint8_t sequence;
        int32_t result;
        int32_t scene_event;
    };
    const Case cases[] = {{18, 5, 0, 4143}, {19, 5, 0, 4144}, {18, 4, 1, 0}, {20, 5, 1, 0}, {17, 5, 1, 0}};
    for (const Case& c : cases) {
        message.event_id = c.event_id;
        message.sequence = c.sequence;
        s_last = 0;
        EXPECT_EQ(dlg_TimerEvent(&message), c.result) << c.event_id << " " << int(c.sequence);
        sys::sleep_ns(100000000);
        QvEngine_update();
        EXPECT_EQ(s_last, c.scene_event);
    }
    EXPECT_EQ(dlg_TimerEvent(nullptr), 1);
    dlg_SetContext(nullptr);
    QvEngineContext_Term(&context);
}

TEST_F(Dlg, ListenerTakesNothingWithoutDialogHandlers) {
    alignas(QvEvent) uint8_t storage[sizeof(QvEvent) + 2 * sizeof(QvEventEntry)] = {};
    auto* event = reinterpret_cast<QvEvent*>(storage);
    event->count = event->entries = 2;
    event->entry[1] = QvEventEntry{QV_PARAM_U16, 3101};
    for (uint32_t state : {0u, 1u, 2u, 3u}) {
        dlg_SetLayerState(state);
        dlg_SetResultWord(0);
        EXPECT_EQ(dlg_GetLayerState(), state);
        EXPECT_EQ(evth_DlgListener(nullptr, nullptr, 1, event, nullptr), 2) << state;
    }
    dlg_SetBusy(1);
    EXPECT_EQ(dlg_IsBusy(), 1u);
    EXPECT_EQ(view_Dlg(nullptr), 0);
}

}  // namespace
