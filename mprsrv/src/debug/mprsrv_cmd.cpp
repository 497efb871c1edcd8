// The media play/record server's commands on the test FIFO ("testcmd mprsrv COMMAND,ARG,..."):
// each calls the server's public operations, lists, media database or progress figures with
// its arguments (decimal; a first argument "?" prints the command's usage where it has one)
// and prints what it got. They add no behaviour of their own beyond defaults and output.
#include <fcntl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "mprsrv/src/cmn/mprsrv.h"
#include "mprsrv/src/cmn/mprsrv_api.h"
#include "mprsrv/src/cmn/mprsrv_api.h"
#include "mprsrv/src/cmn/mprsrv_log.h"
#include "mprsrv/src/cmn/mprsrv_tc.h"
#include "mprsrv/src/mediadb/mprsrv_mediadb.h"
#include "mprsrv/src/pbinfo/mprsrv_pbinfo.h"
#include "mprsrv/src/play/mprsrv_clist.h"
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

int32_t app_do_nothing(const MprsrvAppMsg*) { return 0; }
int32_t app_test_callback(const MprsrvAppMsg* record) {
    if (record != nullptr) std::printf("  [TestCb] event = 0x%X, length = %u\n", record->event_id, record->length);
    return 0;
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
    MPRSRV_SetCallbackFunc(app_do_nothing);
    return MPRSRV_SendRequest(0x7204004, nullptr, 0);
}
int32_t cmd_recstop(int32_t argc, const char* const* argv) {
    if (arg(argc, argv, 1, 0) == 1) {
        MPRSRV_SetCallbackFunc(app_test_callback);
        return MPRSRV_SendRequest(0x7204007, nullptr, 0);
    }
    MPRSRV_SetCallbackFunc(app_do_nothing);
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
        if (code == 1) {
            MPRSRV_MEDIA_DB_SetRecoveryStatus(static_cast<uint32_t>(arg(argc, argv, 2, 0)));
            return MPRSRV_SendRequest(0x780400A, nullptr, 0);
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
        std::printf("  ##Internal Data (OverAll)##\n    g_mprsrvIntData.codecType  = 0x%X\n", g_stRecParam.codecType);
    } else if (category == 2) {
        std::printf("  ##MprPrepareParam##\n    g_mprsrvMntStat   = %s\n", mount_state_name(g_mprsrvMntStat));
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
    {"dispmovieprm", cmd_nothing, "  dispmovieprm"},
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
    {"getcurdate", cmd_getcurdate, "  getcurdate"},
    {"getccc", cmd_getccc, "  getccc,[codec type]"},
    {"getcntinf", cmd_getcntinf, "  getcntinf,[contentId]"},
    {"format", cmd_format, "  format"},
    {"usb", cmd_usb, "  usb,[0/1]"},
    {"repair", cmd_repair, "  repair,[code][,value]"},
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
