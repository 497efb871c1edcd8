#include "app/core/drawsrv/drawsrv.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/capture/rec_cam.h"
#include "app/playsrv/play_still.h"
#include "app/core/cmn.h"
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
#include "mprsrv/src/cmn/mprsrv.h"
#include "platform/osal/osal.h"
#include "platform/posix/posix.h"
#include "recsrv/src/recstrg/rec_strg.h"

uint8_t gDrawsrvPidLid;

namespace {

constexpr const char* kFifoPath = "/tmp/test_fifo";
// Owner read and write only: the FIFO runs debug commands, so no other user may feed it.
constexpr mode_t kFifoMode = 0600;

struct CmdSlot {
    SysDbgMenuHandler handler;
    void* user_data;
    char name[DRAWSRV_NAME_SIZE];
};

CmdSlot s_commands[DRAWSRV_CMD_SLOTS];
bool s_commands_ready = false;

int32_t test_cmd(int32_t argc, const char* const*) { return argc; }

struct TestCommand {
    const char* name;
    SysDbgMenuHandler handler;
    const char* help;
};

#define DRAWSRV_TEST_COMMAND_ROW(name, handler, help) {name, handler, help},
const TestCommand s_test_commands[] = {
    DRAWSRV_TEST_COMMANDS(DRAWSRV_TEST_COMMAND_ROW)
    {"end", nullptr, ""},
};
#undef DRAWSRV_TEST_COMMAND_ROW

bool has_terminator(const uint8_t* field, size_t size) {
    return std::memchr(field, '\0', size) != nullptr;
}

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

int32_t draw_help(int32_t, const char* const*);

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
        v[i] = static_cast<uint32_t>(std::strtoul(argv[i + 1], nullptr, 16));
        char line[48];
        std::snprintf(line, sizeof line, "%s = 0x%02X\n", kNames[i], v[i]);
        SYS_DbgPrint(line);
    }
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
    EVNT_MGR_DumpRouteTable(static_cast<int32_t>(std::strtol(argv[1], nullptr, 10)));
    return 0;
}

int32_t cmn_mode(int32_t, const char* const*) {
    static const char* const kModes[3] = {"\n[MEASURE] OperatingMode = NORMAL\n\n", "\n[MEASURE] OperatingMode = CIPA\n\n",
                                          "\n[MEASURE] OperatingMode = UL\n\n"};
    SYS_DbgPrint(kModes[CMN_GetOperatingMode()]);
    return 0;
}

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

const SysDbgMenuRow* find_row(const SysDbgMenuRow* rows, size_t count, const char* name) {
    if (name == nullptr) return nullptr;
    for (size_t i = 0; i < count; ++i) {
        if (std::strcmp(rows[i].name, name) == 0) return &rows[i];
    }
    return nullptr;
}

// ---- the FIFO -----------------------------------------------------------------------------------

// One command: a fresh open, one record, close. The end is read-only, so the close of the
// last writer shows as the end of the data: bytes of a record that is not whole by then (a
// stray "printf abc > tmp/test_fifo") are dropped there, and the next writer's record is read
// from its start. A record that does not start with the magic is read on from the first
// "TEST" in it (or the tail that may begin one): the reader finds the next record again.
// A writer may also open before the reader has seen the last one close; its record then
// follows the cut one's bytes with no end of the data between them. A writer puts a record
// into the pipe in one write, which a read takes whole: so bytes of a record already held
// when a later read brings a "TEST" were a record cut short, and the record starts there
// (a read asks for a whole record, so that the later one comes whole too; what a read brings
// past the record's end is dropped).
int32_t run_one_command() {
    int fd = posix::open(kFifoPath, O_RDONLY | O_NONBLOCK);
    if (fd < 0) {
        CMN_DlyTsk(1000);  // the FIFO went away; do not spin
        return DRAWSRV_ERR_OPEN;
    }
    uint8_t record[2 * DRAWSRV_RECORD_SIZE];
    size_t have = 0;
    int32_t rc = DRAWSRV_OK;
    while (have < DRAWSRV_RECORD_SIZE) {
        pollfd p{fd, POLLIN, 0};
        if (posix::poll(&p, 1, -1) < 0 && errno != EINTR) {
            rc = DRAWSRV_ERR_READ;
            break;
        }
        const size_t held = have;
        ssize_t n = posix::read(fd, record + have, held == 0 ? DRAWSRV_RECORD_SIZE - have : DRAWSRV_RECORD_SIZE);
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
        if (n <= 0) {
            rc = DRAWSRV_ERR_READ;  // every writer gone: what came of a record is dropped
            break;
        }
        have += static_cast<size_t>(n);
        size_t keep = 0;  // where the record starts: the first "TEST" or a tail that may begin one
        for (size_t at = held; held != 0 && at + 4 <= have; ++at) {
            if (std::memcmp(record + at, "TEST", 4) == 0) {
                keep = at;  // a later write's record after a cut one
                break;
            }
        }
        while (keep < have && std::memcmp(record + keep, "TEST", have - keep < 4 ? have - keep : 4) != 0) ++keep;
        if (keep != 0) {
            std::memmove(record, record + keep, have - keep);
            have -= keep;
        }
    }
    if (rc == DRAWSRV_OK) {
        bool ran = false;
        rc = DRAWSRV_RunRecord(record, DRAWSRV_RECORD_SIZE, &ran);
    }
    posix::close(fd);
    return rc;
}

}  // namespace

void DRAWSRV_ClearCommands() {
    std::memset(s_commands, 0, sizeof s_commands);
    s_commands_ready = true;
}

int32_t DRAWSRV_RegistCommand(const char* name, SysDbgMenuHandler handler, void* user_data) {
    if (!s_commands_ready) DRAWSRV_ClearCommands();
    if (name == nullptr) return DRAWSRV_REGIST_NULL_NAME;
    if (std::strlen(name) >= DRAWSRV_NAME_SIZE) return DRAWSRV_REGIST_LONG_NAME;
    CmdSlot* free_slot = nullptr;
    for (CmdSlot& slot : s_commands) {
        if (slot.handler != nullptr && std::strncmp(slot.name, name, DRAWSRV_NAME_SIZE - 1) == 0) {
            return DRAWSRV_REGIST_EXISTS;
        }
        if (slot.handler == nullptr && free_slot == nullptr) free_slot = &slot;
    }
    if (free_slot == nullptr) return DRAWSRV_REGIST_FULL;
    free_slot->handler = handler;
    free_slot->user_data = user_data;
    std::strncpy(free_slot->name, name, DRAWSRV_NAME_SIZE - 1);
    free_slot->name[DRAWSRV_NAME_SIZE - 1] = '\0';
    return DRAWSRV_REGIST_OK;
}

int32_t DRAWSRV_RunRecord(const uint8_t* record, size_t length, bool* ran) {
    if (ran != nullptr) *ran = false;
    if (record == nullptr || length < DRAWSRV_RECORD_SIZE || std::memcmp(record, "TEST", 4) != 0) {
        return DRAWSRV_ERR_READ;
    }
    // Both texts must end inside their fields: nothing is ever read past the record.
    if (!has_terminator(record + DRAWSRV_NAME_OFFSET, DRAWSRV_NAME_SIZE) ||
        !has_terminator(record + DRAWSRV_ARGS_OFFSET, DRAWSRV_ARGS_SIZE)) {
        return DRAWSRV_ERR_READ;
    }
    const char* name = reinterpret_cast<const char*>(record + DRAWSRV_NAME_OFFSET);
    const CmdSlot* found = nullptr;
    for (const CmdSlot& slot : s_commands) {
        if (slot.handler != nullptr && std::strncmp(slot.name, name, DRAWSRV_NAME_SIZE - 1) == 0) {
            found = &slot;
            break;
        }
    }
    if (found == nullptr) return DRAWSRV_OK;

    char args[DRAWSRV_ARGS_SIZE];
    std::memcpy(args, record + DRAWSRV_ARGS_OFFSET, sizeof args);
    const char* argv[DRAWSRV_MAX_ARGS + 1] = {};
    int32_t argc = 0;
    if (args[0] != '\0') {
        char* cursor = args;
        while (argc < DRAWSRV_MAX_ARGS) {
            argv[argc++] = cursor;
            char* comma = std::strchr(cursor, ',');
            if (comma == nullptr) break;
            *comma = '\0';
            cursor = comma + 1;
        }
    }
    found->handler(argc, argv);
    if (ran != nullptr) *ran = true;
    return DRAWSRV_OK;
}

int32_t DRAWSRV_DrawSrvMenu(int32_t argc, const char* const* argv) {
    constexpr size_t rows = sizeof s_drawsrv_menu / sizeof s_drawsrv_menu[0];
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
            if (st.count == 1) std::printf("\33[31mLocked [%d]\33[0m", st.count);
            else std::printf("UnLocked [%d]", st.count);
            std::printf("theread [0x%x] waiter[0x%x]]\n", st.holder, st.waiter);
        }
        std::printf("\n\n");
    }
}

void CMN_DumpTid() {
    for (int32_t i = 0; i < CMN_THREAD_TABLE_SIZE; ++i) {
        std::printf(" [%s] threadId = 0x%x\n", CMN_GetTidName(i),
                    static_cast<unsigned>(reinterpret_cast<uintptr_t>(cmn_threadidtbl[i])));
    }
}

void drawsrv() {
    CMN_SchedClockMark("drawsrv");
    DRAWSRV_ClearCommands();
    posix::unlink(kFifoPath);
    struct stat st {};
    if (posix::stat(kFifoPath, &st) != 0) {
        if (posix::mkfifo(kFifoPath, kFifoMode) != 0) {
            posix::unlink(kFifoPath);
            return;
        }
    }
    for (const TestCommand& cmd : s_test_commands) {
        if (cmd.handler == nullptr) break;
        DRAWSRV_RegistCommand(cmd.name, cmd.handler, nullptr);
    }
    for (;;) run_one_command();
}
