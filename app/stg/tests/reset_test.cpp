// Resets by group and the service host's item writes.
#include <atomic>

#include "app/core/cmn.h"
#include "app/stg/tests/stg_fixture.h"
#include "platform/bkup/bkup.h"

namespace {

using stgtest::g_heard;
using stgtest::hear;
using stgtest::StgMachine;

// Drives resets and host item writes through the STG calls on a StgMachine, then compares the
// settings' slots, the pages sent and what the peers recorded. SetUp clears the recorders and
// installs user_exposure and reset_play_settings as the store's peers, so what the store hands
// them ends up in g_exposure and g_play_resets. reset_done keeps the outcome of asynchronous
// resets. The effects of a synchronous STG_Reset can be checked at once, whereas its page and the
// end of an asynchronous reset need settle() first.
std::atomic<int> g_callbacks{0};
std::atomic<int> g_last_result{99};
int32_t reset_done(int32_t result) {
    g_callbacks++;
    g_last_result = result;
    return 0;
}

struct Exposure {
    int calls = 0;
    int32_t id = -1;
    uint8_t value = 0;
};
Exposure g_exposure;
// Keeps the last id and value but counts the calls, and runs done inside the call with a null
// argument, so the answer is given before this returns.
int32_t user_exposure(int32_t (*done)(void*), int32_t id, uint8_t value) {
    g_exposure.calls++;
    g_exposure.id = id;
    g_exposure.value = value;
    return done != nullptr ? done(nullptr) : 0;
}
std::atomic<int> g_play_resets{0};
void reset_play_settings() { g_play_resets++; }

// The number itself becomes the pointer, with no memory meant behind it: it names a setting by
// code to STG_VarselItemWrite and must not be read through.
uint8_t* code(uint32_t c) { return reinterpret_cast<uint8_t*>(uintptr_t{c}); }

class Resets : public StgMachine {
protected:
    void SetUp() override {
        StgMachine::SetUp();
        g_callbacks = 0;
        g_last_result = 99;
        g_exposure = Exposure{};
        g_play_resets = 0;
        // Installed after StgMachine::SetUp and the clearing, so calls made while the machine
        // starts stay out of the counts.
        STG_SetPeers(StgPeers{user_exposure, reset_play_settings, nullptr});
    }
    void TearDown() override {
        STG_SetPeers(StgPeers{});
        StgMachine::TearDown();
    }
    static void user(int32_t id, uint8_t v) { ASSERT_EQ(STG_SetValue(STG_MODE_USER, id, v), STG_OK) << id; }
};

TEST_F(Resets, TheDefaultResetLeavesProtectedAndOtherGroupsAlone) {
    ASSERT_EQ(Bkup_write(0x01120400, 1), 0);  // the mode dial, focus and AF/MF status are kept
    user(STG_PARAM_ID_AF_MODE, 0x12);
    user(STG_PARAM_ID_DPOF_DATE_IMPRINT, 16);
    user(STG_PARAM_ID_LCD_BRIGHTNESS, 3);
    user(STG_PARAM_ID_MODE_DIAL, 1);
    user(STG_PARAM_ID_USER_APERTURE, 0x50);
    // A nonzero start, so the 0 read after the reset must have been written by it.
    pRam_VarselAddr_L_0[0xFF] = 9;
    size_t pages_before = pages().size();
    EXPECT_EQ(STG_Reset(STG_RESET_DEFAULT), STG_OK);
    EXPECT_EQ(value(STG_PARAM_ID_AF_MODE, 1), 0x11);
    EXPECT_EQ(value(STG_PARAM_ID_USER_APERTURE, 1), 0x30);
    EXPECT_EQ(value(STG_PARAM_ID_DPOF_DATE_IMPRINT), 16) << "initial reset only";
    EXPECT_EQ(value(STG_PARAM_ID_LCD_BRIGHTNESS), 3) << "protected while its item reads 0";
    EXPECT_EQ(value(STG_PARAM_ID_MODE_DIAL), 1) << "protected in this region";
    // The count runs from SetUp, so the aperture set above through STG_SetValue must not have
    // added to the reset's two calls.
    EXPECT_EQ(g_exposure.calls, 2) << "shutter speed and aperture go to capture control";
    EXPECT_EQ(g_play_resets.load(), 1);
    EXPECT_EQ(pRam_VarselAddr_L_0[0xFF], 0) << "the reset is reported done";
    settle();
    EXPECT_EQ(pages().size(), pages_before + 1) << "the whole page follows";
}

TEST_F(Resets, TheInitialResetWritesItemsWithoutNotifying) {
    ASSERT_EQ(STG_SetNotifyCallback(STG_PARAM_ID_USER_ISO_NUMBER, 0x302, hear), STG_OK);
    user(STG_PARAM_ID_USER_ISO_NUMBER, 100);
    user(STG_PARAM_ID_DPOF_DATE_IMPRINT, 16);
    user(STG_PARAM_ID_LCD_BRIGHTNESS, 3);
    // Setting ISO to 100 may already have been heard, so the later check compares with this count
    // and not with 0. The reset then takes ISO from 100 to 0, a real change that still calls
    // nobody.
    int heard = g_heard.calls;
    size_t pages_before = pages().size();
    EXPECT_EQ(STG_Reset(STG_RESET_INITIAL), STG_OK);
    EXPECT_EQ(value(STG_PARAM_ID_USER_ISO_NUMBER, 1), 0);
    EXPECT_EQ(value(STG_PARAM_ID_DPOF_DATE_IMPRINT), 1);
    EXPECT_EQ(value(STG_PARAM_ID_LCD_BRIGHTNESS), 3);
    EXPECT_EQ(g_heard.calls, heard) << "nobody hears of an initial reset";
    settle();
    EXPECT_EQ(pages().size(), pages_before + 1);
}

TEST_F(Resets, OneAsynchronousResetAtATime) {
    EXPECT_EQ(STG_ResetAsync(STG_RESET_DEFAULT, reset_done), STG_OK);
    // No settle() before this, as the first reset must still be pending. The refusal is both
    // returned and passed to the callback at once, which makes one call; the accepted reset makes
    // the second after settle(2).
    EXPECT_EQ(STG_ResetAsync(STG_RESET_DEFAULT, reset_done), STG_ERR_INVALID_OPERATION);
    EXPECT_EQ(g_callbacks.load(), 1);
    EXPECT_EQ(g_last_result.load(), STG_ERR_INVALID_OPERATION);
    settle(2);
    EXPECT_EQ(g_callbacks.load(), 2);
    EXPECT_EQ(g_last_result.load(), STG_OK);
    // This kind is accepted at the call and fails later through the callback, while the
    // synchronous STG_Reset below returns STG_NG itself.
    EXPECT_EQ(STG_ResetAsync(0x10, reset_done), STG_OK);
    settle();
    EXPECT_EQ(g_last_result.load(), STG_NG) << "no reset path for that kind";
    EXPECT_EQ(STG_Reset(0x20), STG_NG);
}

TEST_F(Resets, TheServiceHostWritesItemsByCode) {
    EXPECT_EQ(STG_VarselItemWrite(0, 0x22, 0x80B4, 1, 3, code(0x80B4)), STG_OK);
    EXPECT_EQ(value(STG_PARAM_ID_LCD_BRIGHTNESS), 3);
    EXPECT_EQ(value(STG_PARAM_ID_LCD_BRIGHTNESS, 1), 3) << "both slots";
    EXPECT_EQ(STG_VarselItemWrite(0, 0x22, 0x81B4, 1, 2, code(0x81B4)), STG_OK) << "the slot-1 code";
    EXPECT_EQ(value(STG_PARAM_ID_LCD_BRIGHTNESS), 2);
    EXPECT_EQ(STG_VarselItemWrite(0, 0x21, 0x8200, 1, 3, code(0x8200)), STG_OK);
    EXPECT_EQ(value(STG_PARAM_ID_LOCALIZED_CODE), 3);
    // Here the pointer is a real address and decides the outcome: code 0x81E2 succeeds with offset
    // 0xE2 and fails below with offset 0xE1.
    EXPECT_EQ(STG_VarselItemWrite(0, 0x26, 0x81E2, 1, 0x21, pRam_VarselAddr_L_1 + 0xE2), STG_OK);
    EXPECT_EQ(value(STG_PARAM_ID_AF_MF_BUTTON), 0x21);
    EXPECT_EQ(STG_VarselItemWrite(0, 0x22, 0x8001, 1, 0x44, code(0x8001)), STG_OK);
    EXPECT_EQ(g_exposure.id, STG_PARAM_ID_USER_APERTURE);
    EXPECT_EQ(g_exposure.value, 0x44);

    EXPECT_EQ(STG_VarselItemWrite(0, 0x22, 0x800F, 1, 1, code(0x800F)), STG_NG) << "no setting";
    EXPECT_EQ(STG_VarselItemWrite(0, 0x21, 0x80B4, 1, 1, code(0x80B4)), STG_NG) << "another category";
    EXPECT_EQ(STG_VarselItemWrite(0, 0x22, 0x80B4, 1, 1, nullptr), STG_NG);
    EXPECT_EQ(STG_VarselItemWrite(0, 0x26, 0x81E2, 1, 1, pRam_VarselAddr_L_1 + 0xE1), STG_NG) << "no setting there";
}

TEST_F(Resets, WhatTheHostWritesIsCheckedBeforeItIsStored) {
    EXPECT_EQ(STG_VarselItemWrite(0, 0x22, 0x806D, 1, 9, code(0x806D)), STG_ERR_INVALID_RANGE);
    EXPECT_EQ(value(STG_PARAM_ID_WB_DAYLIGHT), 0);
    EXPECT_EQ(value(STG_PARAM_ID_WB_DAYLIGHT, 1), 0);
    EXPECT_EQ(STG_VarselItemWrite(0, 0x21, 0x8200, 1, 15, code(0x8200)), STG_NG);
    EXPECT_EQ(value(STG_PARAM_ID_LOCALIZED_CODE), 0);
    // 0xFE is -2 as a signed byte and within range, while 9 above was refused with both slots left
    // at 0.
    EXPECT_EQ(STG_VarselItemWrite(0, 0x22, 0x806D, 1, 0xFE, code(0x806D)), STG_OK);
    EXPECT_EQ(value(STG_PARAM_ID_WB_DAYLIGHT), 0xFE);
}

TEST_F(Resets, TheHostStartsTheInitialReset) {
    user(STG_PARAM_ID_DPOF_DATE_IMPRINT, 16);
    EXPECT_EQ(STG_VarselReset(0, 0x26, 0x80FF, 1, 0, nullptr), STG_NG);
    EXPECT_EQ(STG_VarselReset(0, 0x26, 0x80F0, 1, 5, nullptr), 5) << "other addresses give the data back";
    // Gives a wrongly started reset time to run, so the 16 below shows that neither call began
    // one.
    settle();
    EXPECT_EQ(value(STG_PARAM_ID_DPOF_DATE_IMPRINT), 16);
    EXPECT_EQ(STG_VarselReset(0, 0x26, 0x80FF, 1, 1, nullptr), STG_OK);
    settle(2);
    // The value 1 tells the initial reset from the default one, which leaves this setting at 16.
    EXPECT_EQ(value(STG_PARAM_ID_DPOF_DATE_IMPRINT), 1);
}

}  // namespace
