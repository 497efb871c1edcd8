#include "sim/panel/panel.h"

#include <httplib.h>
#include <fcntl.h>
#include <pthread.h>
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
#include "sim/stillenc/stillenc.h"

namespace sim {

namespace {

// A request line, a header or a body: what a page of ours sends fits well within it.
constexpr size_t kLargestRequestPart = 4096;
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
    out += ",\"images\":" + json_strings(media_images());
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
    p.server.set_payload_max_length(kLargestRequestPart);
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
