// The accessor's division of a content: an AVCHD clip or an M2PS movie divided by the editor
// while the difference-dubbing positions of both slots follow it. Each slot's record half
// of the category is handed to the editor as a watched position; a slot the editor reports
// gets the reported content written back into that half and is stored again.
#include "avindex/acsr/avi_acsr_api_frame.h"
#include "flashbackup/flashinfo/cs_flash_records.h"

namespace {

enum : uint32_t {
    kDivApiAvchd = 78,
    kDivApiM2ps = 79,
};
constexpr uint32_t kDivApiKindM2ps = 1;
constexpr uint32_t kDivApiKindAvchd = 2;
constexpr uint32_t kDivApiSlotData = 64;
constexpr uint32_t kDivApiFileIdSize = 23;

static_assert(sizeof(DifferenceDubbingInfo) == CS_AviFlashIf::kDubbingRecordSize);
static_assert(sizeof(T_LTM) == sizeof(avi_DateTime));

// Both slots' records as the flash information keeps them, and the category's half of each
// as the editor's watched position.
struct DivApiSlots {
    DifferenceDubbingInfo record[CS_AviFlashIf::kDubbingSlots];
    avi_DateTime created[CS_AviFlashIf::kDubbingSlots];
    avi_DivideWatch watch[CS_AviFlashIf::kDubbingSlots];
    avi_DivideWatchResult result[CS_AviFlashIf::kDubbingSlots];
};

// The divisions are of kinds 1 and 2, each with its half.
DifferenceInfo& div_api_half(DifferenceDubbingInfo& record, uint32_t kind) { return *acsr_api::DubbingHalf(&record, kind); }

uint32_t div_api_read(CS_AviAcsr* acsr, CS_AviFlashIf* flashIf, uint32_t kind, DivApiSlots* slots, uint32_t api) {
    if (flashIf == nullptr) return acsr->ReturnError(INT_ERCD_INTERNAL, api, __LINE__);
    for (uint32_t s = 0; s < CS_AviFlashIf::kDubbingSlots; ++s) {
        DifferenceDubbingInfo& record = slots->record[s];
        const uint32_t r = flashIf->GetDifferenceDubbingInfo(s, &record);
        if (r != 0) return acsr->ReturnError(r, api, __LINE__);
        const DifferenceInfo& half = div_api_half(record, kind);
        std::memcpy(&slots->created[s], &half.ContentCreateTime, sizeof slots->created[s]);
        avi_DivideWatch& w = slots->watch[s];
        w.content.name = reinterpret_cast<const char*>(record.AviFileId);
        w.content.valid = half.isDubbingDivided;
        w.content.entry = half.entryIndex;
        w.content.keyHigh = static_cast<uint32_t>(half.RecOrder >> 32);
        w.content.keyLow = static_cast<uint32_t>(half.RecOrder);
        w.content.creation = &slots->created[s];
        w.content.duration = half.duration;
        w.content.stoppedInside = 0;
        w.reportSelector = half.executesDifferenceDubbing;
    }
    return 0;
}

// The slots the editor reported written back: the reported content, the data-present flag of
// the report and with it the caller's 64 bytes of the slot (else none).
uint32_t div_api_write(CS_AviAcsr* acsr, CS_AviFlashIf* flashIf, uint32_t kind, DivApiSlots* slots,
                       const uint8_t* perSlotData, uint32_t api) {
    for (uint32_t s = 0; s < CS_AviFlashIf::kDubbingSlots; ++s) {
        const avi_DivideWatchResult& result = slots->result[s];
        if (result.found == 0) continue;
        DifferenceInfo& half = div_api_half(slots->record[s], kind);
        half.entryIndex = result.entry;
        half.RecOrder = uint64_t{result.contentIdHigh} << 32 | result.contentIdLow;
        std::memcpy(&half.ContentCreateTime, &result.dateTime, sizeof half.ContentCreateTime);
        half.duration = result.duration;
        half.isDubbingDivided = result.changed;
        if (result.changed != 0)
            std::memcpy(half.DubbingStartPoint, perSlotData + s * kDivApiSlotData, kDivApiSlotData);
        else
            std::memset(half.DubbingStartPoint, 0, kDivApiSlotData);
        const uint32_t r = flashIf->UpdateDifferenceDubbingInfo(s, &slots->record[s]);
        if (r != 0) return acsr->ReturnError(r, api, __LINE__);
    }
    return 0;
}

// The call record, the arguments (a missing one "Param is NULL"), then the gate.
uint32_t div_api_enter(CS_AviAcsr* acsr, CS_AviLog* log, CS_AviMainState& state, uint32_t api, bool given) {
    if (log != nullptr) log->LogFuncCall(acsr_api::kModule, api);
    if (!given) return acsr_api::Refuse(acsr, true, api, __LINE__);
    return state.CheckState(api);
}

}  // namespace

uint32_t CS_AviAcsr::DivideAVCHDContent(const CS_AviEntryPos* position, const void* firstHalfRecord,
                                        const void* secondHalfRecord, const uint32_t* splitWords,
                                        const uint32_t* reportKinds, const uint8_t* perSlotData,
                                        CS_AviEntryPos* firstHalf, CS_AviEntryPos* secondHalf) {
    constexpr uint32_t api = kDivApiAvchd;
    uint32_t r = div_api_enter(this, m_pLog, m_mainState, api,
                               position != nullptr && firstHalfRecord != nullptr && secondHalfRecord != nullptr &&
                                   splitWords != nullptr && reportKinds != nullptr && perSlotData != nullptr &&
                                   firstHalf != nullptr && secondHalf != nullptr);
    if (r != 0) return r;
    *firstHalf = CS_AviEntryPos{0, 0};
    *secondHalf = CS_AviEntryPos{0, 0};
    DivApiSlots slots{};
    if ((r = div_api_read(this, m_pFlashIf, kDivApiKindAvchd, &slots, api)) != 0) return r;
    avi_DateTime now{};
    if ((r = acsr_api::Now(this, &now, api, __LINE__)) != 0) return r;
    avi_AvchdHalf halves[2];
    std::memcpy(&halves[0], firstHalfRecord, sizeof halves[0]);
    std::memcpy(&halves[1], secondHalfRecord, sizeof halves[1]);
    const avi_ContentPosition at = acsr_api::Position(position);
    avi_ContentPosition first{}, second{};
    r = avi_edit_DivideAVCHDContent(acsr_api::Editor(m_pEditor), &at, halves, &now, splitWords[0], splitWords[1],
                                    slots.watch, reportKinds, &first, &second, slots.result);
    if (r != 0) return acsr_api::Result(this, r, api, __LINE__);
    *firstHalf = CS_AviEntryPos{first.dateNumber, first.contentNumber};
    *secondHalf = CS_AviEntryPos{second.dateNumber, second.contentNumber};
    return div_api_write(this, m_pFlashIf, kDivApiKindAvchd, &slots, perSlotData, api);
}

uint32_t CS_AviAcsr::DivideM2PSContent(const CS_AviEntryPos* position, uint32_t divisionPoint,
                                       const char* firstFilePath, const void* firstHalfRecord,
                                       const char* secondFilePath, const void* secondHalfRecord, uint32_t,
                                       const uint32_t* splitWords, uint8_t chainFlag, const uint32_t* reportKinds,
                                       const uint8_t* perSlotData, CS_AviEntryPos* firstHalf,
                                       CS_AviEntryPos* secondHalf, uint32_t* divisionPointOut,
                                       uint32_t* partsMoved) {
    constexpr uint32_t api = kDivApiM2ps;
    uint32_t r = div_api_enter(this, m_pLog, m_mainState, api,
                               position != nullptr && firstFilePath != nullptr && firstHalfRecord != nullptr &&
                                   secondFilePath != nullptr && secondHalfRecord != nullptr &&
                                   splitWords != nullptr && reportKinds != nullptr && perSlotData != nullptr &&
                                   firstHalf != nullptr && secondHalf != nullptr);
    if (r != 0) return r;
    *firstHalf = CS_AviEntryPos{0, 0};
    *secondHalf = CS_AviEntryPos{0, 0};
    if (divisionPointOut != nullptr) *divisionPointOut = 0;
    if (partsMoved != nullptr) *partsMoved = 0;
    DivApiSlots slots{};
    if ((r = div_api_read(this, m_pFlashIf, kDivApiKindM2ps, &slots, api)) != 0) return r;
    avi_DateTime now{};
    if ((r = acsr_api::Now(this, &now, api, __LINE__)) != 0) return r;
    // Each half's file on the medium gives its size, times and file id.
    const char* paths[2] = {firstFilePath, secondFilePath};
    const void* records[2] = {firstHalfRecord, secondHalfRecord};
    avi_M2psHalf halves[2] = {};
    for (int i = 0; i < 2; ++i) {
        avi_M2psHalf& h = halves[i];
        uint8_t exists = 0;
        uint64_t size = 0;
        if ((r = avi_edit_CheckFileExists(this, paths[i], &exists, &h.fileCreation, &h.fileModification, &size)) != 0)
            return ReturnError(CS_AviToIntErrCd(r), api, __LINE__);
        if (exists == 0) {
            CS_AviMon::PrintMsg("File is not Exist", 0, 0);
            return ReturnError(INT_ERCD_INVALID_PARAM, api, __LINE__);
        }
        uint8_t fileId[kDivApiFileIdSize] = {};
        if ((r = AccessPathToFileId(paths[i], fileId)) != 0) return ReturnError(r, api, __LINE__);
        CS_AviM2psDividePart part;
        std::memcpy(&part, records[i], sizeof part);
        h.durationMs = part.durationMs;
        h.sizeLow = static_cast<uint32_t>(size);
        h.sizeHigh = static_cast<uint32_t>(size >> 32);
        h.directoryKind = fileId[0];
        std::memcpy(h.path, fileId + 1, sizeof h.path);
        std::memcpy(&h.dateTime, &part.creation, sizeof h.dateTime);
        h.extraFlag = part.extraFlag;
        if (part.extraFlag != 0) {
            avi_AttrPart* pieces[5] = {&h.extra.a, &h.extra.b, &h.extra.c, &h.extra.d, &h.extra.e};
            for (int k = 0; k < 5; ++k) *pieces[k] = avi_AttrPart{part.extra[2 * k] != 0 ? uint8_t{1} : uint8_t{0},
                                                                  part.extra[2 * k + 1]};
        }
    }
    const avi_ContentPosition at = acsr_api::Position(position);
    avi_ContentPosition first{}, second{};
    uint32_t point = 0, moved = 0;
    r = avi_edit_DivideM2PSContent(acsr_api::Editor(m_pEditor), &at, divisionPoint, halves, chainFlag, splitWords[0],
                                   splitWords[1], &now, slots.watch, reportKinds, &first, &second, &point, &moved,
                                   slots.result);
    if (r != 0) return acsr_api::Result(this, r, api, __LINE__);
    *firstHalf = CS_AviEntryPos{first.dateNumber, first.contentNumber};
    *secondHalf = CS_AviEntryPos{second.dateNumber, second.contentNumber};
    if (divisionPointOut != nullptr) *divisionPointOut = point;
    if (partsMoved != nullptr) *partsMoved = moved;
    return div_api_write(this, m_pFlashIf, kDivApiKindM2ps, &slots, perSlotData, api);
}

void CS_AviAcsr::HoldFlashIfForCases(CS_AviFlashIf* flashIf) { m_pFlashIf = flashIf; }
