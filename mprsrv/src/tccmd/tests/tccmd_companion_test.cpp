// The MP4 recording's thumbnail over the whole link: the media server's chart asks EXTIF,
// "/dev/ipcm", corehub_drv and the simulated PL320, and the simulated companion at the far end
// makes the picture; the chart hands the companion's bytes to the file server.
#include "mprsrv/src/tccmd/tccmd.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/core/cmn.h"
#include "app/extif/extif.h"
#include "app/extif/extif_ipcm.h"
#include "app/extif/tests/companion_link_fixture.h"
#include "drivers/corehub/corehub.h"
#include "fs/file_ctrl/file_ctrl.h"
#include "fs/file_ctrl/file_ctrl_local.h"
#include "mprsrv/src/cmn/mprsrv_callback.h"
#include "mprsrv/src/cmn/tests/mprsrv_fixture.h"
#include "mprsrv/src/rec/mprsrv_rec.h"
#include "mprsrv/src/tccmd/mprsrv_mpr_wrapper.h"
#include "platform/hw/hw.h"
#include "platform/klib/host.h"
#include "platform/sys/sys.h"
#include "sim/companion/companion.h"
#include "sim/pl320/pl320.h"

namespace {

constexpr int64_t kSecond = 1000 * 1000 * 1000;

uint8_t avc_mp4_settings(int32_t) { return 0; }

// The case's link to the companion.
ipcm_test::CompanionLink s_link;

// The width and height of a baseline JPEG's frame, or {0, 0}.
std::pair<uint32_t, uint32_t> jpeg_size(const uint8_t* p, uint32_t size) {
    if (size < 4 || p[0] != 0xFF || p[1] != 0xD8) return {0, 0};
    for (uint32_t at = 2; at + 9 <= size;) {
        if (p[at] != 0xFF) return {0, 0};
        uint32_t length = uint32_t{p[at + 2]} << 8 | p[at + 3];
        if (p[at + 1] == 0xC0) return {uint32_t{p[at + 7]} << 8 | p[at + 8], uint32_t{p[at + 5]} << 8 | p[at + 6]};
        at += 2 + length;
    }
    return {0, 0};
}

class RecCompanion : public ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        ASSERT_NO_FATAL_FAILURE(s_link.start());
        mprsrv_TccmdRecReset();
        mprsrv_TccmdRecInit();
        mprsrv_SetRecSettingReader(avc_mp4_settings);
        mprsrv_ClearInternalStopFlag();
        MPRSRV_SetAudioInReady(1);
        // The folders, the start and the stop are scripted: the media core is not running here.
        mprsrv_ScriptStep(MPRSRV_CTG_REC, 2, 6, MprsrvStepScript{});
        mprsrv_ScriptStep(MPRSRV_CTG_REC, 2, 1, MprsrvStepScript{});
        mprsrv_ScriptStep(MPRSRV_CTG_REC, 3, 1, MprsrvStepScript{});
    }
    void TearDown() override {
        mprsrv_ClearTcCmds();
        mprsrv_SetRecSettingReader(nullptr);
        ServerFixture::TearDown();
        s_link.end();
    }

    sys::AttachThread attach_;
};

// The recording's follow-up asks the companion for the thumbnail, writes the bytes it made
// under the recording's name with the extension THM, and releases it.
TEST_F(RecCompanion, TheMp4ThumbnailIsWrittenWithTheCompanionsPicture) {
    send(request(MPRSRV_MODULE_APP, 0x7204004, 1));
    ASSERT_EQ(4u, g_mprsrvTc.currentMode);  // REC
    std::string access = g_stRecMp4Param.accessPath;
    ASSERT_EQ(0u, access.rfind("vx:/MP_ROOT/", 0)) << access;
    send(request(MPRSRV_MODULE_APP, 0x7204007, 2));
    uint32_t written = 0;
    MPRSRV_MprCallback(0, 0x40008008, &written, sizeof written);
    pump();
    ASSERT_TRUE(s_link.companion()->wait_received_count(EXTIF_CMD_ID_MAKE_MP4_THUMBNAIL, 1, kSecond));

    // The companion's answer arrives on the receive task; the chart goes on to the file server.
    FileCtrlMsg msg{};
    bool asked = false;
    for (int i = 0; i < 100 && !asked; ++i) {
        sys::sleep_ns(10 * 1000 * 1000);
        pump();
        asked = CMN_RcvMbfTmo(FILE_CTRL_MBF, &msg, 0) > 0;
    }
    ASSERT_TRUE(asked) << "the thumbnail reached the file server";
    EXPECT_EQ(0u, g_stMakeMp4ThumbData.result);
    FileCtrlMp4ThmReq* req = nullptr;
    std::memcpy(&req, msg.record, sizeof req);
    ASSERT_NE(nullptr, req);
    std::string expected = "A:" + access.substr(3, access.size() - 3 - 4) + ".THM";
    EXPECT_STREQ(expected.c_str(), req->path);
    ASSERT_NE(nullptr, req->data);
    EXPECT_EQ(g_stMakeMp4ThumbData.size, req->size);
    EXPECT_EQ(hw::ram_ptr(g_stMakeMp4ThumbData.address, req->size), req->data) << "the companion's bytes themselves";
    EXPECT_EQ((jpeg_size(req->data, req->size)), (std::pair<uint32_t, uint32_t>{160, 120}));

    // The file server's answer (here: no card), then the release.
    file_img_WriteMp4ThmMedia(&msg);
    pump();
    ASSERT_TRUE(s_link.companion()->wait_received_count(EXTIF_CMD_ID_RELEASE_MP4_THUMBNAIL, 1, kSecond));
    std::vector<std::string> steps;
    for (const std::string& line : mprsrv_StepTrace()) steps.push_back(line.substr(line.find(' ') + 1));
    EXPECT_NE(steps.end(), std::find(steps.begin(), steps.end(), "_RELEASEMP4THUMBNAIL"));
    EXPECT_EQ("_CMNEND", steps.back());
}

}  // namespace
