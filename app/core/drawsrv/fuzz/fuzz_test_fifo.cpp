// libFuzzer target: what writers put into the camera's test FIFO ("/tmp/test_fifo"), read by
// the drawing server's task as the camera runs it (the FIFO made by the task, a fresh open
// for each record, the search for the next "TEST" in bytes that are not a record, the record's
// fields checked and its arguments split). The input is writes of a 2-byte length and that
// many bytes, each one writer's open, write and close (whole records, parts of one, several,
// garbage). Behind the records the modules' names run probes in place of their menus (the
// menus need the camera's tasks running behind them): a probe checks what a handler gets,
// at most sixteen arguments, each a text of the argument field without its commas. The
// drawing server's own menu is the real one: after the writes, its "list" record sent by the
// next writer must run (the FIFO's reader finds the next writer's record whatever came
// before).
//
// CAMERA_FUZZ_SEEDS=FOLDER test_fifo_fuzz writes the seeds (records of the FIFO's writer,
// sim/testcmd, for every module, and their cut and run-together forms) and ends.
#include <sys/stat.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/core/drawsrv/drawsrv.h"
#include "app/core/drawsrv/drawsrv_menus.h"
#include "app/core/drawsrv/test_commands.h"
#include "mprsrv/src/cmn/mprsrv.h"
#include "platform/sys/sys.h"
#include "sim/testcmd/testcmd.h"
#include "sim/testkit/fuzz_seeds.h"
#include "sim/testkit/testkit.h"

namespace {

std::string s_fifo;

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "test_fifo_fuzz: %s\n", what);
    std::abort();
}

// What a module's menu would get: each argument a text of the 64-byte field, without commas.
int32_t probe(int32_t argc, const char* const* argv) {
    if (argc < 0 || argc > DRAWSRV_MAX_ARGS) fail("a handler got more arguments than a record holds");
    size_t total = 0;
    for (int32_t i = 0; i < argc; ++i) {
        if (argv[i] == nullptr) fail("a handler got a missing argument");
        const size_t n = std::strlen(argv[i]);
        if (std::memchr(argv[i], ',', n) != nullptr) fail("an argument still holds its comma");
        total += n + 1;
    }
    if (total > DRAWSRV_ARGS_SIZE) fail("the arguments are longer than their field");
    return 0;
}

std::array<uint8_t, DRAWSRV_RECORD_SIZE> record(const std::string& name, const std::string& args) {
    std::array<uint8_t, DRAWSRV_RECORD_SIZE> r{};
    if (!sim::testcmd_record(name, args, &r)) fail("a seed's record does not fit");
    return r;
}

void add_write(std::vector<uint8_t>* input, const uint8_t* bytes, size_t n) {
    input->push_back(uint8_t(n));
    input->push_back(uint8_t(n >> 8));
    input->insert(input->end(), bytes, bytes + n);
}

void write_seeds(const std::string& folder) {
    int n = 0;
    for (const char* module : DRAWSRV_TEST_COMMAND_NAMES) {
        std::vector<uint8_t> input;
        const auto r = record(module, "1,0x10,abc,,-5");
        add_write(&input, r.data(), r.size());
        fuzzkit::write_seed(folder, "module-" + std::to_string(n++) + ".bin", input);
    }
    const auto list = record("drawsrv", "list,1");
    const auto full = record("cmnsrv", std::string(63, ','));
    std::vector<uint8_t> input;
    add_write(&input, list.data(), 50);  // a writer that stops half way
    add_write(&input, list.data(), list.size());
    fuzzkit::write_seed(folder, "cut.bin", input);
    input.clear();
    std::vector<uint8_t> two(list.begin(), list.end());
    two.insert(two.end(), full.begin(), full.end());
    std::vector<uint8_t> noisy = {'x', 'T', 'E', 'S', 'T', 'E', 'S'};
    noisy.insert(noisy.end(), list.begin(), list.end());
    add_write(&input, two.data(), two.size());
    add_write(&input, noisy.data(), noisy.size());
    fuzzkit::write_seed(folder, "together.bin", input);
}

bool runs_list(int value) {
    gDrawsrvPidLid = uint8_t(1 - value);
    if (!sim::testcmd_send(s_fifo, "drawsrv", value == 1 ? "list,1" : "list,0").empty()) return false;
    for (int i = 0; i < 1000 && gDrawsrvPidLid != value; ++i) sys::sleep_ns(1000000);
    return gDrawsrvPidLid == value;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzkit::seeds_asked(write_seeds);
    fuzzkit::own_root("test-fifo-fuzz");
    testkit::fresh_machine("test-fifo-fuzz");
    DRAWSRV_SetMprsrvMenu(MPRSRV_DbgMenu);  // as the program start does
    DRAWSRV_InstallCameraTestCommands();
    static sys::AttachThread attach;
    sys::ThreadHandle task;
    if (sys::thread_create(&task, {}, [](void*) -> void* {
            drawsrv();
            return nullptr;
        }, nullptr) != 0)
        fail("the task does not start");
    s_fifo = sys::host_path("/tmp/test_fifo");
    // The task has made its FIFO and registered its table once the last module is in it.
    const char* last = DRAWSRV_TEST_COMMAND_NAMES[sizeof DRAWSRV_TEST_COMMAND_NAMES / sizeof *DRAWSRV_TEST_COMMAND_NAMES - 1];
    for (int i = 0; i < 10000 && DRAWSRV_RegistCommand(last, probe, nullptr) != DRAWSRV_REGIST_EXISTS; ++i) {
        DRAWSRV_ClearCommands();
        sys::sleep_ns(1000000);
    }
    DRAWSRV_ClearCommands();
    for (const char* module : DRAWSRV_TEST_COMMAND_NAMES) {
        const bool own = std::strcmp(module, "drawsrv") == 0;
        DRAWSRV_RegistCommand(module, own ? DRAWSRV_DrawSrvMenu : probe, nullptr);
    }
    if (!runs_list(1)) fail("the drawing server's list record does not run");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzkit::keep_logs_small(sys::root());
    if (size > 16384) return 0;
    for (size_t at = 0; at + 2 <= size;) {
        size_t n = size_t(data[at] | data[at + 1] << 8);
        at += 2;
        if (n > size - at) n = size - at;
        const std::string refused = sim::testcmd_write(s_fifo, data + at, n);
        if (!refused.empty()) {
            std::fprintf(stderr, "test_fifo_fuzz: a write: %s\n", refused.c_str());
            std::abort();
        }
        at += n;
    }
    if (!runs_list(1) || !runs_list(0)) fail("after the input the next writer's record did not run");
    return 0;
}
