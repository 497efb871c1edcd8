// The seed inputs of a libFuzzer target, made by the project's own writers: a target that
// calls fuzzkit::seeds_asked from LLVMFuzzerInitialize writes its seeds into the folder
// CAMERA_FUZZ_SEEDS names and ends, instead of fuzzing (docs/fuzzing.md).
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cmake/folder_watch.h"

namespace fuzzkit {

// A new folder for a target's files, "BASE/camera-fuzz-NAME-XXXXXX" (BASE: $TMPDIR, or /tmp
// without it), watched: it goes when the process has ended, however it ends (libFuzzer's
// end, an abort, a crash, a kill), so a run that stops on a finding leaves nothing behind.
// TMPDIR names it afterwards, so a machine made then (testkit::fresh_machine) has its root
// inside. Called once, in LLVMFuzzerInitialize or before the target's first thread. With
// `base` (/dev/shm): a folder there, TMPDIR left as it is. Ends the process when no folder
// can be made.
inline std::string own_root(const std::string& name, const char* base = nullptr) {
    const bool in_tmpdir = base == nullptr;
    if (in_tmpdir) {
        base = std::getenv("TMPDIR");
        if (base == nullptr || *base == '\0') base = "/tmp";
    }
    std::string pattern = std::string(base) + "/camera-fuzz-" + name + "-XXXXXX";
    std::vector<char> path(pattern.begin(), pattern.end());
    path.push_back('\0');
    if (::mkdtemp(path.data()) == nullptr) {
        std::fprintf(stderr, "cannot make the folder %s\n", pattern.c_str());
        std::exit(1);
    }
    const std::string folder(path.data());
    if (!camera_watch_folder(folder)) {
        std::fprintf(stderr, "nothing watches %s: it is left when the run ends\n", folder.c_str());
    }
    if (in_tmpdir) ::setenv("TMPDIR", folder.c_str(), 1);
    return folder;
}

inline void write_seed(const std::string& folder, const std::string& name, const std::vector<uint8_t>& bytes) {
    std::ofstream out(folder + "/" + name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        std::fprintf(stderr, "cannot write the seed %s/%s\n", folder.c_str(), name.c_str());
        std::exit(1);
    }
}

inline void write_seed(const std::string& folder, const std::string& name, const std::string& bytes) {
    write_seed(folder, name, std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

// The machine's logs (binary logs under "dev", text logs under "var/log") grow with every
// input of a long run: each is cut back to nothing once it passes `limit` bytes (a target
// calls this every input; the check is a stat of each file every 1000th call).
inline void keep_logs_small(const std::string& root, uintmax_t limit = 8u << 20) {
    static unsigned calls = 0;
    if (++calls % 1000 != 0) return;
    for (const char* folder : {"/dev", "/var/log"}) {
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(root + folder, ec)) {
            if (entry.is_regular_file(ec) && entry.file_size(ec) > limit) std::filesystem::resize_file(entry.path(), 0, ec);
        }
    }
}

// With CAMERA_FUZZ_SEEDS set: `write(folder)` makes the seeds, and the process ends.
template <typename Write>
void seeds_asked(Write write) {
    const char* folder = std::getenv("CAMERA_FUZZ_SEEDS");
    if (folder == nullptr || *folder == '\0') return;
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    write(std::string(folder));
    std::fprintf(stderr, "seeds written to %s\n", folder);
    std::exit(0);
}

}  // namespace fuzzkit
