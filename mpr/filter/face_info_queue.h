// The face information of a recording: the record the encoder interface hands out over the
// face information plug, and the queue in which the movie writer keeps one record per
// content until it is registered. Each queue slot owns a face array of its own, so a queued
// record survives any change of the producer's buffer.
#pragma once

#include <cstddef>

#include "mpr/utils/mpr_types.h"

struct FaceStatusInfo {
    char faceVersion[16];
    UInt16 totalFaceNum;     // faces in the data area
    UInt16 totalFaceNumMax;  // the most the data area can hold
};
static_assert(sizeof(FaceStatusInfo) == 20, "face status area: 20 bytes");

// One face entry; its fields belong to the encoder interface.
struct FaceEntry {
    UInt8 bytes[20];
};
static_assert(sizeof(FaceEntry) == 20, "face entry: 20 bytes");

// 24 bytes on the camera; on the host the data address is a whole pointer, so the record is
// always copied by its type.
struct FaceInfoRecord {
    FaceStatusInfo status;
    FaceEntry* faceData;
};

class FaceInfoQueue {
public:
    static constexpr UInt32 E_FULL = 0x56002001;
    static constexpr UInt32 E_EMPTY = 0x56002002;

    FaceInfoQueue(UInt32 capacity, UInt32 facesPerRecord);
    virtual ~FaceInfoQueue();
    FaceInfoQueue(const FaceInfoQueue&) = delete;
    FaceInfoQueue& operator=(const FaceInfoQueue&) = delete;

    // Copies the status and the faces (no more than a slot holds: the stored totalFaceNum
    // is cut to what was copied).
    UInt32 Enqueue(const FaceInfoRecord* record);
    // The oldest record: its status and the slot's own face array, valid until dequeued.
    UInt32 GetData(FaceInfoRecord* record) const;
    UInt32 Dequeue();
    UInt32 GetNum() const;
    bool IsEmpty() const { return m_readIndex == m_writeIndex; }
    bool IsFull() const { return (m_writeIndex + 1) % m_slotCount == m_readIndex; }
    void Clear();

private:
    UInt32 m_readIndex;
    UInt32 m_writeIndex;
    UInt32 m_slotCount;
    FaceInfoRecord* mp_slots;
    UInt32 m_facesPerRecord;
};
