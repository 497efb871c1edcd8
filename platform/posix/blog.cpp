#include "platform/posix/blog.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/uio.h>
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

// A host file a blog device writes to, closed when its last user lets it go. Its writers
// append whole records under its lock, which also guards its size and the dropping of its
// oldest records.
class BlogHostFile {
public:
    BlogHostFile(int fd, std::string host, uint64_t size) : fd_(fd), host_(std::move(host)), size_(size) {}
    ~BlogHostFile() { ::close(fd_); }
    BlogHostFile(const BlogHostFile&) = delete;
    BlogHostFile& operator=(const BlogHostFile&) = delete;
    int fd() {
        std::lock_guard<std::mutex> guard(mutex_);
        return fd_;
    }

    // One host write per record (its header and its bytes gathered), so that a record is
    // never split by another one; a write cut short (a full disk) is taken back, so that the
    // file holds whole records only.
    ssize_t append(const uint8_t (&header)[kBlogHeaderSize], const void* bytes, size_t length) {
        const size_t whole = kBlogHeaderSize + length;
        iovec parts[2] = {{const_cast<uint8_t*>(header), kBlogHeaderSize}, {const_cast<void*>(bytes), length}};
        std::lock_guard<std::mutex> guard(mutex_);
        if (size_ + whole > kBlogFileLimit && size_ >= drop_again_at_) drop_oldest();
        ssize_t n = ::writev(fd_, parts, length > 0 ? 2 : 1);
        if (n < 0) return -errno;
        if (static_cast<size_t>(n) != whole) {
            if (::ftruncate(fd_, static_cast<off_t>(size_)) != 0) size_ += static_cast<uint64_t>(n);
            return -ENOSPC;
        }
        size_ += static_cast<uint64_t>(n);
        return n;
    }

private:
    // Keeps the newest records that fit in half the limit, behind the run mark that stands
    // before the first of them, in a file written beside this one that then takes its
    // place: the file is read through a mapping and the kept part written from it, so the
    // dropping takes no memory of the process's heap. Bytes that hold no record (a file cut
    // short by a crash) end the walk: what follows them is dropped too, as no reader reaches
    // it. When the new file cannot be written (a full disk) the file stays as it is, and the
    // next try waits until it has grown by another eighth of the limit.
    void drop_oldest() {
        drop_again_at_ = size_ + kBlogFileLimit / 8;
        struct stat st {};
        if (::fstat(fd_, &st) != 0 || st.st_size <= 0) return;
        const uint64_t size = static_cast<uint64_t>(st.st_size);
        void* mapped = ::mmap(nullptr, size, PROT_READ, MAP_SHARED, fd_, 0);
        if (mapped == MAP_FAILED) return;
        const auto* bytes = static_cast<const uint8_t*>(mapped);
        const uint64_t keep_from = size > kBlogFileLimit / 2 ? size - kBlogFileLimit / 2 : 0;
        uint64_t at = 0, mark_at = 0, mark_size = 0, cut = size, end = size;
        bool have_mark = false;
        while (at + kBlogHeaderSize <= size) {
            uint32_t word;
            std::memcpy(&word, bytes + at + 8, 4);
            const uint64_t length = word & ~kBlogRunMark;
            if (length > kBlogMaxRecord || at + kBlogHeaderSize + length > size) break;
            if (at >= keep_from) {
                cut = at;
                break;
            }
            if ((word & kBlogRunMark) != 0) {
                have_mark = true;
                mark_at = at;
                mark_size = kBlogHeaderSize + length;
            }
            at += kBlogHeaderSize + length;
        }
        if (cut == size) end = at;  // the walk stopped at bytes that hold no record
        bool cut_at_mark = false;
        if (cut < end) {
            uint32_t word;
            std::memcpy(&word, bytes + cut + 8, 4);
            cut_at_mark = (word & kBlogRunMark) != 0;
        }
        const std::string fresh = host_ + ".new";
        const int out = ::open(fresh.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, sys::kFileMode);
        bool written = out >= 0;
        uint64_t kept = 0;
        auto put = [&](const uint8_t* from, uint64_t length) {
            while (written && length > 0) {
                ssize_t n = ::write(out, from, length);
                if (n <= 0) {
                    written = false;
                    break;
                }
                from += n;
                length -= static_cast<uint64_t>(n);
                kept += static_cast<uint64_t>(n);
            }
        };
        if (have_mark && !cut_at_mark) put(bytes + mark_at, mark_size);
        if (cut < end) put(bytes + cut, end - cut);
        ::munmap(mapped, size);
        // Appending from now on, as the file it replaces.
        written = written && ::fcntl(out, F_SETFL, O_APPEND) == 0 && ::rename(fresh.c_str(), host_.c_str()) == 0;
        if (!written) {
            if (out >= 0) ::close(out);
            ::unlink(fresh.c_str());
            return;
        }
        ::close(fd_);
        fd_ = out;
        size_ = kept;
        drop_again_at_ = 0;
    }

    std::mutex mutex_;
    int fd_;
    const std::string host_;
    uint64_t size_;                // bytes in the file, as this process wrote them
    uint64_t drop_again_at_ = 0;   // a dropping that failed is tried again from this size on
};

class BlogFile : public File {
public:
    explicit BlogFile(std::shared_ptr<BlogHostFile> host) : host_(std::move(host)) {}
    ssize_t write(const void* buffer, size_t length) override {
        uint8_t header[kBlogHeaderSize];
        uint64_t us = static_cast<uint64_t>(sys::sched_clock_us());
        auto len = static_cast<uint32_t>(length);
        std::memcpy(header, &us, 8);
        std::memcpy(header + 8, &len, 4);
        ssize_t n = host_->append(header, buffer, length);
        if (n < 0) return n;
        return static_cast<ssize_t>(length);
    }
    ssize_t read(void*, size_t) override { return -EINVAL; }

private:
    std::shared_ptr<BlogHostFile> host_;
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
        if (it != open_.end() && (::fstat(it->second->fd(), &st) != 0 || st.st_nlink == 0)) {
            open_.erase(it);
            it = open_.end();
        }
        if (it == open_.end()) {
            std::string host = sys::host_path(path, true);
            if (host.empty()) return -EACCES;
            // Read too: the dropping of the oldest records maps the file.
            int fd = ::open(host.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, sys::kFileMode);
            if (fd < 0) return -errno;
            mark_run(fd, host);
            struct stat written {};
            const uint64_t size = ::fstat(fd, &written) == 0 ? static_cast<uint64_t>(written.st_size) : 0;
            // The files of another root (an earlier test machine's) go with their last writer.
            for (auto other = open_.begin(); other != open_.end();)
                other = other->first.compare(0, key.size() - path.size(), key, 0, key.size() - path.size()) != 0
                            ? open_.erase(other)
                            : std::next(other);
            it = open_.emplace(key, std::make_shared<BlogHostFile>(fd, host, size)).first;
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

BlogFileRead blog_read_whole(const std::string& host_path, uint64_t from) {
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
    if (from <= result.size) result.read = from;
    in.seekg(static_cast<std::streamoff>(result.read));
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
