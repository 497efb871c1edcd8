#include "mpr/filter/copy/double_dub_info_list.h"

#include <cstdint>
#include <cstring>

namespace {
constexpr UInt32 kHeaderBytes = 8;
}  // namespace

BaseDoubleDubInfoList::BaseDoubleDubInfoList(DubWorkArea* area, UInt32 entrySize, UInt32 entryCount,
                                             UInt32 optionSize, UInt32 optionCount)
    : m_maxEntryCount(0), m_entryCount(0), mp_order(nullptr), mp_table(nullptr), mp_optionList(nullptr) {
    mp_optionList = new BaseDubInfoList(area, optionSize, optionCount);
    const UInt64 slot = static_cast<UInt64>(entrySize) + kHeaderBytes;
    mp_table = new DubTable(area, slot <= 0xffffffffu ? static_cast<UInt32>(slot) : 0, entryCount);
    const UInt64 bytes = static_cast<UInt64>(sizeof(UInt32)) * entryCount;
    const bool fits = mp_optionList->GetMaxEntryCount() == optionCount && optionCount != 0 &&
                      mp_table->GetMaxEntryCount() == entryCount && entryCount != 0 && area != nullptr &&
                      area->address != nullptr && bytes <= area->size;
    if (!fits) {
        delete mp_table;
        delete mp_optionList;
        mp_table = nullptr;
        mp_optionList = nullptr;
        return;
    }
    mp_order = reinterpret_cast<UInt32*>(area->address);
    area->address += bytes;
    area->size -= static_cast<UInt32>(bytes);
    std::memset(mp_order, 0, static_cast<size_t>(bytes));
    m_maxEntryCount = entryCount;
}

BaseDoubleDubInfoList::~BaseDoubleDubInfoList() {
    delete mp_table;
    delete mp_optionList;
}

BaseDoubleDubInfoList::Header* BaseDoubleDubInfoList::HeaderOf(UInt32 index) const {
    if (!Usable() || index >= m_entryCount) return nullptr;
    return static_cast<Header*>(mp_table->GetEntry(mp_order[index]));
}

UInt32 BaseDoubleDubInfoList::GetEntrySize() const {
    if (mp_table == nullptr || mp_table->GetBytesPerEntry() < kHeaderBytes) return 0;
    return mp_table->GetBytesPerEntry() - kHeaderBytes;
}

void* BaseDoubleDubInfoList::GetItem(UInt32 index) const {
    Header* h = HeaderOf(index);
    return h != nullptr ? reinterpret_cast<UInt8*>(h) + kHeaderBytes : nullptr;
}

int BaseDoubleDubInfoList::Add(const void* entry) { return Insert(m_entryCount, entry); }

int BaseDoubleDubInfoList::Insert(UInt32 index, const void* entry) {
    if (!Usable() || entry == nullptr || index > m_entryCount || m_entryCount >= m_maxEntryCount) return 0;
    auto* slot = static_cast<UInt8*>(mp_table->Alloc());
    if (slot == nullptr) return 0;
    const Header empty{0, 0};
    std::memcpy(slot, &empty, sizeof empty);
    std::memcpy(slot + kHeaderBytes, entry, GetEntrySize());
    std::memmove(mp_order + index + 1, mp_order + index, (m_entryCount - index) * sizeof(UInt32));
    mp_order[index] = static_cast<UInt32>(mp_table->GetIndex(slot));
    ++m_entryCount;
    return 1;
}

int BaseDoubleDubInfoList::Get(UInt32 index, void* out) const {
    void* item = GetItem(index);
    if (item == nullptr || out == nullptr) return 0;
    std::memcpy(out, item, GetEntrySize());
    return 1;
}

int BaseDoubleDubInfoList::Set(UInt32 index, const void* entry) {
    void* item = GetItem(index);
    if (item == nullptr || entry == nullptr) return 0;
    std::memcpy(item, entry, GetEntrySize());
    return 1;
}

void BaseDoubleDubInfoList::ShiftFirsts(UInt32 from, UInt32 by, bool up) {
    for (UInt32 i = 0; i < m_entryCount; ++i) {
        Header* h = HeaderOf(i);
        if (h->count == 0 || h->first < from) continue;
        h->first = up ? h->first + by : (h->first >= by ? h->first - by : 0);
    }
}

int BaseDoubleDubInfoList::Delete(UInt32 index) {
    Header* h = HeaderOf(index);
    if (h == nullptr) return 0;
    const UInt32 end = h->first + h->count;
    UInt32 deleted = 0;
    bool failed = false;
    while (h->count != 0) {
        if (mp_optionList->Delete(h->first) == 0) {
            failed = true;
            break;
        }
        --h->count;
        ++deleted;
    }
    if (h->count == 0) h->first = 0;
    // This entry's own first is below `end` (or it has no options left), so only the runs
    // behind it move.
    if (deleted != 0) ShiftFirsts(end, deleted, false);
    if (failed) return 0;
    mp_table->Free(h);
    std::memmove(mp_order + index, mp_order + index + 1, (m_entryCount - index - 1) * sizeof(UInt32));
    --m_entryCount;
    mp_order[m_entryCount] = 0;
    return 1;
}

int BaseDoubleDubInfoList::Clear() {
    if (!Usable()) return 0;
    m_entryCount = 0;
    std::memset(mp_order, 0, m_maxEntryCount * sizeof(UInt32));
    mp_table->Reset();
    mp_optionList->Clear();
    return 1;
}

UInt32 BaseDoubleDubInfoList::GetOptionCount(UInt32 index) const {
    Header* h = HeaderOf(index);
    return h != nullptr ? h->count : 0;
}

UInt32 BaseDoubleDubInfoList::GetTotalOptionCount() const {
    return mp_optionList != nullptr ? mp_optionList->GetEntryCount() : 0;
}

UInt32 BaseDoubleDubInfoList::GetOptionSize() const {
    return mp_optionList != nullptr ? mp_optionList->GetEntrySize() : 0;
}

void* BaseDoubleDubInfoList::GetOption(UInt32 index, UInt32 option) const {
    Header* h = HeaderOf(index);
    if (h == nullptr || option >= h->count) return nullptr;
    return mp_optionList->GetItem(h->first + option);
}

int BaseDoubleDubInfoList::GetOptionData(UInt32 index, UInt32 option, void* out) const {
    Header* h = HeaderOf(index);
    if (h == nullptr || option >= h->count) return 0;
    return mp_optionList->Get(h->first + option, out);
}

int BaseDoubleDubInfoList::SetOptionData(UInt32 index, UInt32 option, const void* data) {
    Header* h = HeaderOf(index);
    if (h == nullptr || option >= h->count) return 0;
    return mp_optionList->Set(h->first + option, data);
}

int BaseDoubleDubInfoList::AppendFirst(Header* h, const void* data) {
    const UInt32 end = mp_optionList->GetEntryCount();
    if (mp_optionList->Add(data) == 0) return 0;
    h->first = end;
    h->count = 1;
    return 1;
}

int BaseDoubleDubInfoList::AddOption(UInt32 index, const void* data) {
    Header* h = HeaderOf(index);
    if (h == nullptr) return 0;
    return h->count == 0 ? AppendFirst(h, data) : InsertOption(index, h->count, data);
}

int BaseDoubleDubInfoList::InsertOption(UInt32 index, UInt32 option, const void* data) {
    Header* h = HeaderOf(index);
    if (h == nullptr || option > h->count) return 0;
    if (h->count == 0) return AppendFirst(h, data);
    const UInt32 end = h->first + h->count;
    if (mp_optionList->Insert(h->first + option, data) == 0) return 0;
    ++h->count;
    // The runs that lay behind this one move up; a run inserted at the option list's end
    // has none behind it.
    ShiftFirsts(end, 1, true);
    // This entry's first is below `end`, so ShiftFirsts left it as it was.
    return 1;
}

int BaseDoubleDubInfoList::DeleteOption(UInt32 index, UInt32 option) {
    Header* h = HeaderOf(index);
    if (h == nullptr || option >= h->count) return 0;
    const UInt32 end = h->first + h->count;
    if (mp_optionList->Delete(h->first + option) == 0) return 0;
    if (--h->count == 0) h->first = 0;
    ShiftFirsts(end, 1, false);
    return 1;
}

void BaseDoubleDubInfoList::Dump() const {
    dub_DebugPutLine("## Class name : BaseDoubleDubInfoList");
    dub_DebugPutLine("<Entry List>");
    dub_DebugPutValueLine("- m_maxEntryCount  = ", m_maxEntryCount);
    dub_DebugPutValueLine("- m_entryCount     = ", m_entryCount);
    dub_DebugPutValueLine("- mp_table         = ", static_cast<UInt32>(reinterpret_cast<uintptr_t>(mp_table)));
    if (mp_table != nullptr) mp_table->Dump();
    dub_DebugPutLine("<Option List>");
    if (mp_optionList != nullptr) mp_optionList->Dump();
    dub_DebugPutLine("");
}
