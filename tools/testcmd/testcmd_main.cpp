// testcmd: writes one test-command record to a running camera's test FIFO.
//   testcmd NAME [ARGS]      ARGS: comma-separated, e.g. "cmnsrv" "thread"
// The FIFO is $CAMERA_ROOT/tmp/test_fifo (CAMERA_ROOT defaults to ./camera-root).
#include <cstdio>
#include <cstdlib>
#include <string>

#include "sim/testcmd/testcmd.h"

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: testcmd NAME [ARGS]\n");
        return 2;
    }
    const char* root = std::getenv("CAMERA_ROOT");
    std::string fifo = std::string(root != nullptr && *root != '\0' ? root : "./camera-root") + "/tmp/test_fifo";
    std::string error = sim::testcmd_send(fifo, argv[1], argc == 3 ? argv[2] : "");
    if (!error.empty()) {
        std::fprintf(stderr, "testcmd: %s: %s\n", fifo.c_str(), error.c_str());
        return 1;
    }
    return 0;
}
