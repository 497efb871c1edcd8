// The AVCHD side of the AV index. Every operation below that the AVCHD database's consistency
// check, repair and salvage call goes to the API's implementation (avi_dsc_consist.cpp), a
// recording's start and its clip's registration too (avi_dsc_acsr.cpp); an API without one is
// not ready and answers ER_INTERNAL. The index's dubbing, divide and chapter-copy operations
// are placeholders that answer ER_NOT_SUPPORTED.
#include <cstring>

#include "avindex/dscapi/avi_dsc_acsr.h"
#include "avindex/dscapi/avi_dsc_api.h"
#include "avindex/sdk/avi_sdk.h"

namespace {

// A clip of the AVCHD database handed to the index's load: its two dates, its chapter
// duration and its profile; a detail without a valid date is loaded bare.
uint32_t avchd_detail_load(avi_DscAcsr& impl, const AviAvcHdContentDetail& detail) {
    MPR::ContentTime times[2] = {};
    static_assert(sizeof times[0] == sizeof detail.date[0], "a date is a content time");
    std::memcpy(&times[0], detail.date[0], sizeof times[0]);
    std::memcpy(&times[1], detail.date[1], sizeof times[1]);
    avi_RepairProfileInfo profile{};
    const uint32_t r = AviDscConv::ConvAvcHdDetailToProfile(detail, &profile);
    if (r != 0) return avi_DscAcsr::ConvertErrCd(0, r);
    const uint32_t infoFlag = detail.available != 0 ? 1 : 0;
    return impl.RunInconsistencyRealAvcHdContentInfoLoad(infoFlag, times, detail.duration[0], &profile);
}

}  // namespace

uint32_t avi_DscApi::GetAvcHdState(uint32_t* state) {
    return IndexCall("GetAvcHdState", 21069, 21072, state != nullptr, [&](avi_DscAcsr& a) { return a.GetAvcHdState(state); });
}

uint32_t avi_DscApi::SetAvcHdState(uint32_t state) {
    return IndexCall("SetAvcHdState", 21066, 21068, true, [&](avi_DscAcsr& a) { return a.SetAvcHdState(state); });
}

uint32_t avi_DscApi::BeginMplsFileInfoCheck() {
    return IndexCall("BeginMplsFileInfoCheck", 21038, 21040, true, [&](avi_DscAcsr& a) { return a.BeginMplsFileInfoCheck(); });
}

uint32_t avi_DscApi::EndMplsFileInfoCheck(uint8_t* consistent) {
    return IndexCall("EndMplsFileInfoCheck", 21062, 21065, consistent != nullptr, [&](avi_DscAcsr& a) { return a.EndMplsFileInfoCheck(consistent); });
}

uint32_t avi_DscApi::BeginAviMplsFileInfoLoadForCheck(uint32_t* total) {
    return IndexCall("BeginAviMplsFileInfoLoadForCheck", 21041, 21044, total != nullptr, [&](avi_DscAcsr& a) { return a.BeginAviMplsFileInfoLoadForCheck(total); });
}
uint32_t avi_DscApi::RunAviMplsFileInfoLoadForCheck(uint32_t count, uint32_t* done) {
    return IndexCall("RunAviMplsFileInfoLoadForCheck", 21045, 21048, done != nullptr, [&](avi_DscAcsr& a) { return a.RunAviMplsFileInfoLoadForCheck(count, done); });
}
uint32_t avi_DscApi::EndAviMplsFileInfoLoadForCheck() {
    return IndexCall("EndAviMplsFileInfoLoadForCheck", 21049, 21051, true, [&](avi_DscAcsr& a) { return a.EndAviMplsFileInfoLoadForCheck(); });
}

uint32_t avi_DscApi::BeginRealMplsFileInfoLoadForCheck(uint32_t titles, AviAvcHdMplsInfo** records) {
    return IndexCall("BeginRealMplsFileInfoLoadForCheck", 21052, 21054, records != nullptr, [&](avi_DscAcsr& a) { return a.BeginRealMplsFileInfoLoadForCheck(titles, reinterpret_cast<void**>(records)); });
}
uint32_t avi_DscApi::RunRealMplsFileInfoLoadForCheck(uint32_t count, uint32_t* done) {
    return IndexCall("RunRealMplsFileInfoLoadForCheck", 21055, 21058, done != nullptr, [&](avi_DscAcsr& a) { return a.RunRealMplsFileInfoLoadForCheck(count, done); });
}
uint32_t avi_DscApi::EndRealMplsFileInfoLoadForCheck() {
    return IndexCall("EndRealMplsFileInfoLoadForCheck", 21059, 21061, true, [&](avi_DscAcsr& a) { return a.EndRealMplsFileInfoLoadForCheck(); });
}

uint32_t avi_DscApi::BeginAviContentInfoLoad(uint32_t kind, uint32_t* total) {
    return IndexCall("BeginAviContentInfoLoad", 20936, 20939, total != nullptr, [&](avi_DscAcsr& a) { return a.BeginAviContentInfoLoad(kind, total); });
}
uint32_t avi_DscApi::RunAviContentInfoLoad(uint32_t count, uint32_t* done) {
    return IndexCall("RunAviContentInfoLoad", 20940, 20943, done != nullptr, [&](avi_DscAcsr& a) { return a.RunAviContentInfoLoad(count, done); });
}
uint32_t avi_DscApi::EndAviContentInfoLoad() {
    return IndexCall("EndAviContentInfoLoad", 20944, 20946, true, [&](avi_DscAcsr& a) { return a.EndAviContentInfoLoad(); });
}

uint32_t avi_DscApi::BeginRealMplsFileInfoLoad(uint32_t titles, AviAvcHdMplsInfo** records) {
    return IndexCall("BeginRealMplsFileInfoLoad", 20947, 20949, records != nullptr, [&](avi_DscAcsr& a) { return a.BeginRealMplsFileInfoLoad(titles, reinterpret_cast<void**>(records)); });
}
uint32_t avi_DscApi::RunRealMplsFileInfoLoad(uint32_t count, uint32_t* done) {
    return IndexCall("RunRealMplsFileInfoLoad", 20950, 20953, done != nullptr, [&](avi_DscAcsr& a) { return a.RunRealMplsFileInfoLoad(count, done); });
}
uint32_t avi_DscApi::EndRealMplsFileInfoLoad() {
    return IndexCall("EndRealMplsFileInfoLoad", 20954, 20956, true, [&](avi_DscAcsr& a) { return a.EndRealMplsFileInfoLoad(); });
}

uint32_t avi_DscApi::GetAviConsistencyTime(uint32_t kind, uint32_t* ms) {
    return IndexCall("GetAviConsistencyTime", 20957, 20960, ms != nullptr, [&](avi_DscAcsr& a) { return a.GetAviConsistencyTime(kind, ms); });
}

uint32_t avi_DscApi::GetInconsistencyMplsFileInfo() {
    return IndexCall("GetInconsistencyMplsFileInfo", 20980, 20983, true, [&](avi_DscAcsr& a) { uint32_t indexDiff = 0, fileDiff = 0; return a.GetInconsistencyMplsFileInfo(&indexDiff, &fileDiff); });
}

uint32_t avi_DscApi::BeginInconsistencyAviAvcHdContentInfoLoad(uint32_t* count) {
    return IndexCall("BeginInconsistencyAviAvcHdContentInfoLoad", 20984, 20987, count != nullptr, [&](avi_DscAcsr& a) { return a.BeginInconsistencyAviAvcHdContentInfoLoad(count); });
}
uint32_t avi_DscApi::RunInconsistencyAviAvcHdContentInfoLoad(uint32_t count, uint32_t* done) {
    return IndexCall("RunInconsistencyAviAvcHdContentInfoLoad", 20988, 20991, done != nullptr, [&](avi_DscAcsr& a) { return a.RunInconsistencyAviAvcHdContentInfoLoad(count, done); });
}
uint32_t avi_DscApi::EndInconsistencyAviAvcHdContentInfoLoad() {
    return IndexCall("EndInconsistencyAviAvcHdContentInfoLoad", 20992, 20994, true, [&](avi_DscAcsr& a) { return a.EndInconsistencyAviAvcHdContentInfoLoad(); });
}

uint32_t avi_DscApi::BeginInconsistencyRealAvcHdContentInfoLoad(uint32_t* count) {
    return IndexCall("BeginInconsistencyRealAvcHdContentInfoLoad", 20995, 20998, count != nullptr, [&](avi_DscAcsr& a) { return a.BeginInconsistencyRealAvcHdContentInfoLoad(count); });
}

uint32_t avi_DscApi::GetNextInconsistencyRegAvcHdContentId(uint32_t* chapter) {
    return IndexCall("GetNextInconsistencyRegAvcHdContentId", 20999, 21002, chapter != nullptr, [&](avi_DscAcsr& a) { uint32_t first = 0, second = 0; return a.GetNextInconsistencyRegAvcHdContentId(&first, &second, chapter); });
}

uint32_t avi_DscApi::RunInconsistencyRealAvcHdContentInfoLoad(const AviAvcHdContentDetail* detail) {
    return IndexCall("RunInconsistencyRealAvcHdContentInfoLoad", 21003, 21005, detail != nullptr, [&](avi_DscAcsr& a) { return avchd_detail_load(a, *detail); });
}
uint32_t avi_DscApi::EndInconsistencyRealAvcHdContentInfoLoad() {
    return IndexCall("EndInconsistencyRealAvcHdContentInfoLoad", 21006, 21008, true, [&](avi_DscAcsr& a) { return a.EndInconsistencyRealAvcHdContentInfoLoad(); });
}

uint32_t avi_DscApi::GetInconsistencyContentInfo(uint32_t kind, uint32_t* removeCount, uint32_t* registerCount) {
    return IndexCall("GetInconsistencyContentInfo", 21009, 21012, removeCount != nullptr && registerCount != nullptr, [&](avi_DscAcsr& a) { return a.GetInconsistencyContentInfo(kind, removeCount, registerCount); });
}

uint32_t avi_DscApi::BeginInconsistencyRegRemove(uint32_t kind, uint32_t* total) {
    return IndexCall("BeginInconsistencyRegRemove", 21013, 21016, total != nullptr, [&](avi_DscAcsr& a) { return a.BeginInconsistencyRegRemove(kind, total); });
}
uint32_t avi_DscApi::RunInconsistencyRegRemove(uint32_t count, uint32_t* done) {
    return IndexCall("RunInconsistencyRegRemove", 21017, 21020, done != nullptr, [&](avi_DscAcsr& a) { return a.RunInconsistencyRegRemove(count, done); });
}
uint32_t avi_DscApi::EndInconsistencyRegRemove() {
    return IndexCall("EndInconsistencyRegRemove", 21021, 21023, true, [&](avi_DscAcsr& a) { return a.EndInconsistencyRegRemove(); });
}

uint32_t avi_DscApi::BeginInconsistencyRegister(uint32_t kind, const uint32_t*) {
    return IndexCall("BeginInconsistencyRegister", 21024, 21027, true, [&](avi_DscAcsr& a) { uint32_t total = 0; return a.BeginInconsistencyRegister(kind, &total); });
}

uint32_t avi_DscApi::RunInconsistencyAvcHdRegister(uint32_t infoFlag, const MPR::ContentTime* pTimes, uint32_t,
                                                   uint32_t durationLow, uint32_t durationHigh,
                                                   const AviAvcHdContentDetail* pContentInfo, uint8_t markIdFlag,
                                                   const uint32_t* pMarkId, uint8_t gpsFlag, const void*,
                                                   const void*, uint8_t gpsRepFlag,
                                                   const DscAvcHdGpsComInfo* gpsComInfo,
                                                   const MPR::GpsInfoWithTime* gps) {
    return IndexCall("RunInconsistencyAvcHdRegister", 21032, 21034, true, [&](avi_DscAcsr& a) {
        const uint64_t ticks = (uint64_t{durationHigh} << 32) | durationLow;
        avi_RepairProfileInfo profile{};
        if (infoFlag != 0) {
            if (pTimes == nullptr || pContentInfo == nullptr)
                return a.RunInconsistencyAvcHdRegister(infoFlag, nullptr, ticks, nullptr);
            const uint32_t r = AviDscConv::ConvAvcHdDetailToProfile(*pContentInfo, &profile);
            if (r != 0) return avi_DscAcsr::ConvertErrCd(0, r);
        }
        return a.RunInconsistencyAvcHdRegister(infoFlag, pTimes, ticks, &profile, markIdFlag, pMarkId, gpsFlag,
                                               gpsRepFlag, gpsComInfo, gps);
    });
}
uint32_t avi_DscApi::EndInconsistencyRegister() {
    return IndexCall("EndInconsistencyRegister", 21035, 21037, true, [&](avi_DscAcsr& a) { return a.EndInconsistencyRegister(); });
}

uint32_t avi_DscApi::NotifyDeleteAvcHdContentForRepair() {
    return IndexCall("NotifyDeleteAvcHdContentForRepair", 20964, 20966, true, [&](avi_DscAcsr& a) { return a.NotifyDeleteAvcHdContentForRepair(); });
}
uint32_t avi_DscApi::CancelNotifyDeleteAvcHdContentForRepair() {
    return IndexCall("CancelNotifyDeleteAvcHdContentForRepair", 20967, 20969, true, [&](avi_DscAcsr& a) { return a.CancelNotifyDeleteAvcHdContentForRepair(); });
}
uint32_t avi_DscApi::BeginDeleteAvcHdContentForRepair() {
    return IndexCall("BeginDeleteAvcHdContentForRepair", 20970, 20972, true, [&](avi_DscAcsr& a) { return a.BeginDeleteAvcHdContentForRepair(); });
}
uint32_t avi_DscApi::ExecDeleteAvcHdContentForRepair(uint32_t count, uint32_t* done) {
    return IndexCall("ExecDeleteAvcHdContentForRepair", 20973, 20976, done != nullptr, [&](avi_DscAcsr& a) { return a.ExecDeleteAvcHdContentForRepair(count, done); });
}
uint32_t avi_DscApi::EndDeleteAvcHdContentForRepair() {
    return IndexCall("EndDeleteAvcHdContentForRepair", 20977, 20979, true, [&](avi_DscAcsr& a) { return a.EndDeleteAvcHdContentForRepair(); });
}
uint32_t avi_DscApi::EndSalvage() {
    return IndexCall("EndSalvage", 20886, 20888, true, [&](avi_DscAcsr& a) { a.SetSalvage(false); return ER_OK; });
}

void avi_DscApi::SetAvcHdCancel() {}
void avi_DscApi::ClearAvcHdCancel() {}

uint32_t avi_DscApi::BeginSalvage() {
    return IndexCall("BeginSalvage", 20883, 20885, true, [&](avi_DscAcsr& a) { a.SetSalvage(true); return ER_OK; });
}

uint32_t avi_DscApi::GetSalvageType(uint32_t kind, uint32_t* type, uint8_t* needThumbnail, uint8_t* needRescue) {
    return IndexCall("GetSalvageType", 20889, 20892, type != nullptr && needThumbnail != nullptr && needRescue != nullptr, [&](avi_DscAcsr& a) { return a.GetSalvageType(kind, type, needThumbnail, needRescue); });
}

uint32_t avi_DscApi::SalvageRescue() {
    return IndexCall("SalvageRescue", 20905, 20907, true, [&](avi_DscAcsr& a) { return a.SalvageRescue(); });
}

uint32_t avi_DscApi::GetRecoveryType(uint32_t kind, uint32_t* type, uint8_t* needThumbnail, uint8_t* needRescue) {
    return IndexCall("GetRecoveryType", 20908, 20911, type != nullptr && needThumbnail != nullptr && needRescue != nullptr, [&](avi_DscAcsr& a) { return a.GetRecoveryType(kind, type, needThumbnail, needRescue); });
}

uint32_t avi_DscApi::RecoveryRescue() {
    return IndexCall("RecoveryRescue", 20912, 20914, true, [&](avi_DscAcsr& a) { return a.RecoveryRescue(); });
}

uint32_t avi_DscApi::PrepareRegisterAvcHdContent(const void* secondToLast, const void* last, uint32_t size,
                                                 uint8_t* needPreLast, uint8_t* needLast) {
    // The database's records may lie at any alignment and be shorter than the index's
    // view of them: taken whole, or refused.
    const bool sized = size >= sizeof(DscAvcHdCreatedContent) || (secondToLast == nullptr && last == nullptr);
    return IndexCall("PrepareRegisterAvcHdContent", 20901, 20904, sized && needPreLast != nullptr && needLast != nullptr,
                     [&](avi_DscAcsr& a) {
                         DscAvcHdCreatedContent records[2] = {};
                         if (secondToLast != nullptr) std::memcpy(&records[0], secondToLast, sizeof records[0]);
                         if (last != nullptr) std::memcpy(&records[1], last, sizeof records[1]);
                         return a.PrepareRegisterAvcHdContent(secondToLast != nullptr ? &records[0] : nullptr,
                                                              last != nullptr ? &records[1] : nullptr, needPreLast,
                                                              needLast);
                     });
}

uint32_t avi_DscApi::GetAvcHdContentCountForSalvage(uint32_t* count) {
    return IndexCall("GetAvcHdContentCountForSalvage", 20893, 20896, count != nullptr, [&](avi_DscAcsr& a) {
        uint32_t playlistContents = 0;
        return a.GetAvcHdContentCountForSalvage(count, &playlistContents);
    });
}

uint32_t avi_DscApi::CancelDeleteStartAvcHdContent() {
    return IndexCall("CancelDeleteStartAvcHdContent", 20880, 20882, true,
                     [&](avi_DscAcsr& a) { return a.CancelDeleteStartAvcHdContent(); });
}

uint32_t avi_DscApi::PrepareDeleteAvcHdContent(uint32_t entry[3], uint8_t* isLast, uint32_t* playlist,
                                               uint8_t* valid) {
    return IndexCall("PrepareDeleteAvcHdContent", 20897, 20900,
                     entry != nullptr && isLast != nullptr && playlist != nullptr && valid != nullptr,
                     [&](avi_DscAcsr& a) {
                         MPR::EntryId id{entry[0], entry[1], entry[2]};
                         uint32_t avcHdEntryId = 0;
                         const uint32_t r = a.PrepareDeleteAvcHdContent(&id, &avcHdEntryId, isLast, playlist, valid);
                         entry[0] = id.entryType, entry[1] = id.groupId, entry[2] = id.contentId;
                         return r;
                     });
}

uint32_t avi_DscApi::RecStartAvcHdContent(const void* profile, uint32_t size) {
    // Without an implementation there is no medium to record on.
    return mp_impl != nullptr ? RecStartOnIndex(profile, size) : ER_INTERNAL;
}

// The index's dubbing, divide and chapter-copy operations are placeholders of this system:
// each answers ER_NOT_SUPPORTED and touches nothing.
uint32_t avi_DscApi::GetDubSalvageInfo(uint8_t*) { return ER_NOT_SUPPORTED; }
uint32_t avi_DscApi::GetDivideSalvageInfo(uint8_t*) { return ER_NOT_SUPPORTED; }
uint32_t avi_DscApi::GetAvcHdContentCopyInfo(uint32_t, uint32_t, uint32_t, void*, void*) { return ER_NOT_SUPPORTED; }
uint32_t avi_DscApi::BeginAvcHdBuild() { return ER_NOT_SUPPORTED; }
uint32_t avi_DscApi::EndAvcHdBuild() { return ER_NOT_SUPPORTED; }
uint32_t avi_DscApi::SetAvcHdDubbedContent(uint32_t, uint32_t, uint32_t, uint32_t, const void*) { return ER_NOT_SUPPORTED; }
uint32_t avi_DscApi::GetAvcHdDiffDubbingInfo(uint32_t*, uint32_t*, void*, uint8_t*) { return ER_NOT_SUPPORTED; }
uint32_t avi_DscApi::GetNextAvcHdDiffDubbingEntry(uint32_t*) { return ER_NOT_SUPPORTED; }
uint32_t avi_DscApi::SetAvcHdDiffDubbedToMediaEnd() { return ER_NOT_SUPPORTED; }

uint32_t avi_DscApi::GetAvcHdContentAttribute(uint32_t category, uint32_t groupId, uint32_t contentId,
                                              uint32_t* chapter) {
    return IndexCall("GetAvcHdContentAttribute", 20785, 20789, chapter != nullptr, [&](avi_DscAcsr& a) {
        // The database's chapter of the content is the mark the index keeps it under.
        const MPR::EntryId entry{category, groupId, contentId};
        DscAvcHdContentAttrib attribute{};
        return a.GetAvcHdContentAttribute(&entry, chapter, &attribute);
    });
}

// The index keeps its AVCHD contents in one category: the group and the content name one.
uint32_t avi_DscApi::DeleteStartAvcHdContent(uint32_t, uint32_t groupId, uint32_t contentId) {
    return IndexCall("DeleteStartAvcHdContent", 20874, 20876, true,
                     [&](avi_DscAcsr& a) { return a.DeleteStartAvcHdContent(groupId, contentId); });
}

uint32_t avi_DscApi::DeleteAvcHdContent(uint64_t remainingDuration) {
    return IndexCall("DeleteAvcHdContent", 20877, 20879, true,
                     [&](avi_DscAcsr& a) { return a.DeleteAvcHdContent(remainingDuration); });
}

uint32_t avi_DscApi::BeginAvcHdChapterOperation(uint32_t, uint32_t, uint32_t) { return ER_NOT_SUPPORTED; }
uint32_t avi_DscApi::ExecAvcHdChapterOperation(uint32_t, uint32_t, uint32_t*) { return ER_NOT_SUPPORTED; }
uint32_t avi_DscApi::EndAvcHdChapterOperation(uint32_t) { return ER_NOT_SUPPORTED; }
