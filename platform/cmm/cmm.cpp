/*
 * Keeps two registrations, each with a request callback and a block of bytes from its provider, in
 * one process-wide record behind one mutex. The provider's calls fill the record, and the cmm_host
 * functions read it back as copies or pass a request to the stored callback. Callbacks run after
 * the mutex is released, so they can call back into these functions.
 */
#include "platform/cmm/cmm.h"

#include <mutex>

namespace {

struct Modules {
    std::mutex mutex;
    bool setinfo = false;
    std::vector<uint8_t> description;
    CmmRequestCallback setinfo_callback = nullptr;
    // Stays at the id of the last accepted item; unregistering does not put it back to -1.
    int32_t dynamic_id = -1;
    bool user_operation = false;
    CmmRequestCallback user_operation_callback = nullptr;
    std::vector<uint8_t> usage_log;
};

Modules& modules() {
    // Never deleted, so the record stays usable during static destruction at exit.
    static auto* m = new Modules();
    return *m;
}

// Ends a registration; the callback hears whether there was one.
int32_t unregist(bool Modules::*registered, CmmRequestCallback Modules::*request, CmmUnregistCallback callback) {
    Modules& m = modules();
    int32_t result;
    {
        std::lock_guard<std::mutex> lock(m.mutex);
        // Read before the flag is cleared on the next line. A second unregistration in a row
        // therefore hands CMM_ERR_STATE to its callback, while the function itself still returns
        // CMM_OK.
        result = m.*registered ? CMM_OK : CMM_ERR_STATE;
        m.*registered = false;
        m.*request = nullptr;
    }
    // Called outside the block above because std::mutex is not recursive: a callback that
    // registers again would otherwise lock it twice in one thread.
    if (callback != nullptr) callback(result);
    return CMM_OK;
}

}  // namespace

int32_t setinfo_cmm_regist(const void* data, uint32_t length, CmmRequestCallback callback) {
    if (data == nullptr || callback == nullptr) return CMM_ERR_PARAM;
    Modules& m = modules();
    std::lock_guard<std::mutex> lock(m.mutex);
    if (m.setinfo) return CMM_ERR_STATE;
    const auto* bytes = static_cast<const uint8_t*>(data);
    // Copies the bytes, so the caller may reuse its buffer once the call returns. A second
    // registration is turned away above and leaves the first description in place.
    m.description.assign(bytes, bytes + length);
    m.setinfo_callback = callback;
    m.setinfo = true;
    return CMM_OK;
}

int32_t setinfo_cmm_set_dynamic_info(int32_t id, const void* record) {
    if (record == nullptr) return CMM_ERR_PARAM;
    Modules& m = modules();
    std::lock_guard<std::mutex> lock(m.mutex);
    m.dynamic_id = id;
    return CMM_OK;
}

int32_t setinfo_cmm_unregist(CmmUnregistCallback callback) {
    // The member pointers choose which flag and callback the shared helper clears; the description
    // stays readable afterwards.
    return unregist(&Modules::setinfo, &Modules::setinfo_callback, callback);
}

int32_t user_operation_cmm_regist(CmmRequestCallback callback) {
    if (callback == nullptr) return CMM_ERR_PARAM;
    Modules& m = modules();
    std::lock_guard<std::mutex> lock(m.mutex);
    if (m.user_operation) return CMM_ERR_STATE;
    m.user_operation_callback = callback;
    m.user_operation = true;
    return CMM_OK;
}

int32_t user_operation_cmm_set_user_operation(const void* buffer, uint32_t length, int32_t) {
    if (buffer == nullptr) return CMM_ERR_PARAM;
    Modules& m = modules();
    std::lock_guard<std::mutex> lock(m.mutex);
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    // Replaces the previous log rather than appending: 10 bytes followed by 4 leaves 4.
    m.usage_log.assign(bytes, bytes + length);
    return CMM_OK;
}

int32_t user_operation_cmm_unregist(CmmUnregistCallback callback) {
    return unregist(&Modules::user_operation, &Modules::user_operation_callback, callback);
}

bool cmm_host_setinfo_registered() {
    std::lock_guard<std::mutex> lock(modules().mutex);
    return modules().setinfo;
}

std::vector<uint8_t> cmm_host_setinfo_data() {
    std::lock_guard<std::mutex> lock(modules().mutex);
    return modules().description;
}

int32_t cmm_host_setinfo_request(int32_t request) {
    CmmRequestCallback cb;
    {
        std::lock_guard<std::mutex> lock(modules().mutex);
        // Only the pointer is fetched under the lock, so the provider may take its time or
        // unregister itself while answering.
        cb = modules().setinfo_callback;
    }
    return cb != nullptr ? cb(request) : -1;
}

int32_t cmm_host_last_dynamic_id() {
    std::lock_guard<std::mutex> lock(modules().mutex);
    return modules().dynamic_id;
}

bool cmm_host_user_operation_registered() {
    std::lock_guard<std::mutex> lock(modules().mutex);
    return modules().user_operation;
}

int32_t cmm_host_user_operation_request(int32_t request) {
    CmmRequestCallback cb;
    {
        std::lock_guard<std::mutex> lock(modules().mutex);
        cb = modules().user_operation_callback;
    }
    return cb != nullptr ? cb(request) : -1;
}

std::vector<uint8_t> cmm_host_user_operation_log() {
    std::lock_guard<std::mutex> lock(modules().mutex);
    return modules().usage_log;
}
