// The main of every test program.
//
// Temporary files: the program works in a temporary folder of its own
// ($TMPDIR/camera-tests-XXXXXX, handed on as TMPDIR), which a small watcher process
// removes when the program has ended, however it ends: passed, failed, aborted, killed at
// its time-out (cmake/folder_watch.h). Death-test children and the programs a test starts inherit the folder
// through TMPDIR. CAMERA_KEEP_ROOTS=1 keeps it for a look.
//
// Cases that share a process (CTest runs a batch of them, docs/layout.md, "Adding a module"): each
// case still has its own time limit. CAMERA_TEST_CASE_TIMEOUT=<seconds> arms a real-time
// alarm as a case starts; a case that outlasts it is named on standard error
// ("[  TIMEOUT ] Suite.Case") and the program ends with status 1, as CTest would end a
// case of its own at its time-out.
//
// Cases left out by name: CAMERA_TEST_SKIP=<pattern>[:<pattern>...] (GoogleTest's patterns)
// joins the negative part of the program's filter, so the cases are neither listed nor run.
// scripts/test-arm.sh names so the cases the emulator cannot run (docs/ci.md).
//
// The end: the camera's tasks are detached threads that may still use the platform's
// state while a test program ends, so the program ends without running static
// destructors: the leak check runs first, then the quick-exit handlers (the test kit's
// clean-up), then the process ends with the tests' result.
#include "cmake/test_main.h"

#include "cmake/folder_watch.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define CAMERA_LEAK_CHECK 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CAMERA_LEAK_CHECK 1
#endif
#endif
#ifdef CAMERA_LEAK_CHECK
#include <sanitizer/common_interface_defs.h>
#include <sanitizer/lsan_interface.h>
#endif

namespace {

constexpr const char* kOwnFolderVariable = "CAMERA_TEST_TMPDIR";

void use_own_temporary_folder() {
    if (std::getenv(kOwnFolderVariable) != nullptr) return;  // a child of a test program: its folder
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/camera-tests-XXXXXX";
    std::vector<char> path(pattern.begin(), pattern.end());
    path.push_back('\0');
    if (::mkdtemp(path.data()) == nullptr) return;  // the tests then use TMPDIR as it is
    std::string folder(path.data());
    bool keep = std::getenv("CAMERA_KEEP_ROOTS") != nullptr;
    // Before any thread exists.
    if (!keep && !camera_watch_folder(folder)) {
        ::rmdir(folder.c_str());
        return;
    }
    ::setenv("TMPDIR", folder.c_str(), 1);
    ::setenv(kOwnFolderVariable, folder.c_str(), 1);
    if (keep) std::fprintf(stderr, "test files kept in %s\n", folder.c_str());
}

// A capture of standard output or error (GoogleTest's CaptureStdout) lives in a file of
// /tmp, whatever TMPDIR says, which only its read-back removes. Whether stream `fd` (1 or 2)
// goes to such a file now; `target` gets the file's path. Only calls a signal handler may
// make.
bool capture_file(int fd, char (&target)[256]) {
    static const char kPrefix[] = "/tmp/gtest_captured_stream.";
    const ssize_t n = ::readlink(fd == 1 ? "/proc/self/fd/1" : "/proc/self/fd/2", target, sizeof target - 1);
    if (n <= 0 || static_cast<size_t>(n) < sizeof kPrefix - 1) return false;
    target[n] = '\0';
    for (size_t i = 0; i + 1 < sizeof kPrefix; ++i) {
        if (target[i] != kPrefix[i]) return false;
    }
    return true;
}

// The program's own process; 0 until main starts, and while it runs a death test's
// statement for its parent (a child started again by the threadsafe style).
pid_t g_program_pid = 0;

// A program that ends inside a case (its time limit, a sanitizer's report) removes the
// capture files its output streams still point at. Not a forked child of a case (a death
// test): its output goes to its parent's capture, which the parent reads and removes, and
// the child's report is what the parent has to show.
void drop_capture_files() {
    if (::getpid() != g_program_pid) return;
    for (int fd : {1, 2}) {
        char target[256];
        if (capture_file(fd, target)) ::unlink(target);
    }
}

// The case the alarm names, written before the alarm is armed (the handler reads it only
// while no case starts or ends).
char g_case_timeout_message[512];
size_t g_case_timeout_length = 0;

void case_timed_out(int) {
    ssize_t ignored = ::write(2, g_case_timeout_message, g_case_timeout_length);
    (void)ignored;
    drop_capture_files();
    ::_exit(1);
}

class CaseTimeLimit : public testing::EmptyTestEventListener {
public:
    explicit CaseTimeLimit(long seconds) : m_seconds(seconds) {}

    void OnTestStart(const testing::TestInfo& test) override {
        int n = std::snprintf(g_case_timeout_message, sizeof g_case_timeout_message,
                              "\n[  TIMEOUT ] %s.%s did not end within %ld s\n", test.test_suite_name(),
                              test.name(), m_seconds);
        g_case_timeout_length = n < 0 ? 0 : std::min(static_cast<size_t>(n), sizeof g_case_timeout_message - 1);
        arm(m_seconds);
    }
    void OnTestEnd(const testing::TestInfo&) override { arm(0); }

private:
    static void arm(long seconds) {
        itimerval limit{};
        limit.it_value.tv_sec = seconds;
        ::setitimer(ITIMER_REAL, &limit, nullptr);
    }
    long m_seconds;
};

void skip_named_cases() {
    const char* names = std::getenv("CAMERA_TEST_SKIP");
    if (names == nullptr || *names == '\0') return;
    std::string filter = GTEST_FLAG_GET(filter);
    filter += filter.find('-') == std::string::npos ? "-" : ":";
    GTEST_FLAG_SET(filter, filter + names);
}

void limit_each_case() {
    const char* text = std::getenv("CAMERA_TEST_CASE_TIMEOUT");
    if (text == nullptr) return;
    long seconds = std::strtol(text, nullptr, 10);
    if (seconds <= 0) return;
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = case_timed_out;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGALRM, &action, nullptr);
    testing::UnitTest::GetInstance()->listeners().Append(new CaseTimeLimit(seconds));
}

// No transparent huge pages for the program and what it starts (the flag goes on through
// fork and exec): libx264, in the simulated codec and in ffmpeg, asks for huge pages for its
// picture buffers, and each huge page's first touch has the kernel compact memory for it
// on a busy host (up to a sixth of a movie recording case's processor time).
void no_transparent_huge_pages() { (void)::prctl(PR_SET_THP_DISABLE, 1, 0, 0, 0); }

// The simulated codec encodes with x264's ultrafast preset in the tests and what they start
// (camera_main, mprfea), unless the run names another: movie recording cases spent most of
// their time in the encoder, and a preset changes only the coding tools, not the streams'
// structure (the GOP, the two B pictures, the profile and level and the rate control's
// ceiling are set on the encoder whatever its preset); a case whose check follows one
// preset's bit rate names it (docs/host.md, `CAMERA_CODEC_PRESET`).
void fast_simulated_encoder() { ::setenv("CAMERA_CODEC_PRESET", "ultrafast", 0); }

}  // namespace

std::string camera_test_built(const char* relative) {
    std::error_code error;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return (self.parent_path() / relative).lexically_normal().string();
}

int camera_test_seconds(int seconds) {
    const char* text = std::getenv("CAMERA_TEST_TIME_SCALE");
    const long scale = text != nullptr ? std::strtol(text, nullptr, 10) : 1;
    return scale >= 1 && scale <= 50 ? seconds * static_cast<int>(scale) : seconds;
}

bool camera_test_port_free(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    // As the camera's listeners bind (sys::listen_loopback): a port whose last connection
    // lingers in TIME_WAIT is theirs to take.
    int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(uint16_t(port));
    const bool free = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return free;
}

int camera_test_free_port() {
    // Below the kernel's range of ephemeral ports: a port from that range (what a bind to
    // port 0 gives) is free now but may be given to another program's outgoing connection
    // before the camera listens on it, many seconds into a scenario.
    int low = 32768;
    if (FILE* range = std::fopen("/proc/sys/net/ipv4/ip_local_port_range", "r")) {
        int first = 0, last = 0;
        if (std::fscanf(range, "%d %d", &first, &last) == 2 && first > 1024) low = first;
        std::fclose(range);
    }
    const int base = 20000, span = low - base;
    if (span <= 0) return 0;
    static std::atomic<unsigned> turn{0};
    const unsigned seed = unsigned(::getpid()) * 2654435761u + turn.fetch_add(1) * 40503u +
                          unsigned(std::chrono::steady_clock::now().time_since_epoch().count());
    for (int i = 0; i < span; ++i) {
        const int port = base + int((seed + unsigned(i) * 7919u) % unsigned(span));
        if (camera_test_port_free(port)) return port;
    }
    return 0;
}


namespace {

// Reads the file at `path` into `out` (resized to the file's length); false when it cannot.
template <typename Buffer>
bool read_whole(const std::string& path, Buffer* out) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0;
    if (ok) out->resize(size_t(st.st_size));
    size_t at = 0;
    while (ok && at < out->size()) {
        const ssize_t n = ::read(fd, reinterpret_cast<char*>(out->data()) + at, out->size() - at);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;  // a file that shrank while read: what there was
        at += size_t(n);
    }
    ::close(fd);
    if (ok) out->resize(at);
    return ok;
}

}  // namespace

std::string camera_test_read(const std::string& path) {
    std::string text;
    if (!read_whole(path, &text)) text.clear();
    return text;
}

std::vector<uint8_t> camera_test_read_bytes(const std::string& path) {
    std::vector<uint8_t> bytes;
    if (!read_whole(path, &bytes)) bytes.clear();
    return bytes;
}

bool camera_test_leaks() {
#ifdef CAMERA_LEAK_CHECK
    return __lsan_do_recoverable_leak_check() != 0;
#else
    return false;
#endif
}

std::string camera_test_made(const std::string& command, const std::string& extension,
                             const std::vector<std::string>& made_from) {
    return camera_test_made(
        command, extension,
        [&command](const std::string& out) {
            // In a scratch folder of its own, beside the kept files.
            const std::filesystem::path work = std::filesystem::path(out).parent_path();
            std::string expanded = command;
            for (size_t at = expanded.find("{out}"); at != std::string::npos; at = expanded.find("{out}", at + out.size()))
                expanded.replace(at, 5, out);
            const std::string shell = "cd '" + work.string() + "' && { " + expanded + "; } >&2";
            return std::system(shell.c_str()) == 0;
        },
        made_from);
}

std::string camera_test_made(const std::string& key_text, const std::string& extension,
                             const std::function<bool(const std::string& out)>& make,
                             const std::vector<std::string>& made_from) {
    std::string key = key_text;
    for (const std::string& file : made_from) {
        struct stat info {};
        if (::stat(file.c_str(), &info) != 0) return "";
        key += "\n" + file + " " + std::to_string(info.st_size) + " " + std::to_string(info.st_mtim.tv_sec) + "." +
               std::to_string(info.st_mtim.tv_nsec);
    }
    // FNV-1a over the key: the file's name.
    uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : key) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    char name[32];
    std::snprintf(name, sizeof name, "%016llx", static_cast<unsigned long long>(hash));
    const std::filesystem::path folder = camera_test_built("../test-inputs");
    const std::filesystem::path kept = folder / (std::string(name) + extension);
    std::error_code error;
    if (std::filesystem::exists(kept, error)) return kept.string();
    std::filesystem::create_directories(folder, error);
    // One maker at a time per file: cases of other programs that want it wait for the first.
    const std::string lock_path = (folder / (std::string(name) + ".lock")).string();
    const int lock = ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lock < 0) return "";
    while (::flock(lock, LOCK_EX) != 0 && errno == EINTR) {
    }
    std::string result;
    if (std::filesystem::exists(kept, error)) {
        result = kept.string();
    } else {
        const std::filesystem::path work = folder / (std::string(name) + ".work-" + std::to_string(::getpid()));
        std::filesystem::remove_all(work, error);
        std::filesystem::create_directories(work, error);
        const std::string out = (work / ("made" + extension)).string();
        if (make(out) && std::filesystem::exists(out, error)) {
            std::filesystem::rename(out, kept, error);
            if (!error) result = kept.string();
        }
        std::filesystem::remove_all(work, error);
    }
    ::flock(lock, LOCK_UN);
    ::close(lock);
    return result;
}

namespace {

// A case that captures its standard output or error (GoogleTest's CaptureStdout) and ends
// without reading it back leaves the capture in place: GoogleTest keeps it in a file of /tmp
// of its own, which only the read removes, and the program ends without destructors. At the
// end of each case a capture still in place is read back and dropped, which removes its file
// and gives the next case its output again.
class CaptureRelease : public testing::EmptyTestEventListener {
public:
    void OnTestEnd(const testing::TestInfo&) override {
        char target[256];
        if (capture_file(1, target)) testing::internal::GetCapturedStdout();
        if (capture_file(2, target)) testing::internal::GetCapturedStderr();
    }
};

}  // namespace

int main(int argc, char** argv) {
    g_program_pid = ::getpid();
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--gtest_internal_run_death_test", 31) == 0) g_program_pid = 0;
    }
    no_transparent_huge_pages();
    fast_simulated_encoder();
    use_own_temporary_folder();
    testing::InitGoogleTest(&argc, argv);
    skip_named_cases();
    limit_each_case();
    testing::UnitTest::GetInstance()->listeners().Append(new CaptureRelease);
#ifdef CAMERA_LEAK_CHECK
    __sanitizer_set_death_callback(drop_capture_files);
#endif
    int result = RUN_ALL_TESTS();
#ifdef CAMERA_LEAK_CHECK
    if (__lsan_do_recoverable_leak_check() != 0 && result == 0) result = 1;
#endif
    std::fflush(nullptr);
    drop_capture_files();
    std::quick_exit(result);
}
