// Pixel mapping through capture control on its machine (rec_cam_machine.h): the request
// goes to the companion as its pixel-mapping command, and the requester hears of the end
// only when the companion's completion has come back.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>

#include "app/capture/rec_ctrl.h"
#include "app/capture/rec_shoot.h"
#include "app/capture/tests/rec_cam_machine.h"
#include "app/extif/extif.h"
#include "app/extif/tests/ipcm_double.h"
#include "app/sys/sys_tasks.h"
#include "app/sys/tests/sys_task_fixture.h"

namespace {

// The companion's pixel-mapping port: the request is code 0x0007, its completion 0x8004.
constexpr uint32_t kMidCapture = 0x4000;
constexpr uint16_t kCodeRequest = 0x0007;
constexpr uint16_t kCodeCompletion = 0x8004;

// One counter serves every test here, so SetUp puts it back to 0 before capture control starts.
std::atomic<int> g_answers{0};
int32_t mapped(uint8_t*) {
    ++g_answers;
    return 0;
}

class PixelMapping : public rectest::RecCamMachine {
protected:
    void SetUp() override {
        RecCamMachine::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so without this check
        // the steps below would run on a half-built machine.
        if (HasFatalFailure()) return;
        g_answers = 0;
        rec_cam_ExtifInit();
        uint8_t open = 1;
        ASSERT_EQ(extif_SendMsg(EXTIF_KIND_INF, EXTIF_LAYER_MODE, EXTIF_LAYER_IPCM, EXTIF_CMD_ID_NOTIFY_IPCM_TRAFFIC, &open),
                  0);
        start_capture_control();
    }

    // Counts over all messages the device has recorded, not since the last call: two mappings in
    // one test give 2.
    int requests() {
        int n = 0;
        for (const ipcm_test::SentMessage& m : dev_->sent()) {
            if (m.message_id == kMidCapture && m.code() == kCodeRequest) ++n;
        }
        return n;
    }
    // Settles after the injection so that a callback it triggers has run before the caller reads
    // g_answers.
    void complete() {
        ASSERT_EQ(dev_->inject(kMidCapture, ipcm_test::message(kCodeCompletion, {0, 0, 0, 0})), 1);
        settle();
    }
};

TEST_F(PixelMapping, TheRequesterIsAnsweredOnlyAfterTheCompanionHasMapped) {
    ASSERT_EQ(REC_CAM_ReqPixelMapping(mapped), 0);
    settle();
    EXPECT_EQ(requests(), 1);
    // The long wait gives a premature answer time to show up.
    settle(2.0);
    EXPECT_EQ(g_answers, 0) << "answered before the companion finished";
    complete();
    EXPECT_EQ(g_answers, 1);
    complete();
    EXPECT_EQ(g_answers, 1) << "a stray completion answers nobody";
}

TEST_F(PixelMapping, ARequestWithoutCallbackMapsAndTheNextOneMapsAgain) {
    ASSERT_EQ(REC_CAM_ReqPixelMapping(nullptr), 0);
    settle();
    // Ends the first mapping; otherwise the next request would arrive during it and send no second
    // command.
    complete();
    ASSERT_EQ(REC_CAM_ReqPixelMapping(mapped), 0);
    settle();
    EXPECT_EQ(requests(), 2);
    complete();
    EXPECT_EQ(g_answers, 1);
}

TEST_F(PixelMapping, ASecondRequestWhileMappingIsAnsweredAtOnceWithoutASecondCommand) {
    ASSERT_EQ(REC_CAM_ReqPixelMapping(mapped), 0);
    settle();
    ASSERT_EQ(REC_CAM_ReqPixelMapping(mapped), 0);
    settle();
    EXPECT_EQ(requests(), 1);
    // Both requests share one callback, so only the count tells them apart: 1 is the second's
    // immediate answer, and the completion adds the first's, making 2.
    EXPECT_EQ(g_answers, 1);
    complete();
    EXPECT_EQ(g_answers, 2);
}

}  // namespace
