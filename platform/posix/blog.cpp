#include "platform/posix/blog.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <set>

#include "platform/posix/posix.h"
#include "platform/sys/sys.h"

namespace posix {

namespace {

// A host file a blog device writes to, closed when its last user lets it go.
struct BlogHostFile {
    explicit BlogHostFile(int fd) : fd(fd) {}
    ~BlogHostFile() { ::close(fd); }
    BlogHostFile(const BlogHostFile&) = delete;
    BlogHostFile& operator=(const BlogHostFile&) = delete;
    const int fd;
};

class BlogFile : public File {
public:
    explicit BlogFile(std::shared_ptr<BlogHostFile> host) : host_(std::move(host)), host_fd_(host_->fd) {}
    ssize_t write(const void* buffer, size_t length) override {
        uint8_t header[kBlogHeaderSize];
        uint64_t us = static_cast<uint64_t>(sys::sched_clock_us());
        auto len = static_cast<uint32_t>(length);
        std::memcpy(header, &us, 8);
        std::memcpy(header + 8, &len, 4);
        std::vector<uint8_t> record(header, header + kBlogHeaderSize);
        record.insert(record.end(), static_cast<const uint8_t*>(buffer), static_cast<const uint8_t*>(buffer) + length);
        // One host write per record, so concurrent writers never interleave inside one.
        ssize_t n = ::write(host_fd_, record.data(), record.size());
        if (n < 0) return -errno;
        return static_cast<ssize_t>(length);
    }
    ssize_t read(void*, size_t) override { return -EINVAL; }

private:
    std::shared_ptr<BlogHostFile> host_;
    int host_fd_;
};

// The text of this run's marks: the process and its start on the host's wall clock, so
// that runs appended to one file can be told apart (virtual time restarts at 0 each run).
// On virtual time the run is the machine's alone: its start on the machine's own clock and
// no process, so that two runs of one scenario write the same bytes.
const std::string& blog_run_text() {
    static const std::string text = [] {
        const bool machine_time = sys::time_mode() == sys::TimeMode::Virtual;
        time_t now = machine_time ? static_cast<time_t>(sys::realtime_ns() / sys::kNsPerSec) : ::time(nullptr);
        tm utc{};
        gmtime_r(&now, &utc);
        char when[32];
        std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S", &utc);
        if (machine_time) return std::string("run on virtual time, started ") + when + " UTC";
        return "run of process " + std::to_string(::getpid()) + ", started " + when + " UTC";
    }();
    return text;
}

class BlogDevice : public Device {
public:
    int open(int, std::unique_ptr<File>*) override { return -ENOENT; }
    // A writer opens its log for each record and closes it again. The host file stays open
    // from its first open for the later ones of the same path under the same root (each
    // record still one appending host write): the path's resolution, its folders' check and
    // the host's open and close for each record were a twentieth of an idle camera's
    // processor time. A file removed meanwhile (a test's root) is opened anew.
    int open_path(const std::string& path, int, std::unique_ptr<File>* out) override {
        std::string key = sys::root() + '\n' + path;
        std::lock_guard<sys::Mutex> guard(open_mutex_);
        auto it = open_.find(key);
        struct stat st {};
        if (it != open_.end() && (::fstat(it->second->fd, &st) != 0 || st.st_nlink == 0)) {
            open_.erase(it);
            it = open_.end();
        }
        if (it == open_.end()) {
            std::string host = sys::host_path(path, true);
            if (host.empty()) return -EACCES;
            int fd = ::open(host.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, sys::kFileMode);
            if (fd < 0) return -errno;
            mark_run(fd, host);
            // The files of another root (an earlier test machine's) go with their last writer.
            for (auto other = open_.begin(); other != open_.end();)
                other = other->first.compare(0, key.size() - path.size(), key, 0, key.size() - path.size()) != 0
                            ? open_.erase(other)
                            : std::next(other);
            it = open_.emplace(key, std::make_shared<BlogHostFile>(fd)).first;
        }
        *out = std::make_unique<BlogFile>(it->second);
        return 0;
    }

private:
    sys::Mutex open_mutex_;
    std::map<std::string, std::shared_ptr<BlogHostFile>> open_;  // by root and device path

    // The first open of a file in this process writes the run mark, before any record of
    // the run can reach it (other opens wait on the lock until it is written).
    void mark_run(int fd, const std::string& host) {
        std::lock_guard<sys::Mutex> guard(marked_mutex_);
        if (!marked_.insert(host).second) return;
        const std::string& text = blog_run_text();
        uint8_t header[kBlogHeaderSize];
        uint64_t us = static_cast<uint64_t>(sys::sched_clock_us());
        uint32_t word = kBlogRunMark | static_cast<uint32_t>(text.size());
        std::memcpy(header, &us, 8);
        std::memcpy(header + 8, &word, 4);
        std::string record(reinterpret_cast<const char*>(header), kBlogHeaderSize);
        record += text;
        if (::write(fd, record.data(), record.size()) != static_cast<ssize_t>(record.size()))
            std::fprintf(stderr, "camera_main: cannot mark the run in %s: %s\n", host.c_str(), std::strerror(errno));
    }

    sys::Mutex marked_mutex_;
    std::set<std::string> marked_;  // host paths opened in this process
};

}  // namespace

void blog_install() {
    // Never destroyed: task threads may still log while the process exits.
    static auto* device = new BlogDevice;
    register_prefix("/dev/blog_", device);
}

BlogFileRead blog_read_whole(const std::string& host_path) {
    BlogFileRead result;
    struct stat st {};
    if (::stat(host_path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) {
        result.error = S_ISDIR(st.st_mode) ? EISDIR : errno;
        return result;
    }
    std::ifstream in(host_path, std::ios::binary);
    if (!in) {
        result.error = errno != 0 ? errno : EACCES;
        return result;
    }
    result.opened = true;
    result.size = static_cast<uint64_t>(st.st_size);
    for (;;) {
        uint8_t header[kBlogHeaderSize];
        if (!in.read(reinterpret_cast<char*>(header), kBlogHeaderSize)) break;
        BlogRecord r;
        uint32_t word;
        std::memcpy(&r.microseconds, header, 8);
        std::memcpy(&word, header + 8, 4);
        r.run_mark = (word & kBlogRunMark) != 0;
        uint32_t len = word & ~kBlogRunMark;
        if (len > kBlogMaxRecord) break;  // not a record this system writes
        r.bytes.resize(len);
        if (len > 0 && !in.read(reinterpret_cast<char*>(r.bytes.data()), len)) break;
        result.read += kBlogHeaderSize + len;
        result.records.push_back(std::move(r));
    }
    return result;
}

std::vector<BlogRecord> blog_read_file(const std::string& host_path) {
    std::vector<BlogRecord> records = blog_read_whole(host_path).records;
    std::erase_if(records, [](const BlogRecord& r) { return r.run_mark; });
    return records;
}

}  // namespace posix
