// libhostlink's system wrappers: the descriptor object `DeviceIo` with its memory mapping,
// the directory walker, the binary log "/dev/blog_varsel" (the `blog` family), the console
// formats of errors and assertions, and the number conversions the plug-ins use.
//
// Every system call goes through the platform layer (posix::), so that a wait is seen by
// the machine's clock and a path lands in the sandbox.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>

#include "platform/sys/sys.h"

// ---- binary log ------------------------------------------------------------------------

// Record codes of "/dev/blog_varsel".
namespace VarselLog {
constexpr uint8_t kWorkerStart = 4;
constexpr uint8_t kWorkerCancel = 5;
constexpr uint8_t kUsbStart = 6;
constexpr uint8_t kUsbStop = 7;
constexpr uint8_t kResponseHeader = 10;
constexpr uint8_t kRequestHeader = 11;
constexpr uint8_t kIpcmMessage = 12;
constexpr uint8_t kIpcmReply = 13;
constexpr uint8_t kPluginBefore = 16;
constexpr uint8_t kPluginAfter = 17;
constexpr uint8_t kSonarBefore = 18;
constexpr uint8_t kSonarAfter = 19;
constexpr uint8_t kFifoRequest = 20;
constexpr uint8_t kFifoReply = 21;
constexpr uint8_t kAdjustCode = 30;
constexpr uint8_t kProductCode = 31;
constexpr uint8_t kMiconAccess = 32;
constexpr uint8_t kTestModeCode = 34;
constexpr uint8_t kFileControl = 35;
constexpr uint8_t kMemoryDump = 36;
constexpr uint8_t kEntryStart = 38;
constexpr uint8_t kEntryStop = 39;
constexpr uint8_t kPipeEvent = 40;
constexpr uint8_t kResourceWait = 41;
constexpr uint8_t kErrno = 128;
constexpr uint8_t kLoaderText = 129;
constexpr uint8_t kFailure = 130;
constexpr uint8_t kProtocolError = 131;
constexpr uint8_t kResourceRefused = 132;
constexpr uint8_t kCallbackStatus = 133;
constexpr uint8_t kThreadError = 134;
constexpr uint8_t kFatal = 255;

// Kinds in bits 6-7 of the record's third byte.
constexpr int kBinary = 0;
constexpr int kText = 1;
constexpr int kInteger = 3;
}  // namespace VarselLog

// The 24-byte record: {pid low 16 bits, code, bits 0-4 data count, bit 5 more follows,
// bits 6-7 kind; 20 data bytes, zero behind the used ones}.
struct blog_varsel_fields_t {
    uint16_t pid;
    uint8_t code;
    uint8_t info;
    uint8_t data[20];
};
static_assert(sizeof(blog_varsel_fields_t) == 24, "blog record");

// The one writer of "/dev/blog_varsel", opened by the first record of the process.
class Blog {
public:
    static Blog& instance();
    // Opens the log device at the first record after the start or an end.
    void write(const blog_varsel_fields_t& record);
    // Closes the log device: the service's process ends with its machine, so a host process
    // that holds one machine after another ends each machine's log so (varsel_log_end).
    void end();

private:
    Blog() = default;
    static constexpr int kUnopened = -2;  // -1: no log device, records are lost
    std::atomic<int> fd_{kUnopened};
    sys::Mutex open_;
};

// The binary log's end with its machine (Blog::end).
void varsel_log_end();

extern "C" void blog(unsigned char code, int kind, const void* data, unsigned length);
inline void blog(unsigned char code) { blog(code, VarselLog::kBinary, nullptr, 0); }
inline void blog(unsigned char code, const char* text) {
    blog(code, VarselLog::kText, text, text != nullptr ? static_cast<unsigned>(std::strlen(text)) : 0);
}
inline void blog(unsigned char code, const void* data, unsigned length) {
    blog(code, VarselLog::kBinary, data, length);
}
template <typename T>
inline void blog(unsigned char code, const T& value) {
    static_assert(std::is_trivially_copyable<T>::value, "a log value is copied as bytes");
    if constexpr (std::is_same<T, int>::value) {
        blog(code, VarselLog::kInteger, &value, 4);
    } else {
        blog(code, VarselLog::kBinary, &value, static_cast<unsigned>(sizeof(T)));
    }
}

// ---- console ------------------------------------------------------------------------------

// "[ERR][S][pid][function] : message\n" on standard output.
void varsel_error(const char* function, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Record 130 with the message, then the error line.
void varsel_fail(const char* function, const char* message);
// Record 131 with the message, then the error line.
void varsel_protocol_error(const char* function, const char* message);
// Record 255, the error line, then the process ends abnormally.
[[noreturn]] void varsel_fatal(const char* function, const char* message);
// "!!!![VARSEL] Debug Assertion Failed!!!!" with file, line and condition; ends the process.
[[noreturn]] void varsel_assert_failed(const char* file, int line, const char* condition);
#define VARSEL_ASSERT(file, line, condition)                                     \
    do {                                                                         \
        if (!(condition)) varsel_assert_failed(file, line, #condition);          \
    } while (0)

// ---- descriptors ---------------------------------------------------------------------------

// Passes `result` on; when it is the failure value, logs the error number (record 128) and
// prints it, keeping errno as it was.
long checked_result_of(long result, long failure);

class DeviceIo {
public:
    DeviceIo() = default;
    DeviceIo(const char* path, int flags);
    ~DeviceIo();
    DeviceIo(const DeviceIo&) = delete;
    DeviceIo& operator=(const DeviceIo&) = delete;

    bool open(const char* path, int flags);
    void attach(int descriptor);
    int detach();
    void close();
    bool is_open() const { return fd_ >= 0; }
    int descriptor() const { return fd_; }

    ssize_t read(void* buffer, size_t count);
    ssize_t write(const void* data, size_t count);
    off_t lseek(off_t offset, int whence);
    int ioctl(unsigned long request, void* argument);
    int ioctl(unsigned long request, int argument);
    // The file's size in bytes; 0 for a closed object or when it cannot be told.
    off_t size();
    // True when the descriptor reports one of `events` within `timeout_ms` (-1: no limit).
    bool poll(short events, int timeout_ms);

    // A mapping of the device's descriptor at any offset: the page holding the offset is
    // mapped from its start, the address given is the requested byte.
    class MappedMemory {
    public:
        MappedMemory(DeviceIo& device, off_t offset, size_t length, int protection, int flags);
        ~MappedMemory();
        MappedMemory(const MappedMemory&) = delete;
        MappedMemory& operator=(const MappedMemory&) = delete;
        bool ok() const { return mapped_ != kFailed; }
        void* address() const { return ok() ? static_cast<uint8_t*>(mapped_) + page_offset_ : nullptr; }

    private:
        static void* const kFailed;
        size_t page_offset_;
        size_t length_;
        void* mapped_;
    };

private:
    int fd_ = -1;
};

// One directory's entries, in the order the file system gives them.
class DirectoryScan {
public:
    explicit DirectoryScan(const char* path);
    ~DirectoryScan();
    DirectoryScan(const DirectoryScan&) = delete;
    DirectoryScan& operator=(const DirectoryScan&) = delete;
    bool is_open() const { return stream_ != nullptr; }
    // The next entry's name, or null at the end.
    const char* find_next_directory();

private:
    void* stream_ = nullptr;
    std::string name_;
};

// ---- number conversions ---------------------------------------------------------------------------

extern "C" {
// The first `n` characters as hexadecimal digits (another character counts 0; a zero ends).
unsigned atonx(const char* text, int n);
unsigned atox(const char* text);
// 0x00001234 -> 1234: the eight nibbles as decimal digits, lowest first.
int htoi(int v);
// 1234 -> 0x00001234.
int itoh(int v);
}
