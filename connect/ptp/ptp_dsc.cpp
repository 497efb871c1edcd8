/*
 * Serves a camera's JPEG images and storages to a PTP host, through a table of operations and a
 * table of events that the responder core looks up by code. For each operation a check validates
 * the request and prepares a transfer record, the data handler is then called once per part and
 * advances that record, and the response handler closes the transaction. The description of the
 * last image and the head of its file are cached, so the handlers after a check depend on what it
 * left there. Handles from 0x80000000 up are passed on to the DPS files. Storage events rebuild or
 * drop the image list under its own lock.
 */
#include "connect/ptp/ptp_dsc.h"

#include <cstdio>
#include <cstring>

#include "connect/ptp/pfw_alloc.h"
#include "connect/ptp/ptp_dps.h"
#include "connect/usbctrl/usb_blog.h"
#include "fs/dfm/dfm.h"
#include "fs/dfm/dfm_name.h"
#include "fs/file_ctrl/stl_parse.h"
#include "fs/fmgr/fmgr.h"

namespace ptp_dsc_file {

constexpr uint8_t kModule = 25;
// Response codes of the PTP standard. A check or data handler returns one to refuse and 0 to
// accept, while a response handler writes the code into the container and returns 0.
constexpr uint16_t kOk = 0x2001, kGeneralError = 0x2002, kSessionNotOpen = 0x2003, kBadTransaction = 0x2004,
                   kParameterNotSupported = 0x2006, kBadStorage = 0x2008,
                   kBadHandle = 0x2009, kBadFormat = 0x200B, kNoThumbnail = 0x2010, kStoreNotAvailable = 0x2013,
                   kBusy = 0x2019, kBadParameter = 0x201D, kSessionOpen = 0x201E;

// Internal results of the object side.
enum : int32_t {
    // Kept apart from the PTP codes: these small numbers go to the log as they are and are
    // translated, mostly by map_error, before they reach the host.
    E_DATE = 4, E_NO_MEMORY = 11, E_FILE = 14, E_NO_STORAGE = 17, E_EMPTY_SLOT = 18, E_FORMAT = 19, E_OBJECT = 20,
    E_NO_THUMB = 25, E_NO_OBJECTS = 26,
};
constexpr uint32_t kListMax = 9999;
constexpr uint32_t kWorkSize = 128 * 1024;
// Half of the work buffer, so the head that read_head loads there always fits.
constexpr uint32_t kDescribeRead = 64 * 1024;
constexpr uint32_t kReadAhead = 4 * 1024 * 1024, kReadAheadSmall = 32 * 1024;
constexpr uint16_t kImageFormat = 0x3801;

struct Capacity {
    uint64_t maximum;
    uint64_t free;
};

// The handover lock is created by the first ptp_dsc_Start and then kept, while storageLock lives
// only from the worker's start callback to its stop callback. In ids the index is the storage
// number and the value the PTP id, with 0 marking an empty slot; capacity runs parallel to it.
struct DscState {
    pfw_mutex* handover = nullptr;  // session and running flag
    pfw_mutex* storageLock = nullptr;
    uint32_t session = 0;
    bool running = false;
    uint32_t ids[PTP_DSC_STORAGES] = {};
    Capacity capacity[PTP_DSC_STORAGES] = {};
    uint16_t topFolder = 100;
    uint32_t slot = 0;
};
DscState g;

// The cached description of the last image asked about.
struct ObjectInfo {
    uint32_t handle = 0;  // 0: none cached
    uint32_t storage = 0;
    uint16_t protection = 0;
    uint32_t size = 0;
    uint32_t thumbSize = 0, thumbWidth = 0, thumbHeight = 0;
    uint32_t width = 0, height = 0;
    // Points into the work buffer, not to a copy, so it holds only as long as that buffer still
    // has this image's head.
    const uint8_t* thumb = nullptr;
    char name[16] = {};
    char date[16] = {};
    char path[80] = {};
};

// An image file being streamed: the read-ahead buffer and what it holds.
struct OpenFile {
    // While the file is open, the unread bytes are the `buffered` ones starting at buffer +
    // position. A cleared open flag also tells the readers that the end of the file was reached.
    bool open = false;
    uint32_t handle = 0;
    uint8_t* buffer = nullptr;
    uint32_t capacity = 0;
    uint32_t position = 0;
    uint32_t buffered = 0;
};

// Progress of one data phase across its parts. `first` marks the part that must carry the
// container header; remaining and offset count bytes, or handles for the object list.
struct Transfer {
    bool first = false;
    uint32_t remaining = 0;
    uint32_t offset = 0;
    uint32_t limit = 0xFFFFFFFF;  // partial object: the most bytes a part may take
};

// The image list (handles, count, listed, listedStorage) is built and read out under listLock. The
// work buffer, the description and the parse result belong together: describe fills all three for
// one image.
struct ObjectState {
    pfw_mutex* listLock = nullptr;
    uint32_t handles[kListMax] = {};
    uint32_t count = 0;
    bool listed = false;
    uint32_t listedStorage = 0;
    alignas(8) uint8_t work[kWorkSize] = {};
    ObjectInfo info;
    STL_ParseData parse;
    OpenFile file;
    Transfer object, partial, thumb, list;
    uint32_t sent = 0;  // bytes of the last partial object
};
ObjectState go;

void fail(uint16_t site, int32_t error) {
    pb_dbg_put(kModule, 1, 1, site, 0);
    pb_dbg_put(kModule, 1, 6, site, uint32_t(error));
}

// Null is accepted because the storage and list locks exist only while the responder's upper layer
// is started, and ptp_dsc_Running or ptp_dsc_ClearStorages may be called before that.
void lock(pfw_mutex* m) {
    if (m != nullptr) pfw_mutex_lock(m);
}
void unlock(pfw_mutex* m) {
    if (m != nullptr) pfw_mutex_unlock(m);
}

uint32_t session() {
    lock(g.handover);
    uint32_t s = g.session;
    unlock(g.handover);
    return s;
}

// No transaction, transaction 0, no session, too few parameters.
int32_t standard_check(const ptp_transaction* t, uint32_t params) {
    // The order decides which refusal the host sees: a request with transaction 0 gets 0x2004 even
    // when no session is open either. Once this returns 0, the first `params` entries were really
    // sent.
    if (t == nullptr) return kGeneralError;
    if (t->id == 0) return kBadTransaction;
    if (session() == 0) return kSessionNotOpen;
    if (t->count < params) return kBadParameter;
    return 0;
}

// For the operations that must work without a session: opening, closing and device info. The
// session handlers do their own tests when they respond.
int32_t check_accept(ptp_transaction*, const uint8_t*, uint32_t) { return 0; }
int32_t check_session0(ptp_transaction* t, const uint8_t*, uint32_t) { return standard_check(t, 0); }
int32_t check_session1(ptp_transaction* t, const uint8_t*, uint32_t) { return standard_check(t, 1); }
// Returns 0 even for a refusal code, so the worker treats the response as finished and it is sent;
// returning the code itself would take the error path.
int32_t respond(const ptp_transaction* t, uint16_t code, uint8_t* buffer, uint32_t* length, uint32_t count = 0,
                const uint32_t* params = nullptr) {
    *length = pfw_response_container(buffer, code, t->id, count, params);
    return 0;
}
int32_t respond_ok(ptp_transaction* t, uint8_t* buffer, uint32_t, uint32_t* length) {
    return respond(t, kOk, buffer, length);
}

int32_t open_session(ptp_transaction* t, uint8_t* buffer, uint32_t, uint32_t* length) {
    if (t->count == 0) return respond(t, kParameterNotSupported, buffer, length);
    if (t->params[0] == 0) return respond(t, kBadParameter, buffer, length);
    lock(g.handover);
    uint32_t open = g.session;
    // Test and store happen under one lock. With a session already open its id is kept and
    // returned as the parameter of the 0x201E answer.
    if (open == 0) g.session = t->params[0];
    unlock(g.handover);
    if (open != 0) return respond(t, kSessionOpen, buffer, length, 1, &open);
    return respond(t, kOk, buffer, length);
}
int32_t close_session(ptp_transaction* t, uint8_t* buffer, uint32_t, uint32_t* length) {
    if (t->id == 0) return respond(t, kBadTransaction, buffer, length);
    lock(g.handover);
    uint32_t open = g.session;
    g.session = 0;
    unlock(g.handover);
    // Only the closing of a real session is reported. The request reaches the DPS files on the
    // main thread, where a pending send ends with PTP_DPS_SESSION_CLOSED; if the post fails, the
    // host still gets its normal answer.
    if (open != 0) {
        int32_t r = PTP_PostRequest(4, PTP_DPS_SESSION_CLOSED, nullptr);
        if (r != 0) fail(4, r);
    }
    return respond(t, open == 0 ? kSessionNotOpen : kOk, buffer, length);
}

// A dataset of one part: the data header in front of what `write` puts behind it.
template <typename Write>
int32_t dataset(const ptp_transaction* t, uint8_t* buffer, uint32_t size, uint32_t* length, Write write) {
    // The writers have no limit of their own, so a dataset built through here must stay within 512
    // bytes. The size of the real buffer is tested only afterwards, before the copy.
    uint8_t scratch[512];
    uint8_t* end = write(scratch);
    uint32_t n = uint32_t(end - scratch);
    if (n + PTP_CONTAINER_HEADER > size) return PFW_EINVAL;
    uint32_t h = pfw_data_header(buffer, n + PTP_CONTAINER_HEADER, t->code, t->id);
    std::memcpy(buffer + h, scratch, n);
    *length = h + n;
    return 0;
}

int32_t device_info(ptp_transaction* t, uint8_t* buffer, uint32_t size, uint32_t* length) {
    return dataset(t, buffer, size, length, [](uint8_t* at) {
        // The fields follow the fixed order of the PTP DeviceInfo dataset, in which nothing is
        // tagged: leaving one out or swapping two shifts all that comes after. Empty strings and
        // arrays keep their places for that reason.
        at = pfw_put16(at, 100);
        at = pfw_put32(at, 0);
        at = pfw_put16(at, 0);
        at = pfw_put_string(at, "");
        at = pfw_put16(at, 0);
        // The operation table has 13 rows now. Beyond 16 a row would still be served by ptpa_row
        // but no longer announced here, so the array and the limit below must grow with the table;
        // the same holds for the 4 events.
        uint16_t ops[16];
        uint32_t n = 0;
        for (const ptp_operation* row = ptp_dsc_operations; row->code != 0 && n < 16; ++row) {
            ops[n++] = uint16_t(row->code);
        }
        at = pfw_put_array16(at, ops, n);
        uint16_t events[4];
        n = 0;
        for (const ptp_event_row* row = ptp_dsc_events; row->code != 0 && n < 4; ++row) {
            events[n++] = uint16_t(row->code);
        }
        at = pfw_put_array16(at, events, n);
        // Device properties and capture formats: the camera has none to offer, but the empty
        // arrays must be there.
        at = pfw_put_array16(at, nullptr, 0);
        at = pfw_put_array16(at, nullptr, 0);
        const uint16_t formats[] = {0x3002, 0x3801};
        at = pfw_put_array16(at, formats, 2);
        at = pfw_put_string(at, "Qiru Corporation");
        at = pfw_put_string(at, "Qiru Digital Still Camera");
        at = pfw_put_string(at, "");
        return pfw_put_string(at, "");
    });
}

// Copies the used ids under the lock and builds the dataset after it, so that a storage event
// waits only for the copy. With no card at all the operation is refused instead of answering an
// empty list.
int32_t storage_ids(ptp_transaction* t, uint8_t* buffer, uint32_t size, uint32_t* length) {
    uint32_t ids[PTP_DSC_STORAGES];
    uint32_t n = 0;
    lock(g.storageLock);
    for (uint32_t id : g.ids) {
        if (id != 0) ids[n++] = id;
    }
    unlock(g.storageLock);
    if (n == 0) return kStoreNotAvailable;
    return dataset(t, buffer, size, length, [&](uint8_t* at) {
        at = pfw_put32(at, n);
        for (uint32_t i = 0; i < n; ++i) at = pfw_put32(at, ids[i]);
        return at;
    });
}

int32_t storage_info(ptp_transaction* t, uint8_t* buffer, uint32_t size, uint32_t* length) {
    uint32_t id = t->params[0];
    // Zero has to be refused before the search, since it would match the first empty slot.
    if (id == 0 || id == 0xFFFFFFFF) return kBadStorage;
    Capacity c{};
    bool found = false;
    lock(g.storageLock);
    for (uint32_t i = 0; i < PTP_DSC_STORAGES; ++i) {
        if (g.ids[i] == id) {
            c = g.capacity[i];
            found = true;
        }
    }
    unlock(g.storageLock);
    if (!found) return kBadStorage;
    return dataset(t, buffer, size, length, [&](uint8_t* at) {
        // In PTP's terms: removable RAM, a generic hierarchical file system, and read-only access
        // without deletion.
        at = pfw_put16(at, 0x0004);
        at = pfw_put16(at, 0x0002);
        at = pfw_put16(at, 0x0001);
        // The 64-bit sizes go out as two 32-bit halves, low half first, as PTP's little-endian
        // layout wants.
        at = pfw_put32(at, uint32_t(c.maximum));
        at = pfw_put32(at, uint32_t(c.maximum >> 32));
        at = pfw_put32(at, uint32_t(c.free));
        at = pfw_put32(at, uint32_t(c.free >> 32));
        // All ones stands for a free-image count that is not given.
        at = pfw_put32(at, 0xFFFFFFFF);
        at = pfw_put_string(at, "");
        return pfw_put_string(at, "");
    });
}

// ---- objects: the card's images of the start folder, and the DPS files ----------------------------

constexpr uint16_t kScriptFormat = 0x3002;

// File, memory and date errors have no code of their own and end up as 0x2019, Device Busy.
uint16_t map_error(int32_t e) {
    switch (e) {
    case E_NO_STORAGE: return kBadStorage;
    case E_EMPTY_SLOT: return kStoreNotAvailable;
    case E_FORMAT: return kBadFormat;
    case E_OBJECT: return kBadHandle;
    case E_NO_THUMB: return kNoThumbnail;
    default: return kBusy;
    }
}

// The storage number of an id in the table; 0 and all ones take the first used slot.
int32_t storage_number(uint32_t id, uint32_t* number) {
    int32_t r = E_NO_STORAGE;
    lock(g.storageLock);
    for (uint32_t i = 0; i < PTP_DSC_STORAGES; ++i) {
        // Empty slots are passed over first; otherwise a request for id 0, meaning the first used
        // storage, would match one of them. On failure *number is left untouched.
        if (g.ids[i] == 0) continue;
        if (g.ids[i] == id || id == 0 || id == 0xFFFFFFFF) {
            *number = i;
            r = 0;
            break;
        }
    }
    unlock(g.storageLock);
    return r;
}

// The JPEG images of the start folder, as the DCF file manager's table holds them.
int32_t build_list(uint32_t id) {
    uint32_t number = 0;
    int32_t r = storage_number(id, &number);
    if (r != 0) return r;
    // The caller holds listLock and storage_number has taken storageLock inside it, so the order
    // is listLock before storageLock. The list counts as built from here on, even if the folder
    // turns out empty; otherwise an empty card would be scanned again on each request.
    go.count = 0;
    go.listed = true;
    go.listedStorage = number;
    DfmFolderId folder{g.topFolder, uint8_t(g.slot)};
    uint16_t min = 0, max = 0;
    if (DFM_DirGetObjectMinMaxNumberForUSB(&folder, &min, &max) != DFM_ERR_OK || min == 0) return E_NO_OBJECTS;
    // The 32-bit counter can pass a 16-bit max of 65535, so the loop ends for any max the file
    // manager gives.
    for (uint32_t n = min; n <= max && n <= DFM_OBJECT_MAX && go.count < kListMax; ++n) {
        DfmObjectId object{g.topFolder, uint16_t(n), uint8_t(g.slot)};
        uint16_t type = 0;
        // Numbers without an object and objects without a JPEG are left out, so positions in the
        // list do not follow file numbers.
        if (DFM_ObjGetObjectType(&object, &type) != DFM_ERR_OK || (type & DFM_FILE_TYPE_JPG) == 0) continue;
        go.handles[go.count++] = ptp_dsc_EncodeHandle(number, g.topFolder, n);
    }
    return 0;
}

// Storage, format and association of GetNumObjects and GetObjectHandles.
int32_t object_filter(const ptp_transaction* t) {
    uint32_t id = t->params[0];
    uint32_t number = 0;
    // With no card in, the wildcard ids give Store Not Available, while a specific id that is not
    // in the table gives Invalid StorageID.
    if (id == 0 || id == 0xFFFFFFFF) {
        if (storage_number(id, &number) != 0) return E_EMPTY_SLOT;
    } else if (storage_number(id, &number) != 0) {
        return E_NO_STORAGE;
    }
    // Format and association are optional, so they are read only when the count says they were
    // sent; a missing one acts like 0, no restriction.
    uint32_t format = t->count >= 2 ? t->params[1] : 0;
    if (format != 0 && format != kImageFormat) return E_FORMAT;
    uint32_t association = t->count >= 3 ? t->params[2] : 0;
    // Images are listed flat, without folder objects, so the handle of a parent can match nothing.
    if (association != 0 && association != 0xFFFFFFFF) return E_OBJECT;
    return 0;
}

// A query for scripts is answered with the single offered DPS file, without looking at the card.
bool script_format(const ptp_transaction* t) { return t->count >= 2 && t->params[1] == kScriptFormat; }

// The number of images the request names (the list is built on the first need).
int32_t count_objects(const ptp_transaction* t, uint32_t* count) {
    *count = 0;
    int32_t r = object_filter(t);
    if (r != 0) return r;
    uint32_t number = 0;
    // The result needs no test, because object_filter has just found this storage. The call turns
    // a wildcard id into the real number, so that the list is rebuilt only for a different
    // storage.
    storage_number(t->params[0], &number);
    lock(go.listLock);
    if (!go.listed || go.listedStorage != number) r = build_list(ptp_dsc_StorageId(number));
    *count = go.count;
    unlock(go.listLock);
    // An empty folder is a valid answer of zero images, not a failure.
    return r == E_NO_OBJECTS ? 0 : r;
}

int32_t check_num_objects(ptp_transaction* t, const uint8_t*, uint32_t) { return standard_check(t, 1); }
int32_t num_objects(ptp_transaction* t, uint8_t* buffer, uint32_t, uint32_t* length) {
    uint32_t count = 1;
    if (!script_format(t)) {
        int32_t r = count_objects(t, &count);
        if (r != 0) {
            fail(6, r);
            // A refused count still carries one parameter, with the value 0.
            const uint32_t none = 0;
            return respond(t, map_error(r), buffer, length, 1, &none);
        }
    }
    return respond(t, kOk, buffer, length, 1, &count);
}

int32_t check_object_handles(ptp_transaction* t, const uint8_t*, uint32_t) {
    int32_t r = standard_check(t, 1);
    if (r != 0) return r;
    // The filter is run here already, so a bad storage or format is refused before the data phase
    // starts. The count itself is taken only with the first part.
    if (!script_format(t)) {
        r = object_filter(t);
        if (r != 0) return map_error(r);
    }
    go.list = Transfer{true, 0, 0, 0xFFFFFFFF};
    return 0;
}
int32_t object_handles(ptp_transaction* t, uint8_t* buffer, uint32_t size, uint32_t* length) {
    uint32_t used = 0;
    bool script = script_format(t);
    if (go.list.first) {
        uint32_t count = 1;
        if (!script) {
            int32_t r = count_objects(t, &count);
            if (r != 0) return map_error(r);
        }
        // The total covers the 12-byte header, the 4-byte count and 4 bytes per handle: three
        // images make 16 + 12 = 28 bytes. It is announced once and the later parts must add up to
        // it.
        used = pfw_data_header(buffer, 16 + 4 * count, t->code, t->id);
        pfw_put32(buffer + used, count);
        used += 4;
        go.list = Transfer{false, count, 0, 0xFFFFFFFF};
    }
    lock(go.listLock);
    // Stops when either the handles or the space run out; the next part goes on at the saved
    // offset.
    while (go.list.remaining != 0 && used + 4 <= size) {
        // The list may have been emptied by a storage event between two parts. The announced
        // number of entries is kept, and the missing ones are sent as 0.
        uint32_t h = script ? PTP_DPS_OFFERED : (go.list.offset < go.count ? go.handles[go.list.offset] : 0);
        pfw_put32(buffer + used, h);
        used += 4;
        ++go.list.offset;
        --go.list.remaining;
    }
    unlock(go.listLock);
    *length = used;
    return 0;
}

// Handle and thumbnail pointer are dropped together, because both are void as soon as the work
// buffer is reused or the card changes.
void forget_cached() {
    go.info.handle = 0;
    go.info.thumb = nullptr;
}

// "YYYYMMDDThhmmss" of the file's time; false for a time out of range.
bool date_text(const FmgrDateTime& d, char* out) {
    // These limits also keep the text at its fixed width: a year up to 9999 takes four digits, so
    // a date such as 20240305T070809 has 15 characters and fills `out` with its terminator.
    if (d.year < 1 || d.year > 9999 || d.month < 1 || d.month > 12 || d.day < 1 || d.day > 31 || d.hour > 24 ||
        d.minute > 60 || d.second > 60) {
        return false;
    }
    // Fifteen characters in range; any other length would be a cut text.
    return std::snprintf(out, 16, "%04u%02u%02uT%02u%02u%02u", d.year, d.month, d.day, d.hour, d.minute, d.second) == 15;
}

// Reads the head of a file into the work buffer: the bytes read, or -1.
int64_t read_head(const char* path, uint32_t size) {
    // An empty file is not opened; the caller sees 0 bytes and skips the parse, since the work
    // buffer still holds older data.
    if (size == 0) return 0;
    uint32_t handle = 0;
    FmgrOpenParam open{path, 1, nullptr, nullptr};
    if (Fmgr_Open(&open, &handle, nullptr) != FMGR_OK) return -1;
    uint32_t got = 0;
    FmgrReadParam read{size, handle, go.work, nullptr};
    int32_t r = Fmgr_Read(&read, &got, nullptr);
    FmgrCloseParam close{handle, nullptr};
    // Closed whatever the read returned, so a read error leaves no handle open.
    Fmgr_Close(&close, nullptr);
    return r == FMGR_OK ? int64_t(got) : -1;
}

// Fills the cached description of an image handle.
int32_t describe(uint32_t handle) {
    // The check and the handlers after it, and several operations on one image, share a single
    // file read through this test.
    if (go.info.handle == handle) return 0;
    // Must come before the work buffer is overwritten. If a later step fails, nothing is cached,
    // and the old thumbnail pointer cannot be used with the new image's bytes.
    forget_cached();
    ptp_dsc_handle d = ptp_dsc_DecodeHandle(handle);
    ObjectInfo info;
    lock(g.storageLock);
    info.storage = g.ids[d.storage];
    unlock(g.storageLock);
    if (info.storage == 0) return E_EMPTY_SLOT;
    if (d.format != kImageFormat) return E_FORMAT;
    // Only the start folder is exposed, so a well-formed handle of another folder is refused like
    // an unknown one.
    if (d.folder != g.topFolder || d.file == 0) return E_OBJECT;
    DfmObjectId object{uint16_t(d.folder), uint16_t(d.file), uint8_t(g.slot)};
    uint16_t type = 0;
    if (DFM_ObjGetObjectType(&object, &type) != DFM_ERR_OK || (type & DFM_FILE_TYPE_JPG) == 0) return E_OBJECT;
    if (DFM_ObjGetObjectPath(&object, DFM_FILE_TYPE_JPG, info.path) != DFM_ERR_OK) return E_OBJECT;
    // The object name is the last path component; a path without a slash has none and is refused.
    const char* slash = std::strrchr(info.path, '/');
    if (slash == nullptr) {
        fail(7, 0);
        return E_OBJECT;
    }
    std::snprintf(info.name, sizeof info.name, "%s", slash + 1);
    FmgrStatus status{};
    FmgrStatParam stat{info.path, &status, nullptr};
    if (Fmgr_Stat(&stat, nullptr) != FMGR_OK) return E_FILE;
    if (!date_text(status.datetime, info.date)) {
        fail(8, status.datetime.year);
        return E_DATE;
    }
    info.size = status.size;
    info.protection = (status.attr & 1) != 0 ? 1 : 0;
    // Only the head is loaded, at most 64 KiB, to find the dimensions and the embedded thumbnail.
    int64_t got = read_head(info.path, status.size < kDescribeRead ? status.size : kDescribeRead);
    if (got < 0) return E_FILE;
    STL_ResetParseData(&go.parse);
    STL_HeaderBlock block{0, 0, go.work, uint32_t(got)};
    // A file that cannot be parsed is not an error. Its dimensions and thumbnail sizes stay 0, so
    // the image can still be listed and fetched, while GetThumb is refused.
    if (got > 0 && STL_IFDParser(&block, &go.parse, EXIF_PARSE_NORMAL) == STL_PARSE_OK) {
        const STL_ImgInfo& thm = go.parse.thm_img;
        info.width = go.parse.pri_img.width;
        info.height = go.parse.pri_img.height;
        info.thumbWidth = thm.width;
        info.thumbHeight = thm.height;
        // Only a thumbnail wholly inside the bytes read is offered.
        if (thm.size != 0 && thm.offset != 0 && thm.offset <= uint64_t(got) && thm.size <= uint64_t(got) - thm.offset) {
            info.thumbSize = thm.size;
            info.thumb = go.work + thm.offset;
        }
    }
    // Set last, so the cache becomes valid only with a complete description.
    info.handle = handle;
    go.info = info;
    return 0;
}

int32_t check_object_info(ptp_transaction* t, const uint8_t*, uint32_t) {
    int32_t r = standard_check(t, 1);
    if (r != 0) return r;
    uint32_t handle = t->params[0];
    // DPS handles go first, because describe would take them apart as if they were image handles.
    if (ptp_dps_IsDpsHandle(handle)) return ptp_dps_CheckObjectInfo(t);
    if (handle == 0 || handle == 0xFFFFFFFF) return kBadHandle;
    r = describe(handle);
    if (r == 0) return 0;
    fail(9, r);
    // Differs from map_error: an unusable file date becomes Invalid Parameter, and file errors
    // become Invalid ObjectHandle instead of Device Busy.
    return r == E_DATE ? kBadParameter : r == E_EMPTY_SLOT ? kStoreNotAvailable : kBadHandle;
}
int32_t object_info(ptp_transaction* t, uint8_t* buffer, uint32_t size, uint32_t* length) {
    if (ptp_dps_IsDpsHandle(t->params[0])) return ptp_dps_ObjectInfo(t, buffer, size, length);
    // Filled by check_object_info for the same transaction, so the file is not read again here.
    const ObjectInfo& i = go.info;
    return dataset(t, buffer, size, length, [&](uint8_t* at) {
        // The order is that of the PTP ObjectInfo dataset, so the unused fields below are written
        // as zeros and empty strings instead of being skipped.
        at = pfw_put32(at, i.storage);
        at = pfw_put16(at, kImageFormat);
        at = pfw_put16(at, i.protection);
        at = pfw_put32(at, i.size);
        at = pfw_put16(at, 0x3808);
        at = pfw_put32(at, i.thumbSize);
        at = pfw_put32(at, i.thumbWidth);
        at = pfw_put32(at, i.thumbHeight);
        at = pfw_put32(at, i.width);
        at = pfw_put32(at, i.height);
        at = pfw_put32(at, 0);  // bit depth
        at = pfw_put32(at, 0);  // parent
        at = pfw_put16(at, 0);  // association type
        at = pfw_put32(at, 0);  // association description
        at = pfw_put32(at, 0);  // sequence number
        at = pfw_put_string(at, i.name);
        at = pfw_put_string(at, i.date);
        at = pfw_put_string(at, "");
        return pfw_put_string(at, "");
    });
}

// May be called at any time, also twice: it closes and frees only what is there and puts the
// record back to its defaults. Error, cancel and end of transfer all go through it.
void close_file() {
    if (go.file.open) {
        FmgrCloseParam close{go.file.handle, nullptr};
        Fmgr_Close(&close, nullptr);
    }
    if (go.file.buffer != nullptr) pfw_free(nullptr, go.file.buffer);
    go.file = OpenFile{};
}

// `wanted`: the bytes the transfer will read at most; the read-ahead buffer is no larger.
int32_t open_file(uint32_t offset, bool readAhead, uint32_t wanted = kReadAhead) {
    // Drops a file left from an earlier transfer first. The path comes from the cached
    // description, so describe must have succeeded before.
    close_file();
    FmgrOpenParam open{go.info.path, 1, nullptr, nullptr};
    if (Fmgr_Open(&open, &go.file.handle, nullptr) != FMGR_OK) return E_FILE;
    go.file.open = true;
    int64_t position = 0;
    FmgrSeekParam seek{offset, go.file.handle, 0, nullptr};
    if (Fmgr_Seek(&seek, &position, nullptr) != FMGR_OK) {
        close_file();
        return E_FILE;
    }
    if (readAhead) {
        // Clamps the buffer between 32 KiB and 4 MiB: 10 KiB still to read gives 32 KiB, 1 MiB
        // gives 1 MiB, and 10 MiB gives 4 MiB.
        const uint32_t size = wanted < kReadAhead ? (wanted > kReadAheadSmall ? wanted : kReadAheadSmall) : kReadAhead;
        go.file.buffer = static_cast<uint8_t*>(pfw_malloc(nullptr, size, __LINE__, "ptp_dsc"));
        go.file.capacity = size;
        if (go.file.buffer == nullptr) {
            // When the large buffer cannot be had, the transfer goes on with the smallest one,
            // slower but complete.
            go.file.buffer = static_cast<uint8_t*>(pfw_malloc(nullptr, kReadAheadSmall, __LINE__, "ptp_dsc"));
            go.file.capacity = kReadAheadSmall;
        }
        if (go.file.buffer == nullptr) {
            close_file();
            return E_NO_MEMORY;
        }
    }
    return 0;
}

// Reads straight into `to`; a short read ends the file.
int32_t read_direct(uint8_t* to, uint32_t n, uint32_t* got) {
    *got = 0;
    if (n == 0) return 0;
    FmgrReadParam read{n, go.file.handle, to, nullptr};
    if (Fmgr_Read(&read, got, nullptr) != FMGR_OK) return E_FILE;
    // A short read means the end of the file. Closing it here makes the open flag the sign of that
    // for the later parts.
    if (*got < n) close_file();
    return 0;
}

// Up to `n` bytes of the image through the read-ahead buffer; `left` (at least `n`) is what
// the transfer still reads, so that a refill reads no further than that.
int32_t read_buffered(uint8_t* to, uint32_t n, uint32_t* got, uint32_t left) {
    *got = 0;
    while (*got < n && go.file.open) {
        if (go.file.buffered == 0) {
            uint32_t filled = 0;
            // Cannot go below zero, as left is at least n and the loop runs only while *got is
            // below n. With 100 KiB left and a 4 MiB buffer only 100 KiB are read, so a partial
            // transfer does not read past its range.
            const uint32_t want = left - *got < go.file.capacity ? left - *got : go.file.capacity;
            FmgrReadParam read{want, go.file.handle, go.file.buffer, nullptr};
            if (Fmgr_Read(&read, &filled, nullptr) != FMGR_OK) return E_FILE;
            go.file.position = 0;
            go.file.buffered = filled;
            // Nothing more in the file: the loop ends without an error, and the caller learns from
            // *got how much there was.
            if (filled == 0) {
                close_file();
                break;
            }
        }
        uint32_t take = n - *got < go.file.buffered ? n - *got : go.file.buffered;
        std::memcpy(to + *got, go.file.buffer + go.file.position, take);
        go.file.position += take;
        go.file.buffered -= take;
        *got += take;
    }
    return 0;
}

// The size of an image handle for the streaming operations.
int32_t check_streamed(ptp_transaction* t) {
    int32_t r = standard_check(t, 1);
    if (r != 0) return r;
    uint32_t handle = t->params[0];
    if (handle == 0 || handle == 0xFFFFFFFF) return kBadHandle;
    r = describe(handle);
    if (r != 0) {
        fail(10, r);
        return r == E_DATE ? kBusy : map_error(r);
    }
    // A transfer that was broken off may have left its file open; each streaming check starts from
    // a closed one.
    close_file();
    return 0;
}

int32_t check_get_object(ptp_transaction* t, const uint8_t*, uint32_t) {
    // Null and the count are tested here because the parameter is looked at before standard_check
    // has run.
    if (t != nullptr && t->count >= 1 && ptp_dps_IsDpsHandle(t->params[0])) {
        int32_t r = standard_check(t, 1);
        return r != 0 ? r : ptp_dps_CheckGetObject(t);
    }
    int32_t r = check_streamed(t);
    if (r == 0) go.object = Transfer{true, go.info.size, 0, 0xFFFFFFFF};
    return r;
}
int32_t get_object(ptp_transaction* t, uint8_t* buffer, uint32_t size, uint32_t* length) {
    if (ptp_dps_IsDpsHandle(t->params[0])) return ptp_dps_GetObject(t, buffer, size, length);
    uint32_t used = 0;
    uint32_t got = 0;
    int32_t r = 0;
    // The first part carries the header and is read straight into the data buffer; later parts go
    // through the read-ahead. With 65,536-byte parts and an image of 100,000 bytes, the first
    // takes 12 + 65,524 and the second the other 34,476.
    if (go.object.first) {
        go.object.first = false;
        // Announces the length of the whole transfer, not of this part.
        used = pfw_data_header(buffer, go.info.size + PTP_CONTAINER_HEADER, t->code, t->id);
        if (go.object.remaining != 0) {
            r = open_file(0, true);
            if (r == 0) {
                uint32_t n = size - used < go.object.remaining ? size - used : go.object.remaining;
                r = read_direct(buffer + used, n, &got);
            }
        }
    } else if (go.object.remaining != 0) {
        uint32_t n = size < go.object.remaining ? size : go.object.remaining;
        r = read_buffered(buffer, n, &got, go.object.remaining);
    }
    if (r != 0) {
        close_file();
        fail(11, r);
        return map_error(r);
    }
    used += got;
    // Written as a comparison so that the unsigned count stops at 0 instead of wrapping.
    go.object.remaining = got < go.object.remaining ? go.object.remaining - got : 0;
    go.object.offset += got;
    // Gives back the file and the read-ahead buffer with the last part, without waiting for the
    // response phase.
    if (go.object.remaining == 0) close_file();
    *length = used;
    return 0;
}
int32_t get_object_done(ptp_transaction* t, uint8_t* buffer, uint32_t size, uint32_t* length) {
    if (ptp_dps_IsDpsHandle(t->params[0])) return ptp_dps_GetObjectDone(t, buffer, size, length);
    return respond(t, kOk, buffer, length);
}

int32_t check_thumb(ptp_transaction* t, const uint8_t*, uint32_t) {
    int32_t r = check_streamed(t);
    if (r != 0) return r;
    // Refused before the data phase, so get_thumb normally starts with a thumbnail of known size.
    if (go.info.thumbSize == 0 || go.info.thumb == nullptr) return kNoThumbnail;
    go.thumb = Transfer{true, go.info.thumbSize, 0, 0xFFFFFFFF};
    return 0;
}
int32_t get_thumb(ptp_transaction* t, uint8_t* buffer, uint32_t size, uint32_t* length) {
    uint32_t used = 0;
    if (go.thumb.first) {
        go.thumb.first = false;
        used = pfw_data_header(buffer, go.info.thumbSize + PTP_CONTAINER_HEADER, t->code, t->id);
    }
    if (go.info.thumb == nullptr) return kNoThumbnail;  // the buffer was taken for another object
    // Copied from the work buffer in parts, without touching the file again.
    uint32_t n = size - used < go.thumb.remaining ? size - used : go.thumb.remaining;
    std::memcpy(buffer + used, go.info.thumb + go.thumb.offset, n);
    go.thumb.offset += n;
    go.thumb.remaining -= n;
    *length = used + n;
    return 0;
}

int32_t check_partial(ptp_transaction* t, const uint8_t*, uint32_t) {
    int32_t r = check_streamed(t);
    if (r != 0) return r;
    uint32_t offset = t->count >= 2 ? t->params[1] : 0;
    uint32_t most = t->count >= 3 ? t->params[2] : 0xFFFFFFFF;
    // Keeps the subtraction below from wrapping, and refuses every offset for an empty file.
    if (offset >= go.info.size) return kBadParameter;
    uint32_t n = go.info.size - offset;
    // For a 1000-byte image, offset 900 and a maximum of 500 give the 100 bytes that are left.
    if (most != 0xFFFFFFFF && most < n) n = most;
    go.partial = Transfer{true, n, offset, most};
    go.sent = 0;
    return 0;
}
int32_t get_partial(ptp_transaction* t, uint8_t* buffer, uint32_t size, uint32_t* length) {
    uint32_t used = 0;
    int32_t r = 0;
    if (go.partial.first) {
        go.partial.first = false;
        used = pfw_data_header(buffer, go.partial.remaining + PTP_CONTAINER_HEADER, t->code, t->id);
        if (go.partial.remaining != 0) {
            // The first part straight into the data buffer, as for GetObject; the rest of a
            // longer part list through a read-ahead buffer of that size (at most 4 MiB):
            // a few large reads of the file instead of one for each part.
            const uint32_t n = size - used < go.partial.remaining ? size - used : go.partial.remaining;
            const uint32_t later = go.partial.remaining - n;
            r = open_file(go.partial.offset, later != 0, later);
            uint32_t got = 0;
            if (r == 0) r = read_direct(buffer + used, n, &got);
            used += got;
            go.sent += got;
            go.partial.remaining = got < go.partial.remaining ? go.partial.remaining - got : 0;
        }
    } else if (go.partial.remaining != 0 && go.file.open) {
        uint32_t n = size < go.partial.remaining ? size : go.partial.remaining;
        uint32_t got = 0;
        r = read_buffered(buffer, n, &got, go.partial.remaining);
        used += got;
        go.sent += got;
        go.partial.remaining = got < go.partial.remaining ? go.partial.remaining - got : 0;
    }
    if (r != 0) {
        close_file();
        fail(12, r);
        return map_error(r);
    }
    // When the file ends early the rest is given up, so later parts come out empty, and
    // partial_done reports the bytes really read, which may be fewer than announced.
    if (go.partial.remaining == 0 || !go.file.open) {
        go.partial.remaining = 0;
        close_file();
    }
    *length = used;
    return 0;
}
int32_t partial_done(ptp_transaction* t, uint8_t* buffer, uint32_t, uint32_t* length) {
    return respond(t, kOk, buffer, length, 1, &go.sent);
}

// The host's objects: the check accepts so that the data phase runs; its result is answered.
int32_t check_send_object_info(ptp_transaction* t, const uint8_t*, uint32_t) {
    // The refusal is handed to the DPS side to remember, and SendObjectInfoDone answers with it
    // after the host's data has come in.
    ptp_dps_CheckSendObjectInfo(standard_check(t, 0));
    return 0;
}
int32_t check_send_object(ptp_transaction* t, const uint8_t*, uint32_t) {
    ptp_dps_CheckSendObject(standard_check(t, 0));
    return 0;
}

Capacity capacity_of_drive() {
    FmgrFreeSpace f{};
    // The file manager counts drives from 1, the slots here from 0. A drive that cannot be asked
    // shows a capacity of 0, but its storage stays listed.
    if (Fmgr_GetDriveInfo(uint8_t(g.slot + 1), &f) != FMGR_OK) return Capacity{0, 0};
    uint64_t cluster = uint64_t(f.bytes_per_sector) * f.sectors_per_cluster;
    auto kib = [&](uint64_t clusters) {
        // Whole KiB, rounded down: 1000 clusters of 32 KiB give 32,000 KiB, and three clusters of
        // 512 bytes give 1 KiB. Clusters that are a multiple of 1 KiB are divided first, which
        // keeps the product small.
        return cluster % 1024 == 0 ? clusters * (cluster / 1024) : clusters * cluster / 1024;
    };
    return Capacity{kib(f.total_clusters) * 1024, kib(f.free_clusters) * 1024};
}

// Runs on the thread that called PTP_SendEvent, not on the worker, hence the locks. The parameters
// are storage numbers and are turned into PTP ids here, so the host never sees the numbers
// themselves.
int32_t store_added(uint16_t code, uint32_t count, const uint32_t* params, uint8_t* buffer, uint32_t* length) {
    lock(g.storageLock);
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t n = params[i];
        if (n >= PTP_DSC_STORAGES) {
            fail(1, int32_t(n));
            continue;
        }
        g.ids[n] = ptp_dsc_StorageId(n);
        g.capacity[n] = capacity_of_drive();
    }
    // Must be released before build_list, which takes this lock again through storage_number.
    unlock(g.storageLock);
    lock(go.listLock);
    forget_cached();
    go.listed = false;
    go.count = 0;
    if (count != 0 && params[0] < PTP_DSC_STORAGES) {
        // Built at once for the first storage named, so the host's first query finds the list
        // ready. An empty folder is not logged as a failure.
        int32_t r = build_list(ptp_dsc_StorageId(params[0]));
        if (r != 0 && r != E_NO_OBJECTS) fail(13, r);
    }
    unlock(go.listLock);
    // The event names a storage only when exactly one valid number was given; with two it carries
    // 0.
    uint32_t id = count == 1 && params[0] < PTP_DSC_STORAGES ? ptp_dsc_StorageId(params[0]) : 0;
    *length = pfw_event_container(buffer, code, 1, &id);
    return 0;
}

int32_t store_removed(uint16_t code, uint32_t count, const uint32_t* params, uint8_t* buffer, uint32_t* length) {
    uint32_t id = 0;
    lock(g.storageLock);
    for (uint32_t i = 0; i < count; ++i) {
        if (params[i] >= PTP_DSC_STORAGES) continue;
        // With several storages removed, the event carries the id of the last valid one.
        id = ptp_dsc_StorageId(params[i]);
        g.ids[params[i]] = 0;
        g.capacity[params[i]] = Capacity{0, 0};
    }
    unlock(g.storageLock);
    lock(go.listLock);
    // Both the list and the description go, so the next request has to ask the card table again.
    forget_cached();
    go.count = 0;
    go.listed = false;
    unlock(go.listLock);
    *length = pfw_event_container(buffer, code, 1, &id);
    return 0;
}

// Unlike the storage events, the parameters pass unchanged: the DPS files send the handle the host
// is to fetch.
int32_t request_transfer(uint16_t code, uint32_t count, const uint32_t* params, uint8_t* buffer, uint32_t* length) {
    *length = pfw_event_container(buffer, code, count, params);
    return 0;
}

int32_t upper(uint32_t kind, void*) {
    switch (kind) {
    case PTP_UPPER_START:
        // Locks left from an earlier start are reused. The result goes back to the state machine,
        // where anything but 0 is taken as an error.
        if (g.storageLock == nullptr) g.storageLock = pfw_mutex_create();
        if (g.storageLock == nullptr) return 13;
        if (go.listLock == nullptr) go.listLock = pfw_mutex_create();
        if (go.listLock == nullptr) return 13;
        return ptp_dps_TableCreate();
    case PTP_UPPER_STOP:
        // The handover lock is only used here, not destroyed, because ptp_dsc_Stop and
        // ptp_dsc_Running still need it once the worker has ended.
        lock(g.handover);
        g.session = 0;
        unlock(g.handover);
        if (g.storageLock != nullptr) pfw_mutex_destroy(g.storageLock);
        g.storageLock = nullptr;
        close_file();
        forget_cached();
        go.count = 0;
        go.listed = false;
        if (go.listLock != nullptr) pfw_mutex_destroy(go.listLock);
        go.listLock = nullptr;
        ptp_dps_TableFree();
        return 0;
    case PTP_UPPER_CANCEL:
        // Ends the file transfers only: the cleared records have nothing remaining, and the
        // session stays open, unlike after a reset.
        close_file();
        go.object = Transfer{};
        go.partial = Transfer{};
        return 0;
    case PTP_UPPER_RESET:
        lock(g.handover);
        g.session = 0;
        unlock(g.handover);
        return 0;
    default:
        fail(2, int32_t(kind));
        return 0;
    }
}

// Called on the main thread. The DPS files take the kinds they know, and any other is just logged.
void api(uint32_t kind, int32_t value, void* object) {
    if (!ptp_dps_ApiCallback(kind, value, object)) fail(5, int32_t(kind));
}

}  // namespace ptp_dsc_file

using namespace ptp_dsc_file;

// Columns are code, direction, check, data and response. In the two PTP_DIR_IN rows the data
// handler consumes what the host sent; in the others it fills the buffer. The last row must keep
// code 0, since both ptpa_row and device_info stop there.
const ptp_operation ptp_dsc_operations[] = {
    {0x1002, PTP_DIR_NONE, check_accept, nullptr, open_session},
    {0x1003, PTP_DIR_NONE, check_accept, nullptr, close_session},
    {0x1001, PTP_DIR_OUT, check_accept, device_info, respond_ok},
    {0x1004, PTP_DIR_OUT, check_session0, storage_ids, respond_ok},
    {0x1005, PTP_DIR_OUT, check_session1, storage_info, respond_ok},
    {0x1006, PTP_DIR_NONE, check_num_objects, nullptr, num_objects},
    {0x1007, PTP_DIR_OUT, check_object_handles, object_handles, respond_ok},
    {0x1008, PTP_DIR_OUT, check_object_info, object_info, respond_ok},
    {0x1009, PTP_DIR_OUT, check_get_object, get_object, get_object_done},
    {0x100A, PTP_DIR_OUT, check_thumb, get_thumb, respond_ok},
    {0x100C, PTP_DIR_IN, check_send_object_info, ptp_dps_SendObjectInfo, ptp_dps_SendObjectInfoDone},
    {0x100D, PTP_DIR_IN, check_send_object, ptp_dps_SendObject, ptp_dps_SendObjectDone},
    {0x101B, PTP_DIR_OUT, check_partial, get_partial, partial_done},
    {0, 0, nullptr, nullptr, nullptr},
};
// PTP_SendEvent finds the builder of an event here, and device_info announces the same codes; the
// row with code 0 ends both searches.
const ptp_event_row ptp_dsc_events[] = {
    {0x4009, request_transfer}, {0x4004, store_added}, {0x4005, store_removed}, {0, nullptr}};

// Bits 24 to 26 hold the storage, 14 to 23 the folder and 0 to 13 the file, so 0x190001 is storage
// 0, folder 100, file 1. Any handle with a higher bit set gets format 0, which describe refuses.
ptp_dsc_handle ptp_dsc_DecodeHandle(uint32_t handle) {
    return ptp_dsc_handle{uint16_t(handle < 0x8000000 ? 0x3801 : 0), (handle >> 24) & 7, (handle >> 14) & 0x3FF,
                          handle & 0x3FFF};
}
uint32_t ptp_dsc_EncodeHandle(uint32_t storage, uint32_t folder, uint32_t file) {
    // The fields are wide enough for DCF numbers: folder 999 fits in 10 bits and file 9999 in 14.
    // Larger values are cut by the masks, not refused.
    return (storage & 7) << 24 | (folder & 0x3FF) << 14 | (file & 0x3FFF);
}

int32_t ptp_dsc_Start(void* context) {
    if (context == nullptr) return 2;
    if (g.handover == nullptr) g.handover = pfw_mutex_create();
    if (g.handover == nullptr) return 13;
    g.session = 0;
    // The descriptor has to be complete before PTP_Start, because the worker reads its callback
    // and tables from then on.
    dps_worker_info.callback = ptp_dsc_file::upper;
    dps_worker_info.operations = ptp_dsc_operations;
    dps_worker_info.events = ptp_dsc_events;
    int32_t r = PTP_Start(1, ptp_dsc_file::api, nullptr);
    // Every start failure becomes 13 for the caller; the real value is only in the log.
    if (r != 0) {
        fail(3, r);
        return 13;
    }
    lock(g.handover);
    // Set only after a successful start, since the DPS files publish nothing until this flag is
    // up.
    g.running = true;
    unlock(g.handover);
    return 0;
}

int32_t ptp_dsc_Stop() {
    lock(g.handover);
    // The flag falls first, so that no new DPS text is published during the stop. The pending send
    // is completed last, when the main thread has ended and can no longer complete it itself.
    g.running = false;
    unlock(g.handover);
    PTP_Stop();
    ptp_dps_Stopped();
    return 0;
}

bool ptp_dsc_Running() {
    lock(g.handover);
    bool r = g.running;
    unlock(g.handover);
    return r;
}

// Leaves a list already built as it is: the new folder shows up there with the next build, such as
// the one store_added does.
void ptp_dsc_SetTopFolder(uint16_t folder) { g.topFolder = folder; }
// Two slots are known, and any other number falls back to slot 0.
void ptp_dsc_SelectDrive(uint32_t slot) { g.slot = slot > 1 ? 0 : slot; }
// Sends no event to the host. The capacities may stay, because they are found only through an id.
void ptp_dsc_ClearStorages() {
    lock(g.storageLock);
    for (uint32_t& id : g.ids) id = 0;
    unlock(g.storageLock);
}
