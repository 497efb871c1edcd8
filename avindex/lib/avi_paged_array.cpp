// The paged element array: fixed-size elements in a doubly linked chain of equal pages,
// and the stack over it. Only the last page can be partly filled.
#include <cstring>

#include "avindex/lib/avi_lib.h"

namespace {

// Stores equal-sized elements in a chain of heap pages and builds a last-in, first-out stack on
// top of it. An element index splits into a page number and a slot, the page is reached by walking
// the chain, and the page helpers check the byte range before they copy. Insertion and removal
// carry one element across each page border behind the index, so elements stay contiguous. Pages
// are added when count reaches capacity and given back when a whole page is spare, though one is
// kept. The stack pushes, reads and pops at the array's end.
struct qmf_AviPage {
    uint32_t byteSize;
    unsigned char* data;
    qmf_AviPage* prev;
    qmf_AviPage* next;
};

}  // namespace

// capacity is pageCount * perPage, and both change only together, in avi_add_page and
// avi_drop_last_page. firstPage and lastPage are both null when there are no pages. Slots from
// count up to capacity hold no meaningful bytes.
struct qmf_AviPagedArray {
    uint32_t elemSize;
    uint32_t count;
    uint32_t capacity;
    uint32_t perPage;
    uint32_t pageCount;
    qmf_AviPage* firstPage;
    qmf_AviPage* lastPage;
};

struct qmf_AviStack {
    qmf_AviPagedArray* array;
};

namespace {

// Walks from the nearer end: pages below (pageCount + 1) / 2 from the first page.
qmf_AviPage* avi_page_at(const qmf_AviPagedArray* a, uint32_t p) {
    // With 5 pages, 0 to 2 are reached from the front; page 3 takes one step back from the last
    // page and page 4 none. The caller must pass p below pageCount.
    if (p < (a->pageCount + 1) / 2) {
        qmf_AviPage* page = a->firstPage;
        for (uint32_t i = 0; i < p; ++i) page = page->next;
        return page;
    }
    qmf_AviPage* page = a->lastPage;
    for (uint32_t i = 0; i + 1 < a->pageCount - p; ++i) page = page->prev;
    return page;
}

// The sum is taken in 64 bits so that a large length can't wrap past the check. An offset equal to
// byteSize fails even for length 0.
bool avi_page_range_ok(const qmf_AviPage* page, uint32_t offset, uint32_t length) {
    return offset < page->byteSize && uint64_t(offset) + length <= page->byteSize;
}

// The address of the page's byte at offset.
uint32_t qmf_AviPage_GetPointer(const qmf_AviPage* page, uint32_t offset, unsigned char** out) {
    if (offset >= page->byteSize) return QMF_AVI_ERR_RANGE;
    *out = page->data + offset;
    return 0;
}

uint32_t qmf_AviPage_Write(qmf_AviPage* page, uint32_t offset, uint32_t length, const void* source) {
    if (!avi_page_range_ok(page, offset, length)) return QMF_AVI_ERR_RANGE;
    std::memcpy(page->data + offset, source, length);
    return 0;
}

// The data block first, then the page.
void qmf_AviPage_Delete(qmf_AviPage* page) {
    qmf_avi_Free(page->data);
    qmf_avi_Free(page);
}

// Moves the page's bytes from offset up by length (the last length bytes drop out), then
// writes the source at offset.
uint32_t qmf_AviPage_InsertBytes(qmf_AviPage* page, uint32_t offset, uint32_t length, const void* source) {
    if (!avi_page_range_ok(page, offset, length)) return QMF_AVI_ERR_RANGE;
    // Source and target overlap, so this has to be memmove, and it must run before the new bytes
    // are copied in.
    std::memmove(page->data + offset + length, page->data + offset, page->byteSize - offset - length);
    std::memcpy(page->data + offset, source, length);
    return 0;
}

uint32_t qmf_AviPage_RemoveBytes(qmf_AviPage* page, uint32_t offset, uint32_t length) {
    if (!avi_page_range_ok(page, offset, length)) return QMF_AVI_ERR_RANGE;
    // The last length bytes of the page keep their old content; the array either overwrites them
    // from the next page or leaves them beyond count.
    std::memmove(page->data + offset, page->data + offset + length, page->byteSize - offset - length);
    return 0;
}

// The page is linked and counted only after both allocations succeed, so a failure leaves the
// array as it was. The page size is computed in 64 bits, and one that does not fit in 32 bits is
// refused.
uint32_t avi_add_page(qmf_AviPagedArray* a) {
    uint64_t bytes = uint64_t(a->elemSize) * a->perPage;
    if (bytes == 0 || bytes > 0xFFFFFFFFu) return QMF_AVI_ERR_INTERNAL;
    qmf_AviPage* page = static_cast<qmf_AviPage*>(qmf_avi_Malloc(sizeof(qmf_AviPage)));
    if (page == nullptr) return QMF_AVI_ERR_NO_MEMORY;
    page->data = static_cast<unsigned char*>(qmf_avi_Malloc(static_cast<uint32_t>(bytes)));
    if (page->data == nullptr) {
        qmf_avi_Free(page);
        return QMF_AVI_ERR_NO_MEMORY;
    }
    page->byteSize = static_cast<uint32_t>(bytes);
    page->prev = a->lastPage;
    page->next = nullptr;
    if (a->lastPage != nullptr)
        a->lastPage->next = page;
    else
        a->firstPage = page;
    a->lastPage = page;
    a->capacity += a->perPage;
    ++a->pageCount;
    return 0;
}

// Needs at least one page. The neighbour or firstPage is unhooked before the page is freed.
void avi_drop_last_page(qmf_AviPagedArray* a) {
    qmf_AviPage* page = a->lastPage;
    a->lastPage = page->prev;
    if (a->lastPage != nullptr)
        a->lastPage->next = nullptr;
    else
        a->firstPage = nullptr;
    qmf_AviPage_Delete(page);
    --a->pageCount;
    a->capacity -= a->perPage;
}

// The public calls have already checked the caller's index, so a range error from a page means the
// array's own bookkeeping is inconsistent, not that the argument was bad.
uint32_t avi_range_to_internal(uint32_t r) { return r == QMF_AVI_ERR_RANGE ? QMF_AVI_ERR_INTERNAL : r; }

}  // namespace

// Zeroed memory is already a valid empty array. No page is allocated yet, so an oversized elemSize
// * perPage is reported by the first call that adds a page.
uint32_t qmf_AviPagedArray_New(uint32_t elemSize, uint32_t perPage, qmf_AviPagedArray** out) {
    if (out == nullptr || elemSize == 0 || perPage == 0) return QMF_AVI_ERR_BAD_ARGUMENT;
    qmf_AviPagedArray* a = static_cast<qmf_AviPagedArray*>(qmf_avi_Calloc(sizeof(qmf_AviPagedArray)));
    if (a == nullptr) return QMF_AVI_ERR_NO_MEMORY;
    a->elemSize = elemSize;
    a->perPage = perPage;
    *out = a;
    return 0;
}

uint32_t qmf_AviPagedArray_Delete(qmf_AviPagedArray* array) {
    if (array == nullptr) return 0;
    for (qmf_AviPage* page = array->firstPage; page != nullptr;) {
        // next is read before the page holding it is freed.
        qmf_AviPage* next = page->next;
        qmf_AviPage_Delete(page);
        page = next;
    }
    qmf_avi_Free(array);
    return 0;
}

uint32_t qmf_AviPagedArray_GetCount(const qmf_AviPagedArray* array, uint32_t* count) {
    if (array == nullptr || count == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    *count = array->count;
    return 0;
}

// With perPage 4 and elemSize 8, index 9 is page 2, slot 1, byte offset 8.
uint32_t qmf_AviPagedArray_Get(const qmf_AviPagedArray* array, uint32_t index, void* destination) {
    if (array == nullptr || destination == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    if (index >= array->count) return QMF_AVI_ERR_RANGE;
    const qmf_AviPage* page = avi_page_at(array, index / array->perPage);
    uint32_t offset = index % array->perPage * array->elemSize;
    if (!avi_page_range_ok(page, offset, array->elemSize)) return QMF_AVI_ERR_INTERNAL;
    unsigned char* at = nullptr;
    qmf_AviPage_GetPointer(page, offset, &at);  // inside the page: the range was checked
    std::memcpy(destination, at, array->elemSize);
    return 0;
}

uint32_t qmf_AviPagedArray_Set(qmf_AviPagedArray* array, uint32_t index, const void* source) {
    if (array == nullptr || source == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    if (index >= array->count) return QMF_AVI_ERR_RANGE;
    qmf_AviPage* page = avi_page_at(array, index / array->perPage);
    uint32_t offset = index % array->perPage * array->elemSize;
    return avi_range_to_internal(qmf_AviPage_Write(page, offset, array->elemSize, source));
}

uint32_t qmf_AviPagedArray_Append(qmf_AviPagedArray* array, const void* source) {
    if (array == nullptr || source == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    if (array->count == array->capacity) {
        uint32_t r = avi_add_page(array);
        if (r != 0) return r;
    }
    // count grows first because qmf_AviPagedArray_Set refuses an index that is not below count.
    ++array->count;
    return avi_range_to_internal(qmf_AviPagedArray_Set(array, array->count - 1, source));
}

// index may equal count, which appends. With perPage 4 and 6 elements, inserting at 1 moves
// element 3 to the front of page 1, then shifts slots 1 and 2 of page 0 up and writes slot 1.
uint32_t qmf_AviPagedArray_Insert(qmf_AviPagedArray* array, uint32_t index, const void* source) {
    if (array == nullptr || source == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    if (index > array->count) return QMF_AVI_ERR_RANGE;
    if (array->count == array->capacity) {
        uint32_t r = avi_add_page(array);
        if (r != 0) return r;
    }
    ++array->count;
    const uint32_t es = array->elemSize, tail = es * (array->perPage - 1);
    uint32_t p = index / array->perPage;
    // From the last page back to the page after p: the previous page's last element moves
    // to the front of this page.
    uint32_t q = array->pageCount - 1;
    // Going backwards matters: each page's last element has to be copied out before that page is
    // shifted and loses it.
    for (qmf_AviPage* page = array->lastPage; q > p; page = page->prev, --q) {
        if (!avi_page_range_ok(page->prev, tail, es)) return QMF_AVI_ERR_INTERNAL;
        uint32_t r = qmf_AviPage_InsertBytes(page, 0, es, page->prev->data + tail);
        if (r != 0) return avi_range_to_internal(r);
    }
    return avi_range_to_internal(
        qmf_AviPage_InsertBytes(avi_page_at(array, p), index % array->perPage * es, es, source));
}

uint32_t qmf_AviPagedArray_Remove(qmf_AviPagedArray* array, uint32_t index) {
    if (array == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    if (index >= array->count) return QMF_AVI_ERR_RANGE;
    --array->count;
    const uint32_t es = array->elemSize, tail = es * (array->perPage - 1);
    qmf_AviPage* page = avi_page_at(array, index / array->perPage);
    uint32_t r = qmf_AviPage_RemoveBytes(page, index % array->perPage * es, es);
    if (r != 0) return avi_range_to_internal(r);
    // Each following page hands its first element to the freed last slot of the page before it,
    // then closes up. With perPage 4, going from 5 elements to 4 leaves a capacity of 8 with 4
    // spare, so the last page is dropped.
    for (; page->next != nullptr; page = page->next) {
        std::memcpy(page->data + tail, page->next->data, es);
        r = qmf_AviPage_RemoveBytes(page->next, 0, es);
        if (r != 0) return avi_range_to_internal(r);
    }
    while (array->pageCount > 1 && array->capacity - array->count >= array->perPage) avi_drop_last_page(array);
    return 0;
}

uint32_t qmf_AviStack_New(uint32_t elemSize, uint32_t perPage, qmf_AviStack** out) {
    if (out == nullptr) return QMF_AVI_ERR_BAD_ARGUMENT;
    qmf_AviStack* s = static_cast<qmf_AviStack*>(qmf_avi_Calloc(sizeof(qmf_AviStack)));
    if (s == nullptr) return QMF_AVI_ERR_NO_MEMORY;
    uint32_t r = qmf_AviPagedArray_New(elemSize, perPage, &s->array);
    // The stack cell is freed when its array can't be made, and out stays unwritten.
    if (r != 0) {
        qmf_avi_Free(s);
        return r;
    }
    *out = s;
    return 0;
}

uint32_t qmf_AviStack_Delete(qmf_AviStack* stack) {
    if (stack == nullptr) return 0;
    qmf_AviPagedArray_Delete(stack->array);
    qmf_avi_Free(stack);
    return 0;
}

uint32_t qmf_AviStack_IsEmpty(const qmf_AviStack* stack, uint32_t* empty) {
    if (stack == nullptr || empty == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    *empty = stack->array->count == 0 ? 1 : 0;
    return 0;
}

uint32_t qmf_AviStack_Push(qmf_AviStack* stack, const void* element) {
    if (stack == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    return qmf_AviPagedArray_Append(stack->array, element);
}

uint32_t qmf_AviStack_Peek(const qmf_AviStack* stack, void* element) {
    if (stack == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    // Testing for an empty stack here also keeps count - 1 from wrapping.
    if (stack->array->count == 0) return QMF_AVI_ERR_NOT_USABLE;
    return qmf_AviPagedArray_Get(stack->array, stack->array->count - 1, element);
}

// The element is copied out before removal, and a failed peek, an empty stack included, removes
// nothing.
uint32_t qmf_AviStack_Pop(qmf_AviStack* stack, void* element) {
    uint32_t r = qmf_AviStack_Peek(stack, element);
    return r != 0 ? r : qmf_AviPagedArray_Remove(stack->array, stack->array->count - 1);
}

// Removes from the end, so no elements are shifted and pages are released on the way; one page
// remains for reuse.
uint32_t qmf_AviStack_Clear(qmf_AviStack* stack) {
    if (stack == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    while (stack->array->count > 0) {
        uint32_t r = qmf_AviPagedArray_Remove(stack->array, stack->array->count - 1);
        if (r != 0) return r;
    }
    return 0;
}

// Raises capacity but not count, so the new slots stay out of reach of Get and Set until elements
// are appended or inserted.
uint32_t qmf_AviPagedArray_AddPage(qmf_AviPagedArray* array) {
    if (array == nullptr) return QMF_AVI_ERR_NULL_OBJECT;
    return avi_add_page(array);
}

// Hands out the page's own memory; the pointer dies when a removal drops that page or the array is
// deleted.
void* qmf_AviPagedArray_GetPage(const qmf_AviPagedArray* array, uint32_t page) {
    if (array == nullptr || page >= array->pageCount) return nullptr;
    return avi_page_at(array, page)->data;
}
