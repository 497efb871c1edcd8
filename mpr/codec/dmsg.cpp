#include "mpr/codec/dmsg.h"

#include <cstring>

#include "mpr/memlib/mem_info.h"
#include "mpr/utils/mon_lib.h"

namespace {
constexpr UInt32 kDmsgArea = 4;

dmsg::Entry* dmsg_entries() {
    UInt32 physical = 0, size = 0;
    void* logical = nullptr;
    MemInfo::GetArea(kDmsgArea, &physical, &logical, &size);
    if (logical == nullptr || size < sizeof(dmsg::Entry) * dmsg::kEntryNum) return nullptr;
    return static_cast<dmsg::Entry*>(logical);
}
}  // namespace

void dmsg::SetMessage(UInt32 entry, UInt32 value, const char* label) {
    Entry* entries = dmsg_entries();
    if (entries == nullptr || entry >= kEntryNum) return;
    entries[entry].value = value;
    if (label != nullptr) {
        size_t n = strnlen(label, kLabelSize - 1);
        std::memcpy(entries[entry].label, label, n);
        entries[entry].label[n] = '\0';
    }
}

void dmsg::Print(bool names) {
    const Entry* entries = dmsg_entries();
    if (entries == nullptr) return;
    MonLib::PutStr("\r\n## DEBUG/DYING MESSAGE##\r\n\r\n");
    for (UInt32 i = 0; i < kEntryNum; ++i) {
        MonLib::PutStr("[");
        MonLib::PutDec(i);
        MonLib::PutStr("] 0x");
        MonLib::PutHex(8, entries[i].value);
        if (names && entries[i].label[0] != '\0') {
            MonLib::PutStr(" : ");
            char label[kLabelSize];
            std::memcpy(label, entries[i].label, kLabelSize);
            label[kLabelSize - 1] = '\0';
            MonLib::PutStr(label);
        }
        MonLib::PutCrLf();
    }
}

UInt32 dmsg::GetMessageValue(UInt32 entry) {
    const Entry* entries = dmsg_entries();
    if (entries == nullptr || entry >= kEntryNum) return 0;
    return entries[entry].value;
}

const char* dmsg::GetMessageText(UInt32 entry) {
    const Entry* entries = dmsg_entries();
    if (entries == nullptr || entry >= kEntryNum || entries[entry].label[0] == '\0') return "unknown";
    // The label is ended within its field when it is set; a torn area may not be.
    if (memchr(entries[entry].label, '\0', kLabelSize) == nullptr) return "unknown";
    return entries[entry].label;
}

void dmsg::IncrementMessageValue(UInt32 entry) {
    Entry* entries = dmsg_entries();
    if (entries == nullptr || entry >= kEntryNum) return;
    entries[entry].value += 1;
}
