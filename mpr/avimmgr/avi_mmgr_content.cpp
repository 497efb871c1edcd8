// The AV-index manager's content services: the still camera's synchronous AV index calls
// (registrations, burst-shot groups, id conversions, thumbnails, GPS, attributes, counts
// and lists, the status and the flush), each in one frame: the busy mark, the count and
// state checks, the drive monitor's access bracket, the value conversions, the call.
#include <cstring>
#include <functional>

#include "mpr/avimmgr/avi_ctrl.h"
#include "mpr/avimmgr/avi_mmgr.h"
#include "mpr/avimmgr/mmgr_avi_acsr.h"
#include "mpr/core/drivemonitor/drive_monitor.h"
#include "mpr/core/msm/msm_if.h"
#include "mpr/mmgr/mmgr_err.h"
#include "mpr/mmgr/mmgr_log.h"
#include "mpr/mmgr/mmgr_mcmd.h"

using namespace MMgrGlobal;

namespace {

const char* const kContentFile = "avimmgr/AviMMgrContent";
constexpr UInt32 kRegistryPath = 48;
constexpr UInt32 kNoCountLimit = 0xFFFFFFFF;

UInt32 content_category(UInt32 c) { return c <= 4 ? c : 5; }
UInt32 content_dcf_type(UInt32 t) { return (t == 1 || t == 2 || t == 4 || t == 8 || t == 16) ? t : 31; }
UInt32 content_entry_type_back(UInt32 t) { return (t == 1 || t == 2) ? t : 0; }

MPR::MP4ContentRegistryInfo content_mp4_registry(const MPR::MP4ContentRegistryInfo& in) {
    static const UInt32 kDefinition[] = {0, 0, 0, 0, 1, 4, 5, 2, 3};
    MPR::MP4ContentRegistryInfo out = {};
    out.tvSystem = in.tvSystem <= 3 ? in.tvSystem : 4;
    out.definitionInfo = in.definitionInfo < 9 ? kDefinition[in.definitionInfo] : 0;
    out.quality = (in.quality >= 1 && in.quality <= 9) ? in.quality : 0;
    out.audioType = (in.audioType >= 1 && in.audioType <= 6) ? in.audioType : 0;
    out.videoType = in.videoType == 0 ? 0 : in.videoType == 1 ? 3 : in.videoType == 2 ? 1 : 2;
    out.aspectInfo = in.aspectInfo <= 2 ? in.aspectInfo : 3;
    out.durationTime = in.durationTime;
    return out;
}

// The GPS record, field by field; a reference outside its values leaves the destination's.
void content_gps(const MPR::GpsInfoWithTime& from, MPR::GpsInfoWithTime* to) {
    to->time = from.time;
    const MPR::GpsInfo& f = from.gpsInfo;
    MPR::GpsInfo& t = to->gpsInfo;
    auto ref = [](UInt32 value, UInt32 top, UInt32* out) {
        if (value <= top) *out = value;
    };
    t.bVersionIdValid = f.bVersionIdValid;
    std::memcpy(t.versionId, f.versionId, sizeof t.versionId);
    t.bLatitudeValid = f.bLatitudeValid;
    ref(f.latitudeRef, 1, &t.latitudeRef);
    std::memcpy(t.latitude, f.latitude, sizeof t.latitude);
    t.bLongitudeValid = f.bLongitudeValid;
    ref(f.longitudeRef, 1, &t.longitudeRef);
    std::memcpy(t.longitude, f.longitude, sizeof t.longitude);
    t.bAltitudeValid = f.bAltitudeValid;
    ref(f.altitudeRef, 1, &t.altitudeRef);
    t.altitude = f.altitude;
    t.bDateStampValid = f.bDateStampValid;
    t.dateStamp = f.dateStamp;
    t.bTimeStampValid = f.bTimeStampValid;
    std::memcpy(t.timeStamp, f.timeStamp, sizeof t.timeStamp);
    t.bStatusValid = f.bStatusValid;
    ref(f.status, 1, &t.status);
    t.bMeasureModeValid = f.bMeasureModeValid;
    ref(f.measureMode, 1, &t.measureMode);
    t.bDopValid = f.bDopValid;
    t.dop = f.dop;
    t.bSpeedValid = f.bSpeedValid;
    ref(f.speedRef, 2, &t.speedRef);
    t.speed = f.speed;
    t.bTrackValid = f.bTrackValid;
    ref(f.trackRef, 1, &t.trackRef);
    t.track = f.track;
    t.bImgDirectionValid = f.bImgDirectionValid;
    ref(f.imgDirectionRef, 1, &t.imgDirectionRef);
    t.imgDirection = f.imgDirection;
    t.bMapDatumValid = f.bMapDatumValid;
    std::memcpy(t.mapDatum, f.mapDatum, sizeof t.mapDatum);
}

}  // namespace

ErrCd AviMMgr::ChangePrefix(char* out, const char* path, int size) {
    if (out == nullptr || path == nullptr || size <= 0) return ER_INVALID_PARAM;
    MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "ChangePrefix Before: %s\\n", path);
    size_t creation = std::strlen(m_pathPrefix), current = std::strlen(m_currentPrefix), length = std::strlen(path);
    if (creation + length >= current + static_cast<size_t>(size)) {
        MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bErr, "ChangePrefix: Too small buffer\\n");
        return ER_INVALID_PARAM;
    }
    if (length < current || std::strncmp(path, m_currentPrefix, current) != 0) {
        MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bErr, "ChangePrefix: Unmatched Prefix\\n");
        return ER_INVALID_PARAM;
    }
    std::memcpy(out, m_pathPrefix, creation);
    std::memcpy(out + creation, path + current, length - current + 1);
    MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bDbg, "ChangePrefix After: %s\\n", out);
    return ER_OK;
}

// The frame of a content service. `count` is checked against 1 unless kNoCountLimit; the
// call gets the control object and answers an AV index code, or a manager code through
// *own (a refused path); with endCounts a failing end of the access becomes the result.
MPR::ErrCd AviMMgr::ContentCall(UInt32 opId, const char* name, bool update, UInt32 count, bool endCounts,
                                const std::function<UInt32(AviCtrl*, ErrCd*)>& call) {
    if (mp_log != nullptr) mp_log->PutEntry(opId, __LINE__);
    auto leave = [&](UInt32 result) {
        if (mp_log != nullptr) mp_log->PutExit(opId, result, __LINE__);
        return result;
    };
    if (ChangeBusy() != ER_OK) {
        MMgrErr::ReportError(MMgrErr::kKindAvi, opId, ER_CMD_CONFLICT, kContentFile, name, __LINE__, this, true);
        return leave(MPR::ER_CANNOT_ACCEPT);
    }
    if (count != kNoCountLimit && count > 1) {
        ChangeNotBusy();
        MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bErr, "%s : ER_INVALID_PARAM\\n", name);
        MMgrErr::ReportError(MMgrErr::kKindAvi, opId, ER_INVALID_PARAM, kContentFile, name, __LINE__, this, true);
        return leave(MPR::ER_INVALID_PARAM);
    }
    AviCtrl* ctrl = mp_aviAcsr != nullptr ? mp_aviAcsr->GetAviCtrl() : nullptr;
    bool stateOk = update ? CheckState(MMgrState::Mount) : CheckState(MMgrState::Mount | MMgrState::ReadRun);
    if (!stateOk || ctrl == nullptr) {
        ChangeNotBusy();
        MMgrErr::ReportError(MMgrErr::kKindAvi, opId, ER_SEQUENCE, kContentFile, name, __LINE__, this, true);
        if (mp_log != nullptr) mp_log->PutCmdEnd(opId, ER_SEQUENCE, __LINE__);
        return MPR::ER_SEQUENCE;
    }
    // A medium whose salvage is pending (a recording a card error or a pull left open, its
    // recovery failed) takes no change of its index until the salvage: the index's change
    // would close the journal's open operations, the salvage order the next mount reads, and
    // the movie would stay a stream without its database. A still refused so is on the medium
    // and is registered at the load after the salvage (RegisterMissingFromIndex).
    if (update && mp_msm->GetSalvage() != 0) {
        ChangeNotBusy();
        MMgrErr::ReportError(MMgrErr::kKindAvi, opId, ER_NEED_SALVAGE, kContentFile, name, __LINE__, this, true);
        if (mp_log != nullptr) mp_log->PutCmdEnd(opId, ER_NEED_SALVAGE, __LINE__);
        return MMgrErr::ConvErrorCodeNoLog(ER_NEED_SALVAGE);
    }
    UInt32 code = mp_driveMonitor->StartAccess();
    if (code != 0) {
        ChangeNotBusy();
        ErrCd rc = MMgrErr::ReportConvError(MMgrErr::kKindAvi, opId, code, kContentFile, name, __LINE__, this, true);
        return leave(MMgrErr::ConvErrorCodeNoLog(rc));
    }
    ErrCd own = ER_OK;
    code = call(ctrl, &own);
    UInt32 result = MPR::ER_OK;
    bool reported = false;
    if (own != ER_OK) {
        result = MMgrErr::ConvErrorCodeNoLog(own);
        reported = true;
    } else if (code != 0) {
        MMgrErr::ReportConvError(MMgrErr::kKindAvi, opId, code, kContentFile, name, __LINE__, this, true);
        result = MMgrErr::ConvAviErrorCodeNoLog(code);
        reported = true;
    }
    UInt32 end = mp_driveMonitor->StopAccess();
    if (end != 0 && !reported) {
        ErrCd rc = MMgrErr::ReportConvError(MMgrErr::kKindAvi, opId, end, kContentFile, name, __LINE__, this, true);
        if (endCounts) result = MMgrErr::ConvErrorCodeNoLog(rc);
    }
    ChangeNotBusy();
    return leave(result);
}

// ---- burst-shot groups ------------------------------------------------------------------------

MPR::ErrCd AviMMgr::BreakupBurstShotGrp(UInt32 groupId) {
    return ContentCall(0xE0B, "BreakupBurstShotGrp", true, kNoCountLimit, true,
                       [&](AviCtrl* c, ErrCd*) { return c->BreakupBurstShotGrp(groupId); });
}

MPR::ErrCd AviMMgr::AddBurstShotGrp(const MPR::Avi_ContentTimeInfo* time, UInt32* groupId) {
    return ContentCall(0xE0A, "AddBurstShotGrp", true, kNoCountLimit, true, [&](AviCtrl* c, ErrCd*) {
        MPR::Avi_ContentTimeInfo copy = {};
        if (time != nullptr) copy = *time;
        return c->AddBurstShotGrp(time != nullptr ? &copy : nullptr, groupId);
    });
}

MPR::ErrCd AviMMgr::GetBurstShotGrpContentsCountAndId(UInt32 groupId, UInt32 start, UInt32 max, UInt32* count,
                                                      UInt32* ids) {
    return ContentCall(0xE26, "GetBurstShotGrpContentsCountAndId", false, kNoCountLimit, false,
                       [&](AviCtrl* c, ErrCd*) { return c->GetBurstShotGrpContentsCountAndId(groupId, start, max, count, ids); });
}

MPR::ErrCd AviMMgr::GetBurstShotGrpContentsCount(UInt32 groupId, UInt32* count) {
    return ContentCall(0xE25, "GetBurstShotGrpContentsCount", false, kNoCountLimit, false,
                       [&](AviCtrl* c, ErrCd*) { return c->GetBurstShotGrpContentsCount(groupId, count); });
}

MPR::ErrCd AviMMgr::GetBurstShotGrpCountAndId(UInt32 start, UInt32 max, UInt32* count, UInt32* ids) {
    return ContentCall(0xE1B, "GetBurstShotGrpCountAndId", false, kNoCountLimit, false,
                       [&](AviCtrl* c, ErrCd*) { return c->GetBurstShotGrpCountAndId(start, max, count, ids); });
}

MPR::ErrCd AviMMgr::GetBurstShotGrpCount(UInt32* count) {
    return ContentCall(0xE1A, "GetBurstShotGrpCount", false, kNoCountLimit, false,
                       [&](AviCtrl* c, ErrCd*) { return c->GetBurstShotGrpCount(count); });
}

// ---- status and flush ------------------------------------------------------------------------

MPR::ErrCd AviMMgr::SetContentsManageType(UInt32 type) {
    if (mp_aviAcsr != nullptr) mp_aviAcsr->SetContentsManageType(type);
    return MPR::ER_OK;
}

MPR::ErrCd AviMMgr::GetAVIndexStatus(UInt32* status) {
    return ContentCall(0xE2B, "GetAVIndexStatus", false, kNoCountLimit, false, [&](AviCtrl* c, ErrCd*) {
        UInt32 state = c->GetAviState();
        UInt32 value = state == 1 ? 0 : state == 8 ? 1 : state == 7 ? 2 : 255;
        if (status != nullptr) *status = value;
        return 0u;
    });
}

MPR::ErrCd AviMMgr::FlushAVIndexFile(UInt8* done) {
    AviCtrl* ctrl = mp_aviAcsr != nullptr ? mp_aviAcsr->GetAviCtrl() : nullptr;
    if (ctrl != nullptr && CheckState(MMgrState::Mount | MMgrState::ReadRun) && ChangeBusy() == ER_OK) {
        // A pending salvage keeps the index as its journal describes it (ContentCall).
        bool usable = ctrl->GetAviState() == 1 && mp_msm->GetSalvage() == 0;
        ChangeNotBusy();
        if (usable) {
            return ContentCall(0xE12, "FlushAVIndexFile", false, kNoCountLimit, false,
                               [&](AviCtrl* c, ErrCd*) { return c->FlushAVIndexFile(done); });
        }
        // Nothing a damaged index, or one waiting for its salvage, could write: told as done,
        // the medium untouched.
        if (done != nullptr) *done = 1;
        MMgrErr::ReportError(MMgrErr::kKindAvi, 0xE12, ER_NEED_SALVAGE, kContentFile, "FlushAVIndexFile", __LINE__,
                             this, true);
        MMgr_Mcmd::Printf(mp_mcmd, MMgr_Mcmd::m_bErr, "FlushAVIndexFile: Invalid AVIndex \\n");
        if (mp_log != nullptr) mp_log->PutCmdEnd(0xE12, ER_NEED_SALVAGE, __LINE__);
        return MPR::ER_OK;
    }
    return ContentCall(0xE12, "FlushAVIndexFile", false, kNoCountLimit, false,
                       [&](AviCtrl* c, ErrCd*) { return c->FlushAVIndexFile(done); });
}

// ---- id conversions ---------------------------------------------------------------------------

MPR::ErrCd AviMMgr::GetEntryIdFromContentId(UInt32 count, const UInt32* ids, MPR::EntryId* entryIds) {
    return ContentCall(0xE24, "GetEntryIdFromContentId", false, count, false, [&](AviCtrl* c, ErrCd*) {
        MPR::EntryId got = {};
        UInt32 code = c->GetEntryIdFromContentId(count, ids, count == 1 ? &got : entryIds);
        // Only what the AV index wrote goes back to the caller.
        if (code == 0 && count == 1 && entryIds != nullptr) {
            entryIds->entryType = content_entry_type_back(got.entryType);
            entryIds->groupId = got.groupId;
            entryIds->contentId = got.contentId;
        }
        return code;
    });
}

MPR::ErrCd AviMMgr::GetContentIdFromEntryId(UInt32 count, const MPR::EntryId* entryIds, UInt32* ids) {
    return ContentCall(0xE23, "GetContentIdFromEntryId", false, count, false, [&](AviCtrl* c, ErrCd*) {
        MPR::EntryId sent = {};
        if (count == 1 && entryIds != nullptr) {
            sent = *entryIds;
            if (sent.entryType > 2) sent.entryType = 0;
        }
        return c->GetContentIdFromEntryId(count, count == 1 && entryIds != nullptr ? &sent : entryIds, ids);
    });
}

MPR::ErrCd AviMMgr::GetDcfNumberFromContentId(UInt32 count, const UInt32* ids, MPR::DcfNumberInfo* numbers) {
    return ContentCall(0xE22, "GetDcfNumberFromContentId", false, kNoCountLimit, false,
                       [&](AviCtrl* c, ErrCd*) { return c->GetDcfNumberFromContentId(count, ids, numbers); });
}

MPR::ErrCd AviMMgr::GetContentIdFromDcfNumber(UInt32 typeCombi, UInt32 dcfNumber, UInt32* contentId) {
    return ContentCall(0xE21, "GetContentIdFromDcfNumber", false, kNoCountLimit, false,
                       [&](AviCtrl* c, ErrCd*) { return c->GetContentIdFromDcfNumber(typeCombi, dcfNumber, contentId); });
}

// ---- thumbnails, GPS and attributes -----------------------------------------------------------

MPR::ErrCd AviMMgr::GetContentThumbnailData(UInt32 contentId, UInt32 size, UInt8* data, UInt8* exists,
                                            UInt32* picSize, UInt32* width, UInt32* height) {
    return ContentCall(0xE20, "GetContentThumbnailData", false, kNoCountLimit, false, [&](AviCtrl* c, ErrCd*) {
        return c->GetContentThumbnailData(contentId, size, data, exists, picSize, width, height);
    });
}

MPR::ErrCd AviMMgr::GetContentGpsRepresentativeInfo(UInt32 contentId, UInt8* exists, MPR::GpsCommonInfo* common,
                                                    MPR::GpsInfoWithTime* gps) {
    return ContentCall(0xE1F, "GetContentGpsRepresentativeInfo", false, kNoCountLimit, false,
                       [&](AviCtrl* c, ErrCd*) {
                           MPR::GpsCommonInfo aviCommon = {};
                           MPR::GpsInfoWithTime aviGps = {};
                           UInt32 code = c->GetContentGpsRepresentativeInfo(contentId, exists, &aviCommon, &aviGps);
                           if (code == 0) {
                               if (common != nullptr) common->timescale = aviCommon.timescale;
                               if (gps != nullptr) content_gps(aviGps, gps);
                           }
                           return code;
                       });
}

MPR::ErrCd AviMMgr::SetContentGpsRepresentativeInfo(UInt32 contentId, const MPR::GpsCommonInfo* common,
                                                    const MPR::GpsInfoWithTime* gps) {
    return ContentCall(0xE10, "SetContentGpsRepresentativeInfo", true, kNoCountLimit, false,
                       [&](AviCtrl* c, ErrCd* own) {
                           if (common == nullptr || gps == nullptr) {
                               *own = ER_INVALID_PARAM;
                               return 0u;
                           }
                           MPR::GpsCommonInfo aviCommon = {common->timescale};
                           MPR::GpsInfoWithTime aviGps = {};
                           content_gps(*gps, &aviGps);
                           return c->SetContentGpsRepresentativeInfo(contentId, &aviCommon, 1, &aviGps);
                       });
}

MPR::ErrCd AviMMgr::GetContentsAttributeList(UInt32 count, const UInt32* ids, MPR::DscContentAttrib* attribs) {
    return ContentCall(0xE1E, "GetContentsAttributeList", false, count, false, [&](AviCtrl* c, ErrCd*) {
        MPR::DscContentAttrib got = {};
        UInt32 code = c->GetContentsAttributeList(count, ids, count == 1 ? &got : attribs);
        if (code == 0 && count == 1 && attribs != nullptr) {
            attribs->dcfNumberInfo.type = content_dcf_type(got.dcfNumberInfo.type);
            attribs->dcfNumberInfo.dcfNumber = got.dcfNumberInfo.dcfNumber;
            attribs->contentCreationTime = got.contentCreationTime;
            attribs->burstShotInfo.burstShotGrpId = got.burstShotInfo.burstShotGrpId;
            attribs->burstShotInfo.isRepresentative = got.burstShotInfo.isRepresentative;
        }
        return code;
    });
}

MPR::ErrCd AviMMgr::SetContentsAttributeList(UInt32 count, const UInt32* ids, const MPR::DscContentAttrib* attribs) {
    return ContentCall(0xE0F, "SetContentsAttributeList", true, count, false, [&](AviCtrl* c, ErrCd*) {
        MPR::DscContentAttrib sent = {};
        if (count == 1 && attribs != nullptr) {
            sent.dcfNumberInfo.type = content_dcf_type(attribs->dcfNumberInfo.type);
            sent.dcfNumberInfo.dcfNumber = attribs->dcfNumberInfo.dcfNumber;
            sent.contentCreationTime = attribs->contentCreationTime;
            sent.burstShotInfo.burstShotGrpId = attribs->burstShotInfo.burstShotGrpId;
            sent.burstShotInfo.isRepresentative = attribs->burstShotInfo.isRepresentative;
        }
        return c->SetContentsAttributeList(count, ids, count == 1 && attribs != nullptr ? &sent : attribs);
    });
}

MPR::ErrCd AviMMgr::RemoveRegisteredContents(UInt32 count, const UInt32* ids, UInt32* burstShotGrpIds) {
    return ContentCall(0xE11, "RemoveRegisteredContents", true, kNoCountLimit, false,
                       [&](AviCtrl* c, ErrCd*) { return c->RemoveRegisteredContents(count, ids, burstShotGrpIds); });
}

// ---- counts and lists -------------------------------------------------------------------------

MPR::ErrCd AviMMgr::GetContentsCountAndId(UInt32 category, UInt32 folderId, UInt32 typeCombi, UInt8 filtering,
                                          UInt32 start, UInt32 max, UInt32* count, UInt32* ids) {
    return ContentCall(0xE1D, "GetContentsCountAndId", false, kNoCountLimit, false, [&](AviCtrl* c, ErrCd*) {
        return c->GetContentsCountAndId(content_category(category), folderId, typeCombi, 0, filtering, start, max,
                                        count, ids);
    });
}

MPR::ErrCd AviMMgr::GetContentsCount(UInt32 category, UInt32 folderId, UInt32 typeCombi, UInt8 filtering,
                                     UInt32* count) {
    return ContentCall(0xE1C, "GetContentsCount", false, kNoCountLimit, false, [&](AviCtrl* c, ErrCd*) {
        return c->GetContentsCount(content_category(category), folderId, typeCombi, 0, filtering, count);
    });
}

MPR::ErrCd AviMMgr::GetContentExistBitmap(UInt32 typeCombi, UInt32 folderId, UInt32 tableSize, UInt8* table) {
    return ContentCall(0xE19, "GetContentExistBitmap", false, kNoCountLimit, false,
                       [&](AviCtrl* c, ErrCd*) { return c->GetContentExistBitmap(typeCombi, folderId, tableSize, table); });
}

MPR::ErrCd AviMMgr::GetContentsCountByType(UInt32 typeCombi, UInt32* count) {
    return ContentCall(0xE17, "GetContentsCountByType", false, kNoCountLimit, false,
                       [&](AviCtrl* c, ErrCd*) { return c->GetContentsCountByType(typeCombi, count); });
}

MPR::ErrCd AviMMgr::GetGrpCategoryCountAndId(UInt32 category, UInt8 filtering, UInt32 start, UInt32 max,
                                             UInt32* count, UInt32* ids) {
    return ContentCall(0xE16, "GetGrpCategoryCountAndId", false, kNoCountLimit, false, [&](AviCtrl* c, ErrCd*) {
        return c->GetGrpCategoryCountAndId(content_category(category), nullptr, filtering, start, max, count, ids);
    });
}

MPR::ErrCd AviMMgr::GetGrpCategoryCount(UInt32 category, UInt8 filtering, UInt32* count) {
    return ContentCall(0xE15, "GetGrpCategoryCount", false, kNoCountLimit, false, [&](AviCtrl* c, ErrCd*) {
        return c->GetGrpCategoryCount(content_category(category), nullptr, filtering, count);
    });
}

MPR::ErrCd AviMMgr::GetFolderAttribute(UInt32 category, UInt32 folderId, MPR::DscFolderAttrib* attrib) {
    return ContentCall(0xE18, "GetFolderAttribute", false, kNoCountLimit, false, [&](AviCtrl* c, ErrCd*) {
        MPR::DscFolderAttrib got = {};
        UInt32 code = c->GetFolderAttribute(content_category(category), folderId, &got);
        if (code == 0 && attrib != nullptr) attrib->folderTime = got.folderTime;
        return code;
    });
}

MPR::ErrCd AviMMgr::GetDateCountAndId(UInt32 typeCombi, UInt8 filtering, UInt32 startDate, UInt32 endDate,
                                      UInt32 max, UInt32* count, UInt32* dates) {
    return ContentCall(0xE14, "GetDateCountAndId", false, kNoCountLimit, false, [&](AviCtrl* c, ErrCd*) {
        return c->GetDateCountAndId(typeCombi, 0, filtering, startDate, endDate, max, count, dates);
    });
}

MPR::ErrCd AviMMgr::GetDateCount(UInt32 typeCombi, UInt8 filtering, UInt32 startDate, UInt32 endDate, UInt32* count) {
    return ContentCall(0xE13, "GetDateCount", false, kNoCountLimit, false, [&](AviCtrl* c, ErrCd*) {
        return c->GetDateCount(typeCombi, 0, filtering, startDate, endDate, count);
    });
}

// ---- registrations ----------------------------------------------------------------------------

MPR::ErrCd AviMMgr::RegisterImportMP4Content(const MPR::Mp4ContentInfo* info, const char* path, UInt8* registered,
                                             UInt32* contentId) {
    return ContentCall(0xE2A, "RegisterImportMP4Content", true, kNoCountLimit, false, [&](AviCtrl* c, ErrCd* own) {
        char rewritten[kRegistryPath];
        if (info == nullptr || ChangePrefix(rewritten, path, kRegistryPath) != ER_OK) {
            *own = ER_INVALID_PARAM;
            return 0u;
        }
        MPR::Mp4ContentInfo copy = *info;
        return c->RegisterImportMP4Content(&copy, rewritten, registered, contentId);
    });
}

MPR::ErrCd AviMMgr::RegisterMP4Content(const MPR::MP4ContentRegistryInfo* info, const char* path,
                                       const MPR::Avi_ContentTimeInfo* time, UInt32* contentId) {
    return ContentCall(0xE0E, "RegisterMP4Content", true, kNoCountLimit, false, [&](AviCtrl* c, ErrCd* own) {
        char rewritten[kRegistryPath];
        if (info == nullptr || time == nullptr || ChangePrefix(rewritten, path, kRegistryPath) != ER_OK) {
            *own = ER_INVALID_PARAM;
            return 0u;
        }
        MPR::MP4ContentRegistryInfo registry = content_mp4_registry(*info);
        MPR::Avi_ContentTimeInfo times = *time;
        return c->RegisterMP4Content(&registry, rewritten, &times, contentId);
    });
}

MPR::ErrCd AviMMgr::RegisterDcf(UInt32 opId, const char* name, bool import, const MPR::DCFContentRegistryInfo* info,
                                const char* path, const MPR::Avi_ContentTimeInfo* time, UInt32* contentId) {
    return ContentCall(opId, name, true, kNoCountLimit, false, [&](AviCtrl* c, ErrCd* own) {
        char rewritten[kRegistryPath];
        if (info == nullptr || time == nullptr || ChangePrefix(rewritten, path, kRegistryPath) != ER_OK) {
            *own = ER_INVALID_PARAM;
            return 0u;
        }
        MPR::DCFContentRegistryInfo size = {info->width, info->height};
        // A caller that does not know the picture's size (the file server's registration of a
        // shot) leaves it to the file.
        if (size.width == 0 || size.height == 0) ReadStillSize(rewritten, &size.width, &size.height);
        MPR::Avi_ContentTimeInfo times = *time;
        return import ? c->RegisterImportDCFContent(&size, rewritten, &times, contentId)
                      : c->RegisterDCFContent(&size, rewritten, &times, contentId);
    });
}

MPR::ErrCd AviMMgr::RegisterImportDCFContent(const MPR::DCFContentRegistryInfo* info, const char* path,
                                             const MPR::Avi_ContentTimeInfo* time, UInt32* contentId) {
    return RegisterDcf(0xE0D, "RegisterImportDCFContent", true, info, path, time, contentId);
}

MPR::ErrCd AviMMgr::RegisterDCFContent(const MPR::DCFContentRegistryInfo* info, const char* path,
                                       const MPR::Avi_ContentTimeInfo* time, UInt32* contentId) {
    return RegisterDcf(0xE0C, "RegisterDCFContent", false, info, path, time, contentId);
}
