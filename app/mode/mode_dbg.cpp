// The mode task's debug commands ("modesrv" of the test command list): they simulate
// requests and completions, read the blocks' state and fire the auto-power-off time-out.
// Report lines go into the command module's 128-byte line, each replacing the previous one, and
// to the console.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/core/cmn.h"
#include "app/evnt/evnt_mgr.h"
#include "app/mode/mode_disp_local.h"
#include "app/mode/mode_local.h"
#include "app/mode/mode_req.h"
#include "app/mode/mode_seq.h"

namespace {

char s_line[128];

using Handler = int32_t (*)(int32_t argc, const char* const* argv);
struct DbgRow {
    char name[16];
    Handler handler;
    char help[128];
};

int32_t dec(const char* text) { return static_cast<int32_t>(std::strtol(text, nullptr, 10)); }
uint32_t hex(const char* text) { return static_cast<uint32_t>(std::strtoul(text, nullptr, 16)); }

int32_t run(const DbgRow* rows, int32_t argc, const char* const* argv) {
    if (argc < 1 || argv == nullptr || argv[0] == nullptr) return 0;
    for (const DbgRow* r = rows; r->handler != nullptr; ++r) {
        if (std::strncmp(r->name, argv[0], sizeof r->name) == 0) return r->handler(argc, argv);
    }
    return 0;
}

int32_t nothing(int32_t, const char* const*) { return 0; }

// ---- reporting callbacks ----------------------------------------------------------------------------

int32_t report_lv(uint8_t* r) {
    mode_ctrl_DbgReport(": event_id = %d , lv_status = %d , mfc_mode = %d , result = %d", r[0], r[1], r[2], r[3]);
    return 0;
}
int32_t report_action(uint8_t* r) {
    mode_ctrl_DbgReport(": event_id = %d ,action = %d ,result = %d", r[0], r[1], r[2]);
    return 0;
}
int32_t report_any(uint8_t* r) {
    mode_ctrl_DbgReport(": event_id = %d ,action = %d ,result = %d", r[0], r[1], r[3]);
    return 0;
}

// ---- display --------------------------------------------------------------------------------------------

int32_t d_lvchg(int32_t argc, const char* const* argv) {
    if (argc != 3) return 0;
    ModeLiveViewReq r{static_cast<uint8_t>(dec(argv[1])), static_cast<uint8_t>(dec(argv[2])), report_lv};
    return MODE_CTRL_ReqLiveViewChange(&r);
}
int32_t d_event(int32_t argc, const char* const* argv, uint16_t op) {
    if (argc != 2) return 0;
    return disp_Post(op, static_cast<uint32_t>(dec(argv[1])), 0);
}
int32_t d_cblv(int32_t c, const char* const* v) { return d_event(c, v, 4); }
int32_t d_cbrths(int32_t c, const char* const* v) { return d_event(c, v, 5); }
int32_t d_cbrthe(int32_t c, const char* const* v) { return d_event(c, v, 6); }
int32_t d_cbmute(int32_t c, const char* const* v) { return d_event(c, v, 1); }
int32_t d_bllevel(int32_t c, const char* const* v) { return d_event(c, v, 8); }
int32_t d_blchg(int32_t c, const char* const* v) { return d_event(c, v, 14); }
int32_t d_bltimer(int32_t c, const char* const* v) { return d_event(c, v, 15); }
int32_t d_cbmfcctrl(int32_t argc, const char* const* argv) {
    if (argc != 3) return 0;
    return disp_Post(17, static_cast<uint32_t>(dec(argv[1])), static_cast<uint8_t>(dec(argv[2])));
}
int32_t d_ntfmups(int32_t argc, const char* const*) { return argc == 1 ? disp_Post(16, 0, 0) : 0; }
int32_t d_mute(int32_t argc, const char* const* argv) {
    if (argc != 2) return 0;
    ModeMuteReq r{hex(argv[1]), report_any};
    return MODE_CTRL_ReqDispMute(&r);
}
int32_t d_dev(int32_t argc, const char* const* argv) {
    if (argc != 3) return 0;
    ModeDispDeviceReq r{static_cast<uint8_t>(dec(argv[1])), report_any, static_cast<uint8_t>(dec(argv[2]))};
    return MODE_CTRL_ReqDispDevice(&r);
}
// Posts the mute request operation with the given value and requester byte.
int32_t d_cbdev(int32_t argc, const char* const* argv) {
    if (argc != 3) return 0;
    return disp_Post(0, static_cast<uint32_t>(dec(argv[2])), static_cast<uint8_t>(dec(argv[1])));
}
int32_t d_blctrl(int32_t argc, const char* const* argv) {
    if (argc != 2) return 0;
    auto v = static_cast<uint8_t>(dec(argv[1]));
    return MODE_CTRL_ReqBacklight(&v);
}
int32_t d_spmute(int32_t argc, const char* const* argv) {
    if (argc != 2) return 0;
    uint32_t f = hex(argv[1]);
    ModeMuteReq mute{f, report_any};
    MODE_CTRL_ReqDispMute(&mute);
    ModeAppChangeReq app{static_cast<uint8_t>(f < 2 ? 1 : 2), 0, 0, report_action};
    return MODE_CTRL_ReqAppChange(&app);
}
int32_t d_yuvmute(int32_t argc, const char* const* argv) {
    if (argc != 2) return 0;
    ModeMuteReq r{dec(argv[1]) != 0 ? 0x1000u : 0u, report_any};
    return MODE_CTRL_ReqYuvMute(&r);
}
int32_t d_widetone(int32_t, const char* const*) {
    uint8_t info[30];
    return MODE_CTRL_GetWideToneInfo(info);
}
int32_t d_hdmicap(int32_t, const char* const*) {
    uint8_t cap = 0;
    return MODE_CTRL_GetHdmiCapability(&cap);
}
int32_t d_hdmi3d(int32_t argc, const char* const* argv) {
    if (argc != 2) return 0;
    return MODE_CTRL_SetHdmi3dMode(static_cast<uint8_t>(dec(argv[1])));
}

const DbgRow kDisplayRows[] = {
    {"help", nothing, ""},
    {"lvchg", d_lvchg, "CMD:LiveViewChange           [0=OVF/1=QAF/2=MFC,0\x81\x60" "5=MfcStat]."},
    {"cblv", d_cblv, "CB :LiveViewChange(LvChg)    [0=OK/1=ERROR]."},
    {"cbrths", d_cbrths, "CB :LiveViewChange(RTHStart) [0=OK/1=ERROR]."},
    {"cbrthe", d_cbrthe, "CB :LiveViewChange(RTHEnd)   [0=OK/1=ERROR]."},
    {"cbmfcctrl", d_cbmfcctrl, "CB :LiveViewChange(MfcCtrl)  [0=OK/1=ERROR,0=NO/1=FLM/2=PRV/3=NG]."},
    {"ntfmups", d_ntfmups, "NTF:LiveViewChange(MupStart) [NONE]."},
    {"mute", d_mute, "CMD:DisplayMuteCtrl          [0=ALLOn/1=ALLOff/2=LCDOn/3=LCDOff]."},
    {"cbmute", d_cbmute, "CB :DisplayMuteCtrl          [0=OK/1=ERROR]."},
    {"dev", d_dev, "CMD:DisplayDeviceCtrl        [0=ALLOn/1=ALLOff/2=LCDOn]."},
    {"cbdev", d_cbdev, "CB :DisplayDeviceCtrl        [1=Panel/2=Video,0=OK/1=ERROR]."},
    {"blctrl", d_blctrl, "CMD:BacklightCtrl            [0=On/1=Off]."},
    {"bllevel", d_bllevel, "CMD:BrightnessLevel          [1\x81\x60" "11]."},
    {"blchg", d_blchg, "CMD:BrightnessChangeLevel    [1\x81\x60" "11]."},
    {"bltimer", d_bltimer, "CMD:BrightnessTimer          [?]."},
    {"spmute", d_spmute, "CMD:DisplayMuteCtrl(SP)      [0=ALLOn/1=ALLOff/2=LCDOn/3=LCDOff]."},
    {"yuvmute", d_yuvmute, "CMD:DisplayMuteCtrl(YUV)     [0=Off/1=On]."},
    {"widetone", d_widetone, "GET:WideToneInfo            [NONE]."},
    {"hdmiCap", d_hdmicap, "GET:HDMI Capability      [NONE]."},
    {"hdmi3d", d_hdmi3d, "SET:HDMI 3D Mode             [0=2D/1=3D(Side by Side)]."},
    {"", nullptr, ""},
};

// ---- media -----------------------------------------------------------------------------------------------

int32_t m_mediachg(int32_t argc, const char* const* argv) {
    if (argc != 2) return 0;
    ModeMediaChangeReq r{static_cast<uint8_t>(dec(argv[1])), report_action};
    return MODE_CTRL_ReqMediaChange(&r);
}

const DbgRow kMediaRows[] = {
    {"help", nothing, ""},
    {"mediachg", m_mediachg, "CMD:MediaChange  \t\t      [MediaID]"},
    {"", nullptr, ""},
};

// ---- mode ------------------------------------------------------------------------------------------------

int32_t o_appchg(int32_t argc, const char* const* argv) {
    if (argc != 4) return 0;
    ModeAppChangeReq r{static_cast<uint8_t>(dec(argv[1])), static_cast<uint8_t>(dec(argv[2])),
                       static_cast<uint8_t>(dec(argv[3])), report_action};
    return MODE_CTRL_ReqAppChange(&r);
}
int32_t o_preoffres(int32_t, const char* const*) {
    mode_ctrl_DbgReport(": GetPreOffResInfo = %08x \n", mode_ctrl_GetPreOffResponse());
    return 0;
}
int32_t o_shutoffres(int32_t, const char* const*) {
    mode_ctrl_DbgReport(": GetShutOffResInfo = %08x \n", mode_ctrl_GetShutOffResponse());
    return 0;
}
int32_t o_showstat(int32_t, const char* const*) {
    uint16_t m = 0, s = 0;
    mode_ctrl_GetState(&m, &s);
    return 0;
}
int32_t o_backup(int32_t, const char* const*) { return MODE_CTRL_ReqBackupStart(); }
int32_t o_accy(int32_t, const char* const*) {
    mode_ctrl_AccyUpdateStart(nullptr);
    return 0;
}
int32_t o_uudprogress(int32_t argc, const char* const* argv) {
    if (argc != 3) return 0;
    auto p = static_cast<uint16_t>(dec(argv[1]));
    const uint8_t bytes[3] = {static_cast<uint8_t>(p), static_cast<uint8_t>(p >> 8), static_cast<uint8_t>(dec(argv[2]))};
    return mode_ctrl_SendEvnt(0x705A, bytes, sizeof bytes);
}
int32_t o_uudcomp(int32_t argc, const char* const* argv) {
    if (argc != 2) return 0;
    const uint8_t r = static_cast<uint8_t>(dec(argv[1]));
    return mode_ctrl_SendEvnt(0x705B, &r, 1);
}

const DbgRow kModeRows[] = {
    {"help", nothing, ""},
    {"appchg", o_appchg, "CMD:ApplicationChange        [AppID][EndFact][Timer]."},
    {"cbapp", nothing, "CB :ApplicationChange        [No Used]."},
    {"GetPreOffRes", o_preoffres, "CMD:GetPreOffResInfo"},
    {"GetShutOffRes", o_shutoffres, "CMD:GetShutOffResInfo"},
    {"showstat", o_showstat, "CMD:ShowStatus"},
    {"backupStart", o_backup, "CMD:Backup Init+Start Req"},
    {"accyUpdateStart", o_accy, "CMD:Start Accy FW Update"},
    {"uudProgress", o_uudprogress, "CMD:Accy FW Update Progress  [progressPos][progressMax]"},
    {"uudComp", o_uudcomp, "CMD:Accy FW Update Comp      [result]"},
    {"", nullptr, ""},
};

// ---- power -----------------------------------------------------------------------------------------------

int32_t p_setflag(int32_t argc, const char* const* argv) {
    if (argc != 2) return 0;
    mode_ctrl_DbgReport("Flag[ 0x%08x ] \n", power_ctrl_GetFlags());
    power_ctrl_SetFlags(hex(argv[1]));
    mode_ctrl_DbgReport("     Set >>>>> [ 0x%08x ] \n", power_ctrl_GetFlags());
    return 0;
}
int32_t p_clearflag(int32_t argc, const char* const* argv) {
    if (argc != 2) return 0;
    power_ctrl_ClearFlags(hex(argv[1]));
    mode_ctrl_DbgReport("     Clear >>>>> [ 0x%08x ] \n", power_ctrl_GetFlags());
    return 0;
}
int32_t p_getflag(int32_t, const char* const*) {
    mode_ctrl_DbgReport("     Get >>>>> [ 0x%08x ] \n", power_ctrl_GetFlags());
    return 0;
}
int32_t p_timer(int32_t, const char* const*) {
    mode_ctrl_DbgReport("     Get >>>>> [ 0x%08d ]ms \n", static_cast<int>(power_ctrl_GetDebugInfo().apo_ms));
    return 0;
}
int32_t p_mfc(int32_t, const char* const*) {
    mode_ctrl_DbgReport("     Get >>>>> [ 0x%08d ]ms \n", static_cast<int>(power_ctrl_GetDebugInfo().mfc_ms));
    return 0;
}
int32_t p_state(int32_t, const char* const*) {
    bool on = pRam_VarselAddr_L_0 != nullptr && pRam_VarselAddr_L_0[0x40] == 1 && CMN_BkupRead(0x115000) == 1;
    mode_ctrl_DbgReport("%s", on ? "     ApoCtrl [ ON ]\n" : "     ApoCtrl [ OFF ]\n");
    return 0;
}
int32_t p_debug(int32_t argc, const char* const* argv) {
    if (argc != 2) return 0;
    power_ctrl_SetDebug(static_cast<uint8_t>(hex(argv[1])));
    return 0;
}
int32_t p_resume(int32_t, const char* const*) {
    power_ctrl_ResumeHook();
    mode_ctrl_RunStartSteps();
    return 0;
}
int32_t p_apo(int32_t, const char* const*) {
    power_ctrl_FireApoTimeout();
    return 0;
}

const DbgRow kPowerRows[] = {
    {"help", nothing, ""},
    {"SetApoFlag", p_setflag, "CMD:SetApoCtrlFlag           [flag]."},
    {"ClaerApoFlag", p_clearflag, "CMD:ClearApoCtrlFlag         [flag]."},
    {"GetApoFlag", p_getflag, "CMD:GetApoCtrlFlag"},
    {"GetTimerValue", p_timer, "CMD:GetTimerValue"},
    {"GetMFCValue", p_mfc, "CMD:GetMFCValue"},
    {"GetApoCtrlState", p_state, "CMD:GetApoCtrlState         [ ON / OFF ]"},
    {"SetDebugState", p_debug, "CMD:SetDebugState           [ 0:OFF/1:ON ]"},
    {"resume", p_resume, "ModeSrv Receve RESUME evnt."},
    {"apo", p_apo, "Power Control APO TimeOut."},
    {"", nullptr, ""},
};

const DbgRow kHelpOnly[] = {{"help", nothing, ""}, {"", nullptr, ""}};

int32_t sub_table(const DbgRow* rows, int32_t argc, const char* const* argv) {
    return argc < 2 ? 0 : run(rows, argc - 1, argv + 1);
}
int32_t t_mode(int32_t c, const char* const* v) { return sub_table(kModeRows, c, v); }
int32_t t_power(int32_t c, const char* const* v) { return sub_table(kPowerRows, c, v); }
int32_t t_memory(int32_t c, const char* const* v) { return sub_table(kHelpOnly, c, v); }
int32_t t_display(int32_t c, const char* const* v) { return sub_table(kDisplayRows, c, v); }
int32_t t_media(int32_t c, const char* const* v) { return sub_table(kMediaRows, c, v); }
int32_t t_thermal(int32_t c, const char* const* v) { return sub_table(kHelpOnly, c, v); }

int32_t section(int32_t argc, const char* const* argv, bool warning) {
    const char* name = warning ? "warn" : "crit";
    int32_t in_out = argc == 3 ? dec(argv[1]) : -1;
    int32_t bit = argc == 3 ? dec(argv[2]) : 0;
    if ((in_out != 0 && in_out != 1) || (bit != 1 && bit != 2 && bit != 4 && bit != 8)) {
        mode_ctrl_DbgReport("[%s] Warning Section Test Err End \n", name);
        return 0;
    }
    auto b = static_cast<uint16_t>(bit);
    if (warning) {
        if (in_out == 0) mode_ctrl_EnterWarn(b);
        else mode_ctrl_LeaveWarn(b);
    } else {
        if (in_out == 0) mode_ctrl_EnterCrit(b);
        else mode_ctrl_LeaveCrit(b);
    }
    return 0;
}
int32_t t_warn(int32_t c, const char* const* v) { return section(c, v, true); }
int32_t t_crit(int32_t c, const char* const* v) { return section(c, v, false); }

int32_t t_ulog(int32_t, const char* const*) { return mode_ctrl_RegistUserOperation(); }
int32_t t_ulogun(int32_t, const char* const*) { return mode_ctrl_UnregistUserOperation(); }
int32_t t_lumo(int32_t, const char* const*) { return mode_ctrl_RegistSetInfo(); }
int32_t t_lumoun(int32_t, const char* const*) { return mode_ctrl_UnregistSetInfo(); }

// ---- state report ------------------------------------------------------------------------------------------

// The sequence engine's status names.
struct NameRow {
    uint8_t main;
    const char* main_name;
    const char* const* subs;
    uint8_t count;
};
const char* const kOffSubs[] = {"WAIT_TASK_START", "OFF", "WAIT_EVNT_CTRL_START_COMP", "WAIT_BOOT_COMP"};
const char* const kRecSubs[] = {"IN", "WAIT_AVCON_MODE", "REC", "WAIT_USB_STOP", "WAIT_MEDIA_STOP", "WAIT_CACHE_STOP",
                                "WAIT_EVNT_CTRL_START_COMP", "WAIT_EVNT_CTRL_END_COMP", "WAIT_MUTE_CTRL_COMP",
                                "WAIT_AUDIO_CTRL_COMP", "WAIT_CAPT_END", "WAIT_CAPT_END"};
const char* const kUsbSubs[] = {"IN", "WAIT_MEDIA_START", "WAIT_MEDIA_STOP", "WAIT_USB_START", "WAIT_USB_STOP", "USB",
                                "WAIT_CAPT_END", "WAIT_EVNT_CTRL_START_COMP", "WAIT_EVNT_CTRL_END_COMP",
                                "WAIT_MUTE_CTRL_COMP", "UUD", "WAIT_USBEXT_CANCEL_COMP", "WAIT_USB_RESTART",
                                "WAIT_GET_LENS_VERSION"};
const char* const kMenuSubs[] = {"IN", "MENU", "WAIT_USB_STOP", "WAIT_MEDIA_STOP", "WAIT_EVNT_CTRL_START_COMP",
                                 "WAIT_EVNT_CTRL_END_COMP", "WAIT_MUTE_CTRL_COMP"};
const char* const kPreOffSubs[] = {"IN", "WAIT_CAPT_END", "WAIT_CAPT_CANCEL_END", "WAIT_PREOFF_COMP",
                                   "WAIT_PREOFF_CANCEL_COMP", "WAIT_MEDIA_STOP", "WAIT_USB_STOP", "PREOFF",
                                   "WAIT_CACHE_STOP", "WAIT_CACHE_STOP_FOR_CANCEL", "WAIT_SHUTDOWN_SEQ_TIMER",
                                   "WAIT_SHUTDOWN_SEQ_TIMER_FOR_CANCEL", "WAIT_EVNT_CTRL_START_COMP",
                                   "WAIT_EVNT_CTRL_END_COMP"};
const char* const kShutOffSubs[] = {"IN", "WAIT_MEDIA_STOP", "WAIT_USB_STOP", "WAIT_OFF_COMP", "WAIT_BACKUP_COMP",
                                    "SHUTOFF", "WAIT_EVNT_CTRL_END_COMP", "WAIT_MEDIA_CHECK_START_COMP",
                                    "WAIT_FILE_OFF_COMP", "WAIT_UNREGIST_LUMOCB_COMP", "WAIT_AVCON_MODE",
                                    "WAIT_HOST_BACKUP_COMP"};
const char* const kFirmUpSubs[] = {"IN", "WAIT_AVCON_MODE", "FIRMUP", "WAIT_EVNT_CTRL_START_COMP",
                                   "WAIT_EVNT_CTRL_END_COMP", "WAIT_GET_LENS_VERSION"};
const char* const kDbgMainNames[MODE_MAIN_NUM] = {"NONE", "OFF", "REC", "PLAY", "USB", "MENU", "PREOFF", "SHUTOFF",
                                               "STG", "CWB_CAPT", "CWB_PLAY", "AUTOVIEW", "LV_EV_CTRL", "STG_PLAY",
                                               "RHG", "MOVIE_REC", "MOVIE_PLAY", "PANORAMA", "FIRMUP"};

// The names of (main, sub); "---" for an unknown pair.
void seq_names(uint16_t m, uint16_t s, const char** main_name, const char** sub_name) {
    *main_name = "---";
    *sub_name = "---";
    if (m >= MODE_MAIN_NUM) return;
    const char* const* subs = nullptr;
    size_t count = 0;
    switch (m) {
        case MODE_MAIN_NONE:
            if (s == 0) *main_name = *sub_name = "NONE";
            return;
        case MODE_MAIN_OFF: subs = kOffSubs; count = 4; break;
        case MODE_MAIN_USB: subs = kUsbSubs; count = 14; break;
        case MODE_MAIN_MENU: case MODE_MAIN_RHG: subs = kMenuSubs; count = 7; break;
        case MODE_MAIN_PREOFF: subs = kPreOffSubs; count = 14; break;
        case MODE_MAIN_SHUTOFF: subs = kShutOffSubs; count = 12; break;
        case MODE_MAIN_FIRMUP: subs = kFirmUpSubs; count = 6; break;
        case MODE_MAIN_MOVIE_REC: case MODE_MAIN_MOVIE_PLAY: subs = kRecSubs; count = 11; break;
        case MODE_MAIN_PANORAMA: subs = kRecSubs; count = 12; break;
        default: subs = kRecSubs; count = 10; break;
    }
    if (s >= count) return;
    *main_name = kDbgMainNames[m];
    bool play = m == 3 || m == 10 || m == 11 || m == 13 || m == 17;
    if ((s == 2 && subs == kRecSubs) || (s == 1 && subs == kMenuSubs)) *sub_name = kDbgMainNames[m];
    else if (s == 5 && play) *sub_name = "WAIT_CACHE_START";
    else if (m == MODE_MAIN_PANORAMA && s == 10) *sub_name = "WAIT_CACHE_STOP";
    else *sub_name = subs[s];
}

void report_mode_block() {
    uint16_t m = 0, s = 0;
    mode_ctrl_GetState(&m, &s);
    const char* main_name;
    const char* sub_name;
    seq_names(m, s, &main_name, &sub_name);
    mode_ctrl_DbgReport("   [Mode Control Block] \n");
    mode_ctrl_DbgReport("     |-Main Status          : %d [%s]\n", m, main_name);
    mode_ctrl_DbgReport("     |-Sub  Status          : %d [%s]\n", s, sub_name);
    mode_ctrl_DbgReport("     |-ResponceFlg(Preoff)  : 0x%08x\n", mode_ctrl_GetPreOffResponse());
    mode_ctrl_DbgReport("     |-ResponceFlg(Shutoff) : 0x%08x\n", mode_ctrl_GetShutOffResponse());
    mode_ctrl_DbgReport("     |-ResponceFlg(Start)   : 0x%08x\n", mode_ctrl_StartTask);
    mode_ctrl_DbgReport("     |-Boot Comp State      : 0x%08x\n", mode_ctrl_GetBootCompState());
    mode_ctrl_DbgReport("     |-Off Factor           : %d\n", mode_ctrl_GetOffFactor());
    mode_ctrl_DbgReport("     |-Err Factor           : %d\n", mode_ctrl_GetErrFactor());
    mode_ctrl_DbgReport("     |-Off Factor(CA)       : %d\n", mode_ctrl_GetStoredOffFactorCA());
    ModeShutTimerInfo t = mode_ctrl_GetShutTimerInfo();
    mode_ctrl_DbgReport("     |-ShutSeq Timer ID     : %d\n", t.seq_id);
    mode_ctrl_DbgReport("     |-ShutBC  Timer ID     : %d\n", t.bc_id);
    mode_ctrl_DbgReport("     |-ShutSeq Timer Count  : %d\n", t.seq_count);
    mode_ctrl_DbgReport("     |-ShutBC  Timer Count  : %d\n", t.bc_count);
}

void report_display_block() {
    uint16_t m = 0, s = 0;
    display_ctrl_GetState(&m, &s);
    mode_ctrl_DbgReport("   [Display Control Block] \n");
    mode_ctrl_DbgReport("     |-Main Status          : %d [%s]\n", m, display_ctrl_StateName(m, s, false));
    mode_ctrl_DbgReport("     |-Sub  Status          : %d [%s]\n", s, display_ctrl_StateName(m, s, true));
    DispDevKind d = display_ctrl_GetDevKind();
    mode_ctrl_DbgReport("     |-now_dev_kind %d new_dev_kind %d signal_type %d signal_aspect %d\n", d.now_dev_kind,
                        d.new_dev_kind, d.signal_type, d.signal_aspect);
    DispLvKind lv = display_ctrl_GetLvKind();
    mode_ctrl_DbgReport("     |-now_lv_kind %d new_lv_kind %d histo_ctrl_enable %d histo_addr_enable %d histo_addr 0x%08x\n",
                        lv.now_lv_kind, lv.new_lv_kind, lv.histo_ctrl_enable, lv.histo_addr_enable, lv.histo_addr);
    DispDebugInfo info = display_ctrl_GetDebugInfo();
    DispBacklight bl = display_ctrl_GetCurrentBacklight();
    mode_ctrl_DbgReport("     |-LvChgCtrlFlg %d ctrl %d level_auto %d dc_jack_state %d Mfc Mode %d\n", info.lvchg_flag,
                        bl.ctrl, bl.level_auto, bl.dc_jack_state, info.mfc_mode);
    DispMute mu = display_ctrl_GetMute();
    mode_ctrl_DbgReport("     |-now_mute_kind %d new_mute_kind %d now_yuv_mute_kind %d new_yuv_mute_kind %d yuv_mute_state %d\n",
                        mu.now_mute_kind, mu.new_mute_kind, mu.now_yuv_mute_kind, mu.new_yuv_mute_kind,
                        mu.yuv_mute_state);
    DispAudio a = display_ctrl_GetAudio();
    mode_ctrl_DbgReport("     |-YUV Sp Mute ExecFlg %d Bright Steady Wait %d BrightSteadyTId %d BrightSteadyTimerCnt %d "
                        "now_audio_set %d new_audio_set %d lcd_reverse %d\n",
                        info.yuv_sp_mute_exec, info.steady_phase, info.steady_tid, info.steady_count, a.now_audio_set,
                        a.new_audio_set, info.lcd_reverse);
}

void report_power_block() {
    PowerDebugInfo p = power_ctrl_GetDebugInfo();
    mode_ctrl_DbgReport("   [Power Control Block] \n");
    mode_ctrl_DbgReport("     |-APO Ctrl Flag 0x%08x APO %u MFC %u CA %u Demo %u media detect %d\n", p.flags, p.apo_ms,
                        p.mfc_ms, p.ca_ms, p.demo_ms, p.media_detect);
    mode_ctrl_DbgReport("     |-Timer ID %d %d %d %d Count %d %d %d %d\n", p.timer_id[0], p.timer_id[1], p.timer_id[2],
                        p.timer_id[3], p.timer_count[0], p.timer_count[1], p.timer_count[2], p.timer_count[3]);
}

void report_media_block() {
    uint16_t m = 0, s = 0;
    media_ctrl_GetState(&m, &s);
    mode_ctrl_DbgReport("   [Media Control Block] \n");
    mode_ctrl_DbgReport("     |-Main Status          : %d [%s]\n", m, media_ctrl_StateName(m, s, false));
    mode_ctrl_DbgReport("     |-Sub  Status          : %d [%s]\n", s, media_ctrl_StateName(m, s, true));
}

void report_thermal_block() {
    ThermalInfo t = thermal_ctrl_GetInfo();
    mode_ctrl_DbgReport("   [Thermal Control Block] \n");
    mode_ctrl_DbgReport("     |-Bulb %d Lv %d Aging %d Iso %d Iso hold %d\n", t.bulb, t.lv, t.aging, t.iso, t.iso_hold);
}

int32_t t_state(int32_t argc, const char* const* argv) {
    int32_t n = argc >= 2 ? dec(argv[1]) : 0;
    mode_ctrl_DbgReport("[%s] Debug Info \n", "StateInfo");
    if (n == 0 || n == 1) report_mode_block();
    if (n == 0 || n == 2) report_display_block();
    if (n == 0 || n == 3) report_power_block();
    if (n == 0 || n == 4) report_media_block();
    if (n == 0 || n == 5) report_thermal_block();
    mode_ctrl_DbgReport("[%s] Debug Info End \n", "StateInfo");
    return 0;
}

const DbgRow kTopRows[] = {
    {"ver", nothing, "Display current version."},
    {"help", nothing, "Show this help."},
    {"mode", t_mode, "Mode Control Test Func."},
    {"power", t_power, "Power Control Test Func."},
    {"memory", t_memory, "Memory Control Test Func."},
    {"display", t_display, "Display Control Test Func."},
    {"media", t_media, "Media Control Test Func."},
    {"thermal", t_thermal, "Thermal Control Test Func."},
    {"state", t_state, "ModeSrv All State Info View."},
    {"warn", t_warn, "ModeSrv Warning Section Test."},
    {"crit", t_crit, "ModeSrv Critical Section Test."},
    {"ulog", t_ulog, "User log Send Test."},
    {"ulogun", t_ulogun, "User log Callback Unregist Test."},
    {"lumo", t_lumo, "Get Info by Lumo Test."},
    {"lumoun", t_lumoun, "Get Info by Lumo Unregist Test."},
    {"", nullptr, ""},
};

}  // namespace

void mode_ctrl_DbgReport(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vsnprintf(s_line, sizeof s_line, format, args);
    va_end(args);
    size_t n = std::strlen(s_line);
    std::printf(n > 0 && s_line[n - 1] == '\n' ? "%s" : "%s\n", s_line);
    std::fflush(stdout);
}

const char* mode_ctrl_DbgLastLine() { return s_line; }

int32_t MODE_DbgMenu(int32_t argc, const char* const* argv) { return run(kTopRows, argc, argv); }
