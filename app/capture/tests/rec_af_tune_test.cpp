// The AF fine-adjustment registry: lens codes in the backup store, their values as
// AF_ADJUST_NUM and camera-parameter record 54.
#include <gtest/gtest.h>

#include "app/capture/rec_af.h"
#include "app/capture/tests/rec_cam_machine.h"

namespace {

constexpr uint32_t kLensCodeIndex = 53;
constexpr uint8_t kOn = 16;

uint8_t item(uint32_t id) { return static_cast<uint8_t>(CMN_BkupRead(id)); }
uint8_t code_byte(uint32_t row, uint32_t j) { return item(REC_AF_TUNE_CODE_ITEM + 0x400 * row + 0x100 * j); }
uint8_t row_value(uint32_t row) { return item(REC_AF_TUNE_VALUE_ITEM + 0x100 * row); }

class AfTune : public rectest::RecCamMachine {
protected:
    void SetUp() override {
        RecCamMachine::SetUp();
        start_capture_control();
        command(RECCAM_CMD_PHASE_AF_SENSOR, {1});
        ASSERT_EQ(value(STG_PARAM_ID_PHASE_AF_VARSEL_DETECT), kOn);
    }
    void lens(uint8_t a, uint8_t b, uint8_t c, uint8_t d) { companion(kLensCodeIndex, {a, b, c, d}); }
    size_t adjust_changes() {
        size_t n = 0;
        for (const systest::EventRecord& r : systest::event_records(REC_CTRL_BLOG_ID)) {
            n += r.code == 0x88000001 && r.data.size() >= 4 && r.data[3] == RECCAM_CMD_AF_ADJ_NUM_CHANGED;
        }
        return n;
    }
};

TEST_F(AfTune, ABlankBackupStoreIsFilledWithEmptyRowsAtStart) {
    for (uint32_t row = 0; row < REC_AF_TUNE_ROWS; ++row) {
        for (uint32_t j = 0; j < 4; ++j) ASSERT_EQ(code_byte(row, j), REC_AF_TUNE_EMPTY) << row;
        ASSERT_EQ(row_value(row), REC_AF_TUNE_NEUTRAL) << row;
    }
}

TEST_F(AfTune, ALensIsRegisteredByItsValueFreedAtFortyAndRegisteredAgainInTheSameRow) {
    set(STG_PARAM_ID_AF_ADJUST_SET, kOn);
    EXPECT_EQ(records(REC_CAM_PARAM_AF_ADJUST), std::vector<uint8_t>({40})) << "adjustment on: the current value";
    lens(1, 2, 3, 4);
    EXPECT_EQ(value(STG_PARAM_ID_AF_ADJUST_REGIST_ENABLE), kOn);
    EXPECT_EQ(records(REC_CAM_PARAM_AF_ADJUST), std::vector<uint8_t>({40, 40})) << "a new lens starts neutral";

    set(STG_PARAM_ID_AF_ADJUST_NUM, 45);
    EXPECT_EQ(code_byte(0, 0), 1);
    EXPECT_EQ(code_byte(0, 3), 4);
    EXPECT_EQ(row_value(0), 45);
    EXPECT_EQ(value(STG_PARAM_ID_AF_ADJUST_REGIST_LENS_NUM), 129);
    EXPECT_EQ(records(REC_CAM_PARAM_AF_ADJUST).back(), 45);

    set(STG_PARAM_ID_AF_ADJUST_NUM, 40);
    EXPECT_EQ(code_byte(0, 0), REC_AF_TUNE_EMPTY) << "row freed";
    EXPECT_EQ(value(STG_PARAM_ID_AF_ADJUST_REGIST_LENS_NUM), 128);

    set(STG_PARAM_ID_AF_ADJUST_NUM, 38);
    EXPECT_EQ(code_byte(0, 2), 3) << "the same row again";
    EXPECT_EQ(row_value(0), 38);
    EXPECT_EQ(value(STG_PARAM_ID_AF_ADJUST_REGIST_LENS_NUM), 129);
}

TEST_F(AfTune, AKnownLensBringsItsValueBackWithoutReportingCaptureControlsOwnWrite) {
    set(STG_PARAM_ID_AF_ADJUST_SET, kOn);
    lens(9, 9, 9, 1);
    set(STG_PARAM_ID_AF_ADJUST_NUM, 50);
    lens(9, 9, 9, 2);
    EXPECT_EQ(value(STG_PARAM_ID_AF_ADJUST_NUM), 40) << "a new lens starts neutral";
    size_t changes = adjust_changes();
    lens(9, 9, 9, 1);
    EXPECT_EQ(value(STG_PARAM_ID_AF_ADJUST_NUM), 50);
    EXPECT_EQ(value(STG_PARAM_ID_AF_ADJUST_NUM, 1), 50);
    EXPECT_EQ(adjust_changes(), changes) << "capture control's own write does not come back as command 136";
    EXPECT_EQ(records(REC_CAM_PARAM_AF_ADJUST).back(), 50);

    set(STG_PARAM_ID_AF_ADJUST_SET, 1);
    EXPECT_EQ(records(REC_CAM_PARAM_AF_ADJUST).back(), 40) << "adjustment off sends the neutral value";
    set(STG_PARAM_ID_AF_ADJUST_NUM, 52);
    EXPECT_EQ(row_value(0), 52) << "a user change after the own write is heard again";
}

TEST_F(AfTune, AFullRegistryGivesANewLensNeutralAndOverwritesNoRow) {
    for (uint32_t row = 0; row < REC_AF_TUNE_ROWS; ++row) {
        for (uint32_t j = 0; j < 4; ++j) CMN_BkupWrite(REC_AF_TUNE_CODE_ITEM + 0x400 * row + 0x100 * j, row + 1);
        CMN_BkupWrite(REC_AF_TUNE_VALUE_ITEM + 0x100 * row, 30 + row % 20);
    }
    set(STG_PARAM_ID_AF_ADJUST_REGIST_LENS_NUM, 158);
    set(STG_PARAM_ID_AF_ADJUST_NUM, 33);
    lens(200, 201, 202, 203);
    EXPECT_EQ(value(STG_PARAM_ID_AF_ADJUST_REGIST_ENABLE), 1);
    EXPECT_EQ(value(STG_PARAM_ID_AF_ADJUST_NUM), 40);

    set(STG_PARAM_ID_AF_ADJUST_NUM, 44);
    for (uint32_t row = 0; row < REC_AF_TUNE_ROWS; ++row) {
        ASSERT_EQ(code_byte(row, 0), row + 1) << "row " << row;
        ASSERT_EQ(row_value(row), 30 + row % 20) << "row " << row;
    }
    EXPECT_EQ(value(STG_PARAM_ID_AF_ADJUST_REGIST_LENS_NUM), 158);
}

int32_t g_reset_result = -1;
int32_t reset_done(int32_t result) {
    g_reset_result = result;
    return 0;
}

TEST_F(AfTune, TheResetEmptiesEveryRowAndAnswers) {
    set(STG_PARAM_ID_AF_ADJUST_SET, kOn);
    lens(5, 6, 7, 8);
    set(STG_PARAM_ID_AF_ADJUST_NUM, 47);
    ASSERT_EQ(code_byte(0, 0), 5);
    g_reset_result = -1;
    ASSERT_EQ(REC_CAM_ReqAfAdjustReset(reset_done), 0);
    settle();
    EXPECT_EQ(g_reset_result, 0);
    EXPECT_EQ(code_byte(0, 0), REC_AF_TUNE_EMPTY);
    EXPECT_EQ(row_value(0), REC_AF_TUNE_NEUTRAL);
    EXPECT_EQ(value(STG_PARAM_ID_AF_ADJUST_REGIST_LENS_NUM), 128);
    EXPECT_EQ(value(STG_PARAM_ID_AF_ADJUST_NUM), 40);
    EXPECT_EQ(records(REC_CAM_PARAM_AF_ADJUST).back(), 40);
}

}  // namespace
