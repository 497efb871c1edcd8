/*
 * Runs the index arithmetic of two pairs of rings and turns ring movements into completion events.
 * Slots are handed out in place, become visible when the matching Set...WriteSize call moves a
 * write index, and are given back when the read side moves on. EP entries carry no link to their
 * unit: they are matched purely by order and by epuNum, so a unit and its entries must be taken in
 * step. TakeEpEntries and TakeHeldRuv share one linear buffer, so a result is good until the next
 * of these calls.
 */
#include "mpr/filter/write/hdavc/hdavc_ruv_path.h"

#include <cstring>

#include "mpr/filter/write/hdavc/hdavc_writer_mcmd.h"
#include "mpr/utils/mpr_log.h"
#include "platform/bytes/byte_order.h"

namespace {

constexpr UInt32 kRuvLogRecord = 515;
constexpr UInt32 kSaveLogRecord = 517;

// The code is split into two 16-bit halves for the log: 0x5a000005 is recorded as 0x5a00 and 5.
void ruv_path_error(UInt32 record, const char* text, UInt32 code) {
    log::Put(16, HdAvcRuvPath::kLogMain, record, code >> 16, code & 0xFFFF, 0);
    HdAvcWriterMcmd::PrintError(text, code, record);
}

}  // namespace

// With one slot kept free, a ring of twice the unit's entry count takes 2n - 1 entries: 15 per
// unit gives 30 slots, 29 usable. m_epCapacity must stay declared before the vectors, because
// members are initialised in declaration order and the vectors take their size from it.
HdAvcRuvPath::HdAvcRuvPath(UInt32 epuNumInRuv, PostFunc post, AlignFunc align, void* context)
    : m_epCapacity(2 * epuNumInRuv), m_epTable(m_epCapacity), m_linearEp(m_epCapacity), m_saveEp(m_epCapacity),
      m_ruvTable(kRuvCapacity), m_saveRuv(kRuvCapacity), m_savePg(kRuvCapacity), m_epRead(0), m_epWrite(0),
      m_ruvRead(0), m_ruvWrite(0), m_saveRead(0), m_saveWrite(0), m_saveEpRead(0), m_saveEpWrite(0),
      mb_completionPending(false), m_epSinceDivide(0), mp_post(post), mp_align(align), mp_context(context) {}

// The save rings are left alone here; ResetDivideInfo empties those.
void HdAvcRuvPath::Reset() {
    m_epRead = m_epWrite = m_ruvRead = m_ruvWrite = 0;
    mb_completionPending = false;
    m_epSinceDivide = 0;
}

void HdAvcRuvPath::ResetDivideInfo() { m_saveRead = m_saveWrite = m_saveEpRead = m_saveEpWrite = 0; }

// Offers the free slots one list item at a time, so a run may wrap. With capacity 30, read 5 and
// write 28, last is 4 and free is (4 + 30 - 28) % 30 = 6: slots 28, 29, 0, 1, 2, 3. A full ring
// gives an empty list and still returns 0.
UInt32 HdAvcRuvPath::GetTableWritePointer(BaseList* list, UInt32 read, UInt32 write, UInt32 capacity, UInt8* table,
                                          UInt32 entrySize) const {
    list->Clear();
    if (capacity == 0) return 0;
    const UInt32 last = read == 0 ? capacity - 1 : read - 1;  // the entry before the read index stays free
    if (write == last) return 0;
    UInt32 free = (last + capacity - write) % capacity;
    for (UInt32 w = write; free > 0 && list->GetNum() < list->GetMaxNum(); --free, w = (w + 1) % capacity)
        list->Add(table + UInt64{w} * entrySize, entrySize);
    return 0;
}

UInt32 HdAvcRuvPath::GetEpInfoWritePointer(BaseList* list) {
    return GetTableWritePointer(list, m_epRead, m_epWrite, m_epCapacity, reinterpret_cast<UInt8*>(m_epTable.data()),
                                sizeof(pub_MuxDmx::RecEpInfo));
}

UInt32 HdAvcRuvPath::GetRuvInfoWritePointer(BaseList* list) {
    return GetTableWritePointer(list, m_ruvRead, m_ruvWrite, kRuvCapacity,
                                reinterpret_cast<UInt8*>(m_ruvTable.data()), sizeof(RuvTable::RuvInfo));
}

// A missing callback counts as a refused post.
bool HdAvcRuvPath::Post(const char* text) {
    if (mp_post != nullptr && mp_post(mp_context)) return true;
    ruv_path_error(kRuvLogRecord, text, ER_POST);
    return false;
}

// Entries are counted only while a dividing unit waits. Three calls with n = 1 bring the count to
// 1, 2 and 3, and the third posts. The wait ends even if that post is refused; the caller then
// gets ER_POST.
UInt32 HdAvcRuvPath::SetEpInfoWriteSize(unsigned long n) {
    m_epWrite = static_cast<UInt32>((m_epWrite + n) % m_epCapacity);
    if (!mb_completionPending) return 0;
    m_epSinceDivide += static_cast<UInt32>(n);
    if (m_epSinceDivide <= kEpsToComplete) return 0;
    const bool posted = Post("SetCommand(EVENT_COMPLETE_RECORDINGUNIT)");
    m_epSinceDivide = 0;
    mb_completionPending = false;
    return posted ? UInt32(0) : UInt32(ER_POST);
}

UInt32 HdAvcRuvPath::SetRuvInfoWriteSize(unsigned long n) {
    // The flags are read from the single slot at the write index, so a call for several units
    // could not be handled.
    if (n != 1) {
        ruv_path_error(kRuvLogRecord, "SetRuvInfoWriteSize() writeNum != SET_RUV_INFO_WRITE_SIZE_NUM", ER_RUV_WRITE_NUM);
        return ER_RUV_WRITE_NUM;
    }
    const RuvTable::RuvInfo& entry = m_ruvTable[m_ruvWrite];
    if ((entry.lastRuv || entry.divideRuv) && mp_align != nullptr) mp_align(mp_context);
    const bool divide = entry.divideRuv != 0;
    // The index moves before any post, so a writer woken by the event already finds the unit in
    // the ring.
    m_ruvWrite = (m_ruvWrite + 1) % kRuvCapacity;
    if (divide) {
        // A unit that ends a file while the previous one still waits: the previous is
        // complete now (this is its next unit), or its completion would never be posted.
        const bool posted = !mb_completionPending || Post("SetCommand(EVENT_COMPLETE_RECORDINGUNIT)");
        mb_completionPending = true;
        m_epSinceDivide = 0;
        return posted ? UInt32(0) : UInt32(ER_POST);
    }
    // One event goes out for this unit and one more for a dividing unit still waiting. The events
    // name no unit; the writer takes the units in ring order.
    if (!Post("SetCommand(EVENT_COMPLETE_RECORDINGUNIT)")) return ER_POST;
    if (mb_completionPending) {
        const bool posted = Post("SetCommand(EVENT_COMPLETE_RECORDINGUNIT)");
        m_epSinceDivide = 0;
        mb_completionPending = false;
        if (!posted) return ER_POST;
    }
    return 0;
}

UInt32 HdAvcRuvPath::CheckRecordingUnitData(UInt32* p_status) const {
    *p_status = UNIT_NONE;
    if (m_ruvRead == m_ruvWrite) return 0;
    const RuvTable::RuvInfo& r = m_ruvTable[m_ruvRead];
    // An error code outranks lastRuv, so a failed last unit is reported as UNIT_ERROR.
    if (r.errorCode != 0) *p_status = UNIT_ERROR;
    else *p_status = r.lastRuv ? UNIT_LAST : UNIT_NORMAL;
    return 0;
}

const RuvTable::RuvInfo* HdAvcRuvPath::CurrentRuv() const {
    return m_ruvRead == m_ruvWrite ? nullptr : &m_ruvTable[m_ruvRead];
}

UInt32 HdAvcRuvPath::TakeEpEntries(const pub_MuxDmx::RecEpInfo** entries) {
    const RuvTable::RuvInfo* r = CurrentRuv();
    // A count above the ring's capacity would overrun the linear buffer, so it is taken as 0.
    const UInt32 count = r != nullptr && r->epuNum <= m_epCapacity ? r->epuNum : 0;
    const UInt32 read = m_epRead;
    // The copy is split at the ring's end: capacity 30, read 25 and count 8 copy 5 entries, then 3
    // from the start, and leave the read index at 3.
    const UInt32 first = count < m_epCapacity - read ? count : m_epCapacity - read;
    std::memcpy(m_linearEp.data(), &m_epTable[read], first * sizeof(pub_MuxDmx::RecEpInfo));
    std::memcpy(m_linearEp.data() + first, m_epTable.data(), (count - first) * sizeof(pub_MuxDmx::RecEpInfo));
    m_epRead = (read + count) % m_epCapacity;
    *entries = m_linearEp.data();
    return count;
}

UInt32 HdAvcRuvPath::SetRecordingUnitReadSize(UInt32 n) {
    m_ruvRead = (m_ruvRead + n) % kRuvCapacity;
    return 0;
}

UInt32 HdAvcRuvPath::HoldRuv(const RuvTable::RuvInfo& ruv, const pub_MuxDmx::RecEpInfo* entries, const PgParam& pgParam) {
    const UInt32 held = (m_saveWrite + kRuvCapacity - m_saveRead) % kRuvCapacity;
    const UInt32 heldEps = (m_saveEpWrite + m_epCapacity - m_saveEpRead) % m_epCapacity;
    // Both rings are checked before anything is stored, so a refused unit leaves them unchanged.
    // With 30 EP slots and 20 held, a unit of 9 entries fits and one of 10 is refused.
    if (held + 1 >= kRuvCapacity || heldEps + ruv.epuNum >= m_epCapacity) {
        ruv_path_error(kSaveLogRecord, "MakeInfo (Divide File Writting) save rings full", ER_SAVE_FULL);
        return ER_SAVE_FULL;
    }
    m_saveRuv[m_saveWrite] = ruv;
    m_savePg[m_saveWrite] = pgParam;
    for (UInt32 i = 0; i < ruv.epuNum; ++i) m_saveEp[(m_saveEpWrite + i) % m_epCapacity] = entries[i];
    m_saveEpWrite = (m_saveEpWrite + ruv.epuNum) % m_epCapacity;
    m_saveWrite = (m_saveWrite + 1) % kRuvCapacity;
    return 0;
}

bool HdAvcRuvPath::TakeHeldRuv(RuvTable::RuvInfo* ruv, const pub_MuxDmx::RecEpInfo** entries, PgParam* pgParam) {
    if (m_saveRead == m_saveWrite) return false;
    *ruv = m_saveRuv[m_saveRead];
    *pgParam = m_savePg[m_saveRead];
    const UInt32 count = ruv->epuNum <= m_epCapacity ? ruv->epuNum : 0;
    for (UInt32 i = 0; i < count; ++i) m_linearEp[i] = m_saveEp[(m_saveEpRead + i) % m_epCapacity];
    m_saveEpRead = (m_saveEpRead + count) % m_epCapacity;
    m_saveRead = (m_saveRead + 1) % kRuvCapacity;
    *entries = m_linearEp.data();
    return true;
}

UInt32 HdAvcRuvPath::WriteGraphicsPackets(const UInt8* buffer, UInt32 bufferSize, UInt16 pgPid, UInt8* continuity,
                                          UInt8* ringTop, UInt32 ringSize, UInt8* writeArea, UInt32 roomPackets) {
    if (bufferSize < kMinGraphicsBufSize || buffer == nullptr || ringTop == nullptr || ringSize == 0) return 0;
    // Bytes of the ring from `at` on, wrapping at its end.
    UInt64 at = static_cast<UInt64>(writeArea - ringTop) % ringSize;
    auto put = [&](UInt32 offset, const UInt8* bytes, UInt32 n) {
        for (UInt32 i = 0; i < n; ++i) ringTop[(at + offset + i) % ringSize] = bytes[i];
    };
    const UInt32 count = ByteOrder_ReadLE32(buffer + 16);
    // The minimum of 28 bytes is the 20-byte head plus one pair, so this subtraction cannot wrap
    // and at least one entry fits.
    const UInt32 maxEntries = (bufferSize - 20) / 8;
    UInt32 written = 0;
    for (UInt32 e = 0; e < count && e < maxEntries; ++e) {
        const UInt32 offset = ByteOrder_ReadLE32(buffer + 20 + 8 * e);
        const UInt32 size = ByteOrder_ReadLE32(buffer + 24 + 8 * e);
        // Comparing size with what is left after offset avoids the overflow that offset + size
        // could have.
        if (offset > bufferSize || size > bufferSize - offset) break;  // an entry outside the buffer
        const UInt8* data = buffer + offset;
        UInt32 left = size;
        bool first = true;
        while (left > 0) {
            // Checked before the continuity counter moves, so the counter stays in line with the
            // packets really written.
            if (written >= roomPackets) {
                // The rest would overwrite the video and audio after the room.
                log::Put(16, kLogMain, kLogGraphicsRoomOver, written, roomPackets, 0);
                return written;
            }
            UInt8 header[3];
            // 0x40 marks the packet where a PES packet starts; PID 0x1200 gives 0x52, 0x00 there
            // and 0x12, 0x00 in the packets after it.
            header[0] = static_cast<UInt8>(((pgPid >> 8) & 0x1F) | (first ? 0x40 : 0));
            header[1] = static_cast<UInt8>(pgPid);
            header[2] = static_cast<UInt8>((left >= 184 ? 0x10 : 0x30) | (*continuity & 0x0F));
            *continuity = static_cast<UInt8>((*continuity + 1) & 0x0F);
            // Offset 5 skips the 4-byte arrival stamp and the sync byte.
            put(5, header, 3);
            UInt32 pos = 8;
            if (left < 184) {
                // A short tail is padded by an adaptation field. For left = 100 the length is 83:
                // one flags byte and 82 bytes of 0xFF, so 1 + 83 + 100 = 184. For left = 183 the
                // length byte 0 stands alone.
                const UInt8 length = static_cast<UInt8>(183 - left);
                put(pos++, &length, 1);
                if (length >= 1) {
                    const UInt8 flags = 0;
                    put(pos++, &flags, 1);
                    for (UInt32 i = 0; i + 1 < length; ++i) {
                        const UInt8 ff = 0xFF;
                        put(pos++, &ff, 1);
                    }
                }
            }
            const UInt32 n = left < 184 ? left : 184;
            put(pos, data, n);
            data += n;
            left -= n;
            first = false;
            ++written;
            at = (at + 192) % ringSize;
        }
    }
    return written;
}
