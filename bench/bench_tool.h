// A tool of the same build folder, found from the running benchmark:
// build/bench/<name>/<benchmark> -> build/tools/<tool>/<tool>.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <string>

inline std::string bench_tool(const std::string& tool) {
    char self[4096];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) std::abort();
    self[n] = '\0';
    std::string dir(self);
    dir = dir.substr(0, dir.rfind('/'));
#ifdef CAMERA_BENCH_TOOLS
    return dir + "/../../" CAMERA_BENCH_TOOLS "/" + tool + "/" + tool;
#else
    return dir + "/../../tools/" + tool + "/" + tool;
#endif
}
