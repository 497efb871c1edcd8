/*
 * Reads a resource image made of a 20-byte header, a table of 32-bit offsets and then the entries.
 * Opening a set checks the header and copies the offset table but looks at no entry.
 * QvResourceSet_get loads an entry into a slot when it is first asked for and counts a reference;
 * QvResourceSet_release gives one back and drops the slot at zero, so a later get loads it again.
 * Item data may point straight into the image, so the image must stay in place while such a
 * pointer is in use.
 */
#include <sys/mman.h>
#include <fcntl.h>
#include <sys/stat.h>

#include "gui/engine/qv_internal.h"
#include "gui/port/port.h"
#include "platform/bytes/byte_order.h"
#include "platform/posix/posix.h"

// The resource set: the shared items of a .rsf file (mapped read-only) or of a memory
// image, loaded on first use, unpacked when stored packed, counted by their users.

struct QvResourceSlot {
    // Widened from the single type byte of the entry; QvResourceSet_get compares it with the type
    // the caller asks for.
    uint16_t type;
    uint8_t flags;  // bit 0: the slot owns its data block
    // Successful gets not yet released; the slot is dropped when this falls back to zero.
    uint32_t references;
    // Points either into the image or at a separate data block; bit 0 of flags decides whether
    // unload_resource frees it.
    const uint8_t* data;
    uint32_t length;
};

struct QvResourceSet {
    uint32_t size;
    // Not a copy: for a memory set this is the caller's buffer, which must outlive the set.
    const uint8_t* base;
    uint32_t* offsets;  // private copy of the offset table
    uint32_t count;
    // One pointer per entry, null until the entry is loaded and null again once it is unloaded.
    QvResourceSlot** slots;
    bool mapped;
    // Null for a memory set; otherwise owned by the set and closed in QvResourceSet_destroy.
    QvFileMap* map;
};

namespace {

// Both open functions refuse sizes below 20 first, which keeps these reads in range and stops size
// - 20 from wrapping.
int32_t resource_check_header(const uint8_t* h, uint32_t size) {
    if (h[0] != 0x52 || h[1] != 0x53 || h[2] != 0x46) return QV_ERR_NOT_A_SCENARIO;
    if (h[3] != 0x66) return QV_ERR_BIG_ENDIAN;
    uint16_t major = ByteOrder_ReadLE16(h + 4), minor = ByteOrder_ReadLE16(h + 6);
    // Major 0 passes with any minor, and so does 1.0; 1.1 and 2.0 are refused.
    if (major > 1 || (major == 1 && minor != 0)) return QV_ERR_VERSION;
    uint32_t flags = ByteOrder_ReadLE32(h + 8);
    if ((flags & 0x02) != 0) return QV_ERR_FLAG;
    if (flags != 0) return QV_ERR_FAILED;
    if (ByteOrder_ReadLE32(h + 12) != size || ByteOrder_ReadLE32(h + 16) == 0) return QV_ERR_SIZE;
    // The offset table itself must lie inside the file.
    if (ByteOrder_ReadLE32(h + 16) > (size - 20) / 4) return QV_ERR_SIZE;
    return 0;
}

QvResourceSet* make_set(const uint8_t* base, uint32_t size, int32_t* result) {
    int32_t rc = resource_check_header(base, size);
    if (rc != 0) {
        *result = rc;
        return nullptr;
    }
    uint32_t count = ByteOrder_ReadLE32(base + 16);
    auto* set = static_cast<QvResourceSet*>(qvCalloc(1, sizeof(QvResourceSet)));
    auto* offsets = static_cast<uint32_t*>(qvMalloc(sizeof(uint32_t) * count));
    auto** slots = static_cast<QvResourceSlot**>(qvCalloc(count, sizeof(QvResourceSlot*)));
    if (set == nullptr || offsets == nullptr || slots == nullptr) {
        qvFree(set);
        qvFree(offsets);
        qvFree(slots);
        *result = QV_ERR_MEMORY;
        return nullptr;
    }
    // The header check bounded count by the image size, so these reads stay inside it: an image of
    // 100 bytes can have at most (100 - 20) / 4 = 20 entries.
    for (uint32_t i = 0; i < count; ++i) offsets[i] = ByteOrder_ReadLE32(base + 20 + 4 * i);
    *set = QvResourceSet{size, base, offsets, count, slots, false, nullptr};
    *result = 0;
    return set;
}

void unload_resource(QvResourceSet* set, uint32_t index) {
    QvResourceSlot* slot = set->slots[index];
    if (slot == nullptr) return;
    if ((slot->flags & 1) != 0) qvDataBuffer_free(const_cast<uint8_t*>(slot->data));
    qvFree(slot);
    set->slots[index] = nullptr;
}

int32_t load(QvResourceSet* set, uint32_t index) {
    uint64_t table_end = 20ull + 4ull * set->count;
    uint64_t start = table_end + set->offsets[index];
    // Offsets count from the end of the table, and an entry runs to the start of the next one or
    // to the end of the image. With two entries, offsets 0 and 40 and a size of 100, the table
    // ends at 28, so the entries are 28 to 68 and 68 to 100.
    uint64_t end = index + 1 < set->count ? table_end + set->offsets[index + 1] : set->size;
    // Offsets need not grow; an entry must still lie wholly in the file.
    if (start > set->size || end > set->size || end < start) return QV_ERR_FAILED;
    const uint8_t* e = set->base + start;
    uint64_t room = end - start;
    if (room < 8) return QV_ERR_FAILED;
    uint8_t type = e[0];
    uint8_t packed = e[1];
    uint32_t stored = ByteOrder_ReadLE32(e + 4);
    uint32_t header = 8, method = 0, unpacked = 0;
    if (packed != 0) {
        if (room < 9) return QV_ERR_FAILED;
        method = e[8];
        header = 9;
        if (method != 0) {
            if (room < 10) return QV_ERR_FAILED;
            // The unpacked length has a variable size given by its first byte, so that byte must
            // be present before n is known, and all n bytes before the value is read.
            int32_t n = qvPackedLength(QV_PACKED_U32, e[9]);
            if (room < 9u + static_cast<uint64_t>(n)) return QV_ERR_FAILED;
            qvReadU32(e + 9, &unpacked);
            header = 9 + static_cast<uint32_t>(n);
        }
    }
    // Item bytes start at a multiple of four from the start of the entry: a header of 8 stays 8,
    // while 9 or 11 becomes 12.
    uint32_t item = (header + 3) & ~3u;
    // The stored item must lie inside its entry.
    if (item + static_cast<uint64_t>(stored) > room) return QV_ERR_FAILED;
    const uint8_t* bytes = e + item;
    auto* slot = static_cast<QvResourceSlot*>(qvCalloc(1, sizeof(QvResourceSlot)));
    if (slot == nullptr) return QV_ERR_MEMORY;
    slot->type = type;
    if (method == 0) {
        // Type 2 items of a mapped file get a block of their own instead of a pointer into the
        // read-only mapping; an empty one still asks for one byte.
        if (set->mapped && type == 2) {
            auto* copy = static_cast<uint8_t*>(qvDataBuffer_alloc(stored != 0 ? stored : 1));
            if (copy == nullptr) {
                qvFree(slot);
                return QV_ERR_MEMORY;
            }
            std::memcpy(copy, bytes, stored);
            slot->data = copy;
            slot->flags = 1;
        } else {
            slot->data = bytes;
        }
        slot->length = stored;
    } else {
        // Method 2 only; method 1 and unknown methods hand out nothing.
        auto* block = method == 2 && unpacked != 0 && unpacked <= QV_MAX_UNPACKED
                          ? static_cast<uint8_t*>(qvDataBuffer_alloc(unpacked))
                          : nullptr;
        // Also taken for a refused method and for an unpacked length of zero or above the limit,
        // so QV_ERR_MEMORY does not only mean a failed allocation.
        if (block == nullptr) {
            qvFree(slot);
            return QV_ERR_MEMORY;
        }
        PORT_FlushRange(bytes, stored);
        PORT_FlushRange(block, unpacked);
        if (PORT_Decompress(bytes, static_cast<int32_t>(stored), block, static_cast<int32_t>(unpacked)) != 0) {
            qvDataBuffer_free(block);
            qvFree(slot);
            return QV_ERR_MEMORY;
        }
        slot->data = block;
        slot->length = unpacked;
        slot->flags = 1;
    }
    // Stored only when complete; after a failure the entry stays null and the next get tries
    // again.
    set->slots[index] = slot;
    return 0;
}

}  // namespace

QvResourceSet* QvResourceSet_openFile(const char* path, int32_t* result) {
    int32_t dummy = 0;
    if (result == nullptr) result = &dummy;
    struct stat st {};
    // The upper bound makes the size fit 32 bits and keeps stored lengths, which load holds below
    // it, within int32_t for PORT_Decompress.
    if (path == nullptr || posix::stat(path, &st) != 0 || st.st_size < 20 || st.st_size > 0x7FFFFFFF) {
        *result = QV_ERR_ARGUMENT;
        return nullptr;
    }
    QvFileMap* map = qvFileMap_create();
    if (map == nullptr) {
        *result = QV_ERR_MEMORY;
        return nullptr;
    }
    auto* base = static_cast<const uint8_t*>(qvFileMap_open(map, path, static_cast<size_t>(st.st_size)));
    if (base == nullptr) {
        qvFree(map);
        *result = QV_ERR_ARGUMENT;
        return nullptr;
    }
    QvResourceSet* set = make_set(base, static_cast<uint32_t>(st.st_size), result);
    if (set == nullptr) {
        qvFileMap_close(map);
        qvFree(map);
        return nullptr;
    }
    set->mapped = true;
    set->map = map;
    return set;
}

QvResourceSet* QvResourceSet_openMemory(const void* image, uint32_t size, int32_t* result) {
    int32_t dummy = 0;
    if (result == nullptr) result = &dummy;
    if (image == nullptr || size < 20) {
        *result = QV_ERR_ARGUMENT;
        return nullptr;
    }
    return make_set(static_cast<const uint8_t*>(image), size, result);
}

int32_t QvResourceSet_get(QvResourceSet* set, uint32_t index, uint32_t type, const void** data, uint32_t* length) {
    if (data != nullptr) *data = nullptr;
    if (length != nullptr) *length = 0;
    if (set == nullptr || index >= set->count) return QV_ERR_ARGUMENT;
    if (set->slots[index] == nullptr) {
        int32_t rc = load(set, index);
        if (rc != 0) return rc;
    }
    QvResourceSlot* slot = set->slots[index];
    // The type is known only after loading. On a mismatch the slot goes if nobody holds it and
    // stays if others do.
    if (slot->type != type) {
        if (slot->references == 0) unload_resource(set, index);
        return QV_ERR_ARGUMENT;
    }
    ++slot->references;
    if (data != nullptr) *data = slot->data;
    if (length != nullptr) *length = slot->length;
    return 0;
}

// The data argument must be the pointer that get handed out; another pointer, or an entry not
// loaded, changes no count.
int32_t QvResourceSet_release(QvResourceSet* set, uint32_t index, const void* data) {
    if (set == nullptr || index >= set->count || set->slots[index] == nullptr || set->slots[index]->data != data)
        return QV_ERR_ARGUMENT;
    QvResourceSlot* slot = set->slots[index];
    if (slot->references > 0) --slot->references;
    if (slot->references == 0) unload_resource(set, index);
    return 0;
}

void QvResourceSet_destroy(QvResourceSet* set) {
    if (set == nullptr) return;
    // Reference counts are ignored here, so pointers still held by users end with the set.
    for (uint32_t i = 0; i < set->count; ++i) unload_resource(set, i);
    qvFree(set->slots);
    qvFree(set->offsets);
    if (set->map != nullptr) {
        qvFileMap_close(set->map);
        qvFree(set->map);
    }
    qvFree(set);
}

uint32_t QvResourceSet_count(const QvResourceSet* set) { return set != nullptr ? set->count : 0; }
