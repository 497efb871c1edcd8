// Rings of fixed-size records in storage their creator provides (and frees), first in,
// first out; records are never overwritten. CS_RecContInfoQueue marks the slot of the
// newest record added, so that a consumer can tell which record was the last one.
#pragma once

#include <cstdint>

class CS_Queue {
public:
    static uint32_t Create(void* storage, uint32_t recordSize, uint32_t capacity, CS_Queue** queue);
    static uint32_t Delete(CS_Queue* queue);
    virtual ~CS_Queue() = default;

    uint32_t Clear();
    uint32_t Count() const;
    uint32_t EnqueueRecords(const void* source, uint32_t n);
    uint32_t Enqueue(const void* source) { return EnqueueRecords(source, 1); }
    // Record r (0 = the oldest), left in the queue.
    uint32_t GetData(uint32_t r, void* destination) const;
    uint32_t GetLast(void* destination) const;
    uint32_t Dequeue(void* destination);
    uint32_t DropFirst(uint32_t n);
    uint32_t DropLast(uint32_t n);
    uint32_t GetRecordAddress(uint32_t r, void** address) const;
    void Dump() const;

    uint32_t ReadPoint() const { return m_readPoint; }
    uint32_t WritePoint() const { return m_writePoint; }

protected:
    CS_Queue(void* storage, uint32_t recordSize, uint32_t capacity)
        : m_pBuffAddr(static_cast<uint8_t*>(storage)), m_recordSize(recordSize), m_maxRecordCount(capacity) {}
    uint8_t* Slot(uint32_t slot) const { return m_pBuffAddr + static_cast<uint64_t>(slot) * m_recordSize; }

    uint8_t* m_pBuffAddr;
    uint32_t m_recordSize;
    uint32_t m_maxRecordCount;
    uint8_t m_recordSetFlag = 0;
    uint32_t m_readPoint = 0;
    uint32_t m_writePoint = 0;
};

class CS_RecContInfoQueue : public CS_Queue {
public:
    static constexpr uint32_t kFlagSlots = 30;
    static uint32_t Create(void* storage, uint32_t recordSize, uint32_t capacity, CS_RecContInfoQueue** queue);

    uint32_t Enqueue(const void* source);
    // The oldest record, and whether it was the newest one when it was added.
    uint32_t Dequeue(void* destination, uint8_t* last);
    uint32_t Clear();

private:
    CS_RecContInfoQueue(void* storage, uint32_t recordSize, uint32_t capacity) : CS_Queue(storage, recordSize, capacity) {}
    uint8_t m_lastFlags[kFlagSlots] = {};
};
