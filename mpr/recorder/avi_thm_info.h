// The ring of thumbnail buffers an AVCHD movie recording fills while it records and
// drains as it registers the thumbnails. A buffer is the block the index's registration
// takes: its whole length (the picture's bytes and the word itself) as its first word, the
// picture after it; a word of 0 is no thumbnail.
#pragma once

#include "mpr/utils/mpr_types.h"

class AviThmInfo {
public:
    static constexpr UInt32 kBufferSize = 12288;

    struct Unregistered {
        const UInt8* data;
        UInt32 size;
    };

    explicit AviThmInfo(UInt32 count);
    virtual ~AviThmInfo();
    AviThmInfo(const AviThmInfo&) = delete;
    AviThmInfo& operator=(const AviThmInfo&) = delete;

    UInt8* NextWriteSlot();
    void StepBackWriteSlot();
    UInt8* CurrentWriteBuffer();
    // Whether a buffer was ever reserved (the write index moved from its start).
    bool HasWriteSlot() const { return m_write >= 0; }
    void MarkWritten();
    void AdvanceReadSlot();
    void MarkRead();
    // The written, unread thumbnails from the read slot on, at most `capacity` of them
    // (the count of entries otherwise): 0 when nothing was ever written, else 1. Each
    // picture's size is its block's length less the length word; a length larger than the
    // buffer holds is cut to it.
    UInt32 ListUnregistered(Unregistered* list, UInt32* count, UInt32 capacity);
    UInt32 GetCount() const { return m_count; }

private:
    struct Entry {
        UInt8* buffer;
        UInt8 valid;
    };
    Entry* mp_entries;
    UInt32 m_count;
    Int32 m_write = -1;
    Int32 m_read = -1;
};
