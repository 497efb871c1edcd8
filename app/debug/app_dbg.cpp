// The application's serial debug monitor: its command tables, the notifications it injects
// as other modules would report them, its state dumps and the event-log decoder. Reached
// from the test FIFO ("app", "apprec"); runs in the draw-server test task.
#include "app/debug/app_dbg.h"

#include <fcntl.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/core/app/app.h"
#include "app/core/app/app_evth.h"
#include "app/core/app/app_status.h"
#include "app/core/app/app_view.h"
#include "app/core/app_log.h"
#include "app/evnt/evnt_mgr.h"
#include "app/extif/extif_ops.h"
#include "app/sys/sys_dbg.h"
#include "app/sys/sys_rl.h"
#include "app/sys/sys_rtc.h"
#include "app/ui/dlg.h"
#include "app/ui/draw_osd.h"
#include "app/ui/play/play.h"
#include "app/ui/rec/rec.h"
#include "fs/file_ctrl/file_ctrl.h"
#include "platform/posix/posix.h"

namespace {

constexpr size_t kLineMax = 255;

struct Row {
    const char* name;
    SysDbgMenuHandler handler;
    const char* help;
};

template <size_t N>
int32_t help_of(const Row (&rows)[N]) {
    SYS_DbgPrint("\n*** Help ***\n");
    for (const Row& row : rows) std::printf("%s\t:\t%s\n", row.name, row.help);
    return 0;
}

template <size_t N>
const Row* find(const Row (&rows)[N], const char* name) {
    if (name == nullptr) return nullptr;
    for (const Row& row : rows) {
        if (std::strcmp(row.name, name) == 0) return &row;
    }
    return nullptr;
}

// A number word of the console: hexadecimal after "0x", else decimal (a sign allowed), the
// whole word and within 32 bits; false for anything else, leaving *value alone.
bool app_dbg_ParseNumber(const char* text, int32_t* value) {
    if (text == nullptr || value == nullptr) return false;
    bool hex = text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const char* digits = hex ? text + 2 : text;
    if (*digits == '\0' || (hex && !std::isxdigit(static_cast<unsigned char>(*digits)))) return false;
    char* end = nullptr;
    errno = 0;
    long long number = std::strtoll(digits, &end, hex ? 16 : 10);
    if (errno != 0 || *end != '\0' || number < INT32_MIN || number > static_cast<long long>(UINT32_MAX)) return false;
    *value = static_cast<int32_t>(static_cast<uint32_t>(number));
    return true;
}

// The console's answer to a command word it cannot use: a missing, unknown or non-number
// argument. Nothing else happens.
int32_t param_error(const char* command) {
    std::printf("%s param error!!\n", command);
    return 0;
}

// The number in argv[1], when the command has one; a number that must fit a byte.
bool number_argument(int32_t argc, const char* const* argv, int32_t* value) {
    return argc >= 2 && app_dbg_ParseNumber(argv[1], value);
}
bool byte_argument(const char* text, uint8_t* value) {
    int32_t number = 0;
    if (!app_dbg_ParseNumber(text, &number) || number < 0 || number > 0xFF) return false;
    *value = static_cast<uint8_t>(number);
    return true;
}

bool same(const char* a, const char* b) { return a != nullptr && std::strcmp(a, b) == 0; }

// A notification as another module would deliver it: {source, code, payload}.
void inject(uint16_t source, uint16_t code, const uint8_t* payload, size_t length) {
    uint8_t event[EVNT_MGR_MSG_SIZE] = {};
    std::memcpy(event, &source, 2);
    std::memcpy(event + 2, &code, 2);
    if (payload != nullptr) std::memcpy(event + 4, payload, length < 24 ? length : 24);
    APP_SendEventNotifyCb(event);
}

int32_t banner(const char* version, const char* table) {
    SYS_DbgPrint(": RS-232C Serial Debug Monitor Ver ");
    SYS_DbgPrint("0.02");
    if (version != nullptr) SYS_DbgPrint(version);
    SYS_DbgPrint(table);
    return 0;
}

int32_t cmd_exit(int32_t, const char* const*) {
    SYS_DbgExit();
    return 0;
}

// ---- cmn table --------------------------------------------------------------------------------

int32_t cmn_help(int32_t, const char* const*);
int32_t cmn_ver(int32_t, const char* const*) {
    return banner(": cmn version 1.0 \n", ": Current Command Table = APP Cmn Table \n");
}

int32_t cmn_battery(int32_t argc, const char* const* argv) {
    uint8_t report[5];
    if (argc < 6) return param_error(argv[0]);
    for (int32_t i = 0; i < 5; ++i) {
        if (!byte_argument(argv[1 + i], &report[i])) return param_error(argv[0]);
    }
    inject(0, EVNT_CODE_BATTERY, report, sizeof report);
    return 0;
}

int32_t cmn_thermal(int32_t argc, const char* const* argv) {
    uint32_t code = 0;
    const char* what = argc > 1 ? argv[1] : nullptr;
    const char* how = argc > 2 ? argv[2] : nullptr;
    if (same(what, "off")) code = 3;
    else if (same(what, "warning")) code = same(how, "on") ? 4 : same(how, "off") ? 6 : 0;
    else if (same(what, "aging")) code = same(how, "on") ? 5 : same(how, "off") ? 7 : 0;
    uint8_t payload[4];
    std::memcpy(payload, &code, 4);
    inject(0, EVNT_CODE_THERMAL, payload, sizeof payload);
    return 0;
}

// "in" sets, "out" clears; -1 for any other word.
int32_t in_out(const char* word) { return same(word, "in") ? 1 : same(word, "out") ? 0 : -1; }

int32_t cmn_disp(int32_t argc, const char* const* argv) {
    const char* a = argc > 1 ? argv[1] : nullptr;
    const char* b = argc > 2 ? argv[2] : nullptr;
    const char* c = argc > 3 ? argv[3] : nullptr;
    if (same(a, "musk")) {
        uint32_t code = same(b, "cmn") ? 0x80000039u : same(b, "ovf") ? 0x8000007Fu : same(b, "lv") ? 0x80000079u : 0;
        if (code == 0) return param_error(argv[0]);
        APP_SetScreenCode(code);
    } else if (same(a, "off")) {
        uint32_t bit = same(b, "capt") ? 0x1 : same(b, "eye") ? 0x2 : same(b, "usb") ? 0x8 : same(b, "unk") ? 0x80000000u : 0;
        if (bit == 0 || in_out(c) < 0) return param_error(argv[0]);
        APP_SetScreenStateBit(bit, static_cast<uint8_t>(in_out(c)));
    } else if (same(a, "on-f")) {
        if (in_out(b) < 0) return param_error(argv[0]);
        APP_SetScreenFlagEx(1, static_cast<uint8_t>(in_out(b)));
    } else if (same(a, "off-f")) {
        if (same(b, "all-out")) {
            APP_SetScreenStateBit(APP_GetScreenStateBits(), 0);
            APP_SetScreenFlagEx(0xFFFFFFFFu, 0);
        } else {
            uint32_t bit = same(b, "hdmi") ? 1 : same(b, "lv") ? 2 : 0;
            if (bit == 0 || in_out(c) < 0) return param_error(argv[0]);
            APP_SetDisplayBit(bit, static_cast<uint8_t>(in_out(c)));
        }
    } else if (same(a, "info")) {
        std::printf("off_factor_en        : 0x%08x\n", APP_GetScreenStateBits());
        std::printf("screen_code          : 0x%08x\n", APP_GetScreenCode());
        std::printf("display_bits         : 0x%08x\n", APP_GetDisplayBits());
        std::printf("DisplaySignal        : 0x%08x\n", static_cast<uint32_t>(APP_GetOutputSignalType()));
    } else {
        return param_error(argv[0]);
    }
    return 0;
}

int32_t cmn_log(int32_t argc, const char* const* argv) {
    uint8_t level = 0;
    if (argc < 2 || !byte_argument(argv[1], &level)) return param_error(argv[0]);
    APP_LogSetLevel(level);
    return 0;
}

// Dumps through the debug print hook, which shows nothing in this system.
int32_t dump_view(int32_t, const char* const*) {
    char line[64];
    std::snprintf(line, sizeof line, "view flags = 0x%02x\n", view_GetFlags());
    SYS_DbgPrint(line);
    return 0;
}

int32_t cmn_timer(int32_t, const char* const*) {
    std::printf("s_TIMER_RESULT_FLG = %d\n", app_GetTimerResultFlag());
    std::printf("s_TIMER_FLG = %d\n", app_GetTimerFlag());
    return 0;
}

int32_t cmn_set_tim_flg(int32_t argc, const char* const* argv) {
    int32_t flag = 0;
    if (!number_argument(argc, argv, &flag)) return param_error(argv[0]);
    int32_t old = app_GetTimerResultFlag();
    app_SetTimerResultFlag(flag);
    std::printf("s_TIMER_RESULT_FLG = %d -> %d\n", old, app_GetTimerResultFlag());
    return 0;
}

int32_t cmn_check_timer(int32_t, const char* const*) {
    uint8_t number = 0;
    uint32_t remain = 0;
    uint8_t result = app_GetTimerRemain(&number, &remain);
    std::printf("GetTimer result = %d\n", result);
    std::printf("timerID         = %d\n", number);
    std::printf("remain          = %d\n", static_cast<int>(remain));
    return 0;
}

int32_t dump_push(int32_t, const char* const*) {
    char line[64];
    std::snprintf(line, sizeof line, "push-pop count = %d\n", view_GetScenarioDepth());
    SYS_DbgPrint(line);
    return 0;
}

const Row kCmnRows[] = {
    {"ver", cmn_ver, "Display current version."},      {"help", cmn_help, "Show this help."},
    {"battery", cmn_battery, "Battery Notify"},         {"thermal", cmn_thermal, "Thermal Notify"},
    {"disp", cmn_disp, "Display Factor"},               {"log", cmn_log, "Debug Log Level"},
    {"view", dump_view, "View Status"},                 {"timer", cmn_timer, "Timer Flag"},
    {"setTimFlg", cmn_set_tim_flg, "Set Timer Flag"},   {"checkTimer", cmn_check_timer, "Check Timer"},
    {"push", dump_push, "Push Pop Count"},              {"exit", cmd_exit, "Go to Top Menu."},
};
static_assert(sizeof kCmnRows / sizeof kCmnRows[0] == 12, "the cmn table has 12 rows");
int32_t cmn_help(int32_t, const char* const*) { return help_of(kCmnRows); }

// ---- HDMI menu --------------------------------------------------------------------------------

int32_t hdmi_help(int32_t, const char* const*);
int32_t hdmi_in_out(int32_t argc, const char* const* argv) {
    if (argc < 2) {
        std::printf("Error! No Argument!!!\n");
        return 0;
    }
    uint8_t state = 0;
    if (same(argv[1], "in")) {
        state = 1;
        std::printf("HDMI IN!\n");
    } else if (same(argv[1], "out")) {
        std::printf("HDMI OUT!\n");
    } else {
        std::printf("NOT ACCEPT!!!\n");
        return 0;
    }
    inject(EVNT_MGR_MODULE_ID, EVNT_CODE_HDMI, &state, 1);
    return 0;
}

int32_t hdmi_sys_stby(int32_t, const char* const*) {
    inject(EVNT_MGR_MODULE_ID, EVNT_CODE_CEC_STANDBY, nullptr, 0);
    return 0;
}

struct KeyWord {
    const char* word;
    uint8_t code;
    uint8_t repeat;
    const char* text;
};

const KeyWord kCecKeys[] = {
    {"select", 2, 0, "SELECT"},         {"up", 3, 0, "UP"},
    {"down", 4, 0, "DOWN"},             {"left", 5, 0, "LEFT"},
    {"right", 6, 0, "RIGHT"},           {"r_menu", 7, 0, "R_MENU"},
    {"s_menu", 8, 0, "S_MENU"},         {"c_menu", 9, 0, "C_MENU"},
    {"exit", 10, 0, "EXIT"},            {"clear", 11, 0, "CLEAR"},
    {"play", 12, 0, "PLAY"},            {"stop", 13, 0, "STOP"},
    {"pause", 14, 0, "PAUSE"},          {"rewind", 15, 0, "REWIND"},
    {"f_forward", 16, 0, "F_FORWARD"},  {"forward", 17, 0, "FORWARD"},
    {"backward", 18, 0, "BACKWARD"},    {"deck_skip_fw", 19, 0, "DECK_SKIP_FW"},
    {"deck_skip_rr", 20, 0, "DECK_SKIP_RR"}, {"deck_stop", 21, 0, "DECK_STOP"},
    {"p_forward", 22, 0, "P_FORWARD"},  {"p_still", 23, 0, "P_STILL"},
    {"up_rep", 3, 1, "UP_REP"},         {"down_rep", 4, 1, "DOWN_REP"},
    {"left_rep", 5, 1, "LEFT_REP"},     {"right_rep", 6, 1, "RIGHT_REP"},
};

const KeyWord kRemoteKeys[] = {
    {"rel", 1, 0, "RELEASE"},        {"2srel", 2, 0, "2SEC_RELEASE"},   {"disp", 3, 0, "DISP"},
    {"hist", 4, 0, "HISTOGRAM"},     {"index", 5, 0, "INDEX"},          {"roll", 6, 0, "ROLL"},
    {"play", 7, 0, "PLAY"},          {"ss", 8, 0, "SLIDESHOW"},         {"zoomin", 9, 0, "ZOOMIN"},
    {"zoomout", 16, 0, "ZOOMOUT"},   {"menu", 17, 0, "MENU"},           {"del", 18, 0, "DELETE"},
    {"center", 19, 0, "CENTER"},     {"up", 20, 0, "UP"},               {"down", 21, 0, "DOWN"},
    {"left", 22, 0, "LEFT"},         {"right", 23, 0, "RIGHT"},         {"print", 24, 0, "PRINT"},
    {"zoomin_rep", 9, 1, "ZOOMIN_REP"}, {"zoomout_rep", 16, 1, "ZOOMOUT_REP"}, {"up_rep", 20, 1, "UP_REP"},
    {"down_rep", 21, 1, "DOWN_REP"}, {"left_rep", 22, 1, "LEFT_REP"},   {"right_rep", 23, 1, "RIGHT_REP"},
};

template <size_t N>
int32_t inject_key(const KeyWord (&keys)[N], uint16_t code, const char* prefix, int32_t argc, const char* const* argv) {
    if (argc < 2) return param_error(argv[0]);
    for (const KeyWord& k : keys) {
        if (!same(argv[1], k.word)) continue;
        std::printf("%s%s!\n", prefix, k.text);
        uint8_t payload[3] = {k.code, 1, k.repeat};
        inject(EVNT_MGR_MODULE_ID, code, payload, sizeof payload);
        return 0;
    }
    return param_error(argv[0]);
}

int32_t hdmi_cec(int32_t argc, const char* const* argv) {
    return inject_key(kCecKeys, EVNT_CODE_CEC_REMOCON, "CEC_RMCN_", argc, argv);
}
int32_t hdmi_wr(int32_t argc, const char* const* argv) {
    return inject_key(kRemoteKeys, EVNT_CODE_REMOCON, "WIRELESS_RMCN_", argc, argv);
}

const Row kHdmiRows[] = {
    {"hdmi", hdmi_in_out, "HDMI in or out"},        {"sys_stby", hdmi_sys_stby, "CEC System Standby"},
    {"cec", hdmi_cec, "CEC Remote Control"},        {"wr", hdmi_wr, "Wireless Remote Control"},
    {"help", hdmi_help, "Show this help."},         {"exit", cmd_exit, "Go to Top Menu."},
};
int32_t hdmi_help(int32_t, const char* const*) { return help_of(kHdmiRows); }

// ---- rec table ------------------------------------------------------------------------------------

int32_t rec_help(int32_t, const char* const*);
int32_t rec_ver(int32_t, const char* const*) {
    return banner(": rec version 1.0 \n", ": Current Command Table = APP Rec Table (^.^)\n");
}

int32_t rec_cam_info(int32_t, const char* const*) {
    uint8_t head[APP_REC_INFO_PART_SIZE] = {};
    uint8_t tail[APP_REC_INFO_PART_SIZE] = {};
    APP_CopyRecInfoHead(head);
    APP_CopyRecInfoTail(tail);
    std::printf("RecCam INFO\n");
    for (uint8_t b : head) std::printf("%02X", b);
    std::printf("\n");
    for (uint8_t b : tail) std::printf("%02X", b);
    std::printf("\n");
    return 0;
}

int32_t rec_mdl(int32_t, const char* const*) {
    std::printf("RecMode = %d\n", app_Rec_GetRecMode());
    return 0;
}

void release_lock(uint16_t reason, uint8_t on) {
    uint8_t payload[3] = {static_cast<uint8_t>(reason), static_cast<uint8_t>(reason >> 8), on};
    inject(EVNT_MGR_MODULE_ID, 0x704F, payload, sizeof payload);
}

int32_t rec_rl(int32_t argc, const char* const* argv) {
    struct Reason {
        const char* word;
        uint16_t bit;
        const char* text;
    };
    static const Reason kReasons[] = {
        {"rec", 0x1, "REC"},               {"card", 0x2, "NO CARD"},           {"lens", 0x4, "NO LENS"},
        {"app_err", 0x8, "APP ERROR"},     {"sync_stg", 0x10, "SYNC SETTING"}, {"remote", 0x20, "REMOTE"},
        {"usb", 0x40, "USB"},              {"mount", 0x80, "MOUNT"},           {"dcfno_full", 0x100, "DCF NO FULL"},
        {"media_full", 0x200, "MEDIA FULL"}, {"cover", 0x400, "COVER OPEN"},   {"media_pro", 0x800, "MEDIA PROTECT"},
        {"media_err", 0x1000, "MEDIA ERROR"}, {"lv_chg", 0x2000, "LV CHANGE"}, {"sys_err", 0x4000, "SYSTEM ERROR"},
    };
    if (argc < 2) return param_error(argv[0]);
    if (same(argv[1], "off")) {
        std::printf("Release Lock OFF!\n");
        release_lock(0x4, 0);
        return 0;
    }
    for (const Reason& r : kReasons) {
        if (!same(argv[1], r.word)) continue;
        std::printf("Release Lock %s!\n", r.text);
        release_lock(r.bit, 1);
        return 0;
    }
    return param_error(argv[0]);
}

int32_t rec_rl_lens(int32_t, const char* const*) {
    release_lock(0x4, 1);
    return 0;
}
int32_t rec_rl_off(int32_t, const char* const*) {
    release_lock(0x4, 0);
    return 0;
}

int32_t rec_fc(int32_t argc, const char* const* argv) {
    if (argc < 2) return param_error(argv[0]);
    static const char* const kLevels[] = {"fn1", "fn2", "fn3", "fn4", "fn5", "fn6"};
    for (int32_t i = 0; i < 6; ++i) {
        if (same(argv[1], kLevels[i])) {
            std::printf("DRAW_RECLVN_FN_DIAL_FLASH_MC_%d_FLASH_CHARGE!\n", i + 1);
            return 0;
        }
    }
    return param_error(argv[0]);
}

int32_t rec_fc_all(int32_t argc, const char* const* argv) {
    if (argc < 2) return param_error(argv[0]);
    if (same(argv[1], "on")) std::printf("FLASH_CHARGE ALL ON!\n");
    else if (same(argv[1], "off")) std::printf("FLASH_CHARGE ALL OFF!\n");
    else if (same(argv[1], "anime")) std::printf("FLASH_CHARGE ALL ANIME!\n");
    else return param_error(argv[0]);
    return 0;
}

int32_t completion(int32_t argc, const char* const* argv, uint16_t code, const char* name) {
    // The capture reports its 32-bit result here: a non-zero word is a failed capture.
    int32_t value = 0;
    if (!number_argument(argc, argv, &value)) return param_error(name);
    uint8_t payload[4];
    std::memcpy(payload, &value, sizeof payload);
    inject(EVNT_MGR_MODULE_ID, code, payload, sizeof payload);
    return 0;
}
int32_t rec_sweep(int32_t argc, const char* const* argv) { return completion(argc, argv, 0x8028, "set_SweepComp"); }
int32_t rec_stitch(int32_t argc, const char* const* argv) { return completion(argc, argv, 0x8029, "set_StitchComp"); }

const Row kRecRows[] = {
    {"ver", rec_ver, "Display current version."},    {"help", rec_help, "Show this help."},
    {"cam_info", rec_cam_info, "RecCam INFO"},       {"mdl", rec_mdl, "Rec Model"},
    {"rl", rec_rl, "Release Lock"},                  {"rl_lens", rec_rl_lens, "Release Lock Lens"},
    {"rl_off", rec_rl_off, "Release Lock Off"},      {"fc", rec_fc, "Flash Charge Icon"},
    {"fc_all", rec_fc_all, "Flash Charge All Icons"}, {"sweep", rec_sweep, "Sweep Complete"},
    {"stitch", rec_stitch, "Stitch Complete"},       {"exit", cmd_exit, "Go to Top Menu."},
};
static_assert(sizeof kRecRows / sizeof kRecRows[0] == 12, "the rec table has 12 rows");
int32_t rec_help(int32_t, const char* const*) { return help_of(kRecRows); }

// ---- play table ------------------------------------------------------------------------------------

int32_t play_help(int32_t, const char* const*);
int32_t play_ver(int32_t, const char* const*) {
    return banner(": play version 1.3 \n", ": Current Command Table = APP Play Table (^.^)\n");
}

int32_t play_dump(int32_t, const char* const* argv) {
    std::printf("%s : play state %d\n", argv[0], evth_GetNowState(APP_TYPE_PLAY));
    // The medium the playback information last loaded, and the core's answer over it.
    const PlayMediaInfo* media = play_GetMediaInfo();
    std::printf("%s : medium mount %u state 0x%x media info %d\n", argv[0], static_cast<unsigned>(media->mount),
                static_cast<unsigned>(media->status), APP_IsNoMediaInfo() ? 1 : 0);
    return 0;
}

int32_t zoom_help(int32_t, const char* const*);
const Row kZoomRows[] = {
    {"help", zoom_help, "Show this help."}, {"mdl", play_dump, "Zoom Model"},
    {"info", play_dump, "Zoom Info"},       {"layout", play_dump, "Zoom Layout"},
    {"exit", cmd_exit, "Go to Top Menu."},
};
int32_t zoom_help(int32_t, const char* const*) { return help_of(kZoomRows); }

// A sub-menu: the serial console switches to it; with more words the named row runs now.
template <size_t N>
int32_t sub_menu(const Row (&rows)[N], const char* banner_text, int32_t argc, const char* const* argv) {
    if (argc >= 2) {
        if (const Row* row = find(rows, argv[1])) return row->handler(argc - 1, argv + 1);
    }
    SYS_DbgSetMenu(rows);
    SYS_DbgPrint(banner_text);
    return help_of(rows);
}

int32_t play_zoom(int32_t argc, const char* const* argv) { return sub_menu(kZoomRows, "APP Play Zoom Menu.\n", argc, argv); }

// The selection screens' modes by their debug words, with the texts that confirm them.
struct SelModeWord {
    const char* word;
    uint32_t mode;
    const char* text;
};
const SelModeWord kSelModes[] = {
    {"del", PLAY_SEL_DELETE, "Change select mode Delete!\n"},
    {"pro", PLAY_SEL_PROTECT, "Change select mode Protect!\n"},
    {"dpof", PLAY_SEL_DPOF, "Change select mode Dpof!\n"},
    {"pict", PLAY_SEL_PRINT, "Change select mode Pict!\n"},
};

int32_t play_selmode(int32_t argc, const char* const* argv) {
    if (argc < 2) return param_error(argv[0]);
    for (const SelModeWord& m : kSelModes) {
        if (!same(argv[1], m.word)) continue;
        // A selection marks images from the current one: without a current object of the
        // file server there is nothing to select.
        uint32_t object = 0;
        if (FILE_CTRL_GetCurrentObjectID(1, &object) != 0 || object == 0 || evth_play_select_SetMode(m.mode) != 0) {
            std::printf("Please change CURRENT-OBJECT.\n");
            return 0;
        }
        std::printf("%s", m.text);
        return 0;
    }
    return param_error(argv[0]);
}

int32_t s_pano_flag = 0;
long s_pic_effect = 0;

int32_t play_panorama(int32_t argc, const char* const* argv) {
    if (!number_argument(argc, argv, &s_pano_flag)) return param_error(argv[0]);
    std::printf("app_play_chg_panorama\n");
    std::printf("panoFlg -> %d\n", s_pano_flag);
    return 0;
}
int32_t play_panofin(int32_t, const char* const*) {
    std::printf("app_play_scroll_fin\n");
    return 0;
}
int32_t play_picture(int32_t argc, const char* const* argv) {
    int32_t effect = 0;
    if (!number_argument(argc, argv, &effect)) return param_error(argv[0]);
    s_pic_effect = effect;
    std::printf("app_play_chg_picture\n");
    std::printf("picEffect -> %ld\n", s_pic_effect);
    return 0;
}

const Row kPlayRows[] = {
    {"ver", play_ver, "Display current version."}, {"help", play_help, "Show this help."},
    {"info", play_dump, "Play Info"},              {"idx_info", play_dump, "Index Info"},
    {"sss_info", play_dump, "Slideshow Info"},     {"mdl", play_dump, "Play Model"},
    {"obj", play_dump, "Play Object"},             {"hist", play_dump, "Histogram"},
    {"zoom", play_zoom, "Zoom Menu"},              {"selmode", play_selmode, "Select Mode"},
    {"panorama", play_panorama, "Panorama Flag"},  {"panofin", play_panofin, "Panorama Scroll Finish"},
    {"picture", play_picture, "Picture Effect"},   {"exit", cmd_exit, "Go to Top Menu."},
};
static_assert(sizeof kPlayRows / sizeof kPlayRows[0] == 14, "the play table has 14 rows");
int32_t play_help(int32_t, const char* const*) { return help_of(kPlayRows); }

// ---- the tables entered from the APP Menu Table ------------------------------------------------------

template <size_t N>
int32_t table_dispatch(const Row (&rows)[N], const char* name, int32_t argc, const char* const* argv) {
    if (argc < 2) {
        std::printf("%s param error!!", name);
        std::printf("\n");
        return 0;
    }
    const Row* row = find(rows, argv[1]);
    if (row == nullptr) return help_of(rows);
    return row->handler(argc - 1, argv + 1);
}

int32_t app_cmn(int32_t argc, const char* const* argv) { return table_dispatch(kCmnRows, "app_cmn_tbl", argc, argv); }
int32_t app_play(int32_t argc, const char* const* argv) { return table_dispatch(kPlayRows, "app_play_tbl", argc, argv); }
int32_t app_rec(int32_t argc, const char* const* argv) { return table_dispatch(kRecRows, "app_rec_tbl", argc, argv); }
int32_t app_hdmi(int32_t argc, const char* const* argv) { return sub_menu(kHdmiRows, "APP HDMI Menu.\n", argc, argv); }

int32_t app_help(int32_t, const char* const*);
int32_t app_ver(int32_t, const char* const*) { return banner(nullptr, ": Current Command Table = APP Menu Table \n"); }

int32_t dump_info(int32_t, const char* const*) {
    AppStatusDescriptor d = APP_GetStatusDescriptor();
    char line[96];
    std::snprintf(line, sizeof line, "status block %p size %u history %p size %u\n", d.block, d.size, d.history,
                  d.history_size);
    SYS_DbgPrint(line);
    return 0;
}

int32_t dump_event(int32_t, const char* const*) {
    const uint32_t* history = APP_DbgEventHistory();
    char line[48];
    for (int32_t i = 1; i < APP_EVENT_HISTORY_WORDS; ++i) {
        if (history[i] == 0) continue;
        std::snprintf(line, sizeof line, "[%4d] %u\n", i, history[i]);
        std::printf("%s", line);
    }
    return 0;
}

int32_t dump_postman(int32_t, const char* const*) {
    char line[48];
    std::snprintf(line, sizeof line, "rl factors = 0x%08x\n", SYS_RL_GetStatus());
    SYS_DbgPrint(line);
    return 0;
}

int32_t app_dds(int32_t argc, const char* const* argv) {
    if (argc != 9) {
        std::printf("error cmd: usage dds xx xx xx xx xx xx xx xx\n");
        return 0;
    }
    uint32_t words[2] = {};
    for (int32_t i = 0; i < 8; ++i) {
        char* end = nullptr;
        unsigned long byte = std::strtoul(argv[1 + i], &end, 16);
        if (argv[1 + i][0] == '\0' || *end != '\0' || byte > 0xFF) {
            std::printf("error cmd: usage dds xx xx xx xx xx xx xx xx\n");
            return 0;
        }
        words[i / 4] |= static_cast<uint32_t>(byte) << (8 * (3 - i % 4));
    }
    // Both words go the way DDS data from the companion goes, to the callback the DDS state
    // selects.
    EXTIF_DRAW_DdsData(words[0], words[1]);
    return 0;
}

int32_t app_dialog(int32_t argc, const char* const* argv) {
    int32_t n = 0;
    // Past the fixed test dialogs the number is a dialog id itself: 16 bits.
    if (!number_argument(argc, argv, &n) || n < 0 || n > 0xFFFF) return param_error(argv[0]);
    SysRtcDateTime now{};
    SYS_RTC_GetDateTime(&now);
    uint16_t id = 0;
    switch (n) {
        case 0: id = 3328; dlg_DrawReq_FnGuide(id); break;
        case 1: {
            id = 282;
            const uint16_t counts[2] = {123, 456};
            dlg_DrawReq_MediaRemain(id, counts);
            break;
        }
        case 2: id = DLG_ID_ONE_DELL; dlg_DrawReq_OneDell(2); break;
        case 3: id = 1536; dlg_DrawReq_ProgBar(id, 50); break;
        case 4: id = DLG_ID_TIME; dlg_DrawReq_Time(&now); break;
        case 5: {
            id = 1804;
            DlgVersion version{{11, 22, 33, 44}};
            dlg_DrawReq_Version(id, &version);
            break;
        }
        case 6: {
            id = 1028;
            DlgFolder folder{100, 1, "100VXDCF"};
            dlg_DrawReq_Folder(id, &folder);
            break;
        }
        default: id = static_cast<uint16_t>(n); dlg_DrawRequest(id, 2725); break;
    }
    std::printf("`DBG_DLG ID%d\n", id);
    return 0;
}

uint32_t swap16(uint32_t v) { return ((v & 0xFF) << 8) | ((v >> 8) & 0xFF); }
uint32_t swap32(uint32_t v) {
    return ((v & 0xFF) << 24) | ((v & 0xFF00) << 8) | ((v >> 8) & 0xFF00) | ((v >> 24) & 0xFF);
}

// A text token of a trace record as its text; a token of another process's log shows as
// its number.
const char* log_text(uint32_t token, char (&unknown)[16]) {
    if (const char* text = APP_LogTextOf(token)) return text;
    std::snprintf(unknown, sizeof unknown, "<%08x>", token);
    return unknown;
}

void decode_line(const char* text) {
    unsigned long f[7] = {};
    if (std::sscanf(text, "%8lx%8lx%2lx%4lx%8lx%8lx%8lx", &f[0], &f[1], &f[2], &f[3], &f[4], &f[5], &f[6]) != 7) return;
    uint32_t kind = swap16(static_cast<uint32_t>(f[3]));
    uint32_t mark = swap32(static_cast<uint32_t>(f[4]));
    auto number = static_cast<int>(swap32(static_cast<uint32_t>(f[5])));
    uint32_t name_token = swap32(static_cast<uint32_t>(f[6]));
    const char* tag = kind == 10 ? "[MENU]" : kind == 14 ? "[STG]" : nullptr;
    if (tag == nullptr) return;
    char unknown_name[16], unknown_text[16];
    const char* name = log_text(name_token, unknown_name);
    if (mark == 0x10000) {
        std::printf("%s >>%s(): %d\n", tag, name, number);
    } else if (mark == 0x20000) {
        std::printf("%s <<%s(): %d\n", tag, name, number);
    } else {
        const char* message = log_text(mark, unknown_text);
        size_t length = std::strlen(message);
        std::printf("%s %s(): %d: %s%s", tag, name, number, message, length > 0 && message[length - 1] == '\n' ? "" : "\n");
    }
}

int32_t app_decodelog(int32_t, const char* const*) {
    int fd = posix::open("eventlog.dat", O_RDONLY);
    if (fd < 0) {
        std::printf("OPEN ERROR: eventlog.dat\n");
        fd = posix::open("/dev/blog_event", O_RDONLY);
        if (fd < 0) return 0;
    }
    // Lines of up to kLineMax characters: the rest of a longer one is read as the next line.
    char line[kLineMax + 1];
    size_t used = 0;
    char c = 0;
    for (;;) {
        ssize_t n = posix::read(fd, &c, 1);
        bool end = n <= 0;
        if (!end && c != '\n' && used < kLineMax) {
            line[used++] = c;
            continue;
        }
        line[used] = '\0';
        if (used > 0) decode_line(line);
        used = 0;
        if (end) break;
        if (c != '\n') line[used++] = c;  // the first character of the rest
    }
    posix::close(fd);
    return 0;
}

const Row kAppRows[] = {
    {"ver", app_ver, "Display current version."}, {"help", app_help, "Show this help."},
    {"info", dump_info, "APP Status Info"},       {"rec", app_rec, "APP Rec Table"},
    {"play", app_play, "APP Play Table"},         {"dds", app_dds, "DDS Data"},
    {"cmn", app_cmn, "APP Cmn Table"},            {"event", dump_event, "Event History"},
    {"event2", dump_event, "Event History 2"},    {"eventdata", dump_event, "Event Data"},
    {"hdmi", app_hdmi, "APP HDMI Menu"},          {"postman", dump_postman, "Release Lock Factors"},
    {"dialog", app_dialog, "Test Dialog"},        {"decodelog", app_decodelog, "Decode Event Log"},
    {"exit", cmd_exit, "Go to Top Menu."},
};
static_assert(sizeof kAppRows / sizeof kAppRows[0] == 15, "the APP Menu Table has 15 rows");
int32_t app_help(int32_t, const char* const*) { return help_of(kAppRows); }

}  // namespace

int32_t APP_DbgMenu(int32_t argc, const char* const* argv) {
    SYS_DbgPrint("APP Menu.\n");
    const Row* row = argc > 0 ? find(kAppRows, argv[0]) : nullptr;
    if (row == nullptr) return app_help(argc, argv);
    return row->handler(argc, argv);
}

// "apprec" enters the APP Rec Table: its words are the table's sub-command and arguments.
int32_t APP_DbgMenuRec(int32_t argc, const char* const* argv) {
    const char* words[DBG_MENU_WORDS_MAX + 1] = {"apprec"};
    int32_t n = argc < DBG_MENU_WORDS_MAX ? argc : DBG_MENU_WORDS_MAX;
    for (int32_t i = 0; i < n; ++i) words[i + 1] = argv[i];
    return app_rec(n + 1, words);
}
