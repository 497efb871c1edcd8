#include "platform/updsup/updsup.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <mutex>
#include <vector>

#include "platform/posix/posix.h"

namespace Updater {

// ---- texts, directories, files, shared objects ------------------------------------------------

void StringHandler::SetString(const char* a, const char* b, const char* c) {
    text_.clear();
    for (const char* part : {a, b, c})
        if (part != nullptr) text_ += part;
}

bool DirectoryHandler::Create(const StringHandler& path) {
    std::string host = sys::host_path(path.GetCharString(), true);
    if (host.empty()) return false;
    struct stat st {};
    if (::stat(host.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
    return ::mkdir(host.c_str(), sys::kFolderMode) == 0;
}

bool FileHandler::Open(const char* path, int flags, mode_t mode) {
    Close();
    if (path == nullptr) return false;
    fd_ = posix::open(path, flags, mode);
    return fd_ >= 0;
}

bool FileHandler::WriteAll(const void* bytes, uint32_t count, uint32_t* written) {
    uint32_t done = 0;
    const auto* p = static_cast<const uint8_t*>(bytes);
    while (fd_ >= 0 && p != nullptr && done < count) {
        ssize_t n = posix::write(fd_, p + done, count - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<uint32_t>(n);
    }
    if (written != nullptr) *written = done;
    return done == count;
}

bool FileHandler::ReadAll(void* buffer, uint32_t capacity, uint32_t* read) {
    uint32_t done = 0;
    bool ok = fd_ >= 0 && (buffer != nullptr || capacity == 0);
    auto* p = static_cast<uint8_t*>(buffer);
    while (ok && done < capacity) {
        ssize_t n = posix::read(fd_, p + done, capacity - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) ok = false;
        if (n <= 0) break;
        done += static_cast<uint32_t>(n);
    }
    if (read != nullptr) *read = done;
    return ok;
}

bool FileHandler::Close() {
    if (fd_ < 0) return true;
    int rc = posix::close(fd_);
    fd_ = -1;
    return rc == 0;
}

bool DllHandler::Open(const char* path, int mode) {
    Close();
    if (path == nullptr) return false;
    std::string host = sys::host_path(path);
    if (host.empty()) return false;
    // The target's mode bits mean "bind now, keep local" here; other bits are not passed to
    // the host's loader, which would refuse them.
    int host_mode = (mode & RTLD_NOW) != 0 ? RTLD_NOW : RTLD_LAZY;
    handle_ = ::dlopen(host.c_str(), host_mode | RTLD_LOCAL);
    return handle_ != nullptr;
}

void* DllHandler::GetSymbol(const char* name) {
    if (handle_ == nullptr || name == nullptr) return nullptr;
    return ::dlsym(handle_, name);
}

bool DllHandler::Close() {
    if (handle_ == nullptr) return true;
    int rc = ::dlclose(handle_);
    handle_ = nullptr;
    return rc == 0;
}

// ---- mounts ------------------------------------------------------------------------------------

MountPoint::~MountPoint() {
    if (mounted_) Umount();
}

void MountPoint::Initialize(const char* directory) {
    directory_ = directory != nullptr ? directory : "";
    DirectoryHandler::Create(StringHandler(directory_.c_str()));
}

bool MountPoint::Mount(const char* device, unsigned long flags) {
    if (mounted_ || device == nullptr) return false;
    mounted_ = updsup::mount(device, directory_.c_str(), nullptr, flags) == 0;
    return mounted_;
}

bool MountPoint::Umount() {
    if (!mounted_) return false;
    if (updsup::umount(directory_.c_str()) != 0) return false;
    mounted_ = false;
    return true;
}

// ---- flags and information files ------------------------------------------------------------------

BaseFlagFile::BaseFlagFile(const char* directory, const char* name)
    : path_(std::string(directory != nullptr ? directory : "") + "/" + name) {}

bool BaseFlagFile::Create() {
    std::string host = sys::host_path(path_, true);
    if (host.empty()) return false;
    int fd = posix::open(path_.c_str(), O_WRONLY | O_CREAT, 0644);
    if (fd < 0) return false;
    return posix::close(fd) == 0;
}

bool BaseFlagFile::Delete() { return posix::unlink(path_.c_str()) == 0; }

bool BaseFlagFile::IsValid() const {
    struct stat st {};
    return posix::stat(path_.c_str(), &st) == 0;
}

BaseFirmwareInformationFile::BaseFirmwareInformationFile(const char* directory, const char* name)
    : path_(std::string(directory != nullptr ? directory : "") + "/" + name) {}

uint32_t BaseFirmwareInformationFile::GetValue() const {
    FileHandler file;
    char text[32] = {};
    uint32_t n = 0;
    if (!file.Open(path_.c_str(), O_RDONLY) || !file.ReadAll(text, sizeof text - 1, &n)) return 0xFFFFFFFF;
    char* end = nullptr;
    errno = 0;
    unsigned long value = std::strtoul(text, &end, 0);
    if (end == text || errno != 0 || value > 0xFFFFFFFFul) return 0xFFFFFFFF;
    return static_cast<uint32_t>(value);
}

// ---- programs -----------------------------------------------------------------------------------

bool ExternalCommand::Execute(const char* const* argv, const char* const*, int* status) {
    if (argv == nullptr || argv[0] == nullptr) return false;
    std::string line;
    for (const char* const* a = argv; *a != nullptr; ++a) {
        if (!line.empty()) line += ' ';
        line += *a;
    }
    int rc = updsup::run_shell(line.c_str());
    if (rc < 0) return false;
    if (status != nullptr) *status = rc;
    return true;
}

// ---- the ring -------------------------------------------------------------------------------------

void RingBuffer::Initialize(void* area, uint32_t size) {
    mutex_.lock();
    area_ = static_cast<uint8_t*>(area);
    size_ = area_ != nullptr ? size : 0;
    read_ = filled_ = 0;
    last_ = stopped_ = false;
    mutex_.unlock();
}

void RingBuffer::Reset() {
    mutex_.lock();
    read_ = filled_ = 0;
    last_ = stopped_ = false;
    mutex_.unlock();
    writable_.broadcast();
}

void RingBuffer::Stop() {
    mutex_.lock();
    stopped_ = true;
    mutex_.unlock();
    readable_.broadcast();
    writable_.broadcast();
}

bool RingBuffer::IsEnd() {
    mutex_.lock();
    bool end = last_ && filled_ == 0;
    mutex_.unlock();
    return end;
}

uint32_t RingBuffer::Write(const void* data, uint32_t size, bool last) {
    const auto* p = static_cast<const uint8_t*>(data);
    uint32_t done = 0;
    mutex_.lock();
    while (done < size && p != nullptr && size_ > 0) {
        while (!stopped_ && filled_ == size_) writable_.wait(mutex_);
        if (stopped_) break;
        uint32_t end = (read_ + filled_) % size_;
        uint32_t room = size_ - filled_;
        uint32_t chunk = size - done;
        if (chunk > room) chunk = room;
        if (chunk > size_ - end) chunk = size_ - end;
        std::memcpy(area_ + end, p + done, chunk);
        filled_ += chunk;
        done += chunk;
        readable_.broadcast();
    }
    if (done == size && last && !stopped_) last_ = true;
    mutex_.unlock();
    readable_.broadcast();
    return done;
}

uint32_t RingBuffer::Read(void* destination, uint32_t n) {
    auto* out = static_cast<uint8_t*>(destination);
    uint32_t done = 0;
    mutex_.lock();
    while (done < n && out != nullptr) {
        while (!stopped_ && filled_ == 0 && !last_) readable_.wait(mutex_);
        if (stopped_ || filled_ == 0) break;
        uint32_t chunk = n - done;
        if (chunk > filled_) chunk = filled_;
        if (chunk > size_ - read_) chunk = size_ - read_;
        std::memcpy(out + done, area_ + read_, chunk);
        read_ = (read_ + chunk) % size_;
        filled_ -= chunk;
        done += chunk;
        writable_.broadcast();
    }
    mutex_.unlock();
    return done;
}

uint32_t RingBuffer::Peek(const uint8_t** out, uint32_t n) {
    if (out == nullptr) return 0;
    *out = nullptr;
    mutex_.lock();
    uint32_t want = n;
    if (size_ > 0 && want > size_ - read_) want = size_ - read_;
    while (!stopped_ && !last_ && filled_ < want) readable_.wait(mutex_);
    uint32_t count = 0;
    if (!stopped_ && filled_ > 0) {
        count = filled_ < want ? filled_ : want;
        *out = area_ + read_;
    }
    mutex_.unlock();
    return count;
}

uint32_t RingBuffer::Skip(uint32_t n) {
    uint32_t done = 0;
    mutex_.lock();
    while (done < n) {
        while (!stopped_ && filled_ == 0 && !last_) readable_.wait(mutex_);
        if (stopped_ || filled_ == 0) break;
        uint32_t chunk = n - done;
        if (chunk > filled_) chunk = filled_;
        read_ = (read_ + chunk) % size_;
        filled_ -= chunk;
        done += chunk;
        writable_.broadcast();
    }
    mutex_.unlock();
    return done;
}

uint32_t RingBuffer::GetFreeSize() {
    mutex_.lock();
    uint32_t free = size_ - filled_;
    mutex_.unlock();
    return free;
}

}  // namespace Updater

// ---- the log ---------------------------------------------------------------------------------------

namespace {
std::atomic<int> s_log_level{3};
sys::Mutex s_log_mutex;  // one record at a time into the file
}  // namespace

namespace {

// Under virtual time the addresses a record prints (%p) are named by the order in which this
// run first named them (0x1, 0x2, ...; null stays "(nil)"; sys::address_word): the host's
// addresses differ from run to run, and two runs of one scenario write the same log.
std::string machine_address(const void* address) {
    if (address == nullptr) return "(nil)";
    char text[24];
    std::snprintf(text, sizeof text, "0x%x", unsigned(sys::address_word(address)));
    return text;
}

// vsnprintf with machine_address for each %p. A conversion it does not know (a '*' width,
// a floating point) gives false: the caller formats as the host does. s_log_mutex held.
bool format_with_machine_addresses(char* out, size_t size, const char* format, va_list args) {
    std::string text;
    for (const char* f = format; *f != '\0';) {
        if (*f != '%') {
            text += *f++;
            continue;
        }
        const char* start = f++;
        if (*f == '%') {
            text += '%';
            ++f;
            continue;
        }
        while (*f != '\0' && std::strchr("-+ #0123456789.", *f) != nullptr) ++f;
        std::string length;
        while (*f != '\0' && std::strchr("hlzjt", *f) != nullptr) length += *f++;
        const char conversion = *f;
        if (conversion == '\0') return false;
        ++f;
        const std::string spec(start, f);
        char piece[512];
        const bool wide = length == "l" || length == "z" || length == "j" || length == "t";
        const bool wider = length == "ll";
        switch (conversion) {
        case 'p': text += machine_address(va_arg(args, void*)); continue;
        case 's': std::snprintf(piece, sizeof piece, spec.c_str(), va_arg(args, const char*)); break;
        case 'c': std::snprintf(piece, sizeof piece, spec.c_str(), va_arg(args, int)); break;
        case 'd':
        case 'i':
            if (wider) std::snprintf(piece, sizeof piece, spec.c_str(), va_arg(args, long long));
            else if (wide) std::snprintf(piece, sizeof piece, spec.c_str(), va_arg(args, long));
            else std::snprintf(piece, sizeof piece, spec.c_str(), va_arg(args, int));
            break;
        case 'u':
        case 'x':
        case 'X':
        case 'o':
            if (wider) std::snprintf(piece, sizeof piece, spec.c_str(), va_arg(args, unsigned long long));
            else if (wide) std::snprintf(piece, sizeof piece, spec.c_str(), va_arg(args, unsigned long));
            else std::snprintf(piece, sizeof piece, spec.c_str(), va_arg(args, unsigned));
            break;
        default: return false;
        }
        text += piece;
    }
    std::snprintf(out, size, "%s", text.c_str());
    return true;
}

}  // namespace

extern "C" void UpdaterLogPrint(int level, const char* format, ...) {
    if (format == nullptr || level > s_log_level.load()) return;
    std::lock_guard<sys::Mutex> guard(s_log_mutex);
    char text[1024];
    int head = std::snprintf(text, sizeof text, "%d", level);
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    const bool machine = sys::time_mode() == sys::TimeMode::Virtual &&
                         format_with_machine_addresses(text + head, sizeof text - static_cast<size_t>(head), format, args);
    int body = machine ? 0 : std::vsnprintf(text + head, sizeof text - static_cast<size_t>(head), format, again);
    va_end(again);
    va_end(args);
    if (body < 0) return;
    size_t length = std::strlen(text);
    if (length == 0 || text[length - 1] != '\n') {
        if (length + 1 < sizeof text) text[length++] = '\n';
        else text[length - 1] = '\n';
    }
    sys::host_path(updsup::kLogPath, true);
    int fd = posix::open(updsup::kLogPath, O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (fd < 0) return;
    posix::write(fd, text, length);
    posix::close(fd);
}

namespace updsup {

void set_log_level(int level) { s_log_level.store(level); }
int log_level() { return s_log_level.load(); }

MountSource::~MountSource() = default;

namespace {

struct MountRecord {
    std::string device;
    MountSource* source;
};

sys::Mutex s_mount_mutex;
std::map<std::string, MountSource*>& sources() {
    static auto* table = new std::map<std::string, MountSource*>;
    return *table;
}
std::map<std::string, MountRecord>& mounts() {  // by the mount directory's host path
    static auto* table = new std::map<std::string, MountRecord>;
    return *table;
}
std::map<std::string, Program>& programs() {
    static auto* table = new std::map<std::string, Program>;
    return *table;
}

MountSource* source_of(const std::string& device) {
    MountSource* best = nullptr;
    size_t best_length = 0;
    for (const auto& [prefix, source] : sources()) {
        if (device.rfind(prefix, 0) == 0 && prefix.size() >= best_length) {
            best = source;
            best_length = prefix.size();
        }
    }
    return best;
}

int fail(int error) {
    errno = error;
    return -1;
}

}  // namespace

void register_mount_source(const std::string& prefix, MountSource* source) {
    std::lock_guard<sys::Mutex> guard(s_mount_mutex);
    sources()[prefix] = source;
}

void unregister_mount_source(const std::string& prefix) {
    std::lock_guard<sys::Mutex> guard(s_mount_mutex);
    sources().erase(prefix);
}

// The mount directory becomes a link to the source's folder while mounted; the unmount puts
// an empty directory back. A link left by a run that ended while mounted is no mount.
int mount(const char* device, const char* directory, const char* type, unsigned long flags) {
    if (device == nullptr || directory == nullptr) return fail(EFAULT);
    std::string host = sys::host_path(directory);
    if (host.empty()) return fail(EACCES);
    std::lock_guard<sys::Mutex> guard(s_mount_mutex);
    if (mounts().count(host) != 0) return fail(EBUSY);
    struct stat st {};
    if (::lstat(host.c_str(), &st) != 0) return fail(ENOENT);
    if (S_ISLNK(st.st_mode)) {
        ::unlink(host.c_str());
        ::mkdir(host.c_str(), sys::kFolderMode);
    } else if (!S_ISDIR(st.st_mode)) {
        return fail(ENOTDIR);
    }
    MountSource* source = source_of(device);
    if (source == nullptr) return fail(ENODEV);
    std::string folder;
    int error = EINVAL;
    if (!source->attach(device, type, flags, &folder, &error)) return fail(error);
    if (::rmdir(host.c_str()) != 0 && errno != ENOENT) {
        int e = errno == ENOTEMPTY || errno == EEXIST ? EBUSY : errno;
        source->release(device);
        return fail(e);
    }
    // A link's relative target is read from the link's own folder, not from where the machine
    // runs: a root named relatively (./camera-root) would leave the link pointing at nothing.
    std::error_code absolute_error;
    const std::string target = std::filesystem::absolute(folder, absolute_error).string();
    if (absolute_error || ::symlink(target.c_str(), host.c_str()) != 0) {
        int e = absolute_error ? absolute_error.value() : errno;
        ::mkdir(host.c_str(), sys::kFolderMode);
        source->release(device);
        return fail(e);
    }
    mounts()[host] = MountRecord{device, source};
    return 0;
}

int umount(const char* directory) {
    if (directory == nullptr) return fail(EFAULT);
    std::string host = sys::host_path(directory);
    std::lock_guard<sys::Mutex> guard(s_mount_mutex);
    auto it = mounts().find(host);
    if (it == mounts().end()) return fail(EINVAL);
    if (::unlink(host.c_str()) != 0) return fail(errno);
    ::mkdir(host.c_str(), sys::kFolderMode);
    MountRecord record = it->second;
    mounts().erase(it);
    record.source->release(record.device);
    return 0;
}

int mounted_count() {
    std::lock_guard<sys::Mutex> guard(s_mount_mutex);
    return static_cast<int>(mounts().size());
}

void register_program(const std::string& path, Program program) {
    std::lock_guard<sys::Mutex> guard(s_mount_mutex);
    if (program == nullptr) programs().erase(path);
    else programs()[path] = program;
}

int run_shell(const char* command) {
    if (command == nullptr) return -1;
    std::vector<std::string> words;
    std::string word;
    for (const char* p = command;; ++p) {
        if (*p == ' ' || *p == '\t' || *p == '\0') {
            if (!word.empty()) words.push_back(word);
            word.clear();
            if (*p == '\0') break;
        } else {
            word += *p;
        }
    }
    if (words.empty()) return -1;
    Program program = nullptr;
    {
        std::lock_guard<sys::Mutex> guard(s_mount_mutex);
        auto it = programs().find(words[0]);
        if (it != programs().end()) program = it->second;
    }
    if (program == nullptr) return -1;
    std::vector<const char*> argv;
    for (const std::string& w : words) argv.push_back(w.c_str());
    argv.push_back(nullptr);
    return program(argv.data());
}

}  // namespace updsup
