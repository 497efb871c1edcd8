// avi_DscAcsr: the GPS representative information of a content, with the GPS conversions
// between the caller's entries and the index's records; the burst-shot groups (creation,
// breakup, members and lists) and the group categories' lists.
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "avindex/dscapi/avi_dsc_acsr.h"

namespace {

using Api = avi_DscApi;

constexpr uint32_t kRecAddBurst = 20696, kRecSetGps = 20603, kRecGetGps = 20663;

// A reference, status or measure mode the record keeps: a value above the highest as 0.
uint32_t dsc_gps_ref(uint32_t value, uint32_t highest) { return value <= highest ? value : 0; }

void dsc_copy_rationals(const MPR::Rational* in, uint32_t n, uint16_t* out) {
    for (uint32_t i = 0; i < n; ++i) {
        out[2 * i] = in[i].numer;
        out[2 * i + 1] = in[i].denom;
    }
}

void dsc_copy_halves(const uint16_t* in, uint32_t n, MPR::Rational* out) {
    for (uint32_t i = 0; i < n; ++i) out[i] = MPR::Rational{in[2 * i], in[2 * i + 1]};
}

// A stored value taken only under its flag; out of range: false.
bool dsc_gps_value(uint8_t flag, uint32_t stored, uint32_t highest, uint32_t* out) {
    *out = 0;
    if (flag == 0) return true;
    if (stored > highest) return false;
    *out = stored;
    return true;
}

}  // namespace

uint32_t avi_DscAviIf::s_nGpsValidFixFlag = 0;
uint32_t avi_DscAviIf::s_stTrueElCntGps[5] = {};

// ---- conversions ---------------------------------------------------------------------------------

uint32_t AviDscConv::SelectGpsRepresentative(const MPR::GpsInfoWithTime* entries, uint32_t count, bool* hasGps) {
    if (entries == nullptr || hasGps == nullptr) return INT_ERCD_INTERNAL;
    uint32_t& flags = avi_DscAviIf::s_nGpsValidFixFlag;
    uint32_t* index = avi_DscAviIf::s_stTrueElCntGps;
    flags = 0;
    for (uint32_t k = 0; k < 5; ++k) index[k] = 0;
    *hasGps = false;
    bool voidTaken = false;
    for (uint32_t i = 0; i < count && flags != avi_DscAviIf::kFixAll; ++i) {
        const MPR::GpsInfo& g = entries[i].gpsInfo;
        if (g.bStatusValid == 0) continue;
        if ((flags & avi_DscAviIf::kFixStatusA) == 0) {
            if (g.status == 0) {
                flags |= avi_DscAviIf::kFixStatusA;
                index[0] = i;
                *hasGps = true;
            } else if (g.status == 1 && !voidTaken) {
                voidTaken = true;
                index[0] = i;
                *hasGps = true;
            }
        }
        const struct {
            uint8_t valid;
            uint32_t bit;
            uint32_t slot;
        } parts[] = {{g.bSpeedValid, avi_DscAviIf::kFixSpeed, 1},
                     {g.bTrackValid, avi_DscAviIf::kFixTrack, 2},
                     {g.bImgDirectionValid, avi_DscAviIf::kFixImgDirection, 3},
                     {g.bMapDatumValid, avi_DscAviIf::kFixMapDatum, 4}};
        for (const auto& p : parts) {
            if (p.valid != 0 && (flags & p.bit) == 0) {
                flags |= p.bit;
                index[p.slot] = i;
            }
        }
    }
    if (!voidTaken && (flags & avi_DscAviIf::kFixStatusA) == 0) {
        index[0] = 0;
        *hasGps = false;
    }
    return INT_ERCD_OK;
}

uint32_t AviDscConv::ConvGpsInfoList(const MPR::GpsInfoWithTime* entries, uint32_t count, AviDscGpsRecord* records,
                                     uint32_t* converted) {
    if (entries == nullptr || records == nullptr || converted == nullptr) return INT_ERCD_INTERNAL;
    uint32_t n = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const MPR::GpsInfo& g = entries[i].gpsInfo;
        if (g.bStatusValid == 0) continue;
        AviDscGpsRecord& r = records[n++];
        r = AviDscGpsRecord{};
        r.time = entries[i].time;
        r.status = g.status != 0 ? 1 : 0;
        r.bLatitudeValid = g.bLatitudeValid;
        r.latitudeRef = dsc_gps_ref(g.latitudeRef, 1);
        dsc_copy_rationals(g.latitude, 3, r.latitude);
        r.bLongitudeValid = g.bLongitudeValid;
        r.longitudeRef = dsc_gps_ref(g.longitudeRef, 1);
        dsc_copy_rationals(g.longitude, 3, r.longitude);
        r.bAltitudeValid = g.bAltitudeValid;
        r.altitudeRef = dsc_gps_ref(g.altitudeRef, 1);
        dsc_copy_rationals(&g.altitude, 1, r.altitude);
        r.bDateStampValid = g.bDateStampValid;
        r.year = g.dateStamp.year;
        r.month = g.dateStamp.month;
        r.day = g.dateStamp.day;
        r.bTimeStampValid = g.bTimeStampValid;
        dsc_copy_rationals(g.timeStamp, 3, r.timeStamp);
        r.bMeasureModeValid = g.bMeasureModeValid;
        r.measureMode = dsc_gps_ref(g.measureMode, 1);
        r.bDopValid = g.bDopValid;
        dsc_copy_rationals(&g.dop, 1, r.dop);
        r.bSpeedValid = g.bSpeedValid;
        dsc_copy_rationals(&g.speed, 1, r.speed);
        r.bTrackValid = g.bTrackValid;
        dsc_copy_rationals(&g.track, 1, r.track);
        r.bImgDirectionValid = g.bImgDirectionValid;
        dsc_copy_rationals(&g.imgDirection, 1, r.imgDirection);
    }
    *converted = n;
    return INT_ERCD_OK;
}

uint32_t AviDscConv::MakeGpsRepresentativeInfo(const MPR::GpsCommonInfo& common, uint32_t count,
                                               const MPR::GpsInfoWithTime* entries, AviDscGpsRepInfo* info,
                                               bool* hasGps) {
    if (entries == nullptr || info == nullptr || hasGps == nullptr) return INT_ERCD_INTERNAL;
    uint32_t r = SelectGpsRepresentative(entries, count, hasGps);
    if (r != INT_ERCD_OK || !*hasGps) return r;
    const uint32_t flags = avi_DscAviIf::s_nGpsValidFixFlag;
    const uint32_t* index = avi_DscAviIf::s_stTrueElCntGps;
    *info = AviDscGpsRepInfo{};
    info->timeScale = common.timescale;
    info->count = count;
    if ((flags & avi_DscAviIf::kFixMapDatum) != 0) {
        const char* datum = entries[index[4]].gpsInfo.mapDatum;
        for (uint32_t i = 0; i < MPR::kMapDatumLength && i < 15 && datum[i] != '\0'; ++i) info->mapDatum[i] = datum[i];
    } else {
        std::memcpy(info->mapDatum, "WGS-84", 6);
    }
    if ((flags & avi_DscAviIf::kFixSpeed) != 0) info->speedRef = dsc_gps_ref(entries[index[1]].gpsInfo.speedRef, 2);
    if ((flags & avi_DscAviIf::kFixTrack) != 0) info->trackRef = dsc_gps_ref(entries[index[2]].gpsInfo.trackRef, 1);
    if ((flags & avi_DscAviIf::kFixImgDirection) != 0)
        info->imgDirectionRef = dsc_gps_ref(entries[index[3]].gpsInfo.imgDirectionRef, 1);
    uint32_t converted = 0;
    r = ConvGpsInfoList(&entries[index[0]], 1, &info->representative, &converted);
    if (r != INT_ERCD_OK) return r;
    return converted == 1 ? INT_ERCD_OK : INT_ERCD_INTERNAL;
}

uint32_t AviDscConv::ConvGpsRecordList(const AviDscGpsRepInfo& info, uint32_t count, const AviDscGpsRecord* records,
                                       MPR::GpsInfoWithTime* entries, uint32_t* converted) {
    if (records == nullptr || entries == nullptr || converted == nullptr) return INT_ERCD_INTERNAL;
    *converted = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const AviDscGpsRecord& r = records[i];
        MPR::GpsInfoWithTime& e = entries[i];
        e = MPR::GpsInfoWithTime{};
        MPR::GpsInfo& g = e.gpsInfo;
        e.time = r.time - info.baseTime;
        g.bLatitudeValid = r.bLatitudeValid;
        g.bLongitudeValid = r.bLongitudeValid;
        g.bAltitudeValid = r.bAltitudeValid;
        g.bDateStampValid = r.bDateStampValid;
        g.bTimeStampValid = r.bTimeStampValid;
        g.bMeasureModeValid = r.bMeasureModeValid;
        g.bDopValid = r.bDopValid;
        g.bSpeedValid = r.bSpeedValid;
        g.bTrackValid = r.bTrackValid;
        g.bImgDirectionValid = r.bImgDirectionValid;
        const bool inRange = dsc_gps_value(r.bLatitudeValid, r.latitudeRef, 1, &g.latitudeRef) &&
                             dsc_gps_value(r.bLongitudeValid, r.longitudeRef, 1, &g.longitudeRef) &&
                             dsc_gps_value(r.bAltitudeValid, r.altitudeRef, 1, &g.altitudeRef) &&
                             dsc_gps_value(1, r.status, 1, &g.status) &&
                             dsc_gps_value(r.bMeasureModeValid, r.measureMode, 1, &g.measureMode) &&
                             dsc_gps_value(r.bSpeedValid, info.speedRef, 2, &g.speedRef) &&
                             dsc_gps_value(r.bTrackValid, info.trackRef, 1, &g.trackRef) &&
                             dsc_gps_value(r.bImgDirectionValid, info.imgDirectionRef, 1, &g.imgDirectionRef);
        if (!inRange) return INT_ERCD_INTERNAL;
        g.bStatusValid = 1;
        g.bMapDatumValid = 1;
        std::memcpy(g.mapDatum, info.mapDatum, MPR::kMapDatumLength);
        g.mapDatum[MPR::kMapDatumLength - 1] = '\0';
        dsc_copy_halves(r.latitude, 3, g.latitude);
        dsc_copy_halves(r.longitude, 3, g.longitude);
        dsc_copy_halves(r.altitude, 1, &g.altitude);
        g.dateStamp = MPR::DateStamp{r.year, r.month, r.day};
        dsc_copy_halves(r.timeStamp, 3, g.timeStamp);
        dsc_copy_halves(r.dop, 1, &g.dop);
        dsc_copy_halves(r.speed, 1, &g.speed);
        dsc_copy_halves(r.track, 1, &g.track);
        dsc_copy_halves(r.imgDirection, 1, &g.imgDirection);
        *converted = i + 1;
    }
    return INT_ERCD_OK;
}

uint32_t AviDscConv::ConvGpsRepresentativeInfo(const AviDscGpsRepInfo& info, MPR::GpsCommonInfo* common,
                                               MPR::GpsInfoWithTime* entry) {
    if (common == nullptr || entry == nullptr) return INT_ERCD_INTERNAL;
    common->timescale = info.timeScale;
    uint32_t converted = 0;
    return ConvGpsRecordList(info, 1, &info.representative, entry, &converted);
}

// ---- the operations ------------------------------------------------------------------------------

uint32_t avi_DscAcsr::AddBurstShotGrp(const MPR::Avi_ContentTimeInfo* times, uint32_t* burstShotGrpId) {
    uint32_t result = 0;
    if (!Ready(kRecAddBurst, __LINE__, &result)) {
        if (m_pAviStatus != nullptr) UpdateFailure(kRecAddBurst, __LINE__);
        return result;
    }
    auto fail = [&](uint32_t site, uint32_t code) {
        Err(kRecAddBurst, site, code);
        UpdateFailure(kRecAddBurst, site);
        return code;
    };
    uint32_t r = PrivateReady();
    if (r != 0) return fail(__LINE__, ConvertErrCd(0, r));
    m_pIdCache->ResetKey();
    MPR::Avi_ContentTimeInfo stamped = *times;
    MPR::ContentTime now{};
    if (AviDscConv::GetCurrentDateTime(&now) != Api::ER_OK) return fail(__LINE__, Api::ER_INTERNAL);
    stamped.contentCreationTime.td = now.td;
    stamped.contentModificationTime.td = now.td;
    CS_AviDateTime dateTimes[2] = {};
    AviDscConv::CopyContentTimeInfo(stamped, dateTimes);
    r = OpenUpdate();
    if (r != 0) return fail(__LINE__, ConvertErrCd(0, r));
    uint32_t group = 0;
    r = m_pAviAcsr->AddBurstShotGroup(dateTimes, &group);
    if (r != 0) return fail(__LINE__, ConvertErrCd(0, r));
    *burstShotGrpId = group;
    return Api::ER_OK;
}

uint32_t avi_DscAcsr::SetContentGpsRepresentativeInfo(uint32_t contentId, const MPR::GpsCommonInfo* common,
                                                      uint32_t count, const MPR::GpsInfoWithTime* entries) {
    uint32_t result = 0;
    if (!Ready(kRecSetGps, __LINE__, &result)) {
        if (m_pAviStatus != nullptr) UpdateFailure(kRecSetGps, __LINE__);
        return result;
    }
    auto fail = [&](uint32_t site, uint32_t code) {
        Err(kRecSetGps, site, code);
        UpdateFailure(kRecSetGps, site);
        return code;
    };
    uint32_t r = PrivateReady();
    if (r != 0) return fail(__LINE__, ConvertErrCd(0, r));
    m_pIdCache->ResetKey();
    AviDscGpsData data{};
    bool hasGps = false;
    r = AviDscConv::MakeGpsRepresentativeInfo(*common, count, entries, &data.info, &hasGps);
    if (r != INT_ERCD_OK) return fail(__LINE__, ConvertErrCd(0, r));
    if (!hasGps) return Api::ER_OK;  // no entry carries a fix: nothing to keep
    // The accessor keeps as many records as the information counts, read from the list it is
    // given: the fixes of the entries, in the GPS table when they fit it.
    uint32_t fixes = 0;
    for (uint32_t i = 0; i < count; ++i) fixes += entries[i].gpsInfo.bStatusValid != 0 ? 1 : 0;
    std::unique_ptr<AviDscGpsRecord[]> longer;
    AviDscGpsRecord* records = m_pGpsTable;
    if (fixes > AviDscConv::kGpsTableCapacity) {
        longer.reset(new (std::nothrow) AviDscGpsRecord[fixes]());
        if (longer == nullptr) return fail(__LINE__, Api::ER_MALLOC);
        records = longer.get();
    }
    uint32_t converted = 0;
    r = AviDscConv::ConvGpsInfoList(entries, count, records, &converted);
    if (r != INT_ERCD_OK) return fail(__LINE__, ConvertErrCd(0, r));
    data.info.count = converted;
    data.records = records;
    r = OpenUpdate();
    if (r != 0) return fail(__LINE__, ConvertErrCd(0, r));
    r = m_pAviAcsr->SetContentGpsRepresentativeInfo(contentId, &data, AviDscConv::kGpsTableCapacity);
    if (r != 0) return fail(__LINE__, ConvertErrCd(0, r));
    return Api::ER_OK;
}

uint32_t avi_DscAcsr::GetContentGpsRepresentativeInfo(uint32_t contentId, uint8_t* exists,
                                                      MPR::GpsCommonInfo* common, MPR::GpsInfoWithTime* entry) {
    uint32_t result = 0;
    if (!Ready(kRecGetGps, __LINE__, &result)) return result;
    uint32_t r = PrivateReady();
    if (r != 0) return Err(kRecGetGps, __LINE__, ConvertErrCd(0, r));
    m_pIdCache->ResetKey();
    // The accessor writes the information only when the content has it: a count it cannot
    // keep (it keeps 16 bits) marks the area as not written.
    constexpr uint32_t kNotWritten = 0xFFFFFFFFu;
    AviDscGpsRepInfo info{};
    info.count = kNotWritten;
    uint8_t current = 0;
    r = m_pAviAcsr->GetContentGpsRepresentativeInfo(contentId, 0, &current, nullptr,
                                                    reinterpret_cast<uint32_t*>(&info));
    if (r != 0) return Err(kRecGetGps, __LINE__, ConvertErrCd(0, r));
    if (info.count == kNotWritten) {
        *exists = 0;
        return Api::ER_OK;
    }
    *exists = 1;
    r = AviDscConv::ConvGpsRepresentativeInfo(info, common, entry);
    if (r != INT_ERCD_OK) return Err(kRecGetGps, __LINE__, ConvertErrCd(0, r));
    return Api::ER_OK;
}

// ---- group categories ----------------------------------------------------------------------------

namespace {

constexpr uint32_t kRecGrpCount = 20615, kRecGrpCountAndId = 20619, kRecGrpList = 21095, kRecGrpBranch = 21096;
constexpr uint32_t kDirectEventLimit = 5000;  // events the private index holds

void dsc_branch(uint32_t value) {
    const uint32_t v[1] = {value};
    CS_AviLog::Log(kRecGrpBranch, Api::kLogModule, 2, 1, v);
}

}  // namespace

uint32_t avi_DscAcsr::GetGrpCategoryList(uint32_t grpCategory, uint32_t sysGroupBit, uint8_t filtering, uint32_t start,
                                         uint32_t maxCount, uint32_t* count, uint32_t* ids) {
    *count = 0;
    switch (grpCategory) {
    case 1: {  // the DCF folders of the register
        dsc_branch(10);
        uint32_t r = m_pDcfPrvFileAcsr->GetFolderList(0x1F, maxCount, start, count, ids);
        if (r != 0) return Err(kRecGrpList, __LINE__, ConvertErrCd(0, r));
        return Api::ER_OK;
    }
    case 2:
    case 3:  // the user groups
        dsc_branch(grpCategory == 2 ? 20 : 30);
        return UsrGrpCategoryList(grpCategory - 2, sysGroupBit, filtering, start, maxCount, count, ids);
    case 4: {  // the burst-shot events
        dsc_branch(40);
        // The register of the medium's folders keeps no events.
        if (m_scanMedium) return Err(kRecGrpList, __LINE__, Api::ER_INTERNAL);
        if ((sysGroupBit & 0x0Fu) != 0) return PickedEventList(sysGroupBit, filtering, start, maxCount, count, ids);
        if (filtering == 0 && (ids == nullptr || uint64_t(start) + maxCount <= kDirectEventLimit)) {
            // The first 5,000 events are the private file's.
            uint32_t rows = 0, total = 0;
            uint32_t r = m_pDcfPrvFileAcsr->GetCategoryCounts(&rows, &total);
            if (r == 0 && ids == nullptr) *count = total;
            if (r == 0 && ids != nullptr && maxCount != 0)
                r = m_pDcfPrvFileAcsr->GetCategoryFirstMembers(maxCount, start, count, ids);
            if (r != 0) return Err(kRecGrpList, __LINE__, ConvertErrCd(0, r));
            return Api::ER_OK;
        }
        return FilteredEventList(filtering, start, maxCount, count, ids);
    }
    case 5:  // the AVCHD contents: one group
        dsc_branch(50);
        *count = 1;
        if (ids != nullptr && maxCount > 0 && start == 0) ids[0] = 1;
        return Api::ER_OK;
    default:
        return Err(kRecGrpList, __LINE__, Api::ER_BADARG);
    }
}

namespace {

// The values of the system groups a bit set names (bits 0x1 to 0x8: 0 to 3).
uint32_t dsc_sys_group_values(uint32_t sysGroupBit, uint32_t values[4]) {
    uint32_t n = 0;
    for (uint32_t v = 0; v < 4; ++v)
        if ((sysGroupBit & (1u << v)) != 0) values[n++] = v;
    return n;
}

// The part [start, start + max) of a list (all of it from start when ids is null: the count).
void dsc_page(const std::vector<uint32_t>& list, uint32_t start, uint32_t maxCount, uint32_t* count, uint32_t* ids) {
    const size_t from = start < list.size() ? start : list.size();
    size_t n = list.size() - from;
    if (ids != nullptr) {
        n = n < maxCount ? n : maxCount;
        for (size_t i = 0; i < n; ++i) ids[i] = list[from + i];
    }
    *count = static_cast<uint32_t>(n);
}

}  // namespace

// A user-group row: A groups held in the table, B in the index. Without conditions the table
// answers while the page lies within what it holds (or it holds them all), else the index's
// type-0 folders; with them the groups whose folders of any of the three types hold a
// matching content, in their order, their type-0 entries from the table when it holds them
// all, else from the index. A failure of the table is the listing's failure.
uint32_t avi_DscAcsr::UsrGrpCategoryList(uint32_t row, uint32_t sysGroupBit, uint8_t filtering, uint32_t start,
                                         uint32_t maxCount, uint32_t* count, uint32_t* ids) {
    uint32_t held = 0, indexed = 0;
    uint32_t r = m_pUsrGrpTbl->GetGroupCount(row, &held);
    if (r == 0) r = m_pUsrGrpTbl->GetAviCount(row, &indexed);
    if (r != 0) return Err(kRecGrpList, __LINE__, ConvertErrCd(0, r));
    uint64_t end = uint64_t(start) + maxCount;
    if (indexed < end) {
        if (indexed < start) return Api::ER_OK;
        maxCount = indexed - start;
        end = indexed;
    }
    const uint32_t type0Kind = 3 * row;
    const uint32_t noValues = 0;
    const bool picked = sysGroupBit != 0 || filtering != 0;
    const bool tableServes = !picked && (end <= held || held == indexed);
    // The register of the medium's folders has no index to ask.
    if (m_scanMedium && !tableServes) return Err(kRecGrpList, __LINE__, Api::ER_INTERNAL);
    if (tableServes) {
        if (start >= held) return Api::ER_OK;
        if (ids == nullptr) {
            *count = held - start;
            return Api::ER_OK;
        }
        if (maxCount == 0) return Api::ER_OK;
        r = m_pUsrGrpTbl->GetEntryIndexList(row, start, maxCount, ids, count);
        return r != 0 ? Err(kRecGrpList, __LINE__, ConvertErrCd(0, r)) : Api::ER_OK;
    }
    if (!picked) {
        // The index's type-0 folders of the row from the start on.
        uint32_t n = 0;
        if (ids == nullptr) {
            r = m_pAviAcsr->GetGroupCollections(type0Kind, &noValues, 0, 0, 0, 0, &n, nullptr, nullptr);
            if (r != 0) return Err(kRecGrpList, __LINE__, ConvertErrCd(0, r));
            *count = n > start ? n - start : 0;
            return Api::ER_OK;
        }
        if (maxCount == 0) return Api::ER_OK;
        std::vector<uint32_t> places(maxCount);
        r = m_pAviAcsr->GetGroupCollections(type0Kind, &noValues, 0, start, maxCount, 0, count, ids, places.data());
        return r != 0 ? Err(kRecGrpList, __LINE__, ConvertErrCd(0, r)) : Api::ER_OK;
    }
    // The places of the groups that hold a matching content, by any of their three folders.
    uint32_t values[4] = {};
    const uint32_t valueCount = dsc_sys_group_values(sysGroupBit, values);
    const bool fromTable = held == indexed;
    const uint32_t groups = fromTable ? held : indexed;
    std::vector<uint8_t> marked(groups, 0);
    std::vector<uint32_t> folders(groups), places(groups);
    for (uint32_t type = 0; type < 3 && groups != 0; ++type) {
        uint32_t got = 0;
        r = m_pAviAcsr->GetGroupCollections(type0Kind + type, values, valueCount, 0, groups, filtering, &got,
                                            folders.data(), places.data());
        if (r != 0) return Err(kRecGrpList, __LINE__, ConvertErrCd(0, r));
        for (uint32_t i = 0; i < got && i < groups; ++i)
            if (places[i] < groups) marked[places[i]] = 1;
    }
    std::vector<uint32_t> entries;
    for (uint32_t position = 0; position < groups; ++position) {
        if (marked[position] == 0) continue;
        uint32_t entry = 0;
        if (fromTable) {
            uint8_t there = 0;
            r = m_pUsrGrpTbl->GetEntryIndex(row, 0, position, &there, &entry);
            if (r != 0) return Err(kRecGrpList, __LINE__, ConvertErrCd(0, r));
        } else {
            uint32_t got = 0, place = 0;
            r = m_pAviAcsr->GetGroupCollections(type0Kind, &noValues, 0, position, 1, 0, &got, &entry, &place);
            if (r != 0) return Err(kRecGrpList, __LINE__, ConvertErrCd(0, r));
        }
        entries.push_back(entry);
    }
    dsc_page(entries, start, maxCount, count, ids);
    return Api::ER_OK;
}

// The events whose kind-6 folders hold contents of the system groups the bits name.
uint32_t avi_DscAcsr::PickedEventList(uint32_t sysGroupBit, uint8_t filtering, uint32_t start, uint32_t maxCount,
                                      uint32_t* count, uint32_t* ids) {
    uint32_t values[4] = {};
    const uint32_t valueCount = dsc_sys_group_values(sysGroupBit, values);
    constexpr uint32_t kEventKind = 6;
    if (ids == nullptr || maxCount == 0) {
        uint32_t n = 0;
        const uint32_t r =
            m_pAviAcsr->GetGroupCollections(kEventKind, values, valueCount, start, 0, filtering, &n, nullptr, nullptr);
        if (r != 0) return Err(kRecGrpList, __LINE__, ConvertErrCd(0, r));
        *count = n > start ? n - start : 0;
        return Api::ER_OK;
    }
    std::vector<uint32_t> places(maxCount);
    const uint32_t r = m_pAviAcsr->GetGroupCollections(kEventKind, values, valueCount, start, maxCount, filtering,
                                                       count, ids, places.data());
    return r != 0 ? Err(kRecGrpList, __LINE__, ConvertErrCd(0, r)) : Api::ER_OK;
}

// The events that pass the representative filtering (or all of them past the private file's
// first 5,000): the private file's event records judged by the index, then, when the index
// holds more events than the private file, the index's further events after those.
uint32_t avi_DscAcsr::FilteredEventList(uint8_t filtering, uint32_t start, uint32_t maxCount, uint32_t* count,
                                        uint32_t* ids) {
    uint32_t rows = 0, total = 0;
    const PrvCategoryRow* table = nullptr;
    uint32_t r = m_pDcfPrvFileAcsr->GetCategoryCounts(&rows, &total);
    if (r == 0 && rows != 0) r = m_pDcfPrvFileAcsr->GetCategoryTable(&table);
    if (r != 0) return Err(kRecGrpList, __LINE__, ConvertErrCd(0, r));
    // As many as the page needs from the first, or all of them for the count.
    const uint32_t all = total > rows ? total : rows;
    const uint64_t wanted = uint64_t(start) + maxCount;
    const uint32_t capacity = ids != nullptr && wanted < all ? static_cast<uint32_t>(wanted) : all;
    std::vector<uint32_t> events(capacity);
    uint32_t got = 0;
    const uint32_t noValues = 0;
    if (capacity != 0 && rows != 0) {
        r = m_pAviAcsr->GetCollectionItemList(&noValues, 0, filtering, table, rows, nullptr, capacity, events.data(),
                                              &got);
        if (r != 0) return Err(kRecGrpList, __LINE__, ConvertErrCd(0, r));
    }
    if (total > kDirectEventLimit && got < capacity) {
        uint32_t boundary[3] = {};
        uint32_t more = 0;
        r = m_pDcfPrvFileAcsr->CountCategoryMembers(3, boundary);
        if (r == 0)
            r = m_pAviAcsr->GetDateCollectionItemList(&noValues, 0, filtering, boundary, capacity - got,
                                                      events.data() + got, &more);
        if (r != 0) return Err(kRecGrpList, __LINE__, ConvertErrCd(0, r));
        got += more < capacity - got ? more : capacity - got;
    }
    events.resize(got);
    dsc_page(events, start, maxCount, count, ids);
    return Api::ER_OK;
}

uint32_t avi_DscAcsr::GetGrpCategoryCountAndId(uint32_t grpCategory, uint32_t sysGroupBit, uint8_t filtering,
                                               uint32_t start, uint32_t maxCount, uint32_t* count, uint32_t* ids) {
    const uint32_t rec = ids != nullptr ? kRecGrpCountAndId : kRecGrpCount;
    uint32_t result = 0;
    if (!Ready(rec, __LINE__, &result)) return result;
    if (grpCategory == 0 || grpCategory > 5) return Err(rec, __LINE__, Api::ER_BADARG);
    uint32_t r = PrivateReady();
    if (r != 0) return Err(rec, __LINE__, ConvertErrCd(0, r));
    const bool direct = grpCategory == 4 && sysGroupBit == 0 && filtering == 0 &&
                        (maxCount == 0 || uint64_t(start) + maxCount <= kDirectEventLimit);
    if (direct) {
        m_pIdCache->SetApiInfo({0, 0, grpCategory, sysGroupBit, filtering, 0, 0, 0});
        return GetGrpCategoryList(grpCategory, sysGroupBit, filtering, start, maxCount, count, ids);
    }
    r = m_pIdCache->Load({2, 0, grpCategory, sysGroupBit, filtering, 0, 0, 0},
                         [&](uint32_t max, uint32_t* n, uint32_t* list) {
                             return GetGrpCategoryList(grpCategory, sysGroupBit, filtering, 0, max, n, list);
                         });
    if (r != 0) return Err(rec, __LINE__, r);
    r = m_pIdCache->GetIdList(start, maxCount, count, ids);
    return r != 0 ? Err(rec, __LINE__, ConvertErrCd(0, r)) : Api::ER_OK;
}

uint32_t avi_DscAcsr::GetGrpCategoryCount(uint32_t grpCategory, uint32_t sysGroupBit, uint8_t filtering,
                                          uint32_t* count) {
    return GetGrpCategoryCountAndId(grpCategory, sysGroupBit, filtering, 0, 0, count, nullptr);
}

// ---- burst-shot group members and lists ----------------------------------------------------------

namespace {

constexpr uint32_t kRecBreakup = 20701, kRecBurstMembers = 20717, kRecBurstMemberCount = 20713,
                   kRecBurstGroups = 20644, kRecBurstGroupCount = 20640, kRecBurstMemberList = 21102,
                   kRecBurstGroupList = 21101;
constexpr uint32_t kBreakupBatch = 10;

}  // namespace

// The lists of a burst-shot group's members and of the groups come from the AV index; the
// register of a medium scanned from its folders keeps no groups.
uint32_t avi_DscAcsr::GetBurstShotGrpContentList(uint32_t burstShotGrpId, uint32_t start, uint32_t maxCount,
                                                 uint32_t* count, uint32_t* ids) {
    if (!m_scanMedium) return IndexBurstShotGrpContentList(burstShotGrpId, start, maxCount, count, ids);
    *count = 0;
    return Err(kRecBurstMemberList, __LINE__, INT_ERCD_INTERNAL);
}

uint32_t avi_DscAcsr::GetBurstShotGrpList(uint32_t start, uint32_t maxCount, uint32_t* count, uint32_t* ids) {
    if (!m_scanMedium) return IndexBurstShotGrpList(start, maxCount, count, ids);
    *count = 0;
    return Err(kRecBurstGroupList, __LINE__, INT_ERCD_INTERNAL);
}

uint32_t avi_DscAcsr::BreakupBurstShotGrp(uint32_t burstShotGrpId) {
    uint32_t result = 0;
    if (!Ready(kRecBreakup, __LINE__, &result)) {
        if (m_pAviStatus != nullptr) UpdateFailure(kRecBreakup, __LINE__);
        return result;
    }
    auto fail = [&](uint32_t site, uint32_t code) {
        Err(kRecBreakup, site, code);
        UpdateFailure(kRecBreakup, site);
        return code;
    };
    uint32_t r = PrivateReady();
    if (r != 0) return fail(__LINE__, ConvertErrCd(0, r));
    m_pIdCache->ResetKey();
    r = OpenUpdate();
    if (r != 0) return fail(__LINE__, ConvertErrCd(0, r));
    // The members' grouped and representative flags go first, ten at a time.
    uint32_t total = 0;
    r = GetBurstShotGrpContentList(burstShotGrpId, 0, 0, &total, nullptr);
    if (r != 0) return fail(__LINE__, ConvertErrCd(0, r));
    for (uint32_t at = 0; at < total; at += kBreakupBatch) {
        uint32_t members[kBreakupBatch] = {}, n = 0;
        r = GetBurstShotGrpContentList(burstShotGrpId, at, kBreakupBatch, &n, members);
        if (r != 0) return fail(__LINE__, ConvertErrCd(0, r));
        for (uint32_t i = 0; i < n && i < kBreakupBatch; ++i) {
            uint8_t found = 0;
            r = m_pDcfPrvFileAcsr->SetBurstFlags(members[i], 0, 0, &found);
            if (r != 0) return fail(__LINE__, ConvertErrCd(0, r));
        }
    }
    r = m_pAviAcsr->BreakupBurstShotGroup(burstShotGrpId);
    if (r != 0) return fail(__LINE__, ConvertErrCd(0, r));
    return Api::ER_OK;
}

uint32_t avi_DscAcsr::GetBurstShotGrpContentsCountAndId(uint32_t burstShotGrpId, uint32_t start, uint32_t maxCount,
                                                        uint32_t* count, uint32_t* ids) {
    const uint32_t rec = ids != nullptr ? kRecBurstMembers : kRecBurstMemberCount;
    uint32_t result = 0;
    if (!Ready(rec, __LINE__, &result)) return result;
    uint32_t r = PrivateReady();
    if (r != 0) return Err(rec, __LINE__, ConvertErrCd(0, r));
    r = m_pIdCache->Load({4, 0, 0, 0, 0, 0, 0, burstShotGrpId},
                         [&](uint32_t max, uint32_t* n, uint32_t* list) {
                             return GetBurstShotGrpContentList(burstShotGrpId, 0, max, n, list);
                         });
    if (r != 0) return Err(rec, __LINE__, ConvertErrCd(0, r));
    r = m_pIdCache->GetIdList(start, maxCount, count, ids);
    return r != 0 ? Err(rec, __LINE__, ConvertErrCd(0, r)) : Api::ER_OK;
}

uint32_t avi_DscAcsr::GetBurstShotGrpCountAndId(uint32_t start, uint32_t maxCount, uint32_t* count, uint32_t* ids) {
    const uint32_t rec = ids != nullptr ? kRecBurstGroups : kRecBurstGroupCount;
    uint32_t result = 0;
    if (!Ready(rec, __LINE__, &result)) return result;
    uint32_t r = PrivateReady();
    if (r != 0) return Err(rec, __LINE__, ConvertErrCd(0, r));
    r = m_pIdCache->Load({5, 0, 0, 0, 0, 0, 0, 0},
                         [&](uint32_t max, uint32_t* n, uint32_t* list) {
                             return GetBurstShotGrpList(0, max, n, list);
                         });
    if (r != 0) return Err(rec, __LINE__, ConvertErrCd(0, r));
    r = m_pIdCache->GetIdList(start, maxCount, count, ids);
    return r != 0 ? Err(rec, __LINE__, ConvertErrCd(0, r)) : Api::ER_OK;
}
