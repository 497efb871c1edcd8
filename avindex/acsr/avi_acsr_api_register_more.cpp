// The accessor's registration of movies (an AVCHD clip into its MPLS entry, an M2PS file of
// a recording of one or more files, the camera's or imported) and its removals of contents: by position or number,
// with the difference-dubbing records of the movie categories kept on the content that takes
// a removed one's place, and by entry id; and an MPLS entry's length.
#include <cstddef>
#include <cstring>

#include "avindex/acsr/avi_acsr_api_frame.h"
#include "avindex/acsr/avi_acsr_register_file.h"
#include "flashbackup/flashinfo/cs_flash_records.h"
#include "platform/bytes/byte_order.h"
#include "platform/sys/sys.h"

namespace {

enum : uint32_t {
    kMoreApiAvchd = 9,
    kMoreApiM2ps = 10,
    kMoreApiRemoveList = 12,
    kMoreApiRemoveCount = 13,
    kMoreApiItemLength = 143,
    kMoreApiRemoveById = 196,
    kMoreApiImportM2ps = 185,
};
// The import's event records: its arguments, and the entry ids it was given.
constexpr uint32_t kMoreEventImportCall = 4136, kMoreEventImportIds = 4137;
constexpr uint32_t kMoreEventLevel = 3, kMoreRecordLevel = 2;
constexpr uint32_t kMoreItemMplsNumber = 26;
constexpr uint32_t kMoreItemItemIndex = 27;
constexpr uint32_t kMoreItemCount = 31;
constexpr uint32_t kMoreM2ps = 1, kMoreAvchd = 2;

uint32_t acsr_more_word(const void* record, uint32_t offset) {
    return ByteOrder_ReadLE32(static_cast<const uint8_t*>(record) + offset);
}

// The clip's record, by its byte offsets.
avi_AvchdDescription acsr_more_avchd(const void* record) {
    CS_AviAvchdContentRecord clip{};
    std::memcpy(&clip, record, sizeof clip);
    avi_AvchdDescription d{};
    std::memcpy(d.movie.attributes, clip.attributes, sizeof clip.attributes);
    d.movie.attributeByte = clip.attributeByte;
    d.mplsNumber = clip.mplsNumber;
    d.itemIndex = clip.itemIndex;
    d.movie.duration = clip.durationMs;
    return d;
}

avi_MovieDescription acsr_more_m2ps(const void* record) {
    CS_AviM2psContentRecord movie{};
    std::memcpy(&movie, record, sizeof movie);
    avi_MovieDescription d{};
    std::memcpy(d.attributes, movie.attributes, sizeof movie.attributes);
    d.duration = movie.durationMs;
    d.seamless = movie.seamless;
    d.attributeByte = movie.attributeByte;
    return d;
}

// A dubbing half as a watch of the removal: the index it was taken from, its content and
// that content's order key, creation and duration.
struct AcsrMoreWatch {
    avi_WatchRecord record;
    avi_DateTime creation;
};
void acsr_more_watch(const DifferenceDubbingInfo& info, const DifferenceInfo& half, AcsrMoreWatch* watch) {
    static_assert(sizeof(T_LTM) == sizeof(avi_DateTime));
    std::memcpy(&watch->creation, &half.ContentCreateTime, sizeof watch->creation);
    watch->record.name = reinterpret_cast<const char*>(info.AviFileId);
    watch->record.compareFlag = half.executesDifferenceDubbing;
    watch->record.expected = half.entryIndex;
    watch->record.keyHigh = static_cast<uint32_t>(half.RecOrder >> 32);
    watch->record.keyLow = static_cast<uint32_t>(half.RecOrder);
    watch->record.creation = &watch->creation;
    watch->record.duration = half.duration;
}

// The half moved to the content that took the watched one's place (none: zeros); its
// dubbing start point no longer holds.
void acsr_more_moved(const avi_WatchResult& result, DifferenceInfo* half) {
    half->entryIndex = result.successorEntry;
    half->RecOrder = uint64_t{result.keyHigh} << 32 | result.keyLow;
    std::memcpy(&half->ContentCreateTime, &result.creation, sizeof result.creation);
    half->duration = result.duration;
    half->isDubbingDivided = 0;
    std::memset(half->DubbingStartPoint, 0, sizeof half->DubbingStartPoint);
}

}  // namespace

template <typename Call>
uint32_t CS_AviAcsr::RemoveWatchingDubbing(uint32_t apiCode, uint32_t category, const Call& call) {
    const bool watched = category == kMoreM2ps || category == kMoreAvchd;
    DifferenceDubbingInfo info[CS_AviFlashIf::kDubbingSlots] = {};
    AcsrMoreWatch watches[CS_AviFlashIf::kDubbingSlots] = {};
    for (uint32_t slot = 0; slot < CS_AviFlashIf::kDubbingSlots; ++slot) {
        const uint32_t r = m_pFlashIf != nullptr ? m_pFlashIf->GetDifferenceDubbingInfo(slot, &info[slot]) : 0;
        if (r != 0) return ReturnError(r, apiCode, __LINE__);
        // another category watches nothing
        if (watched) acsr_more_watch(info[slot], *acsr_api::DubbingHalf(&info[slot], category), &watches[slot]);
    }
    const avi_WatchRecord records[2] = {watches[0].record, watches[1].record};
    avi_WatchResult results[2] = {};
    uint32_t r = call(records, results);
    if (r != 0) return ReturnError(CS_AviToIntErrCd(r), apiCode, __LINE__);
    for (uint32_t slot = 0; slot < CS_AviFlashIf::kDubbingSlots; ++slot) {
        if (results[slot].found == 0) continue;
        if (!watched) return ReturnError(INT_ERCD_INTERNAL, apiCode, __LINE__);
        acsr_more_moved(results[slot], acsr_api::DubbingHalf(&info[slot], category));
        r = m_pFlashIf != nullptr ? m_pFlashIf->UpdateDifferenceDubbingInfo(slot, &info[slot]) : 0;
        if (r != 0) return ReturnError(r, apiCode, __LINE__);
    }
    return 0;
}

uint32_t CS_AviAcsr::RegisterAVCHDContent(const void* aVCHDContentRecord, const CS_AviDateTime* creationAndModification,
                                          uint32_t* entryIndex, void* entryIdsDate, uint8_t* dateFolderCreated,
                                          uint32_t* word) {
    uint32_t r = acsr_api::Enter(m_pLog, m_mainState, kMoreApiAvchd);
    if (r != 0) return r;
    if (aVCHDContentRecord == nullptr || creationAndModification == nullptr || entryIndex == nullptr ||
        entryIdsDate == nullptr || dateFolderCreated == nullptr)
        return acsr_api::Refuse(this, true, kMoreApiAvchd, __LINE__);
    if (m_pLog != nullptr) {
        m_pLog->LogParam(acsr_api::kModule, kMoreItemMplsNumber,
                         acsr_more_word(aVCHDContentRecord, offsetof(CS_AviAvchdContentRecord, mplsNumber)));
        m_pLog->LogParam(acsr_api::kModule, kMoreItemItemIndex,
                         acsr_more_word(aVCHDContentRecord, offsetof(CS_AviAvchdContentRecord, itemIndex)));
    }
    uint32_t* ids = static_cast<uint32_t*>(entryIdsDate);
    *entryIndex = 0;
    ids[0] = ids[1] = 0;
    *dateFolderCreated = 0;
    if (word != nullptr) *word = 0;
    CS_AviDateTime now{};
    if ((r = CS_AviTime::GetCurrentDateTime(&now)) != 0) return ReturnError(r, kMoreApiAvchd, __LINE__);
    now.timeZone = creationAndModification[0].timeZone;  // registered in the zone of the clip
    const avi_AvchdDescription clip = acsr_more_avchd(aVCHDContentRecord);
    uint32_t mark = 0;
    qmf_AviEntryId content = 0;
    avi_ContentPosition position{};
    uint8_t created = 0;
    r = avi_edit_RegisterAVCHDContent(acsr_api::Editor(m_pEditor), &clip, acsr_api::Editors(&now),
                                      acsr_api::Editors(creationAndModification), &mark, &content, &position,
                                      &created);
    if (r != 0) return acsr_api::Result(this, r, kMoreApiAvchd, __LINE__);
    *entryIndex = content;
    ids[0] = position.dateNumber;
    ids[1] = position.contentNumber;
    *dateFolderCreated = created;
    if (word != nullptr) *word = mark;
    if (m_pLog != nullptr) {
        m_pLog->LogParam(acsr_api::kModule, acsr_register::kItemDateFolder, position.dateNumber);
        m_pLog->LogParam(acsr_api::kModule, acsr_register::kItemContent, position.contentNumber);
    }
    return 0;
}

uint32_t CS_AviAcsr::RegisterM2PSContent(const void* m2PSContentRecord, const char* accessPath,
                                         const CS_AviDateTime* dateTimes, uint8_t flagByte, uint32_t* entryIndex,
                                         void* entryIdsDate, uint8_t* dateFolderCreated, uint32_t* word,
                                         uint8_t* byte) {
    uint32_t r = acsr_api::Enter(m_pLog, m_mainState, kMoreApiM2ps);
    if (r != 0) return r;
    if (m2PSContentRecord == nullptr || accessPath == nullptr || dateTimes == nullptr || entryIndex == nullptr ||
        entryIdsDate == nullptr || dateFolderCreated == nullptr)
        return acsr_api::Refuse(this, true, kMoreApiM2ps, __LINE__);
    avi_MovieDescription movie = acsr_more_m2ps(m2PSContentRecord);
    return RegisterFile(kMoreApiM2ps, accessPath, dateTimes, entryIndex, entryIdsDate, dateFolderCreated,
                        [&](avi_AVIndexEditor* editor, uint64_t size, const char* fileId,
                            const avi_ContentDateTimes* times, qmf_AviEntryId* content,
                            avi_ContentPosition* position, uint8_t* created) {
                            movie.dataSize = size;
                            return avi_edit_RegisterM2PSContent(editor, &movie, fileId, times, flagByte, content,
                                                                position, created, word, byte);
                        });
}

// The import's movie record is the 64-byte timed record: its duration in milliseconds (0),
// its creation and modification date-times (4 and 14), its last-part flag (36) and its mark
// count (40); the still record its complete profile; the further record its marks (an
// avi_MarkTable). The selector word and the thumbnail record are logged only.
uint32_t CS_AviAcsr::RegisterImportM2PSContent(const char* accessPath, uint32_t selectorWord, const void* movieRecord,
                                               const void* stillRecord, const void* thumbnailRecord,
                                               const void* furtherInputRecord, uint32_t* entryIndex,
                                               void* entryIdsDate, uint8_t* dateFolderCreated) {
    if (m_pLog != nullptr) {
        m_pLog->LogFuncCall(acsr_api::kModule, kMoreApiImportM2ps);
        auto low = [](const void* p) { return sys::address_word(p); };
        const uint32_t call[7] = {low(accessPath), selectorWord, low(movieRecord), low(stillRecord),
                                  low(thumbnailRecord), low(furtherInputRecord), low(entryIndex)};
        m_pLog->LogEvent(kMoreEventImportCall, kMoreEventLevel, 7, call);
    }
    if (accessPath == nullptr || movieRecord == nullptr || stillRecord == nullptr || thumbnailRecord == nullptr ||
        furtherInputRecord == nullptr || entryIndex == nullptr || entryIdsDate == nullptr || dateFolderCreated == nullptr)
        return acsr_api::Refuse(this, false, kMoreApiImportM2ps, __LINE__);
    DumpTimedRecord(kMoreRecordLevel, movieRecord);
    DumpAttributeRecord(kMoreRecordLevel, stillRecord);
    DumpAttributeRecord(kMoreRecordLevel, thumbnailRecord);
    uint32_t r = m_mainState.CheckState(kMoreApiImportM2ps);
    if (r != 0) return r;
    const uint8_t* movie = static_cast<const uint8_t*>(movieRecord);
    CS_AviDateTime dateTimes[2];
    std::memcpy(dateTimes, movie + 4, sizeof dateTimes);
    const avi_ImportMovieDescription description{acsr_more_word(movieRecord, 0), movie[36],
                                                 acsr_more_word(movieRecord, 40)};
    avi_Profile profile{};
    std::memcpy(&profile, stillRecord, sizeof profile);
    const avi_MarkTable* marks = static_cast<const avi_MarkTable*>(furtherInputRecord);
    r = RegisterFile(kMoreApiImportM2ps, accessPath, dateTimes, entryIndex, entryIdsDate, dateFolderCreated,
                     [&](avi_AVIndexEditor* editor, uint64_t size, const char* fileId, const avi_ContentDateTimes* times,
                         qmf_AviEntryId* content, avi_ContentPosition* position, uint8_t* created) {
                         return avi_edit_RegisterImportM2PSContent(editor, fileId, size, times, &description, &profile,
                                                                   marks, content, position, created);
                     });
    if (m_pLog != nullptr) {
        const uint32_t* ids = static_cast<const uint32_t*>(entryIdsDate);
        const uint32_t given[2] = {ids[0], ids[1]};
        m_pLog->LogEvent(kMoreEventImportIds, kMoreEventLevel, 2, given);
    }
    return r;
}

uint32_t CS_AviAcsr::RemoveRegisteredContents(uint32_t category, uint32_t count, const void* listOfContent) {
    uint32_t r = acsr_api::Enter(m_pLog, m_mainState, kMoreApiRemoveList);
    if (r != 0) return r;
    if (listOfContent == nullptr) return acsr_api::Refuse(this, true, kMoreApiRemoveList, __LINE__);
    if (m_pLog != nullptr) m_pLog->LogParam(acsr_api::kModule, kMoreItemCount, count);
    avi_DateTime now{};
    if ((r = acsr_api::Now(this, &now, kMoreApiRemoveList, __LINE__)) != 0) return r;
    const CS_AviEntryPos* list = static_cast<const CS_AviEntryPos*>(listOfContent);
    // Strictly descending, so that no removal moves a position still to come.
    for (uint32_t i = 1; i < count; ++i) {
        const CS_AviEntryPos& a = list[i - 1];
        const CS_AviEntryPos& b = list[i];
        if (a.listNo == b.listNo && a.contentNo == b.contentNo) {
            CS_AviMon::PrintMsg("Same EntryId Exist", 0, 0);
            return ReturnError(INT_ERCD_INVALID_PARAM, kMoreApiRemoveList, __LINE__);
        }
        if (a.listNo < b.listNo || (a.listNo == b.listNo && a.contentNo < b.contentNo)) {
            CS_AviMon::PrintMsg("Not Descending Order", 0, 0);
            return ReturnError(INT_ERCD_INVALID_PARAM, kMoreApiRemoveList, __LINE__);
        }
    }
    return RemoveWatchingDubbing(kMoreApiRemoveList, category, [&](const avi_WatchRecord* watches, avi_WatchResult* results) {
        // the caller's positions as the editor's ids: the same two words
        static_assert(sizeof(CS_AviEntryPos) == sizeof(avi_ContentPosition));
        const avi_ContentPosition* ids = reinterpret_cast<const avi_ContentPosition*>(list);
        return avi_edit_RemoveRegisteredContentsByPath(acsr_api::Editor(m_pEditor), category, count, ids, &now,
                                                       watches, results);
    });
}

uint32_t CS_AviAcsr::RemoveRegisteredContents(uint32_t category, uint32_t newestFirst, uint32_t count,
                                              uint32_t* removed) {
    uint32_t r = acsr_api::Enter(m_pLog, m_mainState, kMoreApiRemoveCount);
    if (r != 0) return r;
    if (removed == nullptr) return acsr_api::Refuse(this, true, kMoreApiRemoveCount, __LINE__);
    *removed = 0;
    avi_DateTime now{};
    if ((r = acsr_api::Now(this, &now, kMoreApiRemoveCount, __LINE__)) != 0) return r;
    return RemoveWatchingDubbing(kMoreApiRemoveCount, category, [&](const avi_WatchRecord* watches, avi_WatchResult* results) {
        return avi_edit_RemoveRegisteredContents(acsr_api::Editor(m_pEditor), category, newestFirst != 0 ? 1 : 0, count,
                                                 &now, watches, removed, results);
    });
}

uint32_t CS_AviAcsr::RemoveContentList(uint32_t count, const void* listOfEntry, void* resultBuffer) {
    uint32_t r = acsr_api::Enter(m_pLog, m_mainState, kMoreApiRemoveById);
    if (r != 0) return r;
    if (listOfEntry == nullptr) return acsr_api::Refuse(this, true, kMoreApiRemoveById, __LINE__);
    if (m_pLog != nullptr) m_pLog->LogParam(acsr_api::kModule, kMoreItemCount, count);
    avi_DateTime now{}, again{};
    if ((r = acsr_api::Now(this, &now, kMoreApiRemoveById, __LINE__)) != 0) return r;
    if ((r = acsr_api::Now(this, &again, kMoreApiRemoveById, __LINE__)) != 0) return r;  // the clock checked once more
    r = avi_edit_DeleteContentsById(acsr_api::Editor(m_pEditor), count, static_cast<const qmf_AviEntryId*>(listOfEntry),
                                    &now, static_cast<qmf_AviEntryId*>(resultBuffer));
    return acsr_api::Result(this, r, kMoreApiRemoveById, __LINE__);
}

uint32_t CS_AviAcsr::UpdateAVCHDItemLength(uint32_t itemIndex, uint32_t lengthValue) {
    uint32_t r = acsr_api::Enter(m_pLog, m_mainState, kMoreApiItemLength);
    if (r != 0) return r;
    avi_DateTime now{};
    if ((r = acsr_api::Now(this, &now, kMoreApiItemLength, __LINE__)) != 0) return r;
    r = avi_edit_SetMplsEntryDuration(acsr_api::Editor(m_pEditor), &now, itemIndex, lengthValue);
    return acsr_api::Result(this, r, kMoreApiItemLength, __LINE__);
}
