// The accessor's API of a repair in the repairer's mode: each step of the repair (the file
// state it begins with, the index's and the medium's loads, the comparisons, the
// registration's walk and its end, the value the caller stores) handed to the repairer,
// one slice a call for the run steps. Each method writes its call record, passes the gate
// under its own code, refuses its missing outputs, clears them and hands back the
// repairer's answer converted; a few clear their outputs before the gate, so that a caller
// refused by the gate reads them cleared as well.
#include "avindex/acsr/avi_acsr_api_frame.h"
#include "avindex/agent/avi_repairer.h"

namespace {

// The codes skip 122 to 124 and 128 to 130, which avi_acsr_api_removal.cpp uses for the removal
// and the registering of files. Each method passes its own code to the gate and to its result, so
// a copied method needs a new code, not the one it was copied with.
enum : uint32_t {
    kRepairApiBeginAviLoad = 107,
    kRepairApiRunAviLoad = 108,
    kRepairApiEndAviLoad = 109,
    kRepairApiBeginRealLoad = 110,
    kRepairApiRunRealLoad = 111,
    kRepairApiEndRealLoad = 112,
    kRepairApiBeginMplsLoad = 113,
    kRepairApiRunMplsLoad = 114,
    kRepairApiEndMplsLoad = 115,
    kRepairApiConsistencyTime = 116,
    kRepairApiRealCount = 117,
    kRepairApiBeginRealCompare = 118,
    kRepairApiRunRealCompare = 119,
    kRepairApiEndRealCompare = 120,
    kRepairApiContentInfo = 121,
    kRepairApiBeginRegister = 125,
    kRepairApiNextAvcHdId = 126,
    kRepairApiNextRegPath = 127,
    kRepairApiEndRegister = 131,
    kRepairApiFileState = 133,
    kRepairApiMplsInfo = 136,
    kRepairApiBeginAviAvcHd = 137,
    kRepairApiRunAviAvcHd = 138,
    kRepairApiEndAviAvcHd = 139,
    kRepairApiBeginRealAvcHd = 140,
    kRepairApiRunRealAvcHd = 141,
    kRepairApiEndRealAvcHd = 142,
    kRepairApiStoreValue = 194,
};

// What the consistency time reads before the repairer answers.
constexpr uint32_t kRepairNoConsistencyTime = 10000;

// An unchecked cast that keeps null as null. Except for GetInconsistencyMplsFileInfo, the methods
// below pass the pointer on without testing it.
avi_AVIndexRepairer* repair_engine(void* repairer) { return static_cast<avi_AVIndexRepairer*>(repairer); }

// Accepts null because it runs ahead of the gate and of any test of the pointer. For the counts
// cleared with it, T{} is 0.
template <typename T>
void repair_clear(T* out) {
    if (out != nullptr) *out = T{};
}

}  // namespace

// ---- the file state and the index's contents ----------------------------------------------

uint32_t CS_AviAcsr::SetRepairFileState(uint32_t contentType, uint32_t restoreKind) {
    constexpr uint32_t api = kRepairApiFileState;
    const uint32_t r = acsr_api::Enter(m_pLog, m_mainState, api);
    if (r != 0) return r;
    // Both numbers go on unchecked; whether they are acceptable is for the repairer to answer.
    return acsr_api::Result(this, avi_repair_SetRepairFileState(repair_engine(m_pRepairer), contentType, restoreKind),
                            api, __LINE__);
}

uint32_t CS_AviAcsr::BeginAviContentInfoLoad(uint32_t contentType, uint32_t* total) {
    constexpr uint32_t api = kRepairApiBeginAviLoad;
    // Cleared before the gate, so a caller refused there reads 0 and not a total left from an
    // earlier load. A null total is not refused by this method; it goes on to the repairer.
    repair_clear(total);
    const uint32_t r = acsr_api::Enter(m_pLog, m_mainState, api);
    if (r != 0) return r;
    return acsr_api::Result(this, avi_repair_BeginAviContentLoad(repair_engine(m_pRepairer), contentType, total), api,
                            __LINE__);
}

// One slice of the load: the maximum goes to the repairer as given, zero included, and the
// accessor keeps no progress of its own between calls.
uint32_t CS_AviAcsr::RunAviContentInfoLoad(uint32_t maximumCount, uint32_t* listed) {
    constexpr uint32_t api = kRepairApiRunAviLoad;
    repair_clear(listed);
    const uint32_t r = acsr_api::Enter(m_pLog, m_mainState, api);
    if (r != 0) return r;
    // The count handed back is the one the repairer wrote; on an error, look at the code first,
    // since the 0 stored above may have been overwritten by then.
    return acsr_api::Result(this, avi_repair_RunAviContentLoad(repair_engine(m_pRepairer), maximumCount, listed), api,
                            __LINE__);
}

uint32_t CS_AviAcsr::EndAviContentInfoLoad() {
    constexpr uint32_t api = kRepairApiEndAviLoad;
    const uint32_t r = acsr_api::Enter(m_pLog, m_mainState, api);
    if (r != 0) return r;
    // The end has no output, so its return code is the sole sign of whether the load was closed.
    return acsr_api::Result(this, avi_repair_EndAviContentLoad(repair_engine(m_pRepairer)), api, __LINE__);
}

// ---- the medium's contents and play-list files --------------------------------------------

uint32_t CS_AviAcsr::BeginRealContentInfoLoad(uint32_t contentType) {
    // Unlike the index's load, this begin hands back no total, so a caller has no number from it
    // to size its loop by; counts come from the run steps.
    constexpr uint32_t api = kRepairApiBeginRealLoad;
    const uint32_t r = acsr_api::Enter(m_pLog, m_mainState, api);
    if (r != 0) return r;
    return acsr_api::Result(this, avi_repair_BeginRealContentLoad(repair_engine(m_pRepairer), contentType), api,
                            __LINE__);
}

uint32_t CS_AviAcsr::RunRealContentInfoLoad(uint32_t maximumCount, uint32_t* count) {
    constexpr uint32_t api = kRepairApiRunRealLoad;
    // Comes before Enter for the same reason as in the index's load: after a refusal the count
    // reads 0, so a loop adding up the counts adds nothing.
    repair_clear(count);
    const uint32_t r = acsr_api::Enter(m_pLog, m_mainState, api);
    if (r != 0) return r;
    return acsr_api::Result(this, avi_repair_RunRealContentLoad(repair_engine(m_pRepairer), maximumCount, count), api,
                            __LINE__);
}

uint32_t CS_AviAcsr::EndRealContentInfoLoad() {
    constexpr uint32_t api = kRepairApiEndRealLoad;
    const uint32_t r = acsr_api::Enter(m_pLog, m_mainState, api);
    if (r != 0) return r;
    // Takes no content type: the one given at the begin is not stored here, so the repairer has to
    // know which load it is closing.
    return acsr_api::Result(this, avi_repair_EndRealContentLoad(repair_engine(m_pRepairer)), api, __LINE__);
}

uint32_t CS_AviAcsr::BeginRealMplsFileInfoLoad(uint32_t count, void** records) {
    constexpr uint32_t api = kRepairApiBeginMplsLoad;
    const uint32_t r = acsr_api::Enter(m_pLog, m_mainState, api);
    if (r != 0) return r;
    // The records pointer goes to the repairer as it came, neither tested nor cleared here, so the
    // caller should use what it points to only after a return of 0.
    return acsr_api::Result(this, avi_repair_BeginRealMplsLoad(repair_engine(m_pRepairer), count, records), api,
                            __LINE__);
}

uint32_t CS_AviAcsr::RunRealMplsFileInfoLoad(uint32_t maximumCount, uint32_t* received) {
    constexpr uint32_t api = kRepairApiRunMplsLoad;
    // Null passes this step, as in the other load runs, and is left to the repairer.
    repair_clear(received);
    const uint32_t r = acsr_api::Enter(m_pLog, m_mainState, api);
    if (r != 0) return r;
    return acsr_api::Result(this, avi_repair_RunRealMplsLoad(repair_engine(m_pRepairer), maximumCount, received), api,
                            __LINE__);
}

uint32_t CS_AviAcsr::EndRealMplsFileInfoLoad() {
    constexpr uint32_t api = kRepairApiEndMplsLoad;
    const uint32_t r = acsr_api::Enter(m_pLog, m_mainState, api);
    if (r != 0) return r;
    return acsr_api::Result(this, avi_repair_EndRealMplsLoad(repair_engine(m_pRepairer)), api, __LINE__);
}

// ---- the repair's estimate and counts -----------------------------------------------------

uint32_t CS_AviAcsr::GetAviConsistencyTime(uint32_t contentType, uint32_t rangeA, uint32_t rangeB, uint32_t rangeC,
                                           uint32_t rangeD, uint8_t* flagByte, uint32_t* time) {
    // Both outputs are optional at this level and are set ahead of the gate. A caller refused by
    // the gate therefore reads a flag of 0 and a time of 10000 beside the error code, not a time
    // of 0 that could be taken for a repair needing none.
    constexpr uint32_t api = kRepairApiConsistencyTime;
    if (flagByte != nullptr) *flagByte = 0;
    if (time != nullptr) *time = kRepairNoConsistencyTime;
    const uint32_t r = acsr_api::Enter(m_pLog, m_mainState, api);
    if (r != 0) return r;
    // The four ranges are all uint32_t and the compiler cannot tell them apart, so their order has
    // to be kept the same in the signature and in this call.
    return acsr_api::Result(this,
                            avi_repair_GetConsistencyTime(repair_engine(m_pRepairer), contentType, rangeA, rangeB,
                                                          rangeC, rangeD, flagByte, time),
                            api, __LINE__);
}

uint32_t CS_AviAcsr::GetInconsistencyRealContentCount(uint32_t contentType, uint32_t* first, uint32_t* newFiles) {
    constexpr uint32_t api = kRepairApiRealCount;
    const uint32_t r = acsr_api::Enter(m_pLog, m_mainState, api);
    if (r != 0) return r;
    // Both pointers are required and tested together before either is written: with first given
    // and newFiles null, the call is refused and *first keeps its old value.
    if (first == nullptr || newFiles == nullptr) return acsr_api::Refuse(this, true, api, __LINE__);
    *first = 0;
    *newFiles = 0;
    // The zeros stored above are what the caller reads if the repairer fails without writing its
    // outputs.
    return acsr_api::Result(
        this, avi_repair_GetRealContentCount(repair_engine(m_pRepairer), contentType, first, newFiles), api, __LINE__);
}

uint32_t CS_AviAcsr::GetInconsistencyContentInfo(uint32_t contentType, uint32_t* deletions, uint32_t* registrations) {
    constexpr uint32_t api = kRepairApiContentInfo;
    const uint32_t r = acsr_api::Enter(m_pLog, m_mainState, api);
    if (r != 0) return r;
    // As in the count of the real contents, one missing output refuses the call, and nothing is
    // cleared by then.
    if (deletions == nullptr || registrations == nullptr) return acsr_api::Refuse(this, true, api, __LINE__);
    *deletions = 0;
    *registrations = 0;
    return acsr_api::Result(
        this, avi_repair_GetContentInfo(repair_engine(m_pRepairer), contentType, deletions, registrations), api,
        __LINE__);
}

uint32_t CS_AviAcsr::GetInconsistencyMplsFileInfo(uint32_t* indexDiff, uint32_t* fileDiff) {
    constexpr uint32_t api = kRepairApiMplsInfo;
    const uint32_t r = acsr_api::Enter(m_pLog, m_mainState, api);
    if (r != 0) return r;
    if (indexDiff == nullptr || fileDiff == nullptr) return acsr_api::Refuse(this, true, api, __LINE__);
    *indexDiff = 0;
    *fileDiff = 0;
    // Without a repairer this question succeeds, with both differences 0. The test has to stay
    // after the clearing, or the caller would get success with unset numbers; the gate still comes
    // first and can refuse the call.
    if (m_pRepairer == nullptr) return 0;
    return acsr_api::Result(this, avi_repair_GetMplsFileInfo(repair_engine(m_pRepairer), indexDiff, fileDiff), api,
                            __LINE__);
}

// ---- the comparison of the medium's stills or movies with the index -----------------------

uint32_t CS_AviAcsr::BeginInconsistencyRealContentInfoLoad(uint32_t contentType, uint32_t* count) {
    // The gate comes before the clearing in this comparison, unlike in the loads, so after a gate
    // refusal *count still holds the caller's old value.
    constexpr uint32_t api = kRepairApiBeginRealCompare;
    const uint32_t r = acsr_api::Enter(m_pLog, m_mainState, api);
    if (r != 0) return r;
    if (count == nullptr) return acsr_api::Refuse(this, true, api, __LINE__);
    *count = 0;
    return acsr_api::Result(this, avi_repair_BeginRealContentCompare(repair_engine(m_pRepairer), contentType, count),
                            api, __LINE__);
}

// This step takes no maximum and hands back no count; what one call covers is decided by the
// repairer, and the caller learns of it through the return code.
uint32_t CS_AviAcsr::RunInconsistencyRealContentInfoLoad(uint32_t registerFlag, const CS_AviDateTime* localDateTime) {
    constexpr uint32_t api = kRepairApiRunRealCompare;
    const uint32_t r = acsr_api::Enter(m_pLog, m_mainState, api);
    if (r != 0) return r;
    // The date-time is an input, yet it is required: it is refused here before Editors converts it
    // for the repairer.
    if (localDateTime == nullptr) return acsr_api::Refuse(this, true, api, __LINE__);
    return acsr_api::Result(this,
                            avi_repair_RunRealContentCompare(repair_engine(m_pRepairer), registerFlag,
                                                             acsr_api::Editors(localDateTime)),
                            api, __LINE__);
}

uint32_t CS_AviAcsr::EndInconsistencyRealContentInfoLoad() {
    constexpr uint32_t api = kRepairApiEndRealCompare;
    const uint32_t r = acsr_api::Enter(m_pLog, m_mainState, api);
    if (r != 0) return r;
    return acsr_api::Result(this, avi_repair_EndRealContentCompare(repair_engine(m_pRepairer)), api, __LINE__);
}

// ---- the comparison of the AVCHD clips ----------------------------------------------------

uint32_t CS_AviAcsr::BeginInconsistencyAviAvcHdContentInfoLoad(uint32_t* total) {
    // The AVCHD clips are compared in two passes with their own begin, run and end: this one over
    // the index's side, and the one with codes 140 to 142 over the medium's side.
    constexpr uint32_t api = kRepairApiBeginAviAvcHd;
    const uint32_t r = acsr_api::Enter(m_pLog, m_mainState, api);
    if (r != 0) return r;
    if (total == nullptr) return acsr_api::Refuse(this, true, api, __LINE__);
    *total = 0;
    return acsr_api::Result(this, avi_repair_BeginAviAvcHdCompare(repair_engine(m_pRepairer), total), api, __LINE__);
}

uint32_t CS_AviAcsr::RunInconsistencyAviAvcHdContentInfoLoad(uint32_t maximumCount, uint32_t* collected) {
    constexpr uint32_t api = kRepairApiRunAviAvcHd;
    const uint32_t r = acsr_api::Enter(m_pLog, m_mainState, api);
    if (r != 0) return r;
    // Refused before the repairer is called, so that no slice is collected without its count
    // reaching the caller.
    if (collected == nullptr) return acsr_api::Refuse(this, true, api, __LINE__);
    *collected = 0;
    return acsr_api::Result(this, avi_repair_RunAviAvcHdCompare(repair_engine(m_pRepairer), maximumCount, collected),
                            api, __LINE__);
}

uint32_t CS_AviAcsr::EndInconsistencyAviAvcHdContentInfoLoad() {
    constexpr uint32_t api = kRepairApiEndAviAvcHd;
    const uint32_t r = acsr_api::Enter(m_pLog, m_mainState, api);
    if (r != 0) return r;
    return acsr_api::Result(this, avi_repair_EndAviAvcHdCompare(repair_engine(m_pRepairer)), api, __LINE__);
}

uint32_t CS_AviAcsr::BeginInconsistencyRealAvcHdContentInfoLoad(uint32_t* total) {
    constexpr uint32_t api = kRepairApiBeginRealAvcHd;
    const uint32_t r = acsr_api::Enter(m_pLog, m_mainState, api);
    if (r != 0) return r;
    if (total == nullptr) return acsr_api::Refuse(this, true, api, __LINE__);
    *total = 0;
    // The total comes from the repairer, but the clips themselves come from the caller, one for
    // each run call.
    return acsr_api::Result(this, avi_repair_BeginRealAvcHdCompare(repair_engine(m_pRepairer), total), api, __LINE__);
}

// Here the caller supplies the data of one clip a call, where the index's pass takes a maximum and
// hands back a count.
uint32_t CS_AviAcsr::RunInconsistencyRealAvcHdContentInfoLoad(const void* file, const CS_AviDateTime* dateTimes,
                                                              uint32_t duration, const void* profileRecord) {
    constexpr uint32_t api = kRepairApiRunRealAvcHd;
    const uint32_t r = acsr_api::Enter(m_pLog, m_mainState, api);
    if (r != 0) return r;
    // The date-times and the profile record are required; file is not tested here and goes on as
    // given. Nothing has been handed to the repairer when this refuses.
    if (dateTimes == nullptr || profileRecord == nullptr) return acsr_api::Refuse(this, false, api, __LINE__);
    // dateTimes has to point to two elements in a row, since the second is read too; the null test
    // above cannot tell a single date-time from a pair.
    return acsr_api::Result(this,
                            avi_repair_RunRealAvcHdCompare(repair_engine(m_pRepairer), file,
                                                           acsr_api::Editors(&dateTimes[0]),
                                                           acsr_api::Editors(&dateTimes[1]), duration, profileRecord),
                            api, __LINE__);
}

uint32_t CS_AviAcsr::EndInconsistencyRealAvcHdContentInfoLoad() {
    constexpr uint32_t api = kRepairApiEndRealAvcHd;
    const uint32_t r = acsr_api::Enter(m_pLog, m_mainState, api);
    if (r != 0) return r;
    return acsr_api::Result(this, avi_repair_EndRealAvcHdCompare(repair_engine(m_pRepairer)), api, __LINE__);
}

// ---- the registration's walk --------------------------------------------------------------

uint32_t CS_AviAcsr::BeginInconsistencyRegister(uint32_t contentType, uint32_t* count) {
    constexpr uint32_t api = kRepairApiBeginRegister;
    const uint32_t r = acsr_api::Enter(m_pLog, m_mainState, api);
    if (r != 0) return r;
    if (count == nullptr) return acsr_api::Refuse(this, true, api, __LINE__);
    *count = 0;
    return acsr_api::Result(this, avi_repair_BeginRegister(repair_engine(m_pRepairer), contentType, count), api,
                            __LINE__);
}

uint32_t CS_AviAcsr::GetNextInconsistencyRegAvcHdContentId(uint32_t* ordinal, uint32_t* clipIndex,
                                                           uint32_t* running) {
    constexpr uint32_t api = kRepairApiNextAvcHdId;
    const uint32_t r = acsr_api::Enter(m_pLog, m_mainState, api);
    if (r != 0) return r;
    // All three outputs are needed; if one is null, none is cleared and the repairer is not asked,
    // so the walk does not move on through this call.
    if (ordinal == nullptr || clipIndex == nullptr || running == nullptr)
        return acsr_api::Refuse(this, true, api, __LINE__);
    *ordinal = 0;
    *clipIndex = 0;
    *running = 0;
    return acsr_api::Result(
        this, avi_repair_GetNextAvcHdContentId(repair_engine(m_pRepairer), ordinal, clipIndex, running), api, __LINE__);
}

// The path's first byte is cleared only when the buffer has one.
uint32_t CS_AviAcsr::GetNextInconsistencyRegFilePath(uint32_t bufferLength, char* path) {
    constexpr uint32_t api = kRepairApiNextRegPath;
    const uint32_t r = acsr_api::Enter(m_pLog, m_mainState, api);
    if (r != 0) return r;
    if (path == nullptr) return acsr_api::Refuse(this, true, api, __LINE__);
    // With a length of 0 even one byte would be written outside the buffer. With a length of 1
    // this byte is the whole buffer and leaves an empty string.
    if (bufferLength != 0) path[0] = '\0';
    // The length goes along with the buffer, so it must be the buffer's true size in bytes; it is
    // not checked here.
    return acsr_api::Result(this, avi_repair_GetNextRegFilePath(repair_engine(m_pRepairer), bufferLength, path), api,
                            __LINE__);
}

uint32_t CS_AviAcsr::EndInconsistencyRegister() {
    constexpr uint32_t api = kRepairApiEndRegister;
    const uint32_t r = acsr_api::Enter(m_pLog, m_mainState, api);
    if (r != 0) return r;
    // Closes the walk at the repairer only; the flash information is not touched here, as each
    // registration has already copied its counts.
    return acsr_api::Result(this, avi_repair_EndRegister(repair_engine(m_pRepairer)), api, __LINE__);
}

uint32_t CS_AviAcsr::StoreRepairValue(uint16_t v16BitValue) {
    constexpr uint32_t api = kRepairApiStoreValue;
    const uint32_t r = acsr_api::Enter(m_pLog, m_mainState, api);
    if (r != 0) return r;
    // The value goes to the repairer alone; the accessor keeps no copy and writes nothing to the
    // flash information here.
    return acsr_api::Result(this, avi_repair_StoreValue(repair_engine(m_pRepairer), v16BitValue), api, __LINE__);
}
