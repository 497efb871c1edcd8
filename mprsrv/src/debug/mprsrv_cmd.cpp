// The media play/record server's commands on the test FIFO ("testcmd mprsrv COMMAND,ARG,..."):
// each calls the server's public operations, lists, media database or progress figures with
// its arguments (decimal; a first argument "?" prints the command's usage where it has one)
// and prints what it got. They add no behaviour of their own beyond defaults and output.
#include <fcntl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/core/cmn.h"
#include "mprsrv/src/cmn/mprsrv.h"
#include "mprsrv/src/cmn/mprsrv_api.h"
#include "mprsrv/src/cmn/mprsrv_api.h"
#include "mprsrv/src/cmn/mprsrv_log.h"
#include "mprsrv/src/cmn/mprsrv_tc.h"
#include "mprsrv/src/mediadb/mprsrv_mediadb.h"
#include "mprsrv/src/pbinfo/mprsrv_pbinfo.h"
#include "mprsrv/src/play/mprsrv_clist.h"
#include "mprsrv/src/play/mprsrv_playlist.h"
#include "mprsrv/src/play/mprsrv_playparam.h"
#include "mprsrv/src/rec/mprsrv_rec.h"
#include "mprsrv/src/tccmd/mprsrv_mpr_wrapper.h"
#include "mprsrv/src/tccmd/tccmd.h"
#include "platform/posix/posix.h"

namespace {

using Handler = int32_t (*)(int32_t argc, const char* const* argv);

struct Command {
    char name[16];
    Handler handler;
    char help[128];
};

// argv[0] is the command word; argv[i] its i-th argument.
bool has(int32_t argc, const char* const* argv, int32_t i) { return argc > i && argv[i] != nullptr; }
bool asks_usage(int32_t argc, const char* const* argv) { return has(argc, argv, 1) && std::strcmp(argv[1], "?") == 0; }
int32_t arg(int32_t argc, const char* const* argv, int32_t i, int32_t fallback) {
    return has(argc, argv, i) ? std::atoi(argv[i]) : fallback;
}
uint32_t current_date() {
    uint32_t date = 0;
    MPRSRV_GetCurrentDate(&date);
    return date;
}

// A recording of the console's: its callbacks take the recording's reports in the
// application's place, and end it as the movie screen does. A recording that stops itself
// (the card pulled out, the card full: the stop report 2) is taken back to neutral, and at
// the recording's exit (3) the application's callback is set again, so that it hears what
// follows as after any recording: a medium pulled out of it asks for its recovery, and the
// card's return for its restore. The notices of the medium (0x8011 on) reach the
// application meanwhile too.
MprsrvAppCallback s_console_app_callback = nullptr;
bool s_console_rec_printed = false;
bool s_console_stop_asked = false;  // the stop is the console's own (recstop)
constexpr uint16_t kRecReportStop = 2, kRecReportExit = 3, kFirstMediumNotice = 0x8011;
int32_t console_rec_callback(const MprsrvAppMsg* record) {
    if (record == nullptr) return 0;
    if (s_console_rec_printed)
        std::printf("  [TestCb] event = 0x%X, length = %u\n", record->event_id, record->length);
    const MprsrvAppCallback application = s_console_app_callback;
    if (record->event_id == kRecReportStop) {
        if (!s_console_stop_asked) MPRSRV_SendRequest(0x7204001, nullptr, 0);
        s_console_stop_asked = true;
    } else if (record->event_id == kRecReportExit) {
        MPRSRV_SetCallbackFunc(application);
        s_console_app_callback = nullptr;
    } else if (record->event_id >= kFirstMediumNotice && application != nullptr) {
        return application(record);
    }
    return 0;
}
void console_rec_take_callback(bool printed, bool stop) {
    s_console_stop_asked = stop;
    const MprsrvAppCallback current = MPRSRV_GetCallbackFunc();
    if (current != console_rec_callback) s_console_app_callback = current;
    s_console_rec_printed = printed;
    MPRSRV_SetCallbackFunc(console_rec_callback);
}

int32_t cmd_help(int32_t, const char* const*);

int32_t cmd_setctg(int32_t argc, const char* const* argv) {
    if (asks_usage(argc, argv)) {
        std::printf("  [DEFAULT:0]\n  [RESERVE:1]\n  [PREPARE:2]\n  [REC    :3]\n  [PLAY   :4]\n  [OTHER  :5]\n");
        return 0;
    }
    int32_t category = arg(argc, argv, 1, 0);
    if (category < 0 || category > 5) std::printf("  !!!Invalid param.!!!\n");
    return 0;
}

// A notification record {0x0201, event, two flag bytes} to the server's notification entry.
int32_t notify(int32_t argc, const char* const* argv, uint16_t event, int flagByte) {
    int32_t value = arg(argc, argv, 1, 0);
    if (value < 0 || value > 1) std::printf("  Invalid param. [OUT:0/IN:1]\n");
    uint8_t record[28] = {};
    record[0] = 0x01;
    record[1] = 0x02;
    record[2] = static_cast<uint8_t>(event & 0xFF);
    record[3] = static_cast<uint8_t>(event >> 8);
    record[4 + flagByte] = static_cast<uint8_t>(value);
    MPRSRV_SendEventNotifyCb(record);
    return 0;
}
int32_t cmd_ppnoti(int32_t argc, const char* const* argv) { return notify(argc, argv, 0x7003, 0); }
int32_t cmd_ppdet(int32_t argc, const char* const* argv) { return notify(argc, argv, 0x7001, 1); }

int32_t cmd_unsupported(int32_t, const char* const*) {
    std::printf("  !!!Sorry, Unsupported.!!!\n");
    return 0;
}
int32_t cmd_nothing(int32_t, const char* const*) { return 0; }

int32_t cmd_recstart(int32_t, const char* const*) {
    console_rec_take_callback(false, false);
    return MPRSRV_SendRequest(0x7204004, nullptr, 0);
}
int32_t cmd_recstop(int32_t argc, const char* const* argv) {
    if (arg(argc, argv, 1, 0) == 1) {
        console_rec_take_callback(true, true);
        return MPRSRV_SendRequest(0x7204007, nullptr, 0);
    }
    console_rec_take_callback(false, true);
    return MPRSRV_SendRequest(0x7204001, nullptr, 0);
}

// The next recording's parameters.
int32_t cmd_setreccdc(int32_t argc, const char* const* argv) {
    if (!has(argc, argv, 1)) return 0;
    g_stRecParam.codecType = static_cast<uint32_t>(arg(argc, argv, 1, 0));
    return 0;
}
int32_t cmd_setrecqlty(int32_t argc, const char* const* argv) {
    if (has(argc, argv, 1)) g_stRecParam.quality = static_cast<uint32_t>(arg(argc, argv, 1, 0));
    return 0;
}
int32_t cmd_setrecdef(int32_t argc, const char* const* argv) {
    if (has(argc, argv, 1)) g_stRecParam.definition = static_cast<uint32_t>(arg(argc, argv, 1, 0));
    return 0;
}
int32_t cmd_setaudio(int32_t argc, const char* const* argv) {
    if (has(argc, argv, 1)) g_stRecParam.audioType = static_cast<uint32_t>(arg(argc, argv, 1, 0));
    return 0;
}

// The recording access path of file n in folder 101ANV01.
int32_t cmd_setmp4(int32_t argc, const char* const* argv) {
    int32_t n = arg(argc, argv, 1, -1);
    if (n < 0) {
        std::printf("  setmp4,[n] (n >= 0)\n");
        return 0;
    }
    char path[64];
    if (n <= 9) std::snprintf(path, sizeof path, "vx:/MP_ROOT/101ANV01/MAH0000%d.MP4", n);
    else if (n < 100) std::snprintf(path, sizeof path, "vx:/MP_ROOT/101ANV01/MAH000%2d.MP4", n);
    else if (n < 1000) std::snprintf(path, sizeof path, "vx:/MP_ROOT/101ANV01/MAH00%3d.MP4", n);
    else if (n < 10000) std::snprintf(path, sizeof path, "vx:/MP_ROOT/101ANV01/MAH0%4d.MP4", n);
    else if (n < 100000) std::snprintf(path, sizeof path, "vx:/MP_ROOT/101ANV01/MAH%5d.MP4", n);
    else std::snprintf(path, sizeof path, "vx:/MP_ROOT/101ANV01/MAH99999.MP4");
    // Every form is 33 characters, the access path's size less its terminator.
    size_t length = strnlen(path, sizeof g_stRecMp4Param.accessPath - 1);
    std::memcpy(g_stRecMp4Param.accessPath, path, length);
    g_stRecMp4Param.accessPath[length] = '\0';
    return 0;
}

int32_t cmd_plenter(int32_t, const char* const*) { return MPRSRV_PLAY_Enter(); }
int32_t cmd_plexit(int32_t, const char* const*) { return MPRSRV_PLAY_Exit(); }
int32_t cmd_plstp(int32_t, const char* const*) { return MPRSRV_PLAY_PbStop(); }
int32_t cmd_plrdychg(int32_t, const char* const*) { return MPRSRV_PLAY_ReadyChapterChange(); }

void print_speeds() {
    std::printf("    [FWD      :%d]\n    [PAUSE    :%d]\n    [CUE      :%d]\n    [REVIEW   :%d]\n"
                "    [SLOW_FWD :%d]\n    [SLOW_RVS :%d]\n",
                0, 1, 2, 6, 10, 12);
}

int32_t cmd_plmpb(int32_t argc, const char* const* argv) {
    if (asks_usage(argc, argv)) {
        std::printf("  plmpb,[contentId],[pbSpeed],[startOffset],[bIsEndStart],[bContinuousFlag],"
                    "[bIsPlayOutValid],[playOutContentId]\n");
        print_speeds();
        return 0;
    }
    MprsrvPlayMovieParam param{};
    param.contentId = static_cast<uint32_t>(arg(argc, argv, 1, 0));
    param.pbSpeed = static_cast<uint32_t>(arg(argc, argv, 2, 0));
    param.startOffset = static_cast<uint32_t>(arg(argc, argv, 3, 0));
    param.bIsEndStart = static_cast<uint32_t>(arg(argc, argv, 4, 0));
    param.bContinuousFlag = static_cast<uint32_t>(arg(argc, argv, 5, 0));
    param.bIsPlayOutValid = static_cast<uint32_t>(arg(argc, argv, 6, 0));
    param.playOutContentId = static_cast<uint32_t>(arg(argc, argv, 7, 0));
    return MPRSRV_PLAY_PlayMovie(&param);
}

int32_t cmd_plchgspd(int32_t argc, const char* const* argv) {
    if (asks_usage(argc, argv)) {
        std::printf("  plchgspd,[speed]\n");
        print_speeds();
        return 0;
    }
    uint32_t speed = static_cast<uint32_t>(arg(argc, argv, 1, 0));
    return MPRSRV_PLAY_ChangePbSpeed(&speed);
}

int32_t cmd_plgetcntinf2(int32_t argc, const char* const* argv) {
    if (asks_usage(argc, argv)) {
        std::printf("  plgetcntinf2,[contentId]\n");
        return 0;
    }
    uint32_t contentId = static_cast<uint32_t>(arg(argc, argv, 1, 0));
    return MPRSRV_PLAY_GetContentInfo2(&contentId);
}

int32_t cmd_eddel(int32_t argc, const char* const* argv) {
    if (asks_usage(argc, argv)) {
        std::printf("  eddel,[unit],[date]\n    [unit] SELECT:0x%X / DATE:0x%X\n    [date] ex 2009/08/15 -> 20090815\n",
                    MPRSRV_EDIT_UNIT_SELECT, MPRSRV_EDIT_UNIT_DATE);
        return 0;
    }
    if (!has(argc, argv, 1)) std::printf("  Default (current)DATE delete.\n");
    MprsrvEditDeleteParam param{};
    param.unit = static_cast<uint32_t>(arg(argc, argv, 1, static_cast<int32_t>(MPRSRV_EDIT_UNIT_DATE)));
    param.date = has(argc, argv, 2) ? static_cast<uint32_t>(arg(argc, argv, 2, 0)) : current_date();
    return MPRSRV_EDIT_Delete(&param);
}

int32_t cmd_edprtct(int32_t argc, const char* const* argv) {
    if (asks_usage(argc, argv)) {
        std::printf("  edprtct,[unit],[date],[kind]\n    [unit] SELECT:0x%X / DATE:0x%X / ALL:0x%X\n"
                    "    [date] ex 2009/08/15 -> 20090815\n    [kind] SET:0x%X / RELEASE:0x%X\n",
                    MPRSRV_EDIT_UNIT_SELECT, MPRSRV_EDIT_UNIT_DATE, MPRSRV_EDIT_UNIT_ALL, 1u, 0u);
        return 0;
    }
    if (!has(argc, argv, 1)) std::printf("  Default (current)DATE protect set.\n");
    MprsrvEditProtectParam param{};
    param.unit = static_cast<uint32_t>(arg(argc, argv, 1, static_cast<int32_t>(MPRSRV_EDIT_UNIT_DATE)));
    param.date = has(argc, argv, 2) ? static_cast<uint32_t>(arg(argc, argv, 2, 0)) : current_date();
    param.kind = static_cast<uint32_t>(arg(argc, argv, 3, 1));
    return MPRSRV_EDIT_Protect(&param);
}

int32_t cmd_edcandel(int32_t, const char* const*) { return MPRSRV_EDIT_CancelDelete(); }
int32_t cmd_edcanprtct(int32_t, const char* const*) { return MPRSRV_EDIT_CancelProtect(); }

// The selection list: kind counts only as zero or nonzero.
uint32_t content_arg(int32_t argc, const char* const* argv) { return static_cast<uint32_t>(arg(argc, argv, 1, 0)); }
uint32_t kind_arg(int32_t argc, const char* const* argv) { return arg(argc, argv, 2, 0) != 0 ? 1 : 0; }
int32_t cmd_initclist(int32_t, const char* const*) { return MPRSRV_InitCList(); }
int32_t cmd_addclist(int32_t argc, const char* const* argv) {
    return MPRSRV_AddCList(content_arg(argc, argv), kind_arg(argc, argv));
}
int32_t cmd_modclist(int32_t argc, const char* const* argv) {
    return MPRSRV_ModifyCList(content_arg(argc, argv), kind_arg(argc, argv));
}
int32_t cmd_rmclist(int32_t argc, const char* const* argv) { return MPRSRV_RemoveCList(content_arg(argc, argv)); }
int32_t cmd_srchclist(int32_t argc, const char* const* argv) {
    uint32_t exists = 0;
    int32_t rc = MPRSRV_SearchCList(content_arg(argc, argv), &exists);
    std::printf("  bExist:0x%X\n", exists);
    return rc;
}
int32_t cmd_showclist(int32_t, const char* const*) {
    mprsrv_showCList();
    return 0;
}
int32_t cmd_getclistnum(int32_t, const char* const*) {
    uint32_t total = 0, used = 0;
    if (MPRSRV_GetCListItemNum(&total, &used) != 0) {
        std::printf("### MPRSRV_GetCListItemNum() Call Error! ###\n");
        return 0;
    }
    std::printf("    Total          :%d\n    used           :%d\n", static_cast<int>(total), static_cast<int>(used));
    return 0;
}
int32_t cmd_getprgrs(int32_t, const char* const*) {
    uint32_t progress = 0;
    if (MPRSRV_PB_INFO_GetProgress(&progress) != 0) {
        std::printf("### MPRSRV_PB_INFO_GetProgress() Call Error! ###\n");
        return 0;
    }
    std::printf("    Progress       :%d\n", static_cast<int>(progress));
    return 0;
}

int32_t cmd_getcurdate(int32_t, const char* const*) {
    std::printf("  date = %d\n", static_cast<int>(current_date()));
    return 0;
}

int32_t cmd_getccc(int32_t argc, const char* const* argv) {
    if (asks_usage(argc, argv)) {
        std::printf("  [MPRSRV_CODEC_TYPE_AVCHD    :%d]\n  [MPRSRV_CODEC_TYPE_AVCMP4   :%d]\n"
                    "  [MPRSRV_CODEC_TYPE_MPEG4MP4 :%d]\n",
                    1, 2, 4);
        return 0;
    }
    if (!has(argc, argv, 1)) {
        std::printf("  Few Param!\n");
        return 0;
    }
    uint32_t count = 0;
    MPRSRV_GetContentsCountByCodecType(static_cast<uint32_t>(arg(argc, argv, 1, 0)), &count);
    std::printf("  count = %d\n", static_cast<int>(count));
    return 0;
}

int32_t cmd_getcntinf(int32_t argc, const char* const* argv) {
    uint32_t contentId = static_cast<uint32_t>(arg(argc, argv, 1, 0));
    return MPRSRV_GetContentInfo(&contentId);
}


// The index type of the next recording, a test value only these commands keep.
uint32_t g_mprsrvTestIndexType = 0;
int32_t cmd_idxtype(int32_t argc, const char* const* argv) {
    if (has(argc, argv, 1)) g_mprsrvTestIndexType = static_cast<uint32_t>(arg(argc, argv, 1, 0));
    return 0;
}

// The play lists' codec filter.
int32_t cmd_setcodec(int32_t argc, const char* const* argv) {
    if (asks_usage(argc, argv)) {
        std::printf("  Param1 \n  [AVCHD       :%d]\n  [AVCMP4      :%d]\n  [MPEG4MP4    :%d]\n  [MIX         :%d]\n", 1, 2,
                    4, 3);
        return 0;
    }
    int32_t codec = arg(argc, argv, 1, 0);
    if (codec < 1 || codec > 3) {
        std::printf("  !!!Invalid param.!!!\n");
        return 0;
    }
    MPRSRV_SetCodecType(static_cast<uint32_t>(codec));
    std::printf("  g_mprsrvIntData.codecType = 0x%X\n", g_mprsrvIntData.codecType);
    return 0;
}

int32_t cmd_initcur(int32_t, const char* const*) { return mprsrv_InitializeCurrent(g_mprsrvMprCtrlParam.mmgrId); }

int32_t cmd_getcurcnt(int32_t, const char* const*) {
    uint32_t contentId = 0;
    MPRSRV_GetCurrentContent(&contentId);
    std::printf("  contentId = %d\n", static_cast<int>(contentId));
    return 0;
}

int32_t cmd_setcurcnt(int32_t argc, const char* const* argv) {
    int32_t offset = arg(argc, argv, 1, 0);
    std::printf("  offset = %d\n", static_cast<int>(offset));
    return MPRSRV_SetCurrentContent(offset);
}

int32_t cmd_setcurdate(int32_t argc, const char* const* argv) {
    int32_t offset = arg(argc, argv, 1, 0);
    std::printf("  offset = %d\n", static_cast<int>(offset));
    return MPRSRV_SetCurrentDate(offset);
}

int32_t cmd_getcntcount(int32_t, const char* const*) {
    uint32_t count = 0;
    MPRSRV_GetContentsCount(&count);
    std::printf("  count = %d\n", static_cast<int>(count));
    return 0;
}

int32_t cmd_getdatecnt(int32_t, const char* const*) {
    uint32_t count = 0;
    MPRSRV_GetDateCount(&count);
    std::printf("  count = %d\n", static_cast<int>(count));
    return 0;
}

uint32_t current_content() {
    uint32_t contentId = 0;
    MPRSRV_GetCurrentContent(&contentId);
    return contentId;
}

int32_t cmd_getcntinfa(int32_t argc, const char* const* argv) {
    uint32_t contentId = has(argc, argv, 1) ? static_cast<uint32_t>(arg(argc, argv, 1, 0)) : current_content();
    MprsrvContentSeqInfo info{};
    int32_t rc = MPRSRV_GetContentInfoSync(contentId, &info);
    std::printf("    seqNoInMedia   :%d\n    seqNoInDate    :%d\n", static_cast<int>(info.seqNoInMedia),
                static_cast<int>(info.seqNoInDate));
    return rc;
}

int32_t cmd_getdateinf(int32_t argc, const char* const* argv) {
    uint32_t count = 0;
    uint32_t dateSeqNo = 0;
    int32_t rc = MPRSRV_GetDateInfo(arg(argc, argv, 1, 0), &count, &dateSeqNo);
    std::printf("  count        = %d\n  seqNoInMedia = %d\n", static_cast<int>(count), static_cast<int>(dateSeqNo));
    return rc;
}

// The object numbers arrive through the application callback (id 17) into a 512-byte buffer.
int32_t cmd_getobjno(int32_t argc, const char* const* argv) {
    if (asks_usage(argc, argv)) {
        std::printf("  testcmd mprsrv getobjno[,contentId][,count][,offset]\n");
        return 0;
    }
    static uint32_t s_objects[128];
    MprsrvObjectNoReq request{};
    request.contentId = has(argc, argv, 1) ? static_cast<uint32_t>(arg(argc, argv, 1, 0)) : current_content();
    request.count = static_cast<uint32_t>(arg(argc, argv, 2, 1));
    request.offset = arg(argc, argv, 3, 0);
    request.buffer = s_objects;
    return MPRSRV_GetObjectNo(&request);
}

int32_t cmd_getseqno(int32_t argc, const char* const* argv) {
    uint32_t date = has(argc, argv, 1) ? static_cast<uint32_t>(arg(argc, argv, 1, 0)) : current_date();
    uint32_t contentId = has(argc, argv, 2) ? static_cast<uint32_t>(arg(argc, argv, 2, 0)) : current_content();
    uint32_t seqNo = 0;
    int32_t rc = MPRSRV_GetSeqNoFromContentId(date, contentId, &seqNo);
    if (rc != 0) std::printf("!!!MPRSRV_GetSeqNoFromContentId call err  ret!!!\n");
    std::printf("  date     : %d\n  contentId: %d\n  seqNo    : %d\n", static_cast<int>(date),
                static_cast<int>(contentId), static_cast<int>(seqNo));
    return rc;
}

int32_t cmd_getcntid(int32_t argc, const char* const* argv) {
    uint32_t contentId = 0;
    int32_t rc = MPRSRV_GetContentId(arg(argc, argv, 1, 0), &contentId);
    std::printf(" contentId : %d(=0x%X)\n", static_cast<int>(contentId), contentId);
    return rc;
}

int32_t cmd_getlastrec(int32_t, const char* const*) {
    uint32_t contentId = 0;
    if (mprsrv_GetLastRecAvchd(&contentId) != 0) {
        std::printf("!!!GetLastRec failed.!!!\n");
        return 0;
    }
    std::printf("  Last content : %d(=0x%X)\n", static_cast<int>(contentId), contentId);
    return 0;
}

int32_t cmd_setcur(int32_t argc, const char* const* argv) {
    return mprsrv_SetCurrent(has(argc, argv, 1) ? static_cast<uint32_t>(arg(argc, argv, 1, 0)) : current_content());
}

// The current content as the backup store keeps it, then the last content of its date.
int32_t cmd_fcurrd(int32_t, const char* const*) {
    const MprsrvCurrentInfo stored = {static_cast<uint32_t>(CMN_BkupRead(MPRSRV_BKUP_CURRENT_DATE)),
                                      static_cast<uint32_t>(CMN_BkupRead(MPRSRV_BKUP_CURRENT_CONTENTID)),
                                      static_cast<uint32_t>(CMN_BkupRead(MPRSRV_BKUP_CURRENT_CODECTYPE)),
                                      0,
                                      0xFFFFFFFF,
                                      0,
                                      0xFFFFFFFF};
    std::printf("FCurRd()\n  Bkup Date        = %d\n  Bkup ContentId   = 0x%X\n  Bkup CodecType   = 0x%X\n",
                static_cast<int>(stored.Date), stored.ContentID, stored.CodecType);
    mprsrv_SetCurrentInfo(g_mprsrvMprCtrlParam.mmgrId, &stored, MPRSRV_CURRENT_ALL);
    MprsrvContentKey key{};
    if (mprsrv_GetContentEdgeOfDate(0, stored.Date, mprsrv_SupportedCodecMask(), &key) == 0) {
        const MprsrvCurrentInfo last = {key.date, key.contentId, key.codecType, 0, 0xFFFFFFFF, 0, 0xFFFFFFFF};
        mprsrv_SetCurrentInfo(g_mprsrvMprCtrlParam.mmgrId, &last, MPRSRV_CURRENT_ALL);
    }
    return 0;
}

int32_t susres_callback(int32_t module, uint32_t flag) {
    std::printf("  [TestCb] module = %d, flag = %u\n", static_cast<int>(module), flag);
    return 0;
}

// The firmware update's hooks: 1 and 2 the two further hooks, 3 the suspend, other the resume.
int32_t cmd_susres(int32_t argc, const char* const* argv) {
    switch (arg(argc, argv, 1, 0)) {
    case 1: return MPRSRV_OTHER_UpdHook1(susres_callback);
    case 2: return MPRSRV_OTHER_UpdHook2(susres_callback);
    case 3: return MPRSRV_OTHER_UpdSuspend(susres_callback);
    default: return MPRSRV_OTHER_UpdResume("mprsrv test");
    }
}

int32_t cmd_format(int32_t, const char* const*) {
    MprsrvOtherFormatReq request{0, MPRSRV_FormatCb};
    return MPRSRV_OTHER_Format(&request);
}

int32_t cmd_usb(int32_t argc, const char* const* argv) {
    MprsrvOtherUsbReq request{arg(argc, argv, 1, 0) == 1 ? 1u : 0u, nullptr};
    return MPRSRV_OTHER_Usb(&request);
}

int32_t cmd_repair(int32_t argc, const char* const* argv) {
    int32_t code = arg(argc, argv, 1, 0);
    if (has(argc, argv, 2)) {
        uint32_t value = static_cast<uint32_t>(arg(argc, argv, 2, 0));
        if (code == 1) {
            MPRSRV_MEDIA_DB_SetRecoveryStatus(value);
            return MPRSRV_SendRequest(0x780400A, nullptr, 0);
        }
        if (code == 5 || code == 6) {
            MPRSRV_MEDIA_DB_SetRepairActivePhases(static_cast<uint8_t>(value));
            return MPRSRV_SendRequest(code == 5 ? 0x7804006 : 0x7804007, nullptr, 0);
        }
        return 0;
    }
    switch (code) {
    case 2: return MPRSRV_SendRequest(0x780400B, nullptr, 0);
    case 3: return MPRSRV_SendRequest(0x7804008, nullptr, 0);
    case 4: return MPRSRV_SendRequest(0x7804009, nullptr, 0);
    case 7: return MPRSRV_SendRequest(0x780400E, nullptr, 0);
    case 8: return MPRSRV_SendRequest(0x780400D, nullptr, 0);
    default: return 0;
    }
}

// Reads the media database without output.
int32_t cmd_getinh(int32_t, const char* const*) {
    uint32_t out = 0;
    MPRSRV_MEDIA_DB_GetMoviePlayInhInfo(0, &out);
    return 0;
}
int32_t cmd_getmedia(int32_t, const char* const*) {
    uint32_t state = 0, kind = 0;
    MPRSRV_MEDIA_DB_GetMediaState(&state, &kind);
    return 0;
}
int32_t cmd_getremain(int32_t, const char* const*) {
    uint32_t seconds = 0;
    MPRSRV_MEDIA_DB_GetRepairTime(&seconds);
    return 0;
}

struct LevelName {
    const char* name;
    uint32_t level;
};
constexpr LevelName kLevels[] = {{"ZERO", 0},       {"TRACE", 1},       {"DEBUG", 2},      {"PRINT_ZERO", 3},
                                 {"PRINT_TRACE", 4}, {"PRINT_DEBUG", 5}, {"OUTPT_FILE", 6}};

int32_t cmd_dbgsetprt(int32_t argc, const char* const* argv) {
    int32_t level = arg(argc, argv, 1, -1);
    if (asks_usage(argc, argv) || level < 0 || level > 6) {
        std::printf("  Invalid param.\n");
        for (const LevelName& l : kLevels) std::printf("    [%-14s:%d]\n", l.name, static_cast<int>(l.level));
        return 0;
    }
    g_mprsrvCtrlParam.logLevel = static_cast<uint32_t>(level);
    if (level == 6) {
        int fd = posix::open("/test.txt", O_WRONLY | O_CREAT | O_APPEND);
        if (fd < 0) std::printf("Can't open file.\n");
        else posix::close(fd);
    }
    return 0;
}

const char* mount_state_name(uint32_t state) {
    switch (state) {
    case MPRSRV_MNTSTAT_NOMED: return "MPRSRV_MNTSTAT_NOMED";
    case MPRSRV_MNTSTAT_FSMNT: return "MPRSRV_MNTSTAT_FSMNT";
    case MPRSRV_MNTSTAT_MPRMNT: return "MPRSRV_MNTSTAT_MPRMNT";
    case MPRSRV_MNTSTAT_MPRLOAD: return "MPRSRV_MNTSTAT_MPRLOAD";
    case MPRSRV_MNTSTAT_INIT: return "MPRSRV_MNTSTAT_INIT";
    default: return "???";
    }
}

// The play category: its request, the current content and the play-list cache (with every
// cached date and content id when asked).
void dump_play(bool lists) {
    const MprsrvPlaySeqParam& p = g_mprsrvPlaySeqParam;
    std::printf("  ##MprPlayParam CommonInfo ##\n");
    std::printf("    contentId[0]         = 0x%X\n    pbSpeed              = %u\n    startOffset          = %u\n",
                p.contentId[0], p.pbSpeed, p.startOffset);
    std::printf("    bIsEndStart          = %u\n    bIsPlayOutValid      = %u\n    bContinuousFlag      = %u\n",
                p.bIsEndStart, p.bIsPlayOutValid, p.bContinuousFlag);
    std::printf("    playOutEntryId[0]    = %u, %u, %u\n", p.playOutEntryId[0].entryType, p.playOutEntryId[0].groupId,
                p.playOutEntryId[0].contentId);
    std::printf("    entryId[0]           = %u, %u, %u\n", p.entryId[0].entryType, p.entryId[0].groupId,
                p.entryId[0].contentId);
    std::printf("    accessPath[0]        = %s\n", p.accessPath[0]);
    MprsrvCurrentInfo c{};
    mprsrv_GetCurrentInfo(g_mprsrvMprCtrlParam.mmgrId, &c);
    std::printf("  ##MprPlayParam CurrentInfo##\n");
    std::printf("    Date                 = %u\n    ContentID            = 0x%X\n    CodecType            = 0x%X\n",
                c.Date, c.ContentID, c.CodecType);
    std::printf("    isValidDateSeqNo     = %u\n    dateSeqNumInMedia    = %d\n", c.isValidDateSeqNo,
                static_cast<int>(c.dateSeqNumInMedia));
    std::printf("    isValidContSeqNo     = %u\n    contSeqNoInDate      = %d\n", c.isValidContSeqNo,
                static_cast<int>(c.contSeqNoInDate));
    MprsrvMediaInfo m{};
    mprsrv_GetCacheMediaInfo(&m);
    MprsrvDateInfo d{};
    mprsrv_GetCacheDateInfo(&d);
    std::printf("  ##MprPlayParam CacheList##\n  (MediaInfo)\n");
    std::printf("    isValid              = %u\n    codecType            = 0x%X\n    dateNum              = %u\n",
                m.isValid, m.codecType, m.dateNum);
    std::printf("    totalContentsCount   = %u\n    contNumPrevList      = %u\n", m.totalContentsCount,
                m.contNumPrevList);
    std::printf("    dateListingStartIndex= %u\n    dateListingEndIndex  = %u\n", m.dateListingStartIndex,
                m.dateListingEndIndex);
    std::printf("  (DateInfo)\n");
    std::printf("    isValid              = %u\n    codecType            = 0x%X\n    targetDate           = %u\n",
                d.isValid, d.codecType, d.targetDate);
    std::printf("    contNumPrevDate      = %u\n    contNumInDate        = %u\n", d.contNumPrevDate, d.contNumInDate);
    std::printf("    contentsListingStartIndex = %u\n    contentsListingEndIndex   = %u\n",
                d.contentsListingStartIndex, d.contentsListingEndIndex);
    if (!lists) return;
    const MprsrvDateList* dates = mprsrv_GetCacheDateList();
    if (m.isValid != 0) {
        for (uint32_t i = 0; i <= m.dateListingEndIndex - m.dateListingStartIndex && i < MPRSRV_DATE_LIST_MAX; ++i) {
            std::printf("    date             [%d]          = %d\n", static_cast<int>(i), static_cast<int>(dates->date[i]));
            std::printf("    contentsCountList[%d]          = %d\n", static_cast<int>(i),
                        static_cast<int>(dates->contentsCountList[i]));
        }
    }
    if (d.isValid != 0) {
        const uint32_t* ids = mprsrv_GetCacheContentsList();
        for (uint32_t i = 0; i <= d.contentsListingEndIndex - d.contentsListingStartIndex && i < MPRSRV_CONTENTS_LIST_MAX;
             ++i) {
            std::printf("    contentsId[%d]                 = 0x%X\n", static_cast<int>(i), ids[i]);
        }
    }
}

int32_t cmd_dbgdspinf(int32_t argc, const char* const* argv) {
    if (asks_usage(argc, argv)) {
        std::printf("  [OVERALL :%d]\n  [TEST    :%d]\n  [PREPARE :%d]\n  [REC     :%d]\n  [PLAY    :%d]\n"
                    "  [OTHER   :%d]\n",
                    0, 1, 2, 3, 4, 5);
        return 0;
    }
    int32_t category = arg(argc, argv, 1, 0);
    if (category < 0 || category >= 6) {
        std::printf("  !!!Invalid Param. Used default value.!!!\n");
        category = 0;
    }
    const MprsrvTc& tc = g_mprsrvTc;
    if (category == 0) {
        std::printf("  ##TimeChart##\n");
        std::printf("    appTcNo        = %u\n    svcTcNo        = %u\n    tcStat         = %u\n", tc.appTcNo,
                    tc.svcTcNo, tc.tcStat);
        std::printf("    tcCmdStat      = %u\n    currentMode    = %u\n    finalMode      = %u\n", tc.tcCmdStat,
                    tc.currentMode, tc.finalMode);
        std::printf("    asyncNextMode  = %u\n", tc.asyncNextMode);
        std::printf("  ##Ctrlparam##\n");
        const MprsrvTcCtrlParam& c = tc.ctrlParam;
        std::printf("    skipFlag       = %u\n    tcCmdWaitEvent = 0x%X\n    transingFlag   = %u\n", c.skipFlag,
                    c.tcCmdWaitEvent, c.transingFlag);
        std::printf("    isTcOn         = %u\n    execTcNo       = %u\n    cancelFlag     = %u\n", c.isTcOn,
                    c.execTcNo, c.cancelFlag);
        std::printf("    category       = %u\n", tc.category);
        std::printf("  ##MprCtrlparam##\n    mmgrId         = 0x%X\n", g_mprsrvMprCtrlParam.mmgrId);
        std::printf("  ##Internal Data (OverAll)##\n    g_mprsrvIntData.codecType  = 0x%X\n", g_mprsrvIntData.codecType);
    } else if (category == 2) {
        std::printf("  ##MprPrepareParam##\n    g_mprsrvMntStat   = %s\n", mount_state_name(g_mprsrvMntStat));
    } else if (category == 4) {
        dump_play(arg(argc, argv, 2, 0) == 1);
    }
    return 0;
}

// index 0-100 one switch, 101 every one.
int32_t cmd_stubset(int32_t argc, const char* const* argv) {
    int32_t index = arg(argc, argv, 1, -1);
    uint32_t value = static_cast<uint32_t>(arg(argc, argv, 2, 0));
    if (index < 0 || index > static_cast<int32_t>(MPRSRV_WRAPPER_COUNT)) {
        std::printf("  stubset,[index 0-100, 101 all],[value]\n");
        return 0;
    }
    if (index == static_cast<int32_t>(MPRSRV_WRAPPER_COUNT)) {
        for (uint32_t& word : g_mprsrvWrapperStub) word = value;
    } else {
        g_mprsrvWrapperStub[index] = value;
    }
    return 0;
}

int32_t cmd_cbdbg(int32_t, const char* const*) {
    MPRSRV_SetCallbackFunc(nullptr);
    return 0;
}

const Command kCommands[] = {
    {"help", cmd_help, "  help"},
    {"setctg", cmd_setctg, "  setctg,[category]"},
    {"ppnoti", cmd_ppnoti, "  ppnoti,[OUT:0/IN:1]"},
    {"ppdet", cmd_ppdet, "  ppdet,[OUT:0/IN:1]"},
    {"ppreld", cmd_unsupported, "  ppreld"},
    {"recstart", cmd_recstart, "  recstart"},
    {"recstop", cmd_recstop, "  recstop[,1]"},
    {"setreccdc", cmd_setreccdc, "  setreccdc,[codec]"},
    {"setrecqlty", cmd_setrecqlty, "  setrecqlty,[quality]"},
    {"setrecdef", cmd_setrecdef, "  setrecdef,[definition]"},
    {"setmp4", cmd_setmp4, "  setmp4,[n]"},
    {"setaudio", cmd_setaudio, "  setaudio,[audio codec]"},
    {"idxtype", cmd_idxtype, "  idxtype,[index type]"},
    {"dispmovieprm", cmd_nothing, "  dispmovieprm"},
    {"plsetcdc", cmd_setcodec, "  plsetcdc,[codec type]"},
    {"plenter", cmd_plenter, "  plenter"},
    {"plexit", cmd_plexit, "  plexit"},
    {"plmpb", cmd_plmpb, "  plmpb,[contentId],[pbSpeed],..."},
    {"plstp", cmd_plstp, "  plstp"},
    {"plchgspd", cmd_plchgspd, "  plchgspd,[speed]"},
    {"plrdychg", cmd_plrdychg, "  plrdychg"},
    {"plgetcntinf2", cmd_plgetcntinf2, "  plgetcntinf2,[contentId]"},
    {"eddel", cmd_eddel, "  eddel,[unit],[date]"},
    {"edcandel", cmd_edcandel, "  edcandel"},
    {"edprtct", cmd_edprtct, "  edprtct,[unit],[date],[kind]"},
    {"edcanprtct", cmd_edcanprtct, "  edcanprtct"},
    {"initclist", cmd_initclist, "  initclist"},
    {"addclist", cmd_addclist, "  addclist,[contentId],[kind]"},
    {"modclist", cmd_modclist, "  modclist,[contentId],[kind]"},
    {"rmclist", cmd_rmclist, "  rmclist,[contentId]"},
    {"srchclist", cmd_srchclist, "  srchclist,[contentId]"},
    {"showclist", cmd_showclist, "  showclist"},
    {"getclistnum", cmd_getclistnum, "  getclistnum"},
    {"getprgrs", cmd_getprgrs, "  getprgrs"},
    {"initcur", cmd_initcur, "  initcur"},
    {"getcurcnt", cmd_getcurcnt, "  getcurcnt"},
    {"setcurcnt", cmd_setcurcnt, "  setcurcnt,[offset]"},
    {"getcurdate", cmd_getcurdate, "  getcurdate"},
    {"setcurdate", cmd_setcurdate, "  setcurdate,[offset]"},
    {"getcntcount", cmd_getcntcount, "  getcntcount"},
    {"getccc", cmd_getccc, "  getccc,[codec type]"},
    {"getcntinf", cmd_getcntinf, "  getcntinf,[contentId]"},
    {"getcntinfa", cmd_getcntinfa, "  getcntinfa,[contentId]"},
    {"getdatecnt", cmd_getdatecnt, "  getdatecnt"},
    {"getdateinf", cmd_getdateinf, "  getdateinf,[offset]"},
    {"getobjno", cmd_getobjno, "  getobjno[,contentId][,count][,offset]"},
    {"getseqno", cmd_getseqno, "  getseqno,[date],[contentId]"},
    {"getcntid", cmd_getcntid, "  getcntid,[offset]"},
    {"setcdctyp", cmd_setcodec, "  setcdctyp,[codec type]"},
    {"getlastrec", cmd_getlastrec, "  getlastrec"},
    {"setcur", cmd_setcur, "  setcur,[contentId]"},
    {"fcurrd", cmd_fcurrd, "  fcurrd"},
    {"format", cmd_format, "  format"},
    {"usb", cmd_usb, "  usb,[0/1]"},
    {"repair", cmd_repair, "  repair,[code][,value]"},
    {"susres", cmd_susres, "  susres,[1/2/3/other]"},
    {"getinh", cmd_getinh, "  getinh"},
    {"getmedia", cmd_getmedia, "  getmedia"},
    {"getremain", cmd_getremain, "  getremain"},
    {"offmediarmv", cmd_nothing, "  offmediarmv"},
    {"dbgsetprt", cmd_dbgsetprt, "  dbgsetprt,[level]"},
    {"dbgdspinf", cmd_dbgdspinf, "  dbgdspinf,[category][,1]"},
    {"stubset", cmd_stubset, "  stubset,[index],[value]"},
    {"stubdisp", cmd_nothing, "  stubdisp"},
    {"regcnt", cmd_unsupported, "  regcnt"},
    {"cbdbg", cmd_cbdbg, "  cbdbg"},
    {"", nullptr, ""},
};

// Walks to the end row: the monitor framework presents the table.
int32_t cmd_help(int32_t argc, const char* const*) {
    const Command* c = kCommands;
    while (c->handler != nullptr) ++c;
    return argc;
}

}  // namespace

int32_t MPRSRV_DbgMenu(int32_t argc, const char* const* argv) {
    if (argc >= 1 && argv != nullptr && argv[0] != nullptr) {
        for (const Command* c = kCommands; c->handler != nullptr; ++c) {
            if (std::strcmp(c->name, argv[0]) == 0) return c->handler(argc, argv);
        }
    }
    return cmd_help(argc, argv);
}
