// The stand-in for the movie recording road (see the header): answers through the server's
// application callback; the one-second time notice runs on a system timer.
#include "mprsrv/src/movierec/mprsrv_movierec.h"

#include <atomic>

#include "app/capture/rec_cam.h"
#include "app/capture/rec_shoot.h"
#include "app/core/cmn.h"
#include "app/extif/extif_ops.h"
#include "app/sys/sys_timer.h"
#include "mprsrv/src/cmn/mprsrv.h"
#include "mprsrv/src/cmn/mprsrv_log.h"
#include "mprsrv/src/cmn/mprsrv_srv.h"
#include "mprsrv/src/rec/mprsrv_rec.h"

namespace {

// The server's application callbacks and notifications the movie screen waits for.
constexpr uint16_t kCbRecStarted = 1;
constexpr uint16_t kCbRecStopped = 3;
constexpr uint16_t kCbRecCheck = 18;
constexpr uint16_t kCbCamModeSwitched = 19;
constexpr uint16_t kNotifyRecTime = 0x8003;
constexpr uint16_t kBlogSource = 144;
// The camera mode switch before the recording, one record a step: asked, S1 inhibited,
// switched.
constexpr uint32_t kBlogMovieEntry = 0x8E0000AD, kBlogS1Inhibited = 0x8E0000B2, kBlogCamModeSwitched = 0x8E0000AE;
constexpr uint32_t kSharedMovieWordOffset = 148;
constexpr uint16_t kTimeNoticeMs = 1000;

std::atomic<uint32_t> s_movie_flag{0};
std::atomic<uint32_t> s_seconds{0};
std::atomic<uint8_t> s_timer{0};

void answer(uint16_t id, uint32_t first, uint32_t second) {
    const uint32_t words[2] = {first, second};
    if (mprsrv_ExecAppCb(id, words, sizeof words) != 0) mprsrv_Log(0, "  !!!movie answer 0x%x not sent!!!", id);
}

// Runs in the timer task: one notice a second with the seconds recorded.
int32_t time_notice(uint8_t) {
    uint32_t seconds = s_seconds.fetch_add(1) + 1;
    answer(kNotifyRecTime, seconds, 0);
    return 0;
}

void stop_notices() {
    uint8_t timer = s_timer.exchange(0);
    if (timer != 0) SYS_TIMER_Stop(timer);
}

void blog(uint32_t code) {
    const uint8_t data[7] = {};
    CMN_BlogEventDataArgs(kBlogSource, code, data);
}

// The companion has switched the camera mode: the application hears it as callback 19 {0}.
int32_t cam_mode_switched(void*, uint32_t, ExtifCmdDesc*) {
    blog(kBlogCamModeSwitched);
    const uint32_t word = 0;
    if (mprsrv_ExecAppCb(kCbCamModeSwitched, &word, sizeof word) != 0) {
        mprsrv_Log(0, "  !!!movie answer 0x%x not sent!!!", kCbCamModeSwitched);
    }
    return 0;
}
ExtifCbReq s_wait_mode_switch{cam_mode_switched};

// Capture control has inhibited the half press (its request 130): the companion is asked to
// report the end of its camera mode switch.
int32_t s1_inhibit_done(uint8_t*) {
    blog(kBlogS1Inhibited);
    if (EXTIF_MOVIE_WaitCamModeSw(&s_wait_mode_switch) != 0) mprsrv_Log(0, "  !!!EXTIF_MOVIE_WaitCamModeSw failed!!!");
    return 0;
}

}  // namespace

int32_t mprsrv_SndOtherRequest0DMovie() {
    if (mprsrv_SndOtherRequest0D() != 0) return 1;
    answer(kCbRecCheck, 0, 0);
    return 0;
}

int32_t mprsrv_SndRecRequest04() {
    stop_notices();
    s_seconds.store(0);
    SysTimerSetting setting{SYS_TIMER_MODE_PERIODIC, kTimeNoticeMs};
    uint8_t number = 0;
    if (SYS_TIMER_Start(&setting, time_notice, &number) == SYS_TIMER_OK) s_timer.store(number);
    answer(kCbRecStarted, 0, 0);
    return 0;
}

int32_t mprsrv_SndRecRequest01() {
    stop_notices();
    answer(kCbRecStopped, 0, 0);
    return 0;
}

int32_t mprsrv_SndRecRequest07() {
    stop_notices();
    return 0;
}

int32_t mprsrv_MovieRecInhInfo(uint32_t* out) {
    if (out == nullptr) return 1;
    *out = 0;
    return 0;
}

int32_t MPRSRV_MEDIA_DB_GetRepairInfo(uint32_t* out) {
    if (out == nullptr) return 1;
    *out = 0;
    return 0;
}

void mprsrv_PrepareMovieRec() {
    mprsrv_Log(1, "  mprsrv_PrepareMovieRec() called.");
    uint8_t mode = mprsrv_MovieFormatMode();
    if (EXTIF_MOVIE_SetMovieFormat(&mode) != 0) mprsrv_Log(0, "  !!!EXTIF_MOVIE_SetMovieFormat(%u) failed!!!", mode);
}

void mprsrv_SetMovieFlag(uint32_t value) { s_movie_flag.store(value); }
uint32_t mprsrv_GetMovieFlag() { return s_movie_flag.load(); }

void mprsrv_EnterMovieRec() {
    mprsrv_SetMovieFlag(1);
    blog(kBlogMovieEntry);
    if (REC_CAM_ReqS1Inhibit(s1_inhibit_done) != 0) mprsrv_Log(0, "  !!!REC_CAM_ReqS1Inhibit failed!!!");
}

void mprsrv_SetSharedMovieWord(uint32_t value) {
    if (pRam_VarselAddr_L_1 == nullptr) return;
    pRam_VarselAddr_L_1[kSharedMovieWordOffset] = value == 1 ? 1 : 0;
    for (uint32_t i = 1; i < 4; ++i) pRam_VarselAddr_L_1[kSharedMovieWordOffset + i] = 0;
}

uint32_t mprsrv_MovieRecSeconds() { return s_timer.load() != 0 ? s_seconds.load() : 0; }
