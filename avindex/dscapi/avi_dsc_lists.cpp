// avi_DscAcsr: the counts, lists and durations of the medium's AV index. The still-camera
// counts by type read the index's own counters per content kind; the movie side (the AVCHD
// database's AV-index sequence) asks by content kind and by positions {date group, content}
// in the accessor's date order, and the medium information (GRecInfo) gives the AVCHD figures
// without reading the index file.
#include <algorithm>
#include <cstring>
#include <iterator>
#include <vector>

#include "avindex/dscapi/avi_dsc_acsr.h"
#include "avindex/sdk/avi_sdk.h"

namespace {

using Api = avi_DscApi;

// The error records of the operations (the input record's code + 1).
constexpr uint32_t kLsRecRemain = 20852, kLsRecFolderCount = 20848, kLsRecContentCount = 20844,
                   kLsRecCountList = 20815, kLsRecDurationList = 20811, kLsRecFirstTime = 20807,
                   kLsRecDurationTime = 20803, kLsRecDateDuration = 20799, kLsRecDateCount = 20795,
                   kLsRecDuration = 20791, kLsRecByType = 20623, kLsRecGrpCount = 20648, kLsRecGrpList = 20652;

// The words of the accessor's query record (the medium information's GRecInfo as words):
// the AVCHD contents, the AVCHD date groups and the AVCHD contents of the play list.
constexpr size_t kLsQueryWords = 18, kLsAvcHdContents = 0, kLsAvcHdDates = 6, kLsAvcHdPlayList = 12;
// An AVCHD medium holds 3,999 contents at most.
constexpr uint64_t kLsAvcHdLimit = 4000;
constexpr uint32_t kLsAll = 0xFFFFFFFF;
// The movie side's lists are the accessor's date list; a date group's durations are summed
// ten contents a call.
constexpr uint32_t kLsDateList = 0;
constexpr uint32_t kLsDurationBlock = 10;
constexpr uint64_t kLsTicksPerMs = 90;

// The type bits in their order with the accessor's kind of each.
struct LsTypeKind {
    uint32_t bit;
    uint32_t kind;
};
constexpr LsTypeKind kLsTypeKinds[5] = {{0x01, 0}, {0x02, 3}, {0x04, 4}, {0x08, 5}, {0x10, 2}};

// The content kinds of a group's folders that the type bits ask for, as lanes of the kind
// alone (the AVCHD bit is no kind of a group's folders): their number.
uint32_t ls_group_kinds(uint32_t typeCombi, avi_LaneRecord lanes[4]) {
    uint32_t n = 0;
    for (const LsTypeKind& t : kLsTypeKinds)
        if (t.bit != 0x10 && (typeCombi & t.bit) != 0) lanes[n++].words[0] = t.kind;
    return n;
}

}  // namespace

// ---- the shared steps --------------------------------------------------------------------------

bool avi_DscAcsr::MovieQueryStart(uint32_t recordCode, uint32_t site, bool readIndex, uint32_t kind,
                                  const MPR::EntryId* entryId, CS_AviEntryPos* at, uint32_t* result) {
    if (!Ready(recordCode, site, result)) return false;
    if (m_scanMedium) {
        // The register of the medium's folders keeps no movie-side information.
        *result = Err(recordCode, site, Api::ER_INTERNAL);
        return false;
    }
    m_pIdCache->ResetKey();
    if (readIndex) {
        uint32_t word = 0;
        const uint32_t r = m_pAviAcsr->ReadAVIndexFile(0, &word);
        if (r != 0) {
            *result = Err(recordCode, site, ConvertErrCd(0, r));
            return false;
        }
    }
    if (kind > 2) {
        *result = Err(recordCode, site, Api::ER_INTERNAL);
        return false;
    }
    if (entryId != nullptr) {
        if (entryId->entryType != 0) {
            *result = Err(recordCode, site, Api::ER_BADARG);
            return false;
        }
        *at = CS_AviEntryPos{entryId->groupId, entryId->contentId};
    }
    return true;
}

// The figures come from the flash information's copy, not from the index file, with the
// recordings of the kind in progress counted before the arguments are judged.
uint32_t avi_DscAcsr::GRecQuery(uint32_t recordCode, uint32_t which, uint32_t kind, uint32_t category,
                                uint32_t* count) {
    uint32_t result = 0;
    if (!MovieQueryStart(recordCode, __LINE__, false, 2, nullptr, nullptr, &result)) return result;
    uint8_t present = 0;
    uint32_t record[kLsQueryWords] = {};
    const uint32_t r = m_pAviAcsr->GetQueryInfo(&present, record);
    if (r != 0) return Err(recordCode, __LINE__, ConvertErrCd(0, r));
    if (present == 0) {
        *count = 0;
        return Api::ER_INTERNAL;
    }
    const uint32_t recording = which != 2 ? m_pAviStatus->GetRecCount(kind) : 0;
    // The content count also answers the play-list category (1), as the AVCHD database's
    // sequence asks it for that category's chapters: the play list's contents, which no
    // recording joins while it runs.
    if (which == 0 && category == 1 && kind == 2) {
        *count = record[kLsAvcHdPlayList];
        return Api::ER_OK;
    }
    if (category != 0 || kind != 2) return Err(recordCode, __LINE__, Api::ER_BADARG);
    // Added in 64 bits: a damaged count near 2^32 must not wrap the sum below the limit.
    const uint64_t held = uint64_t{record[kLsAvcHdContents]} + recording;
    switch (which) {
    case 0: *count = static_cast<uint32_t>(held); break;
    case 1: *count = held < kLsAvcHdLimit ? static_cast<uint32_t>(kLsAvcHdLimit - 1 - held) : 0; break;
    default: *count = record[kLsAvcHdDates]; break;
    }
    return Api::ER_OK;
}

// ---- the medium information's AVCHD figures ------------------------------------------------------

uint32_t avi_DscAcsr::GetContentCount(uint32_t kind, uint32_t category, uint32_t* count) {
    return GRecQuery(kLsRecContentCount, 0, kind, category, count);
}

uint32_t avi_DscAcsr::GetRemainContentCount(uint32_t kind, uint32_t category, uint32_t* count) {
    return GRecQuery(kLsRecRemain, 1, kind, category, count);
}

uint32_t avi_DscAcsr::GetFolderCount(uint32_t kind, uint32_t category, uint32_t* count) {
    return GRecQuery(kLsRecFolderCount, 2, kind, category, count);
}

// ---- the date groups -------------------------------------------------------------------------------

uint32_t avi_DscAcsr::GetDateContentCount(uint32_t kind, uint32_t datePosition, uint32_t* count) {
    uint32_t result = 0;
    if (!MovieQueryStart(kLsRecDateCount, __LINE__, true, kind, nullptr, nullptr, &result)) return result;
    const uint32_t r = m_pAviAcsr->GetDateContentsCount(kind, datePosition, count);
    return r != 0 ? Err(kLsRecDateCount, __LINE__, ConvertErrCd(0, r)) : Api::ER_OK;
}

uint32_t avi_DscAcsr::GetDateContentsCountList(uint32_t kind, uint32_t startDate, uint32_t maxCount,
                                               uint32_t* counts, uint32_t* returned) {
    uint32_t result = 0;
    if (!MovieQueryStart(kLsRecCountList, __LINE__, true, kind, nullptr, nullptr, &result)) return result;
    const uint32_t r = m_pAviAcsr->GetDateContentsCountList(kind, startDate, maxCount, counts, returned);
    return r != 0 ? Err(kLsRecCountList, __LINE__, ConvertErrCd(0, r)) : Api::ER_OK;
}

uint32_t avi_DscAcsr::GetDateFirstCreationTime(uint32_t kind, uint32_t datePosition, MPR::ContentTime* created) {
    uint32_t result = 0;
    if (!MovieQueryStart(kLsRecFirstTime, __LINE__, true, kind, nullptr, nullptr, &result)) return result;
    CS_AviDateTime first{};
    const uint32_t r = m_pAviAcsr->GetDateFirstCreationTime(kind, datePosition, &first);
    if (r != 0) return Err(kLsRecFirstTime, __LINE__, ConvertErrCd(0, r));
    AviDscConv::CopyDateTimeRecord(first, created);
    return Api::ER_OK;
}

uint32_t avi_DscAcsr::GetDateDurationTime(uint32_t kind, uint32_t datePosition, uint32_t start, uint32_t count,
                                          uint32_t* duration, uint32_t* counted) {
    uint32_t result = 0;
    if (!MovieQueryStart(kLsRecDateDuration, __LINE__, true, kind, nullptr, nullptr, &result)) return result;
    const uint32_t r =
        m_pAviAcsr->GetDateDurationTime(kind, kLsDateList, datePosition, start, count, duration, counted);
    return r != 0 ? Err(kLsRecDateDuration, __LINE__, ConvertErrCd(0, r)) : Api::ER_OK;
}

// ---- durations -------------------------------------------------------------------------------------

uint32_t avi_DscAcsr::GetContentDuration(uint32_t kind, const MPR::EntryId* entryId, uint8_t withKind,
                                         uint32_t* durationKind, uint32_t* duration) {
    uint32_t result = 0;
    CS_AviEntryPos at{};
    if (!MovieQueryStart(kLsRecDuration, __LINE__, true, kind, entryId, &at, &result)) return result;
    uint32_t state = 0;
    const uint32_t r = m_pAviAcsr->GetContentDuration(kind, kLsDateList, &at, withKind != 0 ? 1 : 0, &state, duration);
    if (r != 0) return Err(kLsRecDuration, __LINE__, ConvertErrCd(0, r));
    if (withKind != 0) {
        if (state > 2) return Err(kLsRecDuration, __LINE__, Api::ER_INTERNAL);
        *durationKind = state;
    }
    return Api::ER_OK;
}

uint32_t avi_DscAcsr::GetContentDurationList(uint32_t kind, const MPR::EntryId* entryId, uint32_t maxCount,
                                             uint32_t* durations, uint32_t* returned) {
    uint32_t result = 0;
    if (!MovieQueryStart(kLsRecDurationList, __LINE__, true, kind, nullptr, nullptr, &result)) return result;
    // This list takes its entry id's positions whatever its category.
    const CS_AviEntryPos at{entryId->groupId, entryId->contentId};
    const uint32_t r = m_pAviAcsr->GetContentDurationList(kind, &at, maxCount, durations, returned);
    return r != 0 ? Err(kLsRecDurationList, __LINE__, ConvertErrCd(0, r)) : Api::ER_OK;
}

uint32_t avi_DscAcsr::GetDurationTime(uint32_t kind, const MPR::EntryId* entryId, uint8_t withKind,
                                      uint32_t* durationKind, uint64_t* playbackTime) {
    if (durationKind != nullptr) *durationKind = 0;
    *playbackTime = 0;
    uint32_t result = 0;
    CS_AviEntryPos at{};
    if (!MovieQueryStart(kLsRecDurationTime, __LINE__, false, kind, entryId, &at, &result)) return result;
    // The whole medium: the caller adds the date groups itself.
    if (at.listNo == kLsAll) return Api::ER_INTERNAL;
    if (at.contentNo != kLsAll) {
        uint32_t state = 0, ms = 0;
        const uint32_t r = m_pAviAcsr->GetContentDuration(kind, kLsDateList, &at, withKind != 0 ? 1 : 0, &state, &ms);
        if (r != 0) return Err(kLsRecDurationTime, __LINE__, ConvertErrCd(0, r));
        if (withKind != 0) {
            if (state > 2) return Err(kLsRecDurationTime, __LINE__, Api::ER_INTERNAL);
            *durationKind = state;
        }
        *playbackTime = uint64_t{ms} * kLsTicksPerMs;
        return Api::ER_OK;
    }
    uint32_t contents = 0;
    uint32_t r = m_pAviAcsr->GetDateContentsCount(kind, at.listNo, &contents);
    if (r != 0) return Err(kLsRecDurationTime, __LINE__, ConvertErrCd(0, r));
    uint64_t sum = 0;
    uint32_t position = 1, processed = 0;
    while (processed < contents) {
        uint32_t ms = 0, counted = 0;
        r = m_pAviAcsr->GetDateDurationTime(kind, kLsDateList, at.listNo, position, kLsDurationBlock, &ms, &counted);
        if (r != 0) return Err(kLsRecDurationTime, __LINE__, ConvertErrCd(0, r));
        // A block that sums nothing would never reach the group's end.
        if (counted == 0) return Err(kLsRecDurationTime, __LINE__, Api::ER_INTERNAL);
        if (sum + ms < sum) {
            *playbackTime = UINT64_MAX;
            return Api::ER_OK;
        }
        sum += ms;
        position += counted;
        processed += counted;
    }
    *playbackTime = sum > UINT64_MAX / kLsTicksPerMs ? UINT64_MAX : sum * kLsTicksPerMs;
    return Api::ER_OK;
}

// ---- the still-camera counts by type -----------------------------------------------------------------

uint32_t avi_DscAcsr::GetContentsCountByTypeCombi(uint32_t typeCombi, uint32_t* count) {
    *count = 0;
    for (const LsTypeKind& t : kLsTypeKinds) {
        if ((typeCombi & t.bit) == 0) continue;
        uint32_t n = 0;
        const uint32_t r = m_pAviAcsr->GetContentCount(t.kind, &n);
        if (r != 0) return Err(kLsRecByType, __LINE__, r);
        *count += n;
    }
    return 0;
}

uint32_t avi_DscAcsr::IsDirectListQuery(uint32_t grpCategory, uint32_t typeCombi, uint32_t sysGroupBit,
                                        uint8_t filtering, bool* direct) {
    *direct = false;
    uint32_t total = 0;
    const uint32_t r = GetContentsCountByTypeCombi(0x1F, &total);
    if (r != 0) return ConvertErrCd(0, r);
    *direct = m_maxContentCount >= total && grpCategory >= 2 && grpCategory <= 4 &&
              ((typeCombi & 0x01) != 0) == ((typeCombi & 0x02) != 0) && sysGroupBit == 0 && filtering == 0;
    return Api::ER_OK;
}

uint32_t avi_DscAcsr::GetGrpFolders(uint32_t recordCode, uint32_t grpCategory, uint32_t folderId, uint32_t kinds[3],
                                    uint32_t entries[3], uint32_t* folders) {
    *folders = 0;
    uint32_t r = 0;
    if (grpCategory == 4) {
        static constexpr uint32_t kEventKinds[3] = {6, 8, 7};
        uint32_t created = 0;
        uint8_t found = 0, fromPrivateFile = 0;
        if ((r = GetEventRecord(folderId, 3, &created, entries, &found, &fromPrivateFile)) != 0)
            return Err(recordCode, __LINE__, ConvertErrCd(0, r));
        if (found == 0) return Err(recordCode, __LINE__, Api::ER_BADARG);
        std::copy(std::begin(kEventKinds), std::end(kEventKinds), kinds);
    } else {
        const uint32_t row = grpCategory - 2;
        if (folderId == 0) return Err(recordCode, __LINE__, Api::ER_BADARG);
        for (uint32_t column = 0; column < 3; ++column) {
            uint8_t held = 0;
            kinds[column] = 3 * row + column;
            if ((r = m_pUsrGrpTbl->GetEntryIndex(row, column, folderId - 1, &held, &entries[column])) != 0)
                return Err(recordCode, __LINE__, ConvertErrCd(0, r));
            if (held == 0) entries[column] = 0;
        }
    }
    for (uint32_t i = 0; i < 3; ++i) {
        if (entries[i] == 0) continue;
        kinds[*folders] = kinds[i];
        entries[*folders] = entries[i];
        ++*folders;
    }
    return *folders == 0 ? Err(recordCode, __LINE__, Api::ER_INTERNAL) : Api::ER_OK;
}

uint32_t avi_DscAcsr::GetGrpContentsCountDirect(uint32_t grpCategory, uint32_t folderId, uint32_t typeCombi,
                                                uint32_t* count) {
    *count = 0;
    if (grpCategory < 2 || grpCategory > 4) return Err(kLsRecGrpCount, __LINE__, Api::ER_INTERNAL);
    // The content kinds of the type bits; the AVCHD bit is no kind of a group's folders.
    avi_LaneRecord lanes[4] = {};
    const uint32_t laneCount = ls_group_kinds(typeCombi, lanes);
    if ((typeCombi & 0x1F) == 0) return Err(kLsRecGrpCount, __LINE__, ConvertErrCd(0, INT_ERCD_INTERNAL));
    // The group's three folder kinds with their folder entries, those without one left out.
    uint32_t kinds[3] = {}, entries[3] = {}, folders = 0;
    uint32_t r = GetGrpFolders(kLsRecGrpCount, grpCategory, folderId, kinds, entries, &folders);
    if (r != Api::ER_OK) return r;
    if (laneCount == 0) return Api::ER_OK;  // only the AVCHD bit: no content of a group folder
    r = m_pAviAcsr->GetMergedFolderContentCount(folders, kinds, entries, lanes, laneCount, 0, count);
    return r != 0 ? Err(kLsRecGrpCount, __LINE__, ConvertErrCd(0, r)) : Api::ER_OK;
}

uint32_t avi_DscAcsr::GetGrpContentsCountAndId(uint32_t grpCategory, uint32_t folderId, uint32_t typeCombi,
                                               uint32_t sysGroupBit, uint8_t filtering, uint32_t startPos,
                                               uint32_t maxCount, uint32_t* count, uint32_t* ids) {
    *count = 0;
    if (grpCategory < 2 || grpCategory > 4) return Err(kLsRecGrpList, __LINE__, Api::ER_INTERNAL);
    const uint32_t mask = AviDscConv::TypeMask(typeCombi);
    if (mask == 0) return Err(kLsRecGrpList, __LINE__, Api::ER_INTERNAL);
    // The private file's last content of each type asked: the window's end of that type. A
    // system group keeps stills alone.
    PrvTypeInfo held[5] = {};
    uint32_t heldCount = 0;
    uint32_t r = m_pDcfPrvFileAcsr->GetTypeInfoList(mask, 5, &heldCount, held);
    if (r != 0) return Err(kLsRecGrpList, __LINE__, ConvertErrCd(0, r));
    AviDscPrvLastContent stored[5] = {};
    for (uint32_t i = 0; i < heldCount && i < 5; ++i) {
        stored[i].typeBit = held[i].typeBit;
        std::memcpy(reinterpret_cast<uint8_t*>(&stored[i]) + sizeof stored[i].typeBit, held[i].info,
                    sizeof held[i].info);
    }
    // The accessor's record of a last content is its lane: the kind, the creation time and
    // the content's place {date group, content} where a list over the limit stops.
    static_assert(sizeof(AviDscAcsrLastContent) == sizeof(avi_LaneRecord), "a last content is a lane");
    AviDscAcsrLastContent last[5] = {};
    uint32_t lastCount = 0;
    r = AviDscConv::ConvLastContentInfoList(stored, heldCount < 5 ? heldCount : 5, sysGroupBit, last, &lastCount);
    if (r != 0) return Err(kLsRecGrpList, __LINE__, ConvertErrCd(0, r));
    if (lastCount == 0) return Api::ER_OK;  // a system group asked without stills
    if ((sysGroupBit & (sysGroupBit - 1)) != 0) return Err(kLsRecGrpList, __LINE__, Api::ER_INTERNAL);
    uint32_t values[1] = {};
    uint32_t valueCount = 0;
    for (uint32_t v = 0; v < 4; ++v)
        if ((sysGroupBit & (1u << v)) != 0) values[valueCount++] = v;
    uint32_t total = 0;
    if ((r = GetContentsCountByTypeCombi(0x1F, &total)) != 0) return Err(kLsRecGrpList, __LINE__, ConvertErrCd(0, r));
    uint32_t kinds[3] = {}, entries[3] = {}, folders = 0;
    if ((r = GetGrpFolders(kLsRecGrpList, grpCategory, folderId, kinds, entries, &folders)) != Api::ER_OK) return r;
    const bool over = m_maxContentCount < total;
    // The last of the group's contents alone: the newest of its folders' last items.
    if (grpCategory == 2 && !over && valueCount == 0 && maxCount == 1 && ids != nullptr && filtering == 0 &&
        ((typeCombi & 0x01) != 0) == ((typeCombi & 0x02) != 0)) {
        avi_LaneRecord lanes[4] = {};
        const uint32_t laneCount = ls_group_kinds(typeCombi, lanes);
        uint32_t n = 0;
        if (laneCount != 0 &&
            (r = m_pAviAcsr->GetMergedFolderContentCount(folders, kinds, entries, lanes, laneCount, 0, &n)) != 0)
            return Err(kLsRecGrpList, __LINE__, ConvertErrCd(0, r));
        if (laneCount != 0 && n == uint64_t(startPos) + 1) {
            uint32_t newest = 0;
            if ((r = m_pAviAcsr->GetNewestFolderContent(folders, kinds, entries, lanes, laneCount, &newest)) != 0)
                return Err(kLsRecGrpList, __LINE__, ConvertErrCd(0, r));
            ids[0] = newest;
            *count = newest != 0 ? 1 : 0;
            return Api::ER_OK;
        }
    }
    // The count alone takes a list of every content the index holds.
    std::vector<uint32_t> all;
    uint32_t* out = ids;
    uint32_t maximum = maxCount;
    if (maxCount == 0 || ids == nullptr) {
        all.resize(total + 1);
        out = all.data();
        maximum = total + 1;
    }
    uint8_t stopped = 0;
    r = m_pAviAcsr->GetMergedFolderContents(folders, kinds, entries, last, lastCount, over ? 1 : 0, values, valueCount,
                                            startPos, maximum, filtering, out, count, &stopped);
    if (r != 0) {
        *count = 0;
        return Err(kLsRecGrpList, __LINE__, ConvertErrCd(0, r));
    }
    return Api::ER_OK;
}

uint32_t avi_DscAcsr::IndexGetContentsCountByType(uint32_t typeCombi, uint32_t* count) {
    *count = 0;
    uint32_t result = 0;
    if (!Ready(kLsRecByType, __LINE__, &result)) return result;
    // The index in memory and the private file ready beside it (rebuilt at this first query
    // when it is missing or another index's), though the count is the index's.
    uint32_t r = IndexPrivateReady();
    if (r != 0) return Err(kLsRecByType, __LINE__, ConvertErrCd(0, r));
    m_pIdCache->ResetKey();
    r = GetContentsCountByTypeCombi(typeCombi, count);
    return r != 0 ? Err(kLsRecByType, __LINE__, ConvertErrCd(0, r)) : Api::ER_OK;
}
