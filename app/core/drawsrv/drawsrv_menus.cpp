/*
 * Supplies the command rows that the draw-server task registers at its start, and answers records
 * for two of the menus itself. The install passes a pointer to a static table, and the task reads
 * it once after clearing its slots, so the install has to come before the task starts. From then
 * on a record's argument text, already split at its commas, reaches a menu function here, which
 * looks up argv[0] in its own table and calls that row's handler. DRAWSRV_RunRecord drops what the
 * handlers return, so the printed text is the only answer a sender's command gives.
 */
#include "app/core/drawsrv/drawsrv_menus.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/capture/rec_cam.h"
#include "app/playsrv/play_still.h"
#include "app/core/cmn.h"
#include "app/core/drawsrv/drawsrv.h"
#include "app/core/drawsrv/test_commands.h"
#include "app/core/drawsrv/varsel_cmd.h"
#include "app/debug/app_dbg.h"
#include "app/evnt/evnt_mgr.h"
#include "app/evnt/measure/measure.h"
#include "app/extif/extif_dbg.h"
#include "app/mode/mode_ctrl.h"
#include "app/stg/stg.h"
#include "app/ui/draw_osd.h"
#include "fs/dfm/dfm.h"
#include "fs/efsrv/efsrv.h"
#include "fs/file_ctrl/file_ctrl.h"
#include "platform/osal/osal.h"
#include "recsrv/src/recstrg/rec_strg.h"

// Written by the "list" sub-command: 1 to show the path and label lists, 0 to hide them. It starts
// at 0, as static storage does.
uint8_t gDrawsrvPidLid;

namespace {

int32_t test_cmd(int32_t argc, const char* const*) { return argc; }

// Atomic because the setter and the task that runs the menu may be on different threads. The table
// row points at DRAWSRV_MprsrvMenu and not at this handler, so a menu set after the task has
// registered its rows still takes effect on the next record.
std::atomic<SysDbgMenuHandler> s_mprsrv_menu{nullptr};

#define DRAWSRV_TEST_COMMAND_ROW(name, handler, help) {name, handler, help},
// Must keep static storage: DRAWSRV_SetTestCommands stores the pointer and copies no rows.
const DrawsrvTestCommand s_camera_test_commands[] = {DRAWSRV_TEST_COMMANDS(DRAWSRV_TEST_COMMAND_ROW)};
#undef DRAWSRV_TEST_COMMAND_ROW

// ---- DrawSrv and Common service tables -------------------------------------------------------

int32_t draw_registered(int32_t, const char* const*) {
    DRAW_OSD_DumpRegistered();
    return 0;
}

int32_t draw_ver(int32_t, const char* const*) {
    SYS_DbgPrint(": RS-232C Serial Debug Monitor Ver ");
    SYS_DbgPrint("0.02");
    SYS_DbgPrint(": Current Command Table = DrawSrv Menu Table \n");
    return 0;
}

// Declared ahead because the table needs its address, while its body needs the size of the
// finished table.
int32_t draw_help(int32_t, const char* const*);

// argv[0] is the word "list" itself, so "list,1" arrives with argc 2 and turns the lists on. Base
// 0 lets "0x1" count as 1 too. Any other form, such as "list" alone, "list,2" or "list,1,1", turns
// them off.
int32_t draw_list(int32_t argc, const char* const* argv) {
    if (argc == 2 && std::strtol(argv[1], nullptr, 0) == 1) {
        gDrawsrvPidLid = 1;
        std::printf("show path & label lists\n");
    } else {
        gDrawsrvPidLid = 0;
        std::printf("not show path & label lists\n");
    }
    return 0;
}

int32_t menu_exit(int32_t, const char* const*) {
    SYS_DbgExit();
    return 0;
}

const SysDbgMenuRow s_drawsrv_menu[] = {
    {"registered", draw_registered, "Show registered path and label.\t"},
    {"ver", draw_ver, "Display current version.\t\t\t"},
    {"help", draw_help, "Show this help.\t\t\t\t\t"},
    {"list", draw_list, "Show Path & Label list,\t\t\t"},
    {"exit", menu_exit, "Go to Top Menu.\t\t\t\t\t"},
};

void print_help(const SysDbgMenuRow* rows, size_t count) {
    SYS_DbgPrint("\n*** Help ***\n");
    for (size_t i = 0; i < count; ++i) std::printf("%s\t:\t%s\n", rows[i].name, rows[i].help);
}

int32_t draw_help(int32_t, const char* const*) {
    print_help(s_drawsrv_menu, sizeof s_drawsrv_menu / sizeof s_drawsrv_menu[0]);
    return 0;
}

int32_t cmn_ver(int32_t, const char* const*) {
    SYS_DbgPrint(": RS-232C Serial Debug Monitor Ver. ");
    SYS_DbgPrint("0.02");
    SYS_DbgPrint(": Current Command Table = Common service Menu Table\n");
    char built[64];
    // The date and time are those at which this source file was compiled, so they stay the same
    // when only other files are rebuilt.
    std::snprintf(built, sizeof built, ": (%s %s)\n", __DATE__, __TIME__);
    SYS_DbgPrint(built);
    return 0;
}

int32_t cmn_help(int32_t, const char* const*);

int32_t cmn_varsel(int32_t argc, const char* const* argv) {
    // The sub-command itself and its seven hexadecimal arguments.
    if (argc != 8) return 0;
    static const char* const kNames[7] = {"sect", "page", "addr", "id", "offset", "size", "data"};
    uint32_t v[7];
    for (int32_t i = 0; i < 7; ++i) {
        // Base 16 reads "1F" and "0x1F" alike as 31; an empty or non-hexadecimal argument gives 0.
        v[i] = static_cast<uint32_t>(std::strtoul(argv[i + 1], nullptr, 16));
        char line[48];
        std::snprintf(line, sizeof line, "%s = 0x%02X\n", kNames[i], v[i]);
        SYS_DbgPrint(line);
    }
    // The lines above print the full 32-bit values, but sect, page and data are cut to 8 bits here
    // and addr to 16: a sect of 123 prints as 0x123 and is passed as 0x23. The order of v follows
    // kNames.
    CMN_VarselCommand(static_cast<uint8_t>(v[0]), static_cast<uint8_t>(v[1]), static_cast<uint16_t>(v[2]), v[3], v[4],
                      v[5], static_cast<uint8_t>(v[6]));
    SYS_DbgPrint("completed.\n");
    return 0;
}

int32_t cmn_dbginfo(int32_t argc, const char* const* argv) {
    if (argc < 2) {
        SYS_DbgPrint("[Usage] dispdebuginfo <flag>\n flag = 0 all disp\n flag = 1 use disp\n");
        return 0;
    }
    // Base 10 here, unlike "list": "0x1" is read as 0.
    EVNT_MGR_DumpRouteTable(static_cast<int32_t>(std::strtol(argv[1], nullptr, 10)));
    return 0;
}

int32_t cmn_mode(int32_t, const char* const*) {
    // Indexed by the operating mode, so the order of the texts is the order of the mode numbers (1
    // is CIPA, as cmn_cipa also tests). A new mode needs its text here.
    static const char* const kModes[3] = {"\n[MEASURE] OperatingMode = NORMAL\n\n", "\n[MEASURE] OperatingMode = CIPA\n\n",
                                          "\n[MEASURE] OperatingMode = UL\n\n"};
    SYS_DbgPrint(kModes[CMN_GetOperatingMode()]);
    return 0;
}

// Makes the request only in mode 1. A result other than 0 is printed, yet the handler still
// returns 0.
int32_t cmn_cipa(int32_t, const char* const*) {
    if (CMN_GetOperatingMode() == 1) {
        int32_t rc = MEASURE_ReqCipaStep();
        if (rc != 0) {
            char line[64];
            std::snprintf(line, sizeof line, "%s = 0x%02X\n", "[MEASURE] reqcipamode Err", static_cast<unsigned>(rc));
            SYS_DbgPrint(line);
        }
    } else {
        SYS_DbgPrint("\n[MEASURE] OperatingMode Not CIPA Mode\n\n");
    }
    return 0;
}

int32_t cmn_sem(int32_t, const char* const*) {
    CMN_DumpSem();
    return 0;
}

int32_t cmn_thread(int32_t, const char* const*) {
    CMN_DumpTid();
    return 0;
}

const SysDbgMenuRow s_cmnsrv_menu[] = {
    {"ver", cmn_ver, "Display current version.\t\t\t"},
    {"help", cmn_help, "Show this help.\t\t\t\t\t"},
    {"varsel", cmn_varsel, "Call VARSEL callback.\t\t\t\t"},
    {"dbginfo", cmn_dbginfo, "Disp Debug Info.\t\t\t\t\t"},
    {"mode", cmn_mode, "Get Operating Mode.\t\t\t\t"},
    {"cipa", cmn_cipa, "Request CIPA Mode.\t\t\t\t\t"},
    {"sem", cmn_sem, "Get Sem Stat.\t\t\t\t\t    "},
    {"thread", cmn_thread, "Get TaskName\t\t\t\t        "},
    {"exit", menu_exit, "Go to Top Menu.\t\t\t\t\t"},
};

int32_t cmn_help(int32_t, const char* const*) {
    print_help(s_cmnsrv_menu, sizeof s_cmnsrv_menu / sizeof s_cmnsrv_menu[0]);
    return 0;
}

// Matches the whole name, case included, so "lis" does not find "list". A null name finds nothing.
const SysDbgMenuRow* find_row(const SysDbgMenuRow* rows, size_t count, const char* name) {
    if (name == nullptr) return nullptr;
    for (size_t i = 0; i < count; ++i) {
        if (std::strcmp(rows[i].name, name) == 0) return &rows[i];
    }
    return nullptr;
}

}  // namespace

// `count` is written without a check and must not be null. The rows stay owned by this module.
const DrawsrvTestCommand* DRAWSRV_CameraTestCommands(size_t* count) {
    *count = sizeof s_camera_test_commands / sizeof s_camera_test_commands[0];
    return s_camera_test_commands;
}

void DRAWSRV_SetMprsrvMenu(SysDbgMenuHandler menu) { s_mprsrv_menu.store(menu); }

int32_t DRAWSRV_MprsrvMenu(int32_t argc, const char* const* argv) {
    // Loaded once into a local, so the null check and the call see the same handler even if
    // another one is set in between.
    SysDbgMenuHandler menu = s_mprsrv_menu.load();
    if (menu == nullptr) {
        std::printf("mprsrv: no menu installed\n");
        return -1;
    }
    return menu(argc, argv);
}

void DRAWSRV_InstallCameraTestCommands() {
    size_t count = 0;
    const DrawsrvTestCommand* rows = DRAWSRV_CameraTestCommands(&count);
    DRAWSRV_SetTestCommands(rows, count);
}

int32_t DRAWSRV_DrawSrvMenu(int32_t argc, const char* const* argv) {
    constexpr size_t rows = sizeof s_drawsrv_menu / sizeof s_drawsrv_menu[0];
    // A record with empty argument text comes with argc 0, and the test keeps argv[0] from being
    // used then; it ends in the help, as an unknown name does. The row's handler gets argv
    // unshifted, so its own arguments start at argv[1].
    const SysDbgMenuRow* row = argc > 0 ? find_row(s_drawsrv_menu, rows, argv[0]) : nullptr;
    if (row == nullptr) return draw_help(argc, argv);
    return row->handler(argc, argv);
}

int32_t DRAWSRV_CmnSrvMenu(int32_t argc, const char* const* argv) {
    constexpr size_t rows = sizeof s_cmnsrv_menu / sizeof s_cmnsrv_menu[0];
    const SysDbgMenuRow* row = argc > 0 ? find_row(s_cmnsrv_menu, rows, argv[0]) : nullptr;
    if (row == nullptr) {
        std::printf("Unknown Command\n");
        return cmn_help(argc, argv);
    }
    return row->handler(argc, argv);
}

// Walks each row of the slot table and each slot in it. A slot whose state cannot be read prints
// its error code and is skipped, and the dump goes on with the next one.
void CMN_DumpSem() {
    for (int32_t r = 0; r < CMN_MbfSlotRowCount(); ++r) {
        const CmnMbfSlotRow* row = CMN_MbfSlotRowAt(r);
        for (int32_t slot = 0; slot < row->slot_count; ++slot) {
            OSAL_T_RSEM st{};
            int32_t er = osal_stat_sem(CMN_MbfSlotSemNo(row->mbfid, slot), &st);
            if (er != OSAL_E_OK) {
                std::printf("osal_stat_sem NG ercd = %d\n", er);
                continue;
            }
            std::printf("%s [%d] ", row->count_name, slot);
            // The escape codes turn the text red and then reset the colour, so that the rest of
            // the line prints normally.
            if (st.count == 1) std::printf("\33[31mLocked [%d]\33[0m", st.count);
            else std::printf("UnLocked [%d]", st.count);
            std::printf("theread [0x%x] waiter[0x%x]]\n", st.holder, st.waiter);
        }
        std::printf("\n\n");
    }
}

void CMN_DumpTid() {
    for (int32_t i = 0; i < CMN_THREAD_TABLE_SIZE; ++i) {
        // Name and handle share the index i. The cast to unsigned keeps the low 32 bits of a
        // handle where pointers are 64 bits wide.
        std::printf(" [%s] threadId = 0x%x\n", CMN_GetTidName(i),
                    static_cast<unsigned>(reinterpret_cast<uintptr_t>(cmn_threadidtbl[i])));
    }
}
