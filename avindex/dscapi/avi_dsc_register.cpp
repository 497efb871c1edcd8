// avi_DscAcsr: the registration and removal of stills and movies in the medium's AV index.
// The accessor changes the index in memory; beside it the private DCF file keeps each
// content's DCF number, type, creation time and burst-shot flags, and the last content of
// each type. Every change is announced first (the update bracket: the modification times,
// the journal's content-registration start, status 1) and stays open until the flush
// writes the original and brings the backup up to date; a failure closes the journal's
// operation and leaves the index to rescue (AV state 3).
#include <algorithm>
#include <cstring>
#include <vector>

#include "avindex/dscapi/avi_dsc_acsr.h"
#include "flashbackup/flashinfo/cs_flash_acsr.h"

namespace {

using Api = avi_DscApi;

// Error records of the routines below the operations.
constexpr uint32_t kRgRecRemoveSame = 21107, kRgRecRemove = 21077, kRgRecLastContent = 21083;
// A removal's chunk holds the contents of fewer than this many burst-shot groups, so that
// the groups whose representative is to be chosen again fit a fixed list.
constexpr uint32_t kRgGroupList = 100;
// The accessor's kinds of the still-camera types, with their type bits in the same order.
constexpr uint32_t kRgKinds[4] = {0, 3, 4, 5};
constexpr uint32_t kRgTypeBits[4] = {0x01, 0x02, 0x04, 0x08};
constexpr uint32_t kRgNoZone = 0x8000;  // no time-zone difference known
constexpr uint32_t kRgFourccAvc = 0x61766331, kRgFourccMpeg4 = 0x6d703476;
// The words of the accessor's imported-movie attribute record replaced by the API.
constexpr uint32_t kRgImportAttributeWords = 18, kRgImportTimeWords = 16, kRgImportVideoFlags = 0x1000;

// The accessor's MP4 record: the eight profile words, a byte, the duration, the seamless
// word and the AVC flag at their byte offsets.
constexpr size_t kRgMp4RecordSize = 48;
void dsc_rg_mp4_record(const AviDscAcsrMp4Info& in, uint8_t out[kRgMp4RecordSize]) {
    std::memset(out, 0, kRgMp4RecordSize);
    const uint32_t words[8] = {in.tvSystem,   in.definition, in.quality, in.audioCoding,
                               in.audioVariant, in.aspect,   in.word,    in.tvSystemClass};
    std::memcpy(out, words, sizeof words);
    out[32] = in.byte1;
    std::memcpy(out + 36, &in.duration, sizeof in.duration);
    out[44] = in.codec == 1 ? 1 : 0;
}

void dsc_rg_no_zone(CS_AviDateTime times[2]) {
    times[0].timeZone = static_cast<int16_t>(kRgNoZone);
    times[1].timeZone = static_cast<int16_t>(kRgNoZone);
}

}  // namespace

// ---- the shared routines -----------------------------------------------------------------------

// The failure epilogue of a change: AV state 3 (the original is suspect), its record, and
// the journal's operation closed; the journal's own failure is logged, the result stays.
void avi_DscAcsr::IndexChangeFailed(uint32_t recordCode, uint32_t site) {
    if (m_pAviStatus == nullptr) return;
    if (m_pFlashAcsr != nullptr) {
        IndexUpdateFailure(recordCode, site);
        return;
    }
    m_pAviStatus->SetAviState(3);
    const uint32_t values[2] = {site, m_pAviStatus->GetAviState()};
    CS_AviLog::Log(recordCode + 1, Api::kLogModule, 0, 2, values);
}

// A change failed at the site: its error record and the epilogue; the code is the result.
uint32_t avi_DscAcsr::IndexChangeFail(uint32_t recordCode, uint32_t site, uint32_t code) {
    Err(recordCode, site, code);
    IndexChangeFailed(recordCode, site);
    return code;
}

// The common start of a change: the index in memory, the private file loaded when it can
// be, the cached list dropped. False with the API result (the epilogue run) on a failure.
bool avi_DscAcsr::IndexChangeStart(uint32_t recordCode, uint32_t* result) {
    if (!Ready(recordCode, __LINE__, result)) {
        IndexChangeFailed(recordCode, __LINE__);
        return false;
    }
    // A medium that takes no writes (write-protected) keeps its index as it is: the change is
    // refused before anything is opened, and the index stays usable.
    if (m_mediumReadOnly) {
        *result = Err(recordCode, __LINE__, Api::ER_ILLEGAL_SEQUENCE);
        return false;
    }
    uint32_t word = 0;
    uint32_t r = m_pAviAcsr->ReadAVIndexFile(0, &word);
    if (r == 0) r = PrepareDcfPrvFile();
    if (r != 0) {
        *result = IndexChangeFail(recordCode, __LINE__, ConvertErrCd(0, r));
        return false;
    }
    m_pIdCache->ResetKey();
    return true;
}

// The index's newest content of the kind as the private file's last content of its type.
uint32_t avi_DscAcsr::StoreLastContentInfo(uint32_t kind, uint32_t typeBit) {
    uint32_t entry = 0;
    CS_AviEntryPos at{};
    CS_AviDateTime created{};
    // A kind without contents gives an empty record.
    uint32_t r = m_pAviAcsr->GetLastContentTime(kind, &entry, &at, &created);
    if (r != 0) return Err(kRgRecLastContent, __LINE__, r);
    AviDscPrvLastContent last{typeBit, {}, {0, 0}, {at.listNo, at.contentNo}};
    static_assert(sizeof last.time == sizeof created, "a date-time record");
    std::memcpy(&last.time, &created, sizeof created);
    PrvTypeInfo record{typeBit, {}};
    static_assert(sizeof record.info == sizeof last - sizeof last.typeBit, "the type record's descriptor");
    std::memcpy(record.info, reinterpret_cast<const uint8_t*>(&last) + sizeof last.typeBit, sizeof record.info);
    r = m_pDcfPrvFileAcsr->SetTypeInfoList(1, &record);
    return r != 0 ? Err(kRgRecLastContent, __LINE__, r) : 0;
}

// Every content registered under the DCF number, whatever its type, removed. Number 0 (a
// path that is no DCF name) names no content: nothing is removed for it.
uint32_t avi_DscAcsr::IndexRemoveSameDcfNumberContents(uint32_t dcfNumber) {
    if (dcfNumber == 0) return 0;
    for (;;) {
        uint8_t found = 0;
        uint32_t id = 0;
        uint32_t r = m_pDcfPrvFileAcsr->GetContentIdsFromDcfNumbers(1, 0x1F, &dcfNumber, &found, &id);
        if (r != 0) return Err(kRgRecRemoveSame, __LINE__, r);
        if (found == 0) return 0;
        uint32_t emptied = 0;
        r = RemoveContents(1, &id, &emptied);
        if (r != 0) return Err(kRgRecRemoveSame, __LINE__, r);
    }
}

uint32_t avi_DscAcsr::RemoveContents(uint32_t count, const uint32_t* ids, uint32_t* results) {
    uint32_t state = 0;
    uint32_t r = m_pDcfPrvFileAcsr->GetState(&state);
    if (r != 0) return Err(kRgRecRemove, __LINE__, r);
    const bool ready = state == 2;
    bool over = false;
    if (ready) {
        // The index's contents of the still-camera kinds, which the private file may hold
        // only a window of.
        uint64_t total = 0;
        r = IndexStillCameraCount(&total);
        if (r != 0) return Err(kRgRecRemove, __LINE__, r);
        over = total > m_maxContentCount;
    }
    // Over the limit the private file holds a window of the contents: the last content of
    // each type in it, counted back past the removed ones, bounds the window after them.
    uint32_t survivor[4] = {};
    CS_AviDateTime survivorTime[4] = {};
    if (over) {
        PrvTypeInfo held[5] = {};
        uint32_t heldCount = 0;
        r = m_pDcfPrvFileAcsr->GetTypeInfoList(0x1F, 5, &heldCount, held);
        if (r != 0) return Err(kRgRecRemove, __LINE__, r);
        for (uint32_t i = 0; i < heldCount && i < 5; ++i) {
            for (uint32_t k = 0; k < 4; ++k) {
                if (held[i].typeBit != kRgTypeBits[k]) continue;
                AviDscPrvLastContent last{};
                std::memcpy(reinterpret_cast<uint8_t*>(&last) + sizeof last.typeBit, held[i].info, sizeof held[i].info);
                if (last.entryId[0] == 0 || last.entryId[1] == 0) continue;
                const CS_AviEntryPos at{last.entryId[0], last.entryId[1]};
                r = m_pAviAcsr->FindPrevUnlistedContent(kRgKinds[k], &at, count, ids, &survivor[k], &survivorTime[k]);
                if (r != 0) return Err(kRgRecRemove, __LINE__, r);
            }
        }
    }
    r = IndexUpdateBracket(kRgRecRemove);
    if (r != 0) return r;
    std::vector<uint32_t> groups;
    groups.reserve(kRgGroupList);
    for (uint32_t p = 0; p < count;) {
        uint32_t chunk = count - p;
        uint32_t scanFailure = 0;
        groups.clear();
        if (ready) {
            // The chunk ends before the content that would bring the list's hundredth group.
            for (uint32_t j = p; j < count; ++j) {
                uint8_t member = 0, representative = 0, found = 0;
                r = m_pDcfPrvFileAcsr->GetBurstFlags(ids[j], &member, &representative, &found);
                uint32_t group = 0;
                if (r == 0 && member != 0 && representative != 0) {
                    uint32_t n = 0;
                    AviDscGrpRecord records[13];
                    r = GetContentGrpList(ids[j], &n, records, &group);
                    if (r == 0 && group == 0) r = INT_ERCD_INTERNAL;
                }
                if (r != 0) {
                    scanFailure = Err(kRgRecRemove, __LINE__, r);
                    chunk = j - p + 1;
                    break;
                }
                if (group == 0 || std::find(groups.begin(), groups.end(), group) != groups.end()) continue;
                if (groups.size() + 1 == kRgGroupList) {
                    chunk = j - p;
                    break;
                }
                groups.push_back(group);
            }
        }
        r = m_pAviAcsr->RemoveContentList(chunk, ids + p, results + p);
        if (r != 0) return Err(kRgRecRemove, __LINE__, r);
        if (scanFailure != 0) return scanFailure;
        if (ready) {
            // A group the removal emptied is gone; another gets its first member as its
            // representative.
            for (uint32_t group : groups) {
                bool emptied = false;
                for (uint32_t i = 0; i < chunk && !emptied; ++i) emptied = results[p + i] == group;
                if (emptied) continue;
                uint32_t n = 0, first = 0;
                r = GetBurstShotGrpContentList(group, 0, 1, &n, &first);
                uint8_t found = 0;
                if (r == 0 && n != 0) r = m_pDcfPrvFileAcsr->SetBurstFlags(first, 1, 1, &found);
                if (r != 0) return Err(kRgRecRemove, __LINE__, r);
            }
        }
        p += chunk;
    }
    if (!ready) return 0;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t typeBit = 0;
        if (m_pDcfPrvFileAcsr->GetContentType(ids[i], &typeBit) != 0 || typeBit == 0) continue;
        r = m_pDcfPrvFileAcsr->RemoveContents(1, &ids[i]);
        if (r == 0 && typeBit == 0x10) r = m_pDcfPrvFileAcsr->RemoveEntry(ids[i]);
        if (r != 0) return Err(kRgRecRemove, __LINE__, r);
    }
    if (!over) {
        for (uint32_t k = 0; k < 4; ++k) {
            r = StoreLastContentInfo(kRgKinds[k], kRgTypeBits[k]);
            if (r != 0) return Err(kRgRecRemove, __LINE__, r);
        }
        return 0;
    }
    // The window moves on by the removed contents: each type's survivor is its last content,
    // and the walk takes up to as many further contents as were removed from after it.
    PrvTypeInfo records[4] = {};
    uint32_t starts[10] = {};
    for (uint32_t k = 0; k < 4; ++k) {
        CS_AviEntryPos at{};
        starts[2 * k] = starts[2 * k + 1] = 1;
        if (survivor[k] != 0) {
            r = m_pAviAcsr->GetIndexItem240(survivor[k], &at);
            if (r != 0) return Err(kRgRecRemove, __LINE__, r);
            starts[2 * k] = at.listNo;
            starts[2 * k + 1] = at.contentNo + 1;
        }
        AviDscPrvLastContent last{kRgTypeBits[k], {}, {0, 0}, {at.listNo, at.contentNo}};
        std::memcpy(&last.time, &survivorTime[k], sizeof last.time);
        records[k].typeBit = kRgTypeBits[k];
        std::memcpy(records[k].info, reinterpret_cast<const uint8_t*>(&last) + sizeof last.typeBit,
                    sizeof records[k].info);
    }
    r = m_pDcfPrvFileAcsr->SetTypeInfoList(4, records);
    if (r != 0) return Err(kRgRecRemove, __LINE__, r);
    const uint32_t kinds[5] = {0, 3, 4, 5, 0};
    r = BuildDcfPrvFileFromAvi(kinds, starts, 5, count);
    return r != 0 ? Err(kRgRecRemove, __LINE__, r) : 0;
}

// The private file's state and the path's DCF number; in state 2 the contents registered
// under the number go first. Then the update bracket, with the status file's step or
// without it (the caller's own).
uint32_t avi_DscAcsr::PrepareRegistration(uint32_t recordCode, const char* path, bool withStatus, uint32_t* state,
                                          uint32_t* number) {
    uint32_t r = m_pDcfPrvFileAcsr->GetState(state);
    if (r != 0) return r;
    *number = AviDscConv::DcfNumberFromPath(path);
    if (*state == 2 && (r = IndexRemoveSameDcfNumberContents(*number)) != 0) return r;
    return withStatus ? IndexUpdateBracket(recordCode) : IndexUpdateMark(recordCode);
}

// In state 2 the new content's row {number, type, creation seconds (0 without a time), id}
// and the last content of its kind.
uint32_t avi_DscAcsr::AddPrivateRow(uint32_t state, uint32_t number, uint32_t kind, uint32_t typeBit,
                                    const MPR::ContentTime* created, uint32_t contentId) {
    if (state != 2) return 0;
    uint32_t seconds = 0;
    uint32_t r = created != nullptr ? AviDscConv::LtmToSeconds(*created, &seconds) : 0;
    const PrvContentInfo row{number, typeBit, seconds, contentId};
    if (r == 0) r = m_pDcfPrvFileAcsr->RegisterContents(1, &row);
    return r != 0 ? r : StoreLastContentInfo(kind, typeBit);
}

// ---- the operations ------------------------------------------------------------------------------

uint32_t avi_DscAcsr::IndexRegisterDCFContent(uint32_t recordCode, const MPR::DCFContentRegistryInfo* info,
                                              const char* path, const MPR::Avi_ContentTimeInfo* times,
                                              uint32_t* contentId, bool import) {
    uint32_t result = 0;
    if (!IndexChangeStart(recordCode, &result)) return result;
    MPR::DCFContentRegistryInfo size{};
    AviDscConv::CopyDcfContentInfo(*info, &size);
    CS_AviDateTime dates[2] = {};
    AviDscConv::CopyContentTimeInfo(*times, dates);
    // The camera's own still carries no zone; an imported one keeps its file's.
    if (!import) dsc_rg_no_zone(dates);
    uint32_t state = 0, number = 0;
    uint32_t r = PrepareRegistration(recordCode, path, true, &state, &number);
    if (r != 0) return IndexChangeFail(recordCode, __LINE__, ConvertErrCd(0, r));
    uint32_t entry[2] = {};
    uint8_t created = 0;
    const uint32_t words[2] = {size.width, size.height};
    r = import ? m_pAviAcsr->RegisterImportDCFContent(path, dates, size.width, size.height, contentId, entry, &created)
               : m_pAviAcsr->RegisterDCFContentInDateFolder(words, path, dates, contentId, entry, &created);
    // A size the medium's set of still profiles does not hold (the camera's own picture sizes
    // among them) is refused before the index is touched: the still goes in with a profile of
    // its own, as an imported one does.
    if (r == INT_ERCD_INVALID_PARAM && !import && size.width != 0 && size.height != 0)
        r = m_pAviAcsr->RegisterImportDCFContent(path, dates, size.width, size.height, contentId, entry, &created);
    if (r != 0) return IndexChangeFail(recordCode, __LINE__, ConvertErrCd(0, r));
    r = AddPrivateRow(state, number, 0, 0x01, &times->contentCreationTime, *contentId);
    if (r != 0) return IndexChangeFail(recordCode, __LINE__, ConvertErrCd(0, r));
    return Api::ER_OK;
}

uint32_t avi_DscAcsr::IndexRegisterMP4Content(uint32_t recordCode, const MPR::MP4ContentRegistryInfo* info,
                                              const char* path, const MPR::Avi_ContentTimeInfo* times,
                                              uint32_t* contentId) {
    uint32_t result = 0;
    if (!IndexChangeStart(recordCode, &result)) return result;
    const uint32_t kind = info->videoType == 0 ? 4 : info->videoType == 1 ? 5 : 0;
    if (kind == 0) return IndexChangeFail(recordCode, __LINE__, Api::ER_BADARG);
    const uint32_t typeBit = kind == 4 ? 0x04 : 0x08;
    AviDscAcsrMp4Info converted{};
    uint32_t r = AviDscConv::ConvMp4ContentInfo(*info, &converted);
    if (r != 0) return IndexChangeFail(recordCode, __LINE__, ConvertErrCd(0, r));
    uint8_t record[kRgMp4RecordSize];
    dsc_rg_mp4_record(converted, record);
    CS_AviDateTime dates[2] = {};
    AviDscConv::CopyContentTimeInfo(*times, dates);
    dsc_rg_no_zone(dates);
    uint32_t state = 0, number = 0;
    r = PrepareRegistration(recordCode, path, false, &state, &number);
    if (r != 0) return IndexChangeFail(recordCode, __LINE__, ConvertErrCd(0, r));
    // A failed status write still registers the movie, and the caller sees the failure.
    const uint32_t statusResult = WriteStatus(1);
    uint32_t entry[2] = {};
    uint8_t created = 0;
    r = m_pAviAcsr->RegisterMP4Content(record, path, dates, contentId, entry, &created);
    if (r != 0) return IndexChangeFail(recordCode, __LINE__, ConvertErrCd(0, r));
    r = AddPrivateRow(state, number, kind, typeBit, &times->contentCreationTime, *contentId);
    if (r != 0) return IndexChangeFail(recordCode, __LINE__, ConvertErrCd(0, r));
    if (statusResult != 0) return IndexChangeFail(recordCode, __LINE__, ConvertErrCd(0, statusResult));
    return Api::ER_OK;
}

bool avi_DscApi::TakesImportMP4Content(const MPR::Mp4ContentInfo& info) {
    const uint32_t codec = info.videoProfileInfo.codecType;
    return info.bValid == 1 && info.bIsCompatibleBrand == 1 && (codec == kRgFourccAvc || codec == kRgFourccMpeg4);
}

uint32_t avi_DscAcsr::IndexRegisterImportMP4Content(uint32_t recordCode, const MPR::Mp4ContentInfo* info,
                                                    const char* path, uint8_t* registered, uint32_t* contentId) {
    *registered = 0;
    uint32_t result = 0;
    if (!IndexChangeStart(recordCode, &result)) return result;
    // Only a file of a brand the camera plays, with its video in one of its two codecs, is
    // taken; another is left out of the index without a failure.
    const MPR::VideoProfileInfo& video = info->videoProfileInfo;
    const MPR::AudioProfileInfo& audio = info->audioProfileInfo;
    if (!avi_DscApi::TakesImportMP4Content(*info)) return Api::ER_OK;
    const uint32_t kind = video.codecType == kRgFourccAvc ? 5 : 4;
    const uint32_t typeBit = kind == 4 ? 0x04 : 0x08;
    uint32_t attributes[kRgImportAttributeWords] = {};
    const uint32_t videoWords[9] = {video.codecType,     video.codecSpecificInfo, kRgImportVideoFlags,
                                    video.averageBitrate, video.maxBitrate,       video.averageFrameRate,
                                    video.maxFrameRate,   video.visualSize,       video.pixelAspectRatio};
    const uint32_t audioWords[7] = {audio.codecType,  audio.codecSpecificInfo, audio.audioAttributeFlags,
                                    audio.averageBitrate, audio.maxBitrate, audio.samplingRate,
                                    audio.audioChannelNumber};
    std::memcpy(attributes + 1, videoWords, sizeof videoWords);
    std::memcpy(attributes + 11, audioWords, sizeof audioWords);
    // The time record: the duration, the two date-times at bytes 4 and 14; without valid
    // times both carry no zone and zero fields.
    uint32_t timeRecord[kRgImportTimeWords] = {};
    CS_AviDateTime dates[2] = {};
    // A creation time the index's clock cannot hold (an MP4 file's zero time is 1904) counts
    // as none: taken as it was, the index would have registered the movie and its private
    // row failed after it, leaving the index half changed.
    uint32_t seconds = 0;
    const bool timeValid = info->bIsTimeValid != 0 &&
                           AviDscConv::LtmToSeconds(info->contentTimeInfo.contentCreationTime, &seconds) == 0;
    if (timeValid) AviDscConv::CopyContentTimeInfo(info->contentTimeInfo, dates);
    else dsc_rg_no_zone(dates);
    uint8_t* bytes = reinterpret_cast<uint8_t*>(timeRecord);
    std::memcpy(bytes, &info->durationTime, sizeof info->durationTime);
    std::memcpy(bytes + 4, &dates[0], sizeof dates[0]);
    std::memcpy(bytes + 14, &dates[1], sizeof dates[1]);
    timeRecord[6] = info->durationTime;
    uint32_t state = 0, number = 0;
    uint32_t r = PrepareRegistration(recordCode, path, true, &state, &number);
    if (r != 0) return IndexChangeFail(recordCode, __LINE__, ConvertErrCd(0, r));
    uint32_t entry[2] = {};
    uint8_t created = 0;
    r = m_pAviAcsr->RegisterImportMP4Content(path, timeRecord, attributes, contentId, entry, &created);
    if (r != 0) return IndexChangeFail(recordCode, __LINE__, ConvertErrCd(0, r));
    // Without valid times the private file's creation time is 0; the last content is the
    // one of the kind just registered (4 or 5).
    r = AddPrivateRow(state, number, kind, typeBit, timeValid ? &info->contentTimeInfo.contentCreationTime : nullptr,
                      *contentId);
    if (r != 0) return IndexChangeFail(recordCode, __LINE__, ConvertErrCd(0, r));
    *registered = 1;
    return Api::ER_OK;
}

uint32_t avi_DscAcsr::IndexRemoveRegisteredContents(uint32_t recordCode, uint32_t count, const uint32_t* ids,
                                                    uint32_t* results) {
    uint32_t result = 0;
    if (!IndexChangeStart(recordCode, &result)) return result;
    for (uint32_t i = 0; i < count; ++i) results[i] = 0;
    const uint32_t r = RemoveContents(count, ids, results);
    return r != 0 ? IndexChangeFail(recordCode, __LINE__, ConvertErrCd(0, r)) : Api::ER_OK;
}
