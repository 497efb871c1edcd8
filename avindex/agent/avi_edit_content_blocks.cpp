// The editor's edits of a content's data blocks the accessor calls one to one: the info
// block of a content or of one of its parts, a single time record and a list of them, the
// GPS records of a content and the representative GPS information of an entry, each found
// from the caller's content id, written for the target's modification time at the edit's
// date-time; and the removal of every attached data entry of an entry. Each runs the
// editor's frame: no editor 4105, the state gate, a kind outside the operation's 4119
// leaving the editor as it is, the original property file opened for writing. The readers
// of the info block and the time records run the same frame with the file opened for
// reading and change nothing.
#include <cstring>

#include "avindex/agent/avi_editor.h"

namespace {

enum : uint32_t {
    kBlockReadTimeState = 267,
    kBlockReadTimes = 268,
    kBlockReadAttr = 270,
    kBlockEditDeleteAttached = 60,
    kBlockEditGpsInfo = 130,
    kBlockEditGpsRepresentative = 131,
    kBlockEditTimeRecordList = 132,
    kBlockEditTimeRecord = 133,
    kBlockEditInfoBlock = 134,
};
constexpr uint32_t kBlockEditBroken = 10;
constexpr uint32_t kBlockEditDateList = 0;
constexpr uint8_t kBlockEditFolderType = 17, kBlockEditPlayListType = 18;
constexpr uint32_t kBlockTimeBytes = 12;  // a time record as the accessor's callers get it
constexpr uint32_t kBlockTimeChunk = 341;
constexpr uint32_t kBlockAvchd = 2;
constexpr uint32_t kBlockJudgeMissing = 2, kBlockJudgeInconsistent = 1;

// Steps 1 to 3 of the frame: a refusal of the gate leaves the editor as it is.
uint32_t block_enter(avi_AVIndexEditor* editor, uint32_t function) {
    if (editor == nullptr) return avi_lib_LogError(nullptr, kAviEditModule, AVI_ERR_NULL_HANDLE, function, __LINE__);
    avi_edit_Trace(editor, function);
    uint32_t r = avi_edit_CheckState(editor, function);
    return r != 0 ? avi_edit_Fail(editor, function, r, __LINE__) : 0;
}

// A failure of the edits that take part in the modification cycle: reported, the medium's
// index to be restored from the original, the editor broken.
uint32_t block_break(avi_AVIndexEditor* editor, uint32_t function, uint32_t error, uint32_t line) {
    avi_edit_Fail(editor, function, error, line);
    if (editor->head.pFileState != nullptr) editor->head.pFileState->SetState(CS_AviFileState::NEED_ORIGINAL_RESTORE);
    avi_edit_SetState(editor, kBlockEditBroken);
    return error;
}

// The original property file open for writing and the edit's time in seconds.
uint32_t block_open(avi_AVIndexEditor* editor, const avi_DateTime* dateTime, uint32_t* seconds) {
    uint32_t r = avi_man_SetOrigPropFileOpen(editor->head.owner, editor->head.pAviFileMan, 1);
    if (r != 0) return r;
    if (dateTime == nullptr) return AVI_ERR_RANGE;
    return avi_lib_LocalDateTimeToSec(dateTime, seconds);
}

// The content at the id in the kind's date folders.
uint32_t block_content(avi_AVIndexEditor* editor, uint32_t kind, const avi_ContentPosition* entryId,
                       qmf_AviEntryId* content) {
    if (entryId == nullptr) return AVI_ERR_RANGE;
    uint32_t count = 0;
    return avi_edit_GetContentAt(editor, kind, kBlockEditDateList, entryId, content, &count);
}

// The content itself for part 0 when it has no parts, else its part n (from 1); a play list
// has none. A part index that does not match the parts is 4119.
uint32_t block_part(avi_AVIndexEditor* editor, qmf_AviEntryId content, uint32_t partIndex, qmf_AviEntryId* target) {
    uint8_t playList = 0;
    uint32_t parts = 0;
    uint32_t r = avi_edit_IsPlayListEntry(editor, content, &playList);
    if (r == 0 && playList == 0) r = avi_sdk_GetChildEntryCount(editor->head.owner, content, &parts);
    if (r != 0) return r;
    if (partIndex == 0) {
        if (parts != 0) return AVI_ERR_RANGE;
        *target = content;
        return 0;
    }
    if (partIndex > parts) return AVI_ERR_RANGE;
    return avi_sdk_GetChildEntryList(editor->head.owner, content, partIndex - 1, 1, target);
}

uint32_t block_owner_value(avi_AVIndexEditor* editor, qmf_AviEntryId target, uint32_t* value) {
    return avi_sdk_GetContentModificationTime(editor->head.owner, target, value);
}

// The caller's time record as the index keeps it: the 40-bit time in five bytes, most
// significant first, and the word of the two flags (bits 0 and 1) and the 8-bit value
// (bits 24 to 31).
qmf_AviContentTimeRecord block_time_record(const avi_TimeRecord& record) {
    qmf_AviContentTimeRecord out{};
    out.position[0] = static_cast<uint8_t>(record.timeHigh);
    for (uint32_t i = 0; i < 4; ++i) out.position[1 + i] = static_cast<uint8_t>(record.timeLow >> (24 - 8 * i));
    out.extra = (record.flags & 3u) | (record.type & 0xFFu) << 24;
    return out;
}

// The GPS data's header and records written for the target.
uint32_t block_gps(avi_AVIndexEditor* editor, qmf_AviEntryId target, uint32_t seconds, const void* gpsData) {
    if (gpsData == nullptr) return AVI_ERR_RANGE;
    const auto* data = static_cast<const avi_GpsData*>(gpsData);
    uint32_t owner = 0;
    uint32_t r = block_owner_value(editor, target, &owner);
    return r != 0 ? r : avi_edit_SetGpsRecords(editor, target, seconds, owner, &data->header, data->records);
}

}  // namespace

uint32_t avi_edit_SetContentInfoBlock(avi_AVIndexEditor* editor, uint32_t kind, const avi_ContentPosition* entryId,
                                      uint32_t partIndex, const avi_DateTime* dateTime, const void* infoBlock) {
    constexpr uint32_t fn = kBlockEditInfoBlock;
    uint32_t r = block_enter(editor, fn);
    if (r != 0) return r;
    if (kind != 1 && kind != 2) return avi_edit_Fail(editor, fn, AVI_ERR_RANGE, __LINE__);
    uint32_t seconds = 0, owner = 0;
    qmf_AviEntryId content = 0, target = 0;
    if ((r = block_open(editor, dateTime, &seconds)) != 0) return block_break(editor, fn, r, __LINE__);
    if ((r = block_content(editor, kind, entryId, &content)) != 0) return block_break(editor, fn, r, __LINE__);
    if ((r = block_part(editor, content, partIndex, &target)) != 0) return block_break(editor, fn, r, __LINE__);
    if (infoBlock == nullptr) return block_break(editor, fn, AVI_ERR_RANGE, __LINE__);
    if ((r = block_owner_value(editor, target, &owner)) == 0)
        r = avi_edit_SetInfoBlock(editor, target, seconds, owner, static_cast<const avi_AttrExchange*>(infoBlock));
    if (r != 0) return block_break(editor, fn, r, __LINE__);
    return avi_edit_SetModifyTime(editor, seconds, dateTime->td);
}

uint32_t avi_edit_SetContentTimeRecord(avi_AVIndexEditor* editor, uint32_t kind, const avi_ContentPosition* entryId,
                                       const avi_DateTime* dateTime, uint32_t v32BitValue,
                                       const avi_TimeRecord* timeRecord) {
    constexpr uint32_t fn = kBlockEditTimeRecord;
    uint32_t r = block_enter(editor, fn);
    if (r != 0) return r;
    if (kind != 1 && kind != 2) return avi_edit_Fail(editor, fn, AVI_ERR_RANGE, __LINE__);
    uint32_t seconds = 0;
    qmf_AviEntryId content = 0;
    if ((r = block_open(editor, dateTime, &seconds)) != 0) return block_break(editor, fn, r, __LINE__);
    if ((r = block_content(editor, kind, entryId, &content)) != 0) return block_break(editor, fn, r, __LINE__);
    if (timeRecord == nullptr) return block_break(editor, fn, AVI_ERR_RANGE, __LINE__);
    const qmf_AviContentTimeRecord record = block_time_record(*timeRecord);
    if ((r = avi_sdk_SetContentExtData(editor->head.owner, content, seconds, v32BitValue, &record)) != 0)
        return block_break(editor, fn, r, __LINE__);
    return avi_edit_SetModifyTime(editor, seconds, dateTime->td);
}

uint32_t avi_edit_SetContentTimeRecordList(avi_AVIndexEditor* editor, uint32_t kind, const avi_ContentPosition* entryId,
                                           const avi_DateTime* dateTime, const void* listHeader32,
                                           const void* nTimeRecords) {
    constexpr uint32_t fn = kBlockEditTimeRecordList;
    uint32_t r = block_enter(editor, fn);
    if (r != 0) return r;
    if (kind != 1 && kind != 2) return avi_edit_Fail(editor, fn, AVI_ERR_RANGE, __LINE__);
    uint32_t seconds = 0, owner = 0;
    qmf_AviEntryId content = 0;
    r = block_open(editor, dateTime, &seconds);
    if (r == 0) r = block_content(editor, kind, entryId, &content);
    if (r == 0 && listHeader32 == nullptr) r = AVI_ERR_RANGE;
    if (r == 0) r = block_owner_value(editor, content, &owner);
    if (r == 0)
        r = avi_edit_SetTimeRecordList(editor, content, seconds, owner,
                                       static_cast<const avi_TimeRecordHeader*>(listHeader32),
                                       static_cast<const avi_TimeRecord*>(nTimeRecords));
    return r != 0 ? avi_edit_Fail(editor, fn, r, __LINE__) : 0;
}

uint32_t avi_edit_SetContentGpsRepresentativeInfo(avi_AVIndexEditor* editor, uint32_t entryHandle,
                                                  const avi_DateTime* dateTime, const void* gPSData,
                                                  uint32_t extraValue) {
    constexpr uint32_t fn = kBlockEditGpsRepresentative;
    uint32_t r = block_enter(editor, fn);
    if (r != 0) return r;
    uint32_t seconds = 0, valid = 0;
    uint8_t type = 0;
    r = block_open(editor, dateTime, &seconds);
    if (r == 0) r = avi_sdk_GetEntryInfo(editor->head.owner, entryHandle, &valid, &type);
    if (r == 0 && (valid == 0 || (type != kBlockEditFolderType && type != kBlockEditPlayListType))) r = AVI_ERR_RANGE;
    if (r == 0 && extraValue == 0) r = AVI_ERR_RANGE;
    if (r == 0) r = block_gps(editor, entryHandle, seconds, gPSData);
    if (r != 0) {
        block_break(editor, fn, r, __LINE__);
        return r == AVI_ERR_RANGE ? AVI_ERR_INTERNAL : r;
    }
    return avi_edit_SetModifyTime(editor, seconds, dateTime->td);
}

uint32_t avi_edit_SetContentGpsInfo(avi_AVIndexEditor* editor, uint32_t kind, const avi_ContentPosition* entryId,
                                    const avi_DateTime* dateTime, const void* gPSData, uint32_t extraValue) {
    constexpr uint32_t fn = kBlockEditGpsInfo;
    uint32_t r = block_enter(editor, fn);
    if (r != 0) return r;
    if (kind > 3) return avi_edit_Fail(editor, fn, AVI_ERR_RANGE, __LINE__);
    uint32_t seconds = 0;
    qmf_AviEntryId content = 0;
    r = block_open(editor, dateTime, &seconds);
    if (r == 0) r = block_content(editor, kind, entryId, &content);
    if (r == 0 && extraValue == 0) r = AVI_ERR_RANGE;
    if (r == 0) r = block_gps(editor, content, seconds, gPSData);
    return r != 0 ? avi_edit_Fail(editor, fn, r, __LINE__) : 0;
}

uint32_t avi_edit_DeleteAttachedEntries(avi_AVIndexEditor* editor, uint32_t entryHandle) {
    constexpr uint32_t fn = kBlockEditDeleteAttached;
    if (editor == nullptr) return avi_lib_LogError(nullptr, kAviEditModule, AVI_ERR_NULL_HANDLE, fn, __LINE__);
    avi_edit_Trace(editor, fn);
    uint32_t count = 0;
    uint32_t r = avi_sdk_GetSubEntryCount(editor->head.owner, entryHandle, &count);
    for (uint32_t i = 0; r == 0 && i < count; ++i) {
        qmf_AviEntryId attached = 0;
        r = avi_sdk_GetSubEntryList(editor->head.owner, entryHandle, count - 1 - i, 1, &attached);
        if (r == 0) r = avi_sdk_DeleteSubEntry(editor->head.owner, attached);
    }
    return r != 0 ? avi_edit_Fail(editor, fn, r, __LINE__) : 0;
}

// ---- the readers ------------------------------------------------------------------------------

namespace {

// The readers' frame: the gate, the kind, the original property file open for reading and
// the content at the access path; a failure is reported under the reader's number.
uint32_t block_read_content(avi_AVIndexEditor* editor, uint32_t function, uint32_t kind, uint32_t listSelector,
                            const avi_ContentPosition* accessPath, qmf_AviEntryId* content) {
    uint32_t r = block_enter(editor, function);
    if (r != 0) return r;
    if (kind != 1 && kind != 2) return avi_edit_Fail(editor, function, AVI_ERR_RANGE, __LINE__);
    r = avi_man_SetOrigPropFileOpen(editor->head.owner, editor->head.pAviFileMan, 0);
    if (r == 0 && accessPath == nullptr) r = AVI_ERR_RANGE;
    uint32_t count = 0;
    if (r == 0) r = avi_edit_GetContentAt(editor, kind, listSelector, accessPath, content, &count);
    return r != 0 ? avi_edit_Fail(editor, function, r, __LINE__) : 0;
}

// A time record in the form the edits hand to the index: the 40-bit time in five bytes, most
// significant first, three zero bytes, the flag word (flags in bits 0 and 1, the 8-bit value
// in bits 24 to 31) in the machine's order.
void block_put_time(const avi_TimeRecord& record, uint8_t* out) {
    const qmf_AviContentTimeRecord packed = block_time_record(record);
    std::memset(out, 0, kBlockTimeBytes);
    std::memcpy(out, packed.position, sizeof packed.position);
    std::memcpy(out + 8, &packed.extra, sizeof packed.extra);
}

}  // namespace

uint32_t avi_edit_GetContentAttr(avi_AVIndexEditor* editor, uint32_t kind, uint32_t listSelector,
                                 const avi_ContentPosition* accessPath, uint32_t partNumber, uint32_t* orOfIts) {
    constexpr uint32_t fn = kBlockReadAttr;
    qmf_AviEntryId content = 0, target = 0;
    uint32_t r = block_read_content(editor, fn, kind, listSelector, accessPath, &content);
    if (r != 0) return r;
    if (orOfIts == nullptr) return avi_edit_Fail(editor, fn, AVI_ERR_INTERNAL, __LINE__);
    avi_AttrExchange exchange{};
    r = block_part(editor, content, partNumber, &target);
    if (r == 0) r = avi_common_GetEntryAttr(editor->head.owner, editor->log, target, &exchange);
    if (r != 0) return avi_edit_Fail(editor, fn, r, __LINE__);
    std::memcpy(orOfIts, &exchange, sizeof exchange);
    return 0;
}

uint32_t avi_edit_GetTimeRecords(avi_AVIndexEditor* editor, uint32_t kind, uint32_t listSelector,
                                 const avi_ContentPosition* accessPath, uint32_t start, uint32_t capacity,
                                 uint32_t* countCopied, uint32_t* totalCount, void* timeRecords) {
    constexpr uint32_t fn = kBlockReadTimes;
    if (editor != nullptr && (countCopied == nullptr || totalCount == nullptr || (capacity != 0 && timeRecords == nullptr)))
        return avi_edit_Fail(editor, fn, AVI_ERR_INTERNAL, __LINE__);
    if (editor != nullptr) {
        *countCopied = 0;
        *totalCount = 0;
        if (capacity != 0) std::memset(timeRecords, 0, static_cast<size_t>(capacity) * kBlockTimeBytes);
    }
    qmf_AviEntryId content = 0;
    uint32_t r = block_read_content(editor, fn, kind, listSelector, accessPath, &content);
    if (r != 0) return r;
    if (start == 0) return avi_edit_Fail(editor, fn, AVI_ERR_RANGE, __LINE__);
    uint32_t owner = 0, found = 0;
    avi_TimeRecordHeader header{};
    if ((r = avi_edit_GetTimeRecordHeader(editor, content, &owner, &header, &found)) != 0)
        return avi_edit_Fail(editor, fn, r, __LINE__);
    if (found == 0) return 0;
    const uint32_t total = header.count;
    const uint32_t copied = start > total ? 0 : (total - start + 1 < capacity ? total - start + 1 : capacity);
    auto* out = static_cast<uint8_t*>(timeRecords);
    avi_TimeRecord chunk[kBlockTimeChunk];
    for (uint32_t done = 0; done < copied;) {
        const uint32_t n = copied - done < kBlockTimeChunk ? copied - done : kBlockTimeChunk;
        if ((r = avi_edit_ReadTimeRecords(editor, content, start + done, n, chunk)) != 0)
            return avi_edit_Fail(editor, fn, r, __LINE__);
        for (uint32_t i = 0; i < n; ++i) block_put_time(chunk[i], out + static_cast<size_t>(done + i) * kBlockTimeBytes);
        done += n;
    }
    *countCopied = copied;
    *totalCount = total;
    return 0;
}

uint32_t avi_edit_GetTimeRecordState(avi_AVIndexEditor* editor, uint32_t kind, uint32_t listSelector,
                                     const avi_ContentPosition* accessPath, uint32_t consistencySwitch,
                                     uint8_t* currentFlag, uint32_t* consistencyState, void* timeRecordHeader) {
    constexpr uint32_t fn = kBlockReadTimeState;
    if (editor != nullptr &&
        (currentFlag == nullptr || timeRecordHeader == nullptr || (consistencySwitch != 0 && consistencyState == nullptr)))
        return avi_edit_Fail(editor, fn, AVI_ERR_INTERNAL, __LINE__);
    if (editor != nullptr) {
        *currentFlag = 0;
        if (consistencySwitch != 0) *consistencyState = kBlockJudgeMissing;
    }
    qmf_AviEntryId content = 0;
    uint32_t r = block_read_content(editor, fn, kind, listSelector, accessPath, &content);
    if (r != 0) return r;
    if (consistencySwitch != 0) {
        uint32_t judged = 0;
        uint8_t attribute = 0;
        if (kind == kBlockAvchd) {
            *consistencyState = 0;
        } else if ((r = avi_edit_JudgeContentTree(editor, 0, content, &judged, &attribute, nullptr, nullptr)) != 0) {
            return avi_edit_Fail(editor, fn, r, __LINE__);
        } else {
            *consistencyState = judged == kBlockJudgeMissing        ? kBlockJudgeMissing
                                : judged == kBlockJudgeInconsistent ? kBlockJudgeInconsistent
                                                                    : 0;
        }
    }
    uint32_t owner = 0, found = 0, modified = 0;
    avi_TimeRecordHeader header{};
    if ((r = avi_edit_GetTimeRecordHeader(editor, content, &owner, &header, &found)) != 0)
        return avi_edit_Fail(editor, fn, r, __LINE__);
    if (found == 0) return 0;
    std::memcpy(timeRecordHeader, &header, sizeof header);
    if ((r = block_owner_value(editor, content, &modified)) != 0) return avi_edit_Fail(editor, fn, r, __LINE__);
    *currentFlag = owner == modified ? 1 : 0;
    return 0;
}
