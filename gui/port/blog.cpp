// The engine binary log "/dev/blog_tavrin" and the screen dump.
#include <fcntl.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "gui/port/port.h"
#include "platform/posix/posix.h"
#include "platform/posix/sysv_sem.h"

namespace {

constexpr const char* kLogDevice = "/dev/blog_tavrin";
// The size includes the terminating zero, so a message keeps at most 255 characters and the rest
// is cut off.
constexpr size_t kMessageBuffer = 256;
constexpr time_t kSemaphoreSeconds = 10;

// The descriptor and semaphore set of the log (-1 while closed). Opened by the memory map's
// set-up in the application task; read by every thread that logs.
int s_fd = -1;
int s_semid = -1;
// Used only between the lock and the unlock.
uint8_t s_record[BLOG_RECORD_SIZE];

// A delta of -1 takes the lock and waits while the value is 0; +1 gives it back. SEM_UNDO makes
// the kernel reverse the step if the process ends while holding the lock. A timeout, an
// interrupting signal or a bad set all come back as false.
bool semaphore_step(int semid, short delta) {
    sembuf op{0, delta, SEM_UNDO};
    timespec timeout{kSemaphoreSeconds, 0};
    return posix::semtimedop(semid, &op, 1, &timeout) == 0;
}

// Sends one message as a run of fixed-size records. The lock is held from formatting to the last
// record, because s_record is shared and the records of two threads must not mix. An empty text
// writes no record and returns 0.
int write_locked(int fd, int semid, const char* format, va_list args) {
    if (!semaphore_step(semid, -1)) {
        std::printf("semphore error\n");
        return -1;
    }
    char message[kMessageBuffer];
    std::memset(message, 0, sizeof message);
    int n = std::vsnprintf(message, sizeof message, format, args);
    // A formatting error sends the whole (cleared) buffer; longer text is what fitted.
    size_t length = n < 0 ? kMessageBuffer : std::min(static_cast<size_t>(n), kMessageBuffer - 1);
    for (size_t at = 0; at < length; at += BLOG_TEXT_PER_RECORD) {
        std::memset(s_record, 0, sizeof s_record);
        // The first byte tells a reader where a message begins: 0 for its first record, 1 for each
        // continuation. The text follows from byte 1, and the clearing above pads a short last
        // record with zeros.
        s_record[0] = at == 0 ? 0 : 1;
        std::memcpy(s_record + 1, message + at, std::min(BLOG_TEXT_PER_RECORD, length - at));
        posix::write(fd, s_record, sizeof s_record);
    }
    if (!semaphore_step(semid, 1)) {
        std::printf("semphore error\n");
        return -1;
    }
    return static_cast<int>(length);
}

constexpr uint32_t kDumpPixels = MEM_SCREEN_WIDTH * MEM_SCREEN_HEIGHT;

void dump(const uint16_t* pixels, const char* path) {
    if (path == nullptr || pixels == nullptr) return;
    if (std::strcmp(path, "console") == 0) {
        std::string line;
        for (uint32_t i = 0; i < kDumpPixels; ++i) {
            // Ten values to a row. A finished row is printed when the next one starts, so the last
            // row is left for the output after the loop.
            if (i % 10 == 0) {
                if (!line.empty()) std::fputs(line.c_str(), stdout);
                std::fputc('\n', stdout);
                line.clear();
            }
            char value[8];
            std::snprintf(value, sizeof value, "%04x ", pixels[i]);
            line += value;
        }
        std::fputs(line.c_str(), stdout);
        std::fputc('\n', stdout);
        return;
    }
    int fd = posix::open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return;
    char header[32];
    // The header of a binary PPM: width, height and the largest sample value, followed by three
    // bytes per pixel.
    int n = std::snprintf(header, sizeof header, "P6\n%d %d\n%d\n", static_cast<int>(MEM_SCREEN_WIDTH),
                          static_cast<int>(MEM_SCREEN_HEIGHT), 255);
    std::vector<uint8_t> out(header, header + n);
    out.reserve(out.size() + 3 * kDumpPixels);
    for (uint32_t i = 0; i < kDumpPixels; ++i) {
        uint16_t p = pixels[i];
        // Each 4-bit channel is scaled by 16 and the lowest nibble, the opacity, is dropped:
        // 0xF80A becomes 240, 128, 0.
        out.push_back(static_cast<uint8_t>(((p >> 12) & 0xF) * 16));
        out.push_back(static_cast<uint8_t>(((p >> 8) & 0xF) * 16));
        out.push_back(static_cast<uint8_t>(((p >> 4) & 0xF) * 16));
    }
    size_t done = 0;
    // A write may take only part of the data, so it goes on from where the last one stopped. An
    // error or a zero count ends the loop and leaves a shortened file.
    while (done < out.size()) {
        ssize_t w = posix::write(fd, out.data() + done, out.size() - done);
        if (w <= 0) break;
        done += static_cast<size_t>(w);
    }
    posix::close(fd);
}

}  // namespace

void BLOG_Open() {
    // Does nothing while the log is open. After a failed open s_fd is still -1, so a later call
    // tries again.
    if (s_fd == -1) BLOG_OpenDevice(kLogDevice, &s_fd, &s_semid);
}

int BLOG_OpenDevice(const char* path, int* fd, int* semid) {
    *fd = posix::open(path, O_WRONLY | O_SYNC);
    if (*fd < 0) {
        *fd = -1;
        std::printf("[TAVRIN] Unable to open binary log file\n");
        return -1;
    }
    *semid = posix::semget(IPC_PRIVATE, 1, IPC_CREAT | 0666);
    if (*semid < 0) {
        *semid = -1;
        std::printf("Fail: Create Semapho \n");
    }
    // The value 1 makes the set a mutex: the first step of -1 brings it to 0, and the next one
    // waits for the +1.
    if (posix::semctl(*semid, 0, SETVAL, 1) != 0) std::printf("Fail: initialize semapho\n");
    return -1;
}

int BLOG_Close() {
    if (s_fd == -1) return 0;
    // Removing the set wakes the threads still waiting on it, and their step fails.
    posix::semctl(s_semid, 0, IPC_RMID);
    int rc = posix::close(s_fd);
    if (rc == 0) {
        s_fd = -1;
        s_semid = -1;
    }
    return rc;
}

int BLOG_Printf(const char* format, ...) {
    char message[kMessageBuffer];
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(message, sizeof message, format, args);
    va_end(args);
    if (n < 0) return -1;
    // The finished text goes through "%s" so that a percent sign in it is not read as a format a
    // second time. With the log closed both handles are -1, the lock step fails and the message is
    // dropped with -1.
    return BLOG_WriteText(s_fd, s_semid, "%s", message);
}

int BLOG_WriteText(int fd, int semid, const char* format, ...) {
    va_list args;
    va_start(args, format);
    int rc = write_locked(fd, semid, format, args);
    va_end(args);
    return rc;
}

// The screen address is fetched before the path is looked at, so the frame buffer must be mapped
// even for a null path; otherwise the process aborts.
void PORT_DumpOnScreen(const char* path) { dump(MEM_OnScrAddr(), path); }
void PORT_DumpOffScreen(const char* path) { dump(MEM_OffScrAddr(), path); }
