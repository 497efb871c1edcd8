/*
 * Records media writes to a host file as a scenario directs. The verb opens the file and installs
 * an observer on each medium; the observers hand every write to append, which adds a header and
 * its data under s_lock. s_fd is the on/off state, and -1 means no journal.
 */
#include "sim/power/media_journal.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "platform/sys/sys.h"
#include "sim/cardslot/cardslot.h"
#include "sim/onenand/onenand.h"
#include "sim/scenario/scenario.h"

namespace sim {

namespace {

// The journal's file; the observers run on the threads that store the writes, with their
// medium's lock held, and append under this one (taken last, around nothing else).
std::mutex s_lock;
int s_fd = -1;

void append(uint8_t medium, uint64_t byte_pos, const uint8_t* data, size_t bytes) {
    // Held over both writes, so records from different threads cannot mix.
    std::lock_guard<std::mutex> guard(s_lock);
    if (s_fd < 0) return;
    MediaJournalRecord r{};
    r.medium = medium;
    // A null data pointer means a hole, except in a mark, which has no data either.
    r.hole = data == nullptr && medium != kJournalMark ? 1 : 0;
    r.bytes = uint32_t(bytes);
    r.byte_pos = byte_pos;
    // Unbuffered: the run may end at any line (`end`), and the journal is whole up to it.
    if (::write(s_fd, &r, sizeof r) != ssize_t(sizeof r)) return;
    if (data != nullptr && bytes > 0) (void)!::write(s_fd, data, bytes);
}

// The observers go first and without s_lock, because they take it while holding their medium's
// lock. An append that comes late finds s_fd at -1 and returns.
void stop() {
    cardslot_observe_writes(CardKind::Vx, nullptr);
    cardslot_observe_writes(CardKind::Sd, nullptr);
    onenand::observe_image(nullptr);
    std::lock_guard<std::mutex> guard(s_lock);
    if (s_fd >= 0) ::close(s_fd);
    s_fd = -1;
}

std::string check(const std::vector<std::string>& args) {
    if (args.size() != 1) return "journal takes FILE, mark or off";
    const std::string& a = args[0];
    if (a == "mark" || a == "off") return "";
    // Any two dots in a row are refused, even inside a name such as a..b.
    if (a.empty() || a.find("..") != std::string::npos || a[0] == '/')
        return "bad journal file " + a + " (a path below $CAMERA_ROOT)";
    return "";
}

std::string run(const std::vector<std::string>& args) {
    if (std::string e = check(args); !e.empty()) return e;
    const std::string& a = args[0];
    if (a == "off") {
        stop();
        return "";
    }
    if (a == "mark") {
        append(kJournalMark, 0, nullptr, 0);
        return "";
    }
    // Ends a running journal before the new file is truncated, which may be the same one. If the
    // open then fails, journaling stays off.
    stop();
    const std::string path = sys::host_path("/" + a, true);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, sys::kFileMode);
    if (fd < 0) return "journal: cannot write " + a + ": " + std::strerror(errno);
    {
        std::lock_guard<std::mutex> guard(s_lock);
        // Set before the observers are installed, or the first writes would be dropped.
        s_fd = fd;
    }
    cardslot_observe_writes(CardKind::Vx, [](uint64_t pos, const uint8_t* data, size_t bytes) {
        append(kJournalVxCard, pos, data, bytes);
    });
    cardslot_observe_writes(CardKind::Sd, [](uint64_t pos, const uint8_t* data, size_t bytes) {
        append(kJournalSdCard, pos, data, bytes);
    });
    onenand::observe_image([](uint64_t pos, const uint8_t* data, size_t bytes) { append(kJournalFlash, pos, data, bytes); });
    return "";
}

}  // namespace

void media_journal_register_verbs() { scenario_register_verb("journal", run, check); }

}  // namespace sim
