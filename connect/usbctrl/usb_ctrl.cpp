// USB connection control: the task and its table of 7 states, the requests other tasks
// post to it, the event manager's notification entry and the USB interface library.
#include "connect/usbctrl/usb_ctrl.h"

#include <unistd.h>

#include <atomic>
#include <cstring>

#include "app/core/cmn.h"
#include "app/evnt/evnt_mgr.h"
#include "app/stg/stg.h"
#include "app/sys/sys_info.h"
#include "app/sys/sys_rl.h"
#include "app/sys/sys_timer.h"
#include "connect/usbctrl/usb_ctrl_local.h"
#include "mprsrv/src/mediadb/mprsrv_mediadb.h"
#include "platform/bytes/byte_order.h"
#include "platform/sys/sys.h"
#include "platform/usb/usbif.h"
#include "platform/varsel/service_process.h"

namespace {

constexpr uint8_t kLevel = 1;
// One past the highest state, 6, so it can never collide with a real successor state in a table
// row.
constexpr uint8_t kStay = 7;
// Valid slots are 0 and 1, so 2 marks "no removal to report".
constexpr uint8_t kNoSlot = 2;
// Set to 1 when a connect is taken, and back to 0 when a disconnect completes or the task starts.
constexpr uint32_t kRlFactor = 0x40;
constexpr uint32_t kConnectTimeoutMs = 10000;
constexpr uint16_t kSenderId = 12;
constexpr uint32_t kFailed = 5;
constexpr uint16_t kNoticeConnect = 32;
constexpr uint16_t kNoticeDisconnect = 33;
constexpr uint8_t kStringEntryFailure = 255;
constexpr uint16_t kCardStatusError = 0x81E1;

// Failure areas of the kind-1 records.
enum : uint16_t { kAreaTask = 1, kAreaRequest = 2, kAreaHandler = 3, kAreaLibrary = 4, kAreaSetting = 5 };

// These are pointers and lengths only. h_activate uses them again long after the start, so the
// memory a class hands over must stay valid for as long as the host can configure the device.
struct ClassRecords {
    const void* device = nullptr;
    uint16_t deviceLength = 0;
    const void* function = nullptr;
    uint16_t functionLength = 0;
};

struct Context {
    uint8_t state = 0;
    uint8_t list[1] = {0};  // the class list: one registry index in this system
    uint8_t listCount = 1;
    int functionNumber = kUsbifMassStorageFunction;
    usb_class_desc* active = nullptr;
    UsbCtrlCompletion connectDone = nullptr;
    UsbCtrlCompletion disconnectDone = nullptr;
    ClassRecords records[USB_CLASS_COUNT];
    // What the card events last reported, per slot. `applied` is what the class was last told. A
    // difference between the two, found by h_settle, means a card changed while the class was
    // still busy with an earlier change.
    uint8_t pending[2] = {USB_CARD_NONE, USB_CARD_NONE};
    uint8_t applied[2] = {USB_CARD_NONE, USB_CARD_NONE};
    uint8_t removedSlot = kNoSlot;
    // Counts the requests sent to classes and not yet answered. The start, the class stop and the
    // device stop each raise it once per listed class, and answer_one lowers it.
    uint8_t outstanding = 0;
    usbif_string_t* product = nullptr;
};

Context s_ctx;
// Written by the timer-manager task's expiry and by tsk_usb_ctrl.
std::atomic<int> s_timer{-1};
// The library handle: set and cleared by Init and Term in the mode task while no connection
// exists, read by the task.
usbif_t* s_usbif = nullptr;
// True until the first card-state notice after a reset. That notice becomes the event that leads
// out of states 0 and 1; later ones become USB_EV_CARD_STATE, which has a row only in state 2.
std::atomic<bool> s_first_notice{true};

// The class start records of event 2. They hold whole host pointers, more than a message's
// 12 data bytes: the sender leaves its record here, per class index, and the event tells
// the task to take it.
sys::Mutex s_start_mutex;
UsbCtrlClassStart s_class_start[USB_CLASS_COUNT];

// Copies the record out under the lock, so a class that posts a new one at the same moment cannot
// leave the task with half of each.
UsbCtrlClassStart take_class_start(uint8_t index) {
    s_start_mutex.lock();
    UsbCtrlClassStart r = s_class_start[index];
    s_start_mutex.unlock();
    return r;
}

void log_fail(uint16_t area, uint32_t site) { usb_blog_put(USB_CTRL_MODULE, kLevel, USB_BLOG_FAIL, area, site); }
// Writes two records: the first names the area and the site, the second holds the error. The
// 16-bit code of the second is cut short while the value stays whole, so 0x12345 is logged as code
// 0x2345 with value 0x12345.
void log_fail(uint16_t area, uint32_t site, uint32_t error) {
    log_fail(area, site);
    usb_blog_put(USB_CTRL_MODULE, kLevel, USB_BLOG_DETAIL, uint16_t(error), error);
}
void log_notice(uint16_t code, uint32_t value) { usb_blog_put(USB_CTRL_MODULE, kLevel, USB_BLOG_NOTICE, code, value); }

usb_class_desc* class_of_list(uint8_t position) {
    return position < s_ctx.listCount ? &usb_ctrl_classes[s_ctx.list[position]] : nullptr;
}
// Searches only the classes selected for this connection, not the whole registry. With list {1},
// id 0 gives null even though that class exists, and h_activate then leaves no class active.
usb_class_desc* class_by_id(uint32_t id) {
    for (uint8_t i = 0; i < s_ctx.listCount; ++i)
        if (class_of_list(i)->classId == id) return class_of_list(i);
    return nullptr;
}
usb_class_desc* class_by_index(uint8_t index) { return index < USB_CLASS_COUNT ? &usb_ctrl_classes[index] : nullptr; }

// The pointer travels as raw bytes in the message data and is copied out, which needs no
// alignment. A payload shorter than a pointer yields null, which the callers treat as "no
// completion given".
UsbCtrlCompletion completion_in(const UsbCtrlMsg& m) {
    UsbCtrlCompletion c = nullptr;
    if (m.length >= sizeof c) std::memcpy(&c, m.data, sizeof c);
    return c;
}

// ---- settings ---------------------------------------------------------------------------------------

void select_class_list() {
    uint8_t v = 0;
    int32_t r = STG_GetValue(0, STG_PARAM_ID_USB_CONNECTION, &v);
    if (r == 0 && v == 2) {
        s_ctx.list[0] = 1;
        s_ctx.functionNumber = kUsbifStillImageFunction;
        return;
    }
    if (r != 0 || v != 1) log_fail(kAreaSetting, 1, r != 0 ? uint32_t(r) : v);
    s_ctx.list[0] = 0;
    s_ctx.functionNumber = kUsbifMassStorageFunction;
}

// ---- the USB interface library's entries ------------------------------------------------------------

void on_usb_event(int type, usbif_event_param* param, int) {
    if (param == nullptr) return;
    const int value = param->type;  // the event's value word
    switch (type) {
    case kUsbifEventBus:
        if (value == 1) usb_ctrl_send(USB_EV_BUS_CONNECTED, USB_CTRL_NO_VALUE, nullptr, 0);
        else if (value == 0) usb_ctrl_send(USB_EV_BUS_DISCONNECTED, USB_CTRL_NO_VALUE, nullptr, 0);
        else log_fail(kAreaLibrary, 1, uint32_t(value));
        return;
    case kUsbifEventConfiguration:
    case kUsbifEventConfigurationAlt: {
        // Each of the two event types accepts one nonzero configuration value, 9 or 10, and both
        // post class id 1. A value of 0 posts class id 0. Any other value is logged and posts
        // nothing, so the active class stays as it is.
        const int still = type == kUsbifEventConfiguration ? 9 : 10;
        if (value == 0) usb_ctrl_send(USB_EV_CONFIGURED, 0, nullptr, 0);
        else if (value == still) usb_ctrl_send(USB_EV_CONFIGURED, 1, nullptr, 0);
        else log_fail(kAreaLibrary, 2, uint32_t(value));
        return;
    }
    default: return;
    }
}

const usbif_event_handler_t kUsbEvents[kUsbifEventCount] = {
    on_usb_event, on_usb_event, on_usb_event, on_usb_event, on_usb_event, on_usb_event, on_usb_event, on_usb_event,
    on_usb_event, on_usb_event, on_usb_event, on_usb_event, on_usb_event, on_usb_event, on_usb_event};

// May be called on each path that ends a start: the pointer is cleared, so a second call does
// nothing. Without a library handle the pointer is only forgotten.
void release_product_string() {
    if (s_ctx.product == nullptr) return;
    if (s_usbif != nullptr) s_usbif->ops->release_string(s_usbif, s_ctx.product);
    s_ctx.product = nullptr;
}

void on_usb_started(int status) {
    // The start completes on the library's thread; the string object is the task's, so its
    // release waits for the task's own event.
    usb_ctrl_send(status == 0 ? USB_EV_USB_STARTED : USB_EV_START_FAILED, USB_CTRL_NO_VALUE, nullptr, 0);
}
void on_usb_stopped(int status) {
    usb_ctrl_send(status == 0 ? USB_EV_USB_STOPPED : USB_EV_STOP_FAILED, USB_CTRL_NO_VALUE, nullptr, 0);
}

// ---- the connect timer -------------------------------------------------------------------------------

int32_t on_connect_timeout(uint8_t number) {
    int expected = number;
    if (s_timer.compare_exchange_strong(expected, -1))
        usb_ctrl_send(USB_EV_CONNECT_TIMEOUT, USB_CTRL_NO_VALUE, nullptr, 0);
    return 0;
}

void stop_connect_timer() {
    // Taking the number out atomically lets either this stop or the expiry claim the timer, never
    // both. If the expiry was first, the number is already -1 and SYS_TIMER_Stop is not called
    // with a stale one.
    int number = s_timer.exchange(-1);
    if (number >= 0) SYS_TIMER_Stop(uint8_t(number));
}

void start_connect_timer() {
    stop_connect_timer();
    SysTimerSetting setting{1, kConnectTimeoutMs};
    uint8_t number = 0;
    uint8_t r = SYS_TIMER_Start(&setting, on_connect_timeout, &number);
    if (r != 0) log_fail(kAreaHandler, 1, r);
    else s_timer = number;
}

// ---- handler steps ------------------------------------------------------------------------------------

int32_t take_connect(const UsbCtrlMsg& m) {
    s_ctx.connectDone = completion_in(m);
    s_ctx.removedSlot = kNoSlot;
    SYS_RL_Set(kRlFactor, 1);
    select_class_list();
    return 0;
}

// Must run before the class acts on a change, because h_device_start and h_apply pass `applied`,
// not `pending`, to the device layer.
void copy_pending_to_applied() {
    for (int i = 0; i < 2; ++i)
        if (s_ctx.pending[i] != USB_CARD_SAME) s_ctx.applied[i] = s_ctx.pending[i];
}

// Asks each listed class to start and hands it the two slot states. The classes answer later
// through USB_CTRL_ClassReady, so this returns before anything has started, with the connect timer
// covering the wait.
int32_t start_classes() {
    start_connect_timer();
    for (uint8_t i = 0; i < s_ctx.listCount; ++i) {
        usb_class_desc* c = class_of_list(i);
        ++s_ctx.outstanding;
        if (c->app != nullptr && c->app->request != nullptr) c->app->request(USB_APP_START, s_ctx.pending, 2);
        else log_fail(kAreaHandler, 2, c->index);
    }
    copy_pending_to_applied();
    return 0;
}

// Calls a stored completion once. It is cleared before the call, so a second result event for the
// same request finds null, is logged and returns 1 instead of calling back twice. The completion's
// own return value is passed on, and a nonzero one makes dispatch keep the current state.
int32_t complete(UsbCtrlCompletion& done, uint32_t result, uint16_t code) {
    if (done == nullptr) {
        log_fail(kAreaHandler, code);
        return 1;
    }
    UsbCtrlCompletion c = done;
    done = nullptr;
    int32_t r = c(&result);
    log_notice(code, result);
    return r;
}

int32_t complete_connect(uint32_t result) { return complete(s_ctx.connectDone, result, kNoticeConnect); }

// The active class is dropped and the factor cleared whether the disconnect succeeded or failed,
// and even when the completion returns an error.
int32_t complete_disconnect(uint32_t result) {
    int32_t r = complete(s_ctx.disconnectDone, result, kNoticeDisconnect);
    s_ctx.active = nullptr;
    SYS_RL_Set(kRlFactor, 0);
    return r;
}

// Answers the refused request through the pointer carried in its own message, with result 5. The
// completions stored in the context belong to the request already in progress and are not touched.
// A message without a completion is only logged and counts as success, so the row's state change
// still takes place.
int32_t refuse(const UsbCtrlMsg& m) {
    const uint16_t code = m.event == USB_EV_CONNECT ? kNoticeConnect : kNoticeDisconnect;
    UsbCtrlCompletion c = completion_in(m);
    if (c == nullptr) {
        log_notice(code, 0);
        return 0;
    }
    uint32_t result = kFailed;
    int32_t r = c(&result);
    log_notice(code, uint32_t(r));
    return r;
}

// An out-of-range slot is logged and treated as slot 0, which keeps the result usable as an index
// into the two-entry arrays.
uint8_t slot_of(uint8_t slot) {
    if (slot <= 1) return slot;
    log_fail(kAreaHandler, 3, slot);
    return 0;
}


// Error bits win over the others. For example 0x0004 lies within 0x1E and gives READY, 0x0021 hits
// the error mask and gives ERROR, and 0x0200 is in neither mask, so it is logged and also gives
// ERROR. A word of 0 counts as READY.
uint8_t mounted_state(uint16_t w) {
    if ((w & kCardStatusError) != 0) {
        log_fail(kAreaHandler, 4, w);
        return USB_CARD_ERROR;
    }
    if (w == 0 || (w & 0x1E) != 0) return USB_CARD_READY;
    log_fail(kAreaHandler, 5, w);
    return USB_CARD_ERROR;
}

void read_card_state(const UsbCtrlMsg& m) {
    // Both slots start as "same", so an event about one slot leaves the pending state of the other
    // untouched.
    uint8_t state[2] = {USB_CARD_SAME, USB_CARD_SAME};
    switch (m.event) {
    case USB_EV_FIRST_CARD_STATE:
    case USB_EV_CARD_STATE:
        // The data holds one byte per slot and then one little-endian word per slot. With bytes 01
        // 00 02 00 00 00, slot 0 has p = 1 and w = 0x0002 and becomes READY, while slot 1 has p =
        // 0 and w = 0 and becomes NONE.
        for (int i = 0; i < 2; ++i) {
            const uint8_t p = m.data[i];
            const uint16_t w = ByteOrder_ReadLE16(m.data + 2 + 2 * i);
            if (p == 0) {
                state[i] = (w & kCardStatusError) == 0 ? USB_CARD_NONE : USB_CARD_ERROR;
                if (state[i] == USB_CARD_ERROR) log_fail(kAreaHandler, 6, w);
            } else if (p == 2) {
                state[i] = USB_CARD_PRESENT_2;
            } else {
                state[i] = (w == 0 || (w & 0x1E) != 0) ? USB_CARD_READY : USB_CARD_NONE;
            }
        }
        break;
    case USB_EV_CARD_MOUNTED: state[slot_of(m.data[0])] = mounted_state(ByteOrder_ReadLE16(m.data + 2)); break;
    case USB_EV_CARD_UNMOUNTED: state[slot_of(m.data[0])] = USB_CARD_NONE; break;
    default: return;
    }
    for (int i = 0; i < 2; ++i)
        if (state[i] != USB_CARD_SAME) s_ctx.pending[i] = state[i];
}

// The class a card change goes to: the active one, or before the host has configured the
// device (no class active yet) the first of the list.
usb_class_desc* card_change_class() { return s_ctx.active != nullptr ? s_ctx.active : class_of_list(0); }

// `applied` is updated before the request goes out, because the class answers with a media request
// whose handler passes `applied` to the device layer.
void propagate() {
    copy_pending_to_applied();
    usb_class_desc* c = card_change_class();
    if (c != nullptr && c->app != nullptr && c->app->request != nullptr)
        c->app->request(USB_APP_CARD_CHANGED, s_ctx.pending, 2);
}

// The connect timer is stopped first, so a timeout cannot be raised for a connection that is going
// down. Each class answers through USB_CTRL_ClassStopAck, and the last answer moves the stop on to
// the USB library.
int32_t stop_classes() {
    stop_connect_timer();
    for (uint8_t i = 0; i < s_ctx.listCount; ++i) {
        usb_class_desc* c = class_of_list(i);
        ++s_ctx.outstanding;
        if (c->app != nullptr && c->app->request != nullptr) c->app->request(USB_APP_STOP, nullptr, 0);
        else log_fail(kAreaHandler, 7, c->index);
    }
    return 0;
}

// Sends the unmount notice that was held back while the class dealt with the removal, and clears
// the slot so that it goes out once.
void report_removal() {
    if (s_ctx.removedSlot == kNoSlot) return;
    usb_ctrl_Notice(USB_NOTICE_UNMOUNTED, s_ctx.removedSlot);
    s_ctx.removedSlot = kNoSlot;
}

// Posts the follow-up event when the last outstanding answer arrives: with one class the count
// goes from 1 to 0 and `then` is sent at once. The check before the decrement keeps the unsigned
// count from wrapping to 255.
void answer_one(uint16_t then) {
    if (s_ctx.outstanding > 0) --s_ctx.outstanding;
    if (s_ctx.outstanding == 0) usb_ctrl_send(then, USB_CTRL_NO_VALUE, nullptr, 0);
}

uint8_t message_slot(const UsbCtrlMsg& m) { return slot_of(m.data[0]); }

// A step that failed is logged and its failure event posted; the handler itself succeeds.
int32_t step(int32_t rc, uint32_t site, uint16_t failure_event) {
    if (rc != 0) {
        log_fail(kAreaHandler, site, uint32_t(rc));
        usb_ctrl_send(failure_event, USB_CTRL_NO_VALUE, nullptr, 0);
    }
    return 0;
}

// ---- handlers of the table ----------------------------------------------------------------------------

using Handler = int32_t (*)(const UsbCtrlMsg& m);

int32_t h_nothing(const UsbCtrlMsg&) { return 0; }
int32_t h_refuse(const UsbCtrlMsg& m) { return refuse(m); }
int32_t h_take_connect(const UsbCtrlMsg& m) { return take_connect(m); }
int32_t h_read(const UsbCtrlMsg& m) {
    read_card_state(m);
    return 0;
}
int32_t h_read_start(const UsbCtrlMsg& m) {
    read_card_state(m);
    return start_classes();
}
int32_t h_take_start(const UsbCtrlMsg& m) {
    take_connect(m);
    return start_classes();
}
int32_t h_bus(const UsbCtrlMsg& m) {
    usb_ctrl_Notice(USB_NOTICE_STATE, m.event == USB_EV_BUS_CONNECTED ? 10 : 11);
    return 0;
}
// Used in states 2, 3 and 6, where the notice goes out at once. In states 4 and 5 the slot is
// remembered instead and reported once the class has dealt with the removal.
int32_t h_unmount_read(const UsbCtrlMsg& m) {
    usb_ctrl_Notice(USB_NOTICE_UNMOUNTED, message_slot(m));
    read_card_state(m);
    return 0;
}

// First step of one class's start. The message carries the registry index, while the records are
// filed under the class id, which is how h_device_start and h_activate find them again. A
// mass-storage class has no function layer to start, so its "function started" event is posted
// straight away.
int32_t h_class_start(const UsbCtrlMsg& m) {
    usb_class_desc* c = class_by_index(m.value);
    if (c == nullptr) {
        log_fail(kAreaHandler, 8, m.value);
        return 1;
    }
    UsbCtrlClassStart start = take_class_start(m.value);
    ClassRecords& r = s_ctx.records[c->classId];
    r.device = start.deviceRecord;
    r.deviceLength = start.deviceLength;
    if (c->kind == USB_CLASS_KIND_MSC) {
        usb_ctrl_send(USB_EV_FUNCTION_STARTED, m.value, nullptr, 0);
        return 0;
    }
    r.function = start.functionRecord;
    r.functionLength = start.functionLength;
    int32_t rc = c->function != nullptr && c->function->start != nullptr
                     ? c->function->start(r.function, r.functionLength)
                     : 1;
    return step(rc, 9, USB_EV_START_FAILED);
}

int32_t h_device_start(const UsbCtrlMsg& m) {
    usb_class_desc* c = class_by_index(m.value);
    if (c == nullptr) {
        log_fail(kAreaHandler, 10, m.value);
        return 1;
    }
    const ClassRecords& r = s_ctx.records[c->classId];
    int32_t rc = c->device != nullptr && c->device->start != nullptr
                     ? c->device->start(m.value, r.device, r.deviceLength, s_ctx.applied)
                     : 1;
    return step(rc, 11, USB_EV_START_FAILED);
}

int32_t h_answer_start(const UsbCtrlMsg&) {
    answer_one(USB_EV_ALL_STARTED);
    return 0;
}

// Runs once all classes have started. The failure number tells which step broke: 255 for no
// library handle, then 1 to 5 for creating, setting and applying the string, selecting the port
// and starting the function. On success the string object is kept until the library reports the
// result, when h_usb_started or h_start_failed releases it.
int32_t h_usb_start(const UsbCtrlMsg&) {
    char model[16] = {};
    SYS_GetModelName(model);
    // Guarantees a terminator for the strlen below, whatever the name fills; at most 15 characters
    // are used.
    model[15] = 0;
    int32_t failure = 0;
    if (s_usbif == nullptr) {
        failure = kStringEntryFailure;
    } else {
        s_ctx.product = s_usbif->ops->create_string(s_usbif);
        if (s_ctx.product == nullptr) failure = 1;
        else if (s_ctx.product->set(s_ctx.product, model, uint8_t(std::strlen(model))) != 0) failure = 2;
        else if (s_usbif->ops->apply_string(s_usbif, s_ctx.product) != 0) failure = 3;
        else if (s_usbif->ops->select_port(s_usbif, 0) != 0) failure = 4;
        else if (s_usbif->ops->start_function(s_usbif, s_ctx.functionNumber, on_usb_started) != 0) failure = 5;
    }
    if (failure != 0) {
        log_fail(kAreaLibrary, 3, uint32_t(failure));
        release_product_string();
        usb_ctrl_send(USB_EV_START_FAILED, USB_CTRL_NO_VALUE, nullptr, 0);
    }
    return 0;
}

// The completion is called while the state is still 3. USB_EV_CONNECT_DONE is dispatched only
// after this handler returns, and its row is in state 5, where h_settle looks for card changes
// that came in during the start.
int32_t h_usb_started(const UsbCtrlMsg&) {
    release_product_string();
    int32_t r = complete_connect(0);
    usb_ctrl_send(USB_EV_CONNECT_DONE, USB_CTRL_NO_VALUE, nullptr, 0);
    return r;
}

int32_t h_start_failed(const UsbCtrlMsg&) {
    release_product_string();
    return complete_connect(kFailed);
}

// Only the first listed class that has a timeout entry is told, and the state does not change
// here.
int32_t h_timeout(const UsbCtrlMsg&) {
    for (uint8_t i = 0; i < s_ctx.listCount; ++i) {
        usb_class_desc* c = class_of_list(i);
        if (c->device != nullptr && c->device->timeout != nullptr) {
            c->device->timeout();
            break;
        }
    }
    return 0;
}

int32_t h_disconnect_stop(const UsbCtrlMsg& m) {
    s_ctx.disconnectDone = completion_in(m);
    return stop_classes();
}

// Called when the host picks a configuration. The previous class is torn down first, even if it is
// the same one, so choosing a class again restarts its layers. The class and card notices go out
// only when the class really changes. An id outside the class list still tears down the old class
// and then leaves none active.
int32_t h_activate(const UsbCtrlMsg& m) {
    usb_class_desc* next = class_by_id(m.value);
    usb_class_desc* old = s_ctx.active;
    stop_connect_timer();
    if (old != nullptr) {
        if (old->app != nullptr && old->app->request != nullptr) old->app->request(USB_APP_DEACTIVATED, nullptr, 0);
        if (old->device != nullptr && old->device->stop != nullptr) old->device->stop();
        if (old->function != nullptr && old->function->stop != nullptr) old->function->stop();
    }
    if (next == nullptr) {
        s_ctx.active = nullptr;
        log_fail(kAreaHandler, 12, m.value);
        return 1;
    }
    s_ctx.active = next;
    // A failing class notice does not end the activation: it is logged, the remaining steps run,
    // and its value is returned at the end for dispatch to log.
    int32_t r = 0;
    if (next != old && next->app != nullptr) {
        if (next->app->classNotice != nullptr) r = next->app->classNotice(0);
        if (r != 0) log_fail(kAreaHandler, 13, uint32_t(r));
        if (next->app->cardNotice != nullptr) next->app->cardNotice(0);
    }
    const ClassRecords& rec = s_ctx.records[next->classId];
    if (next->function != nullptr && next->function->start != nullptr)
        next->function->start(rec.function, rec.functionLength);
    if (next->device != nullptr && next->device->start != nullptr)
        next->device->start(next->index, s_ctx.applied, 0, nullptr);
    if (next->app != nullptr && next->app->request != nullptr) next->app->request(USB_APP_ACTIVATED, nullptr, 0);
    return r;
}

int32_t h_read_propagate(const UsbCtrlMsg& m) {
    read_card_state(m);
    propagate();
    return 0;
}
// The slot is stored before the change is passed on, so that h_settle can report the removal after
// the class has applied it.
int32_t h_removed_read_propagate(const UsbCtrlMsg& m) {
    s_ctx.removedSlot = message_slot(m);
    return h_read_propagate(m);
}
int32_t h_removed_read(const UsbCtrlMsg& m) {
    s_ctx.removedSlot = message_slot(m);
    read_card_state(m);
    return 0;
}

int32_t h_print_ready(const UsbCtrlMsg&) {
    usb_class_desc* c = s_ctx.active;
    if (c != nullptr && c->app != nullptr && c->app->classNotice != nullptr) c->app->classNotice(1);
    return 0;
}
int32_t h_print_taken(const UsbCtrlMsg&) {
    usb_class_desc* c = s_ctx.active;
    if (c == nullptr || c->app == nullptr) return 0;
    if (c->app->request != nullptr) c->app->request(USB_APP_PRINT_TAKEN, nullptr, 0);
    if (c->app->classNotice != nullptr) c->app->classNotice(2);
    return 0;
}
int32_t h_media_failed(const UsbCtrlMsg&) {
    usb_class_desc* c = s_ctx.active;
    if (c != nullptr && c->app != nullptr && c->app->request != nullptr)
        c->app->request(USB_APP_MEDIA_FAILED, nullptr, 0);
    usb_ctrl_Notice(USB_NOTICE_STATE, 9);
    return 0;
}

// The data word is the one given to USB_CTRL_ClassMediaReq, copied back out of the message bytes.
// A class without an apply entry counts as a failure and posts USB_EV_MEDIA_FAILED.
int32_t h_apply(const UsbCtrlMsg& m) {
    usb_class_desc* c = class_by_index(m.value);
    uint32_t word = 0;
    std::memcpy(&word, m.data, 4);
    int32_t rc = c != nullptr && c->device != nullptr && c->device->apply != nullptr
                     ? c->device->apply(word, m.length, s_ctx.applied)
                     : 1;
    return step(rc, 14, USB_EV_MEDIA_FAILED);
}

// Decides whether state 5 is finished. If the class was told {READY, NONE} and slot 1 was mounted
// meanwhile, pending is {READY, READY}, so the change is passed on and state 5 continues. When the
// class has applied that too, both arrays match and USB_EV_MEDIA_SETTLED leads to state 4.
int32_t h_settle(const UsbCtrlMsg&) {
    report_removal();
    bool differ = false;
    for (int i = 0; i < 2; ++i)
        if (s_ctx.pending[i] != USB_CARD_SAME && s_ctx.pending[i] != s_ctx.applied[i]) differ = true;
    if (differ) propagate();
    else usb_ctrl_send(USB_EV_MEDIA_SETTLED, USB_CTRL_NO_VALUE, nullptr, 0);
    return 0;
}

int32_t h_report_removal(const UsbCtrlMsg&) {
    report_removal();
    return 0;
}

// A disconnect while a card change is applied: the class the change went to flushes it, and
// its answer (event 11) starts the stop. That is the first class of the list when no host
// configured the device (a service tool on the cable): with only an active class flushed,
// nothing answered and the disconnect waited for ever.
int32_t h_disconnect_flush(const UsbCtrlMsg& m) {
    s_ctx.disconnectDone = completion_in(m);
    usb_class_desc* c = card_change_class();
    if (c != nullptr && c->device != nullptr && c->device->flush != nullptr) c->device->flush();
    return 0;
}

int32_t h_answer_stop(const UsbCtrlMsg&) {
    answer_one(USB_EV_ALL_STOP_ANSWERED);
    return 0;
}

int32_t h_usb_stop(const UsbCtrlMsg&) {
    int rc = s_usbif == nullptr ? kStringEntryFailure
                                : s_usbif->ops->stop_function(s_usbif, s_ctx.functionNumber, on_usb_stopped);
    if (rc != 0) {
        log_fail(kAreaLibrary, 4, uint32_t(rc));
        usb_ctrl_send(USB_EV_STOP_FAILED, USB_CTRL_NO_VALUE, nullptr, 0);
    }
    return 0;
}

// Second round of counting during a stop: the count is back at 0 after the class answers, and it
// is raised again here for h_answer_function_stop to bring down.
int32_t h_device_stop(const UsbCtrlMsg&) {
    for (uint8_t i = 0; i < s_ctx.listCount; ++i) {
        usb_class_desc* c = class_of_list(i);
        ++s_ctx.outstanding;
        if (c->device != nullptr && c->device->stop != nullptr) c->device->stop();
        else log_fail(kAreaHandler, 15, c->index);
    }
    return 0;
}

// Here the message value is looked up as a class id, unlike in h_class_start, where it is a
// registry index. A mass-storage class has no function layer to stop, so its answer is posted
// directly.
int32_t h_function_stop(const UsbCtrlMsg& m) {
    usb_class_desc* c = class_by_id(m.value);
    if (c == nullptr) {
        log_fail(kAreaHandler, 16, m.value);
        return 1;
    }
    if (c->kind == USB_CLASS_KIND_MSC) {
        usb_ctrl_send(USB_EV_FUNCTION_STOPPED, uint8_t(c->index), nullptr, 0);
        return 0;
    }
    int32_t rc = c->function != nullptr && c->function->stop != nullptr ? c->function->stop() : 1;
    return step(rc, 17, USB_EV_STOP_FAILED);
}

int32_t h_answer_function_stop(const UsbCtrlMsg&) {
    answer_one(USB_EV_ALL_STOPPED);
    return 0;
}
int32_t h_disconnected(const UsbCtrlMsg&) { return complete_disconnect(0); }
int32_t h_disconnect_failed(const UsbCtrlMsg&) { return complete_disconnect(kFailed); }
int32_t h_stop_classes(const UsbCtrlMsg&) { return stop_classes(); }
// State 6 never reaches h_settle, so a removal still held back from state 5 has to be reported
// here before the classes stop.
int32_t h_removal_stop(const UsbCtrlMsg&) {
    report_removal();
    return stop_classes();
}

// ---- the table ---------------------------------------------------------------------------------------

struct Row {
    uint16_t event;
    Handler handler;
    uint8_t next;
};

// Nothing is known about the cards yet. Mount and unmount events are swallowed with h_nothing,
// because the first card-state event brings both slots at once; a missing row would log them as
// unhandled. A zero event ends each table, so 0 can never be a real event.
const Row kState0[] = {
    {USB_EV_CONNECT, h_take_connect, 1},       {USB_EV_FIRST_CARD_STATE, h_read, 2}, {USB_EV_CARD_MOUNTED, h_nothing, kStay},
    {USB_EV_CARD_UNMOUNTED, h_nothing, kStay}, {USB_EV_DISCONNECT, h_refuse, kStay}, {USB_EV_BUS_CONNECTED, h_bus, kStay},
    {USB_EV_BUS_DISCONNECTED, h_bus, kStay},   {0, nullptr, 0}};
// A connect was accepted before the card states were known. The first card-state event supplies
// them and starts the classes.
const Row kState1[] = {
    {USB_EV_FIRST_CARD_STATE, h_read_start, 3}, {USB_EV_CARD_MOUNTED, h_nothing, kStay},
    {USB_EV_CARD_UNMOUNTED, h_nothing, kStay},  {USB_EV_CONNECT, h_refuse, kStay},
    {USB_EV_DISCONNECT, h_refuse, 0},           {USB_EV_BUS_CONNECTED, h_bus, kStay},
    {USB_EV_BUS_DISCONNECTED, h_bus, kStay},    {0, nullptr, 0}};
// Disconnected with the card states known. Card events only keep `pending` up to date, so a
// connect can start the classes at once.
const Row kState2[] = {
    {USB_EV_CONNECT, h_take_start, 3},          {USB_EV_CARD_MOUNTED, h_read, kStay},
    {USB_EV_CARD_STATE, h_read, kStay},         {USB_EV_CARD_UNMOUNTED, h_unmount_read, kStay},
    {USB_EV_CLOSED, h_nothing, 0},              {USB_EV_DISCONNECT, h_refuse, kStay},
    {USB_EV_BUS_CONNECTED, h_bus, kStay},       {USB_EV_BUS_DISCONNECTED, h_bus, kStay},
    {0, nullptr, 0}};
// The start runs as a chain of events: class ready, function started, device started, all started,
// USB started. Card changes are only recorded meanwhile, and state 5 catches up on them.
const Row kState3[] = {
    {USB_EV_CLASS_READY, h_class_start, kStay},      {USB_EV_FUNCTION_STARTED, h_device_start, kStay},
    {USB_EV_DEVICE_STARTED, h_answer_start, kStay},  {USB_EV_ALL_STARTED, h_usb_start, kStay},
    {USB_EV_USB_STARTED, h_usb_started, 5},          {USB_EV_START_FAILED, h_start_failed, kStay},
    {USB_EV_CARD_MOUNTED, h_read, kStay},            {USB_EV_CARD_UNMOUNTED, h_unmount_read, kStay},
    {USB_EV_CONNECT_TIMEOUT, h_timeout, kStay},      {USB_EV_CONNECT, h_refuse, kStay},
    {USB_EV_DISCONNECT, h_refuse, 2},                {USB_EV_BUS_CONNECTED, h_bus, kStay},
    {USB_EV_BUS_DISCONNECTED, h_bus, kStay},         {0, nullptr, 0}};
// Connected, with no card change in progress. A mount or unmount is passed to the class and moves
// to state 5 until it has been applied.
const Row kState4[] = {
    {USB_EV_DISCONNECT, h_disconnect_stop, 6},       {USB_EV_CONFIGURED, h_activate, kStay},
    {USB_EV_CARD_MOUNTED, h_read_propagate, 5},      {USB_EV_CARD_UNMOUNTED, h_removed_read_propagate, 5},
    {USB_EV_PRINT_READY, h_print_ready, kStay},      {USB_EV_PRINT_TAKEN, h_print_taken, kStay},
    {USB_EV_MEDIA_FAILED, h_media_failed, kStay},    {USB_EV_CONNECT_TIMEOUT, h_timeout, kStay},
    {USB_EV_START_FAILED, h_start_failed, kStay},    {USB_EV_CONNECT, h_refuse, kStay},
    {USB_EV_BUS_CONNECTED, h_bus, kStay},            {USB_EV_BUS_DISCONNECTED, h_bus, kStay},
    {0, nullptr, 0}};
// A card change is being applied. Further changes are only recorded, so the class handles one at a
// time and h_settle starts the next round.
const Row kState5[] = {
    {USB_EV_MEDIA_REQ, h_apply, kStay},              {USB_EV_MEDIA_APPLIED, h_settle, kStay},
    {USB_EV_CONNECT_DONE, h_settle, kStay},          {USB_EV_MEDIA_SETTLED, h_report_removal, 4},
    {USB_EV_CONFIGURED, h_activate, kStay},          {USB_EV_DISCONNECT, h_disconnect_flush, 6},
    {USB_EV_CARD_MOUNTED, h_read, kStay},            {USB_EV_CARD_UNMOUNTED, h_removed_read, kStay},
    {USB_EV_PRINT_READY, h_print_ready, kStay},      {USB_EV_PRINT_TAKEN, h_print_taken, kStay},
    {USB_EV_MEDIA_FAILED, h_media_failed, kStay},    {USB_EV_CONNECT, h_refuse, kStay},
    {USB_EV_BUS_CONNECTED, h_bus, kStay},            {USB_EV_BUS_DISCONNECTED, h_bus, kStay},
    {0, nullptr, 0}};
// The stop runs in the opposite order to the start: classes answer, the USB library stops, then
// the device layer and the function layer. A disconnect that came from state 5 first waits for one
// of the three media events, which then starts the class stop.
const Row kState6[] = {
    {USB_EV_CLASS_STOPPED, h_answer_stop, kStay},            {USB_EV_ALL_STOP_ANSWERED, h_usb_stop, kStay},
    {USB_EV_USB_STOPPED, h_device_stop, kStay},              {USB_EV_DEVICE_STOPPED, h_function_stop, kStay},
    {USB_EV_FUNCTION_STOPPED, h_answer_function_stop, kStay}, {USB_EV_ALL_STOPPED, h_disconnected, 2},
    {USB_EV_STOP_FAILED, h_disconnect_failed, 2},            {USB_EV_MEDIA_REQ, h_stop_classes, kStay},
    {USB_EV_MEDIA_SETTLED, h_stop_classes, kStay},           {USB_EV_MEDIA_APPLIED, h_removal_stop, kStay},
    {USB_EV_CARD_MOUNTED, h_read, kStay},                    {USB_EV_CARD_UNMOUNTED, h_unmount_read, kStay},
    {USB_EV_CONNECT, h_refuse, kStay},                       {USB_EV_DISCONNECT, h_refuse, 2},
    {USB_EV_BUS_CONNECTED, h_bus, kStay},                    {USB_EV_BUS_DISCONNECTED, h_bus, kStay},
    {0, nullptr, 0}};
const Row* const kStates[] = {kState0, kState1, kState2, kState3, kState4, kState5, kState6};

void dispatch(const UsbCtrlMsg& m) {
    // The state is a safe index because it changes only to a row's `next`, and those are 0 to 6
    // apart from kStay.
    const Row* row = kStates[s_ctx.state];
    while (row->event != 0 && row->event != m.event) ++row;
    if (row->event == 0) {
        usb_blog_put(USB_CTRL_MODULE, kLevel, USB_BLOG_LOOP, s_ctx.state, m.event);
        usb_blog_put(USB_CTRL_MODULE, kLevel, USB_BLOG_UNHANDLED, m.event, s_ctx.state);
        return;
    }
    int32_t r = row->handler(m);
    // A handler that fails keeps the current state, whatever its row names as the next one.
    if (r != 0) {
        log_fail(kAreaTask, m.event, uint32_t(r));
        return;
    }
    // The state changes only after the handler has returned. Events the handler posted are taken
    // later, so they are looked up in the new state's table.
    if (row->next != kStay) s_ctx.state = row->next;
}

// The timer is stopped before anything is cleared. Setting the first-notice flag again makes the
// next card-state notice count as the first, which state 0 needs to get to state 2.
void reset_context() {
    stop_connect_timer();
    s_ctx = Context{};
    usb_ctrl_FillClasses();
    s_first_notice = true;
}

}  // namespace

// ---- shared with the classes ----------------------------------------------------------------------------

usb_class_desc usb_ctrl_classes[USB_CLASS_COUNT] = {
    {0, USB_CLASS_KIND_MSC, 0, nullptr, nullptr, nullptr},
    {1, 0, 1, nullptr, nullptr, nullptr},
};

namespace {
// The still-image class's tables come with its own library (it sits on the PTP responder
// and print control), which hands them over at the start; without them a connection that
// selects the class fails its start.
UsbClassProviders s_providers[USB_CLASS_COUNT] = {
    {usb_msc_DeviceOps, nullptr, usb_msc_AppOps},
    {nullptr, nullptr, nullptr},
};
}  // namespace

// An index beyond the registry is ignored. The class tables are filled again in either case, so
// new providers take effect without a reset.
void usb_ctrl_SetProviders(uint32_t class_index, const UsbClassProviders& providers) {
    if (class_index < USB_CLASS_COUNT) s_providers[class_index] = providers;
    usb_ctrl_FillClasses();
}

// A class without a provider gets a null table. The handlers test for that and log or fail the
// step rather than call through it.
void usb_ctrl_FillClasses() {
    for (uint32_t i = 0; i < USB_CLASS_COUNT; ++i) {
        usb_class_desc& c = usb_ctrl_classes[i];
        c.device = s_providers[i].device != nullptr ? s_providers[i].device() : nullptr;
        c.function = s_providers[i].function != nullptr ? s_providers[i].function() : nullptr;
        c.app = s_providers[i].app != nullptr ? s_providers[i].app() : nullptr;
    }
}

namespace {
// Messages that found mailbox 15 full. A sender must not wait for a slot there: the task
// itself waits for some senders (its notices wait for a slot of the event manager, whose
// notification entry posts the card events here), and a lost message can be a plug-out or a
// completion nobody sends again. So a message that finds
// no slot waits here, in order; while any does, later messages queue behind it, and the task
// takes them once the mailbox is empty. The ring outlasts any burst of the module's senders;
// a message past it is logged and lost as before.
constexpr uint32_t kOverflowSlots = 32;
struct Overflow {
    sys::Mutex mutex;  // guards the ring
    UsbCtrlMsg ring[kOverflowSlots];
    uint32_t first = 0;
    uint32_t count = 0;
};
Overflow s_overflow;

// The oldest message that found the mailbox full, if any.
bool take_overflow(UsbCtrlMsg* m) {
    s_overflow.mutex.lock();
    bool taken = s_overflow.count != 0;
    if (taken) {
        *m = s_overflow.ring[s_overflow.first];
        // The indices wrap around the ring: with first = 30 and count = 3 the messages sit in
        // slots 30, 31 and 0. Taking one makes first 31, and the next message to arrive goes to
        // slot (31 + 2) % 32 = 1.
        s_overflow.first = (s_overflow.first + 1) % kOverflowSlots;
        --s_overflow.count;
    }
    s_overflow.mutex.unlock();
    return taken;
}

// The next message without waiting: the mailbox's, which are older, then the overflow's.
bool next_message(UsbCtrlMsg* m) { return CMN_RcvMbfTmo(USB_CTRL_MBF, m, 0) > 0 || take_overflow(m); }
}  // namespace

// Callable from any task; it does not wait for a mailbox slot. Only a payload over 12 bytes is
// refused with 1. Past that check the result is 0, and a message that could not be queued shows up
// only in the log.
int32_t usb_ctrl_send(uint16_t event, uint8_t value, const void* data, uint8_t length) {
    if (length > 12) {
        log_fail(kAreaRequest, event, length);
        return 1;
    }
    UsbCtrlMsg msg{event, length, value, {}};
    if (data != nullptr && length > 0) std::memcpy(msg.data, data, length);
    const CmnTaskRow* sender = CMN_TaskRow(CMN_GetTid());
    if (sender != nullptr && sender->mbfid == USB_CTRL_MBF) {
        // The task's own post is relayed by the send task, which waits for a slot itself:
        // nothing of it goes through the overflow, so no lock is held across the relay.
        int32_t relayed = CMN_SndMbfNoWait(USB_CTRL_MBF, &msg, sizeof msg);
        if (relayed != 0) log_fail(kAreaRequest, event, uint32_t(relayed));
        return 0;
    }
    s_overflow.mutex.lock();
    // While older messages wait in the ring the mailbox is not even tried, otherwise this one
    // would overtake them. The lock covers both the try and the store, so two senders cannot swap
    // places between them.
    int32_t r = s_overflow.count == 0 ? CMN_SndMbfNoWait(USB_CTRL_MBF, &msg, sizeof msg) : -1;
    if (r != 0 && s_overflow.count < kOverflowSlots) {
        s_overflow.ring[(s_overflow.first + s_overflow.count) % kOverflowSlots] = msg;
        ++s_overflow.count;
        r = 0;
    }
    s_overflow.mutex.unlock();
    if (r != 0) log_fail(kAreaRequest, event, uint32_t(r));
    return 0;
}

void usb_ctrl_Notice(uint16_t code, uint8_t value) {
    // Only the first parameter byte carries data; the others are zero.
    EvntMsg msg{kSenderId, code, {}};
    msg.param[0] = value;
    int32_t r = EVNT_MGR_SendMsg(&msg);
    log_notice(code, value);
    if (r != 0) log_fail(kAreaRequest, code, uint32_t(r));
}

// The slot of the camera's medium: the one the media server has mounted where it knows one
// (0x80xx the memory card of the maker's format in slot 0, 0x84xx the SD card in slot 1), so
// that the unit named after the medium carries that medium's card state; a body without the
// media switch keeps setting 169 at 1 while the SD card is the medium. With no drive known,
// the slot setting 169 names.
uint8_t usb_ctrl_CardSlot() {
    MprsrvMediaStateRecord record{};
    if (mprsrv_GetMediaState(&record) == 0) {
        // Only the high byte of the state counts: 0x8401 masked with 0xFF00 is 0x8400, so it means
        // slot 1.
        if ((record.state & 0xFF00) == 0x8000) return 0;
        if ((record.state & 0xFF00) == 0x8400) return 1;
    }
    // The fallback setting counts from 1, so value 1 is slot 0 and value 2 is slot 1. Other values
    // and failed reads are logged and give slot 0.
    uint8_t v = 0;
    int32_t r = STG_GetValue(0, STG_PARAM_ID_MEMORY_CARD, &v);
    if (r == 0 && v == 1) return 0;
    if (r == 0 && v == 2) return 1;
    log_fail(kAreaSetting, 2, r != 0 ? uint32_t(r) : v);
    return 0;
}

// The current medium by the media server's state code: 0 the memory card of the maker's
// format, 1 the SD card; any other code (no drive known) or a failed read counts as 0.
uint8_t usb_ctrl_MediaType() {
    MprsrvMediaStateRecord record{};
    if (mprsrv_GetMediaState(&record) != 0) {
        log_fail(kAreaSetting, 4);
        return 0;
    }
    switch (record.state & 0xFF00) {
    case 0x8000: return 0;
    case 0x8400: return 1;
    default: log_fail(kAreaSetting, 3, record.state); return 0;
    }
}

uint8_t usb_ctrl_State() { return s_ctx.state; }

// Dispatches on the caller's thread until nothing is left, including messages the handlers post to
// the mailbox along the way, and returns how many were handled. It never sleeps.
int32_t usb_ctrl_RunPending() {
    int32_t count = 0;
    UsbCtrlMsg m{};
    while (next_message(&m)) {
        dispatch(m);
        ++count;
    }
    return count;
}

void usb_ctrl_ResetForTest() {
    s_overflow.mutex.lock();
    // Clearing the two indices is enough: old entries stay in the array but can no longer be
    // reached.
    s_overflow.first = s_overflow.count = 0;
    s_overflow.mutex.unlock();
    reset_context();
    usb_msc_Reset();
}

// ---- the task ---------------------------------------------------------------------------------------

void tsk_usb_ctrl() {
    usb_blog_init();
    reset_context();
    SYS_RL_Set(kRlFactor, 0);
    usb_blog_put(USB_CTRL_MODULE, kLevel, USB_BLOG_TASK_START, uint16_t(sys::process_id()), uint32_t(sys::process_id()));
    CMN_SchedClockMark("tsk_usb_ctrl");
    for (;;) {
        UsbCtrlMsg m{};
        if (next_message(&m)) {
            dispatch(m);
            continue;
        }
        // Nothing waits in the overflow now; a message goes there only while the mailbox is
        // full, so this receive does not sleep past it.
        int32_t n = CMN_RcvMbf(USB_CTRL_MBF, &m);
        if (n <= 0) {
            // A failed receive leaves nothing to dispatch.
            log_fail(kAreaTask, 0, uint32_t(n));
            continue;
        }
        dispatch(m);
    }
}

// ---- requests ----------------------------------------------------------------------------------------

namespace {
// A null completion is refused here, before anything is posted. Otherwise the pointer itself is
// copied into the message data, where completion_in reads it back.
int32_t post_completion(uint16_t event, UsbCtrlCompletion completion) {
    if (completion == nullptr) {
        log_fail(kAreaRequest, event);
        return 1;
    }
    return usb_ctrl_send(event, USB_CTRL_NO_VALUE, &completion, sizeof completion);
}
}  // namespace

int32_t USB_CTRL_ReqConnect(UsbCtrlCompletion completion) { return post_completion(USB_EV_CONNECT, completion); }
int32_t USB_CTRL_ReqDisconnect(UsbCtrlCompletion completion) { return post_completion(USB_EV_DISCONNECT, completion); }

// The record must be stored before the event is posted, or the task could take the previous one.
// There is one place per class, so a second call before the task has read the first replaces it.
// Only the record is copied, not the memory it points to.
int32_t USB_CTRL_ClassReady(uint8_t class_index, const UsbCtrlClassStart* record) {
    if (record == nullptr) {
        log_fail(kAreaRequest, USB_EV_CLASS_READY);
        return 1;
    }
    if (class_index >= USB_CLASS_COUNT) {
        log_fail(kAreaRequest, USB_EV_CLASS_READY, class_index);
        return 1;
    }
    s_start_mutex.lock();
    s_class_start[class_index] = *record;
    s_start_mutex.unlock();
    return usb_ctrl_send(USB_EV_CLASS_READY, class_index, nullptr, 0);
}
UsbCtrlClassStart usb_ctrl_ClassStartOf(uint8_t class_index) {
    if (class_index >= USB_CLASS_COUNT) return UsbCtrlClassStart{};
    s_start_mutex.lock();
    UsbCtrlClassStart r = s_class_start[class_index];
    s_start_mutex.unlock();
    return r;
}
int32_t USB_CTRL_ClassStopAck(uint8_t class_index) {
    return usb_ctrl_send(USB_EV_CLASS_STOPPED, class_index, nullptr, 0);
}
int32_t USB_CTRL_ClassMediaReq(uint8_t class_index, uint32_t word) {
    return usb_ctrl_send(USB_EV_MEDIA_REQ, class_index, &word, sizeof word);
}

// A repeated call with the library already open returns 0 and changes nothing.
int32_t USB_CTRL_Init() {
    if (s_usbif != nullptr) return 0;
    usbif_t* handle = nullptr;
    if (usbif_initialize(&handle, kUsbEvents) != 0 || handle == nullptr) {
        log_fail(kAreaLibrary, 5);
        return 2;
    }
    if (handle->ops->open(handle) != 0) {
        log_fail(kAreaLibrary, 6);
        usbif_destroy(handle);
        return 2;
    }
    // Published only after the open has succeeded, so the task never sees a handle that is not
    // open. On a failed open the handle has been destroyed and s_usbif stays null.
    s_usbif = handle;
    return 0;
}

// Calling this without an open library is an error and returns 2. The handle is closed before it
// is destroyed, and the pointer is cleared so that later starts and stops fail with 255 instead of
// using it.
int32_t USB_CTRL_Term() {
    if (s_usbif == nullptr) {
        log_fail(kAreaLibrary, 7);
        return 2;
    }
    s_usbif->ops->close(s_usbif);
    usbif_destroy(s_usbif);
    s_usbif = nullptr;
    usb_ctrl_send(USB_EV_CLOSED, USB_CTRL_NO_VALUE, nullptr, 0);
    reset_context();
    return 0;
}

// Turns an event manager notice into a task message. The code is in bytes 2 and 3 and the data
// starts at byte 4. The lengths match what read_card_state reads: slot and status word for a
// mount, the slot alone for an unmount, and 2 bytes plus two words, 6 in all, for a card state. An
// unknown code returns 2 and posts nothing.
int32_t USB_CTRL_SendEventNotifyCb(const uint8_t* notice) {
    if (notice == nullptr) {
        log_fail(kAreaRequest, 0);
        return 2;
    }
    uint16_t code = 0;
    std::memcpy(&code, notice + 2, 2);
    const uint8_t* data = notice + 4;
    switch (code) {
    case 0x7004: return usb_ctrl_send(USB_EV_CARD_MOUNTED, USB_CTRL_NO_VALUE, data, 4);
    case 0x7005: return usb_ctrl_send(USB_EV_CARD_UNMOUNTED, USB_CTRL_NO_VALUE, data, 1);
    case 0x7006: {
        // The exchange reads and clears the flag in one step, so two notices arriving together
        // cannot both count as the first.
        bool first = s_first_notice.exchange(false);
        return usb_ctrl_send(first ? USB_EV_FIRST_CARD_STATE : USB_EV_CARD_STATE, USB_CTRL_NO_VALUE, data, 6);
    }
    default: log_fail(kAreaRequest, code); return 2;
    }
}

// The service link: the outside service process with libhostlink, which follows the USB
// connection and the host's service channel itself.
int32_t USB_CTRL_LinkStart() { return varsel_service_process_start() == 0 ? 0 : 1; }
int32_t USB_CTRL_LinkStop() {
    varsel_service_process_stop();
    return 0;
}
