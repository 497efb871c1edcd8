// The event manager's debug menu: commands that inject events as the companion processor
// would report them, change the status bits and show the controller state. Reached from
// the test FIFO ("evntsrv"); runs in the draw-server test task.
#include <cstdio>
#include <cstring>

#include "app/evnt/evnt_local.h"
#include "app/sys/sys_dbg.h"

namespace {

using evnt::post;
using evnt::post_as_extif;

// Decimal, a "-" anywhere making the value negative, or hexadecimal after "0x".
int32_t ascii2bin(const char* text) {
    if (text == nullptr) return 0;
    if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        uint32_t value = 0;
        for (const char* p = text + 2; *p != '\0'; ++p) {
            char c = *p;
            uint32_t digit;
            if (c >= '0' && c <= '9') digit = static_cast<uint32_t>(c - '0');
            else if (c >= 'a' && c <= 'f') digit = static_cast<uint32_t>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F') digit = static_cast<uint32_t>(c - 'A' + 10);
            else break;
            value = value * 16 + digit;
        }
        return static_cast<int32_t>(value);
    }
    bool negative = false;
    int64_t value = 0;
    for (const char* p = text; *p != '\0'; ++p) {
        if (*p == '-') negative = true;
        else if (*p >= '0' && *p <= '9') value = (value * 10 + (*p - '0')) & 0xFFFFFFFF;
    }
    return static_cast<int32_t>(negative ? -value : value);
}

uint8_t byte_arg(const char* const* argv, int32_t i) { return static_cast<uint8_t>(ascii2bin(argv[i])); }

// Posts an event with the argument bytes argv[first..first + count), one byte each.
void post_bytes(uint16_t code, const char* const* argv, int32_t first, int32_t count) {
    uint8_t data[16] = {};
    for (int32_t i = 0; i < count && i < 16; ++i) data[i] = byte_arg(argv, first + i);
    post_as_extif(code, data, static_cast<uint32_t>(count));
}

void post_snapshot(uint16_t code, uint32_t size, uint32_t position, uint8_t value) {
    uint8_t data[18] = {};
    if (position >= size) return;
    data[position] = value;
    post_as_extif(code, data, size);
}

using Handler = void (*)(int32_t argc, const char* const* argv);

struct Row {
    const char* name;
    int32_t argc;  // with the command name; -1 any
    Handler handler;
    const char* help;
};

void nothing(int32_t, const char* const*) {}

void cmd_output(int32_t, const char* const* a) { evnt_mgr_SetDbgOutput(byte_arg(a, 1)); }
void cmd_stat_chg(int32_t, const char* const* a) {
    EVNT_STAT_SetAppStatus(static_cast<uint32_t>(ascii2bin(a[1])), byte_arg(a, 2), "StatusChange", 454);
}
void cmd_stat_out(int32_t, const char* const*) { evnt::dbg_value("EVNT_STAT_SetAppStatus", EVNT_STAT_GetAppStatus()); }
void cmd_force_send(int32_t, const char* const*) {
    for (int32_t bit = 0; bit < 32; ++bit) EVNT_STAT_SetAppStatus(1u << bit, 0, "ForceSendEvent", 0);
}
void cmd_act_chg(int32_t, const char* const* a) {
    EVNT_STAT_SetAppActForRec(static_cast<uint32_t>(ascii2bin(a[1])), byte_arg(a, 2));
}
void cmd_key(int32_t, const char* const* a) {
    uint32_t position = static_cast<uint32_t>(ascii2bin(a[1]));
    if (position >= evnt::kNormalNum) return;
    post_snapshot(EVNT_CODE_NORMAL_KEY, evnt::kNormalNum, position, 1);
    post_snapshot(EVNT_CODE_NORMAL_KEY, evnt::kNormalNum, position, 0);
}
void cmd_key_single(int32_t, const char* const* a) {
    uint32_t position = static_cast<uint32_t>(ascii2bin(a[1]));
    uint8_t value = byte_arg(a, 2);
    if (position == 240) {
        post_as_extif(EVNT_CODE_MFRING, &value, 1);
        return;
    }
    post_snapshot(EVNT_CODE_NORMAL_KEY, evnt::kNormalNum, position, value);
}
void capt_key(uint32_t position, uint8_t value) { post_snapshot(EVNT_CODE_CAPT_KEY, evnt::kCaptNum, position, value); }
void cmd_capt_key(int32_t, const char* const* a) { capt_key(static_cast<uint32_t>(ascii2bin(a[1])), byte_arg(a, 2)); }
void cmd_sw_key(int32_t, const char* const* a) {
    post_snapshot(EVNT_CODE_SW_KEY, evnt::kSwNum, static_cast<uint32_t>(ascii2bin(a[1])), byte_arg(a, 2));
}
void cmd_main_sw(int32_t, const char* const*) {
    uint8_t on = 1;
    post_as_extif(EVNT_CODE_MAIN_SW, &on, 1);
    uint8_t off = 0;
    post_as_extif(EVNT_CODE_MAIN_SW, &off, 1);
}
void cmd_dial(int32_t, const char* const* a) { post_bytes(EVNT_CODE_DIAL, a, 1, 2); }
void cmd_jack(int32_t, const char* const* a) { post_bytes(EVNT_CODE_JACK, a, 1, 2); }
void cmd_media(int32_t, const char* const* a) { post_bytes(EVNT_CODE_MEDIA, a, 1, 2); }
void cmd_media_init(int32_t, const char* const* a) {
    std::printf("ascii2bin( argv[ EVNT_DBG_CMD_ARRAY_NUM_1 ] ) = %d\n", ascii2bin(a[1]));
    std::printf("ascii2bin( argv[ EVNT_DBG_CMD_ARRAY_NUM_2 ] ) = %d\n", ascii2bin(a[2]));
    post_bytes(EVNT_CODE_INIT_MEDIA, a, 1, 4);
}
void cmd_cache(int32_t, const char* const*) {
    uint8_t data[4] = {};
    post_as_extif(0x700B, data, 4);
}
void cmd_pre_off(int32_t, const char* const*) { EVNT_MGR_ReqPreOff(nullptr); }
int32_t empty_callback(uint32_t) { return 0; }
void cmd_pre_off_cancel(int32_t, const char* const*) { EVNT_MGR_ReqPreOffCancel(empty_callback); }
void cmd_off(int32_t, const char* const*) { EVNT_MGR_ReqOff(nullptr); }

template <uint16_t Code>
void cmd_one(int32_t, const char* const* a) {
    post_bytes(Code, a, 1, 1);
}
template <uint16_t Code, int32_t Count>
void cmd_bytes(int32_t, const char* const* a) {
    post_bytes(Code, a, 1, Count);
}
template <uint16_t Code, uint8_t Fill>
void cmd_filled(int32_t, const char* const*) {
    uint8_t data[16];
    std::memset(data, Fill, sizeof data);
    post_as_extif(Code, data, sizeof data);
}
template <uint16_t Code>
void cmd_none(int32_t, const char* const*) {
    post_as_extif(Code, nullptr, 0);
}

void cmd_af_lock(int32_t, const char* const* a) {
    uint8_t data[16] = {byte_arg(a, 3)};
    post_as_extif(0x8008, data, sizeof data);
}
void cmd_dds(int32_t, const char* const* a) {
    uint8_t data[8];
    ByteOrder_WriteLE32(data, static_cast<uint32_t>(ascii2bin(a[1])));
    ByteOrder_WriteLE32(data + 4, static_cast<uint32_t>(ascii2bin(a[2])));
    post_as_extif(0x8012, data, sizeof data);
}
void cmd_chg_capt_info(int32_t, const char* const*) { post(EVNT_CODE_CAPT_INFO); }
void cmd_app_capt_stat(int32_t, const char* const* a) {
    int32_t v = ascii2bin(a[1]);
    uint8_t value = v == 0 || v == 255 ? static_cast<uint8_t>(v) : 0;
    post(0x8016, &value, 1);
}
void cmd_app_lv_ovf_stat(int32_t, const char* const* a) {
    int32_t v = ascii2bin(a[1]);
    uint8_t value = v == 0 || v == 1 ? static_cast<uint8_t>(v) : 0;
    post(0x8015, &value, 1);
}
// Battery reports of the companion processor, by mode: body battery full; with a grip, both
// full; body battery low; a battery that is not genuine; charging (no level).
void cmd_battery(int32_t, const char* const* a) {
    static const uint8_t kReports[5][14] = {
        {0, 0, 1, 1, 0, 0, 1, 100, 0, 0, 0, 0, 0, 0},
        {1, 0, 1, 1, 0, 0, 1, 100, 1, 1, 0, 0, 1, 100},
        {0, 0, 1, 1, 0, 0, 1, 10, 0, 0, 0, 0, 0, 0},
        {0, 0, 1, 1, 0, 1, 1, 100, 0, 0, 0, 0, 0, 0},
        {0, 3, 1, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0},
    };
    int32_t mode = ascii2bin(a[1]);
    if (mode < 0 || mode > 3) mode = 4;
    post_as_extif(EVNT_CODE_BATTERY, kReports[mode], 14);
}
void cmd_cec_remo(int32_t, const char* const* a) {
    uint8_t data[16];
    for (int32_t w = 0; w < 4; ++w) ByteOrder_WriteLE32(data + 4 * w, static_cast<uint32_t>(ascii2bin(a[1 + w])));
    post_as_extif(EVNT_CODE_CEC_REMOCON, data, sizeof data);
}
void cmd_one_touch(int32_t, const char* const* a) {
    uint8_t data[4];
    ByteOrder_WriteLE32(data, static_cast<uint32_t>(ascii2bin(a[1])));
    post_as_extif(0x7036, data, sizeof data);
}
void cmd_lmt_rel(int32_t, const char* const* a) { EVNT_MGR_SetLimitedRelease(ascii2bin(a[1]) != 0 ? 1 : 0); }
void cmd_var_cmd(int32_t, const char* const* a) {
    uint8_t value = byte_arg(a, 2);
    post(ascii2bin(a[1]) == 0 ? 0x8017 : 0x8018, &value, 1);
}
void cmd_req_evnt(int32_t, const char* const* a) {
    uint8_t data[3] = {byte_arg(a, 2), byte_arg(a, 3), byte_arg(a, 4)};
    post(static_cast<uint16_t>(ascii2bin(a[1])), data, sizeof data);
}
void cmd_app_ctrl(int32_t, const char* const* a) {
    EVNT_MGR_SetAppChangeStatus(static_cast<uint16_t>(ascii2bin(a[1])), byte_arg(a, 2));
}
void cmd_ctrl_inf(int32_t, const char* const*) { evnt::dbg_value("APP Controler Info", EVNT_MGR_GetAppChangeStatus()); }
void cmd_ctrl_stat(int32_t, const char* const*) {
    evnt::dbg_value("APP Controler Main Info", evnt_mgr_GetCtrlStatus());
    evnt::dbg_value("APP Controler Sub Info", evnt_mgr_GetCtrlSubStatus());
}
void cmd_ctrl_set(int32_t, const char* const* a) {
    evnt_mgr_SetCtrlStatus(byte_arg(a, 1));
    evnt_mgr_SetCtrlSubStatus(byte_arg(a, 2));
}
void cmd_cursor(int32_t, const char* const* a) {
    const char* k = a[1];
    int32_t position = -1;
    switch (k[0]) {
        case 't': case 'u': position = 0; break;
        case 'b': case 'd': case 's': position = 1; break;
        case 'm': case 'r': position = 2; break;
        case 'h': case 'l': position = 3; break;
        case 'c': case 'o':
            capt_key(14, 1);
            capt_key(14, 0);
            return;
        default:
            if (k[0] >= '0' && k[0] <= '3' && k[1] == '\0') position = k[0] - '0';
            break;
    }
    if (position < 0) return;
    post_snapshot(EVNT_CODE_CURSOR_KEY, evnt::kCursorNum, static_cast<uint32_t>(position), 1);
    post_snapshot(EVNT_CODE_CURSOR_KEY, evnt::kCursorNum, static_cast<uint32_t>(position), 0);
}
void cmd_cam_error(int32_t, const char* const*) {
    uint8_t data[4] = {};
    post_as_extif(0x7055, data, sizeof data);
}

// The help texts end in tab characters for the console's columns.
const Row kRows[] = {
    {"help", -1, nothing, "Show this help.\t\t\t\t"},
    {"output", 2, cmd_output, "Debug Monitor Log Output Setting\t"},
    {"StatChg", 3, cmd_stat_chg, "APP Status Change\t\t\t"},
    {"StatOut", 1, cmd_stat_out, "APP Status Output\t\t\t"},
    {"ForceSendEvent", 3, cmd_force_send, "Send Event Independent of APP Status Vaule\t"},
    {"ActChg", 3, cmd_act_chg, "APP Action Change\t\t\t"},
    {"KeyMake", 2, nothing, "Set Key Make Mode\t\t\t"},
    {"Key", 2, cmd_key, "Normal Key Change\t\t\t"},
    {"KeySingle", 3, cmd_key_single, "Normal Key Change Single\t\t"},
    {"CaptKey", 3, cmd_capt_key, "Capture Key Change\t\t\t"},
    {"SWKey", 3, cmd_sw_key, "SW Key Change\t\t\t\t"},
    {"MainSW", 2, cmd_main_sw, "MainSW Change\t\t\t\t"},
    {"KeyDial", 3, cmd_dial, "Key Dial Change\t\t\t\t"},
    {"Jack", 3, cmd_jack, "Jack Detect\t\t\t\t"},
    {"Media", 3, cmd_media, "Media Detect\t\t\t\t"},
    {"MediaInit", 5, cmd_media_init, "Media Detect Init\t\t\t"},
    {"Cache", 1, cmd_cache, "CacheArea\t\t\t\t"},
    {"PreOff", 1, cmd_pre_off, "PreOff\t\t\t\t\t"},
    {"PreOffCancel", 1, cmd_pre_off_cancel, "PreOffCancel\t\t\t\t"},
    {"Off", 1, cmd_off, "Off\t\t\t\t\t"},
    {"EyeVarsel", 2, cmd_one<0x8003>, "EyeVarsel\t\t\t\t"},
    {"VHGrid", 2, cmd_one<0x7011>, "VHGrid\t\t\t\t\t"},
    {"Remocon", 2, cmd_one<0x8004>, "Remocon\t\t\t\t\t"},
    {"Toripod", 2, cmd_one<0x7012>, "ToripodDetect\t\t\t\t"},
    {"CAErr", 2, cmd_one<0x0002>, "CAError\t\t\t\t\t"},
    {"FLPopup", 2, cmd_one<0x8005>, "FlashPopupResponse\t\t\t"},
    {"OutFLInfo", 2, cmd_one<0x8006>, "OutFlashInfo\t\t\t\t"},
    {"FLCharge", 3, cmd_bytes<0x8007, 2>, "FlashCharge\t\t\t\t"},
    {"AFLock", 4, cmd_af_lock, "AFLock\t\t\t\t\t"},
    {"AFStop", 2, cmd_one<0x8009>, "AFStop\t\t\t\t\t"},
    {"LensInfo", 5, cmd_bytes<0x800A, 4>, "LensInfo\t\t\t\t"},
    {"AvTvSetting", 3, cmd_bytes<0x800B, 2>, "AvTvSettingInfo\t\t\t\t"},
    {"AvTvControl", 5, cmd_bytes<0x800C, 4>, "AvTvControlInfo\t\t\t\t"},
    {"Selftimer", 2, cmd_one<0x800D>, "SelftimerStatus\t\t\t\t"},
    {"OutFLDetect", 2, cmd_one<0x800E>, "OutFlashDetect\t\t\t\t"},
    {"FlashInfo", 2, cmd_one<0x800F>, "FlashInfo\t\t\t\t"},
    {"EVIndicator", 9, cmd_bytes<0x8010, 8>, "EVIndicator\t\t\t\t"},
    {"FLIndicator", 9, cmd_bytes<0x8011, 8>, "FlashIndicator\t\t\t\t"},
    {"AntiShakeW", 2, cmd_one<0x7013>, "AntiShakeWarning\t\t\t"},
    {"AntiShakeI", 2, cmd_one<0x7014>, "AntiShakeIndicator\t\t\t"},
    {"DDS", 3, cmd_dds, "DDSInfo\t\t\t\t\t"},
    {"ChgCaptInfo", 1, cmd_chg_capt_info, "ChangeCaptureInfo\t\t\t"},
    {"APPCaptStat", 2, cmd_app_capt_stat, "APP Capture Status Change\t\t"},
    {"APPLvOvfStat", 2, cmd_app_lv_ovf_stat, "APP LV OVF Status Change\t\t"},
    {"RelCnt", 1, cmd_filled<0x801D, 1>, "Release Count\t\t\t\t"},
    {"LensThe3rd", 3, cmd_bytes<0x801A, 2>, "3rd Gen Lens\t\t\t\t"},
    {"AFInfo", 1, cmd_filled<0x801B, 1>, "AF Face Info\t\t\t\t"},
    {"battery", 2, cmd_battery, "Battery Grip Info\t\t\t"},
    {"mirror_up", 1, cmd_none<0x8022>, "Mirror Up Start\t\t\t\t"},
    {"fl_type", 2, cmd_one<0x8020>, "Outflash type\t\t\t\t"},
    {"af_adj", 5, cmd_bytes<0x8021, 4>, "AF Fine Adjust\t\t\t\t"},
    {"cec_remo", 5, cmd_cec_remo, "CEC Remocon\t\t\t\t"},
    {"one_touch", 2, cmd_one_touch, "One Touch Play Information\t\t"},
    {"lmt_rel", 2, cmd_lmt_rel, "Sigle Adjustment Limited Release\t"},
    {"var_cmd", 3, cmd_var_cmd, "Varsel Command\t\t\t\t"},
    {"req_evnt", 5, cmd_req_evnt, "Request Send Evnt\t\t\t"},
    {"test", -1, nothing, "test\t\t\t\t\t"},
    {"app_ctrl", 3, cmd_app_ctrl, "APP Control Status Change\t\t"},
    {"ctrl_inf", 1, cmd_ctrl_inf, "APP Control Status Info\t\t\t"},
    {"ctrl_stat", 1, cmd_ctrl_stat, "Controler Change Status\t\t\t"},
    {"ctrl_set", 3, cmd_ctrl_set, "Controler Change Set\t\t\t"},
    {"hist_area", 1, cmd_none<0x8027>, "Histogram Area Info\t\t\t"},
    {"echo", -1, nothing, "Echo for Test\t\t\t\t"},
    {"Cursor", 2, cmd_cursor, "Cursor Key Change\t\t\t"},
    {"recfile", 1, cmd_none<0x8002>, "rec file start\t\t\t\t"},
    {"CamError", 1, cmd_cam_error, "notify camera error\t\t\t"},
};
static_assert(sizeof kRows / sizeof kRows[0] == 66, "the event debug menu has 66 rows");

// The rows in the 148-byte layout of the serial debug menus, for the registration hook.
SysDbgMenuRow s_menu[sizeof kRows / sizeof kRows[0] + 1];

}  // namespace

int32_t evnt_dbg_Exec(int32_t argc, const char* const* argv) {
    if (argc < 1 || argv == nullptr || argv[0] == nullptr) return 0;
    for (const Row& row : kRows) {
        if (std::strcmp(row.name, argv[0]) != 0) continue;
        // A wrong number of arguments does nothing.
        if (row.argc >= 0 && row.argc != argc) return 0;
        for (int32_t i = 0; i < argc; ++i) {
            if (argv[i] == nullptr) return 0;
        }
        row.handler(argc, argv);
        return 0;
    }
    return 0;
}

int32_t EVNT_DbgMenu(int32_t argc, const char* const* argv) { return evnt_dbg_Exec(argc, argv); }

void evnt_dbg_Register() {
    for (size_t i = 0; i < sizeof kRows / sizeof kRows[0]; ++i) {
        std::snprintf(s_menu[i].name, sizeof s_menu[i].name, "%s", kRows[i].name);
        s_menu[i].handler = evnt_dbg_Exec;
        std::snprintf(s_menu[i].help, sizeof s_menu[i].help, "%s", kRows[i].help);
    }
    SYS_DbgSetMenu(s_menu);
    SYS_DbgPrint("Event Debug Menu.\n");
}
