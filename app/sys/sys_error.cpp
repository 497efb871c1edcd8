#include "app/sys/sys_error.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/core/cmn.h"
#include "app/sys/sys_hwdefs.h"
#include "app/sys/sys_info.h"
#include "app/sys/sys_io.h"
#include "app/sys/sys_tasks.h"
#include "platform/bytes/byte_order.h"
#include "platform/posix/posix.h"

namespace {

constexpr uint32_t kErrorPage = 4096;
constexpr int kCycleTimeoutMs = 1000;
constexpr long kSleepSeconds = 60;  // a step of the idle loop without supervision
constexpr double kMaxCycleSeconds = 255.0;
constexpr char kDir[] = "/boot/dsc";
constexpr char kErrLogName[] = "PIGALOG.BIN";
constexpr char kCaCurName[] = "CACUR.BIN";

// Maps [address, address + size) read-only from its page start; null when it cannot.
const uint8_t* map_area(int mem_fd, uint32_t address, uint32_t size, uint32_t* offset) {
    *offset = address & (kErrorPage - 1);
    size_t length = size_t(size) + *offset;
    void* mapped = posix::mmap(nullptr, length, PROT_READ, MAP_SHARED, mem_fd, static_cast<off_t>(address - *offset));
    if (mapped == MAP_FAILED || mapped == nullptr) return nullptr;
    return static_cast<const uint8_t*>(mapped) + *offset;
}

bool write_all(int fd, const void* data, size_t length) {
    auto* p = static_cast<const uint8_t*>(data);
    while (length > 0) {
        ssize_t written = posix::write(fd, p, length);
        if (written <= 0) return false;
        p += written;
        length -= static_cast<size_t>(written);
    }
    return true;
}

int32_t row_count(const SysErrLogArea* table) {
    int32_t count = 0;
    while (table[count].name != nullptr) count++;
    return count;
}

uint32_t heartbeat(const uint8_t* area) {
    return ByteOrder_ReadLE32(area + SYS_ERR_HEARTBEAT_COUNTER);  // written by the companion
}

CmnBlogEventDataArg s_event;  // the task's event-log record

void write_event(uint32_t code) {
    s_event.id = SYS_ERR_BLOG_ID;
    s_event.code = code;
    CMN_BlogEventData(&s_event);
}

void sleep_seconds(long seconds) {
    timespec step{seconds, 0};
    posix::nanosleep(&step, nullptr);
}

}  // namespace

#define SYS_ERR_ROW(addr) {addr, (addr) + 4, kDir, kErrLogName}
const SysErrLogArea sys_err_ErrLogTable[16] = {
    SYS_ERR_ROW(0x100001C8), SYS_ERR_ROW(0x10000290), SYS_ERR_ROW(0x100002A8), SYS_ERR_ROW(0x100002B0),
    SYS_ERR_ROW(0x100002B8), SYS_ERR_ROW(0x100001F0), SYS_ERR_ROW(0x10000200), SYS_ERR_ROW(0x100002C8),
    SYS_ERR_ROW(0x100000C8), SYS_ERR_ROW(0x10000328), SYS_ERR_ROW(0x10000330), SYS_ERR_ROW(0x10000338),
    SYS_ERR_ROW(0x100003B0), SYS_ERR_ROW(0x100003B8), SYS_ERR_ROW(0x100003C0), {0, 0, nullptr, nullptr},
};
#undef SYS_ERR_ROW

const SysErrLogArea sys_err_CaLogTable[4] = {
    {0x100002C0, 0x100002C4, kDir, "CALOG.BIN_0"},
    {0x100002C0, 0x100002C4, kDir, "CALOG.BIN_1"},
    {0x100002C0, 0x100002C4, kDir, "CALOG.BIN_2"},
    {0, 0, nullptr, nullptr},
};

char* sys_err_MakePath(const char* directory, const char* name) {
    if (directory == nullptr || name == nullptr) return nullptr;
    size_t length = std::strlen(directory) + 1 + std::strlen(name) + 1;
    auto* path = static_cast<char*>(std::malloc(length));
    if (path != nullptr) std::snprintf(path, length, "%s/%s", directory, name);
    return path;
}

int32_t sys_err_MakeDir(const char* path) {
    if (path == nullptr) return -1;
    size_t length = std::strlen(path) + 1;
    auto* copy = static_cast<char*>(std::calloc(length, 1));
    if (copy == nullptr) {
        std::printf("failed to calloc for dir %s\n", path);
        return -1;
    }
    auto* prefix = static_cast<char*>(std::calloc(length + 1, 1));
    if (prefix == nullptr) {
        std::printf("failed to calloc for path %s\n", path);
        std::free(copy);
        return -1;
    }
    std::memcpy(copy, path, length);
    int32_t rc = 0;
    char* save = nullptr;
    for (char* token = strtok_r(copy, "/", &save); token != nullptr; token = strtok_r(nullptr, "/", &save)) {
        std::printf("token = %s\n", token);
        std::strcat(prefix, "/");
        std::strcat(prefix, token);
        std::printf("path = %s\n", prefix);
        if (posix::mkdir(prefix, 0777) != 0 && errno != EEXIST) {
            rc = errno;
            std::printf("failed to mkdir for dir %s\n", prefix);
            break;
        }
    }
    std::free(prefix);
    std::free(copy);
    return rc;
}

void sys_err_RemoveLog(const SysErrLogArea* row) {
    if (row == nullptr || row->name == nullptr) return;
    char* path = sys_err_MakePath(row->directory, row->name);
    if (path == nullptr) return;
    posix::unlink(path);
    std::free(path);
}

void sys_err_DumpLog(const SysErrLogArea* row) {
    if (row == nullptr || row->name == nullptr) return;
    std::printf("log for %s\n", row->name);
    int mem_fd = posix::open("/dev/mem", O_RDONLY | O_SYNC);
    if (mem_fd < 0) {
        std::printf("failed to open /dev/mem\n");
        return;
    }
    // Address and size come from the companion processor: an area that cannot be mapped
    // ends this row here, never a copy through an unset mapping.
    uint32_t address = 0;
    uint32_t size = 0;
    uint32_t offset = 0;
    bool have_words = SYS_ReadPhysWord(mem_fd, row->addr_word, &address) && SYS_ReadPhysWord(mem_fd, row->size_word, &size);
    const uint8_t* area = have_words ? map_area(mem_fd, address, size, &offset) : nullptr;
    if (area == nullptr) {
        offset = address & (kErrorPage - 1);
        std::printf("failed to mmap for log %s, addr = 0x%X, size = 0x%X, offset = 0x%X\n", row->name, address, size,
                    offset);
        posix::close(mem_fd);
        return;
    }
    char* path = nullptr;
    int file = -1;
    if (sys_err_MakeDir(row->directory) != 0) {
        std::printf("failed to mkdir for log %s\n", row->name);
    } else if ((path = sys_err_MakePath(row->directory, row->name)) == nullptr) {
        std::printf("failed to make path for log %s\n", row->name);
    } else {
        std::printf("log path = %s\n", path);
        file = posix::open(path, O_WRONLY | O_CREAT | O_APPEND, 0644);
        if (file < 0) std::printf("failed to open file %s\n", path);
    }
    if (file >= 0) {
        uint8_t header[8];
        ByteOrder_WriteLE32(header, address);
        ByteOrder_WriteLE32(header + 4, size);
        if (write_all(file, header, sizeof header) && write_all(file, area, size)) {
            std::printf("log done for %s\n", row->name);
        } else {
            std::printf("failed to write file %s\n", path);
        }
        posix::close(file);
    }
    posix::munmap(const_cast<uint8_t*>(area - offset), size_t(size) + offset);
    posix::close(mem_fd);
    std::free(path);
}

void sys_err_DumpAllLogs() {
    for (const SysErrLogArea* row = sys_err_ErrLogTable; row->name != nullptr; ++row) sys_err_RemoveLog(row);
    for (const SysErrLogArea* row = sys_err_ErrLogTable; row->name != nullptr; ++row) sys_err_DumpLog(row);
}

void SYS_ERR_DumpCaLog() {
    int32_t rows = row_count(sys_err_CaLogTable);
    sys_err_MakeDir(kDir);
    char* path = sys_err_MakePath(kDir, kCaCurName);
    if (path == nullptr) {
        std::printf("failed to make path for log %s\n", kCaCurName);
        return;
    }
    int32_t index = 0;
    int fd = posix::open(path, O_RDWR | O_CREAT | O_APPEND, 0644);
    if (fd < 0) {
        std::printf("failed to open file %s\n", path);
    } else {
        uint8_t last = 0;
        posix::lseek(fd, 0, SEEK_SET);
        // A missing or out-of-range index starts the rotation again at the first file.
        if (posix::read(fd, &last, 1) == 1 && last + 1 < rows) index = last + 1;
        posix::close(fd);
    }
    sys_err_RemoveLog(&sys_err_CaLogTable[index]);
    sys_err_DumpLog(&sys_err_CaLogTable[index]);
    fd = posix::open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) {
        std::printf("failed to open file %s\n", path);
    } else {
        auto byte = static_cast<uint8_t>(index);
        write_all(fd, &byte, 1);
        posix::close(fd);
    }
    std::free(path);
}

double sys_err_CycleSeconds(const timespec& t0, const timespec& t1) {
    double seconds = double(t1.tv_sec - t0.tv_sec) + double(t1.tv_nsec - t0.tv_nsec) / 1e9;
    return seconds < 0.0 || seconds > kMaxCycleSeconds ? 0.0 : seconds;
}

void tsk_sys_error() {
    int32_t flags_item = CMN_BkupRead(SYS_ERR_ITEM_FLAGS);
    int32_t limit_item = CMN_BkupRead(SYS_ERR_ITEM_HEARTBEAT_LIMIT);
    int32_t arm_item = CMN_BkupRead(SYS_ERR_ITEM_ARM_VALUE);
    uint8_t flags = flags_item < 0 ? 0 : static_cast<uint8_t>(flags_item);
    double limit = limit_item < 0 ? 0.0 : double(limit_item);
    uint32_t arm_value = arm_item < 0 ? 0 : static_cast<uint32_t>(arm_item);
    std::memset(&s_event, 0, sizeof s_event);
    CMN_SchedClockMark("tsk_sys_error");

    int serr = posix::open("/dev/serr", O_RDONLY);
    if (serr < 0) {
        std::printf("/dev/serr open failed");
        return;
    }
    int mem_fd = posix::open("/dev/mem", O_RDONLY | O_SYNC);
    if (mem_fd < 0) {
        posix::close(serr);
        return;
    }
    // The heartbeat area must at least hold its counter.
    uint32_t hb_address = 0;
    uint32_t hb_size = 0;
    uint32_t hb_offset = 0;
    const uint8_t* hb_area = nullptr;
    if (SYS_ReadPhysWord(mem_fd, SYS_ERR_HEARTBEAT_ADDR_WORD, &hb_address) &&
        SYS_ReadPhysWord(mem_fd, SYS_ERR_HEARTBEAT_SIZE_WORD, &hb_size) &&
        hb_size >= SYS_ERR_HEARTBEAT_COUNTER + sizeof(uint32_t)) {
        hb_area = map_area(mem_fd, hb_address, hb_size, &hb_offset);
    }
    if (hb_area == nullptr) {
        posix::close(mem_fd);
        posix::close(serr);
        return;
    }

    double stalled = 0.0;  // seconds the heartbeat counter did not change
    uint32_t fatal_code = 0;
    // The counter as last compared: a cycle starts from it rather than from a fresh read,
    // so a beat that lands between one cycle's comparison and the next cycle's start is
    // still seen (a fresh read there would take it as the new start and lose it).
    uint32_t h_seen = heartbeat(hb_area);
    while (fatal_code == 0) {
        if ((flags & SYS_ERR_FLAG_SUPERVISE) == 0) {
            sleep_seconds(kSleepSeconds);
            continue;
        }
        timespec t0{};
        posix::clock_gettime(CLOCK_MONOTONIC, &t0);
        uint32_t h0 = h_seen;

        SysSerrRecord record{0, arm_value};
        posix::ioctl(serr, SYS_SERR_IOC_ARM, &record);
        pollfd wait{serr, POLLIN, 0};
        int ready = posix::poll(&wait, 1, kCycleTimeoutMs);
        if (ready < 0) sleep_seconds(1);  // keep the cycle at about a second even then
        uint32_t code = 0;
        if (ready > 0 && (wait.revents & POLLIN) != 0) {
            record = SysSerrRecord{};
            if (posix::ioctl(serr, SYS_SERR_IOC_GET, &record) == 0) code = record.code;
            posix::ioctl(serr, SYS_SERR_IOC_ACK, nullptr);
            std::printf("system error detected %d\n", static_cast<int>(code));
        }

        if (code == SYS_ERR_CODE_SOFTINT) {
            write_event(SYS_ERR_BLOG_COMPANION);
            SYS_Int_Set(SYS_SOFTINT_SERR_42);
            continue;
        }
        if (code == SYS_ERR_CODE_HOST_WDT) {
            std::printf("HOST WDT\n");
            continue;
        }
        if (code == SYS_ERR_CODE_FATAL) {
            fatal_code = SYS_ERR_BLOG_FATAL;
            break;
        }
        if (limit == 0.0) continue;
        timespec t1{};
        posix::clock_gettime(CLOCK_MONOTONIC, &t1);
        h_seen = heartbeat(hb_area);
        if (h_seen != h0) {
            stalled = 0.0;
            continue;
        }
        stalled += sys_err_CycleSeconds(t0, t1);
        std::printf("v_wdt_counter = %f\n", stalled);
        if (stalled > limit) {
            std::printf("Detected AVCon WDT\n");
            fatal_code = SYS_ERR_BLOG_COMPANION;
        }
    }

    write_event(fatal_code);
    sys_err_DumpAllLogs();
    if ((flags & SYS_ERR_FLAG_RESET) != 0) {
        std::printf("reset!!\n");
        std::fflush(stdout);
        SYS_Reset();
    }
    posix::close(mem_fd);
    posix::munmap(const_cast<uint8_t*>(hb_area - hb_offset), size_t(hb_size) + hb_offset);
    posix::close(serr);
}
