#include "mpr/filter/face_info_queue.h"

#include <cstring>

FaceInfoQueue::FaceInfoQueue(UInt32 capacity, UInt32 facesPerRecord)
    : m_readIndex(0), m_writeIndex(0), m_slotCount(capacity + 1), mp_slots(new FaceInfoRecord[capacity + 1]()),
      m_facesPerRecord(facesPerRecord) {
    for (UInt32 i = 0; i < m_slotCount; ++i) mp_slots[i].faceData = new FaceEntry[facesPerRecord == 0 ? 1 : facesPerRecord]();
}

FaceInfoQueue::~FaceInfoQueue() {
    for (UInt32 i = 0; i < m_slotCount; ++i) delete[] mp_slots[i].faceData;
    delete[] mp_slots;
}

UInt32 FaceInfoQueue::Enqueue(const FaceInfoRecord* record) {
    if (IsFull()) return E_FULL;
    FaceInfoRecord& slot = mp_slots[m_writeIndex];
    slot.status = record->status;
    UInt32 faces = record->status.totalFaceNum;
    if (faces > m_facesPerRecord) faces = m_facesPerRecord;
    if (record->faceData == nullptr) faces = 0;
    slot.status.totalFaceNum = static_cast<UInt16>(faces);
    if (faces != 0) std::memcpy(slot.faceData, record->faceData, faces * sizeof(FaceEntry));
    m_writeIndex = (m_writeIndex + 1) % m_slotCount;
    return 0;
}

UInt32 FaceInfoQueue::GetData(FaceInfoRecord* record) const {
    if (IsEmpty()) return E_EMPTY;
    *record = mp_slots[m_readIndex];
    return 0;
}

UInt32 FaceInfoQueue::Dequeue() {
    if (IsEmpty()) return E_EMPTY;
    m_readIndex = (m_readIndex + 1) % m_slotCount;
    return 0;
}

UInt32 FaceInfoQueue::GetNum() const { return (m_writeIndex + m_slotCount - m_readIndex) % m_slotCount; }

void FaceInfoQueue::Clear() {
    m_readIndex = 0;
    m_writeIndex = 0;
}
