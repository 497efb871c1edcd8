/*
 * Hands out fixed-size slots from a caller's memory area and keeps lists whose order is separate
 * from where the entries lie. An insert takes a free bit from the bitmap, copies the entry into
 * the slot of that number and puts the number into the order array; a delete frees the bit and
 * closes the gap in the array. A list takes its pieces from the area in a fixed sequence: bitmap,
 * slots, order array. The table and bitmap objects live on the heap and are deleted by their
 * owner, but the area stays the caller's and has to outlive them.
 */
#include "mpr/filter/copy/dub_table.h"

#include <cstdint>
#include <cstring>

#include "mpr/utils/mon_lib.h"

namespace {
// Rounds up to a multiple of 4 (5 gives 8, 8 stays 8). As the pieces have such sizes, a piece
// starts on a word boundary whenever the area did, which the UInt32 order array relies on.
UInt32 dub_round4(UInt32 n) { return (n + 3u) & ~3u; }

// Takes n bytes from the front of the area, or null when fewer are left.
UInt8* dub_take(DubWorkArea* area, UInt32 n) {
    // A refused request leaves the area as it was.
    if (area == nullptr || area->address == nullptr || area->size < n) return nullptr;
    UInt8* at = area->address;
    area->address += n;
    area->size -= n;
    return at;
}
}  // namespace

// ---- DubBitmap ----

DubBitmap::DubBitmap(DubWorkArea* area, UInt32 bitCount) : m_maxBitCount(0), mp_bits(nullptr) {
    if (bitCount == 0) return;
    // Ten slots need 2 bytes of bits, and 4 are taken from the area.
    UInt8* bits = dub_take(area, dub_round4((bitCount + 7) / 8));
    if (bits == nullptr) return;
    mp_bits = bits;
    m_maxBitCount = bitCount;
    SetAll();
}

void DubBitmap::SetAll() {
    if (mp_bits == nullptr) return;
    UInt32 bytes = (m_maxBitCount + 7) / 8;
    std::memset(mp_bits, 0xff, bytes);
    // Bits past the last slot have to stay clear, or GetFreeBit would hand out slots that do not
    // exist. With 10 bits the second byte becomes 0x03, so bits 10 to 15 are never found.
    if (m_maxBitCount % 8 != 0) mp_bits[bytes - 1] = static_cast<UInt8>((1u << (m_maxBitCount % 8)) - 1);
}

Int32 DubBitmap::GetFreeBit() {
    if (mp_bits == nullptr) return -1;
    UInt32 bytes = (m_maxBitCount + 7) / 8;
    for (UInt32 i = 0; i < bytes; ++i) {
        // A zero byte has no free slot, so eight slots are passed over at once.
        if (mp_bits[i] == 0) continue;
        for (UInt32 b = 0; b < 8; ++b) {
            if ((mp_bits[i] & (1u << b)) != 0) {
                mp_bits[i] = static_cast<UInt8>(mp_bits[i] & ~(1u << b));
                // For example, first byte 0 and second byte 0x02 give slot 1 * 8 + 1 = 9.
                return static_cast<Int32>(i * 8 + b);
            }
        }
    }
    return -1;
}

void DubBitmap::ReleaseBit(UInt32 bit) {
    if (mp_bits == nullptr || bit >= m_maxBitCount) return;
    mp_bits[bit / 8] = static_cast<UInt8>(mp_bits[bit / 8] | (1u << (bit % 8)));
}

// ---- DubTable ----

DubTable::DubTable(DubWorkArea* area, UInt32 entrySize, UInt32 entryCount)
    : m_maxEntryCount(0), m_bytesPerEntry(dub_round4(entrySize)), mp_table(nullptr), mp_bitmap(nullptr) {
    mp_bitmap = new DubBitmap(area, entryCount);
    // The product is made in 64 bits: 48 bytes times 100,000,000 entries does not fit in 32 bits
    // and is refused below instead of wrapping to a small size.
    UInt64 bytes = static_cast<UInt64>(m_bytesPerEntry) * entryCount;
    UInt8* slots = bytes <= 0xffffffffu ? dub_take(area, static_cast<UInt32>(bytes)) : nullptr;
    // A bitmap that got no memory reports 0 bits, so this comparison catches its failure. The
    // table is then left with no entries, and Alloc and GetEntry answer null.
    if (slots == nullptr || mp_bitmap->GetMaxBitCount() != entryCount) {
        delete mp_bitmap;
        mp_bitmap = nullptr;
        return;
    }
    mp_table = slots;
    m_maxEntryCount = entryCount;
}

DubTable::~DubTable() { delete mp_bitmap; }

// Checks the range only; the slot may be free.
void* DubTable::GetEntry(UInt32 slot) const {
    return slot < m_maxEntryCount ? mp_table + static_cast<size_t>(slot) * m_bytesPerEntry : nullptr;
}

// The reverse of GetEntry, accepting only the exact start of a slot. With 20-byte slots, offset 40
// is slot 2, while offset 44 gives -1.
Int32 DubTable::GetIndex(const void* address) const {
    if (mp_table == nullptr || address == nullptr || m_bytesPerEntry == 0) return -1;
    const UInt8* at = static_cast<const UInt8*>(address);
    if (at < mp_table) return -1;
    size_t offset = static_cast<size_t>(at - mp_table);
    if (offset % m_bytesPerEntry != 0 || offset / m_bytesPerEntry >= m_maxEntryCount) return -1;
    return static_cast<Int32>(offset / m_bytesPerEntry);
}

// The slot keeps whatever bytes it held before; the caller fills it.
void* DubTable::Alloc() {
    if (mp_bitmap == nullptr) return nullptr;
    Int32 slot = mp_bitmap->GetFreeBit();
    return slot < 0 ? nullptr : GetEntry(static_cast<UInt32>(slot));
}

void DubTable::Free(const void* address) {
    Int32 slot = GetIndex(address);
    if (slot >= 0 && mp_bitmap != nullptr) mp_bitmap->ReleaseBit(static_cast<UInt32>(slot));
}

void DubTable::Reset() {
    if (mp_bitmap != nullptr) mp_bitmap->SetAll();
}

// ---- BaseDubInfoList ----

BaseDubInfoList::BaseDubInfoList(DubWorkArea* area, UInt32 entrySize, UInt32 entryCount)
    : m_maxEntryCount(0), m_entryCount(0), mp_order(nullptr), mp_table(nullptr) {
    mp_table = new DubTable(area, entrySize, entryCount);
    UInt64 bytes = static_cast<UInt64>(sizeof(UInt32)) * entryCount;
    // A failed table reports 0 entries and so differs from entryCount. A list asked to hold 0
    // entries is also left unusable and refuses everything.
    UInt8* order = mp_table->GetMaxEntryCount() == entryCount && entryCount != 0 && bytes <= 0xffffffffu
                       ? dub_take(area, static_cast<UInt32>(bytes))
                       : nullptr;
    if (order == nullptr) {
        delete mp_table;
        mp_table = nullptr;
        return;
    }
    std::memset(order, 0, static_cast<size_t>(bytes));
    mp_order = reinterpret_cast<UInt32*>(order);
    m_maxEntryCount = entryCount;
}

BaseDubInfoList::~BaseDubInfoList() { delete mp_table; }

UInt32 BaseDubInfoList::GetEntrySize() const { return mp_table != nullptr ? mp_table->GetBytesPerEntry() : 0; }

// Goes from list position to slot number to address. Inserting or deleting other entries moves
// only the numbers, so the pointer keeps leading to the same entry until that entry is deleted or
// the list cleared.
void* BaseDubInfoList::GetItem(UInt32 index) const {
    return Usable() && index < m_entryCount ? mp_table->GetEntry(mp_order[index]) : nullptr;
}

int BaseDubInfoList::Add(const void* entry) { return Insert(m_entryCount, entry); }

int BaseDubInfoList::Insert(UInt32 index, const void* entry) {
    if (!Usable() || entry == nullptr || index > m_entryCount || m_entryCount >= m_maxEntryCount) return 0;
    void* slot = mp_table->Alloc();
    if (slot == nullptr) return 0;
    // The slot size is the entry size rounded up to 4, so the buffers given to Insert, Get and Set
    // have to span GetEntrySize() bytes.
    std::memcpy(slot, entry, mp_table->GetBytesPerEntry());
    // With order {0, 1}, inserting at position 1 into slot 2 gives {0, 2, 1}.
    std::memmove(mp_order + index + 1, mp_order + index, (m_entryCount - index) * sizeof(UInt32));
    mp_order[index] = static_cast<UInt32>(mp_table->GetIndex(slot));
    ++m_entryCount;
    return 1;
}

int BaseDubInfoList::Get(UInt32 index, void* out) const {
    if (!Usable() || out == nullptr || index >= m_entryCount) return 0;
    std::memcpy(out, GetItem(index), mp_table->GetBytesPerEntry());
    return 1;
}

int BaseDubInfoList::Set(UInt32 index, const void* entry) {
    if (!Usable() || entry == nullptr || index >= m_entryCount) return 0;
    std::memcpy(GetItem(index), entry, mp_table->GetBytesPerEntry());
    return 1;
}

int BaseDubInfoList::Delete(UInt32 index) {
    if (!Usable() || index >= m_entryCount) return 0;
    // The slot is freed before the order array closes up, because GetItem finds it through
    // mp_order[index].
    mp_table->Free(GetItem(index));
    std::memmove(mp_order + index, mp_order + index + 1, (m_entryCount - index - 1) * sizeof(UInt32));
    --m_entryCount;
    mp_order[m_entryCount] = 0;
    return 1;
}

int BaseDubInfoList::Clear() {
    if (!Usable()) return 0;
    m_entryCount = 0;
    std::memset(mp_order, 0, m_maxEntryCount * sizeof(UInt32));
    // Marks every slot free; the entries' bytes stay in the area until they are overwritten.
    mp_table->Reset();
    return 1;
}

// ---- dumps ----

namespace {
// Only for printing: keeps the low 32 bits of the address.
UInt32 dub_address(const void* p) { return static_cast<UInt32>(reinterpret_cast<uintptr_t>(p)); }
}  // namespace

void dub_DebugPutLine(const char* text) {
    MonLib::PutStr(text);
    MonLib::PutCrLf();
}

void dub_DebugPutValueLine(const char* text, UInt32 value) {
    MonLib::PutStr(text);
    MonLib::PutHex(8, value);
    MonLib::PutCrLf();
}

void dub_DebugDumpArea(const char* title, const void* address, UInt32 length) {
    MonLib::PutStr("[DFS] ");
    MonLib::PutStr(title);
    MonLib::PutStr(", 0x");
    MonLib::PutHex(8, dub_address(address));
    MonLib::PutCrLf();
    const auto* bytes = static_cast<const UInt8*>(address);
    for (UInt32 i = 0; i < length; ++i) {
        MonLib::PutHex(2, bytes[i]);
        // Ends the line after every 16th byte and after the last one, so a length of 16 gets one
        // line end here, not two.
        MonLib::PutStr((i + 1) % 16 == 0 || i + 1 == length ? "\r\n" : " ");
    }
    MonLib::PutCrLf();
}

void DubBitmap::Dump() const {
    dub_DebugPutLine("## Class name : DubBitmap");
    dub_DebugPutValueLine("- m_maxBitCount  = ", m_maxBitCount);
    if (mp_bits != nullptr) dub_DebugDumpArea("- m_maxBitCount : ", mp_bits, dub_round4((m_maxBitCount + 7) / 8));
    dub_DebugPutLine("");
}

void DubTable::Dump() const {
    dub_DebugPutLine("## Class name : DubTable");
    dub_DebugPutValueLine("- m_bytesPerEntry  = ", m_bytesPerEntry);
    dub_DebugPutValueLine("- m_maxEntryCount  = ", m_maxEntryCount);
    dub_DebugPutValueLine("- mp_table         = ", dub_address(mp_table));
    if (mp_bitmap != nullptr) mp_bitmap->Dump();
    dub_DebugPutLine("");
}

void BaseDubInfoList::Dump() const {
    dub_DebugPutLine("## Class name : BaseDubInfoList");
    dub_DebugPutValueLine("- m_maxEntryCount  = ", m_maxEntryCount);
    dub_DebugPutValueLine("- m_entryCount     = ", m_entryCount);
    dub_DebugPutValueLine("- mp_table         = ", dub_address(mp_table));
    if (mp_table != nullptr) mp_table->Dump();
    dub_DebugPutLine("");
}
