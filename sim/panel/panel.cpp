#include "sim/panel/panel.h"

#include <httplib.h>
#include <fcntl.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/random.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/sys/console.h"
#include "platform/sys/sys.h"
#include "sim/cardslot/cardslot.h"
#include "app/extif/extif_defs.h"
#include "sim/companion/capture.h"
#include "sim/companion/companion.h"
#include "sim/display/display.h"
#include "sim/panel/page.h"
#include "sim/scenario/scenario.h"
#include "sim/scene/scene.h"
#include "sim/stillenc/stillenc.h"

namespace sim {

namespace {

// A request line, a header or a body: what a page of ours sends fits well within it.
constexpr size_t kLargestRequestPart = 4096;
// But a scene: a picture or a movie the person chose on their disk.
constexpr size_t kLargestScene = size_t{512} << 20;
constexpr const char* kScenePath = "/scene";
constexpr const char* kScenesFolder = "media/scenes";
// The live picture's pace: a look at the panel every 40 ms (at most 25 frames a second);
// for a while after an action, when the picture is about to change, every 10 ms.
constexpr auto kFrameInterval = std::chrono::milliseconds(40);
constexpr auto kQuickFrameInterval = std::chrono::milliseconds(10);
constexpr auto kQuickFramesAfterAction = std::chrono::milliseconds(500);
constexpr int kFrameQuality = 90;
// The console's text given in one answer at most (its tail when more is new).
constexpr size_t kConsoleChunk = 64 * 1024;
// HTTP worker threads: a live stream holds one for as long as its page is open, and a
// browser keeps up to six connections to a host.
constexpr size_t kWorkers = 32;

std::string trimmed(const std::string& text) {
    size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return std::string();
    size_t last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

std::string json_string(const std::string& text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20) {
                    char escaped[8];
                    std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
                    out += escaped;
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    return out + "\"";
}

std::string json_strings(const std::vector<std::string>& items) {
    std::string out = "[";
    for (size_t i = 0; i < items.size(); ++i) out += (i ? "," : "") + json_string(items[i]);
    return out + "]";
}

std::string seconds_text(int64_t ns) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", static_cast<double>(ns) / 1e9);
    return text;
}

// ---- what the panel's devices hold, as the lines done set them ---------------------------

struct Session {
    struct Line {
        std::string text;
        int64_t start_ns, end_ns;
    };
    std::mutex mutex;
    std::vector<Line> lines;
    std::map<std::string, std::string> cards;  // slot ("vx", "sd") -> image name
    std::map<std::string, std::string> dials;  // dial or switch -> position
    std::string usb = "out";                   // out, or what is on the cable: pc, ptpip, service, update
    bool hdmi = false;
    std::string tv = "on";
};
Session& session() {
    static auto* s = new Session();  // the listener may be called until the process ends
    return *s;
}

// What a line done changed of the slots, cables and dials (session mutex held).
void note_line(Session& s, const std::vector<std::string>& w) {
    if (w.size() == 4 && w[0] == "insert" && w[1] == "card") s.cards[w[2]] = w[3];
    if (w.size() == 3 && w[0] == "remove" && w[1] == "card") s.cards.erase(w[2]);
    if (w.size() == 3 && w[0] == "dial") s.dials[w[1]] = w[2];
    if (w.size() >= 2 && w[0] == "usb") {
        if (w[1] == "unplug") s.usb = "out";
        else if (w.size() == 2) s.usb = "pc";
        else s.usb = w[2];  // plug ptpip|service|update PORT
    }
    if (w.size() >= 2 && w[0] == "hdmi") s.hdmi = w[1] == "plug";
    if (w.size() == 3 && w[0] == "tv" && w[1] == "power") s.tv = w[2];
}

void on_line_done(const std::string& line, int64_t start_ns, int64_t end_ns) {
    std::string text = trimmed(line);
    std::vector<std::string> words;
    if (!scenario_split(text, &words)) return;
    Session& s = session();
    std::lock_guard<std::mutex> guard(s.mutex);
    s.lines.push_back({text, start_ns, end_ns});
    note_line(s, words);
}

// The lines as a scenario that does them again: the time between one line's end and the
// next one's start as a wait, then the time since the last, and the end.
std::string session_text() {
    Session& s = session();
    std::lock_guard<std::mutex> guard(s.mutex);
    std::string out =
        "# The front panel's session: every line done since the camera started, with the time between\n"
        "# them. Replay it with CAMERA_SCENARIO=FILE on a copy of CAMERA_ROOT as it was at the start.\n";
    int64_t previous_end = 0;
    for (const Session::Line& line : s.lines) {
        int64_t gap = line.start_ns - previous_end;
        if (gap >= 1000000) out += "wait " + seconds_text(gap) + "\n";
        out += line.text + "\n";
        previous_end = std::max(previous_end, line.end_ns);
    }
    int64_t tail = sys::monotonic_ns() - previous_end;
    if (tail >= 1000000) out += "wait " + seconds_text(tail) + "\n";
    return out + "end\n";
}

// ---- the live picture -----------------------------------------------------------------

struct Frames {
    std::mutex mutex;
    std::condition_variable changed;  // a new frame, or a watcher came
    uint64_t sequence = 0;            // of the newest frame; 0: none yet
    std::shared_ptr<const std::string> jpeg;
    int watchers = 0;
    std::condition_variable poked;                   // an action was done
    std::chrono::steady_clock::time_point quick_until;  // looks come quicker until then
};
Frames& frames() {
    static auto* f = new Frames();
    return *f;
}

// The machine asleep: the panel is dark, as the camera's LCD is without power.
bool panel_dark() { return sys::machine_suspended() || scenario_suspended(); }

// Runs for the process: while a page watches, looks at the panel every frame interval and
// publishes a JPEG of it when it differs from the last one published.
void frame_loop() {
    pthread_setname_np(pthread_self(), "panel frames");
    PanelSources shown;
    bool have_shown = false, shown_dark = false;
    std::vector<uint32_t> rgb;
    Frames& f = frames();
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(f.mutex);
            f.changed.wait(lock, [&f] { return f.watchers > 0; });
        }
        const bool dark = panel_dark();
        const bool changed = !have_shown || dark != shown_dark || (!dark && !display_sources_current(shown));
        if (changed && (dark || display_panel_sources(&shown))) {
            if (dark) rgb.assign(size_t(kPanelWidth) * kPanelHeight, 0);
            else display_compose(shown, &rgb);
            std::vector<uint8_t> jpeg = stillenc::encode_rgb_words(rgb.data(), kPanelWidth, kPanelHeight, kFrameQuality);
            auto bytes = std::make_shared<const std::string>(jpeg.begin(), jpeg.end());
            {
                std::lock_guard<std::mutex> lock(f.mutex);
                f.jpeg = bytes;
                ++f.sequence;
            }
            f.changed.notify_all();
            have_shown = true;
            shown_dark = dark;
        }
        std::unique_lock<std::mutex> lock(f.mutex);
        const auto now_time = std::chrono::steady_clock::now();
        f.poked.wait_for(lock, now_time < f.quick_until ? kQuickFrameInterval : kFrameInterval);
    }
}

// What an action changes shows soon: the next looks come at once and quicker for a while.
void poke_frames() {
    Frames& f = frames();
    {
        std::lock_guard<std::mutex> lock(f.mutex);
        f.quick_until = std::chrono::steady_clock::now() + kQuickFramesAfterAction;
    }
    f.poked.notify_all();
}


// The HDMI TV's picture, when a TV is plugged and on: the external output's image plane the
// companion draws, a quarter of its size each way, as a JPEG.
constexpr uint32_t kTvScale = 4;
bool tv_picture(std::string* jpeg) {
    {
        Session& s = session();
        std::lock_guard<std::mutex> guard(s.mutex);
        if (!s.hdmi || s.tv != "on") return false;
    }
    const uint32_t* plane = display_external_picture();
    if (plane == nullptr) return false;
    constexpr uint32_t w = kExternalWidth / kTvScale, h = kExternalHeight / kTvScale;
    std::vector<uint32_t> small(size_t(w) * h);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) small[size_t(y) * w + x] = plane[size_t(y * kTvScale) * kExternalWidth + x * kTvScale];
    std::vector<uint8_t> bytes = stillenc::encode_rgb_words(small.data(), w, h, kFrameQuality);
    jpeg->assign(bytes.begin(), bytes.end());
    return !jpeg->empty();
}

// ---- actions ---------------------------------------------------------------------------

// One line at a time, in a thread of the scenario runner's kind (outside the machine, so its
// waits go on while the machine sleeps), in the order the requests came.
struct Actions {
    struct Job {
        std::string line;
        std::string result;
        bool done = false;
    };
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::shared_ptr<Job>> queue;
    std::string running;  // the line being done, for the page
};
Actions& actions() {
    static auto* a = new Actions();
    return *a;
}

void* action_loop(void*) {
    sys::outside_machine();
    Actions& a = actions();
    for (;;) {
        std::shared_ptr<Actions::Job> job;
        {
            sys::OutsideWait outside;  // a host wait: the machine's time is not this thread's
            std::unique_lock<std::mutex> lock(a.mutex);
            a.changed.wait(lock, [&a] { return !a.queue.empty(); });
            job = a.queue.front();
            a.queue.pop_front();
            a.running = job->line;
        }
        std::string result = scenario_run_live_line(job->line);
        poke_frames();
        {
            std::lock_guard<std::mutex> lock(a.mutex);
            job->result = result;
            job->done = true;
            a.running.clear();
        }
        a.changed.notify_all();
    }
    return nullptr;
}

// A file a line names lies in $CAMERA_ROOT: a word that starts at the host's root or climbs
// out of a folder names none of the panel's.
std::string check_panel_words(const std::string& line) {
    std::vector<std::string> words;
    if (!scenario_split(line, &words)) return "unterminated quote";
    for (const std::string& w : words) {
        if (!w.empty() && w[0] == '/') return "the panel names files below $CAMERA_ROOT only, not " + w;
        if (w.find("..") != std::string::npos) return "the panel names files below $CAMERA_ROOT only, not " + w;
    }
    return std::string();
}

std::string do_action(const std::string& line) {
    if (std::string why = check_panel_words(line); !why.empty()) return why;
    // Checked here first: a refused line never waits behind a line being done.
    if (std::string why = scenario_check_live_line(line); !why.empty()) return why;
    auto job = std::make_shared<Actions::Job>();
    job->line = line;
    Actions& a = actions();
    std::unique_lock<std::mutex> lock(a.mutex);
    a.queue.push_back(job);
    a.changed.notify_all();
    a.changed.wait(lock, [&job] { return job->done; });
    return job->result;
}


// ---- the pages open on the panel --------------------------------------------------------

// A page names itself (a number it makes when it loads) on its requests: its actions carry
// it as the header X-Panel-Page, its stream and its state poll as `?page=`. The panel keeps
// the keys each page holds, and lets go of those of a page that is gone: no stream of it
// open and no state poll of it for kPageGone (it polls once a second).
constexpr auto kPageGone = std::chrono::milliseconds(1200);
constexpr auto kPageLook = std::chrono::milliseconds(200);
constexpr auto kPageForgotten = std::chrono::seconds(60);  // a gone page holding nothing
constexpr size_t kPagesKept = 64;
constexpr size_t kLongestPageName = 64;

struct Pages {
    struct Page {
        std::vector<std::string> held;  // keys pressed from the page, in the order pressed
        int streams = 0;
        std::chrono::steady_clock::time_point seen;
    };
    std::mutex mutex;
    std::map<std::string, Page> pages;
};
Pages& pages() {
    static auto* p = new Pages();
    return *p;
}

// A page's name as it gave it, or empty when it gave none the panel takes.
std::string page_name(const std::string& given) {
    if (given.empty() || given.size() > kLongestPageName) return std::string();
    for (char c : given)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-') return std::string();
    return given;
}

std::string lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The page is there now; a new one is kept when there is room (the oldest gone one that
// holds nothing makes room). Pages mutex held.
Pages::Page* touch_page_locked(Pages& p, const std::string& name) {
    if (name.empty()) return nullptr;
    auto it = p.pages.find(name);
    if (it == p.pages.end()) {
        if (p.pages.size() >= kPagesKept) {
            auto oldest = p.pages.end();
            for (auto i = p.pages.begin(); i != p.pages.end(); ++i)
                if (i->second.streams == 0 && i->second.held.empty() &&
                    (oldest == p.pages.end() || i->second.seen < oldest->second.seen))
                    oldest = i;
            if (oldest == p.pages.end()) return nullptr;
            p.pages.erase(oldest);
        }
        it = p.pages.emplace(name, Pages::Page{}).first;
    }
    it->second.seen = std::chrono::steady_clock::now();
    return &it->second;
}

void page_seen(const std::string& name) {
    Pages& p = pages();
    std::lock_guard<std::mutex> guard(p.mutex);
    touch_page_locked(p, name);
}

void page_stream(const std::string& name, int change) {
    Pages& p = pages();
    std::lock_guard<std::mutex> guard(p.mutex);
    if (Pages::Page* page = touch_page_locked(p, name)) page->streams += change;
}

// What a line done for a page changed of the keys it holds.
void page_did(const std::string& name, const std::string& line) {
    std::vector<std::string> words;
    if (!scenario_split(line, &words) || words.size() != 2) return;
    if (words[0] != "press" && words[0] != "release") return;
    Pages& p = pages();
    std::lock_guard<std::mutex> guard(p.mutex);
    Pages::Page* page = touch_page_locked(p, name);
    if (page == nullptr) return;
    // Key names are the key tables', whatever their case.
    const std::string key = lower(words[1]);
    auto it = std::find_if(page->held.begin(), page->held.end(), [&key](const std::string& k) { return lower(k) == key; });
    if (words[0] == "press" && it == page->held.end()) page->held.push_back(words[1]);
    if (words[0] == "release" && it != page->held.end()) page->held.erase(it);
}

std::string do_action(const std::string& line);

// Runs for the process: lets go of the keys of the pages that are gone, the last pressed
// first, as lines of the session (a key another page still holds stays held).
void page_loop() {
    pthread_setname_np(pthread_self(), "panel pages");
    for (;;) {
        std::this_thread::sleep_for(kPageLook);
        std::vector<std::string> release;
        {
            Pages& p = pages();
            std::lock_guard<std::mutex> guard(p.mutex);
            const auto now = std::chrono::steady_clock::now();
            for (auto it = p.pages.begin(); it != p.pages.end();) {
                Pages::Page& page = it->second;
                const bool gone = page.streams == 0 && now - page.seen > kPageGone;
                if (gone && !page.held.empty()) {
                    for (auto key = page.held.rbegin(); key != page.held.rend(); ++key) {
                        bool elsewhere = false;
                        for (const auto& [other_name, other] : p.pages)
                            for (const std::string& k : other.held)
                                if (other_name != it->first && lower(k) == lower(*key)) elsewhere = true;
                        if (!elsewhere) release.push_back(*key);
                    }
                    page.held.clear();
                }
                it = gone && page.held.empty() && now - page.seen > kPageForgotten ? p.pages.erase(it) : std::next(it);
            }
        }
        for (const std::string& key : release) do_action("release " + key);
    }
}

// ---- the card view -----------------------------------------------------------------------

// The card's files as a person copies them off: the card's image read by cardimg (the host
// tools' reader of card images, built beside camera_main), read-only, never while the camera
// writes to the card: a card written to in the last kCardQuiet is busy, and a reading during
// which a write came is thrown away as busy too.
constexpr auto kCardQuiet = std::chrono::milliseconds(2000);
const char* const kCardFolders[] = {"\\DCIM", "\\AVCHD", "\\MP_ROOT"};
constexpr const char* kCardBusy = "card busy";

void answer(httplib::Response& res, int status, const std::string& text);

struct CardWatch {
    std::mutex mutex;
    uint64_t writes[2] = {};
    std::chrono::steady_clock::time_point changed[2];
    // The volume's size and free space, as cardimg gave them at a write count.
    struct Space {
        bool known = false;
        std::string image;
        uint64_t writes = 0;
        uint64_t capacity = 0, free = 0;
    } space[2];
};
CardWatch& card_watch() {
    static auto* w = new CardWatch();
    return *w;
}

int slot_index(CardKind kind) { return kind == CardKind::Vx ? 0 : 1; }

// The card's write count now; busy when it moved in the last kCardQuiet.
uint64_t card_writes(CardKind kind, bool* busy) {
    const uint64_t writes = cardslot_counters(kind).write_calls;
    CardWatch& w = card_watch();
    std::lock_guard<std::mutex> lock(w.mutex);
    const int i = slot_index(kind);
    const auto now = std::chrono::steady_clock::now();
    if (writes != w.writes[i]) {
        w.writes[i] = writes;
        w.changed[i] = now;
    }
    if (busy != nullptr) *busy = now - w.changed[i] < kCardQuiet;
    return writes;
}

// The image file a slot holds, as a host path; empty when the slot is empty.
std::string card_image(CardKind kind, std::string* name) {
    Session& s = session();
    std::lock_guard<std::mutex> guard(s.mutex);
    auto it = s.cards.find(kind == CardKind::Vx ? "vx" : "sd");
    if (!cardslot_present(kind) || it == s.cards.end()) return std::string();
    if (name != nullptr) *name = it->second;
    return it->second[0] == '/' ? it->second : sys::root() + "/media/" + it->second;
}

// cardimg beside camera_main in the build (tools/cardimg/cardimg of the same build folder).
std::string cardimg_path() {
    std::error_code error;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return std::string();
    return (self.parent_path().parent_path() / "tools" / "cardimg" / "cardimg").string();
}

// Runs cardimg with the arguments; its status (-1: it could not run), what it printed.
int run_cardimg(const std::vector<std::string>& arguments, std::string* printed) {
    printed->clear();
    const std::string program = cardimg_path();
    if (program.empty() || ::access(program.c_str(), X_OK) != 0) {
        *printed = "cardimg is not built (scripts/run.sh builds it)";
        return -1;
    }
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDERR_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);  // none of the camera's descriptors
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (spawned != 0) {
        ::close(out[0]);
        *printed = std::string("cannot start cardimg: ") + std::strerror(spawned);
        return -1;
    }
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(out[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        printed->append(buffer, static_cast<size_t>(n));
    }
    ::close(out[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct CardFile {
    std::string path;  // the card path, "\DCIM\100VXDCF\DSC00001.JPG"
    uint64_t size = 0;
    std::string time;  // "YYYY-MM-DD HH:MM:SS" as the card keeps it
};

// The files of the card's picture and movie folders. False with the reason ("card busy"
// among them).
bool card_files(CardKind kind, std::vector<CardFile>* files, std::string* why) {
    files->clear();
    const std::string image = card_image(kind, nullptr);
    if (image.empty()) {
        *why = "no card in the slot";
        return false;
    }
    bool busy = false;
    const uint64_t before = card_writes(kind, &busy);
    if (busy) {
        *why = kCardBusy;
        return false;
    }
    for (const char* folder : kCardFolders) {
        std::string printed;
        const int status = run_cardimg({"find", image, folder}, &printed);
        if (status == 1 && printed.find("no such file") != std::string::npos) continue;  // no such folder on the card
        if (status != 0) {
            *why = trimmed(printed);
            return false;
        }
        size_t at = 0;
        while (at < printed.size()) {
            size_t end = printed.find('\n', at);
            if (end == std::string::npos) end = printed.size();
            const std::string line = printed.substr(at, end - at);
            at = end + 1;
            // "SIZE DATE TIME PATH"
            const size_t a = line.find(' '), b = a == std::string::npos ? a : line.find(' ', a + 1),
                         c = b == std::string::npos ? b : line.find(' ', b + 1);
            if (c == std::string::npos) continue;
            CardFile f;
            f.size = std::strtoull(line.c_str(), nullptr, 10);
            f.time = line.substr(a + 1, c - a - 1);
            f.path = line.substr(c + 1);
            files->push_back(f);
        }
    }
    if (card_writes(kind, nullptr) != before) {
        *why = kCardBusy;
        return false;
    }
    return true;
}

// The card's size and free space, as cardimg's info gives them, kept until the card is
// written to again. False while the card is busy or unreadable.
bool card_space(CardKind kind, uint64_t* capacity, uint64_t* free) {
    std::string name;
    const std::string image = card_image(kind, &name);
    if (image.empty()) return false;
    bool busy = false;
    const uint64_t writes = card_writes(kind, &busy);
    CardWatch& w = card_watch();
    CardWatch::Space& space = w.space[slot_index(kind)];
    {
        std::lock_guard<std::mutex> lock(w.mutex);
        if (space.known && space.image == name && (space.writes == writes || busy)) {
            *capacity = space.capacity;
            *free = space.free;
            return true;
        }
    }
    if (busy) return false;
    std::string printed;
    if (run_cardimg({"info", image}, &printed) != 0 || card_writes(kind, nullptr) != writes) return false;
    // "size BYTES" and "clusters N of B bytes, F free"
    uint64_t size = 0, clusters = 0, bytes = 0, free_clusters = 0;
    const size_t at_size = printed.find("\nsize ");
    const size_t at_clusters = printed.find("\nclusters ");
    if (at_size == std::string::npos || at_clusters == std::string::npos) return false;
    size = std::strtoull(printed.c_str() + at_size + 6, nullptr, 10);
    unsigned long long n = 0, b = 0, f = 0;
    if (std::sscanf(printed.c_str() + at_clusters + 1, "clusters %llu of %llu bytes, %llu free", &n, &b, &f) != 3) return false;
    clusters = n;
    bytes = b;
    free_clusters = f;
    std::lock_guard<std::mutex> lock(w.mutex);
    space.known = true;
    space.image = name;
    space.writes = writes;
    space.capacity = clusters * bytes != 0 ? clusters * bytes : size;
    space.free = free_clusters * bytes;
    *capacity = space.capacity;
    *free = space.free;
    return true;
}

bool slot_kind(const std::string& name, CardKind* kind) {
    if (name == "vx") *kind = CardKind::Vx;
    else if (name == "sd") *kind = CardKind::Sd;
    else return false;
    return true;
}

std::string card_json(const std::string& slot) {
    CardKind kind;
    if (!slot_kind(slot, &kind)) return std::string();
    std::vector<CardFile> files;
    std::string why;
    std::string out = "{\"slot\":" + json_string(slot);
    if (!card_files(kind, &files, &why)) return out + ",\"busy\":" + (why == kCardBusy ? "true" : "false") +
                                                ",\"error\":" + json_string(why) + ",\"files\":[]}";
    out += ",\"busy\":false,\"files\":[";
    for (size_t i = 0; i < files.size(); ++i)
        out += std::string(i ? "," : "") + "{\"path\":" + json_string(files[i].path) + ",\"size\":" +
               std::to_string(files[i].size) + ",\"time\":" + json_string(files[i].time) + "}";
    return out + "]}";
}

std::string content_type_of(const std::string& path) {
    std::string ext = lower(path.substr(path.find_last_of('.') == std::string::npos ? path.size() : path.find_last_of('.')));
    if (ext == ".jpg" || ext == ".jpeg" || ext == ".thm") return "image/jpeg";
    if (ext == ".mp4") return "video/mp4";
    if (ext == ".mts" || ext == ".m2ts") return "video/mp2t";
    return "application/octet-stream";
}

// One file of the card's listing, copied out by cardimg into a file of the root's that goes
// as soon as it is open, and answered from there.
void serve_card_file(const httplib::Request& req, httplib::Response& res) {
    CardKind kind;
    if (!slot_kind(req.has_param("slot") ? req.get_param_value("slot") : "", &kind))
        return answer(res, 400, "the card view takes slot=vx or slot=sd");
    const std::string path = req.has_param("path") ? req.get_param_value("path") : std::string();
    std::vector<CardFile> files;
    std::string why;
    if (!card_files(kind, &files, &why)) return answer(res, why == kCardBusy ? 503 : 404, why);
    // Only a file the listing names: nothing outside the card's picture and movie folders.
    auto it = std::find_if(files.begin(), files.end(), [&path](const CardFile& f) { return f.path == path; });
    if (it == files.end()) return answer(res, 404, "no such file on the card: " + path);
    const std::string image = card_image(kind, nullptr);
    const uint64_t writes = card_writes(kind, nullptr);
    static std::atomic<uint32_t> copies{0};
    const std::string copy = sys::root() + "/sim/panel-copy-" + std::to_string(::getpid()) + "-" + std::to_string(++copies);
    std::string printed;
    const int status = run_cardimg({"get", image, path, copy}, &printed);
    const int fd = status == 0 ? ::open(copy.c_str(), O_RDONLY | O_CLOEXEC) : -1;
    ::unlink(copy.c_str());
    if (fd < 0) return answer(res, 500, "cannot copy " + path + " off the card: " + trimmed(printed));
    struct stat st {};
    if (::fstat(fd, &st) != 0 || card_writes(kind, nullptr) != writes) {
        ::close(fd);
        return answer(res, 503, kCardBusy);
    }
    const std::string name = path.substr(path.find_last_of('\\') + 1);
    if (req.has_param("download")) res.set_header("Content-Disposition", "attachment; filename=\"" + name + "\"");
    auto shared = std::make_shared<int>(fd);
    res.set_content_provider(
        static_cast<size_t>(st.st_size), content_type_of(path),
        [shared](size_t offset, size_t length, httplib::DataSink& sink) {
            char buffer[65536];
            const size_t want = std::min(length, sizeof buffer);
            const ssize_t n = ::pread(*shared, buffer, want, static_cast<off_t>(offset));
            return n > 0 && sink.write(buffer, static_cast<size_t>(n));
        },
        [shared](bool) { ::close(*shared); });
}


// ---- state -----------------------------------------------------------------------------

// The machine's own flash chip lies beside the cards (sim/onenand); it goes in no slot.
constexpr const char* kFlashImage = "onenand.img";

// The card images a slot can take: the .img files of $CAMERA_ROOT/media/.
std::vector<std::string> media_images() {
    std::vector<std::string> names;
    std::error_code error;
    std::filesystem::path media = std::filesystem::path(sys::root()) / "media";
    for (const auto& entry : std::filesystem::directory_iterator(media, error)) {
        std::string name = entry.path().filename().string();
        if (!entry.is_regular_file(error) || name.size() < 5 || name.compare(name.size() - 4, 4, ".img") != 0) continue;
        if (name == kFlashImage) continue;
        names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// ---- the scene: a picture or a movie from the person's disk ---------------------------

// The scenes kept below $CAMERA_ROOT/media/scenes, by name.
std::vector<std::string> kept_scenes() {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(sys::root()) / kScenesFolder, error)) {
        std::string name = entry.path().filename().string();
        if (entry.is_regular_file(error) && !name.empty() && name[0] != '.') names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The scene before the sensor as the page names it: card, pattern, or its file (below the
// root as the line gave it).
std::string scene_shown() {
    std::string name = scene_name();
    const std::string root = sys::root() + "/";
    if (name.compare(0, root.size(), root) == 0) name = name.substr(root.size());
    return name;
}

// A name the page gives a scene's file: its own name on the person's disk, of letters, digits,
// '.', '-' and '_' (others become '_'), never a hidden one; empty when none is left.
std::string scene_file_name(const std::string& given) {
    std::string name = given.substr(given.find_last_of("/\\") == std::string::npos ? 0 : given.find_last_of("/\\") + 1);
    if (name.size() > 96) name = name.substr(name.size() - 96);
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-' && c != '_') c = '_';
    while (!name.empty() && name[0] == '.') name.erase(0, 1);
    return name;
}

bool same_bytes(const std::string& a, const std::string& b) {
    FILE* x = std::fopen(a.c_str(), "rb");
    FILE* y = std::fopen(b.c_str(), "rb");
    bool same = x != nullptr && y != nullptr;
    char p[65536], q[65536];
    while (same) {
        const size_t n = std::fread(p, 1, sizeof p, x), m = std::fread(q, 1, sizeof q, y);
        same = n == m && std::memcmp(p, q, n) == 0;
        if (n == 0 || !same) break;
    }
    if (x != nullptr) std::fclose(x);
    if (y != nullptr) std::fclose(y);
    return same;
}

// The body streamed into a file of the scenes' folder, then the scene line done on it: the
// file of another scene of the same name is never written over (the camera may be showing
// it), the same file sent again is the one kept, and a file the line refuses goes again.
void serve_scene(const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& content) {
    const std::string name = scene_file_name(req.has_param("name") ? req.get_param_value("name") : std::string());
    if (name.empty()) return answer(res, 400, "a scene needs ?name=FILE, the file's own name");
    const std::filesystem::path folder = std::filesystem::path(sys::root()) / kScenesFolder;
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    static std::atomic<uint32_t> uploads{0};
    const std::string part = (folder / (".upload-" + std::to_string(::getpid()) + "-" + std::to_string(++uploads))).string();
    FILE* out = std::fopen(part.c_str(), "wb");
    if (out == nullptr) return answer(res, 500, "cannot keep the scene: " + part + ": " + std::strerror(errno));
    bool written = true;
    content([&](const char* data, size_t length) {
        written = written && std::fwrite(data, 1, length, out) == length;
        return written;
    });
    written = std::fclose(out) == 0 && written;
    if (!written) {
        ::unlink(part.c_str());
        return answer(res, 500, "cannot keep the scene: the disk refused its bytes");
    }
    // NAME, or NAME-2, NAME-3 ... (before its extension) where another file has the name.
    const std::string stem = name.find('.') == std::string::npos ? name : name.substr(0, name.find_last_of('.'));
    const std::string extension = name.find('.') == std::string::npos ? std::string() : name.substr(name.find_last_of('.'));
    std::string chosen = name;
    bool fresh = true;
    for (int n = 2; std::filesystem::exists(folder / chosen, error); ++n) {
        if (same_bytes((folder / chosen).string(), part)) {
            fresh = false;
            break;
        }
        chosen = stem + "-" + std::to_string(n) + extension;
    }
    if (fresh) std::filesystem::rename(part, folder / chosen, error);
    else ::unlink(part.c_str());
    if (error) {
        ::unlink(part.c_str());
        return answer(res, 500, "cannot keep the scene: " + error.message());
    }
    const std::string line = std::string("scene ") + kScenesFolder + "/" + chosen;
    const std::string why = do_action(line);
    if (!why.empty()) {
        if (fresh) std::filesystem::remove(folder / chosen, error);
        return answer(res, 400, why);
    }
    answer(res, 200, "ok " + line);
}

std::string clock_text(int64_t realtime_ns) {
    time_t seconds = static_cast<time_t>(realtime_ns / sys::kNsPerSec);
    struct tm tm {};
    gmtime_r(&seconds, &tm);
    char text[40];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &tm);
    return text;
}

std::string state_json(size_t console_from) {
    size_t console_end = 0;
    std::string console = sys::console_text_from(console_from, kConsoleChunk, &console_end);
    std::vector<std::string> keys;
    if (Companion* c = companion_instance()) keys = c->pressed_keys();
    std::string out = "{";
    out += "\"machine_time\":" + seconds_text(sys::monotonic_ns());
    out += ",\"clock\":" + json_string(clock_text(sys::realtime_ns()));
    out += ",\"suspended\":" + std::string(panel_dark() ? "true" : "false");
    out += ",\"keys\":" + json_strings(keys);
    {
        Session& s = session();
        std::lock_guard<std::mutex> guard(s.mutex);
        out += ",\"cards\":{";
        bool first = true;
        for (auto [slot, kind] : {std::pair{"vx", CardKind::Vx}, std::pair{"sd", CardKind::Sd}}) {
            auto it = s.cards.find(slot);
            std::string held = cardslot_present(kind) && it != s.cards.end() ? it->second : std::string();
            out += std::string(first ? "" : ",") + json_string(slot) + ":" + json_string(held);
            first = false;
        }
        out += "},\"dials\":{";
        first = true;
        for (const auto& [name, position] : s.dials) {
            out += std::string(first ? "" : ",") + json_string(name) + ":" + json_string(position);
            first = false;
        }
        out += "},\"usb\":" + json_string(s.usb);
        out += ",\"hdmi\":" + std::string(s.hdmi ? "true" : "false");
        out += ",\"tv\":" + json_string(s.tv);
        out += ",\"lines\":" + std::to_string(s.lines.size());
    }
    {
        Actions& a = actions();
        std::lock_guard<std::mutex> lock(a.mutex);
        out += ",\"running\":" + json_string(a.running);
    }
    {
        Frames& f = frames();
        std::lock_guard<std::mutex> lock(f.mutex);
        out += ",\"frame\":" + std::to_string(f.sequence);
    }
    out += ",\"card_space\":{";
    bool first_space = true;
    for (auto [slot, kind] : {std::pair{"vx", CardKind::Vx}, std::pair{"sd", CardKind::Sd}}) {
        uint64_t capacity = 0, free = 0;
        bool busy = false;
        card_writes(kind, &busy);
        if (!card_space(kind, &capacity, &free)) continue;
        out += std::string(first_space ? "" : ",") + json_string(slot) + ":{\"capacity\":" + std::to_string(capacity) +
               ",\"free\":" + std::to_string(free) + ",\"busy\":" + (busy ? "true" : "false") + "}";
        first_space = false;
    }
    out += "}";
    out += ",\"images\":" + json_strings(media_images());
    out += ",\"scene\":" + json_string(scene_shown());
    out += ",\"scenes\":" + json_strings(kept_scenes());
    out += ",\"console_end\":" + std::to_string(console_end);
    out += ",\"console\":" + json_string(console);
    return out + "}";
}

// ---- the server ------------------------------------------------------------------------

struct Panel {
    httplib::Server server;
    int port = 0;
    std::string key;
    std::string cookie;  // the cookie's name: one a port, so two cameras' pages keep theirs
};
Panel& panel() {
    static auto* p = new Panel();  // its threads run until the process ends
    return *p;
}

bool same_key(const std::string& given, const std::string& key) {
    if (given.size() != key.size()) return false;
    unsigned char diff = 0;  // the time taken tells nothing of where they differ
    for (size_t i = 0; i < key.size(); ++i) diff |= static_cast<unsigned char>(given[i] ^ key[i]);
    return diff == 0;
}

// The key as the header X-Panel-Key carries it: only a script of the panel's own page (or a
// program given the address) can set it.
bool header_key(const httplib::Request& req) {
    return req.has_header("X-Panel-Key") && same_key(req.get_header_value("X-Panel-Key"), panel().key);
}

// The key the request carries: in its address, its header, or the page's cookie.
bool has_key(const httplib::Request& req) {
    const Panel& p = panel();
    if (req.has_param("key") && same_key(req.get_param_value("key"), p.key)) return true;
    if (header_key(req)) return true;
    for (size_t i = 0; i < req.get_header_value_count("Cookie"); ++i) {
        std::string cookies = req.get_header_value("Cookie", i);
        size_t at = 0;
        while (at < cookies.size()) {
            size_t end = cookies.find(';', at);
            if (end == std::string::npos) end = cookies.size();
            std::string pair = trimmed(cookies.substr(at, end - at));
            size_t eq = pair.find('=');
            if (eq != std::string::npos && pair.substr(0, eq) == p.cookie && same_key(pair.substr(eq + 1), p.key))
                return true;
            at = end + 1;
        }
    }
    return false;
}

// A request that changes the camera (every method but GET and HEAD: an action).
bool changes_state(const httplib::Request& req) { return req.method != "GET" && req.method != "HEAD"; }

// Why a request that changes the camera does not come from the panel's own page, or empty
// when it does. A browser names the page a request comes from in Origin (on every POST), or
// at least in Sec-Fetch-Site; a page of another port of this machine is another origin, but
// the same site, so its requests carry the cookie: the key must come in the header, which
// such a page cannot set (its browser asks the panel first, and the panel allows nothing).
// A request with neither comes from a program, not from a page, and needs the header too.
std::string foreign_request(const httplib::Request& req) {
    const Panel& p = panel();
    const std::string port = std::to_string(p.port);
    if (req.has_header("Origin")) {
        const std::string origin = req.get_header_value("Origin");
        if (origin != "http://127.0.0.1:" + port && origin != "http://localhost:" + port)
            return "a request from another page (Origin " + origin + ") changes nothing";
    } else if (req.has_header("Sec-Fetch-Site")) {
        const std::string site = req.get_header_value("Sec-Fetch-Site");
        if (site != "same-origin") return "a request from another page (Sec-Fetch-Site " + site + ") changes nothing";
    }
    if (!header_key(req)) return "a request that changes the camera carries the key in the header X-Panel-Key";
    return std::string();
}

void answer(httplib::Response& res, int status, const std::string& text) {
    res.status = status;
    res.set_content(text + "\n", "text/plain; charset=utf-8");
}

httplib::Server::HandlerResponse before_routing(const httplib::Request& req, httplib::Response& res) {
    // Nothing the panel answers is for another origin's page to embed or to sniff.
    res.set_header("X-Content-Type-Options", "nosniff");
    res.set_header("Cross-Origin-Resource-Policy", "same-origin");
    bool too_long = req.target.size() > kLargestRequestPart;
    for (const auto& [name, value] : req.headers) too_long = too_long || name.size() + value.size() + 2 > kLargestRequestPart;
    // The body is read after this: only a scene's may pass 4 KiB (the library bounds it by
    // the scene's limit), so another's must say its length.
    if (!(req.method == "POST" && req.path == kScenePath)) {
        const bool chunked = req.has_header("Transfer-Encoding");
        const std::string length = req.has_header("Content-Length") ? req.get_header_value("Content-Length") : "0";
        too_long = too_long || chunked || length.size() > 9 || std::strtoull(length.c_str(), nullptr, 10) > kLargestRequestPart;
    }
    if (too_long) {
        answer(res, 413, "a request line or header over 4 KiB");
        return httplib::Server::HandlerResponse::Handled;
    }
    if (!has_key(req)) {
        answer(res, 403, "the front panel's key is missing or wrong (open the address camera_main gave)");
        return httplib::Server::HandlerResponse::Handled;
    }
    if (changes_state(req)) {
        if (std::string why = foreign_request(req); !why.empty()) {
            answer(res, 403, why);
            return httplib::Server::HandlerResponse::Handled;
        }
    }
    res.set_header("Cache-Control", "no-store");
    return httplib::Server::HandlerResponse::Unhandled;
}

// A stream whose page says nothing new for this long gets an empty line between its parts
// (which a multipart reader skips): the write that fails tells that the page has gone.
constexpr auto kStreamLook = std::chrono::milliseconds(250);

void serve_stream(const httplib::Request& req, httplib::Response& res) {
    Frames& f = frames();
    {
        std::lock_guard<std::mutex> lock(f.mutex);
        ++f.watchers;
    }
    f.changed.notify_all();
    const std::string page = page_name(req.has_param("page") ? req.get_param_value("page") : std::string());
    page_stream(page, 1);
    auto sent = std::make_shared<uint64_t>(0);
    res.set_chunked_content_provider(
        "multipart/x-mixed-replace; boundary=frame",
        [sent](size_t, httplib::DataSink& sink) {
            Frames& f = frames();
            std::shared_ptr<const std::string> jpeg;
            uint64_t sequence = 0;
            {
                std::unique_lock<std::mutex> lock(f.mutex);
                f.changed.wait_for(lock, kStreamLook, [&] { return f.sequence != *sent; });
                jpeg = f.jpeg;
                sequence = f.sequence;
            }
            if (!sink.is_writable()) return false;
            if (!jpeg || sequence == *sent) return sink.write("\r\n", 2);
            *sent = sequence;
            std::string head = "--frame\r\nContent-Type: image/jpeg\r\nContent-Length: " + std::to_string(jpeg->size()) +
                               "\r\nX-Frame: " + std::to_string(sequence) + "\r\n\r\n";
            return sink.write(head.data(), head.size()) && sink.write(jpeg->data(), jpeg->size()) && sink.write("\r\n", 2);
        },
        [page](bool) {
            Frames& f = frames();
            {
                std::lock_guard<std::mutex> lock(f.mutex);
                --f.watchers;
            }
            page_stream(page, -1);
        });
}

// The page as served: with the key, which its script sets as the header of its actions (the
// cookie alone is what another page of this machine could make the browser send).
constexpr const char* kKeyPlace = "<meta name=\"panel-key\" content=\"\">";
std::string page_with_key() {
    std::string page = kPanelPage;
    size_t at = page.find(kKeyPlace);
    if (at != std::string::npos)
        page.replace(at, std::strlen(kKeyPlace), "<meta name=\"panel-key\" content=\"" + panel().key + "\">");
    return page;
}

// A person opened the page: typed or followed the address, or reloaded it (not a link or a
// frame of another page's, nor a program's fetch of it).
bool opened_by_a_person(const httplib::Request& req) {
    const std::string dest = req.has_header("Sec-Fetch-Dest") ? req.get_header_value("Sec-Fetch-Dest") : "document";
    const std::string site = req.has_header("Sec-Fetch-Site") ? req.get_header_value("Sec-Fetch-Site") : "none";
    return dest == "document" && (site == "none" || site == "same-origin");
}

// The first page load counts as a key, as picking the camera up does: the camera's auto
// power off counts from its start, and a person who opens the address a minute late would
// meet a camera that is off. The panel presses and lets go of AEL, which the recording
// screen shows nothing for and which restarts the camera's own timer; both are lines of the
// session. A camera asleep by then stays asleep (its power button wakes it).
void count_first_load_as_a_key() {
    static std::atomic<bool> counted{false};
    if (counted.exchange(true) || panel_dark()) return;
    std::thread([] {
        pthread_setname_np(pthread_self(), "panel first key");
        if (do_action("press AEL").empty()) do_action("release AEL");
    }).detach();
}


// ---- the shutter's moment and the speaker ------------------------------------------------

// What a person notices of the camera besides its screen: each sound the camera's sound
// control has the companion play on its speaker (the beeps, as the request names their
// samples), and each capture the companion takes (the shutter's moment). The page hears of
// them through GET /events (server-sent events) and plays or shows them.
constexpr size_t kMomentsKept = 32;
constexpr auto kMomentLook = std::chrono::milliseconds(10);
constexpr uint32_t kSamplesBase = 0x12C91E00;  // the sound control's sample area (physical)
constexpr uint32_t kPhysicalFlag = 0x80000000;

struct Moments {
    std::mutex mutex;
    std::condition_variable changed;  // a new event, or a listener came
    uint64_t sequence = 0;            // of the newest event
    std::deque<std::pair<uint64_t, std::string>> events;  // the latest, in the stream's form
    int listeners = 0;
};
Moments& moments() {
    static auto* m = new Moments();
    return *m;
}

void publish_moment(Moments& m, const std::string& kind, const std::string& data) {
    {
        std::lock_guard<std::mutex> lock(m.mutex);
        ++m.sequence;
        m.events.emplace_back(m.sequence, "id: " + std::to_string(m.sequence) + "\nevent: " + kind + "\ndata: " + data + "\n\n");
        if (m.events.size() > kMomentsKept) m.events.pop_front();
    }
    m.changed.notify_all();
}

// A sound request as the companion received it: the request number, 255, the first block's
// length (16 bits), the second's (three bytes, most significant first), the parameter, the
// two blocks' physical addresses with their flag.
std::string sound_json(const Companion::Received& r) {
    const uint8_t* p = r.payload;
    const uint32_t first_length = uint32_t{p[2]} | uint32_t{p[3]} << 8;
    const uint32_t second_length = uint32_t{p[4]} << 16 | uint32_t{p[5]} << 8 | p[6];
    uint32_t first = 0;
    std::memcpy(&first, p + 8, 4);
    first &= ~kPhysicalFlag;
    const long offset = first >= kSamplesBase ? static_cast<long>(first - kSamplesBase) : -1;
    return "{\"first_length\":" + std::to_string(first_length) + ",\"second_length\":" + std::to_string(second_length) +
           ",\"parameter\":" + std::to_string(p[7]) + ",\"sample_offset\":" + std::to_string(offset) + "}";
}

// Runs for the process: while a page listens, looks every 10 ms at what the companion has
// played and taken since the last look.
void moment_loop() {
    pthread_setname_np(pthread_self(), "panel moments");
    Moments& m = moments();
    uint32_t sounds = 0, captures = 0;
    bool counting = false;
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(m.mutex);
            if (m.listeners == 0) counting = false;
            m.changed.wait(lock, [&m] { return m.listeners > 0; });
        }
        Companion* c = companion_instance();
        if (c != nullptr) {
            const uint32_t sounds_now = c->received_count(EXTIF_CMD_ID_SOUND_PLAY);
            const uint32_t captures_now = capture::captures_started();
            // What came before a page listened is no page's news.
            if (!counting) {
                sounds = sounds_now;
                captures = captures_now;
                counting = true;
            }
            if (captures_now != captures) {
                publish_moment(m, "shutter", "{\"captures\":" + std::to_string(captures_now) + "}");
                captures = captures_now;
            }
            if (sounds_now != sounds) {
                const size_t news = std::min<size_t>(sounds_now - sounds, kMomentsKept);
                for (const Companion::Received& r : c->received_latest(EXTIF_CMD_ID_SOUND_PLAY, news))
                    publish_moment(m, "sound", sound_json(r));
                sounds = sounds_now;
            }
        }
        std::this_thread::sleep_for(kMomentLook);
    }
}

void serve_events(const httplib::Request& req, httplib::Response& res) {
    Moments& m = moments();
    uint64_t from = 0;
    {
        std::lock_guard<std::mutex> lock(m.mutex);
        ++m.listeners;
        from = m.sequence;
    }
    m.changed.notify_all();
    const std::string page = page_name(req.has_param("page") ? req.get_param_value("page") : std::string());
    page_stream(page, 1);
    auto sent = std::make_shared<uint64_t>(from);
    res.set_chunked_content_provider(
        "text/event-stream",
        [sent](size_t, httplib::DataSink& sink) {
            Moments& m = moments();
            std::string text;
            {
                std::unique_lock<std::mutex> lock(m.mutex);
                m.changed.wait_for(lock, kStreamLook, [&] { return m.sequence != *sent; });
                for (const auto& [sequence, event] : m.events)
                    if (sequence > *sent) text += event;
                *sent = m.sequence;
            }
            if (!sink.is_writable()) return false;
            if (text.empty()) text = ":\n\n";  // a comment: the look whether the page is there
            return sink.write(text.data(), text.size());
        },
        [page](bool) {
            Moments& m = moments();
            {
                std::lock_guard<std::mutex> lock(m.mutex);
                --m.listeners;
            }
            page_stream(page, -1);
        });
}


void add_routes(httplib::Server& server) {
    server.Get("/", [](const httplib::Request& req, httplib::Response& res) {
        const Panel& p = panel();
        if (req.has_param("key"))
            res.set_header("Set-Cookie", p.cookie + "=" + p.key + "; Path=/; HttpOnly; SameSite=Strict");
        // The page is no frame of another page's (which could lay its own buttons over ours).
        res.set_header("X-Frame-Options", "DENY");
        res.set_header("Content-Security-Policy", "frame-ancestors 'none'");
        res.set_header("Referrer-Policy", "no-referrer");
        res.set_content(page_with_key(), "text/html; charset=utf-8");
        if (opened_by_a_person(req)) count_first_load_as_a_key();
    });
    server.Get("/state", [](const httplib::Request& req, httplib::Response& res) {
        if (req.has_param("page")) page_seen(page_name(req.get_param_value("page")));
        size_t from = 0;
        if (req.has_param("console")) from = std::strtoull(req.get_param_value("console").c_str(), nullptr, 10);
        res.set_content(state_json(from), "application/json");
    });
    server.Post("/action", [](const httplib::Request& req, httplib::Response& res) {
        std::string line = req.body;
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
        std::string why = do_action(line);
        if (why.empty()) {
            if (req.has_header("X-Panel-Page")) page_did(page_name(req.get_header_value("X-Panel-Page")), trimmed(line));
            answer(res, 200, "ok");
        } else {
            answer(res, 400, why);
        }
    });
    server.Get("/frame.png", [](const httplib::Request&, httplib::Response& res) {
        std::string png, error;
        bool taken = panel_dark()
                         ? display_rgb_png_bytes(std::vector<uint32_t>(size_t(kPanelWidth) * kPanelHeight, 0).data(),
                                                 kPanelWidth, kPanelHeight, &png, &error)
                         : display_snapshot_bytes(&png, &error);
        if (!taken) return answer(res, 503, "no picture yet: " + error);
        res.set_content(png, "image/png");
    });
    server.Get("/frame.mjpeg", serve_stream);
    server.Get("/events", serve_events);
    server.Get("/card", [](const httplib::Request& req, httplib::Response& res) {
        const std::string json = card_json(req.has_param("slot") ? req.get_param_value("slot") : "");
        if (json.empty()) return answer(res, 400, "the card view takes slot=vx or slot=sd");
        res.set_content(json, "application/json");
    });
    server.Get("/card/file", serve_card_file);
    server.Post(kScenePath, serve_scene);
    server.Get("/tv.jpg", [](const httplib::Request&, httplib::Response& res) {
        std::string jpeg;
        if (!tv_picture(&jpeg)) return answer(res, 404, "no TV picture: no TV plugged and on");
        res.set_content(jpeg, "image/jpeg");
    });
    server.Get("/session", [](const httplib::Request& req, httplib::Response& res) {
        if (req.has_param("download"))
            res.set_header("Content-Disposition", "attachment; filename=\"panel-session.txt\"");
        res.set_content(session_text(), "text/plain; charset=utf-8");
    });
    // What the library answers by itself (a request it cannot read, a path of none of ours,
    // a body over the limit) gets a text saying so; a line over the library's own limit is
    // over ours too.
    server.set_error_handler([](const httplib::Request&, httplib::Response& res) {
        if (!res.body.empty()) return;  // our own answer, with its reason
        if (res.status == 414) res.status = 413;
        std::string text = res.status == 404   ? "no such page of the front panel"
                           : res.status == 413 ? "a request line, header or body over 4 KiB"
                           : res.status == 400 ? "a request that is not HTTP"
                                               : "refused";
        res.set_content(text + "\n", "text/plain; charset=utf-8");
    });
}

std::string make_key() {
    unsigned char bytes[16];
    size_t got = 0;
    while (got < sizeof bytes) {
        ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return std::string();
        got += static_cast<size_t>(n);
    }
    std::string key;
    for (unsigned char b : bytes) {
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02x", b);
        key += hex;
    }
    return key;
}

}  // namespace

bool panel_setting(const char* value, int* port, std::string* error) {
    error->clear();
    if (value == nullptr || *value == '\0' || std::strcmp(value, "off") == 0) return false;
    char* end = nullptr;
    errno = 0;
    long v = std::strtol(value, &end, 10);
    if (errno != 0 || *end != '\0' || v < 0 || v > 65535 || !(value[0] >= '0' && value[0] <= '9')) {
        *error = std::string("CAMERA_PANEL is \"") + value + "\"; it takes a port (1 to 65535, 0: a free one) or off";
        return false;
    }
    *port = static_cast<int>(v);
    return true;
}

bool panel_open(int port, std::string* error) {
    Panel& p = panel();
    p.key = make_key();
    if (p.key.empty()) {
        *error = std::string("no key for the front panel: ") + std::strerror(errno);
        return false;
    }
    p.server.new_task_queue = [] { return new httplib::ThreadPool(kWorkers); };
    p.server.set_payload_max_length(kLargestScene);
    // One request a connection: the library looks at an idle kept-alive connection every
    // 10 ms, which a page polling its state would keep up for ever (a third of the open
    // page's cost); a new connection on the loopback costs less.
    p.server.set_keep_alive_max_count(1);
    p.server.set_pre_routing_handler(before_routing);
    add_routes(p.server);
    errno = 0;
    if (port == 0) {
        p.port = p.server.bind_to_any_port("127.0.0.1");
    } else {
        p.port = p.server.bind_to_port("127.0.0.1", port) ? port : -1;
    }
    if (p.port <= 0) {
        *error = "cannot listen on 127.0.0.1:" + std::to_string(port) + ": " + std::strerror(errno != 0 ? errno : EADDRINUSE);
        return false;
    }
    p.cookie = "panel_key_" + std::to_string(p.port);

    // Owner-only from its first byte: the key in it is the panel's. A file left by an
    // earlier run goes first, whatever its mode was.
    const std::string address = "http://127.0.0.1:" + std::to_string(p.port) + "/?key=" + p.key;
    const std::string url_file = sys::root() + "/sim/panel.url";
    const std::string line = address + "\n";
    ::unlink(url_file.c_str());
    int fd = ::open(url_file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    bool written = fd >= 0 && ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
    if (fd >= 0) written = ::close(fd) == 0 && written;
    std::fprintf(stderr, "camera_main: front panel at %s\n", address.c_str());
    if (!written) std::fprintf(stderr, "camera_main: cannot write %s: %s\n", url_file.c_str(), std::strerror(errno));
    return true;
}

bool panel_start(std::string* error) {
    scenario_set_line_listener(on_line_done);
    scenario_add_live_driver();
    sys::ThreadAttr attr;
    attr.name = "panel";
    sys::ThreadHandle handle;
    if (sys::thread_create(&handle, attr, action_loop, nullptr) != 0) {
        *error = "cannot start the front panel's action thread";
        return false;
    }
    std::thread(frame_loop).detach();
    std::thread(page_loop).detach();
    std::thread(moment_loop).detach();
    std::thread([] {
        pthread_setname_np(pthread_self(), "panel http");
        panel().server.listen_after_bind();
    }).detach();
    return true;
}

}  // namespace sim
