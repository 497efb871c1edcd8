// The AVCHD side of the AV index. An API on the medium's index files (not the register of a
// scan) hands every operation below that the AVCHD database's consistency check and repair
// call to its implementation (avi_dsc_consist.cpp). An API without one answers from the
// record a test or a tool set (AviAvcHdIndex): the counts, the consistency word, the
// batches, each handing out at most what it is asked for plus the record's extraDone.
#include <algorithm>
#include <cstring>
#include <string>

#include "avindex/dscapi/avi_dsc_acsr.h"
#include "avindex/dscapi/avi_dsc_api.h"
#include "avindex/sdk/avi_sdk.h"

namespace {

// A failure set for the operation is answered once.
uint32_t avchd_call(AviAvcHdIndex& index, const char* name, const std::string& args = std::string()) {
    index.calls.push_back(args.empty() ? std::string(name) : std::string(name) + " " + args);
    auto it = index.failures.find(name);
    if (it == index.failures.end()) return avi_DscApi::ER_OK;
    uint32_t code = it->second;
    index.failures.erase(it);
    return code;
}

// One batch of `count` out of what is left.
uint32_t avchd_batch(AviAvcHdIndex& index, const char* name, uint32_t count, uint32_t* done) {
    uint32_t rc = avchd_call(index, name, std::to_string(count));
    if (rc != avi_DscApi::ER_OK) return rc;
    if (done == nullptr) return avi_DscApi::ER_BADARG;
    uint32_t taken = std::min(count, index.batchLeft);
    index.batchLeft -= taken;
    *done = taken + index.extraDone;
    return avi_DscApi::ER_OK;
}

uint32_t avchd_begin(AviAvcHdIndex& index, const char* name, uint32_t total, uint32_t* out) {
    uint32_t rc = avchd_call(index, name);
    if (rc != avi_DscApi::ER_OK) return rc;
    if (out == nullptr) return avi_DscApi::ER_BADARG;
    index.batchLeft = total;
    *out = total;
    return avi_DscApi::ER_OK;
}

uint32_t avchd_records(AviAvcHdIndex& index, const char* name, uint32_t titles, AviAvcHdMplsInfo** records) {
    uint32_t rc = avchd_call(index, name, std::to_string(titles));
    if (rc != avi_DscApi::ER_OK) return rc;
    if (records == nullptr) return avi_DscApi::ER_BADARG;
    // A batch is at most ten records.
    index.recordArray.assign(10, AviAvcHdMplsInfo{});
    *records = index.recordArray.data();
    return avi_DscApi::ER_OK;
}

uint32_t avchd_take_records(AviAvcHdIndex& index, const char* name, uint32_t count, uint32_t* done) {
    uint32_t rc = avchd_call(index, name, std::to_string(count));
    if (rc != avi_DscApi::ER_OK) return rc;
    if (count > index.recordArray.size()) return avi_DscApi::ER_BADARG;
    index.mplsRecords.insert(index.mplsRecords.end(), index.recordArray.begin(), index.recordArray.begin() + count);
    if (done != nullptr) *done = count;
    return avi_DscApi::ER_OK;
}

// A clip of the AVCHD database handed to the index: its two dates, its chapter duration and
// its profile; a detail without a valid date registers the clip bare.
uint32_t avchd_detail_run(avi_DscAcsr& impl, const AviAvcHdContentDetail& detail, bool registration) {
    MPR::ContentTime times[2] = {};
    static_assert(sizeof times[0] == sizeof detail.date[0], "a date is a content time");
    std::memcpy(&times[0], detail.date[0], sizeof times[0]);
    std::memcpy(&times[1], detail.date[1], sizeof times[1]);
    avi_RepairProfileInfo profile{};
    const uint32_t r = AviDscConv::ConvAvcHdDetailToProfile(detail, &profile);
    if (r != 0) return avi_DscAcsr::ConvertErrCd(0, r);
    const uint32_t infoFlag = detail.available != 0 ? 1 : 0;
    return registration ? impl.RunInconsistencyAvcHdRegister(infoFlag, times, detail.duration[0], &profile)
                        : impl.RunInconsistencyRealAvcHdContentInfoLoad(infoFlag, times, detail.duration[0], &profile);
}

}  // namespace

uint32_t avi_DscApi::GetAvcHdState(uint32_t* state) {
    if (AvcHdOnIndex())
        return IndexCall("GetAvcHdState", 21069, 21072, state != nullptr, [&](avi_DscAcsr& a) { return a.GetAvcHdState(state); });

    uint32_t rc = avchd_call(m_avcHd, "GetAvcHdState");
    if (rc == ER_OK && state == nullptr) rc = ER_BADARG;
    if (rc == ER_OK) *state = m_avcHd.state;
    return rc;
}

uint32_t avi_DscApi::SetAvcHdState(uint32_t state) {
    if (AvcHdOnIndex())
        return IndexCall("SetAvcHdState", 21066, 21068, true, [&](avi_DscAcsr& a) { return a.SetAvcHdState(state); });

    uint32_t rc = avchd_call(m_avcHd, "SetAvcHdState", std::to_string(state));
    // 0 consistent, 1 not consistent, 2 invalid: any other word is refused and the held one kept.
    if (rc == ER_OK && state > 2) rc = ER_INTERNAL;
    if (rc == ER_OK) m_avcHd.state = state;
    return rc;
}

uint32_t avi_DscApi::BeginMplsFileInfoCheck() {
    if (AvcHdOnIndex())
        return IndexCall("BeginMplsFileInfoCheck", 21038, 21040, true, [&](avi_DscAcsr& a) { return a.BeginMplsFileInfoCheck(); });
 return avchd_call(m_avcHd, "BeginMplsFileInfoCheck"); }

uint32_t avi_DscApi::EndMplsFileInfoCheck(uint8_t* consistent) {
    if (AvcHdOnIndex())
        return IndexCall("EndMplsFileInfoCheck", 21062, 21065, consistent != nullptr, [&](avi_DscAcsr& a) { return a.EndMplsFileInfoCheck(consistent); });

    uint32_t rc = avchd_call(m_avcHd, "EndMplsFileInfoCheck");
    if (consistent != nullptr) *consistent = m_avcHd.consistent ? 1 : 0;
    return rc;
}

uint32_t avi_DscApi::BeginAviMplsFileInfoLoadForCheck(uint32_t* total) {
    if (AvcHdOnIndex())
        return IndexCall("BeginAviMplsFileInfoLoadForCheck", 21041, 21044, total != nullptr, [&](avi_DscAcsr& a) { return a.BeginAviMplsFileInfoLoadForCheck(total); });

    return avchd_begin(m_avcHd, "BeginAviMplsFileInfoLoadForCheck", m_avcHd.mplsCheckTotal, total);
}
uint32_t avi_DscApi::RunAviMplsFileInfoLoadForCheck(uint32_t count, uint32_t* done) {
    if (AvcHdOnIndex())
        return IndexCall("RunAviMplsFileInfoLoadForCheck", 21045, 21048, done != nullptr, [&](avi_DscAcsr& a) { return a.RunAviMplsFileInfoLoadForCheck(count, done); });

    return avchd_batch(m_avcHd, "RunAviMplsFileInfoLoadForCheck", count, done);
}
uint32_t avi_DscApi::EndAviMplsFileInfoLoadForCheck() {
    if (AvcHdOnIndex())
        return IndexCall("EndAviMplsFileInfoLoadForCheck", 21049, 21051, true, [&](avi_DscAcsr& a) { return a.EndAviMplsFileInfoLoadForCheck(); });
 return avchd_call(m_avcHd, "EndAviMplsFileInfoLoadForCheck"); }

uint32_t avi_DscApi::BeginRealMplsFileInfoLoadForCheck(uint32_t titles, AviAvcHdMplsInfo** records) {
    if (AvcHdOnIndex())
        return IndexCall("BeginRealMplsFileInfoLoadForCheck", 21052, 21054, records != nullptr, [&](avi_DscAcsr& a) { return a.BeginRealMplsFileInfoLoadForCheck(titles, reinterpret_cast<void**>(records)); });

    return avchd_records(m_avcHd, "BeginRealMplsFileInfoLoadForCheck", titles, records);
}
uint32_t avi_DscApi::RunRealMplsFileInfoLoadForCheck(uint32_t count, uint32_t* done) {
    if (AvcHdOnIndex())
        return IndexCall("RunRealMplsFileInfoLoadForCheck", 21055, 21058, done != nullptr, [&](avi_DscAcsr& a) { return a.RunRealMplsFileInfoLoadForCheck(count, done); });

    return avchd_take_records(m_avcHd, "RunRealMplsFileInfoLoadForCheck", count, done);
}
uint32_t avi_DscApi::EndRealMplsFileInfoLoadForCheck() {
    if (AvcHdOnIndex())
        return IndexCall("EndRealMplsFileInfoLoadForCheck", 21059, 21061, true, [&](avi_DscAcsr& a) { return a.EndRealMplsFileInfoLoadForCheck(); });
 return avchd_call(m_avcHd, "EndRealMplsFileInfoLoadForCheck"); }

uint32_t avi_DscApi::BeginAviContentInfoLoad(uint32_t kind, uint32_t* total) {
    if (AvcHdOnIndex())
        return IndexCall("BeginAviContentInfoLoad", 20936, 20939, total != nullptr, [&](avi_DscAcsr& a) { return a.BeginAviContentInfoLoad(kind, total); });

    return avchd_begin(m_avcHd, "BeginAviContentInfoLoad", m_avcHd.contentInfoTotal, total);
}
uint32_t avi_DscApi::RunAviContentInfoLoad(uint32_t count, uint32_t* done) {
    if (AvcHdOnIndex())
        return IndexCall("RunAviContentInfoLoad", 20940, 20943, done != nullptr, [&](avi_DscAcsr& a) { return a.RunAviContentInfoLoad(count, done); });

    return avchd_batch(m_avcHd, "RunAviContentInfoLoad", count, done);
}
uint32_t avi_DscApi::EndAviContentInfoLoad() {
    if (AvcHdOnIndex())
        return IndexCall("EndAviContentInfoLoad", 20944, 20946, true, [&](avi_DscAcsr& a) { return a.EndAviContentInfoLoad(); });
 return avchd_call(m_avcHd, "EndAviContentInfoLoad"); }

uint32_t avi_DscApi::BeginRealMplsFileInfoLoad(uint32_t titles, AviAvcHdMplsInfo** records) {
    if (AvcHdOnIndex())
        return IndexCall("BeginRealMplsFileInfoLoad", 20947, 20949, records != nullptr, [&](avi_DscAcsr& a) { return a.BeginRealMplsFileInfoLoad(titles, reinterpret_cast<void**>(records)); });

    return avchd_records(m_avcHd, "BeginRealMplsFileInfoLoad", titles, records);
}
uint32_t avi_DscApi::RunRealMplsFileInfoLoad(uint32_t count, uint32_t* done) {
    if (AvcHdOnIndex())
        return IndexCall("RunRealMplsFileInfoLoad", 20950, 20953, done != nullptr, [&](avi_DscAcsr& a) { return a.RunRealMplsFileInfoLoad(count, done); });

    return avchd_take_records(m_avcHd, "RunRealMplsFileInfoLoad", count, done);
}
uint32_t avi_DscApi::EndRealMplsFileInfoLoad() {
    if (AvcHdOnIndex())
        return IndexCall("EndRealMplsFileInfoLoad", 20954, 20956, true, [&](avi_DscAcsr& a) { return a.EndRealMplsFileInfoLoad(); });
 return avchd_call(m_avcHd, "EndRealMplsFileInfoLoad"); }

uint32_t avi_DscApi::GetAviConsistencyTime(uint32_t kind, uint32_t* ms) {
    if (AvcHdOnIndex())
        return IndexCall("GetAviConsistencyTime", 20957, 20960, ms != nullptr, [&](avi_DscAcsr& a) { return a.GetAviConsistencyTime(kind, ms); });

    uint32_t rc = avchd_call(m_avcHd, "GetAviConsistencyTime");
    if (rc == ER_OK && ms == nullptr) rc = ER_BADARG;
    if (rc == ER_OK) *ms = m_avcHd.consistencyTimeMs;
    return rc;
}

uint32_t avi_DscApi::BeginRepair(uint32_t kind) {
    return mp_impl != nullptr ? BeginRepairOnIndex(kind) : avchd_call(m_avcHd, "BeginRepair");
}
uint32_t avi_DscApi::EndRepair() { return mp_impl != nullptr ? EndRepairOnIndex() : avchd_call(m_avcHd, "EndRepair"); }
uint32_t avi_DscApi::GetInconsistencyMplsFileInfo() {
    if (AvcHdOnIndex())
        return IndexCall("GetInconsistencyMplsFileInfo", 20980, 20983, true, [&](avi_DscAcsr& a) { uint32_t indexDiff = 0, fileDiff = 0; return a.GetInconsistencyMplsFileInfo(&indexDiff, &fileDiff); });
 return avchd_call(m_avcHd, "GetInconsistencyMplsFileInfo"); }

uint32_t avi_DscApi::BeginInconsistencyAviAvcHdContentInfoLoad(uint32_t* count) {
    if (AvcHdOnIndex())
        return IndexCall("BeginInconsistencyAviAvcHdContentInfoLoad", 20984, 20987, count != nullptr, [&](avi_DscAcsr& a) { return a.BeginInconsistencyAviAvcHdContentInfoLoad(count); });

    return avchd_begin(m_avcHd, "BeginInconsistencyAviAvcHdContentInfoLoad", m_avcHd.inconsistentAviCount, count);
}
uint32_t avi_DscApi::RunInconsistencyAviAvcHdContentInfoLoad(uint32_t count, uint32_t* done) {
    if (AvcHdOnIndex())
        return IndexCall("RunInconsistencyAviAvcHdContentInfoLoad", 20988, 20991, done != nullptr, [&](avi_DscAcsr& a) { return a.RunInconsistencyAviAvcHdContentInfoLoad(count, done); });

    return avchd_batch(m_avcHd, "RunInconsistencyAviAvcHdContentInfoLoad", count, done);
}
uint32_t avi_DscApi::EndInconsistencyAviAvcHdContentInfoLoad() {
    if (AvcHdOnIndex())
        return IndexCall("EndInconsistencyAviAvcHdContentInfoLoad", 20992, 20994, true, [&](avi_DscAcsr& a) { return a.EndInconsistencyAviAvcHdContentInfoLoad(); });

    return avchd_call(m_avcHd, "EndInconsistencyAviAvcHdContentInfoLoad");
}

uint32_t avi_DscApi::BeginInconsistencyRealAvcHdContentInfoLoad(uint32_t* count) {
    if (AvcHdOnIndex())
        return IndexCall("BeginInconsistencyRealAvcHdContentInfoLoad", 20995, 20998, count != nullptr, [&](avi_DscAcsr& a) { return a.BeginInconsistencyRealAvcHdContentInfoLoad(count); });

    m_avcHd.nextChapter = 0;
    return avchd_begin(m_avcHd, "BeginInconsistencyRealAvcHdContentInfoLoad",
                       static_cast<uint32_t>(m_avcHd.inconsistentChapters.size()), count);
}

uint32_t avi_DscApi::GetNextInconsistencyRegAvcHdContentId(uint32_t* chapter) {
    if (AvcHdOnIndex())
        return IndexCall("GetNextInconsistencyRegAvcHdContentId", 20999, 21002, chapter != nullptr, [&](avi_DscAcsr& a) { uint32_t first = 0, second = 0; return a.GetNextInconsistencyRegAvcHdContentId(&first, &second, chapter); });

    uint32_t rc = avchd_call(m_avcHd, "GetNextInconsistencyRegAvcHdContentId");
    if (rc != ER_OK) return rc;
    if (chapter == nullptr || m_avcHd.inconsistentChapters.empty()) return ER_BADARG;
    // The list is walked round: the load walks it once, the registration once more.
    *chapter = m_avcHd.inconsistentChapters[m_avcHd.nextChapter % m_avcHd.inconsistentChapters.size()];
    ++m_avcHd.nextChapter;
    return ER_OK;
}

uint32_t avi_DscApi::RunInconsistencyRealAvcHdContentInfoLoad(const AviAvcHdContentDetail* detail) {
    if (AvcHdOnIndex())
        return IndexCall("RunInconsistencyRealAvcHdContentInfoLoad", 21003, 21005, detail != nullptr, [&](avi_DscAcsr& a) { return avchd_detail_run(a, *detail, false); });

    uint32_t rc = avchd_call(m_avcHd, "RunInconsistencyRealAvcHdContentInfoLoad");
    return rc == ER_OK && detail == nullptr ? ER_BADARG : rc;
}
uint32_t avi_DscApi::EndInconsistencyRealAvcHdContentInfoLoad() {
    if (AvcHdOnIndex())
        return IndexCall("EndInconsistencyRealAvcHdContentInfoLoad", 21006, 21008, true, [&](avi_DscAcsr& a) { return a.EndInconsistencyRealAvcHdContentInfoLoad(); });

    m_avcHd.nextChapter = 0;
    return avchd_call(m_avcHd, "EndInconsistencyRealAvcHdContentInfoLoad");
}

uint32_t avi_DscApi::GetInconsistencyContentInfo(uint32_t kind, uint32_t* removeCount, uint32_t* registerCount) {
    if (AvcHdOnIndex())
        return IndexCall("GetInconsistencyContentInfo", 21009, 21012, removeCount != nullptr && registerCount != nullptr, [&](avi_DscAcsr& a) { return a.GetInconsistencyContentInfo(kind, removeCount, registerCount); });

    uint32_t rc = avchd_call(m_avcHd, "GetInconsistencyContentInfo");
    if (rc == ER_OK && (removeCount == nullptr || registerCount == nullptr)) rc = ER_BADARG;
    if (rc == ER_OK) {
        *removeCount = m_avcHd.removeCount;
        *registerCount = m_avcHd.registerCount;
    }
    return rc;
}

uint32_t avi_DscApi::BeginInconsistencyRegRemove(uint32_t kind, uint32_t* total) {
    if (AvcHdOnIndex())
        return IndexCall("BeginInconsistencyRegRemove", 21013, 21016, total != nullptr, [&](avi_DscAcsr& a) { return a.BeginInconsistencyRegRemove(kind, total); });

    return avchd_begin(m_avcHd, "BeginInconsistencyRegRemove", m_avcHd.removeCount, total);
}
uint32_t avi_DscApi::RunInconsistencyRegRemove(uint32_t count, uint32_t* done) {
    if (AvcHdOnIndex())
        return IndexCall("RunInconsistencyRegRemove", 21017, 21020, done != nullptr, [&](avi_DscAcsr& a) { return a.RunInconsistencyRegRemove(count, done); });

    return avchd_batch(m_avcHd, "RunInconsistencyRegRemove", count, done);
}
uint32_t avi_DscApi::EndInconsistencyRegRemove() {
    if (AvcHdOnIndex())
        return IndexCall("EndInconsistencyRegRemove", 21021, 21023, true, [&](avi_DscAcsr& a) { return a.EndInconsistencyRegRemove(); });
 return avchd_call(m_avcHd, "EndInconsistencyRegRemove"); }

uint32_t avi_DscApi::BeginInconsistencyRegister(uint32_t kind, const uint32_t* count) {
    if (AvcHdOnIndex())
        return IndexCall("BeginInconsistencyRegister", 21024, 21027, true, [&](avi_DscAcsr& a) { uint32_t total = 0; return a.BeginInconsistencyRegister(kind, &total); });

    return avchd_call(m_avcHd, "BeginInconsistencyRegister", count != nullptr ? std::to_string(*count) : "0");
}

uint32_t avi_DscApi::IsContinueInconsistencyRegister(uint8_t* canContinue) {
    if (mp_impl != nullptr) return IsContinueOnIndex(canContinue);
    uint32_t rc = avchd_call(m_avcHd, "IsContinueInconsistencyRegister");
    if (rc == ER_OK && canContinue == nullptr) rc = ER_BADARG;
    if (rc == ER_OK) *canContinue = m_avcHd.canContinue ? 1 : 0;
    return rc;
}

uint32_t avi_DscApi::RunInconsistencyAvcHdRegister(const AviAvcHdContentDetail* detail, uint8_t thumbnailFlag,
                                                   const void*, uint8_t, const void*, const void*, uint8_t,
                                                   const void*, const void*) {
    if (AvcHdOnIndex())
        return IndexCall("RunInconsistencyAvcHdRegister", 21032, 21034, true, [&](avi_DscAcsr& a) { return detail != nullptr ? avchd_detail_run(a, *detail, true) : a.RunInconsistencyAvcHdRegister(0, nullptr, 0, nullptr); });

    uint32_t rc = avchd_call(m_avcHd, "RunInconsistencyAvcHdRegister");
    if (rc == ER_OK && detail == nullptr) rc = ER_BADARG;
    if (rc == ER_OK) {
        m_avcHd.registered.push_back(*detail);
        if (thumbnailFlag != 0) ++m_avcHd.registeredThumbnails;
    }
    return rc;
}
uint32_t avi_DscApi::EndInconsistencyRegister() {
    if (AvcHdOnIndex())
        return IndexCall("EndInconsistencyRegister", 21035, 21037, true, [&](avi_DscAcsr& a) { return a.EndInconsistencyRegister(); });
 return avchd_call(m_avcHd, "EndInconsistencyRegister"); }

uint32_t avi_DscApi::GetAvcHdContentCountForRepair(uint32_t* contents, uint32_t* playlistContents) {
    if (mp_impl != nullptr) return GetAvcHdContentCountOnIndex(contents, playlistContents);
    uint32_t rc = avchd_call(m_avcHd, "GetAvcHdContentCountForRepair");
    if (rc == ER_OK && (contents == nullptr || playlistContents == nullptr)) rc = ER_BADARG;
    if (rc == ER_OK) {
        *contents = m_avcHd.repairContents;
        *playlistContents = m_avcHd.repairPlaylistContents;
    }
    return rc;
}

uint32_t avi_DscApi::GetAvcHdRemoveTime(uint32_t* ms) {
    if (mp_impl != nullptr) return GetAvcHdRemoveTimeOnIndex(ms);
    uint32_t rc = avchd_call(m_avcHd, "GetAvcHdRemoveTime");
    if (rc == ER_OK && ms == nullptr) rc = ER_BADARG;
    if (rc == ER_OK) *ms = m_avcHd.removeTimeMs;
    return rc;
}

uint32_t avi_DscApi::NotifyDeleteAvcHdContentForRepair() {
    if (AvcHdOnIndex())
        return IndexCall("NotifyDeleteAvcHdContentForRepair", 20964, 20966, true, [&](avi_DscAcsr& a) { return a.NotifyDeleteAvcHdContentForRepair(); });

    return avchd_call(m_avcHd, "NotifyDeleteAvcHdContentForRepair");
}
uint32_t avi_DscApi::CancelNotifyDeleteAvcHdContentForRepair() {
    if (AvcHdOnIndex())
        return IndexCall("CancelNotifyDeleteAvcHdContentForRepair", 20967, 20969, true, [&](avi_DscAcsr& a) { return a.CancelNotifyDeleteAvcHdContentForRepair(); });

    return avchd_call(m_avcHd, "CancelNotifyDeleteAvcHdContentForRepair");
}
uint32_t avi_DscApi::BeginDeleteAvcHdContentForRepair() {
    if (AvcHdOnIndex())
        return IndexCall("BeginDeleteAvcHdContentForRepair", 20970, 20972, true, [&](avi_DscAcsr& a) { return a.BeginDeleteAvcHdContentForRepair(); });

    m_avcHd.batchLeft = m_avcHd.repairContents;
    return avchd_call(m_avcHd, "BeginDeleteAvcHdContentForRepair");
}
uint32_t avi_DscApi::ExecDeleteAvcHdContentForRepair(uint32_t count, uint32_t* done) {
    if (AvcHdOnIndex())
        return IndexCall("ExecDeleteAvcHdContentForRepair", 20973, 20976, done != nullptr, [&](avi_DscAcsr& a) { return a.ExecDeleteAvcHdContentForRepair(count, done); });

    return avchd_batch(m_avcHd, "ExecDeleteAvcHdContentForRepair", count, done);
}
uint32_t avi_DscApi::EndDeleteAvcHdContentForRepair() {
    if (AvcHdOnIndex())
        return IndexCall("EndDeleteAvcHdContentForRepair", 20977, 20979, true, [&](avi_DscAcsr& a) { return a.EndDeleteAvcHdContentForRepair(); });
 return avchd_call(m_avcHd, "EndDeleteAvcHdContentForRepair"); }
uint32_t avi_DscApi::EndSalvage() {
    if (AvcHdOnIndex())
        return IndexCall("EndSalvage", 20886, 20888, true, [&](avi_DscAcsr& a) { a.SetSalvage(false); return ER_OK; });
 return avchd_call(m_avcHd, "EndSalvage"); }

void avi_DscApi::SetAvcHdCancel() {
    m_avcHd.cancelled = true;
    m_avcHd.calls.push_back("SetCancel");
}
void avi_DscApi::ClearAvcHdCancel() {
    m_avcHd.cancelled = false;
    m_avcHd.calls.push_back("ClearCancel");
}

uint32_t avi_DscApi::GetContentCount(uint32_t kind, uint32_t category, uint32_t* count) {
    if (mp_impl != nullptr && !ScansMedium()) return ContentCountOnIndex(kind, category, count);
    uint32_t rc = avchd_call(m_avcHd, "GetContentCount", std::to_string(category));
    if (rc == ER_OK && (count == nullptr || category > 1)) rc = ER_BADARG;
    if (rc == ER_OK) *count = category == 0 ? static_cast<uint32_t>(m_avcHd.contents.size()) : m_avcHd.playlistContents;
    return rc;
}

uint32_t avi_DscApi::GetDateContentCount(uint32_t kind, uint32_t group, uint32_t* count) {
    if (mp_impl != nullptr && !ScansMedium()) return DateContentCountOnIndex(kind, group, count);
    uint32_t rc = avchd_call(m_avcHd, "GetDateContentCount", std::to_string(group));
    if (rc == ER_OK && count == nullptr) rc = ER_BADARG;
    if (rc == ER_OK) {
        *count = static_cast<uint32_t>(std::count_if(m_avcHd.contents.begin(), m_avcHd.contents.end(),
                                                     [&](const AviAvcHdContent& c) { return c.groupId == group; }));
    }
    return rc;
}

uint32_t avi_DscApi::BeginSalvage() {
    if (AvcHdOnIndex())
        return IndexCall("BeginSalvage", 20883, 20885, true, [&](avi_DscAcsr& a) { a.SetSalvage(true); return ER_OK; });
 return avchd_call(m_avcHd, "BeginSalvage"); }

uint32_t avi_DscApi::GetSalvageType(uint32_t kind, uint32_t* type, uint8_t* needThumbnail, uint8_t* needRescue) {
    if (AvcHdOnIndex())
        return IndexCall("GetSalvageType", 20889, 20892, type != nullptr && needThumbnail != nullptr && needRescue != nullptr, [&](avi_DscAcsr& a) { return a.GetSalvageType(kind, type, needThumbnail, needRescue); });

    uint32_t rc = avchd_call(m_avcHd, "GetSalvageType");
    if (rc == ER_OK && type == nullptr) rc = ER_BADARG;
    if (rc != ER_OK) return rc;
    *type = m_avcHd.salvageType;
    if (needThumbnail != nullptr) *needThumbnail = m_avcHd.salvageNeedThumbnail ? 1 : 0;
    if (needRescue != nullptr) *needRescue = m_avcHd.salvageNeedRescue ? 1 : 0;
    return ER_OK;
}

uint32_t avi_DscApi::SalvageRescue() {
    if (AvcHdOnIndex())
        return IndexCall("SalvageRescue", 20905, 20907, true, [&](avi_DscAcsr& a) { return a.SalvageRescue(); });
 return avchd_call(m_avcHd, "SalvageRescue"); }

uint32_t avi_DscApi::GetRecoveryType(uint32_t kind, uint32_t* type, uint8_t* needThumbnail, uint8_t* needRescue) {
    if (AvcHdOnIndex())
        return IndexCall("GetRecoveryType", 20908, 20911, type != nullptr && needThumbnail != nullptr && needRescue != nullptr, [&](avi_DscAcsr& a) { return a.GetRecoveryType(kind, type, needThumbnail, needRescue); });

    uint32_t rc = avchd_call(m_avcHd, "GetRecoveryType");
    if (rc == ER_OK && type == nullptr) rc = ER_BADARG;
    if (rc != ER_OK) return rc;
    *type = m_avcHd.recoveryType;
    if (needThumbnail != nullptr) *needThumbnail = m_avcHd.recoveryNeedThumbnail ? 1 : 0;
    if (needRescue != nullptr) *needRescue = m_avcHd.recoveryNeedRescue ? 1 : 0;
    return ER_OK;
}

uint32_t avi_DscApi::RecoveryRescue() {
    if (AvcHdOnIndex())
        return IndexCall("RecoveryRescue", 20912, 20914, true, [&](avi_DscAcsr& a) { return a.RecoveryRescue(); });
 return avchd_call(m_avcHd, "RecoveryRescue"); }

uint32_t avi_DscApi::PrepareRegisterAvcHdContent(const void* secondToLast, const void* last, uint32_t size,
                                                 uint8_t* needPreLast, uint8_t* needLast) {
    if (AvcHdOnIndex()) {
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
    uint32_t rc = avchd_call(m_avcHd, "PrepareRegisterAvcHdContent",
                             std::string(secondToLast != nullptr ? "pre" : "-") + (last != nullptr ? " last" : " -"));
    if (rc == ER_OK && (needPreLast == nullptr || needLast == nullptr)) rc = ER_BADARG;
    if (rc != ER_OK) return rc;
    *needPreLast = m_avcHd.needPreLastRegister && secondToLast != nullptr ? 1 : 0;
    *needLast = m_avcHd.needLastRegister && last != nullptr ? 1 : 0;
    return ER_OK;
}

uint32_t avi_DscApi::GetAvcHdContentCountForSalvage(uint32_t* count) {
    if (AvcHdOnIndex())
        return IndexCall("GetAvcHdContentCountForSalvage", 20893, 20896, count != nullptr, [&](avi_DscAcsr& a) {
            uint32_t playlistContents = 0;
            return a.GetAvcHdContentCountForSalvage(count, &playlistContents);
        });

    uint32_t rc = avchd_call(m_avcHd, "GetAvcHdContentCountForSalvage");
    if (rc == ER_OK && count == nullptr) rc = ER_BADARG;
    if (rc == ER_OK) *count = m_avcHd.salvageContentCount;
    return rc;
}

uint32_t avi_DscApi::CancelDeleteStartAvcHdContent() {
    if (AvcHdOnIndex())
        return IndexCall("CancelDeleteStartAvcHdContent", 20880, 20882, true,
                         [&](avi_DscAcsr& a) { return a.CancelDeleteStartAvcHdContent(); });

    uint32_t rc = avchd_call(m_avcHd, "CancelDeleteStartAvcHdContent");
    if (rc == ER_OK) m_avcHd.deleteMarked = false;
    return rc;
}

uint32_t avi_DscApi::PrepareDeleteAvcHdContent(uint32_t entry[3], uint8_t* isLast, uint32_t* playlist,
                                               uint8_t* valid) {
    if (AvcHdOnIndex())
        return IndexCall("PrepareDeleteAvcHdContent", 20897, 20900,
                         entry != nullptr && isLast != nullptr && playlist != nullptr && valid != nullptr,
                         [&](avi_DscAcsr& a) {
                             MPR::EntryId id{entry[0], entry[1], entry[2]};
                             uint32_t avcHdEntryId = 0;
                             const uint32_t r = a.PrepareDeleteAvcHdContent(&id, &avcHdEntryId, isLast, playlist, valid);
                             entry[0] = id.entryType, entry[1] = id.groupId, entry[2] = id.contentId;
                             return r;
                         });

    uint32_t rc = avchd_call(m_avcHd, "PrepareDeleteAvcHdContent");
    if (rc == ER_OK && (entry == nullptr || isLast == nullptr || playlist == nullptr || valid == nullptr))
        rc = ER_BADARG;
    if (rc != ER_OK) return rc;
    *valid = m_avcHd.deleteMarked ? 1 : 0;
    for (int i = 0; i < 3; ++i) entry[i] = m_avcHd.deleteMarkEntry[i];
    *isLast = m_avcHd.deleteMarkLast ? 1 : 0;
    *playlist = m_avcHd.deleteMarkPlaylist;
    return ER_OK;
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
    if (AvcHdOnIndex())
        return IndexCall("GetAvcHdContentAttribute", 20785, 20789, chapter != nullptr, [&](avi_DscAcsr& a) {
            // The database's chapter of the content is the mark the index keeps it under.
            const MPR::EntryId entry{category, groupId, contentId};
            DscAvcHdContentAttrib attribute{};
            return a.GetAvcHdContentAttribute(&entry, chapter, &attribute);
        });
    uint32_t rc = avchd_call(m_avcHd, "GetAvcHdContentAttribute");
    if (rc != ER_OK) return rc;
    for (const AviAvcHdContent& c : m_avcHd.contents) {
        if (c.category == category && c.groupId == groupId && c.contentId == contentId && chapter != nullptr) {
            *chapter = c.chapter;
            return ER_OK;
        }
    }
    return ER_BADARG;
}

uint32_t avi_DscApi::DeleteStartAvcHdContent(uint32_t category, uint32_t groupId, uint32_t contentId) {
    if (AvcHdOnIndex())
        return IndexCall("DeleteStartAvcHdContent", 20874, 20876, true,
                         [&](avi_DscAcsr& a) { return a.DeleteStartAvcHdContent(groupId, contentId); });

    uint32_t rc = avchd_call(m_avcHd, "DeleteStartAvcHdContent",
                             std::to_string(category) + " " + std::to_string(groupId) + " " + std::to_string(contentId));
    if (rc == ER_OK) {
        m_avcHd.deleteMarked = true;
        m_avcHd.deleteMarkEntry[0] = category;
        m_avcHd.deleteMarkEntry[1] = groupId;
        m_avcHd.deleteMarkEntry[2] = contentId;
    }
    return rc;
}

uint32_t avi_DscApi::DeleteAvcHdContent(uint64_t remainingDuration) {
    if (AvcHdOnIndex())
        return IndexCall("DeleteAvcHdContent", 20877, 20879, true,
                         [&](avi_DscAcsr& a) { return a.DeleteAvcHdContent(remainingDuration); });

    uint32_t rc = avchd_call(m_avcHd, "DeleteAvcHdContent");
    if (rc == ER_OK) {
        m_avcHd.lastDeleteDuration = remainingDuration;
        m_avcHd.deleteMarked = false;
    }
    return rc;
}

uint32_t avi_DscApi::BeginAvcHdChapterOperation(uint32_t, uint32_t, uint32_t) { return ER_NOT_SUPPORTED; }
uint32_t avi_DscApi::ExecAvcHdChapterOperation(uint32_t, uint32_t, uint32_t*) { return ER_NOT_SUPPORTED; }
uint32_t avi_DscApi::EndAvcHdChapterOperation(uint32_t) { return ER_NOT_SUPPORTED; }
