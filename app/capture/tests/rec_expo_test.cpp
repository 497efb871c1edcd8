// Exposure reports, the control dials and the display record.
#include <gtest/gtest.h>

#include "app/capture/rec_af.h"
#include "app/capture/rec_expo.h"
#include "app/capture/tests/rec_cam_machine.h"

namespace {

using rectest::u16_of;

constexpr uint32_t kAvtvSettingIndex = 31;
constexpr uint32_t kAvtvControlIndex = 30;
constexpr uint32_t kMinMaxIndex = 57;
constexpr uint32_t kStabiliserIndex = 37;
constexpr uint32_t kSceneIndex = 75;

class Exposure : public rectest::RecCamMachine {
protected:
    void SetUp() override {
        RecCamMachine::SetUp();
        start_capture_control();
        events();
    }
};

int32_t g_set_result = -1;
int32_t set_done(int32_t result) {
    g_set_result = result;
    return 0;
}

TEST_F(Exposure, ARequestedApertureOutlivesOneReportOfTheOldValue) {
    // The companion's record: c0 shutter speed, c1 aperture.
    companion(kAvtvSettingIndex, {20, 30});
    EXPECT_EQ(value(STG_PARAM_ID_USER_APERTURE), 30);
    EXPECT_EQ(value(STG_PARAM_ID_USER_SHUTTER_SPEED), 20);

    RecCamSetExposureReq request{set_done, 1, 48};
    g_set_result = -1;
    ASSERT_EQ(REC_CAM_ReqSetExposure(&request), 0);
    settle();
    EXPECT_EQ(g_set_result, 0);
    EXPECT_EQ(value(STG_PARAM_ID_USER_APERTURE), 48);
    companion(kAvtvSettingIndex, {21, 30});
    EXPECT_EQ(value(STG_PARAM_ID_USER_APERTURE), 48) << "the old value reported once is not taken";
    EXPECT_EQ(value(STG_PARAM_ID_USER_SHUTTER_SPEED), 21) << "the other value follows";
    companion(kAvtvSettingIndex, {21, 31});
    EXPECT_EQ(value(STG_PARAM_ID_USER_APERTURE), 31);

    RecCamSetExposureReq bad{set_done, 2, 0};
    EXPECT_EQ(REC_CAM_ReqSetExposure(&bad), 3);
}

TEST_F(Exposure, TheDisplayRecordShowsTheCodesOfTheReportedValues) {
    set(STG_PARAM_ID_EXPOSUER_STEP, 1, STG_MODE_EFFECTIVE);
    uint8_t step = value(STG_PARAM_ID_EXPOSUER_STEP);
    // c0 0/1, c1 0/1, c2, c3, c4 0/1 -> p0 = c3, p1 = c4, p2 = c1, p3 = c2, p4 = c0.
    companion(kAvtvControlIndex, {1, 0, 100, 60, 0});
    companion(kMinMaxIndex, {20, 240, 70, 80, 2, 200});
    std::vector<uint8_t> r = display();
    const RecExpoCodeRow* c0 = rec_expo_FindCode(step, 60);
    ASSERT_NE(c0, nullptr);
    EXPECT_EQ(u16_of(r, 176), c0->code_a);
    EXPECT_EQ(r[168], 1) << "c4 from the record's c0";
    const RecExpoCodeRow* c3 = rec_expo_FindCode(step, 100);
    EXPECT_EQ(u16_of(r, 164), c3->code_b);
    EXPECT_EQ(r[166], c3->extra);
    // The companion sends l1 first in each pair.
    EXPECT_EQ(u16_of(r, 172), rec_expo_FindCode(step, 240)->code_a) << "l0";
    EXPECT_EQ(u16_of(r, 174), rec_expo_FindCode(step, 20)->code_a) << "l1";
    EXPECT_EQ(u16_of(r, 182), REC_EXPO_NO_CODE) << "l4 = 2 has no row";

    companion(kAvtvControlIndex, {2, 0, 0, 0, 0});
    EXPECT_EQ(u16_of(display(), 176), c0->code_a) << "an out-of-range record is dropped";

    rec_expo_SetResetOnce();
    r = display();
    EXPECT_EQ(u16_of(r, 176), 255);
    EXPECT_EQ(u16_of(r, 164), 255);
    EXPECT_EQ(u16_of(display(), 176), c0->code_a) << "once";
}

// Every raw value of both step tables: the half steps hold raw 13 to 252 in rows of 6, the
// third steps raw 14 to 245 in rows of 4, each row its code A from 10 and code B from 100
// (its extra byte the position in the whole step); the values outside have no row.
TEST_F(Exposure, EachRawValueFindsTheRowThatHoldsIt) {
    struct Table {
        uint8_t step;
        int first, width, rows, per_step;
    };
    for (const Table& t : {Table{1, 13, 6, 40, 2}, Table{2, 14, 4, 58, 3}, Table{0, 14, 4, 58, 3}}) {
        for (int v = 0; v < 256; ++v) {
            const RecExpoCodeRow* row = rec_expo_FindCode(t.step, static_cast<uint8_t>(v));
            const int i = v >= t.first ? (v - t.first) / t.width : -1;
            if (i < 0 || i >= t.rows) {
                EXPECT_EQ(row, nullptr) << "step " << int(t.step) << " raw " << v;
                continue;
            }
            ASSERT_NE(row, nullptr) << "step " << int(t.step) << " raw " << v;
            EXPECT_TRUE(row->low <= v && v <= row->high) << "step " << int(t.step) << " raw " << v;
            EXPECT_EQ(row->low, t.first + t.width * i) << "step " << int(t.step) << " raw " << v;
            EXPECT_EQ(row->high, t.first + t.width * i + t.width - 1) << "step " << int(t.step) << " raw " << v;
            EXPECT_EQ(row->code_a, REC_EXPO_CODE_A_FIRST + i) << "step " << int(t.step) << " raw " << v;
            EXPECT_EQ(row->code_b, REC_EXPO_CODE_B_FIRST + i) << "step " << int(t.step) << " raw " << v;
            EXPECT_EQ(row->extra, i % t.per_step) << "step " << int(t.step) << " raw " << v;
        }
    }
}

// The exposure reports as the event manager routes them (0x800C after its normalisation: the
// shutter and aperture values, then the flag word; 0x800B the setting pair) reach the same
// stores as the companion's records: 1/125 s at F5.6 in twelfths of a stop from 30 s and F1.0
// are rows 36 and 15 of the third steps.
TEST_F(Exposure, TheEventManagersExposureReportsFillTheDisplayRecord) {
    set(STG_PARAM_ID_EXPOSUER_STEP, 2, STG_MODE_EFFECTIVE);
    const uint8_t shutter = REC_EXPO_RAW_BASE + 12 * REC_EXPO_RAW_PER_STOP;
    const uint8_t aperture = REC_EXPO_RAW_BASE + 5 * REC_EXPO_RAW_PER_STOP;
    event(0x800C, {shutter, aperture, 1, 0});
    settle();
    std::vector<uint8_t> r = display();
    EXPECT_EQ(u16_of(r, 164), REC_EXPO_CODE_B_FIRST + 36);
    EXPECT_EQ(u16_of(r, 176), REC_EXPO_CODE_A_FIRST + 15);
    EXPECT_EQ(r[168], 1) << "the first flag";
    event(0x800B, {20, 30});
    settle();
    EXPECT_EQ(value(STG_PARAM_ID_USER_APERTURE), 30);
    EXPECT_EQ(value(STG_PARAM_ID_USER_SHUTTER_SPEED), 20);
}

// The indicator bytes and the stabiliser's reports as the event manager routes them reach the
// display record too: the normal indicator at 192, the flash indicator at 200, the
// stabiliser's indicator and warning at 216 and 217; a warning above 2 is dropped.
TEST_F(Exposure, TheEventManagersIndicatorAndStabiliserReportsFillTheDisplayRecord) {
    event(0x8010, {136, 1, 2, 3, 4, 5, 6, 7});
    event(0x8011, {60, 0, 0, 0, 0, 0, 0, 9});
    event(0x7014, {3});
    event(0x7013, {2});
    settle();
    std::vector<uint8_t> r = display();
    EXPECT_EQ(std::vector<uint8_t>(r.begin() + 192, r.begin() + 200), (std::vector<uint8_t>{136, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(std::vector<uint8_t>(r.begin() + 200, r.begin() + 208), (std::vector<uint8_t>{60, 0, 0, 0, 0, 0, 0, 9}));
    EXPECT_EQ(r[216], 3);
    EXPECT_EQ(r[217], 2);
    event(0x7013, {3});
    settle();
    EXPECT_EQ(display()[217], 2) << "no warning 3";
}

TEST_F(Exposure, TheStabiliserIndicatorReportsEnteringAndLeavingSeven) {
    companion(kStabiliserIndex, {7});
    companion(kStabiliserIndex, {7});
    companion(kStabiliserIndex, {6});
    companion(kStabiliserIndex, {2});
    auto sent = events();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0], std::make_pair(uint16_t{0x7042}, uint8_t{1}));
    EXPECT_EQ(sent[1], std::make_pair(uint16_t{0x7042}, uint8_t{0}));
    EXPECT_EQ(display()[216], 2) << "6 is no indicator";
}

TEST_F(Exposure, TheRecognisedSceneIsWrittenByItsTable) {
    companion(kSceneIndex, {3});
    EXPECT_EQ(value(STG_PARAM_ID_ISCENE), 4);
    companion(kSceneIndex, {11});
    EXPECT_EQ(value(STG_PARAM_ID_ISCENE), 4) << "out of range";
}

TEST_F(Exposure, ControlDialStepsBecomeExposureRecordsByTheModeDial) {
    REC_CAM_SetDialEnable(1);
    struct Case {
        uint8_t mode_dial;
        uint8_t dial_setup;
        int8_t steps;
        uint32_t state;
        int expected;  // byte 5 of record 50, -1 none
        int event;     // data of 0x7040, -1 none
    };
    const Case kCases[] = {
        {2, 1, -3, 1, (3 << 4) | (1 << 3) | 1, 0},
        {3, 1, 20, 1, (15 << 4) | 2, 1},
        {4, 1, 2, 1, (2 << 4) | 2, 1},
        {4, 2, 2, 1, (2 << 4) | 1, 0},
        {4, 3, 2, 1, -1, -1},
        {1, 1, 2, 1, -1, -1},
        {2, 1, 2, 2, -1, -1},
    };
    for (const Case& c : kCases) {
        set(STG_PARAM_ID_MODE_DIAL, c.mode_dial, STG_MODE_EFFECTIVE);
        set(STG_PARAM_ID_CTRL_DIAL_SETUP, c.dial_setup, STG_MODE_EFFECTIVE);
        ASSERT_EQ(value(STG_PARAM_ID_MODE_DIAL), c.mode_dial);
        rec_ctrl_SetState(c.state);
        events();
        size_t before = records(REC_CAM_PARAM_DIAL).size();
        event(0x5000, {0, static_cast<uint8_t>(c.steps)});
        std::vector<uint8_t> sent = records(REC_CAM_PARAM_DIAL);
        auto ev = events();
        std::string what = "mode dial " + std::to_string(c.mode_dial) + " setup " + std::to_string(c.dial_setup) +
                           " state " + std::to_string(c.state);
        if (c.expected < 0) {
            EXPECT_EQ(sent.size(), before) << what;
            EXPECT_TRUE(ev.empty()) << what;
        } else {
            ASSERT_EQ(sent.size(), before + 1) << what;
            EXPECT_EQ(sent.back(), c.expected) << what;
            ASSERT_EQ(ev.size(), 1u) << what;
            EXPECT_EQ(ev[0], std::make_pair(uint16_t{0x7040}, static_cast<uint8_t>(c.event))) << what;
        }
    }
}

TEST_F(Exposure, ADialModifierKeySwapsTheDialsInManualExposure) {
    REC_CAM_SetDialEnable(1);
    set(STG_PARAM_ID_MODE_DIAL, 4, STG_MODE_EFFECTIVE);
    set(STG_PARAM_ID_CTRL_DIAL_SETUP, 1, STG_MODE_EFFECTIVE);
    auto dial_record = [&] {
        size_t before = records(REC_CAM_PARAM_DIAL).size();
        event(0x5000, {0, 1});
        std::vector<uint8_t> sent = records(REC_CAM_PARAM_DIAL);
        return sent.size() == before + 1 ? int(sent.back()) : -1;
    };
    EXPECT_EQ(dial_record(), (1 << 4) | 2);
    event(0x6000, {4, 1, 0});
    EXPECT_EQ(dial_record(), (1 << 4) | 1) << "the modifier held: the other value";
    event(0x6000, {4, 1, 1});
    EXPECT_EQ(dial_record(), (1 << 4) | 1) << "a repeat changes nothing";
    event(0x6000, {4, 0, 0});
    EXPECT_EQ(dial_record(), (1 << 4) | 2);
    REC_CAM_SetDialEnable(0);
    EXPECT_EQ(dial_record(), -1) << "dials disabled";
}

}  // namespace
