// AviCtrl: the AV index control object of one medium, as the AV-index manager's content
// services use it. Every operation answers 0 or an AV index result code; what a medium's
// AV index does not offer answers ER_NOT_SUPPORTED. The records are the media core's
// (the AV index's carry the same fields); the manager converts the values that differ.
#pragma once

#include "mpr/mprif/mpr_core_types.h"
#include "mpr/utils/mpr_types.h"

class AviCtrl {
public:
    // AV index result codes.
    static constexpr UInt32 ER_OK = 0, ER_BADARG = 1, ER_INTERNAL = 0x32000002, ER_NOT_SUPPORTED = 0x32000006;

    AviCtrl() = default;
    virtual ~AviCtrl() = default;
    AviCtrl(const AviCtrl&) = delete;
    AviCtrl& operator=(const AviCtrl&) = delete;

    // 0 to 8; 1 usable, 7 and 8 usable with reservations.
    virtual UInt32 GetAviState() { return 0; }
    virtual UInt32 FlushAVIndexFile(UInt8*) { return ER_NOT_SUPPORTED; }
    virtual UInt32 BreakupBurstShotGrp(UInt32) { return ER_NOT_SUPPORTED; }
    virtual UInt32 AddBurstShotGrp(const MPR::Avi_ContentTimeInfo*, UInt32*) { return ER_NOT_SUPPORTED; }
    virtual UInt32 GetBurstShotGrpContentsCountAndId(UInt32, UInt32, UInt32, UInt32*, UInt32*) {
        return ER_NOT_SUPPORTED;
    }
    virtual UInt32 GetBurstShotGrpContentsCount(UInt32, UInt32*) { return ER_NOT_SUPPORTED; }
    virtual UInt32 GetEntryIdFromContentId(UInt32, const UInt32*, MPR::EntryId*) { return ER_NOT_SUPPORTED; }
    virtual UInt32 GetContentIdFromEntryId(UInt32, const MPR::EntryId*, UInt32*) { return ER_NOT_SUPPORTED; }
    virtual UInt32 GetDcfNumberFromContentId(UInt32, const UInt32*, MPR::DcfNumberInfo*) { return ER_NOT_SUPPORTED; }
    virtual UInt32 GetContentIdFromDcfNumber(UInt32, UInt32, UInt32*) { return ER_NOT_SUPPORTED; }
    virtual UInt32 GetContentThumbnailData(UInt32, UInt32, UInt8*, UInt8*, UInt32*, UInt32*, UInt32*) {
        return ER_NOT_SUPPORTED;
    }
    virtual UInt32 GetContentGpsRepresentativeInfo(UInt32, UInt8*, MPR::GpsCommonInfo*, MPR::GpsInfoWithTime*) {
        return ER_NOT_SUPPORTED;
    }
    virtual UInt32 GetContentsAttributeList(UInt32, const UInt32*, MPR::DscContentAttrib*) { return ER_NOT_SUPPORTED; }
    // The zero between the type combination and the filtering flag is the AV index's own.
    virtual UInt32 GetContentsCountAndId(UInt32, UInt32, UInt32, UInt32, UInt8, UInt32, UInt32, UInt32*, UInt32*) {
        return ER_NOT_SUPPORTED;
    }
    virtual UInt32 GetContentsCount(UInt32, UInt32, UInt32, UInt32, UInt8, UInt32*) { return ER_NOT_SUPPORTED; }
    virtual UInt32 GetBurstShotGrpCountAndId(UInt32, UInt32, UInt32*, UInt32*) { return ER_NOT_SUPPORTED; }
    virtual UInt32 GetBurstShotGrpCount(UInt32*) { return ER_NOT_SUPPORTED; }
    virtual UInt32 GetContentExistBitmap(UInt32, UInt32, UInt32, UInt8*) { return ER_NOT_SUPPORTED; }
    virtual UInt32 GetContentsCountByType(UInt32, UInt32*) { return ER_NOT_SUPPORTED; }
    virtual UInt32 GetGrpCategoryCountAndId(UInt32, void*, UInt8, UInt32, UInt32, UInt32*, UInt32*) {
        return ER_NOT_SUPPORTED;
    }
    virtual UInt32 GetGrpCategoryCount(UInt32, void*, UInt8, UInt32*) { return ER_NOT_SUPPORTED; }
    virtual UInt32 GetFolderAttribute(UInt32, UInt32, MPR::DscFolderAttrib*) { return ER_NOT_SUPPORTED; }
    virtual UInt32 GetDateCountAndId(UInt32, UInt32, UInt8, UInt32, UInt32, UInt32, UInt32*, UInt32*) {
        return ER_NOT_SUPPORTED;
    }
    virtual UInt32 GetDateCount(UInt32, UInt32, UInt8, UInt32, UInt32, UInt32*) { return ER_NOT_SUPPORTED; }
    virtual UInt32 RemoveRegisteredContents(UInt32, const UInt32*, UInt32*) { return ER_NOT_SUPPORTED; }
    virtual UInt32 SetContentGpsRepresentativeInfo(UInt32, const MPR::GpsCommonInfo*, UInt32 count,
                                                   const MPR::GpsInfoWithTime*) {
        (void)count;
        return ER_NOT_SUPPORTED;
    }
    virtual UInt32 SetContentsAttributeList(UInt32, const UInt32*, const MPR::DscContentAttrib*) {
        return ER_NOT_SUPPORTED;
    }
    virtual UInt32 RegisterImportMP4Content(const MPR::Mp4ContentInfo*, const char*, UInt8*, UInt32*) {
        return ER_NOT_SUPPORTED;
    }
    virtual UInt32 RegisterMP4Content(const MPR::MP4ContentRegistryInfo*, const char*, const MPR::Avi_ContentTimeInfo*,
                                      UInt32*) {
        return ER_NOT_SUPPORTED;
    }
    virtual UInt32 RegisterImportDCFContent(const MPR::DCFContentRegistryInfo*, const char*,
                                            const MPR::Avi_ContentTimeInfo*, UInt32*) {
        return ER_NOT_SUPPORTED;
    }
    virtual UInt32 RegisterDCFContent(const MPR::DCFContentRegistryInfo*, const char*, const MPR::Avi_ContentTimeInfo*,
                                      UInt32*) {
        return ER_NOT_SUPPORTED;
    }
};
