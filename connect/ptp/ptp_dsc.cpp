#include "connect/ptp/ptp_dsc.h"

#include <cstring>

#include "connect/ptp/pfw_alloc.h"
#include "connect/ptp/ptp_dps.h"
#include "connect/usbctrl/usb_blog.h"
#include "fs/fmgr/fmgr.h"

namespace ptp_dsc_file {

constexpr uint8_t kModule = 25;
constexpr uint16_t kOk = 0x2001, kGeneralError = 0x2002, kSessionNotOpen = 0x2003, kBadTransaction = 0x2004,
                   kNotSupported = 0x2005, kParameterNotSupported = 0x2006, kBadStorage = 0x2008,
                   kStoreNotAvailable = 0x2013, kBadParameter = 0x201D, kSessionOpen = 0x201E;

struct Capacity {
    uint64_t maximum;
    uint64_t free;
};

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

void fail(uint16_t site, int32_t error) {
    pb_dbg_put(kModule, 1, 1, site, 0);
    pb_dbg_put(kModule, 1, 6, site, uint32_t(error));
}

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
    if (t == nullptr) return kGeneralError;
    if (t->id == 0) return kBadTransaction;
    if (session() == 0) return kSessionNotOpen;
    if (t->count < params) return kBadParameter;
    return 0;
}

int32_t check_accept(ptp_transaction*, const uint8_t*, uint32_t) { return 0; }
int32_t check_session0(ptp_transaction* t, const uint8_t*, uint32_t) { return standard_check(t, 0); }
int32_t check_session1(ptp_transaction* t, const uint8_t*, uint32_t) { return standard_check(t, 1); }
// Operations whose object side this camera does not serve yet.
int32_t check_unserved(ptp_transaction* t, const uint8_t*, uint32_t) {
    int32_t r = standard_check(t, 0);
    return r != 0 ? r : kNotSupported;
}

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
    if (open != 0) {
        int32_t r = PTP_PostRequest(4, PTP_DPS_SESSION_CLOSED, nullptr);
        if (r != 0) fail(4, r);
    }
    return respond(t, open == 0 ? kSessionNotOpen : kOk, buffer, length);
}

// A dataset of one part: the data header in front of what `write` puts behind it.
template <typename Write>
int32_t dataset(const ptp_transaction* t, uint8_t* buffer, uint32_t size, uint32_t* length, Write write) {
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
        at = pfw_put16(at, 100);
        at = pfw_put32(at, 0);
        at = pfw_put16(at, 0);
        at = pfw_put_string(at, "");
        at = pfw_put16(at, 0);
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
        at = pfw_put16(at, 0x0004);
        at = pfw_put16(at, 0x0002);
        at = pfw_put16(at, 0x0001);
        at = pfw_put32(at, uint32_t(c.maximum));
        at = pfw_put32(at, uint32_t(c.maximum >> 32));
        at = pfw_put32(at, uint32_t(c.free));
        at = pfw_put32(at, uint32_t(c.free >> 32));
        at = pfw_put32(at, 0xFFFFFFFF);
        at = pfw_put_string(at, "");
        return pfw_put_string(at, "");
    });
}

// ---- objects: the DPS files; the card's images are not served yet ----------------------------------

constexpr uint16_t kScriptFormat = 0x3002;

int32_t check_num_objects(ptp_transaction* t, const uint8_t*, uint32_t) {
    int32_t r = standard_check(t, 1);
    if (r != 0) return r;
    return t->count >= 2 && t->params[1] == kScriptFormat ? 0 : kNotSupported;
}
int32_t num_objects(ptp_transaction* t, uint8_t* buffer, uint32_t, uint32_t* length) {
    const uint32_t one = 1;
    return respond(t, kOk, buffer, length, 1, &one);
}
int32_t object_handles(ptp_transaction* t, uint8_t* buffer, uint32_t size, uint32_t* length) {
    return dataset(t, buffer, size, length, [](uint8_t* at) {
        at = pfw_put32(at, 1);
        return pfw_put32(at, PTP_DPS_OFFERED);
    });
}
int32_t check_object_info(ptp_transaction* t, const uint8_t*, uint32_t) {
    int32_t r = standard_check(t, 1);
    if (r != 0) return r;
    return ptp_dps_IsDpsHandle(t->params[0]) ? ptp_dps_CheckObjectInfo(t) : kNotSupported;
}
int32_t check_get_object(ptp_transaction* t, const uint8_t*, uint32_t) {
    int32_t r = standard_check(t, 1);
    if (r != 0) return r;
    return ptp_dps_IsDpsHandle(t->params[0]) ? ptp_dps_CheckGetObject(t) : kNotSupported;
}
// The host's objects: the check accepts so that the data phase runs; its result is answered.
int32_t check_send_object_info(ptp_transaction* t, const uint8_t*, uint32_t) {
    ptp_dps_CheckSendObjectInfo(standard_check(t, 0));
    return 0;
}
int32_t check_send_object(ptp_transaction* t, const uint8_t*, uint32_t) {
    ptp_dps_CheckSendObject(standard_check(t, 0));
    return 0;
}

Capacity capacity_of_drive() {
    FmgrFreeSpace f{};
    if (Fmgr_GetDriveInfo(uint8_t(g.slot + 1), &f) != 0) return Capacity{0, 0};
    uint64_t cluster = uint64_t(f.bytes_per_sector) * f.sectors_per_cluster;
    auto kib = [&](uint64_t clusters) {
        return cluster % 1024 == 0 ? clusters * (cluster / 1024) : clusters * cluster / 1024;
    };
    return Capacity{kib(f.total_clusters) * 1024, kib(f.free_clusters) * 1024};
}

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
    unlock(g.storageLock);
    uint32_t id = count == 1 && params[0] < PTP_DSC_STORAGES ? ptp_dsc_StorageId(params[0]) : 0;
    *length = pfw_event_container(buffer, code, 1, &id);
    return 0;
}

int32_t store_removed(uint16_t code, uint32_t count, const uint32_t* params, uint8_t* buffer, uint32_t* length) {
    uint32_t id = 0;
    lock(g.storageLock);
    for (uint32_t i = 0; i < count; ++i) {
        if (params[i] >= PTP_DSC_STORAGES) continue;
        id = ptp_dsc_StorageId(params[i]);
        g.ids[params[i]] = 0;
        g.capacity[params[i]] = Capacity{0, 0};
    }
    unlock(g.storageLock);
    *length = pfw_event_container(buffer, code, 1, &id);
    return 0;
}

int32_t request_transfer(uint16_t code, uint32_t count, const uint32_t* params, uint8_t* buffer, uint32_t* length) {
    *length = pfw_event_container(buffer, code, count, params);
    return 0;
}

int32_t upper(uint32_t kind, void*) {
    switch (kind) {
    case PTP_UPPER_START:
        if (g.storageLock == nullptr) g.storageLock = pfw_mutex_create();
        if (g.storageLock == nullptr) return 13;
        return ptp_dps_TableCreate();
    case PTP_UPPER_STOP:
        lock(g.handover);
        g.session = 0;
        unlock(g.handover);
        if (g.storageLock != nullptr) pfw_mutex_destroy(g.storageLock);
        g.storageLock = nullptr;
        ptp_dps_TableFree();
        return 0;
    case PTP_UPPER_CANCEL:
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

void api(uint32_t kind, int32_t value, void* object) {
    if (!ptp_dps_ApiCallback(kind, value, object)) fail(5, int32_t(kind));
}

}  // namespace ptp_dsc_file

using namespace ptp_dsc_file;

const ptp_operation ptp_dsc_operations[] = {
    {0x1002, PTP_DIR_NONE, check_accept, nullptr, open_session},
    {0x1003, PTP_DIR_NONE, check_accept, nullptr, close_session},
    {0x1001, PTP_DIR_OUT, check_accept, device_info, respond_ok},
    {0x1004, PTP_DIR_OUT, check_session0, storage_ids, respond_ok},
    {0x1005, PTP_DIR_OUT, check_session1, storage_info, respond_ok},
    {0x1006, PTP_DIR_NONE, check_num_objects, nullptr, num_objects},
    {0x1007, PTP_DIR_OUT, check_num_objects, object_handles, respond_ok},
    {0x1008, PTP_DIR_OUT, check_object_info, ptp_dps_ObjectInfo, respond_ok},
    {0x1009, PTP_DIR_OUT, check_get_object, ptp_dps_GetObject, ptp_dps_GetObjectDone},
    {0x100A, PTP_DIR_OUT, check_unserved, nullptr, nullptr},
    {0x100C, PTP_DIR_IN, check_send_object_info, ptp_dps_SendObjectInfo, ptp_dps_SendObjectInfoDone},
    {0x100D, PTP_DIR_IN, check_send_object, ptp_dps_SendObject, ptp_dps_SendObjectDone},
    {0x101B, PTP_DIR_OUT, check_unserved, nullptr, nullptr},
    {0, 0, nullptr, nullptr, nullptr},
};
const ptp_event_row ptp_dsc_events[] = {
    {0x4009, request_transfer}, {0x4004, store_added}, {0x4005, store_removed}, {0, nullptr}};

ptp_dsc_handle ptp_dsc_DecodeHandle(uint32_t handle) {
    return ptp_dsc_handle{uint16_t(handle < 0x8000000 ? 0x3801 : 0), (handle >> 24) & 7, (handle >> 14) & 0x3FF,
                          handle & 0x3FFF};
}
uint32_t ptp_dsc_EncodeHandle(uint32_t storage, uint32_t folder, uint32_t file) {
    return (storage & 7) << 24 | (folder & 0x3FF) << 14 | (file & 0x3FFF);
}

int32_t ptp_dsc_Start(void* context) {
    if (context == nullptr) return 2;
    if (g.handover == nullptr) g.handover = pfw_mutex_create();
    if (g.handover == nullptr) return 13;
    g.session = 0;
    dps_worker_info.callback = ptp_dsc_file::upper;
    dps_worker_info.operations = ptp_dsc_operations;
    dps_worker_info.events = ptp_dsc_events;
    int32_t r = PTP_Start(1, ptp_dsc_file::api, nullptr);
    if (r != 0) {
        fail(3, r);
        return 13;
    }
    lock(g.handover);
    g.running = true;
    unlock(g.handover);
    return 0;
}

int32_t ptp_dsc_Stop() {
    lock(g.handover);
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

void ptp_dsc_SetTopFolder(uint16_t folder) { g.topFolder = folder; }
void ptp_dsc_SelectDrive(uint32_t slot) { g.slot = slot > 1 ? 0 : slot; }
void ptp_dsc_ClearStorages() {
    lock(g.storageLock);
    for (uint32_t& id : g.ids) id = 0;
    unlock(g.storageLock);
}
