#include "mpr/codec/dmsg.h"

#include <atomic>
#include <cstdio>
#include <cstring>

#include "mpr/filter/version.h"
#include "mpr/memlib/mem_info.h"
#include "mpr/utils/clock_lib.h"
#include "mpr/utils/mon_lib.h"
#include "platform/sys/sys.h"

namespace {

constexpr UInt32 kDmsgArea = 4;

// The names entries carry. Numbers 1 and up index the fixed part, which is the same in
// every run of one version (a version change clears the area); names not listed get a
// number of this run's own part, marked by kRunName, which older boot records drop.
const char* const kFixedNames[] = {"dfs function id", "PabeCount"};
constexpr UInt32 kFixedNameNum = sizeof kFixedNames / sizeof kFixedNames[0];
constexpr UInt32 kRunName = 0x80000000;
constexpr UInt32 kRunNameMax = 32;
constexpr UInt32 kNameMax = 64;

struct RunNames {
    sys::Mutex mutex;
    UInt32 count = 0;
    char text[kRunNameMax][kNameMax] = {};
};

RunNames& run_names() {
    static auto* names = new RunNames();
    return *names;
}

UInt32 name_number(const char* name) {
    for (UInt32 i = 0; i < kFixedNameNum; ++i) {
        if (std::strcmp(kFixedNames[i], name) == 0) return i + 1;
    }
    RunNames& r = run_names();
    r.mutex.lock();
    UInt32 number = 0;
    for (UInt32 i = 0; i < r.count && number == 0; ++i) {
        if (std::strncmp(r.text[i], name, kNameMax - 1) == 0) number = kRunName | (i + 1);
    }
    if (number == 0 && r.count < kRunNameMax) {
        std::snprintf(r.text[r.count], kNameMax, "%s", name);
        number = kRunName | ++r.count;
    }
    r.mutex.unlock();
    return number;
}

const char* name_text(UInt32 number) {
    if (number >= 1 && number <= kFixedNameNum) return kFixedNames[number - 1];
    if ((number & kRunName) != 0) {
        UInt32 i = number & ~kRunName;
        RunNames& r = run_names();
        r.mutex.lock();
        const char* text = i >= 1 && i <= r.count ? r.text[i - 1] : nullptr;
        r.mutex.unlock();
        return text;
    }
    return nullptr;
}

UInt8* boot_record(UInt32 boot) { return dmsg::m_pmessage + dmsg::kVersionSize + boot * dmsg::kBootRecordSize; }

UInt32 entry_offset(UInt32 n) { return dmsg::kVersionSize + dmsg::kEntryOffset + 8 * n; }

std::atomic_ref<UInt32> value_word(UInt32 n) {
    return std::atomic_ref<UInt32>(*reinterpret_cast<UInt32*>(dmsg::m_pmessage + entry_offset(n)));
}

UInt32* name_word(UInt32 boot, UInt32 n) {
    return reinterpret_cast<UInt32*>(boot_record(boot) + dmsg::kEntryOffset + 8 * n + 4);
}

void put_two(UInt32 value) {
    char text[8];
    std::snprintf(text, sizeof text, "%02u", value % 100);
    MonLib::PutStr(text);
}

}  // namespace

UInt8* dmsg::m_pmessage = nullptr;
UInt8 dmsgDebugFlag = 0;

void dmsg::Init() {
    if (m_pmessage != nullptr) return;
    UInt32 physical = 0, size = 0;
    void* logical = nullptr;
    MemInfo::GetArea(kDmsgArea, &physical, &logical, &size);
    if (logical == nullptr || size < kAreaSize) return;
    auto* area = static_cast<UInt8*>(logical);
    const char* version = Version::ver;
    char stored[kVersionSize];
    std::memcpy(stored, area, kVersionSize);
    stored[kVersionSize - 1] = '\0';
    if (std::strcmp(stored, version) == 0) {
        for (UInt32 boot = kBootRecordNum - 1; boot >= 1; --boot) {
            std::memmove(area + kVersionSize + boot * kBootRecordSize, area + kVersionSize + (boot - 1) * kBootRecordSize,
                         kBootRecordSize);
        }
        std::memset(area + kVersionSize, 0, kBootRecordSize);
    } else {
        if (std::strncmp(stored, version, 3) == 0 && dmsgDebugFlag != 0) {
            MonLib::PutStr("** DMSG clear !! **\r\nold : ");
            MonLib::PutStr(stored);
            MonLib::PutStr("\r\nnew : ");
            MonLib::PutStr(version);
            MonLib::PutCrLf();
        }
        std::memset(area, 0, kAreaSize);
    }
    m_pmessage = area;
    // Names of earlier runs' own part mean nothing to this run.
    for (UInt32 boot = 1; boot < kBootRecordNum; ++boot) {
        for (UInt32 n = 0; n < kEntryNum; ++n) {
            UInt32 word;
            std::memcpy(&word, name_word(boot, n), 4);
            if ((word & kRunName) != 0) std::memset(name_word(boot, n), 0, 4);
        }
    }
    std::snprintf(reinterpret_cast<char*>(area), kVersionSize, "%s", version);
    ClockLib::DateTime now{};
    ClockLib::GetDateTime(&now);
    UInt8* record = boot_record(0);
    std::memcpy(record, &now.timezone, 2);
    std::memcpy(record + 2, &now.year, 2);
    record[4] = now.month;
    record[5] = now.day;
    record[6] = now.hour;
    record[7] = now.minute;
    record[8] = now.second;
}

void dmsg::Detach() { m_pmessage = nullptr; }

UInt32 dmsg::SetMessage(UInt32 n, UInt32 value, const char* name) {
    UInt32 offset = entry_offset(n) - 4;
    if (m_pmessage == nullptr || n >= kEntryNum) return offset;
    value_word(n).store(value);
    if (name != nullptr) {
        UInt32 number = name_number(name);
        std::memcpy(name_word(0, n), &number, 4);
    }
    return offset;
}

UInt32 dmsg::GetValue(UInt32 n) {
    if (m_pmessage == nullptr || n >= kEntryNum) return 0;
    return value_word(n).load();
}

const char* dmsg::GetName(UInt32 n) {
    if (m_pmessage == nullptr || n >= kEntryNum) return "unknown";
    UInt32 number;
    std::memcpy(&number, name_word(0, n), 4);
    const char* text = name_text(number);
    return text != nullptr ? text : "unknown";
}

void dmsg::Increment(UInt32 n) { Add(n, 1); }
void dmsg::Decrement(UInt32 n) { Subtract(n, 1); }

void dmsg::Add(UInt32 n, UInt32 value) {
    if (m_pmessage == nullptr || n >= kEntryNum) return;
    value_word(n).fetch_add(value);
}

void dmsg::Subtract(UInt32 n, UInt32 value) {
    if (m_pmessage == nullptr || n >= kEntryNum) return;
    value_word(n).fetch_sub(value);
}

bool dmsg::GetBootEntry(UInt32 boot, UInt32 n, UInt32* value, UInt32* nameNumber) {
    if (m_pmessage == nullptr || boot >= kBootRecordNum || n >= kEntryNum) return false;
    std::memcpy(value, boot_record(boot) + kEntryOffset + 8 * n, 4);
    std::memcpy(nameNumber, name_word(boot, n), 4);
    return true;
}

void dmsg::Print(bool names) {
    if (m_pmessage == nullptr) return;
    char version[kVersionSize];
    std::memcpy(version, m_pmessage, kVersionSize);
    version[kVersionSize - 1] = '\0';
    MonLib::PutStr("\r\n## DEBUG/DYING MESSAGE##\r\n\r\n");
    MonLib::PutStr(version);
    MonLib::PutStr("\r\n\r\n");
    for (UInt32 boot = 0; boot < kBootRecordNum; ++boot) {
        const UInt8* r = boot_record(boot);
        Int16 offset;
        UInt16 year;
        std::memcpy(&offset, r, 2);
        std::memcpy(&year, r + 2, 2);
        char date[48];
        std::snprintf(date, sizeof date, "%04u/%02u/%02u %02u:%02u:%02u(", year, r[4], r[5], r[6], r[7], r[8]);
        MonLib::PutStr("## BOOT : ");
        MonLib::PutStr(date);
        UInt32 magnitude = static_cast<UInt32>(offset < 0 ? -offset : offset);
        MonLib::PutStr(offset < 0 ? "-" : "+");
        put_two(magnitude / 60);
        MonLib::PutStr(":");
        put_two(magnitude % 60);
        MonLib::PutStr(")  ##\r\n");
        MonLib::PutStr("ID VALUE    NAME\r\n");
        for (UInt32 n = 0; n < kEntryNum; ++n) {
            UInt32 value = 0, number = 0;
            GetBootEntry(boot, n, &value, &number);
            MonLib::PutHex(2, n);
            MonLib::PutStr(" ");
            MonLib::PutHex(8, value);
            MonLib::PutStr(" ");
            if (names) {
                const char* text = name_text(number);
                MonLib::PutStr(text != nullptr ? text : "unknown");
            } else {
                MonLib::PutHex(8, number);
            }
            MonLib::PutCrLf();
        }
    }
}
