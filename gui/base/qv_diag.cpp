/*
 * Formats debug output, keeps the engine clock, starts and stops the engine base, queues messages
 * for registered handlers and computes timed interpolations. Text ends up in qvDebugPrint, either
 * from qvDebugLog or from the message catalogue. The clock feeds the timers, and the timers feed
 * the tweens, so freezing the clock holds running animations still. Messages are copied into a
 * queue by QvMessage_post and reach their callbacks only when a dispatch call takes them out. The
 * registry works between QvMessage_start and QvMessage_stop, and its queue is guarded by a mutex.
 */
#include "gui/base/qv_diag.h"

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <utility>

#include "gui/base/qv_arena.h"
#include "gui/base/qv_math.h"
#include "platform/posix/posix.h"
#include "platform/sys/sys.h"

// ---- debug print and log ---------------------------------------------------------------------------

void qvDebugPrint(const char* text) {
    // Printed through "%s" so that percent signs in the text are not taken as conversions.
    if (text != nullptr) std::printf("%s", text);
}

namespace {

constexpr size_t kLogBuffer = 2048;
constexpr size_t kLogLimit = 2043;  // longest format the working copy takes

// strchr also matches the terminating zero, so this is true for the end of the string as well; the
// parser tests for zero separately.
bool is_conversion_end(char c) { return std::strchr("cCdixXeEfgGsuonpr", c) != nullptr; }
bool is_flag_char(char c) { return std::strchr(" #%*+-.0123456789", c) != nullptr || (c >= '0' && c <= '9'); }

// The 16.16 value as "%d.%s" with nine fraction digits.
void format_fixed(char* out, size_t size, int32_t v) {
    bool negative = v < 0;
    // Negating as unsigned keeps the lowest value right: INT32_MIN gives the magnitude 0x80000000,
    // which a signed negation could not hold.
    uint32_t mag = negative ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v);
    uint32_t fraction = 0;
    // Each set bit adds its share of a billion, from 500000000 for one half downwards: 0x18000
    // gives 1.500000000.
    for (int k = 0; k < 16; ++k)
        if ((mag & (1u << (15 - k))) != 0) fraction += 500000000u >> k;
    char digits[16];
    // The added billion puts a 1 in front and so keeps leading zeros; digits + 1 skips it. One
    // sixteenth is 62500000, becomes 1062500000 and prints as 062500000.
    std::snprintf(digits, sizeof digits, "%u", fraction + 1000000000u);
    std::snprintf(out, size, "%s%u.%s", negative ? "-" : "", mag >> 16, digits + 1);
}

}  // namespace

// Walks the format itself, builds the line in a local buffer and prints it in one call. Each
// conversion is handed to snprintf alone, except %r, which prints a 16.16 value, and %n.
void qvDebugLog(const char* format, ...) {
    if (format == nullptr) return;
    if (std::strlen(format) > kLogLimit) {
        std::printf("qvDebugLog out of memory -> %.*s\n", 64, format);
        return;
    }
    char out[kLogBuffer];
    size_t used = 0;
    bool overflow = false;
    // Takes a piece whole or not at all, and leaves room for the terminating zero. The first piece
    // that does not fit ends the loop, and the notice after it is printed in place of the line.
    auto append = [&](const char* text, size_t n) {
        if (used + n >= kLogBuffer) {
            overflow = true;
            return;
        }
        std::memcpy(out + used, text, n);
        used += n;
    };
    va_list args;
    va_start(args, format);
    for (const char* p = format; *p != 0 && !overflow;) {
        if (*p != '%') {
            const char* next = std::strchr(p, '%');
            size_t n = next != nullptr ? static_cast<size_t>(next - p) : std::strlen(p);
            append(p, n);
            p += n;
            continue;
        }
        if (p[1] == '%') {
            append(p, 2);
            p += 2;
            continue;
        }
        // Flags, width, precision and length modifiers are scanned for at most 30 characters from
        // the percent sign, which bounds what spec has to hold.
        const char* q = p + 1;
        while (*q != 0 && !is_conversion_end(*q) && is_flag_char(*q) && q - p < 30) ++q;
        // Length modifiers are passed on to snprintf.
        while ((*q == 'l' || *q == 'h' || *q == 'z') && q - p < 30) ++q;
        // Not a conversion after all: the characters are copied as text and no argument is read. q
        // is at least one past p, so the loop moves on.
        if (*q == 0 || !is_conversion_end(*q)) {
            append(p, static_cast<size_t>(q - p));
            p = q;
            continue;
        }
        // A width or precision "*" takes its value from the arguments, in their order.
        char spec[30 * 12 + 8];
        // A star grows to 11 characters at most, as in -2147483648, and at most 31 characters are
        // copied from p to q, so spec has room for the result and its zero.
        size_t spec_len = 0;
        for (const char* c = p; c <= q; ++c) {
            if (*c == '*') spec_len += static_cast<size_t>(std::snprintf(spec + spec_len, 12, "%d", va_arg(args, int)));
            else spec[spec_len++] = *c;
        }
        spec[spec_len] = 0;
        // One converted field keeps at most 63 characters; longer strings are cut here without
        // counting as overflow.
        char field[64];
        bool is_long = std::strchr(spec, 'l') != nullptr || std::strchr(spec, 'z') != nullptr;
        switch (*q) {
        // Flags and width given with %r have no effect, since the value does not go through spec.
        case 'r': format_fixed(field, sizeof field, va_arg(args, int32_t)); break;
        case 's': {
            const char* s = va_arg(args, const char*);
            std::snprintf(field, sizeof field, spec, s != nullptr ? s : "Pointer NULL");
            break;
        }
        case 'e': case 'E': case 'f': case 'g': case 'G': std::snprintf(field, sizeof field, spec, va_arg(args, double)); break;
        case 'p': std::snprintf(field, sizeof field, spec, va_arg(args, void*)); break;
        // The pointer is taken from the arguments so that later ones stay in step, but nothing is
        // written through it.
        case 'n': (void)va_arg(args, void*); field[0] = 0; break;
        default:
            // The type read must match the modifier: l and z take a long, while h needs no case
            // because such arguments arrive as int.
            if (is_long) std::snprintf(field, sizeof field, spec, va_arg(args, long));
            else std::snprintf(field, sizeof field, spec, va_arg(args, int));
            break;
        }
        append(field, std::strlen(field));
        p = q + 1;
    }
    va_end(args);
    if (overflow) {
        std::printf("[qvStrChange] qvDebugLog out of memory %.*s\n", 64, format);
        return;
    }
    out[used] = 0;
    qvDebugPrint(out);
}

// Replaces the first occurrence of from, in place, and returns null with text unchanged if it is
// missing or the result is too long. The size of text is not known here, so the caller must
// provide room for the longer result.
char* qvStrChange(char* text, const char* from, const char* to, int32_t percentCount) {
    if (text == nullptr || from == nullptr || to == nullptr) return nullptr;
    char* at = std::strstr(text, from);
    if (at == nullptr) return nullptr;
    // Both sides of the match are copied out first, because text is overwritten from its start.
    // Each side keeps at most 511 bytes.
    char before[512];
    char after[512];
    size_t nb = static_cast<size_t>(at - text);
    if (nb > 511) nb = 511;
    std::memcpy(before, text, nb);
    before[nb] = 0;
    const char* rest = at + std::strlen(from);
    size_t na = std::strlen(rest);
    if (na > 511) na = 511;
    std::memcpy(after, rest, na);
    after[na] = 0;
    size_t nt = std::strlen(to);
    // Results of 2044 bytes or more are refused before text is touched.
    if (nb + nt + na >= kLogLimit + 1) return nullptr;
    // percentCount lowers the limit: 10 leaves 2038 bytes, so 2037 characters and the zero. At
    // 2048 or more the limit is 1 and the text becomes empty; a negative count is taken as 0.
    size_t reserved = percentCount > 0 ? static_cast<size_t>(percentCount) : 0;
    size_t limit = reserved < kLogBuffer ? kLogBuffer - reserved : 1;
    // The three pieces, cut as a formatted print into `limit` bytes would cut them.
    size_t used = 0;
    for (auto [piece, length] : {std::pair<const char*, size_t>{before, nb}, {to, nt}, {after, na}}) {
        // used never passes limit - 1, so the subtraction cannot wrap below zero.
        size_t n = std::min(length, limit - 1 - used);
        std::memcpy(text + used, piece, n);
        used += n;
    }
    text[used] = 0;
    return text;
}

// Compares the caller's option with the value compiled in here. Unknown kinds pass as a match. On
// a mismatch it prints the option's name and never returns.
int32_t qvCheckBuildOption(int32_t kind, int32_t value) {
    static const struct {
        const char* name;
        int32_t value;
    } options[] = {{"QV_DEBUG", QV_DEBUG}, {"QV_CB_FORMAT", QV_CB_FORMAT}, {"QV_TARGET", QV_TARGET}};
    if (kind < 0 || kind > 2 || options[kind].value == value) return 0;
    std::printf("%s miss match.\n", options[kind].name);
    std::printf("Check compile option.\n");
    std::fflush(stdout);
    for (;;) sys::sleep_ns(3600 * sys::kNsPerSec);
}

// ---- clock ------------------------------------------------------------------------------------------

namespace {
struct Clock {
    int32_t starts = 0;
    // The monotonic millisecond at which the engine's time is 0.
    uint32_t origin = 0;
    int32_t real_time = 1;
    // What QvClock_now returns while real time is off.
    uint32_t animation = 0xFFFFFFFFu;
    int32_t frozen = 0;
    uint32_t frozen_value = 0;
};
Clock s_clock;
}  // namespace

// The 32-bit count wraps after about 49.7 days. Unsigned differences stay right across the wrap,
// so compare times by subtracting them.
uint32_t qvMonotonicMs() {
    timespec ts{};
    if (posix::clock_gettime(CLOCK_MONOTONIC, &ts) != 0) return 0;
    return static_cast<uint32_t>(static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u);
}

uint64_t qvMonotonicUs() {
    timespec ts{};
    if (posix::clock_gettime(CLOCK_MONOTONIC, &ts) != 0) {
        std::printf("clock_gettime failed.(%d)\n", errno);
        return 0;
    }
    return static_cast<uint64_t>(ts.tv_sec) * 1000000u + static_cast<uint64_t>(ts.tv_nsec) / 1000u;
}

int32_t QvClock_start() {
    // Only the first of nested starts resets the time; later ones must not make running timers
    // jump.
    if (s_clock.starts++ == 0) {
        s_clock.animation = 0xFFFFFFFFu;
        s_clock.origin = qvMonotonicMs();
        s_clock.real_time = 1;
        s_clock.frozen = 0;
    }
    return 0;
}

int32_t QvClock_stop() {
    if (s_clock.starts > 0) --s_clock.starts;
    return 0;
}

void QvClock_setRealTime(int32_t flag) { s_clock.real_time = flag; }
int32_t QvClock_isRealTime() { return s_clock.real_time; }
void QvClock_setAnimationTime(uint32_t ms) { s_clock.animation = ms; }
uint32_t QvClock_elapsed() { return s_clock.frozen ? s_clock.frozen_value : qvMonotonicMs() - s_clock.origin; }
// Freezing acts on the real-time clock only; with real time off the animation time is returned
// even while frozen.
uint32_t QvClock_now() { return s_clock.real_time ? QvClock_elapsed() : s_clock.animation; }

void QvClock_freeze() {
    if (s_clock.frozen) return;
    // Taken before the flag is set, because QvClock_elapsed returns frozen_value as soon as it is.
    s_clock.frozen_value = QvClock_elapsed();
    s_clock.frozen = 1;
}

void QvClock_unfreeze() {
    if (!s_clock.frozen) return;
    // Shifts the origin so that time goes on from the frozen value. Frozen at 500 and released at
    // monotonic 9000, the origin becomes 8500 and the next reading is 500 again.
    s_clock.origin = qvMonotonicMs() - s_clock.frozen_value;
    s_clock.frozen = 0;
}

// ---- engine base -------------------------------------------------------------------------------------

namespace {
int32_t s_system_starts = 0;
}

// Counts its callers and starts the parts for the first one only; qvSystemTerm stops them in
// reverse order with the last, the arena at the end.
int32_t qvSystemInit() {
    if (s_system_starts++ > 0) return 0;
    int32_t rc = QvArena_startup();
    qvMathInit();
    QvClock_start();
    return rc;
}

int32_t qvSystemTerm() {
    if (s_system_starts == 0) return QV_ERR_FAILED;
    if (--s_system_starts > 0) return 0;
    QvClock_stop();
    qvMathTerm();
    return QvArena_shutdown();
}

// ---- message registry -----------------------------------------------------------------------------

namespace {

// One registered handler. Its user data lies in the same zeroed block, directly behind the record,
// and goes away with it.
struct HandlerRecord {
    int32_t slot;
    uintptr_t user;
    uint32_t dataSize;
    QvMessageFn callback[3];
    // user data follows
};

struct Registry {
    HandlerRecord** table = nullptr;
    // Slots handed out at least once. Fresh numbers are used up first, so the number of an
    // unregistered slot returns only after the whole table has been used.
    int32_t ever_used = 0;
    QvMessage* pending_head = nullptr;
    QvMessage* pending_tail = nullptr;
    // Delivered message nodes kept for QvMessage_post, which allocates only when this list is
    // empty.
    QvMessage* free_head = nullptr;
    // The slot that stands in for QV_MESSAGE_CURRENT; -1 for none.
    int32_t current = -1;
    QvMutex* mutex = nullptr;
};
Registry s_registry;

// Holds the registry's mutex to the end of the scope, whichever return is taken. The mutex exists
// only while the registry is started, so callers check the table first.
struct Guard {
    Guard() { qvMutex_lock(s_registry.mutex); }
    ~Guard() { qvMutex_unlock(s_registry.mutex); }
};

// Null for a registry not started, a number out of range and a free slot alike, so callers need
// one test. It takes no lock itself.
HandlerRecord* slot_record(int32_t slot) {
    if (s_registry.table == nullptr || slot < 0 || slot >= QV_MESSAGE_SLOTS) return nullptr;
    return s_registry.table[slot];
}

}  // namespace

int32_t QvMessage_start() {
    if (s_registry.table != nullptr) return 0;
    s_registry.table = static_cast<HandlerRecord**>(qvCalloc(QV_MESSAGE_SLOTS, sizeof(HandlerRecord*)));
    s_registry.mutex = qvMutex_create();
    // If either part is missing, both are given up and the registry is reset, so that a later
    // start can try again.
    if (s_registry.table == nullptr || s_registry.mutex == nullptr) {
        qvFree(s_registry.table);
        qvMutex_destroy(s_registry.mutex);
        s_registry = Registry{};
        return QV_ERR_MEMORY;
    }
    s_registry.ever_used = 0;
    s_registry.current = -1;
    return 0;
}

// Messages still pending are freed without being delivered. No lock is taken and the mutex itself
// is destroyed, so no other thread may be using the registry.
int32_t QvMessage_stop() {
    if (s_registry.table == nullptr) return 0;
    for (int32_t i = 0; i < QV_MESSAGE_SLOTS; ++i) qvFree(s_registry.table[i]);
    qvFree(s_registry.table);
    for (QvMessage* m = s_registry.pending_head; m != nullptr;) {
        QvMessage* next = m->next;
        qvFree(m);
        m = next;
    }
    for (QvMessage* m = s_registry.free_head; m != nullptr;) {
        QvMessage* next = m->next;
        qvFree(m);
        m = next;
    }
    qvMutex_destroy(s_registry.mutex);
    s_registry = Registry{};
    return 0;
}

int32_t QvMessage_register(uintptr_t userValue, uint32_t dataSize) {
    if (s_registry.table == nullptr) return -1;
    Guard guard;
    int32_t slot = -1;
    // Fresh slots go first; once the table has been used up, the lowest free slot is taken. A full
    // table gives -1.
    if (s_registry.ever_used < QV_MESSAGE_SLOTS) {
        slot = s_registry.ever_used;
    } else {
        for (int32_t i = 0; i < QV_MESSAGE_SLOTS && slot < 0; ++i)
            if (s_registry.table[i] == nullptr) slot = i;
    }
    if (slot < 0) return -1;
    auto* r = static_cast<HandlerRecord*>(qvCalloc(1, sizeof(HandlerRecord) + dataSize));
    if (r == nullptr) return -1;
    r->slot = slot;
    r->user = userValue;
    r->dataSize = dataSize;
    s_registry.table[slot] = r;
    // True for a fresh slot only. A reused one must not raise the count past the table's size.
    if (slot == s_registry.ever_used) ++s_registry.ever_used;
    return slot;
}

void QvMessage_unregister(int32_t slot) {
    if (s_registry.table == nullptr) return;
    Guard guard;
    if (slot_record(slot) == nullptr) return;  // under the lock: two unregisters free it once
    qvFree(s_registry.table[slot]);
    s_registry.table[slot] = nullptr;
}

// Returns the callback replaced. Null can mean that none was set, or that the slot or type was
// refused.
QvMessageFn QvMessage_setCallback(int32_t slot, uint32_t type, QvMessageFn fn) {
    HandlerRecord* r = slot_record(slot);
    if (r == nullptr || type > 2) return nullptr;
    QvMessageFn previous = r->callback[type];
    r->callback[type] = fn;
    return previous;
}

// The address stays valid until the slot is unregistered; the data starts zeroed.
void* QvMessage_getData(int32_t slot) {
    HandlerRecord* r = slot_record(slot);
    return r != nullptr ? reinterpret_cast<uint8_t*>(r) + sizeof(HandlerRecord) : nullptr;
}

uint32_t QvMessage_getDataSize(int32_t slot) {
    HandlerRecord* r = slot_record(slot);
    return r != nullptr ? r->dataSize : 0;
}

// Copies the message, so the caller's may go away on return. The slot is not checked here: an
// unknown one shows up as QV_ERR_FAILED at dispatch. The type is checked because it later indexes
// the callbacks.
int32_t QvMessage_post(int32_t slot, const QvMessage* message) {
    if (message == nullptr || message->type > 2 || s_registry.table == nullptr) return QV_ERR_FAILED;
    Guard guard;
    QvMessage* node = s_registry.free_head;
    if (node != nullptr) s_registry.free_head = node->next;
    else node = static_cast<QvMessage*>(qvMalloc(sizeof(QvMessage)));
    if (node == nullptr) return QV_ERR_MEMORY;
    *node = *message;
    // The copy also brought the caller's link and target, which must give way to the queue's own.
    node->next = nullptr;
    node->target = static_cast<uint32_t>(slot);
    if (s_registry.pending_tail != nullptr) s_registry.pending_tail->next = node;
    else s_registry.pending_head = node;
    s_registry.pending_tail = node;
    return 0;
}

int32_t QvMessage_setCurrent(int32_t slot) {
    if (slot != -1 && slot_record(slot) == nullptr) return QV_ERR_FAILED;
    s_registry.current = slot;
    return 0;
}

int32_t QvMessage_dispatchOne() {
    if (s_registry.table == nullptr) return 0;
    qvMutex_lock(s_registry.mutex);
    QvMessage* m = s_registry.pending_head;
    if (m == nullptr) {
        qvMutex_unlock(s_registry.mutex);
        return 0;
    }
    // The message leaves the queue before its callback runs, so the queue stays consistent for
    // posts made meanwhile.
    s_registry.pending_head = m->next;
    if (s_registry.pending_head == nullptr) s_registry.pending_tail = nullptr;
    int32_t slot = static_cast<int32_t>(m->target);
    // The current slot is looked up at delivery, not at posting, so a QvMessage_setCurrent in
    // between redirects waiting messages. Messages of type 2 keep the target given.
    if (m->target == QV_MESSAGE_CURRENT && m->type <= 1) slot = s_registry.current;
    HandlerRecord* r = slot_record(slot);
    int32_t result = 0;
    // A missing handler is an error, while a handler without a callback for this type lets the
    // message pass with result 0.
    if (r == nullptr) {
        result = QV_ERR_FAILED;
    } else if (r->callback[m->type] != nullptr) {
        QvMessageFn fn = r->callback[m->type];
        // The callback runs without the lock, so it can post or register itself and other threads
        // are not held up.
        qvMutex_unlock(s_registry.mutex);
        fn(slot, m);
        qvMutex_lock(s_registry.mutex);
    }
    // The node is reused after this, so a callback must not keep the pointer it was given.
    m->next = s_registry.free_head;
    s_registry.free_head = m;
    qvMutex_unlock(s_registry.mutex);
    return result;
}

// Runs until the queue is empty, including messages that callbacks post on the way. The first
// failing message ends the loop; it is used up, and those behind it wait for the next call.
int32_t QvMessage_dispatchAll() {
    int32_t result = 0;
    while (result == 0) {
        if (s_registry.table == nullptr) return 0;
        qvMutex_lock(s_registry.mutex);
        bool pending = s_registry.pending_head != nullptr;
        qvMutex_unlock(s_registry.mutex);
        if (!pending) break;
        result = QvMessage_dispatchOne();
    }
    return result;
}

// ---- diagnostic messages ----------------------------------------------------------------------------

namespace {

struct Catalogue {
    uint32_t id;
    const char* text;
};

// Texts by message id. The formatter knows only plain %d, %x and %s and has five parameters, so
// new entries must keep to that; a width or flag would be printed as it stands.
const Catalogue s_catalogue[] = {
    {0x1, "Memory full."},
    {0x2, "Chunk parse error. ChunkID=%d ChunkName=%d ChunkSize=%d ResultCode=0x%x"},
    {0x10001, "Unsuported SWF TAG. ID=%d"},
    {0x10002, "Ineffectual postSpecial. TargetPath='%s' ActionParam=%d"},
    {0x10004, "Incorrect frame number for GoTo. TargetPath='%s' FrameNo=%d"},
    {0x10005, "Incorrect frame number for GoTo in SWF. TargetPath='%s' FrameNo=%d"},
    {0x10006, "Incorrect label for GoTo in SWF. TargetPath='%s' Label='%s'"},
    {0x10007, "Incorrect label for JumpTo in SWF. TargetPath='%s' Label='%s'"},
    {0x10008, "No target object found. TargetPath='%s'"},
    {0x10009, "Target of SendSpecial is not active. TargetPath='%s' ActionParam=%d"},
    {0x1000B, "Request ID of font loading unmatched. FlashShapeAsset=%x ReqId=%d String='%s' CharacterCodeID=%d ExpectedReqId=%d"},
    {0x1000C, "SetBitmapData failed. TargetPath='%s' DataName='%s' ResultCode=%x"},
    {0x1000D, "SetTextData failed. TargetPath='%s' DataName='%s' ResultCode=%x"},
    {0x20001, "Start to load scenario. Name='%s' Version=%d.%d"},
    {0x20002, "Action is compressed in this scenario."},
    {0x20003, "Start to load additional scenario. Name='%s' Version=%d.%d Level=%d"},
    {0x20004, "Start to delete scenario. Name='%s' Level=%d"},
    {0x20005, "Texture has created. Name=%d Width=%d Height=%d"},
    {0x20006, "Texture has deleted. Name=%d"},
    {0x20007, "Engine receipt PostSpecial. TargetPath='%s' ActionParam=%d"},
    {0x20008, "Engine execute PostSpecial. TargetPath='%s' ActionParam=%d"},
    {0x20009, "Engine receipt SendSpecial. TargetPath='%s' ActionParam=%d"},
    {0x2000A, "Engine execute SendSpecial. TargetPath='%s' ActionParam=%d"},
    {0x2000B, "Engine receipt GotoFrame. TargetPath='%s' FrameNo=%d"},
    {0x2000C, "Play2D receipt GotoFrame. TargetPath='%s' FrameNo=%d"},
    {0x2000D, "Engine execute GotoFrame. TargetPath='%s' FrameNo=%d"},
    {0x2000E, "Play2D execute GotoFrame. TargetPath='%s' FrameNo=%d"},
    {0x2000F, "Play2D receipt GotoLabel. TargetPath='%s' Label='%s'"},
    {0x20010, "Play2D execute GotoLabel. TargetPath='%s' Label='%s'"},
    {0x20011, "Engine receipt Play. TargetPath='%s'"},
    {0x20012, "Engine execute Play. TargetPath='%s'"},
    {0x20013, "Engine receipt Stop. TargetPath='%s'"},
    {0x20014, "Engine execute Stop. TargetPath='%s'"},
    {0x20015, "Engine receipt FsCommand. Command='%s' Arg='%s' SenderPath='%s'"},
    {0x20016, "Engine execute FsCommand. Command='%s' Arg='%s' SenderPath='%s'"},
    {0x20017, "Play2D receipt JumpToLabel. TargetPath='%s' Label='%s'"},
    {0x20018, "Play2D execute JumpToLabel. TargetPath='%s' Label='%s' FrameNo=%d"},
    {0x20019, "Engine detected mouseDown on button. QvButton=%x State=%d"},
    {0x2001A, "Play2D detected mouseDown on button. FlashDisplayListObj=%x State=%d"},
    {0x2001B, "Engine detected mouseUp on button. QvButton=%x State=%d"},
    {0x2001C, "Play2D detected mouseUp on button. FlashDisplayListObj=%x State=%d"},
    {0x2001D, "Font load started. FlashShapeAsset=%x ReqId=%d String='%s' CharacterCodeID=%d ExpectedReqId=%d"},
    {0x2001E, "Font load finished. FlashShapeAsset=%x ReqId=%d String='%s' CharacterCodeID=%d ExpectedReqId=%d"},
    {0x2001F, "End of load scenario. Name='%s' Version=%d.%d"},
    {0x20020, "End of load additional scenario. Name='%s' Version=%d.%d Level=%d"},
    {0x20021, "End of delete scenario. Name='%s' Level=%d"},
    {0x20022, "Engine finished PostSpecial. TargetPath='%s' ActionParam=%d"},
    {0x20023, "Engine finished SendSpecial. TargetPath='%s' ActionParam=%d"},
    {0x20024, "Engine finished GotoFrame. TargetPath='%s' FrameNo=%d"},
    {0x20025, "Play2D finished GotoFrame. TargetPath='%s' FrameNo=%d"},
    {0x20026, "Play2D finished GotoLabel. TargetPath='%s' Label='%s'"},
    {0x20027, "Engine finished Play. TargetPath='%s'"},
    {0x20028, "Engine finished Stop. TargetPath='%s'"},
    {0x20029, "Engine finished FsCommand. Command='%s' Arg='%s' SenderPath='%s'"},
    {0x2002A, "Play2D finished JumpToLabel. TargetPath='%s' Label='%s' FrameNo=%d"},
    {0x2002B, "Engine receipt FsCommand2. %s SenderPath='%s'"},
    {0x2002C, "Engine execute FsCommand2. %s SenderPath='%s'"},
    {0x2002D, "Engine finished FsCommand2. %s SenderPath='%s'"},
    {0x30001, "Debug log = '%s'"},
};

// Shared by qvFormatMessage calls: the returned text lasts until the next one.
char s_message_text[512];

}  // namespace

const char* qvFormatMessage(const QvDiagRecord* record) {
    s_message_text[0] = 0;
    if (record == nullptr) return s_message_text;
    const char* text = nullptr;
    for (const Catalogue& c : s_catalogue)
        if (c.id == record->id) text = c.text;
    if (text == nullptr) {
        std::snprintf(s_message_text, sizeof s_message_text, "Unknown error ID :0x%08x", record->id);
        return s_message_text;
    }
    size_t used = 0;
    int arg = 0;
    for (const char* p = text; *p != 0 && used + 1 < sizeof s_message_text;) {
        if (p[0] == '%' && (p[1] == 'd' || p[1] == 'x' || p[1] == 's')) {
            // Placeholders take the parameters in order; any past the fifth reads as 0.
            uintptr_t v = arg < 5 ? record->param[arg] : 0;
            ++arg;
            char field[256];
            if (p[1] == 's') {
                // For %s the parameter carries the address of a string, which must still be valid
                // now. One string contributes at most 255 characters.
                const char* s = reinterpret_cast<const char*>(v);
                std::snprintf(field, sizeof field, "%s", s != nullptr ? s : "[NULL]");
            } else {
                std::snprintf(field, sizeof field, p[1] == 'd' ? "%d" : "%x", static_cast<uint32_t>(v));
            }
            size_t n = std::strlen(field);
            // Cuts the field so that the zero still fits: with 500 used and 20 to add, 11 are
            // copied.
            if (used + n >= sizeof s_message_text) n = sizeof s_message_text - used - 1;
            std::memcpy(s_message_text + used, field, n);
            used += n;
            p += 2;
        } else {
            s_message_text[used++] = *p++;
        }
    }
    s_message_text[used] = 0;
    return s_message_text;
}

void qvPrintMessage(const QvDiagRecord* record) {
    qvDebugPrint(qvFormatMessage(record));
    qvDebugPrint("\n");
}

// ---- interpolators ---------------------------------------------------------------------------------

void QvTimer_start(QvTimer* t, uint32_t duration, int32_t loop) {
    // A duration of 0 becomes 1, as the step is found by dividing by it.
    t->duration = duration != 0 ? duration : 1;
    // Progress per millisecond in 16.16, rounded down. For 300 ms it is 218, so 300 ms bring
    // 65400, just short of the end at 65536.
    t->step = 0x10000u / t->duration;
    t->loop = loop;
    t->finished = 0;
    t->progress = 0;
    t->last = QvClock_now();
}

// Adds the time since the previous call to the stored progress, so the timer moves only when
// asked. Once finished, it keeps returning the end value.
int32_t QvTimer_progress(QvTimer* t) {
    uint32_t now = QvClock_now();
    if (t->finished) return t->progress;
    // At most one duration counts per call. Progress therefore stays within two rounds, and taking
    // off one round is enough for a loop after a long pause.
    if (now - t->last > t->duration) t->last = now - t->duration;
    uint64_t progress = static_cast<uint64_t>(static_cast<uint32_t>(t->progress)) + static_cast<uint64_t>(t->step) * (now - t->last);
    // Reaching 0x10000 exactly does not finish the timer yet; the next step past it does.
    if (progress > 0x10000u) {
        if (t->loop) {
            progress -= 0x10000u;
        } else {
            progress = 0x10000u;
            t->finished = 1;
        }
    }
    t->progress = static_cast<int32_t>(progress);
    t->last = now;
    return t->progress;
}

// Reports what the last QvTimer_progress found and does not look at the clock.
int32_t QvTimer_isFinished(const QvTimer* t) { return t->finished; }

// A t above 1.0 is refused with *out untouched; a negative t is not refused and extends the line
// backwards.
int32_t qvLerp(int32_t a, int32_t b, int32_t t, int32_t* out) {
    if (t > UGL_ONE) return QV_ERR_FAILED;
    *out = a + mulx(b - a, t);
    return 0;
}

int32_t qvLerpVec3(const int32_t a[3], const int32_t b[3], int32_t t, int32_t out[3]) {
    // Checked once before the loop, so a refused t leaves the whole vector unwritten.
    if (t > UGL_ONE) return QV_ERR_FAILED;
    for (int i = 0; i < 3; ++i) out[i] = a[i] + mulx(b[i] - a[i], t);
    return 0;
}

int32_t qvEaseInOut(int32_t t) {
    // (sin(180 t - 90) + 1) / 2, the sum halved toward 0.
    int32_t sum = sinx(mulx(UGL_DEG180, t) - UGL_DEG90) + UGL_ONE;
    return sum / 2;
}

int32_t qvEaseCurve(int32_t t) {
    if (t < 0) return 0;
    int32_t t2 = mulx(t, t), t3 = mulx(t2, t);
    // A cubic with 16.16 coefficients. At t = 0 it starts at 2601, about 0.04, and not at 0; at t
    // = 1.0 the terms add up to 71094, which the limit below cuts to 1.0.
    int32_t v = mulx(144947, t3) - mulx(312436, t2) + mulx(235982, t) + 2601;
    return v > UGL_ONE ? UGL_ONE : v;
}

void QvVec3Tween_start(QvVec3Tween* tw, const int32_t from[3], const int32_t to[3], uint32_t duration, int32_t loop) {
    tw->kind = 0;
    std::memcpy(tw->from, from, sizeof tw->from);
    std::memcpy(tw->to, to, sizeof tw->to);
    tw->segment = 0;
    tw->amplitude = 0;
    QvTimer_start(&tw->timer, duration, loop);
}

void QvVec3Tween_startStepped(QvVec3Tween* tw, const int32_t from[3], const int32_t to[3], uint32_t duration, int32_t loop,
                          int32_t segment, int32_t amplitude) {
    // The plain start sets kind 0 and clears the step values, so they must be filled in after it.
    QvVec3Tween_start(tw, from, to, duration, loop);
    tw->kind = 1;
    tw->segment = segment;
    tw->amplitude = amplitude;
}

namespace {

// Bends progress p into straight pieces. The first is s long and rises by a; each later one takes
// the share s of the remaining length and a of the remaining height. With s = 0.5, a = 0.75 and p
// = 0.75, the first piece gives 0.75 and the second adds 0.1875, so 0.9375 is returned.
int32_t stepped(int32_t s, int32_t a, int32_t p) {
    // Without a length or a height there are no pieces, and progress stays linear.
    if (s == 0 || a == 0) return p;
    int32_t d = s, sum = 0, e = a, total = 0;
    int guard = 0;
    // Later pieces get ever shorter, so the count is capped at 64 to bound the work of one call.
    while (d < p && guard++ < 64) {
        int32_t next = mulx(UGL_ONE - total - d, s);
        sum += e;
        p -= d;
        if (next == 0) return sum;
        if (next < 0) {
            d = next;
            break;
        }
        e = mulx(UGL_ONE - sum, a);
        total += d;
        d = next;
    }
    // What is left of p lies inside the current piece and is scaled by its slope e / d.
    return d != 0 ? sum + mulx(divx(e, d), p) : sum;
}

// The timer's progress as the tween's kind shapes it, at most 1.0.
int32_t tween_progress(QvTimer* timer, int32_t kind, int32_t segment, int32_t amplitude) {
    int32_t t = QvTimer_progress(timer);
    if (kind == 1) t = stepped(segment, amplitude, t);
    // Stepping can overshoot 1.0, which qvLerp would refuse, so the value is capped here.
    return t > UGL_ONE ? UGL_ONE : t;
}

}  // namespace

int32_t QvVec3Tween_value(QvVec3Tween* tw, int32_t out[3]) {
    // The timer is read once for all three components, as each reading moves it on and they must
    // share one moment.
    int32_t t = tween_progress(&tw->timer, tw->kind, tw->segment, tw->amplitude);
    for (int i = 0; i < 3; ++i)
        if (qvLerp(tw->from[i], tw->to[i], t, &out[i]) != 0) return QV_ERR_FAILED;
    return 0;
}

// Changes only through QvVec3Tween_value: a tween whose value is not read does not finish.
int32_t QvVec3Tween_isFinished(const QvVec3Tween* tw) { return tw->timer.finished; }

void QvScalarTween_start(QvScalarTween* tw, int32_t from, int32_t to, uint32_t duration, int32_t loop) {
    *tw = QvScalarTween{0, from, to, 0, 0, {}};
    QvTimer_start(&tw->timer, duration, loop);
}

void QvScalarTween_startStepped(QvScalarTween* tw, int32_t from, int32_t to, uint32_t duration, int32_t loop,
                                int32_t segment, int32_t amplitude) {
    QvScalarTween_start(tw, from, to, duration, loop);
    tw->kind = 1;
    tw->segment = segment;
    tw->amplitude = amplitude;
}

int32_t QvScalarTween_value(QvScalarTween* tw, int32_t* out) {
    // Checked first, so a call without a destination does not advance the timer.
    if (out == nullptr) return QV_ERR_FAILED;
    return qvLerp(tw->from, tw->to, tween_progress(&tw->timer, tw->kind, tw->segment, tw->amplitude), out) != 0
               ? QV_ERR_FAILED
               : 0;
}

int32_t QvScalarTween_isFinished(const QvScalarTween* tw) { return tw->timer.finished; }
