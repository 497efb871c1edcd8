// avi_DscAcsr: a content's thumbnail picture, its burst-shot group, a group folder's time, and
// the AVCHD contents' playback information from the medium's AV index: by position {date group, content} for the
// AVCHD database's sequence, by content id for the still-camera side. The pictures are the index's, copied as far as
// the caller's buffer holds them; width and height are the index's fixed thumbnail size.
#include "avindex/dscapi/avi_dsc_acsr.h"

namespace {

using Api = avi_DscApi;

constexpr uint32_t kThRecBasic = 20819, kThRecContent = 20673, kThRecPrev = 20782, kThRecNext = 20778,
                   kThRecPbInfo = 20774, kThRecAttribute = 20786, kThRecPlay = 20823;
constexpr uint32_t kThDateList = 0;
constexpr uint32_t kThAvcHdKind = 2;
// The thumbnail states: normal, drawn from the content itself, inconsistent, nothing.
constexpr uint32_t kThStateFromContent = 1, kThStateInconsistent = 2, kThStateNothing = 3;
// The accessor's access path of a content, which the play query writes and nobody returns.
constexpr uint32_t kThPathWork = 92;

// The stream values of the accessor's play record: audio code, channel code, picture flag,
// second flag, scan code, frame-rate code, quality found, quality code, bit rate, then the
// video attributes' valid flag, width, height and aspect ratio.
enum : uint32_t {
    kThAudio = 0, kThChannel = 1, kThSecond = 3, kThQualityFound = 6, kThQuality = 7,
    kThVideoValid = 9, kThWidth = 10, kThHeight = 11, kThAspect = 12,
};

// The index's file judgement as the thumbnail's state: a consistent content whose picture the
// index does not hold is drawn from the content.
bool th_state(uint32_t consistency, uint8_t thumbnailMode, uint32_t* state) {
    switch (consistency) {
    case 0: *state = thumbnailMode == 1 ? kThStateFromContent : 0; return true;
    case 1: *state = kThStateInconsistent; return true;
    case 2: *state = kThStateNothing; return true;
    default: return false;
    }
}

// The recording start's quality codes of the index's.
uint32_t th_quality(uint32_t code) {
    switch (code) {
    case 0: return 18;
    case 1: return 17;
    case 2: return 16;
    case 5: return 21;
    case 6: return 22;
    case 7: return 23;
    default: return 0xFF00;
    }
}

// The accessor's record field by field into the caller's; false at the first value without a
// meaning here (the fields before it stay written). The times of an AVCHD content are its
// attribute record's.
bool th_play_record(uint32_t kind, const CS_AviPlayThumbnailInfo& in, uint32_t durationMs,
                    const CS_AviAvcHdContentAttribute* avcHd, DscPlayThumbnailInfo* out) {
    const uint32_t* s = in.stream;
    out->bInfoRead = in.found;
    out->videoWidth = s[kThVideoValid] != 0 ? s[kThWidth] : 0;
    out->videoHeight = s[kThVideoValid] != 0 ? s[kThHeight] : 0;
    // A still's ratio is not known; a movie's unknown one is taken as 16:9.
    out->pixelAspectRatio = kind == 0 ? 3 : s[kThAspect] <= 1 ? s[kThAspect] : 1;
    if (s[kThSecond] > 1) return false;
    out->secondFlag = s[kThSecond];
    AviDscConv::CopyDateTimeRecord(avcHd != nullptr ? avcHd->created : in.created, &out->createdTime);
    AviDscConv::CopyDateTimeRecord(avcHd != nullptr ? avcHd->second : in.modified, &out->secondTime);
    out->bGpsPresent = 0;
    out->duration = kind == 0 ? 0 : durationMs;
    switch (s[kThAudio]) {
    case 1: out->audioCode = 1; break;
    case 2: out->audioCode = 3; break;
    case 0:
    case 3:
    case 4: out->audioCode = 0; break;
    default: return false;  // 8: no stream attributes
    }
    const uint32_t channel = s[kThChannel];
    if (channel != 0 && channel != 1 && channel != 2 && channel != 6) return false;
    out->channelCode = channel;
    out->bQualityValid = s[kThQualityFound] != 0 ? 1 : 0;
    if (out->bQualityValid != 0) out->recQuality = th_quality(s[kThQuality]);
    return true;
}

}  // namespace

uint32_t avi_DscAcsr::GetPlayThumbnailInfo(uint32_t kind, const MPR::EntryId* entryId, uint32_t size,
                                           uint32_t* state, uint32_t* playlist, uint8_t* thumbnail,
                                           uint32_t* pictureSize, uint32_t* width, uint32_t* height,
                                           DscPlayThumbnailInfo* record) {
    *state = kThStateNothing;
    uint32_t result = 0;
    CS_AviEntryPos at{};
    if (!MovieQueryStart(kThRecPlay, __LINE__, true, kind, entryId, &at, &result)) return result;
    uint32_t consistency = 0, mark = 0, words[3] = {};
    char path[kThPathWork] = {};
    uint8_t match = 0;
    CS_AviPlayThumbnailInfo read{};
    uint32_t r = m_pAviAcsr->GetPlayThumbnailInfo(kind, kThDateList, &at, nullptr, &consistency, &mark, sizeof path,
                                                  path, &match, words, &read);
    if (r != 0) return Err(kThRecPlay, __LINE__, ConvertErrCd(0, r));
    uint8_t exists = 0, complete = 0;
    r = m_pAviAcsr->GetBasicThumbnailData(kind, kThDateList, &at, size, &exists, pictureSize, &complete, thumbnail,
                                          width, height);
    if (r != 0) return Err(kThRecPlay, __LINE__, ConvertErrCd(0, r));
    CS_AviAvcHdContentAttribute avcHd{};
    if (kind == kThAvcHdKind) {
        uint32_t number = 0;
        r = m_pAviAcsr->GetAVCHDContentAttributeByMprEntryId(&at, &number, &avcHd);
        if (r != 0) return Err(kThRecPlay, __LINE__, ConvertErrCd(0, r));
    }
    *playlist = mark;
    if (!th_state(consistency, read.thumbnailMode, state)) {
        *state = kThStateNothing;
        return Err(kThRecPlay, __LINE__, Api::ER_INTERNAL);
    }
    if (!th_play_record(kind, read, words[1], kind == kThAvcHdKind ? &avcHd : nullptr, record))
        return Err(kThRecPlay, __LINE__, Api::ER_INTERNAL);
    return Api::ER_OK;
}

uint32_t avi_DscAcsr::GetBasicThumbnailData(uint32_t kind, const MPR::EntryId* entryId, uint32_t size,
                                            uint8_t* exists, uint32_t* pictureSize, uint8_t* complete,
                                            uint8_t* thumbnail, uint32_t* width, uint32_t* height) {
    uint32_t result = 0;
    CS_AviEntryPos at{};
    if (!MovieQueryStart(kThRecBasic, __LINE__, true, kind, entryId, &at, &result)) return result;
    const uint32_t r = m_pAviAcsr->GetBasicThumbnailData(kind, kThDateList, &at, size, exists, pictureSize, complete,
                                                         thumbnail, width, height);
    return r != 0 ? Err(kThRecBasic, __LINE__, ConvertErrCd(0, r)) : Api::ER_OK;
}

// The private file is not asked: the id must name a content record of the index.
uint32_t avi_DscAcsr::GetContentThumbnailData(uint32_t contentId, uint32_t size, uint8_t* thumbnail, uint8_t* exists,
                                              uint32_t* pictureSize, uint32_t* width, uint32_t* height) {
    uint32_t result = 0;
    if (!Ready(kThRecContent, __LINE__, &result)) return result;
    if (m_scanMedium) return Err(kThRecContent, __LINE__, Api::ER_INTERNAL);
    uint32_t word = 0;
    uint32_t r = m_pAviAcsr->ReadAVIndexFile(0, &word);
    if (r == 0) r = PrepareDcfPrvFile();
    if (r != 0) return Err(kThRecContent, __LINE__, ConvertErrCd(0, r));
    m_pIdCache->ResetKey();
    r = m_pAviAcsr->GetContentThumbnailData(contentId, size, thumbnail, exists, pictureSize, width, height);
    return r != 0 ? Err(kThRecContent, __LINE__, ConvertErrCd(0, r)) : Api::ER_OK;
}

// None leaves the caller's entry as it was.
uint32_t avi_DscAcsr::AvcHdNeighbour(uint32_t recordCode, bool next, const MPR::EntryId* entryId, uint8_t* exists,
                                     uint32_t* playlist, MPR::EntryId* neighbour, uint32_t* duration) {
    uint32_t result = 0;
    CS_AviEntryPos at{};
    if (!MovieQueryStart(recordCode, __LINE__, true, kThAvcHdKind, entryId, &at, &result)) return result;
    uint8_t found = 0;
    uint32_t mark = 0, ms = 0;
    CS_AviEntryPos to{};
    const uint32_t r = next ? m_pAviAcsr->GetNextMprEntryId(kThDateList, &at, &found, &mark, &to, &ms)
                            : m_pAviAcsr->GetPrevMprEntryId(kThDateList, &at, &found, &mark, &to, &ms);
    if (r != 0) return Err(recordCode, __LINE__, ConvertErrCd(0, r));
    *exists = found != 0 ? 1 : 0;
    *playlist = found != 0 ? mark : 0;
    *duration = found != 0 ? ms : 0;
    if (found != 0) *neighbour = MPR::EntryId{entryId->entryType, to.listNo, to.contentNo};
    return Api::ER_OK;
}

uint32_t avi_DscAcsr::GetPrevAvcHdPbInfo(const MPR::EntryId* entryId, uint8_t* exists, uint32_t* playlist,
                                         MPR::EntryId* previous, uint32_t* duration) {
    return AvcHdNeighbour(kThRecPrev, false, entryId, exists, playlist, previous, duration);
}

uint32_t avi_DscAcsr::GetNextAvcHdPbInfo(const MPR::EntryId* entryId, uint8_t* exists, uint32_t* playlist,
                                         MPR::EntryId* next, uint32_t* duration) {
    return AvcHdNeighbour(kThRecNext, true, entryId, exists, playlist, next, duration);
}

// The content's playlist number is its clip's mark number.
uint32_t avi_DscAcsr::GetAvcHdPbInfo(const MPR::EntryId* entryId, uint32_t* playlist, uint32_t* duration) {
    uint32_t result = 0;
    CS_AviEntryPos at{};
    if (!MovieQueryStart(kThRecPbInfo, __LINE__, true, kThAvcHdKind, entryId, &at, &result)) return result;
    const uint32_t r = m_pAviAcsr->GetAvcHdPbInfo(&at, playlist, duration);
    return r != 0 ? Err(kThRecPbInfo, __LINE__, ConvertErrCd(0, r)) : Api::ER_OK;
}

namespace {

// The accessor's record field by field; an aspect ratio other than 4:3 and 16:9 is unknown.
void th_avchd_attribute(const CS_AviAvcHdContentAttribute& in, DscAvcHdContentAttrib* out) {
    AviDscConv::CopyDateTimeRecord(in.created, &out->firstTime);
    AviDscConv::CopyDateTimeRecord(in.second, &out->secondTime);
    out->duration = in.durationMs;
    out->bVideoAttrValid = in.videoValid;
    out->width = in.width;
    out->height = in.height;
    out->pixelAspectRatio = in.aspect <= 1 ? in.aspect : 3;
    out->bValueValid = in.frameDurationValid;
    out->value = in.frameDuration;
}

}  // namespace

uint32_t avi_DscAcsr::GetAvcHdContentAttribute(const MPR::EntryId* entryId, uint32_t* playlist,
                                               DscAvcHdContentAttrib* attribute) {
    uint32_t result = 0;
    CS_AviEntryPos at{};
    if (!MovieQueryStart(kThRecAttribute, __LINE__, true, kThAvcHdKind, entryId, &at, &result)) return result;
    CS_AviAvcHdContentAttribute read{};
    const uint32_t r = m_pAviAcsr->GetAVCHDContentAttributeByMprEntryId(&at, playlist, &read);
    if (r != 0) return Err(kThRecAttribute, __LINE__, ConvertErrCd(0, r));
    th_avchd_attribute(read, attribute);
    return Api::ER_OK;
}

uint32_t avi_DscAcsr::IndexBurstShotInfo(uint32_t contentId, MPR::DscContentAttrib* attrib) {
    uint8_t member = 0, representative = 0, found = 0;
    uint32_t r = m_pDcfPrvFileAcsr->GetBurstFlags(contentId, &member, &representative, &found);
    if (r != 0 || found == 0 || member == 0) return r;
    uint32_t count = 0, group = 0;
    AviDscGrpRecord records[13];
    r = GetContentGrpList(contentId, &count, records, &group);
    if (r != 0) return r;
    attrib->burstShotInfo.burstShotGrpId = group;
    attrib->burstShotInfo.isRepresentative = group != 0 && representative != 0 ? 1 : 0;
    return 0;
}

uint32_t avi_DscAcsr::IndexGroupFolderTime(uint32_t grpCategory, uint32_t folderId, MPR::DscFolderAttrib* attrib) {
    uint32_t kind = 0, entry = 0;
    if (grpCategory == 2 || grpCategory == 3) {
        // The user group's number counts from 1; its type-0 folder is the one dated.
        uint8_t held = 0;
        const uint32_t row = grpCategory - 2;
        kind = 3 * row;
        if (folderId == 0 || folderId > m_pUsrGrpTbl->GetMaxEntryIndex()) return Api::ER_BADARG;
        const uint32_t r = m_pUsrGrpTbl->GetEntryIndex(row, 0, folderId - 1, &held, &entry);
        if (r != 0) return ConvertErrCd(0, r);
        if (held == 0) return Api::ER_BADARG;
    } else if (grpCategory == 4) {
        uint32_t created = 0, entries[3] = {};
        uint8_t found = 0, fromPrivateFile = 0;
        const uint32_t r = GetEventRecord(folderId, 3, &created, entries, &found, &fromPrivateFile);
        if (r != 0) return ConvertErrCd(0, r);
        if (found == 0) return Api::ER_BADARG;
        // The slots hold the event folders of kinds 6, 8 and 7 in this order.
        static constexpr uint32_t kSlotKinds[3] = {6, 8, 7};
        for (uint32_t i = 0; i < 3; ++i) {
            if (entries[i] == folderId) kind = kSlotKinds[i];
        }
        if (kind == 0) return Api::ER_BADARG;
        entry = folderId;
    }
    CS_AviDateTime created{};
    const uint32_t r = m_pAviAcsr->GetCollectionFolderTime(kind, entry, &created);
    if (r != 0) return ConvertErrCd(0, r);
    AviDscConv::CopyDateTimeRecord(created, &attrib->folderTime);
    return Api::ER_OK;
}
