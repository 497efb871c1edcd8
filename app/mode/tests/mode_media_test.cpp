// The media control block: a slot change waits for the capture end, asks the file server and
// answers {1, slot, result}; the current slot is answered at once; a failed change answers 2
// and leaves the slot as it was.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "app/mode/tests/mode_run.h"

namespace {

std::vector<std::vector<uint8_t>>& got() {
    static std::vector<std::vector<uint8_t>> v;
    return v;
}
int32_t keep(uint8_t* r) {
    got().push_back({r[0], r[1], r[2]});
    return 0;
}

class Media : public ModeRun {
protected:
    void SetUp() override {
        ModeRun::SetUp();
        got().clear();
    }
    static int32_t change(uint8_t slot) {
        ModeMediaChangeReq r{slot, keep};
        return MODE_CTRL_ReqMediaChange(&r);
    }
    static std::pair<uint16_t, uint16_t> media_state() {
        uint16_t m = 0, s = 0;
        media_ctrl_GetState(&m, &s);
        return {m, s};
    }
};

TEST_F(Media, AChangeWaitsForTheCaptureEndThenChangesTheSlotAndAnswers) {
    ASSERT_EQ(change(1), 0);
    pump();
    EXPECT_EQ(got(), (std::vector<std::vector<uint8_t>>{{1, 1, 0}}));
    EXPECT_EQ(media_state(), std::make_pair(uint16_t{2}, uint16_t{3}));
    EXPECT_EQ(mode_ctrl_GetWarnSection().current & MODE_SECT_MEDIA, 0);
    // The slot in use again: answered at once.
    ASSERT_EQ(change(1), 0);
    pump();
    EXPECT_EQ(got().size(), 2u);
    EXPECT_EQ(got().back(), (std::vector<uint8_t>{1, 1, 0}));
    ASSERT_EQ(change(0), 0);
    pump();
    EXPECT_EQ(got().back(), (std::vector<uint8_t>{1, 0, 0}));
    EXPECT_EQ(media_state(), std::make_pair(uint16_t{1}, uint16_t{3}));
}

// The file server's completion is turned into a failure on its way to the block.
TEST_F(Media, AFailedChangeAnswersTwoAndKeepsThePreviousSlot) {
    ASSERT_EQ(change(0), 0);
    pump();
    ASSERT_EQ(media_state(), std::make_pair(uint16_t{1}, uint16_t{3}));
    ASSERT_EQ(change(1), 0);
    alignas(ModeMsg) uint8_t buffer[MODE_MSG_SIZE];
    for (int n = 0; n < 100 && CMN_RcvMbfTmo(MODE_CTRL_MBF, buffer, 0) == MODE_MSG_SIZE; ++n) {
        ModeMsg m;
        std::memcpy(&m, buffer, sizeof m);
        if (m.msg_class == MODE_MSG_CLASS_MEDIA && m.operation == 1) m.payload[4] = 1;  // the change failed
        mode_ctrl_HandleMsg(&m);
    }
    ASSERT_EQ(got().size(), 2u);
    EXPECT_EQ(got().back(), (std::vector<uint8_t>{1, 1, 2}));
    EXPECT_EQ(media_state(), std::make_pair(uint16_t{1}, uint16_t{3})) << "slot A stays";
    // The block waits for nothing: the next request is served.
    ASSERT_EQ(change(1), 0);
    pump();
    EXPECT_EQ(got().back(), (std::vector<uint8_t>{1, 1, 0}));
}

// The slot of the medium the file server mounted: the block takes it with no change of its own
// (no answer, no section entered) at the start and between changes, and a later change runs
// from there.
TEST_F(Media, TheMountedSlotSettlesTheBlockWithoutAChange) {
    ASSERT_EQ(media_state(), std::make_pair(uint16_t{0}, uint16_t{0}));
    ASSERT_EQ(MODE_CTRL_NoteMediaSlot(1), 0);
    pump();
    EXPECT_EQ(media_state(), std::make_pair(uint16_t{2}, uint16_t{3}));
    EXPECT_TRUE(got().empty());
    EXPECT_EQ(mode_ctrl_GetWarnSection().current & MODE_SECT_MEDIA, 0);
    ASSERT_EQ(MODE_CTRL_NoteMediaSlot(0), 0);
    pump();
    EXPECT_EQ(media_state(), std::make_pair(uint16_t{1}, uint16_t{3}));
    EXPECT_EQ(MODE_CTRL_NoteMediaSlot(2), 1) << "no third slot";
    ASSERT_EQ(change(0), 0);
    pump();
    EXPECT_EQ(got(), (std::vector<std::vector<uint8_t>>{{1, 0, 0}})) << "the slot in use: answered at once";
    ASSERT_EQ(change(1), 0);
    pump();
    EXPECT_EQ(got().back(), (std::vector<uint8_t>{1, 1, 0}));
    EXPECT_EQ(media_state(), std::make_pair(uint16_t{2}, uint16_t{3}));
}

}  // namespace
