#include "recsrv/src/recstrg/rec_strg.h"

#include <cstdio>
#include <cstring>
#include <iterator>

#include "app/core/cmn.h"
#include "app/sys/sys_info.h"

// ---- the mode task's steps ----------------------------------------------------------------------

uint16_t rec_strg_sys_firm_ver = 0;

int32_t REC_STRG_ReqOff(int32_t (*completion)(int32_t module)) {
    if (completion != nullptr) completion(24);
    return 0;
}

void REC_STRG_UpdateFirmVer() {
    uint8_t major = 0;
    uint8_t minor = 0;
    if (SYS_GetFirmVersion(&major, &minor) != 0) return;
    rec_strg_sys_firm_ver = static_cast<uint16_t>(major << 8 | minor);
}

// ---- the capture debug menus ---------------------------------------------------------------------
// The Rec menu and its Strg table, reached through the test FIFO's "recsrv". The Cam table
// belongs with capture control's requests and is handed over by capture control.

uint8_t fl_printf;

namespace {

RecStrgDbgTable s_cam_menu = nullptr;

constexpr int32_t kRecCamMbf = 7;
constexpr int32_t kRecCamMsgSize = 244;
constexpr uint16_t kRecCamExtif = 1;
constexpr uint16_t kRecCamCmd = 2;
constexpr uint32_t kRecCamPayload = 204;

using MenuHandler = int32_t (*)(int32_t argc, const char* const* argv);
struct MenuRow {
    const char* name;
    MenuHandler handler;
    const char* help;
};

int32_t post_rec_cam(uint16_t kind, const uint8_t* payload) {
    uint8_t message[256] = {};
    std::memcpy(message, &kind, sizeof kind);
    std::memcpy(message + 4, payload, kRecCamPayload);
    if (CMN_SndMbfTmo(kRecCamMbf, message, kRecCamMsgSize, -1) != 0) {
        std::printf("testcmd error!!!!!!!\n");
        return 1;
    }
    return 0;
}

// A companion command with its host-command index, nothing else in it.
int32_t post_extif(uint32_t index) {
    uint8_t payload[kRecCamPayload] = {};
    std::memcpy(payload + 200, &index, sizeof index);
    return post_rec_cam(kRecCamExtif, payload);
}

int32_t post_cmd(uint32_t id, uint32_t word) {
    uint8_t payload[kRecCamPayload] = {};
    std::memcpy(payload, &id, sizeof id);
    std::memcpy(payload + 4, &word, sizeof word);
    return post_rec_cam(kRecCamCmd, payload);
}

void dashes() { std::printf(": ------------------------------------------------------------- \n"); }
void banner(const char* table) { REC_STRG_DbgBanner(table); }

int32_t test_cb1(uint32_t) {
    std::printf("-------\n");
    std::printf("test_cb1\n");
    std::printf("-------\n");
    return 0;
}
int32_t test_cb(int32_t) {
    std::printf("-------\n");
    std::printf("test_cb\n");
    std::printf("-------\n");
    return 0;
}

int32_t strg_ver(int32_t, const char* const*) {
    banner(": Current Command Table = Rec Strg Menu Table \n");
    return 0;
}
int32_t strg_help(int32_t, const char* const*);
int32_t strg_req_preoff(int32_t, const char* const*) {
    RecStrgNotifyReq req{test_cb1, 0};
    return REC_STRG_ReqPreOff(&req);
}
int32_t strg_cancel_preoff(int32_t, const char* const*) {
    RecStrgNotifyReq req{test_cb1, 0};
    return REC_STRG_CancelPreOff(&req);
}
int32_t strg_req_off(int32_t, const char* const*) { return REC_STRG_ReqOff(test_cb); }
int32_t go_top(int32_t, const char* const*) { return 0; }

const MenuRow kStrgTable[] = {
    {"ver", strg_ver, "Display current version.\t\t"},
    {"help", strg_help, "Show this help.\t\t\t"},
    {"req_preoff", strg_req_preoff, "Show this help.\t\t\t"},
    {"cancel_preoff", strg_cancel_preoff, "Show this help.\t\t\t"},
    {"req_off", strg_req_off, "Show this help.\t\t\t"},
    {"exit", go_top, "Go to Top Menu.\t\t\t"},
};

void print_help(const MenuRow* rows, size_t count) {
    std::printf("\n*** Help ***\n");
    for (size_t i = 0; i < count; ++i) std::printf("%s\t:\t%s\n", rows[i].name, rows[i].help);
}

int32_t strg_help(int32_t, const char* const*) {
    print_help(kStrgTable, std::size(kStrgTable));
    return 0;
}

int32_t rec_ver(int32_t, const char* const*) {
    banner(": Current Command Table = Rec Menu Table\n");
    return 0;
}
int32_t rec_help(int32_t, const char* const*);
int32_t rec_strg(int32_t, const char* const*) {
    std::printf("Rec Strg Menu.\n");
    return strg_help(0, nullptr);
}
int32_t rec_cam(int32_t, const char* const*) {
    std::printf("Rec Cam Menu.\n");
    if (s_cam_menu == nullptr) return 0;
    const char* const help[] = {"help"};
    return s_cam_menu(1, help);
}
int32_t rec_start(int32_t argc, const char* const*) { return argc == 1 ? post_extif(0) : 0; }
int32_t rec_end(int32_t argc, const char* const*) { return argc == 1 ? post_extif(1) : 0; }
int32_t rec_fl_on(int32_t, const char* const*) {
    fl_printf = 1;
    return 0;
}
int32_t rec_fl_off(int32_t, const char* const*) {
    fl_printf = 0;
    return 0;
}
int32_t rec_nothing(int32_t, const char* const*) { return 0; }
// The rows that reach capture control, through the hooks it installed when it started.
int32_t rec_cl(int32_t argc, const char* const*) {
    const RecStrgCamHooks cam = REC_STRG_GetCamHooks();
    return argc == 1 && cam.req_cleaning != nullptr ? cam.req_cleaning() : 0;
}
int32_t rec_gs(int32_t, const char* const*) {
    const RecStrgCamHooks cam = REC_STRG_GetCamHooks();
    std::printf("recstatus = 0x%x\n", cam.get_state != nullptr ? cam.get_state() : 0u);
    return 0;
}
int32_t rec_hostcom(int32_t argc, const char* const*) {
    const RecStrgCamHooks cam = REC_STRG_GetCamHooks();
    return argc == 1 && cam.host_comm_ready != nullptr ? cam.host_comm_ready() : 0;
}
int32_t rec_getfl(int32_t, const char* const*) {
    const RecStrgCamHooks cam = REC_STRG_GetCamHooks();
    std::printf("FLrecstatus = 0x%x\n", cam.flash_charge_status != nullptr ? cam.flash_charge_status() : 0u);
    return 0;
}
int32_t rec_bc(int32_t argc, const char* const*) { return argc == 1 ? post_cmd(92, 0) : 0; }
int32_t rec_lens_error(int32_t argc, const char* const*) { return argc == 1 ? post_cmd(116, 1) : 0; }

const MenuRow kRecTable[] = {
    {"ver", rec_ver, "Display current version.\t\t"},
    {"help", rec_help, "Show this help.\t\t\t"},
    {"cam", rec_cam, "Go to Rec Cam Menu.\t\t"},
    {"strg", rec_strg, "Go to Rec Strg Menu.\t\t"},
    {"exit", go_top, "Go to Top Menu.\t\t\t"},
    {"recstart", rec_start, "Rec Start Capt.\t\t\t"},
    {"recend", rec_end, "Rec End Capt.\t\t\t"},
    {"cl", rec_cl, "ExecCleaningMode.\t\t"},
    {"gs", rec_gs, "GetRECStatus.\t\t\t"},
    {"hostcom", rec_hostcom, "Hostcom.\t\t\t"},
    {"flon", rec_fl_on, "Flash_log_on.\t\t\t"},
    {"floff", rec_fl_off, "Flash_log_off.\t\t\t"},
    {"flcomp", rec_nothing, "Flash_charg.\t\t\t"},
    {"bc", rec_bc, "BCLock.\t\t\t\t"},
    {"getfl", rec_getfl, "GetRECFLStatus.\t\t\t"},
    {"lenserr", rec_lens_error, "rec_Lens_Error\t\t\t"},
};

int32_t rec_help(int32_t, const char* const*) {
    print_help(kRecTable, std::size(kRecTable));
    return 0;
}

int32_t lookup(const MenuRow* rows, size_t count, int32_t argc, const char* const* argv) {
    if (argc < 1 || argv == nullptr || argv[0] == nullptr) return 0;
    for (size_t i = 0; i < count; ++i) {
        if (std::strcmp(rows[i].name, argv[0]) == 0) return rows[i].handler(argc, argv);
    }
    return 0;
}

}  // namespace

void REC_STRG_DbgBanner(const char* table_line) {
    std::printf("\n\n");
    dashes();
    std::printf(": RS-232C Serial Debug Monitor Ver 0.02  \n");
    std::printf("%s", table_line);
    dashes();
}

void REC_STRG_SetCamMenu(RecStrgDbgTable table) { s_cam_menu = table; }

// "recsrv strg NAME" reaches the Strg table, "recsrv cam NAME" the Cam table; anything else
// the Rec table.
int32_t REC_STRG_DbgMenu(int32_t argc, const char* const* argv) {
    if (argc >= 2 && argv != nullptr && argv[0] != nullptr && std::strcmp(argv[0], "strg") == 0) {
        return lookup(kStrgTable, std::size(kStrgTable), argc - 1, argv + 1);
    }
    if (argc >= 2 && argv != nullptr && argv[0] != nullptr && std::strcmp(argv[0], "cam") == 0) {
        return s_cam_menu != nullptr ? s_cam_menu(argc - 1, argv + 1) : 0;
    }
    return lookup(kRecTable, std::size(kRecTable), argc, argv);
}

int32_t REC_STRG_ReqRemainCount() {
    constexpr int32_t kRecStrgMbf = 8;
    constexpr uint32_t kRequestRemainCount = 6;
    uint8_t message[24] = {};
    std::memcpy(message, &kRequestRemainCount, sizeof kRequestRemainCount);
    return CMN_SndMbfNoWait(kRecStrgMbf, message, sizeof message) == 0 ? 0 : 1;
}
