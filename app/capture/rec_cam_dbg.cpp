// The "Rec Cam Menu Table": capture control's requests from the serial debug monitor,
// reached through the Rec table's "cam" (test FIFO "recsrv cam,NAME,ARG").
#include "app/capture/rec_cam_dbg.h"

#include <cstdio>
#include <cstring>

#include "app/capture/rec_cam.h"
#include "app/capture/rec_ctrl.h"
#include "app/capture/rec_cam_shared.h"
#include "app/capture/rec_expo.h"
#include "app/sys/sys_dbg.h"
#include "recsrv/src/recstrg/rec_strg.h"

namespace {

// The command ids of the requests this table makes.
enum : uint32_t {
    // These must match the ids capture control dispatches on. They lie in 39 to 136, so the same
    // handler gets them whatever the shooting state.
    kCleaning = 43,
    kCleaningB = 44,
    kPixelMapping = 45,
    kCtrlMfc = 46,
    kMfcRelease = 47,
    kMfcAf = 48,
    kClearBootWait = 53,
};

// Every request of the table gets a completion that does nothing.
int32_t ignore_done(int32_t) { return 0; }
// Ignoring the pointer matters: the handlers behind abortFpnr and resetBrk call back with null.
int32_t ignore_record(uint8_t*) { return 0; }

// Reports only whether the request was accepted. What the command later does is not seen here,
// since the completions discard it.
int32_t sent(int32_t result) {
    if (result != 0) std::printf("testcmd error!!!!!!!\n");
    return result;
}

// A request record {id, p0 = value, done at p4}, as the request functions post it; the
// handlers of these commands call back with a record.
int32_t post_request(uint32_t id, uint8_t value) {
    RecCamCmd record{};
    rec_ctrl_ClearCmd(&record);
    record.id = id;
    // The value takes byte 0 and the callback starts at byte 4, so the two do not overlap.
    record.param[0] = value;
    RecCamCallback done = ignore_record;
    std::memcpy(record.param + REC_CAM_DONE_AT, &done, sizeof done);
    return sent(REC_CAM_PostCmd(&record));
}

// "0x" hexadecimal, else decimal; the low byte is used.
uint8_t argument(int32_t argc, const char* const* argv) {
    // argv[0] is the row's own name, so the value is argv[1], and a missing one counts as 0. For
    // example, "0x130" is 304 and its low byte gives 48.
    return argc >= 2 ? static_cast<uint8_t>(sys_dbg_ParseNumber(argv[1])) : 0;
}

// Declared ahead because the table needs the function and the function reads the table.
int32_t cam_help(int32_t, const char* const*);
int32_t cam_ver(int32_t, const char* const*) {
    REC_STRG_DbgBanner(": Current Command Table = Rec Cam Menu Table \n");
    return 0;
}
int32_t strg_ver(int32_t, const char* const*) {
    REC_STRG_DbgBanner(": Current Command Table = Rec Strg Menu Table \n");
    return 0;
}
// A row that takes no argument tests for argc 1, its name alone. With anything more it posts
// nothing and still returns 0, without the error text.
int32_t cam_cl(int32_t argc, const char* const*) { return argc == 1 ? post_request(kCleaning, 0) : 0; }
int32_t cam_cla(int32_t argc, const char* const*) { return argc == 1 ? post_request(kCleaningB, 0) : 0; }
// Unlike the rows that insist on argc 1, the three Mfc rows run with or without an argument and
// ignore those after the first.
int32_t cam_ctrl_mfc(int32_t argc, const char* const* argv) { return post_request(kCtrlMfc, argument(argc, argv)); }
int32_t cam_mfc_rel(int32_t argc, const char* const* argv) { return post_request(kMfcRelease, argument(argc, argv)); }
int32_t cam_mfc_af(int32_t argc, const char* const* argv) { return post_request(kMfcAf, argument(argc, argv)); }
int32_t cam_pixel_mapping(int32_t argc, const char* const*) {
    return argc == 1 ? post_request(kPixelMapping, 0) : 0;
}
int32_t cam_disp_ctrl(int32_t argc, const char* const*) {
    if (argc != 1) return 0;
    // The record lives only for this call; the row gives back the call's result, not the contents.
    uint8_t record[REC_CAM_DISP_INFO_SIZE] = {};
    return REC_CAM_GetDispCtrlInfo(record);
}
// Posted whatever is running: the handler cancels only in capture phase 3 without auto HDR, and
// otherwise just completes.
int32_t cam_abort_fpnr(int32_t argc, const char* const*) { return argc == 1 ? sent(REC_CAM_ReqAbortFpnr(ignore_record)) : 0; }
int32_t cam_cancel_self(int32_t argc, const char* const*) { return argc == 1 ? sent(REC_CAM_ReqCmd50(ignore_record)) : 0; }
int32_t cam_reset_brk(int32_t argc, const char* const*) { return argc == 1 ? sent(REC_CAM_ReqResetBracket(ignore_record)) : 0; }
// This request's completion takes a module id instead of a record, hence ignore_done and not
// ignore_record.
int32_t set_exposure(uint32_t which, uint8_t value) {
    RecCamSetExposureReq request{ignore_done, which, value};
    return sent(REC_CAM_ReqSetExposure(&request));
}
int32_t cam_set_bulb(int32_t argc, const char* const*) { return argc == 1 ? set_exposure(0, 0) : 0; }
int32_t cam_set_f56(int32_t argc, const char* const*) { return argc == 1 ? set_exposure(1, 48) : 0; }
int32_t cam_clear_boot_wait(int32_t argc, const char* const*) {
    return argc == 1 ? post_request(kClearBootWait, 0) : 0;
}
// Asks directly instead of posting a command. A result of 1 means busy, not a failure, so it does
// not go through sent().
int32_t cam_check_mode(int32_t argc, const char* const*) { return argc == 1 ? REC_CAM_IsBusy() : 0; }
int32_t cam_exit(int32_t, const char* const*) {
    SYS_DbgExit();
    return 0;
}

}  // namespace

// A new row belongs above the closing "ver", with REC_CAM_DBG_ROWS and REC_CAM_DBG_HELP_ROWS both
// raised by one. Otherwise the help would leave out the row that moved past its limit.
const SysDbgMenuRow rec_cam_CamMenuTable[REC_CAM_DBG_ROWS] = {
    {"ver", cam_ver, "Display current version.\t\t"},
    {"help", cam_help, "Show this help.\t\t\t"},
    {"cl", cam_cl, "ExecCleaningMode.\t\t"},
    {"cla", cam_cla, "ExecCleaningMode.\t\t"},
    {"ctrlMfc", cam_ctrl_mfc, "CtrlMfc.\t\t\t"},
    {"mfcRel", cam_mfc_rel, "mfcRel.\t\t\t\t"},
    {"mfcAf", cam_mfc_af, "mfcAf.\t\t\t\t"},
    {"pixelMapping", cam_pixel_mapping, "pixelMapping.\t\t\t"},
    {"dispCtrl", cam_disp_ctrl, "dispCtrl.\t\t\t"},
    {"abortFpnr", cam_abort_fpnr, "abortFpnr.\t\t\t"},
    {"cancelSelf", cam_cancel_self, "cancelSelf.\t\t\t"},
    {"resetBrk", cam_reset_brk, "resetBrk.\t\t\t"},
    {"setBulb", cam_set_bulb, "setBulb.\t\t\t"},
    {"setF56", cam_set_f56, "setF56.\t\t\t\t"},
    {"clearBootWait", cam_clear_boot_wait, "clearBootWait.\t\t\t"},
    {"checkMode", cam_check_mode, "checkMode.\t\t\t"},
    {"exit", cam_exit, "Go to Top Menu.\t\t\t"},
    // Reachable by name only through the first "ver"; the help lists the rows above it.
    {"ver", strg_ver, "Display current version.\t\t"},
};

namespace {

int32_t cam_help(int32_t, const char* const*) {
    std::printf("\n*** Help ***\n");
    for (int32_t i = 0; i < REC_CAM_DBG_HELP_ROWS; ++i) {
        std::printf("%s\t:\t%s\n", rec_cam_CamMenuTable[i].name, rec_cam_CamMenuTable[i].help);
    }
    return 0;
}

}  // namespace

// The result is the row's own, so 0 can mean success, an unknown name or a row that declined its
// arguments.
int32_t REC_CAM_DbgMenu(int32_t argc, const char* const* argv) {
    if (argc < 1 || argv == nullptr || argv[0] == nullptr) return 0;
    for (const SysDbgMenuRow& row : rec_cam_CamMenuTable) {
        // The comparison takes in the end of a short name, so "cl" does not match "cla". The
        // search stops at the first match, which makes the order of equal names count.
        if (std::strncmp(row.name, argv[0], sizeof row.name) == 0) return row.handler(argc, argv);
    }
    return 0;
}

// Makes the commands reachable two ways: the monitor gets the table itself, while the Rec table
// gets the function that searches it.
void rec_cam_DbgInit() {
    SYS_DbgSetMenu(rec_cam_CamMenuTable);
    REC_STRG_SetCamMenu(REC_CAM_DbgMenu);
}
