#include "connect/ptp/ptp_dps.h"

#include <cstring>

#include "connect/ptp/pfw_alloc.h"
#include "connect/ptp/ptp_dsc.h"
#include "connect/usbctrl/usb_blog.h"

ptp_dps_callbacks agt_dpsInitInf = {nullptr, nullptr};

namespace ptp_dps_file {

constexpr uint8_t kDpsModule = 26;
constexpr uint16_t kDpsOk = 0x2001, kInvalidHandle = 0x2009, kInvalidDataset = 0x200B, kIncomplete = 0x2015,
                   kDeviceBusy = 0x2019;
// Responder request kinds that carry the files' notices to the API callback.
enum : uint32_t { K_ERROR = 1, K_SENT = 3, K_CLOSED = 4, K_DISCOVERED = 5, K_RECEIVED = 6 };

struct DpsFile {
    const char* name;
    uint32_t handle;
    uint32_t size;
    const uint8_t* data;  // the camera's text, or the own buffer
    uint8_t* buffer;      // the printer's files only
};

struct SendState {
    ptp_dps_sent_cb completion;
    uint32_t which;
    const char* text;
    uint32_t length;
};

struct Notice {
    int16_t status;
    uint32_t length;
    uint32_t which;
    const uint8_t* data;
};

struct DpsFilesState {
    DpsFile* table = nullptr;
    SendState pending{};
    uint32_t infoHandle = 0;  // the last SendObjectInfo
    uint32_t infoSize = 0;
    int32_t result = 0;  // the remembered code of SendObjectInfo or SendObject
    bool first = false;
    bool infoFirst = false;  // SendObjectInfo: the dataset is in the first part only
    uint32_t expected = 0;
    uint32_t received = 0;
    DpsFile* target = nullptr;
    // GetObject's progress over its parts.
    DpsFile* reading = nullptr;
    uint32_t offset = 0;
    bool header = false;
    Notice sent{};
    Notice got{};
};
DpsFilesState gd;

const char* const kNames[6] = {"XXXXXXXX.XXX", "HDISCVRY.DPS", "DREQUEST.DPS",
                               "DRSPONSE.DPS", "HREQUEST.DPS", "HRSPONSE.DPS"};
const uint32_t kHandles[6] = {PTP_DPS_OFFERED,  PTP_DPS_DISCOVERY, PTP_DPS_DREQUEST,
                              PTP_DPS_DRSPONSE, PTP_DPS_HREQUEST,  PTP_DPS_HRSPONSE};

void dps_fail(uint16_t site, int32_t error) {
    pb_dbg_put(kDpsModule, 1, 1, site, 0);
    pb_dbg_put(kDpsModule, 1, 6, site, uint32_t(error));
}

pfw_mutex* the_lock() {
    // Made once by the first caller, whichever thread that is (the application's register and
    // the responder worker's table creation both come first at times): a function-local static
    // is initialised once, where a test of the global and a store let two threads each make
    // one, lock different mutexes and leak one.
    static pfw_mutex* const lock = pfw_mutex_create();
    return lock;
}
struct Held {
    Held() { pfw_mutex_lock(the_lock()); }
    ~Held() { pfw_mutex_unlock(the_lock()); }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
};

DpsFile* dps_find(uint32_t handle) {
    if (gd.table == nullptr) return nullptr;
    for (uint32_t i = 0; i < 6; ++i) {
        if (gd.table[i].handle == handle) return &gd.table[i];
    }
    return nullptr;
}

// Completes the pending send (outside the lock: the completion may publish the next text).
// The completion hands the text back to its owner, who frees it: the published file is
// emptied first, so that a printer reading it again gets no bytes of a freed text.
void dps_complete(int32_t status) {
    SendState s{};
    {
        Held h;
        s = gd.pending;
        gd.pending = SendState{};
        DpsFile* f = s.completion != nullptr ? dps_find(s.which == 1 ? PTP_DPS_DREQUEST : PTP_DPS_DRSPONSE) : nullptr;
        if (f != nullptr && f->buffer == nullptr && f->data == reinterpret_cast<const uint8_t*>(s.text)) {
            f->size = 0;
            f->data = nullptr;
        }
    }
    if (s.completion != nullptr) s.completion(status, s.text, s.length);
}

void dps_tell(int32_t code) {
    ptp_dps_event_cb event = nullptr;
    {
        Held h;
        event = agt_dpsInitInf.event;
    }
    if (event != nullptr) event(code, 0);
}

uint32_t dps_respond(const ptp_transaction* t, uint16_t code, uint8_t* buffer, uint32_t count = 0,
                 const uint32_t* params = nullptr) {
    return pfw_response_container(buffer, code, t->id, count, params);
}

}  // namespace ptp_dps_file

using namespace ptp_dps_file;

int32_t ptp_dps_Register(const ptp_dps_callbacks* pair) {
    if (pair == nullptr || pair->received == nullptr || pair->event == nullptr) return 2;
    if (the_lock() == nullptr) return 13;
    Held h;
    if (agt_dpsInitInf.received != nullptr || agt_dpsInitInf.event != nullptr) return 13;
    agt_dpsInitInf = *pair;
    return 0;
}

int32_t ptp_dps_Unregister() {
    if (the_lock() == nullptr) return 7;
    Held h;
    if (agt_dpsInitInf.received == nullptr && agt_dpsInitInf.event == nullptr) return 7;
    agt_dpsInitInf = ptp_dps_callbacks{nullptr, nullptr};
    return 0;
}

int32_t ptp_dps_SendFile(uint32_t which, const char* text, uint32_t length, ptp_dps_sent_cb completion) {
    if (the_lock() == nullptr) return 7;
    bool publish = false;
    uint32_t handle = which == 1 ? PTP_DPS_DREQUEST : PTP_DPS_DRSPONSE;
    {
        Held h;
        if (gd.pending.completion != nullptr || completion == nullptr) return 7;
        gd.pending = SendState{completion, which, text, length};
        DpsFile* file = dps_find(handle);
        if (length != 0 && text != nullptr && file != nullptr && ptp_dsc_Running()) {
            file->size = length;
            file->data = reinterpret_cast<const uint8_t*>(text);
            publish = true;
        }
    }
    int32_t r = publish ? PTP_SendEvent(0x4009, 1, &handle) : -1;
    if (r != 0) {
        if (publish) dps_fail(1, r);
        dps_complete(PTP_DPS_NOT_PUBLISHED);
    }
    return 0;
}

uint32_t ptp_dps_FileId(const ptp_dps_file_ref& ref) { return ptp_dsc_EncodeHandle(ref.storage, ref.folder, ref.file); }

int32_t ptp_dps_SetJobFiles(const uint32_t*, uint32_t) { return 0; }

int32_t ptp_dps_NextRequest(int32_t value, ptp_dps_next_cb callback) {
    if (callback != nullptr) callback(nullptr, value);
    return 0;
}

// ---- the table -----------------------------------------------------------------------------------

int32_t ptp_dps_TableCreate() {
    if (the_lock() == nullptr) return 13;
    Held h;
    if (gd.table != nullptr) return 0;
    auto* table = static_cast<DpsFile*>(pfw_calloc(nullptr, sizeof(DpsFile) * 6, __LINE__, "ptp_dps"));
    if (table == nullptr) return 13;
    for (uint32_t i = 0; i < 6; ++i) table[i] = DpsFile{kNames[i], kHandles[i], 0, nullptr, nullptr};
    for (uint32_t i = 4; i < 6; ++i) {
        table[i].buffer = static_cast<uint8_t*>(pfw_malloc(nullptr, PTP_DPS_FILE_SIZE, __LINE__, "ptp_dps"));
        table[i].data = table[i].buffer;
        if (table[i].buffer == nullptr) {
            pfw_free(nullptr, table[4].buffer);
            pfw_free(nullptr, table);
            return 13;
        }
    }
    gd.table = table;
    gd.infoHandle = 0;
    gd.reading = nullptr;
    gd.target = nullptr;
    return 0;
}

void ptp_dps_TableFree() {
    Held h;
    if (gd.table == nullptr) return;
    pfw_free(nullptr, gd.table[4].buffer);
    pfw_free(nullptr, gd.table[5].buffer);
    pfw_free(nullptr, gd.table);
    gd.table = nullptr;
    gd.reading = nullptr;
    gd.target = nullptr;
    gd.infoHandle = 0;
}

void ptp_dps_Stopped() {
    bool pending = false;
    {
        Held h;
        pending = gd.pending.completion != nullptr;
    }
    if (pending) dps_complete(PTP_DPS_STOPPED);
}

bool ptp_dps_ApiCallback(uint32_t kind, int32_t value, void* object) {
    switch (kind) {
    case K_ERROR:
        // A refusal answered to one of the printer's own operations (an unknown handle, an
        // operation not served) is the printer's business, not a failed transfer.
        if (value > 0x2002 && value <= 0x2FFF) return true;
        dps_complete(value);
        dps_tell(value < 0 ? PTP_DPS_NOT_PUBLISHED : int32_t(uint16_t(value)));
        return true;
    case K_SENT: {
        auto* n = static_cast<const Notice*>(object);
        // Only a read of the published file completes its send: the printer reading the other
        // camera file (an old or empty one) has not read this text.
        bool other = false;
        if (n != nullptr) {
            Held h;
            other = gd.pending.completion != nullptr && gd.pending.which != n->which;
        }
        if (!other) dps_complete(n != nullptr ? n->status : -1);
        return true;
    }
    case K_CLOSED:
        dps_complete(value);
        dps_tell(value);
        return true;
    case K_DISCOVERED:
        dps_tell(PTP_DPS_DISCOVERED);
        return true;
    case K_RECEIVED: {
        auto* n = static_cast<const Notice*>(object);
        ptp_dps_data_cb received = nullptr;
        {
            Held h;
            received = agt_dpsInitInf.received;
        }
        if (n != nullptr && received != nullptr) received(n->which, n->data, n->length);
        return true;
    }
    default:
        return false;
    }
}

// ---- operations ------------------------------------------------------------------------------------

bool ptp_dps_IsDpsHandle(uint32_t handle) { return handle >= 0x80000000u; }

int32_t ptp_dps_CheckObjectInfo(ptp_transaction* t) {
    uint32_t h = t->params[0];
    return h == PTP_DPS_OFFERED || h == PTP_DPS_DREQUEST || h == PTP_DPS_DRSPONSE ? 0 : kInvalidHandle;
}

int32_t ptp_dps_ObjectInfo(ptp_transaction* t, uint8_t* buffer, uint32_t size, uint32_t* length) {
    uint32_t fileSize = 0;
    const char* name = nullptr;
    {
        Held h;
        DpsFile* f = dps_find(t->params[0]);
        if (f == nullptr) return kInvalidHandle;
        fileSize = f->size;
        name = f->name;
    }
    uint8_t scratch[160];
    uint8_t* at = pfw_put32(scratch, 0);  // StorageID
    at = pfw_put16(at, PTP_DPS_FORMAT);
    at = pfw_put16(at, 0);  // ProtectionStatus
    at = pfw_put32(at, fileSize);
    at = pfw_put16(at, 0);  // ThumbFormat
    // Thumbnail size and pixels, image pixels and depth, parent object.
    for (int i = 0; i < 7; ++i) at = pfw_put32(at, 0);
    at = pfw_put16(at, 0);  // AssociationType
    at = pfw_put32(at, 0);  // AssociationDesc
    at = pfw_put32(at, 0);  // SequenceNumber
    at = pfw_put_string(at, name);
    at = pfw_put_string(at, "");
    at = pfw_put_string(at, "");
    at = pfw_put_string(at, "");
    uint32_t n = uint32_t(at - scratch);
    if (n + PTP_CONTAINER_HEADER > size) return kDeviceBusy;
    uint32_t head = pfw_data_header(buffer, n + PTP_CONTAINER_HEADER, t->code, t->id);
    std::memcpy(buffer + head, scratch, n);
    *length = head + n;
    return 0;
}

int32_t ptp_dps_CheckGetObject(ptp_transaction* t) {
    Held h;
    DpsFile* f = dps_find(t->params[0]);
    if (f == nullptr) return kInvalidHandle;
    uint32_t handle = f->handle;
    if (handle != PTP_DPS_OFFERED && handle != PTP_DPS_DREQUEST && handle != PTP_DPS_DRSPONSE) return kInvalidHandle;
    gd.reading = f;
    gd.offset = 0;
    gd.header = true;
    return 0;
}

int32_t ptp_dps_GetObject(ptp_transaction* t, uint8_t* buffer, uint32_t size, uint32_t* length) {
    Held h;
    DpsFile* f = gd.reading;
    if (f == nullptr) return kInvalidHandle;
    uint32_t used = 0;
    if (gd.header) {
        used = pfw_data_header(buffer, f->size + PTP_CONTAINER_HEADER, t->code, t->id);
        gd.header = false;
    }
    // The file may have been emptied since the check (its text completed): nothing more to copy.
    uint32_t n = f->data != nullptr && gd.offset < f->size ? f->size - gd.offset : 0;
    if (n > size - used) n = size - used;
    if (n != 0 && f->data != nullptr) std::memcpy(buffer + used, f->data + gd.offset, n);
    gd.offset += n;
    *length = used + n;
    return 0;
}

int32_t ptp_dps_GetObjectDone(ptp_transaction* t, uint8_t* buffer, uint32_t, uint32_t* length) {
    uint32_t handle = 0;
    uint32_t fileSize = 0;
    {
        Held h;
        if (gd.reading != nullptr) {
            handle = gd.reading->handle;
            fileSize = gd.reading->size;
        }
        gd.reading = nullptr;
    }
    *length = dps_respond(t, kDpsOk, buffer);
    if (handle == PTP_DPS_DREQUEST || handle == PTP_DPS_DRSPONSE) {
        gd.sent = Notice{0, fileSize, handle == PTP_DPS_DREQUEST ? 1u : 0u, nullptr};
        int32_t r = PTP_PostRequest(K_SENT, 0, &gd.sent);
        if (r != 0) dps_fail(2, r);
    }
    return 0;
}

void ptp_dps_CheckSendObjectInfo(int32_t standard) {
    Held h;
    gd.result = standard != 0 ? standard : kDpsOk;
    gd.infoFirst = true;
}

int32_t ptp_dps_SendObjectInfo(ptp_transaction*, uint8_t* buffer, uint32_t, uint32_t* length) {
    Held h;
    // Later parts of a long data phase (or the empty part behind a full one) are not read.
    if (!gd.infoFirst) return 0;
    gd.infoFirst = false;
    if (gd.result != kDpsOk) return 0;
    // The dataset stands after the container header, in the first part.
    const uint32_t n = *length;
    if (n < PTP_CONTAINER_HEADER + 53) {
        gd.result = kInvalidDataset;
        return 0;
    }
    const uint8_t* info = buffer + PTP_CONTAINER_HEADER;
    const uint8_t* at = info + 4;
    uint16_t format = pfw_get16(&at);
    at = info + 8;
    uint32_t compressed = pfw_get32(&at);
    uint8_t chars = info[52];
    if (format != PTP_DPS_FORMAT || chars != 13 || PTP_CONTAINER_HEADER + 53 + 26u > n) {
        gd.result = kInvalidDataset;
        return 0;
    }
    char name[13];
    pfw_get_string(info + 53, 13, name);
    // The names are plain ASCII: a unit with a high byte is another character.
    bool wide = false;
    for (uint32_t i = 0; i < 13; ++i) wide = wide || info[53 + 2 * i + 1] != 0;
    if (name[12] != 0 || wide) {
        gd.result = kInvalidDataset;
        return 0;
    }
    uint32_t handle = 0;
    for (uint32_t i = 0; i < 6; ++i) {
        if (std::memcmp(name, kNames[i], 12) == 0) handle = kHandles[i];
    }
    if (handle == 0) {
        gd.result = kInvalidDataset;
        return 0;
    }
    if (gd.table == nullptr) {
        gd.result = kDeviceBusy;
        return 0;
    }
    gd.infoHandle = handle;
    gd.infoSize = compressed;
    return 0;
}

int32_t ptp_dps_SendObjectInfoDone(ptp_transaction* t, uint8_t* buffer, uint32_t, uint32_t* length) {
    int32_t result = 0;
    uint32_t handle = 0;
    {
        Held h;
        result = gd.result;
        handle = gd.infoHandle;
    }
    if (result != kDpsOk) {
        *length = dps_respond(t, uint16_t(result), buffer);
        return 0;
    }
    if (handle == PTP_DPS_DISCOVERY) {
        int32_t r = PTP_PostRequest(K_DISCOVERED, 0, nullptr);
        if (r != 0) dps_fail(3, r);
    }
    const uint32_t params[3] = {0, 0xFFFFFFFF, handle};
    *length = dps_respond(t, kDpsOk, buffer, 3, params);
    return 0;
}

void ptp_dps_CheckSendObject(int32_t standard) {
    Held h;
    gd.result = standard != 0 ? standard : kDpsOk;
    gd.target = nullptr;
    if (gd.result != kDpsOk) return;
    if (gd.infoHandle == 0) {
        gd.result = kIncomplete;
        return;
    }
    gd.target = dps_find(gd.infoHandle);
    gd.first = true;
    gd.expected = gd.infoSize;
    gd.received = 0;
    // An object goes with one SendObjectInfo.
    gd.infoHandle = 0;
    if (gd.target == nullptr) gd.result = kDeviceBusy;
}

int32_t ptp_dps_SendObject(ptp_transaction*, uint8_t* buffer, uint32_t, uint32_t* length) {
    Held h;
    uint32_t n = *length;
    const uint8_t* from = buffer;
    if (gd.first) {
        gd.first = false;
        n = n > PTP_CONTAINER_HEADER ? n - PTP_CONTAINER_HEADER : 0;
        from += PTP_CONTAINER_HEADER;
    }
    if (gd.result != kDpsOk || gd.received >= gd.expected) return 0;
    if (n > gd.expected - gd.received) n = gd.expected - gd.received;
    if (n == 0) return 0;
    // Only the printer's two files take data; the camera's texts are never written from outside.
    DpsFile* f = gd.target;
    if (f == nullptr || f->buffer == nullptr || gd.received + n > PTP_DPS_FILE_SIZE) {
        gd.result = kIncomplete;
        return 0;
    }
    std::memcpy(f->buffer + gd.received, from, n);
    if (gd.received == 0) f->size = 0;
    f->size += n;
    gd.received += n;
    return 0;
}

int32_t ptp_dps_SendObjectDone(ptp_transaction* t, uint8_t* buffer, uint32_t, uint32_t* length) {
    int32_t result = 0;
    DpsFile* f = nullptr;
    {
        Held h;
        result = gd.result;
        if (result == kDpsOk && gd.received < gd.expected) result = kIncomplete;  // the data ended short
        f = gd.target;
        gd.target = nullptr;
        if (result == kDpsOk && f != nullptr && gd.expected == 0 && f->buffer != nullptr) f->size = 0;
    }
    if (result == kDpsOk && f != nullptr && (f->handle == PTP_DPS_HREQUEST || f->handle == PTP_DPS_HRSPONSE)) {
        gd.got = Notice{0, f->size, f->handle == PTP_DPS_HREQUEST ? 1u : 0u, f->buffer};
        int32_t r = PTP_PostRequest(K_RECEIVED, 0, &gd.got);
        if (r != 0) dps_fail(4, r);
    }
    *length = dps_respond(t, uint16_t(result), buffer);
    return 0;
}
