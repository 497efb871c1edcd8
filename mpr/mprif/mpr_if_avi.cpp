// The flat API's AV index functions: each runs on the manager of its mmgrId.
#include <cstring>

#include "mpr/mmgrif/mmgr_if.h"
#include "mpr/mprif/mpr_if.h"
#include "mpr/mprif/mpr_if_frame.h"
#include "mpr/mprif/mpr_if_object.h"
#include "mpr/mprif/mpr_if_records.h"

namespace {

bool all_listed() { return g_mprIfState.dispListAvi != 0; }

void avi_put_time_info(const Avi_ContentTimeInfo& info) {
    CWrapPutText(mprif_dbg(), " pContTimeInfo->", true);
    mprif_put_time(mprif_dbg(), "  contentCreationTime     = ", info.contentCreationTime);
    mprif_put_time(mprif_dbg(), "  contentModificationTime = ", info.contentModificationTime);
}

// One content's attributes, field by field (the single element the attribute lists carry).
void avi_put_attrib(const DscContentAttrib& attrib) {
    CWrapPutText(mprif_dbg(), " pDscContentAttribList[0].", true);
    CWrapPutHexParam(mprif_dbg(), "  type             = ", attrib.dcfNumberInfo.type);
    CWrapPutHexParam(mprif_dbg(), "  dcfNumber        = ", attrib.dcfNumberInfo.dcfNumber);
    mprif_put_time(mprif_dbg(), "  contentCreationTime = ", attrib.contentCreationTime);
    CWrapPutHexParam(mprif_dbg(), "  burstShotGrpId   = ", attrib.burstShotInfo.burstShotGrpId);
    CWrapPutBoolParam(mprif_dbg(), "  isRepresentative = ", attrib.burstShotInfo.isRepresentative);
}

UInt32 avi_register_dcf(UInt32 apiNo, UInt32 id, UInt32 mmgrId, const DCFContentRegistryInfo* info, const char* path,
                        const Avi_ContentTimeInfo* time, UInt32* contentId, bool import) {
    MprIfFrame frame(MprIfFrame::kAvi, apiNo, id);
    if (info == nullptr || path == nullptr || time == nullptr || contentId == nullptr) return frame.Invalid();
    CWrapPutMmgrId(mprif_dbg(), mmgrId);
    CWrapPutText(mprif_dbg(), " pContRegInfo->", true);
    CWrapPutDecParam(mprif_dbg(), "  width  = ", info->width);
    CWrapPutDecParam(mprif_dbg(), "  height = ", info->height);
    CWrapPutStrParam(mprif_dbg(), " *pFileAccessPath = ", path);
    avi_put_time_info(*time);
    UInt32 result = frame.Convert(mprif_obj().Avi(id, mmgrId, [&](MMgrIf& m) {
        return import ? m.RegisterImportDCFContent(info, path, time, contentId)
                      : m.RegisterDCFContent(info, path, time, contentId);
    }), true);
    if (result == 0) CWrapPutHexParam(mprif_dbg(), " *pContentId = ", *contentId);
    return frame.Return(result);
}

// A query of one count.
template <typename Op>
UInt32 avi_count(UInt32 apiNo, UInt32 id, UInt32 mmgrId, UInt32* count, const char* label, Op op) {
    MprIfFrame frame(MprIfFrame::kAvi, apiNo, id);
    if (count == nullptr) return frame.Invalid();
    CWrapPutMmgrId(mprif_dbg(), mmgrId);
    UInt32 result = frame.Convert(mprif_obj().Avi(id, mmgrId, op), true);
    if (result == 0) CWrapPutDecParam(mprif_dbg(), label, *count);
    return frame.Return(result);
}

// A query of a count and a list.
template <typename Op>
UInt32 avi_list(UInt32 apiNo, UInt32 id, UInt32 mmgrId, UInt32* count, UInt32* list, const char* countLabel,
                const char* listLabel, Op op) {
    MprIfFrame frame(MprIfFrame::kAvi, apiNo, id);
    if (count == nullptr || list == nullptr) return frame.Invalid();
    CWrapPutMmgrId(mprif_dbg(), mmgrId);
    UInt32 result = frame.Convert(mprif_obj().Avi(id, mmgrId, op), true);
    if (result == 0) {
        CWrapPutDecParam(mprif_dbg(), countLabel, *count);
        mprif_put_id_list(mprif_dbg(), listLabel, list, *count, all_listed());
    }
    return frame.Return(result);
}

}  // namespace

UInt32 MprAvi_AddBurstShotGrp(UInt32 mmgrId, const Avi_ContentTimeInfo* pContTimeInfo, UInt32* pBurstShotGrpId) {
    MPRIF_AVI_CREATED();
    MprIfFrame frame(MprIfFrame::kAvi, kAviAddBurstShotGrp, MprAviId::kAddBurstShotGrp);
    if (pContTimeInfo == nullptr || pBurstShotGrpId == nullptr) return frame.Invalid();
    CWrapPutMmgrId(mprif_dbg(), mmgrId);
    avi_put_time_info(*pContTimeInfo);
    UInt32 result = frame.Convert(mprif_obj().Avi(MprAviId::kAddBurstShotGrp, mmgrId, [&](MMgrIf& m) {
        return m.AddBurstShotGrp(pContTimeInfo, pBurstShotGrpId);
    }), true);
    if (result == 0) CWrapPutHexParam(mprif_dbg(), " *pBurstShotGrpId = ", *pBurstShotGrpId);
    return frame.Return(result);
}

UInt32 MprAvi_BreakupBurstShotGrp(UInt32 mmgrId, UInt32 burstShotGrpId) {
    MPRIF_AVI_CREATED();
    MprIfFrame frame(MprIfFrame::kAvi, kAviBreakupBurstShotGrp, MprAviId::kBreakupBurstShotGrp);
    CWrapPutMmgrId(mprif_dbg(), mmgrId);
    CWrapPutHexParam(mprif_dbg(), " burstShotGrpId = ", burstShotGrpId);
    return frame.Finish(mprif_obj().Avi(MprAviId::kBreakupBurstShotGrp, mmgrId,
                                    [&](MMgrIf& m) { return m.BreakupBurstShotGrp(burstShotGrpId); }));
}

UInt32 MprAvi_RegisterDCFContent(UInt32 mmgrId, const DCFContentRegistryInfo* pContRegInfo,
                                 const char* pFileAccessPath, const Avi_ContentTimeInfo* pContTimeInfo,
                                 UInt32* pContentId) {
    MPRIF_AVI_CREATED();
    return avi_register_dcf(kAviRegisterDCFContent, MprAviId::kRegisterDCFContent, mmgrId, pContRegInfo,
                            pFileAccessPath, pContTimeInfo, pContentId, false);
}

UInt32 MprAvi_RegisterImportDCFContent(UInt32 mmgrId, const DCFContentRegistryInfo* pContRegInfo,
                                       const char* pFileAccessPath, const Avi_ContentTimeInfo* pContTimeInfo,
                                       UInt32* pContentId) {
    MPRIF_AVI_CREATED();
    return avi_register_dcf(kAviRegisterImportDCFContent, MprAviId::kRegisterImportDCFContent, mmgrId, pContRegInfo,
                            pFileAccessPath, pContTimeInfo, pContentId, true);
}

UInt32 MprAvi_RegisterMP4Content(UInt32 mmgrId, const MP4ContentRegistryInfo* pContRegInfo,
                                 const char* pFileAccessPath, const Avi_ContentTimeInfo* pContTimeInfo,
                                 UInt32* pContentId) {
    MPRIF_AVI_CREATED();
    MprIfFrame frame(MprIfFrame::kAvi, kAviRegisterMP4Content, MprAviId::kRegisterMP4Content);
    if (pContRegInfo == nullptr || pFileAccessPath == nullptr || pContTimeInfo == nullptr || pContentId == nullptr) {
        return frame.Invalid();
    }
    CWrapPutMmgrId(mprif_dbg(), mmgrId);
    CWrapPutText(mprif_dbg(), " pContRegInfo->", true);
    CWrapPutHexParam(mprif_dbg(), "  tvSystem       = ", pContRegInfo->tvSystem);
    CWrapPutHexParam(mprif_dbg(), "  definitionInfo = ", pContRegInfo->definitionInfo);
    CWrapPutHexParam(mprif_dbg(), "  quality        = ", pContRegInfo->quality);
    CWrapPutHexParam(mprif_dbg(), "  audioType      = ", pContRegInfo->audioType);
    CWrapPutHexParam(mprif_dbg(), "  videoType      = ", pContRegInfo->videoType);
    CWrapPutHexParam(mprif_dbg(), "  aspectInfo     = ", pContRegInfo->aspectInfo);
    CWrapPutDecParam(mprif_dbg(), "  durationTime   = ", pContRegInfo->durationTime);
    CWrapPutStrParam(mprif_dbg(), " *pFileAccessPath = ", pFileAccessPath);
    avi_put_time_info(*pContTimeInfo);
    MPR::MP4ContentRegistryInfo core = *pContRegInfo;
    core.definitionInfo = ConvToMprVResolutionForRegistry(pContRegInfo->definitionInfo);
    UInt32 result = frame.Convert(mprif_obj().Avi(MprAviId::kRegisterMP4Content, mmgrId, [&](MMgrIf& m) {
        return m.RegisterMP4Content(&core, pFileAccessPath, pContTimeInfo, pContentId);
    }), true);
    if (result == 0) CWrapPutHexParam(mprif_dbg(), " *pContentId = ", *pContentId);
    return frame.Return(result);
}

UInt32 MprAvi_SetContentsAttributeList(UInt32 mmgrId, UInt32 contentsCount, const UInt32* pContentIdList,
                                       const DscContentAttrib* pDscContentAttribList) {
    MPRIF_AVI_CREATED();
    MprIfFrame frame(MprIfFrame::kAvi, kAviSetContentsAttributeList, MprAviId::kSetContentsAttributeList);
    if (contentsCount != 1 || pContentIdList == nullptr || pDscContentAttribList == nullptr) return frame.Invalid();
    CWrapPutMmgrId(mprif_dbg(), mmgrId);
    CWrapPutDecParam(mprif_dbg(), " contentsCount = ", contentsCount);
    mprif_put_id_list(mprif_dbg(), " pContentIdList", pContentIdList, contentsCount, all_listed());
    avi_put_attrib(*pDscContentAttribList);
    MPR::DscContentAttrib core;
    mprif_attrib_to_core(*pDscContentAttribList, &core);
    return frame.Finish(mprif_obj().Avi(MprAviId::kSetContentsAttributeList, mmgrId, [&](MMgrIf& m) {
        return m.SetContentsAttributeList(contentsCount, pContentIdList, &core);
    }));
}

UInt32 MprAvi_SetContentGpsRepresentativeInfo(UInt32 mmgrId, UInt32 contentId, const GpsCommonInfo* pGpsCommonInfo,
                                              const GpsInfoWithTime* pGpsInfo) {
    MPRIF_AVI_CREATED();
    MprIfFrame frame(MprIfFrame::kAvi, kAviSetContentGpsRepresentativeInfo,
                     MprAviId::kSetContentGpsRepresentativeInfo);
    if (pGpsCommonInfo == nullptr || pGpsInfo == nullptr) return frame.Invalid();
    CWrapPutMmgrId(mprif_dbg(), mmgrId);
    CWrapPutHexParam(mprif_dbg(), " contentId = ", contentId);
    CWrapPutText(mprif_dbg(), " pGpsCommonInfo->", true);
    CWrapPutDecParam(mprif_dbg(), "  timescale = ", pGpsCommonInfo->timescale);
    CWrapPutText(mprif_dbg(), " pGpsInfo->", true);
    CWrapPutDecParam(mprif_dbg(), "  time = ", static_cast<UInt32>(pGpsInfo->time));
    mprif_put_gps(mprif_dbg(), "  gpsInfo.", pGpsInfo->gpsInfo);
    MPR::GpsInfoWithTime core = {};
    core.time = pGpsInfo->time;
    mprif_gps_to_core(pGpsInfo->gpsInfo, &core.gpsInfo);
    return frame.Finish(mprif_obj().Avi(MprAviId::kSetContentGpsRepresentativeInfo, mmgrId, [&](MMgrIf& m) {
        return m.SetContentGpsRepresentativeInfo(contentId, pGpsCommonInfo, &core);
    }));
}

UInt32 MprAvi_RegisterImportMP4Content(UInt32 mmgrId, const Mp4ContentInfo* pContentInfo,
                                       const char* pFileAccessPath, UInt32* pbRegisterExec, UInt32* pContentId) {
    MPRIF_AVI_CREATED();
    MprIfFrame frame(MprIfFrame::kAvi, kAviRegisterImportMP4Content, MprAviId::kRegisterImportMP4Content);
    if (pContentInfo == nullptr || pFileAccessPath == nullptr || pbRegisterExec == nullptr || pContentId == nullptr) {
        return frame.Invalid();
    }
    CWrapPutMmgrId(mprif_dbg(), mmgrId);
    mprif_put_mp4(mprif_dbg(), " pContentInfo->", *pContentInfo);
    CWrapPutStrParam(mprif_dbg(), " *pFileAccessPath = ", pFileAccessPath);
    MPR::Mp4ContentInfo core;
    mprif_mp4_to_core(*pContentInfo, &core);
    UInt8 registered = 0;
    MPR::ErrCd coreResult = mprif_obj().Avi(MprAviId::kRegisterImportMP4Content, mmgrId, [&](MMgrIf& m) {
        return m.RegisterImportMP4Content(&core, pFileAccessPath, &registered, pContentId);
    });
    *pbRegisterExec = ConvFromMprBool(registered);
    UInt32 result = frame.Convert(coreResult, true);
    if (result == 0) {
        CWrapPutBoolParam(mprif_dbg(), " *pbRegisterExec = ", *pbRegisterExec);
        CWrapPutHexParam(mprif_dbg(), " *pContentId     = ", *pContentId);
    }
    return frame.Return(result);
}

UInt32 MprAvi_RemoveRegisteredContents(UInt32 mmgrId, UInt32 contentsCount, const UInt32* pContentIdList,
                                       UInt32* pBurstShotGrpIdList) {
    MPRIF_AVI_CREATED();
    MprIfFrame frame(MprIfFrame::kAvi, kAviRemoveRegisteredContents, MprAviId::kRemoveRegisteredContents);
    if (pContentIdList == nullptr || pBurstShotGrpIdList == nullptr) return frame.Invalid();
    CWrapPutMmgrId(mprif_dbg(), mmgrId);
    CWrapPutDecParam(mprif_dbg(), " contentsCount = ", contentsCount);
    mprif_put_id_list(mprif_dbg(), " pContentIdList", pContentIdList, contentsCount, all_listed());
    UInt32 result = frame.Convert(mprif_obj().Avi(MprAviId::kRemoveRegisteredContents, mmgrId, [&](MMgrIf& m) {
        return m.RemoveRegisteredContents(contentsCount, pContentIdList, pBurstShotGrpIdList);
    }), true);
    if (result == 0) {
        mprif_put_id_list(mprif_dbg(), " pBurstShotGrpIdList", pBurstShotGrpIdList, contentsCount, all_listed());
    }
    return frame.Return(result);
}

UInt32 MprAvi_FlushAVIndexFile(UInt32 mmgrId, UInt32* pIsDone) {
    MPRIF_AVI_CREATED();
    MprIfFrame frame(MprIfFrame::kAvi, kAviFlushAVIndexFile, MprAviId::kFlushAVIndexFile);
    if (pIsDone == nullptr) return frame.Invalid();
    CWrapPutMmgrId(mprif_dbg(), mmgrId);
    UInt8 done = 0;
    MPR::ErrCd core =
        mprif_obj().Avi(MprAviId::kFlushAVIndexFile, mmgrId, [&](MMgrIf& m) { return m.FlushAVIndexFile(&done); });
    *pIsDone = ConvFromMprBool(done);
    UInt32 result = frame.Convert(core, true);
    if (result == 0) CWrapPutBoolParam(mprif_dbg(), " *pIsDone = ", *pIsDone);
    return frame.Return(result);
}

UInt32 MprAvi_GetDateCount(UInt32 mmgrId, UInt32 typeCombi, UInt32 doRepresentativeFiltering, UInt32 startDate,
                           UInt32 endDate, UInt32* pDateCount) {
    MPRIF_AVI_CREATED();
    return avi_count(kAviGetDateCount, MprAviId::kGetDateCount, mmgrId, pDateCount, " *pDateCount = ",
                     [&](MMgrIf& m) {
                         return m.GetDateCount(typeCombi, ConvToMprBool(doRepresentativeFiltering), startDate, endDate,
                                               pDateCount);
                     });
}

UInt32 MprAvi_GetDateCountAndId(UInt32 mmgrId, UInt32 typeCombi, UInt32 doRepresentativeFiltering,
                                UInt32 startDate, UInt32 endDate, UInt32 maxCount, UInt32* pDateCount,
                                UInt32* pDateList) {
    MPRIF_AVI_CREATED();
    return avi_list(kAviGetDateCountAndId, MprAviId::kGetDateCountAndId, mmgrId, pDateCount, pDateList,
                    " *pDateCount = ", " pDateList", [&](MMgrIf& m) {
                        return m.GetDateCountAndId(typeCombi, ConvToMprBool(doRepresentativeFiltering), startDate,
                                                   endDate, maxCount, pDateCount, pDateList);
                    });
}

UInt32 MprAvi_GetGrpCategoryCount(UInt32 mmgrId, UInt32 grpCategory, UInt32 doRepresentativeFiltering,
                                  UInt32* pFolderCount) {
    MPRIF_AVI_CREATED();
    return avi_count(kAviGetGrpCategoryCount, MprAviId::kGetGrpCategoryCount, mmgrId, pFolderCount,
                     " *pFolderCount = ", [&](MMgrIf& m) {
                         return m.GetGrpCategoryCount(grpCategory, ConvToMprBool(doRepresentativeFiltering),
                                                      pFolderCount);
                     });
}

UInt32 MprAvi_GetGrpCategoryCountAndId(UInt32 mmgrId, UInt32 grpCategory, UInt32 doRepresentativeFiltering,
                                       UInt32 startPos, UInt32 maxCount, UInt32* pFolderCount,
                                       UInt32* pFolderIdList) {
    MPRIF_AVI_CREATED();
    return avi_list(kAviGetGrpCategoryCountAndId, MprAviId::kGetGrpCategoryCountAndId, mmgrId, pFolderCount,
                    pFolderIdList, " *pFolderCount = ", " pFolderIdList", [&](MMgrIf& m) {
                        return m.GetGrpCategoryCountAndId(grpCategory, ConvToMprBool(doRepresentativeFiltering),
                                                          startPos, maxCount, pFolderCount, pFolderIdList);
                    });
}

UInt32 MprAvi_GetContentsCountByType(UInt32 mmgrId, UInt32 typeCombi, UInt32* pContentsCount) {
    MPRIF_AVI_CREATED();
    return avi_count(kAviGetContentsCountByType, MprAviId::kGetContentsCountByType, mmgrId, pContentsCount,
                     " *pContentsCount = ", [&](MMgrIf& m) { return m.GetContentsCountByType(typeCombi, pContentsCount); });
}

UInt32 MprAvi_GetFolderAttribute(UInt32 mmgrId, UInt32 grpCategory, UInt32 folderId,
                                 DscFolderAttrib* pDscFolderAttrib) {
    MPRIF_AVI_CREATED();
    MprIfFrame frame(MprIfFrame::kAvi, kAviGetFolderAttribute, MprAviId::kGetFolderAttribute);
    if (pDscFolderAttrib == nullptr) return frame.Invalid();
    CWrapPutMmgrId(mprif_dbg(), mmgrId);
    CWrapPutHexParam(mprif_dbg(), " grpCategory = ", grpCategory);
    CWrapPutHexParam(mprif_dbg(), " folderId    = ", folderId);
    UInt32 result = frame.Convert(mprif_obj().Avi(MprAviId::kGetFolderAttribute, mmgrId, [&](MMgrIf& m) {
        return m.GetFolderAttribute(grpCategory, folderId, pDscFolderAttrib);
    }), true);
    if (result == 0) mprif_put_time(mprif_dbg(), " pDscFolderAttrib->folderTime = ", pDscFolderAttrib->folderTime);
    return frame.Return(result);
}

UInt32 MprAvi_GetContentExistBitmap(UInt32 mmgrId, UInt32 typeCombi, UInt32 folderId, UInt32 bitmapTblSize,
                                    UInt8* pBitmapTbl) {
    MPRIF_AVI_CREATED();
    MprIfFrame frame(MprIfFrame::kAvi, kAviGetContentExistBitmap, MprAviId::kGetContentExistBitmap);
    if (pBitmapTbl == nullptr) return frame.Invalid();
    CWrapPutMmgrId(mprif_dbg(), mmgrId);
    CWrapPutHexParam(mprif_dbg(), " typeCombi     = ", typeCombi);
    CWrapPutHexParam(mprif_dbg(), " folderId      = ", folderId);
    CWrapPutDecParam(mprif_dbg(), " bitmapTblSize = ", bitmapTblSize);
    return frame.Finish(mprif_obj().Avi(MprAviId::kGetContentExistBitmap, mmgrId, [&](MMgrIf& m) {
        return m.GetContentExistBitmap(typeCombi, folderId, bitmapTblSize, pBitmapTbl);
    }));
}

UInt32 MprAvi_GetBurstShotGrpCount(UInt32 mmgrId, UInt32* pFolderCount) {
    MPRIF_AVI_CREATED();
    return avi_count(kAviGetBurstShotGrpCount, MprAviId::kGetBurstShotGrpCount, mmgrId, pFolderCount,
                     " *pFolderCount = ", [&](MMgrIf& m) { return m.GetBurstShotGrpCount(pFolderCount); });
}

UInt32 MprAvi_GetBurstShotGrpCountAndId(UInt32 mmgrId, UInt32 startPos, UInt32 maxCount, UInt32* pFolderCount,
                                        UInt32* pFolderIdList) {
    MPRIF_AVI_CREATED();
    return avi_list(kAviGetBurstShotGrpCountAndId, MprAviId::kGetBurstShotGrpCountAndId, mmgrId, pFolderCount,
                    pFolderIdList, " *pFolderCount    = ", " pFolderIdList", [&](MMgrIf& m) {
                        return m.GetBurstShotGrpCountAndId(startPos, maxCount, pFolderCount, pFolderIdList);
                    });
}

UInt32 MprAvi_GetContentsCount(UInt32 mmgrId, UInt32 grpCategory, UInt32 folderId, UInt32 typeCombi,
                               UInt32 doRepresentativeFiltering, UInt32* pContentsCount) {
    MPRIF_AVI_CREATED();
    return avi_count(kAviGetContentsCount, MprAviId::kGetContentsCount, mmgrId, pContentsCount,
                     " *pContentsCount = ", [&](MMgrIf& m) {
                         return m.GetContentsCount(grpCategory, folderId, typeCombi,
                                                   ConvToMprBool(doRepresentativeFiltering), pContentsCount);
                     });
}

UInt32 MprAvi_GetContentsCountAndId(UInt32 mmgrId, UInt32 grpCategory, UInt32 folderId, UInt32 typeCombi,
                                    UInt32 doRepresentativeFiltering, UInt32 startPos, UInt32 maxCount,
                                    UInt32* pContentsCount, UInt32* pContentIdList) {
    MPRIF_AVI_CREATED();
    return avi_list(kAviGetContentsCountAndId, MprAviId::kGetContentsCountAndId, mmgrId, pContentsCount,
                    pContentIdList, " *pContentsCount = ", " pContentIdList", [&](MMgrIf& m) {
                        return m.GetContentsCountAndId(grpCategory, folderId, typeCombi,
                                                       ConvToMprBool(doRepresentativeFiltering), startPos, maxCount,
                                                       pContentsCount, pContentIdList);
                    });
}

UInt32 MprAvi_GetContentsAttributeList(UInt32 mmgrId, UInt32 maxCount, const UInt32* pContentIdList,
                                       DscContentAttrib* pDscContentAttribList) {
    MPRIF_AVI_CREATED();
    MprIfFrame frame(MprIfFrame::kAvi, kAviGetContentsAttributeList, MprAviId::kGetContentsAttributeList);
    if (maxCount != 1 || pContentIdList == nullptr || pDscContentAttribList == nullptr) return frame.Invalid();
    CWrapPutMmgrId(mprif_dbg(), mmgrId);
    CWrapPutDecParam(mprif_dbg(), " maxCount = ", maxCount);
    mprif_put_id_list(mprif_dbg(), " pContentIdList", pContentIdList, maxCount, all_listed());
    MPR::DscContentAttrib core = {};
    MPR::ErrCd coreResult = mprif_obj().Avi(MprAviId::kGetContentsAttributeList, mmgrId, [&](MMgrIf& m) {
        return m.GetContentsAttributeList(maxCount, pContentIdList, &core);
    });
    if (coreResult != MPR::ER_OK) core = {};
    mprif_attrib_from_core(core, pDscContentAttribList);
    UInt32 result = frame.Convert(coreResult, true);
    if (result == 0) {
        avi_put_attrib(*pDscContentAttribList);
    }
    return frame.Return(result);
}

UInt32 MprAvi_GetContentGpsRepresentativeInfo(UInt32 mmgrId, UInt32 contentId, UInt32* pbExist,
                                              GpsCommonInfo* pGpsCommonInfo, GpsInfoWithTime* pGpsInfo) {
    MPRIF_AVI_CREATED();
    MprIfFrame frame(MprIfFrame::kAvi, kAviGetContentGpsRepresentativeInfo,
                     MprAviId::kGetContentGpsRepresentativeInfo);
    if (pbExist == nullptr || pGpsCommonInfo == nullptr || pGpsInfo == nullptr) return frame.Invalid();
    CWrapPutMmgrId(mprif_dbg(), mmgrId);
    CWrapPutHexParam(mprif_dbg(), " contentId = ", contentId);
    UInt8 exists = 0;
    MPR::GpsInfoWithTime core = {};
    MPR::ErrCd coreResult = mprif_obj().Avi(MprAviId::kGetContentGpsRepresentativeInfo, mmgrId, [&](MMgrIf& m) {
        return m.GetContentGpsRepresentativeInfo(contentId, &exists, pGpsCommonInfo, &core);
    });
    *pbExist = ConvFromMprBool(exists);
    pGpsInfo->time = core.time;
    mprif_gps_from_core(core.gpsInfo, &pGpsInfo->gpsInfo);
    UInt32 result = frame.Convert(coreResult, true);
    if (result == 0) {
        CWrapPutBoolParam(mprif_dbg(), " *pbExist = ", *pbExist);
        CWrapPutText(mprif_dbg(), " pGpsCommonInfo->", true);
        CWrapPutDecParam(mprif_dbg(), "  timescale = ", pGpsCommonInfo->timescale);
        CWrapPutText(mprif_dbg(), " pGpsInfo->", true);
        CWrapPutDecParam(mprif_dbg(), "  time = ", static_cast<UInt32>(pGpsInfo->time));
        mprif_put_gps(mprif_dbg(), "  gpsInfo.", pGpsInfo->gpsInfo);
    }
    return frame.Return(result);
}

UInt32 MprAvi_GetContentThumbnailData(UInt32 mmgrId, UInt32 contentId, UInt32 size, UInt8* pThumbnailData,
                                      UInt32* pbThumbnailExist, UInt32* pThumbnailPicSize, UInt32* pWidth,
                                      UInt32* pHeight) {
    MPRIF_AVI_CREATED();
    MprIfFrame frame(MprIfFrame::kAvi, kAviGetContentThumbnailData, MprAviId::kGetContentThumbnailData);
    if (pThumbnailData == nullptr || pbThumbnailExist == nullptr || pThumbnailPicSize == nullptr ||
        pWidth == nullptr || pHeight == nullptr) {
        return frame.Invalid();
    }
    CWrapPutMmgrId(mprif_dbg(), mmgrId);
    CWrapPutHexParam(mprif_dbg(), " contentId = ", contentId);
    CWrapPutDecParam(mprif_dbg(), " size      = ", size);
    UInt8 exists = 0;
    MPR::ErrCd coreResult = mprif_obj().Avi(MprAviId::kGetContentThumbnailData, mmgrId, [&](MMgrIf& m) {
        return m.GetContentThumbnailData(contentId, size, pThumbnailData, &exists, pThumbnailPicSize, pWidth, pHeight);
    });
    *pbThumbnailExist = ConvFromMprBool(exists);
    UInt32 result = frame.Convert(coreResult, true);
    if (result == 0) {
        CWrapPutHexParam(mprif_dbg(), " *pThumbnailData    = ", size > 0 ? pThumbnailData[0] : 0);
        CWrapPutBoolParam(mprif_dbg(), " *pbThumbnailExist  = ", *pbThumbnailExist);
        CWrapPutDecParam(mprif_dbg(), " *pThumbnailPicSize = ", *pThumbnailPicSize);
        CWrapPutDecParam(mprif_dbg(), " *pWidth            = ", *pWidth);
        CWrapPutDecParam(mprif_dbg(), " *pHeight           = ", *pHeight);
    }
    return frame.Return(result);
}

UInt32 MprAvi_GetContentIdFromDcfNumber(UInt32 mmgrId, UInt32 typeCombi, UInt32 dcfNumber, UInt32* pContentId) {
    MPRIF_AVI_CREATED();
    return avi_count(kAviGetContentIdFromDcfNumber, MprAviId::kGetContentIdFromDcfNumber, mmgrId, pContentId,
                     " *pContentId = ",
                     [&](MMgrIf& m) { return m.GetContentIdFromDcfNumber(typeCombi, dcfNumber, pContentId); });
}

UInt32 MprAvi_GetDcfNumberFromContentId(UInt32 mmgrId, UInt32 contentsCount, const UInt32* pContentIdList,
                                        DcfNumberInfo* pDcfNumberInfoList) {
    MPRIF_AVI_CREATED();
    MprIfFrame frame(MprIfFrame::kAvi, kAviGetDcfNumberFromContentId, MprAviId::kGetDcfNumberFromContentId);
    if (pContentIdList == nullptr || pDcfNumberInfoList == nullptr) return frame.Invalid();
    CWrapPutMmgrId(mprif_dbg(), mmgrId);
    CWrapPutDecParam(mprif_dbg(), " contentsCount = ", contentsCount);
    mprif_put_id_list(mprif_dbg(), " pContentIdList", pContentIdList, contentsCount, all_listed());
    UInt32 result = frame.Convert(mprif_obj().Avi(MprAviId::kGetDcfNumberFromContentId, mmgrId, [&](MMgrIf& m) {
        return m.GetDcfNumberFromContentId(contentsCount, pContentIdList, pDcfNumberInfoList);
    }), true);
    if (result == 0) {
        mprif_put_dcf_list(mprif_dbg(), " pDcfNumberInfoList", pDcfNumberInfoList, contentsCount, all_listed());
    }
    return frame.Return(result);
}

UInt32 MprAvi_GetContentIdFromEntryId(UInt32 mmgrId, UInt32 contentsCount,
                                      const pub_EntryId::EntryId* pEntryIdList, UInt32* pContentIdList) {
    MPRIF_AVI_CREATED();
    MprIfFrame frame(MprIfFrame::kAvi, kAviGetContentIdFromEntryId, MprAviId::kGetContentIdFromEntryId);
    if (contentsCount != 1 || pEntryIdList == nullptr || pContentIdList == nullptr) return frame.Invalid();
    CWrapPutMmgrId(mprif_dbg(), mmgrId);
    mprif_put_entry_id(mprif_dbg(), " entryId.", pEntryIdList[0]);
    UInt32 result = frame.Convert(mprif_obj().Avi(MprAviId::kGetContentIdFromEntryId, mmgrId, [&](MMgrIf& m) {
        return m.GetContentIdFromEntryId(contentsCount, pEntryIdList, pContentIdList);
    }), true);
    if (result == 0) mprif_put_id_list(mprif_dbg(), " pContentIdList", pContentIdList, contentsCount, all_listed());
    return frame.Return(result);
}

UInt32 MprAvi_GetEntryIdFromContentId(UInt32 mmgrId, UInt32 contentsCount, const UInt32* pContentIdList,
                                      pub_EntryId::EntryId* pEntryIdList) {
    MPRIF_AVI_CREATED();
    MprIfFrame frame(MprIfFrame::kAvi, kAviGetEntryIdFromContentId, MprAviId::kGetEntryIdFromContentId);
    if (contentsCount != 1 || pContentIdList == nullptr || pEntryIdList == nullptr) return frame.Invalid();
    CWrapPutMmgrId(mprif_dbg(), mmgrId);
    mprif_put_id_list(mprif_dbg(), " pContentIdList", pContentIdList, contentsCount, all_listed());
    UInt32 result = frame.Convert(mprif_obj().Avi(MprAviId::kGetEntryIdFromContentId, mmgrId, [&](MMgrIf& m) {
        return m.GetEntryIdFromContentId(contentsCount, pContentIdList, pEntryIdList);
    }), true);
    if (result == 0) mprif_put_entry_list(mprif_dbg(), " pEntryIdList", pEntryIdList, contentsCount, all_listed());
    return frame.Return(result);
}

UInt32 MprAvi_GetBurstShotGrpContentsCount(UInt32 mmgrId, UInt32 burstShotGrpId, UInt32* pContentsCount) {
    MPRIF_AVI_CREATED();
    return avi_count(kAviGetBurstShotGrpContentsCount, MprAviId::kGetBurstShotGrpContentsCount, mmgrId,
                     pContentsCount, " *pContentsCount = ",
                     [&](MMgrIf& m) { return m.GetBurstShotGrpContentsCount(burstShotGrpId, pContentsCount); });
}

UInt32 MprAvi_GetBurstShotGrpContentsCountAndId(UInt32 mmgrId, UInt32 burstShotGrpId, UInt32 startPos,
                                                UInt32 maxCount, UInt32* pContentsCount, UInt32* pContentIdList) {
    MPRIF_AVI_CREATED();
    return avi_list(kAviGetBurstShotGrpContentsCountAndId, MprAviId::kGetBurstShotGrpContentsCountAndId, mmgrId,
                    pContentsCount, pContentIdList, " *pContentsCount = ", " pContentIdList", [&](MMgrIf& m) {
                        return m.GetBurstShotGrpContentsCountAndId(burstShotGrpId, startPos, maxCount, pContentsCount,
                                                                   pContentIdList);
                    });
}

UInt32 MprAvi_GetAVIndexStatus(UInt32 mmgrId, UInt32* pAVIndexStatus) {
    MPRIF_AVI_CREATED();
    MprIfFrame frame(MprIfFrame::kAvi, kAviGetAVIndexStatus, MprAviId::kGetAVIndexStatus);
    if (pAVIndexStatus == nullptr) return frame.Invalid();
    CWrapPutMmgrId(mprif_dbg(), mmgrId);
    UInt32 status = 0;
    MPR::ErrCd core =
        mprif_obj().Avi(MprAviId::kGetAVIndexStatus, mmgrId, [&](MMgrIf& m) { return m.GetAVIndexStatus(&status); });
    UInt32 result = frame.Convert(core, true);
    if (result == 0) {
        *pAVIndexStatus = status;
        CWrapPutHexParam(mprif_dbg(), " *pAVIndexStatus = ", status);
    }
    return frame.Return(result);
}
