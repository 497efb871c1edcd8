// Media detection: the table-driven front end (device table, detection rows, state records,
// the worker thread, client callbacks) and the in/out detection of the card opening: the
// GPIO observer that debounces the detect lines, the status word with its removal count, the
// notices to the slot mount layers and the card glue, and the rejects of a card that went.
//
// Threads: clients call start, stop and status; one worker (SCHED_FIFO 27) waits for
// published changes and runs the notices and the client callbacks; one observer (SCHED_FIFO
// 90) samples the detect lines every 50 milliseconds. The published levels and the change
// counter are guarded by the device's mutex; the status words and run states are atomics
// written by the worker and by start and stop.
#include <fcntl.h>
#include <sys/mman.h>

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "fs/mediamount/mediamount.h"
#include "fs/mediamount/mediamount_slot.h"
#include "platform/hw/hw.h"
#include "platform/posix/posix.h"
#include "platform/sys/sys.h"

const char g_MediaDetectVersion[] = "$version: 0104 $";

// Configures the three detect pins (pin control and GPIO mode 5); 0, or -1 when a device
// cannot be opened.
int32_t MediaDetect_InitExtInfo();

namespace {

// ---- constants ------------------------------------------------------------------------------------

constexpr int32_t kCategoryMask = 0xFF00;
constexpr int32_t kTypeVx = 0x100;
constexpr int32_t kTypeHard = 0x500;
constexpr int32_t kTypeVxm = 0x600;
constexpr int32_t kTypeMmca = 0x901;
constexpr int32_t kTypeMmcb = 0x902;
constexpr int32_t kEndType = 0xFFFF;
constexpr size_t kNameChars = 20;

constexpr uint32_t kGpioPhys = 0x7A400000;
constexpr uint32_t kGpioInputOffset = 0x304;
constexpr uint32_t kPinControl1 = 0x7A4102E8;
constexpr uint32_t kPinControl2 = 0x7A4102F4;
constexpr uint32_t kLine0Bit = 0x400000;   // bit 22
constexpr uint32_t kLine1Bit = 0x200000;   // bit 21
constexpr uint32_t kLine2Bit = 0x100000;   // bit 20
constexpr uint32_t kVxLineBit = 0x8000000;  // bit 27
constexpr int64_t kSampleNs = 50 * 1000000ll;
constexpr int32_t kDetectPort = 3;
constexpr uint8_t kDetectPins[3] = {22, 21, 20};
constexpr uint32_t kDetectPinValues[3] = {4, 2, 1};
constexpr int32_t kDetectPinMode = 5;

constexpr unsigned long kVxdReject = 0x80047601;
constexpr unsigned long kMmcdReject = 245;

constexpr int32_t kNotifyStart = 0;
constexpr int32_t kNotifyPeriodic = 1;

// Trace bits of the debug flags.
constexpr int32_t kTraceFront = 0x1;
constexpr int32_t kTraceWorker = 0x2;
constexpr int32_t kTraceInOut = 0x10;
constexpr int32_t kTraceInOutDetail = 0x20;
constexpr int32_t kTraceFake = 0x40;

// Log events of area 6.
constexpr uint8_t kEvStart = 1;
constexpr uint8_t kEvStop = 2;
constexpr uint8_t kEvBeforeCallback = 5;
constexpr uint8_t kEvAfterCallback = 6;
constexpr uint8_t kEvStopDone = 9;

void md_trace(uint32_t bit, const char* format, ...) __attribute__((format(printf, 2, 3)));
void md_trace(uint32_t bit, const char* format, ...) {
    va_list args;
    va_start(args, format);
    mediamount_VTraceIf((MediaDetect_GetDebugFlag() & bit) != 0, "[MediaDetect]", format, args);
    va_end(args);
}

// Failures are always said.
void say(const char* format, ...) __attribute__((format(printf, 1, 2)));
void say(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vprintf(format, args);
    va_end(args);
}

// ---- records ------------------------------------------------------------------------------------------

struct MD_MediaInfo;
struct MD_InOutDevice;

// What the front end keeps for one slot. `status` is what calls return; `last_callback_status` is
// what the client last knew. A callback is due when the two differ and a card is or was present.
struct MediaDetectState {
    std::atomic<int32_t> thread_created{0};
    std::atomic<int32_t> started{0};
    std::atomic<int32_t> status{0};
    std::atomic<int32_t> last_callback_status{0};
    std::atomic<int32_t> code{0};
    // Written by the first lookup that finds the record empty and kept until MediaDetect_End; the
    // in/out layer finds the media info by this name.
    char device[kNameChars + 1] = {};
    std::atomic<MD_MediaInfo*> media{nullptr};
    // Points to the callback slot, not to the function, so a callback stored later in the same
    // slot takes effect without touching this record. Null when start was given no callback.
    std::atomic<std::atomic<MediaDetectCallBack>*> slot{nullptr};
};

struct MediaDetectInfo {
    int32_t category;
    int32_t type;
    MediaDetectState* state;
    void (*start)(MediaDetectState*);
    void (*stop)(MediaDetectState*);
    void (*get_status)(MediaDetectState*);
    int32_t (*check)(MediaDetectState*);
    int32_t (*worker)(MediaDetectState*);
    void (*completion)(MediaDetectState*);
    // Operations of a row without a state record (no populated row has them).
    int32_t (*start_stateless)(const char*);
    int32_t (*stop_stateless)(const char*);
    int32_t (*status_stateless)(const char*);
    int32_t (*check_stateless)(const char*);
};

// A counting semaphore on the platform's waits.
struct CountSem {
    sys::Mutex mutex;
    sys::CondVar cond;
    int32_t count = 0;
    // The count changes under the mutex, so a post cannot slip between a waiter's test of the
    // count and its sleep. Posts made while nobody waits are kept in the count.
    void post() {
        mutex.lock();
        ++count;
        cond.signal();
        mutex.unlock();
    }
    void wait() {
        mutex.lock();
        while (count == 0) cond.wait(mutex);
        --count;
        mutex.unlock();
    }
};

// One detect circuit shared by both card types. Bit 0 of `status` means a card is present and the
// upper byte counts removals and exchanges; `ext` tells which card type the lines show.
struct MD_InOutDevice {
    MD_InOutDevice(int32_t (*i)(MD_InOutDevice*), int32_t (*g)(MD_InOutDevice*), int32_t (*p)(MD_InOutDevice*))
        : init(i), get_current(g), set_pok(p) {}
    int32_t (*init)(MD_InOutDevice*);
    int32_t (*get_current)(MD_InOutDevice*);
    int32_t (*set_pok)(MD_InOutDevice*);
    int32_t kind = 0;
    MD_MediaInfo* media[2] = {nullptr, nullptr};
    std::atomic<int32_t> initialized{0};
    std::atomic<int32_t> status{0};
    std::atomic<int32_t> ext{0};
    std::atomic<int32_t> device_initialized{0};
    CountSem published;
    sys::Mutex mutex;                 // guards levels and counter
    // The -1 values stand for not sampled yet. They match no row of the ext table and differ from
    // every real sample, so the first stable sample is published.
    int32_t levels[3] = {-1, -1, -1};
    int32_t counter = 0;
    int32_t last_counter_seen = 0;    // the worker's
    bool observer_started = false;    // under `mutex`
};

// One card type on the shared circuit. `own_ext` is the ext value that means this card, and notify
// clears the present bit when the circuit shows another.
struct MD_MediaInfo {
    MD_MediaInfo(const char* d, MD_InOutDevice* i, uint8_t id, void (*n)(MD_MediaInfo*, int32_t), int32_t e)
        : device(d), io(i), log_id(id), notice(n), own_ext(e) {}
    const char* device;
    MD_InOutDevice* io;
    uint8_t log_id;
    void (*notice)(MD_MediaInfo*, int32_t status);
    int32_t own_ext;
    std::atomic<int32_t> run_state{0};
    std::atomic<int32_t> last_log_event{0};
    std::atomic<int32_t> last{0};
    std::atomic<int32_t> current{0};
    std::atomic<MediaDetectState*> record{nullptr};
};

// ---- operations (declared ahead for the tables) ----------------------------------------------------

void start_inout(MediaDetectState* st);
void stop_inout(MediaDetectState* st);
void status_inout(MediaDetectState* st);
int32_t check_inout(MediaDetectState* st);
int32_t worker_inout(MediaDetectState* st);
void completion_inout(MediaDetectState* st);
int32_t gpio_init(MD_InOutDevice* dev);
int32_t gpio_get_current(MD_InOutDevice* dev);
int32_t gpio_set_pok(MD_InOutDevice*) { return 0; }
void notice_vx(MD_MediaInfo* m, int32_t status);
void notice_mmc(MD_MediaInfo* m, int32_t status);

// ---- tables -------------------------------------------------------------------------------------------

struct DeviceRow {
    const char* name;
    int32_t type;
};
const DeviceRow mediaDetect_device_table[] = {
    {"/dev/vx", kTypeVx}, {"/dev/hard", kTypeHard}, {"/dev/vxm", kTypeVxm}, {"/dev/mmca", kTypeMmca}, {nullptr, kEndType},
};

MediaDetectState s_state_vx;
MediaDetectState s_state_mmca;
MediaDetectState s_state_mmcb;

const MediaDetectInfo s_detect_rows[] = {
    {MD_CODE_INOUT, kTypeVx, &s_state_vx, start_inout, stop_inout, status_inout, check_inout, worker_inout,
     completion_inout, nullptr, nullptr, nullptr, nullptr},
    {MD_CODE_INOUT, kTypeVxm, &s_state_vx, start_inout, stop_inout, status_inout, check_inout, worker_inout,
     completion_inout, nullptr, nullptr, nullptr, nullptr},
    {MD_CODE_INOUT, kTypeMmca, &s_state_mmca, start_inout, stop_inout, status_inout, check_inout, worker_inout,
     completion_inout, nullptr, nullptr, nullptr, nullptr},
    {MD_CODE_INOUT, kTypeMmcb, &s_state_mmcb, start_inout, stop_inout, status_inout, check_inout, worker_inout,
     completion_inout, nullptr, nullptr, nullptr, nullptr},
    {-1, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
};

std::atomic<MediaDetectCallBack> s_slot_a{nullptr}, s_slot_b{nullptr}, s_slot_c{nullptr};

struct CallBackRow {
    int32_t code;
    const char* device;
    std::atomic<MediaDetectCallBack>* slot;
};
const CallBackRow MediaDetectCallBackInfo[] = {
    {0x101, "/dev/vx", &s_slot_a}, {0x101, "/dev/vxm", &s_slot_a}, {0x101, "/dev/mmca", &s_slot_b},
    {0x101, "/dev/mmcb", &s_slot_c}, {-1, nullptr, nullptr},
};

MD_InOutDevice s_inout{gpio_init, gpio_get_current, gpio_set_pok};
MD_MediaInfo s_media_vx{"/dev/vx", &s_inout, 0, notice_vx, 1};
MD_MediaInfo s_media_mmca{"/dev/mmca", &s_inout, 3, notice_mmc, 2};

struct MediaInfoRow {
    const char* device;
    MD_MediaInfo* info;
};
const MediaInfoRow s_media_table[] = {{"/dev/vx", &s_media_vx}, {"/dev/mmca", &s_media_mmca}, {nullptr, nullptr}};

// Ext table: levels of lines 0, 1, 2 -> ext value.
struct ExtRow {
    int32_t line[3];
    int32_t ext;
};
const ExtRow s_ext_table[] = {{{0, 1, 0}, 2}, {{0, 1, 1}, 2}, {{1, 0, 1}, 1}, {{1, 1, 1}, 0}};

// ---- log ----------------------------------------------------------------------------------------------

void detect_put_log(MD_MediaInfo* m, uint8_t event, int32_t status, int32_t detail) {
    // The low four bits of byte 0 hold the event and the high four the medium; the two words
    // follow with the low byte first. Event 5 of medium 3 with detail 0 and status 0x0101 gives 35
    // 00 00 01 01 in hex.
    uint8_t rec[5] = {uint8_t((event & 0x0F) | (m->log_id << 4)), uint8_t(detail), uint8_t(detail >> 8), uint8_t(status),
                      uint8_t(status >> 8)};
    m->last_log_event.store(event);
    MediaMountLog_Put(MML_AREA_DETECT, rec, sizeof rec);
}

// ---- front end ------------------------------------------------------------------------------------------

const MediaDetectInfo* search_info(const char* device, int32_t code) {
    const DeviceRow* dev = nullptr;
    for (const DeviceRow* r = mediaDetect_device_table; device && r->name; ++r)
        if (std::strcmp(r->name, device) == 0) {
            dev = r;
            break;
        }
    if (dev == nullptr) {
        say("MediaDetectCommon_CheckDevice device_name error(%s)\n", device ? device : "");
        say("MediaDetectCommon_SearchInfo: Not support device %s\n", device ? device : "");
        return nullptr;
    }
    for (const MediaDetectInfo* row = s_detect_rows; row->category != -1; ++row) {
        // The low byte of the code names the operation and plays no part in the search: 0x202 and
        // 0x203 both look for category 0x200.
        if (row->category != (code & kCategoryMask) || row->type != dev->type) continue;
        if (row->state && row->state->device[0] == '\0') {
            std::strncpy(row->state->device, device, kNameChars);
            row->state->device[kNameChars] = '\0';
        }
        return row;
    }
    say("MediaDetectCommon_SearchInfo: Param error(device = %s, type = %d, mode = %d)\n", device, int(dev->type), int(code));
    return nullptr;
}

void* worker_entry(void* arg) {
    const MediaDetectInfo* row = static_cast<const MediaDetectInfo*>(arg);
    if (row->state == nullptr || row->worker == nullptr || row->completion == nullptr) {
        say("MediaDetectCommon_Worker parameter error(%p,%p,%p).\n", static_cast<void*>(row->state),
            reinterpret_cast<void*>(row->worker), reinterpret_cast<void*>(row->completion));
        return nullptr;
    }
    for (;;) {
        int32_t r = row->worker(row->state);
        md_trace(kTraceWorker, "MediaDetectCommon_Worker: worker %d, started %d\n", int(r), int(row->state->started.load()));
        // A change seen while the client is stopped ends here without a callback. The loop has no
        // exit, so the thread outlives each stop and serves the next start.
        if (r == 1 && row->state->started.load() == 1) row->completion(row->state);
    }
    return nullptr;
}

void create_worker(const MediaDetectInfo* row) {
    sys::ThreadAttr attr;
    attr.policy = sys::Policy::Fifo;
    attr.priority = 27;
    attr.explicit_sched = true;
    attr.name = "mediadetect";
    sys::ThreadHandle h = nullptr;
    int e = sys::thread_create(&h, attr, worker_entry, const_cast<MediaDetectInfo*>(row));
    if (e != 0) say("MediaDetect_CreateWorkerThread: pthread_create Error(errno = %d)\n", e);
}

void deliver(MediaDetectState* st, int32_t status) {
    std::atomic<MediaDetectCallBack>* slot = st->slot.load();
    // The pointer is loaded once, so the value tested is the value called even if another thread
    // changes the slot. The callback runs on the worker with no lock held, so a slow one delays
    // later notices.
    MediaDetectCallBack cb = slot ? slot->load() : nullptr;
    if (cb == nullptr) {
        md_trace(kTraceWorker, "MediaDetect_CallBack: disable callback\n");
        return;
    }
    cb(st->device, uint16_t(status));
}

// ---- in/out layer -------------------------------------------------------------------------------------

MD_MediaInfo* find_media(const char* device) {
    for (const MediaInfoRow* r = s_media_table; r->device; ++r)
        if (std::strcmp(r->device, device) == 0) return r->info;
    return nullptr;
}

// The record's media info, resolved by its device name and then kept.
MD_MediaInfo* media_of(MediaDetectState* st, const char* operation) {
    MD_MediaInfo* m = st->media.load();
    if (m) return m;
    m = find_media(st->device);
    if (m == nullptr) {
        say("%s: Not Found Device Info(%s)\n", operation, st->device);
        return nullptr;
    }
    // The back pointer is set before the forward one, so whoever finds `media` already set can
    // rely on `record`.
    m->record.store(st);
    st->media.store(m);
    return m;
}

MD_MediaInfo* dummy_media(MD_MediaInfo* m) {
    int32_t mode = MediaDetect_GetFakeMode();
    MD_MediaInfo* to = m;
    // These modes exchange the two cards: vx becomes mmca and mmca becomes vx. Every other mode
    // returns the medium given. Start, stop, status, check and completion all go through here, so
    // they agree on the exchange.
    if (mode == 1 || mode == 2 || mode == 5) to = m == &s_media_vx ? &s_media_mmca : &s_media_vx;
    md_trace(kTraceFake, "MD_GetDummyMedia: Mode %c. from %s, to %s\n", mode == 1 ? 'A' : mode == 2 ? 'B' : 'X', m->device,
          to->device);
    return to;
}

// Ext value of the published levels and the change counter.
int32_t get_ext(MD_InOutDevice* dev, int32_t* counter) {
    int32_t levels[3];
    // Levels and counter are copied under one lock so that they belong to the same publication;
    // the table search then works on the copy.
    dev->mutex.lock();
    std::memcpy(levels, dev->levels, sizeof levels);
    if (counter) *counter = dev->counter;
    dev->mutex.unlock();
    int32_t ext = -1;
    for (const ExtRow& row : s_ext_table)
        if (row.line[0] == levels[0] && row.line[1] == levels[1] && row.line[2] == levels[2]) {
            ext = row.ext;
            break;
        }
    // Mode 4 hides the card of ext value 2: the slot then reads as empty.
    if (MediaDetect_GetFakeMode() == 4 && ext == 2) ext = 0;
    return ext;
}

// Applies an ext value to the slot's status word; true when the word changed.
bool update_status(MD_InOutDevice* dev, int32_t ext) {
    // The word goes from 0x0000 to 0x0001 on insertion, 0x0100 on removal and 0x0101 on the next
    // insertion. The count in the upper byte lets a later reader notice a removal even if a card
    // is present again.
    bool present = ext == 1 || ext == 2;
    int32_t status = dev->status.load();
    int32_t next = status;
    if (status & 1) {
        // Adding 0x100 counts the removal and the mask clears the present bit. The mask also cuts
        // the word to 16 bits, so 0xFF01 goes to 0x0000 and the count starts over.
        if (!present) next = (status + 0x100) & 0xFFFE;
        else if (ext != dev->ext.load()) next = (status + 0x100) & 0xFFFF;
    } else if (present) {
        next = status | 1;
    }
    dev->ext.store(ext);
    dev->status.store(next);
    md_trace(kTraceInOutDetail, "MD_GpioUpdateStatus: ext %d, status %04x -> %04x\n", int(ext), unsigned(status), unsigned(next));
    return next != status;
}

// Passes the circuit's state to the media in three ways: a stopped medium hears of a removal at
// most, a start tells the target alone, and a periodic call tells those whose word changed.
// `current` is refreshed for each medium in all three.
void notify(MD_InOutDevice* dev, int32_t kind, MD_MediaInfo* target) {
    for (MD_MediaInfo* m : dev->media) {
        if (m == nullptr) continue;
        int32_t current = dev->status.load();
        // The word is shared, so each medium must filter it. With status 0x0101 and ext 2, vx gets
        // 0x0100 and mmca 0x0101; the count stays visible to both.
        if (m->own_ext != 0 && m->own_ext != dev->ext.load()) current &= ~1;
        m->current.store(current);
        if (!(current & 1)) MediaDetect_ClearPokFlag(m->device);
        if (kind == kNotifyPeriodic && m->run_state.load() != 1) {
            // Stopped (the power going off): the client hears nothing, but a card that left
            // the slot is still rejected, so that the driver ends the transfer it may be
            // waiting in at once instead of at each program's time-out; the next start
            // tells the slot's state again.
            int32_t last = m->last.load();
            // Only a medium that was present is told. `last` then loses its present bit, so the
            // next periodic call does not reject the same card again.
            if (m->notice && (last & 1) && current != last) {
                m->notice(m, current & ~1);
                m->last.store(current & ~1);
            }
            continue;
        }
        if (kind == kNotifyStart && m != target) continue;
        int32_t last = m->last.load();
        if (m->notice) {
            if (kind == kNotifyStart) {
                // A start notice is sent without comparing, so the mount layer and the card glue
                // learn the state even when nothing has moved.
                m->notice(m, current);
            } else if (((current | last) & 1) && current != last) {
                // Present before and now but with another count means the card was exchanged in
                // between. With last 0x0001 and current 0x0101, 0x0100 goes out first, so the
                // layers drop the old card before they see the new one.
                if ((current & 1) && (last & 1)) {
                    m->notice(m, current & ~1);
                    md_trace(kTraceInOut, "InOut_Notify: Send No-Media Notify(%04x).\n", unsigned(current & ~1));
                }
                m->notice(m, current);
                md_trace(kTraceInOut, "InOut_Notify: Send Notify(%04x).\n", unsigned(current));
            }
        }
        m->last.store(current);
    }
}

void start_inout(MediaDetectState* st) {
    MD_MediaInfo* info = media_of(st, "startInOut");
    if (info == nullptr) return;
    MD_InOutDevice* dev = info->io;
    if (dev->kind < 2) {
        MediaDetect_InitExtInfo();
        sys::sleep_ns(1000000);
    }
    int32_t r = dev->init(dev);
    if (r < 0) {
        say("startInOut: InOut Device initialize error(ret = %d). \n", int(r));
        return;
    }
    // One worker serves the whole circuit. When vx has started and mmca follows, the device is
    // already marked, so the mmca record is marked as having a thread and MediaDetectCommon_Start
    // creates none. Two workers would compete for the same posts. The mark on the device is
    // therefore set after this test.
    if (st->thread_created.load() == 0 && dev->device_initialized.load() == 1) {
        md_trace(kTraceInOut, "startInOut: Device already initialized(%s)\n", st->device);
        st->thread_created.store(1);
    }
    dev->device_initialized.store(1);
    MD_MediaInfo* m = dummy_media(info);
    // Runs before `run_state` becomes 1, so on a first start a periodic notify in the meantime
    // still treats the medium as stopped.
    notify(dev, kNotifyStart, m);
    int32_t status = m->current.load();
    st->status.store(status);
    // Start reports the state by its return value; recording the word here keeps completion_inout
    // from calling back with the same word.
    st->last_callback_status.store(status);
    detect_put_log(m, kEvStart, status, 0);
    m->run_state.store(1);
}

void stop_inout(MediaDetectState* st) {
    MD_MediaInfo* info = media_of(st, "stopInOut");
    if (info == nullptr) return;
    MD_InOutDevice* dev = info->io;
    if (dev->initialized.load() == 0) {
        say("stopInOut: Not Initialized device(%s)\n", st->device);
        return;
    }
    MD_MediaInfo* m = dummy_media(info);
    int32_t status = m->current.load();
    bool pok = MediaDetect_GetPokFlag(m->device) == 1;
    // The three branches differ in the log detail, 0 with the flag set and 2 without, and in that
    // a present card with the flag set also refreshes the status that stop returns.
    if (pok && (status & 1)) {
        if (dev->set_pok(dev) == -1) say("stopInOut: Error SetPOK(%s)\n", st->device);
        st->status.store(status);
        detect_put_log(m, kEvStop, status, 0);
        detect_put_log(m, kEvStopDone, status, 0);
    } else if (pok) {
        detect_put_log(m, kEvStop, status, 0);
        detect_put_log(m, kEvStopDone, status, 0);
    } else {
        detect_put_log(m, kEvStop, status, 0);
        detect_put_log(m, kEvStopDone, status, 2);
    }
    m->run_state.store(2);
}

void status_inout(MediaDetectState* st) {
    MD_MediaInfo* info = media_of(st, "getInOutStatus");
    if (info == nullptr) return;
    MD_InOutDevice* dev = info->io;
    // Works out the state from the published levels on the caller's thread instead of waiting for
    // the worker. The start notice that follows goes to this medium even if nothing changed.
    update_status(dev, get_ext(dev, nullptr));
    MD_MediaInfo* m = dummy_media(info);
    notify(dev, kNotifyStart, m);
    st->status.store(m->current.load());
}

int32_t check_inout(MediaDetectState* st) {
    MD_MediaInfo* info = media_of(st, "InOut_check");
    if (info == nullptr) return 0;
    return dummy_media(info)->run_state.load() & 1;
}

int32_t worker_inout(MediaDetectState* st) {
    MD_MediaInfo* info = media_of(st, "InOut_worker");
    if (info == nullptr) {
        // The worker thread calls again at once, so this pause keeps it from spinning at real-time
        // priority.
        sys::sleep_ns(kSampleNs);
        return 0;
    }
    MD_InOutDevice* dev = info->io;
    int32_t r = dev->get_current(dev);
    if (r < 0) {
        say("InOut_worker: GetCurrent Error(%s)\n", st->device);
        return 0;
    }
    if (r > 0) {
        notify(dev, kNotifyPeriodic, nullptr);
        return 1;
    }
    return 0;
}

void completion_inout(MediaDetectState* st) {
    MD_MediaInfo* own = media_of(st, "InOut_completion");
    if (own == nullptr) return;
    // One worker handles the circuit, so both media are examined whichever record it was created
    // for. In an exchanging fake mode the word comes from `info` but the log id and the client
    // belong to the other medium.
    for (MD_MediaInfo* info : own->io->media) {
        if (info == nullptr) continue;
        MD_MediaInfo* m = dummy_media(info);
        MediaDetectState* r = m->record.load();
        if (r == nullptr) continue;
        int32_t a = info->current.load();
        int32_t b = r->last_callback_status.load();
        r->status.store(a);
        // Nothing is due when the client is stopped, when the word is the same, or when no card
        // was or is there. A word going from 0x0100 to 0x0200 means a card came and went unseen,
        // and is not reported.
        if (r->started.load() != 1 || !((a | b) & 1) || a == b) continue;
        // An exchange is told as two calls. With b 0x0001 and a 0x0101 the client gets 0x0100 and
        // then 0x0101.
        if ((a & 1) && (b & 1)) {
            int32_t gone = a & ~1;
            detect_put_log(m, kEvBeforeCallback, gone, 0);
            deliver(r, gone);
            detect_put_log(m, kEvAfterCallback, gone, 0);
            r->last_callback_status.store(gone);
        }
        detect_put_log(m, kEvBeforeCallback, a, 0);
        deliver(r, a);
        detect_put_log(m, kEvAfterCallback, a, 0);
        r->last_callback_status.store(a);
    }
}

// ---- notices and rejects ----------------------------------------------------------------------------------

std::atomic<int> s_vx_reject_fd{-1};
std::atomic<int> s_mmc_reject_fd{-1};

// Opens the node at the first reject and keeps the descriptor for later ones. When two threads
// open together, the exchange lets one store its descriptor; the other closes its own and uses the
// stored one.
int keep_open(std::atomic<int>& slot, const char* node) {
    int fd = slot.load();
    if (fd >= 0) return fd;
    fd = posix::open(node, O_RDWR);
    if (fd < 0) return -1;
    int none = -1;
    if (!slot.compare_exchange_strong(none, fd)) {
        posix::close(fd);
        return slot.load();
    }
    return fd;
}

int32_t reject_vx(const char* device) {
    const char* node = std::strcmp(device, "/dev/vxb") == 0 ? "/dev/vxb-char" : "/dev/vx-char";
    int fd = keep_open(s_vx_reject_fd, node);
    if (fd < 0) {
        say("MD_RejectVX: device open error!(%s)\n", node);
        return -1;
    }
    int32_t result = 0;
    if (posix::ioctl(fd, kVxdReject, &result) != 0) {
        say("MD_RejectVX:  ioctl error!(errno=%d)\n", errno);
        return -1;
    }
    if (result != 0) {
        say("MD_RejectVX: VXD_IOCTL_REJECT NG result:%d:\n", int(result));
        return -1;
    }
    md_trace(kTraceInOutDetail, "MD_RejectVX: VX Reject Success.\n");
    return 0;
}

int32_t reject_mmc(const char* device) {
    const char* node = std::strcmp(device, "/dev/mmcb") == 0 ? "/dev/mmcb-char" : "/dev/mmca-char";
    int fd = keep_open(s_mmc_reject_fd, node);
    if (fd < 0) {
        say("MediaDetectInOut_RejectMMC: device open error!(%s)\n", node);
        return -1;
    }
    int32_t result = 0;
    if (posix::ioctl(fd, kMmcdReject, &result) != 0) {
        say("MediaDetectInOut_RejectMMC:  ioctl error!(errno=%d)\n", errno);
        return -1;
    }
    if (result != 0) {
        say("MediaDetectInOut_RejectMMC: MMCD_IOCTL_REJECT NG result:%d:\n", int(result));
        return -1;
    }
    md_trace(kTraceInOutDetail, "MediaDetectInOut_RejectMMC: MMCD Reject Success(%s).\n", device);
    return 0;
}

// The flags are set to absent before the reject. The reject ends a transfer that may be waiting,
// and the thread it releases must already find the card gone.
void notice_vx(MD_MediaInfo* m, int32_t status) {
    int32_t present = status & 1;
    MediaMountVX_SetMediaExist(m->device, present);
    fsysDep_SetMediaExistVX(m->device, present);
    if (!present) reject_vx(m->device);
}

void notice_mmc(MD_MediaInfo* m, int32_t status) {
    int32_t present = status & 1;
    MediaMountMMCP_SetMediaExist(m->device, present);
    fsysDepMmcp_SetMediaExist(m->device, present);
    if (!present) reject_mmc(m->device);
}

// ---- GPIO observation ---------------------------------------------------------------------------------------

void publish(MD_InOutDevice* dev, const int32_t levels[3]) {
    // Levels and counter change together under the mutex. The post comes after the unlock, so the
    // woken worker does not run into a lock still held here.
    dev->mutex.lock();
    std::memcpy(dev->levels, levels, sizeof dev->levels);
    ++dev->counter;
    dev->mutex.unlock();
    dev->published.post();
}

bool differs(MD_InOutDevice* dev, const int32_t levels[3], bool line1_only) {
    dev->mutex.lock();
    bool d = line1_only ? dev->levels[1] != levels[1] : std::memcmp(dev->levels, levels, sizeof dev->levels) != 0;
    dev->mutex.unlock();
    return d;
}

// Samples the input word every 50 milliseconds; a sample counts when it equals the one
// before (stable over 50 milliseconds). `vx_only` watches bit 27 alone as line 1.
void observe(MD_InOutDevice* dev, bool vx_only) {
    const char* name = vx_only ? "MD_GpioObserveVX" : "MD_GpioObserve";
    int fd = posix::open("/dev/mem", O_RDONLY | O_SYNC);
    if (fd < 0) {
        say("%s: open(/dev/mem) Error.(errno = %d)\n", name, errno);
        return;
    }
    void* page = posix::mmap(nullptr, MEDIAMOUNT_PAGE, PROT_READ, MAP_SHARED, fd, static_cast<off_t>(kGpioPhys));
    if (page == MAP_FAILED || page == nullptr) {
        say("%s: mmap Error.(errno = %d)\n", name, errno);
        posix::close(fd);
        return;
    }
    const volatile uint8_t* input = static_cast<const volatile uint8_t*>(page) + kGpioInputOffset;
    auto levels_of = [vx_only](uint32_t word, int32_t out[3]) {
        if (vx_only) {
            out[0] = 1;
            out[1] = (word & kVxLineBit) ? 1 : 0;
            out[2] = 1;
        } else {
            out[0] = (word & kLine0Bit) ? 1 : 0;
            out[1] = (word & kLine1Bit) ? 1 : 0;
            out[2] = (word & kLine2Bit) ? 1 : 0;
        }
    };
    // Other pins share the word; without the mask their changes would make a steady detect line
    // look unstable.
    uint32_t mask = vx_only ? kVxLineBit : (kLine0Bit | kLine1Bit | kLine2Bit);
    uint32_t previous = hw::rd32(input) & mask;
    for (;;) {
        sys::sleep_ns(kSampleNs);
        uint32_t sample = hw::rd32(input) & mask;
        // With the samples A, B, B the change is published at the third, so a level seen in one
        // sample alone is dropped. The test with differs keeps a steady level from being published
        // again every 50 milliseconds.
        if (sample == previous) {
            int32_t levels[3];
            levels_of(sample, levels);
            if (differs(dev, levels, vx_only)) publish(dev, levels);
        }
        previous = sample;
    }
}

void* observer_entry(void* arg) {
    MD_InOutDevice* dev = static_cast<MD_InOutDevice*>(arg);
    dev->mutex.lock();
    for (int32_t& l : dev->levels) l = -1;
    dev->counter = 0;
    dev->mutex.unlock();
    // Read once, as the thread starts: changing the mode later does not change which bits are
    // watched. Modes 0 and 1 watch bit 27 alone, the others the three lines.
    int32_t mode = MediaDetect_GetFakeMode();
    observe(dev, mode == 0 || mode == 1);
    return nullptr;
}

int32_t gpio_init(MD_InOutDevice* dev) {
    dev->mutex.lock();
    bool first = !dev->observer_started;
    dev->observer_started = true;
    dev->mutex.unlock();
    if (first) {
        sys::ThreadAttr attr;
        attr.policy = sys::Policy::Fifo;
        attr.priority = 90;
        attr.explicit_sched = true;
        attr.name = "gpioobserve";
        sys::ThreadHandle h = nullptr;
        int e = sys::thread_create(&h, attr, observer_entry, dev);
        if (e != 0) {
            say("MD_GpioInit: pthread_create Error.(errno = %d)\n", e);
            dev->mutex.lock();
            // Gives the claim back so that a later start can try again.
            dev->observer_started = false;
            dev->mutex.unlock();
            return -1;
        }
        // Waits for the observer's first publication, 50 milliseconds away at the least, so
        // get_ext reads real levels rather than -1. This uses up the post.
        dev->published.wait();
    }
    int32_t counter = 0;
    int32_t ext = get_ext(dev, &counter);
    dev->mutex.lock();
    // The start tells the client this state itself, so it is marked as seen and the worker waits
    // for the next publication.
    if (first) dev->last_counter_seen = counter;
    dev->mutex.unlock();
    update_status(dev, ext);
    dev->initialized.store(1);
    return 0;
}

int32_t gpio_get_current(MD_InOutDevice* dev) {
    for (;;) {
        dev->published.wait();
        int32_t counter = 0;
        int32_t ext = get_ext(dev, &counter);
        dev->mutex.lock();
        // Posts can outnumber what is left to read. If two publications arrive before the first
        // wake-up, that one reads the newest counter; the second wake-up finds the same number and
        // goes back to waiting.
        bool seen = counter == dev->last_counter_seen;
        dev->last_counter_seen = counter;
        dev->mutex.unlock();
        if (seen) continue;
        // A publication need not change the word: lines at 0, 1, 0 and at 0, 1, 1 both mean ext 2,
        // so between them the word stays and the wait goes on.
        if (update_status(dev, ext)) return 1;
    }
}

struct InOutSetup {
    // The media name the device in their initialisers and the device needs them back, so this
    // object fills in the second half. It must stay below them in the file, since statics are
    // constructed in order of definition.
    InOutSetup() {
        s_inout.media[0] = &s_media_vx;
        s_inout.media[1] = &s_media_mmca;
    }
};
InOutSetup s_setup;

std::atomic<bool> s_version_registered{false};

}  // namespace

// ---- detect pins ---------------------------------------------------------------------------------------------

int32_t MediaDetect_InitExtInfo() {
    int gpio = posix::open("/dev/gpio", O_RDWR);
    int mem = posix::open("/dev/mem", O_RDWR | O_SYNC);
    if (gpio < 0 || mem < 0) {
        if (gpio >= 0) posix::close(gpio);
        if (mem >= 0) posix::close(mem);
        return -1;
    }
    // A pin that fails is reported and the loop goes on, so the result is 0 once both nodes are
    // open, whatever happened to the pins.
    for (int i = 0; i < 3; ++i) {
        if (!MediaMount_Write32(mem, kPinControl1, kDetectPinValues[i]) ||
            !MediaMount_Write32(mem, kPinControl2, kDetectPinValues[i]))
            say("mmap error\n");
        MediaGpioPin pin{0, kDetectPort, kDetectPins[i], 0};
        if (MediaGpio_Open(gpio, pin) != 0) {
            say("MD_InitExtInfo: GPIO Open Error at %d.(errno = %d)\n", i, errno);
            continue;
        }
        if (MediaGpio_SetMode(gpio, pin, kDetectPinMode) != 0)
            say("MD_InitExtInfo: GPIO SetMode Error at %d.(errno = %d)\n", i, errno);
        if (MediaGpio_Close(gpio, pin) != 0) say("MD_InitExtInfo: GPIO Close Error at %d.(errno = %d)\n", i, errno);
    }
    posix::close(mem);
    posix::close(gpio);
    return 0;
}

// ---- front end -------------------------------------------------------------------------------------------------

std::atomic<MediaDetectCallBack>* MediaDetectCommon_SearchCallBackInfo(int32_t code, const char* device) {
    // The whole code must match here, operation included, unlike in search_info. A start of
    // another kind finds no slot and runs without a callback.
    for (const CallBackRow* r = MediaDetectCallBackInfo; r->code != -1; ++r)
        if (r->code == code && device && std::strcmp(r->device, device) == 0) return r->slot;
    md_trace(kTraceWorker, "MediaDetectCommon_SearchCallBackInfo Missmatch mode(0x%x), devicename(%s)\n", unsigned(code),
          device ? device : "");
    return nullptr;
}

int32_t MediaDetectCommon_Start(const char* device, int32_t code, std::atomic<MediaDetectCallBack>* slot) {
    md_trace(kTraceFront, "MediaDetectCommon_Start(%s, 0x%x)\n", device ? device : "", unsigned(code));
    if (!s_version_registered.exchange(true)) MediaMountLog_SetVersion(3, g_MediaDetectVersion);
    const MediaDetectInfo* row = search_info(device, code);
    if (row == nullptr) {
        say("MediaDetectCommon_Start param error(device = %s, mode = %d)\n", device ? device : "", int(code));
        return 0;
    }
    MediaDetectState* st = row->state;
    if (st == nullptr) return row->start_stateless ? row->start_stateless(device) : 0;
    st->code.store(code);
    // Stored ahead of `started`, which is what lets the worker deliver to the slot.
    st->slot.store(slot);
    row->start(st);
    // start_inout sets this mark when another record's worker already serves the circuit;
    // otherwise the first start creates the thread and later ones reuse it.
    if (st->thread_created.load() == 0) {
        create_worker(row);
        st->thread_created.store(1);
    }
    st->started.store(1);
    row->get_status(st);
    return st->status.load();
}

int32_t MediaDetectCommon_Stop(const char* device, int32_t code) {
    const MediaDetectInfo* row = search_info(device, code);
    if (row == nullptr) {
        say("MediaDetectCommon_Stop param error(device = %s, mode = %d)\n", device ? device : "", int(code));
        return 0;
    }
    MediaDetectState* st = row->state;
    if (st == nullptr) return row->stop_stateless ? row->stop_stateless(device) : 0;
    row->stop(st);
    int32_t status = st->status.load();
    st->started.store(0);
    return status;
}

int32_t MediaDetectCommon_GetStatus(const char* device, int32_t code) {
    const MediaDetectInfo* row = search_info(device, code);
    if (row == nullptr) {
        say("MediaDetectCommon_GetStatus param error(device = %s, mode = %d)\n", device ? device : "", int(code));
        return 0;
    }
    MediaDetectState* st = row->state;
    if (st == nullptr) return row->status_stateless ? row->status_stateless(device) : 0;
    row->get_status(st);
    return st->status.load();
}

int32_t MediaDetectCommon_Check(const char* device, int32_t code) {
    const MediaDetectInfo* row = search_info(device, code);
    if (row == nullptr) {
        say("MediaDetectCommon_Check param error(device = %s, mode = %d)\n", device ? device : "", int(code));
        return 0;
    }
    MediaDetectState* st = row->state;
    if (st == nullptr) return row->check_stateless ? row->check_stateless(device) : 0;
    return row->check(st);
}

namespace {

int32_t start_kind(const char* device, MediaDetectCallBack callback, int32_t category) {
    int32_t code = category | MD_OP_START;
    // Without a callback the slot pointer is null and deliver drops the call; a callback left in
    // the slot by an earlier start is not used.
    std::atomic<MediaDetectCallBack>* slot = callback ? MediaDetectCommon_SearchCallBackInfo(code, device) : nullptr;
    if (slot) slot->store(callback);
    return MediaDetectCommon_Start(device, code, slot);
}

}  // namespace

int32_t MediaDetect_StartInOutDetect(const char* device, MediaDetectCallBack callback) {
    return start_kind(device, callback, MD_CODE_INOUT);
}
int32_t MediaDetect_StopInOutDetect(const char* device) { return MediaDetectCommon_Stop(device, MD_CODE_INOUT | MD_OP_STOP); }
int32_t MediaDetect_GetInOutDetectStatus(const char* device) {
    return MediaDetectCommon_GetStatus(device, MD_CODE_INOUT | MD_OP_STATUS);
}
int32_t MediaDetect_CheckInOutDetect(const char* device) { return MediaDetectCommon_Check(device, MD_CODE_INOUT | MD_OP_CHECK); }
int32_t MediaDetect_StartKind2(const char* device, MediaDetectCallBack callback) { return start_kind(device, callback, 0x200); }
int32_t MediaDetect_StopKind2(const char* device) { return MediaDetectCommon_Stop(device, 0x202); }
int32_t MediaDetect_GetStatusKind2(const char* device) { return MediaDetectCommon_GetStatus(device, 0x203); }
int32_t MediaDetect_CheckKind2(const char* device) { return MediaDetectCommon_Check(device, 0x204); }
int32_t MediaDetect_StartKind3(const char* device, MediaDetectCallBack callback) { return start_kind(device, callback, 0x300); }
int32_t MediaDetect_StopKind3(const char* device) { return MediaDetectCommon_Stop(device, 0x302); }
int32_t MediaDetect_GetStatusKind3(const char* device) { return MediaDetectCommon_GetStatus(device, 0x303); }
int32_t MediaDetect_CheckKind3(const char* device) { return MediaDetectCommon_Check(device, 0x304); }

void MediaDetect_DumpLog() {
    std::printf("\n******** MediaDetect - %s ********\n", g_MediaDetectVersion);
    std::printf("\n$ %s {\n", "MediaDetectInOutLog");
    MediaMountLog_Dump(MML_AREA_DETECT);
    std::printf("$ %s }\n", "MediaDetectInOutLog");
    std::printf("\n******** MediaDetect - %s ********\n\n", g_MediaDetectVersion);
}

// ---- the card glue's media records ----------------------------------------------------------------

namespace {

// Written by detection's worker, read by the card glue's hooks on the Fsys callers' threads.
std::atomic<uint16_t> s_vx_media[2] = {1, 1};
// Both elements begin as 1, the value stored for a present card, and hold it until detection
// reports an absence.
std::atomic<uint16_t> s_mmc_media[2] = {1, 1};

}  // namespace

std::atomic<uint32_t> g_fsysDepVxcore_DebugFlag{0};

void fsysDep_SetMediaExistVX(const char*, int32_t flag) {
    s_vx_media[0].store(uint16_t(flag ? 1 : 0));
    // Element 1 is cleared on removal but not set by an insertion, so this function alone does not
    // hide an earlier removal when a new card comes.
    if (!flag) s_vx_media[1].store(0);
}

void fsysDepMmcp_SetMediaExist(const char* device, int32_t flag) {
    if (device == nullptr || std::strcmp(device, "/dev/mmca") != 0) return;
    s_mmc_media[0].store(uint16_t(flag ? 1 : 0));
    if (!flag) s_mmc_media[1].store(0);
}

std::atomic<uint16_t>* MediaDetect_VxMediaRecord() { return s_vx_media; }
std::atomic<uint16_t>* MediaDetect_MmcMediaRecord() { return s_mmc_media; }

// ---- end ------------------------------------------------------------------------------------------------

namespace {

void end_state(MediaDetectState& st) {
    st.thread_created.store(0);
    st.started.store(0);
    st.status.store(0);
    st.last_callback_status.store(0);
    st.code.store(0);
    // search_info fills in an empty name only, so clearing it lets the next lookup store a new
    // one; `media` goes with it because it was found by the old name.
    std::memset(st.device, 0, sizeof st.device);
    st.media.store(nullptr);
    st.slot.store(nullptr);
}

void end_media(MD_MediaInfo& m) {
    m.run_state.store(0);
    m.last_log_event.store(0);
    m.last.store(0);
    m.current.store(0);
    m.record.store(nullptr);
}

void end_reject(std::atomic<int>& slot) {
    // Taking the descriptor out with an exchange means it is closed once, and the next reject
    // opens the node anew.
    int fd = slot.exchange(-1);
    if (fd >= 0) posix::close(fd);
}

}  // namespace

// Puts the statics back to their values at program start so that the next start begins from
// nothing: records and callbacks, then the circuit, the reject descriptors and the glue's media
// records.
void MediaDetect_End() {
    for (MediaDetectState* st : {&s_state_vx, &s_state_mmca, &s_state_mmcb}) end_state(*st);
    for (MD_MediaInfo* m : {&s_media_vx, &s_media_mmca}) end_media(*m);
    for (std::atomic<MediaDetectCallBack>* slot : {&s_slot_a, &s_slot_b, &s_slot_c}) slot->store(nullptr);
    MD_InOutDevice& dev = s_inout;
    dev.initialized.store(0);
    dev.status.store(0);
    dev.ext.store(0);
    dev.device_initialized.store(0);
    dev.published.mutex.lock();
    // Leftover posts are dropped; one of them would let the wait in gpio_init return before a new
    // observer had published.
    dev.published.count = 0;
    dev.published.mutex.unlock();
    dev.mutex.lock();
    for (int32_t& l : dev.levels) l = -1;
    dev.counter = 0;
    dev.last_counter_seen = 0;
    // Lets the next start create an observer and wait for its first sample.
    dev.observer_started = false;
    dev.mutex.unlock();
    end_reject(s_vx_reject_fd);
    end_reject(s_mmc_reject_fd);
    s_version_registered.store(false);
    for (std::atomic<uint16_t>* record : {s_vx_media, s_mmc_media}) {
        record[0].store(1);
        record[1].store(1);
    }
    MediaDetect_ClearPokFlag("/dev/vx");
    MediaDetect_ClearPokFlag("/dev/mmca");
}
