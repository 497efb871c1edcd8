// The wireless-card layer: the control-file protocol, the card commands, the card handle
// and its card-status worker, and the recognition of such a card by its identification.
#include "fs/eyefi/eyefi.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

#include "app/sys/sys_rtc.h"
#include "fs/fsys/fsys.h"
#include "platform/bkup/bkup.h"
#include "platform/osal/osal.h"
#include "platform/posix/posix.h"
#include "platform/sys/sys.h"

struct EyeFiCardObject {
    char drive[260];
    char folder[260];
    uint8_t* io;                  // EYEFI_CONTROL_FILE_SIZE bytes, every control-file transfer
    uint32_t sequence;
    int32_t failed_mode;
    uint8_t version;              // 255 until read
    uint8_t capability;           // 0 until read
    uint8_t mac[6];               // all 0xFF until read
    uint16_t date;                // FAT date and time of the open
    uint16_t time;
};

namespace {

constexpr uint32_t kDisableItem = 0xD0000;
constexpr uint32_t kPage = 4096;
constexpr uint32_t kPollLimitMs = 10000;
constexpr uint32_t kFastPollMs = 30, kFastPollSpanMs = 300, kSlowPollMs = 100;
constexpr int64_t kFirstRequestWaitMs = 2000;
constexpr int32_t kFirstPollMs = 10000;
constexpr int32_t kPollPeriodMs[8] = {10000, 15000, 15000, 30000, 30000, 10000, 10000, 10000};

// Log codes of "/dev/blog_network".
enum : uint32_t {
    kLogOpened = 0,
    kLogClosed = 1,
    kLogState = 2,
    kLogWorkerRunning = 65,
    kLogWorkerThread = 66,
    kLogWorkerQueue = 67,
    kLogWorkerReceive = 68,
    kLogWorkerMessage = 69,
    kLogWorkerStopSend = 70,
    kLogWorkerJoin = 71,
    kLogWorkerNotRunning = 72,
    kLogOpenTwice = 73,
    kLogOpenMemory = 74,
    kLogOpenCreate = 75,
    kLogOpenCapability = 76,
    kLogOpenFailedMode = 77,
    kLogCloseNotOpen = 78,
    kLogCloseWorker = 79,
    kLogUploadRefused = 80,
    kLogUploadFailed = 81,
    kLogParam5Refused = 82,
    kLogParam5Failed = 83,
    kLogDeviceOpen = 84,
    kLogNotCapable = 85,
    kLogReqmOpen = 86,
    kLogReqmWrite = 87,
    kLogReqcOpen = 88,
    kLogReqcWrite = 89,
    kLogNotSent = 90,
    kLogRspcOpen = 91,
    kLogRspcRead = 92,
    kLogRspmOpen = 93,
    kLogRspmRead = 94,
    kLogTimedOut = 95,
    kLogReqmClear = 96,
    kLogFailedModeRefusal = 99,
    kLogNoPath = 100,
    kLogMkdir = 101,
    kLogNoBuffer = 102,
    kLogFileOpen = 103,
    kLogFileWrite = 104,
    kLogFileInit = 105,
    kLogNullHandle = 130,
    kLogParamWrite = 143,
    kLogParamRead = 144,
    kLogBackup = 145,
};

// The commands' log pairs (the null-object code; +1 the command failed).
enum : uint32_t {
    kCmdStatus = 106,
    kCmdRead = 108,
    kCmdWrite = 110,
    kCmdRecords = 112,
    kCmdNames = 114,
    kCmdAddText = 116,
    kCmdAdd = 118,
    kCmdDelete = 120,
    kCmdSingle = 122,
    kCmdQuery = 124,
    kCmdSet = 126,
    kCmdVersion = 128,
};

sys::Mutex s_api_lock;          // the open and close toggles and the log descriptor
uint8_t s_open_toggle = 0, s_close_toggle = 0;
int s_log_fd = -1;
std::atomic<EyeFiMessageCallback> s_message{nullptr};

void ignore_message(int32_t, const char*, ...) {}

void say(int32_t level, const char* format, ...) {
    EyeFiMessageCallback cb = s_message.load();
    if (cb == nullptr) return;
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    cb(level, "%s", text);
}

void log_record(uint32_t code, uint32_t value) {
    uint32_t rec[2] = {code, value};
    if (s_log_fd >= 0) {
        posix::write(s_log_fd, rec, sizeof rec);
        return;
    }
    int fd = posix::open("/dev/blog_network", O_WRONLY);
    if (fd < 0) return;
    posix::write(fd, rec, sizeof rec);
    posix::close(fd);
}

void open_log() {
    if (s_log_fd >= 0) return;
    s_log_fd = posix::open("/dev/blog_network", O_WRONLY);
    if (s_log_fd >= 0) log_record(kLogOpened, uint32_t(s_log_fd));
}

void close_log() {
    if (s_log_fd < 0) return;
    log_record(kLogClosed, uint32_t(s_log_fd));
    posix::close(s_log_fd);
    s_log_fd = -1;
}

bool path_of(const EyeFiCardObject* card, const char* file, char* out, size_t size) {
    int n = std::snprintf(out, size, "%s/%s", card->folder, file);
    return n > 0 && size_t(n) < size;
}

uint32_t round_page(uint32_t n) { return (n + kPage - 1) / kPage * kPage; }

// Writes `length` bytes of the I/O buffer at offset 0 of a control file.
bool put_file(EyeFiCardObject* card, const char* name, uint32_t length, uint32_t open_code, uint32_t write_code,
              const char* open_text, const char* write_text) {
    char path[300];
    FsysFileHandle h = 0;
    if (!path_of(card, name, path, sizeof path) || Fsys_Open(path, &h, 7) != 0) {
        say(4, open_text, path);
        log_record(open_code, 0);
        return false;
    }
    bool ok = Fsys_Seek(h, 0, 0, nullptr) == 0 && Fsys_Write(h, card->io, int32_t(length)) == int32_t(length) &&
              Fsys_Flush(h) == 0;
    if (Fsys_Close(h) != 0) ok = false;
    if (!ok) {
        say(4, "%s", write_text);
        log_record(write_code, 0);
    }
    return ok;
}

// Reads the whole of a control file into the I/O buffer: the bytes read, or -1.
int32_t get_file(EyeFiCardObject* card, const char* name, uint32_t open_code, uint32_t read_code) {
    char path[300];
    FsysFileHandle h = 0;
    if (!path_of(card, name, path, sizeof path) || Fsys_Open(path, &h, 7) != 0) {
        say(4, "Failed to open RSPM device at: %s", path);
        log_record(open_code, 0);
        return -1;
    }
    int32_t n = Fsys_Seek(h, 0, 0, nullptr) == 0 ? Fsys_Read(h, card->io, int32_t(EYEFI_CONTROL_FILE_SIZE)) : -1;
    Fsys_Close(h);
    // The card answers into the whole control file: one that was shortened (from outside:
    // the camera makes them full size) holds a cut answer whose length bytes name data
    // that is not there, so a short read is a failed one.
    if (n < int32_t(EYEFI_CONTROL_FILE_SIZE)) {
        say(4, "Failed to read from RSPM device...");
        log_record(read_code, uint32_t(n));
        return -1;
    }
    return n;
}

void clear_reqm(EyeFiCardObject* card, uint32_t length) {
    std::memset(card->io, 0, EYEFI_CONTROL_FILE_SIZE);
    if (!put_file(card, "REQM", round_page(length), kLogReqmOpen, kLogReqmClear, "Failed to open REQM device at: %s",
                  "Failed to write to REQM device..."))
        log_record(kLogReqmClear, length);
}

// Polls "RSPC" until it echoes `sequence`: 1 answered, 0 timed out, -1 a failed read.
int32_t poll_answer(EyeFiCardObject* card, uint32_t sequence) {
    char path[300];
    FsysFileHandle h = 0;
    if (!path_of(card, "RSPC", path, sizeof path) || Fsys_Open(path, &h, 7) != 0) {
        say(4, "Failed to read RSPC device");
        log_record(kLogRspcOpen, 0);
        return -1;
    }
    int32_t result = 0;
    uint32_t slept = 0;
    for (;;) {
        int32_t n = Fsys_Seek(h, 0, 0, nullptr) == 0 ? Fsys_Read(h, card->io, int32_t(EYEFI_CONTROL_FILE_SIZE)) : -1;
        if (n < 4) {
            say(4, "Failed to read RSPC device");
            log_record(kLogRspcRead, uint32_t(n));
            result = -1;
            break;
        }
        uint32_t echoed;
        std::memcpy(&echoed, card->io, 4);
        if (echoed == sequence) {
            result = 1;
            break;
        }
        if (slept > kPollLimitMs) break;
        uint32_t pause = slept < kFastPollSpanMs ? kFastPollMs : kSlowPollMs;
        sys::sleep_ns(int64_t(pause) * 1000000);
        slept += pause;
    }
    Fsys_Close(h);
    return result;
}

// One request and its answer: the answer's bytes copied (at least 1), or EYEFI_IO_*.
int32_t transact(EyeFiCardObject* card, const uint8_t* request, uint32_t length, uint8_t* answer, uint32_t capacity) {
    if (length == 0 || length > EYEFI_CONTROL_FILE_SIZE) return EYEFI_IO_FAILED;
    std::memset(card->io, 0, EYEFI_CONTROL_FILE_SIZE);
    std::memcpy(card->io, request, length);
    bool sent = put_file(card, "REQM", round_page(length), kLogReqmOpen, kLogReqmWrite, "Failed to open REQM device at: %s",
                         "Failed to write to REQM device...");
    uint32_t sequence = 0;
    if (sent) {
        std::memset(card->io, 0, EYEFI_CONTROL_FILE_SIZE);
        sequence = ++card->sequence;
        std::memcpy(card->io, &sequence, 4);
        card->io[4] = uint8_t(card->date >> 8);
        card->io[5] = uint8_t(card->date);
        card->io[6] = uint8_t(card->time >> 8);
        card->io[7] = uint8_t(card->time);
        sent = put_file(card, "REQC", kPage, kLogReqcOpen, kLogReqcWrite, "Failed to open REQC device at: %s",
                        "Failed to write to REQC device...");
    }
    if (!sent) {
        say(4, "Failed to send the request...");
        log_record(kLogNotSent, request[0]);
        clear_reqm(card, length);
        return EYEFI_IO_NOT_SENT;
    }
    int32_t polled = poll_answer(card, sequence);
    int32_t result = EYEFI_IO_FAILED;
    if (polled > 0) {
        int32_t n = get_file(card, "RSPM", kLogRspmOpen, kLogRspmRead);
        if (n > 0) {
            uint32_t copy = std::min(capacity, uint32_t(n));
            if (answer != nullptr && copy > 0) std::memcpy(answer, card->io, copy);
            result = int32_t(std::max<uint32_t>(copy, 1));
        }
    }
    if (length > 2) clear_reqm(card, length);
    if (polled == 0) {
        say(4, "Request timed out...");
        log_record(kLogTimedOut, sequence);
        card->failed_mode = 1;
        return EYEFI_IO_TIMED_OUT;
    }
    return result;
}

// The frame of every command: the null object, failed mode, the protocol's answer.
int32_t command(EyeFiCardObject* card, uint32_t code, const uint8_t* request, uint32_t length, uint8_t* answer,
                uint32_t capacity) {
    if (card == nullptr) {
        say(4, "Invalid EyeFiCard parameter...");
        log_record(code, 0);
        return EYEFI_CMD_FAILED;
    }
    if (card->failed_mode) {
        say(3, "Card is in failed mode, returning default value");
        log_record(kLogFailedModeRefusal, code);
        return EYEFI_CMD_FAILED_MODE;
    }
    int32_t r = transact(card, request, length, answer, capacity);
    if (r == EYEFI_IO_TIMED_OUT) return EYEFI_CMD_FAILED_MODE;
    if (r < 0) {
        say(4, "Failed to process the command, Error Code: %d", r);
        log_record(code + 1, uint32_t(r));
        return EYEFI_CMD_FAILED;
    }
    return r;
}

// Asks the card for a parameter: the value's bytes and length (at most 255).
int32_t ask_param(EyeFiCardObject* card, uint8_t id, uint32_t code, uint8_t* value, uint32_t* length) {
    const uint8_t request[2] = {'o', id};
    uint8_t answer[257] = {};
    int32_t r = command(card, code, request, sizeof request, answer, 256);
    if (r < 0) return r;
    *length = answer[0];
    std::memcpy(value, answer + 1, answer[0]);
    return 0;
}

int32_t read_version(EyeFiCardObject* card) {
    if (card->version != 255) return 0;
    uint8_t value[256];
    uint32_t length = 0;
    int32_t r = ask_param(card, EYEFI_PARAM_VERSION, kCmdVersion, value, &length);
    if (r < 0) return r;
    if (length < 1) return EYEFI_CMD_FAILED;
    card->version = value[0];
    if (card->version < 4) {
        card->capability = card->version == 3 ? 17 : 1;
    } else if (length >= 8) {
        card->capability = value[1];
        std::memcpy(card->mac, value + 2, 6);
    } else if (length >= 2) {
        card->capability = value[1];
    }
    return 0;
}

bool mac_unknown(const EyeFiCardObject* card) {
    return std::all_of(card->mac, card->mac + 6, [](uint8_t b) { return b == 0xFF; });
}

// Hands a value to the caller's buffer of `*capacity` bytes.
int32_t deliver(const uint8_t* value, uint32_t length, uint8_t* out, uint32_t* capacity) {
    if (length > *capacity) {
        say(4, "buffer is too small...");
        log_record(kLogParamRead, length);
        return EYEFI_CMD_FAILED;
    }
    std::memcpy(out, value, length);
    if (length < *capacity) out[length] = 0;
    *capacity = length;
    return 0;
}

void fat_stamp(uint16_t* date, uint16_t* time) {
    SysRtcDateTime now{};
    SYS_RTC_GetDateTime(&now);
    uint32_t year = now.year >= 1980 ? now.year - 1980u : 0u;
    *date = uint16_t((std::min<uint32_t>(year, 127) << 9) | (uint32_t(now.month & 15) << 5) | (now.day & 31));
    *time = uint16_t((uint32_t(now.hour & 31) << 11) | (uint32_t(now.minute & 63) << 5) | ((now.second / 2) & 31));
}

// Makes sure of one control file: left when it exists, else made of zeros. *made says so.
bool ensure_file(EyeFiCardObject* card, const char* name, bool* made) {
    char path[300];
    *made = false;
    if (!path_of(card, name, path, sizeof path)) return false;
    FsysStat st;
    if (Fsys_Stat(path, &st) == 0) return true;
    FsysFileHandle h = 0;
    int32_t r = Fsys_Open(path, &h, 7);
    if (r != 0) {
        say(4, "Failed to open device: %s", path);
        say(4, "Fsys_Open Error: %d", r);
        log_record(kLogFileOpen, uint32_t(r));
        return false;
    }
    std::memset(card->io, 0, EYEFI_CONTROL_FILE_SIZE);
    bool ok = Fsys_Write(h, card->io, int32_t(EYEFI_CONTROL_FILE_SIZE)) == int32_t(EYEFI_CONTROL_FILE_SIZE) &&
              Fsys_Flush(h) == 0;
    if (Fsys_Close(h) != 0) ok = false;
    if (!ok) {
        say(4, "Failed to write into device: %s", path);
        log_record(kLogFileWrite, 0);
        return false;
    }
    *made = true;
    return true;
}

void destroy(EyeFiCardObject* card) {
    if (card == nullptr) return;
    delete[] card->io;
    delete card;
}

EyeFiCardObject* create(const char* drive) {
    if (s_message.load() == nullptr) s_message.store(ignore_message);
    if (drive == nullptr || drive[0] == '\0') {
        say(4, "Drive path is not specified");
        log_record(kLogNoPath, 0);
        return nullptr;
    }
    if (std::strlen(drive) > 259) {
        log_record(kLogNoPath, 1);
        return nullptr;
    }
    auto* card = new (std::nothrow) EyeFiCardObject{};
    if (card == nullptr) {
        log_record(kLogOpenMemory, 0);
        return nullptr;
    }
    std::strcpy(card->drive, drive);
    if (std::snprintf(card->folder, sizeof card->folder, "%s/%s", drive, "EyeFi") >= int(sizeof card->folder)) {
        log_record(kLogNoPath, 2);
        destroy(card);
        return nullptr;
    }
    card->version = 255;
    std::memset(card->mac, 0xFF, sizeof card->mac);
    fat_stamp(&card->date, &card->time);
    bool made_any = false;
    FsysStat st;
    bool requests_exist = false;
    if (Fsys_Stat(card->folder, &st) == 0) {
        char p1[300], p2[300];
        FsysStat a, b;
        requests_exist = path_of(card, "REQC", p1, sizeof p1) && path_of(card, "REQM", p2, sizeof p2) &&
                         Fsys_Stat(p1, &a) == 0 && Fsys_Stat(p2, &b) == 0;
    } else {
        int32_t r = Fsys_Mkdir(card->folder);
        if (r != 0) {
            say(4, "Failed to create \"EyeFi\" directory in the card. OS Error: %d", r);
            log_record(kLogMkdir, uint32_t(r));
            destroy(card);
            return nullptr;
        }
        made_any = true;
    }
    card->io = new (std::nothrow) uint8_t[EYEFI_CONTROL_FILE_SIZE]();
    if (card->io == nullptr) {
        log_record(kLogNoBuffer, 0);
        destroy(card);
        return nullptr;
    }
    static const char* const kFiles[4] = {"REQM", "REQC", "RSPM", "RSPC"};
    for (const char* name : kFiles) {
        bool made = false;
        if (!ensure_file(card, name, &made)) {
            say(4, "Failed to initialize \"%s\"", name);
            log_record(kLogFileInit, uint32_t(name[2]) << 8 | uint32_t(name[3]));
            destroy(card);
            return nullptr;
        }
    }
    if (!requests_exist) made_any = true;
    std::srand(unsigned(uint64_t(sys::realtime_ns() / 1000000000) ^ uint64_t(sys::process_id())));
    card->sequence = uint32_t(std::rand());
    if (made_any) sys::sleep_ns(kFirstRequestWaitMs * 1000000);
    return card;
}

bool handle_open() { return s_open_toggle != s_close_toggle; }

int32_t worker_state(EyeFiCardObject* card) {
    if (card->failed_mode) return EYEFI_STATE_FAILED_MODE;
    uint8_t flag = 0;
    int32_t r = EyeFi_CmdReadFlag(card, EYEFI_PARAM_FLAG, &flag);
    if (r == EYEFI_CMD_FAILED_MODE) return EYEFI_STATE_FAILED_MODE;
    if (r < 0) return -EYEFI_STATE_READ_FAILED;  // parameter 11 unread: no log record
    int32_t status = EyeFi_CmdStatus(card);
    if (status == EYEFI_CMD_FAILED_MODE) return EYEFI_STATE_FAILED_MODE;
    switch (status) {
    case 0: return flag ? EYEFI_STATE_IDLE_FLAGGED : EYEFI_STATE_IDLE;
    case 1:
    case 2:
    case 3: return EYEFI_STATE_BUSY;
    case 4:
    case 5: return flag ? EYEFI_STATE_SENDING_FLAGGED : EYEFI_STATE_SENDING;
    case 6: return EYEFI_STATE_CARD_ERROR;
    default: return EYEFI_STATE_READ_FAILED;
    }
}

void* worker_main(void* arg) {
    auto* handle = static_cast<EyeFiCard*>(arg);
    int32_t period = kFirstPollMs;
    for (;;) {
        void* message = nullptr;
        int32_t r = osal_rcv_msg_tmo(EYEFI_WORKER_QUEUE, &message, period);
        int32_t state = EYEFI_STATE_READ_FAILED;
        bool logged = true;
        if (r == OSAL_E_OK) {
            uint32_t word = 0;
            if (message != nullptr) std::memcpy(&word, message, 4);
            osal_free_msg(EYEFI_WORKER_QUEUE, message);
            if (word == EYEFI_WORKER_STOP) break;
            log_record(kLogWorkerMessage, word);
        } else if (r == OSAL_E_TMOUT) {
            state = worker_state(handle->card);
            if (state < 0) {
                state = -state;
                logged = false;
            }
        } else {
            log_record(kLogWorkerReceive, uint32_t(r));
        }
        if (logged) log_record(kLogState, uint32_t(state));
        if (handle->callback != nullptr) handle->callback(state, handle->user);
        period = kPollPeriodMs[state];
    }
    return nullptr;
}

size_t bounded_length(const char* text, size_t limit) {
    size_t n = 0;
    while (n < limit && text[n] != '\0') ++n;
    return n;
}

}  // namespace

// ---- the card commands ------------------------------------------------------------------------

int32_t EyeFi_CmdStatus(EyeFiCardObject* card) {
    const uint8_t request[1] = {'s'};
    uint8_t status = 0;
    int32_t r = command(card, kCmdStatus, request, 1, &status, 1);
    return r < 0 ? r : status;
}

int32_t EyeFi_CmdReadParam(EyeFiCardObject* card, uint8_t id, uint8_t* value, uint32_t* capacity) {
    if (card == nullptr || value == nullptr || capacity == nullptr) {
        log_record(kCmdRead, 0);
        return EYEFI_CMD_FAILED;
    }
    if (card->failed_mode) return command(card, kCmdRead, nullptr, 0, nullptr, 0);
    uint8_t v[258];
    uint32_t length = 0;
    int32_t r = 0;
    if (id == EYEFI_PARAM_VERSION || id == EYEFI_PARAM_UPLOAD || id == EYEFI_PARAM_CAPABILITY || id == 16) {
        r = read_version(card);
        if (r < 0) return r;
    }
    switch (id) {
    case EYEFI_PARAM_VERSION:
        v[0] = card->version;
        return deliver(v, 1, value, capacity);
    case EYEFI_PARAM_CAPABILITY:
        if (card->capability == 0) {
            if ((r = ask_param(card, id, kCmdRead, v, &length)) < 0) return r;
            if (length >= 1) card->capability = v[0];
        } else {
            v[0] = card->capability;
            length = 1;
        }
        return deliver(v, length, value, capacity);
    case EYEFI_CARD_TOKEN_MAC_ADDRESS:
        if (!mac_unknown(card)) return deliver(card->mac, 6, value, capacity);
        if ((r = ask_param(card, id, kCmdRead, v, &length)) < 0) {
            say(4, "Failed to get EYEFI_CARD_TOKEN_MAC_ADDRESS...");
            return r;
        }
        if (length == 6 && mac_unknown(card)) std::memcpy(card->mac, v, 6);
        return deliver(v, length, value, capacity);
    case EYEFI_PARAM_UPLOAD:
        if (card->version < 3) {
            v[0] = 1;
            return deliver(v, 1, value, capacity);
        }
        break;
    case 16:
        if (card->version < 4) {
            v[0] = 0;
            return deliver(v, 1, value, capacity);
        }
        break;
    default:
        break;
    }
    if ((r = ask_param(card, id, kCmdRead, v, &length)) < 0) return r;
    if (id == 14 && length >= 1 && length <= 20) {
        v[length++] = 0;
        v[length++] = 0;
    }
    return deliver(v, length, value, capacity);
}

int32_t EyeFi_CmdReadFlag(EyeFiCardObject* card, uint8_t id, uint8_t* flag) {
    uint8_t value[256];
    uint32_t capacity = sizeof value;
    int32_t r = EyeFi_CmdReadParam(card, id, value, &capacity);
    if (r < 0) return r;
    if (capacity < 1) return EYEFI_CMD_FAILED;
    if (flag != nullptr) *flag = value[0] != 0 ? 1 : 0;
    return 0;
}

int32_t EyeFi_CmdWriteParam(EyeFiCardObject* card, uint8_t id, const uint8_t* value, uint8_t length) {
    uint8_t request[3 + 255];
    request[0] = 'O';
    request[1] = id;
    request[2] = length;
    if (length > 0 && value == nullptr) return EYEFI_CMD_FAILED;
    if (length > 0) std::memcpy(request + 3, value, length);
    int32_t r = command(card, kCmdWrite, request, 3u + length, nullptr, 0);
    if (r == EYEFI_CMD_FAILED) log_record(kLogParamWrite, id);
    return r < 0 ? r : 0;
}

int32_t EyeFi_CmdListRecords(EyeFiCardObject* card, EyeFiRecord* out, uint32_t max) {
    const uint8_t request[1] = {'g'};
    std::vector<uint8_t> answer(EYEFI_CONTROL_FILE_SIZE);
    int32_t r = command(card, kCmdRecords, request, 1, answer.data(), uint32_t(answer.size()));
    if (r < 0) return r;
    uint32_t count = std::min<uint32_t>(answer[0], max);
    count = std::min<uint32_t>(count, (uint32_t(answer.size()) - 1) / 34);
    for (uint32_t i = 0; i < count && out != nullptr; ++i) {
        const uint8_t* rec = answer.data() + 1 + i * 34;
        std::memcpy(out[i].name, rec, 32);
        out[i].name[32] = '\0';
        out[i].value = rec[32];
        out[i].flags = uint8_t(rec[33] & 0x7F);
        if (i + 1 == count) out[i].flags |= 0x80;
    }
    return int32_t(count);
}

int32_t EyeFi_CmdListNames(EyeFiCardObject* card, char (*out)[33], uint32_t max) {
    const uint8_t request[1] = {'l'};
    std::vector<uint8_t> answer(EYEFI_CONTROL_FILE_SIZE);
    int32_t r = command(card, kCmdNames, request, 1, answer.data(), uint32_t(answer.size()));
    if (r < 0) return r;
    uint32_t count = std::min<uint32_t>(answer[0], max);
    count = std::min<uint32_t>(count, (uint32_t(answer.size()) - 1) / 32);
    for (uint32_t i = 0; i < count && out != nullptr; ++i) {
        std::memcpy(out[i], answer.data() + 1 + i * 32, 32);
        out[i][32] = '\0';
    }
    return int32_t(count);
}

int32_t EyeFi_CmdAddEntry(EyeFiCardObject* card, const char* name, const char* key, const char* text) {
    if (name == nullptr || key == nullptr) return EYEFI_CMD_FAILED;
    uint32_t code = text != nullptr ? kCmdAddText : kCmdAdd;
    if (text != nullptr) {
        size_t n = bounded_length(text, 255);
        int32_t r = EyeFi_CmdWriteParam(card, 6, reinterpret_cast<const uint8_t*>(text), uint8_t(n));
        if (r < 0) return r;
    }
    uint8_t request[290] = {};
    request[0] = text != nullptr ? 't' : 'a';
    size_t name_length = bounded_length(name, 32), key_length = bounded_length(key, 255);
    request[1] = uint8_t(name_length);
    std::memcpy(request + 2, name, name_length);
    request[34] = uint8_t(key_length);
    std::memcpy(request + 35, key, key_length);
    uint8_t answer[4] = {};
    int32_t r = command(card, code, request, sizeof request, answer, sizeof answer);
    return r < 0 ? r : 0;
}

int32_t EyeFi_CmdDeleteEntry(EyeFiCardObject* card, const char* name) {
    if (name == nullptr) return EYEFI_CMD_FAILED;
    uint8_t request[34] = {};
    request[0] = 'd';
    size_t n = bounded_length(name, 32);
    request[1] = uint8_t(n);
    std::memcpy(request + 2, name, n);
    uint8_t answer[4] = {};
    int32_t r = command(card, kCmdDelete, request, sizeof request, answer, sizeof answer);
    return r < 0 ? r : 0;
}

int32_t EyeFi_CmdSingle(EyeFiCardObject* card) {
    const uint8_t request[1] = {'b'};
    int32_t r = command(card, kCmdSingle, request, 1, nullptr, 0);
    return r < 0 ? r : 0;
}

namespace {

// "q" and "Q": {command, name length, name, n, n x {length, string[, value]}}.
int32_t query_or_set(EyeFiCardObject* card, bool set, const char* name, const char* const* keys, const uint8_t* values,
                     uint8_t n, uint8_t* out) {
    uint32_t code = set ? kCmdSet : kCmdQuery;
    if (name == nullptr || (n > 0 && (keys == nullptr || (set && values == nullptr)))) return EYEFI_CMD_FAILED;
    size_t name_length = bounded_length(name, 256);
    if (name_length >= 256) return EYEFI_CMD_FAILED;
    std::vector<uint8_t> request;
    request.push_back(set ? 'Q' : 'q');
    request.push_back(uint8_t(name_length));
    request.insert(request.end(), name, name + name_length);
    request.push_back(n);
    for (uint8_t i = 0; i < n; ++i) {
        if (keys[i] == nullptr) return EYEFI_CMD_FAILED;
        size_t k = bounded_length(keys[i], 13);
        if (k >= 13) return EYEFI_CMD_FAILED;
        request.push_back(uint8_t(k));
        request.insert(request.end(), keys[i], keys[i] + k);
        if (set) request.push_back(values[i]);
    }
    std::vector<uint8_t> answer(size_t(n) + 1);
    int32_t r = command(card, code, request.data(), uint32_t(request.size()), answer.data(), uint32_t(answer.size()));
    if (r < 0) return r;
    if (out != nullptr && n > 0) std::memcpy(out, answer.data() + 1, n);
    return 0;
}

}  // namespace

int32_t EyeFi_CmdQuery(EyeFiCardObject* card, const char* name, const char* const* keys, uint8_t n, uint8_t* out) {
    return query_or_set(card, false, name, keys, nullptr, n, out);
}

int32_t EyeFi_CmdSet(EyeFiCardObject* card, const char* name, const char* const* keys, const uint8_t* values,
                     uint8_t n, uint8_t* out) {
    return query_or_set(card, true, name, keys, values, n, out);
}

int32_t EyeFi_FailedMode(const EyeFiCardObject* card) { return card != nullptr ? card->failed_mode : 0; }
uint8_t EyeFi_CardVersion(const EyeFiCardObject* card) { return card != nullptr ? card->version : 255; }

// ---- the card API ---------------------------------------------------------------------------

int32_t EyeFi_Open(EyeFiCard** out, const char* drive_path) {
    if (out == nullptr) {
        log_record(kLogNullHandle, 0);
        return 1;
    }
    *out = nullptr;
    std::lock_guard<sys::Mutex> guard(s_api_lock);
    if (handle_open()) {
        log_record(kLogOpenTwice, 0);
        return 1;
    }
    open_log();
    EyeFiCardObject* card = create(drive_path);
    auto* handle = card != nullptr ? new (std::nothrow) EyeFiCard{nullptr, card, 0, nullptr, nullptr} : nullptr;
    if (handle == nullptr) {
        log_record(card != nullptr ? kLogOpenMemory : kLogOpenCreate, 0);
        destroy(card);
        close_log();
        return 1;
    }
    uint8_t capability = 0;
    uint32_t length = 1;
    int32_t r = EyeFi_CmdReadParam(card, EYEFI_PARAM_CAPABILITY, &capability, &length);
    int32_t result = 0;
    if (r == EYEFI_CMD_FAILED_MODE) result = card->failed_mode ? 3 : 2;
    else if (r < 0 || length != 1) result = 3;
    if (result != 0) {
        log_record(result == 2 ? kLogOpenFailedMode : kLogOpenCapability, uint32_t(r));
        destroy(card);
        delete handle;
        close_log();
        return result;
    }
    handle->capability = capability;
    s_open_toggle ^= 1;
    *out = handle;
    return 0;
}

int32_t EyeFi_Close(EyeFiCard* handle) {
    if (handle == nullptr) {
        log_record(kLogNullHandle + 1, 0);
        return 1;
    }
    std::lock_guard<sys::Mutex> guard(s_api_lock);
    if (!handle_open()) {
        log_record(kLogCloseNotOpen, 0);
        return 1;
    }
    if (handle->worker != nullptr) {
        log_record(kLogCloseWorker, 0);
        return 1;
    }
    destroy(handle->card);
    delete handle;
    s_close_toggle ^= 1;
    close_log();
    return 0;
}

int32_t EyeFi_IsEyeFiId(const uint8_t id[5]) {
    if (id == nullptr) return 0;
    // A session of the store is Bkup_init ... Bkup_final; on this platform Bkup_stop and
    // Bkup_final end the store for every task, so the session leaves the store running.
    int32_t r = Bkup_init();
    if (r == 0) r = Bkup_start();
    uint8_t disabled = 1;
    if (r == 0) r = Bkup_mread(kDisableItem, &disabled, 1);
    if (r < 0) {
        log_record(kLogBackup, uint32_t(r));
        return 0;
    }
    return disabled == 0 && std::memcmp(id, "EYEFI", 5) == 0 ? 1 : 0;
}

int32_t EyeFi_IsUploadCapable(const EyeFiCard* handle) {
    if (handle == nullptr) {
        log_record(kLogNullHandle + 2, 0);
        return 0;
    }
    return (handle->capability & EYEFI_CAP_UPLOAD_SWITCH) != 0 ? 1 : 0;
}

int32_t EyeFi_SetUpload(EyeFiCard* handle, int32_t off) {
    if (handle == nullptr) {
        log_record(kLogNullHandle + 3, 0);
        return 1;
    }
    if (handle->worker != nullptr) {
        log_record(kLogUploadRefused, 0);
        return 1;
    }
    if (!EyeFi_IsUploadCapable(handle)) {
        log_record(kLogNotCapable, handle->capability);
        return 1;
    }
    uint8_t value = off == 0 ? 1 : 0;
    int32_t r = EyeFi_CmdWriteParam(handle->card, EYEFI_PARAM_UPLOAD, &value, 1);
    if (r == EYEFI_CMD_FAILED_MODE) return 2;
    if (r < 0) {
        log_record(kLogUploadFailed, uint32_t(r));
        return 3;
    }
    return 0;
}

int32_t EyeFi_GetParam5(EyeFiCard* handle, uint8_t* flag) {
    if (handle == nullptr || flag == nullptr) {
        log_record(kLogNullHandle + 4, 0);
        return 1;
    }
    if (handle->worker != nullptr || !EyeFi_IsUploadCapable(handle)) {
        log_record(kLogParam5Refused, 0);
        return 1;
    }
    int32_t r = EyeFi_CmdReadFlag(handle->card, 5, flag);
    if (r == EYEFI_CMD_FAILED_MODE) return 2;
    if (r < 0) {
        log_record(kLogParam5Failed, uint32_t(r));
        return 3;
    }
    return 0;
}

int32_t EyeFi_StartWorker(EyeFiCard* handle, EyeFiWorkerCallback callback, void* user) {
    if (handle == nullptr) {
        log_record(kLogNullHandle + 5, 0);
        return 1;
    }
    if (handle->worker != nullptr) {
        log_record(kLogWorkerRunning, 0);
        return 1;
    }
    int32_t q = osal_cre_msgq(EYEFI_WORKER_QUEUE, 4);
    if (q != OSAL_E_OK && q != OSAL_E_OBJ) {
        log_record(kLogWorkerQueue, uint32_t(q));
        return 1;
    }
    // A stop message left by a stop that could not join must not end the new worker.
    void* stale = nullptr;
    while (osal_rcv_msg_tmo(EYEFI_WORKER_QUEUE, &stale, 0) == OSAL_E_OK) osal_free_msg(EYEFI_WORKER_QUEUE, stale);
    handle->callback = callback;
    handle->user = user;
    sys::ThreadAttr attr;
    attr.name = "EyeFiWorker";
    sys::ThreadHandle thread = nullptr;
    if (sys::thread_create(&thread, attr, worker_main, handle) != 0) {
        log_record(kLogWorkerThread, 0);
        return 1;
    }
    handle->worker = thread;
    return 0;
}

int32_t EyeFi_StopWorker(EyeFiCard* handle) {
    if (handle == nullptr) {
        log_record(kLogNullHandle + 6, 0);
        return 1;
    }
    if (handle->worker == nullptr) {
        log_record(kLogWorkerNotRunning, 0);
        return 1;
    }
    void* message = nullptr;
    if (osal_valloc_msg_wait(EYEFI_WORKER_QUEUE, 4, &message) != OSAL_E_OK) {
        log_record(kLogWorkerStopSend, 0);
        return 1;
    }
    uint32_t stop = EYEFI_WORKER_STOP;
    std::memcpy(message, &stop, 4);
    if (osal_snd_msg(EYEFI_WORKER_QUEUE, message) != OSAL_E_OK) {
        osal_free_msg(EYEFI_WORKER_QUEUE, message);
        log_record(kLogWorkerStopSend, 1);
        return 1;
    }
    if (sys::thread_join(handle->worker) != 0) log_record(kLogWorkerJoin, 0);
    handle->worker = nullptr;
    return 0;
}

int32_t EyeFi_IsWorkerRunning(const EyeFiCard* handle) { return handle != nullptr && handle->worker != nullptr ? 1 : 0; }

void EyeFi_SetMessageCallback(EyeFiMessageCallback callback) { s_message.store(callback); }
