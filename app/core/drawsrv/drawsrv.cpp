#include "app/core/drawsrv/drawsrv.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/core/cmn.h"
#include "platform/posix/posix.h"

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
// The modules' menus the task registers at its start: the program start's (none before).
const DrawsrvTestCommand* s_test_commands = nullptr;
size_t s_test_command_count = 0;

bool has_terminator(const uint8_t* field, size_t size) {
    return std::memchr(field, '\0', size) != nullptr;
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

void DRAWSRV_SetTestCommands(const DrawsrvTestCommand* rows, size_t count) {
    s_test_commands = rows;
    s_test_command_count = rows != nullptr ? count : 0;
}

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
    for (size_t i = 0; i < s_test_command_count; ++i) DRAWSRV_RegistCommand(s_test_commands[i].name, s_test_commands[i].handler, nullptr);
    for (;;) run_one_command();
}
