#include "mprsrv/src/tccmd/mprsrv_edit.h"

#include <cstring>

#include "mprsrv/src/cmn/mprsrv_api.h"
#include "mprsrv/src/cmn/mprsrv_log.h"
#include "mprsrv/src/pbinfo/mprsrv_pbinfo.h"
#include "mprsrv/src/play/mprsrv_clist.h"
#include "mprsrv/src/play/mprsrv_playlist.h"
#include "mprsrv/src/tccmd/mprsrv_mpr_wrapper.h"

MprsrvWorkCListParam* g_pMprsrvWorkCListParam = nullptr;
MprsrvEditRequest g_mprsrvEditRequest = {};

namespace {

constexpr const char* kEditFile = "src/play/mprsrv_play.c";
constexpr uint32_t kCodecAvchdBit = 1;
constexpr uint32_t kCodecMp4Bits = 6;

MprsrvWorkCListParam s_work_list = {};

uint32_t avi_attributes(uint32_t contentId, uint32_t* typeCombi, uint32_t* dcfNumber) {
    DscContentAttrib attrib{};
    uint32_t result = MPRWRAPPER_MprAvi_GetContentsAttributeList(g_mprsrvMprCtrlParam.mmgrId, 1, &contentId, &attrib);
    *typeCombi = attrib.dcfNumberInfo.type;
    *dcfNumber = attrib.dcfNumberInfo.dcfNumber;
    return result;
}

uint32_t avi_entry(uint32_t contentId, MprsrvEntryId* entry) {
    MPR::EntryId id{};
    uint32_t result = MPRWRAPPER_MprAvi_GetEntryIdFromContentId(g_mprsrvMprCtrlParam.mmgrId, 1, &contentId, &id);
    *entry = MprsrvEntryId{id.entryType, id.groupId, id.contentId};
    return result;
}

uint32_t avi_count(uint32_t date, uint32_t typeCombi, uint32_t* count) {
    return MPRWRAPPER_MprAvi_GetContentsCount(g_mprsrvMprCtrlParam.mmgrId, 0, date, typeCombi, 0, count);
}

uint32_t avi_ids(uint32_t date, uint32_t typeCombi, uint32_t startPos, uint32_t maxCount, uint32_t* count,
                 uint32_t* ids) {
    return MPRWRAPPER_MprAvi_GetContentsCountAndId(g_mprsrvMprCtrlParam.mmgrId, 0, date, typeCombi, 0, startPos,
                                                   maxCount, count, ids);
}

const MprsrvEditAvi kCoreAvi = {avi_attributes, avi_entry, avi_count, avi_ids, mprsrv_PackObjectNo};
const MprsrvEditAvi* s_avi = &kCoreAvi;

// The AV index's result as a server code (invalid parameter 5, any other failure 1).
int32_t avi_code(uint32_t result) {
    if (result == 0) return 0;
    mprsrv_ErrRecord(kEditFile, "mprsrv_Edit", result, __LINE__);
    return result == 4 ? 5 : 1;
}

uint32_t mp4_typecombi(uint32_t filter) {
    return (filter & 2u ? MPRSRV_TYPECOMBI_AVCMP4 : 0u) | (filter & 4u ? MPRSRV_TYPECOMBI_MPEG4MP4 : 0u);
}

// The accounting common to both makers: true when every content has been handed out.
bool batch_all_handed_out(MprsrvWorkCListParam& w) {
    bool avchd_done = w.avchdProcNum == w.avchdRemain;
    bool mp4_done = w.mp4ProcNum == w.mp4Remain;
    w.avchdRemain -= w.avchdProcNum;
    w.mp4Remain -= w.mp4ProcNum;
    return avchd_done && mp4_done;
}

void batch_progress(uint32_t avchdDone, uint32_t mp4Done, uint32_t mp4Batch) {
    const MprsrvPbInfoBaseData base{{0, avchdDone}, {0, mp4Done, mp4Batch}};
    MPRSRV_PB_INFO_SetProgressBaseData(0, &base);
}

void batch_log(const MprsrvWorkCListParam& w, uint32_t isEnd) {
    mprsrv_Log(2, "  ProcIdx          = %d", int(w.procIdx));
    mprsrv_Log(2, "  AVCHD Remain     = %d", int(w.avchdRemain));
    mprsrv_Log(2, "  AVCHD StartPos   = %d", int(w.avchdStartPos));
    mprsrv_Log(2, "  AVCHD ProcNum    = %d", int(w.avchdProcNum));
    mprsrv_Log(2, "  MP4 Remain       = %d", int(w.mp4Remain));
    mprsrv_Log(2, "  MP4 StartPos     = %d", int(w.mp4StartPos));
    mprsrv_Log(2, "  MP4 ProcNum      = %d", int(w.mp4ProcNum));
    mprsrv_Log(2, "  IsEnd            = 0x%X", isEnd);
}

}  // namespace

void mprsrv_SetEditAvi(const MprsrvEditAvi* avi) { s_avi = avi != nullptr ? avi : &kCoreAvi; }

void mprsrv_EditDateBatch(uint32_t remain, uint32_t* startPos, uint32_t* procNum) {
    uint32_t num = remain;
    if (remain >= MPRSRV_EDIT_BATCH_MAX) {
        num = remain % MPRSRV_EDIT_BATCH_MAX;
        if (num == 0) num = MPRSRV_EDIT_BATCH_MAX;
    }
    *procNum = num;
    *startPos = remain - num;
}

namespace {

// The number of dates of the play lists (their date window is built when it is not).
int32_t edit_date_count(uint32_t* dates) {
    *dates = 0;
    if (mprsrv_CheckCacheDateList(0) != 0) {
        if (int32_t r = mprsrv_MakeDateListAndSetInfo(0xFFFFFFFF); r != 0) return r;
    }
    MprsrvMediaInfo media{};
    mprsrv_GetCacheMediaInfo(&media);
    *dates = media.dateNum;
    return 0;
}

}  // namespace

int32_t mprsrv_SetEdit() {
    MPRSRV_PB_INFO_Reset();
    g_pMprsrvWorkCListParam = &s_work_list;
    MprsrvWorkCListParam& w = s_work_list;
    w = MprsrvWorkCListParam{};
    const MprsrvEditRequest& req = g_mprsrvEditRequest;
    uint32_t avchd = 0;
    uint32_t mp4 = 0;
    uint32_t dates = 0;
    if (req.unit == 0) {
        for (uint32_t i = 0; i < g_mprsrvMixedCList.count; ++i) {
            uint32_t typeCombi = 0, dcf = 0;
            int32_t code = avi_code(s_avi->attributes(g_mprsrvMixedCList.entries[i].contentId, &typeCombi, &dcf));
            if (code != 0) return code;
            if (typeCombi == MPRSRV_TYPECOMBI_AVCHD) ++avchd;
            if (typeCombi == MPRSRV_TYPECOMBI_AVCMP4 || typeCombi == MPRSRV_TYPECOMBI_MPEG4MP4) ++mp4;
        }
    } else if (req.unit == 1) {
        if ((req.codecFilter & kCodecAvchdBit) != 0) {
            int32_t code = avi_code(s_avi->count(req.date, MPRSRV_TYPECOMBI_AVCHD, &avchd));
            if (code != 0) return code;
        }
        if ((req.codecFilter & kCodecMp4Bits) != 0) {
            int32_t code = avi_code(s_avi->count(req.date, mp4_typecombi(req.codecFilter), &mp4));
            if (code != 0) return code;
        }
    } else if (req.unit == MPRSRV_EDIT_UNIT_ALL) {
        if (int32_t code = edit_date_count(&dates); code != 0) return code;
        if (dates == 0) return 1;
        // The medium's totals, from the AV index the play lists read.
        const MprsrvPlayListAvi& index = mprsrv_PlayListAvi();
        if ((req.codecFilter & kCodecAvchdBit) != 0) {
            int32_t code = avi_code(index.getContentsCountByType(g_mprsrvMprCtrlParam.mmgrId, MPRSRV_TYPECOMBI_AVCHD,
                                                                 &avchd));
            if (code != 0) return code;
        }
        if ((req.codecFilter & kCodecMp4Bits) != 0) {
            int32_t code = avi_code(index.getContentsCountByType(g_mprsrvMprCtrlParam.mmgrId,
                                                                 mp4_typecombi(req.codecFilter), &mp4));
            if (code != 0) return code;
        }
    } else {
        mprsrv_Log(0, "  !!!Unsupported edit unit:%u!!!", req.unit);
        return 1;
    }
    w.total = avchd + mp4;
    const MprsrvPbInfoBaseData base{{avchd, 0}, {mp4, 0, 0}};
    MPRSRV_PB_INFO_SetProgressBaseData(1, &base);
    if (req.unit == MPRSRV_EDIT_UNIT_ALL) {
        // The remains are each date's, set as the walk reaches it.
        w.dateCounter = dates;
        w.procIdx = w.total - 1;
    } else {
        w.avchdRemain = avchd;
        w.mp4Remain = mp4;
    }
    if (req.unit == MPRSRV_EDIT_UNIT_DATE) {
        w.dateCounter = 1;
        w.procIdx = w.total - 1;
    }
    mprsrv_Log(2, "  AVCHD Remain = %d", int(avchd));
    mprsrv_Log(2, "  MP4 Remain   = %d", int(mp4));
    return 0;
}

int32_t mprsrv_MakeWorkCListBySelect(uint32_t* isEnd) {
    MprsrvWorkCListParam* work = g_pMprsrvWorkCListParam;
    if (work == nullptr || isEnd == nullptr) return 1;
    MprsrvWorkCListParam& w = *work;
    *isEnd = 0;
    uint32_t prevAvchd = w.avchdProcNum;
    uint32_t prevMp4 = w.mp4ProcNum;
    if (batch_all_handed_out(w)) {
        *isEnd = 1;
        batch_log(w, *isEnd);
        return 0;
    }
    w.avchdStartPos += prevAvchd;
    w.mp4StartPos += prevMp4;
    w.avchdProcNum = 0;
    w.mp4ProcNum = 0;
    while (w.procIdx < g_mprsrvMixedCList.count && w.avchdProcNum < MPRSRV_EDIT_BATCH_MAX &&
           w.mp4ProcNum < MPRSRV_EDIT_BATCH_MAX) {
        const MprsrvCListEntry& entry = g_mprsrvMixedCList.entries[w.procIdx];
        uint32_t typeCombi = 0, dcf = 0;
        int32_t code = avi_code(s_avi->attributes(entry.contentId, &typeCombi, &dcf));
        if (code != 0) return code;
        if (typeCombi == MPRSRV_TYPECOMBI_AVCHD) {
            code = avi_code(s_avi->entryId(entry.contentId, &w.avchdEntries[w.avchdProcNum]));
            if (code != 0) return code;
            w.avchdOperations[w.avchdProcNum++] = entry.operation;
        } else if (typeCombi == MPRSRV_TYPECOMBI_AVCMP4 || typeCombi == MPRSRV_TYPECOMBI_MPEG4MP4) {
            int32_t packed = s_avi->pack(typeCombi, &dcf, &w.mp4ObjectNos[w.mp4ProcNum]);
            if (packed != 0) return packed;
            w.mp4Operations[w.mp4ProcNum++] = entry.operation;
        }
        ++w.procIdx;
    }
    batch_progress(prevAvchd, prevMp4, w.mp4ProcNum);
    batch_log(w, *isEnd);
    return 0;
}

int32_t mprsrv_MakeWorkCListByDate(uint32_t date, uint32_t* isEnd) {
    MprsrvWorkCListParam* work = g_pMprsrvWorkCListParam;
    if (work == nullptr || isEnd == nullptr) return 1;
    MprsrvWorkCListParam& w = *work;
    const MprsrvEditRequest& req = g_mprsrvEditRequest;
    *isEnd = 0;
    uint32_t prevAvchd = w.avchdProcNum;
    uint32_t prevMp4 = w.mp4ProcNum;
    if (batch_all_handed_out(w)) {
        *isEnd = 1;
        batch_log(w, *isEnd);
        return 0;
    }
    if (req.mode != MPRSRV_EDIT_MODE_DELETE && req.mode != MPRSRV_EDIT_MODE_PROTECT) {
        mprsrv_Log(0, "  !!!Edit batch in mode %u!!!", req.mode);
    }
    uint32_t ids[MPRSRV_EDIT_BATCH_MAX];
    mprsrv_EditDateBatch(w.avchdRemain, &w.avchdStartPos, &w.avchdProcNum);
    if (w.avchdProcNum != 0) {
        uint32_t got = 0;
        int32_t code = avi_code(s_avi->ids(date, MPRSRV_TYPECOMBI_AVCHD, w.avchdStartPos, w.avchdProcNum, &got, ids));
        if (code != 0) return code;
        if (got != w.avchdProcNum) return 1;
        for (uint32_t i = 0; i < got; ++i) {
            code = avi_code(s_avi->entryId(ids[i], &w.avchdEntries[i]));
            if (code != 0) return code;
            w.avchdOperations[i] = req.mode == MPRSRV_EDIT_MODE_PROTECT ? req.protectKind : 0;
        }
    }
    mprsrv_EditDateBatch(w.mp4Remain, &w.mp4StartPos, &w.mp4ProcNum);
    if (w.mp4ProcNum != 0) {
        uint32_t typeCombi = mp4_typecombi(req.codecFilter);
        uint32_t got = 0;
        int32_t code = avi_code(s_avi->ids(date, typeCombi, w.mp4StartPos, w.mp4ProcNum, &got, ids));
        if (code != 0) return code;
        if (got != w.mp4ProcNum) return 1;
        for (uint32_t i = 0; i < got; ++i) {
            uint32_t kind = 0, dcf = 0;
            code = avi_code(s_avi->attributes(ids[i], &kind, &dcf));
            if (code != 0) return code;
            int32_t packed = s_avi->pack(kind, &dcf, &w.mp4ObjectNos[i]);
            if (packed != 0) return packed;
            w.mp4Operations[i] = req.mode == MPRSRV_EDIT_MODE_PROTECT ? req.protectKind : 0;
        }
    }
    batch_progress(prevAvchd, prevMp4, w.mp4ProcNum);
    batch_log(w, *isEnd);
    return 0;
}

int32_t mprsrv_GetAvchdWorkList(const MprsrvEntryId** list, uint32_t* num) {
    if (g_pMprsrvWorkCListParam == nullptr || list == nullptr || num == nullptr) return 1;
    *list = g_pMprsrvWorkCListParam->avchdEntries;
    *num = g_pMprsrvWorkCListParam->avchdProcNum;
    return 0;
}

int32_t mprsrv_GetMp4WorkList(const uint32_t** list, uint32_t* num) {
    if (g_pMprsrvWorkCListParam == nullptr || list == nullptr || num == nullptr) return 1;
    *list = g_pMprsrvWorkCListParam->mp4ObjectNos;
    *num = g_pMprsrvWorkCListParam->mp4ProcNum;
    return 0;
}

int32_t mprsrv_SetResultForMp4WorkList(uint32_t num, const uint32_t* resultList) {
    MprsrvWorkCListParam* work = g_pMprsrvWorkCListParam;
    if (work == nullptr) return 1;
    mprsrv_Log(2, "  num = %d", int(num));
    if (resultList == nullptr || num > work->mp4ProcNum) return 5;
    for (uint32_t r = 0; r < num; ++r) {
        mprsrv_Log(2, "pResultList[%d] : 0x%X", int(r), resultList[r]);
        for (uint32_t i = 0; i < work->mp4ProcNum; ++i) {
            if (work->mp4ObjectNos[i] == resultList[r]) work->mp4Operations[i] = 1;
        }
    }
    return 0;
}

int32_t mprsrv_SetWorkDate(uint32_t* isEnd) {
    MprsrvWorkCListParam* work = g_pMprsrvWorkCListParam;
    if (work == nullptr || isEnd == nullptr) return 1;
    MprsrvWorkCListParam& w = *work;
    *isEnd = 0;
    if (w.dateCounter == 0) {
        *isEnd = 1;
        return 0;
    }
    // Dates from the newest to the oldest.
    --w.dateCounter;
    const uint32_t dateCounter = w.dateCounter;
    const uint32_t total = w.total;
    const uint32_t procIdx = w.procIdx;
    w = MprsrvWorkCListParam{};
    w.dateCounter = dateCounter;
    w.total = total;
    w.procIdx = procIdx;
    uint32_t date = 0;
    if (int32_t r = mprsrv_GetDateFromDateSeqNo(g_mprsrvMprCtrlParam.mmgrId, dateCounter, g_mprsrvIntData.codecType,
                                                &date);
        r != 0) {
        return r;
    }
    g_mprsrvEditRequest.date = date;
    const uint32_t filter = g_mprsrvEditRequest.codecFilter;
    if ((filter & kCodecAvchdBit) != 0) {
        if (int32_t code = avi_code(s_avi->count(date, MPRSRV_TYPECOMBI_AVCHD, &w.avchdRemain)); code != 0) return code;
    }
    if ((filter & kCodecMp4Bits) != 0) {
        if (int32_t code = avi_code(s_avi->count(date, mp4_typecombi(filter), &w.mp4Remain)); code != 0) return code;
    }
    mprsrv_Log(2, "  WorkDate = %u, AVCHD Remain = %d, MP4 Remain = %d", date, int(w.avchdRemain), int(w.mp4Remain));
    return 0;
}

// ---- the content current after a delete --------------------------------------------------------------

MprsrvSaveCurtInf g_mprsrvSaveCurtInfForEdit = {};

namespace {

constexpr uint32_t kNoSeq = 0xFFFFFFFF;

void save_empty(uint32_t dateSeqNo) {
    g_mprsrvSaveCurtInfForEdit = MprsrvSaveCurtInf{};
    g_mprsrvSaveCurtInfForEdit.dateSeqNo = dateSeqNo;
}

ContentTime entry_time(const MprsrvCListEntry& entry) {
    ContentTime time{};
    std::memcpy(&time, entry.creationTime, sizeof time);
    return time;
}

// The server codec type of a content from its attributes (0 when they cannot be read).
uint32_t content_codec(uint32_t contentId, DscContentAttrib* attrib) {
    if (mprsrv_PlayListAvi().getContentsAttributeList(g_mprsrvMprCtrlParam.mmgrId, 1, &contentId, attrib) != 0) return 0;
    uint32_t codec = 0;
    mprsrv_ConvMprCodecTypeToSrv(attrib->dcfNumberInfo.type, &codec);
    return codec;
}

void make_current(const MprsrvContentKey& key) {
    const MprsrvCurrentInfo info = {key.date, key.contentId, key.codecType, 0, kNoSeq, 0, kNoSeq};
    mprsrv_SetCurrentInfo(g_mprsrvMprCtrlParam.mmgrId, &info, MPRSRV_CURRENT_ALL);
}

void initialize_current() {
    if (mprsrv_InitializeCurrent(g_mprsrvMprCtrlParam.mmgrId) != 0) mprsrv_Log(0, "  or No Content.");
}

}  // namespace

bool mprsrv_compCList(const MprsrvCListEntry& a, const MprsrvCListEntry& b) {
    const ContentTime ta = entry_time(a);
    const ContentTime tb = entry_time(b);
    const uint32_t fa[] = {ta.year, ta.month, ta.day, ta.hour, ta.minute, ta.second};
    const uint32_t fb[] = {tb.year, tb.month, tb.day, tb.hour, tb.minute, tb.second};
    for (size_t i = 0; i < 6; ++i) {
        if (fa[i] != fb[i]) return fa[i] < fb[i];
    }
    uint32_t date = 0;
    mprsrv_AviTLtm2Uint32(&ta, &date);
    uint32_t sa = 0;
    uint32_t sb = 0;
    const uint32_t filter = g_mprsrvIntData.codecType;
    if (mprsrv_GetSeqNoFromContentId(g_mprsrvMprCtrlParam.mmgrId, date, a.contentId, filter, &sa) != 0 ||
        mprsrv_GetSeqNoFromContentId(g_mprsrvMprCtrlParam.mmgrId, date, b.contentId, filter, &sb) != 0) {
        mprsrv_Log(0, "  !!!mprsrv_compCList look-up failed!!!");
        return false;
    }
    return sa < sb;
}

void mprsrv_CalcNextCurrentForSelectDel() {
    save_empty(kNoSeq);
    MprsrvMixedCList& list = g_mprsrvMixedCList;
    int32_t newest = -1;
    for (uint32_t i = 0; i < list.count && i < MPRSRV_CLIST_MAX; ++i) {
        DscContentAttrib attrib{};
        if (mprsrv_PlayListAvi().getContentsAttributeList(g_mprsrvMprCtrlParam.mmgrId, 1, &list.entries[i].contentId,
                                                          &attrib) != 0) {
            return;
        }
        std::memset(list.entries[i].creationTime, 0, sizeof list.entries[i].creationTime);
        std::memcpy(list.entries[i].creationTime, &attrib.contentCreationTime, sizeof attrib.contentCreationTime);
        if (newest < 0 || mprsrv_compCList(list.entries[newest], list.entries[i])) newest = static_cast<int32_t>(i);
    }
    if (newest < 0) return;
    const MprsrvCListEntry& entry = list.entries[newest];
    const ContentTime time = entry_time(entry);
    uint32_t date = 0;
    mprsrv_AviTLtm2Uint32(&time, &date);
    const uint32_t filter = g_mprsrvIntData.codecType;
    uint32_t seq = 0;
    uint32_t dateSeq = 0;
    MprsrvContentKey key{};
    if (mprsrv_GetSeqNoFromContIdInAvi(g_mprsrvMprCtrlParam.mmgrId, date, entry.contentId, filter, &seq) != 0 ||
        mprsrv_GetDateSeqNoFromDate(g_mprsrvMprCtrlParam.mmgrId, date, filter, &dateSeq) != 0 ||
        mprsrv_SearchRearContent(dateSeq, seq, 1, &key) != 0) {
        mprsrv_Log(2, "    No contents.");
        return;
    }
    g_mprsrvSaveCurtInfForEdit.info = MprsrvCurrentInfo{key.date, key.contentId, key.codecType, 0, 0, 0, 0};
}

void mprsrv_CalcNextCurrentForDateDel() {
    MprsrvCurrentInfo current{};
    mprsrv_GetCurrentInfo(g_mprsrvMprCtrlParam.mmgrId, &current);
    uint32_t dateSeq = kNoSeq;
    if (mprsrv_GetDateSeqNoFromDate(g_mprsrvMprCtrlParam.mmgrId, current.Date, g_mprsrvIntData.codecType, &dateSeq) != 0) {
        dateSeq = kNoSeq;
    }
    save_empty(dateSeq);
}

void mprsrv_SetNextCurrentForSelectDel() {
    const MprsrvCurrentInfo& saved = g_mprsrvSaveCurtInfForEdit.info;
    if (saved.Date != 0 && saved.ContentID != 0 && saved.CodecType != 0) {
        make_current(MprsrvContentKey{saved.Date, saved.ContentID, saved.CodecType});
        return;
    }
    initialize_current();
}

void mprsrv_SetNextCurrentForDateDel() {
    MprsrvCurrentInfo current{};
    mprsrv_GetCurrentInfo(g_mprsrvMprCtrlParam.mmgrId, &current);
    const uint32_t mask = mprsrv_SupportedCodecMask();
    const uint32_t typeCombi = (mask & 1u ? 16u : 0u) | (mask & 2u ? 8u : 0u) | (mask & 4u ? 4u : 0u);
    const MprsrvPlayListAvi& avi = mprsrv_PlayListAvi();
    uint32_t n = 0;
    MprsrvContentKey empty{};
    if (avi.getContentsCount(g_mprsrvMprCtrlParam.mmgrId, 0, current.Date, typeCombi, 0, &n) != 0) {
        make_current(empty);
        return;
    }
    if (n > 0) {
        uint32_t got = 0;
        uint32_t id = 0;
        DscContentAttrib attrib{};
        uint32_t codec = 0;
        if (avi.getContentsCountAndId(g_mprsrvMprCtrlParam.mmgrId, 0, current.Date, typeCombi, 0, n - 1, 1, &got, &id) != 0 ||
            got == 0 || (codec = content_codec(id, &attrib)) == 0) {
            make_current(empty);
            return;
        }
        make_current(MprsrvContentKey{current.Date, id, codec});
        return;
    }
    uint32_t dates = 0;
    const uint32_t savedSeq = g_mprsrvSaveCurtInfForEdit.dateSeqNo;
    if (savedSeq != kNoSeq && edit_date_count(&dates) == 0 && savedSeq < dates) {
        MprsrvContentKey key{};
        if (mprsrv_SearchRearContent(savedSeq, 0, 0, &key) == 0) {
            make_current(key);
            return;
        }
        make_current(empty);
        return;
    }
    initialize_current();
}
