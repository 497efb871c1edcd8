// The mass-storage class: the file-manager side's request entry with its start record and
// queue, the device part over the mass-storage interface library (logical unit 0, the
// "MEMORY_CARD" slot's card), and the class's notices.
#include <sys/ipc.h>
#include <sys/msg.h>

#include <cerrno>
#include <cstddef>
#include <cstring>

#include "connect/usbctrl/usb_ctrl_local.h"
#include "platform/posix/sysv_queue.h"
#include "platform/usb/usbgmscif.h"

// Media-status changes for logical unit 0 pass through a System V queue here, so that the
// mass-storage interface library gets one at a time. usb_ctrl_MscPrepare makes the queue, fills
// this start record and hands it over with USB_CTRL_ClassReady; device_start then takes the queue
// id from it, opens the library and queues the first status. The library's callbacks carry it on:
// on_init and the completion callbacks each pull the next request through process_one. Outcomes go
// back to the task as mailbox 15 messages, so prepare has to come before the first start.
UsbCtrlMscStart usb_ctrl_mscStart = {{-1, nullptr, 0, 0, {}}, {nullptr}};

namespace {

constexpr uint8_t kMscLevel = 1;
// Differs from both statuses media_status can give, 1 and 2, so an idle unit never looks as if a
// change were in flight.
constexpr uint8_t kMarkerIdle = 4;
constexpr long kRequestType = 1;
constexpr int32_t kQueueFailure = 255;
// The queue is the mass-storage function's own: no other user of the machine reads it.
constexpr int kQueueMode = 0600;

void fm_trace(uint16_t code, uint32_t value) {
    usb_blog_put(USB_CTRL_FMGR_MODULE, kMscLevel, USB_BLOG_INFO, code, value);
}
void fm_error(uint16_t code, uint32_t value) {
    usb_blog_put(USB_CTRL_FMGR_MODULE, kMscLevel, USB_BLOG_FAIL, code, value);
}
// Logs two records, the site and then the error. The detail code keeps only the low 16 bits, so
// 0x00020001 gives code 1 with the whole word as value.
void fail(uint32_t site, uint32_t error) {
    usb_blog_put(USB_CTRL_MODULE, kMscLevel, USB_BLOG_FAIL, 6, site);
    usb_blog_put(USB_CTRL_MODULE, kMscLevel, USB_BLOG_DETAIL, uint16_t(error), error);
}

// The host may hand out queue id 0: whether a queue was made is kept apart from the id, so
// that none is left behind.
bool s_queue_made = false;

// msgsnd and msgrcv require the long type as first member.
struct Request {
    long type;
    uint32_t unit;
    uint32_t status;
    uint32_t silent;
};
// System V sizes leave out the type. With an 8-byte long the struct is padded to 24 bytes, so
// sizeof minus the type would give 16 instead of 12.
constexpr size_t kRequestBody = 12;  // the three words after the type
static_assert(offsetof(Request, silent) + sizeof(uint32_t) - offsetof(Request, unit) == kRequestBody);

struct Unit {
    uint8_t busy;
    uint8_t inFlight;
};

// The units' busy flags and statuses in flight: updated by tsk_usb_ctrl (apply) and by the
// library's callbacks; the System V queue serialises the requests themselves.
Unit s_units[USBGMSCIF_UNITS];
// Set by on_init with code 1, not by usbgmscif_init returning, so requests queued in between have
// to wait.
bool s_initialised = false;
bool s_started = false;
int32_t s_queue = -1;
uint8_t s_card_state = USB_CARD_NONE;
UsbAppRequest s_request = usb_ctrl_MscEvent;

// Maps a card-state code to the library's status: ready (1) and 4 give 1, the rest give 2. A code
// above 5 is logged and handled as 5, so 7 gives 2.
uint32_t media_status(uint8_t card_state) {
    static const uint8_t kStatus[6] = {2, 1, 2, 2, 1, 2};
    if (card_state > 5) {
        fail(1, card_state);
        card_state = 5;
    }
    return kStatus[card_state];
}

void all_idle() {
    for (Unit& u : s_units) u = Unit{0, kMarkerIdle};
}

int32_t queue_request(uint32_t unit, uint32_t status, uint32_t silent) {
    if (s_queue < 0) {
        fail(2, uint32_t(s_queue));
        return kQueueFailure;
    }
    // msgsnd copies the body into the kernel, so a local is enough. Flag 0 lets the call block
    // while the queue is full.
    Request r{kRequestType, unit, status, silent};
    if (posix::msgsnd(s_queue, &r, kRequestBody, 0) != 0) {
        fail(3, uint32_t(errno));
        return kQueueFailure;
    }
    return 0;
}

void on_silent_done(const usbgmscif_completion_t* done);
void on_reported_done(const usbgmscif_completion_t* done);

// A unit that is busy or a library not ready keeps the request waiting; an absent change in
// flight makes a present request pointless.
bool must_wait(uint32_t unit, uint32_t status, bool* drop) {
    *drop = false;
    if (s_units[unit].busy == 0 && s_initialised) return false;
    *drop = s_units[unit].inFlight == USBGMSCIF_MEDIA_ABSENT && status == USBGMSCIF_MEDIA_PRESENT;
    return true;
}

uint32_t issue(uint32_t unit, uint32_t status, usbgmscif_status_callback_t done) {
    // The status in flight is set before the call, as the library may complete at once.
    s_units[unit] = Unit{1, uint8_t(status)};
    uint32_t r = usbgmscif_setMediaStatus(unit, status, done);
    // A non-zero upper half means failure: 0x00010000 fails, 0x0000FFFF does not. The unit is then
    // idled again, or must_wait would hold back later requests.
    if ((r >> 16) != 0) {
        s_units[unit] = Unit{0, kMarkerIdle};
        fail(4, r);
    }
    return r;
}

// Handles at most one message, without blocking, because it runs inside the library's callbacks.
// An empty queue or a missing one counts as success.
int32_t process_one() {
    if (s_queue < 0) return 0;
    Request r{};
    ssize_t n = posix::msgrcv(s_queue, &r, kRequestBody, 0, IPC_NOWAIT);
    if (n < 0) {
        if (errno == ENOMSG) return 0;
        fail(5, uint32_t(errno));
        return kQueueFailure;
    }
    if (r.unit >= USBGMSCIF_UNITS) {
        fail(6, r.unit);
        return 0;
    }
    bool drop = false;
    // A request that cannot go out yet returns to the tail of the queue, behind those already
    // there, and waits for a later callback.
    if (must_wait(r.unit, r.status, &drop)) {
        if (drop) fail(7, r.status);
        else return queue_request(r.unit, r.status, r.silent);
        return 0;
    }
    uint32_t rc = issue(r.unit, r.status, r.silent == 1 ? on_silent_done : on_reported_done);
    return (rc >> 16) != 0 ? kQueueFailure : 0;
}

void on_init(const uint32_t* code) {
    if (code == nullptr) return;
    if (*code == 1) {
        all_idle();
        s_initialised = true;
        // Sends the first waiting request only; its completion pulls the next.
        process_one();
    } else if (*code == 2) {
        all_idle();
        s_initialised = false;
    } else {
        fail(8, *code);
    }
}

// Completion of the request device_start queues. It posts no event 11, since the start reports
// itself with event 4.
void on_silent_done(const usbgmscif_completion_t* done) {
    if (done->unit >= USBGMSCIF_UNITS) {
        fail(9, done->unit);
        return;
    }
    if (done->result != USBGMSCIF_DONE) {
        fail(10, done->result);
        return;
    }
    // The unit must be idle before process_one runs, which would otherwise find it busy and put
    // the next request back.
    s_units[done->unit] = Unit{0, kMarkerIdle};
    process_one();
}

void on_reported_done(const usbgmscif_completion_t* done) {
    if (done->unit >= USBGMSCIF_UNITS || done->result != USBGMSCIF_DONE) {
        fail(11, done->unit >= USBGMSCIF_UNITS ? done->unit : done->result);
        usb_ctrl_send(USB_EV_MEDIA_FAILED, 0, nullptr, 0);
        return;
    }
    s_units[done->unit] = Unit{0, kMarkerIdle};
    usb_ctrl_send(USB_EV_MEDIA_APPLIED, 0, nullptr, 0);
    process_one();
}

// ---- device operations --------------------------------------------------------------------------------

int32_t device_start(uint32_t, const void* record, uint32_t, const uint8_t* card_state) {
    if (s_started) return 0;
    // With a card state the record is the start record from prepare; without one it is the
    // card-state bytes themselves. A null record keeps the queue and card state already held.
    if (record != nullptr && card_state != nullptr) {
        const auto* start = static_cast<const UsbCtrlMscStart*>(record);
        s_queue = start->info.queueId;
        // A negative id does not end the start here: queue_request below refuses it with 255, and
        // the start ends in event 26.
        if (s_queue < 0) fail(12, uint32_t(s_queue));
        s_card_state = start->info.cardState;
        // Writes into the names table of usb_ctrl_mscStart, which the library is given next, so it
        // must be filled before usbgmscif_init.
        start->info.deviceNames[0] = usb_ctrl_MediaType() == 1 ? "/dev/mmca" : "/dev/vx";
        int32_t r = 0;
        if ((usbgmscif_init(0, start->info.deviceNames, on_init) >> 16) != 0) {
            fail(13, 0);
            r = 2;
        } else {
            const uint8_t read_only[1] = {0};
            if ((usbgmscif_setReadOnly(read_only) >> 16) != 0) {
                fail(14, 0);
                r = kQueueFailure;
            }
        }
        // Leaves before anything is queued and with s_started still false, so a later start goes
        // through the whole opening again.
        if (r != 0) {
            usb_ctrl_send(USB_EV_START_FAILED, USB_CTRL_NO_VALUE, nullptr, 0);
            return r;
        }
    } else if (record != nullptr) {
        // A restart by the host's configuration choice: the applied bytes come as the record.
        s_card_state = static_cast<const uint8_t*>(record)[usb_ctrl_CardSlot()];
    }
    int32_t r = queue_request(0, media_status(s_card_state), 1);
    // A library that is ready already (the host chose its configuration before this start
    // ran) calls back no more: the request goes out now instead of waiting for ever.
    if (r == 0 && s_initialised && s_units[0].busy == 0) process_one();
    // Event 4 says that the first status was queued, not that the library has applied it.
    usb_ctrl_send(r != 0 ? USB_EV_START_FAILED : USB_EV_DEVICE_STARTED, r != 0 ? USB_CTRL_NO_VALUE : 0, nullptr, 0);
    s_started = true;
    return r;
}

// Leaves the library, the queue and the unit state as they are, so the next start may find the
// library ready already.
int32_t device_stop() {
    usb_ctrl_send(USB_EV_DEVICE_STOPPED, 0, nullptr, 0);
    s_started = false;
    return 0;
}

int32_t device_apply(uint32_t, uint32_t, const uint8_t* card_state) {
    if (card_state == nullptr) return 2;
    const uint32_t status = media_status(card_state[usb_ctrl_CardSlot()]);
    bool drop = false;
    if (must_wait(0, status, &drop)) {
        if (drop) {
            fail(15, status);
            return 0;
        }
        // Silent 0 makes the later completion post event 11, just as when the request is issued
        // directly below.
        return queue_request(0, status, 0);
    }
    return (issue(0, status, on_reported_done) >> 16) != 0 ? 2 : 0;
}

int32_t device_timeout() {
    usb_ctrl_Notice(USB_NOTICE_STATE, 8);
    return 0;
}

int32_t device_flush() {
    // A ready library completes its requests through the callbacks. Without one nothing would pull
    // the queue, so it is emptied here and a single event 11 stands for all the requests
    // discarded.
    if (s_initialised) return 0;
    for (;;) {
        if (s_queue < 0) break;
        Request r{};
        if (posix::msgrcv(s_queue, &r, kRequestBody, 0, IPC_NOWAIT) >= 0) continue;
        if (errno != ENOMSG) fail(16, uint32_t(errno));
        break;
    }
    usb_ctrl_send(USB_EV_MEDIA_APPLIED, 0, nullptr, 0);
    return 0;
}

const UsbDeviceOps kDeviceOps = {device_start, device_stop, device_apply, device_timeout, device_flush};

// ---- application operations -----------------------------------------------------------------------------

int32_t app_request(uint32_t type, const uint8_t* data, uint32_t length) { return s_request(type, data, length); }
int32_t app_replace(UsbAppRequest handler) {
    // A null handler restores the default entry, so app_request can call s_request unchecked.
    s_request = handler != nullptr ? handler : usb_ctrl_MscEvent;
    return 0;
}
int32_t app_class_notice(uint32_t n) {
    if (n == 0) usb_ctrl_Notice(USB_NOTICE_STATE, 0);
    else if (n == 1 || n == 2) usb_ctrl_Notice(USB_NOTICE_STATE, 9);
    return 0;
}
int32_t app_card_notice(uint32_t) {
    usb_ctrl_Notice(USB_NOTICE_MSC_SLOT, usb_ctrl_CardSlot());
    return 0;
}

const UsbAppOps kAppOps = {app_request, app_replace, app_class_notice, app_card_notice};

}  // namespace

const UsbDeviceOps* usb_msc_DeviceOps() { return &kDeviceOps; }
const UsbAppOps* usb_msc_AppOps() { return &kAppOps; }

UsbMscUnitState usb_msc_Unit(uint32_t unit) {
    // An unknown unit reads as 0, 0, which differs from an idle one's 0, 4.
    return unit < USBGMSCIF_UNITS ? UsbMscUnitState{s_units[unit].busy, s_units[unit].inFlight} : UsbMscUnitState{};
}
bool usb_msc_Initialised() { return s_initialised; }

// Forgets the queue id without removing the queue; s_queue_made stays set, so the next prepare
// still removes it.
void usb_msc_Reset() {
    all_idle();
    s_initialised = false;
    s_started = false;
    s_queue = -1;
    s_card_state = USB_CARD_NONE;
    s_request = usb_ctrl_MscEvent;
}

// ---- the file-manager side --------------------------------------------------------------------------------

void usb_ctrl_MscPrepare(const uint8_t* data) {
    UsbCtrlMscInfo& info = usb_ctrl_mscStart.info;
    if (s_queue_made) {
        fm_trace(3, uint32_t(info.queueId));
        // The old queue goes before the record is cleared, as the record holds its only id on this
        // side. System V queues outlive their users until removed.
        if (posix::msgctl(info.queueId, IPC_RMID, nullptr) < 0) {
            int e = errno;
            fm_error(337, uint32_t(-1));
            fm_error(338, uint32_t(e));
        }
    }
    usb_ctrl_mscStart = UsbCtrlMscStart{{-1, nullptr, 0, 0, {}}, {nullptr}};
    // IPC_PRIVATE makes a new queue on every call. On failure the id of -1 is still handed over,
    // and device_start reports it.
    int id = posix::msgget(IPC_PRIVATE, IPC_CREAT | kQueueMode);
    if (id < 0) fm_error(305, uint32_t(errno));
    s_queue_made = id >= 0;
    fm_trace(2, uint32_t(id));
    info.queueId = id;
    info.deviceNames = usb_ctrl_mscStart.names;
    info.cardState = data != nullptr ? data[usb_ctrl_CardSlot()] : uint8_t(USB_CARD_NONE);
    // The class record is a local, but it points to the static start record, which stays valid
    // after the return.
    UsbCtrlClassStart record{&usb_ctrl_mscStart, nullptr, uint16_t(sizeof usb_ctrl_mscStart), 0};
    int32_t r = USB_CTRL_ClassReady(0, &record);
    if (r != 0) fm_error(202, uint32_t(r));
}

// Returns 0 for every type: failures are only logged, and so are types 5 and 6, which reach the
// default case.
int32_t usb_ctrl_MscEvent(uint32_t type, const uint8_t* data, uint32_t) {
    fm_trace(1, type);
    switch (type) {
    case USB_APP_START: usb_ctrl_MscPrepare(data); return 0;
    case USB_APP_STOP: {
        int32_t r = USB_CTRL_ClassStopAck(0);
        if (r != 0) fm_error(237, uint32_t(r));
        return 0;
    }
    case USB_APP_CARD_CHANGED: {
        int32_t r = USB_CTRL_ClassMediaReq(0, 0);
        if (r != 0) fm_error(277, uint32_t(r));
        return 0;
    }
    case USB_APP_ACTIVATED:
    case USB_APP_DEACTIVATED: return 0;
    default: fm_error(119, type); return 0;
    }
}
