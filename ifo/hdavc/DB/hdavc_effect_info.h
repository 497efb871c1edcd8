// The scene effects of an edited playlist: an in-memory table (no file form) in a buffer
// the caller hands in when enabling it, 160 bytes an entry, kept in play-item order, each
// entry checked against the one before it.
#pragma once

#include "mpr/utils/mpr_types.h"

struct EffectInfoEntry {
    UInt8 startPresent;
    UInt32 startPI;
    UInt64 startPTS;  // 90 kHz
    UInt32 startDur;
    UInt32 startType;  // 0 none
    UInt8 startParams[48];
    UInt8 endPresent;
    UInt32 endPI;
    UInt64 endPTS;
    UInt32 endDur;
    UInt32 endType;  // 0 none, 128 within its own scene
    UInt8 endParams[48];
    UInt64 sceneDur;
    UInt32 still;
};

class hdAvcIfo_EffectInfo {
public:
    static constexpr UInt32 kEntrySize = 160;
    static constexpr UInt32 kWithinScene = 128;
    static constexpr UInt32 kStartAfterRunningEnd = 0xa051001d;
    static constexpr UInt32 kSceneTooShort = 0xa051001e;
    static_assert(sizeof(EffectInfoEntry) <= kEntrySize, "an entry fits its slot");

    bool IsEnabled() const { return mp_buffer != nullptr && m_size != 0; }
    UInt32 Enable(UInt8* buffer, UInt32 size);
    void Disable();
    UInt32 GetEntry(UInt32 index, EffectInfoEntry* entry) const;
    UInt32 SetEntry(UInt32 index, const EffectInfoEntry* entry);
    UInt32 InsertEntry(UInt32 index, const EffectInfoEntry* entry);
    UInt32 GetStillTime(UInt32 playItem, UInt32* still) const;
    UInt32 Normalize();
    void Dump() const;
    UInt32 GetCount() const { return m_count; }

private:
    EffectInfoEntry Load(UInt32 index) const;
    void Store(UInt32 index, const EffectInfoEntry& entry);
    // The consistency rule of the entry against the one at index - 1.
    UInt32 Check(UInt32 index, const EffectInfoEntry& entry) const;

    UInt8* mp_buffer = nullptr;  // not owned
    UInt32 m_size = 0;
    UInt32 m_count = 0;
};
