// The SDK wrappers over the registrar layer of the index object: the play lists' bodies
// (emptied, their sub-items counted and appended, their marks added and read, an item's
// detail, their state read and written, a body prepared from an index template, a content
// listed into one or taken out of them all), a content's reference record, the index
// templates and a new index initialised from one, the 90 kHz time conversions, and the 64-bit arithmetic in 32-bit halves.
#include "avindex/sdk/avi_sdk_frame.h"

namespace {

enum : uint32_t {
    kRegRemoveFromPlayLists = 0x81A6,
    kRegClearPlayList = 0x81A5,
    kRegGetSubItem = 0x81A4,
    kRegSubItemCount = 0x81A3,
    kRegPlayListMarks = 0x81A2,
    kRegItemDetail = 0x81A1,
    kRegPlayListState = 0x81A0,
    kRegAppendSubItem = 0x819F,
    kRegPlayListContent = 0x819E,
    kRegAddMark = 0x819D,
    kRegSetPlayListState = 0x819C,
    kRegPreparePlayList = 0x819B,
    kRegContentRefTime = 0x818F,
    kRegCheckContentRef = 0x818E,
    kRegInitIndex = 0x8170,
    kRegIndexTemplate = 0x816F,
    kRegAddUInt64 = 0x8163,
    kRegTimeToTicks = 0x8117,
    kRegTicksToTime = 0x8116,
};

uint32_t reg_flag(uint32_t word) { return word != 0 ? 1 : 0; }

}  // namespace

// ---- play lists ------------------------------------------------------------------------------

uint32_t avi_sdk_RemoveContentFromPlayLists(CS_AviAcsr* owner, qmf_AviEntryId contentEntryId, uint32_t stamp) {
    return avi_sdk_OnIndex(owner, kRegRemoveFromPlayLists, __LINE__, [&](qmf_AviIndex* h) {
        return qmf_AviApi_RemoveFromPlayLists(h, contentEntryId, stamp);
    });
}

uint32_t avi_sdk_UpdateMplsItems(CS_AviAcsr* owner, qmf_AviEntryId playListEntryId, uint32_t time, uint32_t sizeHintA,
                                 uint32_t sizeHintB) {
    return avi_sdk_OnIndex(owner, kRegClearPlayList, __LINE__, [&](qmf_AviIndex* h) {
        return qmf_AviApi_ClearPlayList(h, playListEntryId, time, sizeHintA, sizeHintB);
    });
}

uint32_t avi_sdk_FindMplsMark(CS_AviAcsr* owner, qmf_AviEntryId playListEntryId, uint32_t subItemIndex,
                              qmf_AviPlayListPair* pair) {
    return avi_sdk_OnIndex(owner, kRegGetSubItem, __LINE__, [&](qmf_AviIndex* h) {
        return qmf_AviApi_GetPlayListSubItem(h, playListEntryId, subItemIndex, pair);
    });
}

uint32_t avi_sdk_GetMplsTotalMarkCount(CS_AviAcsr* owner, qmf_AviEntryId playListEntryId, uint32_t* count) {
    return avi_sdk_OnIndex(owner, kRegSubItemCount, __LINE__, [&](qmf_AviIndex* h) {
        return qmf_AviApi_CountPlayListSubItems(h, playListEntryId, count);
    });
}

uint32_t avi_sdk_UpdateMplsRange(CS_AviAcsr* owner, qmf_AviEntryId playListEntryId, uint32_t value, uint32_t valueB,
                                 void* rangeRecord, void* rangeRecord2) {
    return avi_sdk_OnIndex(owner, kRegPlayListMarks, __LINE__, [&](qmf_AviIndex* h) {
        return qmf_AviApi_GetPlayListMarks(h, playListEntryId, value, valueB,
                                           static_cast<qmf_AviPlayListMark*>(rangeRecord),
                                           static_cast<qmf_AviPlayListMark*>(rangeRecord2));
    });
}

uint32_t avi_sdk_GetMplsListB(CS_AviAcsr* owner, qmf_AviEntryId playListEntryId, uint32_t listIndex, void* record) {
    return avi_sdk_OnIndex(owner, kRegItemDetail, __LINE__, [&](qmf_AviIndex* h) {
        return qmf_AviApi_GetPlayListItemDetail(h, playListEntryId, listIndex,
                                                static_cast<qmf_AviPlayListItemDetail*>(record));
    });
}

// The three words are the wrapper's, 0 until the index object writes them.
uint32_t avi_sdk_GetMplsFlags(CS_AviAcsr* owner, qmf_AviEntryId playListEntryId, uint32_t* flag, uint32_t* flag2,
                              uint32_t* flag3, void* record) {
    uint32_t words[3] = {};
    uint32_t r = avi_sdk_OnIndex(owner, kRegPlayListState, __LINE__, [&](qmf_AviIndex* h) {
        return qmf_AviApi_GetPlayListState(h, playListEntryId, &words[0], &words[1], &words[2],
                                           static_cast<qmf_AviPlayListStateRecord*>(record));
    });
    if (flag != nullptr) *flag = reg_flag(words[0]);
    if (flag2 != nullptr) *flag2 = reg_flag(words[1]);
    if (flag3 != nullptr) *flag3 = reg_flag(words[2]);
    return r;
}

uint32_t avi_sdk_SetMplsValueA(CS_AviAcsr* owner, qmf_AviEntryId playListEntryId, const void* valueRecord,
                               uint32_t* result) {
    return avi_sdk_OnIndex(owner, kRegAppendSubItem, __LINE__, [&](qmf_AviIndex* h) {
        return qmf_AviApi_AppendPlayListSubItem(h, playListEntryId, static_cast<const qmf_AviPlayListPair*>(valueRecord),
                                                result);
    });
}

uint32_t avi_sdk_AddMplsItem(CS_AviAcsr* owner, qmf_AviEntryId playListEntryId, qmf_AviEntryId content, uint32_t time,
                             const void* itemRecord, uint32_t* result) {
    return avi_sdk_OnIndex(owner, kRegPlayListContent, __LINE__, [&](qmf_AviIndex* h) {
        return qmf_AviApi_SetPlayListContent(h, playListEntryId, content, time,
                                             static_cast<const qmf_AviPlayListDescription*>(itemRecord), result);
    });
}

uint32_t avi_sdk_SetMplsRecord(CS_AviAcsr* owner, qmf_AviEntryId playListEntryId, const void* typedRecord,
                               uint32_t* result) {
    return avi_sdk_OnIndex(owner, kRegAddMark, __LINE__, [&](qmf_AviIndex* h) {
        return qmf_AviApi_AddPlayListMark(h, playListEntryId, static_cast<const qmf_AviPlayListMark*>(typedRecord),
                                          result);
    });
}

uint32_t avi_sdk_SetMplsInfoB(CS_AviAcsr* owner, qmf_AviEntryId playListEntryId, const void* informationRecord) {
    return avi_sdk_OnIndex(owner, kRegSetPlayListState, __LINE__, [&](qmf_AviIndex* h) {
        return qmf_AviApi_SetPlayListState(h, playListEntryId,
                                           static_cast<const qmf_AviPlayListStateRecord*>(informationRecord));
    });
}

uint32_t avi_sdk_NewMpls(CS_AviAcsr* owner, uint32_t bodyIndex, uint32_t time, int16_t timeZoneOffset,
                         const void* indexTemplate, uint32_t sizeHintA, uint32_t sizeHintB, qmf_AviEntryId* playList) {
    return avi_sdk_OnIndex(owner, kRegPreparePlayList, __LINE__, [&](qmf_AviIndex* h) {
        return qmf_AviApi_PreparePlayList(h, bodyIndex, time, timeZoneOffset,
                                          static_cast<const qmf_AviDefaultParams*>(indexTemplate), sizeHintA,
                                          sizeHintB, playList);
    });
}

// ---- a content's reference record ------------------------------------------------------------

uint32_t avi_sdk_SetContentExtData(CS_AviAcsr* owner, qmf_AviEntryId contentEntryId, uint32_t time, uint32_t value,
                                   const void* extensionRecord) {
    return avi_sdk_OnIndex(owner, kRegContentRefTime, __LINE__, [&](qmf_AviIndex* h) {
        return qmf_AviApi_AddContentRefTime(h, contentEntryId, time, value,
                                            static_cast<const qmf_AviContentTimeRecord*>(extensionRecord));
    });
}

uint32_t avi_sdk_GetContentExtFlags(CS_AviAcsr* owner, qmf_AviEntryId content, uint32_t valueA, uint32_t valueB,
                                    uint32_t* flag1, uint32_t* flag2) {
    uint32_t words[2] = {};
    uint32_t r = avi_sdk_OnIndex(owner, kRegCheckContentRef, __LINE__, [&](qmf_AviIndex* h) {
        return qmf_AviApi_CheckContentRef(h, content, valueA, valueB, &words[0], &words[1]);
    });
    if (flag1 != nullptr) *flag1 = reg_flag(words[0]);
    if (flag2 != nullptr) *flag2 = reg_flag(words[1]);
    return r;
}

// ---- index templates and times ---------------------------------------------------------------

// Selector 0 is the movie set's template, 1 the still set's; any other is refused by the
// index object as a set of no type.
uint32_t avi_sdk_GetIndexSpecTable(CS_AviAcsr* owner, uint32_t selector, void* tablePointer) {
    const uint32_t type = selector == 0 ? 1 : selector == 1 ? 2 : 0;
    return avi_sdk_OnIndex(owner, kRegIndexTemplate, __LINE__, [&](qmf_AviIndex* h) {
        return qmf_AviApi_GetDefaultParams(h, type, static_cast<const qmf_AviDefaultParams**>(tablePointer));
    });
}

uint32_t avi_sdk_InitAVIndex(CS_AviAcsr* owner, qmf_AviFile* propFile, qmf_AviFile* thumbPictFile, uint32_t time,
                             int16_t entryZone, int16_t indexZone, uint32_t creationValue, const char* name,
                             uint32_t headerOption, const qmf_AviDefaultParams* fileSet) {
    return avi_sdk_OnIndex(owner, kRegInitIndex, __LINE__, [&](qmf_AviIndex* h) {
        return qmf_AviApi_InitIndex(h, propFile, thumbPictFile, time, entryZone, indexZone, creationValue, name,
                                    headerOption, fileSet);
    });
}

uint32_t avi_sdk_CalcTimeA(CS_AviAcsr* owner, uint32_t timeBaseFlag, uint32_t frameDuration, uint32_t milliseconds,
                           uint32_t* high, uint32_t* low) {
    return avi_sdk_OnIndex(owner, kRegTimeToTicks, __LINE__, [&](qmf_AviIndex* h) {
        return qmf_AviApi_ConvertTimeToTicks(h, timeBaseFlag, frameDuration, milliseconds, high, low);
    });
}

uint32_t avi_sdk_CalcTimeB(CS_AviAcsr* owner, uint32_t timeBaseFlag, uint32_t frameDuration, uint32_t high,
                           uint32_t low, uint32_t* milliseconds) {
    return avi_sdk_OnIndex(owner, kRegTicksToTime, __LINE__, [&](qmf_AviIndex* h) {
        return qmf_AviApi_TicksToTime(h, timeBaseFlag, frameDuration, high, low, milliseconds);
    });
}

// ---- 64-bit arithmetic -----------------------------------------------------------------------

// A sum past 64 bits saturates both words and is reported as the library's overflow.
uint32_t avi_sdk_AddUInt64(CS_AviAcsr* owner, uint32_t highA, uint32_t lowA, uint32_t highB, uint32_t lowB,
                           uint32_t* high, uint32_t* low) {
    uint32_t h = 0, l = 0;
    avi_sdk_Lock(owner);
    uint32_t result = avi_sdk_Fail(owner, kRegAddUInt64, qmf_avi_Add64(highA, lowA, highB, lowB, &h, &l), __LINE__);
    avi_sdk_Unlock(owner);
    if (high != nullptr) *high = h;
    if (low != nullptr) *low = l;
    return result;
}

uint32_t avi_sdk_MulUInt32(CS_AviAcsr*, uint32_t a, uint32_t b, uint32_t* high, uint32_t* low) {
    qmf_avi_Mul32x32(a, b, high, low);
    return 0;
}

uint32_t avi_sdk_CompareUInt64(CS_AviAcsr* owner, uint32_t highA, uint32_t lowA, uint32_t highB, uint32_t lowB,
                               int32_t* result) {
    int32_t order = 0;
    avi_sdk_Lock(owner);
    qmf_avi_Compare64(highA, lowA, highB, lowB, &order);
    avi_sdk_Unlock(owner);
    if (result != nullptr) *result = order;
    return 0;
}
