// testcmd: writes one test-command record to a running camera's test FIFO.
//   testcmd NAME [ARGS]      ARGS: comma-separated, e.g. "cmnsrv" "thread"
// The FIFO is $CAMERA_ROOT/tmp/test_fifo (CAMERA_ROOT defaults to ./camera-root).
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "sim/testcmd/testcmd.h"

namespace {

// Exit statuses: the record was read, it could not be delivered, the command line is wrong.
constexpr int kSent = 0;
constexpr int kNotDelivered = 1;
constexpr int kUsage = 2;

// The stream is the caller's choice: stdout when help was asked for, stderr when the command line
// was wrong. The module names come from sim::testcmd_modules() at run time, so this text holds no
// list of its own.
void usage(FILE* out) {
    std::fprintf(out,
                 "usage: testcmd NAME [ARGS]\n"
                 "       testcmd --help\n"
                 "Writes one command record to the test FIFO of the camera running on $CAMERA_ROOT\n"
                 "($CAMERA_ROOT/tmp/test_fifo; CAMERA_ROOT defaults to ./camera-root) and returns once the\n"
                 "camera has read it. The camera answers on its console (camera_main's standard output).\n"
                 "  NAME  the module: %s\n"
                 "  ARGS  the module's command and its arguments, comma-separated (\"thread\", \"list,1\");\n"
                 "        \"help\" makes most modules list their commands\n"
                 "Exit status: 0 the camera read the record, 1 no camera read it, 2 a usage error\n"
                 "(an unknown module, a name or arguments too long).\n"
                 "A scenario line \"testcmd NAME ARGS\" sends the same from within a run.\n",
                 sim::testcmd_modules().c_str());
}

}  // namespace

int main(int argc, char** argv) {
    // Help counts only as the sole argument: "testcmd --help x" has argc 3, falls through to the
    // next test and ends with kUsage.
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        usage(stdout);
        return kSent;
    }
    // The argc tests come first because argv[1] is null when no argument is given. An empty NAME
    // passes here, since its first character is the terminator, and is left to testcmd_check().
    if (argc < 2 || argc > 3 || argv[1][0] == '-') {
        if (argc >= 2 && argv[1][0] == '-') std::fprintf(stderr, "testcmd: unknown option %s\n", argv[1]);
        usage(stderr);
        return kUsage;
    }
    const char* args = argc == 3 ? argv[2] : "";
    // Checked before the FIFO is looked up, so a rejected record gives 2 whether or not a camera
    // runs.
    if (std::string why = sim::testcmd_check(argv[1], args); !why.empty()) {
        std::fprintf(stderr, "testcmd: %s\n", why.c_str());
        return kUsage;
    }
    const char* root = std::getenv("CAMERA_ROOT");
    // An empty CAMERA_ROOT counts as unset. With CAMERA_ROOT=/srv/cam the path is
    // /srv/cam/tmp/test_fifo; the default depends on the working directory.
    std::string fifo = std::string(root != nullptr && *root != '\0' ? root : "./camera-root") + "/tmp/test_fifo";
    struct stat st {};
    if (::stat(fifo.c_str(), &st) != 0 || !S_ISFIFO(st.st_mode)) {
        std::fprintf(stderr, "testcmd: %s: no test FIFO; no camera runs on this CAMERA_ROOT\n", fifo.c_str());
        return kNotDelivered;
    }
    // A FIFO can exist with no reader, so the send reports its own failure; an empty string means
    // success.
    std::string error = sim::testcmd_send(fifo, argv[1], args);
    if (!error.empty()) {
        std::fprintf(stderr, "testcmd: %s: %s\n", fifo.c_str(), error.c_str());
        return kNotDelivered;
    }
    return kSent;
}
