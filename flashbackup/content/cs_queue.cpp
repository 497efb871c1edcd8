#include "flashbackup/content/cs_queue.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "flashbackup/flashinfo/cs_result.h"

uint32_t CS_Queue::Create(void* storage, uint32_t recordSize, uint32_t capacity, CS_Queue** queue) {
    if (storage == nullptr || recordSize == 0 || capacity == 0 || queue == nullptr) return INT_ERCD_INVALID_PARAM;
    void* memory = CS_AviMem::New(sizeof(CS_Queue), "CS_Queue object");
    if (memory == nullptr) return INT_ERCD_MALLOC;
    *queue = new (memory) CS_Queue(storage, recordSize, capacity);
    return INT_ERCD_OK;
}

uint32_t CS_Queue::Delete(CS_Queue* queue) {
    if (queue == nullptr) return INT_ERCD_INVALID_PARAM;
    delete queue;
    return INT_ERCD_OK;
}

uint32_t CS_Queue::Clear() {
    m_readPoint = 0;
    m_writePoint = 0;
    m_recordSetFlag = 0;
    return INT_ERCD_OK;
}

uint32_t CS_Queue::Count() const {
    uint32_t c = (m_maxRecordCount + m_writePoint - m_readPoint) % m_maxRecordCount;
    if (c == 0 && m_recordSetFlag != 0) return m_maxRecordCount;
    return c;
}

uint32_t CS_Queue::EnqueueRecords(const void* source, uint32_t n) {
    if (n == 0 || source == nullptr) return INT_ERCD_INVALID_PARAM;
    if (static_cast<uint64_t>(Count()) + n > m_maxRecordCount) return INT_ERCD_OVER_MAX;
    const uint8_t* from = static_cast<const uint8_t*>(source);
    const uint32_t room = m_maxRecordCount - m_writePoint;
    const uint32_t first = room < n ? room : n;
    std::memcpy(Slot(m_writePoint), from, static_cast<size_t>(first) * m_recordSize);
    if (first < n) std::memcpy(Slot(0), from + static_cast<size_t>(first) * m_recordSize, static_cast<size_t>(n - first) * m_recordSize);
    m_recordSetFlag = 1;
    m_writePoint = (m_writePoint + n) % m_maxRecordCount;
    return INT_ERCD_OK;
}

uint32_t CS_Queue::GetData(uint32_t r, void* destination) const {
    if (destination == nullptr || r >= Count()) return INT_ERCD_INVALID_PARAM;
    std::memcpy(destination, Slot((r + m_readPoint) % m_maxRecordCount), m_recordSize);
    return INT_ERCD_OK;
}

uint32_t CS_Queue::GetLast(void* destination) const {
    uint32_t c = Count();
    if (c == 0) return INT_ERCD_NO_EXIST;
    return GetData(c - 1, destination);
}

uint32_t CS_Queue::Dequeue(void* destination) {
    if (Count() == 0) return INT_ERCD_NO_EXIST;
    uint32_t rc = GetData(0, destination);
    if (rc != INT_ERCD_OK) return rc;
    m_readPoint = (m_readPoint + 1) % m_maxRecordCount;
    if (m_readPoint == m_writePoint) m_recordSetFlag = 0;
    return INT_ERCD_OK;
}

uint32_t CS_Queue::DropFirst(uint32_t n) {
    if (n == 0) return INT_ERCD_INVALID_PARAM;
    if (Count() < n) return INT_ERCD_NO_EXIST;
    m_readPoint = (m_readPoint + n) % m_maxRecordCount;
    if (m_readPoint == m_writePoint) m_recordSetFlag = 0;
    return INT_ERCD_OK;
}

uint32_t CS_Queue::DropLast(uint32_t n) {
    if (n == 0) return INT_ERCD_INVALID_PARAM;
    if (Count() < n) return INT_ERCD_NO_EXIST;
    m_writePoint = (m_writePoint + m_maxRecordCount - n) % m_maxRecordCount;
    if (m_readPoint == m_writePoint) m_recordSetFlag = 0;
    return INT_ERCD_OK;
}

uint32_t CS_Queue::GetRecordAddress(uint32_t r, void** address) const {
    // Record numbers up to the capacity name a slot; one more would be past the storage.
    if (r > m_maxRecordCount || address == nullptr) return INT_ERCD_OVER_MAX;
    *address = Slot((r + m_readPoint) % m_maxRecordCount);
    return INT_ERCD_OK;
}

void CS_Queue::Dump() const {
    std::printf("[CS_Queue]  m_pBuffAddr      = 0x%x\n", static_cast<unsigned>(reinterpret_cast<uintptr_t>(m_pBuffAddr)));
    std::printf("[CS_Queue]  m_recordSize     = %ld \n", static_cast<long>(m_recordSize));
    std::printf("[CS_Queue]  m_maxRecordCount = %ld \n", static_cast<long>(m_maxRecordCount));
    std::printf("[CS_Queue]  m_recordSetFlag  = 0x%x\n", static_cast<unsigned>(m_recordSetFlag));
    std::printf("[CS_Queue]  Count()          = %ld \n", static_cast<long>(Count()));
    std::printf("[CS_Queue]  m_readPoint      = %ld \n", static_cast<long>(m_readPoint));
    std::printf("[CS_Queue]  m_writePoint     = %ld \n", static_cast<long>(m_writePoint));
    for (uint32_t slot = 0; slot < m_maxRecordCount; ++slot) {
        std::printf("[CS_Queue]  [%04ld] ", static_cast<long>(slot));
        for (uint32_t i = 0; i < m_recordSize; ++i) std::printf("%02x ", Slot(slot)[i]);
        std::printf("\n");
    }
}

uint32_t CS_RecContInfoQueue::Create(void* storage, uint32_t recordSize, uint32_t capacity, CS_RecContInfoQueue** queue) {
    // The flags follow the ring only at its user's capacity of 30; a larger one would
    // index past them.
    if (queue == nullptr || storage == nullptr || capacity < 2 || capacity > kFlagSlots || recordSize == 0)
        return INT_ERCD_INVALID_PARAM;
    void* memory = CS_AviMem::New(sizeof(CS_RecContInfoQueue), "CS_RecContInfoQueue object");
    if (memory == nullptr) return INT_ERCD_MALLOC;
    *queue = new (memory) CS_RecContInfoQueue(storage, recordSize, capacity);
    return INT_ERCD_OK;
}

uint32_t CS_RecContInfoQueue::Enqueue(const void* source) {
    uint32_t rc = CS_Queue::Enqueue(source);
    if (rc != INT_ERCD_OK) return rc;
    m_lastFlags[(m_writePoint + 29) % kFlagSlots] = 1;
    m_lastFlags[(m_writePoint + 28) % kFlagSlots] = 0;
    return INT_ERCD_OK;
}

uint32_t CS_RecContInfoQueue::Dequeue(void* destination, uint8_t* last) {
    uint32_t rc = CS_Queue::Dequeue(destination);
    if (rc != INT_ERCD_OK) return rc;
    if (last != nullptr) *last = m_lastFlags[(m_readPoint + 29) % kFlagSlots];
    return INT_ERCD_OK;
}

uint32_t CS_RecContInfoQueue::Clear() {
    CS_Queue::Clear();
    std::memset(m_lastFlags, 0, sizeof m_lastFlags);
    return INT_ERCD_OK;
}
