// avi_DscAcsr: the burst-shot groups of a medium kept on its AV index files. A burst-shot
// group is an open group of the index's group folder (type code 7); its members are the
// index's group members, its representative the content its ordered list holds, else its
// first member. The private DCF file beside the index marks each member as grouped and the
// representative also as representative; a membership change keeps both in step.
#include <cstring>
#include <memory>
#include <new>

#include "avindex/dscapi/avi_dsc_acsr.h"
#include "avindex/sdk/avi_sdk.h"

namespace {

using Api = avi_DscApi;

constexpr uint32_t kGrRecMembers = 21102, kGrRecGroups = 21101, kGrRecSetAttributes = 20591;
// The accessor's kinds of the still-camera types, with their type bits in the same order.
constexpr uint32_t kGrKinds[4] = {0, 3, 4, 5};
constexpr uint32_t kGrTypeBits[4] = {0x01, 0x02, 0x04, 0x08};
// How a burst-shot group stands in the accessor's queries: folder kind 5, no slot (category
// 5), no extra number (flag word 2).
constexpr uint32_t kGrBurstFolderKind = 5, kGrNoSlot = 5, kGrNoExtra = 2;

avi_GroupDesc dsc_gr_burst_record(uint32_t group) {
    avi_GroupDesc d{};
    d.codes[0] = kGrBurstFolderKind;
    d.codeCount = 1;
    d.slotType = kGrNoSlot;
    d.extraNumber = kGrNoExtra;
    d.groupEntry = group;
    return d;
}

}  // namespace

// The index's contents of the still-camera kinds (DCF, L-mode and the two MP4 kinds).
uint32_t avi_DscAcsr::IndexStillCameraCount(uint64_t* total) {
    *total = 0;
    for (uint32_t kind : kGrKinds) {
        uint32_t n = 0;
        const uint32_t r = m_pAviAcsr->GetContentCount(kind, &n);
        if (r != 0) return r;
        *total += n;
    }
    return 0;
}

// Over the content limit the private file holds a window of the index's contents: the last
// content of each type in it bounds the members and groups a list may show.
uint32_t avi_DscAcsr::IndexBurstShotLimits(avi_GroupFilter filters[4], uint32_t* filterCount, bool* over) {
    *filterCount = 0;
    *over = false;
    uint32_t state = 0;
    uint32_t r = m_pDcfPrvFileAcsr->GetState(&state);
    if (r == 0 && state == 3) r = RebuildDcfPrvFile();
    uint64_t total = 0;
    if (r == 0) r = IndexStillCameraCount(&total);
    if (r != 0) return r;
    *over = total > m_maxContentCount;
    if (!*over) return 0;
    PrvTypeInfo held[5] = {};
    uint32_t heldCount = 0;
    r = m_pDcfPrvFileAcsr->GetTypeInfoList(0x0F, 5, &heldCount, held);
    if (r != 0) return r;
    for (uint32_t i = 0; i < heldCount && i < 5; ++i) {
        uint32_t k = 0;
        while (k < 4 && kGrTypeBits[k] != held[i].typeBit) ++k;
        if (k == 4) return INT_ERCD_INTERNAL;
        AviDscPrvLastContent last{};
        std::memcpy(reinterpret_cast<uint8_t*>(&last) + sizeof last.typeBit, held[i].info, sizeof held[i].info);
        if (last.entryId[0] == 0 || last.entryId[1] == 0 || *filterCount == 4) continue;
        filters[(*filterCount)++] = avi_GroupFilter{kGrKinds[k], last.entryId[0], last.entryId[1]};
    }
    return 0;
}

uint32_t avi_DscAcsr::IndexBurstShotGrpContentList(uint32_t burstShotGrpId, uint32_t start, uint32_t maxCount,
                                                   uint32_t* count, uint32_t* ids) {
    *count = 0;
    avi_GroupFilter filters[4] = {};
    uint32_t filterCount = 0;
    bool over = false;
    uint32_t r = IndexBurstShotLimits(filters, &filterCount, &over);
    if (r != 0) return Err(kGrRecMembers, __LINE__, r);
    const uint32_t kinds[1] = {kGrBurstFolderKind};
    avi_GroupMemberQuery query{kinds,   1,           kGrNoSlot, kGrNoExtra,         burstShotGrpId, filters,
                               filterCount, start, maxCount, uint8_t(over ? 1 : 0)};
    if (ids != nullptr || maxCount != 0) {
        r = m_pAviAcsr->SearchGroupMembers(&query, count, ids);
        return r != 0 ? Err(kGrRecMembers, __LINE__, r) : 0;
    }
    // Only their number: the members the window shows are at most the content limit.
    const uint32_t capacity = m_maxContentCount != 0 ? m_maxContentCount : 1;
    std::unique_ptr<uint32_t[]> members(new (std::nothrow) uint32_t[capacity]);
    if (members == nullptr) return Err(kGrRecMembers, __LINE__, INT_ERCD_MALLOC);
    query.capacity = capacity;
    r = m_pAviAcsr->SearchGroupMembers(&query, count, members.get());
    return r != 0 ? Err(kGrRecMembers, __LINE__, r) : 0;
}

uint32_t avi_DscAcsr::IndexBurstShotGrpList(uint32_t start, uint32_t maxCount, uint32_t* count, uint32_t* ids) {
    *count = 0;
    avi_GroupFilter filters[4] = {};
    uint32_t filterCount = 0;
    bool over = false;
    uint32_t r = IndexBurstShotLimits(filters, &filterCount, &over);
    if (r != 0) return Err(kGrRecGroups, __LINE__, r);
    if (ids == nullptr || maxCount == 0) return 0;
    r = m_pAviAcsr->SearchGroups(filters, filterCount, start, maxCount, ids, count);
    return r != 0 ? Err(kGrRecGroups, __LINE__, r) : 0;
}

// One content's burst-shot membership and representative flag changed as its record asks.
uint32_t avi_DscAcsr::IndexSetBurstShotMembership(uint32_t state, uint32_t contentId,
                                                  const MPR::DscContentAttrib& attrib) {
    const uint32_t wanted = attrib.burstShotInfo.burstShotGrpId;
    const bool representative = attrib.burstShotInfo.isRepresentative != 0;
    // The content's current burst-shot group (none when the private file says it is in none).
    uint32_t current = 0;
    uint8_t grouped = 1, flagged = 0, found = 0;
    uint32_t r = state == 2 ? m_pDcfPrvFileAcsr->GetBurstFlags(contentId, &grouped, &flagged, &found) : 0;
    if (r != 0) return r;
    if (grouped != 0) {
        uint32_t n = 0;
        AviDscGrpRecord records[13];
        if ((r = GetContentGrpList(contentId, &n, records, &current)) != 0) return r;
    }
    const bool leaves = current != wanted && current != 0;
    const bool joins = current != wanted && wanted != 0;
    // The group it leaves keeps members (and needs a representative) unless it was the last.
    uint32_t oldGroup = 0;
    if (state == 2 && leaves) {
        uint32_t members = 0;
        if ((r = GetBurstShotGrpContentList(current, 0, 0, &members, nullptr)) != 0) return r;
        oldGroup = members != 1 ? current : 0;
    }
    const avi_GroupDesc leave = dsc_gr_burst_record(current), join = dsc_gr_burst_record(wanted);
    r = m_pAviAcsr->SetContentAttributes(contentId, leaves ? 1 : 0, &leave, joins ? 1 : 0, &join);
    if (r != 0) return r;
    // The representative held explicitly in the group's ordered list.
    uint32_t chosen = 0;
    if (wanted != 0) {
        uint8_t is = 0, explicitly = 0;
        if ((r = m_pAviAcsr->CheckGroupMember(wanted, contentId, &is, &explicitly)) != 0) return r;
        if (!representative && explicitly != 0) {
            r = m_pAviAcsr->UpdateGroupEntry(wanted);
            if (r == 0) r = m_pAviAcsr->RemoveGroupMember(wanted, contentId);
        } else if (representative && explicitly == 0) {
            uint8_t has = 0;
            r = m_pAviAcsr->UpdateGroupEntry(wanted);
            if (r == 0) r = m_pAviAcsr->GetGroupState(wanted, &has, &chosen);
            if (has == 0) chosen = 0;
            if (r == 0) r = m_pAviAcsr->AddGroupMember(wanted, contentId);
        }
        if (r != 0) return r;
    }
    if (state != 2) return 0;
    // The private file's flags: the group left marks its representative, the one the index
    // names (its first member when its list holds none), which may be new when the content
    // represented it; then the content's own, and the one it takes over from.
    if (oldGroup != 0) {
        uint8_t has = 0;
        uint32_t key = 0, n = 0;
        r = m_pAviAcsr->GetGroupState(oldGroup, &has, &key);
        if (r == 0 && has == 0) r = GetBurstShotGrpContentList(oldGroup, 0, 1, &n, &key);
        if (r == 0 && (has != 0 || n != 0)) r = m_pDcfPrvFileAcsr->SetBurstFlags(key, 1, 1, &found);
        if (r != 0) return r;
    }
    if (wanted == 0) return m_pDcfPrvFileAcsr->SetBurstFlags(contentId, 0, 0, &found);
    if (chosen == 0) {
        uint32_t n = 0;
        if ((r = GetBurstShotGrpContentList(wanted, 0, 1, &n, &chosen)) != 0) return r;
    }
    if (!representative) return m_pDcfPrvFileAcsr->SetBurstFlags(contentId, 1, chosen == contentId ? 1 : 0, &found);
    r = m_pDcfPrvFileAcsr->SetBurstFlags(contentId, 1, 1, &found);
    if (r == 0 && chosen != 0 && chosen != contentId) r = m_pDcfPrvFileAcsr->SetBurstFlags(chosen, 1, 0, &found);
    return r;
}

uint32_t avi_DscAcsr::SetContentsAttributeList(uint32_t count, const uint32_t* ids,
                                               const MPR::DscContentAttrib* attribs) {
    uint32_t result = 0;
    // The register of a medium scanned from its folders keeps no burst-shot groups.
    if (m_scanMedium) return Err(kGrRecSetAttributes, __LINE__, Api::ER_INTERNAL);
    if (!IndexChangeStart(kGrRecSetAttributes, &result)) return result;
    uint32_t state = 0;
    uint32_t r = m_pDcfPrvFileAcsr->GetState(&state);
    if (r == 0) r = IndexUpdateBracket(kGrRecSetAttributes);
    for (uint32_t i = 0; r == 0 && i < count; ++i) r = IndexSetBurstShotMembership(state, ids[i], attribs[i]);
    return r != 0 ? IndexChangeFail(kGrRecSetAttributes, __LINE__, ConvertErrCd(0, r)) : Api::ER_OK;
}
