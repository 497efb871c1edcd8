/*
 * Keeps a ring of thumbnail buffers with separate write and read positions, both -1 until first
 * moved. NextWriteSlot reserves a buffer, the caller fills it and MarkWritten flags it.
 * ListUnregistered then gathers flagged entries as pointers into the ring, changing no state;
 * AdvanceReadSlot and MarkRead do the draining.
 */
#include "mpr/recorder/avi_thm_info.h"

#include <cstring>

// A count of 0 becomes 1, so the modulo steps never divide by zero.
AviThmInfo::AviThmInfo(UInt32 count) : mp_entries(new Entry[count == 0 ? 1 : count]), m_count(count == 0 ? 1 : count) {
    for (UInt32 i = 0; i < m_count; ++i) mp_entries[i] = {new UInt8[kBufferSize](), 0};
}

AviThmInfo::~AviThmInfo() {
    for (UInt32 i = 0; i < m_count; ++i) delete[] mp_entries[i].buffer;
    delete[] mp_entries;
}

// A buffer handed out again holds no thumbnail until its recording's is written: a recording
// whose picture never comes registers none, not an older recording's.
UInt8* AviThmInfo::NextWriteSlot() {
    m_write = m_write < 0 ? 0 : static_cast<Int32>((static_cast<UInt32>(m_write) + 1) % m_count);
    std::memset(mp_entries[m_write].buffer, 0, sizeof(UInt32));
    return mp_entries[m_write].buffer;
}

void AviThmInfo::StepBackWriteSlot() {
    if (m_write < 0) return;
    m_write = m_write == 0 ? static_cast<Int32>(m_count - 1) : m_write - 1;
}

UInt8* AviThmInfo::CurrentWriteBuffer() { return mp_entries[m_write < 0 ? 0 : m_write].buffer; }

void AviThmInfo::MarkWritten() {
    if (m_write >= 0) mp_entries[m_write].valid = 1;
}

void AviThmInfo::AdvanceReadSlot() {
    m_read = m_read < 0 ? 0 : static_cast<Int32>((static_cast<UInt32>(m_read) + 1) % m_count);
}

void AviThmInfo::MarkRead() {
    if (m_read >= 0) mp_entries[m_read].valid = 0;
}

UInt32 AviThmInfo::ListUnregistered(Unregistered* list, UInt32* count, UInt32 capacity) {
    if (m_write < 0) return 0;
    if (list == nullptr || count == nullptr) return 0;
    // The walk ends after the write slot: with 4 entries, read 3 and write 1, it visits 3, 0 and
    // 1.
    UInt32 stop = (static_cast<UInt32>(m_write) + 1) % m_count;
    UInt32 index = m_read < 0 ? 0 : static_cast<UInt32>(m_read);
    UInt32 listed = 0;
    for (UInt32 visited = 0; visited < m_count; ++visited) {
        const Entry& entry = mp_entries[index];
        if (entry.valid != 0 && listed < capacity) {
            UInt32 length = 0;
            std::memcpy(&length, entry.buffer, sizeof length);
            if (length > kBufferSize) length = kBufferSize;
            // A length of 4 or less gives size 0 instead of wrapping; 5000 gives 4996, and 20000,
            // cut to 12288, gives 12284.
            const UInt32 size = length > sizeof length ? length - static_cast<UInt32>(sizeof length) : 0;
            list[listed++] = {entry.buffer + 4, size};
        }
        index = (index + 1) % m_count;
        if (index == stop) break;
    }
    *count = listed;
    return 1;
}
