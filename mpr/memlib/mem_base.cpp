#include "mpr/memlib/mem_base.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>

#include "platform/bytes/byte_order.h"

namespace {

constexpr UInt32 kMaxAllocation = 0x0FFFFFFF;
constexpr UInt32 kMaxDistributed = 0x0FFFFFFC;
constexpr UInt32 kSizeMask = 0x0FFFFFFF;
constexpr UInt32 kKindShift = 28;
constexpr UInt32 kFrontBit = 0x40000000;
constexpr UInt32 kFreedBit = 0x80000000;
const char kAllocatorSource[] = "memlib/Mem_Allocator";
const char kDistributerSource[] = "memlib/Mem_Distributer";

UInt32 round4(UInt32 n) { return (n + 3) & ~3u; }


void put_line_hex(const char* text, UInt32 value) {
    MonLib::PutStr(text);
    MonLib::PutHex(8, value);
    MonLib::PutCrLf();
}

}  // namespace

// ---- Mem_Base ---------------------------------------------------------------------------------

bool Mem_Base::m_bError = true;
bool Mem_Base::m_bWarning = true;
bool Mem_Base::m_bInfo = false;
MonFltTbl Mem_Base::m_fltTable[] = {
    {"ERROR", &Mem_Base::m_bError},
    {"WARNING", &Mem_Base::m_bWarning},
    {"INFO", &Mem_Base::m_bInfo},
    {nullptr, nullptr},
};

Mem_Base::~Mem_Base() = default;

void Mem_Base::RegisterFilterGroup() { MonLib::AddFilterGroup("MEM", m_fltTable); }

void Mem_Base::PrintError(bool flag, const char* text, const char* source, int line) {
    if (!flag) return;
    MonLib::PutStr("[MEM] ");
    MonLib::PutStr(text);
    MonLib::PutStr(" in ");
    MonLib::PutStr(source);
    MonLib::PutStr(" : ");
    MonLib::PutDec(static_cast<UInt32>(line));
    MonLib::PutCrLf();
}

// ---- Mem_Allocator ------------------------------------------------------------------------------

// Host header of a budgeted block; 32 bytes keep the caller's area at the default
// alignment. The budget counts the camera's 12-byte header.
struct Mem_Allocator::Block {
    Block* mp_prev;
    Block* mp_next;
    UInt32 m_sizeWord;  // low 28 bits padded size; top nibble 0x1 when a tag follows
    UInt32 m_tag;
    UInt32 m_cost;
    UInt32 m_pad;
};


Mem_Allocator::Mem_Allocator(UInt32 size, bool budgeted)
    : mb_budgeted(budgeted), mp_head(nullptr), mp_tail(nullptr), m_count(0) {
    if (budgeted) {
        mp_alloc = &Mem_Allocator::BudgetAlloc;
        mp_free = &Mem_Allocator::BudgetFree;
        m_remaining = m_initial = size;
    } else {
        mp_alloc = &Mem_Allocator::HeapAlloc;
        mp_free = &Mem_Allocator::HeapFree;
        m_remaining = m_initial = -1;
    }
}

Mem_Allocator::~Mem_Allocator() = default;

void* Mem_Allocator::Alloc(UInt32 size, UInt32, UInt32 tag) { return (this->*mp_alloc)(size, tag); }
UInt32 Mem_Allocator::Free(void* block) { return (this->*mp_free)(block); }

void* Mem_Allocator::BudgetAlloc(UInt32 size, UInt32 tag) {
    bool tagged = tag != kNoTag;
    UInt32 padded = tagged ? round4(size) : size;
    if (size > kMaxAllocation || padded > kMaxAllocation) {
        PrintError(m_bError, "Allocation size is too big!", kAllocatorSource, __LINE__);
        return nullptr;
    }
    Int64 cost = tagged ? Int64{padded} + 16 : Int64{size} + 12;
    if (cost > m_remaining) {
        PrintError(m_bError, "Remainder area is insufficient!", kAllocatorSource, __LINE__);
        return nullptr;
    }
    // The user's bytes follow the header at the C library's own alignment (16 bytes on x86-64,
    // 8 on 32-bit ARM), as a plain allocation's would.
    static_assert(sizeof(Block) % alignof(std::max_align_t) == 0, "block header keeps the allocation's alignment");
    auto* raw = new (std::nothrow) UInt8[sizeof(Block) + padded + (tagged ? 4 : 0)];
    if (raw == nullptr) {
        PrintError(m_bError, "Memory Allocation Error Caused by malloc!", kAllocatorSource, __LINE__);
        return nullptr;
    }
    auto* block = reinterpret_cast<Block*>(raw);
    block->m_sizeWord = (padded & kSizeMask) | (((size >> 24) & 0xF) << 24) | (tagged ? 0x10000000u : 0);
    block->m_tag = tag;
    block->m_cost = static_cast<UInt32>(cost);
    block->mp_next = nullptr;
    block->mp_prev = mp_tail;
    if (mp_tail != nullptr) mp_tail->mp_next = block;
    else mp_head = block;
    mp_tail = block;
    ++m_count;
    UInt8* area = raw + sizeof(Block);
    if (tagged) ByteOrder_WriteLE32(area + padded, tag);
    m_remaining -= cost;
    return area;
}

UInt32 Mem_Allocator::BudgetFree(void* area) {
    Block* found = nullptr;
    for (Block* b = mp_head; b != nullptr && area != nullptr; b = b->mp_next) {
        if (reinterpret_cast<UInt8*>(b) + sizeof(Block) == area) {
            found = b;
            break;
        }
    }
    if (found == nullptr) {
        PrintError(m_bError, "Memory Free Error!", kAllocatorSource, __LINE__);
        return kFreeError;
    }
    if (found->mp_prev != nullptr) found->mp_prev->mp_next = found->mp_next;
    else mp_head = found->mp_next;
    if (found->mp_next != nullptr) found->mp_next->mp_prev = found->mp_prev;
    else mp_tail = found->mp_prev;
    --m_count;
    m_remaining += found->m_cost;
    delete[] reinterpret_cast<UInt8*>(found);
    return 0;
}

void* Mem_Allocator::HeapAlloc(UInt32 size, UInt32) {
    if (size > kMaxAllocation) {
        PrintError(m_bError, "Allocation size is too big!", kAllocatorSource, __LINE__);
        return nullptr;
    }
    return new UInt8[size];
}

UInt32 Mem_Allocator::HeapFree(void* block) {
    delete[] static_cast<UInt8*>(block);
    return 0;
}

UInt32 Mem_Allocator::GetFreeSize() {
    if (!mb_budgeted) return 0xFFFFFFFFu;
    return m_remaining <= 16 ? 0 : static_cast<UInt32>(m_remaining - 16);
}

UInt32 Mem_Allocator::GetUsedSize() { return static_cast<UInt32>(m_initial - m_remaining); }

int Mem_Allocator::CheckLeak() {
    if (!mb_budgeted || m_count == 0) return 1;  // a heap pool keeps no list
    MonLib::PutStr("[MEM] Detect memory leak!\r\n");
    put_line_hex(" - Initial memory area size is ", static_cast<UInt32>(m_initial));
    put_line_hex(" - Current memory area size is ", GetFreeSize());
    MonLib::PutStr("[MEM] Display Memory List (total num : ");
    MonLib::PutDec(m_count);
    MonLib::PutStr(" )\r\n");
    UInt32 n = 0;
    for (Block* b = mp_head; b != nullptr; b = b->mp_next) {
        MonLib::PutDec(++n);
        MonLib::PutStr(" : start addr=");
        MonLib::PutHex(8, static_cast<UInt32>(reinterpret_cast<uintptr_t>(b) + sizeof(Block)));
        MonLib::PutStr(", size(byte)=");
        MonLib::PutDec(b->m_sizeWord & kSizeMask);
        MonLib::PutStr(", impUse=");
        if ((b->m_sizeWord & 0xF0000000u) == 0x10000000u) MonLib::PutHex(8, b->m_tag);
        else MonLib::PutStr(" null");
        MonLib::PutCrLf();
    }
    return 0;
}

// ---- Mem_Distributer ------------------------------------------------------------------------------

Mem_Distributer::Mem_Distributer(UInt32 size, void* area)
    : mp_area(static_cast<UInt8*>(area)), mb_owned(false), m_free(0), m_initialFree(0) {
    if (mp_area == nullptr) {
        mp_area = new UInt8[size];
        mb_owned = true;
    }
    auto start = (reinterpret_cast<uintptr_t>(mp_area) + 3) & ~uintptr_t{3};
    auto end = (reinterpret_cast<uintptr_t>(mp_area) + size) & ~uintptr_t{3};
    if (start < end) {
        mp_start = reinterpret_cast<UInt8*>(start);
        mp_end = reinterpret_cast<UInt8*>(end);
        m_free = m_initialFree = static_cast<UInt32>(end - start);
        mp_front = mp_start;
        mp_rear = mp_end;
    } else {
        mp_start = mp_end = mp_front = mp_rear = nullptr;
    }
}

Mem_Distributer::~Mem_Distributer() {
    if (mb_owned) delete[] mp_area;
}

void* Mem_Distributer::Alloc(UInt32 size, UInt32 mode, UInt32 kind) {
    UInt32 padded = round4(size);
    if (mp_start == nullptr || mp_front >= mp_rear || size > kMaxDistributed || m_free < padded + 8) {
        PrintError(m_bError, "Memory Allocation Error!", kDistributerSource, __LINE__);
        return nullptr;
    }
    UInt32 word = padded | ((kind <= 3 ? kind : 0) << kKindShift);
    UInt8* block;
    if (mode == kFront) {
        word |= kFrontBit;
        block = mp_front;
        mp_front += padded + 8;
    } else {
        mp_rear -= padded + 8;
        block = mp_rear;
    }
    ByteOrder_WriteLE32(block, word);
    ByteOrder_WriteLE32(block + 4 + padded, word);
    m_free -= padded + 8;
    return block + 4;
}

UInt32 Mem_Distributer::Free(void* area) {
    if (area == nullptr) return 0;
    UInt8* header = static_cast<UInt8*>(area) - 4;
    UInt32 word = ByteOrder_ReadLE32(header) | kFreedBit;
    UInt32 padded = word & kSizeMask;
    ByteOrder_WriteLE32(header, word);
    ByteOrder_WriteLE32(header + 4 + padded, word);
    if ((word & kFrontBit) != 0) {
        // Pull the front back over this block and every freed front block below it.
        while (mp_front > mp_start) {
            UInt32 last = ByteOrder_ReadLE32(mp_front - 4);
            if ((last & kFreedBit) == 0 || (last & kFrontBit) == 0) break;
            UInt32 cost = (last & kSizeMask) + 8;
            mp_front -= cost;
            m_free += cost;
        }
    } else {
        while (mp_rear < mp_end) {
            UInt32 lowest = ByteOrder_ReadLE32(mp_rear);
            if ((lowest & kFreedBit) == 0 || (lowest & kFrontBit) != 0) break;
            UInt32 cost = (lowest & kSizeMask) + 8;
            mp_rear += cost;
            m_free += cost;
        }
    }
    return 0;
}

UInt32 Mem_Distributer::GetFreeSize() {
    if (mp_start == nullptr || mp_front >= mp_rear || m_free <= 8) return 0;
    return (m_free - 8) & ~3u;
}

UInt32 Mem_Distributer::GetUsedSize() { return m_initialFree - m_free; }

void Mem_Distributer::PrintBlocks(bool front) {
    UInt32 n = 0;
    UInt8* at = front ? mp_start : mp_rear;
    UInt8* stop = front ? mp_front : mp_end;
    while (at < stop) {
        UInt32 word = ByteOrder_ReadLE32(at);
        MonLib::PutDec(++n);
        MonLib::PutStr(front ? " : start addr=" : " : start address=");
        MonLib::PutHex(8, static_cast<UInt32>(reinterpret_cast<uintptr_t>(at + 4)));
        MonLib::PutStr(", size(byte)=");
        MonLib::PutDec(word & kSizeMask);
        MonLib::PutStr(", status=");
        MonLib::PutStr((word & kFreedBit) != 0 ? "free" : "alloc");
        MonLib::PutStr(", impUse=");
        MonLib::PutDec((word >> kKindShift) & 3);
        MonLib::PutCrLf();
        at += (word & kSizeMask) + 8;
    }
    if (n == 0) MonLib::PutStr(" none\r\n");
}

int Mem_Distributer::CheckLeak() {
    if (GetUsedSize() == 0) return 1;
    MonLib::PutStr("[MEM] Detect memory leak!\r\n");
    put_line_hex(" - Initial memory area size is ", m_initialFree);
    put_line_hex(" - Current memory area size is ", GetFreeSize());
    MonLib::PutStr("[MEM] Display Memory List\r\n");
    MonLib::PutStr("(At Front)\r\n");
    PrintBlocks(true);
    MonLib::PutStr("\r\n(At Rear)\r\n");
    PrintBlocks(false);
    return 0;
}
