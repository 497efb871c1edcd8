#include "ifo/hdavc/DB/hdavc_effect_info.h"

#include <cstdio>
#include <cstring>

#include "ifo/hdavc/CMN/hdavc_mon.h"
#include "ifo/hdavc/DB/hdavc_db_codes.h"

using namespace hdavc_db;

namespace {
constexpr const char* kEffectSource = "./DB/hdAvcIfo_EffectInfo";

// A 64-bit scene duration with a non-zero high word always passes.
bool long_enough(UInt64 scene, UInt32 effect) { return (scene >> 32) != 0 || static_cast<UInt32>(scene) >= effect; }
}  // namespace

UInt32 hdAvcIfo_EffectInfo::Enable(UInt8* buffer, UInt32 size) {
    if (buffer == nullptr || size == 0) return HDAVC_DB_LOGGED(kEffectSource, kBadArgument);
    mp_buffer = buffer;
    m_size = size;
    m_count = 0;
    return 0;
}

void hdAvcIfo_EffectInfo::Disable() {
    mp_buffer = nullptr;
    m_size = 0;
    m_count = 0;
}

EffectInfoEntry hdAvcIfo_EffectInfo::Load(UInt32 index) const {
    EffectInfoEntry e;
    std::memcpy(&e, mp_buffer + static_cast<size_t>(index) * kEntrySize, sizeof e);
    return e;
}

void hdAvcIfo_EffectInfo::Store(UInt32 index, const EffectInfoEntry& e) {
    std::memcpy(mp_buffer + static_cast<size_t>(index) * kEntrySize, &e, sizeof e);
}

UInt32 hdAvcIfo_EffectInfo::Check(UInt32 index, const EffectInfoEntry& e) const {
    if (e.startType != 0 && !long_enough(e.sceneDur, e.startDur)) return HDAVC_DB_LOGGED(kEffectSource, kSceneTooShort);
    if (index == 0) return 0;
    EffectInfoEntry p = Load(index - 1);
    if (p.endType == 0 || p.endType == kWithinScene) return 0;
    if (e.startType != 0) return HDAVC_DB_LOGGED(kEffectSource, kStartAfterRunningEnd);
    if (!long_enough(e.sceneDur, p.endDur)) return HDAVC_DB_LOGGED(kEffectSource, kSceneTooShort);
    return 0;
}

UInt32 hdAvcIfo_EffectInfo::GetEntry(UInt32 index, EffectInfoEntry* entry) const {
    if (!IsEnabled()) return HDAVC_DB_LOGGED(kEffectSource, kNoData);
    if (entry == nullptr || index >= m_count) return HDAVC_DB_LOGGED(kEffectSource, kBadArgument);
    *entry = Load(index);
    return 0;
}

UInt32 hdAvcIfo_EffectInfo::SetEntry(UInt32 index, const EffectInfoEntry* entry) {
    if (!IsEnabled()) return HDAVC_DB_LOGGED(kEffectSource, kNoData);
    if (entry == nullptr || index >= m_count) return HDAVC_DB_LOGGED(kEffectSource, kBadArgument);
    UInt32 rc = Check(index, *entry);
    if (rc != 0) return rc;
    Store(index, *entry);
    return 0;
}

UInt32 hdAvcIfo_EffectInfo::InsertEntry(UInt32 index, const EffectInfoEntry* entry) {
    if (!IsEnabled() || m_count >= m_size / kEntrySize) return HDAVC_DB_LOGGED(kEffectSource, kNoData);
    if (entry == nullptr || index > m_count) return HDAVC_DB_LOGGED(kEffectSource, kBadArgument);
    UInt32 rc = Check(index, *entry);
    if (rc != 0) return rc;
    UInt32 covered = entry->endPI - entry->startPI + 1;
    for (UInt32 i = m_count; i > index; --i) {
        EffectInfoEntry moved = Load(i - 1);
        moved.startPI += covered;
        moved.endPI += covered;
        Store(i, moved);
    }
    Store(index, *entry);
    ++m_count;
    return 0;
}

UInt32 hdAvcIfo_EffectInfo::GetStillTime(UInt32 p, UInt32* still) const {
    if (still == nullptr) return HDAVC_DB_LOGGED(kEffectSource, kBadArgument);
    *still = 0;
    if (!IsEnabled() || m_count == 0) return HDAVC_DB_LOGGED(kEffectSource, kNoData);
    if (p > Load(m_count - 1).endPI) return HDAVC_DB_LOGGED(kEffectSource, kBadArgument);
    Int64 i = p < m_count ? p : m_count - 1;
    int direction = 0;
    while (i >= 0 && i < static_cast<Int64>(m_count)) {
        EffectInfoEntry e = Load(static_cast<UInt32>(i));
        if (p == e.endPI) {
            *still = e.still + (e.endPresent != 0 && e.endType == kWithinScene ? e.endDur : 0);
            return 0;
        }
        int step = p < e.endPI ? -1 : 1;
        if (direction != 0 && step != direction) return 0;
        direction = step;
        i += step;
    }
    return 0;
}

UInt32 hdAvcIfo_EffectInfo::Normalize() {
    if (!IsEnabled()) return HDAVC_DB_LOGGED(kEffectSource, kNoData);
    for (UInt32 i = 0; i < m_count; ++i) {
        EffectInfoEntry e = Load(i);
        if (e.endPresent == 0) continue;
        if (e.endType == 0) {
            e.endPresent = 0;
            Store(i, e);
        }
        if (e.endType == kWithinScene) continue;
        UInt32 n = i + 1 < m_count ? i + 1 : 0;
        EffectInfoEntry next = Load(n);
        if (next.startPresent != 0 && next.startType == 0) {
            next.startPresent = 0;
            Store(n, next);
        }
    }
    return 0;
}

void hdAvcIfo_EffectInfo::Dump() const {
    if (!IsEnabled()) {
        hdAvcIfo_Mon::ErrStrLn(" DisableEffectInfo ");
        return;
    }
    hdAvcIfo_Mon::ErrStrLn(" EnableEffectInfo ");
    char line[192];
    std::snprintf(line, sizeof line, " numOfEntres = %u", m_count);
    hdAvcIfo_Mon::ErrStrLn(line);
    if (m_count == 0) return;
    hdAvcIfo_Mon::ErrStrLn("No   S Type   PI   PTS(90kHz)         Dur        E Type   PI   PTS                Dur         "
                           "Still       sceneDur");
    hdAvcIfo_Mon::ErrStrLn("----+-+------+----+------------------+----------+-+------+----+------------------+----------+"
                           "+----------++-----------");
    for (UInt32 i = 0; i < m_count; ++i) {
        EffectInfoEntry e = Load(i);
        std::snprintf(line, sizeof line,
                      "%04u %c 0x%04X %04u 0x%08X%08X 0x%08X %c 0x%04X %04u 0x%08X%08X 0x%08X  0x%08X  0x%08X", i,
                      e.startPresent != 0 ? 'O' : 'X', e.startType, e.startPI, static_cast<UInt32>(e.startPTS >> 32),
                      static_cast<UInt32>(e.startPTS), e.startDur, e.endPresent != 0 ? 'O' : 'X', e.endType, e.endPI,
                      static_cast<UInt32>(e.endPTS >> 32), static_cast<UInt32>(e.endPTS), e.endDur, e.still,
                      static_cast<UInt32>(e.sceneDur));
        hdAvcIfo_Mon::ErrStrLn(line);
    }
}
