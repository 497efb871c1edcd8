// The user group table of avi_DscAcsr and the group routines around it: the table loaded
// from the AV index, a user group added as its three kinds' entries, the change lists of a
// content's groups, a content's groups as the index lists them, a burst-shot group's event
// record, and a random number.
#include <cstdlib>
#include <cstring>
#include <new>

#include "avindex/dscapi/avi_dsc_acsr.h"
#include "avindex/sdk/avi_sdk.h"

namespace {

using Api = avi_DscApi;

constexpr uint32_t kUgtRecTable = 21142, kUgtRecLoad = 21100, kUgtRecAdd = 21106, kUgtRecChange = 21074,
                   kUgtRecContent = 21073, kUgtRecEvent = 21111, kUgtRecRandom = 21108;
constexpr uint32_t kUgtMaxGroups = 6;
constexpr uint32_t kUgtListMax = 13;
// The accessor's group record of a content (44 bytes), the folder kind that marks a burst-shot
// group in its kind list, and the table's kinds of a burst-shot group and of any other.
constexpr uint32_t kUgtGroupRecordSize = 44;
constexpr uint32_t kUgtBurstFolderKind = 5;
constexpr uint32_t kUgtBurstKind = 6, kUgtOtherKind = 9;
// The private index's event folders above which a group it does not hold is looked up in
// the AV index itself.
constexpr uint32_t kUgtEventFolderLimit = 5000;

// The user groups' type of a content's type bit: 0 any content (stills and L-mode), 1 MP4
// MPEG-4, 2 MP4 AVC; 3 for a type no user group takes.
uint32_t ugt_type_of(uint32_t typeBit) {
    switch (typeBit) {
    case 0x01:
    case 0x02: return 0;
    case 0x04: return 1;
    case 0x08: return 2;
    default: return 3;
    }
}

}  // namespace

// ---- AviDscUsrGrpTblMgr ---------------------------------------------------------------------------

AviDscUsrGrpTblMgr::~AviDscUsrGrpTblMgr() { Release(); }

void AviDscUsrGrpTblMgr::Release() {
    for (auto& category : m_cache) {
        for (List& list : category) {
            ::operator delete[](list.entryIndex);
            list = List{};
        }
    }
}

uint32_t AviDscUsrGrpTblMgr::Fail(uint32_t site, uint32_t code) {
    const uint32_t values[2] = {site, code};
    CS_AviLog::Log(kUgtRecTable, Api::kLogModule, 0, 2, values);
    return code;
}

bool AviDscUsrGrpTblMgr::Usable(uint32_t category, uint32_t type, uint32_t site, uint32_t* result) {
    if (m_state == 1 && category <= 1 && type <= 2) return true;
    *result = Fail(site, INT_ERCD_INTERNAL);
    return false;
}

uint32_t AviDscUsrGrpTblMgr::Init(uint32_t maxFavorites, uint32_t maxSharemarks) {
    if (m_state != 0) return Fail(__LINE__, INT_ERCD_INTERNAL);
    m_maxEntryIndex = maxFavorites > maxSharemarks ? maxFavorites : maxSharemarks;
    if (m_maxEntryIndex > kUgtMaxGroups) {
        m_state = 2;
        return Fail(__LINE__, INT_ERCD_INTERNAL);
    }
    if (m_maxEntryIndex > 0) {
        for (auto& category : m_cache) {
            for (List& list : category) {
                list.entryIndex = static_cast<uint32_t*>(
                    CS_AviMem::NewArray(size_t(m_maxEntryIndex) * sizeof(uint32_t), "AviDscUsrGrpTblMgr::pEntryIndex"));
                if (list.entryIndex == nullptr) {
                    m_state = 2;
                    Release();
                    return Fail(__LINE__, INT_ERCD_MALLOC);
                }
            }
        }
    }
    m_state = 1;
    return Clear();
}

uint32_t AviDscUsrGrpTblMgr::Clear() {
    uint32_t result = 0;
    if (!Usable(0, 0, __LINE__, &result)) return result;
    for (auto& category : m_cache) {
        for (List& list : category) {
            list.aviCount = 0;
            list.cacheCount = 0;
            if (list.entryIndex != nullptr) std::memset(list.entryIndex, 0, size_t(m_maxEntryIndex) * sizeof(uint32_t));
        }
    }
    return 0;
}

uint32_t AviDscUsrGrpTblMgr::SetAviCount(uint32_t category, uint32_t type, uint32_t count) {
    uint32_t result = 0;
    if (!Usable(category, type, __LINE__, &result)) return result;
    m_cache[category][type].aviCount = count;
    return 0;
}

uint32_t AviDscUsrGrpTblMgr::AddAviCount(uint32_t category, uint32_t type, int32_t delta) {
    uint32_t result = 0;
    if (!Usable(category, type, __LINE__, &result)) return result;
    m_cache[category][type].aviCount += static_cast<uint32_t>(delta);
    return 0;
}

uint32_t AviDscUsrGrpTblMgr::GetAviCount(uint32_t category, uint32_t* count) {
    uint32_t result = 0;
    if (!Usable(category, 0, __LINE__, &result)) return result;
    if (count == nullptr) return Fail(__LINE__, INT_ERCD_INTERNAL);
    const List* lists = m_cache[category];
    uint32_t n = lists[0].aviCount;
    for (int t = 1; t < 3; ++t) n = lists[t].aviCount < n ? lists[t].aviCount : n;
    *count = n;
    return 0;
}

uint32_t AviDscUsrGrpTblMgr::GetGroupCount(uint32_t category, uint32_t* count) {
    uint32_t result = 0;
    if (!Usable(category, 0, __LINE__, &result)) return result;
    if (count == nullptr) return Fail(__LINE__, INT_ERCD_INTERNAL);
    const List* lists = m_cache[category];
    uint32_t n = lists[0].cacheCount;
    for (int t = 1; t < 3; ++t) n = lists[t].cacheCount < n ? lists[t].cacheCount : n;
    *count = n;
    return 0;
}

uint32_t AviDscUsrGrpTblMgr::AppendEntryIndex(uint32_t category, uint32_t type, uint32_t count,
                                              const uint32_t* entries) {
    uint32_t result = 0;
    if (!Usable(category, type, __LINE__, &result)) return result;
    if (entries == nullptr) return Fail(__LINE__, INT_ERCD_INTERNAL);
    if (count == 0) return 0;
    List& list = m_cache[category][type];
    if (count > m_maxEntryIndex - list.cacheCount) return Fail(__LINE__, INT_ERCD_INTERNAL);
    std::memcpy(list.entryIndex + list.cacheCount, entries, size_t(count) * sizeof(uint32_t));
    list.cacheCount += count;
    return 0;
}

uint32_t AviDscUsrGrpTblMgr::GetEntryIndex(uint32_t category, uint32_t type, uint32_t position, uint8_t* held,
                                           uint32_t* entry) {
    uint32_t result = 0;
    if (!Usable(category, type, __LINE__, &result)) return result;
    if (held == nullptr || entry == nullptr || position >= m_maxEntryIndex) return Fail(__LINE__, INT_ERCD_INTERNAL);
    *held = 0;
    *entry = 0;
    const List& list = m_cache[category][type];
    if (position < list.cacheCount) {
        *held = 1;
        *entry = list.entryIndex[position];
    }
    return 0;
}

uint32_t AviDscUsrGrpTblMgr::GetEntryIndexList(uint32_t category, uint32_t start, uint32_t count, uint32_t* entries,
                                               uint32_t* got) {
    uint32_t result = 0;
    if (!Usable(category, 0, __LINE__, &result)) return result;
    if (entries == nullptr || got == nullptr || start >= m_maxEntryIndex) return Fail(__LINE__, INT_ERCD_INTERNAL);
    std::memset(entries, 0, size_t(count) * sizeof(uint32_t));
    *got = 0;
    const List& list = m_cache[category][0];
    if (start >= list.cacheCount) return Fail(__LINE__, INT_ERCD_INTERNAL);
    uint32_t n = list.cacheCount - start < count ? list.cacheCount - start : count;
    std::memcpy(entries, list.entryIndex + start, size_t(n) * sizeof(uint32_t));
    *got = n;
    return 0;
}

bool AviDscUsrGrpTblMgr::Find(uint32_t category, uint32_t type0Entry, uint32_t* position) {
    uint32_t groups = 0;
    if (GetGroupCount(category, &groups) != 0) return false;
    const List& list = m_cache[category][0];
    for (uint32_t i = 0; i < groups; ++i) {
        if (list.entryIndex[i] == type0Entry) {
            *position = i;
            return true;
        }
    }
    return false;
}

uint32_t AviDscUsrGrpTblMgr::FindEntryIndex(uint32_t category, uint32_t type, uint32_t type0Entry, uint32_t* entry) {
    uint32_t result = 0;
    if (!Usable(category, type, __LINE__, &result)) return result;
    uint32_t position = 0;
    if (entry == nullptr || !Find(category, type0Entry, &position)) return Fail(__LINE__, INT_ERCD_INTERNAL);
    *entry = m_cache[category][type].entryIndex[position];
    return 0;
}

uint32_t AviDscUsrGrpTblMgr::RemoveEntryIndex(uint32_t category, uint32_t type0Entry) {
    uint32_t result = 0;
    if (!Usable(category, 0, __LINE__, &result)) return result;
    uint32_t position = 0;
    if (!Find(category, type0Entry, &position)) return Fail(__LINE__, INT_ERCD_INTERNAL);
    for (List& list : m_cache[category]) {
        for (uint32_t i = position; i + 1 < m_maxEntryIndex; ++i) list.entryIndex[i] = list.entryIndex[i + 1];
        list.entryIndex[m_maxEntryIndex - 1] = 0;
        --list.cacheCount;
        // A count the index never reported stays at none.
        if (list.aviCount > 0) --list.aviCount;
    }
    return 0;
}

// ---- the routines of avi_DscAcsr ------------------------------------------------------------------

uint32_t avi_DscAcsr::LoadUsrGrpTbl(uint8_t* missing) {
    if (missing == nullptr) return Err(kUgtRecLoad, __LINE__, INT_ERCD_INVALID_PARAM);
    *missing = 0;
    uint32_t result = 0;
    for (uint32_t kind = 0; kind < 6 && result == 0; ++kind) {
        const uint32_t category = kind / 3, type = kind % 3;
        const uint32_t max = category == 0 ? m_maxFavoriteCount : m_maxSharemarkCount;
        // No format filter (an empty list, which the query still wants); the places come
        // beside the entries.
        const uint32_t noFormats = 0;
        uint32_t count = 0;
        uint32_t r = m_pAviAcsr->GetGroupCollections(kind, &noFormats, 0, 0, 0, 0, &count, nullptr, nullptr);
        if (r == 0) r = m_pUsrGrpTbl->SetAviCount(category, type, count);
        uint32_t entries[kUgtMaxGroups] = {}, places[kUgtMaxGroups] = {};
        uint32_t got = 0;
        if (r == 0) r = m_pAviAcsr->GetGroupCollections(kind, &noFormats, 0, 0, max, 0, &got, entries, places);
        if (r == 0 && got > max) r = INT_ERCD_INTERNAL;  // more than were asked for
        if (r == 0) r = m_pUsrGrpTbl->AppendEntryIndex(category, type, got, entries);
        if (r != 0) result = Err(kUgtRecLoad, __LINE__, r);
    }
    uint32_t favorites = 0, sharemarks = 0;
    m_pUsrGrpTbl->GetGroupCount(0, &favorites);
    m_pUsrGrpTbl->GetGroupCount(1, &sharemarks);
    if (favorites < m_maxFavoriteCount || sharemarks < m_maxSharemarkCount) *missing = 1;
    return result;
}

uint32_t avi_DscAcsr::AddUsrGrp(uint32_t grpCategory, const MPR::Avi_ContentTimeInfo* times, uint32_t* type0Entry) {
    if ((grpCategory != 2 && grpCategory != 3) || times == nullptr || type0Entry == nullptr)
        return Err(kUgtRecAdd, __LINE__, INT_ERCD_INVALID_PARAM);
    const uint32_t category = grpCategory - 2;
    CS_AviDateTime dateTimes[2] = {};
    AviDscConv::CopyContentTimeInfo(*times, dateTimes);
    uint32_t position = 0;
    uint32_t r = m_pUsrGrpTbl->GetGroupCount(category, &position);
    if (r != 0) return Err(kUgtRecAdd, __LINE__, r);
    for (uint32_t type = 0; type < 3; ++type) {
        uint8_t held = 0;
        uint32_t entry = 0, kind = 0;
        r = m_pUsrGrpTbl->GetEntryIndex(category, type, position, &held, &entry);  // a full table fails here
        if (r == 0) r = AviDscConv::ConvUsrGrpKind(category, type, &kind);
        // The accessor keeps a user group of a kind as a collection folder under the group
        // folder of that code, with the group's two date-times.
        if (r == 0 && held != 0) {
            r = m_pAviAcsr->UpdateCollectionFolderTimes(kind, entry, &dateTimes[0], &dateTimes[1]);
        } else if (r == 0) {
            r = m_pAviAcsr->CreateCollectionFolder(kind, &dateTimes[0], &dateTimes[1], &entry);
            if (r == 0) r = m_pUsrGrpTbl->AppendEntryIndex(category, type, 1, &entry);
            if (r == 0) r = m_pUsrGrpTbl->AddAviCount(category, type, 1);
        }
        if (r != 0) return Err(kUgtRecAdd, __LINE__, r);
    }
    uint32_t got = 0;
    r = m_pUsrGrpTbl->GetEntryIndexList(category, position, 1, type0Entry, &got);
    return r != 0 ? Err(kUgtRecAdd, __LINE__, r) : 0;
}

uint32_t avi_DscAcsr::MakeGrpChangeList(const AviDscGrpRequest& request, uint32_t currentCount,
                                        const AviDscGrpRecord* current, uint32_t* leaveCount,
                                        AviDscGrpRecord leave[13], uint32_t* joinCount, AviDscGrpRecord join[13]) {
    if (leaveCount == nullptr || joinCount == nullptr || leave == nullptr || join == nullptr ||
        (currentCount != 0 && current == nullptr))
        return Err(kUgtRecChange, __LINE__, INT_ERCD_INVALID_PARAM);
    *leaveCount = 0;
    *joinCount = 0;
    const uint32_t type = ugt_type_of(request.typeBit);
    if (type > 2) return Err(kUgtRecChange, __LINE__, INT_ERCD_INVALID_PARAM);
    uint32_t groups[2] = {};
    uint32_t r = m_pUsrGrpTbl->GetGroupCount(0, &groups[0]);
    if (r == 0) r = m_pUsrGrpTbl->GetGroupCount(1, &groups[1]);
    if (r != 0) return Err(kUgtRecChange, __LINE__, r);
    uint32_t held[2] = {};  // the current favourite and share-mark sets
    uint32_t currentBurst = 0;
    for (uint32_t i = 0; i < currentCount; ++i) {
        const AviDscGrpRecord& g = current[i];
        if (g.kind <= 5) {
            const uint32_t category = g.kind / 3;
            if (g.number - 1 < groups[category]) held[category] |= 1u << (g.number - 1);
        } else if (g.kind <= 8) {
            currentBurst = g.entryIndex;
        } else {
            return Err(kUgtRecChange, __LINE__, INT_ERCD_INTERNAL);
        }
    }
    const uint32_t asked[2] = {request.favoriteBits, request.sharemarkBits};
    const uint32_t maxima[2] = {m_maxFavoriteCount, m_maxSharemarkCount};
    for (uint32_t category = 0; category < 2; ++category) {
        uint32_t error = 0;
        for (uint32_t k = 0; k < maxima[category]; ++k) {
            const bool in = (held[category] >> k & 1u) != 0, want = (asked[category] >> k & 1u) != 0;
            if (want && k >= groups[category]) return Err(kUgtRecChange, __LINE__, INT_ERCD_INVALID_PARAM);
            if (in == want) continue;
            AviDscGrpRecord* list = in ? leave : join;
            uint32_t* n = in ? leaveCount : joinCount;
            if (*n >= kUgtListMax) continue;
            uint8_t isHeld = 0;
            uint32_t entry = 0;
            r = m_pUsrGrpTbl->GetEntryIndex(category, type, k, &isHeld, &entry);
            if (r != 0 || isHeld == 0) {
                error = Err(kUgtRecChange, __LINE__, INT_ERCD_INTERNAL);
                continue;
            }
            list[(*n)++] = AviDscGrpRecord{3 * category + type, 1, k + 1, entry};
        }
        if (error != 0) return error;
    }
    if (request.burstGroupId != currentBurst) {
        if (currentBurst != 0 && *leaveCount < kUgtListMax)
            leave[(*leaveCount)++] = AviDscGrpRecord{6 + type, 0, 0, currentBurst};
        if (request.burstGroupId != 0 && *joinCount < kUgtListMax)
            join[(*joinCount)++] = AviDscGrpRecord{6 + type, 0, 0, request.burstGroupId};
    }
    return 0;
}

// A content's group as the accessor lists it (its 44-byte group record) in the table's form:
// a group the user group table holds is that group (its kind and number), a group whose
// folder-kind list holds 5 the content's burst-shot group (kind 6, its id); any other is none
// of these (kind 9, dropped).
AviDscGrpRecord avi_DscAcsr::ConvContentGroup(const uint8_t* record) {
    avi_GroupRecord g;
    std::memcpy(&g, record, sizeof g);
    for (uint32_t category = 0; category < 2; ++category) {
        uint32_t groups = 0;
        if (m_pUsrGrpTbl->GetGroupCount(category, &groups) != 0) continue;
        for (uint32_t type = 0; type < 3; ++type) {
            for (uint32_t position = 0; position < groups; ++position) {
                uint8_t held = 0;
                uint32_t entry = 0;
                if (m_pUsrGrpTbl->GetEntryIndex(category, type, position, &held, &entry) == 0 && held != 0 &&
                    entry == g.group)
                    return AviDscGrpRecord{3 * category + type, 1, position + 1, entry};
            }
        }
    }
    const uint32_t kinds = g.valueCount < 7 ? g.valueCount : 7;
    for (uint32_t i = 0; i < kinds; ++i)
        if (g.values[i] == kUgtBurstFolderKind) return AviDscGrpRecord{kUgtBurstKind, 0, 0, g.group};
    return AviDscGrpRecord{kUgtOtherKind, 0, 0, g.group};
}

uint32_t avi_DscAcsr::GetContentGrpList(uint32_t contentId, uint32_t* count, AviDscGrpRecord records[13],
                                        uint32_t* burstGroupId) {
    if (count == nullptr || records == nullptr || burstGroupId == nullptr)
        return Err(kUgtRecContent, __LINE__, INT_ERCD_INVALID_PARAM);
    *count = 0;
    *burstGroupId = 0;
    uint32_t total = 0;
    uint32_t r = m_pAviAcsr->GetContentGroupCount(contentId, &total);
    if (r != 0) return Err(kUgtRecContent, __LINE__, r);
    static_assert(sizeof(avi_GroupRecord) == kUgtGroupRecordSize, "the accessor's group record");
    uint8_t block[kUgtListMax * kUgtGroupRecordSize];
    for (uint32_t start = 0; start < total;) {
        const uint32_t n = total - start < kUgtListMax ? total - start : kUgtListMax;
        r = m_pAviAcsr->GetContentGroups(contentId, start, n, block);
        if (r != 0) return Err(kUgtRecContent, __LINE__, r);
        for (uint32_t i = 0; i < n; ++i) {
            const AviDscGrpRecord g = ConvContentGroup(block + i * kUgtGroupRecordSize);
            bool keep = false;
            if (g.kind <= 2) keep = g.number <= m_maxFavoriteCount;
            else if (g.kind <= 5) keep = g.number <= m_maxSharemarkCount;
            else if (g.kind <= 8) {
                *burstGroupId = g.entryIndex;
                keep = true;
            }
            if (!keep) continue;
            records[(*count)++] = g;
            if (*count == kUgtListMax) return 0;
        }
        start += n;
    }
    return 0;
}

uint32_t avi_DscAcsr::FindEventRecord(uint32_t burstGroupId, uint32_t capacity, uint32_t* creationTime,
                                      uint32_t* entries, uint8_t* found) {
    if (creationTime == nullptr || entries == nullptr || found == nullptr)
        return Err(kUgtRecEvent, __LINE__, INT_ERCD_INVALID_PARAM);
    *found = 0;
    *creationTime = 0;
    if (capacity <= 2) return Err(kUgtRecEvent, __LINE__, INT_ERCD_INTERNAL);
    entries[0] = entries[1] = entries[2] = 0;
    uint32_t state = 0;
    if (m_pDcfPrvFileAcsr == nullptr) return Err(kUgtRecEvent, __LINE__, INT_ERCD_SEQUENCE);
    uint32_t r = m_pDcfPrvFileAcsr->GetState(&state);
    if (r != 0) return Err(kUgtRecEvent, __LINE__, r);
    if (state == 3) {
        // A private file to be rebuilt is rebuilt from the AV index first (its state tells).
        if (m_scanMedium) return Err(kUgtRecEvent, __LINE__, INT_ERCD_INTERNAL);
        RebuildDcfPrvFile();
    }
    uint32_t rows = 0, eventFolders = 0;
    r = m_pDcfPrvFileAcsr->GetCategoryCounts(&rows, &eventFolders);
    if (r != 0) return Err(kUgtRecEvent, __LINE__, r);
    PrvCategoryRow row{};
    r = m_pDcfPrvFileAcsr->GetCategoryRow(burstGroupId, found, &row);
    if (r != 0) return Err(kUgtRecEvent, __LINE__, r);
    if (*found != 0) {
        *creationTime = row.key;
        std::memcpy(entries, row.member, sizeof row.member);
        return 0;
    }
    // The private index keeps the first event folders only: past them the group is looked
    // up in the AV index (whose event folders a register of the medium's folders has not).
    if (eventFolders > kUgtEventFolderLimit) {
        if (m_scanMedium) return Err(kUgtRecEvent, __LINE__, INT_ERCD_INTERNAL);
        r = GetEventRecordFromAvi(burstGroupId, capacity, creationTime, entries, found);
        if (r != 0) return Err(kUgtRecEvent, __LINE__, r);
    }
    return 0;
}

uint32_t avi_DscAcsr::MakeRandomNumber(uint32_t* number) {
    if (number == nullptr) return Err(kUgtRecRandom, __LINE__, INT_ERCD_INVALID_PARAM);
    uint32_t seconds = 0, microseconds = 0;
    if (CS_AviTime::ReadTimeOfDay(&seconds, &microseconds) != 0) return Err(kUgtRecRandom, __LINE__, INT_ERCD_INTERNAL);
    std::srand(seconds + microseconds);
    uint32_t n = static_cast<uint32_t>(std::rand()) + 1u;
    *number = n != 0 ? n : 1;
    return 0;
}
