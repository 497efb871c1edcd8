// libFuzzer target: lines typed into the media core's "MON>" console, through the companion's
// end of its rings (sim/monitor), on a started media core (its start registers the modules'
// commands: LOG, MEMI, PLOT, FLT, ONEW, FBM, the movie readers' and writers', ...). The
// input is text: each line (cut at CR or LF, at most 600 characters) is typed with its CR,
// and the console must answer, ending with its next prompt, within a minute of the
// machine's time.
// Lines the console runs by design for as long as they ask, that write the machine's memory
// or that take its answers off the rings are not typed: TG (a timing loop), EMC (a detached
// counter loop), S, SH, SW and FIL (memory writes anywhere in the mapped areas, the
// console's own rings among them), FAST (the answers go to standard output from then on),
// and a line naming MEMTEST (reads until Ctrl-C). "SYS CMD" runs no shell here: the console's call
// of the host's shell is replaced by a stub that only counts.
//
// CAMERA_FUZZ_SEEDS=FOLDER monitor_fuzz writes the seeds (the command lines of the console's
// own help texts and of docs/consoles.md) and ends.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "mpr/mprif/mpr_core.h"
#include "mpr/utils/mpr_util_str.h"
#include "platform/sys/sys.h"
#include "sim/monitor/monitor_link.h"
#include "sim/testkit/fuzz_seeds.h"
#include "sim/testkit/testkit.h"

// The console's SYS row calls posix::system; the target links with it wrapped (CMakeLists.txt).
extern "C" int __wrap__ZN5posix6systemEPKc(const char*) { return 0; }

namespace {

constexpr int64_t kAnswerNs = 60LL * 1000 * 1000 * 1000;  // machine time
constexpr int64_t kQuietNs = 2LL * 1000 * 1000 * 1000;  // past the throttle's 100 ms pauses
sim::MonitorLink* s_link = nullptr;

[[noreturn]] void fail(const char* what, const std::string& line) {
    std::fprintf(stderr, "monitor_fuzz: %s: \"%s\"\n", what, line.c_str());
    std::abort();
}

// The line as the console takes it: its editing (backspace removes the character before,
// Ctrl-C drops what came before, a zero byte is skipped), at most 511 characters, then cut
// into words at its blanks, the first in capitals.
std::vector<std::string> console_words(const std::string& typed_line) {
    std::string line;
    for (char c : typed_line) {
        if (c == 8) {
            if (!line.empty()) line.pop_back();
        } else if (c == 3) {
            line.clear();
        } else if (c != 0 && line.size() < 511) {
            line += c;
        }
    }
    std::vector<std::string> words;
    std::string word;
    for (char c : line + " ") {
        if (MprUtil_IsSpace(static_cast<unsigned char>(c))) {
            if (!word.empty()) words.push_back(word);
            word.clear();
        } else {
            word += char(MprUtil_ToUpper(static_cast<unsigned char>(c)));
        }
    }
    return words;
}

// Whether the console may be given the line (see the top of the file).
bool typed(const std::vector<std::string>& words) {
    for (const std::string& w : words)
        if (w.find("MEMTEST") != std::string::npos) return false;
    const size_t first = !words.empty() && words[0] == "CPROC" ? 1 : 0;
    if (first >= words.size()) return true;
    for (const char* held : {"TG", "EMC", "S", "SH", "SW", "FIL", "FAST"})
        if (words[first] == held) return false;
    return true;
}

void write_seeds(const std::string& folder) {
    const char* const lines[] = {
        "?", "??", "FLT LIST", "FLT ALLOFF", "FLT MPR LIST", "ONEW", "LOG Print 20", "MEMI Info", "PLOT list",
        "D 10F08C00 40", "DW 10F08C00 4", "DH 10F08C00 2", "ECHO ON\r?\rECHO OFF", "PREFIX LOG\rPrint 3\rPREFIX",
        "GETHOME", "CLS", "MMAP INFO", "GIRI HALF\r?\rGIRI OFF", "SLOW", "CHBPS 115200", "SYS echo hi",
        "FBM View", "MOVW SHOW", "FILEBF SHOW STATUS", "FILERD SHOW", "FILEWT SHOW", "DFS DEBUG FAT",
        "MPR Debug Info", "CODEC DEBUG", "CODEC VIEW", "CACHE", "ELST", "HDAVCW", "MP4LIB", "cproc ONEW",
        "NOSUCH 1 2", "\x08\x08?\x03?",
    };
    int n = 0;
    for (const char* line : lines) fuzzkit::write_seed(folder, "line-" + std::to_string(n++) + ".txt", std::string(line));
}

// Types the line; true when the console's answer ends with a prompt ("MON>", or the prefix's
// "NAME>" after PREFIX NAME), once nothing more comes for two seconds of the machine's time.
bool answered(const std::string& line) {
    std::string text = s_link->command(line, ">", kAnswerNs);
    for (;;) {
        const std::string more = s_link->read_until("\x01", kQuietNs);
        if (more.empty()) break;
        text += more;
    }
    // A detached command ("cproc NAME") answers after the prompt.
    const std::vector<std::string> words = console_words(line);
    if (words.size() > 1 && words[0] == "CPROC") return text.find('>') != std::string::npos;
    return !text.empty() && text.back() == '>';
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzkit::seeds_asked(write_seeds);
    fuzzkit::own_root("monitor-fuzz");
    testkit::fresh_machine("monitor-fuzz");
    static sys::AttachThread attach;
    MprCoreInitData data{};
    data.workAreaPhysical = sim::kMediaWorkAreaPhys;
    data.workAreaSize = sim::kMediaWorkAreaSize;
    data.streamAreaNum = 1;
    data.streamArea[0] = {sim::kMediaStreamAreaPhys, sim::kMediaStreamAreaSize, MemConfig::kStream};
    if (MprCore::Init(&data) != 0) fail("the media core does not start", "");
    static sim::MonitorLink link;
    s_link = &link;
    if (link.read_until("MON>", kAnswerNs).find("MON>") == std::string::npos) fail("no prompt after the start", "");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzkit::keep_logs_small(sys::root());
    if (size > 4096) return 0;
    // What an earlier input left of the console's settings that shape its answers goes first
    // (the prefix and its prompt, echo, the throttle), so that each input meets the same console.
    for (const char* reset : {"PREFIX", "ECHO OFF", "GIRI OFF"}) s_link->command(reset, "MON>", kAnswerNs);
    std::string line;
    for (size_t at = 0; at <= size; ++at) {
        const char c = at < size ? char(data[at]) : '\n';
        if (c != '\r' && c != '\n') {
            if (line.size() < 600) line += c;
            continue;
        }
        if (!line.empty() && typed(console_words(line)) && !answered(line)) fail("the console did not answer", line);
        line.clear();
    }
    return 0;
}
