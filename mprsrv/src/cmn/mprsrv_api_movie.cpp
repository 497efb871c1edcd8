// The movie recording screen's entries of the server (see the header): the movie format and
// the camera mode switch reach the companion and capture control; the inhibit query reads the
// media database and asks the file server.
#include "mprsrv/src/cmn/mprsrv_api_movie.h"

#include <atomic>

#include "app/capture/rec_shoot.h"
#include "app/core/cmn.h"
#include "app/extif/extif_ops.h"
#include "fs/file_ctrl/file_ctrl.h"
#include "mprsrv/src/cmn/mprsrv.h"
#include "mprsrv/src/cmn/mprsrv_log.h"
#include "mprsrv/src/cmn/mprsrv_srv.h"
#include "mprsrv/src/mediadb/mprsrv_mediadb.h"
#include "mprsrv/src/rec/mprsrv_rec.h"

namespace {

constexpr const char* kMovieApiFile = "src/cmn/api_mprsrv";
constexpr uint16_t kCbCamModeSwitched = 19;
constexpr uint16_t kMovieBlogSource = 144;
// The camera mode switch, one event-log record a step: asked, S1 inhibited, switched.
constexpr uint32_t kBlogMovieEntry = 0x8E0000AD, kBlogS1Inhibited = 0x8E0000B2, kBlogCamModeSwitched = 0x8E0000AE;
constexpr uint32_t kSharedMovieWordOffset = 148;

std::atomic<uint32_t> s_movie_flag{0};

void movie_blog(uint32_t code) {
    const uint8_t data[7] = {};
    CMN_BlogEventDataArgs(kMovieBlogSource, code, data);
}

// The companion has switched the camera mode: the application hears it as callback 19 {0}.
int32_t movie_cam_mode_switched(void*, uint32_t, ExtifCmdDesc*) {
    movie_blog(kBlogCamModeSwitched);
    const uint32_t word = 0;
    if (mprsrv_ExecAppCb(kCbCamModeSwitched, &word, sizeof word) != 0) {
        mprsrv_Log(0, "  !!!callback %u not delivered!!!", kCbCamModeSwitched);
    }
    return 0;
}
ExtifCbReq s_movie_wait_mode_switch{movie_cam_mode_switched};

// Capture control has inhibited the half press (its request 130): the companion is asked to
// report the end of its camera mode switch.
int32_t movie_s1_inhibited(uint8_t*) {
    movie_blog(kBlogS1Inhibited);
    if (EXTIF_MOVIE_WaitCamModeSw(&s_movie_wait_mode_switch) != 0) {
        mprsrv_Log(0, "  !!!EXTIF_MOVIE_WaitCamModeSw failed!!!");
        mprsrv_ErrRecord(kMovieApiFile, "mprsrv_EnterMovieRec", 1, __LINE__);
    }
    return 0;
}

}  // namespace

void mprsrv_PrepareMovieRec() {
    mprsrv_Log(1, "  mprsrv_PrepareMovieRec() called.");
    uint8_t mode = mprsrv_MovieFormatMode();
    if (EXTIF_MOVIE_SetMovieFormat(&mode) != 0) mprsrv_Log(0, "  !!!EXTIF_MOVIE_SetMovieFormat(%u) failed!!!", mode);
}

void mprsrv_SetMovieFlag(uint32_t value) { s_movie_flag.store(value); }
uint32_t mprsrv_GetMovieFlag() { return s_movie_flag.load(); }

void mprsrv_EnterMovieRec() {
    mprsrv_Log(1, "  mprsrv_EnterMovieRec() called.");
    mprsrv_SetMovieFlag(1);
    mprsrv_SetS1InhFlag(1);
    movie_blog(kBlogMovieEntry);
    if (REC_CAM_ReqS1Inhibit(movie_s1_inhibited) != 0) {
        mprsrv_Log(0, "  !!!REC_CAM_ReqS1Inhibit failed!!!");
        mprsrv_ErrRecord(kMovieApiFile, "mprsrv_EnterMovieRec", 1, __LINE__);
    }
}

void mprsrv_SetSharedMovieWord(uint32_t value) {
    if (pRam_VarselAddr_L_1 == nullptr) return;
    pRam_VarselAddr_L_1[kSharedMovieWordOffset] = value == 1 ? 1 : 0;
    for (uint32_t i = 1; i < 4; ++i) pRam_VarselAddr_L_1[kSharedMovieWordOffset + i] = 0;
}

// ---- the movie-recording inhibit query ----------------------------------------------------------

namespace {

// The movie-recording inhibit factors the server adds to the media core's.
constexpr uint32_t kRecInhMedia = 0x40000000;
constexpr uint32_t kRecInhProtected = 1;
constexpr uint32_t kRecInhNoTime = 0x1000;
constexpr uint32_t kRecInhNoRoom = 0x10;
constexpr uint32_t kMaxRecContents = 40000;

}  // namespace

int32_t MPRSRV_MEDIA_DB_GetMovieRecInhInfo(uint32_t* factors) {
    if (factors == nullptr) return 1;
    *factors = 0;
    if (mprsrv_RecIsAvchd()) {
        uint32_t inh[MPRSRV_MEDIA_DB_MOVIE_INH_WORDS];
        uint32_t status = MPRSRV_MEDIA_DB_GetMovieInhInfoRecord(inh);
        *factors = inh[17];
        return static_cast<int32_t>(status);
    }
    uint32_t media[MPRSRV_MEDIA_DB_MEDIA_WORDS];
    if (MPRSRV_MEDIA_DB_GetMediaInfo(media) != 0) return 1;
    if (media[7] != 0) *factors |= kRecInhMedia;
    if (media[8] != 0) *factors |= kRecInhProtected;
    uint64_t seconds = 0;
    if (MPRSRV_GetRemainRecTime(&seconds) != 0) return 1;  // the estimate the server installed
    if (seconds == 0) *factors |= kRecInhNoTime;
    // Room for another content: the file server's next numbers and its movie room.
    uint32_t valid = 0, folder = 0, file = 0, room = 0;
    if (FILE_CTRL_GetFolderNoInfo(0, &valid, &folder, &file) != 0 || FILE_CTRL_GetMovieRemain(0, &room) != 0) return 1;
    uint32_t total[MPRSRV_MEDIA_DB_CONTENT_TOTAL_WORDS] = {};
    uint32_t contents = MPRSRV_MEDIA_DB_GetContentTotal(total) == 0 ? total[1] : 0;
    if (contents >= kMaxRecContents || valid == 0 || room == 0) *factors |= kRecInhNoRoom;
    return 0;
}
