#include "platform/posix/blog.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>

#include "platform/posix/posix.h"
#include "platform/sys/sys.h"

namespace posix {

namespace {

class BlogFile : public File {
public:
    explicit BlogFile(int host_fd) : host_fd_(host_fd) {}
    ~BlogFile() override {
        if (host_fd_ >= 0) ::close(host_fd_);
    }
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
    int host_fd_;
};

class BlogDevice : public Device {
public:
    int open(int, std::unique_ptr<File>*) override { return -ENOENT; }
    int open_path(const std::string& path, int, std::unique_ptr<File>* out) override {
        std::string host = sys::host_path(path, true);
        if (host.empty()) return -EACCES;
        int fd = ::open(host.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (fd < 0) return -errno;
        *out = std::make_unique<BlogFile>(fd);
        return 0;
    }
};

}  // namespace

void blog_install() {
    // Never destroyed: task threads may still log while the process exits.
    static auto* device = new BlogDevice;
    register_prefix("/dev/blog_", device);
}

std::vector<BlogRecord> blog_read_file(const std::string& host_path) {
    std::vector<BlogRecord> records;
    std::ifstream in(host_path, std::ios::binary);
    for (;;) {
        uint8_t header[kBlogHeaderSize];
        if (!in.read(reinterpret_cast<char*>(header), kBlogHeaderSize)) break;
        BlogRecord r;
        uint32_t len;
        std::memcpy(&r.microseconds, header, 8);
        std::memcpy(&len, header + 8, 4);
        if (len > (1u << 20)) break;  // not a record this system writes
        r.bytes.resize(len);
        if (len > 0 && !in.read(reinterpret_cast<char*>(r.bytes.data()), len)) break;
        records.push_back(std::move(r));
    }
    return records;
}

}  // namespace posix
