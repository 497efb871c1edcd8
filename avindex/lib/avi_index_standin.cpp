// What the rest of the library offers the lower layer, until the index object and its
// entries are built: the byte array (tag 308) is held per database core and entry in
// host memory,
// and the index object's API answers
// the internal-failure result 10.
#include <map>
#include <utility>
#include <vector>

#include "avindex/lib/avi_lib.h"
#include "platform/sys/sys.h"

namespace {

struct AviAttrStore {
    sys::Mutex lock;
    std::map<std::pair<const qmf_AviDb*, qmf_AviEntryId>, std::vector<unsigned char>> attrs;
};
AviAttrStore& avi_attr_store() {
    static AviAttrStore* store = new AviAttrStore;
    return *store;
}

template <typename F>
uint32_t avi_with_attr(qmf_AviDb* index, qmf_AviEntryId entry, F f) {
    if (index == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    AviAttrStore& store = avi_attr_store();
    store.lock.lock();
    auto it = store.attrs.find({index, entry});
    uint32_t r = it == store.attrs.end() ? QMF_AVI_ERR_ABSENT : f(it->second);
    store.lock.unlock();
    return r;
}

bool avi_attr_range(const std::vector<unsigned char>& a, uint32_t offset, uint32_t length) {
    return offset < a.size() && uint64_t(offset) + length <= a.size();
}

}  // namespace

uint32_t qmf_AviPeda_AddByteArray(qmf_AviDb* index, qmf_AviEntryId entry) {
    if (index == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    if (entry == 0) return QMF_AVI_ERR_MISSING;
    AviAttrStore& store = avi_attr_store();
    store.lock.lock();
    store.attrs[{index, entry}].clear();
    store.lock.unlock();
    return 0;
}

uint32_t qmf_AviPeda_GetByteArraySize(qmf_AviDb* index, qmf_AviEntryId entry, uint32_t* bytes) {
    if (bytes == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    return avi_with_attr(index, entry, [&](std::vector<unsigned char>& a) {
        *bytes = static_cast<uint32_t>(a.size());
        return 0u;
    });
}

uint32_t qmf_AviPeda_ReadBytes(qmf_AviDb* index, qmf_AviEntryId entry, uint32_t offset, uint32_t length,
                               void* buffer) {
    if (buffer == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    return avi_with_attr(index, entry, [&](std::vector<unsigned char>& a) {
        if (!avi_attr_range(a, offset, length)) return uint32_t(QMF_AVI_ERR_RANGE);
        std::copy(a.begin() + offset, a.begin() + offset + length, static_cast<unsigned char*>(buffer));
        return 0u;
    });
}

uint32_t qmf_AviPeda_WriteBytes(qmf_AviDb* index, qmf_AviEntryId entry, uint32_t offset, uint32_t length,
                                const void* buffer) {
    if (buffer == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    return avi_with_attr(index, entry, [&](std::vector<unsigned char>& a) {
        if (!avi_attr_range(a, offset, length)) return uint32_t(QMF_AVI_ERR_RANGE);
        const unsigned char* b = static_cast<const unsigned char*>(buffer);
        std::copy(b, b + length, a.begin() + offset);
        return 0u;
    });
}

uint32_t qmf_AviPeda_AppendBytes(qmf_AviDb* index, qmf_AviEntryId entry, uint32_t length, const void* source) {
    if (source == nullptr && length != 0) return QMF_AVI_ERR_BAD_ARGUMENT;
    return avi_with_attr(index, entry, [&](std::vector<unsigned char>& a) {
        const unsigned char* b = static_cast<const unsigned char*>(source);
        a.insert(a.end(), b, b + length);
        return 0u;
    });
}

// ---- not yet built: internal failure ----------------------------------------------------

uint32_t qmf_AviApi_NewAVIndex(qmf_AviIndex** out) {
    if (out != nullptr) *out = nullptr;
    return QMF_AVI_ERR_INTERNAL;
}
uint32_t qmf_AviApi_DeleteAVIndex(qmf_AviIndex* index) {
    return index == nullptr ? QMF_AVI_ERR_NULL_OBJECT : QMF_AVI_ERR_INTERNAL;
}
uint32_t qmf_AviApi_SetThumbPictFileAccessFlag(qmf_AviIndex* index, uint32_t) {
    return index == nullptr ? QMF_AVI_ERR_NULL_OBJECT : QMF_AVI_ERR_INTERNAL;
}
uint32_t qmf_AviApi_CreatePropFile(qmf_AviIndex* index, qmf_AviFile*, const uint8_t*, const qmf_AviCreateParams*,
                                   uint32_t, uint32_t, uint32_t, const qmf_AviSectionConfig*,
                                   const qmf_AviAreaConfig*, uint32_t, uint32_t) {
    return index == nullptr ? QMF_AVI_ERR_NULL_OBJECT : QMF_AVI_ERR_INTERNAL;
}
uint32_t qmf_AviApi_ReadPropFile(qmf_AviIndex* index, qmf_AviFile*, const qmf_AviSectionConfig*,
                                 const qmf_AviAreaConfig*) {
    return index == nullptr ? QMF_AVI_ERR_NULL_OBJECT : QMF_AVI_ERR_INTERNAL;
}
uint32_t qmf_AviApi_ReadNextPropFile(qmf_AviIndex* index, qmf_AviFile*) {
    return index == nullptr ? QMF_AVI_ERR_NULL_OBJECT : QMF_AVI_ERR_INTERNAL;
}
uint32_t qmf_AviApi_Flush(qmf_AviIndex* index) {
    return index == nullptr ? QMF_AVI_ERR_NULL_OBJECT : QMF_AVI_ERR_INTERNAL;
}

