#include "libs/hostlink/varsel_sys.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "platform/posix/posix.h"
#include "platform/sys/sys.h"

// ---- binary log -----------------------------------------------------------------------------

Blog& Blog::instance() {
    // Built on first use from any thread; kept to the end of the process, so that records
    // of a worker still running at exit find it.
    static Blog* s_blog = new Blog();
    return *s_blog;
}

void Blog::write(const blog_varsel_fields_t& record) {
    int fd = fd_.load(std::memory_order_acquire);
    if (fd == kUnopened) {
        open_.lock();
        if (fd_.load() == kUnopened) {
            const int opened = posix::open("/dev/blog_varsel", O_WRONLY | O_CLOEXEC);
            fd_.store(opened >= 0 ? opened : -1);
        }
        fd = fd_.load();
        open_.unlock();
    }
    if (fd < 0) return;  // no log device: records are lost, console lines still appear
    (void)posix::write(fd, &record, sizeof record);
}

void Blog::end() {
    open_.lock();
    const int fd = fd_.exchange(kUnopened);
    if (fd >= 0) posix::close(fd);
    open_.unlock();
}

void varsel_log_end() { Blog::instance().end(); }

extern "C" void blog(unsigned char code, int kind, const void* data, unsigned length) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    if (bytes == nullptr) length = 0;
    const auto pid = static_cast<uint16_t>(sys::process_id());
    do {
        blog_varsel_fields_t record{};
        record.pid = pid;
        record.code = code;
        const unsigned n = length < 20 ? length : 20;
        record.info = static_cast<uint8_t>(n | (length > 20 ? 0x20u : 0u) | (static_cast<unsigned>(kind & 3) << 6));
        if (n != 0) std::memcpy(record.data, bytes, n);
        Blog::instance().write(record);
        bytes += n;
        length -= n;
    } while (length != 0);
}

// ---- console ----------------------------------------------------------------------------------

void varsel_error(const char* function, const char* format, ...) {
    char message[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof message, format, args);
    va_end(args);
    std::printf("[ERR][S][%d][%s] : %s", sys::process_id(), function, message);
    std::fflush(stdout);
}

void varsel_fail(const char* function, const char* message) {
    blog(VarselLog::kFailure, message);
    varsel_error(function, "%s\n", message);
}

void varsel_protocol_error(const char* function, const char* message) {
    blog(VarselLog::kProtocolError, message);
    varsel_error(function, "%s\n", message);
}

void varsel_fatal(const char* function, const char* message) {
    blog(VarselLog::kFatal, message);
    varsel_error(function, "%s\n", message);
    std::abort();
}

void varsel_assert_failed(const char* file, int line, const char* condition) {
    std::printf("!!!![VARSEL] Debug Assertion Failed!!!!\n=> %s [%d]: %s\n", file, line, condition);
    std::fflush(stdout);
    std::this_thread::yield();
    std::abort();
}

// ---- descriptors ---------------------------------------------------------------------------------

long checked_result_of(long result, long failure) {
    if (result == failure) {
        const int saved = errno;
        blog(VarselLog::kErrno, saved);
        varsel_error("checked_result_of", "system call error. [errno = %d]\n", saved);
        errno = saved;
    }
    return result;
}

// posix:: gives -errno-free results like the system calls: -1 and errno.
DeviceIo::DeviceIo(const char* path, int flags) { open(path, flags); }

DeviceIo::~DeviceIo() { close(); }

bool DeviceIo::open(const char* path, int flags) {
    if (fd_ >= 0 || path == nullptr) return false;
    // The service creates files only through the file write function; they get rw-r--r--.
    fd_ = static_cast<int>(checked_result_of(posix::open(path, flags | O_CLOEXEC, 0644), -1));
    return fd_ >= 0;
}

void DeviceIo::attach(int descriptor) {
    close();
    fd_ = descriptor;
}

int DeviceIo::detach() {
    const int descriptor = fd_;
    fd_ = -1;
    return descriptor;
}

void DeviceIo::close() {
    if (fd_ < 0) return;
    checked_result_of(posix::close(fd_), -1);
    fd_ = -1;
}

ssize_t DeviceIo::read(void* buffer, size_t count) {
    return checked_result_of(posix::read(fd_, buffer, count), -1);
}

ssize_t DeviceIo::write(const void* data, size_t count) {
    return checked_result_of(posix::write(fd_, data, count), -1);
}

off_t DeviceIo::lseek(off_t offset, int whence) { return checked_result_of(posix::lseek(fd_, offset, whence), -1); }

int DeviceIo::ioctl(unsigned long request, void* argument) {
    return static_cast<int>(checked_result_of(posix::ioctl(fd_, request, argument), -1));
}

int DeviceIo::ioctl(unsigned long request, int argument) {
    return ioctl(request, reinterpret_cast<void*>(static_cast<intptr_t>(argument)));
}

off_t DeviceIo::size() {
    if (fd_ < 0) return 0;
    // The platform has no fstat of a descriptor: the end is found by seeking there and back.
    const off_t here = posix::lseek(fd_, 0, SEEK_CUR);
    if (here < 0) return 0;
    const off_t end = posix::lseek(fd_, 0, SEEK_END);
    posix::lseek(fd_, here, SEEK_SET);
    return end < 0 ? 0 : end;
}

bool DeviceIo::poll(short events, int timeout_ms) {
    pollfd entry{fd_, events, 0};
    const int n = static_cast<int>(checked_result_of(posix::poll(&entry, 1, timeout_ms), -1));
    return n == 1 && (entry.revents & events) != 0;
}

void* const DeviceIo::MappedMemory::kFailed = MAP_FAILED;

DeviceIo::MappedMemory::MappedMemory(DeviceIo& device, off_t offset, size_t length, int protection, int flags)
    : page_offset_(static_cast<size_t>(offset) % static_cast<size_t>(::sysconf(_SC_PAGESIZE))), length_(length) {
    void* address = posix::mmap(nullptr, length_ + page_offset_, protection, flags, device.descriptor(),
                                offset - static_cast<off_t>(page_offset_));
    mapped_ = reinterpret_cast<void*>(checked_result_of(reinterpret_cast<long>(address), reinterpret_cast<long>(MAP_FAILED)));
}

DeviceIo::MappedMemory::~MappedMemory() {
    if (ok()) posix::munmap(mapped_, length_ + page_offset_);
}

DirectoryScan::DirectoryScan(const char* path) {
    const std::string host = sys::host_path(path != nullptr ? path : "");
    stream_ = host.empty() ? nullptr : ::opendir(host.c_str());
    if (stream_ == nullptr) {
        const int saved = errno;
        blog(VarselLog::kErrno, saved);
        varsel_error("DirectoryScan", "dir open error! [errno = %d]\n", saved);
    }
}

DirectoryScan::~DirectoryScan() {
    if (stream_ == nullptr) return;
    if (::closedir(static_cast<DIR*>(stream_)) != 0) {
        const int saved = errno;
        blog(VarselLog::kErrno, saved);
        varsel_error("~DirectoryScan", "dir close error! [errno = %d]\n", saved);
    }
}

const char* DirectoryScan::find_next_directory() {
    if (stream_ == nullptr) return nullptr;
    errno = 0;
    const dirent* entry = ::readdir(static_cast<DIR*>(stream_));
    if (entry == nullptr) {
        if (errno != 0) {
            const int saved = errno;
            blog(VarselLog::kErrno, saved);
            varsel_error("find_next_directory", "dir read error! [errno = %d]\n", saved);
        }
        return nullptr;
    }
    name_ = entry->d_name;
    return name_.c_str();
}

// ---- number conversions -----------------------------------------------------------------------------

static unsigned varsel_hex_digit(char c) {
    if (c >= '0' && c <= '9') return static_cast<unsigned>(c - '0');
    if (c >= 'a' && c <= 'f') return static_cast<unsigned>(c - 'a' + 10);
    if (c >= 'A' && c <= 'F') return static_cast<unsigned>(c - 'A' + 10);
    return 0;
}

extern "C" unsigned atonx(const char* text, int n) {
    unsigned value = 0;
    if (text == nullptr) return 0;
    for (int i = 0; i < n && text[i] != '\0'; ++i) value = (value << 4) | varsel_hex_digit(text[i]);
    return value;
}

extern "C" unsigned atox(const char* text) {
    unsigned value = 0;
    if (text == nullptr) return 0;
    for (; *text != '\0'; ++text) value = (value << 4) | varsel_hex_digit(*text);
    return value;
}

extern "C" int htoi(int v) {
    const auto bits = static_cast<uint32_t>(v);
    int64_t value = 0;
    int64_t scale = 1;
    for (int i = 0; i < 8; ++i, scale *= 10) value += static_cast<int64_t>((bits >> (4 * i)) & 0xF) * scale;
    return static_cast<int>(static_cast<uint32_t>(value));
}

extern "C" int itoh(int v) {
    uint32_t value = 0;
    for (int i = 0; i < 8; ++i) {
        // Digits from signed division, as the plug-ins expect of a negative value.
        value |= (static_cast<uint32_t>(v % 10) & 0xF) << (4 * i);
        v /= 10;
    }
    return static_cast<int>(value);
}
