// Reads, sets, the value checks, lists, ranges, converters and initialisation.
#include <atomic>

#include "app/core/cmn.h"
#include "app/stg/stg_local.h"
#include "app/stg/tests/stg_fixture.h"
#include "platform/bkup/bkup.h"

namespace {

using stgtest::g_heard;
using stgtest::g_heard_result;
using stgtest::hear;
using stgtest::power_cycle;
using stgtest::StgMachine;

// Exercises the settings interface directly and checks its answers against the backup store, the
// notifications and the enable cache. A setting has an effective value in slot 0 and, for many, a
// user value in slot 1; the mode given to a set decides which are written. Several tests write an
// item straight to the store to create a state, then read it through the settings interface,
// because that read or the next start is what corrects it. The last two tests add a second thread
// to check locking and the order of deliveries.
constexpr uint32_t kAfModeItem = 0x0210DE00;
// A user set of the image quality writes both of these items, so the test reads each one.
constexpr uint32_t kImageQualityItems[2] = {0x02103500, 0x02113500};
constexpr uint32_t kLanguageItem = 0x0210BD00;

using Settings = StgMachine;

TEST_F(Settings, NeverWrittenItemsStartAtTheirDefaults) {
    EXPECT_EQ(value(STG_PARAM_ID_AF_MODE), 0x11);
    EXPECT_EQ(value(STG_PARAM_ID_AF_MODE, 1), 0x11);
    // Reading the store itself shows that the default was saved and is not merely substituted in
    // the answer.
    EXPECT_EQ(Bkup_read(kAfModeItem), 0x11);
    EXPECT_EQ(value(STG_PARAM_ID_USER_SHUTTER_SPEED, 1), 0) << "left as stored";
    EXPECT_EQ(value(STG_PARAM_ID_USER_SHUTTER_SPEED), 8) << "bulb is left outside the manual dial";
    EXPECT_EQ(value(STG_PARAM_ID_VIDEO_FRAME_RATE), 0) << "left as stored";

    // A stored 0 is a never-written item: the default again at the next start.
    ASSERT_EQ(Bkup_write(kAfModeItem, 0), 0);
    // Defaults are filled in at start, so the 0 written above turns into 0x11 only after this
    // restart.
    power_cycle();
    EXPECT_EQ(value(STG_PARAM_ID_AF_MODE), 0x11);

    // The unconditional group starts at its default every time.
    ASSERT_EQ(STG_SetValue(STG_MODE_EFFECTIVE, STG_PARAM_ID_AE_LOCK, 5), STG_OK);
    EXPECT_EQ(value(STG_PARAM_ID_AE_LOCK), 5);
    // The stored 5 is lost here although it was a valid set: this setting returns to 2 at each
    // start.
    power_cycle();
    EXPECT_EQ(value(STG_PARAM_ID_AE_LOCK), 2);
}

TEST_F(Settings, AUserChoiceOfZeroSurvivesARestart) {
    EXPECT_EQ(value(STG_PARAM_ID_IMAGE_QUALITY), 6);
    // For other settings a stored 0 counts as never written and gets the default, which is 6 here.
    // A 0 that the user chose has to be told apart from that.
    ASSERT_EQ(STG_SetValue(STG_MODE_USER, STG_PARAM_ID_IMAGE_QUALITY, 0), STG_OK);
    EXPECT_EQ(Bkup_read(kImageQualityItems[0]), 0);
    EXPECT_EQ(Bkup_read(kImageQualityItems[1]), 0);
    power_cycle();
    EXPECT_EQ(value(STG_PARAM_ID_IMAGE_QUALITY), 0);
    EXPECT_EQ(value(STG_PARAM_ID_IMAGE_QUALITY, 1), 0);
    // A second restart shows that the first one did not use up whatever marks the 0 as chosen.
    power_cycle();
    EXPECT_EQ(value(STG_PARAM_ID_IMAGE_QUALITY, 1), 0);
}

TEST_F(Settings, ReadsCheckTheirArguments) {
    uint8_t v = 0;
    EXPECT_EQ(STG_GetValue(1, STG_PARAM_ID_LANG_GROUP, &v), STG_ERR_PARAMETER) << "no slot-1 item";
    // Slots are 0 and 1 only, and the ids end at 291, so 2 and 292 are each the first value past
    // the end.
    EXPECT_EQ(STG_GetValue(2, STG_PARAM_ID_AF_MODE, &v), STG_ERR_PARAMETER);
    EXPECT_EQ(STG_GetValue(0, 292, &v), STG_ERR_PARAMETER);
    EXPECT_EQ(STG_GetValue(0, -1, &v), STG_ERR_PARAMETER);
    EXPECT_EQ(STG_GetValue(0, STG_PARAM_ID_AF_MODE, nullptr), STG_ERR_PARAMETER);
    EXPECT_EQ(STG_SetValue(STG_MODE_USER, 292, 1), STG_ERR_PARAMETER);
    // A RAM setting is its byte of the host-service window.
    pRam_VarselAddr_L_1[0xE2] = 0x33;
    EXPECT_EQ(value(STG_PARAM_ID_AF_MF_BUTTON), 0x33);
}

TEST_F(Settings, AnEqualSetChangesNothingAndModesWriteTheirSlots) {
    ASSERT_EQ(STG_SetNotifyCallback(STG_PARAM_ID_USER_ISO_NUMBER, 0x302, hear), STG_OK);
    // The setting already holds 0, so the set succeeds without a notification. The calls counted
    // below depend on this starting value.
    EXPECT_EQ(STG_SetValue(STG_MODE_EFFECTIVE, STG_PARAM_ID_USER_ISO_NUMBER, 0), STG_OK);
    EXPECT_EQ(g_heard.calls, 0) << "equal: nobody hears of it";

    EXPECT_EQ(STG_SetValue(STG_MODE_EFFECTIVE, STG_PARAM_ID_USER_ISO_NUMBER, 100), STG_OK);
    ASSERT_EQ(g_heard.calls, 1);
    EXPECT_EQ(g_heard.last.id, STG_PARAM_ID_USER_ISO_NUMBER);
    EXPECT_EQ(g_heard.last.new_value, 100);
    EXPECT_EQ(g_heard.last.old_value, 0);
    EXPECT_EQ(g_heard.last.flag, 0);
    // The mask drops the low 16 bits, so only the upper half is fixed, at 0x8018. The lower half
    // is free to differ between deliveries.
    EXPECT_EQ(g_heard.last.token & 0xFFFF0000u, 0x80000000u | (24u << 16));
    EXPECT_EQ(value(STG_PARAM_ID_USER_ISO_NUMBER, 1), 0) << "mode 0 leaves the user value";

    // The user value differs, so mode 1 is not equal though the effective value matches.
    EXPECT_EQ(STG_SetValue(STG_MODE_USER, STG_PARAM_ID_USER_ISO_NUMBER, 100), STG_OK);
    EXPECT_EQ(g_heard.calls, 2);
    EXPECT_EQ(g_heard.last.old_value, 0) << "mode 1 reports the user slot's old value";
    EXPECT_EQ(value(STG_PARAM_ID_USER_ISO_NUMBER, 1), 100);

    EXPECT_EQ(STG_SetValue(STG_MODE_FORCE, STG_PARAM_ID_USER_ISO_NUMBER, 100), STG_OK);
    EXPECT_EQ(g_heard.calls, 3) << "mode 3 always writes";
    // A forced set reports no old value, even though both slots already held 100.
    EXPECT_EQ(g_heard.last.old_value, STG_NO_VALUE);
}

// Between the shut-off's stop and the next start the backup store takes no writes: a set then
// fails and tells nobody of a change that did not happen; once the store runs it is taken.
TEST_F(Settings, ASetTheBackupStoreDoesNotTakeFailsAndTellsNobody) {
    ASSERT_EQ(STG_SetNotifyCallback(STG_PARAM_ID_USER_ISO_NUMBER, 0x302, hear), STG_OK);
    ASSERT_EQ(Bkup_stop(), 0);
    EXPECT_EQ(STG_SetValue(STG_MODE_USER, STG_PARAM_ID_USER_ISO_NUMBER, 100), STG_NG);
    EXPECT_EQ(g_heard.calls, 0);
    // A user set writes both slots, so both are read to show that the failed one did not leave
    // half a change behind.
    EXPECT_EQ(value(STG_PARAM_ID_USER_ISO_NUMBER, 0), 0);
    EXPECT_EQ(value(STG_PARAM_ID_USER_ISO_NUMBER, 1), 0);
    ASSERT_EQ(Bkup_start(), 0);
    EXPECT_EQ(STG_SetValue(STG_MODE_USER, STG_PARAM_ID_USER_ISO_NUMBER, 100), STG_OK);
    ASSERT_EQ(g_heard.calls, 1);
    // The old value is still 0, so the refused attempt was not remembered as the current value.
    EXPECT_EQ(g_heard.last.old_value, 0);
    EXPECT_EQ(value(STG_PARAM_ID_USER_ISO_NUMBER, 1), 100);
}

TEST_F(Settings, ValuesOutsideARangeOrListAreRefusedAndNothingIsStored) {
    struct Case {
        int32_t id;
        // The raw byte as stored. Settings with a signed range take it as two's complement: 0xFC
        // is -4, just below the daylight minimum of -3, and 0xFD is -3, just inside.
        uint8_t value;
        // The code depends on the setting: a range or list refusal gives STG_ERR_INVALID_RANGE,
        // while the localized code answers STG_NG.
        int32_t result;
    } cases[] = {
        {STG_PARAM_ID_WB_DAYLIGHT, 4, STG_ERR_INVALID_RANGE},
        {STG_PARAM_ID_WB_DAYLIGHT, 0xFC, STG_ERR_INVALID_RANGE},  // -4
        {STG_PARAM_ID_WB_DAYLIGHT, 0xFD, STG_OK},                 // -3
        {STG_PARAM_ID_WB_FLUORESCENT, 0xFE, STG_ERR_INVALID_RANGE},
        {STG_PARAM_ID_WB_COLOR_TEMP, 24, STG_ERR_INVALID_RANGE},
        {STG_PARAM_ID_WB_COLOR_TEMP, 100, STG_ERR_INVALID_RANGE},
        {STG_PARAM_ID_WB_COLOR_TEMP, 99, STG_OK},
        {STG_PARAM_ID_TLR_LEVEL, 0, STG_ERR_INVALID_RANGE},
        {STG_PARAM_ID_PRINT_PAPER_SIZE, 5, STG_ERR_INVALID_RANGE},
        {STG_PARAM_ID_LOCALIZED_CODE, 15, STG_NG},
        {STG_PARAM_ID_LOCALIZED_CODE, 200, STG_NG},
    };
    for (const Case& c : cases) {
        // The cases run on the same settings and accepted values stay in place, so the values to
        // compare with are read anew for each case.
        uint8_t before = value(c.id);
        uint8_t before_user = value(c.id, 1);
        EXPECT_EQ(STG_SetValue(STG_MODE_USER, c.id, c.value), c.result) << c.id << " " << int(c.value);
        if (c.result != STG_OK) {
            EXPECT_EQ(value(c.id), before) << c.id;
            EXPECT_EQ(value(c.id, 1), before_user) << c.id;
        } else {
            EXPECT_EQ(value(c.id), c.value) << c.id;
        }
    }
    // A value the list offers is taken.
    ASSERT_EQ(STG_AddValueToList(STG_PARAM_ID_PRINT_PAPER_SIZE, 5), STG_OK);
    // The same 5 was refused in the table above. The list as it stands at the time of the set
    // decides.
    EXPECT_EQ(STG_SetValue(STG_MODE_USER, STG_PARAM_ID_PRINT_PAPER_SIZE, 5), STG_OK);
    EXPECT_EQ(value(STG_PARAM_ID_PRINT_PAPER_SIZE), 5);
}

TEST_F(Settings, ValueListsAndRanges) {
    // One entry is there from the start, and clearing never removes it.
    EXPECT_EQ(STG_GetValueListCount(STG_PARAM_ID_PRINT_DATE_IMPRINT), 1);
    // The date imprint adds its two choices whatever was asked for.
    ASSERT_EQ(STG_AddValueToList(STG_PARAM_ID_PRINT_DATE_IMPRINT, 0x77), STG_OK);
    uint8_t v = 0;
    int32_t enabled = 0;
    ASSERT_EQ(STG_GetValueListItem(STG_PARAM_ID_PRINT_DATE_IMPRINT, 1, &v, &enabled), STG_OK);
    EXPECT_EQ(v, 0x11);
    EXPECT_EQ(enabled, 1);
    ASSERT_EQ(STG_GetValueListItem(STG_PARAM_ID_PRINT_DATE_IMPRINT, 2, &v, nullptr), STG_OK);
    EXPECT_EQ(v, 0x12);
    // Each add brings in a pair, and repeated values take up new places. The 3 entries so far plus
    // 14 times 2 make 31.
    for (int i = 0; i < 14; ++i) ASSERT_EQ(STG_AddValueToList(STG_PARAM_ID_PRINT_DATE_IMPRINT, 0), STG_OK);
    EXPECT_EQ(STG_GetValueListCount(STG_PARAM_ID_PRINT_DATE_IMPRINT), 31);
    // A pair no longer fits, so the add is refused as a whole.
    EXPECT_EQ(STG_AddValueToList(STG_PARAM_ID_PRINT_DATE_IMPRINT, 0), STG_ERR_AREA_FULL);
    // Indexes count from 0, so with 31 entries the last one is 30.
    EXPECT_EQ(STG_GetValueListItem(STG_PARAM_ID_PRINT_DATE_IMPRINT, 31, &v, nullptr), STG_ERR_PARAMETER);
    EXPECT_EQ(STG_ClearValueList(STG_PARAM_ID_PRINT_DATE_IMPRINT), STG_OK);
    EXPECT_EQ(STG_GetValueListCount(STG_PARAM_ID_PRINT_DATE_IMPRINT), 1);

    // The paper size adds one entry per call, so 31 adds fit behind the fixed one. The value 1 is
    // already that fixed entry and is accepted again.
    for (int i = 1; i < 32; ++i) ASSERT_EQ(STG_AddValueToList(STG_PARAM_ID_PRINT_PAPER_SIZE, i), STG_OK) << i;
    EXPECT_EQ(STG_AddValueToList(STG_PARAM_ID_PRINT_PAPER_SIZE, 40), STG_ERR_AREA_FULL);

    // A known setting without a list gives an invalid operation, while an unknown id gives a
    // parameter error. The count has no error code and answers 0.
    EXPECT_EQ(STG_ClearValueList(STG_PARAM_ID_AF_MODE), STG_ERR_INVALID_OPERATION);
    EXPECT_EQ(STG_AddValueToList(STG_PARAM_ID_AF_MODE, 1), STG_ERR_INVALID_OPERATION);
    EXPECT_EQ(STG_ClearValueList(300), STG_ERR_PARAMETER);
    EXPECT_EQ(STG_GetValueListCount(300), 0);

    uint8_t max = 0, min = 0, step = 0;
    ASSERT_EQ(STG_GetRange(STG_PARAM_ID_WB_DAYLIGHT, &max, &min, &step), STG_OK);
    EXPECT_EQ(max, 3);
    // The range comes back as raw bytes. Without the cast the minimum would compare as 253 instead
    // of -3.
    EXPECT_EQ(static_cast<int8_t>(min), -3);
    EXPECT_EQ(step, 1);
    EXPECT_EQ(STG_GetRange(STG_PARAM_ID_AF_MODE, &max, &min, &step), STG_ERR_INVALID_OPERATION);
    EXPECT_EQ(STG_GetRange(999, &max, &min, &step), STG_ERR_PARAMETER);
}

TEST_F(Settings, TimeConverters) {
    struct Case {
        int32_t id;
        // Small values are the seconds themselves and others are codes: 100 means 100 seconds, but
        // 101 means 60 and 130 means 1800.
        uint8_t stored;
        uint16_t seconds;
    } cases[] = {
        {STG_PARAM_ID_POWER_SAVE_LV, 101, 60},  {STG_PARAM_ID_POWER_SAVE_LV, 100, 100},
        {STG_PARAM_ID_POWER_SAVE_OVF, 130, 1800}, {STG_PARAM_ID_AUTO_REVIEW, 128, 0},
        {STG_PARAM_ID_AUTO_REVIEW, 2, 2},      {STG_PARAM_ID_INFO_DISP_TIME, 5, 5},
    };
    for (const Case& c : cases) {
        // The user mode also writes slot 0, which is the slot the converters read below.
        ASSERT_EQ(STG_SetValue(STG_MODE_USER, c.id, c.stored), STG_OK);
        uint16_t seconds = 0;
        int32_t rc = c.id == STG_PARAM_ID_AUTO_REVIEW ? STG_GetAutoReviewSec(0, c.id, &seconds)
                     : c.id == STG_PARAM_ID_INFO_DISP_TIME ? STG_GetSecValue(0, c.id, &seconds)
                                                          : STG_GetPowerSaveSec(0, c.id, &seconds);
        EXPECT_EQ(rc, STG_OK);
        EXPECT_EQ(seconds, c.seconds) << c.id << " " << int(c.stored);
    }
    uint16_t seconds = 0;
    // The setting has no slot 1. The converter reports this as STG_NG, where the plain read gives
    // STG_ERR_PARAMETER.
    EXPECT_EQ(STG_GetPowerSaveSec(1, STG_PARAM_ID_LANG_GROUP, &seconds), STG_NG);
}

TEST_F(Settings, EnableQueriesCacheAndTheServiceOverride) {
    // The mode dial starts at 64, where the exposure compensation is not offered.
    EXPECT_EQ(STG_IsEnabled(STG_PARAM_ID_EXPOSURE_COMP), 0);
    // The cache is read directly, so a later change in it can be told from a change in the answer
    // alone.
    EXPECT_EQ(stg_EnabledState[STG_PARAM_ID_EXPOSURE_COMP].load(), 0);
    pRam_VarselAddr_L_1[STG_VARSEL_OVERRIDE_OFFSET] = 1;
    EXPECT_EQ(STG_IsEnabled(STG_PARAM_ID_EXPOSURE_COMP), 1);
    // The override answers queries about single values as well as about whole settings.
    EXPECT_EQ(STG_IsValueEnabled(STG_PARAM_ID_DRIVE_MODE, 112), 1);
    EXPECT_EQ(stg_EnabledState[STG_PARAM_ID_EXPOSURE_COMP].load(), 0) << "the override leaves the cache";
    pRam_VarselAddr_L_1[STG_VARSEL_OVERRIDE_OFFSET] = 0;
    // The override is off again by now, so the next answer comes from the real check against the
    // new dial position, and the cache follows it.
    ASSERT_EQ(STG_SetValue(STG_MODE_USER, STG_PARAM_ID_MODE_DIAL, 1), STG_OK);
    EXPECT_EQ(STG_IsEnabled(STG_PARAM_ID_EXPOSURE_COMP), 1);
    EXPECT_EQ(stg_EnabledState[STG_PARAM_ID_EXPOSURE_COMP].load(), 1);
    EXPECT_EQ(STG_IsEnabled(STG_PARAM_ID_AUDIO_SIGNALS), 1) << "no check: always";
    // An unknown id counts as disabled; the query has no error code.
    EXPECT_EQ(STG_IsEnabled(400), 0);
    EXPECT_EQ(STG_IsValueEnabled(STG_PARAM_ID_PRINT_PAPER_SIZE, 1), 1);
    EXPECT_EQ(STG_IsValueEnabled(STG_PARAM_ID_PRINT_PAPER_SIZE, 9), 1) << "not in the list: no objection";
}

TEST_F(Settings, TheCorrectionReadersStoreWhatTheyCorrect) {
    // Group 1 allows Japanese (code 1) only; the default language is Japanese.
    ASSERT_EQ(Bkup_write(0x00120200, 1), 0);
    // The value 0x2 has only bit 1 set, the bit for language code 1.
    ASSERT_EQ(Bkup_write(0x120400, 0x2), 0);
    ASSERT_EQ(Bkup_write(0x00120000, 1), 0);
    // Language 0 is not allowed in this group. Written straight to the store, it stays there until
    // a settings read meets it.
    ASSERT_EQ(Bkup_write(kLanguageItem, 0), 0);
    EXPECT_EQ(value(STG_PARAM_ID_LANGUAGE), 1);
    // The read returned 1 and also replaced the stored 0, so later reads find an allowed language.
    EXPECT_EQ(Bkup_read(kLanguageItem), 1);
    EXPECT_EQ(STG_IsValueEnabled(STG_PARAM_ID_LANGUAGE, 0), 0);
    EXPECT_EQ(STG_IsValueEnabled(STG_PARAM_ID_LANGUAGE, 1), 1);

    // A language group of 0 becomes 136, with every language allowed.
    ASSERT_EQ(Bkup_write(0x00120200, 0), 0);
    // This read triggers the correction, so it must come before the store is checked.
    EXPECT_EQ(value(STG_PARAM_ID_LANG_GROUP), 136);
    EXPECT_EQ(Bkup_read(0x00120200), 136);
    EXPECT_EQ(Bkup_read(0x121400) & 0xFFFFFF, 0xFFFFFF);
    EXPECT_EQ(STG_IsValueEnabled(STG_PARAM_ID_LANGUAGE, 24), 1);

    // A missing time zone reads as the default area.
    ASSERT_EQ(Bkup_write(0x00120100, 5), 0);
    ASSERT_EQ(Bkup_write(0x0210BE00, STG_NO_VALUE), 0);
    // STG_NO_VALUE marks the zone as missing, and the 5 written to the default area takes its
    // place, in the answer and in the store.
    EXPECT_EQ(value(STG_PARAM_ID_TIMEZONE), 5);
    EXPECT_EQ(Bkup_read(0x0210BE00), 5);
}

TEST_F(Settings, ACorrectingReadWaitsForTheSettingsLock) {
    ASSERT_EQ(Bkup_write(0x00120200, 1), 0);
    ASSERT_EQ(Bkup_write(0x120400, 0x2), 0);
    ASSERT_EQ(Bkup_write(0x00120000, 1), 0);
    // This is the same disallowed language as in the test before, so the read has something to
    // correct and needs the lock to store it.
    ASSERT_EQ(Bkup_write(kLanguageItem, 0), 0);
    ASSERT_EQ(CMN_WaiSem(20), 0);  // a set is under way in another task
    // Static, so that the thread function can use it without a capture; only a lambda without
    // captures converts to a plain function pointer. The value -1 lies outside a byte and means
    // that the read has not finished.
    static std::atomic<int> read{-1};
    // The initialiser runs only once per process, so a repeated run of the test needs this
    // assignment.
    read = -1;
    sys::ThreadHandle reader;
    ASSERT_EQ(sys::thread_create(&reader, {}, [](void*) -> void* {
        uint8_t v = 0;
        STG_GetValue(0, STG_PARAM_ID_LANGUAGE, &v);
        read = v;
        return nullptr;
    }, nullptr), 0);
    // The reader gets time to reach the lock. A check made too early would pass without proving
    // that it waits.
    settle(1);
    EXPECT_EQ(read.load(), -1) << "the read waits";
    EXPECT_EQ(Bkup_read(kLanguageItem), 0) << "nothing stored while the lock is held";
    // The lock must be released before the join, or both threads would wait for each other
    // forever.
    ASSERT_EQ(CMN_SigSem(20), 0);
    ASSERT_EQ(sys::thread_join(reader), 0);
    EXPECT_EQ(read.load(), 1);
    EXPECT_EQ(Bkup_read(kLanguageItem), 1);
}

TEST_F(Settings, DeliveriesOfSettersAndTheServerNeverOverlap) {
    // Counts the receivers running at this moment; most keeps the highest count seen.
    static std::atomic<int> inside{0};
    static std::atomic<int> most{0};
    static std::atomic<uint32_t> last_token{0};
    inside = 0;
    most = 0;
    auto receiver = [](const StgNotifyView* record) -> int32_t {
        int now = ++inside;
        if (now > most) most = now;
        // Staying inside for a millisecond makes an overlapping delivery likely to be caught.
        sys::sleep_ns(1000000);
        // Passes the token to the main thread, which acknowledges it while the setter is still
        // running.
        last_token = record->token;
        --inside;
        return STG_OK_SYNC;
    };
    ASSERT_EQ(STG_SetNotifyCallback(STG_PARAM_ID_USER_ISO_NUMBER, 0x302, receiver), STG_OK);
    ASSERT_EQ(STG_SetNotifyCallback(STG_PARAM_ID_MODE_DIAL, 0x501, receiver), STG_OK);
    sys::ThreadHandle setter;
    ASSERT_EQ(sys::thread_create(&setter, {}, [](void*) -> void* {
        // Starts at 1 because the setting holds 0 and an equal set notifies nobody. Each value
        // differs from the one before, so all 40 are real changes.
        for (int i = 1; i <= 40; ++i) STG_SetValue(STG_MODE_EFFECTIVE, STG_PARAM_ID_USER_ISO_NUMBER, static_cast<uint8_t>(i));
        return nullptr;
    }, nullptr), 0);
    for (int i = 0; i < 40; ++i) {
        uint32_t token = last_token;
        // A token of 0 means that nothing has been delivered yet. The loop runs at its own pace,
        // so it can acknowledge the same token more than once.
        if (token != 0) STG_NotifyAck(token, 0x302);
        sys::sleep_ns(500000);
    }
    ASSERT_EQ(sys::thread_join(setter), 0);
    // Deliveries may still be pending after the setter has ended, so they are given time before
    // the highest count is read.
    settle();
    // Exactly 1 also proves that the receiver ran at all; with no delivery the count would be 0.
    EXPECT_EQ(most.load(), 1);
}

}  // namespace
